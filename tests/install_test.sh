#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that exactly the three
# programs, the desktop entry and the three icon sizes land there.
# Usage: install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=${1:?usage: install_test.sh CMAKE BUILD_DIR}
build=${2:?usage: install_test.sh CMAKE BUILD_DIR}

prefix=$(mktemp -d "${TMPDIR:-/tmp}/halyard-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() {
    echo "install test: $*" >&2
    exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

expected="bin/halyard-check
bin/halyard-feeder
bin/halyard-monitor
share/applications/halyard-monitor.desktop
share/icons/hicolor/16x16/apps/halyard-monitor.png
share/icons/hicolor/32x32/apps/halyard-monitor.png
share/icons/hicolor/48x48/apps/halyard-monitor.png"
actual=$(cd "$prefix" && find . -mindepth 1 ! -type d -printf '%P\n' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the installed files differ from the expected ones (- expected, + installed)"
fi
empty=$(cd "$prefix" && find . -mindepth 1 -type d -empty -printf '%P\n')
[ -z "$empty" ] || fail "empty folders installed: $empty"

for program in halyard-monitor halyard-feeder halyard-check; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done
"$prefix/bin/halyard-feeder" --help >/dev/null || fail "the installed feeder does not run"
"$prefix/bin/halyard-check" --help >/dev/null || fail "the installed check does not run"

# Each icon is a PNG of its folder's size (width and height from the IHDR chunk).
for size in 16 32 48; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/halyard-monitor.png"
    header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
    [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
    if [ $((16#${header:32:8})) -ne "$size" ] || [ $((16#${header:40:8})) -ne "$size" ]; then
        fail "$icon is not ${size}x${size}"
    fi
done

desktop="$prefix/share/applications/halyard-monitor.desktop"
for line in "Type=Application" "Exec=halyard-monitor" "Icon=halyard-monitor" \
    "Categories=Office;Finance;"; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks the line $line"
done
for key in Name Comment; do
    grep -qE "^$key=.+" "$desktop" || fail "the desktop entry has no $key"
done
if command -v desktop-file-validate >/dev/null; then
    report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
    [ -z "$report" ] || fail "desktop-file-validate: $report"
else
    echo "install test: desktop-file-validate not installed, entry not validated"
fi
echo "install test: passed ($prefix)"
