// Round steps for the report's axes.
#include "study/chart_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "common/dates.h"
#include "shared/calendar.h"

namespace halyard::study {

ValueAxis RoundValueAxis(double low, double high, int intervals) {
    if (!std::isfinite(low) || !std::isfinite(high)) low = 0, high = 1;
    if (high < low) std::swap(low, high);
    // Far beyond any figure in pips, and the span stays finite.
    low = std::clamp(low, -1e300, 1e300);
    high = std::clamp(high, -1e300, 1e300);
    // One interval could never hold a range across a multiple of the step.
    if (intervals < 2) intervals = 2;
    const double span = high - low;
    // The first round step whose whole steps span the range in few enough
    // intervals, from the power of ten just below span / intervals.
    const double scale = span > 0 ? span / intervals : (low == 0 ? 1 : std::fabs(low));
    const int lowest = static_cast<int>(std::floor(std::log10(scale)));
    for (int power = lowest;; ++power) {
        for (const double m : {1.0, 2.0, 5.0}) {
            const double step = m * std::pow(10.0, power);
            double first = std::floor(low / step), last = std::ceil(high / step);
            if (first == last) first -= 1, last += 1;  // one value: a step either side
            if (last - first > intervals) continue;
            ValueAxis axis;
            axis.step = step;
            axis.low = first * step;
            axis.high = last * step;
            axis.ticks = static_cast<int>(last - first) + 1;
            const double digits = -std::floor(std::log10(step) + 1e-9);
            axis.decimals = digits > 0 ? static_cast<int>(digits) : 0;
            return axis;
        }
    }
}

namespace {

// Steps of whole minutes, hours and days, in seconds.
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kSteps[] = {
    60,    120,   300,   600,   900,  1800,     3600,     7200,
    10800, 14400, 21600, 43200, kDay, 2 * kDay, 7 * kDay, 14 * kDay,
};
// Beyond two weeks a step, the first days of months: 1, 2, 3, 6 or 12 of
// them, or whole years.
constexpr int kMonthSteps[] = {1, 2, 3, 6, 12, 24, 60, 120, 600, 1200};

// Months since year 0 of a day, and back to the first day of such a month.
std::int64_t MonthOf(std::int64_t day) {
    const CivilDate date = CivilFromDays(day);
    return static_cast<std::int64_t>(date.year) * 12 + (date.month - 1);
}
std::int64_t FirstDayOf(std::int64_t month) {
    return DaysFromCivil(FloorDiv(month, 12),
                         static_cast<unsigned>(month - FloorDiv(month, 12) * 12 + 1), 1);
}

std::int64_t FloorTo(std::int64_t x, std::int64_t step) {
    return FloorDiv(x, step) * step;
}

}  // namespace

TimeAxis WholeTimeAxis(std::int64_t first_utc, std::int64_t last_utc, int intervals,
                       std::int64_t least_step) {
    if (last_utc < first_utc) std::swap(first_utc, last_utc);
    if (intervals < 1) intervals = 1;
    TimeAxis axis;
    for (const std::int64_t step : kSteps) {
        if (step < least_step) continue;
        axis.step = step;
        axis.low = FloorTo(first_utc, step);
        axis.high = FloorTo(last_utc, step);
        if (axis.high < last_utc || axis.high == axis.low) axis.high += step;
        if ((axis.high - axis.low) / step <= intervals) break;
    }
    if ((axis.high - axis.low) / axis.step > intervals) {
        const std::int64_t first = MonthOf(FloorDiv(first_utc, kDay));
        std::int64_t last = MonthOf(FloorDiv(last_utc, kDay));
        if (FirstDayOf(last) * kDay < last_utc) ++last;  // up to the next first of a month
        for (const int months : kMonthSteps) {
            // From the first month, so that the range wastes no month.
            const std::int64_t low = first;
            const std::int64_t high = low - FloorDiv(low - last, months) * months;
            if ((high - low) / months > intervals &&
                months != kMonthSteps[std::size(kMonthSteps) - 1])
                continue;
            axis.step = 30 * kDay * months;  // about: the ticks are months apart
            axis.ticks.clear();
            for (std::int64_t m = low; m <= std::max(high, low + months); m += months)
                axis.ticks.push_back({FirstDayOf(m) * kDay, common::IsoDateText(FirstDayOf(m))});
            axis.low = axis.ticks.front().utc;
            axis.high = axis.ticks.back().utc;
            return axis;
        }
    }
    // Within a day, "HH:MM", and the date at midnight; a time already shown
    // on an earlier day says how many days later it is ("22:00 +1d").
    const std::int64_t first_day = FloorDiv(axis.low, 86400);
    for (std::int64_t t = axis.low; t <= axis.high; t += axis.step) {
        const std::int64_t day = FloorDiv(t, 86400), second = t - day * 86400;
        if (axis.step >= 86400) {
            axis.ticks.push_back({t, common::IsoDateText(day)});
            continue;
        }
        char text[32];
        if (second == 0 && t != axis.low) {
            std::snprintf(text, sizeof text, "%s", common::IsoDateText(day).substr(5).c_str());
        } else {
            std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(second / 3600),
                          static_cast<int>(second / 60 % 60));
        }
        std::string label = text;
        for (const TimeTick& earlier : axis.ticks) {
            if (earlier.label == label) {
                label += " +" + std::to_string(day - first_day) + "d";
                break;
            }
        }
        axis.ticks.push_back({t, label});
    }
    return axis;
}

}  // namespace halyard::study
