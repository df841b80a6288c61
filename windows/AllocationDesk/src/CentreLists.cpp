// The list hosts of the two centres and their query list.
#include <algorithm>
#include <cstring>

#include "KrAllocationDesk.h"
#include "KrQueryColumns.h"

namespace {
// Shows the two centres' records in list windows and lays the pair out beside a page's button. The
// list turns a currency byte into its name and reports presses to its host as messages. The host
// checks a double-clicked row and passes it to the page as a row number, so the page must look the
// record up itself. Each derived host supplies the columns, whose offsets have to match the answer
// records byte for byte. The placing function and the least-size function share the same margins
// and must be changed together.
const COLORREF kRowBack = RGB(239, 239, 239);
const COLORREF kRowAlternate = RGB(229, 221, 207);
}  // namespace

// ---- the list

BEGIN_MESSAGE_MAP(CKR_CentreListCtrl, CKR_ListQueryTrade)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

int CKR_CentreListCtrl::OnUpDataItemParam(int nRow, int nColumn, int bFocused, KRLISTCTRL_HEAD* pHead, char*& pText,
                                          unsigned long& crText, unsigned long& crBack) {
  // Only the currency column is drawn here; the header row (negative row) and the other formats go
  // to the base class.
  if (nRow < 0 || !pHead || pHead->nFormat != KR_ALLOC_CELL_CURRENCY)
    return CKR_ListQueryTrade::OnUpDataItemParam(nRow, nColumn, bFocused, pHead, pText, crText, crBack);
  if (!pText || nRow >= m_nRows || m_nRecordSize <= 0) return 0;
  const char* record = Record(m_display, nRow);
  // An offset outside the record yields 0 as the currency instead of reading a neighbouring
  // record's bytes.
  const char currency = pHead->nOffset >= 0 && pHead->nOffset < m_nRecordSize ? record[pHead->nOffset] : 0;
  const char* text = krservice::CurrencyText(currency);
  // The room depends on who owns the buffer: m_cell is known by its own size, while another buffer
  // is taken to hold only the column's nLength bytes, at least 1. One byte is kept for the
  // terminator, so a room of 1 gives an empty text.
  const size_t room = m_cell.empty() || pText != m_cell.data() ? (size_t)std::max(pHead->nLength, 1) : m_cell.size();
  const size_t n = std::min(std::strlen(text), room - 1);
  std::memcpy(pText, text, n);
  pText[n] = 0;
  return 0;
}

void CKR_CentreListCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  CKR_Com_ListCtrl::OnLButtonDown(nFlags, point);
  const int row = HitTest(point);
  // The row is sent only after the base class has handled the press. The handle is tested because
  // GetParent needs a window that still exists; a press below the rows gives a negative row and
  // sends nothing.
  if (row >= 0 && m_hWnd)
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KRALLOC_LIST_CLICK, (WPARAM)row, 0);
}

void CKR_CentreListCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CKR_Com_ListCtrl::OnLButtonDblClk(nFlags, point);
  const int row = HitTest(point);
  if (row >= 0 && m_hWnd)
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KRALLOC_LIST_DBLCLK, (WPARAM)row, 0);
}

void CKR_CentreListCtrl::OnRButtonDown(UINT nFlags, CPoint point) {
  // Calls the base handler directly, not this class's OnLButtonDown, so a right click selects the
  // row without sending WM_KRALLOC_LIST_CLICK to the host.
  CKR_Com_ListCtrl::OnLButtonDown(nFlags, point);  // the press selects the row under it
  KrShowCopyRefreshMenu(this, point, WM_KRALLOC_LIST_REFRESH);
}

// ---- the hosts

BEGIN_MESSAGE_MAP(CKRWnd_CentreList, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_MESSAGE(WM_KRALLOC_LIST_DBLCLK, OnListDblClk)
  ON_MESSAGE(WM_KRALLOC_LIST_REFRESH, OnListRefresh)
  ON_MESSAGE(WM_KRALLOC_LIST_CLICK, OnListClick)
END_MESSAGE_MAP()

CKRWnd_CentreList::CKRWnd_CentreList() : m_nSide(-1), m_nHeads(0) {
  std::memset(m_heads, 0, sizeof m_heads);
  for (KRLISTCTRL_HEAD& h : m_heads) h.nAlign = 2;
}

BOOL CKRWnd_CentreList::CreateHost(CWnd* parent, LPCSTR text, int side) {
  // 1 stands for the NC list and 0 for the FC list. The double-click and refresh handlers choose
  // their message or centre by it.
  m_nSide = side;
  CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  return Create(cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER, CRect(0, 0, 100, 100), parent,
                KR_ID_ALLOC_LIST);
}

int CKRWnd_CentreList::OnCreate(LPCREATESTRUCTA cs) {
  // Returning -1 here or below makes CreateHost fail and leaves no host window.
  if (CWnd::OnCreate(cs) == -1) return -1;
  CRect rc;
  GetClientRect(&rc);
  if (!m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, rc, this, 1)) return -1;
  m_list.ModifyExtendedStyle(0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_list.EnableSort(1, 1);
  // The derived class fills m_heads and m_nHeads, so this must come before SetHeadDef. It works
  // here because the window is created after construction; a call from the base constructor would
  // not reach the derived version.
  MakeHeads();
  m_list.SetHeadDef(m_heads, m_nHeads, RecordSize(), 2);
  m_list.SetBkColor(kRowBack);
  m_list.SetTextBkColor(kRowAlternate);
  m_list.SetListBackColor(kRowBack, kRowAlternate);
  return 0;
}

void CKRWnd_CentreList::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (!m_list.m_hWnd) return;
  m_list.MoveWindow(0, 0, cx, cy);
  m_list.ShowWindow(SW_SHOW);
}

LRESULT CKRWnd_CentreList::OnListDblClk(WPARAM wParam, LPARAM) {
  const int row = (int)wParam;
  // The row is checked against the current row count because it arrives as a bare message
  // parameter. With 3 rows, row 7 returns 0 and the page hears nothing.
  if (row < 0 || row >= m_list.GetListItems()) return 0;
  if (CWnd* parent = GetParent())
    parent->SendMessage(m_nSide == 1 ? WM_KRALLOC_DBLCLK_NC : WM_KRALLOC_DBLCLK_FC, wParam, 0);
  return 1;
}

LRESULT CKRWnd_CentreList::OnListRefresh(WPARAM, LPARAM) {
  // The page expects a centre number, which runs opposite to m_nSide: the NC host (side 1) sends 0
  // and the FC host (side 0) sends 1.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_KRALLOC_REFRESH, m_nSide == 1 ? 0 : 1, 0);
  return 1;
}

void CKRWnd_FundList::MakeHeads() {
  m_heads[0] = krquery::ListHead({"序", 31000, 0, 0, 0, 30, 1, 2});
  // The offsets follow a packed record: the currency is one byte at 41 and the amount starts right
  // behind it at 42, with no padding. Changing the answer struct means changing these numbers.
  m_heads[1] = krquery::ListHead({"币种", KR_ALLOC_CELL_CURRENCY, 41, 1, 0, 80, 5, 2});
  m_heads[2] = krquery::ListHead({"可用资金", 31003, 42, 8, 2, 120, 2, 1});
  m_nHeads = 3;
}

void CKRWnd_StockList::MakeHeads() {
  m_heads[0] = krquery::ListHead({"序", 31000, 0, 0, 0, 30, 1, 2});
  // Code and name are adjacent 24-byte fields, so the name starts at 61 + 24 = 85.
  m_heads[1] = krquery::ListHead({"证券代码", 31005, 61, 24, 0, 120, 5, 0});
  m_heads[2] = krquery::ListHead({"证券名称", 31005, 85, 24, 0, 120, 5, 0});
  m_heads[3] = krquery::ListHead({"可用数量", 31006, 158, 8, 0, 80, 3, 1});
  m_nHeads = 4;
}

void KrPlaceCentreLists(CWnd& page, int buttonId, CWnd& listNC, CWnd& listFC, int captionNC, int captionFC) {
  CWnd* button = page.GetDlgItem(buttonId);
  if (!button || !listNC.m_hWnd || !listFC.m_hWnd) return;
  CRect client, rb;
  page.GetClientRect(&client);
  button->GetWindowRect(&rb);
  page.ScreenToClient(&rb);
  // With the button's right edge at 200 and a client area of 700 by 400, left is 210, right 680
  // and mid 200. The upper list then spans 22 to 190 and the lower 212 to 380.
  const int left = rb.right + 10, right = client.right - 20, mid = client.Height() / 2;
  struct Place {
    CWnd* w;
    CRect rc;
  } places[] = {
      {&listNC, CRect(left, client.top + 22, right, mid - 10)},
      {&listFC, CRect(left, mid + 12, right, client.bottom - 20)},
      {page.GetDlgItem(captionNC), CRect(left, client.top + 5, left + 100, client.top + 20)},
      {page.GetDlgItem(captionFC), CRect(left, mid - 5, left + 100, mid + 10)},
  };
  for (Place& p : places) {
    // A page without one of the captions still gets its lists placed.
    if (!p.w) continue;
    p.w->ShowWindow(SW_HIDE);
    p.w->MoveWindow(&p.rc);
    p.w->ShowWindow(SW_SHOW);
  }
}

CSize KrCentreListsLeast(const CWnd& page, int buttonId, const CWnd& listNC, const CWnd& listFC, int captionNC,
                         int captionFC) {
  const CWnd* button = page.GetDlgItem(buttonId);
  if (!button || !listNC.m_hWnd || !listFC.m_hWnd) return CSize(0, 0);
  std::initializer_list<HWND> placed = {listNC.m_hWnd, listFC.m_hWnd, ::GetDlgItem(page.m_hWnd, captionNC),
                                        ::GetDlgItem(page.m_hWnd, captionFC)};
  const CSize form = CKR_DialogExt::ChildrenExtent(page, 4, placed);
  CRect rb;
  button->GetWindowRect(&rb);
  page.ScreenToClient(&rb);
  // As KrPlaceCentreLists places them: 10 pixels after the button, 20 short of the right edge; the upper list
  // from 22 down to 10 above the middle, the lower from 12 below it to 20 above the bottom.
  const int listWidth = 160, listHeight = 60;
  // With the button's right edge at 200 the width is at least 200 + 10 + 160 + 20 = 390. The
  // height is at least 2 * 92 + 1 = 185: mid is then 92, the upper list spans 22 to 82 and the
  // lower 104 to 165, both at least 60 high.
  return CSize(std::max<int>(form.cx, rb.right + 10 + listWidth + 20), std::max<int>(form.cy, 2 * (listHeight + 32) + 1));
}
