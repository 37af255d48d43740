// The range test on each tick's reading of the 14 quote files.
#include "market/quotes.h"

#include <algorithm>

#include "market/file_names.h"
#include "market/freshness.h"
#include "market/market_state.h"
#include "shared/clock.h"
#include "shared/numbers.h"

namespace halyard {

// Beside its one caller, so that the tick's loop takes it in.
void RecordQuoteReading(int pair, const QuoteFileFacts& facts, QuoteRefusal refusal,
                        std::int64_t now) {
    QuoteFreshness& record = Freshness[pair];
    record.refusal = refusal;
    if (refusal == QuoteRefusal::None) {
        record.taken = true;
        record.refused_line.Clear();
    } else {
        record.refused_line.Assign(facts.line);
    }
    // A file that cannot be opened has not been rewritten.
    if (!facts.opened) return;
    // The first reading takes the file's own time: the tick cannot know
    // when an older file was written other than by it.
    if (!record.seen) {
        record.seen = true;
        record.modified_seconds = facts.modified_seconds;
        record.modified_nanoseconds = facts.modified_nanoseconds;
        record.line.Assign(facts.line);
        record.changed_at = std::min(facts.modified_seconds, now);
        return;
    }
    const bool changed = facts.modified_seconds != record.modified_seconds ||
                         facts.modified_nanoseconds != record.modified_nanoseconds ||
                         facts.line != record.line.View();
    if (!changed) return;
    record.modified_seconds = facts.modified_seconds;
    record.modified_nanoseconds = facts.modified_nanoseconds;
    record.line.Assign(facts.line);
    record.changed_at = now;
}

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
