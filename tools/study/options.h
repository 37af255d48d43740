// The command line of halyard-study: one table of options, each with its
// argument, the commands it belongs to, its help text and how it is stored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/option_table.h"
#include "common/zones.h"

namespace halyard::study {

enum class Command { Day, Backtest };

enum class Signal { Ref, Basket, Anchor };

// One rule of the backtest: read `signal` at `enter`; buy when it is at
// least `threshold`, sell when it is at most -threshold; close at `exit`.
struct Rule {
    Signal signal = Signal::Basket;
    std::int32_t threshold = 0;
    int enter_minute = -1;  // minutes after midnight, New York time unless
    int exit_minute = -1;   // an offset below says otherwise
    std::optional<std::int32_t> enter_offset, exit_offset;  // seconds east of UTC
    std::string text;  // the rule as written: the grid line, or the options
};

struct Options {
    Command command = Command::Day;
    std::string out;
    std::int32_t reference = 0;
    // day
    std::string history;
    std::string session;
    int log_minutes = 15;
    std::optional<std::int64_t> buy_ms, sell_ms, close_ms;  // UTC milliseconds
    // backtest
    std::string bars;
    std::optional<common::Zone> bars_zone;         // none: each layout's own zone
    std::optional<std::int64_t> from_day, to_day;  // days since 1970
    std::optional<Signal> signal;
    std::optional<std::int32_t> threshold;
    std::optional<int> enter_minute, exit_minute;
    std::optional<std::int32_t> enter_offset, exit_offset;  // none: New York time
    std::optional<double> spread_pips;
    std::string spreads;
    std::int32_t seeds = 1000;
    std::string grid;
    std::optional<int> in_sample_to;
    std::optional<int> jobs;  // threads that read the bar files
};

// Thrown with the one line that names the argument and what is wrong.
using UsageError = tools::UsageError;

// What --help prints.
std::string UsageText();

// The arguments after the program name (without --help and --version,
// which main takes first); throws UsageError.
Options ParseOptions(const std::vector<std::string>& args);

// "ref", "basket", "anchor".
const char* SignalName(Signal signal);
std::optional<Signal> ParseSignal(const std::string& text);
// "HH:MM" to minutes after midnight.
std::optional<int> ParseClockMinutes(const std::string& text);
std::string ClockText(int minutes);
// "HH:MM", or "HH:MMZ" / "HH:MM+02:00" with an offset.
std::string ClockText(int minutes, const std::optional<std::int32_t>& offset);

}  // namespace halyard::study
