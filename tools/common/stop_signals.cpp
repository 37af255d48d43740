// The thread that takes the stop signals.
#include "common/stop_signals.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "shared/text.h"

namespace halyard::common {

namespace {

// Never destroyed: the thread may use them while the program exits.
struct Stop {
    std::recursive_mutex mutex;
    std::vector<std::string> paths;
    std::vector<bool> said;  // beside each path
    std::string program;
};
Stop& TheStop() {
    static Stop* stop = new Stop;
    return *stop;
}

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// A forked worker has no stop thread: it takes the signals as a plain
// program does. Only async-signal-safe calls here.
void InForkedChild() {
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

[[noreturn]] void StopBy(int signal) {
    Stop& stop = TheStop();
    // Waits for a set of files being put in place; holds on till the end,
    // so the run's own threads go no further.
    stop.mutex.lock();
    std::size_t removed = 0;
    std::string named;
    for (std::size_t i = stop.paths.size(); i-- > 0;) {
        std::error_code error;
        if (std::filesystem::remove_all(stop.paths[i], error) > 0 && stop.said[i]) {
            ++removed;
            named = stop.paths[i];
        }
    }
    std::string line = "stopped by ";
    line += signal == SIGINT ? "SIGINT" : "SIGTERM";
    if (removed == 1) line += "; removed '" + named + "'";
    if (removed > 1) line += "; removed its " + std::to_string(removed) + " temporary files";
    std::fputs(ErrorLine(stop.program, line).c_str(), stderr);
    std::fflush(stderr);
    // Dies by the signal: its default action, raised again in this thread,
    // the only one where it is not blocked.
    ::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::pthread_kill(::pthread_self(), signal);
    for (;;) ::pause();  // the signal ends the program on its way out of the call
}

}  // namespace

void TakeStopSignals(const std::string& program) {
    TheStop().program = program;
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    pthread_atfork(nullptr, nullptr, InForkedChild);
    std::thread([set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) == 0) StopBy(signal);
        }
    }).detach();
}

void RemoveOnStop(const std::string& path, bool said) {
    const auto hold = HoldStop();
    TheStop().paths.push_back(path);
    TheStop().said.push_back(said);
}

void KeepOnStop(const std::string& path) {
    const auto hold = HoldStop();
    Stop& stop = TheStop();
    for (std::size_t i = stop.paths.size(); i-- > 0;) {
        if (stop.paths[i] == path) {
            stop.paths.erase(stop.paths.begin() + static_cast<std::ptrdiff_t>(i));
            stop.said.erase(stop.said.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

std::unique_lock<std::recursive_mutex> HoldStop() {
    return std::unique_lock<std::recursive_mutex>(TheStop().mutex);
}

}  // namespace halyard::common
