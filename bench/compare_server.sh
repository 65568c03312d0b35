#!/bin/bash
# Seconds per turn of a computer-only game, ours beside another open-source strategy game's server
# playing AI players only, so that the ratio is known. Ours: the self-play tool (seven seats: five
# European seats, the natives and the observer) on the full 256 x 256 map for TURNS turns. Theirs:
# Freeciv's server (Debian's freeciv-server, 3.0.x, installed in /usr/games), seven AI players on
# a map of the same size for TURNS turns without a client, turns ending at once (timeout -1),
# saving nothing. The other server is used only when it is installed; it is not among the
# project's packages. It refuses to run as the superuser, so as root it runs as an unprivileged
# user (PEER_USER, default "nobody"). Either side failing, or playing another number of turns than
# asked, fails the script: no ratio is printed from a run that did not happen.
# Usage: bench/compare_server.sh [GAME_DIR] [TURNS]   (GAME_DIR: build/run/game by default)
set -euo pipefail
game=${1:-build/run/game}
turns=${2:-100}
peer_user=${PEER_USER:-nobody}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "compare_server: $*" >&2
  exit 1
}

if [ ! -x "$game/tarvelon-selfplay" ]; then
  fail "no $game/tarvelon-selfplay: run 'make build-run' first"
fi
case "$turns" in
  ''|*[!0-9]*|0) fail "TURNS must be a whole number above 0, not '$turns'" ;;
esac

# Ours. The self-play tool plays while the game's turn is below --turns, and a game opens on
# turn 1: asking for TURNS + 1 plays TURNS turns, each printed as "turn T crc ...".
start=$(date +%s.%N)
"$game/tarvelon-selfplay" --seed 4418 --turns "$((turns + 1))" --seats 5 --natives 1 --world-size 256 \
  --dir "$work/ours" >"$work/ours.log" || fail "the self-play tool failed (exit $?); see its output:
$(tail -n 5 "$work/ours.log")"
end=$(date +%s.%N)
played=$(grep -c '^turn ' "$work/ours.log" || true)
[ "$played" = "$turns" ] || fail "the self-play tool played $played turns, not $turns"
ours=$(awk -v a="$start" -v b="$end" -v n="$played" 'BEGIN { print (b - a) / n }')
printf 'ours:   %d turns, %.3f s per turn\n' "$played" "$ours"

server=$(command -v freeciv-server || true)
[ -n "$server" ] || [ ! -x /usr/games/freeciv-server ] || server=/usr/games/freeciv-server
if [ -z "$server" ]; then
  echo "theirs: freeciv-server is not installed (Debian package freeciv-server); no comparison"
  exit 0
fi

# Theirs runs in a directory of its own, owned by the user it runs as.
peer=(env)
mkdir -p "$work/theirs"
if [ "$(id -u)" = 0 ]; then
  id "$peer_user" >/dev/null 2>&1 || fail "no user '$peer_user' to run the peer server as (set PEER_USER)"
  chown "$peer_user" "$work/theirs"
  chmod 755 "$work"
  peer=(runuser -u "$peer_user" --)
fi
cat >"$work/theirs/ai.serv" <<SERV
set minplayers 0
set aifill 7
set mapsize XYSIZE
set xsize 256
set ysize 256
set endturn $turns
set timeout -1
set autotoggle enabled
set autosaves ""
set scorelog disabled
start
SERV
start=$(date +%s.%N)
status=0
(cd "$work/theirs" && "${peer[@]}" "$server" --exit-on-end --quitidle 1 --read ai.serv \
   --saves "$work/theirs/saves" --log "$work/theirs/theirs.log" --debug 3 \
   </dev/null >"$work/theirs/out.log" 2>&1) || status=$?
end=$(date +%s.%N)
if [ "$status" != 0 ]; then
  fail "the peer server failed (exit $status); its last lines:
$(tail -n 5 "$work/theirs/out.log" "$work/theirs/theirs.log" 2>/dev/null)"
fi
# Its log at level 3 has a line for each turn it ends; it saves nothing, so that compressing
# saved games is not counted as playing.
last=$(grep -c 'End/start-turn server/ai activities' "$work/theirs/theirs.log" || true)
[ "$last" = "$turns" ] || fail "the peer server played ${last:-no} turns, not $turns; its last lines:
$(tail -n 5 "$work/theirs/out.log" "$work/theirs/theirs.log" 2>/dev/null)"
theirs=$(awk -v a="$start" -v b="$end" -v n="$turns" 'BEGIN { print (b - a) / n }')
printf 'theirs: %d turns, %.3f s per turn (%s)\n' "$turns" "$theirs" \
  "$("$server" --version 2>&1 | head -n 1)"
printf 'ratio ours / theirs: %.2f\n' "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')"
