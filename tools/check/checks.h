// The checks of a feed folder: pure functions from what was read (and, with
// a watch, what was seen) to one row per pair and a list of findings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/folder.h"
#include "check/watch.h"
#include "market/pairs.h"

namespace halyard::check {

// An error gives a wrong or missing figure in the monitor; a warning
// changes no figure.
enum class Severity { Error, Warning };

constexpr int kEveryPair = kPairCount;

struct Finding {
    Severity severity = Severity::Error;
    int rank = 0;      // how serious within its severity: lower first
    int pair = -1;     // the pair whose file it names, -1 for the folder as a whole
    std::string file;  // the file it names, "" for the folder as a whole
    int line = 0;      // the line it names (from 1), 0 for the whole file
    std::string text;  // one line in plain words
    // About the history files or how they line up, rather than the quote
    // files (their contents, their age, a watch of them).
    bool history = false;
};

struct PairRow {
    std::string symbol;
    bool history_opened = false;
    int lines = 0;            // history lines read, at most 499
    bool more_lines = false;  // the file has more than the 499 lines read
    std::string newest, oldest;
    int depth = 0;  // days from line 1 on with a close: where this file stops the common depth
    bool limits = false;  // this file is one of those that stop it
    bool quote_opened = false;
    double quote = 0;  // as the monitor reads it
    std::optional<std::int64_t> age_s;
    std::string verdict;  // "ok", "warning" or "error"
};

struct Report {
    std::array<PairRow, kPairCount> rows;
    std::vector<Finding> findings;  // most serious first
    int common_days = 0;            // CommonDepth + 1: the days the Reference Day list offers
    std::string summary;            // the common depth in one line
    std::optional<WatchResult> watch;
};

// The moment of the check: the wall clock in UTC seconds, and whether the
// market trades then (ForexMarketOpen, as the window's feed marks have it):
// while it is closed, quote files may rest. An old quote file is one left
// alone for kCheckStaleAfterSeconds (market/freshness.h) or more.
struct CheckTime {
    std::int64_t now = 0;
    bool market_open = true;
};

// The moment `now` with the market's hours at that moment.
CheckTime CheckTimeAt(std::int64_t now);

// A quote further than this from the pair's newest close is reported.
constexpr double kQuoteDistancePercent = 5.0;

Report CheckFolder(const Folder& folder, const CheckTime& when,
                   const std::optional<WatchResult>& watch = std::nullopt);

// 0 when the monitor will work as meant, 1 when some figure will be wrong
// or missing.
int ExitCode(const Report& report);

// A price read from a file, as the monitor stores it (the nearest 32-bit
// float, in its shortest form); beyond the float range, in six digits.
std::string PriceText(double value);

// How long ago, in plain words: "45 s", "12 min", "3 h", "2 days".
std::string AgeText(std::int64_t seconds);

}  // namespace halyard::check
