#!/usr/bin/env bash
# The real viewer opens its titled frame, and a second start after closing
# comes back at the same place and size, maximised when closed maximised.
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
  "$lumora" >/dev/null 2>&1 &
  pid=$!
  win=$(wait_for_window "$title") || fail "no window titled '$title'"
  sleep 0.3
}
stop() {
  close_window "$win"
  wait_gone "$pid" || fail "viewer did not end on a close request"
}

start
[ -f "$XDG_CONFIG_HOME/Corvane/Lumora 1/Lumora.conf" ] && fail "settings written before any close"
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
echo "frame placement: ok"
