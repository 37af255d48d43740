// A pair's minute bars from all of its files (see bar_files.h), joined in
// time order, and what the output should say about them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/bar_files.h"
#include "common/minute_bars.h"
#include "common/zones.h"

namespace halyard::common {

// What a pair's files gave besides their bars: lines for the output (a
// file that ends without a line end, ...), and the weeks whose first bar
// does not open near 17:00 New York on Sunday.
struct BarNotes {
    std::vector<std::string> sources;  // the names of the files read
    std::vector<std::string> lines;
    int weeks = 0;
    int weeks_off = 0;
    std::string first_off;  // where the first such week opens, for the warning
};

// Streams every bar of `symbol` under `folder` to `each` in time order
// (false from `each` stops), the time stamps read in `zone` when given,
// else in each layout's own. Files already in time order are streamed; when
// a bar comes before the one before it, `start_over` is called and the
// bars are given again from the first, sorted. A minute given twice with
// the same prices is given once; with others it is an InputError naming
// both lines, as is any other mistake.
void ReadPairBars(const std::string& folder, std::string_view symbol,
                  const std::optional<Zone>& zone, BarNotes& notes,
                  const std::function<void()>& start_over,
                  const std::function<bool(MinuteBar&)>& each);
// The same over sources already found.
void ReadPairBars(const std::vector<BarSource>& sources, const std::optional<Zone>& zone,
                  BarNotes& notes, const std::function<void()>& start_over,
                  const std::function<bool(MinuteBar&)>& each);

// The warning for a folder most of whose weeks open more than an hour from
// Sunday 17:00 New York: its stamps are probably in another zone.
std::optional<std::string> ZoneWarning(const std::string& folder, std::span<const BarNotes> notes,
                                       const std::optional<Zone>& zone);

}  // namespace halyard::common
