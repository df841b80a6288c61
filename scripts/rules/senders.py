"""Order senders (first cut: reads the calls; the judgement follows)."""
from rules.clangread import ci, tree_cursors

NAME = "order senders"
SELF_TESTS = []


def facts(tu, ctx):
    n = 0
    for c in tree_cursors(tu, ctx):
        for d in c.walk_preorder():
            if d.kind == ci.CursorKind.CALL_EXPR:
                n += 1
    return {"calls": n}


def judge(facts_list, ctx):
    return True, "order senders: %d calls read" % sum(f["calls"] for f in facts_list), []
