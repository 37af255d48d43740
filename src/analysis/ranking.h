// The bias engine: pip moves since the reference day, the ranking of the 14
// pairs and the three bias figures.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "display/display.h"
#include "market/pairs.h"

namespace halyard {

// One row of the ranking.
struct PairMove {
    std::string_view symbol;  // the pair's six-letter symbol
    std::int32_t value = 0;   // its move in pips, signed as its group counts it
    Rgb colour = 0;           // its group colour, the background of its pair label
};

struct BiasSnapshot {
    std::int32_t RefBias = 0;     // first group's total minus the second group's
    std::int32_t BasketBias = 0;  // all 14 moves summed in PairTable order
    std::int32_t AnchorBias = 0;  // top move plus bottom move
};

using Ranking = std::array<PairMove, kPairCount>;
using Quotes = std::array<float, kPairCount>;

// The ranking's initial order: the pair at each row, and whether it is in
// the first group (moves counted current - reference) or the second
// (reference - current). Rows 0 to 6 are the first group.
constexpr std::array<int, kPairCount> kInitialOrder = {
    CADJPY, AUDUSD, USDJPY, EURUSD, EURCHF, GBPJPY, USDCAD,
    GBPUSD, EURGBP, GBPCHF, CHFJPY, AUDJPY, EURJPY, USDCHF,
};
constexpr int kFirstGroupRows = 7;
bool InFirstGroup(int pair);

// The unrounded move of one pair: d = current - reference (first group) or
// reference - current (second), rounded to float, times the pip factor,
// rounded to float.
float UnroundedMove(int pair, float current, float reference);

struct RankingResult {
    Ranking rows;  // sorted, row 0 the largest move
    BiasSnapshot biases;
};

// Moves, both bias sums, the exchange sort and AnchorBias, from the current
// quotes and the reference closes (both in PairTable order).
RankingResult ComputeRanking(const Quotes& current, const Quotes& reference);

// Largest first by exchanges: for i, for j > i, swap when value[j] > value[i].
// Its order among equal values is what the window shows.
void SortRanking(Ranking& rows);

// Process-wide: the last run's figures, read by the status lines, the
// periodic rows and the simulator's log rows.
extern BiasSnapshot Biases;

// Process-wide: the pair (PairTable index) that each row shows since the
// last run, -1 before the first; read by the feed marks.
extern std::array<int, kPairCount> RankedPairs;
constexpr std::array<int, kPairCount> MakeNoRankedPairs() {
    std::array<int, kPairCount> none{};
    none.fill(-1);
    return none;
}

// Recomputes the ranking from Market, writes Biases and RankedPairs,
// rewrites the 14 pair and value labels and ends with UpdateAnchors. Cannot
// fail.
void RunBiasEngine();

}  // namespace halyard
