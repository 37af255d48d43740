// One full tick on the real window as it runs on screen (Real-Time Mode on,
// quote files replaced between ticks), against its floor: the same system
// calls and the same unavoidable Qt work with everything prepared
// beforehand (see tick_scene.h and bench/README). Replacing the files, the
// clock and the window's repaint run between the timed ticks, for the floor
// too; two more figures time the tick together with the repaint that
// follows it, ours and the floor's.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "shared/clock.h"
#include "tick_scene.h"

namespace halyard::bench {
namespace {

// Runs `step` for each iteration, after the untimed preparation; with
// `repaint` the window's next pass is timed as well.
template <typename Step>
void TimeTicks(benchmark::State& state, bool repaint, Step step) {
    TickScene& scene = TickScene::Get();
    if (!scene.ok()) state.SkipWithError("the two quote sets do not turn the ranking over");
    int i = 0;
    CatchUp();
    for (auto _ : state) {
        state.PauseTiming();
        if (!repaint) CatchUp();
        scene.Before(i);
        state.ResumeTiming();
        step(scene, i++);
        if (repaint) CatchUp();
    }
    SetTestClock(std::nullopt);
    CatchUp();
}

void BM_RunTimerTick(benchmark::State& state) {
    TimeTicks(state, false, [](TickScene& scene, int) { scene.Tick(); });
}
BENCHMARK(BM_RunTimerTick)->Apply(FastestRepetition)->Unit(benchmark::kMicrosecond);

void BM_TickFloor(benchmark::State& state) {
    TimeTicks(state, false, [](TickScene& scene, int i) { scene.Floor(i); });
}
BENCHMARK(BM_TickFloor)->Apply(FastestRepetition)->Unit(benchmark::kMicrosecond);

// The tick as a user meets it: the tick and the window's next pass, the
// labels, status lines and profit box painted again.
void BM_RunTimerTickAndRepaint(benchmark::State& state) {
    TimeTicks(state, true, [](TickScene& scene, int) { scene.Tick(); });
}
BENCHMARK(BM_RunTimerTickAndRepaint)->Apply(FastestRepetition)->Unit(benchmark::kMicrosecond);

// The floor's repaint draws the same widgets with the stock style.
void BM_TickFloorAndRepaint(benchmark::State& state) {
    TickScene::Get().UseStockStyle(true);
    TimeTicks(state, true, [](TickScene& scene, int i) { scene.Floor(i); });
    TickScene::Get().UseStockStyle(false);
}
BENCHMARK(BM_TickFloorAndRepaint)->Apply(FastestRepetition)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halyard::bench
