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
    std::int64_t day;   // days since 1970, a trading day
    std::string price;  // the price text
};

// Collects the daily closes of one pair from its prices in time order: a
// trading day's close is its session's last price before 17:00 New York.
class DailyCloses {
  public:
    void Add(std::int64_t utc_seconds, std::string_view price);
    // Add with the price's trading day already known (SessionDay of its time).
    void AddOnDay(std::int64_t day, std::string_view price);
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
