#!/usr/bin/env bash
# Sets up, builds and runs every test: a plain build, a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, a headless start of the
# real program on the sample files, and a short run of each fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash scripts/setup.sh

echo "== plain build"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALYARD_WERROR=ON
cmake --build build-test -j "$jobs"

echo "== code checks"
bash scripts/lint.sh build-test

(cd build-test && ctest --output-on-failure -j "$jobs")

echo "== sanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHALYARD_WERROR=ON -DHALYARD_SANITIZE=ON -DHALYARD_BENCH=OFF
cmake --build build-asan -j "$jobs"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
lsan_supp="$root/tests/lsan.supp"
if [ -f "$lsan_supp" ]; then export LSAN_OPTIONS="suppressions=$lsan_supp"; fi
(cd build-asan && ctest --output-on-failure -j "$jobs")

echo "== headless start of the program"
bash scripts/smoke.sh build-test/src/halyard-monitor

if [ -f fuzz/run.sh ]; then
  echo "== fuzzing"
  bash fuzz/run.sh "${HALYARD_FUZZ_SECONDS:-30}"
fi
echo "All tests passed."
