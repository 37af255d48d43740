// The event log on the real log list: rows newest first with the clock's
// date and time, the saved file byte for byte, failed saves that leave an
// earlier file intact, and Clear Log answered No.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QMessageBox>
#include <QTableView>
#include <filesystem>

#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "log/event_log.h"
#include "log/file_writer.h"
#include "market/file_names.h"
#include "market/pairs.h"
#include "shared/clock.h"
#include "support.h"
#include "ui/window.h"

namespace halyard::test {
namespace {

namespace fs = std::filesystem;

constexpr ClockReading kSaveMoment{2026, 1, 2, 3, 4, 5};
const std::string kSavedName = "01-02-2026_0304.txt";

// A running program whose log holds only the rows a test adds, at the
// saving moment unless the test sets the clock.
struct EmptyLog {
    EmptyLog() {
        DeleteAllListRows(LogList);
        SetTestClock(kSaveMoment);
    }
    TempWorkDir dir;
    int files = (WriteMarketFiles(dir), 0);
    RunningProgram program;  // started once the files are there
};

// Save Log from the File menu; returns the boxes it showed.
std::vector<SeenBox> Save() {
    SetTestClock(kSaveMoment);
    ModalDriver driver;
    driver.Run([] { DispatchEvent(EventKind::MenuPick, SaveLogItem, 0); });
    return driver.Seen();
}

void ExpectOneBox(const std::vector<SeenBox>& boxes, const char* caption, const char* text) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption.toStdString(), caption);
    EXPECT_EQ(boxes[0].text.toStdString(), text);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
}

// The folder's files other than the 28 market files.
std::vector<std::string> OtherFiles(const TempWorkDir& dir) {
    std::vector<std::string> other;
    for (const std::string& name : dir.Files()) {
        if (name.find(".csv") == std::string::npos) other.push_back(name);
    }
    return other;
}

TEST(EventLog, AddsRowsNewestFirstWithTheClocksDateAndTime) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    SetTestClock(ClockReading{2025, 12, 31, 23, 59, 59});
    AddLogRow("first");
    SetTestClock(ClockReading{2026, 1, 1, 0, 0, 0});
    AddLogRow("second, with a comma");
    const char* const want[][3] = {{"01-01-2026", "00:00:00", "second, with a comma"},
                                   {"12-31-2025", "23:59:59", "first"}};
    ASSERT_EQ(GetListRowCount(LogList), 3);  // and "Started DO Rizaziz" below
    const QAbstractItemModel* shown = qobject_cast<QTableView*>(ControlWidget(LogList))->model();
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(GetListCellText(LogList, r, c), want[r][c]) << r << "," << c;
            EXPECT_EQ(shown->data(shown->index(r, c)).toString().toStdString(), want[r][c]);
        }
    }
    EXPECT_EQ(GetListCellText(LogList, 2, DescriptionColumn), "Started DO Rizaziz");
}

TEST(EventLog, RowTakesItsDateAndTimeFromOneReadingOfTheClock) {
    EmptyLog log;
    // Midnight passes between two readings of the clock.
    SetTestClockSteps({ClockReading{2025, 12, 31, 23, 59, 59}, ClockReading{2026, 1, 1, 0, 0, 0}});
    AddLogRow("last second of the year");
    AddLogRow("first second of the next");
    const char* const want[][2] = {{"01-01-2026", "00:00:00"}, {"12-31-2025", "23:59:59"}};
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(GetListCellText(LogList, r, DateColumn), want[r][0]) << r;
        EXPECT_EQ(GetListCellText(LogList, r, TimeColumn), want[r][1]) << r;
    }
}

TEST(EventLog, SavesEveryRowNewestFirstWithCrLfAndNoQuoting) {
    EmptyLog log;
    SetTestClock(ClockReading{2025, 12, 31, 23, 59, 58});
    AddLogRow("Started DO Rizaziz");
    AddLogRow("");
    SetTestClock(ClockReading{2025, 12, 31, 23, 59, 59});
    AddLogRow("a, b,c \"quoted\"");
    // Named after the saving moment, not after any row.
    ExpectOneBox(Save(), "Complete", "Log file creation complete.");
    EXPECT_EQ(OtherFiles(log.dir), std::vector<std::string>{kSavedName});
    EXPECT_EQ(log.dir.Read(kSavedName),
              "12-31-2025,23:59:59,a, b,c \"quoted\"\r\n"
              "12-31-2025,23:59:58,\r\n"
              "12-31-2025,23:59:58,Started DO Rizaziz\r\n");
    EXPECT_EQ(GetListRowCount(LogList), 3);  // saving leaves the log as it was
}

TEST(EventLog, SavesAnEmptyLogAsAnEmptyFile) {
    EmptyLog log;
    ExpectOneBox(Save(), "Complete", "Log file creation complete.");
    ASSERT_TRUE(log.dir.Exists(kSavedName));
    EXPECT_EQ(fs::file_size(log.dir.Path() / kSavedName), 0u);
}

TEST(EventLog, SavesAllOfALongLog) {
    // The old limit kept only the newest 1999 rows in the file.
    EmptyLog log;
    SetTestClock(ClockReading{2026, 1, 2, 3, 0, 0});
    std::string want;
    for (int i = 0; i < 2500; ++i) {
        AddLogRow("row " + std::to_string(i));
        want.insert(0, "01-02-2026,03:00:00,row " + std::to_string(i) + "\r\n");
    }
    ExpectOneBox(Save(), "Complete", "Log file creation complete.");
    EXPECT_TRUE(log.dir.Read(kSavedName) == want) << "the file is not the whole log";
    EXPECT_EQ(GetListRowCount(LogList), 2500);
}

TEST(EventLog, SecondSaveInTheSameMinuteReplacesTheFile) {
    EmptyLog log;
    AddLogRow("one");
    Save();
    AddLogRow("two");
    SetTestClock(ClockReading{2026, 1, 2, 3, 4, 59});
    ModalDriver driver;
    driver.Run([] { SaveLog(); });
    EXPECT_EQ(OtherFiles(log.dir), std::vector<std::string>{kSavedName});
    EXPECT_EQ(log.dir.Read(kSavedName), "01-02-2026,03:04:05,two\r\n01-02-2026,03:04:05,one\r\n");
}

// Bytes already written when the write fault stopped a save.
std::size_t stopped_after = 0;

// A failed save: "File write failed." and the earlier file of that name
// (or the directory in its place) exactly as it was, with nothing beside it.
TEST(EventLog, FailedSaveReportsAndLeavesTheEarlierFile) {
    struct Case {
        const char* name;
        void (*obstruct)(const TempWorkDir& dir);  // after an earlier file was saved
        bool earlier_file_kept;
    };
    const Case cases[] = {
        {"first write fails",
         [](const TempWorkDir&) { SetWriteFaultForTest([](std::size_t) { return false; }); }, true},
        {"write fails midway",
         [](const TempWorkDir&) {
             SetWriteFaultForTest([](std::size_t written) {
                 stopped_after = written;
                 return written == 0;
             });
         },
         true},
        {"a directory of that name",
         [](const TempWorkDir& dir) {
             dir.Remove(kSavedName);
             fs::create_directory(dir.Path() / kSavedName);
         },
         false},
        {"rename onto a non-empty directory",
         [](const TempWorkDir& dir) {
             dir.Remove(kSavedName);
             fs::create_directory(dir.Path() / kSavedName);
             dir.Write(kSavedName + "/inside", "x");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyLog log;
        // Enough rows for the writer to need more than one block.
        for (int i = 0; i < 2500; ++i) AddLogRow("earlier row " + std::to_string(i));
        Save();
        const std::string earlier = log.dir.Read(kSavedName);
        AddLogRow("later row");
        c.obstruct(log.dir);
        ExpectOneBox(Save(), "Failed", "File write failed.");
        SetWriteFaultForTest(nullptr);
        EXPECT_EQ(OtherFiles(log.dir), std::vector<std::string>{kSavedName});
        if (c.earlier_file_kept) {
            EXPECT_TRUE(log.dir.Read(kSavedName) == earlier) << "the earlier file changed";
        } else {
            EXPECT_TRUE(fs::is_directory(log.dir.Path() / kSavedName));
        }
        EXPECT_EQ(GetListRowCount(LogList), 2501);
    }
    EXPECT_GT(stopped_after, 0u);  // the midway case did write a first block
}

// Root writes through any permission; as root the save runs as "nobody".
class AsUnprivilegedUser {
  public:
    AsUnprivilegedUser() : was_root_(::geteuid() == 0) {
        if (was_root_) dropped_ = ::seteuid(65534) == 0;
    }
    ~AsUnprivilegedUser() {
        if (dropped_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    bool Ok() const { return !was_root_ || dropped_; }

  private:
    bool was_root_;
    bool dropped_ = false;
};

TEST(EventLog, SaveIntoAFolderWithoutWritePermissionFails) {
    EmptyLog log;
    AddLogRow("one");
    Save();
    const std::string earlier = log.dir.Read(kSavedName);
    AddLogRow("two");
    // Readable and searchable by all, writable by none.
    fs::permissions(log.dir.Path(), fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    std::vector<SeenBox> boxes;
    {
        AsUnprivilegedUser user;
        if (!user.Ok()) GTEST_SKIP() << "running as root and cannot switch to another user";
        boxes = Save();
    }
    fs::permissions(log.dir.Path(), fs::perms::owner_write, fs::perm_options::add);
    ExpectOneBox(boxes, "Failed", "File write failed.");
    EXPECT_EQ(log.dir.Read(kSavedName), earlier);
    EXPECT_EQ(OtherFiles(log.dir), std::vector<std::string>{kSavedName});
}

TEST(EventLog, ClearLogAnsweredNoLeavesEveryRow) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    SetTestClock(kSaveMoment);
    AddLogRow("kept");
    std::vector<std::array<std::string, 3>> before;
    for (int r = 0; r < GetListRowCount(LogList); ++r) {
        before.push_back({GetListCellText(LogList, r, 0), GetListCellText(LogList, r, 1),
                          GetListCellText(LogList, r, 2)});
    }
    ModalDriver driver({QMessageBox::No});
    driver.Run([] { DispatchEvent(EventKind::MenuPick, ClearLogItem, 0); });
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Seen()[0].caption, "Clear Log");
    EXPECT_EQ(driver.Seen()[0].text, "Are you sure you want to clear your log?");
    EXPECT_EQ(driver.Seen()[0].icon, QMessageBox::Question);
    ASSERT_EQ(GetListRowCount(LogList), static_cast<int>(before.size()));
    for (int r = 0; r < GetListRowCount(LogList); ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(GetListCellText(LogList, r, c), before[r][c]);
    }
}

}  // namespace
}  // namespace halyard::test

namespace halyard::test {
namespace {

// A saved log already there with the given mode and bytes.
void WriteEarlierLog(const TempWorkDir& dir, fs::perms mode) {
    dir.Write(kSavedName, "earlier\r\n");
    fs::permissions(dir.Path() / kSavedName, mode);
}

TEST(EventLog, SaveOverAFileTheUserMayNotWriteFailsAndLeavesIt) {
    EmptyLog log;
    AddLogRow("one");
    const fs::perms read_only =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    WriteEarlierLog(log.dir, read_only);
    std::vector<SeenBox> boxes;
    {
        WithoutFileAccessOverride as_a_user;
        const int probe = ::open((log.dir.Path() / kSavedName).c_str(), O_WRONLY | O_CLOEXEC);
        if (probe >= 0) {
            ::close(probe);
            GTEST_SKIP() << "mode 0444 is not enforced for this user (root whose file-access "
                            "capabilities cannot be dropped)";
        }
        boxes = Save();
    }
    ExpectOneBox(boxes, "Failed", "File write failed.");
    EXPECT_EQ(log.dir.Read(kSavedName), "earlier\r\n");
    EXPECT_EQ(fs::status(log.dir.Path() / kSavedName).permissions(), read_only);
    EXPECT_EQ(OtherFiles(log.dir), std::vector<std::string>{kSavedName});
}

TEST(EventLog, ReplacedFileKeepsItsPermissionBits) {
    EmptyLog log;
    AddLogRow("one");
    const fs::perms owner_and_group =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    WriteEarlierLog(log.dir, owner_and_group);
    ExpectOneBox(Save(), "Complete", "Log file creation complete.");
    EXPECT_EQ(log.dir.Read(kSavedName), "01-02-2026,03:04:05,one\r\n");
    EXPECT_EQ(fs::status(log.dir.Path() / kSavedName).permissions(), owner_and_group);
}

TEST(EventLog, DateBytesAboveAsciiShowAsLatin1AndAreSavedAsTheyStand) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    const std::string date =
        "12-21-20\xE9"
        "6";
    std::string history = HistoryText(30, kLevels[EURUSD]);
    history.replace(0, date.size(), date);
    dir.Write(HistoryFileName(EURUSD), history);
    RunningProgram program;
    SetTestClock(kSaveMoment);

    auto* list = qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemText(0), QString::fromUtf8("12-21-20\u00e96"));
    ChooseDay(0);
    EXPECT_EQ(GetControlText(ReferenceDayList), date);
    const std::string row = "New Reference date: " + date;
    EXPECT_EQ(GetListCellText(LogList, 0, DescriptionColumn), row);
    const QAbstractItemModel* shown = qobject_cast<QTableView*>(ControlWidget(LogList))->model();
    EXPECT_EQ(shown->data(shown->index(0, DescriptionColumn)).toString(),
              QString::fromUtf8("New Reference date: 12-21-20\u00e96"));

    ExpectOneBox(Save(), "Complete", "Log file creation complete.");
    const std::string saved = dir.Read(kSavedName);
    EXPECT_EQ(saved.substr(0, saved.find("\r\n")), "01-02-2026,03:04:05," + row);
}

}  // namespace
}  // namespace halyard::test
