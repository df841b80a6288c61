#!/usr/bin/env python3
"""The kept servers' check: every place in windows/, controls/, engines/ and shell/ that keeps a server id of
the data layers (a market server handle or a trade server id) across calls goes through the one rule of
include/KrServerHeld.h: looked up again when its layer no longer knows it or its account has no login.

What counts as a kept server, whatever its name or its integer type: a member, a static (at namespace level, of a
class or of a function, with a prefix or none) or a container or array of them (its elements, or its keys) that
a source of a library writes a server into: assigned or initialised from a lookup (a server list's row read,
.nServerId or .nHandle, or a routine that returns one, found from its definition), through a local that holds
one, through an out-parameter of a routine that writes one (found the same way), through a reference to it, or by
a container's store, insert or emplace. A copy of a kept server (x, (UINT)x, static_cast<int>(x), x.load()) is
kept too; and beside the lookups, a member or static of an integer type named as a server (SERVERISH below) that
its library writes with anything but a constant is read as one (filled through a kit table's routine, say).
Tests, test kits, fuzz targets and benchmarks are left out.

What counts as under the rule: that place itself handed to the rule, in a source of its library: to
KrHeldServerStale, KrHeldServerEnded or KrMarketServersStale, or to a routine built on them (a routine that hands
a parameter of its own to the rule, found from its definition: StockKit's, QueryKit's, the Hold routines), directly
or through a local that copies it (id = it->first of an iterator over it, kv of a loop over it). Each place is
judged on its own: the rule called for other members of the same file covers no new one. A kept server not
handed to it is a fault, one line each. Places are told apart by library and name.

Beside it, the rule is written once: a condition that calls KrHeldServerStale on two servers (the "either market
server ended" check, which is KrMarketServersStale) or puts a guard of its own before it (x != -1 && ..., x > 0 &&
..., which KrServerIdHeld and KrHeldServerEnded say) is a fault too, one line each.

Prints one line of result, "kept servers: N places in N libraries, N under the rule, N pending, N not, N checks
by hand" (and one line per fault before it); exits 1 on any fault. --list prints every place found with the
sources that write it and whether it is under the rule. Usage: scripts/check-servers.py [--root DIR] [--list] [--self-test]

It reads the code's text, not its meaning: comments, strings and preprocessor lines are left out, braces are
matched to tell functions from classes and namespaces, and a routine's kind (lookup, out-parameter writer, rule)
is read from its definition anywhere in the scanned folders and include/. What it finds that is no kept server is
named in NOT_KEPT below with the reason, read from its code; a server taken anew from its layer's list before each
use (or on each tick of its window's timer) is named in FRESH with where; an entry of either that no longer
matches a place found fails the check, so the lists stay true. PENDING names places whose owners are still
putting them under the rule: they are listed and counted apart, never as under the rule. The test command runs
it (after --self-test, a table of hurried edits each of which it must refuse).
"""
import argparse
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing written into the tree by a check
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from krsources import library_of, list_sources  # noqa: E402

SCAN_TOPS = ("windows", "controls", "engines", "shell")
# Read for the routines' definitions only (the rule itself, the layers' declarations).
READ_TOPS = ("include",)

# Written from a lookup but keeping no server of the data layers across a window's life: (source, name) -> why,
# read from the code.
NOT_KEPT = {
    ("windows/StockDesk/include/KrStockDesk.h", "m_nServerIndex"):
        "the row of the held server (m_nServerId, under the rule) in the pane's own server list, set with it in "
        "FindServer; no server id",
    ("windows/OrderDesk/include/KrBidAskWnd.h", "m_nMarketId"):
        "the contract's exchange number handed in with it (compared to reload on another exchange), no server",
    ("windows/OrderDesk/include/KrBidAskWnd.h", "m_nHandle"):
        "a copy its order box hands in with the contract (OrderKit's entry, under the rule), handed again on the "
        "box's timer once the entry holds another market server",
    ("engines/CondTrigger/src/CondTriggerEngine.h", "m_orders"):
        "each fired order's record keeps the server it was sent to, read only to fetch that request's own answer "
        "(GetAns by its pack id) from the server that holds it; no new request is addressed by it",
    ("windows/RiskNoticeBoard/include/KrRiskNoticeBoard.h", "m_nSubscribedOn"):
        "the stock market server the underlyings' quotes were last asked of, compared with the held one "
        "(m_nStockMarket, under the rule) to ask them again on a new one; no request is addressed by it",
    ("shell/Quorvane/include/KrLoginDlg.h", "serverId"):
        "the server the login's creation threads made for the account being logged in (the one the login owns and "
        "ends before it makes the next), not one looked up from the lists and kept",
    ("shell/Quorvane/include/KrMainFrame.h", "m_strSlot"):
        "the status bar's slot texts, written from the server lists' states on every pass; no server",
    ("shell/Quorvane/include/KrMainFrame.h", "m_nSlotState"):
        "the status bar's slot states, written from the server lists on every pass; no server",
}
# Kept servers taken anew from their layer's list before each use or on every tick of the window's timer: a
# server that ended is never used past the next lookup. (source, name) -> where the lookups are.
FRESH = {
    ("windows/OptionKeyDesk/include/KrOkdQuery.h", "m_nStockMarket"):
        "OkdQueryHold.cpp ReadPositions takes it anew (FindMarketServer) before each read of the positions",
    ("windows/OptionKeyDesk/include/KrOkdQuery.h", "m_nMarket"):
        "OkdQueryCancel.cpp takes it anew on every tick of the pane's timer, when shown, on a refresh, before "
        "each cancel or chase and in MarketUp",
    ("windows/OptionKeyDesk/include/KrOptionKeyDesk.h", "m_hOptionMarket"):
        "OptBS.cpp FindServers, on every 500 ms tick of the fill timer and before the lists are read",
    ("windows/OptionKeyDesk/include/KrOptionKeyDesk.h", "m_hStockMarket"):
        "OptBS.cpp FindServers, on every 500 ms tick of the fill timer and before the lists are read",
    ("windows/OptionKeyDesk/include/KrOptionKeyDesk.h", "m_hTrade"):
        "OptBS.cpp FindServers, on every 500 ms tick of the fill timer (the first option server with a login)",
    ("engines/PlaybookStore/src/PlaybookMarket.h", "m_nHandle"):
        "PlaybookStoreEngine.cpp makes one CKR_PlaybookMarket per exported call, a local that ends with it; its "
        "constructor takes the handle anew from KrPlaybook_FindOptionMarketHandle (kept process-wide under "
        "KrHeldServerStale, looked up again once it ended)",
    ("engines/RiskGate/src/RiskGate.cpp", "account_"):
        "RiskGate.cpp Begin sets it to none before each check (the order, price and contract-kind checks) and "
        "HasAccount takes it anew (FirstOptionAccount, the first option server with a login) at the check's first "
        "need",
}
# Kept servers whose owners are still putting them under the rule: (source, name) -> who.
PENDING = {
}


# The rule written out by hand: two stale checks in one condition (no ; { } between them), or a guard of its own
# on the id before one.
TWO_STALE = re.compile(r"KrHeldServerStale\s*\([^;{}]*?KrHeldServerStale\s*\(")
OWN_GUARD = re.compile(r"([A-Za-z_][\w.]*(?:\(\))?)\s*(?:!=\s*-1|>\s*0|>=\s*0)\s*&&\s*!?\s*KrHeldServerStale\s*\(\s*"
                       r"(?:static_cast<int>\()?\s*([A-Za-z_][\w.]*(?:\(\))?)")


def checks_by_hand(texts):
    """(source, line, what) for each condition that writes the rule out instead of calling it."""
    found = []
    for rel, t in texts.items():
        code = without_comments(t)
        for m in TWO_STALE.finditer(code):
            found.append((rel, code.count("\n", 0, m.start()) + 1,
                          "two servers' ended-check written out: KrMarketServersStale"))
        for m in OWN_GUARD.finditer(code):
            if m.group(1) == m.group(2):
                found.append((rel, code.count("\n", 0, m.start()) + 1,
                              "a guard of its own before the rule (%s): KrServerIdHeld or KrHeldServerEnded" %
                              m.group(1)))
    return sorted(found)

# ---- Reading the sources: comments, strings and preprocessor lines blanked, braces matched.

def without_comments(text):
    """The text with // and /* */ comments blanked (lines kept), strings left alone."""
    return re.sub(r"//[^\n]*|/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)


def blanked(text):
    """The code alone: comments, the insides of string and character literals and preprocessor lines blanked to
    spaces (lines and offsets kept)."""
    def blank(m):
        s = m.group(0)
        if s.startswith(("//", "/*")):
            return re.sub(r"[^\n]", " ", s)
        if s.startswith("#"):
            return re.sub(r"[^\n]", " ", s)
        return s[0] + re.sub(r"[^\n]", " ", s[1:-1]) + s[-1]
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*',
                  blank, text, flags=re.S | re.M)


KEYWORDS = {"return", "else", "case", "delete", "new", "throw", "goto", "sizeof", "co_return", "if", "while", "for",
            "switch", "do", "using", "typedef", "public", "private", "protected", "operator", "template", "typename",
            "class", "struct", "enum", "union", "namespace", "default", "break", "continue", "static_assert",
            "decltype", "alignof", "noexcept", "const", "static", "constexpr", "mutable", "volatile", "inline",
            "extern", "virtual", "explicit", "friend", "register", "thread_local", "auto", "unsigned", "signed"}
FUNC_TAIL = {"const", "override", "noexcept", "final", "mutable", "try", "volatile"}
SCOPE_HEAD = re.compile(r"\b(class|struct|union|enum|namespace)\b[^;{}()]*$|\bextern\s*\"\s*\"\s*$")


class Source:
    """One source read for the check: its code, its functions (name, parameters, body) and the spans outside any
    function (class bodies and namespace level)."""

    def __init__(self, rel, text):
        self.rel = rel
        self.code = blanked(text)
        self.functions = []  # Function
        self._match_braces()

    def line_of(self, pos):
        return self.code.count("\n", 0, pos) + 1

    def _match_braces(self):
        code = self.code
        stack = []  # (open position, kind): kind "function", "scope" or "init"
        for i, ch in enumerate(code):
            if ch == "{":
                if any(k == "function" for _, k in stack):
                    stack.append((i, "inner"))
                    continue
                stack.append((i, self._kind_of_open(i)))
            elif ch == "}" and stack:
                at, kind = stack.pop()
                if kind == "function":
                    f = Function.read(self, at, i)
                    if f:
                        self.functions.append(f)

    def _kind_of_open(self, i):
        code = self.code
        j = i - 1
        while j >= 0 and code[j].isspace():
            j -= 1
        if j < 0:
            return "scope"
        head_start = max(code.rfind(";", 0, i), code.rfind("{", 0, i), code.rfind("}", 0, j if code[j] == "}" else i))
        head = code[head_start + 1:i]
        if code[j] == ")":
            return "function" if not SCOPE_HEAD.search(head) else "scope"
        if code[j] == "}":
            # The body after a constructor's initialiser written with braces (m_a{x} {): its header holds ") :".
            start = max(code.rfind(";", 0, j), 0)
            return "function" if re.search(r"\)\s*:", code[start:i]) else "scope"
        if code[j].isalnum() or code[j] == "_":
            word = re.search(r"(\w+)$", code[:j + 1]).group(1)
            if word in FUNC_TAIL and ")" in head:
                return "function"
            if SCOPE_HEAD.search(head):
                return "scope"
            return "init"
        if code[j] == '"':
            return "scope"  # extern "C" {
        return "init"

    def outside_functions(self, pos):
        return not any(f.open < pos < f.close for f in self.functions)

    def function_at(self, pos):
        for f in self.functions:
            if f.open < pos < f.close:
                return f
        return None


INT_TYPE = re.compile(r"\b(int|long|short|char|INT|UINT|LONG|ULONG|DWORD|WORD|BYTE|INT_PTR|UINT_PTR|LONG_PTR|"
                      r"DWORD_PTR|SIZE_T|size_t|ssize_t|u?int(?:8|16|32|64)_t|__int64|HANDLE|unsigned|signed|auto)\b")


class Function:
    """A function's definition: its name, return type, parameters (name, whether written through: a reference
    or a pointer) and its body."""

    def __init__(self, src, name, rtype, params, header_start, open_, close):
        self.src, self.name, self.rtype, self.params = src, name, rtype, params
        self.header_start, self.open, self.close = header_start, open_, close
        self.body = src.code[open_ + 1:close]
        self.locals = None  # name -> (declaration text before the name, initialiser or "", is static)
        self.plain_writes = None  # (target, value) of its assignments and containers' writes
        self.calls = None  # (name, position of its opening bracket) of every call
        self.aliases_of = None

    @staticmethod
    def read(src, open_, close):
        code = src.code
        cut = max(code.rfind(";", 0, open_), code.rfind("}", 0, open_), code.rfind("{", 0, open_))
        # A header's own braces (a constructor's initialisers written with braces) are part of it.
        while cut >= 0 and code[cut] == "}" and re.search(r"\)\s*:", code[max(code.rfind(";", 0, cut), 0):open_]):
            depth, k = 0, cut
            while k >= 0:
                if code[k] == "}":
                    depth += 1
                elif code[k] == "{":
                    depth -= 1
                    if depth == 0:
                        break
                k -= 1
            cut = max(code.rfind(";", 0, k), code.rfind("}", 0, k), code.rfind("{", 0, k))
        header = code[cut + 1:open_]
        m = re.search(r"(~?[A-Za-z_]\w*)\s*\(", header)
        if not m:
            m = re.search(r"\]\s*\(", header)  # a lambda at namespace level
            if not m:
                return None
            name = ""
        else:
            name = m.group(1)
        param_texts, _ = call_args(header, header.find("(", m.start()))
        params = []
        for part in param_texts:
            part = re.sub(r"=.*$", "", part, flags=re.S).strip()
            pm = re.search(r"([A-Za-z_]\w*)\s*(\[[^\]]*\]\s*)*$", part)
            if pm and pm.group(1) not in KEYWORDS and pm.start() > 0:
                params.append((pm.group(1), bool(re.search(r"[&*]", part[:pm.start()])) or bool(pm.group(2)),
                               part[:pm.start()]))
        rtype = header[:m.start()] if name else ""
        f = Function(src, name.split("::")[-1], rtype, params, cut + 1, open_, close)
        return f

    def param_index(self, name):
        for i, (n, _, _) in enumerate(self.params):
            if n == name:
                return i
        return -1

    def local_decls(self):
        """name -> (type text, initialiser text or None, static, reference) of every local declared in the body."""
        if self.locals is None:
            self.locals = {}
            for m in LOCAL_DECL.finditer(self.body):
                typ, name = m.group("type"), m.group("name")
                if name in KEYWORDS or re.match(r"\s*(return|else|case|delete|new|throw|goto)\b", typ):
                    continue
                if re.search(r"\b(return|else|case|delete|new|throw|goto|co_return)\s*$", typ):
                    continue
                static = bool(re.search(r"\bstatic\b", typ))
                ref = "&" in typ or "&" in (m.group("ref") or "")
                at = m.end("name")
                # The declarators of one declaration: int count = 0, handle = -1;
                while True:
                    init = None
                    rest = self.body[at:]
                    im = re.match(r"\s*(?:\[[^\]]*\]\s*)*(=(?!=)|\(|\{|:)", rest)
                    if im:
                        init = expression_from(rest, im.end() - 1 if im.group(1) in "({" else im.end())
                        at += (im.end() - 1 if im.group(1) in "({" else im.end()) + len(init)
                    self.locals.setdefault(name, (typ, init, static, ref))
                    nm = re.match(r"\s*,\s*([*&]*)\s*([A-Za-z_]\w*)\s*(?=[=;,({\[])", self.body[at:])
                    if not nm or nm.group(2) in KEYWORDS:
                        break
                    name = nm.group(2)
                    ref = "&" in typ or "&" in nm.group(1)
                    at += nm.end()
        return self.locals

    def is_local(self, name):
        return name in self.local_decls() or self.param_index(name) >= 0


# A local declaration: a type (possibly qualified, templated, const, static, a pointer or reference), then the
# name and = ( { [ ; , or the colon of a range-for.
LOCAL_DECL = re.compile(
    r"(?:^|(?<=[;{}(,]))\s*(?P<type>(?:(?:const|static|constexpr|volatile|unsigned|signed|long|short|struct|typename)\s+)*"
    r"[A-Za-z_][\w:]*(?:\s*<[^;{}()]*?>)?(?:\s*(?:const|\*|&))*)(?:\s*(?P<ref>[*&]+)\s*|\s+)(?:const\s+)?"
    r"(?P<name>[A-Za-z_]\w*)\s*(?=\[[^\]]*\]|[=;,({:)])", re.M)


def split_args(text):
    """The arguments of a call or the parameters of a declaration: split at the commas outside brackets."""
    out, depth, cur = [], 0, []
    for ch in text:
        if ch in "([{<":
            depth += 1 if ch != "<" else 0
        if ch in ")]}":
            depth -= 1
        if ch == "," and depth == 0:
            out.append("".join(cur))
            cur = []
        else:
            cur.append(ch)
    if "".join(cur).strip():
        out.append("".join(cur))
    return out


def expression_from(text, start):
    """The expression that starts at text[start]: up to the ; or , or closing bracket that ends it (a bracket it
    opens first is taken whole)."""
    m = EXPR_END.search(text, start) if start >= len(text) or text[start] not in "([{" else None
    if m and not re.search(r"[(\[{]", text[start:m.start()]):
        return text[start:m.start()]  # no bracket before its end: the common case, read at once
    depth, i, n = 0, start, len(text)
    bracketed = start < n and text[start] in "([{"
    while i < n:
        ch = text[i]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            if depth == 0:
                break
            depth -= 1
            if depth == 0 and bracketed:
                return text[start:i + 1]  # an initialiser in brackets ends with them
        elif ch in ";," and depth == 0:
            break
        i += 1
    return text[start:i]


EXPR_END = re.compile(r"[;,)\]}]")


def call_args(text, open_paren):
    """The argument texts of the call whose ( is at open_paren, and the position after its )."""
    depth, i = 0, open_paren
    while i < len(text):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                break
        i += 1
    return split_args(text[open_paren + 1:i]), i + 1


IDENT = re.compile(r"[A-Za-z_]\w*")
# A copy of one name: x, (UINT)x, static_cast<int>(x), this->x, x.load().
COPY = re.compile(r"^\s*(?:\(\s*[\w:]+\s*\)\s*|static_cast\s*<[^<>]*>\s*\(\s*)?(?:this\s*->\s*)?([A-Za-z_]\w*)"
                  r"(?:\s*\.\s*load\s*\(\s*\))?\s*\)?\s*$")


def is_copy(expr, names):
    """Whether expr is a copy of one of names (a kept server copied is kept)."""
    m = COPY.match(expr or "")
    return bool(m) and m.group(1) in names


def place_name(target):
    """The member, static or container a write lands in: the last name of its path before a subscript or a
    container's call (m_servers[i] -> m_servers, st.registry[k] -> registry, b.market -> market)."""
    t = re.sub(r"\[[^\]]*\]", "", target)
    t = re.sub(r"\.(at|find|operator\[\])\s*\([^)]*\)", "", t)
    t = re.sub(r"\s+", "", t)
    names = [n for n in IDENT.findall(t) if n not in ("this",)]
    return names[-1] if names else None


def root_name(target):
    t = re.sub(r"^\s*[*&(]*\s*(this\s*->\s*)?", "", target)
    m = IDENT.match(t)
    return m.group(0) if m else None

# ---- Following servers: where one is looked up, where it is kept, where it is handed to the rule.

# A server read from a data layer's list: a trade server row's id, a market server row's handle.
ROW_READ = re.compile(r"(?:\.|->)\s*(?:nServerId|nHandle)\b")
# The rule itself; the kit routines built on it are found from their definitions (a routine that hands a
# parameter of its own to the rule is a rule routine for that parameter).
BASE_RULE = {"KrHeldServerStale": {0}, "KrHeldServerEnded": {0}, "KrMarketServersStale": {0, 1}}
# A declaration of members or statics of an integer type, or arrays and containers of one (read by name).
NAMED_DECL = re.compile(
    r"(?:^|(?<=[;{}:]))\s*(?:(?:static|mutable|volatile|inline|const)\s+)*(?:std::(?:atomic|vector|deque|list|set|map|"
    r"unordered_map|array)\s*<[^;{}]*?>|(?:unsigned\s+|signed\s+)?(?:long\s+long|long|int|short|UINT|INT|LONG|ULONG|DWORD|"
    r"INT_PTR|UINT_PTR|LONG_PTR|DWORD_PTR|__int64|u?int(?:32|64)_t|size_t))\s+([A-Za-z_][^;(){}]*);", re.M)
# Names of a server: what a bare name (its m_/g_/s_ prefix, type letters and trailing underscores taken off) says.
SERVERISH = re.compile(r"(Server(Id|Index)?|Handle|TradeId|MarketId|^server|^handle)")
NOT_SERVER = re.compile(r"(Instance|Wnd|Window|Event|Thread|Timer|File|Font|Icon|Cursor|Menu|Brush|Pen|Bitmap|Lock|"
                        r"Mutex|Sem|Servers$|ServerCount|Count|Rows|Kind|Type|Flag|State|Port|Msg|Message|Hide|Unknown|"
                        r"Prev|Lines|Name|Text|CrossMarket|CloseMarket|SubscribedOn|QuotesServer)")
# A value that is a test, not a server (a comparison, a logical condition, a negation).
NOT_A_VALUE = re.compile(r"==|!=|<=|>=|&&|\|\||\s<\s|\s>\s|^\s*!")
ASSIGN = re.compile(
    r"(?<![\w=!<>+\-*/%&|^.>:])(?P<target>(?:\*\s*)?(?:this\s*->\s*)?[A-Za-z_]\w*(?:\s*(?:\.|->|::)\s*[A-Za-z_]\w*|"
    r"\s*\[[^\]=;]*\]|\s*\.\s*at\s*\([^();]*\))*)\s*=(?!=)")
CONTAINER_WRITE = re.compile(
    r"(?P<target>(?:this\s*->\s*)?[A-Za-z_]\w*(?:\s*(?:\.|->)\s*[A-Za-z_]\w*|\s*\[[^\]=;]*\])*)\s*(?:\.|->)\s*"
    r"(?:store|exchange|push_back|emplace_back|push_front|emplace_front|emplace|emplace_hint|try_emplace|insert|"
    r"insert_or_assign|assign|push|fill)\s*\(")
CALL = re.compile(r"(?<![\w.])(?:[A-Za-z_]\w*\s*(?:::|\.|->)\s*)*(?P<name>[A-Za-z_]\w*)\s*\(")


class Tree:
    """What the check knows of the sources: the lookups, out-parameter writers and rule routines found from
    their definitions, then every write of a server into storage that outlives a call."""

    def __init__(self, sources):
        self.sources = sources
        self.funcs = [f for s in sources.values() for f in s.functions]
        self.lookups = set()
        self.outs = {}
        self.rules = {k: set(v) for k, v in BASE_RULE.items()}
        self._derive()

    # -- values
    def valued(self, expr, served):
        if not expr or NOT_A_VALUE.search(expr):
            return False
        if ROW_READ.search(expr):
            return True
        for m in CALL.finditer(expr):
            if m.group("name") in self.lookups:
                return True
        return any(n in served for n in IDENT.findall(expr))

    def served_locals(self, f, kept=()):
        """The locals of f that hold a server: initialised or assigned from one (a lookup, or a copy of a kept
        place of kept), or written by a lookup through an out-parameter."""
        served = set()
        decls = f.local_decls()
        while True:
            before = len(served)
            for name, (_, init, _, _) in decls.items():
                if init is not None and name not in served and (self.valued(init, served) or is_copy(init, kept)):
                    served.add(name)
            for target, value in self.writes(f):
                r = root_name(target)
                if r in decls and r not in served and (value is None or self.valued(value, served) or
                                                       is_copy(value, kept)):
                    served.add(r)
            if len(served) == before:
                return served

    def writes(self, f):
        """(target, value) of every write in f's body: value None for a write through an out-parameter of a
        lookup (the value is a server)."""
        body = f.body
        if f.plain_writes is None:
            f.plain_writes = self._plain_writes(f)
            f.calls = [(m.group("name"), m.end() - 1) for m in CALL.finditer(body)]
        out = list(f.plain_writes)
        for name, at in f.calls:
            idx = self.outs.get(name)
            if not idx:
                continue
            args, _ = call_args(body, at)
            for i in idx:
                if i < len(args):
                    out.append((re.sub(r"^\s*&\s*", "", args[i]), None))
        return out

    def _plain_writes(self, f):
        body = f.body
        out = []
        for m in ASSIGN.finditer(body):
            target = m.group("target")
            out.append((target, expression_from(body, m.end())))
            # A subscript whose key is a server keeps it too (a map of servers' rows).
            for k in re.findall(r"\[([^\]]*)\]", target):
                out.append((target, k))
        for m in CONTAINER_WRITE.finditer(body):
            args, _ = call_args(body, body.find("(", m.end() - 1))
            out.append((m.group("target"), ",".join(args)))
        return out

    def aliases(self, f, served=None):
        """local -> the names its initialiser reads (kv of for (auto& kv : m_map), id = it->first, ...), closed
        over locals."""
        decls = f.local_decls()
        reads = {n: set(IDENT.findall(init or "")) for n, (_, init, _, _) in decls.items()}
        changed = True
        while changed:
            changed = False
            for n, names in reads.items():
                more = set()
                for x in names:
                    if x in reads and x != n:
                        more |= reads[x]
                if not more <= names:
                    names |= more
                    changed = True
        return reads

    def handed(self, f):
        """Every name f hands to the rule (directly or through a local that copies it)."""
        names = set()
        al = None
        if f.calls is None:
            self.writes(f)
        for name, at in f.calls:
            idx = self.rules.get(name)
            if not idx:
                continue
            args, _ = call_args(f.body, at)
            for i in idx:
                if i < len(args):
                    got = set(IDENT.findall(args[i]))
                    if al is None:
                        if f.aliases_of is None:
                            f.aliases_of = self.aliases(f)
                        al = f.aliases_of
                    for x in list(got):
                        got |= al.get(x, set())
                    names |= got
        return names

    def _derive(self):
        while True:
            before = (len(self.lookups), sum(len(v) for v in self.outs.values()),
                      sum(len(v) for v in self.rules.values()))
            for f in self.funcs:
                if not f.name:
                    continue
                served = self.served_locals(f)
                if f.name not in self.lookups and INT_TYPE.search(f.rtype) and not re.search(r"\bbool\b", f.rtype):
                    for m in re.finditer(r"\breturn\b([^;]*);", f.body):
                        if self.valued(m.group(1), served):
                            self.lookups.add(f.name)
                            break
                for target, value in self.writes(f):
                    r = root_name(target)
                    i = f.param_index(r)
                    if i >= 0 and f.params[i][1] and (value is None or self.valued(value, served)):
                        self.outs.setdefault(f.name, set()).add(i)
                for n in self.handed(f):
                    i = f.param_index(n)
                    if i >= 0:
                        self.rules.setdefault(f.name, set()).add(i)
            after = (len(self.lookups), sum(len(v) for v in self.outs.values()),
                     sum(len(v) for v in self.rules.values()))
            if after == before:
                return

    # -- places
    def kept_writes(self, src, kept=()):
        """(name, line, how) of every server written in src into storage that outlives a call: a member, a
        static (at namespace level, of a class or a function), or an element of a container or array of them. A
        copy of a place named in kept (its library's kept servers) is a server too."""
        found = []
        for f in src.functions:
            shadowed = set(f.local_decls()) | {p[0] for p in f.params}
            served = self.served_locals(f, set(kept) - shadowed)

            decls = f.local_decls()
            kept_here = set(kept) - shadowed
            for target, value in self.writes(f):
                if value is not None and not self.valued(value, served) and not is_copy(value, kept_here):
                    continue
                r = root_name(target)
                if r is None or f.param_index(r) >= 0:
                    continue  # a parameter: its caller's storage (an out-parameter, followed at the call)
                name = place_name(target)
                if r in decls:
                    typ, init, static, ref = decls[r]
                    if static:
                        name = name or r
                    elif ref and init is not None and root_name(init) and not f.is_local(root_name(init)):
                        name = place_name(init) if name == r else name
                    else:
                        continue  # a local
                if name:
                    pos = f.body.find(target)
                    found.append((name, src.line_of(f.open + 1 + max(pos, 0)), "written"))
            # A static local initialised by a lookup.
            for n, (typ, init, static, _) in decls.items():
                if static and init is not None and self.valued(init, served):
                    pos = f.body.find(n)
                    found.append((n, src.line_of(f.open + 1 + pos), "a static initialised by a lookup"))
            # A constructor's initialisers.
            header = src.code[f.header_start:f.open]
            hm = re.search(r"\)\s*(?:noexcept\s*)?:(?!:)", header)
            if hm:
                for im in re.finditer(r"([A-Za-z_]\w*)\s*[({]", header[hm.end():]):
                    args, _ = call_args(header[hm.end():].replace("{", "(").replace("}", ")"),
                                        im.end() - 1)
                    if self.valued(",".join(args), set()):
                        found.append((im.group(1), src.line_of(f.header_start + hm.end() + im.start()),
                                      "initialised by a lookup"))
        # Namespace-level and class-level declarations initialised by a lookup.
        for m in re.finditer(r"\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*(=(?!=)|\{|\()", src.code):
            if not src.outside_functions(m.start()) or m.group(1) in KEYWORDS:
                continue
            init = expression_from(src.code, m.end() if m.group(2) == "=" else m.end() - 1)
            if ";" not in init and self.valued(init, set()):
                found.append((m.group(1), src.line_of(m.start()), "initialised by a lookup"))
        return found

    def named_places(self, rels):
        """(rel, (name, line, how)) of each member or static of an integer type (or an array or container of one)
        named as a server, written in rels with anything but a constant."""
        names = set()
        for rel in rels:
            src = self.sources[rel]
            for m in NAMED_DECL.finditer(src.code):
                if not src.outside_functions(m.start()):
                    continue
                for name in re.findall(r"(?:^|,)\s*[*&]*\s*([A-Za-z_]\w*)", re.sub(r"[\[({=][^,]*", "", m.group(1))):
                    bare = re.sub(r"_+$", "", re.sub(r"^(m_|g_|s_)?(n|h|i|u|dw|l)?(?=[A-Z])", "", name))
                    if SERVERISH.search(bare) and not NOT_SERVER.search(bare):
                        names.add(name)
        found = []
        for rel in rels:
            src = self.sources[rel]
            for f in src.functions:
                for target, value in f.plain_writes if f.plain_writes is not None else self._plain_writes(f):
                    name = place_name(target)
                    r = root_name(target)
                    if name in names and not f.is_local(r) and value is not None and \
                            not re.match(r"^\s*[-+]?\s*(\d+|nullptr|NULL|false|true)?\s*$", value):
                        found.append((rel, (name, src.line_of(f.open + 1 + max(f.body.find(target), 0)), "named")))
        return found

    def declaration(self, rels, name):
        """(source, line) of name's declaration outside any function (a member or a static) among rels, or of a
        static local, or None."""
        pat = re.compile(r"[\w>*&\],]\s*[*&]*\s*\b" + re.escape(name) + r"\s*(?:\[[^\]]*\]\s*)*(?:[;=,{(]|:\s*\d)")
        for rel in rels:
            src = self.sources[rel]
            for m in pat.finditer(src.code):
                pos = m.start() + m.group(0).find(name)
                before = src.code[max(0, pos - 80):pos]
                if re.search(r"(\.|->|::|\breturn\s*)\s*$", before):
                    continue
                f = src.function_at(pos)
                if f is None:
                    # Not a function's own declaration: the name before ( is a member or a static only when what
                    # follows is no parameter list.
                    after = src.code[pos + len(name):pos + len(name) + 200]
                    if re.match(r"\s*\(", after) and re.match(r"\s*\([^)]*\)\s*(const\s*)?[;{]", after) and \
                            not re.match(r"\s*\(\s*-?\d", after):
                        continue
                    return rel, src.line_of(pos)
                typ = f.local_decls().get(name)
                if typ and typ[2]:
                    return rel, src.line_of(pos)
        return None

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--self-test", action="store_true")
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    texts, sources = {}, {}
    scanned = list_sources(root, SCAN_TOPS)
    for rel in scanned + list_sources(root, READ_TOPS):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            texts[rel] = f.read()
        sources[rel] = Source(rel, texts[rel])
    tree = Tree(sources)
    by_lib = {}
    for rel in scanned:
        by_lib.setdefault(library_of(rel), []).append(rel)

    # Every place a server is written into, by library and name: its declaration and the sources that write it.
    places = {}  # (lib, name) -> [rel, line, writers]
    for lib, rels in sorted(by_lib.items()):
        headers_first = sorted(rels, key=lambda r: (not r.endswith((".h", ".hpp", ".hh", ".inl")), r))
        # Beside what the lookups reach: a member or static of an integer type named as a server (the names below)
        # that its library writes with anything but a constant, as through a kit table's routine the check cannot
        # read.
        named = tree.named_places(rels)
        # A copy of a kept server is kept too: the library's places, read again until no new one comes.
        kept, writes = {w[0] for _, w in named}, list(named)
        while True:
            writes = named + [(rel, w) for rel in rels for w in tree.kept_writes(sources[rel], frozenset(kept))]
            names = {w[0] for _, w in writes}
            if names <= kept:
                break
            kept |= names
        for rel, (name, line, _how) in writes:
            key = (lib, name)
            if key not in places:
                decl = tree.declaration(headers_first, name) or (rel, line)
                places[key] = [decl[0], decl[1], []]
            if rel not in places[key][2]:
                places[key][2].append(rel)
    handed = {}
    for lib, rels in by_lib.items():
        handed[lib] = set()
        for rel in rels:
            for f in sources[rel].functions:
                # A parameter or a plain local handed is no place of its own (a routine built on the rule, a copy).
                decls = f.local_decls()
                handed[lib] |= {n for n in tree.handed(f)
                                if f.param_index(n) < 0 and not (n in decls and not decls[n][2])}
    places = sorted((lib, v[0], v[1], name, tuple(sorted(v[2]))) for (lib, name), v in places.items())
    found = {(p[1], p[3]) for p in places}
    not_kept = [p for p in places if (p[1], p[3]) in NOT_KEPT]
    places = [p for p in places if (p[1], p[3]) not in NOT_KEPT]

    def ruled(p):
        return (p[1], p[3]) in FRESH or p[3] in handed[p[0]]
    pending = [p for p in places if not ruled(p) and (p[1], p[3]) in PENDING]
    faults = [p for p in places if not ruled(p) and (p[1], p[3]) not in PENDING]
    stale = sorted(k for k in list(NOT_KEPT) + list(FRESH) if k not in found)
    if args.list:
        for p in sorted(places):
            how = ("fresh: " + FRESH[(p[1], p[3])]) if (p[1], p[3]) in FRESH else "rule" if ruled(p) else (
                "pending (%s)" % PENDING[(p[1], p[3])] if (p[1], p[3]) in PENDING else "NOT UNDER THE RULE")
            print("%s:%d: %s [%s] %s" % (p[1], p[2], p[3], ", ".join(p[4]), how))
        for p in sorted(not_kept):
            print("%s:%d: %s no kept server: %s" % (p[1], p[2], p[3], NOT_KEPT[(p[1], p[3])]))
    for p in sorted(faults):
        print("%s:%d: %s is kept across calls and never handed to the rule (include/KrServerHeld.h; written in %s)" %
              (p[1], p[2], p[3], ", ".join(p[4])))
    for k in stale:
        print("%s: %s is named in NOT_KEPT or FRESH but is no longer found there: drop or mend its entry" % k)
    for p in sorted(p for p in places if ruled(p) and (p[1], p[3]) in PENDING):
        print("%s:%d: %s is under the rule now: its pending entry can go" % (p[1], p[2], p[3]))
    by_hand = checks_by_hand(texts)
    for rel, n, what in by_hand:
        print("%s:%d: %s (include/KrServerHeld.h)" % (rel, n, what))
    libs = {p[0] for p in places}
    print("kept servers: %d places in %d libraries, %d under the rule, %d pending, %d not, %d checks by hand" %
          (len(places), len(libs), len(places) - len(faults) - len(pending), len(pending), len(faults),
           len(by_hand)))
    return 1 if faults or stale or by_hand else 0


def self_test():
    """The check fed a small tree: a table of hurried edits, each of which it must refuse (a server kept in a
    member, static, container or array that is not itself handed to the rule, whatever its name or type), beside
    the forms it must take (handed to the rule, to a kit routine built on it, through a copy), the lists' entries
    and the rule written out by hand."""
    import contextlib
    import io
    import shutil
    import tempfile
    # The layer's rows, a lookup, a writer through an out-parameter and a kit routine built on the rule, as a kit
    # of the library defines them; the window keeps m_nTradeServer under the rule.
    kit = ("int KrDemoFindServer(const Row* rows, int n) {\n  for (int i = 0; i < n; ++i) if (rows[i].nKind == 1) "
           "return rows[i].nServerId;\n  return -1;\n}\n"
           "void KrDemoFindInto(const Row* rows, int& out) { out = rows[0].nHandle; }\n"
           "bool KrDemoHeldStale(int held) { return KrHeldServerStale(held, &KR_ZIVeravGetServerState); }\n")
    header = "#pragma once\nclass CDemo {\n  int m_nTradeServer;\n%s\n};\n"
    lookup = ("void CDemo::Find() {\n  if (KrHeldServerStale(m_nTradeServer, &KR_ZIVeravGetServerState))\n"
              "    m_nTradeServer = KrDemoFindServer(m_rows, m_n);\n}\n")
    cases = [
        # name, member declared in the class, extra code in the writer, NOT_KEPT entries, rc, expected in output
        ("a server handed to the rule passes", "", "", {}, 0, "1 under the rule, 0 pending, 0 not, 0 checks"),
        ("hurried: a new member in a file that already calls the rule", "  int m_nQuoteServer;",
         "void CDemo::Quote() { m_nQuoteServer = m_rows[0].nHandle; }", {}, 1, "m_nQuoteServer is kept"),
        ("hurried: a static local initialised by the lookup", "",
         "int CDemo::Cached() {\n  static int held = KrDemoFindServer(m_rows, m_n);\n  return held;\n}", {}, 1,
         "held is kept"),
        ("hurried: a static without a prefix", "",
         "namespace {\nint server = -1;\n}\nvoid CDemo::Keep() { server = KrDemoFindServer(m_rows, m_n); }", {}, 1,
         "server is kept"),
        ("hurried: a std::map of servers", "  std::map<int, int> m_byKind;",
         "void CDemo::Map() { m_byKind[1] = KrDemoFindServer(m_rows, m_n); }", {}, 1, "m_byKind is kept"),
        ("hurried: a container filled by emplace", "  std::vector<long> m_list;",
         "void CDemo::List() { m_list.emplace_back(m_rows[1].nServerId); }", {}, 1, "m_list is kept"),
        ("hurried: a member written through an out-parameter", "  int m_nOut;",
         "void CDemo::Out() { KrDemoFindInto(m_rows, m_nOut); }", {}, 1, "m_nOut is kept"),
        ("hurried: a UINT member", "  UINT m_uMarket;",
         "void CDemo::U() { m_uMarket = (UINT)KrDemoFindServer(m_rows, m_n); }", {}, 1, "m_uMarket is kept"),
        ("hurried: an array of servers", "  int m_ids[2];",
         "void CDemo::Arr() {\n  const int id = KrDemoFindServer(m_rows, m_n);\n  m_ids[0] = id;\n}", {}, 1,
         "m_ids is kept"),
        ("hurried: a trailing-underscore name", "  DWORD link_ = 0;",
         "void CDemo::Link() { int found = -1;\n  KrDemoFindInto(m_rows, found);\n  link_ = found; }", {}, 1,
         "link_ is kept"),
        ("hurried: a member set in the constructor's initialisers", "  long m_hOnce;",
         "CDemo::CDemo() : m_hOnce(KrDemoFindServer(nullptr, 0)) {}", {}, 1, "m_hOnce is kept"),
        ("a place handed to a kit routine built on the rule passes", "  int m_nQuoteServer;",
         "void CDemo::Quote() {\n  if (KrDemoHeldStale(m_nQuoteServer)) m_nQuoteServer = m_rows[0].nHandle;\n}",
         {}, 0, "2 under the rule, 0 pending, 0 not"),
        ("a map handed to the rule through its iterator passes", "  std::map<int, int> m_byKind;",
         "void CDemo::Map() {\n  m_byKind[1] = KrDemoFindServer(m_rows, m_n);\n  for (auto it = m_byKind.begin(); "
         "it != m_byKind.end(); ++it) {\n    const int id = it->second;\n    if (KrHeldServerStale(id, &S)) "
         "m_byKind.erase(it);\n  }\n}", {}, 0, "2 under the rule, 0 pending, 0 not"),
        ("a local copy that is never kept passes", "",
         "void CDemo::Once() { const int id = KrDemoFindServer(m_rows, m_n); Send(id); }", {}, 0, "1 places"),
        ("two servers' ended-check written out fails", "",
         "bool CDemo::Stale() {\n  return KrHeldServerStale(m_nTradeServer, &KR_ZIVeravGetServerState) ||\n"
         "         KrHeldServerStale(m_nStock, &KR_RADorivuGetServerState);\n}", {}, 1,
         "two servers' ended-check written out"),
        ("a guard of its own before the rule fails", "",
         "bool CDemo::Stale() { return m_nTradeServer != -1 && KrHeldServerStale(m_nTradeServer, &Z); }", {}, 1,
         "a guard of its own before the rule (m_nTradeServer)"),
        ("a place named as no kept server passes", "  int m_nQuoteServer;",
         "void CDemo::Quote() { m_nQuoteServer = m_rows[0].nHandle; }",
         {("windows/Demo/include/KrDemo.h", "m_nQuoteServer"): "demo"}, 0, "0 not"),
        ("a stale entry of no kept server fails", "", "",
         {("windows/Demo/include/KrDemo.h", "m_nGone"): "gone"}, 1, "is no longer found there"),
    ]
    failed = 0
    global NOT_KEPT, FRESH, PENDING
    kept = (NOT_KEPT, FRESH, PENDING)
    for name, member, extra, entries, want_rc, want in cases:
        d = tempfile.mkdtemp()
        try:
            os.makedirs(os.path.join(d, "windows/Demo/include"))
            os.makedirs(os.path.join(d, "windows/Demo/src"))
            with open(os.path.join(d, "windows/Demo/include/KrDemo.h"), "w") as f:
                f.write(header % member)
            with open(os.path.join(d, "windows/Demo/src/DemoKit.cpp"), "w") as f:
                f.write(kit)
            with open(os.path.join(d, "windows/Demo/src/Demo.cpp"), "w") as f:
                f.write(lookup + extra + "\n")
            NOT_KEPT, FRESH, PENDING = entries, {}, {}
            out = io.StringIO()
            saved = sys.argv
            sys.argv = ["check-servers.py", "--root", d]
            try:
                with contextlib.redirect_stdout(out):
                    rc = main()
            finally:
                sys.argv = saved
            if rc != want_rc or want not in out.getvalue():
                failed += 1
                print("self-test: %s: rc %d, output:\n%s" % (name, rc, out.getvalue()))
        finally:
            NOT_KEPT, FRESH, PENDING = kept
            shutil.rmtree(d)
    print("kept servers' self-test: %d cases, %d failed" % (len(cases), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(self_test() if "--self-test" in sys.argv[1:] else main())
