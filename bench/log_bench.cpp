// The event log as it grows: one more row at 1k, 10k and 100k rows, and
// saving a log of 100k rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <filesystem>

#include "bench_support.h"
#include "display/display.h"
#include "display/ids.h"
#include "log/event_log.h"
#include "shared/work_folder.h"

namespace halyard::bench {
namespace {

// Empties the log and fills it with `rows` rows of periodic-row length, as
// a long day leaves it.
void FillLog(int rows) {
    DeleteAllListRows(LogList);
    for (int r = 0; r < rows; ++r) AddLogRow("Basket Bias =  12  Anchor Bias =  3");
    CatchUp();
}

// One row added to a log of `rows` rows. With shown:1 the window's next pass
// is timed too, as a user meets it: the list laid out again and painted;
// with shown:0 only the call. The log is filled again whenever the timed
// rows have grown it by 1 %, so that its size stays what it says.
void BM_AddLogRow(benchmark::State& state) {
    RunningProgram();
    const int rows = static_cast<int>(state.range(0));
    const bool catch_up = state.range(1) != 0;
    const int refill_every = std::max(10, rows / 100);
    FillLog(rows);
    int added = 0;
    for (auto _ : state) {
        if (added == refill_every) {
            state.PauseTiming();
            FillLog(rows);
            added = 0;
            state.ResumeTiming();
        }
        AddLogRow("Ref. Bias =  12");
        if (catch_up) CatchUp();
        ++added;
    }
    DeleteAllListRows(LogList);
    CatchUp();
}
BENCHMARK(BM_AddLogRow)
    ->Apply(FastestRepetition)
    ->ArgsProduct({{1000, 10000, 100000}, {1}})
    ->ArgNames({"rows", "shown"})
    ->Unit(benchmark::kMicrosecond);
// The call alone takes about a microsecond: a fixed count keeps the refills
// of the small logs from taking minutes.
BENCHMARK(BM_AddLogRow)
    ->Apply(FastestRepetition)
    ->ArgsProduct({{1000, 10000, 100000}, {0}})
    ->ArgNames({"rows", "shown"})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

// Answers the completion box of SaveLog the moment it shows, and notes
// when that was.
class BoxAnswerer : public QObject {
  public:
    std::chrono::steady_clock::time_point shown;
    int boxes = 0;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(object)) {
                shown = std::chrono::steady_clock::now();
                ++boxes;
                QTimer::singleShot(0, box, &QMessageBox::accept);
            }
        }
        return false;
    }
};

// SaveLog of state.range(0) rows, timed from the menu pick to the moment the
// completion box shows: the rows copied, the file written and closed.
void BM_SaveLog(benchmark::State& state) {
    RunningProgram();
    const int rows = static_cast<int>(state.range(0));
    FillLog(rows);
    TempFolder folder("save");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    RememberWorkFolder();  // Save Log follows the folder by its path
    BoxAnswerer answerer;
    qApp->installEventFilter(&answerer);
    for (auto _ : state) {
        const int boxes = answerer.boxes;
        const auto start = std::chrono::steady_clock::now();
        SaveLog();
        if (answerer.boxes != boxes + 1) {
            state.SkipWithError("SaveLog did not show one box");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(answerer.shown - start).count());
    }
    qApp->removeEventFilter(&answerer);
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        bytes += entry.file_size();
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    std::filesystem::current_path(previous);
    RememberWorkFolder();
    DeleteAllListRows(LogList);
    CatchUp();
}
BENCHMARK(BM_SaveLog)
    ->Apply(FastestRepetition)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard::bench
