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
#include <algorithm>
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
    // Neither the folder nor the file may be written: a file the user may
    // write would be written in place. (As "nobody", root's file is not.)
    fs::permissions(log.dir.Path() / kSavedName,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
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

const fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
const fs::perms kOwnerWrites = kReadOnly | fs::perms::owner_write;
// Readable and searchable by all, writable by none.
const fs::perms kLockedFolder =
    kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// Every file under the folder but the market files, subfolders included,
// by relative name, with " -> TARGET" after a symbolic link (the folder's
// own path in a target written as DIR).
std::vector<std::string> Tree(const TempWorkDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
        const std::string name = entry.path().lexically_relative(dir.Path()).string();
        if (name.find(".csv") != std::string::npos) continue;
        if (!entry.is_symlink()) {
            names.push_back(name);
            continue;
        }
        std::string target = fs::read_symlink(entry).string();
        if (target.rfind(dir.Path().string(), 0) == 0) {
            target.replace(0, dir.Path().string().size(), "DIR");
        }
        names.push_back(name + " -> " + target);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A save name that is a symbolic link writes the file the link names: the
// link stays, its target takes the log and keeps its permission bits; a
// target that may not be written, or is no plain file, is not replaced.
TEST(EventLog, SaveThroughASymbolicLinkWritesItsTarget) {
    const std::string saved = "01-02-2026,03:04:05,one\r\n";
    struct Case {
        const char* name;
        void (*arrange)(const TempWorkDir& dir);
        const char* target;  // the file that takes the log; "" when the save fails
        std::vector<std::string> tree;
    };
    const Case cases[] = {
        {"to a file beside it",
         [](const TempWorkDir& dir) {
             dir.Write("kept.txt", "earlier\r\n");
             fs::permissions(dir.Path() / "kept.txt", kOwnerWrites);
             fs::create_symlink("kept.txt", dir.Path() / kSavedName);
         },
         "kept.txt",
         {kSavedName + " -> kept.txt", "kept.txt"}},
        {"by a full path into another folder, through a second link",
         [](const TempWorkDir& dir) {
             fs::create_directory(dir.Path() / "logs");
             dir.Write("logs/kept.txt", "earlier\r\n");
             fs::create_symlink(dir.Path() / "logs" / "kept.txt", dir.Path() / "logs" / "link");
             fs::create_symlink("logs/link", dir.Path() / kSavedName);
         },
         "logs/kept.txt",
         {kSavedName + " -> logs/link", "logs", "logs/kept.txt", "logs/link -> DIR/logs/kept.txt"}},
        {"to a file not there yet",
         [](const TempWorkDir& dir) { fs::create_symlink("new.txt", dir.Path() / kSavedName); },
         "new.txt",
         {kSavedName + " -> new.txt", "new.txt"}},
        {"to a file the user may not write",
         [](const TempWorkDir& dir) {
             dir.Write("kept.txt", "earlier\r\n");
             fs::permissions(dir.Path() / "kept.txt", kReadOnly);
             fs::create_symlink("kept.txt", dir.Path() / kSavedName);
         },
         "",
         {kSavedName + " -> kept.txt", "kept.txt"}},
        {"to a folder",
         [](const TempWorkDir& dir) {
             fs::create_directory(dir.Path() / "logs");
             fs::create_symlink("logs", dir.Path() / kSavedName);
         },
         "",
         {kSavedName + " -> logs", "logs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyLog log;
        AddLogRow("one");
        c.arrange(log.dir);
        const bool existed = log.dir.Exists(c.target[0] ? c.target : "kept.txt");
        const fs::perms mode =
            existed
                ? fs::status(log.dir.Path() / (c.target[0] ? c.target : "kept.txt")).permissions()
                : fs::perms::none;
        std::vector<SeenBox> boxes;
        {
            WithoutFileAccessOverride as_a_user;
            boxes = Save();
        }
        EXPECT_EQ(Tree(log.dir), c.tree);
        EXPECT_TRUE(fs::is_symlink(log.dir.Path() / kSavedName));
        if (c.target[0]) {
            ExpectOneBox(boxes, "Complete", "Log file creation complete.");
            EXPECT_EQ(log.dir.Read(c.target), saved);
            if (existed) {
                EXPECT_EQ(fs::status(log.dir.Path() / c.target).permissions(), mode);
            }
        } else {
            ExpectOneBox(boxes, "Failed", "File write failed.");
            if (log.dir.Exists("kept.txt") && !fs::is_directory(log.dir.Path() / "kept.txt")) {
                EXPECT_EQ(log.dir.Read("kept.txt"), "earlier\r\n");
            }
        }
    }
}

// In a folder the user may not write, no temporary file can be made beside
// the saved file: one that the user may write is written in place, and a
// failure on the way is reported. None there, or one the user may not
// write, fails and leaves the folder as it was.
TEST(EventLog, SaveInAFolderTheUserMayNotWriteWritesTheFileInPlace) {
    struct Case {
        const char* name;
        bool earlier_file;
        fs::perms mode;
        bool write_fails;
        bool saved;
    };
    const Case cases[] = {
        {"a file the user may write", true, kOwnerWrites, false, true},
        {"no file of that name", false, kOwnerWrites, false, false},
        {"a file the user may not write", true, kReadOnly, false, false},
        {"a file the user may write, and the disk fills", true, kOwnerWrites, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyLog log;
        AddLogRow("one");
        if (c.earlier_file) WriteEarlierLog(log.dir, c.mode);
        fs::permissions(log.dir.Path(), kLockedFolder);
        if (c.write_fails) SetWriteFaultForTest([](std::size_t) { return false; });
        std::vector<SeenBox> boxes;
        {
            WithoutFileAccessOverride as_a_user;
            boxes = Save();
        }
        SetWriteFaultForTest(nullptr);
        fs::permissions(log.dir.Path(), fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(OtherFiles(log.dir), c.earlier_file ? std::vector<std::string>{kSavedName}
                                                      : std::vector<std::string>{});
        if (c.saved) {
            ExpectOneBox(boxes, "Complete", "Log file creation complete.");
            EXPECT_EQ(log.dir.Read(kSavedName), "01-02-2026,03:04:05,one\r\n");
            EXPECT_EQ(fs::status(log.dir.Path() / kSavedName).permissions(), c.mode);
        } else {
            ExpectOneBox(boxes, "Failed", "File write failed.");
            if (c.earlier_file && !c.write_fails) {
                EXPECT_EQ(log.dir.Read(kSavedName), "earlier\r\n");
            }
        }
    }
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
