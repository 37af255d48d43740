// halyard-monitor: watches a basket of 14 currency pairs against a chosen
// reference day and simulates trading the whole basket.
//
// It reads its history and quote files from the folder it is started in.
// Start reading at StartUp() in startup.cpp.
#include <QApplication>

#include "app/startup.h"
#include "ui/window.h"

int main(int argc, char** argv) {
    if (!halyard::DisplayAvailable()) return 1;
    QApplication application(argc, argv);
    halyard::InstallCloseSignals();

    halyard::StartUp();
    halyard::RunMainLoop();
    halyard::ShutDown();
    return 0;
}
