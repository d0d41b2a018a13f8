#!/usr/bin/env bash
# The picture view in the real viewer: a large picture scrolls with the
# arrow keys and the wheel, a small one sits centred in its one-pixel ring,
# and a fitted panorama reaches its end as the window widens and narrows.
# Usage (inside xvfb-session.sh): scroll.sh LUMORA_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
begin_viewer_walk

# A large picture with a red 200 x 200 corner, a small all-red one.
convert -size 2400x1800 xc:'#2040e0' -fill '#d01010' -draw "rectangle 0,0 199,199" "$work/pics/big.png"
convert -size 160x90 xc:'#d01010' "$work/pics/small.png"
# A panorama whose last 400 columns are green: 40 window pixels at 10 %.
convert -size 15000x300 xc:'#2040e0' -fill '#10c010' -draw "rectangle 14600,0 14999,299" "$work/pics/wide.png"

start_viewer "$lumora"

red_box() { colour_box '#d01010' "$1"; }
expect_red_box() { expect_colour_box '#d01010' "$@"; }

open_through_dialog "$work/pics/big.png"
read -r x y w h < <(frame_geometry "$win")
expect_red_box 200 200 "$shots/1-big.png"

# Right after an open through the dialog the view has the focus: 5 x Down
# and 3 x Right move 80 and 48.
for _ in 1 2 3 4 5; do xdotool key Down; done
for _ in 1 2 3; do xdotool key Right; done
expect_red_box 152 120 "$shots/2-keys.png"

# Two notches toward the user over the picture: 2 x 48 more.
xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 5 click 5
expect_red_box 152 24 "$shots/3-wheel.png"

# Ctrl+Home and Home: back to the corner.
xdotool key ctrl+Home Home
expect_red_box 200 200 "$shots/4-home.png"

open_through_dialog "$work/pics/small.png"
expect_red_box 160 90 "$shots/5-small.png"
read -r rw rh rx ry < <(red_box "$shots/5-small.png")
centre=$((rx + rw / 2))
[ $((centre - w / 2)) -le 2 ] && [ $((w / 2 - centre)) -le 2 ] || fail "not centred: middle at $centre of $w"
# The ring: black just outside each side, the background one further out.
ring=$(convert "$shots/5-small.png" -crop "${w}x${h}+${x}+${y}" +repage -format \
  "%[hex:p{$((rx - 1)),$((ry + 40))}] %[hex:p{$((rx + rw)),$((ry + 40))}] %[hex:p{$((rx + 80)),$((ry - 1))}] %[hex:p{$((rx + 80)),$((ry + rh))}] %[hex:p{$((rx - 2)),$((ry + 40))}]" info:)
read -r left right top bottom outside <<<"$ring"
for side in "$left" "$right" "$top" "$bottom"; do
  [ "${side:0:6}" = 000000 ] || fail "ring pixels: $ring"
done
[ "${outside:0:6}" != 000000 ] || fail "the ring is wider than one pixel: $ring"

# View, Fit to window: the panorama shows at 10 % with a horizontal bar.
# End must bring its green end to the view's right edge at every width the
# window takes, the fitted zoom staying 10 % throughout.
open_through_dialog "$work/pics/wide.png"
xdotool key --window "$win" alt+v
sleep 0.3
xdotool key f
n=0
for width in 900 1250 900; do
  n=$((n + 1))
  xdotool windowsize --sync "$win" "$width" 700
  sleep 0.5
  xdotool key End
  shot="$shots/6-panorama-$n-$width.png"
  got="0 0 0 0"
  for _ in $(seq 50); do
    screenshot "$shot"
    got=$(colour_box '#10c010' "$shot")
    read -r gw gh gx gy <<<"$got"
    read -r x y w h < <(frame_geometry "$win")
    [ "$gw" = 40 ] && [ $((gx + gw)) -ge $((w - 2)) ] && break
    sleep 0.1
  done
  [ "$gw" = 40 ] && [ $((gx + gw)) -ge $((w - 2)) ] ||
    fail "at width $width End shows the green end at '$got' in a frame $w wide ($(basename "$shot"))"
done

close_window "$win"
wait_gone "$pid" || fail "viewer did not end"
echo "scroll: ok"
