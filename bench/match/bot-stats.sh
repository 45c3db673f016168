#!/usr/bin/env bash
# Bot statistics: SEEDS seeded bot matches in "Juego" at each difficulty, each in a preferences
# file of its own, and a table of goals per match and final scores (mean, min, max).
# Usage: bench/match/bot-stats.sh [BUILD_DIR] [SEEDS]   (defaults: build/release, 20)
set -euo pipefail
build=${1:-build/release}
seeds=${2:-20}
headless="$build/bin/volandra-headless"
[[ -x $headless ]] || { echo "bot-stats: no $headless (build it first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '| difficulty | matches | goals per match mean | min | max | final score mean | min | max |\n'
printf '|---|---|---|---|---|---|---|---|\n'
for difficulty in 0 1 2; do
    : >"$work/results"
    for seed in $(seq 1 "$seeds"); do
        line=$("$headless" --scene Juego --bot --seed "$seed" --prefs "$work/prefs-$difficulty-$seed.db" \
            --pref "dificultad_actual=$difficulty" 2>/dev/null | grep '^score ')
        # "score S goals G shots N frames F game_seconds T"
        echo "$line" | awk '{print $4, $2}' >>"$work/results"
    done
    awk -v d="$difficulty" '
        NR == 1 { gmin = gmax = $1; smin = smax = $2 }
        { g += $1; s += $2
          if ($1 < gmin) gmin = $1; if ($1 > gmax) gmax = $1
          if ($2 < smin) smin = $2; if ($2 > smax) smax = $2 }
        END { printf "| %d | %d | %.2f | %d | %d | %.1f | %d | %d |\n", d, NR, g / NR, gmin, gmax, s / NR, smin, smax }
    ' "$work/results"
done
