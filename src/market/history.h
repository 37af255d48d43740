// Loading the market data at start-up: the 14 history files, a first
// reading of the 14 quote files, and CommonDepth. The file rules live in
// history_file.cpp, which needs no window; LoadMarketData in history.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "market/market_state.h"
#include "market/text_rules.h"

namespace halyard {

// A history line: the date is its first 10 characters, and the close is
// read from the 12th character on (after the comma at the 11th).
constexpr std::size_t kHistoryDateWidth = 10;
constexpr std::size_t kHistoryCloseColumn = 11;

// Fills a series from a history file: record n from line n + 1, the date
// from the first 10 characters and the close from character 12 on; lines
// after the 499th are dropped.
void ReadHistory(FileReader& file, HistorySeries& series);

// The last index k (up to 498) at which every index 0..k holds a non-zero
// close in all 14 series; -1 when some series has no close at index 0.
std::int32_t ComputeCommonDepth(const std::array<HistorySeries, kPairCount>& histories);

// The message shown when a pair's history file cannot be opened.
std::string HistoryOpenErrorText(int pair);

// Reads the 14 history files in PairTable order (a file that cannot be
// opened shows its message and clears RunningFlag, then loading goes on),
// stores the first line of each quote file without a range test, and sets
// CommonDepth. Writes Market and maybe Shell.RunningFlag.
void LoadMarketData();

}  // namespace halyard
