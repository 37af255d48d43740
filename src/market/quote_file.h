// The one reader of a quote file, SYMBOL_RT.csv, of which only the first
// line counts, and the range test a reading must pass. The tick, the
// start-up reading, the feeder's recorder and halyard-check all read a
// quote file through ReadQuoteFileAt, so they all see what the tick sees.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "market/file_names.h"
#include "shared/numbers.h"

namespace halyard {

// More than a byte-order mark and the 255 characters of a first line that
// count: the one block a reading reads.
constexpr std::size_t kQuoteBlockSize = 512;

// What one reading of a quote file saw. The first line is a view into the
// block read, which the facts hold, so a reading copies no text; it is
// good until the next reading into the same facts.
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
    std::string_view line;        // the first line: its first 255 characters, without its end
    char block[kQuoteBlockSize];  // the block read

    QuoteFileFacts() = default;
    // A copy would leave its line pointing into the original's block.
    QuoteFileFacts(const QuoteFileFacts&) = delete;
    QuoteFileFacts& operator=(const QuoteFileFacts&) = delete;
};

// Reads the quote file at `path` with one open, one read of one block, one
// fstat and a close, and fills `facts`. The first line ends at CR LF, CR or
// LF; a UTF-8 byte-order mark at the very start is skipped. A directory
// reads as empty and a FIFO never blocks. Gives ParseNumber of the first
// line (an empty file gives 0), or std::nullopt when the file cannot be
// opened.
std::optional<double> ReadQuoteFileAt(const std::string& path, QuoteFileFacts& facts);

// The quote files a tick has read, kept open until they are closed
// together: a few calls in place of one close per file. Closes what it
// still holds when it goes.
class OpenQuoteFiles {
  public:
    OpenQuoteFiles() = default;
    OpenQuoteFiles(const OpenQuoteFiles&) = delete;
    OpenQuoteFiles& operator=(const OpenQuoteFiles&) = delete;
    ~OpenQuoteFiles() { CloseAll(); }
    // Keeps `fd` to be closed later, or closes it now when full.
    void Keep(int fd);
    void CloseAll();

  private:
    std::array<int, kPairCount> fds_{};
    std::size_t count_ = 0;
};

// ReadQuoteFileAt, leaving the file's descriptor with `open` to close.
std::optional<double> ReadQuoteFileAt(const std::string& path, QuoteFileFacts& facts,
                                      OpenQuoteFiles& open);

// Closes the descriptors of `fds` (sorted in place), each run of
// consecutive numbers with one close_range: every number of such a run is
// one of them, so no other descriptor is touched. Returns the calls made.
int CloseDescriptors(std::span<int> fds);

// The quote file of pair `pair` in the working directory, through
// ReadQuoteFileAt; `facts` may be left out when only the value counts.
std::optional<double> ReadQuoteFile(int pair, QuoteFileFacts* facts = nullptr);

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

}  // namespace halyard
