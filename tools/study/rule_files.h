// The backtest's rules and spreads: the grid file of rules (--grid) and the
// file of the pairs' spreads (--spreads), or the rule and the spread the
// options give. Plain C++: the readers are fuzzed without the report's Qt.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "market/pairs.h"
#include "study/options.h"

namespace halyard::study {

constexpr int kSessionEndMinute = 17 * 60;  // New York

// Minutes from a New York clock time to the end of the session it falls
// in: 1 to 1440 (17:00 itself is the start of the next session).
int MinutesBeforeEnd(int clock_minutes);

// The New York clock time (minutes after midnight) of a rule's clock on a
// day whose session ends at New York offset `new_york_offset` (seconds): a
// New York clock as it is, one with a fixed offset moved by the difference.
int NewYorkClock(int clock_minutes, const std::optional<std::int32_t>& offset, int new_york_offset);

// New York's two offsets, standard and daylight time: a rule's clocks in a
// fixed zone fall at two New York times over the year.
constexpr int kNewYorkOffsets[] = {-5 * 3600, -4 * 3600};

// The rules to trade. With --grid, one per line of the file that holds
// words and does not start with '#', in the file's order, each line
// "signal threshold enter exit"; else the one rule of --signal,
// --threshold, --enter and --exit. A common::InputError names the file and
// the line (or the option) and what is wrong.
std::vector<Rule> ReadRules(const Options& options);

// Each pair's spread in pips, in PairTable order: with --spreads, from the
// file's SYMBOL,PIPS lines, one for each of the 14 pairs (blank lines are
// passed over); else --spread-pips (default 0) for all. A
// common::InputError names the file and the line.
std::array<double, kPairCount> ReadSpreads(const Options& options);

}  // namespace halyard::study
