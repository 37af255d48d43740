// The command line of halyard-open and its usage text, from its option table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/option_table.h"

namespace halyard::open {

struct Options {
    bool choose = false;  // ask for the feed folder even when one is remembered
    bool help = false;
    bool version = false;
};

// Thrown with the one line that explains a mistake in the arguments.
using UsageError = tools::UsageError;

// The usage text, as --help prints it.
std::string UsageText();

// The arguments after the program name. --help and --version win over
// anything else on the line.
Options ParseOptions(const std::vector<std::string_view>& args);

}  // namespace halyard::open
