#!/usr/bin/env bash
# The demo: installs what is missing, builds the monitor, the demo feeder and
# the feed check into build-demo/, writes demo data into a folder in the
# user's cache, keeps its quote files fresh with the feeder in the background,
# and runs halyard-monitor in that folder. The feeder stops when the monitor
# ends.
#
#   bash scripts/demo.sh            on a desktop
#   xvfb-run -a bash scripts/demo.sh  without one
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$repo/build-demo"
say() { echo "demo: $*"; }

# The window needs a display; find that out before a long build.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "demo: no display (DISPLAY and WAYLAND_DISPLAY are unset); run it under a virtual one: xvfb-run -a bash scripts/demo.sh" >&2
    exit 1
fi

# Debian packages, installed only when one is missing.
packages=(build-essential cmake qt6-base-dev qt6-qpa-plugins fonts-liberation2
    qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libzip-dev
    libgtest-dev libgmock-dev libbenchmark-dev)
if command -v dpkg >/dev/null; then
    missing=()
    for package in "${packages[@]}"; do
        dpkg -s "$package" 2>/dev/null | grep -qx 'Status: install ok installed' ||
            missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        say "installing ${missing[*]}"
        if [ "$(id -u)" -eq 0 ]; then
            sudo=()
        elif command -v sudo >/dev/null; then
            sudo=(sudo)
        else
            echo "demo: missing packages ${missing[*]}, and no sudo to install them; as root run: apt-get install ${missing[*]}" >&2
            exit 1
        fi
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    fi
else
    say "no dpkg here: assuming a C++20 compiler, CMake and Qt 6 are installed"
fi

# The build: only the programs, no tests.
say "building into $build"
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHALYARD_TESTS=OFF \
    -DHALYARD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
    --target halyard-monitor halyard-feeder halyard-check >/dev/null
feeder="$build/tools/halyard-feeder"
monitor="$build/src/halyard-monitor"
check="$build/tools/check/halyard-check"

# The demo folder: in the user's cache, never inside the source tree.
demo="${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}/halyard-demo"
if ! mkdir -p "$demo" 2>/dev/null; then
    demo=$(mktemp -d "${TMPDIR:-/tmp}/halyard-demo-XXXXXX")
fi
demo=$(cd "$demo" && pwd -P)
case "$demo/" in
"$(cd "$repo" && pwd -P)"/*) demo=$(mktemp -d "${TMPDIR:-/tmp}/halyard-demo-XXXXXX") ;;
esac

# Fresh history, so that the Reference Day list starts with yesterday, and
# the first quotes; then the feeder keeps the quotes moving.
"$feeder" --dir "$demo" --force-history --ticks 0
"$feeder" --dir "$demo" >/dev/null &
feeder_pid=$!
# shellcheck disable=SC2317  # called by the trap
stop_feeder() {
    kill "$feeder_pid" 2>/dev/null || true
    wait "$feeder_pid" 2>/dev/null || true
}
trap stop_feeder EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

say "data in $demo, quotes rewritten every second"
say "choose a Reference Day, then tick Real-Time Mode"
say "to check the folder as the monitor reads it: $check --watch 5 $demo"
status=0
(cd "$demo" && exec "$monitor") || status=$?
exit "$status"
