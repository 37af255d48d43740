// NumberText: a whole number or a two-decimal value as the window shows it;
// ErrorLine: a tool's message on standard error, kept to one line.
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
