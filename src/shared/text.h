// Text forms shared by the status lines, the ranking labels, the log rows,
// the hover texts and the tools' reports.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace halyard {

// A number as shown everywhere: a space, then its digits when it is whole
// (12 gives " 12", -12 gives " -12"), else a space and exactly two decimals.
std::string NumberText(std::int32_t value);
std::string NumberText(double value);

// A whole number as its digits, a float or double as the shortest text that
// reads back as the same value (1.09962, 612.5), appended in place: the tick
// builds 14 hover texts with it.
template <typename Number>
void AppendShortest(std::string& text, Number value) {
    char digits[64];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, end.ptr);
}

template <typename Number>
std::string ShortestText(Number value) {
    std::string text;
    AppendShortest(text, value);
    return text;
}

// A duration in plain words, appended: "45 s" below two minutes, then whole
// minutes ("12 min") below two hours, then whole hours ("3 h"); with
// `days`, whole days from 48 hours on ("2 days"). A negative one (a clock
// set back) counts as 0.
void AppendDuration(std::string& text, std::int64_t seconds, bool days = false);

// Whether a text holds nothing but spaces and tabs.
bool IsBlank(std::string_view text);

// The one line a tool writes to standard error for a mistake: the program's
// name, a colon, the message and LF. A control character in the message (an
// argument or file name may hold a line end) is written as \xNN, so that
// the line stays one line.
std::string ErrorLine(std::string_view program, std::string_view message);

}  // namespace halyard
