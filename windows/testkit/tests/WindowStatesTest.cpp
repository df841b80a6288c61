// The order windows by the states a trader leaves them in (KrWindowStates.h): each window opened as its menu opens
// it, through the hub, and walked through the table's states in turn; in each state one order is typed by hand into
// whatever has the focus and read at the peer (code, side, price and quantity; a lock by the shares locked). A
// state the window cannot be in is said with its reason. Each cell's order is the only new one: an order a cell
// sent beyond it is found by the next cell, whose own order is a later request on the same link.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "KrAfxFields.h"
#include "KrFirstFocus.h"
#include "KrHubWindow.h"
#include "KrPostedHeads.h"
#include "KrPeerBooksTest.h"
#include "GridCtrl.h"
#include "KrShellWidgets.h"
#include "KrStockPartTest.h"
#include "KrTradeFrame.h"
#include "KrWindowStates.h"
#include "KrWindowHub.h"
#include "TradeInline.h"
#include "KrWidgetKit.h"
#include "TradeRecComboMargin.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockStatement.h"

namespace windowstatestest {

std::string ClassOf(HWND h) {
  char cls[64] = {};
  if (h) ::GetClassNameA(h, cls, sizeof cls);
  return cls;
}

// Where the focus is (class and id up to the top window) and what the foreground is, for messages.
std::string FocusText() {
  std::string text = "focus:";
  HWND f = ::GetFocus();
  for (HWND h = f; h != nullptr; h = ::GetParent(h)) {
    text += " " + ClassOf(h) + "#" + std::to_string(::GetDlgCtrlID(h));
    if (!(::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) break;
  }
  char caption[128] = {};
  ::GetWindowTextA(::GetForegroundWindow(), caption, sizeof caption);
  text += std::string("; foreground \"") + caption + "\"";
  if (AfxPendingFirstField(::GetForegroundWindow()) != nullptr) text += " (its first field still waits)";
  return text;
}

// The hub's pick of an open window, as its menu makes it; a window that opens once per identity (the ladder of a
// contract, whose menu opens another ladder) is picked by its own identity, as 品种选择's double click on its
// contract brings it forward.
int PickFromHub(int group, int wndId, HWND window) {
  __int64 instance = 0;
  void* list = nullptr;
  int count = 0;
  if (window && KR_GetWnd(-1, group, wndId, list, count) == 0 && list) {
    const KR_struOpenWnd* rows = static_cast<const KR_struOpenWnd*>(list);
    for (int i = 0; i < count; ++i)
      if (rows[i].wnd && rows[i].wnd->m_hWnd == window) instance = rows[i].instance;
    delete[] static_cast<KR_struOpenWnd*>(list);
  }
  RECT at = {40, 40, 0, 0};
  return KR_ActivaWnd(instance, group, wndId, at);
}

// A shown dialog window of this thread (a system message box, a dialog box) of any caption, or null.
HWND AnyShownBox() {
  HWND found = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND h, LPARAM p) -> BOOL {
        if (!::IsWindowVisible(h) || ClassOf(h) != "#32770") return TRUE;
        *reinterpret_cast<HWND*>(p) = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The window's shown control of this id: the one beside the focus (in the same panel) when there is one, else
// the first shown.
HWND ShownField(HWND top, int id) {
  for (HWND f = ::GetFocus(); f != nullptr && f != top && ::IsChild(top, f); f = ::GetParent(f)) {
    HWND beside = ::GetDlgItem(::GetParent(f), id);
    if (beside && ::IsWindowVisible(beside)) return beside;
  }
  struct Find {
    int id;
    HWND found;
  } find = {id, nullptr};
  ::EnumChildWindows(
      top,
      [](HWND h, LPARAM p) -> BOOL {
        Find& f = *reinterpret_cast<Find*>(p);
        if (::GetDlgCtrlID(h) != f.id || !::IsWindowVisible(h)) return TRUE;
        f.found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// The boxes of the orders: answered yes at once, as the trader would, except the one a cell keeps open. That one
// shows for real, and from a timer of this thread (it runs in the box's own loop) the trader goes to another
// window, picks the order window again from its menu, and answers the box with Enter once it is in front.
struct Boxes {
  static Boxes& Of() {
    static Boxes b;
    return b;
  }
  AFX_MODAL_ANSWERER prev = nullptr;
  AFX_MODAL_SHOWN_HOOK prevShown = nullptr;
  std::vector<std::string> seen;  // caption: text, every box asked
  // The box kept open and the trader's steps around it.
  bool keepNext = false;
  HWND other = nullptr;
  int group = 0, wndId = 0;
  HWND window = nullptr;  // the order window
  std::string caption;
  HWND box = nullptr;
  int stage = 0;
  ULONGLONG since = 0;
  UINT_PTR timer = 0;
  bool done = false;
  std::string fault;
  // The box held open (another window's question, KR_STATE_OTHER_BOX): shown for real and left to its own loop
  // until the cell answers it.
  bool holdNext = false;
  std::string heldCaption;
  UINT heldType = 0;
  bool heldDialog = false;
  HWND heldBox = nullptr;
  // The box of pairs a {pair:L:C} opens: the row whose column shows the code double-clicked from a timer of its
  // own loop, as the trader's hand does.
  std::string pairCode;
  int pairColumn = -1;
  HWND pairBox = nullptr;
  UINT_PTR pairTimer = 0;
  ULONGLONG pairSince = 0;
  std::string pairFault;

  static BOOL Answer(const AFX_MODAL_REQUEST* r, INT_PTR* result) {
    Boxes& b = Of();
    if (r->nKind == AFX_MODAL_MENU) return b.prev ? b.prev(r, result) : FALSE;
    b.seen.push_back(std::string(r->lpszCaption ? r->lpszCaption : "") + ": " + (r->lpszText ? r->lpszText : ""));
    if (b.holdNext) {
      b.holdNext = false;
      b.heldCaption = r->lpszCaption ? r->lpszCaption : "";
      b.heldType = r->nType;
      b.heldDialog = r->nKind != AFX_MODAL_MESSAGEBOX;
      return FALSE;  // shown for real
    }
    if (b.keepNext) {
      b.keepNext = false;
      b.caption = r->lpszCaption ? r->lpszCaption : "";
      std::printf("kept open: kind %d \"%s\" %s\n", r->nKind, b.caption.c_str(), r->lpszText ? r->lpszText : "");
      std::fflush(stdout);
      b.box = nullptr;
      b.stage = 0;
      b.since = ::GetTickCount64();
      b.timer = ::SetTimer(nullptr, 0, 30, &Tick);
      return FALSE;  // shown for real
    }
    if (r->nKind == AFX_MODAL_MESSAGEBOX) {
      const UINT type = r->nType & MB_TYPEMASK;
      *result = type == MB_YESNO || type == MB_YESNOCANCEL ? IDYES : IDOK;
      return TRUE;
    }
    return FALSE;  // a dialog: answered once shown
  }
  static void Shown(CWnd* dlg) {
    Boxes& b = Of();
    if (!b.pairCode.empty() && b.pairBox == nullptr && ListOf(dlg->m_hWnd) != nullptr) {
      b.pairBox = dlg->m_hWnd;
      b.pairSince = ::GetTickCount64();
      b.pairTimer = ::SetTimer(nullptr, 0, 30, &PairTick);
      return;
    }
    if (b.heldDialog && b.heldBox == nullptr) {  // the box held open
      b.heldBox = dlg->m_hWnd;
      return;
    }
    if (b.timer != 0 && !b.done && b.box == nullptr) {  // the box kept open (a dialog names itself once up)
      b.box = dlg->m_hWnd;
      return;
    }
    ::PostMessageA(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dlg->m_hWnd, IDOK));
  }
  // The first list of the widget kit's list class under a window, or null.
  static CKR_Com_ListCtrl* ListOf(HWND top) {
    CKR_Com_ListCtrl* found = nullptr;
    ::EnumChildWindows(
        top,
        [](HWND h, LPARAM p) -> BOOL {
          auto* list = dynamic_cast<CKR_Com_ListCtrl*>(CWnd::FromHandlePermanent(h));
          if (list == nullptr) return TRUE;
          *reinterpret_cast<CKR_Com_ListCtrl**>(p) = list;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  static void CALLBACK PairTick(HWND, UINT, UINT_PTR, DWORD) {
    Boxes& b = Of();
    if (b.pairTimer == 0) return;
    CKR_Com_ListCtrl* list = ::IsWindow(b.pairBox) ? ListOf(b.pairBox) : nullptr;
    int row = -1;
    for (int r = 0; list && r < list->GetListItems(); ++r)
      if (std::string((LPCSTR)list->GetCellText(r, b.pairColumn)) == b.pairCode) row = r;
    RECT rc = {};
    if (row < 0 || !list->GetItemRect(row, &rc, LVIR_BOUNDS)) {
      if (::GetTickCount64() - b.pairSince < 10000) return;
      b.pairFault = "the box of pairs shows no pair of " + b.pairCode;
      if (::IsWindow(b.pairBox)) ::PostMessageA(b.pairBox, WM_COMMAND, IDCANCEL, 0);
    } else {
      POINT at = {rc.left + 40, (rc.top + rc.bottom) / 2};
      ::ClientToScreen(list->m_hWnd, &at);
      if (!KrWindowTest::SendClick(at) || !KrWindowTest::SendClick(at)) b.pairFault = "the double click was not taken";
    }
    ::KillTimer(nullptr, b.pairTimer);
    b.pairTimer = 0;
  }

  // The box held open while it is shown, or null.
  HWND Held() {
    if (heldBox == nullptr && !heldDialog && !heldCaption.empty()) heldBox = KrWindowTest::ShownBox(heldCaption.c_str());
    return heldBox && ::IsWindow(heldBox) && ::IsWindowVisible(heldBox) ? heldBox : nullptr;
  }
  // The held box answered by its no (Cancel, or No for a yes-no question): the other window's order stays.
  void AnswerHeld() {
    const UINT type = heldType & MB_TYPEMASK;
    const WPARAM no = !heldDialog && type == MB_YESNO ? IDNO : IDCANCEL;
    if (HWND box = Held()) ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(no, BN_CLICKED), 0);
  }

  // Ends the steps: the box, when still up, answered by its OK (then ended, then destroyed, should it stay).
  void Finish(const std::string& why) {
    if (!why.empty() && fault.empty()) fault = why;
    if (box && ::IsWindow(box)) ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    stage = 9;
    since = ::GetTickCount64();
  }
  void Stop() {
    if (timer) ::KillTimer(nullptr, timer);
    timer = 0;
    done = true;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Boxes& b = Of();
    if (b.done || b.timer == 0) return;
    const ULONGLONG waited = ::GetTickCount64() - b.since;
    auto next = [&](int stage) {
      b.stage = stage;
      b.since = ::GetTickCount64();
    };
    switch (b.stage) {
      case 0:  // the box up: the trader goes to another window
        if (b.box != nullptr || (b.box = KrWindowTest::ShownBox(b.caption.c_str())) != nullptr) {
          ::SetForegroundWindow(b.other);
          next(1);
        } else if (waited > 10000) {
          b.box = AnyShownBox();
          b.Finish("the box \"" + b.caption + "\" was never shown");
        }
        break;
      case 1:  // and picks the order window again from its menu
        if (::GetForegroundWindow() == b.other || waited > 3000) {
          PickFromHub(b.group, b.wndId, b.window);
          next(2);
        }
        break;
      case 2:  // the box comes forward with the keys; Enter answers it
        if (::GetForegroundWindow() == b.box && ::IsWindowVisible(b.box)) {
          KrWindowTest::SendKeyChord(0, VK_RETURN);
          next(3);
        } else if (waited > 3000) {
          b.Finish("picked again, the box \"" + b.caption + "\" is not in front with the keys (" + FocusText() + ")");
        }
        break;
      case 3:
        if (!::IsWindow(b.box) || !::IsWindowVisible(b.box))
          b.Stop();
        else if (waited > 3000)
          b.Finish("Enter did not answer the box \"" + b.caption + "\"");
        break;
      default:  // closing
        if (b.box == nullptr) b.box = KrWindowTest::ShownBox(b.caption.c_str());
        if (b.box == nullptr || !::IsWindow(b.box) || !::IsWindowVisible(b.box) || waited > 6000)
          b.Stop();
        else if (waited > 4000)
          ::DestroyWindow(b.box);
        else if (waited > 2000)
          ::EndDialog(b.box, IDOK);
        break;
    }
  }
};

// The trader's other window: a field he types into, which keeps the focus whenever the window is activated again
// (as a dialog gives it back its last field), however late the system's activation comes.
class OtherWindow : public CWnd {
 public:
  HWND field = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SETFOCUS && field != nullptr && ::IsWindow(field)) {
      ::SetFocus(field);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A state the window can be in that the walk has no way to reach yet.
const char kNotWalked[] = "not walked: the table has no way to reach the state yet";

class WindowStatesTest : public KrStockPartTest, public ::testing::WithParamInterface<size_t> {
 protected:
  static const KrStateWindow& Row() { return KrStateWindows()[GetParam()]; }
  // The row whose order keys are typed: the walked window's, or the other window's whose box a cell opens.
  const KrStateWindow& TypingRow() const { return typing_ ? *typing_ : Row(); }

  // A combination row combines the option account's long call and the short call two strikes higher; every
  // other row holds enough of the call 行权 exercises for one exercise in each of its cells.
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    KrStockPartTest::ConfigurePeer(cfg);
    if (Row().kind == KR_STATE_COMBINATION)
      SetHoldings(cfg, "10000003", {{"10000007", '0', 100, 1000}, {"10000011", '1', 100, 900}});
    else
      SetHoldings(cfg, "10000003", {{"10000009", '0', 40, 1000}, {"10000012", '1', 5, 700}});
  }

  std::string Plugins() override {
    std::string list;
    std::set<std::string> seen;
    for (const KrStateWindow& w : KrStateWindows())
      if (const KrFirstField* f = KrFirstFieldOf(w.wndId))
        if (seen.insert(f->library).second) list += std::string(f->library) + "\n";
    return list;
  }


  void SetUp() override {
    KrStockPartTest::SetUp();
    if (HasFatalFailure() || Row().keys == nullptr) return;
    first_ = KrFirstFieldOf(Row().wndId);
    ASSERT_NE(nullptr, first_) << Row().name << " has no row in the first-focus table";
    // 普通交易's edition file, in a folder of the test's own.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string folder = name;
    for (char& c : folder)
      if (c == '/') c = '_';
    // The answer tips on for a window whose answer is told by a box.
    if (Row().told != nullptr) {
      CString config;
      ASSERT_EQ(0, KR_OnGetConfigPath(config));
      ASSERT_TRUE(::WritePrivateProfileStringA("SYSTEM", "OrderSuccessTip", "1",
                                               KrPathJoin(std::string((LPCSTR)config), "UserConfig.ini").c_str()));
    }
    // Shares the shares page moves from the ordinary centre, beyond what the walk moves.
    if (Row().kind == KR_STATE_SHARES)
      for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(peer_.SetCentrePosition(account_.c_str(), 0, Row().codes[i], 100000));
    editionHome_ = FreshTempFolder("kr_states_edition_" + folder, {"config"});
    ASSERT_TRUE(KrHubHome::WriteFile(KrPathJoin(editionHome_, "config", "userconfig.ini"),
                                     "[TAMBERVER]\nTamberver=" + std::to_string(Row().edition) + "\n"));
    CKRDialog_StockTrade::SetEditionFolder(editionHome_.c_str());
    ASSERT_TRUE(other_.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), "其他窗口",
                                WS_POPUP | WS_VISIBLE, 1300, 820, 200, 80, nullptr, nullptr, nullptr));
    // A field of the other window the trader types into while an answer comes.
    otherEdit_ = ::CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 8, 8, 184, 26,
                                   other_.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(100)), nullptr, nullptr);
    ASSERT_NE(nullptr, otherEdit_);
    other_.field = otherEdit_;
    Boxes& b = Boxes::Of();
    b = Boxes();
    b.other = other_.m_hWnd;
    b.group = first_->group;
    b.wndId = first_->wndId;
    b.prev = AfxSetModalAnswerer(&Boxes::Answer);
    b.prevShown = AfxSetModalShownHook(&Boxes::Shown);
  }

  void TearDown() override {
    Boxes& b = Boxes::Of();
    if (b.timer) b.Stop();
    if (first_ && (b.prev || b.prevShown)) {
      AfxSetModalAnswerer(b.prev);
      AfxSetModalShownHook(b.prevShown);
    }
    if (first_) CloseHubWindows(first_->group, first_->wndId);
    CString config;
    if (first_ && Row().told != nullptr && KR_OnGetConfigPath(config) == 0)  // the tips off again, as shipped
      ::WritePrivateProfileStringA("SYSTEM", "OrderSuccessTip", nullptr,
                                   KrPathJoin(std::string((LPCSTR)config), "UserConfig.ini").c_str());
    if (other_.m_hWnd) other_.DestroyWindow();
    CKRDialog_StockTrade::SetEditionFolder(nullptr);
    KrStockPartTest::TearDown();
  }

  // The account the window's orders go to.
  std::string Account() const {
    return Row().kind == KR_STATE_STOCK_ORDER || Row().kind == KR_STATE_TRANSFER || Row().kind == KR_STATE_SHARES ||
                   Row().kind == KR_STATE_BASKET
               ? account_
               : std::string("10000003");
  }

  // Opens the window as its menu does and waits until it is the active window; null on failure.
  CWnd* Open() {
    CWnd* w = KrOpenHubWindow<CWnd>(first_->group, first_->wndId, {40, 40, 0, 0});
    if (w && !PumpUntil([&] { return ::GetActiveWindow() == w->m_hWnd; }, 5000)) return nullptr;
    return w;
  }

  // Another window takes the foreground; the window is picked again from its menu and is the active window.
  std::string PickAgain(CWnd* w) {
    if (!BringToForeground(other_.m_hWnd)) return "the other window did not come forward; " + FocusText();
    if (PickFromHub(first_->group, first_->wndId, w->m_hWnd) != 0) return "picked again: the hub did not pick it";
    void* list = nullptr;
    int count = 0;
    bool open = false;
    if (KR_GetWnd(-1, first_->group, first_->wndId, list, count) == 0 && list) {
      for (int i = 0; i < count; ++i) open = open || static_cast<KR_struOpenWnd*>(list)[i].wnd == w;
      delete[] static_cast<KR_struOpenWnd*>(list);
    }
    if (!open || count != 1) return "picked again: another window";
    if (!PumpUntil([&] { return ::GetActiveWindow() == w->m_hWnd; }, 5000))
      return "picked again, not the active window; " + FocusText();
    return "";
  }

  // The contract's price as the window takes it: its lower limit, so that the order rests.
  std::string PriceOf(const std::string& code, long long* price) const {
    KR_PeerQuote q = {};
    if (!peer_.Quote(code.c_str(), &q)) return "";
    *price = q.lower;
    char text[32];
    if (TypingRow().kind == KR_STATE_STOCK_ORDER)  // a fund's price has three decimals, a share's two
      std::snprintf(text, sizeof text, code[0] == '5' ? "%.3f" : "%.2f", double(q.lower) / 10000.0);
    else
      std::snprintf(text, sizeof text, "%.4f", double(q.lower) / 10000.0);
    return text;
  }

  long long Locked(const std::string& code) const {
    for (const auto& l : KrPeerBooksOf(peer_, "10000003").locked)
      if (l.first == code) return l.second;
    return 0;
  }

  // The order to type and what the peer is to hold of it.
  struct Order {
    std::string code, qty;
    int side = 1;
    long long price = 0;  // 0: the window's own (a stock window that follows the market)
  };

  // What the peer holds before an order.
  struct Before {
    std::vector<std::string> known;
    long long locked = 0;
    long requests = 0;
    long upTo = 0;  // when set, the requests read end before this one (a later order's are not this one's)
    size_t boxes = 0;
  };
  Before Mark() const {
    Before b;
    b.boxes = Boxes::Of().seen.size();
    b.known = verified_;
    if (Row().kind == KR_STATE_LOCK) b.locked = Locked("510050");
    const bool counted = Row().kind == KR_STATE_LOCK || Row().kind == KR_STATE_TRANSFER ||
                         Row().kind == KR_STATE_SHARES || Row().kind == KR_STATE_BASKET ||
                         Row().kind == KR_STATE_COMBINATION;
    if (Row().function) b.requests = counted ? verifiedRequests_ : peer_.CountOf(Row().function);
    return b;
  }

  // Types the window's order keys by hand (KrStateWindow::keys). midway, when given, runs once after the code
  // (and the Enter after it, or the contract taken from the list): the trader's pause in the middle of an order.
  // The failure, or "".
  std::string TypeOrder(CWnd* w, Order& order, const std::function<std::string()>& midway = nullptr) {
    const KrStateWindow& row = TypingRow();
    const std::string keys = row.keys;
    std::string plain;
    bool codeTyped = false, midwayRan = !midway;
    auto flush = [&]() -> std::string {
      if (plain.empty()) return "";
      const std::string text = plain;
      plain.clear();
      if (!TypeByHand(text)) return "the keys \"" + text + "\" were not taken";
      return "";
    };
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] != '{') {
        plain += keys[i];
        if (keys[i] == '\r' && codeTyped && !midwayRan) {
          std::string f = flush();
          if (!f.empty()) return f;
          midwayRan = true;
          if (!(f = midway()).empty()) return f;
        }
        continue;
      }
      const size_t end = keys.find('}', i);
      const std::string token = keys.substr(i + 1, end - i - 1);
      i = end;
      std::string f = flush();
      if (!f.empty()) return f;
      if ((codeTyped || token == "send") && !midwayRan) {
        midwayRan = true;
        if (!(f = midway()).empty()) return f;
      }
      if (!(f = Token(w, order, token, codeTyped)).empty()) return f;
    }
    return flush();
  }

  // One token of a window's order keys (KrStateWindow::keys, without its braces) done as the trader does it; codeTyped
  // set once the contract is in. The failure, or "".
  std::string Token(CWnd* w, Order& order, const std::string& token, bool& codeTyped) {
    const KrStateWindow& row = TypingRow();
    auto fail = [&](const std::string& what) { return what + "; " + FocusText(); };
    std::string f;
    if (token == "code") {
      if (!TypeByHand(order.code)) return "the code's keys were not taken";
      codeTyped = true;
    } else if (token == "price" || token == "price?") {
      if (token == "price?") {
        // The code's Enter handled; the price takes a typed one when it has the focus.
        const HWND price = ShownField(w->m_hWnd, row.price);
        PumpUntil([&] { return ::GetFocus() != ShownField(w->m_hWnd, row.code); }, 3000);
        if (price == nullptr || ::GetFocus() != price) return "";
      }
      const std::string text = PriceOf(order.code, &order.price);
      if (text.empty()) return "no quote of " + order.code + " at the peer";
      if (!TypeByHand(token == "price?" ? text + "\r" : text)) return "the price's keys were not taken";
    } else if (token == "qty") {
      if (!TypeByHand(order.qty)) return "the quantity's keys were not taken";
    } else if (token == "empty") {
      if (!TypeByHand(std::vector<Chord>{{0, VK_END}, {MOD_SHIFT, VK_HOME}, {0, VK_DELETE}}))
        return "End, Shift+Home, Delete were not taken";
    } else if (token == "autoprice") {
      const HWND price = ShownField(w->m_hWnd, row.price);
      if (price == nullptr || !PumpUntil([&] { return TextOf(price).GetLength() > 0; }, 10000))
        return fail("the window put no price from " + order.code + "'s quotes (its code field shows \"" +
                    std::string((LPCSTR)TextOf(ShownField(w->m_hWnd, row.code))) + "\")");
    } else if (token == "toqty") {
      for (int press = 0; press < 4 && ::GetDlgCtrlID(::GetFocus()) != row.qty; ++press) {
        const HWND at = ::GetFocus();
        if (!SendKeyChordTaken(0, VK_RETURN)) return "an Enter was not taken";
        PumpUntil([&] { return ::GetFocus() != at; }, 3000);
      }
      if (::GetDlgCtrlID(::GetFocus()) != row.qty) return fail("Enter did not walk to the quantity");
    } else if (token == "F1") {
      const HWND price = ShownField(w->m_hWnd, row.price);
      bool priced = false;
      for (int press = 0; press < 10 && !priced; ++press) {
        if (!SendKeyChordTaken(0, VK_F1)) return "F1 was not taken";
        priced = price != nullptr && PumpUntil([&] { return TextOf(price).GetLength() > 0; }, 1000);
      }
      if (!priced) return fail("F1 put no price");
    } else if (token.rfind("click:", 0) == 0) {
      const HWND field = ShownField(w->m_hWnd, std::atoi(token.c_str() + 6));
      if (field == nullptr) return fail("no field " + token.substr(6) + " shown");
      RECT rc;
      ::GetWindowRect(field, &rc);
      // A second press on the spot of the one before, within the double-click time, is read as a double click,
      // and an edit takes a double click as a word selection in a field it takes as already focused, not as a
      // click into it. This hand is quicker than a trader's (an order and a pick between two clicks may take
      // less than that time), so its click falls beside the one before, as a hand's would.
      POINT at = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
      const int besideX = ::GetSystemMetrics(SM_CXDOUBLECLK) + 1;
      if (std::abs(at.x - lastClick_.x) < besideX && std::abs(at.y - lastClick_.y) < ::GetSystemMetrics(SM_CYDOUBLECLK))
        at.x = lastClick_.x + (lastClick_.x + besideX < rc.right ? besideX : -besideX);
      lastClick_ = at;
      // A field may hold the edit that takes the focus (a combo box's).
      if (!SendClick(at) || !PumpUntil([&] { return ::GetFocus() == field || ::IsChild(field, ::GetFocus()); }, 3000))
        return fail("the click did not focus field " + token.substr(6));
    } else if (token == "paste") {
      // The code pasted by Ctrl+V into the field with the focus; the window shows it in its code field (in its
      // own form: the ladder shows the trade code of the number pasted).
      const HWND field = ShownField(w->m_hWnd, row.code);
      const std::string before = field ? std::string((LPCSTR)TextOf(field)) : "";
      if (!PutOnClipboard(w->m_hWnd, order.code.c_str()) || !SendKeyChordTaken(MOD_CONTROL, 'V'))
        return fail("the paste of " + order.code + " was not taken");
      if (!PumpUntil([&] { return field && std::string((LPCSTR)TextOf(field)) != before; }, 10000))
        return fail("the code field did not take the pasted " + order.code);
      codeTyped = true;
    } else if (token == "end") {
      if (!SendKeyChordTaken(0, VK_END)) return "End was not taken";
    } else if (token.rfind("bottom:", 0) == 0) {
      if (!(f = ClickBottomRow(w->m_hWnd, token.substr(7), &order.price)).empty()) return fail(f);
    } else if (token.rfind("tick:", 0) == 0) {
      const HWND box = ShownField(w->m_hWnd, std::atoi(token.c_str() + 5));
      if (box == nullptr) return fail("no check box " + token.substr(5) + " shown");
      if (::SendMessageA(box, BM_GETCHECK, 0, 0) != BST_CHECKED) {
        RECT rc;
        ::GetWindowRect(box, &rc);
        if (!SendClick({rc.left + 6, (rc.top + rc.bottom) / 2}) ||
            !PumpUntil([&] { return ::SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3000))
          return fail("the click did not tick " + token.substr(5));
      }
    } else if (token.rfind("pair:", 0) == 0) {
      if (!(f = PickPair(w->m_hWnd, token.substr(5), order.code)).empty()) return fail(f);
      codeTyped = true;
    } else if (token.rfind("tab:", 0) == 0) {
      if (!(f = ClickTab(w->m_hWnd, std::atoi(token.c_str() + 4))).empty()) return fail(f);
    } else if (token.rfind("row:", 0) == 0) {
      const HWND list = ShownField(w->m_hWnd, std::atoi(token.c_str() + 4));
      if (list == nullptr) return fail("no list " + token.substr(4) + " shown");
      RECT rc;
      ::GetWindowRect(list, &rc);
      const POINT firstRow = {rc.left + 40, rc.top + 30};  // under the head row
      bool taken = false;
      for (int tries = 0; tries < 10 && !taken; ++tries) {
        if (!SendClick(firstRow) || !SendClick(firstRow)) return "the double click was not taken";
        taken = PumpUntil(
            [&] {
              const HWND code = ShownField(w->m_hWnd, row.code);
              return code && std::string((LPCSTR)TextOf(code)) == order.code;
            },
            2000);
      }
      if (!taken) return fail("the list's first row did not fill the form with " + order.code);
      codeTyped = true;
    } else if (token == "send") {
      const HWND send = ShownField(w->m_hWnd, row.send);
      if (send == nullptr) return fail("no send button " + std::to_string(row.send) + " shown");
      RECT rc;
      ::GetWindowRect(send, &rc);
      const POINT at = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
      if (!(clicksTaken_ ? SendClickTaken(send, at) : SendClick(at))) return "the click was not taken";
    }
    return "";
  }

  // A click in the column of the price row the trader sees at the bottom of the window's grid (the row's price
  // field, Row().price): "CLICK:PRICE" names the column clicked and the column of the row's price, which the
  // order is to carry. The failure, or "".
  std::string ClickBottomRow(HWND top, const std::string& columns, long long* price) {
    const int clickCol = std::atoi(columns.c_str());
    const size_t colon = columns.find(':');
    const int priceCol = colon == std::string::npos ? clickCol : std::atoi(columns.c_str() + colon + 1);
    const HWND h = ShownField(top, TypingRow().price);
    CGridCtrl* g = h ? dynamic_cast<CGridCtrl*>(CWnd::FromHandlePermanent(h)) : nullptr;
    if (g == nullptr) return "no grid " + std::to_string(Row().price) + " shown";
    // The row under the bottom edge of the grid's client area, as the trader sees it there once End has
    // scrolled the ladder to its last row.
    int row = -1;
    POINT at = {};
    if (!PumpUntil(
            [&] {
              CRect client;
              g->GetClientRect(&client);
              for (int y = client.bottom - 1; y > client.top; --y) {
                const CCellID c = g->GetCellFromPt(CPoint(client.left + 1, y));
                if (c.row < g->GetFixedRowCount()) continue;
                CRect cell, shown;
                if (c.row != g->GetRowCount() - 1 || !g->GetCellRect(c.row, clickCol, &cell) ||
                    !shown.IntersectRect(&cell, &client))
                  return false;
                row = c.row;
                at = shown.CenterPoint();
                ::ClientToScreen(g->m_hWnd, &at);
                return true;
              }
              return false;
            },
            5000))
      return "the grid does not show its last row at its bottom";
    const std::string text = (LPCSTR)g->GetItemText(row, priceCol);
    if (text.empty()) return "the bottom row shows no price";
    *price = std::llround(std::atof(text.c_str()) * 10000.0);
    if (!SendClick(at)) return "the click on the bottom row was not taken";
    return "";
  }

  // A click on a link ("L:C": its id) and the pair whose column C shows the code chosen in the box of pairs it
  // opens (Boxes::PairTick); the box closed with the pair taken. The failure, or "".
  std::string PickPair(HWND top, const std::string& link, const std::string& code) {
    const HWND h = ShownField(top, std::atoi(link.c_str()));
    const size_t colon = link.find(':');
    if (h == nullptr || colon == std::string::npos) return "no link " + link + " shown";
    Boxes& b = Boxes::Of();
    b.pairCode = code;
    b.pairColumn = std::atoi(link.c_str() + colon + 1);
    b.pairBox = nullptr;
    b.pairFault.clear();
    RECT rc;
    ::GetWindowRect(h, &rc);
    std::string f;
    if (!SendClick({rc.left + 8, (rc.top + rc.bottom) / 2}))
      f = "the click on the link was not taken";
    else if (!PumpUntil([&] { return b.pairBox != nullptr && b.pairTimer == 0 && !::IsWindow(b.pairBox); }, 15000))
      f = b.pairBox == nullptr ? "the link opened no box of pairs" : "the box of pairs did not close with the pair";
    else if (!b.pairFault.empty())
      f = b.pairFault;
    if (b.pairTimer) ::KillTimer(nullptr, b.pairTimer);
    b.pairTimer = 0;
    b.pairCode.clear();
    return f;
  }

  // A click on the index-th tab of the window's tab strip, as the trader clicks it, until its page is the one shown.
  // The failure, or "".
  std::string ClickTab(HWND top, int index) {
    CCoolTabCtrl* strip = nullptr;
    for (HWND h = ::GetWindow(top, GW_CHILD); h != nullptr && strip == nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
      strip = dynamic_cast<CCoolTabCtrl*>(CWnd::FromHandlePermanent(h));
    if (strip == nullptr || index >= strip->GetPageCount()) return "no tab " + std::to_string(index) + " in a strip";
    if (strip->GetActiveIndex() == index) return "";
    RECT rc = strip->GetItem(index)->rc;
    ::MapWindowPoints(strip->m_hWnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    if (!SendClick({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2})) return "the click on the tab was not taken";
    if (!PumpUntil([&] { return strip->GetActiveIndex() == index; }, 3000))
      return "the click on tab " + std::to_string(index) + " did not show its page";
    return "";
  }

  // Waits for a request of the row's function beyond those before; the requests sent since and the rows of the
  // first of them. Whether one came.
  template <class Rec>
  bool Requested(const Before& before, std::vector<Rec>* rows, long* sent) {
    if (!PumpUntil([&] { return peer_.CountOf(Row().function) > before.requests; }, 15000)) return false;
    *sent = (before.upTo ? before.upTo : peer_.CountOf(Row().function)) - before.requests;
    *rows = LoggedRows<Rec>(Row().function, static_cast<int>(before.requests));
    return true;
  }

  // A basket at the peer: one request since before, its rows each constituent's order of the typed side, in
  // quantities of the typed units (each constituent's quantity per unit as the first basket read gives it), and
  // the orders at the peer exactly those rows. The failure, or "".
  std::string BasketAtThePeer(const Before& before, const Order& order) {
    const int function = Row().function;
    std::vector<CKRStockReqFun0200> rows;
    long sent = 0;
    if (!Requested(before, &rows, &sent)) return "no basket at the peer; " + FocusText();
    std::vector<KR_PeerOrderInfo> placed;
    PumpUntil([&] { return (placed = KrPeerNewOrders(peer_, Account(), before.known)).size() >= rows.size(); }, 15000);
    const long long units = std::atoll(order.qty.c_str());
    std::ostringstream out;
    out << "typed a basket of " << units << " units of " << order.code << "; the peer got " << sent << " requests:";
    // Orders of a later basket may be at the peer too when the requests read end before it.
    bool exact = sent == 1 && !rows.empty() && units > 0 &&
                 (before.upTo ? placed.size() >= rows.size() : placed.size() == rows.size());
    std::vector<std::string> matched;
    std::set<std::string> codes;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string code(rows[i].szSecCode, strnlen(rows[i].szSecCode, sizeof rows[i].szSecCode));
      out << " [" << (rows[i].nTradeType == 1 ? "buy " : "type " + std::to_string(rows[i].nTradeType) + " ")
          << rows[i].llQuantity << " of " << code << " at " << rows[i].llPrice << "]";
      exact = exact && codes.insert(code).second && rows[i].nTradeType == order.side && rows[i].llPrice > 0 &&
              rows[i].llQuantity > 0 && rows[i].llQuantity % units == 0;
      if (!exact) continue;
      auto unit = perUnit_.emplace(code, rows[i].llQuantity / units).first;
      exact = rows[i].llQuantity == unit->second * units;
      bool atThePeer = false;
      for (const KR_PeerOrderInfo& p : placed)
        if (!atThePeer && p.code == code && p.quantity == rows[i].llQuantity && p.tradeType == order.side) {
          atThePeer = true;
          matched.push_back(p.orderNo);
        }
      exact = exact && atThePeer;
    }
    if (!perUnit_.empty() && perUnit_.size() != codes.size()) exact = false;  // every constituent each time
    out << "; orders at the peer " << placed.size();
    if (!exact) return out.str();
    verified_.insert(verified_.end(), matched.begin(), matched.end());
    verifiedRequests_ = peer_.CountOf(function);
    return "";
  }

  // Waits for the order at the peer and reads it: the only new order (or lock) since before, of the typed code,
  // side, price and quantity. The failure, or "".
  std::string AtThePeer(const Before& before, const Order& order) {
    std::ostringstream out;
    if (Row().kind == KR_STATE_TRANSFER) {
      std::vector<CKRStockReqFun0404> rows;
      long sent = 0;
      if (!Requested(before, &rows, &sent)) return "no transfer at the peer; " + FocusText();
      if (sent != 1 || rows.size() != 1 || rows[0].dAmount != std::atof(order.qty.c_str())) {
        out << "typed one transfer of " << order.qty << "; the peer got " << sent << " requests, the first of "
            << (rows.empty() ? 0.0 : rows[0].dAmount);
        return out.str();
      }
      verifiedRequests_ = peer_.CountOf(Row().function);
      return "";
    }
    if (Row().kind == KR_STATE_BASKET) return BasketAtThePeer(before, order);
    if (Row().kind == KR_STATE_COMBINATION) {
      std::vector<CKROptionReqFun0509> rows;
      long sent = 0;
      if (!Requested(before, &rows, &sent)) return "no combination at the peer; " + FocusText();
      const auto text = [](const char* p, size_t n) { return std::string(p, strnlen(p, n)); };
      const bool exact = sent == 1 && rows.size() == 1 && rows[0].cDirection == 'H' &&
                         text(rows[0].szLegContract[1], 16) == order.code &&
                         !text(rows[0].szLegContract[0], 16).empty() && !text(rows[0].szStrategyCode, 40).empty() &&
                         rows[0].llOrderQty == std::atoll(order.qty.c_str());
      if (!exact) {
        out << "typed a combination of " << order.qty << " with " << order.code << "; the peer got " << sent
            << " requests";
        if (!rows.empty())
          out << ", the first " << rows[0].cDirection << " " << text(rows[0].szStrategyCode, 40) << " of "
              << rows[0].llOrderQty << " [" << text(rows[0].szLegContract[0], 16) << ", "
              << text(rows[0].szLegContract[1], 16) << "]";
        return out.str();
      }
      verifiedRequests_ = peer_.CountOf(Row().function);
      return "";
    }
    if (Row().kind == KR_STATE_SHARES) {
      std::vector<CKRStockReqFun0405> rows;
      long sent = 0;
      if (!Requested(before, &rows, &sent)) return "no shares moved at the peer; " + FocusText();
      const std::string code = rows.empty() ? "" : std::string(rows[0].szSecCode, strnlen(rows[0].szSecCode, 24));
      if (sent != 1 || rows.size() != 1 || code != order.code || rows[0].llQuantity != std::atoll(order.qty.c_str())) {
        out << "typed one move of " << order.qty << " of " << order.code << "; the peer got " << sent
            << " requests, the first of " << (rows.empty() ? 0 : rows[0].llQuantity) << " of " << code;
        return out.str();
      }
      verifiedRequests_ = peer_.CountOf(Row().function);
      return "";
    }
    if (Row().kind == KR_STATE_LOCK) {
      const long long want = before.locked + std::atoll(order.qty.c_str());
      if (!PumpUntil([&] { return Locked(order.code) != before.locked; }, 15000))
        return "no lock at the peer (" + std::to_string(peer_.CountOf(140203) - before.requests) + " lock requests); " +
               FocusText();
      if (Locked(order.code) != want || peer_.CountOf(140203) != before.requests + 1) {
        out << "locked " << Locked(order.code) - before.locked << " of " << order.code << " in "
            << peer_.CountOf(140203) - before.requests << " requests, typed one lock of " << order.qty;
        return out.str();
      }
      verifiedRequests_ = peer_.CountOf(140203);
      return "";
    }
    std::vector<KR_PeerOrderInfo> placed;
    if (!PumpUntil([&] { return !(placed = KrPeerNewOrders(peer_, Account(), before.known)).empty(); }, 15000))
      return "no order at the peer; " + FocusText();
    const KR_PeerOrderInfo& o = placed.front();
    const bool exact = placed.size() == 1 && Is(o, order);
    if (!exact) return "typed " + Typed(order) + "; the peer got" + Described(placed);
    verified_.push_back(o.orderNo);
    return "";
  }

  static std::string Typed(const Order& o) {
    return (o.side == 1 ? "buy " : "sell ") + o.qty + " of " + o.code + " at " + std::to_string(o.price);
  }
  static std::string Described(const std::vector<KR_PeerOrderInfo>& placed) {
    std::string out;
    for (const KR_PeerOrderInfo& p : placed)
      out += " [" +
             (p.tradeType == 1   ? std::string("buy ")
              : p.tradeType == 2 ? std::string("sell ")
                                 : "type " + std::to_string(p.tradeType) + " ") +
             std::to_string(p.quantity) + " of " + p.code + " at " + std::to_string(p.price) + "]";
    return out;
  }
  static bool Is(const KR_PeerOrderInfo& p, const Order& o) {
    return p.code == o.code && p.tradeType == o.side && p.quantity == std::atoll(o.qty.c_str()) &&
           (o.price == 0 || p.price == o.price);
  }

  // What the peer holds now taken as verified: the next cell's order is to be the only one after it.
  void VerifyAll() {
    verified_ = KrPeerOrderNumbers(KrPeerBooksOf(peer_, Account()));
    if (Row().function) verifiedRequests_ = peer_.CountOf(Row().function);
  }

  // One order typed and read at the peer.
  std::string PlaceOrder(CWnd* w, Order order, const std::function<std::string()>& midway = nullptr) {
    const Before before = Mark();
    std::string f = TypeOrder(w, order, midway);
    if (!f.empty()) return f;
    if (!(f = AtThePeer(before, order)).empty()) return f;
    return Told(before);
  }

  // The order's answer told by its box, when the window tells it so: the trader reads it before he goes on.
  std::string Told(const Before& before, size_t answers = 1) {
    const char* told = Row().told;
    if (told == nullptr) return "";
    if (!PumpUntil([&] { return ToldNow(before, answers); }, 15000))
      return std::string("the answer was not told by its box \"") + told + "\"";
    return "";
  }
  // Whether the window's box has told its answers since before (a window whose answers no box tells: at once).
  bool ToldNow(const Before& before, size_t answers = 1) const {
    if (Row().told == nullptr) return true;
    const std::string head = std::string(Row().told) + ":";
    const std::vector<std::string>& seen = Boxes::Of().seen;
    size_t told = 0;
    for (size_t i = before.boxes; i < seen.size(); ++i) told += seen[i].rfind(head, 0) == 0 ? 1 : 0;
    return told >= answers;
  }

  Order Next(int side = 0) {
    const KrStateWindow& row = Row();
    Order o;
    o.code = row.codes[turn_ % 2];
    o.qty = row.qtys[turn_ % 2];
    o.side = side != 0 ? side : row.side;
    ++turn_;
    return o;
  }

  // The cells of the walk; each the failure or "".
  std::string Cell(int state, CWnd*& w) {
    const KrStateWindow& row = Row();
    switch (state) {
      case KR_STATE_FRESH:
        return PlaceOrder(w, Next());
      case KR_STATE_PICKED_AFTER_ORDER:
      case KR_STATE_MINIMISED_PICKED: {
        if (state == KR_STATE_MINIMISED_PICKED) {
          w->ShowWindow(SW_MINIMIZE);
          if (!PumpUntil([&] { return ::IsIconic(w->m_hWnd) != FALSE; }, 5000)) return "the window did not minimise";
        }
        std::string f = PickAgain(w);
        if (!f.empty()) return f;
        if (::IsIconic(w->m_hWnd)) return "picked, the window stays minimised";
        return PlaceOrder(w, Next());
      }
      case KR_STATE_PICKED_OTHER_PANEL: {
        if (row.otherPanelKey == 0) return kNotWalked;
        if (!SendKeyChordTaken(0, row.otherPanelKey)) return "the other panel's key was not taken";
        std::string f = PickAgain(w);
        if (!f.empty()) return f;
        Order o = Next(row.otherSide);
        o.code = row.otherCode;
        f = PlaceOrder(w, o);
        // Back to the first panel for the cells after.
        BringToForeground(w->m_hWnd);
        SendKeyChordTaken(0, row.backKey);
        return f;
      }
      case KR_STATE_PICKED_OWN_BOX: {
        std::string f = PickAgain(w);
        if (!f.empty()) return f;
        Boxes& b = Boxes::Of();
        b.keepNext = true;
        b.window = w->m_hWnd;
        b.done = false;
        b.fault.clear();
        const Before before = Mark();
        Order first = Next();
        f = TypeOrder(w, first);
        if (!f.empty()) return f;
        if (!PumpUntil([&] { return b.done; }, 25000)) {
          b.keepNext = false;
          return "the order raised no box";
        }
        if (!b.fault.empty()) return b.fault;
        if (!(f = AtThePeer(before, first)).empty()) return "the order of the box: " + f;
        if (!PumpUntil([&] { return ::GetActiveWindow() == w->m_hWnd; }, 5000))
          return "the box answered, the window is not active; " + FocusText();
        if (!(f = PlaceOrder(w, Next())).empty()) return "the next order: " + f;
        return "";
      }
      case KR_STATE_ESC_EACH_FIELD: {
        for (int id : row.escFields) {
          const HWND field = ShownField(w->m_hWnd, id);
          if (field == nullptr) return "no field " + std::to_string(id) + " shown";
          if (!BringToForeground(w->m_hWnd)) return "the window did not come forward";
          RECT rc;
          ::GetWindowRect(field, &rc);
          if (!SendClick({rc.right - 6, (rc.top + rc.bottom) / 2}) || !SendKeyChordTaken(0, VK_ESCAPE))
            return "the click or the Esc was not taken";
          if (!::IsWindow(w->m_hWnd) || !::IsWindowVisible(w->m_hWnd))
            return "Esc in field " + std::to_string(id) + " closed the window";
          if (!::IsWindow(field) || !::IsWindowVisible(field))
            return "Esc in field " + std::to_string(id) + " took the field away";
        }
        std::string f = PickAgain(w);
        if (!f.empty()) return f;
        return PlaceOrder(w, Next());
      }
      case KR_STATE_SWITCHED_BACK: {
        std::string f = PickAgain(w);
        if (!f.empty()) return f;
        // The code and its Enter typed, the trader switches to another window and back (the system's activation,
        // as Alt+Tab gives it: no pick), and types the rest where he left.
        return PlaceOrder(w, Next(), [&]() -> std::string {
          const HWND left = ::GetFocus();
          if (!BringToForeground(other_.m_hWnd) || !BringToForeground(w->m_hWnd)) return "the switch did not take";
          PumpFor(0);
          if (::GetFocus() != left) return "switched back, the focus left the field the trader was in; " + FocusText();
          return "";
        });
      }
      case KR_STATE_ANSWER_WHILE_TYPING: {
        // The previous order's answer held at the peer; the window picked again; the answer arrives while the
        // next order is typed, once its code is in.
        std::string f = PickAgain(w);
        if (!f.empty()) return f;
        peer_.Hold(row.function);
        const Before before = Mark();
        Order first = Next();
        f = TypeOrder(w, first);
        if (f.empty() && !PumpUntil([&] { return peer_.CountOf(row.function) > before.requests; }, 15000))
          f = "the first order never left";
        // Carried out at the peer, its answer held: read as typed.
        if (f.empty() && !(f = AtThePeer(before, first)).empty()) f = "the first order: " + f;
        if (f.empty()) f = PickAgain(w);
        if (!f.empty()) {
          peer_.Release(row.function);
          return f;
        }
        f = PlaceOrder(w, Next(), [&]() -> std::string {
          peer_.Release(row.function);
          return "";
        });
        if (!f.empty()) return "the next order: " + f;
        return Told(before, 2);  // both answers told before the trader goes on
      }
      case KR_STATE_ANSWER_ELSEWHERE:
        return AnswerElsewhere(w);
      case KR_STATE_STALLED_SEND: {
        // No answer comes: the trader picks the window again and types the next order; the link resumes; each
        // leaves once, as typed.
        peer_.Hold(KR_PEER_EVERY_FUNCTION);
        const Before before = Mark();
        std::string f;
        for (int i = 0; i < 2 && f.empty(); ++i) {
          const Before each = Mark();
          Order o = Next();
          f = PickAgain(w);
          if (f.empty()) f = TypeOrder(w, o);
          if (f.empty() && !(f = AtThePeer(each, o)).empty()) f = (i == 0 ? "the first order: " : "the second order: ") + f;
        }
        peer_.Release(KR_PEER_EVERY_FUNCTION);
        if (!f.empty()) return f;
        return Told(before, 2);
      }
      case KR_STATE_STALLED_OPEN: {
        // Opened afresh while nothing answers; the link resumes once the order's first keys are in.
        CloseHubWindows(first_->group, first_->wndId);
        peer_.Hold(KR_PEER_EVERY_FUNCTION);
        w = Open();
        if (w == nullptr) {
          peer_.Release(KR_PEER_EVERY_FUNCTION);
          w = Open();
          return "opened while the link stalled, not the active window; " + FocusText();
        }
        return PlaceOrder(w, Next(), [&]() -> std::string {
          peer_.Release(KR_PEER_EVERY_FUNCTION);
          return "";
        });
      }
      case KR_STATE_TWO_HOT_KEY_WINDOWS:
        return TwoHotKeyWindows(w);
      case KR_STATE_OTHER_BOX:
        return OtherBox(w);
      case KR_STATE_STALLED_TWO_ORDERS:
        return StalledTwoOrders(w);
    }
    return "no such state";
  }

  // The link's late answers let in (the peer's held ones sent), with a connection probe behind them on each trade
  // server the windows use: the peer answers a connection in order, so once every probe is answered each answer
  // let in has come, and they count as arrived when every answer posted to a window was handled too. (A count of
  // the requests still waiting is no sign: a window that asks again on each answer keeps it where it was.)
  struct LateAnswers {
    int released = 0;
    std::vector<std::shared_ptr<KrAnswerSink>> probes;
    int Unanswered() const {
      int n = 0;
      for (const auto& p : probes) n += p == nullptr || p->heads.empty() ? 1 : 0;
      return n;
    }
  };
  LateAnswers ReleaseLink() {
    LateAnswers l;
    l.released = peer_.Release(KR_PEER_EVERY_FUNCTION);
    l.probes.push_back(SendProbe(id_));
    if (server_ > 0 && server_ != id_) l.probes.push_back(SendProbe(server_));
    return l;
  }
  static bool Arrived(const LateAnswers& l) { return l.Unanswered() == 0 && KR_GetPostedAnsHeadCount() == 0; }

  // The trader in the other window, typing into its field by hand; release() runs once the first keys are in and
  // the rest is typed while what it lets in arrives. Once the hand is done and arrived() holds (checked in
  // whatever loop serves this thread's messages: an answer's box may wait in its own), the keys must all be in
  // the other window's field, that window still in front. Then after() runs, from that loop. The failure, or "".
  std::string TypeElsewhere(const std::function<void()>& release, const std::function<bool()>& arrived,
                            const std::function<void()>& after = nullptr) {
    // The trader goes there by the keyboard (a click would be taken by the window that was in front until the
    // display has restacked them): the window gives its field the focus.
    ::SetWindowTextA(otherEdit_, "");
    if (!BringToForeground(other_.m_hWnd) || !PumpUntil([&] { return ::GetFocus() == otherEdit_; }, 3000))
      return "the other window's field did not take the focus; " + FocusText();
    const size_t boxes = Boxes::Of().seen.size();
    if (!TypeByHand("1234")) return "the other window's first keys were not taken";
    release();
    HandAside hand("567890");
    std::string fault;
    TimedSteps steps;
    steps.Add("the keys typed in the other window and the answers arrived", [&] { return hand.Taken() && arrived(); },
              [&] {
                char text[64] = {};
                ::GetWindowTextA(otherEdit_, text, sizeof text);
                if (::GetForegroundWindow() != other_.m_hWnd)
                  fault = "an answer took the other window's place in front; " + FocusText();
                else if (std::string(text) != "1234567890")
                  fault = std::string("typed 1234567890 in the other window, its field holds \"") + text + "\"";
                else if (Boxes::Of().seen.size() != boxes)
                  fault = "a box was shown over the window the trader types in: " + Boxes::Of().seen.back();
                if (after) after();
              },
              20000);
    steps.Start();
    PumpUntil([&] { return steps.Done(); }, 40000);
    if (!steps.Missed().empty() && ::GetForegroundWindow() != other_.m_hWnd)
      return "an answer took the other window's place in front; " + FocusText();
    if (!steps.Missed().empty())
      return "missed: " + steps.Missed() + " (requests waiting " + std::to_string(KR_CLTREQDATA_GetPendingCount()) +
             ", answers waiting for windows " + std::to_string(KR_GetPostedAnsHeadCount()) + "); " + FocusText();
    if (hand.Failed()) return "a key of the other window did not go in";
    return fault;
  }

  // Its order's answer arrives while the trader types in another window: nothing of it takes his keys or the
  // front (a box waits, its window says so); picked again, the box comes with the keys and is answered; what the
  // window asks after the answer comes while he is in the other window again; the next order leaves as typed.
  std::string AnswerElsewhere(CWnd* w) {
    const KrStateWindow& row = Row();
    std::string f = PickAgain(w);
    if (!f.empty()) return f;
    peer_.Hold(KR_PEER_EVERY_FUNCTION);
    const Before before = Mark();
    Order first = Next();
    f = TypeOrder(w, first);
    if (f.empty() && !PumpUntil([&] { return peer_.CountOf(row.function) > before.requests; }, 15000))
      f = "the order never left";
    if (f.empty() && !(f = AtThePeer(before, first)).empty()) f = "the order: " + f;
    if (!f.empty()) {
      peer_.Release(KR_PEER_EVERY_FUNCTION);
      return f;
    }
    const HWND top = w->m_hWnd;
    // A box waits for its window (the caption says so) or, without a box, the answer is handled.
    LateAnswers late;
    auto arrived = [&] { return row.told != nullptr ? AfxBoxWaitsFor(top) != FALSE : Arrived(late); };
    auto release = [&] { late = ReleaseLink(); };
    f = TypeElsewhere(release, arrived, [&] {
      if (row.told == nullptr) return;
      // What the window asks once its box is answered is late too; the trader picks the window again.
      peer_.Hold(KR_PEER_EVERY_FUNCTION);
      RECT at = {40, 40, 0, 0};
      KR_ActivaWnd(0, first_->group, first_->wndId, at);
    });
    if (!f.empty()) {
      peer_.Release(KR_PEER_EVERY_FUNCTION);
      return "the answer: " + f;
    }
    if (row.told != nullptr) {
      if (!(f = Told(before)).empty()) {
        peer_.Release(KR_PEER_EVERY_FUNCTION);
        return "picked again: " + f;
      }
      if (!(f = TypeElsewhere(release, [&] { return Arrived(late); })).empty())
        return "after the box: " + f + " (at the release: " + std::to_string(late.released) + " answers let in; " +
               std::to_string(late.Unanswered()) + " probes behind them unanswered)";
    }
    if (!(f = PickAgain(w)).empty()) return f;
    return PlaceOrder(w, Next());
  }

  // A window's order keys cut where a hand of its own types them: runs of keys (the contract, price and quantity
  // typed in) and the tokens done as TypeOrder does them.
  struct Piece {
    std::string keys;
    std::vector<Chord> chords;
    std::string token;
  };
  std::string Pieces(const KrStateWindow& r, Order& order, std::vector<Piece>* pieces) {
    const std::string keys = r.keys;
    std::string run;
    auto cut = [&] {
      if (!run.empty()) pieces->push_back({run, {}, ""});
      run.clear();
    };
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] != '{') {
        run += keys[i];
        continue;
      }
      const size_t end = keys.find('}', i);
      const std::string token = keys.substr(i + 1, end - i - 1);
      i = end;
      if (token == "code") {
        run += order.code;
      } else if (token == "qty") {
        run += order.qty;
      } else if (token == "price") {
        const std::string text = PriceOf(order.code, &order.price);
        if (text.empty()) return "no quote of " + order.code + " at the peer";
        run += text;
      } else if (token == "empty") {
        cut();
        pieces->push_back({"", {{0, VK_END}, {MOD_SHIFT, VK_HOME}, {0, VK_DELETE}}, ""});
      } else {
        cut();
        pieces->push_back({"", {}, token});
      }
    }
    cut();
    return "";
  }

  // Another window's box open: 股票交易 (or, for itself, 普通交易) asks its question before its order leaves, and the
  // box stays up, its own loop serving this thread. Meanwhile the trader picks this window from its menu and types
  // its order, each run of keys by a hand of its own, taken in whatever loop the box runs: the order leaves exact,
  // the box stays up and nothing leaves from its window; the box answered no, nothing more leaves.
  std::string OtherBox(CWnd* w) {
    const KrStateWindow& row = Row();
    const KrStateWindow& boxRow = KrOtherBoxWindowOf(row);
    const KrFirstField* boxFirst = KrFirstFieldOf(boxRow.wndId);
    if (&boxRow == &row || boxFirst == nullptr) return "no other window that asks";
    CWnd* bw = KrOpenHubWindow<CWnd>(boxFirst->group, boxFirst->wndId, {700, 60, 0, 0});
    if (bw == nullptr || !PumpUntil([&] { return ::GetActiveWindow() == bw->m_hWnd; }, 5000))
      return std::string("the other window ") + boxRow.name + " did not open";
    Boxes& b = Boxes::Of();
    b.heldCaption.clear();
    b.heldBox = nullptr;
    b.heldDialog = false;
    b.heldType = 0;
    b.holdNext = true;
    const long otherSent = peer_.CountOf(boxRow.function), sent = peer_.CountOf(row.function);
    const long otherWant = boxRow.function == row.function ? 1 : 0;  // this window's own order, when it is alike
    const Before before = Mark();
    Order boxOrder;  // the other window's order: its first contract
    boxOrder.code = boxRow.codes[0];
    boxOrder.qty = boxRow.qtys[0];
    boxOrder.side = boxRow.side;
    Order order = Next();
    std::vector<Piece> pieces;
    std::string fault = Pieces(row, order, &pieces);
    if (!fault.empty()) return fault;
    std::unique_ptr<HandAside> hand;
    auto handDone = [&] { return !hand || hand->Taken() || hand->Failed(); };
    TimedSteps steps;
    steps.Add("the other window's box shown", [&] { return b.Held() != nullptr; },
              [&] {
                if (PickFromHub(first_->group, first_->wndId, w->m_hWnd) != 0) fault = "the hub did not pick the window";
              },
              20000);
    steps.Add("the window picked active", [&] { return !fault.empty() || ::GetActiveWindow() == w->m_hWnd; }, [] {});
    for (size_t i = 0; i < pieces.size(); ++i)
      steps.Add("the order typed", [&] { return !fault.empty() || handDone(); },
                [&, i] {
                  if (fault.empty() && hand && hand->Failed()) fault = "a key of the order did not go in";
                  if (!fault.empty()) return;
                  const Piece& p = pieces[i];
                  if (!p.keys.empty())
                    hand.reset(new HandAside(p.keys));
                  else if (!p.chords.empty())
                    hand.reset(new HandAside(p.chords));
                  else if (!(fault = [&] { bool typed = false; return Token(w, order, p.token, typed); }()).empty())
                    fault = "while the other window's box is open: " + fault;
                });
    steps.Add("the order at the peer", [&] { return !fault.empty() || (handDone() && peer_.CountOf(row.function) > sent); },
              [&] {
                if (fault.empty() && hand && hand->Failed()) fault = "a key of the order did not go in";
                if (fault.empty()) fault = AtThePeer(before, order);
                if (fault.empty() && b.Held() == nullptr)
                  fault = "the other window's box (" + b.heldCaption + ") closed before it was answered; " + FocusText();
                if (fault.empty() && peer_.CountOf(boxRow.function) - otherSent != otherWant)
                  fault = std::string("a request left from ") + boxRow.name + " while its box was open";
              });
    // The order's answer is told while this window is still the active one: once the other window's box is
    // answered that window comes forward, and an answer of this one would wait for the trader to pick it.
    steps.Add("the order's answer told", [&] { return !fault.empty() || ToldNow(before); }, [&] { b.AnswerHeld(); },
              15000);
    steps.Add("the other window's box answered", [&] { return b.Held() == nullptr; }, [] {}, 5000);
    steps.WhenMissed([&] {
      b.AnswerHeld();
      return b.Held() == nullptr;
    });
    steps.Start();
    // The other window's order typed by hand; its send asks, and the box's loop runs the steps.
    typing_ = &boxRow;
    std::string f = TypeOrder(bw, boxOrder);
    typing_ = nullptr;
    if (f.empty() && !PumpUntil([&] { return steps.Done(); }, 90000)) f = "the steps did not end";
    if (f.empty()) f = fault;
    if (f.empty() && !steps.Missed().empty())
      f = "missed: " + steps.Missed() + " (the box \"" + b.heldCaption + "\"); " + FocusText();
    b.holdNext = false;
    if (b.Held() != nullptr) {
      b.AnswerHeld();
      PumpUntil([&] { return b.Held() == nullptr; }, 3000);
    }
    hand.reset();
    if (f.empty()) {
      // The box answered no: a request of the other window must not follow (read behind a later answer).
      if (!LaterAnswer(boxRow.kind == KR_STATE_STOCK_ORDER ? server_ : 0))
        f = "no later answer came from the peer";
      else if (peer_.CountOf(boxRow.function) - otherSent != otherWant)
        f = std::string("the box answered no, a request left from ") + boxRow.name;
    }
    CloseHubWindows(boxFirst->group, boxFirst->wndId);
    if (!f.empty()) return f;
    return Told(before);
  }

  // The link stalled (no answer comes) while the trader types one order and at once the next, in the same window
  // with no pick between; the link resumes: the peer holds exactly both as typed, each once, or the second is
  // refused with its reason said (in a box at the window or at its field) and the first alone is at the peer.
  std::string StalledTwoOrders(CWnd* w) {
    std::string f = PickAgain(w);
    if (!f.empty()) return f;
    peer_.Hold(KR_PEER_EVERY_FUNCTION);
    const Before before = Mark();
    Order a = Next(), b = Next();
    clicksTaken_ = true;  // nothing waits on the second order's click but this: it must land before the cell ends
    if (!(f = TypeOrder(w, a)).empty()) f = "the first order: " + f;
    const size_t boxesAtB = Boxes::Of().seen.size();
    if (f.empty() && !(f = TypeOrder(w, b)).empty()) f = "the second order: " + f;
    clicksTaken_ = false;
    // A box that says why the second order does not leave (a box of no text says nothing), or the tip of the
    // field the window put the caret in. A window whose caret stays in the price after an order (普通交易) takes
    // the next code there by its own rule: the order it then refuses, with the field it finds wrong named, is said.
    std::string refusal;
    const std::string head = "提示: ";
    for (size_t i = boxesAtB; i < Boxes::Of().seen.size() && refusal.empty(); ++i)
      if (Boxes::Of().seen[i].rfind(head, 0) == 0 && Boxes::Of().seen[i].size() > head.size())
        refusal = Boxes::Of().seen[i].substr(head.size());
    if (refusal.empty() && ::GetFocus() != nullptr) refusal = KrEditTipText(::GetFocus());
    const LateAnswers late = ReleaseLink();
    if (!f.empty()) return f;
    if (!refusal.empty()) {
      std::printf("the second order refused: %s\n", refusal.c_str());
      // Once the late answers are in, the first alone is at the peer.
      PumpUntil([&] { return Arrived(late); }, 15000);
      if (!(f = AtThePeer(before, a)).empty()) return "the second order refused (" + refusal + "), the first: " + f;
      return Told(before);
    }
    if (!(f = BothAtThePeer(before, a, b)).empty()) return f;
    return Told(before, 2);
  }

  // Two orders typed one after the other, both at the peer as typed and each once. The failure, or "".
  std::string BothAtThePeer(const Before& before, const Order& a, const Order& b) {
    const KrStateWindow& row = Row();
    if (row.kind == KR_STATE_OPTION_ORDER || row.kind == KR_STATE_STOCK_ORDER) {
      std::vector<KR_PeerOrderInfo> placed;
      PumpUntil([&] { return (placed = KrPeerNewOrders(peer_, Account(), before.known)).size() >= 2; }, 15000);
      const bool exact = placed.size() == 2 && ((Is(placed[0], a) && Is(placed[1], b)) ||
                                                (Is(placed[0], b) && Is(placed[1], a)));
      if (!exact) return "typed " + Typed(a) + ", then " + Typed(b) + "; the peer got" + Described(placed);
      for (const KR_PeerOrderInfo& p : placed) verified_.push_back(p.orderNo);
      return "";
    }
    if (row.kind == KR_STATE_LOCK) {
      const long long want = std::atoll(a.qty.c_str()) + std::atoll(b.qty.c_str());
      PumpUntil([&] { return Locked(a.code) - before.locked >= want && peer_.CountOf(140203) >= before.requests + 2; },
                15000);
      const long n = peer_.CountOf(140203) - before.requests;
      if (Locked(a.code) - before.locked != want || n != 2)
        return "typed locks of " + a.qty + " and " + b.qty + "; locked " +
               std::to_string(Locked(a.code) - before.locked) + " in " + std::to_string(n) + " requests";
      verifiedRequests_ = peer_.CountOf(140203);
      return "";
    }
    // One request each, read in turn.
    PumpUntil([&] { return peer_.CountOf(row.function) >= before.requests + 2; }, 15000);
    const long n = peer_.CountOf(row.function) - before.requests;
    if (n != 2) return "typed two, the peer got " + std::to_string(n) + " requests; " + FocusText();
    Before first = before;
    first.upTo = before.requests + 1;
    std::string f = AtThePeer(first, a);
    if (!f.empty()) return "the first: " + f;
    Before second = before;
    second.requests = before.requests + 1;
    second.known = verified_;
    if (!(f = AtThePeer(second, b)).empty()) return "the second: " + f;
    return "";
  }

  // The other hot-key window opened after this one, and before it: in each order a buy and, in the other panel,
  // a sell typed here leave exactly.
  std::string TwoHotKeyWindows(CWnd*& w) {
    const KrStateWindow& row = Row();
    const KrFirstField* partner = KrFirstFieldOf(KrHotKeyPartnerOf(row.wndId));
    if (partner == nullptr) return "no row of the other hot-key window";
    auto both = [&](const char* when) -> std::string {
      std::string f = PlaceOrder(w, Next());
      if (f.empty()) {
        if (!SendKeyChordTaken(0, row.otherPanelKey)) return std::string(when) + ": the other panel's key was not taken";
        Order o = Next(row.otherSide);
        o.code = row.otherCode;
        f = PlaceOrder(w, o);
        BringToForeground(w->m_hWnd);
        SendKeyChordTaken(0, row.backKey);
      }
      return f.empty() ? f : std::string(when) + ": " + f;
    };
    CWnd* other = KrOpenHubWindow<CWnd>(partner->group, partner->wndId, {700, 60, 0, 0});
    if (other == nullptr || !PumpUntil([&] { return ::GetActiveWindow() == other->m_hWnd; }, 5000))
      return "the other hot-key window did not open";
    std::string f = PickAgain(w);
    if (f.empty()) f = both("opened before the other");
    if (f.empty()) {
      CloseHubWindows(first_->group, first_->wndId);
      w = Open();
      f = w == nullptr ? "opened after the other, not the active window" : both("opened after the other");
    }
    CloseHubWindows(partner->group, partner->wndId);
    if (w != nullptr && f.empty() && !BringToForeground(w->m_hWnd)) f = "the window did not come forward again";
    return f;
  }

  // Answers what a failed cell left open and opens the window afresh, with one order typed so that the next
  // cell finds it after an order. Whether it did.
  CWnd* Recover() {
    Boxes& b = Boxes::Of();
    if (b.timer) {
      b.Finish("");
      PumpUntil([&] { return b.done; }, 8000);
    }
    b.keepNext = false;
    if (Row().function) peer_.Release(Row().function);
    peer_.Release(KR_PEER_EVERY_FUNCTION);
    for (int i = 0; i < 5; ++i) {
      const HWND box = AnyShownBox();
      if (box == nullptr) break;
      ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      PumpUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 3000);
    }
    CloseHubWindows(first_->group, first_->wndId);
    VerifyAll();  // what the failed cell left is not the next cell's
    CWnd* w = Open();
    if (w == nullptr) return nullptr;
    if (!PlaceOrder(w, Next()).empty()) return nullptr;
    return w;
  }

  const KrFirstField* first_ = nullptr;
  const KrStateWindow* typing_ = nullptr;
  std::string editionHome_;
  OtherWindow other_;
  bool clicksTaken_ = false;  // a send button's click waited for until the button has it (SendClickTaken): for the
                             // cells that go on at once after an order's click
  HWND otherEdit_ = nullptr;
  int turn_ = 0;
  POINT lastClick_ = {-100, -100};  // where the last {click:ID} of the walk pressed
  // The orders (and the lock or transfer requests) read at the peer so far: a cell's order is the only one beyond.
  std::vector<std::string> verified_;
  long verifiedRequests_ = 0;
  std::map<std::string, long long> perUnit_;  // a basket's constituents and their quantities per unit
};

TEST_P(WindowStatesTest, EachStateTakesOneOrderTypedByHandExactly) {
  const KrStateWindow& row = Row();
  CWnd* w = row.keys != nullptr ? Open() : nullptr;
  ASSERT_TRUE(row.keys == nullptr || w != nullptr) << row.name << " did not open as the active window";
  VerifyAll();
  std::vector<std::string> report;
  for (int state = 0; state < KR_STATE_COUNT; ++state) {
    const std::string cell = std::string(row.name) + " / " + KrWindowStateName(state);
    if (const char* reason = KrStateCannot(row, state)) {
      report.push_back(cell + ": cannot be: " + reason);
      continue;
    }
    if (row.keys == nullptr) {
      report.push_back(cell + ": not walked: the table does not type its order yet");
      continue;
    }
    if (w == nullptr) {
      report.push_back(cell + ": not walked: the window did not open again after a failed cell");
      ADD_FAILURE() << cell << ": not walked";
      continue;
    }
    std::printf("walking: %s\n", cell.c_str());
    std::fflush(stdout);
    const std::string fault = Cell(state, w);
    if (fault == kNotWalked) {
      report.push_back(cell + ": " + fault);
      continue;
    }
    report.push_back(cell + (fault.empty() ? ": passed" : ": FAILED: " + fault));
    if (!fault.empty()) {
      ADD_FAILURE() << cell << ": " << fault;
      w = Recover();
    }
  }
  // A closing order, a later request on the same link: what the last cell sent beyond its own order is found.
  if (w != nullptr && row.keys != nullptr) {
    std::string f = PickAgain(w);
    if (f.empty()) f = PlaceOrder(w, Next());
    report.push_back(std::string(row.name) + " / the closing order after the walk" +
                     (f.empty() ? ": passed" : ": FAILED: " + f));
    if (!f.empty()) ADD_FAILURE() << row.name << ", the closing order: " << f;
  }
  for (const std::string& line : report) std::printf("cell: %s\n", line.c_str());
  std::string boxes;
  for (const std::string& s : Boxes::Of().seen) boxes += " [" + s + "]";
  std::printf("boxes of %s:%s\n", row.name, boxes.c_str());
}

// The windows of this binary's group (KR_STATE_GROUP): the option order windows, or the stock windows and the
// lock; the groups run side by side on the focus displays.
std::vector<size_t> WindowsOfTheGroup() {
  std::vector<size_t> v;
  for (size_t i = 0; i < KrStateWindows().size(); ++i)
    if (KrStateWindows()[i].group == KR_STATE_GROUP) v.push_back(i);
  return v;
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowStatesTest, ::testing::ValuesIn(WindowsOfTheGroup()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return "w" + std::to_string(info.param); });

}  // namespace windowstatestest
