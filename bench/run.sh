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

# Instruction counts (callgrind) and system calls per tick (strace under
# Xvfb), each in a table of its own, when their tools are installed.
export HALYARD_BENCH_BUILD="$build" HALYARD_BENCH_BUILT=1
cmake --build "$build" -j "$jobs" --target halyard_count_harness halyard_startup_harness \
  halyard_bare_harness halyard_real_run_harness halyard-feeder >/dev/null
echo
if command -v valgrind >/dev/null; then bash "$root/bench/instructions.sh"; else
  echo "valgrind is not installed: no instruction counts"; fi
echo
if command -v Xvfb >/dev/null && command -v strace >/dev/null; then bash "$root/bench/syscalls.sh"; else
  echo "Xvfb or strace is not installed: no system calls per tick"; fi
echo
# halyard-alert over a recorded day: its instructions per tick against the
# headless core's, and its memory through the day.
if command -v valgrind >/dev/null; then bash "$root/bench/alert.sh"; else
  echo "valgrind is not installed: no figures of halyard-alert"; fi
