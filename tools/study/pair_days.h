// What one pair's minute bars give the backtest, read in one pass: the
// close of every session, and for each trading day of the run whether it
// has a bar and the pair's quote at each moment the rules read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/pair_bars.h"

namespace halyard::study {

// A session's close as the monitor reads it from a history file line.
struct SessionClose {
    std::int64_t day;  // the trading day
    float close;
};

struct PairDays {
    std::vector<SessionClose> closes;  // every session's in the file, oldest first
    // For day d of the run: whether its session has a bar, and at its
    // moment k the quote a monitor holds then (at quotes[d * moments + k]).
    std::vector<bool> has_bar;
    std::vector<std::int64_t> last_bar;  // day d's last bar's UTC second, where it has one
    std::vector<float> quotes;
};

// Reads pair `pair`'s bar files `sources` (their stamps in `zone`, else in
// each layout's own; what the reading says goes to `notes`) up to the end
// of the last day in `days` (trading days in order). Day d's moment k is `before_end[k]`
// minutes before its session's end, earliest first (the largest first).
// The quote then is the last bar at or before it in the day's session
// whose close the monitor takes, else the close before the day. A mistake
// in the file is a common::InputError naming it.
PairDays ReadPairDays(const std::vector<common::BarSource>& sources,
                      const std::optional<common::Zone>& zone, common::BarNotes& notes, int pair,
                      const std::vector<std::int64_t>& days, const std::vector<int>& before_end);

// The price the monitor reads from a close in the pair's decimals, as the
// import writes it: what the quote and history files would hold. `close`
// is digits with at most one point, as the bar reader takes it, and
// `value` its ParseNumber.
float MonitorPrice(std::string_view close, double value, int decimals, std::string& scratch);

}  // namespace halyard::study
