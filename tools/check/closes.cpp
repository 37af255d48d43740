// Reading the close field of a history line, beside the monitor's reading.
#include "check/closes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/decimal_text.h"
#include "market/text_rules.h"

namespace halyard::check {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A field without the spaces around it.
std::string_view Trimmed(std::string_view field) {
    const std::size_t first = field.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = field.find_last_not_of(" \t");
    return field.substr(first, last - first + 1);
}

}  // namespace

CloseField ReadCloseField(std::string_view text) {
    CloseField field;
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos) return field;
    const std::size_t start = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    const bool whole = at > start;
    bool point = false;
    if (at < text.size() && text[at] == '.') {
        point = true;
        ++at;
        while (at < text.size() && IsDigit(text[at])) ++at, ++field.decimals;
    }
    if (!whole && field.decimals == 0) return field;
    field.number = true;
    field.written = text.substr(start, at - start);
    field.zero_last = field.decimals > 0 && text[at - 1] == '0';
    if (!point && at + 1 < text.size() && text[at] == ',' && IsDigit(text[at + 1])) {
        field.decimal_comma = true;
        return field;
    }
    // The fields after it, cut at commas, semicolons or tabs, or at spaces
    // when there are none of those.
    std::string_view rest = text.substr(at);
    const bool separated = rest.find_first_of(",;\t") != std::string_view::npos;
    const std::string_view cuts = separated ? ",;\t" : " ";
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find_first_of(cuts), rest.size());
        const std::string_view part = Trimmed(rest.substr(0, end));
        if (common::IsDecimal(part)) {
            field.more.push_back(ParseNumber(part));
            field.more_written.push_back(part);
        }
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return field;
}

Layout LayoutOf(const CloseField& field) {
    if (field.more.empty()) return {};
    const double first = ParseNumber(field.written);
    const std::size_t count = field.more.size() + 1;
    // Open, High, Low, Close: the high the greatest and the low the least.
    if (count == 4 || count == 5) {
        const double high = field.more[0], low = field.more[1], close = field.more[2];
        if (high >= std::max(first, close) && low <= std::min(first, close)) {
            return {count == 4 ? "Date,Open,High,Low,Close" : "Date,Open,High,Low,Close,Volume",
                    "the Open", 3, false};
        }
    }
    // A close and a whole count after it.
    if (count == 2 && field.more[0] == std::floor(field.more[0])) {
        return {"Date,Close,Volume", "the Close", 0, true};
    }
    return {};
}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace halyard::check
