// RefreshQuotes against the bare system calls it cannot do without: one
// open, one read and one close of each of the 14 quote files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "market/market_state.h"
#include "market/quotes.h"

namespace halyard::bench {
namespace {

// The quote files of set A in their own folder, which becomes the working
// directory for the benchmark.
class QuoteFolder {
  public:
    QuoteFolder() : previous_(std::filesystem::current_path()) {
        WriteQuoteFiles(folder_.Path(), kSetA);
        std::filesystem::current_path(folder_.Path());
    }
    ~QuoteFolder() { std::filesystem::current_path(previous_); }

  private:
    TempFolder folder_{"quotes"};
    std::filesystem::path previous_;
};

void BM_RefreshQuotes(benchmark::State& state) {
    QuoteFolder folder;
    for (auto _ : state) {
        RefreshQuotes();
        benchmark::DoNotOptimize(Market.quotes);
    }
}
BENCHMARK(BM_RefreshQuotes)->Apply(FastestRepetition)->Unit(benchmark::kMicrosecond);

void BM_QuoteFilesFloor(benchmark::State& state) {
    QuoteFolder folder;
    std::array<std::string, kPairCount> names;
    for (int p = 0; p < kPairCount; ++p) names[p] = QuoteFileName(p);
    char buffer[512];
    for (auto _ : state) {
        for (const std::string& name : names) {
            const int fd = ::open(name.c_str(), O_RDONLY);
            benchmark::DoNotOptimize(::read(fd, buffer, sizeof buffer));
            ::close(fd);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_QuoteFilesFloor)->Apply(FastestRepetition)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halyard::bench
