#!/usr/bin/env bash
# The real viewer on a Wayland desktop, talking Wayland itself, on an output
# scaled by 1.5:
# - a stored place comes back at its size, and a close keeps the stored
#   position byte for byte (the compositor places windows, and the viewer
#   cannot know where);
# - System Info reads the output's real mode at scales 1, 1.5 and 2;
# - with colord holding an Adobe RGB profile for the output as its default
#   and sRGB beside it, a picture
#   tagged Adobe RGB shows its samples unchanged and an untagged one is
#   converted; opening through the dialog and stepping with File, Next Image
#   work;
# - Online Help reaches the opener;
# - a second start without an activation token ends, whatever its login
#   session id, and the first window asks for attention.
# Usage (inside sway-session.sh with LUMORA_SWAY_SCALE=1.5): wayland.sh LUMORA
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/wayland_lib.sh"
lumora=$1
scale=1.5
adobe_icc=/usr/share/color/icc/ghostscript/a98.icc
work=$(mktemp -d)
# colord runs as its own user and must reach the bus.
bus=$(mktemp -d)
chmod 755 "$bus"
cleanup() {
  { kill ${pid:-} ${colord:-} ${dbus:-} && wait_gone "${pid:-0}"; } 2>/dev/null || true
  rm -rf "$work" "$bus"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config
shots=${LUMORA_E2E_SHOTS:-$work/shots}
mkdir -p "$shots" "$work/pics" "$work/bin"
title="Corvane Lumora 2003"
settings="$XDG_CONFIG_HOME/Corvane/Lumora 1/Lumora.conf"

start() {
  "$lumora" >"$work/out" 2>&1 &
  pid=$!
  win=$(wait_for_view "$title") || fail "no window titled '$title': $(cat "$work/out")"
  sleep 0.3
}
stop() {
  close_view "$win"
  wait_gone "$pid" || fail "the viewer did not end on a close request"
  local status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "the viewer ended with status $status"
}
expect_title() {
  for _ in $(seq 100); do
    [ "$(view_title "$win")" = "$1" ] && return 0
    sleep 0.05
  done
  fail "title is '$(view_title "$win")', expected '$1'"
}
stored_position() { sed -n 's/^"Window Position"=hex://p' "$settings"; }
sized() { [ "$(view_size "$win")" = "$1" ]; }
no_about() { [ -z "$(view_of "About Lumora")" ]; }
asks_attention() { [ "$(view_field "$win" 3)" = 1 ]; }
resolution() { wl-paste 2>/dev/null | tr -d '\r' | sed -n 's/^Display Resolution: //p'; }
copied() { [ -n "$(resolution)" ]; }

# The placement round trip.
mkdir -p "$(dirname "$settings")"
python3 - >"$settings" <<'PY'
import struct
record = struct.pack('<IIIIiiiiiiii', 0, 48, 0, 1, 0, 0, 0, 0, 300, 200, 1100, 800)
print('[Settings]')
print('"Window Position"=hex:' + ','.join('%02x' % b for b in record))
PY
stored=$(stored_position)
start
eventually sized "800 600" || fail "the stored size came back as $(view_size "$win")"
grim "$shots/1-frame.png"
stop
[ "$(stored_position)" = "$stored" ] || fail "the stored placement $stored became $(stored_position)"

# colord on a bus of our own, with an Adobe RGB profile for the output, as
# a desktop registers it, and sRGB beside it.
start_colord() {
  cat >"$bus/bus.conf" <<CONF
<busconfig>
  <type>system</type>
  <listen>unix:path=$bus/socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --config-file="$bus/bus.conf" --nofork 2>"$work/dbus.log" &
  dbus=$!
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$bus/socket
  eventually test -S "$bus/socket" || fail "the bus did not start: $(cat "$work/dbus.log")"
  setpriv --reuid=colord --regid=colord --clear-groups /usr/libexec/colord >"$work/colord.log" 2>&1 &
  colord=$!
  colord_call() {
    gdbus call --system --timeout 5 --dest org.freedesktop.ColorManager --object-path "$1" \
      --method "org.freedesktop.ColorManager$2" "${@:3}"
  }
  eventually colord_call /org/freedesktop/ColorManager .GetDevices || fail "colord did not start: $(cat "$work/colord.log")"
  local device adobe srgb
  device=$(colord_call /org/freedesktop/ColorManager .CreateDevice lumora-e2e normal \
    "{'Kind': 'display', 'Colorspace': 'rgb', 'XRANDR_name': 'HEADLESS-1'}" | sed "s/.*'\(.*\)'.*/\1/")
  adobe=$(colord_call /org/freedesktop/ColorManager .CreateProfile lumora-e2e-adobe normal \
    "{'Filename': '$adobe_icc'}" | sed "s/.*'\(.*\)'.*/\1/")
  srgb=$(colord_call /org/freedesktop/ColorManager .CreateProfile lumora-e2e-srgb normal \
    "{'Filename': '/usr/share/color/icc/colord/sRGB.icc'}" | sed "s/.*'\(.*\)'.*/\1/")
  # Two profiles for the output: colord makes the one added last its default.
  colord_call "$device" .Device.AddProfile soft "$srgb" >/dev/null || fail "colord took no profile"
  colord_call "$device" .Device.AddProfile soft "$adobe" >/dev/null || fail "colord took no second profile"
}
start_colord

# One flat colour, once untagged and once tagged Adobe RGB.
convert -size 800x600 xc:'rgb(200,60,40)' -quality 100 -sampling-factor 1x1 "$work/plain.jpg"
jpegtran -copy all -icc "$adobe_icc" -outfile "$work/pics/a-adobe.jpg" "$work/plain.jpg"
cp "$work/plain.jpg" "$work/pics/b-plain.jpg"
# shown_colour SHOT: "R G B" at the middle of the window.
shown_colour() {
  local x y
  read -r x y < <(view_centre "$win" | awk -v s="$scale" '{printf "%d %d\n", $1 * s, $2 * s}')
  convert "$1" -format "%[fx:round(255*p{$x,$y}.r)] %[fx:round(255*p{$x,$y}.g)] %[fx:round(255*p{$x,$y}.b)]" info:
}

cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
SCRIPT
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
start
focus_view "$win"

# File, Open... through the dialog, then File, Next Image.
press alt f
sleep 0.3
wtype o
dialog=$(wait_for_view "Open") || fail "the Open dialog did not appear"
sleep 0.5
grim "$shots/2-open-dialog.png"
wtype "$work/pics/a-adobe.jpg"
wtype -k Return
expect_title "$title - [a-adobe.jpg]"
sleep 0.5
grim "$shots/3-adobe.png"
adobe=$(shown_colour "$shots/3-adobe.png")
press alt f
sleep 0.3
wtype n
expect_title "$title - [b-plain.jpg]"
sleep 0.5
grim "$shots/4-plain.png"
plain=$(shown_colour "$shots/4-plain.png")
[ "$(largest_step "$adobe" "200 60 40")" -le 2 ] || fail "Adobe RGB on colord's Adobe RGB display shows as $adobe"
[ "$(largest_step "$plain" "200 60 40")" -gt 10 ] || fail "colord's display profile changed nothing: $plain"

# Help, Online Help.
press alt h
sleep 0.3
wtype h
eventually test -s "$work/opened" || fail "Online Help did not reach the opener"
grep -q '^file://.*/lumora/help/index.html$' "$work/opened" || fail "the opener got '$(cat "$work/opened")'"

# Help, About, System Info, Copy To Clipboard, at each scale.
for each_scale in 1 1.5 2; do
  swaymsg output HEADLESS-1 scale "$each_scale" >/dev/null
  sleep 0.5
  wl-copy --clear
  focus_view "$win"
  press alt h
  sleep 0.3
  wtype a
  about=$(wait_for_view "About Lumora") || fail "About did not open"
  sleep 0.3
  press ctrl Tab
  sleep 0.5
  press alt c
  eventually copied || fail "System Info copied nothing at scale $each_scale"
  [ "$(resolution)" = "1920 x 1080 (1920 x 1080 max)" ] || fail "at scale $each_scale System Info reads $(resolution)"
  [ "$each_scale" = 2 ] && grim "$shots/5-system-info-at-2.png"
  wtype -k Escape
  eventually no_about || fail "About did not close"
done
swaymsg output HEADLESS-1 scale "$scale" >/dev/null

# A second start, from another login session id and with no token, while
# the user works on another workspace.
swaymsg workspace 2 >/dev/null
XDG_SESSION_ID=lumora-e2e "$lumora" >/dev/null 2>&1 &
second=$!
wait_gone "$second" || fail "the second start did not end"
[ "$(views | grep -c " $title - ")" = 1 ] || fail "not one window: $(views)"
eventually asks_attention || fail "the first window did not ask for attention: $(views)"
swaymsg workspace 1 >/dev/null
stop
echo "wayland: ok (colord's Adobe RGB display: Adobe RGB $adobe, untagged $plain)"
