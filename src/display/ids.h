// Identifiers of the controls, menu items and timer of the main window, and
// the kinds of event the window hands to the dispatcher.
#pragma once

#include <array>

namespace halyard {

enum ControlId : int {
    RealTimeModeBox = 1,
    ReferenceDayCaption = 2,
    ReferenceDayList = 3,
    FirstPairLabel = 5,  // row r of the ranking is pair label 5 + r
    LastPairLabel = 18,
    FirstValueLabel = 20,  // and value label 20 + r
    LastValueLabel = 33,
    BuyButton = 40,
    SellButton = 41,
    CloseButton = 42,
    ClearButton = 43,
    ProfitBox = 44,
    LogList = 46,
};

// One more than the highest control id: the window keeps its controls in a
// table indexed by id.
constexpr int kControlIdLimit = LogList + 1;

constexpr int kRankingRows = 14;

enum MenuId : int {
    PrintWindowItem = 1,
    SaveLogItem = 2,
    ClearLogItem = 3,
    QuitItem = 4,
    Minutes60Item = 20,
    Minutes30Item = 21,
    Minutes15Item = 22,
    Minutes10Item = 23,
    Minutes5Item = 24,
    NordelPairsItem = 30,
    HalyardOriginalItem = 31,
};

// The Log Timers menu's intervals, in menu order. The menu is built from
// this table, and the dispatcher takes each item's minutes and moves the
// check mark over the same five.
struct LogTimer {
    int menu_id;
    int minutes;
    const char* text;
};
constexpr std::array<LogTimer, 5> kLogTimers{{
    {Minutes60Item, 60, "60 minutes"},
    {Minutes30Item, 30, "30 minutes"},
    {Minutes15Item, 15, "15 minutes"},
    {Minutes10Item, 10, "10 minutes"},
    {Minutes5Item, 5, "5 minutes"},
}};
// Checked at start-up, as the first LogInterval is 15 minutes of ticks.
constexpr int kFirstLogTimerItem = Minutes15Item;

// The one-second timer of Real-Time Mode.
constexpr int kTickTimer = 1;
constexpr int kTickPeriodMs = 1000;

// Event kinds, numbered as the window messages they stand for.
enum class EventKind : int {
    CloseRequest = 32770,
    MenuPick = 32771,
    ControlEvent = 32772,
    TimerTick = 275,
};

// Notify code of the Reference Day list when the user changed its selection.
constexpr int kSelectionChanged = 1;
// Notify code of a button or check-box click.
constexpr int kClicked = 0;

// Log list columns.
enum LogColumn : int { DateColumn = 0, TimeColumn = 1, DescriptionColumn = 2 };
constexpr int kLogColumnCount = DescriptionColumn + 1;

}  // namespace halyard
