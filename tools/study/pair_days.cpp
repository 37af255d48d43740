// A pair's sessions from its minute bars, streamed: nothing of a bar is
// kept but its effect on the day's close and on the quotes at the moments.
#include "study/pair_days.h"

#include <algorithm>

#include "common/history.h"
#include "common/market_time.h"
#include "common/minute_bars.h"
#include "common/walk.h"
#include "market/quote_file.h"
#include "market/text_rules.h"
#include "shared/numbers.h"

namespace halyard::study {

float MonitorPrice(std::string_view close, double value, int decimals, std::string& scratch) {
    // A close already in its decimals (its only point that many places from
    // its end, no leading zero) is the text the monitor would read.
    const auto places = static_cast<std::size_t>(decimals);
    if (close.size() > places + 1 && close[close.size() - places - 1] == '.' &&
        (close[0] != '0' || close.size() == places + 2)) {
        return NarrowToFloat(value);
    }
    if (!common::PriceInDecimalsInto(close, decimals, scratch)) return 0;
    return NarrowToFloat(ParseNumber(scratch));
}

PairDays ReadPairDays(const std::vector<common::BarSource>& sources,
                      const std::optional<common::Zone>& zone, common::BarNotes& notes, int pair,
                      const std::vector<std::int64_t>& days, const std::vector<int>& before_end) {
    PairDays out;
    const std::size_t moments = before_end.size();
    const auto clear = [&] {
        out.closes.clear();
        out.has_bar.assign(days.size(), false);
        out.last_bar.assign(days.size(), 0);
        out.quotes.assign(days.size() * moments, 0.0f);
    };
    clear();
    if (days.empty()) return out;
    const std::int64_t first_start = common::SessionStart(days.front());
    const std::int64_t last_end = common::SessionEnd(days.back());
    const int decimals = common::DecimalsOf(pair);

    // The close of the last session before `day`; 0 when there is none
    // (the day then counts as one the pair lacks).
    const auto close_before = [&out](std::int64_t day) {
        const auto it = std::lower_bound(
            out.closes.begin(), out.closes.end(), day,
            [](const SessionClose& close, std::int64_t d) { return close.day < d; });
        return it == out.closes.begin() ? 0.0f : std::prev(it)->close;
    };
    // The quote held: that of run day `held_day` (or, before a bar of the
    // day came, the close before it).
    std::size_t held_day = SIZE_MAX;
    float held = 0;
    const auto quote_of = [&](std::size_t d) {
        return d == held_day ? held : close_before(days[d]);
    };
    // Day d's moments before k are set, and the next is at `next`; set
    // those before `t`.
    std::size_t d = 0, k = 0;
    const auto moment = [&] {
        return d == days.size() || moments == 0
                   ? INT64_MAX
                   : common::SessionEnd(days[d]) - std::int64_t{before_end[k]} * 60;
    };
    std::int64_t next = moment();
    const auto set_moments_before = [&](std::int64_t t) {
        for (; next < t; next = moment()) {
            out.quotes[d * moments + k] = quote_of(d);
            if (++k == moments) {
                k = 0;
                ++d;
            }
        }
    };

    std::string scratch;
    std::size_t bar_day = 0;  // the run day of the bars from the first session on
    // Bars out of time order are given again from the first, sorted.
    const auto start_over = [&] {
        clear();
        held_day = SIZE_MAX;
        held = 0;
        d = k = bar_day = 0;
    };
    common::ReadPairBars(sources, zone, notes, start_over, [&](common::MinuteBar& bar) {
        if (bar.utc_seconds >= last_end) return false;
        const float price = MonitorPrice(bar.close, bar.prices[common::kClose], decimals, scratch);
        if (out.closes.empty() || out.closes.back().day != bar.day) {
            out.closes.push_back({bar.day, price});
        } else {
            out.closes.back().close = price;
        }
        if (bar.utc_seconds < first_start) return true;
        set_moments_before(bar.utc_seconds);
        while (days[bar_day] < bar.day) ++bar_day;
        if (held_day != bar_day) {
            held = close_before(days[bar_day]);
            held_day = bar_day;
        }
        if (AcceptQuote(price)) held = price;
        out.has_bar[bar_day] = true;
        out.last_bar[bar_day] = bar.utc_seconds;
        return true;
    });
    set_moments_before(INT64_MAX);
    return out;
}

}  // namespace halyard::study
