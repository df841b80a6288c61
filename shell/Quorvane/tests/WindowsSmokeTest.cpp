// The smoke of every window: the real programs of the program folder under the shipped configuration and a
// first start (a program folder of the run's own, no saved layout, the peer on free ports), driven from outside as a
// user would. The first start's windows must come up side by side inside the work area, none over another, each
// at least its least size, and paint: on the 1600 x 1000 screen the layout is drawn for, where the shipped layout
// puts them; then every window of the window table is opened from the frame's bar menus (the menu driven by its
// keys), found by the layout the frame saves, checked for its caption and its place inside the work area,
// pictured and closed with WM_CLOSE. The smoke runs at the display's size: the run's 1600 x 1000, and 1366 x 768
// and 1920 x 1080 under scripts/screen-run.sh. Screenshots go to bin/screenshots/smoke.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "KrMainFrame.h"
#include "ProgramDriver.h"
#include "StartupFixture.h"

namespace {

using namespace program_run;

std::string RectText(const RECT& r) {
  char t[96];
  snprintf(t, sizeof t, "(%ld, %ld)-(%ld, %ld)", r.left, r.top, r.right, r.bottom);
  return t;
}

std::string ClassOf(HWND h) {
  char cls[64] = {};
  ::GetClassNameA(h, cls, sizeof cls);
  return cls;
}

RECT RectOf(const KR_struWndLayout& r) { return RECT{r.nLeft, r.nTop, r.nLeft + r.nWidth, r.nTop + r.nHeight}; }

bool SameRect(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

// The display's size as a name ("1600x1000"), and a screenshot's name at it: the run's own size keeps the plain
// name, another size has its own, so that the smokes at several sizes never write one file.
std::string ScreenName() {
  char size[32];
  snprintf(size, sizeof size, "%dx%d", ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  return size;
}
std::string ShotName(const std::string& name) {
  if (ScreenName() == "1600x1000") return name;
  const size_t dot = name.rfind('.');
  return name.substr(0, dot) + "_" + ScreenName() + name.substr(dot);
}
std::string ShotAt(const std::string& name) { return SmokeShot(ShotName(name).c_str()); }

// The least outer size a window of the program takes (its answer to WM_GETMINMAXINFO); 0 x 0 without one.
SIZE LeastSize(HWND h) {
  MINMAXINFO mmi = {};
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutA(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi), SMTO_NORMAL, 5000, &answer))
    return SIZE{0, 0};
  return SIZE{mmi.ptMinTrackSize.x, mmi.ptMinTrackSize.y};
}

// The process's visible top-level windows with their rectangles and captions, for failure messages; a
// picture of the screen goes beside the smoke's screenshots.
std::string ScreenOf(DWORD pid) {
  KrWindowTest::SaveScreenshot(::GetDesktopWindow(), ShotAt("Windows_Failed.png").c_str(), false);
  std::string text;
  for (const auto& w : WindowsOfProcess(pid)) {
    RECT rc;
    ::GetWindowRect(w.first, &rc);
    text += "\n  [" + w.second + "] " + ClassOf(w.first) + " " + RectText(rc);
  }
  return text;
}

class WindowsSmokeTest : public KrWindowTest {
 protected:
  // Asks the frame to save its open windows (command 21002, answered before SendMessage returns) and reads
  // what it wrote: the hub keys of the open windows with their rectangles.
  static std::vector<KR_struWndLayout> OpenWindowsOfFrame(HWND frame, const std::string& uiData) {
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(frame, WM_COMMAND, MAKEWPARAM(KR_CMD_SAVELAYOUT, 0), 0, SMTO_NORMAL, 20000, &answer);
    return shell_test::LayoutRecords(uiData);
  }
  // The visible popup menu of the process, or null.
  static HWND MenuOf(DWORD pid) {
    for (const auto& w : WindowsOfProcess(pid))
      if (ClassOf(w.first) == "#32768") return w.first;
    return nullptr;
  }
};

// The first start on this screen, then every window of the window table from the bar's menus.
TEST_F(WindowsSmokeTest, FirstStartTilesAndEveryWindowOpensFromTheMenusAndCloses) {
  const Demo demo = ShippedDemo();
  ASSERT_FALSE(demo.account.empty());
  const std::string logs = FreshTempFolder("kr_smoke_windows");
  RECT work;
  ASSERT_TRUE(::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
  const std::string size = ScreenName();
  // The screen the shipped layout is drawn for: there it is the shipped one, pixel for pixel.
  const bool drawnFor = sw == 1600 && sh == 1000 && work.left == 0 && work.top == 0 && work.right == sw &&
                        work.bottom == sh;

  ProgramRun run;
  const std::string loginShot = ShotName("Windows0_Login.png");
  StartAndLogIn(run, demo, logs, loginShot.c_str(), ("windows-" + size).c_str());
  if (HasFatalFailure()) return;
  // The run's own program folder holds no saved layout: a first start.
  const std::string uiData = KrPathJoin(run.folder.Path(), "Data", "UIPos", "UIData.data");
  const DWORD pid = run.client.Pid();

  // ---- the first start: the shipped layout's windows fitted to the work area (on 1600 x 1000 at their shipped
  // rectangles), the risk notice centred at 750 x 300 over them; every one painted.
  struct Shipped {
    int wndId;
    RECT rc;
    HWND h;
  };
  std::vector<Shipped> shipped;
  for (const KR_struWndLayout& r : shell_test::LayoutRecords(program_run::Shipped("Init_UIData.data"))) {
    if (r.nWndId == 50004 || r.nWndId == 40008) continue;  // never reopened from a layout
    shipped.push_back({r.nWndId, RectOf(r), nullptr});
  }
  ASSERT_GE(shipped.size(), 2u);
  const int noticeLeft = (sw - 750) / 2, noticeTop = (sh - 300) / 2;
  shipped.push_back({50004, RECT{noticeLeft, noticeTop, sw - noticeLeft, sh - noticeTop}, nullptr});
  // Each window found by the place the frame's saved layout gives its key (the layout's windows once all are
  // open); the risk notice by its own place.
  double firstPainted = 0;  // login press to the first shipped window painted, ms
  ULONGLONG asked = 0;
  auto allPainted = [&] {
    if (::GetTickCount64() - asked > 250) {  // the frame asked at most four times a second
      asked = ::GetTickCount64();
      for (const KR_struWndLayout& r : OpenWindowsOfFrame(run.frame, uiData))
        for (Shipped& s : shipped)
          if (s.wndId == r.nWndId && s.wndId != 50004) s.rc = RectOf(r);
    }
    const auto windows = WindowsOfProcess(pid);
    bool all = true;
    for (Shipped& s : shipped) {
      s.h = nullptr;
      for (const auto& w : windows) {
        RECT rc;
        if (::GetWindowRect(w.first, &rc) && SameRect(rc, s.rc) && ClassOf(w.first) != "#32768") s.h = w.first;
      }
      const bool painted = s.h != nullptr && PaintedOnScreen(s.h);
      if (painted && firstPainted == 0) firstPainted = MsSince(run.pressed);
      all = all && painted;
    }
    return all;
  };
  const bool painted = WaitWhileRunning(run.client, allPainted, 30000);
  const double toPainted = MsSince(run.pressed);
  printf("smoke: %s login press to frame shown %.0f ms, to the first shipped window painted %.0f ms, to every one "
         "%.0f ms\n", size.c_str(), run.toFrame, firstPainted, toPainted);
  RecordProperty("PressToShippedPaintedMs", static_cast<int>(toPainted));
  const std::string first = "Windows1_FirstStart_" + size + ".png";
  EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot(first.c_str()).c_str(), false));
  for (const Shipped& s : shipped)
    EXPECT_NE(s.h, nullptr) << "window " << s.wndId << " is not at " << RectText(s.rc) << " on the first start:"
                            << ScreenOf(pid);
  EXPECT_TRUE(painted) << "not every shipped window painted within 30 s";
  // Side by side, once the program is idle (a window that sized itself after showing counts as it is then):
  // the layout's windows inside the work area below the bar, none over another, none below its least size.
  run.client.WaitIdle(10000);
  const std::string idle = "Windows2_FirstStartIdle_" + size + ".png";
  EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot(idle.c_str()).c_str(), false));
  for (Shipped& s : shipped)
    if (s.h != nullptr) ::GetWindowRect(s.h, &s.rc);
  if (drawnFor) {
    const auto records = shell_test::LayoutRecords(program_run::Shipped("Init_UIData.data"));
    for (const Shipped& s : shipped)
      for (const KR_struWndLayout& r : records)
        if (r.nWndId == s.wndId && s.wndId != 50004)
          EXPECT_TRUE(SameRect(s.rc, RectOf(r))) << "window " << s.wndId << " at " << RectText(s.rc)
                                                 << ", shipped at " << RectText(RectOf(r));
  }
  for (size_t i = 0; i + 1 < shipped.size(); ++i) {
    const RECT& a = shipped[i].rc;
    printf("smoke: first start %d at %s\n", shipped[i].wndId, RectText(a).c_str());
    EXPECT_TRUE(a.left >= work.left && a.top >= work.top + 70 && a.right <= work.right && a.bottom <= work.bottom)
        << "window " << shipped[i].wndId << " at " << RectText(a) << " is not inside the work area under the bar "
        << RectText(work);
    // The least sizes the windows report: kept on a screen as large as the one the layout is drawn for. On a
    // smaller one they may not all fit side by side (the symbol list's, the contract list's and the ladder's
    // widths are 1464 pixels together): the frame then gives up a share of them rather than lay one window over
    // another.
    if (shipped[i].h != nullptr && sw >= 1600 && sh >= 1000) {
      const SIZE least = LeastSize(shipped[i].h);
      EXPECT_GE(a.right - a.left, std::min<LONG>(least.cx, work.right - work.left)) << "window " << shipped[i].wndId;
      EXPECT_GE(a.bottom - a.top, std::min<LONG>(least.cy, work.bottom - work.top - 71)) << "window " << shipped[i].wndId;
    }
    for (size_t j = i + 1; j + 1 < shipped.size(); ++j) {
      RECT both;
      EXPECT_FALSE(::IntersectRect(&both, &a, &shipped[j].rc))
          << "windows " << shipped[i].wndId << " and " << shipped[j].wndId << " overlap at " << RectText(both);
    }
  }

  // The first start's windows closed by the hub's close message, so that each menu window is the only one.
  for (const Shipped& s : shipped) {
    if (s.h == nullptr) continue;
    ::PostMessageA(s.h, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitWhileRunning(run.client, [&] { return !::IsWindow(s.h) || !::IsWindowVisible(s.h); }, 5000))
        << "window " << s.wndId << " did not close on WM_CLOSE";
  }
  EXPECT_TRUE(OpenWindowsOfFrame(run.frame, uiData).empty()) << "the hub still lists windows" << ScreenOf(pid);

  // ---- every window of the window table from the bar's menus (slots from the right: tool, query,
  // market, trade), each found by the frame's saved layout, then closed.
  RECT client;
  ::GetClientRect(run.frame, &client);
  const struct {
    int group;
    int slot;
  } bars[] = {{10000, 0}, {50000, 1}, {30000, 2}, {40000, 3}};
  std::set<std::pair<int, int>> expected, opened;
  for (int i = 0; i < KR_WND_KEY_COUNT; ++i)
    if (KR_WND_KEYS[i].windowHub && KR_WND_KEYS[i].group != 20000)  // the symbol window has no bar menu
      expected.insert({KR_WND_KEYS[i].group, KR_WND_KEYS[i].wndId});
  for (const auto& bar : bars) {
    int items = 0;
    for (const auto& k : expected) items += k.first == bar.group;
    const int x = client.right - 279 - 83 * bar.slot + 40, y = 44;
    for (int item = 0; item < items; ++item) {
      std::set<HWND> before;
      for (const auto& w : WindowsOfProcess(pid)) before.insert(w.first);
      std::set<std::pair<int, __int64>> known;  // (window id, instance) of the hub's windows already open
      for (const KR_struWndLayout& r : OpenWindowsOfFrame(run.frame, uiData)) known.insert({r.nWndId, r.nInstance});
      // The bar button clicked where the cursor is (a click at another place would drag the bar), the menu
      // walked down to the item and Enter pressed; once more when no window came (a click that only closed
      // the last menu, a key the menu had not taken yet).
      std::vector<HWND> fresh;
      auto shown = [&] {
        if (MenuOf(pid) != nullptr) return false;
        fresh.clear();
        for (const auto& w : WindowsOfProcess(pid))
          if (before.count(w.first) == 0) fresh.push_back(w.first);
        return !fresh.empty();
      };
      bool came = false;
      for (int attempt = 0; attempt < 3 && !came; ++attempt) {
        HWND menu = nullptr;
        for (int click = 0; click < 4 && menu == nullptr; ++click) {
          POINT at = {x, y};
          ::ClientToScreen(run.frame, &at);
          ::SetCursorPos(at.x, at.y);
          ::PostMessageA(run.frame, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
          ::PostMessageA(run.frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
          ::PostMessageA(run.frame, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
          WaitWhileRunning(run.client, [&] { return (menu = MenuOf(pid)) != nullptr; }, 3000);
        }
        ASSERT_NE(menu, nullptr) << "no menu from the bar button of group " << bar.group << ScreenOf(pid);
        run.client.WaitIdle(2000);
        for (int down = 0; down <= item; ++down) ::PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 1);
        ::PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 1);
        came = WaitWhileRunning(run.client, shown, 10000);
        if (!came)
          if (HWND stuck = MenuOf(pid)) ::PostMessageA(stuck, WM_KEYDOWN, VK_ESCAPE, 1);
      }
      // The frame's press on its bar ends in the system's move of the window once the menu is gone, which
      // only a button release ends: the release a user's hand gives, away from the bar's buttons.
      ::PostMessageA(run.frame, WM_LBUTTONUP, 0, MAKELPARAM(client.right / 3, 65));
      EXPECT_TRUE(came) << "item " << item << " of the menu of group " << bar.group << " opened no window"
                        << ScreenOf(pid);
      if (!came) continue;
      run.client.WaitIdle(5000);
      // The hub's window: the one new record of the frame's saved layout.
      std::vector<KR_struWndLayout> open;
      for (const KR_struWndLayout& r : OpenWindowsOfFrame(run.frame, uiData))
        if (known.count({r.nWndId, r.nInstance}) == 0) open.push_back(r);
      EXPECT_EQ(open.size(), 1u) << "item " << item << " of group " << bar.group << ScreenOf(pid);
      const KR_WndKeyInfo* key = open.empty() ? nullptr : KeyOf(open[0].nGroup, open[0].nWndId);
      HWND h = fresh.back();
      for (HWND w : fresh) {
        RECT rc;
        if (!open.empty() && ::GetWindowRect(w, &rc) && SameRect(rc, RectOf(open[0]))) h = w;
      }
      RECT rc;
      ::GetWindowRect(h, &rc);
      char caption[128] = {};
      ::GetWindowTextA(h, caption, sizeof caption);
      printf("smoke: %d/%d [%s] %s%s\n", key ? key->group : 0, key ? key->wndId : 0, caption, RectText(rc).c_str(),
             fresh.size() > 1 ? ScreenOf(pid).c_str() : "");
      char shot[64];
      snprintf(shot, sizeof shot, "Windows_%d_%d.png", bar.group, item);
      if (key != nullptr) snprintf(shot, sizeof shot, "Windows_%d.png", key->wndId);
      EXPECT_TRUE(SaveScreenshot(h, ShotAt(shot).c_str(), false)) << shot;
      // Inside the work area under the bar (a window the frame centres on the screen, or lays over the whole
      // work area, too).
      EXPECT_TRUE(rc.left >= work.left && rc.top >= work.top + 70 && rc.right <= work.right && rc.bottom <= work.bottom)
          << "[" << caption << "] " << (key ? key->wndId : 0) << " at " << RectText(rc)
          << " is not inside the work area under the bar " << RectText(work);
      EXPECT_NE(key, nullptr) << "[" << caption << "] " << RectText(rc) << " from item " << item << " of group "
                              << bar.group << " is no window of the hub" << ScreenOf(pid);
      if (key != nullptr) {
        opened.insert({key->group, key->wndId});
        // A captioned window shows its key's caption (or the caption begins with it, or it with the caption).
        if (::GetWindowLongA(h, GWL_STYLE) & WS_CAPTION) {
          std::string shown(caption), named(key->caption);
          while (!shown.empty() && shown.back() == ' ') shown.pop_back();
          while (!shown.empty() && shown.front() == ' ') shown.erase(0, 1);
          const size_t n = std::min(shown.size(), named.size());
          EXPECT_TRUE(n > 0 && shown.compare(0, n, named, 0, n) == 0) << key->wndId << " [" << caption << "]";
        }
      }
      ::PostMessageA(h, WM_CLOSE, 0, 0);
      EXPECT_TRUE(WaitWhileRunning(run.client, [&] { return !::IsWindow(h) || !::IsWindowVisible(h); }, 5000))
          << "[" << caption << "] " << (key ? key->wndId : 0) << " did not close on WM_CLOSE" << ScreenOf(pid);
    }
  }
  EXPECT_EQ(opened, expected);
  RECT frameAt;
  ::GetWindowRect(run.frame, &frameAt);
  EXPECT_EQ(frameAt.left, 0) << "the frame was moved by the walk" << RectText(frameAt);
  EXPECT_EQ(frameAt.top, 0) << "the frame was moved by the walk" << RectText(frameAt);

  ::PostMessageA(run.frame, WM_CLOSE, 0, 0);
  HWND exitDlg = nullptr;
  ASSERT_TRUE(WaitWhileRunning(run.client, [&] { return (exitDlg = WindowOf(pid, "退出确认")) != nullptr; }, 15000))
      << "no exit dialog" << WindowsOf(pid);
  run.client.WaitIdle(5000);
  ::PostMessageA(exitDlg, WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(exitDlg, 1008)));
  EXPECT_TRUE(run.client.WaitEnd(30000)) << "the client did not end after the exit dialog" << ScreenOf(pid);
  run.peer.Input("\n");
  EXPECT_TRUE(run.peer.WaitEnd(10000));
  run.client.End();
  run.peer.End();
  RemoveFolder(logs);
}

}  // namespace
