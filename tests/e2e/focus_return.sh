#!/usr/bin/env bash
# The view keeps the keys across a trip to another window: at 300 %, Down
# scrolls at once after the frame is activated again, whichever way the
# user comes back (the window manager's activation, a click on the title
# bar, Alt+Tab, a second start of the viewer).
# Usage (inside xvfb-session.sh): focus_return.sh LUMORA_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
begin_viewer_walk

# A red 100 x 100 corner: 300 x 300 window pixels at 300 %.
convert -size 2400x1800 xc:'#2040e0' -fill '#d01010' -draw "rectangle 0,0 99,99" "$work/pics/big.png"

start_viewer "$lumora"
open_through_dialog "$work/pics/big.png"

# View, Zoom, 300%: the tenth item.
xdotool key --window "$win" alt+v
sleep 0.3
xdotool key z
sleep 0.3
for _ in $(seq 9); do xdotool key Down; done
xdotool key Return
sleep 0.3
xdotool key ctrl+Home Home
height=300
expect_colour_box '#d01010' 300 "$height" "$shots/1-zoomed.png"
xdotool key Down
height=$((height - 16))
expect_colour_box '#d01010' 300 "$height" "$shots/2-down.png"

# Another program's window takes the activation.
xev -geometry 300x200+50+50 -name "Other window" >/dev/null 2>&1 &
other_pid=$!
trap '{ kill "${pid:-}" "$other_pid" && wait_gone "$pid"; } 2>/dev/null || true; rm -rf "$work"' EXIT
other=$(wait_for_window "Other window") || fail "no other window"

active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

come_back() {
  case $1 in
    activation) xdotool windowactivate "$win" ;;
    title-bar)
      read -r x y w h < <(frame_geometry "$win")
      xdotool mousemove --sync $((x + w / 2)) $((y - 8)) click 1
      ;;
    alt-tab) xdotool key alt+Tab ;;
    second-start) "$lumora" >/dev/null 2>&1 ;;
  esac
}

n=2
for way in activation title-bar alt-tab second-start; do
  xdotool windowactivate --sync "$other"
  eventually active_is "$other" || fail "the other window did not become active"
  sleep 0.3
  come_back "$way"
  eventually active_is "$win" || fail "the frame did not become active again ($way)"
  sleep 0.3
  # Typed to whatever has the keyboard focus now.
  xdotool key Down
  height=$((height - 16))
  n=$((n + 1))
  expect_colour_box '#d01010' 300 "$height" "$shots/$n-after-$way.png"
done

close_window "$win"
wait_gone "$pid" || fail "viewer did not end"
echo "focus return: ok"
