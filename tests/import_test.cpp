// The calendar, New York market time and minute bars: weekdays and dates on
// both sides of 1970, the trading day of a moment at the daylight-saving
// edges, the daily closes of a week across the March switch, and a folder
// and session imported from bar files, or refused.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "common/dates.h"
#include "common/files.h"
#include "common/history.h"
#include "common/market_time.h"
#include "common/minute_bars.h"
#include "common/walk.h"
#include "feeder_program.h"
#include "market/file_names.h"
#include "market/history.h"
#include "market/market_hours.h"
#include "market/market_state.h"
#include "market/pairs.h"
#include "market/text_rules.h"
#include "shared/shell_state.h"
#include "support.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using namespace test;

// ------------------------------------------------------------ calendar

// Days since 1970, weekday, weekend and the trading day before, held
// against the standard library's calendar. Before 1970 the day numbers are
// negative, where a remainder taken as it comes would be negative too.
TEST(Calendar, WeekdaysAndDatesOnBothSidesOf1970) {
    using namespace std::chrono;
    const struct {
        int y;
        unsigned m, d;
        const char* weekday;  // what the day is, for the reader of a failure
        const char* trading_day_before;
    } cases[] = {
        {1970, 1, 1, "Thursday", "1969-12-31"},   {1969, 12, 31, "Wednesday", "1969-12-30"},
        {1969, 12, 27, "Saturday", "1969-12-26"}, {1969, 12, 28, "Sunday", "1969-12-26"},
        {1969, 12, 29, "Monday", "1969-12-26"},   {1969, 12, 26, "Friday", "1969-12-25"},
        {1900, 1, 1, "Monday", "1899-12-29"},     {1600, 2, 29, "Tuesday", "1600-02-28"},
        {1, 1, 1, "Monday", "0000-12-29"},        {0, 3, 1, "Wednesday", "0000-02-29"},
        {2026, 12, 26, "Saturday", "2026-12-25"}, {2026, 12, 28, "Monday", "2026-12-25"},
    };
    for (const auto& c : cases) {
        const year_month_day date{year(c.y), month(c.m), day(c.d)};
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        const std::int64_t days = sys_days(date).time_since_epoch().count();
        const weekday real(sys_days{date});
        ASSERT_EQ(common::DaysFromCivil(c.y, c.m, c.d), days);
        const CivilDate back = common::CivilFromDays(days);
        EXPECT_EQ(back.year, c.y);
        EXPECT_EQ(back.month, c.m);
        EXPECT_EQ(back.day, c.d);
        EXPECT_EQ(common::Weekday(days), static_cast<int>(real.c_encoding())) << c.weekday;
        EXPECT_EQ(common::IsWeekend(days), real == Saturday || real == Sunday) << c.weekday;
        EXPECT_EQ(common::IsoDateText(common::PreviousTradingDay(days)), c.trading_day_before);
    }
}

// ------------------------------------------------------------ market time

// The calendar's one leap-year rule and weekend test, as the feeder's date
// arguments and trading days meet them.
TEST(Calendar, LeapYearsMonthLengthsAndWeekends) {
    const struct {
        const char* date;
        bool real;
    } dates[] = {
        {"2024-02-29", true},  {"2026-02-29", false}, {"2000-02-29", true},
        {"1900-02-29", false}, {"2100-02-29", false}, {"2026-04-30", true},
        {"2026-04-31", false}, {"2026-12-31", true},  {"2026-13-01", false},
    };
    for (const auto& d : dates) {
        EXPECT_EQ(common::ParseIsoDate(d.date).has_value(), d.real) << d.date;
    }
    // Saturday 26 December 2026 and the Sunday after are the weekend.
    const std::int64_t saturday = *common::ParseIsoDate("2026-12-26");
    EXPECT_FALSE(IsWeekend(saturday - 1));
    EXPECT_TRUE(IsWeekend(saturday));
    EXPECT_TRUE(IsWeekend(saturday + 1));
    EXPECT_FALSE(IsWeekend(saturday + 2));
    EXPECT_EQ(common::PreviousTradingDay(saturday + 2), saturday - 1);
}

TEST(FeederMarketTime, NewYorkOffsetAndTradingDayAtTheEdges) {
    const auto utc = [](const char* text) { return *common::ParseTimeArgument(text) / 1000; };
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
        EXPECT_EQ(common::NewYorkOffsetSeconds(utc(c.utc)), c.offset_hours * 3600);
        EXPECT_EQ(common::IsoDateText(common::SessionDay(utc(c.utc))), c.session_day);
    }
    // A session runs from 17:00 New York the trading day before.
    const std::int64_t monday = *common::ParseIsoDate("2026-03-09");
    EXPECT_EQ(common::UtcTimeText(common::SessionStart(monday) * 1000), "2026-03-06T22:00:00.000Z");
    EXPECT_EQ(common::UtcTimeText(common::SessionEnd(monday) * 1000), "2026-03-09T21:00:00.000Z");
}

TEST(FeederMarketTime, DailyClosesOfAWeekAcrossTheMarchSwitch) {
    // Minute bars stamped in New York standard time all year; daylight
    // saving starts on Sunday 8 March 2026, so from then on 17:00 New York
    // is stamped 16:00.
    const char* bars[] = {
        "20260305 165900;1;2;1;1.10100;0",  // Thursday 16:59: Thursday's close
        "20260305 170000;1;2;1;1.10200;0",  // Thursday 17:00: Friday's session
        "20260306 165900;1;2;1;1.10300;0",  // Friday's close
        "20260308 153000;1;2;1;1.10350;0",  // the Sunday stub, before the open ...
        "20260308 160000;1;2;1;1.10400;0",  // ... and Sunday 17:00 daylight time
        "20260309 155900;1;2;1;1.10500;0",  // Monday 16:59 daylight time: Monday's close
        "20260309 160000;1;2;1;1.10600;0",  // Monday 17:00: Tuesday's session
        "20260309 163000;1;2;1;1.10650;0",
        "20260310 155900;1;2;1;1.10700;0",  // Tuesday's close
        "20260310 165900;1;2;1;1.10800;0",  // Tuesday 17:59: Wednesday, still open
    };
    std::vector<common::TimedPrice> prices;
    for (const char* line : bars) {
        auto bar = common::ParseBarLine(line);
        ASSERT_TRUE(std::holds_alternative<common::MinuteBar>(bar)) << line;
        auto& minute = std::get<common::MinuteBar>(bar);
        prices.push_back({minute.utc_seconds, std::string(minute.close)});
    }
    const struct {
        const char* day;
        const char* close;
    } expected[] = {
        {"2026-03-11", "1.10800"}, {"2026-03-10", "1.10700"}, {"2026-03-09", "1.10500"},
        {"2026-03-06", "1.10300"}, {"2026-03-05", "1.10100"},
    };
    const std::vector<common::DayClose> closes = common::DailyClosesOf(prices);
    ASSERT_EQ(closes.size(), std::size(expected));
    for (std::size_t i = 0; i < closes.size(); ++i) {
        EXPECT_EQ(common::IsoDateText(closes[i].day), expected[i].day);
        EXPECT_EQ(closes[i].price, expected[i].close) << expected[i].day;
    }
    // The UTC form of a bar line means the same minute.
    auto utc = common::ParseBarLine("2026-03-09 20:59,1,2,1,1.10500");
    ASSERT_TRUE(std::holds_alternative<common::MinuteBar>(utc));
    EXPECT_EQ(std::get<common::MinuteBar>(utc).utc_seconds, prices[5].utc_seconds);
}

// A bar's close is put in its pair's decimals from its own digits, half up,
// the carry running through nines into a new first digit. The same string
// takes every case in turn, as the backtest reuses one for all its bars.
TEST(FeederHistory, PriceInDecimalsRoundsHalfUpFromTheDigits) {
    const struct {
        const char* text;
        int decimals;
        const char* price;  // nullptr: not a price
    } cases[] = {
        {"1.092355", 5, "1.09236"},
        {"1.092354", 5, "1.09235"},
        {"0.999995", 5, "1.00000"},
        {"9.9996", 3, "10.000"},
        {"149.1", 3, "149.100"},
        {".5", 1, "0.5"},
        {"0012.30", 1, "12.3"},
        {"7", 2, "7.00"},
        {"2.", 2, "2.00"},
        {"149.1185", 3, "149.119"},
        {"", 5, nullptr},
        {".", 5, nullptr},
        {"1.2.3", 5, nullptr},
        {"-1.5", 5, nullptr},
        {" 1.5", 5, nullptr},
        {"1e5", 5, nullptr},
        {"1.09236", 5, "1.09236"},
        {"0.50000", 5, "0.50000"},
        {"00.5", 1, "0.5"},
        {"5.", 0, "5."},
        {"5", 0, "5."},
    };
    std::string reused = "a longer text left from an earlier bar";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<std::string> price = common::PriceInDecimals(c.text, c.decimals);
        const bool taken = common::PriceInDecimalsInto(c.text, c.decimals, reused);
        ASSERT_EQ(price.has_value(), c.price != nullptr);
        ASSERT_EQ(taken, c.price != nullptr);
        if (!c.price) continue;
        EXPECT_EQ(*price, c.price);
        EXPECT_EQ(reused, c.price);
    }
}

// ------------------------------------------------------------ minute bars

// Bars every 20 minutes from Thursday 5 March 2026 to Tuesday 10 March
// while the market trades (none from Friday 17:00 to Sunday 17:00 New
// York), a price per pair that rises one point of its last decimal per bar;
// half of the pairs in each form. EURUSD lacks the bar of Monday 17:00 New
// York.
double Point(int pair) {
    return PairTable[pair].pip_factor == 100 ? 1e-3 : 1e-5;
}

void WriteBars(const fs::path& folder) {
    fs::create_directory(folder);
    const std::int64_t monday_open = *common::ParseTimeArgument("2026-03-09T21:00") / 1000;
    const std::int64_t from = *common::ParseTimeArgument("2026-03-05T00:00") / 1000;
    const std::int64_t to = *common::ParseTimeArgument("2026-03-11T00:00") / 1000;
    for (const PairSlot& pair : PairTable) {
        std::string text;
        int step = 0;
        for (std::int64_t t = from; t < to; t += 1200, ++step) {
            if (!ForexMarketOpen(t)) continue;
            if (pair.index == EURUSD && t == monday_open) continue;
            char price[32];
            std::snprintf(price, sizeof price, "%.5f",
                          test::kLevels[pair.index] + step * Point(pair.index));
            const bool generic = pair.index % 2 == 0;
            const std::int64_t stamp = generic ? t - 5 * 3600 : t;
            const std::string time = common::UtcTimeText(stamp * 1000);
            std::string when;
            if (generic) {
                when = time.substr(0, 4) + time.substr(5, 2) + time.substr(8, 2) + " " +
                       time.substr(11, 2) + time.substr(14, 2) + time.substr(17, 2);
                text += when + ";" + price + ";" + price + ";" + price + ";" + price + ";10\r\n";
            } else {
                text += time.substr(0, 10) + " " + time.substr(11, 5) + "," + price + "," + price +
                        "," + price + "," + price + "\n";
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
    const std::int64_t start = *common::ParseTimeArgument("2026-03-05T00:00") / 1000;
    const auto close_at = [&](int pair, const char* utc) {
        const std::int64_t step = (*common::ParseTimeArgument(utc) / 1000 - start) / 1200;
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
        EXPECT_EQ(common::UtcTimeText(session[p].ms), "2026-03-09T21:00:00.000Z");
        EXPECT_EQ(session[p].symbol, PairTable[p].symbol);
        EXPECT_EQ(session[p].price,
                  close_at(p, p == EURUSD ? "2026-03-09T20:40" : "2026-03-09T21:00"));
    }
    EXPECT_EQ(common::UtcTimeText(session.back().ms), "2026-03-10T20:40:00.000Z");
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

// A Monday's session starts at Friday 17:00 New York, but its first bars
// come on Sunday at 17:00 (21:00 UTC on 8 March 2026, the first day of
// summer time): the recording opens there, so a replay starts at once.
TEST(FeederImport, AnImportedMondayOpensAtItsFirstBarAndPlaysAtOnce) {
    TempWorkDir work;
    const fs::path bars = work.Path() / "bars", feed = work.Path() / "feed";
    fs::create_directory(feed);
    WriteBars(bars);
    const std::string out = (work.Path() / "monday.rec").string();
    const Result import = RunFeeder({"--import-m1", bars.string(), "--dir", feed.string(), "--day",
                                     "2026-03-09", "--out", out});
    ASSERT_EQ(import.exit_code, 0) << import.err;
    const std::vector<Recorded> session = ParseRecording(ReadAll(out));
    ASSERT_GE(session.size(), 14u * 2);
    for (int p = 0; p < kPairCount; ++p) {
        EXPECT_EQ(common::UtcTimeText(session[p].ms), "2026-03-08T21:00:00.000Z")
            << PairTable[p].symbol;
    }
    EXPECT_GT(session[14].ms, session[13].ms);
    EXPECT_EQ(common::UtcTimeText(session.back().ms), "2026-03-09T20:40:00.000Z");

    // At speed 1 up to the first moment: the 14 quote files at once, not
    // after the weekend.
    Program replay({"--replay", out, "--dir", feed.string(), "--to", "2026-03-08T21:00"});
    const Result played = replay.Finish(std::chrono::seconds(20));
    ASSERT_EQ(played.exit_code, 0) << played.err;
    for (const PairSlot& pair : PairTable) {
        EXPECT_EQ(Lines(ReadAll(feed / QuoteFileName(pair.index)))[0], session[pair.index].price);
    }
}

// A bar line in neither form, or with a price that is not one, is named for
// what is wrong with it.
TEST(FeederBadInput, ABarLineSaysWhatIsWrongWithIt) {
    const struct {
        const char* line;
        const char* error;  // "" when the line is read
    } cases[] = {
        {"2026-03-09 12:00,1.1,1.2,1.0,1.1", ""},
        {"20260309 120000;1.1;1.2;1.0;1.1;10", ""},
        {"2026-03-01T22:00,1,1,1,1.1",
         "the time '2026-03-01T22:00': the date and time must be separated by a space, not 'T'"},
        {"20260301T220000;1;1;1;1.1;0",
         "the time '20260301T220000': the date and time must be separated by a space, not 'T'"},
        {"20260309 120000,1,1,1,1.1,0",
         "the form 'YYYYMMDD HHMMSS;...' separates its fields with ';', not ','"},
        {"2026-03-09 12:00;1;1;1;1.1",
         "the form 'YYYY-MM-DD HH:MM[:SS],...' separates its fields with ',', not ';'"},
        {"2026-03-09 12:00:00;1;1;1;1.1;5",
         "the form 'YYYY-MM-DD HH:MM[:SS],...' separates its fields with ',', not ';'"},
        {"2026-02-30 12:00,1,1,1,1.1", "the time '2026-02-30 12:00' is not a real date and time"},
        {"2026-03-09 12:00,1,1", "expected 'YYYY-MM-DD HH:MM[:SS],open,high,low,close[,volume]'"},
        {"2026-03-09 12:00,abc,1,1,1.1",
         "the open 'abc' is not a number above 0 and below 500 written with a point"},
        {"2026-03-09 12:00,1,600,1,1.1",
         "the high '600' is not a number above 0 and below 500 written with a point"},
        {"20260309 120000;1;1;0;1.1;0",
         "the low '0' is not a number above 0 and below 500 written with a point"},
        {"20260309 120000;1;1;1;149,1;0",
         "the close '149,1' is not a number above 0 and below 500 written with a point"},
        // Lines that look whole up to a point.
        {"2026-03-09 12:00:00,1.,1.5,.5,1.1,7.", ""},
        {"20260309 120000.00;1.0;1.2;1.0;1.1;0", ""},
        {"2026-03-09 12:00,1.1,1.2,1.0,1.1,5,6",
         "expected 'YYYY-MM-DD HH:MM[:SS],open,high,low,close[,volume]'"},
        {"20260309 120000;1.1;1.2;1.0;1.1", ""},
        {"2026-03-09 12:00,1.1,1.2,1.0,1.1,5;",
         "expected 'YYYYMMDD HHMMSS;open;high;low;close[;volume]'"},
        {"2026-03-09 12:00,1..1,1.2,1.0,1.1",
         "the open '1..1' is not a number above 0 and below 500 written with a point"},
        {"2026-03-09 12:00,1.1,1.2,1.0,.,5",
         "the close '.' is not a number above 0 and below 500 written with a point"},
        {"2026-03-09 12:00,1.1,1.2,1.0,1.1,", "the volume '' is not a number"},
        {"20260309 120000;1.1;1.2;1.0;1.1;1.2.3", "the volume '1.2.3' is not a number"},
    };
    for (const auto& c : cases) {
        const auto parsed = common::ParseBarLine(c.line);
        const std::string* error = std::get_if<std::string>(&parsed);
        EXPECT_EQ(error ? *error : "", c.error) << c.line;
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
        {"a minute given twice with other prices", "EURUSD.csv",
         "2026-03-09 12:00,1.1,1.1,1.1,1.1\n2026-03-09 12:00,1.1,1.2,1.1,1.2\n",
         "EURUSD.csv, line 2: "},
        {"a price with a decimal comma", "USDJPY.txt", "20260309 120000;1;1;1;149,1;0\n",
         "USDJPY.txt, line 1: "},
        {"no bar in the session", "AUDUSD.csv", "2026-03-06 12:00,0.66,0.66,0.66,0.66\n",
         "AUDUSD.csv: no bar in the session"},
        {"a T between date and time", "AUDUSD.csv", "2026-03-09T12:00,1,1,1,0.66\n",
         "AUDUSD.csv, line 1: the time '2026-03-09T12:00': the date and time must be separated "
         "by a space"},
        // A bar in the session, but a field other than the close is not
        // what the form says (a column shifted or left empty).
        {"an empty low", "EURUSD.csv", "2026-03-10 12:00,1.1,1.2,,1.10500\n",
         "EURUSD.csv, line 1: the low ''"},
        {"a word for the low", "EURGBP.csv", "2026-03-10 12:00:30,0.86,0.87,j,0.86\n",
         "EURGBP.csv, line 1: the low 'j'"},
        {"a volume that is not a number", "USDJPY.txt", "20260310 070000;149;149;149;149.1;x\n",
         "USDJPY.txt, line 1: the volume 'x'"},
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

// The bar file reader cuts lines as the monitor does (CR LF, CR or LF, a
// last line without one) wherever a line end falls against the blocks it
// reads, and gives for each line the bar its own parse gives. A header of
// any length, and blank lines, are passed over.
TEST(FeederBarFile, EveryLineEndAndBlockEdgeGivesTheBarsOfTheLines) {
    // Lines of 46 to 49 characters over about 100 kB: with headers of 0 to
    // 60 characters every byte of a line and its end falls once on the
    // 64 KiB edge of a read.
    std::vector<std::string> lines;
    for (int i = 0; i < 2200; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "2026-03-09 %02d:%02d:%02d,1.1%d,1.2,0.9%d,1.%0*d",
                      i / 3600, i / 60 % 60, i % 60, i % 7, i % 3, 5 + i % 4, i);
        lines.emplace_back(line);
    }
    const struct {
        const char* name;
        std::string end;
        bool blank_lines;  // an empty line after every 100th
    } cases[] = {{"LF", "\n", false}, {"CR LF", "\r\n", true}, {"CR", "\r", true}};
    TempWorkDir work;
    for (const auto& c : cases) {
        for (int header = 0; header <= 60; header += 3) {
            SCOPED_TRACE(std::string(c.name) + ", header of " + std::to_string(header));
            std::string bytes = header ? std::string(header, 'h') + c.end : "";
            for (std::size_t i = 0; i < lines.size(); ++i) {
                bytes += lines[i] + c.end;
                if (c.blank_lines && i % 100 == 99) bytes += c.end;
            }
            // A wrong last line, with or without an end, named by its number.
            bytes += "2026-03-09 23:59,1,1,1,0";
            if (header % 2 == 0) bytes += c.end;
            const std::size_t last_line =
                (header ? 1 : 0) + lines.size() * (c.blank_lines ? 101 : 100) / 100 + 1;
            const std::string path = (work.Path() / "EURUSD.csv").string();
            WriteAll(path, bytes);
            std::size_t n = 0;
            std::string error;
            try {
                common::ReadBarFile(path, [&](common::MinuteBar& bar) {
                    EXPECT_LT(n, lines.size());
                    if (n >= lines.size()) return false;
                    const auto want = common::ParseBarLine(lines[n]);
                    const auto& expected = std::get<common::MinuteBar>(want);
                    EXPECT_EQ(bar.utc_seconds, expected.utc_seconds) << lines[n];
                    EXPECT_EQ(bar.day, expected.day) << lines[n];
                    EXPECT_EQ(bar.close, expected.close) << lines[n];
                    EXPECT_EQ(bar.prices, expected.prices) << lines[n];
                    ++n;
                    return true;
                });
            } catch (const common::InputError& e) {
                error = e.message;
            }
            EXPECT_EQ(n, lines.size());
            EXPECT_EQ(error, path + ", line " + std::to_string(last_line) +
                                 ": the close '0' is not a number above 0 and below 500 written "
                                 "with a point");
        }
    }
}

// Each of a bar's four prices is read as the monitor reads a number, bit
// for bit, however many places it has (past the 22 of the reader's table
// too) and however it is written.
TEST(FeederBarFile, EachPriceIsTheNumberTheMonitorReads) {
    const char* prices[] = {"1.09236",
                            "149.123",
                            ".5",
                            "5.",
                            "0.0000001",
                            "007.25",
                            "499.99999999999999999999999",
                            "1.0000000000000000000000001",
                            "0.1234567890123456789012345",
                            "123.4560000000000000000000000009",
                            "499",
                            "0.30000000000000004",
                            "1.7976931348623157"};
    for (const char* price : prices) {
        for (const bool generic : {false, true}) {
            const std::string p = price;
            const std::string line =
                generic ? "20260309 120000;" + p + ";" + p + ";" + p + ";" + p + ";0"
                        : "2026-03-09 12:00," + p + "," + p + "," + p + "," + p;
            const auto parsed = common::ParseBarLine(line);
            const auto* bar = std::get_if<common::MinuteBar>(&parsed);
            ASSERT_NE(bar, nullptr) << line;
            const double value = ParseNumber(price);
            for (const double read : bar->prices) {
                EXPECT_EQ(std::memcmp(&read, &value, sizeof value), 0) << line;
            }
            EXPECT_EQ(bar->close, price);
        }
    }
}

// The seven currencies of the pair table by their codes; any other code is
// a mistake in the program, not a currency to guess.
TEST(FeederWalk, ACurrencyCodeIsOneOfTheSevenOrAMistake) {
    for (int c = 0; c < common::kCurrencyCount; ++c) {
        EXPECT_EQ(common::CurrencyOf(common::kCurrencyCodes[c]), c);
    }
    for (const char* code : {"XAU", "usd", "", "USDX", "EU"}) {
        EXPECT_THROW(common::CurrencyOf(code), std::logic_error) << code;
    }
    EXPECT_EQ(common::LegsOf(GBPJPY).base, common::GBP);
    EXPECT_EQ(common::LegsOf(GBPJPY).quote, common::JPY);
}

// A line too long for a bar, kept in the reader's block or far longer, is
// named by its line; a header line is passed over whatever its length.
TEST(FeederBarFile, ALongLineIsNamedByItsNumber) {
    const std::string bar = "2026-03-09 12:00,1.1,1.2,1.0,1.1\n";
    const struct {
        std::string bytes;
        std::string error;  // "" when the file is read
    } cases[] = {
        {bar + bar + "2" + std::string(400, '0') + "\n" + bar,
         "line 3: the line is longer than 400"},
        {bar + "2" + std::string(200000, '0') + "\r\n" + bar,
         "line 2: the line is longer than 400"},
        {bar + bar + "2" + std::string(70000, '0'), "line 3: the line is longer than 400"},
        {std::string(100000, 'h') + "\r\n" + bar + bar, ""},
        {"2" + std::string(399, '0') + "\n" + bar, "line 1: expected 'YYYY-MM-DD"},
    };
    TempWorkDir work;
    const std::string path = (work.Path() / "EURUSD.csv").string();
    for (const auto& c : cases) {
        WriteAll(path, c.bytes);
        std::string error;
        int bars = 0;
        try {
            common::ReadBarFile(path, [&](common::MinuteBar&) { return ++bars > 0; });
        } catch (const common::InputError& e) {
            error = e.message;
        }
        SCOPED_TRACE(c.bytes.substr(0, 60));
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(bars, 2);
        } else {
            EXPECT_NE(error.find(path + ", " + c.error), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace halyard
