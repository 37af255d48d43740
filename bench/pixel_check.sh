#!/usr/bin/env bash
# Shows that a change left every pixel as it was: the scripted session of
# bench/pixel_session.cpp (client image, window grab, the opened Reference
# Day list, every label's text, colours and hover text) run on this tree and
# on an earlier commit, compared byte for byte. The earlier tree is built
# with this tree's bench/, so that both run the same session.
#
#   bash bench/pixel_check.sh [COMMIT]   (default: where this branch left main)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${HALYARD_BENCH_JOBS:-6}
commit=${1:-$(git -C "$root" merge-base HEAD main)}
work="$root/build-pixels"
rm -rf "$work/before-src" "$work/before" "$work/after"
mkdir -p "$work/before-src" "$work/before" "$work/after"
git -C "$root" archive "$commit" | tar -x -C "$work/before-src"
rm -rf "$work/before-src/bench"
cp -r "$root/bench" "$work/before-src/bench"

build() {  # source build
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DHALYARD_BENCH=ON -DHALYARD_TESTS=OFF >/dev/null
  cmake --build "$2" -j "$jobs" --target halyard_pixel_session >/dev/null
}
build "$work/before-src" "$work/before-build"
build "$root" "$work/after-build"
"$work/before-build/bench/halyard_pixel_session" "$work/before" 2>/dev/null
"$work/after-build/bench/halyard_pixel_session" "$work/after" 2>/dev/null

status=0
for file in client.png window.png list.png state.txt; do
  if cmp -s "$work/before/$file" "$work/after/$file"; then
    echo "same    $file ($(stat -c %s "$work/after/$file") bytes)"
  else
    echo "DIFFERS $file"
    status=1
  fi
done
echo "(before: $(git -C "$root" rev-parse --short "$commit"), after: this tree; files in $work)"
exit $status
