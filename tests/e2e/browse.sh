#!/usr/bin/env bash
# A user's walk through a folder with the real viewer: open a picture
# through the real Open dialog, step with the toolbar's Next button and the
# File menu, zoom from the View menu, close. Titles and screenshots are
# checked at each step.
# Usage (inside xvfb-session.sh): browse.sh LUMORA_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
begin_viewer_walk

convert -size 300x200 xc:'#d01010' "$work/pics/a.png"
convert -size 300x200 xc:'#10c010' "$work/pics/b.jpg"
convert -size 60x40 xc:'#1010d0' BMP3:"$work/pics/c.bmp"
echo "not a picture" > "$work/pics/notes.txt"

start_viewer "$lumora"

expect_title() {
  for _ in $(seq 100); do
    [ "$(xdotool getwindowname "$win")" = "$1" ] && return 0
    sleep 0.05
  done
  fail "title is '$(xdotool getwindowname "$win")', expected '$1'"
}

# colour_pixels SHOT HEX [FUZZ]: how many of the window's pixels are of that
# colour, or within FUZZ (a percentage) of it.
colour_pixels() {
  read -r x y w h < <(frame_geometry "$win")
  convert "$1" -crop "${w}x${h}+${x}+${y}" +repage -fuzz "${3:-0}%" -fill white +opaque "$2" -fill black -opaque "$2" \
    -format '%[fx:round(w*h*(1-mean))]' info:
}

# File, Open... through the real dialog.
open_through_dialog "$work/pics/a.png" "$shots/1-dialog.png"
expect_title "$title - [a.png]"
sleep 0.3
screenshot "$shots/2-opened.png"
[ "$(colour_pixels "$shots/2-opened.png" '#d01010')" -eq $((300 * 200)) ] || fail "the red picture is not shown whole"

# The toolbar's Next button: the second blue disc while Previous is grey.
read -r x y w h < <(frame_geometry "$win")
mapfile -t discs < <(/usr/bin/python3 "$here/find_buttons.py" "$shots/2-opened.png" "$x" "$y" "$w" "$h")
[ "${#discs[@]}" -eq 4 ] || fail "expected four toolbar images, found: ${discs[*]}"
read -r nx ny kind <<<"${discs[2]}"
[ "$kind" = blue ] || fail "Next is not enabled: ${discs[*]}"
xdotool mousemove --sync "$nx" "$ny" click 1
expect_title "$title - [b.jpg]"
sleep 0.3
screenshot "$shots/3-next-button.png"
# JPEG shifts colours a little; nearly all of its 300 x 200 pixels stay close.
green=$(colour_pixels "$shots/3-next-button.png" '#10c010' 8)
[ "$green" -ge $((300 * 200 * 95 / 100)) ] || fail "the green picture is not shown ($green pixels)"

# File, Next Image.
xdotool key --window "$win" alt+f
sleep 0.3
xdotool key n
expect_title "$title - [c.bmp]"
sleep 0.3
screenshot "$shots/4-next-menu.png"
small=$(colour_pixels "$shots/4-next-menu.png" '#1010d0')
[ "$small" -eq $((60 * 40)) ] || fail "the blue picture shows $small pixels, not 60 x 40"

# View, Zoom, 1000%: the small blue picture grows.
xdotool key --window "$win" alt+v
sleep 0.3
xdotool key z
sleep 0.3
xdotool key Up Return   # from the first item, Up wraps to "1000%"
sleep 0.5
screenshot "$shots/5-zoomed.png"
big=$(colour_pixels "$shots/5-zoomed.png" '#1010d0')
[ "$big" -ge $((small * 50)) ] || fail "zooming to 1000% did not enlarge the picture ($small -> $big pixels)"

# File, Close.
xdotool key --window "$win" alt+f
sleep 0.3
xdotool key c
expect_title "$title"
screenshot "$shots/6-closed.png"
[ "$(colour_pixels "$shots/6-closed.png" '#1010d0')" -eq 0 ] || fail "the picture is still shown after Close"

close_window "$win"
wait_gone "$pid" || fail "viewer did not end"
echo "browse: ok"
