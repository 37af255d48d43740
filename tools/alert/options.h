// halyard-alert's command line, from one option table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/option_table.h"

namespace halyard::alert {

using tools::UsageError;

struct Options {
    bool recorded = false;  // --history and --session: over a recording
    std::string dir;        // live: the feed folder
    std::string history;    // recorded: the history folder
    std::string session;    // recorded: the recording
    std::string rules;
    std::int32_t reference = 0;
    std::string log;  // "" for the default place
    bool notify = true;
};

std::string UsageText();

// A UsageError for a mistake; --help and --version are answered before.
Options ParseOptions(const std::vector<std::string>& args);

}  // namespace halyard::alert
