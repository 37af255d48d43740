// The feed marks and hover texts of the ranking rows.
#include "analysis/feed_health.h"

#include <charconv>
#include <cstdio>

#include "analysis/ranking.h"
#include "display/ids.h"
#include "market/file_names.h"
#include "market/market_state.h"
#include "shared/clock.h"
#include "shared/numbers.h"

namespace halyard {

namespace {

// The shortest text that reads back as the same value: 1.09962, 612.5.
template <typename Number>
std::string ShortestText(Number value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// "45 s", "12 min" or "3 h": seconds, then whole minutes, then whole hours.
std::string DurationText(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;  // a clock set back
    if (seconds < 120) return std::to_string(seconds) + " s";
    if (seconds < 2 * 3600) return std::to_string(seconds / 60) + " min";
    return std::to_string(seconds / 3600) + " h";
}

std::string FileLine(int pair, std::int64_t now) {
    const QuoteFreshness& record = Freshness[pair];
    const std::string refused = "Last reading refused: " + ShortestText(record.refused_value);
    switch (record.refusal) {
        case QuoteRefusal::CannotRead:
            return QuoteFileName(pair) + " cannot be read";
        case QuoteRefusal::Empty:
            return QuoteFileName(pair) + " is empty";
        case QuoteRefusal::NotBelow500:
            return refused + " is not below 500";
        case QuoteRefusal::NotAbove0:
            return refused + " is not above 0";
        case QuoteRefusal::RoundsTo0:
            return refused + " is too small";
        case QuoteRefusal::None:
            break;
    }
    if (!ForexMarketOpen(now)) return "Market closed until Sunday 17:00 New York";
    if (!record.seen) return "Quote file not read yet";
    const std::int64_t age = now - record.changed_at;
    if (PairFeedState(pair, now) == FeedState::Stale)
        return "No new quote for " + DurationText(age);
    return "Quote file rewritten " + DurationText(age) + " ago";
}

}  // namespace

std::string FeedHealthText(int pair, std::int64_t now, bool with_reference) {
    const PairSlot& slot = PairTable[pair];
    const float quote = Market.quotes[pair];
    std::string text(slot.symbol);
    text += quote > 0.0f ? " " + ShortestText(quote) : " has no quote yet";
    if (with_reference) {
        const float reference = ReferenceClose(pair);
        text += "\nReference " + ShortestText(reference) + " on " +
                Market.histories[pair][Market.ReferenceIndex].date;
        // The move as the value label shows it, and before it was rounded.
        const float move = UnroundedMove(pair, quote, reference);
        const std::int32_t shown = RoundToInt32(move);
        char line[160];
        std::snprintf(line, sizeof line, "\nMove %s%d %s (%.1f before rounding)",
                      shown > 0 ? "+" : "", static_cast<int>(shown),
                      shown == 1 || shown == -1 ? "pip" : "pips", static_cast<double>(move));
        text += line;
    }
    text += "\n" + FileLine(pair, now);
    return text;
}

FeedMark MarkOf(FeedState state) {
    switch (state) {
        case FeedState::Stale:
            return FeedMark::Stale;
        case FeedState::Refused:
            return FeedMark::Refused;
        case FeedState::Fresh:
            break;
    }
    return FeedMark::None;
}

void ShowFeedHealth() {
    const std::int64_t now = ReadUtcSeconds();
    for (int row = 0; row < kRankingRows; ++row) {
        const int pair = RankedPairs[row];
        // Before the first ranking a row shows no pair.
        if (pair < 0) {
            ShowRowHealth(row, FeedMark::None, "");
            continue;
        }
        ShowRowHealth(row, MarkOf(PairFeedState(pair, now)), FeedHealthText(pair, now, true));
    }
}

void ClearFeedHealth() {
    for (int row = 0; row < kRankingRows; ++row) ShowRowHealth(row, FeedMark::None, "");
}

}  // namespace halyard
