// The program's run against the test peer: the start-up routine with the real login, the real window
// hub (with the shell's test plug-in in a temporary hub home) and the main frame, run modally.

#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "KrCondTrigger.h"
#include "LoginBatchRes.h"
#include "MultiLoginDlg.h"
#include "StartupFixture.h"

namespace {

using shell_test::StartupTest;
using shell_test::TestParts;
using skin_test::BinFolder;
using skin_test::Shot;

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
      PumpFor(100);  // the screenshot's settling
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
          PumpFor(100);  // the screenshot's settling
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
      // The help button's click notification opens the help menu with the update after the manual.
      AnswerMenu(0);
      f->OnControlMessage(KR_BAR_HELP, KR_SKIN_CLICKED, 0, 0);
      ids.clear();
      for (const auto& item : f->LastMenu()) ids.push_back(item.first);
      EXPECT_EQ(ids, (std::vector<int>{26001, 26004, 0, 26002, 26003}));
      ASSERT_EQ(f->LastMenu().size(), 5u);
      EXPECT_EQ(f->LastMenu()[1].second, "系统更新");
      EXPECT_TRUE(PumpUntil([&] { return !f->GetControl(KR_BAR_HELP)->IsDisabled(); }));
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

// The corner tip: the risk degree, then the watchdog's text in the same tip; it sits at the lower right
// corner of the work area, keeps its place while shown, ignores Esc and Enter, hides when the user closes
// it or when every server is good, and comes back at the corner with the next loss.
TEST_F(StartupTest, CornerTipShowsRiskAndLostServers) {
  StartPeerAndConfig();
  TestParts parts;
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    RECT work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    auto atCorner = [&](CKR_Tip_Dlg* tip) {
      CRect client, rc;
      tip->GetClientRect(&client);
      tip->GetWindowRect(&rc);
      return rc.left == work.right - client.Width() &&
             rc.top == work.bottom - ::GetSystemMetrics(SM_CYMINSPACING) - client.Height();
    };
    auto settle = [&](HWND h) {
      PumpUntil([&] {
        MSG m;
        return !::PeekMessageA(&m, h, 0, 0, PM_NOREMOVE);
      });
    };
    EXPECT_TRUE(PumpUntil([&] { return KrAllServersGood() == 1; }, 15000));
    f->OnStatusTimer();  // all good: no tip shown
    EXPECT_TRUE(f->ConnectionTip() == nullptr || !IsVisible(f->ConnectionTip()->m_hWnd));
    // The server tip on a light's hover, one line per slot, hidden on leave.
    for (UINT light : {KR_LIGHT_TRADE_GOOD, KR_LIGHT_MARKET_GOOD}) {
      const bool trade = light == KR_LIGHT_TRADE_GOOD;
      f->OnControlMessage(light, KR_SKIN_HOVER, 0, 0);
      CSerInfoTip* serTip = f->ServerTip();
      ASSERT_NE(serTip, nullptr);
      EXPECT_TRUE(f->ServerTipShown());
      EXPECT_TRUE(IsVisible(serTip->m_hWnd));
      const std::string port = std::to_string(m_peer.Port(trade ? KR_PEER_TRADE : KR_PEER_MARKET));
      EXPECT_EQ(std::string((LPCSTR)serTip->m_strPort),
                std::string(trade ? "期权交易" : "期权行情") + "已连接：127.0.0.1:" + port);
      if (trade) {
        EXPECT_TRUE(SaveScreenshot(serTip->m_hWnd, Shot("MainFrameServerTip.png").c_str()));
      }
      f->OnControlMessage(light, KR_SKIN_LEAVE, 0, 0);
      EXPECT_FALSE(f->ServerTipShown());
      EXPECT_FALSE(IsVisible(serTip->m_hWnd));
    }
    EXPECT_EQ(f->SendMessage(WM_KR_RISKTIP, 12345, 80), 1);
    CKR_Tip_Dlg* tip = f->ConnectionTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->TipText(), "风险度:123.45% 阀值:80");
    EXPECT_TRUE(IsVisible(tip->m_hWnd));
    EXPECT_TRUE(atCorner(tip));
    EXPECT_EQ(TextOf(tip->m_hWnd), "提示信息");
    EXPECT_TRUE(SaveScreenshot(tip->m_hWnd, Shot("MainFrameRiskTip.png").c_str()));
    PostKey(tip->m_hWnd, VK_ESCAPE);
    PostKey(tip->m_hWnd, VK_RETURN);
    settle(tip->m_hWnd);
    EXPECT_TRUE(IsVisible(tip->m_hWnd));
    // Closed by the user: hidden; the next text brings it back at the corner.
    tip->SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    tip->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsVisible(tip->m_hWnd));
    EXPECT_EQ(tip->IsShown(), 0);
    EXPECT_EQ(f->SendMessage(WM_KR_RISKTIP, (WPARAM)-250, 50), 1);
    EXPECT_EQ(tip->TipText(), "风险度:-2.50% 阀值:50");
    EXPECT_TRUE(IsVisible(tip->m_hWnd));
    EXPECT_TRUE(atCorner(tip));
    // The servers lost: the watchdog's lines in the same tip.
    m_peer.Stop();
    ASSERT_TRUE(PumpUntil(
        [&] {
          f->OnStatusTimer();
          return tip->TipText().Find("期权交易：") >= 0;
        },
        20000));
    EXPECT_EQ(f->ConnectionTip(), tip);
    EXPECT_TRUE(IsVisible(tip->m_hWnd));
    EXPECT_TRUE(SaveScreenshot(tip->m_hWnd, Shot("MainFrameCornerTip.png").c_str()));
    // Shown: another pass keeps its place.
    tip->SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    f->OnStatusTimer();
    CRect kept;
    tip->GetWindowRect(&kept);
    EXPECT_EQ(kept.TopLeft(), CPoint(10, 10));
    // No server left: all good, the tip hides; a server that cannot connect brings it back at the corner.
    shell_test::EndAllServers();
    f->OnStatusTimer();
    EXPECT_FALSE(IsVisible(tip->m_hWnd));
    CKRZIVeravServerInfo closed;
    memset(&closed, 0, sizeof closed);
    strcpy(closed.szAddress, "127.0.0.1");
    closed.nPort = 1;
    ASSERT_GT(KR_ZIVeravCreateServer(10114, &closed, 1, 0), 0);
    EXPECT_TRUE(PumpUntil(
        [&] {
          f->OnStatusTimer();
          return IsVisible(tip->m_hWnd);
        },
        15000));
    EXPECT_TRUE(atCorner(tip));
    EXPECT_EQ(tip->TipText().Find("期权交易："), 0);
    f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

// Condition orders that fire while the option account is logged out tell the trader at once from the frame,
// whatever window is open (none here): the condition engine finds the program's main window from its worker thread
// (no window named to it), posts each failure there, and the frame shows it in a "提示" box; a failure that comes
// while the box is up follows in the next box. The program's road: an application object, as the program has, whose
// main window the start-up makes the frame.
TEST_F(StartupTest, ConditionsThatFireLoggedOutAreToldByTheFrameAtOnce) {
  StartPeerAndConfig();
  std::unique_ptr<CWinApp> app;
  if (AfxGetApp() == nullptr) app.reset(new CWinApp("QuorvaneFrameTests"));
  TestParts parts;
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    ASSERT_EQ(f, AfxGetMainWnd()) << "the frame is the program's main window";
    ASSERT_EQ(0, KR_SetCondTriggerRun());
    struct Engine {
      ~Engine() { KR_ExitCondTriggerRun(); }
    } engine;
    ASSERT_TRUE(PumpUntil([&] { return KrAllServersGood() == 1; }, 15000));
    // The option account logged out: its trade server ended, the market servers stay.
    CKRZIVeravServerAccountInfo* infos = nullptr;
    int count = 0;
    ASSERT_EQ(0, KR_ZIVeravGetServerAccoutInfo(infos, count, 0));
    for (int i = 0; infos && i < count; ++i) KR_ZIVeravEndServer(infos[i].nServerId);
    KR_ZIVeravFreeAccountInfo(infos, count);
    // Two buys at or above 0.0001: reached at their first prices.
    KR_struCondTrigger conds[2] = {};
    const char* codes[] = {"10000009", "10000010"};
    for (int i = 0; i < 2; ++i) {
      conds[i].nKind = KR_COND_BUY;
      strcpy(conds[i].szOptionCode, codes[i]);
      conds[i].llQuantity = 1;
      conds[i].llTriggerPrice = 1;
    }
    AnswerMessageBox("提示", IDOK);
    AnswerMessageBox("提示", IDOK);
    const size_t before = ModalLog().size();
    ASSERT_EQ(2, KR_SetCondTrigger(conds, 2));
    ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() >= before + 2; }, 30000)) << "both failures told";
    std::string told;
    for (size_t i = before; i < ModalLog().size(); ++i) {
      EXPECT_EQ("提示", ModalLog()[i].caption);
      EXPECT_EQ(0u, ModalLog()[i].text.find("以下条件单已触发,但委托未能发出,已从条件单列表中移除:\n"))
          << ModalLog()[i].text;
      told += ModalLog()[i].text;
    }
    for (const char* code : codes) EXPECT_NE(std::string::npos, told.find(std::string(code) + " 买 触发价格:0.0001")) << told;
    f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

// The quick-window dialog over the registered windows of the test plug-in: candidates, the fallback to
// Init_KeyWnd.data, add, duplicate, limit, remove, move; OK writes KeyWnd.data and the frame reloads, a
// quick button then opens its window; Cancel writes nothing; an emptied list falls back again.
TEST_F(StartupTest, QuickWindowDialog) {
  StartPeerAndConfig();
  KR_struQuickWnd defaults[2];
  memset(defaults, 0, sizeof defaults);
  defaults[0] = {30001, 2023, "旧名"};
  defaults[1] = {40004, 2024, "已不存在"};
  ASSERT_EQ(WriteQuickWndFile(2, defaults, KrPathJoin(m_config, "Init_KeyWnd.data").c_str()), 0);
  const std::string keyWnd = KrPathJoin(m_home, "Data", "KeyWnd", "KeyWnd.data");
  TestParts parts;
  int run = 0;
  auto ids = [](const std::vector<KR_struQuickWnd>& v) {
    std::vector<int> out;
    for (const KR_struQuickWnd& r : v) out.push_back(r.nWndId);
    return out;
  };
  OnModalShown([&](CWnd* w) {
    if (CDlg_Login* login = dynamic_cast<CDlg_Login*>(w)) {
      LogIn(login);
      return;
    }
    if (CKR_FastKey_Dlg* q = dynamic_cast<CKR_FastKey_Dlg*>(w)) {
      HWND h = q->m_hWnd;
      auto press = [&](UINT id) { ::SendMessageA(h, WM_COMMAND, id, 0); };
      auto add = [&](int row) {
        q->LeftList().SetSelectionMark(row);
        press(1015);
      };
      ++run;
      if (run == 1) {
        EXPECT_EQ(TextOf(h), "设置快捷窗口");
        std::vector<int> cand;
        for (int i = 0; i < q->CandidateCount(); ++i) cand.push_back(q->Candidate(i).wndId);
        EXPECT_EQ(cand, (std::vector<int>{10001, 30001, 30002, 40002, 50001, 50004}));
        std::vector<KR_struQuickWnd> start = q->QuickList();
        ASSERT_EQ(ids(start), (std::vector<int>{30001, 40004}));
        EXPECT_STREQ(start[0].szName, "T型报价");  // the registered name replaces the stored one
        EXPECT_STREQ(start[1].szName, "已不存在");
        EXPECT_EQ(TextOf(::GetDlgItem(h, 1015)), "增加 >>");
        EXPECT_FALSE(IsEnabled(::GetDlgItem(h, 1017)));
        add(0);
        std::vector<KR_struQuickWnd> now = q->QuickList();
        ASSERT_EQ(now.size(), 3u);
        EXPECT_EQ(now[2].nWndId, 10001);
        EXPECT_EQ(now[2].nButtonId, 2021);
        EXPECT_STREQ(now[2].szName, "期权计算器");
        add(1);
        EXPECT_EQ(q->Message(), "该快捷功能已经设置");
        EXPECT_EQ(q->QuickList().size(), 3u);
        add(2), add(3), add(4);
        EXPECT_EQ(q->Message(), "");
        EXPECT_EQ(q->QuickList().size(), 6u);
        add(5);
        EXPECT_EQ(q->Message(), "快捷窗口设置的个数最大限制为: 6个");
        EXPECT_EQ(q->QuickList().size(), 6u);
        EXPECT_TRUE(SaveScreenshot(h, Shot("MainFrameQuickWindows.png").c_str()));
        // Remove the record whose window is gone; move up at the top does nothing; move down swaps.
        q->RightList().SetSelectionMark(1);
        press(1016);
        EXPECT_EQ(ids(q->QuickList()), (std::vector<int>{30001, 10001, 30002, 40002, 50001}));
        q->RightList().SetSelectionMark(0);
        press(1017);
        EXPECT_EQ(ids(q->QuickList()), (std::vector<int>{30001, 10001, 30002, 40002, 50001}));
        press(1018);
        EXPECT_EQ(ids(q->QuickList()), (std::vector<int>{10001, 30001, 30002, 40002, 50001}));
        EXPECT_EQ(q->RightList().GetSelectionMark(), 1);
        q->RightList().SetSelectionMark(4);
        press(1018);  // the last row stays
        EXPECT_EQ(ids(q->QuickList()).back(), 50001);
        // The enabled buttons follow the list clicked last.
        ::SendMessageA(h, WM_KRLIST_SELECT, 0, (LPARAM)q->RightList().m_hWnd);
        EXPECT_FALSE(IsEnabled(::GetDlgItem(h, 1015)));
        EXPECT_TRUE(IsEnabled(::GetDlgItem(h, 1017)));
        ::SendMessageA(h, WM_KRLIST_SELECT, 0, (LPARAM)q->LeftList().m_hWnd);
        EXPECT_TRUE(IsEnabled(::GetDlgItem(h, 1015)));
        EXPECT_FALSE(IsEnabled(::GetDlgItem(h, 1016)));
        press(IDOK);
      } else if (run == 2) {
        EXPECT_EQ(ids(q->QuickList()), (std::vector<int>{10001, 30001, 30002, 40002, 50001}));
        for (int i = 0; i < 5; ++i) {
          q->RightList().SetSelectionMark(0);
          press(1016);
        }
        EXPECT_TRUE(q->QuickList().empty());
        press(IDCANCEL);
      } else if (run == 3) {
        for (int i = 0; i < 5; ++i) {
          q->RightList().SetSelectionMark(0);
          press(1016);
        }
        press(IDOK);
      } else {
        EXPECT_EQ(ids(q->QuickList()), (std::vector<int>{30001, 40004}));  // the defaults again
        press(IDCANCEL);
      }
      return;
    }
    CQuorvaneDlg* f = dynamic_cast<CQuorvaneDlg*>(w);
    if (f == nullptr) return;
    f->ExecCommand(KR_CMD_QUICKWND);
    EXPECT_EQ(f->QuickCount(), 5);
    EXPECT_EQ(f->QuickWnds()[0].nWndId, 10001);
    EXPECT_EQ(Quick(keyWnd).size(), 5u);
    // A quick button opens its window; a button no record has does nothing.
    EXPECT_FALSE(IsOpen(10000, 10001));
    f->OnControlMessage(2028, KR_SKIN_PRESSED, 0, 0);
    f->OnControlMessage(2021, KR_SKIN_PRESSED, 0, 0);
    EXPECT_TRUE(PumpUntil([] { return IsOpen(10000, 10001); }));
    f->ExecCommand(KR_CMD_QUICKWND);  // cancelled: nothing written or reloaded
    EXPECT_EQ(f->QuickCount(), 5);
    EXPECT_EQ(Quick(keyWnd).size(), 5u);
    f->ExecCommand(KR_CMD_QUICKWND);  // emptied and saved
    EXPECT_EQ(f->QuickCount(), 0);
    EXPECT_TRUE(Quick(keyWnd).empty());
    f->ExecCommand(KR_CMD_QUICKWND);
    // More than six records in the file: the frame keeps six.
    std::vector<KR_struQuickWnd> eight(8);
    memset(eight.data(), 0, eight.size() * sizeof eight[0]);
    for (int i = 0; i < 8; ++i) eight[i].nWndId = 10001 + i;
    ASSERT_EQ(WriteQuickWndFile(8, eight.data(), keyWnd.c_str()), 0);
    EXPECT_EQ(f->SendMessage(WM_KR_QUICKWNDCHANGED), 1);
    EXPECT_EQ(f->QuickCount(), 6);
    f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
  EXPECT_EQ(run, 4);
}

// File dialogs answered with a path the test chooses (none: cancelled); the captions and filters asked.
std::string g_pick;
std::vector<std::string> g_fileDialogs;
AFX_MODAL_ANSWERER g_nextAnswerer = nullptr;
BOOL PickFile(const AFX_MODAL_REQUEST* req, INT_PTR* result) {
  CFileDialog* fd = req->nKind == AFX_MODAL_DIALOG ? dynamic_cast<CFileDialog*>(req->pWnd) : nullptr;
  if (fd == nullptr) return g_nextAnswerer != nullptr ? g_nextAnswerer(req, result) : FALSE;
  g_fileDialogs.push_back(std::string(req->lpszCaption) + "|" + req->lpszText);
  if (g_pick.empty() || fd->m_ofn.lpstrFile == nullptr || g_pick.size() + 2 > fd->m_ofn.nMaxFile) {
    *result = IDCANCEL;
    return TRUE;
  }
  memcpy(fd->m_ofn.lpstrFile, g_pick.c_str(), g_pick.size() + 1);
  fd->m_ofn.lpstrFile[g_pick.size() + 1] = '\0';
  *result = IDOK;
  return TRUE;
}

// Templates through their file dialogs, the theme switches and the skin messages.
TEST_F(StartupTest, TemplatesThemesAndSkin) {
  StartPeerAndConfig();
  TestParts parts;
  const std::string tpl = KrPathJoin(m_home, "MyTemplate.data");
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    g_nextAnswerer = AfxSetModalAnswerer(&PickFile);
    g_fileDialogs.clear();
    // Save as template: the open windows, at their places.
    KR_ActivaWnd(0, 30000, 30002, CRect(30, 120, 330, 320));
    ASSERT_TRUE(PumpUntil([] { return IsOpen(30000, 30002); }));
    CObject* chart = nullptr;
    KR_GetWnd(-1, 30000, 30002, chart);
    HWND hChart = static_cast<CWnd*>(chart)->m_hWnd;
    CRect before;
    ::GetWindowRect(hChart, &before);
    g_pick = tpl;
    f->ExecCommand(KR_CMD_SAVETEMPLATE);
    std::vector<int> saved;
    for (const KR_struWndLayout& r : Layout(tpl)) saved.push_back(r.nWndId);
    EXPECT_NE(std::find(saved.begin(), saved.end(), 30002), saved.end());
    // Open template: the window goes back to its place (size kept), a window it does not list closes.
    ::SetWindowPos(hChart, nullptr, 300, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    KR_ActivaWnd(0, 10000, 10001, CRect(0, 100, 200, 300));
    ASSERT_TRUE(PumpUntil([] { return IsOpen(10000, 10001); }));
    f->ExecCommand(KR_CMD_OPENTEMPLATE);
    CRect after;
    ::GetWindowRect(hChart, &after);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(PumpUntil([] { return !IsOpen(10000, 10001); }));
    // A cancelled dialog changes nothing.
    g_pick.clear();
    ::SetWindowPos(hChart, nullptr, 300, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    f->ExecCommand(KR_CMD_OPENTEMPLATE);
    ::GetWindowRect(hChart, &after);
    EXPECT_EQ(after.TopLeft(), CPoint(300, 400));
    // Themes: the hub's theme folder and the frame's index follow the command; the bar is reloaded.
    CString folder;
    f->ExecCommand(KR_CMD_THEME1);
    EXPECT_EQ(f->ThemeIndex(), 1);
    ASSERT_EQ(KR_OnGetThemeFilePath(folder), 0);
    EXPECT_NE(std::string((LPCSTR)folder).find("101"), std::string::npos) << (LPCSTR)folder;
    f->ExecCommand(KR_CMD_THEME0);
    EXPECT_EQ(f->ThemeIndex(), 0);
    ASSERT_EQ(KR_OnGetThemeFilePath(folder), 0);
    EXPECT_NE(std::string((LPCSTR)folder).find("100"), std::string::npos) << (LPCSTR)folder;
    EXPECT_TRUE(f->IsSkinLoaded());
    // Skin: a colour cell sets the background colour (alpha dropped) and drops the picture.
    KR_SelectRecord colour = {1, 0xFF112233u, 0};
    f->SendMessage(WM_KRSKINPICTURE, 1001, reinterpret_cast<LPARAM>(&colour));
    EXPECT_EQ(f->BackgroundColour(), RGB(0x11, 0x22, 0x33));
    EXPECT_FALSE(f->IsSkinLoaded());
    // A picture file chosen by hand: any letter case of the allowed extensions; others are ignored.
    const std::string gif = KrPathJoin(m_home, "skin.gif"), jpeg = KrPathJoin(m_home, "skin.JPEG");
    ::CopyFileA(KrPathJoin(m_config, "Skin", "100", "Main_SKIN_PIC_0.png").c_str(), gif.c_str(), FALSE);
    ::CopyFileA(KrPathJoin(m_config, "Skin", "100", "Main_SKIN_PIC_0.png").c_str(), jpeg.c_str(), FALSE);
    g_pick = gif;
    f->SendMessage(WM_KRSKINPICTURE, 1002, 0);
    EXPECT_FALSE(f->IsSkinLoaded());
    f->SendMessage(WM_KRSKINPICTURE, 1, 0);  // other codes: nothing, no dialog
    g_pick = jpeg;
    f->SendMessage(WM_KRSKINPICTURE, 1002, 0);
    EXPECT_TRUE(f->IsSkinLoaded());
    ASSERT_EQ(g_fileDialogs.size(), 5u);
    EXPECT_EQ(g_fileDialogs[3], "打开|皮肤主题(*.bmp;*.png;*.jpg;*.jpeg)");
    AfxSetModalAnswerer(g_nextAnswerer);
    f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

// A layout save that cannot write its file (a folder where its temporary file would go, as a full disk would
// stop the write): 保存界面, 另存模板 and the exit's save each tell the trader in a "提示" box naming the file,
// and the file that was there stays whole.
TEST_F(StartupTest, AFailedLayoutSaveIsToldAndTheOldFileStaysWhole) {
  StartPeerAndConfig();
  TestParts parts;
  const std::string tpl = KrPathJoin(m_home, "Blocked.data");
  ::CreateDirectoryA(KrPathJoin(m_home, "Data").c_str(), nullptr);
  ::CreateDirectoryA(KrPathJoin(m_home, "Data", "UIPos").c_str(), nullptr);
  KR_struWndLayout kept[1] = {{30000, 30002, 1, 40, 90, 300, 200, 0}};
  ASSERT_EQ(WriteLayoutFile(1, kept, UIData().c_str()), 0);
  ASSERT_EQ(WriteLayoutFile(1, kept, tpl.c_str()), 0);
  const std::string layoutBefore = shell_test::ReadAll(UIData()), tplBefore = shell_test::ReadAll(tpl);
  ASSERT_TRUE(::CreateDirectoryA((UIData() + ".tmp").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryA((tpl + ".tmp").c_str(), nullptr));
  for (int i = 0; i < 3; ++i) AnswerMessageBox("提示", IDOK);
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    g_nextAnswerer = AfxSetModalAnswerer(&PickFile);
    g_pick = tpl;
    f->ExecCommand(KR_CMD_SAVELAYOUT);
    f->ExecCommand(KR_CMD_SAVETEMPLATE);
    AfxSetModalAnswerer(g_nextAnswerer);
    f->PostMessage(WM_KR_EXITCONFIRM, 0, 0);  // exit, saving the layout
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
  ::RemoveDirectoryA((UIData() + ".tmp").c_str());
  ::RemoveDirectoryA((tpl + ".tmp").c_str());
  std::vector<std::string> told;
  for (const ModalRecord& m : ModalLog())
    if (m.kind == AFX_MODAL_MESSAGEBOX) told.push_back(m.caption + "|" + m.text);
  const std::string layoutTold = "提示|界面未能保存到文件" + UIData() + ",原有文件保持不变。";
  EXPECT_EQ(told, (std::vector<std::string>{layoutTold, "提示|界面未能保存到文件" + tpl + ",原有文件保持不变。",
                                            layoutTold}));
  EXPECT_EQ(shell_test::ReadAll(UIData()), layoutBefore);
  EXPECT_EQ(shell_test::ReadAll(tpl), tplBefore);
}

// Two windows of one key in a template come back as two, each at its own place, whether they are
// open when the template is loaded (moved) or closed (opened again).
TEST_F(StartupTest, TemplateKeepsTwoWindowsOfOneKey) {
  StartPeerAndConfig();
  TestParts parts;
  const std::string tpl = KrPathJoin(m_home, "TwoLadders.data");
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    g_nextAnswerer = AfxSetModalAnswerer(&PickFile);
    auto multi = reinterpret_cast<ShellPlugRegisterMultiFn>(
        ::GetProcAddress(::GetModuleHandleA(SHELLPLUG_DLL), "ShellPlug_RegisterMulti"));
    ASSERT_NE(multi, nullptr);
    multi();
    // The open 极速交易 windows: instance -> top-left corner.
    auto ladders = [] {
      std::map<__int64, CPoint> at;
      void* list = nullptr;
      int n = 0;
      KR_GetWnd(-1, 40000, 40001, list, n);
      KR_struOpenWnd* open = static_cast<KR_struOpenWnd*>(list);
      for (int i = 0; open != nullptr && i < n; ++i) {
        CRect rc;
        ::GetWindowRect(open[i].wnd->GetSafeHwnd(), &rc);
        at[open[i].instance] = rc.TopLeft();
      }
      delete[] open;
      return at;
    };
    const std::map<__int64, CPoint> places = {{1, CPoint(20, 110)}, {2, CPoint(420, 260)}};
    for (const auto& p : places) KR_ActivaWnd(p.first, 40000, 40001, CRect(p.second, CSize(300, 200)));
    ASSERT_TRUE(PumpUntil([&] { return ladders().size() == 2; }));
    ASSERT_EQ(ladders(), places);
    g_pick = tpl;
    f->ExecCommand(KR_CMD_SAVETEMPLATE);
    int saved = 0;
    for (const KR_struWndLayout& r : Layout(tpl)) saved += r.nWndId == 40001;
    ASSERT_EQ(saved, 2);
    // Moved away, then the template: both back, neither closed.
    void* list = nullptr;
    int n = 0;
    KR_GetWnd(-1, 40000, 40001, list, n);
    for (int i = 0; i < n; ++i)
      ::SetWindowPos(static_cast<KR_struOpenWnd*>(list)[i].wnd->GetSafeHwnd(), nullptr, 600 + 10 * i, 500, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    delete[] static_cast<KR_struOpenWnd*>(list);
    f->ExecCommand(KR_CMD_OPENTEMPLATE);
    PumpFor(50);  // guards the check that neither window was closed (the template moves them back at once)
    EXPECT_EQ(ladders(), places);
    // Both closed: the template opens both again.
    list = nullptr;
    KR_GetWnd(-1, 40000, 40001, list, n);
    std::vector<HWND> hwnds;
    for (int i = 0; i < n; ++i) hwnds.push_back(static_cast<KR_struOpenWnd*>(list)[i].wnd->GetSafeHwnd());
    delete[] static_cast<KR_struOpenWnd*>(list);
    for (HWND h : hwnds) ::SendMessageA(h, WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return ladders().empty(); }));
    f->ExecCommand(KR_CMD_OPENTEMPLATE);
    EXPECT_TRUE(PumpUntil([&] { return ladders().size() == 2; }));
    EXPECT_EQ(ladders(), places);
    AfxSetModalAnswerer(g_nextAnswerer);
    f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

// A logged-in stock account whose link is reconnecting still passes the stock check: the stock trade window
// opens (it follows its own link) instead of nothing happening. The check is the multi-account login
// library's, linked by import: the library is there from the program's start.
TEST_F(StartupTest, StockTradeWhileTheLinkReconnects) {
  EXPECT_NE(::GetModuleHandleA("LoginBatch.dll"), nullptr);
  StartPeerAndConfig();
  ::WritePrivateProfileStringA("SYSTEM", "Multilogin", "1", KrPathJoin(m_config, "UserConfig.ini").c_str());
  TestParts parts;
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    // The option account's stock part, logged in on the option server's link.
    auto stockRecord = [](CKRZIVeravServerAccountInfo* out) {
      CKRZIVeravServerAccountInfo* info = nullptr;
      int n = 0;
      bool found = false;
      if (KR_ZIVeravGetServerAccoutInfo(info, n, 0) != 0) return false;
      for (int i = 0; i < n && !found; ++i)
        if (info[i].nKind == KRZIVERAV_STOCK) {
          *out = info[i];
          found = true;
        }
      KR_ZIVeravFreeAccountInfo(info, n);
      return found;
    };
    CKRZIVeravServerAccountInfo stock;
    ASSERT_TRUE(PumpUntil([&] { return stockRecord(&stock) && stock.nLoginCount != 0; }, 20000));
    // The trade listener goes away: the link reconnects, the account stays logged in, and the check passes.
    m_peer.DropConnections(KR_PEER_TRADE);
    m_peer.Stop();
    ASSERT_TRUE(PumpUntil(
        [&] {
          int state = 0;
          return KR_ZIVeravGetServerState(stock.nServerId, state) != -1 && state != 1;
        },
        20000));
    ASSERT_TRUE(stockRecord(&stock));
    EXPECT_NE(stock.nLoginCount, 0);
    EXPECT_EQ(f->CheckStockAccountLogin(), 1);
    int state = 0;
    EXPECT_NE(KR_ZIVeravGetServerState(stock.nServerId, state), -1) << "the reconnecting link is kept";
    f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

// A listener the test opens on a port of its choice when it chooses, relaying every connection to another
// port (the peer's market port): a market site that is closed at the login and opens later.
class PortRelay {
 public:
  ~PortRelay() { Close(); }
  bool Open(int port, int target) {
    m_target = target;
    m_listen = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_listen == INVALID_SOCKET || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listen, 4) != 0)
      return false;
    m_thread = std::thread([this] { Run(); });
    return true;
  }
  void Close() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_listen != INVALID_SOCKET) ::closesocket(m_listen);
    m_listen = INVALID_SOCKET;
  }

 private:
  void Run() {
    std::vector<std::pair<SOCKET, SOCKET>> pairs;
    while (!m_stop) {
      fd_set rd;
      FD_ZERO(&rd);
      FD_SET(m_listen, &rd);
      for (const auto& p : pairs) {
        FD_SET(p.first, &rd);
        FD_SET(p.second, &rd);
      }
      timeval tv = {0, 50000};  // how often the stop flag is looked at
      if (::select(0, &rd, nullptr, nullptr, &tv) <= 0) continue;
      if (FD_ISSET(m_listen, &rd)) {
        SOCKET client = ::accept(m_listen, nullptr, nullptr);
        SOCKET up = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<u_short>(m_target));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (client != INVALID_SOCKET && up != INVALID_SOCKET &&
            ::connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
          pairs.push_back({client, up});
        } else {
          if (client != INVALID_SOCKET) ::closesocket(client);
          if (up != INVALID_SOCKET) ::closesocket(up);
        }
      }
      for (size_t i = 0; i < pairs.size();) {
        bool dead = false;
        for (int side = 0; side < 2 && !dead; ++side) {
          const SOCKET from = side ? pairs[i].second : pairs[i].first, to = side ? pairs[i].first : pairs[i].second;
          if (!FD_ISSET(from, &rd)) continue;
          char buf[65536];
          const int n = ::recv(from, buf, sizeof buf, 0);
          dead = n <= 0;
          for (int sent = 0; !dead && sent < n;) {
            const int k = ::send(to, buf + sent, n - sent, 0);
            dead = k <= 0;
            sent += k;
          }
        }
        if (!dead) {
          ++i;
          continue;
        }
        ::closesocket(pairs[i].first);
        ::closesocket(pairs[i].second);
        pairs.erase(pairs.begin() + static_cast<long>(i));
      }
    }
    for (const auto& p : pairs) {
      ::closesocket(p.first);
      ::closesocket(p.second);
    }
  }
  SOCKET m_listen = INVALID_SOCKET;
  int m_target = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// The option market's site is closed at the login and opens a little later: the frame makes its server
// again on its status pass, and the option market comes up without a restart (the login's server was ended
// when its first connect failed).
TEST_F(StartupTest, MarketSiteClosedAtTheLoginComesUpWhenItOpens) {
  const int port = KR_PeerClosedPort();
  StartPeerAndConfig();
  ::WritePrivateProfileStringA("MarketServerOption", "Port", std::to_string(port).c_str(),
                               KrPathJoin(m_config, "UserConfig.ini").c_str());
  TestParts parts;
  PortRelay relay;
  // The option market server's state: -1 without one.
  auto optionMarket = [] {
    CKRRADorivuServerAccountInfo* list = nullptr;
    int n = 0, state = -1;
    if (KR_RADorivuGetServerAccoutInfo(list, n, 0) == 0)
      for (int i = 0; list != nullptr && i < n; ++i)
        if (list[i].nType == 10213 && KR_RADorivuGetServerState(list[i].nHandle, state) == -1) state = -1;
    delete[] list;
    return state;
  };
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    ASSERT_TRUE(PumpUntil([] { return CDlg_Login::CreationThreadsRunning() == 0; }, 20000));
    EXPECT_EQ(optionMarket(), -1) << "no option market server after the login";
    ASSERT_TRUE(relay.Open(port, m_peer.Port(KR_PEER_MARKET)));
    EXPECT_TRUE(PumpUntil([&] { return optionMarket() == 1; }, 30000)) << "the option market comes up";
    f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

// A loopback port that neither takes nor refuses a connection, as a host that drops packets: a listening
// socket that never accepts, its backlog filled by connects of its own until one of them waits (the system
// then drops the new connection's packets), so a connect to it waits for the caller's own time-out.
class SilentPort {
 public:
  SilentPort() {
    WSADATA data;
    m_started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~SilentPort() {
    for (SOCKET s : m_clients) ::closesocket(s);
    if (m_listen != INVALID_SOCKET) ::closesocket(m_listen);
    if (m_started) ::WSACleanup();
  }
  // Whether a connect to the port now waits (at least 1 s).
  bool Open() {
    m_listen = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof a;
    if (m_listen == INVALID_SOCKET || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listen, 1) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return false;
    m_addr = a;
    for (int i = 0; i < 64; ++i) {
      const int r = Connect(i == 0 ? 1000 : 300);
      steps += std::to_string(r) + " ";
      if (r < 0) return false;  // refused or failed
      if (r == 0) return Connect(1000) == 0;  // this one waits: the backlog is full, and the next waits too
    }
    return false;
  }
  int Port() const { return ntohs(m_addr.sin_port); }
  std::string steps;  // each connect's result (1 made, 0 waiting, -1 failed and why)

 private:
  // 1 connected, 0 still waiting after ms, -1 refused or failed. The socket is kept open either way.
  int Connect(int ms) {
    SOCKET c = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (c == INVALID_SOCKET) return -1;
    m_clients.push_back(c);
    u_long nonBlocking = 1;
    ::ioctlsocket(c, FIONBIO, &nonBlocking);
    if (::connect(c, reinterpret_cast<const sockaddr*>(&m_addr), sizeof m_addr) == 0) return 1;
    if (::WSAGetLastError() != WSAEWOULDBLOCK) {
      steps += "(connect " + std::to_string(::WSAGetLastError()) + ")";
      return -1;
    }
    fd_set w, e;
    FD_ZERO(&w);
    FD_ZERO(&e);
    FD_SET(c, &w);
    FD_SET(c, &e);
    timeval tv = {ms / 1000, (ms % 1000) * 1000};
    const int n = ::select(0, nullptr, &w, &e, &tv);
    if (n == 0) return 0;
    if (n > 0 && FD_ISSET(c, &w) && !FD_ISSET(c, &e)) return 1;
    int error = 0, size = sizeof error;
    ::getsockopt(c, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    steps += "(select " + std::to_string(n) + " error " + std::to_string(error) + ")";
    return -1;
  }
  bool m_started = false;
  SOCKET m_listen = INVALID_SOCKET;
  sockaddr_in m_addr = {};
  std::vector<SOCKET> m_clients;
};

// The option market's site never answers at the login: the frame's status pass makes its server again every
// pass, each try waiting out its connect, and through three such passes the frame answers a message sent to
// it at once (the tries run beside it, never on its thread).
TEST_F(StartupTest, AMarketSiteThatNeverAnswersNeverFreezesTheFrame) {
  SilentPort silent;
  ASSERT_TRUE(silent.Open()) << "a port whose connects wait: " << silent.steps;
  StartPeerAndConfig();
  ::WritePrivateProfileStringA("MarketServerOption", "Port", std::to_string(silent.Port()).c_str(),
                               KrPathJoin(m_config, "UserConfig.ini").c_str());
  TestParts parts;
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    ASSERT_TRUE(PumpUntil([] { return CDlg_Login::CreationThreadsRunning() == 0; }, 20000));
    // A thread sends the frame a message again and again while the frame's own thread runs its passes, and
    // beside each one a message to an idle window of a thread of its own: that one's answers show what the
    // machine itself adds, printed beside the frame's.
    std::atomic<bool> stop{false}, ended{false};
    std::atomic<HWND> idle{nullptr};
    std::atomic<DWORD> idleId{0};
    std::atomic<unsigned> worst{0}, worstIdle{0}, answered{0}, slow{0};
    const HWND frame = f->m_hWnd;
    std::thread idleThread([&] {
      HWND h = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
      idleId.store(::GetCurrentThreadId());
      idle.store(h);
      MSG msg;
      while (::GetMessageA(&msg, nullptr, 0, 0) > 0) ::DispatchMessageA(&msg);
      ::DestroyWindow(h);
    });
    EXPECT_TRUE(PumpUntil([&] { return idle.load() != nullptr; }));
    auto answer = [](HWND h) {
      const ULONGLONG sent = ::GetTickCount64();
      DWORD_PTR result = 0;
      const bool done = ::SendMessageTimeoutA(h, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result) != 0;
      return done ? static_cast<unsigned>(::GetTickCount64() - sent) : 20000u;
    };
    std::thread prober([&] {
      while (!stop.load()) {
        const unsigned took = answer(frame), base = answer(idle.load());
        ++answered;
        if (took > worst.load()) worst.store(took);
        if (base > worstIdle.load()) worstIdle.store(base);
        if (took >= 100) ++slow;
        ::Sleep(10);  // the pause between probes; the probing ends once the frame has run three passes (60 s at most)
      }
      ended.store(true);
    });
    const int before = KrMarketRetryPasses();
    const bool three = PumpUntil([&] { return KrMarketRetryPasses() >= before + 3; }, 60000);
    stop.store(true);
    PumpUntil([&] { return ended.load(); }, 30000);  // its last message is answered here
    prober.join();
    ::PostThreadMessageA(idleId.load(), WM_QUIT, 0, 0);
    idleThread.join();
    printf("frame answers: worst %u ms (an idle window's worst %u ms), %u of %u at 100 ms or more\n", worst.load(),
           worstIdle.load(), slow.load(), answered.load());
    EXPECT_TRUE(three) << "passes: " << KrMarketRetryPasses() - before;
    EXPECT_GT(answered.load(), 10u);
    // A pass on the frame's thread would hold one answer for the whole connect (5 s) in every pass. The frame's
    // own work and a busy machine's lost time slices (the idle window's worst) delay a rare answer past 100 ms:
    // nearly every answer comes within 100 ms, and none comes near a connect's wait.
    EXPECT_LT(worst.load(), 1000u) << "the frame's longest answer, ms";
    EXPECT_LE(slow.load() * 100, answered.load()) << "answers at 100 ms or more";
    f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

// StickTip: the risk notice that the frame opens at start is kept top-most only when the switch is set.
class StickTipTest : public StartupTest, public ::testing::WithParamInterface<int> {};

TEST_P(StickTipTest, RiskNoticeTopMostOnlyWithTheSwitch) {
  const int stick = GetParam();
  StartPeerAndConfig();
  ::WritePrivateProfileStringA("SYSTEM", "StickTip", stick ? "1" : "0", KrPathJoin(m_config, "UserConfig.ini").c_str());
  TestParts parts;
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    CObject* notice = nullptr;
    ASSERT_EQ(KR_GetWnd(-1, 50000, 50004, notice), 0);
    ASSERT_NE(notice, nullptr);
    const LONG ex = ::GetWindowLongA(static_cast<CWnd*>(notice)->m_hWnd, GWL_EXSTYLE);
    EXPECT_EQ((ex & WS_EX_TOPMOST) != 0, stick == 1);
    f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}
INSTANTIATE_TEST_SUITE_P(Switch, StickTipTest, ::testing::Values(0, 1));

// The skin file rule (any letter case of the allowed extensions), the quick buttons and the risk text.
TEST(MainFrameTexts, SkinFileExtensions) {
  struct {
    const char* path;
    BOOL ok;
  } cases[] = {{"C:\\a\\skin.JPEG", TRUE}, {"skin.png", TRUE}, {"x.Bmp", TRUE}, {"x.jpg", TRUE},
               {"skin.gif", FALSE},      {"png", FALSE},      {"C:\\a.png\\skin", FALSE}, {"", FALSE}};
  for (auto c : cases) EXPECT_EQ(KrIsSkinFile(c.path), c.ok) << c.path;
  struct {
    int wnd, button;
  } buttons[] = {{10001, 2021}, {20001, 2022}, {30001, 2023}, {40001, 2024}, {40003, 2025}, {50001, 2026},
                 {30002, 2027}, {50003, 2029}, {40002, 2030}, {50002, 2031}, {50004, 2032}, {40004, -1},
                 {10003, -1}};
  for (auto b : buttons) EXPECT_EQ(KrQuickButtonOfWnd(b.wnd), b.button) << b.wnd;
  EXPECT_STREQ((LPCSTR)KrRiskTipText(12345, 80), "风险度:123.45% 阀值:80");
}

TEST(MainFrameTexts, ContactPictureIsTheProgramsBitmap) {
  HBITMAP bmp = ::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(KR_IDB_LINKPICTURE));
  ASSERT_NE(bmp, nullptr);
  BITMAP bm;
  ASSERT_NE(::GetObjectA(bmp, sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 107);
  EXPECT_EQ(bm.bmHeight, 131);
  ::DeleteObject(bmp);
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

// The status pass and a light's hover with ten servers of the two data layers on the peer, printed beside the
// same slot texts made by fetching a side's server list once per slot. The pass fetches each side's list once
// and asks each server for its state and its link: its calls grow with the servers, the per-slot way's with
// their square.
TEST_F(StartupTest, StatusPassWithTenServersFetchesEachListOnce) {
  StartPeerAndConfig();
  TestParts parts;
  std::vector<int> trades, markets;
  OnModalShown([&](CWnd* w) {
    if (CDlg_Login* login = dynamic_cast<CDlg_Login*>(w)) {
      LogIn(login);
    } else if (CQuorvaneDlg* f = dynamic_cast<CQuorvaneDlg*>(w)) {
      auto micros = [](const std::function<void()>& fn, int times) {
        LARGE_INTEGER fq, t0, t1;
        ::QueryPerformanceFrequency(&fq);
        ::QueryPerformanceCounter(&t0);
        for (int i = 0; i < times; ++i) fn();
        ::QueryPerformanceCounter(&t1);
        return double(t1.QuadPart - t0.QuadPart) * 1e6 / double(fq.QuadPart) / times;
      };
      // The per-slot way: every listed server's text made with a fetch of its side's list of its own.
      auto perSlot = [&] {
        for (int side = 0; side < 2; ++side) {
          int n = 0;
          if (side == 1) {
            CKRZIVeravServerAccountInfo* list = nullptr;
            if (KR_ZIVeravGetServerAccoutInfo(list, n, 0) == 0 && list != nullptr) {
              for (int i = 0; i < n; ++i) {
                delete[] list[i].pLoginRows;
                delete[] list[i].pHolderRows;
                delete[] reinterpret_cast<char*>(list[i].pItems);
              }
              delete[] list;
            }
          } else {
            CKRRADorivuServerAccountInfo* list = nullptr;
            if (KR_RADorivuGetServerAccoutInfo(list, n, 0) == 0) delete[] list;
          }
          for (int i = 0; i < n; ++i) f->ServerSlotText(0, "期权", side == 1);
        }
      };
      auto allReady = [&] {
        int state = 0;
        for (int id : trades)
          if (KR_ZIVeravGetServerState(id, state) != 1) return false;
        for (int h : markets)
          if (KR_RADorivuGetServerState(h, state) != 1) return false;
        return true;
      };
      const double pass2 = micros([&] { f->OnStatusTimer(); }, 50);
      const double slot2 = micros(perSlot, 50);
      // Eight more: four trade servers and four market servers, all linked to the peer.
      for (int i = 0; i < 4; ++i) {
        CKRZIVeravServerInfo t = {};
        strcpy(t.szAddress, "127.0.0.1");
        t.nPort = m_peer.Port(KR_PEER_TRADE);
        trades.push_back(KR_ZIVeravCreateServer(i % 2 ? KRZIVERAV_OPTION : KRZIVERAV_STOCK, &t, 1, 0));
        CKRRADorivuServerInfo m = {};
        strcpy(m.szAddress, "127.0.0.1");
        m.nPort = m_peer.Port(KR_PEER_MARKET);
        m.nKind = KR_SERVERENTRY_DATA;
        markets.push_back(KR_RADorivuCreateServer(i % 2 ? KRRADORIVU_OPTION : KRRADORIVU_STOCK, &m, 1, 0));
      }
      EXPECT_TRUE(PumpUntil(allReady, 20000)) << "ten servers linked";
      const double pass10 = micros([&] { f->OnStatusTimer(); }, 50);
      const double slot10 = micros(perSlot, 50);
      const double hover10 = micros(
          [&] { f->OnControlMessage(KR_LIGHT_TRADE_GOOD, KR_SKIN_HOVER, 0, 0); }, 20);
      const double hoverData10 = micros([&] { f->RefreshTradeServers(); }, 50);
      printf("status pass: 2 servers %.0f us, 10 servers %.0f us (%.1fx); per-slot fetching of the slot texts: "
             "2 servers %.0f us, 10 servers %.0f us (%.1fx); a light's hover with 10 servers %.0f us, of which "
             "the servers' part %.0f us (the rest draws the tip)\n",
             pass2, pass10, pass10 / pass2, slot2, slot10, slot10 / slot2, hover10, hoverData10);
      EXPECT_TRUE(f->GetControl(KR_LIGHT_TRADE_GOOD)->IsVisible()) << "every trade server linked";
      for (int id : trades) KR_ZIVeravEndServer(id);
      for (int h : markets) KR_RADorivuEndServer(h);
      f->PostMessage(WM_CLOSE);
    } else if (dynamic_cast<CKR_Exit_Dlg*>(w) != nullptr) {
      w->SendMessage(WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), (LPARAM)::GetDlgItem(w->m_hWnd, 1008));
    }
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
  EXPECT_EQ(trades.size(), 4u);
}

// The stock trade window needs a logged-in stock account. With only an option account logged in (one
// without a stock part, so the data layer holds no stock server), choosing "股票交易" from the trade
// button's menu shows the operation tip: Cancel opens nothing; OK opens the multi-account login, and the
// window opens only when a stock account was logged in there. The option account's connection stays.
TEST_F(StartupTest, StockTradeWithoutStockAccountShowsTheTip) {
  for (int i = 0; i < m_cfg.accountCount; ++i)
    if (strcmp(m_cfg.accounts[i].account, "10000003") == 0) m_cfg.accounts[i].stockPart[0] = '\0';
  // The multi-account login offers ordinary accounts on the peer's trade port.
  StartPeerAndConfig("[TradeServerTwo]\nType=Normal\nIP=127.0.0.1\nPort=PORT\nName=普通账户\n");
  TestParts parts;
  struct Case {
    const char* what;
    INT_PTR tip;       // the user's answer to the tip
    bool logStockIn;   // in the multi-account login: log the stock account in before closing it
    int multiLogins;   // multi-account logins shown so far
    bool opened;       // the stock trade window is open afterwards
  } cases[] = {{"Cancel", IDCANCEL, false, 0, false},
               {"OK, the multi-account login closed without a login", IDOK, false, 1, false},
               {"OK, a stock account logged in there", IDOK, true, 2, true}};
  const Case* now = nullptr;
  int tips = 0, multiLogins = 0, handled = 0;
  int optionServer = 0;
  OnModalShown([&](CWnd* w) {
    if (CDlg_Login* login = dynamic_cast<CDlg_Login*>(w)) {
      LogIn(login);
    } else if (CKR_OperTip_Dlg* tip = dynamic_cast<CKR_OperTip_Dlg*>(w)) {
      ++tips;
      EXPECT_EQ(TextOf(::GetDlgItem(w->m_hWnd, 1024)), "账户未登录，请先登录股票账户");
      if (tips == 1) {
        EXPECT_TRUE(SaveScreenshot(w->m_hWnd, Shot("MainFrameOperTip.png").c_str()));
      }
      tip->SendMessage(WM_COMMAND, now->tip, 0);
    } else if (CDlg_Multi_Login* multi = dynamic_cast<CDlg_Multi_Login*>(w)) {
      ++multiLogins;
      EXPECT_EQ(TextOf(w->m_hWnd), "多账户登录");
      if (now->logStockIn) {
        // The default row of ordinary accounts (found by its hint): its connection, then the account and its password.
        CMySuperCtrl& list = multi->GetList();
        int row = -1;
        for (int r = 0; r < list.GetItemCount() && row < 0; ++r)
          if (list.GetItemHint(r, KR_COL_CODE) == "请输入账号代码") row = r;
        ASSERT_GE(row, 0);
        ASSERT_TRUE(PumpUntil(
            [&] {
              int state = 0;
              return multi->GetID(row) > 0 && KR_ZIVeravGetServerState(multi->GetID(row), state) == 1;
            },
            15000));
        for (auto cell : {std::make_pair(KR_COL_CODE, "10000001"), std::make_pair(KR_COL_PASSWORD, "123456")}) {
          list.SetItemText(row, cell.first, cell.second);
          multi->SendMessage(WM_XLISTCTRL_EDIT_END, row, MAKELONG(cell.first, IDC_MULTI_LIST));
        }
        multi->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MULTI_LOGIN, BN_CLICKED),
                           (LPARAM)multi->GetDlgItem(IDC_MULTI_LOGIN)->m_hWnd);
        EXPECT_TRUE(PumpUntil([&] { return list.GetItemText(row, KR_COL_INFO) == "登录成功"; }, 15000));
      }
      EXPECT_TRUE(PumpUntil([] { return CDlg_Multi_Login::JobsRunning() == 0; }, 20000));
      w->PostMessage(WM_CLOSE);
    } else if (CQuorvaneDlg* f = dynamic_cast<CQuorvaneDlg*>(w)) {
      CKRZIVeravServerAccountInfo* info = nullptr;
      int n = 0;
      ASSERT_EQ(KR_ZIVeravGetServerAccoutInfo(info, n, 0), 0);
      for (int i = 0; i < n; ++i) {
        EXPECT_NE(info[i].nKind, KRZIVERAV_STOCK) << "no stock server before the tip";
        if (info[i].nKind == KRZIVERAV_OPTION) optionServer = info[i].nServerId;
      }
      KR_ZIVeravFreeAccountInfo(info, n);
      ASSERT_GT(optionServer, 0);
      // The trade button's menu, as the user opens it, first to find the command of "股票交易".
      AnswerMenu(0);
      f->OnControlMessage(KR_BAR_TRADE, KR_SKIN_CLICKED, 0, 0);
      int stockCmd = 0;
      for (const auto& item : f->LastMenu())
        if (item.second == "股票交易") stockCmd = item.first;
      ASSERT_NE(stockCmd, 0);
      EXPECT_TRUE(PumpUntil([&] { return !f->GetControl(KR_BAR_TRADE)->IsDisabled(); })) << "the menu's end told";
      for (const Case& c : cases) {
        now = &c;
        const int tipsBefore = tips;
        // Choosing the item posts its command; the frame handles it (tip, multi-account login) in one go.
        AnswerMenu(stockCmd);
        f->OnControlMessage(KR_BAR_TRADE, KR_SKIN_CLICKED, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return tips == tipsBefore + 1; }, 30000)) << c.what;
        EXPECT_EQ(multiLogins, c.multiLogins) << c.what;
        EXPECT_EQ(IsOpen(40000, 40008), c.opened) << c.what;
        int state = 0;
        EXPECT_EQ(KR_ZIVeravGetServerState(optionServer, state), 1) << c.what << ": the option link is kept";
        EXPECT_TRUE(PumpUntil([&] { return !f->GetControl(KR_BAR_TRADE)->IsDisabled(); })) << c.what;
        ++handled;
      }
      // With the stock account logged in, the check answers without a tip.
      EXPECT_EQ(f->CheckStockAccountLogin(), 1);
      EXPECT_EQ(tips, 3);
      f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
    }
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
  EXPECT_EQ(handled, 3);
}

// The tool button's menu as the user sees it: the real popup menu, open on the screen, owner-drawn in
// the frame's theme (the strip down the left, the light background, the item texts), captured while it
// is open and then closed without a choice.
TEST_F(StartupTest, ToolMenuOpenOnTheScreen) {
  StartPeerAndConfig();
  TestParts parts;
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    // The pointer away from where the menu opens, so that no item is highlighted.
    RECT work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    ::SetCursorPos(work.right - 2, work.bottom - 2);
    f->SetForegroundWindow();
    struct Item {
      COLORREF strip, back;
      int ink;
    };
    std::vector<Item> items;
    CRect menuRect;
    const bool shown = WithOpenMenu(
        f->m_hWnd, [&] { f->OnControlMessage(KR_BAR_TOOL, KR_SKIN_CLICKED, 0, 0); },
        [&](HWND menuWnd) {
          EXPECT_TRUE(SaveScreenshot(menuWnd, Shot("MainFrameToolMenu.png").c_str()));
          ::GetWindowRect(menuWnd, &menuRect);
          // The menu's pixels as the screen has them, read once into memory.
          const int w = menuRect.Width(), h = menuRect.Height();
          DWORD* bits = nullptr;
          HBITMAP bmp = CreateDib32(w, h, bits);
          ASSERT_NE(bits, nullptr);
          HDC screen = ::GetDC(nullptr);
          HDC mem = ::CreateCompatibleDC(screen);
          HGDIOBJ old = ::SelectObject(mem, bmp);
          ::BitBlt(mem, 0, 0, w, h, screen, menuRect.left, menuRect.top, SRCCOPY);
          ::GdiFlush();
          auto at = [&](int x, int y) {  // screen coordinates
            const DWORD px = bits[(y - menuRect.top) * w + (x - menuRect.left)];
            return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
          };
          HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(menuWnd, MN_GETHMENU, 0, 0));
          for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
            CRect rc;
            if (!::GetMenuItemRect(nullptr, menu, i, &rc) || !menuRect.PtInRect(rc.TopLeft()) ||
                rc.right > menuRect.right || rc.bottom > menuRect.bottom) {
              ADD_FAILURE() << "item " << i << " outside the menu window";
              continue;
            }
            Item it = {at(rc.left + 2, rc.CenterPoint().y), at(rc.right - 3, rc.top + 2), 0};
            for (int y = rc.top + 4; y < rc.bottom - 2; ++y)
              for (int x = rc.left + 20; x < rc.right - 3; ++x) {
                const COLORREF c = at(x, y);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) ++it.ink;
              }
            items.push_back(it);
          }
          ::SelectObject(mem, old);
          ::DeleteObject(bmp);
          ::DeleteDC(mem);
          ::ReleaseDC(nullptr, screen);
        });
    ASSERT_TRUE(shown) << "the menu window came up";
    EXPECT_EQ(f->LastMenu().size(), 6u);
    ASSERT_EQ(items.size(), f->LastMenu().size());
    const COLORREF strip = f->ThemeIndex() == 1 ? RGB(100, 164, 191) : RGB(92, 28, 28);
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].strip, strip) << "item " << i;
      EXPECT_EQ(items[i].back, RGB(239, 243, 255)) << "item " << i;
      EXPECT_GT(items[i].ink, 10) << "item " << i << ": its text drawn";
    }
    // Closed without a choice: the button is given back and no window opened.
    EXPECT_TRUE(PumpUntil([&] { return !f->GetControl(KR_BAR_TOOL)->IsDisabled(); }));
    EXPECT_FALSE(IsOpen(10000, 10001));
    f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

}  // namespace
