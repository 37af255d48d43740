// The two forms of a minute-bar line, and a bar file read in one pass.
#include "common/minute_bars.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/dates.h"
#include "common/files.h"
#include "common/market_time.h"
#include "common/recording.h"
#include "market/quote_file.h"
#include "market/text_rules.h"

namespace halyard::common {

namespace {

// One more than either form has: a line with this many is wrong either way.
constexpr std::size_t kMostFields = 7;

struct Fields {
    std::array<std::string_view, kMostFields> at;
    std::size_t count = 0;  // at most kMostFields
};

Fields Split(std::string_view line, char separator) {
    Fields fields;
    for (;;) {
        const std::size_t cut = line.find(separator);
        fields.at[fields.count++] = line.substr(0, cut);
        if (cut == std::string_view::npos || fields.count == kMostFields) return fields;
        line.remove_prefix(cut + 1);
    }
}

// The number of `count` digits at `at`, or -1.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const unsigned d = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (d > 9) return -1;
        value = value * 10 + static_cast<int>(d);
    }
    return value;
}

// Seconds since 1970 of a date and time in the parts' own zone, unless one
// is out of its range (a part of -1 was not digits).
std::optional<std::int64_t> Seconds(int y, int mo, int d, int h, int mi, int s) {
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 59) {
        return std::nullopt;
    }
    if (static_cast<unsigned>(d) > DaysInMonth(y, static_cast<unsigned>(mo))) return std::nullopt;
    const std::int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    return ((days * 24 + h) * 60 + mi) * 60 + s;
}

// "YYYYMMDD HHMMSS" in New York standard time, to UTC seconds.
std::optional<std::int64_t> GenericTime(std::string_view t) {
    if (t.size() != 15 || t[8] != ' ') return std::nullopt;
    const std::optional<std::int64_t> local =
        Seconds(Digits(t, 0, 4), Digits(t, 4, 2), Digits(t, 6, 2), Digits(t, 9, 2),
                Digits(t, 11, 2), Digits(t, 13, 2));
    if (!local) return std::nullopt;
    return *local + std::int64_t{5} * 3600;
}

// "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS" in UTC, to seconds.
std::optional<std::int64_t> UtcTime(std::string_view t) {
    const bool with_seconds = t.size() == 19;
    if ((t.size() != 16 && !with_seconds) || t[4] != '-' || t[7] != '-' || t[10] != ' ' ||
        t[13] != ':' || (with_seconds && t[16] != ':')) {
        return std::nullopt;
    }
    return Seconds(Digits(t, 0, 4), Digits(t, 5, 2), Digits(t, 8, 2), Digits(t, 11, 2),
                   Digits(t, 14, 2), with_seconds ? Digits(t, 17, 2) : 0);
}

// The reason a line's first field is not the time of its form: the other
// form's time (so the separator was the other one), a 'T' between date and
// time, or no real date and time.
std::string TimeError(std::string_view time, bool generic) {
    if (generic ? UtcTime(time).has_value() : GenericTime(time).has_value()) {
        return generic
                   ? "the form 'YYYY-MM-DD HH:MM[:SS],...' separates its fields with ',', not ';'"
                   : "the form 'YYYYMMDD HHMMSS;...' separates its fields with ';', not ','";
    }
    const std::size_t gap = generic ? 8 : 10;
    if (time.size() > gap && time[gap] == 'T') {
        return "the time '" + std::string(time) +
               "': the date and time must be separated by a space, not 'T'";
    }
    return "the time '" + std::string(time) + "' is not a real date and time";
}

// Digits with at most one point among them, and at least one digit.
bool IsDecimal(std::string_view text) {
    bool point = false, digit = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    return digit;
}

bool IsDigit(char c) {
    return static_cast<unsigned char>(c) - unsigned{'0'} < 10;
}

// From `p`, digits with an optional point and fraction, up to the first
// other character; false unless they hold a digit.
bool TakeDecimal(const char*& p, const char* end, std::string_view& text) {
    const char* const start = p;
    while (p != end && IsDigit(*p)) ++p;
    bool digit = p != start;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        while (p != end && IsDigit(*p)) ++p;
        digit = digit || p != fraction;
    }
    text = std::string_view(start, static_cast<std::size_t>(p - start));
    return digit;
}

// A line in either form with nothing wrong, read in one pass: the time
// is told by where its separator stands, and each price is taken and
// read once. Any other line (false) goes to ParseInto, which says what is
// wrong with it; a line this takes, ParseInto takes the same.
bool ReadWellFormed(std::string_view line, MinuteBar& bar) {
    const char* p = line.data();
    const char* const end = p + line.size();
    char separator = ';';
    std::optional<std::int64_t> time;
    if (line.size() > 15 && line[15] == ';') {
        time = GenericTime(line.substr(0, 15));
        p += 16;
    } else if (line.size() > 16 && line[16] == ',') {
        separator = ',';
        time = UtcTime(line.substr(0, 16));
        p += 17;
    } else if (line.size() > 19 && line[19] == ',') {
        separator = ',';
        time = UtcTime(line.substr(0, 19));
        p += 20;
    }
    if (!time) return false;
    std::string_view text;
    for (std::size_t k = 0; k < 4; ++k) {
        if (!TakeDecimal(p, end, text)) return false;
        bar.prices[k] = ParseNumber(text);
        if (!AcceptQuote(bar.prices[k])) return false;
        if (k < 3 && (p == end || *p++ != separator)) return false;
    }
    bar.utc_seconds = *time;
    bar.close = text;
    // The volume: required by the ';' form, optional in the ',' form.
    if (p == end) return separator == ',';
    std::string_view volume;
    return *p++ == separator && TakeDecimal(p, end, volume) && p == end;
}

// The bar of a line into `bar` (but its day), or what is wrong with it;
// the message is made only for a wrong line.
std::optional<std::string> ParseInto(std::string_view line, MinuteBar& bar) {
    if (ReadWellFormed(line, bar)) return std::nullopt;
    const bool generic = line.find(';') != std::string_view::npos;
    const Fields fields = Split(line, generic ? ';' : ',');
    const std::string_view time_text = fields.at[0];
    const std::optional<std::int64_t> time = generic ? GenericTime(time_text) : UtcTime(time_text);
    if (generic ? fields.count != 6 : (fields.count != 5 && fields.count != 6)) {
        if (!time && generic && UtcTime(time_text)) return TimeError(time_text, generic);
        return std::string(generic ? "expected 'YYYYMMDD HHMMSS;open;high;low;close;volume'"
                                   : "expected 'YYYY-MM-DD HH:MM[:SS],open,high,low,close"
                                     "[,volume]'");
    }
    if (!time) return TimeError(time_text, generic);
    // Only the close is used, but a line whose other fields are not what the
    // form says is not a bar of that form: a shifted column would otherwise
    // pass as a close.
    static constexpr const char* kNames[] = {"open", "high", "low", "close"};
    for (std::size_t k = 0; k < 4; ++k) {
        const std::string_view text = fields.at[k + 1];
        const double value = IsDecimal(text) ? ParseNumber(text) : 0;
        if (!AcceptQuote(value)) {
            return "the " + std::string(kNames[k]) + " '" + std::string(text) +
                   "' is not a number above 0 and below 500 written with a point";
        }
        bar.prices[k] = value;
    }
    if (fields.count == 6 && !IsDecimal(fields.at[5])) {
        return "the volume '" + std::string(fields.at[5]) + "' is not a number";
    }
    bar.utc_seconds = *time;
    bar.close = fields.at[4];
    return std::nullopt;
}

// A file opened for reading, closed when it goes.
struct OpenFile {
    int fd = -1;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    explicit OpenFile(const std::string& path)
        : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
        // Only a regular file is read: a FIFO would block, a folder fail.
        struct stat info {};
        if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(fd);
            fd = -1;
        }
    }
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// The lines of a file read block by block into one buffer: a line lies
// whole in the buffer (what is left of a block moves to its front before
// the next read), or is longer than any bar line and is only marked so.
class LineReader {
  public:
    static constexpr std::size_t kBlock = 1 << 16;

    LineReader(int fd, const std::string& path) : fd_(fd), path_(path), buffer_(new char[kBlock]) {}

    // The next line without its end (CR LF, CR or LF, or the end of the
    // file); false at the end. A line longer than kMaxRecordingLine comes
    // back as its first character alone, with `too_long` set.
    bool Next(std::string_view& line, bool& too_long) {
        bool cut = false;  // the line filled the whole buffer: its start is gone
        for (;;) {
            if (skip_lf_ && pos_ < end_) {
                skip_lf_ = false;
                if (buffer_[pos_] == '\n') ++pos_;
            }
            if (lf_ == kUnknown || lf_ < pos_) lf_ = Find('\n');
            if (cr_ == kUnknown || cr_ < pos_) cr_ = Find('\r');
            const std::size_t stop = std::min(lf_, cr_);  // end_ when neither is read yet
            if (stop < end_ || (at_end_ && (pos_ < end_ || cut))) {
                if (!cut) first_ = buffer_[pos_];
                too_long = cut || stop - pos_ > kMaxRecordingLine;
                line = too_long ? std::string_view(&first_, 1)
                                : std::string_view(buffer_.get() + pos_, stop - pos_);
                pos_ = stop;
                if (stop < end_) {
                    skip_lf_ = buffer_[stop] == '\r';
                    ++pos_;
                }
                return true;
            }
            if (at_end_) return false;
            if (pos_ == 0 && end_ == kBlock) {
                if (!cut) first_ = buffer_[0];
                cut = true;
                end_ = 0;
            } else {
                std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
                end_ -= pos_;
            }
            pos_ = 0;
            lf_ = cr_ = kUnknown;
            Fill();
        }
    }

  private:
    static constexpr std::size_t kUnknown = SIZE_MAX;

    // Where the first `c` at or after pos_ is, or end_.
    std::size_t Find(char c) const {
        const void* at = std::memchr(buffer_.get() + pos_, c, end_ - pos_);
        return at ? static_cast<std::size_t>(static_cast<const char*>(at) - buffer_.get()) : end_;
    }

    void Fill() {
        for (;;) {
            const ssize_t n = ::read(fd_, buffer_.get() + end_, kBlock - end_);
            if (n > 0) {
                end_ += static_cast<std::size_t>(n);
                return;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw InputError{path_ + ": cannot be read: " + std::strerror(errno)};
            at_end_ = true;
            return;
        }
    }

    int fd_;
    const std::string& path_;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    // The next LF and CR at or after pos_ (end_ when none was read yet):
    // each is searched for once per stretch of bytes, not once per line.
    std::size_t lf_ = kUnknown, cr_ = kUnknown;
    bool skip_lf_ = false;  // a CR ended the last line: an LF right after it belongs to it
    bool at_end_ = false;
    char first_ = 0;  // the first character of a line too long to keep
};

}  // namespace

std::variant<MinuteBar, std::string> ParseBarLine(std::string_view line) {
    MinuteBar bar;
    if (std::optional<std::string> error = ParseInto(line, bar)) return std::move(*error);
    bar.day = SessionDay(bar.utc_seconds);
    return bar;
}

std::optional<std::string> FindBarFile(const std::string& folder, std::string_view symbol) {
    std::string lower(symbol);
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    for (const std::string& name : {std::string(symbol), lower}) {
        for (const char* extension : {".csv", ".txt"}) {
            const std::string path = PathIn(folder, name + extension);
            if (Exists(path)) return path;
        }
    }
    return std::nullopt;
}

void ReadBarFile(const std::string& path, const std::function<bool(MinuteBar&)>& each) {
    const OpenFile file(path);
    if (file.fd < 0) throw InputError{path + ": cannot be opened for reading"};
    LineReader lines(file.fd, path);
    std::string_view text;
    bool too_long = false;
    std::int64_t previous = INT64_MIN;
    // The trading day of the hour of the last bar: New York's offset
    // changes only on the hour, so one hour's bars share their day.
    std::int64_t hour = INT64_MIN, hour_day = 0;
    MinuteBar bar;
    for (std::uint64_t line = 1; lines.Next(text, too_long); ++line) {
        const auto fail = [&](const std::string& what) {
            std::string message = path;
            message += ", line " + std::to_string(line) + ": ";
            message += what;
            throw InputError{message};
        };
        if (text.empty()) continue;
        // A header line of column names may open the file.
        if (line == 1 && !(text[0] >= '0' && text[0] <= '9')) continue;
        if (too_long) fail("the line is longer than " + std::to_string(kMaxRecordingLine));
        if (std::optional<std::string> error = ParseInto(text, bar)) fail(*error);
        if (bar.utc_seconds < previous) fail("the time goes back before the line before");
        previous = bar.utc_seconds;
        if (FloorDiv(bar.utc_seconds, 3600) != hour) {
            hour = FloorDiv(bar.utc_seconds, 3600);
            hour_day = SessionDay(hour * 3600);
        }
        bar.day = hour_day;
        if (!each(bar)) return;
    }
}

}  // namespace halyard::common
