// Parsing the command line of halyard-check, through its option table.
#include "check/options.h"

#include <span>
#include <string_view>

namespace halyard::check {

namespace {

// Digits alone are taken, so a sign, a space or a decimal point is refused, while leading zeros
// pass: "007" gives 7. Every refusal is thrown as UsageError and names the text it got.
std::int64_t ParseSeconds(std::string_view text) {
    constexpr std::int64_t kMost = 3600;
    const std::string expected = "--watch expects a whole number of seconds from 1 to 3600";
    // An empty text would skip the loop and be refused below as a 0; this gives it its own
    // wording.
    if (text.empty()) throw UsageError{expected + ", not an empty text"};
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') throw UsageError{expected + ", not '" + std::string(text) + "'"};
        value = value * 10 + (c - '0');
        // Testing after each digit keeps the value at 3600 or less before the next multiplication,
        // so a very long number cannot overflow. For "3601" the value goes 3, 36, 360, 3601 and is
        // refused there.
        if (value > kMost) throw UsageError{expected + ", not '" + std::string(text) + "'"};
    }
    // Only a text of zeros gets here with a value below 1.
    if (value < 1) throw UsageError{expected + ", not '" + std::string(text) + "'"};
    return value;
}

using Row = tools::OptionRow<Options>;

// The check has one mode.
constexpr unsigned kCheck = 1;

// Every option, in the order of the usage text.
constexpr Row kOptions[] = {
    {"json", "", kCheck, 0, "the same findings as JSON on standard output",
     [](Options& o, std::string_view) { o.json = true; }},
    {"watch", "SECONDS", kCheck, 0,
     "also look at the quote files every 100 ms for SECONDS\n(1 to 3600): how often each is "
     "rewritten, the longest gap,\nand every reading caught half-way through a rewrite",
     [](Options& o, std::string_view v) { o.watch_seconds = ParseSeconds(v); }},
    {"help", "", kCheck, 0, "this text", nullptr},
    {"version", "", kCheck, 0, "the version", nullptr},
};

}  // namespace

std::string UsageText() {
    const std::span<const Row> table(kOptions);
    return tools::SynopsisLine(table, "Usage: halyard-check", "", kCheck, 80) +
           " [DIR]\n"
           "       halyard-check --help | --version\n"
           "\n"
           "Checks the feed folder DIR (default: the current folder) as halyard-monitor\n"
           "will read it: the 14 history files SYMBOL.csv and the 14 quote files\n"
           "SYMBOL_RT.csv. Prints a table with a row per pair and the findings, most\n"
           "serious first. Opens every file for reading only and never writes to DIR.\n"
           "\n" +
           tools::OptionList(table, 19) +
           "\n"
           "Exit code: 0 when the monitor will work as meant (warnings change no figure),\n"
           "1 when a finding gives a wrong or missing figure, 2 for a mistake in the\n"
           "arguments.\n";
}

Options ParseOptions(const std::vector<std::string>& args) {
    Options options;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") options.help = true;
        if (arg == "--version") options.version = true;
    }
    // Returning before the table is used means that other mistakes on the line go unreported:
    // "--watch abc --help" still gives the help.
    if (options.help || options.version) return options;

    // The folder starts as ".", so its value cannot tell whether one was given; this flag can.
    bool have_dir = false;
    const auto folder = [&](std::string_view arg) {
        // Tested before emptiness, so an empty second folder is reported as a second one.
        if (have_dir) {
            throw UsageError{"only one folder may be given, not also '" + std::string(arg) +
                             "' (see --help)"};
        }
        if (arg.empty()) throw UsageError{"the folder name is empty"};
        options.dir = std::string(arg);
        have_dir = true;
    };
    // The views point into args, which outlives the call, and what is kept in the options is
    // copied or converted.
    tools::ParseByTable(std::span<const Row>(kOptions),
                        std::vector<std::string_view>(args.begin(), args.end()), options, folder);
    return options;
}

}  // namespace halyard::check
