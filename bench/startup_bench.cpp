// Start-up against a bare program that builds the same widgets and loads
// nothing: time from process start to the first paint of the window, and
// peak memory. Both run in turns, each many times; the medians count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"

namespace halyard::bench {
namespace {

constexpr int kRuns = 20;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A figure the harness printed, or a negative value when the run failed.
double Printed(const ChildRun& run, const std::string& name) {
    const std::string key = name + " ";
    const std::size_t at = run.output.find(key);
    if (!run.ok || at == std::string::npos) return -1;
    return std::atof(run.output.c_str() + at + key.size());
}

void BM_StartUp(benchmark::State& state) {
    TempFolder folder("startup");
    WriteHistoryFiles(folder.Path(), 600);
    WriteQuoteFiles(folder.Path(), kSetA);
    const std::string programs[2] = {HALYARD_STARTUP_HARNESS, HALYARD_BARE_HARNESS};
    std::vector<double> times[2];
    std::vector<double> peaks[2];
    for (auto _ : state) {
        // One unmeasured run each first, so that both meet warm caches.
        for (const std::string& program : programs) RunChild(program, {}, folder.Path());
        for (int i = 0; i < kRuns; ++i) {
            // Alternate which goes first, so that neither always follows the other.
            for (int k = 0; k < 2; ++k) {
                const int which = (i + k) % 2;
                const ChildRun run = RunChild(programs[which], {}, folder.Path());
                const double ms = Printed(run, "first_paint_ns") / 1e6;
                const double peak = Printed(run, "peak_rss_kib") / 1024;
                if (ms < 0 || peak < 0) {
                    state.SkipWithError(("a start-up harness failed: " + programs[which]).c_str());
                    return;
                }
                times[which].push_back(ms);
                peaks[which].push_back(peak);
            }
        }
    }
    state.counters["ours_ms"] = Median(times[0]);
    state.counters["bare_ms"] = Median(times[1]);
    state.counters["ours_rss_mib"] = Median(peaks[0]);
    state.counters["bare_rss_mib"] = Median(peaks[1]);
}
BENCHMARK(BM_StartUp)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard::bench
