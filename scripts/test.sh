#!/usr/bin/env bash
# Sets up the machine, builds both presets and runs every test:
#   - the Windows build (mingw-w64), every test binary under Wine on Xvfb displays of its own (one shared, and one
#     for each test at a time that takes the focus);
#   - the host build of the portable libraries under AddressSanitizer and UndefinedBehaviorSanitizer;
#   - every libFuzzer target of the host build for a budget of inputs (scripts/fuzz.sh: KR_FUZZ_RUNS, by
#     default 10000 each, and more where a target is cheap).
# Prints the ctest summaries and a closing "N passed, N failed" line; exits non-zero on any failure.
# KR_STRESS=1: the Windows tests at twice as many jobs as cores beside a CPU burner on every core, with no second
# run of a failed test, so that a test that depends on timing fails loudly.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"
jobs=${KR_JOBS:-$(nproc)}
stress=${KR_STRESS:-0}
[ "$stress" = 0 ] || stress=1
# The fuzz budget is a number of inputs per target (scripts/fuzz.sh), not a time: beside the Windows tests a
# time bought as many inputs as they left CPU for.
if [ -n "${KR_FUZZ_SECONDS:-}" ]; then
  echo "test: KR_FUZZ_SECONDS is no longer read: the fuzz budget is KR_FUZZ_RUNS inputs per target" >&2
fi
# The Windows tests run KR_WIN_TEST_JOBS at a time (by default the jobs), those that take the display's focus on
# KR_FOCUS_DISPLAYS displays of their own (by default one for every two jobs, at least two): their chain then no
# longer runs one test after another beside the rest. One job more than the cores kept two cores busy, but starved
# the tests that race a peer's answers against their own timers (a cancelled order seen again after a refresh).
win_test_jobs=${KR_WIN_TEST_JOBS:-$jobs}
# Stress: twice as many test jobs as cores, one burner per core (started just before the Windows tests and
# stopped after them), and the host side before the Windows tests rather than starved beside them and the
# burners.
if [ "$stress" = 1 ]; then
  win_test_jobs=${KR_WIN_TEST_JOBS:-$((jobs * 2))}
  : "${KR_HOST_BESIDE:=0}"
fi
# Variables that narrow, shorten or change what a run covers: every GTEST_* variable GoogleTest reads (its filter,
# shards, flag file, first-failure stop, brief output, repeat, shuffle, list-only, the disabled tests, its death
# test and failure handling...) and Bazel's TESTBRIDGE_* ones it reads (a filter, a first-failure stop), any other
# variable named GTEST_* or TESTBRIDGE_* (refused unless known harmless), and the fuzzing's target choice and
# budget. Harmless: what only shapes GoogleTest's printing or writes a report beside the run (GTEST_COLOR,
# GTEST_PRINT_TIME, GTEST_PRINT_UTF8, GTEST_STACK_TRACE_DEPTH, GTEST_SHOW_INTERNAL_STACK_FRAMES, GTEST_OUTPUT).
# Under CI (CI set to true, 1 or yes, in any case) a run may not be narrowed: one set in the environment fails
# the run before it builds, with a line naming it; elsewhere the closing total line names it (and the report
# check fails each test binary it narrowed).
narrowing=()
while IFS= read -r v; do
  case "$v" in
    GTEST_COLOR | GTEST_PRINT_TIME | GTEST_PRINT_UTF8 | GTEST_STACK_TRACE_DEPTH | GTEST_SHOW_INTERNAL_STACK_FRAMES | \
      GTEST_OUTPUT) ;;
    GTEST_* | TESTBRIDGE_* | KR_FUZZ_ONLY | KR_FUZZ_RUNS) narrowing+=("$v=${!v}") ;;
  esac
done < <(compgen -e | sort)
ci=${CI:-}
case "${ci,,}" in true | 1 | yes) ci=1 ;; *) ci=0 ;; esac
if [ "$ci" = 1 ] && [ ${#narrowing[@]} -gt 0 ]; then
  for n in "${narrowing[@]}"; do
    echo "test: FAILED: ${n%%=*} is set ($n) under CI=$CI: a CI run runs every test and every fuzz target in full"
  done
  exit 1
fi
focus_displays=${KR_FOCUS_DISPLAYS:-$(( jobs / 2 ))}
[ "$focus_displays" -lt 2 ] && focus_displays=2
start=$(date +%s)

bash scripts/setup.sh || { echo "test: setup failed" >&2; exit 1; }

mkdir -p build
log=build/test-logs
mkdir -p "$log"
# Nothing of the last run is read as this one's: a step that writes no report or result must be seen missing.
rm -f "$log"/ctest-*.xml "$log"/ctest-*.log "$log"/ctest-host.rc "$log"/fuzz.rc "$log"/fuzz-report.txt \
      "$log"/host-side.txt

step() { echo "== $*"; }
# Each ctest run writes a JUnit report with the start and the end of every test's output (GoogleTest's notes of a
# filter or a shard stand at the start, its closing summary at the end); scripts/ctest-check.py then fails a test
# binary that exited 0 without running a test or without that summary, one whose output shows a filter, a shard
# or a skipped test, and a run that left out registered tests. Each of its faults counts as a failure.
report_args=(--test-output-size-passed 262144 --test-output-truncation middle)

# The rule checks, one entry (scripts/check-rules.sh): the order senders, the kept servers, the number prints and
# the number edits on clang's reading of every unit of the Windows build, each first fed the hurried edits it must
# refuse; the suite's sources; the run's own guards; the includes between the top-level folders. One line per
# check; each check that fails counts as a failure and fails the run (after the tests).
step "rule checks: senders, servers, number prints and edits, the suite, the guards, the layout"
rules_failed=0
bash scripts/check-rules.sh || rules_failed=$?

step "configure and build: win"
{ cmake --preset win >"$log/configure-win.log" 2>&1 && cmake --build build/win -j"$jobs" >"$log/build-win.log" 2>&1; } || {
  tail -n 60 "$log/configure-win.log" "$log/build-win.log" 2>/dev/null; echo "test: the Windows build failed" >&2; exit 1; }
# The host side (its build, its tests under the sanitizers, then the fuzzing) runs beside the Windows tests at
# the lowest priority (KR_HOST_BESIDE=0: before them, as steps of their own): the Windows tests wait on windows,
# timers and the peer for about half their time, and the host side takes only what they leave. Its results are
# printed after the Windows tests'.
host_failed() {
  tail -n 60 "$log/configure-host.log" "$log/build-host.log" 2>/dev/null; echo "test: the host build failed" >&2; exit 1
}
# The fuzzing's report (scripts/fuzz.sh: one line per target, its inputs and exec/s) and its exit code.
fuzz_all() {
  KR_JOBS=$jobs bash scripts/fuzz.sh "$root/build/host" "$root/$log/fuzz" >"$log/fuzz-report.txt" 2>&1
  echo "$?" >"$log/fuzz.rc"
}
# The host side's steps; "$log/host-side.txt" says how far it came.
host_side() {
  echo "building" >"$log/host-side.txt"
  cmake --build build/host -j"$jobs" >"$log/build-host.log" 2>&1 || { echo "build failed" >"$log/host-side.txt"; return 1; }
  echo "built $(( $(date +%s) - start ))" >"$log/host-side.txt"
  ctest --test-dir build/host -j"$jobs" --output-on-failure "${report_args[@]}" \
    --output-junit "$root/$log/ctest-host.xml" >"$log/ctest-host.log" 2>&1
  echo "$?" >"$log/ctest-host.rc"
  rm -f "$log/fuzz.rc" "$log/fuzz-report.txt"
  fuzz_all
  echo "done $(( $(date +%s) - start ))" >>"$log/host-side.txt"
}
step "configure and build: host"
cmake --preset host >"$log/configure-host.log" 2>&1 || host_failed
# Every source of the tree that defines tests is built into a registered test binary of one build or the other
# (the configures list them): a test source dropped from its binary's registration fails the run (after the tests).
sources_rc=0
python3 scripts/ctest-check.py --test-sources "$root" build/win build/host || sources_rc=1
host_pid=
if [ "${KR_HOST_BESIDE:-1}" = 0 ]; then
  echo "(its build, its tests and the fuzzing before the Windows tests)"
  host_side || host_failed
else
  echo "(its build, its tests and the fuzzing beside the Windows tests, at the lowest priority)"
  ( renice -n 19 -p "$BASHPID" >/dev/null; host_side ) &
  host_pid=$!
fi

# The displays of the run, stopped at the end together with the Wine servers bound to them: the first for every
# test that does not take the display's focus, and KR_FOCUS_DISPLAYS more, each for one test at a time of those
# that move the focus or activate windows (ctest resource "focus", ids 1.. ; scripts/wine-run.sh puts the test on
# its display, with a Wine prefix of its own). So no other test's window or dialog can take the focus from them.
xvfb_pids=()
displays=()
start_display() {
  local dfile
  dfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$dfile" </dev/null >/dev/null 2>&1 &
  xvfb_pids+=($!)
  for _ in $(seq 1 100); do [ -s "$dfile" ] && break; sleep 0.05; done
  displays+=(":$(head -n1 "$dfile" | tr -d '[:space:]')")
  rm -f "$dfile"
}
for _ in $(seq 0 "$focus_displays"); do start_display; done
export DISPLAY=${displays[0]}
export KR_DISPLAY_LIST="${displays[*]}"
# The stress mode's burners: a plain loop per core, each ending by itself once this script is gone (so not
# even a kill of the script leaves one behind), and stopped by the script after the Windows tests or on any
# exit.
burner_pids=()
start_burners() {
  local i me=$$
  for i in $(seq 1 "$jobs"); do
    ( n=0; while kill -0 "$me" 2>/dev/null; do n=0; while [ $n -lt 100000 ]; do n=$((n + 1)); done; done ) \
      </dev/null >/dev/null 2>&1 &
    burner_pids+=($!)
  done
}
stop_burners() {
  [ ${#burner_pids[@]} -gt 0 ] || return 0
  kill "${burner_pids[@]}" 2>/dev/null
  wait "${burner_pids[@]}" 2>/dev/null
  burner_pids=()
}
finish() {
  local p
  stop_burners
  for p in "$root"/build/wine-d*/wineprefix; do
    [ -d "$p" ] && WINEPREFIX="$p" /usr/lib/wine/wineserver -k >/dev/null 2>&1
  done
  kill "${xvfb_pids[@]}" 2>/dev/null
  wait "${xvfb_pids[@]}" 2>/dev/null
}
trap finish EXIT
# A signal ends the script through its exit trap, so the displays, servers and burners go with it.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# Each display's Wine prefix (build/wine-d<N>, scripts/wine-run.sh) made and its server started before the tests
# rather than inside the first test that lands there: the first display's prefix as a copy of the default one
# (made afresh when there is none yet), then the others side by side as copies of the first. The default prefix
# and its server stay to the programs run by hand meanwhile.
warm_display() {
  KR_FOCUS=1 CTEST_RESOURCE_GROUP_0_FOCUS="id:$1,slots:1" KR_WINEPREFIX_FROM="$2" \
    bash scripts/wine-run.sh cmd /c exit >/dev/null 2>&1
}
warm_display 0 "$root/build/wineprefix"
warm=()
for i in "${!displays[@]}"; do
  [ "$i" -eq 0 ] && continue
  warm_display "$i" "$root/build/wine-d0/wineprefix" &
  warm+=($!)
done
# ctest's resource file for the run: one "focus" slot for each display past the shared one.
focus_slots="$root/build/win/kr-focus-displays.run.json"
slots=()
for i in $(seq 1 "$focus_displays"); do slots+=("{\"id\": \"$i\", \"slots\": 1}"); done
(IFS=,; printf '{"version": {"major": 1, "minor": 0}, "local": [{"focus": [%s]}]}\n' "${slots[*]}") >"$focus_slots"
wait "${warm[@]}"

passed=0
failed=0
registered() { ctest --test-dir "$1" -N 2>/dev/null | sed -nE 's/^Total Tests: ([0-9]+).*/\1/p'; }
check_report() {  # <build folder> <report> <label>
  local out n
  out=$(python3 scripts/ctest-check.py "$2" "$(registered "$1")" "$3")
  n=$?
  echo "$out"
  [ $n -eq 0 ] && return 0
  n=$(echo "$out" | grep -vc "registered, .* in the report")
  [ "$n" -gt 0 ] || n=1
  failed=$((failed + n))
  rc=1
}
count() {  # adds a ctest log's counts to the totals
  local line t f
  line=$(grep -a -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n1)
  [ -n "$line" ] || return 1
  f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
  t=$(echo "$line" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
  passed=$((passed + t - f))
  failed=$((failed + f))
}

rc=0
[ $rules_failed -eq 0 ] || { failed=$((failed + rules_failed)); rc=1; }
[ $sources_rc -eq 0 ] || { failed=$((failed + 1)); rc=1; }
# A Windows test that fails is run once more: under Wine a window test can still lose a race with the display
# or the Wine server. Every test that needed the second run is named below with its first failure and counted
# in the closing summary (the count should be 0: a test that needs it has a timing fault of its own); one that
# fails twice fails the run. The stress mode has no second run.
repeat=(--repeat until-pass:2)
if [ "$stress" = 1 ]; then
  repeat=()
  start_burners
  step "tests: win (under Wine, DISPLAY=$DISPLAY; stress: $win_test_jobs jobs beside ${#burner_pids[@]} CPU burners, no second run)"
else
  step "tests: win (under Wine, DISPLAY=$DISPLAY)"
fi
ctest --test-dir build/win -j"$win_test_jobs" --resource-spec-file "$focus_slots" --output-on-failure "${repeat[@]}" \
  "${report_args[@]}" --output-junit "$root/$log/ctest-win.xml" >"$log/ctest-win.log" 2>&1 || rc=1
stop_burners
grep -a -E -A200 '(tests passed|The following tests FAILED)' "$log/ctest-win.log" | grep -v '^$' | head -n 40
second_runs=()
if [ "$stress" = 0 ]; then
  for t in $(grep -a -Eo 'Test +#[0-9]+: [A-Za-z0-9_]+ \.+\*\*\*(Failed|Timeout|Exception)' "$log/ctest-win.log" |
             awk '{print $3}' | sort -u); do
    if ! grep -a -Eq "^[[:space:]]+[0-9]+ - $t " "$log/ctest-win.log"; then
      second_runs+=("$t")
      echo "passed on its second run: $t (first failure follows)"
      grep -a -E -A40 "Test +#[0-9]+: $t \.+\*\*\*" "$log/ctest-win.log" | head -n 40
    fi
  done
fi
[ $rc -eq 0 ] || grep -a -E -B2 -A40 '\*\*\*Failed|\*\*\*Timeout|Exception' "$log/ctest-win.log" | head -n 200
count "$log/ctest-win.log" || { echo "test: no ctest summary for win" >&2; rc=1; }
check_report build/win "$log/ctest-win.xml" win

if [ -n "$host_pid" ]; then
  wait "$host_pid" || host_failed
fi
echo "== host side: built $(sed -nE 's/^built ([0-9]+)/\1/p' "$log/host-side.txt") s into the run, done $(sed -nE 's/^done ([0-9]+)/\1/p' "$log/host-side.txt") s into it"

step "tests: host (ASan, UBSan)"
hrc=0
[ "$(cat "$log/ctest-host.rc" 2>/dev/null)" = 0 ] || hrc=1
# A library whose CMakeLists.txt registers tests and is not Windows-only has host tests: on such a tree a host
# build that registered none has lost them, which fails the run.
portable_tests=$(find . -name CMakeLists.txt -not -path './build/*' -not -path './.git/*' -print0 |
                 xargs -0 -r grep -l 'kr_add_gtest' | xargs -r grep -L 'kr_windows_only' | wc -l)
if grep -q 'No tests were found' "$log/ctest-host.log"; then
  if [ "$portable_tests" -gt 0 ]; then
    echo "test: the host build registered no test, while $portable_tests portable libraries register tests" >&2
    failed=$((failed + 1)); rc=1
  else
    echo "no host tests (no portable library registers one)"
  fi
else
  grep -a -E -A200 '(tests passed|The following tests FAILED)' "$log/ctest-host.log" | grep -v '^$' | head -n 40
  [ $hrc -eq 0 ] || { grep -a -E -B2 -A60 '\*\*\*Failed|\*\*\*Timeout|ERROR: AddressSanitizer|runtime error' "$log/ctest-host.log" | head -n 200; rc=1; }
  count "$log/ctest-host.log" || { echo "test: no ctest summary for host" >&2; rc=1; }
  check_report build/host "$log/ctest-host.xml" host
fi

step "fuzzing: every target for its budget of inputs (scripts/fuzz.sh)"
if [ ! -f "$log/fuzz.rc" ]; then
  echo "fuzz: FAILED (the fuzzing did not run to its end)"
  failed=$((failed + 1)); rc=1
else
  cat "$log/fuzz-report.txt"
  passed=$((passed + $(grep -c '^fuzz [A-Za-z0-9_]*: ok' "$log/fuzz-report.txt")))
  nfail=$(grep -c '^fuzz [A-Za-z0-9_]*: FAILED' "$log/fuzz-report.txt")
  failed=$((failed + nfail))
  if [ "$(cat "$log/fuzz.rc")" != 0 ]; then
    rc=1
    [ "$nfail" -gt 0 ] || failed=$((failed + 1))
  fi
fi

echo "== done in $(( $(date +%s) - start )) s; logs in $log"
if [ "$stress" = 1 ]; then
  echo "second runs: none (stress mode: $win_test_jobs Windows test jobs beside $jobs CPU burners)"
else
  echo "second runs: ${#second_runs[@]} (Windows tests that passed only on their second run${second_runs[*]:+: ${second_runs[*]}})"
fi
echo "total: $passed passed, $failed failed${narrowing[*]:+ (narrowed by ${narrowing[*]})}"
exit $rc
