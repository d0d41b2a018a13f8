#!/usr/bin/env bash
# A folder written by hand into the settings file as a plain
# defaultimagefolder=... line, names in whatever case the user typed, is
# where the real Open dialog starts, and the line, with the user's comment,
# is still there after the viewer closed.
# Usage (inside xvfb-session.sh): default_folder.sh LUMORA_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
begin_viewer_walk

convert -size 300x200 xc:'#d01010' "$work/pics/only here.png"
settings="$XDG_CONFIG_HOME/Corvane/Lumora 1/Lumora.conf"
mkdir -p "$(dirname "$settings")"
printf '; my pictures\n[options]\ndefaultimagefolder=%s\n' "$work/pics" >"$settings"

start_viewer "$lumora"
# Only the name: the dialog finds it in the folder it starts in.
open_through_dialog "only here.png" "$shots/default-folder-dialog.png"
close_window "$win"
wait_gone "$pid" || fail "the viewer did not end on a close request"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the viewer ended with status $status"

grep -qxF "defaultimagefolder=$work/pics" "$settings" || fail "the hand-written line is gone: $(cat "$settings")"
grep -qxF "; my pictures" "$settings" || fail "the comment is gone: $(cat "$settings")"
grep -q '"Window Position"=hex:' "$settings" || fail "the placement was not written: $(cat "$settings")"
echo "default folder: ok"
