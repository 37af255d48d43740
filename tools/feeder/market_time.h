// New York time from UTC, in plain integers with no time-zone database, and
// the trading day a moment belongs to: the foreign-exchange day ends at
// 17:00 New York, and the weekend's few hours fold into Monday.
#pragma once

#include <cstdint>

namespace halyard::feeder {

// New York's offset from UTC at a UTC moment (seconds since 1970), in
// seconds: -5 h, and -4 h from the second Sunday of March 02:00 local to
// the first Sunday of November 02:00 local.
int NewYorkOffsetSeconds(std::int64_t utc_seconds);

// The trading day (days since 1970, never a Saturday or Sunday) whose
// session holds the UTC moment: the New York date after 17:00 moves to the
// next day, and a weekend date to the Monday after.
std::int64_t SessionDay(std::int64_t utc_seconds);

// The UTC moment (seconds) of 17:00 New York on `day`, where its session ends.
std::int64_t SessionEnd(std::int64_t day);
// Where the session of trading day `day` begins: the end of the one before.
std::int64_t SessionStart(std::int64_t day);

}  // namespace halyard::feeder
