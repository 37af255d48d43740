// The feeder's command line: the usage text and the parser.
#include "feeder/options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "common/dates.h"
#include "common/decimal_text.h"
#include "common/option_table.h"
#include "market/text_rules.h"

namespace halyard::feeder {

using namespace common;  // the feeder is built on the tools' shared pieces

namespace {

// Reads a run of plain digits and keeps the value within lowest to highest, so a sign, a space or
// a point is refused while leading zeros pass (007 is 7). Each failure throws UsageError, which
// main turns into exit code 2. The highest must be at least 9, because a digit is subtracted from
// it below.
std::uint64_t ParseCount(std::string_view name, std::string_view text, std::uint64_t lowest,
                         std::uint64_t highest) {
    const std::string expected = "--" + std::string(name) + " expects a whole number from " +
                                 std::to_string(lowest) + " to " + std::to_string(highest);
    if (text.empty()) throw UsageError{expected + ", not an empty text"};
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') throw UsageError{expected + ", not '" + std::string(text) + "'"};
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests the bound before multiplying, so the value cannot wrap even when highest is
        // UINT64_MAX. With highest 10000 and value 1000, a next digit 0 gives 10000 / 10 = 1000
        // and passes, while a 1 gives 9999 / 10 = 999 and is refused.
        if (value > (highest - digit) / 10) {
            throw UsageError{expected + ", not '" + std::string(text) + "'"};
        }
        value = value * 10 + digit;
    }
    // The lower bound can only be judged once the last digit is in, since the value grows with
    // each one: 10 begins as 1.
    if (value < lowest) throw UsageError{expected + ", not '" + std::string(text) + "'"};
    return value;
}

// Digits with an optional point and fraction, above 0, at most a million.
double ParseSpeed(std::string_view text) {
    const std::string expected =
        "--speed expects a number above 0 up to 1000000, not '" + std::string(text) + "'";
    if (!common::IsDecimal(text)) throw UsageError{expected};
    const double speed = ParseNumber(text);
    // The form check says nothing of size, so zero is caught here. The negated comparison would
    // also refuse a NaN, which speed <= 0.0 would let through.
    if (!(speed > 0.0) || speed > 1e6) throw UsageError{expected};
    return speed;
}

// The name serves only the error text, so --from and --to share one parser and each is named in
// its own message.
std::int64_t ParseTimeOption(std::string_view name, std::string_view text) {
    const std::optional<std::int64_t> ms = ParseTimeArgument(text);
    if (!ms) {
        throw UsageError{"--" + std::string(name) +
                         " expects a UTC time YYYY-MM-DD[THH:MM[:SS[.mmm]]][Z], not '" +
                         std::string(text) + "'"};
    }
    return *ms;
}

// Cuts the text at its commas and looks each piece up exactly as written, so case and spaces
// count. A symbol given twice just sets its flag again, and one unknown symbol refuses the whole
// list.
std::array<bool, kPairCount> ParseSymbols(std::string_view text) {
    std::array<bool, kPairCount> chosen{};
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the length is npos - start, which substr cuts to the end of the
        // text. For EURUSD,USDJPY the pieces start at 0 and 7. After a trailing comma start equals
        // the size, which substr still allows, and the empty piece goes through the same lookup.
        const std::string_view symbol = text.substr(start, comma - start);
        bool known = false;
        for (const PairSlot& pair : PairTable) {
            // The flag sits at the pair's own index, the one WriteQuotes uses to skip frozen
            // pairs.
            if (pair.symbol == symbol) chosen[pair.index] = known = true;
        }
        if (!known) {
            throw UsageError{"--freeze: '" + std::string(symbol) + "' is not one of the 14 pairs"};
        }
        if (comma == std::string_view::npos) return chosen;
        start = comma + 1;
    }
}

// Lets a bad folder end the run as a usage error before a mode starts its work.
void CheckFeedFolder(const std::string& dir, bool write) {
    struct stat info {};
    // The order matters: st_mode is only read after stat succeeded. As stat follows links, a link
    // to a folder is accepted.
    if (dir.empty() || ::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw UsageError{"--dir '" + dir + "' is not an existing folder"};
    }
    // Search permission (X_OK) is asked for in both cases, because files in a folder cannot be
    // opened by name without it.
    if (::access(dir.c_str(), (write ? W_OK : R_OK) | X_OK) != 0) {
        throw UsageError{std::string(write ? "cannot write in" : "cannot read") + " the folder '" +
                         dir + "': " + std::strerror(errno)};
    }
}

// The text starts with two dashes for each mode that has an option, and UsageText relies on that
// when it cuts them off.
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

// The bit of a mode in OptionRow::modes.
constexpr unsigned Bit(Mode mode) {
    // The enum's values must stay distinct and below the width of unsigned, or two modes would
    // share a bit or the shift would be undefined.
    return 1u << static_cast<unsigned>(mode);
}

constexpr unsigned kDemo = Bit(Mode::Demo), kRecord = Bit(Mode::Record),
                   kReplay = Bit(Mode::Replay), kImport = Bit(Mode::ImportM1);
// A new mode has to be added here too, or ParseOptions would refuse --dir with it.
constexpr unsigned kEveryMode = kDemo | kRecord | kReplay | kImport;

// --record, --replay and --import-m1 choose the mode and name its input.
template <Mode kMode>
void StoreMode(Options& options, std::string_view value) {
    // Demo doubles as "none chosen yet", so after --record a, a following --replay b finds Record
    // here and is refused. The mode is a template argument because a table entry is handed only
    // the options and the value.
    if (options.mode != Mode::Demo) {
        throw UsageError{"--record, --replay and --import-m1 go one at a time"};
    }
    options.mode = kMode;
    options.source = std::string(value);
    if (options.source.empty()) {
        throw UsageError{std::string(ModeOption(kMode)) + " needs a file or folder name"};
    }
}

using Row = tools::OptionRow<Options>;

// Every option, in the order of the usage text.
constexpr Row kOptions[] = {
    {"dir", "DIR", kEveryMode, kEveryMode,
     "the folder to feed (must exist and be writable; --record\nonly reads it)",
     [](Options& o, std::string_view v) { o.dir = std::string(v); }},
    {"days", "N", kDemo, 0,
     "trading days of history per pair, 1 to 10000 (default 300);\nweekends are skipped",
     [](Options& o, std::string_view v) { o.days = ParseCount("days", v, 1, 10000); }},
    {"seed", "S", kDemo, 0,
     "the random walk's seed (default 1): the same seed gives the\nsame prices",
     [](Options& o, std::string_view v) { o.seed = ParseCount("seed", v, 0, UINT64_MAX); }},
    {"interval-ms", "MS", kDemo | kRecord, 0,
     "time between two rewrites of the quote files, or between two\nreadings with --record "
     "(default 1000)",
     [](Options& o, std::string_view v) {
         // The upper limit is one hour; RunDemo's conversion to nanoseconds then gives at most
         // 3.6e12, well within 64 bits.
         o.interval_ms = ParseCount("interval-ms", v, 1, 3600000);
     }},
    {"ticks", "N", kDemo, 0,
     "stop after N rewrites (default: run until SIGINT or SIGTERM;\n0 writes the files once)",
     [](Options& o, std::string_view v) { o.ticks = ParseCount("ticks", v, 0, UINT64_MAX); }},
    {"force-history", "", kDemo, 0,
     "rewrite history files that are already there (by default\nthey are kept)",
     [](Options& o, std::string_view) { o.force_history = true; }},
    {"freeze", "SYMBOLS", kDemo, 0,
     "write these pairs' quote files once and then leave them\nalone (comma-separated, e.g. "
     "EURUSD,USDJPY)",
     [](Options& o, std::string_view v) { o.frozen = ParseSymbols(v); }},
    {"record", "FILE", kRecord, kRecord,
     "read the 14 quote files of DIR every interval and append a\nline TIME,SYMBOL,PRICE to "
     "FILE for each one that changed\n(TIME in UTC: YYYY-MM-DDTHH:MM:SS.mmmZ)",
     StoreMode<Mode::Record>},
    {"replay", "FILE", kReplay, kReplay,
     "write the quote files of DIR at the moments recorded in FILE", StoreMode<Mode::Replay>},
    {"speed", "X", kReplay, 0,
     "play X times as fast as recorded (default 1; 60 plays an\nhour in a minute)",
     [](Options& o, std::string_view v) { o.speed = ParseSpeed(v); }},
    {"from", "TIME", kReplay, 0,
     "start playing at TIME (UTC, YYYY-MM-DD[THH:MM[:SS[.mmm]]][Z]);\nthe quotes recorded "
     "before it are written first",
     [](Options& o, std::string_view v) { o.from_ms = ParseTimeOption("from", v); }},
    {"to", "TIME", kReplay, 0, "stop playing after TIME",
     [](Options& o, std::string_view v) { o.to_ms = ParseTimeOption("to", v); }},
    {"write-history", "", kReplay, 0,
     "first write the history files from the recording's daily\ncloses (17:00 New York) up to "
     "the day before the one played",
     [](Options& o, std::string_view) { o.write_history = true; }},
    {"import-m1", "BARS_DIR", kImport, kImport,
     "read each pair's minute-bar files (SYMBOL.csv, SYMBOL_*.csv,\nSYMBOL-*.txt, .zip "
     "archives of them, or a folder SYMBOL;\nthe layouts and their zones are in the README), "
     "write the\nhistory files of DIR from the daily closes before --day, and\nwrite FILE "
     "(--out), a recording of the session that ends at\n17:00 New York on --day",
     StoreMode<Mode::ImportM1>},
    {"bars-zone", "ZONE", kImport, 0,
     "the zone of the bars' time stamps, for every layout: UTC,\nEST (-05:00 all year), "
     "America/New_York or an offset such\nas +02:00 (default: each layout's own zone)",
     [](Options& o, std::string_view v) {
         // The field stays empty when the option is not given, which leaves each layout its own
         // zone; a text that does not parse must therefore be refused, not stored as empty.
         o.bars_zone = common::ParseZone(v);
         if (!o.bars_zone) {
             throw UsageError{"--bars-zone expects UTC, EST, America/New_York or +HH:MM, not '" +
                              std::string(v) + "'"};
         }
     }},
    {"day", "YYYY-MM-DD", kImport, kImport, "the trading day to make the recording of",
     [](Options& o, std::string_view v) {
         // Only the date's form is judged here. A weekend day passes and is refused by
         // RunImportM1.
         const std::optional<std::int64_t> day = ParseIsoDate(v);
         if (!day) throw UsageError{"--day expects YYYY-MM-DD, not '" + std::string(v) + "'"};
         o.day = *day;
     }},
    {"out", "FILE", kImport, kImport, "where --import-m1 writes the recording",
     [](Options& o, std::string_view v) { o.out = std::string(v); }},
    {"help", "", kEveryMode, 0, "print this text", nullptr},
    {"version", "", kEveryMode, 0, "print the version", nullptr},
};

}  // namespace

// The synopsis lines and the option list come from kOptions, so a new row shows up by itself; the
// prose between them must be kept in step by hand.
std::string UsageText() {
    const std::span<const Row> table(kOptions);
    constexpr std::size_t kWidth = 86;
    std::string text = tools::SynopsisLine(table, "Usage: halyard-feeder", "", kDemo, kWidth);
    for (const Mode mode : {Mode::Record, Mode::Replay, Mode::ImportM1}) {
        // Table names carry no dashes, so --replay is cut to replay before it is passed on.
        text += "\n" + tools::SynopsisLine(table, "       halyard-feeder",
                                           ModeOption(mode).substr(2), Bit(mode), kWidth);
    }
    return text +
           "\n       halyard-feeder --help | --version\n"
           "\n"
           "Without --record, --replay or --import-m1 it writes 14 history files SYMBOL.csv\n"
           "and 14 quote files SYMBOL_RT.csv into DIR from a random walk, and rewrites the\n"
           "quote files until stopped by SIGINT or SIGTERM.\n"
           "\n" +
           tools::OptionList(table, 24) +
           "\n"
           "A mistake in the arguments or in an input file gives one line on standard error\n"
           "and exit code 2, and nothing is written.\n";
}

// Fills the options from the table first and judges combinations afterwards. Whatever is wrong is
// thrown as UsageError, so the caller never receives half-checked options.
Options ParseOptions(int argc, char** argv) {
    Options options;
    // Skips the program name. These are views into argv, which is why the table's entries copy the
    // texts they keep.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const std::vector<const Row*> given =
        tools::ParseByTable(std::span<const Row>(kOptions), args, options);
    for (const Row* row : given) {
        // Runs after all arguments are read, since the mode may come last: --speed 2 --replay f is
        // fine, while --speed 2 alone leaves the mode at Demo, whose bit is not in that row.
        if (!(row->modes & Bit(options.mode))) {
            throw UsageError{"--" + std::string(row->name) + " does not go with " +
                             std::string(ModeOption(options.mode)) + " (see --help)"};
        }
    }
    if (!tools::Given(given, "dir")) throw UsageError{"--dir DIR is required (see --help)"};
    // A day is a plain number with no value that means "missing", so the given rows are asked;
    // testing the text of --out also refuses an empty name.
    if (options.mode == Mode::ImportM1 && (!tools::Given(given, "day") || options.out.empty())) {
        throw UsageError{"--import-m1 needs --day YYYY-MM-DD and --out FILE (see --help)"};
    }
    // Equal times pass, and either bound may stand alone.
    if (options.from_ms && options.to_ms && *options.to_ms < *options.from_ms) {
        throw UsageError{"--to is before --from"};
    }
    // Comes last, so mistakes in the arguments are reported before the file system is looked at.
    CheckFeedFolder(options.dir, options.mode != Mode::Record);
    return options;
}

}  // namespace halyard::feeder
