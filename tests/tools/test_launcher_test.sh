#!/usr/bin/env bash
# The test launcher on a stand-in test program that behaves as told, run after run: a run whose
# only fault is the leak checker's tracer crash is run once more and the second run stands; a
# failed test, a leak report or a sanitizer error fails at once, with or without the crash; the
# output, the errors, the arguments and a crash pass through as they are.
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
passed() { echo "[  PASSED  ] 1 test."; }
failed() { echo "[  FAILED  ] Suite.Test"; }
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
esac
EOF
chmod +x "$dir/program"

# name | ASAN_OPTIONS | LSAN_OPTIONS | the plan of runs | the launcher passes (0) or fails (1) |
# runs it makes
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
)
for c in "${cases[@]}"; do
  IFS='|' read -r name asan lsan plan fails runs <<<"$c"
  rm -f "$dir/runs"
  ASAN_OPTIONS=$asan LSAN_OPTIONS=$lsan RUNS=$dir/runs PLAN=$plan "$launcher" "$dir/program" \
    >"$dir/out" 2>"$dir/err"
  status=$?
  if ((fails)); then
    ((status != 0)) || fail "$name: passes"
  else
    ((status == 0)) || fail "$name: fails with $status: $(cat "$dir/out" "$dir/err")"
  fi
  [[ $(cat "$dir/runs") == "$runs" ]] || fail "$name: $(cat "$dir/runs") runs, not $runs"
done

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
echo "ok"
