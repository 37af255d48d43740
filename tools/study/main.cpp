// halyard-study: the monitor's own figures over history. `day` replays a
// recorded session through the core one tick a second; `backtest` trades a
// bias rule over years of minute bars against a random-direction baseline.
#include <cstdio>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/stop_signals.h"
#include "shared/text.h"
#include "shared/version.h"
#include "study/backtest.h"
#include "study/day.h"
#include "study/options.h"

using namespace halyard::study;

namespace {
int Refuse(const std::string& message, int code) {
    std::fputs(halyard::ErrorLine("halyard-study", message).c_str(), stderr);
    return code;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("halyard-study %s\n", halyard::kVersion);
            return 0;
        }
    }
    // Before any thread starts: a stop removes the run's temporary folder.
    halyard::common::TakeStopSignals("halyard-study");
    try {
        const Options options = ParseOptions(args);
        return options.command == Command::Day ? RunDayCommand(options)
                                               : RunBacktestCommand(options);
    } catch (const UsageError& error) {
        return Refuse(error.message, 2);
    } catch (const halyard::common::InputError& error) {
        return Refuse(error.message, 2);
    } catch (const halyard::common::Failure& failure) {
        return Refuse(failure.message, 1);
    }
}
