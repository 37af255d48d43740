// The market data the whole monitor works on: each pair's daily history,
// its current quote, and the two indices into the histories.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "market/pairs.h"

namespace halyard {

// Room for 500 records per series; the loader fills at most 499.
constexpr int kHistoryCapacity = 500;
constexpr int kHistoryLinesRead = 499;

struct DailyClose {
    std::string date;  // first 10 characters of the history line, as they stand
    float close = 0;   // closing price; 0 means the record holds no data
};

// One pair's history; record k comes from line k + 1 of its file.
using HistorySeries = std::array<DailyClose, kHistoryCapacity>;

struct MarketState {
    // Filled once at start-up, in PairTable order, never changed afterwards.
    std::array<HistorySeries, kPairCount> histories;
    // Each pair's latest accepted price, in PairTable order; 0 until read.
    std::array<float, kPairCount> quotes{};
    // Last index k at which every index 0..k holds a non-zero close in all
    // 14 series: -1 to 498.
    std::int32_t CommonDepth = 0;
    // The chosen reference day, an index into every series: 0..CommonDepth.
    std::int32_t ReferenceIndex = 0;
};

// Process-wide: every Part reads and writes the one record directly.
extern MarketState Market;

// Gives every field its first value (empty histories, zero quotes).
void ResetMarketState();

// The close of pair p on the reference day.
inline float ReferenceClose(int p) {
    return Market.histories[p][Market.ReferenceIndex].close;
}

}  // namespace halyard
