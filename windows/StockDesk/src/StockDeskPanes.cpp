// The stock query window and its four panes.
#include <algorithm>
#include <cstring>

#include "KrStockDesk.h"
#include "KrCancelRefusals.h"
#include "KrReqDataApi.h"
#include "KrServerHeld.h"
#include "KrTimeInfo.h"
#include "KrTradePipe.h"
#include "LogSink.h"

namespace stockdesk {

namespace {

using namespace krstockdesk;

// The kMenu values are mapped with ON_MESSAGE, so a menu choice must reach the pane as a window
// message with that number, not as a WM_COMMAND. kCancelFun is the function number by which the
// cancellable pane tells answers to its cancels from answers to its query.
enum {
  kLevelSent = 2,
  kLevelError = 6,
  kLevelAnswer = 7,
  kCancelFun = 110201,
  kMenuCancelRefresh = 32501,
  kMenuCancelTicked = 32502,
  kMenuFillsRefresh = 32506,
  kMenuOrdersRefresh = 32507,
  kMenuHoldRefresh = 32508,
};

// Ties a list column to a field of a server row: offset and size are in bytes from the row's
// start. The market column, for instance, is 4 bytes at offset 40, the same place SendCancel reads
// an order's market from. The 序 columns have offset and size 0, as they stand for no field.
struct Column {
  const char* title;
  int format, offset, size, decimals, width, sort;
};

// The caller's array must have room for n heads. The count is handed back so that a pane can fill
// m_heads and set m_nHeads in one statement.
int SetHeads(KRLISTCTRL_HEAD* heads, const Column* columns, int n) {
  for (int i = 0; i < n; ++i) {
    KRLISTCTRL_HEAD& h = heads[i];
    std::memset(&h, 0, sizeof h);
    // A title longer than szTitle is cut and still ends in a null.
    std::snprintf(h.szTitle, sizeof h.szTitle, "%s", columns[i].title);
    h.nFormat = columns[i].format;
    h.nOffset = columns[i].offset;
    h.nLength = columns[i].size;
    h.nDecimals = columns[i].decimals;
    h.nWidth = columns[i].width;
    h.nSortKind = columns[i].sort;
    h.nAlign = 2;
  }
  return n;
}

// The offsets follow a packed row: the one-byte state at 253 is followed directly by the 4-byte
// type at 254, so these fields are not aligned. The type offset 254 is also given to the pane's
// constructor for the type filter; the two must change together.
const Column kOrderColumns[] = {
    {"序", 31000, 0, 0, 0, 30, 1},          {"时间", 31002, 266, 4, 0, 80, 1},
    {"类别", 31201, 254, 4, 0, 60, 1},      {"合同号", 31009, 180, 24, 0, 70, 5},
    {"证券代码", 31005, 92, 24, 0, 70, 5},  {"证券名称", 31005, 116, 24, 0, 80, 5},
    {"委托状态", 31204, 253, 1, 0, 80, 1},  {"委托数量", 31006, 270, 8, 0, 80, 3},
    {"委托价格", 31010, 278, 8, 3, 80, 3},  {"成交数量", 31006, 286, 8, 0, 70, 3},
    {"成交均价", 31010, 294, 8, 3, 70, 3},  {"撤单数量", 31006, 302, 8, 2, 80, 3},
    {"市场", 31202, 40, 4, 0, 60, 1},       {"日期", 31001, 262, 4, 0, 80, 1},
};
// Fill rows have their own layout: the type lies at 278 here, not at 254, and the constructor of
// the fill pane passes 278 for its filter.
const Column kFillColumns[] = {
    {"序", 31000, 0, 0, 0, 30, 1},          {"类别", 31201, 278, 4, 0, 60, 1},
    {"证券代码", 31005, 92, 24, 0, 70, 5},  {"证券名称", 31005, 116, 24, 0, 80, 5},
    {"成交价格", 31010, 318, 8, 3, 80, 3},  {"成交数量", 31006, 310, 8, 2, 80, 3},
    {"成交状态", 31203, 277, 1, 0, 80, 1},  {"委托数量", 31006, 294, 8, 0, 80, 3},
    {"委托价格", 31010, 302, 8, 3, 80, 3},  {"撤单数量", 31006, 326, 8, 0, 80, 3},
    {"时间", 31002, 290, 4, 0, 80, 1},      {"合同号", 31009, 180, 24, 0, 70, 5},
    {"市场", 31202, 40, 4, 0, 60, 1},       {"日期", 31001, 286, 4, 0, 80, 1},
};
// Text fields adjoin one another: the holder code fills 44 to 59, the security code 60 to 83 and
// the name starts at 84. Shifting one offset alone would show parts of two fields in one cell.
const Column kHoldColumns[] = {
    {"序", 31000, 0, 0, 0, 30, 1},          {"证券代码", 31005, 60, 24, 0, 70, 5},
    {"证券名称", 31005, 84, 24, 0, 80, 5},  {"持股数量", 31006, 173, 8, 0, 80, 3},
    {"可卖数量", 31006, 157, 8, 0, 80, 3},  {"成本价", 31010, 189, 8, 3, 70, 3},
    {"市值", 31003, 213, 8, 2, 70, 2},      {"浮动盈亏", 31003, 221, 8, 2, 80, 2},
    {"市场", 31202, 40, 4, 0, 60, 1},       {"股东代码", 31005, 44, 16, 0, 80, 5},
    {"股份余额", 31006, 149, 8, 0, 80, 3},  {"冻结数量", 31006, 181, 8, 0, 80, 3},
    {"可申赎数量", 31006, 165, 8, 0, 80, 3},
};
// Same row layout as kOrderColumns, since both panes hold rows of kOrderRowSize; a layout change
// must be made in both tables.
const Column kCancelColumns[] = {
    {"序", 31000, 0, 0, 0, 45, 1},          {"时间", 31002, 266, 4, 0, 60, 1},
    {"合同号", 31009, 180, 24, 0, 70, 5},   {"证券代码", 31005, 92, 24, 0, 70, 5},
    {"证券名称", 31005, 116, 24, 0, 80, 5}, {"类别", 31201, 254, 4, 0, 70, 1},
    {"委托数量", 31006, 270, 8, 0, 80, 3},  {"委托价格", 31010, 278, 8, 3, 80, 3},
    {"成交数量", 31006, 286, 8, 0, 80, 3},  {"成交价格", 31010, 294, 8, 3, 80, 3},
    {"撤单数量", 31006, 302, 8, 0, 80, 3},  {"市场", 31202, 40, 4, 0, 60, 1},
    {"股东代码", 31005, 44, 16, 0, 70, 5},
};
// The length is deduced from the array itself, so a column added to a table is counted without
// further change, and passing a plain pointer does not compile.
template <size_t N>
int CountOf(const Column (&)[N]) {
  return static_cast<int>(N);
}

// Copies the request struct into a buffer of its own, because the struct is a local of QueryRow
// and SendQuery needs writable bytes and their size after it has returned.
std::vector<char> RowBytes(const void* row, size_t size) {
  const char* p = static_cast<const char*>(row);
  return std::vector<char>(p, p + size);
}

}  // namespace

// ---- the pane pattern -------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStockQueryPane, CWnd)
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(WM_KR_STOCKDESK_ANSWER, OnAnswer)
END_MESSAGE_MAP()

CStockQueryPane::CStockQueryPane(int kind, int funNo, int rowSize)
    : m_nKind(kind), m_nFunNo(funNo), m_nRowSize(rowSize), m_nHeads(0), m_pServers(nullptr), m_nServers(0),
      m_nServerId(-1), m_nServerIndex(-1), m_pAnswer(nullptr), m_nAnswerBytes(0) {
  for (KRLISTCTRL_HEAD& h : m_heads) {
    std::memset(&h, 0, sizeof h);
    h.nAlign = 2;
  }
}

// The account table goes back through the library's own function with its count, while the answer
// buffer is released with delete[], so whatever fills m_pAnswer must allocate it as a char array.
CStockQueryPane::~CStockQueryPane() {
  KR_ZIVeravFreeAccountInfo(m_pServers, m_nServers);
  delete[] m_pAnswer;
}

// Reads the account table anew and picks an account of a kind the pane accepts. One with a login
// wins; otherwise the first accepted one stands in. With accepted accounts at 0 (no login) and 2
// (login), first becomes 0, then 2, and the loop ends. True therefore does not promise a login:
// callers check LoginRow(). Row pointers taken from the old table must not be used after this
// call.
bool CStockQueryPane::FindServer() {
  KR_ZIVeravFreeAccountInfo(m_pServers, m_nServers);
  m_nServers = 0;
  // Cleared before the read, so that after a failure the index of -1 makes the row lookups return
  // null instead of reaching for an account of the old table.
  m_nServerId = m_nServerIndex = -1;
  if (KR_ZIVeravGetServerAccoutInfo(m_pServers, m_nServers, 0) != 0 || !m_pServers) {
    m_nServers = 0;
    return false;
  }
  int first = -1;
  for (int i = 0; i < m_nServers; ++i) {
    if (!AcceptsKind(m_pServers[i].nKind)) continue;
    if (first < 0) first = i;
    if (m_pServers[i].pLoginRows && m_pServers[i].nLoginCount > 0) {
      first = i;
      break;
    }
  }
  if (first < 0) return false;
  m_nServerIndex = first;
  m_nServerId = m_pServers[first].nServerId;
  return true;
}

// Null when no account is chosen or it has no login. The pointer leads into m_pServers and lasts
// until the next FindServer.
const char* CStockQueryPane::LoginRow() const {
  if (!m_pServers || m_nServerIndex < 0 || m_nServerIndex >= m_nServers) return nullptr;
  const CKRZIVeravServerAccountInfo& a = m_pServers[m_nServerIndex];
  return a.pLoginRows && a.nLoginCount > 0 ? a.pLoginRows : nullptr;
}

// Takes the first shareholder row whatever its market; SendCancel uses it for the request's head,
// while the single orders get theirs from HolderRow.
const char* CStockQueryPane::FirstHolderRow() const {
  if (!m_pServers || m_nServerIndex < 0 || m_nServerIndex >= m_nServers) return nullptr;
  const CKRZIVeravServerAccountInfo& a = m_pServers[m_nServerIndex];
  return a.pHolderRows && a.nHolderCount > 0 ? a.pHolderRows : nullptr;
}

// Steps through the packed shareholder rows by kHolderRowSize and compares the market number at
// byte 40 of each. The first match wins; null means that the account has no row for this market.
const char* CStockQueryPane::HolderRow(int market) const {
  if (!m_pServers || m_nServerIndex < 0 || m_nServerIndex >= m_nServers) return nullptr;
  const CKRZIVeravServerAccountInfo& a = m_pServers[m_nServerIndex];
  for (int i = 0; a.pHolderRows && i < a.nHolderCount; ++i) {
    const char* h = a.pHolderRows + static_cast<size_t>(i) * kHolderRowSize;
    if (KR_ReadInt32At(h, 40) == market) return h;
  }
  return nullptr;
}

// The text is passed as an argument to "%s", never as the format, because it may carry server text
// with percent signs.
void CStockQueryPane::LogError(const char* function, int line, const std::string& text) {
  KR_AddLogInfo(kModule, kLevelError, "%s", ErrorLine(function, line, text).c_str());
}

// The heads must be filled before this call, and m_nKind decides the child id and the tick boxes.
// The window starts with an empty rectangle and gets its place in the pane's OnSize. The settings
// after Create work on the existing window, so Create has to come first.
bool CStockQueryPane::CreateList(KRLISTCTRL_HEAD* heads, int count, bool virtualList) {
  const DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | (virtualList ? LVS_OWNERDATA : 0);
  if (!m_list.Create(style, CRect(0, 0, 0, 0), this, m_nKind == kPaneCancel ? 10004
                                                       : m_nKind == kPaneFills ? 10002
                                                       : m_nKind == kPaneOrders ? 10003
                                                                                : 10001))
    return false;
  m_list.ModifyExtendedStyle(0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_list.EnableSort(1, 1);
  if (m_nKind == kPaneCancel) {
    m_list.SetCheckBox(1);
    m_list.AutoRecoverCheckBox(1);
  }
  m_list.SetPaneKind(m_nKind);
  m_nHeads = count;
  m_list.SetHeadDef(heads, count, m_nRowSize, 2);
  return true;
}

// Sends the pane's query for the account found now. A negative result is logged and gives false, 1
// means a query the data layer keeps, and otherwise the rows come later through OnAnswer. True
// says that the request went out, not that rows are there.
bool CStockQueryPane::SendQuery() {
  // The table is read again each time: an account logged in after the window was built is found.
  FindServer();
  // Tested here rather than through FindServer's result, which is also true for an account without
  // a login. The QueryRow overrides pass LoginRow() on unchecked and rely on this line.
  if (!LoginRow()) return false;
  RefillStrip();
  // Must run before QueryRow: the fill pane brings its book to the current day here, and QueryRow
  // then reads the position text from that book.
  BeforeQuery();
  std::vector<char> row = QueryRow();
  // Five slots go to the sender, but only the first is used: one row of row.size() bytes.
  int counts[5] = {1, 0, 0, 0, 0}, sizes[5] = {static_cast<int>(row.size()), 0, 0, 0, 0};
  const int r = KR_SendRequest(m_hWnd, m_nFunNo, WM_KR_STOCKDESK_ANSWER, m_nServerId, row.data(), 1, counts, 5,
                               sizes, 5);
  if (r < 0) {
    LogError(SendFunctionName(), SendFailLine(), SendFailText());
    return false;
  }
  if (r == 1) {
    // A query the trade data layer keeps: the window is subscribed and its rows come with the query's
    // notices; what the layer holds already is shown at once.
    int count = 0;
    // No answer has arrived yet, so the pack id is 0 here, where OnAnswer passes the one from the
    // head. When nothing is held the list is left as it is; OnAnswer would hand on an empty
    // result.
    if (KR_GetAns(m_nFunNo, m_nServerId, m_pAnswer, count, m_nAnswerBytes, 0, 0) == 0 && m_pAnswer && count > 0) {
      // The noted size is raised to what count rows need and never lowered by this line, so a
      // short answer after a long one does not make the buffer look smaller.
      m_nAnswerBytes = std::max(m_nAnswerBytes, count * m_nRowSize);
      TakeRows(m_pAnswer, count);
    }
  }
  return true;
}

// Loading is tied to showing: a pane asks again whenever it is shown and sends nothing when it is
// hidden.
void CStockQueryPane::OnShowWindow(BOOL bShow, UINT nStatus) {
  CWnd::OnShowWindow(bShow, nStatus);
  if (bShow) SendQuery();
}

// The result can be dropped because SendQuery has logged a failed send itself; without a login it
// does nothing at all.
LRESULT CStockQueryPane::OnRefresh(WPARAM, LPARAM) {
  SendQuery();
  return 0;
}

// wParam is the address of the answer's head. Answers to other function numbers go to OtherAnswer,
// a failed query is logged and leaves the shown rows alone, and a good one replaces or adds rows
// through the pane's TakeRows.
LRESULT CStockQueryPane::OnAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 0;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);  // the layer's copy stays its own
  if (head.nFunNo != m_nFunNo) return OtherAnswer(head);
  if (head.nResult != 0) {
    char text[160];
    // AnswerFailText() serves as the format, so each override must hold exactly one %s. strnlen
    // bounds the server's text, which need not end in a null when it fills its array.
    std::snprintf(text, sizeof text, AnswerFailText(), std::string(head.szResult, strnlen(head.szResult, sizeof head.szResult)).c_str());
    LogError(AnswerFunctionName(), AnswerFailLine(), text);
    return 0;
  }
  int count = 0;
  if (KR_GetAns(m_nFunNo, m_nServerId, m_pAnswer, count, m_nAnswerBytes, 0, head.nPackId) == 0 && m_pAnswer &&
      count > 0) {
    m_nAnswerBytes = std::max(m_nAnswerBytes, count * m_nRowSize);
    TakeRows(m_pAnswer, count);
  } else {
    // Success without rows is passed on as well, since each pane treats it differently: orders,
    // positions and cancellable orders are emptied, fills stay.
    TakeRows(nullptr, 0);
  }
  return 0;
}

// ---- order and fill panes ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStockFilteredPane, CStockQueryPane)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_MESSAGE(WM_KR_FILTER_CODE, OnFilterCode)
  ON_MESSAGE(WM_KR_FILTER_TYPE, OnFilterType)
  ON_MESSAGE(WM_KR_FILTER_QUERY, OnFilterQuery)
  ON_MESSAGE(kMenuFillsRefresh, OnFilterQuery)
  ON_MESSAGE(kMenuOrdersRefresh, OnFilterQuery)
  ON_MESSAGE(WM_KRLIST_DBLCLK, OnDblClk)
END_MESSAGE_MAP()

CStockFilteredPane::CStockFilteredPane(int kind, int funNo, int rowSize, int typeOffset)
    : CStockQueryPane(kind, funNo, rowSize), m_nTypeFilter(0), m_nTypeOffset(typeOffset) {}

// Returning -1 makes the window's creation fail. BuildHeads comes before CreateList because the
// list takes its columns from m_heads and m_nHeads. No query is sent here; that waits for the pane
// to be shown.
int CStockFilteredPane::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (!m_strip.Create(KR_IDD_STOCKDESK_FILTER, this)) return -1;
  m_strip.ShowWindow(SW_SHOW);
  BuildHeads();
  if (!CreateList(m_heads, m_nHeads, true)) return -1;
  FindServer();
  return 0;
}

// The strip keeps the bottom 30 pixels and the list the rest: at a height of 200 the list gets 170
// and the strip starts at 170. Below 30 the list's height is held at 0. The handle tests cover a
// WM_SIZE that comes before the children exist.
void CStockFilteredPane::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_strip.m_hWnd) m_strip.SetWindowPos(nullptr, 0, std::max(0, cy - 30), cx, 30, SWP_NOACTIVATE | SWP_NOZORDER);
  if (m_list.m_hWnd) m_list.SetWindowPos(nullptr, 0, 0, cx, std::max(0, cy - 30), SWP_NOACTIVATE | SWP_NOZORDER);
}

// Filters from the full held rows each time, so loosening a filter brings rows back without a
// query. Rebuilding m_filtered may move its storage, which is why the list is given the address
// again after every pass.
void CStockFilteredPane::ApplyFilters() {
  const std::vector<char>& rows = HeldRows();
  const int count = static_cast<int>(rows.size() / m_nRowSize);
  if (count <= 0) {
    m_filtered.clear();
    m_list.SetListDataPiont(nullptr, 0);
    return;
  }
  m_filtered = FilterRows(rows.data(), count, m_nRowSize, m_nTypeOffset, std::string(m_strCode.GetString()), m_nTypeFilter);
  m_list.SetListDataPiont(m_filtered.empty() ? nullptr : m_filtered.data(), static_cast<int>(m_filtered.size() / m_nRowSize));
}

// wParam points to the sender's CString, or is null for no code filter. The text is copied during
// the call, so the sender's string must live until the handler returns: this message has to be
// sent, not posted.
LRESULT CStockFilteredPane::OnFilterCode(WPARAM wParam, LPARAM) {
  m_strCode = wParam ? *reinterpret_cast<const CString*>(wParam) : CString();
  ApplyFilters();
  return 0;
}

// Works on the rows already held; the choice from the strip is translated by TypeFilterOf and
// nothing is asked of the server.
LRESULT CStockFilteredPane::OnFilterType(WPARAM wParam, LPARAM) {
  m_nTypeFilter = TypeFilterOf(static_cast<int>(wParam));
  ApplyFilters();
  return 0;
}

LRESULT CStockFilteredPane::OnFilterQuery(WPARAM, LPARAM) {
  SendQuery();
  return 0;
}

// Orders.
CKRWnd_QueryEntrust::CKRWnd_QueryEntrust() : CStockFilteredPane(kPaneOrders, 110303, kOrderRowSize, 254) {}
const char* CKRWnd_QueryEntrust::SendFailText() const { return "发送请求委托数据指令失败!"; }
const char* CKRWnd_QueryEntrust::AnswerFailText() const { return "查询委托数据失败[%s]"; }
void CKRWnd_QueryEntrust::BuildHeads() { m_nHeads = SetHeads(m_heads, kOrderColumns, CountOf(kOrderColumns)); }
// The '0' and the empty position ask without a starting point, so the answer is taken as the whole
// list; compare the fill pane, which sends '1' and its book's position.
std::vector<char> CKRWnd_QueryEntrust::QueryRow() {
  const CKRStockReqFun0303 row = OrderQueryRow(LoginRow(), '0', std::string());
  return RowBytes(&row, sizeof row);
}
// Each answer replaces the held rows. They are copied because m_pAnswer is used again for the next
// answer.
void CKRWnd_QueryEntrust::TakeRows(const char* rows, int count) {
  if (rows && count > 0)
    m_rows.assign(rows, rows + static_cast<size_t>(count) * kOrderRowSize);
  else
    m_rows.clear();
  ApplyFilters();
}

// Fills.
CKRWnd_QueryBusiness::CKRWnd_QueryBusiness() : CStockFilteredPane(kPaneFills, 110306, kFillRowSize, 278) {}
const char* CKRWnd_QueryBusiness::SendFailText() const { return "发送请求成交数据指令失败!"; }
const char* CKRWnd_QueryBusiness::AnswerFailText() const { return "查询成交数据失败[%s]"; }
void CKRWnd_QueryBusiness::BuildHeads() { m_nHeads = SetHeads(m_heads, kFillColumns, CountOf(kFillColumns)); }
// Passes the day of the month, by which the book notices a new day and drops its position text
// before QueryRow reads it.
void CKRWnd_QueryBusiness::BeforeQuery() {
  SYSTEMTIME now;
  AfxGetLocalTime(&now);
  m_book.BeforeQuery(now.wDay);
}
std::vector<char> CKRWnd_QueryBusiness::QueryRow() {
  const CKRStockReqFun0303 row = OrderQueryRow(LoginRow(), '1', m_book.Position());
  return RowBytes(&row, sizeof row);
}
// Unlike the order pane, this one gathers fills across answers, and the book keeps each distinct
// fill once: with 3 fills held, an answer repeating them leaves 3.
void CKRWnd_QueryBusiness::TakeRows(const char* rows, int count) {
  m_book.Take(rows, count);  // an answer without rows keeps what the pane holds
  ApplyFilters();
}

// ---- positions --------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRWnd_QueryHold, CStockQueryPane)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_MESSAGE(WM_KRLIST_DBLCLK, OnDblClk)
  ON_MESSAGE(kMenuHoldRefresh, OnRefresh)
END_MESSAGE_MAP()

CKRWnd_QueryHold::CKRWnd_QueryHold() : CStockQueryPane(kPanePositions, 110302, kPositionRowSize) {}
const char* CKRWnd_QueryHold::SendFailText() const { return "发送请求持仓数据指令失败!"; }
const char* CKRWnd_QueryHold::AnswerFailText() const { return "查询持仓数据失败[%s]"; }

int CKRWnd_QueryHold::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_nHeads = SetHeads(m_heads, kHoldColumns, CountOf(kHoldColumns));
  if (!CreateList(m_heads, m_nHeads, true)) return -1;
  FindServer();
  return 0;
}

void CKRWnd_QueryHold::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_list.m_hWnd) m_list.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER);
}

std::vector<char> CKRWnd_QueryHold::QueryRow() {
  const CKRStockReqFun0302 row = PositionQueryRow(LoginRow());
  return RowBytes(&row, sizeof row);
}

// There is no filter here, so the list is pointed straight at m_rows and must be told again after
// each change of it.
void CKRWnd_QueryHold::TakeRows(const char* rows, int count) {
  if (rows && count > 0)
    m_rows.assign(rows, rows + static_cast<size_t>(count) * kPositionRowSize);
  else
    m_rows.clear();
  m_list.SetListDataPiont(m_rows.empty() ? nullptr : m_rows.data(), RowCount());
}

// Gives the frame the address of the row inside the list's data. SendMessage returns only after
// the frame has handled it, so the pointer is good for that call alone and the frame must copy
// what it keeps. An index outside the list, such as 999 with a few rows, gives 0.
LRESULT CKRWnd_QueryHold::OnDblClk(WPARAM wParam, LPARAM) {
  const int row = static_cast<int>(wParam);
  char* shown = nullptr;
  int shownCount = 0;
  m_list.GetListDataPiont(shown, shownCount);
  if (row < 0 || row >= m_list.GetItemCount() || row >= shownCount || !shown) return 0;
  // The frame: the parent of the tab strip's parent.
  CWnd* strip = GetParent();
  CWnd* query = strip ? strip->GetParent() : nullptr;
  CWnd* frame = query ? query->GetParent() : nullptr;
  if (frame) frame->SendMessage(WM_KR_STOCKDESK_HOLDROW, reinterpret_cast<WPARAM>(shown + static_cast<size_t>(row) * kPositionRowSize), 0);
  return 1;
}

// ---- cancellable orders ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRWnd_QueryCancel, CStockQueryPane)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_MESSAGE(WM_KR_CANCEL_REFRESH, OnRefresh)
  ON_MESSAGE(kMenuCancelRefresh, OnRefresh)
  ON_MESSAGE(WM_KR_CANCEL_CHECKALL, OnCheckAll)
  ON_MESSAGE(WM_KR_CANCEL_TICKED, OnCancelTicked)
  ON_MESSAGE(kMenuCancelTicked, OnMenuCancel)
  ON_MESSAGE(WM_KR_CANCEL_ALL, OnCancelAll)
  ON_MESSAGE(WM_KRLIST_DBLCLK, OnDblClk)
  ON_MESSAGE(WM_KR_CANCEL_CODE, OnCode)
  ON_MESSAGE(WM_KR_CANCEL_TYPE, OnType)
  ON_MESSAGE(WM_KRLIST_CHECK, OnReturnOne)
  ON_MESSAGE(WM_USER + 901, OnReturnOne)
END_MESSAGE_MAP()

CKRWnd_QueryCancel::CKRWnd_QueryCancel()
    : CStockQueryPane(kPaneCancel, 110304, kOrderRowSize), m_nTypeFilter(0), m_bAll(0), m_pCancelAnswer(nullptr),
      m_nCancelAnswerBytes(0) {}
const char* CKRWnd_QueryCancel::SendFailText() const { return "请求可撤单数据失败!"; }
const char* CKRWnd_QueryCancel::AnswerFailText() const { return "查询可撤单数据失败[%s]"; }

int CKRWnd_QueryCancel::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (!m_strip.Create(KR_IDD_STOCKDESK_CANCEL, this)) return -1;
  m_strip.ShowWindow(SW_SHOW);
  m_nHeads = SetHeads(m_heads, kCancelColumns, CountOf(kCancelColumns));
  // False asks for an ordinary list. A control with LVS_OWNERDATA does not store check states for
  // its items, and this pane's cancels depend on the ticks.
  if (!CreateList(m_heads, m_nHeads, false)) return -1;
  FindServer();
  return 0;
}

// Same split as in CStockFilteredPane, repeated because this pane derives directly from
// CStockQueryPane.
void CKRWnd_QueryCancel::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_strip.m_hWnd) m_strip.SetWindowPos(nullptr, 0, std::max(0, cy - 30), cx, 30, SWP_NOACTIVATE | SWP_NOZORDER);
  if (m_list.m_hWnd) m_list.SetWindowPos(nullptr, 0, 0, cx, std::max(0, cy - 30), SWP_NOACTIVATE | SWP_NOZORDER);
}

// The same request row as the order pane's; the function number 110304 given to the constructor is
// what makes it ask for cancellable orders.
std::vector<char> CKRWnd_QueryCancel::QueryRow() {
  const CKRStockReqFun0303 row = OrderQueryRow(LoginRow(), '0', std::string());
  return RowBytes(&row, sizeof row);
}

void CKRWnd_QueryCancel::TakeRows(const char* rows, int count) {
  if (rows && count > 0)
    m_rows.assign(rows, rows + static_cast<size_t>(count) * kOrderRowSize);
  else
    m_rows.clear();
  ApplyFilters();
}

// Besides filtering, this pass decides whether the list needs new data at all, because setting it
// again would lose the user's ticks on a refresh that brought nothing new.
void CKRWnd_QueryCancel::ApplyFilters() {
  if (m_rows.empty()) {
    // The list lets go of the rows before the vectors are cleared.
    m_list.SetListDataPiont(nullptr, 0);
    m_filtered.clear();
    m_previous.clear();
    return;
  }
  // Keeps the last pass's rows for the comparison below; this has to happen before m_filtered is
  // rebuilt.
  m_previous.swap(m_filtered);
  const int count = static_cast<int>(m_rows.size() / kOrderRowSize);
  m_filtered = FilterRows(m_rows.data(), count, kOrderRowSize, 254, std::string(m_strCode.GetString()), m_nTypeFilter);
  const int n = static_cast<int>(m_filtered.size() / kOrderRowSize);
  const int previous = static_cast<int>(m_previous.size() / kOrderRowSize);
  // The same rows again: the list keeps what it shows, ticks included.
  if (n > 0 && m_list.GetListItems() == previous &&
      SameCancelRows(m_previous.data(), previous, m_filtered.data(), n))
    return;
  m_list.SetListDataPiont(n ? m_filtered.data() : nullptr, n);
}

LRESULT CKRWnd_QueryCancel::OnCode(WPARAM wParam, LPARAM) {
  m_strCode = wParam ? *reinterpret_cast<const CString*>(wParam) : CString();
  ApplyFilters();
  return 0;
}

LRESULT CKRWnd_QueryCancel::OnType(WPARAM wParam, LPARAM) {
  m_nTypeFilter = TypeFilterOf(static_cast<int>(wParam));
  ApplyFilters();
  return 0;
}

LRESULT CKRWnd_QueryCancel::OnCheckAll(WPARAM wParam, LPARAM) {
  if (!m_list.m_hWnd) return 0;
  m_list.SetCheckAll(static_cast<int>(wParam));
  return 1;
}

// Clearing m_bAll makes BatchCancel go by the ticks. The scan stops at the first tick, as it only
// has to know whether there is one.
LRESULT CKRWnd_QueryCancel::OnCancelTicked(WPARAM, LPARAM) {
  m_bAll = 0;
  bool ticked = false;
  for (int i = 0, n = m_list.GetListItems(); i < n && !ticked; ++i) ticked = m_list.GetCheckState(i) == 1;
  if (!ticked) {
    MessageBox("请先勾选至少一笔可撤单", "提示", MB_OK | MB_ICONWARNING);
    return 0;
  }
  BatchCancel();
  // Ticks are cleared whatever the outcome, also when the user declines the question, so a later
  // cancel needs fresh ticks.
  m_list.SetCheckAll(0);
  return 0;
}

// Same course as OnCancelTicked; only the caption and the icon of the warning differ.
LRESULT CKRWnd_QueryCancel::OnMenuCancel(WPARAM, LPARAM) {
  m_bAll = 0;
  bool ticked = false;
  for (int i = 0, n = m_list.GetListItems(); i < n && !ticked; ++i) ticked = m_list.GetCheckState(i) == 1;
  if (!ticked) {
    MessageBox("请先勾选至少一笔可撤单", "确认撤单", MB_OK);
    return 0;
  }
  BatchCancel();
  m_list.SetCheckAll(0);
  return 0;
}

// Needs no tick: with m_bAll set, BatchCancel takes every row the list shows, so active filters
// narrow what is cancelled.
LRESULT CKRWnd_QueryCancel::OnCancelAll(WPARAM, LPARAM) {
  m_bAll = 1;
  BatchCancel();
  return 0;
}

// Asks the question, or reports that there is nothing to cancel when m_rows is empty. Two orders
// give 共2笔可撤单 before the question, one order the bare question. MessageBox keeps handling messages
// while open, so callers must copy the rows they mean to send before calling.
bool CKRWnd_QueryCancel::ConfirmCancel(size_t count) {
  if (m_rows.empty()) {
    MessageBox("无可撤单数据,无法进行全撤操作", "提示", MB_OK | MB_ICONWARNING);
    return false;
  }
  const std::string question =
      count > 1 ? krstock::CancelAllQuestion(count, "确定是否进行撤单操作") : std::string("确定是否进行撤单操作");
  return MessageBox(question.c_str(), "确认撤单", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void CKRWnd_QueryCancel::BatchCancel() {
  // ConfirmCancel is called just for its box about missing rows; its answer is not needed.
  if (m_rows.empty()) {
    ConfirmCancel(0);
    return;
  }
  // The rows chosen as the list shows them now (every listed row for 全撤, else the ticked ones), kept before the
  // question: a list read again while it is open (an order placed elsewhere, a tick lost) changes nothing sent.
  char* shown = nullptr;
  int shownCount = 0;
  m_list.GetListDataPiont(shown, shownCount);
  // Ticks and rows are matched by index, so when the list's items and its data differ in number,
  // nothing is sent.
  if (!shown || shownCount != m_list.GetItemCount()) return;
  std::vector<char> asked;
  std::set<std::string> numbers;
  for (int i = 0; i < shownCount; ++i) {
    if (!m_bAll && m_list.GetCheckState(i) != 1) continue;
    const char* row = shown + static_cast<size_t>(i) * kOrderRowSize;
    // insert reports false for a contract number already taken, so an order listed twice is asked
    // for once and counted once in the question.
    if (!numbers.insert(ContractNumber(row)).second) continue;
    asked.insert(asked.end(), row, row + kOrderRowSize);
  }
  if (asked.empty()) return;
  if (!ConfirmCancel(numbers.size())) return;
  // Each entry of the plan is one request, given as indexes into asked rather than into the list,
  // which may have changed by now.
  const std::vector<std::vector<int>> plan =
      CancelPlan(numbers, asked.data(), static_cast<int>(asked.size() / kOrderRowSize));
  std::vector<CKRStockReqFun0201> sent;
  // The first failed send ends the batch; requests already sent stay sent. SendCancel empties the
  // shared vector at the start of each request.
  for (const std::vector<int>& request : plan)
    if (!SendCancel(asked, request, &sent)) break;
}

// Builds and sends one request for the rows of the caller's copy whose indexes are in held. False
// means the send failed, which the user has been told; an empty request counts as success.
bool CKRWnd_QueryCancel::SendCancel(const std::vector<char>& rows, const std::vector<int>& held,
                                    std::vector<CKRStockReqFun0201>* sent) {
  // The server of now: once the one found at the last query has ended or its account has no login (a lost link
  // and a new login on a new server), the list is read again before the cancels leave.
  if (KrHeldServerStale(m_nServerId, &KR_ZIVeravGetServerState, LoginRow() != nullptr)) FindServer();
  sent->clear();
  sent->reserve(held.size());
  for (int i : held) {
    const char* row = rows.data() + static_cast<size_t>(i) * kOrderRowSize;
    // Each order goes with its account's shareholder row of the order's market.
    sent->push_back(CancelRow(LoginRow(), HolderRow(KR_ReadInt32At(row, 40)), row));
  }
  if (sent->empty()) return true;
  SYSTEMTIME now;
  AfxGetLocalTime(&now);  // the date and time from one reading
  long date = 0, time = 0;
  KrTimeInfoFrom(now, date, time);
  __KR_ReqHead_Normal head = CancelHead(static_cast<int>(sent->size()), FirstHolderRow(), 0, date, time);
  // Names this pane as the receiver, so the answer comes back through OnAnswer and on to
  // OtherAnswer.
  KR_SetHeadWnd(head, m_hWnd);
  // A negative result is an error. Any other is the request's pack id, under which m_waited files
  // the cancels and which the answer's head brings back.
  const int r = KR_ZIVeravSendReqData(m_nServerId, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(sent->data()));
  if (r < 0) {
    char text[64];
    std::snprintf(text, sizeof text, "撤单指令发送失败![%d]", r);
    LogError("CKRWnd_QueryCancel::SendCancel", __LINE__, text);
    MessageBox("撤单指令发送失败!", "提示", MB_OK | MB_ICONWARNING);
    return false;
  }
  // Logged and noted as awaited only after the send succeeded, so a failed request is never later
  // reported as unanswered.
  LogSent(*sent);
  m_waited.Sent(r, *sent);
  return true;
}

void CKRWnd_QueryCancel::LogSent(const std::vector<CKRStockReqFun0201>& rows) {
  for (const CKRStockReqFun0201& row : rows) KR_AddLogInfo(kCancelLogModule, kLevelSent, "%s", CancelRequestLine(row).c_str());
}

// Cancels the clicked order alone, whatever rows are ticked.
LRESULT CKRWnd_QueryCancel::OnDblClk(WPARAM wParam, LPARAM) {
  const int row = static_cast<int>(wParam);
  char* shown = nullptr;
  int shownCount = 0;
  m_list.GetListDataPiont(shown, shownCount);
  if (!shown || row < 0 || row >= shownCount) return 0;
  // The contract number the row shows (its third column).
  // The order the row shows now, kept before the question and sent as it was shown.
  const char* at = shown + static_cast<size_t>(row) * kOrderRowSize;
  const std::vector<char> asked(at, at + kOrderRowSize);
  if (!ConfirmCancel(1)) return 0;
  std::vector<CKRStockReqFun0201> sent;
  // The copy holds a single row, so its index is 0 wherever the row stood in the list.
  SendCancel(asked, {0}, &sent);
  return 0;
}

// Handles the answers to cancels, in three cases: the rest was lost, an answer without rows, and
// an answer with rows. Anything but kCancelFun is ignored.
LRESULT CKRWnd_QueryCancel::OtherAnswer(const __KR_AnsHead_Normal& head) {
  if (head.nFunNo != kCancelFun) return 0;
  if (head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST) {
    // The rest of a request never came (or its link went first): the cancels still awaited are named, to be
    // looked up in the day's orders.
    const std::string text = krstock::UnansweredCancelsText(m_waited.Unanswered(head.nPackId));
    // Of three cancels with one answered, the two left are named. When none is still awaited the
    // text is empty and no box appears.
    if (!text.empty()) {
      LogError("CKRWnd_QueryCancel::OtherAnswer", __LINE__, text.c_str());
      MessageBox(text.c_str(), "提示", MB_OK | MB_ICONWARNING);
    }
    return 0;
  }
  int count = 0;
  if (KR_GetAns(kCancelFun, m_nServerId, m_pCancelAnswer, count, m_nCancelAnswerBytes, 0, head.nPackId) != 0 ||
      !m_pCancelAnswer || count <= 0) {
    // A refusal without rows is said as well.
    const std::string refused = KrCancelRefusalText(head.nResult, std::string(head.szResult, strnlen(head.szResult, sizeof head.szResult)), nullptr, 0);
    if (!refused.empty()) MessageBox(refused.c_str(), "提示", MB_OK | MB_ICONWARNING);
    return 0;
  }
  m_nCancelAnswerBytes = std::max(m_nCancelAnswerBytes, count * kCancelAnswerSize);
  // Marked as answered before any box opens: MessageBox lets further messages in, and a lost-link
  // notice handled meanwhile must not name these cancels again.
  m_waited.Answered(head.nPackId, reinterpret_cast<const CKRStockAnsFun0201*>(m_pCancelAnswer), count);
  for (int i = 0; i < count; ++i) {
    CKRStockAnsFun0201 a;
    // Copied into a local struct, since a row inside the byte buffer need not be aligned for
    // direct access.
    std::memcpy(&a, m_pCancelAnswer + static_cast<size_t>(i) * kCancelAnswerSize, sizeof a);
    KR_AddLogInfo(kModule, kLevelAnswer, "%s", CancelAnswerLine(a).c_str());
  }
  // A cancel the server refused (filled or cancelled meanwhile) is said, with the server's text.
  const std::string refused = KrCancelRefusalText(head.nResult, std::string(head.szResult, strnlen(head.szResult, sizeof head.szResult)),
                                                  reinterpret_cast<const CKRStockAnsFun0201*>(m_pCancelAnswer), count);
  // The text was built before the box opens, so another answer filling m_pCancelAnswer in the
  // meantime cannot change it.
  if (!refused.empty()) MessageBox(refused.c_str(), "提示", MB_OK | MB_ICONWARNING);
  return 0;
}

// ---- the query window -------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStockDeskQueryWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CStockDeskQueryWnd::CStockDeskQueryWnd() {}
CStockDeskQueryWnd::~CStockDeskQueryWnd() {}

// The panes are children of the tab control, not of this window, which is why the position pane
// climbs three parents to reach the frame.
int CStockDeskQueryWnd::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (!m_tabs.Create(CRect(0, 0, 400, 400), this)) return -1;
  m_tabs.SetFramedLook(TRUE);
  CRect client;
  GetClientRect(&client);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (!m_cancel.Create(nullptr, "可撤单", style, client, &m_tabs, 32011)) return 0;
  if (!m_orders.Create(nullptr, "委托", style, client, &m_tabs, 32013)) return 0;
  if (!m_fills.Create(nullptr, "成交", style, client, &m_tabs, 32012)) return 0;
  if (!m_hold.Create(nullptr, "持仓", style, client, &m_tabs, 32014)) return 0;
  // Set before the pages are added, because a page takes the image paths in force when it is
  // added.
  m_tabs.SetTabImages(".\\config\\icon\\imag_cx.png", ".\\config\\icon\\imag_cx2.png");
  // The order of these calls gives the page numbers: 0 cancellable orders, 1 orders, 2 fills, 3
  // positions. SetActivePage(0) below relies on it.
  m_tabs.AddPage(&m_cancel, "可撤单");
  m_tabs.AddPage(&m_orders, "委托");
  m_tabs.AddPage(&m_fills, "成交");
  m_tabs.AddPage(&m_hold, "持仓");
  m_tabs.m_crInactiveText = RGB(0, 0, 0);
  m_tabs.m_crInactive = RGB(158, 181, 196);
  m_tabs.m_crActiveText = RGB(0, 0, 0);
  m_tabs.m_crActive = RGB(110, 145, 165);
  m_tabs.m_crFrame = RGB(251, 251, 251);
  m_tabs.m_crBack = RGB(255, 255, 255);
  m_tabs.m_crExtra = RGB(206, 233, 251);
  m_tabs.SetActivePage(0);
  m_tabs.m_nFrameStyle = 1;
  return 0;
}

void CStockDeskQueryWnd::OnWindowPosChanged(WINDOWPOS* pPos) {
  CWnd::OnWindowPosChanged(pPos);
  // The message can arrive before OnCreate has built the tabs.
  if (!m_tabs.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // Leaves one pixel free at the left: a client width of 400 puts the tabs at x 1 with width 399.
  // The max keeps a width of 0 from turning into -1.
  m_tabs.SetWindowPos(nullptr, 1, 0, std::max<int>(0, client.Width() - 1), client.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
}

}  // namespace stockdesk
