// The history page: the date bar, the transfer history (140403) and its list.
#include <algorithm>
#include <cstring>

#include "KrBankLinkDesk.h"
#include "KrQueryColumns.h"
#include "KrWindowKeys.h"
#include "ToolBox.h"

namespace {
// Takes a query from the date bar to the list. The bar turns its pickers into numbers, checks the
// range and posts WM_KRBANK_HISTORY to its parent; the page checks the pace, holds the account and
// sends the request. The answer comes back later as WM_KR_TRADEANSWER, and its rows replace
// m_rows, which the list then shows. The list draws two code columns as texts and leaves the other
// columns to its base class.
const COLORREF kHistoryBack = RGB(239, 239, 239);
const COLORREF kHistoryAlternate = RGB(229, 221, 207);
const int kHistoryCodeOperation = 31201;
const int kHistoryCodeState = 31202;

// Packs the picker's date into one number, so that later dates compare greater: 5 March 2024 gives
// 20240000 + 300 + 5 = 20240305. A picker without a window or without a valid date gives 0.
int DateOf(CDateTimeCtrl& picker) {
  SYSTEMTIME t = {};
  if (!picker.m_hWnd || picker.GetTime(&t) != GDT_VALID) return 0;
  return t.wYear * 10000 + t.wMonth * 100 + t.wDay;
}
}  // namespace

// ---- the list

BEGIN_MESSAGE_MAP(CKR_BankHistoryList, CKR_ListQueryTrade)
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

int CKR_BankHistoryList::OnUpDataItemParam(int nRow, int nColumn, int bFocused, KRLISTCTRL_HEAD* pHead,
                                           char*& pText, unsigned long& crText, unsigned long& crBack) {
  // Headers, negative rows and the plain columns go to the base class; the rest of this method
  // handles the two code columns alone.
  if (nRow < 0 || !pHead || (pHead->nFormat != kHistoryCodeOperation && pHead->nFormat != kHistoryCodeState))
    return CKR_ListQueryTrade::OnUpDataItemParam(nRow, nColumn, bFocused, pHead, pText, crText, crBack);
  if (!pText || nRow >= m_nRows || m_nRecordSize <= 0) return 0;
  int32_t value = 0;
  // The field is copied out byte by byte because a record offset such as 185 is not aligned for an
  // int32_t. A field that would reach past the record is not read, and value stays 0.
  if (pHead->nOffset >= 0 && pHead->nOffset + static_cast<int>(sizeof value) <= m_nRecordSize)
    std::memcpy(&value, Record(m_display, nRow) + pHead->nOffset, sizeof value);
  const std::string text =
      pHead->nFormat == kHistoryCodeOperation ? krbank::OperationText(value) : krbank::StateText(value);
  // The room is the list's own cell buffer when pText points at it, else the column's length. It
  // must be at least 1, or room - 1 would wrap round; with a room of 1 the cell becomes the empty
  // string.
  const size_t room = m_cell.empty() || pText != m_cell.data() ? (size_t)std::max(pHead->nLength, 1) : m_cell.size();
  const size_t n = std::min(text.size(), room - 1);
  std::memcpy(pText, text.data(), n);
  pText[n] = 0;
  return 0;
}

void CKR_BankHistoryList::OnRButtonDown(UINT nFlags, CPoint point) {
  CKR_Com_ListCtrl::OnLButtonDown(nFlags, point);  // the press selects the row under it
  KrShowCopyRefreshMenu(this, point, WM_KRBANK_LIST_REFRESH);
}

// ---- the bar

BEGIN_MESSAGE_MAP(CKRDialog_Query, CDialogEx)
  ON_BN_CLICKED(KR_IDC_BANK_HISTORY_QUERY, OnQuery)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CKRDialog_Query::CKRDialog_Query() : CDialogEx(KR_IDD_BANK_QUERYBAR, nullptr) {}

BOOL CKRDialog_Query::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // The pickers have to be attached to their controls before SetTime below can reach them.
  m_from.SubclassDlgItem(KR_IDC_BANK_HISTORY_FROM, this);
  m_to.SubclassDlgItem(KR_IDC_BANK_HISTORY_TO, this);
  // Both dates start at today by the program's clock, not the picker's own reading of the system's.
  SYSTEMTIME today;
  AfxGetLocalTime(&today);
  m_from.SetTime(&today);
  m_to.SetTime(&today);
  m_btnQuery.SubclassDlgItem(KR_IDC_BANK_HISTORY_QUERY, this);
  m_btnQuery.LoadImageFile(L"config\\icon\\image_allcancel.png");
  m_btnQuery.m_strCaption = "查询";
  m_btnQuery.SetWindowText("查询");
  return TRUE;
}

BOOL CKRDialog_Query::PreTranslateMessage(MSG* pMsg) {
  // Return and Escape stop here; the dialog would otherwise take them as OK or Cancel and close
  // the bar inside its page.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CKRDialog_Query::OnQuery() {
  const int start = DateOf(m_from), end = DateOf(m_to);
  switch (krbank::CheckHistoryRange(start, end)) {
    case krbank::kRangeStartAfterEnd:
      MessageBox("起始日期大于结束日期,请重新选择起始日期和结束日期", "提示", MB_OK);
      return;
    case krbank::kRangeOverThreeMonths:
      MessageBox("请求查询时间跨度大于三个月,请重新选择查询时间", "提示", MB_OK);
      return;
    default:
      break;
  }
  // Posted, not sent, so the click is finished before the page starts its request or opens a
  // message box.
  if (CWnd* page = GetParent()) page->PostMessage(WM_KRBANK_HISTORY, (WPARAM)start, (LPARAM)end);
}

// ---- the page

BEGIN_MESSAGE_MAP(CKRWnd_CancelExercise, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_MESSAGE(WM_KRBANK_HISTORY, OnHistoryQuery)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_MESSAGE(WM_KRBANK_LIST_REFRESH, OnListRefresh)
END_MESSAGE_MAP()

CKRWnd_CancelExercise::CKRWnd_CancelExercise()
    : m_account(krservice::kOptionTradeType), m_pacer(krbank::kHistoryGapMs) {
  std::memset(m_heads, 0, sizeof m_heads);
}

int CKRWnd_CancelExercise::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!m_bar.Create(KR_IDD_BANK_QUERYBAR, this)) return -1;
  m_bar.ShowWindow(SW_SHOW);
  CRect rc;
  GetClientRect(&rc);
  // With LVS_OWNERDATA the control stores no cell texts but asks for them as it draws, which is
  // why the rows must be kept in m_rows.
  if (!m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(1, 30, rc.right - 1, rc.bottom), this,
                     KR_ID_BANK_LIST))
    return -1;
  m_list.ModifyExtendedStyle(0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_list.EnableSort(1, 1);
  m_list.SetPaneKind(2);
  // The third and fourth values are a field's byte offset and size in CKROptionAnsFun0403: the
  // operation at 185 with 4 bytes is followed by the date at 189, and that by the time at 193. A
  // change to the record's layout must be followed here.
  const krquery::ListColumn columns[] = {
      {"日期", 31001, 189, 4, 0, 80, 31001, 2},
      {"时间", 31002, 193, 4, 0, 72, 31002, 2},
      {"银行", 31005, 56, 64, 0, 80, 31005, 2},
      {"操作类型", kHistoryCodeOperation, 185, 4, 0, 80, 31004, 2},
      {"转账金额", 31003, 197, 8, 2, 80, 31003, 2},
      {"银行余额", 31003, 205, 8, 2, 80, 31003, 2},
      {"结果", kHistoryCodeState, 213, 4, 0, 72, 31004, 2},
      {"流水号", 5, 152, 24, 0, 100, 5, 2},
      {"备注", 5, 217, 256, 0, 120, 5, 0},
  };
  const int n = krquery::MakeListHeads(m_heads, columns);
  m_list.SetHeadDef(m_heads, n, sizeof(CKROptionAnsFun0403), 2);
  m_list.SetBkColor(kHistoryBack);
  m_list.SetTextBkColor(kHistoryAlternate);
  m_list.SetListBackColor(kHistoryBack, kHistoryAlternate);
  return 0;
}

void CKRWnd_CancelExercise::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // The bar takes the top 30 pixels and the list the rest, each 1 pixel in from the sides: a page
  // of 600 by 200 gives a list of 598 by 170.
  if (m_bar.m_hWnd) m_bar.MoveWindow(1, 0, cx - 2, 30);
  if (m_list.m_hWnd) m_list.MoveWindow(1, 30, cx - 2, cy - 30);
}

LRESULT CKRWnd_CancelExercise::OnHistoryQuery(WPARAM, LPARAM) {
  const uint64_t now = KRComBaseTool_GetTickMs();
  if (!m_pacer.Allow(now)) {
    MessageBox("查询历史数据过于频繁,请稍后点击", "提示", MB_OK);
    return 0;
  }
  m_pacer.Forget();
  if (!m_account.Hold()) {
    MessageBox("尚未连接到期权交易服务器,查询失败", "提示", MB_OK);
    return 0;
  }
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  const CKROptionReqFun0400 row = krbank::HistoryRow(common);
  // The gap starts only when the pipe took the request, so a failed send does not make the user
  // wait before trying again.
  if (KrServiceSend(m_hWnd, krbank::kFunHistory, m_account.ServerId(), &row, sizeof row))
    m_pacer.Sent(now);
  else
    KrServiceLog(krbank::kLogModule, 3, "查询转账明细指令发送失败");
  return 0;
}

LRESULT CKRWnd_CancelExercise::OnTradeAnswer(WPARAM wParam, LPARAM) {
  CKR_ServiceAnswer ans;
  if (!ans.TakeHead(wParam)) return 1;
  // The head is checked before anything is fetched, so a failed query or another function's answer
  // leaves the rows shown as they are.
  if (ans.Head().funNo != krbank::kFunHistory || ans.Head().result != 0) return 1;
  const int n = ans.Fetch(m_account.ServerId(), sizeof(CKROptionAnsFun0403));
  const CKROptionAnsFun0403* rows = ans.Rows<CKROptionAnsFun0403>();
  // ans ends with this handler, so the rows are copied into the member. Without rows the range is
  // empty, and the list is cleared instead of keeping the previous result.
  m_rows.assign(rows, rows + (rows ? n : 0));
  if (m_list.m_hWnd) m_list.SetListDataPiont(reinterpret_cast<char*>(m_rows.data()), static_cast<int>(m_rows.size()));
  return 1;
}

LRESULT CKRWnd_CancelExercise::OnListRefresh(WPARAM, LPARAM) {
  m_account.Hold();  // an account logged in since, or on a new server, is found
  return 0;
}
