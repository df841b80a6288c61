// The hot-key trade window opened through the hub from the plug-in, against the test peer through the real
// layers, driven by real key input (SendInput): the start-up maximising, the layout and the legend; system-
// wide chords from another window of the test (Alt+Z, a chord bound through the settings store), the old
// chord freed; keys in the window switching panels, cancelling all orders and focusing the cancellable list;
// the hand-over, linkage and mouse messages; every chord free again once the window is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KrAfxFields.h"
#include "KrAfxPlace.h"
#include "KrHubWindow.h"
#include "KrOrderBoxRules.h"
#include "KrOkdHotTrade.h"
#include "KrPeerTrade.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"
#include "OptionKeyDeskRes.h"
#include "SettingsVault.h"

namespace okdhottradetest {

const char kCall[] = "10000010";

class OkdHotTradeTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "OptionKeyDesk\n"; }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([this](CWnd* dlg) {
      char text[512] = {};
      if (HWND body = ::GetDlgItem(dlg->m_hWnd, IDC_OKD_TIP_TEXT)) ::GetWindowTextA(body, text, sizeof text);
      tips_.push_back(text);
      dlg->PostMessage(WM_COMMAND, IDOK, 0);
    });
    // The settings this test may change, given back at its end (the store outlives the test).
    void* buf = nullptr;
    int n = 0;
    ASSERT_EQ(0, KR_GetShortCut_HotKeyTrd(buf, n, 0));
    keys_.assign(static_cast<KR_struShortCutHotKeyTrd*>(buf), static_cast<KR_struShortCutHotKeyTrd*>(buf) + n);
    delete[] static_cast<KR_struShortCutHotKeyTrd*>(buf);
    buf = nullptr;
    ASSERT_EQ(0, KR_GetParam_HotKeyTrd(buf, n, 0));
    ASSERT_GT(n, 0);
    param_ = *static_cast<KR_struParamHotKeyTrd*>(buf);
    delete[] static_cast<KR_struParamHotKeyTrd*>(buf);
    ASSERT_TRUE(other_.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), "其他窗口",
                                WS_POPUP | WS_VISIBLE, 900, 650, 200, 80, nullptr, nullptr, nullptr));
  }
  void TearDown() override {
    if (!keys_.empty()) KR_SetShortCut_HotKeyTrd(keys_.data(), (int)keys_.size());
    KR_SetParam_HotKeyTrd(&param_, 1);
    if (other_.m_hWnd) other_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }

  // Opens the window through the hub; null when it did not open.
  CKRDialog_HotTrade* Open() {
    if (KR_Init() != 0) return nullptr;
    RECT rc = {20, 20, 1260, 700};
    if (KR_ActivaWnd(0, 40000, 40005, rc) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 40000, 40005, w) != 0) return nullptr;
    CKRDialog_HotTrade* dlg = dynamic_cast<CKRDialog_HotTrade*>(w);
    if (dlg && !PumpUntil([&] { return dlg->IsZoomed() != FALSE; }, 5000)) return nullptr;
    return dlg;
  }
  // Rebinds an action's first record to a key and modifier, and tells the open windows.
  void Bind(int action, int key, int modifier, const char* text) {
    void* buf = nullptr;
    int n = 0;
    ASSERT_EQ(0, KR_GetShortCut_HotKeyTrd(buf, n, 0));
    std::vector<KR_struShortCutHotKeyTrd> recs(static_cast<KR_struShortCutHotKeyTrd*>(buf),
                                               static_cast<KR_struShortCutHotKeyTrd*>(buf) + n);
    delete[] static_cast<KR_struShortCutHotKeyTrd*>(buf);
    for (KR_struShortCutHotKeyTrd& r : recs)
      if (r.action == action) {
        r.key = key;
        r.modifier = modifier;
        std::memset(r.keyName, 0, sizeof r.keyName);
        std::strncpy(r.keyName, text, sizeof r.keyName - 1);
        break;
      }
    ASSERT_EQ(0, KR_SetShortCut_HotKeyTrd(recs.data(), (int)recs.size()));
    ASSERT_EQ(0, KR_OnUpdateTradeSet());
  }
  static bool Free(UINT flags, UINT vk) {
    if (!::RegisterHotKey(nullptr, 0x3FF0, flags, vk)) return false;
    ::UnregisterHotKey(nullptr, 0x3FF0);
    return true;
  }
  static std::string Text(HWND h) { return std::string((LPCSTR)TextOf(h)); }

  // Key strokes as a trader's hand gives them, so nothing the window does by itself waits until the keys are all
  // in: keys by hand through the window test kit's typing (KrWindowTest::TypeByHand: the gaps a hand leaves, the
  // window's messages served between them); a text's characters each one key ('\x1b' is Escape).
  using Stroke = KrWindowTest::Chord;
  static std::vector<Stroke> Strokes(const std::string& text) {
    std::vector<Stroke> v;
    for (char c : text) v.push_back({0, HandKeyOf(c)});
    return v;
  }
  static bool ByHand(const std::vector<Stroke>& strokes) { return KrWindowTest::TypeByHand(strokes); }
  static bool TypeByHand(const std::string& text) { return ByHand(Strokes(text)); }
  // The field's whole text taken away by keys (End, Shift+Home, Delete), as a trader empties a price to type it whole.
  static bool EmptyByHand() { return ByHand({{0, VK_END}, {MOD_SHIFT, VK_HOME}, {0, VK_DELETE}}); }
  // A price of the contract the peer takes (its limit-down price, on a whole thousandth so that it reads the same
  // with three or four decimals), as the text typed and as the peer books it (x 10000).
  bool TypedPrice(const char* code, std::string* text, long long* price) {
    KR_PeerQuote q;
    if (!peer_.Quote(code, &q) || q.lower <= 0) return false;
    *price = (q.lower + 9) / 10 * 10;
    if (*price > q.upper) return false;
    *text = KrPriceText(*price, 3);
    return true;
  }
  // The orders of a contract in the option account's books with this quantity.
  std::vector<KR_PeerOrderInfo> Orders(const char* code, long long qty) {
    KR_PeerBooks b;
    std::vector<KR_PeerOrderInfo> v;
    if (!peer_.ReadBooks("10000003", &b)) return v;
    for (const KR_PeerOrderInfo& o : b.orders)
      if (o.code == code && o.quantity == qty) v.push_back(o);
    return v;
  }
  // Waits for the order of the contract and quantity at the peer: one, a buy at the price.
  void ExpectOneOrder(CKRDialog_OptBS& panel, const char* contract, long long qty, long long price) {
    const HWND p = ::GetDlgItem(panel.m_hWnd, IDC_OPTBS_PRICE), c = ::GetDlgItem(panel.m_hWnd, IDC_OPTBS_CODE),
               q = ::GetDlgItem(panel.m_hWnd, IDC_OPTBS_QTY);
    ASSERT_TRUE(PumpUntil([&] { return !Orders(contract, qty).empty(); }, 15000))
        << "no order of " << qty << " " << contract << ": code [" << Text(c) << "] price [" << Text(p)
        << "] quantity [" << Text(q) << "]";
    const std::vector<KR_PeerOrderInfo> v = Orders(contract, qty);
    ASSERT_EQ(1u, v.size());
    EXPECT_EQ(price, v[0].price) << "at the typed price, " << contract;
    EXPECT_EQ(1, v[0].tradeType) << "a buy";
  }
  static std::pair<int, int> Selection(HWND edit) {
    DWORD s = 0, e = 0;
    ::SendMessageA(edit, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    return {(int)s, (int)e};
  }
  // The window opened through the hub as its menu item opens it, handed back at once (not waited for).
  CKRDialog_HotTrade* OpenAtOnce() {
    if (KR_Init() != 0) return nullptr;
    RECT rc = {20, 20, 1260, 700};
    if (KR_ActivaWnd(0, 40000, 40005, rc) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 40000, 40005, w) != 0) return nullptr;
    return dynamic_cast<CKRDialog_HotTrade*>(w);
  }

  // Opened and brought forward, the keys in the buy panel's code and its contracts read; null otherwise.
  CKRDialog_HotTrade* OpenAtTheCode() {
    CKRDialog_HotTrade* dlg = Open();
    if (dlg == nullptr || !BringToForeground(dlg->m_hWnd)) return nullptr;
    CKRDialog_OptBS& buy = dlg->BuyPanel();
    const HWND code = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_CODE);
    return PumpUntil([&] { return ::GetFocus() == code && buy.BasicCount() > 0; }, 15000) ? dlg : nullptr;
  }
  // An order typed by hand from the code on: the code, Enter, the price emptied and typed whole, Enter, the
  // quantity, Enter.
  static bool TypeOrderByHand(const std::string& code, const std::string& price, const std::string& qty) {
    return TypeByHand(code + "\r") && EmptyByHand() && TypeByHand(price + "\r" + qty + "\r");
  }

  // The hot-key parameters changed as the settings window saves them: stored, and the open windows told.
  void ChangeParams(const std::function<void(KR_struParamHotKeyTrd&)>& change) {
    void* buf = nullptr;
    int n = 0;
    ASSERT_EQ(0, KR_GetParam_HotKeyTrd(buf, n, 0));
    KR_struParamHotKeyTrd p = *static_cast<KR_struParamHotKeyTrd*>(buf);
    delete[] static_cast<KR_struParamHotKeyTrd*>(buf);
    change(p);
    ASSERT_EQ(0, KR_SetParam_HotKeyTrd(&p, 1));
    ASSERT_EQ(0, KR_OnUpdateTradeSet());
  }
  // Another window brought forward, then 热键交易 picked again from its menu (the hub, as the menu item calls it).
  CKRDialog_HotTrade* PickAgain() {
    if (!BringToForeground(other_.m_hWnd)) return nullptr;
    return KrOpenHubWindow<CKRDialog_HotTrade>(40000, 40005, RECT{20, 20, 1260, 700});
  }
  // The digits a trader types over the price's selection of its last two characters: two that keep the price
  // within the contract's limits and change it; the price they make.
  bool CentsOver(const char* contract, const std::string& shown, int decimals, std::string* typed,
                 std::string* result) {
    KR_PeerQuote q;
    if (!peer_.Quote(contract, &q) || shown.size() < 3) return false;
    for (const char* two : {"45", "54", "21", "12", "99", "01"}) {
      const std::string r = shown.substr(0, shown.size() - 2) + two;
      const long long v = KrOrderPrice(r.c_str(), decimals);
      if (r != shown && v >= q.lower && v <= q.upper) {
        *typed = two;
        *result = r;
        return true;
      }
    }
    return false;
  }
  // Waits for the order of a contract and quantity at the peer: one, on the side, at the price.
  void ExpectOrder(const char* contract, long long qty, int side, long long price, const std::string& where) {
    ASSERT_TRUE(PumpUntil([&] { return !Orders(contract, qty).empty(); }, 15000))
        << "no order of " << qty << " " << contract << "; " << where << [&] {
             KR_PeerBooks b;
             std::string t = "; the books:";
             if (peer_.ReadBooks("10000003", &b))
               for (const KR_PeerOrderInfo& o : b.orders)
                 t += " " + o.code + (o.tradeType == 2 ? " sell " : " buy ") + std::to_string(o.quantity) + "@" +
                      std::to_string(o.price);
             return t;
           }();
    const std::vector<KR_PeerOrderInfo> v = Orders(contract, qty);
    ASSERT_EQ(1u, v.size());
    EXPECT_EQ(side, v[0].tradeType) << (side == 2 ? "a sell" : "a buy") << " of " << contract;
    EXPECT_EQ(price, v[0].price) << "at the typed price, " << contract;
  }
  // Where the focus is, for failure messages: the panel and the field.
  std::string FocusText(CKRDialog_HotTrade* dlg) {
    const HWND f = ::GetFocus();
    for (CKRDialog_OptBS* panel : {&dlg->BuyPanel(), &dlg->SellPanel()})
      if (::GetParent(f) == panel->m_hWnd)
        return std::string(panel->Side() == 2 ? "sell " : "buy ") + std::to_string(::GetDlgCtrlID(f)) + " [" +
               Text(f) + "]";
    return "control " + std::to_string(::GetDlgCtrlID(f));
  }

  CWnd other_;
  std::vector<std::string> tips_;
  std::vector<KR_struShortCutHotKeyTrd> keys_;
  KR_struParamHotKeyTrd param_ = {};
};

TEST_F(OkdHotTradeTest, OpensThroughTheHubMaximisesOnceAndLaysOutPanelsQueryAndBar) {
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  EXPECT_EQ(1, (int)dlg->SendMessage(KR_OKD_WND_CREATED)) << "the hub's window-created message";
  EXPECT_EQ("F1:切换买入  F2:切换卖出  F3:切换可撤单  Alt+Z:全屏半屏  /:全撤  ↓:焦点下移  ↑:焦点上移  "
            "+:价格增加  -:价格减少  +:数量增加  -:数量减少  ",
            Text(dlg->LegendStatic().m_hWnd));
  EXPECT_EQ(0, dlg->ActivePanel());
  EXPECT_TRUE(dlg->BuyPanel().Highlighted());
  EXPECT_FALSE(dlg->SellPanel().Highlighted());
  EXPECT_EQ(2, dlg->SellPanel().Side());
  // The layout of the maximised window: the query window right of the panels as they came out.
  CRect client;
  dlg->GetClientRect(&client);
  auto at = [&](CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    dlg->ScreenToClient(&r);
    return r;
  };
  const int panelWidth = std::max(at(dlg->BuyPanel()).Width(), at(dlg->SellPanel()).Width());
  const okdk::Layout l = okdk::LayoutOf({client.left, client.top, client.right, client.bottom}, panelWidth);
  EXPECT_GE(at(dlg->QueryWindow()).left, std::max(at(dlg->BuyPanel()).right, at(dlg->SellPanel()).right))
      << "the panels cover none of the query's columns";
  EXPECT_EQ(CRect(l.query.left, l.query.top, l.query.right, l.query.bottom), at(dlg->QueryWindow()));
  EXPECT_EQ(CPoint(l.buyX, l.buyY), at(dlg->BuyPanel()).TopLeft());
  EXPECT_EQ(CPoint(l.sellX, l.sellY), at(dlg->SellPanel()).TopLeft());
  // The red frame goes round the buy panel as wide as the panels came out, 4 px past them.
  EXPECT_EQ(CRect(l.frame[0].left, l.frame[0].top, l.frame[0].right, l.frame[0].bottom), dlg->FrameRect());
  EXPECT_EQ(at(dlg->BuyPanel()).right + 4, dlg->FrameRect().right) << "the frame's right edge clear of the panel";
  EXPECT_TRUE(IsVisible(dlg->CancelBar().m_hWnd));
  EXPECT_EQ(35, at(dlg->CancelBar()).Height());
  EXPECT_EQ(l.query.left + 4, at(dlg->CancelBar()).left);
  // Only Alt+Z is registered system-wide with the default records.
  const std::vector<okdk::Slot>& slots = dlg->Slots();
  EXPECT_EQ(1, std::count_if(slots.begin(), slots.end(), [](const okdk::Slot& s) { return s.registered; }));
  EXPECT_TRUE(slots[0].registered);
  EXPECT_FALSE(Free(MOD_ALT, 'Z'));
  PumpFor(200);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(dlg->m_hWnd, ShotPath("okd_hottrade.png").c_str()));

  // The upper tab to "委托" hides the bar, back shows it.
  dlg->QueryWindow().UpperStrip().SetActivePage(1);
  ASSERT_TRUE(PumpUntil([&] { return !IsVisible(dlg->CancelBar().m_hWnd); }, 3000));
  dlg->QueryWindow().UpperStrip().SetActivePage(0);
  ASSERT_TRUE(PumpUntil([&] { return IsVisible(dlg->CancelBar().m_hWnd); }, 3000));

  // Restored: a new size moves the legend and redraws the frame; a move without a size change does not.
  dlg->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsZoomed(); }, 3000));
  const int changes = dlg->SizeChanges();
  CRect wr;
  dlg->GetWindowRect(&wr);
  dlg->SetWindowPos(nullptr, wr.left + 10, wr.top + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  PumpFor(0);  // the move handled, and all it posted in turn
  EXPECT_EQ(changes, dlg->SizeChanges()) << "moved only";
  dlg->SetWindowPos(nullptr, 0, 0, wr.Width() - 40, wr.Height() - 41, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(PumpUntil([&] { return dlg->SizeChanges() >= changes + 1; }, 3000));
  EXPECT_EQ(changes + 1, dlg->SizeChanges());
  dlg->GetClientRect(&client);
  EXPECT_EQ(okdk::LayoutOf({0, 0, client.right, client.bottom}).sellY, at(dlg->SellPanel()).top);
}

// The window's system-wide chords are held only while it is active: with another window in front they are free
// for it and do nothing here; in front they act.
TEST_F(OkdHotTradeTest, ChordsHeldWhileActiveZoomAndSwitchAndTheOldChordIsFreed) {
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(BringToForeground(other_.m_hWnd));
  EXPECT_TRUE(Free(MOD_ALT, 'Z')) << "Alt+Z is free while another window is active";
  ASSERT_TRUE(SendKeyChordTaken(MOD_ALT, 'Z'));
  EXPECT_TRUE(dlg->IsZoomed()) << "Alt+Z from the other window does nothing here";
  // Alt+Z toggles the size with the window in front.
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  EXPECT_FALSE(Free(MOD_ALT, 'Z'));
  ASSERT_TRUE(SendKeyChord(MOD_ALT, 'Z'));
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsZoomed(); }, 3000)) << "restored";
  ASSERT_TRUE(SendKeyChord(MOD_ALT, 'Z'));
  ASSERT_TRUE(PumpUntil([&] { return dlg->IsZoomed() != FALSE; }, 3000)) << "maximised again";

  // Action 9 bound to Ctrl+F1: registered at the reload while the window is active; in front it activates the buy
  // panel.
  Bind(okdk::kBuyPanel, VK_F1, okdk::kCtrl, "Ctrl+F1");
  EXPECT_NE(std::string::npos, Text(dlg->LegendStatic().m_hWnd).find("Ctrl+F1:切换买入"));
  EXPECT_FALSE(Free(MOD_CONTROL, VK_F1));
  dlg->SendMessage(KR_OKD_CHAR_TO_MAIN, VK_F2);  // F2: the sell panel
  ASSERT_EQ(1, dlg->ActivePanel());
  ASSERT_TRUE(BringToForeground(other_.m_hWnd));
  EXPECT_TRUE(Free(MOD_CONTROL, VK_F1)) << "free while another window is active";
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  ASSERT_TRUE(SendKeyChordTaken(0, VK_F1));
  EXPECT_EQ(1, dlg->ActivePanel()) << "F1 alone does nothing now";
  ASSERT_TRUE(SendKeyChord(MOD_CONTROL, VK_F1));
  ASSERT_TRUE(PumpUntil([&] { return dlg->ActivePanel() == 0; }, 3000));
  EXPECT_TRUE(dlg->BuyPanel().Highlighted());

  // Rebound to Ctrl+F5: Ctrl+F1 is free for anyone again.
  Bind(okdk::kBuyPanel, VK_F5, okdk::kCtrl, "Ctrl+F5");
  EXPECT_TRUE(Free(MOD_CONTROL, VK_F1));
  EXPECT_FALSE(Free(MOD_CONTROL, VK_F5));

  // Gone, every chord it held is free.
  const HWND h = dlg->m_hWnd;
  ::DestroyWindow(h);
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(h); }, 5000));
  EXPECT_TRUE(Free(MOD_ALT, 'Z'));
  EXPECT_TRUE(Free(MOD_CONTROL, VK_F5));
}

TEST_F(OkdHotTradeTest, KeysInTheWindowSwitchPanelsCancelAllAndFocusTheCancelList) {
  ASSERT_TRUE(PlaceRestingOptionOrder(kCall, 3));
  ASSERT_TRUE(PlaceRestingOptionOrder(kCall, 2));
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  okd::CKR_ListQueryTrade& list = dlg->QueryWindow().CancelPane().QueryList();
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 2; }, 15000));
  // F2 and F1 typed in the buy panel's field: the frame moves.
  ASSERT_TRUE(PumpUntil([&] { return ::IsChild(dlg->BuyPanel().m_hWnd, ::GetFocus()) != FALSE; }, 3000));
  ASSERT_TRUE(SendKeyChord(0, VK_F2));
  ASSERT_TRUE(PumpUntil([&] { return dlg->ActivePanel() == 1; }, 3000));
  EXPECT_EQ(okdk::LayoutOf({0, 0, 0, 0}).frame[0].left, dlg->FrameRect().left);
  EXPECT_TRUE(dlg->SellPanel().Highlighted());
  EXPECT_FALSE(dlg->BuyPanel().Highlighted());
  ASSERT_TRUE(PumpUntil([&] { return ::IsChild(dlg->SellPanel().m_hWnd, ::GetFocus()) != FALSE; }, 3000))
      << "the focus follows the switch";
  ASSERT_TRUE(SendKeyChord(0, VK_F1));
  ASSERT_TRUE(PumpUntil([&] { return dlg->ActivePanel() == 0; }, 3000)) << [&] {
    char cls[64] = {};
    HWND f = ::GetFocus();
    ::GetClassNameA(f, cls, sizeof cls);
    return std::string(cls) + " in sell " + std::to_string(::IsChild(dlg->SellPanel().m_hWnd, f)) + " fg " +
           std::to_string(::GetForegroundWindow() == dlg->m_hWnd);
  }();
  CRect buyAt, sellAt;
  dlg->BuyPanel().GetWindowRect(&buyAt);
  dlg->SellPanel().GetWindowRect(&sellAt);
  EXPECT_EQ(CRect(10, 30, std::max(294, 14 + std::max(buyAt.Width(), sellAt.Width()) + 4), 249), dlg->FrameRect());

  // F3: the cancellable list focused with row 0 selected.
  ASSERT_TRUE(SendKeyChord(0, VK_F3));
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == list.m_hWnd; }, 3000));
  EXPECT_EQ(0, list.GetNextItem(-1, LVNI_SELECTED));

  // "/" cancels every cancellable order once, from the list as from a panel.
  const int cancels = KR_PeerTradeRequestCount(140201);
  ASSERT_TRUE(SendKeyChord(0, VK_DIVIDE));
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140201) >= cancels + 1; }, 5000)) << [&] {
    std::string t;
    for (const std::string& x : tips_) t += x + "|";
    for (const LogLine& l : LogLines()) t += std::to_string(l.module) + ":" + l.text + "|";
    return t;
  }();
  ASSERT_TRUE(PumpUntil([&] {
    KR_PeerBooks b;
    peer_.ReadBooks("10000003", &b);
    return std::all_of(b.orders.begin(), b.orders.end(), [](const KR_PeerOrderInfo& o) { return o.cancelled > 0; });
  }, 10000));
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind any second cancel";
  EXPECT_EQ(cancels + 1, KR_PeerTradeRequestCount(140201)) << "one cancel request, once";
}

TEST_F(OkdHotTradeTest, HandOverLinkageAndPressesActivateTheirPanel) {
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  // An empty hand-over changes nothing; a code with a price fills both panels.
  EXPECT_EQ(0, (int)dlg->SendMessage(KR_OKD_EXTERNAL_CODE, (WPARAM) "", (LPARAM) "0.0500"));
  EXPECT_FALSE(dlg->BuyPanel().ExternalCode());
  EXPECT_FALSE(dlg->SellPanel().ExternalCode());
  dlg->SendMessage(KR_OKD_EXTERNAL_CODE, (WPARAM)kCall, (LPARAM) "0.0500");
  EXPECT_TRUE(dlg->BuyPanel().ExternalCode());
  EXPECT_TRUE(dlg->SellPanel().ExternalCode());
  EXPECT_EQ("0.0500", Text(::GetDlgItem(dlg->SellPanel().m_hWnd, IDC_OPTBS_PRICE)));

  // Linkage: 7 characters, or the flag off, change nothing; an 8-character code reaches the other panel.
  const HWND sellCode = ::GetDlgItem(dlg->SellPanel().m_hWnd, IDC_OPTBS_CODE);
  ::SetWindowTextA(sellCode, "");
  dlg->SendMessage(KR_OKD_CODE_TO_PARENT, 0, (LPARAM) "1000000");
  EXPECT_EQ("", Text(sellCode));
  if (dlg->LinkageFlag()) {
    dlg->SendMessage(KR_OKD_CODE_TO_PARENT, 0, (LPARAM) "10000009");
    EXPECT_FALSE(Text(sellCode).empty()) << "the sell panel took the buy panel's contract";
  }
  KR_struParamHotKeyTrd p = {};
  void* buf = nullptr;
  int n = 0;
  ASSERT_EQ(0, KR_GetParam_HotKeyTrd(buf, n, 0));
  p = *static_cast<KR_struParamHotKeyTrd*>(buf);
  delete[] static_cast<KR_struParamHotKeyTrd*>(buf);
  p.sameContractBothSides = 0;
  ASSERT_EQ(0, KR_SetParam_HotKeyTrd(&p, 1));
  ASSERT_EQ(0, KR_OnUpdateTradeSet());
  EXPECT_EQ(0, dlg->LinkageFlag());
  ::SetWindowTextA(sellCode, "");
  dlg->SendMessage(KR_OKD_CODE_TO_PARENT, 0, (LPARAM) "10000009");
  EXPECT_EQ("", Text(sellCode)) << "linkage off";

  // A press in the inactive panel activates it; a press on the surface in the other panel's hit area too.
  ASSERT_EQ(0, dlg->ActivePanel());
  // The press where the cursor is, as a user's.
  CRect side;
  ::GetWindowRect(::GetDlgItem(dlg->SellPanel().m_hWnd, IDC_OPTBS_SIDE), &side);
  ::SetCursorPos(side.CenterPoint().x, side.CenterPoint().y);
  Click(::GetDlgItem(dlg->SellPanel().m_hWnd, IDC_OPTBS_SIDE));
  ASSERT_TRUE(PumpUntil([&] { return dlg->ActivePanel() == 1; }, 3000));
  dlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(11, 240));
  EXPECT_EQ(0, dlg->ActivePanel());
  EXPECT_TRUE(dlg->BuyPanel().Highlighted());
}

TEST_F(OkdHotTradeTest, AnOrderTypedWithKeysOnlyReachesThePeerOnceWithArrowsAndStepsOnTheWay) {
  // The shipped settings: a switch focuses the code, a repeat (and the linkage after a code) the price, so
  // code, Enter, price, Enter, quantity, Enter places the order.
  ASSERT_EQ(0, param_.firstFocus);
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  CKRDialog_OptBS& buy = dlg->BuyPanel();
  ASSERT_TRUE(PumpUntil([&] { return buy.BasicCount() > 0; }, 15000));
  const HWND code = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_CODE), price = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_PRICE),
             qty = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_QTY);
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == code; }, 3000)) << "the code first, by the settings";
  for (char c : std::string("10000009")) ASSERT_TRUE(SendKeyChord(0, (UINT)c));
  ASSERT_TRUE(PumpUntil([&] { return Text(code) == "10000009"; }, 3000)) << Text(code);
  ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
  // The sell panel takes the code by the linkage; the buy panel's focus settles on the price.
  const HWND sellCode = ::GetDlgItem(dlg->SellPanel().m_hWnd, IDC_OPTBS_CODE);
  ASSERT_TRUE(PumpUntil([&] { return Text(sellCode) == "10000009" && ::GetFocus() == price && !Text(price).empty(); },
                        15000));
  // The arrows move the focus down and up.
  ASSERT_TRUE(SendKeyChord(0, VK_DOWN));
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == qty; }, 3000));
  ASSERT_TRUE(SendKeyChord(0, VK_UP));
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == price; }, 3000));
  // "+" and "-" step the focused price by one tick each way.
  const std::string start = Text(price);
  ASSERT_TRUE(SendKeyChord(0, VK_ADD));
  ASSERT_TRUE(PumpUntil([&] { return Text(price) != start; }, 3000));
  const double up = std::atof(Text(price).c_str()) - std::atof(start.c_str());
  EXPECT_GT(up, 0.00005);
  EXPECT_LT(up, 0.0015);
  ASSERT_TRUE(SendKeyChord(0, VK_SUBTRACT));
  ASSERT_TRUE(PumpUntil([&] { return Text(price) == start; }, 3000));
  // Enter to the quantity (selected whole), "2", Enter: one order.
  ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == qty; }, 3000));
  ASSERT_TRUE(SendKeyChord(0, '2'));
  ASSERT_TRUE(PumpUntil([&] { return Text(qty) == "2"; }, 3000)) << Text(qty);
  const long before = peer_.CountOf(140200);
  ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
  auto placed = [&] {
    KR_PeerBooks b;
    peer_.ReadBooks("10000003", &b);
    return std::count_if(b.orders.begin(), b.orders.end(), [](const KR_PeerOrderInfo& o) {
      return o.code == "10000009" && o.quantity == 2 && o.tradeType == 1;
    });
  };
  ASSERT_TRUE(PumpUntil([&] { return placed() == 1; }, 15000));
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind any second order";
  EXPECT_EQ(1, placed()) << "once";
  EXPECT_EQ(before + 1, peer_.CountOf(140200));
}

// With the main bar across the top of the screen (it reserves its strip, as the frame does), the window
// maximises into the work area below it, so the bar's menus stay reachable; the cancel question of "/" opens
// centred on the window.
TEST_F(OkdHotTradeTest, MaximisedBelowTheBarAndTheCancelQuestionCentredOnTheWindow) {
  CRect work;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  CWnd bar;
  ASSERT_TRUE(bar.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), "衍生品交易台", WS_POPUP | WS_VISIBLE,
                           work.left, work.top, work.Width() + 1, 71, nullptr, nullptr, nullptr));
  AfxReserveScreenStrip(bar.m_hWnd, TRUE);
  KR_struParamHotKeyTrd p = param_;
  p.confirmOrder = 1;
  ASSERT_EQ(0, KR_SetParam_HotKeyTrd(&p, 1));
  ASSERT_TRUE(PlaceRestingOptionOrder(kCall, 1));
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CRect wr;
  dlg->GetWindowRect(&wr);
  EXPECT_TRUE(wr == CRect(work.left, work.top + 71, work.right, work.bottom))
      << "maximised to (" << wr.left << ", " << wr.top << ", " << wr.right << ", " << wr.bottom << ")";
  const CPoint menus(work.right - 300, work.top + 44);  // where the bar's menu buttons stand
  EXPECT_EQ(bar.m_hWnd, ::WindowFromPoint(menus)) << "the bar's menus are not covered";

  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  okd::CKR_ListQueryTrade& list = dlg->QueryWindow().CancelPane().QueryList();
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 1; }, 15000));
  CRect question;
  std::string asked;
  OnModalShown([&](CWnd* q) {
    char text[512] = {};
    if (HWND body = ::GetDlgItem(q->m_hWnd, IDC_OKD_TIP_TEXT)) ::GetWindowTextA(body, text, sizeof text);
    asked = text;
    q->GetWindowRect(&question);
    q->PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_TRUE(SendKeyChord(0, VK_DIVIDE));
  ASSERT_TRUE(PumpUntil([&] { return !asked.empty(); }, 5000)) << "the cancel question";
  EXPECT_EQ("确定是否进行撤单操作", asked);
  dlg->GetWindowRect(&wr);
  EXPECT_LE(std::abs(question.CenterPoint().x - wr.CenterPoint().x), 1) << question.left << "," << question.top;
  EXPECT_LE(std::abs(question.CenterPoint().y - wr.CenterPoint().y), 1) << question.left << "," << question.top;
  AfxReserveScreenStrip(bar.m_hWnd, FALSE);
  bar.DestroyWindow();
}

// The trader opens the window from the menu and types the order at once, key by key with a hand's gaps, while the
// window maximises itself and fills its default price: the order reaches the peer exactly as typed.
TEST_F(OkdHotTradeTest, AnOrderTypedByHandAsTheWindowOpensReachesThePeerAsTyped) {
  std::string typed;
  long long p = 0;
  ASSERT_TRUE(TypedPrice("10000001", &typed, &p));
  ASSERT_TRUE(BringToForeground(other_.m_hWnd));
  CKRDialog_HotTrade* dlg = OpenAtOnce();
  ASSERT_NE(nullptr, dlg);
  const HWND code = ::GetDlgItem(dlg->BuyPanel().m_hWnd, IDC_OPTBS_CODE);
  const HWND price = ::GetDlgItem(dlg->BuyPanel().m_hWnd, IDC_OPTBS_PRICE);
  // Code, Enter (the focus is in the price then, its default selected by the price's rule or not there yet),
  // the price emptied and typed whole, Enter, 3, Enter.
  ASSERT_TRUE(TypeByHand("10000001\r"));
  EXPECT_EQ("10000001", Text(code));
  EXPECT_EQ(price, ::GetFocus()) << "the code's Enter goes on to the price";
  ASSERT_TRUE(EmptyByHand());
  ASSERT_TRUE(TypeByHand(typed + "\r3\r"));
  ExpectOneOrder(dlg->BuyPanel(), "10000001", 3, p);
  EXPECT_TRUE(dlg->IsZoomed()) << "maximised as it opened";
}

// After an order (the focus back in the quantity) the trader brings another window forward, picks 热键交易 from
// the menu again and types the next order at once: it starts a new order, the code in the code and not joined to
// the quantity, and no Enter confirms an order nobody typed.
TEST_F(OkdHotTradeTest, PickedAgainAfterAnOrderTheNextOrderTypedAtOnceReachesThePeerAsTyped) {
  std::string price1, price2;
  long long p1 = 0, p2 = 0;
  ASSERT_TRUE(TypedPrice("10000001", &price1, &p1));
  ASSERT_TRUE(TypedPrice("10000002", &price2, &p2));
  CKRDialog_HotTrade* dlg = OpenAtTheCode();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_OptBS& buy = dlg->BuyPanel();
  const HWND code = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_CODE), qty = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_QTY);
  ASSERT_TRUE(TypeOrderByHand("10000001", price1, "3"));
  ExpectOneOrder(buy, "10000001", 3, p1);
  EXPECT_EQ(qty, ::GetFocus()) << "after an order the focus is back in the quantity";

  ASSERT_TRUE(BringToForeground(other_.m_hWnd));
  RECT rc = {20, 20, 1260, 700};
  ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40005, rc));  // as the menu item does
  ASSERT_TRUE(TypeByHand("10000002\r"));
  EXPECT_EQ("10000002", Text(code));
  EXPECT_EQ("3", Text(qty)) << "the code typed went to the code, not into the quantity";
  ASSERT_TRUE(EmptyByHand());
  ASSERT_TRUE(TypeByHand(price2 + "\r4\r"));
  ExpectOneOrder(buy, "10000002", 4, p2);
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind any other order";
  KR_PeerBooks b;
  ASSERT_TRUE(peer_.ReadBooks("10000003", &b));
  EXPECT_EQ(2u, b.orders.size()) << "the two typed orders, and no other";
}

// The price takes the focus with its last two characters selected, on every road to it (the code's Enter, the
// focus keys, an order for the same contract again): the cents typed over them make the price, and the order
// leaves at it.
TEST_F(OkdHotTradeTest, CentsTypedOverThePricesSelectionOnEveryRoadMakeThePriceSent) {
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  CKRDialog_OptBS& buy = dlg->BuyPanel();
  const HWND code = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_CODE), price = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_PRICE),
             qty = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_QTY);
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == code; }, 5000));
  struct Road {
    const char* name;
    std::vector<Stroke> to;  // from the quantity, where the last order left the focus
    long long qty;
  };
  std::vector<Stroke> again = {{0, VK_UP}, {0, VK_UP}};  // up twice to the code, selected whole; the code over it
  for (const Stroke& k : Strokes("10000001\r")) again.push_back(k);
  const std::vector<Road> roads = {
      {"the code's Enter", Strokes("10000001\r"), 2},
      {"the focus key up from the quantity", {{0, VK_UP}}, 5},
      {"the same contract's code again, Enter", again, 6},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(ByHand(r.to));
    // The default price shows (the trader sees it) with its last two characters selected.
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == price && Text(price).size() > 2; }, 15000)) << Text(price);
    const std::string shown = Text(price);
    EXPECT_EQ(std::make_pair((int)shown.size() - 2, (int)shown.size()), Selection(price)) << shown;
    std::string two, expected;
    ASSERT_TRUE(CentsOver("10000001", shown, buy.Decimals(), &two, &expected)) << shown;
    ASSERT_TRUE(TypeByHand(two));
    EXPECT_EQ(expected, Text(price));
    ASSERT_TRUE(TypeByHand("\r" + std::to_string(r.qty) + "\r"));
    ASSERT_TRUE(PumpUntil([&] { return !Orders("10000001", r.qty).empty(); }, 15000))
        << "price [" << Text(price) << "] quantity [" << Text(qty) << "]";
    EXPECT_EQ(KrOrderPrice(expected.c_str(), buy.Decimals()), Orders("10000001", r.qty)[0].price);
    // The order's price gives way to the contract's default at the next tick: the next road starts from it.
    ASSERT_TRUE(PumpUntil([&] { return !buy.FillPending(); }, 5000));
  }
}

// A price typed into the empty field before the contract's default price came stays as typed when the default
// comes: not replaced, nothing in it selected again, and the order leaves at it.
TEST_F(OkdHotTradeTest, APriceTypedBeforeTheDefaultCameStaysAndIsSent) {
  std::string typed;
  long long p = 0;
  ASSERT_TRUE(TypedPrice("10000001", &typed, &p));
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  CKRDialog_OptBS& buy = dlg->BuyPanel();
  const HWND code = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_CODE), price = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_PRICE);
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == code; }, 5000));
  KR_PeerHoldMarket(1104, 1);  // the contract's snapshot comes when the test lets it
  ASSERT_TRUE(TypeByHand("10000001\r"));
  ASSERT_EQ(price, ::GetFocus());
  EXPECT_EQ("", Text(price)) << "no default yet";
  ASSERT_TRUE(TypeByHand(typed));
  KR_PeerHoldMarket(1104, 0);
  // The contract's snapshot, held until now, goes to the panel. The panel's fill may have given up its default
  // already (a price typed stays), so the default is not waited for: what must hold is that nothing the snapshot
  // brings replaces the typed price.
  ASSERT_GT(KR_PeerReleaseMarket(1104), 0) << "the snapshot was held while the price was typed";
  PumpFor(1100);  // two ticks of the panel's price timers: guards the checks that nothing changed
  EXPECT_EQ(typed, Text(price));
  EXPECT_EQ(std::make_pair((int)typed.size(), (int)typed.size()), Selection(price)) << "nothing selected again";
  ASSERT_TRUE(TypeByHand("\r7\r"));
  ASSERT_TRUE(PumpUntil([&] { return !Orders("10000001", 7).empty(); }, 15000)) << Text(price);
  EXPECT_EQ(p, Orders("10000001", 7)[0].price) << "at the typed price, not the default " << buy.DefaultPrice();
}

// The window's size changes while the trader types (Alt+Z, a layout's new size): the keys stay in the field they
// went to.
TEST_F(OkdHotTradeTest, ASizeChangeWhileTypingLeavesTheKeysWhereTheyWent) {
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  CKRDialog_OptBS& buy = dlg->BuyPanel();
  const HWND code = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_CODE), price = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_PRICE);
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == code; }, 5000));
  ASSERT_TRUE(TypeByHand("1000"));
  ASSERT_TRUE(ByHand({{MOD_ALT, 'Z'}}));
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsZoomed(); }, 3000)) << "restored";
  ASSERT_TRUE(TypeByHand("0001\r"));
  EXPECT_EQ("10000001", Text(code));
  ASSERT_EQ(price, ::GetFocus());
  ASSERT_TRUE(EmptyByHand());
  ASSERT_TRUE(TypeByHand("0.0"));
  CRect wr;
  dlg->GetWindowRect(&wr);
  const int changes = dlg->SizeChanges();
  dlg->SetWindowPos(nullptr, 0, 0, wr.Width() + 30, wr.Height() + 20, SWP_NOMOVE | SWP_NOZORDER);  // a layout's size
  ASSERT_EQ(changes + 1, dlg->SizeChanges());
  ASSERT_TRUE(TypeByHand("1"));
  ASSERT_TRUE(ByHand({{MOD_ALT, 'Z'}}));
  ASSERT_TRUE(PumpUntil([&] { return dlg->IsZoomed() != FALSE; }, 3000)) << "maximised again";
  ASSERT_TRUE(TypeByHand("2"));
  EXPECT_EQ("0.012", Text(price));
  EXPECT_EQ(price, ::GetFocus());
}

// Escape typed in any field of the window (either panel's code, price, quantity and lock box, the query list, the
// batch-cancel bar) closes nothing; what the fields hold stays.
TEST_F(OkdHotTradeTest, EscapeInAnyFieldClosesNothing) {
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  std::vector<HWND> fields;
  for (CKRDialog_OptBS* panel : {&dlg->BuyPanel(), &dlg->SellPanel()})
    for (int id : {IDC_OPTBS_CODE, IDC_OPTBS_PRICE, IDC_OPTBS_QTY, IDC_OPTBS_LOCK})
      fields.push_back(::GetDlgItem(panel->m_hWnd, id));
  fields.push_back(dlg->QueryWindow().CancelPane().QueryList().m_hWnd);
  for (HWND c = ::GetWindow(dlg->CancelBar().m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (::IsWindowVisible(c) && ::IsWindowEnabled(c)) fields.push_back(c);
  const HWND buyPrice = fields[1];
  ::SetWindowTextA(buyPrice, "0.012");
  for (HWND field : fields) {
    ::SetFocus(field);
    ASSERT_EQ(field, ::GetFocus());
    ASSERT_TRUE(SendKeyChordTaken(0, VK_ESCAPE));
    ASSERT_TRUE(::IsWindow(dlg->m_hWnd)) << "Escape in control " << ::GetDlgCtrlID(field) << " closed the window";
    EXPECT_TRUE(dlg->IsWindowVisible()) << "Escape in control " << ::GetDlgCtrlID(field);
  }
  EXPECT_EQ("0.012", Text(buyPrice));
}

// 热键交易 picked again from its menu with another window in front starts the next order in its ACTIVE panel, in the
// field that panel's focus-on-switch setting names as the settings read now (changed after the window opened),
// selected by the field's own rule (the code whole, the price its last two characters), a greyed field giving way
// to the same panel's code: the focus is there as the pick returns, before any key typed after it is read, and
// the order typed by hand at once reaches the peer on that panel's side, for the contract typed.
TEST_F(OkdHotTradeTest, PickedAgainTheActivePanelStartsTheNextOrderByItsOwnRule) {
  enum Typed { kCode, kCents };
  struct Case {
    const char* name;
    int panel;         // 0 buy (F1), 1 sell (F2): active when another window came forward
    int linkage;       // the link between the panels
    int firstFocus;    // focus-on-switch, changed while the window is open
    bool lock;         // the active panel's quantity locked (greyed) at 2
    int field;         // the field the pick focuses
    Typed typed;       // a new contract typed, or cents over the price of the contract the panel holds
    const char* code;  // the order's contract
    long long qty;
  };
  const std::vector<Case> cases = {
      {"sell panel, linked, focus on the code", 1, 1, 0, false, IDC_OPTBS_CODE, kCode, "10000006", 4},
      {"sell panel, not linked", 1, 0, 0, false, IDC_OPTBS_CODE, kCode, "10000005", 5},
      {"sell panel, focus on the price", 1, 1, 1, false, IDC_OPTBS_PRICE, kCents, "10000004", 6},
      {"buy panel, focus on the price", 0, 0, 1, false, IDC_OPTBS_PRICE, kCents, "10000002", 7},
      {"buy panel, focus on its locked quantity: its code", 0, 0, 2, true, IDC_OPTBS_CODE, kCode, "10000001", 2},
      {"sell panel, focus on its locked quantity: its code", 1, 1, 2, true, IDC_OPTBS_CODE, kCode, "10000003", 2},
  };
  // Opened with the focus on the quantity, the setting changed in every case afterwards.
  ChangeParams([](KR_struParamHotKeyTrd& p) { p.firstFocus = 2; });
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(PumpUntil([&] { return dlg->BuyPanel().BasicCount() > 0 && dlg->SellPanel().BasicCount() > 0; }, 15000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeParams([&](KR_struParamHotKeyTrd& p) {
      p.sameContractBothSides = c.linkage;
      p.firstFocus = c.firstFocus;
      p.repeatFocus = 1;
      p.allowBothSides = 1;  // the whole quantity opens: one order of it at the peer
      p.confirmOrder = 0;
      p.autoAmount = 0;
    });
    ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
    ASSERT_TRUE(SendKeyChordTaken(0, c.panel == 1 ? VK_F2 : VK_F1));
    ASSERT_EQ(c.panel, dlg->ActivePanel());
    CKRDialog_OptBS& panel = c.panel == 1 ? dlg->SellPanel() : dlg->BuyPanel();
    const HWND qty = ::GetDlgItem(panel.m_hWnd, IDC_OPTBS_QTY), price = ::GetDlgItem(panel.m_hWnd, IDC_OPTBS_PRICE);
    // The panel holds a contract with its default price (the previous one, or the one the cents are for) and
    // the trader's focus is in its quantity, where an order leaves it.
    ASSERT_TRUE(panel.TakeLinkedCode(c.typed == kCents ? c.code : "10000009"));
    ASSERT_TRUE(PumpUntil([&] { return !panel.FillPending() && Text(price).size() > 2; }, 15000));
    ::SetWindowTextA(qty, "3");
    if (c.lock) {
      ClickButton(::GetDlgItem(panel.m_hWnd, IDC_OPTBS_LOCK));
      ::SetWindowTextA(qty, "2");
      ASSERT_FALSE(IsEnabled(qty));
      ::SetFocus(price);
    } else {
      ::SetFocus(qty);
    }
    ASSERT_EQ(dlg, PickAgain());
    const HWND field = ::GetDlgItem(panel.m_hWnd, c.field);
    EXPECT_EQ(field, ::GetFocus()) << "as the pick returned the focus is on " << FocusText(dlg);
    std::string priceText;
    long long priceValue = 0;
    if (c.typed == kCode) {
      EXPECT_EQ(std::make_pair(0, (int)Text(field).size()), Selection(field)) << "the code selected whole";
      ASSERT_TRUE(TypedPrice(c.code, &priceText, &priceValue));
      ASSERT_TRUE(TypeByHand(std::string(c.code) + "\r"));
      ASSERT_TRUE(EmptyByHand());
      ASSERT_TRUE(TypeByHand(priceText + "\r" + (c.lock ? "" : std::to_string(c.qty) + "\r")));
    } else {
      const std::string shown = Text(price);
      EXPECT_EQ(std::make_pair((int)shown.size() - 2, (int)shown.size()), Selection(price))
          << "the price's last two characters selected: " << shown;
      std::string two;
      ASSERT_TRUE(CentsOver(c.code, shown, panel.Decimals(), &two, &priceText)) << shown;
      priceValue = KrOrderPrice(priceText.c_str(), panel.Decimals());
      ASSERT_TRUE(TypeByHand(two + "\r" + std::to_string(c.qty) + "\r"));
    }
    // Each case's order is read at the peer, whatever an earlier case did: the table tells every state it fails.
    EXPECT_NO_FATAL_FAILURE(ExpectOrder(c.code, c.qty, c.panel == 1 ? 2 : 1, priceValue, "the focus on " + FocusText(dlg)));
  }
}

// The window layer's marks (the first field, the field a pick gives again, the offer's focus, a panel's own
// selection rule) go with the windows that carry them: none is left on the window or its panels at their last
// message.
TEST_F(OkdHotTradeTest, TheLayersFieldMarksGoWithTheWindow) {
  static const char* const kMarks[] = {"KrAfx.FirstField", "KrAfx.NamedField", "KrAfx.OfferFocus", "KrAfx.OwnSelection"};
  static std::vector<std::string> left;
  static std::vector<HWND> watched;
  static AFX_WNDPROC_DONE_HOOK before = nullptr;
  left.clear();
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  ASSERT_EQ(dlg, PickAgain());
  watched = {dlg->m_hWnd, dlg->BuyPanel().m_hWnd, dlg->SellPanel().m_hWnd};
  EXPECT_NE(nullptr, ::GetPropA(dlg->m_hWnd, "KrAfx.NamedField")) << "the window names the field a pick gives";
  EXPECT_NE(nullptr, ::GetPropA(dlg->SellPanel().m_hWnd, "KrAfx.OwnSelection")) << "the panels select by their own rule";
  before = AfxSetWndProcDoneHook([](HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCDESTROY && std::find(watched.begin(), watched.end(), h) != watched.end())
      for (const char* mark : kMarks)
        if (::GetPropA(h, mark) != nullptr) left.push_back(std::string(mark) + " on window " + std::to_string(h == watched[0] ? 0 : 1));
    if (before) before(h, msg, wp, lp);
  });
  const HWND h = dlg->m_hWnd;
  ::DestroyWindow(h);
  AfxSetWndProcDoneHook(before);
  ASSERT_FALSE(::IsWindow(h));
  std::string all;
  for (const std::string& m : left) all += m + "; ";
  EXPECT_TRUE(left.empty()) << all;
}

// Back in the window without a pick (another window forward and back, minimised and restored from the task bar):
// the keys go on where the trader left them, in the field and text he typed, and nothing is written in it (a
// quantity typed stays, whatever default the focus-on-switch field would have taken). The orders reach the peer
// as typed.
TEST_F(OkdHotTradeTest, BackWithoutAPickTheKeysGoOnWhereTheTraderLeftThem) {
  ChangeParams([](KR_struParamHotKeyTrd& p) {
    p.firstFocus = 2;  // the quantity, with a fixed default of 7
    p.repeatFocus = 1;
    p.autoAmount = 1;
    p.fixedAmount = 7;
    p.confirmOrder = 0;
  });
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  CKRDialog_OptBS& buy = dlg->BuyPanel();
  ASSERT_TRUE(PumpUntil([&] { return buy.BasicCount() > 0; }, 15000));
  const HWND code = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_CODE), price = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_PRICE),
             qty = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_QTY);
  struct Way {
    const char* name;
    std::function<bool()> awayAndBack;
  };
  const std::vector<Way> ways = {
      {"another window forward, then this one",
       [&] { return BringToForeground(other_.m_hWnd) && BringToForeground(dlg->m_hWnd); }},
      {"minimised, restored from the task bar",
       [&] {
         dlg->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
         if (!PumpUntil([&] { return dlg->IsIconic() != FALSE; }, 3000)) return false;
         dlg->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
         return PumpUntil([&] { return !dlg->IsIconic(); }, 3000) && BringToForeground(dlg->m_hWnd);
       }},
  };
  const char* codes[] = {"10000001", "10000002"};
  long long n = 2;
  for (size_t i = 0; i < ways.size(); ++i) {
    const Way& w = ways[i];
    SCOPED_TRACE(w.name);
    const char* contract = codes[i];
    std::string typed;
    long long p = 0;
    ASSERT_TRUE(TypedPrice(contract, &typed, &p));
    ::SetFocus(code);
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == code; }, 3000));
    ::SendMessageA(code, EM_SETSEL, 0, -1);
    // In the middle of the price.
    ASSERT_TRUE(TypeByHand(std::string(contract) + "\r"));
    ASSERT_EQ(price, ::GetFocus());
    ASSERT_TRUE(EmptyByHand());
    const std::string first = typed.substr(0, typed.size() - 2), rest = typed.substr(typed.size() - 2);
    ASSERT_TRUE(TypeByHand(first));
    ASSERT_TRUE(w.awayAndBack());
    EXPECT_EQ(price, ::GetFocus()) << "back in the price, not on " << FocusText(dlg);
    EXPECT_EQ(first, Text(price));
    EXPECT_EQ(std::make_pair((int)first.size(), (int)first.size()), Selection(price)) << "the caret where it was";
    ASSERT_TRUE(TypeByHand(rest + "\r"));
    ASSERT_EQ(qty, ::GetFocus());
    // In the quantity, typed over its default.
    ++n;
    ASSERT_TRUE(TypeByHand(std::to_string(n)));
    ASSERT_TRUE(w.awayAndBack());
    EXPECT_EQ(qty, ::GetFocus()) << "back in the quantity, not on " << FocusText(dlg);
    EXPECT_EQ(std::to_string(n), Text(qty)) << "the typed quantity stays";
    ASSERT_TRUE(TypeByHand("\r"));
    ASSERT_NO_FATAL_FAILURE(ExpectOrder(contract, n, 1, p, "the focus on " + FocusText(dlg)));
  }
}

// After an order, the price typed for it gives way to the contract's default price at the panel's next tick, and
// the next order typed (its quantity only) leaves at that price.
TEST_F(OkdHotTradeTest, AfterAnOrderTheNextTickWritesTheDefaultPriceAgain) {
  std::string typed;
  long long p = 0;
  ASSERT_TRUE(TypedPrice("10000001", &typed, &p));
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  CKRDialog_OptBS& buy = dlg->BuyPanel();
  const HWND code = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_CODE), price = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_PRICE),
             qty = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_QTY);
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == code && buy.BasicCount() > 0; }, 15000));
  ASSERT_TRUE(TypeByHand("10000001\r"));
  ASSERT_TRUE(PumpUntil([&] { return !buy.FillPending(); }, 15000));
  ASSERT_NE(KrPriceText(buy.DefaultPrice(), buy.Decimals()), typed) << "the typed price is not the default";
  ASSERT_TRUE(EmptyByHand());
  ASSERT_TRUE(TypeByHand(typed + "\r3\r"));
  ASSERT_NO_FATAL_FAILURE(ExpectOrder("10000001", 3, 1, p, "after the first order"));
  ASSERT_EQ(qty, ::GetFocus());
  ASSERT_TRUE(PumpUntil([&] { return Text(price) != typed; }, 5000)) << "the price stays " << Text(price);
  const std::string shown = Text(price);
  EXPECT_EQ(KrPriceText(buy.DefaultPrice(), buy.Decimals()), shown) << "the contract's default price";
  ASSERT_TRUE(TypeByHand("4\r"));
  ASSERT_NO_FATAL_FAILURE(ExpectOrder("10000001", 4, 1, KrOrderPrice(shown.c_str(), buy.Decimals()), "the next order"));
}

// A digit the quantity's length (3) leaves no room for is refused at the field with the kit's refusal tip, as any
// other refused key: the quantity keeps its three digits and the tip says why.
TEST_F(OkdHotTradeTest, ADigitPastTheQuantitysLengthIsSaidAtTheField) {
  CKRDialog_HotTrade* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  CKRDialog_OptBS& buy = dlg->BuyPanel();
  const HWND code = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_CODE), qty = ::GetDlgItem(buy.m_hWnd, IDC_OPTBS_QTY);
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == code && buy.BasicCount() > 0; }, 15000));
  ASSERT_TRUE(TypeByHand("10000001\r\r"));
  ASSERT_EQ(qty, ::GetFocus());
  ASSERT_TRUE(TypeByHand("100"));
  EXPECT_EQ("", KrEditTipText(qty)) << "nothing refused yet";
  ASSERT_TRUE(TypeByHand("00007"));
  EXPECT_EQ("100", Text(qty));
  EXPECT_EQ("本栏最多3个字符", KrEditTipText(qty)) << "the refused digits are said at the quantity";
}

// The link stalls (no answer of any request comes): the trader types an order and at once the next one, of another
// contract, by hand and without a pick between them. The focus is back in the quantity after the first order, so
// the next code's digits go there: its first three are taken and the rest refused at the field. The Enter after
// them sends nothing from a field that refused keys and says so there, and neither do the price and quantity typed
// on into it; the link resumes: the first order alone reached the peer, once. A pick starts the next order in the
// code, and it leaves exactly as typed.
TEST_F(OkdHotTradeTest, StalledLinkTheNextOrderTypedAtOnceLeavesAsTypedOrIsRefusedAtTheField) {
  std::string price1, price2;
  long long p1 = 0, p2 = 0;
  ASSERT_TRUE(TypedPrice("10000009", &price1, &p1));
  ASSERT_TRUE(TypedPrice("10000001", &price2, &p2));
  CKRDialog_HotTrade* dlg = OpenAtTheCode();
  ASSERT_NE(nullptr, dlg);
  const HWND qty = ::GetDlgItem(dlg->BuyPanel().m_hWnd, IDC_OPTBS_QTY);
  peer_.Hold(KR_PEER_EVERY_FUNCTION);
  const long before = peer_.CountOf(140200);
  ASSERT_TRUE(TypeOrderByHand("10000009", price1, "2"));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == before + 1; }, 15000)) << "the first order left";
  ASSERT_EQ(qty, ::GetFocus()) << "after an order the focus is back in the quantity";
  ASSERT_TRUE(TypeByHand("10000001\r"));
  EXPECT_EQ("本栏有输入未被接受,请核对后重新输入", KrEditTipText(qty)) << "the Enter's refusal said at the quantity";
  ASSERT_TRUE(EmptyByHand());
  ASSERT_TRUE(TypeByHand(price2 + "\r3\r"));
  EXPECT_EQ(qty, ::GetFocus()) << FocusText(dlg);
  peer_.Release(KR_PEER_EVERY_FUNCTION);
  ASSERT_NO_FATAL_FAILURE(ExpectOrder("10000009", 2, 1, p1, "the first order"));
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind any other order";
  auto books = [&] {
    KR_PeerBooks b;
    peer_.ReadBooks("10000003", &b);
    std::string t;
    for (const KR_PeerOrderInfo& o : b.orders) t += " " + o.code + " x" + std::to_string(o.quantity);
    return t;
  };
  EXPECT_EQ(" 10000009 x2", books()) << "orders nobody typed";

  // Picked again, still stalled: the next order starts in the code and leaves as typed.
  peer_.Hold(KR_PEER_EVERY_FUNCTION);
  ASSERT_NE(nullptr, PickAgain());
  ASSERT_TRUE(TypeOrderByHand("10000001", price2, "3"));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == before + 2; }, 15000)) << "the picked order left";
  peer_.Release(KR_PEER_EVERY_FUNCTION);
  ASSERT_NO_FATAL_FAILURE(ExpectOrder("10000001", 3, 1, p2, "the order after the pick"));
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind any other order";
  EXPECT_EQ(" 10000009 x2 10000001 x3", books());
}

}  // namespace okdhottradetest
