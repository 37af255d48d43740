// The fixed table of the 14 pairs. Its order is the order in which the
// files are read and the index of every per-pair array.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace halyard {

constexpr int kPairCount = 14;

struct PairSlot {
    std::int32_t index;       // position in PairTable, 0 to 13
    std::string_view symbol;  // six upper-case letters; names both input files
    std::int32_t pip_factor;  // 100 for the yen pairs, 10000 for the others
};

enum PairIndex : int {
    GBPUSD,
    EURGBP,
    GBPJPY,
    USDCHF,
    CADJPY,
    AUDJPY,
    EURJPY,
    EURUSD,
    USDJPY,
    AUDUSD,
    USDCAD,
    GBPCHF,
    CHFJPY,
    EURCHF,
};

constexpr std::array<PairSlot, kPairCount> PairTable = {{
    {GBPUSD, "GBPUSD", 10000},
    {EURGBP, "EURGBP", 10000},
    {GBPJPY, "GBPJPY", 100},
    {USDCHF, "USDCHF", 10000},
    {CADJPY, "CADJPY", 100},
    {AUDJPY, "AUDJPY", 100},
    {EURJPY, "EURJPY", 100},
    {EURUSD, "EURUSD", 10000},
    {USDJPY, "USDJPY", 100},
    {AUDUSD, "AUDUSD", 10000},
    {USDCAD, "USDCAD", 10000},
    {GBPCHF, "GBPCHF", 10000},
    {CHFJPY, "CHFJPY", 100},
    {EURCHF, "EURCHF", 10000},
}};

}  // namespace halyard
