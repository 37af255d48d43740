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
};

PairBars ReadBars(const Options& options, const PairSlot& pair) {
    const std::optional<std::string> path = FindBarFile(options.source, pair.symbol);
    if (!path) {
        throw InputError{options.source + ": no minute-bar file for " + std::string(pair.symbol) +
                         " (" + std::string(pair.symbol) + ".csv or .txt)"};
    }
    const std::int64_t start = SessionStart(options.day), end = SessionEnd(options.day);
    DailyCloses closes;
    PairBars bars;
    ReadBarFile(*path, [&](MinuteBar& bar) {
        if (bar.utc_seconds >= end) return false;  // the rest is after the session
        if (bar.utc_seconds < start) {
            closes.AddOnDay(bar.day, bar.close);
        } else {
            bars.session.push_back({bar.utc_seconds, std::string(bar.close)});
        }
        return true;
    });
    if (bars.session.empty()) {
        throw InputError{*path + ": no bar in the session that ends at 17:00 New York on " +
                         IsoDateText(options.day)};
    }
    bars.history = closes.NewestFirstBefore(options.day);
    if (bars.history.empty()) {
        throw InputError{*path + ": no bar before the session of " + IsoDateText(options.day) +
                         ", so its history file would be empty"};
    }
    return bars;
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

    std::array<std::vector<DayClose>, kPairCount> history;
    for (int p = 0; p < kPairCount; ++p) history[p] = std::move(bars[p].history);
    // The 15 files take their places together: a stop before that leaves
    // none of them, and one while they are renamed waits for the last.
    FileSet files;
    for (const PairSlot& pair : PairTable) {
        files.Add(PathIn(options.dir, HistoryFileName(pair.index)),
                  HistoryFileText(pair.index, history[pair.index]));
    }
    files.Add(options.out, recording);
    files.Place();
    std::printf("halyard-feeder: history of %zu days before %s in %s; the session in %s\n",
                history[0].size(), IsoDateText(options.day).c_str(), options.dir.c_str(),
                options.out.c_str());
    return 0;
}

}  // namespace halyard::feeder
