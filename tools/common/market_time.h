// New York time from UTC (the core's rule, no time-zone database), and
// the trading day a moment belongs to: the foreign-exchange day ends at
// 17:00 New York, and the weekend's few hours fold into Monday.
#pragma once

#include <cstdint>

#include "market/market_hours.h"

namespace halyard::common {

// New York's offset from UTC at a UTC moment (seconds since 1970), in
// seconds: the monitor's own rule.
using halyard::NewYorkOffsetSeconds;

// The trading day (days since 1970, never a Saturday or Sunday) whose
// session holds the UTC moment: the New York date after 17:00 moves to the
// next day, and a weekend date to the Monday after.
std::int64_t SessionDay(std::int64_t utc_seconds);

// The UTC moment (seconds) of 17:00 New York on `day`, where its session ends.
std::int64_t SessionEnd(std::int64_t day);
// Where the session of trading day `day` begins: the end of the one before.
std::int64_t SessionStart(std::int64_t day);

}  // namespace halyard::common
