// The live watch on the core's records.
#include "alert/live.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/files.h"
#include "common/headless_monitor.h"
#include "display/events.h"
#include "display/ids.h"
#include "headless/display_headless.h"
#include "market/freshness.h"
#include "market/market_hours.h"
#include "shared/clock.h"

namespace halyard::alert {

// Starts the monitor's core in the feed folder, then turns each timer tick into the figures the
// rules are judged on. StartLiveWatch must succeed before the first TickLive, which reads the
// core's global state. It changes the working folder of the whole process, so a caller has to read
// its relative paths, or make them absolute, beforehand.
void StartLiveWatch(const std::string& dir, std::int32_t reference) {
    if (::chdir(dir.c_str()) != 0) {
        throw StartFailure{"--dir '" + dir + "': " + std::strerror(errno)};
    }
    try {
        common::StartHeadlessMonitor(dir);
        common::ChooseDayAndGoLive(reference, dir);
    } catch (const common::InputError& error) {
        // The monitor's own box, when it showed one (a history file it
        // could not open); else the list that has no such entry.
        const std::vector<headless::Message>& shown = headless::Messages();
        throw StartFailure{shown.empty() ? error.message : shown.front().text};
    }
}

TickFigures TickLive(std::int64_t clock, const PairSet& moves) {
    TickFigures figures;
    // A copy taken before the dispatch, because the tick may change the global Anchors and
    // CompareAnchors needs both sides.
    const AnchorTracker before = Anchors;
    figures.utc = ReadUtcSeconds();
    DispatchEvent(EventKind::TimerTick, kTickTimer, 0);
    figures.clock = clock;
    // Read after the dispatch, so that the labels already show this tick's figures.
    ReadShownFigures(figures, moves);
    figures.anchor_count = common::CompareAnchors(before, Anchors, figures.anchors);
    figures.live = true;
    figures.market_open = ForexMarketOpen(figures.utc);
    for (const PairSlot& pair : PairTable) {
        const QuoteFreshness& record = Freshness[pair.index];
        figures.refused[pair.index] = record.refusal != QuoteRefusal::None;
        figures.seen[pair.index] = record.seen;
        figures.changed_at[pair.index] = record.changed_at;
    }
    return figures;
}

}  // namespace halyard::alert
