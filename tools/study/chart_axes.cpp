// Round steps for the report's axes.
#include "study/chart_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
    60,        120,       300,        600,        900,        1800,        3600,        7200,
    10800,     14400,     21600,      43200,      kDay,       2 * kDay,    7 * kDay,    14 * kDay,
    28 * kDay, 91 * kDay, 182 * kDay, 364 * kDay, 728 * kDay, 1820 * kDay, 3640 * kDay,
};

std::int64_t FloorTo(std::int64_t x, std::int64_t step) {
    return FloorDiv(x, step) * step;
}

}  // namespace

TimeAxis WholeTimeAxis(std::int64_t first_utc, std::int64_t last_utc, int intervals) {
    if (last_utc < first_utc) std::swap(first_utc, last_utc);
    if (intervals < 1) intervals = 1;
    TimeAxis axis;
    for (const std::int64_t step : kSteps) {
        axis.step = step;
        axis.low = FloorTo(first_utc, step);
        axis.high = FloorTo(last_utc, step);
        if (axis.high < last_utc || axis.high == axis.low) axis.high += step;
        if ((axis.high - axis.low) / step <= intervals) break;
    }
    for (std::int64_t t = axis.low; t <= axis.high; t += axis.step) {
        const std::int64_t day = FloorDiv(t, 86400), second = t - day * 86400;
        char text[16];
        if (axis.step >= 86400) {
            axis.ticks.push_back({t, common::IsoDateText(day)});
        } else {
            std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(second / 3600),
                          static_cast<int>(second / 60 % 60));
            axis.ticks.push_back({t, text});
        }
    }
    return axis;
}

}  // namespace halyard::study
