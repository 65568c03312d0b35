#!/usr/bin/env bash
# Every member of a host that tests/support/host_relays.h relays must be passed on by its relay,
# or a test watching one notification silently loses the program's answer to another.
# Usage: host_relays_test.sh SOURCE_DIR
set -u
src=${1:?source directory}
relays=$src/tests/support/host_relays.h
status=0
for host in rules/host.h dialogs/host.h mapview/host.h ai/host.h flow/host.h; do
  names=$(grep -oE 'virtual [^(~]*[ *&]([A-Za-z0-9_]+)\(' "$src/$host" | sed -E 's/.*[ *&]([A-Za-z0-9_]+)\($/\1/')
  [[ -n $names ]] || { echo "$host: no members found"; status=1; }
  for name in $names; do
    grep -q "next_\.$name(" "$relays" || { echo "$host: $name is not passed on by its relay"; status=1; }
  done
done
exit $status
