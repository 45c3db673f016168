#!/usr/bin/env bash
# Bot statistics: SEEDS seeded bot matches in "Juego" at each difficulty, each in a preferences
# file of its own, and a table per difficulty: goals per match (mean, min, max), the matches
# that ended without a goal, shots per match, the longest match in game seconds (from the
# scene's load to the game-over screen, the 3 s after the whistle included) and final scores.
# Usage: bench/match/bot-stats.sh [BUILD_DIR] [SEEDS]   (defaults: build/release, 20)
set -euo pipefail
build=${1:-build/release}
seeds=${2:-20}
headless="$build/bin/volandra-headless"
[[ -x $headless ]] || { echo "bot-stats: no $headless (build it first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '| difficulty | matches | goals per match mean | min | max | matches without a goal | shots per match | longest match, game s | final score mean | min | max |\n'
printf '|---|---|---|---|---|---|---|---|---|---|---|\n'
for difficulty in 0 1 2; do
    : >"$work/results"
    for seed in $(seq 1 "$seeds"); do
        line=$("$headless" --scene Juego --bot --seed "$seed" --prefs "$work/prefs-$difficulty-$seed.db" \
            --pref "dificultad_actual=$difficulty" 2>/dev/null | grep '^score ')
        # "score S goals G shots N frames F game_seconds T"
        echo "$line" | awk '{print $4, $2, $6, $10}' >>"$work/results"
    done
    awk -v d="$difficulty" '
        NR == 1 { gmin = gmax = $1; smin = smax = $2; tmax = $4 }
        { g += $1; s += $2; shots += $3; sinGol += ($1 == 0)
          if ($1 < gmin) gmin = $1; if ($1 > gmax) gmax = $1
          if ($2 < smin) smin = $2; if ($2 > smax) smax = $2
          if ($4 > tmax) tmax = $4 }
        END { printf "| %d | %d | %.2f | %d | %d | %d (%.0f %%) | %.1f | %.1f | %.1f | %d | %d |\n",
                     d, NR, g / NR, gmin, gmax, sinGol, 100 * sinGol / NR, shots / NR, tmax,
                     s / NR, smin, smax }
    ' "$work/results"
done
