// New York's summer-time rule and the market's week, from UTC.
#include "market/market_hours.h"

#include <chrono>

namespace halyard {

namespace {
// Years 1970 to 9999 keep every calendar step in range; a clock outside
// them is taken at the nearest end.
std::chrono::sys_seconds Clamped(std::int64_t utc) {
    constexpr std::int64_t kLast = 253402300799;  // 9999-12-31 23:59:59
    return std::chrono::sys_seconds{std::chrono::seconds{utc < 0 ? 0 : utc > kLast ? kLast : utc}};
}
}  // namespace

int NewYorkOffsetSeconds(std::int64_t utc) {
    using namespace std::chrono;
    const sys_seconds t = Clamped(utc);
    // The UTC year is New York's year at both switches (they fall in March
    // and November). 02:00 local time is 07:00 UTC on standard time, 06:00
    // UTC on summer time.
    const year y = year_month_day{floor<days>(t)}.year();
    const sys_seconds summer_from = sys_days{y / March / Sunday[2]} + hours{7};
    const sys_seconds summer_until = sys_days{y / November / Sunday[1]} + hours{6};
    const bool summer = t >= summer_from && t < summer_until;
    return summer ? -4 * 3600 : -5 * 3600;
}

bool ForexMarketOpen(std::int64_t utc) {
    using namespace std::chrono;
    const sys_seconds local = Clamped(utc) + seconds{NewYorkOffsetSeconds(utc)};
    const sys_days day = floor<days>(local);
    const seconds time_of_day = local - day;
    const weekday w{day};
    if (w == Saturday) return false;
    if (w == Sunday) return time_of_day >= hours{17};
    if (w == Friday) return time_of_day < hours{17};
    return true;
}

}  // namespace halyard
