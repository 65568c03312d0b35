#!/bin/bash
# The strength table (`make strength`): the self-play tool plays the fixed set of 32 seeds at
# the difficulties 0, 2 and 4 for 150 turns each, several games at a time, and the table
# program sums the runs up in OUT/strength.md with one row per game in OUT/strength-seeds.csv.
# Usage: tools/strength.sh GAME_DIR OUT JOBS [TURNS]
set -e
game=$(cd "$1" && pwd)
out=$2
jobs=${3:-4}
turns=${4:-150}
seeds=(1001 1002 1003 1004 1005 1006 1007 1008 1009 1010 1011 1012 1013 1014 1015 1016
       1017 1018 1019 1020 1021 1022 1023 1024 1025 1026 1027 1028 1029 1030 1031 1032)
difficulties=(0 2 4)

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
for d in "${difficulties[@]}"; do
  for s in "${seeds[@]}"; do echo "$d $s"; done
done | GAME="$game" OUT="$out" TURNS="$turns" xargs -P "$jobs" -n 2 sh -c '
  dir="$OUT/d$1/s$2"
  mkdir -p "$dir"
  if "$GAME/tarvelon-selfplay" --seed "$2" --turns "$TURNS" --difficulty "$1" --dir "$dir" >"$dir/run.log" 2>&1
  then echo "difficulty $1 seed $2: $(tail -n 1 "$dir/run.log")"
  else echo "difficulty $1 seed $2 FAILED: $(tail -n 1 "$dir/run.log")"
  fi' sh
"$game/tarvelon-strength" "$out"
echo "Written: $out/strength.md and $out/strength-seeds.csv"
