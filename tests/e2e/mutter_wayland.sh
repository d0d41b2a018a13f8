#!/usr/bin/env bash
# The real viewer natively on Wayland under GNOME's compositor (mutter,
# headless), driven by keys as a user drives it:
# - a stored place comes back at its size, and Alt+F4 (mutter's close)
#   keeps the stored record byte for byte: the compositor places windows;
# - closed maximised it comes back maximised, and un-maximised with
#   Super+Down it is stored at the size it had before;
# - a second start ends with status 0, leaves one copy, and the first
#   window asks for activation;
# - while a copy registered as running shows no window (hung), a start
#   waits a few seconds, then opens its window and says why.
# What the compositor did is read from the viewer's own Wayland messages
# (WAYLAND_DEBUG): plain mutter offers no way to list windows.
# Usage (inside mutter-session.sh): mutter_wayland.sh LUMORA INSTANCE_PROBE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
probe=$2
work=$(mktemp -d)
cleanup() {
  { kill ${pid:-} ${keys:-} ${hung:-} && wait_gone "${pid:-0}"; } 2>/dev/null || true
  [ -n "${LUMORA_E2E_KEEP:-}" ] && cp -r "$work" "$LUMORA_E2E_KEEP"; rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config
title="Corvane Lumora 2003"
settings="$XDG_CONFIG_HOME/Corvane/Lumora 1/Lumora.conf"

# A keyboard for the whole check: mutter's remote-desktop session, fed
# through a pipe.
mkfifo "$work/keys"
/usr/bin/python3 "$here/mutter_keys.py" <"$work/keys" >"$work/keys.out" 2>&1 &
keys=$!
exec 7>"$work/keys"
eventually grep -q '^ready$' "$work/keys.out" || fail "no remote-desktop keyboard: $(cat "$work/keys.out")"
# press KEY...: one chord to the focused window, once mutter has taken it.
pressed() { grep -c '^done$' "$work/keys.out" || true; }
more_than() { [ "$("$1")" -gt "$2" ]; }
press() {
  local before
  before=$(pressed)
  echo "$*" >&7
  eventually more_than pressed "$before" || fail "mutter took no keys: $*"
}

# start: the viewer, logging its Wayland messages; returns once its window
# has been configured by the compositor and drawn.
start() {
  WAYLAND_DEBUG=client "$lumora" >"$work/out" 2>&1 &
  pid=$!
  eventually grep -q "set_title(\"$title\")" "$work/out" || fail "no window titled '$title': $(grep -v '^\[' "$work/out")"
  eventually grep -q 'xdg_surface@[0-9]*\.ack_configure' "$work/out" || fail "the compositor never configured the window"
  # Keys go to the window once it has the keyboard.
  eventually grep -q 'wl_keyboard@[0-9]*\.enter' "$work/out" || fail "the window never got the keyboard"
  sleep 0.3
}
# stop: Alt+F4, which mutter turns into a close request.
stop() {
  press alt F4
  wait_gone "$pid" || fail "the viewer did not end on Alt+F4"
  local status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "the viewer ended with status $status"
}
# The last size the compositor asked the window to take, "W H".
configured_size() { sed -n 's/.*xdg_toplevel@[0-9]*\.configure(\([0-9]*\), \([0-9]*\),.*/\1 \2/p' "$work/out" | tail -n1; }
configured_as() { [ "$(configured_size)" = "$1" ]; }
# The size the window last gave itself, "W H", its own decorations included.
window_size() { sed -n 's/.*xdg_surface@[0-9]*\.set_window_geometry([0-9-]*, [0-9-]*, \([0-9]*\), \([0-9]*\)).*/\1 \2/p' "$work/out" | tail -n1; }
window_sized() { [ "$(window_size)" = "$1" ]; }
record() { sed -n 's/^"Window Position"=hex://p' "$settings"; }
# store SHOW LEFT TOP RIGHT BOTTOM: a saved placement.
store() {
  mkdir -p "$(dirname "$settings")"
  python3 - "$@" >"$settings" <<'PY'
import struct, sys
show, left, top, right, bottom = (int(v) for v in sys.argv[1:])
record = struct.pack('<IIIIiiiiiiii', 0, 48, 0, show, 0, 0, 0, 0, left, top, right, bottom)
print('[Settings]')
print('"Window Position"=hex:' + ','.join('%02x' % b for b in record))
PY
}
# stored FIELD: a field of the stored record: show, or the normal size "W H".
stored() {
  python3 - "$1" "$(record)" <<'PY'
import struct, sys
fields = struct.unpack('<IIIIiiiiiiii', bytes.fromhex(sys.argv[2].replace(',', '')))
print(fields[3] if sys.argv[1] == 'show' else '%d %d' % (fields[10] - fields[8], fields[11] - fields[9]))
PY
}

# The placement round trip, normal.
store 1 300 200 1100 800
saved=$(record)
start
normal=$(window_size)
stop
[ "$(record)" = "$saved" ] || fail "the stored placement $saved became $(record)"

# Maximised, and back.
store 3 300 200 1100 800
saved=$(record)
start
eventually configured_as "1920 1080" || fail "not maximised: the compositor asked for $(configured_size)"
stop
[ "$(record)" = "$saved" ] || fail "closed maximised, the stored placement $saved became $(record)"
start
eventually configured_as "1920 1080" || fail "not maximised again: the compositor asked for $(configured_size)"
press super Down
eventually window_sized "$normal" || fail "un-maximised to $(window_size), not the size before, $normal"
sleep 0.3
stop
[ "$(stored show)" = 1 ] || fail "un-maximised, stored with show command $(stored show)"
[ "$(stored size)" = "800 600" ] || fail "un-maximised, stored at $(stored size)"

# A second start: one copy stays, and its window asks to be activated.
start
asked() { grep -c 'xdg_activation_v1@[0-9]*\.get_activation_token' "$work/out" || true; }
before=$(asked)
second_start=$(date +%s%N)
"$lumora" >"$work/second" 2>&1 </dev/null &
second=$!
wait_gone "$second" || fail "the second start did not end"
status=0
wait "$second" || status=$?
[ "$status" = 0 ] || fail "the second start ended with status $status: $(cat "$work/second")"
[ $(( ($(date +%s%N) - second_start) / 1000000 )) -lt 3000 ] || fail "the second start took more than 3 s"
kill -0 "$pid" || fail "the first copy ended"
eventually more_than asked "$before" || fail "the first window did not ask for activation"
stop

# A copy that is registered as running but shows no window, as one hung in
# its teardown would: the start goes on after its wait, and says why.
"$probe" "Corvane Lumora 1" --stay --no-activate >"$work/hung" 2>&1 < <(sleep 600) &
hung=$!
eventually grep -q '^exceeded=0' "$work/hung" || fail "the windowless copy did not start: $(cat "$work/hung")"
began=$(date +%s%N)
start
waited=$(( ($(date +%s%N) - began) / 1000000 ))
[ "$waited" -ge 4000 ] || fail "the start did not wait for the registered copy's window (${waited} ms)"
[ "$(grep -c "^Lumora starts although a copy is registered as running: no window of process $hung came within 5.0 s$" "$work/out")" = 1 ] ||
  fail "the start did not say once why it went on: $(grep -v '^\[' "$work/out")"
stop
kill "$hung"
echo "mutter on Wayland: ok (the start beside a windowless copy waited ${waited} ms)"
