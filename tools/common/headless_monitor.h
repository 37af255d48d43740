// The monitor's core on the headless window, driven as a user drives the
// window: start-up in the history folder, a Reference Day choice, Real-Time
// Mode, the simulator's buttons, and ticks on quotes handed in.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/ranking.h"
#include "market/pairs.h"

namespace halyard::common {

// The local date and time of a UTC second, which the log rows take in
// place of the wall clock.
void SetClockTo(std::int64_t utc_second);

// Starts as the monitor does in the current folder (the same reset, the
// same reading of the history and quote files, the Reference Day list and
// "Started DO Rizaziz") at the clock's moment. A history file that cannot
// be opened is an InputError naming `folder` and the file.
void StartHeadlessMonitor(const std::string& folder);

// The same start-up on history texts in memory (one history file's bytes
// per pair, read with the core's history reader) and opening quotes,
// instead of the files of a folder: the backtest's start of every day.
void StartHeadlessMonitorOn(const std::array<std::string_view, kPairCount>& history_texts,
                            const Quotes& quotes);

// The Log Timers item of `minutes` (60, 30, 15, 10 or 5).
void PickLogMinutes(int minutes);

// Chooses Reference Day entry `index` as a user would, and switches
// Real-Time Mode on; an InputError when the list has no such entry.
void ChooseDayAndGoLive(std::int32_t index, const std::string& folder);

// A user's click on a button of the simulator: nothing when it is disabled.
void ClickButton(int id);

// What the window shows after a tick, as the labels hold it.
struct Shown {
    std::array<std::int32_t, kPairCount> moves{};  // in PairTable order
    std::array<int, kPairCount> ranking{};         // the pair of each row, top first
    std::string profit;                            // the profit box
};
Shown ReadWindow();

}  // namespace halyard::common
