// Minute-bar files as they are published per pair, one bar per line in
// either of two forms:
//   YYYYMMDD HHMMSS;open;high;low;close;volume     New York standard time
//                                                  (UTC-5) all year
//   YYYY-MM-DD HH:MM[:SS],open,high,low,close[,volume]   UTC
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace halyard::feeder {

struct MinuteBar {
    std::int64_t utc_seconds;  // the time stamp of the minute, in UTC
    std::string close;         // the close's text
};

// One line of a bar file, or what is wrong with it.
std::variant<MinuteBar, std::string> ParseBarLine(std::string_view line);

}  // namespace halyard::feeder
