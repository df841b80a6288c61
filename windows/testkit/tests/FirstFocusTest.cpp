// The first focus of the windows a trader types into (KrFirstFocus.h): each opened as its menu opens it, through
// the hub, the focus is in its first field, and real key strokes typed at once land there, replacing whatever the
// field held. A window picked again keeps the focus where the trader left it.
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

// Real key strokes for digits and the point.
bool Type(const std::string& text) {
  bool ok = true;
  for (char c : text) ok = KrWindowTest::SendKeyChord(0, c == '.' ? VK_OEM_PERIOD : static_cast<UINT>(c)) && ok;
  return ok;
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
    HWND field = nullptr;
    const bool focused = PumpUntil([&] { return (field = FocusedField(w->m_hWnd, row.field, row.holder)) != nullptr; }, 5000);
    EXPECT_TRUE(focused) << row.caption << ": the focus is not in field " << row.field << "; " << Describe(w->m_hWnd);
    if (focused) {
      EXPECT_TRUE(Type(row.typed));
      // What the field held is replaced; a combo box completes a code to its item.
      EXPECT_TRUE(PumpUntil([&] { return std::string((LPCSTR)TextOf(field)).rfind(row.typed, 0) == 0; }, 5000))
          << row.caption << ": typed " << row.typed << ", the field holds \"" << (LPCSTR)TextOf(field) << "\"";
    }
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

// Whether the edit's whole text is selected (an empty edit has nothing to select).
bool WholeSelected(HWND edit) {
  DWORD from = 0, to = 0;
  ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  // The edit counts its text in characters (a price kind's are two bytes each).
  const std::string text = (LPCSTR)KrWindowTest::TextOf(edit);
  return from == 0 && static_cast<int>(to) == ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0) - 1;
}

// In each window, from its first field with its keys typed, two steps of Enter (in the order windows whose Enter
// walks the fields) and, in the window opened again, of Tab. Each edit the focus comes to (by the key, or on its
// own as a code's last digit chooses the contract, 热键交易's price) has its whole text selected, a price kind
// (对手价) or a default price or quantity included, and a 7 typed then replaces it. Each key is checked once the
// window has taken it.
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
        EXPECT_TRUE(WholeSelected(edit)) << "step " << step << ": \"" << held << "\" in field " << ::GetDlgCtrlID(edit)
                                         << " is not selected whole; " << Describe(w->m_hWnd);
        ASSERT_TRUE(SendKeyChordTaken(0, '7'));
        EXPECT_EQ("7", std::string((LPCSTR)TextOf(edit)))
            << "step " << step << ": 7 typed over \"" << held << "\" in field " << ::GetDlgCtrlID(edit) << "; "
            << Describe(w->m_hWnd);
      }
      if (walk == VK_RETURN)
        EXPECT_GT(checked.size(), 1u) << row.caption << ": Enter moved into no field; " << Describe(w->m_hWnd);
      CloseHubWindows(row.group, row.wndId);
    }
  }
}

// A window picked again from its menu keeps the focus where the trader left it: in 普通交易 and 股票交易, the
// focus moved on by Tab, another window activated, the window picked again.
TEST_F(FirstFocusTest, AWindowPickedAgainKeepsTheFocusWhereTheTraderLeftIt) {
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), "其他窗口",
                             WS_POPUP | WS_VISIBLE, 900, 600, 200, 80, nullptr, nullptr, nullptr));
  for (const KrFirstField& row : KrFirstFields()) {
    if (row.wndId != 40002 && row.wndId != 40008) continue;
    SCOPED_TRACE(row.caption);
    CWnd* w = Open(row);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return FocusedField(w->m_hWnd, row.field, row.holder) != nullptr; }, 5000)) << Describe(w->m_hWnd);
    ASSERT_TRUE(SendKeyChord(MOD_SHIFT, VK_TAB));
    const HWND first = ::GetFocus();
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() != first; }, 5000));
    const HWND left = ::GetFocus();
    ASSERT_TRUE(::IsChild(w->m_hWnd, left)) << Describe(w->m_hWnd);
    ASSERT_TRUE(BringToForeground(other.m_hWnd));
    ASSERT_EQ(w, KrOpenHubWindow<CWnd>(row.group, row.wndId, {40, 40, 0, 0}));
    EXPECT_TRUE(PumpUntil([&] { return ::GetActiveWindow() == w->m_hWnd && ::GetFocus() == left; }, 5000))
        << "the focus went to " << Describe(w->m_hWnd);
    CloseHubWindows(row.group, row.wndId);
  }
  other.DestroyWindow();
}

}  // namespace firstfocustest
