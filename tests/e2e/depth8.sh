#!/usr/bin/env bash
# On a 256-colour X server no window can be drawn: the real viewer says the
# Change Resolution sentence on standard error and ends as Cancel ends it,
# with status 0, no window and no settings.
# Usage (inside xvfb-session.sh on an 8-bit screen): depth8.sh LUMORA_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
lumora=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
sentence="Your computer is currently running in 8-bit color mode. For proper operation more than 256 colors are required."

depth=$(xdpyinfo | awk '/depth of root window/ {print $5}')
[ "$depth" = 8 ] || fail "the test's screen is $depth bits deep, not 8"
# With RandR or without, the display layer differs: say which one ran.
randr=without
xdpyinfo -queryExtensions | grep -q 'RANDR' && randr=with

status=0
timeout 60 "$lumora" >/dev/null 2>"$work/stderr" || status=$?
[ "$status" = 0 ] || fail "exit status $status, standard error: $(cat "$work/stderr")"
grep -qxF "$sentence" "$work/stderr" || fail "no sentence on standard error: $(cat "$work/stderr")"
[ -e "$XDG_CONFIG_HOME" ] && fail "settings were written"
echo "depth 8 ($randr RandR): ok"
