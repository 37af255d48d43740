// Watching the quote files for a while: how often each is rewritten, the
// longest wait between two rewrites, and the readings caught half-way.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "market/pairs.h"

namespace halyard::check {

// One look at a quote file.
struct Sample {
    std::int64_t at_ms = 0;  // since the watch began
    bool present = false;
    std::string text;  // its first line, as ReadLine gives it
    // What tells one write from the next even when the text stays the same.
    std::uint64_t inode = 0;
    std::int64_t mtime_ns = 0;
    std::int64_t size = 0;
};

// A reading that was not a whole price: an empty file, or the start of the
// reading before or after it.
struct TornRead {
    std::int64_t at_ms = 0;
    std::string read;
    std::string whole;  // the reading it is the start of ("" for an empty file)
};

struct PairWatch {
    int rewrites = 0;
    std::int64_t longest_gap_ms = 0;  // between two rewrites, or a rewrite and an end of the watch
    std::vector<TornRead> torn;
};

struct WatchResult {
    std::int64_t seconds = 0;
    std::array<PairWatch, kPairCount> pairs;
};

// What a series of looks at one file shows; `duration_ms` is the length of
// the whole watch.
PairWatch AnalyseSamples(const std::vector<Sample>& samples, std::int64_t duration_ms);

// Looks at the 14 quote files of the working directory every 100 ms for
// `seconds`; with `progress`, a progress line on standard error.
WatchResult WatchQuotes(std::int64_t seconds, bool progress);

}  // namespace halyard::check
