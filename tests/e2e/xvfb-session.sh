#!/usr/bin/env bash
# Runs a command inside a fresh X server (Xvfb, 24-bit unless
# LUMORA_XVFB_SCREEN gives another WxHxD, with LUMORA_XVFB_OPTIONS added to
# its command line) with a window manager, so end-to-end checks see real
# windows, titles and placement.
# Usage: xvfb-session.sh COMMAND [ARGS...]
set -euo pipefail

workdir=$(mktemp -d)
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT

# start_x: an Xvfb on a free display that accepts connections. A server
# started at the same moment elsewhere can take the same number and make
# ours give up, so a few attempts are made.
start_x() {
  : >"$workdir/display"
  # shellcheck disable=SC2086 # the options are words of their own
  Xvfb -displayfd 3 -screen 0 "${LUMORA_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp ${LUMORA_XVFB_OPTIONS:-} \
    3>"$workdir/display" 2>"$workdir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 200); do
    if grep -q '^[0-9][0-9]*$' "$workdir/display" 2>/dev/null; then
      export DISPLAY=":$(cat "$workdir/display")"
      xdpyinfo >/dev/null 2>&1 && return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  kill "$xvfb_pid" 2>/dev/null || true
  return 1
}
for attempt in 1 2 3; do
  start_x && break
  [ "$attempt" = 3 ] && { echo "Xvfb did not start"; cat "$workdir/xvfb.log"; exit 1; }
done
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# Copies of the viewer in other sessions (another check running at the same
# time, the user's own) must not count as this session's running copy.
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Ready once it announces that it activates windows on request.
wm_ready() { xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; }
start_wm() {
  openbox --sm-disable >"$workdir/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 600); do
    wm_ready && return 0
    kill -0 "$wm_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
for attempt in 1 2 3; do
  start_wm && break
  [ "$attempt" = 3 ] && { echo "the window manager did not start"; cat "$workdir/wm.log"; exit 1; }
done

"$@"
