#!/bin/bash
# Processor time per turn of a computer-only game, ours beside another open-source strategy game's
# server playing AI players only, compared where the two games are alike: in the opening (turns 2
# to 10) and where each side holds about 17 and about 22 colonies (ours: the European seats'
# colonies; theirs: every player's cities). A turn's cost follows what there is to play, so the
# turns are matched by that count, not by number.
#
# Ours: the self-play tool (five European seats, the natives and the observer, seed 4418, the
# hardest level, 4) on the full 256 x 256 map to turn TURNS; after each turn it prints the
# processor time the turn took and the colonies ("cost of turn T: cpu M ms, C colonies").
# Theirs: Freeciv's server (Debian's freeciv-server, 3.0.x, in /usr/games), six AI players (as
# many as our seats that play) at the hard level on a map of the same size, with fixed game and
# map seeds, turns ending at once (timeout -1), saving nothing, its score log giving the cities
# of each turn. It listens on 127.0.0.1 only, on a free port, and announces nothing on the LAN.
# Its processor time is read from /proc as each turn begins, so that its start and map making
# are not counted. Processor time (user and system) is what is compared: what else the machine
# runs moves it far less than it moves wall-clock time.
#
# The other server is used only when it is installed; it is not among the project's packages.
# It refuses to run as the superuser, so as root it runs as an unprivileged user (PEER_USER,
# default "nobody"). Either side failing, playing fewer turns than asked or never reaching a
# count fails the script: no ratio is printed from a run that did not happen.
# Usage: bench/compare_server.sh [GAME_DIR] [TURNS] [PEER_TURNS]
#   GAME_DIR: build/run/game by default; TURNS: our last turn (default 110: seed 4418 holds 22
#   colonies from turn 94); PEER_TURNS: the peer's turns (default 40: it holds 22 cities from
#   turn 33).
set -euo pipefail
game=${1:-build/run/game}
turns=${2:-110}
peer_turns=${3:-40}
peer_user=${PEER_USER:-nobody}
seed=4418
work=$(mktemp -d)
ours_pid=
trap '[ -z "$ours_pid" ] || kill "$ours_pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "compare_server: $*" >&2
  exit 1
}

if [ ! -x "$game/tarvelon-selfplay" ]; then
  fail "no $game/tarvelon-selfplay: run 'make build-run' first"
fi
for n in "$turns" "$peer_turns"; do
  case "$n" in
    ''|*[!0-9]*|0|1) fail "TURNS and PEER_TURNS must be whole numbers above 1, not '$n'" ;;
  esac
done

# The windows: the opening by turn, then two counts, each taken as the turns whose count lies
# within one of it.
targets=(17 22)

# Ours, played while the peer plays, so that both see the same load on the machine. The tool
# plays while the game's turn is below --turns, from the opening turn 0: asking for TURNS + 1
# plays turns 0 to TURNS. Lines "turn count cpu_ms" go to ours.txt.
"$game/tarvelon-selfplay" --seed "$seed" --turns "$((turns + 1))" --seats 5 --natives 1 --difficulty 4 \
  --world-size 256 --dir "$work/ours" >"$work/ours.log" 2>&1 &
ours_pid=$!
finish_ours() {
  local status=0
  wait "$ours_pid" || status=$?
  ours_pid=
  [ "$status" = 0 ] || fail "the self-play tool failed (exit $status); see its output:
$(tail -n 5 "$work/ours.log")"
  sed -n 's/^cost of turn \([0-9]*\): cpu \([0-9]*\) ms, \([0-9]*\) colonies$/\1 \3 \2/p' "$work/ours.log" >"$work/ours.txt"
  local played
  played=$(awk 'END { print NR ? $1 : -1 }' "$work/ours.txt")
  [ "$played" = "$turns" ] || fail "the self-play tool played to turn $played, not $turns"
}

server=$(command -v freeciv-server || true)
[ -n "$server" ] || [ ! -x /usr/games/freeciv-server ] || server=/usr/games/freeciv-server
if [ -z "$server" ]; then
  finish_ours
  echo "theirs: freeciv-server is not installed (Debian package freeciv-server); no comparison"
  awk '$1 >= 1 { t += $3; n++ } END { printf "ours: %d turns, %.3f s of processor time per turn\n", n, t / n / 1000 }' \
    "$work/ours.txt"
  exit 0
fi

# A port nothing listens on, on the loopback interface.
free_port() {
  local p
  for ((p = 20000 + RANDOM % 20000; p < 65000; p += 7)); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return
    fi
  done
  fail "no free port on 127.0.0.1"
}

peer=(env)
chmod 755 "$work"
if [ "$(id -u)" = 0 ]; then
  id "$peer_user" >/dev/null 2>&1 || fail "no user '$peer_user' to run the peer server as (set PEER_USER)"
  peer=(runuser -u "$peer_user" --)
fi

# The peer's game, played once to PEER_TURNS. Its log at level 3 has a line for each turn it
# begins ("End/start-turn server/ai activities"): at each such line the server's processor
# time (user and system, from /proc) is read, so that a turn's time is that between the line
# of its beginning and the next one, its start and map making left out. Its score log gives
# the cities.
dir=$work/theirs
mkdir -p "$dir"
[ "${peer[0]}" = env ] || chown "$peer_user" "$dir"
cat >"$dir/ai.serv" <<SERV
set minplayers 0
set aifill 6
set mapsize XYSIZE
set xsize 256
set ysize 256
set gameseed $seed
set mapseed $seed
set endturn $peer_turns
set timeout -1
set autotoggle enabled
set autosaves ""
set scorelog enabled
hard
start
SERV
chmod 644 "$dir/ai.serv"
port=$(free_port)
(cd "$dir" && exec "${peer[@]}" "$server" --exit-on-end --quitidle 1 --read ai.serv \
   --bind 127.0.0.1 --port "$port" --Announce none \
   --saves "$dir/saves" --log "$dir/theirs.log" --debug 3 </dev/null >"$dir/out.log" 2>&1) &
lead=$!
# The server itself: the started process, or the child that runuser starts.
spid=
for ((i = 0; i < 500; ++i)); do
  [ -z "$spid" ] || break
  if [ "$(readlink "/proc/$lead/exe" 2>/dev/null)" = "$(readlink -f "$server")" ]; then
    spid=$lead
  else
    for c in $(cat "/proc/$lead/task/$lead/children" 2>/dev/null); do
      [ "$(readlink "/proc/$c/exe" 2>/dev/null)" = "$(readlink -f "$server")" ] && spid=$c
    done
  fi
  [ -n "$spid" ] || sleep 0.01
done
[ -n "$spid" ] || { kill "$lead" 2>/dev/null; fail "the peer server did not start"; }
tick=$(getconf CLK_TCK 2>/dev/null || echo 100)
tail --pid="$spid" -n +1 -F "$dir/theirs.log" 2>/dev/null | while IFS= read -r line; do
  case $line in
    *'End/start-turn server/ai activities'*)
      read -r -a stat <"/proc/$spid/stat" || break
      echo "$((stat[13] + stat[14]))" ;;
  esac
done >"$dir/ticks.txt" || true
status=0
wait "$lead" || status=$?
if [ "$status" != 0 ]; then
  fail "the peer server failed (exit $status); its last lines:
$(tail -n 5 "$dir/out.log" "$dir/theirs.log" 2>/dev/null)"
fi
last=$(grep -c 'End/start-turn server/ai activities' "$dir/theirs.log" || true)
[ "$last" = "$peer_turns" ] || fail "the peer server played ${last:-no} turns, not $peer_turns; its last lines:
$(tail -n 5 "$dir/out.log" "$dir/theirs.log" 2>/dev/null)"
[ "$(wc -l <"$dir/ticks.txt")" = "$peer_turns" ] || fail "the peer's processor time was read at $(wc -l <"$dir/ticks.txt") turns, not $peer_turns"
# "turn cities cpu_ms" for turns 1 .. PEER_TURNS - 1 (the last turn has no next beginning). The
# score log: "tag N cities" names the tag, "data TURN TAG PLAYER VALUE" its values; those
# logged for turn T + 1 are those at the end of turn T.
awk -v tick="$tick" 'FNR == NR { t[FNR] = $1; next }
     $1 == "tag" && $3 == "cities" { tag = $2 }
     $1 == "data" && $3 == tag && $2 >= 2 { c[$2 - 1] += $5 }
     END { for (n = 1; n < length(t); ++n) printf "%d %d %d\n", n, c[n] + 0, (t[n + 1] - t[n]) * 1000 / tick }' \
  "$dir/ticks.txt" "$dir/freeciv-score.log" >"$work/theirs.txt"

# The turns of a window in a "turn count ..." file: the opening, or the turns whose count lies
# within one of the target. Prints "first last mean_count", or nothing.
window() {
  local file=$1 target=$2
  if [ "$target" = opening ]; then
    awk '$1 >= 2 && $1 <= 10 { if (!a) a = $1; b = $1; n++; c += $2 } END { if (n) printf "%d %d %.1f\n", a, b, c / n }' "$file"
  else
    awk -v t="$target" '$2 >= t - 1 && $2 <= t + 1 { if (!a) a = $1; b = $1; n++; c += $2 }
         END { if (n) printf "%d %d %.1f\n", a, b, c / n }' "$file"
  fi
}

finish_ours
printf '%-18s %-28s %-28s %s\n' window "ours: turns, count, s/turn" "theirs: turns, count, s/turn" "ours / theirs"
product=1
windows=0
for target in opening "${targets[@]}"; do
  read -r oa ob oc < <(window "$work/ours.txt" "$target") ||
    fail "ours never held $target colonies (give more TURNS than $turns)"
  read -r ta tb tc < <(window "$work/theirs.txt" "$target") ||
    fail "theirs never held $target cities in $peer_turns turns"
  [ "$tb" -lt "$((peer_turns - 1))" ] || fail "the peer's window for $target reaches its last turns; give more PEER_TURNS"
  ours=$(awk -v a="$oa" -v b="$ob" '$1 >= a && $1 <= b { t += $3; n++ } END { print t / n / 1000 }' "$work/ours.txt")
  theirs=$(awk -v a="$ta" -v b="$tb" '$1 >= a && $1 <= b { t += $3; n++ } END { print t / n / 1000 }' "$work/theirs.txt")
  awk -v t="$theirs" 'BEGIN { exit !(t > 0) }' || fail "the peer's window for $target took no processor time"
  ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')
  label=$([ "$target" = opening ] && echo "turns 2-10" || echo "about $target")
  printf '%-18s %-28s %-28s %.2f\n' "$label" "$oa-$ob, $oc, $(printf '%.3f' "$ours")" \
    "$ta-$tb, $tc, $(printf '%.3f' "$theirs")" "$ratio"
  product=$(awk -v p="$product" -v r="$ratio" 'BEGIN { print p * r }')
  windows=$((windows + 1))
done
echo "theirs: $("$server" --version 2>&1 | head -n 1)"
printf 'ratio ours / theirs at matched counts (geometric mean of the windows): %.2f\n' \
  "$(awk -v p="$product" -v n="$windows" 'BEGIN { print p ^ (1 / n) }')"
