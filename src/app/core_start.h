// The parts of start-up that need no window of a particular kind: the
// first values of every record, and the market data with the Reference Day
// list and the first log row. The monitor builds its window between the
// two; the study builds the headless one.
#pragma once

namespace halyard {

// Rounding mode, then the first values of the shell, the market, the
// biases, the ranked pairs, the basket and the anchors.
void ResetRecords();

// The check box's first state, LoadMarketData, the Reference Day list
// filled from the EURUSD dates and "Started DO Rizaziz", in that order.
void LoadAndOfferDays();

// The last two of those steps, for market data read by other means: the
// list from the EURUSD dates 0 to CommonDepth, then "Started DO Rizaziz".
void OfferDays();

}  // namespace halyard
