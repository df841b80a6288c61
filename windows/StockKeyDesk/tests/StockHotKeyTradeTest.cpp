// The stock hot-key window opened by its key through the hub against the test peer, driven by real key
// input (SendInput) with the window in front: the start (maximised once, the minimum size, the legend, the
// framed buy panel), the five hot keys and the same chords with another window in front, a chord another
// window holds (its box, later ids left free), a settings change moving the chords, the panel protocol
// (a click into the inactive panel, the automatic switch after an order, the code sync). Screenshot kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "KrPainted.h"
#include "KrSkdHotKeyTrade.h"
#include "KrStockOrderTest.h"
#include "KrStockPartTest.h"
#include "KrWindowHub.h"
#include "SettingsVault.h"
#include "StockKeyDeskRes.h"

namespace {

// The test's own window: counts the hot keys the system hands it.
class HotKeySink : public CWnd {
 public:
  int hotKeys = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HOTKEY) ++hotKeys;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class StockHotKeyTradeTest : public KrStockPartTest {
 protected:
  std::string Plugins() override { return "StockKeyDesk\n"; }
  // The window opens and is typed into while the market's code lists are still on their way, as right after a
  // login.
  bool WaitsForMarketLists() override { return false; }

  void SetUp() override {
    KrStockPartTest::SetUp();
    if (HasFatalFailure()) return;
    // The hot keys are the process's settings: a test that moves or removes a chord gets them back at its end
    // (TearDown), so the tests after it meet the chords this one met.
    void* buf = nullptr;
    int n = 0;
    if (KR_Get_HotKeyStock1(buf, n, 0) == 0 && n > 0)
      keysAtStart_.assign(static_cast<KR_struHotKeyStock1*>(buf), static_cast<KR_struHotKeyStock1*>(buf) + n);
    delete[] static_cast<char*>(buf);
    const char* cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1));
    ASSERT_TRUE(other_.CreateEx(0, cls, "其他窗口", WS_POPUP | WS_VISIBLE, 5, 5, 200, 120, nullptr, nullptr, nullptr));
  }
  void TearDown() override {
    for (int id : own_) ::UnregisterHotKey(other_.m_hWnd, id);
    if (w_ && ::IsWindow(w_)) ::DestroyWindow(w_);
    if (other_.m_hWnd) other_.DestroyWindow();
    if (!keysAtStart_.empty()) {
      KR_Set_HotKeyStock1(keysAtStart_.data(), int(keysAtStart_.size()));
      KR_OnUpdateTradeSet();
    }
    KrStockPartTest::TearDown();
  }

  void WriteIni(const std::string& keys) {
    std::ofstream out(KrPathJoin(hub_.config, "HotKeyTrade.ini"));
    out << "[SYSTEM]\n" << keys;
  }
  // Opens the window by its key; waits for the first maximising tick.
  bool Open() {
    if (KR_Init() != 0) return false;
    if (KR_ActivaWnd(0, 40000, 40012, CRect(20, 20, 0, 0)) != 0) return false;
    CObject* o = nullptr;
    if (KR_GetWnd(0, 40000, 40012, o) != 0 || !o) return false;
    CWnd* wnd = static_cast<CWnd*>(o);
    if (std::string(o->GetRuntimeClass()->m_lpszClassName) != "CKR_StockHotKeyTrade") return false;
    win_ = static_cast<CKR_StockHotKeyTrade*>(wnd);
    w_ = wnd->m_hWnd;
    return PumpUntil([&] { return ::IsZoomed(w_) != FALSE; }, 5000);
  }
  // Registers a chord on the test's own window; whether it was free.
  bool Hold(int id, UINT mods, UINT vk) {
    const bool ok = ::RegisterHotKey(other_.m_hWnd, id, mods, vk) != FALSE;
    if (ok) own_.push_back(id);
    return ok;
  }
  void Free(int id) {
    ::UnregisterHotKey(other_.m_hWnd, id);
    own_.erase(std::remove(own_.begin(), own_.end(), id), own_.end());
  }
  // A chord sent with the window in front (or another window); waits until the window has had its WM_HOTKEY.
  void Chord(UINT mods, UINT vk, HWND front) {
    ASSERT_TRUE(BringToForeground(front));
    const int seen = win_->HotKeysSeen();
    ASSERT_TRUE(SendKeyChord(mods, vk));
    ASSERT_TRUE(PumpUntil([&] { return win_->HotKeysSeen() > seen; }, 3000)) << vk;
  }
  // The first panel row, or control of the query's cancel strip, that its parent does not show whole; "" when none.
  std::string RowsCut() {
    for (CWnd* parent : {static_cast<CWnd*>(&win_->BuyPanel()), static_cast<CWnd*>(&win_->SellPanel()),
                         static_cast<CWnd*>(&win_->QueryArea().CancelPane().Strip())}) {
      CRect client;
      parent->GetClientRect(&client);
      for (HWND c = ::GetWindow(parent->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(c)) continue;
        CRect r, shown;
        ::GetWindowRect(c, &r);
        ::MapWindowPoints(nullptr, parent->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        shown.IntersectRect(&r, &client);
        if (shown != r) return "control " + std::to_string(::GetDlgCtrlID(c)) + " cut at " + std::to_string(client.bottom);
      }
    }
    return "";
  }
  // The screen's pixels over a control of a panel.
  static std::vector<COLORREF> PixelsOf(HWND control) {
    CRect r;
    ::GetWindowRect(control, &r);
    std::vector<COLORREF> v;
    HDC screen = ::GetDC(nullptr);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) v.push_back(::GetPixel(screen, x, y));
    ::ReleaseDC(nullptr, screen);
    return v;
  }
  bool BuyActive() { return win_->BuyPanel().Active() && !win_->SellPanel().Active(); }
  bool SellActive() { return win_->SellPanel().Active() && !win_->BuyPanel().Active(); }
  std::vector<std::string> Boxes() {
    std::vector<std::string> v;
    for (const ModalRecord& r : ModalLog())
      if (r.kind == AFX_MODAL_MESSAGEBOX) v.push_back(r.caption + "|" + r.text);
    return v;
  }
  std::string Place(const char* code, long long qty, int ticksBelow) {
    KR_PeerQuote q = {};
    if (!peer_.Quote(code, &q)) return "";
    CKRStockReqFun0200 row;
    if (!KrStockOrderRowOf(server_, q.market, &row)) return "";
    std::strcpy(row.szSecCode, code);
    row.nTradeType = 1;
    row.nPriceType = 1;
    row.llQuantity = qty;
    row.llPrice = std::max(q.lower, q.bid - ticksBelow * q.tick);
    const long sent = peer_.CountOf(110200);
    if (KR_SendRequest(sink_.m_hWnd, 110200, 1038, server_, reinterpret_cast<char*>(&row), 1, nullptr, 0, nullptr,
                       0) <= 0)
      return "";
    if (!PumpUntil([&] { return peer_.CountOf(110200) >= sent + 1; }, 15000)) return "";
    const std::vector<KR_PeerOrderInfo> orders = Orders();
    return orders.empty() ? "" : orders.back().orderNo;
  }

  // Key strokes as a trader's hand gives them: keys by hand through the window test kit's typing
  // (KrWindowTest::TypeByHand: the gaps a hand leaves, the window's messages served between them); a text's
  // characters each one key.
  using Stroke = KrWindowTest::Chord;
  static std::vector<Stroke> Strokes(const std::string& text) {
    std::vector<Stroke> v;
    for (char c : text) v.push_back({0, HandKeyOf(c)});
    return v;
  }
  static bool ByHand(const std::vector<Stroke>& strokes) { return KrWindowTest::TypeByHand(strokes); }
  static bool TypeByHand(const std::string& text) { return ByHand(Strokes(text)); }
  static std::pair<int, int> Selection(HWND edit) {
    DWORD s = 0, e = 0;
    ::SendMessageA(edit, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    return {(int)s, (int)e};
  }
  // The stock part's order of the code and quantity at the peer: its price, -1 when there is none.
  long long OrderPrice(const char* code, long long qty) {
    for (const KR_PeerOrderInfo& o : Orders())
      if (o.code == code && o.quantity == qty) return o.price;
    return -1;
  }

  HotKeySink other_;
  std::vector<int> own_;
  std::vector<KR_struHotKeyStock1> keysAtStart_;
  HWND w_ = nullptr;
  CKR_StockHotKeyTrade* win_ = nullptr;
};

TEST_F(StockHotKeyTradeTest, OpensByKeyMaximisedWithLegendPanelsAndItsMinimumSize) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(CString("股票热键交易"), TextOf(w_));
  EXPECT_TRUE(BuyActive()) << "the buy panel starts active";
  EXPECT_EQ(krskd::LegendText({{9, 0, "F1", 0}, {10, 0, "F2", 0}, {18, 0, "F3", 0}, {11, 0, "Alt+Z", 18},
                               {7, 0, "/", 0}, {13, 0, "↓", 0}, {12, 0, "↑", 0}, {14, 0, "+", 0},
                               {15, 0, "-", 0}, {16, 0, "+", 0}, {17, 0, "-", 0}}),
            win_->Legend());
  EXPECT_EQ(25, win_->LegendRect().Height());
  // Layout: the panels 300 wide under the legend, the query area to their right.
  CRect client, buy, query;
  ::GetClientRect(w_, &client);
  win_->BuyPanel().GetWindowRect(&buy);
  win_->QueryArea().GetWindowRect(&query);
  ::MapWindowPoints(nullptr, w_, reinterpret_cast<POINT*>(&buy), 2);
  ::MapWindowPoints(nullptr, w_, reinterpret_cast<POINT*>(&query), 2);
  EXPECT_EQ(CPoint(1, 25), buy.TopLeft());
  EXPECT_EQ(300, buy.Width());
  EXPECT_EQ(CPoint(301, 25), query.TopLeft()) << "right of the panels";
  EXPECT_EQ(client.Width() - 301, query.Width());
  SaveScreenshot(w_, ShotPath("stockkeydesk_window.png").c_str());

  // Restored, it refuses to shrink below its least size, by the trader's drag and from outside alike: the size at
  // which both panels show their last row and the query's cancel strip every control.
  ::ShowWindow(w_, SW_RESTORE);
  EXPECT_FALSE(::IsZoomed(w_));
  const CSize least = win_->LeastSize();
  MINMAXINFO mmi = {};
  ::SendMessageA(w_, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  EXPECT_EQ(least, CSize(mmi.ptMinTrackSize.x, mmi.ptMinTrackSize.y));
  ::SetWindowPos(w_, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  CRect rc;
  ::GetWindowRect(w_, &rc);
  EXPECT_EQ(least, rc.Size());
  EXPECT_EQ("", RowsCut()) << "at " << rc.Width() << "x" << rc.Height();
}

// Sized small by the pointer, closed, opened again at that small place and taken through two Alt+Z: the panels'
// side labels ("买入:", "卖出:") and the sell panel's code label show, at each step, just what they showed in the
// window as it first opened, with no piece of a row carried over them by a move, and no panel row is cut.
TEST_F(StockHotKeyTradeTest, AfterAResizeAndAReopenNothingStaleIsDrawn) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(BringToForeground(w_));
  const int labels[][2] = {{0, KR_IDC_SKD_KIND}, {1, KR_IDC_SKD_KIND}, {1, KR_IDC_SKD_CODE_LABEL}};
  auto labelOf = [&](int panel, int id) {
    return ::GetDlgItem(panel == 0 ? win_->BuyPanel().m_hWnd : win_->SellPanel().m_hWnd, id);
  };
  auto painted = [&] {
    return PumpUntil([&] {
      return KrAllPainted(w_) && KrAllPainted(win_->BuyPanel().m_hWnd) && KrAllPainted(win_->SellPanel().m_hWnd);
    }, 5000);
  };
  ASSERT_TRUE(painted());
  PumpFor(100);  // the screen's settling before its pixels are read
  std::vector<std::vector<COLORREF>> first;
  for (const auto& l : labels) first.push_back(PixelsOf(labelOf(l[0], l[1])));

  Chord(MOD_ALT, 'Z', w_);
  ASSERT_TRUE(PumpUntil([&] { return !::IsZoomed(w_); }, 3000));
  CRect wr;
  ::GetWindowRect(w_, &wr);
  const CPoint edge(wr.left + 150, wr.bottom - 1);
  ASSERT_EQ(HTBOTTOM, ::SendMessageA(w_, WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)));
  ASSERT_TRUE(SendDrag(edge, CPoint(edge.x, wr.top + 300)));
  ASSERT_TRUE(PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0 && ::GetCapture() == nullptr; }, 5000));
  ::GetWindowRect(w_, &wr);
  EXPECT_EQ(win_->LeastSize().cy, wr.Height()) << "held at its least height";
  EXPECT_EQ("", RowsCut());
  const HWND gone = w_;
  ::SendMessageA(w_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(gone); }, 5000));
  w_ = nullptr;

  ASSERT_TRUE(Open());
  ASSERT_TRUE(BringToForeground(w_));
  for (int step = 0; step < 3; ++step) {  // maximised, restored by Alt+Z, maximised again by Alt+Z
    SCOPED_TRACE(step);
    if (step > 0) {
      const bool zoomed = ::IsZoomed(w_) != FALSE;
      Chord(MOD_ALT, 'Z', w_);
      ASSERT_TRUE(PumpUntil([&] { return (::IsZoomed(w_) != FALSE) != zoomed; }, 3000));
    }
    EXPECT_EQ("", RowsCut());
    ASSERT_TRUE(painted());
    PumpFor(100);  // the screen's settling before its pixels are read
    for (size_t i = 0; i < first.size(); ++i)
      EXPECT_TRUE(first[i] == PixelsOf(labelOf(labels[i][0], labels[i][1]))) << "label " << i << " differs";
  }
}

// Enter and Escape never close the window; the hub's close message (WM_CLOSE, also what the caption's close
// button sends) does, and the hub forgets it.
TEST_F(StockHotKeyTradeTest, ClosesOnWmCloseButNotOnEnterOrEscape) {
  ASSERT_TRUE(Open());
  for (UINT vk : {VK_ESCAPE, VK_RETURN}) {
    PostKey(w_, vk);
    PumpFor(100);  // guards the check that the key closed nothing
    ASSERT_TRUE(::IsWindow(w_)) << vk;
  }
  ::PostMessageA(w_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(w_); }, 5000));
  CObject* o = nullptr;
  EXPECT_NE(0, KR_GetWnd(0, 40000, 40012, o));
}

TEST_F(StockHotKeyTradeTest, HotKeysActOnlyWithTheWindowInFront) {
  const std::string a = Place("600000", 100, 3), b = Place("000001", 200, 4);
  ASSERT_FALSE(a.empty() || b.empty());
  ASSERT_TRUE(Open());
  skd::CancelBoard& cancel = win_->QueryArea().CancelPane();
  ASSERT_TRUE(PumpUntil([&] { return cancel.Grid().GetRowCount() == 3; }, 15000));

  // Another window in front: nothing happens.
  Chord(0, VK_F2, other_.m_hWnd);
  EXPECT_TRUE(BuyActive());
  Chord(MOD_ALT, 'Z', other_.m_hWnd);
  EXPECT_TRUE(::IsZoomed(w_));

  // F2 and F1 switch the panels; F1 again keeps the buy panel.
  Chord(0, VK_F2, w_);
  EXPECT_TRUE(SellActive());
  Chord(0, VK_F1, w_);
  EXPECT_TRUE(BuyActive());
  Chord(0, VK_F1, w_);
  EXPECT_TRUE(BuyActive());
  // Alt+Z restores and maximises again.
  Chord(MOD_ALT, 'Z', w_);
  EXPECT_TRUE(PumpUntil([&] { return !::IsZoomed(w_); }, 2000));
  Chord(MOD_ALT, 'Z', w_);
  EXPECT_TRUE(PumpUntil([&] { return ::IsZoomed(w_) != FALSE; }, 2000));

  // F3: the cancellable page in front, its grid focused, the first row highlighted.
  win_->QueryArea().UpperTabs().SetActivePage(1);
  Chord(0, VK_F3, w_);
  EXPECT_EQ(0, win_->QueryArea().UpperTabs().GetActiveIndex());
  EXPECT_EQ(cancel.Grid().m_hWnd, ::GetFocus());
  EXPECT_EQ(1, cancel.Grid().GetRowHighLight());

  // "/": both listed orders cancelled at the peer in one request, after the confirmation.
  const long cancels = peer_.CountOf(110201);
  AnswerMessageBox("提示", IDOK);
  Chord(0, VK_DIVIDE, w_);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110201) == cancels + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return cancel.Grid().GetRowCount() == 1; }, 15000));
  EXPECT_EQ("提示|确定对所有可撤单进行撤单操作?", Boxes().back());
  // With another window in front, "/" does nothing.
  Chord(0, VK_DIVIDE, other_.m_hWnd);
  EXPECT_EQ(cancels + 1, peer_.CountOf(110201));
}

TEST_F(StockHotKeyTradeTest, HeldChordIsReportedAndSettingsChangeMovesTheChords) {
  // Alt+Z is held by another window: its box, and "/" after it in the records stays free.
  ASSERT_TRUE(Hold(1, MOD_ALT, 'Z'));
  AnswerMessageBox("提示", IDOK);
  ASSERT_TRUE(Open());
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ("提示|系统注册切换全屏/半屏热键失败,可能系统热键已被注册,请在交易设置中进行更换", Boxes().back());
  EXPECT_EQ(krskd::kHotKeyScreen, win_->HotKeys().failedId);
  EXPECT_TRUE(Hold(5, 0, VK_DIVIDE)) << "registration stopped before the cancel-all chord";
  Free(5);
  EXPECT_FALSE(Hold(2, 0, VK_F1)) << "F1 registered before the refusal";
  Free(1);

  // The settings change: buy panel on Ctrl+F11, full screen on Ctrl+F12.
  void* buf = nullptr;
  int n = 0;
  ASSERT_EQ(0, KR_Get_HotKeyStock1(buf, n, 0));
  ASSERT_GT(n, 0);
  KR_struHotKeyStock1* keys = static_cast<KR_struHotKeyStock1*>(buf);
  for (int i = 0; i < n; ++i) {
    if (keys[i].action == KR_HOTKEY_BUY_AREA) {
      keys[i].key = VK_F11;
      keys[i].modifier = KR_MODIFIER_CTRL;
      std::strcpy(keys[i].keyName, "Ctrl+F11");
    } else if (keys[i].action == KR_HOTKEY_FULL_SCREEN) {
      keys[i].key = VK_F12;
      keys[i].modifier = KR_MODIFIER_CTRL;
      std::strcpy(keys[i].keyName, "Ctrl+F12");
    }
  }
  ASSERT_EQ(0, KR_Set_HotKeyStock1(keys, n));
  delete[] static_cast<char*>(buf);
  ASSERT_EQ(0, KR_OnUpdateTradeSet());
  ASSERT_TRUE(PumpUntil([&] { return win_->Legend().find("Ctrl+F11:切换买入") != std::string::npos; }, 3000));
  EXPECT_EQ(0, win_->HotKeys().failedId);
  EXPECT_TRUE(Hold(2, 0, VK_F1)) << "the old buy chord is free";
  Free(2);
  Chord(0, VK_F2, w_);
  ASSERT_TRUE(SellActive());
  Chord(MOD_CONTROL, VK_F11, w_);
  EXPECT_TRUE(BuyActive());
  Chord(MOD_CONTROL, VK_F12, w_);
  EXPECT_TRUE(PumpUntil([&] { return !::IsZoomed(w_); }, 2000));

  // Closed, every chord is free.
  ::DestroyWindow(w_);
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(w_); }, 3000));
  const struct {
    UINT mods, vk;
  } chords[] = {{MOD_CONTROL, VK_F11}, {0, VK_F2}, {0, VK_F3}, {MOD_CONTROL, VK_F12}, {0, VK_DIVIDE}};
  int id = 10;
  for (const auto& c : chords) EXPECT_TRUE(Hold(id++, c.mods, c.vk)) << c.vk;
}

// A key removed in the settings lets go of its system registration: the cancel-all chord, sent with the
// window in front, reaches another window that takes it; nothing is cancelled and no question is asked.
TEST_F(StockHotKeyTradeTest, ARemovedCancelAllKeyNoLongerActs) {
  ASSERT_FALSE(Place("600000", 100, 3).empty());
  ASSERT_TRUE(Open());
  skd::CancelBoard& cancel = win_->QueryArea().CancelPane();
  ASSERT_TRUE(PumpUntil([&] { return cancel.Grid().GetRowCount() >= 2; }, 15000));
  const int rows = cancel.Grid().GetRowCount();
  EXPECT_FALSE(Hold(5, 0, VK_DIVIDE)) << "the window holds the cancel-all chord";

  void* buf = nullptr;
  int n = 0;
  ASSERT_EQ(0, KR_Get_HotKeyStock1(buf, n, 0));
  std::vector<KR_struHotKeyStock1> kept;
  const KR_struHotKeyStock1* keys = static_cast<const KR_struHotKeyStock1*>(buf);
  for (int i = 0; i < n; ++i)
    if (keys[i].action != KR_HOTKEY_CANCEL_ALL) kept.push_back(keys[i]);
  delete[] static_cast<char*>(buf);
  ASSERT_LT((int)kept.size(), n);
  ASSERT_EQ(0, KR_Set_HotKeyStock1(kept.data(), (int)kept.size()));
  ASSERT_EQ(0, KR_OnUpdateTradeSet());
  ASSERT_TRUE(PumpUntil([&] { return win_->Legend().find(krskd::LegendOfAction(KR_HOTKEY_CANCEL_ALL)) == std::string::npos; },
                        3000));
  EXPECT_EQ(0, win_->HotKeys().failedId);
  ASSERT_TRUE(Hold(5, 0, VK_DIVIDE)) << "the window let go of the removed chord";

  const long cancels = peer_.CountOf(110201);
  const size_t boxes = ModalLog().size();
  const int seen = win_->HotKeysSeen();
  ASSERT_TRUE(BringToForeground(w_));
  ASSERT_TRUE(SendKeyChord(0, VK_DIVIDE));
  ASSERT_TRUE(PumpUntil([&] { return other_.hotKeys > 0; }, 3000)) << "the chord went to the window holding it";
  EXPECT_EQ(seen, win_->HotKeysSeen());
  EXPECT_EQ(boxes, ModalLog().size()) << "no question asked";
  EXPECT_EQ(cancels, peer_.CountOf(110201)) << "nothing cancelled";
  EXPECT_EQ(rows, cancel.Grid().GetRowCount());
  // The keys still listed keep acting.
  Chord(0, VK_F2, w_);
  EXPECT_TRUE(SellActive());
}

TEST_F(StockHotKeyTradeTest, PanelProtocolClickAutoSwitchAndCodeSync) {
  WriteIni("OrderSuccessTip=0\nBSAutoChange=1\nAfterAutoChangeFoucs=2\n");
  KR_struParamHotKeyStock p = {};
  p.maxOrderAmount = 100000;
  p.largestPercent = 100;
  p.sameSecurityBothSides = 1;
  p.autoPrice = 1;
  p.autoPriceBase = 6;
  p.autoPriceOffset = 5;
  ASSERT_EQ(0, KR_SetParam_HotKeyStock(&p, 1));
  ASSERT_TRUE(Open());
  CKR_TradeDialog& buy = win_->BuyPanel();
  CKR_TradeDialog& sell = win_->SellPanel();
  // No wait for the panels' code lists: the trader clicks and types the moment the window is there.
  ASSERT_TRUE(BringToForeground(w_));

  // A click into the inactive sell panel's code edit activates it with its default focus (the code).
  HWND sellCode = ::GetDlgItem(sell.m_hWnd, KR_IDC_SKD_CODE);
  Click(sellCode);
  ASSERT_TRUE(PumpUntil([&] { return SellActive(); }, 3000));
  EXPECT_EQ(sellCode, ::GetFocus());
  Click(::GetDlgItem(buy.m_hWnd, KR_IDC_SKD_CODE));
  ASSERT_TRUE(PumpUntil([&] { return BuyActive(); }, 3000));

  // Symbol sync: a code typed in the buy panel appears in the sell panel.
  HWND buyCode = ::GetDlgItem(buy.m_hWnd, KR_IDC_SKD_CODE);
  ::SetFocus(buyCode);
  TypeText(buyCode, "600000");
  ASSERT_TRUE(PumpUntil([&] { return buy.CurrentCode() == "600000" && sell.CurrentCode() == "600000"; }, 15000));

  // An order from the buy panel: the sell panel becomes active with the quantity focused.
  const long sent = peer_.CountOf(110200);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote("600000", &q));
  char price[32];
  std::snprintf(price, sizeof price, "%.2f", (q.bid - 3 * q.tick) / 10000.0);
  ::SetWindowTextA(::GetDlgItem(buy.m_hWnd, KR_IDC_SKD_PRICE), price);
  // Enter on the last field places the order (the panel's own code, in the plug-in, with its switches).
  HWND qty = ::GetDlgItem(buy.m_hWnd, KR_IDC_SKD_QTY);
  ::SetWindowTextA(qty, "100");
  ::SetFocus(qty);
  PostKey(qty, VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110200) == sent + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return SellActive(); }, 3000));
  EXPECT_EQ(::GetDlgItem(sell.m_hWnd, KR_IDC_SKD_QTY), ::GetFocus());
}

// The buy panel typed into by hand: the code's Enter puts the focus in the price with the proposed price's last two
// characters selected, and the cents typed over them make the price; Enter selects nothing more in the empty
// quantity. For the next order the price reached by the focus key is emptied and typed whole (no key refused), and
// the quantity, its first character selected, takes the digit typed over it. Each order reaches the peer as typed.
TEST_F(StockHotKeyTradeTest, CentsTypedOverThePricesSelectionAndAWholePriceAfterEmptyingReachThePeer) {
  WriteIni("OrderSuccessTip=0\n");
  KR_struParamHotKeyStock p = {};
  p.maxOrderAmount = 100000;
  p.largestPercent = 100;
  p.autoPrice = 1;
  p.autoPriceBase = 6;
  p.autoPriceOffset = 5;
  ASSERT_EQ(0, KR_SetParam_HotKeyStock(&p, 1));
  ASSERT_TRUE(Open());
  ASSERT_TRUE(BringToForeground(w_));
  CKR_TradeDialog& buy = win_->BuyPanel();
  const HWND code = ::GetDlgItem(buy.m_hWnd, KR_IDC_SKD_CODE), price = ::GetDlgItem(buy.m_hWnd, KR_IDC_SKD_PRICE),
             qty = ::GetDlgItem(buy.m_hWnd, KR_IDC_SKD_QTY);
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == code; }, 5000));
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote("600000", &q));

  ASSERT_TRUE(TypeByHand("600000\r"));
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == price && TextOf(price).GetLength() > 2; }, 15000))
      << "the proposed price shows in the price";
  const std::string shown = (LPCSTR)TextOf(price);
  EXPECT_EQ(std::make_pair((int)shown.size() - 2, (int)shown.size()), Selection(price)) << shown;
  std::string two, expected;
  for (const char* t : {"45", "54", "21", "12", "99", "01"}) {
    const std::string r = shown.substr(0, shown.size() - 2) + t;
    const long long v = krstock::OrderPrice(r, 2);
    if (r != shown && v >= q.lower && v <= q.upper) {
      two = t;
      expected = r;
      break;
    }
  }
  ASSERT_FALSE(two.empty()) << shown;
  ASSERT_TRUE(TypeByHand(two));
  EXPECT_EQ(expected, std::string((LPCSTR)TextOf(price)));
  ASSERT_TRUE(TypeByHand("\r"));
  ASSERT_EQ(qty, ::GetFocus());
  ASSERT_TRUE(TypeByHand("100\r"));
  ASSERT_TRUE(PumpUntil([&] { return OrderPrice("600000", 100) >= 0; }, 15000)) << (LPCSTR)TextOf(qty);
  EXPECT_EQ(krstock::OrderPrice(expected, 2), OrderPrice("600000", 100));

  // Up to the price: its last two characters selected; emptied by keys and typed whole.
  ASSERT_TRUE(ByHand({{0, VK_UP}}));
  ASSERT_EQ(price, ::GetFocus());
  EXPECT_EQ(std::make_pair((int)expected.size() - 2, (int)expected.size()), Selection(price));
  const long long whole = (q.lower + 99) / 100 * 100;
  ASSERT_LE(whole, q.upper);
  const std::string wholeText = krstock::PriceText(whole, 2);
  const int refusals = buy.PriceEdit().Refusals();
  ASSERT_TRUE(ByHand({{0, VK_END}, {MOD_SHIFT, VK_HOME}, {0, VK_DELETE}}));
  ASSERT_TRUE(TypeByHand(wholeText));
  EXPECT_EQ(wholeText, std::string((LPCSTR)TextOf(price)));
  EXPECT_EQ(refusals, buy.PriceEdit().Refusals()) << "no key refused";
  ASSERT_TRUE(TypeByHand("\r"));
  ASSERT_EQ(qty, ::GetFocus());
  EXPECT_EQ(std::make_pair(0, 1), Selection(qty)) << "the quantity's first character";
  ASSERT_TRUE(TypeByHand("2\r"));
  ASSERT_TRUE(PumpUntil([&] { return OrderPrice("600000", 200) >= 0; }, 15000)) << (LPCSTR)TextOf(qty);
  EXPECT_EQ(whole, OrderPrice("600000", 200));
}

// After an order (the focus left in the quantity) the trader brings another window forward, picks 股票热键 from the
// menu again and types the next order at once: the code goes into the active panel's code, selected whole, and
// the order reaches the peer as typed.
TEST_F(StockHotKeyTradeTest, PickedAgainAfterAnOrderTheNextCodeTypedAtOnceStartsANewOrder) {
  WriteIni("OrderSuccessTip=0\n");
  KR_struParamHotKeyStock p = {};
  p.maxOrderAmount = 100000;
  p.largestPercent = 100;
  p.autoPrice = 1;
  p.autoPriceBase = 6;
  p.autoPriceOffset = 5;
  ASSERT_EQ(0, KR_SetParam_HotKeyStock(&p, 1));
  ASSERT_TRUE(Open());
  ASSERT_TRUE(BringToForeground(w_));
  CKR_TradeDialog& buy = win_->BuyPanel();
  const HWND code = ::GetDlgItem(buy.m_hWnd, KR_IDC_SKD_CODE), price = ::GetDlgItem(buy.m_hWnd, KR_IDC_SKD_PRICE),
             qty = ::GetDlgItem(buy.m_hWnd, KR_IDC_SKD_QTY);
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == code; }, 5000));
  ASSERT_TRUE(TypeByHand("600000\r"));
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == price && !TextOf(price).IsEmpty(); }, 15000));
  ASSERT_TRUE(TypeByHand("\r100\r"));
  ASSERT_TRUE(PumpUntil([&] { return OrderPrice("600000", 100) >= 0; }, 15000)) << (LPCSTR)TextOf(qty);
  ASSERT_EQ(qty, ::GetFocus());

  ASSERT_TRUE(BringToForeground(other_.m_hWnd));
  ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40012, CRect(20, 20, 0, 0)));  // as the menu item does
  ASSERT_TRUE(TypeByHand("000001\r"));
  EXPECT_EQ(CString("000001"), TextOf(code)) << "the code typed went to the code, not into the quantity";
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == price && !TextOf(price).IsEmpty(); }, 15000));
  const std::string proposed = (LPCSTR)TextOf(price);
  ASSERT_TRUE(TypeByHand("\r"));
  ASSERT_EQ(qty, ::GetFocus());
  ASSERT_TRUE(ByHand({{0, VK_END}, {MOD_SHIFT, VK_HOME}, {0, VK_DELETE}}));
  ASSERT_TRUE(TypeByHand("300\r"));
  ASSERT_TRUE(PumpUntil([&] { return OrderPrice("000001", 300) >= 0; }, 15000)) << (LPCSTR)TextOf(qty);
  EXPECT_EQ(krstock::OrderPrice(proposed, 2), OrderPrice("000001", 300));
}

}  // namespace
