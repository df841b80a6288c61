"""How the rule checks read the Windows build's compile commands, shared by the code checks (clangread.py) and the
suite's source check (scripts/check-suite.py): which files are the program's and which library holds them, the
pinned clang, a compile command as clang's arguments for the same target (the cross compiler's own search path, the
precompiled header's list as text), a unit's search folders, its target, its cache key. No libclang here: the
suite's check runs clang's preprocessor itself.
"""
import functools
import hashlib
import json
import os
import re
import shlex
import subprocess

# The clang every check reads with: the version scripts/setup.sh installs (libclang 14 for the bindings).
CLANG_VERSION = "14"
CLANG = next((p for p in ("/usr/bin/clang++-14", "/usr/lib/llvm-14/bin/clang++") if os.path.exists(p)),
             "clang++-14")


# The folders whose files are no program's: tests, test kits, fuzz targets and benchmarks.
SKIP_DIRS = {"tests", "test", "testkit", "fuzz", "bench", "benchmarks", "benchmark"}
SOURCE_EXT = (".c", ".cc", ".cpp", ".cxx")


def test_path(rel):
    """A file of a test, a test kit, a fuzz target or a benchmark, by its path relative to the root."""
    return any(p in SKIP_DIRS for p in rel.split("/")[:-1])


def program_file(rel):
    """A program file of the tree, by its path relative to the root (no test's, nor the build folder's)."""
    return bool(rel) and not test_path(rel) and not rel.startswith("build/")


def library_of(rel):
    """The library a file of the tree belongs to: its first two folders (layer/Library)."""
    parts = rel.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]

# Options of the g++ commands that clang does not take or that change nothing of the reading.
_DROP = re.compile(r"^(-O\d?|-Os|-Og|-g\d?|-g0|-g[a-z-]+|-W.*|-f(no-)?sanitize.*|-finput-charset=.*|"
                   r"-fexec-charset=.*|-fpch-preprocess|-fdiagnostics-.*|-fno-keep-inline-dllexport|-fmax-errors=.*|"
                   r"-pipe|-MD|-MMD)$")
_DROP_WITH_ARG = {"-o", "-MF", "-MT", "-MQ", "-x"}


class RulesFault(Exception):
    pass

@functools.lru_cache(maxsize=None)
def cross_includes(compiler):
    """The cross compiler's own search path for C++ (its C++ library, the mingw-w64 headers), without gcc's
    builtin headers (clang brings its own)."""
    dirs = []
    try:
        p = subprocess.run([compiler, "-x", "c++", "-E", "-v", "-"], input="", capture_output=True, text=True)
        on = False
        for line in p.stderr.splitlines():
            if line.startswith("#include <...> search starts here"):
                on = True
            elif line.startswith("End of search list"):
                break
            elif on and not re.search(r"/lib/gcc/[^/]+/[^/]+/include(-fixed)?$", os.path.normpath(line.strip())):
                dirs.append(os.path.normpath(line.strip()))
    except OSError:
        pass
    if not dirs:
        gccs = sorted(d for d in os.listdir("/usr/lib/gcc/x86_64-w64-mingw32") if d.endswith("-posix"))
        if not gccs:
            raise RulesFault("no mingw-w64 g++ (posix) found for the search path")
        g = "/usr/lib/gcc/x86_64-w64-mingw32/%s/include/c++" % gccs[-1]
        dirs = [g, g + "/x86_64-w64-mingw32", g + "/backward", "/usr/x86_64-w64-mingw32/include"]
    return tuple(dirs)


@functools.lru_cache(maxsize=None)
def resource_dir():
    """clang's own builtin headers (libclang does not always find them from where it is loaded)."""
    for c in (CLANG, "clang-14"):
        try:
            d = subprocess.run([c, "-print-resource-dir"], capture_output=True, text=True).stdout.strip()
        except OSError:
            continue
        if d and os.path.isdir(os.path.join(d, "include")):
            return d
    import glob
    ds = sorted(glob.glob("/usr/lib/llvm-%s/lib/clang/*" % CLANG_VERSION))
    if not ds:
        raise RulesFault("clang's resource folder not found (clang-14 is installed by scripts/setup.sh)")
    return ds[-1]


def _forced_include(hxx, cache_dir):
    """A forced include as clang reads it: CMake's precompiled header source as a copy under a name no .gch
    stands beside, named by its text (so that a unit's arguments, and with them its cache key, change when the
    header's list does); any other as it is."""
    if not hxx.endswith("cmake_pch.hxx"):
        return hxx
    os.makedirs(os.path.join(cache_dir, "pch"), exist_ok=True)
    text = open(hxx, encoding="utf-8", errors="replace").read()
    text = text.replace("#pragma GCC system_header", "")
    name = hashlib.sha1(text.encode()).hexdigest()[:12] + "-" + os.path.basename(os.path.dirname(hxx)) + ".h"
    dst = os.path.join(cache_dir, "pch", name)
    if not os.path.exists(dst) or open(dst, encoding="utf-8").read() != text:
        with open(dst, "w", encoding="utf-8") as f:
            f.write(text)
    return dst


def search_folders(args):
    """A unit's search folders in the order the preprocessor tries them: -iquote, then -I and -isystem as given,
    then -idirafter."""
    quote, main, after = [], [], []
    i = 0
    while i < len(args):
        a = args[i]
        for opt, to in (("-iquote", quote), ("-I", main), ("-isystem", main), ("-idirafter", after)):
            if a == opt and i + 1 < len(args):
                to.append(os.path.normpath(args[i + 1]))
                i += 1
                break
            if a.startswith(opt) and len(a) > len(opt) and opt in ("-I", "-iquote"):
                to.append(os.path.normpath(a[len(opt):]))
                break
        i += 1
    return quote + main + after

def read_list(path, kinds):
    """A check's list in scripts/: {kind: {(field, ...): reason}}. An entry is a line "<kind> <field> ..." with its
    reason on the indented lines below it; a line starting with # is a comment. A line of no kind is a fault."""
    out, entry = {k: {} for k in kinds}, None
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            if line[0] in " \t" and entry is not None:
                entry[0][entry[1]] = (entry[0][entry[1]] + " " + line.strip()).strip()
                continue
            kind, *fields = line.split()
            if kind not in out or not fields:
                raise RulesFault("%s:%d: not an entry (%s)" % (path, n, ", ".join(kinds)))
            entry = (out[kind], tuple(fields))
            out[kind][entry[1]] = ""
    return out


def tree_folder(root):
    """Whether a folder is the tree's own (an edit can add a file there), not the build folder's."""
    build = os.path.join(root, "build")
    return lambda d: (d == root or d.startswith(root + "/")) and d != build and not d.startswith(build + "/")


class Presence:
    """Whether a file is there, by its folder's listing (a reading asks after hundreds of names in a few folders)."""

    def __init__(self):
        self.listings = {}

    def __call__(self, path):
        folder, _, name = path.rpartition("/")
        if folder not in self.listings:
            try:
                self.listings[folder] = set(os.listdir(folder))
            except OSError:
                self.listings[folder] = set()
        return name in self.listings[folder]


def shadow_probes(files, inclusions, folders, tree, there=os.path.exists):
    """What must stay absent for a reading to hold: (name, k) for each file read as name under search folder k (a
    folder of the tree tried before k that comes to hold name would be read instead), and (folder, name) beside
    each tree file that included a file by name (a quoted include looks there first). files: every file read;
    inclusions: (includer, included); tree(folder): whether an edit of the tree can add a file there; there(path):
    whether a file is there. A name that is already there (another spelling was read) is left out."""
    names, beside = set(), set()
    ahead = [(j, d + "/") for j, d in enumerate(folders) if tree(d)]
    for f in files:
        for k, d in enumerate(folders):
            if f.startswith(d + "/"):
                n = f[len(d) + 1:]
                if not any(there(t + n) for j, t in ahead if j < k):
                    names.add((n, k))
    for src, f in inclusions:
        here = os.path.dirname(src)
        for d in folders if tree(here) else ():
            if f.startswith(d + "/") and not there(os.path.join(here, f[len(d) + 1:])):
                beside.add((here, f[len(d) + 1:]))
    return sorted(names), sorted(beside)


def shadowed(names, beside, folders, tree, there=os.path.exists):
    """Whether a probe of shadow_probes now finds a file: the reading no longer holds."""
    ahead = [(j, d + "/") for j, d in enumerate(folders) if tree(d)]
    return any(there(os.path.join(d, n)) for d, n in beside) or \
        any(there(t + n) for n, k in names for j, t in ahead if j < k)


def convert(cmd, cache_dir):
    """A compile command as clang's arguments for the same target, its source not among them: (source,
    arguments). A mingw-w64 g++ command is read for the x86_64-w64-mingw32 target with the cross compiler's own
    search path; a host clang command as it is. The gcc-only options go; the precompiled header's list is included
    as text (a copy named by its text, _forced_include), never its compiled form."""
    argv = cmd["arguments"] if "arguments" in cmd else shlex.split(cmd["command"])
    compiler = argv[0]
    cross = "mingw32" in os.path.basename(compiler)
    src = os.path.normpath(os.path.join(cmd["directory"], cmd["file"]))
    out = ["-resource-dir", resource_dir(), "-w", "-ferror-limit=50"]
    if cross:
        out = ["--target=x86_64-w64-mingw32"] + out[:2] + ["-nostdinc++", "-nostdlibinc"] + out[2:]
    i = 1
    while i < len(argv):
        a = argv[i]
        if a in _DROP_WITH_ARG:
            i += 2
            continue
        if a == "-Xclang" and i + 3 < len(argv) and argv[i + 1] in ("-include-pch", "-emit-pch", "-include"):
            # clang's own precompiled header (a host build): its list read as text instead
            if argv[i + 1] == "-include":
                out += ["-include", _forced_include(argv[i + 3], cache_dir)]
            i += 4 if argv[i + 1] != "-emit-pch" else 2
            continue
        if a == "-c":
            i += 2 if i + 1 < len(argv) and os.path.normpath(os.path.join(cmd["directory"], argv[i + 1])) == src \
                else 1
            continue
        if os.path.normpath(os.path.join(cmd["directory"], a)) == src:
            i += 1
            continue
        if a == "-include" and i + 1 < len(argv):
            out += ["-include", _forced_include(argv[i + 1], cache_dir)]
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
    for d in cross_includes(compiler) if cross else ():
        out += ["-isystem", d]
    return src, ["-x", "c" if src.endswith(".c") else "c++"] + out


def _placeholder(s, root, build_dir):
    return s.replace(build_dir, "<build>").replace(root, "<root>")


def unit_key(src, sources, args, root, build_dir):
    """A unit's cache key: what it compiles and how, the tree's root and the build folder as placeholders."""
    return json.dumps([_placeholder(src, root, build_dir), sources, [_placeholder(a, root, build_dir) for a in args]])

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


def target_of(entry):
    """The target a compile command builds for (CMakeFiles/<target>.dir of its object), or ""."""
    out = entry.get("output")
    if out is None and "command" in entry:
        # the object's path holds no blank (the build folder's): found without splitting a long command line
        m = re.search(r"(?:^|\s)-o\s+(\S+)", entry["command"])
        out = m.group(1) if m else None
    elif out is None:
        args = entry["arguments"]
        out = next((args[k + 1] for k, a in enumerate(args) if a == "-o" and k + 1 < len(args)), None)
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", out or "")
    return m.group(1) if m else ""
