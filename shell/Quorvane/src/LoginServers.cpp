// The login dialog's sites and servers: site lists and server tables, the trade-type menu, speed tests,
// the creation threads, the link timer and picture, and the reload after the site dialog.
#include <string.h>

#include <thread>

#include "KrLoginDlg.h"
#include "KrMainFrame.h"
#include "KrPath.h"
#include "KrSiteDlg.h"

namespace {
// Builds the site lists and server tables, has the sites speed-tested and creates the servers on
// threads of their own. BuildSiteLists fills the tables and asks for a test; a result of -1 means
// no test was started and creation can go ahead, while 0 means OnSpeedAns will carry on when the
// answer arrives. Created trade server ids reach the dialog only through m_shared->serverId, which
// the link timer reads to show the state and set m_bReady. Work on other threads holds m_shared
// and copies of the tables, not the dialog. This counter tells how many such jobs are still
// running.
std::atomic<int> g_creationThreads{0};

// Runs fn on its own thread, above normal priority; the thread holds what it needs by value.
template <typename F>
void StartCreation(F fn) {
  // Counted before the thread exists, so CreationThreadsRunning already includes a job that has
  // not begun to run. The thread is detached and cannot be joined; the counter is the only sign
  // here that it has finished.
  ++g_creationThreads;
  std::thread([fn]() mutable {
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    fn();
    --g_creationThreads;
  }).detach();
}

// The records are copied into the vector and the reader's array is freed here whether the read
// worked or not. A failed read gives an empty vector, the same as a file without records.
std::vector<KR_struSiteRecord> ReadRecords(int (*reader)(KR_struSiteRecord*&, int&, LPCSTR), const CString& path) {
  std::vector<KR_struSiteRecord> v;
  KR_struSiteRecord* list = nullptr;
  int count = 0;
  if (reader(list, count, path) == 0 && list != nullptr) v.assign(list, list + count);
  delete[] list;
  return v;
}
}  // namespace

int CDlg_Login::CreationThreadsRunning() {
  return g_creationThreads.load();
}

// MarketSite.data, and the four trade site files joined in the order stock, credit, future, option.
void CDlg_Login::ReadSiteFiles(std::vector<KR_struSiteRecord>& market, std::vector<KR_struSiteRecord>& trade) const {
  market = ReadRecords(&ReadMarketSiteFile, m_strMarketSitePath);
  trade.clear();
  for (LPCSTR f : {"TradeSiteNormal.data", "TradeSiteCredit.data", "TradeSiteFuture.data", "TradeSiteOption.data"}) {
    std::vector<KR_struSiteRecord> part =
        ReadRecords(&ReadTradeSiteFile, KrPathJoin((LPCSTR)m_strConfigPath, f).c_str());
    trade.insert(trade.end(), part.begin(), part.end());
  }
}

void CDlg_Login::SetLinkImage(LPCSTR name) {
  // The link timer comes here on every tick; stopping on an unchanged name avoids loading and
  // painting the same picture again.
  if (m_strLinkImage == name) return;
  m_strLinkImage = name;
  CPicture* p = static_cast<CPicture*>(GetControl(2910));
  if (p == nullptr) return;
  p->SetImageFile(ThemeFile(name));
  InvalidateControl(p->GetRect(), TRUE, p);
}

// With m_nSetSite set, the lists join the ini's main servers with the site files; otherwise the
// ini gives everything. Without an ini path nothing is built or started.
void CDlg_Login::BuildSiteLists() {
  if (m_strIniPath.IsEmpty()) return;
  CKR_IniFile ini(m_strIniPath);
  if (m_nSetSite != 0) {
    std::vector<KR_struSiteRecord> market, trade;
    ReadSiteFiles(market, trade);
    // KrReadTradeSiteIni only appends, so the old lists have to go first.
    m_siteLists.clear();
    for (LPCSTR s : kKrTradeSections)
      KrReadTradeSiteIni(ini, s, trade.empty() ? nullptr : trade.data(), (int)trade.size(), m_siteLists);
    for (int i = 0; i < KR_MARKET_SECTIONS; ++i) {
      m_marketEntries[i] = KrReadMarketSiteIni(ini, i, market.empty() ? nullptr : market.data(), (int)market.size());
      m_marketTables[i] = KrMarketTable(m_marketEntries[i], FALSE);
    }
  } else {
    m_siteLists = KrTradeListsFromIni(ini);
    for (int i = 0; i < KR_MARKET_SECTIONS; ++i) m_marketTables[i] = KrMarketTableFromIni(ini, i);
  }
  // The first list with entries sets the trade kind only as long as the user has not chosen one;
  // SwitchTradeKind sets m_bKindChosen.
  if (!m_bKindChosen) {
    for (const KrSiteList& l : m_siteLists)
      if (!l.entries.empty()) {
        SetTradeKind(l.nKind);
        break;
      }
  }
  const KrSiteList* current = KrFirstListOf(m_siteLists, m_nTradeKind);
  if (current != nullptr) {
    m_strTradeType = KrMainNameOf(*current);
    if (Edit(2902) != nullptr) Edit(2902)->SetText(m_strTradeType);
    m_tradeTable = KrTradeTable(*current, m_nSetSite != 0 ? KR_TABLE_SITENAME : KR_TABLE_NAME);
  }
  if (m_nSetSite != 0) {
    if (!m_bMarketFrame && SpeedTestTrade() == -1) StartTradeCreation();
  } else {
    // With m_nSetSite at 0 no test can start, so the call only marks the test as done for a table
    // of at most one row, and creation follows at once.
    SpeedTestTrade();
    StartTradeCreation();
  }
  size_t markets = m_marketTables[0].size() + m_marketTables[1].size() + m_marketTables[2].size();
  if (markets > 0 && (m_nSetSite != 0 || !m_bMarketFrame)) {
    if (SpeedTestMarket() == -1) StartMarketCreation();
  }
}

// A speed test connects to every site in turn, each connect up to its time-out with a silent host: it runs on a
// job of its own (counted with the creation threads), and its answer reaches the dialog as the data layer posts
// it to the window the head names (OnSpeedAns), which then makes the servers.
int CDlg_Login::SpeedTestTrade() {
  if (!m_bTradeSpeedDone && m_nSetSite == 1 && m_tradeTable.size() > 1) {
    // The job gets its own copies, since the dialog may change m_tradeTable or close while the
    // sites are being tried.
    std::shared_ptr<Shared> shared = m_shared;
    std::vector<CKRZIVeravServerInfo> table = m_tradeTable;
    __KR_ReqHead_Normal head = KrSpeedHead(41000, (int)table.size(), m_hWnd);
    StartCreation([shared, table, head]() mutable {
      shared->links->TradeSpeed(table.data(), (int)table.size(), reinterpret_cast<char*>(&head));
    });
    return 0;
  }
  if (m_tradeTable.size() <= 1) m_bTradeSpeedDone = TRUE;
  return -1;
}

int CDlg_Login::SpeedTestMarket() {
  // Only the option table is speed-tested; the other two market tables keep their configured
  // order.
  std::vector<CKRRADorivuServerInfo>& option = m_marketTables[2];
  if (!m_bMarketSpeedDone && m_nSetSite == 1 && option.size() >= 2) {
    std::shared_ptr<Shared> shared = m_shared;
    std::vector<CKRRADorivuServerInfo> table = option;
    __KR_ReqHead_Normal head = KrSpeedHead(31012, (int)table.size(), m_hWnd);
    StartCreation([shared, table, head]() mutable {
      shared->links->MarketSpeed(table.data(), (int)table.size(), reinterpret_cast<char*>(&head));
    });
    return 0;
  }
  return -1;
}

// Replaces the current trade server with one for the present table and kind, both copied now so
// that a later switch does not alter a running job.
void CDlg_Login::StartTradeCreation() {
  std::shared_ptr<Shared> shared = m_shared;
  std::vector<CKRZIVeravServerInfo> table = m_tradeTable;
  int kind = m_nTradeKind;
  StartCreation([shared, table, kind]() mutable {
    // Creations take turns: each ends the server the one before it stored, so two quick switches
    // do not leave two servers running. Outside the lock the end, create and store steps could mix
    // and an id would be lost.
    std::lock_guard<std::mutex> one(shared->createLock);
    int old = shared->serverId.load();
    if (old > 0) shared->links->TradeEnd(old);
    int id = shared->links->TradeCreate(kind, table.empty() ? nullptr : table.data(), (int)table.size(), 0);
    // The result is stored even when creation failed. Such an id of 0 or less is not ended by the
    // next creation, which ends only ids above 0.
    shared->serverId.store(id);
  });
}

void CDlg_Login::StartMarketCreation() {
  std::shared_ptr<Shared> shared = m_shared;
  std::vector<CKRRADorivuServerInfo> tables[KR_MARKET_SECTIONS] = {m_marketTables[0], m_marketTables[1],
                                                                   m_marketTables[2]};
  // The markets are created one after another on a single thread. A table whose first row lacks an
  // address or a port is passed over.
  StartCreation([shared, tables]() mutable {
    for (int i = 0; i < KR_MARKET_SECTIONS; ++i) {
      std::vector<CKRRADorivuServerInfo>& t = tables[i];
      if (t.empty() || t[0].szAddress[0] == '\0' || t[0].nPort == 0) continue;
      // A site that cannot be reached now is kept: the main frame makes its server again later.
      if (shared->links->MarketCreate(kKrMarketKinds[i], t.data(), (int)t.size(), 0) <= 0)
        KrKeepMissingMarketSite(kKrMarketKinds[i], t.data(), (int)t.size());
    }
  });
}

// A speed answer: the head is the data layer's registered copy, read here and never freed.
LRESULT CDlg_Login::OnSpeedAns(WPARAM w, LPARAM) {
  if (w == 0) return 1;
  __KR_AnsHead_Normal head;
  memcpy(&head, reinterpret_cast<const void*>(w), sizeof head);
  const BOOL market = head.nFunNo == 31012;
  // Each side takes one answer only: a second one, or one for another function, is dropped here.
  // The flag is set before the test functions are called again further down, otherwise they would
  // start the same test anew.
  if (market ? m_bMarketSpeedDone : (head.nFunNo != 41000 || m_bTradeSpeedDone)) return 1;
  if (market)
    m_bMarketSpeedDone = TRUE;
  else
    m_bTradeSpeedDone = TRUE;
  // An answer with an error still ends this side's test: the servers are made in configured order.
  char* rows = nullptr;
  int count = 0;
  if (head.nResult == 0) {
    if (market)
      m_links->MarketSpeedRows(reinterpret_cast<char*>(&head), rows, count);
    else
      m_links->TradeSpeedRows(reinterpret_cast<char*>(&head), rows, count);
  }
  if (rows != nullptr && count > 0) {
    const KR_struSiteRecord* first = reinterpret_cast<const KR_struSiteRecord*>(rows);
    if (market && !m_marketTables[2].empty()) {
      CKRRADorivuServerInfo answered;
      memcpy(&answered, first, sizeof answered);
      KrSwapAnsweredFront(m_marketTables[2], answered);
    } else if (!market && !m_tradeTable.empty()) {
      CKRZIVeravServerInfo answered;
      memcpy(&answered, first, sizeof answered);
      KrSwapAnsweredFront(m_tradeTable, answered);
    }
  }
  // The rows were copied out above, so the buffer can go; when no rows were fetched it is still
  // nullptr, which delete[] accepts.
  delete[] rows;
  if (market) {
    if (SpeedTestMarket() == -1) StartMarketCreation();
  } else {
    if (SpeedTestTrade() == -1) StartTradeCreation();
  }
  return 1;
}

// ---- trade-type menu and kind change

void CDlg_Login::ToggleTradeMenu() {
  // While the menu counts as open, another press only clears the flag, so the next one shows the
  // menu again.
  if (m_bSiteMenuOpen) {
    m_bSiteMenuOpen = FALSE;
    return;
  }
  CEditEx* field = Edit(2902);
  CRect rc = field->GetRect();
  std::vector<std::pair<CString, int>> items = KrTradeMenuItems(m_siteLists);
  int width = items.empty() ? rc.Width() : rc.Width() - 6;
  CPoint pt(rc.CenterPoint().x - (items.empty() ? 1 : 3), rc.bottom - 1);
  ClientToScreen(&pt);
  CMenuEx* menu = new CMenuEx("宋体", 12, 0);
  if (menu->ShowAt(width, this, KR_WM_LOGIN_TRADE_MENU, pt.x, pt.y) != 0) {
    delete menu;
    return;
  }
  for (const auto& it : items) menu->AddMenuItem(it.first, static_cast<UINT>(it.second));
  m_bSiteMenuOpen = TRUE;
}

LRESULT CDlg_Login::OnTradeTypeMenu(WPARAM code, LPARAM l) {
  KR_MenuSelection* sel = reinterpret_cast<KR_MenuSelection*>(l);
  // The id is taken out first because the selection is freed for every notice, including those
  // that are not a click.
  int kind = sel != nullptr ? sel->nId : 0;
  delete sel;
  if (code != KR_SKIN_CLICKED) return 0;
  SelectTradeKind(kind);
  return 0;
}

void CDlg_Login::SelectTradeKind(int kind) {
  const KrSiteList* list = KrFirstListOf(m_siteLists, kind);
  if (list == nullptr) return;
  m_strTradeType = KrMainNameOf(*list);
  if (Edit(2902) != nullptr) {
    Edit(2902)->SetText(m_strTradeType);
    Edit(2902)->ResetDrop();
    Edit(2902)->BeginEdit(1111, FALSE);
  }
  m_bSiteMenuOpen = FALSE;
  // Posted rather than called, so the switch runs only after the menu handling has returned.
  PostMessage(KR_WM_LOGIN_SWITCH_KIND, static_cast<WPARAM>(kind), 0);
}

LRESULT CDlg_Login::OnSwitchTradeKind(WPARAM w, LPARAM) {
  SwitchTradeKind(static_cast<int>(w));
  return 0;
}

// Choosing the present kind again does nothing. The new table goes into place before creation
// starts, because StartTradeCreation copies the table and the kind as they are at that moment.
void CDlg_Login::SwitchTradeKind(int kind) {
  if (kind == m_nTradeKind) return;
  LockInputs(TRUE);
  const KrSiteList* list = KrFirstListOf(m_siteLists, kind);
  if (list != nullptr) {
    m_tradeTable = KrTradeTable(*list, KR_TABLE_SITENAME_NOKIND);
    m_nTradeKind = kind;
    m_bKindChosen = TRUE;
    // Until the new server is stored, serverId still holds the old id. Remembering it lets
    // ShowLinkState refuse to set m_bReady for the old server, so no login goes out over the
    // previous kind's link.
    m_nPrevServerId = m_shared->serverId.load();
    m_bReady = FALSE;
    if (SpeedTestTrade() == -1) StartTradeCreation();
  }
  LockInputs(FALSE);
}

// ---- link state

void CDlg_Login::RefreshTradeServerId() {
  CKRZIVeravServerAccountInfo* infos = nullptr;
  int count = 0;
  if (m_links->TradeAccounts(infos, count) == 0 && infos != nullptr) {
    for (int i = 0; i < count; ++i)
      if (infos[i].nKind == m_nTradeKind) {
        m_shared->serverId.store(infos[i].nServerId);
        break;
      }
  }
  KR_ZIVeravFreeAccountInfo(infos, count);
}

void CDlg_Login::ShowLinkState() {
  m_nLinkState = 0;
  int id = m_shared->serverId.load();
  int r = m_links->TradeState(id, m_nLinkState);
  // A failed query and the states 0 and 5 show red, 1 shows the normal picture and any other state
  // yellow. Only state 1 can make the dialog ready.
  if (r == -1 || m_nLinkState == 0 || m_nLinkState == 5) {
    SetLinkImage("Login_Status_Red.png");
  } else if (m_nLinkState == 1) {
    SetLinkImage("Login_Status.png");
    if (!m_bReady && id != m_nPrevServerId) m_bReady = TRUE;
  } else {
    SetLinkImage("Login_Status_Yel.png");
  }
}

void CDlg_Login::OnTimer(UINT_PTR nId) {
  if (nId == KR_LOGIN_LINK_TIMER) {
    // The flag keeps a tick that arrives during the work below from starting it a second time.
    if (m_bTimerBusy) return;
    m_bTimerBusy = TRUE;
    // The id is refreshed first, as both the picture and the version request use it.
    RefreshTradeServerId();
    ShowLinkState();
    SendVersionReq();
    m_bTimerBusy = FALSE;
    return;
  }
  if (nId == KR_LOGIN_TIMEOUT_TIMER) {
    if (m_bTimerBusy) return;
    // The time-out ends one login attempt, so its timer is stopped together with the animation
    // before the inputs are opened again.
    m_timers->Stop(m_hWnd, KR_LOGIN_TIMEOUT_TIMER);
    StopLoginWait();
    LockInputs(FALSE);
    SetStatus("登录超时,请重新登录!");
    return;
  }
  CLoginDlgBase::OnTimer(nId);
}

// ---- site dialog

void CDlg_Login::ShowSiteDialog() {
  // The site dialog gets pointers into m_siteLists and m_marketEntries. ReloadServerConfig
  // replaces those vectors, so it runs only after DoModal has returned.
  KrSiteListKinds().nTradeKind = m_nTradeKind;
  KR_Site_Dlg dlg(m_links, this);
  dlg.SetAccountKind(m_nTradeKind);
  const KrSiteList* list = KrFirstListOf(m_siteLists, m_nTradeKind);
  if (list != nullptr) dlg.SetTradeSites((int)list->entries.size(), list->entries.data());
  const std::vector<KR_struSiteEntry>& option = m_marketEntries[2];
  const std::vector<KR_struSiteEntry>& stock = m_marketEntries[0];
  dlg.SetOptionMarketSites((int)option.size(), option.data());
  dlg.SetStockMarketSites((int)stock.size(), stock.data());
  if (dlg.DoModal() == IDOK) ReloadServerConfig();
}

void CDlg_Login::ReloadServerConfig() {
  if (m_nSetSite == 0 || m_strIniPath.IsEmpty()) return;
  CKR_IniFile ini(m_strIniPath);
  std::vector<KR_struSiteRecord> market, trade;
  ReadSiteFiles(market, trade);
  std::vector<KrSiteList> kept;
  // The present kind's old list is dropped before the files are read again; left in place, it
  // would be found by KrFirstListOf ahead of the new one.
  for (KrSiteList& l : m_siteLists)
    if (l.nKind != m_nTradeKind) kept.push_back(std::move(l));
  m_siteLists = std::move(kept);
  for (LPCSTR s : kKrTradeSections)
    KrReadTradeSiteIni(ini, s, trade.empty() ? nullptr : trade.data(), (int)trade.size(), m_siteLists);
  for (int i = 0; i < KR_MARKET_SECTIONS; ++i) {
    m_marketEntries[i] = KrReadMarketSiteIni(ini, i, market.empty() ? nullptr : market.data(), (int)market.size());
    m_marketTables[i] = KrMarketTable(m_marketEntries[i], TRUE);
  }
}
