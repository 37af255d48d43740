// The day in fast-forward runs in a child process: the benchmark program
// started again with this argument.
#pragma once

namespace halyard::bench {

constexpr const char* kDayArgument = "--day-in-fast-forward";

// Runs the day in this process and prints its memory readings; the exit code.
int RunDay();

}  // namespace halyard::bench
