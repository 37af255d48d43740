// halyard-study against its floors, each run once on data the feeder's walk
// makes: a year of minute bars for the 14 pairs (about 5 million lines) and
// a 24-hour recording of per-second quotes. The study runs as the program
// it is; the floors are reading the bars in 64 KiB blocks and counting the
// line ends, and (for day) halyard_study_floor, the recording read plus
// 86,400 ticks of the headless core alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/dates.h"
#include "common/history.h"
#include "common/recording.h"
#include "common/walk.h"
#include "feeder/demo_history.h"
#include "feeder/options.h"
#include "market/market_hours.h"
#include "market/pairs.h"
#include "study_bench.h"

namespace halyard::bench {

namespace {

constexpr std::int64_t kMinute = 60;

// The minutes of 2025 in which the market trades, one bar a pair each.
void WriteYearOfBars(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    common::Random random(7);
    common::Walk walk =
        common::StartWalk(common::kStartValue, common::kHistoryLow, common::kHistoryHigh);
    std::vector<std::ofstream> files;
    for (const PairSlot& pair : PairTable) {
        files.emplace_back(folder / (std::string(pair.symbol) + ".csv"), std::ios::binary);
    }
    const std::int64_t start = common::DaysFromCivil(2024, 12, 2) * 86400;
    const std::int64_t end = common::DaysFromCivil(2026, 1, 1) * 86400;
    std::string line;
    for (std::int64_t t = start; t < end; t += kMinute) {
        if (!ForexMarketOpen(t)) continue;
        // A day's move spread over its 1,440 minutes: the square root of
        // 1/1440 of a day's volatility each minute.
        common::Step(walk, random, 0.0264, common::kDailyPull / 1440);
        const std::string stamp = common::UtcTimeText(t * 1000).substr(0, 16);
        for (const PairSlot& pair : PairTable) {
            const std::string price = common::PriceText(common::PricePoints(walk, pair.index),
                                                        common::DecimalsOf(pair.index));
            line = stamp;
            line[10] = ' ';
            line += "," + price + "," + price + "," + price + "," + price + "\r\n";
            files[static_cast<std::size_t>(pair.index)] << line;
        }
    }
}

// 24 hours of per-second quotes from 2025-03-11 00:00 UTC, and the history
// before them.
void WriteDayOfQuotes(const std::filesystem::path& history,
                      const std::filesystem::path& recording) {
    std::filesystem::create_directories(history);
    feeder::Options options;
    options.dir = history.string();
    options.days = 300;
    common::Random random(3);
    common::Walk walk = feeder::WriteDemoHistory(options, random);
    std::ofstream out(recording, std::ios::binary);
    const std::int64_t start = common::DaysFromCivil(2025, 3, 11) * 86400;
    for (std::int64_t s = 0; s < 86400; ++s) {
        common::Step(walk, random, 0.0034, 0.0);
        for (const PairSlot& pair : PairTable) {
            out << common::RecordingLine((start + s) * 1000 + 13 * pair.index, pair.index,
                                         common::PriceText(common::PricePoints(walk, pair.index),
                                                           common::DecimalsOf(pair.index)));
        }
    }
}

struct StudyData {
    TempFolder folder{"study-bench"};
    std::filesystem::path bars = folder.Path() / "bars";
    std::filesystem::path history = folder.Path() / "history";
    std::filesystem::path recording = folder.Path() / "day.rec";
    std::filesystem::path grid = folder.Path() / "grid.txt";
    StudyData() {
        WriteYearOfBars(bars);
        WriteDayOfQuotes(history, recording);
        std::ofstream rules(grid);
        const char* kinds[] = {"ref", "basket", "anchor"};
        const char* times[][2] = {
            {"03:00", "11:00"}, {"08:00", "16:00"}, {"18:00", "08:00"}, {"09:30", "12:00"}};
        for (int r = 0; r < 100; ++r) {
            rules << kinds[r % 3] << " " << (r / 12) * 10 << " " << times[r % 4][0] << " "
                  << times[r % 4][1] << "\n";
        }
    }
};

StudyData& Data() {
    static StudyData data;
    return data;
}

// Runs a program to its end with its output thrown away; false unless it
// exited with 0.
bool RunQuietly(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Out() {
    return (Data().folder.Path() / "out").string();
}

void Study(benchmark::State& state, const std::vector<std::string>& arguments) {
    Data();
    for (auto _ : state) {
        if (!RunQuietly(HALYARD_STUDY, arguments)) state.SkipWithError("halyard-study failed");
    }
}

void BM_StudyBarsFloor(benchmark::State& state) {
    Data();
    std::vector<char> block(64 * 1024);
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (const PairSlot& pair : PairTable) {
            const std::string path = (Data().bars / (std::string(pair.symbol) + ".csv")).string();
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) {
                for (ssize_t i = 0; i < n; ++i) lines += block[static_cast<std::size_t>(i)] == '\n';
            }
            ::close(fd);
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

std::vector<std::string> Backtest(const char* from, std::vector<std::string> rule) {
    std::vector<std::string> arguments = {
        "backtest", "--bars",     Data().bars.string(), "--from", from,
        "--to",     "2025-12-31", "--spread-pips",      "0.8",    "--out",
        Out()};
    arguments.insert(arguments.end(), rule.begin(), rule.end());
    return arguments;
}

void BM_StudyReadBars(benchmark::State& state) {
    Study(state, Backtest("2025-12-31", {"--enter", "08:00", "--exit", "16:00"}));
}
void BM_StudyBacktestOneRule(benchmark::State& state) {
    Study(state,
          Backtest("2025-01-01", {"--enter", "08:00", "--exit", "16:00", "--threshold", "20"}));
}
void BM_StudyBacktestGrid(benchmark::State& state) {
    Study(state, Backtest("2025-01-01", {"--grid", Data().grid.string()}));
}
void BM_StudyDayFloor(benchmark::State& state) {
    Data();
    for (auto _ : state) {
        if (!RunQuietly(HALYARD_STUDY_FLOOR,
                        {Data().history.string(), Data().recording.string()})) {
            state.SkipWithError("the floor failed");
        }
    }
}
void BM_StudyDay(benchmark::State& state) {
    Study(state, {"day", "--history", Data().history.string(), "--session",
                  Data().recording.string(), "--out", Out()});
}

BENCHMARK(BM_StudyBarsFloor)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudyReadBars)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudyBacktestOneRule)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudyBacktestGrid)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudyDayFloor)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudyDay)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}  // namespace

int WriteWalkBars(const char* folder) {
    WriteYearOfBars(folder);
    return 0;
}

}  // namespace halyard::bench
