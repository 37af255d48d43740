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

#include "feeder/dates.h"
#include "feeder/files.h"
#include "feeder/history.h"
#include "feeder/market_time.h"
#include "feeder/minute_bars.h"
#include "feeder/recording.h"
#include "feeder/walk.h"
#include "log/file_writer.h"

namespace halyard::feeder {

namespace {

namespace fs = std::filesystem;

struct PairBars {
    std::vector<DayClose> history;    // newest first
    std::vector<TimedPrice> session;  // in time order
};

// The bar file of a pair: SYMBOL.csv or SYMBOL.txt, in upper or lower case.
std::optional<std::string> FindBarFile(const std::string& folder, std::string_view symbol) {
    std::string lower(symbol);
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    for (const std::string& name : {std::string(symbol), lower}) {
        for (const char* extension : {".csv", ".txt"}) {
            const std::string path = PathIn(folder, name + extension);
            if (Exists(path)) return path;
        }
    }
    return std::nullopt;
}

PairBars ReadBars(const Options& options, const PairSlot& pair) {
    const std::optional<std::string> path = FindBarFile(options.source, pair.symbol);
    if (!path) {
        throw InputError{options.source + ": no minute-bar file for " + std::string(pair.symbol) +
                         " (" + std::string(pair.symbol) + ".csv or .txt)"};
    }
    std::optional<FileReader> file = FileReader::Open(*path, 1 << 16);
    if (!file) throw InputError{*path + ": cannot be opened for reading"};
    const std::int64_t start = SessionStart(options.day), end = SessionEnd(options.day);
    DailyCloses closes;
    PairBars bars;
    std::string text;
    bool too_long = false;
    std::int64_t previous = INT64_MIN;
    for (std::uint64_t line = 1; ReadRecordingLine(*file, text, too_long) == LineStatus::Line;
         ++line) {
        const auto fail = [&](const std::string& what) {
            throw InputError{*path + ", line " + std::to_string(line) + ": " + what};
        };
        if (text.empty()) continue;
        // A header line of column names may open the file.
        if (line == 1 && !(text[0] >= '0' && text[0] <= '9')) continue;
        if (too_long) fail("the line is longer than " + std::to_string(kMaxRecordingLine));
        auto parsed = ParseBarLine(text);
        if (auto* error = std::get_if<std::string>(&parsed)) fail(*error);
        MinuteBar& bar = std::get<MinuteBar>(parsed);
        if (bar.utc_seconds < previous) fail("the time goes back before the line before");
        previous = bar.utc_seconds;
        if (bar.utc_seconds >= end) break;  // the rest is after the session
        if (bar.utc_seconds < start) {
            closes.Add(bar.utc_seconds, bar.close);
        } else {
            bars.session.push_back({bar.utc_seconds, std::move(bar.close)});
        }
    }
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
    WriteHistoryFiles(options.dir, history);
    if (!WriteFileAtomically(options.out, recording, FileSync::None)) {
        throw Failure{"cannot write '" + options.out + "': " + std::strerror(errno)};
    }
    std::printf("halyard-feeder: history of %zu days before %s in %s; the session in %s\n",
                history[0].size(), IsoDateText(options.day).c_str(), options.dir.c_str(),
                options.out.c_str());
    return 0;
}

}  // namespace halyard::feeder
