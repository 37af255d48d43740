// The shell's process-wide values: whether the main loop goes on, the log
// interval, Real-Time Mode and the tick counter.
//
// They live in the core library because loading the market data clears
// RunningFlag when a history file is missing.
#pragma once

#include <cstdint>

namespace halyard {

struct ShellState {
    // 1 while the main loop goes on; cleared by Quit, the close box and a
    // missing history file, and never set back.
    std::int32_t RunningFlag = 1;
    // Ticks between the periodic log rows: 3600, 1800, 900, 600 or 300.
    std::int32_t LogInterval = 900;
    // The Real-Time Mode check box as last read: 1 ticked, 0 not.
    std::int32_t RealTimeState = 0;
    // Ticks since the last periodic log rows; changed only by the tick
    // (+1) and after the periodic rows (0).
    std::int32_t TickCounter = 0;
};

extern ShellState Shell;

// Gives every field its first value.
void ResetShellState();

}  // namespace halyard
