#!/usr/bin/env bash
# With no folder set by hand, the real Open dialog starts in the folder the
# viewer was started from, and then where the last file was chosen: a
# file typed by its name alone is found there.
# Usage (inside xvfb-session.sh): remembered_folder.sh LUMORA_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
begin_viewer_walk

mkdir -p "$work/start" "$work/pics/album"
convert -size 30x20 xc:'#d01010' "$work/start/first.png"
convert -size 30x20 xc:'#10c010' "$work/pics/album/second.png"
convert -size 30x20 xc:'#1010d0' "$work/pics/album/third.png"

cd "$work/start"
start_viewer "$lumora"
open_through_dialog "first.png"
open_through_dialog "$work/pics/album/second.png"
xdotool key --window "$win" alt+f
sleep 0.3
xdotool key c
wait_for_window "$title" >/dev/null || fail "Close did not reset the title"
open_through_dialog "third.png" "$shots/remembered-folder-dialog.png"
echo "remembered folder: ok"
