// Text forms shared by the status lines, the ranking labels and the log rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halyard {

// A number as shown everywhere: a space, then its digits when it is whole
// (12 gives " 12", -12 gives " -12"), else a space and exactly two decimals.
std::string NumberText(std::int32_t value);
std::string NumberText(double value);

// The one line a tool writes to standard error for a mistake: the program's
// name, a colon, the message and LF. A control character in the message (an
// argument or file name may hold a line end) is written as \xNN, so that
// the line stays one line.
std::string ErrorLine(std::string_view program, std::string_view message);

}  // namespace halyard
