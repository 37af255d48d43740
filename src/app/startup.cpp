// Start-up, the main loop and shutdown: the program's whole life cycle.
#include "app/startup.h"

#include "app/core_start.h"
#include "shared/shell_state.h"
#include "ui/window.h"

namespace halyard {

void StartUp() {
    ResetRecords();
    BuildMainWindow();
    LoadAndOfferDays();
}

void RunMainLoop() {
    do {
        WaitAndDispatch();
    } while (Shell.RunningFlag != 0);
}

void ShutDown() {
    CloseMainWindow();  // the tick's timer ends with the window
}

}  // namespace halyard
