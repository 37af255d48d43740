// halyard-study backtest: bias rules traded over every trading day of the
// minute bars, each against random directions on the same days and moments.
#pragma once

#include <string>

#include "study/options.h"
#include "study/results.h"

namespace halyard::study {

BacktestResult RunBacktest(const Options& options);

// --jobs, or the CPUs this process may run on.
int JobsOf(const Options& options);

// summary.txt and trades.csv.
std::string SummaryText(const BacktestResult& result, const Options& options);
std::string TradesCsv(const BacktestResult& result);

int RunBacktestCommand(const Options& options);

}  // namespace halyard::study
