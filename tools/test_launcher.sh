#!/usr/bin/env bash
# Starts a test program for CTest (and for the test discovery): `test_launcher.sh PROGRAM ARGS...`.
# A run that ends with status 0 before GoogleTest's normal end (an exit() in the middle of a test,
# whatever status it gives) fails: GoogleTest creates the file TEST_PREMATURE_EXIT_FILE names when
# it starts and removes it only at its normal end, so a file left behind tells the run was cut
# short.
# The leak checker's tracer thread sometimes crashes at a program's exit on a busy machine
# ("Tracer caught signal ... LeakSanitizer has encountered a fatal error"), a fault of the
# sanitizer runtime, not of the program. A run that ends as that crash ends a program (with the
# sanitizer's exit status, not by a signal), got to its end before it (GoogleTest's closing
# summary, or the whole listing of the tests) and shows no other fault (no failed test, no leak
# report, no sanitizer error or failed sanitizer check) is run once more, and the second run's
# result stands. Any other run's output and status pass through as they are, so a test that
# aborts, crashes or exits half-way (the program's fatal error, an exit() in a test) while a child
# program it started shows the tracer lines fails at once.
set -u -o pipefail
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
log=$dir/log out=$dir/out listing=$dir/listing premature=$dir/premature

# A listing of the tests (the discovery's run) has no closing line of its own: GoogleTest writes
# the list's file, asked for through GTEST_OUTPUT, only once the whole list is printed. Its output
# is held back and only the last run's is passed on, so the discovery reads the list once.
lists=0
for arg in "$@"; do
  [[ $arg == --gtest_list_tests ]] && lists=1
done

# Runs the program with its output and errors passed on apart (the discovery reads the output
# alone) and both kept in the log, the output also on its own; the program's status.
run() {
  : >"$log"
  : >"$out"
  : >"$listing"
  rm -f "$premature"
  if ((lists)); then
    { TEST_PREMATURE_EXIT_FILE=$premature GTEST_OUTPUT=json:$listing "$@" 2>&1 1>&3 3>&- |
        tee -a "$log" >&2; } 3>&1 | tee -a "$log" >"$out"
  else
    { TEST_PREMATURE_EXIT_FILE=$premature "$@" 2>&1 1>&3 3>&- | tee -a "$log" >&2; } 3>&1 |
      tee -a "$log" "$out"
  fi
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

# Whether the run got to its end, where the tracer crash comes: the listing's file is written
# whole, or the last of GoogleTest's frame lines ("[==========] ...") closes the run ("N tests
# from M test suites ran.") and the passed tests' count follows it; a later pass of a repeated run
# starts with a frame line of its own. Colours, when asked for, are dropped first.
reached_end() {
  if ((lists)); then
    [[ $(tail -n 1 "$listing") == "}" ]]
    return
  fi
  sed 's/\x1b\[[0-9;]*m//g' "$out" | awk '
    /^\[==========\] / { ended = /^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran\./
                         passed = 0 }
    /^\[  PASSED  \] [0-9]+ tests?\.$/ { passed = ended }
    END { exit !passed }'
}

tracer_crash_only() {
  ((status == $(sanitizer_exit_status))) &&
    [[ ! -e $premature ]] &&
    grep -q 'Tracer caught signal' "$log" &&
    grep -q 'LeakSanitizer has encountered a fatal error' "$log" &&
    ! grep -qE '\[  FAILED  \]|ERROR: [A-Za-z]*Sanitizer|Sanitizer:? CHECK failed|runtime error:' \
      "$log" &&
    reached_end
}

run "$@"
status=$?
if tracer_crash_only; then
  echo "test_launcher.sh: the leak checker's tracer crashed at exit; running the test once more" >&2
  run "$@"
  status=$?
fi
((lists)) && cat "$out"
if ((status == 0)) && [[ -e $premature ]]; then
  echo "test_launcher.sh: the program ended with status 0 before GoogleTest's normal end" \
       "(an exit in the middle of a test)" >&2
  status=1
fi
# A program that crashed or was killed is reported so: the launcher ends by the same signal
# (ILL, ABRT, BUS, FPE, KILL, SEGV, TERM), without a core file of its own.
case $((status - 128)) in
  4 | 6 | 7 | 8 | 9 | 11 | 15)
    rm -rf "$dir"
    trap - EXIT
    ulimit -c 0
    kill -s $((status - 128)) $$
    ;;
esac
exit "$status"
