"""The order senders' check (docs/testing.md, "The order senders' check"): every function that sends an
order-class request, or reaches one that does, is named in scripts/order-senders.txt; and no library holding a
sender reads a number with a loose parse unless the line says "reads-no-entry: <why>".

Its facts (senderfacts.py) are each unit's functions, calls, send sites with their kinds as terms, members'
writes, message maps, WM_COMMAND routes and loose parses. The judgement joins them into a call graph (Graph: with
virtual calls to each override the object can be, stored lambdas, a template's calls on its type parameter,
commands routed to their message-map handlers), solves each send's kinds (Solver: a parameter is what its
callers hand in, a member what its writes give), carries them back to the callers (analyse) and holds the result
against the list's entries.
"""
import os
import re

from rules import senderfacts
from rules.compdb import library_of
from rules.senderfacts import (EXEMPT_FOLDERS, EXEMPT_FUNCTIONS, JOURNAL_ROW_RE, JOURNAL_TABLE, MARKER,
                               ORDER_KINDS, WM_COMMAND, marker_of)

NAME = "order senders"
UNITS_DIR = "senders"  # its self-tests: scripts/rules/units/senders
# The window framework (the MFC-like layer): its calls of a window's virtual methods are its message dispatch,
# which ends at the handlers (the roots of the senders' paths), and are not followed into the windows.
FRAMEWORK_FOLDERS = ("platform/mfc/",)
# A virtual call is followed into every override its object can be. The framework's hooks that every window
# overrides are its dispatch, not one call: a call of one of these with more than MAX_OVERRIDES overrides is not
# followed (each window's own handler is where a trader's input lands, and is a root of the senders' paths). Any
# other method with that many overrides is followed like the rest.
MAX_OVERRIDES = 8
HOOKS = {
    "PreTranslateMessage": "the key and mouse dispatch: a window hands a message on to its parent's or base's",
    "WindowProc": "the message dispatch of a window's procedure",
    "OnKeyDown": "a control's key handler calling its base's (the grids' key hook)",
    "OnKeyUp": "a control's key handler calling its base's (the grids' key hook)",
    "InitInstance": "a module's start, called by the application object, never by a trader's input",
    "OnOK": "a dialog's Enter or OK: a window calling its base's (each window's own handler is listed)",
    "OnInitDialog": "a dialog's start, called by the framework when the dialog is made",
    "DoDataExchange": "a dialog's data exchange, called by UpdateData of the dialog itself",
}
TABLE = "scripts/order-senders.txt"
# The facts are read by senderfacts.py: a change of the judgement below reads no unit again.
FACTS_SOURCES = (senderfacts.__file__,)
facts = senderfacts.facts


# ---- the list ---------------------------------------------------------------------------------------------------
ENTRY_KINDS = ("sender", "queries", "worker", "table", "route")
SENDER_FIELDS = ("window", "kinds", "rows", "question", "parse", "test")
FIELDS = SENDER_FIELDS + ("callers", "files", "why", "queue")
CALLER_FILE_RE = re.compile(r"^[\w.+-]+(?:/[\w.+-]+)+\.(?:c|cc|cpp|cxx|h|hh|hpp|inl|inc)$")
DEFERRING_RE = re.compile(r"^\W*(?:none\s+of\s+its\s+own|(?:its|the|their)\s+callers?'?s?'?|(?:as|see)\s+(?:its|the)\s+"
                          r"callers?'?s?'?|callers?'?s?'?|n/?a|-+|\?+|tbd|todo)\W*$", re.I)
TEST_RE = re.compile(r"\bTEST(?:_F|_P)?\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)")
TEST_NAME_RE = re.compile(r"\b([A-Z]\w*)\.([A-Z]\w*)\b")


class Entry:
    def __init__(self, kind, path, func, lineno):
        self.kind, self.path, self.func, self.lineno = kind, path, func, lineno
        self.fields = {}
        self.used = False
        self.chain = []
        self.chain_used = set()


def read_table(path):
    """The list's entries: a block starts with its kind ("sender", "queries", "worker", "table"), a file and a
    function; its other lines are "key: text" fields (a field goes on over lines that start with spaces)."""
    entries, errors = [], []
    cur, key = None, None
    with open(path, encoding="utf-8") as fh:
        for lineno, line in enumerate(fh, 1):
            s = line.rstrip("\n")
            if not s.strip() or s.lstrip().startswith("#"):
                key = None if not s.strip() else key
                continue
            m = re.match(r"^(%s)\s+(\S+)\s+(\S+)\s*$" % "|".join(ENTRY_KINDS), s)
            if m:
                cur = Entry(m.group(1), m.group(2), m.group(3), lineno)
                entries.append(cur)
                key = None
                continue
            m = re.match(r"^\s{0,3}([a-z][a-z-]*):\s?(.*)$", s)
            if m and cur is not None:
                key = m.group(1)
                if key not in FIELDS:
                    errors.append("%s:%d: %s is no field of an entry (%s)" % (TABLE, lineno, key, ", ".join(FIELDS)))
                cur.fields[key] = (cur.fields.get(key, "") + "\n" + m.group(2)).strip()
                continue
            if s.startswith(" ") and cur is not None and key is not None:
                cur.fields[key] = cur.fields[key] + " " + s.strip()
                continue
            errors.append("%s:%d: not an entry line: %s" % (TABLE, lineno, s.strip()))
    return entries, errors


def entry_faults(e, tests):
    out = []
    where = "%s:%d" % (TABLE, e.lineno)
    if e.kind in ("queries", "worker", "table", "route"):
        if len(e.fields.get("why", "").split()) < 4:
            out.append("%s: %s entry %s without a why that says what it is" % (where, e.kind, e.func))
        return out
    for key in SENDER_FIELDS:
        text = e.fields.get(key, "")
        if not text:
            out.append("%s: sender %s without its %s line" % (where, e.func, key))
        elif DEFERRING_RE.match(text) or (key == "rows" and len(text.split()) < 2):
            out.append("%s: sender %s: its %s line (\"%s\") says nothing of its own" % (where, e.func, key, text))
    names = TEST_NAME_RE.findall(e.fields.get("test", ""))
    if e.fields.get("test") and not names:
        out.append("%s: sender %s names no test (Suite.Name)" % (where, e.func))
    for suite, name in names:
        if "%s.%s" % (suite, name) not in tests:
            out.append("%s: %s %s names the test %s.%s, which the tree does not hold" % (
                where, e.kind, e.func, suite, name))
    if not re.search(r"\b\d{6}\b", e.fields.get("kinds", "")):
        out.append("%s: sender %s: its kinds line names no kind" % (where, e.func))
    if "queue" in e.fields and len(e.fields["queue"].split()) < 4:
        out.append("%s: sender %s: its queue line does not say which worker takes the task" % (where, e.func))
    return out


def known_tests(root, memo=None):
    """The tests written under the tests folders (Suite.Name); memo keeps a file's tests by its identity."""
    memo = {} if memo is None else memo
    names = set()
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = [d for d in dirnames if not d.startswith(".") and d != "build"]
        if "/tests/" not in dirpath.replace(os.sep, "/") + "/":
            continue
        for f in filenames:
            if f.endswith((".cpp", ".cc", ".h", ".hpp", ".inc", ".inl")):
                path = os.path.join(dirpath, f)
                st = os.stat(path)
                # a file read before (by the tree's judgement, for a self-test's) is not read again
                key = (st.st_ino, st.st_dev, st.st_size, st.st_mtime_ns)
                if key not in memo:
                    text = open(path, encoding="utf-8", errors="replace").read()
                    memo[key] = {"%s.%s" % m.groups() for m in TEST_RE.finditer(text)}
                names.update(memo[key])
    return names




# ---- the judgement ----------------------------------------------------------------------------------------------
class Graph:
    def __init__(self, facts_list):
        self.funcs = {}
        self.calls = {}       # caller -> [(callee, terms, via, line, file)]
        self.callers = {}     # callee -> [(caller, terms)]
        self.sites = {}       # fn -> [terms, line, file, what]
        self.fields = {}
        self.classes = {}
        self.heads = {}
        self.parses = []
        self.routes = []
        self.handlers = []
        self.dep = []
        self.argcls = {}      # callee -> class usrs passed to it
        self.objs = {}        # (caller, callee, line, file) -> "this" or the class of the object called on
        self.pure = set()
        self.stores = {}      # callable member -> functions that define lambdas and name it
        self.fcalls = []
        seen_calls = set()
        for fl in facts_list:
            for u, info in fl["funcs"].items():
                self.funcs.setdefault(u, info)
            for u, c in fl["classes"].items():
                self.classes.setdefault(u, c)
            for caller, callee, line, rel, terms, via, argcls, obj in fl["calls"]:
                key = (caller, callee, line, rel, via)
                if key in seen_calls:
                    continue
                seen_calls.add(key)
                self.calls.setdefault(caller, []).append((callee, terms, via, line, rel))
                self.objs[(caller, callee, line, rel)] = obj
                self.callers.setdefault(callee, []).append((caller, terms))
                if argcls:
                    self.argcls.setdefault(callee, set()).update(argcls)
            for fn, terms, line, rel, what in fl["sites"]:
                key = (fn, line, rel, what)
                if key in seen_calls:
                    continue
                seen_calls.add(key)
                self.sites.setdefault(fn, []).append((terms, line, rel, what))
            for mine, theirs in ((self.fields, fl["fields"]), (self.heads, fl["heads"])):
                for k, items in theirs.items():
                    kept = mine.setdefault(k, [])
                    for x in items:
                        if x not in kept:
                            kept.append(x)
            for name in ("parses", "routes", "handlers", "dep", "fcalls"):
                getattr(self, name).extend(map(tuple, fl[name]))
            self.pure.update(fl["pure"])
            for fn, u in fl["stores"]:
                self.stores.setdefault(u, set()).add(fn)
        self.parses = sorted(set(self.parses), key=lambda p: (p[1], p[2], p[3], p[0] or ""))
        self.routes = sorted(set(self.routes), key=lambda r: (r[3] or "", r[2]))
        self.handlers = sorted(set(self.handlers), key=str)
        self.dep = sorted(set(self.dep), key=str)
        self.derived = {}
        for u, (name, bases) in self.classes.items():
            for b in bases:
                self.derived.setdefault(b, set()).add(u)
        self.methods_by_name = {}
        for u, info in self.funcs.items():
            if info[3]:
                self.methods_by_name.setdefault(info[4], []).append(u)
        self._extra_edges()

    def subclasses(self, cls):
        out, todo = set(), [cls]
        while todo:
            c = todo.pop()
            for d in self.derived.get(c, ()):
                if d not in out:
                    out.add(d)
                    todo.append(d)
        return out

    def add_call(self, caller, callee, via, line, rel, terms=None):
        self.calls.setdefault(caller, []).append((callee, terms or [], via, line, rel))
        self.callers.setdefault(callee, []).append((caller, terms or []))

    def _extra_edges(self):
        # A virtual call reaches the overrides the object can hold: on the caller's own object, those of the
        # caller's class and the classes derived from it; on an interface's pure method, every override.
        for caller, cs in list(self.calls.items()):
            cinfo = self.funcs.get(caller)
            for callee, terms, via, line, rel in list(cs):
                info = self.funcs.get(callee)
                if via != "call":
                    continue
                obj = self.objs.get((caller, callee, line, rel))
                if info is None:
                    if callee not in self.pure:
                        continue
                    name = callee_spelling(callee)
                    nparams = None
                    subs = None
                else:
                    if not info[3]:
                        continue
                    name, nparams = info[4], info[6]
                    subs = None
                if cinfo is not None and (cinfo[0] or "").startswith(FRAMEWORK_FOLDERS):
                    continue  # the window framework's own dispatch: its handlers are where a trader's input lands
                if callee in self.pure:
                    subs = self.subclasses(pure_class(callee))
                elif info is not None and info[5] and obj == "this" and cinfo is not None and cinfo[3] == info[3]:
                    # a class calling its own virtual method: the overrides of the classes derived from it
                    subs = self.subclasses(cinfo[3])
                elif info is not None and info[5] and obj not in (None, "this"):
                    subs = self.subclasses(obj)
                if not subs:
                    continue
                targets = [m for m in self.methods_by_name.get(name, ()) if m != callee and
                           self.funcs[m][3] in subs and (nparams is None or self.funcs[m][6] == nparams)]
                if len(targets) > MAX_OVERRIDES and name in HOOKS:
                    continue  # a hook every window overrides: the framework's dispatch, not a call of one
                for m in targets:
                    self.add_call(caller, m, "virtual", line, rel, terms)
        # A stored lambda's call (of the member that holds it) reaches the lambdas stored there.
        for fn, u, line, rel in self.fcalls:
            for d in self.stores.get(u, ()):
                if d != fn:
                    self.add_call(fn, d, "stored", line, rel)
        # A template's call on a value of its type parameter reaches that method of each class it is called with.
        for fn, name, line, rel in self.dep:
            classes = set()
            for c in self.argcls.get(fn, ()):
                classes |= {c} | self.subclasses(c)
            for m in self.methods_by_name.get(name, ()):
                if not classes or self.funcs[m][3] in classes:
                    self.add_call(fn, m, "template", line, rel)
        # A WM_COMMAND or BM_CLICK with a control's id reaches the handlers message maps bind to that id.
        for fn, cid, line, rel, what in self.routes:
            info = self.funcs.get(fn)
            if info is not None and (info[0] or "").startswith(FRAMEWORK_FOLDERS):
                continue
            if cid in (None, "click"):
                # a message built at run time: the function is listed, or it fails
                self.sites.setdefault(fn, []).append((
                    [["u", "a %s whose control id the check cannot read" % what]], line, rel, what))
                continue
            for cls, msg, code, lo, hi, h in self.handlers:
                if msg != WM_COMMAND or code not in (0, None):
                    continue
                if lo is not None and hi is not None and lo <= cid <= hi:
                    self.add_call(fn, h, "message", line, rel)

    def name(self, u):
        info = self.funcs.get(u)
        return (info[0], info[1], info[2]) if info else (None, u, 0)


def callee_spelling(usr):
    """A method's name from its USR (c:@S@Class@F@Name#...)."""
    m = re.search(r"@F@([^#@]+)", usr or "")
    return m.group(1) if m else ""


def pure_class(usr):
    return (usr or "").rsplit("@F@", 1)[0]


class Kinds:
    def __init__(self):
        self.kinds, self.params, self.unread = set(), set(), []

    def add(self, o):
        self.kinds |= o.kinds
        self.params |= o.params
        for u in o.unread:
            if u not in self.unread:
                self.unread.append(u)


class Solver:
    def __init__(self, g):
        self.g = g
        self.field_memo = {}
        self.param_memo = {}

    def terms(self, terms, fn, stack=()):
        out = Kinds()
        for t in terms:
            if t[0] == "c":
                out.kinds.add(t[1])
            elif t[0] == "p":
                if t[1] == fn:
                    out.params.add(t[2])
                else:
                    out.add(self.param(t[1], t[2], stack))
            elif t[0] == "f":
                out.add(self.field(t[1], t[2] if len(t) > 2 else t[1], stack))
            elif t[0] == "h":
                hs = self.g.heads.get(t[1], [])
                if not hs:
                    out.unread.append("the head's nFunNo, which %s does not set" % self.g.name(t[1])[1])
                out.add(self.terms(hs, fn, stack))
            else:
                out.unread.append(t[1])
        return out

    def closed(self, terms, fn, stack):
        """The kinds of terms written in fn, those of fn's parameters read from what fn's callers give them."""
        k = self.terms(terms, fn, stack)
        for p in list(k.params):
            k.add(self.param(fn, p, stack))
        k.params = set()
        return k

    def field(self, u, name, stack):
        if u in self.field_memo:
            return self.field_memo[u]
        if ("f", u) in stack:
            return Kinds()
        out = Kinds()
        ws = self.g.fields.get(u, [])
        if not ws:
            out.unread.append("%s (a member or variable no write gives)" % name)
        for wfn, terms in ws:
            out.add(self.closed(terms, wfn, stack + (("f", u),)))
        self.field_memo[u] = out
        return out

    def param(self, fn, i, stack):
        """What every caller of fn gives its parameter i."""
        key = (fn, i)
        if key in self.param_memo:
            return self.param_memo[key]
        if key in stack:
            return Kinds()
        out = Kinds()
        callers = self.g.callers.get(fn, [])
        if not callers:
            out.unread.append("%s's parameter %d, which no caller the check finds passes" % (self.g.name(fn)[1], i))
        for caller, terms in callers:
            if i < len(terms) and terms[i] is not None:
                out.add(self.closed(terms[i], caller, stack + (key,)))
            elif not terms:
                out.unread.append("%s taken without a call" % self.g.name(fn)[1])
            else:
                out.unread.append("%s's parameter %d from a value that is not a number" % (self.g.name(fn)[1], i))
        self.param_memo[key] = out
        return out


def _keys(entries, *kinds):
    return {(e.path, e.func) for e in entries if e.kind in kinds}


def _own_sends(g, s, entries):
    """{function: (Kinds, [what])} of what each function sends itself: its send sites' kinds (a table's own sites
    left out), a queue entry's listed kinds, a worker's queue (whose task kinds no call shows)."""
    own = {}
    tables = _keys(entries, "table")
    for fn, sites in g.sites.items():
        info = g.funcs.get(fn)
        if info and (info[0], info[1]) in tables:
            continue
        k = Kinds()
        for terms, line, rel, what in sites:
            k.add(s.terms(terms, fn))
        own[fn] = (k, {what for _, _, _, what in sites})
    queues = {(e.path, e.func): e for e in entries if e.kind == "sender" and "queue" in e.fields}
    workers = _keys(entries, "worker")
    for u, info in g.funcs.items():
        q = queues.get((info[0], info[1]))
        if q is not None:
            k = Kinds()
            k.kinds |= {int(x) for x in re.findall(r"\b\d{6}\b", q.fields.get("kinds", ""))}
            own[u] = (k, {"the worker's queue"})
        elif (info[0], info[1]) in workers:
            k = Kinds()
            k.unread.append("the worker's queue %s (a task's kind is the worker's to read)" % info[1])
            own[u] = (k, {"the worker's queue"})
    return own


def _arms_only(g, callee, own, result, via):
    """Making an object whose constructor only binds its handlers (a worker's task, a thread's procedure) arms
    them: the constructor is listed, what makes the object sends nothing by it."""
    cinfo = g.funcs.get(callee)
    return cinfo is not None and cinfo[7] == "ctor" and callee not in own and via == "call" and \
        not any(c2 in result and v2 != "addr" for c2, _, v2, _, _ in g.calls.get(callee, []))


def _passed(g, s, caller, callee, ck, ckey, terms, via, senders):
    """What a call of callee makes its caller send: the callee's kinds, a listed sender's entry kinds where its
    own cannot be read, and the kinds the caller hands to the callee's kind parameters."""
    add = Kinds()
    add.kinds |= ck.kinds
    add.unread = list(ck.unread)
    if ckey in senders and ck.unread and not ck.params:
        # a listed sender whose kind cannot be read sends what its entry names
        add.unread = []
        add.kinds |= {int(x) for x in re.findall(r"\b\d{6}\b", senders[ckey].fields.get("kinds", ""))}
    for p in ck.params:
        if via in ("call", "virtual") and p < len(terms) and terms[p] is not None:
            add.add(s.terms(terms[p], caller))
        elif via in ("call", "virtual"):
            add.unread.append("%s's parameter %d from a value that is not a number" % (g.name(callee)[1], p))
        else:
            add.add(s.param(callee, p, ()))
    return add


def analyse(g, entries):
    """{function: (Kinds, [what it reaches])} for every function that sends, directly or through others."""
    s = Solver(g)
    own = _own_sends(g, s, entries)
    stops = _keys(entries, "table", "worker")  # their callers are read where they call, never through them
    queries = _keys(entries, "queries", "route")
    senders = {(e.path, e.func): e for e in entries if e.kind == "sender"}
    result = {fn: (Kinds(), set()) for fn in own}
    for fn, (k, w) in own.items():
        result[fn][0].add(k)
        result[fn][1].update(w)
    # Propagate to callers until nothing changes.
    changed = True
    rounds = 0
    while changed and rounds < 60:
        changed = False
        rounds += 1
        for caller, cs in g.calls.items():
            info = g.funcs.get(caller)
            if info and ((info[0], info[1]) in EXEMPT_FUNCTIONS or (info[0] or "").startswith(EXEMPT_FOLDERS) or
                         (info[0], info[1]) in stops):
                continue
            for callee, terms, via, line, rel in cs:
                if callee not in result or callee == caller:
                    continue
                cinfo = g.funcs.get(callee)
                ckey = (cinfo[0], cinfo[1]) if cinfo else None
                if ckey in queries or _arms_only(g, callee, own, result, via):
                    continue  # a listed query sends no order to its callers
                add = _passed(g, s, caller, callee, result[callee][0], ckey, terms, via, senders)
                mine = result.setdefault(caller, (Kinds(), set()))
                before = (len(mine[0].kinds), len(mine[0].params), len(mine[0].unread), len(mine[1]))
                mine[0].add(add)
                mine[1].add(g.name(callee)[1])
                if (len(mine[0].kinds), len(mine[0].params), len(mine[0].unread), len(mine[1])) != before:
                    changed = True
    # A function that sends the kind it is given sends what each of its callers gives it.
    for u, (k, _) in result.items():
        for p in sorted(k.params):
            got = s.param(u, p, ())
            k.kinds |= got.kinds
            for x in got.unread:
                if x not in k.unread:
                    k.unread.append(x)
    return result


def order_kinds(where):
    kinds = dict(ORDER_KINDS)
    path = where(JOURNAL_TABLE)
    if os.path.isfile(path):
        for m in JOURNAL_ROW_RE.finditer(open(path, encoding="utf-8", errors="replace").read()):
            kinds.setdefault(int(m.group(1)), m.group(2))
    return kinds


def judge(facts_list, ctx):
    where = ctx.path  # a file of the tree, or the self-test's copy of it
    table = where(TABLE)
    if not os.path.isfile(table):
        return False, "order senders: FAILED, no list at %s" % TABLE, []
    entries, faults = read_table(table)
    kinds_of = order_kinds(where)
    chained = _list_faults(entries, where, known_tests(ctx.root, ctx.memo("senders tests")), faults)
    g = Graph(facts_list)
    by_key = _senders_by_function(g, analyse(g, entries))
    unlisted = _unlisted(by_key, {(e.path, e.func): e for e in entries}, chained, kinds_of, faults)
    _stale(entries, g, faults)
    parses, libs = _parse_faults(g, entries, by_key, kinds_of, where)
    nsend = sum(1 for e in entries if e.kind == "sender")
    details = unlisted + faults + parses
    ok = not details
    line = "order senders: %d listed, %d unlisted, %d unmarked parses%s (%d functions send, %d libraries under " \
           "the parse rule)" % (nsend, len(unlisted), len(parses), ", %d list faults" % len(faults) if faults else "",
                                len(by_key), len(libs))
    if not ok:
        line = line.replace("order senders:", "order senders: FAILED:", 1)
    return ok, line, details


def _list_faults(entries, where, tests, faults):
    """The list's own faults (files gone, fields missing, callers lines, a function named twice), added to faults;
    returns the functions named on callers lines, with their entry."""
    named, chained = {}, {}
    for e in entries:
        if not os.path.isfile(where(e.path)):
            faults.append("%s:%d: %s names %s, which is not in the tree" % (TABLE, e.lineno, e.kind, e.path))
        faults.extend(entry_faults(e, tests))
        tokens = e.fields.get("callers", "").split()
        if len(tokens) % 2 or any(not CALLER_FILE_RE.match(t) for t in tokens[0::2]):
            faults.append("%s:%d: %s %s: its callers line is not pairs of \"<file> <function>\"" % (
                TABLE, e.lineno, e.kind, e.func))
            tokens = []
        if tokens and e.kind != "sender":
            faults.append("%s:%d: %s %s names callers: only a sender entry names the path that reaches it" % (
                TABLE, e.lineno, e.kind, e.func))
        e.chain = list(zip(tokens[0::2], tokens[1::2]))
        for key in [(e.path, e.func)] + e.chain:
            if key in named:
                faults.append("%s:%d: %s %s is named twice (its first at line %d)" % (
                    TABLE, e.lineno, key[0], key[1], named[key].lineno))
                continue
            named[key] = e
            if key != (e.path, e.func):
                chained[key] = e
    return chained


def _senders_by_function(g, result):
    """{(file, function): [kinds, what it goes through, line]} of every function the analysis finds sending."""
    by_key = {}
    for u, (k, through) in result.items():
        info = g.funcs.get(u)
        if info is None or info[0] is None or info[7] == "lambda":
            continue  # a lambda is read as part of the function that defines it
        key = (info[0], info[1])
        if key in EXEMPT_FUNCTIONS or info[0].startswith(EXEMPT_FOLDERS):
            continue
        cur = by_key.setdefault(key, [Kinds(), set(), info[2]])
        cur[0].add(k)
        cur[1].update(through)
    return by_key


def _unlisted(by_key, listed, chained, kinds_of, faults):
    """The unlisted senders (and kinds an entry does not name, added to faults)."""
    unlisted = []
    for key in sorted(by_key):
        k, through, line = by_key[key]
        path, name = key
        order = sorted(x for x in k.kinds if x in kinds_of)
        e = listed.get(key)
        via = None
        if e is not None:
            e.used = True
        elif key in chained:
            via = chained[key]
            if order or k.unread:
                via.chain_used.add(key)
            e = via
        if e is not None and e.kind == "table":
            continue
        if order:
            if e is not None and e.kind == "sender":
                ek = {int(x) for x in re.findall(r"\b\d{6}\b", e.fields.get("kinds", ""))}
                if set(order) - ek:
                    faults.append("%s:%d: %s %s sends %s, which the kinds line of %s does not name" % (
                        path, line, "caller" if via else "sender", name,
                        ", ".join(str(x) for x in sorted(set(order) - ek)),
                        "the sender %s it reaches (%s:%d)" % (via.func, TABLE, via.lineno) if via else "its entry"))
                continue
            why = "sends %s" % ", ".join("%d %s" % (x, kinds_of[x]) for x in order)
            if e is not None:
                why += " (its entry is a %s entry: a function that sends orders is a sender, with every field)" % e.kind
        elif k.unread:
            if e is not None:
                continue
            why = "sends a kind the check cannot read (%s)" % "; ".join(k.unread[:3])
        else:
            continue
        unlisted.append("%s:%d: unlisted sender %s: %s through %s; name it in %s" % (
            path, line, name, why, ", ".join(sorted(through))[:300], TABLE))
    return unlisted


def _stale(entries, g, faults):
    """Entries and callers that send nothing the check finds."""
    for e in entries:
        if e.kind == "table":
            e.used = any((i[0], i[1]) == (e.path, e.func) for i in g.funcs.values())
        if not e.used:
            faults.append("%s:%d: %s %s %s sends nothing the check finds: a stale entry" % (
                TABLE, e.lineno, e.kind, e.path, e.func))
        for path, func in e.chain:
            if (path, func) not in e.chain_used:
                faults.append("%s:%d: sender %s names the caller %s %s, which sends no order the check finds: "
                              "a stale caller" % (TABLE, e.lineno, e.func, path, func))


def _parse_faults(g, entries, by_key, kinds_of, where):
    """The loose number parses in the libraries that send orders, and those libraries."""
    # The parse rule: every source and header of a library that holds a sender.
    libs = set()
    for e in entries:
        if e.kind == "sender":
            libs.add(library_of(e.path))
            libs.update(library_of(p) for p, _ in e.chain)
            libs.update(library_of(f) for f in re.split(r"[\s,]+", e.fields.get("files", "")) if f)
    for key, (k, _, _) in by_key.items():
        if any(x in kinds_of for x in k.kinds):
            libs.add(library_of(key[0]))
    parses = []
    loose_fns = {}
    for fn, rel, line, what, marked in g.parses:
        if marked == "why":
            continue
        if library_of(rel) in libs:
            parses.append("%s:%d: %s in a library that sends orders, %s" % (
                rel, line, what, "the marker says no why" if marked == "empty" else
                "without \"// %s <why>\"" % MARKER))
        if fn:
            loose_fns.setdefault(fn, (rel, line, what))
    # A loose reader of another library: every function that reaches an unmarked loose parse.
    # (a function with an unmarked loose parse, and the wrappers of its own library around it)
    reach = dict(loose_fns)
    changed = True
    while changed:
        changed = False
        for caller, cs in g.calls.items():
            cinfo = g.funcs.get(caller)
            if caller in reach or cinfo is None or cinfo[0] is None:
                continue
            for callee, terms, via, line, rel in cs:
                if callee in reach and via == "call" and library_of(reach[callee][0]) == library_of(cinfo[0]):
                    reach[caller] = reach[callee]
                    changed = True
                    break
    marks = {}
    for caller, cs in g.calls.items():
        info = g.funcs.get(caller)
        if info is None:
            continue
        for callee, terms, via, line, rel in cs:
            if callee not in reach or rel is None or library_of(rel) not in libs:
                continue
            cinfo = g.funcs.get(callee)
            if cinfo is None or cinfo[0] is None or library_of(cinfo[0]) == library_of(rel):
                continue
            m = marks.get((rel, line))
            if m is None:
                m = marked_line(where, rel, line)
                marks[(rel, line)] = m
            if m == "why":
                continue
            src = reach[callee]
            parses.append("%s:%d: %s reads a number loosely (%s at %s:%d) for a library that sends orders, "
                          "without \"// %s <why>\"" % (rel, line, cinfo[1], src[2], src[0], src[1], MARKER))
    return sorted(set(parses)), libs


def marked_line(where, rel, line):
    try:
        return marker_of(open(where(rel), encoding="utf-8", errors="replace").read().split("\n"), line)
    except OSError:
        return ""
