// The condition-order, exercise-assignment and covered-shortage panes.
#include <cstring>

#include "KrQueryCondPanes.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "KrErrorLog.h"
#include "LogSink.h"
#include "KrQueryColumns.h"

namespace {

using Column = krquery::ListColumn;

const int kLogModule = 50001;
const int kLogLevel = 6;

// Condition records (116 bytes).
const Column kCondColumns[] = {
    {"时间", 31002, 0, 4, 0, 90, 1, 2},       {"类别", 31205, 4, 4, 0, 80, 1, 2},
    {"允许双向", 31206, 8, 4, 0, 80, 1, 2},   {"备兑标志", 31207, 12, 4, 0, 80, 1, 2},
    {"品种名称", 31005, 16, 40, 0, 150, 5, 2}, {"委托数量", 31004, 96, 8, 0, 80, 1, 2},
    {"触发价格", 31010, 104, 8, 4, 140, 3, 2}, {"合约代码", 31005, 72, 24, 0, 140, 5, 0},
    {"合约编码", 31009, 56, 16, 0, 80, 1, 2},  {"序", 31000, 0, 0, 0, 30, 1, 2},
};

// Exercise assignments (291 bytes). The money columns do not sort (kind 31003).
const Column kExerciseColumns[] = {
    {"序", 31000, 0, 0, 0, 30, 1, 2},
    {"合约编码", 31005, 60, 16, 0, 80, 5, 2},
    {"合约名称", 31005, 100, 40, 0, 140, 5, 0},
    {"合约代码", 31005, 76, 24, 0, 140, 5, 0},
    {"类别", 31209, 230, 1, 0, 80, 5, 2},
    {"合约性质", 31208, 229, 1, 0, 80, 5, 2},
    {"备兑标志", 31215, 230, 1, 0, 80, 5, 2},
    {"行权价格", 31010, 243, 8, 4, 80, 3, 1},
    {"行权数量", 31006, 235, 8, 0, 80, 3, 1},
    {"标的券收付数量", 31006, 251, 8, 0, 120, 3, 1},
    {"不足数量", 31006, 275, 8, 0, 80, 3, 1},
    {"结算金额", 31003, 259, 8, 2, 80, 31003, 2},
    {"不足金额", 31003, 283, 8, 2, 80, 31003, 2},
};

// Covered shortages (173 bytes), all centred.
const Column kShortageColumns[] = {
    {"证券代码", 31005, 60, 24, 0, 80, 5, 2},
    {"证券名称", 31005, 84, 24, 0, 80, 5, 2},
    {"备兑锁定数量", 31006, 149, 8, 0, 120, 3, 2},
    {"备兑缺口数量", 31006, 157, 8, 0, 120, 3, 2},
};

// The rows leave as raw bytes, so size and field offsets are part of the protocol. A changed field
// or packing stops the build here instead of sending shifted data.
static_assert(sizeof(CKROptionReqFun0302) == 306, "the 140308 request row");
static_assert(sizeof(CKRStockReqFun0302) == 313 && offsetof(CKRStockReqFun0302, cDirection) == 268,
              "the 140309 request row");

}  // namespace

// ---- condition orders ------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKRWnd_QueryCondTrigger, CKR_QueryPaneBase)

BEGIN_MESSAGE_MAP(CKRWnd_QueryCondTrigger, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_WM_SHOWWINDOW()
  ON_WM_TIMER()
  ON_MESSAGE(kCmdRefresh, OnRefresh)
  ON_MESSAGE(kCmdCancel, OnCancel)
  ON_MESSAGE(WM_KRLIST_IMAGECLICK, OnCancel)
  ON_MESSAGE(kCmdCancelAll, OnCancelAll)
END_MESSAGE_MAP()

CKRWnd_QueryCondTrigger::CKRWnd_QueryCondTrigger() : m_pRecords(nullptr), m_nCount(0) {
  // MakeListHeads fills only as many heads as the table has columns; the rest stay zero.
  std::memset(m_heads, 0, sizeof m_heads);
}

CKRWnd_QueryCondTrigger::~CKRWnd_QueryCondTrigger() {
  // The pane owns the array that the last Reload fetched.
  delete[] m_pRecords;
  m_pRecords = nullptr;
}

int CKRWnd_QueryCondTrigger::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  const int n = krquery::MakeListHeads(m_heads, kCondColumns);
  if (!CreateList(krquery::kPaneCondition, m_heads, n, (int)sizeof(KR_struCondTrigger), false)) return -1;
  m_list.SetDeleteBitmap(1);
  // This timer also reloads while the pane is hidden, since OnTimer does not ask for visibility.
  // Failures are therefore told even when another pane is in front.
  SetTimer(kTimer, kTimerMs, nullptr);
  return 0;
}

// Each reload replaces the whole array. The old one is freed first because the call hands over a
// new one through the same pointer, and the list gets the new pointer before TellFailures can open
// a box and let other messages in.
void CKRWnd_QueryCondTrigger::Reload() {
  delete[] m_pRecords;
  m_pRecords = nullptr;
  m_nCount = 0;
  // A result of -1 and a null array both end as an empty list. Whatever the call may have left in
  // the pointer is freed as well, so pointer and count always agree.
  if (KR_GetCondTrigger(m_pRecords, m_nCount, 0) == -1 || !m_pRecords) {
    delete[] m_pRecords;
    m_pRecords = nullptr;
    m_nCount = 0;
  }
  m_list.SetListDataPiont(reinterpret_cast<char*>(m_pRecords), m_nCount);
  TellFailures();
}

int CKRWnd_QueryCondTrigger::TellFailures() {
  // The timer goes on while the box is open, and its Reload comes back here. The flag keeps a
  // second box from opening on top; failures that arrive meanwhile are not taken and wait for a
  // later reload.
  if (m_bTelling || !m_hWnd) return 0;
  // Only what no one told yet: a failure the main window showed as it happened is not shown again.
  KR_struCondTriggerFailure* rows = nullptr;
  int n = 0;
  KR_TakeUntoldCondTriggerFailures(rows, n);
  if (!rows || n <= 0) {
    delete[] rows;
    return 0;
  }
  std::string text = KR_COND_FAILURES_HEAD;
  for (int i = 0; i < n; ++i) text += "\n" + KrCondFailureLine(rows[i]);
  // The text holds all that is needed, so the rows are freed before the box, which may stay open
  // for long.
  delete[] rows;
  m_bTelling = true;
  MessageBox(text.c_str(), "提示", MB_OK | MB_ICONWARNING);
  m_bTelling = false;
  return n;
}

// Works on the selected row whether the command or a click on the row's image called it. The row
// is checked against what the list shows now, and with no selection nothing happens.
void CKRWnd_QueryCondTrigger::CancelSelected() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  char* shown = nullptr;
  int rows = 0;
  m_list.GetListDataPiont(shown, rows);
  if (row < 0 || row >= rows || !shown || m_nCount <= 0) return;
  // The record shown in that row now (display order, after sorting): a reload while the question is open
  // must not change which condition is cancelled.
  KR_struCondTrigger rec;
  // Row 2 starts at byte 2 * 116 = 232 of the shown data.
  std::memcpy(&rec, shown + (size_t)row * sizeof rec, sizeof rec);
  if (MessageBox("确认是否撤销该笔条件单？", "提示", MB_OKCANCEL) != IDOK) return;
  // One byte longer than the field and zeroed, so the code is terminated even when it fills the
  // whole field.
  char code[sizeof rec.szOptionCode + 1] = {};
  std::memcpy(code, rec.szOptionCode, sizeof rec.szOptionCode);
  // A condition is named by code, kind and trigger price together, all from the copy.
  KR_CondTriggerCancel(code, rec.nKind, rec.llTriggerPrice);
}

// The list is not touched here; the next reload shows what is left.
void CKRWnd_QueryCondTrigger::CancelAll() {
  if (m_list.GetListItems() <= 0) return;
  if (MessageBox("确认是否撤销全部条件单？", "撤单", MB_OKCANCEL) != IDOK) return;
  KR_CondTriggerCancelAll();
}

void CKRWnd_QueryCondTrigger::OnShowWindow(BOOL bShow, UINT nStatus) {
  CKR_QueryPaneBase::OnShowWindow(bShow, nStatus);
  if (bShow) Reload();
}

void CKRWnd_QueryCondTrigger::OnTimer(UINT_PTR nIDEvent) {
  CKR_QueryPaneBase::OnTimer(nIDEvent);
  if (nIDEvent == kTimer) Reload();
}

LRESULT CKRWnd_QueryCondTrigger::OnRefresh(WPARAM, LPARAM) {
  Reload();
  return 0;
}

LRESULT CKRWnd_QueryCondTrigger::OnCancel(WPARAM, LPARAM) {
  CancelSelected();
  return 0;
}

LRESULT CKRWnd_QueryCondTrigger::OnCancelAll(WPARAM, LPARAM) {
  CancelAll();
  return 0;
}

// ---- exercise assignments -----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKRWnd_QueryBeExerciseDesignate, CKR_QueryPaneBase)

BEGIN_MESSAGE_MAP(CKRWnd_QueryBeExerciseDesignate, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_MESSAGE(kCmdRefresh, OnRefresh)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
END_MESSAGE_MAP()

CKRWnd_QueryBeExerciseDesignate::CKRWnd_QueryBeExerciseDesignate() : m_bTimer(false) {
  // Both are plain structures handed on as bytes, so no field may start with stray memory.
  std::memset(m_heads, 0, sizeof m_heads);
  std::memset(&m_request, 0, sizeof m_request);
}

int CKRWnd_QueryBeExerciseDesignate::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  const int n = krquery::MakeListHeads(m_heads, kExerciseColumns);
  if (!CreateList(krquery::kPaneExercise, m_heads, n, (int)sizeof(CKROptionAnsFun0308))) return -1;
  // The timer is set only if no server is found at creation. The query below is tried in either
  // case, and SendQuery looks for the server once more itself.
  if (!FindOptionServer()) {
    // Once started the retry never stops: while the pane is shown it asks every 5 seconds.
    SetTimer(kTimer, kTimerMs, nullptr);
    m_bTimer = true;
  }
  SendQuery();
  return 0;
}

bool CKRWnd_QueryBeExerciseDesignate::SendQuery() {
  // Looked for only when the server or the login block is missing, then tested again: without both
  // there is nothing to send to or to fill Common with. This quiet false is not logged, unlike a
  // failed send.
  if (OptionServer() < 0 || !LoginBlock()) FindOptionServer();
  if (OptionServer() < 0 || !LoginBlock()) return false;
  // The request is a member used again for each query, so the zeroing removes what the last one
  // left, such as an account that no longer exists.
  std::memset(&m_request, 0, sizeof m_request);
  std::memcpy(m_request.Common, LoginBlock(), sizeof m_request.Common);
  m_request.nQueryMode = 0;
  int accounts = 0;
  // The account comes from the first account record alone. With no record the field stays zero and
  // the query still goes out.
  if (const char* first = AccountRecords(accounts))
    std::memcpy(m_request.szHolderAccount, first + 44, sizeof m_request.szHolderAccount);
  if (SendTradeRequest(kFunNo, reinterpret_cast<char*>(&m_request), 1)) return true;
  KR_ADD_ERROR_LOGF(kLogModule, kLogLevel, "CKRWnd_QueryBeExerciseDesignate::SendQuery", __LINE__,
                    "请求行权指派数据失败![%d][%p][%d]", OptionServer(), (void*)&m_request, 1);
  return false;
}

void CKRWnd_QueryBeExerciseDesignate::OnTimer(UINT_PTR nIDEvent) {
  CKR_QueryPaneBase::OnTimer(nIDEvent);
  if (nIDEvent == kTimer && IsWindowVisible()) SendQuery();
}

LRESULT CKRWnd_QueryBeExerciseDesignate::OnRefresh(WPARAM, LPARAM) {
  // Emptied before asking, so the list stays empty until the answer comes, and also if the query
  // could not be sent.
  m_list.SetListDataPiont(nullptr, 0);
  SendQuery();
  return 0;
}

LRESULT CKRWnd_QueryBeExerciseDesignate::OnTradeAnswer(WPARAM wParam, LPARAM) {
  // Below zero there is nothing to show and the list stays as it is. Zero is a real answer without
  // rows and empties the list.
  const int n = TakeAnswer(wParam, kFunNo);
  if (n < 0) return 0;
  m_list.SetListDataPiont(n > 0 ? AnswerRows() : nullptr, n);
  return 0;
}

// ---- covered shortages --------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKRWnd_QueryCoveredShortage, CKR_QueryPaneBase)

BEGIN_MESSAGE_MAP(CKRWnd_QueryCoveredShortage, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(kCmdRefresh, OnRefresh)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnMsgKRTradeCenter)
END_MESSAGE_MAP()

CKRWnd_QueryCoveredShortage::CKRWnd_QueryCoveredShortage() : m_bServer(false) {
  std::memset(m_heads, 0, sizeof m_heads);
  std::memset(&m_request, 0, sizeof m_request);
}

int CKRWnd_QueryCoveredShortage::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  const int n = krquery::MakeListHeads(m_heads, kShortageColumns);
  if (!CreateList(krquery::kPaneShortage, m_heads, n, (int)sizeof(CKROptionAnsFun0309))) return -1;
  m_list.SetDlgCtrlID(kListId);
  // The server is looked for only now; without it the pane never sends.
  m_bServer = FindOptionServer();
  if (m_bServer) ReqCoveredShortageData();
  return 0;
}

bool CKRWnd_QueryCoveredShortage::ReqCoveredShortageData() {
  if (!m_bServer || OptionServer() < 0 || !LoginBlock()) return false;
  std::memset(&m_request, 0, sizeof m_request);
  std::memcpy(m_request.Common, LoginBlock(), sizeof m_request.Common);
  m_request.nQueryMode = 0;
  m_request.cDirection = '0';
  // The request has five sections and only the first is used: one row of the size of m_request.
  // The other four are announced with count 0 and size 0.
  int counts[5] = {1, 0, 0, 0, 0};
  int sizes[5] = {(int)sizeof m_request, 0, 0, 0, 0};
  if (SendTradeRequest(kFunNo, reinterpret_cast<char*>(&m_request), 1, counts, 5, sizes, 5)) return true;
  KR_ADD_ERROR_LOGF(kLogModule, kLogLevel, "CKRWnd_QueryCoveredShortage::ReqCoveredShortageData", __LINE__,
                    "请求持仓数据失败![%d][%p][%d]", OptionServer(), (void*)&m_request, 1);
  return false;
}

// This pane has no strip and no margin: the list fills the client area. Before the list is created
// there is nothing to place.
void CKRWnd_QueryCoveredShortage::PlaceList() {
  if (!m_list.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_list.MoveWindow(0, 0, rc.Width(), rc.Height());
  m_list.Invalidate();
}

// Constructing the paint object marks the window as painted; without it Windows would go on
// sending WM_PAINT.
void CKRWnd_QueryCoveredShortage::OnPaint() { CPaintDC dc(this); }

// Claims the background as erased, which avoids flicker behind the list that covers the pane.
BOOL CKRWnd_QueryCoveredShortage::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CKRWnd_QueryCoveredShortage::OnRefresh(WPARAM, LPARAM) {
  // The old rows stay visible until an answer replaces them, unlike in the exercise pane, which
  // clears its list first.
  ReqCoveredShortageData();
  return 0;
}

LRESULT CKRWnd_QueryCoveredShortage::OnMsgKRTradeCenter(WPARAM wParam, LPARAM) {
  if (!wParam) return 0;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);  // the layer's: copied
  if (head.nFunNo != kFunNo) return 0;
  // A failed answer leaves the rows shown before in place; its text is logged if there is one.
  if (head.nResult != 0) {
    // One byte more than the field, so the text is terminated even when it fills szResult.
    char text[sizeof head.szResult + 1] = {};
    std::memcpy(text, head.szResult, sizeof head.szResult);
    if (text[0])
      KR_ADD_ERROR_LOGF(kLogModule, kLogLevel, "CKRWnd_QueryCoveredShortage::OnMsgKRTradeCenter", __LINE__, "[%s]",
                        text);
    return 0;
  }
  char* rows = nullptr;
  int count = 0;
  // The pipe answers -1 with no rows both for an answer without rows and for one it no longer holds: the
  // pane's rows are freed and the list is emptied.
  if (OptionServer() < 0 || KR_GetAns(kFunNo, OptionServer(), rows, count, 0, 0, head.nPackId) != 0 || !rows) count = 0;
  // The rows are copied into a member, so the bytes given to the list outlive this call and the
  // buffer can be freed at once. Three rows of 173 bytes make 519 bytes; with count 0 both ends of
  // the range are equal and m_rows becomes empty.
  m_rows.assign(rows, rows + (size_t)(count > 0 ? count : 0) * sizeof(CKROptionAnsFun0309));
  delete[] rows;
  // An empty result passes null and 0, so the list never keeps a pointer to rows that assign has
  // just replaced.
  m_list.SetListDataPiont(count > 0 ? m_rows.data() : nullptr, count > 0 ? count : 0);
  return 0;
}
