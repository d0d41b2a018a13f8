#!/usr/bin/env bash
# What colour management costs at decode, side by side in one run (read the
# table as ratios; the machine may be shared):
#   plain / sRGB-tagged JPEG: this build against BASE_PROBE, a lumora-probe
#     built from the code before colour management (target: at most 1.02x);
#   Adobe RGB-tagged JPEG against the same JPEG without a profile, this build
#     (target: at most 2x).
#   usage: bench/colour-decode.sh BASE_PROBE [CORPUS_DIR]
# The 24 MP photo comes from the shared benchmark corpus (made if missing);
# the tagged copies are the same JPEG data with an ICC profile inserted.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
base=${1:?usage: bench/colour-decode.sh BASE_PROBE [CORPUS_DIR]}
corpus=${2:-/tmp/lumora-corpus}
harness=${LUMORA_SHARED_BENCH:-$top/../shared/bench}
build=${LUMORA_BUILD_DIR:-$top/build}
probe=$build/tools/lumora-probe
icc=/usr/share/color/icc/ghostscript
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -x "$probe" ] || LUMORA_BUILD_DIR=$build "$top/scripts/build"
[ -f "$corpus/photo-6000x4000-q90.jpg" ] || nice "$harness/make-corpus.sh" "$corpus"
photo=$corpus/photo-6000x4000-q90.jpg
jpegtran -copy none -outfile "$work/plain.jpg" "$photo"
jpegtran -copy none -icc "$icc/srgb.icc" -outfile "$work/srgb.jpg" "$photo"
jpegtran -copy none -icc "$icc/a98.icc" -outfile "$work/adobe.jpg" "$photo"

# Each run decodes three times in one process, so start-up weighs little.
runs=${RUNS:-10}
hyperfine --warmup 1 --runs "$runs" --style basic --export-markdown "$work/table.md" \
  -n "plain, before" "$base $work/plain.jpg -n 3 -q" \
  -n "plain, now" "$probe $work/plain.jpg -n 3 -q" \
  -n "sRGB, before" "$base $work/srgb.jpg -n 3 -q" \
  -n "sRGB, now" "$probe $work/srgb.jpg -n 3 -q" \
  -n "Adobe RGB, now" "$probe $work/adobe.jpg -n 3 -q"
cat "$work/table.md"
