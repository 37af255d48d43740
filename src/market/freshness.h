// How fresh each pair's quote is: when its quote file last changed, and
// whether its last reading was refused and why. Read by the window's feed
// marks; never by any figure. The market's hours are in market_hours.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "market/pairs.h"
#include "market/quote_file.h"
#include "market/text_rules.h"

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

// A first line kept in its record: at most 255 characters held in place,
// so that keeping a tick's line copies its bytes and allocates nothing.
class KeptLine {
  public:
    void Assign(std::string_view text) {
        size_ = std::min(text.size(), bytes_.size());
        // copy_n, not memcpy: an empty view may hold no pointer at all.
        std::copy_n(text.data(), size_, bytes_.data());
    }
    void Clear() { size_ = 0; }
    std::string_view View() const { return {bytes_.data(), size_}; }

  private:
    std::array<char, kMaxTextLength> bytes_{};
    std::size_t size_ = 0;
};

// The freshness record of one pair.
struct QuoteFreshness {
    bool seen = false;   // a tick has opened the file since Real-Time Mode was switched on
    bool taken = false;  // a tick has taken a reading since start-up
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
    KeptLine line;  // the first line last seen
    // UTC seconds of the last change: the file's own time at the first
    // reading, then the tick that saw the file change.
    std::int64_t changed_at = 0;
    QuoteRefusal refusal = QuoteRefusal::None;  // of the last reading
    KeptLine refused_line;                      // the first line of the refused reading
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
// Inline, since every tick asks it of all 14 readings; ZeroReadingOf tells
// what the first line of a reading of 0 or below held instead of a price.
QuoteRefusal ZeroReadingOf(std::string_view line);
inline QuoteRefusal RefusalOf(const QuoteFileFacts& facts, std::optional<double> value) {
    if (!value || !facts.opened || facts.read_failed) return QuoteRefusal::CannotRead;
    if (facts.bytes == 0) return QuoteRefusal::Empty;
    const QuoteRefusal refusal = TestQuote(*value);
    return refusal == QuoteRefusal::NotAbove0 ? ZeroReadingOf(facts.line) : refusal;
}

// Notes a tick's reading of pair `pair` at UTC second `now`: a modification
// time or a first line other than the last ones seen count as a change. The
// first reading since start-up or since Real-Time Mode was switched on
// takes the file's modification time as the time of its last change (a
// time in the future counts as now), so that old files show their age at
// once.
void RecordQuoteReading(int pair, const QuoteFileFacts& facts, QuoteRefusal refusal,
                        std::int64_t now);

enum class FeedState { Fresh, Stale, Refused };

// A pair's state at UTC second `now`, when the market is open or not:
// refused wins over stale, and nothing is stale while the market is closed.
FeedState PairFeedState(int pair, std::int64_t now, bool market_open);

}  // namespace halyard
