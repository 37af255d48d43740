// The local clock as date and time texts, with a clock that tests can set.
#include "shared/clock.h"

#include <cstdio>
#include <ctime>

namespace halyard {

namespace {
// Process-wide because every caller of DateText and TimeText must see the
// same clock; only tests ever set it.
std::optional<ClockReading> test_clock;
// Readings still to come before test_clock, the first one next.
std::vector<ClockReading> test_steps;
// The test clock's reading in UTC seconds, worked out once when it is set.
std::int64_t test_clock_utc = 0;
}  // namespace

ClockReading ReadClock() {
    if (!test_steps.empty()) {
        const ClockReading next = test_steps.front();
        test_steps.erase(test_steps.begin());
        return next;
    }
    if (test_clock) return *test_clock;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ClockReading{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::int64_t ReadUtcSeconds() {
    if (test_clock) return test_clock_utc;
    return static_cast<std::int64_t>(std::time(nullptr));
}

void SetTestClock(std::optional<ClockReading> reading) {
    test_steps.clear();
    test_clock = reading;
    if (!reading) return;
    std::tm local{};
    local.tm_year = reading->year - 1900;
    local.tm_mon = reading->month - 1;
    local.tm_mday = reading->day;
    local.tm_hour = reading->hour;
    local.tm_min = reading->minute;
    local.tm_sec = reading->second;
    local.tm_isdst = -1;  // whatever the local zone says for that moment
    test_clock_utc = static_cast<std::int64_t>(std::mktime(&local));
}

void SetTestClock(const ClockReading& reading, std::int64_t utc_seconds) {
    test_steps.clear();
    test_clock = reading;
    test_clock_utc = utc_seconds;
}

void SetTestClockSteps(std::vector<ClockReading> readings) {
    if (readings.empty()) return SetTestClock(std::nullopt);
    SetTestClock(readings.back());
    readings.pop_back();
    test_steps = std::move(readings);
}

std::string DateText(const ClockReading& r) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", r.month, r.day, r.year);
    return buffer;
}

std::string TimeText(const ClockReading& r) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", r.hour, r.minute, r.second);
    return buffer;
}

std::string DateText() {
    return DateText(ReadClock());
}
std::string TimeText() {
    return TimeText(ReadClock());
}

}  // namespace halyard
