#!/usr/bin/env bash
# The layer check on small trees: an include of a higher folder fails naming its file and line
# (in a header too, and however the directive is indented or spaced), a lower or same-folder
# include passes, the setup program may use the platform only, production
# never includes the tests, tools or benchmarks, and no list
# of exceptions lets an upward include pass.
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

mkdir -p "$tree"/{engine,model,rules,install/setup,tools}
printf '#include "engine/a.h"\n#include "platform/p.h"\n' > "$tree/model/m.cpp"
printf '#include "model/m.h"\n#include "rules/r.h"\n' > "$tree/rules/r.cpp"
printf '#include "platform/p.h"\n' > "$tree/install/setup/s.cpp"
out=$(bash "$check" "$tree") || fail "a tree in order is refused: $out"

printf '// a comment\n#include <cstdint>\n#include "rules/r.h"\n' > "$tree/engine/e.cpp"
out=$(bash "$check" "$tree") && fail "an upward include passes"
[[ $out == *"engine/e.cpp:3: rules/r.h is above engine/"* ]] || fail "the refusal does not name file and line: $out"

rm "$tree/engine/e.cpp"
# An upward include in a header, indented, or with spaces or a tab after the "#".
for form in '#include "rules/r.h"' '  #include "rules/r.h"' '#  include "rules/r.h"' \
            '	#	include "rules/r.h"' '# include  "rules/r.h"'; do
  for file in engine/e.h engine/e.cpp; do
    printf '// a comment\n%s\n' "$form" > "$tree/$file"
    out=$(bash "$check" "$tree") && fail "an upward include passes in $file: $form"
    [[ $out == *"$file:2: rules/r.h is above engine/"* ]] || fail "refusal of $form in $file: $out"
    rm "$tree/$file"
  done
done
printf '#include "engine/a.h"\n' > "$tree/install/setup/s.cpp"
out=$(bash "$check" "$tree") && fail "the setup program may include the engine"
[[ $out == *"install/setup/s.cpp:1: engine/a.h"* ]] || fail "setup refusal: $out"

printf '#include "platform/p.h"\n' > "$tree/install/setup/s.cpp"
for outside in tests/support/h.h tools/gen/g.h bench/b.h; do
  printf '#include "%s"\n' "$outside" > "$tree/rules/r.cpp"
  out=$(bash "$check" "$tree") && fail "production may include $outside"
  [[ $out == *"rules/r.cpp:1: $outside is above rules/"* ]] || fail "refusal of $outside: $out"
done
printf '#include "model/m.h"\n' > "$tree/rules/r.cpp"
printf '#include "rules/r.h"\n' > "$tree/model/m.cpp"
printf 'model/m.cpp rules/r.h\n' > "$tree/tools/layers_pending.txt"
out=$(bash "$check" "$tree") && fail "a listed upward include passes"
[[ $out == *"model/m.cpp:1: rules/r.h is above model/"* ]] || fail "listed include: $out"
echo "ok"
