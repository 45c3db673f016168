#!/usr/bin/env bash
# Replays verified per second per core, and memory per verifier: REPLAYS bot matches at medium
# recorded by volandra-headless --record-replay, all sent at once to a volandra-scores on loopback
# whose verifiers (one per core of CORES, the server and its verifiers pinned there) play each
# again; then each replay played by volandra-verify alone for its peak resident memory.
# Usage: bench/server/verify-throughput.sh [BUILD_DIR] [REPLAYS]  (defaults: build/release, 40)
#        CORES=LIST pins to those cores (taskset's list, default 4-7)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
replays=${2:-40}
cores=${CORES:-4-7}
bin="$build/bin"
for program in volandra-headless volandra-verify volandra-scores; do
  [[ -x $bin/$program ]] || { echo "verify-throughput: build $build first" >&2; exit 2; }
done
work=$(mktemp -d)
server=
trap '[[ -n $server ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
verifiers=$(taskset -c "$cores" nproc)

for seed in $(seq 1 "$replays"); do
  "$bin/volandra-headless" --quiet --scene Juego --bot --seed "$seed" --pref dificultad_actual=1 \
    --prefs "$work/prefs-$seed.sqlite" --record-replay "$work/$seed.vrpl" >"$work/$seed.line"
done

key=bench-key-0123456789abc
(umask 077; printf '%s\n' "$key" >"$work/key")
taskset -c "$cores" "$bin/volandra-scores" --listen 127.0.0.1:0 --db "$work/scores.db" \
  --key-file "$work/key" --adds-per-minute 0 --verifiers "$verifiers" \
  --verify-queue $((replays + 8)) >"$work/out" 2>"$work/err" &
server=$!
for _ in $(seq 100); do grep -q listening "$work/out" && break; sleep 0.05; done
base=$(sed -n 's/^listening on //p' "$work/out")

# Each replay's request, signed as the game signs it: MD5 of name, score and key.
for seed in $(seq 1 "$replays"); do
  score=$(awk '{ print $2 }' "$work/$seed.line")
  hash=$(printf '%s' "b$seed$score$key" | md5sum | cut -c1-32)
  echo "$seed $score $hash"
done >"$work/requests"

start=$(date +%s.%N)
while read -r seed score hash; do
  curl -s -o /dev/null -w '%{http_code}\n' --data-binary "@$work/$seed.vrpl" \
    -H 'Content-Type: application/octet-stream' \
    "$base/scores/replay.php?name=b$seed&score=$score&diff=1&hash=$hash" &
done <"$work/requests" >"$work/codes"
wait $(jobs -p | grep -v "^$server$") 2>/dev/null || true
end=$(date +%s.%N)
ok=$(grep -c '^200$' "$work/codes" || true)
((ok == replays)) || { echo "verify-throughput: $ok of $replays verified" >&2; sort "$work/codes" | uniq -c >&2; exit 1; }

peak=0
for seed in $(seq 1 "$replays"); do
  /usr/bin/time -f '%M' -o "$work/rss" "$bin/volandra-verify" "$work/$seed.vrpl" >/dev/null
  rss=$(cat "$work/rss")
  ((rss > peak)) && peak=$rss
done

awk -v n="$replays" -v s="$start" -v e="$end" -v c="$verifiers" -v peak="$peak" 'BEGIN {
  wall = e - s
  printf "| replays | verifiers (cores) | wall s | replays/s | replays/s per core | peak RSS per verifier |\n"
  printf "|---|---|---|---|---|---|\n"
  printf "| %d | %d | %.2f | %.1f | %.1f | %.1f MiB |\n", n, c, wall, n / wall, n / wall / c, peak / 1024
}'
