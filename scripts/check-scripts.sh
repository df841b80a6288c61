#!/usr/bin/env bash
# The run's own guards, each fed what they must refuse: a copy of ctest's report check fed a real ctest report
# with a skipped, a regex-skipped and a disabled test, and a clean one; the fuzz script and the test command
# under CI=true with a narrowing variable set. Prints one line per case that does not hold and a closing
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
    echo "add_test(NAME ok COMMAND sh -c \"echo '[  PASSED  ] 1 test.'\")"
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

cp "$here/ctest-check.py" "$tmp/ctest-check.py"
ctest_rc=$(ctest_report "$tmp/skips" 1)
out=$(python3 "$tmp/ctest-check.py" "$tmp/skips/report.xml" "$(registered "$tmp/skips")" selfcheck)
rc=$?
# ctest passes such a run; the check must not.
[ "$ctest_rc" = 0 ] && [ $rc = 1 ] && [ "$(grep -c 'was not run' <<<"$out")" = 3 ]
case_is "the report check passed a run with skipped and disabled tests (ctest rc $ctest_rc, check rc $rc: $out)" $?
ctest_report "$tmp/clean" 0 >/dev/null
python3 "$tmp/ctest-check.py" "$tmp/clean/report.xml" "$(registered "$tmp/clean")" selfcheck >/dev/null
case_is "the report check failed a clean run" $?

out=$(CI=true KR_FUZZ_ONLY=nomatch bash "$here/fuzz.sh" "$tmp/no-build" "$tmp/fuzz-log" 2>&1)
rc=$?
[ $rc -ne 0 ] && grep -q 'KR_FUZZ_ONLY' <<<"$out"
case_is "the fuzz script under CI=true took KR_FUZZ_ONLY=nomatch (rc $rc: $out)" $?
out=$(CI=true KR_FUZZ_RUNS=1 bash "$here/fuzz.sh" "$tmp/no-build" "$tmp/fuzz-log" 2>&1)
rc=$?
[ $rc -ne 0 ] && grep -q 'KR_FUZZ_RUNS' <<<"$out"
case_is "the fuzz script under CI=true took KR_FUZZ_RUNS=1 (rc $rc: $out)" $?
# The test command refuses before it sets anything up or builds, so this costs nothing.
out=$(cd "$root" && CI=true GTEST_FILTER='Nothing.*' timeout 20 bash "$here/test.sh" 2>&1)
rc=$?
[ $rc -ne 0 ] && grep -q 'GTEST_FILTER' <<<"$out" && ! grep -q '^== ' <<<"$out"
case_is "the test command under CI=true took GTEST_FILTER (rc $rc: $out)" $?

echo "script checks: $held held, $failed failed"
[ $failed -eq 0 ]
