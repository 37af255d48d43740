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

// Why a reading of a quote file was not taken.
enum class QuoteRefusal {
    None,          // taken
    CannotRead,    // the file could not be opened or read
    Empty,         // the file held no bytes
    EmptyLine,     // its first line is empty
    NotANumber,    // its first line does not begin with a number
    DecimalComma,  // it begins with digits and a comma: a price written with a decimal comma
    NotAbove0,     // the reading was 0 or less
    NotBelow500,   // the reading was 500 or more
    RoundsTo0,     // above 0, but too small to be stored as a quote
};

// The range test of a tick's reading, and why it fails: below 500 and
// above 0, tested in that order on the 64-bit value before it is narrowed
// (so 499.99999 passes and is stored as 500). A reading so small that it
// narrows to 0 (2^-150 or less) is refused as well: a quote never goes back
// to 0, the mark of a pair without data. QuoteRefusal::None when it passes.
inline QuoteRefusal TestQuote(double value) {
    if (!(value < 500.0)) return QuoteRefusal::NotBelow500;
    if (!(value > 0.0)) return QuoteRefusal::NotAbove0;
    if (!(NarrowToFloat(value) > 0.0f)) return QuoteRefusal::RoundsTo0;
    return QuoteRefusal::None;
}

// Whether a reading may replace the current quote: TestQuote passes.
inline bool AcceptQuote(double value) {
    return TestQuote(value) == QuoteRefusal::None;
}

// Re-reads the 14 quote files and stores every reading that passes
// AcceptQuote, narrowed to 32 bits. A file that cannot be opened or read,
// or a rejected reading, leaves that quote unchanged. Writes Market.quotes,
// and notes each reading in the Freshness record.
void RefreshQuotes();

}  // namespace halyard
