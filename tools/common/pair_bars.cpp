// A pair's bars from all its files in time order: streamed while they come
// in order, else held whole and sorted.
#include "common/pair_bars.h"

#include <algorithm>

#include "common/bar_files.h"
#include "common/dates.h"
#include "common/files.h"
#include "common/market_time.h"

namespace halyard::common {

namespace {

constexpr std::int64_t kHour = 3600;
// A gap this long is a weekend: the bar after it opens a week.
constexpr std::int64_t kWeekendGap = 36 * kHour;

// "YYYY-MM-DD HH:MM UTC".
std::string UtcMinuteText(std::int64_t utc_seconds) {
    const std::string text = UtcTimeText(utc_seconds * 1000);
    return text.substr(0, 10) + " " + text.substr(11, 5) + " UTC";
}

// Where a bar came from, for the messages that name two lines.
struct Place {
    std::size_t source = 0;
    std::uint64_t line = 0;
};

std::string PlaceText(const std::vector<BarSource>& sources, const Place& place) {
    return sources[place.source].Name() + ", line " + std::to_string(place.line);
}

[[noreturn]] void TwoPrices(const std::vector<BarSource>& sources, std::int64_t utc_seconds,
                            const Place& first, const Place& again) {
    const std::string other = first.source == again.source ? "on line " + std::to_string(first.line)
                                                           : "in " + PlaceText(sources, first);
    throw InputError{PlaceText(sources, again) + ": the minute " + UtcMinuteText(utc_seconds) +
                     " is also " + other + ", with other prices"};
}

// Counts the weeks whose first bar opens more than an hour from 17:00 New
// York on Sunday, where the market opens.
class WeekOpens {
  public:
    void Add(std::int64_t utc_seconds, const std::vector<BarSource>& sources, const Place& place,
             BarNotes& notes) {
        const bool opens = any_ && utc_seconds - last_ >= kWeekendGap;
        any_ = true;
        last_ = utc_seconds;
        if (opens) Opens(utc_seconds, sources, place, notes);
    }

  private:
    // A bar after a gap, the week's first when the gap is a weekend's: out
    // of Add, so that Add's few steps for every bar stay inline.
    [[gnu::noinline]] static void Opens(std::int64_t utc_seconds,
                                        const std::vector<BarSource>& sources, const Place& place,
                                        BarNotes& notes) {
        const std::int64_t day = SessionDay(utc_seconds);
        if (Weekday(day) != 1) return;  // a holiday's gap, not a weekend's
        ++notes.weeks;
        const std::int64_t open = SessionEnd(day - 1);
        if (utc_seconds - open <= kHour && open - utc_seconds <= kHour) return;
        if (notes.weeks_off++ == 0) {
            notes.first_off = PlaceText(sources, place) + ": " + UtcMinuteText(utc_seconds);
        }
    }

    bool any_ = false;
    std::int64_t last_ = 0;
};

// A bar held for sorting: its close's text is kept in one string for all.
struct HeldBar {
    MinuteBar bar;
    std::size_t close_at = 0;
    Place place;
};

// Every bar of the sources, sorted by time (a minute's bars in the order
// read), then each minute once to `each`.
void GiveSorted(const std::vector<BarSource>& sources, const std::optional<Zone>& zone,
                BarNotes& notes, const std::function<bool(MinuteBar&)>& each) {
    std::vector<HeldBar> held;
    std::string closes;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        ReadBarSource(sources[s], zone, notes, [&](MinuteBar& bar, std::uint64_t line) {
            held.push_back({bar, closes.size(), {s, line}});
            closes += bar.close;
            return true;
        });
    }
    std::stable_sort(held.begin(), held.end(), [](const HeldBar& a, const HeldBar& b) {
        return a.bar.utc_seconds < b.bar.utc_seconds;
    });
    WeekOpens weeks;
    for (std::size_t i = 0; i < held.size(); ++i) {
        HeldBar& one = held[i];
        if (i > 0 && held[i - 1].bar.utc_seconds == one.bar.utc_seconds) {
            // held[i - 1] is the first of this minute: a repeat is only
            // ever compared with it, and an equal one is never given.
            if (held[i - 1].bar.prices != one.bar.prices) {
                TwoPrices(sources, one.bar.utc_seconds, held[i - 1].place, one.place);
            }
            one.place = held[i - 1].place;
            one.bar.prices = held[i - 1].bar.prices;
            continue;
        }
        one.bar.close = std::string_view(closes).substr(one.close_at, one.bar.close.size());
        weeks.Add(one.bar.utc_seconds, sources, one.place, notes);
        if (!each(one.bar)) return;
    }
}

}  // namespace

void ReadPairBars(const std::string& folder, std::string_view symbol,
                  const std::optional<Zone>& zone, BarNotes& notes,
                  const std::function<void()>& start_over,
                  const std::function<bool(MinuteBar&)>& each) {
    ReadPairBars(FindBarSources(folder, symbol), zone, notes, start_over, each);
}

void ReadPairBars(const std::vector<BarSource>& sources, const std::optional<Zone>& zone,
                  BarNotes& notes, const std::function<void()>& start_over,
                  const std::function<bool(MinuteBar&)>& each) {
    for (const BarSource& source : sources) notes.sources.push_back(source.Name());
    const std::size_t notes_before = notes.lines.size();
    WeekOpens weeks;
    std::int64_t last = INT64_MIN;
    std::array<double, 4> last_prices{};
    Place last_place;
    bool stopped = false, out_of_order = false;
    for (std::size_t s = 0; s < sources.size() && !out_of_order; ++s) {
        ReadBarSource(sources[s], zone, notes, [&](MinuteBar& bar, std::uint64_t line) {
            const Place place{s, line};
            if (bar.utc_seconds < last) {
                out_of_order = true;
                return false;
            }
            if (bar.utc_seconds == last) {
                if (bar.prices != last_prices)
                    TwoPrices(sources, bar.utc_seconds, last_place, place);
                return true;  // the same bar again
            }
            last = bar.utc_seconds;
            last_prices = bar.prices;
            last_place = place;
            // After the bars wanted the rest is still read, so that a
            // later bar out of order (a month appended again) is seen.
            if (stopped) return true;
            weeks.Add(bar.utc_seconds, sources, place, notes);
            stopped = !each(bar);
            return true;
        });
    }
    if (!out_of_order) return;
    notes.lines.resize(notes_before);
    notes.weeks = notes.weeks_off = 0;
    notes.first_off.clear();
    start_over();
    GiveSorted(sources, zone, notes, each);
}

std::optional<std::string> ZoneWarning(const std::string& folder, std::span<const BarNotes> notes,
                                       const std::optional<Zone>& zone) {
    int weeks = 0, off = 0;
    std::string example;
    for (const BarNotes& pair : notes) {
        weeks += pair.weeks;
        off += pair.weeks_off;
        if (example.empty()) example = pair.first_off;
    }
    if (off == 0 || off * 2 <= weeks) return std::nullopt;
    return folder + ": " + std::to_string(off) + " of the " + std::to_string(weeks) +
           " weeks' first bars are more than an hour from 17:00 New York on Sunday, when the "
           "market opens (" +
           example + "): the time stamps are probably in another zone than " +
           (zone ? "--bars-zone " + ZoneName(*zone) : std::string("their layout's")) +
           " (see --bars-zone)";
}

}  // namespace halyard::common
