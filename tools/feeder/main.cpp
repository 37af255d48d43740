// halyard-feeder: a demo quote feeder for halyard-monitor. By default it
// feeds a folder from a random walk; it can also record what another feeder
// writes into a folder, play such a recording back, and make a folder and
// a recording from downloaded minute bars.
#include <cstdio>
#include <string_view>

#include "common/files.h"
#include "common/stop_signals.h"
#include "feeder/demo.h"
#include "feeder/import_m1.h"
#include "feeder/options.h"
#include "feeder/record.h"
#include "feeder/replay.h"
#include "feeder/ticks.h"
#include "shared/text.h"
#include "shared/version.h"

using namespace halyard::feeder;
using halyard::common::Failure;
using halyard::common::InputError;

namespace {
int Refuse(const std::string& message, int code) {
    std::fputs(halyard::ErrorLine("halyard-feeder", message).c_str(), stderr);
    return code;
}
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("halyard-feeder %s\n", halyard::kVersion);
            return 0;
        }
    }
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& error) {
        return Refuse(error.message, 2);
    }

    const sigset_t stop_signals = BlockStopSignals();
    try {
        switch (options.mode) {
            case Mode::Demo:
                return RunDemo(options, stop_signals);
            case Mode::Record:
                return RunRecord(options, stop_signals);
            case Mode::Replay:
                return RunReplay(options, stop_signals);
            case Mode::ImportM1:
                // It never waits for a signal: a thread of its own takes them.
                halyard::common::TakeStopSignals("halyard-feeder");
                return RunImportM1(options);
        }
    } catch (const InputError& error) {
        return Refuse(error.message, 2);
    } catch (const Failure& failure) {
        return Refuse(failure.message, 1);
    }
    return 1;
}
