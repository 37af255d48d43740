/*
 * Runs single ticks of the real program against quote files on disk, and replays what those ticks
 * show as a bare sequence of system calls and Qt calls. Construction starts the program, checks
 * that the two quote sets swap the top of the ranking, then records the texts, palettes and cells
 * of eight tick states and 4096 clock lines. Afterwards a caller runs Before(i) and then either
 * Tick() or Floor(i) with the same i, since the index selects the quotes, the clock and the
 * recorded state. The scene is shared, so a style switched for one measurement has to be switched
 * back.
 */
#include "tick_scene.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <cstdio>
#include <stdexcept>

#include "analysis/ranking.h"
#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "display/layout.h"
#include "market/file_names.h"
#include "shared/shell_state.h"
#include "shared/text.h"
#include "ui/main_window.h"
#include "ui/window.h"

namespace halyard::bench {

namespace fs = std::filesystem;

// The hour wraps within 9 to 23, so the clock never passes midnight and the date stays fixed. For
// 4095 seconds: 4095 / 3600 = 1, 68 % 60 = 8 and 4095 % 60 = 15, giving 10:08:15.
ClockReading ClockAfter(int seconds) {
    const int day = seconds % 86400;
    return ClockReading{2026, 12, 21, 9 + day / 3600 % 15, day / 60 % 60, day % 60};
}

void QuoteFileFloorCalls(const std::array<std::string, kPairCount>& names, bool with_fstat,
                         FloorClose close) {
    char block[512];
    std::array<int, kPairCount> fds{};
    std::size_t open = 0;
    for (const std::string& name : names) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        // DoNotOptimize keeps the result in use, so that the call's outcome counts as needed
        // although nothing here looks at the bytes.
        benchmark::DoNotOptimize(::read(fd, block, sizeof block));
        if (with_fstat) {
            struct stat status {};
            benchmark::DoNotOptimize(::fstat(fd, &status));
        }
        if (close == FloorClose::EachFile) {
            ::close(fd);
        } else if (fd >= 0) {
            // Only descriptors that opened are kept, packed from the front, so fds[0] and fds[open
            // - 1] are the ends of the range. With EachFile nothing is stored, open stays 0 and
            // the code after the loop closes nothing.
            fds[open++] = fd;
        }
    }
    // The tick's calls for its 14 descriptors: one close_range when their
    // numbers run on without a gap (as they do here), else one close each.
    bool run = open > 0;
    // close_range closes every descriptor between its two ends, so a gap could hold one that
    // belongs to other code. 5, 6, 7 passes; 5, 7, 8 does not and is closed one by one.
    for (std::size_t k = 1; k < open; ++k) run = run && fds[k] == fds[k - 1] + 1;
    if (run) {
        ::close_range(static_cast<unsigned>(fds[0]), static_cast<unsigned>(fds[open - 1]), 0);
    } else {
        for (std::size_t k = 0; k < open; ++k) ::close(fds[k]);
    }
    benchmark::ClobberMemory();
}

void ReplaceQuoteFiles(const fs::path& folder, int i) {
    // The parity of i picks the set and i % 8 the last printed decimals: tick 3 takes set B with
    // 0.000003 added. The pattern repeats after eight ticks, the same period as the recorded
    // states.
    const QuoteSet set = i % 2 == 0 ? kSetA : kSetB;
    const double nudge = (i % 8) * 1e-6;
    for (int row = 0; row < kPairCount; ++row) {
        const int pair = kInitialOrder[row];
        char text[64];
        const int n = std::snprintf(text, sizeof text, "%.6f,feeder\r\n",
                                    PriceForMove(pair, set.first + set.step * row) + nudge);
        const std::string path = (folder / QuoteFileName(pair)).string();
        // The temporary file lies in the same folder, so the rename stays within one file system
        // and swaps the complete file in at once; a reader never meets a half-written quote.
        const std::string temporary = path + ".new";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && ::write(fd, text, static_cast<std::size_t>(n)) == n;
        if (fd >= 0) ::close(fd);
        // A short write counts as failure too, and the exception stops the run before a tick can
        // be measured on stale quotes.
        if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
            throw std::runtime_error("cannot replace " + path);
        }
    }
}

TickScene& TickScene::Get() {
    // Built on the first call and kept until the program exits, so later callers get the same
    // window, the same open basket and whatever style was last set.
    static TickScene scene;
    return scene;
}

TickScene::TickScene() {
    RunningProgram();
    for (int p = 0; p < kPairCount; ++p) quote_names_[p] = QuoteFileName(p);
    // Real-Time Mode switched on as a user would, its timer then stopped:
    // the ticks come from Tick() alone.
    SetCheckState(RealTimeModeBox, 1);
    DispatchEvent(EventKind::ControlEvent, RealTimeModeBox, kClicked);
    StopTimer(kTickTimer);
    // Set B runs first and set A second, so the purchase below is made on set A's ranking. A wrong
    // top row only leaves ok_ false; construction carries on, and callers have to ask ok().
    Before(1);
    Tick();
    const bool b_on_top = GetControlText(FirstPairLabel) == "USDCHF";
    Before(0);
    Tick();
    const bool a_on_top = GetControlText(FirstPairLabel) == "CADJPY";
    DispatchEvent(EventKind::ControlEvent, BuyButton, kClicked);
    CatchUp();
    ok_ = a_on_top && b_on_top && Shell.RealTimeState == 1;

    for (int k = 0; k < kRankingRows; ++k) {
        pair_labels_[k] = qobject_cast<QLineEdit*>(ControlWidget(FirstPairLabel + k));
        value_labels_[k] = qobject_cast<QLineEdit*>(ControlWidget(FirstValueLabel + k));
    }
    profit_ = qobject_cast<QLineEdit*>(ControlWidget(ProfitBox));
    // Taken before any call to UseStockStyle, which needs this pointer to put the program's own
    // style back.
    program_style_ = profit_->style();

    // What each state shows, taken from the program's own ticks, so that
    // the floor writes exactly the texts, palettes and hover texts it does.
    const QFont& font = Window()->font;
    const QFontMetrics metrics(font);
    const int blank_width = metrics.horizontalAdvance(QString(layout::kStatusBlankSpaces, u' '));
    const layout::Point lines[3] = {layout::kRefBiasLine, layout::kAnchorBiasLine,
                                    layout::kBasketBiasLine};
    for (int state = 0; state < kStates; ++state) {
        Before(state);
        Tick();
        // Pending window work is finished before the widgets are read, so the record belongs to
        // this state.
        CatchUp();
        Shown& shown = shown_[state];
        for (int k = 0; k < kRankingRows; ++k) {
            shown.symbols[k] = pair_labels_[k]->text();
            shown.values[k] = value_labels_[k]->text();
            shown.palettes[k] = pair_labels_[k]->palette();
            shown.hovers[k] = pair_labels_[k]->toolTip();
        }
        shown.profit = profit_->text();
        // The status lines are painted on the client image and have no widget to read back, so
        // their texts are rebuilt from the biases the tick has just left.
        const std::string texts[3] = {
            "Ref. Bias: " + NumberText(Biases.RefBias) + std::string(4, ' '),
            "Anchor Bias: " + NumberText(Biases.AnchorBias) + std::string(6, ' '),
            "Basket Bias: " + NumberText(Biases.BasketBias) + std::string(6, ' ')};
        for (int b = 0; b < 3; ++b) {
            shown.biases[b] = QString::fromLatin1(texts[b].c_str());
            // One fill covers the line's whole place, as the blank does.
            shown.bias_cells[b] =
                QRect(lines[b].x, lines[b].y,
                      std::max(blank_width, metrics.horizontalAdvance(shown.biases[b])),
                      metrics.height());
        }
    }
    // Entry t matches the clock that Before(t) sets. Formatting and measuring are done here, which
    // leaves Floor with nothing but drawing.
    for (int t = 0; t < kTimes; ++t) {
        times_.push_back(QString::fromLatin1(("Time: " + TimeText(ClockAfter(t))).c_str()));
        time_cells_.emplace_back(layout::kTimeLine.x, layout::kTimeLine.y,
                                 metrics.horizontalAdvance(times_.back()), metrics.height());
    }
}

void TickScene::Before(int i) {
    // 4096 is a multiple of 8, so when the clock falls back to 09:00:00 the quote states continue
    // in step.
    SetTestClock(ClockAfter(i % kTimes));
    ReplaceQuoteFiles(RunningProgram().home, i);
}

void TickScene::Tick() {
    // The timer event is dispatched directly, so the tick runs inside this call without waiting
    // for a timer.
    DispatchEvent(EventKind::TimerTick, kTickTimer, 0);
}

void TickScene::Floor(int i) {
    // The quote files as the program reads them: open, one read, the
    // modification time of the descriptor, close.
    QuoteFileFloorCalls(quote_names_, /*with_fstat=*/true, FloorClose::Together);
    // The 28 labels and the profit box, the 14 colours and the 28 hover
    // texts, all of which change from one tick to the next.
    const Shown& shown = shown_[i % kStates];
    for (int k = 0; k < kRankingRows; ++k) {
        pair_labels_[k]->setText(shown.symbols[k]);
        pair_labels_[k]->setPalette(shown.palettes[k]);
        value_labels_[k]->setText(shown.values[k]);
        pair_labels_[k]->setToolTip(shown.hovers[k]);
        value_labels_[k]->setToolTip(shown.hovers[k]);
    }
    profit_->setText(shown.profit);
    // The four status lines, each on an opaque cell of the window colour
    // over the whole of its place, with one painter.
    MainWindow* window = Window();
    ClientArea* client = window->client;
    const QRect& time_cell = time_cells_[i % kTimes];
    {
        // The inner scope ends the painter before the updates are requested, so drawing on the
        // image is complete by then.
        QPainter painter(&client->Image());
        painter.setFont(window->font);
        painter.setPen(Qt::black);
        const int ascent = QFontMetrics(window->font).ascent();
        const QColor background = ToQColor(kWindowColour);
        for (int b = 0; b < 3; ++b) {
            const QRect& cell = shown.bias_cells[b];
            painter.fillRect(cell, background);
            // drawText takes the baseline, while the cell stores its top edge; the ascent bridges
            // the two.
            painter.drawText(QPoint(cell.x(), cell.y() + ascent), shown.biases[b]);
        }
        painter.fillRect(time_cell, background);
        painter.drawText(QPoint(time_cell.x(), time_cell.y() + ascent), times_[i % kTimes]);
    }
    // update() only schedules a repaint. The painting itself falls in the window's next pass,
    // which the caller times or leaves out.
    for (const QRect& cell : shown.bias_cells) client->update(cell);
    client->update(time_cell);
}

void TickScene::UseStockStyle(bool stock) {
    QStyle* const style = stock ? QApplication::style() : program_style_;
    for (int k = 0; k < kRankingRows; ++k) {
        pair_labels_[k]->setStyle(style);
        value_labels_[k]->setStyle(style);
    }
    profit_->setStyle(style);
    // Changing a style asks for repaints; they are worked off here so that they don't land in the
    // next measurement.
    CatchUp();
}

}  // namespace halyard::bench
