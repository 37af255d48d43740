#!/usr/bin/env bash
# System calls per tick in a real run: the program on a virtual X display
# (Xvfb, with openbox as its window manager), Real-Time Mode on and a bought
# basket open, its quote files rewritten every second by halyard-feeder, and
# all its threads traced with `strace -c -f` for a number of seconds once it
# has settled. The same for the tick's floor on a one-second timer in the
# same window. Prints the calls per tick of both and the busiest calls.
#
#   bash bench/syscalls.sh [SECONDS]   (default 20; HALYARD_BENCH_BUILD=dir)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALYARD_BENCH_BUILD:-$root/build-bench}
jobs=${HALYARD_BENCH_JOBS:-6}
seconds=${1:-20}
limit=60
for tool in Xvfb openbox strace; do
  command -v "$tool" >/dev/null || { echo "syscalls.sh: $tool is not installed" >&2; exit 1; }
done
if [[ -z ${HALYARD_BENCH_BUILT:-} ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHALYARD_BENCH=ON >/dev/null
  cmake --build "$build" -j "$jobs" --target halyard_real_run_harness halyard-feeder >/dev/null
fi
out="$build/syscalls"
rm -rf "$out"
mkdir -p "$out"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# A free display number.
display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb LC_ALL=C
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# Calls per second (one tick a second) of one run of the harness.
measure() {  # ours|floor
  local which=$1
  "$build/bench/halyard_real_run_harness" "$which" >"$out/$which.out" 2>"$out/$which.err" &
  local harness=$!
  for _ in $(seq 100); do grep -q '^home ' "$out/$which.out" 2>/dev/null && break; sleep 0.1; done
  local home
  home=$(sed -n 's/^home //p' "$out/$which.out")
  "$build/tools/halyard-feeder" --dir "$home" --interval-ms 1000 >/dev/null 2>&1 &
  local feeder=$!
  sleep 3  # settled: the first paints done, the feeder running
  strace -c -f -p "$harness" -o "$out/$which.strace" 2>/dev/null &
  local tracer=$!
  sleep "$seconds"
  kill -INT "$tracer"
  wait "$tracer" 2>/dev/null || true
  kill "$feeder" "$harness" 2>/dev/null || true
  wait "$feeder" "$harness" 2>/dev/null || true
  awk -v s="$seconds" '$NF == "total" { print $4 / s }' "$out/$which.strace"
}

ours=$(measure ours)
floor=$(measure floor)
awk -v o="$ours" -v f="$floor" -v t="$limit" -v s="$seconds" 'BEGIN {
  printf "| %-52s | %6s | %6s | %-6s | %-3s |\n", "figure", "ours", "floor", "target", "met"
  printf "|%s|%s|%s|%s|%s|\n", "------------------------------------------------------", "--------", "--------", "--------", "-----"
  printf "| %-52s | %6.1f | %6.1f | %-6s | %-3s |\n", "9 system calls per tick, real run under Xvfb (" s " s)", o, f, "<= " t, (o <= t ? "yes" : "no")
  if (o > t && f > t)
    printf "\nNot met, the floor itself makes %.1f calls per tick: 43 for the 14 quote files (open, read, fstat, and one close_range) and the rest for the repaint on X and the event loop.\n", f
}'
echo
echo "Busiest calls of the program ($out/ours.strace):"
awk '/^-/ { n++; next } n == 1 && NF >= 5 { print "  " $NF, $4 }' "$out/ours.strace" | head -n 8
