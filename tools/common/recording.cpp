// The lines of a recording.
#include "common/recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "common/dates.h"
#include "common/files.h"
#include "market/pairs.h"
#include "market/quotes.h"

namespace halyard::common {

// `pair` indexes PairTable unchecked, so it must be a valid index. The price text goes in as
// given, untested and unrounded.
std::string RecordingLine(std::int64_t ms, int pair, std::string_view price) {
    std::string line = UtcTimeText(ms);
    line += ',';
    line += PairTable[pair].symbol;
    line += ',';
    line += price;
    line += "\r\n";
    return line;
}

// The result is a view into `line`, so it lives only as long as that text. From " 1.0825 x" it
// gives "1.0825", from "1." it gives "1.", and from "abc" an empty view, since no digit follows
// the blanks.
std::string_view PriceSpan(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    std::size_t end = start;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    if (end < line.size() && line[end] == '.') {
        ++end;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    }
    return line.substr(start, end - start);
}

// Comparing the span with the whole text turns away blanks, signs, exponents and trailing
// characters: "1e3" has the span "1", so it fails. A lone "." passes that comparison and is
// excluded by itself, before ParseNumber sees it.
bool IsAcceptedPrice(std::string_view text) {
    return !text.empty() && PriceSpan(text) == text && text != "." &&
           AcceptQuote(ParseNumber(text));
}

namespace {

// Empty text is false, so a line that merely ends in an extra comma is not taken for a decimal
// comma below.
bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::variant<RecordedQuote, std::string> ParseRecordingLine(std::string_view line,
                                                            bool out_of_range) {
    if (line.empty()) return std::string("an empty line");
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        // For the last field `comma` is npos, and substr cuts the huge count down to what is left.
        // A trailing comma still gives a final empty field, so "a,b," has three.
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // TIME,SYMBOL,1,0825 splits into four fields, with "1" and "0825" last. This test comes before
    // the field count so that the message can quote the price as 1,0825 instead of only reporting
    // four fields.
    if (fields.size() == 4 && AllDigits(fields[3]) && !fields[2].empty() &&
        PriceSpan(fields[2]) == fields[2]) {
        return "the price '" + std::string(fields[2]) + "," + std::string(fields[3]) +
               "' has a decimal comma; a price is written with a point";
    }
    if (fields.size() != 3) {
        return "expected TIME,SYMBOL,PRICE (3 fields), found " + std::to_string(fields.size());
    }
    const std::optional<std::int64_t> ms = ParseRecordedTime(fields[0]);
    if (!ms) {
        return "the time '" + std::string(fields[0]) + "' is not YYYY-MM-DDTHH:MM:SS.mmmZ";
    }
    int pair = -1;
    for (const PairSlot& slot : PairTable) {
        if (slot.symbol == fields[1]) pair = slot.index;
    }
    if (pair < 0) return "unknown symbol '" + std::string(fields[1]) + "'";
    const std::string_view price = fields[2];
    // The point is required only for this early return: 512.5 is given as a quote when
    // `out_of_range` is set, while 512 goes on to the ordinary test and is refused there.
    const bool written_as_price = !price.empty() && PriceSpan(price) == price && price != "." &&
                                  price.find('.') != std::string_view::npos;
    if (out_of_range && written_as_price) return RecordedQuote{*ms, pair, std::string(price)};
    if (!IsAcceptedPrice(price)) {
        return "the price '" + std::string(fields[2]) +
               "' is not a number above 0 and below 500 written with a point";
    }
    return RecordedQuote{*ms, pair, std::string(fields[2])};
}

namespace {

// Whether a file's last byte is a CR or LF. Asked only of a bad line at the
// end of the file, so the file is opened again for the one byte.
bool EndsWithLineEnd(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;  // unknown: the line stays a mistake
    struct stat info {};
    // Starting from a line end makes a failed fstat, an empty file or anything but a regular file
    // count as ended, so the bad line is reported and not quietly dropped. A failed read puts the
    // same value back.
    char last = '\n';
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        ::pread(fd, &last, 1, info.st_size - 1) != 1) {
        last = '\n';
    }
    ::close(fd);
    return last == '\n' || last == '\r';
}

}  // namespace

LineStatus ReadRecordingLine(FileReader& file, std::string& text, bool& too_long) {
    return ReadLineUpTo(file, text, kMaxRecordingLine, too_long);
}

RecordingReader::RecordingReader(const std::string& path, bool out_of_range)
    : path_(path), out_of_range_(out_of_range), file_(FileReader::Open(path, 1 << 16)) {
    // Throwing here means a constructed reader has an open file, which Next relies on when it
    // dereferences file_.
    if (!file_) throw InputError{CannotOpenText(path, "a recording")};
}

// `quote` is written only when the result is true; at the end or on an error it keeps its old
// value.
bool RecordingReader::Next(RecordedQuote& quote) {
    bool too_long = false;
    if (ReadRecordingLine(*file_, text_, too_long) == LineStatus::EndOfFile) return false;
    ++line_;
    // Checked before parsing, because text_ then holds only the start of the line and any other
    // message would be about a shortened text.
    if (too_long) Fail("the line is longer than " + std::to_string(kMaxRecordingLine));
    auto parsed = ParseRecordingLine(text_, out_of_range_);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        // Reached only by a line that failed to parse: a last line with no line end that parses is
        // given like any other.
        if (file_->Buffered().empty() && !EndsWithLineEnd(path_)) {
            left_out_ = line_;
            return false;
        }
        Fail(*error);
    }
    quote = std::move(std::get<RecordedQuote>(parsed));
    return true;
}

std::string RecordingReader::LeftOut() const {
    if (left_out_ == 0) return "";
    return "warning: " + path_ + ", line " + std::to_string(left_out_) +
           ": the last line is cut short (no line end) and is left out";
}

void RecordingReader::Fail(const std::string& what) const {
    throw InputError{path_ + ", line " + std::to_string(line_ == 0 ? 1 : line_) + ": " + what};
}

}  // namespace halyard::common
