#!/usr/bin/env python3
"""File-local names that would meet in a unity batch (cmake/KrBuildCost.cmake, kr_unity).

Usage: scripts/unity-names.py <source.cpp>...   (the sources of one target)

Lists, with universal-ctags:
  clash  a file-local name (anonymous namespace or `static` at namespace level) that more than one source
         defines: one batch would see both, a redefinition or, worse, two overloads that pick each other;
  reach  a file-local name of one source that another source of the target uses without defining it: in one
         batch the other source's call could find it instead of what it meant.
Exit status 1 when a clash is found. A reach is for the author to read: most are members or locals of the
same name (`m_`-less fields, parameters), which the batch does not change.
"""
import json
import re
import subprocess
import sys
from collections import defaultdict

KINDS = {"function", "variable", "struct", "class", "enum", "typedef", "union", "alias", "enumerator"}


def local_names(path):
    out = subprocess.run(
        ["ctags", "--output-format=json", "--fields=+nsZKf", "--c++-kinds=fvstcgeu",
         "--language-force=C++", "-o", "-", path],
        capture_output=True, text=True, check=True).stdout
    names = {}
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("_type") != "tag" or tag.get("kind") not in KINDS:
            continue
        scope = tag.get("scope", "")
        kind = tag.get("scopeKind", "")
        parts = scope.split("::") if scope else []
        anon = bool(parts) and parts[-1].startswith("__anon") and kind == "namespace"
        # an enumerator of an unscoped enum in an anonymous namespace is file-local too
        if tag.get("kind") == "enumerator" and len(parts) >= 2 and parts[-2].startswith("__anon"):
            anon = True
        static = tag.get("file") is True and kind in ("", "namespace") and not tag.get("kind") == "enumerator"
        # a macro at file level that ctags reads as a definition (TEST_F(...) {, BEGIN_MESSAGE_MAP(...))
        if re.fullmatch(r"[A-Z][A-Z0-9_]*", tag["name"]) and tag.get("kind") == "function":
            continue
        if anon or static:
            names.setdefault(tag["name"], tag.get("line", 0))
    return names


def words(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    text = re.sub(r"//[^\n]*|/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\])*"', '""', text)
    return set(re.findall(r"[A-Za-z_]\w*", text))


def main(files):
    locals_of = {f: local_names(f) for f in files}
    owners = defaultdict(list)
    for f, names in locals_of.items():
        for n, line in names.items():
            owners[n].append((f, line))
    clashes = {n: o for n, o in owners.items() if len(o) > 1}
    for n in sorted(clashes):
        print("clash  %-28s %s" % (n, "  ".join("%s:%d" % o for o in clashes[n])))
    for f in files:
        w = words(f)
        for n in sorted(owners):
            if n in clashes or n in locals_of[f] or n not in w:
                continue
            print("reach  %-28s defined %s, named in %s" % (n, "%s:%d" % owners[n][0], f))
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
