// Minute-bar files as they are published per pair, one bar per line in
// either of two forms:
//   YYYYMMDD HHMMSS;open;high;low;close;volume     New York standard time
//                                                  (UTC-5) all year
//   YYYY-MM-DD HH:MM[:SS],open,high,low,close[,volume]   UTC
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace halyard::common {

// The places of a bar's prices in MinuteBar::prices, as on its line.
enum BarPrice : std::size_t { kOpen, kHigh, kLow, kClose };

struct MinuteBar {
    std::int64_t utc_seconds = 0;  // the time stamp of the minute, in UTC
    std::int64_t day = 0;          // the trading day whose session holds it
    std::string_view close;        // the close's text, inside the line read
    // Open, high, low and close as ParseNumber reads their texts: each
    // in range, checked once.
    std::array<double, 4> prices{};
};

// One line of a bar file, or what is wrong with it. The bar's close views
// `line`.
std::variant<MinuteBar, std::string> ParseBarLine(std::string_view line);

// The bar file of a pair in `folder`: SYMBOL.csv or SYMBOL.txt, in upper or
// lower case.
std::optional<std::string> FindBarFile(const std::string& folder, std::string_view symbol);

// Streams a bar file in time order: `each` gets every bar and returns false
// to stop. The bar's close views the file's bytes read so far and lasts
// only until `each` returns. A header of column names on line 1 and blank
// lines are passed over; any other mistake is an InputError naming the
// file and line.
void ReadBarFile(const std::string& path, const std::function<bool(MinuteBar&)>& each);

}  // namespace halyard::common
