// The local clock, read through one function so that tests can set it.
//
// Log rows, the saved log's file name and the time status line all take
// their date and time from here, and the quote freshness its seconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halyard {

struct ClockReading {
    int year = 1970;  // four digits
    int month = 1;    // 1 to 12
    int day = 1;      // 1 to 31
    int hour = 0;     // 0 to 23
    int minute = 0;   // 0 to 59
    int second = 0;   // 0 to 59 (60 on a leap second)
};

// The local date and time now, or the test clock while one is set.
ClockReading ReadClock();

// Seconds since 1970-01-01 00:00 UTC now. With a test clock set, its
// reading taken as the local time it stands for, so that both readings
// always tell the same moment.
std::int64_t ReadUtcSeconds();

// Replaces the local clock by a fixed reading; std::nullopt goes back to
// the real clock.
void SetTestClock(std::optional<ClockReading> reading);
// The same with the reading's UTC second given, for a caller that worked
// the reading out from that second (the study's recorded moments).
void SetTestClock(const ClockReading& reading, std::int64_t utc_seconds);
// Replaces the local clock by readings taken one per reading of the clock;
// the last one then stays.
void SetTestClockSteps(std::vector<ClockReading> readings);

// "MM-DD-YYYY" of the clock now.
std::string DateText();
// "HH:MM:SS" of the clock now, 24-hour.
std::string TimeText();

std::string DateText(const ClockReading& reading);
std::string TimeText(const ClockReading& reading);

}  // namespace halyard
