// A field of plain decimal digits, as the tools' files and options write
// their prices and figures: no sign, no exponent, no spaces.
#pragma once

#include <string_view>

namespace halyard::common {

// Digits with at most one point among them, and at least one digit.
inline bool IsDecimal(std::string_view text) {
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

}  // namespace halyard::common
