// The backtest's verdict, called directly: the normal distribution, the
// baseline's shared random directions, the plain and the search-adjusted p,
// the Deflated Sharpe Ratio, the Probability of Backtest Overfitting and
// the sentences. Each expected figure is worked out by hand beside its case
// (the normal quantiles from an independent table).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "study/verdict.h"

namespace halyard::study {
namespace {

TEST(VerdictNormal, GivesTheTablesValuesBothWays) {
    const struct {
        double x, p;
    } cases[] = {
        {0.0, 0.5},
        {1.9599639845400536, 0.975},
        {-1.0, 0.15865525393145707},
        {3.0, 0.9986501019683699},
        {-2.0537489106318225, 0.02},
        {2.053748910631822, 0.98},
        {2.4393139538578943, 0.9926424111765711},
        {-6.361340902404056, 1e-10},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(NormalCdf(c.x), c.p, 1e-15 + 1e-13 * c.p) << c.x;
        EXPECT_NEAR(NormalQuantile(c.p), c.x, 1e-12) << c.p;
    }
    EXPECT_THROW(NormalQuantile(0), std::invalid_argument);
    EXPECT_THROW(NormalQuantile(1), std::invalid_argument);
}

// splitmix64 as published: the state moves by the golden gamma, then mixes.
std::uint64_t Draw(std::uint64_t seed, int n) {
    std::uint64_t z = seed + static_cast<std::uint64_t>(n) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
int ExpectedDirection(std::uint64_t seed, int n) {
    return (Draw(seed, n) >> 63) == 0 ? 1 : -1;
}

TEST(VerdictBaseline, EverySeedDrawsOneDirectionADayForEveryRule) {
    constexpr std::int64_t kFirst = 20000;  // draw 1 is this day's
    const RandomDirections directions(kFirst, kFirst + 9, 5);
    for (std::int32_t seed = 1; seed <= 5; ++seed) {
        for (int n = 1; n <= 10; ++n)
            EXPECT_EQ(directions.Direction(seed, kFirst + n - 1), ExpectedDirection(seed, n));
    }
    EXPECT_THROW(directions.Direction(6, kFirst), std::out_of_range);
    EXPECT_THROW(directions.Direction(1, kFirst + 10), std::out_of_range);

    // Two rules on overlapping days: each seed's total takes the same
    // direction on a shared day, whatever the trade's place in its rule.
    const std::vector<BaselineTrade> one = {{kFirst + 2, 30}, {kFirst + 7, -12}};
    const std::vector<BaselineTrade> other = {{kFirst + 7, 5}};
    const double cost = 1.5;
    const std::vector<double> a = RandomTotals(one, cost, directions);
    const std::vector<double> b = RandomTotals(other, cost, directions);
    ASSERT_EQ(a.size(), 5U);
    for (int s = 0; s < 5; ++s) {
        const std::uint64_t seed = static_cast<std::uint64_t>(s + 1);
        EXPECT_EQ(a[s], ExpectedDirection(seed, 3) * 30.0 - cost +
                            ExpectedDirection(seed, 8) * -12.0 - cost);
        EXPECT_EQ(b[s], ExpectedDirection(seed, 8) * 5.0 - cost);
    }
    // The most negative 32-bit figure turns round without overflow.
    const std::vector<double> extreme = RandomTotals({{kFirst, INT32_MIN}}, 0, directions);
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(extreme[s],
                  ExpectedDirection(static_cast<std::uint64_t>(s + 1), 1) * 2147483648.0 * -1);
}

TEST(VerdictBaseline, DrawsTheBandOfTheRunningTotalsEndingOnTheSummarysBand) {
    // 30 seeds (ranks 2 and 29 of 30: 1.5 and 28.5 rounded up), 7 trades.
    constexpr std::int64_t kFirst = 20000;
    const RandomDirections directions(kFirst, kFirst + 20, 30);
    const std::vector<BaselineTrade> trades = {
        {kFirst, 16},      {kFirst + 3, -32},  {kFirst + 4, 64}, {kFirst + 9, 7},
        {kFirst + 10, -5}, {kFirst + 15, 128}, {kFirst + 20, 1}};
    const double cost = 0.5;
    for (const std::size_t points : {7, 3}) {
        const std::vector<BandPoint> band = RunningBand(trades, cost, directions, points);
        // 7 points: every trade; 3: every 2nd and the last.
        const std::vector<std::size_t> after = points == 7
                                                   ? std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}
                                                   : std::vector<std::size_t>{1, 3, 5, 6};
        ASSERT_EQ(band.size(), after.size());
        for (std::size_t i = 0; i < band.size(); ++i) {
            EXPECT_EQ(band[i].after, after[i]);
            std::vector<BaselineTrade> so_far(trades.begin(),
                                              trades.begin() + static_cast<long>(after[i]) + 1);
            std::vector<double> totals = RandomTotals(so_far, cost, directions);
            std::sort(totals.begin(), totals.end());
            EXPECT_EQ(band[i].low, totals[1]) << after[i];
            EXPECT_EQ(band[i].high, totals[28]) << after[i];
        }
    }
}

// A band point ranks only the totals short of a bound drawn from a sample;
// it must give what ranking them all gives, for every count, rank and
// layout, including a sample that holds the smallest totals and ties.
TEST(VerdictBaseline, RanksTheBandsTotalsAsAFullRankingDoes) {
    const auto layouts = [](std::size_t n, int layout) {
        std::vector<double> values(n);
        std::uint64_t state = n * 7 + static_cast<std::uint64_t>(layout);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t draw = Draw(state, static_cast<int>(i));
            switch (layout) {
                case 0:  // running totals of whole pips and a cost
                    values[i] =
                        static_cast<double>(static_cast<std::int64_t>(draw % 4001) - 2000) - 0.8;
                    break;
                case 1:  // few distinct totals: ties at every rank
                    values[i] = static_cast<double>(draw % 5);
                    break;
                case 2:  // rising
                    values[i] = static_cast<double>(i);
                    break;
                case 3:  // falling
                    values[i] = -static_cast<double>(i);
                    break;
                default:  // the sampled places hold the smallest totals
                    values[i] =
                        i % 8 == 0 ? -1e6 + static_cast<double>(i) : static_cast<double>(draw % 97);
            }
        }
        return values;
    };
    std::vector<double> scratch;
    for (const std::size_t n : {1, 2, 30, 255, 256, 1000, 1001, 4099}) {
        for (int layout = 0; layout < 5; ++layout) {
            const std::vector<double> values = layouts(n, layout);
            std::vector<double> sorted = values;
            std::sort(sorted.begin(), sorted.end());
            for (const std::size_t k : {std::size_t{1}, (n + 19) / 20, n / 2 + 1, n - n / 20, n}) {
                SCOPED_TRACE(testing::Message() << "n " << n << " layout " << layout << " k " << k);
                EXPECT_EQ(KthSmallest(values, k, scratch), sorted[k - 1]);
                EXPECT_EQ(KthLargest(values, k, scratch), sorted[n - k]);
            }
        }
    }
    EXPECT_THROW(KthSmallest({1.0, 2.0}, 0, scratch), std::out_of_range);
    EXPECT_THROW(KthLargest({1.0, 2.0}, 3, scratch), std::out_of_range);
}

TEST(VerdictSearch, AdjustsEachRulesPForTheLargestRandomStatisticOfAllRules) {
    // Rule A: sd of its totals sqrt(136/3) = 6.733; net 10 is t 1.485; its
    // random statistics 0.297, 1.782, -0.594, 0.891.
    // Rule B: sd sqrt(4/3) = 1.155; net 1.5 is t 1.299; its random
    // statistics +-0.866. Largest per seed: 0.866, 1.782, 0.866, 0.891.
    // Rule C: totals that do not vary.
    const std::vector<double> nets = {10, 1.5, -2};
    const std::vector<std::vector<double>> totals = {
        {2, 12, -4, 6}, {1, -1, 1, -1}, {-2, -2, -2, -2}};
    const SearchTest test = TestAgainstSearch(nets, totals);
    const struct {
        std::int64_t plain, adjusted;
    } expected[] = {
        {1, 1},  // A: seed 2's 12 >= 10; seed 2's 1.782 >= 1.485
        {0, 1},  // B: no total >= 1.5, but A's seed 2 beats t 1.299
        {4, 4},  // C: every seed equals it
    };
    ASSERT_EQ(test.plain.size(), 3U);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(test.plain[r].reached, expected[r].plain) << r;
        EXPECT_EQ(test.adjusted[r].reached, expected[r].adjusted) << r;
        EXPECT_EQ(test.plain[r].seeds, 4);
        EXPECT_EQ(test.adjusted[r].seeds, 4);
    }
    EXPECT_DOUBLE_EQ(test.plain[1].Value(), 1.0 / 5);
    EXPECT_DOUBLE_EQ(test.adjusted[1].Value(), 2.0 / 5);

    // One rule alone: the adjusted p is the plain p.
    for (const double net : {-3.0, 0.0, 1.0, 4.0, 12.0, 13.0}) {
        const SearchTest alone = TestAgainstSearch({net}, {totals[0]});
        EXPECT_EQ(alone.adjusted[0].reached, alone.plain[0].reached) << net;
    }
}

TEST(VerdictSearch, JudgesAPeriodOnItsOwnDaysAlone) {
    // Days 100 to 103 in sample, 104 to 106 after; rule 2 trades on days
    // both sides, rule 1 only in sample.
    const RandomDirections directions(100, 106, 50);
    const std::vector<std::int64_t> days = {100, 101, 102, 103, 104, 105, 106};
    const std::vector<RuleTrades> rules = {
        {{{100, 10}, {102, -4}}, {9, 3}},
        {{{101, 7}, {104, 12}, {106, -30}}, {6, 11, 29}},
    };
    const PeriodVerdict after = JudgePeriod(rules, 1, directions, days, 104, 106);
    EXPECT_EQ(after.days, 3U);
    ASSERT_EQ(after.nets.size(), 2U);
    EXPECT_EQ(after.nets[0], 0);
    EXPECT_EQ(after.nets[1], 40);
    for (std::int32_t seed = 1; seed <= 50; ++seed) {
        EXPECT_EQ(after.totals[0][seed - 1], 0);
        EXPECT_EQ(after.totals[1][seed - 1], directions.Direction(seed, 104) * 12.0 - 1 +
                                                 directions.Direction(seed, 106) * -30.0 - 1);
    }
    const PeriodVerdict before = JudgePeriod(rules, 1, directions, days, 0, 103);
    EXPECT_EQ(before.days, 4U);
    EXPECT_EQ(before.nets[0], 12);
    EXPECT_EQ(before.nets[1], 6);
    EXPECT_EQ(before.totals[1][0], directions.Direction(1, 101) * 7.0 - 1);
    EXPECT_FALSE(before.overfit.has_value());  // 4 days, 2 rules
    EXPECT_FALSE(before.deflated[0].enough);   // 2 trades
}

TEST(VerdictSearch, ShowsItsPValuesRoundedUpAndTheSmallestAsABound) {
    const struct {
        std::int64_t reached, seeds;
        const char* text;
        bool beats;
    } cases[] = {
        {0, 1000, "\u2264 1/1001 (no seed of 1000 reached it)", true},
        {0, 100, "\u2264 1/101 (no seed of 100 reached it)", true},
        {2, 1000, "0.003", true},    // 3/1001 = 0.002997
        {49, 1000, "0.050", true},   // 50/1001 = 0.04995
        {50, 1000, "0.051", false},  // 51/1001 = 0.05095
        {4, 99, "0.050", true},      // 5/100 exactly
        {5, 99, "0.060", false},
        {99, 1000, "0.100", false},  // 100/1001 = 0.0999
        {409, 1000, "0.41", false},  // 410/1001 = 0.40959
        {1000, 1000, "1.00", false},
    };
    for (const auto& c : cases) {
        const PValue p{c.reached, c.seeds};
        EXPECT_EQ(PText(p), c.text) << c.reached << "/" << c.seeds;
        EXPECT_EQ(p.BeatsChance(), c.beats) << c.reached << "/" << c.seeds;
    }
}

TEST(VerdictDeflated, DeflatesEachRulesSharpeRatioByTheRulesTried) {
    // {-1, 1, 1, 3}: mean 1, sample sd sqrt(8/3), SR sqrt(3/8); central
    // moments m2 2, m3 0, m4 8: skewness 0, kurtosis 2; the denominator
    // 1 + (2 - 1) / 4 * 3/8 = 1.09375, so z = sqrt(3/8 * 3 / 1.09375).
    const std::vector<double> symmetric = {-1, 1, 1, 3};
    const std::vector<Deflated> alone = DeflatedSharpeRatios({symmetric});
    ASSERT_EQ(alone.size(), 1U);
    EXPECT_TRUE(alone[0].enough);
    EXPECT_DOUBLE_EQ(alone[0].sharpe, std::sqrt(3.0 / 8));
    EXPECT_EQ(alone[0].threshold, 0);
    EXPECT_NEAR(alone[0].ratio, 0.8447527828413826, 1e-12);  // Phi(1.014185)
    EXPECT_EQ(DeflatedText(alone[0]), "0.84");

    // With {0, 0, 0, 4} beside it: mean 1, sd 2, SR 0.5; m2 3, m3 6, m4 21,
    // skewness 6 / 3^1.5, kurtosis 7/3. The two ratios' variance is
    // (sqrt(3/8) - 0.5)^2 / 2; with 2 trials the threshold is its root
    // times gamma * Phi^-1(1 - 1/(2e)) = 0.04129940170048232.
    const std::vector<double> skewed = {0, 0, 0, 4};
    const std::vector<Deflated> two = DeflatedSharpeRatios({symmetric, skewed});
    ASSERT_EQ(two.size(), 2U);
    EXPECT_NEAR(two[0].threshold, 0.04129940170048232, 1e-12);
    EXPECT_NEAR(two[1].threshold, 0.04129940170048232, 1e-12);
    EXPECT_DOUBLE_EQ(two[1].sharpe, 0.5);
    EXPECT_NEAR(two[0].ratio, 0.8278713297965821, 1e-12);
    EXPECT_NEAR(two[1].ratio, 0.8679856656024205, 1e-12);

    // Too few trades, or none that differ.
    for (const std::vector<double>& nets :
         {std::vector<double>{}, std::vector<double>{1, 2, 3}, std::vector<double>{2, 2, 2, 2}}) {
        const std::vector<Deflated> d = DeflatedSharpeRatios({nets, symmetric});
        EXPECT_FALSE(d[0].enough) << nets.size();
        EXPECT_EQ(DeflatedText(d[0]), "too few trades");
        EXPECT_TRUE(d[1].enough);
    }
}

// nets[day][rule] of four rules over `days` days: the first days % 16 are
// left out, then 16 blocks of 10. Rule A is rich in blocks 0 and 1 only,
// B steady and slightly positive everywhere, C and D slightly negative.
std::vector<std::vector<double>> FourRules(int days, double first_days_d) {
    std::vector<std::vector<double>> nets;
    const int first = days % 16;
    for (int d = 0; d < days; ++d) {
        if (d < first) {
            nets.push_back({0, 0, 0, first_days_d});
            continue;
        }
        const int block = (d - first) / 10;
        const bool even = (d - first) % 2 == 0;
        const double a = block < 2 ? (even ? 10 : 8) : (even ? -1 : 0.5);
        nets.push_back({a, even ? 1.25 : -1, even ? -1 : 0.9, even ? -1 : 0.8});
    }
    return nets;
}

TEST(VerdictOverfitting, CountsTheSplitsWhoseInSampleBestFallsToTheLowerHalf) {
    // A wins in sample whenever block 0 or 1 is in sample. With both in
    // sample, out of sample it is the worst of the four (Sharpe -1/3
    // against B's +0.11, C's -0.05, D's -0.11): overfit. With one in
    // sample, the other keeps it first out of sample; with neither, B is
    // chosen and comes third of four. Overfit: C(14, 6) / C(16, 8).
    EXPECT_DOUBLE_EQ(*ProbabilityOfOverfitting(FourRules(165, 100)), 3003.0 / 12870);
    // The five oldest days are left out whatever they hold.
    EXPECT_DOUBLE_EQ(*ProbabilityOfOverfitting(FourRules(165, -100)), 3003.0 / 12870);

    // B alone steady and positive, A always rich: A is chosen and stays
    // first, never overfit.
    std::vector<std::vector<double>> always = FourRules(160, 0);
    for (int d = 0; d < 160; ++d) always[d][0] = d % 2 ? 8 : 10;
    EXPECT_EQ(*ProbabilityOfOverfitting(always), 0);

    // Rules that never trade: Sharpe 0 everywhere, the first chosen, its
    // rank the mean 2.5 of the four tied, omega 1/2, lambda 0: overfit.
    EXPECT_EQ(*ProbabilityOfOverfitting(std::vector<std::vector<double>>(160, {0, 0, 0, 0})), 1);

    // Three that never trade and one that loses: the first is chosen, and
    // out of sample it shares ranks 2 to 4 with the other two: rank 3,
    // omega 3/5, never overfit.
    std::vector<std::vector<double>> idle(160, {0, 0, 0, 0});
    for (int d = 0; d < 160; ++d) idle[d][3] = d % 2 ? -1 : -3;
    EXPECT_EQ(*ProbabilityOfOverfitting(idle), 0);

    // Too few days, or too few rules.
    EXPECT_FALSE(ProbabilityOfOverfitting(FourRules(159, 0)).has_value());
    std::vector<std::vector<double>> three = FourRules(160, 0);
    for (auto& day : three) day.pop_back();
    EXPECT_FALSE(ProbabilityOfOverfitting(three).has_value());
}

// The overfitting share worked out the plain way: every split's halves
// gathered day by day, each rule's Sharpe ratio over those days.
double PlainOverfitting(const std::vector<std::vector<double>>& nets) {
    const std::size_t rules = nets[0].size(), per_block = nets.size() / 16;
    const std::size_t first = nets.size() % 16;
    const auto sharpe = [&](unsigned blocks, std::size_t r) {
        std::vector<double> days;
        for (std::size_t d = first; d < nets.size(); ++d) {
            if (blocks >> ((d - first) / per_block) & 1U) days.push_back(nets[d][r]);
        }
        if (std::all_of(days.begin(), days.end(), [&](double x) { return x == days[0]; }))
            return 0.0;
        double mean = 0, squares = 0;
        for (const double x : days) mean += x / static_cast<double>(days.size());
        for (const double x : days) squares += (x - mean) * (x - mean);
        return mean / std::sqrt(squares / static_cast<double>(days.size() - 1));
    };
    int splits = 0, overfit = 0;
    for (unsigned in = 0; in < 1U << 16; ++in) {
        if (std::popcount(in) != 8) continue;
        ++splits;
        std::size_t best = 0;
        for (std::size_t r = 1; r < rules; ++r) {
            if (sharpe(in, r) > sharpe(in, best)) best = r;
        }
        const double chosen = sharpe(~in & 0xFFFFU, best);
        double rank = 0;
        for (std::size_t r = 0; r < rules; ++r) {
            const double other = sharpe(~in & 0xFFFFU, r);
            rank += other < chosen ? 1 : other == chosen ? 0.5 : 0;
        }
        // Its own tie counts half, and ranks start at 1.
        rank += 0.5;
        const double omega = rank / (static_cast<double>(rules) + 1);
        overfit += std::log(omega / (1 - omega)) <= 0;
    }
    return static_cast<double>(overfit) / splits;
}

TEST(VerdictOverfitting, TellsBlocksOfAlikeDaysFromBlocksThatVary) {
    // Six rules over 170 days (the 10 oldest left out, blocks of 10): some
    // idle or at one figure in some blocks and varying in others, so that a
    // half of the blocks may have no spread for one rule and some for
    // another.
    std::vector<std::vector<double>> nets(170, std::vector<double>(6, 0));
    std::uint64_t state = 12345;
    const auto draw = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(static_cast<int>(state >> 59) - 15);
    };
    for (std::size_t d = 0; d < nets.size(); ++d) {
        const std::size_t block = d < 10 ? 0 : (d - 10) / 10;
        nets[d][0] = block < 6 ? 0 : draw() + 1;
        nets[d][1] = block % 2 ? 4 : draw();
        nets[d][2] = draw();
        nets[d][3] = block >= 3 && block <= 12 ? -2 : draw() + 2;
        nets[d][4] = draw() + 0.5;
        nets[d][5] = block == 15 ? draw() : 0;
    }
    const double plain = PlainOverfitting(nets);
    EXPECT_GT(plain, 0);
    EXPECT_LT(plain, 1);
    EXPECT_DOUBLE_EQ(*ProbabilityOfOverfitting(nets), plain);
}

TEST(VerdictWords, SaysWhetherAnyRuleBeatsChanceAfterTheRulesTried) {
    const PValue low{2, 1000}, none{0, 1000}, high{409, 1000}, mid{80, 1000};
    const struct {
        std::vector<PValue> adjusted;
        std::vector<double> nets;
        const char* text;
    } cases[] = {
        {{high, mid, {600, 1000}},
         {1, 2, 3},
         "No rule beats chance once the 3 rules tried are counted (best adjusted p 0.081)."},
        {{high, low, mid},
         {1, 2, 3},
         "Rule 2 beats chance after the 3 rules tried (adjusted p 0.003, 1000 seeds)."},
        {{low, high, none, low},
         {1, 2, 3, 4},
         "Rules 1, 3 and 4 beat chance after the 4 rules tried (best adjusted p "
         "\u2264 1/1001 (no seed of 1000 reached it))."},
        {{low, low, high},
         {5, 7, 9},
         "Rules 1 and 2 beat chance after the 3 rules tried (best adjusted p 0.003, 1000 seeds)."},
        {{low, low, low, low, low, low, low, high},
         {1, 2, 3, 4, 5, 6, 7, 8},
         "Rules 1, 2, 3, 4, 5 and 2 more beat chance after the 8 rules tried (best adjusted p "
         "0.003, 1000 seeds)."},
        {{low, low, low, low, low, low, high},
         {1, 2, 3, 4, 5, 6, 7},
         "Rules 1, 2, 3, 4, 5 and 6 beat chance after the 7 rules tried (best adjusted p 0.003, "
         "1000 seeds)."},
        {{low, none, low},
         {1, 2, 3},
         "Every one of the 3 rules tried beats chance after them (best adjusted p \u2264 1/1001 "
         "(no seed of 1000 reached it))."},
        {{low}, {1}, "The rule beats chance (p 0.003, 1000 seeds)."},
        {{high}, {1}, "The rule does not beat chance (p 0.41, 1000 seeds)."},
    };
    for (const auto& c : cases) EXPECT_EQ(RunVerdict(c.adjusted, c.nets), c.text);

    EXPECT_EQ(RuleVerdict(low, 50), "beats chance after the 50 rules tried");
    EXPECT_EQ(RuleVerdict(high, 50), "does not beat chance once the 50 rules tried are counted");
    EXPECT_EQ(RuleVerdict(low, 1), "beats chance");
}

TEST(VerdictWords, JudgesTheInSampleBestOutOfSampleInOneOfFourSentences) {
    const PValue low{2, 1000}, high{409, 1000}, mid{80, 1000};
    // Rule 2 is the in-sample best (lowest adjusted p); out of sample its own p counts.
    const struct {
        std::vector<PValue> in;
        std::vector<PValue> out;
        const char* text;
    } cases[] = {
        {{high, low},
         {high, low},
         "Rule 2 beats chance in sample after the 2 rules tried (adjusted p 0.003) and again out "
         "of sample (p 0.003)."},
        {{high, low},
         {low, high},
         "Rule 2 beats chance in sample after the 2 rules tried (adjusted p 0.003) but not out of "
         "sample (p 0.41): its edge did not last."},
        {{high, mid},
         {high, low},
         "No rule beats chance in sample once the 2 rules tried are counted (best: rule 2, "
         "adjusted p 0.081); out of sample rule 2 does (p 0.003), which one period alone does not "
         "establish."},
        {{high, mid},
         {low, high},
         "No rule beats chance in sample once the 2 rules tried are counted (best: rule 2, "
         "adjusted p 0.081), nor out of sample (p 0.41)."},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitVerdict(c.in, {1, 1}, c.out), c.text);
    // On a tie of p the larger net is the best.
    EXPECT_EQ(BestRule({low, low, high}, {3, 5, 9}), 1U);

    const struct {
        PValue in, out;
        const char* text;
    } rules[] = {
        {low, low, "beats chance in sample and out of sample"},
        {low, high, "beats chance in sample only"},
        {high, low, "beats chance out of sample only"},
        {high, high, "beats chance neither in sample nor out of sample"},
    };
    for (const auto& r : rules) EXPECT_EQ(RuleSplitVerdict(r.in, r.out), r.text);
}

}  // namespace
}  // namespace halyard::study
