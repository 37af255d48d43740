// The verdict's statistics. Every loop is plain: a grid of 100 rules over
// 20 years with 1000 seeds is a few tens of millions of additions.
#include "study/verdict.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "common/walk.h"

namespace halyard::study {

double NormalCdf(double x) {
    return 0.5 * std::erfc(-x / std::numbers::sqrt2);
}

double NormalQuantile(double p) {
    if (!(p > 0 && p < 1)) throw std::invalid_argument("NormalQuantile needs 0 < p < 1");
    // Bisection: NormalCdf rises steadily, and about 70 halvings bring the
    // interval to neighbouring doubles; a handful of calls per run.
    double low = -40, high = 40;
    for (int i = 0; i < 200; ++i) {
        const double middle = low + (high - low) / 2;
        if (middle <= low || middle >= high) break;
        (NormalCdf(middle) < p ? low : high) = middle;
    }
    return low + (high - low) / 2;
}

RandomDirections::RandomDirections(std::int64_t first_day, std::int64_t last_day,
                                   std::int32_t seeds)
    : first_day_(first_day),
      days_(std::max<std::int64_t>(0, last_day - first_day + 1)),
      seeds_(std::max(0, seeds)),
      words_((static_cast<std::size_t>(seeds_) + 63) / 64) {
    sold_bits_.resize(words_ * static_cast<std::size_t>(days_));
    for (std::int32_t seed = 1; seed <= seeds_; ++seed) {
        common::Random random(static_cast<std::uint64_t>(seed));
        const auto s = static_cast<std::size_t>(seed - 1);
        for (std::size_t day = 0; day < static_cast<std::size_t>(days_); ++day)
            sold_bits_[day * words_ + s / 64] |= (random.Next() >> 63) << (s % 64);
    }
}

const std::uint64_t* RandomDirections::OfDay(std::int64_t day) const {
    if (day < first_day_ || day >= first_day_ + days_)
        throw std::out_of_range("a random direction outside the run's days");
    return sold_bits_.data() + static_cast<std::size_t>(day - first_day_) * words_;
}

int RandomDirections::Direction(std::int32_t seed, std::int64_t day) const {
    if (seed < 1 || seed > seeds_) throw std::out_of_range("a seed outside the run's seeds");
    const auto s = static_cast<std::size_t>(seed - 1);
    return (OfDay(day)[s / 64] >> (s % 64) & 1) ? -1 : 1;
}

namespace {

// Eight seeds' directions from a byte of their bits: +1 bought, -1 sold.
struct Patterns {
    signed char of[256][8];
    Patterns() {
        for (int byte = 0; byte < 256; ++byte) {
            for (int bit = 0; bit < 8; ++bit) of[byte][bit] = (byte >> bit & 1) ? -1 : 1;
        }
    }
};

// Every seed's total after one more trade: a bought basket's figure, or
// exactly its negation for a sold one (in doubles, also for the most
// negative 32-bit figure), less the cost. The day's bits are spread into
// one direction a byte first, so that the sums run as one plain loop.
void AddTrade(std::vector<double>& totals, const std::uint64_t* sold, std::int32_t buy_gross,
              double cost, std::vector<signed char>& row) {
    static const Patterns patterns;
    const std::size_t seeds = totals.size();
    row.resize((seeds + 63) / 64 * 64);
    for (std::size_t w = 0; w < row.size() / 64; ++w) {
        for (std::size_t b = 0; b < 8; ++b)
            std::memcpy(&row[w * 64 + b * 8], patterns.of[sold[w] >> (b * 8) & 0xFF], 8);
    }
    const double bought = static_cast<double>(buy_gross);
    for (std::size_t s = 0; s < seeds; ++s) totals[s] += row[s] * bought - cost;
}

}  // namespace

std::vector<double> RandomTotals(const std::vector<BaselineTrade>& trades, double cost,
                                 const RandomDirections& directions) {
    std::vector<double> totals(static_cast<std::size_t>(directions.Seeds()), 0);
    // Trade by trade, every seed's total at once; each total still adds its
    // trades in their order.
    std::vector<signed char> row;
    for (const BaselineTrade& trade : trades)
        AddTrade(totals, directions.OfDay(trade.day), trade.buy_gross, cost, row);
    return totals;
}

namespace {

// The k-th value in the order `before`. A band point ranks 1000 seeds for
// ranks near either end: every 8th value, ranked a little past k's share of
// them, gives a bound that about 2k values do not pass, and only those are
// ranked. Should the bound let fewer than k through, all values are ranked.
template <class Before>
double Ranked(const std::vector<double>& values, std::size_t k, std::vector<double>& scratch,
              Before before) {
    const std::size_t n = values.size();
    if (k < 1 || k > n) throw std::out_of_range("a rank outside the values");
    scratch.resize(n);
    const auto at = [&](std::size_t i) { return scratch.begin() + static_cast<std::ptrdiff_t>(i); };
    if (n >= 256) {
        const std::size_t sample = n / 8;
        for (std::size_t i = 0; i < sample; ++i) scratch[i] = values[i * 8];
        const std::size_t j = std::min(sample, k / 4 + 8);
        std::nth_element(at(0), at(j - 1), at(sample), before);
        const double bound = scratch[j - 1];
        // Without a branch: each value is written, and kept if it is not
        // past the bound.
        std::size_t kept = 0;
        for (const double value : values) {
            scratch[kept] = value;
            kept += !before(bound, value);
        }
        if (kept >= k) {
            std::nth_element(at(0), at(k - 1), at(kept), before);
            return scratch[k - 1];
        }
    }
    std::copy(values.begin(), values.end(), scratch.begin());
    std::nth_element(at(0), at(k - 1), at(n), before);
    return scratch[k - 1];
}

}  // namespace

double KthSmallest(const std::vector<double>& values, std::size_t k, std::vector<double>& scratch) {
    return Ranked(values, k, scratch, std::less<double>());
}

double KthLargest(const std::vector<double>& values, std::size_t k, std::vector<double>& scratch) {
    return Ranked(values, k, scratch, std::greater<double>());
}

std::vector<BandPoint> RunningBand(const std::vector<BaselineTrade>& trades, double cost,
                                   const RandomDirections& directions, std::size_t points) {
    const auto seeds = static_cast<std::size_t>(directions.Seeds());
    std::vector<BandPoint> band;
    if (seeds == 0) return band;
    const std::size_t step =
        std::max<std::size_t>(1, trades.size() / std::max<std::size_t>(1, points));
    std::vector<double> running(seeds, 0), scratch;
    std::vector<signed char> row;
    // Nearest ranks, as the summary's: the smallest total with at least p
    // of the seeds at or below it.
    const auto rank = [&](double p) {
        const auto k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(seeds)));
        return std::clamp<std::size_t>(k, 1, seeds);
    };
    const std::size_t lower = rank(0.05), higher = rank(0.95);
    for (std::size_t t = 0; t < trades.size(); ++t) {
        AddTrade(running, directions.OfDay(trades[t].day), trades[t].buy_gross, cost, row);
        if ((t + 1) % step != 0 && t + 1 != trades.size()) continue;
        band.push_back({t, KthSmallest(running, lower, scratch),
                        KthLargest(running, seeds + 1 - higher, scratch)});
    }
    return band;
}

double PValue::Value() const {
    return (1.0 + static_cast<double>(reached)) / (static_cast<double>(seeds) + 1.0);
}

bool PValue::BeatsChance() const {
    return (1 + reached) * 20 <= seeds + 1;
}

std::string PText(const PValue& p) {
    if (p.reached == 0) {
        return "\u2264 1/" + std::to_string(p.seeds + 1) + " (no seed of " +
               std::to_string(p.seeds) + " reached it)";
    }
    // Rounded up in whole numbers: 0.1 and above to two decimals, below to three.
    const std::int64_t top = 1 + p.reached, bottom = p.seeds + 1;
    const bool small = top * 10 < bottom;
    const std::int64_t scale = small ? 1000 : 100;
    const std::int64_t shown = (top * scale + bottom - 1) / bottom;
    char text[32];
    std::snprintf(text, sizeof text, small ? "%lld.%03lld" : "%lld.%02lld",
                  static_cast<long long>(shown / scale), static_cast<long long>(shown % scale));
    return text;
}

namespace {

// The sample standard deviation; 0 for fewer than two values.
double SampleSd(const std::vector<double>& values) {
    const std::size_t n = values.size();
    if (n < 2) return 0;
    double mean = 0;
    for (const double v : values) mean += v;
    mean /= static_cast<double>(n);
    double squares = 0;
    for (const double v : values) squares += (v - mean) * (v - mean);
    return std::sqrt(squares / static_cast<double>(n - 1));
}

}  // namespace

SearchTest TestAgainstSearch(const std::vector<double>& nets,
                             const std::vector<std::vector<double>>& totals) {
    if (totals.size() != nets.size()) throw std::invalid_argument("a net for every rule's totals");
    const std::size_t rules = nets.size();
    const std::size_t seeds = rules ? totals[0].size() : 0;
    SearchTest test;
    std::vector<double> sd(rules);
    std::vector<double> largest(seeds, -std::numeric_limits<double>::infinity());
    for (std::size_t r = 0; r < rules; ++r) {
        if (totals[r].size() != seeds) throw std::invalid_argument("as many totals for every rule");
        PValue plain{0, static_cast<std::int64_t>(seeds)};
        for (const double total : totals[r]) plain.reached += total >= nets[r];
        test.plain.push_back(plain);
        sd[r] = SampleSd(totals[r]);
        if (sd[r] <= 0) continue;
        for (std::size_t s = 0; s < seeds; ++s)
            largest[s] = std::max(largest[s], totals[r][s] / sd[r]);
    }
    for (std::size_t r = 0; r < rules; ++r) {
        PValue adjusted{static_cast<std::int64_t>(seeds), static_cast<std::int64_t>(seeds)};
        if (sd[r] > 0) {
            const double statistic = nets[r] / sd[r];
            adjusted.reached = 0;
            for (const double m : largest) adjusted.reached += m >= statistic;
        }
        test.adjusted.push_back(adjusted);
    }
    return test;
}

std::vector<Deflated> DeflatedSharpeRatios(const std::vector<std::vector<double>>& nets_by_rule) {
    const std::size_t trials = nets_by_rule.size();
    std::vector<Deflated> result(trials);
    std::vector<double> sharpes;
    for (std::size_t r = 0; r < trials; ++r) {
        const std::vector<double>& nets = nets_by_rule[r];
        const double sd = SampleSd(nets);
        if (sd <= 0) continue;
        double mean = 0;
        for (const double v : nets) mean += v;
        mean /= static_cast<double>(nets.size());
        result[r].sharpe = mean / sd;
        sharpes.push_back(result[r].sharpe);
    }
    // The expected best of `trials` Sharpe ratios drawn around 0 with their
    // spread: luck's yardstick. One rule tried needs none.
    double threshold = 0;
    if (trials > 1) {
        const double spread = SampleSd(sharpes);
        const double n = static_cast<double>(trials);
        constexpr double kEuler = std::numbers::egamma;
        threshold = spread * ((1 - kEuler) * NormalQuantile(1 - 1 / n) +
                              kEuler * NormalQuantile(1 - 1 / (n * std::numbers::e)));
    }
    for (std::size_t r = 0; r < trials; ++r) {
        const std::vector<double>& nets = nets_by_rule[r];
        Deflated& d = result[r];
        d.threshold = threshold;
        const std::size_t t = nets.size();
        if (t < 4 || SampleSd(nets) <= 0) continue;
        double mean = 0;
        for (const double v : nets) mean += v;
        mean /= static_cast<double>(t);
        // Skewness and (non-excess) kurtosis from the central moments.
        double m2 = 0, m3 = 0, m4 = 0;
        for (const double v : nets) {
            const double e = v - mean;
            m2 += e * e;
            m3 += e * e * e;
            m4 += e * e * e * e;
        }
        m2 /= static_cast<double>(t);
        m3 /= static_cast<double>(t);
        m4 /= static_cast<double>(t);
        const double skew = m3 / std::pow(m2, 1.5), kurtosis = m4 / (m2 * m2);
        const double below = 1 - skew * d.sharpe + (kurtosis - 1) / 4 * d.sharpe * d.sharpe;
        if (!(below > 0)) continue;
        d.enough = true;
        d.ratio = NormalCdf((d.sharpe - threshold) * std::sqrt(static_cast<double>(t - 1)) /
                            std::sqrt(below));
    }
    return result;
}

std::string DeflatedText(const Deflated& d) {
    if (!d.enough) return "too few trades";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", d.ratio);
    return text;
}

namespace {

// One rule's days in blocks: each block's sum and sum of squares of the nets
// less the rule's mean over all blocks (so that the squares keep their
// precision), and its lowest and highest net.
struct BlockSums {
    double sum = 0, squares = 0, low = 0, high = 0;
};
struct RuleBlocks {
    double shift = 0;
    BlockSums blocks[kOverfitBlocks];
};

constexpr int kHalfBlocks = kOverfitBlocks / 2;

// A split of the blocks: those in sample and those out, each in time order,
// and the same as bits (bit b for block b).
struct Split {
    int in[kOverfitBlocks / 2], out[kOverfitBlocks / 2];
    unsigned in_mask = 0, out_mask = 0;
};

// The blocks whose days are all alike, one set for each value they hold: a
// half of the blocks inside one set has no spread.
std::vector<unsigned> AlikeSets(const RuleBlocks& rule) {
    std::vector<double> values;
    std::vector<unsigned> sets;
    for (int b = 0; b < kOverfitBlocks; ++b) {
        const BlockSums& s = rule.blocks[b];
        if (s.low != s.high) continue;
        std::size_t v = 0;
        while (v < values.size() && !(values[v] == s.low)) ++v;
        if (v == values.size()) {
            values.push_back(s.low);
            sets.push_back(0);
        }
        sets[v] |= 1U << b;
    }
    return sets;
}

// The Sharpe ratio of a rule's daily nets over half of the blocks: their
// sums added in time order, 0 when every day is alike or nothing varies.
double HalfSharpe(const RuleBlocks& rule, const std::vector<unsigned>& alike, const int* blocks,
                  unsigned mask, double days) {
    for (const unsigned set : alike) {
        if ((mask & ~set) == 0) return 0;  // every day alike: no spread, Sharpe 0
    }
    double sum = 0, squares = 0;
    for (int i = 0; i < kOverfitBlocks / 2; ++i) {
        sum += rule.blocks[blocks[i]].sum;
        squares += rule.blocks[blocks[i]].squares;
    }
    const double variance = (squares - sum * sum / days) / (days - 1);
    if (!(variance > 0)) return 0;
    return (sum / days + rule.shift) / std::sqrt(variance);
}

}  // namespace

std::optional<double> ProbabilityOfOverfitting(const std::vector<std::vector<double>>& nets) {
    const std::size_t days = nets.size();
    const std::size_t rules = days ? nets[0].size() : 0;
    if (days < static_cast<std::size_t>(kOverfitLeastDays) || rules < 4) return std::nullopt;
    // The oldest days that do not fill a block are left out.
    const std::size_t per_block = days / kOverfitBlocks, first = days % kOverfitBlocks;
    std::vector<RuleBlocks> sums(rules);
    for (std::size_t r = 0; r < rules; ++r) {
        RuleBlocks& rule = sums[r];
        for (std::size_t d = first; d < days; ++d) rule.shift += nets[d].at(r);
        rule.shift /= static_cast<double>(days - first);
        for (std::size_t b = 0; b < kOverfitBlocks; ++b) {
            BlockSums& s = rule.blocks[b];
            s.low = std::numeric_limits<double>::infinity();
            s.high = -s.low;
            for (std::size_t d = first + b * per_block; d < first + (b + 1) * per_block; ++d) {
                const double x = nets[d].at(r);
                s.sum += x - rule.shift;
                s.squares += (x - rule.shift) * (x - rule.shift);
                s.low = std::min(s.low, x);
                s.high = std::max(s.high, x);
            }
        }
    }
    // Each half holds 8 blocks of per_block days.
    const double half_days = static_cast<double>(per_block) * kHalfBlocks;
    std::vector<std::vector<unsigned>> alike(rules);
    for (std::size_t r = 0; r < rules; ++r) alike[r] = AlikeSets(sums[r]);
    const double n = static_cast<double>(rules);
    std::vector<double> out(rules);
    int splits = 0, overfit = 0;
    // Every choice of half the blocks as in sample, the rest out of sample.
    for (unsigned mask = 0; mask < (1U << kOverfitBlocks); ++mask) {
        if (std::popcount(mask) != kOverfitBlocks / 2) continue;
        ++splits;
        Split split{};
        for (int b = 0, in = 0, out = 0; b < kOverfitBlocks; ++b)
            (mask >> b & 1U ? split.in[in++] : split.out[out++]) = b;
        split.in_mask = mask;
        split.out_mask = ~mask & ((1U << kOverfitBlocks) - 1);
        std::size_t best = 0;  // the first in the grid's order on a tie
        double best_sharpe = -std::numeric_limits<double>::infinity();
        for (std::size_t r = 0; r < rules; ++r) {
            const double in = HalfSharpe(sums[r], alike[r], split.in, split.in_mask, half_days);
            out[r] = HalfSharpe(sums[r], alike[r], split.out, split.out_mask, half_days);
            if (in > best_sharpe) {
                best = r;
                best_sharpe = in;
            }
        }
        int below = 0, alike = 0;
        for (const double s : out) {
            below += s < out[best];
            alike += s == out[best];
        }
        // 1 for the worst out of sample; tied rules share their ranks' mean.
        const double rank = below + (alike + 1) / 2.0;
        const double omega = rank / (n + 1);
        if (std::log(omega / (1 - omega)) <= 0) ++overfit;
    }
    return static_cast<double>(overfit) / splits;
}

PeriodVerdict JudgePeriod(const std::vector<RuleTrades>& rules, double cost,
                          const RandomDirections& directions, const std::vector<std::int64_t>& days,
                          std::int64_t low_day, std::int64_t high_day) {
    PeriodVerdict verdict;
    std::vector<std::int64_t> period;
    for (const std::int64_t day : days) {
        if (day >= low_day && day <= high_day) period.push_back(day);
    }
    verdict.days = period.size();
    std::vector<std::vector<double>> nets_by_rule;
    std::vector<std::vector<double>> matrix(period.size(), std::vector<double>(rules.size(), 0));
    for (std::size_t r = 0; r < rules.size(); ++r) {
        const RuleTrades& rule = rules[r];
        std::vector<BaselineTrade> trades;
        std::vector<double> nets;
        double net = 0;
        std::size_t row = 0;
        for (std::size_t t = 0; t < rule.trades.size(); ++t) {
            const std::int64_t day = rule.trades[t].day;
            if (day < low_day || day > high_day) continue;
            trades.push_back(rule.trades[t]);
            nets.push_back(rule.nets[t]);
            net += rule.nets[t];
            while (row < period.size() && period[row] < day) ++row;
            if (row < period.size() && period[row] == day) matrix[row][r] += rule.nets[t];
        }
        verdict.nets.push_back(net);
        verdict.totals.push_back(RandomTotals(trades, cost, directions));
        nets_by_rule.push_back(std::move(nets));
    }
    verdict.test = TestAgainstSearch(verdict.nets, verdict.totals);
    verdict.deflated = DeflatedSharpeRatios(nets_by_rule);
    verdict.overfit = ProbabilityOfOverfitting(matrix);
    return verdict;
}

std::size_t BestRule(const std::vector<PValue>& adjusted, const std::vector<double>& nets) {
    std::size_t best = 0;
    for (std::size_t r = 1; r < adjusted.size(); ++r) {
        if (adjusted[r].reached < adjusted[best].reached ||
            (adjusted[r].reached == adjusted[best].reached && nets[r] > nets[best]))
            best = r;
    }
    return best;
}

namespace {

std::string Tried(std::size_t rules) {
    return "the " + std::to_string(rules) + " rules tried";
}

// "adjusted p 0.003, 1000 seeds"; the smallest p already names the seeds.
std::string PWithSeeds(const char* name, const PValue& p) {
    std::string text = std::string(name) + " " + PText(p);
    if (p.reached > 0) text += ", " + std::to_string(p.seeds) + " seeds";
    return text;
}

std::string RuleName(std::size_t r) {
    return "Rule " + std::to_string(r + 1);
}

}  // namespace

std::string RunVerdict(const std::vector<PValue>& adjusted, const std::vector<double>& nets) {
    if (adjusted.empty()) return "No rule was tried.";
    const PValue& best = adjusted[BestRule(adjusted, nets)];
    if (adjusted.size() == 1) {
        return std::string(best.BeatsChance() ? "The rule beats chance ("
                                              : "The rule does not beat chance (") +
               PWithSeeds("p", best) + ").";
    }
    std::vector<std::size_t> winners;
    for (std::size_t r = 0; r < adjusted.size(); ++r) {
        if (adjusted[r].BeatsChance()) winners.push_back(r);
    }
    if (winners.empty()) {
        return "No rule beats chance once " + Tried(adjusted.size()) + " are counted (best " +
               "adjusted p " + PText(best) + ").";
    }
    if (winners.size() == 1) {
        return RuleName(winners[0]) + " beats chance after " + Tried(adjusted.size()) + " (" +
               PWithSeeds("adjusted p", best) + ").";
    }
    if (winners.size() == adjusted.size()) {
        return "Every one of " + Tried(adjusted.size()) + " beats chance after them (best " +
               PWithSeeds("adjusted p", best) + ").";
    }
    // A few numbers, then how many more: the report's table lists them all.
    constexpr std::size_t kNamed = 5;
    std::string names = "Rules ";
    const std::size_t named = winners.size() > kNamed + 1 ? kNamed : winners.size();
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) names += i + 1 == winners.size() ? " and " : ", ";
        names += std::to_string(winners[i] + 1);
    }
    if (named < winners.size()) names += " and " + std::to_string(winners.size() - named) + " more";
    return names + " beat chance after " + Tried(adjusted.size()) + " (best " +
           PWithSeeds("adjusted p", best) + ").";
}

std::string SplitVerdict(const std::vector<PValue>& in_adjusted, const std::vector<double>& in_nets,
                         const std::vector<PValue>& out_plain) {
    if (in_adjusted.empty()) return "No rule was tried.";
    const std::size_t r = BestRule(in_adjusted, in_nets);
    const PValue &in = in_adjusted[r], &out = out_plain[r];
    const bool one = in_adjusted.size() == 1;
    const std::string name = one ? "The rule" : RuleName(r);
    const std::string after = one ? "" : " after " + Tried(in_adjusted.size());
    const std::string in_p = std::string(one ? "p " : "adjusted p ") + PText(in);
    const std::string out_p = "p " + PText(out);
    if (in.BeatsChance() && out.BeatsChance()) {
        return name + " beats chance in sample" + after + " (" + in_p +
               ") and again out of sample (" + out_p + ").";
    }
    if (in.BeatsChance()) {
        return name + " beats chance in sample" + after + " (" + in_p +
               ") but not out of sample (" + out_p + "): its edge did not last.";
    }
    const std::string none = one ? "The rule does not beat chance in sample (" + in_p + ")"
                                 : "No rule beats chance in sample once " +
                                       Tried(in_adjusted.size()) + " are counted (best: rule " +
                                       std::to_string(r + 1) + ", " + in_p + ")";
    if (out.BeatsChance()) {
        return none + "; out of sample " + (one ? "it" : "rule " + std::to_string(r + 1)) +
               " does (" + out_p + "), which one period alone does not establish.";
    }
    return none + ", nor out of sample (" + out_p + ").";
}

std::string RuleVerdict(const PValue& adjusted, std::size_t rules_tried) {
    if (rules_tried <= 1) return adjusted.BeatsChance() ? "beats chance" : "does not beat chance";
    return adjusted.BeatsChance()
               ? "beats chance after " + Tried(rules_tried)
               : "does not beat chance once " + Tried(rules_tried) + " are counted";
}

std::string RuleSplitVerdict(const PValue& in_adjusted, const PValue& out_adjusted) {
    const bool in = in_adjusted.BeatsChance(), out = out_adjusted.BeatsChance();
    if (in && out) return "beats chance in sample and out of sample";
    if (in) return "beats chance in sample only";
    if (out) return "beats chance out of sample only";
    return "beats chance neither in sample nor out of sample";
}

}  // namespace halyard::study
