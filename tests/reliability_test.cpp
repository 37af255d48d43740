// Inputs the monitor cannot trust: quote files that a feeder rewrites in
// place while the ticks read them, history files that are missing, empty,
// directories, unreadable or huge when the program starts, and FIFOs named
// like either.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMessageBox>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "market/file_names.h"
#include "market/history.h"
#include "market/market_state.h"
#include "market/pairs.h"
#include "market/quotes.h"
#include "shared/shell_state.h"
#include "support.h"
#include "ui/window.h"

namespace halyard::test {
namespace {

namespace fs = std::filesystem;

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Writes a file the way a careless feeder does: truncated in place, then a
// few bytes per write, so that a reader can meet every state in between.
void WriteInPlace(const std::string& path, const std::string& text, std::minstd_rand& random) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = std::min<std::size_t>(1 + random() % 3, text.size() - at);
        if (::write(fd, text.data() + at, n) <= 0) break;
        at += n;
    }
    ::close(fd);
}

// A second thread that rewrites the 14 quote files as fast as it can. Now
// and then a file gets a reading the range test must refuse, is left
// empty, or is deleted and made anew (sometimes only on the next round).
class RacingFeeder {
  public:
    explicit RacingFeeder(const fs::path& dir) {
        for (const PairSlot& pair : PairTable) paths_[pair.index] = dir / QuoteFileName(pair.index);
        thread_ = std::thread([this] { Run(); });
    }
    ~RacingFeeder() { Stop(); }
    RacingFeeder(const RacingFeeder&) = delete;
    RacingFeeder& operator=(const RacingFeeder&) = delete;

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // How often the pair's file has been deleted so far.
    int Deletions(int pair) const { return deletions_[pair].load(); }
    // Every text written to the pair's file so far.
    std::set<std::string> Written(int pair) {
        const std::lock_guard<std::mutex> lock(written_mutex_);
        return written_[pair];
    }

  private:
    void Run() {
        std::minstd_rand random(20261221);
        while (!stop_) {
            for (int p = 0; p < kPairCount && !stop_; ++p) {
                const unsigned pick = random() % 40;
                if (pick < 2) {
                    ::unlink(paths_[p].c_str());
                    ++deletions_[p];
                    if (pick == 0) continue;  // stays away until the next round
                }
                const std::string text = Reading(p, pick, random);
                {
                    const std::lock_guard<std::mutex> lock(written_mutex_);
                    written_[p].insert(text);
                }
                WriteInPlace(paths_[p], text, random);
            }
        }
    }

    static std::string Reading(int pair, unsigned pick, std::minstd_rand& random) {
        switch (pick) {
            case 2:
                return "600.25\r\n";
            case 3:
                return "-1.25\r\n";
            case 4:
                return "0\r\n";
            case 5:
                return "500\r\n";
            case 6:
                return "";
            case 7:
                // Below 500, yet 500 once narrowed; the odd pairs get 500.0
                // instead, so that for them a quote of 500 can only come
                // from a reading that should have been refused.
                return pair % 2 ? "500.0\r\n" : "499.99999\r\n";
            case 8:
                return "12-21-2026,1.5\r\n";
            default:
                break;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.5f\r\n", kLevels[pair] + 0.0001 * (random() % 500));
        return text;
    }

    std::array<std::string, kPairCount> paths_;
    std::array<std::atomic<int>, kPairCount> deletions_{};
    std::mutex written_mutex_;
    std::array<std::set<std::string>, kPairCount> written_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The quotes a reader can take from the texts written to one file: an
// in-place writer leaves every prefix of a text in the file for a moment,
// and each prefix whose number passes the range test (above 0, below 500,
// before narrowing) gives one float.
std::set<float> Takeable(const std::set<std::string>& texts) {
    std::set<float> quotes;
    for (const std::string& text : texts) {
        for (std::size_t n = 0; n <= text.size(); ++n) {
            const double value = std::strtod(text.substr(0, n).c_str(), nullptr);
            if (value > 0 && value < 500) quotes.insert(static_cast<float>(value));
        }
    }
    return quotes;
}

TEST(RacingFeeder, TicksTakeOnlyQuotesInRangeAndGoOnThroughDeletedFiles) {
    // At least this many ticks, and on until every pair has taken a new
    // quote after its file was deleted; the bound only keeps a fault from
    // running forever.
    constexpr int kTicks = 4000;
    constexpr int kTickBound = 400000;
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    ChooseDay(0);
    DispatchEvent(EventKind::ControlEvent, BuyButton, kClicked);  // the profit follows every tick

    std::array<float, kPairCount> last = Market.quotes;
    std::array<int, kPairCount> changes_after_deletion{};
    std::array<std::set<float>, kPairCount> taken;  // every quote a tick took
    const auto all_followed = [&] {
        return std::all_of(changes_after_deletion.begin(), changes_after_deletion.end(),
                           [](int n) { return n > 0; });
    };
    {
        RacingFeeder feeder(dir.Path());
        int t = 0;
        for (; t < kTickBound && (t < kTicks || !all_followed()); ++t) {
            std::array<int, kPairCount> deleted{};
            for (int p = 0; p < kPairCount; ++p) deleted[p] = feeder.Deletions(p);
            Tick();
            for (int p = 0; p < kPairCount; ++p) {
                const float quote = Market.quotes[p];
                if (SameBits(quote, last[p])) continue;
                ASSERT_TRUE(quote > 0 && quote <= 500)
                    << PairTable[p].symbol << " took " << quote << " at tick " << t;
                if (deleted[p] > 0) ++changes_after_deletion[p];
                last[p] = quote;
                taken[p].insert(quote);
            }
        }
        feeder.Stop();
        for (int p = 0; p < kPairCount; ++p) {
            // Nothing but what a prefix of a written text gives: no torn
            // mix of two texts, no refused reading, no 500 from "500".
            const std::set<float> takeable = Takeable(feeder.Written(p));
            for (float quote : taken[p]) {
                EXPECT_TRUE(takeable.count(quote))
                    << PairTable[p].symbol << " took " << quote
                    << ", which no prefix of a text written to its file gives";
            }
        }
        for (int p = 0; p < kPairCount; ++p) {
            EXPECT_GT(changes_after_deletion[p], 0)
                << PairTable[p].symbol << " stopped following its file once it was deleted ("
                << feeder.Deletions(p) << " deletions in " << t << " ticks)";
        }
    }

    // With the feeder gone: deleted files keep the last quotes, and files
    // made anew in place are followed at the next tick.
    for (int p = 0; p < kPairCount; ++p) dir.Remove(QuoteFileName(p));
    Tick();
    for (int p = 0; p < kPairCount; ++p) EXPECT_TRUE(SameBits(Market.quotes[p], last[p]));
    std::minstd_rand random(1);
    std::array<float, kPairCount> fresh{};
    for (int p = 0; p < kPairCount; ++p) {
        fresh[p] = 1.0625f + 0.125f * p;  // exact in binary, so exactly the stored quote
        char text[32];
        std::snprintf(text, sizeof text, "%.4f\r\n", fresh[p]);
        WriteInPlace((dir.Path() / QuoteFileName(p)).string(), text, random);
    }
    Tick();
    EXPECT_EQ(Market.quotes, fresh);
    EXPECT_NE(GetControlText(ProfitBox), "");
}

// ---- Bad history files at start-up

QComboBox* ReferenceDays() {
    return qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList));
}

// What start-up made of the files: the boxes, the end of the run and the
// Reference Day list.
void ExpectStartUp(const RunningProgram& program, const std::vector<int>& reported, int depth,
                   const std::string& what) {
    SCOPED_TRACE(what);
    const std::vector<SeenBox>& boxes = program.StartUpBoxes();
    ASSERT_EQ(boxes.size(), reported.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].text.toStdString(), std::string(PairTable[reported[i]].symbol) +
                                                   ".csv history file could not be opened.");
        EXPECT_EQ(boxes[i].caption, "File opening error");
        EXPECT_EQ(boxes[i].icon, QMessageBox::Critical);
    }
    EXPECT_EQ(Shell.RunningFlag, reported.empty() ? 1 : 0);
    EXPECT_EQ(Market.CommonDepth, depth);
    ASSERT_NE(ReferenceDays(), nullptr);
    EXPECT_EQ(ReferenceDays()->count(), depth + 1);
    for (const HistorySeries& series : Market.histories) {
        EXPECT_EQ(series[kHistoryLinesRead].date, "") << "more than 499 lines read";
    }
    EXPECT_EQ(LogDescriptions(), std::vector<std::string>{"Started DO Rizaziz"});
}

TEST(BadHistoryAtStartUp, EachMissingFileGivesOneBoxWithItsSymbolAndEndsTheRun) {
    for (const PairSlot& pair : PairTable) {
        TempWorkDir dir;
        WriteMarketFiles(dir);
        dir.Remove(HistoryFileName(pair.index));
        RunningProgram program;
        ExpectStartUp(program, {pair.index}, -1, std::string(pair.symbol) + " missing");
    }
}

// About 50 MB: far more lines than are read, or one line far longer than
// any text holds.
constexpr std::size_t kHugeSize = 50u << 20;

struct BadHistoryCase {
    const char* name;
    int pair;
    std::function<void(const TempWorkDir&, const std::string& file)> make;
    std::vector<int> reported;  // pairs whose box is shown
    int depth;                  // CommonDepth
};

TEST(BadHistoryAtStartUp, EmptyDirectoryAndHugeFileGiveTheRightBoxOrNone) {
    const BadHistoryCase cases[] = {
        {"empty file",
         AUDUSD,
         [](const TempWorkDir& d, const std::string& f) { d.Write(f, ""); },
         {},
         -1},
        {"directory of that name",
         USDCAD,
         [](const TempWorkDir& d, const std::string& f) {
             d.Remove(f);
             fs::create_directory(d.Path() / f);
         },
         {USDCAD},
         -1},
        {"50 MB of lines",
         EURUSD,
         [](const TempWorkDir& d, const std::string& f) {
             std::string text = HistoryText(499, 1.09);
             text.reserve(kHugeSize);
             while (text.size() < kHugeSize) text += "LATE-LINES,1.5\r\n";
             d.Write(f, text);
         },
         {},
         498},
    };
    for (const BadHistoryCase& c : cases) {
        TempWorkDir dir;
        WriteMarketFiles(dir, 600);
        c.make(dir, HistoryFileName(c.pair));
        RunningProgram program;
        ExpectStartUp(program, c.reported, c.depth, c.name);
    }
}

TEST(BadHistoryAtStartUp, HugeFirstLineIsCutTo255CharactersAndTheNextLinesStillCount) {
    TempWorkDir dir;
    WriteMarketFiles(dir, 600);
    std::string text = "12-21-2026,1.09";
    text.resize(kHugeSize, '7');
    text += "\r\n" + HistoryText(600, 1.09);
    dir.Write(HistoryFileName(EURUSD), text);
    RunningProgram program;
    const HistorySeries& series = Market.histories[EURUSD];
    // The line is cut at 255 characters: the close is 1.09 and 240 sevens.
    EXPECT_EQ(series[0].date, "12-21-2026");
    EXPECT_FLOAT_EQ(series[0].close, 1.0977778f);
    // The rest of the long line is dropped, and the next line is record 1.
    EXPECT_EQ(series[1].date, HistoryDate(0));
    EXPECT_EQ(series[498].date, HistoryDate(497));
    EXPECT_EQ(series[499].date, "");
    EXPECT_EQ(series[499].close, 0.0f);
    ASSERT_NE(ReferenceDays(), nullptr);
    ASSERT_EQ(ReferenceDays()->count(), 499);
    EXPECT_EQ(ReferenceDays()->itemText(0).toStdString(), "12-21-2026");
    EXPECT_EQ(ReferenceDays()->itemText(498).toStdString(), HistoryDate(497));
}

// ---- A FIFO in place of a file

// Lets a reader that blocks on opening or reading a FIFO go on: once the
// deadline has passed, it opens the FIFO for writing and closes it again,
// over and over, and notes whether anyone was waiting on it then.
class FifoWatchdog {
  public:
    FifoWatchdog(fs::path fifo, std::chrono::milliseconds deadline)
        : fifo_(std::move(fifo)), thread_([this, deadline] { Run(deadline); }) {}
    ~FifoWatchdog() {
        stop_ = true;
        thread_.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;
    // Whether a reader was still blocked on the FIFO past the deadline.
    bool Released() const { return released_; }

  private:
    void Run(std::chrono::milliseconds deadline) {
        const auto due = std::chrono::steady_clock::now() + deadline;
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (std::chrono::steady_clock::now() < due) continue;
            // Succeeds only while the FIFO is open for reading somewhere.
            const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                released_ = true;
                ::close(fd);
            }
        }
    }

    fs::path fifo_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

// A FIFO named like a history or a quote file counts as a file that cannot
// be read: start-up and the ticks go on at once, with the box of a missing
// history file, or with the quote as it was.
TEST(FifoInPlaceOfAFile, StartUpAndTicksGoOnAndTheFifoCountsAsUnreadable) {
    const struct {
        const char* name;
        bool history;         // the FIFO is EURUSD.csv, else EURUSD_RT.csv
        bool after_start_up;  // made only after start-up, in place of the quote file
        bool no_quote;        // EURUSD's quote is 0 from start-up on
    } cases[] = {
        {"history file", true, false, false},
        {"quote file at start-up", false, false, true},
        {"quote file replaced while ticking", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkDir dir;
        WriteMarketFiles(dir);
        const std::string name = c.history ? HistoryFileName(EURUSD) : QuoteFileName(EURUSD);
        const fs::path fifo = dir.Path() / name;
        const auto make_fifo = [&] {
            dir.Remove(name);
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
        };
        if (!c.after_start_up) make_fifo();
        FifoWatchdog watchdog(fifo, std::chrono::seconds(5));
        {
            RunningProgram program;
            const float first = Market.quotes[EURUSD];
            if (c.no_quote) {
                EXPECT_EQ(first, 0.0f);
            } else {
                EXPECT_FLOAT_EQ(first, static_cast<float>(kLevels[EURUSD]));
            }
            if (c.history) {
                ExpectStartUp(program, {EURUSD}, -1, "a FIFO as EURUSD.csv");
            } else {
                EXPECT_TRUE(program.StartUpBoxes().empty());
                EXPECT_EQ(Shell.RunningFlag, 1);
                ChooseDay(0);
                if (c.after_start_up) make_fifo();
                for (int t = 0; t < 3; ++t) Tick();
            }
            EXPECT_TRUE(SameBits(Market.quotes[EURUSD], first)) << Market.quotes[EURUSD];
        }
        EXPECT_FALSE(watchdog.Released()) << "a read of the FIFO blocked past the deadline";
    }
}

TEST(BadHistoryAtStartUp, UnreadableFileIsReportedAsOneThatCannotBeOpened) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    const fs::path file = dir.Path() / HistoryFileName(GBPCHF);
    fs::permissions(file, fs::perms::none);
    WithoutFileAccessOverride as_a_user;
    const int probe = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "mode 000 is not enforced for this user (root whose file-access "
                        "capabilities cannot be dropped)";
    }
    RunningProgram program;
    ExpectStartUp(program, {GBPCHF}, -1, "mode 000");
}

}  // namespace
}  // namespace halyard::test
