// halyard-study day: a recorded session as the monitor would have shown it,
// one tick per whole second of recorded time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/ranking.h"
#include "log/event_log.h"
#include "market/pairs.h"
#include "study/options.h"

namespace halyard::study {

struct DayTick {
    std::int64_t second;  // UTC
    BiasSnapshot biases;
    std::array<std::int32_t, kPairCount> moves;  // PairTable order
    std::array<int, kPairCount> ranking;         // the pair of each row, top first
    std::string profit;                          // the profit box's text
};

// A row the anchor tracker added, at the tick that added it.
struct AnchorMark {
    std::int64_t second;
    std::int32_t anchor_bias;
    std::string row;
};

struct DayRun {
    std::vector<DayTick> ticks;
    std::vector<AnchorMark> anchors;
    std::vector<LogRow> rows;        // newest first, as Save Log writes them
    std::int64_t open_second = -1;   // the Buy or Sell, -1 when none
    std::int64_t close_second = -1;  // the Close, -1 when none
    int direction = 0;               // +1 bought, -1 sold
};

// Runs the session through the headless core. Reads the recording (a
// common::InputError names its file and line) and the history folder.
DayRun RunSession(const Options& options);

// The lines of ticks.csv, with its header.
std::string TicksCsv(const std::vector<DayTick>& ticks);

// The whole command: runs, then writes rows.csv, ticks.csv and report.html.
int RunDayCommand(const Options& options);

}  // namespace halyard::study
