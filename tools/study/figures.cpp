// A run's figures and its baseline.
#include "study/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace halyard::study {

// Goes through the trades in order, which matters for the drawdown alone. Nets of 3, -2 and 1 give
// a net of 2, a peak of 3, a drawdown of 2 and a profit factor of 4 / 2 = 2. The peak starts at 0,
// so a loss on the first trade already counts as drawdown. A net of exactly 0 is a trade but not a
// win.
Figures FiguresOf(const std::vector<double>& nets) {
    Figures f;
    double won = 0, lost = 0, running = 0, peak = 0;
    for (const double net : nets) {
        ++f.trades;
        if (net > 0) {
            ++f.wins;
            won += net;
        } else {
            lost -= net;
        }
        f.net += net;
        running += net;
        peak = std::max(peak, running);
        f.drawdown = std::max(f.drawdown, peak - running);
    }
    if (f.trades > 0) {
        f.average = f.net / f.trades;
        // Without losses there is nothing to divide by, and the factor is infinite; with no trades
        // both figures keep their initial values.
        f.profit_factor = lost > 0 ? won / lost : std::numeric_limits<double>::infinity();
    }
    return f;
}

Baseline BaselineOf(std::vector<double> totals, double rule_total) {
    Baseline baseline;
    baseline.totals = std::move(totals);
    const std::size_t n = baseline.totals.size();
    if (n == 0) return baseline;
    int beaten = 0;
    // A strict comparison: a run that ties with the rule does not count as beaten.
    for (const double total : baseline.totals) beaten += rule_total > total;
    // Sorted in a copy, so that baseline.totals keeps the order it came in.
    std::vector<double> sorted = baseline.totals;
    std::sort(sorted.begin(), sorted.end());
    // For five totals both indexes are 2, the middle one; for four they are 1 and 2, and the two
    // are averaged.
    baseline.median = (sorted[(n - 1) / 2] + sorted[n / 2]) / 2;
    // Nearest rank: the smallest total with at least p of the runs at or below it.
    auto rank = [&](double p) {
        // With 30 totals, p = 0.05 gives 1.5, rounded up to the 2nd smallest, and p = 0.95 gives
        // 28.5, so the 29th. The clamp keeps the rank between 1 and n.
        std::size_t k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(n)));
        return sorted[std::clamp<std::size_t>(k, 1, n) - 1];
    };
    baseline.low = rank(0.05);
    baseline.high = rank(0.95);
    baseline.beaten = static_cast<double>(beaten) / static_cast<double>(n);
    return baseline;
}

namespace {

std::string TwoDecimals(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
}

}  // namespace

std::vector<std::string> VerdictLines(const BacktestResult& result, const Options& options) {
    const PeriodVerdict& in = result.headline;
    std::vector<std::string> lines;
    if (result.out_of_sample) {
        lines.push_back("Verdict: " +
                        SplitVerdict(in.test.adjusted, in.nets, result.out_of_sample->test.plain));
        // A result with an out-of-sample part needs in_sample_to set, as it is dereferenced for
        // the first later year or date.
        const PeriodVerdict& out = *result.out_of_sample;
        lines.push_back("Out of sample, from " + std::to_string(*options.in_sample_to + 1) +
                        " on its own baseline: " + RunVerdict(out.test.adjusted, out.nets));
    } else {
        lines.push_back("Verdict: " + RunVerdict(in.test.adjusted, in.nets));
    }
    if (result.rules.empty()) return lines;
    // An index from 0, used as such for the ratio and raised by one where the rule is named.
    const std::size_t best = BestRule(in.test.adjusted, in.nets);
    std::string beside = "  beside it";
    if (result.out_of_sample) beside += ", in sample";
    beside += ": ";
    if (result.rules.size() > 1)
        beside += "rule " + std::to_string(best + 1) + "'s";
    else
        beside += "the";
    beside += " deflated Sharpe ratio: " + DeflatedText(in.deflated[best]);
    // Overfitting is a property of a grid: it needs a few rules to rank.
    if (result.rules.size() >= 4) {
        beside += "; the Probability of Backtest Overfitting: ";
        beside += in.overfit ? TwoDecimals(*in.overfit)
                             : "too few days (" + std::to_string(in.days) + " of " +
                                   std::to_string(kOverfitLeastDays) + ")";
    }
    // Beside the verdict it supports, before the later days' own line.
    lines.insert(lines.begin() + 1, beside);
    return lines;
}

}  // namespace halyard::study
