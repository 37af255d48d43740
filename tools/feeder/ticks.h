// The feeder's beat: a monotonic clock in nanoseconds, and waits that end
// early on SIGINT or SIGTERM.
#pragma once

#include <csignal>
#include <cstdint>

namespace halyard::feeder {

// Monotonic nanoseconds.
std::int64_t NowNs();

// Blocks SIGINT and SIGTERM for the whole program and returns the set, so
// that WaitUntil takes them; one that arrives while files are being written
// is seen at the next wait.
sigset_t BlockStopSignals();

// Waits until `deadline` (monotonic nanoseconds); false when SIGINT or
// SIGTERM came first.
bool WaitUntil(std::int64_t deadline, const sigset_t& stop_signals);

}  // namespace halyard::feeder
