// The library's application object, its registration and the module-wide state: the servers it talks to
// and the maintained option data it caches.
#include <winsock2.h>

#include "CrashDump.h"
#include "KrLegBook.h"
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrStrategyDesk.h"
#include "KrWindowHub.h"
#include "LogSink.h"
#include "KrQueryKitLayers.h"
#include "KrServerHeld.h"

class CStrategyDeskApp : public CKR_PluginApp {
 public:
  CStrategyDeskApp() : CKR_PluginApp(TRUE, KR_InstallCrashDumpFilter, "_StrategyDesk") {}
  int ExitInstance() override {
    // The hub has destroyed the windows (and stopped their threads) by now: LegBook saves and frees its
    // positions last.
    OnExitData();
    return CKR_PluginApp::ExitInstance();
  }
};

CStrategyDeskApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(40000, 40004, 1, "期权策略", "期权策略", (HMODULE)AfxGetInstanceHandle(),
                   RUNTIME_CLASS(CKRDialog_CallStrategy), nullptr);
  return 0;
}

StrategyDeskContext& KR_StrategyDeskContext() {
  static StrategyDeskContext* context = new StrategyDeskContext;  // lives as long as the library
  return *context;
}

bool StrategyDeskContext::FindTradeServer() {
  // The server found is kept while the trade data layer knows it and its account is logged in; after a lost
  // link and a new login on a new server (or a switch of site) it has ended and the list is asked again. Only
  // a server whose account is logged in counts as found.
  return KrQueryKitHoldTradeServer(accounts, accountCount, KR_ARB_ACC_OPTION, optionTradeIndex, optionTradeServer);
}

bool StrategyDeskContext::FindMarketServers() {
  // Kept while the market data layer knows them; a switch of site or a new login ends them and makes new
  // ones: the list is asked again, and the option lists read from the old server are read anew from the new
  // one (the window then asks its quotes there). While no stock server is held the list is asked as well: one
  // the layer makes later (a site the login could not reach, reached on the frame's later pass) is taken.
  if (marketServers && !KrMarketServersStale(optionMarketServer, stockMarketServer, &KR_RADorivuGetServerState,
                                             KrMarketLookUp::kEndedOrNone))
    return true;
  const int oldOption = optionMarketServer;
  delete[] marketServers;
  marketServers = nullptr;
  marketCount = 0;
  optionMarketServer = stockMarketServer = -1;
  if (KR_RADorivuGetServerAccoutInfo(marketServers, marketCount, 0) != 0 || !marketServers) {
    marketServers = nullptr;
    marketCount = 0;
    return false;
  }
  for (int i = 0; i < marketCount; ++i) {
    if (marketServers[i].nType == KRRADORIVU_OPTION) optionMarketServer = marketServers[i].nHandle;
    if (marketServers[i].nType == KRRADORIVU_STOCK) stockMarketServer = marketServers[i].nHandle;
  }
  if (oldOption > 0 && optionMarketServer != oldOption) {
    delete[] codes;
    codes = nullptr;
    codeCount = 0;
    delete[] basics;
    basics = nullptr;
    basicCount = 0;
  }
  if (optionMarketServer >= 0) return true;
  delete[] marketServers;  // no option market yet: asked again next time
  marketServers = nullptr;
  marketCount = 0;
  return false;
}

namespace {
bool LoadKind(int server, int kind, char*& rows, int& count) {
  if (rows && count > 0) return true;
  if (server < 0) return false;
  char* got = nullptr;
  int n = 0;
  if (KR_RADorivuGetMaintianData(server, kind, got, n, 0, nullptr, 0, KR_ENUM_TICKDATA(0)) != 0 || !got || n <= 0) {
    delete[] got;
    return false;
  }
  delete[] rows;
  rows = got;
  count = n;
  return true;
}
}  // namespace

bool StrategyDeskContext::LoadCodes() { return LoadKind(optionMarketServer, 1012, codes, codeCount); }
bool StrategyDeskContext::LoadBasics() { return LoadKind(optionMarketServer, 1032, basics, basicCount); }

void StrategyDeskContext::Reset() {
  if (accounts) KR_ZIVeravFreeAccountInfo(accounts, accountCount);
  accounts = nullptr;
  accountCount = 0;
  optionTradeIndex = optionTradeServer = -1;
  delete[] marketServers;
  marketServers = nullptr;
  marketCount = 0;
  optionMarketServer = stockMarketServer = -1;
  delete[] codes;
  codes = nullptr;
  codeCount = 0;
  delete[] basics;
  basics = nullptr;
  basicCount = 0;
  kind = 1;
  strategyId = -1;
  underlying.Empty();
  month.Empty();
  orderPriceType = 2;
  orderOffset = 0;
  monitor = krcombo::MonitorSettings();
  monitored.Clear();
}
