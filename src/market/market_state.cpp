// The one MarketState and the reference closes it gives.
#include "market/market_state.h"

namespace halyard {

MarketState Market;

void ResetMarketState() {
    for (HistorySeries& series : Market.histories) {
        for (DailyClose& record : series) record = DailyClose{};
    }
    Market.quotes.fill(0.0f);
    Market.CommonDepth = 0;
    Market.ReferenceIndex = 0;
}

}  // namespace halyard
