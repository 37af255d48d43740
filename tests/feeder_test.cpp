// The demo feeder, run as the separate program it is: its files load into
// the monitor, a seed gives the same bytes, readers never meet a torn quote,
// it stops cleanly on a signal, and bad arguments are refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "market/file_names.h"
#include "market/history.h"
#include "market/market_state.h"
#include "market/pairs.h"
#include "market/quotes.h"
#include "market/text_rules.h"
#include "shared/numbers.h"
#include "shared/shell_state.h"
#include "support.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using test::TempWorkDir;

// ------------------------------------------------------------ the program

using test::Outcome;

// A running feeder.
class Feeder : public test::ChildProcess {
  public:
    // For tests that must act while the feeder is still running: they poll Ended(), signal Pid()
    // and then take the Outcome from Finish(). RunFeeder below serves runs where just the end
    // result counts.
    explicit Feeder(const std::vector<std::string>& args) : ChildProcess(HALYARD_FEEDER, args) {}
};

Outcome RunFeeder(const std::vector<std::string>& args) {
    return test::Run(HALYARD_FEEDER, args);
}

// Writes the files once into `dir` and ends.
void WriteOnce(const fs::path& dir, int days, int seed, const std::vector<std::string>& more = {}) {
    // With --ticks 0 the run ends after the history files and the first quotes, so no live
    // rewriting takes place.
    std::vector<std::string> args = {
        "--dir",  dir.string(),         "--days",  std::to_string(days),
        "--seed", std::to_string(seed), "--ticks", "0"};
    // Extra options go after the fixed ones, for example --force-history to overwrite history
    // files already in the folder.
    args.insert(args.end(), more.begin(), more.end());
    const Outcome outcome = RunFeeder(args);
    // An ASSERT in a helper returns from the helper alone. The calling test is marked as failed
    // but runs on.
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    ASSERT_EQ(outcome.err, "");
}

// Bare file names, sorted because a directory iterator promises no order. Whatever else lies in
// the folder is listed too, so comparing with ExpectedFiles() also shows up a leftover temporary
// file.
std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Two names per pair, its history and its quote file, sorted as in FilesIn so that the two vectors
// compare directly.
std::vector<std::string> ExpectedFiles() {
    std::vector<std::string> names;
    for (const PairSlot& pair : PairTable) {
        names.push_back(HistoryFileName(pair.index));
        names.push_back(QuoteFileName(pair.index));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Splits the text with the monitor's own line reader, so the tests see the lines the monitor would
// see. Reading ends at the first status other than Line.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    FileReader file = FileReader::FromBytes(bytes);
    std::string line;
    while (ReadLine(file, line) == LineStatus::Line) lines.push_back(line);
    return lines;
}

// A price as the feeder writes it: 3 decimals for the yen pairs, 5 for the others.
bool IsPriceText(int pair, const std::string& text) {
    // A pip factor of 100 marks the yen pairs. "149.100" has its point at 3, so 7 - 3 - 1 = 3
    // decimals; "1.27012" has 7 - 1 - 1 = 5.
    const std::size_t decimals = PairTable[pair].pip_factor == 100 ? 3 : 5;
    const std::size_t point = text.find('.');
    // The exact count of decimals is what exposes a price cut short: "1.27" has 2 decimals where 5
    // are due, though it is a valid number close to the right one.
    if (point == std::string::npos || point == 0 || text.size() - point - 1 != decimals) {
        return false;
    }
    if (decimals == 3 && text[0] == '0') return false;  // a yen price is at least 1
    // Digits alone are allowed around the point, which rules out signs, spaces, exponents and a
    // second point.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != point && (text[i] < '0' || text[i] > '9')) return false;
    }
    return true;
}

// ------------------------------------------------------------ dates

using std::chrono::days;
using std::chrono::sys_days;

// The date on the local calendar, not the UTC one, which can be a day off around midnight. tm_year
// counts from 1900 and tm_mon from 0, hence the two additions.
sys_days Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return sys_days(std::chrono::year(local.tm_year + 1900) /
                    std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)) /
                    std::chrono::day(static_cast<unsigned>(local.tm_mday)));
}

bool IsWeekend(sys_days day) {
    const std::chrono::weekday weekday(day);
    return weekday == std::chrono::Saturday || weekday == std::chrono::Sunday;
}

// Steps back at least one day, then on over a weekend: Monday goes through Sunday and Saturday to
// Friday. Holidays count as trading days.
sys_days PreviousTradingDay(sys_days day) {
    do day -= days(1);
    while (IsWeekend(day));
    return day;
}

// Month first, as in the history files: 18 December 2026 gives "12-18-2026", ten characters.
std::string DateText(sys_days day) {
    const std::chrono::year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
    return text;
}

// ------------------------------------------------------------ history files

TEST(FeederHistory, LoadsIntoTheMonitorToTheFullDepth) {
    // The depth is one less than the number of closes and stops growing at 499 closes: 300 days
    // give 299, while 499 and 600 days both give 498.
    const struct {
        int days;
        int common_depth;
    } cases[] = {{1, 0}, {2, 1}, {300, 299}, {499, 498}, {600, 498}};
    for (const auto& c : cases) {
        SCOPED_TRACE("--days " + std::to_string(c.days));
        TempWorkDir dir;
        WriteOnce(dir.Path(), c.days, 11);
        EXPECT_EQ(FilesIn(dir.Path()), ExpectedFiles());

        // The market and shell state are global, so without the resets a case could pass on what
        // the case before it loaded.
        ResetMarketState();
        ResetShellState();
        LoadMarketData();
        EXPECT_EQ(Market.CommonDepth, c.common_depth);
        EXPECT_EQ(Shell.RunningFlag, 1);
        for (const PairSlot& pair : PairTable) {
            SCOPED_TRACE(pair.symbol);
            const std::optional<double> quote = ReadQuoteFile(pair.index);
            ASSERT_TRUE(quote.has_value());
            EXPECT_TRUE(AcceptQuote(*quote)) << *quote;
            // The market keeps its quotes as floats. The double from the file is narrowed the same
            // way first, since a decimal such as 1.27012 differs between the two types and an
            // exact comparison would fail.
            EXPECT_EQ(Market.quotes[pair.index], NarrowToFloat(*quote));
            // A quote's first line is the price alone.
            EXPECT_TRUE(IsPriceText(pair.index, Lines(dir.Read(QuoteFileName(pair.index)))[0]));
        }
    }
}

TEST(FeederHistory, LinesAreTradingDaysNewestFirstAtRealisticLevels) {
    TempWorkDir dir;
    WriteOnce(dir.Path(), 300, 5);
    // The newest line belongs to the trading day before today, so on a Monday it is Friday's
    // close.
    const sys_days latest = PreviousTradingDay(Today());
    for (const PairSlot& pair : PairTable) {
        SCOPED_TRACE(pair.symbol);
        const std::string bytes = dir.Read(HistoryFileName(pair.index));
        const std::vector<std::string> lines = Lines(bytes);
        ASSERT_EQ(lines.size(), 300u);
        // CR LF after every line, the last one included, and no other line end.
        std::size_t line_ends = 0;
        for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
             at = bytes.find("\r\n", at + 2)) {
            ++line_ends;
        }
        EXPECT_EQ(line_ends, 300u);
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

        sys_days day = latest;
        std::vector<double> closes;
        for (const std::string& line : lines) {
            // The date and its comma take the first 11 characters, and the price is the rest. The
            // expected day moves back in step with the lines, so a skipped, repeated or misplaced
            // day fails at its own line.
            ASSERT_EQ(line.substr(0, 11), DateText(day) + ",") << line;
            ASSERT_FALSE(IsWeekend(day));
            ASSERT_TRUE(IsPriceText(pair.index, line.substr(11))) << line;
            closes.push_back(ParseNumber(line.substr(11)));
            day = PreviousTradingDay(day);
        }
        // The latest close near the pair's usual level, and a daily
        // volatility of the real order.
        EXPECT_NEAR(closes[0] / test::kLevels[pair.index], 1.0, 0.06) << closes[0];
        double sum = 0, sum_of_squares = 0;
        for (std::size_t k = 0; k + 1 < closes.size(); ++k) {
            // The closes run from newest to oldest, so k + 1 is the day before k and the ratio is
            // that day's change.
            const double change = std::log(closes[k] / closes[k + 1]);
            sum += change;
            sum_of_squares += change * change;
        }
        const double n = static_cast<double>(closes.size() - 1);
        // The standard deviation as the root of the mean square less the squared mean. Changes of
        // +0.005 and -0.005 have mean 0 and mean square 0.000025, which gives 0.005, inside the
        // bounds below. The 300 closes make 299 changes.
        const double volatility = std::sqrt(sum_of_squares / n - (sum / n) * (sum / n));
        EXPECT_GT(volatility, 0.0025);
        EXPECT_LT(volatility, 0.0075);
    }
}

TEST(FeederHistory, KeepsHistoryFilesUnlessForced) {
    TempWorkDir dir;
    // Two lines where the run asks for 30, so a rewritten or extended file would differ from this
    // text.
    const std::string own = "12-18-2026,1.50000\r\n12-17-2026,1.49000\r\n";
    dir.Write("GBPUSD.csv", own);
    WriteOnce(dir.Path(), 30, 3);
    EXPECT_EQ(dir.Read("GBPUSD.csv"), own);
    EXPECT_EQ(FilesIn(dir.Path()), ExpectedFiles());
    // The quotes follow on from the files found in the folder.
    const double quote = ParseNumber(dir.Read("GBPUSD_RT.csv"));
    EXPECT_NEAR(quote, 1.5, 0.03);

    WriteOnce(dir.Path(), 30, 3, {"--force-history"});
    EXPECT_EQ(Lines(dir.Read("GBPUSD.csv")).size(), 30u);
    EXPECT_NEAR(ParseNumber(dir.Read("GBPUSD_RT.csv")), test::kLevels[GBPUSD], 0.08);
}

TEST(FeederHistory, SameSeedSameBytes) {
    // Two runs that straddle midnight date their lines differently; then
    // the pair is run again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Fresh folders for each attempt: history files already present are kept, so a second
        // attempt in the old folders would compare the old dates again.
        TempWorkDir first, second, other;
        for (const TempWorkDir* dir : {&first, &second}) {
            const Outcome outcome = RunFeeder({"--dir", dir->Path().string(), "--seed", "42",
                                               "--ticks", "5", "--interval-ms", "1"});
            ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
        }
        WriteOnce(other.Path(), 300, 43);
        // The first ten characters of the newest line are its date. If the two runs disagree on
        // it, their bytes may differ for that reason alone and the attempt counts for nothing.
        if (Lines(first.Read("EURUSD.csv"))[0].substr(0, 10) !=
            Lines(second.Read("EURUSD.csv"))[0].substr(0, 10)) {
            continue;
        }
        ASSERT_EQ(FilesIn(first.Path()), ExpectedFiles());
        for (const std::string& name : ExpectedFiles()) {
            SCOPED_TRACE(name);
            EXPECT_EQ(first.Read(name), second.Read(name));
            EXPECT_NE(first.Read(name), other.Read(name));
        }
        return;
    }
    FAIL() << "the dates changed between every pair of runs";
}

// ------------------------------------------------------------ live quotes

TEST(FeederQuotes, ReadersNeverMeetATornOrRejectedQuote) {
    TempWorkDir dir;
    WriteOnce(dir.Path(), 30, 9);
    ResetMarketState();
    LoadMarketData();
    // A copy taken before the feeder starts, because RefreshQuotes changes Market.quotes. It is
    // the fixed base for the distance check in the loop.
    const std::array<float, kPairCount> first_quotes = Market.quotes;

    // About three seconds of rewrites, every 5 ms, while the monitor's
    // readers go at the files as fast as they can.
    Feeder feeder(
        {"--dir", dir.Path().string(), "--seed", "9", "--interval-ms", "5", "--ticks", "600"});
    // The distinct EURUSD lines read. Without enough of them the test could pass by rereading
    // files that were not changing.
    std::set<std::string> seen;
    long readings = 0, bad = 0;
    while (!feeder.Ended()) {
        // The files are read in two ways: here through the monitor's refresh, and below as raw
        // lines. The raw reading also catches a bad line that the refresh would have rejected
        // unnoticed.
        RefreshQuotes();
        for (const PairSlot& pair : PairTable) {
            // The quote moves by small steps: a torn number such as 1.2 of
            // 1.27012 would be far off, and a rejected one leaves it unchanged.
            const float quote = Market.quotes[pair.index];
            // A torn 1.2 in place of 1.27012 is about 5.5% off and trips the 3% limit. A milder
            // cut such as 1.27 stays within it and is left to the check of the line's form below.
            if (std::fabs(quote / first_quotes[pair.index] - 1.0f) > 0.03f) {
                // Both checks share one counter, which goes on counting after the messages stop,
                // so a persistent failure does not flood the log.
                if (++bad <= 5) ADD_FAILURE() << pair.symbol << ": quote " << quote;
            }

            // The file has to be there at every moment, also while the feeder is replacing it, so
            // a failed open counts as bad.
            std::optional<FileReader> file = FileReader::Open(QuoteFileName(pair.index));
            ++readings;
            if (!file) {
                ADD_FAILURE() << pair.symbol << ": the quote file was missing";
                ++bad;
                continue;
            }
            std::string line;
            ReadLine(*file, line);
            if (!IsPriceText(pair.index, line) || !AcceptQuote(ParseNumber(line))) {
                if (++bad <= 5) ADD_FAILURE() << pair.symbol << ": read '" << line << "'";
            }
            if (pair.index == EURUSD) seen.insert(line);
        }
    }
    const Outcome outcome = feeder.Finish();
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(bad, 0) << "of " << readings << " readings";
    // The readers did see the feeder at work.
    EXPECT_GT(seen.size(), 20u);
    // Nothing left behind but the 28 files.
    EXPECT_EQ(FilesIn(dir.Path()), ExpectedFiles());
}

TEST(FeederQuotes, EndsCleanlyOnSigintAndSigterm) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        TempWorkDir dir;
        // Without --ticks the feeder has no end of its own within the test, and the signal is what
        // must stop it.
        Feeder feeder({"--dir", dir.Path().string(), "--interval-ms", "20"});
        // Wait for the first quotes, then a few ticks more.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The wait is for the complete set of names and nothing besides, so a passing temporary
        // file just means another look. When the time runs out the test goes on, and its later
        // checks report the failure.
        while (FilesIn(dir.Path()) != ExpectedFiles() &&
               std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Proves that the feeder was still at work, so that the exit code below is its answer to
        // the signal and not an earlier end.
        ASSERT_FALSE(feeder.Ended());
        kill(feeder.Pid(), signal);
        const Outcome outcome = feeder.Finish(std::chrono::seconds(10));
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(FilesIn(dir.Path()), ExpectedFiles());
    }
}

// ------------------------------------------------------------ arguments

TEST(FeederArguments, MistakesGiveExitCodeTwoAndOneLine) {
    TempWorkDir dir;
    const std::string d = dir.Path().string();
    dir.Write("plain-file", "x");
    const std::string file = (dir.Path() / "plain-file").string();
    const std::string locked = (dir.Path() / "locked").string();
    fs::create_directory(locked);
    // Write permission alone is taken away. Reading and entering stay allowed, so that the test
    // can still list the folder afterwards.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write into a folder without write permission: that case
    // then tells nothing.
    const bool can_lock = access(locked.c_str(), W_OK) != 0;

    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"no arguments", {}},
        {"no --dir", {"--days", "10"}},
        {"unknown option", {"--dir", d, "--pace", "3"}},
        {"a replay option without --replay", {"--dir", d, "--speed", "3"}},
        {"single-dash option", {"--dir", d, "-x"}},
        {"stray argument", {"--dir", d, "extra"}},
        {"missing value", {"--dir", d, "--days"}},
        {"missing folder", {"--dir", d + "/absent"}},
        {"empty folder name", {"--dir", ""}},
        {"a file, not a folder", {"--dir", file}},
        {"unwritable folder", {"--dir", locked}},
        {"days not a number", {"--dir", d, "--days", "ten"}},
        {"days with a fraction", {"--dir", d, "--days", "2.5"}},
        {"days negative", {"--dir", d, "--days", "-3"}},
        {"days zero", {"--dir", d, "--days", "0"}},
        {"days too many", {"--dir", d, "--days", "99999999999999999999999"}},
        {"seed not a number", {"--dir", d, "--seed", "0x10"}},
        {"interval empty", {"--dir", d, "--interval-ms="}},
        {"interval zero", {"--dir", d, "--interval-ms", "0"}},
        {"ticks not a number", {"--dir", d, "--ticks", "many"}},
        {"flag with a value", {"--dir", d, "--force-history=yes"}},
        // The message quotes the argument: its line ends must not split it.
        {"a line end in a value", {"--dir", d, "--days", "1\n2"}},
        {"a line end in the folder name", {"--dir", d + "/absent\r\nx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The unwritable case is recognised by its folder argument. The size is tested first
        // because the case without arguments has no second element.
        if (c.args.size() == 2 && c.args[1] == locked && !can_lock) continue;
        const Outcome outcome = RunFeeder(c.args);
        EXPECT_EQ(outcome.exit_code, 2);
        EXPECT_EQ(outcome.out, "");
        // This has to stop the case: for an empty text, find gives npos and size() - 1 wraps round
        // to the same value, so the next check would pass.
        ASSERT_FALSE(outcome.err.empty());
        // The first line end is also the last character, which means exactly one complete line.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        EXPECT_EQ(outcome.err.rfind("halyard-feeder: ", 0), 0u) << outcome.err;
    }
    // Nothing was written anywhere.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"locked", "plain-file"}));
    EXPECT_TRUE(fs::is_empty(locked));

    // The same options in their --name=value form are taken.
    fs::permissions(locked, fs::perms::owner_all);
    // Zero is a valid seed and a valid number of ticks, unlike the zero days and zero interval
    // refused above. The folder is writable again by now and has to receive the full set of files.
    const Outcome good = RunFeeder({"--dir=" + locked, "--days=3", "--seed=0", "--ticks=0"});
    EXPECT_EQ(good.exit_code, 0) << good.err;
    EXPECT_EQ(FilesIn(locked), ExpectedFiles());
}

}  // namespace
}  // namespace halyard
