#!/usr/bin/env python3
"""Checks a ctest run's JUnit report against what the build registered, so that the suite cannot pass by
accident: a test binary that exits 0 without running a test (a filter that matches nothing, a crash-free early
return, a main that never reaches the tests) or without GoogleTest's closing summary is a failure, and so is a
run that left out registered tests.

    ctest-check.py <report.xml> <registered count> <label> [--written <list>]

Every test of this tree is a GoogleTest binary (cmake/KrHelpers.cmake, kr_add_gtest). For each test the report
lists as passed, its output must end with GoogleTest's "[  PASSED  ] N test(s)." with N at least 1 and show no
"[  FAILED  ]" line. A test the report lists as not run or disabled (ctest's DISABLED, SKIP_RETURN_CODE or
SKIP_REGULAR_EXPRESSION properties) is a fault too: ctest itself exits 0 for it. So is any output that shows
the run narrowed or a test skipped, however that was set (the environment, the command line, a flag file, the
code): GoogleTest's "Note: Google Test filter = ..." or "Note: This is test shard ..." line, a "[  SKIPPED ]"
line or a GTEST_SKIP's "Skipped" result, and the runner's line naming a narrowing variable that reached the
program; the output's start must be there to be read (the runs keep the head and the end of a long output). The
report must list as many tests as the build registered (ctest -N). And every test written runs: the tests the
source check (scripts/check-suite.py) found registered in each binary's units, listed in
build/suite-check/tests-<label>.txt (or the --written list), must each show GoogleTest's "[ RUN      ]" line in
their binary's output (a parameterized test by at least one instance, a typed one by at least one type), and a
binary must run no test that list does not know; where ctest cut the middle of a long output, the names it left
are compared and GoogleTest's count of tests ran must reach the written ones. GoogleTest's "YOU HAVE N DISABLED
TESTS" is a fault too. Prints one line per fault and a closing count; exits 1 on any fault, 2 on a report it
cannot read.

    ctest-check.py --test-sources <root> <build folder>...

fails a source of the tree that defines GoogleTest tests (TEST, TEST_F, TEST_P, TYPED_TEST...) and that no
registered test binary of the given builds compiles (kr_add_gtest writes each build's sources into its
gtest-sources.txt), as scripts/fuzz.sh does for fuzz entry points.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

PASSED = re.compile(r"^\[  PASSED  \] (\d+) tests?\.\s*$", re.M)
FAILED = re.compile(r"^\[  FAILED  \] ", re.M)
# What shows a run narrowed or a test skipped: GoogleTest's notes of a filter and a shard, its skipped tests (the
# "[  SKIPPED ]" lines and a GTEST_SKIP's "file:line: Skipped" result), and the runner's line naming a narrowing
# variable that reached the program (scripts/wine-run.sh).
NARROWED = [
    (re.compile(r"^Note: Google Test filter = (.*)$", re.M), "ran under a GoogleTest filter ({})"),
    (re.compile(r"^Note: This is test shard (.*)$", re.M), "ran as one shard of its tests (shard {})"),
    (re.compile(r"^\[  SKIPPED \] (.*)$", re.M), "skipped a test ({})"),
    (re.compile(r"^(.*): Skipped$", re.M), "skipped a test (GTEST_SKIP at {})"),
    (re.compile(r"^wine-run: narrowed by (.*)$", re.M), "ran narrowed by {}"),
    (re.compile(r"^\s*YOU HAVE (\d+ DISABLED TESTS?)\s*$", re.M), "left out {}"),
]
NARROWED_HEAD_ONLY = 2  # the filter and shard notes count only before the run's first line
# GoogleTest's test lines, its count of tests ran, and ctest's mark where it cut a long output.
RAN = re.compile(r"^\[ RUN      \] (\S+)\s*$", re.M)
RAN_COUNT = re.compile(r"^\[==========\] (\d+) tests? from \d+ test suites? ran\.", re.M)
CUT = re.compile(r"^\[This part of the test output was removed since it exceeds the threshold", re.M)
# GoogleTest's first line of a run: the notes above come before it, so an output without it cannot show them.
RUN_START = re.compile(r"^\[==========\] Running \d+ tests?", re.M)
# Defines GoogleTest tests.
TEST_MACRO = re.compile(r"^\s*(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\s*\(", re.M)


def read_written(path):
    """{binary: [(kind, suite, name, where)]} from the source check's list; None when there is none."""
    try:
        with open(path, encoding="utf-8") as f:
            rows = [line.rstrip("\n").split("\t") for line in f if line.strip() and not line.startswith("#")]
    except OSError:
        return None
    out = {}
    for row in rows:
        if len(row) >= 5:
            out.setdefault(row[0], []).append(tuple(row[1:5]))
    return out


def name_pattern(kind, suite, name):
    """What GoogleTest calls the runs of one written test."""
    s, n = re.escape(suite), re.escape(name)
    return {"T": rf"{s}\.{n}", "P": rf"(?:\w+/)?{s}\.{n}/\w+", "Y": rf"{s}/\w+\.{n}",
            "YP": rf"\w+/{s}/\w+\.{n}"}[kind]


def written_faults(out, written):
    """The written tests of one binary that its output does not show run, and the runs it does not know."""
    tests = [(k, s, n, w) for k, s, n, w in written if k in ("T", "P", "Y", "YP")]
    pats = [(re.compile(name_pattern(k, s, n) + "$"), f"{s}.{n}", w) for k, s, n, w in tests]
    ran = RAN.findall(out)
    faults = []
    known = [any(p.match(r) for p, _, _ in pats) for r in ran]
    for r, k in zip(ran, known):
        if not k:
            faults.append(f"ran {r}, which no unit of the binary registers as written")
    cut = CUT.search(out) is not None
    missing = [(t, w) for p, t, w in pats if not any(p.match(r) for r in ran)]
    if not cut:
        for t, w in missing:
            faults.append(f"{t} (written at {w}) did not run")
    else:
        counts = RAN_COUNT.findall(out)
        if not counts:
            faults.append("its output was cut and shows no GoogleTest count of tests ran: whether every written "
                          "test ran cannot be read")
        elif int(counts[-1]) < len(tests):
            faults.append(f"ran {counts[-1]} tests of the {len(tests)} written (its output was cut: "
                          f"{', '.join(t for t, _ in missing[:5])}{'...' if len(missing) > 5 else ''} not seen)")
    return faults


# A binary run again under another name: the whole binary on a screen of another size (<binary>_<W>x<H>,
# scripts/screen-run.sh).
SCREEN_RUN = re.compile(r"^(.+)_[0-9]+x[0-9]+$")


def binary_of(name, written):
    """The test binary a ctest entry runs: its own name, or the binary a screen-size run names; None when the
    source check knows neither."""
    if name in written:
        return name
    m = SCREEN_RUN.match(name)
    return m.group(1) if m and m.group(1) in written else None


def faults_of(report, registered, written=None):
    """The faults of one report: (test name or None, text). written: the source check's list (None: not
    compared)."""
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
        # GoogleTest's notes stand right before its first "Running" line; the same notes further on are a child
        # process's of the test (a test binary that starts itself with a filter, as a crash test does).
        start = RUN_START.search(out)
        head = out[:start.start()] if start else out
        narrowed = [text.format(m.group(1).strip()) for i, (pat, text) in enumerate(NARROWED)
                    for m in pat.finditer(head if i < NARROWED_HEAD_ONLY else out)]
        if narrowed:
            # One fault per test binary, naming each sign once.
            faults.append((name, "; ".join(dict.fromkeys(narrowed)) + ": a narrowed run hides what it leaves out"))
            continue
        if not RUN_START.search(out) and PASSED.search(out):
            faults.append((name, "its output's start is missing: whether a filter or a shard narrowed it cannot be "
                                 "read"))
            continue
        summary = PASSED.findall(out)
        if not summary:
            faults.append((name, "exited 0 without GoogleTest's closing \"[  PASSED  ]\" line"))
            continue
        elif int(summary[-1]) < 1:
            faults.append((name, "passed without running a test (\"[  PASSED  ] 0 tests.\")"))
            continue
        elif FAILED.search(out):
            faults.append((name, "exited 0 although GoogleTest reported a failed test"))
            continue
        if written is not None:
            binary = binary_of(name, written)
            if binary is None:
                faults.append((name, "is a test binary none of whose units the source check read: what it should "
                                     "run is not known"))
                continue
            faults.extend((name, text) for text in written_faults(out, written[binary]))
    return faults


def unregistered_test_sources(root, builds):
    """The sources below root (build folders and .git left out) that define GoogleTest tests and that no build's
    gtest-sources.txt names."""
    root = os.path.realpath(root)
    registered = set()
    for b in builds:
        try:
            with open(os.path.join(b, "gtest-sources.txt"), encoding="utf-8") as f:
                registered |= {os.path.realpath(line.strip()) for line in f if line.strip()}
        except OSError:
            pass
    missing = []
    for dirpath, dirnames, filenames in os.walk(root):
        # scripts/suite-units: the suite's source check's own small units, which no binary is meant to build.
        dirnames[:] = sorted(d for d in dirnames if not d.startswith(".") and
                             not (dirpath == root and d == "build") and
                             os.path.join(dirpath, d) != os.path.join(root, "scripts", "suite-units"))
        for fn in sorted(filenames):
            if not fn.endswith((".cpp", ".cc", ".cxx")):
                continue
            path = os.path.join(dirpath, fn)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = re.sub(r"//[^\n]*|/\*.*?\*/", "", f.read(), flags=re.S)
            if TEST_MACRO.search(text) and os.path.realpath(path) not in registered:
                missing.append(os.path.relpath(path, root))
    return missing


def main(argv):
    if len(argv) >= 3 and argv[1] == "--test-sources":
        root, builds = argv[2], argv[3:]
        if not builds:
            print("usage: ctest-check.py --test-sources <root> <build folder>...", file=sys.stderr)
            return 2
        missing = unregistered_test_sources(root, builds)
        for rel in missing:
            print(f"check tests: {rel} defines tests that no registered test binary builds (kr_add_gtest)")
        print(f"check tests: {len(missing)} test sources outside every registered binary")
        return 1 if missing else 0
    written_path = None
    if "--written" in argv:
        at = argv.index("--written")
        written_path = argv[at + 1] if at + 1 < len(argv) else None
        argv = argv[:at] + argv[at + 2:]
    if len(argv) != 4 or not argv[2].isdigit():
        print("usage: ctest-check.py <report.xml> <registered count> <label> [--written <list>]", file=sys.stderr)
        return 2
    path, registered, label = argv[1], int(argv[2]), argv[3]
    if written_path is None:
        written_path = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "build",
                                    "suite-check", f"tests-{label}.txt")
    written = read_written(written_path)
    if written is None:
        print(f"check {label}: no list of the tests written ({written_path}): scripts/check-suite.py writes it "
              "before the build, and without it a test that did not run cannot be seen")
        return 2
    try:
        report = ET.parse(path)
    except (OSError, ET.ParseError) as e:
        print(f"check {label}: no readable ctest report ({e})")
        return 2
    faults = faults_of(report, registered, written)
    for name, text in faults:
        print(f"check {label}: {name + ': ' if name else ''}{text}")
    print(f"check {label}: {registered} registered, {len(report.getroot().findall('.//testcase'))} in the report,"
          f" {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
