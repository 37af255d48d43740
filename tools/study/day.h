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
#include "study/results.h"

namespace halyard::study {

// Runs the session through the headless core. Reads the recording (a
// common::InputError names its file and line) and the history folder.
DayRun RunSession(const Options& options);

// The lines of ticks.csv, with its header.
std::string TicksCsv(const std::vector<DayTick>& ticks);

// The whole command: runs, then writes rows.csv, ticks.csv and report.html.
int RunDayCommand(const Options& options);

}  // namespace halyard::study
