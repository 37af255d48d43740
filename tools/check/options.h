// The command line of halyard-check and its usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/option_table.h"

namespace halyard::check {

// The usage text, as --help prints it.
std::string UsageText();

struct Options {
    std::string dir = ".";
    std::optional<std::int64_t> watch_seconds;
    bool json = false;
    bool help = false;
    bool version = false;
};

// Thrown with the one line that explains a mistake in the arguments.
using UsageError = tools::UsageError;

// The arguments after the program name. --help and --version win over
// anything else on the line.
Options ParseOptions(const std::vector<std::string>& args);

}  // namespace halyard::check
