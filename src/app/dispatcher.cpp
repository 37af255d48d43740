// The event dispatcher: routes every menu pick, control event, close request
// and timer tick, and runs the one-second cycle of Real-Time Mode.
// DispatchEvent is declared in display/events.h, where the window calls it.
#include "analysis/anchors.h"
#include "analysis/basket.h"
#include "analysis/feed_health.h"
#include "analysis/ranking.h"
#include "app/tick.h"
#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "log/event_log.h"
#include "market/freshness.h"
#include "market/market_state.h"
#include "market/quotes.h"
#include "shared/clock.h"
#include "shared/shell_state.h"
#include "shared/text.h"
#include "shared/work_folder.h"

namespace halyard {

namespace {

// Checks the picked Log Timers item, sets LogInterval to its minutes x 60
// and clears the other four check marks; any other menu id does nothing.
// TickCounter is left as it is.
void SetLogInterval(int menu_id);

// Reads the check box into RealTimeState and starts or stops the tick,
// enabling or disabling Buy and Sell.
void SetRealTimeMode();

// Takes the selected entry as ReferenceIndex, resets the anchors, runs the
// bias engine, enables Real-Time Mode and logs the new reference date.
void ChooseReferenceDay();

// One tick: quotes, bias engine, counter and periodic rows, status lines,
// basket profit; then the feed marks and hover texts.
void RunTimerTick();

// "Ref. Bias = ", "Basket Bias = ... Anchor Bias = " and, while a position
// is open, the profit row of the previous tick.
void WritePeriodicLogRows();

// The four status lines: the three biases and the time.
void DrawStatusLines();

// The Log Timers item of a menu id; nullptr for any other id.
const LogTimer* FindLogTimer(int menu_id) {
    for (const LogTimer& timer : kLogTimers) {
        if (timer.menu_id == menu_id) return &timer;
    }
    return nullptr;
}

void DispatchMenuPick(int menu_id) {
    switch (menu_id) {
        case SaveLogItem:
            SaveLog();
            break;
        case ClearLogItem:
            ClearLog();
            break;
        case QuitItem:
            Shell.RunningFlag = 0;
            break;
        default:  // a Log Timers item; Print Window and the Pairs items have no action
            SetLogInterval(menu_id);
            break;
    }
}

void DispatchControlEvent(int control_id, int code) {
    switch (control_id) {
        case RealTimeModeBox:
            SetRealTimeMode();
            break;
        case ReferenceDayList:
            if (code == kSelectionChanged) ChooseReferenceDay();
            break;
        case BuyButton:
            BuyBasket();
            break;
        case SellButton:
            SellBasket();
            break;
        case CloseButton:
            CloseBasket();
            break;
        case ClearButton:
            ClearBasket();
            break;
        default:  // the log list, the profit box and the labels
            break;
    }
}
}  // namespace

void DispatchEvent(EventKind kind, int id, int code) {
    // kind, id and code are copies: a handler that waits in a message box may
    // be re-entered by ticks without disturbing them.
    switch (kind) {
        case EventKind::TimerTick:
            if (id == kTickTimer) RunTimerTick();
            break;
        case EventKind::CloseRequest:
            Shell.RunningFlag = 0;
            break;
        case EventKind::MenuPick:
            DispatchMenuPick(id);
            break;
        case EventKind::ControlEvent:
            DispatchControlEvent(id, code);
            break;
    }
}

namespace {

void SetLogInterval(int menu_id) {
    const LogTimer* picked = FindLogTimer(menu_id);
    if (!picked) return;
    CheckMenuItem(menu_id, 1);
    Shell.LogInterval = picked->minutes * 60;
    for (const LogTimer& timer : kLogTimers) {
        if (timer.menu_id != menu_id) CheckMenuItem(timer.menu_id, 0);
    }
}

void SetRealTimeMode() {
    Shell.RealTimeState = GetCheckState(RealTimeModeBox);
    if (Shell.RealTimeState == 1) {
        // The files were not followed while it was off: the first tick
        // takes their age from their modification times.
        ForgetQuoteChanges();
        StartTimer(kTickTimer, kTickPeriodMs);
        EnableControl(BuyButton, 1);
        EnableControl(SellButton, 1);
    } else {
        StopTimer(kTickTimer);
        EnableControl(BuyButton, 0);
        EnableControl(SellButton, 0);
        ClearFeedHealth();
    }
}

void ChooseReferenceDay() {
    const int selected = GetSelectedIndex(ReferenceDayList);
    // A drop-down list never reports a change to no selection; should one
    // arrive, or an index past the common days, it is not a reference day.
    if (selected < 0 || selected > Market.CommonDepth) return;
    Market.ReferenceIndex = selected;
    ResetAnchors();
    RunBiasEngine();
    EnableControl(RealTimeModeBox, 1);
    AddLogRow("New Reference date: " + Market.histories[EURUSD][Market.ReferenceIndex].date);
    // The ranking may have reordered: the marks follow their pairs at once.
    if (Shell.RealTimeState == 1) ShowFeedHealth();
}

void RunTimerTick() {
    // A feed folder made anew under the same path is read, not the old one.
    FollowWorkFolder();
    RefreshQuotes();
    RunTickAfterRefresh();
    // Last, so that it changes nothing the steps above show or log; only
    // while Real-Time Mode is on, as the marks make a claim about the feed.
    if (Shell.RealTimeState == 1) ShowFeedHealth();
}

void WritePeriodicLogRows() {
    AddLogRow("Ref. Bias = " + NumberText(Biases.RefBias));
    AddLogRow("Basket Bias = " + NumberText(Biases.BasketBias) +
              "  Anchor Bias = " + NumberText(Biases.AnchorBias));
    if (Basket.direction == 1) AddLogRow("Buy Profit: " + GetControlText(ProfitBox) + " pips.");
    if (Basket.direction == -1) AddLogRow("Sell Profit: " + GetControlText(ProfitBox) + " pips.");
}

void DrawStatusLines() {
    // The trailing spaces cover a value that shrinks by a digit or two, but a
    // space is half a digit wide: a bias that loses more digits at once (a
    // distant reference day, a jump of the feeder) would leave stale digits
    // beside the new figure. Each bias line's place is blanked first, up to
    // just short of the simulator frame.
    using namespace layout;
    const std::string blank(kStatusBlankSpaces, ' ');
    for (Point line : {kRefBiasLine, kAnchorBiasLine, kBasketBiasLine}) {
        DrawTextAt(line.x, line.y, blank);
    }
    DrawTextAt(kRefBiasLine.x, kRefBiasLine.y,
               "Ref. Bias: " + NumberText(Biases.RefBias) + std::string(4, ' '));
    DrawTextAt(kAnchorBiasLine.x, kAnchorBiasLine.y,
               "Anchor Bias: " + NumberText(Biases.AnchorBias) + std::string(6, ' '));
    DrawTextAt(kBasketBiasLine.x, kBasketBiasLine.y,
               "Basket Bias: " + NumberText(Biases.BasketBias) + std::string(6, ' '));
    DrawTextAt(kTimeLine.x, kTimeLine.y, "Time: " + TimeText());
}

}  // namespace

void RunTickAfterRefresh() {
    RunBiasEngine();
    // The counter cannot pass LogInterval (at most 3600), so it never overflows.
    Shell.TickCounter = Shell.TickCounter + 1;
    if (Shell.TickCounter >= Shell.LogInterval) {
        WritePeriodicLogRows();
        Shell.TickCounter = 0;
    }
    DrawStatusLines();
    UpdateBasketProfit();
}

}  // namespace halyard
