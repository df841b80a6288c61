// Drives the real programs of the program folder (QuorvanePeer.exe, Quorvane.exe) from outside, as a user
// would: child processes with their output in files, their windows found by caption, waits on the process
// handle. The run's smokes (SmokeTest.cpp, WindowsSmokeTest.cpp) share it.
#pragma once

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "KrPath.h"
#include "KrTestPeer.h"
#include "KrWindowKeys.h"
#include "KrWindowTest.h"
#include "SkinTestUtil.h"

namespace program_run {

using skin_test::BinFolder;

inline std::string SmokeShot(const char* name) {
  std::string dir = KrPathJoin(BinFolder(), "screenshots");
  ::CreateDirectoryA(dir.c_str(), nullptr);
  dir = KrPathJoin(dir, "smoke");
  ::CreateDirectoryA(dir.c_str(), nullptr);
  return KrPathJoin(dir, name);
}

inline std::string Shipped(const char* file) { return KrPathJoin(BinFolder(), "config", file); }

inline std::string Profile(const std::string& path, const char* section, const char* key) {
  char buf[256] = {};
  ::GetPrivateProfileStringA(section, key, "", buf, sizeof buf, path.c_str());
  return buf;
}

// The demo account and its password, from the shipped peer's settings (nowhere else).
struct Demo {
  std::string account, password;
};
inline Demo ShippedDemo() {
  const std::string ini = Shipped("QuorvanePeer.ini");
  return {Profile(ini, "Demo", "Account"), Profile(ini, "Peer", "Password")};
}

// A file's bytes, read with an open that shares everything: a file another program moves into place (the peer's
// books) is held for a moment after the move by the mover's handle with the right to delete it, and an open that
// does not share deletion (the C library's) fails then, reading nothing.
inline std::string ReadAll(const std::string& path) {
  std::string bytes;
  const HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  char buf[65536];
  DWORD n = 0;
  while (::ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
  ::CloseHandle(h);
  return bytes;
}

inline double MsSince(ULONGLONG start) { return static_cast<double>(::GetTickCount64() - start); }

inline const KR_WndKeyInfo* KeyOf(int group, int wndId) {
  for (int i = 0; i < KR_WND_KEY_COUNT; ++i)
    if (KR_WND_KEYS[i].wndId == wndId && (group == 0 || KR_WND_KEYS[i].group == group)) return &KR_WND_KEYS[i];
  return nullptr;
}

// The in-process road's watchdog: a step that fails leaves a modal window of the road running; every
// period the watchdog ends the current one (the login by its close button, the frame confirmed without

// A program folder of one run, <bin>\runs\<name>: the programs, libraries and data of the program folder
// copied (not the test programs), and nothing of an earlier run (no Data, no Log: a first start). Copies, not
// links: the test itself has the program folder's libraries loaded, and Wine refuses to delete any name of a
// file in use, so a second run could not clear the folder of links the first left. The run's peer listens on
// ports the system hands out (its copy of QuorvanePeer.ini says port 0) and the client's copy of UserConfig.ini
// is pointed at the ports the peer printed, so two suites on one machine never meet on the shipped fixed ports.
class RunFolder {
 public:
  bool Make(const char* name) {
    const std::string runs = KrPathJoin(BinFolder(), "runs");
    ::CreateDirectoryA(runs.c_str(), nullptr);
    m_path = KrPathJoin(runs, name);
    KrWindowTest::RemoveFolder(m_path);
    if (!Fill(BinFolder(), m_path, true)) return false;
    // The peer of the run on free ports.
    const std::string peerIni = Config("QuorvanePeer.ini");
    for (const char* key : {"MarketPort", "TradePort", "BalancePort"})
      if (!::WritePrivateProfileStringA("Peer", key, "0", peerIni.c_str())) return false;
    return true;
  }
  const std::string& Path() const { return m_path; }
  std::string Config(const char* file) const { return KrPathJoin(m_path, "config", file); }
  std::string Program(const char* exe) const { return "\"" + KrPathJoin(m_path, exe) + "\""; }
  // Every server section of the client's UserConfig.ini with a port: the market sections to the peer's market
  // port, the trade sections to its trade port. The number of sections rewritten.
  int PointClientAt(int marketPort, int tradePort) const {
    const std::string ini = Config("UserConfig.ini");
    char names[4096] = {};
    const DWORD n = ::GetPrivateProfileSectionNamesA(names, sizeof names, ini.c_str());
    int rewritten = 0;
    for (const char* sec = names; sec < names + n && *sec != '\0'; sec += strlen(sec) + 1) {
      if (::GetPrivateProfileIntA(sec, "Port", -1, ini.c_str()) < 0) continue;
      const bool market = _strnicmp(sec, "Market", 6) == 0;
      const bool trade = _strnicmp(sec, "Trade", 5) == 0;
      if (!market && !trade) continue;
      const std::string port = std::to_string(market ? marketPort : tradePort);
      if (::WritePrivateProfileStringA(sec, "Port", port.c_str(), ini.c_str())) ++rewritten;
    }
    return rewritten;
  }

 private:
  // The files below from copied into to; a run's own folders (Data, Log, screenshots, runs) and the test programs
  // are left out.
  static bool Fill(const std::string& from, const std::string& to, bool top) {
    if (!::CreateDirectoryA(to.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    WIN32_FIND_DATAA d;
    HANDLE h = ::FindFirstFileA(KrPathJoin(from, "*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
      const std::string n = d.cFileName;
      if (n == "." || n == "..") continue;
      const bool folder = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (top && folder && (n == "Data" || n == "Log" || n == "screenshots" || n == "runs")) continue;
      const bool exe = n.size() > 4 && _stricmp(n.c_str() + n.size() - 4, ".exe") == 0;
      if (top && exe && _stricmp(n.c_str(), "Quorvane.exe") != 0 && _stricmp(n.c_str(), "QuorvanePeer.exe") != 0) continue;
      const std::string src = KrPathJoin(from, n), dst = KrPathJoin(to, n);
      ok = folder ? Fill(src, dst, false) : ::CopyFileA(src.c_str(), dst.c_str(), FALSE) != FALSE;
    } while (ok && ::FindNextFileA(h, &d));
    ::FindClose(h);
    return ok;
  }
  std::string m_path;
};

// A child process of the program folder whose output goes to a file and whose input is a pipe; ended by
// its handle in every outcome.
class Child {
 public:
  ~Child() { End(); }
  // Starts the command line in folder (the program folder when empty).
  bool Start(const std::string& commandLine, const std::string& outFile, const std::string& folderIn = "") {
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
    const std::string folder = folderIn.empty() ? BinFolder() : folderIn;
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
inline std::vector<std::pair<HWND, std::string>> WindowsOfProcess(DWORD pid) {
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
inline HWND WindowOf(DWORD pid, const char* caption) {
  for (const auto& w : WindowsOfProcess(pid))
    if (w.second == caption) return w.first;
  return nullptr;
}

// The captions of the process's windows, for failure messages; a picture of the screen goes beside the
// smoke's screenshots.
inline std::string WindowsOf(DWORD pid) {
  std::string text = "; the client's windows:";
  for (const auto& w : WindowsOfProcess(pid)) text += " [" + w.second + "]";
  KrWindowTest::SaveScreenshot(::GetDesktopWindow(), SmokeShot("Programs_Failed.png").c_str());
  return text;
}

// The login's edit windows: the editable plain one (the account) and the password one.
inline void LoginEdits(HWND login, HWND& account, HWND& password) {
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
inline bool PaintedOnScreen(HWND h) {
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
inline bool WaitWhileRunning(const Child& c, const std::function<bool()>& cond, DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (!cond()) {
    if (::GetTickCount64() >= end || c.WaitEnd(20)) return cond();
  }
  return true;
}

// A picture of another process's window once it has painted itself (read from the screen as it is).
inline void ShootProgramWindow(const Child& c, HWND h, const char* name) {
  EXPECT_TRUE(WaitWhileRunning(c, [&] { return PaintedOnScreen(h); }, 10000)) << name << " not painted";
  EXPECT_TRUE(KrWindowTest::SaveScreenshot(h, SmokeShot(name).c_str(), false)) << name;
}

// The two programs of a run in a program folder of their own: the peer on free ports, the client pointed at
// them, its main frame once shown.
struct ProgramRun {
  RunFolder folder;
  Child peer, client;
  HWND frame = nullptr;
  ULONGLONG pressed = 0;       // the last press of Enter in the login's password field
  double toLogin = 0;          // program start to the login shown, ms
  double toFrame = 0;          // that press to the frame shown, ms
};

// The port the peer's output names for a server ("trade 127.0.0.1:<port>"), 0 before it has said.
inline int PrintedPort(const std::string& output, const std::string& server, const char* address) {
  const std::string head = server + " " + address + ":";
  const size_t at = output.find(head);
  if (at == std::string::npos) return 0;
  const size_t from = at + head.size();
  const size_t end = output.find_first_not_of("0123456789", from);
  if (end == std::string::npos || end == from) return 0;  // the line is not whole yet
  return atoi(output.substr(from, end - from).c_str());
}

// Makes the run's program folder (<bin>\runs\<runName>), starts its peer and client (their output in logs),
// types the demo login into the login's edit windows, presses Enter there until the login is sent and waits for
// the main frame. peerArgs go on the peer's command line after its ini (e.g. its books file).
inline void StartAndLogIn(ProgramRun& run, const Demo& demo, const std::string& logs,
                          const char* loginShot = "Programs1_Login.png", const char* runName = "programs",
                          const std::string& peerArgs = "") {
  // The program's own single-instance mutex is one per Wine prefix: a client started by hand under the same
  // prefix would turn this one away.
  HANDLE other = ::OpenMutexA(SYNCHRONIZE, FALSE, "Quorvane");
  if (other != nullptr) ::CloseHandle(other);
  ASSERT_EQ(other, nullptr) << "another Quorvane.exe runs under this Wine prefix: the smoke needs it closed";
  ASSERT_TRUE(run.folder.Make(runName)) << "could not make the run's program folder " << run.folder.Path();
  const std::string& home = run.folder.Path();
  ASSERT_TRUE(run.peer.Start(run.folder.Program("QuorvanePeer.exe") + " config\\QuorvanePeer.ini" +
                                 (peerArgs.empty() ? "" : " " + peerArgs),
                             KrPathJoin(logs, "peer.txt"), home));
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  ASSERT_EQ(KR_PeerLoadConfig(run.folder.Config("QuorvanePeer.ini").c_str(), &cfg), 0);
  int marketPort = 0, tradePort = 0;
  ASSERT_TRUE(WaitWhileRunning(run.peer, [&] {
    const std::string out = run.peer.Output();
    marketPort = PrintedPort(out, "market", cfg.address);
    tradePort = PrintedPort(out, "trade", cfg.address);
    return marketPort > 0 && tradePort > 0;
  }, 30000)) << "QuorvanePeer.exe does not listen: " << run.peer.Output();
  ASSERT_GE(run.folder.PointClientAt(marketPort, tradePort), 2) << "no server section in the run's UserConfig.ini";

  const ULONGLONG started = ::GetTickCount64();
  ASSERT_TRUE(run.client.Start(run.folder.Program("Quorvane.exe"), KrPathJoin(logs, "client.txt"), home));
  HWND login = nullptr;
  ASSERT_TRUE(WaitWhileRunning(run.client, [&] { return (login = WindowOf(run.client.Pid(), "期权登录")) != nullptr; }, 30000))
      << "no login dialog; the client's exit code " << run.client.ExitCode();
  run.toLogin = MsSince(started);
  run.client.WaitIdle(5000);
  HWND account = nullptr, password = nullptr;
  ASSERT_TRUE(WaitWhileRunning(run.client, [&] { LoginEdits(login, account, password); return account && password; }, 5000));
  ::SendMessageA(account, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(demo.account.c_str()));
  ::SendMessageA(password, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(demo.password.c_str()));
  ShootProgramWindow(run.client, login, loginShot);

  // Enter sends the login once the dialog has its trade link; until then it says so and keeps the
  // fields, and the user presses again. A sent login locks and empties the password field.
  // (Another process's edit text is read by message: GetWindowText does not ask the window.)
  auto sent = [&] {
    return !::IsWindow(password) || !::IsWindowEnabled(password) || ::SendMessageA(password, WM_GETTEXTLENGTH, 0, 0) == 0;
  };
  for (int i = 0; i < 60 && !sent(); ++i) {
    run.pressed = ::GetTickCount64();
    ::PostMessageA(password, WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageA(password, WM_KEYUP, VK_RETURN, 0xC0000001);
    WaitWhileRunning(run.client, sent, 500);
  }
  ASSERT_TRUE(sent()) << "the login was never sent" << WindowsOf(run.client.Pid());
  ASSERT_TRUE(WaitWhileRunning(run.client, [&] { return (run.frame = WindowOf(run.client.Pid(), "衍生品交易台")) != nullptr; }, 30000))
      << "no main frame after the login" << WindowsOf(run.client.Pid());
  run.toFrame = MsSince(run.pressed);
}

}  // namespace program_run
