// The numeric core on its own: one ranking with its three biases, and one
// basket profit.
#include <benchmark/benchmark.h>

#include "analysis/basket.h"
#include "analysis/ranking.h"
#include "bench_support.h"

namespace halyard::bench {
namespace {

// The quotes of a set, as the market record would hold them.
Quotes QuotesOf(QuoteSet set) {
    Quotes quotes{};
    for (int row = 0; row < kPairCount; ++row) {
        const int pair = kInitialOrder[row];
        quotes[pair] = static_cast<float>(PriceForMove(pair, set.first + set.step * row));
    }
    return quotes;
}

Quotes ReferenceCloses() {
    Quotes closes{};
    for (int p = 0; p < kPairCount; ++p) closes[p] = static_cast<float>(kReferenceLevels[p]);
    return closes;
}

void BM_ComputeRanking(benchmark::State& state) {
    // Alternating sets, so that the sort does its full work every other run.
    const Quotes sets[2] = {QuotesOf(kSetA), QuotesOf(kSetB)};
    const Quotes reference = ReferenceCloses();
    int i = 0;
    for (auto _ : state) {
        const Quotes& current = sets[i++ & 1];
        benchmark::DoNotOptimize(&current);
        RankingResult result = ComputeRanking(current, reference);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ComputeRanking)->Apply(FastestRepetition);

void BM_ComputeBasketProfit(benchmark::State& state) {
    const Quotes entry = QuotesOf(kSetA);
    const Quotes current = QuotesOf(kSetB);
    std::int32_t direction = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&entry);
        benchmark::DoNotOptimize(&current);
        benchmark::DoNotOptimize(ComputeBasketProfit(direction, entry, current));
        direction = -direction;
    }
}
BENCHMARK(BM_ComputeBasketProfit)->Apply(FastestRepetition);

}  // namespace
}  // namespace halyard::bench
