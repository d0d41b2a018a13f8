#!/usr/bin/env bash
# One copy per session, not per user: the same user on a second display gets
# a window there too, while a second start on either display still only
# brings that display's window forward. SIGTERM and SIGINT end the viewer
# through its normal close, which saves its placement and leaves nothing
# behind for the next start.
# Usage (inside xvfb-session.sh): sessions.sh LUMORA
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config
# Without a login session id the display tells sessions apart.
unset XDG_SESSION_ID
first_display=$DISPLAY
trap 'kill ${pids:-} ${xvfb:-} 2>/dev/null || true; rm -rf "$work"' EXIT
title="Corvane Lumora 2003"
settings="$XDG_CONFIG_HOME/Corvane/Lumora 1/Lumora.conf"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
eventually grep -q '^[0-9][0-9]*$' "$work/display" || fail "the second display did not start"
second_display=":$(cat "$work/display")"
eventually env DISPLAY="$second_display" xdpyinfo || fail "the second display does not answer"

# start_on DISPLAY: starts a viewer there; sets pid and win.
start_on() {
  DISPLAY=$1 "$lumora" >"$work/out" 2>"$work/err" &
  pid=$!
  pids="${pids:-} $pid"
  win=$(DISPLAY=$1 wait_for_window "$title") || fail "no window on $1: $(cat "$work/err")"
}

start_on "$first_display"
first=$pid
first_win=$win
start_on "$second_display"
second=$pid
kill -0 "$first" || fail "the first copy ended when the second display got its own"
[ -s "$work/err" ] && fail "the second copy complained: $(cat "$work/err")"

# A further start on the first display ends and leaves one window there.
"$lumora" >/dev/null 2>&1 &
again=$!
wait_gone "$again" || fail "a second start on the first display did not end"
[ "$(xdotool search --onlyvisible --name "^$title\$" | wc -l)" = 1 ] || fail "more than one window on the first display"

# SIGTERM on the first display: a normal close, exit status 0.
xdotool windowsize --sync "$first_win" 640 480
kill -TERM "$first"
wait_gone "$first" || fail "SIGTERM did not end the viewer"
status=0
wait "$first" || status=$?
[ "$status" = 0 ] || fail "SIGTERM ended the viewer with status $status"
grep -q '^"Window Position"=' "$settings" || fail "SIGTERM skipped the close: no placement saved"

# SIGINT on the second display, the same way.
rm -f "$settings"
kill -INT "$second"
wait_gone "$second" || fail "SIGINT did not end the viewer"
status=0
wait "$second" || status=$?
[ "$status" = 0 ] || fail "SIGINT ended the viewer with status $status"
[ -f "$settings" ] || fail "SIGINT skipped the close: no settings saved"

# Both left the table: a new start on the first display gets a window.
start_on "$first_display"
close_window "$win"
wait_gone "$pid" || fail "the viewer did not end on a close request"
echo "sessions: ok"
