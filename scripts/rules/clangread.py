"""The rule checks' reading of the program: clang's own reading of every translation unit the Windows build
compiles, through libclang's Python bindings (Debian's python3-clang-14 on libclang-14).

Units are the compile commands CMake writes for the Windows preset (build/win/compile_commands.json). Each
mingw-w64 g++ command becomes a clang command for the same target: the gcc-only options go, the precompiled
header's source is included as text, and the search path is the cross compiler's own (its C++ library and the
mingw-w64 headers). A unity batch of CMake's is read as one unit that includes its sources.

run() parses every unit once (macro expansions kept in the record), hands the translation unit to each check's
facts(tu, ctx) and returns {check.NAME: [facts of each unit]}. A unit clang reads with errors is a fault of the
run (Results.faults): a check never passes on a unit it could not read.

The facts are cached under build/rules-cache, per unit (its sources and arguments with the tree's root and the
build folder as placeholders), per check (a hash of the check's source and of this file): with them the list of
the tree's files the unit read and their content hashes. A unit is read again only when one of those changed.
A copy of the tree (a self-test's) shares the cache: its units hit it wherever their files are the same; a unit
that reads one of the copy's own files is kept apart, under the texts of those files (build/rules-cache/copies).

Check modules expose NAME, facts(tu, ctx), judge(facts_list, ctx) -> (ok, line, details) and SELF_TESTS; a
module may set UNITS = "program" (the default: test, fuzz and bench units left out) or "all", and FACTS_SOURCES
(the files its facts() reads from, by default its own file: the cache is kept per hash of them).
"""
import gc
import hashlib
import json
import os
import re
import shutil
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


def _libclang():
    cands = []
    try:
        libdir = subprocess.run(["llvm-config-14", "--libdir"], capture_output=True, text=True).stdout.strip()
        if libdir:
            cands.append(os.path.join(libdir, "libclang-14.so.1"))
            cands.append(os.path.join(libdir, "libclang.so.1"))
    except OSError:
        pass
    cands += ["/usr/lib/x86_64-linux-gnu/libclang-14.so.1", "/usr/lib/llvm-14/lib/libclang-14.so.1",
              "/usr/lib/llvm-14/lib/libclang.so.1"]
    for c in cands:
        if os.path.exists(c):
            return c
    raise SystemExit("rules: libclang-14 not found (scripts/setup.sh installs python3-clang-14 and libclang-14)")


if not ci.Config.loaded:
    ci.Config.set_library_file(_libclang())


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
            kids = self.kids[key] = list(c.get_children())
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


def specialized_template(c):
    """The template a specialization was made from, or None."""
    return LIB.clang_getSpecializedCursorTemplate(c)


def forget_unit():
    """Drops what the walks kept of the unit read last (its cursors die with it)."""
    WALKS.forget()

HERE = os.path.dirname(os.path.abspath(__file__))
if os.path.dirname(HERE) not in sys.path:
    sys.path.insert(0, os.path.dirname(HERE))
from rules.compdb import (SOURCE_EXT, RulesFault, convert, _is_test_path, _resource_dir,  # noqa: E402
                          file_hash, program_file, search_folders, target_of, unit_key)
PARSE_OPTS = ci.TranslationUnit.PARSE_DETAILED_PROCESSING_RECORD
CACHE_VERSION = "2"

@dataclass
class Unit:
    file: str                 # the file clang parses (a unity batch's wrapper under the build folder)
    args: list                # clang's arguments, the file itself not among them
    directory: str
    is_test: bool
    sources: list = field(default_factory=list)   # the tree's sources it compiles, relative to the root
    key: str = ""             # the unit with the root and the build folder as placeholders

    def remapped(self, old_root, new_root, build_dir):
        """The unit as it reads a copy of the tree at new_root (the build folder stays the original one)."""
        keep = old_root + "/build/"

        def m(s):
            # the build folder's files (generated headers, the precompiled headers' copies) stay the original's
            s = s.replace(build_dir, "\0B").replace(keep, "\0K")
            s = s.replace(old_root, new_root)
            return s.replace("\0B", build_dir).replace("\0K", keep)
        return Unit(m(self.file), [m(a) for a in self.args], self.directory, self.is_test, list(self.sources),
                    self.key)


def shadow_probes(files, inclusions, folders, ctx):
    """What must stay absent for a reading to hold: a file of the tree that would now be found before one the
    unit read. (name, k) for each file found as name under search folder k (read again when a folder of the tree
    tried before k holds that name), and (folder, name) beside each tree file that included one by a name (a
    quoted include looks there first). A name that is already there (another spelling was read) is left out."""
    names, beside = set(), set()
    tree = [(j, d) for j, d in enumerate(folders) if ctx.rel(d) is not None or d == ctx.root]
    for f in files:
        for k, d in enumerate(folders):
            if f.startswith(d + "/"):
                n = f[len(d) + 1:]
                if not any(j < k and os.path.exists(os.path.join(t, n)) for j, t in tree):
                    names.add((n, k))
    for src, f in inclusions:
        rs = ctx.rel(src)
        if rs is None:
            continue
        for d in folders:
            if f.startswith(d + "/"):
                n = f[len(d) + 1:]
                if not os.path.exists(os.path.join(os.path.dirname(src), n)):
                    beside.add((os.path.dirname(rs), n))
    return sorted(names), sorted(beside)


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
    return []


def units(root, build_dir):
    """The translation units of the Windows build, from its compile commands (resource scripts left out)."""
    root = os.path.realpath(root)
    build_dir = os.path.realpath(build_dir)
    cache_dir = os.path.join(root, "build", "rules-cache")
    path = os.path.join(build_dir, "compile_commands.json")
    if not os.path.exists(path):
        raise RulesFault("%s missing: configure with cmake --preset win (it writes the compile commands)" % path)
    cmds = json.load(open(path))
    # A unit's target (CMakeFiles/<target>.dir of its object) is a test target when any of its sources is a
    # test's (a tests, testkit, fuzz or bench folder): its generated sources are then test units too.
    targets = {}
    test_targets = set()
    for c in cmds:
        t = target_of(c)
        targets[id(c)] = t
        f = os.path.normpath(os.path.join(c["directory"], c["file"]))
        if f.startswith(root + "/") and not f.startswith(build_dir + "/") and _is_test_path(f[len(root) + 1:]):
            test_targets.add(t)
        if "/Unity/unity_" in f and os.path.exists(f):
            for p in re.findall(r'#include "([^"]+)"', open(f, encoding="utf-8", errors="replace").read()):
                if _is_test_path(os.path.relpath(os.path.realpath(p), root)):
                    test_targets.add(t)
    missing = []
    res = []
    for c in cmds:
        f = os.path.normpath(os.path.join(c["directory"], c["file"]))
        if not f.endswith((".c", ".cc", ".cpp", ".cxx")):
            continue
        if os.path.basename(os.path.dirname(f)) == "CMakeFiles" or "/CMakeFiles/KrPch" in f:
            if "cmake_pch" in f:
                continue
        src, args = convert(c, cache_dir)
        if "/Unity/unity_" in src:
            text = open(src, encoding="utf-8", errors="replace").read()
            sources = [os.path.relpath(os.path.realpath(p), root) for p in re.findall(r'#include "([^"]+)"', text)]
        elif src.startswith(root + "/") and not src.startswith(build_dir + "/"):
            sources = [os.path.relpath(src, root)]
        else:
            sources = []
        is_test = any(_is_test_path(s) for s in sources) or targets[id(c)] in test_targets
        if not os.path.exists(src) and "/Unity/" not in src:
            missing.append(src)
        key = unit_key(src, sources, args, root, build_dir)
        res.append(Unit(src, args, c["directory"], is_test, sources, key))
    if missing:
        # Sources the build writes (embedded fixtures, configured files): made by their own rules.
        subprocess.run(["cmake", "--build", build_dir, "--target"] + [os.path.relpath(m, build_dir) for m in missing],
                       capture_output=True)
    return res


class Ctx:
    """What a check's facts() and judge() see of the run."""

    def __init__(self, root, build_dir, unit=None, driver=None, alias=None):
        self.root = os.path.realpath(root)
        self.build_dir = os.path.realpath(build_dir)
        self.unit = unit
        self._driver = driver
        self._rel = {}
        # A copy of the tree read with the tree's precompiled header: the header's files (never edited in the
        # copy, or the header is not used) are named by the tree's paths, and are the copy's own files.
        self._alias = os.path.realpath(alias) if alias and os.path.realpath(alias) != self.root else None
        self.pch_files = ()  # the files the unit read through its precompiled header

    def memo(self, name):
        """A check's memo for its judgements, kept by the run (a self-test's judgement, forked from the run, finds
        what the tree's judgement turned)."""
        if self._driver is None:
            return {}
        return self._driver.memos.setdefault(name, {})

    def rel(self, path):
        """A file's path relative to the tree's root, or None for a file outside it (a system header, the build
        folder's files)."""
        if path is None:
            return None
        path = str(path)
        r = self._rel.get(path)
        if r is not None or path in self._rel:
            return r
        p = os.path.normpath(path if os.path.isabs(path) else os.path.join(self.root, path))
        r = None
        for top in (self.root, self._alias):
            if top and p.startswith(top + "/") and not p.startswith(self.build_dir + "/") \
                    and not p.startswith(top + "/build/"):
                r = p[len(top) + 1:]
                break
        self._rel[path] = r
        return r

    def in_tree(self, cursor):
        loc = cursor.location
        return loc.file is not None and self.rel(loc.file.name) is not None


def read_files(tu, ctx):
    """Every file the unit read: its includes, and those it read through its precompiled header."""
    out = [os.path.normpath(inc.include.name) for inc in tu.get_includes() if inc.include is not None]
    return out + list(ctx.pch_files)


def tree_cursors(tu, ctx):
    """The declarations of the tree's own files at the top of the unit, namespaces and linkage blocks opened
    (the system headers' declarations, most of a unit, are never walked). Found once a unit and kept."""
    key = (ctx.root, ctx.build_dir)
    kept = WALKS.tree.get(key)
    if kept is not None and kept[0] is tu:
        return iter(kept[1])
    out = []
    stack = list(children(tu.cursor))
    stack.reverse()
    while stack:
        c = stack.pop()
        loc = c.location
        if in_system_header(loc):
            continue
        f = loc.file
        if f is None or ctx.rel(f.name) is None:
            continue
        if c.kind in (ci.CursorKind.NAMESPACE, ci.CursorKind.UNEXPOSED_DECL, ci.CursorKind.LINKAGE_SPEC):
            kids = list(children(c))
            kids.reverse()
            stack.extend(kids)
            continue
        out.append(c)
    WALKS.tree[key] = (tu, out)
    return iter(out)


def _module_hash_now(mod):
    h = hashlib.sha1(CACHE_VERSION.encode())
    # A check whose facts() is read from other files names them (FACTS_SOURCES): a change of its judgement alone
    # then reads no unit again.
    for p in tuple(getattr(mod, "FACTS_SOURCES", (mod.__file__,))) + (os.path.abspath(__file__),
                                                                       os.path.join(HERE, "compdb.py")):
        with open(p, "rb") as f:
            h.update(f.read())
    return h.hexdigest()[:16]


def _load(names):
    import importlib
    if HERE not in sys.path:
        sys.path.insert(0, os.path.dirname(HERE))
    return [importlib.import_module("rules." + n) if "." not in n else importlib.import_module(n) for n in names]


# ---- the worker side ------------------------------------------------------------------------------------------
_W = {}


def _worker_init(root, build_dir, mod_names):
    _W["root"] = root
    _W["build"] = build_dir
    _W["mods"] = _load(mod_names)
    _W["index"] = ci.Index.create()


def _parse(unit, root, build_dir, mods, index=None, pch=None):
    """Reads one unit and takes each check's facts of it. pch: (the header's text copy, the precompiled
    header, the files it read, the tree it read them from) to read the unit with, or None."""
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
    ctx = Ctx(root, build_dir, unit, alias=pch[3] if pch else None)
    ctx.pch_files = pch[2] if pch else ()
    incs = set(read_files(tu, ctx))
    for s in unit.sources:
        incs.add(os.path.join(root, s))
    rels = sorted({r for r in (ctx.rel(p) for p in incs) if r is not None})
    names, beside = shadow_probes(sorted(incs), [(os.path.normpath(i.source.name), os.path.normpath(i.include.name))
                                                 for i in tu.get_includes() if i.include is not None and i.source],
                                  search_folders(unit.args), ctx)
    facts = {}
    forget_unit()
    # The walks make millions of small objects and keep most of them to the end of the unit: the collector's
    # passes over them cost a fifth of the reading. It runs once, when the unit is done.
    collecting = gc.isenabled()
    gc.disable()
    try:
        if not errors:
            for m in mods:
                facts[m.NAME] = m.facts(tu, ctx)
    finally:
        forget_unit()
        if collecting:
            gc.enable()
        gc.collect()
    return {"error": errors[:10], "includes": rels, "names": names, "beside": beside, "facts": facts,
            "seconds": round(time.time() - t0, 2)}


def _work(args):
    unit, mod_names, root, pch = args
    mods = [m for m in _W["mods"] if m.__name__.split(".")[-1] in mod_names]
    try:
        return _parse(unit, root, _W["build"], mods, _W["index"], pch)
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
    file of the same name as one of them, and (a copy of the tree) none of them is edited; else it reads the
    header as text."""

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
        read_all = any(getattr(m, "UNITS", "program") == "all" for m in self.driver.checks)
        for text, members in groups.items():
            # Made for a header that several units read: for one alone, making it costs what it saves.
            if sum(1 for u, _h, _i in members if read_all or not u.is_test) < 3:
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

    def use(self, u, ur, root):
        """What unit u (read as ur in the tree at root) is read with: the _parse pch tuple, or None."""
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
        path, files, tree_files, found, names = made
        if root != self.driver.root:
            edited = self.driver.copies.get(root, set())
            if any(f in edited for f in tree_files) or \
                    _shadowed(names, args, self.driver.root, self.driver.build_dir, lambda p: p[len(self.driver.root) + 1:] in edited):
                return None
        defs = [v.split("=", 1)[0] for (o, v) in own if o == "-D"]
        if defs and self._mentioned(key, files, defs):
            return None
        edited = self.driver.copies.get(root, ()) if root != self.driver.root else ()
        for o, folder in own:
            if o == "-I" and self._shadows(key, folder, found, edited):
                return None
        return (ur.args[ur.args.index("-include") + 1], path, files, self.driver.root)

    def _shadows(self, key, folder, found, edited):
        """Whether a unit's own search folder (of the tree) holds a file named as one the header read, in the
        tree or, for a copy, among the files the copy has of its own."""
        memo = self._shadow.setdefault(key, {})
        if folder not in memo:
            memo[folder] = any(os.path.exists(os.path.join(folder, name)) for name in found)
        if memo[folder]:
            return True
        inside = os.path.relpath(folder, self.driver.root)
        return any(e.startswith(inside + "/") and e[len(inside) + 1:] in found for e in edited)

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
                    not _shadowed(kept["names"], args, self.driver.root, self.driver.build_dir, os.path.exists):
                return path, sorted(kept["files"]), kept["tree"], set(kept["found"]), kept["names"]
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
        ctx = Ctx(self.driver.root, self.driver.build_dir)
        tree = sorted(r for r in (ctx.rel(f) for f in files) if r is not None)
        folders = [a[2:] for a in args if a.startswith("-I") and len(a) > 2]
        folders += [args[i + 1] for i, a in enumerate(args) if a in ("-isystem", "-I") and i + 1 < len(args)]
        folders.append(os.path.join(_resource_dir(), "include"))
        names = shadow_probes(sorted(files), [], search_folders(hargs), ctx)[0]
        found = set()
        for f in files:
            for d in folders:
                d = os.path.normpath(d)
                if f.startswith(d + "/"):
                    found.add(f[len(d) + 1:])
        os.makedirs(self.dir, exist_ok=True)
        tmp = path + ".tmp%d" % os.getpid()
        tu.save(tmp)
        os.replace(tmp, path)
        with open(side + ".tmp", "w") as fh:
            json.dump({"files": {f: _stamp(f) for f in sorted(files)}, "tree": tree, "found": sorted(found),
                       "names": names}, fh)
        os.replace(side + ".tmp", side)
        return path, sorted(files), tree, found, names


def _stamp(path):
    """A file as a precompiled header depends on it: its size, time and content."""
    try:
        st = os.stat(path)
        with open(path, "rb") as f:
            return [st.st_size, st.st_mtime_ns, hashlib.sha1(f.read()).hexdigest()]
    except OSError:
        return None


def _shadowed(names, args, root, build_dir, there):
    """Whether one of a reading's names (shadow_probes) is now found in a search folder of the tree tried before
    the one it was read from; there(path) tells whether a path is there."""
    folders = [(j, d) for j, d in enumerate(search_folders(args))
               if d == root or (d.startswith(root + "/") and not d.startswith(build_dir + "/"))]
    for n, k in names:
        for j, d in folders:
            if j >= k:
                break
            if there(os.path.normpath(os.path.join(d, n))):
                return True
    return False


class Results(dict):
    def __init__(self):
        super().__init__()
        self.faults = []
        self.parsed = 0
        self.cached = 0


class Driver:
    def __init__(self, root, build_dir, checks, jobs=None, cache=True, verbose=False):
        self.root = os.path.realpath(root)
        self.build_dir = os.path.realpath(build_dir)
        self.checks = checks
        self.jobs = jobs or os.cpu_count()
        self.cache_dir = os.path.join(self.root, "build", "rules-cache")
        self.use_cache = cache
        self.verbose = verbose
        self._units = None
        self._pchs = Pchs(self)
        self._held = {}
        self._entries = {}  # the cache's entries read or written this run, by unit
        self._signatures = {}  # a copy's own files and their texts, by its root
        self._copies_used = set()
        self._tree_hashes = {}
        self._folders = {}   # a unit's search folders of the tree (index, relative path), by its key
        self._present = {}   # whether a path of the tree exists
        self._unshadow_memo = {}
        self.memos = {}  # the checks' memos for their judgements (Ctx.memo)
        self._tree_files = None
        self.copies = {}  # the files each copy of the tree holds of its own, by its folder (prepare_copy)
        self._module_hashes = {}

    def all_units(self):
        if self._units is None:
            self._units = units(self.root, self.build_dir)
        return self._units

    def prepare_copy(self, edits):
        """A copy of the tree with the edits applied (see prepare_copy), kept in mind as a copy: its folder."""
        tmp, own = prepare_copy(self.root, edits, self.tree_files())
        self.copies[os.path.realpath(tmp)] = own
        return tmp

    def tree_files(self):
        """The files git knows of the tree, read once a run."""
        if self._tree_files is None:
            self._tree_files = tree_files(self.root)
        return self._tree_files

    def module_hash(self, mod):
        """A check's hash: its facts' sources and the reading's as they were when the run first asked (an edit of
        them during a run must not make its later reads miss the cache it wrote)."""
        if mod.__name__ not in self._module_hashes:
            self._module_hashes[mod.__name__] = _module_hash_now(mod)
        return self._module_hashes[mod.__name__]

    def unbuilt(self, root=None):
        """The program sources of the tree at root (or of a copy of it) that no unit of the Windows build compiles:
        a source no target builds is never read by a check, so it is a fault of its own."""
        root = os.path.realpath(root or self.root)
        built = {s for u in self.all_units() for s in u.sources}
        files = set(self.tree_files())
        if root != self.root:
            files |= self.copies.get(root, set())
        return sorted(f for f in files if f.endswith(SOURCE_EXT) and program_file(f) and f not in built and
                      os.path.exists(os.path.join(root, f)))

    def ctx(self, root=None):
        return Ctx(root or self.root, self.build_dir, None, self)

    def _cache_path(self, unit):
        return os.path.join(self.cache_dir, "units", hashlib.sha1(unit.key.encode()).hexdigest() + ".json")

    def _plan(self, checks, root, memo):
        """What a run over the tree at root takes from the cache (its Results) and what it must read (todo)."""
        res = Results()
        for m in checks:
            res[m.NAME] = []
        hashes = {m.NAME: self.module_hash(m) for m in checks}
        todo = []
        for u in self.all_units():
            want = [m for m in checks if getattr(m, "UNITS", "program") == "all" or not u.is_test]
            if not want:
                continue
            entry = None
            if self.use_cache:
                if u.key in self._entries:
                    entry = self._entries[u.key]
                else:
                    try:
                        entry = json.load(open(self._cache_path(u)))
                    except (OSError, ValueError):
                        entry = None
                    self._entries[u.key] = entry
            edited = self.copies.get(root) if root != self.root else None
            path = self._cache_path(u)
            if entry is not None:
                if edited is not None:
                    # A copy: the tree's entry holds where the unit read none of the copy's own files.
                    ok = self._tree_holds(u, entry) and not any(p in edited for p in entry["includes"]) and \
                        self._unshadowed(u, entry, root)
                else:
                    ok = all(file_hash(os.path.join(root, p), memo) == h for p, h in entry["includes"].items()) \
                        and self._unshadowed(u, entry, root)
                ok = ok and all(entry["facts"].get(m.NAME, {}).get("hash") == hashes[m.NAME] for m in want)
                if ok:
                    for m in want:
                        res[m.NAME].append(entry["facts"][m.NAME]["facts"])
                    res.cached += 1
                    continue
            if edited is not None:
                # A copy's unit that reads one of the copy's own files: kept apart, by the copy's own files' texts
                # (a self-test's edit read again only when the files it read changed).
                path, entry = self._copy_cache_path(u, root, memo), None
                self._copies_used.add(path)
                if self.use_cache:
                    try:
                        entry = json.load(open(path))
                    except (OSError, ValueError):
                        entry = None
                if entry is not None and self._unshadowed(u, entry, root) and \
                        all(self._copy_hash(root, p, memo) == h for p, h in entry["includes"].items()) and \
                        all(entry["facts"].get(m.NAME, {}).get("hash") == hashes[m.NAME] for m in want):
                    for m in want:
                        res[m.NAME].append(entry["facts"][m.NAME]["facts"])
                    res.cached += 1
                    continue
            ur = u if root == self.root else u.remapped(self.root, root, self.build_dir)
            todo.append((u, ur, want, entry, path))
        return res, todo, hashes

    def _copy_hash(self, root, rel, memo):
        """A file's hash in a copy of the tree: the tree's where the copy holds the tree's own file."""
        if rel in self.copies.get(root, ()):
            return file_hash(os.path.join(root, rel), memo)
        return file_hash(os.path.join(self.root, rel), self._tree_hashes)

    def _copy_cache_path(self, u, root, memo):
        sig = self._signatures.get(root)
        if sig is None:
            own = sorted(self.copies.get(root, ()))
            sig = self._signatures[root] = hashlib.sha1(json.dumps(
                [[p, self._copy_hash(root, p, memo)] for p in own]).encode()).hexdigest()
        return os.path.join(self.cache_dir, "copies", hashlib.sha1((u.key + sig).encode()).hexdigest() + ".json")

    def prune_copies(self):
        """Drops the copies' entries no run of this driver asked for (self-tests since changed or gone)."""
        folder = os.path.join(self.cache_dir, "copies")
        for name in os.listdir(folder) if os.path.isdir(folder) else ():
            if os.path.join(folder, name) not in self._copies_used:
                try:
                    os.unlink(os.path.join(folder, name))
                except OSError:
                    pass

    def _unshadowed(self, u, entry, root):
        """Whether no file of the tree at root is now found before one the entry's reading read (shadow_probes).
        A copy of the tree differs from it only in its own files: only those are looked for."""
        if "names" not in entry:
            return False
        folders = self._folders.get(u.key)
        if folders is None:
            folders = self._folders[u.key] = [(j, os.path.relpath(d, self.root)) for j, d in
                                              enumerate(search_folders(u.args))
                                              if d == self.root or (d.startswith(self.root + "/") and
                                                                    not d.startswith(self.build_dir + "/"))]
        if root != self.root:
            if not self._unshadowed(u, entry, self.root):
                return False
            last = {}
            for n, k in entry["names"]:
                last[n] = max(k, last.get(n, -1))
            beside = {os.path.normpath(os.path.join(d, n)) for d, n in entry["beside"]}
            for e in self.copies.get(root, ()):
                if e in beside or \
                        any(d != "." and e.startswith(d + "/") and last.get(e[len(d) + 1:], -1) > j or
                            d == "." and last.get(e, -1) > j for j, d in folders):
                    return False
            return True
        key = u.key
        held = self._unshadow_memo.get(key)
        if held is not None:
            return held
        seen = self._present

        def there(p):
            r = seen.get(p)
            if r is None:
                r = seen[p] = os.path.exists(os.path.join(root, p))
            return r
        held = not any(there(os.path.normpath(os.path.join(d, n))) for d, n in entry["beside"])
        for n, k in entry["names"] if held else ():
            for j, d in folders:
                if j >= k:
                    break
                if there(os.path.normpath(os.path.join(d, n))):
                    held = False
                    break
            if not held:
                break
        self._unshadow_memo[key] = held
        return held

    def _tree_holds(self, u, entry):
        """Whether a cache entry of unit u holds for the tree (every file it read is as it was)."""
        held = self._held.get(u.key)
        if held is None:
            held = self._held[u.key] = all(file_hash(os.path.join(self.root, p), self._tree_hashes) == h
                                           for p, h in entry["includes"].items())
        return held

    def run_batch(self, runs):
        """Several runs at once, each (checks, root) over a copy of the tree: the units each must read go to one
        pool, so that the self-tests' edits, each of which reads a unit or two, keep every core busy; what they
        read is kept apart from the tree's (build/rules-cache/copies). A list of Results in the order of runs."""
        memo, plans, work = {}, [], []
        for checks, root in runs:
            root = os.path.realpath(root)
            # A copy reads again only the units that read one of its own files (see _plan).
            res, todo, hashes = self._plan(checks, root, memo)
            plans.append(res)
            keep = (memo, hashes) if self.use_cache else None
            work.extend((res, root, keep, u, ur, want, entry, path) for (u, ur, want, entry, path) in todo)
        self._read(work, sorted({m.__name__ for checks, _ in runs for m in checks}))
        return plans

    def run(self, checks=None, root=None, write_cache=True):
        checks = checks or self.checks
        root = os.path.realpath(root or self.root)
        memo = {}
        res, todo, hashes = self._plan(checks, root, memo)
        keep = (memo, hashes) if write_cache and self.use_cache else None
        self._read([(res, root, keep, u, ur, want, entry, path) for (u, ur, want, entry, path) in todo],
                   [m.__name__ for m in checks])
        return res

    def _read(self, work, mod_names):
        """Reads the units of work, each (its run's Results, the tree's root, (file hashes, check hashes) to
        write the cache with or None, unit, unit as read, checks wanted, its old cache entry), in one pool;
        their facts go to their run's Results."""
        if not work:
            return
        import multiprocessing as mp
        from concurrent.futures import ProcessPoolExecutor
        # A worker that dies (libclang can fall over) fails its unit, never the wait of the whole run.
        with ProcessPoolExecutor(max(1, min(self.jobs, len(work))), mp.get_context("fork"), _worker_init,
                                 (self.root, self.build_dir, mod_names)) as pool:
            futs = [pool.submit(_work, (ur, [m.__name__.split(".")[-1] for m in want], root,
                                        self._pchs.use(u, ur, root)))
                    for (res, root, keep, u, ur, want, entry, path) in work]
            for (res, root, keep, u, ur, want, entry, path), fut in zip(work, futs):
                try:
                    out = fut.result()
                except Exception as e:  # the worker died under it
                    out = {"error": ["%s: reading it ended the reader (%s)" % (ur.file, type(e).__name__)]}
                res.parsed += 1
                if out["error"]:
                    res.faults.append("%s: clang read it with errors:\n    %s" % (
                        ur.file, "\n    ".join(out["error"])))
                    continue
                for m in want:
                    res[m.NAME].append(out["facts"][m.NAME])
                if keep is not None:
                    self._write_cache(u, root, out, want, entry, path, *keep)
                if self.verbose:
                    print("  read %s in %.1f s" % (ur.sources[0] if ur.sources else ur.file, out["seconds"]),
                          file=sys.stderr)

    def _write_cache(self, u, root, out, want, entry, path, memo, hashes):
        if root == self.root:
            incs = {p: file_hash(os.path.join(root, p), memo) for p in out["includes"]}
        else:
            incs = {p: self._copy_hash(root, p, memo) for p in out["includes"]}
        old = entry if entry and entry.get("includes") == incs else {"facts": {}}
        newf = dict(old["facts"])
        for m in want:
            newf[m.NAME] = {"hash": hashes[m.NAME], "facts": out["facts"][m.NAME]}
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp%d" % os.getpid()
        with open(tmp, "w") as f:
            json.dump({"unit": u.key, "includes": incs, "names": out["names"], "beside": out["beside"],
                       "facts": newf}, f)
        os.replace(tmp, path)
        if path == self._cache_path(u):
            self._entries[u.key] = {"unit": u.key, "includes": incs, "names": out["names"], "beside": out["beside"],
                                    "facts": newf}
            self._held.pop(u.key, None)
            self._unshadow_memo.pop(u.key, None)


def tree_files(root):
    """The files git knows of the tree at root (the build folder left out)."""
    names = subprocess.run(["git", "ls-files", "-z"], cwd=root, capture_output=True, check=True).stdout.decode()
    return [f for f in names.split("\0") if f and not f.startswith("build/") and os.path.isfile(os.path.join(root, f))]


def remove_copies(folders):
    """Removes copies of the tree (one rm for all)."""
    folders = [f for f in folders if f and os.path.isdir(f)]
    if folders:
        subprocess.run(["rm", "-rf", "--"] + folders, check=False)


def _link_tree(root, tmp, files, edited):
    """Makes tmp the tree's files: the folders on the way to an edited file made anew, their files hard links
    to the tree's, every other folder a link to the tree's own (a copy is a few dozen links, not two thousand;
    a walk of it follows them)."""
    def link(rel):
        try:
            os.link(os.path.join(root, rel), os.path.join(tmp, rel))
        except OSError:
            shutil.copy2(os.path.join(root, rel), os.path.join(tmp, rel))
    open_dirs = {""}
    for rel in edited:
        d = os.path.dirname(rel)
        while d and d not in open_dirs:
            open_dirs.add(d)
            d = os.path.dirname(d)
    for d in sorted(open_dirs):
        os.makedirs(os.path.join(tmp, d), exist_ok=True)
    linked = set()
    for f in files:
        d = os.path.dirname(f)
        if d in open_dirs:
            link(f)
            continue
        # the first folder below an open one: a link to the tree's
        top = d
        while os.path.dirname(top) not in open_dirs:
            top = os.path.dirname(top)
        if top not in linked:
            linked.add(top)
            os.symlink(os.path.join(root, top), os.path.join(tmp, top))


def prepare_copy(root, edits, files):
    """A copy of the tree at root (the files git knows, the build folder left out) with the edits applied: its
    folder, and the files it holds of its own (relative to it; every other file is the tree's). Raises RulesFault
    when an edit does not apply (the folder is then gone)."""
    tmp = tempfile.mkdtemp(prefix="kr-rules-")
    try:
        _link_tree(root, tmp, files, list(edits))
        apply_edits(tmp, edits)
        own = set()
        for folder, _dirs, names in os.walk(tmp):  # the folders made anew (links to the tree's not followed)
            for n in names:
                p = os.path.join(folder, n)
                if not os.path.islink(p) and os.stat(p).st_nlink == 1:
                    own.add(os.path.relpath(p, tmp))
        # a file the edits took away is the copy's own too (what read it reads it no more)
        own.update(f for f in files if not os.path.lexists(os.path.join(tmp, f)))
        return tmp, own
    except BaseException:
        remove_copies([tmp])
        raise


def apply_edits(root, edits):
    for rel, (old, new) in edits.items():
        p = os.path.join(root, rel)
        if old is None:
            os.makedirs(os.path.dirname(p), exist_ok=True)
            text = new
        else:
            if not os.path.exists(p):
                raise RulesFault("%s: no such file in the tree" % rel)
            text = open(p, encoding="utf-8").read()
            if old not in text:
                raise RulesFault("%s: the text to replace is not there: %r" % (rel, old[:80]))
            text = text.replace(old, new, 1)
        # A new file, never the hard link to the tree's own.
        if os.path.exists(p):
            os.unlink(p)
        with open(p, "w", encoding="utf-8") as f:
            f.write(text)


def run(root, build_dir, checks, jobs=None):
    """{check.NAME: [facts of each unit]} with the unreadable units in .faults."""
    return Driver(root, build_dir, checks, jobs).run()
