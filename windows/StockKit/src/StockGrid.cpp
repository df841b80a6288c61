// The stock grid and its header cell. See KrStockKit.h.
#include <algorithm>
#include <cstring>

#include "KrCellText.h"
#include "KrStockKit.h"

namespace {

// The palette is shared by two paint paths: RedrawMarked stores kBody or kMarked in the cells of a
// grid with heads, while OnUpdateItem hands the same two out at paint time for a free-text grid.
// Keeping them here makes a mark look the same in both.
const COLORREF kBody = RGB(0, 0, 0);
const COLORREF kLines = RGB(95, 95, 95);
const COLORREF kDataText = RGB(255, 255, 0);
const COLORREF kFixedColumnText = RGB(124, 124, 59);
const COLORREF kHeadFill = RGB(210, 210, 210);
const COLORREF kMarked = RGB(0, 0, 255);

// The memset matters beyond the defaults: strncpy copies at most one byte less than the array, so
// the zeroed last byte keeps the face name terminated. A positive height asks GDI for a cell
// height, not a character height.
void MakeFont(LOGFONTA& lf, int height) {
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strncpy(lf.lfFaceName, "宋体", sizeof lf.lfFaceName - 1);
}

}  // namespace

// ---- the header cell ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_StockHeadGridCell, CKR_GridCtrlItem)

BOOL CKR_StockHeadGridCell::Draw(CDC* pDC, int, int, CRect rect, BOOL) {
  if (!pDC || !pDC->m_hDC || rect.Width() < 1 || rect.Height() < 1) return FALSE;
  HDC hdc = pDC->m_hDC;
  const int saved = ::SaveDC(hdc);
  // FillRect leaves out the right and bottom edges, so one is added to each. A rect of 0, 0, 80,
  // 20 is filled through x = 80 and y = 20, the pixels the lines are then drawn on.
  RECT fill = {rect.left, rect.top, rect.right + 1, rect.bottom + 1};
  HBRUSH brush = ::CreateSolidBrush(kHeadFill);
  ::FillRect(hdc, &fill, brush);
  ::DeleteObject(brush);
  HPEN pen = ::CreatePen(PS_SOLID, 1, kLines);
  // LineTo does not paint its end point, which is why the bottom line runs to rect.left - 1. The
  // old pen goes back before the delete, since a pen still selected in a DC must not be deleted.
  HGDIOBJ oldPen = ::SelectObject(hdc, pen);
  ::MoveToEx(hdc, rect.right, rect.top, nullptr);
  ::LineTo(hdc, rect.right, rect.bottom);
  ::LineTo(hdc, rect.left - 1, rect.bottom);
  ::SelectObject(hdc, oldPen);
  ::DeleteObject(pen);
  CFont* font = GetFontObject();
  // The cell's font, the background mode and the text colour are not put back one by one;
  // RestoreDC undoes them together.
  if (font && font->m_hObject) ::SelectObject(hdc, font->m_hObject);
  ::SetBkMode(hdc, TRANSPARENT);
  ::SetTextColor(hdc, RGB(0, 0, 0));
  LPCSTR text = GetText();
  // The kits' one cell rule inside the lines at the right and bottom.
  RECT r = {rect.left, rect.top + 1, rect.right, rect.bottom - 1};
  if (text && *text) KrDrawCellText(hdc, text, -1, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, (int)GetMargin());
  ::RestoreDC(hdc, saved);
  return TRUE;
}

// ---- the grid -----------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_StockGridCtrl, CKR_QueryGridCtrl)

BEGIN_MESSAGE_MAP(CKR_StockGridCtrl, CKR_QueryGridCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_COMMAND_RANGE(krquery::kGridCmdFirst, krquery::kGridCmdLast, OnStockCommand)
  ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

CKR_StockGridCtrl::CKR_StockGridCtrl() : m_nMenuKind(0), m_nRightClickRow(-1), m_marked(-1, -1) {
  SetGridBkColor(kBody);
  SetGridLineColor(kLines);
  SetListMode(TRUE);
  EnableSelection(TRUE);
  SetHeaderSort(FALSE);
  LOGFONTA lf;
  // m_lfData is a member because OnUpdateItem returns its address; it has to be filled before the
  // default cells take it.
  MakeFont(m_lfData, 16);
  if (CGridDefaultCell* normal = GetDefaultCell(FALSE, FALSE)) {
    normal->SetBackClr(kBody);
    normal->SetTextClr(kDataText);
    normal->SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    normal->SetFont(&m_lfData);
  }
  MakeFont(lf, 15);
  for (BOOL col : {FALSE, TRUE})
    if (CGridDefaultCell* row = GetDefaultCell(TRUE, col)) {
      row->SetBackClr(kBody);
      row->SetTextClr(RGB(0, 0, 0));
      row->SetFont(&lf);
      if (!col) row->SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  if (CGridDefaultCell* column = GetDefaultCell(FALSE, TRUE)) {
    column->SetBackClr(kBody);
    column->SetTextClr(kFixedColumnText);
    column->SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    column->SetFont(&m_lfData);
  }
}

CKR_StockGridCtrl::~CKR_StockGridCtrl() {}

// Drops the texts held so far: m_texts is rebuilt with empty strings in the new size, and a
// negative size counts as 0. Call it before SetCellText, which ignores cells outside this size.
void CKR_StockGridCtrl::SetGridSize(int rows, int columns, int fixedRows) {
  SetRowCount(rows);
  SetColumnCount(columns);
  SetFixedRowCount(fixedRows);
  m_texts.assign((size_t)std::max(rows, 0), std::vector<std::string>((size_t)std::max(columns, 0)));
}

// The text is kept twice: m_texts feeds OnUpdateItem at paint, and the grid's own item text is
// what StockCopyText asks for. A null text is stored as empty, and the window check lets texts be
// set before the grid is created.
void CKR_StockGridCtrl::SetCellText(int row, int column, const char* text) {
  if (row < 0 || column < 0 || (size_t)row >= m_texts.size() || (size_t)column >= m_texts[(size_t)row].size()) return;
  m_texts[(size_t)row][(size_t)column] = text ? text : "";
  SetItemText(row, column, text ? text : "");
  if (m_hWnd) RedrawCell(row, column);
}

CString CKR_StockGridCtrl::GetCellText(int row, int column) const {
  if (row < 0 || column < 0 || (size_t)row >= m_texts.size() || (size_t)column >= m_texts[(size_t)row].size())
    return CString();
  return CString(m_texts[(size_t)row][(size_t)column].c_str());
}

// With column heads the base class answers. Without them the text comes from m_texts, and a
// heading row returns -1 with only its text set, its colours, format and font left as they came
// in.
int CKR_StockGridCtrl::OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText, unsigned long& crBack,
                                    unsigned int& nFormat, LOGFONTA*& pFont, unsigned long& nState) {
  if (GetHeadCount() > 0)
    return CKR_QueryGridCtrl::OnUpdateItem(nRow, nCol, strText, crText, crBack, nFormat, pFont, nState);
  // A free-text grid: its own texts, the mark's colour.
  strText = GetCellText(nRow, nCol);
  if (nRow < GetFixedRowCount()) return -1;
  crText = kDataText;
  crBack = (nRow == m_marked.row && nCol == m_marked.col) ? kMarked : kBody;
  nFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  pFont = &m_lfData;
  return 0;
}

void CKR_StockGridCtrl::OnFixedRowClick(CCellID&) {}  // no sorting by a heading click

// A grid with heads paints through the base class, so the mark's colour must be stored in the
// cell; a free-text grid compares with m_marked at each paint and needs only the redraw. The
// initial mark (-1, -1) stops at the validity check.
void CKR_StockGridCtrl::RedrawMarked(const CCellID& cell) {
  if (!IsValid(cell)) return;
  if (GetHeadCount() > 0) SetItemBkColour(cell.row, cell.col, cell == m_marked ? kMarked : kBody);
  if (m_hWnd) RedrawCell(cell.row, cell.col);
}

void CKR_StockGridCtrl::OnLButtonDown(UINT, CPoint point) {
  const CCellID cell = GetCellFromPt(point);
  if (!IsValid(cell) || cell.row < GetFixedRowCount()) return;
  if (!(cell == m_marked)) {
    const CCellID old = m_marked;
    // m_marked must change before the redraws, as RedrawMarked picks the colour by comparing with
    // it. Going from cell (2, 1) to (4, 1), the first call turns (2, 1) back to kBody and the
    // second turns (4, 1) to kMarked.
    m_marked = cell;
    RedrawMarked(old);
    RedrawMarked(cell);
  }
  // Posted for a click on the cell already marked too, so the parent hears of repeated clicks.
  PostToParent(WM_KR_STOCKGRID_CLICK, (WPARAM)cell.row, (LPARAM)cell.col);
}

void CKR_StockGridCtrl::OnRButtonUp(UINT nFlags, CPoint point) {
  // Calls CKR_GridCtrlExt directly, so the CKR_QueryGridCtrl handler for this message is bypassed.
  CKR_GridCtrlExt::OnRButtonUp(nFlags, point);
  const CCellID cell = GetCellFromPt(point);
  if (IsValid(cell) && cell.row < GetFixedRowCount()) return;
  // Stored before the menu opens, because the chosen command arrives later in OnStockCommand,
  // which reads the row from here. A click outside the cells gives -1 and still shows the menu.
  m_nRightClickRow = IsValid(cell) ? cell.row : -1;
  const std::vector<krstock::GridMenuItem> items = krstock::StockGridMenu(m_nMenuKind);
  if (items.empty()) return;  // an unset kind shows no menu
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (const krstock::GridMenuItem& item : items) menu.AppendMenu(MF_STRING, item.id, item.caption);
  CPoint screen = point;
  ClientToScreen(&screen);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  menu.DestroyMenu();
}

CString CKR_StockGridCtrl::StockCopyText() {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < GetRowCount(); ++r) {
    std::vector<std::string> cells;
    for (int c = 0; c < GetColumnCount(); ++c) cells.push_back((LPCSTR)GetItemText(r, c));
    rows.push_back(cells);
  }
  return CString(krstock::StockGridCopyText(rows, GetFixedRowCount()).c_str());
}

void CKR_StockGridCtrl::OnStockCommand(UINT nId) {
  if (nId == krquery::kGridCmdCopy) {
    const CString text = StockCopyText();
    if (!text.IsEmpty()) AfxSetClipboardText(m_hWnd, text);
    return;
  }
  // The command id itself becomes the message number sent to the parent, with the right-clicked
  // row, or -1, as wParam.
  PostToParent(nId, (WPARAM)m_nRightClickRow, 0);
}

void CKR_StockGridCtrl::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
  // The styles are cleared before the base class works out the client area, so no room is set
  // aside for scroll bars. ModifyStyle gets no SetWindowPos flags here; a frame change would send
  // this same message again.
  ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0);
  CKR_QueryGridCtrl::OnNcCalcSize(bCalcValidRects, lpncsp);
}
