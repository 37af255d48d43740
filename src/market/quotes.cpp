// The range test on each tick's reading of the 14 quote files.
#include "market/quotes.h"

#include "market/freshness.h"
#include "market/market_state.h"
#include "shared/clock.h"
#include "shared/numbers.h"

namespace halyard {

void RefreshQuotes() {
    const std::int64_t now = ReadUtcSeconds();
    // One facts record for all 14 readings: its line keeps its buffer.
    QuoteFileFacts facts;
    for (const PairSlot& pair : PairTable) {
        const std::optional<double> value = ReadQuoteFile(pair.index, &facts);
        if (value && AcceptQuote(*value)) Market.quotes[pair.index] = NarrowToFloat(*value);
        RecordQuoteReading(pair.index, facts, RefusalOf(facts, value), value.value_or(0.0), now);
    }
}

}  // namespace halyard
