#!/usr/bin/env bash
# Opening huge pictures: a 30000 x 20000 baseline and progressive JPEG, a
# 20000 x 20000 PNG and a 30000 x 20000 LZW TIFF, made here at run time
# (gigabytes; never committed).
#   1. Decode alone, through lumora-probe: seconds and peak memory, beyond
#      the baseline of opening a tiny picture and beyond the picture itself.
#   2. With --peers: Lumora, qimgv and nsxiv side by side in one run under a
#      private Xvfb, through the shared latency harness (LUMORA_SHARED_LATENCY,
#      default shared/latency beside the checkout or the folder of worktrees):
#      from the key that opens the file (from the start, for the peers, which
#      pay their start-up too) to the picture's pixels on screen, and peak
#      memory. LUMORA_BEFORE=BINARY adds another Lumora build (say, main's) as
#      "lumora-before", for before/after ratios from the same run.
# Read both as ratios between columns of one run: the machines are shared.
#   usage: bench/huge-opens.sh [--peers] [WORK_DIR]
# Settings: ROUNDS (2), FILES (base prog png tif).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMORA_BUILD_DIR:-$top/build}
probe=$build/tools/lumora-probe
peers=0
[ "${1:-}" = --peers ] && peers=1 && shift
work=$(mkdir -p "${1:-${TMPDIR:-/tmp}/lumora-huge-opens}" && cd "${1:-${TMPDIR:-/tmp}/lumora-huge-opens}" && pwd)
rounds=${ROUNDS:-2}
files=${FILES:-base prog png tif}
harness=${LUMORA_SHARED_LATENCY:-}
for candidate in "$top/../shared/latency" "$top/../../shared/latency"; do
    [ -z "$harness" ] && [ -f "$candidate/bench.sh" ] && harness=$candidate
done
[ -n "$harness" ] || { echo "no shared latency harness: set LUMORA_SHARED_LATENCY" >&2; exit 1; }
[ -x "$probe" ] && [ -x "$build/app/lumora" ] || LUMORA_BUILD_DIR=$build "$top/scripts/build"

# The harness is copied, so that its tools are built here and not beside it.
tools=$work/harness
mkdir -p "$tools"
cp "$harness"/*.sh "$harness"/*.c "$harness"/*.py "$tools/"
cc -O2 -Wall -o "$tools/xlatency" "$tools/xlatency.c" -lX11 -lXtst
cc -O2 -Wall -o "$tools/mkpics" "$tools/mkpics.c" -ljpeg -lpng -ltiff -lm
pics=$work/pictures
declare -A path=([base]=bigb/big-base.jpg [prog]=bigp/big-prog.jpg [png]=bigpng/big.png [tif]=bigtif/big.tif)
if [ ! -s "$pics/bigtif/big.tif" ]; then
    nice bash "$tools/make-waits-pics.sh" "$pics"
    mkdir -p "$pics/bigtif"
    nice "$tools/mkpics" tiff 30000 20000 7 f0e614 "$pics/bigtif/big.tif.part"
    mv "$pics/bigtif/big.tif.part" "$pics/bigtif/big.tif"
fi

# measure FILE: "<width> <height> <decode ms> <peak KiB>" of one probe run.
measure() {
    /usr/bin/time -o "$work/peak" -f '%M' "$probe" "$1" >"$work/line" 2>/dev/null || echo "failed: $1" >&2
    printf '%s %s\n' "$(cut -f3-5 "$work/line" | tr '\t' ' ')" "$(tail -1 "$work/peak")"
}
baseline=$(measure "$top/tests/imaging/data/library/png_rgb8.png" | cut -d' ' -f4)
printf '\n## Decode alone (lumora-probe; baseline %d MiB)\n\n' $((baseline / 1024))
printf '| file | round | decode s | peak MiB | beyond baseline | beyond baseline and picture |\n|---|---|---|---|---|---|\n'
for round in $(seq "$rounds"); do
    for f in $files; do
        read -r width height ms kib < <(measure "$pics/${path[$f]}")
        beyond=$(((kib - baseline) / 1024))
        printf '| %s | %d | %.2f | %d | %d | %d |\n' "$(basename "${path[$f]}")" "$round" "$(awk -v ms="$ms" 'BEGIN { print ms / 1000 }')" \
            $((kib / 1024)) "$beyond" $((beyond - width * height * 4 / 1048576))
    done
done
[ "$peers" = 1 ] || exit 0

# Side by side: a private display, then the harness's "big" phase.
out=$work/run-$(date +%Y%m%d-%H%M%S)
mkdir -p "$out"
bash "$tools/display.sh" "$out/display" &
display=$!
trap 'kill $display 2>/dev/null; wait $display 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s "$out/display/env.sh" ] && break; sleep 0.1; done
# shellcheck disable=SC1091
. "$out/display/env.sh"
viewers="lumora qimgv nsxiv"
if [ -n "${LUMORA_BEFORE:-}" ]; then
    # The harness's second Lumora slot runs a program through nothp.py: here
    # that runs the other build instead.
    printf '#!/bin/sh\nexec %s "$@"\n' "$(readlink -f "$LUMORA_BEFORE")" >"$tools/nothp.py"
    chmod +x "$tools/nothp.py"
    viewers="$viewers lumora-nothp"
fi
bigfiles=$(for f in $files; do printf '%s ' "${path[$f]}"; done)
VIEWERS="lumora qimgv nsxiv" BIGVIEWERS=$viewers BIGFILES=$bigfiles NBIG=$rounds \
    bash "$tools/bench.sh" "$out" "$build/app/lumora" "$pics" big
python3 "$top/bench/huge-opens-table.py" "$out/results.tsv" ${LUMORA_BEFORE:+--before}
