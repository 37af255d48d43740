// halyard-study backtest: a bias rule traded over every trading day of the
// minute bars, against random directions on the same days and moments.
#pragma once

#include "study/options.h"

namespace halyard::study {

struct BacktestResult {};

int RunBacktestCommand(const Options& options);

}  // namespace halyard::study
