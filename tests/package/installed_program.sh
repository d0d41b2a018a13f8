#!/usr/bin/env bash
# Starts a program unpacked from the package and asks it, as a user would,
# for its version (About, System Info, Copy To Clipboard) and for its help
# page (Help, Online Help, with xdg-open standing in for the browser).
# Prints "version VERSION" and "help URL".
# Usage (inside xvfb-session.sh): installed_program.sh ROOT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
root=$1
begin_viewer_walk

# Only the unpacked tree may answer: no other data folder holds a help page.
export XDG_DATA_DIRS=$work/no-data XDG_DATA_HOME=$work/no-data
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >"$work/opened"
SCRIPT
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH

start_viewer "$root/usr/bin/lumora"

xdotool key --window "$win" alt+h
sleep 0.3
xdotool key a
about=$(wait_for_window "About Lumora") || fail "About did not open"
xdotool windowactivate --sync "$about" key ctrl+Tab
sleep 0.5
xdotool key alt+c
copied() { xclip -o -selection clipboard 2>/dev/null | grep '^Lumora Version: ' >/dev/null; }
eventually copied || fail "System Info copied no version"
version=$(xclip -o -selection clipboard | tr -d '\r' | sed -n 's/^Lumora Version: //p')
echo "version $version"
xdotool key Escape
wait_gone_window() { ! xdotool search --onlyvisible --name '^About Lumora$' >/dev/null 2>&1; }
eventually wait_gone_window || fail "About did not close"

xdotool windowactivate --sync "$win" key --window "$win" alt+h
sleep 0.3
xdotool key h
eventually test -s "$work/opened" || fail "Online Help opened nothing"
echo "help $(cat "$work/opened")"
close_window "$win"
wait_gone "$pid" || fail "the viewer did not end"
