// History files: the daily closes of a stream of prices (the last price of
// each trading day's session), the demo walk's made-up history, and the
// writer of the 14 SYMBOL.csv files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/walk.h"
#include "market/pairs.h"

namespace halyard::common {

struct DayClose {
    std::int64_t day;              // days since 1970, a trading day
    std::string price;             // the price text
    std::int64_t utc_seconds = 0;  // when the close was taken, where known
};

// Whether the close of a session came more than 15 minutes before its end
// at 17:00 New York: the session's last hours are missing, and the close is
// an earlier price.
bool StopsEarly(const DayClose& close);

// The 14 pairs' closes (each newest first) lined up by date: a date that
// some pair lacks is left out of all 14, so that line k of every history
// file holds the same day.
struct LeftOutDay {
    std::int64_t day;
    std::vector<int> lacking;  // the pairs without a close that day
};
struct AlignedCloses {
    std::array<std::vector<DayClose>, kPairCount> closes;  // newest first, the same dates
    std::vector<LeftOutDay> left_out;                      // newest first; the days before the
                                                           // last pair's first one are not listed
    std::int64_t first_day = 0;                            // the newest of the pairs' first days
    int first_pair = 0;                                    // the pair whose closes start there
    std::size_t before_first = 0;  // the dates of other pairs left out before it
};
AlignedCloses AlignByDate(const std::array<std::vector<DayClose>, kPairCount>& closes);

// Collects the daily closes of one pair from its prices in time order: a
// trading day's close is its session's last price before 17:00 New York.
class DailyCloses {
  public:
    void Add(std::int64_t utc_seconds, std::string_view price);
    // Add with the price's trading day already known (SessionDay of its time).
    void AddOnDay(std::int64_t day, std::string_view price, std::int64_t utc_seconds = 0);
    // The closes of the days before `day`, newest first.
    std::vector<DayClose> NewestFirstBefore(std::int64_t day) const;

  private:
    std::vector<DayClose> done_;  // oldest first
    std::optional<DayClose> open_;
};

// The daily closes of prices given in time order, newest first.
struct TimedPrice {
    std::int64_t utc_seconds;
    std::string price;
};
std::vector<DayClose> DailyClosesOf(const std::vector<TimedPrice>& prices);

// A price text rounded half up to `decimals` decimals from its own digits
// ("1.092355" to 5 gives "1.09236"); std::nullopt unless it is digits with
// an optional point and fraction.
std::optional<std::string> PriceInDecimals(std::string_view text, int decimals);
// Whether a price text is already what PriceInDecimals gives: `decimals`
// decimals after a point and no leading zero before the units digit.
bool IsInDecimals(std::string_view text, int decimals);
// The same into `out` (false, and `out` unspecified, where the above gives
// std::nullopt): a string reused for every bar of a file allocates once.
bool PriceInDecimalsInto(std::string_view text, int decimals, std::string& out);

// The text of pair `pair`'s history file from its closes (newest first),
// the prices in the pair's decimals, CR LF after every line.
std::string HistoryFileText(int pair, const std::vector<DayClose>& closes);

// Writes the 14 history files of `dir`, each from its closes (newest
// first), the prices in the pair's decimals.
void WriteHistoryFiles(const std::string& dir,
                       const std::array<std::vector<DayClose>, kPairCount>& closes);

}  // namespace halyard::common
