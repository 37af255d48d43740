// Recordings made and played back by the feeder: a recorded feed replays
// the same quotes at the same moments, --from, --to and --write-history,
// the recorder's choice of readings, bad recordings refused before anything
// is written, a frozen pair left alone, and the usage.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "common/option_table.h"
#include "feeder/options.h"
#include "feeder_program.h"
#include "market/file_names.h"
#include "market/pairs.h"
#include "shared/version.h"
#include "support.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace test;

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
        ASSERT_EQ(recorder.Finish().exit_code, 0) << recorder.Err();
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
        ASSERT_EQ(recorder.Finish().exit_code, 0) << recorder.Err();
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

// A replayed session of minute bars changes a file once a minute: every
// pair's file is rewritten at least once a second all the same, with the
// same price, as a live feeder does, so the monitor does not mark it stale.
TEST(FeederReplay, EveryQuoteFileIsRewrittenEverySecondWithItsSamePrice) {
    TempWorkDir work;
    const fs::path feed = work.Path() / "feed";
    fs::create_directory(feed);
    std::string recording;
    for (const PairSlot& pair : PairTable) {
        recording += "2026-03-09T21:00:00.000Z," + std::string(pair.symbol) + ",1.5\r\n";
    }
    recording += "2026-03-09T21:00:03.000Z,EURUSD,1.6\r\n";
    const fs::path file = work.Path() / "bars.rec";
    WriteAll(file, recording);
    // At speed 1, three seconds: GBPUSD's file is read every 20 ms.
    Program replay({"--replay", file.string(), "--dir", feed.string()});
    const fs::path gbpusd = feed / QuoteFileName(GBPUSD);
    std::vector<std::int64_t> writes;  // the distinct modification times seen
    while (!replay.Ended()) {
        struct stat info {};
        if (::stat(gbpusd.c_str(), &info) == 0) {
            const std::int64_t ns = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
            if (writes.empty() || writes.back() != ns) writes.push_back(ns);
            EXPECT_EQ(ReadAll(gbpusd), "1.5\r\n");
        }
        std::this_thread::sleep_for(20ms);
    }
    const Result played = replay.Finish();
    ASSERT_EQ(played.exit_code, 0) << played.err;
    // The first write and one a second after it, for three seconds.
    EXPECT_GE(writes.size(), 3u);
    for (std::size_t i = 1; i < writes.size(); ++i) {
        EXPECT_LE(writes[i] - writes[i - 1], 1500000000LL) << "write " << i;
    }
    EXPECT_EQ(ReadAll(feed / QuoteFileName(EURUSD)), "1.6\r\n");
}

// On a terminal the progress line shows the time being played from its
// first line on, never the start of 1970.
TEST(FeederReplay, TheProgressLineStartsAtTheFirstRecordedTime) {
    TempWorkDir work;
    const fs::path feed = work.Path() / "feed";
    fs::create_directory(feed);
    const fs::path file = work.Path() / "short.rec";
    WriteAll(file,
             "2026-03-09T21:00:00.000Z,EURUSD,1.5\r\n2026-03-09T21:00:30.000Z,EURUSD,1.6\r\n");
    // script(1) gives the feeder a terminal for its standard error.
    const std::string command = std::string(HALYARD_FEEDER) + " --replay " + file.string() +
                                " --dir " + feed.string() + " --speed 1000000";
    const Outcome run = test::Run("/usr/bin/script", {"-qec", command, "/dev/null"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\rplaying 2026-03-09T21:00:00.000Z, 0 quote files written"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("1970"), std::string::npos) << run.out;
}

// "Stop after TIME": a quote stamped exactly at --to is played, whatever
// form the time is given in; the first one after it is not.
TEST(FeederReplay, ToKeepsTheQuotesStampedExactlyAtIt) {
    TempWorkDir work;
    // Every pair at four moments; the price tells the moment.
    const char* times[] = {"2026-03-11T13:59:00.000Z", "2026-03-11T14:00:00.000Z",
                           "2026-03-11T14:00:00.001Z", "2026-03-11T14:01:00.000Z"};
    std::string recording;
    for (int t = 0; t < 4; ++t) {
        for (const PairSlot& pair : PairTable) {
            recording += std::string(times[t]) + "," + std::string(pair.symbol) + "," +
                         std::to_string(10 + t) + ".5\r\n";
        }
    }
    const fs::path file = work.Path() / "session.rec";
    WriteAll(file, recording);
    const struct {
        const char* to;
        const char* quote;
    } cases[] = {
        {"2026-03-11T14:00", "11.5"},  // a session cut at --to HH:MM
        {"2026-03-11T14:00Z", "11.5"},        {"2026-03-11T14:00:00", "11.5"},
        {"2026-03-11T14:00:00.001Z", "12.5"},  // the later of two close moments
        {"2026-03-11T13:59:59.999", "10.5"},   // just before a moment
        {"2026-03-11T14:01:00.000", "13.5"},   // the last moment
        {"2026-03-11T13:59", "10.5"},          // the first moment
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const fs::path feed = work.Path() / "feed";
        fs::remove_all(feed);
        fs::create_directory(feed);
        const Result replay = RunFeeder({"--replay", file.string(), "--dir", feed.string(), "--to",
                                         c.to, "--speed", "1000000"});
        ASSERT_EQ(replay.exit_code, 0) << replay.err;
        for (const PairSlot& pair : PairTable) {
            EXPECT_EQ(ReadAll(feed / QuoteFileName(pair.index)), std::string(c.quote) + "\r\n")
                << pair.symbol;
        }
    }
}

// ------------------------------------------------------------ recording

// The recorder keeps only what the monitor would take: a reading the
// monitor refuses leaves no line (it would make the whole recording one
// that --replay rejects), and a taken one is recorded as the monitor reads
// it. One row per pair, all read together.
TEST(FeederRecord, RecordsWhatTheMonitorTakesAndNothingItRefuses) {
    TempWorkDir work;
    const fs::path feed = work.Path() / "feed";
    fs::create_directory(feed);
    const struct {
        int pair;
        std::string quote_file;  // its bytes
        const char* recorded;    // the price recorded, "" for none
    } cases[] = {
        {GBPUSD, "1.27000\r\n", "1.27000"},
        {EURGBP, "612.5\r\n", ""},                      // out of range
        {GBPJPY, "abc\r\n", ""},                        // not a number: read as 0
        {USDCHF, "", ""},                               // empty
        {CADJPY, "500\r\n", ""},                        // 500 is out
        {AUDJPY, "-97.5\r\n", ""},                      // negative
        {EURJPY, "0.000\r\n", ""},                      // zero
        {EURUSD, "  1.09962 12:12:37\r\n", "1.09962"},  // the number at the start
        {USDJPY, "149.118", "149.118"},                 // no line end
        {AUDUSD, "0.66\n12:12:37\n", "0.66"},
        {USDCAD, "0." + std::string(50, '0') + "1\r\n", ""},  // above 0, but 0 as a float
        {GBPCHF, "1e5\r\n", "1"},                             // read as 1
        {CHFJPY, ".\r\n", ""},                                // a point alone is 0
        {EURCHF, "499.99999\r\n", "499.99999"},               // below 500 before it is narrowed
    };
    for (const auto& c : cases) WriteAll(feed / QuoteFileName(c.pair), c.quote_file);
    const fs::path file = work.Path() / "feed.rec";
    {
        Program recorder({"--record", file.string(), "--dir", feed.string(), "--interval-ms", "5"});
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        while (ReadAll(file).empty() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(5ms);
        }
        std::this_thread::sleep_for(30ms);  // a few more readings of the same files
        recorder.Signal(SIGINT);
        ASSERT_EQ(recorder.Finish().exit_code, 0) << recorder.Err();
    }
    std::map<std::string, std::vector<std::string>> recorded;
    for (const Recorded& quote : ParseRecording(ReadAll(file))) {
        recorded[quote.symbol].push_back(quote.price);
    }
    for (const auto& c : cases) {
        const std::string symbol(PairTable[c.pair].symbol);
        SCOPED_TRACE(symbol);
        const std::vector<std::string> want =
            *c.recorded ? std::vector<std::string>{c.recorded} : std::vector<std::string>{};
        EXPECT_EQ(recorded[symbol], want);  // once: an unchanged price is not recorded again
    }
    // And so the recording replays.
    const fs::path played = work.Path() / "played";
    fs::create_directory(played);
    const Result replay = RunFeeder({"--replay", file.string(), "--dir", played.string()});
    EXPECT_EQ(replay.exit_code, 0) << replay.err;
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
        // An over-long line is named itself, not the line after it.
        {"a line too long", good + std::string(500, '9') + "\r\n" + good, 2},
        {"the last line too long", good + good + std::string(500, '9') + "\r\n", 3},
        {"the last line too long, without a line end", good + good + std::string(70000, '9'), 3},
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

// --write-history needs a day before the one played: without it, the
// message says what to do instead.
TEST(FeederBadInput, WriteHistoryWithoutAnEarlierCloseSaysWhatToDo) {
    TempWorkDir work;
    const fs::path feed = work.Path() / "feed";
    fs::create_directory(feed);
    const fs::path file = work.Path() / "one-day.rec";
    std::string recording;
    for (const PairSlot& pair : PairTable) {
        recording += "2026-03-10T14:00:00.000Z," + std::string(pair.symbol) + ",1.5\r\n";
    }
    WriteAll(file, recording);
    const Result result = RunFeeder(
        {"--replay", file.string(), "--dir", feed.string(), "--write-history", "--speed", "1000"});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "halyard-feeder: " + file.string() +
                              ": GBPUSD has no quote before the session of 2026-03-10, so no "
                              "history file can be made for it: copy the 14 history files into " +
                              feed.string() +
                              " and leave out --write-history, or record from an earlier day\n");
    EXPECT_TRUE(fs::is_empty(feed));
}

// ------------------------------------------------------------ freeze, help

TEST(FeederFreeze, AFrozenPairKeepsItsFirstFileWhileTheOthersMove) {
    TempWorkDir work;
    const fs::path feed = work.Path() / "feed";
    fs::create_directory(feed);
    // Three seconds of rewrites, so that a test thread held up on a busy
    // machine still looks at the files before the last one.
    Program demo({"--dir", feed.string(), "--days", "5", "--interval-ms", "10", "--ticks", "300",
                  "--freeze", "EURUSD,USDJPY"});
    WaitFor(feed / QuoteFileName(EURCHF));  // the last of the first quotes
    struct Seen {
        ino_t inode;
        timespec written;
        std::string text;
    };
    const auto look = [&](int pair) {
        struct stat info {};
        EXPECT_EQ(stat((feed / QuoteFileName(pair)).c_str(), &info), 0);
        return Seen{info.st_ino, info.st_mtim, ReadAll(feed / QuoteFileName(pair))};
    };
    std::map<int, Seen> first;
    for (const PairSlot& pair : PairTable) first[pair.index] = look(pair.index);
    ASSERT_EQ(demo.Finish().exit_code, 0) << demo.Err();
    for (const PairSlot& pair : PairTable) {
        SCOPED_TRACE(pair.symbol);
        const Seen last = look(pair.index);
        const Seen& was = first[pair.index];
        const bool rewritten = last.written.tv_sec != was.written.tv_sec ||
                               last.written.tv_nsec != was.written.tv_nsec;
        if (pair.index == EURUSD || pair.index == USDJPY) {
            // A rewrite renames a new file into place: a frozen file keeps
            // its inode, its time and its text.
            EXPECT_EQ(last.inode, was.inode);
            EXPECT_FALSE(rewritten);
            EXPECT_EQ(last.text, was.text);
        } else {
            // A walk may come back to the same price, and a freed inode
            // number may be used again, but the file's time moves on.
            EXPECT_TRUE(rewritten);
        }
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

// The README's option table is written by hand: it must name exactly the
// options the usage text (made from the option table) lists.
TEST(FeederUsage, TheReadmeTableNamesEveryOptionOfTheTable) {
    std::set<std::string> listed;
    std::istringstream usage(feeder::UsageText());
    for (std::string line; std::getline(usage, line);) {
        if (line.rfind("  --", 0) == 0) listed.insert(line.substr(2, line.find(' ', 2) - 2));
    }
    std::ifstream readme(HALYARD_README);
    ASSERT_TRUE(readme) << HALYARD_README;
    std::set<std::string> documented;
    bool in_table = false;
    for (std::string line; std::getline(readme, line);) {
        if (line == "| Option | Meaning |")
            in_table = documented.empty();
        else if (in_table && line.rfind("| `--", 0) != 0 && line.rfind("|---", 0) != 0)
            break;
        else if (in_table && line.rfind("| `--", 0) == 0) {
            documented.insert(line.substr(3, line.find_first_of(" `", 3) - 3));
        }
    }
    EXPECT_EQ(documented, listed);
    EXPECT_GT(listed.size(), 10U);
}

// The option table both tools' command lines come from, on a small table of
// two modes: the synopsis, the option list and the parse with its refusals.
struct ToyOptions {
    std::string name;
    bool loud = false;
    bool other = false;
    std::vector<std::string> words;
};

constexpr tools::OptionRow<ToyOptions> kToyRows[] = {
    {"name", "NAME", 3, 1, "who it is\nand more",
     [](ToyOptions& o, std::string_view v) { o.name = std::string(v); }},
    {"loud", "", 1, 0, "louder", [](ToyOptions& o, std::string_view) { o.loud = true; }},
    {"other", "", 2, 2, "the other mode", [](ToyOptions& o, std::string_view) { o.other = true; }},
    {"help", "", 3, 0, "this text", nullptr},
};

TEST(OptionTable, GivesTheUsageTextAndParsesByTheRows) {
    const std::span<const tools::OptionRow<ToyOptions>> table(kToyRows);
    EXPECT_EQ(tools::SynopsisLine(table, "Usage: toy", "", 1, 80),
              "Usage: toy --name NAME [--loud]");
    // Wrapped under the first option before the width; a mode's own option first.
    EXPECT_EQ(tools::SynopsisLine(table, "Usage: toy", "", 1, 30),
              "Usage: toy --name NAME\n           [--loud]");
    EXPECT_EQ(tools::SynopsisLine(table, "Usage: toy", "other", 2, 80),
              "Usage: toy --other [--name NAME]");
    EXPECT_EQ(tools::OptionList(table, 15),
              "  --name NAME  who it is\n"
              "               and more\n"
              "  --loud       louder\n"
              "  --other      the other mode\n"
              "  --help       this text\n");

    const auto parse = [&](std::vector<std::string_view> args, bool positional) {
        ToyOptions options;
        std::string names;
        const auto word = [&](std::string_view w) { options.words.emplace_back(w); };
        for (const auto* row :
             tools::ParseByTable(table, args, options,
                                 positional ? word : std::function<void(std::string_view)>{})) {
            names += std::string(row->name) + ";";
        }
        return std::make_pair(options, names);
    };
    const auto [split, split_names] = parse({"--name=Ann", "--loud"}, false);
    EXPECT_EQ(split.name, "Ann");
    EXPECT_TRUE(split.loud);
    EXPECT_EQ(split_names, "name;loud;");
    const auto [apart, apart_names] = parse({"x", "--name", "--loud", "y"}, true);
    EXPECT_EQ(apart.name, "--loud");  // the word after a valued option is its value
    EXPECT_EQ(apart.words, (std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(apart.loud);
    EXPECT_EQ(apart_names, "name;");
    EXPECT_EQ(parse({"--name="}, false).first.name, "");

    const struct {
        std::vector<std::string_view> args;
        const char* message;
    } refused[] = {
        {{"--loud=yes"}, "--loud takes no value"},
        {{"--loud", "--name"}, "--name needs a value"},
        {{"--nope"}, "unknown option '--nope' (see --help)"},
        {{"--help"}, "unknown option '--help' (see --help)"},  // answered before parsing
        {{"-x"}, "unexpected argument '-x' (see --help)"},
        {{"--"}, "unexpected argument '--' (see --help)"},
        {{"word"}, "unexpected argument 'word' (see --help)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        try {
            parse(c.args, false);
            ADD_FAILURE() << "taken";
        } catch (const tools::UsageError& error) {
            EXPECT_EQ(error.message, c.message);
        }
    }
}

}  // namespace
}  // namespace halyard
