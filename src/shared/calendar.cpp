// Days since 1970 to and from civil dates, the weekday of a day and the
// length of a month.
#include "shared/calendar.h"

namespace halyard {

// Both conversions count years from 1 March, so a leap day falls last in its year, and split them
// into 400-year eras of 146097 days; 1970-01-01 becomes year 1969, day 306, and gives 0.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilDate CivilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days before dividing: day 1460, a 29 February, gives 1459 / 365 = 3,
    // where 1460 / 365 would spill into year 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    // Division truncates toward zero, so an inexact quotient of unlike signs steps down: -7 / 2
    // gives -3, then -4. `b` must not be 0.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int Weekday(std::int64_t days) {
    // Adding 7 keeps days before 1970 from going negative: -1 gives 10 % 7 = 3, Wednesday, with
    // Sunday as 0.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
}

bool IsWeekend(std::int64_t days) {
    const int weekday = Weekday(days);
    return weekday == 0 || weekday == 6;
}

bool IsLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(std::int64_t year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` must be 1 to 12, as it indexes the table unchecked.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace halyard
