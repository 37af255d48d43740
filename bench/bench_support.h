// What the benchmarks share: folders of market files, the running program
// on the offscreen window, and readings of the process's memory.
#pragma once

#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "market/pairs.h"

namespace halyard::bench {

// A fresh folder under the system's temporary folder, removed with the object.
using support::TempFolder;

// The reference close of each pair (PairTable order): every history line
// holds it, so any reference day gives the same moves.
extern const std::array<double, kPairCount> kReferenceLevels;

// 14 history files of `lines` lines each, newest first.
void WriteHistoryFiles(const std::filesystem::path& folder, int lines);

// A set of quotes whose ranking is known: the pair on initial row r moves
// first + step * r pips; reversed puts the rows in the opposite order.
struct QuoteSet {
    int first;
    int step;
};
// The current price that gives a pair the wanted move against its reference.
double PriceForMove(int pair, int pips);
// The 14 quote files of a set.
void WriteQuoteFiles(const std::filesystem::path& folder, QuoteSet set);

// The two sets a tick alternates between. Every row changes its pair, its
// group colour and its value from one to the other, while the top and the
// bottom moves stay within 5 pips, so no anchor row is added.
constexpr QuoteSet kSetA{40, -6};  // initial order: CADJPY 40 on top, USDCHF -38 at the bottom
constexpr QuoteSet kSetB{-37, 6};  // reversed: USDCHF 41 on top, CADJPY -37 at the bottom

// The program as main() starts it, on the offscreen window, in a folder of
// 14 history files of 600 lines and the quote files of set A, with the
// first reference day chosen. Started on first use; StopProgram ends it.
struct Program {
    std::filesystem::path home;      // history and quote files (set A)
    std::filesystem::path folder_a;  // quote files of set A only
    std::filesystem::path folder_b;  // quote files of set B only
};
const Program& RunningProgram();
// Shuts the program down if it was started; called before the QApplication goes.
void StopProgram();

// Adds the fastest repetition as a statistic: other work on a shared
// machine only ever adds time, so the fastest repetition of a figure and of
// its floor are the fairest pair to compare.
inline void FastestRepetition(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics(
        "min", +[](const std::vector<double>& v) {
            return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
        });
}

// Lets the window catch up: every queued event, the paints included.
void CatchUp();

// Resident set size now, in bytes.
std::int64_t ResidentBytes();

// Runs a program in `folder` and waits for it. Its last argument is the
// CLOCK_MONOTONIC reading in nanoseconds taken just before it was started.
struct ChildRun {
    bool ok = false;     // ended by itself with exit code 0
    std::string output;  // what it wrote to standard output
};
ChildRun RunChild(const std::string& program, std::vector<std::string> arguments,
                  const std::filesystem::path& folder);

}  // namespace halyard::bench
