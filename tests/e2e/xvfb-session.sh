#!/usr/bin/env bash
# Runs a command inside a fresh X server (Xvfb, 24-bit) with a window
# manager, so end-to-end checks see real windows, titles and placement.
# Usage: xvfb-session.sh COMMAND [ARGS...]
set -euo pipefail

workdir=$(mktemp -d)
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$workdir/display" 2>"$workdir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$workdir/display" ] && break
  sleep 0.05
done
[ -s "$workdir/display" ] || { echo "Xvfb did not start"; cat "$workdir/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$workdir/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# Copies of the viewer in other sessions (another check running at the same
# time, the user's own) must not count as this session's running copy.
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
# Ready once it announces that it activates windows on request.
wm_ready() { xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; }
for _ in $(seq 600); do
  wm_ready && break
  sleep 0.05
done
wm_ready || { echo "the window manager did not start"; exit 1; }

"$@"
