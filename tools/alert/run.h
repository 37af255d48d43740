// The two ways halyard-alert runs: live on a feed folder, and over a
// recording. Both read the rules whole first: a mistake stops the run
// before anything is watched.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "alert/options.h"

namespace halyard::alert {

// Set by SIGINT and SIGTERM: the run ends after the tick under way.
extern volatile std::sig_atomic_t StopRequested;

// Ticks once a second on the monotonic clock until StopRequested, and
// announces every alert. Gives the exit code (0); the mistakes are thrown
// (RulesError, StartFailure).
int RunLive(const Options& options);

// Ticks the recording as halyard-study day ticks it and writes the log's
// lines to `out`, header first, with the recorded times. RulesError and
// common::InputError for mistakes in the input, StartFailure for a history
// folder the monitor could not start in. `after_tick`, when given, is
// called after each tick's lines (the memory benchmark samples there).
int RunRecorded(const Options& options, std::FILE* out,
                const std::function<void(std::int64_t second)>& after_tick = {});

}  // namespace halyard::alert
