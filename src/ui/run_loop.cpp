// Waiting for and dispatching events, finding a display, and treating the
// termination signals as a close request.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/events.h"
#include "ui/main_window.h"
#include "ui/window.h"

namespace halyard {

bool close_signal_received = false;

namespace {
int signal_pipe[2] = {-1, -1};

void OnCloseSignal(int) {
    // Only a write is safe in a signal handler: the notifier does the rest.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
}
}  // namespace

void WaitAndDispatch() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // There is no exec() loop, so deferred deletions need their own call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool DisplayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 &&
        std::strncmp(platform, "wayland", 7) != 0) {
        return true;  // offscreen, minimal, vnc...: no display server needed
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 && *x11) || (wayland && *wayland)) return true;
    std::fprintf(stderr,
                 "halyard-monitor: no display found (DISPLAY is not set); run it on a desktop, "
                 "under xvfb-run, or headless with QT_QPA_PLATFORM=offscreen\n");
    return false;
}

void InstallCloseSignals() {
    if (signal_pipe[0] >= 0) return;
    if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier =
        new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
        }
        close_signal_received = true;
        DispatchEvent(EventKind::CloseRequest, 0, 0);
        // A box waiting for an answer would hold the run open: it is
        // dismissed as with Escape (OK, or No to a question).
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (!modal->close()) break;
        }
    });
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace halyard
