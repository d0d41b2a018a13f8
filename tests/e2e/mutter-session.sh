#!/usr/bin/env bash
# Runs a command inside a fresh headless GNOME compositor (mutter, natively
# on Wayland, one virtual 1920x1080 monitor, no X server) on a session bus
# of its own, so end-to-end checks see the program under the compositor
# most desktop users have. Keys reach the focused window through mutter's
# remote-desktop interface (mutter_keys.py).
# Sets WAYLAND_DISPLAY (the socket's full path), DBUS_SESSION_BUS_ADDRESS,
# QT_QPA_PLATFORM and a private XDG_RUNTIME_DIR for the command; no X
# server is named.
# Usage: mutter-session.sh COMMAND [ARGS...]
set -euo pipefail

workdir=$(mktemp -d)
cleanup() {
  [ -n "${mutter_pid:-}" ] && kill "$mutter_pid" 2>/dev/null && wait "$mutter_pid" 2>/dev/null || true
  [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null || true
  rm -rf "$workdir" ${viewer_runtime:+"$viewer_runtime"}
}
trap cleanup EXIT

dbus-daemon --session --nofork --address="unix:path=$workdir/bus" >"$workdir/bus.log" 2>&1 &
bus_pid=$!
export DBUS_SESSION_BUS_ADDRESS="unix:path=$workdir/bus"
for _ in $(seq 200); do
  [ -S "$workdir/bus" ] && break
  sleep 0.05
done
[ -S "$workdir/bus" ] || { echo "the session bus did not start"; cat "$workdir/bus.log"; exit 1; }

mutter_runtime=$workdir/mutter
mkdir -m 700 "$mutter_runtime"
unset DISPLAY WAYLAND_DISPLAY
env XDG_RUNTIME_DIR="$mutter_runtime" HOME="$workdir" \
  mutter --wayland --headless --no-x11 --virtual-monitor 1920x1080 --wayland-display lumora-e2e \
  >"$workdir/mutter.log" 2>&1 &
mutter_pid=$!
ready() {
  [ -S "$mutter_runtime/lumora-e2e" ] &&
    gdbus call --session --timeout 2 --dest org.gnome.Mutter.RemoteDesktop \
      --object-path /org/gnome/Mutter/RemoteDesktop --method org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1
}
for _ in $(seq 300); do
  ready && break
  kill -0 "$mutter_pid" 2>/dev/null || { echo "mutter did not start"; cat "$workdir/mutter.log"; exit 1; }
  sleep 0.05
done
ready || { echo "mutter did not answer"; cat "$workdir/mutter.log"; exit 1; }

export WAYLAND_DISPLAY=$mutter_runtime/lumora-e2e QT_QPA_PLATFORM=wayland
# Copies of the viewer in other sessions must not count as this one's. A
# short name: the window sockets inside must fit a socket address.
viewer_runtime=$(mktemp -d /tmp/lumora-run.XXXXXX)
export XDG_RUNTIME_DIR=$viewer_runtime

"$@"
