// The names of the two input files of a pair, in the working directory:
// SYMBOL.csv (the history) and SYMBOL_RT.csv (the quote the feeder writes).
#pragma once

#include <array>
#include <string>

#include "market/pairs.h"

namespace halyard {

// The history file name of a pair (PairTable index).
const std::string& HistoryFileName(int pair);

// The quote file name of a pair (PairTable index).
const std::string& QuoteFileName(int pair);

// The 14 quote file names, by PairTable index: fetched once by a loop over
// all pairs.
const std::array<std::string, kPairCount>& QuoteFileNames();

}  // namespace halyard
