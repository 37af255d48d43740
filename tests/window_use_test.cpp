// The window under a user's hand: the wheel over the Reference Day field,
// grayed texts that can be read, the check marks of the menus, clicks in
// the log list, what the title bars offer and the hover texts, on the real
// window (offscreen, on a bare X server and under openbox).
#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>

#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "log/event_log.h"
#include "support.h"
#include "ui/window.h"

namespace halyard::test {
namespace {

const QColor kWindow(204, 204, 153);

bool OnXServer() {
    return QGuiApplication::platformName() == "xcb";
}

bool UnderWindowManager() {
    return qEnvironmentVariable("HALYARD_WINDOW_MANAGER", QStringLiteral("none")) != "none";
}

// The contrast of two colours, from 1 : 1 to 21 : 1, by their relative
// luminance (sRGB).
double Contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](int value) {
            const double v = value / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixel of a box that stands out most from the background.
QColor MostContrasting(const QImage& shot, const QRect& box, const QColor& background) {
    QColor most = background;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (Contrast(c, background) > Contrast(most, background)) most = c;
        }
    }
    return most;
}

QMainWindow* Main() {
    return qobject_cast<QMainWindow*>(MainWindowWidget());
}

QImage ClientShot() {
    return Main()->centralWidget()->grab().toImage();
}

// The timers an object runs now, by id.
std::set<int> TimersOf(QObject* object) {
    std::set<int> ids;
    for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(object)) {
        ids.insert(timer.timerId);
    }
    return ids;
}

// Does something that starts timers of an object (a pause before a hover
// text, a delayed scroll after a click), then dispatches each timer's
// event once, as if its time had come; returns how many there were.
int RunAndFireTimers(QObject* object, const std::function<void()>& action) {
    const std::set<int> before = TimersOf(object);
    action();
    int fired = 0;
    for (int timer : TimersOf(object)) {
        if (before.count(timer)) continue;
        QTimerEvent event(timer);
        QCoreApplication::sendEvent(object, &event);
        ++fired;
    }
    return fired;
}

// A notch (or part of one) of the wheel over the middle of a widget, as the
// window system delivers it: to the window, which finds the widget under
// the pointer, spontaneous, so that the focus rules of a wheel apply.
void Wheel(QWidget* over, int angle) {
    QWidget* top = over->window();
    QWindow* handle = top->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPoint centre = over->rect().center();
    QWheelEvent wheel(QPointF(over->mapTo(top, centre)), QPointF(over->mapToGlobal(centre)),
                      QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(handle, &wheel);
    QCoreApplication::processEvents();
}

// Another program's window, made the active one for its life: the main
// window is then inactive, as when the user works elsewhere.
class OtherWindow {
  public:
    OtherWindow() {
        other_.setWindowTitle(QStringLiteral("another program"));
        other_.setGeometry(700, 600, 200, 100);
        other_.show();
        other_.activateWindow();
        active_ = QTest::qWaitForWindowActive(&other_) &&
                  QTest::qWaitFor([] { return !MainWindowWidget()->isActiveWindow(); }, 5000);
    }
    bool Active() const { return active_; }

  private:
    QWidget other_;
    bool active_ = false;
};

void ActivateMain() {
    QWidget* window = MainWindowWidget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

std::vector<std::string> RankingTexts() {
    std::vector<std::string> texts;
    for (int r = 0; r < kRankingRows; ++r) {
        texts.push_back(GetControlText(FirstPairLabel + r));
        texts.push_back(GetControlText(FirstValueLabel + r));
    }
    return texts;
}

// The wheel over the closed field steps only while the field has the
// keyboard focus, one entry per notch of 120, each a full reference change.
TEST(ReferenceDayWheel, StepsOnlyWithTheFocusOnePerNotch) {
    enum class Focus { LogList, Field, FieldOfInactiveWindow };
    constexpr int kMost = std::numeric_limits<int>::max();
    constexpr int kLeast = std::numeric_limits<int>::min();
    struct Case {
        const char* what;
        Focus focus;
        std::vector<int> turns;
        std::vector<int> chosen;  // the entries chosen, one after another
    };
    std::vector<int> every_entry;
    for (int i = 0; i < 30; ++i) every_entry.push_back(i);
    const Case cases[] = {
        {"focus in the log list", Focus::LogList, {-120, -120}, {}},
        {"inactive window", Focus::FieldOfInactiveWindow, {-120, -120}, {}},
        {"two notches down", Focus::Field, {-120, -120}, {0, 1}},
        {"down, down, up", Focus::Field, {-120, -120, 120}, {0, 1, 0}},
        {"up from nothing chosen", Focus::Field, {120}, {}},
        {"fifteen eighths of a notch", Focus::Field, std::vector<int>(15, -8), {0}},
        {"touchpad, 6 x 40", Focus::Field, std::vector<int>(6, -40), {0, 1}},
        {"two notches at once", Focus::Field, {-240}, {0, 1}},
        {"a turn back starts afresh", Focus::Field, {-100, 100, -100}, {}},
        {"the longest turn down stops at the last", Focus::Field, {kLeast}, every_entry},
        {"the longest turn up stops at the first", Focus::Field, {-120, -120, kMost}, {0, 1, 0}},
        {"sideways", Focus::Field, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir dir;
        WriteMarketFiles(dir);
        RunningProgram program;
        ActivateMain();
        auto* field = qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList));
        QWidget* focus = c.focus == Focus::LogList ? ControlWidget(LogList) : field;
        focus->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        std::optional<OtherWindow> other;
        if (c.focus == Focus::FieldOfInactiveWindow) {
            other.emplace();
            ASSERT_TRUE(other->Active());
        }
        const std::vector<std::string> ranking = RankingTexts();
        std::vector<std::string> rows = {"Started DO Rizaziz"};
        for (int entry : c.chosen) {
            rows.insert(rows.begin(), "New Reference date: " + HistoryDate(entry));
        }

        for (int turn : c.turns) Wheel(field, turn);

        EXPECT_EQ(LogDescriptions(), rows);
        const int last = c.chosen.empty() ? -1 : c.chosen.back();
        EXPECT_EQ(GetSelectedIndex(ReferenceDayList), last);
        EXPECT_EQ(GetControlText(ReferenceDayList), last < 0 ? "" : HistoryDate(last));
        if (c.chosen.empty()) {
            EXPECT_EQ(RankingTexts(), ranking);
        }
        if (c.focus == Focus::LogList) {
            EXPECT_EQ(QApplication::focusWidget(), focus);
        }
        EXPECT_FALSE(field->view()->window()->isVisible());
    }
}

// A notch steps as a key does: the same rows as Down, Down, Up.
TEST(ReferenceDayWheel, StepsAsTheKeyboardDoes) {
    std::vector<std::string> by_keys;
    for (bool keys : {true, false}) {
        TempWorkDir dir;
        WriteMarketFiles(dir);
        RunningProgram program;
        ActivateMain();
        auto* field = qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList));
        field->setFocus(Qt::OtherFocusReason);
        for (int turn : {-120, -120, 120}) {
            if (keys) {
                QTest::keyClick(field, turn < 0 ? Qt::Key_Down : Qt::Key_Up);
            } else {
                Wheel(field, turn);
            }
        }
        if (keys) {
            by_keys = LogDescriptions();
            ASSERT_EQ(by_keys.size(), 4u);
        } else {
            EXPECT_EQ(LogDescriptions(), by_keys);
        }
    }
}

// The opened list still scrolls with the wheel, and the scroll chooses
// nothing.
TEST(ReferenceDayWheel, OpenedListScrollsWithTheWheel) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    ActivateMain();
    auto* field = qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList));
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field, Qt::Key_F4);
    QAbstractItemView* view = field->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->window()->isVisible(); }, 5000));
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const int before = bar->value();
    Wheel(view->viewport(), -120);
    EXPECT_GT(bar->value(), before);
    EXPECT_TRUE(view->window()->isVisible());
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(GetSelectedIndex(ReferenceDayList), -1);
    EXPECT_EQ(LogDescriptions(), std::vector<std::string>{"Started DO Rizaziz"});
}

using GrayedTest = StartedWindow;

// A menu opened at the top-left corner, grabbed, and the box of one item.
struct MenuShot {
    QImage image;
    QRect item;
};
MenuShot ShootMenu(int menu_index, int item_index) {
    QMenu* menu = Main()->menuBar()->actions()[menu_index]->menu();
    menu->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    MenuShot shot{menu->grab().toImage(), menu->actionGeometry(menu->actions()[item_index])};
    menu->hide();
    return shot;
}

// Every grayed text, as the window shows it at start-up: its colour in the
// palette and its darkest pixel stand 3 : 1 or more from the window colour
// and from the background the text stands on.
TEST_F(GrayedTest, GrayedTextsStandThreeToOneFromTheirBackgrounds) {
    const QImage shot = ClientShot();
    struct Text {
        std::string what;
        QColor palette;  // the disabled text colour of its palette
        QColor background;
        QImage image;
        QRect text;  // where its text is drawn
    };
    std::vector<Text> texts;

    auto* real_time = qobject_cast<QCheckBox*>(ControlWidget(RealTimeModeBox));
    QStyleOptionButton option;
    option.initFrom(real_time);
    option.text = real_time->text();
    const QRect label =
        real_time->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, real_time);
    texts.push_back({"Real-Time Mode",
                     real_time->palette().color(QPalette::Disabled, QPalette::WindowText), kWindow,
                     shot, label.translated(real_time->pos())});
    for (int id : {BuyButton, SellButton, CloseButton, ClearButton}) {
        QWidget* button = ControlWidget(id);
        const QRect box = button->geometry();
        // The face beside the text, left of it.
        const QColor face = shot.pixelColor(box.left() + 4, box.center().y());
        texts.push_back({"button " + std::to_string(id),
                         button->palette().color(QPalette::Disabled, QPalette::ButtonText), face,
                         shot, box.adjusted(3, 3, -3, -3)});
    }
    const struct {
        int menu, item;
        const char* what;
    } items[] = {{0, 0, "Print Window"}, {2, 0, "Nordel Pairs"}, {2, 1, "Halyard Original"}};
    for (const auto& i : items) {
        const MenuShot menu = ShootMenu(i.menu, i.item);
        const QColor paper = menu.image.pixelColor(menu.item.right() - 2, menu.item.center().y());
        QMenu* owner = Main()->menuBar()->actions()[i.menu]->menu();
        // The text, right of the mark column.
        QRect text = menu.item.adjusted(menu.item.height(), 1, -1, -1);
        texts.push_back({i.what, owner->palette().color(QPalette::Disabled, QPalette::Text), paper,
                         menu.image, text});
    }

    for (const Text& t : texts) {
        SCOPED_TRACE(t.what);
        EXPECT_GE(Contrast(t.palette, kWindow), 3.0) << t.palette.name().toStdString();
        EXPECT_GE(Contrast(t.palette, t.background), 3.0)
            << t.palette.name().toStdString() << " on " << t.background.name().toStdString();
        const QColor ink = MostContrasting(t.image, t.text, t.background);
        EXPECT_GE(Contrast(ink, t.background), 3.0)
            << ink.name().toStdString() << " on " << t.background.name().toStdString();
    }
    // Usable again, the check box is black as before.
    EnableControl(RealTimeModeBox, 1);
    const QColor ink = MostContrasting(ClientShot(), label.translated(real_time->pos()), kWindow);
    EXPECT_EQ(ink, QColor(Qt::black));
}

// The mark of a menu item, left of its text: the box around every pixel that
// is not the menu's paper (relative to the item), its colours, and the
// pixels of the tick inside.
struct Mark {
    QRect box;
    QImage image;            // the box's pixels
    std::set<int> tick;      // inside the box's edge: pixels off its paper, y * width + x
    QColor paper;            // inside the box
    int darkest_tick = 255;  // the grey of the tick's darkest pixel
};

Mark MarkOf(int menu_index, int item_index) {
    const MenuShot shot = ShootMenu(menu_index, item_index);
    const QRect item = shot.item;
    const QColor menu_paper = shot.image.pixelColor(item.right() - 2, item.center().y());
    Mark mark;
    for (int y = item.top() + 1; y < item.bottom(); ++y) {
        for (int x = item.left() + 1; x < item.left() + item.height(); ++x) {
            if (shot.image.pixelColor(x, y) != menu_paper) mark.box |= QRect(x, y, 1, 1);
        }
    }
    if (mark.box.isEmpty()) return mark;
    mark.image = shot.image.copy(mark.box);
    const QRect inside = QRect(QPoint(0, 0), mark.box.size()).adjusted(2, 2, -2, -2);
    mark.paper = mark.image.pixelColor(inside.topLeft());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (mark.image.pixelColor(x, y) == mark.paper) continue;
            mark.tick.insert(y * mark.box.width() + x);
            mark.darkest_tick = std::min(mark.darkest_tick, qGray(mark.image.pixel(x, y)));
        }
    }
    mark.box.translate(-item.topLeft());
    return mark;
}

// "Halyard Original" shows the mark the checked Log Timers item shows: the
// same box, edge and paper, the same tick, in the grey of a grayed text.
TEST_F(GrayedTest, PairsMenusMarkIsDrawnAsTheLogTimersMark) {
    const Mark timers = MarkOf(1, 2);  // "15 minutes", checked at start-up
    const Mark pairs = MarkOf(2, 1);   // "Halyard Original", checked and grayed
    ASSERT_FALSE(timers.box.isEmpty());
    ASSERT_GT(timers.tick.size(), 10u);
    EXPECT_EQ(pairs.box, timers.box);
    ASSERT_EQ(pairs.image.size(), timers.image.size());
    EXPECT_EQ(pairs.paper, timers.paper) << pairs.paper.name().toStdString();
    EXPECT_EQ(pairs.tick, timers.tick);
    // Away from the tick every pixel is the same.
    int differing = 0;
    for (int y = 0; y < timers.image.height(); ++y) {
        for (int x = 0; x < timers.image.width(); ++x) {
            if (timers.tick.count(y * timers.image.width() + x)) continue;
            differing += pairs.image.pixel(x, y) != timers.image.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
    // Grayed, and yet clear on its paper.
    EXPECT_GT(pairs.darkest_tick, timers.darkest_tick);
    EXPECT_GE(
        Contrast(QColor(pairs.darkest_tick, pairs.darkest_tick, pairs.darkest_tick), pairs.paper),
        3.0);
}

using LogListTest = StartedWindow;

// With the vertical scroll bar showing, the columns are wider than the
// list: a click on any cell, or a key that moves the current row, keeps
// the list where it is sideways.
TEST_F(LogListTest, ClicksAndKeysNeverScrollTheListSideways) {
    for (int i = 0; i < 40; ++i) AddLogRow("row " + std::to_string(i));
    auto* list = qobject_cast<QTableView*>(ControlWidget(LogList));
    ActivateMain();
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->verticalScrollBar()->isVisible());
    QScrollBar* across = list->horizontalScrollBar();
    ASSERT_GT(across->maximum(), 0) << "the columns fit: nothing to scroll";
    QHeaderView* header = list->horizontalHeader();
    const int row_height = list->rowHeight(0);
    const int rows_shown = list->viewport()->height() / row_height;
    const struct {
        const char* what;
        int column;
        int row;
    } clicks[] = {
        {"date", 0, 1},
        {"time", 1, 2},
        {"description", 2, 3},
        {"description, the row cut by the bottom edge", 2, rows_shown},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        const int x = header->sectionViewportPosition(c.column) + header->sectionSize(c.column) - 4;
        const int y = list->rowViewportPosition(c.row) + row_height / 2;
        // The view scrolls to a clicked cell a moment later (a double click
        // would not): its delayed scroll is dispatched.
        const int delayed = RunAndFireTimers(list, [&] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        });
        EXPECT_EQ(delayed, 1);
        EXPECT_EQ(list->currentIndex().row(), c.row);
        EXPECT_EQ(across->value(), 0);
        EXPECT_EQ(header->offset(), 0);
    }
    // Keys move the current cell; the list still scrolls up and down to it.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers with;
        int row;
    } keys[] = {
        {Qt::Key_Right, Qt::NoModifier, rows_shown},
        {Qt::Key_End, Qt::NoModifier, rows_shown},
        {Qt::Key_End, Qt::ControlModifier, 40},
        {Qt::Key_Home, Qt::ControlModifier, 0},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        QTest::keyClick(list, k.key, k.with);
        EXPECT_EQ(list->currentIndex().row(), k.row);
        EXPECT_EQ(across->value(), 0);
        EXPECT_EQ(header->offset(), 0);
        if (k.row == 40) {
            EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
        }
    }
    // The scroll bar itself still moves it sideways.
    across->setValue(across->maximum());
    EXPECT_GT(header->offset(), 0);
}

// An X window's property as xprop shows it, after " = " (or ": "): empty
// when the window has none.
QString XProperty(WId window, const char* name) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                          QStringLiteral("-notype"), QString::fromLatin1(name)});
    if (!xprop.waitForFinished(10000)) return {};
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput()).trimmed();
    for (const QString& separator : {QStringLiteral(" = "), QStringLiteral(": ")}) {
        const qsizetype at = out.indexOf(separator);
        if (at >= 0 && out.startsWith(QString::fromLatin1(name)))
            return out.mid(at + separator.size());
    }
    return {};
}

// The functions (1) and decorations (2) of _MOTIF_WM_HINTS.
std::pair<unsigned, unsigned> MotifHints(WId window) {
    const QStringList fields = XProperty(window, "_MOTIF_WM_HINTS").split(QStringLiteral(", "));
    if (fields.size() < 3) return {~0u, ~0u};
    return {fields[1].toUInt(nullptr, 16), fields[2].toUInt(nullptr, 16)};
}

constexpr unsigned kMinimiseFunction = 0x8;
constexpr unsigned kMaximiseFunction = 0x10;
constexpr unsigned kMinimiseBox = 0x20;
constexpr unsigned kMaximiseBox = 0x40;

QWidget* FramedWhenManaged(QWidget* widget) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
    if (UnderWindowManager()) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return widget->windowHandle()->frameMargins() != QMargins(); }, 5000));
    }
    return widget;
}

// What the title bars ask of the window manager, and under openbox what it
// then allows: the main window may be minimised, never maximised; a box is
// a dialog of the main window that asks for neither.
TEST(TitleBars, AskNoMaximiseOfTheWindowAndNoMinimiseOfABox) {
    if (!OnXServer()) GTEST_SKIP() << "no window manager hints without an X server";
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    const WId main_id = FramedWhenManaged(MainWindowWidget())->winId();
    const auto [functions, decorations] = MotifHints(main_id);
    EXPECT_EQ(functions & (kMinimiseFunction | kMaximiseFunction), kMinimiseFunction)
        << std::hex << functions;
    EXPECT_EQ(decorations & (kMinimiseBox | kMaximiseBox), kMinimiseBox) << std::hex << decorations;
    if (UnderWindowManager()) {
        const QString allowed = XProperty(main_id, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_TRUE(allowed.contains("_NET_WM_ACTION_MINIMIZE")) << allowed.toStdString();
        EXPECT_TRUE(allowed.contains("_NET_WM_ACTION_CLOSE")) << allowed.toStdString();
        EXPECT_FALSE(allowed.contains("_NET_WM_ACTION_MAXIMIZE")) << allowed.toStdString();
        EXPECT_FALSE(allowed.contains("_NET_WM_ACTION_RESIZE")) << allowed.toStdString();
    }

    struct Seen {
        QString type, transient_for, allowed;
        std::pair<unsigned, unsigned> hints;
    } box;
    ModalDriver driver({QMessageBox::No});
    driver.while_open = [&] {
        const WId id = FramedWhenManaged(QApplication::activeModalWidget())->winId();
        box = {XProperty(id, "_NET_WM_WINDOW_TYPE"), XProperty(id, "WM_TRANSIENT_FOR"),
               XProperty(id, "_NET_WM_ALLOWED_ACTIONS"), MotifHints(id)};
    };
    driver.Run([] { DispatchEvent(EventKind::MenuPick, ClearLogItem, 0); });
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_TRUE(box.type.startsWith("_NET_WM_WINDOW_TYPE_DIALOG")) << box.type.toStdString();
    EXPECT_TRUE(box.transient_for.endsWith(QString::number(main_id, 16)))
        << box.transient_for.toStdString();
    EXPECT_EQ(box.hints.first & (kMinimiseFunction | kMaximiseFunction), 0u)
        << std::hex << box.hints.first;
    EXPECT_EQ(box.hints.second & (kMinimiseBox | kMaximiseBox), 0u) << std::hex << box.hints.second;
    if (UnderWindowManager()) {
        EXPECT_TRUE(box.allowed.contains("_NET_WM_ACTION_CLOSE")) << box.allowed.toStdString();
        EXPECT_FALSE(box.allowed.contains("_NET_WM_ACTION_MAXIMIZE")) << box.allowed.toStdString();
    }
}

using HoverTest = StartedWindow;

// The pointer resting on a row label shows the row's hover text, on the
// active window and on an inactive one. The pause before a hover text shows
// is a timer of the application, started by the move: its event is
// dispatched.
TEST_F(HoverTest, HoverTextsShowOnActiveAndInactiveWindows) {
    ShowRowHealth(2, FeedMark::Stale, "EURGBP: no new quote for 12 s");
    for (bool active : {true, false}) {
        for (int id : {FirstPairLabel + 2, FirstValueLabel + 2}) {
            SCOPED_TRACE(std::string(active ? "active, " : "inactive, ") + std::to_string(id));
            ActivateMain();
            std::optional<OtherWindow> other;
            if (!active) {
                other.emplace();
                ASSERT_TRUE(other->Active());
            }
            QToolTip::hideText();
            QWidget* label = ControlWidget(id);
            const int pauses = RunAndFireTimers(QCoreApplication::instance(), [&] {
                QMouseEvent move(QEvent::MouseMove, QPointF(label->rect().center()),
                                 QPointF(label->mapToGlobal(label->rect().center())), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QSpontaneKeyEvent::setSpontaneous(&move);
                QApplication::instance()->notify(label, &move);
            });
            ASSERT_EQ(pauses, 1) << "no pause before the hover text started";
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), "EURGBP: no new quote for 12 s");
            QToolTip::hideText();
        }
    }
}

}  // namespace
}  // namespace halyard::test
