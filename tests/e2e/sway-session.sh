#!/usr/bin/env bash
# Runs a command inside a fresh headless Wayland compositor (sway, one
# 1920x1080 output at scale LUMORA_SWAY_SCALE, 1 unless given), so
# end-to-end checks see the program talk Wayland itself. Windows float, as
# on a desktop that stacks them, and a virtual keyboard stays plugged in for
# wtype. Sway refuses to run as root: then it runs as an unprivileged user
# (LUMORA_SWAY_USER, nobody unless given) and the command, still root,
# reaches it by its socket's full path.
# Sets WAYLAND_DISPLAY, SWAYSOCK, QT_QPA_PLATFORM and a private
# XDG_RUNTIME_DIR for the command; no X server is named.
# Usage: sway-session.sh COMMAND [ARGS...]
set -euo pipefail

workdir=$(mktemp -d)
chmod 755 "$workdir"
cleanup() {
  [ -n "${keyboard_pid:-}" ] && kill "$keyboard_pid" 2>/dev/null || true
  [ -n "${sway_pid:-}" ] && kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null || true
  rm -rf "$workdir" ${viewer_runtime:+"$viewer_runtime"}
}
trap cleanup EXIT

sway_runtime=$workdir/sway
mkdir -m 700 "$sway_runtime"
as_user=()
if [ "$(id -u)" = 0 ]; then
  user=${LUMORA_SWAY_USER:-nobody}
  chown "$user" "$sway_runtime"
  as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
fi
cat >"$workdir/config" <<CONFIG
output HEADLESS-1 resolution 1920x1080 scale ${LUMORA_SWAY_SCALE:-1}
for_window [app_id=".*"] floating enable
xwayland disable
CONFIG

env -i PATH="$PATH" HOME="$workdir" XDG_RUNTIME_DIR="$sway_runtime" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as_user[@]}" sway -c "$workdir/config" >"$workdir/sway.log" 2>&1 &
sway_pid=$!
ready() {
  socket=$(find "$sway_runtime" -maxdepth 1 -type s -name 'wayland-*' | head -n1)
  ipc=$(find "$sway_runtime" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n1)
  [ -n "$socket" ] && [ -n "$ipc" ] && SWAYSOCK=$ipc swaymsg -t get_outputs >/dev/null 2>&1
}
for _ in $(seq 200); do
  ready && break
  kill -0 "$sway_pid" 2>/dev/null || { echo "sway did not start"; cat "$workdir/sway.log"; exit 1; }
  sleep 0.05
done
ready || { echo "sway did not answer"; cat "$workdir/sway.log"; exit 1; }

export WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc QT_QPA_PLATFORM=wayland
unset DISPLAY
# Copies of the viewer in other sessions must not count as this one's. A
# short name: the window sockets inside must fit a socket address.
viewer_runtime=$(mktemp -d /tmp/lumora-run.XXXXXX)
export XDG_RUNTIME_DIR=$viewer_runtime

# Without a keyboard on the seat, a window has none to take keys from.
wtype -s 3600000 &
keyboard_pid=$!
for _ in $(seq 200); do
  swaymsg -t get_seats | grep -q '"capabilities": [1-9]' && break
  sleep 0.05
done

"$@"
