"""The kept servers' check (docs/testing.md, "The kept servers' check"): every server id of the data layers that
the program keeps across calls goes through the one rule of include/KrServerHeld.h, looked up again when its
layer no longer knows it or its account has no login.

Per unit of the Windows build (the two layers that hand the servers out read only for their headers' inline
routines) it reads every function's body, constructor initialisers and namespace-level and default member
initialisers into flows of values between entities: a variable, a member of the tree's types (by its
declaration), a function's result and parameters (what callers hand in, what it writes back), a reference a
routine hands out to its storage, a window's stores per library. A server comes from a read of a server list
row's id (SERVER_FIELDS); a value of a type that cannot hold one (holdable) carries none. The judgement follows
the flows from the servers to the places (members, statics, globals, window stores) and from the rule's
arguments back to them; its list (scripts/kept-servers.txt) names places with their reason (an entry that
matches no place fails). Its limits are in docs/testing.md.
"""

from rules.clangread import children, ci, file_bytes, in_system_header, preorder, tops
from rules.compdb import library_of, program_file, read_list

NAME = "kept servers"
UNITS_DIR = "servers"  # its self-tests: scripts/rules/units/servers

# The layers that hand the servers out: their own bookkeeping is what they hand out, not a kept copy.
LAYERS = ("tradedata/AccountStore", "marketdata/QuoteStore")
RULE_HEADER = "include/KrServerHeld.h"
# The rule: which arguments are the held servers.
RULE = {"KrHeldServerStale": (0,), "KrHeldServerEnded": (0,), "KrMarketServersStale": (0, 1)}
# Server list rows and the fields of them that are servers.
ROW_TYPES = ("CKRZIVeravServerAccountInfo", "CKRRADorivuServerAccountInfo")
SERVER_FIELDS = {("CKRZIVeravServerAccountInfo", "nServerId"), ("CKRRADorivuServerAccountInfo", "nHandle")}
# A window's stores: the call that keeps a value with a window, the calls that read it back (one store per kind and
# library).
STORES = {"SetItemData": "item data", "SetItemDataPtr": "item data", "SetPropA": "window property",
          "SetPropW": "window property", "SetProp": "window property", "SetWindowLongPtrA": "window long",
          "SetWindowLongPtrW": "window long", "SetWindowLongA": "window long", "SetWindowLongW": "window long",
          "SetClassLongPtrA": "class long", "SetClassLongPtrW": "class long"}
STORE_READS = {"GetItemData": "item data", "GetItemDataPtr": "item data", "GetPropA": "window property",
               "GetPropW": "window property", "GetProp": "window property", "RemovePropA": "window property",
               "RemovePropW": "window property", "GetWindowLongPtrA": "window long",
               "GetWindowLongPtrW": "window long", "GetWindowLongA": "window long", "GetWindowLongW": "window long",
               "GetClassLongPtrA": "class long", "GetClassLongPtrW": "class long"}
# Calls that copy memory or a range: (source argument, destination argument).
COPIES = {"memcpy": (1, 0), "memmove": (1, 0), "memcpy_s": (2, 0), "memmove_s": (2, 0), "RtlCopyMemory": (1, 0),
          "RtlMoveMemory": (1, 0), "copy": (0, 2), "copy_n": (0, 2), "fill": (2, 0), "fill_n": (2, 0)}
# Methods of a library's container or wrapper that keep their arguments in the object.
CONTAINER_STORES = {"push_back", "emplace_back", "push_front", "emplace_front", "emplace", "emplace_hint",
                    "try_emplace", "insert", "insert_or_assign", "assign", "push", "store", "exchange", "fill",
                    "resize", "swap", "Add", "SetAt", "SetAtGrow", "InsertAt", "AddTail", "AddHead", "SetAt"}
# Methods of a library's container that hand out no element.
CONTAINER_COUNTS = {"size", "empty", "count", "length", "capacity", "max_size", "GetSize", "GetCount",
                    "IsEmpty", "GetUpperBound", "clear", "erase", "reserve", "RemoveAll", "RemoveAt"}
COMPARE_OPS = {"==", "!=", "<", ">", "<=", ">=", "&&", "||", "<=>"}
ASSIGN_OPS = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="}

# The lists: places that keep no server across calls, kept servers taken anew before each use, places still to
# be put under the rule, each with its reason.
LIST = "scripts/kept-servers.txt"
K, T = ci.CursorKind, ci.TypeKind


def _program_rel(ctx, path, headers=False):
    """The relative path of a program source of the tree (None for system headers, tests and the layers; with
    headers, the layers' own headers are read too, for the inline routines they hand their callers)."""
    rel = ctx.rel(path)
    if not program_file(rel):
        return None
    if rel.startswith(LAYERS) and not (headers and "/include/" in rel):
        return None
    return rel


class _Reader:
    """One translation unit read into flows."""

    def __init__(self, ctx):
        self.ctx = ctx
        self.edges = set()  # (from, to, rel, line)
        self.places = {}  # entity -> [rel, line, name, what]
        self.handed = set()  # (entity, rel, line)
        self.by_hand = set()  # (rel, line, what)
        self.rels = {}
        self.fn = None  # the function being read (its USR) and its cursor
        self.fn_ref = None
        self.rel = None
        self.seen = set()
        self.conds = set()
        self.callees = set()  # the callee expressions of calls (no address taken there)
        self.addr = set()  # (routine, its type): routines whose address is taken
        self.ptr_calls = set()  # (pointer entity, function type): calls through pointers
        self.fills = set()  # (entity, function): rows written into an entity in a function
        self.id_reads = set()  # (entity, rel, line): rows a server is read from

    # -- where things are
    def rel_of(self, cursor, headers=False):
        f = cursor.location.file
        return None if f is None else self.file_rel(f.name, headers)

    def scope_rel(self, cursor):
        if in_system_header(cursor.location):  # most of a unit: one call, no file asked
            return None
        return self.rel_of(cursor, headers=True)

    def file_rel(self, name, headers=True):
        if (name, headers) not in self.rels:
            self.rels[(name, headers)] = _program_rel(self.ctx, name, headers)
        return self.rels[(name, headers)]

    # -- types
    def holdable(self, t):
        """Whether a value of type t can hold a server."""
        try:
            t = t.get_canonical()
            for _ in range(8):
                if t.kind in (T.POINTER, T.LVALUEREFERENCE, T.RVALUEREFERENCE):
                    t = t.get_pointee().get_canonical()
                elif t.kind in (T.CONSTANTARRAY, T.INCOMPLETEARRAY, T.VARIABLEARRAY, T.DEPENDENTSIZEDARRAY):
                    t = t.element_type.get_canonical()
                else:
                    break
            k = t.kind
        except Exception:
            return True
        if k in (T.BOOL, T.FLOAT, T.DOUBLE, T.LONGDOUBLE, T.CHAR_S, T.CHAR_U, T.SCHAR, T.UCHAR, T.WCHAR, T.CHAR16,
                 T.CHAR32, T.ENUM):
            return False
        if k == T.VOID:
            return False  # an untyped pointer: a window's store is followed at its call, not through it
        if k == T.RECORD:
            s = t.spelling
            if "basic_string" in s or "CString" in s or "stringstream" in s or "basic_ostream" in s:
                return False
        return True

    def rows_type(self, t):
        try:
            s = t.get_canonical().spelling
        except Exception:
            return False
        return any(r in s for r in ROW_TYPES)

    # -- entities
    def var_entity(self, ref, write=False):
        """The entity of a variable or parameter declaration, recording a static or global as a place."""
        usr = ref.get_usr()
        if not usr:
            return None
        if ref.kind == K.PARM_DECL:
            return ("w:" if write else "v:") + usr
        parent = ref.semantic_parent
        storage = parent is None or parent.kind in (K.TRANSLATION_UNIT, K.NAMESPACE, K.CLASS_DECL, K.STRUCT_DECL,
                                                    K.UNION_DECL, K.LINKAGE_SPEC, K.CLASS_TEMPLATE)
        if not storage:
            try:
                storage = ref.storage_class == ci.StorageClass.STATIC
            except Exception:
                storage = False
        ent = "v:" + usr
        if storage:
            rel = self.rel_of(ref)
            if rel is None:
                return None
            what = "a static member" if parent is not None and parent.kind in (
                K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE) else \
                "a global" if parent is None or parent.kind in (K.TRANSLATION_UNIT, K.NAMESPACE, K.LINKAGE_SPEC) \
                else "a static local"
            self.places.setdefault(ent, [rel, ref.location.line, ref.spelling, what])
        return ent

    def field_entity(self, ref):
        """A member of the tree's own types (the layers' too, though they are no place a window keeps)."""
        if ref.location.file is None or self.scope_rel(ref) is None:
            return None
        usr = ref.get_usr()
        if not usr:
            return None
        ent = "f:" + usr
        rel = self.rel_of(ref)
        if rel is not None:
            self.places.setdefault(ent, [rel, ref.location.line, ref.spelling, "a member"])
        return ent

    def store_entity(self, kind, cursor):
        rel = self.rel
        ent = "x:%s@%s" % (kind, library_of(rel))
        self.places.setdefault(ent, [rel, cursor.location.line, kind, "a window's store"])
        return ent

    # -- expressions
    def exprs(self, cursor):
        return [c for c in children(cursor) if c.kind.is_expression()]

    def strip(self, c):
        while c.kind in (K.UNEXPOSED_EXPR, K.PAREN_EXPR) and len(self.exprs(c)) == 1:
            c = self.exprs(c)[0]
        return c

    def uncast(self, c):
        c = self.strip(c)
        while c.kind in (K.CSTYLE_CAST_EXPR, K.CXX_STATIC_CAST_EXPR, K.CXX_REINTERPRET_CAST_EXPR,
                         K.CXX_FUNCTIONAL_CAST_EXPR) and self.exprs(c):
            c = self.strip(self.exprs(c)[-1])
        return c

    def op_of(self, c):
        """The operator of a binary operator, read from the source between its operands."""
        ch = self.exprs(c)
        if len(ch) != 2:
            return None
        a, b = ch[0].extent.end, ch[1].extent.start
        if a.file is None or b.file is None or a.file.name != b.file.name or b.offset < a.offset:
            return None
        t = file_bytes(a.file.name)[a.offset:b.offset].decode("utf-8", "replace")
        t = t.replace("\\\n", "").strip()
        return t or None

    def val(self, c, depth=0):
        """The entities whose value the expression c carries ('src' for a server itself)."""
        if depth > 60:
            return set()
        out = set()
        try:
            t = c.type
            if t.kind != T.INVALID and not self.holdable(t):
                return out
            if t.kind != T.INVALID and self.rows_type(t):
                out.add("rows")
        except Exception:
            pass
        k = c.kind
        if k == K.DECL_REF_EXPR:
            ref = c.referenced
            e = self.var_entity(ref) if ref is not None and ref.kind in (K.VAR_DECL, K.PARM_DECL) else None
            return out | {e} if e else out
        if k == K.MEMBER_REF_EXPR:
            return self.member_val(c, out, depth)
        if k == K.ARRAY_SUBSCRIPT_EXPR:
            ch = self.exprs(c)
            return out | (self.val(ch[0], depth + 1) if ch else set())
        if k == K.CALL_EXPR:
            return out | self.call_val(c, depth)
        if k in (K.BINARY_OPERATOR, K.COMPOUND_ASSIGNMENT_OPERATOR):
            ch = self.exprs(c)
            op = self.op_of(c)
            if op in COMPARE_OPS or len(ch) != 2:
                return out
            if op in ("=", ","):  # an assignment's value, a comma's last
                return out | self.val(ch[1], depth + 1)
            return out | self.val(ch[0], depth + 1) | self.val(ch[1], depth + 1)
        if k == K.UNARY_OPERATOR:
            toks = [x.spelling for x in c.get_tokens()][:1]
            if toks and toks[0] in ("!", "sizeof", "alignof"):
                return out
        if k == K.CONDITIONAL_OPERATOR:
            for x in self.exprs(c)[1:]:
                out |= self.val(x, depth + 1)
            return out
        if k == K.LAMBDA_EXPR:
            return out | self.lambda_val(c, depth)
        if k in (K.CXX_THIS_EXPR, K.INTEGER_LITERAL, K.FLOATING_LITERAL, K.STRING_LITERAL, K.CHARACTER_LITERAL,
                 K.CXX_BOOL_LITERAL_EXPR, K.CXX_NULL_PTR_LITERAL_EXPR, K.CXX_TYPEID_EXPR, K.CXX_DELETE_EXPR,
                 K.CXX_THROW_EXPR, K.OBJC_STRING_LITERAL):
            return out
        for x in self.exprs(c):
            out |= self.val(x, depth + 1)
        return out

    def member_val(self, c, out, depth):
        """A member's value (out holds what its type says): a server when it is a server list row's id field (the
        rows it is read from are noted), else the member of the tree's types, a static, or its object's value."""
        ref = c.referenced
        base = self.exprs(c)
        if ref is not None and ref.kind == K.FIELD_DECL:
            parent = ref.semantic_parent
            if parent is not None and (parent.spelling, ref.spelling) in SERVER_FIELDS:
                for b in base:
                    for e in self.val(b, depth + 1) | self.dest(b, depth + 1):
                        if e != "rows":
                            self.id_reads.add((e, self.rel, c.location.line, self.fn or ""))
                out.discard("rows")
                out.add("src")
                return out
            e = self.field_entity(ref)
            if e:
                return out | {e, "fp:" + e[2:]}
        elif ref is not None and ref.kind == K.VAR_DECL:
            e = self.var_entity(ref)
            return out | {e} if e else out
        for b in base:  # a library's field (a pair's second): the object's value
            out |= self.val(b, depth + 1)
        return out

    def lambda_val(self, c, depth):
        """What a lambda carries: its captures (by reference, by copy, init-captures)."""
        out = set()
        for x in children(c):
            if x.kind == K.VARIABLE_REF and x.referenced is not None:
                e = self.var_entity(x.referenced)
                if e:
                    out.add(e)
            elif x.kind.is_expression() and x.kind != K.DECL_REF_EXPR:
                out |= self.val(x, depth + 1)
            elif x.kind == K.VAR_DECL:  # an init-capture
                e = self.var_entity(x)
                if e:
                    out.add(e)
        return out

    def callee_parts(self, c):
        """(callee declaration, object expression or None, argument expressions) of a call."""
        ref = c.referenced
        ch = self.exprs(c)
        if c.spelling.startswith("operator") and ref is not None and ref.kind in (K.CXX_METHOD, K.FUNCTION_DECL):
            ops = [x for x in ch if not (self.strip(x).kind == K.DECL_REF_EXPR and
                                         self.strip(x).spelling.startswith("operator"))]
            if ref.kind == K.CXX_METHOD and ops:
                return ref, ops[0], ops[1:]
            return ref, None, ops
        args = list(c.get_arguments())
        obj = None
        if ch:
            head = self.strip(ch[0])
            if head.kind == K.MEMBER_REF_EXPR and ref is not None and ref.kind in (K.CXX_METHOD, K.FUNCTION_TEMPLATE):
                sub = self.exprs(head)
                obj = sub[0] if sub else None
        return ref, obj, args

    def in_tree_decl(self, ref):
        return ref is not None and ref.location.file is not None and self.ctx.rel(ref.location.file.name) is not None

    def call_val(self, c, depth):
        ref, obj, args = self.callee_parts(c)
        out = set()
        if ref is None:
            # A call through an expression the compiler leaves open (a template's dependent call): its arguments.
            for a in args:
                out |= self.val(a, depth + 1)
            return out
        name = ref.spelling
        if name in STORE_READS:
            out.add(self.store_entity(STORE_READS[name], c))
            return out
        if ref.kind in (K.FIELD_DECL, K.VAR_DECL, K.PARM_DECL):
            # A call through a pointer: the results of what was bound to it.
            e = self.field_entity(ref) if ref.kind == K.FIELD_DECL else self.var_entity(ref)
            if e:
                out.add("call:" + e)
            return out
        if ref.kind == K.CONSTRUCTOR:
            for a in args:
                out |= self.val(a, depth + 1)
            return out
        if self.in_tree_decl(ref):
            usr = ref.get_usr()
            if usr:
                out.add("r:" + usr)
            return out
        # A library's function or method.
        if obj is not None:
            if name in CONTAINER_COUNTS:
                return out
            return out | self.val(obj, depth + 1)
        qual = ref.semantic_parent
        if qual is not None and qual.kind == K.NAMESPACE and qual.spelling == "std":
            for a in args:
                out |= self.val(a, depth + 1)
        return out

    def refers(self, c):
        """Whether an object expression is a local reference or pointer: what it reaches is another object."""
        c = self.strip(c)
        while c.kind == K.UNARY_OPERATOR and self.exprs(c):
            c = self.strip(self.exprs(c)[0])
        if c.kind != K.DECL_REF_EXPR or c.referenced is None or c.referenced.kind != K.VAR_DECL:
            return False
        return c.referenced.type.kind in (T.LVALUEREFERENCE, T.RVALUEREFERENCE, T.POINTER)

    def dest(self, c, depth=0):
        """The entities an expression written to writes: a variable, a member and the object that holds it."""
        out = set()
        if depth > 40:
            return out
        c = self.strip(c)
        k = c.kind
        if k == K.DECL_REF_EXPR:
            ref = c.referenced
            if ref is not None and ref.kind in (K.VAR_DECL, K.PARM_DECL):
                e = self.var_entity(ref, write=True)
                if e:
                    out.add(e)
            return out
        if k == K.MEMBER_REF_EXPR:
            ref = c.referenced
            if ref is not None and ref.kind == K.FIELD_DECL:
                # A member of the tree's types kept in storage (a member's, a static's) is the place, whatever
                # object holds it; one of a local or a parameter (a struct filled to be returned or handed on) is
                # that local's, followed where it goes. A library's member (a pair's second) is its object's.
                e = self.field_entity(ref)
                if e:
                    base = self.exprs(c)
                    if not base:
                        out.add(e)
                        return out
                    held = self.dest(base[0], depth + 1)
                    if not held or any(h.startswith("f:") or h in self.places for h in held) or \
                            self.refers(base[0]):
                        out.add(e)
                        return out
                    return held | {"fp:" + e[2:]}
            elif ref is not None and ref.kind == K.VAR_DECL:
                e = self.var_entity(ref, write=True)
                if e:
                    out.add(e)
                return out
            for b in self.exprs(c):
                out |= self.dest(b, depth + 1)
            return out
        if k in (K.ARRAY_SUBSCRIPT_EXPR, K.UNARY_OPERATOR, K.CSTYLE_CAST_EXPR, K.CXX_STATIC_CAST_EXPR,
                 K.CXX_REINTERPRET_CAST_EXPR, K.CXX_CONST_CAST_EXPR, K.UNEXPOSED_EXPR, K.PAREN_EXPR):
            ch = self.exprs(c)
            return self.dest(ch[0], depth + 1) if ch else out
        if k == K.CONDITIONAL_OPERATOR:
            for x in self.exprs(c)[1:]:
                out |= self.dest(x, depth + 1)
            return out
        if k == K.CALL_EXPR:
            ref, obj, args = self.callee_parts(c)
            if ref is not None and ref.spelling == "tie":
                for a in args:
                    out |= self.dest(a, depth + 1)
                return out
            if obj is not None:  # m[k], v.at(i), v.back(), *it
                return self.dest(obj, depth + 1)
            if ref is not None and self.in_tree_decl(ref) and ref.result_type.kind == T.LVALUEREFERENCE:
                usr = ref.get_usr()  # a routine handing out a reference to its storage (a static's)
                if usr:
                    out.add("rw:" + usr)
                return out
            if ref is not None and ref.spelling.startswith("operator") and args:
                return self.dest(args[0], depth + 1)
        return out

    # -- recording
    def flow(self, vals, dests, at):
        line = at.location.line
        if "rows" in vals:
            for d in dests:
                self.fills.add((d, self.fn or ""))
        for v in vals:
            for d in dests:
                if v != d:
                    self.edges.add((v, d, self.rel, line))

    def hand(self, expr):
        line = expr.location.line
        for e in self.val(expr) | self.dest(expr) | self.all_refs(expr):
            if e not in ("src", "rows"):
                self.handed.add((e, self.rel, line))

    def all_refs(self, c):
        """Every variable and member an argument names (an index aside), read or not."""
        out = set()
        for x in preorder(c):
            if x.kind == K.DECL_REF_EXPR and x.referenced is not None and x.referenced.kind in (K.VAR_DECL,
                                                                                                 K.PARM_DECL):
                e = self.var_entity(x.referenced)
                if e:
                    out.add(e)
            elif x.kind == K.MEMBER_REF_EXPR and x.referenced is not None and x.referenced.kind == K.FIELD_DECL:
                e = self.field_entity(x.referenced)
                if e:
                    out.add(e)
        return out

    def read_function(self, fn):
        """A function's definition: its parameters, its constructor's initialisers and its body."""
        usr = fn.get_usr() or ("lambda@%s:%d" % (self.rel, fn.location.offset))
        params = [c for c in children(fn) if c.kind == K.PARM_DECL]
        for i, p in enumerate(params):
            pu = p.get_usr()
            if not pu:
                continue
            self.edges.add(("pi:%s#%d" % (usr, i), "v:" + pu, self.rel, p.location.line))
            self.edges.add(("w:" + pu, "v:" + pu, self.rel, p.location.line))
            t = p.type
            if t.kind in (T.LVALUEREFERENCE, T.POINTER, T.RVALUEREFERENCE):
                if not t.get_pointee().is_const_qualified():
                    self.edges.add(("w:" + pu, "po:%s#%d" % (usr, i), self.rel, p.location.line))
        saved = self.fn, self.fn_ref
        self.fn = usr
        self.fn_ref = fn if fn.kind != K.LAMBDA_EXPR else None
        kids = list(children(fn))
        for i, c in enumerate(kids):
            if c.kind == K.MEMBER_REF and c.referenced is not None and c.referenced.kind == K.FIELD_DECL:
                # A constructor's initialiser: the member, then its value.
                if i + 1 < len(kids) and kids[i + 1].kind.is_expression():
                    e = self.field_entity(c.referenced)
                    if e:
                        self.flow(self.val(kids[i + 1]), {e}, c)
            if c.kind == K.COMPOUND_STMT or c.kind.is_expression():
                self.walk(c)
        self.fn, self.fn_ref = saved

    def walk(self, c):
        for x in children(c):
            self.visit(x)

    def visit(self, c):
        k = c.kind
        if k == K.DECL_REF_EXPR and c.hash not in self.callees and c.referenced is not None and \
                c.referenced.kind in (K.FUNCTION_DECL, K.CXX_METHOD) and self.in_tree_decl(c.referenced):
            # A routine's address taken: a call through a pointer of its type may call it.
            usr = c.referenced.get_usr()
            if usr:
                self.addr.add((usr, c.referenced.type.get_canonical().spelling))
        if k == K.LAMBDA_EXPR:
            self.read_function(c)
            return
        if k in (K.CLASS_DECL, K.STRUCT_DECL):
            self.read_scope(c)
            return
        if k == K.VAR_DECL:
            init = [x for x in children(c) if x.kind.is_expression()]
            e = self.var_entity(c)
            if e and init:
                v = self.val(init[-1])
                self.flow(v, {e}, c)
                if c.type.kind == T.LVALUEREFERENCE or c.type.kind == T.RVALUEREFERENCE:
                    self.flow({e, "w:" + e[2:]}, self.dest(init[-1]), c)
            if e:
                self.edges.add(("w:" + e[2:], e, self.rel, c.location.line))
            self.walk(c)
            return
        if k == K.CXX_FOR_RANGE_STMT:
            ch = list(children(c))
            var = [x for x in ch if x.kind == K.VAR_DECL]
            rng = [x for x in ch if x.kind.is_expression()]
            if var and rng:
                e = self.var_entity(var[0])
                if e:
                    self.flow(self.val(rng[0]), {e}, var[0])
                    self.flow({"w:" + e[2:]}, {e}, var[0])
                    if var[0].type.kind in (T.LVALUEREFERENCE, T.RVALUEREFERENCE):
                        self.flow({e, "w:" + e[2:]}, self.dest(rng[0]), var[0])
            for x in ch:
                if x.kind != K.VAR_DECL:
                    self.visit(x)
            return
        if k in (K.BINARY_OPERATOR, K.COMPOUND_ASSIGNMENT_OPERATOR):
            ch = self.exprs(c)
            op = self.op_of(c)
            if len(ch) == 2:
                if op in ASSIGN_OPS:
                    self.flow(self.val(ch[1]), self.dest(ch[0]), c)
                elif op in ("&&", "||"):
                    self.condition(c)
        elif k == K.RETURN_STMT:
            ch = self.exprs(c)
            if ch and self.fn:
                self.flow(self.val(ch[0]), {"r:" + self.fn}, c)
                if self.fn_ref is not None and self.fn_ref.result_type.kind == T.LVALUEREFERENCE:
                    self.flow({"rw:" + self.fn}, self.dest(ch[0]), c)
        elif k == K.CALL_EXPR:
            self.call(c)
        self.walk(c)

    def call(self, c):
        ch = self.exprs(c)
        if ch and not c.spelling.startswith("operator"):
            self.callees.add(self.strip(ch[0]).hash)
        ref, obj, args = self.callee_parts(c)
        if ref is None:
            return
        name = ref.spelling
        if ref.kind in (K.FIELD_DECL, K.VAR_DECL, K.PARM_DECL):
            self.pointer_call(ref, args)
        if name in RULE and ref.location.file is not None and \
                (self.ctx.rel(ref.location.file.name) or "").endswith(RULE_HEADER):
            for i in RULE[name]:
                if i < len(args):
                    self.hand(args[i])
            return
        if name in STORES:
            vals = set()
            for a in args:
                vals |= self.val(self.uncast(a))
            self.flow(vals, {self.store_entity(STORES[name], c)}, c)
        if name in COPIES and len(args) >= 2:
            # A copy of memory or of a range: what the source holds, its destination holds.
            src_i, dst_i = COPIES[name]
            if max(src_i, dst_i) < len(args):
                self.flow(self.val(self.uncast(args[src_i])), self.dest(self.uncast(args[dst_i])), c)
        if name == "operator=" and len(args) >= 1 and obj is not None:
            self.flow(self.val(args[0]), self.dest(obj), c)
            return
        if name == "operator=" and len(args) == 2:
            self.flow(self.val(args[1]), self.dest(args[0]), c)
            return
        if self.in_tree_decl(ref) and ref.kind in (K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR,
                                                    K.FUNCTION_TEMPLATE, K.CONVERSION_FUNCTION):
            self.pass_arguments(ref.get_usr(), ref.type, args, "pi", "po")
            # a layer's routine declared only (its body is the layer's): read as a library's, below
            if not ((self.ctx.rel(ref.location.file.name) or "").startswith(LAYERS) and ref.get_definition() is None):
                return
        self.library_call(c, ref, obj, name, args)

    def pass_arguments(self, usr, ftype, args, into, back):
        """A call's arguments flow into the callee's parameters (into), and the parameters it writes through a
        non-const reference or pointer flow back (back) into the arguments."""
        if not usr:
            return
        ptypes = list(ftype.argument_types()) if ftype.kind == T.FUNCTIONPROTO else []
        for i, a in enumerate(args):
            self.flow(self.val(a), {"%s:%s#%d" % (into, usr, i)}, a)
            if i < len(ptypes) and ptypes[i].kind in (T.LVALUEREFERENCE, T.POINTER) and \
                    not ptypes[i].get_pointee().is_const_qualified():
                self.flow({"%s:%s#%d" % (back, usr, i)}, self.dest(a), a)

    def pointer_call(self, ref, args):
        """A call through a pointer: its arguments go to every routine of its type whose address is taken."""
        p = self.field_entity(ref) if ref.kind == K.FIELD_DECL else self.var_entity(ref)
        t = ref.type.get_canonical()
        if t.kind == T.POINTER:
            t = t.get_pointee().get_canonical()
        if p and t.kind == T.FUNCTIONPROTO:
            self.ptr_calls.add((p, t.spelling))
            self.pass_arguments(p, t, args, "pc", "pco")

    def library_call(self, c, ref, obj, name, args):
        """A library's call: a container keeps what is stored in it; a call that writes rows into its argument
        (the layers' lists, a kit's bound copy of them) writes a server there."""
        if obj is not None and name in CONTAINER_STORES:
            vals = set()
            for a in args:
                vals |= self.val(a)
            self.flow(vals, self.dest(obj), c)
        ptypes = []
        try:
            t = ref.type
            if t.kind == T.POINTER:
                t = t.get_pointee()
            if t.kind == T.FUNCTIONPROTO:
                ptypes = list(t.argument_types())
        except Exception:
            ptypes = []
        for i, a in enumerate(args):
            if i < len(ptypes) and ptypes[i].kind in (T.LVALUEREFERENCE, T.POINTER) and \
                    not ptypes[i].get_pointee().is_const_qualified() and self.rows_type(ptypes[i]):
                self.flow({"rows"}, self.dest(a), a)

    def condition(self, c):
        """A condition of && and ||: the rule written out by hand (two ended-checks, or a guard before one)."""
        if c.hash in self.conds:
            return
        stale, guards = [], []

        def gather(x):
            x = self.strip(x)
            if x.kind == K.LAMBDA_EXPR:
                return
            if x.kind == K.CALL_EXPR and x.referenced is not None and x.referenced.spelling == "KrHeldServerStale":
                a = list(x.get_arguments())
                stale.append((x, self.tokens(a[0]) if a else ""))
            if x.kind == K.BINARY_OPERATOR:
                op = self.op_of(x)
                ch = self.exprs(x)
                if op in ("!=", ">", ">=") and len(ch) == 2:
                    lit = "".join(self.tokens(ch[1]))
                    if (op == "!=" and lit == "-1") or (op in (">", ">=") and lit == "0"):
                        guards.append(self.tokens(ch[0]))
                if op in ("&&", "||"):
                    self.conds.add(x.hash)
                if op not in ("&&", "||", "!=", ">", ">="):
                    return
            for y in children(x):
                gather(y)
        gather(c)
        line = c.location.line
        if len(stale) >= 2:
            self.by_hand.add((self.rel, line, "two servers' ended-check written out: KrMarketServersStale"))
        for g in guards:
            for _, arg in stale:
                if g and (g == arg or arg[-len(g) - 1:-1] == g and arg[-1] == ")"):
                    self.by_hand.add((self.rel, line, "a guard of its own before the rule (%s): KrServerIdHeld or "
                                      "KrHeldServerEnded" % "".join(g)))

    def tokens(self, c):
        c = self.strip(c)
        while c.kind in (K.CSTYLE_CAST_EXPR, K.CXX_STATIC_CAST_EXPR) and self.exprs(c):
            c = self.strip(self.exprs(c)[-1])
        return tuple(t.spelling for t in c.get_tokens() if t.spelling != "this" and t.spelling != "->")

    # -- scopes
    def read_scope(self, scope):
        if scope.kind == K.TRANSLATION_UNIT:  # the tree's declarations (those of headers walked already left out)
            items = [(c, self.file_rel(name)) for c, name in tops(scope.translation_unit, self.ctx, NAME)]
        else:
            items = [(c, self.scope_rel(c)) for c in children(scope)]
        for c, rel in items:
            if rel is None or rel.endswith(RULE_HEADER):
                continue
            k = c.kind
            saved = self.rel
            self.rel = rel
            try:
                if k in (K.NAMESPACE, K.LINKAGE_SPEC, K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL, K.CLASS_TEMPLATE,
                         K.UNEXPOSED_DECL):
                    self.read_scope(c)
                elif k in (K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.FUNCTION_TEMPLATE,
                           K.CONVERSION_FUNCTION):
                    if c.is_definition():
                        key = (c.get_usr(), rel, c.location.line)
                        if key not in self.seen:
                            self.seen.add(key)
                            self.read_function(c)
                elif k == K.VAR_DECL:
                    self.fn = None
                    self.visit(c)
                elif k == K.FIELD_DECL:
                    init = [x for x in children(c) if x.kind.is_expression()]
                    e = self.field_entity(c)
                    if e and init:
                        self.fn = None
                        self.flow(self.val(init[-1]), {e}, c)
                        self.walk(c)
            finally:
                self.rel = saved


_KEYS = ("edges", "handed", "by_hand", "id_reads", "fills", "addr", "ptr_calls")


def facts(tu, ctx):
    """The flows of one translation unit's program sources."""
    r = _Reader(ctx)
    r.read_scope(tu.cursor)
    return dict({k: sorted(getattr(r, k)) for k in _KEYS}, places=r.places)


class Flows:
    """The program's server flows from the facts of every unit: the edges between entities, the places (members,
    statics, globals, window stores) with where they are, and what the rule is handed."""

    def __init__(self, facts_list, memo=None):
        memo = {} if memo is None else memo
        self.places = {}
        sets = {k: set() for k in _KEYS}
        for f in facts_list:
            if not f:
                continue
            # The units a self-test leaves as they were hand every judgement the same facts: each is turned once.
            kept = memo.get(id(f))
            if kept is None or kept[0] is not f:
                kept = memo[id(f)] = (f, {k: frozenset(tuple(x) for x in f.get(k, ())) for k in _KEYS})
            for k in _KEYS:
                sets[k].update(kept[1][k])
            for k, v in f["places"].items():
                self.places.setdefault(k, v)
        self.edges, self.handed_roots, self.by_hand = sets["edges"], sets["handed"], sets["by_hand"]
        self.id_reads, self.fills = sets["id_reads"], sets["fills"]
        self._pointer_calls(sets["addr"], sets["ptr_calls"])
        self.out_edges, self.in_edges = {}, {}
        for a, b, _rel, _line in self.edges:
            self.out_edges.setdefault(a, set()).add(b)
            self.in_edges.setdefault(b, set()).add(a)

    def _pointer_calls(self, addr, ptr_calls):
        """A call through a pointer reaches every routine of the pointer's type whose address the program takes."""
        by_type = {}
        for usr, t in addr:
            by_type.setdefault(t, set()).add(usr)
        for p, t in ptr_calls:
            for usr in by_type.get(t, ()):
                self.edges.add(("r:" + usr, "call:" + p, "", 0))
                for i in range(12):
                    self.edges.add(("pc:%s#%d" % (p, i), "pi:%s#%d" % (usr, i), "", 0))
                    self.edges.add(("po:%s#%d" % (usr, i), "pco:%s#%d" % (p, i), "", 0))

    def reach(self, start):
        seen, todo = set(start), list(start)
        while todo:
            for y in self.out_edges.get(todo.pop(), ()):
                if y not in seen:
                    seen.add(y)
                    todo.append(y)
        return seen

    def behind(self, roots):
        """The places behind entities: themselves, or what flows into a local, parameter or result."""
        found, seen, todo = set(), set(), list(roots)
        while todo:
            x = todo.pop()
            if x in seen:
                continue
            seen.add(x)
            if x in self.places:
                found.add(x)
                continue
            todo.extend(self.in_edges.get(x, ()))
        return found

    def kept(self):
        """The entities a server reaches: what flows from a server read, and a list of rows (or a whole row) kept
        once a server is read from it outside the function that filled it (read again there, it is taken anew)."""
        listed = set()
        filled = {(e[2:] if e[:2] in ("v:", "w:") else e, fn) for e, fn in self.fills}
        for e, _rel, _line, fn in self.id_reads:
            if (e[2:] if e[:2] in ("v:", "w:") else e, fn) not in filled:
                listed |= {p for p in self.behind([e]) if (p, fn) not in self.fills}
        return self.reach({"src"}) | (self.reach({"rows"}) & listed)

    def writers(self, kept):
        out = {}
        for a, b, rel, _line in self.edges:
            if b in self.places and (a in kept or a == "rows") and rel:
                out.setdefault(b, set()).add(rel)
        return out


def judge(facts_list, ctx):
    # The lists, with the entries a self-test's small units add (ctx.lists).
    lists = read_list(ctx.path(LIST), ("not-kept", "fresh", "pending"))
    not_kept, fresh, pending = ({**lists[kind], **ctx.lists.get(kind, {})} for kind in ("not-kept", "fresh",
                                                                                          "pending"))
    g = Flows(facts_list, ctx.memo("servers"))
    kept = g.kept()
    # Under the rule: what is handed to it, and behind a handed local, parameter or result, what flows into it.
    handed = g.behind(h[0] for h in g.handed_roots)
    writers = g.writers(kept)
    found = sorted((library_of(g.places[e][0]),) + tuple(g.places[e]) + (e,) for e in kept if e in g.places)
    keys = {(p[1], p[3]) for p in found}
    found = [p for p in found if (p[1], p[3]) not in not_kept]

    def ruled(p):
        return (p[1], p[3]) in fresh or p[5] in handed
    pend = [p for p in found if not ruled(p) and (p[1], p[3]) in pending]
    faults = [p for p in found if not ruled(p) and (p[1], p[3]) not in pending]
    details = []
    for p in faults:
        details.append("%s:%d: %s (%s) is kept across calls and never handed to the rule (%s; written in %s)" % (
            p[1], p[2], p[3], p[4], RULE_HEADER, ", ".join(sorted(writers.get(p[5], ())))))
    for k in sorted(set(not_kept) | set(fresh) | set(pending)):
        if k not in keys:
            details.append("%s: %s is named in the check's lists but is no longer found there: drop or mend its "
                           "entry" % k)
    for p in found:
        if ruled(p) and (p[1], p[3]) in pending:
            details.append("%s:%d: %s is under the rule now: its pending entry can go" % (p[1], p[2], p[3]))
    for rel, line, what in sorted(g.by_hand):
        details.append("%s:%d: %s (%s)" % (rel, line, what, RULE_HEADER))
    libs = {p[0] for p in found}
    line = "kept servers: %d places in %d libraries, %d under the rule, %d pending, %d not, %d checks by hand" % (
        len(found), len(libs), len(found) - len(faults) - len(pend), len(pend), len(faults), len(g.by_hand))
    return not details, line, details
