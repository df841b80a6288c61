#!/usr/bin/env python3
"""The number prints' check: no text the windows show comes from a raw floating-point print. In the program
sources of windows/, controls/ and shell/ (tests, test kits, fuzz targets and benchmarks left out) it fails on
    a printf-style format (any string literal: printf, snprintf, CString::Format, KrFormat...) with a floating
        conversion that carries no precision ("%f", "%lf", "%e", "%10f") or any "%g"/"%G" (its decimals vary
        with the value: "47.9" beside "9.85");
    std::to_string of a value not plainly whole (to_string of a double prints six decimals);
    _gcvt, _fcvt, _ecvt and their kin;
    a stream's << of a floating value (a float literal, a cast to double or float, or a name the same file
        declares double or float, or one of the data layers' floating fields, dPrice, dblVal...) in a statement
        that does not set both std::fixed and std::setprecision.
A number is shown at its unit: a price with its instrument's decimals, a percentage with 2, an amount as its
window's format. A print that is never shown (a log line, a file record, a key) is accepted when its line, or
the line above it, carries the marker "raw-number: <why>" with a reason.

std::to_string's argument counts as plainly whole when it is an integer literal, a cast to an integer type, a
size or length call, a name the file declares with an integer type, or a field with an integer prefix of the
data layers' records (nMarket, llQuantity, dwFlags, iCount...); anything else is a fault to make plain (cast it)
or mark.

Prints one line per fault ("path:line: <what>: <source line>") and a closing "number prints: N files, N faults,
N marked"; exits 1 on any fault. Usage: scripts/check-number-prints.py [--root DIR] [--self-test]
(--self-test feeds the check hurried edits it must refuse, and marked and sound prints it must pass).
"""
import argparse
import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the tree by a check
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from krsources import list_sources  # noqa: E402

TOPS = ("windows", "controls", "shell")
MARKER = re.compile(r"raw-number:\s*\S")

CONVERSION = re.compile(r"%([-+ #0']*)(\*|\d+)?(\.(\*|\d*))?(hh|h|ll|l|L|q|j|z|t|I64|I32|I)?([diouxXfFeEgGaAcspn%])")
STRING = re.compile(r'(?:\b[LuU]8?|\bu8)?"((?:[^"\\\n]|\\.)*)"')
CHAR = re.compile(r"'(?:[^'\\\n]|\\.)+'")
CVT = re.compile(r"\b_?(?:gcvt|fcvt|ecvt)(?:_s)?\s*\(")
TO_STRING = re.compile(r"\bstd::to_string\s*\(")

INT_TYPES = (r"(?:unsigned\s+|signed\s+)?(?:long\s+long|long|int|short|char)(?:\s+int)?|u?int(?:8|16|32|64)_t|"
             r"size_t|ptrdiff_t|UINT|INT|DWORD|WORD|BYTE|LONG|ULONG|LONGLONG|ULONGLONG|__int64|INT64|UINT64|"
             r"LPARAM|WPARAM|bool|BOOL|unsigned")
INT_CAST = re.compile(r"^\s*(?:\(\s*(?:const\s+)?(?:" + INT_TYPES + r")\s*\)|static_cast\s*<\s*(?:const\s+)?(?:" +
                      INT_TYPES + r")\s*>|(?:" + INT_TYPES + r")\s*\()")
INT_LITERAL = re.compile(r"^\s*-?(?:0[xX][0-9a-fA-F]+|\d+)[uUlL]*\s*$")
SIZE_CALL = re.compile(r"\.\s*(?:size|length|GetLength|GetCount|GetSize|count)\s*\(\s*\)\s*$|^\s*(?:std::)?(?:strlen|"
                       r"count|count_if|distance|strtoll|strtol|strtoul|strtoull|_strtoi64|atoi|atol|atoll|stoi|stol|stoll|"
                       r"llround|lround)\s*\(")
# The data layers' records name fields by their type: nMarket, llQuantity, dwFlags, iCount, uSize, wPort, byKind.
INT_FIELD = re.compile(r"(?:^|[.>:])\s*(?:n|ll|l|i|dw|u|w|by|ul|ull)[A-Z]\w*\s*$")
FLOAT_FIELD = re.compile(r"(?:^|[.>:\s(])(?:d|db|dbl|f|fl|lf)[A-Z]\w*\b|\bdblVal\b|\bfltVal\b")
FLOAT_LITERAL = re.compile(r"(?<![\w.])\d+\.\d*(?:[eE][-+]?\d+)?[fFlL]?(?![\w.])|(?<![\w.])\.\d+(?![\w.])")
FLOAT_CAST = re.compile(r"\(\s*(?:long\s+)?double\s*\)|\(\s*float\s*\)|static_cast\s*<\s*(?:long\s+)?(?:double|float)\s*>")
LAST_NAME = re.compile(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*$")


def strip_comments(text):
    """The text with comments blanked (newlines kept, so lines keep their numbers), and each line's comment
    text by line number (for the marker)."""
    out, comments = [], {}
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            j = text.find("\n", i)
            j = n if j < 0 else j
            comments[line] = comments.get(line, "") + text[i:j]
            out.append(" " * (j - i))
            i = j
        elif c == "/" and i + 1 < n and text[i + 1] == "*":
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k, part in enumerate(text[i:j].split("\n")):
                comments[line + k] = comments.get(line + k, "") + part
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            line += text[i:j].count("\n")
            i = j
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            if c == "\n":
                line += 1
            out.append(c)
            i += 1
    return "".join(out), comments


def balanced(text, start):
    """The text inside the parenthesis opened just before start, up to its match (or the end)."""
    depth, i = 1, start
    while i < len(text) and depth:
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
        i += 1
    return text[start:i - 1] if depth == 0 else text[start:]


def declared(code, kinds):
    """Names the file declares with one of the types (a variable, a parameter, a member or a function), each
    with the offsets of its declarations."""
    pattern = re.compile(r"\b(?:const\s+)?(?:" + kinds + r")\s*[&*]?\s+([A-Za-z_]\w*)\s*(?=[=;,)\[({]|$)", re.M)
    names = {}
    for m in pattern.finditer(code):
        names.setdefault(m.group(1), []).append(m.start())
    return names


def nearest(names, name, at):
    """The offset of the name's last declaration before at (-1 when none)."""
    return max([o for o in names.get(name, []) if o < at], default=-1)


# The names the tree's headers declare (members and functions), set by run(): a name all of whose declarations
# are whole is whole, one all of whose are floating is floating; a file's own declarations come first.
TREE = {"ints": set(), "floats": set()}


def tree_kind(name):
    i, f = name in TREE["ints"], name in TREE["floats"]
    return "int" if i and not f else "float" if f and not i else None


class Scope:
    """The integer and floating names of one file, a use judged by the nearer declaration before it."""

    def __init__(self, ints, floats, at):
        self.ints, self.floats, self.at = ints, floats, at

    def kind(self, name):
        own = self.own_kind(name)
        return own if own else tree_kind(name)

    def own_kind(self, name):
        i, f = nearest(self.ints, name, self.at), nearest(self.floats, name, self.at)
        if i < 0 and f < 0:
            # declared only after the use (a member below its method): any declaration
            i, f = (1 if name in self.ints else -1), (1 if name in self.floats else -1)
            if i > 0 and f > 0:
                return "float"
        return "int" if i > f else "float" if f > i else None


def plainly_whole(arg, scope):
    a = arg.strip()
    if INT_CAST.match(a) or INT_LITERAL.match(a) or SIZE_CALL.search(a):
        return True
    if FLOAT_CAST.search(a) or FLOAT_LITERAL.search(a):
        return False
    call = re.match(r"^\s*(?:[A-Za-z_]\w*\s*::\s*)*([A-Za-z_]\w*)\s*\(.*\)\s*$", a, re.S)
    if call:  # a call: whole when the routine is declared whole
        return scope.kind(call.group(1)) == "int"
    m = LAST_NAME.search(a)
    if not m:
        return False
    name = m.group(1)
    if scope.kind(name) == "float":
        return False
    if INT_FIELD.search(a):
        return True
    return scope.kind(name) == "int" and not re.search(r"[-+*/]", a.replace("->", ""))


def floating_operand(op, scope):
    o = op.strip()
    if not o or o.startswith('"'):
        return False
    if FLOAT_CAST.search(o) or FLOAT_LITERAL.search(o) or FLOAT_FIELD.search(" " + o):
        return True
    m = LAST_NAME.search(o)
    return bool(m and scope.kind(m.group(1)) == "float" and not o.endswith(")"))


def check_file(path, text):
    """The faults of one source: (line, what, source line) for each unmarked raw print, and the count of
    marked ones."""
    code, comments = strip_comments(text)
    lines = code.split("\n")
    raw_lines = text.split("\n")
    ints = declared(code, INT_TYPES)
    floats = declared(code, r"(?:long\s+)?double|float|DOUBLE|FLOAT")
    found = []

    def line_of(offset):
        return code.count("\n", 0, offset) + 1

    for no, ln in enumerate(lines, 1):
        for lit in STRING.finditer(ln):
            for conv in CONVERSION.finditer(lit.group(1)):
                kind, precision = conv.group(6), conv.group(3)
                if kind in "gG":
                    found.append((no, "format \"%" + conv.group(0)[1:] + "\" (its decimals vary with the value)"))
                elif kind in "fFeEaA" and not precision:
                    found.append((no, "format \"" + conv.group(0) + "\" without a precision"))
        if CVT.search(ln):
            found.append((no, "a floating conversion routine (" + CVT.search(ln).group(0).rstrip("( ") + ")"))
    for m in TO_STRING.finditer(code):
        arg = balanced(code, m.end())
        if not plainly_whole(arg, Scope(ints, floats, m.start())):
            found.append((line_of(m.start()), "std::to_string(" + " ".join(arg.split()) + ") of a value not plainly whole"))
    if re.search(r"stream\b|\bstd::cout\b|\bstd::cerr\b", code):
        for st in re.finditer(r"[^;{}]*<<[^;{}]*;", code):
            statement = st.group(0)
            if "fixed" in statement and "setprecision" in statement:
                continue
            parts = re.split(r"<<", CHAR.sub("' '", statement))
            for op in parts[1:]:
                op = op.rstrip(";").strip()
                if floating_operand(op, Scope(ints, floats, st.start())):
                    where = st.start() + len(statement) - len(statement.lstrip())
                    found.append((line_of(where + statement.lstrip().find(op.split()[0]) if op.split() else where),
                                  "a stream's << of a floating value (" + " ".join(op.split()) + ")"))
    faults, marked, seen = [], 0, set()
    for no, what in sorted(found):
        if (no, what) in seen:
            continue
        seen.add((no, what))
        if MARKER.search(comments.get(no, "")) or MARKER.search(comments.get(no - 1, "")):
            marked += 1
            continue
        src = raw_lines[no - 1].strip() if no - 1 < len(raw_lines) else ""
        faults.append((no, what, src))
    return faults, marked


def learn_tree(root):
    """The whole and floating names every header of the tree declares."""
    TREE["ints"], TREE["floats"] = set(), set()
    tops = [t for t in sorted(os.listdir(root)) if os.path.isdir(os.path.join(root, t)) and not t.startswith(".")
            and t != "build"]
    for rel in list_sources(root, tops):
        if not rel.endswith((".h", ".hpp", ".hh")):
            continue
        with open(os.path.join(root, rel), "rb") as f:
            code, _ = strip_comments(f.read().decode("utf-8", "replace"))
        TREE["ints"].update(declared(code, INT_TYPES))
        TREE["floats"].update(declared(code, r"(?:long\s+)?double|float|DOUBLE|FLOAT"))


def run(root, out):
    learn_tree(root)
    files = list_sources(root, [t for t in TOPS if os.path.isdir(os.path.join(root, t))])
    total, marked = 0, 0
    for rel in files:
        with open(os.path.join(root, rel), "rb") as f:
            text = f.read().decode("utf-8", "replace")
        faults, m = check_file(rel, text)
        marked += m
        for no, what, src in faults:
            out.write("%s:%d: %s: %s\n" % (rel, no, what, src))
        total += len(faults)
    out.write("number prints: %d files, %d faults, %d marked\n" % (len(files), total, marked))
    return total


# Hurried edits the check must refuse, one fault each, and prints it must pass.
REFUSED = {
    "g.cpp": 's.Format("%g", last);',
    "f.cpp": 'std::snprintf(buf, sizeof buf, "%f%%", rise);',
    "lf.cpp": 'sprintf(buf, "涨幅 %lf", rise);',
    "width.cpp": 'text.Format("%10f", price);',
    "e.cpp": 'KrFormat("%e", v);',
    "prec_g.cpp": 'KrFormat("%.4g", price);',
    "tostr.cpp": "double rise = 0.5;\nstd::string s = std::to_string(rise);",
    "tostr_field.cpp": "std::string s = std::to_string(row.dPrice);",
    "tostr_expr.cpp": "int a = 1, b = 3;\nstd::string s = std::to_string(a / 3.0);",
    "gcvt.cpp": "char b[32];\n_gcvt(value, 6, b);",
    "fcvt.cpp": "p = _fcvt_s(b, 32, value, 2, &d, &s);",
    "stream.cpp": "std::ostringstream os;\ndouble last = 9.85;\nos << \"最新 \" << last;",
    "stream_field.cpp": "std::ostringstream os;\nos << q.dLastPrice << \"\\n\";",
    "stream_cast.cpp": "std::stringstream os;\nos << static_cast<double>(cents) / 100;",
    "shadowed.cpp": "int n = 1;\nvoid f(double n) { auto s = std::to_string(n); }",
    "marker_elsewhere.cpp": "// raw-number: a log line\nint x = 0;\nKrFormat(\"%f\", v);",
}
PASSED = {
    "precise.cpp": 's.Format("%.2f%%", rise); KrFormat("%.*f", decimals, price); KrFormat("%8.3f|%.0f", a, b);',
    "ints.cpp": ("int n = 3; long long qty = 5;\nstd::string s = std::to_string(n) + std::to_string(qty) +\n"
                 "  std::to_string((long long)row.llQuantity) + std::to_string(r.nMarket) + std::to_string(v.size()) +\n"
                 "  std::to_string(static_cast<int>(x)) + std::to_string(42);"),
    "marked.cpp": ('KrLog("%f", v);  // raw-number: the log keeps the whole value\n'
                   '// raw-number: the file record is read back by strtod\nfprintf(f, "%g\\n", v);'),
    "text.cpp": 'MessageBox("涨幅(%) 100%"); s.Format("%s%d%%", a, b); // "%f" in a comment\n/* KrFormat("%g", v) */',
    "scoped.cpp": ("double v = 0.5;\nstd::string Quantity(long long v) { return std::to_string(v); }\n"
                   "std::string n = std::to_string(std::strtoll(t, nullptr, 10));"),
    "stream_fixed.cpp": ("std::ostringstream os;\ndouble last = 9.85;\n"
                         "os << std::fixed << std::setprecision(2) << last;\nos << \"n \" << count << 'x';"),
}


def self_test():
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, body in list(REFUSED.items()) + list(PASSED.items()):
            faults, _ = check_file(name, body + "\n")
            want = 1 if name in REFUSED else 0
            if len(faults) != want:
                failed += 1
                print("number prints self-test FAILED: %s gave %d fault(s), not %d: %s" % (name, len(faults), want, faults))
        # The whole walk over a small tree: a fault in windows/, none from a test folder.
        os.makedirs(os.path.join(tmp, "windows", "Desk", "src"))
        os.makedirs(os.path.join(tmp, "windows", "Desk", "tests"))
        with open(os.path.join(tmp, "windows", "Desk", "src", "a.cpp"), "w") as f:
            f.write(REFUSED["g.cpp"] + "\n")
        with open(os.path.join(tmp, "windows", "Desk", "tests", "t.cpp"), "w") as f:
            f.write(REFUSED["f.cpp"] + "\n")
        # A record's field a header of another folder declares floating, printed whole in a window.
        os.makedirs(os.path.join(tmp, "include"))
        with open(os.path.join(tmp, "include", "Rec.h"), "w") as f:
            f.write("struct Rec { double rise; int count; };\n")
        with open(os.path.join(tmp, "windows", "Desk", "src", "b.cpp"), "w") as f:
            f.write("std::string a = std::to_string(r.rise), b = std::to_string(r.count);\n")
        sink = open(os.devnull, "w")
        if run(tmp, sink) != 2:
            failed += 1
            print("number prints self-test FAILED: the small tree's two faults were not found alone")
        sink.close()
    print("number prints self-test: %d cases, %d failed" % (len(REFUSED) + len(PASSED) + 1, failed))
    return failed


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--self-test", action="store_true")
    args = ap.parse_args()
    if args.self_test:
        return 1 if self_test() else 0
    return 1 if run(args.root, sys.stdout) else 0


if __name__ == "__main__":
    sys.exit(main())
