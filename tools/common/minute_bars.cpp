// The two forms of a minute-bar line, and a bar file read in one pass.
#include "common/minute_bars.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/dates.h"
#include "common/decimal_text.h"
#include "common/files.h"
#include "common/market_time.h"
#include "common/pair_bars.h"
#include "common/recording.h"
#include "market/quote_file.h"
#include "market/text_rules.h"

namespace halyard::common {

namespace {

// One more than any layout has: a line with this many is wrong either way.
constexpr std::size_t kMostFields = 8;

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
    if (at + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const unsigned d = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (d > 9) return -1;
        value = value * 10 + static_cast<int>(d);
    }
    return value;
}

bool Is(std::string_view text, std::size_t at, char c) {
    return at < text.size() && text[at] == c;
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

// A time stamp read as written: whether it has its layout's shape (the
// separators in their places, digits between them), and its seconds since
// 1970 in the layout's own zone when it is also a real date and time.
struct Stamp {
    bool shape = false;
    std::optional<std::int64_t> local;
};

// A fraction of a second after the seconds, "" or ".f" to ".fffffffff";
// the bars are minutes, so it only has to be digits.
bool IsFraction(std::string_view rest) {
    if (rest.empty()) return true;
    if (rest[0] != '.' || rest.size() < 2 || rest.size() > 10) return false;
    return Digits(rest, 1, rest.size() - 1) >= 0;
}

// "HH:MM", "HH:MM:SS" or "HH:MM:SS.fff" after a date already read.
Stamp WithClock(int y, int mo, int d, std::string_view c) {
    const bool seconds = c.size() >= 8;
    if (c.size() < 5 || !Is(c, 2, ':') || (seconds && !Is(c, 5, ':')) || c.size() == 6 ||
        c.size() == 7 || Digits(c, 0, 2) < 0 || Digits(c, 3, 2) < 0 ||
        (seconds && (Digits(c, 6, 2) < 0 || !IsFraction(c.substr(8))))) {
        return {};
    }
    return {true,
            Seconds(y, mo, d, Digits(c, 0, 2), Digits(c, 3, 2), seconds ? Digits(c, 6, 2) : 0)};
}

// "YYYYMMDD HHMMSS", then "mmm" or ".fff" or nothing.
Stamp SemicolonTime(std::string_view t) {
    if (t.size() < 15 || t[8] != ' ' || Digits(t, 0, 8) < 0 || Digits(t, 9, 6) < 0) return {};
    const std::string_view rest = t.substr(15);
    if (!(rest.size() == 3 && rest[0] != '.' ? Digits(rest, 0, 3) >= 0 : IsFraction(rest)))
        return {};
    return {true, Seconds(Digits(t, 0, 4), Digits(t, 4, 2), Digits(t, 6, 2), Digits(t, 9, 2),
                          Digits(t, 11, 2), Digits(t, 13, 2))};
}

// "YYYY-MM-DD HH:MM[:SS[.fff]]".
Stamp IsoTime(std::string_view t) {
    if (t.size() < 16 || !Is(t, 4, '-') || !Is(t, 7, '-') || !Is(t, 10, ' ') ||
        Digits(t, 0, 4) < 0 || Digits(t, 5, 2) < 0 || Digits(t, 8, 2) < 0) {
        return {};
    }
    return WithClock(Digits(t, 0, 4), Digits(t, 5, 2), Digits(t, 8, 2), t.substr(11));
}

// "DD.MM.YYYY HH:MM[:SS[.fff]]".
Stamp DottedTime(std::string_view t) {
    if (t.size() < 16 || !Is(t, 2, '.') || !Is(t, 5, '.') || !Is(t, 10, ' ') ||
        Digits(t, 0, 2) < 0 || Digits(t, 3, 2) < 0 || Digits(t, 6, 4) < 0) {
        return {};
    }
    return WithClock(Digits(t, 6, 4), Digits(t, 3, 2), Digits(t, 0, 2), t.substr(11));
}

// "YYYY.MM.DD" in one column and "HH:MM[:SS[.fff]]" in the next.
bool IsColumnDate(std::string_view t) {
    return t.size() == 10 && t[4] == '.' && t[7] == '.' && Digits(t, 0, 4) >= 0 &&
           Digits(t, 5, 2) >= 0 && Digits(t, 8, 2) >= 0;
}
Stamp ColumnsTime(std::string_view date, std::string_view clock) {
    if (!IsColumnDate(date)) return {};
    return WithClock(Digits(date, 0, 4), Digits(date, 5, 2), Digits(date, 8, 2), clock);
}

struct LayoutRow {
    const char* form;  // as the messages name it
    Zone zone;         // of its time stamps, unless --bars-zone says otherwise
};
constexpr LayoutRow kLayouts[] = {
    {"YYYYMMDD HHMMSS;open;high;low;close[;volume]", kEst},
    {"YYYY-MM-DD HH:MM[:SS],open,high,low,close[,volume]", kUtc},
    {"DD.MM.YYYY HH:MM[:SS[.mmm]],open,high,low,close[,volume]", kUtc},
    {"YYYY.MM.DD,HH:MM[:SS[.mmm]],open,high,low,close[,volume]", kUtc},
};

std::string UnknownLayout() {
    return "expected 'YYYY-MM-DD HH:MM[:SS[.mmm]],open,high,low,close[,volume]' (UTC), "
           "'DD.MM.YYYY HH:MM[:SS[.mmm]],...' (UTC), 'YYYY.MM.DD,HH:MM[:SS[.mmm]],...' (UTC) "
           "or 'YYYYMMDD HHMMSS[.mmm];open;high;low;close[;volume]' (EST, -05:00): the line "
           "is in none of these layouts";
}

// The reason a line's time is not the time of its layout: the other
// separator's time, a 'T' between date and time, no real date and time, or
// no layout the reader knows.
std::string TimeError(BarLayout layout, std::string_view time, const Stamp& stamp) {
    if (layout == BarLayout::Semicolon && IsoTime(time).local) {
        return "the form 'YYYY-MM-DD HH:MM[:SS],...' separates its fields with ',', not ';'";
    }
    if (layout == BarLayout::Iso && SemicolonTime(time).local) {
        return "the form 'YYYYMMDD HHMMSS;...' separates its fields with ';', not ','";
    }
    const std::size_t gap = layout == BarLayout::Semicolon ? 8 : 10;
    if (time.size() > gap && time[gap] == 'T') {
        return "the time '" + std::string(time) +
               "': the date and time must be separated by a space, not 'T'";
    }
    if (stamp.shape) return "the time '" + std::string(time) + "' is not a real date and time";
    return UnknownLayout();
}

constexpr const char* kPriceNames[] = {"open", "high", "low", "close"};

// Low at most open and close, and they at most high; otherwise what is
// wrong, named by the prices' own texts.
std::optional<std::string> BarShapeError(const MinuteBar& bar, const Fields& fields,
                                         std::size_t first) {
    const auto text = [&](std::size_t k) { return "'" + std::string(fields.at[first + k]) + "'"; };
    for (const std::size_t k : {kOpen, kClose}) {
        if (bar.prices[kLow] > bar.prices[k]) {
            return "the low " + text(kLow) + " is above the " + kPriceNames[k] + " " + text(k) +
                   ": a bar's low is at most its open and close";
        }
        if (bar.prices[k] > bar.prices[kHigh]) {
            return "the " + std::string(kPriceNames[k]) + " " + text(k) + " is above the high " +
                   text(kHigh) + ": a bar's high is at least its open and close";
        }
    }
    return std::nullopt;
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

// 10^-k as the nearest double, for the places a price has.
constexpr double kTenToMinus[] = {1,     1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                  1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                  1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};

// TakeDecimal, and the value ParseNumber gives the text, in the same pass:
// its steps, the whole digits value * 10 + digit and each fraction digit
// times 10^-place added, in the same order (further places than the
// table's are left to ParseNumber).
bool TakePrice(const char*& p, const char* end, std::string_view& text, double& value) {
    // Locals, not the references, in the loops: a store through them could
    // change the characters read, as far as the compiler knows.
    const char* q = p;
    double v = 0;
    for (unsigned d; q != end && (d = static_cast<unsigned char>(*q) - unsigned{'0'}) < 10; ++q) {
        v = v * 10 + d;
    }
    bool digit = q != p;
    if (q != end && *q == '.') {
        const char* const fraction = ++q;
        const std::size_t places = std::size(kTenToMinus) - 1;
        const char* const stop = static_cast<std::size_t>(end - q) > places ? q + places : end;
        const double* power = kTenToMinus + 1;
        for (unsigned d; q != stop && (d = static_cast<unsigned char>(*q) - unsigned{'0'}) < 10;
             ++q, ++power) {
            v += d * *power;
        }
        if (q != end && IsDigit(*q)) {
            while (q != end && IsDigit(*q)) ++q;
            v = ParseNumber(std::string_view(p, static_cast<std::size_t>(q - p)));
        }
        digit = digit || q != fraction;
    }
    text = std::string_view(p, static_cast<std::size_t>(q - p));
    p = q;
    value = v;
    return digit;
}

// Whether the text at `p` is `text`, the price before it on the line,
// whole (the separator or the line's end after it); if so `p` moves past
// it. A bar's four prices are often the same text (a quiet minute), and
// comparing the characters is cheaper than reading the number again.
bool TakeRepeat(const char*& p, const char* end, char separator, std::string_view text) {
    // A loop, not memcmp: a price is a few characters, fewer than a call.
    const std::size_t size = text.size();
    if (static_cast<std::size_t>(end - p) < size) return false;
    for (std::size_t i = 0; i < size; ++i) {
        if (p[i] != text[i]) return false;
    }
    if (p + size != end && p[size] != separator) return false;
    p += size;
    return true;
}

// The date and hour a line's time starts with, and their hour since 1970,
// kept for the lines after it: a file's lines share them for an hour.
struct DateMemo {
    std::size_t size = 0;
    std::array<char, 13> text{};
    std::int64_t hours = 0;
};

// No hour: what HourOf gives for a text that is not a date and an hour.
constexpr std::int64_t kNoHour = INT64_MIN;

// Hours since 1970 of the date and hour in the first `size` characters of
// `t`, the year, month, day and hour at `y`, `m`, `d` and `h`; kNoHour
// unless it is a real date and an hour of the day. (The size is a
// constant so that the comparison is a few loads, not a call; the
// results are returned, not stored through references, so that they stay
// in registers.)
template <std::size_t size>
std::int64_t HourOf(std::string_view t, std::size_t y, std::size_t m, std::size_t d, std::size_t h,
                    DateMemo& memo) {
    if (memo.size == size && std::memcmp(memo.text.data(), t.data(), size) == 0) {
        return memo.hours;
    }
    const int year = Digits(t, y, 4), month = Digits(t, m, 2), day = Digits(t, d, 2);
    const int hour = Digits(t, h, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
        static_cast<unsigned>(day) > DaysInMonth(year, static_cast<unsigned>(month))) {
        return kNoHour;
    }
    memo.size = size;
    std::memcpy(memo.text.data(), t.data(), size);
    memo.hours =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 24 + hour;
    return memo.hours;
}

// The seconds into the hour of the minute and second of `t` at `m` and
// `s` (no seconds at npos); -1 unless both are in range.
int SecondsInHour(std::string_view t, std::size_t m, std::size_t s) {
    const int minute = Digits(t, m, 2);
    const int second = s == std::string_view::npos ? 0 : Digits(t, s, 2);
    if (minute < 0 || minute > 59 || second < 0 || second > 59) return -1;
    return minute * 60 + second;
}

// Seconds since 1970 of an hour and the seconds into it, if both are.
bool LocalOf(std::int64_t hours, int seconds, std::int64_t& local) {
    if (hours == kNoHour || seconds < 0) return false;
    local = hours * 3600 + seconds;
    return true;
}

// SemicolonTime of exactly "YYYYMMDD HHMMSS", and IsoTime of exactly
// "YYYY-MM-DD HH:MM[:SS]", the date and hour through `memo`.
bool SemicolonLocal(std::string_view t, DateMemo& memo, std::int64_t& local) {
    return t.size() == 15 && t[8] == ' ' &&
           LocalOf(HourOf<11>(t, 0, 4, 6, 9, memo), SecondsInHour(t, 11, 13), local);
}
bool IsoLocal(std::string_view t, DateMemo& memo, std::int64_t& local) {
    const bool with_seconds = t.size() == 19;
    return (t.size() == 16 || with_seconds) && t[4] == '-' && t[7] == '-' && t[10] == ' ' &&
           t[13] == ':' && (!with_seconds || t[16] == ':') &&
           LocalOf(HourOf<13>(t, 0, 5, 8, 11, memo),
                   SecondsInHour(t, 14, with_seconds ? 17 : std::string_view::npos), local);
}

// A line of the semicolon or the dashed layout with nothing wrong, read in
// one pass: the time is told by where its separator stands, and each price
// is taken and read once. Any other line (false) goes to ParseInto's
// field by field reading, which takes the same lines and says what is
// wrong with the others. The stamp is left in the layout's own zone.
bool ReadWellFormed(std::string_view line, MinuteBar& bar, std::int64_t& local, DateMemo& memo) {
    const char* p = line.data();
    const char* const end = p + line.size();
    char separator = ';';
    bool timed = false;
    if (line.size() > 15 && line[15] == ';') {
        bar.layout = BarLayout::Semicolon;
        timed = SemicolonLocal(line.substr(0, 15), memo, local);
        p += 16;
    } else if (line.size() > 16 && line[16] == ',') {
        separator = ',';
        bar.layout = BarLayout::Iso;
        timed = IsoLocal(line.substr(0, 16), memo, local);
        p += 17;
    } else if (line.size() > 19 && line[19] == ',') {
        separator = ',';
        bar.layout = BarLayout::Iso;
        timed = IsoLocal(line.substr(0, 19), memo, local);
        p += 20;
    }
    if (!timed) return false;
    std::string_view text;
    for (std::size_t k = 0; k < 4; ++k) {
        if (k > 0 && TakeRepeat(p, end, separator, text)) {
            // The price before's text again: its value, checked already.
            bar.prices[k] = bar.prices[k - 1];
        } else if (!TakePrice(p, end, text, bar.prices[k]) || !AcceptQuote(bar.prices[k])) {
            return false;
        }
        if (k < 3 && (p == end || *p++ != separator)) return false;
    }
    bar.close = text;
    // The volume, which either layout may leave out.
    if (p == end) return true;
    std::string_view volume;
    return *p++ == separator && TakeDecimal(p, end, volume) && p == end;
}

// A line with nothing wrong read in one pass into `bar` (but its day), its
// stamp read in `zone` or in its layout's own; false for any other line.
// Without `whole` the four prices are not held against each other.
bool ParseWellFormed(std::string_view line, MinuteBar& bar, const std::optional<Zone>& zone,
                     DateMemo& memo, bool whole) {
    std::int64_t local = 0;
    if (!ReadWellFormed(line, bar, local, memo) ||
        (whole &&
         !(bar.prices[kLow] <= bar.prices[kOpen] && bar.prices[kLow] <= bar.prices[kClose] &&
           bar.prices[kOpen] <= bar.prices[kHigh] && bar.prices[kClose] <= bar.prices[kHigh]))) {
        return false;
    }
    const Zone& in = zone ? *zone : kLayouts[static_cast<int>(bar.layout)].zone;
    // A fixed offset here, not through ZoneToUtc's optional: this runs for
    // every bar.
    if (in.kind == Zone::Kind::Fixed) {
        bar.utc_seconds = local - in.offset_seconds;
        return true;
    }
    const std::optional<std::int64_t> utc = ZoneToUtc(in, local);
    if (utc) bar.utc_seconds = *utc;
    return utc.has_value();
}

// The bar of a line into `bar` (but its day), as ParseWellFormed, or what
// is wrong with it. The line is read field by field: this is the path of
// the lines ParseWellFormed does not take, the message made only for a
// wrong line; out of line, so that the one-pass reading around it keeps a
// small frame.
[[gnu::noinline]] std::optional<std::string> ParseFields(std::string_view line, MinuteBar& bar,
                                                         const std::optional<Zone>& zone,
                                                         bool whole) {
    const bool semicolon = line.find(';') != std::string_view::npos;
    const Fields fields = Split(line, semicolon ? ';' : ',');
    const std::string_view head = fields.at[0];
    BarLayout layout = BarLayout::Iso;
    Stamp stamp;
    if (semicolon) {
        layout = BarLayout::Semicolon;
        stamp = SemicolonTime(head);
    } else if (fields.count > 1 && IsColumnDate(head)) {
        layout = BarLayout::Columns;
        stamp = ColumnsTime(head, fields.at[1]);
    } else if (Is(head, 2, '.') && Is(head, 5, '.')) {
        layout = BarLayout::Dotted;
        stamp = DottedTime(head);
    } else {
        stamp = IsoTime(head);
    }
    const std::size_t first = layout == BarLayout::Columns ? 2 : 1;
    if (fields.count != first + 4 && fields.count != first + 5) {
        if (semicolon && !stamp.local && IsoTime(head).local) {
            return TimeError(layout, head, stamp);
        }
        // A line with a ';' is meant as the semicolon layout.
        if (!stamp.shape && !semicolon) return UnknownLayout();
        return "expected '" + std::string(kLayouts[static_cast<int>(layout)].form) + "'";
    }
    const std::string_view time_text =
        layout == BarLayout::Columns
            ? line.substr(0, static_cast<std::size_t>(fields.at[1].data() + fields.at[1].size() -
                                                      line.data()))
            : head;
    if (!stamp.local) return TimeError(layout, time_text, stamp);
    // Every price is checked, and the four together: a line whose fields
    // are not what the layout says is not a bar of it, and a shifted
    // column would otherwise pass as a close.
    for (std::size_t k = 0; k < 4; ++k) {
        const std::string_view text = fields.at[first + k];
        const double value = IsDecimal(text) ? ParseNumber(text) : 0;
        if (!AcceptQuote(value)) {
            return "the " + std::string(kPriceNames[k]) + " '" + std::string(text) +
                   "' is not a number above 0 and below 500 written with a point";
        }
        bar.prices[k] = value;
    }
    if (fields.count == first + 5 && !IsDecimal(fields.at[first + 4])) {
        return "the volume '" + std::string(fields.at[first + 4]) + "' is not a number";
    }
    if (whole) {
        if (std::optional<std::string> error = BarShapeError(bar, fields, first)) return error;
    }
    const std::optional<std::int64_t> utc =
        ZoneToUtc(zone ? *zone : kLayouts[static_cast<int>(layout)].zone, *stamp.local);
    if (!utc) {
        return "the time '" + std::string(time_text) +
               "' is not a New York time: the clocks skip that hour";
    }
    bar.utc_seconds = *utc;
    bar.close = fields.at[first + 3];
    bar.layout = layout;
    return std::nullopt;
}

// The bar of a line, ParseWellFormed's or else ParseFields'.
std::optional<std::string> ParseInto(std::string_view line, MinuteBar& bar,
                                     const std::optional<Zone>& zone, DateMemo& memo,
                                     bool whole = true) {
    if (ParseWellFormed(line, bar, zone, memo, whole)) return std::nullopt;
    return ParseFields(line, bar, zone, whole);
}

// The lines of a file read block by block into one buffer: a line lies
// whole in the buffer (what is left of a block moves to its front before
// the next read), or is longer than any bar line and is only marked so.
class LineReader {
  public:
    static constexpr std::size_t kBlock = 1 << 16;

    explicit LineReader(BarBytes& bytes) : bytes_(bytes), buffer_(new char[kBlock]) {}

    // Whether the line last given ended the file without a line end.
    bool Unended() const { return unended_; }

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
                unended_ = stop == end_;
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
        const std::size_t n = bytes_.Read(buffer_.get() + end_, kBlock - end_);
        end_ += n;
        at_end_ = n == 0;
    }

    BarBytes& bytes_;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    // The next LF and CR at or after pos_ (end_ when none was read yet):
    // each is searched for once per stretch of bytes, not once per line.
    std::size_t lf_ = kUnknown, cr_ = kUnknown;
    bool skip_lf_ = false;  // a CR ended the last line: an LF right after it belongs to it
    bool at_end_ = false;
    bool unended_ = false;
    char first_ = 0;  // the first character of a line too long to keep
};

}  // namespace

std::variant<MinuteBar, std::string> ParseBarLine(std::string_view line,
                                                  const std::optional<Zone>& zone) {
    MinuteBar bar;
    DateMemo memo;
    if (std::optional<std::string> error = ParseInto(line, bar, zone, memo)) {
        return std::move(*error);
    }
    bar.day = SessionDay(bar.utc_seconds);
    return bar;
}

namespace {

// The digits after a price's point.
std::size_t Decimals(std::string_view price) {
    const std::size_t point = price.find('.');
    return point == std::string_view::npos ? 0 : price.size() - point - 1;
}

}  // namespace

void ReadBarSource(const BarSource& source, const std::optional<Zone>& zone, BarNotes& notes,
                   const std::function<bool(MinuteBar&, std::uint64_t)>& each) {
    const std::string name = source.Name();
    BarBytes bytes(source);
    LineReader lines(bytes);
    std::string_view text;
    bool too_long = false;
    std::size_t decimals_before = SIZE_MAX;  // of the close on the line before
    // The trading day of the hour of the last bar (from `hour`, a UTC
    // second): New York's offset changes only on the hour, so one hour's
    // bars share their day.
    std::int64_t hour = INT64_MAX, hour_day = 0;
    MinuteBar bar;
    DateMemo memo;
    for (std::uint64_t line = 1; lines.Next(text, too_long); ++line) {
        const auto fail = [&](const std::string& what) {
            std::string message = name;
            message += ", line " + std::to_string(line) + ": ";
            message += what;
            throw InputError{message};
        };
        // A byte-order mark before the first line is not part of it.
        if (line == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        if (text.empty()) continue;
        // A header line of column names may open the file.
        if (line == 1 && !(text[0] >= '0' && text[0] <= '9')) continue;
        if (too_long) fail("the line is longer than " + std::to_string(kMaxRecordingLine));
        const bool unended = lines.Unended();
        if (!ParseWellFormed(text, bar, zone, memo, !unended)) {
            if (std::optional<std::string> error = ParseFields(text, bar, zone, !unended)) {
                fail(*error);
            }
        }
        const std::size_t decimals = Decimals(bar.close);
        if (unended) {
            // A file cut by a crash or a full disk ends inside its last
            // line: a close shorter than the one before is a cut one.
            if (decimals_before != SIZE_MAX && decimals < decimals_before) {
                fail("the file ends inside this line: it has no line end, and its close '" +
                     std::string(bar.close) + "' has " + std::to_string(decimals) +
                     (decimals == 1 ? " decimal against " : " decimals against ") +
                     std::to_string(decimals_before) + " on the line before");
            }
            if (std::optional<std::string> error = ParseInto(text, bar, zone, memo)) fail(*error);
            notes.lines.push_back(name + ": the file ends without a line end; its last line " +
                                  std::to_string(line) + " is a whole bar and is taken");
        }
        decimals_before = decimals;
        if (bar.utc_seconds < hour || bar.utc_seconds - hour >= 3600) {
            hour = FloorDiv(bar.utc_seconds, 3600) * 3600;
            hour_day = SessionDay(hour);
        }
        bar.day = hour_day;
        if (!each(bar, line)) return;
    }
}

void ReadBarFile(const std::string& path, const std::function<bool(MinuteBar&)>& each) {
    BarNotes notes;
    std::int64_t previous = INT64_MIN;
    ReadBarSource({path, "", -1}, std::nullopt, notes, [&](MinuteBar& bar, std::uint64_t line) {
        if (bar.utc_seconds < previous) {
            throw InputError{path + ", line " + std::to_string(line) +
                             ": the time goes back before the line before"};
        }
        previous = bar.utc_seconds;
        return each(bar);
    });
}

}  // namespace halyard::common
