// How fresh each pair's quote is: when its quote file last changed, and
// whether its last reading was refused and why. Read by the window's feed
// marks; never by any figure. The market's hours are in market_hours.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "market/pairs.h"
#include "market/quote_file.h"

namespace halyard {

// The two ages after which a quote file that has not changed, while the
// market is open (ForexMarketOpen), counts as stale. The window's mark
// follows every tick and goes again with the next rewrite, so it may speak
// early: a live feeder rewrites within a few seconds, and a pair that does
// not move for 30 s is worth a look.
constexpr std::int64_t kStaleAfterSeconds = 30;
// halyard-check looks once, and an old file is an error that fails its run
// (exit code 1): it waits four times as long, so that a pair resting in a
// quiet minute does not fail a check of a feeder that is running.
constexpr std::int64_t kCheckStaleAfterSeconds = 120;

// Whether a quote file unchanged for `age` seconds is stale after
// `threshold` seconds: from the threshold itself on.
constexpr bool StaleAfter(std::int64_t age, std::int64_t threshold) {
    return age >= threshold;
}

// Why the last reading of a quote file was not taken.
enum class QuoteRefusal {
    None,         // taken
    CannotRead,   // the file could not be opened or read
    Empty,        // the file held no bytes
    NotBelow500,  // the reading was 500 or more
    NotAbove0,    // the reading was 0 or less
    RoundsTo0,    // above 0, but too small to be stored as a quote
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
