#!/usr/bin/env bash
# Opening a web page never stops the window from answering. An opener that
# stays in the foreground (as xdg-open does without a full desktop) is not
# waited for: the File menu opens at once. An opener that fails hands the
# address to the program registered for HTML documents.
# Usage (inside xvfb-session.sh): web_pages.sh LUMORA
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_viewer_walk
fakes=$work/bin
mkdir -p "$fakes" "$work/data/applications"
export PATH="$fakes:$PATH" XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/data/none

# The opener stays 10 s or fails at once, as $work/opener says.
cat >"$fakes/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
[ "\$(cat "$work/opener")" = fail ] && exit 4
exec sleep 10
SCRIPT
cat >"$fakes/xdg-mime" <<'SCRIPT'
#!/bin/sh
echo fakebrowser.desktop
SCRIPT
cat >"$fakes/fakebrowser" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$*" >>"$work/browsed"
SCRIPT
chmod +x "$fakes"/*
printf '[Desktop Entry]\nType=Application\nName=Fake\nExec=fakebrowser --new-window %%u\n' \
  >"$work/data/applications/fakebrowser.desktop"

# online_help: Help, Online Help, chosen from the menu as a user does.
online_help() {
  xdotool key --window "$win" alt+h
  sleep 0.3
  xdotool key h
}

# menu_time [COMMAND]: runs COMMAND if given, at once presses Alt+F, and prints how many
# ms pass until a window (the File menu) is mapped; then closes the menu. Mapping is watched
# through xev, so no slow window search sits between press and answer.
menu_time() {
  local log=$work/maps start
  : >"$log"
  stdbuf -oL xev -root -event substructure >"$log" 2>/dev/null &
  local spy=$!
  sleep 0.5
  [ -n "${1:-}" ] && "$1"
  # Windows the command mapped (its own menus) do not count.
  local mapped
  mapped=$(grep -c '^MapNotify' "$log" || true)
  start=$(date +%s%N)
  xdotool key --window "$win" alt+f
  for _ in $(seq 500); do
    [ "$(grep -c '^MapNotify' "$log")" -gt "$mapped" ] && break
    sleep 0.005
  done
  echo $((($(date +%s%N) - start) / 1000000))
  [ "$(grep -c '^MapNotify' "$log")" -gt "$mapped" ] || echo "(never)"
  kill "$spy"
  xdotool key --window "$win" Escape
  sleep 0.3
}

start_viewer "$1"
baseline=$(menu_time)

echo stay >"$work/opener"
elapsed=$(menu_time online_help)
case $elapsed in *never*) fail "the File menu did not open while the opener runs" ;; esac
# Waiting for the opener held the window for seconds; a loaded machine
# may take a while for any menu, so the bound is generous.
[ "$elapsed" -lt 1500 ] || fail "the File menu took $elapsed ms to open while the opener runs (${baseline} ms without)"
eventually test -s "$work/opened" || fail "Online Help did not reach the opener"
grep -q '^file://.*/lumora/help/index.html$' "$work/opened" || fail "the opener got '$(cat "$work/opened")'"
xdotool key --window "$win" alt+f
sleep 0.5
screenshot "$shots/file-menu-while-opener-runs.png"
xdotool key --window "$win" Escape
sleep 0.5
[ -e "$work/browsed" ] && fail "the registered program was started although the opener runs"

echo fail >"$work/opener"
online_help
eventually test -s "$work/browsed" || fail "the registered program was not started after the opener failed"
[ "$(cat "$work/browsed")" = "--new-window $(tail -n1 "$work/opened")" ] || fail "the registered program got '$(cat "$work/browsed")'"
kill -0 "$pid" || fail "the viewer ended"
close_window "$win"
wait_gone "$pid" || fail "the viewer did not end on a close request"
echo "web pages: ok (File menu after ${elapsed} ms with the opener running, ${baseline} ms without)"
