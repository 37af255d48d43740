// What a history line holds from its 12th character on, where the monitor
// reads the close: the number it takes, its decimals, and the fields after
// it that name another layout than a date and a close.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halyard::check {

struct CloseField {
    bool number = false;         // digits, with an optional point and fraction, start it
    std::string_view written;    // that number as it stands
    int decimals = 0;            // digits after the point
    bool zero_last = false;      // the fraction ends in 0: its writer pads to a fixed count
    bool decimal_comma = false;  // digits, a comma and digits, with no point before
    std::vector<double> more;    // the numbers in the fields after it
    std::vector<std::string_view> more_written;  // the same as they stand
};

CloseField ReadCloseField(std::string_view text);

// The layout that the fields after the date look like, when they are more
// than a close: "Date,Open,High,Low,Close" and the field the monitor takes
// ("the Open"), with the true close's index in the numbers; "" when none
// is known.
struct Layout {
    std::string name;
    std::string taken;   // the name of the field the monitor takes as the close
    int close_at = -1;   // where the close is among the numbers after the date
    bool right = false;  // the field the monitor takes is the close
};

Layout LayoutOf(const CloseField& field);

// Printable ASCII as it is; any other byte as \xNN, so that a line, a date or
// a name from a file shows what it holds and keeps the report one line each.
std::string Printable(std::string_view text);

}  // namespace halyard::check
