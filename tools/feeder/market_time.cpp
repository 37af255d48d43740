// New York's daylight-saving rule and the trading day of a moment.
#include "feeder/market_time.h"

#include "feeder/dates.h"

namespace halyard::feeder {

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

// The first Sunday on or after `days`.
std::int64_t SundayFrom(std::int64_t days) {
    return days + (7 - Weekday(days)) % 7;
}

}  // namespace

int NewYorkOffsetSeconds(std::int64_t utc_seconds) {
    // The UTC year is New York's year at both switches (they fall in March
    // and November), so it picks the right pair of dates.
    const std::int64_t year = CivilFromDays(FloorDiv(utc_seconds, kDay)).year;
    // 02:00 standard time is 07:00 UTC; 02:00 daylight time is 06:00 UTC.
    const std::int64_t start = (SundayFrom(DaysFromCivil(year, 3, 1)) + 7) * kDay + 7 * kHour;
    const std::int64_t end = SundayFrom(DaysFromCivil(year, 11, 1)) * kDay + 6 * kHour;
    return utc_seconds >= start && utc_seconds < end ? -4 * kHour : -5 * kHour;
}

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

}  // namespace halyard::feeder
