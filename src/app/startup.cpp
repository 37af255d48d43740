// Start-up, the main loop and shutdown: the program's whole life cycle.
#include "app/startup.h"

#include <cfenv>
#include <string>
#include <vector>

#include "analysis/anchors.h"
#include "analysis/basket.h"
#include "analysis/ranking.h"
#include "display/display.h"
#include "display/ids.h"
#include "log/event_log.h"
#include "market/freshness.h"
#include "market/history.h"
#include "market/market_state.h"
#include "shared/shell_state.h"
#include "ui/window.h"

namespace halyard {

void StartUp() {
    // Round to nearest, ties to even. Linux starts every process with all
    // floating-point exceptions masked, so an invalid operation or a
    // division by zero gives NaN or infinity and never stops the program.
    std::fesetround(FE_TONEAREST);

    ResetShellState();  // LogInterval 900, RunningFlag 1, RealTimeState 0
    ResetMarketState();
    ResetFreshness();
    Biases = BiasSnapshot{};
    RankedPairs = MakeNoRankedPairs();
    Basket = BasketPosition{};
    ResetAnchors();
    // The colours and the pair table are compile-time constants.

    BuildMainWindow();
    SetCheckState(RealTimeModeBox, Shell.RealTimeState);
    LoadMarketData();
    std::vector<std::string> days;
    for (int i = 0; i <= Market.CommonDepth; ++i) days.push_back(Market.histories[EURUSD][i].date);
    AddListEntries(ReferenceDayList, days);
    AddLogRow("Started DO Rizaziz");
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
