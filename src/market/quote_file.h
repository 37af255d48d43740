// The one reader of a quote file, SYMBOL_RT.csv, of which only the first
// line counts, and the range test a reading must pass. The tick, the
// start-up reading, the feeder's recorder and halyard-check all read a
// quote file through ReadQuoteFileAt, so they all see what the tick sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "market/file_names.h"
#include "shared/numbers.h"

namespace halyard {

// What one reading of a quote file saw.
struct QuoteFileFacts {
    bool opened = false;
    bool read_failed = false;
    bool byte_order_mark = false;  // the file began with EF BB BF, which was skipped
    std::size_t bytes = 0;         // bytes of the one block read, after the mark
    // From fstat of the descriptor just read: the file read, not whatever
    // holds its name by now.
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::string line;  // the first line: its first 255 characters, without its end
};

// Reads the quote file at `path` with one open, one read of one block, one
// fstat and a close, and fills `facts`. The first line ends at CR LF, CR or
// LF; a UTF-8 byte-order mark at the very start is skipped. A directory
// reads as empty and a FIFO never blocks. Gives ParseNumber of the first
// line (an empty file gives 0), or std::nullopt when the file cannot be
// opened.
std::optional<double> ReadQuoteFileAt(const std::string& path, QuoteFileFacts& facts);

// The quote file of pair `pair` in the working directory, through
// ReadQuoteFileAt; `facts` may be left out when only the value counts.
std::optional<double> ReadQuoteFile(int pair, QuoteFileFacts* facts = nullptr);

// Whether a reading may replace the current quote: below 500 and above 0,
// tested on the 64-bit value before it is narrowed (so 499.99999 passes and
// is stored as 500). A reading so small that it narrows to 0 (2^-150 or
// less) is refused as well: a quote never goes back to 0, the mark of a
// pair without data.
inline bool AcceptQuote(double value) {
    return value < 500.0 && value > 0.0 && NarrowToFloat(value) > 0.0f;
}

}  // namespace halyard
