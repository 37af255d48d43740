// Parsing the command line of halyard-open, through its option table.
#include "open/options.h"

#include <span>

namespace halyard::open {

namespace {

using Row = tools::OptionRow<Options>;

// The launcher has one mode.
constexpr unsigned kOpen = 1;

// Every option, in the order of the usage text.
constexpr Row kOptions[] = {
    {"choose", "", kOpen, 0, "ask for the feed folder again, even when one is remembered",
     [](Options& o, std::string_view) { o.choose = true; }},
    {"help", "", kOpen, 0, "this text", nullptr},
    {"version", "", kOpen, 0, "the version", nullptr},
};

}  // namespace

// The synopsis and the option list both come from kOptions, the table ParseOptions reads, so a new
// row shows up in both. The prose between them and the "--help | --version" line are fixed text,
// to be changed by hand.
std::string UsageText() {
    const std::span<const Row> table(kOptions);
    return tools::SynopsisLine(table, "Usage: halyard-open", "", kOpen, 80) +
           "\n"
           "       halyard-open --help | --version\n"
           "\n"
           "Starts halyard-monitor in the feed folder. The first time, and with --choose,\n"
           "it asks for the folder with the folder dialog and remembers it; a folder\n"
           "without the 14 history files is named in one box, with the choice of another,\n"
           "and so are the errors halyard-check finds in its history files, with the choice\n"
           "to open it anyway.\n"
           "\n" +
           tools::OptionList(table, 14);
}

Options ParseOptions(const std::vector<std::string_view>& args) {
    Options options;
    // A pass of its own, so that --help wins wherever it stands: "--choose=x --help" returns below
    // with help set and the table never sees the first argument. Without a return the table gets
    // the whole line.
    for (const std::string_view arg : args) {
        if (arg == "--help") options.help = true;
        if (arg == "--version") options.version = true;
    }
    // The rows for help and version carry no handler, as their flags are set above.
    if (options.help || options.version) return options;
    tools::ParseByTable(std::span<const Row>(kOptions), args, options);
    return options;
}

}  // namespace halyard::open
