#!/usr/bin/env bash
# The real viewer opens its titled frame, and a second start after closing
# comes back at the same place and size, maximised when closed maximised,
# and at the size it had before maximising when un-maximised; a stored
# place off every monitor or larger than the desktop opens whole on one
# monitor, while one straddling two monitors or spanning both comes back as
# it was; the closes keep what the user wrote into the settings file; Qt's
# own options on the command line change nothing; every close ends the
# process with status 0. Runs under any window manager and monitor layout
# xvfb-session.sh offers.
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
# monitors: "X Y W H" of each monitor, or of the whole screen when the
# screen is one monitor.
monitors() {
  xrandr --listmonitors | sed -n 's|^ *[0-9]*: [^ ]* \([0-9]*\)/[0-9]*x\([0-9]*\)/[0-9]*+\([0-9]*\)+\([0-9]*\).*|\3 \4 \1 \2|p'
}
# on_one_monitor: the whole frame, title bar included, lies on one monitor.
on_one_monitor() {
  local x y w h extents left right top bottom mx my mw mh
  read -r x y w h <<<"$(frame_geometry "$win")"
  extents=$(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r left right top bottom <<<"${extents:-0 0 0 0}"
  while read -r mx my mw mh; do
    [ $((x - left)) -ge "$mx" ] && [ $((y - top)) -ge "$my" ] && [ $((x + w + right)) -le $((mx + mw)) ] &&
      [ $((y + h + bottom)) -le $((my + mh)) ] && return 0
  done <<<"$(monitors)"
  return 1
}

# A file the user wrote, in the case the user chose: the closes keep its
# lines and write the placement into its own section.
mkdir -p "$(dirname "$settings")"
printf '; written by hand\n[options]\ndefaultimagefolder=/home/me/Pictures\n\n[settings]\n' >"$settings"
hand_written=$(head -n 3 "$settings")
kept_by_hand() {
  [ "$(head -n 3 "$settings")" = "$hand_written" ] && [ "$(grep -ci '^\[settings\]' "$settings")" = 1 ]
}

# Qt's own options are not the viewer's: no title, mirroring or place from them.
start -qwindowtitle Bogus -reverse -geometry 200x100+5+5
[ "$(frame_geometry "$win" | cut -d" " -f3-)" = "200 100" ] && fail "-geometry was obeyed"
xdotool windowsize --sync "$win" 700 500 windowmove --sync "$win" 200 150
eventually sized "700 500" || fail "the frame did not take its new size"
before=$(settled_geometry "$win")
stop
grep -q '"Window Position"=hex:' "$settings" || fail "close wrote no placement: $(cat "$settings")"
kept_by_hand || fail "the hand-written lines changed: $(cat "$settings")"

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
eventually placed_at "$before" || fail "un-maximised at '$(frame_geometry "$win")', not where it was before maximising, '$before'"
stop
kept_by_hand || fail "the hand-written lines changed: $(cat "$settings")"

# A monitor that is gone, and a size larger than the desktop: both open
# whole on a monitor.
for rect in "-2000 -2000 -1300 -1500" "0 0 100000 100000" "-2000000000 -2000000000 2000000000 2000000000"; do
  store_normal_rect $rect
  start
  eventually on_one_monitor || fail "stored rectangle $rect opened at '$(frame_geometry "$win")', not whole on a monitor"
  [ -n "${LUMORA_E2E_SHOTS:-}" ] && screenshot "$LUMORA_E2E_SHOTS/placement ${rect// /_}.png"
  stop
done

# On two monitors side by side, the user's place across them is kept:
# straddling the two, and wider than either.
if [ "$(monitors | wc -l)" -ge 2 ]; then
  read -r mx _ mw _ <<<"$(monitors | head -n 1)"
  seam=$((mx + mw))
  for rect in "$((seam - 280)) 100 700 500" "$((seam - 1180)) 100 2300 700"; do
    read -r x y w h <<<"$rect"
    store_normal_rect "$x" "$y" $((x + w)) $((y + h))
    start
    sleep 0.5 # time for any move after the window manager framed it
    placed_at "$rect" || fail "stored across monitors at '$rect', opened at '$(frame_geometry "$win")'"
    stop
  done
fi
echo "frame placement: ok"
