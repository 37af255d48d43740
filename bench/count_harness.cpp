// Runs one figure of the tick or of RefreshQuotes a number of times for
// bench/instructions.sh, which runs it under callgrind: only the work
// itself is collected, not the untimed preparation between two runs.
//
//   halyard_count_harness FIGURE RUNS
//
// FIGURE is tick, tick-floor, tick-repaint, tick-repaint-floor, refresh,
// refresh-floor (open, read, fstat, close) or refresh-floor3 (no fstat).
//
//   halyard_count_harness folder DIR
//
// writes into DIR the market files the start-up harnesses are counted in:
// the benchmarks' 14 histories of 600 lines and quote files of set A.
#include <valgrind/callgrind.h>

#include <QApplication>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_support.h"
#include "market/quotes.h"
#include "shared/clock.h"
#include "tick_scene.h"

namespace halyard::bench {
namespace {

// Warm-up runs before the counted ones: the glyph and font caches filled.
constexpr int kWarmUp = 8;

template <typename Before, typename Work>
void Count(int runs, Before before, Work work) {
    for (int i = 0; i < kWarmUp + runs; ++i) {
        before(i);
        if (i >= kWarmUp) CALLGRIND_TOGGLE_COLLECT;
        work(i);
        if (i >= kWarmUp) CALLGRIND_TOGGLE_COLLECT;
    }
    CALLGRIND_DUMP_STATS_AT("counted");
}

int CountTick(const std::string& figure, int runs) {
    TickScene& scene = TickScene::Get();
    if (!scene.ok()) return 1;
    const bool floor = figure.ends_with("-floor");
    const bool repaint = figure.starts_with("tick-repaint");
    // The floor's repaint draws the same widgets with the stock style.
    if (floor && repaint) scene.UseStockStyle(true);
    CatchUp();
    Count(
        runs,
        [&](int i) {
            if (!repaint) CatchUp();
            scene.Before(i);
        },
        [&](int i) {
            if (floor) {
                scene.Floor(i);
            } else {
                scene.Tick();
            }
            if (repaint) CatchUp();
        });
    SetTestClock(std::nullopt);
    StopProgram();
    return 0;
}

int CountRefresh(const std::string& figure, int runs) {
    TempFolder folder("count");
    std::filesystem::current_path(folder.Path());
    std::array<std::string, kPairCount> names;
    for (int p = 0; p < kPairCount; ++p) names[p] = QuoteFileName(p);
    const bool floor = figure != "refresh";
    const bool with_fstat = figure == "refresh-floor";
    Count(
        runs, [&](int i) { ReplaceQuoteFiles(folder.Path(), i); },
        [&](int) {
            if (!floor) {
                RefreshQuotes();
                return;
            }
            QuoteFileFloorCalls(names, with_fstat, FloorClose::EachFile);
        });
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    return 0;
}

}  // namespace
}  // namespace halyard::bench

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: halyard_count_harness FIGURE RUNS | folder DIR\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C", 0);
    std::fesetround(FE_TONEAREST);
    QApplication application(argc, argv);
    const std::string figure = argv[1];
    if (figure == "folder") {
        halyard::bench::WriteHistoryFiles(argv[2], 600);
        halyard::bench::ReplaceQuoteFiles(argv[2], 0);
        return 0;
    }
    const int runs = std::atoi(argv[2]);
    if (runs <= 0) return 2;
    if (figure.starts_with("tick")) return halyard::bench::CountTick(figure, runs);
    if (figure.starts_with("refresh")) return halyard::bench::CountRefresh(figure, runs);
    return 2;
}
