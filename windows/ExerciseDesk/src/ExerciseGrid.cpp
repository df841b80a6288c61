// The exercise window's grid classes: the grid with this library's codes, menus and clicks, its header cell
// and the delete-icon cell.
#include <algorithm>
#include <cstring>

#include "GridFormat.h"
#include "KrExerciseDesk.h"

namespace krexercise {

namespace {
// Adapts the general query grid to the exercise window: cell texts, header sorting, context menus
// and clicks follow the pane kind set in CreateGrid. A mouse click or right click first stores its
// row in m_nActionRow, then a message goes to the parent. The parent reads the row back through
// RememberedRow after checking it with RememberedDataRow. The delete-icon cell paints itself
// completely and shares one bitmap among all its instances.
const COLORREF kCancelEdge = RGB(199, 193, 162);

// Draws the right and bottom edges only. LineTo leaves out its end point, so the last line runs to
// left - 1: with left = 10 it stops at 9 and pixel 10 is still drawn.
void Edges(HDC dc, const CRect& rect, COLORREF colour) {
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, rect.right, rect.top, nullptr);
  ::LineTo(dc, rect.right, rect.bottom);
  ::LineTo(dc, rect.left - 1, rect.bottom);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

// The delete icon, read from the program's folder on first use and kept for the process.
Gdiplus::Bitmap* DeleteIcon() {
  static Gdiplus::Bitmap* icon = nullptr;
  // Kept apart from the pointer so that a missing file is tried once, not again at each repaint.
  // The bitmap stays owned here; callers must not delete it.
  static bool read = false;
  if (!read) {
    read = true;
    icon = KrLoadProgramImage(L".\\config\\icon\\dele.png");
  }
  return icon;
}
}  // namespace

int MakeHeads(KRGRIDCTRL_HEAD (&heads)[40], const Column* columns, int count) {
  // All 40 heads are reset, so entries past the returned count hold nothing from an earlier
  // layout. Columns beyond 40 are dropped.
  for (KRGRIDCTRL_HEAD& h : heads) h = KRGRIDCTRL_HEAD();
  const int n = std::min(count, 40);
  for (int i = 0; i < n; ++i) {
    KRGRIDCTRL_HEAD& h = heads[i];
    std::strncpy(h.szTitle, columns[i].title, sizeof h.szTitle - 1);
    h.nType = columns[i].type, h.nOffset = columns[i].offset, h.nSize = columns[i].size;
    h.nDecimals = columns[i].decimals, h.nWidth = columns[i].width, h.nId = columns[i].id;
    h.nShow = 1, h.nAlign = columns[i].align;
  }
  return n;
}

// ---- cells

IMPLEMENT_DYNCREATE(CKRCancelGridCell, CKR_GridCtrlItem)

BOOL CKRCancelGridCell::Draw(CDC* pDC, int, int, CRect rect, BOOL) {
  if (!pDC || !pDC->m_hDC) return FALSE;
  HDC dc = pDC->m_hDC;
  const int saved = ::SaveDC(dc);
  // The cell's own background first (the grid leaves a cell of its own class unpainted).
  COLORREF back = GetBackClr();
  // The colour is resolved in steps: the cell's own, then the grid's default cell, then the system
  // window colour.
  if (back == CLR_DEFAULT && GetGrid())
    if (CGridDefaultCell* def = GetGrid()->GetDefaultCell(FALSE, TRUE)) back = def->GetBackClr();
  if (back == CLR_DEFAULT) back = ::GetSysColor(COLOR_WINDOW);
  HBRUSH brush = ::CreateSolidBrush(back);
  ::FillRect(dc, &rect, brush);
  ::DeleteObject(brush);
  Edges(dc, rect, kCancelEdge);
  if (Gdiplus::Bitmap* icon = DeleteIcon()) {
    // Centres the icon: one 16 wide in a cell 60 wide starts 22 from the left. Without an icon the
    // cell keeps its background and edges.
    const int w = static_cast<int>(icon->GetWidth()), h = static_cast<int>(icon->GetHeight());
    Gdiplus::Graphics g(dc);
    g.DrawImage(icon, rect.left + (rect.Width() - w) / 2, rect.top + (rect.Height() - h) / 2, w, h);
  }
  ::RestoreDC(dc, saved);
  return TRUE;
}

bool CKRCancelGridCell::ImageLoaded() { return DeleteIcon() != nullptr; }

// ---- the grid

IMPLEMENT_DYNCREATE(CKR_QueryGridCtrl, ::CKR_QueryGridCtrl)

BEGIN_MESSAGE_MAP(CKR_QueryGridCtrl, ::CKR_QueryGridCtrl)
  ON_WM_RBUTTONUP()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_COMMAND_RANGE(32500, 32600, OnGridCommand)
END_MESSAGE_MAP()

BOOL CKR_QueryGridCtrl::CreateGrid(CWnd* parent, UINT id, int kind, KRGRIDCTRL_HEAD* heads, int count, int rowSize,
                                   int fixedColumns) {
  // Created with no size; the parent's OnSize gives it its place.
  if (!Create(CRect(0, 0, 0, 0), parent, id, WS_CHILD | WS_VISIBLE)) return FALSE;
  InitGrid();
  SetPaneKind(kind);
  SetActionRow(-1);
  SetHeadInfo(heads, count, rowSize);
  for (int c = 0; c < count; ++c) SetCellType(0, c, RUNTIME_CLASS(CKR_HeadGridCell));
  SetFixedColumnCount(fixedColumns);
  return TRUE;
}

bool CKR_QueryGridCtrl::RememberedDataRow() const {
  char* records = nullptr;
  int count = 0;
  const_cast<CKR_QueryGridCtrl*>(this)->GetGridData(records, count);
  const int fixed = GetFixedRowCount(), rows = GetRowCount();
  // The row must lie below the header and the records must match the data rows one to one: with 1
  // fixed row and 5 records, rows 1 to 5 pass. The initial -1 fails.
  return m_nActionRow >= fixed && m_nActionRow < rows && count == rows - fixed;
}

int CKR_QueryGridCtrl::OnUpdateNormalItemParam(int nRow, int nCol, KRGRIDCTRL_HEAD* pHead, char*& pText,
                                               unsigned long& crText, unsigned long& crBack, unsigned int& nFormat,
                                               LOGFONTA*& pFont) {
  char* records = nullptr;
  int count = 0;
  GetGridData(records, count);
  if (!records || count < 1) return -1;
  CellText cell;
  const char* record = GetRecord(nRow);
  if (pHead && pText &&
      GridCellText(pHead->nType, pText, static_cast<size_t>(std::max(pHead->nSize, 0)), record, GetRecordSize(), cell)) {
    // pText is both source and target: GridCellText reads the raw field from it into cell, then
    // the finished text overwrites it. The buffer must hold KR_GRID_FIELD_MAX bytes.
    std::strncpy(pText, cell.text.c_str(), kr::grid::KR_GRID_FIELD_MAX);
    if (cell.coloured) crText = cell.colour;
    return 0;
  }
  return ::CKR_QueryGridCtrl::OnUpdateNormalItemParam(nRow, nCol, pHead, pText, crText, crBack, nFormat, pFont);
}

void CKR_QueryGridCtrl::OnFixedRowClick(CCellID& cell) {
  if (!IsValid(cell)) return;
  if (GetHeadCount() > 0 && !GridSortsBy(m_nPaneKind, cell.col, GetColumnCount())) return;
  if (!GetHeaderSort()) return;
  // A second click on the sorted column reverses the direction; another column starts with the
  // direction in force.
  if (cell.col == GetSortColumn())
    SetSortAscending(GetSortAscending() ? FALSE : TRUE);
  SetSortColumn(cell.col);
  SortRecords(m_records.data(), m_nRecordCount);
  WriteCellTexts(GetFixedRowCount(), GetRowCount() - 1);
  if (m_hWnd) Invalidate(FALSE);
}

void CKR_QueryGridCtrl::OnRButtonUp(UINT nFlags, CPoint point) {
  CCellID cell = GetCellFromPt(point);
  if (!IsValid(cell) || cell.row < GetFixedRowCount()) return;  // no menu on the header
  CKR_GridCtrlExt::OnRButtonUp(nFlags, point);
  // Stored before the menu opens, because OnGridCommand passes this row on with the chosen
  // command. Menu ids have to lie within 32500 to 32600 to be routed there.
  m_nActionRow = cell.row;
  const std::vector<MenuItem> items = GridMenu(m_nPaneKind);
  if (items.empty()) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (const MenuItem& item : items) menu.AppendMenu(MF_STRING, item.id, item.caption);
  CPoint screen = point;
  ClientToScreen(&screen);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  menu.DestroyMenu();
}

void CKR_QueryGridCtrl::OnGridCommand(UINT nId) {
  if (nId == 32500) {
    CopyToClipboard();
    return;
  }
  // The command id itself serves as the message number, with the row in wParam.
  PostToParent(nId, (WPARAM)m_nActionRow, 0);
}

void CKR_QueryGridCtrl::PostClick(CPoint point, bool dbl) {
  CCellID cell = GetCellFromPt(point);
  if (!IsValid(cell)) return;
  m_nActionRow = cell.row;
  char* records = nullptr;
  int count = 0;
  GetGridData(records, count);
  // With 1 fixed row and 3 records, rows 1 to 3 count as data and row 4 does not.
  const bool data = cell.row >= GetFixedRowCount() && cell.row - GetFixedRowCount() < count;
  const unsigned message = GridClickMessage(m_nPaneKind, dbl, cell.row, cell.col, data);
  if (message) PostToParent(message, 0, 0);
}

void CKR_QueryGridCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  ::CKR_QueryGridCtrl::OnLButtonDown(nFlags, point);
  PostClick(point, false);
}

void CKR_QueryGridCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // Windows sends a normal button-down before the double click, so the parent may get the
  // single-click message first.
  CKR_GridCtrlExt::OnLButtonDblClk(nFlags, point);
  PostClick(point, true);
}

}  // namespace krexercise
