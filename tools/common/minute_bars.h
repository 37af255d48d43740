// Minute-bar lines in the layouts traders are given, one bar a line, each
// stamp in its layout's own zone unless --bars-zone names another:
//   YYYYMMDD HHMMSS;open;high;low;close[;volume]          EST (-05:00 all year)
//   YYYY-MM-DD HH:MM[:SS[.mmm]],open,high,low,close[,volume]   UTC
//   DD.MM.YYYY HH:MM[:SS[.mmm]],open,high,low,close[,volume]   UTC
//   YYYY.MM.DD,HH:MM[:SS[.mmm]],open,high,low,close[,volume]   UTC
// (the semicolon form's time may also end in mmm or .mmm).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/bar_files.h"
#include "common/zones.h"

namespace halyard::common {

struct BarNotes;

// The layouts, in the order of the table above.
enum class BarLayout { Semicolon, Iso, Dotted, Columns };

// The places of a bar's prices in MinuteBar::prices, as on its line.
enum BarPrice : std::size_t { kOpen, kHigh, kLow, kClose };

struct MinuteBar {
    std::int64_t utc_seconds = 0;  // the time stamp of the minute, in UTC
    std::int64_t day = 0;          // the trading day whose session holds it
    std::string_view close;        // the close's text, inside the line read
    // Open, high, low and close as ParseNumber reads their texts: each
    // in range, checked once.
    std::array<double, 4> prices{};
    BarLayout layout = BarLayout::Iso;
};

// One line of a bar file, or what is wrong with it, its stamp read in
// `zone` or else its layout's own. The bar's close views `line`.
std::variant<MinuteBar, std::string> ParseBarLine(std::string_view line,
                                                  const std::optional<Zone>& zone = std::nullopt);

// Streams one bar source in its own order: `each` gets every bar with its
// line number and returns false to stop. A header of column names on line
// 1 and blank lines are passed over. A last line without a line end is
// taken when it is a whole bar whose close has as many decimals as the
// line before's, and `notes` says so; any other mistake is an InputError
// naming the source and line.
void ReadBarSource(const BarSource& source, const std::optional<Zone>& zone, BarNotes& notes,
                   const std::function<bool(MinuteBar&, std::uint64_t)>& each);

// Streams one plain bar file that must be in time order, as ReadBarSource
// does: `each` gets every bar and returns false to stop. The bar's close views the file's bytes
// read so far and lasts only until `each` returns. A header of column names on line 1 and blank
// lines are passed over; any other mistake is an InputError naming the
// file and line.
void ReadBarFile(const std::string& path, const std::function<bool(MinuteBar&)>& each);

}  // namespace halyard::common
