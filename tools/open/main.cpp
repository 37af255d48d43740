// halyard-open: the desktop menu's way into the monitor. Asks for the feed
// folder the first time (and with --choose), checks it, and starts
// halyard-monitor there. Start reading at RunLauncher() in launcher.cpp.
#include <QApplication>
#include <cstdio>
#include <string_view>
#include <vector>

#include "open/launcher.h"
#include "open/options.h"
#include "shared/version.h"

int main(int argc, char** argv) {
    using namespace halyard::open;
    Options options;
    try {
        options = ParseOptions(std::vector<std::string_view>(argv + (argc > 0), argv + argc));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "halyard-open: %s\n", error.message.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("halyard-open %s\n", halyard::kVersion);
        return 0;
    }
    QApplication application(argc, argv);
    return RunLauncher(options.choose, MonitorBesideLauncher());
}
