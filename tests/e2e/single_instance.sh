#!/usr/bin/env bash
# A second start leaves one window: the first copy's, brought back from
# maximised or minimised to its normal place and size and given the focus,
# taken from another window the user worked in, with the time of the
# second start's activation token; the second copy ends without a window.
# Usage (inside xvfb-session.sh): single_instance.sh TITLE COMMAND [ARGS...]
#   the real viewer:  single_instance.sh "Corvane Lumora 2003" lumora
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
title=$1
shift
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'kill "$first" ${other:-} 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT

# server_time ID: the X server's time now, from the event that a property
# change on window ID makes; a window of another program, so the copy under
# test cannot learn the time from that event.
server_time() {
  local log=$XDG_CONFIG_HOME/xev
  xev -id "$1" -event property >"$log" 2>/dev/null &
  local spy=$!
  sleep 0.3
  xprop -id "$1" -f _LUMORA_E2E_CLOCK 32c -set _LUMORA_E2E_CLOCK "$RANDOM"
  eventually grep -q _LUMORA_E2E_CLOCK "$log"
  kill "$spy"
  grep _LUMORA_E2E_CLOCK "$log" | tail -n1 | sed 's/.*time \([0-9]*\).*/\1/'
}

# user_time ID: the window's _NET_WM_USER_TIME, kept on the window its
# _NET_WM_USER_TIME_WINDOW names when it has one.
user_time() {
  local holder
  holder=$(xprop -id "$1" _NET_WM_USER_TIME_WINDOW 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
  xprop -id "${holder:-$1}" _NET_WM_USER_TIME | sed -n 's/.* = \([0-9]*\)$/\1/p'
}

# Standard input stays open: a copy may take its end for a request to quit.
"$@" >/dev/null 2>&1 < <(sleep 600) &
first=$!
win=$(wait_for_window "$title") || fail "no window titled '$title'"
sleep 0.3
# Synchronously: some window managers (kwin) take a moment to move it.
xdotool windowsize --sync "$win" 640 480 windowmove --sync "$win" 100 100
sleep 0.3
normal=$(frame_geometry "$win")

second_start() {
  # The user works in another window: the window manager now refuses the
  # focus to a request without a newer time than that work.
  xmessage -title "other window" -geometry +700+600 "another program" &
  other=$!
  local other_win
  other_win=$(wait_for_window "other window") || fail "no other window"
  xdotool mousemove --window "$other_win" 5 5 click 1
  eventually other_active || fail "the other window did not take the focus ($state)"
  sleep 0.6
  local stamp
  stamp=$(server_time "$other_win")
  DESKTOP_STARTUP_ID="second-start_TIME$stamp" "$@" >/dev/null 2>&1 </dev/null &
  local second=$!
  wait_gone "$second" || fail "the second copy did not end ($state)"
  [ "$(xdotool search --name "^$title\$" | wc -l)" = 1 ] || fail "more than one window ($state)"
  eventually is_active || fail "the first window is not active ($state)"
  eventually is_restored || fail "not restored ($state)"
  eventually at_normal_place || fail "not at its normal place ($state): $(frame_geometry "$win")"
  [ "$(user_time "$win")" = "$stamp" ] || fail "user time $(user_time "$win") is not the start's $stamp ($state)"
  kill "$other"
  return 0
}
is_active() { [ "$(xdotool getactivewindow)" = "$win" ]; }
other_active() { [ "$(xdotool getactivewindow)" = "$other_win" ]; }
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
