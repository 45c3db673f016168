#!/usr/bin/env bash
# Replays verified per second through PostgreSQL's job table, by 1 and by 3 verify-worker
# processes (one verifier each) on a throwaway cluster (scripts/pg-cluster, fsync on):
#   - light: the test verifier's "score N" replays, a process started and ended per job with no
#     match to play: what the table, the workers and a verifier's start cost per job;
#   - real: a bot match recorded by volandra-headless and played again by volandra-verify.
# The jobs are queued in the table first, then the workers started and timed until none waits.
# Usage: bench/server/verify-workers.sh [BUILD_DIR] [LIGHT_JOBS] [REAL_JOBS]
#        (defaults: build/release, 2000, 60); CORES=LIST pins everything to those cores
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/release}")
light=${2:-2000}
real=${3:-60}
scores="$build/bin/volandra-scores"
hostile="$build/tests/support/hostile-verifier"
for program in "$scores" "$hostile" "$build/bin/volandra-headless" "$build/bin/volandra-verify"; do
  [[ -x $program ]] || { echo "verify-workers: $program is not built" >&2; exit 2; }
done
pin=()
[[ -n ${CORES:-} ]] && pin=(taskset -c "$CORES")
work=$(mktemp -d)
cluster=""
workers=()
cleanup() {
  for pid in "${workers[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [[ -n $cluster ]] && scripts/pg-cluster stop "$cluster" >/dev/null 2>&1 || true
  # What the workers said beyond their start and stop lines.
  grep -v -e 'verify-worker: ' -e 'stopping on' "$work/workers.log" 2>/dev/null | tail -5 >&2 || true
  rm -rf "$work"
}
trap cleanup EXIT

started=$(scripts/pg-cluster start --watch $$)
cluster=$(sed -n 1p <<<"$started")
base=$(sed -n 2p <<<"$started")
socket="${base#*host=}"
socket="${socket%%&*}"
sql() { psql -X -q -t -A -h "$socket" -U postgres -d "$1" -c "$2"; }

"$build/bin/volandra-headless" --quiet --scene Juego --bot --seed 4 --pref dificultad_actual=1 \
  --prefs "$work/prefs.sqlite" --record-replay "$work/match.vrpl" >"$work/result"
match_score=$(awk '{print $2}' "$work/result")
# The test verifier reads the word after a replay's 38-byte head.
head -c 38 "$work/match.vrpl" >"$work/light.vrpl"

# run KIND JOBS WORKERS VERIFIER REPLAY SCORE: prints one row of the table.
round=0
run() {
  local kind=$1 jobs=$2 count=$3 verifier=$4 replay=$5 score=$6
  round=$((round + 1))
  local db="bench_$round"
  sql postgres "CREATE DATABASE $db" >/dev/null
  local url="postgresql:///$db?host=$socket&user=postgres"
  # Any command that opens the store makes the tables.
  "$scores" admin --db "$url" list >/dev/null
  local hex
  hex=$(od -An -v -tx1 "$replay" | tr -d ' \n')
  sql "$db" "INSERT INTO verification_jobs
      (replay, replay_digest, difficulty, name, claimed_score, client_address)
    SELECT r || convert_to(CASE WHEN '$kind' = 'light' THEN 'score ' || ($score + i) ELSE '' END,
                           'UTF8'),
           sha256(r), 1, 'player ' || i,
           CASE WHEN '$kind' = 'light' THEN $score + i ELSE $score END, '192.0.2.1'
    FROM generate_series(1, $jobs) AS i, (SELECT decode('$hex', 'hex') AS r) AS replay" >/dev/null
  local start end
  start=$(date +%s.%N)
  workers=()
  for _ in $(seq 1 "$count"); do
    "${pin[@]}" "$scores" verify-worker --db "$url" --verifier "$verifier" --verifiers 1 \
      --verify-memory-mb 0 2>>"$work/workers.log" &
    workers+=($!)
  done
  while [[ $(sql "$db" "SELECT count(*) FROM verification_jobs WHERE state = 'waiting'") != 0 ]]; do
    sleep 0.05
  done
  end=$(date +%s.%N)
  for pid in "${workers[@]}"; do kill -TERM "$pid"; done
  wait "${workers[@]}" 2>/dev/null || true
  workers=()
  local verified
  verified=$(sql "$db" "SELECT count(*) FROM scores WHERE verified")
  awk -v kind="$kind" -v jobs="$jobs" -v n="$count" -v s="$start" -v e="$end" -v ok="$verified" \
    'BEGIN { printf "| %s | %d | %d | %d | %.2f | %.1f |\n", kind, n, jobs, ok, e - s, jobs / (e - s) }'
}

printf '| replays | workers | jobs | verified | seconds | jobs per second |\n'
printf '|---|---|---|---|---|---|\n'
run light "$light" 1 "$hostile" "$work/light.vrpl" 1000
run light "$light" 3 "$hostile" "$work/light.vrpl" 1000
run real "$real" 1 "$build/bin/volandra-verify" "$work/match.vrpl" "$match_score"
run real "$real" 3 "$build/bin/volandra-verify" "$work/match.vrpl" "$match_score"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)${CORES:+, pinned to $CORES}"
