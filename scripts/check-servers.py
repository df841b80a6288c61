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

Beside it, the rule is written once: a condition that calls KrHeldServerStale on two servers (the "either market
server ended" check, which is KrMarketServersStale) or puts a guard of its own before it (x != -1 && ..., x > 0 &&
..., which KrServerIdHeld and KrHeldServerEnded say) is a fault too, one line each.

Prints one line of result, "kept servers: N places in N libraries, N under the rule, N pending, N not, N checks
by hand" (and one line per fault before it); exits 1 on any fault. --list prints every place found with the
sources that write it and whether it is under the rule. Usage: scripts/check-servers.py [--root DIR] [--list] [--self-test]

It reads names and calls, not meaning: a market code named like a server (m_nMarket holding an exchange
number) can be found, and a server kept under a name the patterns miss is not. What it finds that is no kept
server is named in NOT_KEPT below with the reason, read from its code; a server taken anew from its layer's
list before each use (or on each tick of its window's timer) is named in FRESH with where; an entry of either
that no longer matches a place found fails the check, so the lists stay true. PENDING names places whose
owners are still putting them under the rule: they are listed and counted apart, never as under the rule. The test command runs it (after
--self-test, a small tree it must refuse). The closing note of --list names every place that keeps a server.
"""
import argparse
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing written into the tree by a check
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from krsources import library_of, list_sources  # noqa: E402

SCAN_TOPS = ("windows", "controls", "engines", "shell")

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
# The rule and the kit routines built on it (StockKit's KrStockTradeServerStale and KrStockHoldMarketServer, the
# strategy builder's leg order sender's HoldOptionAccount on KrQueryKitHoldTradeServer, ...).
RULE = re.compile(r"\b(KrHeldServerStale|KrHeldServerEnded|KrMarketServersStale|"
                  r"KrQueryKitHoldTradeServer|KrQueryKitReadTradeServer|HoldMarketServer|"
                  r"KrStockHoldMarket|KrStockHoldTrade|CKR_ServiceAccount::Hold|ServiceAccount\b[^;]*\.Hold\(|"
                  r"HeldTradeServer|HeldMarketServer|KrStockTradeServerStale|KrStockHoldMarketServer|"
                  r"HoldOptionAccount)\b")

# The rule written out by hand: two stale checks in one condition (no ; { } between them), or a guard of its own
# on the id before one.
TWO_STALE = re.compile(r"KrHeldServerStale\s*\([^;{}]*?KrHeldServerStale\s*\(")
OWN_GUARD = re.compile(r"([A-Za-z_][\w.]*(?:\(\))?)\s*(?:!=\s*-1|>\s*0|>=\s*0)\s*&&\s*!?\s*KrHeldServerStale\s*\(\s*"
                       r"(?:static_cast<int>\()?\s*([A-Za-z_][\w.]*(?:\(\))?)")


def without_comments(text):
    """The text with // and /* */ comments blanked (lines kept), strings left alone."""
    return re.sub(r"//[^\n]*|/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)


def checks_by_hand(texts):
    """(source, line, what) for each condition that writes the rule out instead of calling it."""
    found = []
    for rel, t in texts.items():
        code = without_comments(t)
        for m in TWO_STALE.finditer(code):
            found.append((rel, code.count("\n", 0, m.start()) + 1,
                          "two servers' ended-check written out: KrMarketServersStale"))
        for m in OWN_GUARD.finditer(code):
            if m.group(1) == m.group(2):
                found.append((rel, code.count("\n", 0, m.start()) + 1,
                              "a guard of its own before the rule (%s): KrServerIdHeld or KrHeldServerEnded" %
                              m.group(1)))
    return sorted(found)


# Found by the names but keeping no server of the data layers: (source, name) -> why, read from the code.
NOT_KEPT = {
    ("engines/EtfLedger/src/EtfLedgerCore.h", "m_nCrossMarket"):
        "whether the basket crosses the exchanges (0/1 from KrEtfCrossMarket), no server",
    ("windows/ComboBuilder/include/KrComboPositionQuery.h", "m_nCloseMarket"):
        "the exchange number of the position to close (pos.nMarket), no server",
    ("windows/AllocationDesk/include/KrAllocationDesk.h", "m_nMarket"):
        "the exchange of the holder account the allocation goes to (the form's market), no server",
    ("windows/LadderDesk/include/KrLadderDesk.h", "m_nMarket"):
        "the contract's exchange number (6 or 7, read from its basic row), no server",
    ("windows/OrderDesk/include/KrBidAskWnd.h", "m_nHandle"):
        "a copy its order box hands in with the contract (OrderKit's entry, under the rule), handed again on the "
        "box's timer once the entry holds another market server",
    ("controls/QueryKit/include/KrQueryHold.h", "m_nMarket"):
        "the close dialog's exchange (6 Shanghai, 7 Shenzhen, from DialogMarketOf), no server",
    ("windows/StrategyDesk/include/KrStrategyDesk.h", "m_nQuotesServer"):
        "the option market server the quotes were last asked of, compared with the desk's held server "
        "(StrategyDeskContext, under the rule) to ask them again on a new one; no request is addressed by it",
}
# Kept servers taken anew from their layer's list before each use or on every tick of the window's timer: a
# server that ended is never used past the next lookup. (source, name) -> where the lookups are.
FRESH = {
    ("windows/OptionKeyDesk/include/KrOkdQuery.h", "m_nMarket"):
        "OkdQueryCancel.cpp takes it anew on every tick of the pane's timer, when shown, on a refresh, before "
        "each cancel or chase and in MarketUp",
    ("windows/OptionKeyDesk/include/KrOptionKeyDesk.h", "m_hOptionMarket"):
        "OptBS.cpp FindServers, on every 500 ms tick of the fill timer and before the lists are read",
    ("windows/OptionKeyDesk/include/KrOptionKeyDesk.h", "m_hStockMarket"):
        "OptBS.cpp FindServers, on every 500 ms tick of the fill timer and before the lists are read",
    ("windows/OptionKeyDesk/include/KrOptionKeyDesk.h", "m_hTrade"):
        "OptBS.cpp FindServers, on every 500 ms tick of the fill timer (the first option server with a login)",
}
# Kept servers whose owners are still putting them under the rule: (source, name) -> who.
PENDING = {
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--self-test", action="store_true")
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    texts = {}
    for rel in list_sources(root, SCAN_TOPS):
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
    found = {(p[1], p[3]) for p in places}
    not_kept = [p for p in places if (p[1], p[3]) in NOT_KEPT]
    places = [p for p in places if (p[1], p[3]) not in NOT_KEPT]

    # Under the rule: a file that writes it looks it up through the rule (or a kit routine built on it).
    def ruled(p):
        return (p[1], p[3]) in FRESH or any(RULE.search(texts[w]) for w in p[4])
    pending = [p for p in places if not ruled(p) and (p[1], p[3]) in PENDING]
    faults = [p for p in places if not ruled(p) and (p[1], p[3]) not in PENDING]
    stale = sorted(k for k in list(NOT_KEPT) + list(FRESH) if k not in found)
    if args.list:
        for p in sorted(places):
            how = ("fresh: " + FRESH[(p[1], p[3])]) if (p[1], p[3]) in FRESH else "rule" if ruled(p) else ("pending (%s)" % PENDING[(p[1], p[3])] if (p[1], p[3]) in PENDING
                                           else "NOT UNDER THE RULE")
            print("%s:%d: %s [%s] %s" % (p[1], p[2], p[3], ", ".join(p[4]), how))
        for p in sorted(not_kept):
            print("%s:%d: %s no kept server: %s" % (p[1], p[2], p[3], NOT_KEPT[(p[1], p[3])]))
    for p in sorted(faults):
        print("%s:%d: %s is kept across calls and never looked up again (include/KrServerHeld.h)" % (p[1], p[2], p[3]))
    for k in stale:
        print("%s: %s is named in NOT_KEPT or FRESH but is no longer found there: drop or mend its entry" % k)
    for p in sorted(p for p in places if ruled(p) and (p[1], p[3]) in PENDING):
        print("%s:%d: %s is under the rule now: its pending entry can go" % (p[1], p[2], p[3]))
    by_hand = checks_by_hand(texts)
    for rel, n, what in by_hand:
        print("%s:%d: %s (include/KrServerHeld.h)" % (rel, n, what))
    libs = {p[0] for p in places}
    print("kept servers: %d places in %d libraries, %d under the rule, %d pending, %d not, %d checks by hand" %
          (len(places), len(libs), len(places) - len(faults) - len(pending), len(pending), len(faults),
           len(by_hand)))
    return 1 if faults or stale or by_hand else 0


def self_test():
    """The check fed a small tree: a kept server outside the rule, one under it, one through a kit routine, a
    market code named in NOT_KEPT, a NOT_KEPT entry gone stale, and the rule written out by hand (two servers'
    ended-check, a guard of its own) beside the one call that says it."""
    import contextlib
    import io
    import shutil
    import tempfile
    header = "#pragma once\nclass CDemo {\n  int m_nTradeServer;\n};\n"
    lookup = "void CDemo::Find() {\n  m_nTradeServer = KrFindTradeServer();\n}\n"
    cases = [
        # name, extra code in the writer, NOT_KEPT entries, expected rc, expected in output
        ("a server kept outside the rule fails", "", {}, 1, "m_nTradeServer is kept across calls"),
        ("a server looked up again through the rule passes",
         "bool CDemo::Stale() { return KrHeldServerStale(m_nTradeServer, &KR_ZIVeravGetServerState); }", {}, 0,
         "1 under the rule, 0 pending, 0 not, 0 checks by hand"),
        ("two servers' ended-check written out fails",
         "bool CDemo::Stale() {\n  return KrHeldServerStale(m_nTradeServer, &KR_ZIVeravGetServerState) ||\n"
         "         KrHeldServerStale(m_nStock, &KR_RADorivuGetServerState);\n}", {}, 1,
         "Demo.cpp:5: two servers' ended-check written out"),
        ("a guard of its own before the rule fails",
         "bool CDemo::Stale() { return m_nTradeServer != -1 && KrHeldServerStale(m_nTradeServer, &Z); }", {}, 1,
         "a guard of its own before the rule (m_nTradeServer)"),
        ("the market servers' rule called once passes",
         "bool CDemo::Stale() {\n  // KrHeldServerStale(a) || KrHeldServerStale(b), said once:\n"
         "  return KrHeldServerStale(m_nTradeServer, &Z) || KrMarketServersStale(m_nOption, m_nStock, &M);\n}", {},
         0, "0 not, 0 checks by hand"),
        ("a server looked up again through a kit routine passes",
         "bool CDemo::Stale() { return KrStockTradeServerStale(m_nTradeServer, true); }", {}, 0,
         "1 under the rule, 0 pending, 0 not"),
        ("a place named as no kept server passes", "",
         {("windows/Demo/include/KrDemo.h", "m_nTradeServer"): "demo"}, 0, "0 places"),
        ("a stale entry of no kept server fails", "",
         {("windows/Demo/include/KrDemo.h", "m_nTradeServer"): "demo", ("windows/Demo/include/KrDemo.h", "m_nGone"):
          "gone"}, 1, "is no longer found there"),
    ]
    failed = 0
    global NOT_KEPT, FRESH, PENDING
    kept = (NOT_KEPT, FRESH, PENDING)
    for name, extra, entries, want_rc, want in cases:
        d = tempfile.mkdtemp()
        try:
            os.makedirs(os.path.join(d, "windows/Demo/include"))
            os.makedirs(os.path.join(d, "windows/Demo/src"))
            with open(os.path.join(d, "windows/Demo/include/KrDemo.h"), "w") as f:
                f.write(header)
            with open(os.path.join(d, "windows/Demo/src/Demo.cpp"), "w") as f:
                f.write(lookup + extra + "\n")
            NOT_KEPT, FRESH, PENDING = entries, {}, {}
            out = io.StringIO()
            saved = sys.argv
            sys.argv = ["check-servers.py", "--root", d]
            try:
                with contextlib.redirect_stdout(out):
                    rc = main()
            finally:
                sys.argv = saved
            if rc != want_rc or want not in out.getvalue():
                failed += 1
                print("self-test: %s: rc %d, output:\n%s" % (name, rc, out.getvalue()))
        finally:
            NOT_KEPT, FRESH, PENDING = kept
            shutil.rmtree(d)
    print("kept servers' self-test: %d cases, %d failed" % (len(cases), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(self_test() if "--self-test" in sys.argv[1:] else main())
