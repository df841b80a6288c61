// The multi-account login dialog: rows at opening, account choice, the connection jobs, the login pass
// and its answers, link states, deleting rows, saving the accounts and painting.
#include <winsock2.h>

#include "MultiLoginDlg.h"

#include <string.h>

#include <memory>

#include "KrAccountStore.h"
#include "KrPath.h"
#include "ToolBox.h"
#include "KrWindowHub.h"
#include "LoginBatchRes.h"

// Number of connection jobs still at work, one count for all dialog objects because workers can
// outlive the dialog that launched them. LaunchJob raises it on the dialog's thread and
// ConnJobProc lowers it on the worker, hence the atomic.
std::atomic<int> CDlg_Multi_Login::s_jobs{0};

namespace {

const COLORREF kText = RGB(45, 59, 68);
const COLORREF kOdd = RGB(246, 247, 251);
// Used both as the text of the default row's account cell and as the key looked up in m_sections;
// the default row gets a connection only when a section is found under this text.
const char* const kNormalSection = "普通账户";

// What a connection job works on: its own copy of the server list, and where to report the id.
struct ConnJob {
  // A window handle instead of an object pointer: posting to a window that is gone simply fails,
  // while a pointer to the dialog could dangle.
  HWND dialog;
  std::atomic<int>* running;  // the count of jobs still at work
  struct Item {
    // Comes from m_slots.Expect and travels back in wParam, where Arrived turns it into a row. A
    // row number would not do, since deleting a row moves the ones below it.
    unsigned ticket;
    int kind;
    // Connection to end before the new one is made; 0 means there is none.
    int oldId;
    // A copy, because m_servers is overwritten by the next account choice while the worker may
    // still be reading.
    std::vector<CKRZIVeravServerInfo> servers;
  };
  std::vector<Item> items;
};

// Each item: end the row's old connection, make the new one and hand its id to the dialog, which takes
// it only if the row still waits for it. The job never touches the dialog object.
UINT ConnJobProc(LPVOID param) {
  // Takes over the raw pointer handed to the thread, so the job is freed however the function is
  // left.
  std::unique_ptr<ConnJob> job(static_cast<ConnJob*>(param));
  for (ConnJob::Item& it : job->items) {
    if (it.oldId != 0) KR_ZIVeravEndServer(it.oldId);
    const int id = KR_ZIVeravCreateServer(it.kind, it.servers.empty() ? nullptr : it.servers.data(),
                                          static_cast<int>(it.servers.size()), -1);
    ::PostMessageA(job->dialog, KR_WM_MULTI_CONN_MADE, it.ticket, id);
  }
  // The counter's address is read out before the job that holds it is freed. The count drops last,
  // so a finished job has already released its memory when it stops being counted.
  std::atomic<int>* running = job->running;
  job.reset();
  --*running;
  return 0;
}

// Runs the job on its own worker thread, which owns it from then on.
void LaunchJob(std::unique_ptr<ConnJob> job, std::atomic<int>* running) {
  // The count goes up before the thread starts; otherwise a quick worker could lower it first and
  // leave it at -1 for a moment. If the thread cannot be started, the count is taken back and the
  // unique_ptr frees the job.
  job->running = running;
  ++*running;
  if (AfxBeginThread(ConnJobProc, job.get(), THREAD_PRIORITY_ABOVE_NORMAL) != nullptr)
    job.release();
  else
    --*running;
}

// Frees an account list with its nested arrays and nulls the caller's pointer, so a second call
// does nothing. Login rows are overwritten before they are freed, at 244 bytes a row: two rows
// wipe 488 bytes.
void ReleaseInfo(CKRZIVeravServerAccountInfo*& list, int count) {
  if (list == nullptr) return;
  for (int i = 0; i < count; ++i) {
    if (list[i].pLoginRows != nullptr)
      SecureZeroMemory(list[i].pLoginRows, static_cast<size_t>(list[i].nLoginCount) * 244);
    delete[] list[i].pLoginRows;
    delete[] list[i].pHolderRows;
    delete[] reinterpret_cast<char*>(list[i].pItems);
  }
  delete[] list;
  list = nullptr;
}

// Reads a fixed-width record field that may fill its whole width with no terminating zero: eight
// characters in a char[8] give eight, and the read stops there. A shorter value ends at its zero.
CString Field(const char* p, size_t width) {
  size_t n = strnlen(p, width);
  return CString(p, static_cast<int>(n));
}

}  // namespace

// Workers report by posted message, so OnConnMade runs on the dialog's own thread and the row
// table m_slots needs no lock.
BEGIN_MESSAGE_MAP(CDlg_Multi_Login, CKR_DialogExt)
ON_REGISTERED_MESSAGE(WM_XLISTCTRL_COMBO_SELECTION, OnComboSelection)
ON_REGISTERED_MESSAGE(WM_XLISTCTRL_EDIT_END, OnEditEnd)
ON_REGISTERED_MESSAGE(WM_XLISTCTRL_CHECKBOX_CLICKED, OnCheckbox)
ON_REGISTERED_MESSAGE(WM_XLISTCTRL_BUTTON_CLICKED, OnButtonClicked)
ON_MESSAGE(KR_WM_MULTI_LOGIN_ANS, OnMsgKRTradeLoginAns)
ON_MESSAGE(KR_WM_MULTI_CONN_MADE, OnConnMade)
ON_MESSAGE(KR_WM_MULTI_DELETE_ROW, OnMsgMenuDel)
ON_WM_TIMER()
ON_WM_HELPINFO()
ON_BN_CLICKED(IDC_MULTI_CHECKALL, OnBnClickedCheckAll)
ON_BN_CLICKED(IDC_MULTI_SAVE, OnBnClickedCheckSave)
ON_BN_CLICKED(IDC_MULTI_LOGIN, OnBnClickedButtonLogin)
ON_WM_CLOSE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CDlg_Multi_Login::CDlg_Multi_Login(CWnd* pParent)
    : CKR_DialogExt(IDD_MULTI_LOGIN, pParent),
      m_slots(KR_MULTI_ROWS),
      m_nTimerBusy(0),
      m_nFirstFileRow(0),
      m_nCurRow(-1),
      m_nPendingKind(0),
      m_nSave(0),
      m_rcList(0, 0, 0, 0),
      m_nSentLast(0) {
  // A folder that cannot be found leaves its paths empty. OnInitINI and OnInitLoginList test for
  // that and return early, so the dialog still opens, with fewer rows filled.
  CString folder;
  if (KR_OnGetConfigPath(folder) == 0) {
    m_strConfigFolder = folder;
    m_strIniPath = KrPathJoin(std::string(folder), "UserConfig.ini").c_str();
    m_strSitePath = KrPathJoin(std::string(folder), "TradeSite.data").c_str();
  }
  folder.Empty();
  if (KR_OnGetDataFilePath(folder) == 0) {
    m_strDataFolder = folder;
    m_strAccPath = KrPathJoin(std::string(folder), "MultiAccount.data").c_str();
  }
}

CDlg_Multi_Login::~CDlg_Multi_Login() {}

// The resource handle is shared state, so it is switched only while the dialog runs and put back
// afterwards, whatever the result.
INT_PTR CDlg_Multi_Login::DoModal() {
  HINSTANCE prev = AfxGetResourceHandle();
  AfxSetResourceHandle(AfxGetInstanceHandle());
  INT_PTR r = CKR_DialogExt::DoModal();
  AfxSetResourceHandle(prev);
  return r;
}

void CDlg_Multi_Login::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MULTI_LIST, m_list);
  DDX_Control(pDX, IDC_MULTI_LOGIN, m_btnLogin);
}

// Gives 0 while the list control has no window, so loops over the rows do nothing before DDX has
// attached it or after it is destroyed.
int CDlg_Multi_Login::Rows() const {
  return m_list.m_hWnd ? m_list.GetItemCount() : 0;
}

CString CDlg_Multi_Login::Text(int row, int col) const {
  return m_list.GetItemText(row, col);
}

// The order of the steps matters. The base call attaches m_list; OnInitINI fills m_sections, from
// which PrepareRows takes the account choices; OnInitUI_Data fills the top rows and sets
// m_nFirstFileRow; OnInitLoginList continues from that row and collects m_shownAccounts, which
// StartFileJob then connects.
BOOL CDlg_Multi_Login::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  m_btnLogin.LoadImage();
  OnInitINI();
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_TRACKSELECT | LVS_EX_FULLROWSELECT);
  m_list.EnableToolTips(TRUE);

  CRect lr;
  m_list.GetWindowRect(&lr);
  const int base = lr.Width() - 2 - ::GetSystemMetrics(SM_CXVSCROLL);
  struct Column {
    const char* title;
    int weight;
  } const columns[KR_COL_COUNT] = {{"  ", 3},     {"账户", 7},     {"账号类型", 7},  {"账号代码", 10}, {"密码", 8},
                                   {"营业部", 6}, {"连接状态", 6}, {"登录信息", 19}, {" ", 0}};
  // Each width is the weight times base / 64 in whole pixels: with a base of 640, weight 10 gives
  // 100 pixels and weight 7 gives 70. The last column has weight 0 and so starts with no width.
  for (int c = 0; c < KR_COL_COUNT; ++c)
    m_list.InsertColumn(c, columns[c].title, LVCFMT_CENTER, columns[c].weight * base / 64);
  m_list.GetXHeaderCtrl()->SetTextColor(kText);
  m_list.LoadColumnInfo("XListCtrl", "Columns");
  m_list.SetRowHeigt(21);

  CRect client;
  GetClientRect(&client);
  // The same area as the list gets on the next line, kept for the frame in OnPaint. In a client
  // area 600 high the list starts at 20 and is 510 high, so both end at 530; change the two
  // together.
  m_rcList = CRect(20, 20, client.Width() - 20, client.Height() - 70);
  m_list.MoveWindow(20, 20, client.Width() - 40, client.Height() - 90, TRUE);

  LARGE_INTEGER t0, t1, t2, t3;
  ::QueryPerformanceCounter(&t0);
  PrepareRows();
  ::QueryPerformanceCounter(&t1);
  // m_nSave mirrors the check box and is what SaveAccInfo reads, so the two are set together here
  // and wherever the box changes.
  m_nSave = 1;
  CheckDlgButton(IDC_MULTI_SAVE, BST_CHECKED);
  OnInitUI_Data();
  OnInitLoginList();
  CheckServerLinkStatus();
  ::QueryPerformanceCounter(&t2);
  // Started only after all rows are filled, because the job works out each row from its place in
  // m_shownAccounts.
  if (!m_shownAccounts.empty()) StartFileJob();
  SetTimer(KR_MULTI_TIMER_LINK, 2000, nullptr);
  SetCenterWindow();
  for (int r = 0; r < KR_MULTI_ROWS && r < m_list.GetItemCount(); ++r) {
    m_list.SetItemToolTipText(r, KR_COL_ACCOUNT, "请选择账户");
    m_list.SetItemToolTipText(r, KR_COL_TYPE, "请选择账号类型");
  }
  ::QueryPerformanceCounter(&t3);
  // Counter ticks become milliseconds through the frequency. The three values cover building the
  // rows, filling them with accounts and link states, and the remaining steps from the file job to
  // the tooltips.
  LARGE_INTEGER f;
  ::QueryPerformanceFrequency(&f);
  m_openMs[0] = double(t1.QuadPart - t0.QuadPart) * 1000.0 / double(f.QuadPart);
  m_openMs[1] = double(t2.QuadPart - t1.QuadPart) * 1000.0 / double(f.QuadPart);
  m_openMs[2] = double(t3.QuadPart - t2.QuadPart) * 1000.0 / double(f.QuadPart);
  return TRUE;
}

void CDlg_Multi_Login::OnSize(CRect) {
  SetCenterWindow();
}

// Without an ini path m_sections stays empty. The separate site file is read only when SetSite is
// not zero; otherwise the sections are built from the ini with an empty site list.
void CDlg_Multi_Login::OnInitINI() {
  if (m_strIniPath.IsEmpty()) return;
  CKR_IniFile ini(m_strIniPath);
  std::vector<KR_struSiteRecord> sites;
  if (ini.GetInt("SYSTEM", "SetSite") != 0) sites = KrReadMultiLoginSites(m_strSitePath, m_strConfigFolder);
  m_sections = KrBuildSiteSections(ini, sites);
}

// Builds KR_MULTI_ROWS empty rows with their check box, combo boxes and edit cells. Redrawing is
// off meanwhile, so the list is painted once at the end and not after every cell.
void CDlg_Multi_Login::PrepareRows() {
  UpdateData(TRUE);
  std::vector<CString> names = KrAccountChoices(m_sections), types = KrAccountTypes();
  CStringArray nameList, typeList;
  for (const CString& s : names) nameList.Add(s);
  for (const CString& s : types) typeList.Add(s);
  m_list.SetRedraw(FALSE);
  m_list.DeleteAllItems();
  for (int r = 0; r < KR_MULTI_ROWS; ++r) {
    const COLORREF bk = r % 2 == 0 ? RGB(255, 255, 255) : kOdd;
    m_list.InsertItem(r, "", kText, bk);  // every cell empty, in the row's colours
    // The initial state differs from a cleared box: MultiLoginReq passes over cleared rows only,
    // so an untouched row with full data is still logged in.
    m_list.SetCheckbox(r, KR_COL_CHECK, XLC_CHECK_INITIAL);
    m_list.SetComboBox(r, KR_COL_ACCOUNT, TRUE, &nameList, 5, 0, FALSE);
    m_list.SetComboBox(r, KR_COL_TYPE, TRUE, &typeList, 4, 0, FALSE);
    m_list.SetEdit(r, KR_COL_CODE);
    m_list.SetEdit(r, KR_COL_PASSWORD);
    m_list.SetEdit(r, KR_COL_BRANCH);
    m_list.SetItemText(r, KR_COL_INFO, "", RGB(255, 0, 0), RGB(255, 255, 255));
  }
  m_list.SetRedraw(TRUE);
  m_list.Invalidate();
}

// Fills one row from a login record. The account name comes from the first entry of the kind's
// section and stays empty when no section has that kind. With loggedIn 0 the link, info and check
// cells are left as they are; with it set, the row is marked as logged in and ticked.
void CDlg_Multi_Login::SetItemData(int row, const CKRStockReqFun0100& rec, int kind, int connected, int loggedIn) {
  const KR_struSiteSection* sec = KrSectionOfKind(m_sections, kind);
  CString name;
  if (sec != nullptr) name = Field(sec->entries[0].szName, sizeof sec->entries[0].szName);
  m_list.SetItemText(row, KR_COL_ACCOUNT, name);
  m_list.SetItemText(row, KR_COL_TYPE, "资金账号");
  const CString account = Field(rec.szAccount, sizeof rec.szAccount);
  CString password = Field(rec.szPassword, sizeof rec.szPassword);
  m_list.SetItemText(row, KR_COL_CODE, account);
  m_list.SetItemText(row, KR_COL_PASSWORD, password);
  m_list.SetItemText(row, KR_COL_BRANCH, Field(rec.szBranch, sizeof rec.szBranch));
  if (loggedIn != 0) {
    m_list.SetItemText(row, KR_COL_LINK, connected != 0 ? "正常" : "");
    if (!account.IsEmpty()) m_list.SetItemText(row, KR_COL_INFO, KR_MULTI_LOGGED_IN);
    m_list.SetCheckbox(row, KR_COL_CHECK, XLC_CHECK_CHECKED);
  }
  CXListCtrl::WipeText(password);
}

// Gives live logins the first rows and ends connections that carry no login. With three
// connections of which the first and third are logged in, they take rows 0 and 1, the second is
// ended, and m_nFirstFileRow becomes 2.
void CDlg_Multi_Login::OnInitUI_Data() {
  CKRZIVeravServerAccountInfo* list = nullptr;
  int count = 0;
  // A failed query counts as no connections at all.
  if (KR_ZIVeravGetServerAccoutInfo(list, count, 0) != 0) count = 0;
  int r = 0;
  for (int i = 0; i < count; ++i) {
    CKRStockReqFun0100 rec;
    // A connection with a login row and an account code is logged in, whatever the row's fourth field
    // holds (servers may leave it empty): its row is kept, never its connection ended.
    const BOOL hasRows = KrLiveLoginRecord(list[i], rec);
    if (hasRows && rec.szAccount[0] != 0 && r < m_slots.Count()) {
      m_slots.UpdataPtrInfo(r, 0, list[i].nServerId, list[i].nKind);
      SetItemData(r, rec, list[i].nKind, 0, 1);
      // A live login's row is locked against editing, as OnMsgKRTradeLoginAns does after a
      // successful login.
      if (hasRows) m_list.EnableItem(r, FALSE);
      ++r;
    } else if (list[i].nServerId != 0) {
      KR_ZIVeravEndServer(list[i].nServerId);
    }
    // The record holds the account's password, so it is wiped on every pass, whichever branch was
    // taken.
    SecureZeroMemory(&rec, sizeof rec);
  }
  // The border between the two kinds of row: live logins above it, saved and new accounts from
  // here on. MultiLoginReq starts here, so it does not log in the live ones again.
  m_nFirstFileRow = r;
  ReleaseInfo(list, count);
}

// Adds the saved accounts that are not already logged in below the live rows. If the file holds no
// account of kind 10111, one more row is prepared for an ordinary account and its connection is
// started.
void CDlg_Multi_Login::OnInitLoginList() {
  std::vector<CString> loggedIn;
  {
    CKRZIVeravServerAccountInfo* list = nullptr;
    int count = 0;
    if (KR_ZIVeravGetServerAccoutInfo(list, count, 0) != 0) count = 0;
    for (int i = 0; i < count; ++i) {
      CKRStockReqFun0100 rec;
      if (KrLiveLoginRecord(list[i], rec)) loggedIn.push_back(Field(rec.szAccount, sizeof rec.szAccount));
      SecureZeroMemory(&rec, sizeof rec);
    }
    ReleaseInfo(list, count);
  }
  if (m_strAccPath.IsEmpty()) return;
  bool hasNormal = false;
  KR_struLoginAccount* file = nullptr;
  int count = 0;
  if (ReadAccountFile(file, count, m_strAccPath) == 0 && file != nullptr) {
    m_fileAccounts.assign(file, file + count);
    int r = m_nFirstFileRow;
    for (const KR_struLoginAccount& acc : m_fileAccounts) {
      const CString code = Field(acc.szAccount, sizeof acc.szAccount);
      // Earlier builds saved the default row's prompt as an account: such a record is no account.
      if (code == KR_MULTI_CODE_PROMPT) continue;
      // Noted before the skip test, so a saved ordinary account that is already logged in, or
      // finds no free row, still keeps the default row away.
      if (acc.nTradeKind == 10111) hasNormal = true;
      bool skip = false;
      for (const CString& s : loggedIn) skip = skip || s == code;
      if (skip || r >= m_list.GetItemCount()) continue;
      CKRStockReqFun0100 rec = KrFileLoginRecord(acc, m_kind);
      SetItemData(r, rec, acc.nTradeKind, 0, 0);
      // Pushed exactly when a row is used, so entry k always belongs to row m_nFirstFileRow + k.
      // StartFileJob relies on this; a skipped account must advance neither.
      m_shownAccounts.push_back(acc);
      ++r;
    }
  }
  delete[] file;
  if (hasNormal) return;
  // The first row after the saved accounts: with m_nFirstFileRow 2 and three accounts shown it is
  // row 5. When the list is full there is no default row.
  const int row = m_nFirstFileRow + static_cast<int>(m_shownAccounts.size());
  if (row >= m_list.GetItemCount()) return;
  m_list.SetItemText(row, KR_COL_ACCOUNT, kNormalSection);
  m_list.SetItemText(row, KR_COL_TYPE, "资金账号");
  // The prompt is drawn as the cell's hint, never its text: no saved record, login request or
  // duplicate test ever reads it as an account code.
  m_list.SetItemText(row, KR_COL_CODE, "", RGB(255, 0, 0), RGB(255, 255, 255));
  m_list.SetItemHint(row, KR_COL_CODE, KR_MULTI_CODE_PROMPT);
  // No section named for ordinary accounts: no server list, so no connection is asked for.
  const KR_struSiteSection* sec = KrSectionNamed(m_sections, kNormalSection);
  if (sec == nullptr) return;
  // Connected on a job as every other row: the dialog opens at once, whatever the server does.
  m_servers = KrServerList(*sec);
  StartRowJob(row, 10111);
}

// Connects a single row on a worker. The caller must have put the row's server list in m_servers
// first. The fresh ticket from Expect makes any answer still on its way for this row out of date.
void CDlg_Multi_Login::StartRowJob(int row, int kind) {
  // The row says its connection is under way until the link tick reads the new connection's state.
  CString link, info;
  KrLinkTexts(6, link, info);  // the state of a connection under way: "正在连接..."
  m_list.SetItemText(row, KR_COL_LINK, link);
  std::unique_ptr<ConnJob> job(new ConnJob);
  job->dialog = m_hWnd;
  ConnJob::Item it;
  it.ticket = m_slots.Expect(row);
  it.kind = kind;
  it.oldId = m_slots.GetID(row);
  it.servers = m_servers;
  job->items.push_back(std::move(it));
  LaunchJob(std::move(job), &s_jobs);
}

// Connects all saved accounts in one job, one after another on a single thread, each id being
// posted as soon as it is made.
void CDlg_Multi_Login::StartFileJob() {
  std::unique_ptr<ConnJob> job(new ConnJob);
  job->dialog = m_hWnd;
  for (size_t k = 0; k < m_shownAccounts.size(); ++k) {
    const int kind = m_shownAccounts[k].nTradeKind;
    // The first section of the account's kind whose leading entry is marked '0'. Without one the
    // account is passed over before a ticket is drawn, so its row does not wait for a connection
    // that nobody makes.
    const KR_struSiteSection* first = nullptr;
    for (const KR_struSiteSection& s : m_sections)
      if (first == nullptr && !s.entries.empty() && s.entries[0].cMarker == '0' && s.nKind == kind) first = &s;
    if (first == nullptr) continue;
    ConnJob::Item it;
    it.ticket = m_slots.Expect(m_nFirstFileRow + static_cast<int>(k));
    it.kind = kind;
    it.oldId = 0;
    it.servers = KrServerList(*first);
    job->items.push_back(std::move(it));
  }
  if (job->items.empty()) return;
  LaunchJob(std::move(job), &s_jobs);
}

// Takes the id a worker has made; wParam carries the ticket and lParam the id. The result is 1
// when a row accepted it and 0 when the ticket was out of date.
LRESULT CDlg_Multi_Login::OnConnMade(WPARAM wParam, LPARAM lParam) {
  const int id = static_cast<int>(lParam);
  const int row = m_slots.Arrived(static_cast<unsigned>(wParam));
  if (row < 0) {
    // The row went or asked for another account meanwhile: nobody will use this connection.
    if (id > 0) EndConnection(id);
    return 0;
  }
  // Mode 1 goes with an id and no kind. LoginReq uses mode 2 with the kind and no id, and
  // OnInitUI_Data mode 0 with both.
  m_slots.UpdataPtrInfo(row, 1, id, 0);
  return 1;
}

void CDlg_Multi_Login::EndConnection(int id) {
  if (id > 0) KR_ZIVeravEndServer(id);
}

// wParam is the row and the low byte of lParam the column; choices in other columns than the
// account need no new connection. The old connection is ended first, even if the new choice is
// blank or has no server.
LRESULT CDlg_Multi_Login::OnComboSelection(WPARAM wParam, LPARAM lParam) {
  const int row = static_cast<int>(wParam);
  m_nCurRow = row;
  if (LOBYTE(LOWORD(lParam)) != KR_COL_ACCOUNT) return 0;
  const CString text = m_list.GetItemText(row, KR_COL_ACCOUNT);
  const int old = m_slots.GetID(row);
  if (old > 0) EndConnection(old);
  m_slots.Expect(row);  // a job still making the row's earlier connection no longer counts
  if (text.IsEmpty() || text == KR_MULTI_BLANK) return 0;
  const KR_struSiteSection* sec = KrSectionNamed(m_sections, text);
  const int kind = KrKindOfName(m_sections, text);
  if (sec == nullptr || kind == 0) {
    // No trade server is configured under this name: nothing to connect to.
    m_list.SetItemText(row, KR_COL_LINK, "未连接");
    return 0;
  }
  m_servers = KrServerList(*sec);
  m_nPendingKind = kind;
  StartRowJob(row, kind);
  return 0;
}

// Typing a password ticks the row for login, and emptying it puts the box back to its initial
// state.
LRESULT CDlg_Multi_Login::OnEditEnd(WPARAM wParam, LPARAM lParam) {
  const int row = static_cast<int>(wParam);
  if (LOBYTE(LOWORD(lParam)) == KR_COL_PASSWORD) {
    const BOOL typed = !m_list.GetItemText(row, KR_COL_PASSWORD).IsEmpty();
    m_list.SetCheckbox(row, KR_COL_CHECK, typed ? XLC_CHECK_CHECKED : XLC_CHECK_INITIAL);
  }
  DoBtnDown();
  return 1;
}

// After an edit the click that ended it may have been meant for one of the controls below the list.
void CDlg_Multi_Login::DoBtnDown() {
  // The cursor position and GetWindowRect are both in screen coordinates, so they can be compared
  // directly.
  POINT pt;
  if (!::GetCursorPos(&pt)) return;
  auto over = [&](UINT id) {
    CWnd* w = GetDlgItem(id);
    CRect rc;
    if (w == nullptr) return false;
    w->GetWindowRect(&rc);
    return rc.PtInRect(pt) != FALSE;
  };
  if (over(IDC_MULTI_LOGIN)) {
    MultiLoginReq();
  } else if (over(IDC_MULTI_CHECKALL)) {
    // CheckDlgButton sends no click notification, so the handlers for the two boxes do not run
    // from here. The effect and the new tick are both applied by hand, from the state read
    // beforehand.
    const BOOL checked = IsDlgButtonChecked(IDC_MULTI_CHECKALL) != 0;
    SetCheckAll(!checked);
    CheckDlgButton(IDC_MULTI_CHECKALL, checked ? BST_UNCHECKED : BST_CHECKED);
  } else if (over(IDC_MULTI_SAVE)) {
    const BOOL checked = IsDlgButtonChecked(IDC_MULTI_SAVE) != 0;
    m_nSave = checked ? 0 : 1;
    CheckDlgButton(IDC_MULTI_SAVE, checked ? BST_UNCHECKED : BST_CHECKED);
  }
}

// Rows for which GetItemFullData fails keep their box as it is, so ticking everything does not
// select empty rows.
void CDlg_Multi_Login::SetCheckAll(BOOL checked) {
  for (int r = 0; r < Rows(); ++r)
    if (GetItemFullData(r, 0)) m_list.SetCheckbox(r, KR_COL_CHECK, checked ? XLC_CHECK_CHECKED : XLC_CHECK_CLEARED);
}

void CDlg_Multi_Login::OnBnClickedCheckAll() {
  SetCheckAll(IsDlgButtonChecked(IDC_MULTI_CHECKALL) != 0);
}

void CDlg_Multi_Login::OnBnClickedCheckSave() {
  m_nSave = IsDlgButtonChecked(IDC_MULTI_SAVE) != 0 ? 1 : 0;
}

void CDlg_Multi_Login::OnBnClickedButtonLogin() {
  MultiLoginReq();
}

// Sends a login for each ticked row with full data below the live logins; a row that fails
// IsValidData gets the duplicate message instead. If nothing was sent, the controls stay usable.
void CDlg_Multi_Login::MultiLoginReq() {
  m_nSentLast = 0;
  for (int r = m_nFirstFileRow; r < Rows(); ++r) {
    if (!GetItemFullData(r, 0) || m_list.GetCheckbox(r, KR_COL_CHECK) == XLC_CHECK_CLEARED) continue;
    if (IsValidData(r)) {
      LoginReq(r);
      ++m_nSentLast;
    } else {
      m_list.SetItemText(r, KR_COL_INFO, "帐号代码已经重复");
    }
  }
  if (m_nSentLast == 0) return;
  // The controls are released by this timer after three seconds and not by the answers, so a
  // server that never answers cannot keep the dialog locked.
  SetTimer(KR_MULTI_TIMER_UNLOCK, 3000, nullptr);
  OnCtrlStatus(1);
}

void CDlg_Multi_Login::LoginReq(int row) {
  TinyLoginInfo(m_list.GetItemText(row, KR_COL_TYPE));
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);
  __KR_ReqHead_Normal head;
  CKRStockReqFun0100 req;
  CString password = m_list.GetItemText(row, KR_COL_PASSWORD);
  KrBuildLoginReq(row, m_kind, m_list.GetItemText(row, KR_COL_CODE), password, m_list.GetItemText(row, KR_COL_BRANCH),
                  m_hWnd, date, time, head, req);
  CXListCtrl::WipeText(password);
  const int id = m_slots.GetID(row);
  // Records the kind of the account now chosen; OnSetAutoMaintian reads the row's type when the
  // login succeeds.
  m_slots.UpdataPtrInfo(row, 2, 0, KrKindOfName(m_sections, m_list.GetItemText(row, KR_COL_ACCOUNT)));
  const int pack = KR_ZIVeravSendReqData(id, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(&req));
  // The request still holds the password after sending, so it is wiped before the stack frame is
  // left.
  SecureZeroMemory(req.szPassword, sizeof req.szPassword);
  // Only a positive pack number is remembered. Together with the tag it lets the answer find its
  // connection, and through that its row, even if rows have moved since.
  if (pack > 0) m_sent.push_back({pack, static_cast<unsigned char>(head.cTag), id});
}

// Matches an answer to its request by pack number and tag, and removes the entry so that it is
// used once. A refused login shows the server's text and leaves the row editable for another try;
// a successful one locks the row. An answer with no matching request changes no row.
LRESULT CDlg_Multi_Login::OnMsgKRTradeLoginAns(WPARAM wParam, LPARAM) {
  if (wParam == 0) return 1;
  __KR_AnsHead_Normal ans;
  memcpy(&ans, reinterpret_cast<const void*>(wParam), sizeof ans);
  const unsigned char tag = static_cast<unsigned char>(ans.cTag);
  // The connection the request went over decides the row, wherever that row is now.
  int connId = -1;
  for (size_t i = 0; i < m_sent.size(); ++i)
    if (static_cast<uint32_t>(m_sent[i].packId) == static_cast<uint32_t>(ans.nPackId) && m_sent[i].tag == tag) {
      connId = m_sent[i].connId;
      m_sent.erase(m_sent.begin() + static_cast<long>(i));
      break;
    }
  const int row = connId > 0 ? m_slots.RowOfId(connId) : -1;
  if (ans.nResult != 0) {
    if (row >= 0) m_list.SetItemText(row, KR_COL_INFO, Field(ans.szResult, sizeof ans.szResult));
    return 0;
  }
  // Done even when the row has been deleted, since it depends on the connection alone. The three
  // result groups are fetched and their buffers freed at once; their content is not used here.
  if (connId > 0) {
    long date = 0, time = 0;
    KR_GetTimeInfo(date, time);
    __KR_AnsHead_Normal fetch;
    KrBuildFetchHead(ans, date, time, fetch);
    for (int group : {2, 1, 0}) {
      char* buf = nullptr;
      int count = 0;
      KR_ZIVeravGetAnsData(connId, reinterpret_cast<char*>(&fetch), group, buf, count, 0);
      delete[] buf;
    }
  }
  if (row < 0) return 1;
  OnSetAutoMaintian(row);
  m_list.SetItemText(row, KR_COL_INFO, KR_MULTI_LOGGED_IN);
  m_list.EnableItem(row, FALSE);
  return 1;
}

// Any kind other than 10112, 10113 and 10114 is treated as 10111, so a row with type 0 ends up
// there too. Only 10113 and 10114 pass a list of five numbers; the others pass none.
void CDlg_Multi_Login::OnSetAutoMaintian(int row) {
  int kind = m_slots.GetType(row);
  if (kind != 10112 && kind != 10113 && kind != 10114) kind = 10111;
  int future[] = {130303, 130306, 130304, 130302, 130301};
  int option[] = {140303, 140306, 140304, 140302, 140301};
  if (kind == 10113)
    KR_ZIVeravSetAutoMaintian(kind, future, 5);
  else if (kind == 10114)
    KR_ZIVeravSetAutoMaintian(kind, option, 5);
  else
    KR_ZIVeravSetAutoMaintian(kind, nullptr, 0);
}

// Runs once at opening and then on every link tick, bringing the link and info cells up to date
// with the connection's state.
void CDlg_Multi_Login::CheckServerLinkStatus() {
  for (int r = 0; r < Rows(); ++r) {
    if (!GetItemLink(r)) continue;
    const int id = m_slots.GetID(r);
    if (id == 0) continue;
    if (id < 0 && m_slots.Awaits(r)) continue;  // its first connection is still being made: "正在连接..." stays
    int state = 0;
    // A state that cannot be read is shown as state 0.
    if (KR_ZIVeravGetServerState(id, state) == -1) state = 0;
    // The info text starts as the cell's present one, so a login message stays unless KrLinkTexts
    // replaces it. Cells are written only when their text differs, which spares needless
    // repainting every two seconds.
    CString col6, col7 = m_list.GetItemText(r, KR_COL_INFO);
    KrLinkTexts(state, col6, col7);
    if (m_list.GetItemText(r, KR_COL_LINK) != col6) m_list.SetItemText(r, KR_COL_LINK, col6);
    if (m_list.GetItemText(r, KR_COL_INFO) != col7) m_list.SetItemText(r, KR_COL_INFO, col7);
  }
}

// Only 1 locks the controls; any other value releases them. The list is locked too, so rows cannot
// be edited while the requests go out.
void CDlg_Multi_Login::OnCtrlStatus(int busy) {
  const BOOL enable = busy == 1 ? FALSE : TRUE;
  for (UINT id : {IDC_MULTI_CHECKALL, IDC_MULTI_SAVE, IDC_MULTI_LOGIN})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable);
  m_btnLogin.m_bGrey = !enable;
  m_list.EnableWindow(enable);
}

// m_nTimerBusy drops a tick that arrives while another is still being handled. Nothing is lost by
// that: the link timer repeats, and the unlock timer is killed only after it has done its work, so
// it fires again.
void CDlg_Multi_Login::OnTimer(UINT_PTR nId) {
  if (nId == KR_MULTI_TIMER_LINK) {
    if (!m_nTimerBusy) {
      m_nTimerBusy = 1;
      CheckServerLinkStatus();
      m_nTimerBusy = 0;
    }
  } else if (nId == KR_MULTI_TIMER_UNLOCK) {
    if (!m_nTimerBusy) {
      m_nTimerBusy = 1;
      OnCtrlStatus(0);
      KillTimer(KR_MULTI_TIMER_UNLOCK);
      m_nTimerBusy = 0;
    }
  }
  Default();
}

// Deletes a row that is not logged in. A row with an empty link cell is left in place, though the
// result is still 1.
LRESULT CDlg_Multi_Login::OnMsgMenuDel(WPARAM wParam, LPARAM) {
  const int row = static_cast<int>(wParam);
  if (row < 0 || row >= Rows()) return 0;
  if (m_list.GetItemText(row, KR_COL_INFO) == KR_MULTI_LOGGED_IN) return 0;
  if (m_list.GetItemText(row, KR_COL_LINK).IsEmpty()) return 1;
  m_list.DeleteItem(row);
  // The list and m_slots are indexed by the same row number, so both must lose the row. The id is
  // read before DelPtrInfo, after which this index belongs to the next row.
  const int id = m_slots.GetID(row);
  if (id > 0) EndConnection(id);
  m_slots.DelPtrInfo(row);
  m_list.Invalidate();
  return 1;
}

// With the box off the file is left untouched. With it on and no records to save, a count of 0 is
// written, which replaces the earlier accounts. It reads the rows from the dialog, so it must run
// while the list still exists.
void CDlg_Multi_Login::SaveAccInfo() {
  if (m_nSave == 0) return;
  std::vector<KR_struLoginAccount> records = KrSaveRecords(*this, m_sections, m_kind);
  WriteAccountFile(static_cast<int>(records.size()), records.empty() ? nullptr : records.data(), m_strAccPath);
}

void CDlg_Multi_Login::EndDialogWork() {
  KillTimer(KR_MULTI_TIMER_LINK);
  KillTimer(KR_MULTI_TIMER_UNLOCK);
}

// Saves while the cells can still be read, then stops the timers, then ends the dialog through the
// base class as a cancel.
void CDlg_Multi_Login::OnClose() {
  SaveAccInfo();
  EndDialogWork();
  CKR_DialogExt::OnCancel();
}

void CDlg_Multi_Login::OnOK() {
  EndDialogWork();
  CKR_DialogExt::OnOK();
}

void CDlg_Multi_Login::OnCancel() {
  EndDialogWork();
  CKR_DialogExt::OnCancel();
}

void CDlg_Multi_Login::DrawGroupBox(CDC* pDC, RECT r) {
  HDC dc = pDC->GetSafeHdc();
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(202, 202, 202));
  // The old pen is kept and selected back before the new one is deleted, because a GDI object must
  // not be deleted while it is selected into a device context.
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, r.left, r.bottom, nullptr);
  ::LineTo(dc, r.left, r.top);
  ::MoveToEx(dc, r.left, r.top, nullptr);
  ::LineTo(dc, r.right, r.top);
  ::MoveToEx(dc, r.left, r.bottom, nullptr);
  ::LineTo(dc, r.right, r.bottom);
  ::MoveToEx(dc, r.right, r.bottom, nullptr);
  ::LineTo(dc, r.right, r.top);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

void CDlg_Multi_Login::OnPaint() {
  // The frame lies just outside the list: one pixel before its left and top edges, and on its
  // right and bottom edges, which are the first pixels the list no longer covers.
  CPaintDC dc(this);
  DrawGroupBox(&dc, CRect(m_rcList.left - 1, m_rcList.top - 1, m_rcList.right, m_rcList.bottom));
}

// Centres the dialog in the work area, which leaves out the taskbar. SWP_NOSIZE makes the two zero
// sizes count for nothing, so only the position changes.
void CDlg_Multi_Login::SetCenterWindow() {
  CRect client;
  GetClientRect(&client);
  RECT work = {0, 0, 0, 0};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  POINT p = KrCentreIn(work, client.Width(), client.Height());
  SetWindowPos(nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
