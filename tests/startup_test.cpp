// Start-up on real files: the Reference Day list, the first log row, the
// boxes of missing history files and the end of the run; and the real
// program ended by SIGTERM or SIGINT, and started without a display.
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
#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "display/display.h"
#include "display/ids.h"
#include "market/file_names.h"
#include "market/market_state.h"
#include "shared/shell_state.h"
#include "shared/version.h"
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

// What the window shows of a folder: the Reference Day list, then the pair
// and value labels after choosing day 0 (the start-up quotes) and after a
// tick (the tick's reading), then the log rows.
std::vector<std::string> ShownInWorkingDir() {
    RunningProgram program;
    std::vector<std::string> shown;
    QComboBox* list = ReferenceDays();
    if (!list) return shown;
    for (int i = 0; i < list->count(); ++i) shown.push_back(list->itemText(i).toStdString());
    const auto labels = [&] {
        for (int r = 0; r < kRankingRows; ++r) {
            shown.push_back(GetControlText(FirstPairLabel + r) + " " +
                            GetControlText(FirstValueLabel + r));
        }
    };
    ChooseDay(0);
    labels();
    Tick();
    labels();
    for (const std::string& row : LogDescriptions()) shown.push_back(row);
    return shown;
}

// A spreadsheet saving "CSV UTF-8" puts a byte-order mark at the start of
// the file: on a history file and on a quote file it changes nothing the
// window shows.
TEST(StartUp, AByteOrderMarkOnAHistoryOrAQuoteFileChangesNothingShown) {
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        std::string history_mark, quote_mark;
    } cases[] = {
        {"no mark", "", ""},
        {"a mark on EURUSD.csv", mark, ""},
        {"a mark on GBPJPY_RT.csv", "", mark},
    };
    std::vector<std::string> plain;
    for (const auto& c : cases) {
        TempWorkDir dir;
        WriteMarketFiles(dir, 40);
        dir.Write(HistoryFileName(EURUSD), c.history_mark + HistoryText(40, 1.09));
        WriteQuote(dir, GBPJPY, c.quote_mark + "191.25\r\n");  // +125 pips: the top row
        const std::vector<std::string> shown = ShownInWorkingDir();
        if (plain.empty()) {
            plain = shown;
            ASSERT_EQ(plain.size(), 40u + 2 * kRankingRows + 2) << testing::PrintToString(plain);
            EXPECT_EQ(plain[0], HistoryDate(0));
            EXPECT_EQ(plain[40], "GBPJPY  125");
            EXPECT_EQ(plain[40 + kRankingRows], "GBPJPY  125");
        }
        EXPECT_EQ(shown, plain) << c.name;
    }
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

// The real program in a folder of its own, headless unless told otherwise,
// ended by a signal the way a desktop session, CI or a terminal ends it.
class RealProgram {
  public:
    explicit RealProgram(const TempWorkDir& dir, bool headless = true,
                         const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (headless) {
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                environment.remove(name);
        }
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(QString::fromStdString(dir.Path().string()));
        process_.start(HALYARD_MONITOR_PATH, arguments);
    }
    ~RealProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Whether the program has set up its handler of `signal`: a signal sent
    // earlier would end it the default way.
    bool Catches(int signal) const {
        std::ifstream status("/proc/" + std::to_string(process_.processId()) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigCgt:", 0) == 0) {
                const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                return (mask >> (signal - 1)) & 1;
            }
        }
        return false;
    }

    // Waits until the program is up and idle, then sends it `signal`. Its
    // handlers of both signals are set up together, so the wait is for
    // either.
    void Send(int signal) {
        QElapsedTimer waited;
        waited.start();
        while (!Catches(SIGTERM) && !Catches(signal) && waited.elapsed() < 20000) {
            if (process_.waitForFinished(20)) break;
        }
        ASSERT_EQ(process_.state(), QProcess::Running) << Output();
        ASSERT_TRUE(Catches(signal)) << "no handler of signal " << signal;
        // Still there a while later: it waits for the user (or a box does).
        EXPECT_FALSE(process_.waitForFinished(500)) << Output();
        ::kill(static_cast<pid_t>(process_.processId()), signal);
    }

    // Waits for the end; false when it did not come within 20 s.
    bool Finish() { return process_.waitForFinished(20000); }

    void ExpectCleanExit() {
        ASSERT_TRUE(Finish()) << "no exit after the signal";
        EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit) << Output();
        EXPECT_EQ(process_.exitCode(), 0) << Output();
    }

    int ExitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus ExitStatus() const { return process_.exitStatus(); }
    std::string Output() { return process_.readAllStandardError().toStdString(); }
    std::string StandardOutput() { return process_.readAllStandardOutput().toStdString(); }

  private:
    QProcess process_;
};

// SIGTERM (a desktop session, CI) and SIGINT (Ctrl+C in a terminal) both
// end a normal run, and one held open by the boxes of missing history
// files, with exit code 0.
TEST(RealProgram, SigtermAndSigintEndARunWithExitCode0) {
    const struct {
        const char* name;
        int signal;
        std::vector<int> missing;  // history files removed
    } cases[] = {
        {"SIGTERM, all files", SIGTERM, {}},
        // A second missing file: its box must not wait for an answer either.
        {"SIGTERM, two history files missing", SIGTERM, {GBPUSD, CHFJPY}},
        {"SIGINT, all files", SIGINT, {}},
        {"SIGINT, two history files missing", SIGINT, {GBPUSD, CHFJPY}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkDir dir;
        WriteMarketFiles(dir, 300);
        for (int pair : c.missing) dir.Remove(HistoryFileName(pair));
        RealProgram program(dir);
        program.Send(c.signal);
        if (testing::Test::HasFatalFailure()) continue;
        program.ExpectCleanExit();
    }
}

// Without any display the program says so in one line and ends with 1,
// before Qt would abort on the missing connection.
TEST(RealProgram, NoDisplayGivesOneLineOnStandardErrorAndExitCode1) {
    TempWorkDir dir;
    WriteMarketFiles(dir, 30);
    RealProgram program(dir, /*headless=*/false);
    ASSERT_TRUE(program.Finish()) << "still running without a display";
    EXPECT_EQ(program.ExitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.ExitCode(), 1);
    const std::string message = program.Output();
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(message.rfind("halyard-monitor: no display found", 0), 0u) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(message.back(), '\n') << message;
    EXPECT_EQ(program.StandardOutput(), "");
}

// --help and --version answer on standard output, before any window and
// so without a display, and end with 0; the first of them counts and every
// other argument is ignored.
TEST(CommandLine, HelpAndVersionAnswerAndEveryOtherArgumentIsIgnored) {
    const std::string version = std::string("halyard-monitor ") + kVersion + "\n";
    const struct {
        std::vector<std::string_view> arguments;
        bool run;
        const char* starts;  // of the output
    } cases[] = {
        {{}, true, ""},
        {{"--help"}, false, "Usage: halyard-monitor [--help | --version]\n"},
        {{"--version"}, false, "halyard-monitor "},
        {{"-x", "EURUSD.csv", "--version", "--help"}, false, "halyard-monitor "},
        {{"--help=1", "-h", "--Version", "--versio", "help", ""}, true, ""},
    };
    for (const auto& c : cases) {
        const CommandLineAnswer answer = AnswerCommandLine(c.arguments);
        const std::string name = testing::PrintToString(c.arguments);
        EXPECT_EQ(answer.run, c.run) << name;
        EXPECT_EQ(answer.output.rfind(c.starts, 0), 0u) << name << answer.output;
        EXPECT_EQ(answer.output.empty(), c.run) << name;
        EXPECT_TRUE(c.run || answer.output.back() == '\n') << name;
    }
    EXPECT_EQ(AnswerCommandLine({"--version"}).output, version);

    const struct {
        QStringList arguments;
        std::string output;
    } runs[] = {
        {{"--version"}, version},
        {{"--junk", "--help"}, AnswerCommandLine({"--help"}).output},
    };
    for (const auto& run : runs) {
        TempWorkDir dir;  // no files: a window would show fourteen boxes
        RealProgram program(dir, /*headless=*/false, run.arguments);
        ASSERT_TRUE(program.Finish()) << "still running";
        EXPECT_EQ(program.ExitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.ExitCode(), 0);
        EXPECT_EQ(program.StandardOutput(), run.output);
        EXPECT_EQ(program.Output(), "");
        EXPECT_TRUE(dir.Files().empty());
    }
}

}  // namespace
}  // namespace halyard::test
