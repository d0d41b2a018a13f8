#!/usr/bin/env bash
# Command to effect during a decode: Next, Close, Open (its dialog, then the
# file chosen) and SIGTERM given a second into a 100-megapixel PNG's decode
# of several seconds, through the end-to-end walk tests/e2e/abandoning.sh
# under a private Xvfb; then the resident memory before the first picture
# and after Close, once after that walk and once after a stepping session
# through 24-megapixel pictures made here (bench/stepping-memory.sh).
# LUMORA_BEFORE=BINARY runs another build (say, main's) the same way, for
# before and after figures from one run. Read them as ratios: the machines
# are shared.
#   usage: bench/command-during-decode.sh [WORK_DIR]
# Settings: ROUNDS (2).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMORA_BUILD_DIR:-$top/build}
work=$(mkdir -p "${1:-${TMPDIR:-/tmp}/lumora-command-during-decode}" && cd "${1:-${TMPDIR:-/tmp}/lumora-command-during-decode}" && pwd)
[ -x "$build/app/lumora" ] || LUMORA_BUILD_DIR=$build "$top/scripts/build"
session=$top/tests/e2e/xvfb-session.sh

pictures=$work/stepping
if [ ! -s "$pictures/p6.jpg" ]; then
    mkdir -p "$pictures"
    for i in 1 2 3 4 5 6; do
        convert -size 6000x4000 gradient:"rgb($((i * 40)),20,90)"-"rgb(30,$((200 - i * 20)),160)" \
            -fill "rgb(200,$((i * 30)),40)" -draw "circle $((i * 800)),2000 $((i * 800 + 900)),2000" \
            -quality 90 "$pictures/p$i.jpg"
    done
fi

declare -A binaries=([lumora]=$build/app/lumora)
[ -n "${LUMORA_BEFORE:-}" ] && binaries[lumora-before]=$(readlink -f "$LUMORA_BEFORE")
printf '| build | round | decode ms | next ms | close ms | open dialog ms | open chosen ms | SIGTERM ms | MiB empty | MiB after Close | MiB after stepping and Close |\n'
printf '|---|---|---|---|---|---|---|---|---|---|---|\n'
for round in $(seq "${ROUNDS:-2}"); do
    for name in "${!binaries[@]}"; do
        walk=$(LUMORA_MEASURE_ONLY=1 "$session" "$top/tests/e2e/abandoning.sh" "${binaries[$name]}")
        stepping=$("$session" "$top/bench/stepping-memory.sh" "${binaries[$name]}" "$pictures")
        read -r decode next close dialog chosen term <<<"$(grep -o '[0-9]* ms' <<<"$walk" | tr -d ' ms' | tr '\n' ' ')"
        read -r empty closed <<<"$(grep '^resident:' <<<"$walk" | grep -o '[0-9]* MiB' | tr -d ' MiB' | tr '\n' ' ')"
        stepped=$(grep -o 'after Close [0-9]*' <<<"$stepping" | grep -o '[0-9]*$')
        printf '| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$name" "$round" "$decode" "$next" "$close" \
            "$dialog" "$chosen" "$term" "$empty" "$closed" "$stepped"
    done
done
