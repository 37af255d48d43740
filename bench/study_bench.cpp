// halyard-study against its floors, on data the feeder's walk makes: one,
// five and twenty years of minute bars for the 14 pairs (about 5.7 million
// lines a year) and a 24-hour recording of per-second quotes. Every run is
// a process of its own, measured in CPU time (user and system, from
// wait4): the study on one thread (--jobs 1) against the plain one-pass
// reader of the same files (halyard_bars_floor, the one to beat) and a
// memchr count of their lines (the limit), against the same rule in pandas
// (bench/peer/backtest.py), and day against halyard_study_floor. Each
// figure is the median of 5 pairs of runs, ours and the floor turn about.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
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

// Times in this file are Unix seconds; this is the step from one bar to the next. They are
// multiplied by 1000 where the feeder's functions take milliseconds.
constexpr std::int64_t kMinute = 60;

// The minutes from `first` to the end of 2025 in which the market trades,
// one bar a pair each (the walk from the same seed).
void WriteBars(const std::filesystem::path& folder, std::int64_t first) {
    std::filesystem::create_directories(folder);
    common::Random random(7);
    common::Walk walk =
        common::StartWalk(common::kStartValue, common::kHistoryLow, common::kHistoryHigh);
    std::vector<std::ofstream> files;
    for (const PairSlot& pair : PairTable) {
        files.emplace_back(folder / (std::string(pair.symbol) + ".csv"), std::ios::binary);
    }
    const std::int64_t start = first * 86400;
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

// A year (2025) of bars, with December 2024 before it for the history.
void WriteYearOfBars(const std::filesystem::path& folder) {
    WriteBars(folder, common::DaysFromCivil(2024, 12, 2));
}

// The folder must stay the first member: the paths below are initialised from it, in order of
// declaration.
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
        // Twelve rules in a row pair each kind with each time span once, as 3 and 4 share no
        // factor, and then the second field rises by 10. Rule 17 is "anchor 10 08:00 16:00"; the
        // last, rule 99, has 80.
        for (int r = 0; r < 100; ++r) {
            rules << kinds[r % 3] << " " << (r / 12) * 10 << " " << times[r % 4][0] << " "
                  << times[r % 4][1] << "\n";
        }
    }
};

// Built on the first call and shared by the benchmarks. They call it before their timed loops, so
// that making the data is not measured.
StudyData& Data() {
    static StudyData data;
    return data;
}

// Five (2021 to 2025) and twenty (2006 to 2025) years of bars, each with
// the December before, made when first asked for: 1.4 and 5.4 GB.
const std::filesystem::path& YearsOfBars(int years) {
    static TempFolder five{"study-bench-5y"}, twenty{"study-bench-20y"};
    static bool five_made = false, twenty_made = false;
    TempFolder& folder = years == 5 ? five : twenty;
    bool& made = years == 5 ? five_made : twenty_made;
    if (!made) {
        WriteBars(folder.Path(), common::DaysFromCivil(2025 - years, 12, 1));
        made = true;
    }
    return folder.Path();
}

struct Measured {
    bool ok = false;
    double cpu_s = 0;   // user and system time of the process and its threads
    double wall_s = 0;  // from the fork to the end
    double rss_mb = 0;  // its peak resident set (VmHWM)
};

// Runs a program to its end with its output thrown away.
Measured RunMeasured(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    Measured m;
    m.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    m.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    m.rss_mb = usage.ru_maxrss / 1024.0;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (values[(n - 1) / 2] + values[n / 2]) / 2;
}

constexpr int kPairs = 5;

// `pairs` pairs of runs, ours and the floor turn about: the medians of
// each side's CPU time and of the pairs' ratios, in milliseconds.
struct Paired {
    double ours_ms = 0, floor_ms = 0, ratio = 0;
    double ours_wall_s = 0, most_rss_mb = 0;
};
std::optional<Paired> RunPaired(const std::string& ours, const std::vector<std::string>& ours_args,
                                const std::string& floor,
                                const std::vector<std::string>& floor_args) {
    std::vector<double> a, b, ratios, walls;
    Paired paired;
    for (int i = 0; i < kPairs; ++i) {
        const Measured f = RunMeasured(floor, floor_args);
        const Measured o = RunMeasured(ours, ours_args);
        if (!f.ok || !o.ok || f.cpu_s <= 0) return std::nullopt;
        a.push_back(o.cpu_s * 1e3);
        b.push_back(f.cpu_s * 1e3);
        ratios.push_back(o.cpu_s / f.cpu_s);
        walls.push_back(o.wall_s);
        paired.most_rss_mb = std::max(paired.most_rss_mb, o.rss_mb);
    }
    paired.ours_ms = Median(a);
    paired.floor_ms = Median(b);
    paired.ratio = Median(ratios);
    paired.ours_wall_s = Median(walls);
    return paired;
}

void Report(benchmark::State& state, const std::optional<Paired>& paired, const std::string& key) {
    if (!paired) return state.SkipWithError("a run failed");
    state.SetIterationTime(paired->ours_ms / 1e3);
    state.counters[key + "_ours_ms"] = paired->ours_ms;
    state.counters[key + "_floor_ms"] = paired->floor_ms;
    state.counters[key + "_ratio"] = paired->ratio;
}

std::string Out() {
    return (Data().folder.Path() / "out").string();
}

std::vector<std::string> Backtest(const std::filesystem::path& bars, const char* from,
                                  std::vector<std::string> rule, const char* jobs = "1") {
    std::vector<std::string> arguments = {
        "backtest",      "--bars", bars.string(), "--from", from,    "--to", "2025-12-31",
        "--spread-pips", "0.8",    "--jobs",      jobs,     "--out", Out()};
    arguments.insert(arguments.end(), rule.begin(), rule.end());
    return arguments;
}

const std::vector<std::string> kOneRule = {"--enter", "08:00",       "--exit",
                                           "16:00",   "--threshold", "20"};

void Floors(benchmark::State& state, const std::filesystem::path& bars,
            const std::vector<std::string>& study, const std::string& key) {
    std::optional<Paired> plain, count;
    for (auto _ : state) {
        plain = RunPaired(HALYARD_STUDY, study, HALYARD_BARS_FLOOR, {bars.string()});
        count =
            RunPaired(HALYARD_STUDY, study, HALYARD_BARS_FLOOR, {bars.string(), "--count-lines"});
    }
    Report(state, plain, key);
    if (count) {
        state.counters[key + "_count_ms"] = count->floor_ms;
        state.counters[key + "_count_ratio"] = count->ratio;
    }
    if (plain) {
        state.counters[key + "_wall_s"] = plain->ours_wall_s;
        state.counters[key + "_rss_mb"] = plain->most_rss_mb;
    }
    double load[1] = {0};
    if (::getloadavg(load, 1) == 1) state.counters["load"] = load[0];
}

// A year, one rule, on one thread, against the plain reader and the count.
void BM_StudyYearOneRule(benchmark::State& state) {
    Floors(state, Data().bars, Backtest(Data().bars, "2025-01-01", kOneRule), "year");
}

// Five years, the same rule, against the pandas script: ratio is ours over
// the peer's.
void BM_StudyFiveYearsPeer(benchmark::State& state) {
    const std::filesystem::path& bars = YearsOfBars(5);
    std::optional<Paired> paired;
    for (auto _ : state) {
        paired =
            RunPaired(HALYARD_STUDY, Backtest(bars, "2021-01-01", kOneRule), "/usr/bin/python3",
                      {HALYARD_PEER_BACKTEST, bars.string(), "2021-01-01", "2025-12-31", "08:00",
                       "16:00", "20", "0.8"});
    }
    Report(state, paired, "five");
}

// Twenty years: the same floors on one thread, then the wall time on K
// threads (K the CPUs it may run on, at most 8) and on 8, and the peak RSS.
void BM_StudyTwentyYears(benchmark::State& state) {
    const std::filesystem::path& bars = YearsOfBars(20);
    Floors(state, bars, Backtest(bars, "2006-01-01", kOneRule), "twenty");
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int free = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    const int k = std::clamp(free, 1, 8);
    double most_rss = state.counters["twenty_rss_mb"];
    for (const auto& [jobs, key] :
         {std::pair{k, "twenty_wall_k_s"}, std::pair{8, "twenty_wall_8_s"}}) {
        std::vector<double> walls;
        for (int i = 0; i < kPairs; ++i) {
            const Measured m = RunMeasured(HALYARD_STUDY, Backtest(bars, "2006-01-01", kOneRule,
                                                                   std::to_string(jobs).c_str()));
            if (!m.ok) return state.SkipWithError("a run failed");
            walls.push_back(m.wall_s);
            most_rss = std::max(most_rss, m.rss_mb);
        }
        state.counters[key] = Median(walls);
    }
    state.counters["twenty_k"] = k;
    state.counters["twenty_most_rss_mb"] = most_rss;
}

void BM_StudyBacktestGrid(benchmark::State& state) {
    std::optional<Paired> paired;
    for (auto _ : state) {
        paired = RunPaired(HALYARD_STUDY,
                           Backtest(Data().bars, "2025-01-01", {"--grid", Data().grid.string()}),
                           HALYARD_STUDY, Backtest(Data().bars, "2025-01-01", kOneRule));
    }
    Report(state, paired, "grid");
}

void BM_StudyDay(benchmark::State& state) {
    std::optional<Paired> paired;
    for (auto _ : state) {
        paired =
            RunPaired(HALYARD_STUDY,
                      {"day", "--history", Data().history.string(), "--session",
                       Data().recording.string(), "--out", Out()},
                      HALYARD_STUDY_FLOOR, {Data().history.string(), Data().recording.string()});
    }
    Report(state, paired, "day");
}

BENCHMARK(BM_StudyYearOneRule)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudyFiveYearsPeer)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudyTwentyYears)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudyBacktestGrid)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudyDay)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Outside the unnamed namespace, so it can be called from other source files. It writes the same
// bars as the benchmarks use, as the seed is the same.
int WriteWalkBars(const char* folder) {
    WriteYearOfBars(folder);
    return 0;
}

}  // namespace halyard::bench
