// Start-up against a bare program that builds the same widgets and loads
// nothing: time from process start to the first paint of the window, and
// peak memory. Both run in pairs, turn about; the median of the pairs'
// ratios counts, with its quartiles, and the median of what ours adds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"

namespace halyard::bench {
namespace {

// Pairs of runs: in each, ours and the bare program run back to back, which
// one first alternating from pair to pair, so that both meet the same load.
constexpr int kPairs = 20;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value below which the fraction `q` of the values lie (nearest rank).
double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

// A figure the harness printed, or a negative value when the run failed.
double Printed(const ChildRun& run, const std::string& name) {
    const std::string key = name + " ";
    const std::size_t at = run.output.find(key);
    if (!run.ok || at == std::string::npos) return -1;
    return std::atof(run.output.c_str() + at + key.size());
}

// The medians of both programs, and of the pairs' ratios and differences
// with the quartiles of the ratios as their spread, under `name`.
void Report(benchmark::State& state, const std::string& name, const std::vector<double>& ours,
            const std::vector<double>& bare) {
    std::vector<double> ratios, extra;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        ratios.push_back(ours[i] / bare[i]);
        extra.push_back(ours[i] - bare[i]);
    }
    state.counters["ours_" + name] = Median(ours);
    state.counters["bare_" + name] = Median(bare);
    state.counters[name + "_ratio"] = Median(ratios);
    state.counters[name + "_ratio_p25"] = Quantile(ratios, 0.25);
    state.counters[name + "_ratio_p75"] = Quantile(ratios, 0.75);
    state.counters[name + "_extra"] = Median(extra);
    state.counters["pairs"] = static_cast<double>(ours.size());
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
        for (int i = 0; i < kPairs; ++i) {
            for (int k = 0; k < 2; ++k) {
                const int which = (i + k) % 2;
                const ChildRun run = RunChild(programs[which], {}, folder.Path());
                const double ms = Printed(run, "first_paint_ns") / 1e6;
                const double peak = Printed(run, "peak_rss_kib") / 1024;
                if (ms <= 0 || peak <= 0) {
                    state.SkipWithError(("a start-up harness failed: " + programs[which]).c_str());
                    return;
                }
                times[which].push_back(ms);
                peaks[which].push_back(peak);
            }
        }
    }
    Report(state, "ms", times[0], times[1]);
    Report(state, "rss_mib", peaks[0], peaks[1]);
}
BENCHMARK(BM_StartUp)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard::bench
