#!/usr/bin/env bash
# Every test of the test programs (tests/test_<folder>) starts through the test launcher, so no
# test is left that a crash of the leak checker's tracer can fail by chance.
# Usage (in the build directory): test_launcher_wiring_test.sh LAUNCHER
set -u
launcher=$1
fail() { echo "FAILED: $*"; exit 1; }

# Each test's command on a line of its own, its words joined by tabs.
tab=$'\t'
commands=$(ctest --show-only=json-v1 | tr -d '\n' | grep -oE '"command" *: *\[[^]]*\]' |
           sed -E 's/^"command" *: *\[ *"//; s/" *\]$//; s/" *, *"/\t/g') || fail "no tests listed"
program="[^$tab]*/tests/test_[a-z]+($tab|\$)"
programs=$(grep -cE "(^|$tab)$program" <<<"$commands")
launched=$(grep -cE "^${launcher//./\\.}$tab$program" <<<"$commands")
((programs > 0)) || fail "no test runs a test program"
((launched == programs)) || fail "$((programs - launched)) of $programs tests start without it"
echo "ok: $launched tests"
