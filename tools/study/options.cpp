// Parsing halyard-study's command line from its one option table.
#include "study/options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "feeder/dates.h"

namespace halyard::study {

namespace {

constexpr unsigned kDay = 1;
constexpr unsigned kBacktest = 2;
constexpr unsigned kBoth = kDay | kBacktest;

using Store = void (*)(Options&, const std::string& value, const std::string& name);

struct OptionSpec {
    const char* name;      // without the two dashes
    const char* argument;  // the argument's placeholder
    unsigned commands;     // kDay, kBacktest or both
    const char* help;
    Store store;
};

[[noreturn]] void Bad(const std::string& name, const std::string& value, const char* expected) {
    throw UsageError{"--" + name + " '" + value + "': expected " + expected};
}

std::int64_t WholeNumber(const std::string& name, const std::string& value, std::int64_t low,
                         std::int64_t high, const char* expected) {
    if (value.empty() || value.size() > 12) Bad(name, value, expected);
    std::int64_t number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') Bad(name, value, expected);
        number = number * 10 + (c - '0');
    }
    if (number < low || number > high) Bad(name, value, expected);
    return number;
}

std::int64_t TimeMs(const std::string& name, const std::string& value) {
    const std::optional<std::int64_t> ms = feeder::ParseTimeArgument(value);
    if (!ms) Bad(name, value, "a UTC time YYYY-MM-DD[THH:MM[:SS[.mmm]]][Z]");
    return *ms;
}

std::int64_t IsoDay(const std::string& name, const std::string& value) {
    const std::optional<std::int64_t> day = feeder::ParseIsoDate(value);
    if (!day) Bad(name, value, "a date YYYY-MM-DD");
    return *day;
}

int Clock(const std::string& name, const std::string& value) {
    const std::optional<int> minutes = ParseClockMinutes(value);
    if (!minutes) Bad(name, value, "a New York time HH:MM");
    return *minutes;
}

const OptionSpec kOptions[] = {
    {"out", "OUT_DIR", kBoth, "the folder the results are written to (made when missing)",
     [](Options& o, const std::string& v, const std::string& n) {
         if (v.empty()) Bad(n, v, "a folder name");
         o.out = v;
     }},
    {"reference", "N", kBoth, "entry N of the Reference Day list (default 0)",
     [](Options& o, const std::string& v, const std::string& n) {
         o.reference = static_cast<std::int32_t>(WholeNumber(n, v, 0, 498, "0 to 498"));
     }},
    {"history", "DIR", kDay, "the folder of the 14 history files SYMBOL.csv",
     [](Options& o, const std::string& v, const std::string&) { o.history = v; }},
    {"session", "FILE", kDay, "the recording of the session (TIME,SYMBOL,PRICE lines)",
     [](Options& o, const std::string& v, const std::string&) { o.session = v; }},
    {"log-minutes", "M", kDay, "the periodic log rows every M minutes: 60, 30, 15, 10 or 5",
     [](Options& o, const std::string& v, const std::string& n) {
         const std::int64_t m = WholeNumber(n, v, 5, 60, "60, 30, 15, 10 or 5");
         if (m != 60 && m != 30 && m != 15 && m != 10 && m != 5) {
             Bad(n, v, "60, 30, 15, 10 or 5");
         }
         o.log_minutes = static_cast<int>(m);
     }},
    {"buy", "TIME", kDay, "buy the basket at TIME (UTC, as the feeder's --from)",
     [](Options& o, const std::string& v, const std::string& n) { o.buy_ms = TimeMs(n, v); }},
    {"sell", "TIME", kDay, "sell the basket at TIME",
     [](Options& o, const std::string& v, const std::string& n) { o.sell_ms = TimeMs(n, v); }},
    {"close", "TIME", kDay, "close the basket at TIME, after --buy or --sell",
     [](Options& o, const std::string& v, const std::string& n) { o.close_ms = TimeMs(n, v); }},
    {"bars", "BARS_DIR", kBacktest, "the folder of the 14 minute-bar files",
     [](Options& o, const std::string& v, const std::string&) { o.bars = v; }},
    {"from", "DAY", kBacktest, "the first trading day, YYYY-MM-DD",
     [](Options& o, const std::string& v, const std::string& n) { o.from_day = IsoDay(n, v); }},
    {"to", "DAY", kBacktest, "the last trading day, YYYY-MM-DD",
     [](Options& o, const std::string& v, const std::string& n) { o.to_day = IsoDay(n, v); }},
    {"signal", "ref|basket|anchor", kBacktest, "the bias the rule reads (default basket)",
     [](Options& o, const std::string& v, const std::string& n) {
         o.signal = ParseSignal(v);
         if (!o.signal) Bad(n, v, "ref, basket or anchor");
     }},
    {"threshold", "T", kBacktest, "buy at a bias of T or more, sell at -T or less (default 0)",
     [](Options& o, const std::string& v, const std::string& n) {
         o.threshold = static_cast<std::int32_t>(WholeNumber(n, v, 0, 1000000, "0 to 1000000"));
     }},
    {"enter", "HH:MM", kBacktest, "when the bias is read and the basket bought or sold",
     [](Options& o, const std::string& v, const std::string& n) { o.enter_minute = Clock(n, v); }},
    {"exit", "HH:MM", kBacktest, "when the basket is closed, later in the same session",
     [](Options& o, const std::string& v, const std::string& n) { o.exit_minute = Clock(n, v); }},
    {"spread-pips", "X", kBacktest, "every pair's spread in pips (default 0)",
     [](Options& o, const std::string& v, const std::string& n) {
         char* end = nullptr;
         const double x = std::strtod(v.c_str(), &end);
         if (v.empty() || *end != '\0' || !std::isfinite(x) || x < 0 || x > 10000) {
             Bad(n, v, "a number of pips from 0 to 10000");
         }
         o.spread_pips = x;
     }},
    {"spreads", "FILE", kBacktest, "each pair's spread, one SYMBOL,PIPS line per pair",
     [](Options& o, const std::string& v, const std::string&) { o.spreads = v; }},
    {"seeds", "S", kBacktest, "random-direction runs of the baseline (default 100)",
     [](Options& o, const std::string& v, const std::string& n) {
         o.seeds = static_cast<std::int32_t>(WholeNumber(n, v, 1, 100000, "1 to 100000"));
     }},
    {"grid", "FILE", kBacktest, "the rules, one 'signal threshold enter exit' line each",
     [](Options& o, const std::string& v, const std::string&) { o.grid = v; }},
    {"in-sample-to", "YEAR", kBacktest, "the years after YEAR are reported as out of sample",
     [](Options& o, const std::string& v, const std::string& n) {
         o.in_sample_to = static_cast<int>(WholeNumber(n, v, 1900, 9999, "a year"));
     }},
};

const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& spec : kOptions) {
        if (name == spec.name) return &spec;
    }
    return nullptr;
}

void Require(bool given, const char* what) {
    if (!given) throw UsageError{std::string(what) + " is required (see --help)"};
}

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
    return "basket";
}

std::optional<Signal> ParseSignal(const std::string& text) {
    if (text == "ref") return Signal::Ref;
    if (text == "basket") return Signal::Basket;
    if (text == "anchor") return Signal::Anchor;
    return std::nullopt;
}

std::optional<int> ParseClockMinutes(const std::string& text) {
    if (text.size() != 5 || text[2] != ':') return std::nullopt;
    for (const std::size_t i : {0, 1, 3, 4}) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    const int h = (text[0] - '0') * 10 + (text[1] - '0');
    const int m = (text[3] - '0') * 10 + (text[4] - '0');
    if (h > 23 || m > 59) return std::nullopt;
    return h * 60 + m;
}

std::string ClockText(int minutes) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60 % 24, minutes % 60);
    return text;
}

std::string UsageText() {
    std::string text =
        "Usage: halyard-study day --history DIR --session FILE [--reference N]\n"
        "                         [--log-minutes M] [--buy TIME | --sell TIME] [--close TIME]\n"
        "                         --out OUT_DIR\n"
        "       halyard-study backtest --bars BARS_DIR --from DAY --to DAY [--reference N]\n"
        "                         [--signal ref|basket|anchor] [--threshold T]\n"
        "                         --enter HH:MM --exit HH:MM [--spread-pips X | --spreads FILE]\n"
        "                         [--seeds S] [--grid FILE] [--in-sample-to YEAR] --out OUT_DIR\n"
        "       halyard-study --help | --version\n"
        "\n"
        "day: replays a recorded session through the monitor's own figures, one tick a\n"
        "second, and writes rows.csv, ticks.csv and report.html in OUT_DIR.\n"
        "backtest: ticks every trading day of the bars minute by minute, trades the\n"
        "rule and a random-direction baseline, and writes summary.txt, trades.csv and\n"
        "report.html in OUT_DIR.\n"
        "\n";
    for (const OptionSpec& spec : kOptions) {
        std::string left = std::string("  --") + spec.name + " " + spec.argument;
        left.resize(left.size() < 30 ? 30 : left.size() + 1, ' ');
        const char* where = spec.commands == kBoth  ? ""
                            : spec.commands == kDay ? "(day) "
                                                    : "(backtest) ";
        text += left + where + spec.help + "\n";
    }
    text +=
        "  --help                      this text\n"
        "  --version                   the version\n"
        "\n"
        "Exit code 0 when the results were written; 2 for a mistake in the arguments or\n"
        "the input (one line names the file and line, and nothing is written); 1 when\n"
        "the results cannot be written.\n";
    return text;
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
    std::vector<std::string> seen;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            throw UsageError{"unexpected argument '" + arg + "' (see --help)"};
        }
        std::string name = arg.substr(2);
        std::optional<std::string> value;
        if (const std::size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        const OptionSpec* spec = FindOption(name);
        if (!spec) throw UsageError{"unknown option '--" + name + "' (see --help)"};
        if ((spec->commands & command) == 0) {
            throw UsageError{"--" + name + " does not belong to " + args[0] + " (see --help)"};
        }
        for (const std::string& earlier : seen) {
            if (earlier == name) throw UsageError{"--" + name + " is given twice"};
        }
        seen.push_back(name);
        if (!value) {
            if (i + 1 >= args.size()) {
                throw UsageError{"--" + name + " needs " + spec->argument};
            }
            value = args[++i];
        }
        spec->store(options, *value, name);
    }

    Require(!options.out.empty(), "--out");
    if (options.command == Command::Day) {
        Require(!options.history.empty(), "--history");
        Require(!options.session.empty(), "--session");
        if (options.buy_ms && options.sell_ms) {
            throw UsageError{"--buy and --sell cannot both be given"};
        }
        const std::optional<std::int64_t> open = options.buy_ms ? options.buy_ms : options.sell_ms;
        if (options.close_ms && !open) throw UsageError{"--close needs --buy or --sell"};
        if (options.close_ms && *options.close_ms <= *open) {
            throw UsageError{"--close must come after " +
                             std::string(options.buy_ms ? "--buy" : "--sell")};
        }
        return options;
    }
    Require(!options.bars.empty(), "--bars");
    Require(options.from_day.has_value(), "--from");
    Require(options.to_day.has_value(), "--to");
    if (*options.to_day < *options.from_day) throw UsageError{"--to comes before --from"};
    if (options.spread_pips && !options.spreads.empty()) {
        throw UsageError{"--spread-pips and --spreads cannot both be given"};
    }
    if (!options.grid.empty()) {
        for (const char* one : {"signal", "threshold", "enter", "exit"}) {
            for (const std::string& earlier : seen) {
                if (earlier == one) {
                    throw UsageError{"--" + earlier +
                                     " cannot be given with --grid, whose lines"
                                     " give every rule"};
                }
            }
        }
    } else {
        Require(options.enter_minute.has_value(), "--enter");
        Require(options.exit_minute.has_value(), "--exit");
    }
    return options;
}

}  // namespace halyard::study
