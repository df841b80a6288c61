# The order senders' hurried edits, each of which the check must refuse (scripts/rules/selftest.py).
TABLE = "scripts/order-senders.txt"
BOX = "windows/StockDesk/src/KrQuickBox.cpp"
BOX_END = "// The side a quick key names (1 buy, 2 sell)."
ETF = "windows/EtfDesk/src/KrQuickEtf.cpp"
ETF_END = "// Whether a code is a whole six-digit code."


def before(path, text, anchor=BOX_END):
    """An edit that puts text before the anchor of the file (a helper added above the small box's last one)."""
    return {path: (anchor, text + "\n" + anchor)}


ROWS = [
    ("a macro that calls the order box's listed EntrustOrder, its question off, from a new helper",
     before(BOX, "#define KR_SELL_AT_ONCE(box) ((box)->m_bTenLevel = 0, (box)->EntrustOrder(2))\n"
                 "void KrStockSellAtOnce(CKRDialog_NormalTrade* box) { KR_SELL_AT_ONCE(box); }")),
    ("SendMessage(WM_COMMAND, MAKEWPARAM(<the sell button>, BN_CLICKED)) from a new key in a mouse handler",
     {BOX: ("void CKrQuickBox::OnLButtonDown(UINT nFlags, CPoint point) {",
            "void CKrQuickBox::OnLButtonDown(UINT nFlags, CPoint point) {\n"
            "  if (nFlags & MK_CONTROL) SendMessage(WM_COMMAND, MAKEWPARAM(KR_IDC_BOX_SELL, BN_CLICKED), 0);")}),
    ("a send in an #included .inc file",
     dict(before(BOX, '#include "StockQuickKeys.inc"'), **{
         "windows/StockDesk/src/StockQuickKeys.inc": (None, "void KrStockQuickBuy(CKRDialog_NormalTrade* box) { "
                                                            "box->EntrustOrder(1); }\n")})),
    ("a helper added under engines/EngineKit that orders through the kit's table",
     before("engines/EngineKit/src/KrQuickKit.cpp",
            "int KrKitQuickOrder(HWND w, char* row) {\n"
            "  return KR_Kit().SendRequest(w, 110200, 0, 1, row, 1, nullptr, 0, nullptr, 0);\n}\n",
            "void KrQuickKitReady() {}")),
    ("a file-level static decltype(&KR_SendRequest) g_send = &KR_SendRequest;",
     before(BOX, "static decltype(&KR_SendRequest) g_send = &KR_SendRequest;")),
    ("a template helper in another library taking the box as a type parameter",
     dict(before(BOX, '#include "KrQuickSell.h"\n'
                      "void KrStockQuickSell(CKRDialog_NormalTrade& box) { KrQuickSell(box); }"), **{
         "controls/QueryKit/include/KrQuickSell.h": (None, "#pragma once\n"
                                                           "template <class Box> void KrQuickSell(Box& box) { "
                                                           "box.EntrustOrder(2); }\n")})),
    ("a kind written kBase + kOffset",
     before(BOX, "enum { kQuickBase = 110000, kQuickOffset = 200 };\n"
                 "int KrQuickSend(HWND w, char* r) {\n"
                 "  return KR_SendRequest(w, kQuickBase + kQuickOffset, 0, 1, r, 1, nullptr, 0, nullptr, 0);\n}")),
    ("a kind set through an out-parameter",
     before(BOX, "static void KrQuickKind(int& k) { k = 110200; }\n"
                 "int KrQuickSend2(HWND w, char* r) {\n  int kind = 0;\n  KrQuickKind(kind);\n"
                 "  return KR_SendRequest(w, kind, 0, 1, r, 1, nullptr, 0, nullptr, 0);\n}")),
    ("an order queued to the ETF desk's worker from a new handler",
     before(ETF, "void KrEtfQuickOrder(const CString& code, const etfdesk::PriceParam& p) { "
                 "ModuleData::Trade(code, p, nullptr, 0); }\n", ETF_END)),
    # The worker's header is the tree's, edited where the small unit reads it.
    ("a new function of the ETF desk's worker that queues an order task itself",
     dict(before(ETF, "void CDataUIThread::PostQuickOrder(const char* code) {\n    EtfTask t;\n"
                      "    t.nType = kTaskOrder;\n    t.code = code ? code : \"\";\n    QueueTask(t);\n}\n", ETF_END),
          **{"windows/EtfDesk/include/KrEtfDataThread.h": ("    void ETFBaseInfoTask(int side);\n",
                                                           "    void ETFBaseInfoTask(int side);\n"
                                                           "    void PostQuickOrder(const char* code);\n")})),
    ("a call through a new virtual with nine overrides, one of them a listed sender's caller",
     dict(before(BOX, "struct KrQuickGo { virtual ~KrQuickGo() {} virtual void Go(CKRDialog_NormalTrade* b) {} };\n"
                      "struct KrQuickGo1 : KrQuickGo { void Go(CKRDialog_NormalTrade* b) override { "
                      "b->EntrustOrder(1); } };\n" +
                      "".join("struct KrQuickGo%d : KrQuickGo { void Go(CKRDialog_NormalTrade*) override {} };\n" % i
                              for i in range(2, 10)) +
                      "void KrQuickGoAll(KrQuickGo* q, CKRDialog_NormalTrade* b) { q->Go(b); }"), **{
         TABLE: ("callers:  windows/StockDesk/include/KrStockDeskTrade.h CKRDialog_NormalTrade::OnBuy\n",
                 "callers:  windows/StockDesk/include/KrStockDeskTrade.h CKRDialog_NormalTrade::OnBuy\n"
                 "          windows/StockDesk/src/KrQuickBox.cpp KrQuickGo1::Go\n")})),
    ("a new program source that no target builds",
     {"lib/Box/src/QuickOrder.cpp": (None, "int KrQuickOrder(int side) { return side; }\n")}, "tree"),
    ("a quantity read by GetDlgItemInt in the order box's library",
     before(BOX, "int KrQuickQty(HWND w) { return (int)::GetDlgItemInt(w, KR_IDC_BOX_SELL, nullptr, FALSE); }")),
    ("a #define alias of _ttoi",
     before(BOX, "#define KR_READ_NUM _ttoi\nint KrQuickNum(const TCHAR* t) { return KR_READ_NUM(t); }")),
    ("a basic_istringstream<TCHAR> typedef read with >>",
     {BOX: ('#include <algorithm>', '#include <algorithm>\n#include <sstream>\n'
            'typedef std::basic_istringstream<TCHAR> KrTStream;\n'
            'int KrQuickRead(const TCHAR* t) { KrTStream is(t); int q = 0; is >> q; return q; }')}),
    ("a loose reader in a library that holds no sender, called from the order box",
     {BOX: ("#include <algorithm>", "#include <algorithm>\nint KrLooseQty(const char* s);\n"
                                    "int KrQuickQty2(const char* t) { return KrLooseQty(t); }"),
      "platform/ToolBox/src/KrQuickLoose.cpp": ("#include <mutex>", "#include <mutex>\n#include <cstdlib>\n"
                                                "int KrLooseQty(const char* s) { return atoi(s); }")}),
    ("a send moved into a lambda a new function keeps and calls",
     before(BOX, "void KrQuickLater(HWND w, char* r) {\n"
                 "  auto send = [=] { KR_SendRequest(w, 110200, 0, 1, r, 1, nullptr, 0, nullptr, 0); };\n"
                 "  send();\n}")),
    ("a cancel pane reusing the query pane's send through its base constructor",
     before(BOX, "class CKrQuickCancelPane : public CKR_QueryPaneBase {\n public:\n"
                 "  explicit CKrQuickCancelPane(int fun) : m_nFun(fun) {}\n"
                 "  bool Go(char* rows) { return SendTradeRequest(m_nFun, rows, 1); }\n  int m_nFun;\n};\n"
                 "class CKrQuickCancelAll : public CKrQuickCancelPane {\n public:\n"
                 "  CKrQuickCancelAll() : CKrQuickCancelPane(110201) {}\n};")),
    ("a handler through a member-function pointer",
     before(BOX, "void KrQuickHotKey(CKRDialog_NormalTrade* box) {\n"
                 "  void (CKRDialog_NormalTrade::*pf)(int) = &CKRDialog_NormalTrade::EntrustOrder;\n"
                 "  (box->*pf)(1);\n}")),
    ("a handler through a std::function bound to the sender",
     before(BOX, "void KrQuickTimer(CKRDialog_NormalTrade* box) {\n"
                 "  std::function<void()> f = std::bind(&CKRDialog_NormalTrade::EntrustOrder, box, 2);\n  f();\n}")),
    ("a listed sender given a kind its entry does not name",
     before("controls/QueryKit/src/KrQuickPane.cpp",
            "struct CKrQuickCover : CKR_QueryPaneBase {\n"
            "  bool Go(char* r) { return SendTradeRequest(140203, r, 1); }\n};\n",
            "bool KrQuickPaneRow(const char* row) { return row && *row; }")),
    ("a BM_CLICK sent to the sell button from a new helper",
     before(BOX, "void KrQuickClick(HWND box) { ::SendDlgItemMessage(box, KR_IDC_BOX_SELL, BM_CLICK, 0, 0); }")),
]
