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

// The first line of a refused reading as it was read: its first 40
// characters, each byte outside printable ASCII as \xNN, so that a
// byte-order mark or a stray control character shows for what it is.
void AppendReadText(std::string& text, std::string_view line) {
    constexpr std::size_t kShown = 40;
    static constexpr char kHex[] = "0123456789ABCDEF";
    text += '"';
    for (const char c : line.substr(0, kShown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
        }
    }
    text += line.size() > kShown ? "...\"" : "\"";
}

// Why a reading was refused, in words.
const char* ReasonOf(QuoteRefusal refusal) {
    switch (refusal) {
        case QuoteRefusal::Empty:
            return "the file is empty";
        case QuoteRefusal::EmptyLine:
            return "the first line is empty";
        case QuoteRefusal::NotANumber:
            return "not a number";
        case QuoteRefusal::DecimalComma:
            return "decimal comma: the price must use a point";
        case QuoteRefusal::NotAbove0:
            return "0 or below";
        case QuoteRefusal::NotBelow500:
            return "500 or above";
        case QuoteRefusal::RoundsTo0:
            return "too small to be a price";
        case QuoteRefusal::CannotRead:
        case QuoteRefusal::None:
            break;
    }
    return "";
}

void AppendFileLine(std::string& text, int pair, std::int64_t now, bool market_open) {
    const QuoteFreshness& record = Freshness[pair];
    if (record.refusal != QuoteRefusal::None) {
        if (record.refusal == QuoteRefusal::CannotRead) {
            text += QuoteFileName(pair) + " cannot be read";
        } else {
            text += "Last reading refused: ";
            if (record.refusal == QuoteRefusal::Empty) {
                text += ReasonOf(record.refusal);
            } else {
                AppendReadText(text, record.refused_line.View());
                text += " (";
                text += ReasonOf(record.refusal);
                text += ')';
            }
        }
        // Start-up stores its reading without the range test: until a tick
        // takes one, that value is the quote in use, even one the tick refuses.
        const float quote = Market.quotes[pair];
        if (!record.taken && quote != 0.0f) {
            text += "\nThe start-up value ";
            AppendShortest(text, quote);
            text += " is in use";
        }
        return;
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
