// The child panels of every window keep living whatever a trader types in them: each window of the window table
// opened through the hub as its menu opens it, and in every child dialog it shows (a panel, a page, a form) Esc
// typed by hand into its first field, then the dialog commands IDOK and IDCANCEL as a default button or the dialog
// manager gives them. The panel is still there and shown after each, and so is its window, except where the
// window's own rule closes it on Esc. A settings box's page is no panel of a window: Esc there closes the box, as
// its 取消 does.
#include <gtest/gtest.h>

#include <cxxabi.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "KrAfxFields.h"
#include "KrHubWindow.h"
#include "KrStockPartTest.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"

// A window of the table as its test names it.
void PrintTo(const KR_WndKeyInfo& k, std::ostream* os) { *os << k.caption << " (" << k.library << ")"; }

namespace childpanelstest {

// The windows the window table gives the hub, one test each (the symbol window is opened by no menu).
std::vector<KR_WndKeyInfo> HubWindows() {
  std::vector<KR_WndKeyInfo> keys;
  for (int i = 0; i < KR_WND_KEY_COUNT; ++i)
    if (KR_WND_KEYS[i].windowHub && KR_WND_KEYS[i].group != KR_GROUP_SELECT) keys.push_back(KR_WND_KEYS[i]);
  return keys;
}

// The windows Esc closes, whichever of their fields has the focus: 组合保证金, and the boxes whose 取消 Esc is
// (交易设置, 期权计算器). The ETF window closes so from its picker only.
struct EscCloses {
  int wndId;
  const char* panelClass;  // the panel it closes from (its class), null: any
};
const EscCloses kEscCloses[] = {
    {40015, nullptr},
    {10001, nullptr},
    {10002, nullptr},
    {40010, "CSelectEtfKindDlg"},
};

// The class of the object behind a window (its C++ class), else its window class.
std::string ClassOf(HWND h) {
  if (CWnd* w = CWnd::FromHandlePermanent(h)) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
    const std::string text = status == 0 && name ? name : typeid(*w).name();
    free(name);
    return text;
  }
  char cls[64] = {};
  ::GetClassNameA(h, cls, sizeof cls);
  return cls;
}

bool EscClosesFrom(int wndId, HWND panel) {
  for (const EscCloses& e : kEscCloses)
    if (e.wndId == wndId && (e.panelClass == nullptr || ClassOf(panel) == e.panelClass)) return true;
  return false;
}

// The child dialogs top shows, at any depth, in the order the system lists them.
std::vector<HWND> ShownChildDialogs(HWND top) {
  std::vector<HWND> found;
  ::EnumChildWindows(
      top,
      [](HWND h, LPARAM p) -> BOOL {
        char cls[16] = {};
        ::GetClassNameA(h, cls, sizeof cls);
        if (strcmp(cls, "#32770") == 0 && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) && ::IsWindowVisible(h))
          reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The panel's first field a trader can tab to (its own, not a nested panel's), else the panel itself.
HWND FirstFieldOf(HWND panel) {
  HWND first = nullptr;
  std::pair<HWND, HWND*> look(panel, &first);
  ::EnumChildWindows(
      panel,
      [](HWND h, LPARAM p) -> BOOL {
        auto& look = *reinterpret_cast<std::pair<HWND, HWND*>*>(p);
        const LONG style = ::GetWindowLongA(h, GWL_STYLE);
        if (!(style & WS_TABSTOP) || !::IsWindowVisible(h) || !::IsWindowEnabled(h)) return TRUE;
        for (HWND up = ::GetAncestor(h, GA_PARENT); up != nullptr && up != look.first; up = ::GetAncestor(up, GA_PARENT)) {
          char cls[16] = {};
          ::GetClassNameA(up, cls, sizeof cls);
          if (strcmp(cls, "#32770") == 0) return TRUE;  // a nested panel's field
        }
        *look.second = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&look));
  return first != nullptr ? first : panel;
}

// The windows' fixture: the libraries of the windows the test opens loaded by the hub, the position engine
// running for the windows that read it.
class PanelsTest : public KrStockPartTest {
 protected:
  bool UsesLegBook() override { return true; }

  void SetUp() override {
    KrStockPartTest::SetUp();
    if (HasFatalFailure()) return;
    // A command a panel takes as its button's may ask something: every box is answered no and named in the trace.
    prev_ = AfxSetModalAnswerer(&Refuse);
    asked().clear();
  }
  void TearDown() override {
    AfxSetModalAnswerer(prev_);
    KrStockPartTest::TearDown();
  }

  // The window opened (or picked again) through the hub and active; null with the failure reported.
  static HWND Open(const KR_WndKeyInfo& k) {
    CWnd* w = KrOpenHubWindow<CWnd>(k.group, k.wndId, {40, 40, 0, 0});
    if (w == nullptr) return nullptr;
    const HWND h = w->m_hWnd;
    // Shown, active and its first field taken (the window's own offer of it settled).
    if (!PumpUntil([&] { return ::IsWindowVisible(h) && ::GetActiveWindow() == h && !AfxPendingFirstField(h); }, 5000)) {
      ADD_FAILURE() << k.caption << " is not shown and active with its first field once opened";
      return nullptr;
    }
    return h;
  }

  // Pumps until nothing posted or typed waits in this thread's queue: the timers a window runs, which come
  // again as fast as they are served, do not hold it.
  static void Settle() { PumpUntil([] { return HIWORD(::GetQueueStatus(QS_POSTMESSAGE | QS_INPUT)) == 0; }, 3000); }

  static bool Closed(HWND top) { return !::IsWindow(top) || !::IsWindowVisible(top); }

  // Esc typed by hand into field of the window top, the field given the focus straight (its window comes forward
  // with it), as a click would. A window that closes on the key-down leaves its release to no window of this
  // thread.
  static void EscIn(HWND top, HWND field) {
    ::SetForegroundWindow(top);
    ::SetFocus(field);
    const auto there = [&] { return ::GetFocus() == field || ::IsChild(field, ::GetFocus()) != FALSE; };
    ASSERT_TRUE(there() || PumpUntil(there, 3000))
        << "the focus in " << ClassOf(field) << " #" << ::GetDlgCtrlID(field) << "; it is in " << ClassOf(::GetFocus())
        << " #" << ::GetDlgCtrlID(::GetFocus());
    const bool taken = SendKeyChordTaken(0, VK_ESCAPE);
    EXPECT_TRUE(taken || Closed(top)) << "Esc not taken; the focus now in " << ClassOf(::GetFocus());
  }

  static std::vector<std::string>& asked() {
    static std::vector<std::string> a;
    return a;
  }
  static BOOL Refuse(const AFX_MODAL_REQUEST* r, INT_PTR* result) {
    if (r->nKind == AFX_MODAL_MENU) return FALSE;
    asked().push_back(std::string(r->lpszCaption ? r->lpszCaption : "") + ": " + (r->lpszText ? r->lpszText : ""));
    *result = IDCANCEL;
    return TRUE;
  }

  AFX_MODAL_ANSWERER prev_ = nullptr;
};

class ChildPanelsTest : public PanelsTest, public ::testing::WithParamInterface<KR_WndKeyInfo> {
 protected:
  std::string Plugins() override { return std::string(GetParam().library) + "\n"; }
};

TEST_P(ChildPanelsTest, EscAndTheDialogCommandsNeverEndAPanel) {
  const KR_WndKeyInfo& k = GetParam();
  HWND top = Open(k);
  ASSERT_NE(top, nullptr);
  const size_t panels = ShownChildDialogs(top).size();
  printf("%s: %zu panels shown\n", k.caption, panels);
  // Each panel by its place in the window's list; the window opened again when the last step closed it.
  for (size_t i = 0; i < panels; ++i) {
    struct Step {
      const char* name;
      UINT command;  // 0: Esc typed into the panel's first field
    };
    for (const Step& step : {Step{"Esc", 0}, Step{"IDOK", IDOK}, Step{"IDCANCEL", IDCANCEL}}) {
      if (Closed(top)) {
        top = Open(k);
        ASSERT_NE(top, nullptr);
      }
      const std::vector<HWND> shown = ShownChildDialogs(top);
      ASSERT_LT(i, shown.size()) << k.caption << " shows fewer panels than when it opened";
      const HWND panel = shown[i];
      const std::string name = ClassOf(panel) + " (panel " + std::to_string(i) + ")";
      const bool mayClose = step.command != IDOK && EscClosesFrom(k.wndId, panel);
      SCOPED_TRACE(std::string(k.caption) + ", " + name + ", " + step.name);
      asked().clear();
      if (step.command == 0) {
        ASSERT_NO_FATAL_FAILURE(EscIn(top, FirstFieldOf(panel)));
      } else {
        ::SendMessageA(panel, WM_COMMAND, MAKEWPARAM(step.command, 0), 0);
      }
      // What the key or the command posted is handled by now (a window's busy timers aside).
      Settle();
      std::string boxes;
      for (const std::string& a : asked()) boxes += " [" + a + "]";
      if (Closed(top)) {
        EXPECT_TRUE(mayClose)
            << k.caption << " closed on " << step.name << " in " << name << boxes;
        continue;
      }
      EXPECT_TRUE(::IsWindow(panel) && ::IsWindowVisible(panel))
          << name << " of " << k.caption << " ended on " << step.name << (::IsWindow(panel) ? " (hidden)" : " (destroyed)")
          << boxes;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, ChildPanelsTest, ::testing::ValuesIn(HubWindows()),
                         [](const ::testing::TestParamInfo<KR_WndKeyInfo>& info) {
                           return std::string(info.param.library) + "_" + std::to_string(info.param.wndId);
                         });

// The ETF window's settings box ("设置", from its picker's link): Esc in a field of either page closes the box as
// its 取消 does, and the window stays.
class SettingsBoxPagesTest : public PanelsTest {
 protected:
  std::string Plugins() override { return "EtfDesk\n"; }
};

TEST_F(SettingsBoxPagesTest, EscInAPageOfTheEtfSettingsClosesTheBox) {
  KR_WndKeyInfo etf = {};
  for (const KR_WndKeyInfo& k : HubWindows())
    if (k.wndId == 40010) etf = k;
  const HWND top = Open(etf);
  ASSERT_NE(top, nullptr);
  HWND picker = nullptr;
  for (HWND h : ShownChildDialogs(top))
    if (ClassOf(h) == "CSelectEtfKindDlg") picker = h;
  ASSERT_NE(picker, nullptr) << "the ETF picker";
  // The box runs for real, its own boxes refused.
  AfxSetModalAnswerer(prev_);
  AllowReal(AFX_MODAL_DIALOG);
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page == 0 ? "交易费用" : "功能");
    int shown = 0;
    bool ended = false;
    OnModalShown([&](CWnd* box) {
      ++shown;
      if (page == 1) {
        const HWND tab = ::FindWindowExA(box->m_hWnd, nullptr, "SysTabControl32", nullptr);
        ASSERT_NE(tab, nullptr);
        ::SendMessageA(tab, TCM_SETCURFOCUS, 1, 0);  // the trader's click on the tab
      }
      std::vector<HWND> pages = ShownChildDialogs(box->m_hWnd);
      ASSERT_EQ(1u, pages.size()) << "one page shown";
      EscIn(box->m_hWnd, FirstFieldOf(pages[0]));
      ended = (box->m_nFlags & WF_CONTINUEMODAL) == 0;
      EXPECT_TRUE(ended) << "the box still open after Esc in " << ClassOf(pages[0]);
      // The page's own style: the box ended hides the box, and with it what the page shows.
      EXPECT_TRUE(::GetWindowLongA(pages[0], GWL_STYLE) & WS_VISIBLE) << "the page hidden, its box left open";
      if (!ended) ::SendMessageA(box->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    // The picker's link "设置" clicked.
    const int kSettingsLink = 1069;
    NMHDR nm = {::GetDlgItem(picker, kSettingsLink), kSettingsLink, NM_CLICK};
    ::SendMessageA(picker, WM_NOTIFY, kSettingsLink, reinterpret_cast<LPARAM>(&nm));
    OnModalShown(nullptr);
    EXPECT_EQ(1, shown) << "the settings box from the picker's link";
    EXPECT_FALSE(Closed(top)) << "the ETF window closed with its settings box";
  }
}

}  // namespace childpanelstest
