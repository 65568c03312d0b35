#!/usr/bin/env bash
# Starts a test program for CTest (and for the test discovery): `test_launcher.sh PROGRAM ARGS...`.
# The leak checker's tracer thread sometimes crashes at a program's exit on a busy machine
# ("Tracer caught signal ... LeakSanitizer has encountered a fatal error"), a fault of the
# sanitizer runtime, not of the program. A run that ends as that crash ends a program (with the
# sanitizer's exit status, not by a signal) and shows no other fault (no failed test, no leak
# report, no sanitizer error) is run once more, and the second run's result stands; any other
# run's output and status pass through as they are, so a test that aborts or crashes while a
# child program it started shows the tracer lines fails at once.
set -u -o pipefail
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT

# Runs the program with its output and errors passed on apart (the discovery reads the output
# alone) and both kept in the log; the program's status.
run() {
  : >"$log"
  { "$@" 2>&1 1>&3 3>&- | tee -a "$log" >&2; } 3>&1 | tee -a "$log"
}

# The status the sanitizer ends a program with after a fatal error: its exit code option, 1 if
# neither option set names one (the last setting wins, as the runtime reads them in this order).
sanitizer_exit_status() {
  local code=1 option options
  IFS=$' \t\n:,' read -ra options <<<"${ASAN_OPTIONS:-} ${LSAN_OPTIONS:-}"
  for option in "${options[@]}"; do
    [[ $option =~ ^exitcode=([0-9]+)$ ]] && code=${BASH_REMATCH[1]}
  done
  echo "$code"
}

tracer_crash_only() {
  ((status == $(sanitizer_exit_status))) &&
    grep -q 'Tracer caught signal' "$log" &&
    grep -q 'LeakSanitizer has encountered a fatal error' "$log" &&
    ! grep -qE '\[  FAILED  \]|ERROR: [A-Za-z]*Sanitizer|runtime error:' "$log"
}

run "$@"
status=$?
if tracer_crash_only; then
  echo "test_launcher.sh: the leak checker's tracer crashed at exit; running the test once more" >&2
  run "$@"
  status=$?
fi
# A program that crashed or was killed is reported so: the launcher ends by the same signal
# (ILL, ABRT, BUS, FPE, KILL, SEGV, TERM), without a core file of its own.
case $((status - 128)) in
  4 | 6 | 7 | 8 | 9 | 11 | 15)
    rm -f "$log"
    trap - EXIT
    ulimit -c 0
    kill -s $((status - 128)) $$
    ;;
esac
exit "$status"
