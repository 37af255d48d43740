// The figures of a run of trades and the random-direction baseline they
// are held against.
#pragma once

#include <cstdint>
#include <vector>

#include "study/results.h"

namespace halyard::study {

Figures FiguresOf(const std::vector<double>& nets);

// Seed k draws the direction of each trade in turn from splitmix64 started
// at k: a bought basket when the draw's top bit is 0.
Baseline BaselineOf(const std::vector<Trade>& trades, double cost, double rule_total,
                    std::int32_t seeds);

}  // namespace halyard::study
