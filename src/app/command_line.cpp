// --help and --version of the monitor.
#include "app/command_line.h"

#include "shared/version.h"

namespace halyard {

namespace {
// Answers the help and version options with finished text and lets any other command line start
// the monitor.
constexpr std::string_view kHelp =
    "Usage: halyard-monitor [--help | --version]\n"
    "\n"
    "Ranks a basket of 14 currency pairs by their move since a chosen reference\n"
    "day and simulates trading the whole basket. It reads the history files\n"
    "SYMBOL.csv and the quote files SYMBOL_RT.csv of the folder it is started in,\n"
    "and saves its log there; start it in the feed folder. It takes no other\n"
    "arguments (any other argument is ignored) and reads no settings.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";
}  // namespace

CommandLineAnswer AnswerCommandLine(const std::vector<std::string_view>& arguments) {
    for (std::string_view argument : arguments) {
        // Matches are exact and the first one returns at once, so "--version --help" gives the
        // version alone and "--help=x" is passed over.
        if (argument == "--help") return {false, std::string(kHelp)};
        if (argument == "--version") {
            return {false, std::string("halyard-monitor ") + kVersion + "\n"};
        }
    }
    // The default answer has run true and an empty output, so no arguments or only unknown ones
    // start the window.
    return {};
}

}  // namespace halyard
