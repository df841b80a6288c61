"""The rule checks' reading of the program: clang's own reading of every translation unit the Windows build
compiles, through libclang's Python bindings (Debian's python3-clang-14 on libclang-14), the compile commands
converted by compdb.py. A unity batch of CMake's is read as one unit that includes its sources.

Driver.run() parses every unit once, hands the translation unit to each check's facts(tu, ctx) and returns
{check.NAME: [facts of each unit]}; a unit clang reads with errors is a fault of the run (Results.faults). The
facts are cached under build/rules-cache per unit and per check (a hash of the check's facts sources and of the
reading's): a unit is read again when its key, a tree file it read or a shadowing file (compdb.shadow_probes)
changes. A check module exposes NAME, UNITS_DIR, facts(tu, ctx) and judge(facts_list, ctx) -> (ok, line,
details), and may set FACTS_SOURCES (the files its facts() is read from). Test units are read by no check.
"""
import gc
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

sys.dont_write_bytecode = True

try:
    import clang.cindex as ci  # noqa: F401
except ImportError:  # a Python other than Debian's: its packages hold the bindings
    sys.path.append("/usr/lib/python3/dist-packages")
    import clang.cindex as ci


if not ci.Config.loaded:  # the libclang of the pinned clang (scripts/setup.sh installs it)
    lib = next((p for p in ("/usr/lib/x86_64-linux-gnu/libclang-14.so.1", "/usr/lib/llvm-14/lib/libclang-14.so.1",
                            "/usr/lib/llvm-14/lib/libclang.so.1") if os.path.exists(p)), None)
    if lib is None:
        raise SystemExit("rules: libclang-14 not found (scripts/setup.sh installs python3-clang-14 and libclang-14)")
    ci.Config.set_library_file(lib)


class Walks:
    """A unit's cursors as the checks walk them. The bindings make new cursor objects at every walk, and the four
    checks walk the same unit's cursors again and again: within one unit (forget() between units) a cursor's
    children are asked of libclang once and kept, in the bindings' own order, so that every walk meets the same
    cursor objects (whose location and spelling the bindings keep). The bindings give no such walk: eight units read
    with the four checks' facts on one core take 18-20 s with it, 21 s without (docs/testing.md)."""

    def __init__(self):
        self.kids = {}
        self.tree = {}  # the unit's top declarations of the tree (tree_cursors), by the reading's root
        self.memos = {}  # what a check's walk keeps of the unit (memo())

    def children(self, c):
        key = bytes(c)
        kids = self.kids.get(key)
        if kids is None:
            kids = self.kids[key] = visit_children(c)
        return iter(kids)

    def preorder(self, c):
        stack = [c]
        while stack:
            x = stack.pop()
            yield x
            kids = list(self.children(x))
            kids.reverse()
            stack.extend(kids)

    def memo(self, name):
        """A check's memo for the unit being read (dropped with the unit)."""
        return self.memos.setdefault(name, {})

    def forget(self):
        self.kids.clear()
        self.tree.clear()
        self.memos.clear()


WALKS = Walks()
children = WALKS.children
preorder = WALKS.preorder


# ---- the libclang calls the bindings of clang 14 do not wrap: registered once, here -----------------------------
def _register():
    import ctypes
    lib = ci.conf.lib
    for name, args, res in (("clang_Location_isInSystemHeader", [ci.SourceLocation], ctypes.c_int),
                            ("clang_Cursor_Evaluate", [ci.Cursor], ctypes.c_void_p),
                            ("clang_EvalResult_getKind", [ctypes.c_void_p], ctypes.c_int),
                            ("clang_EvalResult_getAsLongLong", [ctypes.c_void_p], ctypes.c_longlong),
                            ("clang_EvalResult_getAsStr", [ctypes.c_void_p], ctypes.c_char_p),
                            ("clang_EvalResult_dispose", [ctypes.c_void_p], None),
                            ("clang_getSpecializedCursorTemplate", [ci.Cursor], ci.Cursor)):
        f = getattr(lib, name)
        f.argtypes, f.restype = args, res
    lib.clang_getSpecializedCursorTemplate.errcheck = ci.Cursor.from_result
    return lib


LIB = _register()
in_system_header = LIB.clang_Location_isInSystemHeader


def kind_name(c):
    """A cursor's kind by name ("" for a kind the bindings do not know)."""
    try:
        return c.kind.name
    except ValueError:
        return ""


def file_bytes(path):
    """A file's bytes (b"" when it cannot be read), read once a unit."""
    texts = WALKS.memo("file bytes")
    if path not in texts:
        try:
            with open(path, "rb") as f:
                texts[path] = f.read()
        except OSError:
            texts[path] = b""
    return texts[path]


def evaluate(c):
    """The compiler's value of a constant expression: an int, a str (a string literal) or None."""
    r = LIB.clang_Cursor_Evaluate(c)
    if not r:
        return None
    try:
        k = LIB.clang_EvalResult_getKind(r)
        if k == 1:  # CXEval_Int
            return int(LIB.clang_EvalResult_getAsLongLong(r))
        if k in (3, 4, 5):  # the string kinds
            s = LIB.clang_EvalResult_getAsStr(r)
            return s.decode("utf-8", "replace") if s is not None else None
        return None
    finally:
        LIB.clang_EvalResult_dispose(r)


def visit_children(c, system=True):
    """A cursor's children as the bindings' get_children makes them, without its comparison of each child with the
    null cursor (a libclang call a child, a tenth of a unit's walks); system=False leaves out those of the system
    headers without making a Python cursor of them (most of a unit's top declarations)."""
    tu, out = c._tu, []
    add = out.append

    def visit(child, _parent, _data):
        child._tu = tu
        add(child)
        return 1  # CXChildVisit_Continue

    def visit_tree(child, _parent, _data):
        if not in_system_header(LIB.clang_getCursorLocation(child)):
            child._tu = tu
            add(child)
        return 1
    LIB.clang_visitChildren(c, ci.callbacks["cursor_visit"](visit if system else visit_tree), out)
    return out


HERE = os.path.dirname(os.path.abspath(__file__))
if os.path.dirname(HERE) not in sys.path:
    sys.path.insert(0, os.path.dirname(HERE))
from rules.compdb import (SOURCE_EXT, Presence, RulesFault, convert, file_hash, program_file,  # noqa: E402
                          resource_dir, search_folders, shadow_probes, shadowed, target_of, test_path, tree_folder,
                          unit_key)
PARSE_OPTS = ci.TranslationUnit.PARSE_DETAILED_PROCESSING_RECORD
CACHE_VERSION = "3"

@dataclass
class Unit:
    file: str                 # the file clang parses (a unity batch's wrapper under the build folder)
    args: list                # clang's arguments, the file itself not among them
    directory: str
    is_test: bool
    sources: list = field(default_factory=list)   # the tree's sources it compiles, relative to the root
    key: str = ""             # the unit with the root and the build folder as placeholders


def self_check():
    """The reading's own hurried edit: a precompiled header's list that changes its text under the same path must
    change the key of a unit that includes it. Returns the faults (none when it holds)."""
    with tempfile.TemporaryDirectory(prefix="kr-rules-key-") as tmp:
        hxx = os.path.join(tmp, "build", "CMakeFiles", "T.dir", "cmake_pch.hxx")
        os.makedirs(os.path.dirname(hxx))
        cmd = {"directory": tmp, "file": "a.cpp", "arguments": ["x86_64-w64-mingw32-g++-posix", "-include", hxx,
                                                                "-c", "a.cpp"]}
        keys = []
        for text in ("#include <vector>\n", "#include <vector>\n#include <map>\n"):
            with open(hxx, "w") as f:
                f.write(text)
            src, args = convert(cmd, tmp + "/cache")
            keys.append(unit_key(src, ["a.cpp"], args, tmp, tmp + "/build"))
    if keys[0] == keys[1]:
        return ["a unit's cache key did not change with the text of its precompiled header's list"]
    return _carry_check()


def _carry_check():
    """The reading's hurried edits of the headers a reader walks once (Carry): a header read under a definition
    that changes it must be walked again in that unit, and a unit's cached facts that left a header out must be
    read again once the unit that carried it no longer includes it. Three small units include one header; the
    functions every run's facts hold must be the same after the carrier's edit."""
    import types
    probe = types.ModuleType("rules._carry_probe")
    probe.NAME, probe.__file__ = "carry probe", os.path.abspath(__file__)
    probe.facts = lambda tu, ctx: sorted(c.spelling for c, _n in tops(tu, ctx, probe.NAME)
                                         if c.kind == ci.CursorKind.FUNCTION_DECL and c.is_definition())
    sys.modules[probe.__name__] = probe
    head = ("#pragma once\n#ifdef KR_PROBE_B\ninline int KrProbeB() { return 2; }\n"
            "#else\ninline int KrProbeA() { return 1; }\n#endif\n")
    srcs = {"a": '#include "KrProbe.h"\nint KrUnitA() { return 0; }\n', "b": '#include "KrProbe.h"\n'
            'int KrUnitB() { return 0; }\n', "c": '#include "KrProbe.h"\nint KrUnitC() { return 0; }\n'}
    want = ["KrProbeA", "KrProbeB", "KrUnitA", "KrUnitB", "KrUnitC"]
    faults = []
    with tempfile.TemporaryDirectory(prefix="kr-rules-carry-") as tmp:
        os.makedirs(os.path.join(tmp, "include"))
        os.makedirs(os.path.join(tmp, "build", "win"))
        with open(os.path.join(tmp, "include", "KrProbe.h"), "w") as f:
            f.write(head)
        cmds = []
        for n, text in srcs.items():
            with open(os.path.join(tmp, n + ".cpp"), "w") as f:
                f.write(text)
            cmds.append({"directory": tmp, "file": "%s/%s.cpp" % (tmp, n), "command": "x86_64-w64-mingw32-g++-posix "
                         "%s-I%s/include -o CMakeFiles/P.dir/%s.cpp.obj -c %s/%s.cpp" % (
                             "-DKR_PROBE_B " if n == "b" else "", tmp, n, tmp, n)})
        with open(os.path.join(tmp, "build", "win", "compile_commands.json"), "w") as f:
            json.dump(cmds, f)
        for step in ("read", "read again after the carrier's edit"):
            if step != "read":
                with open(os.path.join(tmp, "a.cpp"), "w") as f:
                    f.write("int KrUnitA() { return 1; }\n")
            res = Driver(tmp, os.path.join(tmp, "build", "win"), [probe], 1).run()
            got = sorted({x for facts in res[probe.NAME] for x in facts})
            if res.faults or got != want:
                faults.append("a header walked once a reader: %s: %s, not %s" % (step, res.faults or got, want))
    sys.modules.pop(probe.__name__, None)
    return faults


def _sources(src, root, build_dir):
    """The tree's sources a compile command compiles, relative to the root: a unity batch's, or its own."""
    if "/Unity/unity_" in src:
        text = open(src, encoding="utf-8", errors="replace").read()
        return [os.path.relpath(os.path.realpath(p), root) for p in re.findall(r'#include "([^"]+)"', text)]
    return [os.path.relpath(src, root)] if src.startswith(root + "/") and not src.startswith(build_dir + "/") else []


def units(root, build_dir):
    """The translation units of the Windows build, from its compile commands (resource scripts left out)."""
    root = os.path.realpath(root)
    build_dir = os.path.realpath(build_dir)
    cache_dir = os.path.join(root, "build", "rules-cache")
    path = os.path.join(build_dir, "compile_commands.json")
    if not os.path.exists(path):
        raise RulesFault("%s missing: configure with cmake --preset win (it writes the compile commands)" % path)
    cmds = json.load(open(path))
    srcs = [_sources(os.path.normpath(os.path.join(c["directory"], c["file"])), root, build_dir) for c in cmds]
    # A target (CMakeFiles/<target>.dir of its object) is a test target when any of its sources is a test's (a
    # tests, testkit, fuzz or bench folder): its generated sources are then test units too.
    test_targets = {target_of(c) for c, sources in zip(cmds, srcs) if any(test_path(s) for s in sources)}
    missing, res = [], []
    for c, sources in zip(cmds, srcs):
        f = os.path.normpath(os.path.join(c["directory"], c["file"]))
        if not f.endswith(SOURCE_EXT) or "cmake_pch" in f and (os.path.basename(os.path.dirname(f)) == "CMakeFiles"
                                                              or "/CMakeFiles/KrPch" in f):
            continue
        src, args = convert(c, cache_dir)
        is_test = any(test_path(s) for s in sources) or target_of(c) in test_targets
        if not os.path.exists(src) and "/Unity/" not in src:
            missing.append(src)
        res.append(Unit(src, args, c["directory"], is_test, sources, unit_key(src, sources, args, root, build_dir)))
    if missing:
        # Sources the build writes (embedded fixtures, configured files): made by their own rules.
        subprocess.run(["cmake", "--build", build_dir, "--target"] + [os.path.relpath(m, build_dir) for m in missing],
                       capture_output=True)
    return res


class Ctx:
    """What a check's facts() and judge() see of the run. A self-test's small units lie in an overlay: a folder
    whose files stand for the tree's files of the same path (ctx.rel names them so, ctx.path finds them first),
    and whose lists add to the check's own (ctx.lists)."""

    def __init__(self, root, build_dir, driver=None, overlay=None, lists=None):
        self.root = os.path.realpath(root)
        self.build_dir = os.path.realpath(build_dir)
        self._driver = driver
        self._rel = {}
        self.overlay = os.path.realpath(overlay) if overlay else None
        self.lists = lists or {}
        self.pch_files = ()  # the files the unit read through its precompiled header
        self.carry = None  # the unit's UnitCarry when its reader leaves out headers walked already (walks())

    def memo(self, name):
        """A check's memo for its judgements, kept by the run (a self-test's judgement finds what the tree's
        judgement turned)."""
        if self._driver is None:
            return {}
        return self._driver.memos.setdefault(name, {})

    def path(self, rel):
        """Where a file of the tree is read: the overlay's file of that path, else the tree's."""
        if self.overlay and os.path.exists(os.path.join(self.overlay, rel)):
            return os.path.join(self.overlay, rel)
        return os.path.join(self.root, rel)

    def rel(self, path):
        """A file's path relative to the tree's root (or the overlay's), or None for a file outside it (a system
        header, the build folder's files)."""
        if path is None:
            return None
        path = str(path)
        r = self._rel.get(path)
        if r is not None or path in self._rel:
            return r
        p = os.path.normpath(path if os.path.isabs(path) else os.path.join(self.root, path))
        r = None
        for top in (self.overlay, self.root):
            if top and p.startswith(top + "/") and not p.startswith(self.build_dir + "/") \
                    and not p.startswith(top + "/build/"):
                r = p[len(top) + 1:]
                break
        self._rel[path] = r
        return r


class Carry:
    """What a reader process's checks have walked of the tree's headers. A header's top declarations are the
    same in every unit that includes it under the same definitions, and the judges take the union of every unit's
    facts: so the first unit of a reader that includes a header walks it for a check, the next ones leave it out.
    Kept per (check, header, the unit's definitions that can change it: those named by the header, by a file it
    includes, by a system header or by the precompiled header). A unit's cached facts that left a header out hold
    only while a unit of the same run carries it (Driver.run)."""

    def __init__(self, walked=None):
        # (check, header, definitions); given, those of a run's units: a self-test's small unit leaves out what
        # the tree's facts (which its judgement joins) already hold, and adds nothing (its facts stand alone)
        self.walked = set(walked or ())
        self.grow = walked is None
        self.names = {}      # file -> the words of its text

    def named(self, path, names):
        """The names among names that the file's text holds (all of them when it cannot be read)."""
        words = self.names.get(path)
        if words is None:
            try:
                words = self.names[path] = frozenset(re.findall(r"\w+", open(path, encoding="latin-1").read()))
            except OSError:
                return set(names)
        return {n for n in names if n in words}


class UnitCarry:
    """One unit's side of its reader's Carry: which headers each check walks in it (carried) and which it leaves
    to another unit (skipped), each as [header, definitions]."""

    def __init__(self, carry, tu, unit, ctx):
        self.carry, self.ctx = carry, ctx
        self.own = {os.path.normpath(unit.file)} | {os.path.join(ctx.root, s) for s in unit.sources}
        self.defs = {}
        args = unit.args
        for i, a in enumerate(args):
            if a in ("-D", "-U") and i + 1 < len(args):
                a = a + args[i + 1]
            if a.startswith(("-D", "-U")) and len(a) > 2:
                self.defs.setdefault(a[2:].split("=", 1)[0], []).append(a)
        self.edges = {}
        outside = set(ctx.pch_files)
        for inc in tu.get_includes():
            if inc.include is None:
                continue
            f = os.path.normpath(inc.include.name)
            if inc.source is not None:
                self.edges.setdefault(os.path.normpath(inc.source.name), set()).add(f)
            if ctx.rel(f) is None:
                outside.add(f)
        self.base = set()
        for f in outside:
            self.base |= carry.named(f, self.defs)
        self.keys = {}
        self.carried, self.skipped = {}, {}

    def key(self, path):
        k = self.keys.get(path)
        if k is None:
            names, seen, todo = set(self.base), {path}, [path]
            while todo and len(names) < len(self.defs):
                f = todo.pop()
                names |= self.carry.named(f, self.defs)
                for g in self.edges.get(f, ()):
                    if g not in seen:
                        seen.add(g)
                        todo.append(g)
            k = self.keys[path] = " ".join(sorted(a for n in names for a in self.defs[n]))
        return k

    def walk(self, check, path):
        path = os.path.normpath(path)
        if path in self.own or self.ctx.overlay and path.startswith(self.ctx.overlay + "/"):
            return True
        item = (self.ctx.rel(path), self.key(path))
        if item in self.carried.get(check, ()):
            return True
        if item in self.skipped.get(check, ()):
            return False
        if (check,) + item in self.carry.walked:
            self.skipped.setdefault(check, set()).add(item)
            return False
        if self.carry.grow:
            self.carry.walked.add((check,) + item)
        self.carried.setdefault(check, set()).add(item)
        return True


def walks(ctx, check, path):
    """Whether check walks the declarations of the tree file at path in the unit being read: always, but in a
    reader of the tree's units (Carry) a header another unit of that reader walked already."""
    carry = getattr(ctx, "carry", None)
    return carry is None or check is None or carry.walk(check, path)


def read_files(tu, ctx):
    """Every file the unit read: its includes, and those it read through its precompiled header."""
    out = [os.path.normpath(inc.include.name) for inc in tu.get_includes() if inc.include is not None]
    return out + list(ctx.pch_files)


def tops(tu, ctx, check=None):
    """The unit's top cursors in the tree's own files (the system headers' and the build folder's left out),
    found once a unit: [(cursor, its file's name)]; for check, only those walks() lets it walk."""
    kept = WALKS.memo("tops")
    if kept.get("tu") is not tu or kept.get("root") != ctx.root:
        out = []
        for c in visit_children(tu.cursor, system=False):
            f = c.location.file
            if f is None:
                continue
            name = f.name
            if ctx.rel(name) is not None:
                out.append((c, name))
        kept.update(tu=tu, root=ctx.root, list=out)
    return [x for x in kept["list"] if walks(ctx, check, x[1])]


def tree_cursors(tu, ctx, check=None):
    """The declarations of the tree's own files at the top of the unit, namespaces and linkage blocks opened
    (the system headers' declarations, most of a unit, are never walked; nor, for check, a header its reader has
    walked already: walks()). Found once a unit and kept."""
    key = (ctx.root, ctx.build_dir, check)
    kept = WALKS.tree.get(key)
    if kept is not None and kept[0] is tu:
        return iter(kept[1])
    out = []
    stack = [c for c, _name in tops(tu, ctx, check)]
    stack.reverse()
    while stack:
        c = stack.pop()
        loc = c.location
        if in_system_header(loc):
            continue
        f = loc.file
        if f is None or ctx.rel(f.name) is None or not walks(ctx, check, f.name):
            continue
        if c.kind in (ci.CursorKind.NAMESPACE, ci.CursorKind.UNEXPOSED_DECL, ci.CursorKind.LINKAGE_SPEC):
            kids = list(children(c))
            kids.reverse()
            stack.extend(kids)
            continue
        out.append(c)
    WALKS.tree[key] = (tu, out)
    return iter(out)


def _facts_hash(mod):
    """What a check's cached facts were made by: the files its facts() is read from (FACTS_SOURCES, by default its
    own file: a change of its judgement alone then reads no unit again) and the reading's, at the run's start."""
    h = hashlib.sha1(CACHE_VERSION.encode())
    for p in tuple(getattr(mod, "FACTS_SOURCES", (mod.__file__,))) + (os.path.abspath(__file__),
                                                                       os.path.join(HERE, "compdb.py")):
        with open(p, "rb") as f:
            h.update(f.read())
    return h.hexdigest()[:16]


# ---- the worker side ------------------------------------------------------------------------------------------
class _Reader:
    """A reader process's own: its libclang index, its checks (the forking run's modules) and its Carry."""
    this = None  # the process's reader, made by start() when the pool starts it

    def __init__(self, root, build_dir, mod_names):
        self.root, self.build_dir = root, build_dir
        self.mods = [sys.modules[n] for n in mod_names]
        self.index, self.carry = ci.Index.create(), Carry()

    @classmethod
    def start(cls, root, build_dir, mod_names):
        cls.this = cls(root, build_dir, mod_names)


def _parse(unit, root, build_dir, mods, index=None, pch=None, overlay=None, carry=None):
    """Reads one unit and takes each check's facts of it. pch: (the header's text copy, the precompiled
    header, the files it read) to read the unit with, or None; overlay: the folder of a self-test's small units;
    carry: the reader's Carry (headers its earlier units walked are left out), or None (every one walked)."""
    index = index or ci.Index.create()
    unsaved = []
    if unit.sources and "/Unity/" in unit.file:
        text = "".join('#include "%s"\n' % os.path.join(root, s) for s in unit.sources)
        unsaved.append((unit.file, text))
    args = unit.args
    if pch:
        i = args.index(pch[0])
        args = args[:i - 1] + ["-include-pch", pch[1]] + args[i + 1:]
    t0 = time.time()
    try:
        tu = index.parse(unit.file, args=args, unsaved_files=unsaved, options=PARSE_OPTS)
    except ci.TranslationUnitLoadError as e:
        return {"error": ["%s: clang could not read the unit (%s)" % (unit.file, e)]}
    errors = []
    for d in tu.diagnostics:
        if d.severity >= ci.Diagnostic.Error:
            loc = d.location
            where = "%s:%s" % (loc.file.name if loc.file else unit.file, loc.line)
            errors.append("%s: %s" % (where, d.spelling))
    ctx = Ctx(root, build_dir, overlay=overlay)
    ctx.pch_files = pch[2] if pch else ()
    incs = set(read_files(tu, ctx))
    for s in unit.sources:
        incs.add(os.path.join(root, s))
    rels = sorted({r for r in (ctx.rel(p) for p in incs) if r is not None})
    names, beside = shadow_probes(sorted(incs), [(os.path.normpath(i.source.name), os.path.normpath(i.include.name))
                                                 for i in tu.get_includes() if i.include is not None and i.source],
                                  search_folders(unit.args), tree_folder(ctx.root))
    beside = [(os.path.relpath(d, root), n) for d, n in beside]  # the cache entry holds for a moved checkout
    facts = {}
    if carry is not None and not errors:
        ctx.carry = UnitCarry(carry, tu, unit, ctx)
    WALKS.forget()  # what the walks kept of the unit read before
    # The walks make millions of small objects and keep most of them to the end of the unit: the collector's
    # passes over them cost a fifth of the reading. It runs once, when the unit is done.
    collecting = gc.isenabled()
    gc.disable()
    try:
        if not errors:
            for m in mods:
                facts[m.NAME] = m.facts(tu, ctx)
    finally:
        WALKS.forget()
        if collecting:
            gc.enable()
        gc.collect()
    kept = {}
    if ctx.carry is not None:
        kept = {w: {m.NAME: sorted(map(list, getattr(ctx.carry, w).get(m.NAME, ()))) for m in mods}
                for w in ("carried", "skipped")}
    return {"error": errors[:10], "includes": rels, "names": names, "beside": beside, "facts": facts,
            "carried": kept.get("carried", {}), "skipped": kept.get("skipped", {}),
            "seconds": round(time.time() - t0, 2)}


def _work(unit, pch):
    r = _Reader.this
    try:
        return _parse(unit, r.root, r.build_dir, r.mods, r.index, pch, carry=r.carry)
    except Exception as e:  # a check's fault on one unit is a fault of the run, never a pass
        import traceback
        return {"error": ["%s: the check failed reading it: %s\n%s" % (unit.file, e, traceback.format_exc())]}


# ---- precompiled headers -------------------------------------------------------------------------------------
class Pchs:
    """The precompiled headers the units are read with: CMake's precompiled header of a target (the Windows and
    MFC-like headers most of the windows' units start with) read once a run, not once a unit. One is made per
    header text and set of options, with the definitions and search folders every unit that includes it shares,
    and kept under build/rules-cache/pch while none of the files it read changed. A unit reads it only where
    that changes nothing: its own definitions name no identifier of those files, its own search folders hold no
    file of the same name as one of them; else it reads the header as text. Measured on a small unit of
    windows/ExerciseDesk (its headers and <windows.h>): 2.4 s with the header as text, 0.5 s with it precompiled,
    0.4 s + 0.7 s a reparse with libclang's precompiled preamble on top (a self-test's unit is read once: the
    preamble saves nothing)."""

    def __init__(self, driver):
        self.driver = driver
        self.dir = os.path.join(driver.cache_dir, "pch")
        self._plans = None
        self._made = {}
        self._mentions = {}
        self._shadow = {}

    @staticmethod
    def _items(args):
        """The arguments as items: ("-D", name=value) and ("-I", folder) pairs, others one by one."""
        out, i = [], 0
        while i < len(args):
            a = args[i]
            if a in ("-D", "-I") and i + 1 < len(args):
                out.append((a, args[i + 1]))
                i += 2
            elif a.startswith(("-D", "-I")) and len(a) > 2:
                out.append((a[:2], a[2:]))
                i += 1
            else:
                out.append((a,))
                i += 1
        return out

    def _plan_all(self):
        """{unit key: (pch key, the header's copy, the pch's arguments, the unit's own definitions and folders)}."""
        groups = {}
        for u in self.driver.all_units():
            if "-include" not in u.args:
                continue
            i = u.args.index("-include")
            hxx = u.args[i + 1]
            if "/rules-cache/pch/" not in hxx:
                continue
            items = self._items(u.args[:i] + u.args[i + 2:])
            groups.setdefault(open(hxx, "rb").read(), []).append((u, hxx, items))
        plans = {}
        for text, members in groups.items():
            # Made for a header that several units read: for one alone, making it costs what it saves.
            if sum(1 for u, _h, _i in members if not u.is_test) < 3:
                continue
            shared = None
            for _u, _h, items in members:
                mine = {it for it in items if len(it) == 2}
                shared = mine if shared is None else shared & mine
            for u, hxx, items in members:
                base = [it for it in items if len(it) == 1 or it in shared]
                own = [it for it in items if len(it) == 2 and it not in shared]
                args = [a for it in base for a in ((it[0] + it[1],) if len(it) == 2 else it)]
                key = hashlib.sha1(json.dumps([hashlib.sha1(text).hexdigest(), args]).encode()).hexdigest()[:16]
                plans[u.key] = (key, hxx, args, own)
        return plans

    def use(self, u):
        """What unit u is read with: the _parse pch tuple, or None."""
        if self._plans is None:
            self._plans = self._plan_all()
        plan = self._plans.get(u.key)
        if plan is None:
            return None
        key, hxx, args, own = plan
        made = self._made.get(key)
        if made is None:
            made = self._made[key] = self._make(key, hxx, args) or False
        if not made:
            return None
        path, files, found = made
        defs = [v.split("=", 1)[0] for (o, v) in own if o == "-D"]
        if defs and self._mentioned(key, files, defs):
            return None
        memo = self._shadow.setdefault(key, {})
        for o, folder in own:
            if o == "-I":
                if folder not in memo:
                    memo[folder] = any(os.path.exists(os.path.join(folder, name)) for name in found)
                if memo[folder]:
                    return None
        return (u.args[u.args.index("-include") + 1], path, files)

    def _mentioned(self, key, files, names):
        """Whether any of the files the header read names one of the macros."""
        memo = self._mentions.setdefault(key, {})
        todo = [n for n in names if n not in memo]
        if todo:
            pat = re.compile(r"\b(?:%s)\b" % "|".join(re.escape(n) for n in todo))
            hits = set()
            for f in files:
                try:
                    hits.update(pat.findall(open(f, encoding="latin-1").read()))
                except OSError:
                    hits.update(todo)
            for n in todo:
                memo[n] = n in hits
        return any(memo[n] for n in names)

    def _make(self, key, hxx, args):
        """The precompiled header of key, made when it is missing or one of the files it read changed: (its path,
        the files it read, those of the tree (relative), the names they were found by under a search folder)."""
        path = os.path.join(self.dir, key + ".pch")
        side = path + ".json"
        try:
            kept = json.load(open(side))
            if os.path.exists(path) and all(_stamp(f) == st for f, st in kept["files"].items()) and \
                    not shadowed(kept["names"], [], search_folders(args), tree_folder(self.driver.root)):
                return path, sorted(kept["files"]), set(kept["found"])
        except (OSError, ValueError, KeyError):
            pass
        index = ci.Index.create()
        # The units' arguments start with their language (_convert): the header is read as that language's.
        hargs = ["-x", args[1] + "-header"] + args[2:]
        try:
            tu = index.parse(hxx, args=hargs, options=PARSE_OPTS)
        except ci.TranslationUnitLoadError:
            return None
        if any(d.severity >= ci.Diagnostic.Error for d in tu.diagnostics):
            return None
        files = {os.path.normpath(inc.include.name) for inc in tu.get_includes() if inc.include is not None}
        files.add(os.path.normpath(hxx))
        names = shadow_probes(sorted(files), [], search_folders(hargs), tree_folder(self.driver.root))[0]
        found = {f[len(d) + 1:] for f in files for d in search_folders(args) + [os.path.join(resource_dir(), "include")]
                 if f.startswith(d + "/")}
        os.makedirs(self.dir, exist_ok=True)
        tmp = path + ".tmp%d" % os.getpid()
        tu.save(tmp)
        os.replace(tmp, path)
        with open(side + ".tmp", "w") as fh:
            json.dump({"files": {f: _stamp(f) for f in sorted(files)}, "found": sorted(found), "names": names}, fh)
        os.replace(side + ".tmp", side)
        return path, sorted(files), found


def _stamp(path):
    """A file as a precompiled header depends on it: its size, time and content."""
    try:
        st = os.stat(path)
        with open(path, "rb") as f:
            return [st.st_size, st.st_mtime_ns, hashlib.sha1(f.read()).hexdigest()]
    except OSError:
        return None


class Results(dict):
    def __init__(self):
        super().__init__()
        self.faults = []
        self.parsed = 0
        self.cached = 0


class Driver:
    def __init__(self, root, build_dir, checks, jobs=None, verbose=False):
        self.root = os.path.realpath(root)
        self.build_dir = os.path.realpath(build_dir)
        self.checks = checks
        self.jobs = jobs or os.cpu_count()
        self.cache_dir = os.path.join(self.root, "build", "rules-cache")
        self.verbose = verbose
        self._units = None
        self._pchs = Pchs(self)
        self._there = Presence()
        self.memos = {}  # the checks' memos for their judgements (Ctx.memo)
        self.carried = {}  # check name -> the [header, definitions] the last run's units walked

    def all_units(self):
        if self._units is None:
            self._units = units(self.root, self.build_dir)
        return self._units

    def unbuilt(self):
        """The program sources of the tree that no unit of the Windows build compiles: a source no target builds
        is never read by a check, so it is a fault of its own."""
        built = {s for u in self.all_units() for s in u.sources}
        return sorted(f for f in tree_files(self.root) if f.endswith(SOURCE_EXT) and program_file(f) and f not in built
                      and not f.startswith("scripts/"))  # the self-tests' small units are read by selftest.py

    def ctx(self, overlay=None, lists=None):
        return Ctx(self.root, self.build_dir, self, overlay, lists)

    def pch_for(self, u):
        """The _parse pch tuple unit u is read with, or None (its precompiled header read as text)."""
        return self._pchs.use(u)

    def _cache_path(self, unit):
        return os.path.join(self.cache_dir, "units", hashlib.sha1(unit.key.encode()).hexdigest() + ".json")

    def _plan(self, memo, hashes):
        """The program units the run takes from the cache (cached) and those it must read (todo), each (unit, its
        cache entry or None)."""
        todo, cached = [], []
        for u in self.all_units():
            if u.is_test:
                continue
            try:
                entry = json.load(open(self._cache_path(u)))
            except (OSError, ValueError):
                entry = None
            if entry is not None and self._unshadowed(u, entry) and \
                    all(file_hash(os.path.join(self.root, p), memo) == h for p, h in entry["includes"].items()) and \
                    all(entry["facts"].get(m.NAME, {}).get("hash") == hashes[m.NAME] for m in self.checks):
                cached.append((u, entry))
            else:
                todo.append((u, entry))
        return todo, cached

    def _uncarried(self, cached, carried):
        """Takes out of cached (and returns) the entries that left out a header for a check that no unit of the
        run carries any more (its carrier read again without it, or itself taken out): they are read again."""
        out = []
        while True:
            have = {n: set(v) for n, v in carried.items()}
            for _u, entry in cached:
                for m in self.checks:
                    have[m.NAME].update(map(tuple, entry["facts"][m.NAME].get("carried", ())))
            bad = [c for c in cached if any(not set(map(tuple, c[1]["facts"][m.NAME].get("skipped", ()))) <=
                                            have[m.NAME] for m in self.checks)]
            if not bad:
                return out
            for c in bad:
                cached.remove(c)
            out += bad

    def _unshadowed(self, u, entry):
        """Whether no file of the tree is now found before one the entry's reading read (shadow_probes)."""
        beside = [(os.path.join(self.root, d), n) for d, n in entry.get("beside", ())]
        return "names" in entry and not shadowed(entry["names"], beside, search_folders(u.args),
                                                 tree_folder(self.root), self._there)

    def run(self):
        memo, hashes = {}, {m.NAME: _facts_hash(m) for m in self.checks}
        todo, cached = self._plan(memo, hashes)
        res = Results()
        carried = {m.NAME: set() for m in self.checks}
        for m in self.checks:
            res[m.NAME] = []
        while todo:
            self._read(res, todo, carried, memo, hashes)
            todo = self._uncarried(cached, carried)
        for m in self.checks:
            res[m.NAME][:0] = [entry["facts"][m.NAME]["facts"] for _u, entry in cached]
            for _u, entry in cached:
                carried[m.NAME].update(map(tuple, entry["facts"][m.NAME].get("carried", ())))
        res.cached = len(cached)
        self.carried = carried  # what a self-test's small units may leave out (Carry)
        return res

    def _read(self, res, todo, carried, memo, hashes):
        """Reads the units of todo, each (unit, its old cache entry), in one pool; their facts go to res and to the
        cache (memo: the files' hashes; hashes: the checks'), the headers they walked to carried."""
        import multiprocessing as mp
        from concurrent.futures import ProcessPoolExecutor
        # A worker that dies (libclang can fall over) fails its unit, never the wait of the whole run.
        with ProcessPoolExecutor(max(1, min(self.jobs, len(todo))), mp.get_context("fork"), _Reader.start,
                                 (self.root, self.build_dir, [m.__name__ for m in self.checks])) as pool:
            futs = [pool.submit(_work, u, self.pch_for(u)) for u, _entry in todo]
            for (u, entry), fut in zip(todo, futs):
                try:
                    out = fut.result()
                except Exception as e:  # the worker died under it
                    out = {"error": ["%s: reading it ended the reader (%s)" % (u.file, type(e).__name__)]}
                res.parsed += 1
                if out["error"]:
                    res.faults.append("%s: clang read it with errors:\n    %s" % (u.file, "\n    ".join(out["error"])))
                    continue
                for m in self.checks:
                    res[m.NAME].append(out["facts"][m.NAME])
                    carried[m.NAME].update(map(tuple, out["carried"].get(m.NAME, ())))
                self._write_cache(u, out, entry, memo, hashes)
                if self.verbose:
                    print("  read %s in %.1f s" % (u.sources[0] if u.sources else u.file, out["seconds"]),
                          file=sys.stderr)

    def _write_cache(self, u, out, entry, memo, hashes):
        incs = {p: file_hash(os.path.join(self.root, p), memo) for p in out["includes"]}
        newf = dict(entry["facts"]) if entry and entry.get("includes") == incs else {}
        for m in self.checks:
            newf[m.NAME] = {"hash": hashes[m.NAME], "facts": out["facts"][m.NAME],
                            "carried": out["carried"].get(m.NAME, []), "skipped": out["skipped"].get(m.NAME, [])}
        path = self._cache_path(u)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp%d" % os.getpid()
        with open(tmp, "w") as f:
            json.dump({"unit": u.key, "includes": incs, "names": out["names"], "beside": out["beside"],
                       "facts": newf}, f)
        os.replace(tmp, path)


def tree_files(root):
    """The files of the tree at root (the build folder left out): those git knows and those it does not ignore
    yet (a new source nobody added is still the tree's); every file when root is no checkout (a fixture)."""
    done = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=root,
                          capture_output=True)
    if done.returncode == 0 and os.path.exists(os.path.join(root, ".git")):
        names = done.stdout.decode().split("\0")
    else:
        names = [os.path.relpath(os.path.join(d, f), root) for d, _s, fs in os.walk(root) for f in fs]
    return [f for f in names if f and not f.startswith("build/") and os.path.isfile(os.path.join(root, f))]


def apply_edits(root, edits):
    """Applies a self-test row's edits ({path: (old text or None for a new file, new text)}) to the files under
    root."""
    for rel, (old, new) in edits.items():
        p = os.path.join(root, rel)
        if old is None:
            os.makedirs(os.path.dirname(p), exist_ok=True)
            text = new
        else:
            if not os.path.exists(p):
                raise RulesFault("%s: no such file" % rel)
            text = open(p, encoding="utf-8").read()
            if old not in text:
                raise RulesFault("%s: the text to replace is not there: %r" % (rel, old[:80]))
            text = text.replace(old, new, 1)
        with open(p, "w", encoding="utf-8") as f:
            f.write(text)
