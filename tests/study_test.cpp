// halyard-study day against the real monitor: the same recorded session
// played into the real window (quote files rewritten between dispatched
// ticks, buttons clicked) and through the study's headless core must give
// the same log rows, the same labels at every tick and the same profit
// texts. And its refusals of bad input: one line, exit 2, nothing written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "analysis/ranking.h"
#include "app/startup.h"
#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "feeder_program.h"
#include "log/event_log.h"
#include "market/pairs.h"
#include "shared/clock.h"
#include "shared/version.h"
#include "support.h"
#include "ui/window.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using namespace test;

// 2026-12-16 14:30:00 UTC, a Wednesday.
constexpr std::int64_t kStart = 1797431400;
// Ticks run from i = 0 to 329, that is from 14:30:00 to 14:35:29 UTC. The seconds chosen for Buy
// and Close are offsets into the same range and must stay below this number, or the click never
// happens.
constexpr int kSeconds = 330;  // past the 5-minute periodic rows

// With the default `ms` the text ends at the seconds and has no zone letter, so callers add their
// own ending: UtcText(kStart + 100) gives 2026-12-16T14:31:40, to which a test may add "Z" or
// ".500Z". With ms = 137 the same second ends in ".137Z".
std::string UtcText(std::int64_t second, int ms = -1) {
    const std::time_t t = static_cast<std::time_t>(second);
    std::tm utc{};
    // gmtime_r ignores TZ, so recordings and tick lines stay the same whatever zone the machine is
    // in. LocalReading below is the one that follows TZ.
    gmtime_r(&t, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::string result = text;
    if (ms >= 0) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, ".%03dZ", ms);
        result += fraction;
    }
    return result;
}

// One price of one pair. The price is kept as text, so the recording and the quote files carry the
// very same digits and no second rounding can set the two runs apart.
struct Quote {
    std::int64_t second;
    int ms;
    int pair;
    std::string price;
};

// Every pair swings by up to about 0.3 % on its own period, so the top and
// the bottom of the ranking change hands many times; some pairs are
// quoted twice within a second (the later quote counts) and some seconds
// bring no quote of a pair at all.
std::vector<Quote> MakeSession() {
    // Built second by second and pair by pair from a formula without any randomness, so each call
    // returns the same session and tests may call it independently.
    std::vector<Quote> quotes;
    for (int i = 0; i < kSeconds; ++i) {
        for (const PairSlot& pair : PairTable) {
            const int p = pair.index;
            // Second 0 quotes every pair, so no pair is without a session price when the monitor
            // starts. After that a pair rests every third second: index 0 is left out at i = 1, 4,
            // 7 and so on.
            if (i > 0 && (i + p) % 3 == 1) continue;
            const bool yen = pair.pip_factor == 100;
            // The index sets both the speed and the phase of the sine. Index 0 takes about 129
            // seconds for a full swing (2 * pi * 41 / 2), and higher indices are faster, so the
            // pairs drift past each other.
            const double level = kLevels[p] * (1 + 0.003 * std::sin(i * (p + 2) / 41.0 + p));
            char price[32];
            // Both formats keep a tenth of a pip: at a pip factor of 100 a pip is 0.01 and the
            // third decimal is a tenth of it.
            std::snprintf(price, sizeof price, yen ? "%.3f" : "%.5f", level);
            // The offset of 37 ms per index gives each pair its own moment. With fourteen pairs
            // the last one is at 100 + 37 * 13 = 581 ms, still ahead of the second quotes that
            // start at 900 ms.
            quotes.push_back({kStart + i, 100 + 37 * p, p, price});
            // This is reached only in seconds that were not left out above, so a second quote
            // always follows a first one. It lies 0.04 % higher, about 4 pips on a price near
            // 1.09, so using the earlier quote by mistake would show.
            if ((i + p) % 7 == 0) {
                std::snprintf(price, sizeof price, yen ? "%.3f" : "%.5f", level * 1.0004);
                quotes.push_back({kStart + i, 900 + p, p, price});
            }
        }
    }
    // The loop emits by pair, not by time: in second 0 the pair of index 0 gives 100 ms and 900 ms
    // before index 1 gives 137 ms. The study refuses a recording whose time goes back, and
    // PlayIntoWindow walks the list with a cursor that relies on this order.
    std::stable_sort(quotes.begin(), quotes.end(), [](const Quote& a, const Quote& b) {
        return a.second * 1000 + a.ms < b.second * 1000 + b.ms;
    });
    return quotes;
}

// Writes one line per quote as time, symbol, price, ended by CR LF, in the order given. The caller
// must pass the quotes sorted by time. The pair number is used directly as an index into
// PairTable.
std::string RecordingText(const std::vector<Quote>& quotes) {
    std::string text;
    for (const Quote& q : quotes) {
        text += UtcText(q.second, q.ms) + "," + std::string(PairTable[q.pair].symbol) + "," +
                q.price + "\r\n";
    }
    return text;
}

// The log rows carry local time, so the monitor's test clock needs a local reading. The study
// converts UTC by itself, and the two sets of rows agree only while both processes run in the same
// time zone.
ClockReading LocalReading(std::int64_t second) {
    const std::time_t t = static_cast<std::time_t>(second);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_year counts from 1900 and tm_mon from 0: December 2026 is held as 126 and 11 and leaves
    // here as 2026 and 12.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

// A failed ASSERT leaves only this helper; the test is marked failed but its caller goes on.
void Click(int id) {
    auto* button = qobject_cast<QAbstractButton*>(ControlWidget(id));
    ASSERT_NE(button, nullptr);
    // click() does nothing on a disabled button. Without this check a refused Buy or Close would
    // pass unnoticed here and appear only later as a difference in the profit texts.
    ASSERT_TRUE(button->isEnabled()) << "control " << id;
    button->click();
}

// One tick's line of ticks.csv, from what the window shows.
std::string WindowTickLine(std::int64_t second) {
    // The window lists pairs by rank, while ticks.csv has its moves in the order of PairTable and
    // the ranking after them. One pass over the labels therefore fills a map from symbol to move
    // and, at the same time, the list of symbols in ranked order.
    std::map<std::string, std::string> move_of;
    std::string ranking;
    for (int k = 0; k < kRankingRows; ++k) {
        const std::string symbol = GetControlText(FirstPairLabel + k);
        std::string value = GetControlText(FirstValueLabel + k);
        // The value labels are padded with spaces on the left and the csv fields are not. If a
        // label held only spaces, the search would return npos and erase would leave an empty
        // text.
        value.erase(0, value.find_first_not_of(' '));
        move_of[symbol] = value;
        ranking += "," + symbol;
    }
    // The biases come from the monitor's shared state and not from a label, so this line must be
    // built after the tick and before anything else can change them. UtcText leaves out the zone
    // letter here, hence the added Z.
    std::string line = UtcText(second) + "Z," + std::to_string(Biases.RefBias) + "," +
                       std::to_string(Biases.BasketBias) + "," + std::to_string(Biases.AnchorBias);
    // A symbol that no label shows would get an empty field from the map's operator[], and the
    // comparison with the study's line would then point at that tick.
    for (const PairSlot& pair : PairTable) line += "," + move_of[std::string(pair.symbol)];
    return line + ranking + "," + GetControlText(ProfitBox);
}

// Reads the log list cell by cell from the top row down and passes the rows to FormatLogFile, so
// the result can be compared with rows.csv as one text, including row order and line ends.
std::string WindowRowsCsv() {
    std::vector<LogRow> rows;
    for (int r = 0; r < GetListRowCount(LogList); ++r) {
        rows.push_back({GetListCellText(LogList, r, DateColumn),
                        GetListCellText(LogList, r, TimeColumn),
                        GetListCellText(LogList, r, DescriptionColumn)});
    }
    return FormatLogFile(rows);
}

// The monitor started at `second` in the current folder, as main() starts it.
class MonitorAt {
  public:
    // The clock has to be set before StartUp(), because start-up already logs a row with the time
    // on it.
    explicit MonitorAt(std::int64_t second) {
        SetTestClock(LocalReading(second));
        StartUp();
    }
    // The shutdown still runs on the test clock, and only then is the clock given back, so a later
    // test does not inherit a time of this session. Whatever is wanted from the window must be
    // read before this runs.
    ~MonitorAt() {
        ShutDown();
        SetTestClock(std::nullopt);
    }
};

// What one run of the window leaves for the comparison: `ticks` has one line per second in the
// form of ticks.csv without its header, and `rows` is the whole text expected in rows.csv.
struct WindowRun {
    std::vector<std::string> ticks;
    std::string rows;
};

// The session played into the real window: the quote files rewritten with
// each second's last quotes, then a dispatched tick; Buy and Close clicked
// right after the ticks of their seconds.
WindowRun PlayIntoWindow(const TempWorkDir& dir, const std::vector<Quote>& quotes, int reference,
                         int buy_at, int close_at) {
    // The cursor lives outside the lambda, so each call continues where the last one stopped and
    // no quote is written twice. When a pair has two quotes in a second, the later one overwrites
    // the file, and the tick sees only that one.
    std::size_t next = 0;
    auto write_up_to = [&](std::int64_t second) {
        for (; next < quotes.size() && quotes[next].second <= second; ++next) {
            WriteQuote(dir, quotes[next].pair, quotes[next].price + "\r\n");
        }
    };
    // The quotes of second 0 must be on disk before the monitor starts, since start-up reads the
    // quote files too. The first pass of the loop below then finds nothing left to write for that
    // second.
    write_up_to(kStart);
    MonitorAt monitor(kStart);
    // The monitor starts with an interval of 15 minutes, longer than the whole session of 330
    // seconds. Choosing 5 minutes makes periodic rows appear, and the study must be given the same
    // interval with --log-minutes 5.
    DispatchEvent(EventKind::MenuPick, Minutes5Item, 0);
    ChooseDay(reference);
    // Real-time mode is off after start-up, so a single click turns it on. The box toggles, and a
    // second click would turn it off again.
    Click(RealTimeModeBox);
    WindowRun run;
    for (int i = 0; i < kSeconds; ++i) {
        // The order in this loop matters: the quote files and the clock must both stand at the new
        // second before the tick, because the tick reads the prices and stamps its rows with the
        // time.
        write_up_to(kStart + i);
        SetTestClock(LocalReading(kStart + i));
        Tick();
        // The line is taken before the click of the same second. With buy_at = 100, tick 100 still
        // shows the window without a position, and the first line that can show a profit is that
        // of tick 101.
        run.ticks.push_back(WindowTickLine(kStart + i));
        if (i == buy_at) Click(BuyButton);
        if (i == close_at) Click(CloseButton);
    }
    // This has to be read while `monitor` is alive; its destructor shuts the window down when the
    // function returns.
    run.rows = WindowRowsCsv();
    return run;
}

Outcome RunStudy(const std::vector<std::string>& args) {
    return Run(HALYARD_STUDY, args);
}

// A refused run: exit code 2, one line on standard error that holds
// `message`, and nothing written in the folder it ran in.
void ExpectRefusedWritingNothing(const TempWorkDir& dir, const std::vector<std::string>& args,
                                 const char* message) {
    // Taken after the caller has written all its input files, so a difference afterwards comes
    // from the study alone, including a result folder that was created before the input was
    // refused.
    const std::vector<std::string> before = dir.Files();
    const Outcome study = RunStudy(args);
    EXPECT_EQ(study.exit_code, 2);
    EXPECT_NE(study.err.find(message), std::string::npos) << study.err;
    // Counting lines also catches a message that quotes an argument with a line end in it without
    // escaping that line end.
    EXPECT_EQ(Lines(study.err).size(), 1u) << study.err;
    EXPECT_EQ(dir.Files(), before) << "something was written beside OUT_DIR";
}

TEST(StudyDay, GivesTheMonitorsRowsLabelsAndProfitTextsAtEveryTick) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    const std::vector<Quote> quotes = MakeSession();
    WriteAll(dir.Path() / "session.rec", RecordingText(quotes));
    const int buy_at = 100, close_at = 320;

    const WindowRun window = PlayIntoWindow(dir, quotes, 3, buy_at, close_at);
    // The window saw anchor changes, the periodic rows with the open
    // position's profit, and the trade: the comparison covers them all.
    for (const char* text : {"New +anchor: ", "New -anchor: ", "Buy Profit: ", "Basket Profit: ",
                             "BUY - Basket Bias: ", "Ref. Bias = "}) {
        EXPECT_NE(window.rows.find(text), std::string::npos) << text;
    }

    const fs::path out = dir.Path() / "out";
    const Outcome study =
        RunStudy({"day", "--history", dir.Path().string(), "--session",
                  (dir.Path() / "session.rec").string(), "--reference", "3", "--log-minutes", "5",
                  "--buy", UtcText(kStart + buy_at) + "Z", "--close",
                  UtcText(kStart + close_at) + ".500Z", "--out", out.string()});
    ASSERT_EQ(study.exit_code, 0) << study.err;

    EXPECT_EQ(ReadAll(out / "rows.csv"), window.rows);
    const std::vector<std::string> ticks = Lines(ReadAll(out / "ticks.csv"));
    ASSERT_EQ(ticks.size(), window.ticks.size() + 1);
    EXPECT_EQ(ticks[0].substr(0, 44), "time,ref_bias,basket_bias,anchor_bias,GBPUSD");
    for (std::size_t i = 0; i < window.ticks.size(); ++i) {
        ASSERT_EQ(ticks[i + 1], window.ticks[i]) << "tick " << i;
    }
}

// Every pair rising together: the first group's moves count up and the
// second's down, so Ref. Bias (their difference) dwarfs the other two and
// the report gives it an axis of its own.
TEST(StudyDay, GivesADwarfingRefBiasAnAxisOfItsOwn) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    std::vector<Quote> quotes;
    for (int i = 0; i < 60; ++i) {
        for (const PairSlot& pair : PairTable) {
            char price[32];
            std::snprintf(price, sizeof price, pair.pip_factor == 100 ? "%.3f" : "%.5f",
                          kLevels[pair.index] * (1 + 0.003 * (i + 1) / 60));
            quotes.push_back({kStart + i, 100, pair.index, price});
        }
    }
    WriteAll(dir.Path() / "s.rec", RecordingText(quotes));
    ASSERT_EQ(RunStudy({"day", "--history", ".", "--session", "s.rec", "--out", "out"}).exit_code,
              0);
    // The last tick: Ref. Bias more than 3 times the others.
    const std::string last = Lines(ReadAll(dir.Path() / "out" / "ticks.csv")).back();
    int ref = 0, basket = 0, anchor = 0;
    ASSERT_EQ(std::sscanf(last.c_str() + last.find(',') + 1, "%d,%d,%d", &ref, &basket, &anchor),
              3);
    EXPECT_GT(std::abs(ref), 3 * std::max(std::abs(basket), std::abs(anchor))) << last;
    const std::string html = ReadAll(dir.Path() / "out" / "report.html");
    const std::size_t biases = html.find("<figure id=\"biases\">");
    ASSERT_NE(biases, std::string::npos);
    EXPECT_NE(html.substr(biases, html.find("</figure>", biases) - biases).find("Ref. Bias (pips)"),
              std::string::npos);
    // The session of MakeSession has none: one axis.
    WriteAll(dir.Path() / "t.rec", RecordingText(MakeSession()));
    ASSERT_EQ(RunStudy({"day", "--history", ".", "--session", "t.rec", "--out", "one"}).exit_code,
              0);
    EXPECT_EQ(ReadAll(dir.Path() / "one" / "report.html").find("Ref. Bias (pips)"),
              std::string::npos);
}

// A session across 00:00 UTC: each tick's line carries its own date, the
// one past midnight included.
TEST(StudyDay, DatesEachTickAcrossMidnightUtc) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    constexpr std::int64_t kMidnight = 1797465600;  // 2026-12-17 00:00:00 UTC
    std::vector<Quote> quotes;
    for (std::int64_t second = kMidnight - 3; second <= kMidnight + 2; ++second) {
        for (const PairSlot& pair : PairTable) {
            char price[32];
            std::snprintf(price, sizeof price, pair.pip_factor == 100 ? "%.3f" : "%.5f",
                          kLevels[pair.index] * (1 + 0.0001 * static_cast<double>(second % 7)));
            quotes.push_back({second, 250, pair.index, price});
        }
    }
    WriteAll(dir.Path() / "s.rec", RecordingText(quotes));
    const Outcome study = RunStudy({"day", "--history", ".", "--session", "s.rec", "--out", "out"});
    ASSERT_EQ(study.exit_code, 0) << study.err;
    const std::vector<std::string> ticks = Lines(ReadAll(dir.Path() / "out" / "ticks.csv"));
    ASSERT_EQ(ticks.size(), 7u);
    const char* times[] = {"2026-12-16T23:59:57Z,", "2026-12-16T23:59:58Z,",
                           "2026-12-16T23:59:59Z,", "2026-12-17T00:00:00Z,",
                           "2026-12-17T00:00:01Z,", "2026-12-17T00:00:02Z,"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(ticks[i + 1].substr(0, 21), times[i]) << i;
}

TEST(StudyDay, LogsInTheLocalTimeZoneOfTheMachine) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    WriteAll(dir.Path() / "s.rec", RecordingText(MakeSession()));
    const fs::path out = dir.Path() / "out";
    // The variable is meant for the child process, which inherits it. It is set back right after
    // the run and before the first ASSERT, because a failed ASSERT returns at once and would leave
    // New York time to the tests that follow.
    setenv("TZ", "America/New_York", 1);
    const Outcome study = RunStudy({"day", "--history", ".", "--session", "s.rec", "--out", "out"});
    setenv("TZ", "UTC", 1);
    ASSERT_EQ(study.exit_code, 0) << study.err;
    // 14:30 UTC in December is 09:30 in New York; ticks.csv stays in UTC.
    const std::vector<std::string> rows = Lines(ReadAll(out / "rows.csv"));
    ASSERT_FALSE(rows.empty());
    // The newest row stands first in the file, so the row logged at start-up is the last one.
    EXPECT_EQ(rows.back(), "12-16-2026,09:30:00,Started DO Rizaziz");
    // Index 1 skips the header, and 20 characters are exactly the time with its Z.
    EXPECT_EQ(Lines(ReadAll(out / "ticks.csv"))[1].substr(0, 20), "2026-12-16T14:30:00Z");
}

// ------------------------------------------------------------ bad input

struct BadDay {
    const char* what;
    std::vector<std::string> args;  // after "day"; --out out is added
    std::string recording;          // replaces the good one when not empty
    // An empty text removes nothing. It must not be null, since the loop looks at its first
    // character.
    const char* missing_history;    // a history file removed first
    const char* message;            // what the one line on stderr holds
};

TEST(StudyDay, RefusesBadInputWithOneLineAndWritesNothing) {
    const std::string good = RecordingText(MakeSession());
    const std::string line1 = good.substr(0, good.find('\n') + 1);
    const std::vector<BadDay> cases = {
        {"a line out of time order",
         {},
         line1 + "2026-12-16T14:29:59.000Z,EURUSD,1.09\r\n",
         "",
         "s.rec, line 2: the time 2026-12-16T14:29:59.000Z goes back"},
        {"an unknown symbol",
         {},
         line1 + "2026-12-16T14:30:01.000Z,EURUSX,1.09\r\n",
         "",
         "s.rec, line 2: unknown symbol 'EURUSX'"},
        {"a price with a decimal comma",
         {},
         "2026-12-16T14:30:01.000Z,EURUSD,1,09\r\n",
         "",
         "s.rec, line 1: the price '1,09' has a decimal comma"},
        {"an empty recording", {}, "\r\n", "", "s.rec, line 1: an empty line"},
        {"a missing history file",
         {},
         "",
         "USDCHF.csv",
         "/USDCHF.csv: the history file cannot be opened"},
        {"a reference past the list",
         {"--reference", "30"},
         "",
         "",
         "--reference 30: the Reference Day list of . has the entries 0 to 29"},
        {"a buy outside the recording",
         {"--buy", "2026-12-16T14:20Z"},
         "",
         "",
         "--buy 2026-12-16T14:20:00.000Z: outside the recording"},
        {"a close without a trade",
         {"--close", "2026-12-16T14:31Z"},
         "",
         "",
         "--close needs --buy or --sell"},
        {"a close before the buy",
         {"--buy", "2026-12-16T14:32Z", "--close", "2026-12-16T14:31Z"},
         "",
         "",
         "--close must come after --buy"},
        {"both buy and sell",
         {"--buy", "2026-12-16T14:31Z", "--sell", "2026-12-16T14:32Z"},
         "",
         "",
         "--buy and --sell cannot both be given"},
        {"a log interval the menu lacks",
         {"--log-minutes", "7"},
         "",
         "",
         "--log-minutes '7': expected 60, 30, 15, 10 or 5"},
        {"an option of the backtest", {"--seeds", "3"}, "", "", "--seeds does not belong to day"},
        {"an unknown option", {"--speed", "2"}, "", "", "unknown option '--speed'"},
        {"a time that is not one",
         {"--buy", "14:31"},
         "",
         "",
         "--buy '14:31': expected a New York time"},
        // The message quotes the argument: its line end must not split it.
        {"a line end in a value", {"--buy", "14:31\n"}, "", "", "--buy '14:31\\x0A'"},
    };
    for (const BadDay& bad : cases) {
        SCOPED_TRACE(bad.what);
        TempWorkDir dir;
        WriteMarketFiles(dir);
        if (*bad.missing_history) dir.Remove(bad.missing_history);
        WriteAll(dir.Path() / "s.rec", bad.recording.empty() ? good : bad.recording);
        std::vector<std::string> args = {"day", "--history", ".", "--session", "s.rec"};
        args.insert(args.end(), bad.args.begin(), bad.args.end());
        args.insert(args.end(), {"--out", "out"});
        ExpectRefusedWritingNothing(dir, args, bad.message);
    }
}

// The day's times are New York time unless they end in Z or an offset: a
// time outside the recording is named as the UTC moment it was taken for.
TEST(StudyDay, TakesItsTimesInNewYorkUnlessTheyNameAZone) {
    const struct {
        const char* time;
        const char* message;
    } cases[] = {
        {"2026-12-16T09:20", "--buy 2026-12-16T14:20:00.000Z: outside the recording"},
        {"2026-12-16T14:20Z", "--buy 2026-12-16T14:20:00.000Z: outside the recording"},
        {"2026-12-16T16:20+02:00", "--buy 2026-12-16T14:20:00.000Z: outside the recording"},
        {"2026-12-16T10:50-03:30", "--buy 2026-12-16T14:20:00.000Z: outside the recording"},
        {"2026-12-16T09:20:00.250", "--buy 2026-12-16T14:20:00.250Z: outside the recording"},
        {"2026-07-16T09:20", "--buy 2026-07-16T13:20:00.000Z: outside the recording"},
        {"2026-12-16", "--buy 2026-12-16T05:00:00.000Z: outside the recording"},
        // The hour the clocks go back: its first time; the hour they skip.
        {"2026-11-01T01:30", "--buy 2026-11-01T05:30:00.000Z: outside the recording"},
        {"2026-03-08T02:30",
         "--buy '2026-03-08T02:30': that hour is skipped in New York when the clocks go forward"},
        {"2026-12-16T14:20ZZ", "--buy '2026-12-16T14:20ZZ': expected a New York time"},
        {"2026-12-16T14:20+15:00", "--buy '2026-12-16T14:20+15:00': expected a New York time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        TempWorkDir dir;
        WriteMarketFiles(dir);
        WriteAll(dir.Path() / "s.rec", RecordingText(MakeSession()));
        ExpectRefusedWritingNothing(
            dir, {"day", "--history", ".", "--session", "s.rec", "--buy", c.time, "--out", "out"},
            c.message);
    }
}

// rows.csv is in the machine's zone, and the report names it.
TEST(StudyDay, TheReportNamesTheZoneItsTimesAreIn) {
    for (const char* zone : {"UTC", "America/New_York"}) {
        SCOPED_TRACE(zone);
        TempWorkDir dir;
        WriteMarketFiles(dir);
        WriteAll(dir.Path() / "s.rec", RecordingText(MakeSession()));
        ::setenv("TZ", zone, 1);
        const Outcome study =
            RunStudy({"day", "--history", ".", "--session", "s.rec", "--out", "out"});
        ::setenv("TZ", "UTC", 1);
        ASSERT_EQ(study.exit_code, 0) << study.err;
        const std::string name = std::string(zone) == "UTC" ? "UTC" : "EST";
        const std::string report = ReadAll(dir.Path() / "out" / "report.html");
        EXPECT_NE(
            report.find("Dates and times in the machine's zone (" + name + "), as in rows.csv"),
            std::string::npos);
        // The charts' time axes are UTC whatever the machine's zone.
        EXPECT_NE(report.find("time (UTC)"), std::string::npos);
        // The session starts at 14:30 UTC, 09:30 in New York.
        const std::string rows = ReadAll(dir.Path() / "out" / "rows.csv");
        EXPECT_NE(rows.find(name == "UTC" ? "14:3" : "09:3"), std::string::npos) << rows;
    }
}

TEST(StudyDay, ReplacesItsOwnResultsButNoOtherFolder) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    WriteAll(dir.Path() / "s.rec", RecordingText(MakeSession()));
    const std::vector<std::string> args = {"day",   "--history", ".",  "--session",
                                           "s.rec", "--out",     "out"};
    ASSERT_EQ(RunStudy(args).exit_code, 0);
    ASSERT_EQ(RunStudy(args).exit_code, 0) << "a second run replaces the first one's results";
    // The folder now holds the study's own results and one foreign file. That single file must be
    // enough for a refusal, and its content must survive it.
    WriteAll(dir.Path() / "out" / "notes.txt", "mine");
    const Outcome refused = RunStudy(args);
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_NE(refused.err.find("--out"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadAll(dir.Path() / "out" / "notes.txt"), "mine");
}

// ------------------------------------------------------------ backtest

namespace backtest {

// Bars in the UTC form. Every pair is flat at its typical level, with a bar
// at 23:00 UTC each evening (18:00 New York, winter) and nothing else, but
// for EURUSD, which on the days below stands `at_entry` pips off its level
// from 12:30 UTC, `at_exit` pips off from 19:30 UTC, and back at 21:00 UTC.
struct EurusdDay {
    // The moves are timed for a rule that enters at 08:00 and exits at 15:00 New York time, 13:00
    // and 20:00 UTC in January: the bars at 12:30 and 19:30 UTC are each in force half an hour
    // before they are needed.
    int day;  // of January 2025
    int at_entry, at_exit;
};

// The pip factor turns pips into price: at a factor of 100, 30 pips are 0.30. The formats keep a
// tenth of a pip, so the whole pips used in these tests lose nothing in the rounding.
std::string Price(int pair, double pips) {
    char text[32];
    const double level = kLevels[pair] + pips / PairTable[pair].pip_factor;
    std::snprintf(text, sizeof text, PairTable[pair].pip_factor == 100 ? "%.3f" : "%.5f", level);
    return text;
}

// Day `day` counts from 2025-01-01 as 1 (32 is February 1st).
std::string BarLine(int day, const char* time, const std::string& price) {
    // Covers January and February only: day 58 becomes 2025-02-27, and 59 is the last day that
    // gives a real date. Open, high, low and close are all the same price, so a bar cannot favour
    // one of them.
    char text[96];
    std::snprintf(text, sizeof text, "2025-%02d-%02d %s,%s,%s,%s,%s\r\n", day > 31 ? 2 : 1,
                  day > 31 ? day - 31 : day, time, price.c_str(), price.c_str(), price.c_str(),
                  price.c_str());
    return text;
}

void WriteBars(const fs::path& folder, const std::vector<EurusdDay>& moves, int missing_day,
               int missing_pair, int last_day = 16) {
    fs::create_directories(folder);
    for (const PairSlot& pair : PairTable) {
        std::string text = "Date,Open,High,Low,Close\r\n";
        for (int day = 1; day <= last_day; ++day) {
            // The session of a day starts the evening before, so its first bar is the one at 23:00
            // UTC on the previous date. For missing_day 14 the bar of January 13th is dropped,
            // which for a pair other than EURUSD is the only one in that session. A missing_day of
            // 0 with a missing_pair of -1 matches nothing and leaves every bar in.
            if (day == missing_day - 1 && pair.index == missing_pair) continue;
            // These bars must go in before the 23:00 bar below, at rising times, because the study
            // refuses a bar file whose time goes back.
            for (const EurusdDay& move : moves) {
                if (pair.index != EURUSD || move.day != day) continue;
                text += BarLine(day, "12:30", Price(EURUSD, move.at_entry));
                text += BarLine(day, "19:30", Price(EURUSD, move.at_exit));
                text += BarLine(day, "21:00", Price(EURUSD, 0));
            }
            text += BarLine(day, "23:00", Price(pair.index, 0));
        }
        WriteAll(folder / (std::string(pair.symbol) + ".csv"), text);
    }
}

}  // namespace backtest

TEST(StudyBacktest, TradesTheRuleAndItsBaselineOnAFixtureWithAKnownAnswer) {
    using namespace backtest;
    TempWorkDir dir;
    // Thursday 9th: Basket Bias 30 at 08:00 New York, so a buy, closed 20
    // pips higher. Friday 10th: -40, a sell, closed with EURUSD 15 pips
    // higher than at the entry. Monday 13th: 10, below the threshold.
    // Tuesday 14th: GBPCHF has no bar in the session, so it is skipped.
    WriteBars(dir.Path() / "bars", {{9, 30, 50}, {10, -40, -25}, {13, 10, 10}}, 14, GBPCHF);
    // The dates span four weekdays, the 9th, 10th, 13th and 14th, with a weekend between. They
    // should end as two trades, one day below the threshold and one day skipped.
    const Outcome study = RunStudy(
        {"backtest", "--bars",        "bars",        "--from",  "2025-01-09", "--to",  "2025-01-14",
         "--signal", "basket",        "--threshold", "25",      "--enter",    "08:00", "--exit",
         "15:00",    "--spread-pips", "0.5",         "--seeds", "4",          "--out", "out"});
    ASSERT_EQ(study.exit_code, 0) << study.err;

    const std::vector<std::string> trades = Lines(ReadAll(dir.Path() / "out" / "trades.csv"));
    // The header and two trades. The 13th was ticked but its bias of 10 is under 25, and the 14th
    // was never ticked.
    ASSERT_EQ(trades.size(), 3u) << ReadAll(dir.Path() / "out" / "trades.csv");
    // Only EURUSD is off its level, so the three figures before the gross pips are all its 30. It
    // goes from 30 to 50, a gross gain of 20, and the cost of 7 leaves 13.00.
    EXPECT_EQ(trades[1],
              "2025-01-09,basket 25 08:00 15:00,buy,2025-01-09T13:00Z,2025-01-09T20:00Z,30,30,30,"
              "20,13.00");
    // EURUSD rises from -40 to -25 while the basket is sold, so the gross result is -15, and the
    // cost of 7 makes it -22.00.
    EXPECT_EQ(trades[2],
              "2025-01-10,basket 25 08:00 15:00,sell,2025-01-10T13:00Z,2025-01-10T20:00Z,-40,"
              "-40,-40,-15,-22.00");

    const std::string summary = ReadAll(dir.Path() / "out" / "summary.txt");
    // Net 13 - 22 = -9; profit factor 13 / 22; drawdown from 13 to -9.
    EXPECT_NE(
        summary.find("  overall              2      1       -9.0     -4.50     0.59       22.0"),
        std::string::npos)
        << summary;
    EXPECT_NE(summary.find("  2025                 2      1       -9.0"), std::string::npos);
    // Days ticked and days traded are different counts: the 13th belongs here although it brought
    // no trade.
    EXPECT_NE(summary.find("ticked:                        3"), std::string::npos) << summary;
    EXPECT_NE(summary.find("skipped, a pair without bars:  1 (2025-01-14: GBPCHF)"),
              std::string::npos)
        << summary;
    // Fourteen pairs at 0.5 pips each make 7.00 pips for a trade, whatever its direction.
    EXPECT_NE(summary.find("Round trip's cost: 7.00 pips"), std::string::npos);

    // The baseline: seed k draws each trade's direction from splitmix64
    // started at k (top bit 0: buy); a bought basket made +20 and +15.
    std::vector<double> totals;
    // Worked out again here with its own copy of the generator, so the expected text does not
    // depend on the study's code. An option of --seeds 4 means the seeds 1 to 4.
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        std::uint64_t state = seed;
        double total = 0;
        for (const int buy_gross : {20, 15}) {
            // The state moves on with each draw and is kept across the two trades, so the order of
            // the trades matters: the first draw belongs to the trade of the 9th and the second to
            // that of the 10th.
            std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            z ^= z >> 31;
            // A sold basket makes the opposite of a bought one, but both pay the cost. A seed's
            // total is therefore one of four values: 21, -9, -19 or -49.
            total += ((z >> 63) == 0 ? buy_gross : -buy_gross) - 7.0;
        }
        totals.push_back(total);
    }
    std::vector<double> sorted = totals;
    std::sort(sorted.begin(), sorted.end());
    char expected[160];
    int beaten = 0;
    // Only a strictly lower total counts as beaten. A seed that draws buy and then sell reaches
    // the same -9 and does not count. All the values are whole numbers, so comparing doubles is
    // exact here.
    for (const double total : totals) beaten += -9.0 > total;
    // With four totals the median is the mean of the middle two and the expected band runs from
    // the lowest to the highest. Each beaten seed is worth 25 %.
    std::snprintf(expected, sizeof expected,
                  "net -9.0 pips; baseline median %.1f, 5 %%-95 %% band %.1f to %.1f; beats %d %%",
                  (sorted[1] + sorted[2]) / 2, sorted[0], sorted[3], beaten * 25);
    EXPECT_NE(summary.find(expected), std::string::npos) << expected << "\n" << summary;

    // The same run with every year after 2024 out of sample: 2025 is
    // reported apart, and the in-sample part holds no trade.
    const Outcome split =
        RunStudy({"backtest",   "--bars",        "bars", "--from",  "2025-01-09", "--to",
                  "2025-01-14", "--threshold",   "25",   "--enter", "08:00",      "--exit",
                  "15:00",      "--spread-pips", "0.5",  "--seeds", "4",          "--in-sample-to",
                  "2024",       "--out",         "split"});
    ASSERT_EQ(split.exit_code, 0) << split.err;
    const std::string by_sample = ReadAll(dir.Path() / "split" / "summary.txt");
    // The in-sample row has no trades, so its mean and its profit factor, which would divide by
    // zero, are printed as dashes. The out-of-sample row must repeat the overall figures of the
    // first run.
    for (const char* row :
         {"  2025 (out)           2      1       -9.0",
          "  in sample            0      0        0.0         -        -        0.0",
          "  out of sample        2      1       -9.0     -4.50     0.59       22.0"}) {
        EXPECT_NE(by_sample.find(row), std::string::npos) << row << "\n" << by_sample;
    }
}

// A rule's entry and exit at minutes past the hour are its New York times
// in UTC, to the minute, in trades.csv (New York is UTC-5 in January).
TEST(StudyBacktest, WritesEachTradesEntryAndExitToTheMinute) {
    using namespace backtest;
    TempWorkDir dir;
    WriteBars(dir.Path() / "bars", {{9, 30, 50}, {10, -40, -25}}, 0, -1);
    const Outcome study = RunStudy({"backtest", "--bars", "bars", "--from", "2025-01-09", "--to",
                                    "2025-01-10", "--threshold", "25", "--enter", "08:31", "--exit",
                                    "15:47", "--spread-pips", "0", "--out", "out"});
    ASSERT_EQ(study.exit_code, 0) << study.err;
    const std::vector<std::string> trades = Lines(ReadAll(dir.Path() / "out" / "trades.csv"));
    ASSERT_EQ(trades.size(), 3u);
    EXPECT_EQ(trades[1].substr(0, 73),
              "2025-01-09,basket 25 08:31 15:47,buy,2025-01-09T13:31Z,2025-01-09T20:47Z,");
    EXPECT_EQ(trades[2].substr(0, 74),
              "2025-01-10,basket 25 08:31 15:47,sell,2025-01-10T13:31Z,2025-01-10T20:47Z,");
}

// Many days are ticked by worker processes; the results are those of
// ticking every day here, as runs of a few days each are.
TEST(StudyBacktest, TicksManyDaysAsItTicksAFew) {
    using namespace backtest;
    TempWorkDir dir;
    // The two remainders give each day its own entry and exit, between -45 and 44 pips and between
    // -35 and 34. Day 2, for example, enters at 29 and exits at 1. The days then differ, and a
    // result filed under the wrong day would show.
    std::vector<EurusdDay> moves;
    for (int day = 2; day <= 58; ++day)
        moves.push_back({day, (day * 37) % 90 - 45, (day * 53) % 70 - 35});
    WriteBars(dir.Path() / "bars", moves, 23, USDJPY, 58);
    // Runs the same rules over one span of days and returns the trade lines without the header, so
    // that the lines of several runs can be joined and compared with those of a single run.
    auto run = [&](const char* from, const char* to, const char* out) {
        const Outcome study =
            RunStudy({"backtest", "--bars", "bars", "--from", from, "--to", to, "--grid",
                      "grid.txt", "--spread-pips", "0.3", "--out", out});
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns
        // lines.
        EXPECT_EQ(study.exit_code, 0) << study.err;
        std::vector<std::string> lines = Lines(ReadAll(dir.Path() / out / "trades.csv"));
        lines.erase(lines.begin());
        return lines;
    };
    WriteAll(dir.Path() / "grid.txt", "basket 10 08:00 15:00\nref 20 03:00 14:00\n");
    const std::vector<std::string> whole = run("2025-01-03", "2025-02-26", "whole");
    // The four spans follow each other without a gap or an overlap and hold 8, 10, 10 and 11
    // weekdays, together the 39 of the whole run.
    std::vector<std::string> pieces;
    for (const auto& [from, to] :
         std::vector<std::pair<const char*, const char*>>{{"2025-01-03", "2025-01-14"},
                                                          {"2025-01-15", "2025-01-28"},
                                                          {"2025-01-29", "2025-02-11"},
                                                          {"2025-02-12", "2025-02-26"}}) {
        // All four runs write into the same folder. Each one replaces the results of the one
        // before, which is possible because the lines have already been read into memory by then.
        for (std::string& line : run(from, to, "piece")) pieces.push_back(line);
    }
    // The rules' trades come rule by rule: sort both the same way.
    std::vector<std::string> sorted_whole = whole, sorted_pieces = pieces;
    std::sort(sorted_whole.begin(), sorted_whole.end());
    std::sort(sorted_pieces.begin(), sorted_pieces.end());
    // Keeps the comparison below from passing on two empty or nearly empty lists.
    EXPECT_GT(whole.size(), 20u);
    EXPECT_EQ(sorted_whole, sorted_pieces);
    const std::string summary = ReadAll(dir.Path() / "whole" / "summary.txt");
    // From January 3rd to February 26th there are 39 weekdays. One of them, January 23rd, lacks
    // the USDJPY bar, which leaves 38.
    EXPECT_NE(summary.find("ticked:                        38"), std::string::npos) << summary;
    EXPECT_NE(summary.find("skipped, a pair without bars:  1 (2025-01-23: USDJPY)"),
              std::string::npos)
        << summary;
}

// A rule reads the quotes a monitor holds at its entry and exit minutes:
// the bars of those very minutes count, the bars of the minute after do
// not. EURUSD has a bar a minute around both; the others stay flat.
TEST(StudyBacktest, ReadsTheQuotesOfTheEntryAndExitMinutesThemselves) {
    using namespace backtest;
    TempWorkDir dir;
    fs::create_directories(dir.Path() / "bars");
    for (const PairSlot& pair : PairTable) {
        std::string text;
        for (int day = 1; day <= 10; ++day) {
            if (pair.index == EURUSD && day == 9) {
                const std::pair<const char*, int> bars[] = {{"12:59", 30}, {"13:00", 40},
                                                            {"13:01", 50}, {"19:59", 10},
                                                            {"20:00", 20}, {"20:01", 60}};
                for (const auto& [time, pips] : bars)
                    text += BarLine(day, time, Price(EURUSD, pips));
            }
            text += BarLine(day, "23:00", Price(pair.index, 0));
        }
        WriteAll(dir.Path() / "bars" / (std::string(pair.symbol) + ".csv"), text);
    }
    const Outcome study =
        RunStudy({"backtest", "--bars", "bars", "--from", "2025-01-09", "--to", "2025-01-09",
                  "--enter", "08:00", "--exit", "15:00", "--spread-pips", "0", "--out", "out"});
    ASSERT_EQ(study.exit_code, 0) << study.err;
    const std::vector<std::string> trades = Lines(ReadAll(dir.Path() / "out" / "trades.csv"));
    ASSERT_EQ(trades.size(), 2u);
    // At 13:00 UTC EURUSD stands 40 pips up: all three biases 40, a buy;
    // at 20:00 it is 20 pips up, so the basket lost 20.
    EXPECT_EQ(trades[1],
              "2025-01-09,basket 0 08:00 15:00,buy,2025-01-09T13:00Z,2025-01-09T20:00Z,40,40,40,"
              "-20,-20.00");
}

// The files a backtest writes are the same whatever the number of threads
// that read the bars, one, a few or more than the pairs.
TEST(StudyBacktest, WritesTheSameFilesOnOneThreadAsOnMany) {
    using namespace backtest;
    TempWorkDir dir;
    std::vector<EurusdDay> moves;
    for (int day = 2; day <= 58; ++day)
        moves.push_back({day, (day * 41) % 80 - 40, (day * 29) % 60 - 30});
    WriteBars(dir.Path() / "bars", moves, 30, AUDJPY, 58);
    WriteAll(dir.Path() / "grid.txt",
             "basket 5 08:00 15:00\nref 10 03:00 14:00\nanchor 0 09:30 12:00\n");
    std::vector<std::string> firsts;
    for (const char* jobs : {"1", "3", "14", "40"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        const std::string out = std::string("out") + jobs;
        const Outcome study = RunStudy({"backtest", "--bars", "bars", "--from", "2025-01-03",
                                        "--to", "2025-02-26", "--grid", "grid.txt", "--spread-pips",
                                        "0.2", "--reference", "2", "--jobs", jobs, "--out", out});
        ASSERT_EQ(study.exit_code, 0) << study.err;
        std::vector<std::string> files;
        for (const char* name : {"summary.txt", "trades.csv", "report.html"}) {
            files.push_back(ReadAll(dir.Path() / out / name));
        }
        EXPECT_GT(Lines(files[1]).size(), 30u);
        if (firsts.empty()) firsts = files;
        EXPECT_EQ(files[0], firsts[0]);
        EXPECT_TRUE(files[1] == firsts[1]) << "trades.csv differs";
        EXPECT_TRUE(files[2] == firsts[2]) << "report.html differs";
    }
}

// Each day's reference closes are those of one date for all 14 pairs: the
// dates every pair has, as the import lines up the history files. Here
// every pair closes one pip higher each evening, and GBPCHF has no bar in
// the session of Tuesday 14th: the days after take Reference Day entry 1
// from the same date for every pair, so each pair has moved as many pips
// since it as the others.
TEST(StudyBacktest, TakesTheReferenceClosesOfOneDateForEveryPair) {
    using namespace backtest;
    TempWorkDir dir;
    fs::create_directories(dir.Path() / "bars");
    for (const PairSlot& pair : PairTable) {
        std::string text;
        for (int day = 1; day <= 16; ++day) {
            if (day == 13 && pair.index == GBPCHF) continue;
            text += BarLine(day, "23:00", Price(pair.index, day));
        }
        WriteAll(dir.Path() / "bars" / (std::string(pair.symbol) + ".csv"), text);
    }
    const Outcome study =
        RunStudy({"backtest", "--bars", "bars", "--from", "2025-01-14", "--to", "2025-01-17",
                  "--signal", "ref", "--enter", "08:00", "--exit", "15:00", "--reference", "1",
                  "--spread-pips", "0", "--out", "out"});
    ASSERT_EQ(study.exit_code, 0) << study.err;
    const std::string summary = ReadAll(dir.Path() / "out" / "summary.txt");
    EXPECT_NE(summary.find("ticked:                        3"), std::string::npos) << summary;
    EXPECT_NE(summary.find("skipped, a pair without bars:  1 (2025-01-14: GBPCHF)"),
              std::string::npos)
        << summary;
    // Entry 1 before Wednesday 15th is Friday 10th (the 14th is no common
    // date): every pair is 5 pips up since, so the first group counts +35
    // and the second -35. Thursday: Monday 13th, 3 pips; Friday: the 15th, 2.
    const std::vector<std::string> trades = Lines(ReadAll(dir.Path() / "out" / "trades.csv"));
    ASSERT_EQ(trades.size(), 4u);
    const char* expected[] = {
        "2025-01-15,ref 0 08:00 15:00,buy,2025-01-15T13:00Z,"
        "2025-01-15T20:00Z,70,0,0,0,",
        "2025-01-16,ref 0 08:00 15:00,buy,2025-01-16T13:00Z,"
        "2025-01-16T20:00Z,42,0,0,0,",
        "2025-01-17,ref 0 08:00 15:00,buy,2025-01-17T13:00Z,"
        "2025-01-17T20:00Z,28,0,0,0,"};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(trades[i + 1].substr(0, std::string(expected[i]).size()), expected[i]);
    }
}

struct BadBacktest {
    const char* what;
    // A case that brings its own options must also name the entry and exit times if it needs them,
    // because nothing is merged with the usual rule.
    std::vector<std::string> args;  // replace the rule's options when not empty
    // An empty name touches no file. A name with content writes or replaces that file, and a name
    // without content removes it.
    const char* file;               // written into the folder first: name
    // A std::string and not a char pointer, so that a case can hold a NUL byte: "EURUSD,0.5", the
    // NUL, an x and the line end are 13 bytes, and the length must be given for the part after the
    // NUL to be kept.
    std::string bytes;              // and content
    const char* message;
};

// A ticked day on which a pair's bars stop more than 15 minutes before
// 17:00 New York is counted and named. Every pair gets a bar at 16:55 New
// York of each day, appended after the later bars (the reader sorts them),
// but GBPCHF on Friday 10th and EURUSD on Monday 13th, whose stops at 16:40.
TEST(StudyBacktest, CountsTheDaysAPairsBarsStopEarly) {
    using namespace backtest;
    TempWorkDir dir;
    WriteBars(dir.Path() / "bars", {}, 0, -1);
    for (const PairSlot& pair : PairTable) {
        std::string more;
        for (const int day : {9, 10, 13, 14}) {
            if (pair.index == GBPCHF && day == 10) continue;
            more += BarLine(day, pair.index == EURUSD && day == 13 ? "21:40" : "21:55",
                            Price(pair.index, 0));
        }
        const fs::path path = dir.Path() / "bars" / (std::string(pair.symbol) + ".csv");
        WriteAll(path, ReadAll(path) + more);
    }
    const Outcome study = RunStudy({"backtest", "--bars", "bars", "--from", "2025-01-09", "--to",
                                    "2025-01-14", "--enter", "08:00", "--exit", "15:00",
                                    "--spread-pips", "0", "--seeds", "2", "--out", "out"});
    ASSERT_EQ(study.exit_code, 0) << study.err;
    const std::string summary = ReadAll(dir.Path() / "out" / "summary.txt");
    EXPECT_NE(summary.find("  ticked, a pair's bars stopping more than 15 minutes before 17:00 "
                           "New York: 2 (2025-01-10: GBPCHF's last bar 2025-01-09 18:00, "
                           "2025-01-13: EURUSD's last bar 2025-01-13 16:40)\n"),
              std::string::npos)
        << summary;
}

// --enter and --exit are New York time unless they end in Z or an offset:
// in January 13:00Z and 15:00+02:00 are 08:00 New York, and the trades are
// those of the New York rule. A fixed zone's clock falls an hour later in
// New York's summer, where it may leave the session.
TEST(StudyBacktest, TakesItsClockTimesInNewYorkUnlessTheyNameAZone) {
    using namespace backtest;
    TempWorkDir dir;
    WriteBars(dir.Path() / "bars", {{9, 30, 50}, {10, -40, -25}, {13, 10, 10}}, 14, GBPCHF);
    const auto trades_of = [&](const std::string& enter, const std::string& exit) {
        const Outcome study =
            RunStudy({"backtest", "--bars", "bars", "--from", "2025-01-09", "--to", "2025-01-14",
                      "--threshold", "25", "--enter", enter, "--exit", exit, "--spread-pips", "0.5",
                      "--seeds", "4", "--out", "out"});
        EXPECT_EQ(study.exit_code, 0) << study.err;
        std::string trades = ReadAll(dir.Path() / "out" / "trades.csv");
        const std::string rule = "basket 25 " + enter + " " + exit;
        for (std::size_t at; (at = trades.find(rule)) != std::string::npos;) {
            trades.replace(at, rule.size(), "RULE");
        }
        return trades;
    };
    const std::string new_york = trades_of("08:00", "15:00");
    EXPECT_NE(new_york.find("2025-01-09,RULE,buy,2025-01-09T13:00Z,2025-01-09T20:00Z"),
              std::string::npos)
        << new_york;
    EXPECT_EQ(trades_of("13:00Z", "20:00Z"), new_york);
    EXPECT_EQ(trades_of("15:00+02:00", "22:00+02:00"), new_york);
    EXPECT_EQ(trades_of("08:00-05:00", "15:00-05:00"), new_york);

    // In July 13:00Z is 09:00 New York: the trade is taken at 13:00 UTC.
    {
        TempWorkDir summer;
        fs::create_directories(summer.Path() / "bars");
        for (const PairSlot& pair : PairTable) {
            const std::string price = Price(pair.index, 0);
            std::string text;
            for (int day = 1; day <= 10; ++day) {
                for (const char* time : {"12:00", "23:00"}) {
                    char line[96];
                    std::snprintf(line, sizeof line, "2025-07-%02d %s,%s,%s,%s,%s\r\n", day, time,
                                  price.c_str(), price.c_str(), price.c_str(), price.c_str());
                    text += line;
                }
            }
            WriteAll(summer.Path() / "bars" / (std::string(pair.symbol) + ".csv"), text);
        }
        const Outcome study = RunStudy(
            {"backtest", "--bars", "bars", "--from", "2025-07-08", "--to", "2025-07-08", "--enter",
             "13:00Z", "--exit", "20:00Z", "--spread-pips", "0", "--seeds", "2", "--out", "out"});
        ASSERT_EQ(study.exit_code, 0) << study.err;
        const std::string trades = ReadAll(summer.Path() / "out" / "trades.csv");
        EXPECT_NE(trades.find("2025-07-08,basket 0 13:00Z 20:00Z,buy,2025-07-08T13:00Z,"
                              "2025-07-08T20:00Z,"),
                  std::string::npos)
            << trades;
    }

    const struct {
        const char* enter;
        const char* exit;
        const char* message;
    } refused[] = {
        {"20:30Z", "21:30Z",
         "--exit: the exit 21:30Z does not come after the entry 20:30Z in the session, which runs "
         "from 17:00 to 17:00 New York (in New York's summer time)"},
        {"12:00Z", "21:00Z",
         "--exit: the exit 21:00Z is the session's end; its last tick is at "
         "16:59 (in New York's summer time)"},
        {"13:00z", "20:00Z",
         "--enter '13:00z': expected a New York time HH:MM, or one ending in Z"},
        {"13:00+15:00", "20:00Z", "--enter '13:00+15:00': expected a New York time HH:MM"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.enter);
        ExpectRefusedWritingNothing(
            dir,
            {"backtest", "--bars", "bars", "--from", "2025-01-09", "--to", "2025-01-14", "--enter",
             c.enter, "--exit", c.exit, "--spread-pips", "0", "--out", "out2"},
            c.message);
    }
}

TEST(StudyBacktest, RefusesBadInputWithOneLineAndWritesNothing) {
    using namespace backtest;
    const std::vector<std::string> rule = {"--enter", "08:00", "--exit", "15:00"};
    const std::vector<BadBacktest> cases = {
        {"a bar line of another form",
         {},
         "bars/EURCHF.csv",
         "2025-01-02 23:00;0.95\r\n",
         "bars/EURCHF.csv, line 1: the form 'YYYY-MM-DD HH:MM[:SS],...' separates its fields "
         "with ',', not ';'"},
        {"a minute given twice with other prices",
         {},
         "bars/EURCHF.csv",
         "2025-01-02 23:00,0.95,0.95,0.95,0.95\r\n2025-01-02 23:00,0.95,0.96,0.95,0.96\r\n",
         "bars/EURCHF.csv, line 2: the minute 2025-01-02 23:00 UTC is also on line 1, with other "
         "prices"},
        {"a close out of range",
         {},
         "bars/EURCHF.csv",
         "2025-01-02 23:00,1,1,1,500.0\r\n",
         "bars/EURCHF.csv, line 1: the close '500.0' is not a number above 0 and below 500"},
        {"a grid line of three fields",
         {"--grid", "grid.txt"},
         "grid.txt",
         "# rules\r\nbasket 25 08:00 15:00\r\nref 10 08:00\r\n",
         "grid.txt, line 3: expected 'signal threshold enter exit', found 3 fields"},
        {"a grid signal that is none",
         {"--grid", "grid.txt"},
         "grid.txt",
         "bias 25 08:00 15:00\n",
         "grid.txt, line 1: the signal 'bias' is not ref, basket or anchor"},
        {"a grid exit before the entry",
         {"--grid", "grid.txt"},
         "grid.txt",
         "basket 25 15:00 08:00\n",
         "grid.txt, line 1: the exit 08:00 does not come after"},
        {"a spread of an unknown pair",
         {"--enter", "08:00", "--exit", "15:00", "--spreads", "spreads.txt"},
         "spreads.txt",
         "EURUSD,0.5\nEURUSX,1\n",
         "spreads.txt, line 2: unknown symbol 'EURUSX'"},
        // strtod stops at a NUL byte as at the end of the text: what
        // follows it must not be let through.
        {"a spread with a NUL byte and more after its number",
         {"--enter", "08:00", "--exit", "15:00", "--spreads", "spreads.txt"},
         "spreads.txt",
         std::string("EURUSD,0.5\0x\n", 13),
         "spreads.txt, line 1: the spread '0.5\\x00x' is not a number of pips from 0 to 10000"},
        {"a spreads file without a pair",
         {"--enter", "08:00", "--exit", "15:00", "--spreads", "spreads.txt"},
         "spreads.txt",
         "EURUSD,0.5\n",
         "spreads.txt: no line for GBPUSD"},
        {"an exit at the session's end",
         {"--enter", "08:00", "--exit", "17:00"},
         "",
         "",
         "the exit 17:00 is the session's end"},
        {"an entry that is no time",
         {"--enter", "8:00", "--exit", "15:00"},
         "",
         "",
         "--enter '8:00': expected a New York time HH:MM"},
        {"a rule beside a grid",
         {"--enter", "08:00", "--grid", "grid.txt"},
         "grid.txt",
         "basket 25 08:00 15:00\n",
         "--enter cannot be given with --grid"},
        {"no entry", {"--exit", "15:00"}, "", "", "--enter is required"},
        {"no costs stated",
         {"--enter", "08:00", "--exit", "15:00"},
         "",
         "",
         "--spread-pips or --spreads is required (state the costs: --spread-pips 0 for none)"},
        {"seeds of none",
         {"--enter", "08:00", "--exit", "15:00", "--seeds", "0"},
         "",
         "",
         "--seeds '0': expected 1 to 100000"},
        {"an option of day",
         {"--enter", "08:00", "--exit", "15:00", "--session", "s.rec"},
         "",
         "",
         "--session does not belong to backtest"},
        {"a missing bar file", {}, "bars/GBPJPY.csv", "", "no minute-bar file for GBPJPY"},
    };
    for (const BadBacktest& bad : cases) {
        SCOPED_TRACE(bad.what);
        TempWorkDir dir;
        WriteBars(dir.Path() / "bars", {{9, 30, 50}}, 0, -1);
        if (*bad.file && bad.bytes.empty()) {
            fs::remove(dir.Path() / bad.file);
        } else if (*bad.file) {
            WriteAll(dir.Path() / bad.file, bad.bytes);
        }
        std::vector<std::string> args = {"backtest",   "--bars", "bars",      "--from",
                                         "2025-01-09", "--to",   "2025-01-10"};
        const std::vector<std::string>& options = bad.args.empty() ? rule : bad.args;
        args.insert(args.end(), options.begin(), options.end());
        // The costs are stated unless the case gives its own or none.
        if (std::find(options.begin(), options.end(), "--spreads") == options.end() &&
            std::string(bad.what) != "no costs stated") {
            args.insert(args.end(), {"--spread-pips", "0"});
        }
        args.insert(args.end(), {"--out", "out"});
        ExpectRefusedWritingNothing(dir, args, bad.message);
    }
}

// A FIFO, a folder or a device in the place of a history file, a
// recording, a bar file, a grid or a spreads file is named, never waited on.
TEST(StudyReaders, AFifoFolderOrDeviceInAFilesPlaceIsNamed) {
    using namespace backtest;
    const struct {
        const char* kind;
        void (*make)(const fs::path&);
    } kinds[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
    };
    const std::vector<std::string> backtest = {"backtest",   "--bars", "bars",       "--from",
                                               "2025-01-09", "--to",   "2025-01-10", "--enter",
                                               "08:00",      "--exit", "15:00"};
    const struct {
        const char* file;
        bool day;  // else the backtest
        std::vector<std::string> more;
        const char* what;
    } places[] = {
        {"USDCHF.csv", true, {}, "not a history file"},
        {"s.rec", true, {}, "not a recording"},
        {"bars/EURCHF.csv", false, {}, "not a bar file"},
        {"grid.txt", false, {"--grid", "grid.txt"}, "not a file (--grid)"},
        {"spreads.txt", false, {"--spreads", "spreads.txt"}, "not a file (--spreads)"},
    };
    for (const auto& kind : kinds) {
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(kind.kind) + " as " + place.file);
            TempWorkDir dir;
            WriteMarketFiles(dir);
            WriteAll(dir.Path() / "s.rec", RecordingText(MakeSession()));
            WriteBars(dir.Path() / "bars", {{9, 30, 50}}, 0, -1);
            fs::remove(dir.Path() / place.file);
            kind.make(dir.Path() / place.file);
            std::vector<std::string> args =
                place.day ? std::vector<std::string>{"day", "--history", ".", "--session", "s.rec"}
                          : backtest;
            if (!place.more.empty() && place.more[0] == "--grid")
                args.erase(args.end() - 4, args.end());
            args.insert(args.end(), place.more.begin(), place.more.end());
            if (!place.day && (place.more.empty() || place.more[0] == "--grid")) {
                args.insert(args.end(), {"--spread-pips", "0"});
            }
            args.insert(args.end(), {"--out", "out"});
            const std::string message =
                std::string(place.file) + ": is " + kind.kind + ", " + place.what;
            ExpectRefusedWritingNothing(dir, args, message.c_str());
        }
    }
}

TEST(Study, PrintsItsUsageAndVersion) {
    // Asking for help wins over the checks of the command: neither --bars nor a date is given
    // here, and the exit code is still 0.
    const Outcome help = RunStudy({"backtest", "--help"});
    EXPECT_EQ(help.exit_code, 0);
    for (const char* text : {"Usage: halyard-study day --history DIR", "halyard-study backtest",
                             "--in-sample-to YEAR", "--spread-pips X", "Exit code 0"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    }
    const Outcome version = RunStudy({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, std::string("halyard-study ") + kVersion + "\n");
    // No argument at all is an error and not a request for help, so the answer is on standard
    // error with exit code 2.
    const Outcome none = RunStudy({});
    EXPECT_EQ(none.exit_code, 2);
    EXPECT_NE(none.err.find("a command is required"), std::string::npos);
}

// ------------------------------------------------------------ report.html

// The page as a real browser loads it: its DOM after loading, and a
// screenshot kept in the build folder for a look.
struct Browsed {
    // The browser is run twice, once for each result, so each has its own exit code and error
    // text.
    Outcome dom;
    Outcome shot;
};

Browsed Browse(const fs::path& page, const fs::path& screenshot, const fs::path& profile) {
    // The profile folder is the test's own, so neither settings nor a running browser of the user
    // can affect the result. Several of the other flags stop the browser's own background traffic
    // and first-run steps.
    std::vector<std::string> flags = {"--headless",
                                      "--disable-gpu",
                                      "--disable-quic",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--user-data-dir=" + profile.string()};
    // Chromium refuses to start as root while its sandbox is on, and containers often run tests as
    // root.
    if (::geteuid() == 0) flags.push_back("--no-sandbox");
    const std::string url = "file://" + page.string();
    std::vector<std::string> dom = flags;
    dom.insert(dom.end(), {"--dump-dom", url});
    std::vector<std::string> shot = flags;
    shot.insert(shot.end(),
                {"--window-size=1100,1400", "--screenshot=" + screenshot.string(), url});
    // A braced list is evaluated from left to right, so the DOM run comes before the screenshot
    // run. The two share a profile folder, which Chromium locks for one browser at a time.
    return {Run(HALYARD_CHROMIUM, dom), Run(HALYARD_CHROMIUM, shot)};
}

// The search goes on one character after each hit, so overlapping matches count as well: "aa" is
// found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// The SVG inside <figure id="id">.
std::string FigureOf(const std::string& dom, const std::string& id) {
    // The closing quote is part of the search, so "rule1" does not find "rule10". The text
    // returned runs from the start tag up to the end tag, without the end tag, and is empty when
    // there is no such figure.
    const std::size_t start = dom.find("<figure id=\"" + id + "\">");
    if (start == std::string::npos) return {};
    return dom.substr(start, dom.find("</figure>", start) - start);
}

// Nothing in the page can make a request: a policy that allows no source,
// and no address but the SVG namespaces.
void ExpectSelfContained(const std::string& html) {
    EXPECT_NE(html.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                        "'none'; style-src 'unsafe-inline'\">"),
              std::string::npos);
    // The namespaces are names and not addresses to load from, but they contain "://". With them
    // cut from a copy, whatever still contains it is a real address.
    std::string rest = html;
    for (const std::string ns : {"http://www.w3.org/2000/svg", "http://www.w3.org/1999/xlink"}) {
        // Each round removes one hit, so the text gets shorter and the search from the start comes
        // to an end.
        for (std::size_t at = rest.find(ns); at != std::string::npos; at = rest.find(ns)) {
            rest.erase(at, ns.size());
        }
    }
    EXPECT_EQ(rest.find("://"), std::string::npos);
    // The leading space keeps xlink:href, used for references inside an SVG, from being taken for
    // a link. An absolute address in such an attribute is already caught by the check above.
    for (const char* attribute : {" src=", " href=", "<script", "<link", "@import"}) {
        EXPECT_EQ(rest.find(attribute), std::string::npos) << attribute;
    }
    // Only references within the page itself, such as a gradient's.
    for (std::size_t at = rest.find("url("); at != std::string::npos;
         at = rest.find("url(", at + 1)) {
        EXPECT_EQ(rest.substr(at, 5), "url(#");
    }
}

TEST(StudyReport, OpensInARealBrowserWithItsChartsAndFetchesNothing) {
    if (!fs::exists(HALYARD_CHROMIUM)) GTEST_SKIP() << HALYARD_CHROMIUM << " is not installed";
    TempWorkDir dir;
    WriteMarketFiles(dir);
    // A date byte that is markup, and one above 127: escaped, shown as Latin-1.
    std::string eurusd = ReadAll(dir.Path() / "EURUSD.csv");
    eurusd.replace(0, 10, "<b>\xe9--2026");
    WriteAll(dir.Path() / "EURUSD.csv", eurusd);
    WriteAll(dir.Path() / "s.rec", RecordingText(MakeSession()));
    ASSERT_EQ(RunStudy({"day", "--history", ".", "--session", "s.rec", "--buy",
                        UtcText(kStart + 20) + "Z", "--close", UtcText(kStart + 200) + "Z", "--out",
                        "day"})
                  .exit_code,
              0);
    using namespace backtest;
    WriteBars(dir.Path() / "bars", {{9, 30, 50}, {10, -40, -25}, {13, 10, 10}}, 0, -1);
    WriteAll(dir.Path() / "grid.txt", "basket 25 08:00 15:00\nanchor 5 08:00 15:00\n");
    ASSERT_EQ(
        RunStudy({"backtest", "--bars", "bars", "--from", "2025-01-09", "--to", "2025-01-14",
                  "--grid", "grid.txt", "--seeds", "20", "--spread-pips", "0", "--out", "backtest"})
            .exit_code,
        0);

    const fs::path shots = HALYARD_SCREENSHOT_DIR;
    fs::create_directories(shots);
    {
        SCOPED_TRACE("day");
        const std::string html = ReadAll(dir.Path() / "day" / "report.html");
        ExpectSelfContained(html);
        const Browsed page = Browse(dir.Path() / "day" / "report.html",
                                    shots / "study-day-report.png", dir.Path() / "profile-day");
        ASSERT_EQ(page.dom.exit_code, 0) << page.dom.err;
        ASSERT_EQ(page.shot.exit_code, 0) << page.shot.err;
        EXPECT_GT(fs::file_size(shots / "study-day-report.png"), 20000u);
        const std::string& dom = page.dom.out;
        EXPECT_EQ(Count(dom, "<svg"), 3u);
        const std::string biases = FigureOf(dom, "biases");
        for (const char* series : {"Ref. Bias", "Basket Bias", "Anchor Bias", "Anchor changes",
                                   "New +anchor: ", "New -anchor: "}) {
            EXPECT_NE(biases.find(series), std::string::npos) << series;
        }
        const std::string moves = FigureOf(dom, "moves");
        for (const PairSlot& pair : PairTable) {
            EXPECT_NE(moves.find(std::string(pair.symbol)), std::string::npos) << pair.symbol;
        }
        EXPECT_GE(Count(moves, "<polyline"), 14u);
        EXPECT_NE(FigureOf(dom, "profit").find("Profit (pips)"), std::string::npos);
        EXPECT_NE(dom.find("<td>New Reference date: &lt;b&gt;\xc3\xa9--2026</td>"),
                  std::string::npos);
        EXPECT_EQ(dom.find("<b>"), std::string::npos);
        // At the top: the session's date, the reference day's, the trade.
        EXPECT_NE(dom.find("<h1>Session of 2026-12-16</h1>"), std::string::npos);
        EXPECT_NE(dom.find("Reference Day &lt;b&gt;\xc3\xa9--2026 (entry 0)"), std::string::npos);
        EXPECT_NE(dom.find("Bought the basket at 14:30:20 UTC, closed at 14:33:20 UTC: "),
                  std::string::npos);
        // Anchor changes listed beside the chart, not written on it.
        EXPECT_EQ(Count(biases.substr(0, biases.find("</svg>")), "New +anchor: "), 0u);
    }
    {
        SCOPED_TRACE("backtest");
        const std::string html = ReadAll(dir.Path() / "backtest" / "report.html");
        ExpectSelfContained(html);
        const Browsed page =
            Browse(dir.Path() / "backtest" / "report.html", shots / "study-backtest-report.png",
                   dir.Path() / "profile-backtest");
        ASSERT_EQ(page.dom.exit_code, 0) << page.dom.err;
        ASSERT_EQ(page.shot.exit_code, 0) << page.shot.err;
        const std::string& dom = page.dom.out;
        EXPECT_EQ(Count(dom, "<svg"), 2u);
        for (const char* id : {"rule1", "rule2"}) {
            const std::string chart = FigureOf(dom, id);
            EXPECT_NE(chart.find("Rule's net pips"), std::string::npos) << id;
            EXPECT_NE(chart.find("Baseline 5 %-95 %"), std::string::npos) << id;
        }
        EXPECT_EQ(Count(dom, "<table class=\"years\">"), 2u);
        // The summary stands in the page line by line, as in summary.txt.
        EXPECT_NE(dom.find("\nRules tried: 2 (the more rules tried"), std::string::npos);
        // The verdict opens the page, and the rules stand by adjusted p.
        EXPECT_LT(dom.find("Verdict: No rule beats chance once the 2 rules tried are counted"),
                  dom.find("<table class=\"rules\">"));
        EXPECT_EQ(Count(dom, "<table class=\"months\">"), 2u);
    }
}

// A grid's rules are drawn one after another by one chart: each must be the
// chart the rule gets when it is run alone.
TEST(StudyReport, DrawsAGridsChartsAsItDrawsEachRuleAlone) {
    using namespace backtest;
    TempWorkDir dir;
    WriteBars(dir.Path() / "bars", {{9, 30, 50}, {10, -40, -25}, {13, 10, 10}}, 0, -1);
    const std::vector<std::string> rules = {"basket 0 08:00 15:00", "basket 25 08:00 15:00",
                                            "ref 5 08:00 15:00",    "anchor 5 08:00 15:00",
                                            "ref 30 03:00 15:00",   "basket 10 18:00 08:00",
                                            "anchor 0 09:30 12:00", "ref 0 08:00 16:00"};
    std::string grid;
    for (const std::string& rule : rules) grid += rule + "\n";
    WriteAll(dir.Path() / "grid.txt", grid);
    const std::vector<std::string> common = {"backtest",   "--bars",        "bars",       "--from",
                                             "2025-01-09", "--to",          "2025-01-14", "--seeds",
                                             "10",         "--spread-pips", "0"};
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--grid", "grid.txt", "--out", "all"});
    ASSERT_EQ(RunStudy(args).exit_code, 0);
    const std::string all = ReadAll(dir.Path() / "all" / "report.html");
    for (std::size_t r = 0; r < rules.size(); ++r) {
        SCOPED_TRACE(rules[r]);
        WriteAll(dir.Path() / "one.txt", rules[r] + "\n");
        std::vector<std::string> one_args = common;
        one_args.insert(one_args.end(), {"--grid", "one.txt", "--out", "one"});
        ASSERT_EQ(RunStudy(one_args).exit_code, 0);
        const std::string alone = FigureOf(ReadAll(dir.Path() / "one" / "report.html"), "rule1");
        const std::string in_grid = FigureOf(all, "rule" + std::to_string(r + 1));
        ASSERT_NE(alone.find("<svg"), std::string::npos);
        EXPECT_EQ(in_grid.substr(in_grid.find("<svg")), alone.substr(alone.find("<svg")));
    }
}

// A rule's chart: its title and axes drawn around the series that Qt Charts
// places, the value 0 of the equity on the grid line of the label 0, and
// the drawdown of its second trade as an area of its own.
TEST(StudyReport, DrawsARulesTitleAndAxesAroundItsCurves) {
    using namespace backtest;
    TempWorkDir dir;
    // +13 pips, then -22: equity 0, 13, -9 below a peak of 13.
    WriteBars(dir.Path() / "bars", {{9, 30, 50}, {10, -40, -25}, {13, 10, 10}}, 0, -1);
    ASSERT_EQ(
        RunStudy({"backtest",   "--bars",   "bars",   "--from",        "2025-01-09", "--to",
                  "2025-01-14", "--signal", "basket", "--threshold",   "25",         "--enter",
                  "08:00",      "--exit",   "15:00",  "--spread-pips", "0.5",        "--seeds",
                  "4",          "--out",    "out"})
            .exit_code,
        0);
    const std::string chart = FigureOf(ReadAll(dir.Path() / "out" / "report.html"), "rule1");
    for (const char* text : {">Rule basket 25 08:00 15:00</text>", ">net pips</text>",
                             ">exit (UTC dates)</text>", ">2025-01-09</text>", ">0</text>"}) {
        EXPECT_NE(chart.find(text), std::string::npos) << text << "\n" << chart;
    }
    const std::regex number("-?[0-9.]+");
    const auto numbers = [&](const std::string& text) {
        std::vector<double> found;
        for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
            found.push_back(std::stod(it->str()));
        return found;
    };
    std::smatch equity;
    ASSERT_TRUE(std::regex_search(chart, equity,
                                  std::regex("<polyline transform=\"matrix\\(1,0,0,1,([-0-9.]+),"
                                             "([-0-9.]+)\\)\" fill=\"none\" stroke=\"#f6a625\"[^>]*"
                                             "points=\"([^\"]*)\"")))
        << chart;
    const std::vector<double> points = numbers(equity[3].str());
    ASSERT_EQ(points.size(), 6u) << equity[3];
    const double zero_y = std::stod(equity[2].str()) + points[1];
    // The equity's 0 lies on a grid line, with the label 0 just below it.
    bool on_grid = false;
    const std::regex grid_line(
        "stroke=\"#e2e2e2\"[^>]*points=\"([-0-9.]+),([-0-9.]+) "
        "([-0-9.]+),([-0-9.]+) \"");
    for (std::sregex_iterator it(chart.begin(), chart.end(), grid_line), end; it != end; ++it) {
        const double y1 = std::stod((*it)[2].str()), y2 = std::stod((*it)[4].str());
        on_grid = on_grid || (y1 == y2 && std::fabs(y1 - zero_y) < 0.01);
    }
    EXPECT_TRUE(on_grid) << zero_y << "\n" << chart;
    std::smatch zero_label;
    ASSERT_TRUE(std::regex_search(chart, zero_label, std::regex("y=\"([-0-9.]+)\"[^>]*>0</text>")));
    const double baseline = std::stod(zero_label[1].str());
    EXPECT_GT(baseline, zero_y);
    EXPECT_LT(baseline, zero_y + 8);
    // The drawdown's area, besides the legend's square of its colour, runs
    // along the equity down to its last point.
    EXPECT_EQ(Count(chart, "fill=\"#e6786e\""), 2u) << chart;
    std::string list = equity[3].str();  // "x,y x,y x,y "
    list.pop_back();
    const std::string last = list.substr(list.rfind(' ') + 1);
    const std::size_t drawdown = chart.find("fill=\"#e6786e\"");
    EXPECT_NE(chart.substr(drawdown, chart.find("/>", drawdown) - drawdown).find(last),
              std::string::npos)
        << last << "\n"
        << chart;
}

}  // namespace
}  // namespace halyard
