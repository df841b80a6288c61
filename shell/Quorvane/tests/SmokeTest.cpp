// The smoke of a run: the main road walked once in-process (the start-up routine with the real login and
// hub, the test plug-in's windows) and once with the real programs of the program folder, QuorvanePeer.exe
// and Quorvane.exe under the shipped configuration, driven from outside through window messages as a
// user would. Screenshots of every step go to bin/screenshots/smoke. Neither road may leave the typed
// password in a file the client wrote or in its output.
#include "StartupFixture.h"

#include <set>

#include "KrWindowKeys.h"
#include "ProgramDriver.h"

namespace {

using shell_test::StartupTest;
using shell_test::TestParts;
using skin_test::BinFolder;
using namespace program_run;

// The files below folder (or the file itself) written at or after since.
void FilesWrittenSince(const std::string& path, const FILETIME& since, std::vector<std::string>& out) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return;
  if (!(a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (::CompareFileTime(&a.ftLastWriteTime, &since) >= 0) out.push_back(path);
    return;
  }
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA(KrPathJoin(path, "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (strcmp(fd.cFileName, ".") != 0 && strcmp(fd.cFileName, "..") != 0)
      FilesWrittenSince(KrPathJoin(path, fd.cFileName), since, out);
  } while (::FindNextFileA(h, &fd));
  ::FindClose(h);
}

// Fails for every file of the list whose bytes hold the secret; returns how many files were read.
size_t ExpectNoFileHolds(const std::vector<std::string>& files, const std::string& secret) {
  for (const std::string& f : files)
    EXPECT_EQ(ReadAll(f).find(secret), std::string::npos) << f << " holds the typed password";
  return files.size();
}

FILETIME Now() {
  FILETIME ft;
  ::GetSystemTimeAsFileTime(&ft);
  // File times of some file systems are coarse: step back two seconds.
  ULARGE_INTEGER u;
  u.LowPart = ft.dwLowDateTime;
  u.HighPart = ft.dwHighDateTime;
  u.QuadPart -= 20000000ULL;
  ft.dwLowDateTime = u.LowPart;
  ft.dwHighDateTime = u.HighPart;
  return ft;
}

// saving) and notes that it had to.
struct RoadWatchdog {
  static CDlg_Login* login;
  static CQuorvaneDlg* frame;
  static int fired;
  UINT_PTR id;
  explicit RoadWatchdog(UINT ms) : id(::SetTimer(nullptr, 0, ms, &Fire)) { login = nullptr, frame = nullptr, fired = 0; }
  ~RoadWatchdog() { ::KillTimer(nullptr, id); }
  static void CALLBACK Fire(HWND, UINT, UINT_PTR, DWORD) {
    ++fired;
    if (frame != nullptr && ::IsWindow(frame->m_hWnd))
      frame->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
    else if (login != nullptr && ::IsWindow(login->m_hWnd))
      login->OnCloseButton();
  }
};
CDlg_Login* RoadWatchdog::login = nullptr;
CQuorvaneDlg* RoadWatchdog::frame = nullptr;
int RoadWatchdog::fired = 0;

class SmokeTest : public StartupTest {
 protected:
  // The windows of the test plug-in that the hub has open, as (group, window id).
  static std::set<std::pair<int, int>> OpenPlugWindows() {
    static const int keys[][2] = {{10000, 10001}, {10000, 10003}, {30000, 30001}, {30000, 30002}, {40000, 40002},
                                  {40000, 40006}, {40000, 40008}, {50000, 50001}, {50000, 50004}};
    std::set<std::pair<int, int>> open;
    for (const auto& k : keys)
      if (IsOpen(k[0], k[1])) open.insert({k[0], k[1]});
    return open;
  }
  static std::set<std::pair<int, int>> Saved(const std::string& path) {
    std::set<std::pair<int, int>> saved;
    for (const KR_struWndLayout& r : Layout(path)) saved.insert({r.nGroup, r.nWndId});
    return saved;
  }
  // Types the demo account and password into the login's edit windows once it has its trade link, and
  // presses Enter in the password field.
  static void TypeIntoLogin(CDlg_Login* login, const Demo& demo) {
    ASSERT_TRUE(PumpUntil([&] { return login->LinkImage() == "Login_Status.png" && login->IsReady(); }, 20000));
    CEdit* account = static_cast<CEditEx*>(login->GetControl(2904))->GetEditor();
    CEdit* password = static_cast<CEditEx*>(login->GetControl(2905))->GetEditor();
    ASSERT_NE(account, nullptr);
    ASSERT_NE(password, nullptr);
    TypeText(account->m_hWnd, demo.account.c_str());
    TypeText(password->m_hWnd, demo.password.c_str());
    ASSERT_TRUE(PumpUntil([&] { return TextOf(password->m_hWnd).GetLength() == (int)demo.password.size(); }));
    EXPECT_EQ(TextOf(account->m_hWnd), demo.account.c_str());
    EXPECT_TRUE(SaveScreenshot(login->m_hWnd, SmokeShot("InProcess1_Login.png").c_str()));
    PostKey(password->m_hWnd, VK_RETURN);
  }
  // The frame's steps; openAtExit gets the windows open when the close button was clicked (empty when a
  // step failed before).
  void WalkTheFrame(CQuorvaneDlg* f, std::set<std::pair<int, int>>& openAtExit) {
      // The layout's windows were opened by key.
    EXPECT_TRUE(IsOpen(30000, 30001));
    EXPECT_TRUE(IsOpen(40000, 40002));
    ShootScreen("InProcess2_Frame.png");
    // A window opened by its menu command.
    AnswerMenu(23002);
    f->ShowToolMenu(KR_BAR_MARKET, f->GetControl(KR_BAR_MARKET)->GetRect());
    ASSERT_TRUE(PumpUntil([] { return IsOpen(30000, 30002); }));
    ShootScreen("InProcess3_MenuWindow.png");
    // 21002 saves the open windows.
    f->ExecCommand(KR_CMD_SAVELAYOUT);
    const std::set<std::pair<int, int>> open = OpenPlugWindows();
    EXPECT_EQ(Saved(UIData()), open);
    EXPECT_EQ(open.count({30000, 30002}), 1u);
    ShootScreen("InProcess4_Saved.png");
    // One window closed after the save: the exit's layout must not be the saved one.
    CObject* trade = nullptr;
    ASSERT_EQ(KR_GetWnd(-1, 40000, 40002, trade), 0);
    static_cast<CWnd*>(trade)->SendMessage(WM_CLOSE);
    ASSERT_TRUE(PumpUntil([] { return !IsOpen(40000, 40002); }));
    // The frame's close button, as a click: the mouse comes over it, then presses.
    CControlBase* close = f->SysButton(1002);
    ASSERT_NE(close, nullptr);
    const CPoint at = close->GetRect().CenterPoint();
    openAtExit = OpenPlugWindows();
    ::PostMessageA(f->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    Click(f->m_hWnd, at.x, at.y);
  }
  static void ShootScreen(const char* name) {
    PumpFor(50);  // the screenshot's settling
    EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot(name).c_str())) << name;
  }
};

// The shipped pair meets: every server section of UserConfig.ini names the peer's address and the port of
// its kind, VerPro is the peer's newest version (no upgrade offer), the demo account is one of the peer's;
// the first-run files hold only window keys of the system, quick windows on their own buttons.
TEST_F(SmokeTest, ShippedConfigurationMatchesThePeer) {
  const std::string user = Shipped("UserConfig.ini"), peerIni = Shipped("QuorvanePeer.ini");
  KR_PeerConfig peer;
  KR_PeerDefaultConfig(&peer);
  ASSERT_EQ(KR_PeerLoadConfig(peerIni.c_str(), &peer), 0) << peerIni;
  ASSERT_NE(peer.marketPort, 0);
  ASSERT_NE(peer.tradePort, 0);
  const struct {
    const char* section;
    int port;
    const char* type;
  } sections[] = {{"TradeServerOne", peer.tradePort, "Option"},
                  {"TradeServerTwo", peer.tradePort, "Normal"},
                  {"MarketServerOption", peer.marketPort, nullptr},
                  {"MarketServerNormal", peer.marketPort, nullptr}};
  for (const auto& s : sections) {
    EXPECT_EQ(Profile(user, s.section, "IP"), peer.address) << s.section;
    EXPECT_EQ(::GetPrivateProfileIntA(s.section, "Port", 0, user.c_str()), s.port) << s.section;
    if (s.type != nullptr) {
      EXPECT_EQ(Profile(user, s.section, "Type"), s.type) << s.section;
    }
  }
  // Fixed ports below the ephemeral range, so the two programs meet without arguments.
  for (int port : {peer.marketPort, peer.tradePort, peer.balancePort}) EXPECT_LT(port, 32768);
  EXPECT_EQ(::GetPrivateProfileIntA("VERSION", "VerPro", 0, user.c_str()), peer.newestVersion);
  EXPECT_FALSE(Profile(user, "VERSION", "TradeVer").empty());
  EXPECT_FALSE(Profile(user, "VERSION", "MarketVer").empty());
  EXPECT_EQ(::GetPrivateProfileIntA("SYSTEM", "SetSite", 0, user.c_str()), 1);
  EXPECT_EQ(::GetPrivateProfileIntA("SYSTEM", "Multilogin", 0, user.c_str()), 1);

  const Demo demo = ShippedDemo();
  bool known = false;
  for (int i = 0; i < peer.accountCount; ++i)
    known = known || (demo.account == peer.accounts[i].account && peer.accounts[i].kind == KR_PEER_OPTION &&
                      peer.accounts[i].password[0] == '\0');
  EXPECT_TRUE(known) << "the demo account is no option account of the peer with the shared password";
  // Compared without printing: the smoke never writes the password anywhere.
  EXPECT_TRUE(demo.password == peer.password) << "Peer/Password is not the password the peer uses";
  // The password is the peer's alone.
  EXPECT_EQ(ReadAll(user).find(demo.password), std::string::npos);
  // Every login path takes it: the multi-account list's password column lets digits only be typed, at most 24.
  EXPECT_TRUE(!demo.password.empty() && demo.password.size() <= 24 &&
              demo.password.find_first_not_of("0123456789") == std::string::npos)
      << "the demo password cannot be typed into the multi-account list";

  const std::vector<KR_struWndLayout> layout = Layout(Shipped("Init_UIData.data"));
  EXPECT_GE(layout.size(), 2u);
  for (const KR_struWndLayout& r : layout) {
    const KR_WndKeyInfo* key = KeyOf(r.nGroup, r.nWndId);
    ASSERT_NE(key, nullptr) << r.nGroup << "/" << r.nWndId;
    EXPECT_EQ(r.nKind, key->kind) << r.nWndId;
    EXPECT_EQ(r.nInstance, 0) << r.nWndId;
  }
  const std::vector<KR_struQuickWnd> quick = Quick(Shipped("Init_KeyWnd.data"));
  EXPECT_GE(quick.size(), 1u);
  EXPECT_LE(quick.size(), 6u);
  for (const KR_struQuickWnd& q : quick) {
    const KR_WndKeyInfo* key = KeyOf(0, q.nWndId);
    ASSERT_NE(key, nullptr) << q.nWndId;
    EXPECT_EQ(q.nButtonId, KrQuickButtonOfWnd(q.nWndId)) << q.nWndId;
    EXPECT_STREQ(q.szName, key->name) << q.nWndId;
  }
}

// In-process road: the login typed and sent with Enter, the full frame with the layout's windows opened
// by key, a window opened from its menu, 21002 saving the open windows, the close button and the exit
// dialog's OK rewriting the layout and running the hub's exit; the routine returns 0.
TEST_F(SmokeTest, InProcessRoad) {
  const Demo demo = ShippedDemo();
  ASSERT_FALSE(demo.account.empty());
  ASSERT_FALSE(demo.password.empty());
  snprintf(m_cfg.password, sizeof m_cfg.password, "%s", demo.password.c_str());
  const FILETIME since = Now();
  StartPeerAndConfig();
  KR_struWndLayout first[2] = {{30000, 30001, 1, 10, 80, 500, 300, 0}, {40000, 40002, 1, 520, 80, 400, 300, 0}};
  ASSERT_EQ(WriteLayoutFile(2, first, KrPathJoin(m_config, "Init_UIData.data").c_str()), 0);
  TestParts parts;
  int frames = 0, exits = 0;
  std::set<std::pair<int, int>> openAtExit;
  OnModalShown([&](CWnd* w) {
    if (CDlg_Login* login = dynamic_cast<CDlg_Login*>(w)) {
      RoadWatchdog::login = login;
      TypeIntoLogin(login, demo);
    } else if (CQuorvaneDlg* f = dynamic_cast<CQuorvaneDlg*>(w)) {
      ++frames;
      RoadWatchdog::frame = f;
      WalkTheFrame(f, openAtExit);
      // A step that failed leaves the frame running: end it without the exit dialog.
      if (openAtExit.empty()) f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
    } else if (dynamic_cast<CKR_Exit_Dlg*>(w) != nullptr) {
      ++exits;
      EXPECT_EQ(CheckOf(::GetDlgItem(w->m_hWnd, 1020)), BST_CHECKED);  // save the layout
      EXPECT_TRUE(SaveScreenshot(w->m_hWnd, SmokeShot("InProcess5_ExitDialog.png").c_str()));
      w->SendMessage(WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), (LPARAM)::GetDlgItem(w->m_hWnd, 1008));
    }
  });
  {
    RoadWatchdog watchdog(30000);
    EXPECT_EQ(KrRunStartup(&parts), 0);
    EXPECT_EQ(RoadWatchdog::fired, 0) << "a step of the road hung";
  }
  EXPECT_EQ(parts.logins, 1);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(PlugCounts().exitCalls, 1);  // the hub's exit reached the plug-in
  EXPECT_EQ(openAtExit.count({40000, 40002}), 0u);
  EXPECT_EQ(Saved(UIData()), openAtExit);
  // Nothing the run wrote holds the password: the hub home (data files, UserConfig.ini) and the logs.
  std::vector<std::string> written;
  FilesWrittenSince(m_home, since, written);
  FilesWrittenSince(KrPathJoin(BinFolder(), "Log"), since, written);
  EXPECT_GE(ExpectNoFileHolds(written, demo.password), 2u);  // at least Account.data and UIData.data
}

// ---- the real programs

// Real programs: the peer and the client of the program folder under the shipped configuration (in a program
// folder of the run's own, on free ports), the login
// found by its caption and filled through its edit windows, Enter pressed, the frame's caption awaited, the
// frame closed and the exit dialog's OK pressed; exit code 0 and a layout file written.
TEST_F(SmokeTest, RealPrograms) {
  const Demo demo = ShippedDemo();
  ASSERT_FALSE(demo.account.empty());
  ASSERT_FALSE(demo.password.empty());
  const std::string logs = FreshTempFolder("kr_smoke_run");
  const FILETIME since = Now();
  ProgramRun run;
  StartAndLogIn(run, demo, logs);
  if (HasFatalFailure()) return;
  Child& peer = run.peer;
  Child& client = run.client;
  const HWND frame = run.frame;
  const double toLogin = run.toLogin, toFrame = run.toFrame;
  printf("smoke: program start to login shown %.0f ms, login press to frame shown %.0f ms\n", toLogin, toFrame);
  RecordProperty("StartToLoginMs", static_cast<int>(toLogin));
  RecordProperty("PressToFrameMs", static_cast<int>(toFrame));
  // The layout's windows come up under the bar before the pictures.
  client.WaitIdle(10000);
  ShootProgramWindow(client, frame, "Programs2_Frame.png");
  EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot("Programs3_Screen.png").c_str(), false));

  ::PostMessageA(frame, WM_CLOSE, 0, 0);
  HWND exitDlg = nullptr;
  ASSERT_TRUE(WaitWhileRunning(client, [&] { return (exitDlg = WindowOf(client.Pid(), "退出确认")) != nullptr; }, 15000))
      << "no exit dialog" << WindowsOf(client.Pid());
  client.WaitIdle(5000);
  EXPECT_EQ(::SendMessageA(::GetDlgItem(exitDlg, 1020), BM_GETCHECK, 0, 0), BST_CHECKED);
  ShootProgramWindow(client, exitDlg, "Programs4_ExitDialog.png");
  ::PostMessageA(exitDlg, WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(exitDlg, 1008)));
  ASSERT_TRUE(client.WaitEnd(30000)) << "the client did not end after the exit dialog";
  EXPECT_EQ(client.ExitCode(), 0u);
  peer.Input("\n");
  EXPECT_TRUE(peer.WaitEnd(10000));
  EXPECT_EQ(peer.ExitCode(), 0u);
  client.End();
  peer.End();

  // The layout written at the exit: a head of 36-byte records that the bytes hold, keys of the system.
  const std::string uiData = KrPathJoin(run.folder.Path(), "Data", "UIPos", "UIData.data");
  std::vector<std::string> fresh;
  FilesWrittenSince(uiData, since, fresh);
  EXPECT_EQ(fresh.size(), 1u) << uiData << " was not written by the run";
  const std::string bytes = ReadAll(uiData);
  ASSERT_GE(bytes.size(), sizeof(KR_struDataFileHead));
  KR_struDataFileHead head;
  memcpy(&head, bytes.data(), sizeof head);
  EXPECT_EQ(head.nHeadSize, KR_DATAFILE_HEADSIZE);
  EXPECT_EQ(head.nRecordSize, static_cast<int32_t>(sizeof(KR_struWndLayout)));
  EXPECT_EQ(head.nMagic, KR_DATAFILE_MAGIC);
  EXPECT_EQ(bytes.size(), sizeof head + static_cast<size_t>(head.nCount) * sizeof(KR_struWndLayout));
  for (const KR_struWndLayout& r : Layout(uiData)) EXPECT_NE(KeyOf(r.nGroup, r.nWndId), nullptr) << r.nWndId;

  // Nothing the client wrote or printed holds the password.
  std::vector<std::string> written = {client.OutFile()};
  for (const char* folder : {"Data", "Log"}) FilesWrittenSince(KrPathJoin(run.folder.Path(), folder), since, written);
  FilesWrittenSince(run.folder.Config("UserConfig.ini"), since, written);
  EXPECT_GE(ExpectNoFileHolds(written, demo.password), 3u);  // the output, Account.data, UIData.data
  RemoveFolder(logs);
}

}  // namespace
