// A run's figures and its baseline.
#include "study/figures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/walk.h"

namespace halyard::study {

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
        f.profit_factor = lost > 0 ? won / lost : std::numeric_limits<double>::infinity();
    }
    return f;
}

Baseline BaselineOf(const std::vector<Trade>& trades, double cost, double rule_total,
                    std::int32_t seeds) {
    Baseline baseline;
    baseline.totals.reserve(static_cast<std::size_t>(seeds));
    int beaten = 0;
    for (std::int32_t seed = 1; seed <= seeds; ++seed) {
        common::Random random(static_cast<std::uint64_t>(seed));
        double total = 0;
        for (const Trade& trade : trades) {
            // A sold basket's profit is exactly the negated bought one's.
            const int direction = (random.Next() >> 63) == 0 ? 1 : -1;
            total += direction * trade.buy_gross - cost;
        }
        baseline.totals.push_back(total);
        if (rule_total > total) ++beaten;
    }
    std::vector<double> sorted = baseline.totals;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    baseline.median = (sorted[(n - 1) / 2] + sorted[n / 2]) / 2;
    // Nearest rank: the smallest total with at least p of the runs at or below it.
    auto rank = [&](double p) {
        std::size_t k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(n)));
        return sorted[std::clamp<std::size_t>(k, 1, n) - 1];
    };
    baseline.low = rank(0.05);
    baseline.high = rank(0.95);
    baseline.beaten = static_cast<double>(beaten) / static_cast<double>(n);
    return baseline;
}

}  // namespace halyard::study
