// The one-second tick of Real-Time Mode after the quotes were refreshed,
// for programs that hand the core their own quotes (the study of a
// recorded session) instead of the quote files.
#pragma once

namespace halyard {

// The bias engine (with the anchors), the tick counter and the periodic
// log rows, the status lines and the basket profit, on Market.quotes as
// they stand: every step of a tick but the refresh and the feed marks.
void RunTickAfterRefresh();

}  // namespace halyard
