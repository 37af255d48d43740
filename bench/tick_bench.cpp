// One full tick of Real-Time Mode on the real window, against the bare work
// it cannot avoid: the 14 quote files read (with their modification times)
// and the labels rewritten, their hover texts included.
//
// The ranking changes on every tick: the working directory alternates
// between two folders whose quote files hold sets A and B. The clock moves
// on by a second from tick to tick, so the time line is new every time, as
// it is in a real run. The switch of folder, the clock and the window's
// repaint run between the timed ticks, for the floor too; a third figure
// times the tick together with the repaint that follows it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPalette>
#include <array>
#include <string>

#include "analysis/ranking.h"
#include "bench_support.h"
#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "market/quotes.h"
#include "shared/clock.h"
#include "shared/text.h"
#include "ui/window.h"

namespace halyard::bench {
namespace {

// A bought basket open, so that the profit box changes with every tick too;
// false when the two folders do not turn the ranking over.
bool OpenBoughtBasket() {
    static bool open = false;
    if (open) return true;
    const Program& program = RunningProgram();
    std::filesystem::current_path(program.folder_b);
    DispatchEvent(EventKind::TimerTick, kTickTimer, 0);
    const bool b_on_top = GetControlText(FirstPairLabel) == "USDCHF";
    std::filesystem::current_path(program.folder_a);
    DispatchEvent(EventKind::TimerTick, kTickTimer, 0);
    const bool a_on_top = GetControlText(FirstPairLabel) == "CADJPY";
    DispatchEvent(EventKind::ControlEvent, BuyButton, kClicked);
    CatchUp();
    open = true;
    return a_on_top && b_on_top;
}

// 09:00:00 on a trading day, plus `seconds`.
ClockReading ClockAfter(int seconds) {
    const int day = seconds % 86400;
    return ClockReading{2026, 12, 21, 9 + day / 3600 % 15, day / 60 % 60, day % 60};
}

void BM_RunTimerTick(benchmark::State& state) {
    const Program& program = RunningProgram();
    if (!OpenBoughtBasket()) state.SkipWithError("the two quote sets do not turn the ranking over");
    const std::filesystem::path* folders[2] = {&program.folder_b, &program.folder_a};
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CatchUp();
        SetTestClock(ClockAfter(i));
        std::filesystem::current_path(*folders[i++ & 1]);
        state.ResumeTiming();
        DispatchEvent(EventKind::TimerTick, kTickTimer, 0);
    }
    SetTestClock(std::nullopt);
    CatchUp();
}
BENCHMARK(BM_RunTimerTick)->Apply(FastestRepetition)->Unit(benchmark::kMicrosecond);

// The tick as a user meets it: the tick and the window's next pass, the
// labels, status lines and profit box painted again.
void BM_RunTimerTickAndRepaint(benchmark::State& state) {
    const Program& program = RunningProgram();
    if (!OpenBoughtBasket()) state.SkipWithError("the two quote sets do not turn the ranking over");
    const std::filesystem::path* folders[2] = {&program.folder_b, &program.folder_a};
    int i = 0;
    CatchUp();
    for (auto _ : state) {
        state.PauseTiming();
        SetTestClock(ClockAfter(i));
        std::filesystem::current_path(*folders[i++ & 1]);
        state.ResumeTiming();
        DispatchEvent(EventKind::TimerTick, kTickTimer, 0);
        CatchUp();
    }
    SetTestClock(std::nullopt);
    CatchUp();
}
BENCHMARK(BM_RunTimerTickAndRepaint)->Apply(FastestRepetition)->Unit(benchmark::kMicrosecond);

// The same number of bare writes the tick makes: 14 quote files opened, read,
// their times taken and closed, 28 label texts and the profit box set, 14
// label palettes set, 28 hover texts set.
void BM_TickFloor(benchmark::State& state) {
    const Program& program = RunningProgram();
    OpenBoughtBasket();
    const std::filesystem::path* folders[2] = {&program.folder_b, &program.folder_a};
    std::array<std::string, kPairCount> names;
    for (int p = 0; p < kPairCount; ++p) names[p] = QuoteFileName(p);

    // What sets A and B show on each row, prepared beforehand.
    std::array<QLineEdit*, kRankingRows> pair_labels{};
    std::array<QLineEdit*, kRankingRows> value_labels{};
    std::array<std::array<QString, kRankingRows>, 2> symbols;
    std::array<std::array<QString, kRankingRows>, 2> values;
    std::array<std::array<QPalette, kRankingRows>, 2> palettes;
    std::array<std::array<QString, kRankingRows>, 2> hovers;
    const QColor group[2] = {QColor(84, 255, 159), QColor(255, 105, 180)};
    for (int k = 0; k < kRankingRows; ++k) {
        pair_labels[k] = qobject_cast<QLineEdit*>(ControlWidget(FirstPairLabel + k));
        value_labels[k] = qobject_cast<QLineEdit*>(ControlWidget(FirstValueLabel + k));
        for (int set = 0; set < 2; ++set) {
            const int row = set == 0 ? k : kRankingRows - 1 - k;  // B is A reversed
            symbols[set][k] = QString::fromLatin1(PairTable[kInitialOrder[row]].symbol.data(), 6);
            const QuoteSet quotes = set == 0 ? kSetA : kSetB;
            values[set][k] = QString::fromStdString(NumberText(quotes.first + quotes.step * row));
            QPalette palette = pair_labels[k]->palette();
            palette.setColor(QPalette::Text, Qt::black);
            palette.setColor(QPalette::WindowText, Qt::black);
            palette.setColor(QPalette::Base, group[row < kFirstGroupRows ? 0 : 1]);
            palette.setColor(QPalette::Window, group[row < kFirstGroupRows ? 0 : 1]);
            palettes[set][k] = palette;
            hovers[set][k] = symbols[set][k] +
                             QStringLiteral(" 1.09962\nReference 1.10243 on 12-21-2026\nMove") +
                             values[set][k] +
                             QStringLiteral(
                                 " pips (28.1 before rounding)\nQuote file rewritten "
                                 "0 s ago");
        }
    }
    auto* profit = qobject_cast<QLineEdit*>(ControlWidget(ProfitBox));
    const QString profits[2] = {QStringLiteral(" 0"), QStringLiteral(" -546")};

    char buffer[512];
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CatchUp();
        SetTestClock(ClockAfter(i));
        std::filesystem::current_path(*folders[i & 1]);
        const int set = (i++ & 1) ^ 1;
        state.ResumeTiming();
        for (const std::string& name : names) {
            const int fd = ::open(name.c_str(), O_RDONLY);
            benchmark::DoNotOptimize(::read(fd, buffer, sizeof buffer));
            struct stat status {};
            benchmark::DoNotOptimize(::fstat(fd, &status));
            ::close(fd);
        }
        for (int k = 0; k < kRankingRows; ++k) {
            pair_labels[k]->setText(symbols[set][k]);
            pair_labels[k]->setPalette(palettes[set][k]);
            value_labels[k]->setText(values[set][k]);
            pair_labels[k]->setToolTip(hovers[set][k]);
            value_labels[k]->setToolTip(hovers[set][k]);
        }
        profit->setText(profits[set]);
    }
    SetTestClock(std::nullopt);
    CatchUp();
}
BENCHMARK(BM_TickFloor)->Apply(FastestRepetition)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halyard::bench
