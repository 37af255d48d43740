// --import-m1: builds a folder's history files and a recording of one
// session from minute-bar files.
#pragma once

#include "feeder/options.h"

namespace halyard::feeder {

// Reads all 14 bar files first (an InputError names the file and line, and
// nothing is written), then writes the history files and the recording; 0.
int RunImportM1(const Options& options);

}  // namespace halyard::feeder
