// The dispatcher on the real window: routing of every event kind, the log
// interval, the reference day, the periodic rows, the status lines, ticks
// that arrive while a question is open, and the real one-second timer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "analysis/basket.h"
#include "analysis/ranking.h"
#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "market/market_state.h"
#include "shared/clock.h"
#include "shared/shell_state.h"
#include "support.h"
#include "ui/window.h"

namespace halyard::test {
namespace {

// Drives the program's real window through its event dispatcher and compares the resulting state,
// log rows and pixels with expected ones. A typical test writes market files into a temporary
// folder, starts the program there, chooses a reference day, then sends events through
// DispatchEvent, Tick or the widgets themselves. Results are read back from the shared globals
// (Shell, Market, Basket, Biases), the controls and the window's image. The files have to exist
// before RunningProgram is constructed, and a test that changes prices or the clock does so before
// the tick that should show them.
const QColor kWindowColor(204, 204, 153);
// Year, month, day, hour, minute, second. Each field has a different value, so two fields swapped
// in a file name or a time line would show: this reading gives 05-06-2026_0708.txt and "Time:
// 07:08:09".
constexpr ClockReading kClock{2026, 5, 6, 7, 8, 9};
constexpr int kLogTimerItems[] = {Minutes60Item, Minutes30Item, Minutes15Item, Minutes10Item,
                                  Minutes5Item};

// Writes all 14 quote files: each pair at its usual level, moved by the
// given pips in the direction its ranking group counts.
void WriteMoves(const TempWorkDir& dir, std::initializer_list<std::pair<int, int>> moves) {
    // Every pair is rewritten from its usual level on each call, so moves do not add up: a pair
    // missing from the list goes back to its level, and an empty list undoes all earlier moves.
    for (const PairSlot& pair : PairTable) {
        double price = kLevels[pair.index];
        for (const auto& [p, pips] : moves) {
            if (p == pair.index) {
                // The sign follows the group, so that positive pips always raise the pair's
                // ranking value. GBPJPY at +30 adds 30 / 100 = 0.30 to the price; GBPUSD counts
                // the other way, so -5 adds 5 / 10000 = 0.0005. The cast makes this a division in
                // double.
                price += (InFirstGroup(p) ? pips : -pips) / static_cast<double>(pair.pip_factor);
            }
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.5f\r\n", price);
        WriteQuote(dir, pair.index, text);
    }
}

// The one-second timer is the window's only direct QTimer child.
QTimer* TickTimer() {
    // Searching direct children leaves out timers owned by widgets deeper in the window. Any count
    // other than one gives null, so a second timer started by mistake is not silently accepted.
    const auto timers = MainWindowWidget()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
    return timers.size() == 1 ? timers.front() : nullptr;
}

// Collects every marked interval item, in the order of kLogTimerItems and not of the menu. The
// result is a list so that two marks at once, or none, fail a comparison with the one expected id.
std::vector<int> CheckedTimerItems() {
    std::vector<int> checked;
    for (int id : kLogTimerItems) {
        for (QAction* action : MainWindowWidget()->findChildren<QAction*>()) {
            if (action->data().toInt() == id && action->isChecked()) checked.push_back(id);
        }
    }
    return checked;
}

// Finds an action by its exact text, the first match winning; null when no action has that text,
// which callers check before triggering it.
QAction* MenuAction(const QString& text) {
    for (QAction* action : MainWindowWidget()->findChildren<QAction*>()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

// The status lines' area of the drawing, below the Reference Day list.
constexpr QRect kStatusArea(25, 70, 170, 62);

bool StatusAreaBlank() {
    const QImage& image = ClientImage();
    // QRect's bottom() and right() are the last pixels inside, hence <= in both loops: the area
    // runs over x 25 to 194 and y 70 to 131.
    for (int y = kStatusArea.top(); y <= kStatusArea.bottom(); ++y) {
        for (int x = kStatusArea.left(); x <= kStatusArea.right(); ++x) {
            // One pixel of another colour is enough to count as drawn, so the test does not depend
            // on which line was painted.
            if (image.pixelColor(x, y) != kWindowColor) return false;
        }
    }
    return true;
}

// Everything an event can change, as text, so that a difference reads well.
std::string Observe(const std::vector<SeenBox>& boxes, const TempWorkDir& dir) {
    // The order of the lines is part of the contract with the route table: rows come before boxes,
    // boxes before files, and files directly before "profit=". The expectations insert their text
    // at those places.
    std::string s;
    auto add = [&s](const char* name, const std::string& value) {
        s += std::string(name) + "=" + value + "\n";
    };
    add("running", std::to_string(Shell.RunningFlag));
    add("interval", std::to_string(Shell.LogInterval));
    add("real_time", std::to_string(Shell.RealTimeState));
    add("ticks", std::to_string(Shell.TickCounter));
    add("direction", std::to_string(Basket.direction));
    add("reference", std::to_string(Market.ReferenceIndex));
    for (const std::string& row : LogDescriptions()) add("row", row);
    for (int id : {RealTimeModeBox, BuyButton, SellButton, CloseButton, ClearButton}) {
        // Gives lines such as "enabled=40:0", control id first and then the state; the route table
        // spells these ids out as numbers.
        add("enabled", std::to_string(id) + ":" + std::to_string(ControlWidget(id)->isEnabled()));
    }
    QTimer* timer = TickTimer();
    // A missing timer reads as stopped, so a state without exactly one timer can still be written
    // out.
    add("timer", timer && timer->isActive() ? "running" : "stopped");
    for (int id : CheckedTimerItems()) add("checked", std::to_string(id));
    for (const SeenBox& box : boxes) add("box", (box.caption + "|" + box.text).toStdString());
    for (const std::string& name : dir.Files()) {
        // Narrowed to names containing .txt, which is what a saved log adds to the folder.
        if (name.find(".txt") != std::string::npos) add("file", name);
    }
    add("profit", GetControlText(ProfitBox));
    add("status", StatusAreaBlank() ? "blank" : "drawn");
    add("visible", std::to_string(MainWindowWidget()->isVisible()));
    return s;
}

// An expected state: the state before the event with some lines changed.
void Replace(std::string& state, const std::string& from, const std::string& to) {
    // The line end is part of the search, so "ticks=1" cannot match the beginning of "ticks=12".
    // It is left out of the replacement below and so stays in place. A line that is not found
    // fails the test instead of leaving the expectation unchanged.
    const std::size_t at = state.find(from + "\n");
    ASSERT_NE(at, std::string::npos) << from;
    state.replace(at, from.size(), to);
}
// Puts the rows before the first existing one, in the order given, because the log lists its
// newest row first. The state must already hold a row; the reference day chosen before each route
// supplies it.
void AddRowsOnTop(std::string& state, std::initializer_list<const char*> rows) {
    std::string lines;
    for (const char* row : rows) lines += std::string("row=") + row + "\n";
    state.insert(state.find("row="), lines);
}

// One event and its whole effect. `prepare` may be null and runs before the state is recorded, so
// what it changes belongs to the starting point; `expect` is called for every route and edits that
// recorded text into the state wanted after the event.
struct Route {
    const char* name;
    EventKind kind;
    int id;
    int code;
    void (*prepare)();
    void (*expect)(std::string&);
};

// For events that must change nothing: the recorded state is expected back exactly.
void Nothing(std::string&) {}
// Sets the mark before the event is sent, since the dispatcher's effect depends on the state the
// box has by then.
void TickTheBox() {
    SetCheckState(RealTimeModeBox, 1);
}
// Buy (40) and Sell (41) become available and the timer starts. The tick count and the blank
// status area are deliberately not changed here: drawing waits for the first tick.
void RealTimeOn(std::string& s) {
    Replace(s, "real_time=0", "real_time=1");
    Replace(s, "enabled=40:0", "enabled=40:1");
    Replace(s, "enabled=41:0", "enabled=41:1");
    Replace(s, "timer=stopped", "timer=running");
}
// Selected without a user's change: no event by itself.
void SelectThirdDay() {
    // Entries count from 0, so the third one is index 2, the value the matching route expects in
    // "reference=2".
    qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList))->setCurrentIndex(2);
}

// Each handled event stands next to near misses: neighbouring menu ids, other timer ids, other
// notification codes and controls that have no action. The list reacts to its selection code
// alone, while the check box and Sell are also sent codes other than kClicked and must still act.
const Route kRoutes[] = {
    {"print window", EventKind::MenuPick, PrintWindowItem, 0, nullptr, Nothing},
    {"nordel pairs", EventKind::MenuPick, NordelPairsItem, 0, nullptr, Nothing},
    {"halyard original", EventKind::MenuPick, HalyardOriginalItem, 0, nullptr, Nothing},
    {"menu id 0", EventKind::MenuPick, 0, 0, nullptr, Nothing},
    {"menu id 5", EventKind::MenuPick, 5, 0, nullptr, Nothing},
    {"menu id 19", EventKind::MenuPick, 19, 0, nullptr, Nothing},
    {"menu id 25", EventKind::MenuPick, 25, 0, nullptr, Nothing},
    {"save log", EventKind::MenuPick, SaveLogItem, 0, nullptr,
     [](std::string& s) {
         // The box line comes before the file line, as Observe writes them. The name is kClock as
         // month-day-year_hourminute.
         s.insert(s.find("profit="),
                  "box=Complete|Log file creation complete.\nfile=05-06-2026_0708.txt\n");
     }},
    {"clear log answered No", EventKind::MenuPick, ClearLogItem, 0, nullptr,
     [](std::string& s) {
         // The driver answers No, so the question itself is the whole difference and the rows
         // stay.
         s.insert(s.find("profit="), "box=Clear Log|Are you sure you want to clear your log?\n");
     }},
    {"quit", EventKind::MenuPick, QuitItem, 0, nullptr,
     [](std::string& s) { Replace(s, "running=1", "running=0"); }},
    {"close request", EventKind::CloseRequest, 0, 0, nullptr,
     [](std::string& s) { Replace(s, "running=1", "running=0"); }},
    {"10 minutes", EventKind::MenuPick, Minutes10Item, 0, nullptr,
     [](std::string& s) {
         // 10 minutes are 600 seconds, in place of the 900 set at the start; the mark moves from
         // item 22 to item 23.
         Replace(s, "interval=900", "interval=600");
         Replace(s, "checked=22", "checked=23");
     }},
    {"tick of timer 1", EventKind::TimerTick, kTickTimer, 0, nullptr,
     [](std::string& s) {
         // The event is sent directly, so it counts and draws here although the timer is stopped
         // and Real-Time Mode is off.
         Replace(s, "ticks=0", "ticks=1");
         Replace(s, "status=blank", "status=drawn");
     }},
    {"tick of timer 0", EventKind::TimerTick, 0, 0, nullptr, Nothing},
    {"tick of timer 2", EventKind::TimerTick, 2, 0, nullptr, Nothing},
    {"unknown kind", static_cast<EventKind>(276), kTickTimer, 1, nullptr, Nothing},
    {"real-time box ticked", EventKind::ControlEvent, RealTimeModeBox, kClicked, TickTheBox,
     RealTimeOn},
    {"real-time box, any code", EventKind::ControlEvent, RealTimeModeBox, 7, TickTheBox,
     RealTimeOn},
    {"list, selection changed", EventKind::ControlEvent, ReferenceDayList, kSelectionChanged,
     SelectThirdDay,
     [](std::string& s) {
         Replace(s, "reference=0", "reference=2");
         AddRowsOnTop(s, {"New Reference date: 12-19-2026"});
     }},
    {"list, code 0", EventKind::ControlEvent, ReferenceDayList, 0, SelectThirdDay, Nothing},
    {"list, code 2", EventKind::ControlEvent, ReferenceDayList, 2, SelectThirdDay, Nothing},
    {"list, code -1", EventKind::ControlEvent, ReferenceDayList, -1, SelectThirdDay, Nothing},
    {"buy", EventKind::ControlEvent, BuyButton, kClicked, nullptr,
     [](std::string& s) {
         Replace(s, "direction=0", "direction=1");
         // Rows are listed from the top. The Ref. Bias row is above the BUY row because it was
         // logged after it.
         AddRowsOnTop(s, {"Ref. Bias =  0", "BUY - Basket Bias:  0  Anchor Bias:  0"});
         // An open basket locks the Real-Time Mode box (1) and frees Close (42). Buy and Sell are
         // already disabled at this point, so they add no difference.
         Replace(s, "enabled=1:1", "enabled=1:0");
         Replace(s, "enabled=42:0", "enabled=42:1");
     }},
    {"sell", EventKind::ControlEvent, SellButton, 3, nullptr,
     [](std::string& s) {
         Replace(s, "direction=0", "direction=-1");
         AddRowsOnTop(s, {"Ref. Bias =  0", "SELL - Basket Bias:  0  Anchor Bias:  0"});
         Replace(s, "enabled=1:1", "enabled=1:0");
         Replace(s, "enabled=42:0", "enabled=42:1");
     }},
    {"close", EventKind::ControlEvent, CloseButton, kClicked, nullptr,
     [](std::string& s) {
         // No basket is open here; sending the event directly reaches the handler although the
         // Close button is disabled. It logs a profit of 0 and enables Clear (43).
         AddRowsOnTop(s, {"Basket Profit: 0"});
         Replace(s, "enabled=43:0", "enabled=43:1");
     }},
    {"clear", EventKind::ControlEvent, ClearButton, kClicked, nullptr,
     [](std::string& s) {
         Replace(s, "enabled=40:0", "enabled=40:1");
         Replace(s, "enabled=41:0", "enabled=41:1");
         // Clear leaves the profit box empty rather than at 0.
         Replace(s, "profit=0", "profit=");
     }},
    {"profit box", EventKind::ControlEvent, ProfitBox, 1, nullptr, Nothing},
    {"log list", EventKind::ControlEvent, LogList, 1, nullptr, Nothing},
    {"pair label", EventKind::ControlEvent, FirstPairLabel, 1, nullptr, Nothing},
    {"value label", EventKind::ControlEvent, LastValueLabel, 1, nullptr, Nothing},
    {"caption", EventKind::ControlEvent, ReferenceDayCaption, 1, nullptr, Nothing},
    {"control id 0", EventKind::ControlEvent, 0, 1, nullptr, Nothing},
};

// Each route gets its own folder and program, so no event sees the effects of an earlier one.
// Comparing the full text of Observe also catches side effects that the route does not mention.
TEST(Dispatch, RoutesEachEventToItsEffectAndIgnoresTheRest) {
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(route.name);
        TempWorkDir dir;
        WriteMarketFiles(dir);
        RunningProgram program;
        SetTestClock(kClock);
        ChooseDay(0);
        // Has to come before the state is recorded, or the preparation itself would be reported as
        // an effect of the event.
        if (route.prepare) route.prepare();
        std::string expected = Observe({}, dir);
        route.expect(expected);

        ModalDriver driver({QMessageBox::No});
        // Sent through the driver because some routes open a message box that waits for an answer;
        // the driver also records the boxes seen.
        driver.Run([&] { DispatchEvent(route.kind, route.id, route.code); });
        EXPECT_EQ(Observe(driver.Seen(), dir), expected);
    }
}

// QWidget::close() returns false when the window refuses the close event. The window stays visible
// and the cleared flag is what asks the program to end.
TEST(Dispatch, CloseBoxOnlyClearsRunningFlag) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    QWidget* window = MainWindowWidget();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Shell.RunningFlag, 0);
}

// Goes through the menu actions rather than DispatchEvent, so the link from an action to its event
// is covered too. Intervals are in seconds: 30 minutes give 1800.
TEST(Dispatch, LogTimersItemSetsIntervalAndMovesTheOneCheckMark) {
    struct Pick {
        const char* item;
        int id;
        int interval;
    };
    // "15 minutes" twice: choosing the checked item keeps its mark.
    const Pick picks[] = {{"60 minutes", Minutes60Item, 3600}, {"30 minutes", Minutes30Item, 1800},
                          {"15 minutes", Minutes15Item, 900},  {"15 minutes", Minutes15Item, 900},
                          {"10 minutes", Minutes10Item, 600},  {"5 minutes", Minutes5Item, 300},
                          {"60 minutes", Minutes60Item, 3600}};
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    EXPECT_EQ(CheckedTimerItems(), std::vector<int>{Minutes15Item});
    // An arbitrary count that is neither 0 nor an interval, so a reset by any of the picks would
    // be noticed.
    Shell.TickCounter = 123;
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.item);
        QAction* action = MenuAction(pick.item);
        ASSERT_NE(action, nullptr);
        action->trigger();  // as the menu does: the action's own signal
        EXPECT_EQ(Shell.LogInterval, pick.interval);
        EXPECT_EQ(CheckedTimerItems(), std::vector<int>{pick.id});
        EXPECT_EQ(Shell.TickCounter, 123);
    }
}

// The count can already be past a newly chosen interval: 700 ticks are below 900 but above 600.
// The next tick must then write the rows and restart at 0, which a test for equality with the
// interval would miss.
TEST(Dispatch, ShorterIntervalThanTheCountWritesRowsOnTheNextTick) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    ChooseDay(0);
    const std::vector<std::string> before = LogDescriptions();
    for (int i = 0; i < 700; ++i) Tick();
    EXPECT_EQ(Shell.TickCounter, 700);
    EXPECT_EQ(LogDescriptions(), before);  // 900 not reached

    DispatchEvent(EventKind::MenuPick, Minutes10Item, 0);
    EXPECT_EQ(Shell.TickCounter, 700);
    Tick();
    EXPECT_EQ(Shell.TickCounter, 0);
    std::vector<std::string> expected = {"Basket Bias =  0  Anchor Bias =  0", "Ref. Bias =  0"};
    expected.insert(expected.end(), before.begin(), before.end());
    EXPECT_EQ(LogDescriptions(), expected);
    // The next rows come a whole new interval later.
    for (int i = 0; i < 599; ++i) Tick();
    EXPECT_EQ(LogDescriptions().size(), expected.size());
    Tick();
    EXPECT_EQ(LogDescriptions().size(), expected.size() + 2);
}

// The tick count belongs to neither the mode nor the reference day. Five ticks must survive three
// switches, a new day and a final switch off, and the next tick makes six.
TEST(Dispatch, SwitchingRealTimeModeOrReferenceDayKeepsTheTickCount) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    ChooseDay(0);
    for (int i = 0; i < 5; ++i) Tick();
    auto* box = qobject_cast<QCheckBox*>(ControlWidget(RealTimeModeBox));
    box->click();  // on
    box->click();  // off
    box->click();  // on
    EXPECT_EQ(Shell.RealTimeState, 1);
    ChooseDay(3);
    EXPECT_EQ(Market.ReferenceIndex, 3);
    box->click();  // off
    EXPECT_EQ(Shell.TickCounter, 5);
    Tick();
    EXPECT_EQ(Shell.TickCounter, 6);
}

TEST(Dispatch, ChoosingReferenceDayLogsItsDateAndEnablesRealTimeMode) {
    struct Case {
        int index;
        bool position_open;  // Buy disables the check box
    };
    // 0 and 29 are the two ends of the list, 29 being the common depth asserted below. The last
    // case checks that a new day frees the box again after Buy has locked it.
    const Case cases[] = {{0, false}, {3, false}, {29, false}, {7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        TempWorkDir dir;
        WriteMarketFiles(dir);
        RunningProgram program;
        ASSERT_EQ(Market.CommonDepth, 29);
        if (c.position_open) {
            ChooseDay(0);
            DispatchEvent(EventKind::ControlEvent, BuyButton, kClicked);
        }
        EXPECT_FALSE(ControlWidget(RealTimeModeBox)->isEnabled());
        // Counted after the optional Buy, whose own rows would otherwise be taken for rows of the
        // new day.
        const std::size_t rows = LogDescriptions().size();
        ChooseDay(c.index);
        EXPECT_EQ(Market.ReferenceIndex, c.index);
        EXPECT_TRUE(ControlWidget(RealTimeModeBox)->isEnabled());
        ASSERT_EQ(LogDescriptions().size(), rows + 1);
        EXPECT_EQ(LogDescriptions().front(), "New Reference date: " + HistoryDate(c.index));
        EXPECT_EQ(Market.histories[EURUSD][c.index].date, HistoryDate(c.index));
        // Enabling the box must not switch the mode on.
        EXPECT_FALSE(Shell.RealTimeState);
    }
}

// Picking the entry that is already current is no change of reference day:
// no second "New Reference date: " row; picking another one is.
TEST(Dispatch, ChoosingTheCurrentEntryAgainAddsNoRow) {
    // For {3, 5, 5, 3} the rows come from 3, from the first 5 and from the return to 3, so 3 in
    // all. {0, 0} shows that the first pick of entry 0 counts as a change.
    const struct {
        std::vector<int> picks;
        int rows;  // "New Reference date: " rows afterwards
    } cases[] = {{{0, 0}, 1}, {{3, 3, 3}, 1}, {{3, 5, 5, 3}, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.picks));
        TempWorkDir dir;
        WriteMarketFiles(dir);
        RunningProgram program;
        for (int pick : c.picks) ChooseDay(pick);
        const std::vector<std::string> rows = LogDescriptions();
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [](const std::string& row) {
                                    // rfind with position 0 looks at the start of the row only, so
                                    // this is a prefix test.
                                    return row.rfind("New Reference date: ", 0) == 0;
                                }),
                  c.rows);
        EXPECT_EQ(rows.front(), "New Reference date: " + HistoryDate(c.picks.back()));
        EXPECT_EQ(Market.ReferenceIndex, c.picks.back());
    }
}

// A tick that writes rows quotes the biases of its own prices but the profit of the tick before.
// GBPJPY goes from 30 to 42 and then 50 pips: a basket bought at 30 logs 12 while the box already
// shows 20. Sold, both signs turn.
TEST(Dispatch, PeriodicRowsQuoteTheBiasesAndThePreviousProfit) {
    struct Case {
        const char* name;
        int button;              // 0: no position
        const char* profit_row;  // the previous tick's profit, or none
        const char* box_after;   // this tick's profit
    };
    const Case cases[] = {
        {"no position", 0, nullptr, "0"},
        {"bought", BuyButton, "Buy Profit:  12 pips.", " 20"},
        {"sold", SellButton, "Sell Profit:  -12 pips.", " -20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkDir dir;
        WriteMarketFiles(dir);
        // GBPJPY stays on top and GBPUSD at the bottom: no anchor rows.
        WriteMoves(dir, {{GBPJPY, 30}, {CADJPY, 3}, {GBPUSD, -5}});
        RunningProgram program;
        ChooseDay(0);
        // First group 30 + 3, minus the second group's -5, gives 38. This confirms the starting
        // prices before a basket is opened on them.
        ASSERT_EQ(Biases.RefBias, 38);
        if (c.button) DispatchEvent(EventKind::ControlEvent, c.button, kClicked);
        DispatchEvent(EventKind::MenuPick, Minutes5Item, 0);
        // The next tick makes 299 and writes nothing, but works out the profit of 12; the one
        // after reaches 300 and writes the rows.
        Shell.TickCounter = 298;
        WriteMoves(dir, {{GBPJPY, 42}, {CADJPY, 3}, {GBPUSD, -5}});
        Tick();
        const std::vector<std::string> before = LogDescriptions();
        WriteMoves(dir, {{GBPJPY, 50}, {CADJPY, 3}, {GBPUSD, -5}});
        Tick();
        std::vector<std::string> expected;
        if (c.profit_row) expected.push_back(c.profit_row);
        // From the last prices: basket 50 + 3 - 5 = 48, anchor 50 + (-5) = 45 from the largest and
        // smallest moves, and Ref. Bias 50 + 3 - (-5) = 58.
        expected.push_back("Basket Bias =  48  Anchor Bias =  45");
        expected.push_back("Ref. Bias =  58");
        expected.insert(expected.end(), before.begin(), before.end());
        EXPECT_EQ(LogDescriptions(), expected);
        EXPECT_EQ(GetControlText(ProfitBox), c.box_after);
        EXPECT_EQ(Shell.TickCounter, 0);
    }
}

// A line of text as DrawTextAt draws it, on a blank drawing of width w.
QImage Drawn(const std::string& text, int w) {
    const QFont font = ControlWidget(RealTimeModeBox)->font();  // the window font
    const QFontMetrics metrics(font);
    QImage image(w, metrics.height(), QImage::Format_RGB32);
    image.fill(kWindowColor);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline, so the ascent puts the top of the text line at y 0. The image
    // then lines up with a copy taken from the window at the line's top.
    painter.drawText(QPoint(0, metrics.ascent()), QString::fromStdString(text));
    return image;
}

// The four status lines as drawn, each compared over the whole width of
// the status area: the text and nothing of an earlier, longer one.
void ExpectStatusLines(const std::string (&lines)[4]) {
    // The tops of the lines and the left edge 25 repeat the window's layout; they have to change
    // together with it and with kStatusArea.
    constexpr int kTops[] = {70, 85, 100, 120};
    for (int i = 0; i < 4; ++i) {
        const QImage want = Drawn(lines[i], kStatusArea.width());
        // The copy is as wide as the whole area, so leftover pixels to the right of a short text
        // make the images differ. EXPECT lets the remaining lines be checked after a mismatch.
        EXPECT_TRUE(ClientImage().copy(25, kTops[i], want.width(), want.height()) == want)
            << "line at y " << kTops[i] << " is not \"" << lines[i] << "\"";
    }
}

// The frames share one program, so each is painted over the one before. In the third, CADJPY -7
// and EURGBP 20 give Ref -7 - 20 = -27 and 20 - 7 = 13 for both Anchor and Basket. The clock
// values also check that hours, minutes and seconds are padded to two digits.
TEST(Dispatch, StatusLinesShowBiasesAndTimeAndCoverLongerOnes) {
    struct Frame {
        std::initializer_list<std::pair<int, int>> moves;
        ClockReading clock;
        std::string lines[4];
    };
    // GBPJPY +1000 and GBPUSD +111 give Ref 889, Anchor 1000, Basket 1111,
    // whose last digits reach into the last trailing space of the next
    // tick's 0: only the full run of spaces covers them.
    const Frame frames[] = {
        {{{GBPJPY, 1000}, {GBPUSD, 111}},
         {2026, 5, 6, 9, 5, 7},
         {"Ref. Bias:  889    ", "Anchor Bias:  1000      ", "Basket Bias:  1111      ",
          "Time: 09:05:07"}},
        {{},
         {2026, 5, 6, 23, 59, 58},
         {"Ref. Bias:  0    ", "Anchor Bias:  0      ", "Basket Bias:  0      ", "Time: 23:59:58"}},
        {{{CADJPY, -7}, {EURGBP, 20}},
         {2026, 5, 7, 0, 0, 1},
         {"Ref. Bias:  -27    ", "Anchor Bias:  13      ", "Basket Bias:  13      ",
          "Time: 00:00:01"}},
        // A bias that loses several digits at once leaves nothing behind either.
        {{{GBPJPY, -10000}},
         {2026, 5, 7, 0, 0, 2},
         {"Ref. Bias:  -10000    ", "Anchor Bias:  -10000      ", "Basket Bias:  -10000      ",
          "Time: 00:00:02"}},
        {{},
         {2026, 5, 7, 0, 0, 3},
         {"Ref. Bias:  0    ", "Anchor Bias:  0      ", "Basket Bias:  0      ", "Time: 00:00:03"}},
    };
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    ChooseDay(0);
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.lines[3]);
        WriteMoves(dir, frame.moves);
        SetTestClock(frame.clock);
        Tick();
        ExpectStatusLines(frame.lines);
    }
    // Switching Real-Time Mode off leaves the last lines as they were.
    const QImage last = ClientImage().copy(kStatusArea);
    SetCheckState(RealTimeModeBox, 0);
    DispatchEvent(EventKind::ControlEvent, RealTimeModeBox, kClicked);
    EXPECT_TRUE(ClientImage().copy(kStatusArea) == last);
}

// An open question must not hold up the ticks. Three of them run while it waits, each adding two
// rows; Yes then empties the log including those new rows, and No keeps everything.
TEST(Dispatch, TicksRunWhileTheClearLogQuestionWaits) {
    struct Case {
        QMessageBox::StandardButton answer;
        bool emptied;
    };
    for (const Case c : {Case{QMessageBox::Yes, true}, Case{QMessageBox::No, false}}) {
        SCOPED_TRACE(c.emptied ? "Yes" : "No");
        TempWorkDir dir;
        WriteMarketFiles(dir);
        RunningProgram program;
        ChooseDay(0);
        DispatchEvent(EventKind::MenuPick, Minutes5Item, 0);
        std::vector<std::string> rows = LogDescriptions();
        ModalDriver driver({c.answer});
        std::vector<std::string> rows_while_open;
        driver.while_open = [&] {
            ASSERT_NE(QApplication::activeModalWidget(), nullptr);
            for (int i = 0; i < 3; ++i) {
                // Set again before each tick, because a tick that writes rows puts the count back
                // to 0.
                Shell.TickCounter = Shell.LogInterval - 1;  // each tick writes its rows
                Tick();
            }
            // Copied while the box is still open, since the answer Yes empties the log afterwards.
            rows_while_open = LogDescriptions();
        };
        driver.Run([] { DispatchEvent(EventKind::MenuPick, ClearLogItem, 0); });

        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(driver.Seen()[0].caption, "Clear Log");
        EXPECT_EQ(driver.Seen()[0].text, "Are you sure you want to clear your log?");
        EXPECT_EQ(driver.Seen()[0].icon, QMessageBox::Question);
        for (int i = 0; i < 3; ++i) {
            // The pair goes on top in the log's order, Basket Bias above Ref. Bias, once for each
            // of the three ticks.
            rows.insert(rows.begin(), {"Basket Bias =  0  Anchor Bias =  0", "Ref. Bias =  0"});
        }
        EXPECT_EQ(rows_while_open, rows);
        EXPECT_EQ(LogDescriptions(), c.emptied ? std::vector<std::string>{} : rows);
    }
}

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int ms) {
    // A nested loop keeps the program's own timers and events running during the wait, which
    // sleeping would not. The condition is evaluated repeatedly, so it must have no side effects.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Checked before entering the loop, so a condition that already holds costs no wait. The last
    // check decides the result, whether the poll or the time limit ended the loop.
    if (!condition()) loop.exec();
    return condition();
}

// The one test that waits for real seconds.
TEST(RealTimer, TickingRealTimeModeStartsTheSecondTickAndUntickingStopsIt) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    SetTestClock(kClock);
    // Needed for the click below: the box is disabled until a reference day is chosen, and click()
    // does nothing on a disabled button.
    ChooseDay(0);
    auto* box = qobject_cast<QCheckBox*>(ControlWidget(RealTimeModeBox));
    ASSERT_NE(box, nullptr);
    box->click();
    QTimer* timer = TickTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(StatusAreaBlank());  // nothing is drawn at the moment of switching on

    // Three seconds leave room for a slow machine, while the interval itself is checked above.
    ASSERT_TRUE(WaitFor([] { return Shell.TickCounter >= 1; }, 3000)) << "no tick came";
    // The test clock stands still at kClock, so the text is known although real time passes.
    const QImage time_line = Drawn("Time: 07:08:09", kStatusArea.width());
    EXPECT_TRUE(ClientImage().copy(25, 120, time_line.width(), time_line.height()) == time_line);

    // The user unticks the box just as the timer fires: no tick may run
    // once Real-Time Mode is off, not even one already on its way.
    int ticks_at_untick = -1;
    // Qt calls slots in the order they were connected, so this one runs after the program's own.
    // The count is taken just before the box is unticked; the starting value -1 can never equal a
    // real count, so a slot that did not run fails the comparison.
    QObject::connect(timer, &QTimer::timeout, box, [box, &ticks_at_untick] {
        ticks_at_untick = Shell.TickCounter;
        box->click();
    });
    ASSERT_TRUE(WaitFor([timer] { return !timer->isActive(); }, 3000));
    // Delivers whatever is still queued, so a late tick would raise the count before it is
    // compared.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(Shell.TickCounter, ticks_at_untick);
    EXPECT_EQ(Shell.TickCounter, 2);  // the tick of that timeout ran first
    EXPECT_EQ(Shell.RealTimeState, 0);
    // Switching off stops the timer but keeps the same object with its settings, ready to be
    // started again.
    EXPECT_EQ(TickTimer(), timer);
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    EXPECT_FALSE(ControlWidget(BuyButton)->isEnabled());
    EXPECT_FALSE(ControlWidget(SellButton)->isEnabled());
}

}  // namespace
}  // namespace halyard::test
