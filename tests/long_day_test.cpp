// The long day: a whole day of one-second ticks, fast-forwarded by
// dispatching them, with a bought basket, the periodic rows every 5 minutes
// and the anchors moving every 10 minutes. Every tick's biases, profit and
// anchors, and at the end every row of the log, are held against a plain
// reference of the rules kept by the test; the memory the program holds
// must not grow with the day, and built with the sanitizers, the run must
// leave no leak.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/anchors.h"
#include "analysis/ranking.h"
#include "common/reference_rules.h"
#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "market/file_names.h"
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

namespace ref = reference;

constexpr int kDayTicks = 86400;
constexpr int kPeriodicTicks = 300;  // the "5 minutes" interval
constexpr int kPhaseTicks = 600;     // the quotes move every 10 minutes
constexpr int kEarlyTicks = 1000;    // memory is read here and at the end
constexpr double kMiB = 1024.0 * 1024.0;

// Closes and quotes are exact binary fractions with few digits, so any
// correct reading of their text gives the same float.
constexpr std::array<double, kPairCount> kCloses = {1.25,     0.875,    190.5,   0.875,   108.25,
                                                    97.5,     162.75,   1.09375, 149.5,   0.65625,
                                                    1.359375, 1.109375, 170.25,  0.953125};
// A price step: 2^-12 (2.44 pips) for the pairs of 10000 pips to the unit,
// 2^-5 (3.125 pips) for the yen pairs.
double Step(int pair) {
    return ref::kBasket[pair].pip_factor == 100 ? 0.03125 : 1.0 / 4096;
}

std::string PriceText(double price) {
    char text[64];
    std::snprintf(text, sizeof text, "%.12f\r\n", price);
    return text;
}

// One phase's quote files. One pair leads and another trails by about 20 to
// 60 pips, a different pair each phase and never within 5 pips of the
// previous phase, so that both anchors change every phase. In odd phases
// CADJPY and USDCAD move a step, so their unrounded moves differ from their
// shown values; in every third phase one other file holds 500, and in
// another third 0, which the ticks must refuse.
std::array<std::string, kPairCount> PhaseTexts(int phase) {
    static constexpr int kSteps[2][5] = {{8, 12, 16, 20, 25}, {6, 10, 13, 16, 19}};
    const int top = phase % kPairCount;
    const int bottom = (phase + 5) % kPairCount;
    const int refused = (phase + 9) % kPairCount;
    std::array<std::string, kPairCount> texts;
    for (int p = 0; p < kPairCount; ++p) {
        const double sign = ref::kBasket[p].first_group ? 1 : -1;  // a rise of the move
        int steps = 0;
        if (p == top) steps = kSteps[ref::kBasket[p].pip_factor == 100][phase % 5];
        if (p == bottom) steps = -kSteps[ref::kBasket[p].pip_factor == 100][phase % 5];
        if ((p == CADJPY || p == USDCAD) && p != top && p != bottom && phase % 2) steps = 1;
        texts[p] = PriceText(kCloses[p] + sign * steps * Step(p));
        if (p == refused && phase % 3 == 2) texts[p] = "500\r\n";
        if (p == refused && phase % 3 == 0) texts[p] = "0\r\n";
    }
    return texts;
}

// The tick before which phase `phase`'s files are written: alternately an
// odd and an even one, so that a tick that skipped its files is seen.
int PhaseStart(int phase) {
    return phase * kPhaseTicks + 1 + phase % 2;
}

ClockReading AtSecond(int second) {
    return ClockReading{
        2026,       12, 21 + second / kDayTicks, second % kDayTicks / 3600, second % 3600 / 60,
        second % 60};
}

struct ExpectedRow {
    std::string date, time, description;
};

// The day as the rules make it, from the texts of the quote files alone.
class ReferenceDay {
  public:
    ReferenceDay() {
        for (int p = 0; p < kPairCount; ++p) closes_[p] = static_cast<float>(kCloses[p]);
        quotes_ = closes_;  // the quote files of start-up hold the closes
    }

    // The choice of the first day and Buy, at second 0.
    void ChooseDayAndBuy() {
        figures_ = ref::Rank(quotes_, closes_);
        plus_ = {ref::kBasket[figures_.rows[0].pair].symbol, figures_.rows[0].value};
        minus_ = {ref::kBasket[figures_.rows[kPairCount - 1].pair].symbol,
                  figures_.rows[kPairCount - 1].value};
        Log(0, "New Reference date: " + HistoryDate(0));
        entry_ = quotes_;
        Log(0, "BUY - Basket Bias: " + ref::Shown(figures_.basket_bias) +
                   "  Anchor Bias: " + ref::Shown(figures_.anchor_bias));
        Log(0, "Ref. Bias = " + ref::Shown(figures_.ref_bias));
    }

    // One tick at second `t`, the quote files holding `texts`.
    void Tick(int t, const std::array<std::string, kPairCount>& texts) {
        for (int p = 0; p < kPairCount; ++p) {
            const double value = std::strtod(texts[p].c_str(), nullptr);
            if (value > 0 && value < 500) quotes_[p] = static_cast<float>(value);
        }
        figures_ = ref::Rank(quotes_, closes_);
        if (NewAnchor(plus_, figures_.rows[0])) Log(t, "New +anchor: " + plus_.name);
        if (NewAnchor(minus_, figures_.rows[kPairCount - 1])) Log(t, "New -anchor: " + minus_.name);
        if (++ticks_ >= kPeriodicTicks) {
            Log(t, "Ref. Bias = " + ref::Shown(figures_.ref_bias));
            Log(t, "Basket Bias = " + ref::Shown(figures_.basket_bias) +
                       "  Anchor Bias = " + ref::Shown(figures_.anchor_bias));
            Log(t, "Buy Profit: " + profit_ + " pips.");
            ticks_ = 0;
        }
        profit_ = ref::Shown(ref::BasketProfit(+1, entry_, quotes_));
    }

    const ref::Figures& Figures() const { return figures_; }
    const std::string& Profit() const { return profit_; }
    const AnchorRecord& Plus() const { return plus_; }
    const AnchorRecord& Minus() const { return minus_; }
    const std::vector<ExpectedRow>& Rows() const { return rows_; }  // oldest first

  private:
    // Another pair in the place, more than 5 pips from the recorded move.
    static bool NewAnchor(AnchorRecord& record, const ref::Row& row) {
        const std::string symbol = ref::kBasket[row.pair].symbol;
        if (symbol == record.name || std::abs(row.value - record.value) <= 5) return false;
        record = {symbol, row.value};
        return true;
    }

    void Log(int second, const std::string& description) {
        const ClockReading c = AtSecond(second);
        char date[16], time[16];
        std::snprintf(date, sizeof date, "%02d-%02d-%04d", c.month, c.day, c.year);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", c.hour, c.minute, c.second);
        rows_.push_back({date, time, description});
    }

    ref::Prices closes_{};
    ref::Prices quotes_{};
    ref::Prices entry_{};
    ref::Figures figures_{};
    AnchorRecord plus_, minus_;
    int ticks_ = 0;
    std::string profit_ = "0";  // the profit box as start-up creates it
    std::vector<ExpectedRow> rows_;
};

// What the program shows and holds against the reference; empty when all agree.
std::string Differences(const ReferenceDay& day, bool with_labels) {
    std::string out;
    const ref::Figures& f = day.Figures();
    auto check = [&](const char* what, const std::string& ours, const std::string& plain) {
        if (ours != plain) out += std::string(what) + " " + ours + " against " + plain + "; ";
    };
    check("RefBias", std::to_string(Biases.RefBias), std::to_string(f.ref_bias));
    check("BasketBias", std::to_string(Biases.BasketBias), std::to_string(f.basket_bias));
    check("AnchorBias", std::to_string(Biases.AnchorBias), std::to_string(f.anchor_bias));
    check("profit", GetControlText(ProfitBox), day.Profit());
    check("+anchor", Anchors.plus.name + std::to_string(Anchors.plus.value),
          day.Plus().name + std::to_string(day.Plus().value));
    check("-anchor", Anchors.minus.name + std::to_string(Anchors.minus.value),
          day.Minus().name + std::to_string(day.Minus().value));
    for (int k = 0; with_labels && k < kPairCount; ++k) {
        check("row", GetControlText(FirstPairLabel + k) + GetControlText(FirstValueLabel + k),
              ref::kBasket[f.rows[k].pair].symbol + ref::Shown(f.rows[k].value));
    }
    return out;
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMiB;
}

int CountRows(const std::vector<std::string>& rows, const std::string& start) {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](const std::string& row) {
        return row.rfind(start, 0) == 0;
    }));
}

TEST(LongDay, TicksOfAWholeDayLogTheirRowsAndLeaveNoLeak) {
    {
        TempWorkDir dir;
        for (const PairSlot& pair : PairTable) {
            std::string history;
            for (int i = 0; i < 30; ++i) {
                history += HistoryDate(i) + "," + PriceText(kCloses[pair.index]);
            }
            dir.Write(HistoryFileName(pair.index), history);
            WriteQuote(dir, pair.index, PriceText(kCloses[pair.index]));
        }
        RunningProgram program;
        SetTestClock(AtSecond(0));
        DispatchEvent(EventKind::MenuPick, Minutes5Item, 0);
        ChooseDay(0);
        DispatchEvent(EventKind::ControlEvent, BuyButton, kClicked);
        ReferenceDay day;
        day.ChooseDayAndBuy();
        ASSERT_EQ(Differences(day, true), "");

        std::array<std::string, kPairCount> texts;
        for (int p = 0; p < kPairCount; ++p) texts[p] = PriceText(kCloses[p]);
        double early_mib = 0;
        int phase = 0;
        for (int t = 1; t <= kDayTicks; ++t) {
            const bool phase_starts = t == PhaseStart(phase);
            if (phase_starts) {
                texts = PhaseTexts(phase++);
                for (int p = 0; p < kPairCount; ++p) WriteQuote(dir, p, texts[p]);
            }
            SetTestClock(AtSecond(t));
            Tick();
            day.Tick(t, texts);
            // Every tick's figures; the 28 labels where a phase begins or ends.
            const std::string differences = Differences(day, phase_starts || t % kPhaseTicks == 0);
            ASSERT_EQ(differences, "") << "at tick " << t << " of phase " << phase - 1;
            // What the main loop would handle between ticks: repaints and
            // deferred deletions.
            if (t % 100 == 0) QCoreApplication::processEvents();
            if (t == kEarlyTicks) early_mib = ResidentMiB();
        }
        const double end_mib = ResidentMiB();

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

        // Every row, newest first, as the reference logged it; the first row
        // of start-up carries the real clock's date and time.
        const std::vector<ExpectedRow>& expected = day.Rows();
        ASSERT_EQ(rows.size(), expected.size() + 1);
        EXPECT_EQ(rows.back(), "Started DO Rizaziz");
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const ExpectedRow& row = expected[expected.size() - 1 - i];
            const int r = static_cast<int>(i);
            ASSERT_EQ(GetListCellText(LogList, r, DateColumn), row.date) << "row " << r;
            ASSERT_EQ(GetListCellText(LogList, r, TimeColumn), row.time) << "row " << r;
            ASSERT_EQ(GetListCellText(LogList, r, DescriptionColumn), row.description)
                << "row " << r;
        }

#if !defined(HALYARD_LEAK_CHECK)
        // What the day holds once it runs: the ~1,150 rows of the log, not a
        // trace of every tick. (The sanitizers' own bookkeeping grows, so
        // only the plain build measures.)
        EXPECT_LE(end_mib - early_mib, 2.0)
            << "resident memory " << early_mib << " MiB after " << kEarlyTicks << " ticks, "
            << end_mib << " MiB after " << kDayTicks;
#else
        static_cast<void>(early_mib);
        static_cast<void>(end_mib);
#endif
    }
#if defined(HALYARD_LEAK_CHECK)
    // Everything the day allocated is gone or still reachable from the
    // process-wide records: nothing may have been lost on the way.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found leaks, see above";
#endif
}

}  // namespace
}  // namespace halyard::test
