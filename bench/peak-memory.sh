#!/usr/bin/env bash
# Peak memory of opening pictures through lumora-probe: each tiny hostile
# file of tests/imaging/data/hostile, and with --panoramas each promised large
# picture, made here at run time (gigabytes; never committed) with Debian's
# encoders. Prints file, format, size, peak RSS, peak RSS beyond the baseline
# of opening a tiny ordinary picture, and that beyond the decoded picture
# (4 bytes a pixel), in MiB. --panoramas=NAME,... makes and opens only the
# panoramas named (pano.j2k, say).
#   usage: bench/peak-memory.sh [--panoramas[=NAME,...]] [WORK_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMORA_BUILD_DIR:-$top/build}
probe=$build/tools/lumora-probe
panoramas=0
only=
case "${1:-}" in
--panoramas) panoramas=1 && shift ;;
--panoramas=*) panoramas=1 && only=,${1#--panoramas=}, && shift ;;
esac
work=${1:-${TMPDIR:-/tmp}/lumora-peak-memory}
[ -x "$probe" ] || LUMORA_BUILD_DIR=$build "$top/scripts/build"
mkdir -p "$work"

# peak FILE: "format<TAB>width x height<TAB>peak KiB" of one probe run.
peak() {
    /usr/bin/time -o "$work/peak" -f '%M' "$probe" "$1" >"$work/line" 2>/dev/null || true
    printf '%s\t%s\n' "$(cut -f2-4 "$work/line" | tr '\t' ' ')" "$(tail -1 "$work/peak")"
}

baseline=$(peak "$top/tests/imaging/data/library/png_rgb8.png" | cut -f2)
printf 'baseline (37 x 23 PNG): %d MiB\n' $((baseline / 1024))
printf '%-40s %-30s %10s %12s %12s\n' file "format width height" "peak MiB" "beyond MiB" "over picture"
report() {
    local name=$1 result=$2 kib width height
    kib=$(cut -f2 <<<"$result")
    read -r _ width height <<<"$(cut -f1 <<<"$result" | awk '{ print $1, $(NF - 1), $NF }')"
    printf '%-40s %-30s %10d %12d %12d\n' "$name" "$(cut -f1 <<<"$result")" $((kib / 1024)) $(((kib - baseline) / 1024)) \
        $(((kib - baseline) / 1024 - width * height * 4 / 1048576))
}
for file in "$top"/tests/imaging/data/hostile/*; do
    report "$(basename "$file")" "$(peak "$file")"
done
[ "$panoramas" = 1 ] || exit 0

# The panoramas: one 30000 x 20000 RGB source, streamed into each encoder;
# each is reported as soon as it is made.
# A PPM of width x height stripes and bands, streamed row by row: fast, and
# neither flat nor noise to the encoders.
picture() {
    python3 -c '
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
out = sys.stdout.buffer
out.write(b"P6\n%d %d\n255\n" % (w, h))  # one field a line: OpenJPEG reads no other layout
rows = [bytes((x * 7 + y * 13) % 256 for x in range(w * 3)) for y in range(16)]
for y in range(h):
    out.write(rows[(y // 64) % 16])
' "$@"
}
panorama() {
    local name=$1
    shift
    [ -z "$only" ] || [[ $only == *",$name,"* ]] || return 0
    if [ ! -s "$work/$name" ]; then
        "$@" >"$work/$name.part" && mv "$work/$name.part" "$work/$name"
    fi
    report "$name" "$(peak "$work/$name")"
}
pano() { picture 30000 20000; }
panorama pano-progressive-444.jpg sh -c "$(declare -f picture pano); pano | nice cjpeg -progressive -sample 1x1"
panorama pano-progressive-422.jpg sh -c "$(declare -f picture pano); pano | nice cjpeg -progressive -sample 2x1"
panorama pano-progressive-420.jpg sh -c "$(declare -f picture pano); pano | nice cjpeg -progressive -sample 2x2"
panorama pano-strip-lzw.tif sh -c "$(declare -f picture pano); pano | nice pnmtotiff -truecolor -lzw -rowsperstrip 20000"
panorama pano-strip-deflate.tif sh -c "$(declare -f picture pano); pano | nice pnmtotiff -truecolor -flate -rowsperstrip 20000"
panorama pano-tiled-lzw.tif nice tiffcp -m 0 -c lzw -t -w 512 -l 512 "$work/pano-strip-lzw.tif" /dev/stdout
panorama pano-tiled-deflate.tif nice tiffcp -m 0 -c zip -t -w 512 -l 512 "$work/pano-strip-lzw.tif" /dev/stdout
panorama square-14000-strip-lzw.tif sh -c "$(declare -f picture); picture 14000 14000 | nice pnmtotiff -truecolor -lzw -rowsperstrip 14000"
panorama pano.png sh -c "$(declare -f picture pano); pano | nice pnmtopng -compression 1"
# Streamed, this one may hold no more than the picture and a bounded working set.
panorama square-20000.png sh -c "$(declare -f picture); picture 20000 20000 | nice pnmtopng -compression 1"
# OpenJPEG's encoder reads a file, not a pipe.
panorama pano.j2k sh -c "$(declare -f picture pano); pano >'$work/pano.ppm' && nice opj_compress -i '$work/pano.ppm' -o '$work/pano-out.j2k' -t 2048,2048 -r 50 >/dev/null && cat '$work/pano-out.j2k' && rm -f '$work/pano.ppm' '$work/pano-out.j2k'"
