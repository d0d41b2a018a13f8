#!/usr/bin/env bash
# The viewer as a screen reader meets it, on a real accessibility bus: what
# the focused control says after an open, a step, a zoom and a close, the
# announcements on the way, and the names and key bindings of every button
# and menu item; then the keyboard alone: F10 to the menus, and the About
# sheet's page keys from any of its controls, its focus shown from the start.
# Usage (inside xvfb-session.sh): accessibility.sh LUMORA_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
begin_viewer_walk
probe() { /usr/bin/python3 "$here/atspi_probe.py" "$@"; }

# A session bus with the accessibility bus on it, as a desktop session has;
# the viewer joins it and is told that a screen reader listens.
eval "$(dbus-launch --sh-syntax)"
trap '{ kill "${pid:-}" && wait_gone "$pid"; } 2>/dev/null || true; kill "${watcher:-}" "$DBUS_SESSION_BUS_PID" 2>/dev/null || true; rm -rf "$work"' EXIT
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
  fail "no accessibility bus"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

convert -size 640x480 xc:'#d01010' "$work/pics/alpha.png"
convert -size 300x200 xc:'#10c010' "$work/pics/beta.png"

start_viewer "$lumora"
probe wait || fail "the viewer is not on the accessibility bus"

# Every button and menu item by its label, without the keys beside it; the
# keys are the item's key binding.
controls=$(probe controls)
printf '%s\n' "$controls" >"$shots/controls.txt"
unnamed=$(awk -F'|' '$1 != "image" && $2 == ""' <<<"$controls")
[ -z "$unnamed" ] || fail "controls without a name: $unnamed"
! grep -q $'\t' <<<"$controls" || fail "a name holds a tab: $(grep $'\t' <<<"$controls")"
! grep -q '&' <<<"$controls" || fail "a name holds an access key marker: $(grep '&' <<<"$controls")"
for expected in "menu item|Open...|Alt+O" "menu item|Exit|Alt+F4" "menu item|Online Help|F1" \
  "menu item|About Lumora|" "menu item|Corvane Software Forums|" "menu item|1000%|" \
  "push button|Open|" "push button|Previous|" "push button|Next|" "push button|Online Help|"; do
  grep -qxF "$expected" <<<"$controls" || grep -qF "$expected" <<<"$controls" || fail "no $expected in: $controls"
done
[ "$(grep -c '^menu item|' <<<"$controls")" = 34 ] || fail "expected 34 menu items: $controls"
[ "$(grep -c '^push button|' <<<"$controls")" = 4 ] || fail "expected 4 toolbar buttons: $controls"

# expect_focused TEXT: waits until the focused control reads
# "role|name|description", or "role|name" when TEXT has two fields.
expect_focused() {
  local got= fields
  fields=$(awk -F'|' '{print NF}' <<<"$1")
  for _ in $(seq 100); do
    got=$(probe focused 2>"$work/probe.err" | cut -d'|' -f1-"$fields" || true)
    [ "$got" = "$1" ] && return 0
    sleep 0.05
  done
  fail "the focused control reads '$got', expected '$1' $(cat "$work/probe.err")"
}
# announced_since LINE: how many changes of the picture view's name the bus
# carried after that line of the log.
announced_since() { tail -n +"$(($1 + 1))" "$work/names.log" | grep -cx image || true; }
log_lines() { wc -l <"$work/names.log"; }
# expect_announced LINE MOST: one announcement at least, MOST at most.
expect_announced() {
  eventually test "$(announced_since "$1")" -ge 1 || fail "no announcement"
  sleep 0.5
  [ "$(announced_since "$1")" -le "$2" ] || fail "$(announced_since "$1") announcements, at most $2 expected"
}

# menu KEYS...: F10, then the keys in the menus. Alt with a menu's letter
# is not used: with a client on the bus Qt 6.4 closes the menu it opens
# when Alt is let go.
menu() {
  xdotool key --window "$win" F10
  sleep 0.3
  xdotool key "$@"
}

menu o
wait_for_window "Open" >/dev/null || fail "the Open dialog did not appear"
sleep 0.5
xdotool type --delay 5 "$work/pics/alpha.png"
xdotool key Return
wait_for_window "$title - [alpha.png]" >/dev/null || fail "alpha.png did not open"
# A loaded window manager may be slow to give the frame back its focus;
# that is another check's concern.
xdotool windowactivate --sync "$win"
expect_focused "image|alpha.png, 640 × 480 pixels, 100 %|$work/pics"

# The announcements are counted from here on. With a client listening to
# the bus while the Open dialog closes, Qt 6.4 now and then misses the
# frame's activation and reports no focused control at all.
: >"$work/names.log"
/usr/bin/python3 "$here/atspi_probe.py" names "$work/names.log" &
watcher=$!
sleep 1

# Next Image from the File menu: one announcement of where it ends (two
# when the picture was not decoded ahead: "Opening beta.png" first), never
# the empty pane and the loading between two pictures.
mark=$(log_lines)
menu n
wait_for_window "$title - [beta.png]" >/dev/null || fail "Next Image did not open beta.png"
expect_focused "image|beta.png, 300 × 200 pixels, 100 %|$work/pics"
expect_announced "$mark" 2

# View, Zoom, 200% with the keys: the submenu opens on its first item.
mark=$(log_lines)
menu Right z
sleep 0.3
xdotool key Down Down Down Down Down Down Down Down Return
expect_focused "image|beta.png, 300 × 200 pixels, 200 %|$work/pics"
expect_announced "$mark" 1

# File, Close.
mark=$(log_lines)
menu c
wait_for_window "$title" >/dev/null || fail "Close did not reset the title"
expect_announced "$mark" 1
expect_focused "image|No picture open|"

# F10 opens the File menu; Left goes round to Help, whose A is About.
menu Left a
sheet=$(wait_for_window "About Lumora") || fail "F10, Left, A did not open the About sheet"
sleep 0.5
[ "$(probe page)" = General ] || fail "the sheet opened on $(probe page)"

# The focus shows at once, on the tabs: going away with Tab and back with
# Shift+Tab, which always shows it, changes no pixel.
expect_focused "page tab|General|"
import -window "$sheet" "$shots/about-at-start.png"
xdotool key Tab
expect_focused "push button|OK|"
xdotool key shift+Tab
expect_focused "page tab|General|"
sleep 0.3
import -window "$sheet" "$shots/about-after-tab.png"
differing=$(compare -metric AE "$shots/about-at-start.png" "$shots/about-after-tab.png" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "the focus was not shown from the start ($differing pixels changed after Tab, Shift+Tab)"

# page_key KEYS PAGE: the keys lead to that page and the focus to its tab.
page_key() {
  xdotool key "$1"
  for _ in $(seq 100); do
    [ "$(probe page)" = "$2" ] && break
    sleep 0.05
  done
  [ "$(probe page)" = "$2" ] || fail "$1 left the sheet on $(probe page), expected $2"
  expect_focused "page tab|$2|"
}
# The focus goes round the tabs, OK, Cancel, then the page's controls.
page_key ctrl+Next "System Info"
xdotool key Tab
expect_focused "push button|OK|"
page_key ctrl+Prior General
xdotool key Tab Tab Tab
expect_focused "link|Visit Corvane Software's home page"
page_key ctrl+Tab "System Info"
xdotool key Tab Tab Tab
# A list reads as its current row.
expect_focused "table cell|Windows Platform"
page_key ctrl+shift+Tab General
page_key ctrl+shift+Tab "System Info"

sheet_controls=$(probe controls)
printf '%s\n' "$sheet_controls" >"$shots/sheet-controls.txt"
for expected in "link|Visit Corvane Software's home page|Return" "page tab|General|" "page tab|System Info|" \
  "push button|Copy To Clipboard|" "push button|OK|" "push button|Cancel|"; do
  grep -qF "$expected" <<<"$sheet_controls" || fail "no $expected in: $sheet_controls"
done
unnamed=$(awk -F'|' '$1 != "image" && $2 == ""' <<<"$sheet_controls")
[ -z "$unnamed" ] || fail "controls without a name: $unnamed"

xdotool key Escape
eventually bash -c "! xdotool search --onlyvisible --name '^About Lumora\$'" || fail "Escape did not close the sheet"
echo "accessibility: ok"
