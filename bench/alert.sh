#!/usr/bin/env bash
# halyard-alert over a recorded day (86,400 ticks): its instructions per
# tick under callgrind against the headless core's tick alone (the same
# ticking with no rule), and its resident memory after the day against
# after the first thousand ticks. Prints one table.
#
#   bash bench/alert.sh        (HALYARD_BENCH_BUILD=dir to build elsewhere)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALYARD_BENCH_BUILD:-$root/build-bench}
jobs=${HALYARD_BENCH_JOBS:-6}
command -v valgrind >/dev/null || { echo "alert.sh: valgrind is not installed" >&2; exit 1; }

if [[ -z ${HALYARD_BENCH_BUILT:-} ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHALYARD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j "$jobs" --target halyard-alert halyard_alert_harness halyard-feeder \
  >"$build/alert-build.log" 2>&1 || { cat "$build/alert-build.log" >&2; exit 1; }
out="$build/alert"
rm -rf "$out"
mkdir -p "$out/day"
harness="$build/bench/halyard_alert_harness"
"$build/tools/halyard-feeder" --dir "$out/day" --days 300 --ticks 0 >/dev/null
"$harness" write-day "$out/day" "$out/day.rec"
rules="$root/tools/alert/alert.rules"
ticks=86400

# Only the ticking is collected (TickSession and all it calls, start-up in
# the folder included on both sides), not the reading of the recording.
counted() {  # name program args...
  valgrind --tool=callgrind --toggle-collect='halyard::common::TickSession*' \
    --callgrind-out-file="$out/$1.out" "${@:2}" >/dev/null 2>"$out/$1.log"
  awk -v ticks="$ticks" '/^totals:/ { print $2 / ticks; exit }' "$out/$1.out"
}
echo "Counting halyard-alert's instructions over a recorded day (a few minutes)..." >&2
ours=$(counted alert "$build/tools/alert/halyard-alert" --history "$out/day" --session \
  "$out/day.rec" --rules "$rules")
floor=$(counted core "$harness" core "$out/day" "$out/day.rec")
read -r _ _ _ _ _ first _ _ _ _ last _ _ peak _ < <("$harness" memory "$out/day" "$out/day.rec" "$rules")

printf "| %-62s | %11s | %11s | %7s | %-9s | %-3s |\n" "halyard-alert, a recorded day" ours floor ratio target met
printf "|%s|%s|%s|%s|%s|%s|\n" "$(printf -- '-%.0s' {1..64})" "$(printf -- '-%.0s' {1..13})" \
  "$(printf -- '-%.0s' {1..13})" "---------" "-----------" "-----"
awk -v o="$ours" -v f="$floor" 'BEGIN {
  r = o / f
  printf "| %-62s | %10.1fk | %10.1fk | %7.3f | %-9s | %-3s |\n",
    "instructions per tick, 8 rules / the headless core tick alone", o / 1e3, f / 1e3, r,
    "<= 1.2", (r <= 1.2 ? "yes" : "no")
}'
awk -v a="$last" -v b="$first" 'BEGIN {
  d = (a - b) / 1024
  printf "| %-62s | %8.1fMiB | %8.1fMiB | %+6.2fM | %-9s | %-3s |\n",
    "VmRSS after 86,400 ticks / after 1,000 ticks", a / 1024, b / 1024, d, "<= +2 MiB",
    (d <= 2 ? "yes" : "no")
}'
echo "(peak VmHWM ${peak} kB; callgrind files in $out)"
