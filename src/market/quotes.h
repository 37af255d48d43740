// The live quote files that the feeder keeps rewriting: one per pair,
// SYMBOL_RT.csv, of which only the first line counts.
#pragma once

#include <optional>
#include <string>

#include "market/file_names.h"
#include "shared/numbers.h"

namespace halyard {

struct QuoteFileFacts;

// ParseNumber of the first line of a pair's quote file (an empty file
// gives 0); std::nullopt when the file cannot be opened. With `facts`, also
// what the reading saw, the file's modification time included.
std::optional<double> ReadQuoteFile(int pair, QuoteFileFacts* facts = nullptr);

// The first line of the quote file at `path`, read as ReadQuoteFile reads a
// pair's file (the same block, the same line rule), for programs that watch
// a folder other than the working directory; std::nullopt when the file
// cannot be opened.
std::optional<std::string> ReadQuoteLine(const std::string& path);

// Whether a reading may replace the current quote: below 500 and above 0,
// tested on the 64-bit value before it is narrowed (so 499.99999 passes and
// is stored as 500). A reading so small that it narrows to 0 (2^-150 or
// less) is refused as well: a quote never goes back to 0, the mark of a
// pair without data.
inline bool AcceptQuote(double value) {
    return value < 500.0 && value > 0.0 && NarrowToFloat(value) > 0.0f;
}

// Re-reads the 14 quote files and stores every reading that passes
// AcceptQuote, narrowed to 32 bits. A file that cannot be opened or read,
// or a rejected reading, leaves that quote unchanged. Writes Market.quotes,
// and notes each reading in the Freshness record.
void RefreshQuotes();

}  // namespace halyard
