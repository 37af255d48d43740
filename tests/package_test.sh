#!/usr/bin/env bash
# Makes the Debian package from the build with CPack, unpacks it into a
# temporary root with dpkg -x and checks its control fields and file list,
# runs lintian on it (no error), validates the AppStream entry and the
# desktop entry, and renders every manual page without a warning.
# Usage: package_test.sh CPACK BUILD_DIR VERSION WITH_CHECK HARDENED
#   WITH_CHECK: 1 when halyard-check is built; HARDENED: 1 when the build
#   has the distribution's hardening flags (not the sanitizer build)
set -euo pipefail
usage="usage: package_test.sh CPACK BUILD_DIR VERSION WITH_CHECK HARDENED"
cpack=${1:?$usage}
build=${2:?$usage}
version=${3:?$usage}
with_check=${4:?$usage}
hardened=${5:?$usage}
source "$(dirname "$0")/installed_files.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/halyard-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "package test: $*" >&2
    exit 1
}
# A check whose tool is missing is skipped, unless HALYARD_PACKAGE_TOOLS is
# "required" (as in CI), where a missing tool fails the test.
skipped=()
have() {
    command -v "$1" >/dev/null && return 0
    [ "${HALYARD_PACKAGE_TOOLS:-}" != required ] || fail "$1 is not installed"
    skipped+=("$1")
    return 1
}

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack failed"
fi
deb="$work/out/halyard_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"

# The control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = halyard ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
case "$(field Section)" in misc | utils) ;; *) fail "Section is '$(field Section)'" ;; esac
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] ||
    fail "Maintainer is '$(field Maintainer)', not: name <address>"
description=$(field Description)
[ "$(echo "$description" | wc -l)" -ge 3 ] || fail "no long description: $description"
depends=$(field Depends)
# fonts-liberation2 is named by hand; libc6, the Qt libraries (the
# study's charts and SVG among them) and libzip4 (the bar files' zip
# archives) can only come from dpkg-shlibdeps.
for package in fonts-liberation2 libc6 libqt6widgets6 libqt6charts6 libqt6svg6 libzip4; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

# The files, all under /usr.
root="$work/root"
dpkg -x "$deb" "$root"
expected=$(installed_files "$with_check" | sed 's|^|usr/|')
actual=$(cd "$root" && find . -mindepth 1 ! -type d -printf '%P\n' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the packaged files differ from the expected ones (- expected, + packaged)"
fi
"$root/usr/bin/halyard-feeder" --help >/dev/null || fail "the packaged feeder does not run"
"$root/usr/bin/halyard-study" --help >/dev/null || fail "the packaged study does not run"
"$root/usr/bin/halyard-alert" --help >/dev/null || fail "the packaged alerts do not run"
# The description names every program the package holds.
for program in "$root"/usr/bin/*; do
    [[ "$description" == *"$(basename "$program")"* ]] ||
        fail "the description does not name $(basename "$program")"
done

if have lintian; then
    # Root gets a notice on standard error; the findings go to standard output.
    if ! lintian --fail-on error "$deb" >"$work/lintian.log" 2>/dev/null; then
        cat "$work/lintian.log" >&2
        fail "lintian reports errors"
    fi
    cat "$work/lintian.log"
    # Built with the distribution's hardening flags, the programs leave not
    # even lintian's informational notes about it.
    if [ "$hardened" = 1 ]; then
        lintian --display-info "$deb" 2>/dev/null >"$work/lintian-info.log" || true
        if grep -F ': hardening-' "$work/lintian-info.log" >&2; then
            fail "lintian finds programs built without hardening"
        fi
    fi
fi

metainfo="$root/usr/share/metainfo/org.halyard.monitor.metainfo.xml"
grep -qF "<release version=\"$version\" date=\"" "$metainfo" ||
    fail "the AppStream entry's release is not version $version"
grep -qF '<launchable type="desktop-id">org.halyard.monitor.desktop</launchable>' "$metainfo" ||
    fail "the AppStream entry does not launch org.halyard.monitor.desktop"
if have appstreamcli; then
    report=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) ||
        fail "appstreamcli validate: $report"
fi
if have desktop-file-validate; then
    for desktop in "$root/usr/share/applications/org.halyard.monitor.desktop" \
        "$root/usr/share/doc/halyard/examples/halyard-alert.desktop"; do
        report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
        [ -z "$report" ] || fail "desktop-file-validate: $report"
    done
fi

# Every page has the sections a reader looks for and renders without a
# warning, in groff and in man at 80 columns.
for page in "$root"/usr/share/man/man1/*.1.gz; do
    name=$(basename "$page" .gz)
    gzip -dc "$page" >"$work/$name"
    for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
        grep -qxE "\.SH \"?$section\"?" "$work/$name" || fail "$name has no section $section"
    done
    grep -qE "^\.TH [^ ]+ 1 .*\"halyard $version\"" "$work/$name" ||
        fail "$name does not name version $version"
    if have groff; then
        report=$(groff -man -ww -z "$work/$name" 2>&1) || fail "groff on $name: $report"
        [ -z "$report" ] || fail "groff on $name: $report"
    fi
    if have man; then
        report=$(MANWIDTH=80 man -l --warnings "$work/$name" 2>&1 >/dev/null) ||
            fail "man on $name: $report"
        [ -z "$report" ] || fail "man on $name: $report"
    fi
done

if [ ${#skipped[@]} -gt 0 ]; then
    echo "package test: not installed, so not run: $(printf '%s\n' "${skipped[@]}" | sort -u | xargs)"
fi
echo "package test: passed ($(basename "$deb"))"
