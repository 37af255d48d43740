// The live loop and the run over a recording.
#include "alert/run.h"

#include <time.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "alert/alert_log.h"
#include "alert/announce.h"
#include "alert/live.h"
#include "alert/rules.h"
#include "alert/watch.h"
#include "common/files.h"
#include "common/session_ticks.h"
#include "headless/display_headless.h"
#include "shared/text.h"

namespace halyard::alert {

// Drives a RuleWatch tick by tick in one of two ways: RunLive waits on the clock, and RunRecorded
// is called back by TickSession. Both fill a TickFigures, let the watch turn it into alerts and
// pass these on, to an Announcer or as log lines. The flag is how a stop reaches either of them,
// and they look at it between ticks.
volatile std::sig_atomic_t StopRequested = 0;

namespace {

namespace fs = std::filesystem;

// Thrown from the tick callback to leave TickSession early; RunRecorded catches it and ends as it
// does after the last tick.
struct Stopped {};

}  // namespace

int RunLive(const Options& options) {
    RuleWatch watch(ReadRulesFile(options.rules));
    // Made absolute, and the rules read, before StartLiveWatch changes the working folder.
    const std::string log = fs::absolute(options.log.empty() ? DefaultLogPath() : options.log);
    StartLiveWatch(options.dir, options.reference);
    Announcer announcer(log, options.notify, stderr);
    std::vector<Alert> alerts;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    // The monitor's first tick comes one second after Real-Time Mode is on.
    while (StopRequested == 0) {
        // Counted from the last deadline and not from now, so the time a tick takes does not add
        // up to a drift.
        next.tv_sec += 1;
        // clock_nanosleep is never restarted after a signal: a stop ends the wait.
        while (StopRequested == 0 &&
               clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        if (StopRequested != 0) break;
        timespec now{};
        // With a deadline of 100, waking at 101 keeps the beat, and waking at 102 starts it anew
        // from there.
        clock_gettime(CLOCK_MONOTONIC, &now);
        // After a suspend the ticks go on from now, not in a burst.
        if (now.tv_sec > next.tv_sec + 1) next = now;
        const TickFigures figures = TickLive(now.tv_sec, watch.MovesRead());
        alerts.clear();
        watch.Apply(figures, alerts);
        for (const Alert& alert : alerts) {
            announcer.Announce(watch.Rules()[alert.rule], alert, figures.utc);
        }
    }
    return 0;
}

int RunRecorded(const Options& options, std::FILE* out,
                const std::function<void(std::int64_t second)>& after_tick) {
    RuleWatch watch(ReadRulesFile(options.rules));
    std::string left_out;
    const std::vector<common::SessionQuote> quotes =
        common::ReadSession(options.session, &left_out, true);
    if (!left_out.empty()) std::fputs(ErrorLine("halyard-alert", left_out).c_str(), stderr);
    const common::SessionSetup setup{fs::absolute(options.history).string(), options.reference};
    std::fputs(kLogHeader, out);
    std::vector<Alert> alerts;
    // Kept across ticks, so a move that is not read in one tick holds its last value.
    TickFigures figures;
    try {
        common::TickSession(quotes, setup, [&](const common::SessionTick& tick) {
            if (StopRequested != 0) throw Stopped{};
            figures.utc = tick.second;
            // Cool-downs run in recorded time, however fast the recording is ticked.
            figures.clock = tick.second;
            ReadShownFigures(figures, watch.MovesRead());
            figures.anchors = tick.anchors;
            figures.anchor_count = tick.anchor_count;
            figures.refused = tick.refused;
            alerts.clear();
            watch.Apply(figures, alerts);
            for (const Alert& alert : alerts) {
                std::fputs(LogLine(watch.Rules()[alert.rule], alert, tick.second).c_str(), out);
            }
            if (after_tick) after_tick(tick.second);
        });
    } catch (const Stopped&) {
    } catch (const common::InputError& error) {
        const std::vector<headless::Message>& shown = headless::Messages();
        throw StartFailure{shown.empty() ? error.message : shown.front().text};
    }
    std::fflush(out);
    return 0;
}

}  // namespace halyard::alert
