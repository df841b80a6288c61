#!/usr/bin/env python3
"""The kept servers' check: every place in windows/, controls/, engines/ and shell/ that keeps a server id of
the data layers (a market server handle or a trade server index) in a member or a static across calls goes
through the one rule of include/KrServerHeld.h: looked up again when its layer no longer knows it or its
account has no login.

What counts as a kept server: a data member or a namespace-level variable of a source that is not a test, test
kit, fuzz target or benchmark, of an integer type, whose name says it holds a server (m_nTradeServer,
m_nServerId, m_nOptionHandle, m_hTrade, g_stockHandle, ...; the patterns below), and that a source of its
library assigns from a lookup of the data layers' server lists (directly, or through a local in a source that
reads those lists).

What counts as under the rule: a source that writes it calls KrHeldServerStale, or one of the kit routines built
on it (QueryKit's, StockKit's, the account service kit's). A kept server none of whose writers does is a fault,
one line each.

Prints one line of result, "kept servers: N places in N libraries, N under the rule, N not" (and one line per
fault before it); exits 1 on any fault. --list prints every place found with the sources that write it and
whether it is under the rule. Usage: scripts/check-servers.py [--root DIR] [--list]

It reads names and calls, not meaning: a market code named like a server (m_nMarket holding an exchange
number) can be listed, and a server kept under a name the patterns miss is not. It is the list's keeper's aid;
the test command runs it once every place it lists is under the rule and its list has been read through.
"""
import argparse
import os
import re
import sys

SCAN_TOPS = ("windows", "controls", "engines", "shell")
SKIP_PARTS = ("/tests", "/testkit", "/fuzz", "/bench", "/core/tests")

# Names of members and statics that hold a server id.
NAME = re.compile(
    r"\b((?:m_|g_|s_)(?:n|h|i)?(?:[A-Za-z]*?)(?:Server(?:Id|Index)?|Handle|TradeId|MarketId|Trade|Market)s?)\b")
# A declaration of one or more: an integer type, then the declarators up to the semicolon.
DECL = re.compile(
    r"^\s*(?:static\s+|mutable\s+|volatile\s+|inline\s+)*(?:std::atomic<\s*(?:int|long|long long|int64_t|INT_PTR)\s*>|"
    r"long long|int|long|INT_PTR|LONG|int64_t|__int64)\s+((?:m_|g_|s_)\w+[^;()]*);")
DECLARATOR = re.compile(r"(?:^|,)\s*((?:m_|g_|s_)\w+)")
SERVERISH = re.compile(r"(Server(Id|Index)?|Handle|TradeId|MarketId|^m_hTrade$|^m_hMarket$|Market$|Trade$)")
NOT_SERVER = re.compile(r"(Instance|Wnd|Window|Event|Thread|Timer|File|Font|Icon|Cursor|Menu|Brush|Pen|Bitmap|Lock|"
                        r"Mutex|Sem|Servers$|ServerCount|Count|Rows|Kind|Type|Flag|State|Port|Msg|Message|Hide|Unknown|"
                        r"Prev|Lines|Name|Text)")
# Where a kept server is taken from a data layer's list.
SOURCES = re.compile(r"(GetServerAccoutInfo|GetServerAccountInfo|\.nServerId\b|\.nHandle\b|FindMarketServer|FindTradeServer|"
                     r"ReadTradeServer|HoldTradeServer|HoldMarketServer|KrStockHoldMarket|ServerOfKind|MarketServer|"
                     r"TradeServer|Hold\()")
# The rule and the kit routines built on it.
RULE = re.compile(r"\b(KrHeldServerStale|KrQueryKitHoldTradeServer|KrQueryKitReadTradeServer|HoldMarketServer|"
                  r"KrStockHoldMarket|KrStockHoldTrade|CKR_ServiceAccount::Hold|ServiceAccount\b[^;]*\.Hold\(|"
                  r"HeldTradeServer|HeldMarketServer)\b")


def library_of(rel):
    parts = rel.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def sources(root):
    for top in SCAN_TOPS:
        for d, _, files in os.walk(os.path.join(root, top)):
            rel_dir = os.path.relpath(d, root).replace(os.sep, "/")
            if any(p in "/" + rel_dir + "/" for p in SKIP_PARTS):
                continue
            for f in files:
                if f.endswith((".cpp", ".h", ".hpp")):
                    yield os.path.join(rel_dir, f)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    ap.add_argument("--list", action="store_true")
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    texts = {}
    for rel in sources(root):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            texts[rel] = f.read()
    by_lib = {}
    for rel, t in texts.items():
        by_lib.setdefault(library_of(rel), []).append(rel)

    def consider(rel, n, name):
        """The place, when name declared at rel:n keeps a server; else None."""
        bare = re.sub(r"^(m_|g_|s_)(n|h|i)?", "", name)
        if not SERVERISH.search(bare) and name not in ("m_hTrade", "m_hMarket"):
            return None
        if NOT_SERVER.search(bare):
            return None
        lib = library_of(rel)
        # Kept: assigned somewhere in its library from a data layer's server list or a lookup of one.
        assigned = re.compile(r"\b" + re.escape(name) + r"\s*=(?!=)([^;]*)")
        writers = []
        for r in by_lib[lib]:
            hits = []
            for m2 in assigned.finditer(texts[r]):
                line_start = texts[r].rfind("\n", 0, m2.start()) + 1
                if DECL.match(texts[r][line_start:texts[r].find("\n", m2.start())]):
                    continue  # the declaration's own starting value
                hits.append(m2.group(1))
            # A value from a lookup, directly or through a local of a source that reads the server lists.
            if hits and (SOURCES.search(texts[r]) or any(re.search(r"(Server|Handle)", h) for h in hits)):
                writers.append(r)
        if not writers:
            return None
        return (lib, rel, n, name, tuple(writers))

    places = []  # (lib, rel, line, name, writers)
    for rel, t in texts.items():
        for n, line in enumerate(t.split("\n"), 1):
            m = DECL.match(line)
            if not m:
                continue
            for name in DECLARATOR.findall(m.group(1)):
                place = consider(rel, n, name)
                if place:
                    places.append(place)
    # Under the rule: a file that writes it looks it up through the rule (or a kit routine built on it).
    def ruled(p):
        return any(RULE.search(texts[w]) for w in p[4])
    faults = [p for p in places if not ruled(p)]
    if args.list:
        for p in sorted(places):
            print("%s:%d: %s [%s] %s" % (p[1], p[2], p[3], ", ".join(p[4]), "rule" if ruled(p) else "NOT UNDER THE RULE"))
    for p in sorted(faults):
        print("%s:%d: %s is kept across calls and never looked up again (include/KrServerHeld.h)" % (p[1], p[2], p[3]))
    libs = {p[0] for p in places}
    print("kept servers: %d places in %d libraries, %d under the rule, %d not" %
          (len(places), len(libs), len(places) - len(faults), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
