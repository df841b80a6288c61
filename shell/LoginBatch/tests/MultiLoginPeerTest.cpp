// The multi-account login through KR_Multi_Login against the test peer: the real trade data layer and
// its sockets, UserConfig.ini and MultiAccount.data in a temporary hub home. Each test works inside the
// modal loop once the dialog is up.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "AccountPeerFixture.h"
#include "KrPath.h"
#include "KrWindowHubHost.h"
#include "LoginBatchRes.h"
#include "MultiLoginDlg.h"
#include "SkinTestUtil.h"

namespace {

std::string FileBytes(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

KR_struLoginAccount Remembered(const char* account, int accType, int tradeKind) {
  KR_struLoginAccount a;
  memset(&a, 0, sizeof a);
  strcpy(a.szAccount, account);
  strcpy(a.szBranch, "0001");
  a.cState = '0';
  a.cLastUsed = '0';
  a.nAccType = accType;
  a.nTradeKind = tradeKind;
  return a;
}

int StateOf(int id) {
  int state = -1;
  return KR_ZIVeravGetServerState(id, state) == -1 ? -1 : state;
}

}  // namespace

class MultiLoginTest : public AccountPeerTest {
 protected:
  void SetUp() override {
    AccountPeerTest::SetUp();
    AllowReal(AFX_MODAL_DIALOG);
    home_ = FreshTempFolder(std::string("kr_multi_home_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                            {"config", "Data"});
    accFile_ = KrPathJoin(home_, "Data", "MultiAccount.data");
    ASSERT_EQ(0, KR_SetHubHomeFolder(home_.c_str()));
    WriteConfig(peer.Port(KR_PEER_TRADE));
  }
  void TearDown() override {
    EXPECT_TRUE(PumpUntil([] { return CDlg_Multi_Login::JobsRunning() == 0; }, 30000));
    ::DeleteFileA(accFile_.c_str());
    ::DeleteFileA(KrPathJoin(home_, "config", "UserConfig.ini").c_str());
    KR_ResetHub();
    KR_SetHubHomeFolder(nullptr);
    AccountPeerTest::TearDown();
  }
  // Ordinary, option and credit accounts on the peer's trade port; "慢速账户" on a port that never answers.
  void WriteConfig(int port, int slowPort = 0) {
    std::string p = std::to_string(port);
    std::string text =
        "[SYSTEM]\nSetSite=0\n"
        "[TradeServerOne]\nType=Normal\nIP=127.0.0.1\nPort=" +
        p +
        "\nName=普通账户\n"
        "[TradeServerTwo]\nType=Option\nIP=127.0.0.1\nPort=" +
        p +
        "\nName=期权账户\n"
        "[TradeServerThree]\nType=Credit\nIP=127.0.0.1\nPort=" +
        p + "\nName=信用账户\n";
    if (slowPort > 0)
      text += "[TradeServerFour]\nType=Normal\nIP=127.0.0.1\nPort=" + std::to_string(slowPort) + "\nName=慢速账户\n";
    FILE* f = fopen(KrPathJoin(home_, "config", "UserConfig.ini").c_str(), "wb");
    fputs(text.c_str(), f);
    fclose(f);
  }
  void WriteAccounts(const std::vector<KR_struLoginAccount>& accs) {
    ASSERT_EQ(0, WriteAccountFile(static_cast<int>(accs.size()), accs.data(), accFile_.c_str()));
  }
  // Runs the dialog; body gets it once it is up and ends it itself.
  int Run(const std::function<void(CDlg_Multi_Login&)>& body) {
    OnModalShown([&](CWnd* w) {
      CDlg_Multi_Login* dlg = dynamic_cast<CDlg_Multi_Login*>(w);
      ASSERT_NE(nullptr, dlg);
      body(*dlg);
      if (::IsWindow(w->m_hWnd) && !ended_) w->PostMessage(WM_CLOSE);
    });
    return KR_Multi_Login();
  }
  static CString Cell(CDlg_Multi_Login& d, int row, int col) { return d.GetList().GetItemText(row, col); }
  // Chooses an account in column 1 as the drop-down does.
  static void Choose(CDlg_Multi_Login& d, int row, const char* name) {
    d.GetList().SetItemText(row, KR_COL_ACCOUNT, name);
    d.SendMessage(WM_XLISTCTRL_COMBO_SELECTION, row, MAKELONG(KR_COL_ACCOUNT, IDC_MULTI_LIST));
  }
  // Types a cell as the in-place editor leaves it.
  static void Type(CDlg_Multi_Login& d, int row, int col, const char* text) {
    d.GetList().SetItemText(row, col, text);
    d.SendMessage(WM_XLISTCTRL_EDIT_END, row, MAKELONG(col, IDC_MULTI_LIST));
  }
  static void Tick(CDlg_Multi_Login& d, UINT_PTR id) { d.SendMessage(WM_TIMER, id, 0); }
  static void Press(CDlg_Multi_Login& d) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MULTI_LOGIN, BN_CLICKED), (LPARAM)d.GetDlgItem(IDC_MULTI_LOGIN)->m_hWnd);
  }
  bool WaitText(CDlg_Multi_Login& d, int row, int col, const char* text, int ms = 15000) {
    return PumpUntil([&] { return Cell(d, row, col) == text; }, ms);
  }
  bool WaitConnected(CDlg_Multi_Login& d, int row, int ms = 15000) {
    return PumpUntil([&] { return d.GetID(row) > 0 && StateOf(d.GetID(row)) == 1; }, ms);
  }
  int MenuCount() const {
    int n = 0;
    for (const ModalRecord& m : ModalLog()) n += m.kind == AFX_MODAL_MENU;
    return n;
  }
  std::string home_, accFile_;
  bool ended_ = false;
};

TEST_F(MultiLoginTest, OpensLogsSeveralAccountsInTicksAndSavesOnClose) {
  const int live = LogIn(KRZIVERAV_STOCK, "10000001");
  ASSERT_GT(live, 0);
  CKRZIVeravServerInfo site = {};
  strcpy(site.szAddress, "127.0.0.1");
  site.nPort = peer.Port(KR_PEER_TRADE);
  const int idle = KR_ZIVeravCreateServer(KRZIVERAV_OPTION, &site, 1, 0);
  ASSERT_GT(idle, 0);
  WriteAccounts({Remembered("10000003", 48, 10114), Remembered("10000002", 2, 10112)});
  const long loginsBefore = peer.CountOf(110100);
  int connectionsAtClose = 0;

  const int result = Run([&](CDlg_Multi_Login& d) {
    CMySuperCtrl& l = d.GetList();
    EXPECT_EQ(200, l.GetItemCount());
    EXPECT_EQ(CString("多账户登录"), TextOf(d.m_hWnd));
    // Row 0: the logged-in connection, shown logged in, checked and disabled; the idle one is ended.
    EXPECT_EQ(1, d.GetFirstFileRow());
    EXPECT_EQ(CString("普通账户"), Cell(d, 0, KR_COL_ACCOUNT));
    EXPECT_EQ(CString("10000001"), Cell(d, 0, KR_COL_CODE));
    EXPECT_EQ(CString("登录成功"), Cell(d, 0, KR_COL_INFO));
    EXPECT_EQ(XLC_CHECK_CHECKED, l.GetCheckbox(0, 0));
    EXPECT_FALSE(l.IsItemEnabled(0));
    EXPECT_EQ(live, d.GetID(0));
    EXPECT_EQ(-1, StateOf(idle)) << "a connection without a logged-in account is ended at opening";
    // File rows, then the default row for ordinary accounts with its connection.
    EXPECT_EQ(CString("期权账户"), Cell(d, 1, KR_COL_ACCOUNT));
    EXPECT_EQ(CString("10000003"), Cell(d, 1, KR_COL_CODE));
    EXPECT_EQ(CString("资金账号"), Cell(d, 2, KR_COL_TYPE));
    EXPECT_EQ(CString("信用账户"), Cell(d, 2, KR_COL_ACCOUNT));
    EXPECT_EQ(CString(""), Cell(d, 2, KR_COL_PASSWORD));
    EXPECT_EQ(XLC_CHECK_INITIAL, l.GetCheckbox(2, 0));
    EXPECT_EQ(CString("普通账户"), Cell(d, 3, KR_COL_ACCOUNT));
    EXPECT_EQ(CString(""), Cell(d, 3, KR_COL_CODE)) << "the prompt is a hint, not the cell's text";
    EXPECT_EQ(CString("请输入账号代码"), l.GetItemHint(3, KR_COL_CODE));
    // The default row connects on a job: the dialog is up at once and says so, and the connection
    // reaches the row on the dialog's thread.
    EXPECT_EQ(CString("正在连接..."), Cell(d, 3, KR_COL_LINK));
    EXPECT_TRUE(PumpUntil([&] { return d.GetID(3) > 0; }, 15000)) << "the default row's connection arrives";
    EXPECT_TRUE(PumpUntil([&] {
      Tick(d, KR_MULTI_TIMER_LINK);
      return Cell(d, 3, KR_COL_LINK) == "已连接";
    }, 15000));
    EXPECT_EQ(1, d.GetSaveFlag());
    EXPECT_EQ(BST_CHECKED, d.IsDlgButtonChecked(IDC_MULTI_SAVE));
    ASSERT_TRUE(WaitConnected(d, 1));
    ASSERT_TRUE(WaitConnected(d, 2));
    ASSERT_TRUE(WaitConnected(d, 3));

    // Passwords check their rows; the default row's account is typed over the prompt (a wrong password);
    // rows 4 and 5 choose an account and carry one account code.
    Type(d, 1, KR_COL_PASSWORD, "123456");
    EXPECT_EQ(XLC_CHECK_CHECKED, l.GetCheckbox(1, 0));
    EXPECT_EQ(CString("******"), CString(static_cast<CListCtrl&>(l).GetItemText(1, KR_COL_PASSWORD)));
    Type(d, 2, KR_COL_PASSWORD, "123456");
    Type(d, 3, KR_COL_CODE, "10000004");
    Type(d, 3, KR_COL_PASSWORD, "999999");
    for (int r : {4, 5}) {
      Choose(d, r, "普通账户");
      l.SetItemText(r, KR_COL_TYPE, "资金账号");
      Type(d, r, KR_COL_CODE, "30000001");
      Type(d, r, KR_COL_PASSWORD, "123456");
    }
    Type(d, 1, KR_COL_PASSWORD, "");
    EXPECT_EQ(XLC_CHECK_INITIAL, l.GetCheckbox(1, 0)) << "emptying the password unchecks the row";
    Type(d, 1, KR_COL_PASSWORD, "123456");

    Press(d);
    EXPECT_EQ(3, d.SentCount());
    EXPECT_FALSE(IsEnabled(l.m_hWnd)) << "the controls are locked while the pass is out";
    EXPECT_EQ(CString("帐号代码已经重复"), Cell(d, 4, KR_COL_INFO));
    EXPECT_EQ(CString("帐号代码已经重复"), Cell(d, 5, KR_COL_INFO));
    EXPECT_TRUE(WaitText(d, 1, KR_COL_INFO, "登录成功"));
    EXPECT_TRUE(WaitText(d, 2, KR_COL_INFO, "登录成功"));
    EXPECT_TRUE(WaitText(d, 3, KR_COL_INFO, "账号或密码错误"));
    EXPECT_EQ(loginsBefore + 3, peer.CountOf(110100)) << "the duplicates are not sent";
    EXPECT_FALSE(l.IsItemEnabled(1));
    EXPECT_TRUE(l.IsItemEnabled(3));
    int* funs = nullptr;
    int n = 0;
    ASSERT_EQ(0, KR_ZIVeravGetMaintianFunID(KRZIVERAV_OPTION, funs, n));
    std::vector<int> kept(funs, funs + (n < 5 ? n : 5));
    delete[] funs;
    EXPECT_EQ((std::vector<int>{140303, 140306, 140304, 140302, 140301}), kept) << "the option kind's list first";
    EXPECT_GT(LoginBlock(d.GetID(1)).size(), 0u) << "every group fetched: the layer keeps the account";
    SaveScreenshot(d.m_hWnd, skin_test::Shot("MultiLogin_dialog.png").c_str());

    // The unlock tick, then a second pass sends the refused row again and only it.
    Tick(d, KR_MULTI_TIMER_UNLOCK);
    EXPECT_TRUE(IsEnabled(l.m_hWnd));
    Press(d);
    EXPECT_EQ(1, d.SentCount());
    EXPECT_TRUE(peer.WaitCount(110100, loginsBefore + 4, 10000));
    Tick(d, KR_MULTI_TIMER_UNLOCK);

    // The link tick after the peer drops every trade connection.
    ASSERT_GT(peer.DropConnections(KR_PEER_TRADE), 0);
    EXPECT_TRUE(PumpUntil(
        [&] {
          Tick(d, KR_MULTI_TIMER_LINK);
          return Cell(d, 1, KR_COL_INFO) == "未登录" && Cell(d, 1, KR_COL_LINK) != "";
        },
        15000));
    CKRZIVeravServerAccountInfo* info = nullptr;
    KR_ZIVeravGetServerAccoutInfo(info, connectionsAtClose, 0);
    for (int i = 0; i < connectionsAtClose; ++i) {
      delete[] info[i].pLoginRows;
      delete[] info[i].pHolderRows;
      delete[] reinterpret_cast<char*>(info[i].pItems);
    }
    delete[] info;
  });
  EXPECT_EQ(IDCANCEL, result) << "the close button ends with 2";
  // Every connection stays with the trade data layer.
  CKRZIVeravServerAccountInfo* info = nullptr;
  int count = 0;
  ASSERT_EQ(0, KR_ZIVeravGetServerAccoutInfo(info, count, 0));
  for (int i = 0; i < count; ++i) {
    delete[] info[i].pLoginRows;
    delete[] info[i].pHolderRows;
    delete[] reinterpret_cast<char*>(info[i].pItems);
  }
  delete[] info;
  EXPECT_EQ(connectionsAtClose, count);
  // Saved: the six rows complete for saving, in row order, never a password.
  KR_struLoginAccount* saved = nullptr;
  int n = 0;
  ASSERT_EQ(0, ReadAccountFile(saved, n, accFile_.c_str()));
  std::vector<KR_struLoginAccount> v(saved, saved + n);
  delete[] saved;
  ASSERT_EQ(6u, v.size());
  const char* codes[] = {"10000001", "10000003", "10000002", "10000004", "30000001", "30000001"};
  const int kinds[] = {10111, 10114, 10112, 10111, 10111, 10111};
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_STREQ(codes[i], v[i].szAccount) << i;
    EXPECT_EQ(kinds[i], v[i].nTradeKind) << i;
  }
  const std::string bytes = FileBytes(accFile_);
  EXPECT_EQ(std::string::npos, bytes.find("123456"));
  EXPECT_EQ(std::string::npos, bytes.find("999999"));
}

TEST_F(MultiLoginTest, TheCodePromptIsAHintNeverASavedOrSentAccount) {
  // A file an earlier build wrote with the prompt saved as an ordinary account.
  WriteAccounts({Remembered("请输入账号代码", 48, 10111)});
  const long loginsBefore = peer.CountOf(110100);
  // Opened and closed without typing (the save box starts ticked).
  Run([&](CDlg_Multi_Login& d) {
    CMySuperCtrl& l = d.GetList();
    EXPECT_EQ(0, d.GetFirstFileRow());
    EXPECT_EQ(CString("普通账户"), Cell(d, 0, KR_COL_ACCOUNT)) << "the saved prompt is no account: row 0 is the default row";
    EXPECT_EQ(CString(""), Cell(d, 0, KR_COL_CODE));
    EXPECT_EQ(CString("请输入账号代码"), l.GetItemHint(0, KR_COL_CODE));
    EXPECT_GT(CellPixelsOfColour(l, 0, KR_COL_CODE, RGB(255, 0, 0)), 0) << "the hint is drawn in red";
    EXPECT_EQ(CString(KR_MULTI_BLANK), Cell(d, 1, KR_COL_ACCOUNT));
    EXPECT_EQ(1, d.GetSaveFlag());
    // A password typed into the default row sends nothing: the row has no account code.
    ASSERT_TRUE(WaitConnected(d, 0));
    Type(d, 0, KR_COL_PASSWORD, "123456");
    Press(d);
    EXPECT_EQ(0, d.SentCount());
    EXPECT_NE(CString("帐号代码已经重复"), Cell(d, 0, KR_COL_INFO));
  });
  EXPECT_EQ(loginsBefore, peer.CountOf(110100));
  KR_struLoginAccount* saved = nullptr;
  int n = -1;
  ASSERT_EQ(0, ReadAccountFile(saved, n, accFile_.c_str()));
  delete[] saved;
  EXPECT_EQ(0, n) << "no account is made of the prompt";
  EXPECT_EQ(std::string::npos, FileBytes(accFile_).find("请输入账号代码"));

  // An account typed over the hint is saved, and the next opening shows it and no default row.
  Run([&](CDlg_Multi_Login& d) {
    CMySuperCtrl& l = d.GetList();
    Type(d, 0, KR_COL_CODE, "10000004");
    EXPECT_EQ(CString("10000004"), Cell(d, 0, KR_COL_CODE));
    Type(d, 0, KR_COL_CODE, "");
    EXPECT_EQ(CString("请输入账号代码"), l.GetItemHint(0, KR_COL_CODE)) << "emptied again, the hint is back";
    Type(d, 0, KR_COL_CODE, "10000004");
  });
  saved = nullptr;
  ASSERT_EQ(0, ReadAccountFile(saved, n, accFile_.c_str()));
  std::vector<KR_struLoginAccount> v(saved, saved + n);
  delete[] saved;
  ASSERT_EQ(1u, v.size());
  EXPECT_STREQ("10000004", v[0].szAccount);
  EXPECT_EQ(10111, v[0].nTradeKind);
  Run([&](CDlg_Multi_Login& d) {
    EXPECT_EQ(CString("10000004"), Cell(d, 0, KR_COL_CODE));
    EXPECT_EQ(CString(KR_MULTI_BLANK), Cell(d, 1, KR_COL_ACCOUNT)) << "an ordinary account in the file: no default row";
    EXPECT_EQ(CString(""), d.GetList().GetItemHint(1, KR_COL_CODE));
  });
}

TEST_F(MultiLoginTest, HighRowsAndMovedRowsGetTheirAnswersAndOkDoesNotSave) {
  WriteAccounts({Remembered("10000001", 48, 10111)});
  const std::string before = FileBytes(accFile_);
  const int result = Run([&](CDlg_Multi_Login& d) {
    CMySuperCtrl& l = d.GetList();
    EXPECT_EQ(0, d.GetFirstFileRow());
    EXPECT_EQ(CString("        "), Cell(d, 1, KR_COL_ACCOUNT)) << "an ordinary account in the file: no default row";
    EXPECT_EQ(CString(""), Cell(d, 1, KR_COL_CODE));
    ASSERT_TRUE(WaitConnected(d, 0));
    // Row 5 and row 130 choose accounts; row 130 logs in while its answer is held.
    Choose(d, 5, "信用账户");
    Choose(d, 130, "期权账户");
    ASSERT_TRUE(WaitConnected(d, 5));
    ASSERT_TRUE(WaitConnected(d, 130));
    const int conn130 = d.GetID(130);
    l.SetItemText(130, KR_COL_TYPE, "资金账号");
    Type(d, 130, KR_COL_CODE, "10000003");
    Type(d, 130, KR_COL_PASSWORD, "123456");
    Tick(d, KR_MULTI_TIMER_LINK);
    EXPECT_EQ(CString("已连接"), Cell(d, 5, KR_COL_LINK));
    peer.Hold(110100);
    Press(d);
    EXPECT_EQ(1, d.SentCount()) << "row 0 has no password, row 5 no code";
    ASSERT_TRUE(peer.WaitCount(110100, 1, 10000));
    // Row 5 goes; row 130 becomes row 129 with its connection and its password.
    const int conn5 = d.GetID(5);
    d.SendMessage(KR_WM_MULTI_DELETE_ROW, 5, 0);
    EXPECT_EQ(199, l.GetItemCount());
    EXPECT_EQ(conn130, d.GetID(129));
    EXPECT_EQ(CString("123456"), Cell(d, 129, KR_COL_PASSWORD)) << "the password follows its row";
    EXPECT_EQ(CString(""), Cell(d, 130, KR_COL_PASSWORD));
    EXPECT_TRUE(PumpUntil([&] { return StateOf(conn5) == -1; }, 5000)) << "the deleted row's connection is ended";
    EXPECT_EQ(1, peer.Release(110100));
    EXPECT_TRUE(WaitText(d, 129, KR_COL_INFO, "登录成功"));
    EXPECT_FALSE(l.IsItemEnabled(129));
    EXPECT_EQ(CString(""), Cell(d, 130, KR_COL_INFO));
    // A logged-in row cannot be deleted; an unused row (column 6 empty) is left alone.
    EXPECT_EQ(0, d.SendMessage(KR_WM_MULTI_DELETE_ROW, 129, 0));
    EXPECT_EQ(1, d.SendMessage(KR_WM_MULTI_DELETE_ROW, 150, 0));
    EXPECT_EQ(199, l.GetItemCount());
    Tick(d, KR_MULTI_TIMER_UNLOCK);
    // "全选" sets and clears the complete rows only; a cleared row is not sent.
    for (const auto& cell : std::vector<std::pair<int, const char*>>{
             {KR_COL_ACCOUNT, "普通账户"}, {KR_COL_TYPE, "资金账号"}, {KR_COL_CODE, "55"}, {KR_COL_PASSWORD, "1"}})
      l.SetItemText(10, cell.first, cell.second);
    const HWND all = d.GetDlgItem(IDC_MULTI_CHECKALL)->m_hWnd;
    struct Want {
      int row10, row0, row129;
    } const wants[] = {{XLC_CHECK_CHECKED, XLC_CHECK_INITIAL, XLC_CHECK_CHECKED},
                       {XLC_CHECK_CLEARED, XLC_CHECK_INITIAL, XLC_CHECK_CHECKED}};
    for (const Want& w : wants) {
      ClickButton(all);
      EXPECT_EQ(w.row10, l.GetCheckbox(10, 0));
      EXPECT_EQ(w.row0, l.GetCheckbox(0, 0));
      EXPECT_EQ(w.row129, l.GetCheckbox(129, 0));
    }
    const long sent = peer.CountOf(110100);
    Press(d);
    EXPECT_EQ(0, d.SentCount());
    EXPECT_EQ(sent, peer.CountOf(110100));
    // The save box follows its clicks.
    ClickButton(d.GetDlgItem(IDC_MULTI_SAVE)->m_hWnd);
    EXPECT_EQ(0, d.GetSaveFlag());
    ended_ = true;
    d.PostMessage(WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ(before, FileBytes(accFile_)) << "OK does not save";
}

TEST_F(MultiLoginTest, ClosingWhileAJobConnectsToASilentServerIsHarmless) {
  // A listener that takes connections and never answers.
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(INVALID_SOCKET, s);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a));
  ASSERT_EQ(0, ::listen(s, 4));
  int len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  WriteConfig(peer.Port(KR_PEER_TRADE), ntohs(a.sin_port));
  WriteAccounts({Remembered("10000001", 48, 10111)});
  const int result = Run([&](CDlg_Multi_Login& d) {
    Choose(d, 3, "慢速账户");
    Choose(d, 4, "慢速账户");
    Choose(d, 4, "        ");  // the blank entry: nothing more for row 4
    d.GetList().SetItemText(3, KR_COL_CODE, "10000009");
  });
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_TRUE(PumpUntil([] { return CDlg_Multi_Login::JobsRunning() == 0; }, 30000));
  ::closesocket(s);
  // The closed dialog saved its two complete rows.
  KR_struLoginAccount* saved = nullptr;
  int n = 0;
  ASSERT_EQ(0, ReadAccountFile(saved, n, accFile_.c_str()));
  delete[] saved;
  EXPECT_EQ(2, n) << "row 0 from the file and row 3 (its type the blank entry)";
}

namespace {
HWND g_shotDialog = nullptr;
bool g_shot = false;
// Runs inside the menu's own loop, once the menu has had time to show.
void CALLBACK ShootMenu(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  KrWindowTest::SaveScreenshot(g_shotDialog, skin_test::Shot("MultiLogin_menu.png").c_str());
  g_shot = true;
  ::EndMenu();
}
// Pumps until this thread's queue is empty.
bool Drain() {
  return KrWindowTest::PumpUntil([] {
    MSG m;
    return !::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
  });
}
}  // namespace

TEST_F(MultiLoginTest, ListDrawsItsRowsOffersDeleteOnStatusColumnsAndPrintsFigures) {
  LARGE_INTEGER start, opened;
  ::QueryPerformanceCounter(&start);
  Run([&](CDlg_Multi_Login& d) {
    ::QueryPerformanceCounter(&opened);
    CMySuperCtrl& l = d.GetList();
    EXPECT_NE(0u, l.GetStyle() & LVS_OWNERDRAWFIXED) << "the template's list is drawn by the list";
    CRect row0;
    l.GetItemRect(0, &row0, LVIR_BOUNDS);
    EXPECT_EQ(21, row0.Height());
    const CRect frame = d.GetListFrame();
    CRect client;
    d.GetClientRect(&client);
    EXPECT_EQ(CRect(20, 20, client.Width() - 20, client.Height() - 70), frame);

    // A right click on the branch column selects the row and shows no menu; on the status columns it
    // offers "删除", whose choice deletes the connected row.
    Choose(d, 7, "普通账户");
    ASSERT_TRUE(WaitConnected(d, 7));
    Tick(d, KR_MULTI_TIMER_LINK);
    auto cellCentre = [&](int row, int col) {
      CRect rc;
      l.GetSubItemRect(row, col, LVIR_LABEL, rc);
      return rc.CenterPoint();
    };
    l.EnsureVisible(7, FALSE);
    CPoint p = cellCentre(7, KR_COL_BRANCH);
    RightClick(l.m_hWnd, p.x, p.y);
    EXPECT_TRUE(PumpUntil([&] { return l.m_nClickRow == 7; }, 3000));
    EXPECT_EQ(0, MenuCount());
    AnswerMenu(KR_WM_MULTI_DELETE_ROW);
    p = cellCentre(7, KR_COL_LINK);
    RightClick(l.m_hWnd, p.x, p.y);
    EXPECT_TRUE(PumpUntil([&] { return l.GetItemCount() == 199; }, 5000));
    ASSERT_FALSE(ModalLog().empty());
    EXPECT_EQ(1, MenuCount());
    EXPECT_EQ(std::string("删除"), ModalLog().back().text);
    AnswerMenu(0);
    p = cellCentre(8, KR_COL_INFO);
    RightClick(l.m_hWnd, p.x, p.y);
    EXPECT_TRUE(PumpUntil([&] { return MenuCount() == 2; }, 3000));
    EXPECT_TRUE(Drain());
    EXPECT_EQ(199, l.GetItemCount()) << "a dismissed menu posts nothing";

    // The open menu, for people to look at.
    AllowReal(AFX_MODAL_MENU);
    g_shotDialog = d.m_hWnd;
    ::SetTimer(nullptr, 0, 300, ShootMenu);
    p = cellCentre(3, KR_COL_LINK);
    RightClick(l.m_hWnd, p.x, p.y);
    EXPECT_TRUE(PumpUntil([] { return g_shot; }, 5000));

    // Figures: a link tick over 50 used rows, and full repaints with one font per list against a font
    // made for every cell.
    for (int r = 0; r < 50; ++r) l.SetItemText(r, KR_COL_ACCOUNT, "普通账户");
    LARGE_INTEGER a, b;
    ::QueryPerformanceCounter(&a);
    Tick(d, KR_MULTI_TIMER_LINK);
    ::QueryPerformanceCounter(&b);
    const double tickMs = skin_test::Ms(a, b);
    EXPECT_EQ(CString("未连接"), Cell(d, 49, KR_COL_LINK));
    double paintMs[2] = {0, 0};
    int fonts[2] = {0, 0};
    const int first = l.GetTopIndex(), visible = static_cast<int>(l.SendMessage(LVM_GETCOUNTPERPAGE));
    CRect area;
    l.GetClientRect(&area);
    HDC screen = ::GetDC(l.m_hWnd);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, area.Width(), area.Height());
    HGDIOBJ oldBmp = ::SelectObject(mem, bmp);
    for (int mode = 0; mode < 2; ++mode) {
      l.m_bFontPerCell = mode;
      const int before = l.FontsCreated();
      ::QueryPerformanceCounter(&a);
      for (int k = 0; k < 20; ++k)
        for (int r = first; r < first + visible; ++r) {
          DRAWITEMSTRUCT dis = {};
          dis.CtlType = ODT_LISTVIEW;
          dis.itemID = static_cast<UINT>(r);
          dis.hDC = mem;
          dis.hwndItem = l.m_hWnd;
          l.GetItemRect(r, &dis.rcItem, LVIR_BOUNDS);
          l.DrawItem(&dis);
        }
      ::QueryPerformanceCounter(&b);
      paintMs[mode] = skin_test::Ms(a, b) / 20;
      fonts[mode] = l.FontsCreated() - before;
    }
    ::SelectObject(mem, oldBmp);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(l.m_hWnd, screen);
    l.m_bFontPerCell = FALSE;
    EXPECT_EQ(0, fonts[0]) << "one font for the whole list";
    EXPECT_GE(fonts[1], 20 * visible * (KR_COL_COUNT - 1)) << "a font for every drawn cell";
    printf(
        "[figures] opening with 200 prepared rows: %.1f ms (rows prepared %.1f ms, filled %.1f ms, the rest "
        "%.1f ms)\n",
        skin_test::Ms(start, opened), d.OpeningMs()[0], d.OpeningMs()[1], d.OpeningMs()[2]);
    printf("[figures] one link tick over 50 used rows: %.2f ms\n", tickMs);
    printf(
        "[figures] drawing the %d visible rows: %.2f ms with one font per list, %.2f ms with a font per "
        "cell (%.1fx)\n",
        visible, paintMs[0], paintMs[1], paintMs[0] > 0 ? paintMs[1] / paintMs[0] : 0.0);
  });
}
