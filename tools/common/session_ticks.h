// A recorded session ticked through the headless core as a monitor reading
// the fed folder would have ticked it: one tick each whole second from the
// first quote's to the last one's, each seeing the quotes recorded up to
// the end of its second. Shared by halyard-study day and halyard-alert.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/anchors.h"
#include "market/pairs.h"

namespace halyard::common {

struct SessionQuote {
    std::int64_t ms;  // UTC milliseconds
    int pair;         // PairTable index
    float price;      // as the monitor stores the quote file's reading
};

// Reads and checks a recording whole (an InputError names its file and
// line): its times never go back, and it holds at least one quote. A cut
// last line is left out; `left_out`, when given, takes the warning that
// names it ("" when there was none). With `refused_prices`, a price the
// monitor's range test refuses is kept (as ParseRecordingLine's
// out_of_range), and its tick sees it refused.
std::vector<SessionQuote> ReadSession(const std::string& path, std::string* left_out = nullptr,
                                      bool refused_prices = false);

// The UTC second of a millisecond time, rounded down.
std::int64_t SecondOf(std::int64_t ms);

// A new +anchor (plus) or -anchor that a tick brought: the pair the anchor
// record took. The window logs it as "New +anchor: " or "New -anchor: ".
struct AnchorChange {
    bool plus = true;
    int pair = 0;
};
std::string AnchorRowText(const AnchorChange& change);

// The anchor changes between two states of the tracker, +anchor first, as
// the window logs them. A tick changes a record's name only when it logs a
// new anchor: the silent take of an empty record comes with the reference
// choice, before any tick. Gives how many of `out` it filled.
int CompareAnchors(const AnchorTracker& before, const AnchorTracker& after,
                   std::array<AnchorChange, 2>& out);

// What one tick brought besides the records the core keeps.
struct SessionTick {
    std::int64_t second = 0;  // UTC
    std::array<AnchorChange, 2> anchors{};
    int anchor_count = 0;
    // Whether each pair's latest recorded quote up to this second was
    // refused by the range test (the quote kept is then the one before).
    std::array<bool, kPairCount> refused{};
};

struct SessionSetup {
    std::string history;  // the history folder, absolute
    std::int32_t reference = 0;
    int log_minutes = 15;
};

// Starts the headless monitor in the history folder at the first quote's
// second with that second's quotes in place, picks the Log Timers item,
// chooses the Reference Day entry and switches Real-Time Mode on; then
// ticks every second and calls `each_tick` after each tick, where a caller
// may press the simulator's buttons. The working folder is the history
// folder while it runs. InputErrors as StartHeadlessMonitor and
// ChooseDayAndGoLive give them, and for a folder it cannot enter.
void TickSession(const std::vector<SessionQuote>& quotes, const SessionSetup& setup,
                 const std::function<void(const SessionTick&)>& each_tick);

}  // namespace halyard::common
