// Parsing halyard-alert's command line from its one option table.
#include "alert/options.h"

#include <span>
#include <string_view>

namespace halyard::alert {

namespace {

// Turns the arguments into an Options by way of one table, and builds the option part of the usage
// text from the same table. Each row holds two masks of these bits: the modes the option may be
// used in, and the modes that require it. ParseOptions has the table's handlers fill the Options
// first, infers the mode from what was given, and only then looks for misplaced, repeated and
// missing options.
constexpr unsigned kLive = 1;
constexpr unsigned kRecorded = 2;
constexpr unsigned kBoth = kLive | kRecorded;

using Row = tools::OptionRow<Options>;

// Refusing an empty value keeps "" in an Options string free to mean that the option was not
// given, which RunLive relies on for the log.
std::string Text(const char* name, std::string_view value) {
    if (value.empty()) throw UsageError{std::string("--") + name + " '': expected a name"};
    return std::string(value);
}

// 0 to 498: the Reference Day list has at most 499 entries.
std::int32_t ReferenceEntry(std::string_view value) {
    std::int32_t n = 0;
    for (const char c : value) {
        // The bound is tested before each further digit, so n is at most 498 when multiplied and
        // never passes 4989, however long the value is. "4980" leaves the loop as 4980 and is
        // refused below; "49800" stops at its fifth character.
        if (c < '0' || c > '9' || n > 498) {
            n = -1;
            break;
        }
        n = n * 10 + (c - '0');
    }
    // An empty value leaves n at 0, which would pass for entry 0, so it is tested on its own.
    if (value.empty() || n < 0 || n > 498) {
        throw UsageError{"--reference '" + std::string(value) + "': expected 0 to 498"};
    }
    return n;
}

// Every option, in the order of the usage text.
constexpr Row kOptions[] = {
    {"dir", "DIR", kLive, kLive, "the feed folder to watch, as the monitor would read it",
     [](Options& o, std::string_view v) { o.dir = Text("dir", v); }},
    {"history", "DIR", kRecorded, kRecorded, "(over a recording) the folder of the history files",
     [](Options& o, std::string_view v) { o.history = Text("history", v); }},
    {"session", "RECORDING", kRecorded, kRecorded, "(over a recording) the feeder's recording",
     [](Options& o, std::string_view v) { o.session = Text("session", v); }},
    {"rules", "FILE", kBoth, kBoth, "the rules, one a line (see the manual page)",
     [](Options& o, std::string_view v) { o.rules = Text("rules", v); }},
    {"reference", "N", kBoth, 0, "entry N of the Reference Day list (default 0)",
     [](Options& o, std::string_view v) { o.reference = ReferenceEntry(v); }},
    {"log", "FILE", kLive, 0,
     "the alert log; by default\n$XDG_STATE_HOME/halyard/alerts.csv,\n"
     "that is ~/.local/state/halyard/alerts.csv",
     [](Options& o, std::string_view v) { o.log = Text("log", v); }},
    {"no-notify", "", kLive, 0, "no notifications: the log and standard error only",
     [](Options& o, std::string_view) { o.notify = false; }},
    {"help", "", kBoth, 0, "this text", nullptr},
    {"version", "", kBoth, 0, "the version", nullptr},
};

}  // namespace

// A new row in kOptions shows up here by itself. The rules' syntax and the exit codes are plain
// text, to be kept in step with LineParser and main by hand.
std::string UsageText() {
    const std::span<const Row> table(kOptions);
    return tools::SynopsisLine(table, "Usage: halyard-alert", "dir", kLive, 80) + "\n" +
           tools::SynopsisLine(table, "       halyard-alert", "history", kRecorded, 80) +
           "\n"
           "       halyard-alert --help | --version\n"
           "\n"
           "Watches a feed folder once a second with the monitor's own figures and raises an\n"
           "alert when a rule of the rules file fires: a line in the alert log and a desktop\n"
           "notification. Over a recording (--history, --session) it writes the alerts it\n"
           "would have raised to standard output and notifies nobody.\n"
           "\n" +
           tools::OptionList(table, 24) +
           "\n"
           "Rules, one a line ('#' starts a comment):\n"
           "  FIGURE >= LEVEL [rearm PIPS] [cooldown DURATION]   (or <=)\n"
           "  anchor-change | stale SECONDS | refused\n"
           "FIGURE: ref, basket, anchor or a pair's symbol (its move in pips as ranked).\n"
           "\n"
           "Exit code 0 at the end (SIGINT, SIGTERM, or the recording's end); 2 for a\n"
           "mistake in the arguments, the rules or the recording; 1 when the monitor could\n"
           "not start in the folder.\n";
}

Options ParseOptions(const std::vector<std::string>& args) {
    Options options;
    const std::vector<const Row*> given =
        tools::ParseByTable(std::span<const Row>(kOptions),
                            std::vector<std::string_view>(args.begin(), args.end()), options);
    // Either option alone selects the recorded mode, so --session without --history is told that
    // --history is required, not --dir.
    options.recorded = tools::Given(given, "history") || tools::Given(given, "session");
    const unsigned mode = options.recorded ? kRecorded : kLive;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string name(given[i]->name);
        // With --history given, --no-notify has only the kLive bit and is refused, while --rules
        // has both bits and passes in either mode.
        if ((given[i]->modes & mode) == 0) {
            throw UsageError{"--" + name +
                             (options.recorded ? " does not go with --history and --session"
                                               : " belongs to a watch over a recording") +
                             " (see --help)"};
        }
        for (std::size_t j = 0; j < i; ++j) {
            // Entries of given point into kOptions, so equal pointers mean the same option.
            if (given[j] == given[i]) throw UsageError{"--" + name + " is given twice"};
        }
    }
    // Done last, so that a misplaced option is named before a missing one: --dir with --history
    // reports --dir, not the lack of --session.
    for (const Row& row : kOptions) {
        if ((row.required & mode) != 0 && !tools::Given(given, row.name)) {
            throw UsageError{"--" + std::string(row.name) + " is required (see --help)"};
        }
    }
    return options;
}

}  // namespace halyard::alert
