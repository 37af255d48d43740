#!/usr/bin/env bash
# Builds the benchmarks in Release and prints one table: each figure beside
# its floor, the ratio, the target and whether it is met. The full Google
# Benchmark report goes to a file beside the build.
#
#   bash bench/run.sh        (HALYARD_BENCH_BUILD=dir to build elsewhere)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALYARD_BENCH_BUILD:-$root/build-bench}
jobs=${HALYARD_BENCH_JOBS:-6}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHALYARD_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target halyard_bench >/dev/null

report="$build/bench-report.txt"
echo "Running the benchmarks (a few minutes; the day in fast-forward takes the longest)..." >&2
# Nine repetitions of each figure and of its floor, in random order, and the
# fastest of each compared: a busy machine only ever adds time. Start-up and
# the day run once, start-up itself as 20 pairs of runs (ours and the bare
# program, turn about), the median of the pairs' ratios.
# Qt's warnings of the offscreen platform go to a log of their own.
"$build/bench/halyard_bench" --table "$report" \
  --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 --benchmark_color=false 2>"$build/bench-stderr.txt"
echo "Full report: $report"
