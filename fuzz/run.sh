#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz and runs each of them
# for a bounded time (default 60 s each, all side by side), starting
# from the seed corpus in fuzz/corpus/<target>. New inputs go to
# build-fuzz/corpus/<target>, findings to build-fuzz/findings/.
# Usage: fuzz/run.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${HALYARD_FUZZ_BUILD:-$root/build-fuzz}
targets=(fuzz_text_rules fuzz_history fuzz_quotes fuzz_numeric fuzz_minute_bars fuzz_recordings
         fuzz_check_folder fuzz_command_lines fuzz_study_files fuzz_alert_rules)
mkdir -p "$build"
log="$build/configure.log"

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHALYARD_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALYARD_FUZZ=ON -DHALYARD_TESTS=OFF -DHALYARD_BENCH=OFF \
  >"$log" 2>&1 || { cat "$log"; exit 1; }
cmake --build "$build" --target fuzz -j "${HALYARD_FUZZ_JOBS:-6}"

# The history and folder inputs hold 14 or 28 files; a part written "@xN"
# stands for its text N times, so a few kilobytes reach 499 lines a file.
declare -A max_len=([fuzz_text_rules]=4096 [fuzz_history]=8192 [fuzz_quotes]=1024
                    [fuzz_numeric]=256 [fuzz_minute_bars]=2048 [fuzz_recordings]=8192
                    [fuzz_check_folder]=16384 [fuzz_command_lines]=512 [fuzz_study_files]=4096
                    [fuzz_alert_rules]=4096)
mkdir -p "$build/findings"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  "$build/fuzz/$t" -max_total_time="$seconds" -max_len="${max_len[$t]}" -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "$root/fuzz/corpus/$t" \
    >"$build/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$t.log" | tail -1)
  if [ "$status" -eq 0 ]; then
    echo "$t: ${runs:-?} executions in ${seconds} s, no finding"
  else
    failed=1
    echo "$t: FAILED (exit $status) after ${runs:-?} executions; log $build/$t.log"
    grep -E 'FUZZ FINDING|ERROR: |runtime error' "$build/$t.log" | head -5 || true
  fi
done
exit "$failed"
