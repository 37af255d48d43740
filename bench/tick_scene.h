// The tick as it runs on screen, and its floor: shared by the timed
// benchmarks and the instruction counts, so that both measure the same work.
//
// The program runs with Real-Time Mode on (its timer stopped: the ticks are
// dispatched one by one), a bought basket open and the first reference day
// chosen. Between two ticks the 14 quote files are replaced, as the feeder
// replaces them: new bytes and a new modification time every time. The
// quotes alternate between sets A and B, so that every row changes its pair,
// its colour, its value and its hover text on every tick, and the clock moves
// on by a second, so that the time line is new every time.
#pragma once

#include <QPalette>
#include <QRect>
#include <QString>
#include <array>
#include <string>
#include <vector>

#include "bench_support.h"
#include "display/ids.h"
#include "market/pairs.h"
#include "shared/clock.h"

class QLineEdit;
class QStyle;

namespace halyard::bench {

class TickScene {
  public:
    // The running program, prepared once; ok() is false when the two quote
    // sets do not turn the ranking over.
    static TickScene& Get();
    bool ok() const { return ok_; }

    // Untimed, before tick i: the clock set, the quote files replaced.
    void Before(int i);
    // The program's tick, as the timer would run it.
    void Tick();
    // The floor of tick i: the work no tick can do without (see bench/README).
    void Floor(int i);
    // With `stock`, the 28 labels and the profit box drawn by the
    // application's stock style rather than the program's own edge: the
    // repaint a window of plain widgets would make. Set outside the
    // measured work, as the floor's repaint needs it.
    void UseStockStyle(bool stock);

    // The file names of the 14 quote files, in PairTable order.
    const std::array<std::string, kPairCount>& QuoteNames() const { return quote_names_; }

  private:
    TickScene();
    // What tick i shows; the quotes repeat every kStates ticks, the time
    // line every kTimes.
    static constexpr int kStates = 8;
    static constexpr int kTimes = 4096;
    struct Shown {
        std::array<QString, kRankingRows> symbols, values, hovers;
        std::array<QPalette, kRankingRows> palettes;
        QString profit;
        std::array<QString, 3> biases;  // Ref., Anchor, Basket
        std::array<QRect, 3> bias_cells;
    };

    bool ok_ = false;
    std::array<std::string, kPairCount> quote_names_;
    std::array<QLineEdit*, kRankingRows> pair_labels_{};
    std::array<QLineEdit*, kRankingRows> value_labels_{};
    QLineEdit* profit_ = nullptr;
    QStyle* program_style_ = nullptr;  // the edit boxes' own
    std::array<Shown, kStates> shown_;
    std::vector<QString> times_;
    std::vector<QRect> time_cells_;
};

// 09:00:00 on a trading day (a Monday), plus `seconds`.
ClockReading ClockAfter(int seconds);

// The quote files of tick i in `folder`, each replaced through a temporary
// file and a rename: set A on even ticks, B on odd ones, each price moved by
// a few millionths from one tick to the next (no move changes its rounding).
void ReplaceQuoteFiles(const std::filesystem::path& folder, int i);

// How the floor closes the files it opened.
enum class FloorClose {
    EachFile,  // one close per file, as a reader of one file must
    Together,  // as the tick does: all 14 at the end, with one close_range when they run on
};

// The system calls a tick cannot do without for its quote files: for each
// name, open (the reader's flags), one read of 512 bytes, the fstat of the
// descriptor when `with_fstat`; and the close.
void QuoteFileFloorCalls(const std::array<std::string, kPairCount>& names, bool with_fstat,
                         FloorClose close);

}  // namespace halyard::bench
