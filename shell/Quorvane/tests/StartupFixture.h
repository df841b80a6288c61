// The fixture of the program's window tests that run the start-up routine against the test peer: a
// temporary hub home with the shell's test plug-in, the peer in-process, the login, and readers of the
// frame's files. StartupTest.cpp and SmokeTest.cpp share it.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KrAccountStore.h"
#include "KrHubHome.h"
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

namespace shell_test {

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

// The records of a layout file (empty when it cannot be read).
inline std::vector<KR_struWndLayout> LayoutRecords(const std::string& path) {
  KR_struWndLayout* list = nullptr;
  int n = 0;
  std::vector<KR_struWndLayout> v;
  if (ReadLayoutFile(list, n, path.c_str()) == 0 && list != nullptr) v.assign(list, list + n);
  delete[] list;
  return v;
}

class StartupTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    AllowReal(AFX_MODAL_DIALOG);
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
    ASSERT_TRUE(m_hub.Make("kr_frame_home_" + name, SHELLPLUG_NAME "\n"));
    m_home = m_hub.home;
    m_config = m_hub.config;
    KR_PeerDefaultConfig(&m_cfg);
  }
  void TearDown() override {
    EndServers();
    m_peer.Stop();
    m_hub.Release();
    KrWindowTest::TearDown();
  }
  static void WriteFile(const std::string& path, const std::string& text) { ASSERT_TRUE(KrHubHome::WriteFile(path, text)); }
  void EndServers() {
    EXPECT_TRUE(PumpUntil([] { return CDlg_Login::CreationThreadsRunning() == 0 && KrMarketRetryRunning() == 0; },
                          20000));
    KrForgetMissingMarketSites();
    shell_test::EndAllServers();
  }
  // extra: more sections of UserConfig.ini, with "PORT" standing for the peer's trade port.
  void StartPeerAndConfig(std::string extra = "") {
    ASSERT_EQ(m_peer.Start(m_cfg), 0);
    const std::string tradePort = std::to_string(m_peer.Port(KR_PEER_TRADE));
    for (size_t at = extra.find("PORT"); at != std::string::npos; at = extra.find("PORT", at))
      extra.replace(at, 4, tradePort);
    WriteFile(KrPathJoin(m_config, "UserConfig.ini"),
              "[SYSTEM]\nSetSite=0\n[TradeServerOne]\nType=Option\nIP=127.0.0.1\nPort=" + tradePort +
                  "\nName=期权交易\n[MarketServerOption]\nIP=127.0.0.1\nPort=" +
                  std::to_string(m_peer.Port(KR_PEER_MARKET)) + "\n[VERSION]\nTradeVer=T1\nMarketVer=M1\n" + extra);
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
  static std::vector<KR_struWndLayout> Layout(const std::string& path) { return LayoutRecords(path); }
  // Logs the login in and hands the full frame to fn once it is shown.
  void OnFrameAfterLogin(std::function<void(CQuorvaneDlg*)> fn) {
    OnModalShown([fn](CWnd* w) {
      if (CDlg_Login* login = dynamic_cast<CDlg_Login*>(w)) {
        LogIn(login);
      } else if (CQuorvaneDlg* f = dynamic_cast<CQuorvaneDlg*>(w)) {
        fn(f);
      }
    });
  }
  static std::vector<KR_struQuickWnd> Quick(const std::string& path) {
    KR_struQuickWnd* list = nullptr;
    int n = 0;
    std::vector<KR_struQuickWnd> v;
    if (ReadQuickWndFile(list, n, path.c_str()) == 0 && list != nullptr) v.assign(list, list + n);
    delete[] list;
    return v;
  }
  std::string UIData() const { return KrPathJoin(m_home, "Data", "UIPos", "UIData.data"); }

  KrGdipScope m_gdip;
  KrHubHome m_hub;
  std::string m_home, m_config;
  KR_PeerConfig m_cfg;
  CKR_TestPeer m_peer;
};

}  // namespace shell_test
