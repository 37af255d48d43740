// The demo's made-up history files, walked back from the latest trading day.
#pragma once

#include "common/walk.h"
#include "feeder/options.h"

namespace halyard::feeder {

// The demo's history: every pair's files that are missing from the folder
// (all of them when forced), made by walking back from the last trading day
// before today. Returns the walk as it stood on that latest day.
common::Walk WriteDemoHistory(const Options& options, common::Random& random);

}  // namespace halyard::feeder
