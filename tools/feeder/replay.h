// --replay: plays a recording back into a folder at the recorded moments.
#pragma once

#include <csignal>

#include "feeder/options.h"

namespace halyard::feeder {

// Checks the whole recording first (an InputError names the first bad
// line, and nothing is written), then writes the history files when asked
// and plays the quotes; 0 at the end or on a stop signal.
int RunReplay(const Options& options, const sigset_t& stop_signals);

}  // namespace halyard::feeder
