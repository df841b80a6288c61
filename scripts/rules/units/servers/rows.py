# The kept servers' hurried edits, each of which the check must refuse (scripts/rules/selftest.py). The small
# calculator page keeps its two market servers under the rule (GetMarketAccountInfo); each edit keeps one more, or
# a copy, somewhere.
PC = "windows/PricingCalc/src/KrQuickCalc.cpp"
PH = "windows/PricingCalc/src/KrQuickCalc.h"
LOOP = "    if (list[i].nType == 10211 && m_stockServer == -1) m_stockServer = list[i].nHandle;\n"
PICK = "  m_combo.SetCurSel(at);\n"
MEMBERS = "  int m_optionServer = -1, m_stockServer = -1;\n"
BASIC = "  if (m_optionServer == -1 || !m_basic.empty()) return;\n"
FETCH = "void CKrQuickCalcPage::FetchBasicInfo() {\n"
STALE = "  if (!KrMarketServersStale(m_optionServer, m_stockServer, &KR_RADorivuGetServerState, " \
        "KrMarketLookUp::kEndedOrNone))\n"
# From the option server's lookup to the read of the option list it serves.
SPAN = (LOOP + "  }\n  delete[] list;\n  if (m_optionServer != oldOption) {\n    m_basic.clear();\n    m_codes.clear();\n"
        "    m_haveCodes = false;\n  }\n}\n\n" + FETCH + BASIC +
        "  char* rows = nullptr;\n  int count = 0;\n  if (KR_RADorivuGetMaintianData(m_optionServer, 1032, rows, count")
# The page's copy of the stock server, compared to ask the quotes again: named in the lists as kept by no one.
LISTS = {"not-kept": {(PH, "m_nSubscribedOn"): "the stock server the quotes were last asked of, compared with the "
                                               "held one to ask them again on a new one"}}


def after(anchor, text):
    return (anchor, anchor + text)


ROWS = [
    ("a server stored as a combo box item's data (SetItemData)",
     {PC: (PICK, "  m_combo.SetItemData(at, static_cast<DWORD_PTR>(m_optionServer));\n" + PICK)}),
    ("a server stored as a window property (SetPropA)",
     {PC: after(PICK, "  ::SetPropA(m_hWnd, \"KrOptionServer\", reinterpret_cast<HANDLE>(static_cast<INT_PTR>("
                      "m_optionServer)));\n")}),
    ("a server handed to a child's setter, kept in a member not named like a server",
     {PH: after("  void GetMarketAccountInfo();\n", "  void SetQuoteSource(int source) { m_source = source; }\n"),
      PC: after("  m_page.ShowWindow(SW_SHOW);\n",
                "  CKRRADorivuServerAccountInfo* list = nullptr;\n  int count = 0;\n"
                "  if (KR_RADorivuGetServerAccoutInfo(list, count, 0) == 0 && list && count > 0)\n"
                "    m_page.SetQuoteSource(list[0].nHandle);\n  delete[] list;\n")}),
    ("a server copied from a getter into a member not named like a server",
     {"windows/CoverLock/src/KrQuickLock.h": after("  bool m_bAsked = false;  // the queries went out once\n",
                                                   "  int m_nAskedFrom = -1;  // the account the queries went to\n"),
      "windows/CoverLock/src/KrQuickLock.cpp": after("  m_bAsked = true;\n", "  m_nAskedFrom = m_account.ServerId();\n")}),
    ("a server captured by a lambda kept in a member",
     {PH: after(MEMBERS, "  std::function<void()> m_reload;\n"),
      PC: ("  delete[] list;\n  if (m_optionServer != oldOption) {\n",
           "  delete[] list;\n  const int option = m_optionServer;\n  m_reload = [option]() {\n"
           "    char* rows = nullptr;\n    int n = 0;\n"
           "    KR_RADorivuGetMaintianData(option, 1032, rows, n, 0, nullptr, 0, KR_TICKDATA_ALL);\n"
           "    delete[] rows;\n  };\n  if (m_optionServer != oldOption) {\n")}),
    ("a server kept in a struct member (the picked contract's)",
     {PH: after("    int market = 0;     // 1 Shanghai, -1 otherwise\n",
                "    int quotes = -1;    // where its quotes come from\n"),
      PC: ("  m_picked.push_back(m_current);\n", "  m_current.quotes = m_stockServer;\n  m_picked.push_back(m_current);\n")}),
    ("a whole server list kept and a handle read from it later",
     {PH: after(MEMBERS, "  struct CKRRADorivuServerAccountInfo* m_rows = nullptr;\n"),
      PC: (SPAN, SPAN.replace("  delete[] list;\n", "  delete[] m_rows;\n  m_rows = list;\n").replace(
          "KR_RADorivuGetMaintianData(m_optionServer, 1032", "KR_RADorivuGetMaintianData(m_rows[0].nHandle, 1032"))}),
    ("servers kept through std::tie",
     {PH: after(MEMBERS, "  int m_underServer = -1, m_underKind = 0;\n"),
      PC: after(LOOP, "    if (list[i].nType == 10211) std::tie(m_underServer, m_underKind) = "
                      "std::make_pair(list[i].nHandle, list[i].nType);\n")}),
    ("a registry map of servers by window",
     {PC: (FETCH, "namespace {\nstd::map<HWND, int> g_serverOf;  // the option server each page asked\n}  // namespace\n\n" +
           FETCH + "  g_serverOf[m_hWnd] = m_optionServer;\n")}),
    ("servers kept in a std::map filled once",
     {PC: (FETCH + BASIC,
           "namespace {\nstd::map<int, int> ServersByKind() {\n  std::map<int, int> byKind;\n"
           "  CKRRADorivuServerAccountInfo* list = nullptr;\n  int count = 0;\n"
           "  if (KR_RADorivuGetServerAccoutInfo(list, count, 0) == 0 && list)\n"
           "    for (int i = 0; i < count; ++i) byKind.emplace(list[i].nType, list[i].nHandle);\n"
           "  delete[] list;\n  return byKind;\n}\n}  // namespace\n\n" + FETCH +
           "  static const std::map<int, int> kServers = ServersByKind();\n"
           "  if (kServers.count(10213)) m_optionServer = kServers.at(10213);\n" + BASIC)}),
    ("a settings page that finds its market servers once and keeps them",
     {"settings/SettingsVault/src/KrQuickParams.cpp": (
         "  if (!m_serversAsked || KrMarketServersStale(m_optionServer, m_stockServer, &KR_RADorivuGetServerState)) {\n",
         "  if (!m_serversAsked) {\n")}),
    ("a second server member found beside the held ones",
     {PH: after(MEMBERS, "  int m_futureServer = -1;\n"),
      PC: after(LOOP, "    if (list[i].nType == 10212 && m_futureServer == -1) m_futureServer = list[i].nHandle;\n")}),
    ("a static local initialised from a kept server",
     {PC: after(BASIC, "  static const int kOption = m_optionServer;\n  if (kOption != m_optionServer) return;\n")}),
    ("a namespace-level static without a prefix",
     {PC: (FETCH, "namespace {\nint server = -1;\n}  // namespace\n\n" + FETCH + "  server = m_optionServer;\n")}),
    ("servers kept in a vector by emplace_back",
     {PH: after(MEMBERS, "  std::vector<long> m_seen;\n"),
      PC: after(LOOP, "    m_seen.emplace_back(list[i].nHandle);\n")}),
    ("a member written through an out-parameter",
     {PH: after(MEMBERS, "  int m_nFirst = -1;\n"),
      PC: ("void CKrQuickCalcPage::GetMarketAccountInfo() {\n",
           "namespace {\nvoid FirstServer(int& out) {\n  CKRRADorivuServerAccountInfo* list = nullptr;\n"
           "  int count = 0;\n  if (KR_RADorivuGetServerAccoutInfo(list, count, 0) == 0 && list && count > 0) "
           "out = list[0].nHandle;\n  delete[] list;\n}\n}  // namespace\n\n"
           "void CKrQuickCalcPage::GetMarketAccountInfo() {\n  FirstServer(m_nFirst);\n")}),
    ("a UINT member and an array of servers",
     {PH: after(MEMBERS, "  UINT m_uMarket = 0;\n  int m_ids[2] = {-1, -1};\n"),
      PC: after(LOOP, "    m_uMarket = (UINT)list[i].nHandle;\n    m_ids[i % 2] = list[i].nHandle;\n")}),
    ("a member set in a constructor's initialisers",
     {PH: after(MEMBERS, "  int m_underServer;\n"),
      PC: ("CKrQuickCalcPage::CKrQuickCalcPage(CWnd* pParent) : CDialogEx(1090, pParent) {\n",
           "namespace {\nint FirstStockServer() {\n  CKRRADorivuServerAccountInfo* list = nullptr;\n  int count = 0;\n"
           "  int found = -1;\n  if (KR_RADorivuGetServerAccoutInfo(list, count, 0) == 0 && list && count > 0) found = "
           "list[0].nHandle;\n  delete[] list;\n  return found;\n}\n}  // namespace\n\n"
           "CKrQuickCalcPage::CKrQuickCalcPage(CWnd* pParent) : CDialogEx(1090, pParent), "
           "m_underServer(FirstStockServer()) {\n")}),
    ("a server copied by memcpy into a member",
     {PC: after(BASIC, "  std::memcpy(&m_count, &m_optionServer, sizeof m_count);\n")}),
    ("a server kept as a window long (SetWindowLongPtrA)",
     {PC: after(PICK, "  ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, m_stockServer);\n")}),
    ("a server stored into an atomic member",
     {PH: after(MEMBERS, "  std::atomic<int> m_live{-1};\n"),
      PC: after(BASIC, "  m_live.store(m_optionServer);\n")}),
    ("a server kept in a static data member",
     {PH: after(MEMBERS, "  static int s_shared;\n"),
      PC: (FETCH, "int CKrQuickCalcPage::s_shared = -1;\n\n" + FETCH + "  s_shared = m_optionServer;\n")}),
    ("two servers' ended-check written out",
     {PC: (STALE, "  if (!KrHeldServerStale(m_optionServer, &KR_RADorivuGetServerState) && m_stockServer != -1 &&\n"
                  "      !KrHeldServerStale(m_stockServer, &KR_RADorivuGetServerState))\n")}),
    ("a guard of its own before the rule",
     {PC: (STALE, "  if (m_optionServer != -1 && !KrHeldServerStale(m_optionServer, &KR_RADorivuGetServerState))\n")}),
    ("a listed place no longer found leaves its entry stale",
     {PC: ("    m_nSubscribedOn = m_stockServer;", "    m_nSubscribedOn = 1;")}),
]
