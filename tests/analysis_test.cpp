// The arithmetic of the bias engine, the anchor rule and the basket profit,
// on plain arrays: every figure to the last unit, and defined results for
// quotes no feeder should ever write.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/anchors.h"
#include "analysis/basket.h"
#include "analysis/ranking.h"
#include "shared/numbers.h"
#include "support.h"

namespace halyard {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::int32_t kMaxMove = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinMove = std::numeric_limits<std::int32_t>::min();

// A price as the quote reader stores it: parsed as 64 bits, then narrowed.
float Price(double text_value) {
    return NarrowToFloat(text_value);
}

// Typical levels, the same for the reference day and now unless a case moves them.
Quotes Levels() {
    Quotes quotes{};
    for (int p = 0; p < kPairCount; ++p) quotes[p] = Price(test::kLevels[p]);
    return quotes;
}

struct PriceChange {
    int pair;
    double reference;
    double current;
};

struct QuotesAndCloses {
    Quotes current;
    Quotes reference;
};

QuotesAndCloses MarketWith(const std::vector<PriceChange>& changes) {
    QuotesAndCloses market{Levels(), Levels()};
    for (const PriceChange& c : changes) {
        market.reference[c.pair] = Price(c.reference);
        market.current[c.pair] = Price(c.current);
    }
    return market;
}

const PairMove* FindRow(const Ranking& rows, std::string_view symbol) {
    for (const PairMove& row : rows) {
        if (row.symbol == symbol) return &row;
    }
    return nullptr;
}

// --- Single moves ----------------------------------------------------------

struct SingleMoveCase {
    const char* what;
    int pair;
    double reference;
    double current;
    float unrounded;  // exact float value of m
    std::int32_t value;
};

// Exact halves never come from two prices of ordinary size: their difference
// then has so few digits that d x 100 or d x 10000 is exact, and a half
// needs the odd numerator divisible by 25 (yen) or 625. So 12.5, 37.5,
// 312.5 and 937.5 come from real-looking prices; 2.5, 3.5, -0.5 and -2.5
// only from tiny ones, where the product is rounded onto the half.
const SingleMoveCase kSingleMoves[] = {
    {"EURUSD rises 25", EURUSD, 1.4000, 1.4025, 25.0005722f, 25},
    {"USDJPY falls 23", USDJPY, 105.50, 105.27, -23.0003357f, -23},
    {"GBPUSD, second group, falls 50", GBPUSD, 2.0000, 1.9950, 49.9999542f, 50},
    {"GBPUSD, second group, rises 50", GBPUSD, 1.9950, 2.0000, -49.9999542f, -50},
    {"EURGBP, second group, falls 12", EURGBP, 0.86, 0.8588, 12.0002031f, 12},
    {"CADJPY 2.4 at real prices", CADJPY, 108.000, 108.024, 2.40020752f, 2},
    {"USDCAD 1.4 at real prices", USDCAD, 1.3600, 1.36014, 1.39951706f, 1},
    {"yen half 12.5 to even", CADJPY, 108.0, 108.125, 12.5f, 12},
    {"yen half 37.5 to even", CADJPY, 108.0, 108.375, 37.5f, 38},
    {"yen half -12.5, second group", AUDJPY, 97.0, 97.125, -12.5f, -12},
    {"non-yen half 312.5", EURUSD, 1.375, 1.40625, 312.5f, 312},
    {"non-yen half 937.5", EURUSD, 1.375, 1.46875, 937.5f, 938},
    {"tiny yen 2.5", USDJPY, 0.0, 0.025, 2.5f, 2},
    {"tiny yen 3.5", USDJPY, 0.0, 0.035, 3.5f, 4},
    {"tiny yen -0.5", USDJPY, 0.005, 0.0, -0.5f, 0},
    {"tiny yen -2.5", USDJPY, 0.025, 0.0, -2.5f, -2},
    {"tiny non-yen 2.5", EURUSD, 0.0, 0.00025, 2.5f, 2},
    {"tiny non-yen 0.5, second group", GBPUSD, 0.00005, 0.0, 0.5f, 0},
    {"tiny non-yen -2.5, second group", GBPUSD, 0.0, 0.00025, -2.5f, -2},
    {"missing quote", EURUSD, 1.09, 0.0, -10900.0f, -10900},
    {"missing reference close", EURUSD, 0.0, 1.09, 10900.0f, 10900},
};

TEST(SingleMove, UnroundedAndRoundedForBothGroupsAndPipFactors) {
    for (const SingleMoveCase& c : kSingleMoves) {
        SCOPED_TRACE(c.what);
        const float m = UnroundedMove(c.pair, Price(c.current), Price(c.reference));
        EXPECT_EQ(m, c.unrounded);
        EXPECT_EQ(RoundToInt32(m), c.value);
        // The same move as the ranking shows it.
        const QuotesAndCloses market = MarketWith({{c.pair, c.reference, c.current}});
        const RankingResult result = ComputeRanking(market.current, market.reference);
        const PairMove* row = FindRow(result.rows, PairTable[c.pair].symbol);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->value, c.value);
    }
}

TEST(SingleMove, RealToWholeRoundsHalvesToEven) {
    const struct {
        float real;
        std::int32_t whole;
    } cases[] = {
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {-0.5f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {-3.5f, -4},
        {2.4999998f, 2},
        {2.5000002f, 3},
        // -2^31 is in range; beyond it the values saturate at either end.
        {-2147483648.0f, kMinMove},
        {-2147483904.0f, kMinMove},
        {-kInf, kMinMove},
        {2147483520.0f, 2147483520},
        {2147483648.0f, kMaxMove},
        {kInf, kMaxMove},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundToInt32(c.real), c.whole) << c.real;
}

// --- The three biases -------------------------------------------------------

struct BiasCase {
    const char* what;
    std::vector<PriceChange> changes;
    BiasSnapshot expected;
};

const BiasCase kBiasCases[] = {
    {"nothing moved", {}, {0, 0, 0}},
    // 2.4000001 + 1.4000001 = 3.8000002 rounds to 4; the first stage of
    // BasketBias rounds 2.4 to 2, the second 2 + 1.4 to 3.
    {"CADJPY 2.4 and USDCAD 1.4, tiny prices",
     {{CADJPY, 0.0, 0.024}, {USDCAD, 0.0, 0.00014}},
     {4, 3, 2}},
    // 2.40020752 + 1.39951706 = 3.79972458 rounds to 4; 2 + 1.39951706 to 3.
    {"CADJPY 2.4 and USDCAD 1.4, real prices",
     {{CADJPY, 108.000, 108.024}, {USDCAD, 1.3600, 1.36014}},
     {4, 3, 2}},
    {"second-group pair falls 12", {{EURGBP, 0.86, 0.8588}}, {-12, 12, 12}},
    {"first-group pair rises 12", {{EURUSD, 1.09, 1.0912}}, {12, 12, 12}},
    {"both 12s on top of 2.4 and 1.4",
     {{CADJPY, 108.000, 108.024},
      {USDCAD, 1.3600, 1.36014},
      {EURGBP, 0.86, 0.8588},
      {EURUSD, 1.09, 1.0912}},
     {4, 27, 12}},
    {"top 40, bottom -25", {{GBPJPY, 190.0, 190.4}, {USDCHF, 0.88, 0.8825}}, {65, 15, 15}},
    {"all moves negative: the top is the one closest to 0",
     {{GBPUSD, 1.27, 1.2710},
      {EURGBP, 0.86, 0.8610},
      {GBPJPY, 190.0, 189.9},
      {USDCHF, 0.88, 0.8810},
      {CADJPY, 108.0, 107.9},
      {AUDJPY, 97.0, 97.1},
      {EURJPY, 162.0, 162.1},
      {EURUSD, 1.09, 1.0897},
      {USDJPY, 149.0, 148.9},
      {AUDUSD, 0.66, 0.6590},
      {USDCAD, 1.36, 1.3590},
      {GBPCHF, 1.11, 1.1110},
      {CHFJPY, 170.0, 170.1},
      {EURCHF, 0.95, 0.9490}},
     {7, -133, -13}},
    // Sums past 2^24: a = 16777216 + 1 and CADJPY's 0.5 give 16777217.5,
    // exactly rounded 16777218; rounding 16777217 to float first would give
    // 16777216.
    {"whole numbers past 2^24 are added exactly",
     {{GBPUSD, 1677.7216, 0.0}, {EURGBP, 0.0001, 0.0}, {CADJPY, 0.0, 0.005}},
     {-16777217, 16777218, 16777216}},
};

TEST(Biases, SumsInTheirOrderWithTheUnroundedCadjpyAndUsdcadMoves) {
    for (const BiasCase& c : kBiasCases) {
        SCOPED_TRACE(c.what);
        const QuotesAndCloses market = MarketWith(c.changes);
        const BiasSnapshot b = ComputeRanking(market.current, market.reference).biases;
        EXPECT_EQ(b.RefBias, c.expected.RefBias);
        EXPECT_EQ(b.BasketBias, c.expected.BasketBias);
        EXPECT_EQ(b.AnchorBias, c.expected.AnchorBias);
    }
}

TEST(Biases, IntegerAndFloatSumRoundsOnce) {
    const struct {
        std::int32_t whole;
        float value;
        float sum;
    } cases[] = {
        {3, 0.25f, 3.25f},
        {16777217, 0.5f, 16777218.0f},
        {-16777217, -0.5f, -16777218.0f},
        // The double sum lands on the halfway point; the tiny rest decides.
        {16777217, 1e-30f, 16777218.0f},
        {16777217, -1e-30f, 16777216.0f},
        {kMaxMove, -64.0f, 2147483520.0f},
        {kMaxMove, kInf, kInf},
        {-kMaxMove, -kInf, -kInf},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddToFloat(c.whole, c.value), c.sum) << c.whole << " + " << c.value;
    }
    EXPECT_TRUE(std::isnan(AddToFloat(1, std::nanf(""))));
}

// --- The sort ---------------------------------------------------------------

using Order = std::array<const char*, kPairCount>;

constexpr Order kInitial = {"CADJPY", "AUDUSD", "USDJPY", "EURUSD", "EURCHF", "GBPJPY", "USDCAD",
                            "GBPUSD", "EURGBP", "GBPCHF", "CHFJPY", "AUDJPY", "EURJPY", "USDCHF"};

bool FirstGroup(std::string_view symbol) {
    for (int row = 0; row < kFirstGroupRows; ++row) {
        if (kInitial[row] == symbol) return true;
    }
    return false;
}

struct SortCase {
    const char* what;
    std::vector<PriceChange> changes;
    Order order;
};

const SortCase kSortCases[] = {
    {"all moves 0 keep the initial order", {}, kInitial},
    // The first exchange puts USDJPY on top and CADJPY in row 2.
    {"only USDJPY at 5",
     {{USDJPY, 149.0, 149.05}},
     {"USDJPY", "AUDUSD", "CADJPY", "EURUSD", "EURCHF", "GBPJPY", "USDCAD", "GBPUSD", "EURGBP",
      "GBPCHF", "CHFJPY", "AUDJPY", "EURJPY", "USDCHF"}},
    {"second-group EURJPY rises to the top",
     {{EURJPY, 162.0, 161.7}},
     {"EURJPY", "AUDUSD", "USDJPY", "EURUSD", "EURCHF", "GBPJPY", "USDCAD", "GBPUSD", "EURGBP",
      "GBPCHF", "CHFJPY", "AUDJPY", "CADJPY", "USDCHF"}},
    // A stable sort would put CADJPY second; the exchange sends it to the bottom.
    {"only USDCHF at 1",
     {{USDCHF, 0.8801, 0.88}},
     {"USDCHF", "AUDUSD", "USDJPY", "EURUSD", "EURCHF", "GBPJPY", "USDCAD", "GBPUSD", "EURGBP",
      "GBPCHF", "CHFJPY", "AUDJPY", "EURJPY", "CADJPY"}},
    {"top 40, bottom -25",
     {{GBPJPY, 190.0, 190.4}, {USDCHF, 0.88, 0.8825}},
     {"GBPJPY", "AUDUSD", "USDJPY", "EURUSD", "EURCHF", "CADJPY", "USDCAD", "GBPUSD", "EURGBP",
      "GBPCHF", "CHFJPY", "AUDJPY", "EURJPY", "USDCHF"}},
};

TEST(Ranking, ExchangeSortOrderAndGroupColours) {
    for (const SortCase& c : kSortCases) {
        SCOPED_TRACE(c.what);
        const QuotesAndCloses market = MarketWith(c.changes);
        const Ranking rows = ComputeRanking(market.current, market.reference).rows;
        for (int k = 0; k < kPairCount; ++k) {
            EXPECT_EQ(rows[k].symbol, c.order[k]) << "row " << k;
            // A pair keeps its group's colour wherever it lands.
            EXPECT_EQ(rows[k].colour,
                      FirstGroup(rows[k].symbol) ? kFirstGroupColour : kSecondGroupColour)
                << "row " << k;
        }
        for (int k = 1; k < kPairCount; ++k) EXPECT_GE(rows[k - 1].value, rows[k].value);
    }
}

TEST(Ranking, SortPassesEqualRowsOnlyThroughExchangesWithLargerOnes) {
    // Values by initial row; equal values 7 at rows 1 and 3, 9 at row 5.
    Ranking rows{};
    const std::int32_t values[kPairCount] = {0, 7, 0, 7, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < kPairCount; ++k) rows[k] = PairMove{kInitial[k], values[k], 0};
    SortRanking(rows);
    // i = 0: AUDUSD (7) in, then GBPJPY (9); AUDUSD goes to row 5.
    // i = 1: EURUSD (7) in, CADJPY to row 3; i = 2: AUDUSD (7) in from row 5.
    const Order expected = {"GBPJPY", "EURUSD", "AUDUSD", "CADJPY", "EURCHF", "USDJPY", "USDCAD",
                            "GBPUSD", "EURGBP", "GBPCHF", "CHFJPY", "AUDJPY", "EURJPY", "USDCHF"};
    for (int k = 0; k < kPairCount; ++k) EXPECT_EQ(rows[k].symbol, expected[k]) << "row " << k;
}

// --- Absurd quotes ----------------------------------------------------------

struct AbsurdCase {
    const char* what;
    float current;  // the EURUSD quote now (reference 1.09) or, for every pair, see `all`
    bool all;       // every pair's quote now, references at their levels
    std::int32_t eurusd_value;
    BiasSnapshot expected;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

const AbsurdCase kAbsurdCases[] = {
    {"EURUSD quote 0", 0.0f, false, -10900, {-10900, -10900, -10900}},
    {"EURUSD quote NaN", kNaN, false, 0, {0, 0, 0}},
    {"EURUSD quote 1e30", 1e30f, false, kMaxMove, {kMaxMove, kMaxMove, kMaxMove}},
    {"EURUSD quote infinity", kInf, false, kMaxMove, {kMaxMove, kMaxMove, kMaxMove}},
    {"EURUSD quote -infinity", -kInf, false, kMinMove, {kMinMove, kMinMove, kMinMove}},
    {"EURUSD quote the largest float",
     std::numeric_limits<float>::max(),
     false,
     kMaxMove,
     {kMaxMove, kMaxMove, kMaxMove}},
    // First group +(2^31 - 1) each, second group -2^31 each: the integer
    // sums wrap (t = -2^31), the float sums saturate; RefBias =
    // 2147483647 - t wraps to -1, AnchorBias = 2147483647 - 2^31 is -1.
    {"every quote 1e30", 1e30f, true, kMaxMove, {-1, kMaxMove, -1}},
    // -85300 for the first group, +84100 for the second; CHFJPY on top, GBPJPY at the bottom.
    {"every quote 0", 0.0f, true, -10900, {-169400, -1200, -2000}},
    {"every quote NaN", kNaN, true, 0, {0, 0, 0}},
};

TEST(Ranking, AbsurdQuotesGiveDefinedFigures) {
    for (const AbsurdCase& c : kAbsurdCases) {
        SCOPED_TRACE(c.what);
        QuotesAndCloses market = MarketWith({});
        if (c.all) {
            market.current.fill(c.current);
        } else {
            market.current[EURUSD] = c.current;
        }
        const RankingResult result = ComputeRanking(market.current, market.reference);
        EXPECT_EQ(FindRow(result.rows, "EURUSD")->value, c.eurusd_value);
        EXPECT_EQ(result.biases.RefBias, c.expected.RefBias);
        EXPECT_EQ(result.biases.BasketBias, c.expected.BasketBias);
        EXPECT_EQ(result.biases.AnchorBias, c.expected.AnchorBias);
    }
}

TEST(Ranking, NaNInAnUnroundedMoveSwallowsOnlyItsOwnSums) {
    // CADJPY NaN: the first stage of BasketBias and the first group's sum
    // become NaN and round to 0; the later stage still counts EURUSD's 12.
    QuotesAndCloses market = MarketWith({{EURUSD, 1.09, 1.0912}, {EURGBP, 0.86, 0.8588}});
    market.current[CADJPY] = kNaN;
    const BiasSnapshot b = ComputeRanking(market.current, market.reference).biases;
    EXPECT_EQ(b.BasketBias, 12);
    EXPECT_EQ(b.RefBias, -12);
    EXPECT_EQ(b.AnchorBias, 12);
}

// --- The anchor rule --------------------------------------------------------

struct AnchorStep {
    const char* symbol;
    std::int32_t value;
    bool logged;
    const char* recorded_name;
    std::int32_t recorded_value;
};

struct AnchorCase {
    const char* what;
    AnchorRecord start;
    std::vector<AnchorStep> steps;
};

const AnchorCase kAnchorCases[] = {
    {"empty record records silently", {}, {{"CADJPY", -3, false, "CADJPY", -3}}},
    {"difference 6 logs", {"EURUSD", 30}, {{"GBPJPY", 36, true, "GBPJPY", 36}}},
    {"difference 5 does not, a later 6 does",
     {"EURUSD", 30},
     {{"GBPJPY", 35, false, "EURUSD", 30}, {"GBPJPY", 36, true, "GBPJPY", 36}}},
    {"difference -6 logs", {"EURUSD", 30}, {{"GBPJPY", 24, true, "GBPJPY", 24}}},
    {"difference -5 does not", {"EURUSD", 30}, {{"GBPJPY", 25, false, "EURUSD", 30}}},
    {"the recorded pair growing on top keeps its recorded value",
     {"EURUSD", 30},
     {{"EURUSD", 50, false, "EURUSD", 30},
      {"EURUSD", 80, false, "EURUSD", 30},
      {"GBPJPY", 78, true, "GBPJPY", 78}}},
    {"losing and regaining the place before a change logs nothing",
     {"EURUSD", 30},
     {{"GBPJPY", 33, false, "EURUSD", 30}, {"EURUSD", 90, false, "EURUSD", 30}}},
    {"names compare case-sensitively", {"EURUSD", 30}, {{"eurusd", 30, false, "EURUSD", 30}}},
    {"the widest difference does not overflow",
     {"EURUSD", -kMaxMove},
     {{"GBPJPY", kMaxMove, true, "GBPJPY", kMaxMove}}},
};

TEST(Anchors, RuleAgainstTheRecordedValue) {
    for (const AnchorCase& c : kAnchorCases) {
        SCOPED_TRACE(c.what);
        AnchorRecord record = c.start;
        for (const AnchorStep& s : c.steps) {
            SCOPED_TRACE(std::string(s.symbol) + " " + std::to_string(s.value));
            EXPECT_EQ(ApplyAnchorRule(record, s.symbol, s.value), s.logged);
            EXPECT_EQ(record.name, s.recorded_name);
            EXPECT_EQ(record.value, s.recorded_value);
        }
    }
}

// --- The basket profit ------------------------------------------------------

using Prices = std::array<float, kPairCount>;

bool IsYen(int pair) {
    return PairTable[pair].pip_factor == 100;
}

// Entry 0 and every quote now moved so that each pair's m is `yen` or `other`.
Prices TinyMoves(double yen, double other) {
    Prices now{};
    for (int p = 0; p < kPairCount; ++p) now[p] = Price(IsYen(p) ? yen / 100 : other / 10000);
    return now;
}

Prices OneThenHalf() {
    Prices now{};
    now[GBPUSD] = Price(0.0001);   // m = 1
    now[EURGBP] = Price(0.00005);  // m = 0.5
    return now;
}

TEST(BasketProfit, RunningSumIsRoundedToWholePipsAfterEveryPair) {
    const Prices zero{};
    const struct {
        const char* what;
        Prices now;
        std::int32_t profit;
    } cases[] = {
        // m = 0.400000006 on the yen pairs, 0.399999976 on the others (no
        // float difference gives 0.4f times 10000): each partial sum rounds
        // back to 0, although the exact total is 5.6.
        {"fourteen 0.4s", TinyMoves(0.4, 0.4), 0},
        // 1, 1.6 -> 2, 2.6 -> 3, ...: 14 against the exact 8.4.
        {"fourteen 0.6s", TinyMoves(0.6, 0.6), 14},
        // 2, 3.5 -> 4, 5.5 -> 6, ...: 28 against the exact 21.
        {"fourteen 1.5s", TinyMoves(1.5, 1.5), 28},
        {"fourteen 0.5s, each half to even", TinyMoves(0.5, 0.5), 0},
        // GBPUSD 1, then EURGBP 0.5: the running sum 1.5 rounds to 2, where
        // rounding each term would give 1 + 0.
        {"1 then 0.5", OneThenHalf(), 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComputeBasketProfit(+1, zero, c.now), c.profit) << c.what;
        EXPECT_EQ(ComputeBasketProfit(-1, zero, c.now), -c.profit) << c.what;
    }
}

TEST(BasketProfit, UnchangedQuotesGiveZeroAndRealMovesWholePips) {
    const Prices entry = Levels();
    EXPECT_EQ(ComputeBasketProfit(+1, entry, entry), 0);
    EXPECT_EQ(ComputeBasketProfit(-1, entry, entry), 0);
    Prices now = entry;
    for (int p = 0; p < kPairCount; ++p)
        now[p] = Price(test::kLevels[p] + (IsYen(p) ? 0.10 : 0.0010));
    EXPECT_EQ(ComputeBasketProfit(+1, entry, now), 140);
    EXPECT_EQ(ComputeBasketProfit(-1, entry, now), -140);
    // A saturated first pair and -64 pips: 2147483647 - 64 rounds once to
    // the float 2147483520; converting the whole number first would round
    // it to 2^31 and saturate again.
    Prices far{};
    far[GBPUSD] = 1e30f;
    Prices start{};
    start[EURGBP] = Price(0.0064);
    EXPECT_EQ(ComputeBasketProfit(+1, start, far), 2147483520);
}

TEST(BasketProfit, SoldIsTheNegatedBoughtOffSaturatedFigures) {
    const Prices levels = Levels();
    Prices mixed = levels;
    mixed[GBPUSD] = Price(1.2688);
    mixed[USDJPY] = Price(148.77);
    mixed[EURCHF] = Price(0.95013);
    Prices absurd = levels;
    absurd[EURUSD] = 1e30f;
    absurd[AUDJPY] = 0.0f;
    absurd[CHFJPY] = kInf;
    Prices mostly_nan = levels;
    mostly_nan[GBPUSD] = kNaN;
    mostly_nan[EURJPY] = -kInf;
    Prices huge{};
    huge.fill(std::numeric_limits<float>::max());
    Prices ties{};
    ties[GBPUSD] = Price(0.00005);  // m = 0.5
    ties[CADJPY] = Price(0.025);    // m = 2.5
    ties[USDJPY] = Price(0.035);    // m = 3.5
    const struct {
        const char* what;
        Prices entry;
        Prices now;
        bool saturated;  // the profit leaves the 32-bit range
    } cases[] = {
        {"real moves", levels, mixed, false},         {"absurd quotes", levels, absurd, true},
        {"NaN and -inf", levels, mostly_nan, true},   {"largest floats", Prices{}, huge, true},
        {"zero quotes now", levels, Prices{}, false}, {"halves", Prices{}, ties, false},
    };
    for (const auto& c : cases) {
        const std::int64_t bought = ComputeBasketProfit(+1, c.entry, c.now);
        const std::int64_t sold = ComputeBasketProfit(-1, c.entry, c.now);
        if (c.saturated) {
            // -2^31 is in range and +2^31 is not: the two stand at opposite ends.
            EXPECT_EQ(std::min(bought, sold), kMinMove) << c.what;
            EXPECT_EQ(std::max(bought, sold), kMaxMove) << c.what;
        } else {
            EXPECT_EQ(sold, -bought) << c.what;
        }
    }
    // GBPUSD -12, USDJPY -23, EURCHF +1.3 at the end: -33.7 rounds to -34.
    EXPECT_EQ(ComputeBasketProfit(+1, levels, mixed), -34);
}

}  // namespace
}  // namespace halyard
