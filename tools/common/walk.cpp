// The demo's random walk: its levels, volatilities and steps.
#include "common/walk.h"

#include "market/pairs.h"

namespace halyard::common {

namespace {

// Daily volatility of the shared dollar factor and of each currency's own
// part. Against the dollar that makes 0.45 to 0.57 %, and 0.32 to 0.53 %
// for the crosses (EURCHF and EURGBP calmest, AUDJPY liveliest).
constexpr double kDollarVolatility = 0.0040;
constexpr double kOwnVolatility[kCurrencyCount] = {0,      0.0020, 0.0028, 0.0035,
                                                   0.0025, 0.0025, 0.0040};

// Every symbol of the pair table is made of the seven currencies.
constexpr bool EveryLegIsKnown() {
    for (const PairSlot& pair : PairTable) {
        CurrencyOf(pair.symbol.substr(0, 3));
        CurrencyOf(pair.symbol.substr(3, 3));
    }
    return true;
}
static_assert(EveryLegIsKnown());

}  // namespace

// Dollars per unit: EURUSD 1.09, GBPUSD 1.27, USDJPY 149, USDCHF 0.88,
// USDCAD 1.36, AUDUSD 0.66; the crosses follow (EURGBP 0.858, GBPJPY 189...).
const double kStartValue[kCurrencyCount] = {1.0,        1.09,       1.27, 1.0 / 149.0,
                                            1.0 / 0.88, 1.0 / 1.36, 0.66};

PairLegs LegsOf(int pair) {
    const std::string_view symbol = PairTable[pair].symbol;
    return {CurrencyOf(symbol.substr(0, 3)), CurrencyOf(symbol.substr(3, 3))};
}

int DecimalsOf(int pair) {
    return PairTable[pair].pip_factor == 100 ? 3 : 5;
}

Walk StartWalk(const double (&start)[kCurrencyCount], double low, double high) {
    Walk walk{};
    for (int c = 0; c < kCurrencyCount; ++c) {
        walk.value[c] = walk.anchor[c] = start[c];
        walk.low[c] = start[c] * low;
        walk.high[c] = start[c] * high;
    }
    return walk;
}

void Step(Walk& walk, Random& random, double scale, double pull) {
    const double dollar = kDollarVolatility * random.Normal();
    for (int c = EUR; c < kCurrencyCount; ++c) {
        const double change = scale * (dollar + kOwnVolatility[c] * random.Normal());
        double v = walk.value[c] * (1.0 + change);
        v = v + pull * (walk.anchor[c] - v);
        walk.value[c] = v < walk.low[c] ? walk.low[c] : (v > walk.high[c] ? walk.high[c] : v);
    }
}

std::int64_t PricePoints(const Walk& walk, int pair) {
    const PairLegs legs = LegsOf(pair);
    double price = walk.value[legs.base] / walk.value[legs.quote];
    for (int d = 0; d < DecimalsOf(pair); ++d) price = price * 10.0;
    const double rounded = price + 0.5;  // prices are positive: round half up
    const std::int64_t points = static_cast<std::int64_t>(rounded);
    return points < 1 ? 1 : points;
}

std::string PriceText(std::int64_t points, int decimals) {
    std::int64_t unit = 1;
    for (int d = 0; d < decimals; ++d) unit *= 10;
    std::string fraction = std::to_string(points % unit);
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    return std::to_string(points / unit) + "." + fraction;
}

}  // namespace halyard::common
