// The feeder's command line: what it is asked to do, and the usage text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/option_table.h"
#include "common/zones.h"
#include "market/pairs.h"

namespace halyard::feeder {

enum class Mode {
    Demo,      // the random walk (no mode option)
    Record,    // --record FILE
    Replay,    // --replay FILE
    ImportM1,  // --import-m1 BARS_DIR
};

struct Options {
    Mode mode = Mode::Demo;
    std::string dir;
    // The demo walk.
    std::uint64_t days = 300;
    std::uint64_t seed = 1;
    std::uint64_t interval_ms = 1000;    // also the reading interval of --record
    std::optional<std::uint64_t> ticks;  // none: until stopped
    bool force_history = false;
    std::array<bool, kPairCount> frozen{};  // --freeze: written once, then left alone
    // --record, --replay: the recording; --import-m1: the bars folder.
    std::string source;
    // --replay.
    double speed = 1.0;
    std::optional<std::int64_t> from_ms;  // UTC milliseconds
    std::optional<std::int64_t> to_ms;
    bool write_history = false;
    // --import-m1.
    std::int64_t day = 0;  // days since 1970
    std::string out;
    std::optional<common::Zone> bars_zone;  // none: each form's own zone
};

// Thrown out of the parser with the one line that explains the mistake.
using UsageError = tools::UsageError;

// What --help prints: the synopsis and the option list come from the
// option table.
std::string UsageText();

// Reads the arguments (without --help and --version, which main takes
// first); throws UsageError.
Options ParseOptions(int argc, char** argv);

}  // namespace halyard::feeder
