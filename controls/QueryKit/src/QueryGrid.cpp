// The query grid. See KrQueryGrid.h.
#include <algorithm>
#include <cstring>

#include "GridFormat.h"
#include "KrQueryGrid.h"

namespace {

// Shows a block of fixed-size records in a grid with its own look, sorting, menus, keys and
// copying, and reports user actions to the parent by posted messages. OnGetDispInfo formats cells
// on request, while the two update hooks rework texts and colours for coded fields. A right click
// stores the action row, which a menu command later carries to the parent. m_bBuilderTable
// switches many handlers to a second set of rules, and m_nPaneKind chooses within either set.
const COLORREF kGridBack = RGB(239, 239, 239);
const COLORREF kEvenRow = RGB(229, 221, 207);
const COLORREF kHeading = RGB(192, 190, 191);

void MakeFont(LOGFONTA& lf, const char* face, int height) {
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  // Copying one byte less than the array into a zeroed structure keeps the face name terminated.
  std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
}

}  // namespace

int SetHeadCellType(CGridCtrl* grid, CRuntimeClass* cellClass) {
  // Row 0 has to exist already, so the grid needs its rows before this is called; 0 means nothing
  // was changed.
  if (!grid || grid->GetRowCount() <= 0) return 0;
  for (int c = 0; c < grid->GetColumnCount(); ++c) grid->SetCellType(0, c, cellClass);
  return 1;
}

IMPLEMENT_DYNCREATE(CKR_QueryGridCtrl, CKR_GridCtrlExt)

BEGIN_MESSAGE_MAP(CKR_QueryGridCtrl, CKR_GridCtrlExt)
  ON_NOTIFY_REFLECT(GVN_GETDISPINFO, OnGetDispInfo)
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_COMMAND_RANGE(krquery::kGridCmdFirst, krquery::kGridCmdLast, OnMenuCommand)
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CKR_QueryGridCtrl::CKR_QueryGridCtrl() : m_nPaneKind(0), m_nActionRow(-1), m_bBuilderTable(FALSE) { InitGrid(); }

CKR_QueryGridCtrl::~CKR_QueryGridCtrl() {}

// Runs from the constructor, before the grid has a window, so it can only set state that needs
// none.
void CKR_QueryGridCtrl::InitGrid() {
  SetGridBkColor(kGridBack);
  SetGridLineColor(kGridBack);
  SetListMode(TRUE);
  SetSingleRowSelection(TRUE);
  EnableSelection(TRUE);
  SetHeaderSort(TRUE);
  // The highlighted row shows as the selection the cells paint, not in GridBox's highlight colours.
  m_bHighLightRow = FALSE;
  LOGFONTA lf;
  if (CGridDefaultCell* normal = GetDefaultCell(FALSE, FALSE)) {
    normal->SetBackClr(kGridBack);
    normal->SetTextClr(RGB(0, 0, 0));
    normal->SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    MakeFont(lf, "Arial", 16);
    normal->SetFont(&lf);
  }
  // Fixed-column cells take the heading colours but keep the font they had.
  if (CGridDefaultCell* column = GetDefaultCell(FALSE, TRUE)) {
    column->SetBackClr(kHeading);
    column->SetTextClr(RGB(0, 0, 0));
  }
  MakeFont(lf, "宋体", 14);
  // Both default cells of the fixed rows are set: FALSE is the ordinary heading, TRUE the corner
  // shared with the fixed columns.
  for (BOOL col : {FALSE, TRUE})
    if (CGridDefaultCell* row = GetDefaultCell(TRUE, col)) {
      row->SetBackClr(kHeading);
      row->SetTextClr(RGB(0, 0, 0));
      row->SetFont(&lf);
    }
}

void CKR_QueryGridCtrl::PostToParent(UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a window there is no parent to ask for and the message is dropped.
  CWnd* parent = m_hWnd ? GetParent() : nullptr;
  if (parent) parent->PostMessage(message, wParam, lParam);
}

// ---- texts ------------------------------------------------------------------------------------------------

void CKR_QueryGridCtrl::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult) {
  GV_DISPINFO* di = (GV_DISPINFO*)pNMHDR;
  const int row = di->item.row, col = di->item.col;
  *pResult = 0;
  if (row < GetFixedRowCount()) {
    if (col >= GetHeadCount()) return;
    const KRGRIDCTRL_HEAD& h = GetHeads()[col];
    // The length is bounded because a title may fill its array and leave no terminator.
    di->item.strText = CString(h.szTitle, (int)strnlen(h.szTitle, sizeof h.szTitle));
    di->item.nFormat = (UINT)h.nShow;
    di->item.crBkClr = kHeading;
    di->item.crFgClr = RGB(0, 0, 0);
    di->item.nMargin = 0;
    MakeFont(di->item.lfFont, "宋体", 14);
    return;
  }
  if (GetRecordCount() <= 0) return;
  const char* rec = GetRecord(row);
  // Starts empty, so a row without a record or a column beyond the heads shows blank but still
  // gets its font and colours below.
  char text[kr::grid::KR_GRID_TEXT_CAP] = {};
  if (rec && col < GetHeadCount()) kr::grid::FormatCell(GetHeads()[col], rec, GetRecordSize(), row, text, sizeof text);
  di->item.strText = text;
  MakeFont(di->item.lfFont, "Arial", 16);
  di->item.crFgClr = RGB(0, 0, 0);
  di->item.nMargin = 0;
  di->item.nFormat = DT_CENTER;
  // The row number counts the heading: under one fixed row the first record is row 1 and takes
  // kGridBack, the second is row 2 and takes kEvenRow.
  di->item.crBkClr = row % 2 ? kGridBack : kEvenRow;
}

int CKR_QueryGridCtrl::OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText,
                                    unsigned long& crBack, unsigned int& nFormat, LOGFONTA*& pFont, unsigned long&) {
  // The owner's text comes first, so the price type name below can replace it.
  const int result = UpdateOwnerItem(nRow, nCol, strText, crText, crBack, nFormat, pFont);
  // The builder's order rows name their price type in the column that carries its id (kinds 1 and 3).
  if (result == 0 && m_bBuilderTable && (m_nPaneKind == 1 || m_nPaneKind == 3) && nCol < GetHeadCount() &&
      GetHeads()[nCol].nId == krquery::kBuilderPriceTypeColumn) {
    const char* rec = GetRecord(nRow);
    int32_t priceType = 0;
    // The field is four bytes at offset 340, so the record must hold at least 344. memcpy is used
    // because the address need not be aligned. A shorter record leaves priceType at 0, which is
    // still looked up.
    if (rec && GetRecordSize() >= 344) std::memcpy(&priceType, rec + 340, sizeof priceType);
    if (const char* name = krquery::BuilderPriceTypeName(priceType)) strText = name;
  }
  return result;
}

int CKR_QueryGridCtrl::OnUpdateNormalItemParam(int nRow, int, KRGRIDCTRL_HEAD* pHead, char*& pText, unsigned long& crText,
                                               unsigned long&, unsigned int&, LOGFONTA*&) {
  char* records = nullptr;
  int count = 0;
  GetGridData(records, count);
  // With no records the answer is -1, and pText and the colours stay untouched.
  if (!records || count < 1) return -1;
  krquery::Cell cell;
  if (m_bBuilderTable) {
    const char* rec = GetRecord(nRow);
    // A negative nSize is raised to 0 first, because the cast to size_t would make it huge.
    if (pHead && pText &&
        krquery::BuilderCodedText(pHead->nType, pText, (size_t)std::max(pHead->nSize, 0), rec,
                                  rec ? (size_t)GetRecordSize() : 0, cell)) {
      // strncpy pads with zeros up to KR_GRID_FIELD_MAX, so the buffer must be that long however
      // short the text is.
      std::strncpy(pText, cell.text.c_str(), kr::grid::KR_GRID_FIELD_MAX);
      if (cell.coloured) crText = cell.colour;
    }
    return 0;
  }
  if (pHead && pText && krquery::GridCodedText(pHead->nType, pText, (size_t)std::max(pHead->nSize, 0), cell)) {
    // pText is GridBox's field buffer of KR_GRID_FIELD_MAX + 1 bytes; the coded texts are short.
    std::strncpy(pText, cell.text.c_str(), kr::grid::KR_GRID_FIELD_MAX);
    if (cell.coloured) crText = cell.colour;
  }
  return 0;
}

// ---- mouse ------------------------------------------------------------------------------------------------

void CKR_QueryGridCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  CCellID cell = GetCellFromPt(point);
  if (IsValid(cell) && cell.row < GetFixedRowCount() && GetHeaderSort()) {
    // The heading's sort state is the query grid's own rule (OnFixedRowClick), not GridBox's.
    EndEditing();
    SetFocus();
    OnFixedRowClick(cell);
    return;
  }
  CKR_GridCtrlExt::OnLButtonDown(nFlags, point);
  if (IsValid(cell) && cell.row >= GetFixedRowCount()) SetRowHighLight(cell.row);
  if (m_bBuilderTable && m_nPaneKind == 1 && IsValid(cell) && cell.row >= GetFixedRowCount() && cell.col == 0) {
    // The message carries no row, so the action row has to be set before it is posted.
    SetActionRow(cell.row);
    PostToParent(WM_KRGRID_ROWCLICK, 0, 0);
  }
}

void CKR_QueryGridCtrl::OnFixedRowClick(CCellID& cell) {
  const krquery::GridSort s =
      krquery::GridHeadingClick(IsValid(cell) != FALSE, cell.col, GetHeaderSort() != FALSE, GetSortColumn(),
                                GetSortAscending() != FALSE);
  if (!s.act) return;
  // Refused before the sort state changes, so a column that does not sort leaves the old mark and
  // order in place.
  if (m_bBuilderTable && GetRecordCount() > 0 && !krquery::BuilderColumnSorts(m_nPaneKind, cell.col, GetColumnCount()))
    return;
  SetSortColumn(s.column);
  SetSortAscending(s.ascending ? TRUE : FALSE);
  // The order matters: sorting uses the column and direction just set, the cell texts are then
  // rewritten from the moved records, and the repaint comes last.
  SortRecords(m_records.data(), m_nRecordCount);
  WriteCellTexts(GetFixedRowCount(), GetRowCount() - 1);
  if (m_hWnd) Invalidate(FALSE);
  const unsigned command = m_bBuilderTable ? 0 : krquery::GridKindOf(m_nPaneKind).headingCommand;
  // A zero command means the parent is not told about the new order.
  if (command) PostToParent(command, 0, 0);
}

void CKR_QueryGridCtrl::OnRButtonUp(UINT nFlags, CPoint point) {
  CKR_GridCtrlExt::OnRButtonUp(nFlags, point);
  CCellID cell = GetCellFromPt(point);
  if (IsValid(cell) && cell.row < GetFixedRowCount()) return;  // no menu on the heading
  // A click off the cells stores -1, so a command chosen from the menu does not act on an earlier
  // row.
  SetActionRow(IsValid(cell) ? cell.row : -1);
  const std::vector<krquery::MenuItem> items =
      m_bBuilderTable ? krquery::BuilderGridMenu(m_nPaneKind) : krquery::GridKindOf(m_nPaneKind).menu;
  if (items.empty()) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (const krquery::MenuItem& item : items) menu.AppendMenu(MF_STRING, item.id, item.caption);
  CPoint screen;
  ::GetCursorPos(&screen);
  // The grid is the menu's owner, so the choice arrives at OnMenuCommand, which reads the row
  // stored above.
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  menu.DestroyMenu();
}

void CKR_QueryGridCtrl::OnMenuCommand(UINT nId) {
  if (nId == krquery::kGridCmdCopy) {
    CopyToClipboard();
    return;
  }
  // The menu id itself serves as the message number, with the action row in wParam. That row
  // counts the heading rows and may be -1.
  PostToParent(nId, (WPARAM)m_nActionRow, 0);
}

void CKR_QueryGridCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (m_bBuilderTable) {
    CKR_GridCtrlExt::OnLButtonDblClk(nFlags, point);
    const CCellID cell = GetCellFromPt(point);
    // Column 0 is left out; in kind 1 its single press has already posted the row click.
    if (!IsValid(cell) || cell.row < GetFixedRowCount() || cell.col == 0) return;
    if (m_nPaneKind == 1 || m_nPaneKind == 4) {
      SetActionRow(cell.row);
      PostToParent(m_nPaneKind == 1 ? WM_KRGRID_ROWCLICK : WM_KRGRID_ROWOPEN, 0, 0);
    }
    return;
  }
  if (krquery::GridKindOf(m_nPaneKind).passOn) {
    CCellID cell = GetCellFromPt(point);
    if (IsValid(cell)) {
      // The message is handled later, when sorting or new data may have moved the rows; the copy
      // still holds the bytes that were clicked.
      KeepActionRecord(cell.row);  // the double click's row is its wParam; the action row stays
      PostToParent(WM_KRGRID_DBLCLK, (WPARAM)cell.row, (LPARAM)cell.col);
    }
  }
  CKR_GridCtrlExt::OnLButtonDblClk(nFlags, point);
}

void CKR_QueryGridCtrl::KeepActionRecord(int row) {
  // Cleared first, so each early return below leaves an empty record and not the previous one.
  m_actionRecord.clear();
  const int index = row - GetFixedRowCount();
  if (index < 0 || index >= m_nRecordCount || m_nRecordSize <= 0) return;
  // With one fixed row and 200-byte records, grid row 3 is index 2 and starts at byte 400;
  // m_records must then hold at least 600 bytes.
  const size_t at = static_cast<size_t>(index) * static_cast<size_t>(m_nRecordSize);
  if (at + static_cast<size_t>(m_nRecordSize) > m_records.size()) return;
  m_actionRecord.assign(m_records.begin() + at, m_records.begin() + at + m_nRecordSize);
}

// ---- keys -------------------------------------------------------------------------------------------------

void CKR_QueryGridCtrl::HighlightRow(int row) {
  SetRowHighLight(row);
  // Read back because the grid may not have taken the row asked for; a negative row clears the
  // selection too.
  const int now = GetRowHighLight();
  if (now < 0) {
    ResetSelectedRange();
    return;
  }
  // The selection is what makes the row visible, since InitGrid turns GridBox's own highlight off.
  SetSelectedRange(now, 0, now, GetColumnCount() - 1, TRUE);
  SetFocusCell(now, GetFocusCell().col >= 0 ? GetFocusCell().col : 0);
}

BOOL CKR_QueryGridCtrl::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN)) {
    const int next = krquery::GridKeyRow(pMsg->wParam == VK_UP ? -1 : 1, GetRowHighLight(), GetRowCount(),
                                         GetFixedRowCount());
    if (next >= 0) {
      HighlightRow(next);
      CCellID topLeft = GetTopleftNonFixedCell();
      EnsureVisible(next, topLeft.col >= 0 ? topLeft.col : 0);
    }
    // Up and Down are used up even when there is no row to move to, so the base grid does not move
    // its focus cell by its own rule.
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && !m_bBuilderTable &&
      krquery::GridKindOf(m_nPaneKind).passOn &&
      m_hWnd && GetParent()) {
    SetActionRow(GetRowHighLight());
    // Enter posts the cancel command for the highlighted row and then still goes on to the base
    // grid.
    PostToParent(krquery::kGridCmdCancelOne, (WPARAM)m_nActionRow, 0);
  }
  return CKR_GridCtrlExt::PreTranslateMessage(pMsg);
}

// ---- copy -------------------------------------------------------------------------------------------------

CString CKR_QueryGridCtrl::CopyText() {
  CString text;
  // A grid with headings alone gives an empty text, which makes CopyToClipboard return FALSE and
  // leave the clipboard as it was.
  if (GetRowCount() <= GetFixedRowCount()) return text;
  for (int r = 0; r < GetRowCount(); ++r) {
    for (int c = 0; c < GetColumnCount(); ++c) {
      text += GetItemText(r, c);
      // A tab follows the last column as well: cells A and B give A, tab, B, tab, line end.
      text += "\t";
    }
    text += "\r\n";
  }
  return text;
}

BOOL CKR_QueryGridCtrl::CopyToClipboard() {
  const CString text = CopyText();
  if (text.IsEmpty()) return FALSE;
  return AfxSetClipboardText(m_hWnd, text);
}
