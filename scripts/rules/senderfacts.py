"""What the order senders' check reads of one unit (scripts/rules/senders.py judges): its functions, calls,
sends with their kinds, members' writes, message maps, WM_COMMAND routes and loose number parses."""
import re

from rules import clangread
from rules.clangread import children, ci, preorder, tree_cursors

# The order-class request kinds of the trade pipes: orders, cancels, closes and exercises (they leave as orders
# and cancels), the covered lock and unlock, the automatic-exercise agreements, combinations, the bank transfer,
# the allocations between the two trading systems, the credit repayments and collateral transfer.
ORDER_KINDS = {
    110200: "委托下单", 110201: "委托撤单", 110404: "资金调拨", 110405: "证券调拨", 120200: "直接还券",
    120201: "直接还款", 120202: "担保品划转", 130200: "期货委托下单", 130201: "期货委托撤单", 140200: "期权委托下单",
    140201: "期权委托撤单", 140203: "期权备兑证券划转(锁定/解锁)", 140402: "期权银衍转账", 140500: "期权增加自动行权",
    140501: "期权修改自动行权", 140502: "期权删除自动行权", 140508: "期权资金调拨", 140509: "组合保证金委托",
    140511: "组合策略委托", 140512: "组合策略拆分",
}
# Besides those, every function the trade journal's table marks as a trade function (kind 1) counts.
JOURNAL_TABLE = "stores/TradeJournal/core/src/JournalFuncTable.cpp"
JOURNAL_ROW_RE = re.compile(r'\{\s*(\d{6})\s*,\s*"([^"]*)"\s*,\s*\d+\s*,\s*\d+\s*,\s*1\s*,')

# The implementations of the send routines themselves: their kind is their caller's, read at each call.
EXEMPT_FUNCTIONS = {
    ("tradedata/TradePipe/src/TradePipe.cpp", "KR_SendRequest"): "the trade pipe's send routine",
    ("tradedata/AccountStore/src/Registry.cpp", "KR_ZIVeravSendReqData"): "the trade data layer's send routine",
    ("transport/WireClient/src/ReqDataApi.cpp", "CKR_ReqDataApi::OnReqData"): "the transport's send routine",
    ("tradedata/AccountStore/src/ZIVeravServe.cpp", "CKR_TradeLinkImpl::Send"):
        "the trade link under the trade data layer's send routine: it passes the head it is given",
}
# Folders whose code is no part of the program's sends: the test peer plays the broker's servers.
EXEMPT_FOLDERS = ("peer/",)
# The send routines by the compiler's name: (kind argument index, or None when the kind is the head's nFunNo).
SEND_FUNCTIONS = {"KR_SendRequest": 1, "KR_ZIVeravSendReqData": None}
SEND_FIELDS = {"SendRequest": 1, "ZIVeravSendReqData": None}   # the engines' kit table
SEND_METHODS = {("CKR_ReqDataApi", "OnReqData"): None}
HEAD_BUILDERS = {"BuildTradeRequestHead": 1, "KR_ArbRequestHead": 1}

MARKER = "reads-no-entry:"
LOOSE_RE = re.compile(
    r"^(?:_?(?:a|w|t|tc|ts|tcs)?to(?:i|l|ll|f|q|d|dbl|flt|ldbl|i64|ui64|u64)(?:_l)?|"
    r"_?(?:str|wcs|tcs|mbs|ts)to(?!k$|k_)[a-z0-9_]+|"
    r"_?[a-z]*scanf[a-z_]*|"
    r"sto(?:i|l|ll|ul|ull|f|d|ld)|"
    r"from_chars|"
    r"StrToInt[A-Za-z0-9]*|StrToLong[A-Za-z0-9]*|StrToDouble\w*|"
    r"Var(?:I4|I8|R4|R8|UI4|UI8|Cy|Dec)FromStr|"
    r"GetDlgItemInt)$")

WM_COMMAND, BM_CLICK = 0x0111, 0x00F5
POST_NAMES = re.compile(r"^(?:Send|Post|SendNotify)Message[AW]?$|^SendDlgItemMessage[AW]?$|^PostThreadMessage[AW]?$")

FUNC_KINDS = {ci.CursorKind.FUNCTION_DECL, ci.CursorKind.CXX_METHOD, ci.CursorKind.CONSTRUCTOR,
              ci.CursorKind.DESTRUCTOR, ci.CursorKind.CONVERSION_FUNCTION, ci.CursorKind.FUNCTION_TEMPLATE}
CLASS_KINDS = {ci.CursorKind.CLASS_DECL, ci.CursorKind.STRUCT_DECL, ci.CursorKind.UNION_DECL,
               ci.CursorKind.CLASS_TEMPLATE, ci.CursorKind.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION}
K = ci.CursorKind
INT_KINDS = {ci.TypeKind.INT, ci.TypeKind.UINT, ci.TypeKind.LONG, ci.TypeKind.ULONG, ci.TypeKind.SHORT,
             ci.TypeKind.USHORT, ci.TypeKind.LONGLONG, ci.TypeKind.ULONGLONG, ci.TypeKind.ENUM}
EVAL_KINDS = INT_KINDS | {ci.TypeKind.BOOL, ci.TypeKind.CHAR_S, ci.TypeKind.SCHAR, ci.TypeKind.UCHAR, ci.TypeKind.WCHAR,
                          ci.TypeKind.CHAR16, ci.TypeKind.CHAR32, ci.TypeKind.CHAR_U}


def marker_of(lines, line):
    """"why" when the line, or a comment line just above it, says the marker with a reason, "empty" when it says
    it without one, else ""."""
    here = lines[line - 1] if 0 < line <= len(lines) else ""
    above = lines[line - 2] if 1 < line <= len(lines) else ""
    for t in (here, above if above.strip().startswith("//") else ""):
        if MARKER in t:
            return "why" if t.split(MARKER, 1)[1].strip() else "empty"
    return ""


def evaluate(c):
    """The integer the compiler computes for an expression, or None."""
    # Only a number: libclang's evaluation falls over on some other expressions (a record's braced list).
    if not c.kind.is_expression() or c.type.get_canonical().kind not in EVAL_KINDS:
        return None
    v = clangread.evaluate(c)
    return v if isinstance(v, int) else None


def template_of(c):
    """The template a specialization was made from (the function or method itself otherwise)."""
    try:
        t = clangread.LIB.clang_getSpecializedCursorTemplate(c)
    except Exception:
        t = None
    return t if t is not None and t.kind != K.NO_DECL_FOUND else c


def usr_of(c):
    if c is None:
        return None
    t = template_of(c)
    u = t.get_usr() if t is not None else ""
    return u or c.get_usr()


def qual_name(c):
    """Class::Method, or the bare name of a free function (namespaces left out), as the list names functions."""
    parts = [c.spelling]
    p = c.semantic_parent
    while p is not None and p.kind in CLASS_KINDS:
        parts.append(p.spelling)
        p = p.semantic_parent
    return "::".join(reversed(parts))


def strip(c):
    """An expression without its implicit casts and parentheses."""
    while c is not None and c.kind in (K.UNEXPOSED_EXPR, K.PAREN_EXPR, K.CSTYLE_CAST_EXPR, K.CXX_STATIC_CAST_EXPR,
                                       K.CXX_FUNCTIONAL_CAST_EXPR):
        kids = [k for k in children(c) if k.kind.is_expression()]
        if len(kids) != 1:
            break
        c = kids[0]
    return c


class LazyLocals:
    """A function's locals, read once a kind needs them."""

    def __init__(self, reader, fn, pidx, usr=None):
        self.reader, self.fn, self.pidx, self.d, self.usr = reader, fn, pidx, None, usr

    def get(self, key, default=None):
        if key == "__params__":
            return self.pidx
        if self.d is None:
            self.d = self.reader.locals_of(self.fn, self.pidx)
        return self.d.get(key, default)


class Reader:
    """One unit's facts."""

    def __init__(self, tu, ctx):
        self.tu, self.ctx = tu, ctx
        self.funcs = {}      # usr -> [file, name, line, class usr, spelling, virtual, nparams]
        self.calls = []      # [caller, callee, line, file, [arg terms], via, [arg class usrs]]
        self.sites = []      # [caller, [terms], line, file, what]
        self.fields = {}     # field usr -> [[caller, term]]
        self.classes = {}    # class usr -> [name, [base usrs]]
        self.dep = []        # [caller, member name, line, file]
        self.handlers = []   # [class usr, code, id, idLast, handler usr]
        self.routes = []     # [caller, id or None, line, file, text]
        self.parses = []     # [caller, file, line, what, marked]
        self.heads = {}      # function -> terms of the nFunNo its heads are given
        self.stores = []     # [function, member]: a function that defines a lambda and names a callable member
        self.fcalls = []     # [function, member, line, file]: a call of a callable member
        self.pure = []       # pure virtual methods

    def marked(self, path, line):
        return marker_of(clangread.file_bytes(path).decode("utf-8", "replace").split("\n"), line)

    def where(self, c):
        loc = c.location
        f = loc.file
        # A macro's expansion is read where it is expanded (libclang gives that place).
        return (self.ctx.rel(f.name) if f is not None else None), loc.line

    def op_of(self, c, lhs):
        """The operator of a binary expression: the text after its left side."""
        f = lhs.extent.end.file
        if f is None:
            return ""
        t = clangread.file_bytes(f.name)
        i = lhs.extent.end.offset
        while i < len(t) and t[i:i + 1] in b" \t\r\n)":
            i += 1
        return t[i:i + 3].decode("latin-1")

    # -- the walk
    def run(self):
        for c in tree_cursors(self.tu, self.ctx, "order senders"):
            self.decl(c)
        return {"funcs": self.funcs, "calls": self.calls, "sites": self.sites, "fields": self.fields,
                "classes": self.classes, "dep": self.dep, "handlers": self.handlers, "routes": self.routes,
                "parses": self.parses, "heads": self.heads,
                "stores": self.stores, "fcalls": self.fcalls, "pure": self.pure}

    def decl(self, c):
        k = c.kind
        if k in CLASS_KINDS:
            if c.is_definition():
                bases = [usr_of(b.type.get_declaration()) for b in children(c)
                         if b.kind == K.CXX_BASE_SPECIFIER]
                self.classes[usr_of(c)] = [qual_name(c), [b for b in bases if b]]
            for m in children(c):
                f = m.location.file
                if f is not None and self.ctx.rel(f.name) is not None:
                    if m.kind == K.CXX_METHOD and m.is_pure_virtual_method():
                        self.pure.append(usr_of(m))
                    self.decl(m)
            return
        if k in FUNC_KINDS:
            if c.is_definition():
                self.function(c)
            return
        if k == K.VAR_DECL or k == K.FIELD_DECL:
            kids = [x for x in children(c) if x.kind.is_expression()]
            if kids:
                u = usr_of(c)
                rel, line = self.where(c)
                if k == K.VAR_DECL:
                    self.funcs.setdefault(u, [rel, qual_name(c), line, None, c.spelling, False, 0, "var"])
                    self.body(kids[-1], u, {})
                else:
                    self.fields.setdefault(u, []).append([None, self.term(kids[-1], None, {})])
            return
        if k in (K.NAMESPACE, K.UNEXPOSED_DECL, K.LINKAGE_SPEC):
            for m in children(c):
                self.decl(m)

    def function(self, c):
        u = usr_of(c)
        rel, line = self.where(c)
        p = c.semantic_parent
        cls = usr_of(p) if p is not None and p.kind in CLASS_KINDS else None
        params = [a for a in children(c) if a.kind == K.PARM_DECL]
        self.funcs[u] = [rel, qual_name(c), line, cls, c.spelling,
                         bool(c.kind == K.CXX_METHOD and c.is_virtual_method()), len(params),
                         "ctor" if c.kind == K.CONSTRUCTOR else "func"]
        if (rel, qual_name(c)) in EXEMPT_FUNCTIONS or (rel or "").startswith(EXEMPT_FOLDERS):
            return
        pidx = {a.get_usr(): i for i, a in enumerate(params)}
        locs = LazyLocals(self, c, pidx, u)
        msgmap = c.spelling == "GetThisMessageMap"
        for ch in children(c):
            if ch.kind == K.PARM_DECL:
                continue
            if ch.kind == K.MEMBER_REF:
                continue
            if msgmap:
                self.message_map(ch, u, cls)
            else:
                self.body(ch, u, locs)
        # A constructor's member initializers write the members.
        kids = list(children(c))
        for i, ch in enumerate(kids):
            if ch.kind == K.MEMBER_REF and ch.referenced is not None and i + 1 < len(kids) \
                    and kids[i + 1].kind.is_expression():
                self.fields.setdefault(usr_of(ch.referenced), []).append([u, self.term(kids[i + 1], u, locs)])

    def locals_of(self, fn, pidx):
        """The function's locals and parameters: {usr: ["param", i] | [terms of its writes] | "escaped: why"}."""
        out = {"__params__": pidx}
        writes = {}
        escaped = {}

        def local(c):
            c = strip(c)
            if c is not None and c.kind == K.DECL_REF_EXPR and c.referenced is not None \
                    and c.referenced.kind in (K.VAR_DECL, K.PARM_DECL):
                r = c.referenced
                sp = r.semantic_parent
                if r.kind == K.PARM_DECL or (sp is not None and sp.kind in FUNC_KINDS | {K.LAMBDA_EXPR}):
                    return r.get_usr()
            return None

        for c in preorder(fn):
            k = c.kind
            if k == K.VAR_DECL:
                kids = [x for x in children(c) if x.kind.is_expression()]
                writes.setdefault(c.get_usr(), [])
                if kids:
                    writes[c.get_usr()].append(kids[-1])
                if c.type.kind in (ci.TypeKind.LVALUEREFERENCE, ci.TypeKind.RVALUEREFERENCE) and kids:
                    lu = local(kids[-1])
                    if lu:
                        escaped[lu] = "bound to the reference %s" % c.spelling
            elif k == K.BINARY_OPERATOR or k == K.COMPOUND_ASSIGNMENT_OPERATOR:
                kids = list(children(c))
                if len(kids) == 2:
                    lu = local(kids[0])
                    if lu:
                        op = self.op_of(c, kids[0]) if k == K.BINARY_OPERATOR else "op="
                        if op.startswith("=") and not op.startswith("=="):
                            writes.setdefault(lu, []).append(kids[1])
                        elif k == K.COMPOUND_ASSIGNMENT_OPERATOR:
                            escaped[lu] = "changed by a compound assignment"
            elif k == K.UNARY_OPERATOR:
                kids = list(children(c))
                if kids:
                    lu = local(kids[0])
                    if lu:
                        toks = [t.spelling for t in c.get_tokens()]
                        if toks and toks[0] == "&":
                            escaped[lu] = "its address taken"
                        elif toks and toks[0] in ("++", "--") or toks and toks[-1] in ("++", "--"):
                            escaped[lu] = "stepped by ++ or --"
            elif k == K.CALL_EXPR:
                ref = c.referenced
                args = list(c.get_arguments())
                if ref is not None and args:
                    ps = list(ref.get_arguments()) if ref.kind in FUNC_KINDS else []
                    for i, a in enumerate(args):
                        lu = local(a)
                        if not lu or i >= len(ps):
                            continue
                        pt = ps[i].type
                        if pt.kind == ci.TypeKind.LVALUEREFERENCE and not pt.get_pointee().is_const_qualified():
                            escaped[lu] = "handed to %s's reference parameter %s" % (ref.spelling, ps[i].spelling)
                elif ref is None:
                    for a in args:
                        lu = local(a)
                        if lu:
                            escaped.setdefault(lu, "handed to a call the compiler cannot resolve")
        out["__writes__"] = writes
        out["__escaped__"] = escaped
        return out

    def term(self, e, fn, locs, depth=0):
        """What an integer expression can be: a list of ["c", n] | ["p", function, i] | ["f", field] | ["u", why]."""
        if e is None:
            return [["u", "nothing"]]
        v = evaluate(e)
        if v is not None:
            return [["c", v]]
        s = strip(e)
        if s is None:
            return [["u", "nothing"]]
        text = " ".join(t.spelling for t in list(s.get_tokens())[:12])
        if depth > 8:
            return [["u", "%s (read too deep)" % text]]
        if s.kind == K.CONDITIONAL_OPERATOR:
            kids = [x for x in children(s) if x.kind.is_expression()]
            if len(kids) == 3:
                return self.term(kids[1], fn, locs, depth + 1) + self.term(kids[2], fn, locs, depth + 1)
        if s.kind == K.DECL_REF_EXPR and s.referenced is not None:
            r = s.referenced
            if r.kind == K.PARM_DECL:
                i = locs.get("__params__", {}).get(r.get_usr())
                if i is not None and fn is not None:
                    return [["p", getattr(locs, "usr", None) or fn, i]]
                return [["u", "%s (a parameter of another function)" % r.spelling]]
            if r.kind == K.VAR_DECL:
                ru = r.get_usr()
                esc = locs.get("__escaped__", {}).get(ru)
                if esc:
                    return [["u", "the local %s, %s" % (r.spelling, esc)]]
                ws = locs.get("__writes__", {}).get(ru)
                if ws is not None:
                    if not ws:
                        return [["u", "the local %s, which nothing writes" % r.spelling]]
                    out = []
                    for w in ws:
                        out += self.term(w, fn, locs, depth + 1)
                    return out
                kids = [x for x in children(r) if x.kind.is_expression()]
                if r.type.is_const_qualified() and kids:
                    return self.term(kids[-1], None, {}, depth + 1)
                return [["f", usr_of(r), r.spelling]]
            if r.kind == K.ENUM_CONSTANT_DECL:
                return [["c", r.enum_value]]
        if s.kind == K.MEMBER_REF_EXPR and s.referenced is not None and s.referenced.kind in (K.FIELD_DECL,
                                                                                                 K.VAR_DECL):
            return [["f", usr_of(s.referenced), s.referenced.spelling]]
        return [["u", text or s.kind.name]]

    def callee_name(self, c):
        """The member a dependent call names (a template's call on a value of its type parameter)."""
        for k in children(c):
            if k.kind in (K.MEMBER_REF_EXPR, K.UNEXPOSED_EXPR, K.DECL_REF_EXPR, K.OVERLOADED_DECL_REF):
                toks = [t.spelling for t in k.get_tokens()]
                ids = [t for t in toks if re.match(r"^[A-Za-z_]\w*$", t) and t != "template"]
                return ids[-1] if ids else None
            break
        return None

    def body(self, c, fn, locs):
        """Walks an expression or statement of the function fn (lambdas included)."""
        consumed = set()
        callables = set()
        lambdas = []
        stack = [(c, fn)]
        while stack:
            d, fn = stack.pop()
            k = d.kind
            if k == K.LAMBDA_EXPR:
                # A lambda is a function of its own that its definer reaches: its calls are its definer's, and
                # a stored lambda's call (of the member that holds it) reaches its body.
                rel, line = self.where(d)
                lam = "%s@lambda:%s:%d:%d" % (fn, rel, line, d.location.column)
                self.funcs.setdefault(lam, [rel, "<lambda>", line, None, "<lambda>", False, 0, "lambda"])
                self.calls.append([fn, lam, line, rel, [], "lambda", [], None])
                lambdas.append(lam)
                kids = list(children(d))
                kids.reverse()
                stack.extend((x, lam) for x in kids)
                continue
            kids = list(children(d))
            kids.reverse()
            stack.extend((x, fn) for x in kids)
            if k == K.MEMBER_REF_EXPR and d.referenced is not None and d.referenced.kind == K.FIELD_DECL:
                ts = d.referenced.type.get_canonical().spelling
                if "function<" in ts or "lambda" in ts:
                    callables.add(usr_of(d.referenced))
            if k == K.CALL_EXPR:
                self.call(d, fn, locs, consumed)
            elif k == K.BINARY_OPERATOR or k == K.COMPOUND_ASSIGNMENT_OPERATOR:
                kids = list(children(d))
                if len(kids) != 2:
                    continue
                lhs = strip(kids[0])
                if lhs is None or lhs.kind != K.MEMBER_REF_EXPR or lhs.referenced is None or \
                        lhs.referenced.kind != K.FIELD_DECL:
                    continue
                if lhs.referenced.spelling in SEND_FIELDS:
                    consumed.add(lhs.hash)  # a table's field given a routine: no routine taken
                    continue
                if lhs.referenced.type.get_canonical().kind not in INT_KINDS:
                    continue
                op = self.op_of(d, kids[0]) if k == K.BINARY_OPERATOR else "op="
                if k == K.BINARY_OPERATOR and not (op.startswith("=") and not op.startswith("==")):
                    continue
                t = self.term(kids[1], fn, locs) if k == K.BINARY_OPERATOR else [["u", "%s changed by %s" % (
                    lhs.referenced.spelling, "a compound assignment")]]
                if lhs.referenced.spelling == "nFunNo":
                    self.heads.setdefault(fn, []).extend(t)
                self.fields.setdefault(usr_of(lhs.referenced), []).append([fn, t])
            if k in (K.DECL_REF_EXPR, K.MEMBER_REF_EXPR):
                r = d.referenced
                if r is None or d.hash in consumed:
                    continue
                if r.kind in FUNC_KINDS or r.kind == K.FIELD_DECL and r.spelling in SEND_FIELDS:
                    rel, line = self.where(d)
                    if r.kind == K.FIELD_DECL or r.spelling in SEND_FUNCTIONS or \
                            (r.semantic_parent is not None and (r.semantic_parent.spelling, r.spelling) in SEND_METHODS):
                        if r.kind == K.FIELD_DECL and not self.send_field(r):
                            continue
                        self.sites.append([fn, [["u", "%s taken without a call" % r.spelling]], line, rel,
                                           r.spelling])
                    elif r.kind in FUNC_KINDS:
                        self.calls.append([fn, usr_of(r), line, rel, [], "addr", [], None])
        for lam in lambdas:
            for u in sorted(callables):
                self.stores.append([lam, u])

    def send_field(self, r):
        p = r.semantic_parent
        f = r.location.file
        return f is not None and self.ctx.rel(f.name) is not None and p is not None

    def call(self, d, fn, locs, consumed):
        ref = d.referenced
        args = list(d.get_arguments())
        rel, line = self.where(d)
        kids = list(children(d))
        # the callee's own reference is no address taken
        for k in kids[:1] + [x for x in kids if x.kind == K.UNEXPOSED_EXPR][:2]:
            s = k
            while s is not None and s.kind in (K.UNEXPOSED_EXPR, K.PAREN_EXPR):
                ch = list(children(s))
                s = ch[0] if len(ch) == 1 else None
            if s is not None and s.kind in (K.DECL_REF_EXPR, K.MEMBER_REF_EXPR) and ref is not None \
                    and s.referenced is not None and s.referenced == ref:
                consumed.add(s.hash)
        obj = self.called_on(ref, kids, fn, line, rel)
        if ref is None:
            name = self.callee_name(d)
            if name:
                self.dep.append([fn, name, line, rel])
            return
        if self.send_site(ref, args, fn, locs, line, rel):
            return
        name = ref.spelling
        if name in HEAD_BUILDERS and HEAD_BUILDERS[name] < len(args):
            self.heads.setdefault(fn, []).extend(self.term(args[HEAD_BUILDERS[name]], fn, locs))
        if LOOSE_RE.match(name) or self.stream_read(ref, args):
            if rel is not None:
                self.parses.append([fn, rel, line, name if not name.startswith("operator") else "a stream's >>",
                                    self.marked(self.ctx.path(rel), line)])
            return
        if POST_NAMES.match(name):
            self.route(fn, name, args, rel, line)
        f = ref.location.file
        if ref.kind in FUNC_KINDS and f is not None and self.ctx.rel(f.name) is not None:
            terms, argcls = self.arguments(args, fn, locs)
            self.calls.append([fn, usr_of(ref), line, rel, terms, "call", argcls, obj])

    def called_on(self, ref, kids, fn, line, rel):
        """The object a method is called on: "this", the usr of its class (a template's value of its type
        parameter), or None. A stored callable member's call is kept (fcalls)."""
        if ref is None or ref.kind not in (K.CXX_METHOD, K.FIELD_DECL, K.CONVERSION_FUNCTION) or not kids:
            return None
        obj = None
        if kids[0].kind == K.MEMBER_REF_EXPR:
            base = list(children(kids[0]))
            b = strip(base[0]) if base else None
            if b is None or b.kind == K.CXX_THIS_EXPR:
                obj = "this"
            else:
                t = b.type.get_canonical()
                if t.kind == ci.TypeKind.POINTER:
                    t = t.get_pointee().get_canonical()
                if t.kind == ci.TypeKind.RECORD:
                    obj = usr_of(t.get_declaration())
        if ref.spelling == "operator()":
            b = strip(kids[0])
            if b is not None and b.kind == K.MEMBER_REF_EXPR and b.referenced is not None and \
                    b.referenced.kind == K.FIELD_DECL:
                self.fcalls.append([fn, usr_of(b.referenced), line, rel])
        return obj

    def send_site(self, ref, args, fn, locs, line, rel):
        """A call of a send routine is a send site with the kinds it sends (True); any other call is not (False).
        A kind read from the head (index None) is the head's nFunNo: its writes in fn and the kind fn hands to a
        head builder, read once the whole function is walked."""
        name, parent = ref.spelling, ref.semantic_parent
        if ref.kind == K.FUNCTION_DECL and name in SEND_FUNCTIONS:
            idx = SEND_FUNCTIONS[name]
        elif ref.kind == K.FIELD_DECL and name in SEND_FIELDS and self.send_field(ref):
            idx = SEND_FIELDS[name]
        elif ref.kind == K.CXX_METHOD and parent is not None and (parent.spelling, name) in SEND_METHODS:
            idx = SEND_METHODS[(parent.spelling, name)]
        else:
            return False
        if idx is None:
            terms = [["h", fn]]
        elif idx < len(args):
            terms = self.term(args[idx], fn, locs)
        else:
            terms = [["u", "%s with %d arguments" % (name, len(args))]]
        self.sites.append([fn, terms, line, rel, name])
        return True

    def arguments(self, args, fn, locs):
        """A call's arguments: the kinds of the integer ones (None for the others) and the classes of the objects
        handed in."""
        terms, argcls = [], []
        for a in args:
            t = a.type
            ints = t.kind in INT_KINDS | {ci.TypeKind.TYPEDEF, ci.TypeKind.ELABORATED} and \
                t.get_canonical().kind in INT_KINDS
            terms.append(self.term(a, fn, locs) if ints else None)
            ct = t.get_canonical()
            if ct.kind in (ci.TypeKind.POINTER, ci.TypeKind.LVALUEREFERENCE, ci.TypeKind.RVALUEREFERENCE):
                ct = ct.get_pointee().get_canonical()
            if ct.kind == ci.TypeKind.RECORD:
                u = usr_of(ct.get_declaration())
                if u:
                    argcls.append(u)
        return terms, argcls

    def stream_read(self, ref, args):
        """A number read by an input stream's >>, judged by the resolved operator's class and operand type."""
        if ref.spelling != "operator>>":
            return False
        p = ref.semantic_parent
        if p is None or "basic_istream" not in (p.spelling or ""):
            tn = args[0].type.get_canonical().spelling if args else ""
            if "basic_istream" not in tn and "basic_istringstream" not in tn and "basic_ifstream" not in tn:
                return False
        ps = list(ref.get_arguments())
        t = ps[-1].type if ps else None
        if t is None:
            return False
        t = t.get_canonical()
        if t.kind == ci.TypeKind.LVALUEREFERENCE:
            t = t.get_pointee().get_canonical()
        return t.kind in INT_KINDS - {ci.TypeKind.ENUM} | {ci.TypeKind.FLOAT, ci.TypeKind.DOUBLE,
                                                           ci.TypeKind.LONGDOUBLE, ci.TypeKind.BOOL}

    def route(self, fn, name, args, rel, line):
        """A WM_COMMAND sent or posted with a control's id, or a BM_CLICK to a dialog item."""
        vals = [evaluate(a) for a in args]
        if name.startswith("SendDlgItemMessage"):
            if len(vals) >= 3 and vals[2] == BM_CLICK:
                self.routes.append([fn, vals[1], line, rel, "BM_CLICK"])
            elif len(vals) >= 4 and vals[2] == WM_COMMAND:
                self.routes.append([fn, None if vals[3] is None else vals[3] & 0xFFFF, line, rel, "WM_COMMAND"])
            return
        for i, v in enumerate(vals):
            if v == WM_COMMAND and i + 1 < len(vals):
                w = vals[i + 1]
                self.routes.append([fn, None if w is None else w & 0xFFFF, line, rel, "WM_COMMAND"])
                return
            if v == BM_CLICK and i > 0:
                self.routes.append([fn, "click", line, rel, "BM_CLICK"])
                return

    def message_map(self, c, fn, cls):
        """A message map's entries: {message, code, id, idLast, ..., handler lambda}."""
        for d in preorder(c):
            if d.kind != K.INIT_LIST_EXPR:
                continue
            kids = list(children(d))
            if len(kids) < 6 or not any(x.kind == K.LAMBDA_EXPR or any(
                    y.kind == K.LAMBDA_EXPR for y in preorder(x)) for x in kids[5:6]):
                continue
            if kids[0].type.get_canonical().kind not in EVAL_KINDS:
                continue
            msg, code, lo, hi = (evaluate(x) for x in kids[:4])
            handlers = set()
            for y in preorder(kids[5]):
                if y.kind == K.CALL_EXPR and y.referenced is not None and y.referenced.kind in FUNC_KINDS:
                    handlers.add(usr_of(y.referenced))
            for h in sorted(handlers):
                self.handlers.append([cls, msg, code, lo, hi, h])


def facts(tu, ctx):
    return Reader(tu, ctx).run()
