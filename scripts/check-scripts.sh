#!/usr/bin/env bash
# The run's own guards, each fed what they must refuse, a table of hurried edits: a copy of ctest's report check
# fed a real ctest report with a skipped, a regex-skipped and a disabled test, then one output each that shows a
# GoogleTest filter, a shard, a skipped test (its "[  SKIPPED ]" line, a GTEST_SKIP's result), a narrowing
# variable the runner named, no start to read, a disabled test, a written test that did not run, a test nobody
# wrote, or a cut output whose count falls short, and clean ones; the test sources' check fed a test source that
# no build registers; the fuzz script and the test command under CI (true, 1, TRUE, Yes) with a narrowing variable
# set (a filter, shard variables, Bazel's test bridge, GoogleTest's brief output, repeat and disabled tests, an
# unknown GTEST_ variable, the fuzzing's). Prints one line per case that does not hold and a closing
# "script checks: N held, N failed" line; exits 1 when one does not hold. scripts/test.sh runs it first.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
held=0
failed=0
case_is() {  # <name> <0 when it held>
  if [ "$2" = 0 ]; then held=$((held + 1)); else failed=$((failed + 1)); echo "script check FAILED: $1"; fi
}

# A ctest project of its own with one passing test and one of each kind ctest reports as not run.
ctest_report() {  # <folder> <with skips: 0|1>
  mkdir -p "$1"
  {
    echo 'cmake_minimum_required(VERSION 3.20)'
    echo 'project(selfcheck NONE)'
    echo 'enable_testing()'
    echo "add_test(NAME ok COMMAND sh -c \"echo '[==========] Running 1 test from 1 test suite.'; echo '[ RUN      ] Demo.Works'; echo '[  PASSED  ] 1 test.'\")"
    if [ "$2" = 1 ]; then
      echo "add_test(NAME skipcode COMMAND sh -c \"echo '[  PASSED  ] 1 test.'; exit 77\")"
      echo 'set_tests_properties(skipcode PROPERTIES SKIP_RETURN_CODE 77)'
      echo "add_test(NAME skipre COMMAND sh -c \"echo '[  PASSED  ] 1 test.'; echo SKIPME\")"
      echo 'set_tests_properties(skipre PROPERTIES SKIP_REGULAR_EXPRESSION SKIPME)'
      echo 'add_test(NAME dis COMMAND sh -c "exit 0")'
      echo 'set_tests_properties(dis PROPERTIES DISABLED TRUE)'
    fi
  } >"$1/CMakeLists.txt"
  cmake -S "$1" -B "$1/b" >/dev/null 2>&1 &&
    ctest --test-dir "$1/b" --output-junit "$1/report.xml" >/dev/null 2>&1
  echo $?  # ctest's own exit code
}
registered() { ctest --test-dir "$1/b" -N 2>/dev/null | sed -nE 's/^Total Tests: ([0-9]+).*/\1/p'; }
# The source check's list of the tests written: binary, kind, suite, name, where.
written=$tmp/written.txt
{
  printf 'ok\tT\tDemo\tWorks\tdemo.cpp:1\n'
  for b in skipcode skipre dis; do printf '%s\tT\tDemo\tWorks\tdemo.cpp:1\n' "$b"; done
  printf 't\tT\tDemo\tClock\tdemo.cpp:3\nt\tT\tDemo\tWorks\tdemo.cpp:5\nt\tP\tDemo\tFills\tdemo.cpp:7\n'
  printf 't\tPI\tDemo\tEvery\tdemo.cpp:9\n'
} >"$written"

cp "$here/ctest-check.py" "$tmp/ctest-check.py"
ctest_rc=$(ctest_report "$tmp/skips" 1)
out=$(python3 "$tmp/ctest-check.py" "$tmp/skips/report.xml" "$(registered "$tmp/skips")" selfcheck --written "$written")
rc=$?
# ctest passes such a run; the check must not.
[ "$ctest_rc" = 0 ] && [ $rc = 1 ] && [ "$(grep -c 'was not run' <<<"$out")" = 3 ]
case_is "the report check passed a run with skipped and disabled tests (ctest rc $ctest_rc, check rc $rc: $out)" $?
ctest_report "$tmp/clean" 0 >/dev/null
out=$(python3 "$tmp/ctest-check.py" "$tmp/clean/report.xml" "$(registered "$tmp/clean")" selfcheck --written "$written")
case_is "the report check failed a clean run ($out)" $?
python3 "$tmp/ctest-check.py" "$tmp/clean/report.xml" "$(registered "$tmp/clean")" selfcheck \
  --written "$tmp/no-such-list.txt" >/dev/null
[ $? = 2 ]
case_is "the report check passed a run without the list of the tests written" $?

# One test binary's output each, as ctest reports it: every one shows a run narrowed or a test skipped, however
# it was set, and ctest passes it (exit 0, GoogleTest's closing summary); the check must not.
start='Running main() from gtest_main.cc'
run='[==========] Running 4 tests from 2 test suites.'
runs='[ RUN      ] Demo.Clock\n[ RUN      ] Demo.Works\n[ RUN      ] Every/Demo.Fills/0\n[ RUN      ] Every/Demo.Fills/1'
ran='[==========] 4 tests from 2 test suites ran. (3 ms total)'
done_='[  PASSED  ] 4 tests.'
cut='[This part of the test output was removed since it exceeds the threshold of 262144 bytes.]'
narrowed_outputs=(
  "filter|$start\nNote: Google Test filter = Demo.*\n$run\n$done_"
  "shard|$start\nNote: This is test shard 2 of 4.\n$run\n$done_"
  "skipped line|$run\n[  SKIPPED ] Demo.Clock (0 ms)\n[  PASSED  ] 2 tests.\n[  SKIPPED ] 1 test, listed below:"
  "GTEST_SKIP result|$run\n[ RUN      ] Demo.Clock\nDemoTest.cpp(12): Skipped\nthe clock is fixed\n$done_"
  "runner's narrowing line|$run\n$done_\nwine-run: narrowed by GTEST_TOTAL_SHARDS=4 GTEST_SHARD_INDEX=1"
  "no start to read|...\n$done_"
  "disabled test|$start\n$run\n$runs\n$ran\n$done_\n\n  YOU HAVE 1 DISABLED TEST\n"
  "written test that did not run|$start\n$run\n[ RUN      ] Demo.Clock\n[ RUN      ] Every/Demo.Fills/0\n$done_"
  "parameterized test none of whose instances ran|$start\n$run\n[ RUN      ] Demo.Clock\n[ RUN      ] Demo.Works\n$done_"
  "test nobody wrote|$start\n$run\n$runs\n[ RUN      ] Demo.Extra\n$ran\n$done_"
  "cut output short of the written tests|$start\n$run\n[ RUN      ] Demo.Clock\n$cut\n[==========] 1 test from 1 test suite ran. (3 ms total)\n[  PASSED  ] 1 test."
)
for entry in "${narrowed_outputs[@]}"; do
  kind=${entry%%|*}
  d=$tmp/narrowed-${kind// /-}
  mkdir -p "$d"
  printf '%b\n' "${entry#*|}" >"$d/out.txt"
  {
    echo 'cmake_minimum_required(VERSION 3.20)'
    echo 'project(selfcheck NONE)'
    echo 'enable_testing()'
    echo "add_test(NAME t COMMAND cat \"$d/out.txt\")"
  } >"$d/CMakeLists.txt"
  cmake -S "$d" -B "$d/b" >/dev/null 2>&1 && ctest --test-dir "$d/b" --output-junit "$d/report.xml" >/dev/null 2>&1
  ctest_rc=$?
  out=$(python3 "$tmp/ctest-check.py" "$d/report.xml" 1 selfcheck --written "$written")
  rc=$?
  [ "$ctest_rc" = 0 ] && [ $rc = 1 ]
  case_is "the report check passed an output that shows a $kind (ctest rc $ctest_rc, check rc $rc: $out)" $?
done

# A clean output, its counterpart cut in the middle by ctest with the count of tests reaching the written ones,
# and a test that starts its own binary as a child with a filter (a death test): the child's note and runs after
# the test's own start are no narrowing of the run.
clean_outputs=(
  "clean|$start\n$run\n$runs\n$ran\n$done_"
  "cut|$start\n$run\n[ RUN      ] Demo.Clock\n$cut\n$ran\n$done_"
  "child|$start\n$run\n$runs\n$start\nNote: Google Test filter = Demo.Clock\n[==========] Running 1 test from 1 test suite.\n[ RUN      ] Demo.Clock\n$ran\n$done_"
)
for entry in "${clean_outputs[@]}"; do
  kind=${entry%%|*}
  d=$tmp/clean-$kind
  mkdir -p "$d"
  printf '%b\n' "${entry#*|}" >"$d/out.txt"
  printf 'cmake_minimum_required(VERSION 3.20)\nproject(selfcheck NONE)\nenable_testing()\nadd_test(NAME t COMMAND cat "%s/out.txt")\n' "$d" >"$d/CMakeLists.txt"
  cmake -S "$d" -B "$d/b" >/dev/null 2>&1 && ctest --test-dir "$d/b" --output-junit "$d/report.xml" >/dev/null 2>&1
  out=$(python3 "$tmp/ctest-check.py" "$d/report.xml" 1 selfcheck --written "$written")
  case_is "the report check failed a $kind output ($out)" $?
done

# A test source dropped from its binary's registration: the tree defines its tests, no build lists it.
mkdir -p "$tmp/tree/lib/tests" "$tmp/tree/build/win" "$tmp/tree/build/host"
printf '#include <gtest/gtest.h>\nTEST(Kept, Runs) {}\n' >"$tmp/tree/lib/tests/KeptTest.cpp"
printf '#include <gtest/gtest.h>\nTEST_F(Dropped, Runs) {}\n' >"$tmp/tree/lib/tests/DroppedTest.cpp"
echo "$tmp/tree/lib/tests/KeptTest.cpp" >"$tmp/tree/build/win/gtest-sources.txt"
: >"$tmp/tree/build/host/gtest-sources.txt"
out=$(python3 "$here/ctest-check.py" --test-sources "$tmp/tree" "$tmp/tree/build/win" "$tmp/tree/build/host")
rc=$?
[ $rc = 1 ] && grep -q 'DroppedTest.cpp' <<<"$out" && ! grep -q 'KeptTest.cpp' <<<"$out"
case_is "the test sources' check passed a test source no build registers (rc $rc: $out)" $?
echo "$tmp/tree/lib/tests/DroppedTest.cpp" >"$tmp/tree/build/host/gtest-sources.txt"
python3 "$here/ctest-check.py" --test-sources "$tmp/tree" "$tmp/tree/build/win" "$tmp/tree/build/host" >/dev/null
case_is "the test sources' check failed a tree whose test sources are all registered" $?

# Under CI, whatever its spelling, the fuzz script and the test command refuse a narrowed run. The test command
# refuses before it sets anything up or builds, so this costs nothing.
for ci in true 1 TRUE Yes; do
  for v in KR_FUZZ_ONLY=nomatch KR_FUZZ_RUNS=1; do
    out=$(env CI=$ci "$v" bash "$here/fuzz.sh" "$tmp/no-build" "$tmp/fuzz-log" 2>&1)
    rc=$?
    [ $rc -ne 0 ] && grep -q "${v%%=*}" <<<"$out"
    case_is "the fuzz script under CI=$ci took $v (rc $rc: $out)" $?
  done
done
unset_gtest=()
for v in $(compgen -e | grep -E '^(GTEST_|TESTBRIDGE_|KR_FUZZ_)'); do unset_gtest+=(-u "$v"); done
for ci in true 1 TRUE Yes; do
  for v in GTEST_FILTER=Nothing.* GTEST_SHARD_INDEX=0 GTEST_TOTAL_SHARDS=4 KR_FUZZ_RUNS=1 TESTBRIDGE_TEST_ONLY=Demo.* \
           GTEST_BRIEF=1 TESTBRIDGE_TEST_RUNNER_FAIL_FAST=1 TESTBRIDGE_SHARD_INDEX=1 GTEST_REPEAT=0 \
           GTEST_ALSO_RUN_DISABLED_TESTS=1 GTEST_LIST_TESTS=1 GTEST_FLAGFILE=/tmp/flags GTEST_FAIL_FAST=1 \
           GTEST_SOMETHING_NEW=1; do
    out=$(cd "$root" && env "${unset_gtest[@]}" CI=$ci "$v" timeout 20 bash "$here/test.sh" 2>&1)
    rc=$?
    [ $rc -ne 0 ] && grep -q "${v%%=*}" <<<"$out" && ! grep -q '^== ' <<<"$out"
    case_is "the test command under CI=$ci took $v (rc $rc: $out)" $?
  done
done

echo "script checks: $held held, $failed failed"
[ $failed -eq 0 ]
