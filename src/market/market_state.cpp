// The one MarketState and the reference closes it gives.
#include "market/market_state.h"

namespace halyard {

MarketState Market;

void ResetMarketState() {
    for (HistorySeries& series : Market.histories) {
        // In place: 7,000 records, whose dates keep their (small) buffers.
        for (DailyClose& record : series) {
            record.date.clear();
            record.close = 0;
        }
    }
    Market.quotes.fill(0.0f);
    Market.CommonDepth = 0;
    Market.ReferenceIndex = 0;
}

}  // namespace halyard
