// The main window as the program builds it: title, controls, menus and the
// fixed drawing, checked on the real widgets and a screenshot.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/startup.h"
#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "market/file_names.h"
#include "market/market_state.h"
#include "shared/clock.h"
#include "support.h"
#include "ui/window.h"

namespace halyard::test {
namespace {

TEST(Window, ShowsTitleAndFixedDrawingOnScreenshot) {
    // The screenshot is kept beside the test program as an artifact.
    const QString out = QDir::current().absoluteFilePath("window.png");
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    QWidget* window = MainWindowWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Halyard IA Monitor/Simulator (Original) v14a.0 by Varkonen");
    EXPECT_EQ(window->frameGeometry().size(), QSize(630, 535));
    EXPECT_EQ(window->pos(), QPoint(0, 0));

    const QImage& image = ClientImage();
    EXPECT_EQ(image.size(), QSize(631, 536));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(204, 204, 153));
    EXPECT_EQ(image.pixelColor(20, 306), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(184, 306), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(185, 306), QColor(204, 204, 153));
    EXPECT_EQ(image.pixelColor(442, 226), QColor(0, 0, 0));  // frame's far corner
    EXPECT_EQ(image.pixelColor(200, 200), QColor(0, 0, 0));  // frame's left edge
    // The caption's opaque background covers the top edge behind its text.
    int uncovered = 0;
    for (int x = 200; x < 290; ++x) uncovered += image.pixelColor(x, 119) != QColor(0, 0, 0);
    EXPECT_GT(uncovered, 20);
    for (int x = 320; x <= 442; ++x) ASSERT_EQ(image.pixelColor(x, 119), QColor(0, 0, 0)) << x;

    const QImage shot = window->grab().toImage();
    shot.save(qEnvironmentVariable("HALYARD_SCREENSHOT", out));
}

using WindowTest = StartedWindow;

TEST_F(WindowTest, BuildsEveryControlWhereItBelongs) {
    struct Control {
        int id;
        const char* kind;
        QString text;
        int x, y, w, h;
        bool enabled;
    };
    std::vector<Control> controls = {
        {ReferenceDayCaption, "QLabel", "Reference Day:", 15, 15, 98, 16, true},
        {ReferenceDayList, "QComboBox", "", 15, 30, 108, 20, true},
        {RealTimeModeBox, "QCheckBox", "Real-Time Mode", 178, 30, 125, 20, false},
        {BuyButton, "QPushButton", "Buy", 210, 140, 70, 20, false},
        {SellButton, "QPushButton", "Sell", 210, 163, 70, 20, false},
        {CloseButton, "QPushButton", "Close", 288, 140, 70, 20, false},
        {ClearButton, "QPushButton", "Clear", 364, 140, 70, 20, false},
        {ProfitBox, "QLineEdit", "0", 288, 194, 70, 20, true},
        {LogList, "QTableView", "", 200, 244, 410, 228, true},
    };
    for (int r = 0; r < kRankingRows; ++r) {
        controls.push_back({FirstPairLabel + r, "QLineEdit", QString("Pair%1").arg(r + 1), 25,
                            140 + 24 * r, 70, 20, true});
        controls.push_back({FirstValueLabel + r, "QLineEdit", QString("Price%1").arg(r + 1), 110,
                            140 + 24 * r, 70, 20, true});
    }
    QWidget* client = qobject_cast<QMainWindow*>(MainWindowWidget())->centralWidget();
    for (const Control& c : controls) {
        QWidget* widget = ControlWidget(c.id);
        ASSERT_NE(widget, nullptr) << c.id;
        EXPECT_TRUE(widget->inherits(c.kind))
            << c.id << " is " << widget->metaObject()->className();
        EXPECT_EQ(widget->parentWidget(), client) << c.id;
        EXPECT_EQ(widget->geometry(), QRect(c.x, c.y, c.w, c.h)) << c.id;
        EXPECT_EQ(widget->isEnabled(), c.enabled) << c.id;
        if (!c.enabled) {
            // A disabled control shows grayed text, not the black it has when usable.
            const QPalette& palette = widget->palette();
            const QPalette::ColorRole role =
                qobject_cast<QPushButton*>(widget) ? QPalette::ButtonText : QPalette::WindowText;
            EXPECT_NE(palette.color(QPalette::Disabled, role),
                      palette.color(QPalette::Active, role))
                << c.id;
        }
        EXPECT_TRUE(widget->isVisible()) << c.id;
        EXPECT_EQ(GetControlText(c.id), c.text.toStdString()) << c.id;
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            EXPECT_EQ(edit->isReadOnly(), c.id != ProfitBox) << c.id;
            EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << c.id;
        }
    }
    EXPECT_EQ(GetCheckState(RealTimeModeBox), 0);
}

TEST_F(WindowTest, UsesTheBoldFaceWithArialMetricsButTheCaptionKeepsTheDefault) {
    for (int id : {ReferenceDayList, RealTimeModeBox, FirstPairLabel, LastValueLabel, BuyButton,
                   ProfitBox, LogList}) {
        const QFont font = ControlWidget(id)->font();
        EXPECT_EQ(font.family(), "Ariel") << id;
        EXPECT_EQ(font.pointSize(), 8) << id;
        const QFontInfo face(font);
        EXPECT_TRUE(face.family() == "Liberation Sans" || face.family() == "Arial")
            << id << " shows " << face.family().toStdString();
        EXPECT_EQ(face.weight(), QFont::Bold) << id;
        EXPECT_FALSE(face.italic() || face.underline() || face.strikeOut()) << id;
    }
    EXPECT_NE(ControlWidget(ReferenceDayCaption)->font().family(), "Ariel");
    // The log list's column header too.
    const QHeaderView* header =
        qobject_cast<QTableView*>(ControlWidget(LogList))->horizontalHeader();
    const QFontInfo header_face(header->font());
    EXPECT_EQ(header->font().family(), "Ariel");
    EXPECT_EQ(header->font().pointSize(), 8);
    EXPECT_EQ(header_face.weight(), QFont::Bold);
}

TEST_F(WindowTest, LogListHasThreeColumnsOfSetWidths) {
    auto* list = qobject_cast<QTableView*>(ControlWidget(LogList));
    ASSERT_NE(list, nullptr);
    const QAbstractItemModel* model = list->model();
    ASSERT_EQ(model->columnCount(), 3);
    const char* headers[] = {"Date", "Time", "Description"};
    const int widths[] = {75, 60, 265};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), headers[column]);
        EXPECT_EQ(list->columnWidth(column), widths[column]) << column;
    }
    EXPECT_FALSE(list->verticalHeader()->isVisible());
    EXPECT_TRUE(list->horizontalHeader()->isVisible());
    EXPECT_EQ(list->frameShape(), QFrame::NoFrame);
}

TEST_F(WindowTest, MenusHoldTheirItemsWithIdsGrayedAndCheckedStates) {
    struct Item {
        const char* menu;
        const char* text;
        int id;
        bool enabled;
        bool checked;
    };
    const Item expected[] = {
        {"&File", "Print Window", PrintWindowItem, false, false},
        {"&File", "Save Log", SaveLogItem, true, false},
        {"&File", "Clear Log", ClearLogItem, true, false},
        {"&File", "Quit", QuitItem, true, false},
        {"Log Timers", "60 minutes", Minutes60Item, true, false},
        {"Log Timers", "30 minutes", Minutes30Item, true, false},
        {"Log Timers", "15 minutes", Minutes15Item, true, true},
        {"Log Timers", "10 minutes", Minutes10Item, true, false},
        {"Log Timers", "5 minutes", Minutes5Item, true, false},
        {"Pairs", "Nordel Pairs", NordelPairsItem, false, false},
        {"Pairs", "Halyard Original", HalyardOriginalItem, false, true},
    };
    std::size_t i = 0;
    const auto* window = qobject_cast<QMainWindow*>(MainWindowWidget());
    for (QAction* menu : window->menuBar()->actions()) {
        ASSERT_NE(menu->menu(), nullptr);
        for (QAction* action : menu->menu()->actions()) {
            ASSERT_LT(i, std::size(expected)) << action->text().toStdString();
            const Item& item = expected[i++];
            EXPECT_EQ(menu->text(), item.menu) << item.text;
            EXPECT_EQ(action->text(), item.text);
            EXPECT_EQ(action->data().toInt(), item.id) << item.text;
            EXPECT_EQ(action->isEnabled(), item.enabled) << item.text;
            EXPECT_EQ(action->isChecked(), item.checked) << item.text;
        }
    }
    EXPECT_EQ(i, std::size(expected));
}

TEST_F(WindowTest, CannotBeResized) {
    QWidget* window = MainWindowWidget();
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(WindowTest, ReferenceDayListDropsBelowTheFieldToTheControlsHeight) {
    auto* list = qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList));
    ASSERT_EQ(list->count(), 30);
    list->showPopup();
    QWidget* popup = list->view()->window();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->geometry().top(), list->mapToGlobal(QPoint(0, list->height())).y());
    EXPECT_EQ(list->height() + popup->height(), 109);
    EXPECT_TRUE(list->view()->verticalScrollBar()->isVisible());
    list->hidePopup();
    EXPECT_EQ(GetSelectedIndex(ReferenceDayList), -1);
}

TEST_F(WindowTest, SpacesDrawnOverATextEraseIt) {
    const QFontMetrics metrics(ControlWidget(BuyButton)->font());
    const QRect cell(210, 199, metrics.horizontalAdvance("BUY Basket   "), metrics.height());
    auto inked = [&] {
        int count = 0;
        const QImage& image = ClientImage();
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                count += image.pixelColor(x, y) != QColor(204, 204, 153);
            }
        }
        return count;
    };
    DrawTextAt(210, 199, "BUY Basket   ");
    EXPECT_GT(inked(), 50);
    DrawTextAt(210, 199, std::string(24, ' '));
    EXPECT_EQ(inked(), 0);
}

// Tab and Shift+Tab move the focus nowhere: each control keeps it.
TEST_F(WindowTest, TabLeavesTheFocusWhereItIs) {
    QWidget* window = MainWindowWidget();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (int id : {ReferenceDayList, ProfitBox, LogList}) {
        SCOPED_TRACE(id);
        QWidget* control = ControlWidget(id);
        ASSERT_NE(control, nullptr);
        control->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), control);
        QTest::keyClick(control, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), control);
        QTest::keyClick(control, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), control);
    }
}

TEST_F(WindowTest, ProfitBoxKeepsTypedTextUpToItsWidth) {
    auto* box = qobject_cast<QLineEdit*>(ControlWidget(ProfitBox));
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, "-37");
    QCoreApplication::processEvents();
    EXPECT_EQ(GetControlText(ProfitBox), "-37");

    box->selectAll();
    const QString typed = "12345678901234567890123456789";
    QTest::keyClicks(box, typed);
    const QString kept = box->text();
    EXPECT_GT(kept.size(), 3);
    EXPECT_LT(kept.size(), typed.size());
    EXPECT_TRUE(typed.startsWith(kept)) << kept.toStdString();
    EXPECT_LE(box->fontMetrics().horizontalAdvance(kept), box->contentsRect().width());
    EXPECT_EQ(GetControlText(ProfitBox), kept.toStdString());
}

// The client area as it shows on screen, controls included.
QImage ClientShot() {
    return qobject_cast<QMainWindow*>(MainWindowWidget())->centralWidget()->grab().toImage();
}

const QColor kWindow(204, 204, 153);

TEST_F(WindowTest, ListCheckBoxAndButtonSurroundsShowTheWindowColour) {
    const struct {
        const char* what;
        int x, y;
        bool window_colour;
    } points[] = {
        {"closed list field", 60, 40, true},      {"closed list field, left", 20, 35, true},
        {"list's sunken edge", 15, 30, false},    {"check box, middle", 250, 33, true},
        {"check box, left", 179, 31, true},       {"check box, bottom right", 300, 45, true},
        {"Buy button, corner", 210, 140, true},   {"Buy button, far corner", 279, 159, true},
        {"Clear button, corner", 364, 140, true}, {"Buy button, face", 214, 150, false},
        {"Clear button, face", 368, 150, false},
    };
    // Disabled as at start-up, then enabled.
    for (int enabled : {0, 1}) {
        for (int id : {RealTimeModeBox, BuyButton, ClearButton}) EnableControl(id, enabled);
        const QImage shot = ClientShot();
        for (const auto& p : points) {
            EXPECT_EQ(shot.pixelColor(p.x, p.y) == kWindow, p.window_colour)
                << p.what << (enabled ? ", enabled," : ", disabled,") << " at (" << p.x << ","
                << p.y << ") is " << shot.pixelColor(p.x, p.y).name().toStdString();
        }
    }

    // Opened with nothing chosen, the list marks no entry.
    auto* list = qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList));
    list->showPopup();
    QCoreApplication::processEvents();
    QAbstractItemView* view = list->view();
    const QImage opened = view->viewport()->grab().toImage();
    for (int row : {0, 1}) {
        const QRect entry = view->visualRect(list->model()->index(row, 0));
        const QPoint blank(entry.right() - 3, entry.center().y());
        EXPECT_EQ(opened.pixelColor(blank), kWindow)
            << "entry " << row << " is " << opened.pixelColor(blank).name().toStdString();
    }
    list->hidePopup();
}

// The pair labels, the value labels and the profit box have the classic
// sunken edge of the list field: two pixels darker on the top and left,
// lighter on the bottom and right, square corners; a coloured label too.
TEST_F(WindowTest, EditBoxesHaveTheListFieldsSunkenEdge) {
    struct Edge {
        QColor outer_dark, inner_dark, outer_light, inner_light;
    };
    // Read at the middle of each side, outside in, and at the corners.
    auto edge_of = [](const QImage& shot, const QRect& box, const char* what) {
        const int mx = box.center().x();
        const int my = box.center().y();
        const Edge edge{shot.pixelColor(mx, box.top()), shot.pixelColor(mx, box.top() + 1),
                        shot.pixelColor(mx, box.bottom()), shot.pixelColor(mx, box.bottom() - 1)};
        const struct {
            const char* side;
            QPoint at;
            QColor want;
        } points[] = {
            {"left, outer", {box.left(), my}, edge.outer_dark},
            {"left, inner", {box.left() + 1, my}, edge.inner_dark},
            {"right, outer", {box.right(), my}, edge.outer_light},
            {"right, inner", {box.right() - 1, my}, edge.inner_light},
            {"top-left corner", box.topLeft(), edge.outer_dark},
            {"top-left, inner corner", box.topLeft() + QPoint(1, 1), edge.inner_dark},
            {"bottom-right corner", box.bottomRight(), edge.outer_light},
        };
        for (const auto& p : points) {
            EXPECT_EQ(shot.pixelColor(p.at), p.want)
                << what << ", " << p.side << " is " << shot.pixelColor(p.at).name().toStdString()
                << " not " << p.want.name().toStdString();
        }
        return edge;
    };
    auto name = [](const QColor& c) { return c.name().toStdString(); };
    const QImage start = ClientShot();
    const Edge list = edge_of(start, ControlWidget(ReferenceDayList)->geometry(), "list field");
    EXPECT_LT(qGray(list.outer_dark.rgb()), qGray(list.outer_light.rgb()));
    EXPECT_LT(qGray(list.inner_dark.rgb()), qGray(list.inner_light.rgb()));
    EXPECT_NE(list.outer_dark, list.inner_dark);

    // Before a reference day is chosen and after, when the pair labels
    // take their group colours.
    for (bool chosen : {false, true}) {
        if (chosen) ChooseDay(3);
        const QImage shot = chosen ? ClientShot() : start;
        for (int id :
             {int{FirstPairLabel}, int{LastPairLabel}, FirstValueLabel + 3, int{ProfitBox}}) {
            const std::string what = std::to_string(id) + (chosen ? ", chosen" : "");
            const QRect box = ControlWidget(id)->geometry();
            const Edge edge = edge_of(shot, box, what.c_str());
            EXPECT_EQ(edge.outer_dark, list.outer_dark) << what << ": " << name(edge.outer_dark);
            EXPECT_EQ(edge.inner_dark, list.inner_dark) << what << ": " << name(edge.inner_dark);
            EXPECT_EQ(edge.outer_light, list.outer_light) << what << ": " << name(edge.outer_light);
            EXPECT_EQ(edge.inner_light, list.inner_light) << what << ": " << name(edge.inner_light);
            // Inside the edge, the box's own background.
            const QColor inside = shot.pixelColor(box.left() + 2, box.top() + 2);
            EXPECT_EQ(inside, ControlWidget(id)->palette().color(QPalette::Base)) << what;
        }
    }
}

TEST_F(WindowTest, OnlyTheCheckedLogTimersItemShowsAMark) {
    const auto* window = qobject_cast<QMainWindow*>(MainWindowWidget());
    QMenu* menu = window->menuBar()->actions()[1]->menu();
    ASSERT_EQ(menu->title(), "Log Timers");
    const QList<QAction*> items = menu->actions();
    auto inked_marks = [&] {
        menu->popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        const QImage shot = menu->grab().toImage();
        menu->hide();
        std::vector<int> inked;
        for (QAction* item : items) {
            // The mark column, left of the item's text.
            const QRect box = menu->actionGeometry(item);
            const QColor paper = shot.pixelColor(box.right() - 2, box.center().y());
            int count = 0;
            for (int y = box.top() + 1; y < box.bottom(); ++y) {
                for (int x = box.left() + 1; x < box.left() + 20; ++x) {
                    count += shot.pixelColor(x, y) != paper;
                }
            }
            inked.push_back(count);
        }
        return inked;
    };
    for (int picked : {2, 4}) {  // 15 minutes at start-up, then 5 minutes picked
        if (picked != 2) items[picked]->trigger();
        const std::vector<int> inked = inked_marks();
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            EXPECT_EQ(items[i]->isChecked(), i == picked) << i;
            if (i == picked) {
                EXPECT_GT(inked[i], 0) << "no mark on the checked item " << i;
            } else {
                EXPECT_EQ(inked[i], 0) << "a mark on the unchecked item " << i;
            }
        }
    }
}

// Typing in the opened list chooses each entry the typed text moves the
// mark to, with its row, as the arrow keys do; typing that finds nothing
// chooses nothing, not even an entry the mouse marked.
TEST_F(WindowTest, TypingInTheOpenedListChoosesEachEntryItMovesTo) {
    auto* list = qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList));
    QAbstractItemView* view = list->view();
    // Characters typed within the keyboard interval make one search: a long
    // one, so that a slow run types as quickly as a user.
    struct LongTypingInterval {
        int kept = QApplication::keyboardInputInterval();
        LongTypingInterval() { QApplication::setKeyboardInputInterval(60000); }
        ~LongTypingInterval() { QApplication::setKeyboardInputInterval(kept); }
    } interval;
    QTest::keyClick(list, Qt::Key_F4);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->window()->isVisible());
    const struct {
        char key;
        int row;
    } typed[] = {
        {'1', 0},   // the first entry that begins with "1"
        {'1', 28},  // the first that begins with "11", 11-21-2026
        {'-', 28},  // "11-" stays on it: no second choice
        {'x', 28},  // "11-x" finds nothing
    };
    std::vector<std::string> rows = {"Started DO Rizaziz"};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.key);
        const int before = GetSelectedIndex(ReferenceDayList);
        QTest::keyClick(view, t.key);
        EXPECT_EQ(view->currentIndex().row(), t.row);
        EXPECT_EQ(GetSelectedIndex(ReferenceDayList), t.row);
        if (t.row != before) rows.insert(rows.begin(), "New Reference date: " + HistoryDate(t.row));
        EXPECT_EQ(LogDescriptions(), rows);
    }
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->window()->isVisible());
    EXPECT_EQ(GetSelectedIndex(ReferenceDayList), 28);
    EXPECT_EQ(GetControlText(ReferenceDayList), HistoryDate(28));
    EXPECT_EQ(LogDescriptions(), rows);

    // The mouse marks entry 4; a character that finds nothing leaves it so.
    QTest::keyClick(list, Qt::Key_F4);
    QCoreApplication::processEvents();
    const QPoint entry = view->visualRect(list->model()->index(4, 0)).center();
    QMouseEvent move(QEvent::MouseMove, entry, view->viewport()->mapToGlobal(entry), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    ASSERT_EQ(view->currentIndex().row(), 4);
    QTest::keyClick(view, 'z');
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(GetSelectedIndex(ReferenceDayList), 28);
    EXPECT_EQ(LogDescriptions(), rows);
}

// The mark left of a menu item's text, as a shape: the box around every
// pixel that is not the menu's paper, relative to the item, and inside it
// the tick, the pixels more than halfway from the lightest to the darkest.
struct MarkShape {
    QRect box;
    std::vector<QPoint> tick;
};

MarkShape MarkOf(int menu_index, int item_index) {
    const auto* window = qobject_cast<QMainWindow*>(MainWindowWidget());
    QMenu* menu = window->menuBar()->actions()[menu_index]->menu();
    menu->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    const QImage shot = menu->grab().toImage();
    menu->hide();
    const QRect item = menu->actionGeometry(menu->actions()[item_index]);
    const QColor paper = shot.pixelColor(item.right() - 2, item.center().y());
    MarkShape mark;
    // The mark column, as wide as an item is tall.
    for (int y = item.top() + 1; y < item.bottom(); ++y) {
        for (int x = item.left() + 1; x < item.left() + item.height(); ++x) {
            if (shot.pixelColor(x, y) != paper) mark.box |= QRect(x, y, 1, 1);
        }
    }
    if (mark.box.isEmpty()) return mark;
    const QRect inside = mark.box.adjusted(1, 1, -1, -1);
    int lightest = 0;
    int darkest = 255;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            lightest = std::max(lightest, qGray(shot.pixel(x, y)));
            darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        }
    }
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (2 * qGray(shot.pixel(x, y)) < lightest + darkest) {
                mark.tick.push_back(QPoint(x, y) - item.topLeft());
            }
        }
    }
    mark.box.translate(-item.topLeft());
    return mark;
}

// The checked interval shows the tick of the Pairs menu's checked item (a
// grayed one there, so the shapes are compared, not the colours).
TEST_F(WindowTest, CheckedLogTimersItemShowsThePairsMenusTick) {
    const MarkShape original = MarkOf(2, 1);  // Pairs, "Halyard Original"
    ASSERT_GT(original.tick.size(), 10u);
    const auto* window = qobject_cast<QMainWindow*>(MainWindowWidget());
    const QList<QAction*> items = window->menuBar()->actions()[1]->menu()->actions();
    for (int picked : {2, 4}) {  // 15 minutes at start-up, then 5 minutes picked
        SCOPED_TRACE(picked);
        if (picked != 2) items[picked]->trigger();
        const MarkShape mark = MarkOf(1, picked);
        EXPECT_EQ(mark.box, original.box);
        EXPECT_EQ(mark.tick, original.tick);
    }
}

TEST_F(WindowTest, StepsInTheOpenedListChooseEachEntryAndTheMouseOnlyMarks) {
    auto* list = qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList));
    QAbstractItemView* view = list->view();
    // Opened from the keyboard as a user does: F4 or Alt+Down.
    auto open = [&](Qt::Key key = Qt::Key_F4, Qt::KeyboardModifiers with = Qt::NoModifier) {
        QTest::keyClick(list, key, with);
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->window()->isVisible());
    };
    auto entry = [&](int row) { return view->visualRect(list->model()->index(row, 0)).center(); };
    const std::vector<std::string> three_steps = {
        "New Reference date: " + HistoryDate(2), "New Reference date: " + HistoryDate(1),
        "New Reference date: " + HistoryDate(0), "Started DO Rizaziz"};

    open();
    for (int step = 0; step < 3; ++step) QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->window()->isVisible());
    EXPECT_EQ(LogDescriptions(), three_steps);
    EXPECT_EQ(GetSelectedIndex(ReferenceDayList), 2);

    // The mouse over entry 4 marks it; Escape or Return closes without a choice.
    for (Qt::Key close : {Qt::Key_Escape, Qt::Key_Return}) {
        open(Qt::Key_Down, Qt::AltModifier);
        QMouseEvent move(QEvent::MouseMove, entry(4), view->viewport()->mapToGlobal(entry(4)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        EXPECT_EQ(view->currentIndex().row(), 4);
        QTest::keyClick(view, close);
        EXPECT_FALSE(view->window()->isVisible());
        EXPECT_EQ(LogDescriptions(), three_steps);
        EXPECT_EQ(GetSelectedIndex(ReferenceDayList), 2);
    }

    // A click on the current entry closes the list and changes nothing.
    open();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, entry(2));
    EXPECT_FALSE(view->window()->isVisible());
    EXPECT_EQ(LogDescriptions(), three_steps);
    EXPECT_EQ(GetSelectedIndex(ReferenceDayList), 2);
}

// Under a window manager (on_x_server.sh says which) a window's frame is
// known only once the manager has framed it.
bool UnderWindowManager() {
    return qEnvironmentVariable("HALYARD_WINDOW_MANAGER", QStringLiteral("none")) != "none";
}

// Waits until the window shows and, under a window manager, is framed (and
// its frame stands at `place` when one is given: the main window is resized
// once framed, and its place settles after that); returns the frame. Asked
// of the window itself: the widget keeps the frame it last saw moving, and
// a window placed by its client's position need not move when framed.
QRect FrameOnceFramed(QWidget* widget, QRect place = {}) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
    QWindow* window = widget->windowHandle();
    if (!window) return {};
    if (UnderWindowManager()) {
        const bool framed = QTest::qWaitFor(
            [&] {
                return window->frameMargins() != QMargins() &&
                       (place.isEmpty() || window->frameGeometry() == place);
            },
            5000);
        EXPECT_TRUE(framed) << "no frame on " << widget->metaObject()->className();
    }
    return window->frameGeometry();
}

// Every kind of box is centred over the main window, frame over frame, as
// the window manager places it: Save Log's report, Clear Log's question,
// an error at start-up, and a box shown directly.
TEST(MessageBox, IsCentredOverTheWindowsFrame) {
    struct Case {
        const char* what;
        bool start_up_error;  // a history file is missing
        std::function<void()> open;
    };
    const Case cases[] = {
        {"Save Log", false, [] { DispatchEvent(EventKind::MenuPick, SaveLogItem, 0); }},
        {"Clear Log", false, [] { DispatchEvent(EventKind::MenuPick, ClearLogItem, 0); }},
        {"start-up error", true, [] { StartUp(); }},
        {"shown directly", false,
         [] { ShowMessage("File write failed.", "Failed", MessageKind::InformationOk); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir dir;
        WriteMarketFiles(dir);
        if (c.start_up_error) dir.Remove(HistoryFileName(GBPJPY));
        std::optional<RunningProgram> program;
        if (!c.start_up_error) program.emplace();
        QRect box;
        QRect window;
        ModalDriver driver({QMessageBox::No});
        driver.while_open = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            window = FrameOnceFramed(MainWindowWidget(), QRect(0, 0, 630, 535));
            box = FrameOnceFramed(modal);
            // Just after start-up the main window may still move into its
            // frame; the box follows it there. Judged below.
            [[maybe_unused]] const bool centred = QTest::qWaitFor(
                [&] {
                    box = modal->windowHandle()->frameGeometry();
                    return std::abs(box.center().x() - window.center().x()) <= 1 &&
                           std::abs(box.center().y() - window.center().y()) <= 1;
                },
                UnderWindowManager() ? 5000 : 0);
        };
        driver.Run(c.open);
        if (c.start_up_error) ShutDown();
        ASSERT_EQ(driver.Seen().size(), 1u);
        ASSERT_FALSE(box.isEmpty());
        // Centres of whole pixels: within one pixel of each other.
        auto text = [](const QRect& r) {
            return QStringLiteral("%1x%2 at (%3,%4)")
                .arg(r.width())
                .arg(r.height())
                .arg(r.x())
                .arg(r.y())
                .toStdString();
        };
        EXPECT_LE(std::abs(box.center().x() - window.center().x()), 1)
            << "box " << text(box) << ", window " << text(window);
        EXPECT_LE(std::abs(box.center().y() - window.center().y()), 1)
            << "box " << text(box) << ", window " << text(window);
    }
}

}  // namespace
}  // namespace halyard::test

namespace halyard::test {
namespace {

// The label colours as a tick sets them: swapped back and forth between the
// two group colours, and set again after the palette was changed elsewhere.
TEST_F(WindowTest, LabelColoursFollowEveryChangeOfColourPair) {
    QWidget* label = ControlWidget(FirstPairLabel);
    const auto shows = [&](QColor background) {
        const QPalette& palette = label->palette();
        return palette.color(QPalette::Active, QPalette::Base) == background &&
               palette.color(QPalette::Active, QPalette::Window) == background &&
               palette.color(QPalette::Inactive, QPalette::Base) == background &&
               palette.color(QPalette::Active, QPalette::Text) == Qt::black &&
               palette.color(QPalette::Inactive, QPalette::WindowText) == Qt::black;
    };
    const QColor first(84, 255, 159);
    const QColor second(255, 105, 180);
    for (int round = 0; round < 3; ++round) {
        SetControlColours(FirstPairLabel, kBlack, kFirstGroupColour);
        EXPECT_TRUE(shows(first)) << "round " << round;
        SetControlColours(FirstPairLabel, kBlack, kSecondGroupColour);
        EXPECT_TRUE(shows(second)) << "round " << round;
    }
    // Changed from elsewhere: the next setting of the same pair holds again.
    QPalette other = label->palette();
    other.setColor(QPalette::Base, Qt::red);
    other.setColor(QPalette::Window, Qt::red);
    label->setPalette(other);
    SetControlColours(FirstPairLabel, kBlack, kSecondGroupColour);
    EXPECT_TRUE(shows(second));
    SetControlColours(FirstPairLabel, kBlack, kFirstGroupColour);
    EXPECT_TRUE(shows(first));
}

// What reaches the screen after status lines drawn over one another, pass
// after pass, is the client area's drawing. On an X server the screen
// catches up with the window's repaint a little later: each pass waits for
// it (on the condition, with a deadline).
TEST_F(WindowTest, ScreenShowsEveryStatusLineDrawnOverTheLastOne) {
    QWidget* window = MainWindowWidget();
    FrameOnceFramed(window);
    QWidget* client = qobject_cast<QMainWindow*>(window)->centralWidget();
    const QRect line(25, 70, 300, 45);
    const std::string texts[] = {"Ref. Bias:  12    ", "Ref. Bias:  -3456    ",
                                 "Ref. Bias:  7    "};
    for (const std::string& text : texts) {
        for (int y : {70, 85, 100}) {
            DrawTextAt(25, y, std::string(56, ' '));
            DrawTextAt(25, y, text);
        }
        const QImage drawn = ClientImage().copy(line);
        const auto on_screen = [&] {
            QGuiApplication::sync();
            const QPoint at = client->mapTo(window, line.topLeft());
            const QImage screen = window->screen()
                                      ->grabWindow(window->winId())
                                      .toImage()
                                      .convertToFormat(QImage::Format_RGB32);
            return screen.copy(QRect(at, line.size())) == drawn;
        };
        EXPECT_TRUE(QTest::qWaitFor(on_screen, 5000)) << text;
    }
}

// The feed folder removed and made anew, or moved away and made anew, under
// the path the monitor started in: the next tick reads the new folder's
// quote files, with no mark claiming they cannot be read, and Save Log,
// even before that tick, writes there.
TEST(Window, FollowsItsFolderMadeAnewUnderTheSamePath) {
    namespace fs = std::filesystem;
    TempWorkDir dir;
    WriteMarketFiles(dir);
    const fs::path aside = dir.Path().string() + ".aside";
    RunningProgram program;
    SetTestClock(ClockReading{2026, 12, 21, 15, 0, 0});
    ChooseDay(0);
    qobject_cast<QCheckBox*>(ControlWidget(RealTimeModeBox))->click();
    Tick();
    const struct {
        const char* how;
        void (*remake)(const fs::path& path, const fs::path& aside);
        const char* eurusd;
    } cases[] = {
        {"removed and made anew",
         [](const fs::path& path, const fs::path&) {
             fs::remove_all(path);
             fs::create_directory(path);
         },
         "1.1025"},
        {"moved away and made anew",
         [](const fs::path& path, const fs::path& moved) {
             fs::rename(path, moved);
             fs::create_directory(path);
         },
         "1.115"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.remake(dir.Path(), aside);
        WriteMarketFiles(dir);
        WriteQuote(dir, EURUSD, std::string(c.eurusd) + "\r\n");
        // Save Log first, before any tick has followed the folder.
        ModalDriver driver;
        driver.Run([] { DispatchEvent(EventKind::MenuPick, SaveLogItem, 0); });
        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(driver.Seen()[0].text.toStdString(), "Log file creation complete.");
        EXPECT_TRUE(dir.Exists("12-21-2026_1500.txt"));
        dir.Remove("12-21-2026_1500.txt");
        Tick();
        EXPECT_EQ(Market.quotes[EURUSD], std::stof(c.eurusd));
        for (int r = 0; r < kRankingRows; ++r) {
            const std::string hover = ControlWidget(FirstPairLabel + r)->toolTip().toStdString();
            EXPECT_EQ(hover.find("cannot be read"), std::string::npos) << hover;
            if (hover.starts_with("EURUSD ")) {
                EXPECT_EQ(hover.substr(0, hover.find('\n')), "EURUSD " + std::string(c.eurusd));
            }
        }
    }
    SetTestClock(std::nullopt);
    std::error_code ignored;
    fs::remove_all(aside, ignored);
}

}  // namespace
}  // namespace halyard::test
