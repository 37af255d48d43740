// The feeder's command line: the usage text and the parser.
#include "feeder/options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "feeder/dates.h"
#include "market/text_rules.h"

namespace halyard::feeder {

const char* const kUsage =
    "Usage: halyard-feeder --dir DIR [--days N] [--seed S] [--interval-ms MS] [--ticks N]\n"
    "                      [--force-history] [--freeze SYMBOL[,SYMBOL...]]\n"
    "       halyard-feeder --record FILE --dir DIR [--interval-ms MS]\n"
    "       halyard-feeder --replay FILE --dir DIR [--speed X] [--from TIME] [--to TIME]\n"
    "                      [--write-history]\n"
    "       halyard-feeder --import-m1 BARS_DIR --dir DIR --day YYYY-MM-DD --out FILE\n"
    "       halyard-feeder --help | --version\n"
    "\n"
    "Without --record, --replay or --import-m1 it writes 14 history files SYMBOL.csv\n"
    "and 14 quote files SYMBOL_RT.csv into DIR from a random walk, and rewrites the\n"
    "quote files until stopped by SIGINT or SIGTERM.\n"
    "\n"
    "  --dir DIR             the folder to feed (must exist and be writable; --record\n"
    "                        only reads it)\n"
    "  --days N              trading days of history per pair, 1 to 10000 (default 300);\n"
    "                        weekends are skipped\n"
    "  --seed S              the random walk's seed (default 1): the same seed gives the\n"
    "                        same prices\n"
    "  --interval-ms MS      time between two rewrites of the quote files, or between two\n"
    "                        readings with --record (default 1000)\n"
    "  --ticks N             stop after N rewrites (default: run until SIGINT or SIGTERM;\n"
    "                        0 writes the files once)\n"
    "  --force-history       rewrite history files that are already there (by default\n"
    "                        they are kept)\n"
    "  --freeze SYMBOLS      write these pairs' quote files once and then leave them\n"
    "                        alone (comma-separated, e.g. EURUSD,USDJPY)\n"
    "  --record FILE         read the 14 quote files of DIR every interval and append a\n"
    "                        line TIME,SYMBOL,PRICE to FILE for each one that changed\n"
    "                        (TIME in UTC: YYYY-MM-DDTHH:MM:SS.mmmZ)\n"
    "  --replay FILE         write the quote files of DIR at the moments recorded in FILE\n"
    "  --speed X             play X times as fast as recorded (default 1; 60 plays an\n"
    "                        hour in a minute)\n"
    "  --from TIME           start playing at TIME (UTC, YYYY-MM-DD[THH:MM[:SS[.mmm]]][Z]);\n"
    "                        the quotes recorded before it are written first\n"
    "  --to TIME             stop playing after TIME\n"
    "  --write-history       first write the history files from the recording's daily\n"
    "                        closes (17:00 New York) up to the day before the one played\n"
    "  --import-m1 BARS_DIR  read one minute-bar file per pair (SYMBOL.csv or SYMBOL.txt,\n"
    "                        lines 'YYYYMMDD HHMMSS;open;high;low;close;volume' in New\n"
    "                        York standard time, or 'YYYY-MM-DD HH:MM[:SS],open,high,low,\n"
    "                        close[,volume]' in UTC), write the history files of DIR from\n"
    "                        the daily closes before --day, and write FILE (--out), a\n"
    "                        recording of the session that ends at 17:00 New York on --day\n"
    "  --day YYYY-MM-DD      the trading day to make the recording of\n"
    "  --out FILE            where --import-m1 writes the recording\n"
    "  --help                print this text\n"
    "  --version             print the version\n"
    "\n"
    "A mistake in the arguments or in an input file gives one line on standard error\n"
    "and exit code 2, and nothing is written.\n";

namespace {

std::uint64_t ParseCount(std::string_view name, std::string_view text, std::uint64_t lowest,
                         std::uint64_t highest) {
    const std::string expected = "--" + std::string(name) + " expects a whole number from " +
                                 std::to_string(lowest) + " to " + std::to_string(highest);
    if (text.empty()) throw UsageError{expected + ", not an empty text"};
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') throw UsageError{expected + ", not '" + std::string(text) + "'"};
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (highest - digit) / 10) {
            throw UsageError{expected + ", not '" + std::string(text) + "'"};
        }
        value = value * 10 + digit;
    }
    if (value < lowest) throw UsageError{expected + ", not '" + std::string(text) + "'"};
    return value;
}

// Digits with an optional point and fraction, above 0, at most a million.
double ParseSpeed(std::string_view text) {
    const std::string expected =
        "--speed expects a number above 0 up to 1000000, not '" + std::string(text) + "'";
    bool digit = false, point = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            throw UsageError{expected};
        }
    }
    const double speed = ParseNumber(text);
    if (!digit || !(speed > 0.0) || speed > 1e6) throw UsageError{expected};
    return speed;
}

std::int64_t ParseTimeOption(std::string_view name, std::string_view text) {
    const std::optional<std::int64_t> ms = ParseTimeArgument(text);
    if (!ms) {
        throw UsageError{"--" + std::string(name) +
                         " expects a UTC time YYYY-MM-DD[THH:MM[:SS[.mmm]]][Z], not '" +
                         std::string(text) + "'"};
    }
    return *ms;
}

std::array<bool, kPairCount> ParseSymbols(std::string_view text) {
    std::array<bool, kPairCount> chosen{};
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view symbol = text.substr(start, comma - start);
        bool known = false;
        for (const PairSlot& pair : PairTable) {
            if (pair.symbol == symbol) chosen[pair.index] = known = true;
        }
        if (!known) {
            throw UsageError{"--freeze: '" + std::string(symbol) + "' is not one of the 14 pairs"};
        }
        if (comma == std::string_view::npos) return chosen;
        start = comma + 1;
    }
}

void CheckFolder(const std::string& dir, bool write) {
    struct stat info {};
    if (dir.empty() || ::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw UsageError{"--dir '" + dir + "' is not an existing folder"};
    }
    if (::access(dir.c_str(), (write ? W_OK : R_OK) | X_OK) != 0) {
        throw UsageError{std::string(write ? "cannot write in" : "cannot read") + " the folder '" +
                         dir + "': " + std::strerror(errno)};
    }
}

constexpr std::string_view kFlags[] = {"force-history", "write-history"};
constexpr std::string_view kValued[] = {"dir",    "days",      "seed",   "interval-ms", "ticks",
                                        "freeze", "record",    "replay", "speed",       "from",
                                        "to",     "import-m1", "day",    "out"};

// The options each mode takes besides --dir.
bool Belongs(Mode mode, std::string_view name) {
    static const std::vector<std::string_view> kOf[] = {
        {"days", "seed", "interval-ms", "ticks", "force-history", "freeze"},
        {"record", "interval-ms"},
        {"replay", "speed", "from", "to", "write-history"},
        {"import-m1", "day", "out"},
    };
    if (name == "dir") return true;
    for (const std::string_view own : kOf[static_cast<int>(mode)]) {
        if (own == name) return true;
    }
    return false;
}

std::string_view ModeOption(Mode mode) {
    switch (mode) {
        case Mode::Record:
            return "--record";
        case Mode::Replay:
            return "--replay";
        case Mode::ImportM1:
            return "--import-m1";
        case Mode::Demo:
            break;
    }
    return "the demo walk";
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
    Options options;
    std::vector<std::string_view> given;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.size() < 3 || arg.substr(0, 2) != "--") {
            throw UsageError{"unexpected argument '" + std::string(arg) + "' (see --help)"};
        }
        std::string_view name = arg.substr(2);
        std::optional<std::string_view> value;
        if (const std::size_t eq = name.find('='); eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const auto is = [&](const auto& list) {
            for (const std::string_view known : list) {
                if (known == name) return true;
            }
            return false;
        };
        if (is(kFlags)) {
            if (value) throw UsageError{"--" + std::string(name) + " takes no value"};
            (name == "force-history" ? options.force_history : options.write_history) = true;
            given.push_back(name);
            continue;
        }
        if (!is(kValued)) {
            throw UsageError{"unknown option '--" + std::string(name) + "' (see --help)"};
        }
        if (!value) {
            if (i + 1 >= argc) throw UsageError{"--" + std::string(name) + " needs a value"};
            value = argv[++i];
        }
        given.push_back(name);
        if (name == "dir") {
            options.dir = std::string(*value);
        } else if (name == "days") {
            options.days = ParseCount(name, *value, 1, 10000);
        } else if (name == "seed") {
            options.seed = ParseCount(name, *value, 0, UINT64_MAX);
        } else if (name == "interval-ms") {
            options.interval_ms = ParseCount(name, *value, 1, 3600000);
        } else if (name == "ticks") {
            options.ticks = ParseCount(name, *value, 0, UINT64_MAX);
        } else if (name == "freeze") {
            options.frozen = ParseSymbols(*value);
        } else if (name == "speed") {
            options.speed = ParseSpeed(*value);
        } else if (name == "from") {
            options.from_ms = ParseTimeOption(name, *value);
        } else if (name == "to") {
            options.to_ms = ParseTimeOption(name, *value);
        } else if (name == "day") {
            const std::optional<std::int64_t> day = ParseIsoDate(*value);
            if (!day)
                throw UsageError{"--day expects YYYY-MM-DD, not '" + std::string(*value) + "'"};
            options.day = *day;
        } else if (name == "out") {
            options.out = std::string(*value);
        } else {
            const Mode mode = name == "record"   ? Mode::Record
                              : name == "replay" ? Mode::Replay
                                                 : Mode::ImportM1;
            if (options.mode != Mode::Demo) {
                throw UsageError{"--record, --replay and --import-m1 go one at a time"};
            }
            options.mode = mode;
            options.source = std::string(*value);
            if (options.source.empty()) {
                throw UsageError{"--" + std::string(name) + " needs a file or folder name"};
            }
        }
    }
    for (const std::string_view name : given) {
        if (!Belongs(options.mode, name)) {
            throw UsageError{"--" + std::string(name) + " does not go with " +
                             std::string(ModeOption(options.mode)) + " (see --help)"};
        }
    }
    const auto have = [&](std::string_view name) {
        for (const std::string_view g : given) {
            if (g == name) return true;
        }
        return false;
    };
    if (!have("dir")) throw UsageError{"--dir DIR is required (see --help)"};
    if (options.mode == Mode::ImportM1 && (!have("day") || options.out.empty())) {
        throw UsageError{"--import-m1 needs --day YYYY-MM-DD and --out FILE (see --help)"};
    }
    if (options.from_ms && options.to_ms && *options.to_ms < *options.from_ms) {
        throw UsageError{"--to is before --from"};
    }
    CheckFolder(options.dir, options.mode != Mode::Record);
    return options;
}

}  // namespace halyard::feeder
