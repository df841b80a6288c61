// The smoke of a run: the main road walked once in-process (the start-up routine with the real login and
// hub, the test plug-in's windows) and once with the real programs of the program folder, QuorvanePeer.exe
// and Quorvane.exe under the shipped configuration, driven from outside through window messages as a
// user would. Screenshots of every step go to bin/screenshots/smoke. Neither road may leave the typed
// password in a file the client wrote or in its output.
#include "StartupFixture.h"

#include <set>

#include "KrWindowKeys.h"

namespace {

using shell_test::StartupTest;
using shell_test::TestParts;
using skin_test::BinFolder;

std::string SmokeShot(const char* name) {
  std::string dir = KrPathJoin(BinFolder(), "screenshots");
  ::CreateDirectoryA(dir.c_str(), nullptr);
  dir = KrPathJoin(dir, "smoke");
  ::CreateDirectoryA(dir.c_str(), nullptr);
  return KrPathJoin(dir, name);
}

std::string Shipped(const char* file) { return KrPathJoin(BinFolder(), "config", file); }

std::string Profile(const std::string& path, const char* section, const char* key) {
  char buf[256] = {};
  ::GetPrivateProfileStringA(section, key, "", buf, sizeof buf, path.c_str());
  return buf;
}

// The demo account and its password, from the shipped peer's settings (nowhere else).
struct Demo {
  std::string account, password;
};
Demo ShippedDemo() {
  const std::string ini = Shipped("QuorvanePeer.ini");
  return {Profile(ini, "Demo", "Account"), Profile(ini, "Peer", "Password")};
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  fclose(f);
  return bytes;
}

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

double MsSince(ULONGLONG start) { return static_cast<double>(::GetTickCount64() - start); }

const KR_WndKeyInfo* KeyOf(int group, int wndId) {
  for (int i = 0; i < KR_WND_KEY_COUNT; ++i)
    if (KR_WND_KEYS[i].wndId == wndId && (group == 0 || KR_WND_KEYS[i].group == group)) return &KR_WND_KEYS[i];
  return nullptr;
}

// The in-process road's watchdog: a step that fails leaves a modal window of the road running; every
// period the watchdog ends the current one (the login by its close button, the frame confirmed without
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
    PumpFor(50);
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

// A child process of the program folder whose output goes to a file and whose input is a pipe; ended by
// its handle in every outcome.
class Child {
 public:
  ~Child() { End(); }
  bool Start(const std::string& commandLine, const std::string& outFile) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE out = ::CreateFileA(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE inRead = nullptr;
    if (out == INVALID_HANDLE_VALUE || !::CreatePipe(&inRead, &m_in, &sa, 0)) return false;
    ::SetHandleInformation(m_in, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead;
    si.hStdOutput = out;
    si.hStdError = out;
    std::string line = commandLine;
    const std::string folder = BinFolder();
    BOOL ok = ::CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &m_pi);
    ::CloseHandle(inRead);
    ::CloseHandle(out);
    m_out = outFile;
    return ok != FALSE;
  }
  // Waits up to ms for the process to end; true when it has.
  bool WaitEnd(DWORD ms) const { return m_pi.hProcess != nullptr && ::WaitForSingleObject(m_pi.hProcess, ms) == WAIT_OBJECT_0; }
  DWORD ExitCode() const {
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(m_pi.hProcess, &code);
    return code;
  }
  DWORD Pid() const { return m_pi.dwProcessId; }
  // Waits until the program waits for input with nothing left to do (its windows drawn).
  void WaitIdle(DWORD ms) const { ::WaitForInputIdle(m_pi.hProcess, ms); }
  std::string Output() const { return ReadAll(m_out); }
  const std::string& OutFile() const { return m_out; }
  void Input(const char* text) {
    DWORD n = 0;
    if (m_in != nullptr) ::WriteFile(m_in, text, static_cast<DWORD>(strlen(text)), &n, nullptr);
  }
  void End() {
    if (m_in != nullptr) ::CloseHandle(m_in);
    m_in = nullptr;
    if (m_pi.hProcess == nullptr) return;
    if (!WaitEnd(0)) ::TerminateProcess(m_pi.hProcess, 99);
    ::WaitForSingleObject(m_pi.hProcess, 10000);
    ::CloseHandle(m_pi.hProcess);
    ::CloseHandle(m_pi.hThread);
    m_pi = PROCESS_INFORMATION();
  }

 private:
  PROCESS_INFORMATION m_pi = {};
  HANDLE m_in = nullptr;
  std::string m_out;
};

// The visible top-level windows of a process with their captions.
std::vector<std::pair<HWND, std::string>> WindowsOfProcess(DWORD pid) {
  struct List {
    DWORD pid;
    std::vector<std::pair<HWND, std::string>> windows;
  } list = {pid, {}};
  ::EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        List* ls = reinterpret_cast<List*>(l);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(h, &owner);
        char text[128] = {};
        ::GetWindowTextA(h, text, sizeof text);
        if (owner == ls->pid && ::IsWindowVisible(h)) ls->windows.push_back({h, text});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&list));
  return list.windows;
}

// The visible top-level window of the process with that caption.
HWND WindowOf(DWORD pid, const char* caption) {
  for (const auto& w : WindowsOfProcess(pid))
    if (w.second == caption) return w.first;
  return nullptr;
}

// The captions of the process's windows, for failure messages; a picture of the screen goes beside the
// smoke's screenshots.
std::string WindowsOf(DWORD pid) {
  std::string text = "; the client's windows:";
  for (const auto& w : WindowsOfProcess(pid)) text += " [" + w.second + "]";
  KrWindowTest::SaveScreenshot(::GetDesktopWindow(), SmokeShot("Programs_Failed.png").c_str());
  return text;
}

// The login's edit windows: the editable plain one (the account) and the password one.
void LoginEdits(HWND login, HWND& account, HWND& password) {
  struct Edits {
    HWND account, password;
  } edits = {nullptr, nullptr};
  ::EnumChildWindows(
      login,
      [](HWND h, LPARAM l) -> BOOL {
        Edits* e = reinterpret_cast<Edits*>(l);
        char cls[32] = {};
        ::GetClassNameA(h, cls, sizeof cls);
        if (_stricmp(cls, "Edit") != 0 || !::IsWindowVisible(h)) return TRUE;
        const LONG style = ::GetWindowLongA(h, GWL_STYLE);
        if (style & ES_PASSWORD)
          e->password = h;
        else if (!(style & ES_READONLY) && e->account == nullptr)
          e->account = h;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&edits));
  account = edits.account;
  password = edits.password;
}

// Whether the window's place on the screen shows something else than black: the program has painted it.
bool PaintedOnScreen(HWND h) {
  RECT rc;
  if (!::GetWindowRect(h, &rc)) return false;
  HDC screen = ::GetDC(nullptr);
  bool painted = false;
  for (int i = 1; i < 8 && !painted; ++i) {
    COLORREF c = ::GetPixel(screen, rc.left + (rc.right - rc.left) * i / 8, rc.top + (rc.bottom - rc.top) / 2);
    painted = c != CLR_INVALID && c != RGB(0, 0, 0);
  }
  ::ReleaseDC(nullptr, screen);
  return painted;
}

// Waits for cond while the process runs, up to ms; the wait itself is on the process handle.
bool WaitWhileRunning(const Child& c, const std::function<bool()>& cond, DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (!cond()) {
    if (::GetTickCount64() >= end || c.WaitEnd(20)) return cond();
  }
  return true;
}

// A picture of another process's window once it has painted itself (read from the screen as it is).
void ShootProgramWindow(const Child& c, HWND h, const char* name) {
  EXPECT_TRUE(WaitWhileRunning(c, [&] { return PaintedOnScreen(h); }, 10000)) << name << " not painted";
  EXPECT_TRUE(KrWindowTest::SaveScreenshot(h, SmokeShot(name).c_str(), false)) << name;
}

// Real programs: the peer and the client of the program folder under the shipped configuration, the login
// found by its caption and filled through its edit windows, Enter pressed, the frame's caption awaited, the
// frame closed and the exit dialog's OK pressed; exit code 0 and a layout file written.
TEST_F(SmokeTest, RealPrograms) {
  const Demo demo = ShippedDemo();
  ASSERT_FALSE(demo.account.empty());
  ASSERT_FALSE(demo.password.empty());
  HANDLE other = ::OpenMutexA(SYNCHRONIZE, FALSE, "Quorvane");
  if (other != nullptr) ::CloseHandle(other);
  ASSERT_EQ(other, nullptr) << "another Quorvane.exe runs under this Wine prefix: the smoke needs it closed";
  const std::string logs = FreshTempFolder("kr_smoke_run");
  const FILETIME since = Now();

  Child peer;
  ASSERT_TRUE(peer.Start("QuorvanePeer.exe config\\QuorvanePeer.ini", KrPathJoin(logs, "peer.txt")));
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  ASSERT_EQ(KR_PeerLoadConfig(Shipped("QuorvanePeer.ini").c_str(), &cfg), 0);
  const std::string listening = "trade " + std::string(cfg.address) + ":" + std::to_string(cfg.tradePort);
  ASSERT_TRUE(WaitWhileRunning(peer, [&] { return peer.Output().find(listening) != std::string::npos; }, 30000))
      << "QuorvanePeer.exe is not listening on the shipped ports (is another peer running on this machine?): "
      << peer.Output();

  Child client;
  const ULONGLONG started = ::GetTickCount64();
  ASSERT_TRUE(client.Start("Quorvane.exe", KrPathJoin(logs, "client.txt")));
  HWND login = nullptr;
  ASSERT_TRUE(WaitWhileRunning(client, [&] { return (login = WindowOf(client.Pid(), "期权登录")) != nullptr; }, 30000))
      << "no login dialog; the client's exit code " << client.ExitCode();
  const double toLogin = MsSince(started);
  client.WaitIdle(5000);
  HWND account = nullptr, password = nullptr;
  ASSERT_TRUE(WaitWhileRunning(client, [&] { LoginEdits(login, account, password); return account && password; }, 5000));
  ::SendMessageA(account, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(demo.account.c_str()));
  ::SendMessageA(password, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(demo.password.c_str()));
  ShootProgramWindow(client, login, "Programs1_Login.png");

  // Enter sends the login once the dialog has its trade link; until then it says so and keeps the
  // fields, and the user presses again. A sent login locks and empties the password field.
  ULONGLONG pressed = 0;
  // (Another process's edit text is read by message: GetWindowText does not ask the window.)
  auto sent = [&] {
    return !::IsWindow(password) || !::IsWindowEnabled(password) || ::SendMessageA(password, WM_GETTEXTLENGTH, 0, 0) == 0;
  };
  for (int i = 0; i < 60 && !sent(); ++i) {
    pressed = ::GetTickCount64();
    ::PostMessageA(password, WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageA(password, WM_KEYUP, VK_RETURN, 0xC0000001);
    WaitWhileRunning(client, sent, 500);
  }
  ASSERT_TRUE(sent()) << "the login was never sent" << WindowsOf(client.Pid());
  HWND frame = nullptr;
  ASSERT_TRUE(WaitWhileRunning(client, [&] { return (frame = WindowOf(client.Pid(), "衍生品交易台")) != nullptr; }, 30000))
      << "no main frame after the login" << WindowsOf(client.Pid());
  const double toFrame = MsSince(pressed);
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
  const std::string uiData = KrPathJoin(BinFolder(), "Data", "UIPos", "UIData.data");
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
  for (const char* folder : {"Data", "Log"}) FilesWrittenSince(KrPathJoin(BinFolder(), folder), since, written);
  FilesWrittenSince(Shipped("UserConfig.ini"), since, written);
  EXPECT_GE(ExpectNoFileHolds(written, demo.password), 3u);  // the output, Account.data, UIData.data
  RemoveFolder(logs);
}

}  // namespace
