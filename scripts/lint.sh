#!/usr/bin/env bash
# The code checks: clang-format over every source and header, and
# clang-tidy with the checks of .clang-tidy as errors over src/ and tools/.
# Usage: bash scripts/lint.sh BUILD_DIR   (a configured build, for its
# compile_commands.json)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: lint.sh BUILD_DIR}" && pwd)
cd "$root"

mapfile -t sources < <(git ls-files --cached --others --exclude-standard \
  'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'fuzz/*.cpp' 'fuzz/*.h' 'tools/*.cpp' 'tools/*.h')
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

mapfile -t tidy_sources < <(printf '%s\n' "${sources[@]}" | grep -E '^(src|tools)/.*\.cpp$')
echo "clang-tidy: ${#tidy_sources[@]} files"
# xargs fails when any clang-tidy run found something; pipefail keeps that.
printf '%s\n' "${tidy_sources[@]}" |
  xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet --warnings-as-errors='*' 2>&1 |
  { grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' || true; }
echo "lint: clean"
