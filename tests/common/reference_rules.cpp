// The plain reading of the moves, the ranking, the biases and the profit.
// Deliberately simple: each rule is one step here, and the float sums use
// round-to-odd on a double rather than the program's midpoint test.
#include "reference_rules.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace halyard::reference {

namespace {
enum : int {
    kGBPUSD,
    kEURGBP,
    kGBPJPY,
    kUSDCHF,
    kCADJPY,
    kAUDJPY,
    kEURJPY,
    kEURUSD,
    kUSDJPY,
    kAUDUSD,
    kUSDCAD,
    kGBPCHF,
    kCHFJPY,
    kEURCHF,
};
}  // namespace

const std::array<Pair, kPairs> kBasket = {{
    {"GBPUSD", 10000, false},
    {"EURGBP", 10000, false},
    {"GBPJPY", 100, true},
    {"USDCHF", 10000, false},
    {"CADJPY", 100, true},
    {"AUDJPY", 100, false},
    {"EURJPY", 100, false},
    {"EURUSD", 10000, true},
    {"USDJPY", 100, true},
    {"AUDUSD", 10000, true},
    {"USDCAD", 10000, true},
    {"GBPCHF", 10000, false},
    {"CHFJPY", 100, false},
    {"EURCHF", 10000, true},
}};

const std::array<int, kPairs> kStartRows = {kCADJPY, kAUDUSD, kUSDJPY, kEURUSD, kEURCHF,
                                            kGBPJPY, kUSDCAD, kGBPUSD, kEURGBP, kGBPCHF,
                                            kCHFJPY, kAUDJPY, kEURJPY, kUSDCHF};

std::int32_t Whole(double value) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    if (std::isnan(value)) return 0;
    // Far outside the range: saturate before rounding (this also takes the
    // infinities).
    if (value >= 4294967296.0) return kMax;
    if (value <= -4294967296.0) return kMin;
    const double below = std::floor(value);
    const double fraction = value - below;  // exact: both lie in the same binade
    double whole = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0)) whole = below + 1;
    // The rounded value outside -2^31 .. 2^31 - 1 saturates at that end.
    if (whole > kMax) return kMax;
    if (whole < kMin) return kMin;
    return static_cast<std::int32_t>(whole);
}

float Sum(std::int32_t whole, float value) {
    // The double sum and its exact error (two-sum). Where the sum is not
    // exact, taking the neighbour with an odd last bit ("round to odd")
    // keeps enough of it that the one rounding to float comes out right.
    const double a = whole;
    const double b = value;
    const double sum = a + b;
    if (!std::isfinite(sum)) return static_cast<float>(sum);
    const double b_part = sum - a;
    const double error = (a - (sum - b_part)) + (b - b_part);
    if (error == 0) return static_cast<float>(sum);
    const double other = std::nextafter(sum, error > 0 ? INFINITY : -INFINITY);
    std::uint64_t bits;
    std::memcpy(&bits, &sum, sizeof bits);
    return static_cast<float>((bits & 1) ? sum : other);
}

std::int32_t Wrap(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xffffffff));
}

Figures Rank(const Prices& current, const Prices& reference) {
    std::array<float, kPairs> m{};         // unrounded moves, by pair
    std::array<std::int32_t, kPairs> v{};  // row values, by pair
    for (int p = 0; p < kPairs; ++p) {
        const float d =
            kBasket[p].first_group ? current[p] - reference[p] : reference[p] - current[p];
        m[p] = d * static_cast<float>(kBasket[p].pip_factor);
        v[p] = Whole(m[p]);
    }
    Figures out;

    // BasketBias: whole numbers, then CADJPY unrounded and two more in
    // float, rounded; three whole numbers, then USDCAD unrounded and three
    // more in float, rounded.
    const std::int32_t a = Wrap(std::int64_t{v[kGBPUSD]} + v[kEURGBP] + v[kGBPJPY] + v[kUSDCHF]);
    float s = Sum(a, m[kCADJPY]);
    s = Sum(v[kAUDJPY], s);
    s = Sum(v[kEURJPY], s);
    const std::int32_t c = Wrap(std::int64_t{Whole(s)} + v[kEURUSD] + v[kUSDJPY] + v[kAUDUSD]);
    s = Sum(c, m[kUSDCAD]);
    s = Sum(v[kGBPCHF], s);
    s = Sum(v[kCHFJPY], s);
    s = Sum(v[kEURCHF], s);
    out.basket_bias = Whole(s);

    // RefBias: the first group in float from CADJPY unrounded to USDCAD
    // unrounded, rounded, minus the second group's whole numbers.
    s = m[kCADJPY];
    for (int p : {kAUDUSD, kUSDJPY, kEURUSD, kEURCHF, kGBPJPY}) s = Sum(v[p], s);
    s = s + m[kUSDCAD];
    std::int64_t second = 0;
    for (int p : {kGBPUSD, kEURGBP, kGBPCHF, kCHFJPY, kAUDJPY, kEURJPY, kUSDCHF}) second += v[p];
    out.ref_bias = Wrap(std::int64_t{Whole(s)} - Wrap(second));

    // The exchange sort: a later row passes an earlier one only when it is
    // strictly larger.
    for (int row = 0; row < kPairs; ++row) out.rows[row] = Row{kStartRows[row], v[kStartRows[row]]};
    for (int i = 0; i < kPairs; ++i) {
        for (int j = i + 1; j < kPairs; ++j) {
            if (out.rows[j].value > out.rows[i].value) std::swap(out.rows[i], out.rows[j]);
        }
    }
    out.anchor_bias = Wrap(std::int64_t{out.rows[0].value} + out.rows[kPairs - 1].value);
    return out;
}

std::int32_t BasketProfit(int direction, const Prices& entry, const Prices& current) {
    std::int32_t profit = 0;
    for (int p = 0; p < kPairs; ++p) {
        const float d = direction > 0 ? current[p] - entry[p] : entry[p] - current[p];
        const float m = d * static_cast<float>(kBasket[p].pip_factor);
        profit = p == 0 ? Whole(m) : Whole(Sum(profit, m));
    }
    return profit;
}

std::string Shown(std::int32_t value) {
    return " " + std::to_string(value);
}

}  // namespace halyard::reference
