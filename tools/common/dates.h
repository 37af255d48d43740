// The feeder's dates, over the calendar arithmetic of shared/calendar.h:
// trading days, the monitor's MM-DD-YYYY date, ISO dates, and UTC times in
// milliseconds as the recordings write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared/calendar.h"

namespace halyard::common {

using halyard::CivilDate;
using halyard::CivilFromDays;
using halyard::DaysFromCivil;
using halyard::FloorDiv;
using halyard::IsWeekend;
using halyard::Weekday;

std::int64_t PreviousTradingDay(std::int64_t days);

// Today's date in the local time of the machine.
std::int64_t Today();

// "MM-DD-YYYY", as the history files hold their dates.
std::string HistoryDateText(std::int64_t days);
// "YYYY-MM-DD".
std::string IsoDateText(std::int64_t days);
// "YYYY-MM-DD" to days; std::nullopt unless it is exactly that and a real date.
std::optional<std::int64_t> ParseIsoDate(std::string_view text);

// Milliseconds since 1970-01-01 00:00 UTC as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string UtcTimeText(std::int64_t ms);
// The time of a recording line, exactly "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::optional<std::int64_t> ParseRecordedTime(std::string_view text);
// A time given on the command line: "YYYY-MM-DD", "YYYY-MM-DDTHH:MM",
// "YYYY-MM-DDTHH:MM:SS" or the recording's form, each with or without the
// final Z; always UTC.
std::optional<std::int64_t> ParseTimeArgument(std::string_view text);

// The current UTC time in milliseconds.
std::int64_t UtcNowMs();

}  // namespace halyard::common
