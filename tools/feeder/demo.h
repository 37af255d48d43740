// The demo walk: history files, then quote files rewritten every interval.
#pragma once

#include <csignal>

#include "feeder/options.h"

namespace halyard::feeder {

// Runs the demo until its ticks are done or a stop signal came; 0.
int RunDemo(const Options& options, const sigset_t& stop_signals);

}  // namespace halyard::feeder
