# Helpers for the end-to-end checks; sourced, needs DISPLAY.

# On standard error: a check failing inside $(...) would otherwise say nothing.
fail() { echo "FAIL: $*" >&2; exit 1; }

# wait_for_window TITLE: prints the id of the first window with that exact title.
wait_for_window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$(printf '%s' "$1" | sed 's/[][\.*^$]/\\&/g')\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# wait_gone PID: waits for a process to end.
wait_gone() {
  for _ in $(seq 200); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}

# frame_geometry ID: "X Y W H" of a window's client area.
frame_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}

# settled_geometry ID: the window's geometry once it has stopped changing:
# a loaded window manager may carry out a move some time after a resize.
settled_geometry() {
  local last now
  last=$(frame_geometry "$1")
  for _ in $(seq 50); do
    sleep 0.3
    now=$(frame_geometry "$1")
    [ "$now" = "$last" ] && break
    last=$now
  done
  echo "$last"
}

screenshot() { import -window root "$1"; }

# close_window ID: asks the window manager to close the window, which is
# what Alt+F4 and the close box do; unlike a typed key it needs no focus.
close_window() {
  wmctrl -i -c "$1" 2>/dev/null || true
}

# eventually COMMAND...: true once the command succeeds within about 10 s;
# the program under test answers asynchronously and machines may be loaded.
eventually() {
  for _ in $(seq 200); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# Sets up a viewer walk: a work folder with pics/ and the settings, shots/
# (or $LUMORA_E2E_SHOTS), and cleanup of both and of the viewer on exit.
begin_viewer_walk() {
  work=$(mktemp -d)
  export XDG_CONFIG_HOME=$work/config
  # A viewer ended by a signal still writes its settings as it closes.
  trap '{ kill "${pid:-}" && wait_gone "$pid"; } 2>/dev/null || true; rm -rf "$work"' EXIT
  shots=${LUMORA_E2E_SHOTS:-$work/shots}
  mkdir -p "$shots" "$work/pics"
  title="Corvane Lumora 2003"
}

# start_viewer LUMORA: starts it, sets pid and win, and gives the frame a
# known size and the focus.
start_viewer() {
  "$1" >/dev/null 2>&1 &
  pid=$!
  win=$(wait_for_window "$title") || fail "no frame"
  xdotool windowsize --sync "$win" 900 700 windowactivate --sync "$win"
  sleep 0.3
}

# open_through_dialog PATH [SHOT]: File, Open..., types the path into the
# real dialog (screenshot of the dialog to SHOT if given) and waits until
# the frame names the file and is active again.
open_through_dialog() {
  xdotool key --window "$win" alt+f
  sleep 0.3
  xdotool key o
  wait_for_window "Open" >/dev/null || fail "the Open dialog did not appear"
  sleep 0.5
  [ -n "${2:-}" ] && screenshot "$2"
  xdotool type --delay 5 "$1"
  xdotool key Return
  wait_for_window "$title - [$(basename "$1")]" >/dev/null || fail "$1 did not open"
  # Keys typed before the frame is active again would go nowhere.
  for _ in $(seq 100); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$win" ] && break
    sleep 0.05
  done
  sleep 0.2
}

# colour_box COLOUR SHOT: "W H X Y" of that colour's area inside the frame,
# or "0 0 0 0".
colour_box() {
  read -r x y w h < <(frame_geometry "$win")
  local box
  box=$(convert "$2" -crop "${w}x${h}+${x}+${y}" +repage -fill black +opaque "$1" -format '%@' info:)
  echo "${box//[x+]/ }"
}

# expect_colour_box COLOUR W H SHOT: waits until that colour's area is
# W x H, keeping the last screenshot as SHOT; a loaded machine may take a
# while to repaint.
expect_colour_box() {
  local got
  for _ in $(seq 50); do
    screenshot "$4"
    got=$(colour_box "$1" "$4")
    [ "${got% * *}" = "$2 $3" ] && return 0
    sleep 0.1
  done
  fail "the $1 area is ${got% * *} in $(basename "$4"), expected $2 $3"
}

# largest_step "R G B" "R G B": the largest difference of one channel.
largest_step() {
  read -r a b c <<<"$1"
  read -r d e f <<<"$2"
  local largest=0
  for diff in $((a - d)) $((b - e)) $((c - f)); do
    diff=${diff#-}
    [ "$diff" -gt "$largest" ] && largest=$diff
  done
  echo "$largest"
}
