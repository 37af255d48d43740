// The program running on a real display for bench/syscalls.sh: started as
// the benchmarks start it, Real-Time Mode on and a bought basket open, then
// left to run on its own timer until SIGTERM or SIGINT, while a feeder
// rewrites the quote files of the folder it prints first ("home PATH").
//
//   halyard_real_run_harness ours    the program's own one-second tick
//   halyard_real_run_harness floor   the tick's floor on a one-second timer
#include <QApplication>
#include <QTimer>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/startup.h"
#include "display/display.h"
#include "display/ids.h"
#include "shared/clock.h"
#include "tick_scene.h"
#include "ui/window.h"

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "ours") != 0 && std::strcmp(argv[1], "floor") != 0)) {
        std::fprintf(stderr, "usage: halyard_real_run_harness ours|floor\n");
        return 2;
    }
    setenv("LC_ALL", "C", 0);
    std::fesetround(FE_TONEAREST);
    QApplication application(argc, argv);
    using namespace halyard;
    bench::TickScene& scene = bench::TickScene::Get();
    if (!scene.ok()) return 1;
    SetTestClock(std::nullopt);
    std::printf("home %s\n", bench::RunningProgram().home.c_str());
    std::fflush(stdout);
    InstallCloseSignals();
    QTimer floor_timer;
    int ticks = 0;
    if (std::strcmp(argv[1], "ours") == 0) {
        StartTimer(kTickTimer, kTickPeriodMs);
    } else {
        floor_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&floor_timer, &QTimer::timeout, [&] { scene.Floor(ticks++); });
        floor_timer.start(kTickPeriodMs);
    }
    RunMainLoop();
    floor_timer.stop();
    bench::StopProgram();
    return 0;
}
