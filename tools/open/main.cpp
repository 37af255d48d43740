// halyard-open: the desktop menu's way into the monitor. Asks for the feed
// folder the first time (and with --choose), checks it, and starts
// halyard-monitor there. Start reading at RunLauncher() in launcher.cpp.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "open/launcher.h"
#include "shared/version.h"

namespace {
constexpr const char* kUsage =
    "Usage: halyard-open [--choose]\n"
    "       halyard-open --help | --version\n"
    "\n"
    "Starts halyard-monitor in the feed folder. The first time, and with\n"
    "--choose, it asks for the folder and remembers it; a folder without the\n"
    "14 history files is named in one box, with the choice of another.\n"
    "\n"
    "  --choose   ask for the feed folder again\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";
}  // namespace

int main(int argc, char** argv) {
    bool choose = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("halyard-open %s\n", halyard::kVersion);
            return 0;
        }
        if (std::strcmp(argv[i], "--choose") != 0) {
            std::fprintf(stderr, "halyard-open: unknown argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
        choose = true;
    }
    QApplication application(argc, argv);
    return halyard::open::RunLauncher(choose, halyard::open::MonitorBesideLauncher());
}
