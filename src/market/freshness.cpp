// The freshness record of the quote files.
#include "market/freshness.h"

#include <algorithm>
#include <string_view>

namespace halyard {

std::array<QuoteFreshness, kPairCount> Freshness;

void ResetFreshness() {
    Freshness = {};
}

void ForgetQuoteChanges() {
    for (QuoteFreshness& record : Freshness) record.seen = false;
}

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

// Why a reading of 0 or below was refused: what its first line held
// instead of a price.
QuoteRefusal ZeroReadingOf(std::string_view line) {
    if (line.empty()) return QuoteRefusal::EmptyLine;
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos) return QuoteRefusal::NotANumber;
    if (line[i] == '-') ++i;
    const auto digit = [&](std::size_t k) {
        return k < line.size() && line[k] >= '0' && line[k] <= '9';
    };
    const std::size_t start = i;
    while (digit(i)) ++i;
    const bool whole = i > start;
    if (whole && i + 1 < line.size() && line[i] == ',' && digit(i + 1)) {
        return QuoteRefusal::DecimalComma;
    }
    if (!whole && !(i < line.size() && line[i] == '.' && digit(i + 1))) {
        return QuoteRefusal::NotANumber;
    }
    return QuoteRefusal::NotAbove0;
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
