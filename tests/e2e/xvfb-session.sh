#!/usr/bin/env bash
# Runs a command inside a fresh X server (Xvfb, 24-bit unless
# LUMORA_XVFB_SCREEN gives another WxHxD, with LUMORA_XVFB_OPTIONS added to
# its command line) with a window manager (openbox, or LUMORA_WM: icewm,
# fluxbox, xfwm4, or GNOME's mutter and KDE's kwin with a session bus of
# their own), so end-to-end checks see real windows, titles and placement.
# LUMORA_XVFB_MONITORS ("WxH+X+Y WxH+X+Y ...", the first one primary)
# divides the screen into monitors, as RandR reports them to programs and
# window managers.
# Usage: xvfb-session.sh COMMAND [ARGS...]
set -euo pipefail

workdir=$(mktemp -d)
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT

# start_x: an Xvfb on a free display that accepts connections. A server
# started at the same moment elsewhere can take the same number and make
# ours give up, so a few attempts are made.
start_x() {
  : >"$workdir/display"
  # -noreset: monitors set up before any client stays connected last.
  # shellcheck disable=SC2086 # the options are words of their own
  Xvfb -displayfd 3 -screen 0 "${LUMORA_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset ${LUMORA_XVFB_OPTIONS:-} \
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
# set_monitors: the first monitor takes the screen's one output, so the
# whole screen no longer counts as a monitor of its own.
set_monitors() {
  local n=0 output=screen geometry w h x y
  for geometry in $LUMORA_XVFB_MONITORS; do
    IFS='x+' read -r w h x y <<<"$geometry"
    # Sizes in millimetres at 96 dots per inch.
    xrandr --setmonitor "$([ $n = 0 ] && echo '*')monitor$n" "$w/$((w * 254 / 960))x$h/$((h * 254 / 960))+$x+$y" "$output" >/dev/null ||
      { echo "monitor $geometry could not be set"; exit 1; }
    n=$((n + 1))
    output=none
  done
}
[ -n "${LUMORA_XVFB_MONITORS:-}" ] && set_monitors
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# Copies of the viewer in other sessions (another check running at the same
# time, the user's own) must not count as this session's running copy.
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# GNOME's and KDE's window managers want a session bus; one for this
# session only, so nothing of the user's desktop is reached.
start_bus() {
  dbus-daemon --session --nofork --address="unix:path=$workdir/bus" >"$workdir/bus.log" 2>&1 &
  bus_pid=$!
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$workdir/bus"
  for _ in $(seq 200); do
    [ -S "$workdir/bus" ] && return 0
    sleep 0.05
  done
  echo "the session bus did not start"; cat "$workdir/bus.log"; exit 1
}
case "${LUMORA_WM:-}" in
  mutter | kwin) start_bus ;;
esac

# Ready once it announces that it activates windows on request.
wm_ready() { xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; }
# Window managers keep their settings in a home of their own, here one
# that goes with the session.
start_wm() {
  mkdir -p "$workdir/wm-home"
  case "${LUMORA_WM:-openbox}" in
    openbox) openbox --sm-disable >"$workdir/wm.log" 2>&1 & ;;
    icewm) HOME="$workdir/wm-home" icewm >"$workdir/wm.log" 2>&1 & ;;
    fluxbox) HOME="$workdir/wm-home" fluxbox >"$workdir/wm.log" 2>&1 & ;;
    # Its own compositing would only slow the checks down.
    xfwm4) HOME="$workdir/wm-home" xfwm4 --replace --compositor=off >"$workdir/wm.log" 2>&1 & ;;
    mutter) HOME="$workdir/wm-home" mutter --x11 --replace >"$workdir/wm.log" 2>&1 & ;;
    kwin) HOME="$workdir/wm-home" kwin_x11 --replace >"$workdir/wm.log" 2>&1 & ;;
    *) echo "unknown window manager $LUMORA_WM"; exit 1 ;;
  esac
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
