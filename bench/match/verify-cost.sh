#!/usr/bin/env bash
# What a replay costs: SEEDS bot matches at medium and SEEDS matches of a scripted finger (a
# press, a slide and a release every two seconds, and a move on every frame in between, the most
# a touch player records) recorded by volandra-headless --record-replay, each played again by
# volandra-verify pinned to one core; per kind of player, the replay's size and the verifier's
# CPU time per match (user and system time, start-up included) and per 105 game seconds.
# Usage: bench/match/verify-cost.sh [BUILD_DIR] [SEEDS]   (defaults: build/release, 10)
#        CORE=N pins to core N (default 6)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
seeds=${2:-10}
core=${CORE:-6}
runner="$build/bin/volandra-headless"
verifier="$build/bin/volandra-verify"
[[ -x $runner && -x $verifier ]] || { echo "verify-cost: build $build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The finger: at 60 frames a second, a move on every frame while it is down.
awk 'BEGIN {
  for (shot = 0; shot < 60; ++shot) {
    at = 3 + 2 * shot; x = 440 + (shot * 37) % 200
    printf "%.4f press %d 300\n", at, x
    for (f = 1; f < 72; ++f) printf "%.4f move %d %d\n", at + f / 60, x + f / 2, 300 + f / 4
    printf "%.4f release\n", at + 1.2
  }
}' >"$work/touch.txt"

printf '| player | matches | game s per match | replay bytes (largest) | verifier CPU per match, s | CPU per 105 game s, s |\n'
printf '|---|---|---|---|---|---|\n'
for player in bot touch; do
  cpu=0
  game=0
  largest=0
  for seed in $(seq 1 "$seeds"); do
    how=(--scene Juego --bot)
    [ "$player" = touch ] && how=(--scene Juego --input "$work/touch.txt")
    "$runner" --quiet "${how[@]}" --seed "$seed" --pref dificultad_actual=1 \
      --prefs "$work/$player-$seed.sqlite" --record-replay "$work/replay" >"$work/recorded"
    /usr/bin/time -f '%U %S' -o "$work/time" taskset -c "$core" "$verifier" "$work/replay" \
      >"$work/verified"
    cmp -s "$work/recorded" "$work/verified" ||
      { echo "verify-cost: $player seed $seed verified to another result" >&2; exit 1; }
    size=$(stat -c %s "$work/replay")
    ((size > largest)) && largest=$size
    # "score S goals G shots N frames F game_seconds T"
    game=$(awk -v sum="$game" '{ print sum + $10 }' "$work/verified")
    cpu=$(awk -v sum="$cpu" '{ print sum + $1 + $2 }' "$work/time")
  done
  awk -v p="$player" -v n="$seeds" -v cpu="$cpu" -v game="$game" -v big="$largest" \
    'BEGIN { printf "| %s | %d | %.1f | %d | %.3f | %.3f |\n", p, n, game / n, big, cpu / n, cpu / game * 105 }'
done
