#!/usr/bin/env bash
# Starts the real program headless in a copy of the sample files, asks it to
# close as a desktop session would (SIGTERM) and checks that it exits 0.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:?usage: smoke.sh path/to/halyard-monitor}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root"/examples/*.csv "$work"/

cd "$work"
QT_QPA_PLATFORM=offscreen "$program" &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid" || true
  echo "smoke: the program ended before it was asked to" >&2
  exit 1
fi
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "smoke: exit code $status after SIGTERM, expected 0" >&2
  exit 1
fi
echo "smoke: started, closed on SIGTERM, exit code 0"
