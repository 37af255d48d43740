// The report's axes, called directly: round value steps and whole times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "study/chart_axes.h"

namespace halyard::study {
namespace {

TEST(ReportAxes, PutValueTicksOnRoundSteps) {
    const struct {
        double low, high;
        int intervals;
        double axis_low, axis_high, step;
        int ticks, decimals;
    } cases[] = {
        // A baseline band: 8726 wide, 1091 an interval at least: steps of 2000.
        {-7193, 1533, 8, -8000, 2000, 2000, 6, 0},
        // 0.7 wide: 0.0875 at least, so 0.1, and the ends are steps already.
        {0.2, 0.9, 8, 0.2, 0.9, 0.1, 8, 1},
        // 133.9 to 171.2: 37.3 wide, steps of 5 from 130 to 175.
        {133.9, 171.2, 10, 130, 175, 5, 10, 0},
        // 12 intervals of 1 would be one too many after widening: steps of 2.
        {-0.5, 10.5, 11, -2, 12, 2, 8, 0},
        // One value: a step either side.
        {30, 30, 8, 20, 40, 10, 3, 0},
        {0, 0, 8, -1, 1, 1, 3, 0},
        {-0.003, 0.004, 8, -0.003, 0.004, 0.001, 8, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " to " + std::to_string(c.high));
        const ValueAxis axis = RoundValueAxis(c.low, c.high, c.intervals);
        EXPECT_NEAR(axis.low, c.axis_low, 1e-12);
        EXPECT_NEAR(axis.high, c.axis_high, 1e-12);
        EXPECT_NEAR(axis.step, c.step, 1e-15);
        EXPECT_EQ(axis.ticks, c.ticks);
        EXPECT_EQ(axis.decimals, c.decimals);
        EXPECT_LE(axis.low, c.low);
        EXPECT_GE(axis.high, c.high);
    }
}

TEST(ReportAxes, PutTimeTicksOnWholeHoursAndDays) {
    // 2026-12-16 14:30:00 UTC.
    constexpr std::int64_t kStart = 1797431400;
    const struct {
        std::int64_t first, last;
        std::int64_t step;
        std::vector<std::string> labels;
    } cases[] = {
        // 5 minutes 30: minute steps from 14:30 to 14:36.
        {kStart, kStart + 330, 60, {"14:30", "14:31", "14:32", "14:33", "14:34", "14:35", "14:36"}},
        // A session, 22:00 to 22:00 the next day: steps of 2 hours.
        {kStart + 27000,
         kStart + 113400,
         7200,
         // The date at midnight; the last 22:00 is a day later than the first.
         {"22:00", "12-17", "02:00", "04:00", "06:00", "08:00", "10:00", "12:00", "14:00", "16:00",
          "18:00", "20:00", "22:00 +1d"}},
        // 14:30 to 15:10: steps of 5 minutes, the last widened to 15:10.
        {kStart,
         kStart + 2400,
         300,
         {"14:30", "14:35", "14:40", "14:45", "14:50", "14:55", "15:00", "15:05", "15:10"}},
        // Ten days: whole days.
        {kStart,
         kStart + 9 * 86400,
         86400,
         {"2026-12-16", "2026-12-17", "2026-12-18", "2026-12-19", "2026-12-20", "2026-12-21",
          "2026-12-22", "2026-12-23", "2026-12-24", "2026-12-25", "2026-12-26"}},
    };
    for (const auto& c : cases) {
        const TimeAxis axis = WholeTimeAxis(c.first, c.last, 12);
        EXPECT_EQ(axis.step, c.step);
        std::vector<std::string> labels;
        for (const TimeTick& tick : axis.ticks) {
            labels.push_back(tick.label);
            EXPECT_EQ(tick.utc % c.step, 0);
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_LE(axis.low, c.first);
        EXPECT_GE(axis.high, c.last);
        EXPECT_EQ(axis.ticks.front().utc, axis.low);
        EXPECT_EQ(axis.ticks.back().utc, axis.high);
    }
    // Two days of trades, in whole days at least: dates, not hours.
    const TimeAxis days = WholeTimeAxis(kStart, kStart + 2 * 86400, 12, 86400);
    EXPECT_EQ(days.step, 86400);
    EXPECT_EQ(days.ticks.front().label, "2026-12-16");
    EXPECT_EQ(days.ticks.back().label, "2026-12-19");
    // A year of trades from the session before 2025-01-01 (22:00 UTC on
    // 2024-12-31): the first days of every second month from that one.
    const TimeAxis months = WholeTimeAxis(1735686000, 1767218400, 12, 86400);
    std::vector<std::string> firsts;
    for (const TimeTick& tick : months.ticks) firsts.push_back(tick.label);
    EXPECT_EQ(firsts,
              (std::vector<std::string>{"2024-12-01", "2025-02-01", "2025-04-01", "2025-06-01",
                                        "2025-08-01", "2025-10-01", "2025-12-01", "2026-02-01"}));
    // A year: every tick on a midnight UTC, at most 12 intervals.
    const TimeAxis year = WholeTimeAxis(20089 * 86400LL + 79200, 20453 * 86400LL + 79200, 12);
    EXPECT_LE(year.ticks.size(), 13U);
    for (const TimeTick& tick : year.ticks) EXPECT_EQ(tick.utc % 86400, 0) << tick.label;
}

}  // namespace
}  // namespace halyard::study
