// ParseBarLine over arbitrary lines (the input cut at LF, at most 64 lines):
// a line is taken only when every field is what its layout says and its
// four prices hold together, held against a plain reading of the four
// layouts with the standard library's calendar; a taken bar has the time
// and the close of its line, and its time and close printed back in the
// semicolon form or the dashed one give an equal bar.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/dates.h"
#include "common/minute_bars.h"
#include "fuzz_support.h"
#include "market/text_rules.h"

using namespace halyard;

namespace {

std::vector<std::string_view> Fields(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == separator) {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

// Exactly `count` digits at `at`, as a number; -1 otherwise.
int Number(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Seconds since 1970 of a real date and time of day; nothing otherwise.
std::optional<std::int64_t> Seconds(int y, int mo, int d, int h, int mi, int s) {
    if (y < 0 || mo < 0 || d < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(y),
                                           std::chrono::month(static_cast<unsigned>(mo)),
                                           std::chrono::day(static_cast<unsigned>(d))};
    if (!date.ok()) return std::nullopt;
    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    return days * 86400 + h * 3600 + mi * 60 + s;
}

// Digits with an optional point and fraction, at least one digit.
bool IsDecimal(std::string_view text) {
    std::size_t digits = 0, points = 0;
    for (const char c : text) {
        if (c == '.') {
            if (++points > 1) return false;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0;
}

// A price the monitor would take.
bool IsPrice(std::string_view text) {
    if (!IsDecimal(text)) return false;
    const double value = fuzz::ReferenceNumber(text);
    return value > 0 && value < 500 && static_cast<float>(value) > 0;
}

struct Expected {
    std::int64_t utc_seconds;
    std::string close;
};

// "HH:MM", "HH:MM:SS" or "HH:MM:SS.f" with 1 to 9 digits: hours, minutes
// and seconds; false otherwise.
bool Clock(std::string_view c, int& h, int& mi, int& s) {
    if (c.size() < 5 || c[2] != ':') return false;
    h = Number(c, 0, 2);
    mi = Number(c, 3, 2);
    s = 0;
    if (c.size() == 5) return true;
    if (c.size() < 8 || c[5] != ':') return false;
    s = Number(c, 6, 2);
    if (c.size() == 8) return true;
    return c[8] == '.' && c.size() >= 10 && c.size() <= 18 && Number(c, 9, c.size() - 9) >= 0;
}

std::optional<Expected> Reference(std::string_view line, bool& generic) {
    generic = line.find(';') != std::string_view::npos;
    const std::vector<std::string_view> f = Fields(line, generic ? ';' : ',');
    const std::string_view t = f[0];
    // The columns layout: a date YYYY.MM.DD alone in the first field.
    const bool columns = !generic && f.size() > 1 && t.size() == 10 && t[4] == '.' && t[7] == '.' &&
                         Number(t, 0, 4) >= 0 && Number(t, 5, 2) >= 0 && Number(t, 8, 2) >= 0;
    const std::size_t first = columns ? 2 : 1;
    if (f.size() != first + 4 && f.size() != first + 5) return std::nullopt;
    for (std::size_t k = first; k < first + 4; ++k) {
        if (!IsPrice(f[k])) return std::nullopt;
    }
    if (f.size() == first + 5 && !IsDecimal(f[first + 4])) return std::nullopt;
    const double open = ParseNumber(f[first]), high = ParseNumber(f[first + 1]);
    const double low = ParseNumber(f[first + 2]), close = ParseNumber(f[first + 3]);
    if (low > open || low > close || open > high || close > high) return std::nullopt;
    std::optional<std::int64_t> seconds;
    int h = -1, mi = -1, sec = -1;
    if (generic) {
        if (t.size() < 15 || t[8] != ' ') return std::nullopt;
        const std::string_view rest = t.substr(15);
        const bool millis = rest.empty() || (rest.size() == 3 && Number(rest, 0, 3) >= 0) ||
                            (rest[0] == '.' && rest.size() >= 2 && rest.size() <= 10 &&
                             Number(rest, 1, rest.size() - 1) >= 0);
        if (!millis) return std::nullopt;
        seconds = Seconds(Number(t, 0, 4), Number(t, 4, 2), Number(t, 6, 2), Number(t, 9, 2),
                          Number(t, 11, 2), Number(t, 13, 2));
        if (seconds) *seconds += 5 * 3600;  // New York standard time is UTC-5
    } else if (columns) {
        if (!Clock(f[1], h, mi, sec)) return std::nullopt;
        seconds = Seconds(Number(t, 0, 4), Number(t, 5, 2), Number(t, 8, 2), h, mi, sec);
    } else if (t.size() > 10 && t[2] == '.' && t[5] == '.') {
        if (t[10] != ' ' || !Clock(t.substr(11), h, mi, sec)) return std::nullopt;
        seconds = Seconds(Number(t, 6, 4), Number(t, 3, 2), Number(t, 0, 2), h, mi, sec);
    } else {
        if (t.size() < 16 || t[4] != '-' || t[7] != '-' || t[10] != ' ' ||
            !Clock(t.substr(11), h, mi, sec)) {
            return std::nullopt;
        }
        seconds = Seconds(Number(t, 0, 4), Number(t, 5, 2), Number(t, 8, 2), h, mi, sec);
    }
    if (!seconds) return std::nullopt;
    return Expected{*seconds, std::string(f[first + 3])};
}

// The bar's time and close as a line of the given form.
std::string PrintBar(const common::MinuteBar& bar, bool generic) {
    const std::int64_t shown = bar.utc_seconds - (generic ? 5 * 3600 : 0);
    const std::string t = common::UtcTimeText(shown * 1000);  // YYYY-MM-DDTHH:MM:SS.mmmZ
    const std::string c(bar.close);
    if (generic) {
        return t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2) + " " + t.substr(11, 2) +
               t.substr(14, 2) + t.substr(17, 2) + ";" + c + ";" + c + ";" + c + ";" + c + ";0";
    }
    return t.substr(0, 10) + " " + t.substr(11, 8) + "," + c + "," + c + "," + c + "," + c;
}

void CheckLine(std::string_view line) {
    const auto parsed = common::ParseBarLine(line);
    const common::MinuteBar* bar = std::get_if<common::MinuteBar>(&parsed);
    bool generic = false;
    const std::optional<Expected> want = Reference(line, generic);
    const std::string shown = "\"" + std::string(line.substr(0, 100)) + "\"";
    if (!bar) {
        if (want) fuzz::Fail(shown + " refused: " + std::get<std::string>(parsed));
        if (std::get<std::string>(parsed).empty()) fuzz::Fail(shown + " refused without a reason");
        return;
    }
    if (!want) fuzz::Fail(shown + " taken, though a field is not what the form says");
    if (bar->utc_seconds != want->utc_seconds || bar->close != want->close) {
        fuzz::Fail(shown + " gives another time or close");
    }
    // The close's value is the monitor's reading of its text, bit for bit.
    const double value = ParseNumber(bar->close);
    if (std::memcmp(&value, &bar->prices[common::kClose], sizeof value) != 0) {
        fuzz::Fail(shown + " gives another value of the close than ParseNumber");
    }
    const std::string again = PrintBar(*bar, generic);
    const auto reparsed = common::ParseBarLine(again);
    const common::MinuteBar* back = std::get_if<common::MinuteBar>(&reparsed);
    if (!back || back->utc_seconds != bar->utc_seconds || back->close != bar->close) {
        fuzz::Fail(shown + " printed back as \"" + again + "\" gives another bar");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (int n = 0; n < 64; ++n) {
        const std::size_t end = input.find('\n');
        CheckLine(input.substr(0, end));
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    return 0;
}
