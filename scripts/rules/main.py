#!/usr/bin/python3
"""The rule checks on clang's reading of the program (scripts/rules/clangread.py): each registered check module
reads every unit of the Windows build and judges; prints one line per check and exits 1 on any fault.

Usage: scripts/rules/main.py [--self-test] [--only NAME] [--jobs N] [--build DIR] [--verbose]
  --self-test: besides the clean tree, each check's SELF_TESTS (hurried edits of real sources) on a copy of the
  tree; an edit the check lets pass is a fault, printed with its description.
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
from rules import clangread  # noqa: E402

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


def self_test(driver, mods):
    """Each hurried edit of each check's table must make that check fail. The edits' copies of the tree are read
    in one batch (one pool for the units they read again). Returns {check name: (held, faults, seconds)}."""
    out = {m.NAME: [0, [], 0.0] for m in mods}
    t0 = time.time()
    cases = []
    for m in mods:
        for desc, edits in m.SELF_TESTS:
            try:
                cases.append((m, desc, driver.prepare_copy(edits)))
            except clangread.RulesFault as e:
                out[m.NAME][1].append("%s self-test does not apply: %s: %s" % (m.NAME, desc, e))
    try:
        results = driver.run_batch([([m], tmp) for (m, desc, tmp) in cases])
        driver.prune_copies()
        verdicts = _judge_all(driver, cases, results)
        for (m, desc, tmp), res, ok in zip(cases, results, verdicts):
            if res.faults:
                # A unit the edit left unreadable fails the run; the self-test wants the check itself to refuse.
                out[m.NAME][1].append("%s self-test left a unit clang cannot read: %s: %s" % (
                    m.NAME, desc, res.faults[0].splitlines()[0]))
            elif driver.unbuilt(tmp):
                out[m.NAME][0] += 1  # refused: a new source no target builds
            elif ok is None:
                out[m.NAME][1].append("%s self-test could not be judged: %s" % (m.NAME, desc))
            elif ok:
                out[m.NAME][1].append("%s self-test passed the check: %s" % (m.NAME, desc))
            else:
                out[m.NAME][0] += 1
    finally:
        clangread.remove_copies([tmp for (m, desc, tmp) in cases])
    for m in mods:
        out[m.NAME][2] = time.time() - t0
    return out


_CASES = []


def _judge_one(i):
    driver, cases, results = _CASES
    m, desc, tmp = cases[i]
    gc.disable()  # a short-lived fork: the collector's passes over the readings cost more than they free
    return bool(m.judge(results[i][m.NAME], clangread.Ctx(tmp, driver.build_dir, None, driver))[0])


def _judge_all(driver, cases, results):
    """Each self-test's judgement (True: the check let the edit pass), in processes forked with the readings
    (a judgement takes a second or so of one core; there are dozens). None for a judgement that failed."""
    import multiprocessing as mp
    from concurrent.futures import ProcessPoolExecutor
    todo = [i for i, res in enumerate(results) if not res.faults]
    verdicts = [False] * len(cases)
    if not todo:
        return verdicts
    _CASES[:] = [driver, cases, results]
    gc.freeze()  # the readings stay where they are in the forks' memory (the collector would touch them all)
    try:
        with ProcessPoolExecutor(max(1, min(driver.jobs, len(todo))), mp.get_context("fork")) as pool:
            futs = {i: pool.submit(_judge_one, i) for i in todo}
            for i, f in futs.items():
                try:
                    verdicts[i] = f.result()
                except Exception:  # a judgement that fails is reported, never taken for a refusal
                    verdicts[i] = None
    finally:
        _CASES[:] = []
        gc.unfreeze()
    return verdicts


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
    # The tree's own judgements first: what they keep (the templates read) the self-tests' forks share.
    gc.disable()
    verdicts = {m.NAME: m.judge(res[m.NAME], ctx) for m in mods}
    gc.enable()
    tests = self_test(driver, mods) if a.self_test and not res.faults else {}
    if tests:
        print("self-tests: %d hurried edits read in one batch in %.0f s" % (
            sum(len(m.SELF_TESTS) for m in mods), max(t[2] for t in tests.values())))
    if a.self_test:
        faults = clangread.self_check()
        for f in faults:
            print("  reading self-test: " + f)
        print("reading: %s" % ("FAILED" if faults else "a precompiled header's list keys its units"))
        rc += 1 if faults else 0
    for m in mods:
        ok, line, details = verdicts[m.NAME]
        for d in details:
            print("  " + d)
        extra = ""
        if m.NAME in tests:
            held, faults, _ = tests[m.NAME]
            for f in faults:
                print("  " + f)
            extra = "; self-test: %d of %d hurried edits refused" % (held, len(m.SELF_TESTS))
            ok = ok and not faults
        print("%s%s" % (line, extra))
        if not ok:
            rc += 1
    return rc


if __name__ == "__main__":
    sys.exit(main())
