// halyard-monitor: watches a basket of 14 currency pairs against a chosen
// reference day and simulates trading the whole basket.
//
// It reads its history and quote files from the folder it is started in.
// Start reading at StartUp() in startup.cpp.
#include <QApplication>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "ui/window.h"

int main(int argc, char** argv) {
    // --help and --version need no display and open no window.
    const halyard::CommandLineAnswer answer =
        halyard::AnswerCommandLine(std::vector<std::string_view>(argv + (argc > 0), argv + argc));
    if (!answer.run) {
        std::fwrite(answer.output.data(), 1, answer.output.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!halyard::DisplayAvailable()) return 1;
    QApplication application(argc, argv);
    halyard::InstallCloseSignals();

    halyard::StartUp();
    halyard::RunMainLoop();
    halyard::ShutDown();
    return 0;
}
