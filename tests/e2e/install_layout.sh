#!/usr/bin/env bash
# `cmake --install` puts the program, its desktop entry and its icon where
# desktop environments look for them.
# Usage: install_layout.sh BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$prefix/bin/lumora" ] || fail "no program in bin/"
entry="$prefix/share/applications/lumora.desktop"
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Exec=lumora' "$entry" || fail "the entry does not start lumora"
grep -qx 'Icon=lumora' "$entry" || fail "the entry names no icon"
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/lumora.png"
  [ -f "$icon" ] || fail "no ${size}px icon"
  identify -format '%wx%h' "$icon" | grep -qx "${size}x${size}" || fail "the ${size}px icon has another size"
done
echo "install layout: ok"
