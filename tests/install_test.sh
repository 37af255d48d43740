#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that exactly the
# programs, the desktop entry, the three icon sizes, the manual pages, the
# AppStream entry and the package's documents land there.
# Usage: install_test.sh CMAKE BUILD_DIR WITH_CHECK (1 when halyard-check is built)
set -euo pipefail
usage="usage: install_test.sh CMAKE BUILD_DIR WITH_CHECK"
cmake=${1:?$usage}
build=${2:?$usage}
with_check=${3:?$usage}
source "$(dirname "$0")/installed_files.sh"

prefix=$(mktemp -d "${TMPDIR:-/tmp}/halyard-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() {
    echo "install test: $*" >&2
    exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

expected=$(installed_files "$with_check")
actual=$(cd "$prefix" && find . -mindepth 1 ! -type d -printf '%P\n' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the installed files differ from the expected ones (- expected, + installed)"
fi
empty=$(cd "$prefix" && find . -mindepth 1 -type d -empty -printf '%P\n')
[ -z "$empty" ] || fail "empty folders installed: $empty"

programs=(halyard-monitor halyard-feeder halyard-study halyard-alert)
[ "$with_check" = 1 ] && programs+=(halyard-check halyard-open)
for program in "${programs[@]}"; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done
"$prefix/bin/halyard-feeder" --help >/dev/null || fail "the installed feeder does not run"
"$prefix/bin/halyard-check" --help >/dev/null || fail "the installed check does not run"
"$prefix/bin/halyard-study" --help >/dev/null || fail "the installed study does not run"
"$prefix/bin/halyard-alert" --help >/dev/null || fail "the installed alerts do not run"

# Each icon is a PNG of its folder's size (width and height from the IHDR chunk).
for size in 16 32 48; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/halyard-monitor.png"
    header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
    [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
    if [ $((16#${header:32:8})) -ne "$size" ] || [ $((16#${header:40:8})) -ne "$size" ]; then
        fail "$icon is not ${size}x${size}"
    fi
done

desktop="$prefix/share/applications/org.halyard.monitor.desktop"
# The menu runs the launcher, which asks for the feed folder; its action
# asks again.
for line in "Type=Application" "Exec=halyard-open" "Icon=halyard-monitor" \
    "Categories=Office;Finance;" "Actions=choose-feed-folder;" "Exec=halyard-open --choose"; do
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
if [ "$with_check" = 1 ]; then
    "$prefix/bin/halyard-open" --help >/dev/null || fail "the installed launcher does not run"
fi
echo "install test: passed ($prefix)"
