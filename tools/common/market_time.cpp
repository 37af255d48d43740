// The trading day of a moment, by New York time.
#include "common/market_time.h"

#include "common/dates.h"

namespace halyard::common {

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;
}  // namespace

std::int64_t SessionDay(std::int64_t utc_seconds) {
    // 17:00 New York plus 7 hours is the next midnight.
    const std::int64_t shifted = utc_seconds + NewYorkOffsetSeconds(utc_seconds) + 7 * kHour;
    std::int64_t day = FloorDiv(shifted, kDay);
    while (IsWeekend(day)) ++day;
    return day;
}

std::int64_t SessionEnd(std::int64_t day) {
    const std::int64_t local = day * kDay + 17 * kHour;
    // 17:00 lies hours away from either switch, so the offset of the
    // standard-time guess is already the right one.
    return local - NewYorkOffsetSeconds(local + 5 * kHour);
}

std::int64_t SessionStart(std::int64_t day) {
    return SessionEnd(PreviousTradingDay(day));
}

}  // namespace halyard::common
