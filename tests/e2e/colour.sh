#!/usr/bin/env bash
# Colour management in the real viewer: a picture tagged Adobe RGB is shown
# converted, and a display profile on the root window changes what is drawn.
# Usage (inside xvfb-session.sh): colour.sh LUMORA_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
adobe_icc=/usr/share/color/icc/ghostscript/a98.icc
begin_viewer_walk

# One flat colour, stored losslessly enough to come back within a step; the
# same samples once without a profile and once tagged Adobe RGB.
convert -size 400x300 xc:'rgb(200,60,40)' -quality 100 -sampling-factor 1x1 "$work/pics/plain.jpg"
jpegtran -copy all -icc "$adobe_icc" -outfile "$work/pics/adobe.jpg" "$work/pics/plain.jpg"

# shown_colour SHOT: "R G B" at the middle of the frame's client area.
shown_colour() {
  read -r x y w h < <(frame_geometry "$win")
  convert "$1" -format "%[fx:round(255*p{$((x + w / 2)),$((y + h / 2))}.r)] %[fx:round(255*p{$((x + w / 2)),$((y + h / 2))}.g)] %[fx:round(255*p{$((x + w / 2)),$((y + h / 2))}.b)]" info:
}

# shows NAME SHOT: opens the picture and prints the colour it is shown in.
shows() {
  open_through_dialog "$work/pics/$1"
  sleep 0.3
  screenshot "$shots/$2"
  shown_colour "$shots/$2"
}


# An sRGB display: the untagged picture as stored, the tagged one converted.
start_viewer "$lumora"
plain=$(shows plain.jpg 1-plain-on-srgb.png)
adobe=$(shows adobe.jpg 2-adobe-on-srgb.png)
[ "$(largest_step "$plain" "200 60 40")" -le 2 ] || fail "the untagged picture shows as $plain"
[ "$(largest_step "$adobe" "$plain")" -gt 10 ] || fail "Adobe RGB shows as $adobe, the same as untagged $plain"
close_window "$win"
wait_gone "$pid" || fail "viewer did not end"

# An Adobe RGB display: untagged pictures (sRGB) are converted to it, and
# the Adobe RGB picture's samples are already the display's.
"$here/set_root_profile.py" "$adobe_icc"
start_viewer "$lumora"
plain_on_adobe=$(shows plain.jpg 3-plain-on-adobe.png)
adobe_on_adobe=$(shows adobe.jpg 4-adobe-on-adobe.png)
[ "$(largest_step "$plain_on_adobe" "$plain")" -gt 10 ] || fail "the display profile changed nothing: $plain_on_adobe"
[ "$(largest_step "$adobe_on_adobe" "$plain")" -le 2 ] || fail "Adobe RGB on an Adobe RGB display shows as $adobe_on_adobe"
close_window "$win"
wait_gone "$pid" || fail "viewer did not end"
echo "colour: ok (sRGB display: plain $plain, Adobe RGB $adobe; Adobe RGB display: plain $plain_on_adobe, Adobe RGB $adobe_on_adobe)"
