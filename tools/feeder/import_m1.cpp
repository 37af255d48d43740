// --import-m1: each pair's bar file is streamed once. The bars before the
// session of --day make that pair's daily closes (the history file); the
// bars of the session, from 17:00 New York the trading day before to 17:00
// on --day, make the recording, which opens at the session's first bar with
// every pair's previous close (when its own first bar comes later) and then
// holds each minute's close where it changed (a pair without a bar in a
// minute keeps its last price).
#include "feeder/import_m1.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/file_set.h"
#include "common/files.h"
#include "common/history.h"
#include "common/market_time.h"
#include "common/minute_bars.h"
#include "common/pair_bars.h"
#include "common/recording.h"
#include "common/walk.h"
#include "market/file_names.h"

namespace halyard::feeder {

using namespace common;  // the feeder is built on the tools' shared pieces

namespace {

namespace fs = std::filesystem;

struct PairBars {
    std::vector<DayClose> history;    // newest first
    std::vector<TimedPrice> session;  // in time order
    BarNotes notes;
};

PairBars ReadBars(const Options& options, const PairSlot& pair) {
    const std::int64_t start = SessionStart(options.day), end = SessionEnd(options.day);
    DailyCloses closes;
    PairBars bars;
    ReadPairBars(
        options.source, pair.symbol, options.bars_zone, bars.notes,
        [&] {
            closes = DailyCloses{};
            bars.session.clear();
        },
        [&](MinuteBar& bar) {
            if (bar.utc_seconds >= end) return false;  // the rest is after the session
            if (bar.utc_seconds < start) {
                closes.AddOnDay(bar.day, bar.close, bar.utc_seconds);
            } else {
                bars.session.push_back({bar.utc_seconds, std::string(bar.close)});
            }
            return true;
        });
    // A pair read from one file is named by it.
    const std::string where = bars.notes.sources.size() == 1
                                  ? bars.notes.sources[0]
                                  : options.source + ": " + std::string(pair.symbol) + "'s " +
                                        std::to_string(bars.notes.sources.size()) + " bar files";
    if (bars.session.empty()) {
        throw InputError{where + ": no bar in the session that ends at 17:00 New York on " +
                         IsoDateText(options.day)};
    }
    bars.history = closes.NewestFirstBefore(options.day);
    if (bars.history.empty()) {
        throw InputError{where + ": no bar before the session of " + IsoDateText(options.day) +
                         ", so its history file would be empty"};
    }
    return bars;
}

std::string Symbols(const std::vector<int>& pairs) {
    std::string text;
    for (const int p : pairs) {
        if (!text.empty()) text += ", ";
        text += PairTable[p].symbol;
    }
    return text;
}

// "HH:MM" in New York of a UTC second.
std::string NewYorkClock(std::int64_t utc_seconds) {
    const std::int64_t local = utc_seconds + NewYorkOffsetSeconds(utc_seconds);
    constexpr std::int64_t kMinutesADay = 1440;
    const std::int64_t minute = FloorDiv(local, 60) % kMinutesADay;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minute / 60),
                  static_cast<int>(minute % 60));
    return text;
}

// A line of the output for each session some pairs' bars stop more than
// 15 minutes before 17:00 New York: its close is an earlier price.
void SayEarlyStops(std::int64_t day, const std::vector<std::pair<int, std::int64_t>>& stops,
                   std::string& out) {
    if (stops.empty()) return;
    out += "halyard-feeder: the session of " + HistoryDateText(day) +
           " stops more than 15 minutes before 17:00 New York for ";
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (i > 0) out += ", ";
        out += std::string(PairTable[stops[i].first].symbol) + " (last bar " +
               NewYorkClock(stops[i].second) + ")";
    }
    out += "; the close is that last bar's\n";
}

// What the output says besides its first line: the days left out of the
// history files and why, the sessions that stop early, and the notes of
// the bar files.
std::string Notes(const Options& options, const std::array<PairBars, kPairCount>& bars,
                  const AlignedCloses& aligned) {
    std::string out;
    if (aligned.before_first > 0) {
        out += "halyard-feeder: the history files start at " + HistoryDateText(aligned.first_day) +
               ", the first day of " + std::string(PairTable[aligned.first_pair].symbol) +
               "'s bars; " + std::to_string(aligned.before_first) +
               " earlier days of the other pairs are left out\n";
    }
    for (const LeftOutDay& day : aligned.left_out) {
        out += "halyard-feeder: " + HistoryDateText(day.day) +
               " is left out of the 14 history files: no bar of " + Symbols(day.lacking) +
               " in that day's session\n";
    }
    for (std::size_t k = 0; k < aligned.closes[0].size(); ++k) {
        std::vector<std::pair<int, std::int64_t>> stops;
        for (int p = 0; p < kPairCount; ++p) {
            const DayClose& close = aligned.closes[p][k];
            if (StopsEarly(close)) stops.emplace_back(p, close.utc_seconds);
        }
        SayEarlyStops(aligned.closes[0][k].day, stops, out);
    }
    std::vector<std::pair<int, std::int64_t>> stops;
    for (int p = 0; p < kPairCount; ++p) {
        const DayClose last{options.day, "", bars[p].session.back().utc_seconds};
        if (StopsEarly(last)) stops.emplace_back(p, last.utc_seconds);
    }
    SayEarlyStops(options.day, stops, out);
    std::array<BarNotes, kPairCount> notes;
    for (int p = 0; p < kPairCount; ++p) {
        notes[p] = bars[p].notes;
        for (const std::string& line : bars[p].notes.lines) out += "halyard-feeder: " + line + "\n";
    }
    if (const std::optional<std::string> warning =
            ZoneWarning(options.source, notes, options.bars_zone)) {
        out += "halyard-feeder: " + *warning + "\n";
    }
    return out;
}

// The recording of the session. Its opening quotes are stamped with the
// time of the session's first bar, not with the session's nominal start:
// a Monday's session starts at Friday 17:00 New York, but its first bar
// comes on Sunday evening, and a replay would wait out the weekend.
std::string Recording(const std::array<PairBars, kPairCount>& bars) {
    std::int64_t start = INT64_MAX;
    for (const PairBars& pair : bars) start = std::min(start, pair.session.front().utc_seconds);
    struct Minute {
        std::int64_t utc_seconds;
        int pair;
        std::string price;
    };
    std::vector<Minute> minutes;
    for (int p = 0; p < kPairCount; ++p) {
        // A pair without a bar in the first minute of trading opens it at
        // its previous close.
        if (bars[p].session.front().utc_seconds > start) {
            minutes.push_back({start, p, bars[p].history.front().price});
        }
        for (const TimedPrice& bar : bars[p].session) {
            minutes.push_back({bar.utc_seconds, p, bar.price});
        }
    }
    std::stable_sort(minutes.begin(), minutes.end(), [](const Minute& a, const Minute& b) {
        return a.utc_seconds < b.utc_seconds;
    });
    std::array<std::string, kPairCount> last;
    std::string text;
    for (const Minute& minute : minutes) {
        std::string price = PriceInDecimals(minute.price, DecimalsOf(minute.pair)).value_or("");
        if (price == last[minute.pair]) continue;
        text += RecordingLine(minute.utc_seconds * 1000, minute.pair, price);
        last[minute.pair] = std::move(price);
    }
    return text;
}

}  // namespace

int RunImportM1(const Options& options) {
    if (IsWeekend(options.day)) {
        throw InputError{"--day " + IsoDateText(options.day) +
                         " is a weekend day; no session ends then"};
    }
    const std::string out_folder = fs::path(options.out).parent_path().string();
    if (::access(out_folder.empty() ? "." : out_folder.c_str(), W_OK | X_OK) != 0) {
        throw InputError{"--out: cannot write in the folder of '" + options.out +
                         "': " + std::strerror(errno)};
    }
    std::array<PairBars, kPairCount> bars;
    for (const PairSlot& pair : PairTable) bars[pair.index] = ReadBars(options, pair);
    const std::string recording = Recording(bars);

    std::array<std::vector<DayClose>, kPairCount> own;
    for (int p = 0; p < kPairCount; ++p) own[p] = bars[p].history;
    const AlignedCloses aligned = AlignByDate(own);
    if (aligned.closes[0].empty()) {
        throw InputError{options.source +
                         ": no day before the session has a close of all 14 pairs, so the "
                         "history files would be empty"};
    }
    // The 15 files take their places together: a stop before that leaves
    // none of them, and one while they are renamed waits for the last.
    FileSet files;
    for (const PairSlot& pair : PairTable) {
        files.Add(PathIn(options.dir, HistoryFileName(pair.index)),
                  HistoryFileText(pair.index, aligned.closes[pair.index]));
    }
    files.Add(options.out, recording);
    files.Place();
    std::printf("halyard-feeder: history of %zu days before %s in %s; the session in %s\n",
                aligned.closes[0].size(), IsoDateText(options.day).c_str(), options.dir.c_str(),
                options.out.c_str());
    std::fputs(Notes(options, bars, aligned).c_str(), stdout);
    return 0;
}

}  // namespace halyard::feeder
