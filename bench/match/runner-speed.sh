#!/usr/bin/env bash
# The headless runner's speed natively and as WebAssembly under Node (scripts/web headless):
# the same SEEDS bot matches at medium, one process each, pinned to one core, and for each
# runner the wall time and the CPU time per match (the process's user and system time, start-up
# included; Node compiles the WebAssembly on threads of its own, which count in its CPU time)
# and the game seconds played per second of each. The web runner must be built first (scripts/web
# headless --help builds it).
# Usage: bench/match/runner-speed.sh [BUILD_DIR] [SEEDS]   (defaults: build/release, 10)
#        CORE=N pins to core N (default 6)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
seeds=${2:-10}
core=${CORE:-6}
native="$build/bin/volandra-headless"
web=build/web/bin/volandra-headless.js
[[ -x $native ]] || { echo "runner-speed: no $native (build it first)" >&2; exit 2; }
[[ -f $web ]] || { echo "runner-speed: no $web (scripts/web headless --help builds it)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '| runner | matches | wall per match, s | CPU per match, s | game s per wall s | game s per CPU s |\n'
printf '|---|---|---|---|---|---|\n'
for runner in native web; do
  cpu=0
  wall=0
  game=0
  for seed in $(seq 1 "$seeds"); do
    command=("$native")
    [ "$runner" = web ] && command=(node --no-experimental-fetch "$web")
    /usr/bin/time -f '%e %U %S' -o "$work/time" taskset -c "$core" "${command[@]}" --quiet \
      --scene Juego --bot --seed "$seed" --pref dificultad_actual=1 \
      --prefs "$work/$runner-$seed.sqlite" >"$work/result"
    # "score S goals G shots N frames F game_seconds T"
    game=$(awk -v sum="$game" '{ print sum + $10 }' "$work/result")
    wall=$(awk -v sum="$wall" '{ print sum + $1 }' "$work/time")
    cpu=$(awk -v sum="$cpu" '{ print sum + $2 + $3 }' "$work/time")
  done
  awk -v r="$runner" -v n="$seeds" -v wall="$wall" -v cpu="$cpu" -v game="$game" \
    'BEGIN { printf "| %s | %d | %.3f | %.3f | %.0f | %.0f |\n", r, n, wall / n, cpu / n, game / wall, game / cpu }'
done
