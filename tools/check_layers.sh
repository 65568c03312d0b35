#!/usr/bin/env bash
# Checks that every production folder includes only the folders beneath it. The order, bottom to
# top, is the one LAYERS.md writes down (and the architecture guide's Layout); a folder may include
# its own files and those of any folder listed before it. Prints each include that breaks the order as
# "file:line: folder/header.h is above folder/" and fails when there is one. No production file
# may include the tests, tools or benchmarks.
#
# Usage: check_layers.sh [source root]   (default: the checkout this script lives in)
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
order=(platform engine media model rules flow dialogs ai mapview app)
# The sound setup program is its own program on the platform layer.
setup_may=(platform)
# Folders no production file may include at all: the tests, tools and benchmarks stand on it.
never=(tests tools bench)

declare -A rank_by
for i in "${!order[@]}"; do rank_by[${order[$i]}]=$i; done

failures=0
check_file() {
  local file=$1 folder=$2 rank=$3
  local line=0 text target
  while IFS= read -r text; do
    line=$((line + 1))
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z_]+)/ ]] || continue
    target=${BASH_REMATCH[1]}
    local bad=0 outside
    for outside in "${never[@]}"; do [[ $target == "$outside" ]] && bad=1; done
    if (( bad )); then
      :
    elif [[ -z ${rank_by[$target]+x} ]]; then
      continue
    elif [[ $folder == install ]]; then
      bad=1
      local ok
      for ok in "${setup_may[@]}"; do [[ $target == "$ok" ]] && bad=0; done
    elif (( ${rank_by[$target]} > rank )); then
      bad=1
    fi
    if (( bad )); then
      local inc=${text#*\"}
      inc=${inc%%\"*}
      echo "$file:$line: $inc is above $folder/"
      failures=$((failures + 1))
    fi
  done < "$root/$file"
}

cd "$root" || exit 2
for folder in "${order[@]}" install; do
  [[ -d $folder ]] || continue
  if [[ $folder == install ]]; then rank=-1; else rank=${rank_by[$folder]}; fi
  while IFS= read -r file; do
    check_file "$file" "$folder" "$rank"
  done < <(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)
done

if (( failures )); then
  echo "$failures include(s) against the layer order (${order[*]})"
  exit 1
fi
echo "layer order kept: ${order[*]}"
