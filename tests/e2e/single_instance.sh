#!/usr/bin/env bash
# A second start leaves one window: the first copy's, brought back from
# maximised or minimised to its normal place and size and given the focus;
# the second copy ends without a window.
# Usage (inside xvfb-session.sh): single_instance.sh TITLE COMMAND [ARGS...]
#   the real viewer:  single_instance.sh "Corvane Lumora 2003" lumora
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
title=$1
shift
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'kill "$first" 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT
stamp=4242

# Standard input stays open: a copy may take its end for a request to quit.
"$@" >/dev/null 2>&1 < <(sleep 600) &
first=$!
win=$(wait_for_window "$title") || fail "no window titled '$title'"
sleep 0.3
xdotool windowsize "$win" 640 480 windowmove "$win" 100 100
sleep 0.3
normal=$(frame_geometry "$win")

second_start() {
  stamp=$((stamp + 1))
  DESKTOP_STARTUP_ID="second-start_TIME$stamp" "$@" >/dev/null 2>&1 </dev/null &
  local second=$!
  wait_gone "$second" || fail "the second copy did not end ($state)"
  [ "$(xdotool search --name "^$title\$" | wc -l)" = 1 ] || fail "more than one window ($state)"
  eventually is_active || fail "the first window is not active ($state)"
  eventually is_restored || fail "not restored ($state)"
  eventually at_normal_place || fail "not at its normal place ($state): $(frame_geometry "$win")"
  return 0
}
is_active() { [ "$(xdotool getactivewindow)" = "$win" ]; }
is_restored() { ! xprop -id "$win" _NET_WM_STATE | grep -q -e MAXIMIZED -e HIDDEN; }
at_normal_place() { [ "$(frame_geometry "$win")" = "$normal" ]; }

state=maximised
wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
sleep 0.3
second_start "$@"

state=minimised
xdotool windowminimize "$win"
sleep 0.3
second_start "$@"

kill -0 "$first" || fail "the first copy ended"
close_window "$win"
wait_gone "$first" || fail "the first copy did not end on a close request"
echo "single instance: ok"
