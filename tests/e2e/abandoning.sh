#!/usr/bin/env bash
# Commands given one second into a huge picture's decode of several seconds
# take effect at once, the decode given up: File, Next Image shows the next
# picture; File, Close empties the window (the title of the picture before
# goes); File, Open... shows its dialog,
# and the file chosen there is shown; SIGTERM ends the viewer. Each time,
# from the command to its effect, is printed and must stay well below what
# waiting for the decode would take (measured here too, with the picture
# left to show).
# Usage (inside xvfb-session.sh): abandoning.sh LUMORA_BINARY
# LUMORA_MEASURE_ONLY=1 prints the times without judging them, and the
# resident memory before the first picture and after the huge one was shown
# and closed (for bench/command-during-decode.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
measure_only=${LUMORA_MEASURE_ONLY:-}
begin_viewer_walk

convert -size 300x200 xc:'#d01010' "$work/pics/a.png"
# 100 million pixels made slow to decode: seconds.
python3 "$here/make_big_png.py" "$work/pics/b.png" 10000 10000
convert -size 300x200 xc:'#10c010' "$work/pics/c.png"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# since_until T0 COMMAND...: milliseconds from T0 until the command succeeds
# (polled every 20 ms, for at most 30 s).
since_until() {
  local t0=$1
  shift
  for _ in $(seq 1500); do
    "$@" >/dev/null 2>&1 && { echo $(($(now_ms) - t0)); return 0; }
    sleep 0.02
  done
  return 1
}

title_is() { [ "$(xdotool getwindowname "$win")" = "$1" ]; }
dialog_shown() { xdotool search --onlyvisible --name '^Open$' >/dev/null; }
dialog_gone() { ! dialog_shown; }
resident_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }

file_menu() {
  xdotool key --window "$win" alt+f
  sleep 0.3
  xdotool key "$1"
}

# choose PATH: types a path into the Open dialog shown and takes it.
choose() {
  wait_for_window "Open" >/dev/null || fail "the Open dialog did not appear"
  sleep 0.5
  xdotool type --delay 5 "$1"
  xdotool key Return
  since_until "$(now_ms)" dialog_gone >/dev/null || fail "the Open dialog did not go"
}

# one_second_into_the_decode SHOWN: lets the huge picture's decode run for a
# second and makes sure it still runs (the title still names SHOWN).
one_second_into_the_decode() {
  sleep 1
  title_is "$1" || fail "the huge picture was no longer decoding after a second: make it larger"
}

start_viewer "$lumora"
sleep 0.5
rss_empty=$(resident_kib)
file_menu o
choose "$work/pics/a.png"
since_until "$(now_ms)" title_is "$title - [a.png]" >/dev/null || fail "a.png did not open"

# Next during the decode of b.png shows c.png.
file_menu n
one_second_into_the_decode "$title - [a.png]"
file_menu n
next_ms=$(since_until "$(now_ms)" title_is "$title - [c.png]") || fail "Next did not show c.png"

# open_huge_and_wait: Close, c.png, then b.png through the dialog, decoded
# afresh since Close keeps nothing, and a second into its decode; the title
# still names c.png.
open_huge_and_wait() {
  file_menu c
  since_until "$(now_ms)" title_is "$title" >/dev/null || fail "Close did not close"
  file_menu o
  choose "$work/pics/c.png"
  since_until "$(now_ms)" title_is "$title - [c.png]" >/dev/null || fail "c.png did not open"
  file_menu o
  choose "$work/pics/b.png"
  one_second_into_the_decode "$title - [c.png]"
}

# Close during the decode of b.png.
open_huge_and_wait
file_menu c
close_ms=$(since_until "$(now_ms)" title_is "$title") || fail "Close did not close"

# Open during the decode of b.png: the dialog shows, and a.png chosen there
# is shown.
open_huge_and_wait
file_menu o
dialog_ms=$(since_until "$(now_ms)" dialog_shown) || fail "the Open dialog did not show"
sleep 0.5
xdotool type --delay 5 "$work/pics/a.png"
xdotool key Return
open_ms=$(since_until "$(now_ms)" title_is "$title - [a.png]") || fail "a.png chosen did not show"

# The decode left to end: what waiting for it takes.
file_menu c
since_until "$(now_ms)" title_is "$title" >/dev/null || fail "Close did not close"
file_menu o
choose "$work/pics/b.png"
decode_ms=$(since_until "$(now_ms)" title_is "$title - [b.png]") || fail "b.png did not show"
sleep 0.5
file_menu c
since_until "$(now_ms)" title_is "$title" >/dev/null || fail "Close did not close"
sleep 1
rss_closed=$(resident_kib)

# SIGTERM during the decode of b.png ends the viewer.
open_huge_and_wait
kill -TERM "$pid"
term_ms=$(since_until "$(now_ms)" eval '! kill -0 "$pid"') || fail "SIGTERM did not end the viewer"

echo "during a decode of $decode_ms ms: next $next_ms ms, close $close_ms ms, open dialog $dialog_ms ms," \
  "open chosen $open_ms ms, SIGTERM $term_ms ms"
echo "resident: empty $((rss_empty / 1024)) MiB, after the huge picture was closed $((rss_closed / 1024)) MiB"
[ -n "$measure_only" ] && exit 0

# Waiting would have taken what was left of the decode, a second in.
bound=$(((decode_ms - 1000) / 2))
[ "$bound" -ge 1000 ] || fail "the huge picture decoded in $decode_ms ms: make it larger"
for effect in "next:$next_ms" "close:$close_ms" "open dialog:$dialog_ms" "open chosen:$open_ms" "SIGTERM:$term_ms"; do
  [ "${effect##*:}" -le "$bound" ] || fail "${effect%%:*} took ${effect##*:} ms during a decode of $decode_ms ms"
done
echo "abandoning: ok"
