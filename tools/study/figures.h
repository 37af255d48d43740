// The figures of a run of trades and the random-direction baseline they
// are held against.
#pragma once

#include <vector>

#include "study/results.h"

namespace halyard::study {

Figures FiguresOf(const std::vector<double>& nets);

// The figures of the totals (a RandomTotals result) against the rule's net.
Baseline BaselineOf(std::vector<double> totals, double rule_total);

}  // namespace halyard::study
