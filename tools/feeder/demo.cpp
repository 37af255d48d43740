// The demo walk: it writes the 14 history files (unless they are there
// already) and then keeps the 14 quote files fresh, rewriting each one every
// interval with a price that moves by a small random step. Frozen pairs are
// written once and then left alone, as a feeder that stopped would.
#include "feeder/demo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "common/files.h"
#include "common/history.h"
#include "common/walk.h"
#include "feeder/demo_history.h"
#include "feeder/ticks.h"
#include "market/file_names.h"

namespace halyard::feeder {

using namespace common;  // the feeder is built on the tools' shared pieces

namespace {

// The latest close of a history file: its first line from the 12th
// character on, when that makes a usable price.
std::optional<double> LatestClose(const std::string& dir, int pair) {
    std::FILE* file = std::fopen(PathIn(dir, HistoryFileName(pair)).c_str(), "rb");
    if (!file) return std::nullopt;
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read || std::strlen(line) < 12) return std::nullopt;
    char* end = nullptr;
    const double close = std::strtod(line + 11, &end);
    if (end == line + 11 || !(close > 0.0 && close < 500.0)) return std::nullopt;
    return close;
}

// The live walk starts from the latest closes of the six dollar pairs in
// the history files of the folder, when they all hold one, so that the
// quotes follow on from files that were already there; otherwise from the
// end of the history just made.
Walk StartLiveWalk(const std::string& dir, const Walk& latest) {
    double start[kCurrencyCount];
    for (int c = 0; c < kCurrencyCount; ++c) start[c] = latest.value[c];
    double from_files[kCurrencyCount] = {1.0};
    bool complete = true;
    for (int p = 0; p < kPairCount; ++p) {
        const PairLegs legs = LegsOf(p);
        if (legs.base != USD && legs.quote != USD) continue;
        const std::optional<double> close = LatestClose(dir, p);
        complete = close.has_value();
        if (!complete) break;
        if (legs.quote == USD) {
            from_files[legs.base] = *close;
        } else {
            from_files[legs.quote] = 1.0 / *close;
        }
    }
    if (complete) {
        for (int c = 0; c < kCurrencyCount; ++c) start[c] = from_files[c];
    }
    return StartWalk(start, kLiveLow, kLiveHigh);
}

// The quote files of the pairs that are not frozen (all of them when `all`).
void WriteQuotes(const Options& options, const Walk& walk, bool all) {
    for (int p = 0; p < kPairCount; ++p) {
        if (!all && options.frozen[p]) continue;
        WriteQuoteFile(options.dir, p, PriceText(PricePoints(walk, p), DecimalsOf(p)));
    }
}

}  // namespace

int RunDemo(const Options& options, const sigset_t& stop_signals) {
    // Two streams, so that the quotes of a seed do not depend on --days.
    Random history_random(options.seed);
    Random live_random(options.seed ^ 0x5155f7e5c0ffee11ULL);
    const Walk latest = WriteDemoHistory(options, history_random);
    Walk walk = StartLiveWalk(options.dir, latest);
    const double tick_pull = kDailyPull * kTickScale * kTickScale;
    Step(walk, live_random, kOpeningScale, 0.0);
    WriteQuotes(options, walk, true);
    if (options.ticks && *options.ticks == 0) return 0;

    std::printf("halyard-feeder: quotes in %s every %llu ms; Ctrl+C stops\n", options.dir.c_str(),
                static_cast<unsigned long long>(options.interval_ms));
    std::fflush(stdout);
    const std::int64_t interval = static_cast<std::int64_t>(options.interval_ms) * 1000000;
    std::int64_t deadline = NowNs();
    for (std::uint64_t tick = 0; !options.ticks || tick < *options.ticks; ++tick) {
        deadline += interval;
        if (!WaitUntil(deadline, stop_signals)) break;
        // After a long stall (a suspended machine) start the beat afresh
        // instead of catching up in a burst.
        const std::int64_t now = NowNs();
        if (now - deadline > interval) deadline = now;
        // Frozen pairs still take their steps, so that freezing one leaves
        // the others' prices as they would be.
        Step(walk, live_random, kTickScale, tick_pull);
        WriteQuotes(options, walk, false);
    }
    return 0;
}

}  // namespace halyard::feeder
