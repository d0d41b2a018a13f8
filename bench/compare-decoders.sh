#!/usr/bin/env bash
# Decodes the shared benchmark corpus through lumora-probe (CxImage) side by
# side with the bare libraries and the peer decoders, in one interleaved run,
# and prints the harness's tables and, per file, our in-process decode time
# against the fastest other decoder; read it as ratios between columns.
#   usage: bench/compare-decoders.sh [CORPUS_DIR] [RESULTS_DIR]
# The harnesses live in the shared bench folder (LUMORA_SHARED_BENCH, default
# shared/bench beside the checkout or beside the folder of worktrees); the
# corpus is made there if missing and is never committed.
# ONLY=<part of a file name> limits the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
harness=${LUMORA_SHARED_BENCH:-}
for candidate in "$top/../shared/bench" "$top/../../shared/bench"; do
  [ -z "$harness" ] && [ -x "$candidate/compare.sh" ] && harness=$candidate
done
[ -n "$harness" ] || { echo "no shared bench folder: set LUMORA_SHARED_BENCH" >&2; exit 1; }
corpus=${1:-/tmp/lumora-corpus}
results=${2:-${TMPDIR:-/tmp}/lumora-imaging-bench}
build=${LUMORA_BUILD_DIR:-$top/build}
export BIN=${BIN:-${TMPDIR:-/tmp}/lumora-imaging-bench-bin}

[ -x "$build/tools/lumora-probe" ] || LUMORA_BUILD_DIR=$build "$top/scripts/build"
[ -x "$BIN/libdecode" ] || "$harness/build.sh" "$BIN"
[ -f "$corpus/photo-6000x4000-q90.jpg" ] || nice "$harness/make-corpus.sh" "$corpus"

# Every corpus file must decode through the probe before any timing.
mapfile -t pictures < <(find "$corpus" -maxdepth 1 -type f -name "*${ONLY:-}*" ! -name MD5SUMS | sort)
"$build/tools/lumora-probe" "${pictures[@]}" | cut -f1-4

mkdir -p "$results"
EXTRA="ours=$build/tools/lumora-probe {}" INPROC=${INPROC:-"lib qt pil ours"} \
  "$harness/compare.sh" "$corpus" "$results"
run=$(ls -td "$results"/run-* | head -n 1)
python3 "$top/bench/decoder-ratios.py" "$run"
