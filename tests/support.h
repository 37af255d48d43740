// Shared test support: a temporary working directory with history and quote
// files, a driver that answers modal boxes, and the real window started as
// the program starts it.
#pragma once

#include <gtest/gtest.h>
#include <linux/capability.h>

#include <QString>
#include <QTimer>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "market/pairs.h"

namespace halyard::test {

// A fresh temporary folder that becomes the working directory for the life
// of the object; the previous directory is restored and the folder removed.
class TempWorkDir {
  public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    const std::filesystem::path& Path() const { return folder_.Path(); }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    void Remove(const std::string& name) const;
    std::vector<std::string> Files() const;

  private:
    support::TempFolder folder_{"test"};
    std::filesystem::path previous_;
};

// A history file of `lines` lines, newest first: a 10-character date, a
// comma and the close. Dates run back one day per line from 12-21-2026.
std::string HistoryText(int lines, double close, const std::string& line_end = "\r\n");
// The date text of line `line` (0-based) in HistoryText.
std::string HistoryDate(int line);

// Typical levels for the 14 pairs, in PairTable order.
extern const std::array<double, kPairCount> kLevels;

// Writes the 14 history files of `lines` lines at the typical levels and
// the 14 quote files at the same levels.
void WriteMarketFiles(const TempWorkDir& dir, int lines = 30);
// Writes one quote file with the given first line.
void WriteQuote(const TempWorkDir& dir, int pair, const std::string& text);

// What a modal box showed, as the driver found it.
struct SeenBox {
    QString caption;
    QString text;
    int icon = 0;  // QMessageBox::Icon
};

// Answers the modal boxes that open while it is armed: each is recorded and
// answered with the next button of the plan (QMessageBox::StandardButton
// values), or with its default button once the plan runs out. A box still
// open after the deadline is closed and the test fails.
class ModalDriver {
  public:
    explicit ModalDriver(std::vector<int> answers = {}, int deadline_ms = 5000);
    ~ModalDriver();
    const std::vector<SeenBox>& Seen() const { return seen_; }
    // Runs something that should open boxes; answers them meanwhile.
    void Run(const std::function<void()>& action);
    // Called before a box is answered (while it is open), e.g. to dispatch ticks.
    std::function<void()> while_open;

  private:
    void Poll();
    std::vector<int> answers_;
    std::vector<SeenBox> seen_;
    QTimer poll_timer_;
    int deadline_ms_;
    bool armed_ = false;
};

// Starts the program as main() does, in the current working directory,
// answering any boxes of start-up with OK; ShutDown() in the destructor.
// Resets every process-wide record first.
class RunningProgram {
  public:
    RunningProgram();
    ~RunningProgram();
    const std::vector<SeenBox>& StartUpBoxes() const { return boxes_; }

  private:
    std::vector<SeenBox> boxes_;
};

// The program started on 30-line files, closed again after the test.
class StartedWindow : public testing::Test {
  protected:
    struct Files {
        explicit Files(const TempWorkDir& dir) { WriteMarketFiles(dir); }
    };
    TempWorkDir dir_;
    Files files_{dir_};
    RunningProgram program_;
};

// Root opens a file of mode 000 all the same. Dropping the two file-access
// overrides from this thread's effective capabilities makes the open fail
// as it does for any user; they are raised again at the end of the scope.
class WithoutFileAccessOverride {
  public:
    WithoutFileAccessOverride();
    ~WithoutFileAccessOverride();
    WithoutFileAccessOverride(const WithoutFileAccessOverride&) = delete;
    WithoutFileAccessOverride& operator=(const WithoutFileAccessOverride&) = delete;

  private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// Log rows as the log list shows them, newest first: "description" only.
std::vector<std::string> LogDescriptions();

// Chooses Reference Day entry `index` as a user would (a selection change).
void ChooseDay(int index);
// Dispatches one tick of the one-second timer.
void Tick();

}  // namespace halyard::test
