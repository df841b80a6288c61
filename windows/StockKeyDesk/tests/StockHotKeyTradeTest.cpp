// The stock hot-key window opened by its key through the hub against the test peer, driven by real key
// input (SendInput) with the window in front: the start (maximised once, the minimum size, the legend, the
// framed buy panel), the five hot keys, held only while the window is active (the same chords with another
// window in front reach that window), a chord another window holds (a log line and no box, later ids left free,
// asked again at the next activation), a settings change moving the chords, the panel protocol (a click into the
// inactive panel, the automatic switch after an order, the code sync). Screenshot kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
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

// The test's own window: counts the hot keys the system hands it and the keys typed into it.
class HotKeySink : public CWnd {
 public:
  int hotKeys = 0;
  std::vector<UINT> keys;  // the virtual keys pressed while it had the focus

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HOTKEY) ++hotKeys;
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) keys.push_back((UINT)wParam);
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
  // A chord sent with the window in front; waits until the window has had its WM_HOTKEY. With the test's other
  // window in front the chord is not the window's: it reaches the window in front as a key, and the window sees
  // nothing of it.
  void Chord(UINT mods, UINT vk, HWND front) {
    ASSERT_TRUE(BringToForeground(front));
    const int seen = win_->HotKeysSeen();
    const size_t typed = other_.keys.size();
    ASSERT_TRUE(SendKeyChord(mods, vk));
    if (front != other_.m_hWnd) {
      ASSERT_TRUE(PumpUntil([&] { return win_->HotKeysSeen() > seen; }, 3000)) << vk;
      return;
    }
    ASSERT_TRUE(PumpUntil([&] {
      return std::find(other_.keys.begin() + typed, other_.keys.end(), vk) != other_.keys.end();
    }, 3000)) << vk << " did not reach the window in front";
    EXPECT_EQ(seen, win_->HotKeysSeen()) << vk;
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
  // The orders of the code and quantity at the peer, of the stock part or another account.
  std::vector<KR_PeerOrderInfo> OrdersOf(const std::string& code, long long qty, const std::string& account = "") {
    std::vector<KR_PeerOrderInfo> v;
    for (const KR_PeerOrderInfo& o : Orders(account.empty() ? account_ : account))
      if (o.code == code && o.quantity == qty) v.push_back(o);
    return v;
  }
  // Settings of a window typed into by hand: a price proposed as the code is taken, the default focus as given.
  static KR_struParamHotKeyStock TypedParams(int firstFocus) {
    KR_struParamHotKeyStock p = {};
    p.maxOrderAmount = 100000;
    p.largestPercent = 100;
    p.autoPrice = 1;
    p.autoPriceBase = 6;
    p.autoPriceOffset = 5;
    p.firstFocus = firstFocus;
    return p;
  }
  // Opens the window with these HotKeyTrade.ini switches and the settings of TypedParams, in front, the buy panel's
  // code focused.
  bool OpenForTyping(const std::string& ini) {
    WriteIni(ini);
    KR_struParamHotKeyStock p = TypedParams(0);
    return KR_SetParam_HotKeyStock(&p, 1) == 0 && Open() && BringToForeground(w_) &&
           PumpUntil([&] { return ::GetFocus() == Field(win_->BuyPanel(), KR_IDC_SKD_CODE); }, 5000);
  }
  // A price of the code inside its day's limits, on its tick: its text at the code's decimals and its value.
  struct Priced {
    std::string text;
    long long value = 0;
  };
  // A buy's price at the day's lower limit, a sell's at the upper limit: the order rests in the book at the price
  // typed (an order that fills is booked at the price it filled at).
  Priced PriceOf(const char* code, int decimals, bool sell = false) {
    KR_PeerQuote q = {};
    Priced p;
    if (!peer_.Quote(code, &q) || q.tick <= 0) return p;
    p.value = sell ? q.upper / q.tick * q.tick : (q.lower + q.tick - 1) / q.tick * q.tick;
    p.text = krstock::PriceText(p.value, decimals);
    return p;
  }
  HWND Field(CKR_TradeDialog& panel, int id) { return ::GetDlgItem(panel.m_hWnd, id); }
  // The focus as a trader would name it: its control id and class, and the window it is in.
  static std::string FocusName() {
    const HWND f = ::GetFocus();
    char cls[64] = {};
    if (f) ::GetClassNameA(f, cls, sizeof cls);
    return std::string(cls) + " " + std::to_string(f ? ::GetDlgCtrlID(f) : 0) + " in " +
           std::string((LPCSTR)TextOf(::GetAncestor(f, GA_ROOT)));
  }
  // A code and Enter typed by hand into the panel's code; once the panel has taken the code and proposed its price,
  // the proposal is emptied by hand for the price the trader types.
  bool CodeByHand(CKR_TradeDialog& panel, const std::string& code) {
    return TypeByHand(code + "\r") && ProposedPriceEmptied(panel, code);
  }
  bool ProposedPriceEmptied(CKR_TradeDialog& panel, const std::string& code) {
    const HWND price = Field(panel, KR_IDC_SKD_PRICE);
    return PumpUntil([&] { return panel.CurrentCode() == code && ::GetFocus() == price && !TextOf(price).IsEmpty(); },
                     15000) &&
           ByHand({{0, VK_END}, {MOD_SHIFT, VK_HOME}, {0, VK_DELETE}});
  }
  // Picked again from its menu with another window in front, as the bar's menu item does.
  void PickAgain() {
    ASSERT_TRUE(BringToForeground(other_.m_hWnd));
    ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40012, CRect(20, 20, 0, 0)));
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
    PumpFor(0);  // the key handled, and all it posted in turn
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

  // Another window in front: the window holds none of its chords, they reach the window in front and nothing
  // happens here.
  ASSERT_TRUE(BringToForeground(other_.m_hWnd));
  const struct {
    UINT mods, vk;
  } all[] = {{0, VK_F1}, {0, VK_F2}, {0, VK_F3}, {MOD_ALT, 'Z'}, {0, VK_DIVIDE}};
  int id = 20;
  for (const auto& c : all) {
    EXPECT_TRUE(Hold(id, c.mods, c.vk)) << c.vk << " is free while another window is active";
    Free(id++);
  }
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

// A chord another window holds as the window opens is no reason for a box that would take the keys typed at once:
// it is written to the log, the records after it stay unregistered, and it is asked for again at the next
// activation, once free.
TEST_F(StockHotKeyTradeTest, HeldChordIsLoggedWithoutABoxAndSettingsChangeMovesTheChords) {
  ASSERT_TRUE(Hold(1, MOD_ALT, 'Z'));
  ASSERT_TRUE(Open());
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_EQ(krskd::kHotKeyScreen, win_->HotKeys().failedId);
  const std::vector<std::string> logged = LogTexts(KR_SKD_LOG_MODULE);
  EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& l) {
    return l.find(krskd::HotKeyFailureText(krskd::kHotKeyScreen)) != std::string::npos;
  })) << "the refusal is in the log";
  EXPECT_TRUE(Hold(5, 0, VK_DIVIDE)) << "registration stopped before the cancel-all chord";
  Free(5);
  EXPECT_FALSE(Hold(2, 0, VK_F1)) << "F1 registered before the refusal";
  Free(1);
  // Away and back: Alt+Z is free now and the window takes it.
  ASSERT_TRUE(BringToForeground(other_.m_hWnd));
  Chord(MOD_ALT, 'Z', w_);
  EXPECT_EQ(0, win_->HotKeys().failedId);
  EXPECT_TRUE(PumpUntil([&] { return !::IsZoomed(w_); }, 2000));
  Chord(MOD_ALT, 'Z', w_);
  EXPECT_TRUE(PumpUntil([&] { return ::IsZoomed(w_) != FALSE; }, 2000));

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
  KR_struParamHotKeyStock p = TypedParams(0);
  p.sameSecurityBothSides = 1;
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
  KR_struParamHotKeyStock p = TypedParams(0);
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
  KR_struParamHotKeyStock p = TypedParams(0);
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

// Picked again from its menu with the sell panel active (reached by F2, by a click into it, or by the automatic
// switch after a buy): the sell panel takes its default focus, and the order typed at once leaves as a sell at the
// price and quantity typed. With the default focus set to the price after the window opened, a pick puts the caret
// in the sell panel's price with its last two characters selected, as the panel selects it.
TEST_F(StockHotKeyTradeTest, PickedAgainWithTheSellPanelActiveTheOrderTypedLeavesAsASell) {
  ASSERT_TRUE(OpenForTyping("OrderSuccessTip=0\nBSAutoChange=1\nAfterAutoChangeFoucs=0\n"));
  CKR_TradeDialog& buy = win_->BuyPanel();
  CKR_TradeDialog& sell = win_->SellPanel();
  const Priced fund = PriceOf("510050", 3, true), stock = PriceOf("600000", 2);
  ASSERT_FALSE(fund.text.empty() || stock.text.empty());
  auto expectSell = [&](long long qty) {
    ASSERT_TRUE(PumpUntil([&] { return !OrdersOf("510050", qty).empty(); }, 15000))
        << "no order of " << qty << "; the focus in the " << (::IsChild(sell.m_hWnd, ::GetFocus()) ? "sell" : "buy")
        << " panel";
    const std::vector<KR_PeerOrderInfo> v = OrdersOf("510050", qty);
    ASSERT_EQ(1u, v.size());
    EXPECT_EQ(2, v[0].tradeType) << "a sell";
    EXPECT_EQ(fund.value, v[0].price);
  };
  const struct {
    const char* road;
    std::function<void()> toSell;
    long long qty;
  } roads[] = {
      {"F2", [&] { ASSERT_TRUE(ByHand({{0, VK_F2}})); }, 300},
      {"a click into the sell panel", [&] { Click(Field(sell, KR_IDC_SKD_QTY)); }, 400},
      {"the automatic switch after a buy",
       [&] {
         ASSERT_TRUE(CodeByHand(buy, "600000"));
         ASSERT_TRUE(TypeByHand(stock.text + "\r100\r"));
         ASSERT_TRUE(PumpUntil([&] { return OrderPrice("600000", 100) >= 0; }, 15000));
       },
       500},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    ASSERT_TRUE(PumpUntil([&] { return BuyActive(); }, 3000)) << "the buy panel active after the sell";
    r.toSell();
    ASSERT_TRUE(PumpUntil([&] { return SellActive(); }, 5000));
    PickAgain();
    ASSERT_TRUE(CodeByHand(sell, "510050")) << "the sell panel did not take the code; the focus in the "
                                            << (::IsChild(buy.m_hWnd, ::GetFocus()) ? "buy" : "sell") << " panel";
    ASSERT_TRUE(TypeByHand(fund.text + "\r" + std::to_string(r.qty) + "\r"));
    expectSell(r.qty);
  }

  // The default focus moved to the price while the window is open: the pick follows the setting as it is now.
  KR_struParamHotKeyStock p = TypedParams(1);
  ASSERT_EQ(0, KR_SetParam_HotKeyStock(&p, 1));
  ASSERT_EQ(0, KR_OnUpdateTradeSet());
  ASSERT_TRUE(PumpUntil([&] { return BuyActive(); }, 3000));
  ASSERT_TRUE(ByHand({{0, VK_F2}}));
  ASSERT_TRUE(SellActive());
  Click(Field(sell, KR_IDC_SKD_CODE));  // the trader's click into the code of the panel already active
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == Field(sell, KR_IDC_SKD_CODE); }, 3000));
  PickAgain();
  const HWND price = Field(sell, KR_IDC_SKD_PRICE);
  EXPECT_EQ(price, ::GetFocus());
  EXPECT_EQ(fund.text, std::string((LPCSTR)TextOf(price))) << "the last sell's price kept";
  EXPECT_EQ(std::make_pair((int)fund.text.size() - 2, (int)fund.text.size()), Selection(price));
  ASSERT_TRUE(TypeByHand("\r"));
  ASSERT_EQ(Field(sell, KR_IDC_SKD_QTY), ::GetFocus());
  ASSERT_TRUE(ByHand({{0, VK_END}, {MOD_SHIFT, VK_HOME}, {0, VK_DELETE}}));  // the last sell's quantity emptied
  ASSERT_TRUE(TypeByHand("600\r"));
  expectSell(600);
}

// Switched away and back without a pick (another window in front and this one again; minimised and restored) in the
// middle of a price: the trader's field and its text stay as he left them, and the order leaves as typed.
TEST_F(StockHotKeyTradeTest, ASwitchBackInTheMiddleOfAPriceKeepsTheFieldAndItsText) {
  ASSERT_TRUE(OpenForTyping("OrderSuccessTip=0\n"));
  CKR_TradeDialog& buy = win_->BuyPanel();
  const HWND code = Field(buy, KR_IDC_SKD_CODE), price = Field(buy, KR_IDC_SKD_PRICE);
  const Priced stock = PriceOf("600000", 2);
  ASSERT_FALSE(stock.text.empty());
  const std::string head = stock.text.substr(0, stock.text.size() - 2), tail = stock.text.substr(head.size());
  const struct {
    const char* away;
    std::function<void()> andBack;
    long long qty;
  } rows[] = {
      {"another window in front, then this one",
       [&] {
         ASSERT_TRUE(BringToForeground(other_.m_hWnd));
         ASSERT_TRUE(BringToForeground(w_));
       },
       100},
      {"minimised and restored",
       [&] {
         ::ShowWindow(w_, SW_MINIMIZE);
         ASSERT_TRUE(PumpUntil([&] { return ::IsIconic(w_) != FALSE; }, 3000));
         ASSERT_TRUE(BringToForeground(other_.m_hWnd));
         ::ShowWindow(w_, SW_RESTORE);
         ASSERT_TRUE(BringToForeground(w_));
       },
       200},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.away);
    if (::GetFocus() != code) ASSERT_TRUE(ByHand({{0, VK_UP}, {0, VK_UP}}));  // from the last order's quantity
    ASSERT_EQ(code, ::GetFocus());
    ASSERT_TRUE(CodeByHand(buy, "600000"));
    ASSERT_TRUE(TypeByHand(head));
    ASSERT_EQ(price, ::GetFocus());
    ASSERT_EQ(head, std::string((LPCSTR)TextOf(price)));
    r.andBack();
    EXPECT_EQ(price, ::GetFocus()) << "the field the trader was in, not " << FocusName();
    EXPECT_EQ(head, std::string((LPCSTR)TextOf(price))) << "and its text";
    ASSERT_TRUE(TypeByHand(tail + "\r" + std::to_string(r.qty) + "\r"));
    ASSERT_TRUE(PumpUntil([&] { return !OrdersOf("600000", r.qty).empty(); }, 15000)) << (LPCSTR)TextOf(price);
    const std::vector<KR_PeerOrderInfo> v = OrdersOf("600000", r.qty);
    ASSERT_EQ(1u, v.size());
    EXPECT_EQ(stock.value, v[0].price);
    EXPECT_EQ(1, v[0].tradeType);
  }
}

// Opened from its menu with the default focus set to the code, the price or the quantity, and a key typed at once:
// it lands in the buy panel's field of that setting.
TEST_F(StockHotKeyTradeTest, OpensWithTheFocusItsSettingNames) {
  const struct {
    int setting;
    int field;
    const char* key;
  } rows[] = {{0, KR_IDC_SKD_CODE, "6"}, {1, KR_IDC_SKD_PRICE, "9"}, {2, KR_IDC_SKD_QTY, "3"}};
  ASSERT_EQ(0, KR_Init());
  for (const auto& r : rows) {
    SCOPED_TRACE(r.setting);
    KR_struParamHotKeyStock p = TypedParams(r.setting);
    ASSERT_EQ(0, KR_SetParam_HotKeyStock(&p, 1));
    ASSERT_TRUE(BringToForeground(other_.m_hWnd));
    ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40012, CRect(20, 20, 0, 0)));  // as the menu item does
    CObject* o = nullptr;
    ASSERT_EQ(0, KR_GetWnd(0, 40000, 40012, o));
    win_ = static_cast<CKR_StockHotKeyTrade*>(o);
    w_ = win_->m_hWnd;
    ASSERT_TRUE(TypeByHand(r.key));
    const HWND field = Field(win_->BuyPanel(), r.field);
    EXPECT_EQ(field, ::GetFocus());
    EXPECT_EQ(std::string(r.key), std::string((LPCSTR)TextOf(field)));
    ::SendMessageA(w_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(w_); }, 5000));
    w_ = nullptr;
  }
}

// Success answers told while the next order is typed: the answer of the first order comes while the second is typed
// at once, by hand; no box takes any of its keys, the answer shows in the notice beside the panel, and both orders
// leave exactly as typed.
TEST_F(StockHotKeyTradeTest, TheSuccessAnswerTakesNoKeyOfTheNextOrder) {
  ASSERT_TRUE(OpenForTyping("OrderSuccessTip=1\n"));
  CKR_TradeDialog& buy = win_->BuyPanel();
  const Priced first = PriceOf("600000", 2), second = PriceOf("000001", 2);
  ASSERT_FALSE(first.text.empty() || second.text.empty());
  // The first order's answer waits at the peer until the second order's code is half typed.
  peer_.Hold(110200);
  ASSERT_TRUE(CodeByHand(buy, "600000"));
  ASSERT_TRUE(TypeByHand(first.text + "\r100\r"));
  ASSERT_TRUE(PumpUntil([&] { return !OrdersOf("600000", 100).empty(); }, 15000));
  ASSERT_TRUE(TypeByHand("000"));
  EXPECT_EQ(1, peer_.Release(110200));
  ASSERT_TRUE(TypeByHand("001\r"));
  ASSERT_TRUE(ProposedPriceEmptied(buy, "000001")) << "code [" << (LPCSTR)TextOf(Field(buy, KR_IDC_SKD_CODE)) << "]";
  ASSERT_TRUE(TypeByHand(second.text + "\r200\r"));
  ASSERT_TRUE(PumpUntil([&] { return !OrdersOf("000001", 200).empty(); }, 15000))
      << "code [" << (LPCSTR)TextOf(Field(buy, KR_IDC_SKD_CODE)) << "] price ["
      << (LPCSTR)TextOf(Field(buy, KR_IDC_SKD_PRICE)) << "] quantity [" << (LPCSTR)TextOf(Field(buy, KR_IDC_SKD_QTY))
      << "]";
  const struct {
    const char* code;
    long long qty, price;
  } typed[] = {{"600000", 100, first.value}, {"000001", 200, second.value}};
  for (const auto& t : typed) {
    const std::vector<KR_PeerOrderInfo> v = OrdersOf(t.code, t.qty);
    ASSERT_EQ(1u, v.size()) << t.code;
    EXPECT_EQ(t.price, v[0].price) << t.code;
    EXPECT_EQ(1, v[0].tradeType) << t.code;
  }
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  const std::string firstNo = OrdersOf("600000", 100)[0].orderNo;
  ASSERT_TRUE(PumpUntil([&] { return buy.SuccessesTold().size() == 2; }, 15000));
  EXPECT_EQ("证券代码:600000 委托成功,返回合同号[" + firstNo + "]", buy.SuccessesTold()[0]);
  EXPECT_NE(std::string::npos, buy.Notice().Shown().find(buy.SuccessesTold()[0])) << "the notice shows it";
  EXPECT_EQ(w_, ::GetForegroundWindow()) << "the notice took no activation";
}

// 股票热键 beside 热键交易, opened in either order: neither holds a chord while the other is active, so 热键交易's F2
// reaches it (its sell panel) and the sell typed there leaves as a sell; Alt+Z, which both use, is no reason for a box
// as either opens; and each window's own chords act while it is in front.
class StockBesideOptionHotKeysTest : public StockHotKeyTradeTest {
 protected:
  std::string Plugins() override { return "StockKeyDesk\nOptionKeyDesk\n"; }
  void SetUp() override {
    StockHotKeyTradeTest::SetUp();
    if (HasFatalFailure()) return;
    // 热键交易's own dialogs (its order tip) are answered as the trader would, by their OK.
    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([](CWnd* dlg) { dlg->PostMessage(WM_COMMAND, IDOK, 0); });
  }
  void TearDown() override {
    if (okd_ && ::IsWindow(okd_)) ::DestroyWindow(okd_);
    StockHotKeyTradeTest::TearDown();
  }
  // Opens 热键交易 from its menu; its window.
  HWND OpenOptionKeys() {
    if (KR_ActivaWnd(0, 40000, 40005, CRect(20, 20, 1260, 700)) != 0) return nullptr;
    CObject* o = nullptr;
    if (KR_GetWnd(0, 40000, 40005, o) != 0 || !o) return nullptr;
    okd_ = static_cast<CWnd*>(o)->m_hWnd;
    return PumpUntil([&] { return ::IsZoomed(okd_) != FALSE; }, 5000) ? okd_ : nullptr;
  }
  HWND okd_ = nullptr;
};

TEST_F(StockBesideOptionHotKeysTest, TheOptionWindowsF2ReachesItAndASellLeavesAsASellInEitherOrder) {
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote("10000009", &q));
  const long long limit = (q.upper / 10) * 10;  // a sell at the day's upper limit rests at its price
  char price[32];
  std::snprintf(price, sizeof price, "%.3f", limit / 10000.0);
  ASSERT_EQ(0, KR_Init());
  for (bool stockFirst : {false, true}) {
    SCOPED_TRACE(stockFirst ? "股票热键 opened first" : "热键交易 opened first");
    const long long qty = stockFirst ? 2 : 1;
    if (stockFirst) {
      ASSERT_TRUE(Open());
      ASSERT_NE(nullptr, OpenOptionKeys());
    } else {
      ASSERT_NE(nullptr, OpenOptionKeys());
      ASSERT_TRUE(Open());
    }
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(0, win_->HotKeys().failedId) << "股票热键 holds its chords while it is active";
    // 股票热键's F2 in front of it.
    ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40012, CRect(20, 20, 0, 0)));
    ASSERT_TRUE(BringToForeground(w_));
    ASSERT_TRUE(ByHand({{0, VK_F2}}));
    EXPECT_TRUE(SellActive());
    // 热键交易 picked from its menu: F2 there moves its focus to its sell panel, and the sell typed leaves as a sell.
    ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40005, CRect(20, 20, 1260, 700)));
    ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == okd_ && ::IsChild(okd_, ::GetFocus()); }, 5000));
    const HWND buyPanel = ::GetParent(::GetFocus());
    const int seen = win_->HotKeysSeen();
    ASSERT_TRUE(ByHand({{0, VK_F2}}));
    EXPECT_TRUE(PumpUntil([&] { return ::GetParent(::GetFocus()) != buyPanel; }, 3000)) << "F2 never reached 热键交易";
    EXPECT_EQ(seen, win_->HotKeysSeen()) << "股票热键 took F2";
    ASSERT_TRUE(TypeByHand("10000009\r"));
    ASSERT_TRUE(ByHand({{0, VK_END}, {MOD_SHIFT, VK_HOME}, {0, VK_DELETE}}));
    ASSERT_TRUE(TypeByHand(std::string(price) + "\r" + std::to_string(qty) + "\r"));
    ASSERT_TRUE(PumpUntil([&] { return !OrdersOf("10000009", qty, "10000003").empty(); }, 15000)) << "no order of " << qty;
    const std::vector<KR_PeerOrderInfo> v = OrdersOf("10000009", qty, "10000003");
    ASSERT_EQ(1u, v.size());
    EXPECT_EQ(2, v[0].tradeType) << "a sell";
    EXPECT_EQ(limit, v[0].price);
    for (HWND* h : {&w_, &okd_}) {
      ::SendMessageA(*h, WM_CLOSE, 0, 0);
      ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(*h); }, 5000));
      *h = nullptr;
    }
  }
}

}  // namespace
