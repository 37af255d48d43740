// Parsing halyard-study's command line from its one option table.
#include "study/options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "common/dates.h"
#include "common/zones.h"

namespace halyard::study {

namespace {

// Turns the argument list into one filled Options, or throws a UsageError whose message names what
// is wrong. Each row of kOptions ties an option's name, modes, requirement and help text to the
// function that stores its value, and both the parser and the usage text read that table. The
// store functions check one value at a time through the helpers above the table. ParseOptions then
// checks what a single value cannot show: the command, repeats, required options and pairs that
// exclude each other. The modes are bits, so one row can belong to both commands.
constexpr unsigned kDay = 1;
constexpr unsigned kBacktest = 2;
constexpr unsigned kBoth = kDay | kBacktest;

using Row = tools::OptionRow<Options>;

// Never returns, so callers may use an optional's value straight after the check that calls it.
// The value is quoted as typed, so an empty one still shows: --jobs '' gives "--jobs '': expected
// 1 to 1024".
[[noreturn]] void Bad(const char* name, std::string_view value, const char* expected) {
    throw UsageError{std::string("--") + name + " '" + std::string(value) + "': expected " +
                     expected};
}

// Takes digits alone: a sign, a space or a decimal point is refused like any other character. All
// the failures share the caller's `expected` text.
std::int64_t WholeNumber(const char* name, std::string_view value, std::int64_t low,
                         std::int64_t high, const char* expected) {
    // Twelve digits reach at most 999,999,999,999, so the sum below cannot overflow 64 bits and
    // the range check sees the true number. Leading zeros count towards the twelve.
    if (value.empty() || value.size() > 12) Bad(name, value, expected);
    std::int64_t number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') Bad(name, value, expected);
        number = number * 10 + (c - '0');
    }
    // Callers narrow the result to 32 bits or to int, so the bounds they pass must fit the type
    // they store.
    if (number < low || number > high) Bad(name, value, expected);
    return number;
}

// A time of day's session: New York's wall clock, unless it ends in Z
// (UTC) or an offset such as +02:00.
std::int64_t TimeMs(const char* name, std::string_view value) {
    constexpr const char* kForm =
        "a New York time YYYY-MM-DD[THH:MM[:SS[.mmm]]], or one ending in Z (UTC) or an offset "
        "such as +02:00";
    // The suffix is cut from this second view; `value` stays whole for the error messages.
    std::string_view text = value;
    const std::optional<common::Zone> zone = common::CutZoneSuffix(text);
    // The empty test must come before back(), which is undefined on an empty view. A Z still there
    // after the cut, as in a doubled ZZ, is refused here.
    if (!zone || text.empty() || text.back() == 'Z') Bad(name, value, kForm);
    const std::optional<std::int64_t> local_ms = common::ParseTimeArgument(text);
    if (!local_ms) Bad(name, value, kForm);
    // The zone conversion works in whole seconds. Flooring keeps the remainder from 0 to 999 even
    // before 1970: -1500 ms gives -2 s and 500 ms over, where plain division would give -1 s and
    // -500 ms.
    const std::int64_t local = common::FloorDiv(*local_ms, 1000);
    const std::optional<std::int64_t> utc = common::ZoneToUtc(*zone, local);
    // The text has already parsed, so the form is right and the usual message would mislead; this
    // one says why the time does not exist.
    if (!utc) {
        throw UsageError{std::string("--") + name + " '" + std::string(value) +
                         "': that hour is skipped in New York when the clocks go forward; give "
                         "the time after the change, or in UTC with Z"};
    }
    // Puts back the milliseconds set aside before the conversion.
    return *utc * 1000 + (*local_ms - local * 1000);
}

std::int64_t IsoDay(const char* name, std::string_view value) {
    const std::optional<std::int64_t> day = common::ParseIsoDate(value);
    if (!day) Bad(name, value, "a date YYYY-MM-DD");
    return *day;
}

// "HH:MM" in New York time, or ending in Z (UTC) or an offset (+02:00).
int Clock(const char* name, std::string_view value, std::optional<std::int32_t>& offset) {
    std::string_view text = value;
    const std::optional<common::Zone> zone = common::CutZoneSuffix(text);
    const std::optional<int> minutes = ParseClockMinutes(std::string(text));
    if (!zone || !minutes) {
        Bad(name, value, "a New York time HH:MM, or one ending in Z (UTC) or an offset (+02:00)");
    }
    // Empty and 0 differ here: empty means New York time, while 0 is UTC and prints as Z. Clearing
    // first keeps an offset from an earlier value out.
    offset.reset();
    if (zone->kind == common::Zone::Kind::Fixed) offset = zone->offset_seconds;
    // The minutes stay as written and are not shifted to New York: 14:30+02:00 gives 870 with an
    // offset of 7200 seconds, and the two must be read together.
    return *minutes;
}

// ParseOptions takes an empty `spreads` or `grid` to mean the option was not given, so an empty
// value has to be refused here.
std::string Text(const char* name, std::string_view value) {
    if (value.empty()) Bad(name, value, "a name");
    return std::string(value);
}

// Every option, in the order of the usage text.
constexpr Row kOptions[] = {
    {"history", "DIR", kDay, kDay, "(day) the folder of the 14 history files SYMBOL.csv",
     [](Options& o, std::string_view v) { o.history = Text("history", v); }},
    {"session", "FILE", kDay, kDay, "(day) the recording (TIME,SYMBOL,PRICE lines)",
     [](Options& o, std::string_view v) { o.session = Text("session", v); }},
    {"bars", "BARS_DIR", kBacktest, kBacktest, "(backtest) the folder of the 14 minute-bar files",
     [](Options& o, std::string_view v) { o.bars = Text("bars", v); }},
    {"bars-zone", "ZONE", kBacktest, 0,
     "(backtest) the zone of the bars' time stamps: UTC, EST,\nAmerica/New_York or +HH:MM "
     "(default: each layout's own)",
     [](Options& o, std::string_view v) {
         o.bars_zone = common::ParseZone(v);
         if (!o.bars_zone) Bad("bars-zone", v, "UTC, EST, America/New_York or +HH:MM");
     }},
    {"from", "DAY", kBacktest, kBacktest, "(backtest) the first trading day, YYYY-MM-DD",
     [](Options& o, std::string_view v) { o.from_day = IsoDay("from", v); }},
    {"to", "DAY", kBacktest, kBacktest, "(backtest) the last trading day, YYYY-MM-DD",
     [](Options& o, std::string_view v) { o.to_day = IsoDay("to", v); }},
    {"reference", "N", kBoth, 0, "entry N of the Reference Day list (default 0)",
     [](Options& o, std::string_view v) {
         o.reference = static_cast<std::int32_t>(WholeNumber("reference", v, 0, 498, "0 to 498"));
     }},
    {"log-minutes", "M", kDay, 0, "(day) periodic log rows every M minutes: 60, 30, 15, 10 or 5",
     [](Options& o, std::string_view v) {
         const std::int64_t m = WholeNumber("log-minutes", v, 5, 60, "60, 30, 15, 10 or 5");
         // The range alone would let 20 or 45 through; only these five steps are taken.
         if (m != 60 && m != 30 && m != 15 && m != 10 && m != 5) {
             Bad("log-minutes", v, "60, 30, 15, 10 or 5");
         }
         o.log_minutes = static_cast<int>(m);
     }},
    {"buy", "TIME", kDay, 0,
     "(day) buy the basket at TIME, YYYY-MM-DD[THH:MM[:SS[.mmm]]]\nin New York time, or ending "
     "in Z (UTC) or an offset\n(+02:00); a time the clocks go back over is the first",
     [](Options& o, std::string_view v) { o.buy_ms = TimeMs("buy", v); }},
    {"sell", "TIME", kDay, 0, "(day) sell the basket at TIME (New York unless Z or +HH:MM)",
     [](Options& o, std::string_view v) { o.sell_ms = TimeMs("sell", v); }},
    {"close", "TIME", kDay, 0,
     "(day) close the basket at TIME, after --buy or --sell\n(New York unless Z or +HH:MM)",
     [](Options& o, std::string_view v) { o.close_ms = TimeMs("close", v); }},
    {"signal", "ref|basket|anchor", kBacktest, 0, "(backtest) the bias read (default basket)",
     [](Options& o, std::string_view v) {
         o.signal = ParseSignal(std::string(v));
         if (!o.signal) Bad("signal", v, "ref, basket or anchor");
     }},
    {"threshold", "T", kBacktest, 0,
     "(backtest) buy at a bias of T or more, sell at -T or less\n(default 0)",
     [](Options& o, std::string_view v) {
         o.threshold =
             static_cast<std::int32_t>(WholeNumber("threshold", v, 0, 1000000, "0 to 1000000"));
     }},
    {"enter", "HH:MM", kBacktest, 0,
     "(backtest) New York time of the bias reading and the trade\n(or ending in Z or +HH:MM); "
     "required without --grid",
     [](Options& o, std::string_view v) { o.enter_minute = Clock("enter", v, o.enter_offset); }},
    {"exit", "HH:MM", kBacktest, 0,
     "(backtest) New York time the basket is closed (or ending in\nZ or +HH:MM), later in the "
     "session; required without --grid",
     [](Options& o, std::string_view v) { o.exit_minute = Clock("exit", v, o.exit_offset); }},
    {"spread-pips", "X", kBacktest, 0,
     "(backtest) every pair's spread in pips; this or --spreads\nis required (0 for none)",
     [](Options& o, std::string_view v) {
         // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
         const std::string text(v);
         char* end = nullptr;
         const double x = std::strtod(text.c_str(), &end);
         // `end` must reach the terminator, so "1.5x" is refused. Empty text passes that test and
         // needs its own. strtod also reads "nan" and "inf", and a NaN would slip past both range
         // comparisons, so isfinite is needed.
         if (text.empty() || *end != '\0' || !std::isfinite(x) || x < 0 || x > 10000) {
             Bad("spread-pips", v, "a number of pips from 0 to 10000");
         }
         o.spread_pips = x;
     }},
    {"spreads", "FILE", kBacktest, 0, "(backtest) each pair's spread, a SYMBOL,PIPS line each",
     [](Options& o, std::string_view v) { o.spreads = Text("spreads", v); }},
    {"seeds", "S", kBacktest, 0, "(backtest) random-direction runs of the baseline (default 1000)",
     [](Options& o, std::string_view v) {
         o.seeds = static_cast<std::int32_t>(WholeNumber("seeds", v, 1, 100000, "1 to 100000"));
     }},
    {"grid", "FILE", kBacktest, 0,
     "(backtest) the rules, a 'signal threshold enter exit' line each",
     [](Options& o, std::string_view v) { o.grid = Text("grid", v); }},
    {"in-sample-to", "YEAR", kBacktest, 0, "(backtest) report the years after YEAR apart",
     [](Options& o, std::string_view v) {
         o.in_sample_to = static_cast<int>(WholeNumber("in-sample-to", v, 1900, 9999, "a year"));
     }},
    {"jobs", "N", kBacktest, 0,
     "(backtest) read the bar files on N threads (default: the CPUs\nit may run on)",
     [](Options& o, std::string_view v) {
         o.jobs = static_cast<int>(WholeNumber("jobs", v, 1, 1024, "1 to 1024"));
     }},
    {"out", "OUT_DIR", kBoth, kBoth, "the folder the results are written to",
     [](Options& o, std::string_view v) { o.out = Text("out", v); }},
    {"help", "", kBoth, 0, "this text", nullptr},
    {"version", "", kBoth, 0, "the version", nullptr},
};

}  // namespace

const char* SignalName(Signal signal) {
    switch (signal) {
        case Signal::Ref:
            return "ref";
        case Signal::Basket:
            return "basket";
        case Signal::Anchor:
            return "anchor";
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new signal is not handled.
    return "basket";
}

// The inverse of SignalName, so a new signal needs its word in both. The match is exact: "Ref"
// gives nothing.
std::optional<Signal> ParseSignal(const std::string& text) {
    if (text == "ref") return Signal::Ref;
    if (text == "basket") return Signal::Basket;
    if (text == "anchor") return Signal::Anchor;
    return std::nullopt;
}

std::optional<int> ParseClockMinutes(const std::string& text) {
    // The size is tested first so that every index below is in range. Hours need two digits:
    // "9:30" is refused, "09:30" is taken.
    if (text.size() != 5 || text[2] != ':') return std::nullopt;
    for (const std::size_t i : {0, 1, 3, 4}) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    const int h = (text[0] - '0') * 10 + (text[1] - '0');
    const int m = (text[3] - '0') * 10 + (text[4] - '0');
    // 24:00 is refused, so a result lies from 0 to 1439; 09:30 gives 570.
    if (h > 23 || m > 59) return std::nullopt;
    return h * 60 + m;
}

std::string ClockText(int minutes, const std::optional<std::int32_t>& offset) {
    if (!offset) return ClockText(minutes);
    if (*offset == 0) return ClockText(minutes) + "Z";
    // The sign is taken off before dividing and written apart: -12600 seconds becomes 210 minutes,
    // printed as "-03:30".
    const int magnitude = (*offset < 0 ? -*offset : *offset) / 60;
    return ClockText(minutes) + (*offset < 0 ? "-" : "+") + ClockText(magnitude);
}

std::string ClockText(int minutes) {
    char text[8];
    // Hours wrap at midnight, so 1500 minutes prints as 01:00.
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60 % 24, minutes % 60);
    return text;
}

std::string UsageText() {
    const std::span<const Row> table(kOptions);
    return tools::SynopsisLine(table, "Usage: halyard-study day", "", kDay, 80) + "\n" +
           tools::SynopsisLine(table, "       halyard-study backtest", "", kBacktest, 80) +
           "\n"
           "       halyard-study --help | --version\n"
           "\n"
           "day: replays a recorded session through the monitor's own figures, one tick a\n"
           "second, and writes rows.csv, ticks.csv and report.html in OUT_DIR.\n"
           "backtest: ticks every trading day of the bars minute by minute, trades the\n"
           "rule and a random-direction baseline, and writes summary.txt, trades.csv and\n"
           "report.html in OUT_DIR.\n"
           "\n" +
           tools::OptionList(table, 30) +
           "\n"
           "Exit code 0 when the results were written; 2 for a mistake in the arguments or\n"
           "the input (one line names the file and line, and nothing is written); 1 when\n"
           "the results cannot be written.\n";
}

Options ParseOptions(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError{"a command is required: day or backtest (see --help)"};
    Options options;
    if (args[0] == "day") {
        options.command = Command::Day;
    } else if (args[0] == "backtest") {
        options.command = Command::Backtest;
    } else {
        throw UsageError{"unknown command '" + args[0] + "': expected day or backtest"};
    }
    const unsigned command = options.command == Command::Day ? kDay : kBacktest;
    // Fills `options` and returns the rows that were given. That list is needed because a field
    // with a default, such as `reference`, cannot show whether it was set.
    const std::vector<const Row*> given =
        tools::ParseByTable(std::span<const Row>(kOptions),
                            std::vector<std::string_view>(args.begin() + 1, args.end()), options);
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string name(given[i]->name);
        if ((given[i]->modes & command) == 0) {
            throw UsageError{"--" + name + " does not belong to " + args[0] + " (see --help)"};
        }
        for (std::size_t j = 0; j < i; ++j) {
            // Comparing addresses is enough, since each option has a single row in the table.
            if (given[j] == given[i]) throw UsageError{"--" + name + " is given twice"};
        }
    }
    // Walks the table rather than the arguments, so with several options missing the first in
    // usage order is named.
    for (const Row& row : kOptions) {
        if ((row.required & command) != 0 && !tools::Given(given, row.name)) {
            throw UsageError{"--" + std::string(row.name) + " is required (see --help)"};
        }
    }
    if (options.command == Command::Day) {
        if (options.buy_ms && options.sell_ms) {
            throw UsageError{"--buy and --sell cannot both be given"};
        }
        // At most one of the two is set by now, so this is the one opening time, or empty.
        const std::optional<std::int64_t> open = options.buy_ms ? options.buy_ms : options.sell_ms;
        if (options.close_ms && !open) throw UsageError{"--close needs --buy or --sell"};
        // Equal times are refused too. Both are UTC milliseconds, so times written in different
        // zones compare correctly.
        if (options.close_ms && *options.close_ms <= *open) {
            throw UsageError{"--close must come after " +
                             std::string(options.buy_ms ? "--buy" : "--sell")};
        }
        // A day run must leave here: the backtest checks below read `from_day` and `to_day`, which
        // it does not have.
        return options;
    }
    // Both hold a value because their rows are required for backtest. Equal days pass and give a
    // run of one day.
    if (*options.to_day < *options.from_day) throw UsageError{"--to comes before --from"};
    if (options.spread_pips && !options.spreads.empty()) {
        throw UsageError{"--spread-pips and --spreads cannot both be given"};
    }
    // With the check above, exactly one source of spreads remains. A spread of 0 counts as given,
    // since the optional is tested and not its number.
    if (!options.spread_pips && options.spreads.empty()) {
        throw UsageError{
            "--spread-pips or --spreads is required (state the costs: --spread-pips 0 for none)"};
    }
    if (!options.grid.empty()) {
        for (const char* one : {"signal", "threshold", "enter", "exit"}) {
            if (tools::Given(given, one)) {
                throw UsageError{"--" + std::string(one) +
                                 " cannot be given with --grid, whose lines give every rule"};
            }
        }
    } else {
        // These two depend on --grid, which the table's required bits cannot express, so they are
        // checked here.
        if (!options.enter_minute) throw UsageError{"--enter is required (see --help)"};
        if (!options.exit_minute) throw UsageError{"--exit is required (see --help)"};
    }
    return options;
}

}  // namespace halyard::study
