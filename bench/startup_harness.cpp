// The program's own start-up, as main() runs it, ended once the window has
// been painted for the first time: the window built, the 14 history files
// and the quote files read, the Reference Day list filled and the first log
// row added. Run in a folder of market files.
#include <QApplication>
#include <cstdlib>

#include "app/startup.h"
#include "first_paint.h"
#include "shared/shell_state.h"
#include "ui/window.h"

int main(int argc, char** argv) {
    const long long start = halyard::bench::StartNs(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    halyard::InstallCloseSignals();

    halyard::StartUp();
    // Nothing has been painted yet: the first paint pass comes from the loop.
    halyard::bench::FirstPaintWatch watch(start, [] { halyard::Shell.RunningFlag = 0; });
    watch.Watch(halyard::MainWindowWidget());
    halyard::RunMainLoop();
    halyard::ShutDown();
    halyard::bench::PrintPeakMemory();
    return 0;
}
