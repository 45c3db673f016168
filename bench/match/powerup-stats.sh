#!/usr/bin/env bash
# Power-up statistics of the built-in player: SEEDS seeded bot matches in "Juego" at each
# difficulty, each in a preferences file of its own, read back from their traces. Per match on
# average: boxes made, boxes hit by the bot's shots and boxes that expired; then the share of
# the bot's shots that hit a box and the share of boxes hit. (No extra ball ever meets a box:
# while one is in play the spawner makes none.)
# Usage: bench/match/powerup-stats.sh [BUILD_DIR] [SEEDS]   (defaults: build/release, 20)
set -euo pipefail
build=${1:-build/release}
seeds=${2:-20}
headless="$build/bin/volandra-headless"
[[ -x $headless ]] || { echo "powerup-stats: no $headless (build it first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '| difficulty | matches | shots | boxes made | hit by shots | expired | shots that hit a box | boxes hit |\n'
printf '|---|---|---|---|---|---|---|---|\n'
for difficulty in 0 1 2; do
    : >"$work/results"
    for seed in $(seq 1 "$seeds"); do
        trace="$work/trace-$difficulty-$seed.jsonl"
        line=$("$headless" --scene Juego --bot --seed "$seed" --prefs "$work/prefs-$difficulty-$seed.db" \
            --pref "dificultad_actual=$difficulty" --trace "$trace" 2>/dev/null | grep '^score ')
        # "score S goals G shots N frames F game_seconds T"
        shots=$(echo "$line" | awk '{print $6}')
        made=$(grep -c '"kind":"powerup".*"event":"spawn"\|"event":"spawn".*"kind":"powerup"' "$trace" || true)
        byShot=$(grep '"kind":"powerup"' "$trace" | grep '"event":"hit"' | grep -c '"ball_parent":"GeneradorAtacantes"' || true)
        expired=$(grep '"kind":"powerup"' "$trace" | grep -c '"event":"expire"' || true)
        echo "$shots $made $byShot $expired" >>"$work/results"
        rm -f "$trace"
    done
    awk -v d="$difficulty" '
        { s += $1; m += $2; hs += $3; e += $4 }
        END { printf "| %d | %d | %.1f | %.2f | %.2f | %.2f | %.1f%% | %.1f%% |\n",
                     d, NR, s / NR, m / NR, hs / NR, e / NR, s ? 100 * hs / s : 0, m ? 100 * hs / m : 0 }
    ' "$work/results"
done
