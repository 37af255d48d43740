// The two forms of a minute-bar line.
#include "common/minute_bars.h"

#include <optional>
#include <vector>

#include "common/dates.h"
#include "common/files.h"
#include "common/recording.h"

namespace halyard::common {

namespace {

std::vector<std::string_view> Split(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t at = line.find(separator, start);
        fields.push_back(line.substr(start, at - start));
        if (at == std::string_view::npos) return fields;
        start = at + 1;
    }
}

// Digits with an optional point and fraction.
bool IsVolume(std::string_view text) {
    return !text.empty() && text != "." && PriceSpan(text) == text;
}

// "YYYYMMDD HHMMSS" in New York standard time, to UTC seconds.
std::optional<std::int64_t> GenericTime(std::string_view text) {
    if (text.size() != 15 || text[8] != ' ') return std::nullopt;
    const std::string iso = std::string(text.substr(0, 4)) + "-" + std::string(text.substr(4, 2)) +
                            "-" + std::string(text.substr(6, 2)) + "T" +
                            std::string(text.substr(9, 2)) + ":" + std::string(text.substr(11, 2)) +
                            ":" + std::string(text.substr(13, 2));
    const std::optional<std::int64_t> ms = ParseTimeArgument(iso);
    if (!ms) return std::nullopt;
    return *ms / 1000 + std::int64_t{5} * 3600;
}

// "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS" in UTC, to seconds.
std::optional<std::int64_t> UtcTime(std::string_view text) {
    if ((text.size() != 16 && text.size() != 19) || text[10] != ' ') return std::nullopt;
    std::string iso(text);
    iso[10] = 'T';
    const std::optional<std::int64_t> ms = ParseTimeArgument(iso);
    if (!ms) return std::nullopt;
    return *ms / 1000;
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

}  // namespace

std::variant<MinuteBar, std::string> ParseBarLine(std::string_view line) {
    const bool generic = line.find(';') != std::string_view::npos;
    const std::vector<std::string_view> fields = Split(line, generic ? ';' : ',');
    const std::optional<std::int64_t> time = generic ? GenericTime(fields[0]) : UtcTime(fields[0]);
    if (generic ? fields.size() != 6 : (fields.size() != 5 && fields.size() != 6)) {
        if (!time && generic && UtcTime(fields[0])) return TimeError(fields[0], generic);
        return std::string(generic ? "expected 'YYYYMMDD HHMMSS;open;high;low;close;volume'"
                                   : "expected 'YYYY-MM-DD HH:MM[:SS],open,high,low,close"
                                     "[,volume]'");
    }
    if (!time) return TimeError(fields[0], generic);
    // Only the close is used, but a line whose other fields are not what the
    // form says is not a bar of that form: a shifted column would otherwise
    // pass as a close.
    static constexpr const char* kPrices[] = {"open", "high", "low", "close"};
    for (std::size_t k = 1; k <= 4; ++k) {
        if (!IsAcceptedPrice(fields[k])) {
            return "the " + std::string(kPrices[k - 1]) + " '" + std::string(fields[k]) +
                   "' is not a number above 0 and below 500 written with a point";
        }
    }
    if (fields.size() == 6 && !IsVolume(fields[5])) {
        return "the volume '" + std::string(fields[5]) + "' is not a number";
    }
    return MinuteBar{*time, std::string(fields[4])};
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
    std::optional<FileReader> file = FileReader::Open(path, 1 << 16);
    if (!file) throw InputError{path + ": cannot be opened for reading"};
    std::string text;
    bool too_long = false;
    std::int64_t previous = INT64_MIN;
    for (std::uint64_t line = 1; ReadRecordingLine(*file, text, too_long) == LineStatus::Line;
         ++line) {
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
        auto parsed = ParseBarLine(text);
        if (auto* error = std::get_if<std::string>(&parsed)) fail(*error);
        MinuteBar& bar = std::get<MinuteBar>(parsed);
        if (bar.utc_seconds < previous) fail("the time goes back before the line before");
        previous = bar.utc_seconds;
        if (!each(bar)) return;
    }
}

}  // namespace halyard::common
