// Calendar arithmetic in plain integers: days since 1970-01-01 in the
// proleptic Gregorian calendar, with no time-zone database.
#pragma once

#include <cstdint>

namespace halyard {

struct CivilDate {
    std::int64_t year;
    unsigned month;  // 1 to 12
    unsigned day;    // 1 to 31
};

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d);
CivilDate CivilFromDays(std::int64_t days);

// Division rounded towards minus infinity, for times before 1970.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b);

// 0 for Sunday to 6 for Saturday.
int Weekday(std::int64_t days);

// Saturday or Sunday.
bool IsWeekend(std::int64_t days);

// Every fourth year, but not every hundredth unless every four-hundredth.
bool IsLeapYear(std::int64_t year);

// The days of month `month` (1 to 12) in `year`.
unsigned DaysInMonth(std::int64_t year, unsigned month);

}  // namespace halyard
