// A scripted session on the real window (offscreen) that writes what it
// shows, so that two builds can be compared byte for byte:
//
//   halyard_pixel_session OUT_DIR
//
// writes OUT_DIR/client.png (the client area's drawing), OUT_DIR/window.png
// (a grab of the whole window), OUT_DIR/list.png (the Reference Day list
// opened) and OUT_DIR/state.txt (every label's text,
// colours and hover text, the Reference Day list and the log). The session:
// start-up in a folder of 600-line histories, the first reference day,
// Real-Time Mode on, ticks over quote sets A and B, a bought basket, a
// refused reading and a quote file left alone until it is stale.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "market/file_names.h"
#include "tick_scene.h"
#include "ui/window.h"

namespace halyard::bench {
namespace {

void Tick(int second) {
    SetTestClock(ClockAfter(second));
    DispatchEvent(EventKind::TimerTick, kTickTimer, 0);
    CatchUp();
}

void WriteState(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (int id = 0; id < 47; ++id) {
        QWidget* widget = ControlWidget(id);
        if (!widget) continue;
        const QPalette palette = widget->palette();
        out << id << " [" << GetControlText(id) << "] text "
            << palette.color(QPalette::Text).name().toStdString() << " base "
            << palette.color(QPalette::Base).name().toStdString() << " window "
            << palette.color(QPalette::Window).name().toStdString() << " enabled "
            << widget->isEnabled() << " hover [" << widget->toolTip().toStdString() << "]\n";
    }
    if (auto* list = qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList))) {
        out << "list " << list->count() << " current " << list->currentIndex() << "\n";
        for (int i = 0; i < list->count(); ++i) out << list->itemText(i).toStdString() << "\n";
    }
    for (int row = 0; row < GetListRowCount(LogList); ++row) {
        out << "log " << GetListCellText(LogList, row, 2) << "\n";
    }
}

int Run(const std::string& out_dir) {
    const TempFolder home("pixels");
    WriteHistoryFiles(home.Path(), 600);
    ReplaceQuoteFiles(home.Path(), 0);
    std::filesystem::current_path(home.Path());
    SetTestClock(ClockAfter(0));
    StartUp();
    CatchUp();
    auto* list = qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList));
    if (!list || list->count() == 0) return 1;
    list->setCurrentIndex(2);
    emit list->activated(2);
    SetCheckState(RealTimeModeBox, 1);
    DispatchEvent(EventKind::ControlEvent, RealTimeModeBox, kClicked);
    StopTimer(kTickTimer);
    CatchUp();
    int second = 0;
    for (int i = 1; i <= 6; ++i) {
        ReplaceQuoteFiles(home.Path(), i);
        Tick(++second);
        if (i == 3) DispatchEvent(EventKind::ControlEvent, BuyButton, kClicked);
    }
    // A refused reading on one pair, then 40 seconds without a new EURUSD
    // file while the others go on changing.
    {
        std::ofstream refused(QuoteFileName(USDJPY), std::ios::binary | std::ios::trunc);
        refused << "612.5\r\n";
    }
    Tick(++second);
    for (int i = 7; i < 7 + 40; ++i) {
        const std::string eurusd = QuoteFileName(EURUSD);
        std::filesystem::rename(eurusd, eurusd + ".kept");
        ReplaceQuoteFiles(home.Path(), i);
        std::filesystem::rename(eurusd + ".kept", eurusd);
        {
            std::ofstream refused(QuoteFileName(USDJPY), std::ios::binary | std::ios::trunc);
            refused << "612.5\r\n";
        }
        Tick(++second);
    }
    CatchUp();
    const std::filesystem::path out(out_dir);
    const auto path = [&](const char* name) {
        return QString::fromStdString((out / name).string());
    };
    bool saved = ClientImage().save(path("client.png")) &&
                 MainWindowWidget()->grab().toImage().save(path("window.png"));
    // The Reference Day list opened, as a click on the field opens it.
    list->showPopup();
    CatchUp();
    saved = saved && list->view()->window()->grab().toImage().save(path("list.png"));
    list->hidePopup();
    CatchUp();
    WriteState((out / "state.txt").string());
    SetTestClock(std::nullopt);
    ShutDown();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    return saved ? 0 : 1;
}

}  // namespace
}  // namespace halyard::bench

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: halyard_pixel_session OUT_DIR\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C", 0);
    setenv("TZ", "UTC", 1);
    tzset();
    std::fesetround(FE_TONEAREST);
    QApplication application(argc, argv);
    return halyard::bench::Run(argv[1]);
}
