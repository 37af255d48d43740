// A recording: one line per quote change, TIME,SYMBOL,PRICE with the time
// in UTC as YYYY-MM-DDTHH:MM:SS.mmmZ and the price text as it was read. The
// rules for writing and reading its lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "market/text_rules.h"

namespace halyard::common {

struct RecordedQuote {
    std::int64_t ms;  // UTC milliseconds since 1970
    int pair;         // PairTable index
    std::string price;
};

// The line of a quote, with CR LF.
std::string RecordingLine(std::int64_t ms, int pair, std::string_view price);

// The price text at the start of a quote file's first line, as the monitor
// reads it: after spaces and tabs, the digits with their point and fraction.
std::string_view PriceSpan(std::string_view line);

// Whether a text is a whole price the monitor accepts: digits with an
// optional point and fraction, nothing else, above 0 and below 500.
bool IsAcceptedPrice(std::string_view text);

// One line of a recording, or what is wrong with it. With `out_of_range`,
// a price written with a point that the monitor would refuse (0.0, 512.5)
// is a line too, for a reader that takes it as a refused reading.
std::variant<RecordedQuote, std::string> ParseRecordingLine(std::string_view line,
                                                            bool out_of_range = false);

// Reads one line of a recording (CR LF, CR or LF ends it). Keeps at most
// kMaxRecordingLine characters and says whether the line was longer.
constexpr std::size_t kMaxRecordingLine = 400;
LineStatus ReadRecordingLine(FileReader& file, std::string& text, bool& too_long);

// Reads a recording file line by line, streamed; every line it gives has
// been parsed. Its mistakes are InputErrors naming the file and line. A
// last line cut short (no line end, and not a whole line of a quote), as a
// recorder stopped mid-write leaves it, ends the recording instead, and
// LeftOut() says so; a line cut anywhere else is a mistake.
class RecordingReader {
  public:
    // `out_of_range` as ParseRecordingLine takes it.
    explicit RecordingReader(const std::string& path, bool out_of_range = false);
    // The next quote, false at the end; an InputError for a bad line.
    bool Next(RecordedQuote& quote);
    [[noreturn]] void Fail(const std::string& what) const;
    // Once Next gave false: the warning naming the cut last line left out,
    // "" when there was none.
    std::string LeftOut() const;

  private:
    std::string path_;
    bool out_of_range_ = false;
    std::optional<FileReader> file_;
    std::string text_;
    std::uint64_t line_ = 0;
    std::uint64_t left_out_ = 0;  // the cut last line's number, 0 for none
};

}  // namespace halyard::common
