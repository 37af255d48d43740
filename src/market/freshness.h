// How fresh each pair's quote is: when its quote file last changed, whether
// its last reading was refused and why, and the hours in which the
// foreign-exchange market trades. Read by the window's feed marks; never by
// any figure.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "market/pairs.h"

namespace halyard {

// A quote file that has not changed for this long, while the market is
// open, is stale.
constexpr std::int64_t kStaleAfterSeconds = 30;

// Why the last reading of a quote file was not taken.
enum class QuoteRefusal {
    None,         // taken
    CannotRead,   // the file could not be opened or read
    Empty,        // the file held no bytes
    NotBelow500,  // the reading was 500 or more
    NotAbove0,    // the reading was 0 or less
    RoundsTo0,    // above 0, but too small to be stored as a quote
};

// What one reading of a quote file saw, filled by ReadQuoteFile.
struct QuoteFileFacts {
    bool opened = false;
    bool read_failed = false;
    std::size_t bytes = 0;              // bytes of the one block read
    std::int64_t modified_seconds = 0;  // the file's modification time, from fstat
    std::int64_t modified_nanoseconds = 0;
    std::string line;  // the first line as read
};

// The freshness record of one pair.
struct QuoteFreshness {
    bool seen = false;  // a tick has opened the file at least once
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
    std::string line;                           // the first line last seen
    std::int64_t changed_at = 0;                // UTC seconds of the tick that saw the last change
    QuoteRefusal refusal = QuoteRefusal::None;  // of the last reading
    double refused_value = 0;                   // the reading refused by the range test
};

// Process-wide, in PairTable order; written by RefreshQuotes only.
extern std::array<QuoteFreshness, kPairCount> Freshness;

// Forgets every pair's record (at start-up).
void ResetFreshness();

// Why a reading was refused, or QuoteRefusal::None when AcceptQuote took it;
// `value` is what ReadQuoteFile gave (std::nullopt: not opened).
QuoteRefusal RefusalOf(const QuoteFileFacts& facts, std::optional<double> value);

// Notes a tick's reading of pair `pair` at UTC second `now`: a modification
// time or a first line other than the last ones seen count as a change.
void RecordQuoteReading(int pair, const QuoteFileFacts& facts, QuoteRefusal refusal, double value,
                        std::int64_t now);

enum class FeedState { Fresh, Stale, Refused };

// A pair's state at UTC second `now`, when the market is open or not:
// refused wins over stale, and nothing is stale while the market is closed.
FeedState PairFeedState(int pair, std::int64_t now, bool market_open);

}  // namespace halyard
