// The demo's random walk: six currencies valued in dollars that move with a
// shared dollar factor, and each pair the ratio of its two currencies, so
// the crosses stay consistent with the dollar pairs. The walks use their
// own generator and only +, -, * and /, and prices are kept as whole
// numbers of their last decimal, so a seed gives the same bytes with any
// compiler or C library.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace halyard::common {

// splitmix64: tiny, fast, and the same sequence everywhere.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Close to a standard normal: the sum of 12 uniforms has mean 6 and
    // variance 1, and needs no log or sqrt from the C library.
    double Normal() {
        double sum = 0;
        for (int i = 0; i < 12; ++i) sum += Uniform();
        return sum - 6.0;
    }

  private:
    std::uint64_t state_;
};

enum Currency { USD, EUR, GBP, JPY, CHF, CAD, AUD, kCurrencyCount };

constexpr std::string_view kCurrencyCodes[kCurrencyCount] = {"USD", "EUR", "GBP", "JPY",
                                                             "CHF", "CAD", "AUD"};

// The currency of a three-letter code. Every symbol of the pair table is
// made of the seven above, so any other code is a mistake in the program:
// a std::logic_error (and no build, where the pair table is checked).
constexpr Currency CurrencyOf(std::string_view code) {
    for (int c = 0; c < kCurrencyCount; ++c) {
        if (kCurrencyCodes[c] == code) return static_cast<Currency>(c);
    }
    throw std::logic_error("no currency has the code '" + std::string(code) + "'");
}

// Dollars per unit at the start of a history.
extern const double kStartValue[kCurrencyCount];

// A weak pull back to the anchor keeps the levels realistic over long runs.
constexpr double kDailyPull = 0.005;
// A currency's history stays within these factors of its start value, so
// the highest pair, GBPJPY near 190, stays below 300 ...
constexpr double kHistoryLow = 0.8;
constexpr double kHistoryHigh = 1.25;
// ... and the live quotes within these of the latest close: below 370.
constexpr double kLiveLow = 0.9;
constexpr double kLiveHigh = 1.11;
// One tick moves a price by about 2 % of a day's move (about one pip on
// EURUSD), so the ranking visibly moves from second to second.
constexpr double kTickScale = 0.02;
// How far the latest closes lie from the start values, in days' moves.
constexpr double kLatestOffsetScale = 2.0;
// The opening gap between yesterday's close and the first quote.
constexpr double kOpeningScale = 0.3;

struct PairLegs {
    Currency base;
    Currency quote;
};

PairLegs LegsOf(int pair);

// Yen pairs are quoted with 3 decimals, the others with 5.
int DecimalsOf(int pair);

struct Walk {
    double value[kCurrencyCount];
    double anchor[kCurrencyCount];  // what the pull draws the value back to
    double low[kCurrencyCount];     // the value never leaves [low, high]
    double high[kCurrencyCount];
};

Walk StartWalk(const double (&start)[kCurrencyCount], double low, double high);

// One step of every currency: `scale` times a day's volatility, pulled back
// towards the anchor by `pull`.
void Step(Walk& walk, Random& random, double scale, double pull);

// A pair's price in whole units of its last decimal.
std::int64_t PricePoints(const Walk& walk, int pair);

// Whole units of the last of `decimals` decimals as a price text: "1.09962".
std::string PriceText(std::int64_t points, int decimals);

}  // namespace halyard::common
