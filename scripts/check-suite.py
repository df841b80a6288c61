#!/usr/bin/env python3
"""The suite's source check: every GoogleTest test written in the tree runs in the run that claims it.

    check-suite.py [--jobs N] [--no-configure]     the tree this script stands in
    check-suite.py --self-test                     its hurried edits (scripts/suite-units/rows), each refused
    check-suite.py --configure-only                the configures the two above read, alone

It holds the tests as written (every TEST-like macro in any file under a tests folder and in every C++ file
elsewhere, comments, strings and #define lines left out) against GoogleTest's registrations that clang's
preprocessor leaves in the units of the registered test binaries of the win and host builds (read as the code
checks read them, scripts/rules/compdb.py), and refuses, one line per fault, what docs/testing.md lists. It writes
build/suite-check/tests-<build>.txt (the tests each binary must run, for scripts/ctest-check.py) and prints
"suite: N tests written in M files, N run-claimed, N faults"; exits 1 on a fault, 2 when it cannot read the tree.
A unit's reading is kept in build/suite-check/units while the tree files it read keep their text and no tree file
comes to shadow one it included.
"""
import concurrent.futures
import copy
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from rules import compdb  # noqa: E402
# What a kept reading of a unit was made by: this file's text and the shared reader's (a change of either reads
# every unit again).
SELF_HASH = hashlib.sha1(b"".join(open(p, "rb").read() for p in (os.path.abspath(__file__), compdb.__file__))).hexdigest()
BUILDS = ("win", "host")
# The check's own small units (its self-test's): tests that no binary is meant to build.
OWN_UNITS = "scripts/suite-units"
TEST_MACROS = ("TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "GTEST_TEST")
CXX_EXT = (".cpp", ".cc", ".cxx", ".c", ".h", ".hh", ".hpp", ".hxx", ".inl", ".inc", ".ipp", ".tcc")
VERDICT_PROPERTIES = ("PASS_REGULAR_EXPRESSION", "FAIL_REGULAR_EXPRESSION", "SKIP_RETURN_CODE",
                      "SKIP_REGULAR_EXPRESSION", "WILL_FAIL", "DISABLED")
# What reads the environment (after preprocessing: _tgetenv, GetEnvironmentVariable and _environ are macros).
ENV_READS = {"getenv", "_wgetenv", "secure_getenv", "__secure_getenv", "getenv_s", "_wgetenv_s", "_dupenv_s",
             "_wdupenv_s", "GetEnvironmentVariableA", "GetEnvironmentVariableW", "GetEnvironmentStrings",
             "GetEnvironmentStringsA", "GetEnvironmentStringsW", "ExpandEnvironmentStringsA",
             "ExpandEnvironmentStringsW", "environ", "__p__environ", "__p__wenviron", "GetEnv"}
# Calls that end a test's process before its end.
EXIT_CALLS = {"exit", "_exit", "_Exit", "quick_exit", "ExitProcess", "TerminateProcess", "ExitThread"}
CONTROL = {"if", "for", "while", "switch", "catch", "return", "sizeof", "alignof", "decltype", "static_assert",
           "noexcept", "typeid", "__attribute__", "__declspec", "defined", "throw", "new", "delete"}
QUALIFIERS = {"const", "override", "final", "noexcept", "volatile", "mutable", "&", "&&"}
# Arguments of a registered test's command or environment that narrow or change its run.
NARROWING_ARG = re.compile(r"(--gtest_(?!color)\w+|\bGTEST_(?!COLOR)\w+=|\bTESTBRIDGE_\w+=)")


def fault(faults, where, text):
    faults.add((where, text))


# ---- the tests as written -------------------------------------------------------------------------------------

STRIP = re.compile(r'//[^\n]*|/\*.*?\*/|(?:u8|u|U|L)?R"([^()\\\s]{0,16})\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'
                   r"'(?:\\.|[^'\\\n])*'", re.S)
WRITTEN = re.compile(r"\b(" + "|".join(TEST_MACROS) + r")\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)")


def strip_code(text):
    """Comments and literals blanked, newlines kept."""
    def repl(m):
        s = m.group(0)
        keep = "\n" * s.count("\n")
        return ('""' + keep) if s[0] not in "/" else (" " + keep)
    return STRIP.sub(repl, text)


def written_tests(path):
    """(macro, suite, name, first line, last line) of each test written in a file (not in a #define)."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError:
        return []
    if b"\0" in raw:
        return []
    text = strip_code(raw.decode("utf-8", errors="replace"))
    # Blank preprocessor lines (with their continuations): a TEST in a #define is the macro's, not a test.
    lines = text.split("\n")
    cont = False
    for i, line in enumerate(lines):
        if cont or line.lstrip().startswith("#"):
            cont = line.rstrip().endswith("\\")
            lines[i] = ""
    text = "\n".join(lines)
    out = []
    for m in WRITTEN.finditer(text):
        first = text.count("\n", 0, m.start()) + 1
        out.append((m.group(1), m.group(2), m.group(3), first, first + m.group(0).count("\n")))
    return out


def tree_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames if not d.startswith(".") and not (rel == "." and d == "build") and
                             os.path.normpath(os.path.join(rel, d)) != OWN_UNITS)
        parts = rel.split(os.sep)
        for fn in sorted(filenames):
            yield os.path.join(dirpath, fn), "tests" in parts


def read_written(root):
    """{file: [written test...]} over the tree."""
    out = {}
    for path, under_tests in tree_files(root):
        name = os.path.basename(path)
        if not (under_tests or name.endswith(CXX_EXT) or re.search(r"\.(cpp|cc|cxx)\.", name)):
            continue
        tests = written_tests(path)
        if tests:
            out[os.path.realpath(path)] = tests
    return out


# ---- the build's units ----------------------------------------------------------------------------------------

def cmake_files(root):
    for path, _ in tree_files(root):
        if os.path.basename(path) == "CMakeLists.txt" or path.endswith(".cmake") or \
                os.path.basename(path) == "CMakePresets.json":
            yield path


def configure(root, build):
    """Configures a build with compile commands when they are missing or older than the CMake files."""
    bdir = os.path.join(root, "build", build)
    cc = os.path.join(bdir, "compile_commands.json")
    if os.path.exists(cc) and os.path.exists(os.path.join(bdir, "gtest-sources.txt")):
        stamp = os.path.getmtime(cc)
        if all(os.path.getmtime(p) <= stamp for p in cmake_files(root)):
            return None
    log = os.path.join(root, "build", "suite-check", f"configure-{build}.log")
    os.makedirs(os.path.dirname(log), exist_ok=True)
    with open(log, "w") as f:
        rc = subprocess.call(["cmake", "--preset", build, "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"], cwd=root,
                             stdout=f, stderr=subprocess.STDOUT)
    if rc != 0 or not os.path.exists(cc):
        return f"the {build} configure failed (see {os.path.relpath(log, root)})"
    os.utime(cc)
    return None


def ctest_files(bdir):
    out, todo = [], [bdir]
    while todo:
        d = todo.pop()
        p = os.path.join(d, "CTestTestfile.cmake")
        if not os.path.exists(p):
            continue
        out.append(p)
        with open(p, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in re.finditer(r'^subdirs\("([^"]+)"\)', text, re.M):
            sub = m.group(1)
            todo.append(sub if os.path.isabs(sub) else os.path.join(d, sub))
    return out


def property_faults(line):
    """The verdict properties and run-narrowing arguments a line of CMake code names."""
    out = [(prop, "verdict") for prop in VERDICT_PROPERTIES if re.search(r"(?<![\w-])" + prop + r"(?![\w-])", line)]
    return out + [(m.group(1).rstrip("="), "narrowing") for m in NARROWING_ARG.finditer(line)]


def registered_tests(bdir):
    """ctest's test names of a build, and (file, line, text) of each verdict or narrowing property."""
    names, props = set(), []
    for p in ctest_files(bdir):
        with open(p, encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
        for i, line in enumerate(lines, 1):
            m = re.match(r'\s*add_test\(\s*(?:\[=\[(.*?)\]=\]|"([^"]+)"|(\S+))', line)
            if m:
                names.add(m.group(1) or m.group(2) or m.group(3))
            for what, kind in property_faults(line) if not line.lstrip().startswith("#") else ():
                props.append((p, i, f"the configure registered a test {'with' if kind == 'verdict' else 'run with'} "
                                    f"{what}"))
    return names, props


# ---- reading one preprocessed unit ----------------------------------------------------------------------------

PATH = r'[^"\\\n]*(?:\\.[^"\\\n]*)*'  # a file's name in a line marker, with its escapes
MARKER = re.compile(r'\n# (\d+) "(%s)"' % PATH)
ENTERED = re.compile(r'\n# \d+ "(%s)" ([12])' % PATH)
NEXT_MARKER = re.compile(r'\n# \d+ "')
TOKEN = re.compile(r'(?:u8|u|U|L)?R"([^()\\\s]{0,16})\(.*?\)\1"|(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"|'
                   r"(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*'|[A-Za-z_]\w*|\.?\d(?:[\w.]|[eEpP][+-])*|"
                   r"::|->|\+\+|--|<<=|>>=|&&|\|\||[-+*/%&|^!=<>]=|[{}()\[\];,.:?~#<>=+\-*/%&|^!]", re.S)
LOC = r'::\s*testing\s*::\s*internal\s*::\s*CodeLocation\s*\(\s*"((?:\\.|[^"\\])*)"\s*,\s*(\d+)\s*\)'
REG_TEST = re.compile(r'MakeAndRegisterTestInfo\s*\(\s*"(\w+)"\s*,\s*"(\w+)"\s*,\s*nullptr\s*,\s*nullptr\s*,\s*' + LOC)
REG_PARAM = re.compile(r'GetTestSuitePatternHolder\s*<[^;]*?>\s*\(\s*"(\w+)"\s*,\s*' + LOC +
                       r'\s*\)\s*->\s*(AddTestPattern|AddTestSuiteInstantiation)\s*\(\s*"(\w*)"(?:\s*,\s*"(\w+)")?')
REG_TYPED = re.compile(r'Register\s*\(\s*""\s*,\s*' + LOC + r'\s*,\s*"(\w+)"\s*,\s*"(\w+)"')
REG_TYPED_INST = re.compile(r'Register\s*\(\s*"(\w+)"\s*,\s*' + LOC + r'\s*,\s*&\s*gtest_typed_test_suite_p_state_(\w+)_\s*,')
REG_TYPED_P = re.compile(r'\.\s*AddTestName\s*\(\s*"((?:\\.|[^"\\])*)"\s*,\s*(\d+)\s*,\s*"(\w+)"\s*,\s*"(\w+)"\s*\)')
REGISTRATIONS = ((REG_TEST, "T", (1, 2, 3, 4)), (REG_PARAM, "P", (1, 6, 2, 3)), (REG_PARAM, "PI", (1, 5, 2, 3)),
                 (REG_TYPED, "Y", (3, 4, 1, 2)), (REG_TYPED_INST, "YI", (4, 1, 2, 3)),
                 (REG_TYPED_P, "YP", (3, 4, 1, 2)))


def unescape(s):
    return s.encode("utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8", "replace")


def read_unit(text, directory, root):
    """What one preprocessed unit holds: the files it read (and which included which), the tree files among them,
    its registrations, and its faults."""
    root = os.path.realpath(root) + os.sep
    real = {}

    def path_of(name):
        if name not in real:
            if name.startswith("<"):  # <built-in>, <command line>
                return name
            if name.startswith("/") and not name.startswith(root[:-1]) and ".." not in name:
                real[name] = name  # a system header
                return name
            p = unescape(name)
            real[name] = os.path.realpath(p if os.path.isabs(p) else os.path.join(directory, p))
        return real[name]

    lines = []  # (file, line, text) of the test sources and the test kits' headers
    testish = {}
    others = []  # the program's own text the unit read (its headers): for the helpers that read the environment
    tree_text = []  # the tree files' text: where GoogleTest's registrations of the tests written there stand
    text = "\n" + text
    # Every file read, and which included which: the markers of a file entered (flag 1) and returned to (flag 2).
    at = path_of(MARKER.search(text).group(2))
    files, inclusions = {at}, set()
    for m in ENTERED.finditer(text):
        f = path_of(m.group(1))
        if m.group(2) == "1" and not at.startswith("<"):
            inclusions.add((at, f))
        files.add(f)
        at = f
    # The tree files' text, by the markers that name one.
    for m in re.finditer(r'\n# (\d+) "((?:%s|[^/<"])%s)"[ \d]*' % (re.escape(root), PATH), text):
        f = path_of(m.group(2))
        if not f.startswith(root):
            continue
        end = NEXT_MARKER.search(text, m.end())
        body = text[m.end() + 1:end.start() if end else len(text)]
        tree_text.append(body)
        if f not in testish:
            parts = f[len(root):].split(os.sep)
            testish[f] = "tests" in parts or any("testkit" in p.lower() for p in parts)
        if not testish[f]:
            others.append(body)
            continue
        n = int(m.group(1))
        for j, l in enumerate(body.split("\n")):
            if l.strip():
                lines.append((f, n + j, l))
    deps = {f for f in files if f.startswith(root)}
    text = "\n".join(tree_text)
    # (kind, suite, name, file, line) of each registration, by the groups of its pattern that hold them; a
    # parameterized suite's matches are its tests (P, AddTestPattern) or its instantiations (PI)
    regs = [(kind, m.group(a), m.group(b) or "", path_of(m.group(f)), int(m.group(n)))
            for pattern, kind, (a, b, f, n) in REGISTRATIONS for m in pattern.finditer(text)
            if pattern is not REG_PARAM or (m.group(4) == "AddTestPattern") == (kind == "P")]
    faults = set()
    toks = []  # (text, file, line)
    for f, n, l in lines:
        for t in TOKEN.finditer(l):
            toks.append((t.group(0), f, n))
    for i, (t, f, n) in enumerate(toks):
        if t == "MarkAsIgnored" and i + 1 < len(toks) and toks[i + 1][0].startswith("gtest_allow_ignore_"):
            fault(faults, (f, n), f"GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST({toks[i + 1][0][19:]}): a "
                                  "parameterized suite allowed to run no test")
        elif t == "kSkip" and i >= 2 and toks[i - 2][0] == "TestPartResult":
            fault(faults, (f, n), "GTEST_SKIP: a test that skips itself passes without testing")
    env_exits(toks, faults, env_helpers(others))
    return {"deps": sorted(deps), "files": files, "inclusions": inclusions, "regs": regs, "faults": sorted(faults)}


def match_close(toks, i, open_, close):
    depth = 0
    for j in range(i, len(toks)):
        t = toks[j][0]
        if t == open_:
            depth += 1
        elif t == close:
            depth -= 1
            if depth == 0:
                return j
    return len(toks) - 1


def match_open(toks, j, open_, close):
    """The index of the bracket that opens the one closing at toks[j], or -1."""
    depth = 0
    for k in range(j, -1, -1):
        if toks[k][0] == close:
            depth += 1
        elif toks[k][0] == open_:
            depth -= 1
            if depth == 0:
                return k
    return -1


def functions(toks):
    """(name, body start, body end) of every function or lambda body in the token list."""
    out = []
    for i, (t, _, _) in enumerate(toks):
        if t != "{":
            continue
        j = i - 1
        while j >= 0 and toks[j][0] in QUALIFIERS:
            j -= 1
        if j >= 0 and toks[j][0] == ")":
            k = match_open(toks, j, "(", ")")
            if k <= 0:
                continue
            if re.match(r"[A-Za-z_]\w*$", toks[k - 1][0]) and toks[k - 1][0] not in CONTROL:
                out.append((toks[k - 1][0], i, match_close(toks, i, "{", "}")))
                continue
            j = k - 1  # a lambda's parameters: its introducer before them
        if j < 0 or toks[j][0] != "]":
            continue
        # A lambda: named by what it is assigned to.
        k = match_open(toks, j, "[", "]")
        name = toks[k - 2][0] if k >= 2 and toks[k - 1][0] == "=" else ""
        out.append((name, i, match_close(toks, i, "{", "}")))
    return out


def env_helpers(texts):
    """The functions of the program's own text (its headers a test reads) that read the environment, directly or
    through another such function (up to three calls deep)."""
    names, found = set(ENV_READS), set()
    todo = texts
    for _ in range(3):
        pat = re.compile(r"\b(?:%s)\b" % "|".join(re.escape(n) for n in sorted(names)))
        hit = [t for t in todo if pat.search(t)]
        if not hit:
            break
        todo = [t for t in todo if not pat.search(t)]
        toks = [(m.group(0), None, 0) for t in hit for m in TOKEN.finditer(t)]
        new = {name for name, s, e in functions(toks) if name and any(x[0] in names for x in toks[s:e + 1])}
        if not new - found:
            break
        found |= new
        names |= new
    return found


def env_exits(toks, faults, helpers=()):
    """Faults of the test bodies and SetUps that leave early on a condition read from the environment (helpers:
    the program's functions that read it)."""
    funcs = functions(toks)
    # Names that carry what the environment holds: functions that read it, and variables set from it (locals by
    # the function they live in, members and globals by name).
    readers = set(ENV_READS) | set(helpers)
    tainted_global = set()
    local = {}
    for _ in range(4):
        before = (len(readers), len(tainted_global), sum(len(v) for v in local.values()))
        for fi, (name, s, e) in enumerate(funcs):
            mine = local.setdefault(fi, set())
            body = [t[0] for t in toks[s:e + 1]]
            hot = readers | tainted_global | mine
            if name and any(t in hot for t in body):
                readers.add(name)
            # Statements of the body that read it: what they assign or declare is tainted.
            stmt = []
            for t in body + [";"]:
                if t in (";", "{", "}"):
                    if any(x in hot for x in stmt) and "=" in stmt:
                        at = stmt.index("=")
                        if at >= 1 and re.match(r"[A-Za-z_]\w*$", stmt[at - 1]):
                            target = stmt[at - 1]
                            declared = at >= 2 and (re.match(r"[A-Za-z_]\w*$", stmt[at - 2]) or
                                                    stmt[at - 2] in ("*", "&", ">"))
                            if declared or target in mine:
                                mine.add(target)
                            else:
                                tainted_global.add(target)
                    # Out-parameters of a read: GetEnvironmentVariableA("X", buf, n).
                    for k, x in enumerate(stmt):
                        if x in ENV_READS and k + 1 < len(stmt) and stmt[k + 1] == "(":
                            for y in stmt[k + 2:]:
                                if re.match(r"[A-Za-z_]\w*$", y) and y not in ENV_READS:
                                    mine.add(y)
                    stmt = []
                else:
                    stmt.append(t)
        if before == (len(readers), len(tainted_global), sum(len(v) for v in local.values())):
            break
    for fi, (name, s, e) in enumerate(funcs):
        if name not in ("TestBody", "SetUp", "SetUpTestSuite", "SetUpTestCase"):
            continue
        hot = readers | tainted_global | local.get(fi, set())
        walk_block(toks, s + 1, e, [], hot, faults, name)


def walk_block(toks, i, end, conds, hot, faults, what):
    """Walks the statements of a block (toks[i:end]), with the conditions that govern them."""
    top_exit = None
    while i < end:
        i, exit_at = walk_stmt(toks, i, end, conds, hot, faults, what)
        if exit_at is not None and not conds and top_exit is None:
            top_exit = exit_at
        elif top_exit is not None and i < end:
            f, n = toks[top_exit][1], toks[top_exit][2]
            fault(faults, (f, n), f"{what} returns before the rest of its statements: they never run")
            top_exit = -1
    return i


def walk_stmt(toks, i, end, conds, hot, faults, what):
    """One statement from toks[i]; returns the index after it and the index of a plain exit it makes."""
    t = toks[i][0]
    if t == "{":
        j = match_close(toks, i, "{", "}")
        walk_block(toks, i + 1, j, conds, hot, faults, what)
        return j + 1, None
    if t in ("case", "default"):
        while i < end and toks[i][0] != ":":
            i += 1
        return i + 1, None
    if t in ("if", "while", "for", "switch") and i + 1 < end:
        k = i + 1
        if toks[k][0] == "constexpr":
            k += 1
        if toks[k][0] == "(":
            c = match_close(toks, k, "(", ")")
            cond = conds + [(k, c)]
            j, _ = walk_stmt(toks, c + 1, end, cond, hot, faults, what)
            if t == "if" and j < end and toks[j][0] == "else":
                j, _ = walk_stmt(toks, j + 1, end, cond, hot, faults, what)
            return j, None
    if t == "do":
        j, _ = walk_stmt(toks, i + 1, end, conds, hot, faults, what)
        while j < end and toks[j][0] != ";":
            j += 1
        return j + 1, None
    if t == "try":
        j, _ = walk_stmt(toks, i + 1, end, conds, hot, faults, what)
        while j < end and toks[j][0] == "catch":
            c = match_close(toks, j + 1, "(", ")")
            j, _ = walk_stmt(toks, c + 1, end, conds, hot, faults, what)
        return j, None
    if t == ";":
        return i + 1, None
    # A plain statement: up to its ";" (nested brackets and lambda bodies skipped).
    j = i
    depth = 0
    while j < end:
        x = toks[j][0]
        if x in ("(", "[", "{"):
            depth += 1
        elif x in (")", "]", "}"):
            depth -= 1
        elif x == ";" and depth == 0:
            break
        j += 1
    stmt = [x[0] for x in toks[i:j]]
    leaves = False
    if stmt and stmt[0] == "return":
        # GoogleTest's fatal assertions return after they record the failure: a failed test, not an early end.
        head = "".join(stmt[1:16])
        leaves = "AssertHelper(::testing::TestPartResult::kFatalFailure" not in head
    elif any(x in EXIT_CALLS and k + 1 < len(stmt) and stmt[k + 1] == "(" and (k == 0 or stmt[k - 1] in ("::", ";"))
             for k, x in enumerate(stmt)):
        leaves = True
    if leaves:
        for a, b in conds:
            if any(toks[k][0] in hot for k in range(a, b + 1)):
                f, n = toks[i][1], toks[i][2]
                fault(faults, (f, n), f"{what} leaves early on a condition read from the environment: a test "
                                      "that decides by itself whether to run hides what it tests")
                break
        return j + 1, (i if not conds else None)
    return j + 1, None


def work(job):
    """Preprocesses one unit and reads it (run in a worker process): its reading with what must stay absent for
    the reading to hold (compdb.shadow_probes)."""
    cmd, directory, root, folders = job
    r = subprocess.run(cmd, cwd=directory, capture_output=True)
    if r.returncode != 0:
        return {"error": r.stderr.decode("utf-8", "replace")[-1500:]}
    u = read_unit(r.stdout.decode("utf-8", "replace"), directory, root)
    u["names"], u["beside"] = compdb.shadow_probes(u.pop("files"), u.pop("inclusions"), folders,
                                                   compdb.tree_folder(root), compdb.Presence())
    return u


# ---- the whole check ------------------------------------------------------------------------------------------

class Unit:
    """One unit of a registered test binary: clang's arguments for it (compdb.convert) and where its reading is
    kept (named by compdb.unit_key, the tree's root and this file's text)."""

    def __init__(self, build, target, entry, root, bdir, cache_dir):
        self.build, self.target, self.directory = build, target, entry["directory"]
        self.src, self.args = compdb.convert(entry, cache_dir)
        self.folders = compdb.search_folders(self.args)
        if "-nostdinc++" not in self.args:  # a host unit: the compiler's own folders are tried after the given ones
            self.folders += compdb.cross_includes(compdb.CLANG)
        key = compdb.unit_key(self.src, [], self.args, root, bdir) + root + SELF_HASH
        self.path = os.path.join(cache_dir, "units", hashlib.sha1(key.encode()).hexdigest() + ".json")

    def job(self, root, src=None):
        """work()'s job: the preprocessor's command (of src in the unit's source's place, when given)."""
        cmd = [compdb.CLANG] + self.args + [src or self.src, "-E", "-Qunused-arguments"]
        return cmd, self.directory, root, self.folders


class Readings:
    """The units' readings, one file each. A reading holds while every tree file it read has the text it had and
    no tree file has come to be found before one it included (compdb.shadowed)."""

    def __init__(self, root):
        self.tree = compdb.tree_folder(root)
        self.hashes, self.there = {}, compdb.Presence()

    def load(self, unit):
        try:
            with open(unit.path) as f:
                entry = json.load(f)
        except (OSError, ValueError):
            return None
        if any(compdb.file_hash(p, self.hashes) != h for p, h in entry["deps"].items()) or \
                compdb.shadowed(entry["names"], entry["beside"], unit.folders, self.tree, self.there):
            return None
        return entry

    def keep(self, unit, reading):
        entry = dict(reading, deps={p: compdb.file_hash(p, self.hashes) for p in reading["deps"]})
        os.makedirs(os.path.dirname(unit.path), exist_ok=True)
        with open(unit.path + ".tmp", "w") as f:
            json.dump(entry, f)
        os.replace(unit.path + ".tmp", unit.path)
        return entry


def cmake_property_faults(root, faults):
    for path in cmake_files(root):
        if not path.endswith((".txt", ".cmake")):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        text = re.sub(r"#\[(=*)\[.*?\]\1\]", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
        for n, line in enumerate(text.split("\n"), 1):
            code = re.sub(r'"(?:\\.|[^"\\])*"', lambda m: m.group(0) if "#" not in m.group(0) else '""', line)
            code = code.split("#", 1)[0]
            for what, kind in property_faults(code):
                fault(faults, (os.path.realpath(path), n), f"ctest property {what}: it changes a test's verdict"
                      if kind == "verdict" else f"a test run with {what}: it narrows or changes what the run covers")


def registration_faults(seen, faults):
    """The registrations' own faults (DISABLED_ names, suites no unit of their binary instantiates); returns the
    written places each build claims and the tests by (file, suite, name)."""
    claimed, by_name = set(), set()
    for build, targets in seen.items():
        for target, regs in targets.items():
            pinst = {r[1] for r in regs if r[0] == "PI"}
            yinst = {r[1] for r in regs if r[0] == "YI"}
            for kind, suite, name, f, n in set(regs):
                if any(p.startswith("DISABLED_") for p in (suite, name) if p):
                    fault(faults, (f, n), f"{suite}{'.' + name if kind in ('T', 'P', 'Y', 'YP') else ''} is "
                                          "disabled (DISABLED_): GoogleTest leaves it out of every run")
                if kind == "P" and suite not in pinst:
                    fault(faults, (f, n), f"parameterized suite {suite} of {target} ({build}) is instantiated by no "
                                          "INSTANTIATE_TEST_SUITE_P: its tests never run")
                if kind == "YP" and suite not in yinst:
                    fault(faults, (f, n), f"type-parameterized suite {suite} of {target} ({build}) is instantiated "
                                          "by no INSTANTIATE_TYPED_TEST_SUITE_P: its tests never run")
                if kind in ("T", "P", "Y", "YP"):
                    claimed.add((f, n))
                    by_name.add((f, suite, name))
    return claimed, by_name


def written_faults(written, claimed, by_name, deps, faults):
    """The tests as written against the tests as preprocessed; returns how many some build claims."""
    n_claimed = 0
    for path, tests in written.items():
        for macro, suite, name, first, last in tests:
            if suite.startswith("DISABLED_") or name.startswith("DISABLED_"):
                fault(faults, (path, first), f"{suite}.{name} is disabled (DISABLED_): GoogleTest leaves it out "
                                             "of every run")
            if any((path, n) in claimed for n in range(first, last + 1)) or (path, suite, name) in by_name:
                n_claimed += 1
            elif path not in deps:
                fault(faults, (path, first), f"{macro}({suite}, {name}) is in a file no registered test binary "
                                             "builds: its tests never run")
            else:
                fault(faults, (path, first), f"{macro}({suite}, {name}) is left out by the preprocessor of every "
                                             "build (a disabled block: #if 0, an #if on a macro no build "
                                             "defines...): it never runs")
    return n_claimed


def judge(root, written, readings, faults):
    """Every fault of the tree given its tests as written and its units' readings [(build, target, reading)];
    returns (tests run-claimed, the tests each build's binaries must run)."""
    seen, deps = {}, set()
    for build, target, c in readings:
        deps.update(c["deps"])
        seen.setdefault(build, {}).setdefault(target, []).extend(tuple(r) for r in c["regs"])
        for where, text in c["faults"]:
            fault(faults, tuple(where), text)
    n_claimed = written_faults(written, *registration_faults(seen, faults), deps, faults)
    cmake_property_faults(root, faults)
    lists = {}
    for build, targets in seen.items():
        lists[build] = [f"{target}\t{kind}\t{suite}\t{name}\t{os.path.relpath(f, root)}:{n}"
                        for target, regs in sorted(targets.items()) for kind, suite, name, f, n in sorted(set(regs))]
    return n_claimed, lists


def check(root, jobs, builds, cache_dir=None):
    """builds: [(name, build folder)]. Returns (faults, errors, tests written, files, tests run-claimed, lists per
    build); faults are ((file, line), text)."""
    root = os.path.realpath(root)
    faults, errors, units = set(), [], []
    written = read_written(root)
    cache_dir = cache_dir or os.path.join(root, "build", "suite-check")
    for build, bdir in builds:
        try:
            with open(os.path.join(bdir, "compile_commands.json")) as f:
                entries = json.load(f)
        except (OSError, ValueError):
            errors.append(f"{os.path.relpath(bdir, root)}/compile_commands.json cannot be read (configure with "
                          "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON)")
            continue
        names, props = registered_tests(bdir)
        for p, n, text in props:
            fault(faults, (p, n), text)
        for e in entries:
            t = compdb.target_of(e)
            if t in names and os.path.exists(os.path.join(e["directory"], e["file"])):
                units.append(Unit(build, t, e, root, bdir, cache_dir))
    readings = Readings(root)
    kept = {u.path: readings.load(u) for u in units}
    todo = [u for u in units if kept[u.path] is None]
    if todo:
        with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
            for u, res in zip(todo, pool.map(work, [u.job(root) for u in todo])):
                if "error" in res:
                    errors.append(f"the preprocessor failed on {u.src}: {res['error']}")
                else:
                    kept[u.path] = readings.keep(u, res)
    # Readings of units the tree no longer has go.
    folder = os.path.join(cache_dir, "units")
    for name in set(os.listdir(folder) if os.path.isdir(folder) else ()) - {os.path.basename(p) for p in kept}:
        os.remove(os.path.join(folder, name))
    n_claimed, lists = judge(root, written, [(u.build, u.target, kept[u.path]) for u in units if kept[u.path]],
                             faults)
    return faults, errors, sum(map(len, written.values())), len(written), n_claimed, lists


def configure_all(root):
    """Configures the builds the check reads (when out of date): None, or what failed."""
    return next(filter(None, (configure(root, build) for build in BUILDS)), None)


def main_check(root, jobs, configure_builds):
    root = os.path.realpath(root)
    err = configure_all(root) if configure_builds else None
    if err:
        print(f"suite: cannot read the tree: {err}")
        return 2
    faults, errors, n_written, n_files, n_claimed, lists = check(root, jobs, [(b, os.path.join(root, "build", b))
                                                                              for b in BUILDS])
    for build, rows in lists.items():
        with open(os.path.join(root, "build", "suite-check", f"tests-{build}.txt"), "w") as f:
            f.write("# binary\tkind\tsuite\tname\twritten at (T test, P parameterized, Y typed, YP type-"
                    "parameterized, PI/YI an instantiation: prefix in the name column)\n")
            f.write("".join(r + "\n" for r in rows))
    for (f, n), text in sorted(faults):
        print(f"suite: {os.path.relpath(f, root)}:{n}: {text}")
    for e in errors:
        print(f"suite: cannot read the tree: {e}")
    print(f"suite: {n_written} tests written in {n_files} files, {n_claimed} run-claimed, {len(faults)} faults")
    return 2 if errors else 1 if faults else 0


# ---- self-test: hurried edits of the check's own small units --------------------------------------------------

# The small units (scripts/suite-units): unit/ is read with the compile command of READ_AS, a real unit of a
# registered test binary (its flags, search path and precompiled header's list), the small unit's path in its
# source's place; project/ is a tiny CMake project of one test binary, configured on its own. Each hurried edit is
# a patch of them in rows/: its first line says what a developer in a hurry did, its "refused:" line what the
# refusal says ("refused by the configure:" when the project must be configured to show it).
UNITS = os.path.join(HERE, "suite-units")
READ_AS = ("win", "platform/PackCore/tests/PackCoreTests.cpp")
SU = "tests/SuiteUnit.cpp"


def rows():
    """(what the edit did, the patch, the folder it is judged in: unit, project or configure, what is refused)."""
    out = []
    for name in sorted(os.listdir(os.path.join(UNITS, "rows"))):
        path = os.path.join(UNITS, "rows", name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        head = text.split("\ndiff --git ", 1)[0]
        m = re.search(r"^refused( by the configure)?: (.+)$", head, re.M)
        folder = "configure" if m and m.group(1) else "unit" if " a/unit/" in text else "project"
        out.append((head.split("\n", 1)[0], path, folder, m.group(2) if m else "(a row without its refused: line)"))
    return out


def make_case(patch, dst):
    """A copy of the small units with a row's patch applied; raises ValueError when it no longer applies."""
    shutil.copytree(UNITS, dst, ignore=shutil.ignore_patterns("rows"))
    r = subprocess.run(["git", "apply", "--whitespace=nowarn", patch], cwd=dst, capture_output=True, text=True)
    if r.returncode != 0:
        raise ValueError(f"{os.path.basename(patch)} no longer applies: {r.stderr.strip()[:300]}")


def read_as(root, src, cache_dir):
    """READ_AS's compile command with src in its source's place: (Unit, gtest's header folder); raises ValueError
    when the tree no longer has that unit in a registered test binary."""
    build, rel = READ_AS
    bdir, real = os.path.join(root, "build", build), os.path.join(root, rel)
    with open(os.path.join(bdir, "compile_commands.json")) as f:
        e = next((e for e in json.load(f) if os.path.join(e["directory"], e["file"]) == real), None)
    if e is None or compdb.target_of(e) not in registered_tests(bdir)[0]:
        raise ValueError(f"{rel} is no unit of a registered test binary of the {build} build: name another READ_AS")
    swap = dict(e, file=src)
    if "arguments" in e:
        swap["arguments"] = [src if os.path.join(e["directory"], a) == real else a for a in e["arguments"]]
    else:
        swap["command"] = e["command"].replace(e["file"], src)
    unit = Unit(build, compdb.target_of(e), swap, os.path.dirname(os.path.dirname(src)), bdir, cache_dir)
    gtest = next((d for d in unit.folders if os.path.exists(os.path.join(d, "gtest", "gtest.h"))), None)
    if real in unit.args or gtest is None:
        raise ValueError(f"{rel}'s command could not be turned to the small unit's")
    return unit, gtest


def project_case(case, gtest, jobs):
    """Configures the small project at case and checks it: the faults' texts, or an error."""
    bdir = os.path.join(case, "build", "units")
    os.makedirs(bdir)
    with open(os.path.join(case, "build", "configure.log"), "w") as log:
        rc = subprocess.call(["cmake", "-S", case, "-B", bdir, "-G", "Ninja", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
                              "-DSUITE_GTEST=" + gtest], stdout=log, stderr=subprocess.STDOUT)
    if rc != 0:
        return None, "the small project's configure failed"
    faults, errors, n_written, _, n_claimed, _ = check(case, jobs, [("units", bdir)])
    return [t for _, t in faults], errors[0] if errors else n_claimed != n_written


def kept_cases(unit, case, reading):
    """The kept readings' own hurried edits, on the unedited small unit at case: a reading must be read again when
    a file it read changes or a tree file comes to be found before one it included, and kept otherwise."""
    unit = copy.copy(unit)
    unit.path = os.path.join(case, "build", "kept.json")
    Readings(case).keep(unit, reading)
    out = [("a kept reading of an unchanged unit is kept", Readings(case).load(unit) is not None)]
    shadow = os.path.join(case, "tests", "cstdlib")  # the small unit includes <cstdlib> first
    with open(shadow, "w") as f:
        f.write("#pragma once\n")
    out.append(("a kept reading is read again when a header of the tree comes beside it under a name it included",
                Readings(case).load(unit) is None))
    os.remove(shadow)
    with open(os.path.join(case, SU), "a") as f:
        f.write("// edited\n")
    out.append(("a kept reading is read again when a file it read changed", Readings(case).load(unit) is None))
    return [(label, [], not held and "it was not", None) for label, held in out]


def self_test(root, jobs):
    """Each row (rows()) on a copy of the small units must be refused for its reason; the unedited units pass."""
    root = os.path.realpath(root)
    err = configure_all(root)
    if err:
        print(f"suite self-test: {err}")
        return 2
    tmp = tempfile.mkdtemp(prefix="kr-suite-units-")
    results = []  # (label, fault texts or None, error, expected text: None for an unedited unit)
    try:
        cases = [("the unedited small unit", None, "unit", None), ("the unedited small project", None, "configure",
                                                                        None)] + rows()
        made = []
        for k, (label, patch, folder, expect) in enumerate(cases):
            case = os.path.join(tmp, str(k))
            try:
                make_case(patch, case) if patch else shutil.copytree(UNITS, case, ignore=shutil.ignore_patterns("rows"))
                made.append((label, folder, os.path.join(case, "unit" if folder == "unit" else "project"), expect))
            except ValueError as e:
                results.append((label, None, str(e), expect))
        try:
            unit, gtest = read_as(root, os.path.join(tmp, "0", "unit", SU), os.path.join(tmp, "cache"))
        except (OSError, ValueError) as e:
            print(f"suite self-test: cannot read the small units: {e}")
            return 2
        with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
            # The small unit's copies, each read with the real unit's command, its path put in.
            reads = {case: pool.submit(work, unit.job(case, os.path.join(case, SU)))
                     for label, folder, case, expect in made if folder == "unit" and
                     os.path.exists(os.path.join(case, SU))}
            for label, folder, case, expect in made:
                if folder == "configure":
                    texts, error = project_case(case, gtest, jobs)
                    error = error if isinstance(error, str) or expect is None else None
                elif folder == "project":
                    faults = set()
                    cmake_property_faults(case, faults)
                    texts, error = [t for _, t in faults], None
                else:
                    reading = reads[case].result() if case in reads else None
                    if reading is not None and "error" in reading:
                        results.append((label, None, reading["error"], expect))
                        continue
                    faults = set()
                    written = read_written(case)
                    n = judge(case, written, [(unit.build, unit.target, reading)] if reading else [], faults)[0]
                    texts = [t for _, t in faults]
                    error = n != sum(map(len, written.values())) and expect is None
                    if reading is not None and expect is None:
                        results += kept_cases(unit, case, reading)
                results.append((label, texts, error, expect))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    failed = 0
    for label, texts, error, expect in results:
        ok = texts is not None and not error and (any(expect in t for t in texts) if expect else not texts)
        if not ok:
            failed += 1
            what = "did not pass" if expect is None else "was not refused"
            why = "a test of it is claimed by no build" if error is True else error or texts[:3]
            print(f"suite self-test FAILED: {label} {what}: {why}")
    if len(results) < 3:
        failed += 1
        print(f"suite self-test FAILED: {os.path.join(UNITS, 'rows')} holds no row")
    print(f"suite self-test: {len(results) - failed} held, {failed} failed")
    return 1 if failed else 0


def main(argv):
    import argparse
    ap = argparse.ArgumentParser(description="The suite's source check.")
    ap.add_argument("--self-test", action="store_true")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--no-configure", action="store_true")
    ap.add_argument("--configure-only", action="store_true",
                    help="configure the builds the check reads (when out of date) and stop")
    ap.add_argument("--root", default=os.path.dirname(HERE))
    a = ap.parse_args(argv[1:])
    if shutil.which(compdb.CLANG) is None:
        print(f"suite: cannot read the tree: {compdb.CLANG} is not installed (scripts/setup.sh)")
        return 2
    if a.configure_only:
        err = configure_all(os.path.realpath(a.root))
        print(f"suite: cannot read the tree: {err}" if err else "suite: configured")
        return 2 if err else 0
    if a.self_test:
        return self_test(a.root, a.jobs)
    return main_check(a.root, a.jobs, not a.no_configure)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
