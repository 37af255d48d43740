#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, bare or under the openbox
# window manager, as a user's desktop has one:
#
#   on_x_server.sh none|openbox COMMAND [ARGS...]
#
# The command sees DISPLAY, QT_QPA_PLATFORM=xcb and HALYARD_WINDOW_MANAGER
# (none or openbox). The server picks a free display number itself, so that
# several of these can run side by side; every wait is on a condition, with
# a deadline. The server and the window manager are stopped afterwards.
set -euo pipefail
wm=${1:?usage: on_x_server.sh none|openbox COMMAND [ARGS...]}
shift
case "$wm" in none | openbox) ;; *)
  echo "on_x_server.sh: unknown window manager '$wm'" >&2
  exit 2
  ;;
esac

work=$(mktemp -d)
server=
manager=
cleanup() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Waits until the command given succeeds, for at most 30 seconds, while the
# process that should make it happen runs; shows that process's log when it
# does not happen.
wait_for() {
  local what=$1 pid=$2 log=$3
  shift 3
  local deadline=$((SECONDS + 30))
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "on_x_server.sh: $what did not happen" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.02
  done
}

# The server writes its display number to the descriptor once it accepts
# connections; -noreset keeps it from starting afresh (and refusing clients
# for a moment) each time its last client leaves.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/server.log" &
server=$!
wait_for "the X server's start" "$server" "$work/server.log" grep -q '^[0-9]' "$work/display"
export DISPLAY=":$(head -n 1 "$work/display")"
export QT_QPA_PLATFORM=xcb
export HALYARD_WINDOW_MANAGER=$wm
# The number can come a moment before the server takes clients.
wait_for "the X server's first client" "$server" "$work/server.log" sh -c 'xprop -root >/dev/null 2>&1'

if [ "$wm" = openbox ]; then
  openbox --sm-disable >"$work/manager.log" 2>&1 &
  manager=$!
  # Openbox names its check window on the root window once it manages the
  # screen.
  wait_for "openbox's start" "$manager" "$work/manager.log" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
fi

status=0
"$@" || status=$?
exit "$status"
