"""The checks' self-tests: each check proves that it refuses each of its hurried edits, on small units of its own
(scripts/rules/units/<UNITS_DIR>/: small sources laid out as the tree is, and rows.py with ROWS and LISTS), the
way compiler plugins are tested. docs/testing.md ("Adding a rule") says how the small units are read and how a row
is written. The unedited small units are judged with the tree's facts (read in the same run) and must pass; each
row's edited units must be refused. A row that does not apply, a small unit clang cannot read, a judgement that
fails: each is a fault, never a refusal.
"""
import gc
import glob
import hashlib
import importlib.util
import json
import os
import shutil
import tempfile
import time
import traceback

from rules import clangread
from rules.compdb import SOURCE_EXT, RulesFault, file_hash, library_of

HERE = os.path.dirname(os.path.abspath(__file__))
UNITS = os.path.join(HERE, "units")


def load_rows(mod):
    """The check's rows module (ROWS, LISTS) from its units folder."""
    folder = os.path.join(UNITS, mod.UNITS_DIR)
    path = os.path.join(folder, "rows.py")
    if not os.path.isfile(path):
        raise RulesFault("%s: no self-test rows at %s" % (mod.NAME, os.path.relpath(path, os.path.dirname(HERE))))
    found = importlib.util.spec_from_file_location("rules_rows_" + mod.UNITS_DIR, path)
    rows = importlib.util.module_from_spec(found)
    found.loader.exec_module(rows)
    return folder, rows


class SelfTests:
    """The rows of the checks, run against the tree's facts of one run (driver, results)."""
    this = None  # a forked worker's own (_worker)

    def __init__(self, driver, results, mods):
        self.driver, self.results, self.mods = driver, results, mods
        self.rows = {}  # check name -> (units folder, rows module)
        self.base = {}  # (check name, small source) -> its unedited facts and the files it read
        self.reads = []  # (check, small source) of every check
        self.faults = {m.NAME: [] for m in mods}
        self.carry = clangread.Carry({(n,) + item for n, items in driver.carried.items() for item in items})
        for m in mods:
            try:
                self.rows[m.NAME] = load_rows(m)
            except Exception as e:  # a table that cannot be read fails its check
                self.faults[m.NAME].append("%s self-test rows unreadable: %s" % (m.NAME, e))

    def cases(self):
        """(check, row index or None for the unedited units) of every check."""
        out = []
        for m in self.mods:
            if m.NAME in self.rows:
                out.append((m, None))
                out.extend((m, i) for i in range(len(self.rows[m.NAME][1].ROWS)))
        return out

    def borrow(self, rel):
        """The real unit whose command a small source at rel (a path of the tree) is read with."""
        mine = [u for u in self.driver.all_units() if not u.is_test and u.sources]
        for same in (lambda s: os.path.dirname(s) == os.path.dirname(rel),
                     lambda s: library_of(s) == library_of(rel)):
            found = sorted((u for u in mine if any(same(s) for s in u.sources)), key=lambda u: u.file)
            if found:
                return found[0]
        raise RulesFault("%s: no unit of the Windows build in its folder or library to read it with" % rel)

    def small_unit(self, rel, overlay):
        """The small source at rel of the overlay as a unit, and its precompiled header (the real unit's)."""
        real = self.borrow(rel)
        args = []
        for a in real.args:
            if a.startswith("-I") and a[2:].startswith(self.driver.root + "/"):
                mirror = os.path.join(overlay, os.path.relpath(a[2:], self.driver.root))
                if os.path.isdir(mirror):
                    args.append("-I" + mirror)
            args.append(a)
        pch = self.driver.pch_for(real)
        # A small folder's file standing for one the precompiled header read: the header is read as text.
        if pch and any(os.path.exists(os.path.join(overlay, os.path.relpath(f, self.driver.root)))
                       for f in pch[2] if f.startswith(self.driver.root + "/")):
            pch = None
        return clangread.Unit(os.path.join(overlay, rel), args, real.directory, False, [], ""), pch

    def prepare(self, m, i, tmp):
        """The overlay of row i of check m (None: unedited) made in tmp: the small folder's files, edited."""
        folder, rows = self.rows[m.NAME]
        shutil.copytree(folder, tmp, ignore=shutil.ignore_patterns("rows.py", "tree", "__pycache__"),
                        dirs_exist_ok=True)
        edits = rows.ROWS[i][1] if i is not None else {}
        for rel, (old, _new) in edits.items():
            if old is not None and not os.path.exists(os.path.join(tmp, rel)):
                # A header or a list of the tree the row edits: its copy stands for it where the small units read.
                if rel.endswith(SOURCE_EXT) or not os.path.isfile(os.path.join(self.driver.root, rel)):
                    raise RulesFault("%s: no such small file (a tree's source is never copied)" % rel)
                os.makedirs(os.path.dirname(os.path.join(tmp, rel)), exist_ok=True)
                shutil.copy(os.path.join(self.driver.root, rel), os.path.join(tmp, rel))
        clangread.apply_edits(tmp, edits)
        return getattr(rows, "LISTS", {})

    def sources(self, m, folder):
        """The small sources of a check's folder (or a row's overlay), as paths of the tree."""
        return sorted(os.path.relpath(os.path.join(d, f), folder) for d, _s, fs in os.walk(folder) for f in fs
                      if f.endswith(SOURCE_EXT) and not os.path.relpath(d, folder).startswith("tree"))

    def read(self, m, rel, overlay):
        """The facts of check m of the small source at rel of the overlay, and the files it read."""
        unit, pch = self.small_unit(rel, overlay)
        out = clangread._parse(unit, self.driver.root, self.driver.build_dir, [m], pch=pch, overlay=overlay,
                               carry=self.carry)
        if out["error"]:
            raise RulesFault("clang cannot read the small unit %s: %s" % (rel, out["error"][0]))
        return out["facts"][m.NAME], set(out["includes"])

    def run_units(self, m, i):
        """Whether check m lets row i's small units pass (True) or refuses them (False). A small source the row's
        edits touch neither nor any file it read keeps its unedited facts (self.base)."""
        with tempfile.TemporaryDirectory(prefix="kr-rules-row-") as tmp:
            lists = self.prepare(m, i, tmp)
            edited = set(self.rows[m.NAME][1].ROWS[i][1]) if i is not None else set()
            facts = []
            small = self.sources(m, tmp)
            if not small:
                raise RulesFault("no small source in %s" % m.UNITS_DIR)
            for rel in small:
                kept = self.base.get((m.NAME, rel))
                if kept is None or rel in edited or kept[1] & edited:
                    kept = self.read(m, rel, tmp)
                facts.append(kept[0])
            ctx = self.driver.ctx(tmp, lists)
            return bool(m.judge(self.results[m.NAME] + facts, ctx)[0])

    def run_tree(self, m, i):
        """Whether check m lets row i's edit of its small tree pass: the tree read and judged, then edited and
        read again by a new driver over the first's cache. The unedited tree must pass (a fault otherwise)."""
        folder, rows = self.rows[m.NAME]
        with tempfile.TemporaryDirectory(prefix="kr-rules-tree-") as tmp:
            shutil.copytree(os.path.join(folder, "tree"), tmp, dirs_exist_ok=True)
            build = os.path.join(tmp, "build", "win")
            os.makedirs(build)
            text = open(os.path.join(tmp, "compile.json")).read().replace("@ROOT@", tmp)
            os.unlink(os.path.join(tmp, "compile.json"))
            with open(os.path.join(build, "compile_commands.json"), "w") as f:
                f.write(text)
            verdicts = []
            for edits in ({}, rows.ROWS[i][1]):
                clangread.apply_edits(tmp, edits)
                d = clangread.Driver(tmp, build, [m], 1)
                res = d.run()
                if res.faults:
                    raise RulesFault("its small tree is unreadable: %s" % res.faults[0].splitlines()[0])
                verdicts.append(not d.unbuilt() and bool(m.judge(res[m.NAME], d.ctx())[0]))
            if not verdicts[0]:
                raise RulesFault("the unedited small tree does not pass the check")
            return verdicts[1]

    def run_case(self, m, i):
        """A case's fault (a string) or None when it held."""
        t0 = time.time()
        rows = self.rows[m.NAME][1]
        desc = rows.ROWS[i][0] if i is not None else "the unedited small units"
        try:
            if i is not None and len(rows.ROWS[i]) > 2 and rows.ROWS[i][2] == "tree":
                passed = self.run_tree(m, i)
            else:
                passed = self.run_units(m, i)
        except Exception as e:  # a row that cannot be read or judged is a fault, never a refusal
            detail = str(e) if isinstance(e, RulesFault) else traceback.format_exc().strip().splitlines()[-1]
            return "%s self-test could not be judged: %s: %s" % (m.NAME, desc, detail), time.time() - t0
        if i is None:
            return (None if passed else "%s self-test: the unedited small units do not pass the check" % m.NAME), \
                time.time() - t0
        return (None if not passed else "%s self-test passed the check: %s" % (m.NAME, desc)), time.time() - t0


def _worker(runner):
    SelfTests.this = runner  # the forked worker's (inherited from the parent, never pickled)
    gc.disable()  # a short-lived fork: the collector's passes over the tree's facts cost more than they free


def _case(k):
    m, i = SelfTests.this.cases()[k]
    return SelfTests.this.run_case(m, i)


def _base(k):
    """A small source's unedited facts (or the fault that kept it unread)."""
    t = SelfTests.this
    m, rel = t.reads[k]
    try:
        return t.read(m, rel, t.rows[m.NAME][0]), None
    except Exception as e:
        return None, "%s self-test could not read its small unit %s: %s" % (m.NAME, rel, e)


class Kept:
    """A check's self-test verdicts kept under build/rules-cache/self-tests while what they read is as it was: the
    rules' code, the check's small folder, the lists of scripts/ (*.txt) and the tree's files its small units read
    (their headers). A tree edit elsewhere does not run them again (the tree's own units are judged on every run);
    a verdict with a fault is never kept."""

    def __init__(self, driver, mod):
        self.path = os.path.join(driver.cache_dir, "self-tests", mod.UNITS_DIR + ".json")
        self.root = driver.root
        h = hashlib.sha1()
        folder = os.path.join(UNITS, mod.UNITS_DIR)
        files = sorted(glob.glob(os.path.join(HERE, "*.py")) + glob.glob(os.path.join(self.root, "scripts", "*.txt")) +
                       [os.path.join(d, f) for d, _s, fs in os.walk(folder) for f in fs if "__pycache__" not in d])
        for p in files:
            h.update(p.replace(self.root, "").encode())
            h.update(open(p, "rb").read())
        self.key = h.hexdigest()

    def get(self):
        try:
            kept = json.load(open(self.path))
        except (OSError, ValueError):
            return None
        if kept.get("key") != self.key or any(self._hash(r) != v for r, v in kept["read"].items()):
            return None
        return kept["result"]

    def _hash(self, rel):
        p = os.path.join(self.root, rel)
        return file_hash(p) if os.path.exists(p) else "absent"

    def put(self, result, read):
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        with open(self.path + ".tmp", "w") as f:
            json.dump({"key": self.key, "read": {r: self._hash(r) for r in sorted(read)}, "result": result}, f)
        os.replace(self.path + ".tmp", self.path)


def run(driver, results, mods, jobs):
    """{check name: [refused, rows, faults]} and the seconds each case took. The small units are read unedited
    first, then the rows run, each in a worker forked with the tree's facts and the unedited units'."""
    import multiprocessing as mp
    from concurrent.futures import ProcessPoolExecutor
    verdicts = {m.NAME: Kept(driver, m) for m in mods}
    held = {m.NAME: verdicts[m.NAME].get() for m in mods}
    tests = SelfTests(driver, results, [m for m in mods if held[m.NAME] is None])
    reads = tests.reads = [(m, rel) for m in tests.mods if m.NAME in tests.rows
                           for rel in tests.sources(m, tests.rows[m.NAME][0])]
    for m, rel in reads:  # the precompiled headers made once, before the workers fork
        driver.pch_for(tests.borrow(rel))
    out = {m.NAME: held[m.NAME] for m in mods if held[m.NAME] is not None}
    out.update({m.NAME: [0, len(tests.rows[m.NAME][1].ROWS) if m.NAME in tests.rows else 0,
                         list(tests.faults[m.NAME])] for m in tests.mods})
    seconds = {}
    gc.freeze()
    try:
        with ProcessPoolExecutor(max(1, min(jobs, len(reads))), mp.get_context("fork"), _worker, (tests,)) as pool:
            for (m, rel), f in zip(reads, [pool.submit(_base, k) for k in range(len(reads))]):
                kept, fault = f.result()
                if fault:
                    out[m.NAME][2].append(fault)
                else:
                    tests.base[(m.NAME, rel)] = kept
        cases = [(m, i) for (m, i) in tests.cases() if not out[m.NAME][2]]
        with ProcessPoolExecutor(max(1, min(jobs, len(cases) or 1)), mp.get_context("fork"), _worker,
                                 (tests,)) as pool:
            futs = [pool.submit(_case, tests.cases().index((m, i))) for (m, i) in cases]
            for (m, i), f in zip(cases, futs):
                try:
                    fault, secs = f.result()
                except Exception as e:  # the worker died under it
                    fault, secs = "%s self-test ended its reader: %s" % (m.NAME, type(e).__name__), 0.0
                seconds[(m.NAME, i)] = secs
                if fault:
                    out[m.NAME][2].append(fault)
                elif i is not None:
                    out[m.NAME][0] += 1
    finally:
        gc.unfreeze()
    for m in tests.mods:
        if not out[m.NAME][2] and out[m.NAME][0] == out[m.NAME][1]:
            read = {r for (n, _s), (_f, inc) in tests.base.items() if n == m.NAME for r in inc}
            verdicts[m.NAME].put(out[m.NAME], read)
    return out, seconds


def dump_seconds(seconds, path):
    """The cases' seconds, slowest first (for a look at where the self-tests' time goes)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(sorted(([k[0], k[1], round(v, 2)] for k, v in seconds.items()), key=lambda r: -r[2]), f)
