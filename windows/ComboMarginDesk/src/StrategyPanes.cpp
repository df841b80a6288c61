// The strategy position and strategy order panes and their list.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrAccountStore.h"
#include "KrComboMarginDesk.h"
#include "KrErrorLine.h"
#include "KrQueryColumns.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"
#include "KrShellWidgets.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "TradeRecOptionFee.h"

namespace {

const COLORREF kCmListBack = RGB(239, 239, 239);
const COLORREF kCmListAlternate = RGB(229, 221, 207);

// Record fields have a fixed width and may fill it without a terminator, so the length is capped
// at n: a full 16-byte code yields 16 characters.
std::string CmText(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// A pane's query row: the request record, zeroed, with the account's common block.
template <class Request>
void CommonRequest(std::vector<char>& row, const char* common) {
  // Common must be an array inside Request, and the caller's block at least as long, since sizeof
  // decides how much is copied. The bytes end up in row, which outlives this local record.
  Request r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.Common, common, sizeof r.Common);
  row.assign(reinterpret_cast<const char*>(&r), reinterpret_cast<const char*>(&r) + sizeof r);
}

// The two panes' columns: the strategy positions' (140510) and the strategy orders' (140515).
const krquery::ListColumn kPositionColumns[] = {
    {"序", 31000, 0, 0, 0, 30, 1, 2},           {"策略代码", 31005, 148, 40, 0, 120, 5, 0},
    {"策略名称", 31221, 148, 40, 0, 120, 5, 0}, {"保证金", 31003, 252, 8, 2, 100, 2, 1},
    {"持仓量", 31006, 265, 8, 2, 50, 3, 1},     {"自动拆分剩余日", 31004, 260, 4, 2, 120, 1, 2},
    {"合约编码1", 31005, 188, 16, 0, 120, 5, 0}, {"合约数量1", 31006, 278, 8, 2, 80, 3, 1},
    {"合约编码2", 31005, 204, 16, 0, 120, 5, 0}, {"合约数量2", 31006, 286, 8, 2, 80, 3, 1},
};
// Offsets and lengths refer to CKROptionAnsFun0515. Formats 31219 and 31220 are the ones
// CKR_ComboListCtrl turns into text itself; the rest go to the base list.
const krquery::ListColumn kOrderColumns[] = {
    {"序", 31000, 0, 0, 0, 30, 1, 2},           {"交易编号", 31005, 310, 40, 0, 120, 5, 0},
    {"策略代码", 31005, 92, 40, 0, 120, 5, 2},   {"拆分标记", 31220, 302, 1, 0, 120, 5, 2},
    {"委托数量", 31006, 682, 8, 2, 80, 3, 1},    {"委托日期", 31001, 674, 4, 0, 80, 1, 2},
    {"委托时间", 31002, 678, 4, 0, 80, 1, 2},    {"废单原因", 31005, 690, 64, 0, 120, 5, 2},
    {"合约编码1", 31005, 350, 16, 0, 120, 5, 0}, {"合约简称1", 31005, 390, 40, 0, 120, 0, 0},
    {"持仓类型1", 31219, 670, 1, 0, 48, 5, 2},   {"合约编码2", 31005, 430, 16, 0, 120, 5, 0},
    {"合约简称2", 31005, 470, 40, 0, 120, 0, 0}, {"持仓类型2", 31219, 671, 1, 0, 48, 5, 2},
};

// Holds what differs between the two panes, so CKR_ComboPane can run either one. The row size and
// column offsets must belong to the answer of the same function number, and the failure text needs
// exactly one %s because it is used as a format string.
const CKR_ComboPane::Kind kPositionPane = {KR_CM_FUN_POSITIONS,
                                           sizeof(CKROptionAnsFun0510),
                                           "CKRWnd_QueryComStraHold",
                                           "组合持仓明细请求失败，失败原因：%s!",
                                           kPositionColumns,
                                           int(sizeof kPositionColumns / sizeof kPositionColumns[0]),
                                           &CommonRequest<CKROptionReqFun0510>};
const CKR_ComboPane::Kind kOrderPane = {KR_CM_FUN_ORDERS,
                                        sizeof(CKROptionAnsFun0515),
                                        "CKRWnd_QueryComStraEntrust",
                                        "组合委托查询失败，失败原因：%s!",
                                        kOrderColumns,
                                        int(sizeof kOrderColumns / sizeof kOrderColumns[0]),
                                        &CommonRequest<CKROptionReqFun0515>};

}  // namespace

// ---- the list

BEGIN_MESSAGE_MAP(CKR_ComboListCtrl, CKR_ListQueryTrade)
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_COMMAND(WM_KRCM_REFRESH, OnMenuRefresh)
END_MESSAGE_MAP()

int CKR_ComboListCtrl::OnUpDataItemParam(int nRow, int nColumn, int bFocused, KRLISTCTRL_HEAD* pHead, char*& pText,
                                         unsigned long& crText, unsigned long& crBack) {
  // Only formats 31219 to 31221 are translated here; everything else keeps the base list's
  // drawing.
  if (nRow < 0 || !pHead || pHead->nFormat < 31219 || pHead->nFormat > 31221)
    return CKR_ListQueryTrade::OnUpDataItemParam(nRow, nColumn, bFocused, pHead, pText, crText, crBack);
  if (!pText || nRow >= m_nRows || m_nRecordSize <= 0) return 0;
  const char* record = Record(m_display, nRow);
  const int offset = pHead->nOffset, length = std::max(pHead->nLength, 1);
  krcombo::CellText cell;
  // The field must lie wholly inside the record before it is read: offset 302 with length 1 needs
  // a record of at least 303 bytes.
  if (offset >= 0 && offset + length <= m_nRecordSize &&
      krcombo::CellTextOf(pHead->nFormat, record + offset, static_cast<size_t>(length), cell)) {
    // The text buffer's size is known only when it is m_cell. For another buffer the column's
    // field length is assumed, so a 40-byte column takes at most 39 characters and the terminator.
    const size_t room = m_cell.empty() || pText != m_cell.data() ? static_cast<size_t>(length) : m_cell.size();
    // Testing room first stops the unsigned subtraction from wrapping at 0.
    const size_t n = std::min(cell.text.size(), room > 0 ? room - 1 : 0);
    std::memcpy(pText, cell.text.data(), n);
    pText[n] = 0;
    if (cell.coloured) crText = cell.colour;
  } else {
    // A value with no translation, or a field outside the record, shows as an empty cell.
    pText[0] = 0;
  }
  return 0;
}

void CKR_ComboListCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CKR_Com_ListCtrl::OnLButtonDblClk(nFlags, point);
  const int row = HitTest(point);
  // The row number is a position in the list as displayed, so after sorting it may differ from the
  // position in the answer.
  if (row >= 0 && m_hWnd)
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KRCM_PICK, (WPARAM)row, 0);
}

void CKR_ComboListCtrl::OnRButtonDown(UINT nFlags, CPoint point) {
  CKR_Com_ListCtrl::OnLButtonDown(nFlags, point);  // the press selects the row under it
  KrShowCopyRefreshMenu(this, point, WM_KRCM_REFRESH);
}

void CKR_ComboListCtrl::OnMenuRefresh() {
  // Posted, so the menu command has returned before the pane starts a new query.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_KRCM_REFRESH, 0, 0);
}

// ---- the panes

BEGIN_MESSAGE_MAP(CKR_ComboPane, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_SHOWWINDOW()
  ON_WM_TIMER()
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_MESSAGE(WM_KRCM_REFRESH, OnListRefresh)
  ON_MESSAGE(WM_KRCM_PICK, OnListPick)
END_MESSAGE_MAP()

CKR_ComboPane::CKR_ComboPane(const Kind& kind) : m_kind(kind), m_account(krservice::kOptionTradeType) {
  std::memset(m_heads, 0, sizeof m_heads);
  for (KRLISTCTRL_HEAD& h : m_heads) h.nAlign = 2;
}

CKR_ComboPane::~CKR_ComboPane() = default;

int CKR_ComboPane::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CRect rc;
  GetClientRect(&rc);
  if (!m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, rc, this, 1)) return -1;
  m_list.SetPaneKind(6);
  m_list.ModifyExtendedStyle(0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_list.EnableSort(1, 1);
  m_list.SetBkColor(kCmListBack);
  m_list.SetTextBkColor(kCmListAlternate);
  m_list.SetListBackColor(kCmListBack, kCmListAlternate);
  // Caps the column count at the size of m_heads, which the loop below fills.
  m_nHeads = std::min(m_kind.columnCount, int(sizeof m_heads / sizeof m_heads[0]));
  for (int i = 0; i < m_nHeads; ++i) m_heads[i] = krquery::ListHead(m_kind.columns[i]);
  // The record size is the step from one row to the next in the buffer handed over later, so it
  // must match the answer's record.
  m_list.SetHeadDef(m_heads, m_nHeads, m_kind.rowSize, 2);
  // Does nothing if no account can be held yet; the timer then makes up for it.
  Query();
  // Tries twice a second until both the contract codes and an account are available.
  SetTimer(KR_CM_TIMER_BIND, 500, nullptr);
  return 0;
}

void CKR_ComboPane::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (!m_list.m_hWnd) return;
  // One pixel stays free at each side; the width cannot go below 0 when the pane is squeezed.
  m_list.MoveWindow(1, 0, std::max(0, cx - 2), cy);
  m_list.ShowWindow(SW_SHOW);
}

void CKR_ComboPane::OnShowWindow(BOOL bShow, UINT nStatus) {
  CWnd::OnShowWindow(bShow, nStatus);
  Query();  // shown or hidden: the list is asked for again
}

// Can be called repeatedly: handles are looked up only when stale, and codes are fetched only
// while there are none.
void CKR_ComboPane::LoadMarkets() {
  // A market server that ended (a switch of site, a new login) is looked up again.
  if (KrMarketServersStale(m_nOptionMarket, m_nStockMarket, &KR_RADorivuGetServerState, KrMarketLookUp::kEndedOrNone)) {
    // Reset first, so a server type absent from the new list stays at -1 and does not keep a dead
    // handle.
    m_nOptionMarket = m_nStockMarket = -1;
    CKRRADorivuServerAccountInfo* entries = nullptr;
    int count = 0;
    if (KR_RADorivuGetServerAccoutInfo(entries, count, 0) == 0 && entries)
      for (int i = 0; i < count; ++i) {
        if (entries[i].nType == KRRADORIVU_OPTION) m_nOptionMarket = entries[i].nHandle;
        if (entries[i].nType == KRRADORIVU_STOCK) m_nStockMarket = entries[i].nHandle;
      }
    // The array is ours to free, also when the call failed or found nothing; deleting null is
    // harmless.
    delete[] entries;
  }
  // Needs the option market's handle from the step above. The rows are copied into m_codes because
  // the buffer is freed right after.
  if (m_nOptionMarket > 0 && m_codes.empty()) {
    char* rows = nullptr;
    int count = 0;
    if (KR_RADorivuGetMaintianData(m_nOptionMarket, 1012, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 &&
        rows && count > 0)
      m_codes.assign(reinterpret_cast<const CKRDCM_struOptionMarketCode*>(rows),
                     reinterpret_cast<const CKRDCM_struOptionMarketCode*>(rows) + count);
    delete[] rows;
  }
}

void CKR_ComboPane::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != KR_CM_TIMER_BIND) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // A hidden pane does no work here, but its timer keeps running until it has been shown and
  // bound.
  if (IsWindowVisible()) {
    LoadMarkets();
    // Remembered before Hold, which may bind another server. A query goes out only when the id
    // changed, not on every tick.
    const int held = m_account.ServerId();
    if (m_account.Hold() && m_account.ServerId() != held) Query();
  }
  if (!m_codes.empty() && m_account.ServerId() > 0) KillTimer(KR_CM_TIMER_BIND);
}

// Only sends the request; the rows arrive later through OnTradeAnswer. Without a window or an
// account it returns silently, and a failed send is just logged.
void CKR_ComboPane::Query() {
  if (!m_hWnd) return;
  if (!m_account.Hold()) return;
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  std::vector<char> row;
  m_kind.request(row, common);
  if (!KrServiceSend(m_hWnd, m_kind.funNo, m_account.ServerId(), row.data(), static_cast<int>(row.size()),
                     KR_SERVICE_ARRAYS_1)) {
    const std::string line = KrErrorLine((std::string(m_kind.name) + "::Query").c_str(), __LINE__,
                                         "请求发送失败![" + std::to_string(m_kind.funNo) + "]");
    KrServiceLog(KR_CM_LOG_MODULE, 6, line.c_str());
  }
}

LRESULT CKR_ComboPane::OnTradeAnswer(WPARAM wParam, LPARAM) {
  // A local object reads the head first, so an answer to another function or a failed one never
  // touches m_answer or the rows on show.
  CKR_ServiceAnswer head;
  if (!head.TakeHead(wParam) || head.Head().funNo != m_kind.funNo) return 1;
  if (head.Head().result != 0) {
    // A failed answer leaves the list as it was; its reason is logged.
    char line[512];
    std::snprintf(line, sizeof line, m_kind.failText, head.Head().error.c_str());
    KrServiceLog(KR_CM_LOG_MODULE, 7, line);
    return 1;
  }
  m_answer.TakeHead(wParam);
  // Each row has the size given by the pane's kind, so the bytes can be stored untyped and cast by
  // the pane that knows the record.
  const int n = m_answer.Fetch(m_account.ServerId(), m_kind.rowSize);
  const char* rows = m_answer.Rows<char>();
  if (rows && n > 0)
    m_rows.assign(rows, rows + static_cast<size_t>(n) * m_kind.rowSize);
  else
    m_rows.clear();
  m_nRows = rows && n > 0 ? n : 0;
  // Has to follow every change of m_rows, as refilling the vector can move its memory. An empty
  // answer clears the list with a null pointer and 0 rows.
  m_list.SetListDataPiont(m_rows.empty() ? nullptr : m_rows.data(), m_nRows);
  return 1;
}

LRESULT CKR_ComboPane::OnListRefresh(WPARAM, LPARAM) {
  Query();
  return 1;
}

LRESULT CKR_ComboPane::OnListPick(WPARAM wParam, LPARAM) {
  // What a pick does is left to OnPick, which the strategy position pane uses to pass the row on.
  OnPick(static_cast<int>(wParam));
  return 1;
}

// ---- the strategy positions

CKRWnd_QueryComStraHold::CKRWnd_QueryComStraHold() : CKR_ComboPane(kPositionPane) {}

bool CKRWnd_QueryComStraHold::LookupContractName(const std::string& code, int exchange, std::string& name) {
  // Loads the codes on demand, as a lookup may come before the timer has fetched them.
  if (m_codes.empty()) LoadMarkets();
  return krcombo::LookupContractName(m_codes.data(), static_cast<int>(m_codes.size()), code, exchange, name);
}

// Index counts displayed rows, so the record comes from the list and not from m_rows, whose order
// ignores sorting. Null means no such row.
const CKROptionAnsFun0510* CKRWnd_QueryComStraHold::GetStrategyLegNames(std::string names[4], int index) {
  if (index < 0 || index >= m_list.GetListItems()) return nullptr;
  const auto* row = reinterpret_cast<const CKROptionAnsFun0510*>(m_list.DisplayedRecord(index));
  if (!row) return nullptr;
  for (int l = 0; l < 4; ++l) {
    std::string name;
    // A leg whose contract is unknown leaves its entry in names as the caller set it.
    if (LookupContractName(CmText(row->szLegContract[l], 16), row->nMarket, name)) names[l] = name;
  }
  return row;
}

// Searches the rows of the last answer, not the list's sorted view. The pointer returned leads
// into m_rows and is valid only until the next answer replaces them. Invalid arguments return null
// silently, whereas a failed search also tells the user.
const CKROptionAnsFun0510* CKRWnd_QueryComStraHold::FindStrategyPosition(const std::string* codes, const char* kinds,
                                                                          int legCount, int exchange) {
  if (!codes || !kinds || legCount < 1) return nullptr;
  const auto* rows = reinterpret_cast<const CKROptionAnsFun0510*>(RowBytes());
  const int at = krcombo::FindStrategyPosition(rows, m_nRows, codes, kinds, legCount, exchange);
  if (at < 0) {
    MessageBox("在组合策略持仓中未找到!", "提示", MB_OK);
    return nullptr;
  }
  return rows + at;
}

// Passes the pick two levels up, from this pane past its parent to the window above; if either is
// absent, nothing is sent.
void CKRWnd_QueryComStraHold::OnPick(int index) {
  if (index < 0 || index >= m_list.GetListItems()) return;
  CWnd* parent = GetParent();
  CWnd* window = parent ? parent->GetParent() : nullptr;
  if (window) window->SendMessage(WM_KRCM_PICK, (WPARAM)index, 0);
}

// ---- the strategy orders

CKRWnd_QueryComStraEntrust::CKRWnd_QueryComStraEntrust() : CKR_ComboPane(kOrderPane) {}
