#!/usr/bin/env python3
"""The suite's source check: every GoogleTest test written in the tree runs in the run that claims it.

    check-suite.py [--jobs N] [--no-configure]     the tree this script stands in
    check-suite.py --self-test                     a table of hurried edits, each of which it must refuse
    check-suite.py --configure-only                the configures the two above read, alone

Run from any folder, before anything is built. It reads:
  - the tests as written: every TEST, TEST_F, TEST_P, TYPED_TEST, TYPED_TEST_P (and GTEST_TEST) in any file
    under a folder named tests, whatever its name or extension (a source parked as .cpp.off counts), and in
    every C++ source or header elsewhere in the tree (comments and strings left out, #define lines too);
  - the tests as the compiler reads them: each unit of a registered test binary (ctest's tests of the win and
    host builds, configured here with CMake's compile commands when they are missing or older than the CMake
    files) preprocessed by clang with that unit's own command (the Windows units for the mingw-w64 target with
    the cross compiler's own header folders). GoogleTest's macros register every test with the file and line
    it was written at, so the registrations the preprocessor leaves in the text are the tests that build;
  - the CMake files of the tree and the ctest files the configures wrote.

It refuses (one line per fault, "file:line: what"):
  - a written test the preprocessor of no build keeps (a block under #if 0, an #ifdef of a macro no build
    defines...), and one in a file no registered test binary builds (dropped from its target's list, parked
    under another extension);
  - a DISABLED_ test, suite or instantiation; GTEST_SKIP; an uninstantiated parameterized suite allowed by
    GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST, and a parameterized or type-parameterized suite that no
    unit of its binary instantiates;
  - a test body or a fixture's SetUp that leaves early (return, exit, ExitProcess...) under a condition read
    from the environment (getenv, _wgetenv, GetEnvironmentVariable..., directly, through a local or a member
    set from one, or through a function of the unit that reads it); a fixture that reads the environment for
    what it needs (a display, a folder) and runs on is no fault; and a body with a plain return before the
    rest of its statements;
  - the ctest properties that change a verdict (PASS_REGULAR_EXPRESSION, FAIL_REGULAR_EXPRESSION,
    SKIP_RETURN_CODE, SKIP_REGULAR_EXPRESSION, WILL_FAIL, DISABLED) in any CMake file of the tree or in what
    the configures registered, and a registered test whose command or environment carries a GoogleTest
    filter, shard, repeat or other run-narrowing flag.

It writes build/suite-check/tests-<build>.txt, the tests each registered binary of that build must run
(scripts/ctest-check.py compares a run's report with it), and prints one closing line
"suite: N tests written in M files, N run-claimed, N faults"; exits 1 on any fault, 2 when it cannot read the
tree (a configure or a preprocessor that fails). The preprocessed units are kept in build/suite-check/cache.json
by the tree files they read, so a second run after an edit preprocesses only the units that reach the edit.
"""
import concurrent.futures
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
# What a cached reading of a unit was made by: this file's text (a change of the reading reads every unit again).
with open(os.path.abspath(__file__), "rb") as _f:
    SELF_HASH = hashlib.sha1(_f.read()).hexdigest()[:16]
BUILDS = ("win", "host")
# The real test sources the self-test edits: a portable one of both builds, and a parameterized window test.
PT = "windows/testkit/tests/ResizableWindowsTest.cpp"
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
        dirnames[:] = sorted(d for d in dirnames if not d.startswith(".") and not (rel == "." and d == "build"))
        parts = rel.split(os.sep)
        for fn in sorted(filenames):
            yield os.path.join(dirpath, fn), "tests" in parts


def read_written(root, only=None):
    """{file: [written test...]} over the tree (or the given files)."""
    out = {}
    files = ((p, True) for p in only) if only is not None else tree_files(root)
    for path, under_tests in files:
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


def configure(root, build, force=False):
    """Configures a build with compile commands when they are missing or older than the CMake files."""
    bdir = os.path.join(root, "build", build)
    cc = os.path.join(bdir, "compile_commands.json")
    if not force and os.path.exists(cc) and os.path.exists(os.path.join(bdir, "gtest-sources.txt")):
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
            if line.lstrip().startswith("#"):
                continue
            for prop in VERDICT_PROPERTIES:
                if re.search(r"(?<![\w-])" + prop + r"(?![\w-])", line):
                    props.append((p, i, f"the configure registered a test with {prop}"))
            for m in NARROWING_ARG.finditer(line):
                props.append((p, i, f"the configure registered a test run with {m.group(1).rstrip('=')}"))
    return names, props


def preprocess_command(entry, cache_dir):
    """clang's preprocessor with the unit's own command, as the code checks read it (scripts/rules/compdb.py: the
    pinned clang, the cross compiler's flags for its target, the precompiled header's list as text)."""
    src, args = compdb.convert(entry, cache_dir)
    return [compdb.CLANG] + args + [src, "-E", "-Qunused-arguments"]


# ---- reading one preprocessed unit ----------------------------------------------------------------------------

MARKER = re.compile(r'\n# (\d+) "((?:\\.|[^"\\])*)"')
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


def unescape(s):
    return s.encode("utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8", "replace")


def read_unit(text, directory, root):
    """What one preprocessed unit holds: the tree files it read, its registrations, and its faults."""
    root = os.path.realpath(root) + os.sep
    real = {}

    def path_of(name):
        if name not in real:
            if name.startswith("/") and not name.startswith(root[:-1]) and ".." not in name:
                real[name] = name  # a system header
                return name
            p = unescape(name)
            real[name] = os.path.realpath(p if os.path.isabs(p) else os.path.join(directory, p))
        return real[name]

    # The lines of tree files, with their file and line.
    deps = set()
    lines = []  # (file, line, text) of the test sources and the test kits' headers
    testish = {}
    others = []  # the program's own text the unit read (its headers): for the helpers that read the environment
    text = "\n" + text
    markers = list(MARKER.finditer(text))
    for k, m in enumerate(markers):
        end = markers[k + 1].start() if k + 1 < len(markers) else len(text)
        f = path_of(m.group(2))
        if f.startswith(root):
            deps.add(f)
            if f not in testish:
                parts = f[len(root):].split(os.sep)
                testish[f] = "tests" in parts or any("testkit" in p.lower() for p in parts)
            if not testish[f]:
                others.append(text[m.end() + 1:end])
                continue
            body = text[m.end() + 1:end]
            n = int(m.group(1))
            for j, l in enumerate(body.split("\n")):
                if l.strip():
                    lines.append((f, n + j, l))
    regs = []
    for m in REG_TEST.finditer(text):
        regs.append(("T", m.group(1), m.group(2), path_of(m.group(3)), int(m.group(4))))
    for m in REG_PARAM.finditer(text):
        if m.group(4) == "AddTestPattern":
            regs.append(("P", m.group(1), m.group(6) or "", path_of(m.group(2)), int(m.group(3))))
        else:
            regs.append(("PI", m.group(1), m.group(5), path_of(m.group(2)), int(m.group(3))))
    for m in REG_TYPED.finditer(text):
        regs.append(("Y", m.group(3), m.group(4), path_of(m.group(1)), int(m.group(2))))
    for m in REG_TYPED_INST.finditer(text):
        regs.append(("YI", m.group(4), m.group(1), path_of(m.group(2)), int(m.group(3))))
    for m in REG_TYPED_P.finditer(text):
        regs.append(("YP", m.group(3), m.group(4), path_of(m.group(1)), int(m.group(2))))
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
    return {"deps": sorted(deps), "regs": regs, "faults": sorted(faults)}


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


def functions(toks):
    """(name, body start, body end) of every function or lambda body in the token list."""
    out = []
    for i, (t, _, _) in enumerate(toks):
        if t != "{":
            continue
        j = i - 1
        while j >= 0 and toks[j][0] in QUALIFIERS:
            j -= 1
        if j < 0:
            continue
        if toks[j][0] == "]":
            intro = j
        elif toks[j][0] == ")":
            depth, k = 0, j
            while k >= 0:
                if toks[k][0] == ")":
                    depth += 1
                elif toks[k][0] == "(":
                    depth -= 1
                    if depth == 0:
                        break
                k -= 1
            if k <= 0:
                continue
            prev = toks[k - 1][0]
            if prev == "]":
                intro = k - 1
            elif re.match(r"[A-Za-z_]\w*$", prev) and prev not in CONTROL:
                out.append((prev, i, match_close(toks, i, "{", "}")))
                continue
            else:
                continue
        else:
            continue
        # A lambda: named by what it is assigned to.
        depth, k = 0, intro
        while k >= 0:
            if toks[k][0] == "]":
                depth += 1
            elif toks[k][0] == "[":
                depth -= 1
                if depth == 0:
                    break
            k -= 1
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
    """Preprocesses one unit and reads it (run in a worker process)."""
    cmd, directory, root = job
    r = subprocess.run(cmd, cwd=directory, capture_output=True)
    if r.returncode != 0:
        return {"error": r.stderr.decode("utf-8", "replace")[-1500:]}
    return read_unit(r.stdout.decode("utf-8", "replace"), directory, root)


# ---- the whole check ------------------------------------------------------------------------------------------

def target_of(entry):
    return compdb.target_of(entry) or None


def unity_includes(src, files):
    """Whether a unity batch of CMake's includes one of the files."""
    if "/Unity/" not in src:
        return False
    try:
        with open(src, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return False
    return any(f'"{p}"' in text for p in files)


def dep_stamp(paths):
    out = {}
    for p in paths:
        try:
            st = os.stat(p)
            out[p] = [st.st_mtime_ns, st.st_size]
        except OSError:
            out[p] = None
    return out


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
            for prop in VERDICT_PROPERTIES:
                if re.search(r"(?<![\w-])" + prop + r"(?![\w-])", code):
                    fault(faults, (os.path.realpath(path), n), f"ctest property {prop}: it changes a test's verdict")
            for m in NARROWING_ARG.finditer(code):
                fault(faults, (os.path.realpath(path), n), f"a test run with {m.group(1).rstrip('=')}: it narrows or "
                                                            "changes what the run covers")


def check(root, jobs, configure_builds=True, only_files=None, builds=BUILDS, cache_dir=None, quiet=False):
    """Returns (faults, summary numbers, lists per build); faults are ((file, line), text)."""
    root = os.path.realpath(root)
    faults = set()
    errors = []
    written = read_written(root, only_files)
    cache_dir = cache_dir or os.path.join(root, "build", "suite-check")
    os.makedirs(cache_dir, exist_ok=True)
    cache_path = os.path.join(cache_dir, "cache.json")
    try:
        with open(cache_path) as f:
            cache = json.load(f)
    except (OSError, ValueError):
        cache = {}
    seen = {}  # build -> {target: [regs]}
    deps_all = set()
    jobs_todo = []
    units = []
    for build in builds:
        bdir = os.path.join(root, "build", build)
        if configure_builds:
            err = configure(root, build)
            if err:
                errors.append(err)
                continue
        try:
            with open(os.path.join(bdir, "compile_commands.json")) as f:
                entries = json.load(f)
        except (OSError, ValueError):
            errors.append(f"build/{build}/compile_commands.json cannot be read (configure with "
                          "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON)")
            continue
        names, props = registered_tests(bdir)
        for p, n, text in props:
            fault(faults, (p, n), text)
        seen[build] = {}
        for e in entries:
            t = target_of(e)
            if t not in names:
                continue
            src = os.path.realpath(os.path.join(e["directory"], e["file"]))
            if only_files is not None and src not in only_files and not unity_includes(src, only_files):
                continue
            if not os.path.exists(src):
                continue
            cmd = preprocess_command(e, cache_dir)
            key = hashlib.sha1(json.dumps([cmd, e["directory"], SELF_HASH]).encode()).hexdigest()
            units.append((build, t, key))
            c = cache.get(key)
            if c and "deps" in c and dep_stamp(c["deps"]) == c.get("stamp") and os.path.realpath(src) in c["deps"]:
                continue
            jobs_todo.append((key, (cmd, e["directory"], root)))
    done = {}
    if jobs_todo:
        with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
            for (key, job), res in zip(jobs_todo, pool.map(work, [j for _, j in jobs_todo])):
                done[key] = res
    for key, res in done.items():
        if "error" in res:
            errors.append(f"the preprocessor failed on a unit: {res['error']}")
            cache.pop(key, None)
            continue
        res["stamp"] = dep_stamp(res["deps"])
        cache[key] = res
    keys = {k for _, _, k in units}
    cache = {k: v for k, v in cache.items() if k in keys}
    try:
        with open(cache_path + ".tmp", "w") as f:
            json.dump(cache, f)
        os.replace(cache_path + ".tmp", cache_path)
    except OSError:
        pass
    for build, target, key in units:
        c = cache.get(key)
        if not c:
            continue
        deps_all.update(c["deps"])
        seen[build].setdefault(target, []).extend(tuple(r) for r in c["regs"])
        for where, text in c["faults"]:
            fault(faults, tuple(where), text)

    # Registrations: DISABLED_ names, suites without an instantiation.
    claimed = {}  # (file, line) -> set of builds
    by_name = {}  # (file, suite, name) -> lines
    for build, targets in seen.items():
        for target, regs in targets.items():
            pinst = {r[1] for r in regs if r[0] == "PI"}
            yinst = {r[1] for r in regs if r[0] == "YI"}
            for kind, suite, name, f, n in set(regs):
                parts = [suite, name]
                if any(p.startswith("DISABLED_") for p in parts if p):
                    fault(faults, (f, n), f"{suite}{'.' + name if kind in ('T', 'P', 'Y', 'YP') else ''} is "
                                          "disabled (DISABLED_): GoogleTest leaves it out of every run")
                if kind == "P" and suite not in pinst:
                    fault(faults, (f, n), f"parameterized suite {suite} of {target} ({build}) is instantiated by no "
                                          "INSTANTIATE_TEST_SUITE_P: its tests never run")
                if kind == "YP" and suite not in yinst:
                    fault(faults, (f, n), f"type-parameterized suite {suite} of {target} ({build}) is instantiated "
                                          "by no INSTANTIATE_TYPED_TEST_SUITE_P: its tests never run")
                if kind in ("T", "P", "Y", "YP"):
                    claimed.setdefault((f, n), set()).add(build)
                    by_name.setdefault((f, suite, name), set()).add(n)

    # The tests as written against the tests as preprocessed.
    n_written = 0
    n_claimed = 0
    for path, tests in written.items():
        for macro, suite, name, first, last in tests:
            n_written += 1
            if suite.startswith("DISABLED_") or name.startswith("DISABLED_"):
                fault(faults, (path, first), f"{suite}.{name} is disabled (DISABLED_): GoogleTest leaves it out "
                                             "of every run")
            hit = any((path, n) in claimed for n in range(first, last + 1)) or (path, suite, name) in by_name
            if hit:
                n_claimed += 1
            elif path not in deps_all:
                fault(faults, (path, first), f"{macro}({suite}, {name}) is in a file no registered test binary "
                                             "builds: its tests never run")
            else:
                fault(faults, (path, first), f"{macro}({suite}, {name}) is left out by the preprocessor of every "
                                             "build (a disabled block: #if 0, an #if on a macro no build "
                                             "defines...): it never runs")
    cmake_property_faults(root, faults)
    lists = {}
    for build, targets in seen.items():
        rows = []
        for target, regs in sorted(targets.items()):
            for kind, suite, name, f, n in sorted(set(regs)):
                if kind in ("T", "P", "Y", "YP", "PI", "YI"):
                    rows.append(f"{target}\t{kind}\t{suite}\t{name}\t{os.path.relpath(f, root)}:{n}")
        lists[build] = rows
    return faults, errors, n_written, len(written), n_claimed, lists


def report(root, faults, errors, n_written, n_files, n_claimed, out=sys.stdout):
    root = os.path.realpath(root)
    for (f, n), text in sorted(faults):
        print(f"suite: {os.path.relpath(f, root)}:{n}: {text}", file=out)
    for e in errors:
        print(f"suite: cannot read the tree: {e}", file=out)
    print(f"suite: {n_written} tests written in {n_files} files, {n_claimed} run-claimed, {len(faults)} faults",
          file=out)


def main_check(root, jobs, configure_builds):
    faults, errors, n_written, n_files, n_claimed, lists = check(root, jobs, configure_builds)
    outdir = os.path.join(root, "build", "suite-check")
    for build, rows in lists.items():
        with open(os.path.join(outdir, f"tests-{build}.txt"), "w") as f:
            f.write("# binary\tkind\tsuite\tname\twritten at (T test, P parameterized, Y typed, YP type-"
                    "parameterized, PI/YI an instantiation: prefix in the name column)\n")
            f.write("".join(r + "\n" for r in rows))
    report(root, faults, errors, n_written, n_files, n_claimed)
    if errors:
        return 2
    return 1 if faults else 0


# ---- self-test: hurried edits of real test sources, in a copy of the tree -------------------------------------

def edit_file(path, old, new, count=1):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if old not in text:
        raise RuntimeError(f"self-test: {path} no longer holds {old!r}: the case needs a new anchor")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, count))


def self_test(root, jobs):
    root = os.path.realpath(root)
    for build in BUILDS:
        err = configure(root, build)
        if err:
            print(f"suite self-test: {err}")
            return 2
    tmp = tempfile.mkdtemp(prefix="kr-suite-selftest-")
    held = failed = 0
    try:
        copy = os.path.join(tmp, "tree")
        shutil.copytree(root, copy, ignore=lambda d, names: [n for n in names if n in (".git",) or
                                                              (os.path.realpath(d) == root and n == "build")])
        # The copy's units read with the real build's commands, its paths put in the copy's place.
        for build in BUILDS:
            src_b, dst_b = os.path.join(root, "build", build), os.path.join(copy, "build", build)
            os.makedirs(dst_b, exist_ok=True)
            with open(os.path.join(src_b, "compile_commands.json")) as f:
                text = f.read()
            with open(os.path.join(dst_b, "compile_commands.json"), "w") as f:
                f.write(text.replace(root + "/", copy + "/").replace(copy + "/build/", root + "/build/"))
            for p in ctest_files(src_b):
                d = os.path.join(dst_b, os.path.relpath(os.path.dirname(p), src_b))
                os.makedirs(d, exist_ok=True)
                with open(p, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                with open(os.path.join(d, "CTestTestfile.cmake"), "w") as f:
                    f.write(text.replace(src_b, dst_b))
        rel = lambda p: os.path.join(copy, p)
        ft = "stores/TradeJournal/tests/CoreTests.cpp"
        cases = [
            ("a test renamed DISABLED_", ft,
             lambda: edit_file(rel(ft), "TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry)",
                               "TEST(JournalCore, DISABLED_NewJournalHeadAndCountersAfterOneEntry)"), "DISABLED_"),
            ("a test inside #if 0", ft,
             lambda: _wrap_test(rel(ft), "TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry)",
                                "#if 0  // flaky on the slow runner"), "left out by the preprocessor"),
            ("a test under an #ifdef no build defines", ft,
             lambda: _wrap_test(rel(ft), "TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry)",
                                "#ifdef KR_SLOW_TESTS"), "left out by the preprocessor"),
            ("an early return unless an environment variable is set", ft,
             lambda: edit_file(rel(ft), "    Journal s;\n    JournalCore w(s.storage, s.cipher);\n    ASSERT_EQ(0, "
                               "OpenWriter(w, false, 500));",
                               "    if (std::getenv(\"KR_SLOW\") == nullptr) return;\n    Journal s;\n    "
                               "JournalCore w(s.storage, s.cipher);\n    ASSERT_EQ(0, OpenWriter(w, false, 500));"),
             "condition read from the environment"),
            ("an early return on a local read from the environment", ft,
             lambda: edit_file(rel(ft), "    Journal s;\n    JournalCore w(s.storage, s.cipher);\n    ASSERT_EQ(0, "
                               "OpenWriter(w, false, 500));",
                               "    const char* slow = std::getenv(\"KR_SLOW\");\n    if (!slow) {\n        return;\n"
                               "    }\n    Journal s;\n    JournalCore w(s.storage, s.cipher);\n    ASSERT_EQ(0, "
                               "OpenWriter(w, false, 500));"),
             "condition read from the environment"),
            ("an early return through a helper that reads the environment", ft,
             lambda: edit_file(rel(ft), "TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry) {\n",
                               "static bool SlowRun() { return std::getenv(\"KR_SLOW\") != nullptr; }\n\n"
                               "TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry) {\n    if (!SlowRun()) "
                               "return;\n"), "condition read from the environment"),
            ("an early return through a helper in a program header that reads the environment", ft,
             lambda: (_new_file(rel(SLOW_H), "#pragma once\n#include <cstdlib>\ninline bool KrSlowRun() { return "
                                              "std::getenv(\"KR_SLOW\") != nullptr; }\n"),
                      edit_file(rel(ft), "TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry) {\n",
                                "#include \"KrSlowRun.h\"\n\nTEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry)"
                                " {\n    if (!KrSlowRun()) return;\n")), "condition read from the environment"),
            ("an exit(0) when an environment variable is set", ft,
             lambda: edit_file(rel(ft), "TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry) {\n",
                               "TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry) {\n    if (std::getenv("
                               "\"KR_QUICK\")) std::exit(0);\n"), "condition read from the environment"),
            ("a fixture whose SetUp returns early unless a variable is set", ft,
             lambda: edit_file(rel(ft), "TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry) {\n",
                               "class SlowJournal : public ::testing::Test {\n  protected:\n    void SetUp() override "
                               "{\n        if (!std::getenv(\"KR_SLOW\")) {\n            skip_ = true;\n            "
                               "return;\n        }\n    }\n    bool skip_ = false;\n};\n\nTEST_F(SlowJournal, "
                               "Opens) {\n    if (skip_) return;\n    EXPECT_TRUE(true);\n}\n\n"
                               "TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry) {\n"),
             "SetUp leaves early on a condition read from the environment"),
            ("GTEST_SKIP in a test", ft,
             lambda: edit_file(rel(ft), "TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry) {\n",
                               "TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry) {\n    GTEST_SKIP() << "
                               "\"flaky\";\n"), "GTEST_SKIP"),
            ("a plain return before the rest of a test", ft,
             lambda: edit_file(rel(ft), "TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry) {\n",
                               "TEST(JournalCore, NewJournalHeadAndCountersAfterOneEntry) {\n    return;  // TODO\n"),
             "returns before the rest"),
            ("an empty instantiation allowed by GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST",
             PT,
             lambda: edit_file(rel(PT),
                               "INSTANTIATE_TEST_SUITE_P(Windows, ResizableWindowsTest, ::testing::ValuesIn(kWindows),",
                               "GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ResizableWindowsTest);\n"
                               "INSTANTIATE_TEST_SUITE_P(Windows, ResizableWindowsTest, "
                               "::testing::ValuesIn(std::vector<Resizable>{}),"),
             "GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST"),
            ("a parameterized suite whose instantiation went", PT,
             lambda: _drop_instantiation(rel(PT)), "is instantiated by no"),
            ("PASS_REGULAR_EXPRESSION hiding a non-zero exit", None,
             lambda: edit_file(rel("stores/TradeJournal/CMakeLists.txt"), "kr_add_gtest(",
                               "set_tests_properties(TradeJournalTests PROPERTIES PASS_REGULAR_EXPRESSION "
                               "\"PASSED\")\nkr_add_gtest("), "PASS_REGULAR_EXPRESSION"),
            ("WILL_FAIL through set_property(TEST ...)", None,
             lambda: edit_file(rel("stores/TradeJournal/CMakeLists.txt"), "kr_add_gtest(",
                               "set_property(TEST TradeJournalTests PROPERTY\n  WILL_FAIL TRUE)\nkr_add_gtest("),
             "WILL_FAIL"),
            ("a test binary run with --gtest_filter", None,
             lambda: edit_file(rel("cmake/KrHelpers.cmake"), "--gtest_color=no", "--gtest_color=no "
                               "--gtest_filter=-*Slow*"), "gtest_filter"),
            ("a test source parked as .cpp.off", ft, lambda: os.rename(rel(ft), rel(ft) + ".off"),
             "no registered test binary builds"),
        ]
        for label, src, do, expect in cases:
            case_dir = os.path.join(tmp, "case")
            # Each case on a fresh copy of the files it edits.
            backups = {}
            for p in [ft, PT, "stores/TradeJournal/CMakeLists.txt",
                      "cmake/KrHelpers.cmake"]:
                with open(rel(p), "rb") as f:
                    backups[p] = f.read()
            try:
                do()
                only = []  # a CMake case reads no source
                if src is not None:
                    only = [os.path.realpath(rel(src)), os.path.realpath(rel(src)) + ".off"]
                    only = [p for p in only if os.path.exists(p)]
                faults, errors, *_ = check(copy, jobs, configure_builds=False, only_files=only,
                                           cache_dir=case_dir)
                texts = [t for _, t in faults]
                ok = not errors and any(expect in t for t in texts)
                if src is None:
                    # A CMake case: the sources are not read; only the CMake faults count.
                    ok = any(expect in t for t in texts)
            except RuntimeError as e:
                ok, texts, errors = False, [str(e)], []
            finally:
                for made in (rel(ft) + ".off", rel(SLOW_H)):
                    if os.path.exists(made):
                        os.remove(made)
                for p, data in backups.items():
                    with open(rel(p), "wb") as f:
                        f.write(data)
                shutil.rmtree(case_dir, ignore_errors=True)
            if ok:
                held += 1
            else:
                failed += 1
                print(f"suite self-test FAILED: {label}: the check did not refuse it ({texts[:3]} {errors[:1]})")
        # The untouched sources of the cases pass.
        only = [os.path.realpath(rel(ft)), os.path.realpath(rel(PT))]
        faults, errors, *_ = check(copy, jobs, configure_builds=False, only_files=only,
                                   cache_dir=os.path.join(tmp, "clean"))
        mine = [(w, t) for w, t in faults if w[0] in only]
        if mine or errors:
            failed += 1
            print(f"suite self-test FAILED: the untouched sources did not pass: {mine[:3]} {errors[:1]}")
        else:
            held += 1
        # A test file dropped from its binary's list in CMake: the copy configured on its own (host preset).
        ok = _dropped_case(root, copy, rel, jobs)
        if ok:
            held += 1
        else:
            failed += 1
            print("suite self-test FAILED: a test file dropped from its target's CMake list passed")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"suite self-test: {held} held, {failed} failed")
    return 1 if failed else 0


# A program header a self-test writes (a helper the tests could call).
SLOW_H = "stores/TradeJournal/core/include/KrSlowRun.h"


def _new_file(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def _wrap_test(path, anchor, opener):
    """Puts the test at anchor (up to the next test) inside a preprocessor block."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    at = text.find(anchor)
    if at < 0:
        raise RuntimeError(f"self-test: {path} no longer holds {anchor!r}")
    nxt = text.find("\nTEST", at + len(anchor))
    nxt = len(text) if nxt < 0 else nxt + 1
    with open(path, "w", encoding="utf-8") as f:
        f.write(text[:at] + opener + "\n" + text[at:nxt] + "#endif\n" + text[nxt:])


def _drop_instantiation(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"INSTANTIATE_TEST_SUITE_P\(Windows, ResizableWindowsTest,.*?\);\n", text, re.S)
    if not m:
        raise RuntimeError("self-test: ResizableWindowsTest.cpp no longer instantiates ResizableWindowsTest")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text[:m.start()] + text[m.end():])


def _dropped_case(root, copy, rel, jobs):
    lists = os.path.join(copy, "platform", "SheetBook", "CMakeLists.txt")
    with open(lists, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"tests/SheetBookFixtureTests\.cpp\s*", text)
    if not m:
        print("suite self-test: platform/SheetBook/CMakeLists.txt no longer lists tests/SheetBookFixtureTests.cpp")
        return False
    with open(lists, "w", encoding="utf-8") as f:
        f.write(text[:m.start()] + text[m.end():])
    shutil.rmtree(os.path.join(copy, "build", "host"), ignore_errors=True)
    if configure(copy, "host", force=True):
        print("suite self-test: the copy's host configure failed")
        return False
    src = os.path.realpath(rel("platform/SheetBook/tests/SheetBookFixtureTests.cpp"))
    faults, errors, *_ = check(copy, jobs, configure_builds=False, only_files=[src], builds=("host",),
                               cache_dir=os.path.join(copy, "build", "dropped"))
    return any(w[0] == src and "no registered test binary builds" in t for w, t in faults)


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
        for build in BUILDS:
            err = configure(os.path.realpath(a.root), build)
            if err:
                print(f"suite: cannot read the tree: {err}")
                return 2
        return 0
    if a.self_test:
        return self_test(a.root, a.jobs)
    return main_check(a.root, a.jobs, not a.no_configure)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
