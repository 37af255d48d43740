// The tick's reading of the live quote files that the feeder keeps
// rewriting: one per pair, SYMBOL_RT.csv, each read by the one quote-file
// reader of quote_file.h.
#pragma once

#include "market/quote_file.h"

namespace halyard {

// Re-reads the 14 quote files and stores every reading that passes
// AcceptQuote, narrowed to 32 bits. A file that cannot be opened or read,
// or a rejected reading, leaves that quote unchanged. Writes Market.quotes,
// and notes each reading in the Freshness record.
void RefreshQuotes();

}  // namespace halyard
