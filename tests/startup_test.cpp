// Start-up on real files: the Reference Day list, the first log row, the
// boxes of missing history files and the end of the run; and the real
// program ended by SIGTERM.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "display/display.h"
#include "display/ids.h"
#include "market/file_names.h"
#include "market/market_state.h"
#include "shared/shell_state.h"
#include "support.h"
#include "ui/window.h"

namespace halyard::test {
namespace {

QComboBox* ReferenceDays() {
    return qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList));
}

TEST(StartUp, ListsTheCommonEurusdDatesWithNoneSelected) {
    TempWorkDir dir;
    WriteMarketFiles(dir, 300);
    // EURUSD runs longer, with dates of its own, so that the list shows
    // which series it comes from and where it stops.
    std::string eurusd;
    for (int i = 0; i < 320; ++i) eurusd += "EU" + HistoryDate(i).substr(2) + ",1.09\r\n";
    dir.Write(HistoryFileName(EURUSD), eurusd);
    dir.Write(HistoryFileName(GBPCHF), HistoryText(250, 1.11));

    RunningProgram program;
    EXPECT_TRUE(program.StartUpBoxes().empty());
    EXPECT_EQ(Market.CommonDepth, 249);
    QComboBox* list = ReferenceDays();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 250);
    for (int i = 0; i < list->count(); ++i) {
        ASSERT_EQ(list->itemText(i).toStdString(), "EU" + HistoryDate(i).substr(2)) << i;
    }
    EXPECT_EQ(GetSelectedIndex(ReferenceDayList), -1);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(list->currentText(), "");

    EXPECT_EQ(LogDescriptions(), std::vector<std::string>{"Started DO Rizaziz"});
    EXPECT_EQ(Shell.RunningFlag, 1);
    EXPECT_EQ(Shell.LogInterval, 900);
    EXPECT_EQ(GetCheckState(RealTimeModeBox), 0);

    auto* window = qobject_cast<QMainWindow*>(MainWindowWidget());
    ASSERT_NE(window, nullptr);
    QStringList checked;
    for (QAction* menu : window->menuBar()->actions()) {
        if (menu->text() != "Log Timers") continue;
        for (QAction* item : menu->menu()->actions()) {
            if (item->isChecked()) checked << item->text();
        }
    }
    EXPECT_EQ(checked, QStringList{"15 minutes"});
}

TEST(StartUp, MissingHistoryFilesAreReportedInPairOrderAndEndTheRun) {
    TempWorkDir dir;
    WriteMarketFiles(dir, 300);
    dir.Remove(HistoryFileName(CHFJPY));
    dir.Remove(HistoryFileName(GBPUSD));

    RunningProgram program;
    const std::vector<SeenBox>& boxes = program.StartUpBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "GBPUSD.csv history file could not be opened.");
    EXPECT_EQ(boxes[1].text, "CHFJPY.csv history file could not be opened.");
    for (const SeenBox& box : boxes) {
        EXPECT_EQ(box.caption, "File opening error");
        EXPECT_EQ(box.icon, QMessageBox::Critical);
    }
    ASSERT_EQ(Shell.RunningFlag, 0);
    EXPECT_EQ(Market.CommonDepth, -1);
    ASSERT_NE(ReferenceDays(), nullptr);
    EXPECT_EQ(ReferenceDays()->count(), 0);
    EXPECT_EQ(LogDescriptions(), std::vector<std::string>{"Started DO Rizaziz"});

    // The loop still handles one batch, then ends; a hang would end at the
    // deadline.
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    bool expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        expired = true;
        Shell.RunningFlag = 0;
    });
    deadline.start(5000);
    RunMainLoop();
    EXPECT_TRUE(handled);
    EXPECT_FALSE(expired);
    EXPECT_EQ(Shell.RunningFlag, 0);
}

// The real program, headless in a folder of its own, ended by SIGTERM the
// way a desktop session or CI ends it.
class RealProgram {
  public:
    explicit RealProgram(const TempWorkDir& dir) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(QString::fromStdString(dir.Path().string()));
        process_.start(HALYARD_MONITOR_PATH, {});
    }
    ~RealProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Whether the program has set up its handler of SIGTERM: a signal sent
    // earlier would end it the default way.
    bool CatchesSigterm() const {
        std::ifstream status("/proc/" + std::to_string(process_.processId()) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigCgt:", 0) == 0) {
                const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                return (mask >> (SIGTERM - 1)) & 1;
            }
        }
        return false;
    }

    // Waits until the program is up and idle, then asks it to end.
    void Terminate() {
        QElapsedTimer waited;
        waited.start();
        while (!CatchesSigterm() && waited.elapsed() < 20000) {
            if (process_.waitForFinished(20)) break;
        }
        ASSERT_EQ(process_.state(), QProcess::Running) << Output();
        ASSERT_TRUE(CatchesSigterm());
        // Still there a while later: it waits for the user (or a box does).
        EXPECT_FALSE(process_.waitForFinished(500)) << Output();
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    }

    void ExpectCleanExit() {
        ASSERT_TRUE(process_.waitForFinished(20000)) << "no exit after SIGTERM";
        EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit) << Output();
        EXPECT_EQ(process_.exitCode(), 0) << Output();
    }

    std::string Output() { return process_.readAllStandardError().toStdString(); }

  private:
    QProcess process_;
};

TEST(RealProgram, SigtermEndsARunWithAllFilesWithExitCode0) {
    TempWorkDir dir;
    WriteMarketFiles(dir, 300);
    RealProgram program(dir);
    program.Terminate();
    program.ExpectCleanExit();
}

TEST(RealProgram, SigtermDismissesOpenMissingFileBoxesAndExits0) {
    TempWorkDir dir;
    WriteMarketFiles(dir, 300);
    dir.Remove(HistoryFileName(GBPUSD));
    // A second missing file: its box must not wait for an answer either.
    dir.Remove(HistoryFileName(CHFJPY));
    RealProgram program(dir);
    program.Terminate();
    program.ExpectCleanExit();
}

}  // namespace
}  // namespace halyard::test
