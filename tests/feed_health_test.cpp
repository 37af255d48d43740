// Feed health: the market's trading hours, the freshness of each quote file
// over real files and the test clock, and the marks and hover texts on the
// real window, which leave every figure, log row and other pixel as it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/feed_health.h"
#include "analysis/ranking.h"
#include "display/ids.h"
#include "display/layout.h"
#include "market/file_names.h"
#include "market/freshness.h"
#include "market/market_hours.h"
#include "market/market_state.h"
#include "market/quotes.h"
#include "shared/clock.h"
#include "support.h"
#include "ui/window.h"

namespace halyard {
// Test messages name the state.
void PrintTo(FeedState state, std::ostream* out) {
    *out << (state == FeedState::Fresh ? "Fresh" : state == FeedState::Stale ? "Stale" : "Refused");
}
}  // namespace halyard

namespace halyard::test {
namespace {

using namespace std::chrono;

std::int64_t Utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    const sys_seconds t =
        sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
    return t.time_since_epoch().count();
}

// The tests run with TZ=UTC, so the local test clock is UTC.
void SetClockUtc(std::int64_t utc) {
    const std::time_t t = static_cast<std::time_t>(utc);
    std::tm u{};
    gmtime_r(&t, &u);
    SetTestClock(
        ClockReading{u.tm_year + 1900, u.tm_mon + 1, u.tm_mday, u.tm_hour, u.tm_min, u.tm_sec});
    ASSERT_EQ(ReadUtcSeconds(), utc);
}

// Sets a file's modification time to a whole second, as a feeder's rewrite
// at that second would.
void SetModified(const std::string& name, std::int64_t utc) {
    const timespec times[2] = {{static_cast<time_t>(utc), 0}, {static_cast<time_t>(utc), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
}

std::string LastLine(const std::string& text) {
    return text.substr(text.rfind('\n') + 1);
}

TEST(FeedHealth, MarketHoursFollowNewYorkAndItsSummerTime) {
    const struct {
        const char* moment;
        std::int64_t utc;
        bool open;
    } cases[] = {
        {"Wednesday noon", Utc(2026, 12, 23, 12, 0, 0), true},
        {"Saturday noon", Utc(2026, 12, 26, 12, 0, 0), false},
        {"Monday 00:00 New York", Utc(2026, 12, 21, 5, 0, 0), true},
        // Winter, UTC-5.
        {"Friday 16:59:59, winter", Utc(2026, 3, 6, 21, 59, 59), true},
        {"Friday 17:00:00, winter", Utc(2026, 3, 6, 22, 0, 0), false},
        {"Sunday 16:59:59, winter", Utc(2026, 3, 1, 21, 59, 59), false},
        {"Sunday 17:00:00, winter", Utc(2026, 3, 1, 22, 0, 0), true},
        // 8 March 2026: summer time from 02:00, UTC-4.
        {"Sunday 8 March 2026 16:59:59", Utc(2026, 3, 8, 20, 59, 59), false},
        {"Sunday 8 March 2026 17:00:00", Utc(2026, 3, 8, 21, 0, 0), true},
        {"Friday 13 March 2026 16:59:59", Utc(2026, 3, 13, 20, 59, 59), true},
        {"Friday 13 March 2026 17:00:00", Utc(2026, 3, 13, 21, 0, 0), false},
        // 1 November 2026: back to UTC-5 at 02:00.
        {"Friday 30 October 2026 16:59:59", Utc(2026, 10, 30, 20, 59, 59), true},
        {"Friday 30 October 2026 17:00:00", Utc(2026, 10, 30, 21, 0, 0), false},
        {"Sunday 1 November 2026 16:59:59", Utc(2026, 11, 1, 21, 59, 59), false},
        {"Sunday 1 November 2026 17:00:00", Utc(2026, 11, 1, 22, 0, 0), true},
        // 14 March and 7 November 2027.
        {"Friday 12 March 2027 16:59:59", Utc(2027, 3, 12, 21, 59, 59), true},
        {"Friday 12 March 2027 17:00:00", Utc(2027, 3, 12, 22, 0, 0), false},
        {"Sunday 14 March 2027 16:59:59", Utc(2027, 3, 14, 20, 59, 59), false},
        {"Sunday 14 March 2027 17:00:00", Utc(2027, 3, 14, 21, 0, 0), true},
        {"Friday 5 November 2027 16:59:59", Utc(2027, 11, 5, 20, 59, 59), true},
        {"Friday 5 November 2027 17:00:00", Utc(2027, 11, 5, 21, 0, 0), false},
        {"Sunday 7 November 2027 16:59:59", Utc(2027, 11, 7, 21, 59, 59), false},
        {"Sunday 7 November 2027 17:00:00", Utc(2027, 11, 7, 22, 0, 0), true},
    };
    for (const auto& c : cases) EXPECT_EQ(ForexMarketOpen(c.utc), c.open) << c.moment;
}

enum class Act { Write, WriteKeepTime, WriteDated, Touch, Remove, MakeDirectory, Nothing };
struct Step {
    int at;  // seconds after the case's start; a tick follows
    Act act;
    const char* text;
    int modified = 0;  // WriteDated: the file's time, in seconds after the case's start
};

TEST(FeedHealth, FreshnessOfAQuoteFileTickByTick) {
    const std::int64_t monday = Utc(2026, 12, 21, 15, 0, 0);
    const struct {
        const char* name;
        std::int64_t start;
        std::vector<Step> steps;
        FeedState state;
        const char* last_line;
    } cases[] = {
        {"just written",
         monday,
         {{0, Act::Write, "1.09962"}},
         FeedState::Fresh,
         "Quote file rewritten 0 s ago"},
        {"29 s unchanged",
         monday,
         {{0, Act::Write, "1.09962"}, {29, Act::Nothing, ""}},
         FeedState::Fresh,
         "Quote file rewritten 29 s ago"},
        {"30 s unchanged",
         monday,
         {{0, Act::Write, "1.09962"}, {30, Act::Nothing, ""}},
         FeedState::Stale,
         "No new quote for 30 s"},
        {"an hour unchanged",
         monday,
         {{0, Act::Write, "1.09962"}, {3600, Act::Nothing, ""}},
         FeedState::Stale,
         "No new quote for 60 min"},
        {"rewritten with the same content",
         monday,
         {{0, Act::Write, "1.09962"}, {20, Act::Touch, ""}, {40, Act::Nothing, ""}},
         FeedState::Fresh,
         "Quote file rewritten 20 s ago"},
        {"30 s after a rewrite with the same content",
         monday,
         {{0, Act::Write, "1.09962"}, {20, Act::Touch, ""}, {50, Act::Nothing, ""}},
         FeedState::Stale,
         "No new quote for 30 s"},
        {"a new first line under the same time",
         monday,
         {{0, Act::Write, "1.09962"}, {40, Act::WriteKeepTime, "1.09963"}},
         FeedState::Fresh,
         "Quote file rewritten 0 s ago"},
        {"refused by range",
         monday,
         {{0, Act::Write, "612.5\r\n12:00:01"}},
         FeedState::Refused,
         "Last reading refused: \"612.5\" (500 or above)"},
        {"refused: no number",
         monday,
         {{0, Act::Write, "abc"}},
         FeedState::Refused,
         "Last reading refused: \"abc\" (not a number)"},
        {"refused, then taken",
         monday,
         {{0, Act::Write, "612.5"}, {1, Act::Write, "1.1"}},
         FeedState::Fresh,
         "Quote file rewritten 0 s ago"},
        {"refused for 40 s",
         monday,
         {{0, Act::Write, "-1.25"}, {40, Act::Nothing, ""}},
         FeedState::Refused,
         "Last reading refused: \"-1.25\" (0 or below)"},
        // The first tick takes the age from the file's time; a time ahead
        // of the clock counts as now.
        {"two hours old at the first tick",
         monday,
         {{0, Act::WriteDated, "1.09962", -7200}},
         FeedState::Stale,
         "No new quote for 2 h"},
        {"29 s old at the first tick",
         monday,
         {{0, Act::WriteDated, "1.09962", -29}},
         FeedState::Fresh,
         "Quote file rewritten 29 s ago"},
        {"30 s old at the first tick",
         monday,
         {{0, Act::WriteDated, "1.09962", -30}},
         FeedState::Stale,
         "No new quote for 30 s"},
        {"an hour ahead of the clock",
         monday,
         {{0, Act::WriteDated, "1.09962", 3600}, {10, Act::Nothing, ""}},
         FeedState::Fresh,
         "Quote file rewritten 10 s ago"},
        {"old, then rewritten",
         monday,
         {{0, Act::WriteDated, "1.09962", -7200}, {5, Act::Write, "1.09963"}},
         FeedState::Fresh,
         "Quote file rewritten 0 s ago"},
        {"a day old on a Saturday",
         Utc(2026, 12, 26, 12, 0, 0),
         {{0, Act::WriteDated, "1.09962", -86400}},
         FeedState::Fresh,
         "Market closed until Sunday 17:00 New York"},
        // A refused reading shows its text, cut and with its odd bytes
        // spelled out, and why it was refused.
        {"decimal comma",
         monday,
         {{0, Act::Write, "0,95398\r\n"}},
         FeedState::Refused,
         "Last reading refused: \"0,95398\" (decimal comma: the price must use a point)"},
        {"decimal comma after a minus sign",
         monday,
         {{0, Act::Write, " -0,5"}},
         FeedState::Refused,
         "Last reading refused: \" -0,5\" (decimal comma: the price must use a point)"},
        {"0.0",
         monday,
         {{0, Act::Write, "0.0"}},
         FeedState::Refused,
         "Last reading refused: \"0.0\" (0 or below)"},
        {"a minus sign alone",
         monday,
         {{0, Act::Write, "-"}},
         FeedState::Refused,
         "Last reading refused: \"-\" (not a number)"},
        {"an empty first line",
         monday,
         {{0, Act::Write, "\r\n1.09962"}},
         FeedState::Refused,
         "Last reading refused: \"\" (the first line is empty)"},
        {"a no-break space before the price",
         monday,
         {{0, Act::Write,
           "\xA0"
           "1.09962"}},
         FeedState::Refused,
         "Last reading refused: \"\\xA01.09962\" (not a number)"},
        {"a long line with control bytes",
         monday,
         {{0, Act::Write,
           "\t\x01price="
           "0123456789012345678901234567890123456789"}},
         FeedState::Refused,
         "Last reading refused: \"\\x09\\x01price=01234567890123456789012345678901...\" (not a "
         "number)"},
        {"too small to be stored",
         monday,
         {{0, Act::Write, "0.0000000000000000000000000000000000000000000001"}},
         FeedState::Refused,
         "Last reading refused: \"0.00000000000000000000000000000000000000...\" (too small to be a "
         "price)"},
        {"empty",
         monday,
         {{0, Act::Write, ""}},
         FeedState::Refused,
         "Last reading refused: the file is empty"},
        {"unreadable",
         monday,
         {{0, Act::MakeDirectory, ""}},
         FeedState::Refused,
         "EURUSD_RT.csv cannot be read"},
        {"deleted",
         monday,
         {{0, Act::Write, "1.09962"}, {5, Act::Remove, ""}},
         FeedState::Refused,
         "EURUSD_RT.csv cannot be read"},
        {"a Saturday",
         Utc(2026, 12, 26, 12, 0, 0),
         {{0, Act::Write, "1.09962"}, {60, Act::Nothing, ""}},
         FeedState::Fresh,
         "Market closed until Sunday 17:00 New York"},
        {"refused on a Saturday",
         Utc(2026, 12, 26, 12, 0, 0),
         {{0, Act::Write, "600"}},
         FeedState::Refused,
         "Last reading refused: \"600\" (500 or above)"},
        {"Friday 16:59:59 New York",
         Utc(2026, 12, 18, 21, 59, 29),
         {{0, Act::Write, "1.09962"}, {30, Act::Nothing, ""}},
         FeedState::Stale,
         "No new quote for 30 s"},
        {"Friday 17:00:00 New York",
         Utc(2026, 12, 18, 21, 59, 30),
         {{0, Act::Write, "1.09962"}, {30, Act::Nothing, ""}},
         FeedState::Fresh,
         "Market closed until Sunday 17:00 New York"},
        {"Sunday 8 March 2026 16:59:59 New York",
         Utc(2026, 3, 8, 20, 59, 29),
         {{0, Act::Write, "1.09962"}, {30, Act::Nothing, ""}},
         FeedState::Fresh,
         "Market closed until Sunday 17:00 New York"},
        {"Sunday 8 March 2026 17:00:00 New York",
         Utc(2026, 3, 8, 20, 59, 30),
         {{0, Act::Write, "1.09962"}, {30, Act::Nothing, ""}},
         FeedState::Stale,
         "No new quote for 30 s"},
    };
    const std::string name = QuoteFileName(EURUSD);
    for (const auto& c : cases) {
        TempWorkDir dir;
        ResetMarketState();
        ResetFreshness();
        std::int64_t now = c.start;
        for (const Step& step : c.steps) {
            now = c.start + step.at;
            SetClockUtc(now);
            switch (step.act) {
                case Act::Write:
                    dir.Write(name, step.text);
                    SetModified(name, now);
                    break;
                case Act::WriteKeepTime:
                    dir.Write(name, step.text);
                    SetModified(name, c.start);
                    break;
                case Act::WriteDated:
                    dir.Write(name, step.text);
                    SetModified(name, c.start + step.modified);
                    break;
                case Act::Touch:
                    SetModified(name, now);
                    break;
                case Act::Remove:
                    dir.Remove(name);
                    break;
                case Act::MakeDirectory:
                    std::filesystem::create_directory(dir.Path() / name);
                    break;
                case Act::Nothing:
                    break;
            }
            RefreshQuotes();
        }
        EXPECT_EQ(PairFeedState(EURUSD, now, ForexMarketOpen(now)), c.state) << c.name;
        const std::string text = FeedHealthText(EURUSD, now, false);
        EXPECT_EQ(LastLine(text), c.last_line) << c.name;
        // Without a reference day: the quote and the file's line only.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.name << ": " << text;
    }
    SetTestClock(std::nullopt);
    ResetMarketState();
    ResetFreshness();
}

// The price that gives pair p a move of `pips` against its history level
// (the close of reference day 0 in WriteMarketFiles).
std::string PriceForMove(int p, int pips) {
    const double unit = 1.0 / PairTable[p].pip_factor;
    const double price = kLevels[p] + (InFirstGroup(p) ? pips : -pips) * unit;
    char text[32];
    std::snprintf(text, sizeof text, "%.5f\r\n", price);
    return text;
}

int RowOf(int pair) {
    for (int r = 0; r < kRankingRows; ++r) {
        if (GetControlText(FirstPairLabel + r) == PairTable[pair].symbol) return r;
    }
    return -1;
}

const QColor kWindow(204, 204, 153);
const QColor kGrey(128, 128, 128);
const QColor kOrange(255, 140, 0);

// The mark at the centre of a row's box, or kWindow when there is none, and
// whether every pixel of the column outside the marked rows is window-coloured.
QColor MarkAt(int row) {
    const layout::Box box = layout::FeedMarkBox(row);
    return ClientImage().pixelColor(box.x + box.width / 2, box.y + box.height / 2);
}
bool ColumnClearBut(std::initializer_list<int> marked_rows) {
    const QImage& image = ClientImage();
    for (int y = layout::RankingRowY(0); y < layout::RankingRowY(kRankingRows); ++y) {
        bool in_marked = false;
        for (int r : marked_rows) {
            in_marked |= y >= layout::RankingRowY(r) && y < layout::RankingRowY(r) + 20;
        }
        if (in_marked) continue;
        for (int x = 186; x <= 196; ++x) {
            if (image.pixelColor(x, y) != kWindow) return false;
        }
    }
    return true;
}

// What the run shows and logs, to compare a run with marks against one without.
struct Shown {
    std::vector<std::string> labels;
    std::vector<QColor> label_colours;
    std::vector<std::string> log;
    QImage image;  // with the mark column painted over
};

Shown TakeShown() {
    Shown shown;
    for (int id = FirstPairLabel; id <= LastValueLabel; ++id) {
        if (id > LastPairLabel && id < FirstValueLabel) continue;
        shown.labels.push_back(GetControlText(id));
        shown.label_colours.push_back(ControlWidget(id)->palette().color(QPalette::Base));
    }
    const int rows = GetListRowCount(LogList);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kLogColumnCount; ++c)
            shown.log.push_back(GetListCellText(LogList, r, c));
    }
    shown.image = ClientImage().copy();
    for (int y = 0; y < shown.image.height(); ++y) {
        for (int x = 186; x <= 196; ++x) shown.image.setPixelColor(x, y, Qt::white);
    }
    return shown;
}

// The window over 32 ticks: 13 quote files rewritten each tick, EURUSD's left
// alone (or, with marks off, rewritten with its same content); at the last
// tick GBPUSD reads 612.5 (or, with marks off, its previous price). AUDUSD
// swings from 50 to 150 pips and back, so EURUSD's row moves every tick.
struct FeedRun {
    int eurusd_row_at_30 = -1;
    int eurusd_row_at_31 = -1;
    int gbpusd_row_at_31 = -1;
    bool stale_at_29 = false;
    bool marks_at_30 = false;  // exactly EURUSD's row grey, the column clear elsewhere
    bool marks_at_31 = false;  // EURUSD grey, GBPUSD orange, the rest clear
    std::string eurusd_tip, gbpusd_tip, audusd_tip;
    Shown shown;
};

FeedRun RunFeed(bool with_faults) {
    FeedRun run;
    TempWorkDir dir;
    WriteMarketFiles(dir);
    WriteQuote(dir, EURUSD, "1.09962\r\n");
    RunningProgram program;
    const std::int64_t start = Utc(2026, 12, 21, 15, 0, 0);
    // The reference row under the test clock too: the two runs' logs then
    // differ at most in the start-up row, stamped by the real clock.
    SetClockUtc(start);
    ChooseDay(0);
    qobject_cast<QCheckBox*>(ControlWidget(RealTimeModeBox))->click();
    for (int i = 0; i <= 31; ++i) {
        const std::int64_t now = start + i;
        SetClockUtc(now);
        for (const PairSlot& pair : PairTable) {
            const int p = pair.index;
            const std::string name = QuoteFileName(p);
            if (p == EURUSD) {
                if (with_faults) continue;
                WriteQuote(dir, p, "1.09962\r\n");
            } else if (p == GBPUSD && i == 31 && with_faults) {
                WriteQuote(dir, p, "612.5\r\n");
            } else {
                const int pips = p == AUDUSD ? (i % 2 ? 150 : 50) : 10 * p - 70;
                WriteQuote(dir, p, PriceForMove(p, pips));
            }
            SetModified(name, now);
        }
        Tick();
        if (i == 29) run.stale_at_29 = MarkAt(RowOf(EURUSD)) != kWindow || !ColumnClearBut({});
        if (i == 30) {
            run.eurusd_row_at_30 = RowOf(EURUSD);
            run.marks_at_30 =
                MarkAt(run.eurusd_row_at_30) == kGrey && ColumnClearBut({run.eurusd_row_at_30});
        }
    }
    run.eurusd_row_at_31 = RowOf(EURUSD);
    run.gbpusd_row_at_31 = RowOf(GBPUSD);
    run.marks_at_31 = MarkAt(run.eurusd_row_at_31) == kGrey &&
                      MarkAt(run.gbpusd_row_at_31) == kOrange &&
                      ColumnClearBut({run.eurusd_row_at_31, run.gbpusd_row_at_31});
    run.eurusd_tip = ControlWidget(FirstValueLabel + run.eurusd_row_at_31)->toolTip().toStdString();
    run.gbpusd_tip = ControlWidget(FirstPairLabel + run.gbpusd_row_at_31)->toolTip().toStdString();
    run.audusd_tip = ControlWidget(FirstPairLabel + RowOf(AUDUSD))->toolTip().toStdString();
    run.shown = TakeShown();
    // The oldest row, "Started DO Rizaziz": its date and time are the real
    // clock's.
    std::vector<std::string>& log = run.shown.log;
    if (log.size() >= 3) log.erase(log.end() - 3, log.end() - 1);
    return run;
}

TEST(FeedHealthWindow, MarksFollowTheirPairsAndChangeNothingElse) {
    const FeedRun faults = RunFeed(true);
    const FeedRun clean = RunFeed(false);

    EXPECT_FALSE(faults.stale_at_29) << "a mark after 29 s";
    EXPECT_TRUE(faults.marks_at_30)
        << "EURUSD alone grey after 30 s, at row " << faults.eurusd_row_at_30;
    EXPECT_NE(faults.eurusd_row_at_30, faults.eurusd_row_at_31) << "the test should move the row";
    EXPECT_TRUE(faults.marks_at_31) << "EURUSD grey at row " << faults.eurusd_row_at_31
                                    << ", GBPUSD orange at row " << faults.gbpusd_row_at_31;

    EXPECT_EQ(faults.eurusd_tip,
              "EURUSD 1.09962\nReference 1.09 on 12-21-2026\n"
              "Move +96 pips (96.2 before rounding)\nNo new quote for 31 s");
    EXPECT_EQ(faults.gbpusd_tip,
              "GBPUSD 1.277\nReference 1.27 on 12-21-2026\n"
              "Move -70 pips (-70.0 before rounding)\n"
              "Last reading refused: \"612.5\" (500 or above)");
    EXPECT_EQ(faults.audusd_tip,
              "AUDUSD 0.675\nReference 0.66 on 12-21-2026\n"
              "Move +150 pips (150.0 before rounding)\nQuote file rewritten 0 s ago");

    // Without faults: no mark at all, and everything else the same.
    EXPECT_TRUE(clean.marks_at_30 == false && clean.marks_at_31 == false);
    EXPECT_EQ(clean.eurusd_row_at_31, faults.eurusd_row_at_31);
    EXPECT_EQ(clean.shown.labels, faults.shown.labels);
    EXPECT_EQ(clean.shown.label_colours, faults.shown.label_colours);
    EXPECT_EQ(clean.shown.log, faults.shown.log);
    EXPECT_TRUE(clean.shown.image == faults.shown.image) << "pixels outside the mark column";
}

TEST(FeedHealthWindow, SwitchingRealTimeModeOffClearsMarksAndHoverTexts) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    ChooseDay(0);
    auto* box = qobject_cast<QCheckBox*>(ControlWidget(RealTimeModeBox));
    box->click();
    const std::int64_t start = Utc(2026, 12, 21, 15, 0, 0);
    SetClockUtc(start);
    Tick();
    SetClockUtc(start + 45);
    WriteQuote(dir, USDJPY, "");
    Tick();  // nothing rewritten for 45 s, and USDJPY empty
    const int usdjpy = RowOf(USDJPY);
    EXPECT_EQ(MarkAt(usdjpy), kOrange);
    EXPECT_EQ(ControlWidget(FirstPairLabel + usdjpy)->toolTip().toStdString(),
              "USDJPY 149\nReference 149 on 12-21-2026\nMove 0 pips (0.0 before rounding)\n"
              "Last reading refused: the file is empty");
    for (int r = 0; r < kRankingRows; ++r) {
        if (r != usdjpy) {
            EXPECT_EQ(MarkAt(r), kGrey) << r;
        }
    }
    // A new reference day reorders the ranking: the orange mark goes with
    // USDJPY at once, without a tick.
    ChooseDay(4);
    const int moved = RowOf(USDJPY);
    EXPECT_NE(moved, usdjpy) << "the test should move the row";
    for (int r = 0; r < kRankingRows; ++r) EXPECT_EQ(MarkAt(r), r == moved ? kOrange : kGrey) << r;
    // Its hover text names the new day's close and date.
    EXPECT_EQ(ControlWidget(FirstValueLabel + moved)->toolTip().toStdString(),
              "USDJPY 149\nReference 149.0004 on " + HistoryDate(4) +
                  "\nMove 0 pips (-0.0 before rounding)\nLast reading refused: the file is empty");
    box->click();  // off
    EXPECT_TRUE(ColumnClearBut({}));
    for (int r = 0; r < kRankingRows; ++r) {
        EXPECT_TRUE(ControlWidget(FirstPairLabel + r)->toolTip().isEmpty()) << r;
        EXPECT_TRUE(ControlWidget(FirstValueLabel + r)->toolTip().isEmpty()) << r;
    }
}

// Files last written two hours before Real-Time Mode is switched on are
// stale at its first tick, with their true age; so are files that changed
// while it was off and then stopped.
TEST(FeedHealthWindow, TheFirstTickTakesTheAgeFromTheFiles) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    const std::int64_t start = Utc(2026, 12, 21, 15, 0, 0);
    for (int p = 0; p < kPairCount; ++p) SetModified(QuoteFileName(p), start - 7200);
    RunningProgram program;
    SetClockUtc(start);
    ChooseDay(0);
    auto* box = qobject_cast<QCheckBox*>(ControlWidget(RealTimeModeBox));
    box->click();
    Tick();
    for (int r = 0; r < kRankingRows; ++r) {
        EXPECT_EQ(MarkAt(r), kGrey) << r;
        EXPECT_EQ(LastLine(ControlWidget(FirstValueLabel + r)->toolTip().toStdString()),
                  "No new quote for 2 h")
            << r;
    }
    // Off; EURUSD's feeder writes once ten seconds later and stops; on
    // again an hour later.
    box->click();
    WriteQuote(dir, EURUSD, "1.09962\r\n");
    SetModified(QuoteFileName(EURUSD), start + 10);
    SetClockUtc(start + 3600);
    box->click();
    Tick();
    EXPECT_EQ(LastLine(ControlWidget(FirstPairLabel + RowOf(EURUSD))->toolTip().toStdString()),
              "No new quote for 59 min");
    EXPECT_EQ(LastLine(ControlWidget(FirstPairLabel + RowOf(USDJPY))->toolTip().toStdString()),
              "No new quote for 3 h");
    SetTestClock(std::nullopt);
}

// A quote file the tick refuses already at start-up, which stores its
// reading unchecked: the mark is there from the first tick, and the hover
// says which value is in use.
TEST(FeedHealthWindow, AReadingRefusedSinceStartUpSaysTheStartUpValueIsInUse) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    WriteQuote(dir, GBPJPY, "600\r\n");
    WriteQuote(dir, EURCHF, "0,95398\r\n");
    RunningProgram program;
    SetClockUtc(Utc(2026, 12, 21, 15, 0, 0));
    ChooseDay(0);
    qobject_cast<QCheckBox*>(ControlWidget(RealTimeModeBox))->click();
    Tick();
    const int gbpjpy = RowOf(GBPJPY), eurchf = RowOf(EURCHF);
    EXPECT_EQ(MarkAt(gbpjpy), kOrange);
    EXPECT_EQ(MarkAt(eurchf), kOrange);
    EXPECT_TRUE(ColumnClearBut({gbpjpy, eurchf}));
    EXPECT_EQ(ControlWidget(FirstPairLabel + gbpjpy)->toolTip().toStdString(),
              "GBPJPY 600\nReference 190 on 12-21-2026\n"
              "Move +41000 pips (41000.0 before rounding)\n"
              "Last reading refused: \"600\" (500 or above)\n"
              "The start-up value 600 is in use");
    EXPECT_EQ(ControlWidget(FirstPairLabel + eurchf)->toolTip().toStdString(),
              "EURCHF has no quote yet\nReference 0.95 on 12-21-2026\n"
              "Move -9500 pips (-9500.0 before rounding)\n"
              "Last reading refused: \"0,95398\" (decimal comma: the price must use a point)");
    // Once a tick takes a reading, that is the quote in use.
    WriteQuote(dir, GBPJPY, "190.5\r\n");
    Tick();
    WriteQuote(dir, GBPJPY, "600\r\n");
    Tick();
    EXPECT_EQ(ControlWidget(FirstPairLabel + RowOf(GBPJPY))->toolTip().toStdString(),
              "GBPJPY 190.5\nReference 190 on 12-21-2026\n"
              "Move +50 pips (50.0 before rounding)\n"
              "Last reading refused: \"600\" (500 or above)");
    SetTestClock(std::nullopt);
}

}  // namespace
}  // namespace halyard::test
