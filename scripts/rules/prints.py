"""The number prints' check (docs/testing.md, "The number prints' check"): no text a window shows comes from a raw
floating-point print: a stream's << of a floating value without std::fixed and a precision set on that stream
before it in the same function, DDX_Text of a floating member, to_string / to_wstring / to_chars without a fixed
precision, the _gcvt family, a printf-style format (as the compiler sees it) fed a floating argument by "%g" or a
conversion without a precision. A print that is never shown passes with "raw-number: <why>" on a line of its
statement or a comment line of its own just above it.

Limits: a template's body is read as written, not per instantiation (a print of a dependent type is not judged);
a format built at run time is not read.
"""
import re
from rules import clangread
from rules.clangread import children
from rules.compdb import program_file

NAME = "number prints"
UNITS_DIR = "prints"  # its self-tests: scripts/rules/units/prints

MARKER = re.compile(r"raw-number:\s*\S")
CONVERSION = re.compile(r"%([-+ #0']*)(\*|\d+)?(\.(\*|\d*))?(hh|h|ll|l|L|q|j|z|t|I64|I32|I)?([diouxXfFeEgGaAcspnSC%])")
CVT = {"_gcvt", "gcvt", "_fcvt", "fcvt", "_ecvt", "ecvt", "_gcvt_s", "_fcvt_s", "_ecvt_s", "_wgcvt", "qgcvt", "qfcvt",
       "qecvt"}
FUNCS = {"FUNCTION_DECL", "CXX_METHOD", "CONSTRUCTOR", "DESTRUCTOR", "LAMBDA_EXPR", "FUNCTION_TEMPLATE",
         "CONVERSION_FUNCTION"}


_kind_name = clangread.kind_name


def _strip(c):
    """The expression under its implicit conversions (an implicit cast is an unexposed expression of one child)."""
    while _kind_name(c) in ("UNEXPOSED_EXPR", "PAREN_EXPR"):
        kids = list(children(c))
        if len(kids) != 1:
            break
        c = kids[0]
    return c


TK = clangread.ci.TypeKind
FLOATING = {TK.FLOAT, TK.DOUBLE, TK.LONGDOUBLE} | {getattr(TK, k) for k in ("FLOAT128", "HALF", "FLOAT16", "IBM128")
                                                  if hasattr(TK, k)}


def _floating(c):
    try:
        t = c.type.get_canonical()
        if t.kind.name in ("LVALUEREFERENCE", "RVALUEREFERENCE"):
            t = t.get_pointee().get_canonical()
        return t.kind in FLOATING
    except ValueError:
        return False


def _float_operand(arg):
    """The operand is floating as the source wrote it (before a conversion the call makes)."""
    return _floating(_strip(arg))


def _literals(c, depth=0):
    """The string literals an argument can hand as a format: its own, and those of the variables it names (their
    initialisers: a format held in a local, a table of formats)."""
    found = []
    stack = [c]
    while stack:
        x = stack.pop()
        k = _kind_name(x)
        if k == "STRING_LITERAL":
            found.append(x.spelling)
            continue
        if k == "DECL_REF_EXPR" and depth < 2:
            ref = x.referenced
            if ref is not None and _kind_name(ref) == "VAR_DECL":
                for kid in children(ref):
                    if _kind_name(kid) not in ("TYPE_REF", "NAMESPACE_REF", "TEMPLATE_REF"):
                        found.extend(_literals(kid, depth + 1))
            continue
        stack.extend(children(x))
    return found


def _format_text(spelling):
    """A string literal's text without its prefix and quotes."""
    q = spelling.find('"')
    return spelling[q + 1:-1] if q >= 0 and spelling.endswith('"') else spelling


def _raw_conversions(fmt):
    """(conversion, raw, the index of the argument it takes) for each conversion of the format, the arguments
    counted from the first after the format."""
    out, at = [], 0
    for m in CONVERSION.finditer(fmt):
        kind = m.group(6)
        if kind == "%":
            continue
        if m.group(2) == "*":
            at += 1
        if m.group(4) == "*":
            at += 1
        raw = kind in "gG" or (kind in "fFeEaA" and not m.group(3))
        out.append((m.group(0), raw, at))
        at += 1
    return out


def _root(c):
    """The stream a chain of << starts from: the variable's or member's declaration, as a key."""
    c = _strip(c)
    while _kind_name(c) == "CALL_EXPR" and c.spelling == "operator<<":
        args = list(c.get_arguments())
        if not args:
            break
        c = _strip(args[0])
    if _kind_name(c) in ("DECL_REF_EXPR", "MEMBER_REF_EXPR") and c.referenced is not None:
        r = c.referenced
        return "%s@%s" % (r.spelling, r.location.offset if r.location else 0)
    return None


def _setting(c):
    """What a << operand sets: "fixed", "precision", "reset" (std::defaultfloat, scientific or hexfloat: the
    fixed notation ends) or None."""
    c = _strip(c)
    k = _kind_name(c)
    if k == "DECL_REF_EXPR" and c.spelling == "fixed":
        return "fixed"
    if k == "DECL_REF_EXPR" and c.spelling in ("defaultfloat", "scientific", "hexfloat"):
        return "reset"
    if k == "CALL_EXPR" and c.spelling == "setprecision":
        return "precision"
    return None


def facts(tu, ctx):
    prints = []
    settings = []  # (function key, stream key, offset, what)
    rel_cache = {}

    def rel_of(f):
        return rel_name(f.name if f is not None else None)

    def rel_name(name):
        if name not in rel_cache:
            r = ctx.rel(name) if name else None
            rel_cache[name] = r if program_file(r) else None
        return rel_cache[name]

    files = {r for r in map(rel_name, clangread.read_files(tu, ctx) + [tu.spelling]) if r}

    def add(c, line, what, stmt=None, stream=None, chain=(None, False)):
        loc = c.location
        rel = rel_of(loc.file)
        if not rel:
            return
        lines = sorted({line or loc.line, stmt.location.line if stmt is not None else loc.line})
        prints.append({"file": rel, "line": line or loc.line, "lines": lines, "what": what, "func": func_key[0],
                       "offset": loc.offset, "stream": stream, "chain": chain})

    func_key = [None]
    stack = [(top, None, None) for top, name in clangread.tops(tu, ctx, NAME) if rel_name(name)]
    while stack:
        c, fkey, stmt = stack.pop()
        k = _kind_name(c)
        if k in FUNCS:
            fkey = "%s:%d" % (c.spelling, c.location.offset)
        elif k == "CALL_EXPR":
            func_key[0] = fkey
            _call(c, add, settings, fkey, stmt)
        statement = k.endswith("_STMT")  # each child of a statement starts one (or is its condition)
        for kid in reversed(list(children(c))):
            stack.append((kid, fkey, kid if statement else stmt))
    # A stream print is accepted when the same function set std::fixed and a precision on that stream before it
    # (in the same chain or in an earlier statement).
    # The latest of fixed and its reset before the print decides the notation.
    kept = []
    for p in prints:
        if p["stream"]:
            # the print's own chain is nearest; else the latest earlier setting
            fixed, prec = p["chain"]
            latest = None
            for st in sorted((s for s in settings if s[0] == p["func"] and s[1] == p["stream"] and
                              s[2] < p["offset"]), key=lambda s: s[2]):
                if st[3] == "precision":
                    prec = True
                else:
                    latest = st[3]
            fixed = fixed or latest
            if fixed == "fixed" and prec:
                continue
        kept.append({k: p[k] for k in ("file", "line", "lines", "what")})
    return {"files": sorted(files), "prints": kept}


def _call(c, add, settings, fkey, stmt):
    name = c.spelling
    args = list(c.get_arguments())
    if name == "operator<<" and len(args) == 2:
        s = _setting(args[1])
        root = _root(args[0])
        if s and root:
            settings.append([fkey, root, c.location.offset, s])
        if _float_operand(args[1]):
            operand = _strip(args[1])
            # what the chain before this operand set (os << std::fixed << std::setprecision(2) << v): the nearest
            # of fixed and its reset decides; a reset in the chain is not undone by an earlier statement's fixed
            fixed, prec, x = None, False, _strip(args[0])
            while _kind_name(x) == "CALL_EXPR" and x.spelling == "operator<<":
                xa = list(x.get_arguments())
                if len(xa) != 2:
                    break
                st = _setting(xa[1])
                if st == "precision":
                    prec = True
                elif st and fixed is None:
                    fixed = st
                x = _strip(xa[0])
            if fixed == "fixed" and prec:
                return
            what = "a stream's << of a floating value (%s, %s)" % (_text(operand), operand.type.spelling)
            add(operand, operand.location.line, what, stmt, root, (fixed, prec))
        return
    if name in ("precision", "setf", "flags", "unsetf") and _kind_name(c) == "CALL_EXPR":
        # os.precision(2), os.setf(std::ios::fixed, ...); os.unsetf(std::ios::fixed) or of the floatfield, a setf
        # of scientific: the fixed notation ends
        kids = list(children(c))
        if kids and _kind_name(kids[0]) == "MEMBER_REF_EXPR":
            obj = list(children(kids[0]))
            root = _root(obj[0]) if obj else None
            if root:
                if name == "precision" and args:
                    settings.append([fkey, root, c.location.offset, "precision"])
                elif name in ("setf", "flags") and "fixed" in _tokens(c):
                    settings.append([fkey, root, c.location.offset, "fixed"])
                elif name == "unsetf" and _tokens(c) & {"fixed", "floatfield"} or \
                        name in ("setf", "flags") and _tokens(c) & {"scientific", "hexfloat"}:
                    settings.append([fkey, root, c.location.offset, "reset"])
        return
    if name == "DDX_Text" and len(args) >= 3 and _float_operand(args[2]):
        add(c, None, "DDX_Text of the floating %s (shown as \"%%.*g\": its decimals vary with the value)" %
            _text(_strip(args[2])), stmt)
        return
    if name in ("to_string", "to_wstring") and len(args) == 1 and _float_operand(args[0]):
        add(c, None, "%s(%s) of a floating value (six decimals)" % (name, _text(_strip(args[0]))), stmt)
        return
    if name == "to_chars" and len(args) >= 3 and _float_operand(args[2]):
        if not (len(args) == 5 and "fixed" in _tokens(args[3])):
            add(c, None, "to_chars of the floating %s without a fixed precision" % _text(_strip(args[2])), stmt)
        return
    if name in CVT:
        add(c, None, "a floating conversion routine (%s)" % name, stmt)
        return
    for i, arg in enumerate(args):
        lits = _literals(arg)
        if not lits:
            continue
        rest = args[i + 1:]
        for lit in lits:
            for conv, raw, at in _raw_conversions(_format_text(lit)):
                if raw and at < len(rest) and _float_operand(rest[at]):
                    kind = conv[-1]
                    why = "its decimals vary with the value" if kind in "gG" else "without a precision"
                    add(c, None, "format \"%s\" fed the floating %s (%s)" % (conv, _text(_strip(rest[at])), why), stmt)


def _tokens(c):
    try:
        return {t.spelling for t in c.get_tokens()}
    except Exception:
        return set()


def _text(c):
    try:
        toks = [t.spelling for t in c.get_tokens()]
    except Exception:
        toks = []
    s = " ".join(toks) if toks else c.spelling
    return s if len(s) <= 60 else s[:57] + "..."


def _marked(lines, first, last):
    """A marker on a line of the statement (first to last), or on a comment line of its own just above it: a
    marker covers its own statement only, never the next one."""
    if any(MARKER.search(lines[n - 1]) for n in range(max(first, 1), min(last, len(lines)) + 1)):
        return True
    above = lines[first - 2].strip() if 1 < first <= len(lines) + 1 else ""
    return above.startswith(("//", "/*", "*")) and bool(MARKER.search(above))


def judge(facts_list, ctx):
    files, found = set(), {}
    for f in facts_list:
        files.update(f["files"])
        for p in f["prints"]:
            found.setdefault((p["file"], p["line"], p["what"]), set()).update(p["lines"])
    texts, details, marked = {}, [], 0
    for (rel, line, what), lines in sorted(found.items()):
        if rel not in texts:
            try:
                with open(ctx.path(rel), encoding="utf-8", errors="replace") as fh:
                    texts[rel] = fh.read().split("\n")
            except OSError:
                texts[rel] = []
        src = texts[rel]
        if _marked(src, min(lines | {line}), max(lines | {line})):
            marked += 1
            continue
        shown = src[line - 1].strip() if 0 < line <= len(src) else ""
        details.append("%s:%d: %s: %s" % (rel, line, what, shown))
    summary = "number prints: %d files, %d faults, %d marked" % (len(files), len(details), marked)
    return not details, summary, details
