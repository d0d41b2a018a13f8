#!/usr/bin/env bash
# The real viewer opens its titled frame, and a second start after closing
# comes back at the same place and size, maximised when closed maximised; a
# stored place off every screen or larger than the screen opens whole on
# it; Qt's own options on the command line change nothing; every close ends
# the process with status 0.
# Usage (inside xvfb-session.sh): frame_placement.sh LUMORA_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
title="Corvane Lumora 2003"

maximised() { xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
placed_at() { [ "$(frame_geometry "$win")" = "$1" ]; }
sized() { [ "$(frame_geometry "$win" | cut -d" " -f3-)" = "$1" ]; }

start() {
  "$lumora" "$@" >/dev/null 2>&1 &
  pid=$!
  win=$(wait_for_window "$title") || fail "no window titled '$title'"
  sleep 0.3
}
stop() {
  close_window "$win"
  wait_gone "$pid" || fail "viewer did not end on a close request"
  local status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "the viewer ended with status $status"
}

settings="$XDG_CONFIG_HOME/Corvane/Lumora 1/Lumora.conf"
# store_normal_rect LEFT TOP RIGHT BOTTOM: a saved placement, shown normally.
store_normal_rect() {
  mkdir -p "$(dirname "$settings")"
  python3 - "$@" >"$settings" <<'PY'
import struct, sys
left, top, right, bottom = (int(v) for v in sys.argv[1:])
record = struct.pack('<IIIIiiiiiiii', 0, 48, 0, 1, 0, 0, 0, 0, left, top, right, bottom)
print('[Settings]')
print('"Window Position"=hex:' + ','.join('%02x' % b for b in record))
PY
}
# on_screen: the whole frame, title bar included, lies on the 1280x1024 screen.
on_screen() {
  local x y w h extents left right top bottom
  read -r x y w h <<<"$(frame_geometry "$win")"
  extents=$(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r left right top bottom <<<"${extents:-0 0 0 0}"
  [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + w + right)) -le 1280 ] &&
    [ $((y + h + bottom)) -le 1024 ]
}

# Qt's own options are not the viewer's: no title, mirroring or place from them.
start -qwindowtitle Bogus -reverse -geometry 200x100+5+5
[ "$(frame_geometry "$win" | cut -d" " -f3-)" = "200 100" ] && fail "-geometry was obeyed"
[ -f "$settings" ] && fail "settings written before any close"
xdotool windowsize --sync "$win" 700 500 windowmove --sync "$win" 150 120
eventually sized "700 500" || fail "the frame did not take its new size"
before=$(frame_geometry "$win")
stop
[ -f "$XDG_CONFIG_HOME/Corvane/Lumora 1/Lumora.conf" ] || fail "close wrote no settings"

start
after=$(frame_geometry "$win")
[ "$before" = "$after" ] || fail "placement drifted: '$before' became '$after'"
wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
eventually maximised || fail "the window manager did not maximise the frame"
sleep 0.2
stop

start
eventually maximised || fail "not maximised after a maximised close"
wmctrl -i -r "$win" -b remove,maximized_vert,maximized_horz
eventually placed_at "$before" || true
restored=$(frame_geometry "$win")
[ "$restored" = "$before" ] || fail "restored size '$restored' is not the one before maximising '$before'"
stop
# A monitor that is gone, and a size no screen has: both open whole.
for rect in "-2000 -2000 -1300 -1500" "0 0 100000 100000" "-2000000000 -2000000000 2000000000 2000000000"; do
  store_normal_rect $rect
  start
  eventually on_screen || fail "stored rectangle $rect opened at '$(frame_geometry "$win")', not whole on the screen"
  [ -n "${LUMORA_E2E_SHOTS:-}" ] && screenshot "$LUMORA_E2E_SHOTS/placement ${rect// /_}.png"
  stop
done
echo "frame placement: ok"
