// The display operations over the Qt window. Each does nothing when the
// window is gone or the id names no control of the right kind.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "display/display.h"
#include "display/events.h"
#include "ui/main_window.h"

namespace halyard {

namespace {

// The program's texts are single-byte, as the files they come from: one
// character per byte, both ways.
QString ToQString(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

// A message box centred over the main window's frame once it has its final
// size (it sizes itself to its text as it is shown), within the screen.
class CentredMessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        QWidget* owner = parentWidget();
        if (!owner) return;
        Centre(*owner);
        // Just after start-up the main window may still be settling into
        // its frame: the box follows it until the user moves the box.
        owner->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* owner = parentWidget();
        if (watched == owner && isVisible() && geometry().topLeft() == asked_ &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            Centre(*owner);
        }
        return QMessageBox::eventFilter(watched, event);
    }

  private:
    void Centre(const QWidget& owner) {
        // The box is not mapped yet, so its frame is not known: the window
        // manager gives it the same decoration as the main window.
        const QRect frame = owner.frameGeometry();
        const QRect client = owner.geometry();
        const QMargins decoration(client.left() - frame.left(), client.top() - frame.top(),
                                  frame.right() - client.right(), frame.bottom() - client.bottom());
        const QSize outer = size().grownBy(decoration);
        QPoint at(frame.x() + (frame.width() - outer.width()) / 2,
                  frame.y() + (frame.height() - outer.height()) / 2);
        if (const QScreen* on = owner.screen()) {
            const QRect work = on->availableGeometry();
            at.setX(std::clamp(at.x(), work.left(),
                               std::max(work.left(), work.right() + 1 - outer.width())));
            at.setY(std::clamp(at.y(), work.top(),
                               std::max(work.top(), work.bottom() + 1 - outer.height())));
        }
        // The window manager takes the position asked for as the client's
        // and puts the frame around it: the client goes inside the frame.
        asked_ = at + QPoint(decoration.left(), decoration.top());
        setGeometry(QRect(asked_, size()));
    }

    QPoint asked_;  // where the box's client was last put
};

// A box shown before the window manager has framed the main window (an
// error at start-up) would be placed from a frame the window does not have
// yet: the window is given a moment to appear first.
void WaitUntilOnScreen(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!handle || handle->isExposed() || !window->isVisible() || window->isMinimized()) return;
    constexpr int kDeadlineMs = 2000;
    QElapsedTimer waited;
    waited.start();
    // Wakes the wait below now and then, so that the deadline is kept when
    // no event comes.
    QTimer wake;
    wake.start(20);
    while (!handle->isExposed() && waited.elapsed() < kDeadlineMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

template <typename Widget>
Widget* Control(int id) {
    MainWindow* window = Window();
    if (!window || id < 0 || id >= static_cast<int>(window->controls.size())) return nullptr;
    return qobject_cast<Widget*>(window->controls[id].data());
}

LogModel* LogRows(int id) {
    MainWindow* window = Window();
    return window && id == LogList ? window->log_model : nullptr;
}

}  // namespace

void SetControlText(int id, const std::string& text) {
    const QString value = ToQString(text);
    if (auto* edit = Control<QLineEdit>(id)) {
        // Rewriting an unchanged text would only reset the caret and repaint.
        if (edit->text() != value) edit->setText(value);
    } else if (auto* label = Control<QLabel>(id)) {
        label->setText(value);
    } else if (auto* button = Control<QAbstractButton>(id)) {
        button->setText(value);
    }
}

std::string GetControlText(int id) {
    if (auto* edit = Control<QLineEdit>(id)) return ToBytes(edit->text());
    if (auto* label = Control<QLabel>(id)) return ToBytes(label->text());
    if (auto* button = Control<QAbstractButton>(id)) return ToBytes(button->text());
    if (auto* list = Control<QComboBox>(id)) return ToBytes(list->currentText());
    return {};
}

void SetControlColours(int id, Rgb text, Rgb background) {
    if (QWidget* widget = Control<QWidget>(id)) SetColours(widget, text, background);
}

void EnableControl(int id, int on) {
    if (QWidget* widget = Control<QWidget>(id)) widget->setEnabled(on != 0);
}

void SetCheckState(int id, int checked) {
    if (auto* box = Control<QCheckBox>(id)) box->setChecked(checked != 0);
}

int GetCheckState(int id) {
    auto* box = Control<QCheckBox>(id);
    return box ? (box->isChecked() ? 1 : 0) : -1;
}

int GetSelectedIndex(int id) {
    auto* list = Control<QComboBox>(id);
    return list ? list->currentIndex() : -1;
}

void AddListEntry(int id, const std::string& text) {
    auto* list = Control<QComboBox>(id);
    if (!list) return;
    // Qt selects the first entry added by itself; the list keeps no selection.
    const QSignalBlocker blocker(list);
    const int selected = list->currentIndex();
    list->addItem(ToQString(text));
    list->setCurrentIndex(selected);
}

void AddListEntries(int id, const std::vector<std::string>& texts) {
    auto* list = Control<QComboBox>(id);
    if (!list) return;
    QStringList entries;
    entries.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts) entries.push_back(ToQString(text));
    // One insertion instead of one per entry; the selection stays as it was.
    const QSignalBlocker blocker(list);
    const int selected = list->currentIndex();
    list->addItems(entries);
    list->setCurrentIndex(selected);
}

void CheckMenuItem(int menu_id, int checked) {
    MainWindow* window = Window();
    if (!window) return;
    const auto item = window->menu_items.find(menu_id);
    if (item != window->menu_items.end() && item->second->isCheckable()) {
        item->second->setChecked(checked != 0);
    }
}

void DrawTextAt(int x, int y, const std::string& text) {
    if (MainWindow* window = Window())
        window->client->DrawText(x, y, ToQString(text), window->font);
}

MessageButton ShowMessage(const std::string& text, const std::string& caption, MessageKind kind) {
    MainWindow* window = Window();
    const bool question = kind == MessageKind::QuestionYesNo;
    if (!window || close_signal_received) return question ? MessageButton::No : MessageButton::Ok;
    const QMessageBox::Icon icon = kind == MessageKind::ErrorOk         ? QMessageBox::Critical
                                   : kind == MessageKind::InformationOk ? QMessageBox::Information
                                                                        : QMessageBox::Question;
    WaitUntilOnScreen(window);
    CentredMessageBox box(icon, ToQString(caption), ToQString(text),
                          question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, window);
    // A box is a dialog with a close box only: with the customised flags
    // the hints a window manager reads (_MOTIF_WM_HINTS) offer neither
    // minimising nor maximising it, nor their boxes.
    box.setWindowFlags((box.windowFlags() & ~Qt::WindowMinMaxButtonsHint) | Qt::Dialog |
                       Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
    // The box runs its own loop: the window keeps painting and ticks keep
    // reaching the dispatcher while it waits.
    const int pressed = box.exec();
    if (!question) return MessageButton::Ok;
    return pressed == QMessageBox::Yes ? MessageButton::Yes : MessageButton::No;
}

void InsertListRow(int id, int row, const std::string& text) {
    if (LogModel* rows = LogRows(id)) rows->InsertRow(row, text);
}

void SetListCellText(int id, int row, int column, const std::string& text) {
    if (LogModel* rows = LogRows(id)) rows->SetCell(row, column, text);
}

std::string GetListCellText(int id, int row, int column) {
    LogModel* rows = LogRows(id);
    const std::string* cell = rows ? rows->Cell(row, column) : nullptr;
    return cell ? *cell : std::string();
}

std::int32_t GetListRowCount(int id) {
    LogModel* rows = LogRows(id);
    return rows ? rows->rowCount() : -1;
}

void DeleteAllListRows(int id) {
    if (LogModel* rows = LogRows(id)) rows->Clear();
}

void StartTimer(int timer_id, int period_ms) {
    MainWindow* window = Window();
    if (!window) return;
    QTimer*& timer = window->timers[timer_id];
    if (!timer) {
        timer = new QTimer(window);
        // Precise: the coarse timer may drift by up to 5 %. The tick runs
        // straight from the timer's event, not through a posted event: that
        // would cost the event loop a wake-up and three system calls more
        // every second. No tick opens a box, so a tick is never held up by
        // one; a tick that comes while a box of a command waits runs inside
        // the box's loop, as any event does.
        timer->setTimerType(Qt::PreciseTimer);
        // Once Real-Time Mode is off, no tick may run, even from a timeout
        // that was on its way when the timer was stopped.
        QTimer* const ticking = timer;
        QObject::connect(timer, &QTimer::timeout, window, [timer_id, ticking] {
            if (ticking->isActive()) DispatchEvent(EventKind::TimerTick, timer_id, 0);
        });
    }
    timer->start(period_ms);
}

void StopTimer(int timer_id) {
    MainWindow* window = Window();
    if (!window) return;
    const auto found = window->timers.find(timer_id);
    if (found != window->timers.end() && found->second) found->second->stop();
}

}  // namespace halyard
