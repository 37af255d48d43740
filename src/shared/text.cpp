// NumberText, a duration in words, the blank-line test, and a tool's
// message on standard error kept to one line.
#include "shared/text.h"

#include <cmath>
#include <cstdio>

namespace halyard {

std::string NumberText(std::int32_t value) {
    // Appended rather than " " + to_string(): GCC 12 at -O3 sees a false
    // overlap in the inserting operator+ and -Werror=restrict stops the build.
    std::string text = " ";
    text += std::to_string(value);
    return text;
}

std::string NumberText(double value) {
    char buffer[400];
    if (std::isfinite(value) && value == std::trunc(value)) {
        std::snprintf(buffer, sizeof buffer, " %.0f", value);
    } else {
        std::snprintf(buffer, sizeof buffer, " %.2f", value);
    }
    return buffer;
}

void AppendDuration(std::string& text, std::int64_t seconds, bool days) {
    constexpr std::int64_t kMinute = 60, kHour = 3600, kDay = 86400;
    if (seconds < 0) seconds = 0;
    if (seconds < 2 * kMinute) {
        AppendShortest(text, seconds);
        text += " s";
    } else if (seconds < 2 * kHour) {
        AppendShortest(text, seconds / kMinute);
        text += " min";
    } else if (!days || seconds < 2 * kDay) {
        AppendShortest(text, seconds / kHour);
        text += " h";
    } else {
        AppendShortest(text, seconds / kDay);
        text += " days";
    }
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

std::string ErrorLine(std::string_view program, std::string_view message) {
    std::string line(program);
    line += ": ";
    for (const char c : message) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            line += escape;
        } else {
            line += c;
        }
    }
    line += '\n';
    return line;
}

}  // namespace halyard
