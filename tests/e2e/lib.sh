# Helpers for the end-to-end checks; sourced, needs DISPLAY.

fail() { echo "FAIL: $*"; exit 1; }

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
