// The two ways a check is shown: a table and the findings as text, or the
// same as JSON for scripts.
#pragma once

#include <string>

#include "check/checks.h"

namespace halyard::check {

std::string TextReport(const Report& report, const std::string& folder);
std::string JsonReport(const Report& report, const std::string& folder);

// A JSON string literal of any bytes: the single-byte texts of the files
// are taken as Latin-1, so the result is always valid UTF-8.
std::string JsonString(std::string_view text);

}  // namespace halyard::check
