# Helpers for the end-to-end checks under sway (sway-session.sh); sourced
# after lib.sh, needs SWAYSOCK and WAYLAND_DISPLAY.

# views: one line per window: "ID PID URGENT FOCUSED WIDTH HEIGHT TITLE", the
# size being the window's own (without sway's title bar and border), in
# logical pixels.
views() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("pid"):
        r = node["window_rect"]
        print(node["id"], node["pid"], int(node["urgent"]), int(node["focused"]), r["width"], r["height"], node.get("name") or "")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

# view_centre ID: "X Y", the middle of the window on the output in logical pixels.
view_centre() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node["id"] == int(sys.argv[1]):
        r, w = node["rect"], node["window_rect"]
        print(r["x"] + w["x"] + w["width"] // 2, r["y"] + w["y"] + w["height"] // 2)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$1"
}

# view_of TITLE: the id of the first window with that exact title.
view_of() { views | awk -v title="$1" '{id = $1; for (i = 1; i <= 6; i++) $i = ""; sub(/^ +/, "")} $0 == title {print id; exit}'; }

# wait_for_view TITLE: prints the window's id once one has that title.
wait_for_view() {
  local id
  for _ in $(seq 200); do
    id=$(view_of "$1")
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# view_field ID N: field N of the window's line of views (3 urgent, 4 focused...).
view_field() { views | awk -v id="$1" -v n="$2" '$1 == id {print $n}'; }
view_title() { views | awk -v id="$1" '$1 == id {for (i = 1; i <= 6; i++) $i = ""; sub(/^ +/, ""); print}'; }
view_size() { echo "$(view_field "$1" 5) $(view_field "$1" 6)"; }

# close_view ID: asks the window to close, as its close box does.
close_view() { swaymsg "[con_id=$1] kill" >/dev/null; }
focus_view() { swaymsg "[con_id=$1] focus" >/dev/null; }

# press MODIFIER KEY: one key with a modifier held, to the focused window.
press() { wtype -M "$1" -k "$2" -m "$1"; }
