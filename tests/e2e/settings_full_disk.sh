#!/usr/bin/env bash
# On a disk too full for the settings, closing the viewer keeps the file the
# user wrote byte for byte, says once on stderr that the settings could not
# be saved, and still ends with status 0. The disk is full two ways: the
# viewer may write no file at all (a file size limit of 0, its signal left
# at its default, which would end the viewer mid-save), and, where a file system can be mounted here (as root,
# in a mount namespace of its own), a small file system filled up.
# Usage (inside xvfb-session.sh): settings_full_disk.sh LUMORA_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
title="Corvane Lumora 2003"

# close_on_full_disk CONFIG_HOME [WRAPPER...]: the viewer, started through
# the wrapper with its settings under CONFIG_HOME (already full), moved and
# closed.
close_on_full_disk() {
  local config=$1 said status=0 pipe listener
  shift
  local settings="$config/Corvane/Lumora 1/Lumora.conf"
  # Through a pipe: under the file size limit the viewer could not write
  # its stderr into a file either.
  said=$(mktemp)
  pipe=$(mktemp -u)
  mkfifo "$pipe"
  cat "$pipe" >"$said" &
  listener=$!
  XDG_CONFIG_HOME=$config "$@" "$lumora" >/dev/null 2>"$pipe" &
  pid=$!
  win=$(wait_for_window "$title") || fail "no frame"
  xdotool windowsize --sync "$win" 640 480 windowmove --sync "$win" 100 100
  close_window "$win"
  wait_gone "$pid" || fail "the viewer did not end on a close request"
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "the viewer ended with status $status"
  wait "$listener"
  rm -f "$pipe"
  cmp -s "$settings" "$expected" || fail "the settings file changed: $(cat "$settings")"
  [ "$(grep -c "could not save its settings: $settings: " "$said")" = 1 ] ||
    fail "not said once that the settings could not be saved: $(cat "$said")"
  [ "$(ls -A "$(dirname "$settings")")" = Lumora.conf ] || fail "left beside the settings: $(ls -A "$(dirname "$settings")")"
  rm -f "$said"
}

# write_by_hand CONFIG_HOME: a settings file only its user could have written.
write_by_hand() {
  mkdir -p "$1/Corvane/Lumora 1"
  printf '; my own settings\n[Options]\nDefaultImageFolder=/home/me/Pictures\n' >"$1/Corvane/Lumora 1/Lumora.conf"
  cp "$1/Corvane/Lumora 1/Lumora.conf" "$expected"
}

if [ "${2:-}" = on-full-tmpfs ]; then
  expected=$3
  config=$(mktemp -d)
  mount -t tmpfs -o size=256k tmpfs "$config"
  write_by_hand "$config"
  dd if=/dev/zero of="$config/filler" bs=4k 2>/dev/null || true
  close_on_full_disk "$config"
  umount "$config" && rmdir "$config"
  exit 0
fi

work=$(mktemp -d)
trap '{ kill "${pid:-}" && wait_gone "$pid"; } 2>/dev/null || true; rm -rf "$work"' EXIT
expected=$work/expected

write_by_hand "$work/config"
# The signal as a shell leaves it, so only the viewer's own care keeps it
# alive; python, which ignores it itself, puts it back first.
close_on_full_disk "$work/config" python3 -c '
import os, resource, signal, sys
signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
resource.setrlimit(resource.RLIMIT_FSIZE, (0, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
os.execv(sys.argv[1], sys.argv[1:])'

if unshare --mount --propagation private true 2>/dev/null; then
  unshare --mount --propagation private "$0" "$lumora" on-full-tmpfs "$expected"
  echo "settings on a full disk: ok (file size limit, full file system)"
else
  echo "settings on a full disk: ok (file size limit; no file system can be mounted here)"
fi
