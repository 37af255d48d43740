// RefreshQuotes against the bare system calls it cannot do without. The
// quote files are replaced between iterations (untimed), as the feeder
// replaces them, so that every reading sees new bytes and a new time.
//
//   BM_QuoteFilesFloor       open, one read, close of each of the 14 files
//   BM_QuoteFilesFstatFloor  the same and the fstat of the descriptor, which
//                            the feed health needs for the modification time
//   BM_QuoteFilesClosedTogetherFloor  the same, the 14 closed together at the
//                            end as RefreshQuotes closes them
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "market/market_state.h"
#include "market/quotes.h"
#include "tick_scene.h"

namespace halyard::bench {
namespace {

// The quote files in their own folder, which becomes the working directory
// for the benchmark.
class QuoteFolder {
  public:
    QuoteFolder() : previous_(std::filesystem::current_path()) {
        ReplaceQuoteFiles(folder_.Path(), 0);
        std::filesystem::current_path(folder_.Path());
        for (int p = 0; p < kPairCount; ++p) names_[p] = QuoteFileName(p);
    }
    ~QuoteFolder() { std::filesystem::current_path(previous_); }
    // Untimed: the files of iteration i.
    void Replace(benchmark::State& state, int i) {
        state.PauseTiming();
        ReplaceQuoteFiles(folder_.Path(), i);
        state.ResumeTiming();
    }
    const std::array<std::string, kPairCount>& Names() const { return names_; }

  private:
    TempFolder folder_{"quotes"};
    std::filesystem::path previous_;
    std::array<std::string, kPairCount> names_;
};

void BM_RefreshQuotes(benchmark::State& state) {
    QuoteFolder folder;
    int i = 0;
    for (auto _ : state) {
        folder.Replace(state, i++);
        RefreshQuotes();
        benchmark::DoNotOptimize(Market.quotes);
    }
}
BENCHMARK(BM_RefreshQuotes)->Apply(FastestRepetition)->Unit(benchmark::kMicrosecond);

// The calls of a reader of each file alone; `with_fstat` adds the fstat.
void QuoteFileCalls(benchmark::State& state, bool with_fstat,
                    FloorClose close = FloorClose::EachFile) {
    QuoteFolder folder;
    int i = 0;
    for (auto _ : state) {
        folder.Replace(state, i++);
        QuoteFileFloorCalls(folder.Names(), with_fstat, close);
    }
}

void BM_QuoteFilesFloor(benchmark::State& state) {
    QuoteFileCalls(state, false);
}
BENCHMARK(BM_QuoteFilesFloor)->Apply(FastestRepetition)->Unit(benchmark::kMicrosecond);

void BM_QuoteFilesFstatFloor(benchmark::State& state) {
    QuoteFileCalls(state, true);
}
BENCHMARK(BM_QuoteFilesFstatFloor)->Apply(FastestRepetition)->Unit(benchmark::kMicrosecond);

// The calls RefreshQuotes makes: the same, the files closed together.
void BM_QuoteFilesClosedTogetherFloor(benchmark::State& state) {
    QuoteFileCalls(state, true, FloorClose::Together);
}
BENCHMARK(BM_QuoteFilesClosedTogetherFloor)
    ->Apply(FastestRepetition)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halyard::bench
