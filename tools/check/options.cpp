// Parsing the command line of halyard-check.
#include "check/options.h"

#include <string_view>

namespace halyard::check {

const char* const kUsage =
    "Usage: halyard-check [--json] [--watch SECONDS] [DIR]\n"
    "       halyard-check --help | --version\n"
    "\n"
    "Checks the feed folder DIR (default: the current folder) as halyard-monitor\n"
    "will read it: the 14 history files SYMBOL.csv and the 14 quote files\n"
    "SYMBOL_RT.csv. Prints a table with a row per pair and the findings, most\n"
    "serious first. Opens every file for reading only and never writes to DIR.\n"
    "\n"
    "  --watch SECONDS  also look at the quote files every 100 ms for SECONDS\n"
    "                   (1 to 3600): how often each is rewritten, the longest gap,\n"
    "                   and every reading caught half-way through a rewrite\n"
    "  --json           the same findings as JSON on standard output\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "\n"
    "Exit code: 0 when the monitor will work as meant (warnings change no figure),\n"
    "1 when a finding gives a wrong or missing figure, 2 for a mistake in the\n"
    "arguments.\n";

namespace {

std::int64_t ParseSeconds(std::string_view text) {
    constexpr std::int64_t kMost = 3600;
    const std::string expected = "--watch expects a whole number of seconds from 1 to 3600";
    if (text.empty()) throw UsageError{expected + ", not an empty text"};
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') throw UsageError{expected + ", not '" + std::string(text) + "'"};
        value = value * 10 + (c - '0');
        if (value > kMost) throw UsageError{expected + ", not '" + std::string(text) + "'"};
    }
    if (value < 1) throw UsageError{expected + ", not '" + std::string(text) + "'"};
    return value;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
    Options options;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") options.help = true;
        if (arg == "--version") options.version = true;
    }
    if (options.help || options.version) return options;

    bool have_dir = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg.empty() || arg[0] != '-') {
            if (have_dir) {
                throw UsageError{"only one folder may be given, not also '" + std::string(arg) +
                                 "' (see --help)"};
            }
            if (arg.empty()) throw UsageError{"the folder name is empty"};
            options.dir = std::string(arg);
            have_dir = true;
            continue;
        }
        if (arg.size() < 3 || arg.substr(0, 2) != "--") {
            throw UsageError{"unexpected argument '" + std::string(arg) + "' (see --help)"};
        }
        std::string_view name = arg.substr(2);
        std::optional<std::string_view> value;
        if (const std::size_t eq = name.find('='); eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "json") {
            if (value) throw UsageError{"--json takes no value"};
            options.json = true;
        } else if (name == "watch") {
            if (!value) {
                if (i + 1 >= args.size()) throw UsageError{"--watch needs a value"};
                value = args[++i];
            }
            options.watch_seconds = ParseSeconds(*value);
        } else {
            throw UsageError{"unknown option '--" + std::string(name) + "' (see --help)"};
        }
    }
    return options;
}

}  // namespace halyard::check
