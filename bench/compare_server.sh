#!/bin/bash
# Seconds per turn of a computer-only game, ours beside another open-source strategy game's
# server playing AI players only, so that the ratio is known. Ours: the self-play tool (seven
# seats: five European seats, the natives and the observer) on the full 256 x 256 map for 100
# turns. Theirs: Freeciv's server (Debian's freeciv-server, 3.0.x), seven AI players on a map of
# the same size for 100 turns without a client, turns ending at once (timeout -1). The other
# server is used only when it is installed; it is not among the project's packages.
# Usage: bench/compare_server.sh [GAME_DIR] [TURNS]   (GAME_DIR: build/run/game by default)
set -e
game=${1:-build/run/game}
turns=${2:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -x "$game/tarvelon-selfplay" ]; then
  echo "no $game/tarvelon-selfplay: run 'make build-run' first" >&2
  exit 1
fi
start=$(date +%s.%N)
"$game/tarvelon-selfplay" --seed 4418 --turns "$turns" --seats 5 --natives 1 --world-size 256 \
  --dir "$work/ours" >"$work/ours.log"
end=$(date +%s.%N)
played=$(grep -c '^turn ' "$work/ours.log" || true)
ours=$(awk -v a="$start" -v b="$end" -v n="$played" 'BEGIN { print (b - a) / n }')
printf 'ours:   %d turns, %.3f s per turn\n' "$played" "$ours"

server=$(command -v freeciv-server || true)
if [ -z "$server" ]; then
  echo "theirs: freeciv-server is not installed (Debian package freeciv-server); no comparison"
  exit 0
fi
cat >"$work/ai.serv" <<SERV
set minplayers 0
set aifill 7
set mapsize XYSIZE
set xsize 256
set ysize 256
set endturn $turns
set timeout -1
set autotoggle enabled
set saveturns 0
set scorelog disabled
start
SERV
start=$(date +%s.%N)
(cd "$work" && "$server" --exit-on-end --quitidle 5 --read ai.serv --saves "$work/saves" \
   --log "$work/theirs.log" --debug 1 </dev/null >/dev/null 2>&1) || true
end=$(date +%s.%N)
theirs=$(awk -v a="$start" -v b="$end" -v n="$turns" 'BEGIN { print (b - a) / n }')
printf 'theirs: %d turns, %.3f s per turn (%s)\n' "$turns" "$theirs" "$("$server" --version 2>/dev/null | head -n 1)"
printf 'ratio ours / theirs: %.2f\n' "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')"
