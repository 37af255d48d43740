// The freshness record of the quote files and the market's trading hours.
#include "market/freshness.h"

#include <chrono>

#include "market/quotes.h"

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

bool ForexMarketOpen(std::int64_t utc) {
    using namespace std::chrono;
    // Years 1970 to 9999 keep every calendar step in range; a clock outside
    // them is taken at the nearest end.
    constexpr std::int64_t kLast = 253402300799;  // 9999-12-31 23:59:59
    const sys_seconds t{seconds{utc < 0 ? 0 : utc > kLast ? kLast : utc}};
    const year y = year_month_day{floor<days>(t)}.year();
    // 02:00 local time: 07:00 UTC on standard time, 06:00 UTC on summer time.
    const sys_seconds summer_from = sys_days{y / March / Sunday[2]} + hours{7};
    const sys_seconds summer_until = sys_days{y / November / Sunday[1]} + hours{6};
    const bool summer = t >= summer_from && t < summer_until;
    const sys_seconds local = t - hours{summer ? 4 : 5};
    const sys_days day = floor<days>(local);
    const seconds time_of_day = local - day;
    const weekday w{day};
    if (w == Saturday) return false;
    if (w == Sunday) return time_of_day >= hours{17};
    if (w == Friday) return time_of_day < hours{17};
    return true;
}

FeedState PairFeedState(int pair, std::int64_t now, bool market_open) {
    const QuoteFreshness& record = Freshness[pair];
    if (record.refusal != QuoteRefusal::None) return FeedState::Refused;
    if (!record.seen || !market_open) return FeedState::Fresh;
    // Clock readings stay within +-2^57 (mktime of any int year), so the
    // difference cannot overflow.
    return now - record.changed_at >= kStaleAfterSeconds ? FeedState::Stale : FeedState::Fresh;
}

}  // namespace halyard
