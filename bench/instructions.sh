#!/usr/bin/env bash
# Instruction counts of the tick, RefreshQuotes and start-up, ours and
# floor, under callgrind (valgrind): unlike times they do not move with
# the machine's load, so a target can be held tightly. Prints one table,
# and the top entries of the tick's own cost; the callgrind files stay in
# the build's instructions/ folder for callgrind_annotate.
#
#   bash bench/instructions.sh        (HALYARD_BENCH_BUILD=dir to build elsewhere)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALYARD_BENCH_BUILD:-$root/build-bench}
jobs=${HALYARD_BENCH_JOBS:-6}
runs=${HALYARD_COUNT_RUNS:-40}
command -v valgrind >/dev/null || { echo "instructions.sh: valgrind is not installed" >&2; exit 1; }

if [[ -z ${HALYARD_BENCH_BUILT:-} ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHALYARD_BENCH=ON >/dev/null
  cmake --build "$build" -j "$jobs" --target halyard_count_harness halyard_startup_harness \
    halyard_bare_harness >/dev/null
fi
out="$build/instructions"
rm -rf "$out"
mkdir -p "$out/folder"
export QT_QPA_PLATFORM=offscreen LC_ALL=C
"$build/bench/halyard_count_harness" folder "$out/folder"

# The instructions of the dump the harness made of its counted runs, per run.
counted() {  # figure
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$1.out" \
    "$build/bench/halyard_count_harness" "$1" "$runs" >/dev/null 2>"$out/$1.log"
  local dump
  dump=$(grep -l "^desc: Trigger: Client Request: counted" "$out/$1.out"* | head -n 1)
  awk -v runs="$runs" '/^totals:/ { print $2 / runs; exit }' "$dump"
  cp "$dump" "$out/$1.counted"
}
# The instructions of a whole start-up harness, run in the market folder:
# the median of three runs, which differ by a few tenths of a per cent.
whole() {  # name program
  local run
  for run in 1 2 3; do
    (cd "$out/folder" && valgrind --tool=callgrind --callgrind-out-file="$out/$1.$run.out" "$2" \
      >/dev/null 2>"$out/$1.$run.log")
    awk '/^totals:/ { print $2; exit }' "$out/$1.$run.out"
  done | sort -n | sed -n 2p
}

echo "Counting instructions under callgrind (a few minutes)..." >&2
tick=$(counted tick)
tick_floor=$(counted tick-floor)
repaint=$(counted tick-repaint)
repaint_floor=$(counted tick-repaint-floor)
refresh=$(counted refresh)
refresh_floor=$(counted refresh-floor)
refresh_floor3=$(counted refresh-floor3)
startup=$(whole startup "$build/bench/halyard_startup_harness")
bare=$(whole bare "$build/bench/halyard_bare_harness")

row() {  # label ours floor scale unit limit
  awk -v l="$1" -v o="$2" -v f="$3" -v s="$4" -v u="$5" -v t="$6" 'BEGIN {
    r = o / f
    printf "| %-58s | %10.1f%s | %10.1f%s | %5.2f | %-7s | %-3s |\n", l, o / s, u, f / s, u, r,
      (t == "-" ? "-" : "<= " t), (t == "-" ? "-" : (r <= t ? "yes" : "no"))
  }'
}
printf "| %-58s | %11s | %11s | %5s | %-7s | %-3s |\n" "figure (instructions)" ours floor ratio target met
printf "|%s|%s|%s|%s|%s|%s|\n" "$(printf -- '-%.0s' {1..60})" "$(printf -- '-%.0s' {1..13})" \
  "$(printf -- '-%.0s' {1..13})" "-------" "---------" "-----"
# RefreshQuotes and the tick against their floors say how far tuned code
# is from itself: information, without targets. The tick with its repaint
# has one of its own, in instructions.
row "1 RefreshQuotes / 14 open+read+fstat+close" "$refresh" "$refresh_floor" 1e3 k -
row "1 RefreshQuotes / 14 open+read+close" "$refresh" "$refresh_floor3" 1e3 k -
row "3 RunTimerTick, Real-Time Mode on / honest floor" "$tick" "$tick_floor" 1e3 k -
row "3 tick + repaint / floor + the same widgets, stock style" "$repaint" "$repaint_floor" 1e3 k 1.2
absolute() {  # label ours scale unit limit (in the unit)
  awk -v l="$1" -v o="$2" -v s="$3" -v u="$4" -v t="$5" 'BEGIN {
    printf "| %-58s | %10.2f%s | %11s | %5s | %-7s | %-3s |\n", l, o / s, u, "-", "-",
      "<= " t u, (o / s <= t ? "yes" : "no")
  }'
}
absolute "3 tick + repaint, absolute" "$repaint" 1e6 M 3.9
row "4 start-up to first paint, whole process / bare widgets" "$startup" "$bare" 1e6 M 1.07

echo
echo "The tick's top entries, instructions per tick (callgrind_annotate $out/tick.counted):"
echo "the program's functions with all they call, then the functions' own cost"
callgrind_annotate --inclusive=yes --threshold=100 "$out/tick.counted" >"$out/tick.inclusive" \
  2>/dev/null || true
callgrind_annotate --threshold=100 "$out/tick.counted" >"$out/tick.exclusive" 2>/dev/null || true
top() {  # file pattern count
  awk -v runs="$runs" -v pattern="$2" -v count="$3" '
    /^Ir/ { on = 1; next }
    on && $1 ~ /^[0-9,]+$/ && $0 ~ pattern && $0 !~ /PROGRAM TOTALS/ {
      value = $1; gsub(",", "", value)
      name = $0; sub(/^ *[0-9,]+ +\( *[0-9.]+%\) +/, "", name); sub(/ \[.*$/, "", name)
      sub(/^\?\?\?:/, "", name); gsub(/\(anonymous namespace\)::/, "", name); sub(/\(.*$/, "", name)
      printf "  %8.1fk  %s\n", value / runs / 1000, name
      if (++n == count) exit
    }' "$1"
}
top "$out/tick.inclusive" "halyard::[A-Z(]" 12
echo
top "$out/tick.exclusive" "." 10
