#!/usr/bin/env python3
"""Every edit that takes a number goes through the one paste rule (KrNumEditPasteInto of ShellWidgets), so a
spreadsheet cell pasted by Ctrl+V, Shift+Insert or the context menu is taken as its number or refused whole with
its reason shown.

The check lists:
- the edit classes: every class of windows/, controls/, settings/, shell/ and engines/ that derives from CEdit
  (through any chain of the tree's classes). One takes a number when it derives from a class that does, when its
  name says so (Num, Amount, Price, Qty, Quantity, Number, Digit, Money, Volume, Step), or when a number control
  below is bound to it; the others are named in NOT_NUMBER with the reason. A number class is reached by the rule
  when its paste handler (ON_MESSAGE(WM_PASTE, ...)) calls KrNumEditPasteInto and Shift+Insert comes to that
  handler (the class's sources send WM_PASTE on VK_INSERT, or call KrShiftInsertPastes: the edit control would
  paste by itself), or when it
  overrides neither and its base is reached. A class that overrides the paste without the rule is not reached,
  whatever its base does.
- the number controls: EDITTEXT controls with ES_NUMBER in the .rc templates, the edit before an up-down control
  (its buddy), edits created with ES_NUMBER in code, and DDX_Text of a number member. Each must be bound to a
  reached class (DDX_Control, SubclassDlgItem, or the member created being of that class); one bound to nothing
  is a bare edit, which the rule never reaches, unless BARE_OK names it with the reason.

Prints a line per fault and one result line, "number edits: N classes (N reached, N not), N controls (N bound,
N bare), N named no number"; exits 1 on a fault or on an entry of NOT_NUMBER or BARE_OK that the tree no longer
holds. --list prints every class and control with what reaches it; --self-test feeds it a small tree it must
refuse (a new number class without the rule, an ES_NUMBER edit created bare, a subclass overriding the paste
without the rule) beside one it must pass. Usage: scripts/check-number-edits.py [--root DIR] [--list]
[--self-test]"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from krsources import SKIP_DIRS, library_of, list_sources  # noqa: E402

SCAN_TOPS = ["controls", "settings", "shell", "engines", "windows"]

# Edit classes that take no number: (library, class) -> why.
NOT_NUMBER = {
    ("controls/QuickFind", "CKR_SmartSearchEdit"): "the search box: codes and names, found as typed",
    ("windows/StockKit", "CKRStockCodeEdit"): "a stock code (six characters), pasted whole by the kit's code rule",
    ("windows/StockDesk", "CKRStockCodeEdit"): "the stock window's code edit over the kit's",
    ("controls/WidgetKit", "CKREditForList"): "a report list's cell editor; its number modes serve columns made "
                                              "editable by SetCanEditColumn, which no window calls (WidgetKit lies "
                                              "below ShellWidgets: such a column would need the rule handed down)",
    ("controls/GridBox", "CInPlaceEdit"): "a grid cell's text editor; a number cell's editor is its own subclass "
                                          "(the strategy builder's CNumberEdit and CPriceEdit)",
    ("controls/LumeGrid", "CLMGEdit"): "the grid kit's plain edit; its number subclass (the ETF panels' "
                                       "CEditNumber) has its own paste handler",
    ("controls/LumeGrid", "CLMGInplaceEdit"): "the grid's in-place editor of item labels (the ETF grids, the one "
                                              "program grid of this kit, open none)",
}
# Number controls bound to their class through a table of control ids the check does not follow:
# (source, control) -> (library, class, where it is bound). The class must be reached.
BOUND = {
    ("windows/OrderDesk/src/OrderDesk.rc", "IDC_OB_PRICE"):
        ("controls/OrderKit", "CPriceEdit", "KR_OrderBoxIds .price: CKR_OrderBoxBase::DoDataExchange, *m_pPrice"),
    ("windows/OrderDesk/src/OrderDesk.rc", "IDC_OB_QTY"):
        ("controls/ShellWidgets", "CNumEdit", "KR_OrderBoxIds .quantity: CKR_OrderBoxBase::DoDataExchange, m_qty"),
    ("windows/OrderDesk/src/OrderDesk.rc", "IDC_OO_PRICE"):
        ("controls/OrderKit", "CPriceEdit", "KR_OrderBoxIds .price: CKR_OrderBoxBase::DoDataExchange, *m_pPrice"),
    ("windows/OrderDesk/src/OrderDesk.rc", "IDC_OO_QTY"):
        ("controls/ShellWidgets", "CNumEdit", "KR_OrderBoxIds .quantity: CKR_OrderBoxBase::DoDataExchange, m_qty"),
    ("windows/ComboBuilder/src/ComboBuilder.rc", "7087"):
        ("controls/OrderKit", "CPriceEdit", "KR_OrderBoxIds .price of the combination box (KR_IDC_CBOX_PRICE)"),
    ("windows/ComboBuilder/src/ComboBuilder.rc", "7085"):
        ("controls/ShellWidgets", "CNumEdit", "KR_OrderBoxIds .quantity of the combination box (KR_IDC_CBOX_QTY)"),
    ("settings/SettingsVault/res/SettingsVault.rc", "14064"):
        ("settings/SettingsVault", "CEditEx", "KrParamPageIds .fixedEdit: CKR_ParamPageBase::DoDataExchange"),
    ("settings/SettingsVault/res/SettingsVault.rc", "14080"):
        ("settings/SettingsVault", "CEditEx", "KrParamPageIds .fixedEdit: CKR_ParamPageBase::DoDataExchange"),
}
# Number-style controls that take no number, bound to no class: (source, control) -> why.
BARE_OK = {
    ("windows/OrderDesk/src/OrderDesk.rc", "IDC_OO_CODE"): "a contract code (digits, not a number)",
    ("windows/ComboMarginDesk/src/ComboMarginDesk.rc", "11006"): "a leg's contract code (kLegCodeIds)",
    ("windows/ComboMarginDesk/src/ComboMarginDesk.rc", "11016"): "a leg's contract code (kLegCodeIds)",
    ("windows/ComboMarginDesk/src/ComboMarginDesk.rc", "11031"): "a leg's contract code (kLegCodeIds)",
    ("windows/ComboMarginDesk/src/ComboMarginDesk.rc", "11036"): "a leg's contract code (kLegCodeIds)",
}

NUMBER_NAME = re.compile(r"(Num|Amount|Price|Qty|Quantity|Number|Digit|Money|Volume|Step)", re.I)
CLASS = re.compile(r"^\s*class\s+(?:\w+_API\s+)?(\w+)\s*(?:final\s*)?:\s*(?:public|protected|private)\s+((?:::)?[\w:]+)",
                   re.M)
MSGMAP = re.compile(r"BEGIN_MESSAGE_MAP\(\s*([\w:]+)\s*,\s*[\w:]+\s*\)(.*?)END_MESSAGE_MAP", re.S)
PASTE_ENTRY = re.compile(r"ON_MESSAGE\(\s*WM_PASTE\s*,\s*(\w+)\s*\)")
RC_DIALOG = re.compile(r"^\s*(\w+)\s+DIALOG(?:EX)?\b", re.M)
RC_EDIT = re.compile(r"^\s*EDITTEXT\s+(\w+)\s*,([^\n]*)")
RC_UPDOWN = re.compile(r'^\s*CONTROL\s+"[^"]*"\s*,\s*\w+\s*,\s*"msctls_updown32"', re.I)
CREATE_NUMBER = re.compile(r"(\w+)(?:\.|->)Create\s*\(([^;]*?\bES_NUMBER\b[^;]*)\)\s*[;)|&]", re.S)
CREATE_RAW = re.compile(r"CreateWindowEx?A?\s*\([^;]*?\"(?:EDIT|Edit|edit)\"[^;]*?\bES_NUMBER\b[^;]*;", re.S)
DDX_CONTROL = re.compile(r"DDX_Control\s*\(\s*pDX\s*,\s*([\w:]+)\s*,\s*(\w+)(?:\[\s*\w+\s*\])?\s*\)")
SUBCLASS = re.compile(r"(\w+)(?:\[[^\]]*\])?\s*\.\s*SubclassDlgItem\s*\(\s*([\w:]+)")
NEW_SUBCLASS = re.compile(r"\(\s*new\s+(\w+)\s*\)\s*->\s*SubclassDlgItem\s*\(\s*([\w:]+)")
DDX_TEXT = re.compile(r"DDX_Text\s*\(\s*pDX\s*,\s*([\w:]+)\s*,\s*(\w+)\s*\)")
CONSTANT = re.compile(r"(?:#define\s+(\w+)\s+\(?(\d+)\)?|\b(\w+)\s*=\s*(\d+)\b)")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def list_rc(root, tops):
    files = []
    for top in tops:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS and not d.startswith("."))
            for f in sorted(filenames):
                if f.endswith(".rc"):
                    files.append(os.path.relpath(os.path.join(dirpath, f), root).replace(os.sep, "/"))
    return files


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


def main(argv=None):
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--self-test", action="store_true")
    args = ap.parse_args(argv)
    root = os.path.abspath(args.root)
    texts = {}
    for rel in list_sources(root, SCAN_TOPS):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            texts[rel] = strip_comments(f.read())
    rcs = {}
    for rel in list_rc(root, SCAN_TOPS):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            rcs[rel] = strip_comments(f.read())

    # ---- classes and their bases
    classes = {}  # (lib, name) -> {"base": name, "file": rel, "line": n}
    for rel, t in texts.items():
        for m in CLASS.finditer(t):
            base = m.group(2).split("::")[-1]
            if m.group(1) == base:
                base = m.group(2)  # a class over a namespace's namesake: ::X
            classes[(library_of(rel), m.group(1))] = {"base": base, "file": rel, "line": line_of(t, m.start())}

    def base_of(key):
        info = classes[key]
        base = info["base"]
        if base.startswith("::") or base == key[1]:
            base = base.lstrip(":")
            others = [k for k in classes if k[1] == base and k != key]
            return others[0] if others else None
        if (key[0], base) in classes:
            return (key[0], base)
        others = sorted(k for k in classes if k[1] == base)
        return others[0] if others else None

    def chain(key):
        seen = []
        while key and key not in seen:
            seen.append(key)
            key = base_of(key)
        return seen

    def is_edit(key):
        for k in chain(key):
            if classes[k]["base"].lstrip(":").split("::")[-1] == "CEdit":
                return True
        return False

    edits = sorted(k for k in classes if is_edit(k))

    # ---- what each class does with a paste
    def class_sources(key):
        return [r for r in texts if library_of(r) == key[0] and (key[1] + "::") in texts[r]]

    def own_paste(key):
        """(overrides the paste, its handler calls the rule, Shift+Insert comes to it)"""
        handler = None
        for r in texts:
            if library_of(r) != key[0]:
                continue
            for m in MSGMAP.finditer(texts[r]):
                if m.group(1).split("::")[-1] == key[1]:
                    p = PASTE_ENTRY.search(m.group(2))
                    if p:
                        handler = p.group(1)
        if handler is None:
            return (False, False, False)
        rule = shift = False
        for r in class_sources(key):
            t = texts[r]
            body = re.search(r"\b" + re.escape(key[1]) + r"::" + re.escape(handler) + r"\s*\([^)]*\)\s*\{", t)
            if body:
                depth, i = 0, body.end() - 1
                while i < len(t):
                    depth += {"{": 1, "}": -1}.get(t[i], 0)
                    if depth == 0:
                        break
                    i += 1
                if "KrNumEditPasteInto" in t[body.end():i]:
                    rule = True
            if ("VK_INSERT" in t and "WM_PASTE" in t) or "KrShiftInsertPastes(" in t:
                shift = True
        return (True, rule, shift)

    reached_memo = {}

    def reached(key):
        if key in reached_memo:
            return reached_memo[key]
        reached_memo[key] = (False, "")
        overrides, rule, shift = own_paste(key)
        if overrides:
            if not rule:
                r = (False, "overrides the paste without KrNumEditPasteInto")
            elif not shift:
                r = (False, "Shift+Insert never comes to its paste handler (the edit would paste by itself)")
            else:
                r = (True, "its own paste handler")
        else:
            b = base_of(key)
            if b and is_edit(b):
                ok, _ = reached(b)
                r = (ok, "through " + b[1] if ok else "its base %s is not reached" % b[1])
            else:
                r = (False, "no paste handler: a bare edit's paste")
        reached_memo[key] = r
        return r

    # ---- number controls
    def constants(lib):
        values = {}
        for r, t in texts.items():
            if library_of(r) != lib:
                continue
            for m in CONSTANT.finditer(t):
                name, value = (m.group(1), m.group(2)) if m.group(1) else (m.group(3), m.group(4))
                values.setdefault(value, set()).add(name)
        for r, t in rcs.items():
            if library_of(r) == lib:
                for m in re.finditer(r"#define\s+(\w+)\s+\(?(\d+)\)?", t):
                    values.setdefault(m.group(2), set()).add(m.group(1))
        return values

    def member_type(lib, member):
        decl = re.compile(r"^\s*(?:mutable\s+)?((?:[\w]+::)*\w+)(?:<[^>]*>)?\s+(?:\w+\s*,\s*)*" + re.escape(member) +
                          r"\s*(?:\[[^\]]*\])?\s*(?:\{[^}]*\}|\([^)]*\))?\s*[,;]", re.M)
        for r, t in texts.items():
            if library_of(r) != lib:
                continue
            m = decl.search(t)
            if m:
                return m.group(1).split("::")[-1]
        return None

    def class_key(lib, name):
        if (lib, name) in classes:
            return (lib, name)
        others = sorted(k for k in classes if k[1] == name)
        return others[0] if others else None

    def binding(lib, control_names):
        """The class the control is bound to in the library (None: bound to nothing), and where."""
        for r, t in texts.items():
            if library_of(r) != lib:
                continue
            for m in DDX_CONTROL.finditer(t):
                if m.group(1).split("::")[-1] in control_names:
                    return member_type(lib, m.group(2)), "%s:%d" % (r, line_of(t, m.start()))
            for m in SUBCLASS.finditer(t):
                if m.group(2).split("::")[-1] in control_names:
                    return member_type(lib, m.group(1)), "%s:%d" % (r, line_of(t, m.start()))
            for m in NEW_SUBCLASS.finditer(t):
                if m.group(2).split("::")[-1] in control_names:
                    return m.group(1), "%s:%d" % (r, line_of(t, m.start()))
        return None, ""

    def no_number(key):
        """Named in NOT_NUMBER, or over such a class without being a number edit of its own (by its name or its
        own paste handler)."""
        if key in NOT_NUMBER:
            return True
        if NUMBER_NAME.search(key[1]) or own_paste(key)[0]:
            return False
        b = base_of(key)
        return bool(b) and b != key and is_edit(b) and no_number(b)

    controls = []  # (where, what, lib, control names)
    for rel, t in rcs.items():
        lines = t.split("\n")
        for n, line in enumerate(lines, 1):
            m = RC_EDIT.match(line)
            if not m:
                continue
            buddy = n < len(lines) and RC_UPDOWN.match(lines[n])
            if "ES_NUMBER" in m.group(2) or buddy:
                what = "ES_NUMBER edit" if "ES_NUMBER" in m.group(2) else "an up-down's buddy edit"
                controls.append(("%s:%d" % (rel, n), "%s %s" % (what, m.group(1)), library_of(rel), m.group(1), None))
    for rel, t in texts.items():
        for m in CREATE_NUMBER.finditer(t):
            controls.append(("%s:%d" % (rel, line_of(t, m.start())), "ES_NUMBER edit created as %s" % m.group(1),
                             library_of(rel), None, m.group(1)))
        for m in CREATE_RAW.finditer(t):
            controls.append(("%s:%d" % (rel, line_of(t, m.start())), "ES_NUMBER edit created by CreateWindowEx",
                             library_of(rel), None, ""))
        for m in DDX_TEXT.finditer(t):
            kind = member_type(library_of(rel), m.group(2))
            if kind in ("int", "UINT", "long", "double", "float", "DWORD", "short"):
                controls.append(("%s:%d" % (rel, line_of(t, m.start())), "DDX_Text of the number %s into %s" %
                                 (m.group(2), m.group(1)), library_of(rel), m.group(1), None))

    number_classes = set()
    control_rows = []  # (where, what, class or None, bound where, ok, why)
    for where, what, lib, control, member in controls:
        listed = (where.split(":")[0], control)
        if control is not None and listed in BOUND:
            blib, bname, bwhere = BOUND[listed]
            key = (blib, bname) if (blib, bname) in classes else None
            if key and is_edit(key):
                number_classes.add(key)
                ok, why = reached(key)
                control_rows.append((where, what, key[1], bwhere, ok, why))
            else:
                control_rows.append((where, what, None, "", False, "BOUND names %s of %s, which is no edit class" %
                                     (bname, blib)))
            continue
        if control is not None:
            names = {control.split("::")[-1]}
            if control.isdigit():
                names |= constants(lib).get(control, set())
            else:
                for value, ns in constants(lib).items():
                    if control in ns:
                        names |= ns | {value}
            kind, bound = binding(lib, names)
        elif member:
            kind, bound = member_type(lib, member), where
        else:
            kind, bound = None, ""
        key = class_key(lib, kind) if kind else None
        if key and is_edit(key) and no_number(key):
            control_rows.append((where, what, key[1], bound, True, "no number: " + NOT_NUMBER[
                [k for k in chain(key) if k in NOT_NUMBER][0]]))
        elif key and is_edit(key):
            number_classes.add(key)
            ok, why = reached(key)
            control_rows.append((where, what, key[1], bound, ok, why))
        else:
            ok = listed in BARE_OK
            control_rows.append((where, what, None, bound, ok, "bound to no edit class: a bare edit, which the paste "
                                 "rule never reaches"))

    for key in edits:
        if no_number(key):
            number_classes.discard(key)
            continue
        if NUMBER_NAME.search(key[1]) or any(k in number_classes for k in chain(key)[1:]):
            number_classes.add(key)
        elif any(reached(k)[0] for k in chain(key)):
            number_classes.add(key)  # a class under the rule takes numbers
    unclassified = [k for k in edits if k not in number_classes and not no_number(k)]
    faults = []
    for key in sorted(number_classes):
        if key in NOT_NUMBER:
            continue
        ok, why = reached(key)
        info = classes[key]
        if not ok:
            faults.append("%s:%d: %s takes a number and the paste rule does not reach it: %s (KrNumEditPasteInto)" %
                          (info["file"], info["line"], key[1], why))
    for key in unclassified:
        info = classes[key]
        faults.append("%s:%d: edit class %s: takes it a number? put its paste through KrNumEditPasteInto, or name it "
                      "in NOT_NUMBER of scripts/check-number-edits.py with the reason" % (info["file"], info["line"],
                                                                                          key[1]))
    for where, what, kind, bound, ok, why in control_rows:
        if not ok:
            faults.append("%s: %s%s: %s" % (where, what, (" (%s at %s)" % (kind, bound)) if kind else "", why))
    stale = sorted(k for k in NOT_NUMBER if k not in classes or not is_edit(k))
    listed_found = {(c[0].split(":")[0], c[3]) for c in controls if c[3] is not None}
    stale += sorted(k for k in list(BARE_OK) + list(BOUND) if k not in listed_found)
    if args.list:
        for key in sorted(number_classes):
            ok, why = reached(key)
            print("class %s (%s): %s" % (key[1], key[0], ("reached, " if ok else "NOT REACHED, ") + why))
        for key in sorted(NOT_NUMBER):
            print("class %s (%s): no number: %s" % (key[1], key[0], NOT_NUMBER[key]))
        for where, what, kind, bound, ok, why in control_rows:
            print("%s: %s -> %s%s" % (where, what, kind or "nothing", "" if ok else " FAULT"))
    for f in faults:
        print(f)
    for k in stale:
        print("%s: named in NOT_NUMBER, BOUND or BARE_OK but no longer found: drop or mend its entry" % (k,))
    n_reached = sum(1 for k in number_classes if k not in NOT_NUMBER and reached(k)[0])
    n_classes = len([k for k in number_classes if k not in NOT_NUMBER])
    n_bound = sum(1 for r in control_rows if r[2] is not None)
    print("number edits: %d classes (%d reached, %d not), %d controls (%d bound, %d bare), %d named no number" %
          (n_classes, n_reached, n_classes - n_reached + len(unclassified), len(control_rows), n_bound,
           len(control_rows) - n_bound, len(NOT_NUMBER)))
    return 1 if faults or stale else 0


def self_test():
    """The check fed small trees: the shell's numeric edit under the rule with a subclass and a bound template
    edit passes; a new number class without the rule, an ES_NUMBER edit created bare, a subclass overriding the
    paste without the rule, a template's ES_NUMBER edit bound to nothing, Shift+Insert left to the edit, and an
    edit class said to be no number that no longer exists each fail."""
    import contextlib
    import io
    import shutil
    import tempfile
    shell_h = ("#pragma once\nclass SHELLWIDGETS_API CNumEdit : public CEdit {\n protected:\n"
               "  afx_msg LRESULT OnPaste(WPARAM, LPARAM);\n};\n")
    shell_cpp = ("BEGIN_MESSAGE_MAP(CNumEdit, CEdit)\nON_MESSAGE(WM_PASTE, OnPaste)\nEND_MESSAGE_MAP()\n"
                 "void CNumEdit::OnKeyDown(UINT c, UINT, UINT) {\n  if (c == VK_INSERT) SendMessage(WM_PASTE);\n}\n"
                 "LRESULT CNumEdit::OnPaste(WPARAM, LPARAM) {\n  KrNumEditPasteInto(m_hWnd, Rules());\n  return 0;\n}\n")
    good_h = ("#pragma once\nclass CDemoPriceEdit : public CNumEdit {};\nclass CDemoDlg : public CDialog {\n"
              "  CDemoPriceEdit m_price;\n  CNumEdit m_qty;\n};\n")
    good_cpp = ("void CDemoDlg::DoDataExchange(CDataExchange* pDX) {\n  DDX_Control(pDX, IDC_DEMO_QTY, m_qty);\n"
                "  DDX_Control(pDX, 7001, m_price);\n}\n")
    good_rc = ("100 DIALOGEX 0, 0, 100, 50\nBEGIN\n    EDITTEXT IDC_DEMO_QTY, 1, 1, 20, 12, ES_NUMBER\n"
               "    EDITTEXT 7001, 1, 20, 20, 12, ES_AUTOHSCROLL\n"
               "    CONTROL \"\", 7002, \"msctls_updown32\", UDS_ARROWKEYS, 22, 20, 10, 12\nEND\n")
    cases = [
        # name, extra files {path: text}, NOT_NUMBER, expected rc, expected in the output
        ("the shell's edit, a subclass and bound template edits pass", {}, {}, 0,
         "number edits: 2 classes (2 reached, 0 not), 2 controls (2 bound, 0 bare)"),
        ("a new number class without the rule fails",
         {"windows/Demo/src/Qty.h": "class CDemoQtyEdit : public CEdit {\n};\n"}, {}, 1,
         "CDemoQtyEdit takes a number and the paste rule does not reach it"),
        ("an ES_NUMBER edit created bare fails",
         {"windows/Demo/src/Bare.cpp": "CEdit m_count;\nvoid CDemoDlg::Make() {\n"
          "  m_count.Create(WS_CHILD | ES_NUMBER, CRect(0, 0, 9, 9), this, 5);\n}\n"}, {}, 1,
         "ES_NUMBER edit created as m_count"),
        ("a subclass overriding the paste without the rule fails",
         {"windows/Demo/src/Over.h": "class COverEdit : public CNumEdit {\n  afx_msg LRESULT OnPaste(WPARAM, LPARAM);\n};\n",
          "windows/Demo/src/Over.cpp": "BEGIN_MESSAGE_MAP(COverEdit, CNumEdit)\nON_MESSAGE(WM_PASTE, OnPaste)\n"
          "END_MESSAGE_MAP()\nLRESULT COverEdit::OnPaste(WPARAM, LPARAM) {\n  Default();\n  return 0;\n}\n"}, {}, 1,
         "COverEdit takes a number and the paste rule does not reach it: overrides the paste without"),
        ("a template's ES_NUMBER edit bound to nothing fails",
         {"windows/Demo/src/More.rc": "101 DIALOGEX 0, 0, 9, 9\nBEGIN\n    EDITTEXT 7100, 1, 1, 9, 9, ES_NUMBER\nEND\n"},
         {}, 1, "More.rc:3: ES_NUMBER edit 7100: bound to no edit class"),
        ("a paste handler Shift+Insert never reaches fails",
         {"windows/Demo/src/Amount.h": "class CDemoAmountEdit : public CEdit {};\n",
          "windows/Demo/src/Amount.cpp": "BEGIN_MESSAGE_MAP(CDemoAmountEdit, CEdit)\nON_MESSAGE(WM_PASTE, OnPaste)\n"
          "END_MESSAGE_MAP()\nLRESULT CDemoAmountEdit::OnPaste(WPARAM, LPARAM) {\n  KrNumEditPasteInto(m_hWnd, J, 0);\n"
          "  return 0;\n}\n"}, {}, 1, "Shift+Insert never comes to its paste handler"),
        ("a paste handler Shift+Insert comes to through KrShiftInsertPastes passes",
         {"windows/Demo/src/Amount.h": "class CDemoAmountEdit : public CEdit {};\n",
          "windows/Demo/src/Amount.cpp": "BEGIN_MESSAGE_MAP(CDemoAmountEdit, CEdit)\nON_MESSAGE(WM_PASTE, OnPaste)\n"
          "END_MESSAGE_MAP()\nvoid CDemoAmountEdit::OnKeyDown(UINT c, UINT, UINT) {\n"
          "  if (!KrShiftInsertPastes(m_hWnd, c)) Default();\n}\n"
          "LRESULT CDemoAmountEdit::OnPaste(WPARAM, LPARAM) {\n  KrNumEditPasteInto(m_hWnd, J, 0);\n  return 0;\n}\n"},
         {}, 0, "number edits: 3 classes (3 reached, 0 not)"),
        ("an edit class named as no number passes, a stale entry fails",
         {"windows/Demo/src/Code.h": "class CDemoCodeEdit : public CEdit {};\n"},
         {("windows/Demo", "CDemoCodeEdit"): "a code", ("windows/Demo", "CGoneEdit"): "gone"}, 1,
         "CGoneEdit'): named in NOT_NUMBER"),
        ("an edit class of unknown use fails",
         {"windows/Demo/src/Name.h": "class CDemoNameEdit : public CEdit {};\n"}, {}, 1,
         "edit class CDemoNameEdit: takes it a number?"),
    ]
    failed = 0
    global NOT_NUMBER, BARE_OK, BOUND
    kept = (NOT_NUMBER, BARE_OK, BOUND)
    for name, extra, not_number, want_rc, want in cases:
        d = tempfile.mkdtemp()
        try:
            files = {"controls/ShellWidgets/include/KrShellWidgets.h": shell_h,
                     "controls/ShellWidgets/src/ShellWidgets.cpp": shell_cpp,
                     "windows/Demo/include/KrDemo.h": good_h, "windows/Demo/src/Demo.cpp": good_cpp,
                     "windows/Demo/src/Demo.rc": good_rc}
            files.update(extra)
            for rel, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(d, rel)), exist_ok=True)
                with open(os.path.join(d, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            NOT_NUMBER, BARE_OK, BOUND = not_number, {}, {}
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                rc = main(["--root", d])
            if rc != want_rc or want not in out.getvalue():
                failed += 1
                print("self-test: %s: rc %d, output:\n%s" % (name, rc, out.getvalue()))
        finally:
            NOT_NUMBER, BARE_OK, BOUND = kept
            shutil.rmtree(d)
    print("number edits' self-test: %d cases, %d failed" % (len(cases), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(self_test() if "--self-test" in sys.argv[1:] else main())
