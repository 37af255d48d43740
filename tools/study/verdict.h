// Whether a rule beats chance once every rule tried is counted: the random
// directions of the baseline, the plain and the search-adjusted p of each
// rule against its seeds, the Deflated Sharpe Ratio of its trades, the
// Probability of Backtest Overfitting of a grid, and the sentences the
// summary and the report open with. Plain numbers in, plain numbers out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halyard::study {

// The standard normal distribution function, and its inverse for p in (0, 1).
double NormalCdf(double x);
double NormalQuantile(double p);

// The baseline's directions: seed k (1 to `seeds`) draws from splitmix64
// started at k, draw n for the day n - 1 days after `first_day`, and buys
// (+1) when the draw's top bit is 0. Every rule trading on a day takes that
// day's direction, so one seed is one random trader for the whole grid.
class RandomDirections {
  public:
    RandomDirections(std::int64_t first_day, std::int64_t last_day, std::int32_t seeds);
    std::int32_t Seeds() const { return seeds_; }
    // +1 or -1; `seed` from 1, `day` within the days given.
    int Direction(std::int32_t seed, std::int64_t day) const;
    // The directions of seeds 1 to Seeds() on `day`, a bit each (bit s % 64
    // of word s / 64 for seed s + 1), set for a sold basket; throws outside
    // the days.
    const std::uint64_t* OfDay(std::int64_t day) const;

  private:
    std::int64_t first_day_ = 0, days_ = 0;
    std::int32_t seeds_ = 0;
    std::size_t words_ = 0;                 // a day's words
    std::vector<std::uint64_t> sold_bits_;  // day by day: 20 years of 1000 seeds in 1 MB
};

// A trade as the baseline replays it: its day and what a bought basket made.
struct BaselineTrade {
    std::int64_t day = 0;        // days since 1970
    std::int32_t buy_gross = 0;  // pips
};

// A rule's random net total for each seed, seed 1 first: its own trades in
// their order, each day's direction, the same cost per trade.
std::vector<double> RandomTotals(const std::vector<BaselineTrade>& trades, double cost,
                                 const RandomDirections& directions);

// The 5 %-95 % band (nearest rank, as the summary's) of the seeds' running
// totals after trade `after` (0-based): after every k-th trade and the
// last, at most about `points` of them.
struct BandPoint {
    std::size_t after = 0;
    double low = 0, high = 0;
};
// The k-th smallest of `values` (k from 1 to their count), exactly the
// value a full ranking gives; `scratch` is room the call may reuse.
double KthSmallest(const std::vector<double>& values, std::size_t k, std::vector<double>& scratch);
// The k-th largest, likewise.
double KthLargest(const std::vector<double>& values, std::size_t k, std::vector<double>& scratch);
std::vector<BandPoint> RunningBand(const std::vector<BaselineTrade>& trades, double cost,
                                   const RandomDirections& directions, std::size_t points);

// (1 + reached) / (seeds + 1): `reached` seeds did at least as well.
struct PValue {
    std::int64_t reached = 0;
    std::int64_t seeds = 0;
    double Value() const;
    // At the 5 % level: p <= 0.05.
    bool BeatsChance() const;
};
// "0.41", "0.003" (rounded up, so a shown 0.050 still beats chance), or
// "≤ 1/1001 (no seed of 1000 reached it)".
std::string PText(const PValue& p);

// The plain p of each rule against its own random totals, and the adjusted
// p against the largest studentised random total over all rules, seed by
// seed: net_r / sd_r against max over r of total_r,s / sd_r, sd_r the sample
// standard deviation of rule r's totals. A rule whose totals do not vary
// cannot be told from chance: adjusted p 1. nets[r], totals[r][s].
struct SearchTest {
    std::vector<PValue> plain, adjusted;
};
SearchTest TestAgainstSearch(const std::vector<double>& nets,
                             const std::vector<std::vector<double>>& totals);

// The Deflated Sharpe Ratio of each rule over its per-trade nets, with the
// trial count the number of rules and the variance of their Sharpe ratios.
struct Deflated {
    bool enough = false;   // false: "too few trades"
    double sharpe = 0;     // mean / sample sd of the trades
    double threshold = 0;  // the best Sharpe ratio luck alone would give
    double ratio = 0;      // the probability that the true ratio exceeds 0
};
std::vector<Deflated> DeflatedSharpeRatios(const std::vector<std::vector<double>>& nets_by_rule);
std::string DeflatedText(const Deflated& d);

// The Probability of Backtest Overfitting over nets[day][rule] (0 on a day
// the rule did not trade), the days in time order. Empty below 160 days or
// 4 rules.
constexpr int kOverfitBlocks = 16;
constexpr int kOverfitLeastDays = 160;
std::optional<double> ProbabilityOfOverfitting(const std::vector<std::vector<double>>& nets);

// One rule's trades in time order, as the verdict reads them.
struct RuleTrades {
    std::vector<BaselineTrade> trades;
    std::vector<double> nets;  // each trade's net pips
};
// Every figure of the verdict over the trades on the days from `low_day` to
// `high_day`: nothing of the other days enters any of them. `days` are the
// trading days the backtest ran, in order (the rows of the overfitting
// matrix).
struct PeriodVerdict {
    std::vector<double> nets;                 // each rule's net total
    std::vector<std::vector<double>> totals;  // each rule's random totals, seed 1 first
    SearchTest test;
    std::vector<Deflated> deflated;
    std::optional<double> overfit;  // empty: fewer than 4 rules or 160 days
    std::size_t days = 0;           // trading days in the period
};
PeriodVerdict JudgePeriod(const std::vector<RuleTrades>& rules, double cost,
                          const RandomDirections& directions, const std::vector<std::int64_t>& days,
                          std::int64_t low_day, std::int64_t high_day);

// The verdict on the run, at the 5 % level on the adjusted p. Rules are
// numbered from 1 in the grid's order.
std::string RunVerdict(const std::vector<PValue>& adjusted, const std::vector<double>& nets);
// With --in-sample-to: the in-sample best rule (lowest adjusted p in sample)
// judged in sample and, on its own, out of sample.
std::string SplitVerdict(const std::vector<PValue>& in_adjusted, const std::vector<double>& in_nets,
                         const std::vector<PValue>& out_plain);
// The rule with the lowest adjusted p, the larger net on a tie; 0-based.
std::size_t BestRule(const std::vector<PValue>& adjusted, const std::vector<double>& nets);
// One rule: "beats chance after the 50 rules tried" and the like.
std::string RuleVerdict(const PValue& adjusted, std::size_t rules_tried);
std::string RuleSplitVerdict(const PValue& in_adjusted, const PValue& out_adjusted);

}  // namespace halyard::study
