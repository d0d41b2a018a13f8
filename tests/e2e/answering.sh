#!/usr/bin/env bash
# The window answers while a huge picture decodes for seconds: it answers
# the window manager's _NET_WM_PING within a second and repaints what
# another window uncovered, both before the picture is shown (the title
# has not named it yet); then the picture shows as usual.
# Usage (inside xvfb-session.sh): answering.sh LUMORA_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
begin_viewer_walk

# 100 million pixels made slow to decode: seconds.
python3 "$here/make_big_png.py" "$work/pics/huge.png" 10000 10000

start_viewer "$lumora"

# still_decoding WHAT: fails when the huge picture is already shown, since
# then the check of WHAT proved nothing.
still_decoding() {
  [ "$(xdotool getwindowname "$win")" = "$title" ] ||
    fail "the huge picture was shown before $1 was checked: make it larger"
}

# magenta_pixels SHOT: how many pixels of the frame are the cover's colour.
magenta_pixels() {
  read -r x y w h < <(frame_geometry "$win")
  convert "$1" -crop "${w}x${h}+${x}+${y}" +repage -fill white +opaque '#ff00ff' -fill black -opaque '#ff00ff' \
    -format '%[fx:round(w*h*(1-mean))]' info:
}

# File, Open... the huge picture, and wait for the dialog to go.
xdotool key --window "$win" alt+f
sleep 0.3
xdotool key o
wait_for_window "Open" >/dev/null || fail "the Open dialog did not appear"
sleep 0.5
xdotool type --delay 5 "$work/pics/huge.png"
xdotool key Return
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1 || break
  sleep 0.05
done
sleep 0.3

answer=$(python3 "$here/x11_probe.py" ping "$win" 1000) || fail "no answer to _NET_WM_PING within 1 s"
still_decoding "the ping"
echo "answered _NET_WM_PING in $answer ms"

read -r x y w h < <(frame_geometry "$win")
# A plain background job, not a coprocess: bash forgets a coprocess's pid
# once it ends, and under load it may end before the screenshot is taken.
python3 "$here/x11_probe.py" cover "$x" "$y" "$w" "$h" 1000 >"$work/cover.out" &
cover_pid=$!
for _ in $(seq 200); do
  [ -s "$work/cover.out" ] && break
  sleep 0.05
done
[ -s "$work/cover.out" ] || fail "the cover was not mapped"
screenshot "$shots/1-covered.png"
[ "$(magenta_pixels "$shots/1-covered.png")" -gt 0 ] || fail "the cover did not show"
wait "$cover_pid" || fail "the cover ended badly"
repainted=
for _ in $(seq 10); do
  screenshot "$shots/2-uncovered.png"
  [ "$(magenta_pixels "$shots/2-uncovered.png")" -eq 0 ] && { repainted=yes; break; }
  sleep 0.1
done
[ -n "$repainted" ] || fail "the frame did not repaint what the cover left (2-uncovered.png)"
still_decoding "the repaint"

wait_for_window "$title - [huge.png]" >/dev/null || fail "the huge picture did not open"

close_window "$win"
wait_gone "$pid" || fail "viewer did not end"
echo "answering: ok"
