// The figures of a run of trades and the random-direction baseline they
// are held against.
#pragma once

#include <string>
#include <vector>

#include "study/results.h"

namespace halyard::study {

Figures FiguresOf(const std::vector<double>& nets);

// The figures of the totals (a RandomTotals result) against the rule's net.
Baseline BaselineOf(std::vector<double> totals, double rule_total);

// The verdict in words that summary.txt and the report open with.
std::vector<std::string> VerdictLines(const BacktestResult& result, const Options& options);

}  // namespace halyard::study
