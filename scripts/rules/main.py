#!/usr/bin/python3
"""The rule checks on clang's reading of the program (scripts/rules/clangread.py): each registered check module
reads every unit of the Windows build and judges; prints one line per check and exits 1 on any fault.

Usage: scripts/rules/main.py [--self-test] [--only NAME] [--jobs N] [--build DIR] [--verbose]
  --self-test: besides the clean tree, each check's hurried edits of its small units (scripts/rules/selftest.py,
  scripts/rules/units/); an edit the check lets pass is a fault, printed with its description.
"""
import argparse
import gc
import importlib
import os
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from rules import clangread, selftest  # noqa: E402

# The check modules, in the order they print. Every one must be there: a missing or broken module fails the run,
# it is never left out.
CHECKS = ["senders", "servers", "prints", "edits"]


def load_checks(only=None):
    mods = []
    for n in CHECKS:
        if not os.path.exists(os.path.join(HERE, n + ".py")):
            raise clangread.RulesFault("the check module scripts/rules/%s.py is missing" % n)
        m = importlib.import_module("rules." + n)
        if only and only not in (n, m.NAME):
            continue
        mods.append(m)
    return mods


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(HERE)))
    ap.add_argument("--build", default=None)
    ap.add_argument("--only")
    ap.add_argument("--self-test", action="store_true")
    ap.add_argument("--jobs", type=int, default=int(os.environ.get("KR_JOBS", "0")) or len(os.sched_getaffinity(0)))
    ap.add_argument("--verbose", action="store_true")
    a = ap.parse_args()
    root = os.path.realpath(a.root)
    build = a.build or os.path.join(root, "build", "win")
    try:
        mods = load_checks(a.only)
    except clangread.RulesFault as e:
        print("rules: FAILED: %s" % e)
        return len(CHECKS)
    if not mods:
        print("rules: no check named %s" % a.only)
        return 1
    t0 = time.time()
    driver = clangread.Driver(root, build, mods, a.jobs, verbose=a.verbose)
    try:
        res = driver.run()
    except clangread.RulesFault as e:
        print("rules: FAILED: %s" % e)
        return 1
    rc = 0
    print("compiler reading: %d units (%d read, %d from the cache) in %.0f s%s" % (
        res.parsed + res.cached, res.parsed, res.cached, time.time() - t0,
        ", %d unreadable" % len(res.faults) if res.faults else ""))
    for f in res.faults:
        print("  " + f)
    if res.faults:
        rc += 1
    unbuilt = driver.unbuilt()
    for f in unbuilt:
        print("  %s: a program source no target of the Windows build compiles (no check reads it)" % f)
    print("program sources: %s" % ("FAILED: %d built by no target" % len(unbuilt) if unbuilt else
                                   "every one built by a target"))
    rc += 1 if unbuilt else 0
    ctx = driver.ctx()
    # The tree's own judgements first: what they keep (the templates read) the self-tests' workers share.
    gc.disable()
    verdicts = {m.NAME: m.judge(res[m.NAME], ctx) for m in mods}
    gc.enable()
    tests = {}
    if a.self_test and not res.faults:
        t1 = time.time()
        tests, seconds = selftest.run(driver, res, mods, a.jobs)
        selftest.dump_seconds(seconds, os.path.join(driver.cache_dir, "self-test-seconds.json"))
        print("self-tests: %d hurried edits on small units in %.0f s (%.0f s of reading and judging)" % (
            sum(t[1] for t in tests.values()), time.time() - t1, sum(seconds.values())))
    if a.self_test:
        faults = clangread.self_check()
        for f in faults:
            print("  reading self-test: " + f)
        print("reading: %s" % ("FAILED" if faults else "a precompiled header's list keys its units, a header "
                                                       "walked once a reader loses no facts"))
        rc += 1 if faults else 0
    for m in mods:
        ok, line, details = verdicts[m.NAME]
        for d in details:
            print("  " + d)
        extra = ""
        if m.NAME in tests:
            held, rows, faults = tests[m.NAME]
            for f in faults:
                print("  " + f)
            extra = "; self-test: %d of %d hurried edits refused" % (held, rows)
            ok = ok and not faults
        print("%s%s" % (line, extra))
        if not ok:
            rc += 1
    return rc


if __name__ == "__main__":
    sys.exit(main())
