#!/usr/bin/env bash
# The test launcher on a stand-in test program that behaves as told, run after run: a run that
# got to its end (GoogleTest's closing summary, or the whole listing of the tests) and whose only
# fault is the leak checker's tracer crash is run once more and the second run stands; a failed
# test, a leak report, a sanitizer error or failed check, or a run cut short (the program's fatal
# error, an exit in a test) fails at once, with or without the crash, and so does a run that ends
# with status 0 before GoogleTest's normal end; the output, the errors, the arguments and a crash
# pass through as they are, and a listing run again is passed on once.
# Usage: test_launcher_test.sh LAUNCHER
set -u
launcher=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

# The stand-in: run N does the Nth word of $PLAN (the last word for every later run).
cat >"$dir/program" <<'EOF'
#!/usr/bin/env bash
runs=$(($(cat "$RUNS" 2>/dev/null || echo 0) + 1))
echo "$runs" >"$RUNS"
plan=($PLAN)
what=${plan[runs - 1]:-${plan[-1]}}
# As GoogleTest does: the file TEST_PREMATURE_EXIT_FILE names is made at the start and removed
# at the normal end (after the summary, or the listing and its file), not by a run cut short.
[[ $what == plain ]] || echo 0 >"$TEST_PREMATURE_EXIT_FILE"
ended() { rm -f "$TEST_PREMATURE_EXIT_FILE"; }
running() {
  echo "[==========] Running 1 test from 1 test suite."
  echo "[ RUN      ] Suite.Test"
}
ran() { echo "[==========] 1 test from 1 test suite ran. (12 ms total)"; }
summary() {
  running
  echo "[       OK ] Suite.Test (12 ms)"
  ran
  echo "[  PASSED  ] 1 test."
}
passed() { summary; ended; }
failed() { echo "[  FAILED  ] Suite.Test"; ended; }
# The summary as GoogleTest colours it when asked to.
coloured() {
  running
  printf '\033[0;32m[       OK ] \033[mSuite.Test (12 ms)\n'
  printf '\033[0;32m[==========] \033[m1 test from 1 test suite ran. (12 ms total)\n'
  printf '\033[0;32m[  PASSED  ] \033[m1 test.\n'
  ended
}
skipped() {
  running
  echo "[  SKIPPED ] Suite.Test (0 ms)"
  ran
  echo "[  PASSED  ] 0 tests."
  echo "[  SKIPPED ] 1 test, listed below:"
  echo "[  SKIPPED ] Suite.Test"
  ended
}
# The listing, and its file when GTEST_OUTPUT asks for one, written after the whole list.
list() {
  printf 'Suite.\n  First\n  Second\n'
  [[ ${GTEST_OUTPUT:-} == json:* ]] &&
    printf '{\n  "tests": 2,\n  "testsuites": [\n  ]\n}\n' >"${GTEST_OUTPUT#json:}"
  ended
}
tracer() {
  echo "Tracer caught signal 11: addr=0x0 pc=0x7f3a5c2e1d10 sp=0x7f3a4bdfed00" >&2
  echo "==4242==LeakSanitizer has encountered a fatal error." >&2
  echo "==4242==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)" >&2
}
leak() {
  echo "==4242==ERROR: LeakSanitizer: detected memory leaks" >&2
  echo "Direct leak of 8 byte(s) in 1 object(s) allocated from:" >&2
}
asan() { echo "==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020000010" >&2; }
check() {
  echo "==4242==AddressSanitizer: CHECK failed: asan_allocator.cpp:188 \"((x)) == ((2))\"" >&2
}
ubsan() { echo "model/thing.cpp:40:7: runtime error: signed integer overflow" >&2; }
case $what in
  pass) passed; exit 0 ;;
  tracer) passed; tracer; exit 1 ;;
  assert) failed; exit 1 ;;
  assert+tracer) failed; tracer; exit 1 ;;
  leak) passed; leak; exit 1 ;;
  leak+tracer) passed; leak; tracer; exit 1 ;;
  asan) asan; exit 1 ;;
  asan+tracer) asan; tracer; exit 1 ;;
  ubsan) ubsan; exit 1 ;;
  ubsan+tracer) ubsan; tracer; exit 1 ;;
  segv) kill -s SEGV $$ ;;
  # A test that dies while a child program it started shows the tracer lines.
  abort+tracer) passed; tracer; kill -s ABRT $$ ;;
  segv+tracer) passed; tracer; kill -s SEGV $$ ;;
  # The tracer crash with the status an exit code option gives it.
  tracer23) passed; tracer; exit 23 ;;
  # Runs cut short while a child program shows the tracer crash: the program's fatal error, an
  # exit in the middle of a test, a failed check of the sanitizer.
  fatal+tracer) running; echo "ERROR 1:Colony not found"; tracer; exit 1 ;;
  exit+tracer) running; tracer; exit 1 ;;
  check+tracer) running; check; tracer; exit 1 ;;
  # A failed check of the sanitizer after the summary.
  passed+check+tracer) passed; check; tracer; exit 1 ;;
  # The leak checker's fatal error without the tracer's signal, and the signal alone.
  lsan-fatal) passed; tracer 2>&1 | grep -v 'Tracer caught signal' >&2; exit 1 ;;
  tracer-signal) passed; tracer 2>&1 | grep 'Tracer caught signal' >&2; exit 1 ;;
  # A repeated run cut short in its second pass, after the first pass's summary.
  repeat+tracer) summary; echo "Repeating all tests (iteration 2) . . ."; running; tracer; exit 1 ;;
  # Runs that end with status 0 before the normal end: an exit(0) in a test, in a repeated run's
  # second pass (after the first pass's summary), in the middle of a listing.
  exit0) running; exit 0 ;;
  repeat+exit0) summary; echo "Repeating all tests (iteration 2) . . ."; running; exit 0 ;;
  cut-list0) printf 'Suite.\n  First\n'; exit 0 ;;
  # A program that is no GoogleTest program makes no file.
  plain) echo "plain"; exit 0 ;;
  skipped) skipped; exit 0 ;;
  skipped+tracer) skipped; tracer; exit 1 ;;
  coloured+tracer) coloured; tracer; exit 1 ;;
  list) list; exit 0 ;;
  list+tracer) list; tracer; exit 1 ;;
  # A listing cut short: part of the list, no file.
  cut-list+tracer) printf 'Suite.\n  First\n'; tracer; exit 1 ;;
esac
EOF
chmod +x "$dir/program"

# name | ASAN_OPTIONS | LSAN_OPTIONS | the plan of runs | the launcher passes (0) or fails (1) |
# runs it makes | the program's argument
cases=(
  "passes|||pass|0|1"
  "the tracer crashes, then the test passes|||tracer pass|0|2"
  "a failed assertion|||assert pass|1|1"
  "a failed assertion and the tracer crash|||assert+tracer pass|1|1"
  "a leak report|||leak pass|1|1"
  "a leak report and the tracer crash|||leak+tracer pass|1|1"
  "the tracer crashes, then a leak report|||tracer leak|1|2"
  "an address error|||asan pass|1|1"
  "an address error and the tracer crash|||asan+tracer pass|1|1"
  "undefined behaviour|||ubsan pass|1|1"
  "undefined behaviour and the tracer crash|||ubsan+tracer pass|1|1"
  "the tracer crashes every time|||tracer|1|2"
  "a crash|||segv pass|1|1"
  "an abort while a child shows the tracer crash|||abort+tracer pass|1|1"
  "a crash while a child shows the tracer crash|||segv+tracer pass|1|1"
  "the tracer crash with the exit code the options set|detect_leaks=1,exitcode=23||tracer23 pass|0|2"
  "the tracer crash, its exit code not the one the options set|exitcode=23||tracer pass|1|1"
  "the tracer crash with the exit code the leak options set over the address options|exitcode=5|exitcode=1|tracer pass|0|2"
  "the program's fatal error while a child shows the tracer crash|||fatal+tracer pass|1|1"
  "an exit in a test while a child shows the tracer crash|||exit+tracer pass|1|1"
  "a failed sanitizer check while a child shows the tracer crash|||check+tracer pass|1|1"
  "a failed sanitizer check after the summary, the tracer crash|||passed+check+tracer pass|1|1"
  "the leak checker's fatal error without the tracer's signal|||lsan-fatal pass|1|1"
  "the tracer's signal without the leak checker's fatal error|||tracer-signal pass|1|1"
  "a repeated run's second pass cut short, a child's tracer crash|||repeat+tracer pass|1|1"
  "a skipped test and the tracer crash|||skipped+tracer skipped|0|2"
  "a coloured summary and the tracer crash|||coloured+tracer pass|0|2"
  "the listing|||list|0|1|--gtest_list_tests"
  "the whole listing and the tracer crash|||list+tracer list|0|2|--gtest_list_tests"
  "a listing cut short, a child's tracer crash|||cut-list+tracer list|1|1|--gtest_list_tests"
  "the tracer crash after every whole listing|||list+tracer|1|2|--gtest_list_tests"
  "an exit with status 0 in the middle of a test|||exit0 pass|1|1"
  "an exit with status 0 in a repeated run's second pass|||repeat+exit0 pass|1|1"
  "a listing cut short by an exit with status 0|||cut-list0 list|1|1|--gtest_list_tests"
  "a program that makes no file and ends with status 0|||plain|0|1"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name asan lsan plan fails runs argument <<<"$c"
  rm -f "$dir/runs"
  ASAN_OPTIONS=$asan LSAN_OPTIONS=$lsan RUNS=$dir/runs PLAN=$plan "$launcher" "$dir/program" \
    ${argument:+"$argument"} >"$dir/out" 2>"$dir/err"
  status=$?
  if ((fails)); then
    ((status != 0)) || fail "$name: passes"
  else
    ((status == 0)) || fail "$name: fails with $status: $(cat "$dir/out" "$dir/err")"
  fi
  [[ $(cat "$dir/runs") == "$runs" ]] || fail "$name: $(cat "$dir/runs") runs, not $runs"
done

# A listing run again is passed on once: the discovery reads each test once.
rm -f "$dir/runs"
RUNS=$dir/runs PLAN="list+tracer list" "$launcher" "$dir/program" --gtest_list_tests >"$dir/out" \
  2>/dev/null
[[ $(cat "$dir/out") == $'Suite.\n  First\n  Second' ]] ||
  fail "the listing run again: $(cat "$dir/out")"

# A crash is reported as the program's own: the launcher is killed by the same signal, not
# merely ending with the shell's number for it (perl tells the two apart).
signal=$(PLAN=segv RUNS=$dir/runs perl -e 'system @ARGV; print $? & 127' "$launcher" "$dir/program" \
           2>/dev/null)
[[ $signal == 11 ]] || fail "a crash ends the launcher by signal '$signal', not 11"

# Output and errors pass through apart and whole; the arguments unchanged, a space and all.
cat >"$dir/echo" <<'EOF'
#!/usr/bin/env bash
printf '<%s>\n' "$@"
echo "on the error stream" >&2
exit 3
EOF
chmod +x "$dir/echo"
"$launcher" "$dir/echo" --gtest_filter=A.B "two words" "" >"$dir/out" 2>"$dir/err"
status=$?
((status == 3)) || fail "the status $status is not the program's"
[[ $(cat "$dir/out") == $'<--gtest_filter=A.B>\n<two words>\n<>' ]] || fail "output: $(cat "$dir/out")"
[[ $(cat "$dir/err") == "on the error stream" ]] || fail "errors: $(cat "$dir/err")"
# So for a listing, held back until the program ends.
"$launcher" "$dir/echo" --gtest_list_tests >"$dir/out" 2>"$dir/err"
status=$?
((status == 3)) || fail "the listing's status $status is not the program's"
[[ $(cat "$dir/out") == "<--gtest_list_tests>" ]] || fail "the listing's output: $(cat "$dir/out")"
[[ $(cat "$dir/err") == "on the error stream" ]] || fail "listing's errors: $(cat "$dir/err")"
echo "ok"
