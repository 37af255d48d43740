// The program's life cycle: start-up, the main loop and shutdown.
#pragma once

namespace halyard {

// Rounding mode, first values, the main window, the market data, the
// Reference Day list and the first log row, in that order.
void StartUp();

// Waits for and dispatches events until RunningFlag is cleared; always
// handles at least one batch.
void RunMainLoop();

// Closes the window, and the tick's timer with it. Nothing is saved or asked.
void ShutDown();

}  // namespace halyard
