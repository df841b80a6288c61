// CKR_GridListCell: the row buttons and figure columns of the strategy grids. What differs per list comes
// from the grid, which implements CKR_GridListVariant.
#include "KrComboHoldings.h"
#include "KrGdiPlus.h"

// Draws one cell of a strategy grid and turns mouse input on its button column into messages for
// the grid's parent. Texts, button images and the disabled state are asked of the grid for the
// row's record at each paint. Clicks post WM_KR_POSITIONACTION with 1 or 2 and moves post it with
// 3, the row going along as lParam. OnMouseMove and OnMouseLeave set m_ptCursor and invalidate the
// cell, and the next Draw reads it to choose the hover image.
IMPLEMENT_DYNCREATE(CKR_GridListCell, CKR_GridCtrlItem)

namespace {

// The button images beside the program, decoded once through the process's image cache (a missing file stays
// null: that button is not drawn).
Gdiplus::Bitmap* CachedImage(const wchar_t* path) {
  char narrow[MAX_PATH * 2] = {0};
  // The length -1 converts the terminator too; a path too long for the buffer makes the call
  // return 0, so no image is drawn.
  if (!path || ::WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, (int)sizeof narrow, nullptr, nullptr) <= 0)
    return nullptr;
  return KrCachedProgramImage(narrow);
}

void DrawImage(CDC* pDC, const wchar_t* path, const CRect& r) {
  Gdiplus::Bitmap* b = CachedImage(path);
  if (!b) return;
  Gdiplus::Graphics g(pDC->m_hDC);
  g.DrawImage(b, r.left, r.top, r.Width(), r.Height());
}

}  // namespace

CKR_GridListCell::CKR_GridListCell() {}

// Centres a 22-pixel-high button: a cell 30 high with top 100 gives t = 104 and bottom 126. Draw's
// hover test repeats these x offsets as numbers, so change them together.
CRect CKR_GridListCell::FirstButton(const CRect& cell) {
  const int t = cell.top + (cell.Height() - 22) / 2;
  return CRect(cell.left + 3, t, cell.left + 3 + 62, t + 22);
}
CRect CKR_GridListCell::SecondButton(const CRect& cell) {
  const int t = cell.top + (cell.Height() - 22) / 2;
  return CRect(cell.left + 68, t, cell.left + 68 + 79, t + 22);
}

// Null when the grid does not implement the variant interface; Draw then falls back to the base
// cell.
const CKR_GridListVariant* CKR_GridListCell::Variant() const {
  return dynamic_cast<const CKR_GridListVariant*>(GetGrid());
}

const char* CKR_GridListCell::Record(int nRow) const {
  const CKR_GridCtrlExt* grid = dynamic_cast<const CKR_GridCtrlExt*>(GetGrid());
  return grid ? grid->GetRecord(nRow) : nullptr;
}

BOOL CKR_GridListCell::Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd) {
  const CKR_GridListVariant* v = Variant();
  const char* record = Record(nRow);
  if (!v || !record) return CKR_GridCtrlItem::Draw(pDC, nRow, nCol, rect, bEraseBkgnd);
  if (nCol != v->ButtonColumn()) {
    CString text;
    if (v->FigureText(nCol, record, text)) SetText(text);
    return CKR_GridCtrlItem::Draw(pDC, nRow, nCol, rect, bEraseBkgnd);
  }
  // The base cell paints first, with no text, because it would otherwise cover the images.
  SetText("");
  const BOOL done = CKR_GridCtrlItem::Draw(pDC, nRow, nCol, rect, bEraseBkgnd);
  const CRect first = FirstButton(rect), second = SecondButton(rect);
  m_bDisabled = v->ButtonsDisabled(record) ? TRUE : FALSE;
  // Image states: 0 normal, 1 under the cursor, 2 disabled.
  int s0 = 0, s1 = 0;
  if (m_bDisabled) {
    s0 = s1 = 2;
  } else if (rect.PtInRect(m_ptCursor)) {
    if (m_ptCursor.x >= rect.left + 3 && m_ptCursor.x < rect.left + 65) s0 = 1;
    else if (m_ptCursor.x >= rect.left + 68 && m_ptCursor.x < rect.left + 147) s1 = 1;
  }
  DrawImage(pDC, v->ButtonImage(0, s0), first);
  DrawImage(pDC, v->ButtonImage(1, s1), second);
  if (!m_bDisabled) {
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = pDC->SetTextColor(RGB(0, 0, 0));
    CRect label(second.left, second.top + 4, second.right, second.top + 22);
    pDC->DrawText(v->IsMonitored(nRow, record) ? "监控中..." : "自动监控", -1, &label, DT_CENTER | DT_SINGLELINE);
    pDC->SetTextColor(oldColour);
    pDC->SetBkMode(oldMode);
  }
  return done;
}

void CKR_GridListCell::OnClickDown(int nRow, int nCol, CPoint point) {
  const CKR_GridListVariant* v = Variant();
  CGridCtrl* grid = GetGrid();
  CWnd* parent = grid && grid->m_hWnd ? grid->GetParent() : nullptr;
  CRect cell;
  if (v && parent && nCol == v->ButtonColumn() && grid->GetCellRect(nRow, nCol, &cell)) {
    // The cell is split at its middle with a gap there: with left 0 and width 150, x from 4 to 71
    // posts 1 and x from 79 to 146 posts 2.
    if (v->ClickByHalves()) {
      const int m = cell.left + cell.Width() / 2;
      if (point.y > cell.top + 2 && point.y < cell.bottom - 4) {
        if (point.x > cell.left + 3 && point.x < m - 3) parent->PostMessage(WM_KR_POSITIONACTION, 1, nRow);
        else if (point.x > m + 3 && point.x < cell.right - 3) parent->PostMessage(WM_KR_POSITIONACTION, 2, nRow);
      }
    } else {
      const char* record = Record(nRow);
      const bool disabled = record && v->ButtonsDisabled(record);
      // The first button posts even on a disabled row, leaving the reply to the receiver; only the
      // second is held back. Posting lets this handler finish before the action runs.
      if (FirstButton(cell).PtInRect(point)) parent->PostMessage(WM_KR_POSITIONACTION, 1, nRow);
      else if (SecondButton(cell).PtInRect(point) && !disabled) parent->PostMessage(WM_KR_POSITIONACTION, 2, nRow);
    }
  }
  CKR_GridCtrlItem::OnClickDown(nRow, nCol, point);
}

void CKR_GridListCell::OnMouseMove(int nRow, int nCol, CPoint point) {
  const CKR_GridListVariant* v = Variant();
  CGridCtrl* grid = GetGrid();
  if (v && grid && grid->m_hWnd && nCol == v->ButtonColumn()) {
    m_ptCursor = point;
    CRect cell;
    if (grid->GetCellRect(nRow, nCol, &cell)) grid->InvalidateRect(&cell, FALSE);
    if (CWnd* parent = grid->GetParent()) parent->PostMessage(WM_KR_POSITIONACTION, 3, nRow);
  }
  CKR_GridCtrlItem::OnMouseMove(nRow, nCol, point);
}

void CKR_GridListCell::OnMouseLeave(int nRow, int nCol) {
  // Moves the stored point off the cell so that the repaint drops the hover image.
  m_ptCursor = CPoint(-1, -1);
  CGridCtrl* grid = GetGrid();
  CRect cell;
  if (grid && grid->m_hWnd && grid->GetCellRect(nRow, nCol, &cell)) grid->InvalidateRect(&cell, FALSE);
  CKR_GridCtrlItem::OnMouseLeave(nRow, nCol);
}
