// The range test on each tick's reading of the 14 quote files.
#include "market/quotes.h"

#include "market/file_names.h"
#include "market/freshness.h"
#include "market/market_state.h"
#include "shared/clock.h"
#include "shared/numbers.h"

namespace halyard {

void RefreshQuotes() {
    const std::int64_t now = ReadUtcSeconds();
    // One facts record for all 14 readings: its line keeps its buffer.
    QuoteFileFacts facts;
    const std::array<std::string, kPairCount>& names = QuoteFileNames();
    // The files stay open until all 14 are read and are then closed
    // together, mostly with one call.
    OpenQuoteFiles open;
    for (const PairSlot& pair : PairTable) {
        const std::optional<double> value = ReadQuoteFileAt(names[pair.index], facts, open);
        // No refusal is AcceptQuote's taking: a reading of a file not opened,
        // not read or empty is 0, which AcceptQuote refuses as well.
        const QuoteRefusal refusal = RefusalOf(facts, value);
        // A reading taken lies above 0 and below 500, well inside a float's
        // range: the plain conversion is defined and rounds as NarrowToFloat.
        if (refusal == QuoteRefusal::None) Market.quotes[pair.index] = static_cast<float>(*value);
        RecordQuoteReading(pair.index, facts, refusal, now);
    }
}

}  // namespace halyard
