#!/usr/bin/env python3
"""The order senders' check: every place in windows/, controls/ and engines/ that sends an order-class request
(and in shell/, the program's frame) is named in scripts/order-senders.txt, and no file the list names reads a
number with the loose C parses.

What counts as a send: a call, inside a function body of a source that is not a test, test kit, fuzz target or
benchmark, of one of the trade layer's send routines
    KR_SendRequest(wnd, kind, ...)              the trade pipe (tradedata/TradePipe)
    KR_Kit().SendRequest(wnd, kind, ...)        the same pipe through the engines' kit (any object's
                                                .SendRequest or ->SendRequest counts)
    KR_ZIVeravSendReqData(server, head, rows)   the trade data layer itself, the kind in head.nFunNo
    KR_Kit().ZIVeravSendReqData(...)            the same through the engines' kit (any object's)
    <link>.OnReqData(head, rows, n)             the transport itself, the kind in head.nFunNo
or of a routine the list names ("via" lines: a routine that passes a kind on, or a sender that others call).

The kind of a call is read from its kind argument (a number, a constant of the tree, or a choice of them), or
for the head-taking routines from "nFunNo = ..." in the same function. A call whose kind is an order-class
request (the set below) must sit in a function the list names as a sender or a routine; a call whose kind
cannot be read must sit in a function the list names at all (sender, routine, or queries with why). Anything
else is an unlisted sender and fails the check, one line each.

In every file a sender or routine entry names (its own file and its "files" line), a call of atoi, atof,
atol, strtol, strtod, sscanf, std::stoi and the like fails the check unless the line, or the line above it,
carries the marker "reads-no-entry: <why>": the strict readers (KrOrderPrice, KrOrderQuantity, KrSignedDecimal,
krstock::OrderPrice, krstock::OrderQuantity, krservice::MoneyCents) read what a trader typed.

Prints one line of result, "order senders: N listed, N unlisted, N unmarked parses" (and one line per fault
before it); exits 1 on any fault. Usage: scripts/check-senders.py [--root DIR] [--table FILE] [--list]
(--list prints every send call found, with its function and kinds, for the list's keeper; --note prints the
senders as one Markdown table; --self-test feeds the check a small tree it must refuse).
"""
import argparse
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing written into the tree by a check
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from krsources import SKIP_DIRS, SOURCE_EXT, library_of, list_sources  # noqa: E402

# The order-class request kinds of the trade pipes: orders, cancels, closes and exercises (they leave as
# orders and cancels), the covered lock and unlock, the automatic-exercise agreements, combinations, the bank
# transfer, the allocations between the two trading systems, the credit repayments and collateral transfer.
ORDER_KINDS = {
    110200: "委托下单",
    110201: "委托撤单",
    110404: "资金调拨",
    110405: "证券调拨",
    120200: "直接还券",
    120201: "直接还款",
    120202: "担保品划转",
    130200: "期货委托下单",
    130201: "期货委托撤单",
    140200: "期权委托下单",
    140201: "期权委托撤单",
    140203: "期权备兑证券划转(锁定/解锁)",
    140402: "期权银衍转账",
    140500: "期权增加自动行权",
    140501: "期权修改自动行权",
    140502: "期权删除自动行权",
    140508: "期权资金调拨",
    140509: "组合保证金委托",
    140511: "组合策略委托",
    140512: "组合策略拆分",
}

# Besides those, every function the trade journal's table marks as a trade function (kind 1) counts.
JOURNAL_TABLE = "stores/TradeJournal/core/src/JournalFuncTable.cpp"
JOURNAL_ROW_RE = re.compile(r'\{\s*(\d{6})\s*,\s*"([^"]*)"\s*,\s*\d+\s*,\s*\d+\s*,\s*1\s*,')


def add_journal_kinds(root):
    path = os.path.join(root, JOURNAL_TABLE)
    if not os.path.isfile(path):
        return
    for m in JOURNAL_ROW_RE.finditer(open(path, encoding="utf-8", errors="replace").read()):
        ORDER_KINDS.setdefault(int(m.group(1)), m.group(2))


SCAN_TOPS = ("windows", "controls", "engines", "shell")
SENDER_FIELDS = ("window", "kinds", "rows", "question", "parse", "test")
CONST_TOPS = ("include", "windows", "controls", "engines", "tradedata", "transport", "stores", "platform")

MARKER = "reads-no-entry:"
PARSE_RE = re.compile(
    r"(?<![\w.>])(?:std\s*::\s*)?"
    r"(ato(?:i|f|l|ll|q)|_atoi64|_atof|_wtoi|_wtof|_wtol|_ttoi|_ttol|_tstoi|_tstof|_tcstol|_tcstod|_tcstoul|"
    r"strto(?:l|ll|ul|ull|d|f|ld|imax|umax)|_strtoi64|_strtoui64|wcsto(?:l|ll|ul|ull|d|f)|"
    r"v?sscanf(?:_s)?|swscanf(?:_s)?|_stscanf|sto(?:i|l|ll|ul|ull|f|d|ld))\s*\(")

# Base send routines: (name, call pattern, kind argument index (0-based) or None when the kind is in the head)
BASE_ROUTINES = [
    ("KR_SendRequest", re.compile(r"(?<![\w.>:])(?:::\s*)?KR_SendRequest\s*\("), 1),
    ("KR_Kit().SendRequest", re.compile(r"(?:\.|->)\s*SendRequest\s*\("), 1),
    ("KR_ZIVeravSendReqData", re.compile(r"(?<![\w.>:])(?:::\s*)?KR_ZIVeravSendReqData\s*\("), None),
    ("KR_Kit().ZIVeravSendReqData", re.compile(r"(?:\.|->)\s*ZIVeravSendReqData\s*\("), None),
    ("OnReqData", re.compile(r"(?:\.|->)\s*OnReqData\s*\("), None),
]

KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "catch", "do", "else", "case", "new", "delete",
            "static_cast", "reinterpret_cast", "const_cast", "dynamic_cast", "decltype", "alignof", "throw"}
ATTRIBUTE_CALLS = {"__declspec", "__attribute__", "alignas", "KR_DLL_EXPORT", "KR_DLL_IMPORT", "DECLARE_MESSAGE_MAP",
                   "noexcept", "throw"}


def line_start(text, i):
    """Whether only spaces and tabs stand between the start of its line and text[i]."""
    j = i - 1
    while j >= 0 and text[j] in " \t":
        j -= 1
    return j < 0 or text[j] == "\n"


_STRIPPED = {}


def stripped_source(root, path):
    """The raw text and the stripped code of a source, read once per run."""
    key = (root, path)
    if key not in _STRIPPED:
        raw = open(os.path.join(root, path), encoding="utf-8", errors="replace").read()
        _STRIPPED[key] = (raw, strip_code(raw))
    return _STRIPPED[key]


def strip_code(text):
    """Comments, string and character literals blanked (newlines kept, so offsets and lines stay)."""
    out = list(text)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            j = text.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                out[k] = " "
            i = j
        elif c == "/" and i + 1 < n and text[i + 1] == "*":
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if out[k] != "\n":
                    out[k] = " "
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            for k in range(i + 1, j):
                if out[k] != "\n":
                    out[k] = " "
            i = j
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):  # 1'000 digit separators stay
            q = c
            j = i + 1
            while j < n and text[j] != q and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            for k in range(i + 1, min(j, n)):
                out[k] = " "
            i = j + 1
        elif c == "#" and line_start(text, i):
            # a preprocessor line (and its continuations) takes no part in the blocks
            j = i
            while True:
                e = text.find("\n", j)
                if e < 0:
                    e = n
                    break
                if e > 0 and text[e - 1] == "\\":
                    j = e + 1
                    continue
                break
            for k in range(i, e):
                if out[k] != "\n":
                    out[k] = " "
            i = e
        else:
            i += 1
    return "".join(out)


def match_paren(s, i):
    """Index just past the bracket that closes the one at s[i]; len(s) when it never closes."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack = [pairs[s[i]]]
    j = i + 1
    while j < len(s) and stack:
        c = s[j]
        if c in pairs:
            stack.append(pairs[c])
        elif stack and c == stack[-1]:
            stack.pop()
        j += 1
    return j


def split_args(s):
    """The top-level comma-separated arguments of an argument text."""
    args, depth, cur = [], 0, []
    for c in s:
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        if c == "," and depth == 0:
            args.append("".join(cur).strip())
            cur = []
        else:
            cur.append(c)
    if "".join(cur).strip():
        args.append("".join(cur).strip())
    return args


NAME_CALL = re.compile(r"((?:~?[A-Za-z_]\w*\s*(?:<[^<>(){};]*>)?\s*::\s*)*(?:operator\s*(?:\(\s*\)|[^\s(]+)|~?[A-Za-z_]\w*))\s*\(")


def header_kind(header):
    """What a block opened after header is: ('scope', name) for namespace/class/struct/union/extern "C",
    ('enum', None), ('func', name), ('data', name) for an initializer or an unknown block."""
    h = " ".join(header.split())
    if not h:
        return ("data", "")
    m = re.search(r"\b(namespace)\s*([\w:]*)\s*$", h)
    if m:
        return ("scope", "")
    if re.search(r"\bextern\s*$", h) or re.search(r'\bextern\s+"\s*"\s*$', h) or h.endswith("extern"):
        return ("scope", "")
    if re.match(r"^(?:template\s*<.*>\s*)?(?:typedef\s+)?enum\b", h):
        return ("enum", None)
    m = re.match(r"^(?:template\s*<.*>\s*)?(?:typedef\s+)?(class|struct|union)\b\s*(?:\w+\s+)*?([A-Za-z_]\w*)?\s*"
                 r"(?:final\s*)?(?::[^{]*)?$", h)
    if m and "(" not in h.split(":")[0]:
        return ("scope", m.group(2) or "")
    # an initializer of a variable: '=' at the top level before the block
    depth = 0
    for idx, c in enumerate(h):
        if c in "(<[":
            depth += 1
        elif c in ")>]":
            depth -= 1
        elif c == "=" and depth <= 0:
            prev = h[idx - 1] if idx > 0 else ""
            nxt = h[idx + 1] if idx + 1 < len(h) else ""
            if prev not in "=!<>+-*/%&|^" and nxt != "=" and not h[:idx].rstrip().endswith("operator"):
                name = re.findall(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*$", h[:idx])
                return ("data", name[0] if name else "")
    for m in NAME_CALL.finditer(h):
        name = re.sub(r"\s+", "", m.group(1))
        base = name.split("::")[-1]
        if base in ATTRIBUTE_CALLS or base in KEYWORDS:
            continue
        # the parameter list must close, and what follows be qualifiers, a trailing type or initializers
        return ("func", re.sub(r"<[^<>]*>", "", name))
    return ("data", "")


def member_initializer(header):
    """Whether a brace after header opens a member's initializer in a constructor's list ("X::X(int a) : m_a{"),
    not the constructor's body ("X::X(int a) : m_a{a}, m_b(0) {")."""
    h = " ".join(header.split())
    m = NAME_CALL.search(h)
    if not m or not re.search(r"[A-Za-z_]\w*\s*$", h):
        return False
    close = match_paren(h, m.end() - 1)
    return re.match(r"^\s*(?:noexcept\s*)?:(?!:)", h[close:]) is not None


class Function:
    def __init__(self, path, name, start, end, body_start):
        self.path, self.name, self.start, self.end, self.body_start = path, name, start, end, body_start


SPECIAL_RE = re.compile(r"[{};(]")


def functions_of(path, code):
    """Every function body of a stripped source: its qualified name and the offsets of its body."""
    result = []
    stack = []  # entries: ('scope', name) | ('func'/'data', Function) | ('block', None) | ('enum', None)
    in_func = 0  # function or initializer blocks open
    last = 0  # offset after the last ';', '{' or '}' at a non-function level
    i, n = 0, len(code)
    while i < n:
        m = SPECIAL_RE.search(code, i)
        if not m:
            break
        i = m.start()
        c = code[i]
        if c == "{":
            if in_func:
                stack.append(("block", None))
            elif stack and stack[-1][0] == "initbrace" or member_initializer(code[last:i]):
                # a member's braced initializer in a constructor's list: the body comes after it
                stack.append(("initbrace", None))
                i += 1
                continue
            else:
                kind, name = header_kind(code[last:i])
                if kind == "func" or kind == "data":
                    qual = [v for k, v in stack if k == "scope" and v]
                    full = name if ("::" in name or not qual) else "::".join(qual + [name])
                    stack.append((kind, Function(path, full or "<init>", last, None, i)))
                    in_func += 1
                else:
                    stack.append((kind, name))
            last = i + 1
        elif c == "}":
            if stack and stack[-1][0] == "initbrace":
                stack.pop()
                i += 1
                continue
            if stack:
                k, v = stack.pop()
                if k == "func" or k == "data":
                    in_func -= 1
                    v.end = i
                    result.append(v)  # an initializer's block too: a send in it is not left unseen
            last = i + 1
        elif c == ";" and not in_func:
            last = i + 1
        elif c == "(" and not in_func:
            # a parenthesised part of a header never holds its block's opening brace (default arguments
            # such as "= {}" stay inside)
            i = match_paren(code, i)
            continue
        i += 1
    return result


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


CONST_RE = re.compile(r"(?:\b([A-Za-z_]\w*)\s*=\s*([0-9]{6})\b(?!\s*[*+\-/%.]))")
DEFINE_RE = re.compile(r"^\s*#\s*define\s+([A-Za-z_]\w*)\s+\(?\s*([0-9]{6})\s*\)?\s*$", re.M)


def read_constants(root):
    """Every name given a six-digit number in the tree: name -> {file: {values}}."""
    consts = {}
    for f in list_sources(root, CONST_TOPS):
        try:
            raw, code = stripped_source(root, f)
        except OSError:
            continue
        for m in DEFINE_RE.finditer(raw):
            consts.setdefault(m.group(1), {}).setdefault(f, set()).add(int(m.group(2)))
        for m in CONST_RE.finditer(code):
            consts.setdefault(m.group(1), {}).setdefault(f, set()).add(int(m.group(2)))
    return consts


def resolve_name(name, path, consts):
    """The value of a name seen from path: its own file's, then its library's, then the tree's, each only when
    that place gives it one value; None when it gives it none or several."""
    if "." in name or "->" in name:
        return None  # a member: whatever the object holds
    base = name.split("::")[-1].strip()
    seen = consts.get(base)
    if not seen:
        return None
    lib = library_of(path)
    for values in (seen.get(path, set()), set().union(*[v for f, v in seen.items() if library_of(f) == lib]),
                   set().union(*seen.values())):
        if len(values) == 1:
            return next(iter(values))
        if len(values) > 1:
            return None
    return None


IDENT_RE = re.compile(r"(?:[A-Za-z_]\w*\s*(?:::|\.|->)\s*)*[A-Za-z_]\w*|\d+")
NOISE = {"static_cast", "int", "UINT", "long", "unsigned", "const", "true", "false", "nullptr", "int32_t",
         "int64_t", "__int64", "size_t"}


def resolve_kind(expr, path, consts):
    """(kinds found, resolved): the numbers an argument expression can take, and whether every part of it was
    read (a choice "a ? 140201 : 110201" gives both numbers; its condition is not a kind)."""
    e = expr.strip()
    # a choice: only its two results are kinds
    depth, q = 0, -1
    for idx, c in enumerate(e):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "?" and depth == 0:
            q = idx
            break
    if q >= 0:
        rest = e[q + 1:]
        depth, colon = 0, -1
        for idx, c in enumerate(rest):
            if c in "([{":
                depth += 1
            elif c in ")]}":
                depth -= 1
            elif c == ":" and depth == 0 and rest[idx:idx + 2] != "::" and (idx == 0 or rest[idx - 1] != ":"):
                colon = idx
                break
        if colon >= 0:
            k1, r1 = resolve_kind(rest[:colon], path, consts)
            k2, r2 = resolve_kind(rest[colon + 1:], path, consts)
            return (k1 | k2, r1 and r2)
    kinds, resolved = set(), True
    tokens = [t for t in IDENT_RE.findall(e) if re.sub(r"\s+", "", t) not in NOISE]
    if not tokens:
        return (set(), False)
    for t in tokens:
        t = re.sub(r"\s+", "", t)
        if t.isdigit():
            kinds.add(int(t))
            continue
        v = resolve_name(t, path, consts)
        if v is None:
            resolved = False
        else:
            kinds.add(v)
    if not kinds:
        resolved = False
    return (kinds, resolved)


# ---------------------------------------------------------------------------------------------- the table

class Entry:
    def __init__(self, kind, path, func, lineno):
        self.kind, self.path, self.func, self.lineno = kind, path, func, lineno
        self.fields = {}
        self.vias = []  # (name, regex, kind arg index or None, kinds sent, scope folder)
        self.used = False


def read_table(path):
    """The list's entries. A block starts with "sender", "routine" or "queries" followed by a file and a
    function; its other lines are "key: text" fields (a field may go on over lines that start with spaces)."""
    entries, errors = [], []
    cur, key = None, None
    with open(path, encoding="utf-8") as fh:
        for lineno, line in enumerate(fh, 1):
            s = line.rstrip("\n")
            if not s.strip() or s.lstrip().startswith("#"):
                key = None if not s.strip() else key
                continue
            m = re.match(r"^(sender|routine|queries)\s+(\S+)\s+(\S+)\s*$", s)
            if m:
                cur = Entry(m.group(1), m.group(2), m.group(3), lineno)
                entries.append(cur)
                key = None
                continue
            m = re.match(r"^\s{0,3}([a-z][a-z-]*):\s?(.*)$", s)
            if m and cur is not None:
                key = m.group(1)
                cur.fields[key] = (cur.fields.get(key, "") + "\n" + m.group(2)).strip()
                if key == "via":
                    v = parse_via(m.group(2))
                    if v is None:
                        errors.append("%s:%d: a via line reads \"via: <name> kind-arg <n> | sends <kind>... "
                                      "[in <folder>]\"" % (path, lineno))
                    else:
                        cur.vias.append(v)
                continue
            if s.startswith(" ") and cur is not None and key is not None:
                cur.fields[key] = cur.fields[key] + " " + s.strip()
                continue
            errors.append("%s:%d: not an entry line: %s" % (path, lineno, s.strip()))
    return entries, errors


def parse_via(text):
    m = re.match(r"^\s*([A-Za-z_][\w:]*)\s+(?:kind-arg\s+(\d+)|sends\s+([\d\s,]+?))(?:\s+in\s+(\S+))?\s*$", text)
    if not m:
        return None
    name = m.group(1)
    base = name.split("::")[-1]
    rx = re.compile(r"(?<![\w])(?:[A-Za-z_]\w*\s*::\s*)*" + re.escape(base) + r"\s*\(")
    arg = int(m.group(2)) - 1 if m.group(2) else None
    kinds = {int(k) for k in re.findall(r"\d+", m.group(3))} if m.group(3) else set()
    scope = [x for x in m.group(4).split(",") if x] if m.group(4) else None
    return (name, rx, arg, kinds, scope)


# ---------------------------------------------------------------------------------------------- the check

def find_calls(root, sources, entries, consts):
    """Every send call: (path, function, line, routine, kinds, resolved)."""
    routines = [(name, rx, arg, set(), None, None) for name, rx, arg in BASE_ROUTINES]
    for e in entries:
        for name, rx, arg, kinds, scope in e.vias:
            routines.append((name, rx, arg, kinds, scope, e))
    calls = []
    for path in sources:
        raw, code = stripped_source(root, path)
        present = [r for r in routines if r[0].split("::")[-1].split(".")[-1].split("(")[0] in code or
                   "KR_Kit" in r[0]]
        if not present:
            continue
        funcs = functions_of(path, code)
        for f in funcs:
            body = code[f.body_start:f.end]
            for name, rx, arg, kinds, scope, owner in present:
                if scope and not any(path == sc or path.startswith(sc.rstrip("/") + "/") for sc in scope):
                    continue
                for m in rx.finditer(body):
                    # a declaration or the routine's own definition is no call
                    before = body[:m.start()].rstrip()
                    if owner is not None and f.name.split("::")[-1] == name.split("::")[-1] and \
                            owner.path == path:
                        continue
                    if re.search(r"(?:\b(?:int|void|bool|auto|BOOL|LRESULT|__int64)\s*\*?)$", before):
                        continue
                    open_at = f.body_start + m.end() - 1
                    close = match_paren(code, open_at)
                    args = split_args(code[open_at + 1:close - 1])
                    line = line_of(code, f.body_start + m.start())
                    if arg is not None:
                        if arg >= len(args):
                            continue  # another routine of the same name
                        ks, ok = resolve_kind(args[arg], path, consts)
                    elif kinds:
                        ks, ok = set(kinds), True
                    else:
                        ks, ok = set(), False
                        for hm in re.finditer(r"\bnFunNo\s*=\s*([^;]+);", body):
                            k2, ok2 = resolve_kind(hm.group(1), path, consts)
                            ks |= k2
                            ok = ok2 if not ks - k2 else (ok and ok2)
                        if not ks:
                            ok = False
                    if owner is not None:
                        owner.used = True
                    calls.append((path, f.name, line, name, ks, ok))
    return calls


# The trade layer's send routines named without a call: a pointer to one would send unseen. Only the engines'
# kit holds them (its KR_Kit() calls are followed above).
ESCAPE_RE = re.compile(r"(?<![\w.>])(KR_SendRequest|KR_ZIVeravSendReqData)\b(?!\s*\()")
ESCAPE_ALLOWED = ("engines/EngineKit/",)
MACRO_RE = re.compile(r"\b(?:KR_SendRequest|ZIVeravSendReqData|OnReqData|SendRequest)\b")


def check_escapes(root, sources):
    faults = []
    for path in sources:
        if path.startswith(ESCAPE_ALLOWED):
            continue
        raw, code = stripped_source(root, path)
        for m in ESCAPE_RE.finditer(code):
            faults.append("%s:%d: %s taken without a call: a send the check cannot follow" % (
                path, line_of(code, m.start()), m.group(1)))
        for n, text in enumerate(raw.split("\n"), 1):
            if text.lstrip().startswith("#") and MACRO_RE.search(text):
                faults.append("%s:%d: a macro holds a send: a send the check cannot follow" % (path, n))
    return faults


TEST_RE = re.compile(r"\bTEST(?:_F|_P)?\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)")
TEST_NAME_RE = re.compile(r"\b([A-Z]\w*)\.([A-Z]\w*)\b")


def known_tests(root):
    """Every GoogleTest case of the tree's tests folders, as "Suite.Name"."""
    names = set()
    for top in SCAN_TOPS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = [d for d in dirnames if not d.startswith(".")]
            if "/tests" not in dirpath.replace(os.sep, "/") + "/":
                continue
            for f in filenames:
                if f.endswith(SOURCE_EXT):
                    text = open(os.path.join(dirpath, f), encoding="utf-8", errors="replace").read()
                    names.update("%s.%s" % m.groups() for m in TEST_RE.finditer(text))
    return names


def check_parses(root, files):
    faults = []
    for path in sorted(files):
        full = os.path.join(root, path)
        if not os.path.isfile(full):
            continue
        raw, code = stripped_source(root, path)
        raw_lines = raw.split("\n")
        for idx, line in enumerate(code.split("\n")):
            for m in PARSE_RE.finditer(line):
                here = raw_lines[idx] if idx < len(raw_lines) else ""
                above = raw_lines[idx - 1] if idx > 0 else ""
                if MARKER in here or (MARKER in above and above.strip().startswith("//")):
                    why = (here if MARKER in here else above).split(MARKER, 1)[1].strip()
                    if why:
                        continue
                    faults.append("%s:%d: %s: the marker says no why" % (path, idx + 1, m.group(1)))
                    continue
                faults.append("%s:%d: %s in a file the order senders' list names, without \"// %s <why>\""
                              % (path, idx + 1, m.group(1), MARKER))
    return faults


SELF_SOURCES = {
    "windows/Demo/src/Demo.cpp": """#include "Demo.h"
namespace {
const int kOrderFun = 110200;
}  // namespace

void CDemo::Listed(char* rows) {
  // the confirmed rows
  KR_SendRequest(m_hWnd, kOrderFun, 1038, m_nServer, rows, 1, nullptr, 0, nullptr, 0);
}

void CDemo::Refresh(char* rows) { KR_SendRequest(m_hWnd, 110302, 1038, m_nServer, rows, 1, nullptr, 0, nullptr, 0); }

int CDemo::Passed(int kind, char* rows) { return KrDemoSend(m_hWnd, kind, rows); }

int CDemo::Setting(const char* text) {
  return atoi(text);  // reads-no-entry: the window's own setting text
}
@ENTRY@
""",
    "windows/Demo/src/Other.cpp": """#include "Demo.h"
void CDemoOther::Cancel(char* rows) {
  @CALL@
}
""",
}


def self_test():
    """The check fed a small tree: an unlisted sender, an unmarked parse, a routine's caller, a stale entry."""
    import contextlib
    import io
    import shutil
    import tempfile
    fields = "window: demo\nrows: Listed\nquestion: none\nparse: none\ntest: none\n"
    table_base = ("sender windows/Demo/src/Demo.cpp CDemo::Listed\nkinds: 110200\n" + fields + "\n"
                  "routine windows/Demo/src/Demo.cpp CDemo::Passed\nvia: KrDemoSend kind-arg 2\n\n")
    cases = [
        # name, call in Other.cpp, extra code in Demo.cpp, extra table text, expected rc, expected in output
        ("a listed sender and a marked parse pass", "", "", "", 0, "1 listed, 0 unlisted, 0 unmarked parses"),
        ("a marker on the comment line above passes", "",
         "int CDemo::Level(const char* t) {\n  // reads-no-entry: the level of the window's own file\n"
         "  return atoi(t);\n}", "", 0, "1 listed, 0 unlisted, 0 unmarked parses"),
        ("an unlisted sender fails", "KR_SendRequest(m_hWnd, 140201, 1038, 1, rows, 1, nullptr, 0, nullptr, 0);",
         "", "", 1, "unlisted sender CDemoOther::Cancel: sends 140201"),
        ("a sender through a routine fails", "KrDemoSend(m_hWnd, 110201, rows);", "", "", 1,
         "unlisted sender CDemoOther::Cancel: sends 110201"),
        ("a sender whose kind cannot be read fails", "KR_ZIVeravSendReqData(1, head, rows);", "", "", 1,
         "kind the check cannot read"),
        ("a listed sender through a routine passes", "KrDemoSend(m_hWnd, 110201, rows);", "",
         "sender windows/Demo/src/Other.cpp CDemoOther::Cancel\nkinds: 110201\n" + fields + "\n", 0,
         "2 listed, 0 unlisted, 0 unmarked parses"),
        ("a sender of a kind its entry does not name fails", "KrDemoSend(m_hWnd, 110201, rows);", "",
         "sender windows/Demo/src/Other.cpp CDemoOther::Cancel\nkinds: 110200\n" + fields + "\n", 1,
         "sends 110201, which its kinds line does not name"),
        ("a sender without its question line fails", "", "", "sender windows/Demo/src/Demo.cpp CDemo::Refresh\n"
         "kinds: 110302\nwindow: demo\nrows: x\nparse: none\ntest: none\n\n", 1, "without its question line"),
        ("a send through a kept kit fails", "const KR_EngineCalls& kit = KR_Kit(); kit.SendRequest(m_hWnd, 140200, 1, 1,"
         " rows, 1, nullptr, 0, nullptr, 0);", "", "", 1, "unlisted sender CDemoOther::Cancel: sends 140200"),
        ("a send in a constructor with braced initializers is found", "", "CDemoInit::CDemoInit(char* rows) : m_a{1},"
         " m_b{2} {\n  KR_SendRequest(m_hWnd, 110201, 1, 1, rows, 1, nullptr, 0, nullptr, 0);\n}", "", 1,
         "unlisted sender CDemoInit::CDemoInit: sends 110201"),
        ("a pointer to the send routine fails", "auto f = &KR_SendRequest;", "", "", 1, "taken without a call"),
        ("a macro that sends fails", "", "#define DEMO_SEND(r) KR_SendRequest(0, 140200, 0, 1, r, 1, 0, 0, 0, 0)", "",
         1, "a macro holds a send"),
        ("an unmarked parse in a listed file fails", "",
         "int CDemo::Quantity(const char* t) { return (int)strtoll(t, nullptr, 10); }", "", 1,
         "windows/Demo/src/Demo.cpp:18: strtoll in a file"),
        ("a test the tree does not hold fails", "", "", "sender windows/Demo/src/Demo.cpp CDemo::Refresh\n"
         "kinds: 110302\nwindow: demo\nrows: x\nquestion: none\nparse: none\ntest: DemoTest.Missing\n\n", 1,
         "names the test DemoTest.Missing, which the tree does not hold"),
        ("a stale entry fails", "", "", "sender windows/Demo/src/Demo.cpp CDemo::Gone\nkinds: 110200\n" + fields +
         "\n", 1, "a stale entry"),
    ]
    failed = 0
    for name, call, extra, table_extra, rc_want, text in cases:
        tmp = tempfile.mkdtemp()
        try:
            for rel, body in SELF_SOURCES.items():
                full = os.path.join(tmp, rel)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as fh:
                    fh.write(body.replace("@ENTRY@", extra).replace("@CALL@", call))
            table = os.path.join(tmp, "senders.txt")
            with open(table, "w", encoding="utf-8") as fh:
                fh.write(table_base + table_extra)
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                rc = main(["--root", tmp, "--table", table])
            if rc != rc_want or text not in out.getvalue():
                failed += 1
                print("order senders' self-test FAILED: %s (exit %d)\n%s" % (name, rc, out.getvalue()))
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
    print("order senders' self-test: %d held, %d failed" % (len(cases) - failed, failed))
    return 1 if failed else 0


def print_note(table):
    """The list's senders as one Markdown table, for a closing note."""
    entries, errors = read_table(table)
    for line in errors:
        print(line)
    cell = lambda t: " ".join(t.split()).replace("|", "/")
    print("| window | sender (file, function) | kinds | rows built | question | parse | test |")
    print("|---|---|---|---|---|---|---|")
    for e in entries:
        if e.kind != "sender":
            continue
        f = e.fields
        print("| %s | `%s` `%s` | %s | %s | %s | %s | %s |" % (
            cell(f.get("window", "")), e.path, e.func, cell(f.get("kinds", "")), cell(f.get("rows", "")),
            cell(f.get("question", "")), cell(f.get("parse", "")), cell(f.get("test", ""))))
    return 1 if errors else 0


def main(argv=None):
    ap = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--root", default=os.path.dirname(here))
    ap.add_argument("--table", default=None)
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--self-test", action="store_true")
    ap.add_argument("--note", action="store_true")
    a = ap.parse_args(argv)
    if a.self_test:
        return self_test()
    if a.note:
        return print_note(a.table or os.path.join(a.root, "scripts", "order-senders.txt"))
    root = a.root
    table = a.table or os.path.join(root, "scripts", "order-senders.txt")
    if not os.path.isfile(table):
        print("order senders: FAILED, no list at %s" % table)
        return 1
    entries, faults = read_table(table)
    for e in entries:
        if not os.path.isfile(os.path.join(root, e.path)):
            faults.append("%s:%d: %s names %s, which is not in the tree" % (table, e.lineno, e.kind, e.path))
        if e.kind == "queries" and not e.fields.get("why"):
            faults.append("%s:%d: queries entry %s without why" % (table, e.lineno, e.func))
        if e.kind == "sender":
            for key in SENDER_FIELDS:
                if not e.fields.get(key):
                    faults.append("%s:%d: sender %s without its %s line" % (table, e.lineno, e.func, key))
    tests = known_tests(root)
    for e in entries:
        for m in TEST_NAME_RE.finditer(e.fields.get("test", "")):
            if "%s.%s" % m.groups() not in tests:
                faults.append("%s:%d: %s %s names the test %s.%s, which the tree does not hold" % (
                    os.path.relpath(table, root), e.lineno, e.kind, e.func, m.group(1), m.group(2)))
    add_journal_kinds(root)
    consts = read_constants(root)
    sources = list_sources(root, SCAN_TOPS)
    calls = find_calls(root, sources, entries, consts)
    escapes = check_escapes(root, sources)
    by_key = {(e.path, e.func): e for e in entries}
    unlisted = 0
    seen_unlisted = set()
    for path, func, line, routine, kinds, ok in calls:
        order = sorted(k for k in kinds if k in ORDER_KINDS)
        if a.list:
            print("%s:%d: %s -> %s kinds %s%s" % (path, line, func, routine,
                                                   ",".join(str(k) for k in sorted(kinds)) or "?",
                                                   "" if ok else " (not all read)"))
        e = by_key.get((path, func))
        if order:
            if e is not None and e.kind in ("sender", "routine"):
                e.used = True
                named = {int(k) for k in re.findall(r"\d{6}", e.fields.get("kinds", ""))}
                if e.kind == "sender" and set(order) - named:
                    faults.append("%s:%d: sender %s sends %s, which its kinds line does not name" % (
                        path, line, func, ", ".join(str(k) for k in sorted(set(order) - named))))
                continue
            why = "sends %s" % ", ".join("%d %s" % (k, ORDER_KINDS[k]) for k in order)
        elif not ok:
            if e is not None:
                e.used = True
                continue
            why = "sends a kind the check cannot read (%s)" % (",".join(str(k) for k in sorted(kinds)) or "none")
        else:
            if e is not None:
                e.used = True
            continue
        if (path, func, line) in seen_unlisted:
            continue
        seen_unlisted.add((path, func, line))
        unlisted += 1
        faults.append("%s:%d: unlisted sender %s: %s through %s; name it in %s" % (
            path, line, func, why, routine, os.path.relpath(table, root)))
    unlisted += len(escapes)
    faults.extend(escapes)
    for e in entries:
        if not e.used:
            faults.append("%s:%d: %s %s %s sends nothing the check finds: a stale entry" % (
                os.path.relpath(table, root), e.lineno, e.kind, e.path, e.func))
    parse_files = set()
    for e in entries:
        if e.kind in ("sender", "routine"):
            parse_files.add(e.path)
            for f in re.split(r"[\s,]+", e.fields.get("files", "")):
                if f:
                    parse_files.add(f)
    for f in sorted(parse_files):
        if not os.path.isfile(os.path.join(root, f)):
            faults.append("%s: a file the list names is not in the tree: %s" % (os.path.relpath(table, root), f))
    parse_faults = check_parses(root, parse_files)
    for line in faults + parse_faults:
        print(line)
    listed = sum(1 for e in entries if e.kind == "sender")
    other = len(faults) - unlisted
    print("order senders: %d listed, %d unlisted, %d unmarked parses%s" % (
        listed, unlisted, len(parse_faults), ", %d list faults" % other if other else ""))
    return 1 if faults or parse_faults else 0


if __name__ == "__main__":
    sys.exit(main())
