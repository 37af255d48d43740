// The feeder's dates: trading days, date texts and UTC time texts.
#include "common/dates.h"

#include <cstdio>
#include <ctime>

namespace halyard::common {

// It steps back at least once, so a trading day is not its own answer: a Monday gives the Friday
// before, and so does a Sunday. Only weekends are skipped, not holidays.
std::int64_t PreviousTradingDay(std::int64_t days) {
    do --days;
    while (IsWeekend(days));
    return days;
}

// The calendar day in the machine's local time zone, unlike UtcNowMs; near midnight the two can be
// on different dates. tm_year counts from 1900 and tm_mon from 0, hence the additions.
std::int64_t Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                         static_cast<unsigned>(local.tm_mday));
}

// The month comes first: 9 March 2026 is "03-09-2026".
std::string HistoryDateText(std::int64_t days) {
    const CivilDate date = CivilFromDays(days);
    char text[32];
    std::snprintf(text, sizeof text, "%02u-%02u-%04lld", date.month, date.day,
                  static_cast<long long>(date.year));
    return text;
}

std::string IsoDateText(std::int64_t days) {
    const CivilDate date = CivilFromDays(days);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(date.year),
                  date.month, date.day);
    return text;
}

namespace {

// The number of `count` digits at `at`, or -1.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        // Signs and blanks are refused as well, so a value is at least 0 and -1 can only mean
        // failure.
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool Is(std::string_view text, std::size_t at, char c) {
    return at < text.size() && text[at] == c;
}

}  // namespace

std::optional<std::int64_t> ParseIsoDate(std::string_view text) {
    if (text.size() != 10 || !Is(text, 4, '-') || !Is(text, 7, '-')) return std::nullopt;
    const int y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = Digits(text, 8, 2);
    if (y < 0 || m < 1 || m > 12 || d < 1) return std::nullopt;
    // The month is checked before this, as DaysInMonth is asked about it. 2024-02-29 passes and
    // 2026-02-29 does not.
    if (static_cast<unsigned>(d) > DaysInMonth(y, static_cast<unsigned>(m))) return std::nullopt;
    return DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

std::string UtcTimeText(std::int64_t ms) {
    // Rounding down keeps in_day from 0 to 86399999 for times before 1970 too: -1 ms is day -1
    // with 86399999 left, written 1969-12-31T23:59:59.999Z.
    const std::int64_t days = FloorDiv(ms, 86400000);
    const std::int64_t in_day = ms - days * 86400000;
    const CivilDate date = CivilFromDays(days);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<int>(in_day / 3600000), static_cast<int>(in_day / 60000 % 60),
                  static_cast<int>(in_day / 1000 % 60), static_cast<int>(in_day % 1000));
    return text;
}

namespace {

// "YYYY-MM-DDTHH:MM" followed by ":SS" and ".mmm" when `seconds` and
// `millis` say so; the text must end there.
std::optional<std::int64_t> ParseTime(std::string_view text, bool seconds, bool millis) {
    const std::optional<std::int64_t> day = ParseIsoDate(text.substr(0, 10));
    if (!day || !Is(text, 10, 'T') || !Is(text, 13, ':')) return std::nullopt;
    const int h = Digits(text, 11, 2), mi = Digits(text, 14, 2);
    // The length the text must have: 16 for minutes, 19 with seconds, 23 with milliseconds. A part
    // that is asked for but malformed becomes -1 and is refused with the ranges below.
    std::size_t end = 16;
    int s = 0, ms = 0;
    if (seconds) {
        s = Is(text, 16, ':') ? Digits(text, 17, 2) : -1;
        end = 19;
    }
    if (millis) {
        ms = Is(text, 19, '.') ? Digits(text, 20, 3) : -1;
        end = 23;
    }
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0) return std::nullopt;
    if (text.size() != end) return std::nullopt;
    // The day is 64 bits wide, which carries the product past the range of int.
    // 1970-01-02T01:02:03.004 is day 1: 1502 minutes make 90120000, and 3004 more give 90123004.
    return ((*day * 24 + h) * 60 + mi) * 60000 + std::int64_t{s} * 1000 + ms;
}

}  // namespace

// Takes the form UtcTimeText writes for years of four digits, with the milliseconds and the Z both
// required.
std::optional<std::int64_t> ParseRecordedTime(std::string_view text) {
    if (text.size() != 24 || text.back() != 'Z') return std::nullopt;
    return ParseTime(text.substr(0, 23), true, true);
}

std::optional<std::int64_t> ParseTimeArgument(std::string_view text) {
    // The Z may be left out, and the time is taken as UTC either way. A date alone means its
    // midnight.
    if (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
    if (text.size() == 10) {
        const std::optional<std::int64_t> day = ParseIsoDate(text);
        if (day) return *day * 86400000;
        return std::nullopt;
    }
    if (text.size() == 16) return ParseTime(text, false, false);
    if (text.size() == 19) return ParseTime(text, true, false);
    // Any other length ends here, where ParseTime refuses all but the 23 characters of the full
    // form.
    return ParseTime(text, true, true);
}

// This is the wall clock, which can be set back, so two readings do not reliably measure a span.
std::int64_t UtcNowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace halyard::common
