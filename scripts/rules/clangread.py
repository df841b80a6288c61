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


# The bindings make a new Python object for every cursor of every walk and ask libclang again for its kind and
# file; the four checks walk the same unit's cursors again and again. Within one unit (forget_unit() between
# units) a cursor's children are asked once and kept, so that every walk meets the same cursor objects, whose
# location and spelling the bindings keep; a file's name is asked once. The walks see the same cursors in the
# same order as the bindings' own.
_KIDS = {}
_FILE_NAMES = {}


def _install_walks():
    import ctypes
    lib = ci.conf.lib
    visit_type = ci.callbacks["cursor_visit"]
    from_id = ci.CursorKind.from_id
    file_name = lib.clang_getFileName
    in_system = lib.clang_Location_isInSystemHeader
    in_system.argtypes = [ci.SourceLocation]
    in_system.restype = ctypes.c_int

    def get_children(self):
        key = bytes(self)
        kids = _KIDS.get(key)
        if kids is None:
            kids = []
            tu = self._tu

            def visit(child, _parent, _data):
                child._tu = tu
                kids.append(child)
                return 1  # on to the next sibling
            lib.clang_visitChildren(self, visit_type(visit), kids)
            _KIDS[key] = kids
        return iter(kids)

    def walk_preorder(self):
        stack = [self]
        while stack:
            c = stack.pop()
            yield c
            kids = list(c.get_children())
            kids.reverse()
            stack.extend(kids)

    def kind(self):
        try:
            return self._kr_kind
        except AttributeError:
            k = self._kr_kind = from_id(self._kind_id)
            return k

    def name(self):
        key = ctypes.cast(self.obj, ctypes.c_void_p).value
        n = _FILE_NAMES.get(key)
        if n is None:
            n = _FILE_NAMES[key] = file_name(self)
        return n

    ci.Cursor.get_children = get_children
    ci.Cursor.walk_preorder = walk_preorder
    ci.Cursor.kind = property(kind)
    ci.File.name = property(name)
    return in_system


in_system_header = _install_walks()


def forget_unit():
    """Drops what the walks kept of the unit read last (its cursors and files die with it)."""
    _KIDS.clear()
    _FILE_NAMES.clear()

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP_DIRS = {"tests", "test", "testkit", "fuzz", "bench", "benchmarks", "benchmark"}
PARSE_OPTS = ci.TranslationUnit.PARSE_DETAILED_PROCESSING_RECORD
CACHE_VERSION = "1"

# Options of the g++ commands that clang does not take or that change nothing of the reading.
_DROP = re.compile(r"^(-O\d?|-Os|-Og|-g\d?|-g0|-W.*|-finput-charset=.*|-fexec-charset=.*|-fpch-preprocess|"
                   r"-fdiagnostics-.*|-fno-keep-inline-dllexport|-fmax-errors=.*|-pipe|-MD|-MMD)$")
_DROP_WITH_ARG = {"-o", "-MF", "-MT", "-MQ", "-x"}


class RulesFault(Exception):
    pass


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


_gcc_dirs = {}


def _cross_includes(compiler):
    """The cross compiler's own search path for C++ (its C++ library, the mingw-w64 headers), without gcc's
    builtin headers (clang brings its own)."""
    if compiler in _gcc_dirs:
        return _gcc_dirs[compiler]
    dirs = []
    try:
        p = subprocess.run([compiler, "-x", "c++", "-E", "-v", "-"], input="", capture_output=True, text=True)
        on = False
        for line in p.stderr.splitlines():
            if line.startswith("#include <...> search starts here"):
                on = True
                continue
            if line.startswith("End of search list"):
                break
            if on:
                d = os.path.normpath(line.strip())
                if re.search(r"/lib/gcc/[^/]+/[^/]+/include(-fixed)?$", d):
                    continue
                dirs.append(d)
    except OSError:
        pass
    if not dirs:
        gccs = sorted(d for d in os.listdir("/usr/lib/gcc/x86_64-w64-mingw32") if d.endswith("-posix"))
        if not gccs:
            raise RulesFault("no mingw-w64 g++ (posix) found for the search path")
        g = "/usr/lib/gcc/x86_64-w64-mingw32/%s/include/c++" % gccs[-1]
        dirs = [g, g + "/x86_64-w64-mingw32", g + "/backward", "/usr/x86_64-w64-mingw32/include"]
    _gcc_dirs[compiler] = dirs
    return dirs


_res = []


def _resource_dir():
    """clang's own builtin headers (libclang does not always find them from where it is loaded)."""
    if not _res:
        d = ""
        for c in ("clang-14", "clang"):
            try:
                d = subprocess.run([c, "-print-resource-dir"], capture_output=True, text=True).stdout.strip()
            except OSError:
                continue
            if d and os.path.isdir(os.path.join(d, "include")):
                break
        if not d:
            import glob
            ds = sorted(glob.glob("/usr/lib/llvm-14/lib/clang/*"))
            if not ds:
                raise RulesFault("clang's resource folder not found (clang-14 is installed by scripts/setup.sh)")
            d = ds[-1]
        _res.append(d)
    return _res[0]


def _pch_copy(hxx, cache_dir):
    """A copy of CMake's precompiled header source under a name no .gch stands beside."""
    os.makedirs(os.path.join(cache_dir, "pch"), exist_ok=True)
    name = hashlib.sha1(hxx.encode()).hexdigest()[:12] + "-" + os.path.basename(os.path.dirname(hxx)) + ".h"
    dst = os.path.join(cache_dir, "pch", name)
    text = open(hxx, encoding="utf-8", errors="replace").read()
    text = text.replace("#pragma GCC system_header", "")
    if not os.path.exists(dst) or open(dst, encoding="utf-8").read() != text:
        with open(dst, "w", encoding="utf-8") as f:
            f.write(text)
    return dst


def _is_test_path(rel):
    return any(p in SKIP_DIRS for p in rel.split("/")[:-1])


def _convert(cmd, root, build_dir, cache_dir):
    argv = cmd["arguments"] if "arguments" in cmd else _split(cmd["command"])
    compiler = argv[0]
    src = os.path.normpath(os.path.join(cmd["directory"], cmd["file"]))
    out = ["--target=x86_64-w64-mingw32", "-resource-dir", _resource_dir(), "-nostdinc++", "-nostdlibinc", "-w",
           "-ferror-limit=50"]
    i = 1
    while i < len(argv):
        a = argv[i]
        if a in _DROP_WITH_ARG:
            i += 2
            continue
        if a == "-c":
            i += 2 if i + 1 < len(argv) and os.path.normpath(os.path.join(cmd["directory"], argv[i + 1])) == src \
                else 1
            continue
        if os.path.normpath(os.path.join(cmd["directory"], a)) == src:
            i += 1
            continue
        if a == "-include" and i + 1 < len(argv):
            inc = argv[i + 1]
            if inc.endswith("cmake_pch.hxx"):
                out += ["-include", _pch_copy(inc, cache_dir)]
            else:
                out += ["-include", inc]
            i += 2
            continue
        if _DROP.match(a):
            i += 1
            continue
        if a in ("-I", "-isystem", "-D", "-U", "-iquote", "-idirafter"):
            out += [a, argv[i + 1]]
            i += 2
            continue
        out.append(a)
        i += 1
    for d in _cross_includes(compiler):
        out += ["-isystem", d]
    if src.endswith(".c"):
        out = ["-x", "c"] + out
    else:
        out = ["-x", "c++"] + out
    return src, out


def _split(command):
    import shlex
    return shlex.split(command)


def _placeholder(s, root, build_dir):
    return s.replace(build_dir, "<build>").replace(root, "<root>")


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
    target_of = {}
    test_targets = set()
    for c in cmds:
        m = re.search(r"CMakeFiles/([^/]+)\.dir/", c.get("output", "")) or \
            re.search(r"(?:^|\s)-o\s+\S*CMakeFiles/([^/]+)\.dir/", c.get("command", ""))
        t = m.group(1) if m else ""
        target_of[id(c)] = t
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
        src, args = _convert(c, root, build_dir, cache_dir)
        if "/Unity/unity_" in src:
            text = open(src, encoding="utf-8", errors="replace").read()
            sources = [os.path.relpath(os.path.realpath(p), root) for p in re.findall(r'#include "([^"]+)"', text)]
        elif src.startswith(root + "/") and not src.startswith(build_dir + "/"):
            sources = [os.path.relpath(src, root)]
        else:
            sources = []
        is_test = any(_is_test_path(s) for s in sources) or target_of[id(c)] in test_targets
        if not os.path.exists(src) and "/Unity/" not in src:
            missing.append(src)
        key = json.dumps([_placeholder(src, root, build_dir), sources,
                          [_placeholder(a, root, build_dir) for a in args]])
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
    kept = getattr(tu, "_kr_tree_cursors", None)
    if kept is not None and kept[0] == key:
        return iter(kept[1])
    out = []
    stack = list(tu.cursor.get_children())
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
            kids = list(c.get_children())
            kids.reverse()
            stack.extend(kids)
            continue
        out.append(c)
    tu._kr_tree_cursors = (key, out)
    return iter(out)


def file_hash(path, memo=None):
    """A file's content hash ("missing" for a file that cannot be read), kept in memo by its path."""
    memo = {} if memo is None else memo
    h = memo.get(path)
    if h is None:
        try:
            with open(path, "rb") as f:
                h = hashlib.sha1(f.read()).hexdigest()
        except OSError:
            h = "missing"
        memo[path] = h
    return h


_MODULE_HASHES = {}


def _module_hash(mod):
    """A check's hash: its facts' sources and this file as they were when the run first asked (an edit of them
    during a run must not make its later reads miss the cache it wrote)."""
    if mod.__name__ not in _MODULE_HASHES:
        _MODULE_HASHES[mod.__name__] = _module_hash_now(mod)
    return _MODULE_HASHES[mod.__name__]


def _module_hash_now(mod):
    h = hashlib.sha1(CACHE_VERSION.encode())
    # A check whose facts() is read from other files names them (FACTS_SOURCES): a change of its judgement alone
    # then reads no unit again.
    for p in tuple(getattr(mod, "FACTS_SOURCES", (mod.__file__,))) + (os.path.abspath(__file__),):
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
    return {"error": errors[:10], "includes": rels, "facts": facts, "seconds": round(time.time() - t0, 2)}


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
        path, files, tree_files, found = made
        if root != self.driver.root:
            edited = _EDITED.get(root, set())
            if any(f in edited for f in tree_files):
                return None
        defs = [v.split("=", 1)[0] for (o, v) in own if o == "-D"]
        if defs and self._mentioned(key, files, defs):
            return None
        edited = _EDITED.get(root, ()) if root != self.driver.root else ()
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
            if os.path.exists(path) and all(_stamp(f) == st for f, st in kept["files"].items()):
                return path, sorted(kept["files"]), kept["tree"], set(kept["found"])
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
            json.dump({"files": {f: _stamp(f) for f in sorted(files)}, "tree": tree, "found": sorted(found)}, fh)
        os.replace(side + ".tmp", side)
        return path, sorted(files), tree, found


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

    def all_units(self):
        if self._units is None:
            self._units = units(self.root, self.build_dir)
        return self._units

    def ctx(self, root=None):
        return Ctx(root or self.root, self.build_dir, None, self)

    def _cache_path(self, unit):
        return os.path.join(self.cache_dir, "units", hashlib.sha1(unit.key.encode()).hexdigest() + ".json")

    def _plan(self, checks, root, memo):
        """What a run over the tree at root takes from the cache (its Results) and what it must read (todo)."""
        res = Results()
        for m in checks:
            res[m.NAME] = []
        hashes = {m.NAME: _module_hash(m) for m in checks}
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
            edited = _EDITED.get(root) if root != self.root else None
            path = self._cache_path(u)
            if entry is not None:
                if edited is not None:
                    # A copy: the tree's entry holds where the unit read none of the copy's own files.
                    ok = self._tree_holds(u, entry) and not any(p in edited for p in entry["includes"])
                else:
                    ok = all(file_hash(os.path.join(root, p), memo) == h for p, h in entry["includes"].items())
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
                if entry is not None and \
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
        if rel in _EDITED.get(root, ()):
            return file_hash(os.path.join(root, rel), memo)
        return file_hash(os.path.join(self.root, rel), self._tree_hashes)

    def _copy_cache_path(self, u, root, memo):
        sig = self._signatures.get(root)
        if sig is None:
            own = sorted(_EDITED.get(root, ()))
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
            json.dump({"unit": u.key, "includes": incs, "facts": newf}, f)
        os.replace(tmp, path)
        if path == self._cache_path(u):
            self._entries[u.key] = {"unit": u.key, "includes": incs, "facts": newf}
            self._held.pop(u.key, None)


# The files each copy of the tree (prepare_copy) holds of its own, relative to its root: every other file is a
# hard link to the tree's.
_EDITED = {}


_TREE_FILES = {}


def _tree_files(root):
    """The files git knows of the tree at root (the build folder left out), read once a run."""
    if root not in _TREE_FILES:
        names = subprocess.run(["git", "ls-files", "-z"], cwd=root, capture_output=True,
                               check=True).stdout.decode().split("\0")
        _TREE_FILES[root] = [f for f in names if f and not f.startswith("build/")
                             and os.path.isfile(os.path.join(root, f))]
    return _TREE_FILES[root]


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


def prepare_copy(root, edits):
    """A copy of the tree at root (the files git knows, the build folder left out) with the edits applied; its
    folder. Raises RulesFault when an edit does not apply (the folder is then gone)."""
    files = _tree_files(root)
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
        _EDITED[os.path.realpath(tmp)] = own
        return tmp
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
