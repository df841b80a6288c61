#!/usr/bin/env bash
# The rule checks, one entry: run from a checkout's root (or anywhere: it finds its own), it configures what they
# need (the Windows preset's compile commands, the sources the build writes), then runs
#   - the code checks on clang's reading of every unit of the Windows build (scripts/rules/main.py: order
#     senders, kept servers, number prints, number edits), each first proving on small units of its own
#     (scripts/rules/units/) that it refuses each of its hurried edits (KR_RULES_SELF_TEST=0 leaves them out);
#   - the suite's source check (scripts/check-suite.py), the run's own guards (scripts/check-scripts.sh) and the
#     includes between the top-level folders (scripts/check-layout.sh).
# The suite's checks and the guards run beside the code checks (each in folders of its own).
# Prints one line per check (faults above it) and exits with the number of checks that failed (0 when all held).
# KR_JOBS: the processes that read units (by default every core this runs on).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"
py=/usr/bin/python3
[ -x "$py" ] || py=python3
failed=0
mkdir -p build
log=build/rules-configure.log
# The compile commands are written by the configure (CMakePresets.json sets them for the win preset).
if ! cmake --preset win >"$log" 2>&1 || [ ! -f build/win/compile_commands.json ]; then
  tail -n 30 "$log"
  echo "rules: FAILED: cmake --preset win did not write build/win/compile_commands.json"
  exit 1
fi
# The templates' resources the build writes (the theme's .rc files, which the windows' templates include): the
# number edits' check reads every template through the preprocessor, as windres does.
if ! cmake --build build/win --target KrTheme >>"$log" 2>&1; then
  tail -n 30 "$log"
  echo "rules: FAILED: the theme's resources (target KrTheme) could not be made"
  exit 1
fi
self_test=--self-test
[ "${KR_RULES_SELF_TEST:-1}" = 0 ] && self_test=
# The suite's checks read their own configures (made here first, so that nothing configures a build while the code
# checks read its compile commands) and run beside the code checks; their lines are printed after them.
suite_self=
suite_main=
guards=
rules=
# Each check runs in a process group of its own (job control on): stopping this script ends every process they
# started (the readers' pool, the preprocessors), not only the checks themselves.
set -m
stop() { for p in $suite_self $suite_main $guards $rules; do kill -TERM -- "-$p" 2>/dev/null; done; }
trap stop EXIT
trap 'stop; trap - EXIT; exit 130' INT
trap 'stop; trap - EXIT; exit 143' TERM HUP
# The run's own guards work in a folder of their own: beside the others too. They test the run's scripts, not the
# program: their passing verdict is kept while every file under scripts/ and cmake/ and the tools they drive are
# as they were (any change there runs them again; a failure is never kept).
guard_key=$( (find scripts cmake -type f -not -name '*.pyc' -print0 | sort -z | xargs -0 sha256sum
             cmake --version; ctest --version; bash --version; python3 --version) 2>&1 | sha256sum | cut -d' ' -f1)
if [ -f build/rules-scripts.key ] && [ "$(cat build/rules-scripts.key)" = "$guard_key" ] &&
   grep -q '^script checks: [0-9]* held, 0 failed$' build/rules-scripts.log; then
  true &
else
  rm -f build/rules-scripts.key
  (bash scripts/check-scripts.sh >build/rules-scripts.log 2>&1 && echo "$guard_key" >build/rules-scripts.key) &
fi
guards=$!
if [ -f scripts/check-suite.py ]; then
  if "$py" scripts/check-suite.py --configure-only >build/rules-suite-configure.log 2>&1; then
    if [ -n "$self_test" ]; then
      "$py" scripts/check-suite.py --self-test ${KR_JOBS:+--jobs "$KR_JOBS"} >build/rules-suite-self.log 2>&1 &
      suite_self=$!
    fi
    "$py" scripts/check-suite.py ${KR_JOBS:+--jobs "$KR_JOBS"} >build/rules-suite.log 2>&1 &
    suite_main=$!
  else
    cat build/rules-suite-configure.log
    failed=$((failed + 1))
  fi
else
  echo "suite: FAILED: scripts/check-suite.py is missing"
  failed=$((failed + 1))
fi
"$py" scripts/rules/main.py $self_test ${KR_JOBS:+--jobs "$KR_JOBS"} &
rules=$!
# main.py exits with the number of its checks that failed; its lines name which.
wait "$rules"
failed=$((failed + $?))
if [ -n "$suite_self" ]; then
  # The suite's hurried edits first (their own line), then the tree itself.
  wait "$suite_self" || failed=$((failed + 1))
  head -n -1 build/rules-suite-self.log | sed 's/^/  /'
  tail -n 1 build/rules-suite-self.log
fi
if [ -n "$suite_main" ]; then
  wait "$suite_main" || failed=$((failed + 1))
  cat build/rules-suite.log
fi
wait "$guards" || failed=$((failed + 1))
cat build/rules-scripts.log
if bash scripts/check-layout.sh; then
  echo "layout: no upward include"
else
  echo "layout: FAILED: upward includes above"
  failed=$((failed + 1))
fi
exit "$failed"
