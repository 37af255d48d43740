/*
 * Test support code that prepares a scratch working directory, fills it with generated market
 * files, starts and stops the program, and acts as its user. Relative paths in the program resolve
 * inside the scratch directory, so a test creates that directory and writes its files before
 * starting the program. Modal boxes block their caller, so they are answered from timers that fire
 * inside the box's own event loop. Several helpers change process-wide state in their constructor
 * and put it back in their destructor, so their scope sets how long the change lasts.
 */
#include "support.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "analysis/anchors.h"
#include "analysis/basket.h"
#include "analysis/ranking.h"
#include "app/startup.h"
#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "log/file_writer.h"
#include "market/file_names.h"
#include "market/market_state.h"
#include "shared/clock.h"
#include "shared/shell_state.h"
#include "ui/window.h"

namespace halyard::test {

namespace fs = std::filesystem;

TempWorkDir::TempWorkDir() : previous_(fs::current_path()) {
    fs::current_path(Path());
}

TempWorkDir::~TempWorkDir() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which matters in a destructor.
    fs::current_path(previous_, ignored);
}

void TempWorkDir::Write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps "\r\n" exactly as given, and trunc replaces earlier content.
    std::ofstream out(Path() / name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TempWorkDir::Read(const std::string& name) const {
    std::ifstream in(Path() / name, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened yields an empty string, so use Exists to tell missing from
    // empty.
    bytes << in.rdbuf();
    return bytes.str();
}

bool TempWorkDir::Exists(const std::string& name) const {
    return fs::exists(Path() / name);
}

void TempWorkDir::Remove(const std::string& name) const {
    fs::remove(Path() / name);
}

std::vector<std::string> TempWorkDir::Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Path()))
        names.push_back(entry.path().filename());
    // Directory iteration order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Indexed by PairSlot::index, so the order must match the pair table.
const std::array<double, kPairCount> kLevels = {1.27, 0.86,  190.0, 0.88, 108.0, 97.0,  162.0,
                                                1.09, 149.0, 0.66,  1.36, 1.11,  170.0, 0.95};

std::string HistoryDate(int line) {
    // Any 10-character text serves; these run back from 12-21-2026 in
    // 28-day months so that every text is distinct and well formed.
    const int days_back = line;
    int day = 21 - days_back % 28;
    int month = 12 - (days_back / 28) % 12;
    const int year = 2026 - days_back / (28 * 12);
    if (day < 1) day += 28;
    if (month < 1) month += 12;
    char text[32];  // room for any int the compiler can imagine
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
    return text;
}

std::string HistoryText(int lines, double close, const std::string& line_end) {
    std::string text;
    char price[32];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(price, sizeof price, "%.5f", close + 0.0001 * (i % 7));
        text += HistoryDate(i) + "," + price + line_end;
    }
    return text;
}

void WriteMarketFiles(const TempWorkDir& dir, int lines) {
    for (const PairSlot& pair : PairTable) {
        dir.Write(HistoryFileName(pair.index), HistoryText(lines, kLevels[pair.index]));
        char price[32];
        // The quote equals the close on the first history line, since that line adds no offset.
        std::snprintf(price, sizeof price, "%.5f\r\n", kLevels[pair.index]);
        dir.Write(QuoteFileName(pair.index), price);
    }
}

void WriteQuote(const TempWorkDir& dir, int pair, const std::string& text) {
    dir.Write(QuoteFileName(pair), text);
}

ModalDriver::ModalDriver(std::vector<int> answers, int deadline_ms)
    : answers_(std::move(answers)), deadline_ms_(deadline_ms) {
    // The poll timer goes with the driver, so no poll can outlive it.
    poll_timer_.setSingleShot(true);
    QObject::connect(&poll_timer_, &QTimer::timeout, [this] { Poll(); });
}

ModalDriver::~ModalDriver() {
    armed_ = false;
}

void ModalDriver::Poll() {
    if (!armed_) return;
    QWidget* modal = QApplication::activeModalWidget();
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box || !box->isVisible()) {
        // Nothing to answer yet. The timer is single-shot, so each path that keeps polling must
        // restart it.
        poll_timer_.start(10);
        return;
    }
    seen_.push_back(SeenBox{box->windowTitle(), box->text(), static_cast<int>(box->icon())});
    // Runs before a button is chosen, so the callback can inspect the program while the box is
    // still up.
    if (while_open) while_open();
    QAbstractButton* button = nullptr;
    if (seen_.size() <= answers_.size()) {
        // The box just recorded is number seen_.size(), so the first box takes answers_[0]. Past
        // the end of the list, or if the box lacks that button, the default button is used, then
        // the first one.
        button = box->button(static_cast<QMessageBox::StandardButton>(answers_[seen_.size() - 1]));
    }
    if (!button) button = box->defaultButton();
    if (!button && !box->buttons().isEmpty()) button = box->buttons().first();
    if (button) button->click();
    // One action may open several boxes in turn, so polling continues after a click.
    poll_timer_.start(10);
}

void ModalDriver::Run(const std::function<void()>& action) {
    armed_ = true;
    // This fires only once an event loop runs, normally the one a modal box starts inside
    // action().
    poll_timer_.start(0);
    // A box that nobody answers would hang the test: close it at the deadline.
    QTimer deadline;
    deadline.setSingleShot(true);
    bool expired = false;
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        expired = true;
        // Poll answers only message boxes, so this also ends other modal widgets that would block
        // action().
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    deadline.start(deadline_ms_);
    action();
    // A poll still pending after this returns at once and does not restart the timer.
    armed_ = false;
    deadline.stop();
    EXPECT_FALSE(expired) << "a modal box stayed open past the deadline";
}

RunningProgram::RunningProgram() {
    // Clear any clock or write fault left by an earlier test before startup can use them.
    SetTestClock(std::nullopt);
    SetWriteFaultForTest(nullptr);
    ModalDriver driver;
    driver.Run([] { StartUp(); });
    boxes_ = driver.Seen();
}

RunningProgram::~RunningProgram() {
    ShutDown();
    // Delete objects queued with deleteLater now, so they don't survive into the next test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetTestClock(std::nullopt);
    SetWriteFaultForTest(nullptr);
}

WithoutFileAccessOverride::WithoutFileAccessOverride() {
    if (::geteuid() != 0) return;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2];
    std::memcpy(reduced, saved_, sizeof reduced);
    // Root normally bypasses file permission bits through these capabilities. Only the effective
    // set is reduced; the permitted set stays, which lets the destructor restore saved_.
    reduced[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
    dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
}

WithoutFileAccessOverride::~WithoutFileAccessOverride() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
}

std::vector<std::string> LogDescriptions() {
    std::vector<std::string> rows;
    const int count = GetListRowCount(LogList);
    for (int r = 0; r < count; ++r) rows.push_back(GetListCellText(LogList, r, DescriptionColumn));
    return rows;
}

void ChooseDay(int index) {
    auto* list = qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList));
    ASSERT_NE(list, nullptr);
    ASSERT_LT(index, list->count());
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt reserves for user choices, so it is
    // emitted by hand.
    emit list->activated(index);
}

void Tick() {
    // Delivers the tick directly, so tests need not wait for a real timer.
    DispatchEvent(EventKind::TimerTick, kTickTimer, 0);
}

}  // namespace halyard::test
