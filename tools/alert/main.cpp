// halyard-alert: the monitor's figures watched once a second, and a word
// (the alert log, a desktop notification) when a rule fires. Over a
// recording, the alerts it would have raised.
#include <pthread.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "alert/live.h"
#include "alert/options.h"
#include "alert/rules.h"
#include "alert/run.h"
#include "common/files.h"
#include "shared/text.h"
#include "shared/version.h"

using namespace halyard::alert;

namespace {

int Refuse(const std::string& message, int code) {
    std::fputs(halyard::ErrorLine("halyard-alert", message).c_str(), stderr);
    return code;
}

void RequestStop(int) {
    StopRequested = 1;
}

// SIGINT and SIGTERM set the flag; SA_RESTART lets a write under way finish
// its line, while the tick's wait is cut short all the same.
void CatchStops() {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int Run(int argc, char** argv, const Options& options) {
    if (options.recorded) {
        CatchStops();
        return RunRecorded(options, stdout);
    }
    // The bus's own thread is started with the stops blocked, so that they
    // reach this thread and cut its wait short.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    QCoreApplication application(argc, argv);
    if (options.notify) QDBusConnection::sessionBus();
    CatchStops();
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
    return RunLive(options);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("halyard-alert %s\n", halyard::kVersion);
            return 0;
        }
    }
    try {
        return Run(argc, argv, ParseOptions(args));
    } catch (const UsageError& error) {
        return Refuse(error.message, 2);
    } catch (const RulesError& error) {
        return Refuse(error.message, 2);
    } catch (const halyard::common::InputError& error) {
        return Refuse(error.message, 2);
    } catch (const StartFailure& failure) {
        return Refuse(failure.message, 1);
    } catch (const halyard::common::Failure& failure) {
        return Refuse(failure.message, 1);
    }
}
