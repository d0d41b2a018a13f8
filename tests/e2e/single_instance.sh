#!/usr/bin/env bash
# A second start of the real viewer leaves one window: the first copy's,
# brought back from maximised or minimised to its normal place and size and
# given the focus; the second copy ends without a window.
# Usage (inside xvfb-session.sh): single_instance.sh LUMORA_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'kill "$first" 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT
title="Corvane Lumora 2003"

"$lumora" >/dev/null 2>&1 &
first=$!
win=$(wait_for_window "$title") || fail "no window titled '$title'"
sleep 0.3
xdotool windowsize "$win" 640 480 windowmove "$win" 100 100
sleep 0.3
normal=$(frame_geometry "$win")

second_start() {
  DESKTOP_STARTUP_ID="second-start_TIME0" "$lumora" >/dev/null 2>&1 &
  local second=$!
  wait_gone "$second" || fail "the second copy did not end ($1)"
  sleep 0.5
  [ "$(xdotool search --name "^$title\$" | wc -l)" = 1 ] || fail "more than one window ($1)"
  [ "$(xdotool getactivewindow)" = "$win" ] || fail "the first window is not active ($1)"
  xprop -id "$win" _NET_WM_STATE | grep -q -e MAXIMIZED -e HIDDEN && fail "not restored ($1)"
  [ "$(frame_geometry "$win")" = "$normal" ] || fail "not at its normal place ($1): $(frame_geometry "$win")"
  return 0
}

wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
sleep 0.3
second_start maximised

xdotool windowminimize "$win"
sleep 0.3
second_start minimised

kill -0 "$first" || fail "the first copy ended"
xdotool key --window "$win" alt+F4 || true
wait_gone "$first" || fail "viewer did not end on Alt+F4"
echo "single instance: ok"
