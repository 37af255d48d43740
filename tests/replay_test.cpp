// Real data through the feeder: a recorded feed replays the same quotes at
// the same moments, minute bars make history files and a session, New
// York's trading day is found across the daylight-saving switch, bad input
// is refused before anything is written, and a frozen pair is left alone.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "feeder/dates.h"
#include "feeder/history.h"
#include "feeder/market_time.h"
#include "feeder/minute_bars.h"
#include "market/file_names.h"
#include "market/history.h"
#include "market/market_state.h"
#include "market/pairs.h"
#include "shared/shell_state.h"
#include "shared/version.h"
#include "support.h"

extern char** environ;

namespace halyard {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TempWorkDir;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The feeder run as a subprocess, its output in files beside the test's folder.
class Program {
  public:
    explicit Program(std::vector<std::string> args) {
        static int serial = 0;
        const std::string stem =
            (fs::temp_directory_path() /
             ("halyard-replay-" + std::to_string(getpid()) + "-" + std::to_string(++serial)))
                .string();
        out_ = stem + ".out";
        err_ = stem + ".err";
        args.insert(args.begin(), HALYARD_FEEDER);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (posix_spawn(&pid_, HALYARD_FEEDER, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = 0;
            ADD_FAILURE() << "cannot start " HALYARD_FEEDER;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::remove(out_.c_str());
        std::remove(err_.c_str());
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void Signal(int signal) const { kill(pid_, signal); }
    // Waits for the end and gives the exit code (-1 when it did not exit).
    int Finish(std::chrono::seconds deadline = 30s) {
        const auto give_up = std::chrono::steady_clock::now() + deadline;
        int status = 0;
        while (pid_ > 0 && waitpid(pid_, &status, WNOHANG) != pid_) {
            if (std::chrono::steady_clock::now() > give_up) {
                ADD_FAILURE() << "the feeder did not end in time";
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(2ms);
        }
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Out() const { return ReadAll(out_); }
    std::string Err() const { return ReadAll(err_); }

  private:
    pid_t pid_ = 0;
    std::string out_, err_;
};

struct Result {
    int exit_code;
    std::string out, err;
};

Result RunFeeder(const std::vector<std::string>& args) {
    Program program(args);
    const int code = program.Finish();
    return {code, program.Out(), program.Err()};
}

void WaitFor(const fs::path& path) {
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(path) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(fs::exists(path)) << path;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

struct Recorded {
    std::int64_t ms;
    std::string symbol, price;
};

std::vector<Recorded> ParseRecording(const std::string& text) {
    std::vector<Recorded> quotes;
    for (const std::string& line : Lines(text)) {
        const std::size_t a = line.find(','), b = line.find(',', a + 1);
        const std::optional<std::int64_t> ms = feeder::ParseRecordedTime(line.substr(0, a));
        EXPECT_TRUE(ms) << line;
        quotes.push_back({ms.value_or(0), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return quotes;
}

// ------------------------------------------------------------ round trip

TEST(FeederReplay, ARecordedFeedReplaysTheSameQuotesAtTheSameMoments) {
    TempWorkDir work;
    const fs::path live = work.Path() / "live", played = work.Path() / "played";
    fs::create_directory(live);
    fs::create_directory(played);
    const std::string first = (work.Path() / "first.rec").string();
    const std::string second = (work.Path() / "second.rec").string();

    // Two seconds of the demo walk, read every 5 ms.
    {
        Program recorder({"--record", first, "--dir", live.string(), "--interval-ms", "5"});
        WaitFor(first);
        const Result demo = RunFeeder(
            {"--dir", live.string(), "--days", "5", "--interval-ms", "100", "--ticks", "20"});
        ASSERT_EQ(demo.exit_code, 0) << demo.err;
        std::this_thread::sleep_for(50ms);
        recorder.Signal(SIGINT);
        ASSERT_EQ(recorder.Finish(), 0) << recorder.Err();
        EXPECT_EQ(recorder.Err(), "");
    }
    // Played at speed 1 into an empty folder while that is recorded too.
    {
        Program recorder({"--record", second, "--dir", played.string(), "--interval-ms", "5"});
        WaitFor(second);
        const Result replay = RunFeeder({"--replay", first, "--dir", played.string()});
        ASSERT_EQ(replay.exit_code, 0) << replay.err;
        std::this_thread::sleep_for(50ms);
        recorder.Signal(SIGTERM);
        ASSERT_EQ(recorder.Finish(), 0) << recorder.Err();
    }
    const std::vector<Recorded> a = ParseRecording(ReadAll(first));
    const std::vector<Recorded> b = ParseRecording(ReadAll(second));
    // The first reading and 20 ticks, each moving most of the 14 pairs.
    ASSERT_GT(a.size(), 14u * 10);
    ASSERT_EQ(a.size(), b.size());
    // Each pair's quotes, with their offsets from the first line. (Two
    // pairs changed within one reading interval may be read in either
    // order, so the order is compared pair by pair.)
    const auto by_pair = [](const std::vector<Recorded>& quotes) {
        std::map<std::string, std::vector<std::pair<std::int64_t, std::string>>> pairs;
        for (const Recorded& q : quotes) pairs[q.symbol].push_back({q.ms - quotes[0].ms, q.price});
        return pairs;
    };
    const auto live_pairs = by_pair(a), played_pairs = by_pair(b);
    ASSERT_EQ(live_pairs.size(), std::size_t{kPairCount});
    std::vector<std::int64_t> drifts;
    for (const auto& [symbol, live_quotes] : live_pairs) {
        SCOPED_TRACE(symbol);
        const auto& played_quotes = played_pairs.at(symbol);
        ASSERT_EQ(live_quotes.size(), played_quotes.size());
        for (std::size_t i = 0; i < live_quotes.size(); ++i) {
            ASSERT_EQ(live_quotes[i].second, played_quotes[i].second) << "quote " << i + 1;
            const std::int64_t drift = played_quotes[i].first - live_quotes[i].first;
            drifts.push_back(drift < 0 ? -drift : drift);
        }
    }
    // Each offset is seen by a recorder reading every 5 ms, on a machine
    // that may be busy with other tests: nearly every quote must land within
    // 50 ms of its recorded offset, and a rare stall of a reader may add a
    // little more.
    std::sort(drifts.begin(), drifts.end());
    EXPECT_LE(drifts[drifts.size() * 95 / 100], 50) << "ms";
    EXPECT_LE(drifts.back(), 250) << "ms";
    // Only the quote files were written.
    EXPECT_FALSE(fs::exists(played / HistoryFileName(EURUSD)));
}

// ------------------------------------------------------------ market time

TEST(FeederMarketTime, NewYorkOffsetAndTradingDayAtTheEdges) {
    const auto utc = [](const char* text) { return *feeder::ParseTimeArgument(text) / 1000; };
    const struct {
        const char* utc;
        int offset_hours;
        const char* session_day;
    } cases[] = {
        {"2026-03-08T06:59:59", -5, "2026-03-09"},  // Sunday, 01:59:59 standard time
        {"2026-03-08T07:00:00", -4, "2026-03-09"},  // 03:00 daylight time
        {"2026-11-01T05:59:59", -4, "2026-11-02"},
        {"2026-11-01T06:00:00", -5, "2026-11-02"},
        {"2027-03-14T06:59:59", -5, "2027-03-15"},
        {"2027-03-14T07:00:00", -4, "2027-03-15"},
        {"2027-11-07T05:59:59", -4, "2027-11-08"},
        {"2027-11-07T06:00:00", -5, "2027-11-08"},
        // Friday 16:59:59 and 17:00:00 New York, in summer and in winter.
        {"2026-07-10T20:59:59", -4, "2026-07-10"},
        {"2026-07-10T21:00:00", -4, "2026-07-13"},
        {"2026-12-18T21:59:59", -5, "2026-12-18"},
        {"2026-12-18T22:00:00", -5, "2026-12-21"},
        // Sunday 17:00 New York opens Monday; Wednesday 17:00 opens Thursday.
        {"2026-07-12T21:00:00", -4, "2026-07-13"},
        {"2026-12-23T21:59:59", -5, "2026-12-23"},
        {"2026-12-23T22:00:00", -5, "2026-12-24"},
        {"2027-01-01T03:00:00", -5, "2027-01-01"},  // still 31 December in New York
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utc);
        EXPECT_EQ(feeder::NewYorkOffsetSeconds(utc(c.utc)), c.offset_hours * 3600);
        EXPECT_EQ(feeder::IsoDateText(feeder::SessionDay(utc(c.utc))), c.session_day);
    }
    // A session runs from 17:00 New York the trading day before.
    const std::int64_t monday = *feeder::ParseIsoDate("2026-03-09");
    EXPECT_EQ(feeder::UtcTimeText(feeder::SessionStart(monday) * 1000), "2026-03-06T22:00:00.000Z");
    EXPECT_EQ(feeder::UtcTimeText(feeder::SessionEnd(monday) * 1000), "2026-03-09T21:00:00.000Z");
}

TEST(FeederMarketTime, DailyClosesOfAWeekAcrossTheMarchSwitch) {
    // Minute bars stamped in New York standard time all year; daylight
    // saving starts on Sunday 8 March 2026, so from then on 17:00 New York
    // is stamped 16:00.
    const char* bars[] = {
        "20260305 165900;1;1;1;1.10100;0",  // Thursday 16:59: Thursday's close
        "20260305 170000;1;1;1;1.10200;0",  // Thursday 17:00: Friday's session
        "20260306 165900;1;1;1;1.10300;0",  // Friday's close
        "20260308 153000;1;1;1;1.10350;0",  // the Sunday stub, before the open ...
        "20260308 160000;1;1;1;1.10400;0",  // ... and Sunday 17:00 daylight time
        "20260309 155900;1;1;1;1.10500;0",  // Monday 16:59 daylight time: Monday's close
        "20260309 160000;1;1;1;1.10600;0",  // Monday 17:00: Tuesday's session
        "20260309 163000;1;1;1;1.10650;0",
        "20260310 155900;1;1;1;1.10700;0",  // Tuesday's close
        "20260310 165900;1;1;1;1.10800;0",  // Tuesday 17:59: Wednesday, still open
    };
    std::vector<feeder::TimedPrice> prices;
    for (const char* line : bars) {
        auto bar = feeder::ParseBarLine(line);
        ASSERT_TRUE(std::holds_alternative<feeder::MinuteBar>(bar)) << line;
        auto& minute = std::get<feeder::MinuteBar>(bar);
        prices.push_back({minute.utc_seconds, minute.close});
    }
    const struct {
        const char* day;
        const char* close;
    } expected[] = {
        {"2026-03-11", "1.10800"}, {"2026-03-10", "1.10700"}, {"2026-03-09", "1.10500"},
        {"2026-03-06", "1.10300"}, {"2026-03-05", "1.10100"},
    };
    const std::vector<feeder::DayClose> closes = feeder::DailyClosesOf(prices);
    ASSERT_EQ(closes.size(), std::size(expected));
    for (std::size_t i = 0; i < closes.size(); ++i) {
        EXPECT_EQ(feeder::IsoDateText(closes[i].day), expected[i].day);
        EXPECT_EQ(closes[i].price, expected[i].close) << expected[i].day;
    }
    // The UTC form of a bar line means the same minute.
    auto utc = feeder::ParseBarLine("2026-03-09 20:59,1,1,1,1.10500");
    ASSERT_TRUE(std::holds_alternative<feeder::MinuteBar>(utc));
    EXPECT_EQ(std::get<feeder::MinuteBar>(utc).utc_seconds, prices[5].utc_seconds);
}

// ------------------------------------------------------------ minute bars

// Bars every 20 minutes from Thursday 5 March 2026 to Tuesday 10 March, a
// price per pair that rises one point of its last decimal per bar; half of
// the pairs in each form. EURUSD lacks the bar of Monday 17:00 New York.
double Point(int pair) {
    return PairTable[pair].pip_factor == 100 ? 1e-3 : 1e-5;
}

void WriteBars(const fs::path& folder) {
    fs::create_directory(folder);
    const std::int64_t monday_open = *feeder::ParseTimeArgument("2026-03-09T21:00") / 1000;
    const std::int64_t from = *feeder::ParseTimeArgument("2026-03-05T00:00") / 1000;
    const std::int64_t to = *feeder::ParseTimeArgument("2026-03-11T00:00") / 1000;
    for (const PairSlot& pair : PairTable) {
        std::string text;
        int step = 0;
        for (std::int64_t t = from; t < to; t += 1200, ++step) {
            const int weekday = feeder::Weekday(feeder::FloorDiv(t, 86400));
            if (weekday == 6) continue;  // no bars on Saturday
            if (pair.index == EURUSD && t == monday_open) continue;
            char price[32];
            std::snprintf(price, sizeof price, "%.5f",
                          test::kLevels[pair.index] + step * Point(pair.index));
            const bool generic = pair.index % 2 == 0;
            const std::int64_t stamp = generic ? t - 5 * 3600 : t;
            const std::string time = feeder::UtcTimeText(stamp * 1000);
            std::string when;
            if (generic) {
                when = time.substr(0, 4) + time.substr(5, 2) + time.substr(8, 2) + " " +
                       time.substr(11, 2) + time.substr(14, 2) + time.substr(17, 2);
                text += when + ";1;1;1;" + price + ";10\r\n";
            } else {
                text += time.substr(0, 10) + " " + time.substr(11, 5) + ",1,1,1," + price + "\n";
            }
        }
        WriteAll(folder / (std::string(pair.symbol) + (pair.index % 3 ? ".csv" : ".txt")), text);
    }
}

TEST(FeederImport, MakesTheHistoryAndTheSessionThatReplays) {
    TempWorkDir work;
    const fs::path bars = work.Path() / "bars", feed = work.Path() / "feed";
    fs::create_directory(feed);
    WriteBars(bars);
    const std::string out = (work.Path() / "tuesday.rec").string();
    const Result import = RunFeeder({"--import-m1", bars.string(), "--dir", feed.string(), "--day",
                                     "2026-03-10", "--out", out});
    ASSERT_EQ(import.exit_code, 0) << import.err;

    // Thursday, Friday and Monday, newest first, in the pairs' decimals;
    // Monday closes with the bar stamped 20:40 UTC (16:40 daylight time).
    const std::int64_t start = *feeder::ParseTimeArgument("2026-03-05T00:00") / 1000;
    const auto close_at = [&](int pair, const char* utc) {
        const std::int64_t step = (*feeder::ParseTimeArgument(utc) / 1000 - start) / 1200;
        char text[32];
        std::snprintf(text, sizeof text, PairTable[pair].pip_factor == 100 ? "%.3f" : "%.5f",
                      test::kLevels[pair] + static_cast<double>(step) * Point(pair));
        return std::string(text);
    };
    for (const PairSlot& pair : PairTable) {
        SCOPED_TRACE(pair.symbol);
        EXPECT_EQ(Lines(ReadAll(feed / HistoryFileName(pair.index))),
                  (std::vector<std::string>{
                      "03-09-2026," + close_at(pair.index, "2026-03-09T20:40"),
                      "03-06-2026," + close_at(pair.index, "2026-03-06T21:40"),
                      "03-05-2026," + close_at(pair.index, "2026-03-05T21:40"),
                  }));
    }
    // The session opens at Monday 17:00 New York with that minute's bars,
    // EURUSD, which lacks it, with Monday's close; then a line per bar up to
    // Tuesday 16:40 daylight time.
    const std::vector<Recorded> session = ParseRecording(ReadAll(out));
    ASSERT_GE(session.size(), 14u * 2);
    for (int p = 0; p < kPairCount; ++p) {
        EXPECT_EQ(feeder::UtcTimeText(session[p].ms), "2026-03-09T21:00:00.000Z");
        EXPECT_EQ(session[p].symbol, PairTable[p].symbol);
        EXPECT_EQ(session[p].price,
                  close_at(p, p == EURUSD ? "2026-03-09T20:40" : "2026-03-09T21:00"));
    }
    EXPECT_EQ(feeder::UtcTimeText(session.back().ms), "2026-03-10T20:40:00.000Z");
    for (std::size_t i = 1; i < session.size(); ++i) EXPECT_LE(session[i - 1].ms, session[i].ms);

    // Played as fast as it goes, the session leaves Tuesday's close in
    // every quote file, and the monitor loads the folder.
    const Result replay =
        RunFeeder({"--replay", out, "--dir", feed.string(), "--speed", "1000000"});
    ASSERT_EQ(replay.exit_code, 0) << replay.err;
    fs::current_path(feed);
    ResetMarketState();
    ResetShellState();
    LoadMarketData();
    EXPECT_EQ(Market.CommonDepth, 2);
    for (const PairSlot& pair : PairTable) {
        EXPECT_EQ(Lines(ReadAll(feed / QuoteFileName(pair.index)))[0],
                  close_at(pair.index, "2026-03-10T20:40"))
            << pair.symbol;
    }
    fs::current_path(work.Path());
}

TEST(FeederReplay, FromToAndHistoryFromTheRecordingsOwnCloses) {
    TempWorkDir work;
    const fs::path feed = work.Path() / "feed";
    fs::create_directory(feed);
    // Every pair at five moments: Monday 9 and Tuesday 10 March 2026 before
    // 17:00 New York, twice a millisecond apart on Wednesday at 14:00 UTC
    // (played together: the later one must win), and at 15:00 UTC.
    const char* times[] = {"2026-03-09T20:00:00.000Z", "2026-03-10T20:30:00.000Z",
                           "2026-03-11T14:00:00.000Z", "2026-03-11T14:00:00.001Z",
                           "2026-03-11T15:00:00.000Z"};
    std::string recording;
    for (int t = 0; t < 5; ++t) {
        for (const PairSlot& pair : PairTable) {
            recording += std::string(times[t]) + "," + std::string(pair.symbol) + "," +
                         std::to_string(10 + t) + ".5\r\n";
        }
    }
    const fs::path file = work.Path() / "week.rec";
    WriteAll(file, recording);
    const Result replay =
        RunFeeder({"--replay", file.string(), "--dir", feed.string(), "--from", "2026-03-11T13:00Z",
                   "--to", "2026-03-11T14:30", "--speed", "1000000", "--write-history"});
    ASSERT_EQ(replay.exit_code, 0) << replay.err;
    for (const PairSlot& pair : PairTable) {
        SCOPED_TRACE(pair.symbol);
        const std::string yen = pair.pip_factor == 100 ? "00" : "0000";
        EXPECT_EQ(Lines(ReadAll(feed / HistoryFileName(pair.index))),
                  (std::vector<std::string>{"03-10-2026,11.5" + yen, "03-09-2026,10.5" + yen}));
        EXPECT_EQ(ReadAll(feed / QuoteFileName(pair.index)), "13.5\r\n");
    }
}

// ------------------------------------------------------------ bad input

TEST(FeederBadInput, OneLineNamingFileAndLineExitTwoAndNothingWritten) {
    const std::string good = "2026-03-09T14:00:00.000Z,EURUSD,1.09000\r\n";
    std::string long_good;
    for (int i = 0; i < 2000; ++i) long_good += good;
    const struct {
        const char* what;
        std::string recording;
        int line;
    } cases[] = {
        {"two commas too many", good + "2026-03-09T14:00:01.000Z,EURUSD,1.09010,,\r\n", 2},
        {"time going backwards", good + good + "2026-03-09T13:59:59.999Z,USDJPY,149.100\r\n", 3},
        {"decimal comma", good + "2026-03-09T14:00:02.000Z,EURUSD,1,2345\r\n", 2},
        {"empty file", "", 1},
        {"unknown symbol", "2026-03-09T14:00:00.000Z,EURUSX,1.09000\n", 1},
        {"price out of range", good + "2026-03-09T14:00:00.000Z,GBPJPY,612.5\n", 2},
        {"no such day", "2026-02-30T14:00:00.000Z,EURUSD,1.09000\n", 1},
        {"empty line", good + "\r\n" + good, 2},
        {"the last of many lines", long_good + "2026-03-09T14:00:00.000Z,EURUSD,abc\n", 2001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir work;
        const fs::path feed = work.Path() / "feed";
        fs::create_directory(feed);
        const std::string file = (work.Path() / "bad.rec").string();
        WriteAll(file, c.recording);
        const Result result =
            RunFeeder({"--replay", file, "--dir", feed.string(), "--write-history"});
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_EQ(result.err.rfind(
                      "halyard-feeder: " + file + ", line " + std::to_string(c.line) + ": ", 0),
                  0u)
            << result.err;
        EXPECT_TRUE(fs::is_empty(feed));
    }
}

TEST(FeederBadInput, MinuteBarsThatCannotMakeTheSession) {
    const struct {
        const char* what;
        const char* file;     // the bar file changed
        std::string content;  // empty: the file is removed
        std::string expected;
    } cases[] = {
        {"a missing pair", "EURUSD.csv", "", "bars: no minute-bar file for EURUSD"},
        {"time going backwards", "EURUSD.csv",
         "2026-03-09 12:00,1,1,1,1.1\n2026-03-09 11:59,1,1,1,1.1\n", "EURUSD.csv, line 2: "},
        {"a price with a decimal comma", "USDJPY.txt", "20260309 120000;1;1;1;149,1;0\n",
         "USDJPY.txt, line 1: "},
        {"no bar in the session", "AUDUSD.csv", "2026-03-06 12:00,1,1,1,0.66\n",
         "AUDUSD.csv: no bar in the session"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir work;
        const fs::path bars = work.Path() / "bars", feed = work.Path() / "feed";
        fs::create_directory(feed);
        WriteBars(bars);
        const std::string stem = fs::path(c.file).stem().string();
        fs::remove(bars / (stem + ".csv"));
        fs::remove(bars / (stem + ".txt"));
        if (!c.content.empty()) WriteAll(bars / c.file, c.content);
        const std::string out = (work.Path() / "out.rec").string();
        const Result result = RunFeeder({"--import-m1", bars.string(), "--dir", feed.string(),
                                         "--day", "2026-03-10", "--out", out});
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
        EXPECT_TRUE(fs::is_empty(feed));
        EXPECT_FALSE(fs::exists(out));
    }
}

// ------------------------------------------------------------ freeze, help

TEST(FeederFreeze, AFrozenPairKeepsItsFirstFileWhileTheOthersMove) {
    TempWorkDir work;
    const fs::path feed = work.Path() / "feed";
    fs::create_directory(feed);
    Program demo({"--dir", feed.string(), "--days", "5", "--interval-ms", "10", "--ticks", "30",
                  "--freeze", "EURUSD,USDJPY"});
    WaitFor(feed / QuoteFileName(EURCHF));  // the last of the first quotes
    std::map<int, std::pair<ino_t, std::string>> first;
    for (const PairSlot& pair : PairTable) {
        struct stat info {};
        ASSERT_EQ(stat((feed / QuoteFileName(pair.index)).c_str(), &info), 0);
        first[pair.index] = {info.st_ino, ReadAll(feed / QuoteFileName(pair.index))};
    }
    ASSERT_EQ(demo.Finish(), 0) << demo.Err();
    for (const PairSlot& pair : PairTable) {
        SCOPED_TRACE(pair.symbol);
        struct stat info {};
        ASSERT_EQ(stat((feed / QuoteFileName(pair.index)).c_str(), &info), 0);
        const bool frozen = pair.index == EURUSD || pair.index == USDJPY;
        // A rewrite renames a new file into place: a frozen file keeps its inode.
        EXPECT_EQ(info.st_ino == first[pair.index].first, frozen);
        EXPECT_EQ(ReadAll(feed / QuoteFileName(pair.index)) == first[pair.index].second, frozen);
    }
    const Result unknown = RunFeeder({"--dir", feed.string(), "--freeze", "EURUSD,XAUUSD"});
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_NE(unknown.err.find("'XAUUSD' is not one of the 14 pairs"), std::string::npos);
}

TEST(FeederUsage, HelpListsEveryOptionAndVersionNamesTheProgram) {
    const Result help = RunFeeder({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.err, "");
    for (const char* option :
         {"--dir", "--days", "--seed", "--interval-ms", "--ticks", "--force-history", "--freeze",
          "--record", "--replay", "--speed", "--from", "--to", "--write-history", "--import-m1",
          "--day", "--out", "--help", "--version"}) {
        EXPECT_NE(help.out.find(std::string("  ") + option + " "), std::string::npos) << option;
    }
    const Result version = RunFeeder({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, std::string("halyard-feeder ") + kVersion + "\n");

    // Options of one use are refused with another.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--dir", ".", "--speed", "2"},
             {"--replay", "x.rec", "--dir", ".", "--freeze", "EURUSD"},
             {"--record", "x.rec", "--replay", "y.rec", "--dir", "."},
             {"--import-m1", ".", "--dir", ".", "--out", "x.rec"},
             {"--replay", "x.rec", "--dir", ".", "--speed", "0"},
             {"--replay", "x.rec", "--dir", ".", "--from", "2026-03-09T25:00"},
         }) {
        const Result result = RunFeeder(args);
        EXPECT_EQ(result.exit_code, 2) << args[2];
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

}  // namespace
}  // namespace halyard
