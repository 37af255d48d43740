// The checks of a feed folder, each reading only what LoadFolder and the
// watch gathered, and saying what the monitor will do with what it finds.
#include "check/checks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>

#include "check/closes.h"
#include "market/file_names.h"
#include "market/freshness.h"
#include "market/history.h"
#include "market/market_hours.h"
#include "market/quote_file.h"
#include "market/text_rules.h"
#include "shared/calendar.h"
#include "shared/numbers.h"
#include "shared/text.h"

namespace halyard::check {

namespace {

// How serious a finding is within its severity: the lower, the earlier.
enum Rank : int {
    kNoFeedFiles,
    kNulFilled,
    kUtf16Text,
    kHistoryMissing,
    kHistoryEmpty,
    kOldestFirst,
    kMisaligned,
    kBrokenLine,
    kMisreadLine,
    kMoreFields,
    kHistoryDecimalComma,
    kRoundedCloses,
    kShortClose,
    kFewDays,
    kQuoteMissing,
    kQuoteNoPrice,
    kQuoteDecimalComma,
    kQuoteLeadingText,
    kQuoteOutOfRange,
    kQuoteFar,
    kTornReads,
    kQuoteStale,
    kLineBeyondDepth,
    kDateForm,
    kDateOrder,
    kDuplicateDate,
    kWeekendDate,
    kNoLineEnd,
    kCloseAndCount,
    kQuoteResting,
    kNotRewritten,
    kByteOrderMark,
    kTxtBeside,
};

// ------------------------------------------------------------ texts

std::string Quoted(std::string_view text) {
    return "\"" + Printable(text) + "\"";
}

std::string Days(int count) {
    return std::to_string(count) + (count == 1 ? " day" : " days");
}

std::string More(int count, std::string_view what) {
    if (count <= 0) return "";
    return " (and " + std::to_string(count) + " more " + std::string(what) + ")";
}

std::string Symbol(int pair) {
    return std::string(PairTable[pair].symbol);
}

// ------------------------------------------------------------ dates

// Days since 1970-01-01 of an MM-DD-YYYY text; nothing for any other text.
std::optional<std::int64_t> ParseDate(std::string_view text) {
    if (text.size() != kHistoryDateWidth || text[2] != '-' || text[5] != '-') return std::nullopt;
    constexpr std::size_t kDigitAt[8] = {0, 1, 3, 4, 6, 7, 8, 9};
    unsigned digits[8];
    for (int k = 0; k < 8; ++k) {
        const char c = text[kDigitAt[k]];
        if (c < '0' || c > '9') return std::nullopt;
        digits[k] = static_cast<unsigned>(c - '0');
    }
    const unsigned month = digits[0] * 10 + digits[1];
    const unsigned day = digits[2] * 10 + digits[3];
    const unsigned year = digits[4] * 1000 + digits[5] * 100 + digits[6] * 10 + digits[7];
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    return DaysFromCivil(year, month, day);
}

// ------------------------------------------------------------ lines

// A price as the files should hold it: spaces or tabs, digits with an
// optional point and fraction, and then the end of the line or a separator
// before further fields. A quote may carry a minus sign: the range test
// speaks for it.
bool IsPriceText(std::string_view text, bool signed_number = false) {
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos) return false;
    if (signed_number && text[at] == '-') ++at;
    std::size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at, ++digits;
    }
    if (digits == 0) return false;
    return at == text.size() || text[at] == ',' || text[at] == ' ' || text[at] == '\t' ||
           text[at] == ';';
}

// Whether a history line puts the date and the close where the monitor
// reads them: no comma inside the first 10 characters and a price from the
// 12th on.
bool IsWellPlaced(std::string_view line) {
    if (line.size() <= kHistoryCloseColumn) return false;
    if (line.substr(0, kHistoryDateWidth).find(',') != std::string_view::npos) return false;
    return IsPriceText(line.substr(kHistoryCloseColumn));
}

// UTF-16 text, as some programs save "Unicode text": a mark FF FE or FE FF
// at the start, or NUL bytes between the characters.
bool IsUtf16(const std::vector<std::string>& lines) {
    if (!lines.empty() && (lines[0].starts_with("\xFF\xFE") || lines[0].starts_with("\xFE\xFF"))) {
        return true;
    }
    for (const std::string& line : lines) {
        if (line.find('\0') != std::string::npos) return true;
    }
    return false;
}

// A price written with a decimal comma, as some locales write it: digits,
// a comma and a digit, which the monitor reads as the whole part alone.
bool HasDecimalComma(std::string_view text) {
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos) return false;
    if (text[at] == '-') ++at;
    const std::size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > digits && at + 1 < text.size() && text[at] == ',' && text[at + 1] >= '0' &&
           text[at + 1] <= '9';
}

// ------------------------------------------------------------ history

// Whether a finding of this rank about this file concerns the history
// files: the quote ranks never do, the ranks of any file when it is not a
// quote file.
bool AboutHistory(int rank, const std::string& file) {
    switch (rank) {
        case kQuoteMissing:
        case kQuoteNoPrice:
        case kQuoteDecimalComma:
        case kQuoteLeadingText:
        case kQuoteOutOfRange:
        case kQuoteFar:
        case kTornReads:
        case kQuoteStale:
        case kQuoteResting:
        case kNotRewritten:
            return false;
        default:
            return file.find("_RT.") == std::string::npos;
    }
}

void Add(Report& report, Severity severity, int rank, int pair, const std::string& file, int line,
         std::string text) {
    report.findings.push_back(
        {severity, rank, pair, file, line, std::move(text), AboutHistory(rank, file)});
}

// A missing file's SYMBOL.txt, which the monitor does not read.
std::string TxtHint(const std::string& file, bool txt_beside) {
    if (!txt_beside) return "";
    return " (" + TxtName(file) + " is there, but the monitor reads only " + file + ")";
}

void CheckTxtBeside(Report& report, int pair, const std::string& file, bool txt_beside) {
    if (!txt_beside) return;
    Add(report, Severity::Warning, kTxtBeside, pair, TxtName(file), 0,
        TxtName(file) + " is there too: the monitor reads only " + file);
}

// What a file's bytes say before its lines are judged: UTF-16 text, which
// no line of it survives, or a byte-order mark, which both readers skip.
// False when the lines are not worth judging.
bool CheckEncoding(Report& report, int pair, const std::string& file,
                   const std::vector<std::string>& lines, bool byte_order_mark) {
    if (IsUtf16(lines)) {
        Add(report, Severity::Error, kUtf16Text, pair, file, 1,
            file + ": UTF-16 text: save it as plain ASCII");
        return false;
    }
    if (byte_order_mark) {
        Add(report, Severity::Warning, kByteOrderMark, pair, file, 1,
            file + " starts with a byte-order mark; the monitor skips it");
    }
    return true;
}

// What holds a file's name instead of a file, in words: "" for nothing.
std::string InPlaceText(const std::string& file, Placeholder in_place, const std::string& why) {
    switch (in_place) {
        case Placeholder::Unreadable:
            return file + " cannot be read (" + why + ")";
        case Placeholder::Fifo:
            return file + " is a FIFO, not a file";
        case Placeholder::Folder:
            return file + " is a folder, not a file";
        case Placeholder::Device:
            return file + " is a device, not a file";
        case Placeholder::Socket:
            return file + " is a socket, not a file";
        case Placeholder::None:
        case Placeholder::Missing:
            break;
    }
    return "";
}

bool OnlyNul(std::string_view text) {
    return !text.empty() && text.find_first_not_of('\0') == std::string_view::npos;
}

// None of the 28 files: most likely not the feed folder at all, said once
// rather than 28 times.
bool NoFeedFiles(const Folder& folder) {
    for (const PairSlot& pair : PairTable) {
        if (folder.histories[pair.index].opened || folder.quotes[pair.index].opened) return false;
    }
    return true;
}

// Days from line 1 on with a non-zero close.
int DepthOf(const HistorySeries& series) {
    int k = 0;
    while (k < kHistoryLinesRead && series[k].close != 0.0f) ++k;
    return k;
}

// The days the files would share with every broken line mended: the
// shortest file, not counting blank lines at its end.
int LengthOf(const HistoryFile& history) {
    int last = static_cast<int>(history.lines.size());
    while (last > 0 && IsBlank(history.lines[last - 1])) --last;
    return last;
}

// Whether most of the file's dates rise from line to line: a file sorted
// oldest first, whose line 1 the monitor takes for the newest day.
bool OldestFirst(const HistoryFile& history) {
    int rising = 0, falling = 0;
    std::optional<std::int64_t> previous;
    for (std::size_t r = 0; r < history.lines.size(); ++r) {
        const std::optional<std::int64_t> day =
            history.series[r].close != 0.0f ? ParseDate(history.series[r].date) : std::nullopt;
        if (day && previous) {
            rising += *day > *previous;
            falling += *day < *previous;
        }
        previous = day;
    }
    return rising > falling;
}

// The line a run of findings names first and how many more it stands for.
struct FirstOf {
    int first = -1, others = 0;
    void Note(int r) {
        if (first < 0) {
            first = r;
        } else {
            ++others;
        }
    }
};

// A line's finding: an error when the line lies within the days the list
// will offer, a warning past them.
void AddLineFinding(Report& report, int rank, int pair, const std::string& file, int r,
                    int full_days, std::string text) {
    if (r < full_days) {
        Add(report, Severity::Error, rank, pair, file, r + 1, std::move(text));
    } else {
        Add(report, Severity::Warning, kLineBeyondDepth, pair, file, r + 1,
            std::move(text) + ": past the common depth, so no figure changes");
    }
}

std::string Decimals(int count) {
    return std::to_string(count) + (count == 1 ? " decimal" : " decimals");
}

// The decimals a close needs to tell one pip from the next.
int PipDecimals(int pair) {
    return PairTable[pair].pip_factor == 100 ? 2 : 4;
}

std::string LineText(const std::string& file, int r) {
    return file + " line " + std::to_string(r + 1);
}

// The close field of each line where the monitor reads a close.
std::vector<std::optional<CloseField>> CloseFields(const HistoryFile& history) {
    std::vector<std::optional<CloseField>> fields(history.lines.size());
    for (std::size_t r = 0; r < history.lines.size(); ++r) {
        if (history.series[r].close == 0.0f || !IsWellPlaced(history.lines[r])) continue;
        fields[r] = ReadCloseField(std::string_view(history.lines[r]).substr(kHistoryCloseColumn));
    }
    return fields;
}

// A file sorted oldest first: the monitor shows its oldest day first, and
// every reference day is another than the list says.
void CheckOrder(Report& report, int pair, const HistoryFile& history) {
    if (!OldestFirst(history)) return;
    const std::string& file = HistoryFileName(pair);
    const int last = static_cast<int>(history.lines.size()) - 1;
    Add(report, Severity::Error, kOldestFirst, pair, file, 1,
        file + " runs oldest first (line 1: " + Printable(history.series[0].date) + ", line " +
            std::to_string(last + 1) + ": " + Printable(history.series[last].date) +
            "): the monitor takes line 1 for the newest day, so the Reference Day list starts "
            "with the oldest and every reference close is another day's");
}

// What the monitor makes of each close as written: a decimal comma, fields
// of another layout after it, too few decimals for a pip, a close shorter
// than its neighbours', and a last line cut short.
void CheckCloses(Report& report, int pair, const HistoryFile& history, int full_days) {
    const std::string& file = HistoryFileName(pair);
    const int count = static_cast<int>(history.lines.size());
    const std::vector<std::optional<CloseField>> fields = CloseFields(history);

    FirstOf comma, more, volume;
    int closes = 0, rounded = 0, first_rounded = -1;
    bool pads = false;
    for (int r = 0; r < count; ++r) {
        if (!fields[r]) continue;
        const CloseField& field = *fields[r];
        if (field.decimal_comma) {
            comma.Note(r);
            continue;
        }
        if (!field.more.empty()) (LayoutOf(field).right ? volume : more).Note(r);
        ++closes;
        pads = pads || field.zero_last;
        if (field.decimals < PipDecimals(pair)) {
            ++rounded;
            if (first_rounded < 0) first_rounded = r;
        }
    }
    const auto lines_like = [](int others) {
        return More(others, others == 1 ? "line like it" : "lines like it");
    };
    if (comma.first >= 0) {
        AddLineFinding(
            report, kHistoryDecimalComma, pair, file, comma.first, full_days,
            LineText(file, comma.first) + ": " + Quoted(history.lines[comma.first]) +
                " is read as the close " + ShortestText(history.series[comma.first].close) +
                ": a decimal comma, where the close must use a point" + lines_like(comma.others));
    }
    if (more.first >= 0) {
        const CloseField& field = *fields[more.first];
        const Layout layout = LayoutOf(field);
        std::string text = LineText(file, more.first) + ": " + Quoted(history.lines[more.first]);
        if (!layout.name.empty()) {
            text += " looks like " + layout.name + ": the monitor takes " + layout.taken + ", " +
                    Printable(field.written) + ", as the close, not the Close, " +
                    Printable(field.more_written[layout.close_at - 1]);
        } else {
            const std::size_t extra = field.more.size();
            text += " has " + std::to_string(extra) + (extra == 1 ? " field" : " fields") +
                    " after the close: the monitor takes the first field after the date, " +
                    Printable(field.written) + ", as the close";
        }
        AddLineFinding(report, kMoreFields, pair, file, more.first, full_days,
                       text + lines_like(more.others));
    }
    if (volume.first >= 0) {
        const CloseField& field = *fields[volume.first];
        Add(report, Severity::Warning, kCloseAndCount, pair, file, volume.first + 1,
            LineText(file, volume.first) + ": " + Quoted(history.lines[volume.first]) +
                " looks like " + LayoutOf(field).name + ": the monitor takes the Close, " +
                Printable(field.written) + lines_like(volume.others));
    }

    // Closes rounded as a whole: a pip needs 4 decimals, 2 for a yen pair.
    if (closes > 0 && rounded * 2 > closes) {
        const int decimals = fields[first_rounded]->decimals;
        int off = 5;  // half the last decimal kept, in pips
        for (int d = decimals + 1; d < PipDecimals(pair); ++d) off *= 10;
        AddLineFinding(
            report, kRoundedCloses, pair, file, first_rounded, full_days,
            file + ": " + std::to_string(rounded) + " of " + std::to_string(closes) +
                " closes have fewer than the " + Decimals(PipDecimals(pair)) + " a pip of " +
                Symbol(pair) + " needs, such as line " + std::to_string(first_rounded + 1) + ": " +
                Quoted(history.lines[first_rounded]) +
                ": rounded, each close can be off by up to " + std::to_string(off) + " pips");
        return;
    }

    // A close with fewer decimals than the lines around it, in a file whose
    // writer pads its closes (one ends in 0): cut short or rounded. Without
    // padding, a close ending in 0 is simply written shorter.
    const auto decimals = [&](int r) { return fields[r] ? fields[r]->decimals : -1; };
    const auto plain = [&](int r) { return fields[r] && !fields[r]->decimal_comma; };
    FirstOf shorter;
    for (int r = 1; r + 1 < count && pads; ++r) {
        if (plain(r - 1) && plain(r) && plain(r + 1) && decimals(r - 1) == decimals(r + 1) &&
            decimals(r) < decimals(r - 1)) {
            shorter.Note(r);
        }
    }
    if (shorter.first >= 0) {
        const int r = shorter.first;
        AddLineFinding(report, kShortClose, pair, file, r, full_days,
                       LineText(file, r) + ": " + Quoted(history.lines[r]) + " has " +
                           Decimals(decimals(r)) + " where the lines before and after it have " +
                           std::to_string(decimals(r - 1)) + ": a close cut short or rounded" +
                           lines_like(shorter.others));
    }

    // The last line, when the file was read to its end: shorter than the
    // line before, or with no line end after it, as a write cut short by a
    // full disk or a crash leaves it.
    const int last = count - 1;
    if (history.more_lines || last < 1 || !plain(last)) return;
    const bool cut = decimals(last) < decimals(last - 1) && plain(last - 1);
    if (cut && (history.no_line_end || pads)) {
        AddLineFinding(report, kShortClose, pair, file, last, full_days,
                       LineText(file, last) + ", the last: " + Quoted(history.lines[last]) +
                           " has " + Decimals(decimals(last)) + " where line " +
                           std::to_string(last) + " has " + std::to_string(decimals(last - 1)) +
                           (history.no_line_end
                                ? ", and the file ends without a line end: the close was cut short"
                                : ": a close cut short or rounded"));
    } else if (history.no_line_end) {
        Add(report, Severity::Warning, kNoLineEnd, pair, file, last + 1,
            file + " ends without a line end after line " + std::to_string(last + 1) +
                ": its close has as many decimals as line " + std::to_string(last) +
                "'s, so it reads whole");
    }
}

// The lines whose close is zero or misplaced, and what they do. A line
// before `full_days` matters: it cuts the list now, or will once the files
// that cut it sooner are mended.
void CheckLines(Report& report, int pair, const HistoryFile& history, int common_days,
                int full_days) {
    const std::string& file = HistoryFileName(pair);
    const int count = static_cast<int>(history.lines.size());
    const int depth = DepthOf(history.series);

    // The first line without a close stops this file's run of days; blank
    // lines at the very end of a file with days change nothing.
    if (depth < count && (depth < LengthOf(history) || depth == 0)) {
        const std::string& line = history.lines[depth];
        std::string text = IsBlank(line) ? file + " line " + std::to_string(depth + 1) + " is blank"
                                         : file + " line " + std::to_string(depth + 1) + ": " +
                                               Quoted(line) + " is not a price";
        if (history.no_line_end && depth + 1 == count) {
            text += " (the file ends inside it, without a line end: cut short)";
        }
        if (depth == 0) {
            Add(report, Severity::Error, kBrokenLine, pair, file, 1,
                text + ": the Reference Day list will be empty");
        } else if (depth < full_days) {
            text += depth == common_days
                        ? ": the Reference Day list stops at " + Days(depth)
                        : ": the Reference Day list can offer no more than " + Days(depth);
            Add(report, Severity::Error, kBrokenLine, pair, file, depth + 1, text);
        } else {
            Add(report, Severity::Warning, kLineBeyondDepth, pair, file, depth + 1,
                text + ": past the common depth, so no figure changes");
        }
    }

    // Lines with a close that is not where it should be: the monitor reads
    // another date or another close than the one meant.
    int first = -1, others = 0;
    for (int r = 0; r < count; ++r) {
        if (history.series[r].close == 0.0f || IsWellPlaced(history.lines[r])) continue;
        if (first < 0) {
            first = r;
        } else {
            ++others;
        }
    }
    if (first >= 0) {
        const DailyClose& record = history.series[first];
        const std::string text = file + " line " + std::to_string(first + 1) + ": " +
                                 Quoted(history.lines[first]) + " is read as the date " +
                                 Quoted(record.date) + " and the close " +
                                 ShortestText(record.close) +
                                 " (a line must be a 10-character date, a comma and the close)" +
                                 More(others, others == 1 ? "line like it" : "lines like it");
        if (first < full_days) {
            Add(report, Severity::Error, kMisreadLine, pair, file, first + 1, text);
        } else {
            Add(report, Severity::Warning, kLineBeyondDepth, pair, file, first + 1,
                text + ": past the common depth, so no figure changes");
        }
    }
}

// Date forms, order, repeats and weekends within one file.
void CheckDates(Report& report, int pair, const HistoryFile& history) {
    const std::string& file = HistoryFileName(pair);
    const int count = static_cast<int>(history.lines.size());
    int form_first = -1, form_others = 0;
    int order_first = -1, duplicate_first = -1;
    int weekend_first = -1, weekend_others = 0;
    constexpr std::int64_t kNoDay = INT64_MIN;  // the line before holds no date to compare with
    std::int64_t previous = kNoDay;
    for (int r = 0; r < count; ++r) {
        const DailyClose& record = history.series[r];
        if (record.close == 0.0f || !IsWellPlaced(history.lines[r])) {
            previous = kNoDay;  // reported as a line of its own
            continue;
        }
        const std::optional<std::int64_t> day = ParseDate(record.date);
        if (!day) {
            if (form_first < 0) {
                form_first = r;
            } else {
                ++form_others;
            }
            previous = kNoDay;
            continue;
        }
        if (IsWeekend(*day)) {
            if (weekend_first < 0) {
                weekend_first = r;
            } else {
                ++weekend_others;
            }
        }
        if (previous != kNoDay && *day == previous && duplicate_first < 0) duplicate_first = r;
        if (previous != kNoDay && *day > previous && order_first < 0) order_first = r;
        previous = *day;
    }
    if (form_first >= 0) {
        Add(report, Severity::Warning, kDateForm, pair, file, form_first + 1,
            file + " line " + std::to_string(form_first + 1) + ": " +
                Quoted(history.series[form_first].date) + " is not a date in MM-DD-YYYY form" +
                More(form_others, form_others == 1 ? "line like it" : "lines like it") +
                ": the monitor shows it as it stands");
    }
    if (order_first >= 0 && !OldestFirst(history)) {
        Add(report, Severity::Warning, kDateOrder, pair, file, order_first + 1,
            file + " line " + std::to_string(order_first + 1) + ": " +
                history.series[order_first].date + " is newer than " +
                history.series[order_first - 1].date + " on line " + std::to_string(order_first) +
                " (the lines must run newest first)");
    }
    if (duplicate_first >= 0) {
        Add(report, Severity::Warning, kDuplicateDate, pair, file, duplicate_first + 1,
            file + " line " + std::to_string(duplicate_first + 1) + ": " +
                history.series[duplicate_first].date + " is also on line " +
                std::to_string(duplicate_first) + " (the same day twice)");
    }
    if (weekend_first >= 0) {
        const int weekday = Weekday(*ParseDate(history.series[weekend_first].date));
        Add(report, Severity::Warning, kWeekendDate, pair, file, weekend_first + 1,
            file + " line " + std::to_string(weekend_first + 1) + ": " +
                history.series[weekend_first].date + " is a " +
                (weekday == 0 ? "Sunday" : "Saturday") +
                More(weekend_others, weekend_others == 1 ? "weekend date" : "weekend dates"));
    }
}

// The 14 files are paired by line number: at each line, every file should
// hold the date most of them hold. Lines up to `full_days` are compared,
// each among the files that hold a close there, so that a file cut short
// by a broken line does not hide a shifted one.
void CheckAlignment(Report& report, const Folder& folder, int full_days) {
    std::array<int, kPairCount> depths{};
    for (const PairSlot& pair : PairTable) {
        const HistoryFile& history = folder.histories[pair.index];
        depths[pair.index] = history.opened ? DepthOf(history.series) : 0;
    }
    std::array<bool, kPairCount> oldest_first{};
    for (const PairSlot& pair : PairTable) {
        const HistoryFile& history = folder.histories[pair.index];
        oldest_first[pair.index] = history.opened && OldestFirst(history);
    }
    std::array<bool, kPairCount> reported{};
    for (int r = 0; r < full_days; ++r) {
        std::array<bool, kPairCount> voting{};
        std::map<std::string, int> votes;
        for (const PairSlot& pair : PairTable) {
            const HistoryFile& history = folder.histories[pair.index];
            // A misplaced line is a finding of its own.
            voting[pair.index] = depths[pair.index] > r && IsWellPlaced(history.lines[r]);
            if (voting[pair.index]) ++votes[history.series[r].date];
        }
        if (votes.empty()) continue;
        // The most common date; on a tie, the one the list shows (EURUSD's),
        // then the first in pair order.
        const auto count_of = [&](int p) { return votes.at(folder.histories[p].series[r].date); };
        int holder = voting[EURUSD] ? static_cast<int>(EURUSD) : -1;
        for (const PairSlot& pair : PairTable) {
            if (voting[pair.index] && (holder < 0 || count_of(pair.index) > count_of(holder))) {
                holder = pair.index;
            }
        }
        const std::string& majority = folder.histories[holder].series[r].date;
        for (const PairSlot& pair : PairTable) {
            if (!voting[pair.index] || reported[pair.index]) continue;
            const std::string& date = folder.histories[pair.index].series[r].date;
            if (date == majority) continue;
            reported[pair.index] = true;
            const std::string& file = HistoryFileName(pair.index);
            std::string text = file + " line " + std::to_string(r + 1) + ": ";
            text += Printable(date);
            text += " where " + HistoryFileName(holder) + " has ";
            text += Printable(majority);
            text += ": from reference day " + std::to_string(r) + " on, " + Symbol(pair.index);
            text += " is compared with the wrong day's close";
            // The cause, when one of the two runs the other way.
            const int reversed = oldest_first[pair.index] ? pair.index
                                 : oldest_first[holder]   ? holder
                                                          : -1;
            if (reversed >= 0) text += ": " + HistoryFileName(reversed) + " runs oldest first";
            Add(report, Severity::Error, kMisaligned, pair.index, file, r + 1, std::move(text));
        }
    }
}

// ------------------------------------------------------------ quotes

// Why line 1's close may not be the newest close, as the history checks
// found it; "check the symbol" when they found nothing.
std::string NewestCloseCause(int pair, const HistoryFile& history) {
    const std::string& file = HistoryFileName(pair);
    if (OldestFirst(history)) return file + " runs oldest first, so line 1 holds its oldest close";
    const std::vector<std::optional<CloseField>> fields = CloseFields(history);
    if (!fields.empty() && fields[0]) {
        const CloseField& field = *fields[0];
        if (field.decimal_comma) return file + " line 1 has a decimal comma";
        const Layout layout = LayoutOf(field);
        if (!field.more.empty() && !layout.right) {
            return file + " line 1 holds more fields, and the monitor takes the first";
        }
        if (field.decimals < PipDecimals(pair)) {
            return file + " line 1 is rounded to " + Decimals(field.decimals);
        }
    }
    return "check the symbol";
}

void CheckQuote(Report& report, int pair, const QuoteFile& quote, const HistoryFile& history) {
    const std::string& file = QuoteFileName(pair);
    const std::string in_place = InPlaceText(file, quote.in_place, quote.why_unreadable);
    if (!in_place.empty()) {
        Add(report, Severity::Error, kQuoteMissing, pair, file, 0,
            in_place + ": " + Symbol(pair) + " has no quote until " +
                (quote.in_place == Placeholder::Unreadable ? "it can be read"
                                                           : "a file takes its place"));
        return;
    }
    if (!quote.opened) {
        Add(report, Severity::Error, kQuoteMissing, pair, file, 0,
            file + " cannot be opened: " + Symbol(pair) + " has no quote until it can be read" +
                TxtHint(file, quote.txt_beside));
        return;
    }
    CheckTxtBeside(report, pair, file, quote.txt_beside);
    const std::string& line = quote.first_line;
    if (OnlyNul(line)) {
        Add(report, Severity::Error, kNulFilled, pair, file, 1,
            file +
                ": the first line holds NUL bytes only (as a crash or a full disk leaves a "
                "file): " +
                Symbol(pair) + " starts with the quote 0");
        return;
    }
    if (!CheckEncoding(report, pair, file, {line}, quote.byte_order_mark)) return;
    if (IsBlank(line)) {
        Add(report, Severity::Error, kQuoteNoPrice, pair, file, 1,
            file + ": the first line is empty: " + Symbol(pair) + " starts with the quote 0");
        return;
    }
    if (HasDecimalComma(line)) {
        Add(report, Severity::Error, kQuoteDecimalComma, pair, file, 1,
            file + ": " + Quoted(line) + " is read as the price " + PriceText(quote.value) +
                " (decimal comma: the price must use a point)");
        return;
    }
    if (quote.value == 0.0) {
        Add(report, Severity::Error, kQuoteNoPrice, pair, file, 1,
            file + ": " + Quoted(line) + " is not a price: the monitor reads 0");
        return;
    }
    if (!IsPriceText(line, true)) {
        Add(report, Severity::Error, kQuoteLeadingText, pair, file, 1,
            file + ": " + Quoted(line) + " is read as the price " + PriceText(quote.value) +
                " (the price must come first on the line)");
        return;
    }
    if (!AcceptQuote(quote.value)) {
        Add(report, Severity::Error, kQuoteOutOfRange, pair, file, 1,
            file + ": " + PriceText(quote.value) +
                " is outside the range 0 to 500: the monitor takes it at start-up and ignores "
                "it afterwards");
        return;
    }
    const float close = history.opened ? history.series[0].close : 0.0f;
    if (close > 0.0f) {
        const double away = std::fabs(quote.value - close) / close * 100.0;
        if (away > kQuoteDistancePercent) {
            char percent[32];
            std::snprintf(percent, sizeof percent, "%.1f", away);
            Add(report, Severity::Error, kQuoteFar, pair, file, 1,
                file + ": " + PriceText(quote.value) + " is " + percent +
                    " % away from its newest close " + ShortestText(close) + ": " +
                    NewestCloseCause(pair, history));
        }
    }
}

bool IsStale(const QuoteFile& quote) {
    return quote.age_s && StaleAfter(*quote.age_s, kCheckStaleAfterSeconds);
}

// Quote files left alone too long. When all 14 are, the feeder has stopped,
// and one finding says so.
void CheckAges(Report& report, const Folder& folder, const CheckTime& when) {
    const auto add = [&](int pair, const std::string& file, std::string text) {
        if (!when.market_open) {
            Add(report, Severity::Warning, kQuoteResting, pair, file, 0,
                std::move(text) + " (the market is closed at the weekend)");
        } else {
            Add(report, Severity::Error, kQuoteStale, pair, file, 0, std::move(text));
        }
    };
    std::int64_t newest = INT64_MAX;
    for (const QuoteFile& quote : folder.quotes) {
        if (!IsStale(quote)) {
            newest = -1;
            break;
        }
        newest = std::min(newest, *quote.age_s);
    }
    if (newest >= 0) {
        add(kEveryPair, "",
            "All 14 quote files: not rewritten for " + AgeText(newest) +
                " or more: is the feeder running?");
        return;
    }
    for (const PairSlot& pair : PairTable) {
        const QuoteFile& quote = folder.quotes[pair.index];
        if (!IsStale(quote)) continue;
        const std::string& file = QuoteFileName(pair.index);
        add(pair.index, file, file + ": not rewritten for " + AgeText(*quote.age_s));
    }
}

void CheckWatch(Report& report, const WatchResult& watch, const Folder& folder) {
    bool none_rewritten = true;
    for (const PairSlot& pair : PairTable) {
        none_rewritten = none_rewritten && watch.pairs[pair.index].rewrites == 0;
    }
    for (const PairSlot& pair : PairTable) {
        const PairWatch& seen = watch.pairs[pair.index];
        const std::string& file = QuoteFileName(pair.index);
        if (!seen.torn.empty()) {
            const TornRead& torn = seen.torn.front();
            const int count = static_cast<int>(seen.torn.size());
            const std::string read = torn.whole.empty()
                                         ? "an empty file"
                                         : Quoted(torn.read) + " of " + Quoted(torn.whole);
            std::string text = file + ": " + std::to_string(count);
            text += count == 1 ? " torn read" : " torn reads";
            text += " in " + std::to_string(watch.seconds) + " s, such as ";
            text += read;
            text += ": write a temporary file and rename it over ";
            text += file;
            text += ", as halyard-feeder does";
            Add(report, Severity::Error, kTornReads, pair.index, file, 0, std::move(text));
        }
        if (seen.rewrites == 0 && folder.quotes[pair.index].opened && !none_rewritten) {
            Add(report, Severity::Warning, kNotRewritten, pair.index, file, 0,
                file + ": not rewritten during the " + std::to_string(watch.seconds) + " s watch");
        }
    }
    if (none_rewritten) {
        Add(report, Severity::Warning, kNotRewritten, kEveryPair, "", 0,
            "No quote file was rewritten during the " + std::to_string(watch.seconds) +
                " s watch: is the feeder running?");
    }
}

std::string Summary(const Report& report, const Folder& folder) {
    std::string text = "Common depth: " + Days(report.common_days);
    std::vector<std::string> limiting;
    bool past_limit = false;
    for (const PairSlot& pair : PairTable) {
        const PairRow& row = report.rows[pair.index];
        if (row.limits) limiting.push_back(HistoryFileName(pair.index));
        past_limit = past_limit || row.more_lines;
    }
    if (report.common_days == kHistoryLinesRead) {
        if (past_limit) text += " (the monitor reads 499 lines at most)";
    } else if (limiting.size() < static_cast<std::size_t>(kPairCount)) {
        text += " (limited by ";
        for (std::size_t i = 0; i < limiting.size(); ++i) {
            text += (i == 0 ? "" : ", ") + limiting[i];
        }
        text += ")";
    }
    if (report.common_days == 0) return text + "; the Reference Day list will be empty";
    const HistorySeries& labels = folder.histories[EURUSD].series;
    return text + "; the list will offer " + Printable(labels[0].date) + " back to " +
           Printable(labels[report.common_days - 1].date);
}

// A pair's row of the table, before its verdict.
PairRow RowOf(int p, const HistoryFile& history, const QuoteFile& quote, int common_days) {
    PairRow row;
    row.symbol = Symbol(p);
    row.history_opened = history.opened;
    row.lines = static_cast<int>(history.lines.size());
    row.more_lines = history.more_lines;
    if (!history.lines.empty()) {
        row.newest = history.series[0].date;
        row.oldest = history.series[history.lines.size() - 1].date;
    }
    row.depth = DepthOf(history.series);
    row.limits = row.depth == common_days;
    row.quote_opened = quote.opened;
    row.quote = quote.value;
    row.age_s = quote.age_s;
    return row;
}

// One history file: there, not empty, and then its lines and its dates.
void CheckHistory(Report& report, int p, const HistoryFile& history, int full_days) {
    const std::string& file = HistoryFileName(p);
    if (!history.opened) {
        const std::string effect =
            ": the monitor shows \"" + HistoryOpenErrorText(p) + "\" and ends after start-up";
        const std::string in_place = InPlaceText(file, history.in_place, history.why_unreadable);
        Add(report, Severity::Error, kHistoryMissing, p, file, 0,
            in_place.empty()
                ? file + " cannot be opened" + effect + TxtHint(file, history.txt_beside)
                : in_place + effect);
        return;
    }
    CheckTxtBeside(report, p, file, history.txt_beside);
    if (history.only_nul) {
        Add(report, Severity::Error, kNulFilled, p, file, 1,
            file +
                " holds NUL bytes only (as a crash or a full disk leaves a file): the "
                "Reference Day list will be empty");
        return;
    }
    if (!CheckEncoding(report, p, file, history.lines, history.byte_order_mark)) return;
    if (history.lines.empty()) {
        Add(report, Severity::Error, kHistoryEmpty, p, file, 0,
            file + " is empty: the Reference Day list will be empty");
    } else {
        CheckOrder(report, p, history);
        CheckLines(report, p, history, report.common_days, full_days);
        CheckCloses(report, p, history, full_days);
        CheckDates(report, p, history);
    }
}

// A single common day. None at all is always explained by the file that
// has none.
void CheckCommonDays(Report& report, const Folder& folder) {
    if (report.common_days != 1) return;
    Add(report, Severity::Error, kFewDays, -1, "", 0,
        "Common depth: 1 day: the Reference Day list offers only " +
            Printable(folder.histories[EURUSD].series[0].date));
}

// The findings most serious first, and each row's verdict from the
// findings that name its pair or every pair.
void SortAndJudge(Report& report) {
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const Finding& a, const Finding& b) {
                         if (a.severity != b.severity) return a.severity < b.severity;
                         if (a.rank != b.rank) return a.rank < b.rank;
                         if (a.pair != b.pair) return a.pair < b.pair;
                         return a.line < b.line;
                     });
    for (PairRow& row : report.rows) row.verdict = "ok";
    for (const Finding& finding : report.findings) {
        for (int p = 0; p < kPairCount; ++p) {
            if (finding.pair != p && finding.pair != kEveryPair) continue;
            std::string& verdict = report.rows[p].verdict;
            if (finding.severity == Severity::Error) {
                verdict = "error";
            } else if (verdict == "ok") {
                verdict = "warning";
            }
        }
    }
}

}  // namespace

std::string PriceText(double value) {
    const float stored = NarrowToFloat(value);
    if (std::isfinite(stored)) return ShortestText(stored);
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string AgeText(std::int64_t seconds) {
    std::string text;
    AppendDuration(text, seconds, true);
    return text;
}

CheckTime CheckTimeAt(std::int64_t now) {
    return {now, ForexMarketOpen(now)};
}

Report CheckFolder(const Folder& folder, const CheckTime& when,
                   const std::optional<WatchResult>& watch) {
    Report report;
    report.watch = watch;
    std::array<HistorySeries, kPairCount> series;
    for (const PairSlot& pair : PairTable) series[pair.index] = folder.histories[pair.index].series;
    report.common_days = ComputeCommonDepth(series) + 1;
    int full_days = kHistoryLinesRead;
    for (const HistoryFile& history : folder.histories) {
        if (history.opened) full_days = std::min(full_days, LengthOf(history));
    }
    for (const PairSlot& pair : PairTable) {
        const int p = pair.index;
        report.rows[p] = RowOf(p, folder.histories[p], folder.quotes[p], report.common_days);
    }
    if (NoFeedFiles(folder)) {
        Add(report, Severity::Error, kNoFeedFiles, kEveryPair, "", 0,
            "no feed files here: is this the feed folder?");
    } else {
        for (const PairSlot& pair : PairTable) {
            const int p = pair.index;
            CheckHistory(report, p, folder.histories[p], full_days);
            CheckQuote(report, p, folder.quotes[p], folder.histories[p]);
        }
        CheckAges(report, folder, when);
        CheckAlignment(report, folder, full_days);
        CheckCommonDays(report, folder);
        if (watch) CheckWatch(report, *watch, folder);
    }
    SortAndJudge(report);
    report.summary = Summary(report, folder);
    return report;
}

int ExitCode(const Report& report) {
    for (const Finding& finding : report.findings) {
        if (finding.severity == Severity::Error) return 1;
    }
    return 0;
}

}  // namespace halyard::check
