// The window-free steps of start-up, in the order the monitor runs them.
#include "app/core_start.h"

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
#include "shared/work_folder.h"

namespace halyard {

void ResetRecords() {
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
    // The folder started in: each tick and Save Log follow it by its path.
    RememberWorkFolder();
    // The colours and the pair table are compile-time constants.
}

void LoadAndOfferDays() {
    SetCheckState(RealTimeModeBox, Shell.RealTimeState);
    LoadMarketData();
    OfferDays();
}

void OfferDays() {
    std::vector<std::string> days;
    for (int i = 0; i <= Market.CommonDepth; ++i) days.push_back(Market.histories[EURUSD][i].date);
    AddListEntries(ReferenceDayList, days);
    AddLogRow("Started DO Rizaziz");
}

}  // namespace halyard
