// The window hub with two test plug-ins loaded from the program folder: registration, creation
// and activation by key, open-window lists, broadcasts, folders and the exit sequence.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "HubTestPlugin.h"
#include "KrPath.h"
#include "KrPlugin.h"
#include "KrUnifyHub.h"
#include "KrWindowHubHost.h"
#include "KrWindowTest.h"
#include "KrLogCapture.h"

namespace {

std::string FreshHome() {
  char tmp[MAX_PATH] = {};
  GetTempPathA(sizeof(tmp), tmp);
  static int n = 0;
  std::string home = KrPathJoin(tmp, "KrHubTest_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++n));
  CreateDirectoryA(home.c_str(), nullptr);
  return home;
}

// Removes a folder the test made, with everything in it.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA(KrPathJoin(folder, "*").c_str(), &fd);
  if (f != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = KrPathJoin(folder, name);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(f, &fd));
    FindClose(f);
  }
  RemoveDirectoryA(folder.c_str());
}

void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

HubTestCounts CountsOf(const char* dll, const char* fn) {
  HubTestCounts c = {};
  HMODULE h = GetModuleHandleA(dll);
  if (h)
    if (auto f = KR_GetEntry<HubTestCountsFn>(h, fn)) f(&c);
  return c;
}
HubTestCounts CountsA() { return CountsOf("KrHubTestPlugA.dll", "PlugA_Counts"); }
HubTestCounts CountsB() { return CountsOf("KrHubTestPlugB.dll", "PlugB_Counts"); }

void SetExitAnswerB(int answer) {
  auto f = KR_GetEntry<void (*)(int)>(GetModuleHandleA("KrHubTestPlugB.dll"), "PlugB_SetExitAnswer");
  ASSERT_NE(f, nullptr);
  f(answer);
}

int Query(HWND h, HubTestQuery q) { return (int)SendMessageA(h, WM_HUBTEST_QUERY, q, 0); }

std::vector<KR_struOpenWnd> OpenList(__int64 instance, int group, int wndId, int* result = nullptr) {
  void* list = nullptr;
  int count = -1;
  int r = KR_GetWnd(instance, group, wndId, list, count);
  if (result) *result = r;
  std::vector<KR_struOpenWnd> v;
  if (list && count > 0) v.assign((KR_struOpenWnd*)list, (KR_struOpenWnd*)list + count);
  delete[] (KR_struOpenWnd*)list;  // the caller owns the list
  return v;
}

HWND WndOf(__int64 instance, int group, int wndId) {
  CObject* obj = nullptr;
  if (KR_GetWnd(instance, group, wndId, obj) != 0 || !obj) return nullptr;
  return static_cast<CWnd*>(obj)->GetSafeHwnd();
}

RECT Rc(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

// Closes an open window through the dialog (the test plug-ins' windows tell the hub and go).
void CloseAndForget(HWND h) {
  SendMessageA(h, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(IsWindow(h));
}

const char* const kPluginList =
    "# test plug-ins\r\n"
    "KrHubTestPlugA\r\n"
    "\r\n"
    "KrHubTestPlugB.dll\r\n"
    "KrHubTestPlugA\r\n"         // listed twice: loaded once
    "KrHubNoSuchPlugin\r\n"      // missing file
    "LogSink\r\n"                // loads, but is no plug-in
    "..\\outside\\Evil\r\n";     // not a plain name

class WindowHubTest : public KrWindowTest {
protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    KrLogCapture::Start(KR_HUB_LOG_MODULE);
    home_ = FreshHome();
    KR_SetHubHomeFolder(home_.c_str());
    CString config;
    ASSERT_EQ(KR_OnGetConfigPath(config), 0);
    WriteFile(KrPathJoin((LPCSTR)config, KR_HUB_PLUGIN_LIST_FILE), kPluginList);
    ASSERT_EQ(KR_Init(), 0);
  }
  void TearDown() override {
    KR_ResetHub();
    KR_ResetUnifyHub();
    KR_SetHubHomeFolder(nullptr);
    KrLogCapture::Stop();
    RemoveTree(home_);
    KrWindowTest::TearDown();
  }
  std::string home_;
};

TEST_F(WindowHubTest, LoadsListedPluginsOnceAndSkipsBrokenOnes) {
  void* table = nullptr;
  int count = 0;
  ASSERT_EQ(KR_GetRegitWnd(table, count), 0);
  ASSERT_NE(table, nullptr);
  std::set<std::pair<int, int>> keys;
  KR_struRegitWnd* regs = (KR_struRegitWnd*)table;
  for (int i = 0; i < count; ++i) {
    keys.insert({regs[i].group, regs[i].wndId});
    if (regs[i].wndId == 40002) {
      EXPECT_STREQ(regs[i].name, "普通交易");
      EXPECT_STREQ(regs[i].caption, "普通交易");
      EXPECT_EQ(regs[i].kind, 1);
    }
  }
  delete[] regs;
  EXPECT_EQ(keys, (std::set<std::pair<int, int>>{{10000, 10002}, {40000, 40002}, {30000, 30003}, {50000, 50009}}));
  EXPECT_EQ(count, 4);

  HubTestCounts a = CountsA(), b = CountsB();
  EXPECT_EQ(a.registInit, 1);
  EXPECT_EQ(a.unifyInit, 1);
  EXPECT_EQ(a.appInit, 1) << "the plug-in's application object is started by the hub";
  EXPECT_EQ(b.registInit, 1);

  EXPECT_EQ(KR_Init(), 0);  // called again on the way from the market-only frame to a login
  EXPECT_EQ(CountsA().registInit, 1);
  EXPECT_EQ(CountsB().registInit, 1);

  EXPECT_TRUE(KrLogCapture::Mentions("KrHubNoSuchPlugin"));
  EXPECT_TRUE(KrLogCapture::Mentions("LogSink"));
  EXPECT_TRUE(KrLogCapture::Mentions("Evil"));
  EXPECT_EQ(GetModuleHandleA("KrHubNoSuchPlugin.dll"), nullptr);
}

TEST_F(WindowHubTest, RegistrationOfAKeyReplacesTheEarlierOne) {
  ASSERT_EQ(KR_RegistWndInfo(40000, 40002, 1, "普通交易", "新标题", nullptr, RUNTIME_CLASS(CDialog), nullptr), 0);
  void* table = nullptr;
  int count = 0;
  ASSERT_EQ(KR_GetRegitWnd(table, count), 0);
  KR_struRegitWnd* regs = (KR_struRegitWnd*)table;
  int found = 0;
  for (int i = 0; i < count; ++i)
    if (regs[i].group == 40000 && regs[i].wndId == 40002) {
      ++found;
      EXPECT_STREQ(regs[i].caption, "新标题");
    }
  delete[] regs;
  EXPECT_EQ(found, 1);
  EXPECT_EQ(count, 4);
}

TEST_F(WindowHubTest, SingleInstanceWindowIsCreatedOnceThenBroughtForward) {
  ASSERT_EQ(KR_ActivaWnd(0, 40000, 40002, Rc(100, 150, 0, 0)), 0);
  HWND h = WndOf(0, 40000, 40002);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(TextOf(h), CString("普通交易")) << "template taken from KR_RegitWnd";
  EXPECT_EQ(CountsA().regitWnd, 1);
  EXPECT_TRUE(IsVisible(h));
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 150);
  EXPECT_EQ(Query(h, HUBTEST_INIT_COUNT), 1);
  EXPECT_EQ(Query(h, HUBTEST_INIT_INSTANCE), 0);
  EXPECT_EQ(Query(h, HUBTEST_LISTED_AT_INIT), 1) << "listed before it is told to start";

  // Any instance number of a single-instance key reaches its one window. The trader moved it and hid it
  // (minimised to the bar): picked again, it is shown where the trader left it, whatever place the caller asks
  // for; the place is the one a window opens at.
  SetWindowPos(h, nullptr, 130, 170, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(h, SW_HIDE);
  ASSERT_EQ(KR_ActivaWnd(5, 40000, 40002, Rc(200, 250, 0, 0)), 0);
  EXPECT_EQ(WndOf(-1, 40000, 40002), h);
  EXPECT_EQ(WndOf(5, 40000, 40002), h);
  EXPECT_TRUE(IsVisible(h));
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.top, 170);
  EXPECT_EQ(Query(h, HUBTEST_INIT_COUNT), 1);
  EXPECT_EQ(OpenList(-1, 40000, 40002).size(), 1u);

  // Minimised by the system: restored at its place and size, on top.
  RECT before;
  GetWindowRect(h, &before);
  ShowWindow(h, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(h));
  ASSERT_EQ(KR_ActivaWnd(0, 40000, 40002, Rc(300, 350, 700, 650)), 0);
  EXPECT_FALSE(IsIconic(h));
  GetWindowRect(h, &r);
  EXPECT_TRUE(EqualRect(&r, &before)) << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
  EXPECT_EQ(GetTopWindow(nullptr), h) << "brought to the top";
}

// A window picked again while its box is open (an answer's tip, a question) and another window over both: the box
// comes to the front over its window and takes the keys. Raised alone, the window would lie over the box it owns,
// disabled and dead to keys and clicks.
TEST_F(WindowHubTest, APickOfAWindowWithItsBoxOpenBringsTheBoxWithTheKeys) {
  ASSERT_EQ(KR_ActivaWnd(0, 40000, 40002, Rc(100, 150, 0, 0)), 0);
  HWND h = WndOf(0, 40000, 40002);
  ASSERT_NE(h, nullptr);
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "其他窗口", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 60, 900, 700,
                             nullptr, nullptr));
  AllowReal(AFX_MODAL_MESSAGEBOX);
  bool boxOnTop = false;
  TimedSteps steps;
  steps.Add("the box up", [] { return ShownBox("提示") != nullptr; },
            [&] {
              ::SetForegroundWindow(other.m_hWnd);
              ::SetActiveWindow(other.m_hWnd);
            });
  steps.Add("another window over it", [&] { return ::GetForegroundWindow() == other.m_hWnd; },
            [&] { ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40002, Rc(0, 0, 0, 0))); });
  steps.Add("the box in front", [] { return ::GetForegroundWindow() == ShownBox("提示"); },
            [&] {
              const HWND box = ShownBox("提示");
              RECT r;
              ::GetWindowRect(box, &r);
              boxOnTop = ::GetAncestor(::WindowFromPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}), GA_ROOT) == box;
              // The trader answers it with Enter.
              ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
            });
  steps.WhenMissed([] { return AnswerShownBox("提示"); });
  steps.Start();
  EXPECT_EQ(IDOK, CWnd::FromHandle(h)->MessageBox("委托已发送", "提示", MB_OK));
  EXPECT_TRUE(PumpUntil([&] { return steps.Done(); }, 5000));
  EXPECT_EQ("", steps.Missed());
  EXPECT_TRUE(boxOnTop) << "the box lies under a window";
  EXPECT_TRUE(IsEnabled(h));
  other.DestroyWindow();
}

TEST_F(WindowHubTest, MultiInstanceWindowsAreToldApartByInstance) {
  ASSERT_EQ(KR_ActivaWnd(3, 30000, 30003, Rc(50, 75, 0, 0)), 0);
  ASSERT_EQ(KR_ActivaWnd(7, 30000, 30003, Rc(60, 85, 0, 0)), 0);
  ASSERT_EQ(KR_ActivaWnd(3, 30000, 30003, Rc(50, 75, 0, 0)), 0);  // open: only brought forward
  HWND h3 = WndOf(3, 30000, 30003), h7 = WndOf(7, 30000, 30003);
  ASSERT_NE(h3, nullptr);
  ASSERT_NE(h7, nullptr);
  EXPECT_NE(h3, h7);
  EXPECT_EQ(Query(h3, HUBTEST_INIT_INSTANCE), 3);
  EXPECT_EQ(Query(h7, HUBTEST_INIT_INSTANCE), 7);
  EXPECT_EQ(Query(h3, HUBTEST_INIT_COUNT), 1);
  EXPECT_EQ(TextOf(h7), CString("行情走势")) << "the dialog's own template";

  std::vector<KR_struOpenWnd> v = OpenList(-1, 30000, 30003);
  ASSERT_EQ(v.size(), 2u);
  std::set<__int64> instances;
  for (const KR_struOpenWnd& w : v) {
    instances.insert(w.instance);
    EXPECT_EQ(w.reg.group, 30000);
    EXPECT_EQ(w.reg.kind, 2);
    EXPECT_STREQ(w.reg.caption, "行情走势");
  }
  EXPECT_EQ(instances, (std::set<__int64>{3, 7}));

  int r = 0;
  EXPECT_TRUE(OpenList(9, 30000, 30003, &r).empty());
  EXPECT_NE(r, 0);
  EXPECT_EQ(WndOf(9, 30000, 30003), nullptr);
  EXPECT_NE(WndOf(-1, 30000, 30003), nullptr);
  EXPECT_EQ(WndOf(0, 30000, 30003), nullptr) << "no default instance is open";

  // Instance 0 is the key's default instance.
  ASSERT_EQ(KR_ActivaWnd(0, 30000, 30003, Rc(0, 0, 0, 0)), 0);
  ASSERT_EQ(KR_ActivaWnd(0, 30000, 30003, Rc(0, 0, 0, 0)), 0);
  EXPECT_NE(WndOf(0, 30000, 30003), nullptr);
  EXPECT_EQ(OpenList(-1, 30000, 30003).size(), 3u);
}

TEST_F(WindowHubTest, FullRectangleSizesTheWindow) {
  ASSERT_EQ(KR_ActivaWnd(0, 50000, 50009, Rc(10, 20, 410, 320)), 0);
  HWND h = WndOf(0, 50000, 50009);
  ASSERT_NE(h, nullptr);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 410);
  EXPECT_EQ(r.bottom, 320);
  // It has painted before the opener goes on (a frame opening several windows in a row shows each at once
  // instead of all of them when its own message loop runs again).
  EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE)) << "the new window waits for its first paint";
}

// A window asked for at a place where it would run off the work area (a layout saved on a larger screen, a
// window larger than the place it is given) is moved onto it, its top left corner first.
TEST_F(WindowHubTest, AWindowAskedPartlyOffTheScreenOpensOnIt) {
  RECT work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  const struct {
    RECT asked;
    const char* what;
  } cases[] = {
      {Rc(work.right - 40, work.bottom - 40, 0, 0), "its own size at the bottom right corner"},
      {Rc(work.right - 300, 100, work.right + 100, 400), "a rectangle past the right edge"},
      {Rc(50, work.bottom - 100, 450, work.bottom + 150), "a rectangle past the bottom"},
      {Rc(-500, 100, -100, 400), "a rectangle left of the screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(KR_ActivaWnd(0, 50000, 50009, c.asked), 0);
    HWND h = WndOf(0, 50000, 50009);
    ASSERT_NE(h, nullptr);
    RECT r, inside;
    GetWindowRect(h, &r);
    IntersectRect(&inside, &r, &work);
    EXPECT_TRUE(EqualRect(&inside, &r)) << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom
                                        << ") inside (" << work.right << " x " << work.bottom << ")";
    if (c.asked.right != 0) EXPECT_EQ(r.right - r.left, c.asked.right - c.asked.left) << "the size asked is kept";
    CloseAndForget(h);
  }
  // Larger than the work area: its top left corner stays on the screen.
  ASSERT_EQ(KR_ActivaWnd(0, 50000, 50009, Rc(200, 150, 200 + (work.right - work.left) + 300, 300)), 0);
  RECT r;
  GetWindowRect(WndOf(0, 50000, 50009), &r);
  EXPECT_EQ(r.left, work.left);
  EXPECT_EQ(r.top, 150);
}

TEST_F(WindowHubTest, RefusesWhatItCannotOpen) {
  struct Case {
    __int64 instance;
    int group, wndId;
    const char* why;
  } cases[] = {
      {0, 40000, 0, "window id 0"},
      {0, 0, 0, "no key"},
      {0, 40000, 40099, "not registered"},
      {0, 10000, 10002, "class is not a dialog"},
      {-5, 30000, 30003, "no such instance number"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(KR_ActivaWnd(c.instance, c.group, c.wndId, Rc(0, 70, 0, 0)), 0) << c.why;
  }
  int r = 0;
  EXPECT_TRUE(OpenList(-1, 0, 0, &r).empty());
  EXPECT_NE(r, 0);
  CObject* obj = (CObject*)1;
  EXPECT_NE(KR_GetWnd(-1, 40000, 40002, obj), 0);
  EXPECT_EQ(obj, nullptr);
}

// A window opened without an identifier takes the one it drew: found, listed and brought forward under it;
// an identifier another window of the key holds, a closed window and identifiers below 1 are refused.
TEST_F(WindowHubTest, AnOpenWindowTakesTheIdentifierItDrew) {
  ASSERT_EQ(KR_ActivaWnd(0, 30000, 30003, Rc(0, 70, 0, 0)), 0);
  ASSERT_EQ(KR_ActivaWnd(5, 30000, 30003, Rc(0, 70, 0, 0)), 0);
  HWND plain = WndOf(0, 30000, 30003);
  ASSERT_NE(plain, nullptr);
  for (__int64 bad : {-1LL, 0LL, 5LL}) EXPECT_NE(KR_OnWindowInstance(plain, bad), 0) << bad;
  EXPECT_NE(KR_OnWindowInstance(nullptr, 7), 0);
  ASSERT_EQ(KR_OnWindowInstance(plain, 7), 0);
  EXPECT_EQ(WndOf(7, 30000, 30003), plain);
  EXPECT_EQ(WndOf(0, 30000, 30003), nullptr);
  // Opening the key under that identifier brings the same window forward: no second one.
  ASSERT_EQ(KR_ActivaWnd(7, 30000, 30003, Rc(0, 70, 0, 0)), 0);
  EXPECT_EQ(OpenList(-1, 30000, 30003).size(), 2u);
  SendMessageA(plain, WM_COMMAND, IDCANCEL, 0);
  EXPECT_NE(KR_OnWindowInstance(plain, 8), 0) << "closed";
}

TEST_F(WindowHubTest, ClosedWindowsLeaveTheOpenList) {
  ASSERT_EQ(KR_ActivaWnd(0, 40000, 40002, Rc(0, 70, 0, 0)), 0);
  ASSERT_EQ(KR_ActivaWnd(1, 30000, 30003, Rc(0, 70, 0, 0)), 0);
  ASSERT_EQ(KR_ActivaWnd(2, 30000, 30003, Rc(0, 70, 0, 0)), 0);
  std::vector<KR_struOpenWnd> all = OpenList(-1, 0, 0);
  ASSERT_EQ(all.size(), 3u);
  for (const KR_struOpenWnd& w : all) EXPECT_NE(w.wnd->GetSafeHwnd(), nullptr);

  // Closing through the dialog tells the hub.
  HWND h1 = WndOf(1, 30000, 30003);
  SendMessageA(h1, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(IsWindow(h1));
  EXPECT_EQ(OpenList(-1, 0, 0).size(), 2u);
  EXPECT_NE(KR_OnExitWindow(h1), 0) << "already gone";

  // A window destroyed without telling the hub is not listed either.
  HWND h2 = WndOf(2, 30000, 30003);
  DestroyWindow(h2);
  EXPECT_EQ(OpenList(-1, 30000, 30003).size(), 0u);
  EXPECT_EQ(WndOf(2, 30000, 30003), nullptr);
  EXPECT_EQ(OpenList(-1, 0, 0).size(), 1u);

  // The key can be opened again under the same number.
  ASSERT_EQ(KR_ActivaWnd(1, 30000, 30003, Rc(0, 70, 0, 0)), 0);
  EXPECT_NE(WndOf(1, 30000, 30003), nullptr);
}

TEST_F(WindowHubTest, BroadcastsReachEveryOpenWindow) {
  ASSERT_EQ(KR_ActivaWnd(0, 40000, 40002, Rc(0, 70, 0, 0)), 0);
  ASSERT_EQ(KR_ActivaWnd(4, 30000, 30003, Rc(0, 70, 0, 0)), 0);
  HWND ha = WndOf(0, 40000, 40002), hb = WndOf(4, 30000, 30003);

  EXPECT_EQ(KR_OnUpdateTradeSet(), 0);
  EXPECT_EQ(Query(ha, HUBTEST_SETTING_COUNT), 1);
  EXPECT_EQ(Query(hb, HUBTEST_SETTING_COUNT), 1);

  KR_OnUpdateMarket(1011);
  KR_OnUpdateTradePassWord();
  EXPECT_TRUE(PumpUntil([&] {
    return Query(ha, HUBTEST_MARKET_COUNT) == 1 && Query(hb, HUBTEST_MARKET_COUNT) == 1 &&
           Query(ha, HUBTEST_PASSWORD_COUNT) == 1 && Query(hb, HUBTEST_PASSWORD_COUNT) == 1;
  }));
  EXPECT_EQ(Query(ha, HUBTEST_MARKET_KIND), 1011);
  EXPECT_EQ(Query(hb, HUBTEST_MARKET_KIND), 1011);
}

TEST_F(WindowHubTest, ExitIsRefusedByOnePluginThenRunsToTheEnd) {
  ASSERT_EQ(KR_ActivaWnd(0, 40000, 40002, Rc(0, 70, 0, 0)), 0);
  ASSERT_EQ(KR_ActivaWnd(3, 30000, 30003, Rc(0, 70, 0, 0)), 0);
  HWND ha = WndOf(0, 40000, 40002), hb = WndOf(3, 30000, 30003);

  SetExitAnswerB(-1);
  EXPECT_EQ(KR_BeforExitSystem(), -1);
  EXPECT_TRUE(IsWindow(ha));
  SetExitAnswerB(0);
  EXPECT_EQ(KR_BeforExitSystem(), 0);
  EXPECT_EQ(CountsB().beforExit, 2);

  HubTestCounts a0 = CountsA(), b0 = CountsB();
  EXPECT_EQ(KR_ExitSystem(), 0);
  HubTestCounts a = CountsA(), b = CountsB();
  EXPECT_EQ(a.wndExitSave - a0.wndExitSave, 1);
  EXPECT_EQ(b.wndExitSave - b0.wndExitSave, 1);
  EXPECT_EQ(a.wndExitOther + b.wndExitOther, 0);
  EXPECT_EQ(a.exitCalls - a0.exitCalls, 1);  // plug-in B has no KR_Exit
  EXPECT_FALSE(IsWindow(ha));
  EXPECT_FALSE(IsWindow(hb));
  EXPECT_TRUE(OpenList(-1, 0, 0).empty());
}

TEST_F(WindowHubTest, FoldersExistWithoutTrailingSeparator) {
  CString config, data, theme;
  ASSERT_EQ(KR_OnGetConfigPath(config), 0);
  ASSERT_EQ(KR_OnGetDataFilePath(data), 0);
  ASSERT_EQ(KR_OnGetThemeFilePath(theme), 0);
  EXPECT_EQ(std::string((LPCSTR)config), KrPathJoin(home_, "config"));
  EXPECT_EQ(std::string((LPCSTR)data), KrPathJoin(home_, "Data"));
  EXPECT_EQ(std::string((LPCSTR)theme), KrPathJoin(home_, "config", "Skin", "100"));
  for (const CString* f : {&config, &data, &theme}) {
    DWORD attr = GetFileAttributesA(*f);
    EXPECT_NE(attr, INVALID_FILE_ATTRIBUTES) << (LPCSTR)*f;
    EXPECT_TRUE(attr & FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_FALSE(f->IsEmpty());
    char last = ((LPCSTR)*f)[f->GetLength() - 1];
    EXPECT_NE(last, '\\');
  }

  EXPECT_EQ(KR_OnSetThemeFilePath(101), 0);
  ASSERT_EQ(KR_OnGetThemeFilePath(theme), 0);
  EXPECT_EQ(std::string((LPCSTR)theme), KrPathJoin(home_, "config", "Skin", "101"));
  EXPECT_NE(KR_OnSetThemeFilePath(102), 0);
  ASSERT_EQ(KR_OnGetThemeFilePath(theme), 0);
  EXPECT_EQ(std::string((LPCSTR)theme), KrPathJoin(home_, "config", "Skin", "101")) << "unknown theme ignored";
}

TEST_F(WindowHubTest, FolderThatCannotBeMadeIsAFailure) {
  // A file stands where the home folder would be.
  std::string file = KrPathJoin(home_, "blocked");
  WriteFile(file, "x");
  KR_SetHubHomeFolder(file.c_str());
  CString data = "old";
  EXPECT_NE(KR_OnGetDataFilePath(data), 0);
  EXPECT_TRUE(data.IsEmpty());
}

TEST_F(WindowHubTest, KeepsTheLoggedInAccount) {
  CString acc;
  EXPECT_NE(KR_OnGetLoginAccInfo(acc), 0);
  EXPECT_EQ(KR_OnSetLoginAccInfo("880012345"), 0);
  EXPECT_EQ(KR_OnGetLoginAccInfo(acc), 0);
  EXPECT_EQ(acc, CString("880012345"));
  EXPECT_NE(KR_OnSetLoginAccInfo(nullptr), 0);
  EXPECT_EQ(KR_OnGetLoginAccInfo(acc), 0);
  EXPECT_EQ(acc, CString("880012345"));
}

}  // namespace
