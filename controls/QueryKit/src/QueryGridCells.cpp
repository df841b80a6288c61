// The query grid's two cell classes.
#include <algorithm>

#include "KrCellText.h"
#include "KrQueryGrid.h"

namespace {

const COLORREF kOddRow = RGB(239, 239, 239);
const COLORREF kEvenRow = RGB(229, 221, 207);
const COLORREF kSelected = RGB(206, 185, 173);
const COLORREF kHeading = RGB(192, 190, 191);
const COLORREF kLine = RGB(239, 239, 239);

COLORREF OrDefault(COLORREF own, COLORREF fallback) { return own == CLR_DEFAULT ? fallback : own; }

// A right and a bottom line on the cell's last column and row of pixels.
void RightBottomLines(HDC hdc, const CRect& rect, COLORREF line = kLine) {
  HPEN pen = ::CreatePen(PS_SOLID, 1, line);
  HGDIOBJ old = ::SelectObject(hdc, pen);
  ::MoveToEx(hdc, rect.right, rect.top, nullptr);
  ::LineTo(hdc, rect.right, rect.bottom);
  ::LineTo(hdc, rect.left - 1, rect.bottom);
  ::SelectObject(hdc, old);
  ::DeleteObject(pen);
}

// The side of a sort mark: the height of "M" less 4, at most the cell's height less 4.
int MarkSize(HDC hdc, const CRect& rect) {
  SIZE m = {0, 0};
  ::GetTextExtentPoint32A(hdc, "M", 1, &m);
  return std::max(0, std::min((int)m.cy - 4, rect.Height() - 4));
}

bool VerticalFont(CGridCellBase* cell) {
  const LOGFONTA* lf = cell->GetFont();
  return lf && lf->lfEscapement == 900;
}

// What both cells share: the state saved, the colours chosen, the font selected; the text drawn centred up
// and down in text with the cell's format.
struct CellPaint {
  HDC hdc;
  int saved;
  COLORREF text, back;
  CellPaint(CGridCellBase* cell, CDC* pDC) : hdc(pDC->m_hDC), saved(::SaveDC(pDC->m_hDC)) {
    CGridCellBase* def = cell->GetDefaultCell();
    text = OrDefault(cell->GetTextClr(), def ? def->GetTextClr() : RGB(0, 0, 0));
    back = OrDefault(cell->GetBackClr(), def ? def->GetBackClr() : kOddRow);
    ::SetBkMode(hdc, TRANSPARENT);
    CFont* font = cell->GetFontObject();
    if (font && font->m_hObject) ::SelectObject(hdc, font->m_hObject);
  }
  ~CellPaint() { ::RestoreDC(hdc, saved); }
  void Fill(const CRect& rect, COLORREF colour) {
    RECT r = {rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(hdc, &r, brush);
    ::DeleteObject(brush);
  }
  void Text(CGridCellBase* cell, CRect rect) {
    LPCSTR sz = cell->GetText();
    if (!sz || !*sz) return;
    TEXTMETRICA tm;
    ::GetTextMetricsA(hdc, &tm);
    const int shift = std::max(0, (rect.Height() - (int)tm.tmHeight) / 2);
    rect.top += shift;
    ::SetTextColor(hdc, text);
    // A heading written upwards runs along the cell's height: it is only clipped.
    if (VerticalFont(cell)) {
      ::DrawTextA(hdc, sz, -1, &rect, (cell->GetFormat() & ~(DWORD)(DT_VCENTER | DT_BOTTOM)) | DT_NOPREFIX);
      return;
    }
    // The kits' one cell rule: a margin each side, cut with an ellipsis, never into the next cell (the
    // rectangle's right column is the cell's line).
    KrDrawCellText(hdc, sz, -1, rect, cell->GetFormat() & ~(DWORD)(DT_VCENTER | DT_BOTTOM), (int)cell->GetMargin());
  }
};

// Points of a mark triangle of side size whose base or tip rests on y, at x (its left).
void MarkPoints(POINT (&pts)[3], int x, int y, int size, bool ascending) {
  const int h = std::max(1, size / 2);
  if (ascending) {
    pts[0] = {x, y}, pts[1] = {x + size, y}, pts[2] = {x + size / 2, y - h};
  } else {
    pts[0] = {x, y - h}, pts[1] = {x + size, y - h}, pts[2] = {x + size / 2, y};
  }
}

bool SortMarkHere(CGridCtrl* grid, int row, int col) { return row == 0 && grid->GetSortColumn() == col; }

}  // namespace

// ---- ordinary cells ---------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_DefGridCell, CKR_GridCtrlItem)

CKR_DefGridCell::CKR_DefGridCell() {}
CKR_DefGridCell::~CKR_DefGridCell() {}

BOOL CKR_DefGridCell::Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL) {
  CGridCtrl* grid = GetGrid();
  if (!grid || !pDC || !pDC->m_hDC || rect.Width() < 1 || rect.Height() < 1) return FALSE;
  CellPaint paint(this, pDC);
  COLORREF fill = IsSelected() ? kSelected : nRow == 0 ? paint.back : (nRow % 2 ? kOddRow : kEvenRow);
  paint.Fill(rect, fill);
  CRect text = rect;
  if (IsFixed() && grid->GetGridLines() != GVL_NONE) {
    CCellID focus = grid->GetFocusCell();
    if (grid->GetTrackFocusCell() && grid->IsValid(focus) && (focus.row == nRow || focus.col == nCol)) {
      RECT edge = {rect.left, rect.top, rect.right + 1, rect.bottom + 1};
      ::DrawEdge(paint.hdc, &edge, BDR_SUNKENINNER, BF_RECT);
    } else {
      RightBottomLines(paint.hdc, rect);
    }
    text.DeflateRect(1, 1);
  }
  if (SortMarkHere(grid, nRow, nCol)) {
    const int size = MarkSize(paint.hdc, rect);
    const bool vertical = VerticalFont(this);
    const int x = vertical ? rect.left + (rect.Width() - size) / 2 : rect.right - size - 4;
    const int y = rect.top + (rect.Height() + size / 2) / 2;
    POINT pts[3];
    MarkPoints(pts, x, y, size, grid->GetSortAscending() != FALSE);
    HPEN light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN dark = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = ::SelectObject(paint.hdc, dark);
    ::MoveToEx(paint.hdc, pts[0].x, pts[0].y, nullptr);
    ::LineTo(paint.hdc, pts[2].x, pts[2].y);
    ::SelectObject(paint.hdc, light);
    ::LineTo(paint.hdc, pts[1].x, pts[1].y);
    ::LineTo(paint.hdc, pts[0].x, pts[0].y);
    ::SelectObject(paint.hdc, old);
    ::DeleteObject(light);
    ::DeleteObject(dark);
    if (!vertical) text.right = std::max(text.left, text.right - size - 4);
  }
  paint.Text(this, text);
  return TRUE;
}

// ---- heading cells ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_HeadGridCell, CKR_GridCtrlItem)

CKR_HeadGridCell::CKR_HeadGridCell() : m_crBorder(kLine) {}
CKR_HeadGridCell::~CKR_HeadGridCell() {}

IMPLEMENT_DYNCREATE(CKR_DarkHeadGridCell, CKR_HeadGridCell)

CKR_DarkHeadGridCell::CKR_DarkHeadGridCell() { m_crBorder = RGB(152, 150, 151); }

BOOL CKR_HeadGridCell::Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL) {
  CGridCtrl* grid = GetGrid();
  if (!grid || !pDC || !pDC->m_hDC || rect.Width() < 1 || rect.Height() < 1) return FALSE;
  CellPaint paint(this, pDC);
  paint.Fill(rect, kHeading);
  RightBottomLines(paint.hdc, rect, m_crBorder);
  CRect text = rect;
  text.DeflateRect(1, 1);
  if (SortMarkHere(grid, nRow, nCol)) {
    const int size = MarkSize(paint.hdc, rect);
    const bool vertical = VerticalFont(this);
    const int x = vertical ? rect.left + (rect.Width() - size) / 2 : rect.right - 3 - size;
    POINT pts[3];
    MarkPoints(pts, x, rect.bottom - 6, size, grid->GetSortAscending() != FALSE);
    HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, 0));
    HGDIOBJ oldBrush = ::SelectObject(paint.hdc, brush);
    HGDIOBJ oldPen = ::SelectObject(paint.hdc, ::GetStockObject(BLACK_PEN));
    ::Polygon(paint.hdc, pts, 3);
    ::SelectObject(paint.hdc, oldPen);
    ::SelectObject(paint.hdc, oldBrush);
    ::DeleteObject(brush);
    if (!vertical) text.right = std::max(text.left, text.right - size - 3);
  }
  paint.Text(this, text);
  return TRUE;
}
