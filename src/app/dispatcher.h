// The event dispatcher: routes every menu pick, control event, close request
// and timer tick, and runs the one-second cycle of Real-Time Mode.
//
// DispatchEvent itself is declared in ui/events.h, where the window calls it.
#pragma once

#include "display/events.h"

namespace halyard {

// Checks the picked Log Timers item, sets LogInterval to its minutes x 60
// and clears the other four check marks. TickCounter is left as it is.
void SetLogInterval(int menu_id);

// Reads the check box into RealTimeState and starts or stops the tick,
// enabling or disabling Buy and Sell.
void SetRealTimeMode();

// Takes the selected entry as ReferenceIndex, resets the anchors, runs the
// bias engine, enables Real-Time Mode and logs the new reference date.
void ChooseReferenceDay();

// One tick: quotes, bias engine, counter and periodic rows, status lines,
// basket profit.
void RunTimerTick();

// "Ref. Bias = ", "Basket Bias = ... Anchor Bias = " and, while a position
// is open, the profit row of the previous tick.
void WritePeriodicLogRows();

// The four status lines: the three biases and the time.
void DrawStatusLines();

}  // namespace halyard
