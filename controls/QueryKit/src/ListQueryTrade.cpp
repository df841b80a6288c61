// The query list.
#include <algorithm>
#include <cstring>

#include "KrQueryContractEdition.h"
#include "KrQueryKit.h"
#include "KrShellWidgets.h"

// Shows fixed-size records as list rows for a query pane and tells the parent window about clicks
// on them. Each cell text is made in OnUpDataItemParam, by a formatter chosen from the edition
// flag and the pane kind. Left presses and double clicks go through the base list first and are
// then sent to the parent by row. A right press opens a menu whose command comes back to
// OnQueryCommand for routing.
IMPLEMENT_DYNCREATE(CKR_ListQueryTrade, CKR_Com_ListCtrl)

BEGIN_MESSAGE_MAP(CKR_ListQueryTrade, CKR_Com_ListCtrl)
  ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnNMCustomdraw)
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_COMMAND_RANGE(KR_LIST_CMD_FIRST, KR_LIST_CMD_LAST, OnQueryCommand)
END_MESSAGE_MAP()

CKR_ListQueryTrade::CKR_ListQueryTrade() : m_nPaneKind(0) {}

CKR_ListQueryTrade::~CKR_ListQueryTrade() {}

int CKR_ListQueryTrade::OnUpDataItemParam(int nRow, int, int, KRLISTCTRL_HEAD* pHead, char*& pText,
                                          unsigned long& crText, unsigned long&) {
  if (nRow < 0) return -1;
  if (!pHead || !pText || nRow >= m_nRows || m_nRecordSize <= 0) return 0;
  krquery::Cell cell;
  const bool formatted =
      m_bContractEdition
          ? krquery::FormatContractEditionCell(pHead->nFormat, Record(m_display, nRow), m_nRecordSize,
                                               pHead->nOffset, pHead->nLength, cell)
          : krquery::FormatCell(m_nPaneKind, pHead->nFormat, Record(m_display, nRow), m_nRecordSize,
                                pHead->nOffset, pHead->nLength, cell);
  if (!formatted) return 0;
  // The text stays inside the list's cell buffer, which pText points into.
  const size_t room = m_cell.empty() || pText != m_cell.data() ? (size_t)std::max(pHead->nLength, 1) : m_cell.size();
  // One byte is kept for the terminator: with nLength 8 and pText outside m_cell, room is 8 and a
  // 10-character text is cut to 7. Room is at least 1, so room - 1 cannot wrap round.
  const size_t n = std::min(cell.text.size(), room - 1);
  std::memcpy(pText, cell.text.data(), n);
  pText[n] = 0;
  if (cell.coloured) crText = cell.colour;
  return 0;
}

void CKR_ListQueryTrade::OnLButtonDown(UINT nFlags, CPoint point) {
  CKR_Com_ListCtrl::OnLButtonDown(nFlags, point);
  const int row = HitTest(point);
  // SendMessage waits, so the parent has dealt with the row before this handler returns.
  if (row >= 0 && m_hWnd)
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KRQUERY_ROWCLICK, (WPARAM)row, 0);
}

void CKR_ListQueryTrade::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CKR_Com_ListCtrl::OnLButtonDblClk(nFlags, point);
  const int row = HitTest(point);
  if (row >= 0 && m_hWnd)
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KRQUERY_ROWDBLCLK, (WPARAM)row, 0);
}

void CKR_ListQueryTrade::OnRButtonDown(UINT nFlags, CPoint point) {
  if (m_bContractEdition) {
    ShowEditionMenu(point);
    return;
  }
  // The press selects the row under it as a left press would; in the cancellable-order pane a right click
  // on a row's image must not act as an image click (which cancels).
  const int images = m_bRowImages;
  if (m_nPaneKind == krquery::kPaneCancel) m_bRowImages = 0;
  CKR_Com_ListCtrl::OnLButtonDown(nFlags, point);
  // Put back before the early returns below, so later left presses still act on row images.
  if (m_nPaneKind == krquery::kPaneCancel) m_bRowImages = images;
  if (!m_hWnd) return;
  CPoint screen = point;
  ClientToScreen(&screen);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (const krquery::MenuItem& item : krquery::MenuOf(m_nPaneKind)) menu.AppendMenu(MF_STRING, item.id, item.caption);
  // The list owns the menu, which brings the command to its own ON_COMMAND_RANGE entry.
  menu.TrackPopupMenu(TPM_LEFTALIGN, screen.x, screen.y, this);
  menu.DestroyMenu();
}

void CKR_ListQueryTrade::OnQueryCommand(UINT nId) { KrRouteListCommand(this, nId); }
