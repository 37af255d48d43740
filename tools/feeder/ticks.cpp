// The feeder's beat.
#include "feeder/ticks.h"

#include <cerrno>
#include <ctime>

namespace halyard::feeder {

std::int64_t NowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened to 64 bits before the multiplication, so 2 s and 5 ns give
    // 2000000005.
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

sigset_t BlockStopSignals() {
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // Blocked signals stay pending instead of ending the process, which lets sigtimedwait collect
    // them later.
    sigprocmask(SIG_BLOCK, &stop_signals, nullptr);
    return stop_signals;
}

bool WaitUntil(std::int64_t deadline, const sigset_t& stop_signals) {
    for (;;) {
        const std::int64_t left = deadline - NowNs();
        timespec timeout{};
        // A deadline already past leaves the timeout at zero, so the call only polls for a pending
        // stop signal; 2.5 s left become 2 and 500000000.
        if (left > 0) {
            timeout.tv_sec = static_cast<time_t>(left / 1000000000);
            timeout.tv_nsec = static_cast<long>(left % 1000000000);
        }
        const int signal = ::sigtimedwait(&stop_signals, nullptr, &timeout);
        if (signal > 0) return false;
        if (errno == EAGAIN) return true;
        // EINTR: another signal woke us; wait for the rest of the interval.
    }
}

}  // namespace halyard::feeder
