// The report's axes: value axes over round steps (1, 2 or 5 times a power
// of ten) and time axes over whole minutes, hours or days, so that every
// tick falls on a value a trader reads at a glance. Plain numbers; the
// day's charts hand them to Qt Charts, the rule charts draw them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halyard::study {

// [low, high] widened to whole steps; `ticks` marks at low, low + step, ...
// high; `decimals` for labels that show the step exactly.
struct ValueAxis {
    double low = 0, high = 1, step = 1;
    int ticks = 2;
    int decimals = 0;
};
// The smallest round step that covers [low, high] in at most `intervals`
// steps (at least 2); a single value gets a step either side.
ValueAxis RoundValueAxis(double low, double high, int intervals = 8);

// A time axis in UTC seconds: the range widened to whole steps of minutes,
// hours or days (at least `least_step` seconds), and a distinct label in UTC
// at each step: "YYYY-MM-DD" for steps of days, and for ranges of months on
// the first days of months (`step` then about their length); within a day "HH:MM", the
// date "MM-DD" at a midnight, and " +1d" after a time shown a day before.
struct TimeTick {
    std::int64_t utc = 0;
    std::string label;
};
struct TimeAxis {
    std::int64_t low = 0, high = 0, step = 60;
    std::vector<TimeTick> ticks;
};
TimeAxis WholeTimeAxis(std::int64_t first_utc, std::int64_t last_utc, int intervals = 12,
                       std::int64_t least_step = 60);

}  // namespace halyard::study
