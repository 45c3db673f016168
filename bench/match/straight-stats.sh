#!/usr/bin/env bash
# Straight shots: SEEDS seeded matches in "Juego" at each difficulty played by an input script
# that only ever shoots straight (press, no slide, hold past the full charge, release, and again
# as soon as the next striker stands), as a new player does; goals per match scored before the
# end, counted from the goal sounds in each run's trace.
# Usage: bench/match/straight-stats.sh [BUILD_DIR] [SEEDS]   (defaults: build/release, 20)
set -euo pipefail
build=${1:-build/release}
seeds=${2:-20}
headless="$build/bin/volandra-headless"
[[ -x $headless ]] || { echo "straight-stats: no $headless (build it first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# From the whistle (2 s): press at the screen's middle low on the table, release 1.2 s later;
# the next striker stands 1 s after the release.
awk 'BEGIN { for (t = 2.5; t < 400; t += 2.6) printf "%.2f press 540 420\n%.2f release\n", t, t + 1.2 }' \
    >"$work/script"
printf '| difficulty | matches | straight-shot goals per match |\n|---|---|---|\n'
for difficulty in 0 1 2; do
    total=0
    for seed in $(seq 1 "$seeds"); do
        trace="$work/trace-$difficulty-$seed.jsonl"
        "$headless" --scene Juego --seed "$seed" --prefs "$work/prefs-$difficulty-$seed.db" \
            --pref "dificultad_actual=$difficulty" --input "$work/script" --seconds 400 --quiet \
            --trace "$trace" >/dev/null
        goals=$(awk '/"clip":"gameover"/ { exit } /"clip":"gol"/ { g++ } END { print g + 0 }' "$trace")
        total=$((total + goals))
        rm -f "$trace"
    done
    awk -v d="$difficulty" -v n="$seeds" -v t="$total" 'BEGIN { printf "| %d | %d | %.2f |\n", d, n, t / n }'
done
