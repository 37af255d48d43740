// halyard-open on real folders: the real folder dialog and box answered by
// the test, the folder remembered with QSettings in a temporary
// XDG_CONFIG_HOME, and a stand-in halyard-monitor that notes the folder it
// was started in. The real program is run too, beside that stand-in.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/temp_folder.h"
#include "market/file_names.h"
#include "open/launcher.h"
#include "open/options.h"
#include "support.h"

namespace halyard::test {
namespace {

namespace fs = std::filesystem;

// One configuration folder for the test program, set before the first
// QSettings of the process (Qt reads the variable once).
const fs::path& ConfigHome() {
    static const support::TempFolder folder("config");
    static const bool set = [] {
        return ::setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1) == 0;
    }();
    EXPECT_TRUE(set);
    return folder.Path();
}

void ForgetSavedFolder() {
    ConfigHome();
    open::SaveFeedFolder("");
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A feed folder: the 14 history and quote files, but those in `missing`.
class FeedFolder {
  public:
    explicit FeedFolder(std::vector<int> missing = {}) {
        for (const PairSlot& pair : PairTable) {
            if (std::find(missing.begin(), missing.end(), pair.index) != missing.end()) continue;
            WriteFile(Path() / HistoryFileName(pair.index), HistoryText(30, kLevels[pair.index]));
            WriteFile(Path() / QuoteFileName(pair.index), "1.1\r\n");
        }
    }
    const fs::path& Path() const { return folder_.Path(); }
    QString Q() const { return QString::fromStdString(Path().string()); }
    // What the stand-in monitor noted when it was started here, "" until then.
    std::string Started() const { return ReadFile(Path() / "monitor-started"); }
    // Waits for the stand-in, which runs on its own, up to 10 s.
    std::string WaitForStart() const {
        QElapsedTimer waited;
        waited.start();
        while (Started().empty() && waited.elapsed() < 10000) QTest::qWait(10);
        return Started();
    }

  private:
    support::TempFolder folder_{"feed"};
};

// A bin folder with a stand-in halyard-monitor that notes its working
// folder and arguments in the file monitor-started there.
class BinFolder {
  public:
    BinFolder() {
        WriteFile(Monitor(), "#!/bin/sh\nprintf '%s|%s' \"$(pwd -P)\" \"$*\" > monitor-started\n");
        fs::permissions(Monitor(), fs::perms::owner_all);
    }
    fs::path Monitor() const { return folder_.Path() / "halyard-monitor"; }
    QString QMonitor() const { return QString::fromStdString(Monitor().string()); }
    const fs::path& Path() const { return folder_.Path(); }

  private:
    support::TempFolder folder_{"bin"};
};

std::string StartedIn(const FeedFolder& feed) {
    return fs::canonical(feed.Path()).string() + "|";
}

// Answers the dialogs and boxes that open, in order: each step gets the
// open modal widget. A modal widget with no step left, or one of the wrong
// kind, fails the test and is closed.
class Answers {
  public:
    using Step = std::function<void(QWidget*)>;
    explicit Answers(std::deque<Step> steps) : steps_(std::move(steps)) {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start();
    }
    ~Answers() { EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialogs did not open"; }

  private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (steps_.empty()) {
            const auto* box = qobject_cast<QMessageBox*>(modal);
            ADD_FAILURE() << "an unexpected dialog: " << modal->windowTitle().toStdString() << ": "
                          << (box ? box->text().toStdString() : "");
            modal->close();
            return;
        }
        Step step = std::move(steps_.front());
        steps_.pop_front();
        step(modal);
    }
    std::deque<Step> steps_;
    QTimer poll_;
};

// Writes the folder's path into the folder dialog and clicks Choose.
Answers::Step Choose(const FeedFolder& feed) {
    const QString path = feed.Q();
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << "not the folder dialog";
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(path);
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Open)->click();
    };
}

Answers::Step CancelDialog() {
    return [](QWidget* modal) {
        ASSERT_NE(qobject_cast<QFileDialog*>(modal), nullptr) << "not the folder dialog";
        qobject_cast<QFileDialog*>(modal)->reject();
    };
}

// Notes the box's text and clicks the button of that text.
Answers::Step AnswerBox(std::string& text, const QString& button) {
    return [&text, button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << "not a message box";
        text = box->text().toStdString();
        for (QAbstractButton* b : box->buttons()) {
            if (QString(b->text()).remove('&') == button) return b->click();
        }
        ADD_FAILURE() << "no button " << button.toStdString();
        box->reject();
    };
}

const QString kAnother = "Choose Another Folder…";

TEST(Open, AsksTheFirstTimeRemembersTheFolderAndStartsTheMonitorThere) {
    ForgetSavedFolder();
    const BinFolder bin;
    const FeedFolder feed;
    {
        Answers answers({Choose(feed)});
        EXPECT_EQ(open::RunLauncher(false, bin.QMonitor()), 0);
    }
    EXPECT_EQ(feed.WaitForStart(), StartedIn(feed));
    EXPECT_EQ(open::SavedFeedFolder(), feed.Q());
    EXPECT_NE(ReadFile(ConfigHome() / "halyard" / "halyard-open.conf").find(feed.Path().string()),
              std::string::npos);

    // The next time: no dialog, straight into the remembered folder.
    fs::remove(feed.Path() / "monitor-started");
    {
        Answers none({});
        EXPECT_EQ(open::RunLauncher(false, bin.QMonitor()), 0);
    }
    EXPECT_EQ(feed.WaitForStart(), StartedIn(feed));

    // "Choose feed folder…" asks again, and the new folder is remembered.
    const FeedFolder other;
    {
        Answers answers({Choose(other)});
        EXPECT_EQ(open::RunLauncher(true, bin.QMonitor()), 0);
    }
    EXPECT_EQ(other.WaitForStart(), StartedIn(other));
    EXPECT_EQ(open::SavedFeedFolder(), other.Q());
}

// A folder without all 14 history files gets one box that lists them; the
// user may pick another folder or give up, and nothing is started or
// remembered meanwhile.
TEST(Open, AFolderWithoutItsHistoryFilesGetsOneBoxListingThem) {
    ForgetSavedFolder();
    const BinFolder bin;
    const FeedFolder partial({GBPUSD, CHFJPY});
    const FeedFolder good;
    std::string box;
    {
        Answers answers({Choose(partial), AnswerBox(box, kAnother), Choose(good)});
        EXPECT_EQ(open::RunLauncher(false, bin.QMonitor()), 0);
    }
    EXPECT_NE(box.find("lacks 2 of the 14 history files"), std::string::npos) << box;
    EXPECT_NE(box.find("\n\nGBPUSD.csv\nCHFJPY.csv\n\n"), std::string::npos) << box;
    EXPECT_EQ(good.WaitForStart(), StartedIn(good));
    EXPECT_EQ(partial.Started(), "");
    EXPECT_EQ(open::SavedFeedFolder(), good.Q());

    // A home folder with no feed at all, and the user gives up.
    ForgetSavedFolder();
    const FeedFolder empty({GBPUSD, EURGBP, GBPJPY, USDCHF, CADJPY, AUDJPY, EURJPY, EURUSD, USDJPY,
                            AUDUSD, USDCAD, GBPCHF, CHFJPY, EURCHF});
    {
        Answers answers({Choose(empty), AnswerBox(box, "Cancel")});
        EXPECT_EQ(open::RunLauncher(false, bin.QMonitor()), 0);
    }
    EXPECT_NE(box.find("lacks 14 of the 14"), std::string::npos) << box;
    EXPECT_EQ(std::count(box.begin(), box.end(), '\n'), 13 + 4) << box;  // one name a line
    EXPECT_EQ(open::SavedFeedFolder(), "");
    EXPECT_EQ(empty.Started(), "");
}

TEST(Open, ACancelledDialogOrAVanishedFolderStartsNothing) {
    ForgetSavedFolder();
    const BinFolder bin;
    {
        Answers answers({CancelDialog()});
        EXPECT_EQ(open::RunLauncher(false, bin.QMonitor()), 0);
    }
    EXPECT_EQ(open::SavedFeedFolder(), "");

    // A remembered folder that is gone is said so, then asked for again.
    const FeedFolder feed;
    open::SaveFeedFolder(feed.Q() + "-gone");
    std::string box;
    {
        Answers answers({AnswerBox(box, "OK"), Choose(feed)});
        EXPECT_EQ(open::RunLauncher(false, bin.QMonitor()), 0);
    }
    EXPECT_EQ(box, "The remembered feed folder " + feed.Path().string() +
                       "-gone is gone. Choose the feed folder.");
    EXPECT_EQ(feed.WaitForStart(), StartedIn(feed));

    // A monitor that cannot be started is said in a box, with exit code 1.
    {
        Answers answers({AnswerBox(box, "OK")});
        EXPECT_EQ(open::RunLauncher(false, bin.QMonitor() + "-gone"), 1);
    }
    EXPECT_NE(box.find("could not be started"), std::string::npos) << box;
}

// A feed folder whose history files the monitor would read wrong: each
// history file rewritten by `change`.
class MisreadFolder : public FeedFolder {
  public:
    explicit MisreadFolder(const std::function<void(const fs::path&)>& change) {
        for (const PairSlot& pair : PairTable) change(Path() / HistoryFileName(pair.index));
    }
};

void AddHeader(const fs::path& file) {
    WriteFile(file, "Date,Close\r\n" + ReadFile(file));
}

// When the check finds an error in the history files, one box lists the
// findings in the check's words; the user picks another folder, opens this
// one anyway or gives up. Quote files that are old, wrong or not there yet
// ask nothing: a feeder may start after the monitor.
TEST(Open, HistoryFilesTheMonitorWouldReadWrongGetOneBoxOfTheChecksFindings) {
    const BinFolder bin;
    const FeedFolder good;
    const MisreadFolder headers(AddHeader);
    const MisreadFolder export_columns([](const fs::path& file) {
        if (file.filename() != "EURUSD.csv") return;
        WriteFile(file, "12-21-2026,1.09882,1.10092,1.09822,1.09972\r\n" +
                            ReadFile(file).substr(std::string("12-21-2026,1.09000\r\n").size()));
    });
    // The first 12 of the 14 header findings, and a line for the rest.
    std::string header_findings;
    for (const PairSlot& pair : PairTable) {
        if (pair.index == 12) break;
        header_findings += "\n" + HistoryFileName(pair.index) +
                           " line 1: \"Date,Close\" is not a price: the Reference Day list will "
                           "be empty";
    }
    const std::string export_finding =
        "EURUSD.csv line 1: \"12-21-2026,1.09882,1.10092,1.09822,1.09972\" looks like "
        "Date,Open,High,Low,Close: the monitor takes the Open, 1.09882, as the close, not the "
        "Close, 1.09972";
    const auto box_text = [](const FeedFolder& feed, const std::string& findings) {
        return "In " + feed.Path().string() + " the monitor would read the history files wrong:\n" +
               findings + "\n\nIs this the feed folder?";
    };
    const std::string headers_box =
        box_text(headers, header_findings + "\n(and 2 more: halyard-check lists them all)");

    const struct {
        const char* what;
        const MisreadFolder& feed;
        QString answer;
        std::string box;
        bool started_here;  // else in the good folder, chosen next, or nowhere on Cancel
    } cases[] = {
        {"headers, and another folder chosen", headers, kAnother, headers_box, false},
        {"headers, opened anyway", headers, "Open Anyway", headers_box, true},
        {"an export's columns, opened anyway", export_columns, "Open Anyway",
         box_text(export_columns, "\n" + export_finding), true},
        {"an export's columns, and the user gives up", export_columns, "Cancel",
         box_text(export_columns, "\n" + export_finding), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetSavedFolder();
        for (const fs::path& dir : {c.feed.Path(), good.Path()}) {
            fs::remove(dir / "monitor-started");
        }
        std::string box;
        {
            std::deque<Answers::Step> steps{Choose(c.feed), AnswerBox(box, c.answer)};
            if (c.answer == kAnother) steps.push_back(Choose(good));
            Answers answers(std::move(steps));
            EXPECT_EQ(open::RunLauncher(false, bin.QMonitor()), 0);
        }
        EXPECT_EQ(box, c.box);
        if (c.started_here) {
            EXPECT_EQ(c.feed.WaitForStart(), StartedIn(c.feed));
            EXPECT_EQ(open::SavedFeedFolder(), c.feed.Q());
        } else if (c.answer == kAnother) {
            EXPECT_EQ(good.WaitForStart(), StartedIn(good));
            EXPECT_EQ(c.feed.Started(), "");
            EXPECT_EQ(open::SavedFeedFolder(), good.Q());
        } else {
            EXPECT_EQ(c.feed.Started(), "");
            EXPECT_EQ(open::SavedFeedFolder(), "");
        }
    }

    // No quote file at all, and the history files as they should be: the
    // monitor starts without a word.
    ForgetSavedFolder();
    const FeedFolder no_quotes;
    for (const PairSlot& pair : PairTable) fs::remove(no_quotes.Path() / QuoteFileName(pair.index));
    {
        Answers answers({Choose(no_quotes)});
        EXPECT_EQ(open::RunLauncher(false, bin.QMonitor()), 0);
    }
    EXPECT_EQ(no_quotes.WaitForStart(), StartedIn(no_quotes));
}

// A remembered folder that cannot serve is said so in words before the
// dialog opens; a folder that cannot be read is said to be so, not to lack
// its files, whether remembered or chosen.
TEST(Open, AFolderThatCannotServeIsSaidSoInWords) {
    const BinFolder bin;
    const FeedFolder good;
    const FeedFolder locked;
    fs::permissions(locked.Path(), fs::perms::none);
    const std::string locked_path = locked.Path().string();
    const support::TempFolder files("files");
    WriteFile(files.Path() / "feed", "not a folder\n");
    const QString plain_file = QString::fromStdString((files.Path() / "feed").string());

    const struct {
        const char* what;
        QString remembered;  // "" to choose the folder in the dialog first
        std::string box;
    } cases[] = {
        {"a remembered file", plain_file,
         "The remembered feed folder " + plain_file.toStdString() +
             " is not a folder. Choose the feed folder."},
        {"a remembered folder that cannot be read", locked.Q(),
         "The remembered feed folder " + locked_path +
             " cannot be read (Permission denied). Choose the feed folder."},
        {"a chosen folder that cannot be read", "",
         locked_path + " cannot be read (Permission denied)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetSavedFolder();
        open::SaveFeedFolder(c.remembered);
        fs::remove(good.Path() / "monitor-started");
        std::string box;
        {
            const test::WithoutFileAccessOverride user;
            std::deque<Answers::Step> steps{AnswerBox(box, "OK"), Choose(good)};
            if (c.remembered.isEmpty()) steps.push_front(Choose(locked));
            Answers answers(std::move(steps));
            EXPECT_EQ(open::RunLauncher(false, bin.QMonitor()), 0);
        }
        EXPECT_EQ(box, c.box);
        EXPECT_EQ(good.WaitForStart(), StartedIn(good));
        EXPECT_EQ(open::SavedFeedFolder(), good.Q());
    }
    fs::permissions(locked.Path(), fs::perms::owner_all);
}

// The installed program: it starts the halyard-monitor beside it, in the
// remembered folder, and answers --help and --version.
TEST(Open, TheProgramStartsTheMonitorBesideItInTheRememberedFolder) {
    ForgetSavedFolder();
    const BinFolder bin;
    fs::copy_file(HALYARD_OPEN, bin.Path() / "halyard-open");
    const FeedFolder feed;
    open::SaveFeedFolder(feed.Q());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(ConfigHome().string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString((bin.Path() / "halyard-open").string()), {});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(feed.WaitForStart(), StartedIn(feed));

    const struct {
        const char* argument;
        int exit_code;
        const char* out;  // the start of standard output
        const char* err;  // all of standard error
    } runs[] = {
        {"--help", 0, "Usage: halyard-open [--choose]\n", ""},
        {"--version", 0, "halyard-open ", ""},
        {"--bogus", 2, "", "halyard-open: unknown option '--bogus' (see --help)\n"},
    };
    for (const auto& run : runs) {
        program.start(QString::fromStdString((bin.Path() / "halyard-open").string()),
                      {run.argument});
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitCode(), run.exit_code) << run.argument;
        EXPECT_TRUE(program.readAllStandardOutput().startsWith(run.out)) << run.argument;
        EXPECT_EQ(program.readAllStandardError().toStdString(), run.err) << run.argument;
    }
}

TEST(Open, TheCommandLineTakesChooseHelpAndVersion) {
    const struct {
        std::vector<std::string_view> args;
        bool choose, help, version;
        const char* error;  // "" when the line is taken
    } cases[] = {
        {{}, false, false, false, ""},
        {{"--choose"}, true, false, false, ""},
        {{"--bogus", "--help"}, false, true, false, ""},
        {{"--version"}, false, false, true, ""},
        {{"--choose=1"}, false, false, false, "--choose takes no value"},
        {{"/home/trader/feed"},
         false,
         false,
         false,
         "unexpected argument '/home/trader/feed' (see --help)"},
    };
    for (const auto& c : cases) {
        const std::string name = testing::PrintToString(c.args);
        try {
            const open::Options options = open::ParseOptions(c.args);
            EXPECT_EQ(c.error, std::string()) << name;
            EXPECT_EQ(options.choose, c.choose) << name;
            EXPECT_EQ(options.help, c.help) << name;
            EXPECT_EQ(options.version, c.version) << name;
        } catch (const open::UsageError& error) {
            EXPECT_EQ(error.message, c.error) << name;
        }
    }
}

}  // namespace
}  // namespace halyard::test
