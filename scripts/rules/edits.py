"""The number edits' check (docs/testing.md, "The number edits' check"): every edit that takes a number goes
through the one paste rule (KrNumEditPasteInto of ShellWidgets), so a cell pasted by Ctrl+V, Shift+Insert or the
context menu is taken as its number or refused whole with its reason shown.

facts() takes from clang's reading of each program unit the classes and their bases, each class's paste handling
(a WM_PASTE message-map entry, WM_PASTE handled in a function of its own), the functions' calls, the bindings of
controls, edits created or restyled in code, the controls whose text is read as a number, and the template each
dialog class shows; judge() reads the .rc templates after the C preprocessor (read_templates) and holds every
number control to a class the rule reaches (EditModel, Controls), or to its entry in its list
(scripts/number-edits.txt) with the reason.
"""
import copy
import json
import os
import re
import subprocess

from rules import clangread
from rules.clangread import children, preorder
from rules.compdb import RulesFault, library_of, program_file, read_list

NAME = "number edits"
UNITS_DIR = "edits"  # its self-tests: scripts/rules/units/edits

WM_PASTE, VK_INSERT, ES_NUMBER, ES_READONLY, UDM_SETBUDDY, GWL_STYLE = 0x302, 0x2D, 0x2000, 0x800, 0x469, -16
RULE, SHIFT_RULE = "KrNumEditPasteInto", "KrShiftInsertPastes"
NUMBER_NAME = re.compile(r"(Num|Amount|Price|Qty|Quantity|Number|Digit|Money|Volume|Step)", re.I)
# What reads a control's text as a number: the strict readers of prices, quantities and amounts, and the loose
# parses (as the compiler resolves them: _ttoi is atoi or _wtoi).
NUMBER_READERS = {"KrOrderPrice", "KrOrderQuantity", "KrSignedDecimal", "OrderPrice", "OrderQuantity", "MoneyCents",
                  "atoi", "atol", "atoll", "atof", "_atoi64", "_wtoi", "_wtol", "_wtof", "_wtoi64", "strtod", "strtol",
                  "strtoll", "strtoul", "wcstod", "wcstol", "stoi", "stol", "stoll", "stod", "stof"}
FUNCS = {"FUNCTION_DECL", "CXX_METHOD", "CONSTRUCTOR", "DESTRUCTOR", "CONVERSION_FUNCTION", "FUNCTION_TEMPLATE"}
CLASSES = {"CLASS_DECL", "STRUCT_DECL", "CLASS_TEMPLATE"}

# The lists (each entry with its reason): edit classes that take no number, number controls bound to their class
# through a table of control ids held at run time (which no constant shows; the class must be reached), and
# number-style controls or editable combo boxes that take no number.
LIST = "scripts/number-edits.txt"


def read_lists(path):
    """{(class, library): why}, {(template source, id): (class, library, where bound)}, {(template source, id as the
    template writes it): why}."""
    lists = read_list(path, ("not-number", "bound", "bare"))
    if any(len(k) != 4 for k in lists["bound"]):
        raise RulesFault("%s: a bound entry names a template source, a control id, a class and its library" % LIST)
    return lists["not-number"], {k[:2]: k[2:] + (where,) for k, where in lists["bound"].items()}, lists["bare"]


# ---------------------------------------------------------------------------------------------------------------
# libclang helpers
_kind = clangread.kind_name


def _strip(c):
    while _kind(c) in ("UNEXPOSED_EXPR", "PAREN_EXPR", "CSTYLE_CAST_EXPR", "CXX_STATIC_CAST_EXPR",
                       "CXX_FUNCTIONAL_CAST_EXPR", "CXX_REINTERPRET_CAST_EXPR"):
        kids = [k for k in children(c) if _kind(k) != "TYPE_REF"]
        if len(kids) != 1:
            break
        c = kids[0]
    return c


_eval = clangread.evaluate  # the compiler's value of a constant expression: an int, a str or None


def _values(c, depth=0):
    """The values an expression can take as far as the code shows them: a constant's value, a local's initialiser
    and what is or-ed or assigned into it in its function, both arms of a conditional. None: unreadable."""
    v = _eval(c)
    if v is not None:
        return {v}
    s = _strip(c)
    k = _kind(s)
    if s is not c:
        v = _eval(s)
        if v is not None:
            return {v}
    if depth > 4:
        return None
    if k == "CONDITIONAL_OPERATOR":
        kids = list(children(s))
        a, b = _values(kids[1], depth + 1), _values(kids[2], depth + 1)
        return (a or set()) | (b or set()) if (a or b) else None
    if k == "BINARY_OPERATOR":
        kids = list(children(s))
        if len(kids) == 2:
            op = _operator(s, kids[0])
            a, b = _values(kids[0], depth + 1), _values(kids[1], depth + 1)
            ints = lambda v: {x for x in (v or set()) if isinstance(x, int)}  # noqa: E731
            a, b = ints(a), ints(b)
            if op == "|":  # styles are or-ed: an unknown side adds no bit the code shows
                return {x | y for x in a for y in b} if a and b else (a or b or None)
            if op == "&" and a and b:
                return {x & y for x in a for y in b}
            if op == "+" and a and b:
                return {x + y for x in a for y in b}
            return None
    if k == "ARRAY_SUBSCRIPT_EXPR":  # a table of constants indexed: any of its values
        kids = list(children(s))
        base = _strip(kids[0]) if kids else None
        if base is not None and _kind(base) == "DECL_REF_EXPR" and base.referenced is not None:
            out = set()
            for init in children(base.referenced):
                if _kind(init) == "INIT_LIST_EXPR":
                    for e in children(init):
                        v = _eval(e)
                        if isinstance(v, int):
                            out.add(v)
            return out or None
    if k == "DECL_REF_EXPR":
        ref = s.referenced
        if ref is not None and _kind(ref) == "VAR_DECL":
            out = set()
            for kid in children(ref):
                if _kind(kid) not in ("TYPE_REF", "NAMESPACE_REF"):
                    v = _values(kid, depth + 1)
                    if v:
                        out |= v
            for w in _writes().get(_key(ref), []):
                out |= w
            if out:
                acc = 0
                for x in out:
                    if isinstance(x, int):
                        acc |= x
                return out | ({acc} if any(isinstance(x, int) for x in out) else set())
    return None


def _operator(c, left):
    """The spelling of a binary operator: the token after its left operand's."""
    try:
        n = len(list(left.get_tokens()))
        toks = list(c.get_tokens())
        return toks[n].spelling if n < len(toks) else None
    except Exception:
        return None


def _writes():
    """A local's key -> values assigned or or-ed into it in the unit being read (filled as the walk meets them)."""
    return clangread.WALKS.memo("edits writes")


def _key(c):
    loc = c.location
    return "%s:%d:%s" % (loc.file.name if loc.file else "", loc.offset, c.spelling)


def _class_of_type(t):
    """The class declaration a type names (through pointers, references and typedefs)."""
    try:
        t = t.get_canonical()
        while t.kind.name in ("POINTER", "LVALUEREFERENCE", "RVALUEREFERENCE"):
            t = t.get_pointee().get_canonical()
        d = t.get_declaration()
        if d is None or _kind(d) not in CLASSES:
            return None
        dd = d.get_definition()
        return dd if dd is not None else d
    except ValueError:
        return None


def _arith(t):
    try:
        t = t.get_canonical()
        if t.kind.name in ("LVALUEREFERENCE", "RVALUEREFERENCE"):
            t = t.get_pointee().get_canonical()
        return t.kind.name in ("INT", "UINT", "LONG", "ULONG", "LONGLONG", "ULONGLONG", "SHORT", "USHORT", "FLOAT",
                               "DOUBLE", "LONGDOUBLE", "INT128", "UINT128")
    except ValueError:
        return False


def _object(call):
    """The object a member call is made on (its expression), or None."""
    kids = list(children(call))
    if kids and _kind(kids[0]) == "MEMBER_REF_EXPR":
        obj = list(children(kids[0]))
        return _strip(obj[0]) if obj else None
    return None


def _param_index(call, names):
    ref = call.referenced
    if ref is None:
        return None
    for i, p in enumerate(ref.get_arguments() or []):
        if p.spelling in names:
            return i
    return None


def _ids_in(c):
    """The control ids named in an expression: the constant ids of GetDlgItem calls within it."""
    out = set()
    for x in preorder(c):
        if _kind(x) == "CALL_EXPR" and x.spelling in ("GetDlgItem", "GetDlgItemA", "GetDlgItemW"):
            args = list(x.get_arguments())
            for a in args[-1:]:
                v = _eval(a)
                if isinstance(v, int):
                    out.add(v)
    return out


def _members_in(c):
    """The objects (their classes) named in an expression: &m_edit, m_edit.m_hWnd, m_edit.GetSafeHwnd()..."""
    out = []
    for x in preorder(c):
        if _kind(x) in ("MEMBER_REF_EXPR", "DECL_REF_EXPR"):
            cls = _class_of_type(x.type)
            if cls is not None and all(cls != o for o in out):
                out.append(cls)
    return out


class _Facts:
    def __init__(self, ctx):
        self.ctx = ctx
        self.rel_cache = {}
        self.classes = {}
        self.funcs = {}
        self.paste_entries = []
        self.bindings = []
        self.numbers = []
        self.templates = []
        self.text_reads = []  # (function, local, class, id or None, member, where): a control's text into a local
        self.number_reads = {}  # (function, local) -> the number reader its text goes to

    def text_numbers(self):
        """A control whose text a function of its window reads into a local that it then reads as a number (a price
        or a quantity, whatever the control's or its member's name): a number control."""
        for fn, var, cls, cid, member, where in self.text_reads:
            reader = self.number_reads.get((fn, var))
            if reader is None:
                continue
            what = "its text read as a number by %s" % reader
            if cid is not None:
                self.numbers.append({"by": cls, "id": cid, "where": where, "what": what, "text_read": True})
            elif member:
                self.numbers.append({"by": cls, "id": None, "member_read": member, "where": where, "what": what})

    def rel(self, f):
        name = f.name if f is not None else None
        if name not in self.rel_cache:
            r = self.ctx.rel(name) if name else None
            self.rel_cache[name] = r if program_file(r) else None
        return self.rel_cache[name]

    def ckey(self, cls):
        """A class's key: its qualified name and the file and line of its definition."""
        if cls is None:
            return None
        d = cls.get_definition() or cls
        loc = d.location
        rel = self.ctx.rel(loc.file.name) if loc.file else None
        names, p = [], d
        while p is not None and _kind(p) in CLASSES | {"NAMESPACE"}:
            names.append(p.spelling)
            p = p.semantic_parent
        return "%s@%s:%d" % ("::".join(reversed(names)), rel or "?", loc.line)

    def where(self, c):
        loc = c.location
        return "%s:%d" % (self.rel(loc.file) or "?", loc.line)


def facts(tu, ctx):
    F = _Facts(ctx)
    _writes().clear()
    stack = [(top, None, None) for top, _name in clangread.tops(tu, ctx, NAME)]
    while stack:
        c, fn, cls = stack.pop()
        k = _kind(c)
        if k in CLASSES and c.is_definition():
            cls = _class_facts(c, F)
        elif k in FUNCS and c.is_definition():
            fn, cls = _function_facts(c, F)
        elif fn is not None and _body_facts(c, k, fn, cls, F):
            continue
        for kid in reversed(list(children(c))):
            stack.append((kid, fn, cls))
    F.text_numbers()
    funcs = {}
    for u, f in F.funcs.items():
        f = dict(f)
        f["calls"] = sorted(x for x in f["calls"] if x)
        funcs[u] = f
    return {"classes": F.classes, "funcs": funcs, "paste_entries": F.paste_entries, "bindings": F.bindings,
            "numbers": F.numbers, "templates": F.templates}


def _class_facts(c, F):
    """A class definition: its bases and the template its IDD names. Returns its key."""
    key = F.ckey(c)
    bases = [F.ckey(bc) for bc in (_class_of_type(b.type) for b in children(c) if _kind(b) == "CXX_BASE_SPECIFIER")
             if bc is not None]
    idd = None
    for e in children(c):
        if _kind(e) == "ENUM_DECL":
            for ec in children(e):
                if ec.spelling == "IDD":
                    idd = ec.enum_value
    rel = F.ctx.rel(c.location.file.name) if c.location.file else None
    F.classes[key] = {"name": c.spelling, "bases": bases, "file": rel, "line": c.location.line,
                      "program": program_file(rel), "idd": idd}
    return key


def _function_facts(c, F):
    """A function definition: its record (calls and paste handling filled by its body). Returns its key and its
    class's."""
    fn = c.get_usr() or _key(c)
    parent = c.semantic_parent
    owner = F.ckey(parent) if parent is not None and _kind(parent) in CLASSES else None
    F.funcs.setdefault(fn, {"name": c.spelling, "class": owner, "calls": set(), "paste": [], "sends_paste": False,
                            "insert": False, "where": F.where(c), "program": bool(F.rel(c.location.file))})
    if _kind(c) == "CONSTRUCTOR" and owner:
        _constructor_template(c, owner, F)
    return fn, owner


def _body_facts(c, k, fn, cls, F):
    """What a statement or expression of function fn says: the functions it calls (an address taken counts) and
    the bindings its calls make, WM_PASTE or VK_INSERT switched on or compared with, a local's writes, a message
    map's WM_PASTE entry. True when its children are read already (the entry's handler)."""
    if k in ("CALL_EXPR", "DECL_REF_EXPR", "MEMBER_REF_EXPR"):
        ref = c.referenced
        if ref is not None and _kind(ref) in FUNCS:
            F.funcs[fn]["calls"].add(ref.get_usr())
            if ref.spelling in (RULE, SHIFT_RULE):
                F.funcs[fn]["calls"].add(ref.spelling)
        if k == "CALL_EXPR":
            rel = F.rel(c.location.file)
            if rel and not rel.startswith("platform/mfc/"):  # the dialog layer's own wrappers are no binding
                _call(c, fn, cls, F)
    elif k == "CASE_STMT":
        kids = list(children(c))
        v = _eval(kids[0]) if kids else None
        if v == WM_PASTE:
            F.funcs[fn]["paste"].append(F.where(c))
        elif v == VK_INSERT:
            F.funcs[fn]["insert"] = True
    elif k in ("BINARY_OPERATOR", "COMPOUND_ASSIGNMENT_OPERATOR"):
        kids = list(children(c))
        if len(kids) == 2:
            _operands(c, k, kids, fn, F)
    elif k == "INIT_LIST_EXPR":
        kids = list(children(c))
        lams = [x for x in kids if _kind(x) == "LAMBDA_EXPR"]
        if lams and _eval(kids[0]) == WM_PASTE:
            calls = {x.referenced.get_usr() for x in preorder(lams[0]) if _kind(x) in
                     ("CALL_EXPR", "MEMBER_REF_EXPR", "DECL_REF_EXPR") and x.referenced is not None and
                     _kind(x.referenced) in FUNCS}
            F.paste_entries.append({"class": cls, "calls": sorted(calls), "where": F.where(c)})
            return True
    return False


def _operands(c, k, kids, fn, F):
    """A comparison with WM_PASTE (a window procedure's own paste) or VK_INSERT; a local assigned (=) or or-ed
    into (|=): its values kept for the styles read later in the unit."""
    if k == "BINARY_OPERATOR":
        for side in kids:
            if _kind(_strip(side)) == "INTEGER_LITERAL":
                v = _eval(side)
                if v == WM_PASTE and any(t.spelling in ("==", "!=") for t in c.get_tokens()):
                    F.funcs[fn]["paste"].append(F.where(c))
                elif v == VK_INSERT:
                    F.funcs[fn]["insert"] = True
    left = _strip(kids[0])
    if _kind(left) != "DECL_REF_EXPR" or left.referenced is None:
        return
    if k == "BINARY_OPERATOR" and _kind(left.referenced) != "VAR_DECL":
        return
    if _operator(c, kids[0]) == ("=" if k == "BINARY_OPERATOR" else "|="):
        v = _values(kids[1])
        if v:
            _writes().setdefault(_key(left.referenced), []).append(v)


def _constructor_template(c, owner, F):
    """A dialog's base constructor given its template: CDialogEx(KR_IDD_X, parent), CKR_DialogExt(IDD, ...)."""
    prev = None
    for kid in children(c):
        if _kind(kid) == "CALL_EXPR" and prev is not None and _kind(prev) == "TYPE_REF" and \
                kid.referenced is not None and _kind(kid.referenced) == "CONSTRUCTOR":
            args = list(kid.get_arguments())
            if args:
                v = _eval(args[0])
                if isinstance(v, int) and not isinstance(v, bool):
                    F.templates.append({"class": owner, "id": v})
        prev = kid


SENDS = {"SendMessage", "SendMessageA", "SendMessageW", "PostMessage", "PostMessageA", "PostMessageW",
         "SendMessageTimeoutA", "SendMessageTimeoutW"}
SET_LONGS = {"SetWindowLong", "SetWindowLongA", "SetWindowLongW", "SetWindowLongPtrA", "SetWindowLongPtrW"}
CREATES = {"Create", "CreateEx", "CreateWindowExA", "CreateWindowExW", "CreateWindowA", "CreateWindowW"}


def _call(c, fn, cls, F):
    """A call of function fn of class cls: a number read of a local, a control's text read, WM_PASTE sent, a
    spin's buddy set, a binding, a DDX_Text of a number, ES_NUMBER set later, an edit created."""
    name = c.spelling
    args = list(c.get_arguments())
    where = F.where(c)
    if name in NUMBER_READERS:
        for a in args[:1]:
            for var in _locals_in(a):
                F.number_reads.setdefault((fn, var), name)
        return
    _text_read(c, name, args, fn, cls, F, where)
    if name in SENDS:
        vals = [_eval(a) for a in args[:3]]
        if WM_PASTE in vals:
            F.funcs[fn]["sends_paste"] = True
        if UDM_SETBUDDY in vals and vals.index(UDM_SETBUDDY) + 1 < len(args):
            _buddy(args[vals.index(UDM_SETBUDDY) + 1], cls, where, F)
    elif name == "SetBuddy" and args:
        _buddy(args[0], cls, where, F)
    elif name == "DDX_Control" and len(args) >= 3 or name in ("SubclassDlgItem", "SubclassWindow", "Attach") and args:
        _binding(c, name, args, cls, where, F)
    elif name == "DDX_Text" and len(args) >= 3 and _arith(args[2].type):
        for v in _id_values(args[1]):
            F.numbers.append({"by": cls, "id": v, "where": where, "what": "DDX_Text of the number %s (%s)" % (
                _member_name(args[2]), _strip(args[2]).type.spelling)})
    elif name == "ModifyStyle" and len(args) >= 2 or name in SET_LONGS and len(args) >= 3 and \
            _eval(args[1]) == GWL_STYLE:
        if name == "ModifyStyle":  # (remove, add), the raw one with the window first
            add = _values(args[-2] if len(args) >= 3 and _param_index(c, ("hWnd",)) == 0 else args[1])
        else:
            add = _values(args[2])
        if add and any(isinstance(x, int) and x & ES_NUMBER for x in add):
            _number_target(c, args, cls, where, F, "ES_NUMBER set by " + name)
    elif name in CREATES:
        _created(c, name, args, cls, where, F)


def _binding(c, name, args, cls, where, F):
    """A control bound to an object of a class: DDX_Control(pDX, id, member), obj.SubclassDlgItem(id, parent),
    obj.SubclassWindow or Attach of GetDlgItem(id)'s window."""
    if name == "DDX_Control":
        target, member, ids = _class_of_type(_strip(args[2]).type), _member_name(args[2]), _id_values(args[1])
    else:
        obj = _object(c)
        target, member = _class_of_type(obj.type) if obj is not None else None, _member_name(obj)
        ids = _id_values(args[0]) if name == "SubclassDlgItem" else _ids_in(args[0])
    for v in ids:
        b = {"by": cls, "id": v, "class": F.ckey(target), "where": where, "how": name, "member": member}
        if name in ("DDX_Control", "SubclassDlgItem"):
            b["id_name"] = _member_name(args[1] if name == "DDX_Control" else args[0])
        F.bindings.append(b)


def _created(c, name, args, cls, where, F):
    """An edit created in code (a CEdit's Create, CreateWindowEx of the edit class), with ES_NUMBER or not."""
    si = _param_index(c, ("dwStyle",))
    ci = _param_index(c, ("lpszClassName", "lpClassName"))
    if si is None or si >= len(args):
        return
    obj = _object(c)
    target = _class_of_type(obj.type) if obj is not None else None
    edit = False
    if ci is not None and ci < len(args):
        # the literal as the compiler joined it (L"EDIT", WC_EDIT's "Edit"), else the evaluated constant
        lits = [x.spelling for x in preorder(args[ci]) if _kind(x) == "STRING_LITERAL"]
        cname = re.sub(r'^(?:u8|[LuU])?"|"$', "", lits[0]) if lits else _eval(args[ci])
        edit = isinstance(cname, str) and cname.lower() == "edit"
    elif c.referenced is not None:
        owner = c.referenced.semantic_parent
        edit = owner is not None and owner.spelling == "CEdit"
        if not edit and target is not None:
            edit = _over_cedit(target)
    if not edit:
        return
    styles = _values(args[si])
    number = bool(styles) and any(isinstance(x, int) and x & ES_NUMBER for x in styles)
    F.numbers.append({"by": cls, "id": None, "class": F.ckey(target) if target is not None else None,
                      "where": where, "created": True, "number": number,
                      "what": "an edit created by %s%s" % (name, " with ES_NUMBER" if number else ""),
                      "member": _member_name(obj)})


def _text_read(c, name, args, fn, cls, F, where):
    """GetDlgItemText / GetWindowText of a control into a local: kept to be matched with a number read of it."""
    if name in ("GetDlgItemText", "GetDlgItemTextA", "GetDlgItemTextW"):
        at = 1 if len(args) >= 3 and _param_index(c, ("hDlg",)) == 0 else 0
        if len(args) > at + 1:
            for var in _locals_in(args[at + 1]):
                for v in _id_values(args[at]):
                    F.text_reads.append((fn, var, cls, v, "", where))
    elif name in ("GetWindowText", "GetWindowTextA", "GetWindowTextW") and args:
        obj = _object(c)
        if obj is not None and _param_index(c, ("hWnd",)) != 0:
            for var in _locals_in(args[0]):
                F.text_reads.append((fn, var, cls, None, _member_name(obj), where))


def _locals_in(c):
    return {_key(x.referenced) for x in preorder(c) if _kind(x) == "DECL_REF_EXPR" and x.referenced is not None and
            _kind(x.referenced) == "VAR_DECL"}


def _id_values(c):
    v = _values(c)
    return sorted(x for x in (v or set()) if isinstance(x, int) and not isinstance(x, bool)) or [None]


def _over_cedit(cls):
    """Whether a class is CEdit or lies over it (through its first bases)."""
    for _ in range(20):
        if cls is None or cls.spelling == "CEdit":
            return cls is not None
        cls = next((_class_of_type(b.type) for b in children(cls) if _kind(b) == "CXX_BASE_SPECIFIER"), None)
    return False


def _member_name(e):
    if e is None:
        return ""
    toks = [t.spelling for t in e.get_tokens()]
    return "".join(toks)[:40]


def _number_target(c, args, cls, where, F, what):
    obj = _object(c)
    ids = set()
    for a in ([obj] if obj is not None else []) + list(args[:1]):
        ids |= _ids_in(a)
    for v in ids:
        F.numbers.append({"by": cls, "id": v, "where": where, "what": what})
    if not ids:
        target = None
        if obj is not None:
            target = _class_of_type(obj.type)
        if target is None and args:
            ms = _members_in(args[0])
            target = next(iter(ms), None)
        F.numbers.append({"by": cls, "id": None, "class": F.ckey(target) if target is not None else None,
                          "where": where, "what": what, "created": True, "number": True,
                          "member": _member_name(obj) if obj is not None else ""})


def _buddy(arg, cls, where, F):
    ids = _ids_in(arg)
    for v in ids:
        F.numbers.append({"by": cls, "id": v, "where": where, "what": "a spin's buddy set in code"})
    if not ids:
        ms = _members_in(arg)
        for m in ms:
            F.numbers.append({"by": cls, "id": None, "class": F.ckey(m), "where": where, "created": True,
                              "number": True, "what": "a spin's buddy set in code", "member": m.spelling})


# ---------------------------------------------------------------------------------------------------------------
# The .rc templates: text after the C preprocessor, as windres reads them.
RC_KEYWORDS = {"EDITTEXT", "CONTROL", "LTEXT", "RTEXT", "CTEXT", "PUSHBUTTON", "DEFPUSHBUTTON", "GROUPBOX", "COMBOBOX",
               "LISTBOX", "SCROLLBAR", "ICON", "CHECKBOX", "AUTOCHECKBOX", "RADIOBUTTON", "AUTORADIOBUTTON", "STATE3",
               "AUTO3STATE", "PUSHBOX", "STYLE", "EXSTYLE", "CAPTION", "FONT", "MENU", "CLASS", "LANGUAGE",
               "CHARACTERISTICS", "VERSION", "HEDIT", "IEDIT", "BEDIT"}
TOKEN = re.compile(r'L?"(?:[^"]|"")*"|0[xX][0-9a-fA-F]+[uUlL]*|\d+[uUlL]*|[A-Za-z_]\w*|\S')
LINE_MARK = re.compile(r'^#\s*(\d+)\s+"([^"]*)"')


def _rc_commands(ctx):
    """The resource commands of the Windows build, and one for each .rc of a self-test's small units (its
    library's command, the small file in its place)."""
    path = os.path.join(ctx.build_dir, "compile_commands.json")
    if not os.path.isfile(path):
        raise RuntimeError("number edits: no compile commands at %s" % path)
    with open(path) as f:
        real = [e for e in json.load(f) if e["file"].endswith(".rc")]
    small = []
    for d, _s, fs in os.walk(ctx.overlay) if ctx.overlay else ():
        for n in fs:
            rel = os.path.relpath(os.path.join(d, n), ctx.overlay)
            if n.endswith(".rc") and not rel.startswith("tree/"):
                lib = [e for e in real if library_of(ctx.rel(e["file"]) or "") == library_of(rel)]
                if not lib:
                    raise RuntimeError("number edits: no resource command of the library of %s" % rel)
                small.append(dict(lib[0], file=os.path.join(d, n)))
    return real + small


def _rc_flags(command):
    import shlex
    a, out, i = shlex.split(command), [], 0
    while i < len(a):
        x = a[i]
        if x in ("-I", "-D", "--include-dir", "--define") and i + 1 < len(a):
            out.append(("-I" if x in ("-I", "--include-dir") else "-D") + a[i + 1])
            i += 2
            continue
        if x.startswith(("-I", "-D")):
            out.append(x)
        i += 1
    return out


def _rc_eval(tokens):
    """The value of an id or a style as the template writes it after the preprocessor ("NOT x" clears x)."""
    val, term, clear = 0, [], False
    parts = []
    for t in tokens + ["|"]:
        if t == "|":
            parts.append((clear, term))
            term, clear = [], False
        elif t == "NOT":
            clear = True
        else:
            term.append(re.sub(r"(?<=[0-9a-fA-F])[uUlL]+$", "", t) if re.match(r"\d|0[xX]", t) else t)
    for clear, term in parts:
        if not term:
            continue
        expr = " ".join(term)
        if not re.fullmatch(r"[\s0-9a-fA-FxX()+\-*~&<>]*", expr):
            return None
        try:
            v = int(eval(expr, {"__builtins__": {}}))  # noqa: S307 (digits and operators only)
        except Exception:
            return None
        val = val & ~v if clear else val | v
    return val


def read_templates(ctx, wanted_names):
    """Every dialog template of the program's .rc files: {rc: [{"id", "line", "controls": [...]}]}, and the
    values of the written control ids the lists name ({(rc, name): value})."""
    out, names = {}, {}
    memo = ctx.memo("edits templates")
    for e in _rc_commands(ctx):
        rel = ctx.rel(e["file"])
        if not rel or not program_file(rel) or rel in out:
            continue
        extra = sorted(n for (r, n) in wanted_names if r == rel and not n.isdigit())
        src = '#include "%s"\n' % e["file"] + "".join('__KR_ID__ "%s" __KR_ID__ %s\n' % (n, n) for n in extra)
        cmd = ["x86_64-w64-mingw32-gcc", "-E", "-xc", "-DRC_INVOKED", "-I" + os.path.dirname(e["file"])] + \
            _rc_flags(e["command"]) + ["-"]
        # A template read before (by the tree's judgement, whose files are the same) is not read again.
        key = (rel, tuple(extra), tuple(a.replace(ctx.root, "<root>") for a in cmd))
        kept = memo.get(key)
        if kept is not None and \
                all(clangread.file_hash(ctx.path(r)) == h for r, h in kept[0].items()):
            out[rel] = copy.deepcopy(kept[1])
            names.update(kept[2])
            continue
        # A template the preprocessor cannot read whole (an include the build has not written yet) would lose
        # its controls from the point it stopped: the check stops instead, never passes on half a template.
        done = subprocess.run(cmd, input=src.encode(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              cwd=e.get("directory") or ctx.root, check=False)
        if done.returncode != 0:
            raise RuntimeError("number edits: the preprocessor cannot read %s: %s" % (
                rel, done.stderr.decode("utf-8", "replace").strip().splitlines()[:1]))
        text = done.stdout.decode("utf-8", "replace")
        mine = {}
        for m in re.finditer(r'__KR_ID__ "(\S+)" __KR_ID__ ([^\n]*)', text):
            v = _rc_eval(TOKEN.findall(m.group(2)))
            if v is not None:
                mine[(rel, m.group(1))] = v
        names.update(mine)
        out[rel] = _dialogs(text, e["file"])
        # The tree's files it read (the system's stay as they are for the run) and their contents.
        read = {r for r in (ctx.rel(m.group(2)) for m in re.finditer(LINE_MARK.pattern, text, re.M)
                            if os.path.isabs(m.group(2))) if r}
        read.add(rel)
        memo[key] = ({r: clangread.file_hash(ctx.path(r)) for r in read},
                           copy.deepcopy(out[rel]), mine)
    return out, names


def _dialogs(text, path):
    """The dialogs of the preprocessed text of one .rc (lines of that file only), their controls in order."""
    toks, cur, line, mine = [], None, 0, False
    own, same = os.path.realpath(path), {}
    for raw in text.split("\n"):
        m = LINE_MARK.match(raw)
        if m:
            cur, line = m.group(2), int(m.group(1)) - 1
            if cur not in same:
                same[cur] = os.path.realpath(cur) == own
            mine = same[cur]
            continue
        line += 1
        if not mine:
            continue
        for t in TOKEN.findall(raw):
            toks.append((t, line))
    dialogs, i = [], 0
    while i < len(toks):
        if toks[i][0] in ("DIALOG", "DIALOGEX") and i > 0:
            ident = toks[i - 1][0]
            j = i
            while j < len(toks) and toks[j][0] not in ("BEGIN", "{"):
                j += 1
            k, body = j + 1, []
            while k < len(toks) and toks[k][0] not in ("END", "}"):
                body.append(toks[k])
                k += 1
            v = _rc_eval([ident])
            dialogs.append({"id": v if v is not None else ident, "line": toks[i][1], "controls": _controls(body)})
            i = k
        i += 1
    return dialogs


def _controls(body):
    stmts, cur = [], None
    for t, ln in body:
        if t in RC_KEYWORDS:
            cur = [t, ln, []]
            stmts.append(cur)
        elif cur is not None:
            cur[2].append(t)
    controls = []
    for kw, ln, toks in stmts:
        args, a, depth = [], [], 0
        for t in toks:
            if t == "," and depth == 0:
                args.append(a)
                a = []
                continue
            depth += t == "("
            depth -= t == ")"
            a.append(t)
        args.append(a)
        c = {"kw": kw, "line": ln, "kind": "other", "id": None, "style": 0}
        if kw in ("EDITTEXT", "COMBOBOX") and len(args) >= 1:
            c["id"] = _rc_eval(args[0])
            c["kind"] = "edit" if kw == "EDITTEXT" else "combo"
            c["style"] = _rc_eval(args[5]) if len(args) > 5 else 0
        elif kw == "CONTROL" and len(args) >= 4:
            c["id"] = _rc_eval(args[1])
            cls = "".join(args[2]).strip('L"').lower()
            c["kind"] = {"edit": "edit", "combobox": "combo", "msctls_updown32": "updown"}.get(cls, "other")
            c["style"] = _rc_eval(args[3])
        elif kw in ("LTEXT", "RTEXT", "CTEXT", "PUSHBUTTON", "DEFPUSHBUTTON", "GROUPBOX", "CHECKBOX", "AUTOCHECKBOX",
                    "RADIOBUTTON", "AUTORADIOBUTTON", "STATE3", "AUTO3STATE", "PUSHBOX", "ICON") and len(args) >= 2:
            c["id"] = _rc_eval(args[1])
        elif kw in ("LISTBOX", "SCROLLBAR") and args:
            c["id"] = _rc_eval(args[0])
        else:
            continue
        c["style"] = c["style"] or 0
        controls.append(c)
    return controls


# ---------------------------------------------------------------------------------------------------------------
def _plain(member):
    """A member's own name (m_editPrice of p->m_editPrice), its prefix dropped."""
    name = re.split(r"\.|->|::", (member or "").lstrip("*&("))[-1].rstrip(")")
    return re.sub(r"^(?:m_|g_|s_)?(?:(?:ed(?:it)?|edt|ctl|wnd|p)(?=[A-Z_]))?_?", "", name) or name


class EditModel:
    """The edit classes of every unit's facts (bases, paste handling, the functions' calls), the bindings and
    number controls found in code, and what the judgement asks of them: which classes the paste rule reaches,
    which take no number, which template a binding holds for."""

    def __init__(self, facts_list, not_number):
        self.not_number = not_number
        self.classes, self.funcs, self.entries, self.bindings, self.numbers, self.ties = {}, {}, [], [], [], {}
        self._merge(facts_list)
        self.by_name = {}
        for key, c in self.classes.items():
            self.by_name.setdefault(c["name"], []).append(key)
        self._reaches, self._reached = {}, {}
        self.program = {k for k, c in self.classes.items() if c["program"] and not self.mfc(k)}
        self.edits = sorted(k for k in self.program if self.is_a(k, "CEdit"))
        self.derived_ties = {}
        for key in self.classes:
            for k in self.chain(key):
                self.derived_ties.setdefault(k, set()).update((t, self.lib(key)) for t in self.ties.get(key, set()))

    def _merge(self, facts_list):
        seen = set()
        for f in facts_list:
            self.classes.update(f["classes"])
            for u, fn in f["funcs"].items():
                if u in self.funcs:
                    mine = self.funcs[u]
                    mine["calls"] = sorted(set(mine["calls"]) | set(fn["calls"]))
                    mine["paste"] = sorted(set(mine["paste"]) | set(fn["paste"]))
                    mine["sends_paste"] |= fn["sends_paste"]
                    mine["insert"] |= fn["insert"]
                else:
                    self.funcs[u] = dict(fn)
            for kind, src, dst in (("e", f["paste_entries"], self.entries), ("b", f["bindings"], self.bindings),
                                   ("n", f["numbers"], self.numbers)):
                for x in src:
                    k = (kind, json.dumps(x, sort_keys=True))
                    if k not in seen:
                        seen.add(k)
                        dst.append(x)
            for t in f["templates"]:
                self.ties.setdefault(t["class"], set()).add(t["id"])
        for fn in self.funcs.values():
            if fn["sends_paste"] and fn["insert"]:  # sends WM_PASTE on VK_INSERT: Shift+Insert's own paste
                fn["calls"] = sorted(set(fn["calls"]) | {SHIFT_RULE})
        for key, c in self.classes.items():
            if c.get("idd") is not None:
                self.ties.setdefault(key, set()).add(c["idd"])

    def mfc(self, key):
        return (self.classes[key]["file"] or "").startswith("platform/mfc/")

    def chain(self, key):
        """The class and its bases, nearest first."""
        out, todo = [], [key]
        while todo:
            k = todo.pop(0)
            if k in out or k not in self.classes:
                continue
            out.append(k)
            todo.extend(self.classes[k]["bases"])
        return out

    def is_a(self, key, base_name):
        return any(self.classes[k]["name"] == base_name and self.mfc(k) for k in self.chain(key))

    def lib(self, key):
        return library_of(self.classes[key]["file"] or "") if key in self.classes else ""

    def reaches(self, usr, target):
        k = (usr, target)
        if k not in self._reaches:
            self._reaches[k] = False  # a cycle reaches nothing more
            f = self.funcs.get(usr)
            self._reaches[k] = usr == target or f is not None and (
                target in f["calls"] or any(self.reaches(c, target) for c in f["calls"] if c in self.funcs))
        return self._reaches[k]

    def own_paste(self, key):
        """(handles the paste itself, every handler reaches the rule, Shift+Insert comes, where)"""
        handlers = [e for e in self.entries if e["class"] == key]
        procs = [(u, f) for u, f in self.funcs.items() if f["class"] == key and f["paste"]]
        if not handlers and not procs:
            return False, False, False, ""
        rule = all(any(self.reaches(c, RULE) for c in e["calls"]) for e in handlers) and \
            all(self.reaches(u, RULE) for u, _ in procs)
        ch = [k for k in self.chain(key) if not self.mfc(k)]
        shift = any(f["class"] in ch and (self.reaches(u, SHIFT_RULE) or (f["sends_paste"] and f["insert"]))
                    for u, f in self.funcs.items())
        return True, rule, shift, (handlers[0]["where"] if handlers else procs[0][1]["paste"][0])

    def reached(self, key):
        """(whether the paste rule reaches the class, why)"""
        if key in self._reached:
            return self._reached[key]
        self._reached[key] = (False, "")
        overrides, rule, shift, where = self.own_paste(key)
        if overrides:
            if not rule:
                r = (False, "handles the paste (%s) without KrNumEditPasteInto" % where)
            elif not shift:
                r = (False, "Shift+Insert never comes to its paste handler (the edit would paste by itself)")
            else:
                r = (True, "its own paste handler")
        else:
            bases = [b for b in self.classes[key]["bases"]
                     if b in self.classes and (self.is_a(b, "CEdit") or self.is_a(b, "CComboBox"))]
            if bases and not self.mfc(bases[0]):
                ok, _ = self.reached(bases[0])
                name = self.classes[bases[0]]["name"]
                r = (ok, "through " + name if ok else "its base %s is not reached" % name)
            else:
                r = (False, "no paste handler: a bare edit's paste")
        self._reached[key] = r
        return r

    def named_no_number(self, key):
        return (self.classes[key]["name"], self.lib(key)) in self.not_number

    def no_number(self, key):
        if self.named_no_number(key):
            return True
        if NUMBER_NAME.search(self.classes[key]["name"]) or self.own_paste(key)[0]:
            return False
        bases = [b for b in self.classes[key]["bases"] if b in self.classes and self.is_a(b, "CEdit")]
        return bool(bases) and self.no_number(bases[0])

    def applies(self, by, rc, tid):
        """Bindings made by class `by` hold for template tid of rc: the class (or one over it, in the template's
        library) shows that template, or shows none and lies in the template's library."""
        if by is None or by not in self.classes:
            return False
        t = self.derived_ties.get(by, set())
        if t:
            return (tid, library_of(rc)) in t
        return self.lib(by) == library_of(rc)


class Controls:
    """The number controls found (where, what, class key or None, how bound, ok, why) and the number classes."""

    def __init__(self, model, written, bound, bare):
        self.m, self.written, self.bound_listed, self.bare = model, written, bound, bare
        self.rows, self.number_classes, self.found_listed = [], set(), set()

    def listed_key(self, rc, cid, table):
        for (r, n) in table:
            if r == rc and (n == str(cid) or self.written.get((r, n)) == cid):
                return (r, n)
        return None

    def bound_to(self, where, what, key, how):
        """A control bound to the edit class key: a row of whether the rule reaches it."""
        if self.m.no_number(key):
            self.rows.append((where, what, key, how, True, "no number"))
        else:
            self.number_classes.add(key)
            self.rows.append((where, what, key, how) + self.m.reached(key))

    def whats(self, rc, d, i, c):
        """What makes a template's control a number control (none: it is not one)."""
        m, ctls, out = self.m, d["controls"], []
        if c["kind"] == "edit" and c["style"] & ES_NUMBER:
            out.append("ES_NUMBER edit")
        if c["kind"] == "combo" and (c["style"] & 3) in (1, 2):
            out.append("editable combo box")
        if c["kind"] == "edit" and i + 1 < len(ctls) and ctls[i + 1]["kind"] == "updown":
            out.append("an up-down's buddy edit")
        # a read-only edit's text is the window's own (shown, then read back), never typed or pasted
        typed = not (c["kind"] == "edit" and c["style"] & ES_READONLY)
        out += [n["what"] + " at " + n["where"] for n in m.numbers if n.get("id") == c["id"] and
                m.applies(n["by"], rc, d["id"]) and (typed or not n.get("text_read"))]
        bound = self.bound(rc, d, c)
        out += ["%s %s at %s" % (n["member_read"], n["what"], n["where"]) for n in m.numbers if n.get("member_read")
                and typed and any(b["member"] == n["member_read"] and b["by"] == n["by"] for b in bound)]
        for b in bound:
            k = b["class"]
            if m.is_a(k, "CEdit") and not m.no_number(k) and (NUMBER_NAME.search(m.classes[k]["name"]) or
                                                              m.reached(k)[0]):
                out.append("bound to the number class %s" % m.classes[k]["name"])
            elif NUMBER_NAME.search(_plain(b["member"])) and not m.no_number(k):
                out.append("bound to %s, named as a number" % b["member"])
            elif NUMBER_NAME.search(b.get("id_name") or "") and not m.no_number(k):
                out.append("its id %s named as a number" % b["id_name"])
        return out

    def bound(self, rc, d, c):
        return [b for b in self.m.bindings if b["id"] == c["id"] and self.m.applies(b["by"], rc, d["id"]) and
                b["class"] in self.m.classes]

    def template_control(self, rc, d, i, c):
        if c["kind"] not in ("edit", "combo") or c["id"] is None:
            return
        if c["kind"] == "combo" and (c["style"] & 3) not in (1, 2):
            return  # a drop-down list: nothing is typed or pasted into it
        whats = self.whats(rc, d, i, c)
        if not whats:
            return
        where = "%s:%d" % (rc, c["line"])
        what = "%s %s" % (whats[0], c["id"]) + (" (%s)" % "; ".join(whats[1:]) if whats[1:] else "")
        lk = self.listed_key(rc, c["id"], self.bound_listed)
        if lk:
            self.found_listed.add(lk)
            cname, clib, how = self.bound_listed[lk]
            keys = [k for k in self.m.by_name.get(cname, []) if self.m.lib(k) == clib]
            if keys:
                self.number_classes.add(keys[0])
                self.rows.append((where, what, keys[0], how) + self.m.reached(keys[0]))
            else:
                self.rows.append((where, what, None, "", False, "its bound entry names %s of %s, which is no class of the "
                                  "tree" % (cname, clib)))
            return
        lk = self.listed_key(rc, c["id"], self.bare)
        bound = self.bound(rc, d, c)
        if lk:  # named as taking no number, with its reason
            self.found_listed.add(lk)
            self.rows.append((where, what, None, "", True, "named: " + self.bare[lk]))
        elif not bound:
            self.rows.append((where, what, None, "", False, "bound to no edit class: a bare %s, which the paste "
                              "rule never reaches" % c["kind"]))
        else:
            t = bound[0]
            self.bound_to(where, what, t["class"], "%s %s at %s" % (t["how"], t["member"], t["where"]))

    def code_control(self, n):
        """An edit created or restyled in code on an object."""
        m, key = self.m, n.get("class")
        cls = m.classes.get(key)
        if not (n.get("number") or (cls and m.is_a(key, "CEdit") and not m.no_number(key) and
                                    NUMBER_NAME.search(cls["name"]))):
            return
        what = "%s (%s)" % (n["what"], n.get("member") or "?")
        if cls and (m.is_a(key, "CEdit") or m.is_a(key, "CComboBox")) and not m.mfc(key):
            self.bound_to(n["where"], what, key, "" if m.no_number(key) else n.get("member", ""))
        else:
            self.rows.append((n["where"], what, key if cls else None, "", False, "bound to no edit class under the "
                              "rule (%s): a bare edit, which the paste rule never reaches" % (
                                  cls["name"] if cls else "a raw window")))


def judge(facts_list, ctx):
    not_number, bound, bare = read_lists(ctx.path(LIST))
    m = EditModel(facts_list, not_number)
    faults = ["%s: %s handles WM_PASTE without KrNumEditPasteInto: a number field's paste would miss the paste "
              "rule" % (f["paste"][0], f["name"]) for u, f in sorted(m.funcs.items())
              if f["paste"] and f["class"] is None and f["program"] and not m.reaches(u, RULE)]
    templates, written = read_templates(ctx, set(bound) | set(bare))
    ctl = Controls(m, written, bound, bare)
    for rc, dialogs in sorted(templates.items()):
        for d in dialogs:
            for i, c in enumerate(d["controls"]):
                ctl.template_control(rc, d, i, c)
    for n in m.numbers:
        if n.get("created"):
            ctl.code_control(n)
    numbers = ctl.number_classes
    for key in m.edits:
        if not m.no_number(key) and (NUMBER_NAME.search(m.classes[key]["name"]) or
                                     any(k in numbers for k in m.chain(key)[1:]) or
                                     any(m.reached(k)[0] for k in m.chain(key) if k in m.program)):
            numbers.add(key)
    unclassified = [k for k in m.edits if k not in numbers and not m.no_number(k)]
    faults += _class_faults(m, numbers, unclassified)
    faults += ["%s: %s%s: %s" % (where, what, (" (%s, %s)" % (m.classes[kind]["name"], how)) if kind in m.classes
                                 else "", why) for where, what, kind, how, ok, why in ctl.rows if not ok]
    faults += _list_faults(m, ctl)
    shown = sorted(k for k in numbers if k in m.classes and not m.named_no_number(k) and not m.mfc(k))
    n_reached = sum(1 for k in shown if m.reached(k)[0])
    n_bound = sum(1 for r in ctl.rows if r[2] is not None)
    summary = ("number edits: %d classes (%d reached, %d not), %d controls (%d bound, %d bare), %d named no number" %
               (len(shown), n_reached, len(shown) - n_reached + len(unclassified), len(ctl.rows), n_bound,
                len(ctl.rows) - n_bound, len(not_number)))
    return not faults, summary, faults


def _class_faults(m, numbers, unclassified):
    out = []
    for key in sorted(numbers):
        if key not in m.classes or m.named_no_number(key) or m.mfc(key):
            continue
        ok, why = m.reached(key)
        if not ok:
            out.append("%s:%d: %s takes a number and the paste rule does not reach it: %s (KrNumEditPasteInto)" %
                       (m.classes[key]["file"], m.classes[key]["line"], m.classes[key]["name"], why))
    for key in unclassified:
        out.append("%s:%d: edit class %s: takes it a number? put its paste through KrNumEditPasteInto, or name it "
                   "in %s as not-number with the reason" % (
                       m.classes[key]["file"], m.classes[key]["line"], m.classes[key]["name"], LIST))
    return out


def _list_faults(m, ctl):
    """Entries of the lists that no longer match the tree."""
    out = []
    lib_names = {(c["name"], library_of(c["file"] or "")) for k, c in m.classes.items() if k in m.edits}
    for k in sorted(m.not_number):
        if k not in lib_names:
            out.append("%s: named not-number but no edit class of the tree: drop or mend its entry" % (k,))
    for k in sorted(set(ctl.bound_listed) | set(ctl.bare)):
        if k not in ctl.found_listed:
            out.append("%s: named bound or bare but no number control of its template: drop or mend its "
                       "entry" % (k,))
    return out
