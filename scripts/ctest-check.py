#!/usr/bin/env python3
"""Checks a ctest run's JUnit report against what the build registered, so that the suite cannot pass by
accident: a test binary that exits 0 without running a test (a filter that matches nothing, a crash-free early
return, a main that never reaches the tests) or without GoogleTest's closing summary is a failure, and so is a
run that left out registered tests.

    ctest-check.py <report.xml> <registered count> <label>

Every test of this tree is a GoogleTest binary (cmake/KrHelpers.cmake, kr_add_gtest). For each test the report
lists as passed, its output must end with GoogleTest's "[  PASSED  ] N test(s)." with N at least 1 and show no
"[  FAILED  ]" line. A test the report lists as not run or disabled (ctest's DISABLED, SKIP_RETURN_CODE or
SKIP_REGULAR_EXPRESSION properties) is a fault too: ctest itself exits 0 for it. The report must list as many
tests as the build registered (ctest -N). Prints one line per fault and a closing count; exits 1 on any fault, 2
on a report it cannot read.
"""
import re
import sys
import xml.etree.ElementTree as ET

PASSED = re.compile(r"^\[  PASSED  \] (\d+) tests?\.\s*$", re.M)
FAILED = re.compile(r"^\[  FAILED  \] ", re.M)


def faults_of(report, registered):
    """The faults of one report: (test name or None, text)."""
    root = report.getroot()
    cases = root.findall(".//testcase")
    faults = []
    if len(cases) != registered:
        faults.append((None, f"ctest ran {len(cases)} tests of the {registered} registered"))
    for case in cases:
        name = case.get("name", "?")
        status = case.get("status", "")
        if case.find("failure") is not None or status == "fail":
            continue  # a failed test: ctest exits non-zero and its own summary counts it
        if status in ("notrun", "disabled") or case.find("skipped") is not None:
            faults.append((name, f"was not run ({status or 'skipped'}): a skipped or disabled test hides what it"
                                 " tests"))
            continue
        if status not in ("run", ""):
            faults.append((name, f"has a status the check does not know ({status})"))
            continue
        out = case.findtext("system-out") or ""
        summary = PASSED.findall(out)
        if not summary:
            faults.append((name, "exited 0 without GoogleTest's closing \"[  PASSED  ]\" line"))
        elif int(summary[-1]) < 1:
            faults.append((name, "passed without running a test (\"[  PASSED  ] 0 tests.\")"))
        elif FAILED.search(out):
            faults.append((name, "exited 0 although GoogleTest reported a failed test"))
    return faults


def main(argv):
    if len(argv) != 4 or not argv[2].isdigit():
        print("usage: ctest-check.py <report.xml> <registered count> <label>", file=sys.stderr)
        return 2
    path, registered, label = argv[1], int(argv[2]), argv[3]
    try:
        report = ET.parse(path)
    except (OSError, ET.ParseError) as e:
        print(f"check {label}: no readable ctest report ({e})")
        return 2
    faults = faults_of(report, registered)
    for name, text in faults:
        print(f"check {label}: {name + ': ' if name else ''}{text}")
    print(f"check {label}: {registered} registered, {len(report.getroot().findall('.//testcase'))} in the report,"
          f" {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
