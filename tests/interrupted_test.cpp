// Nothing lost and nothing stuck: a recording that meets a full disk, or a
// recorder stopped mid-write, still replays up to its last whole line.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "common/dates.h"
#include "common/file_set.h"
#include "common/files.h"
#include "common/recording.h"
#include "common/stop_signals.h"
#include "feeder_program.h"
#include "market/file_names.h"
#include "market/pairs.h"
#include "study/out_folder.h"
#include "support.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace test;

// A price text that changes with every step.
std::string PriceAt(int pair, int step) {
    char price[32];
    std::snprintf(price, sizeof price, "%.5f", kLevels[pair] * (1 + 1e-5 * (step % 9000)));
    return price;
}

void WriteFeed(const fs::path& feed, int step) {
    for (const PairSlot& pair : PairTable) {
        common::WriteQuoteFile(feed.string(), pair.index, PriceAt(pair.index, step));
    }
}

// Lines recorded a few seconds before: more bytes than the feeder's own
// output lines, which the file size limit bounds too.
std::string EarlierLines() {
    const std::int64_t start = common::UtcNowMs() - 5000;
    std::string text;
    for (int s = 0; s < 12; ++s)
        text += common::RecordingLine(start + s, EURUSD, "1.0900" + std::to_string(s % 10));
    return text;
}

// Records `feed` into `file`, EURUSD changing every millisecond or so,
// until the recorder stops by itself.
Outcome RecordUntilItStops(const fs::path& feed, const fs::path& file, const StartLimits& limits) {
    WriteFeed(feed, 0);
    Program recorder({"--record", file.string(), "--dir", feed.string(), "--interval-ms", "2"},
                     limits);
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    for (int step = 1; !recorder.Ended() && std::chrono::steady_clock::now() < give_up; ++step) {
        common::WriteQuoteFile(feed.string(), EURUSD, PriceAt(EURUSD, step));
        std::this_thread::sleep_for(1ms);
    }
    return recorder.Finish();
}

// What a recording stopped by a full disk must be: `earlier` and then
// whole lines only, within `room` bytes, replaying without a warning to
// the last EURUSD price in it.
void ExpectWholeAndPlayable(const TempWorkDir& work, const fs::path& file, const Outcome& run,
                            std::size_t room) {
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("halyard-feeder: cannot append to '" + file.string() + "': ", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find("the recording is kept up to its last whole batch"), std::string::npos)
        << run.err;
    const std::string bytes = ReadAll(file);
    EXPECT_LE(bytes.size(), room);
    ASSERT_TRUE(bytes.ends_with("\r\n"))
        << bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), 80));
    std::string last_eurusd;
    for (const Recorded& quote : ParseRecording(bytes)) {
        if (quote.symbol == "EURUSD") last_eurusd = quote.price;
    }
    const fs::path played = work.Path() / "played";
    fs::create_directories(played);
    const Outcome replay =
        RunFeeder({"--replay", file.string(), "--dir", played.string(), "--speed", "1000000"});
    EXPECT_EQ(replay.exit_code, 0) << replay.err;
    EXPECT_EQ(replay.err, "");
    EXPECT_EQ(ReadAll(played / QuoteFileName(EURUSD)), last_eurusd + "\r\n");
}

// The file size limit stands in for a full disk in any container: the
// batch that meets it, refused outright or written in part, is cut back.
TEST(FullDisk, ARecordingThatMeetsTheFileSizeLimitKeepsItsWholeBatches) {
    const struct {
        const char* what;
        std::size_t room;  // bytes allowed past the earlier lines
        bool earlier_kept_alone;
    } cases[] = {
        {"the first batch refused at the limit", 0, true},
        {"the first batch written in part", 100, true},
        {"a later batch written in part or refused", 1500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir work;
        const fs::path feed = work.Path() / "feed", file = work.Path() / "feed.rec";
        fs::create_directory(feed);
        const std::string earlier = EarlierLines();
        WriteAll(file, earlier);
        const std::size_t limit = earlier.size() + c.room;
        const Outcome run = RecordUntilItStops(feed, file, StartLimits{limit});
        ExpectWholeAndPlayable(work, file, run, limit);
        const std::string bytes = ReadAll(file);
        EXPECT_EQ(bytes.substr(0, earlier.size()), earlier);
        if (c.earlier_kept_alone) {
            EXPECT_EQ(bytes, earlier);
        } else {
            EXPECT_GT(bytes.size(), earlier.size() + 14 * 30) << "the first batch was kept";
        }
    }
}

// A real full disk: a tmpfs of two pages, where mounting one is allowed.
TEST(FullDisk, ARecordingOnAFullFileSystemKeepsItsWholeBatches) {
    TempWorkDir work;
    const fs::path feed = work.Path() / "feed", small = work.Path() / "small";
    fs::create_directory(feed);
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    }
    const fs::path file = small / "feed.rec";
    const Outcome run = RecordUntilItStops(feed, file, {});
    ExpectWholeAndPlayable(work, file, run, 8192);
    EXPECT_TRUE(run.err.find(std::strerror(ENOSPC)) != std::string::npos ||
                run.err.find("could be written") != std::string::npos)
        << run.err;
    ::umount2(small.c_str(), MNT_DETACH);
}

// ------------------------------------------------------------ a cut line

// A recording whose last line was cut short (no line end, not a whole
// quote line) plays up to it with one warning naming the line left out; a
// cut line anywhere else, or one with its line end, is still refused.
TEST(CutLine, ACutLastLineIsLeftOutWithOneWarningAndACutLineElsewhereRefused) {
    const std::string good =
        "2026-03-09T14:00:00.000Z,EURUSD,1.09000\r\n"
        "2026-03-09T14:00:01.000Z,EURUSD,1.09010\r\n";
    const struct {
        const char* what;
        std::string recording;
        int exit_code;
        int line;            // the line named, 0 for none
        const char* eurusd;  // the price played when played
    } cases[] = {
        {"cut in its time", good + "2026-03-09T14:00:0", 0, 3, "1.09010"},
        {"cut after the symbol", good + "2026-03-09T14:00:02.000Z,EURUSD,", 0, 3, "1.09010"},
        {"cut in the symbol", good + "2026-03-09T14:00:02.000Z,EUR", 0, 3, "1.09010"},
        {"a whole last line without a line end", good + "2026-03-09T14:00:02.000Z,EURUSD,1.1", 0, 0,
         "1.1"},
        {"a cut line with its line end", good + "2026-03-09T14:00:0\r\n", 2, 3, ""},
        {"a cut line before the last", good + "2026-03-09T14:00:0\n" + good, 2, 3, ""},
        {"a cut line alone", "2026-03-09T14:00:0", 2, 1, ""},
        {"a bad line before a cut last line",
         good + "2026-03-09T14:00:0\r\n" + "2026-03-09T14:00:0", 2, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir work;
        const fs::path feed = work.Path() / "feed";
        fs::create_directory(feed);
        const std::string file = (work.Path() / "cut.rec").string();
        WriteAll(file, c.recording);
        const Outcome replay =
            RunFeeder({"--replay", file, "--dir", feed.string(), "--speed", "1000000"});
        EXPECT_EQ(replay.exit_code, c.exit_code) << replay.err;
        const std::string named = file + ", line " + std::to_string(c.line) + ": ";
        if (c.exit_code == 0) {
            EXPECT_EQ(replay.err, c.line == 0 ? std::string()
                                              : "halyard-feeder: warning: " + named +
                                                    "the last line is cut short (no line end) "
                                                    "and is left out\n");
            EXPECT_EQ(ReadAll(feed / QuoteFileName(EURUSD)), std::string(c.eurusd) + "\r\n");
        } else {
            // A cut line alone: warned of, and then the recording is empty.
            EXPECT_NE(replay.err.find("halyard-feeder: " + named), std::string::npos) << replay.err;
            EXPECT_TRUE(fs::is_empty(feed));
        }
    }
}

// A recorder stopped mid-write left a cut line: the next run into the same
// file cuts it off, with one warning, before it appends its own lines.
TEST(CutLine, TheRecorderCutsOffALineLeftCutBeforeItAppends) {
    TempWorkDir work;
    const fs::path feed = work.Path() / "feed", played = work.Path() / "played";
    fs::create_directory(feed);
    fs::create_directory(played);
    const fs::path file = work.Path() / "feed.rec";
    const std::string earlier = EarlierLines();
    const std::string cut = "2026-03-09T14:00:02.000Z,EURU";
    for (const char* line_end : {"", "\r"}) {
        SCOPED_TRACE(*line_end ? "ended by a CR" : "no line end");
        WriteAll(file, earlier + cut + line_end);
        WriteFeed(feed, 1);
        Program recorder({"--record", file.string(), "--dir", feed.string(), "--interval-ms", "2"});
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        while (ParseRecording(ReadAll(file)).size() < 12 + 14 &&
               std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(2ms);
        }
        recorder.Signal(SIGINT);
        const Outcome run = recorder.Finish();
        EXPECT_EQ(run.exit_code, 0) << run.err;
        const std::string bytes = ReadAll(file);
        if (*line_end) {
            // A CR ends a line: nothing to cut, and the line stays a mistake.
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(bytes.substr(0, earlier.size() + cut.size() + 1), earlier + cut + "\r");
            continue;
        }
        EXPECT_EQ(run.err, "halyard-feeder: warning: '" + file.string() +
                               "' ended in a line cut short; cut back to its last line end, "
                               "leaving out " +
                               std::to_string(cut.size()) + " bytes\n");
        EXPECT_EQ(bytes.substr(0, earlier.size()), earlier);
        EXPECT_EQ(ParseRecording(bytes).size(), Lines(bytes).size());
        const Outcome replay =
            RunFeeder({"--replay", file.string(), "--dir", played.string(), "--speed", "1000000"});
        EXPECT_EQ(replay.exit_code, 0) << replay.err;
        EXPECT_EQ(replay.err, "");
        EXPECT_EQ(ReadAll(played / QuoteFileName(GBPUSD)), PriceAt(GBPUSD, 1) + "\r\n");
    }
}

// The study's day reads a cut session the same way.
TEST(CutLine, TheStudysDayLeavesOutACutLastLineWithOneWarning) {
    TempWorkDir work;
    WriteMarketFiles(work);
    std::string session;
    const std::int64_t start = 1797431400000;  // 2026-12-16 14:30 UTC
    for (int second = 0; second < 3; ++second) {
        for (const PairSlot& pair : PairTable) {
            session += common::RecordingLine(start + second * 1000, pair.index,
                                             PriceAt(pair.index, second));
        }
    }
    const std::string file = (work.Path() / "cut.rec").string();
    WriteAll(file, session + "2026-12-16T14:30:03.0");
    const Outcome day =
        test::Run(HALYARD_STUDY, {"day", "--history", ".", "--session", file, "--out", "out"});
    EXPECT_EQ(day.exit_code, 0) << day.err;
    EXPECT_EQ(day.err, "halyard-study: warning: " + file + ", line " +
                           std::to_string(3 * kPairCount + 1) +
                           ": the last line is cut short (no line end) and is left out\n");
    EXPECT_EQ(Lines(ReadAll(work.Path() / "out" / "ticks.csv")).size(), 1u + 3);
}

// ------------------------------------------------------------ the study stopped

// A session of the 14 pairs quoted every 2 s for `hours` hours: long
// enough that a run can be caught while it writes.
std::string Session(int hours) {
    const std::int64_t start = 1797431400000;  // 2026-12-16 14:30 UTC
    std::string text;
    for (int second = 0; second < hours * 3600; second += 2) {
        for (const PairSlot& pair : PairTable) {
            text += common::RecordingLine(start + second * 1000, pair.index,
                                          PriceAt(pair.index, second / 2 + pair.index));
        }
    }
    return text;
}

// The names in `dir` a run into `dir`/out makes beside it.
std::vector<std::string> Beside(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".out")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Waits for a run's temporary folder beside `dir`/out and then stops the
// run where it is (SIGSTOP), so that what follows meets it mid-run.
fs::path CatchMidRun(const fs::path& dir, ChildProcess& run) {
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < give_up && !run.Ended()) {
        for (const std::string& name : Beside(dir)) {
            if (name != ".out.lock") {
                run.Signal(SIGSTOP);
                return dir / name;
            }
        }
        std::this_thread::sleep_for(1ms);
    }
    ADD_FAILURE() << "no temporary folder was seen";
    return {};
}

std::map<std::string, std::string> FilesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = ReadAll(entry.path());
    }
    return files;
}

std::vector<std::string> DayArgs(const fs::path& dir, const std::string& session) {
    return {"day",   "--history",           dir.string(), "--session", (dir / session).string(),
            "--out", (dir / "out").string()};
}

// Stopped by SIGTERM or SIGINT: the temporary folder removed, one line
// said, OUT_DIR as it was, and the run ends by that signal.
TEST(StoppedStudy, AStopRemovesTheTemporaryFolderAndEndsByTheSignal) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        TempWorkDir work;
        WriteMarketFiles(work);
        WriteAll(work.Path() / "short.rec", Session(1));
        WriteAll(work.Path() / "long.rec", Session(8));
        ASSERT_EQ(test::Run(HALYARD_STUDY, DayArgs(work.Path(), "short.rec")).exit_code, 0);
        const std::map<std::string, std::string> before = FilesIn(work.Path() / "out");
        ChildProcess run(HALYARD_STUDY, DayArgs(work.Path(), "long.rec"));
        const fs::path temporary = CatchMidRun(work.Path(), run);
        run.Signal(signal);
        run.Signal(SIGCONT);
        const Outcome stopped = run.Finish();
        EXPECT_EQ(stopped.exit_code, -1);
        EXPECT_EQ(stopped.signal, signal) << stopped.err;
        EXPECT_EQ(stopped.err, std::string("halyard-study: stopped by ") +
                                   (signal == SIGTERM ? "SIGTERM" : "SIGINT") + "; removed '" +
                                   temporary.string() + "'\n");
        EXPECT_EQ(FilesIn(work.Path() / "out"), before);
        EXPECT_EQ(Beside(work.Path()), std::vector<std::string>{});
    }
}

// A run killed outright leaves its temporary folder; the next run into the
// same OUT_DIR finds its lock free and removes it.
TEST(StoppedStudy, TheNextRunRemovesWhatAKilledRunLeft) {
    TempWorkDir work;
    WriteMarketFiles(work);
    WriteAll(work.Path() / "short.rec", Session(1));
    WriteAll(work.Path() / "long.rec", Session(8));
    ChildProcess run(HALYARD_STUDY, DayArgs(work.Path(), "long.rec"));
    const fs::path temporary = CatchMidRun(work.Path(), run);
    run.Signal(SIGKILL);
    EXPECT_EQ(run.Finish().signal, SIGKILL);
    EXPECT_TRUE(fs::is_directory(temporary));
    const Outcome next = test::Run(HALYARD_STUDY, DayArgs(work.Path(), "short.rec"));
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_EQ(Beside(work.Path()), std::vector<std::string>{});
    // A tick a second from the first quote to the last, and the header.
    EXPECT_EQ(Lines(ReadAll(work.Path() / "out" / "ticks.csv")).size(), 3600u);
}

// Two runs into one OUT_DIR at once: the second is refused at its start,
// naming the lock, and writes nothing; the first's result is whole.
TEST(StoppedStudy, ASecondRunIntoAnOutDirBeingWrittenIsRefused) {
    TempWorkDir work;
    WriteMarketFiles(work);
    WriteAll(work.Path() / "short.rec", Session(1));
    WriteAll(work.Path() / "long.rec", Session(8));
    ChildProcess first(HALYARD_STUDY, DayArgs(work.Path(), "long.rec"));
    const fs::path temporary = CatchMidRun(work.Path(), first);
    const std::vector<std::string> names = work.Files();
    const std::map<std::string, std::string> inside = FilesIn(temporary);
    const Outcome second = test::Run(HALYARD_STUDY, DayArgs(work.Path(), "short.rec"));
    EXPECT_EQ(second.exit_code, 1);
    const std::string out = (work.Path() / "out").string();
    EXPECT_EQ(second.err, "halyard-study: --out '" + out +
                              "': another run is writing it (it holds '" +
                              (work.Path() / ".out.lock").string() + "')\n");
    EXPECT_EQ(work.Files(), names);
    EXPECT_EQ(FilesIn(temporary), inside);
    first.Signal(SIGCONT);
    const Outcome done = first.Finish();
    EXPECT_EQ(done.exit_code, 0) << done.err;
    EXPECT_EQ(Lines(ReadAll(work.Path() / "out" / "ticks.csv")).size(), 8u * 3600);
    EXPECT_TRUE(ReadAll(work.Path() / "out" / "report.html").ends_with("</html>\n"));
    EXPECT_EQ(Beside(work.Path()), std::vector<std::string>{});
}

// The finished folder takes OUT_DIR's place by one exchange when OUT_DIR is
// there, by one rename when it is not, and by two renames only where the
// file system refuses the exchange.
TEST(OutFolderSwap, SaysWhichWayTheResultsTookTheirPlace) {
    using study::Swap;
    const struct {
        const char* what;
        bool earlier;  // results there before
        int (*exchange)(const char*, const char*);
        Swap swap;
    } cases[] = {
        {"no OUT_DIR yet", false, nullptr, Swap::Renamed},
        {"earlier results", true, nullptr, Swap::Exchanged},
        {"a file system without exchanges", true,
         +[](const char*, const char*) {
             errno = EINVAL;
             return -1;
         },
         Swap::TwoRenames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir work;
        const fs::path out = work.Path() / "out";
        if (c.earlier) {
            fs::create_directory(out);
            WriteAll(out / "rows.csv", "earlier");
            WriteAll(out / "ticks.csv", "earlier");
        }
        {
            study::OutFolder folder(out.string());
            folder.Write("rows.csv", "new");
            EXPECT_EQ(folder.Commit(c.exchange), c.swap);
        }
        EXPECT_EQ(FilesIn(out), (std::map<std::string, std::string>{{"rows.csv", "new"}}));
        EXPECT_EQ(work.Files(), std::vector<std::string>{"out"});
    }
}

// ------------------------------------------------------------ the import stopped

// Minute bars for the 14 pairs in the UTC form, every minute for 20 days
// up to the session of 2026-03-10: an import reads them for a while.
void WriteManyBars(const fs::path& folder) {
    fs::create_directories(folder);
    const std::int64_t from = *common::ParseTimeArgument("2026-02-18T00:00") / 1000;
    const std::int64_t to = *common::ParseTimeArgument("2026-03-10T20:00") / 1000;
    for (const PairSlot& pair : PairTable) {
        std::string text;
        for (std::int64_t t = from; t <= to; t += 60) {
            const std::string time = common::UtcTimeText(t * 1000);
            const std::string price = PriceAt(pair.index, static_cast<int>((t - from) / 60));
            text += time.substr(0, 10) + " " + time.substr(11, 5) + "," + price + "," + price +
                    "," + price + "," + price + "\n";
        }
        WriteAll(folder / (std::string(pair.symbol) + ".csv"), text);
    }
}

// Whether a process has a file of `folder` open.
bool HasOpenIn(pid_t pid, const fs::path& folder) {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const fs::path target = fs::read_symlink(fd.path(), error);
        if (!error && target.string().starts_with(folder.string() + "/")) return true;
    }
    return false;
}

// Stopped while it reads the bars, the import ends by the signal within a
// second, having written nothing.
TEST(StoppedImport, AStopWhileTheBarsAreReadEndsItWritingNothing) {
    TempWorkDir work;
    const fs::path bars = work.Path() / "bars", feed = work.Path() / "feed";
    WriteManyBars(bars);
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        fs::create_directory(feed);
        const fs::path out = work.Path() / "day.rec";
        Program import({"--import-m1", bars.string(), "--dir", feed.string(), "--day", "2026-03-10",
                        "--out", out.string()});
        const auto give_up = std::chrono::steady_clock::now() + 20s;
        while (!import.Ended() && !HasOpenIn(import.Pid(), bars) &&
               std::chrono::steady_clock::now() < give_up) {
            std::this_thread::yield();
        }
        import.Signal(SIGSTOP);
        ASSERT_FALSE(import.Ended()) << "the import ended before it could be stopped";
        import.Signal(signal);
        const auto stopped_at = std::chrono::steady_clock::now();
        import.Signal(SIGCONT);
        const Outcome stopped = import.Finish();
        EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, 1s);
        EXPECT_EQ(stopped.signal, signal) << stopped.err;
        EXPECT_EQ(stopped.err, std::string("halyard-feeder: stopped by ") +
                                   (signal == SIGTERM ? "SIGTERM" : "SIGINT") + "\n");
        EXPECT_TRUE(fs::is_empty(feed));
        EXPECT_EQ(work.Files(), (std::vector<std::string>{"bars", "feed"}));
        fs::remove(feed);
    }
    // Not stopped, it writes the whole set.
    fs::create_directory(feed);
    const Outcome whole = RunFeeder({"--import-m1", bars.string(), "--dir", feed.string(), "--day",
                                     "2026-03-10", "--out", (work.Path() / "day.rec").string()});
    EXPECT_EQ(whole.exit_code, 0) << whole.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(feed), fs::directory_iterator()), 14);
}

// Runs `steps` in a forked child that takes the stop signals as the
// import does; the signal that ended it (SIGALRM when nothing did).
int InChildTakingStops(const std::function<void()>& steps) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(10);
        common::TakeStopSignals("halyard-feeder");
        try {
            steps();
        } catch (...) {
            _exit(3);
        }
        for (;;) pause();  // until the stop ends it
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

// A set of files stopped before its renames leaves none of the new files
// and the old one as it was; stopped once the renames have begun, it is
// placed whole first.
TEST(StoppedImport, AFileSetTakesItsPlacesWholeOrNotAtAll) {
    TempWorkDir work;
    const std::vector<std::string> names = {"EURUSD.csv", "USDJPY.csv", "day.rec"};
    WriteAll(work.Path() / "USDJPY.csv", "old");
    const auto add_all = [&](common::FileSet& set) {
        for (const std::string& name : names) set.Add((work.Path() / name).string(), "new");
    };
    EXPECT_EQ(InChildTakingStops([&] {
                  common::FileSet set;
                  add_all(set);
                  kill(getpid(), SIGTERM);
                  for (;;) pause();
              }),
              SIGTERM);
    EXPECT_EQ(work.Files(), std::vector<std::string>{"USDJPY.csv"});
    EXPECT_EQ(ReadAll(work.Path() / "USDJPY.csv"), "old");

    EXPECT_EQ(InChildTakingStops([&] {
                  common::FileSet set;
                  add_all(set);
                  set.Place([] {
                      kill(getpid(), SIGTERM);
                      std::this_thread::sleep_for(50ms);  // the stop waits meanwhile
                  });
              }),
              SIGTERM);
    EXPECT_EQ(work.Files(), names);
    for (const std::string& name : names) EXPECT_EQ(ReadAll(work.Path() / name), "new") << name;
}

}  // namespace
}  // namespace halyard
