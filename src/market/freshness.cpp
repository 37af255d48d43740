// The freshness record of the quote files.
#include "market/freshness.h"

namespace halyard {

std::array<QuoteFreshness, kPairCount> Freshness;

void ResetFreshness() {
    Freshness = {};
}

QuoteRefusal RefusalOf(const QuoteFileFacts& facts, std::optional<double> value) {
    if (!value || !facts.opened || facts.read_failed) return QuoteRefusal::CannotRead;
    if (facts.bytes == 0) return QuoteRefusal::Empty;
    if (AcceptQuote(*value)) return QuoteRefusal::None;
    // The order of AcceptQuote's tests.
    if (!(*value < 500.0)) return QuoteRefusal::NotBelow500;
    if (!(*value > 0.0)) return QuoteRefusal::NotAbove0;
    return QuoteRefusal::RoundsTo0;
}

void RecordQuoteReading(int pair, const QuoteFileFacts& facts, QuoteRefusal refusal, double value,
                        std::int64_t now) {
    QuoteFreshness& record = Freshness[pair];
    record.refusal = refusal;
    record.refused_value = refusal == QuoteRefusal::None ? 0.0 : value;
    // A file that cannot be opened has not been rewritten.
    if (!facts.opened) return;
    // The first tick that sees a file starts its count afresh: the reading
    // at start-up is not part of the record.
    const bool changed = !record.seen || facts.modified_seconds != record.modified_seconds ||
                         facts.modified_nanoseconds != record.modified_nanoseconds ||
                         facts.line != record.line;
    if (!changed) return;
    record.seen = true;
    record.modified_seconds = facts.modified_seconds;
    record.modified_nanoseconds = facts.modified_nanoseconds;
    record.line = facts.line;
    record.changed_at = now;
}

FeedState PairFeedState(int pair, std::int64_t now, bool market_open) {
    const QuoteFreshness& record = Freshness[pair];
    if (record.refusal != QuoteRefusal::None) return FeedState::Refused;
    if (!record.seen || !market_open) return FeedState::Fresh;
    // Clock readings stay within +-2^57 (mktime of any int year), so the
    // difference cannot overflow.
    return StaleAfter(now - record.changed_at, kStaleAfterSeconds) ? FeedState::Stale
                                                                   : FeedState::Fresh;
}

}  // namespace halyard
