#!/usr/bin/env bash
# Fuzzes one reader: fuzz/run-fuzzer.sh NAME SECONDS [BUILD_DIR [LIBFUZZER_FLAG...]]
# Seeds are the test fixtures; the growing corpus stays in $TMPDIR, and any
# crash input lands in fuzz/regressions/NAME/ to be committed. Extra flags go
# to libFuzzer, e.g. -fork=1 -ignore_crashes=1 -ignore_ooms=1 to keep going
# past a finding for the whole time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
name=$1
seconds=$2
build=${3:-$top/build-fuzz}
shift $(($# < 3 ? $# : 3))
"$top/scripts/setup" build fuzz
[ -f "$build/CMakeCache.txt" ] || CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DLUMORA_FUZZ=ON \
  -DLUMORA_SANITIZE=ON -DLUMORA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${LUMORA_JOBS:-2}" --target "fuzz_$name"
corpus=${TMPDIR:-/tmp}/lumora-fuzz-corpus/$name
mkdir -p "$corpus" "$top/fuzz/regressions/$name"
"$build/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2560 -malloc_limit_mb=2048 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$top/fuzz/regressions/$name/" "$@" "$corpus" "$top/tests/imaging/data" "$top/fuzz/regressions/$name"
