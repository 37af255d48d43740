// A trading day in fast-forward: 86,400 ticks dispatched one after another,
// periodic rows every 5 minutes with a bought basket open, and the anchors
// changing once an hour. Memory after the first 1,000 ticks against memory
// at the end. Run in a process of its own, so that nothing another
// benchmark freed can hide what the day takes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QComboBox>
#include <cstdio>
#include <string>

#include "app/startup.h"
#include "bench_support.h"
#include "day_bench.h"
#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "shared/clock.h"
#include "shared/work_folder.h"
#include "ui/window.h"

namespace halyard::bench {

namespace {
constexpr int kDayTicks = 86400;
constexpr int kEarlyTicks = 1000;
// Set A and B moved 20 pips up: the top and the bottom pairs are the same as
// in A and B, but more than 5 pips away from them.
constexpr QuoteSet kSetC{60, -6};
constexpr QuoteSet kSetD{-17, 6};
}  // namespace

int RunDay() {
    TempFolder home("day");
    TempFolder sets[4] = {TempFolder("day-a"), TempFolder("day-b"), TempFolder("day-c"),
                          TempFolder("day-d")};
    WriteHistoryFiles(home.Path(), 600);
    WriteQuoteFiles(home.Path(), kSetA);
    const QuoteSet quotes[4] = {kSetA, kSetB, kSetC, kSetD};
    std::string folders[4];
    for (int s = 0; s < 4; ++s) {
        WriteQuoteFiles(sets[s].Path(), quotes[s]);
        folders[s] = sets[s].Path().string();
    }

    std::filesystem::current_path(home.Path());
    StartUp();
    auto* list = qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList));
    if (!list || list->count() == 0) return 1;
    list->setCurrentIndex(0);
    emit list->activated(0);
    DispatchEvent(EventKind::MenuPick, Minutes5Item, 0);
    DispatchEvent(EventKind::ControlEvent, BuyButton, kClicked);
    CatchUp();

    std::int64_t early = 0;
    for (int t = 0; t < kDayTicks; ++t) {
        // A and B alternate tick by tick; every other hour C and D instead.
        const int set = ((t / 3600) % 2) * 2 + t % 2;
        if (::chdir(folders[set].c_str()) != 0) return 1;
        RememberWorkFolder();  // the monitor follows this folder now, not the one started in
        // One second per tick: every time line and log row time is new.
        SetTestClock(ClockReading{2026, 12, 21, t / 3600, t / 60 % 60, t % 60});
        DispatchEvent(EventKind::TimerTick, kTickTimer, 0);
        CatchUp();
        if (t + 1 == kEarlyTicks) early = ResidentBytes();
    }
    const std::int64_t end = ResidentBytes();
    std::printf("rss_early %lld\nrss_end %lld\nrows %d\n", static_cast<long long>(early),
                static_cast<long long>(end), GetListRowCount(LogList));
    std::fflush(stdout);
    ShutDown();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    return 0;
}

namespace {

long long Field(const std::string& output, const std::string& key) {
    const std::size_t at = output.find(key + " ");
    return at == std::string::npos ? -1 : std::atoll(output.c_str() + at + key.size() + 1);
}

void BM_DayFastForward(benchmark::State& state) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        state.SkipWithError("cannot find this program");
        return;
    }
    self[n] = '\0';
    ChildRun run;
    for (auto _ : state)
        run = RunChild(self, {kDayArgument}, std::filesystem::temp_directory_path());
    const long long early = Field(run.output, "rss_early");
    const long long end = Field(run.output, "rss_end");
    if (!run.ok || early <= 0 || end <= 0) {
        state.SkipWithError("the day run failed");
        return;
    }
    state.counters["rss_early_mib"] = static_cast<double>(early) / (1024.0 * 1024.0);
    state.counters["rss_end_mib"] = static_cast<double>(end) / (1024.0 * 1024.0);
    state.counters["log_rows"] = static_cast<double>(Field(run.output, "rows"));
}
BENCHMARK(BM_DayFastForward)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace halyard::bench
