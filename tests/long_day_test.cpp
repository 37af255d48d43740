// The long day: a whole day of one-second ticks, fast-forwarded by
// dispatching them, with a bought basket, the periodic rows every 5 minutes
// and the anchors moving every 10 minutes. Built with the sanitizers, the
// run must leave no leak.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <string>

#include "analysis/ranking.h"
#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "market/market_state.h"
#include "market/pairs.h"
#include "shared/clock.h"
#include "shared/shell_state.h"
#include "support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define HALYARD_LEAK_CHECK 1

// The third-party suppressions of tests/lsan.supp, also without the
// LSAN_OPTIONS of the test script (which, when set, take precedence).
extern "C" const char* __lsan_default_options() {
    return "suppressions=" HALYARD_LSAN_SUPPRESSIONS;
}
#endif

namespace halyard::test {
namespace {

constexpr int kDayTicks = 86400;
constexpr int kPeriodicTicks = 300;  // the "5 minutes" interval
constexpr int kPhaseTicks = 600;     // the quotes move every 10 minutes

// One pair leads and another trails by 20 to 60 pips, a different pair each
// phase and never within 5 pips of the previous phase, so that both anchors
// change every phase; the others hold the reference close.
void WritePhase(const TempWorkDir& dir, int phase) {
    const int top = phase % kPairCount;
    const int bottom = (phase + 5) % kPairCount;
    const double pips = 20 + 10 * (phase % 5);
    for (const PairSlot& pair : PairTable) {
        const double move = pair.index == top ? pips : pair.index == bottom ? -pips : 0;
        const double sign = InFirstGroup(pair.index) ? 1 : -1;
        const double quote = Market.histories[pair.index][0].close + sign * move / pair.pip_factor;
        char text[32];
        std::snprintf(text, sizeof text, "%.6f\r\n", quote);
        WriteQuote(dir, pair.index, text);
    }
}

ClockReading AtSecond(int second) {
    return ClockReading{
        2026,       12, 21 + second / kDayTicks, second % kDayTicks / 3600, second % 3600 / 60,
        second % 60};
}

int CountRows(const std::vector<std::string>& rows, const std::string& start) {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](const std::string& row) {
        return row.rfind(start, 0) == 0;
    }));
}

TEST(LongDay, TicksOfAWholeDayLogTheirRowsAndLeaveNoLeak) {
    {
        TempWorkDir dir;
        WriteMarketFiles(dir);
        RunningProgram program;
        SetTestClock(AtSecond(0));
        DispatchEvent(EventKind::MenuPick, Minutes5Item, 0);
        ChooseDay(0);
        DispatchEvent(EventKind::ControlEvent, BuyButton, kClicked);

        for (int t = 1; t <= kDayTicks; ++t) {
            if (t % kPhaseTicks == 1) WritePhase(dir, t / kPhaseTicks);
            SetTestClock(AtSecond(t));
            Tick();
            // What the main loop would handle between ticks: repaints and
            // deferred deletions.
            if (t % 100 == 0) QCoreApplication::processEvents();
        }

        const std::vector<std::string> rows = LogDescriptions();
        const int periodic = kDayTicks / kPeriodicTicks;
        const int phases = (kDayTicks + kPhaseTicks - 1) / kPhaseTicks;
        EXPECT_EQ(CountRows(rows, "Ref. Bias = "), periodic + 1);  // one more from Buy
        EXPECT_EQ(CountRows(rows, "Basket Bias = "), periodic);
        EXPECT_EQ(CountRows(rows, "Buy Profit: "), periodic);
        EXPECT_EQ(CountRows(rows, "New +anchor: "), phases);
        EXPECT_EQ(CountRows(rows, "New -anchor: "), phases);
        EXPECT_EQ(Shell.TickCounter, kDayTicks % kPeriodicTicks);
        // The newest periodic rows carry the time of the last 5-minute mark.
        const int last_mark = periodic * kPeriodicTicks;
        const auto newest = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
            return row.rfind("Ref. Bias = ", 0) == 0;
        });
        ASSERT_NE(newest, rows.end());
        EXPECT_EQ(GetListCellText(LogList, static_cast<int>(newest - rows.begin()), TimeColumn),
                  TimeText(AtSecond(last_mark)));
    }
#if defined(HALYARD_LEAK_CHECK)
    // Everything the day allocated is gone or still reachable from the
    // process-wide records: nothing may have been lost on the way.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found leaks, see above";
#endif
}

}  // namespace
}  // namespace halyard::test
