#!/usr/bin/env bash
# The memory a stepping session leaves after Close: the viewer opens the
# first picture of PICTURES through the real Open dialog, steps with Next
# to the last and back with Previous to the first, STEPS_ROUNDS times, then
# closes the picture. Prints the resident memory before the first picture
# and a second after Close, in MiB.
# Usage (inside tests/e2e/xvfb-session.sh): stepping-memory.sh LUMORA_BINARY PICTURES_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tests/e2e/lib.sh"
lumora=$1
pictures=$2
begin_viewer_walk
cp "$pictures"/* "$work/pics/"
mapfile -t names < <(cd "$work/pics" && ls | sort -V)
resident_mib() { awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$pid/status"; }
expect_title() {
  for _ in $(seq 600); do
    [ "$(xdotool getwindowname "$win")" = "$title - [$1]" ] && return 0
    sleep 0.05
  done
  fail "$1 did not show"
}
step() {
  xdotool key --window "$win" alt+f
  sleep 0.3
  xdotool key "$1"
  expect_title "$2"
}

start_viewer "$lumora"
sleep 0.5
empty=$(resident_mib)
open_through_dialog "$work/pics/${names[0]}"
for _ in $(seq "${STEPS_ROUNDS:-2}"); do
  for name in "${names[@]:1}"; do step n "$name"; done
  for ((i = ${#names[@]} - 2; i >= 0; i--)); do step p "${names[i]}"; done
done
shown=$(resident_mib)
xdotool key --window "$win" alt+f
sleep 0.3
xdotool key c
sleep 1
echo "resident MiB: empty $empty, last picture shown $shown, after Close $(resident_mib)"
close_window "$win"
wait_gone "$pid" || fail "viewer did not end"
