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
#include "market/quotes.h"

namespace halyard {

// A quote file that has not changed for this long, while the market is
// open, is stale.
constexpr std::int64_t kStaleAfterSeconds = 30;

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
    bool seen = false;   // a tick has opened the file since Real-Time Mode was switched on
    bool taken = false;  // a tick has taken a reading since start-up
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
    std::string line;  // the first line last seen
    // UTC seconds of the last change: the file's own time at the first
    // reading, then the tick that saw the file change.
    std::int64_t changed_at = 0;
    QuoteRefusal refusal = QuoteRefusal::None;  // of the last reading
    double refused_value = 0;                   // the reading refused by the range test
    std::string refused_line;                   // the first line of the refused reading
};

// Process-wide, in PairTable order; written by RefreshQuotes only.
extern std::array<QuoteFreshness, kPairCount> Freshness;

// Forgets every pair's record (at start-up).
void ResetFreshness();

// Forgets when each quote file last changed, so that the next tick takes
// the age from the files' modification times again: when Real-Time Mode is
// switched on, the files were not followed while it was off.
void ForgetQuoteChanges();

// Why a reading was refused, or QuoteRefusal::None when AcceptQuote took it:
// TestQuote's reason, where a reading of 0 is told apart by its text (an
// empty file or line, no number, a decimal comma). `value` is what
// ReadQuoteFile gave (std::nullopt: not opened).
QuoteRefusal RefusalOf(const QuoteFileFacts& facts, std::optional<double> value);

// Notes a tick's reading of pair `pair` at UTC second `now`: a modification
// time or a first line other than the last ones seen count as a change. The
// first reading since start-up or since Real-Time Mode was switched on
// takes the file's modification time as the time of its last change (a
// time in the future counts as now), so that old files show their age at
// once.
void RecordQuoteReading(int pair, const QuoteFileFacts& facts, QuoteRefusal refusal, double value,
                        std::int64_t now);

enum class FeedState { Fresh, Stale, Refused };

// A pair's state at UTC second `now`, when the market is open or not:
// refused wins over stale, and nothing is stale while the market is closed.
FeedState PairFeedState(int pair, std::int64_t now, bool market_open);

}  // namespace halyard
