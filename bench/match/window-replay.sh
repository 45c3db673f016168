#!/usr/bin/env bash
# A match played in the window with a real pointer, played again: volandra under Xvfb (its own
# display), started in the lesson ("Ayuda") and sent into a match with the back key, as a
# player would; xdotool's mouse then shoots (press, slide, release), now and then clicks the
# advert banner's band and once resizes the window, until the match is over. The window logs the
# result line of the match it kept ("volandra: match replay: ..."); volandra-verify must print
# the same line for last-match.vrpl. Then "Play again" and a second match, the same way. Takes
# some five minutes of real time (the matches run at the wall clock's pace).
# Usage: bench/match/window-replay.sh [BUILD_DIR]   (default build/release); DISPLAY_NUMBER=N
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
display=:${DISPLAY_NUMBER:-93}
game="$build/bin/volandra"
verifier="$build/bin/volandra-verify"
[[ -x $game && -x $verifier ]] || { echo "window-replay: build $build first" >&2; exit 2; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
  { echo "window-replay: needs Xvfb and xdotool (scripts/setup)" >&2; exit 2; }
work=$(mktemp -d)
Xvfb "$display" -screen 0 1280x1920x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $game_pid $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=$display
sleep 1
"$game" --scene Ayuda --prefs "$work/prefs.sqlite" --no-vsync >"$work/window.log" 2>&1 &
game_pid=$!
sleep 8
window=$(xdotool search --name . | tail -1)
xdotool key --window "$window" Escape

# Shots until the window has kept `1` replays.
play_until() {
  local kept=$1 i=0 x y
  while [[ $(grep -c "match replay" "$work/window.log") -lt $kept && $i -lt 400 ]]; do
    i=$((i + 1))
    x=$((200 + (i * 37) % 140)); y=$((600 + (i * 53) % 200))
    xdotool mousemove --window "$window" $x $y mousedown 1
    for s in 1 2 3 4 5; do
      xdotool mousemove --window "$window" $((x + s * ((i % 3) - 1) * 6)) $y
      sleep 0.08
    done
    xdotool mouseup 1
    sleep 0.9
    if ((i % 7 == 0)); then xdotool mousemove --window "$window" 270 945 click 1; fi
    if ((i == 10)); then xdotool windowsize "$window" 600 1000; fi
  done
}

status=0
for match in 1 2; do
  play_until $match
  kept=$(grep "match replay" "$work/window.log" | sed -n "${match}p" | sed 's/.*match replay: //')
  cp "$work/last-match.vrpl" "$work/match-$match.vrpl"
  verified=$("$verifier" "$work/match-$match.vrpl" || true)
  bytes=$(stat -c %s "$work/match-$match.vrpl")
  printf 'match %d (%d bytes)\n  window:   %s\n  verifier: %s\n' $match "$bytes" "$kept" "$verified"
  [[ $kept == "$verified" ]] || status=1
  if ((match == 1)); then
    sleep 4  # the game-over screen; "Play again" at the size the window has now
    xdotool mousemove --window "$window" 300 859 click 1
    sleep 1
  fi
done
exit $status
