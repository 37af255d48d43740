// --record: watches the quote files of a folder and appends every change
// to a recording.
#pragma once

#include <csignal>

#include "feeder/options.h"

namespace halyard::feeder {

// Records until a stop signal; 0, or throws Failure when the recording
// cannot be written.
int RunRecord(const Options& options, const sigset_t& stop_signals);

}  // namespace halyard::feeder
