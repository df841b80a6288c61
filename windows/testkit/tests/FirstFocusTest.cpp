// The first focus of the windows a trader types into (KrFirstFocus.h): each opened as its menu opens it, through
// the hub, the focus is in its first field, and real key strokes typed by hand at once land there, replacing
// whatever the field held. A window picked again starts a new order there; a switch or a click keeps the field the
// trader left or clicked.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "KrAfxFields.h"
#include "KrFirstFocus.h"
#include "KrHubWindow.h"
#include "KrStockPartTest.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"

namespace firstfocustest {

std::string ClassOf(HWND h) {
  char cls[64] = {};
  if (h) ::GetClassNameA(h, cls, sizeof cls);
  return cls;
}

// The field of the row with the focus: the focus on a shown control of the row's id inside top (or inside such a
// control: an editable combo box's edit), or null. Windows with two panels have a field of that id in each.
HWND FocusedField(HWND top, int id, int holder) {
  for (HWND h = ::GetFocus(); h != nullptr && h != top && ::IsChild(top, h); h = ::GetParent(h))
    if (::GetDlgCtrlID(h) == id && (holder == 0 || ::GetDlgCtrlID(::GetParent(h)) == holder)) return h;
  return nullptr;
}

// The row's field the keys went to: the one with the focus, else the shown one of the row's id (of its holder)
// that comes first (a window with two panels has a field of that id in each; the hidden one is passed over).
HWND FieldOf(HWND top, const KrFirstField& row) {
  if (HWND f = FocusedField(top, row.field, row.holder)) return f;
  HWND found = nullptr;
  struct Look {
    const KrFirstField* row;
    HWND* found;
  } look = {&row, &found};
  ::EnumChildWindows(
      top,
      [](HWND h, LPARAM p) -> BOOL {
        const Look& l = *reinterpret_cast<const Look*>(p);
        if (::GetDlgCtrlID(h) != l.row->field || !::IsWindowVisible(h)) return TRUE;
        if (l.row->holder != 0 && ::GetDlgCtrlID(::GetParent(h)) != l.row->holder) return TRUE;
        *l.found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&look));
  return found;
}

// The window with the focus and its parents (class and id), and the edits the window shows, for messages.
std::string Describe(HWND top) {
  std::string text = "focus:";
  for (HWND h = ::GetFocus(); h && h != top && ::IsChild(top, h); h = ::GetParent(h))
    text += " " + ClassOf(h) + "#" + std::to_string(::GetDlgCtrlID(h));
  if (::GetFocus() != nullptr && ::GetFocus() != top && !::IsChild(top, ::GetFocus())) text += " (outside the window)";
  if (AfxPendingFirstField(top) != nullptr) text += "; its first field still waits";
  text += "; edits shown:";
  std::vector<HWND> edits;
  ::EnumChildWindows(
      top,
      [](HWND h, LPARAM p) -> BOOL {
        if (::IsWindowVisible(h) && (::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
          reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&edits));
  for (HWND e : edits) {
    RECT rc;
    ::GetWindowRect(e, &rc);
    text += " [" + std::to_string(::GetDlgCtrlID(e)) + " in " + std::to_string(::GetDlgCtrlID(::GetParent(e))) + " at " +
            std::to_string(rc.left) + "," + std::to_string(rc.top) + (::IsWindowEnabled(e) ? "" : " disabled") + "]";
  }
  return text;
}

class FirstFocusTest : public KrStockPartTest {
 protected:
  std::string Plugins() override {
    std::string list;
    std::set<std::string> seen;
    for (const KrFirstField& row : KrFirstFields())
      if (seen.insert(row.library).second) list += std::string(row.library) + "\n";
    return list;
  }

  // Opens the row's window through the hub as its menu does and waits for it to be the active window.
  CWnd* Open(const KrFirstField& row) {
    CWnd* w = KrOpenHubWindow<CWnd>(row.group, row.wndId, {40, 40, 0, 0});
    if (w == nullptr) return nullptr;
    if (!PumpUntil([&] { return ::GetActiveWindow() == w->m_hWnd; }, 5000)) {
      ADD_FAILURE() << row.caption << " is not the active window once opened";
      return nullptr;
    }
    return w;
  }
};

TEST_F(FirstFocusTest, EachWindowOpensWithTheFocusInItsFirstFieldAndTakesKeysTypedAtOnce) {
  for (const KrFirstField& row : KrFirstFields()) {
    SCOPED_TRACE(row.caption);
    CWnd* w = Open(row);
    if (w == nullptr) continue;
    // Typed by hand from the moment the window is there: what it does as it opens (its posted messages, its
    // timers) runs between the keys.
    EXPECT_TRUE(TypeByHand(row.typed));
    HWND field = nullptr;
    const bool focused = PumpUntil([&] { return (field = FieldOf(w->m_hWnd, row)) != nullptr; }, 5000);
    EXPECT_TRUE(focused) << row.caption << ": no field " << row.field << " shown; " << Describe(w->m_hWnd);
    // What the field held is replaced; a combo box completes a code to its item.
    if (focused)
      EXPECT_TRUE(PumpUntil([&] { return std::string((LPCSTR)TextOf(field)).rfind(row.typed, 0) == 0; }, 5000))
          << row.caption << ": typed " << row.typed << ", the field holds \"" << (LPCSTR)TextOf(field) << "\"; "
          << Describe(w->m_hWnd);
    CloseHubWindows(row.group, row.wndId);
  }
}

bool ClassIs(HWND h, const char* cls) { return _stricmp(ClassOf(h).c_str(), cls) == 0; }

// The field the focus is in now, when it is an edit a trader types into (not a combo box's, which shows a kind
// chosen from its list), else null.
HWND EditWithFocus() {
  const HWND f = ::GetFocus();
  if (f == nullptr || !ClassIs(f, "Edit") || ClassIs(::GetParent(f), "ComboBox")) return nullptr;
  return (::GetWindowLongA(f, GWL_STYLE) & ES_READONLY) ? nullptr : f;
}

// The selection a field takes when the focus comes to it, as [from, to) in characters of its text. The hot-key
// panels keep their own rule: a price selects its last two characters (its last one when only one follows the
// point or the text is one character long), 股票热键's quantity its first character; every other field its whole
// text.
struct Selection {
  int from, to;
};
Selection SelectionTaken(int wndId, int field, const std::string& text) {
  const int length = static_cast<int>(text.size());  // the panels' prices and quantities are digits and a point
  const bool price = (wndId == 40005 && field == 17017) || (wndId == 40012 && field == 9053);
  if (price && length > 0) {
    const size_t dot = text.find('.');
    const int after = dot == std::string::npos ? length : length - static_cast<int>(dot) - 1;
    if (after == 1 || length == 1) return {length - 1, length};
    if (after >= 2) return {length - 2, length};
  }
  if (wndId == 40012 && field == 9054 && length > 0) return {0, 1};
  return {0, ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0) - 1};
}

// In each window, from its first field with its keys typed, two steps of Enter (in the order windows whose Enter
// walks the fields) and, in the window opened again, of Tab. Each edit the focus comes to (by the key, or on its
// own as a code's last digit chooses the contract, 热键交易's price) has its whole text selected, a price kind
// (对手价) or a default price or quantity included, and a 7 typed then replaces it; in the hot-key panels the
// field takes the panel's own selection (SelectionTaken) and the 7 replaces just that. Each key is checked once
// the window has taken it.
TEST_F(FirstFocusTest, EnterAndTabSelectTheWholeTextOfTheFieldTheyMoveTo) {
  const std::set<int> enterWalks = {40002, 40005, 40008, 40012};  // 高频交易's Enter orders, ETF's picks the ETF
  for (const KrFirstField& row : KrFirstFields()) {
    for (UINT walk : {VK_RETURN, VK_TAB}) {
      if (walk == VK_RETURN && enterWalks.count(row.wndId) == 0) continue;
      SCOPED_TRACE(std::string(row.caption) + (walk == VK_RETURN ? " Enter" : " Tab"));
      CWnd* w = Open(row);
      if (w == nullptr) continue;
      HWND field = nullptr;
      if (!PumpUntil([&] { return (field = FocusedField(w->m_hWnd, row.field, row.holder)) != nullptr; }, 5000)) {
        ADD_FAILURE() << row.caption << ": the focus is not in its first field; " << Describe(w->m_hWnd);
        CloseHubWindows(row.group, row.wndId);
        continue;
      }
      bool typed = true;
      for (char c : std::string(row.typed)) typed = SendKeyChordTaken(0, c == '.' ? VK_OEM_PERIOD : static_cast<UINT>(c)) && typed;
      ASSERT_TRUE(typed) << "the keys of " << row.typed << " were not taken";
      ASSERT_EQ(0u, std::string((LPCSTR)TextOf(field)).rfind(row.typed, 0))
          << "typed " << row.typed << ", the field holds \"" << (LPCSTR)TextOf(field) << "\"; " << Describe(w->m_hWnd);
      std::set<HWND> checked = {field};
      for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(SendKeyChordTaken(0, walk)) << "step " << step << ": the key was not taken";
        if (!::IsChild(w->m_hWnd, ::GetFocus())) break;  // out of the window
        const HWND edit = EditWithFocus();
        if (edit == nullptr || !checked.insert(edit).second) continue;  // a button, a kind's list, a field seen
        const std::string held = (LPCSTR)TextOf(edit);
        const Selection want = SelectionTaken(row.wndId, ::GetDlgCtrlID(edit), held);
        DWORD from = 0, to = 0;
        ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        EXPECT_TRUE(static_cast<int>(from) == want.from && static_cast<int>(to) == want.to)
            << "step " << step << ": \"" << held << "\" in field " << ::GetDlgCtrlID(edit) << " selects " << from << "-"
            << to << ", not " << want.from << "-" << want.to << "; " << Describe(w->m_hWnd);
        // The 7 replaces what the field selected (a whole field: its text; the panels' fields: ASCII digits).
        const bool whole = want.from == 0 && want.to == ::MultiByteToWideChar(CP_ACP, 0, held.c_str(), -1, nullptr, 0) - 1;
        const std::string expected = whole ? "7" : held.substr(0, want.from) + "7" + held.substr(want.to);
        ASSERT_TRUE(SendKeyChordTaken(0, '7'));
        EXPECT_EQ(expected, std::string((LPCSTR)TextOf(edit)))
            << "step " << step << ": 7 typed over \"" << held << "\" in field " << ::GetDlgCtrlID(edit) << "; "
            << Describe(w->m_hWnd);
      }
      if (walk == VK_RETURN)
        EXPECT_GT(checked.size(), 1u) << row.caption << ": Enter moved into no field; " << Describe(w->m_hWnd);
      CloseHubWindows(row.group, row.wndId);
    }
  }
}

// Shift+Tab moves back: in each window of the table, from its first field Tab walks on twice (by hand, real keys;
// a window's own rule may take the first step further than the next control), and Shift+Tab comes back from the
// last field to the one the second Tab left.
TEST_F(FirstFocusTest, ShiftTabWalksBackWhereTabCameFrom) {
  for (const KrFirstField& row : KrFirstFields()) {
    SCOPED_TRACE(row.caption);
    CWnd* w = Open(row);
    if (w == nullptr) continue;
    if (!PumpUntil([&] { return FocusedField(w->m_hWnd, row.field, row.holder) != nullptr; }, 5000)) {
      ADD_FAILURE() << "the focus is not in its first field; " << Describe(w->m_hWnd);
      CloseHubWindows(row.group, row.wndId);
      continue;
    }
    std::vector<HWND> path = {::GetFocus()};
    for (int step = 0; step < 2; ++step) {
      EXPECT_TRUE(TypeByHand("\t"));
      if (!::IsChild(w->m_hWnd, ::GetFocus()) || ::GetFocus() == path.back()) break;
      path.push_back(::GetFocus());
    }
    EXPECT_GT(path.size(), 1u) << "Tab moved nowhere; " << Describe(w->m_hWnd);
    if (path.size() > 1) {
      const std::string from = Describe(w->m_hWnd);
      EXPECT_TRUE(TypeByHand(std::vector<Chord>{{MOD_SHIFT, VK_TAB}}));
      const HWND want = path[path.size() - 2], now = ::GetFocus();
      // A combo box's edit: the combo box itself stands in the path.
      EXPECT_TRUE(now == want || ::IsChild(want, now) || ::IsChild(now, want))
          << "Shift+Tab from " << from << " went to " << Describe(w->m_hWnd) << ", not back to " << ClassOf(want)
          << "#" << ::GetDlgCtrlID(want);
    }
    CloseHubWindows(row.group, row.wndId);
  }
}

// The orders a window of the table sends, placed by keys as a trader does: the contract typed into the first field,
// Enter pressed until the quantity has the focus, the quantity typed, then Enter or a click on the send button; the
// window's question answered yes. The order is checked at the peer (its contract and quantity).
struct KrPickedOrder {
  int wndId;
  int qty;           // the quantity's control id
  int send;          // the button that sends (0: Enter in the quantity)
  const char* account;   // the option account's, or null: the stock part's
  const char* codes[2];  // the first order's contract, the one typed after the window is picked again
  const char* qtys[2];
  const char* box;       // the caption of the order's question when it is a message box (null: a dialog)
  const char* told;      // the caption of the box that tells the order's answer, or null
  bool toldByDialog;     // that box is a dialog (answered as the questions are), not a message box
  bool lock;             // a lock of shares for covered calls (the peer's locked shares), not an order
};

const std::vector<KrPickedOrder>& PickedOrders() {
  static const std::vector<KrPickedOrder> rows = {
      {40002, 7085, 7013, "10000003", {"10000009", "10000001"}, {"2", "3"}, nullptr, nullptr, false, false},  // 普通交易: 数量, 买入
      {40005, 17015, 0, "10000003", {"10000009", "10000001"}, {"2", "3"}, nullptr, nullptr, false, false},    // 热键交易: the active panel's quantity
      {40008, 1063, 1065, nullptr, {"600000", "000001"}, {"100", "200"}, "普通买入", nullptr, false, false},  // 股票交易: 委托数量, 买入
      // 股票热键: the active panel's quantity; its success answer is a notice beside the panel that takes no key,
      // not a box (its own tests read it)
      {40012, 9054, 0, nullptr, {"600000", "000001"}, {"100", "200"}, "委托提示", nullptr, false, false},
      {40007, 9005, 9009, "10000003", {"510050", "510050"}, {"1000", "2000"}, nullptr, "提示", true, true},  // 锁定/解锁
  };
  return rows;
}

// Switching away by activating another window: what a trader's click on another window does.
class PickedAgainTest : public FirstFocusTest {
 protected:
  void SetUp() override {
    FirstFocusTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(other_.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), "其他窗口",
                                WS_POPUP | WS_VISIBLE, 900, 600, 200, 80, nullptr, nullptr, nullptr));
  }
  void TearDown() override {
    if (other_.m_hWnd) other_.DestroyWindow();
    FirstFocusTest::TearDown();
  }

  // Another window takes the foreground; the row's window is picked again from its menu (through the hub, as the
  // menu, a hot key or a linked window brings it) and is the active window.
  bool PickAgain(const KrFirstField& row, CWnd* w) {
    if (!BringToForeground(other_.m_hWnd)) {
      ADD_FAILURE() << "the other window did not come forward";
      return false;
    }
    if (KrOpenHubWindow<CWnd>(row.group, row.wndId, {40, 40, 0, 0}) != w) {
      ADD_FAILURE() << row.caption << " picked again is another window";
      return false;
    }
    return PumpUntil([&] { return ::GetActiveWindow() == w->m_hWnd; }, 5000);
  }

  // One order by keys from the window's first field (typed at once by hand), checked at the peer. Whether every
  // step was taken (a failed step is reported).
  bool PlaceOrder(const KrFirstField& row, const KrPickedOrder& order, CWnd* w, const char* code, const char* qty) {
    placed_ = false;
    Place(row, order, w, code, qty);
    return placed_;
  }
  void Place(const KrFirstField& row, const KrPickedOrder& order, CWnd* w, const char* code, const char* qty) {
    const std::string account = order.account != nullptr ? order.account : account_;
    const size_t before = Orders(account).size();
    const long long lockedBefore = Locked(account, code);
    ASSERT_TRUE(TypeByHand(code));
    HWND field = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (field = FieldOf(w->m_hWnd, row)) != nullptr && TextOf(field) == code; }, 5000))
        << "typed " << code << ", the code holds \"" << (field ? (LPCSTR)TextOf(field) : "") << "\"; "
        << Describe(w->m_hWnd);
    for (int press = 0; press < 4 && ::GetDlgCtrlID(::GetFocus()) != order.qty; ++press) {
      // The code's contract taken (its name, a price) before Enter walks on.
      const HWND at = ::GetFocus();
      ASSERT_TRUE(SendKeyChordTaken(0, VK_RETURN));
      PumpUntil([&] { return ::GetFocus() != at; }, 3000);
    }
    ASSERT_EQ(order.qty, ::GetDlgCtrlID(::GetFocus())) << "Enter walked to " << Describe(w->m_hWnd);
    ASSERT_TRUE(TypeByHand(qty));
    // A quantity grouped as it is typed ("1,000") holds the same digits.
    std::string shown = (LPCSTR)TextOf(::GetFocus());
    shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
    ASSERT_EQ(std::string(qty), shown) << Describe(w->m_hWnd);
    const size_t told = ModalLog().size();
    if (order.box != nullptr) AnswerMessageBox(order.box, IDOK);
    if (order.told != nullptr && !order.toldByDialog) AnswerMessageBox(order.told, IDOK);
    if (order.send == 0) {
      ASSERT_TRUE(SendKeyChordTaken(0, VK_RETURN));
    } else {
      HWND send = nullptr;
      for (HWND f = ::GetFocus(); f != nullptr && send == nullptr && f != w->m_hWnd; f = ::GetParent(f))
        send = ::GetDlgItem(::GetParent(f), order.send);
      ASSERT_NE(send, nullptr) << "no button " << order.send << " beside the quantity";
      RECT rc;
      ::GetWindowRect(send, &rc);
      ASSERT_TRUE(SendClick({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
    }
    if (order.lock) {
      ASSERT_TRUE(PumpUntil([&] { return Locked(account, code) != lockedBefore; }, 15000))
          << "no lock at the peer; " << Describe(w->m_hWnd);
      EXPECT_EQ(lockedBefore + atoll(qty), Locked(account, code));
    } else {
      ASSERT_TRUE(PumpUntil([&] { return Orders(account).size() > before; }, 15000))
          << "no order at the peer; " << Describe(w->m_hWnd);
      const KR_PeerOrderInfo placed = Orders(account).back();
      EXPECT_EQ(std::string(code), std::string(placed.code));
      EXPECT_EQ(atoll(qty), static_cast<long long>(placed.quantity));
    }
    if (order.told != nullptr)
      EXPECT_TRUE(PumpUntil([&] {
        for (size_t i = told; i < ModalLog().size(); ++i)
          if (ModalLog()[i].caption == order.told) return true;
        return false;
      }, 10000)) << "the answer is not told";
    placed_ = true;
  }

  // The shares of the code the account has locked for covered calls at the peer.
  long long Locked(const std::string& account, const std::string& code) const {
    for (const auto& l : KrPeerBooksOf(peer_, account).locked)
      if (l.first == code) return l.second;
    return 0;
  }

  CWnd other_;
  bool placed_ = false;
};

// A window picked again (from its menu, its hot key, a linked window: the hub's KR_ActivaWnd on the open window)
// starts a new order: the focus goes to its first field with the text selected, as when it opened, and keys typed
// by hand the moment it is forward replace what the field held. Each window of the table, after keys typed into it
// and the focus walked on by Tab; the windows that send an order (KrPickedOrder) after an order placed by keys and
// checked at the peer, then a second order for another contract typed at once after the pick.
TEST_F(PickedAgainTest, AWindowPickedAgainTakesKeysTypedAtOnceInItsFirstFieldWhole) {
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([](CWnd* dlg) {  // the order's question answered yes
    ::PostMessageA(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dlg->m_hWnd, IDOK));
  });
  for (const KrFirstField& row : KrFirstFields()) {
    SCOPED_TRACE(row.caption);
    CWnd* w = Open(row);
    if (w == nullptr) continue;
    const auto order = std::find_if(PickedOrders().begin(), PickedOrders().end(),
                                    [&](const KrPickedOrder& o) { return o.wndId == row.wndId; });
    if (order != PickedOrders().end()) {
      bool fresh = false;
      {
        SCOPED_TRACE("opened fresh");
        fresh = PlaceOrder(row, *order, w, order->codes[0], order->qtys[0]);
      }
      if (fresh && PickAgain(row, w)) {
        SCOPED_TRACE("picked again after an order");
        PlaceOrder(row, *order, w, order->codes[1], order->qtys[1]);
      }
    } else {
      EXPECT_TRUE(TypeByHand(row.typed));
      HWND field = nullptr;
      if (!PumpUntil([&] { return (field = FieldOf(w->m_hWnd, row)) != nullptr; }, 5000)) {
        ADD_FAILURE() << "no field " << row.field << "; " << Describe(w->m_hWnd);
        CloseHubWindows(row.group, row.wndId);
        continue;
      }
      // The trader walks on; the window is left and picked again.
      EXPECT_TRUE(TypeByHand("\t"));
      const std::string held = (LPCSTR)TextOf(field);
      if (PickAgain(row, w)) {
        EXPECT_TRUE(TypeByHand(row.typed));
        EXPECT_TRUE(PumpUntil([&] { return FocusedField(w->m_hWnd, row.field, row.holder) == field; }, 5000))
            << "picked again, the focus went to " << Describe(w->m_hWnd);
        // Typed over the whole text: the field begins with the keys and does not hold them twice.
        const std::string now = (LPCSTR)TextOf(field);
        EXPECT_TRUE(now.rfind(row.typed, 0) == 0 && now.find(row.typed, 1) == std::string::npos)
            << "held \"" << held << "\", typed " << row.typed << " once more, the field holds \"" << now << "\"";
      } else {
        ADD_FAILURE() << row.caption << " is not the active window once picked again";
      }
    }
    CloseHubWindows(row.group, row.wndId);
  }
}

// Switching between windows is no pick: a window brought forward by the system's activation (a click on it, a switch
// from another window) gives the focus back to the field the trader left, and a click into one of its fields keeps
// that field. In 普通交易 and 股票交易.
TEST_F(PickedAgainTest, ASwitchOrAClickKeepsTheFocusWhereTheTraderPutIt) {
  for (const KrFirstField& row : KrFirstFields()) {
    if (row.wndId != 40002 && row.wndId != 40008) continue;
    SCOPED_TRACE(row.caption);
    CWnd* w = Open(row);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return FocusedField(w->m_hWnd, row.field, row.holder) != nullptr; }, 5000)) << Describe(w->m_hWnd);
    const HWND first = ::GetFocus();
    ASSERT_TRUE(TypeByHand(std::vector<Chord>{{MOD_SHIFT, VK_TAB}}));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() != first; }, 5000));
    const HWND left = ::GetFocus();
    ASSERT_TRUE(::IsChild(w->m_hWnd, left)) << Describe(w->m_hWnd);
    // Switched away and back.
    ASSERT_TRUE(BringToForeground(other_.m_hWnd));
    ASSERT_TRUE(BringToForeground(w->m_hWnd));
    PumpFor(0);
    EXPECT_EQ(left, ::GetFocus()) << "switched back, the focus went to " << Describe(w->m_hWnd);
    // Switched away, and back by a click into the first field's right half: the click's field.
    ASSERT_TRUE(BringToForeground(other_.m_hWnd));
    RECT rc;
    ::GetWindowRect(first, &rc);
    ASSERT_TRUE(SendClick({rc.right - 6, (rc.top + rc.bottom) / 2}));
    EXPECT_TRUE(PumpUntil([&] { return ::GetActiveWindow() == w->m_hWnd && ::GetFocus() == first; }, 5000))
        << "clicked into the first field, the focus went to " << Describe(w->m_hWnd);
    CloseHubWindows(row.group, row.wndId);
  }
}

}  // namespace firstfocustest
