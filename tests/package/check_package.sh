#!/usr/bin/env bash
# The Debian package as a user receives it: the files it holds, its
# dependencies, Debian's own checker, the desktop metadata, and the program
# unpacked from it (dpkg -x, no installation) finding its version and its
# help page.
# Usage: check_package.sh [PACKAGE.deb]   (without one, scripts/package builds it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

deb=${1:-$(LUMORA_PACKAGE_DIR=$work "$top/scripts/package" | tail -n1)}
[ -f "$deb" ] || fail "no package"
field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "lumora_${version}_${arch}.deb" ] || fail "package named $(basename "$deb")"
[ "$(field Architecture)" = "$arch" ] || fail "architecture $(field Architecture)"

# Exactly the expected files, nothing more.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' | sort >"$work/contents"
diff -u "$here/contents.txt" "$work/contents" || fail "the package holds other files than expected"

root=$work/root
dpkg -x "$deb" "$root"

# Every library the program links to comes from a package it depends on.
depends=$(field Depends)
names() { tr ',|' '\n\n' <<<"$1" | awk '{print $1}'; }
depends_names=$(names "$depends")
while read -r library; do
  # Readers take the whole stream: under pipefail a writer cut short would fail the check.
  path=$(ldconfig -p | awk -v lib="$library" '$1 == lib && !found {print $NF; found = 1}')
  [ -n "$path" ] || fail "$library is not on this system"
  owner=$( (dpkg -S "$path" || dpkg -S "$(readlink -f "$path")") 2>/dev/null | sed -n '1s/:.*//p')
  [ -n "$owner" ] || fail "no package holds $path"
  grep -qxF "$owner" <<<"$depends_names" || fail "$library ($owner) is missing from: $depends"
done < <(objdump -p "$root/usr/bin/lumora" | awk '$1 == "NEEDED" {print $2}')

# Qt loads its window plugins at run time, so no link names them: the X11 one
# and the Wayland ones must each come from a package the program depends on
# or recommends, whichever package holds them on this system.
recommends=$(field Recommends)
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS)/platforms
for pattern in libqxcb.so 'libqwayland-*.so'; do
  found=
  for plugin in "$plugins"/$pattern; do
    [ -f "$plugin" ] || continue
    found=1
    owner=$(dpkg -S "$plugin" 2>/dev/null | sed -n '1s/:.*//p')
    [ -n "$owner" ] || fail "no package holds $plugin"
    grep -qxF "$owner" <<<"$depends_names
$(names "$recommends")" || fail "$(basename "$plugin") ($owner) is in neither Depends: $depends nor Recommends: $recommends"
  done
  [ -n "$found" ] || fail "no window plugin $pattern in $plugins"
done

# Debian's checker: no errors, no warnings but those the package overrides.
lintian --fail-on error,warning --display-info "$deb" || fail "lintian"

appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/org.corvane.lumora.metainfo.xml" >/dev/null \
  || fail "AppStream metadata: $(appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/"*.xml)"
desktop-file-validate "$root/usr/share/applications/lumora.desktop" || fail "desktop entry"
for size in 16 32 48 64 128 256; do
  [ "$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/lumora.png")" = "${size}x${size}" ] \
    || fail "the ${size}px icon has another size"
done
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/lumora.1.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "manual page: $man_warnings"
zcat "$root/usr/share/man/man1/lumora.1.gz" | grep 'Corvane/Lumora 1/Lumora.conf' >/dev/null || fail "the manual page names no settings file"

# The unpacked program reads its own version and finds its own help page.
answers=$("$top/tests/e2e/xvfb-session.sh" "$here/installed_program.sh" "$root") || fail "$answers"
grep -qx "version $version" <<<"$answers" || fail "the program shows another version than the package's $version: $answers"
grep -qx "help file://$(readlink -f "$root")/usr/share/lumora/help/index.html" <<<"$answers" \
  || fail "the program opened another help page: $answers"
echo "package $(basename "$deb"): ok"
