// The feed marks and hover texts of the ranking rows.
#include "analysis/feed_health.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>

#include "analysis/ranking.h"
#include "display/ids.h"
#include "market/file_names.h"
#include "market/market_hours.h"
#include "market/market_state.h"
#include "shared/clock.h"
#include "shared/numbers.h"
#include "shared/text.h"

namespace halyard {

namespace {

// Each tick builds 14 of these texts, so they are appended in place rather
// than from temporaries.
void AppendOneDecimal(std::string& text, float value) {
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                                      std::chars_format::fixed, 1);
    // Only a value of more than 60 digits fails, and no float has that many.
    text.append(digits, result.ec == std::errc() ? result.ptr : digits);
}

void AppendFileLine(std::string& text, int pair, std::int64_t now, bool market_open) {
    const QuoteFreshness& record = Freshness[pair];
    switch (record.refusal) {
        case QuoteRefusal::CannotRead:
            text += QuoteFileName(pair) + " cannot be read";
            return;
        case QuoteRefusal::Empty:
            text += QuoteFileName(pair) + " is empty";
            return;
        case QuoteRefusal::NotBelow500:
        case QuoteRefusal::NotAbove0:
        case QuoteRefusal::RoundsTo0:
            text += "Last reading refused: ";
            AppendShortest(text, record.refused_value);
            text += record.refusal == QuoteRefusal::NotBelow500 ? " is not below 500"
                    : record.refusal == QuoteRefusal::NotAbove0 ? " is not above 0"
                                                                : " is too small";
            return;
        case QuoteRefusal::None:
            break;
    }
    if (!market_open) {
        text += "Market closed until Sunday 17:00 New York";
    } else if (!record.seen) {
        text += "Quote file not read yet";
    } else if (PairFeedState(pair, now, market_open) == FeedState::Stale) {
        text += "No new quote for ";
        AppendDuration(text, now - record.changed_at);
    } else {
        text += "Quote file rewritten ";
        AppendDuration(text, now - record.changed_at);
        text += " ago";
    }
}

// The reference line of a pair's hover text ("\nReference 1.10243 on
// 12-21-2026"), kept for the close and date it was made from: it changes
// only with the reference day, while the texts are made on every tick.
struct ReferenceLine {
    std::uint32_t close_bits = 0;
    std::string date;
    std::string text;  // empty until made
};
std::array<ReferenceLine, kPairCount> reference_lines;

const std::string& ReferenceLineOf(int pair) {
    const float reference = ReferenceClose(pair);
    const std::string& date = Market.histories[pair][Market.ReferenceIndex].date;
    ReferenceLine& line = reference_lines[pair];
    // The bits, so that 0 and -0 are told apart as their texts are.
    const auto bits = std::bit_cast<std::uint32_t>(reference);
    if (line.text.empty() || line.close_bits != bits || line.date != date) {
        line.close_bits = bits;
        line.date = date;
        line.text = "\nReference ";
        AppendShortest(line.text, reference);
        line.text += " on ";
        line.text += date;
    }
    return line.text;
}

std::string HealthText(int pair, std::int64_t now, bool market_open, bool with_reference) {
    const float quote = Market.quotes[pair];
    std::string text;
    text.reserve(160);
    text += PairTable[pair].symbol;
    if (quote > 0.0f) {
        text += ' ';
        AppendShortest(text, quote);
    } else {
        text += " has no quote yet";
    }
    if (with_reference) {
        const float reference = ReferenceClose(pair);
        text += ReferenceLineOf(pair);
        // The move as the value label shows it, and before it was rounded.
        const float move = UnroundedMove(pair, quote, reference);
        const std::int32_t shown = RoundToInt32(move);
        text += "\nMove ";
        if (shown > 0) text += '+';
        AppendShortest(text, shown);
        text += shown == 1 || shown == -1 ? " pip (" : " pips (";
        AppendOneDecimal(text, move);
        text += " before rounding)";
    }
    text += '\n';
    AppendFileLine(text, pair, now, market_open);
    return text;
}

}  // namespace

std::string FeedHealthText(int pair, std::int64_t now, bool with_reference) {
    return HealthText(pair, now, ForexMarketOpen(now), with_reference);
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
    const bool market_open = ForexMarketOpen(now);
    for (int row = 0; row < kRankingRows; ++row) {
        const int pair = RankedPairs[row];
        // Before the first ranking a row shows no pair.
        if (pair < 0) {
            ShowRowHealth(row, FeedMark::None, "");
            continue;
        }
        ShowRowHealth(row, MarkOf(PairFeedState(pair, now, market_open)),
                      HealthText(pair, now, market_open, true));
    }
}

void ClearFeedHealth() {
    for (int row = 0; row < kRankingRows; ++row) ShowRowHealth(row, FeedMark::None, "");
}

}  // namespace halyard
