// The live watch: the headless core started in the feed folder as the
// monitor starts there, Reference Day entry N chosen and Real-Time Mode on,
// then the monitor's own timer tick once a second.
#pragma once

#include <cstdint>
#include <string>

#include "alert/watch.h"

namespace halyard::alert {

// The monitor could not start in the folder: its own message, exit code 1.
struct StartFailure {
    std::string message;
};

// Makes `dir` the working folder (the monitor reads its files there) and
// starts the core in it. A StartFailure for a folder it cannot enter, a
// history file the monitor could not open (its message box's text) or an
// entry past the Reference Day list.
void StartLiveWatch(const std::string& dir, std::int32_t reference);

// One tick of the monitor's timer (the quote files read, the figures, the
// anchors, the freshness record), and what the rules see of it. `clock` is
// the second the cool-downs run on; the tick's UTC second is the core's
// clock. Only the moves of the pairs in `moves` are read.
TickFigures TickLive(std::int64_t clock, const PairSet& moves);

}  // namespace halyard::alert
