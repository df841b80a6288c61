// The pane of the stock cancellable-order window and its host dialog.
#include "CancelBoardPane.h"

#include <algorithm>
#include <cstring>

#include "CancelBoardRes.h"
#include "KrCancelRefusals.h"
#include "KrHeads.h"
#include "KrReqDataApi.h"
#include "KrStockTradeLines.h"
#include "KrStockKit.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "LogSink.h"

namespace {

enum {
  kCmdRefresh = 32501,
  kCmdCancelOne = 32502,
  kCmdCancelAll = 32503,
  kQueryFun = 110304,
  kCancelFun = 110201,
  kLevelSent = 2,
  kLevelError = 6,
  kLevelAnswer = 7,
  kFixedColumns = 5,
  kSortColumn = 1,
  kServerWatchTimer = 1,
  kServerWatchMs = 1000,
};

struct Column {
  const char* title;
  int type, offset, size, decimals, width, align;
};
const Column kColumns[] = {
    {"序", 31000, 0, 0, 0, 45, 1},          {"时间", 31001, 266, 4, 0, 70, 1},
    {"类别", 31011, 254, 4, 0, 80, 1},      {"证券代码", 31006, 92, 24, 0, 90, 5},
    {"证券名称", 31006, 116, 24, 0, 90, 5}, {"委托数量", 31007, 270, 8, 0, 80, 3},
    {"成交数量", 31007, 286, 8, 0, 80, 3},  {"成交价格", 31009, 294, 8, 3, 80, 3},
    {"委托价格", 31009, 278, 8, 3, 80, 3},  {"合同号", 31006, 180, 24, 0, 60, 5},
};

void LogError(const char* function, int line, const char* text) {
  KR_AddLogInfo(krcancel::kModule, kLevelError, "%s", krcancel::ErrorLine(function, line, text).c_str());
}

}  // namespace

// ---- the pane ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CancelBoard, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_MESSAGE(WM_KR_TRADEANSWER, OnMsgKRTradeCenter)
  ON_MESSAGE(kCmdRefresh, ReqCancelData)
  ON_MESSAGE(kCmdCancelOne, OnMsgCancelSingle)
  ON_MESSAGE(kCmdCancelAll, OnMsgCancelAll)
  ON_MESSAGE(WM_KR_CANCELALL, OnMsgCancelAll)
  ON_MESSAGE(WM_KRGRID_DBLCLK, OnMsgGridDblClk)
END_MESSAGE_MAP()

CancelBoard::CancelBoard()
    : m_nHeadCount(0), m_pAccounts(nullptr), m_nAccountCount(0), m_nServerId(-1), m_nServerIndex(-1),
      m_pQueryRow(nullptr), m_nQueryRows(0), m_pRows(nullptr), m_nRowCount(0), m_nRowBytes(0), m_pAnswer(nullptr),
      m_nAnswerCount(0), m_nAnswerBytes(0), m_nDblClkRow(-1), m_nCancelSource(0) {}

CancelBoard::~CancelBoard() {
  KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccountCount);
  delete[] m_pQueryRow;
  delete[] m_pRows;
  delete[] m_pAnswer;
}

int CancelBoard::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (!m_grid.Create(CRect(0, 0, 0, 0), this, KR_CANCELBOARD_GRID_ID, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN))
    return -1;
  m_grid.SetPaneKind(1);
  m_grid.SetActionRow(-1);
  m_grid.SetVirtualMode(FALSE);
  InitGridHead();
  if (GetStockServer()) ReqCancelData();
  SetTimer(kServerWatchTimer, kServerWatchMs, nullptr);
  return 0;
}

void CancelBoard::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kServerWatchTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // A server found anew (the account logged in after the window opened, or again on a new server after a lost
  // link) is asked for its list: the old one's reports of changes end with it.
  if (HoldStockServer()) ReqCancelData();
}

void CancelBoard::InitGridHead() {
  m_nHeadCount = (int)(sizeof kColumns / sizeof kColumns[0]);
  for (int i = 0; i < m_nHeadCount; ++i) {
    KRGRIDCTRL_HEAD& h = m_heads[i];
    h = KRGRIDCTRL_HEAD();
    std::snprintf(h.szTitle, sizeof h.szTitle, "%s", kColumns[i].title);
    h.nType = kColumns[i].type;
    h.nOffset = kColumns[i].offset;
    h.nSize = kColumns[i].size;
    h.nDecimals = kColumns[i].decimals;
    h.nWidth = kColumns[i].width;
    h.nAlign = kColumns[i].align;
  }
  m_grid.SetHeadInfo(m_heads, m_nHeadCount, krcancel::kOrderRowSize);
  m_grid.SetDefaultCellType(RUNTIME_CLASS(CKR_DefGridCell));
  if (m_grid.GetRowCount() > 0)
    for (int c = m_grid.GetFixedColumnCount(); c < m_grid.GetColumnCount(); ++c)
      m_grid.SetCellType(0, c, RUNTIME_CLASS(CKR_HeadGridCell));
  m_grid.SetFixedColumnCount(kFixedColumns);
  m_grid.SetSortColumn(kSortColumn);
  m_grid.SetSortAscending(FALSE);
}

void CancelBoard::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_grid.m_hWnd) m_grid.MoveWindow(0, 0, cx, cy);
}

CSize CancelBoard::LeastSize() const {
  if (!m_grid.m_hWnd) return CSize(0, 0);
  int fixed = 0;
  for (int i = 0; i < kFixedColumns; ++i) fixed += kColumns[i].width;
  return CSize(fixed + ::GetSystemMetrics(SM_CXVSCROLL) + 2,
               m_grid.GetFixedRowHeight() + 2 * m_grid.GetDefCellHeight() + ::GetSystemMetrics(SM_CYHSCROLL) + 2);
}

void CancelBoard::OnPaint() {
  CPaintDC dc(this);
  CKR_MemDC mem(&dc);
  CRect client;
  GetClientRect(&client);
  mem.FillSolidRect(&client, RGB(219, 217, 218));
  mem.SetBkMode(TRANSPARENT);
}

// ---- the server and the rows ------------------------------------------------------------------------------

const CKRZIVeravServerAccountInfo* CancelBoard::Account() const {
  if (!m_pAccounts || m_nServerIndex < 0 || m_nServerIndex >= m_nAccountCount) return nullptr;
  return &m_pAccounts[m_nServerIndex];
}

int CancelBoard::GetStockServer() {
  KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccountCount);
  m_nAccountCount = 0;
  // The first stock or credit server of a logged-in account: one without a login has no list to give.
  m_nServerId = KrStockFindTradeServer(m_pAccounts, m_nAccountCount, &m_nServerIndex, kStockOrCreditServer, true);
  return m_nServerId == -1 ? 0 : 1;
}

bool CancelBoard::HoldStockServer() {
  // Kept while the trade data layer knows it and its account is logged in; after a lost link and a new login
  // on a new server (or a switch of site) it has ended, and the server there is now is taken.
  const CKRZIVeravServerAccountInfo* a = Account();
  if (!KrStockTradeServerStale(m_nServerId, a && a->nLoginCount > 0)) return false;
  const int held = m_nServerId;
  return GetStockServer() && m_nServerId != held;
}

bool CancelBoard::PrepareData0304() {
  const CKRZIVeravServerAccountInfo* a = Account();
  if (!a || !a->pLoginRows || a->nLoginCount <= 0) return false;
  if (!m_pQueryRow) m_pQueryRow = new char[kQueryRowSize];
  const CKRStockReqFun0303 row = krcancel::QueryRow(a->pLoginRows);
  std::memcpy(m_pQueryRow, &row, kQueryRowSize);
  m_nQueryRows = 1;
  return true;
}

LRESULT CancelBoard::ReqCancelData(WPARAM, LPARAM) {
  HoldStockServer();
  if (!PrepareData0304()) return 0;
  int counts[5] = {1, 0, 0, 0, 0}, sizes[5] = {kQueryRowSize, 0, 0, 0, 0};
  const int r =
      KR_SendRequest(m_hWnd, kQueryFun, WM_KR_TRADEANSWER, m_nServerId, m_pQueryRow, 1, counts, 5, sizes, 5);
  if (r < 0) {
    char text[64];
    std::snprintf(text, sizeof text, "请求可撤单数据失败![%d]", r);
    LogError("CancelBoard::ReqCancelData", __LINE__, text);
  }
  return 0;
}

LRESULT CancelBoard::OnMsgKRTradeCenter(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);
  if (head.nFunNo == kCancelFun) {
    if (head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST) {
      // The rest of a request never came (or its link went first): the cancels still awaited are named, to be
      // looked up in the day's orders.
      const std::string text = krstock::UnansweredCancelsText(m_waited.Unanswered(head.nPackId));
      if (!text.empty()) {
        LogError("CancelBoard::OnMsgKRTradeCenter", __LINE__, text.c_str());
        Tip(text.c_str(), MB_ICONEXCLAMATION);
      }
      return 1;
    }
    const bool got = KR_GetAns(kCancelFun, m_nServerId, m_pAnswer, m_nAnswerCount, m_nAnswerBytes, 0, head.nPackId) == 0 &&
                     m_pAnswer && m_nAnswerCount > 0;
    if (got) {
      m_nAnswerBytes = std::max(m_nAnswerBytes, m_nAnswerCount * krcancel::kAnswerRowSize);
      m_waited.Answered(head.nPackId, reinterpret_cast<const CKRStockAnsFun0201*>(m_pAnswer), m_nAnswerCount);
      LogCancelAnswer();
    }
    // A cancel the server refused (filled or cancelled meanwhile) is said, with the server's text.
    const std::string refused =
        KrCancelRefusalText(head.nResult, std::string(head.szResult, strnlen(head.szResult, sizeof head.szResult)),
                            got ? reinterpret_cast<const CKRStockAnsFun0201*>(m_pAnswer) : nullptr, got ? m_nAnswerCount : 0);
    if (!refused.empty()) Tip(refused.c_str(), MB_ICONEXCLAMATION);
  } else if (head.nFunNo == kQueryFun && head.nResult == 0) {
    RefreshGrid();
  }
  return 1;
}

void CancelBoard::RefreshGrid() {
  if (m_nServerId < 0) return;
  int count = 0;
  const int r = KR_ZIVeravGetMaintianData(m_nServerId, kQueryFun, m_pRows, count, m_nRowBytes);
  if (r != 0 || !m_pRows || count <= 0) {
    delete[] m_pRows;
    m_pRows = nullptr;
    m_nRowCount = m_nRowBytes = 0;
    m_grid.SetGridCtrlData(nullptr, 0);
    return;
  }
  m_nRowCount = count;
  m_nRowBytes = std::max(m_nRowBytes, count * krcancel::kOrderRowSize);
  m_grid.SetGridCtrlData(m_pRows, m_nRowCount);
}

// ---- cancels ----------------------------------------------------------------------------------------------

void CancelBoard::Tip(const char* text, UINT icon) { MessageBox(text, "提示", MB_OK | icon); }

int CancelBoard::CheckServerState() {
  const int held = m_nServerId;
  HoldStockServer();
  // Silent only while no server was ever taken; one that has ended with none after it is refused in a box.
  if (m_nServerId < 0 && held < 0) return 0;
  const std::string refusal = KrStockTradeServerRefusal(m_nServerId);
  if (!refusal.empty()) {
    Tip(refusal.c_str(), MB_ICONEXCLAMATION);
    return 0;
  }
  return 1;
}

LRESULT CancelBoard::OnMsgCancelSingle(WPARAM, LPARAM) {
  const int passed = CheckServerState();
  m_nCancelSource = 0;
  if (passed) SingleCancelEntrust();
  if (m_grid.m_hWnd) m_grid.SetFocus();
  return 0;
}

LRESULT CancelBoard::OnMsgGridDblClk(WPARAM wParam, LPARAM lParam) {
  const int row = (int)wParam, col = (int)lParam;
  if (!m_grid.IsValid(row, col)) return 0;
  m_nDblClkRow = row;
  if (CheckServerState()) {
    m_nCancelSource = 1;
    SingleCancelEntrust();
  }
  return 0;
}

void CancelBoard::SingleCancelEntrust() {
  const int row = m_nCancelSource == 1 ? m_nDblClkRow : m_grid.GetActionRow();
  const int fixed = m_grid.GetFixedRowCount();
  if (row < fixed) return;
  char* records = nullptr;
  int count = 0;
  m_grid.GetGridData(records, count);
  if (!records || count != m_grid.GetRowCount() - fixed) return;
  // The order the row showed when it was clicked (or chosen with Enter or the menu): an answer taken between
  // the click and this message may have put new rows in the list, so the order is looked up in the rows of
  // now; one that has left the list is not cancelled.
  int at = row - fixed;
  const std::vector<char>& clicked = m_grid.GetActionRecord();
  if (clicked.size() == static_cast<size_t>(krcancel::kOrderRowSize))
    at = krcancel::FindOrderRow(records, count, clicked.data());
  if (at < 0 || at >= count) return;
  if (!PrepareData0201(records + (size_t)at * krcancel::kOrderRowSize, 1, "CancelBoard::SingleCancelEntrust"))
    return;
  SendCancelRows("CancelBoard::SingleCancelEntrust");
}

LRESULT CancelBoard::OnMsgCancelAll(WPARAM, LPARAM) {
  if (CheckServerState()) AllCancelEntrust();
  return 0;
}

void CancelBoard::AllCancelEntrust() {
  if (!m_pRows || m_nRowCount <= 0) {
    Tip("没有可撤单数据,无法进行全撤操作!", MB_ICONEXCLAMATION);
    return;
  }
  // The maintained orders as the list shows them now, kept before the question: an order placed, or a list
  // read again, while the question is open is no order the trader was asked about.
  const std::vector<char> asked(m_pRows, m_pRows + static_cast<size_t>(m_nRowCount) * krcancel::kOrderRowSize);
  const int count = m_nRowCount;
  const std::string question = krstock::CancelAllQuestion(static_cast<size_t>(count), "确定对所有可撤单进行撤单操作?");
  if (MessageBox(question.c_str(), "提示", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  // The answer may have come on a new server or after the account's login ended: checked again.
  if (!CheckServerState()) return;
  if (!PrepareData0201(asked.data(), count, "CancelBoard::AllCancelEntrust")) return;
  SendCancelRows("CancelBoard::AllCancelEntrust");
}

bool CancelBoard::PrepareData0201(const char* records, int n, const char* caller) {
  m_cancelRows.clear();
  if (!records || n <= 0) return false;
  const CKRZIVeravServerAccountInfo* a = Account();
  std::vector<int> missing;
  const bool ready = a && a->pLoginRows && a->nLoginCount > 0 &&
                     krcancel::CancelRows(records, n, a->pLoginRows, a->pHolderRows, a->nHolderCount,
                                          &m_cancelRows, &missing);
  for (int market : missing) {
    char text[64];
    std::snprintf(text, sizeof text, "获取操作股东失败![%d]", market);
    LogError("CancelBoard::PrepareData0201", __LINE__, text);
  }
  if (ready && !m_cancelRows.empty()) return true;
  LogError(caller, __LINE__, "委托撤单数据准备失败");
  Tip("委托撤单数据准备失败", MB_ICONEXCLAMATION);
  return false;
}

void CancelBoard::SendCancelRows(const char* caller) {
  const int n = (int)m_cancelRows.size();
  int counts[5] = {n, 0, 0, 0, 0}, sizes[5] = {krcancel::kCancelRowSize, 0, 0, 0, 0};
  const int r = KR_SendRequest(m_hWnd, kCancelFun, WM_KR_TRADEANSWER, m_nServerId,
                               reinterpret_cast<char*>(m_cancelRows.data()), n, counts, 5, sizes, 5);
  if (r > 0) {
    LogCancelSent();
    m_waited.Sent(r, m_cancelRows);
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "撤单指令发送失败![%d]", r);
  LogError(caller, __LINE__, text);
  Tip("撤单指令发送失败!", MB_ICONEXCLAMATION);
}

void CancelBoard::LogCancelSent() {
  for (const CKRStockReqFun0201& row : m_cancelRows)
    KR_AddLogInfo(krcancel::kModule, kLevelSent, "%s", krcancel::CancelSentLine(row).c_str());
}

void CancelBoard::LogCancelAnswer() {
  for (const std::string& line : krcancel::CancelAnswerLines(
           reinterpret_cast<const CKRStockAnsFun0201*>(m_pAnswer), m_nAnswerCount))
    KR_AddLogInfo(krcancel::kModule, kLevelAnswer, "%s", line.c_str());
}

// ---- the host dialog --------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CCancelDlg, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CCancelDlg, CKR_DialogExt)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CCancelDlg::CCancelDlg() : CKR_DialogExt(IDD_KR_CANCELBOARD, nullptr) {}
CCancelDlg::~CCancelDlg() {}

int CCancelDlg::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_DialogExt::OnCreate(cs) == -1) return -1;
  if (!m_pane.Create(nullptr, "可撤单", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), this,
                     KR_CANCELBOARD_PANE_ID))
    return -1;
  return 0;
}

BOOL CCancelDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

BOOL CCancelDlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  PlacePane();
  HoldLeastSize();
  return TRUE;
}

CSize CCancelDlg::LeastClientSize() const {
  const CSize pane = m_pane.LeastSize();
  return pane.cx > 0 ? CSize(pane.cx + 2, pane.cy) : CSize(0, 0);
}

void CCancelDlg::PlacePane() {
  if (!m_pane.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_pane.MoveWindow(client.left + 1, client.top, std::max(0, client.Width() - 2), client.Height());
}

void CCancelDlg::OnSize(UINT nType, int cx, int cy) {
  CKR_DialogExt::OnSize(nType, cx, cy);
  PlacePane();
}

void CCancelDlg::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  PlacePane();
}
