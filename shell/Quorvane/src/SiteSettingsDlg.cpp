// The site settings dialog: pages of trade and market sites, speed tests, connecting, adding, editing,
// deleting, and the save into UserConfig.ini and the site files.
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <memory>
#include <thread>

#include "KrLoginRules.h"
#include "KrPath.h"
#include "KrShellFiles.h"
#include "KrSiteDlg.h"
#include "KrWindowHub.h"

namespace {

void CopyText(char* dst, const char* src, size_t srcSize) {
  // At most 19 characters and a NUL, from a field that need not be terminated.
  size_t n = strnlen(src, srcSize < 19 ? srcSize : 19);
  memcpy(dst, src, n);
  dst[n] = '\0';
}

const char* const kPageWindowTexts[KR_SITE_PAGES] = {"行情站点信息", "现货", "交易信息"};
const UINT kPageWindowIds[KR_SITE_PAGES] = {32011, 32012, 32012};
const UINT kListIds[KR_SITE_PAGES] = {1000, 1000, 1001};

KRLISTCTRL_HEAD Column(const char* title, int code, int offset, int length, int width, int sort) {
  KRLISTCTRL_HEAD h;
  memset(&h, 0, sizeof h);
  strncpy(h.szTitle, title, sizeof h.szTitle - 1);
  h.nFormat = code;
  h.nOffset = offset;
  h.nLength = length;
  h.nWidth = width;
  h.nSortKind = sort;
  h.nAlign = 2;
  return h;
}

std::atomic<int> g_siteJobs{0};

// What a connection job needs, by value: the links, the server to end first, the server to make, and the
// dialog to tell (none for the saves of "确定", whose dialog is gone by then).
struct SiteConnectJob {
  CKR_LoginLinks* links = nullptr;
  HWND dialog = nullptr;
  int page = 0;
  unsigned ticket = 0;
  bool trade = false;
  int kind = 0;
  int oldServer = 0;
  int preferred = 0;
  std::vector<KR_struSiteRecord> rows;
};

// Ends the old server and makes the new one on a thread of its own: making a server connects, which waits
// up to the socket's time-out for a silent host, and the dialog's thread never waits for it. The result goes
// back to the dialog's thread as KR_WM_SITE_CONNECTED (wParam the ticket, lParam the new server or <= 0).
void RunSiteJob(std::unique_ptr<SiteConnectJob> job) {
  ++g_siteJobs;
  std::thread([job = std::shared_ptr<SiteConnectJob>(std::move(job))]() {
    SiteConnectJob& j = *job;
    int made = 0;
    if (j.trade) {
      if (j.oldServer > 0) j.links->TradeEnd(j.oldServer);
      std::vector<CKRZIVeravServerInfo> entries(j.rows.size());
      for (size_t i = 0; i < j.rows.size(); ++i) memcpy(&entries[i], &j.rows[i], sizeof entries[i]);
      made = j.links->TradeCreate(j.kind, entries.data(), static_cast<int>(entries.size()), j.preferred);
    } else {
      if (j.oldServer > 0) j.links->MarketEnd(j.oldServer);
      std::vector<CKRRADorivuServerInfo> entries(j.rows.size());
      for (size_t i = 0; i < j.rows.size(); ++i) memcpy(&entries[i], &j.rows[i], sizeof entries[i]);
      made = j.links->MarketCreate(j.kind, entries.data(), static_cast<int>(entries.size()), j.preferred);
    }
    if (j.dialog != nullptr) ::PostMessageA(j.dialog, KR_WM_SITE_CONNECTED, j.ticket, made);
    --g_siteJobs;
  }).detach();
}

// A speed test connects to every site in turn: it runs on a thread of its own too, and its answers reach the
// dialog as the data layer posts them (KR_WM_SITE_SPEED_ANSWER, to the window the head names).
void RunSpeedJob(CKR_LoginLinks* links, bool trade, std::vector<KR_struSiteRecord> rows, __KR_ReqHead_Normal head) {
  ++g_siteJobs;
  std::thread([links, trade, rows, head]() mutable {
    if (trade) {
      std::vector<CKRZIVeravServerInfo> entries(rows.size());
      for (size_t i = 0; i < rows.size(); ++i) memcpy(&entries[i], &rows[i], sizeof entries[i]);
      links->TradeSpeed(entries.data(), static_cast<int>(entries.size()), reinterpret_cast<char*>(&head));
    } else {
      std::vector<CKRRADorivuServerInfo> entries(rows.size());
      for (size_t i = 0; i < rows.size(); ++i) memcpy(&entries[i], &rows[i], sizeof entries[i]);
      links->MarketSpeed(entries.data(), static_cast<int>(entries.size()), reinterpret_cast<char*>(&head));
    }
    --g_siteJobs;
  }).detach();
}

}  // namespace

int KR_Site_Dlg::ConnectJobsRunning() {
  return g_siteJobs.load();
}

int KrSiteSaveRow(int nRows) {
  if (nRows <= 0) return -1;
  // The C runtime's generator: state * 214013 + 2531011, the value bits 16..30 of the new state.
  unsigned int state = 0u * 214013u + 2531011u;
  int first = static_cast<int>((state >> 16) & 0x7fff);
  return first % nRows;
}

KR_struSiteRecord KrSiteRowFromEntry(const KR_struSiteEntry& e, int nKind) {
  KR_struSiteRecord r;
  memset(&r, 0, sizeof r);
  CopyText(r.szAddress, e.szAddress, sizeof e.szAddress);
  r.nPort = e.nPort;
  CopyText(r.szSiteName, e.szSiteName, sizeof e.szSiteName);
  CopyText(r.szSecond, e.szSecond, sizeof e.szSecond);
  r.nServerType = nKind;
  r.nGrade = -2;
  return r;
}

const char* KrTradePageCaption(int nKind) {
  switch (nKind) {
    case 10111:
      return "交易主站(股票)";
    case 10112:
      return "交易主站(信用)";
    case 10113:
      return "交易主站(期货)";
    case 10114:
      return "交易主站(期权)";
    default:
      return "";
  }
}

namespace {
const UINT_PTR kLinkWatchTimer = 41;  // the lists drawn again once a connected site's server links
}  // namespace

BEGIN_MESSAGE_MAP(KR_Site_Dlg, CKR_DialogExt)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(KR_WM_TAB_CLICKED, OnTabClicked)
ON_MESSAGE(KR_WM_SITE_SPEED_ANSWER, OnSpeedAns)
ON_MESSAGE(KR_WM_SITE_CONNECTED, OnConnected)
ON_WM_TIMER()
ON_BN_CLICKED(KR_IDC_SITES_SPEED, OnSpeedTest)
ON_BN_CLICKED(KR_IDC_SITES_CONNECT, OnConnect)
ON_BN_CLICKED(KR_IDC_SITES_ADD, OnAddSite)
ON_BN_CLICKED(KR_IDC_SITES_EDIT, OnEditSite)
ON_BN_CLICKED(KR_IDC_SITES_DELETE, OnDeleteSite)
END_MESSAGE_MAP()

KR_Site_Dlg::KR_Site_Dlg(CKR_LoginLinks* links, CWnd* pParent)
    : CKR_DialogExt(KR_IDD_SITES, pParent),
      m_links(links != nullptr ? links : CKR_LoginLinks::Default()),
      m_nShownPage(KR_SITE_PAGE_OPTION),
      m_nMarketKind(10213),
      m_nAccountKind(10114),
      m_nLastMarketTest(KR_SITE_PAGE_OPTION),
      m_bFirstOptionTest(TRUE),
      m_bListsMade(FALSE),
      m_nConnectTicket(0),
      m_bConnecting(FALSE) {
  for (int i = 0; i < KR_SITE_PAGES; ++i) {
    m_bPage[i] = i == KR_SITE_PAGE_TRADE;
    m_nConnected[i] = -1;
    m_nOutstanding[i] = 0;
    m_pPages[i] = nullptr;
  }
  CString folder;
  if (KR_OnGetConfigPath(folder) == 0 && !folder.IsEmpty()) {
    m_strConfigPath = folder;
    m_strIniPath = KrPathJoin((LPCSTR)folder, "UserConfig.ini").c_str();
    m_strMarketSitePath = KrPathJoin((LPCSTR)folder, "MarketSite.data").c_str();
  }
}

KR_Site_Dlg::~KR_Site_Dlg() {
  for (CWnd*& p : m_pPages) {
    if (p != nullptr && p->m_hWnd != nullptr) p->DestroyWindow();
    delete p;
    p = nullptr;
  }
}

void KR_Site_Dlg::SetTradeSites(int nCount, const KR_struSiteEntry* pEntries) {
  m_entries[KR_SITE_PAGE_TRADE].assign(pEntries, pEntries != nullptr && nCount > 0 ? pEntries + nCount : pEntries);
}
void KR_Site_Dlg::SetOptionMarketSites(int nCount, const KR_struSiteEntry* pEntries) {
  m_entries[KR_SITE_PAGE_OPTION].assign(pEntries, pEntries != nullptr && nCount > 0 ? pEntries + nCount : pEntries);
}
void KR_Site_Dlg::SetStockMarketSites(int nCount, const KR_struSiteEntry* pEntries) {
  m_entries[KR_SITE_PAGE_STOCK].assign(pEntries, pEntries != nullptr && nCount > 0 ? pEntries + nCount : pEntries);
}

int KR_Site_Dlg::PageKind(int nPage) const {
  if (nPage == KR_SITE_PAGE_OPTION) return 10213;
  if (nPage == KR_SITE_PAGE_STOCK) return 10211;
  return m_nAccountKind;
}

std::vector<KR_struSiteRecord> KR_Site_Dlg::Rows(int nPage) {
  std::vector<KR_struSiteRecord> v;
  char* records = nullptr;
  int count = 0;
  if (m_lists[nPage].m_hWnd != nullptr) m_lists[nPage].GetListDataPiont(records, count);
  if (records != nullptr && count > 0) {
    v.resize(static_cast<size_t>(count));
    memcpy(v.data(), records, v.size() * sizeof(KR_struSiteRecord));
  }
  return v;
}

void KR_Site_Dlg::SetRows(int nPage, const std::vector<KR_struSiteRecord>& rows) {
  std::vector<KR_struSiteRecord> copy = rows;
  m_lists[nPage].SetListDataPiont(copy.empty() ? nullptr : reinterpret_cast<char*>(copy.data()),
                                  static_cast<int>(copy.size()));
  m_lists[nPage].Invalidate();
}

int KR_Site_Dlg::SelectedRow(int nPage) {
  if (m_lists[nPage].m_hWnd == nullptr) return -1;
  int row = m_lists[nPage].GetNextItem(-1, LVNI_SELECTED);
  return row < static_cast<int>(Rows(nPage).size()) ? row : -1;
}

// ---- creation and layout

int KR_Site_Dlg::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_DialogExt::OnCreate(cs) == -1) return -1;
  if (!m_tabs.Create(CRect(0, 0, 400, 400), this)) return -1;
  if (!m_strIniPath.IsEmpty()) {
    CKR_IniFile ini(m_strIniPath);
    m_bPage[KR_SITE_PAGE_OPTION] = !ini.GetString("MarketServerOption", "IP").IsEmpty();
    m_bPage[KR_SITE_PAGE_STOCK] = !ini.GetString("MarketServerNormal", "IP").IsEmpty();
  }
  CString cls = AfxRegisterWndClass(0);
  for (int page : {KR_SITE_PAGE_OPTION, KR_SITE_PAGE_TRADE, KR_SITE_PAGE_STOCK}) {
    if (!m_bPage[page]) continue;
    CWnd* w = page == KR_SITE_PAGE_TRADE ? static_cast<CWnd*>(new CKR_Trade_Wnd) : new CKR_Market_Wnd;
    m_pPages[page] = w;
    if (!w->Create(cls, kPageWindowTexts[page], WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                   CRect(0, 0, 1000, 400), &m_tabs, kPageWindowIds[page]))
      return -1;
  }
  if (m_bPage[KR_SITE_PAGE_OPTION]) m_tabs.AddPage(m_pPages[KR_SITE_PAGE_OPTION], "期权行情");
  if (m_bPage[KR_SITE_PAGE_STOCK]) m_tabs.AddPage(m_pPages[KR_SITE_PAGE_STOCK], "现货行情");
  m_tabs.AddPage(m_pPages[KR_SITE_PAGE_TRADE], KrTradePageCaption(m_nAccountKind));
  m_tabs.SetActivePage(0);
  m_tabs.Relayout();

  m_heads[0] = Column("主站名称", 31005, 24, 20, 80, 31005);
  m_heads[1] = Column("网络延时", 31004, 72, 4, 80, 31004);
  m_heads[2] = Column("主站负载", 31004, 76, 4, 130, 31004);
  m_heads[3] = Column("状态", KR_CELL_SPEED_GRADE, 120, 4, 90, 31004);
  m_heads[4] = Column("当前连接", KR_CELL_CONNECTED, 120, 4, 90, KR_CELL_CONNECTED);
  for (int page : {KR_SITE_PAGE_OPTION, KR_SITE_PAGE_TRADE, KR_SITE_PAGE_STOCK}) {
    CKR_ListTypeEx& list = m_lists[page];
    if (!list.Create(WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                     CRect(6, 60, 400, 300), this, kListIds[page]))
      return -1;
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    list.SetListBackColor(RGB(239, 239, 239), RGB(229, 221, 207));
    list.m_bTradeList = page == KR_SITE_PAGE_TRADE ? 1 : 0;
    list.SetHeadDef(m_heads, 5, sizeof(KR_struSiteRecord), 0);
  }
  m_bListsMade = TRUE;
  if (m_bPage[KR_SITE_PAGE_OPTION])
    ShowPage(KR_SITE_PAGE_OPTION);
  else if (m_bPage[KR_SITE_PAGE_STOCK])
    ShowPage(KR_SITE_PAGE_STOCK);
  else
    ShowPage(KR_SITE_PAGE_TRADE);
  return 0;
}

BOOL KR_Site_Dlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  SetWindowText("站点设置");
  FillLists();
  RefreshConnectedRow(KR_SITE_PAGE_OPTION);
  RefreshConnectedRow(KR_SITE_PAGE_STOCK);
  CRect rc;
  GetClientRect(&rc);
  if (m_bListsMade) {
    m_tabs.MoveWindow(1, 0, rc.Width() - 12, 19);
    for (CKR_ListTypeEx& l : m_lists) l.MoveWindow(6, 60, rc.Width() - 12, rc.Height() - 110);
  }
  return TRUE;
}

void KR_Site_Dlg::FillLists() {
  for (int page = 0; page < KR_SITE_PAGES; ++page) {
    std::vector<KR_struSiteRecord> rows;
    for (const KR_struSiteEntry& e : m_entries[page]) {
      int kind = page == KR_SITE_PAGE_TRADE ? (e.nKind >= 10111 && e.nKind <= 10114 ? e.nKind : 0) : PageKind(page);
      rows.push_back(KrSiteRowFromEntry(e, kind));
    }
    if (m_lists[page].m_hWnd != nullptr) SetRows(page, rows);
  }
}

void KR_Site_Dlg::OnWindowPosChanged(WINDOWPOS* pos) {
  CKR_DialogExt::OnWindowPosChanged(pos);
  if (!m_bListsMade || m_tabs.m_hWnd == nullptr) return;
  CRect rc;
  GetClientRect(&rc);
  m_tabs.MoveWindow(1, 0, rc.Width() - 12, 19);
  for (CKR_ListTypeEx& l : m_lists)
    if (l.m_hWnd != nullptr) l.MoveWindow(6, 60, rc.Width() - 12, rc.Height() - 110);
}

void KR_Site_Dlg::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
  CBitmap* old = mem.SelectObject(&bmp);
  mem.FillSolidRect(&rc, RGB(235, 235, 235));
  CPen pen(PS_SOLID, 1, RGB(192, 192, 192));
  CPen* oldPen = mem.SelectObject(&pen);
  for (int y : {59, static_cast<int>(rc.Height()) - 50}) {
    mem.MoveTo(rc.left, y);
    mem.LineTo(rc.right - 2, y);
  }
  mem.SelectObject(oldPen);
  dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

void KR_Site_Dlg::ShowPage(int nPage) {
  for (int i = 0; i < KR_SITE_PAGES; ++i)
    if (m_lists[i].m_hWnd != nullptr) m_lists[i].ShowWindow(i == nPage ? SW_SHOW : SW_HIDE);
  m_nShownPage = nPage;
  if (nPage == KR_SITE_PAGE_OPTION) m_nMarketKind = 10213;
  if (nPage == KR_SITE_PAGE_STOCK) m_nMarketKind = 10211;
  KrSiteListKinds().nMarketKind = m_nMarketKind;
  KrSiteListKinds().nTradeKind = m_nAccountKind;
}

LRESULT KR_Site_Dlg::OnTabClicked(WPARAM w, LPARAM) {
  const BOOL option = m_bPage[KR_SITE_PAGE_OPTION], stock = m_bPage[KR_SITE_PAGE_STOCK];
  int page = KR_SITE_PAGE_TRADE;
  if (w == 0)
    page = option ? KR_SITE_PAGE_OPTION : (stock ? KR_SITE_PAGE_STOCK : KR_SITE_PAGE_TRADE);
  else if (w == 1)
    page = option && stock ? KR_SITE_PAGE_STOCK : KR_SITE_PAGE_TRADE;
  ShowPage(page);
  return 0;
}

// ---- servers of the data layers

// The first server of the page's kind (in any state, or only a connected one); 0 when there is none.
// pState gets the state of the server returned; a failed state query gives -1 and stops the search.
int KR_Site_Dlg::FirstServerOfKind(int nPage, BOOL bConnectedOnly, int* pState) {
  const int kind = PageKind(nPage);
  int found = 0;
  if (pState != nullptr) *pState = 0;
  if (nPage == KR_SITE_PAGE_TRADE) {
    CKRZIVeravServerAccountInfo* list = nullptr;
    int count = 0;
    if (m_links->TradeAccounts(list, count) == 0 && list != nullptr)
      for (int i = 0; i < count && found == 0; ++i) {
        if (list[i].nKind != kind) continue;
        if (!bConnectedOnly) {
          found = list[i].nServerId;
          break;
        }
        int state = 0;
        if (m_links->TradeState(list[i].nServerId, state) == -1) {
          found = -1;
        } else if (state == 1) {
          found = list[i].nServerId;
        }
      }
    KR_ZIVeravFreeAccountInfo(list, count);
  } else {
    CKRRADorivuServerAccountInfo* list = nullptr;
    int count = 0;
    if (m_links->MarketAccounts(list, count) == 0 && list != nullptr)
      for (int i = 0; i < count && found == 0; ++i) {
        if (list[i].nType != kind || list[i].nHandle <= 0) continue;
        if (!bConnectedOnly) {
          found = list[i].nHandle;
          break;
        }
        int state = 0;
        if (m_links->MarketState(list[i].nHandle, state) == -1) {
          found = -1;
        } else if (state == 1) {
          found = list[i].nHandle;
        }
      }
    delete[] list;
  }
  if (pState != nullptr) *pState = found == -1 ? -1 : 0;
  return found == -1 ? 0 : found;
}

void KR_Site_Dlg::RefreshConnectedRow(int nPage) {
  int failed = 0;
  int server = FirstServerOfKind(nPage, TRUE, &failed);
  if (failed == -1) return;  // the state could not be read: keep what is known
  if (server == 0) {
    m_nConnected[nPage] = -1;
    return;
  }
  char address[20];
  int port = 0;
  if (nPage == KR_SITE_PAGE_TRADE) {
    CKRZIVeravServerInfo e;
    if (m_links->TradeLink(server, e) != 0) return;
    memcpy(address, e.szAddress, 20);
    port = e.nPort;
  } else {
    CKRRADorivuServerInfo e;
    if (m_links->MarketLink(server, e) != 0) return;
    memcpy(address, e.szAddress, 20);
    port = e.nPort;
  }
  std::vector<KR_struSiteRecord> rows = Rows(nPage);
  for (size_t i = 0; i < rows.size(); ++i)
    if (memcmp(rows[i].szAddress, address, 20) == 0 && rows[i].nPort == port) {
      m_nConnected[nPage] = static_cast<int>(i);
      return;
    }
}

void KR_Site_Dlg::ConnectRow(int nPage, int nRow) {
  if (m_bConnecting) return;  // one connection at a time: a second press waits for the first
  std::vector<KR_struSiteRecord> rows = Rows(nPage);
  if (nRow < 0 || nRow >= static_cast<int>(rows.size())) return;
  const BOOL trade = nPage == KR_SITE_PAGE_TRADE;
  if (!trade && nRow == m_nConnected[nPage]) return;
  std::unique_ptr<SiteConnectJob> job(new SiteConnectJob);
  job->links = m_links;
  job->dialog = m_hWnd;
  job->page = nPage;
  job->ticket = ++m_nConnectTicket;
  m_nConnectPage = nPage;
  job->trade = trade != FALSE;
  job->kind = PageKind(nPage);
  job->oldServer = FirstServerOfKind(nPage, FALSE, nullptr);
  job->preferred = nRow;
  job->rows = rows;
  m_nConnected[nPage] = nRow;
  ShowConnecting(TRUE);
  RunSiteJob(std::move(job));
  m_lists[nPage].Invalidate();
}

// While a connection is being made the dialog says so on the connect button and takes no second connect,
// edit, delete or "确定" (which would make a server of the same kind beside the one under way).
void KR_Site_Dlg::ShowConnecting(BOOL connecting) {
  m_bConnecting = connecting;
  if (CWnd* b = GetDlgItem(KR_IDC_SITES_CONNECT)) b->SetWindowText(connecting ? "正在连接..." : "连接");
  for (UINT id : {static_cast<UINT>(KR_IDC_SITES_CONNECT), static_cast<UINT>(KR_IDC_SITES_EDIT),
                  static_cast<UINT>(KR_IDC_SITES_DELETE), static_cast<UINT>(IDOK)})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(connecting ? FALSE : TRUE);
}

// The connection job is done: the lists show the server that runs now.
LRESULT KR_Site_Dlg::OnConnected(WPARAM ticket, LPARAM) {
  if (static_cast<unsigned>(ticket) != m_nConnectTicket) return 0;
  ShowConnecting(FALSE);
  for (CKR_ListTypeEx& l : m_lists)
    if (l.m_hWnd != nullptr) l.Invalidate();
  // The new server may link after the job is told done (a slow handshake): the lists are drawn again once it
  // has, so the connected site shows its mark without waiting for some other repaint.
  m_nLinkWatchTicks = 0;
  SetTimer(kLinkWatchTimer, 250, nullptr);
  return 1;
}

void KR_Site_Dlg::OnTimer(UINT_PTR nId) {
  if (nId != kLinkWatchTimer) {
    CKR_DialogExt::OnTimer(nId);
    return;
  }
  int state = 0;
  const bool linked = FirstServerOfKind(m_nConnectPage, TRUE, &state) != 0;
  if (!linked && ++m_nLinkWatchTicks < 40) return;  // ten seconds at the most
  KillTimer(kLinkWatchTimer);
  for (CKR_ListTypeEx& l : m_lists)
    if (l.m_hWnd != nullptr) l.Invalidate();
}

// ---- buttons

void KR_Site_Dlg::OnSpeedTest() {
  const int page = m_nShownPage;
  std::vector<KR_struSiteRecord> rows = Rows(page);
  if (rows.empty()) return;
  if (page == KR_SITE_PAGE_OPTION) {
    // A second test waits for the answers of the first that are still missing.
    if (!m_bFirstOptionTest && m_nOutstanding[page] > 0) return;
    m_bFirstOptionTest = FALSE;
  }
  m_nOutstanding[page] = static_cast<int>(rows.size());
  const BOOL trade = page == KR_SITE_PAGE_TRADE;
  __KR_ReqHead_Normal head = KrSpeedHead(trade ? 41000 : 31012, static_cast<int>(rows.size()), m_hWnd);
  head.nHeadSize = 0;
  if (!trade) m_nLastMarketTest = page;
  RunSpeedJob(m_links, trade != FALSE, rows, head);
}

void KR_Site_Dlg::ApplySpeedRows(int nPage, const char* rows, int count) {
  if (m_nOutstanding[nPage] > 0) --m_nOutstanding[nPage];
  if (rows == nullptr || count <= 0) return;
  KR_struSiteRecord answered;
  memcpy(&answered, rows, sizeof answered);
  std::vector<KR_struSiteRecord> list = Rows(nPage);
  BOOL changed = FALSE;
  for (KR_struSiteRecord& r : list)
    if (memcmp(r.szAddress, answered.szAddress, 20) == 0 && memcmp(r.szSiteName, answered.szSiteName, 20) == 0 &&
        r.nPort == answered.nPort) {
      r = answered;
      changed = TRUE;
    }
  if (changed) SetRows(nPage, list);
}

// A speed answer: the head is the data layer's copy, read here and never freed.
LRESULT KR_Site_Dlg::OnSpeedAns(WPARAM w, LPARAM) {
  if (w == 0) return 1;
  __KR_AnsHead_Normal head;
  memcpy(&head, reinterpret_cast<const void*>(w), sizeof head);
  if (head.nFunNo != 31012 && head.nFunNo != 41000) return 1;
  const BOOL trade = head.nFunNo == 41000;
  if (head.nResult != 0) {
    // An answer all the same: the test it belongs to waits for one fewer.
    int page = trade ? KR_SITE_PAGE_TRADE : m_nLastMarketTest;
    if (m_nOutstanding[page] > 0) --m_nOutstanding[page];
    CString text(head.szResult, static_cast<int>(strnlen(head.szResult, sizeof head.szResult)));
    MessageBox(text, trade ? "交易测速" : "行情测速", MB_OK);
    return 1;
  }
  char* rows = nullptr;
  int count = 0;
  if (trade) {
    m_links->TradeSpeedRows(reinterpret_cast<char*>(&head), rows, count);
    ApplySpeedRows(KR_SITE_PAGE_TRADE, rows, count);
  } else {
    m_links->MarketSpeedRows(reinterpret_cast<char*>(&head), rows, count);
    // The answer belongs to the list whose kind its row carries; else to the page tested last.
    int page = m_nLastMarketTest;
    if (rows != nullptr && count > 0) {
      int kind = reinterpret_cast<const KR_struSiteRecord*>(rows)->nServerType;
      if (kind == 10213) page = KR_SITE_PAGE_OPTION;
      if (kind == 10211) page = KR_SITE_PAGE_STOCK;
    }
    ApplySpeedRows(page, rows, count);
  }
  delete[] rows;
  return 1;
}

void KR_Site_Dlg::OnConnect() {
  ConnectRow(m_nShownPage, SelectedRow(m_nShownPage));
}

void KR_Site_Dlg::OnAddSite() {
  const int page = m_nShownPage;
  KR_SetSite_Dlg dlg;
  dlg.m_nEdit = 0;
  dlg.m_nPageKind = page;
  if (dlg.DoModal() != IDOK) return;
  const KR_SetSiteResult& r = KrSetSiteResult();
  std::vector<KR_struSiteRecord> rows = Rows(page);
  for (const KR_struSiteRecord& row : rows)
    if (r.strAddress == CString(row.szAddress, static_cast<int>(strnlen(row.szAddress, 20))) &&
        row.nPort == r.nPort) {
      MessageBox("该站点地址已添加,无需重复添加", "提示", MB_OK);
      return;
    }
  KR_struSiteRecord add;
  memset(&add, 0, sizeof add);
  CopyText(add.szAddress, r.strAddress, static_cast<size_t>(r.strAddress.GetLength()));
  add.nPort = r.nPort;
  CopyText(add.szSiteName, r.strSiteName, static_cast<size_t>(r.strSiteName.GetLength()));
  add.nServerType = PageKind(page);
  add.nGrade = -2;
  rows.push_back(add);
  SetRows(page, rows);
}

void KR_Site_Dlg::OnEditSite() {
  if (m_bConnecting) return;
  const int page = m_nShownPage;
  int row = SelectedRow(page);
  if (row < 0) return;
  std::vector<KR_struSiteRecord> rows = Rows(page);
  KR_SetSite_Dlg dlg;
  dlg.m_nEdit = 1;
  dlg.m_nPageKind = page;
  dlg.m_record = rows[static_cast<size_t>(row)];
  if (dlg.DoModal() != IDOK) return;
  const KR_SetSiteResult& r = KrSetSiteResult();
  KR_struSiteRecord& e = rows[static_cast<size_t>(row)];
  memset(e.szAddress, 0, sizeof e.szAddress);
  CopyText(e.szAddress, r.strAddress, static_cast<size_t>(r.strAddress.GetLength()));
  e.nPort = r.nPort;
  memset(e.szSiteName, 0, sizeof e.szSiteName);
  CopyText(e.szSiteName, r.strSiteName, static_cast<size_t>(r.strSiteName.GetLength()));
  e.nGrade = -2;
  SetRows(page, rows);
  m_lists[page].SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The edited site is connected at once; a market row already connected is connected anew.
  if (page != KR_SITE_PAGE_TRADE && m_nConnected[page] == row) m_nConnected[page] = -1;
  ConnectRow(page, row);
}

void KR_Site_Dlg::OnDeleteSite() {
  if (m_bConnecting) return;
  const int page = m_nShownPage;
  RefreshConnectedRow(page);
  int row = SelectedRow(page);
  if (row >= 0 && row == m_nConnected[page]) {
    MessageBox("该站点正在连接，不可删除", "提示", MB_OK | MB_ICONSTOP);
    return;
  }
  if (row < 0) return;
  if (MessageBox("请确认是否删除该站点", "提示", MB_OKCANCEL) != IDOK) return;
  std::vector<KR_struSiteRecord> rows = Rows(page);
  rows.erase(rows.begin() + row);
  if (m_nConnected[page] > row) --m_nConnected[page];
  SetRows(page, rows);
}

// ---- saving

void KR_Site_Dlg::WriteSection(int nPage, const KR_struSiteRecord* pRow) {
  CKR_IniFile ini(m_strIniPath);
  CString section;
  if (nPage == KR_SITE_PAGE_OPTION) {
    section = "MarketServerOption";
  } else if (nPage == KR_SITE_PAGE_STOCK) {
    section = "MarketServerNormal";
  } else {
    const char* type = KrTypeOfTradeKind(m_nAccountKind);
    for (LPCSTR s : kKrTradeSections)
      if (type != nullptr && type[0] != '\0' && ini.GetString(s, "Type") == type) {
        section = s;
        break;
      }
  }
  if (section.IsEmpty()) return;  // no section of this kind: nothing is written
  CString port;
  if (pRow != nullptr) port.Format("%d", pRow->nPort);
  BOOL written =
      ini.WriteString(section, "IP",
                      pRow != nullptr ? CString(pRow->szAddress, static_cast<int>(strnlen(pRow->szAddress, 20))) : "");
  written = ini.WriteString(section, "Port", port) && written;
  written = ini.WriteString(section, "SiteName",
                            pRow != nullptr ? CString(pRow->szSiteName, static_cast<int>(strnlen(pRow->szSiteName, 20)))
                                            : "") &&
            written;
  if (!written) NoteUnsaved(ini.GetPath());
}

void KR_Site_Dlg::NoteUnsaved(const CString& path) {
  for (const CString& p : m_unsaved)
    if (p == path) return;
  m_unsaved.push_back(path);
}

void KR_Site_Dlg::SaveSites(int nPage) {
  if (m_strConfigPath.IsEmpty()) return;
  std::vector<KR_struSiteRecord> rows = Rows(nPage);
  const int kind = PageKind(nPage);
  int chosen = -1;
  if (!rows.empty()) {
    if (FirstServerOfKind(nPage, FALSE, nullptr) > 0) {
      chosen = m_nConnected[nPage] >= 0 && m_nConnected[nPage] < static_cast<int>(rows.size()) ? m_nConnected[nPage] : 0;
    } else {
      chosen = KrSiteSaveRow(static_cast<int>(rows.size()));
      // The server is made by a job: the dialog closes at once, and nobody waits for the connection.
      std::unique_ptr<SiteConnectJob> job(new SiteConnectJob);
      job->links = m_links;
      job->page = nPage;
      job->trade = nPage == KR_SITE_PAGE_TRADE;
      job->kind = kind;
      job->preferred = chosen;
      job->rows = rows;
      RunSiteJob(std::move(job));
      m_nConnected[nPage] = chosen;
    }
  }
  WriteSection(nPage, chosen >= 0 ? &rows[static_cast<size_t>(chosen)] : nullptr);
  std::vector<KR_struSiteRecord> others;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (static_cast<int>(i) == chosen) continue;
    others.push_back(rows[i]);
    if (nPage != KR_SITE_PAGE_TRADE) others.back().nServerType = kind;
  }
  if (nPage == KR_SITE_PAGE_TRADE) {
    const char* file = nullptr;
    switch (m_nAccountKind) {
      case 10111:
        file = "TradeSiteNormal.data";
        break;
      case 10112:
        file = "TradeSiteCredit.data";
        break;
      case 10113:
        file = "TradeSiteFuture.data";
        break;
      case 10114:
        file = "TradeSiteOption.data";
        break;
      default:
        break;
    }
    const std::string path = file != nullptr ? KrPathJoin((LPCSTR)m_strConfigPath, file) : std::string();
    if (file != nullptr &&
        WriteTradeSiteFile(static_cast<int>(others.size()), others.empty() ? nullptr : others.data(), path.c_str()) != 0)
      NoteUnsaved(path.c_str());
  } else {
    m_savedMarket.insert(m_savedMarket.end(), others.begin(), others.end());
    if (WriteMarketSiteFile(static_cast<int>(m_savedMarket.size()), m_savedMarket.empty() ? nullptr : m_savedMarket.data(),
                            m_strMarketSitePath) != 0)
      NoteUnsaved(m_strMarketSitePath);
  }
}

void KR_Site_Dlg::OnOK() {
  if (m_bConnecting) return;  // the connection under way decides which server runs: "确定" waits for it
  if (!m_strConfigPath.IsEmpty()) {
    m_savedMarket.clear();
    m_unsaved.clear();
    for (int page : {KR_SITE_PAGE_OPTION, KR_SITE_PAGE_STOCK})
      if (m_bPage[page] && !Rows(page).empty()) SaveSites(page);
    // The market file is written also when no market row is left.
    if (WriteMarketSiteFile(static_cast<int>(m_savedMarket.size()), m_savedMarket.empty() ? nullptr : m_savedMarket.data(),
                            m_strMarketSitePath) != 0)
      NoteUnsaved(m_strMarketSitePath);
    SaveSites(KR_SITE_PAGE_TRADE);
    // The sites connected now stay; what could not be written (each failure is in the shell's log) is named.
    if (!m_unsaved.empty()) {
      CString text = "站点设置未能全部保存,以下文件保持原样:";
      for (const CString& p : m_unsaved) {
        text += "\n";
        text += p;
      }
      MessageBox(text, "提示", MB_OK | MB_ICONWARNING);
    }
  }
  CKR_DialogExt::OnOK();
}
