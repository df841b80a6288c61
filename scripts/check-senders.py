#!/usr/bin/env python3
"""The order senders' check: every function of the program that sends an order-class request, or reaches one
that does, is named in scripts/order-senders.txt, and no library holding a sender reads a number with the
loose C and C++ parses.

Every program folder is read (every top folder but build, cmake, docs and scripts, a new one included; tests,
test kits, fuzz targets and benchmarks left out). Not read: EXEMPT_FOLDERS (the test peer, the engines' kit that
points its table at the send routines) and EXEMPT_FUNCTIONS (the send routines themselves, whose kind is read at
each call of them).

A send is a call of the trade layer's routines: KR_SendRequest(wnd, kind, ...), any object's .SendRequest (the
engines' kit table), KR_ZIVeravSendReqData / .ZIVeravSendReqData and .OnReqData (the kind in the head's
nFunNo). A routine named without a call (a pointer kept from the kit or taken of the routine) and a macro
holding one are sends whose kind cannot be read. The check then follows calls: a function that calls a sending
function, or takes it without a call (a member-function pointer, std::bind into a std::function, a lambda
holding it), sends what it sends. A call is matched to the function by its class (the caller's own class and
those it derives from, the declared class of the object it is called on) and by the libraries the caller's
library includes. A function whose kind is its parameter passes it on: its callers send what they give it, and
it sends all they give.

A kind is read from the declarations of the function it is in (its own locals, brace and digit-separated
numbers included), then from constants outside any function (#define, const or constexpr, enumerators) of its
file, its library or the tree when they give one value; a member of its class by every write of it in that
class and its kin (a constructor's parameter followed to what its callers pass, a base constructor's
included). Anything else (a parameter pack, a field of another object, a value no write gives) cannot be read.

Every function that sends an order-class kind must be a "sender" entry with every field (window, kinds, rows,
question, parse, test; a field that only defers to others is refused) naming those kinds; every function whose
kind cannot be read must be listed (a sender, or "queries" with a why). An entry that sends nothing is stale.

In every source and header of a library that holds a sender, every number parse (the ato*, _tto*, _wto*
families, str/wcs/_tcs to* conversions, every *scanf*, std::sto*, from_chars, StrToInt*, a stream's >> and a
macro around any of them) fails the check unless the line, or the comment line above it, carries
"reads-no-entry: <why>": the strict readers (KrOrderPrice, KrOrderQuantity, KrSignedDecimal, krstock::OrderPrice,
krstock::OrderQuantity, krservice::MoneyCents) read what a trader typed.

Prints one line of result, "order senders: N listed, N unlisted, N unmarked parses" (and one line per fault
before it); exits 1 on any fault. Usage: scripts/check-senders.py [--root DIR] [--table FILE] [--list]
(--list prints every sending function with what it calls and its kinds; --note prints the senders as one
Markdown table; --self-test runs the check on a small tree, clean and with each hurried edit of SELF_EDITS).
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



# Folders of the tree that hold no program: the scripts, the build's own files and this documentation.
NOT_PROGRAM = {"build", "cmake", "docs", "scripts"}
# Folders the check does not read, each with its reason.
EXEMPT_FOLDERS = {
    "peer/": "the test peer plays the broker's servers: it answers requests and sends none of the program's",
    "engines/EngineKit/": "the engines' kit points its table at the send routines; a call through the table is "
                          "followed where it is made (KR_Kit().SendRequest and any kept pointer to it)",
}
KIT_FOLDER = "engines/EngineKit/"
# The implementations of the send routines themselves: their kind is their caller's, read at each call.
EXEMPT_FUNCTIONS = {
    ("tradedata/TradePipe/src/TradePipe.cpp", "KR_SendRequest"): "the trade pipe's send routine",
    ("tradedata/AccountStore/src/Registry.cpp", "KR_ZIVeravSendReqData"): "the trade data layer's send routine",
    ("transport/WireClient/src/ReqDataApi.cpp", "CKR_ReqDataApi::OnReqData"): "the transport's send routine",
    ("tradedata/AccountStore/src/ZIVeravServe.cpp", "CKR_TradeLinkImpl::Send"):
        "the trade link under the trade data layer's send routine: it passes the head it is given",
}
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


# ---------------------------------------------------------------------------------------------- the tree

def program_sources(root):
    """Every program source of the tree: each top folder's (a new one included), tests, test kits, fuzz
    targets and benchmarks left out, and the folders EXEMPT names."""
    tops = sorted(d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)) and not d.startswith(".")
                  and d not in NOT_PROGRAM)
    return [f for f in list_sources(root, tops) if not any(f.startswith(x) for x in EXEMPT_FOLDERS)]


class Func:
    def __init__(self, path, fn, code):
        self.path, self.code = path, code
        self.name = fn.name
        parts = fn.name.split("::")
        self.base = parts[-1]
        self.owner = parts[-2] if len(parts) > 1 else None
        self.lib = library_of(path)
        self.start, self.body_start, self.end = fn.start, fn.body_start, fn.end
        self.params, self.pack, self.scan_from = [], None, fn.body_start
        header = code[fn.start:fn.body_start]
        m = None
        for m2 in NAME_CALL.finditer(header):
            if re.sub(r"\s+", "", m2.group(1)).split("::")[-1] not in ATTRIBUTE_CALLS | KEYWORDS:
                m = m2
                break
        lam = re.search(r"\]\s*\(", header)
        if lam and "=" in header[:lam.start()]:
            open_at = lam.end() - 1
        elif m:
            open_at = m.end() - 1
        else:
            open_at = None
        if open_at is not None:
            close = match_paren(header, open_at)
            for p in split_args(header[open_at + 1:close - 1]):
                p = p.split("=")[0].strip()
                ids = re.findall(r"[A-Za-z_]\w*", p)
                name = ids[-1] if ids else ""
                if "..." in p:
                    self.pack = name
                self.params.append(name)
            # a constructor's initializer list takes part in what it calls
            self.scan_from = fn.start + close
        self.mention_text = code[self.scan_from:fn.end]

    def where(self, offset):
        return "%s:%d" % (self.path, line_of(self.code, offset))


class Tree:
    def __init__(self, root, sources):
        self.root = root
        self.funcs = []
        self.by_file = {}
        self.consts = {}  # name -> {file: {values}}
        self.bases = {}   # class -> set of base classes
        self.lib_uses = {}  # library -> libraries whose headers it includes (closed)
        self.methods = {}  # class -> set of method names
        self.kit = {}     # engine kit field -> function names it is pointed at
        self.classes = set()
        self.class_text = {}
        self.class_lib = {}
        headers_of = {}
        includes = {}
        for path in sources:
            raw, code = stripped_source(root, path)
            fs = [Func(path, f, code) for f in functions_of(path, code)]
            self.by_file[path] = fs
            self.funcs.extend(fs)
            for f in fs:
                if f.owner:
                    self.methods.setdefault(f.owner, set()).add(f.base)
            self.read_constants(path, raw, code, fs)
            for m in re.finditer(r"\b(?:class|struct)\s+(?:\w+\s+)*?([A-Za-z_]\w*)\s*(?:final\s*)?:(?!:)\s*([^{;]+)\{",
                                 code):
                for b in m.group(2).split(","):
                    ids = [x for x in re.findall(r"[A-Za-z_]\w*", re.sub(r"<[^<>]*>", "", b))
                           if x not in ("public", "private", "protected", "virtual")]
                    if ids:
                        self.bases.setdefault(m.group(1), set()).add(ids[-1])
            for m in re.finditer(r"\b(?:class|struct)\s+(?:\w+\s+)*?([A-Za-z_]\w*)\s*(?:final\s*)?(?::[^{;]*)?\{",
                                 code):
                self.classes.add(m.group(1))
                self.class_lib.setdefault(m.group(1), library_of(path))
                self.class_text.setdefault(m.group(1), code[m.start():match_paren(code, m.end() - 1)])
            lib = library_of(path)
            if path.endswith((".h", ".hpp", ".hh", ".inl")):
                headers_of.setdefault(os.path.basename(path).lower(), set()).add(lib)
            for m in re.finditer(r'(?m)^\s*#\s*include\s*[<"]([^>"]+)[>"]', raw):
                includes.setdefault(lib, set()).add(os.path.basename(m.group(1)).lower())
            if path.startswith(KIT_FOLDER) or "KR_EngineCalls" in code:
                for m in re.finditer(r"\b\w+\s*\.\s*(\w+)\s*=\s*(?:static_cast\s*<[^>]*>\s*\(\s*)?(\w+)", code):
                    self.kit.setdefault(m.group(1), set()).add(m.group(2))
        for lib, incs in includes.items():
            self.lib_uses[lib] = {l for h in incs for l in headers_of.get(h, ())} | {lib}
        changed = True
        while changed:  # a library uses what the libraries it includes use
            changed = False
            for lib, uses in self.lib_uses.items():
                more = set().union(*[self.lib_uses.get(u, set()) for u in uses]) - uses
                if more:
                    uses |= more
                    changed = True
        self.index = {}
        for i, f in enumerate(self.funcs):
            for ident in set(re.findall(r"[A-Za-z_]\w*", f.mention_text)):
                self.index.setdefault(ident, []).append(f)
        self.member_writers = {}
        for f in self.funcs:
            if f.owner in self.classes:
                for ident in set(re.findall(r"(?<![\w.>])([A-Za-z_]\w*)\s*(?:=(?!=)|[({])", f.mention_text)):
                    self.member_writers.setdefault(ident, []).append(f)
        self.by_name = {}
        for f in self.funcs:
            self.by_name.setdefault(f.base, []).append(f)

    def read_constants(self, path, raw, code, fs):
        """Names given a number once and for all outside function bodies: #define, const or constexpr
        declarations, enumerators."""
        out = list(code)
        for f in fs:
            if f.name == "<init>" or "(" not in code[f.start:f.body_start]:
                continue  # a braced initializer of a name outside any function: a declaration to read
            for k in range(f.body_start, min(f.end + 1, len(out))):
                if out[k] != "\n":
                    out[k] = " "
        outer = "".join(out)
        found = []
        for m in DEFINE_RE.finditer(raw):
            found.append((m.group(1), m.group(2)))
        for m in CONST_DECL_RE.finditer(outer):
            found.append((m.group(1), m.group(2)))
        for m in re.finditer(r"\benum\b[^;{}]*\{([^{}]*)\}", outer):
            for e in re.finditer(r"\b([A-Za-z_]\w*)\s*=\s*(" + NUM + r")\b", m.group(1)):
                found.append((e.group(1), e.group(2)))
        for name, num in found:
            self.consts.setdefault(name, {}).setdefault(path, set()).add(number(num))

    def related(self, caller, callee):
        return callee.lib in self.lib_uses.get(caller.lib, {caller.lib})

    def class_has(self, cls, name, seen=None):
        seen = seen or set()
        if cls in seen:
            return False
        seen.add(cls)
        if name in self.methods.get(cls, ()):
            return True
        return any(self.class_has(b, name, seen) for b in self.bases.get(cls, ()))

    def derives(self, cls, base, seen=None):
        seen = seen or set()
        if cls == base:
            return True
        if cls in seen:
            return False
        seen.add(cls)
        return any(self.derives(b, base, seen) for b in self.bases.get(cls, ()))


NUM = r"\d[\d']*"


def number(text):
    return int(text.replace("'", ""))


CONST_DECL_RE = re.compile(r"\b(?:const|constexpr)\b[^;{}()=]*?\b([A-Za-z_]\w*)\s*(?:\[\s*\])?\s*(?:=\s*|\{\s*|\(\s*)"
                           r"(" + NUM + r")\s*[})]?\s*[;,]")
DEFINE_RE = re.compile(r"^\s*#\s*define\s+([A-Za-z_]\w*)\s+\(?\s*(" + NUM + r")\s*\)?\s*$", re.M)
IDENT_RE = re.compile(r"(?:[A-Za-z_]\w*\s*(?:::|\.|->)\s*)*[A-Za-z_]\w*(?:\s*\.\.\.)?|\d[\d']*")
NOISE = {"static_cast", "int", "UINT", "long", "unsigned", "const", "true", "false", "nullptr", "int32_t",
         "int64_t", "__int64", "size_t", "short", "uint32_t", "DWORD", "LONG"}


class Kinds:
    """What a kind expression, or a function, sends: numbers, parameters it passes on, and why a part cannot
    be read."""
    def __init__(self):
        self.kinds, self.params, self.unread = set(), set(), []

    def add(self, other):
        self.kinds |= other.kinds
        self.params |= other.params
        for u in other.unread:
            if u not in self.unread:
                self.unread.append(u)
        return self


def top_level(text, hit):
    """The first index of text outside brackets where hit(text, index) holds; -1 when there is none."""
    depth = 0
    for idx, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0 and hit(text, idx):
            return idx
    return -1


class Resolver:
    def __init__(self, tree):
        self.tree = tree
        self.member_cache = {}
        self.param_cache = {}

    def const(self, name, f):
        seen = self.tree.consts.get(name)
        if not seen:
            return None
        for values in (seen.get(f.path, set()),
                       set().union(*[v for p, v in seen.items() if library_of(p) == f.lib]),
                       set().union(*seen.values())):
            if len(values) == 1:
                return next(iter(values))
            if len(values) > 1:
                return None
        return None

    def expr(self, e, f, depth=0):
        """The kinds an argument expression of f can take."""
        out = Kinds()
        e = e.strip()
        if depth > 6:
            out.unread.append("%s (read too deep)" % e)
            return out
        q = top_level(e, lambda t, i: t[i] == "?")
        if q >= 0:
            rest = e[q + 1:]
            colon = top_level(rest, lambda t, i: t[i] == ":" and t[i:i + 2] != "::" and (i == 0 or t[i - 1] != ":"))
            if colon >= 0:
                out.add(self.expr(rest[:colon], f, depth))
                out.add(self.expr(rest[colon + 1:], f, depth))
                return out
        tokens = [re.sub(r"\s+", "", t) for t in IDENT_RE.findall(e)]
        tokens = [t for t in tokens if t not in NOISE]
        if not tokens:
            out.unread.append(e or "nothing")
            return out
        for t in tokens:
            if t[0].isdigit():
                out.kinds.add(number(t))
            else:
                out.add(self.name(t, f, depth))
        return out

    def name(self, t, f, depth):
        out = Kinds()
        if t.endswith("..."):
            out.unread.append("%s (a parameter pack passed on)" % t)
            return out
        member = None
        if t.startswith("this->"):
            member = t[6:]
        elif "." in t or "->" in t:
            out.unread.append("%s (a field of an object)" % t)
            return out
        if member is None:
            base = t.split("::")[-1]
            if "::" not in t:
                if base == f.pack:
                    out.unread.append("%s (a parameter pack passed on)" % t)
                    return out
                if base in f.params:
                    out.params.add(f.params.index(base))
                    return out
                writes = self.local_writes(base, f)
                if writes:
                    for w in writes:
                        out.add(self.expr(w, f, depth + 1))
                    return out
            v = self.const(base, f)
            if v is not None:
                out.kinds.add(v)
                return out
            if f.owner and (base.startswith("m_") or base in self.member_names(f.owner)):
                member = base
            else:
                out.unread.append(t)
                return out
        return out.add(self.member(member, f, depth))

    def member_names(self, cls):
        return set()

    def local_writes(self, name, f):
        body = f.code[f.body_start:f.end]
        found = []
        for m in re.finditer(r"(?<![\w.>:])" + re.escape(name) + r"\s*(?:=(?!=)\s*([^;{}]+?)\s*[;)]|"
                             r"\{\s*([^{};]*?)\s*\}|\(\s*([^();]*)\)\s*;)", body):
            if m.group(3) is not None:
                # "int k(110201);" is a declaration; "Call(k);" is not
                before = body[:m.start()].rstrip()
                if not re.search(r"[\w>*&]$", before) or re.search(r"\b(?:return|case)$", before):
                    continue
            found.append(next(g for g in m.groups() if g is not None))
        return found

    def member(self, mname, f, depth):
        """The values a member of f's class takes: every write of it in the functions of that class and of the
        classes it derives from or that derive from it (a constructor's parameter followed to what its
        callers pass), and its initializer in the class."""
        cls = f.owner if f.owner in self.tree.classes else None
        key = (cls, mname)
        if key in self.member_cache:
            cached = self.member_cache[key]
            if cached is None:
                k = Kinds()
                k.unread.append("%s (written from itself)" % mname)
                return k
            return cached
        out = Kinds()
        if cls is None:
            out.unread.append("%s (a member of no class the check reads)" % mname)
            return out
        self.member_cache[key] = None
        pat = re.compile(r"(?<![\w.>])(?:this\s*->\s*)?" + re.escape(mname) +
                         r"\s*(?:=(?!=)\s*([^;{}]+?)\s*;|\{\s*([^{};]*?)\s*\}|\(\s*([^();]*)\)\s*[,{])")
        tree = self.tree
        kin = lambda c: c is not None and (tree.derives(c, cls) or tree.derives(cls, c))
        found = False
        for c in sorted(x for x in tree.classes if kin(x)):
            body = tree.class_text.get(c, "")
            for m in pat.finditer(body):
                if m.group(3) is not None:
                    continue
                sub = self.expr(next(g for g in m.groups() if g is not None), f, depth + 1)
                sub.params = set()
                out.add(sub)
                found = True
        for host in tree.member_writers.get(mname, ()):
            if not kin(host.owner):
                continue
            text = host.mention_text
            for m in pat.finditer(text):
                if m.group(3) is not None and not re.search(r"[:,]\s*$", text[:m.start()]):
                    continue  # a call, not an initializer of a constructor's list
                out.add(self.followed(next(g for g in m.groups() if g is not None), host, depth + 1))
                found = True
        if not found:
            out.unread.append("%s (a member the check finds no write of)" % mname)
        self.member_cache[key] = out
        return out

    def followed(self, e, f, depth):
        """The kinds of an expression of f, a parameter of f followed to what f's callers pass."""
        sub = self.expr(e, f, depth)
        for q in sorted(sub.params):
            sub.add(self.param_values(f, q, depth))
        sub.params = set()
        return sub

    def param_values(self, g, p, depth):
        """What the callers of g pass as its parameter p (a constructor's: the class named with arguments)."""
        key = (g.path, g.name, p)
        if key in self.param_cache:
            return self.param_cache[key] or Kinds()
        self.param_cache[key] = None
        out = Kinds()
        found = False
        for caller in self.tree.index.get(g.base, []):
            text = caller.mention_text
            for m in re.finditer(r"(?<![\w])" + re.escape(g.base) + r"\s*(?:<[^<>;]*>\s*)?([({])", text):
                if re.search(r"\b(?:public|private|protected|virtual|class|struct)\s*$|~\s*$", text[:m.start()]):
                    continue  # a base class named in a class's head, or a destructor
                args = split_args(text[m.end():match_paren(text, m.end() - 1) - 1])
                if p < len(args):
                    out.add(self.followed(args[p], caller, depth + 1))
                    found = True
        if not found:
            out.unread.append("%s's parameter %s, which no caller the check finds passes" % (
                g.name, g.params[p] if p < len(g.params) else p))
        self.param_cache[key] = out
        return out


# The trade layer's send routines and the kit table's fields that point at them: (name, call pattern, kind
# argument index, or None when the kind is in the head's nFunNo)
BASE_ROUTINES = [
    ("KR_SendRequest", re.compile(r"(?<![\w.>:])(?:::\s*)?KR_SendRequest\s*\("), 1),
    ("KR_Kit().SendRequest", re.compile(r"(?:\.|->)\s*SendRequest\s*\("), 1),
    ("KR_ZIVeravSendReqData", re.compile(r"(?<![\w.>:])(?:::\s*)?KR_ZIVeravSendReqData\s*\("), None),
    ("KR_Kit().ZIVeravSendReqData", re.compile(r"(?:\.|->)\s*ZIVeravSendReqData\s*\("), None),
    ("OnReqData", re.compile(r"(?:\.|->)\s*OnReqData\s*\("), None),
]
# The builders of a request head and the argument that is its kind (nFunNo): a send whose head one of them
# builds in the same function sends that argument.
HEAD_BUILDERS = {"BuildTradeRequestHead": 1, "KR_ArbRequestHead": 1}
# The routines named without a call: a pointer to one sends unseen.
ESCAPE_RE = re.compile(r"(?<![\w])(KR_SendRequest|KR_ZIVeravSendReqData)\b(?!\s*\()|"
                       r"(?:\.|->)\s*(SendRequest|ZIVeravSendReqData|OnReqData)\b(?!\s*\()")
MACRO_RE = re.compile(r"\b(?:KR_SendRequest|ZIVeravSendReqData|OnReqData|SendRequest)\b")


class Site:
    def __init__(self, kind, target, args, offset):
        self.kind, self.target, self.args, self.offset = kind, target, args, offset


def base_sites(f, resolver):
    """The calls of the send routines in f, each with the kinds it sends."""
    out = []
    text, at = f.mention_text, f.scan_from
    for name, rx, arg in BASE_ROUTINES:
        for m in rx.finditer(text):
            before = text[:m.start()].rstrip()
            if re.search(r"(?:\b(?:int|void|bool|auto|BOOL|LRESULT|__int64)\s*\*?)$", before):
                continue  # a declaration
            close = match_paren(text, m.end() - 1)
            args = split_args(text[m.end():close - 1])
            if arg is not None:
                if arg >= len(args):
                    k = Kinds()
                    k.unread.append("%s with %d arguments" % (name, len(args)))
                else:
                    k = resolver.expr(args[arg], f)
            else:
                k = Kinds()
                writes = resolver.local_writes("nFunNo", f)
                body = f.code[f.body_start:f.end]
                writes += [w.group(1) for w in re.finditer(r"(?:\.|->)\s*nFunNo\s*=(?!=)\s*([^;]+);", body)]
                for w in writes:
                    k.add(resolver.expr(w, f))
                if not writes:
                    for hb, hb_arg in HEAD_BUILDERS.items():
                        for hm in re.finditer(r"(?<![\w.>:])" + hb + r"\s*\(", text):
                            hargs = split_args(text[hm.end():match_paren(text, hm.end() - 1) - 1])
                            if hb_arg < len(hargs):
                                k.add(resolver.expr(hargs[hb_arg], f))
                                writes.append(hargs[hb_arg])
                if not writes:
                    k.unread.append("the head's nFunNo, which %s does not set" % f.name)
            out.append(Site("base", name, k, at + m.start()))
    for m in ESCAPE_RE.finditer(text):
        k = Kinds()
        k.unread.append("%s taken without a call" % (m.group(1) or m.group(2)))
        out.append(Site("base", m.group(1) or m.group(2), k, at + m.start()))
    return out


def analyse(tree, entries):
    """Every function that sends, directly or through the functions it calls or takes: {Func: (Kinds, sites)},
    with the kinds its parameters are given by its callers."""
    resolver = Resolver(tree)
    listed = {(e.path, e.func): e for e in entries}
    own, sites, summary, callers = {}, {}, {}, {}
    exempt = lambda f: (f.path, f.name) in EXEMPT_FUNCTIONS
    for f in tree.funcs:
        if exempt(f):
            continue
        s = base_sites(f, resolver)
        if s:
            sites[f] = s
    kit_fields = {}
    for field, targets in tree.kit.items():
        for t in targets:
            kit_fields.setdefault(t, set()).add(field)
    pt = {}    # (func, param) -> kinds its callers pass
    links = set()  # ((caller, q), (callee, p)): a caller passes its own parameter on

    def contribution(g, site):
        s = site.target
        k = Kinds()
        e = listed.get((s.path, s.name))
        if e is not None and e.kind == "queries":
            return k
        sm = summary.get(s)
        if sm is None:
            return k
        if site.kind == "call" and s.owner == s.base and sites.get(s) and \
                all(x.kind == "ref" for x in sites[s]):
            # making an object whose constructor only binds its handlers (a worker's task handler, a thread's
            # procedure) arms them: the constructor is listed, what makes the object sends nothing by it
            return k
        k.kinds |= sm.kinds
        if e is not None and e.kind == "sender" and sm.unread and not sm.params:
            # a listed sender whose kind the check cannot read sends what its entry names; one that passes on
            # the kind it is given sends, for each caller, what that caller gives it
            k.kinds |= {int(x) for x in re.findall(r"\b\d{6}\b", e.fields.get("kinds", ""))}
        if site.kind == "ref":
            if sm.params:
                k.unread.append("%s, which sends the kind it is given, taken without a call" % s.name)
            return k
        for p in sorted(sm.params):
            if p < len(site.args):
                a = resolver.expr(site.args[p], g)
                pt.setdefault((s, p), set()).update(a.kinds)
                for q in a.params:
                    links.add(((g, q), (s, p)))
                k.add(a)
        return k

    def compute(g):
        k = Kinds()
        for site in sites.get(g, []):
            if site.kind == "base":
                k.add(site.args)
            else:
                k.add(contribution(g, site))
        return k

    work = list(sites)
    searched = set()
    while work:
        g = work.pop()
        k = compute(g)
        old = summary.get(g)
        if old is not None and old.kinds == k.kinds and old.params == k.params and old.unread == k.unread:
            continue
        summary[g] = k
        for c in callers.get(g, ()):
            work.append(c)
        if g in searched:
            continue
        searched.add(g)
        for name in {g.base} | kit_fields.get(g.base, set()):
            for h in tree.index.get(name, []):
                if h is g or exempt(h):
                    continue
                text = h.mention_text
                for m in re.finditer(r"(?<![\w~])" + re.escape(name) + r"\b(?!\s*::)", text):
                    if not refers(tree, h, g, text, m.start(), name != g.base):
                        continue
                    after = text[m.end():]
                    am = re.match(r"\s*\(", after)
                    if am:
                        open_at = m.end() + am.end() - 1
                        args = split_args(text[open_at + 1:match_paren(text, open_at) - 1])
                        site = Site("call", g, args, h.scan_from + m.start())
                    elif g.owner == g.base:
                        continue  # a class's name as a type: a constructor is never taken without a call
                    else:
                        site = Site("ref", g, [], h.scan_from + m.start())
                    sites.setdefault(h, []).append(site)
                    callers.setdefault(g, set()).add(h)
                    work.append(h)
    changed = True
    while changed:
        changed = False
        for (src, dst) in links:
            more = pt.get(src, set()) - pt.get(dst, set())
            if more:
                pt.setdefault(dst, set()).update(more)
                changed = True
    result = {}
    for g, k in summary.items():
        if not (k.kinds or k.params or k.unread):
            continue
        eff = Kinds().add(k)
        for p in sorted(k.params):
            got = pt.get((g, p))
            if got is None:
                eff.unread.append("%s's parameter %s, which no caller the check finds passes" % (
                    g.name, g.params[p] if p < len(g.params) else p))
            else:
                eff.kinds |= got
        result[g] = (eff, sites.get(g, []))
    return result


def object_type(tree, g, before):
    """The class of the object whose member is named after before ("m_box." -> its declared class), when the
    check can read it: a local, a parameter or a member of g's class; None otherwise."""
    before = before[:-2] if before.endswith("->") else before[:-1]
    before = before.rstrip()
    if before.endswith(")"):
        call = re.search(r"([A-Za-z_]\w*)\s*\(\s*\)$", before)
        return call.group(1) if call and call.group(1) == "KR_Kit" else None
    m = re.search(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?$", before)
    if not m:
        return None
    obj = m.group(1)
    if obj == "this":
        return g.owner
    decl = re.compile(r"\b([A-Za-z_]\w*)\s*(?:<[^<>;]*>\s*)?(?:const\s*)?[*&]*\s*(?:const\s+)?" + re.escape(obj) +
                      r"\s*(?:\[[^\]]*\]\s*)?[;,)=({]")
    places = [g.code[g.start:g.end]]
    if g.owner in tree.class_text:
        places.append(tree.class_text[g.owner])
    places.append(g.code)
    # one of several names a declaration gives ("CGrid m_a, m_b;")
    listed = re.compile(r"\b([A-Za-z_]\w*)[ \t]+[A-Za-z_]\w*(?:[ \t]*,[ \t]*[A-Za-z_]\w*)*?[ \t]*,[ \t]*" +
                        re.escape(obj) + r"[ \t]*[;,]")
    for rx in (decl, listed):
        for text in places:
            for d in rx.finditer(text):
                t = d.group(1)
                if t in ("return", "delete", "const", "auto", "new", "case", "else"):
                    continue
                return t
    return None


def pure_virtual(tree, cls, name):
    """Whether cls declares its method name pure virtual ("virtual ... name(...) ... = 0;")."""
    return re.search(r"\bvirtual\b[^;{}]*\b" + re.escape(name) + r"\s*\([^;{}]*\)[^;{}()]*=\s*0\s*;",
                     tree.class_text.get(cls, "")) is not None


def refers(tree, g, s, text, start, kit_field):
    """Whether the name at text[start:] in g is s: by its class, its library and the classes g's class
    derives from (a member of g's own class of that name hides a free function)."""
    before = text[:start].rstrip()
    if before.endswith("~") or re.search(r"\boperator$", before):
        return False
    qual = re.search(r"([A-Za-z_]\w*)\s*(?:<[^<>;]*>\s*)?::\s*$", before)
    if kit_field:
        return before.endswith((".", "->"))
    if qual:
        q = qual.group(1)
        if s.owner is None:
            return False
        return q == s.owner or (q in tree.classes and tree.derives(q, s.owner)) or \
            s.name.split("::")[:-1] and q in s.name.split("::")[:-1]
    if before.endswith((".", "->")):
        if s.owner is None or s.owner not in tree.classes:
            return False
        held = object_type(tree, g, before)
        if held == "KR_Kit":
            return False  # the engines' kit: its fields are followed as the routines they point at
        if held is not None and held in tree.classes:
            # through a base class of its own library (an interface the library implements); a frame's
            # class calling its windows' handlers is where a trader's input reaches them
            # through an interface whose method is pure virtual, it reaches every class that implements it,
            # in whatever library that class is
            if tree.derives(s.owner, held) and held != s.owner and pure_virtual(tree, held, s.base):
                return True
            if not tree.related(g, s):
                return False  # a class of the same name in a library the caller does not use
            return tree.derives(held, s.owner) or (tree.derives(s.owner, held) and
                                                    tree.class_lib.get(held) == s.lib)
        return tree.related(g, s)
    s_class = s.owner is not None and s.owner in tree.classes
    g_class = g.owner if g.owner in tree.classes else None
    if s_class:
        # a class of the same name in another library is another class
        return g_class is not None and tree.derives(g_class, s.owner) and tree.related(g, s)
    if g_class and s.owner is None and tree.class_has(g_class, s.base):
        return False
    return tree.related(g, s)


# ---------------------------------------------------------------------------------------------- the list

class Entry:
    def __init__(self, kind, path, func, lineno):
        self.kind, self.path, self.func, self.lineno = kind, path, func, lineno
        self.fields = {}
        self.used = False


def read_table(path):
    """The list's entries. A block starts with "sender" or "queries" followed by a file and a function; its
    other lines are "key: text" fields (a field may go on over lines that start with spaces)."""
    entries, errors = [], []
    cur, key = None, None
    with open(path, encoding="utf-8") as fh:
        for lineno, line in enumerate(fh, 1):
            s = line.rstrip("\n")
            if not s.strip() or s.lstrip().startswith("#"):
                key = None if not s.strip() else key
                continue
            m = re.match(r"^(sender|queries)\s+(\S+)\s+(\S+)\s*$", s)
            if m:
                cur = Entry(m.group(1), m.group(2), m.group(3), lineno)
                entries.append(cur)
                key = None
                continue
            m = re.match(r"^\s{0,3}([a-z][a-z-]*):\s?(.*)$", s)
            if m and cur is not None:
                key = m.group(1)
                if key not in FIELDS:
                    errors.append("%s:%d: %s is no field of an entry (%s)" % (path, lineno, key, ", ".join(FIELDS)))
                cur.fields[key] = (cur.fields.get(key, "") + "\n" + m.group(2)).strip()
                continue
            if s.startswith(" ") and cur is not None and key is not None:
                cur.fields[key] = cur.fields[key] + " " + s.strip()
                continue
            errors.append("%s:%d: not an entry line: %s" % (path, lineno, s.strip()))
    return entries, errors


SENDER_FIELDS = ("window", "kinds", "rows", "question", "parse", "test")
FIELDS = SENDER_FIELDS + ("callers", "files", "why")
CALLER_FILE_RE = re.compile(r"^[\w.+-]+(?:/[\w.+-]+)+\.(?:c|cc|cpp|cxx|h|hh|hpp|inl)$")


def chain_of(e, table):
    """The callers a sender entry names on its path ("callers:" lines of "<file> <function>"), and the faults of
    the field's form."""
    tokens = e.fields.get("callers", "").split()
    out, faults = [], []
    where = "%s:%d" % (table, e.lineno)
    if len(tokens) % 2 or any(not CALLER_FILE_RE.match(t) for t in tokens[0::2]):
        faults.append("%s: %s %s: its callers line is not pairs of \"<file> <function>\"" % (where, e.kind, e.func))
        return out, faults
    if tokens and e.kind != "sender":
        faults.append("%s: %s %s names callers: only a sender entry names the path that reaches it" % (
            where, e.kind, e.func))
    for path, func in zip(tokens[0::2], tokens[1::2]):
        out.append((path, func))
    return out, faults
# A field that only hands the matter to someone else says nothing a reader can check.
DEFERRING_RE = re.compile(r"^\W*(?:none\s+of\s+its\s+own|(?:its|the|their)\s+callers?'?s?'?|(?:as|see)\s+(?:its|the)\s+"
                          r"callers?'?s?'?|callers?'?s?'?|n/?a|-+|\?+|tbd|todo)\W*$", re.I)


def entry_faults(e, table, tests):
    out = []
    where = "%s:%d" % (table, e.lineno)
    if e.kind == "queries":
        if len(e.fields.get("why", "").split()) < 4:
            out.append("%s: queries entry %s without a why that names its queries" % (where, e.func))
        return out
    for key in SENDER_FIELDS:
        text = e.fields.get(key, "")
        if not text:
            out.append("%s: sender %s without its %s line" % (where, e.func, key))
        elif key in ("window", "rows", "test") and (DEFERRING_RE.match(text) or len(text.split()) < 2 and key == "rows"):
            out.append("%s: sender %s: its %s line (\"%s\") says nothing of its own" % (where, e.func, key, text))
        elif key in ("question", "parse") and DEFERRING_RE.match(text):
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
    return out


TEST_RE = re.compile(r"\bTEST(?:_F|_P)?\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)")
TEST_NAME_RE = re.compile(r"\b([A-Z]\w*)\.([A-Z]\w*)\b")


def known_tests(root):
    """Every GoogleTest case of the tree's tests folders, as "Suite.Name"."""
    names = set()
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = [d for d in dirnames if not d.startswith(".") and d != "build"]
        if "/tests/" not in dirpath.replace(os.sep, "/") + "/":
            continue
        for f in filenames:
            if f.endswith(SOURCE_EXT):
                text = open(os.path.join(dirpath, f), encoding="utf-8", errors="replace").read()
                names.update("%s.%s" % m.groups() for m in TEST_RE.finditer(text))
    return names


# ---------------------------------------------------------------------------------------------- the parses

MARKER = "reads-no-entry:"
# Every C and C++ number parse: the ato*/_tto*/_wto* family, the *to* conversions of strings, every *scanf*,
# std::sto*, from_chars and the shell's StrToInt*.
PARSE_RE = re.compile(
    r"(?<![\w.>])(?:std\s*::\s*)?("
    r"_?(?:a|w|t|tc|ts|tcs)?to(?:i|l|ll|f|q|d|dbl|flt|ldbl|i64|ui64|u64)(?:_l)?|"
    r"_?(?:str|wcs|tcs|mbs|ts)to(?!k\b|k_)[a-z0-9_]+|"
    r"_?[a-z]*scanf[a-z_]*|"
    r"sto(?:i|l|ll|ul|ull|f|d|ld)|"
    r"from_chars|"
    r"StrToInt[A-Za-z0-9]*|StrToLong[A-Za-z0-9]*|StrToDouble\w*|"
    r"Var(?:I4|I8|R4|R8|UI4|UI8|Cy|Dec)FromStr"
    r")\s*\(")
STREAM_DECL_RE = re.compile(r"\b(?:std\s*::\s*)?(?:w?i?stringstream|w?istream|w?ifstream|w?fstream|w?iostream)\b"
                            r"\s*&?\s*([A-Za-z_]\w*)")
STREAM_TEMP_RE = re.compile(r"\b(?:std\s*::\s*)?(?:w?i?stringstream|w?istringstream)\s*[({][^;]*?[)}]\s*>>|"
                            r"\bstd\s*::\s*w?cin\s*>>")


def parse_faults(root, files):
    """Every unmarked number parse of the files: the calls, the macros that wrap them and a stream's >>."""
    faults = []
    for path in sorted(files):
        raw, code = stripped_source(root, path)
        raw_lines = raw.split("\n")
        code_lines = code.split("\n")
        streams = set(STREAM_DECL_RE.findall(code))
        hits = []
        for idx, line in enumerate(code_lines):
            text = raw_lines[idx] if idx < len(raw_lines) else ""
            if text.lstrip().startswith("#"):
                # a macro's body is blanked in the code: read the raw line without its comment
                line = strip_code(text.lstrip()[1:].split("//")[0])
            for m in PARSE_RE.finditer(line):
                hits.append((idx, m.group(1)))
            if STREAM_TEMP_RE.search(line):
                hits.append((idx, "a stream's >>"))
            for s in streams:
                if re.search(r"(?<![\w.])" + re.escape(s) + r"\s*>>", line):
                    hits.append((idx, "%s >>" % s))
        for idx, what in hits:
            here = raw_lines[idx] if idx < len(raw_lines) else ""
            above = raw_lines[idx - 1] if idx > 0 else ""
            if MARKER in here or (MARKER in above and above.strip().startswith("//")):
                why = (here if MARKER in here else above).split(MARKER, 1)[1].strip()
                if why:
                    continue
                faults.append("%s:%d: %s: the marker says no why" % (path, idx + 1, what))
                continue
            faults.append("%s:%d: %s in a library that sends orders, without \"// %s <why>\"" % (
                path, idx + 1, what, MARKER))
    return faults


# ---------------------------------------------------------------------------------------------- the check

def macro_faults(root, sources):
    faults = []
    for path in sources:
        raw, code = stripped_source(root, path)
        for n, text in enumerate(raw.split("\n"), 1):
            if text.lstrip().startswith("#") and MACRO_RE.search(text.split("//")[0]):
                faults.append("%s:%d: a macro holds a send: a send the check cannot follow" % (path, n))
    return faults


def run(root, table, show_list=False):
    """(faults, unlisted, parse faults, listed) of the tree against the list."""
    rel_table = os.path.relpath(table, root) if table.startswith(root) else table
    entries, faults = read_table(table)
    tests = known_tests(root)
    chained = {}  # (file, function) -> the sender entry whose path names it as a caller
    named = {}
    for e in entries:
        if not os.path.isfile(os.path.join(root, e.path)):
            faults.append("%s:%d: %s names %s, which is not in the tree" % (rel_table, e.lineno, e.kind, e.path))
        faults.extend(entry_faults(e, rel_table, tests))
        e.chain, chain_faults = chain_of(e, rel_table)
        faults.extend(chain_faults)
        e.chain_used = set()
        for key in [(e.path, e.func)] + e.chain:
            if key in named:
                faults.append("%s:%d: %s %s is named twice (its first at line %d)" % (
                    rel_table, e.lineno, key[0], key[1], named[key].lineno))
                continue
            named[key] = e
            if key != (e.path, e.func):
                chained[key] = e
                if not os.path.isfile(os.path.join(root, key[0])):
                    faults.append("%s:%d: sender %s names the caller %s %s, whose file is not in the tree" % (
                        rel_table, e.lineno, e.func, key[0], key[1]))
    add_journal_kinds(root)
    sources = program_sources(root)
    tree = Tree(root, sources)
    result = analyse(tree, entries)
    listed = {(e.path, e.func): e for e in entries}
    unlisted = []
    for g in sorted(result, key=lambda f: (f.path, f.start)):
        k, sites = result[g]
        order = sorted(x for x in k.kinds if x in ORDER_KINDS)
        line = line_of(g.code, g.start if g.start < g.body_start else g.body_start)
        line = line_of(g.code, g.body_start)
        through = sorted({s.target if isinstance(s.target, str) else s.target.name for s in sites})
        if show_list:
            print("%s:%d: %s -> %s kinds %s%s" % (g.path, line, g.name, ", ".join(through),
                                                   ",".join(str(x) for x in sorted(k.kinds)) or "?",
                                                   " (unread: %s)" % "; ".join(k.unread) if k.unread else ""))
        e = listed.get((g.path, g.name))
        via = None
        if e is not None:
            e.used = True
        elif (g.path, g.name) in chained:
            via = chained[(g.path, g.name)]
            if order:
                via.chain_used.add((g.path, g.name))
            e = via
        if order:
            if e is not None and e.kind == "sender":
                kinds = {int(x) for x in re.findall(r"\b\d{6}\b", e.fields.get("kinds", ""))}
                if set(order) - kinds:
                    faults.append("%s:%d: %s %s sends %s, which the kinds line of %s does not name" % (
                        g.path, line, "caller" if via else "sender", g.name,
                        ", ".join(str(x) for x in sorted(set(order) - kinds)),
                        "the sender %s it reaches (%s:%d)" % (via.func, rel_table, via.lineno) if via else "its entry"))
                continue
            why = "sends %s" % ", ".join("%d %s" % (x, ORDER_KINDS[x]) for x in order)
            if e is not None:
                why += " (its entry is a %s entry: a function that sends orders is a sender, with every field)" % e.kind
        elif k.unread:
            if e is not None:
                continue
            why = "sends a kind the check cannot read (%s)" % "; ".join(k.unread[:3])
        else:
            continue
        unlisted.append("%s:%d: unlisted sender %s: %s through %s; name it in %s" % (
            g.path, line, g.name, why, ", ".join(through), rel_table))
    unlisted.extend(macro_faults(root, sources))
    for e in entries:
        if not e.used:
            faults.append("%s:%d: %s %s %s sends nothing the check finds: a stale entry" % (
                rel_table, e.lineno, e.kind, e.path, e.func))
        for path, func in e.chain:
            if (path, func) not in e.chain_used:
                faults.append("%s:%d: sender %s names the caller %s %s, which sends no order the check finds: "
                              "a stale caller" % (rel_table, e.lineno, e.func, path, func))
    # the parse rule covers every source and header of a library that holds a sender
    libs = set()
    for e in entries:
        if e.kind == "sender":
            libs.add(library_of(e.path))
            libs.update(library_of(p) for p, _ in e.chain)
            libs.update(library_of(f) for f in re.split(r"[\s,]+", e.fields.get("files", "")) if f)
    for g, (k, _) in result.items():
        if any(x in ORDER_KINDS for x in k.kinds):
            libs.add(g.lib)
    parse_files = [f for f in sources if library_of(f) in libs]
    parses = parse_faults(root, parse_files)
    return faults, unlisted, parses, sum(1 for e in entries if e.kind == "sender"), len(parse_files)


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
    root = os.path.abspath(a.root)
    table = a.table or os.path.join(root, "scripts", "order-senders.txt")
    if a.note:
        return print_note(table)
    if not os.path.isfile(table):
        print("order senders: FAILED, no list at %s" % table)
        return 1
    _STRIPPED.clear()
    faults, unlisted, parses, listed, nparse = run(root, table, a.list)
    for line in unlisted + faults + parses:
        print(line)
    print("order senders: %d listed, %d unlisted, %d unmarked parses%s (%d files read for parses)" % (
        listed, len(unlisted), len(parses), ", %d list faults" % len(faults) if faults else "", nparse))
    return 1 if faults or unlisted or parses else 0




SELF_TREE = {
    "windows/Demo/src/Demo.h": """#pragma once
class CDemo : public CDialog {
 public:
  void EntrustOrder(int side);
  void OnBtnOrder();
  void Refresh();
  int Setting(const char* text);
  int m_bConfirm = 1;
@HEADER@
};
""",
    "windows/Demo/src/Demo.cpp": """#include "Demo.h"
namespace {
const int kOrderFun = 110200;
}  // namespace

void CDemo::EntrustOrder(int side) {
  char rows[8] = {};
  if (m_bConfirm && !Ask()) return;
  KR_SendRequest(m_hWnd, kOrderFun, 1038, 1, rows, side, nullptr, 0, nullptr, 0);
}

void CDemo::OnBtnOrder() { EntrustOrder(1); }

void CDemo::Refresh() {
  int funNo = 140302;
  KR_SendRequest(m_hWnd, funNo, 1038, 1, nullptr, 0, nullptr, 0, nullptr, 0);
}

int CDemo::Setting(const char* text) {
  return atoi(text);  // reads-no-entry: the window's own setting text
}
""",
    "windows/Demo/src/DemoOther.cpp": """#include "Demo.h"
@OTHER@
""",
    "windows/Demo/src/Panes.cpp": """#include "Demo.h"
class CPaneBase {
 public:
  explicit CPaneBase(int fun) : m_nFun(fun) {}
  void Query();
  int m_nFun;
};

void CPaneBase::Query() { KR_SendRequest(0, m_nFun, 1, 1, nullptr, 0, nullptr, 0, nullptr, 0); }

class CPositions : public CPaneBase {
 public:
  CPositions() : CPaneBase(140302) {}
};

// a worker whose constructor binds its order task: what makes or names it sends nothing
class CWorker {
 public:
  CWorker() { m_task = &CWorker::OnTask; }
  void OnTask();
  static CWorker* Get() { static CWorker* p = new CWorker(); return p; }
  void (CWorker::*m_task)();
};
void CWorker::OnTask() { KR_SendRequest(0, 110200, 1, 1, nullptr, 0, nullptr, 0, nullptr, 0); }
int WorkerServer() { CWorker* w = CWorker::Get(); return w ? 1 : 0; }
@PANE@
""",
    "windows/Demo/tests/DemoTest.cpp": "TEST(DemoTest, Orders) {}\n",
    "peer/src/Peer.cpp": "void PeerAnswer(char* r) { KR_SendRequest(0, 110200, 1, 1, r, 1, nullptr, 0, nullptr, 0); }\n",
}

SELF_FIELDS = ("window:   demo\nkinds:    110200\nrows:     the demo's rows, built at the click\n"
               "question: the demo's question\nparse:    none\ntest:     DemoTest.Orders\n")
SELF_CHAIN = "callers:  windows/Demo/src/Demo.cpp CDemo::OnBtnOrder\n"
SELF_TABLE = ("sender windows/Demo/src/Demo.cpp CDemo::EntrustOrder\n" + SELF_FIELDS + SELF_CHAIN + "\n"
              "sender windows/Demo/src/Panes.cpp CWorker::OnTask\n" + SELF_FIELDS +
              "callers:  windows/Demo/src/Panes.cpp CWorker::CWorker\n\n")
SEND = "KR_SendRequest(0, 110200, 1, 1, r, 1, nullptr, 0, nullptr, 0);"
# Hurried edits, each of which the check must refuse: (name, {place: text}, expected in the output). A place
# is a marker of SELF_TREE (@HEADER@, @OTHER@, @PANE@), "table" (added to the list) or a new file's path.
SELF_EDITS = [
    ("an inline handler in the window's header that switches the question off",
     {"@HEADER@": "  void OnKeyOrder() { m_bConfirm = 0; EntrustOrder(2); }"}, "unlisted sender CDemo::OnKeyOrder"),
    ("a handler in another source of the same window",
     {"@OTHER@": "void CDemo::OnMenuOrder() { EntrustOrder(1); }"}, "unlisted sender CDemo::OnMenuOrder"),
    ("a handler through a member-function pointer",
     {"@OTHER@": "void CDemo::OnHotKey() {\n  void (CDemo::*pf)(int) = &CDemo::EntrustOrder;\n  (this->*pf)(1);\n}"},
     "unlisted sender CDemo::OnHotKey"),
    ("a handler through a std::function",
     {"@OTHER@": "void CDemo::OnTimerOrder() {\n  std::function<void(int)> f = std::bind(&CDemo::EntrustOrder, this, 1);"
                 "\n  f(1);\n}"}, "unlisted sender CDemo::OnTimerOrder"),
    ("a lambda that calls the sender",
     {"@OTHER@": "static auto g_order = [](CDemo* d) { d->EntrustOrder(3); };"}, "unlisted sender g_order"),
    ("a pointer from the engines' kit table",
     {"@OTHER@": "void CDemo::OnFast(char* r) {\n  auto send = KR_Kit().SendRequest;\n  send(m_hWnd, 110200, 1, 1, r, 1,"
                 " nullptr, 0, nullptr, 0);\n}"}, "SendRequest taken without a call"),
    ("the send moved into a lambda",
     {"@OTHER@": "void CDemo::OnQuick(char* r) {\n  auto go = [&](int k) { KR_SendRequest(m_hWnd, k, 1, 1, r, 1, nullptr,"
                 " 0, nullptr, 0); };\n  go(110201);\n}"}, "unlisted sender CDemo::OnQuick: sends a kind"),
    ("the send moved into a helper taking the kind",
     {"@OTHER@": "void CDemo::SendKind(int kind, char* r) { KR_SendRequest(m_hWnd, kind, 1, 1, r, 1, nullptr, 0,"
                 " nullptr, 0); }\nvoid CDemo::OnCancelRow(char* r) { SendKind(110201, r); }"},
     "unlisted sender CDemo::OnCancelRow: sends 110201"),
    ("the helper taking the kind is a sender too",
     {"@OTHER@": "void CDemo::SendKind(int kind, char* r) { KR_SendRequest(m_hWnd, kind, 1, 1, r, 1, nullptr, 0,"
                 " nullptr, 0); }\nvoid CDemo::OnCancelRow(char* r) { SendKind(110201, r); }"},
     "unlisted sender CDemo::SendKind: sends 110201"),
    ("a pane whose base constructor names 110201 and sends through the query routine",
     {"@PANE@": "class CCancels : public CPaneBase {\n public:\n  CCancels() : CPaneBase(110201) {}\n};"},
     "unlisted sender CPaneBase::Query: sends 110201"),
    ("a variadic wrapper",
     {"@OTHER@": "template <class... A>\nint DemoSend(A... a) {\n  return KR_SendRequest(a...);\n}\n"
                 "void CDemo::OnWrapped(char* r) { DemoSend(m_hWnd, 110200, 1, 1, r, 1, nullptr, 0, nullptr, 0); }"},
     "unlisted sender DemoSend: sends a kind the check cannot read"),
    ("a local funNo of its own, named like another function's",
     {"@OTHER@": "void CDemo::OnPicked(char* r) {\n  int funNo = m_nPicked;\n  KR_SendRequest(m_hWnd, funNo, 1, 1, r, 1,"
                 " nullptr, 0, nullptr, 0);\n}"}, "unlisted sender CDemo::OnPicked: sends a kind"),
    ("a kind written with digit separators",
     {"@OTHER@": "void CDemo::OnSep(char* r) { KR_SendRequest(m_hWnd, 110'201, 1, 1, r, 1, nullptr, 0, nullptr, 0); }"},
     "unlisted sender CDemo::OnSep: sends 110201"),
    ("a kind in a brace initializer",
     {"@OTHER@": "void CDemo::OnBrace(char* r) {\n  const int k{140201};\n  KR_SendRequest(m_hWnd, k, 1, 1, r, 1,"
                 " nullptr, 0, nullptr, 0);\n}"}, "unlisted sender CDemo::OnBrace: sends 140201"),
    ("a constant with separators in a brace initializer",
     {"@OTHER@": "namespace {\nconstexpr int kCancel{140'201};\n}\nvoid CDemo::OnConst(char* r) { KR_SendRequest(m_hWnd,"
                 " kCancel, 1, 1, r, 1, nullptr, 0, nullptr, 0); }"}, "unlisted sender CDemo::OnConst: sends 140201"),
    ("a sender entry whose rows are its callers'",
     {"@OTHER@": "void CDemo::OnOther() { EntrustOrder(1); }",
      "table": "sender windows/Demo/src/DemoOther.cpp CDemo::OnOther\nwindow:   demo\nkinds:    110200\n"
               "rows:     its callers'\nquestion: its caller's\nparse:    none\ntest:     DemoTest.Orders\n"},
     "its rows line (\"its callers'\") says nothing of its own"),
    ("a sender entry of two lines",
     {"@OTHER@": "void CDemo::OnOther() { EntrustOrder(1); }",
      "table": "sender windows/Demo/src/DemoOther.cpp CDemo::OnOther\nkinds:    110200\n"},
     "without its question line"),
    ("a routine entry with a via line",
     {"table": "routine windows/Demo/src/DemoOther.cpp CDemo::OnOther\nvia:      OnOther kind-arg 1\n"},
     "not an entry line: routine"),
    ("a query entry that sends an order",
     {"@OTHER@": "void CDemo::OnOther() { EntrustOrder(1); }",
      "table": "queries windows/Demo/src/DemoOther.cpp CDemo::OnOther\nwhy:      it asks the day's orders only\n"},
     "its entry is a queries entry"),
    ("a macro that sends",
     {"@OTHER@": "#define DEMO_SEND(r) KR_SendRequest(0, 140200, 0, 1, r, 1, 0, 0, 0, 0)"}, "a macro holds a send"),
    ("a test the tree does not hold",
     {"table": "sender windows/Demo/src/Demo.cpp CDemo::Refresh\n" + SELF_FIELDS.replace("Orders", "Missing")},
     "names the test DemoTest.Missing"),
    ("a stale entry", {"table": "sender windows/Demo/src/Demo.cpp CDemo::Gone\n" + SELF_FIELDS}, "a stale entry"),
    ("a send whose head a builder makes with an order kind",
     {"@OTHER@": "void CDemo::OnHead(char* r) {\n  char head[128];\n  BuildTradeRequestHead(head, 110200, 1, 1, 0, 0);\n"
                 "  KR_ZIVeravSendReqData(1, head, r);\n}"}, "unlisted sender CDemo::OnHead: sends 110200"),
    ("a send through an interface that another library implements",
     {"@OTHER@": "struct IDemoSend {\n  virtual int Send(int kind) const = 0;\n};\n"
                 "void DemoFire(const IDemoSend& s) { s.Send(110201); }",
      "engines/DemoImpl/src/Impl.cpp": "class CImplSend : public IDemoSend {\n public:\n  int Send(int kind) const override {"
                                       " return KR_SendRequest(0, kind, 1, 1, nullptr, 0, nullptr, 0, nullptr, 0); }\n};"},
     "unlisted sender DemoFire: sends 110201"),
    ("a caller of the worker's bound task", {"@OTHER@": "void CDemo::OnRun() { CWorker::Get()->OnTask(); }"},
     "unlisted sender CDemo::OnRun"),
    # the chains: a sender entry naming the callers on its path
    ("a new caller of a caller the chain names",
     {"@OTHER@": "void CDemo::OnKeyReturn() { OnBtnOrder(); }"}, "unlisted sender CDemo::OnKeyReturn"),
    ("a chain naming a function that sends nothing",
     {"table!": SELF_TABLE.replace(SELF_CHAIN, SELF_CHAIN + "          windows/Demo/src/Demo.cpp CDemo::Gone\n")},
     "names the caller windows/Demo/src/Demo.cpp CDemo::Gone, which sends no order the check finds"),
    ("a chain naming a function that sends queries only",
     {"table!": SELF_TABLE.replace(SELF_CHAIN, SELF_CHAIN + "          windows/Demo/src/Demo.cpp CDemo::Refresh\n")},
     "names the caller windows/Demo/src/Demo.cpp CDemo::Refresh, which sends no order"),
    ("a chain naming a caller that sends a kind its kinds line does not name",
     {"@OTHER@": "void CDemo::OnBoth() {\n  EntrustOrder(1);\n  KR_SendRequest(m_hWnd, 110201, 1, 1, nullptr, 1, nullptr, 0,"
                 " nullptr, 0);\n}",
      "table!": SELF_TABLE.replace(SELF_CHAIN, SELF_CHAIN + "          windows/Demo/src/DemoOther.cpp CDemo::OnBoth\n")},
     "caller CDemo::OnBoth sends 110201, which the kinds line of the sender CDemo::EntrustOrder"),
    ("a caller named in two chains",
     {"table": "sender windows/Demo/src/DemoOther.cpp CDemo::OnOther\n" + SELF_FIELDS + SELF_CHAIN,
      "@OTHER@": "void CDemo::OnOther() { EntrustOrder(1); }"}, "CDemo::OnBtnOrder is named twice"),
    ("a callers line that is not pairs of a file and a function",
     {"table!": SELF_TABLE.replace(SELF_CHAIN, "callers:  CDemo::OnBtnOrder\n")}, "is not pairs of"),
    ("a queries entry naming callers",
     {"@OTHER@": "void CDemo::OnPicked(char* r) {\n  int funNo = m_nPicked;\n  KR_SendRequest(m_hWnd, funNo, 1, 1, r, 1,"
                 " nullptr, 0, nullptr, 0);\n}\nvoid CDemo::OnPick() { OnPicked(nullptr); }",
      "table": "queries windows/Demo/src/DemoOther.cpp CDemo::OnPicked\nwhy:      it asks the picked query only\n"
               "callers:  windows/Demo/src/DemoOther.cpp CDemo::OnPick\n"},
     "only a sender entry names the path"),
]
for _top in ("platform/mfc", "stores/Demo", "settings/Demo", "marketdata/Demo", "tradedata/Demo", "controls/Demo",
             "engines/Demo", "shell/Demo", "codec/Demo", "transport/Demo", "newtop/Demo"):
    SELF_EDITS.append(("a sender in a new file under %s/" % _top.split("/")[0],
                       {_top + "/src/NewSend.cpp": "void NewSend(char* r) { %s }" % SEND}, "unlisted sender NewSend"))
SELF_EDITS.append(("a sender in a new header under include/",
                   {"include/KrNewSend.h": "inline void NewSend(char* r) { %s }" % SEND}, "unlisted sender NewSend"))
# Every number parse family, in another source of the window, in its header, and in a macro.
for _call in ("atoi(t)", "atof(t)", "_ttof(t)", "_wtoi64(t)", "_atoi64(t)", "_ttoi64(t)", "_ttoi(t)", "_wtof(t)",
              "_tstoi(t)", "strtol(t, nullptr, 10)", "strtoull(t, nullptr, 10)", "wcstod(t, nullptr)",
              "_tcstol(t, nullptr, 10)", "_strtoi64(t, nullptr, 10)", "sscanf(t, \"%d\", &n)",
              "_stscanf_s(t, _T(\"%d\"), &n)", "_snscanf(t, 4, \"%d\", &n)", "swscanf_s(t, L\"%d\", &n)",
              "std::stoi(s)", "std::stoll(s)", "std::stod(s)", "std::from_chars(t, t + 4, n)", "StrToIntW(t)",
              "StrToInt64ExW(t, 0, &v)"):
    SELF_EDITS.append(("the parse %s in another source of the window" % _call,
                       {"@OTHER@": "int CDemo::Read(const char* t) {\n  int n = 0;\n  n = %s;\n  return n;\n}" % _call},
                       "DemoOther.cpp:4: "))
SELF_EDITS += [
    ("a parse in the window's header", {"@HEADER@": "  int Quantity(const char* t) { return atoi(t); }"},
     "Demo.h:9: atoi in a library that sends orders"),
    ("a stream's >> into a number",
     {"@OTHER@": "int CDemo::Read(const std::string& t) {\n  std::istringstream in(t);\n  int n = 0;\n  in >> n;\n"
                 "  return n;\n}"}, "in >> in a library"),
    ("a stream made in place", {"@OTHER@": "int CDemo::Read(const std::string& t) {\n  int n = 0;\n"
                                            "  std::istringstream(t) >> n;\n  return n;\n}"}, "a stream's >>"),
    ("a macro around atof", {"@OTHER@": "#define DEMO_NUM(x) atof(x)\ndouble CDemo::Read(const char* t) "
                                         "{ return DEMO_NUM(t); }"}, "DemoOther.cpp:2: atof"),
    ("a marker without its why", {"@OTHER@": "int CDemo::Read(const char* t) { return atoi(t); }  // reads-no-entry:"},
     "the marker says no why"),
]


def self_test():
    """The check fed a small tree: clean it passes; each hurried edit of SELF_EDITS it refuses."""
    import contextlib
    import io
    import shutil
    import tempfile

    def run_case(edit):
        tmp = tempfile.mkdtemp()
        try:
            files = dict(SELF_TREE)
            for place, text in edit.items():
                if place.startswith("@") or place.startswith("table"):
                    continue
                files[place] = text
            for rel, body in files.items():
                for place in ("@HEADER@", "@OTHER@", "@PANE@"):
                    body = body.replace(place, edit.get(place, ""))
                full = os.path.join(tmp, rel)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as fh:
                    fh.write(body)
            table = os.path.join(tmp, "senders.txt")
            with open(table, "w", encoding="utf-8") as fh:
                fh.write(edit.get("table!", SELF_TABLE) + edit.get("table", ""))
            out = io.StringIO()
            _STRIPPED.clear()
            with contextlib.redirect_stdout(out):
                rc = main(["--root", tmp, "--table", table])
            return rc, out.getvalue()
        finally:
            shutil.rmtree(tmp, ignore_errors=True)

    failed = 0
    rc, out = run_case({})
    if rc != 0 or "2 listed, 0 unlisted, 0 unmarked parses" not in out:
        failed += 1
        print("order senders' self-test FAILED: the clean tree (exit %d)\n%s" % (rc, out))
    for name, edit, text in SELF_EDITS:
        rc, out = run_case(edit)
        if rc != 1 or text not in out:
            failed += 1
            print("order senders' self-test FAILED: %s (exit %d, wanted \"%s\")\n%s" % (name, rc, text, out))
    print("order senders' self-test: the clean tree passes, %d of %d hurried edits refused%s" % (
        len(SELF_EDITS) - failed, len(SELF_EDITS), ", %d FAILED" % failed if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
