// The program's run against the test peer: the start-up routine with the real login, the real window
// hub (with the shell's test plug-in in a temporary hub home) and the main frame, run modally.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KrAccountStore.h"
#include "KrLoginDlg.h"
#include "KrMainFrame.h"
#include "KrPath.h"
#include "KrQuoteStore.h"
#include "KrTestPeer.h"
#include "KrWindowHubHost.h"
#include "KrWindowTest.h"
#include "ShellTestPlug.h"
#include "ShellTestUtil.h"
#include "SkinTestUtil.h"

namespace {

using skin_test::BinFolder;
using skin_test::Shot;

// A login whose template does not exist: the dialog cannot be shown.
class BrokenLogin : public CDlg_Login {
 public:
  BrokenLogin() {
    m_nIDTemplate = 9999;
    m_lpszTemplateName = MAKEINTRESOURCEA(9999);
  }
};

class TestParts : public CKR_StartupParts {
 public:
  std::string mutex = "KrStartupTest_" + std::to_string(::GetCurrentProcessId());
  RECT area = {0, 0, 1000, 700};
  bool areaFails = false;
  bool brokenLogin = false;
  int logins = 0;
  std::vector<int> widths, marketWidths;
  CQuorvaneDlg* frame = nullptr;
  LPCSTR MutexName() override { return mutex.c_str(); }
  CDlg_Login* MakeLogin() override {
    ++logins;
    return brokenLogin ? new BrokenLogin() : CKR_StartupParts::MakeLogin();
  }
  CQuorvaneDlg* MakeFrame(int width) override {
    widths.push_back(width);
    frame = CKR_StartupParts::MakeFrame(width);
    return frame;
  }
  CQuorvaneDlgMarket* MakeMarketFrame(int width) override {
    marketWidths.push_back(width);
    return CKR_StartupParts::MakeMarketFrame(width);
  }
  BOOL WorkArea(RECT& rc) override {
    if (areaFails) return FALSE;
    rc = area;
    return TRUE;
  }
};

class StartupTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    AllowReal(AFX_MODAL_DIALOG);
    m_home = FreshTempFolder(std::string("kr_frame_home_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                             {"Data", "config\\Skin\\100", "config\\icon"});
    m_config = KrPathJoin(m_home, "config");
    CopyFolder(KrPathJoin(BinFolder(), "config", "Skin", "100"), KrPathJoin(m_config, "Skin", "100"));
    CopyFolder(KrPathJoin(BinFolder(), "config", "icon"), KrPathJoin(m_config, "icon"));
    WriteFile(KrPathJoin(m_config, "PlugIns.txt"), SHELLPLUG_NAME "\n");
    ASSERT_EQ(KR_SetHubHomeFolder(m_home.c_str()), 0);
    KR_PeerDefaultConfig(&m_cfg);
  }
  void TearDown() override {
    EndServers();
    m_peer.Stop();
    KR_ResetHub();
    KR_SetHubHomeFolder(nullptr);
    KrWindowTest::TearDown();
  }
  static void CopyFolder(const std::string& from, const std::string& to) {
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA(KrPathJoin(from, "*.png").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do ::CopyFileA(KrPathJoin(from, fd.cFileName).c_str(), KrPathJoin(to, fd.cFileName).c_str(), FALSE);
    while (::FindNextFileA(h, &fd));
    ::FindClose(h);
  }
  static void WriteFile(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);
  }
  void EndServers() {
    EXPECT_TRUE(PumpUntil([] { return CDlg_Login::CreationThreadsRunning() == 0; }, 20000));
    shell_test::EndAllServers();
  }
  void StartPeerAndConfig() {
    ASSERT_EQ(m_peer.Start(m_cfg), 0);
    WriteFile(KrPathJoin(m_config, "UserConfig.ini"),
              "[SYSTEM]\nSetSite=0\n[TradeServerOne]\nType=Option\nIP=127.0.0.1\nPort=" +
                  std::to_string(m_peer.Port(KR_PEER_TRADE)) +
                  "\nName=期权交易\n[MarketServerOption]\nIP=127.0.0.1\nPort=" +
                  std::to_string(m_peer.Port(KR_PEER_MARKET)) + "\n[VERSION]\nTradeVer=T1\nMarketVer=M1\n");
  }
  // Logs the option account in once the dialog is connected.
  static void LogIn(CDlg_Login* dlg) {
    ASSERT_TRUE(PumpUntil([&] { return dlg->LinkImage() == "Login_Status.png" && dlg->IsReady(); }, 20000));
    static_cast<CEditEx*>(dlg->GetControl(2904))->SetText("10000003");
    static_cast<CEditEx*>(dlg->GetControl(2905))->SetText("123456");
    dlg->OnControlMessage(2907, KR_SKIN_CLICKED, 0, 0);
  }
  static ShellPlugCounts PlugCounts() {
    ShellPlugCounts c = {-1, -1};
    auto fn =
        reinterpret_cast<ShellPlugCountsFn>(::GetProcAddress(::GetModuleHandleA(SHELLPLUG_DLL), "ShellPlug_Counts"));
    if (fn != nullptr) fn(&c);
    return c;
  }
  static void SetBeforExit(int answer) {
    auto fn = reinterpret_cast<ShellPlugSetBeforExitFn>(
        ::GetProcAddress(::GetModuleHandleA(SHELLPLUG_DLL), "ShellPlug_SetBeforExit"));
    ASSERT_NE(fn, nullptr);
    fn(answer);
  }
  static bool IsOpen(int group, int id) {
    CObject* w = nullptr;
    return KR_GetWnd(-1, group, id, w) == 0 && w != nullptr;
  }
  static std::vector<KR_struWndLayout> Layout(const std::string& path) {
    KR_struWndLayout* list = nullptr;
    int n = 0;
    std::vector<KR_struWndLayout> v;
    if (ReadLayoutFile(list, n, path.c_str()) == 0 && list != nullptr) v.assign(list, list + n);
    delete[] list;
    return v;
  }
  std::string UIData() const { return KrPathJoin(m_home, "Data", "UIPos", "UIData.data"); }

  KrGdipScope m_gdip;
  std::string m_home, m_config;
  KR_PeerConfig m_cfg;
  CKR_TestPeer m_peer;
};

// A good login opens the full frame at the top of the screen, one pixel wider than the work area,
// with the windows of the first run; the close button asks the hub and the exit dialog, whose OK
// saves the layout and shuts the hub down.
TEST_F(StartupTest, GoodLoginOpensTheFrameAndTheExitSavesTheLayout) {
  StartPeerAndConfig();
  // First run: the default layout holds a quote window (cut to the work area), the stock trade
  // window (never reopened from a file) and the risk notice (always opened at its own place).
  KR_struWndLayout first[3] = {{30000, 30001, 1, 10, 80, 5000, 300, 0},
                               {40000, 40008, 1, 20, 90, 300, 200, 0},
                               {50000, 50004, 1, 30, 100, 300, 200, 0}};
  ASSERT_EQ(WriteLayoutFile(3, first, KrPathJoin(m_config, "Init_UIData.data").c_str()), 0);
  TestParts parts;
  int frames = 0, exits = 0;
  OnModalShown([&](CWnd* w) {
    if (CDlg_Login* login = dynamic_cast<CDlg_Login*>(w)) {
      LogIn(login);
    } else if (CQuorvaneDlg* f = dynamic_cast<CQuorvaneDlg*>(w)) {
      ++frames;
      CRect rc;
      f->GetWindowRect(&rc);
      EXPECT_EQ(rc, CRect(0, 0, 1001, 71));
      EXPECT_EQ(f->FirstRun(), 1);
      EXPECT_TRUE(IsOpen(30000, 30001));
      EXPECT_FALSE(IsOpen(40000, 40008));
      EXPECT_TRUE(IsOpen(50000, 50004));
      CObject* quote = nullptr;
      KR_GetWnd(-1, 30000, 30001, quote);
      ASSERT_NE(quote, nullptr);
      CRect qr;
      static_cast<CWnd*>(quote)->GetWindowRect(&qr);
      EXPECT_EQ(qr.TopLeft(), CPoint(10, 80));
      EXPECT_EQ(qr.right, f->WorkArea().cx);  // cut to the work area
      // Every group has windows: tool, query, market and trade in slots 0..3, help in its place.
      const int W = rc.Width();
      const struct {
        UINT id;
        int left;
      } slots[] = {{KR_BAR_TOOL, W - 279},
                   {KR_BAR_QUERY, W - 362},
                   {KR_BAR_MARKET, W - 445},
                   {KR_BAR_TRADE, W - 528},
                   {KR_BAR_HELP, W - 196}};
      for (const auto& s : slots) {
        ASSERT_NE(f->GetControl(s.id), nullptr);
        EXPECT_TRUE(f->GetControl(s.id)->IsVisible()) << s.id;
        EXPECT_EQ(f->GetControl(s.id)->GetRect().left, s.left) << s.id;
      }
      // The trade side's one server is connected: the green light only.
      EXPECT_TRUE(PumpUntil(
          [&] {
            f->OnStatusTimer();
            return f->GetControl(KR_LIGHT_TRADE_GOOD)->IsVisible() && f->GetControl(KR_LIGHT_MARKET_GOOD)->IsVisible();
          },
          15000));
      EXPECT_FALSE(f->GetControl(KR_LIGHT_TRADE_SOME)->IsVisible());
      EXPECT_FALSE(f->GetControl(KR_LIGHT_TRADE_NONE)->IsVisible());
      EXPECT_EQ(f->SlotText(2).Find("期权交易已连接：127.0.0.1:"), 0) << (LPCSTR)f->SlotText(2);
      f->RedrawWindow();
      PumpFor(100);
      EXPECT_TRUE(SaveScreenshot(f->m_hWnd, Shot("MainFrameBar.png").c_str()));
      // The market menu lists the group's windows in table order; choosing one opens it.
      AnswerMenu(23002);
      f->ShowToolMenu(KR_BAR_MARKET, f->GetControl(KR_BAR_MARKET)->GetRect());
      ASSERT_EQ(f->LastMenu().size(), 2u);
      EXPECT_EQ(f->LastMenu()[0], std::make_pair(23001, std::string("T型报价")));
      EXPECT_EQ(f->LastMenu()[1], std::make_pair(23002, std::string("分时走势")));
      EXPECT_TRUE(PumpUntil([] { return IsOpen(30000, 30002); }));
      // A refusing hub keeps the frame without a dialog.
      SetBeforExit(-1);
      f->SendMessage(WM_CLOSE);
      EXPECT_EQ(exits, 0);
      SetBeforExit(0);
      f->PostMessage(WM_CLOSE);
    } else if (dynamic_cast<CKR_Exit_Dlg*>(w) != nullptr) {
      ++exits;
      EXPECT_EQ(CheckOf(::GetDlgItem(w->m_hWnd, 1020)), BST_CHECKED);
      EXPECT_TRUE(SaveScreenshot(w->m_hWnd, Shot("MainFrameExit.png").c_str()));
      w->SendMessage(WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), (LPARAM)::GetDlgItem(w->m_hWnd, 1008));
    }
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
  EXPECT_EQ(parts.logins, 1);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(parts.widths, std::vector<int>{1001});
  EXPECT_EQ(PlugCounts().exitCalls, 1);
  // The windows open at the end were saved: the quote windows and the risk notice.
  std::vector<int> saved;
  for (const KR_struWndLayout& r : Layout(UIData())) saved.push_back(r.nWndId);
  std::sort(saved.begin(), saved.end());
  EXPECT_EQ(saved, (std::vector<int>{30001, 30002, 50004}));
}

// The ends of the run that open no frame, and the box of a second copy.
TEST_F(StartupTest, SecondCopyClosedLoginAndBrokenLoginOpenNoFrame) {
  {  // a second copy: the box with one button, no login
    TestParts parts;
    HANDLE other = ::CreateMutexA(nullptr, TRUE, parts.MutexName());
    int boxes = 0;
    OnModalShown([&](CWnd* w) {
      ++boxes;
      EXPECT_EQ(TextOf(w->m_hWnd), "提示");
      EXPECT_EQ(TextOf(::GetDlgItem(w->m_hWnd, 1014)), "交易系统已经在运行!");
      EXPECT_FALSE(IsVisible(::GetDlgItem(w->m_hWnd, IDCANCEL)));
      EXPECT_TRUE(IsVisible(::GetDlgItem(w->m_hWnd, IDOK)));
      EXPECT_TRUE(SaveScreenshot(w->m_hWnd, Shot("MainFrameConfirmTip.png").c_str()));
      w->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(KrRunStartup(&parts), 0);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(parts.logins, 0);
    ::CloseHandle(other);
  }
  {  // the login's close button: no frame
    StartPeerAndConfig();
    TestParts parts;
    OnModalShown([&](CWnd* w) {
      if (CDlg_Login* login = dynamic_cast<CDlg_Login*>(w)) login->OnCloseButton();
    });
    EXPECT_EQ(KrRunStartup(&parts), 0);
    EXPECT_EQ(parts.logins, 1);
    EXPECT_TRUE(parts.widths.empty());
  }
  {  // a login dialog that cannot be shown: exit code 1, no frame
    TestParts parts;
    parts.brokenLogin = true;
    OnModalShown([&](CWnd*) { ADD_FAILURE() << "no dialog is shown"; });
    EXPECT_EQ(KrRunStartup(&parts), 1);
    EXPECT_TRUE(parts.widths.empty());
  }
}

// Without a work area the frame is 1025 wide; the rectangle rule of the special windows; an exit
// confirmed without saving leaves no layout file.
TEST_F(StartupTest, FallbackWidthAndRectangleRule) {
  StartPeerAndConfig();
  TestParts parts;
  parts.areaFails = true;
  OnModalShown([&](CWnd* w) {
    if (CDlg_Login* login = dynamic_cast<CDlg_Login*>(w)) {
      LogIn(login);
    } else if (CQuorvaneDlg* f = dynamic_cast<CQuorvaneDlg*>(w)) {
      const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
      const CSize work = f->WorkArea();
      const int l = (sw - 750) / 2, t = (sh - 350) / 2;
      const struct {
        int id;
        CRect rc;
      } cases[] = {{50004, CRect(270, 171, 0, 0)},
                   {40002, CRect(0, 70, work.cx, work.cy)},
                   {40006, CRect(l, t, sw - l, sh - t)},
                   {50001, CRect(l, t, sw - l, sh - t)},
                   {10003, CRect(0, 70, 0, 0)}};
      for (const auto& c : cases) EXPECT_EQ(f->GetWndRect(c.id, 0), c.rc) << c.id;
      f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);  // confirmed without saving
    }
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
  EXPECT_EQ(parts.widths, std::vector<int>{1025});
  EXPECT_EQ(::GetFileAttributesA(UIData().c_str()), INVALID_FILE_ATTRIBUTES);  // not saved
}

// A cancelled login runs the market-only frame: no saved layout, the quote board over the work area,
// no query button, no 10003 in the tool menu, the trade button's one item opens the login. A refusing
// hub keeps it; its confirmed exit ends the run, its login leads to the full frame.
TEST_F(StartupTest, CancelledLoginRunsTheMarketOnlyFrame) {
  StartPeerAndConfig();
  KR_struWndLayout saved[1] = {{30000, 30002, 1, 10, 80, 300, 200, 0}};
  ::CreateDirectoryA(KrPathJoin(m_home, "Data", "UIPos").c_str(), nullptr);
  ASSERT_EQ(WriteLayoutFile(1, saved, UIData().c_str()), 0);
  for (int logInFromFrame = 0; logInFromFrame < 2; ++logInFromFrame) {
    TestParts parts;
    int logins = 0, fullFrames = 0, exits = 0;
    OnModalShown([&](CWnd* w) {
      if (CDlg_Login* login = dynamic_cast<CDlg_Login*>(w)) {
        if (logins++ == 0) {
          ASSERT_TRUE(PumpUntil([&] { return login->IsReady() != FALSE; }, 20000));
          login->OnControlMessage(2908, KR_SKIN_CLICKED, 0, 0);  // cancel
        } else {
          LogIn(login);
        }
      } else if (CQuorvaneDlgMarket* m = dynamic_cast<CQuorvaneDlgMarket*>(w)) {
        EXPECT_TRUE(m->SavedLayout().empty());
        EXPECT_FALSE(IsOpen(30000, 30002));
        EXPECT_FALSE(IsOpen(50000, 50004));
        ASSERT_TRUE(IsOpen(30000, 30001));
        CObject* board = nullptr;
        KR_GetWnd(-1, 30000, 30001, board);
        CRect br;
        static_cast<CWnd*>(board)->GetWindowRect(&br);
        EXPECT_EQ(br, CRect(0, 70, m->WorkArea().cx, m->WorkArea().cy));
        EXPECT_FALSE(m->GetControl(KR_BAR_QUERY)->IsVisible());
        EXPECT_TRUE(m->GetControl(KR_BAR_MARKET)->IsVisible());
        EXPECT_TRUE(m->GetControl(KR_BAR_TRADE)->IsVisible());
        AnswerMenu(0);
        m->ShowToolMenu(KR_BAR_TOOL, m->GetControl(KR_BAR_TOOL)->GetRect());
        ASSERT_FALSE(m->LastMenu().empty());
        EXPECT_EQ(m->LastMenu()[0], std::make_pair(21011, std::string("期权计算器")));
        EXPECT_EQ(m->LastMenu()[1].first, KR_CMD_OPENTEMPLATE);  // no 10003
        AnswerMenu(0);
        m->ShowToolMenu(KR_BAR_TRADE, m->GetControl(KR_BAR_TRADE)->GetRect());
        ASSERT_EQ(m->LastMenu().size(), 1u);
        EXPECT_EQ(m->LastMenu()[0], std::make_pair(24001, std::string("进入期权交易")));
        if (logInFromFrame == 0) {
          m->RedrawWindow();
          PumpFor(100);
          EXPECT_TRUE(SaveScreenshot(m->m_hWnd, Shot("MainFrameMarketOnly.png").c_str()));
          SetBeforExit(-1);
          m->SendMessage(WM_CLOSE);
          EXPECT_EQ(exits, 0);
          SetBeforExit(0);
          m->PostMessage(WM_CLOSE);
        } else {
          m->PostMessage(WM_COMMAND, 24001, 0);
        }
      } else if (CQuorvaneDlg* f = dynamic_cast<CQuorvaneDlg*>(w)) {
        ++fullFrames;
        f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
      } else if (dynamic_cast<CKR_Exit_Dlg*>(w) != nullptr) {
        ++exits;
        w->SendMessage(WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), (LPARAM)::GetDlgItem(w->m_hWnd, 1008));
      }
    });
    EXPECT_EQ(KrRunStartup(&parts), 0);
    EXPECT_EQ(parts.marketWidths, std::vector<int>{1001});
    EXPECT_EQ(fullFrames, logInFromFrame);
    EXPECT_EQ(exits, 1 - logInFromFrame);
    EXPECT_EQ(logins, 1 + logInFromFrame);
    EndServers();
    KR_ResetHub();
    ASSERT_EQ(KR_SetHubHomeFolder(m_home.c_str()), 0);
  }
}

// The frame's commands: the menus of the tool and help buttons, the help file and the update program
// through the shell-open hook, saving the layout, restoring the default layout after the question,
// and the stock trade window opened for the logged-in stock part of the option account.
TEST_F(StartupTest, CommandsOfTheFrame) {
  StartPeerAndConfig();
  KR_struWndLayout defaults[1] = {{30000, 30002, 1, 40, 90, 300, 200, 0}};
  ASSERT_EQ(WriteLayoutFile(1, defaults, KrPathJoin(m_config, "Init_UIData.data").c_str()), 0);
  shell_test::Opened().clear();
  AfxSetShellOpenHook(&shell_test::RecordOpen);
  TestParts parts;
  std::vector<INT_PTR> confirmAnswers = {IDCANCEL, IDOK};
  std::vector<std::string> confirmTexts;
  OnModalShown([&](CWnd* w) {
    if (CDlg_Login* login = dynamic_cast<CDlg_Login*>(w)) {
      LogIn(login);
    } else if (CKR_Confirm_Dlg* box = dynamic_cast<CKR_Confirm_Dlg*>(w)) {
      confirmTexts.push_back((LPCSTR)TextOf(::GetDlgItem(w->m_hWnd, 1014)));
      if (confirmTexts.size() == 1) {
        EXPECT_EQ(TextOf(w->m_hWnd), "确认");
        EXPECT_TRUE(IsVisible(::GetDlgItem(w->m_hWnd, IDCANCEL)));
        EXPECT_TRUE(SaveScreenshot(w->m_hWnd, Shot("MainFrameConfirm.png").c_str()));
      }
      INT_PTR answer = IDCANCEL;
      if (!confirmAnswers.empty()) answer = confirmAnswers.front(), confirmAnswers.erase(confirmAnswers.begin());
      box->SendMessage(WM_COMMAND, answer, 0);
    } else if (CKR_Version_Dlg* about = dynamic_cast<CKR_Version_Dlg*>(w)) {
      EXPECT_EQ(TextOf(w->m_hWnd), "岚舟衍生品交易台");
      // The test program's own version resource (1.0.0.1) and the texts of UserConfig.ini.
      EXPECT_EQ(TextOf(::GetDlgItem(w->m_hWnd, 1022)), "版本：行情 1.0.M1    交易 1.0.T1");
      EXPECT_TRUE(SaveScreenshot(w->m_hWnd, Shot("MainFrameAbout.png").c_str()));
      about->SendMessage(WM_COMMAND, IDOK, 0);
    } else if (dynamic_cast<CKR_Link_Dlg*>(w) != nullptr) {
      EXPECT_EQ(TextOf(w->m_hWnd), "联系我们");
      EXPECT_TRUE(SaveScreenshot(w->m_hWnd, Shot("MainFrameContact.png").c_str()));
      w->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } else if (CQuorvaneDlg* f = dynamic_cast<CQuorvaneDlg*>(w)) {
      AnswerMenu(0);
      f->ShowToolMenu(KR_BAR_TOOL, f->GetControl(KR_BAR_TOOL)->GetRect());
      std::vector<int> ids;
      for (const auto& item : f->LastMenu()) ids.push_back(item.first);
      EXPECT_EQ(ids, (std::vector<int>{21011, 21012, 21007, 21002, 21006, 21003}));
      AnswerMenu(0);
      f->ShowToolMenu(KR_BAR_HELP, f->GetControl(KR_BAR_HELP)->GetRect());
      ids.clear();
      for (const auto& item : f->LastMenu()) ids.push_back(item.first);
      EXPECT_EQ(ids, (std::vector<int>{26001, 0, 26002, 26003}));
      // Shell-opened names are the program folder's fixed ones.
      f->ExecCommand(KR_CMD_HELPFILE);
      f->ExecCommand(KR_CMD_UPDATE);
      ASSERT_EQ(shell_test::Opened().size(), 2u);
      EXPECT_EQ(shell_test::Opened()[0], KrPathJoin(BinFolder(), "岚舟衍生品交易台操作手册.chm"));
      EXPECT_EQ(shell_test::Opened()[1], KrPathJoin(BinFolder(), "Update.EXE"));
      // Saving writes the open windows (the default layout's window and the risk notice).
      f->ExecCommand(KR_CMD_SAVELAYOUT);
      std::vector<int> saved;
      for (const KR_struWndLayout& r : Layout(UIData())) saved.push_back(r.nWndId);
      std::sort(saved.begin(), saved.end());
      EXPECT_EQ(saved, (std::vector<int>{30002, 50004}));
      // The default layout: refused, nothing changes; accepted, the windows it does not list close
      // and its own window is moved to its place.
      CObject* moved = nullptr;
      KR_GetWnd(-1, 30000, 30002, moved);
      ASSERT_NE(moved, nullptr);
      ::SetWindowPos(static_cast<CWnd*>(moved)->m_hWnd, nullptr, 200, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      f->ExecCommand(KR_CMD_DEFAULTLAYOUT);
      EXPECT_TRUE(IsOpen(50000, 50004));
      f->ExecCommand(KR_CMD_DEFAULTLAYOUT);
      EXPECT_TRUE(PumpUntil([] { return !IsOpen(50000, 50004); }));
      CRect mr;
      static_cast<CWnd*>(moved)->GetWindowRect(&mr);
      EXPECT_EQ(mr.TopLeft(), CPoint(40, 90));
      // The stock trade window needs a connected, logged-in stock account: the option account's
      // stock part, logged in on the option server's link, is one.
      AnswerMenu(0);
      f->ShowToolMenu(KR_BAR_TRADE, f->GetControl(KR_BAR_TRADE)->GetRect());
      int stockCmd = 0;
      for (const auto& item : f->LastMenu())
        if (item.second == "股票交易") stockCmd = item.first;
      ASSERT_NE(stockCmd, 0);
      EXPECT_EQ(f->CommandWindow(stockCmd), 40008);
      EXPECT_EQ(f->CheckStockAccountLogin(), 1);
      f->ExecCommand(stockCmd);
      EXPECT_TRUE(PumpUntil([] { return IsOpen(40000, 40008); }));
      f->ExecCommand(KR_CMD_ABOUT);
      f->ExecCommand(KR_CMD_CONTACT);
      f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
    }
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
  AfxSetShellOpenHook(nullptr);
  ASSERT_EQ(confirmTexts.size(), 2u);  // the two questions of the default layout, no tip
  EXPECT_EQ(confirmTexts[0], "是否恢复默认界面，当前界面将不保留，恢复默认的初始界面。");
}

// The lights and the watchdog follow the servers: with the peer gone, both sides show the grey light
// and the watchdog names every server with its state, one line each.
TEST_F(StartupTest, LightsAndWatchdogFollowTheServers) {
  StartPeerAndConfig();
  TestParts parts;
  OnModalShown([&](CWnd* w) {
    if (CDlg_Login* login = dynamic_cast<CDlg_Login*>(w)) {
      LogIn(login);
    } else if (CQuorvaneDlg* f = dynamic_cast<CQuorvaneDlg*>(w)) {
      CString text;
      EXPECT_TRUE(PumpUntil(
          [&] {
            f->OnStatusTimer();
            return f->GetControl(KR_LIGHT_MARKET_GOOD)->IsVisible() && f->WatchdogText(text) && text.IsEmpty();
          },
          15000));
      EXPECT_EQ(KrAllServersGood(), 1);
      // One status pass (both lists fetched once, a state and a link per server), for the log.
      LARGE_INTEGER a, b;
      ::QueryPerformanceCounter(&a);
      for (int i = 0; i < 20; ++i) f->OnStatusTimer();
      ::QueryPerformanceCounter(&b);
      printf("one status pass (lights, slot texts, watchdog): %.3f ms\n", skin_test::Ms(a, b) / 20);
      m_peer.Stop();
      EXPECT_TRUE(PumpUntil(
          [&] {
            f->OnStatusTimer();
            return f->GetControl(KR_LIGHT_TRADE_NONE)->IsVisible() && f->GetControl(KR_LIGHT_MARKET_NONE)->IsVisible();
          },
          20000));
      for (UINT id : {KR_LIGHT_TRADE_GOOD, KR_LIGHT_TRADE_SOME, KR_LIGHT_MARKET_GOOD, KR_LIGHT_MARKET_SOME})
        EXPECT_FALSE(f->GetControl(id)->IsVisible()) << id;
      EXPECT_EQ(KrAllServersGood(), 0);
      EXPECT_EQ(f->SlotState(2), -1);
      ASSERT_TRUE(f->WatchdogText(text));
      // Market lines first, then trade lines, joined by one line feed.
      std::string t = (LPCSTR)text;
      size_t market = t.find("期权行情："), trade = t.find("期权交易：");
      EXPECT_EQ(market, 0u) << t;
      ASSERT_NE(trade, std::string::npos) << t;
      EXPECT_EQ(t[trade - 1], '\n') << t;
      EXPECT_EQ(t.find("已连接."), std::string::npos) << t;
      f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
    }
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

TEST(MainFrameTexts, VersionLine) {
  EXPECT_EQ(KrVersionLine("2.1.", "0.3", "0.7"), "版本：行情 2.1.0.3    交易 2.1.0.7");
  EXPECT_EQ(KrVersionLine("2.1.", "", ""), "版本：行情 2.1.    交易 2.1.");
  EXPECT_EQ(KrVersionLine("", "", ""), "版本：行情     交易 ");
  EXPECT_EQ(KrFileVersionText("Z:\\no\\such\\file.exe"), "");
}

TEST(MainFrameTexts, StateAndLabelTables) {
  const struct {
    int code;
    const char* conn;
    const char* watchdog;
  } states[] = {{0, "已连接", "尚未连接."},
                {-1, "已断开", ""},
                {1, "连接中", "已连接."},
                {5, "", "连接断开,正在重连."},
                {6, "", "网络失败,正在重连,请检查网络情况."},
                {7, "", ""}};
  for (const auto& s : states) {
    EXPECT_EQ(KrConnStateText(s.code), s.conn) << s.code;
    EXPECT_EQ(KrWatchdogStateText(s.code), s.watchdog) << s.code;
  }
  EXPECT_EQ(KrWatchdogLabel(10213), "期权行情：");
  EXPECT_EQ(KrWatchdogLabel(10113), "期货交易：");
  EXPECT_EQ(KrWatchdogLabel(10111), "普通交易：");
  EXPECT_EQ(KrWatchdogLabel(10300), "");
}

}  // namespace
