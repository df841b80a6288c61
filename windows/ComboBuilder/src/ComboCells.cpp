// The builder's grid cells.
#include <algorithm>

#include "KrCellText.h"
#include "KrComboBuilderWidgets.h"

using krbuilder::Box;

namespace {

// Draws the grid's check, radio, image, button, spin and board cells, and turns presses on them
// into state changes or messages. In the cells that take presses, Draw and OnClickDown work as a
// pair: Draw keeps the rectangles it used, in grid coordinates, and OnClickDown tests the press
// against them, so it relies on a paint having come first. Messages are posted to the grid's
// parent with the cell's row and column, and the owner decides what follows. Price mode, quantity
// and price are read from the grid's leg records at each paint, while check, radio and market type
// values live in the cell itself.
Box ToBox(const CRect& r) { return Box{r.left, r.top, r.right, r.bottom}; }
CRect ToRect(const Box& b) { return CRect(b.left, b.top, b.right, b.bottom); }
int ScrollWidth() { return ::GetSystemMetrics(SM_CXHSCROLL); }

// The cell under a grid point (the grid's own lookup).
CCellID CellAt(CGridCtrl* grid, CPoint pt) { return grid ? grid->GetCellFromPt(pt) : CCellID(); }

// Posted, not sent: the call returns before the parent has handled the message, so a cell finishes
// its click first. Both parameters must be plain values, as a pointer to a local would be stale by
// the time the message is read.
void PostToGridParent(CGridCtrl* grid, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!grid || !grid->m_hWnd) return;
  HWND parent = ::GetParent(grid->m_hWnd);
  if (parent) ::PostMessageA(parent, msg, wParam, lParam);
}

void InvalidateOnGrid(CGridCtrl* grid, const CRect& rect) {
  // The rectangle is what the cell last drew into. It is empty until the first paint, and a cell
  // that has never been drawn has nothing to refresh.
  if (grid && grid->m_hWnd && !rect.IsRectEmpty()) grid->InvalidateRect(&rect, TRUE);
}

// The grid draws into a buffer that holds what was there before: a cell that draws no base background fills
// its rectangle (grid-line pixels aside) with its own or its kind's default background first.
void FillCellBack(CDC* pDC, CGridCellBase* cell, const CRect& rect) {
  // The colour is looked up in three steps: the cell's own, then the default cell's, then the
  // system window colour. CLR_DEFAULT is a marker and not a colour, so it must not reach
  // CreateSolidBrush.
  COLORREF bk = cell->GetBackClr();
  if (bk == CLR_DEFAULT && cell->GetDefaultCell()) bk = cell->GetDefaultCell()->GetBackClr();
  if (bk == CLR_DEFAULT) bk = ::GetSysColor(COLOR_WINDOW);
  HBRUSH fill = ::CreateSolidBrush(bk);
  // FillRect leaves out the right column and bottom row of its rectangle, which is how the
  // grid-line pixels at rect.right and rect.bottom survive the fill.
  RECT r = rect;
  ::FillRect(pDC->m_hDC, &r, fill);
  ::DeleteObject(fill);
}

}  // namespace

// ---- images --------------------------------------------------------------------------------------------

namespace {
// Shared by all KrComboImage objects and read in their constructor, so a change takes effect with
// the next image made.
BOOL g_decodeEachPaint = FALSE;
}

// Gets the bitmap in one of two ways with different ownership. The cached one is shared, so
// m_bOwned stays FALSE and the destructor leaves it alone; one decoded from the file belongs to
// this object and is deleted with it. Because ownership is kept per object, switching the mode
// while an image is alive does not change how that image is released.
KrComboImage::KrComboImage(LPCSTR lpszRelPath) : m_pImage(nullptr), m_bOwned(FALSE) {
  if (!g_decodeEachPaint) {
    m_pImage = KrCachedProgramImage(lpszRelPath);
    return;
  }
  CString full = KrProgramFolder() + "\\" + lpszRelPath;
  m_pImage = KrLoadImageFile(full);
  m_bOwned = TRUE;
}

KrComboImage::~KrComboImage() {
  if (m_bOwned) delete m_pImage;
}

void KrComboImage::SetDecodeEachPaint(BOOL bEach) { g_decodeEachPaint = bEach; }

void KrComboDrawCentredImage(CDC* pDC, const CRect& rect, LPCSTR lpszRelPath) {
  KrComboImage image(lpszRelPath);
  Gdiplus::Bitmap* b = image.Get();
  // A null bitmap means the image could not be had; the cell then simply shows its background.
  if (!b || !pDC || !pDC->m_hDC) return;
  const int w = (int)b->GetWidth(), h = (int)b->GetHeight();
  Gdiplus::Graphics g(pDC->m_hDC);
  // Half the spare room goes on each side: a 16 pixel image in a 40 pixel wide cell starts 12
  // pixels in. An image larger than the cell gets a negative offset and sticks out on both sides.
  // Giving the target size in pixels keeps GDI+ from scaling the image by the resolution stored in
  // it.
  g.DrawImage(b, Gdiplus::Rect(rect.left + (rect.Width() - w) / 2, rect.top + (rect.Height() - h) / 2, w, h), 0, 0, w,
              h, Gdiplus::UnitPixel);
}

// ---- check ------------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CGridCellCheck, CGridCell)

CGridCellCheck::CGridCellCheck() : m_nCheck(0), m_rect(0, 0, 0, 0) {}

// Stores the value as given, repaints the cell and returns the previous value. It posts no
// WM_KR_CHECKCELL; that message comes from a user's click only.
int CGridCellCheck::SetCheck(int nCheck) {
  const int old = m_nCheck;
  m_nCheck = nCheck;
  InvalidateOnGrid(GetGrid(), m_rect);
  return old;
}

BOOL CGridCellCheck::Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd) {
  const BOOL drawn = CGridCell::Draw(pDC, nRow, nCol, rect, bEraseBkgnd);
  // Kept for OnClickDown and SetCheck, which have no rectangle of their own to go by. It must be
  // the full cell rectangle, since the tick box is worked out from it again on a click.
  m_rect = rect;
  if (pDC && pDC->m_hDC) {
    RECT box = ToRect(krbuilder::TickBox(ToBox(rect), (int)GetMargin(), ScrollWidth()));
    ::DrawFrameControl(pDC->m_hDC, &box, DFC_BUTTON, DFCS_FLAT | (m_nCheck ? DFCS_CHECKED : 0));
  }
  return drawn;
}

// Adds room for the tick box to the size the text needs. With a scroll bar width of 17 and a
// margin of 3, the extra is 17 + 2 * 3 = 23 pixels in width, and the height is raised to 23 if the
// text is lower than that.
CSize CGridCellCheck::GetCellExtent(CDC* pDC) {
  CSize size = CGridCell::GetCellExtent(pDC);
  const int extra = ScrollWidth() + 2 * (int)GetMargin();
  size.cx += extra;
  if (size.cy < extra) size.cy = extra;
  return size;
}

BOOL CGridCellCheck::GetTextRect(LPRECT pRect) {
  const BOOL r = CGridCell::GetTextRect(pRect);
  if (pRect) {
    // The same amount as in GetCellExtent, so the text starts to the right of the tick box. The
    // two have to change together, or an auto-sized column no longer fits its text.
    pRect->left += ScrollWidth() + 2 * (int)GetMargin();
    // In a column narrower than the tick box the text rectangle becomes empty instead of turning
    // inside out.
    if (pRect->left > pRect->right) pRect->left = pRect->right;
  }
  return r;
}

void CGridCellCheck::OnClickDown(CPoint point) {
  CGridCtrl* grid = GetGrid();
  // The point comes in relative to the cell's top left corner; adding the corner of the last
  // painted rectangle gives grid coordinates, which both the cell lookup and the tick box test
  // use.
  const CPoint at(point.x + m_rect.left, point.y + m_rect.top);
  const CCellID cell = CellAt(grid, at);
  if (!grid || !grid->IsValid(cell) || !grid->IsCellEditable(cell)) return;
  // A press on the cell's text, outside the tick box, changes nothing. The box is computed with
  // the same margin and width as in Draw, so the area that reacts is the area seen.
  if (!krbuilder::TickBox(ToBox(m_rect), (int)GetMargin(), ScrollWidth()).Contains(at.x, at.y)) return;
  // Any nonzero value counts as checked and becomes 0; 0 becomes 1.
  m_nCheck = !m_nCheck;
  InvalidateOnGrid(grid, m_rect);
  PostToGridParent(grid, WM_KR_CHECKCELL, (WPARAM)cell.row, (LPARAM)cell.col);
}

// ---- radio ------------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CGridCellRadio, CGridCell)

CGridCellRadio::CGridCellRadio() : m_nRadioState(DFCS_BUTTONRADIO), m_rect(0, 0, 0, 0) {}

// The state is the flag set that Draw hands to DrawFrameControl, so callers pass DFCS_ values,
// DFCS_BUTTONRADIO included. Setting the state it already has causes no repaint.
void CGridCellRadio::SetRadioState(int nState) {
  if (nState == m_nRadioState) return;
  m_nRadioState = nState;
  InvalidateOnGrid(GetGrid(), m_rect);
}

BOOL CGridCellRadio::Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd) {
  CGridCell::Draw(pDC, nRow, nCol, rect, bEraseBkgnd);
  if (!pDC || !pDC->m_hDC) return FALSE;
  HDC dc = pDC->m_hDC;
  CGridCtrl* grid = GetGrid();
  // Cells with this state bit draw their share of one blue frame that runs round the whole row.
  if ((GetState() & 0x100) && grid) {
    HPEN pen = ::CreatePen(PS_SOLID, 3, RGB(0, 0, 255));
    HGDIOBJ old = ::SelectObject(dc, pen);
    // A 3 pixel pen covers one pixel on either side of its line, so the lines are moved inwards to
    // stay in the cell. For top 20 and bottom 40 they run at 21 and 38 and cover rows 20 to 22 and
    // 37 to 39.
    const int y1 = rect.top + 1, y2 = rect.bottom - 2;
    // The first column draws the top, left and bottom sides, the last one the top, right and
    // bottom, and those between only top and bottom, so the pieces join into one frame. Each side
    // cell draws its three lines in one stroke round the corners.
    if (nCol == 0) {
      ::MoveToEx(dc, rect.right, y1, nullptr);
      ::LineTo(dc, rect.left, y1);
      ::LineTo(dc, rect.left, y2);
      ::LineTo(dc, rect.right, y2);
    } else if (nCol + 1 == grid->GetColumnCount()) {
      ::MoveToEx(dc, rect.left, y1, nullptr);
      ::LineTo(dc, rect.right - 2, y1);
      ::LineTo(dc, rect.right - 2, y2);
      ::LineTo(dc, rect.left, y2);
    } else {
      ::MoveToEx(dc, rect.left, y1, nullptr);
      ::LineTo(dc, rect.right, y1);
      ::MoveToEx(dc, rect.left, y2, nullptr);
      ::LineTo(dc, rect.right, y2);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  }
  m_rect = rect;
  RECT box = ToRect(krbuilder::TickBox(ToBox(rect), (int)GetMargin(), ScrollWidth()));
  ::DrawFrameControl(dc, &box, DFC_BUTTON, (UINT)m_nRadioState);
  return TRUE;
}

void CGridCellRadio::OnClickDown(CPoint point) {
  // A radio button can't be switched off by pressing it again: a chosen or disabled one ignores
  // the press and posts nothing.
  if (m_nRadioState == (DFCS_BUTTONRADIO | DFCS_CHECKED) || (m_nRadioState & DFCS_INACTIVE)) return;
  CGridCtrl* grid = GetGrid();
  const CPoint at(point.x + m_rect.left, point.y + m_rect.top);
  const CCellID cell = CellAt(grid, at);
  if (!grid || !grid->IsValid(cell) || !grid->IsCellEditable(cell)) return;
  if (!krbuilder::TickBox(ToBox(m_rect), (int)GetMargin(), ScrollWidth()).Contains(at.x, at.y)) return;
  // Adds the checked flag and keeps the others. Only this cell changes; no other radio cell is
  // cleared here, so that is left to whoever handles the message, through SetRadioState.
  m_nRadioState |= DFCS_CHECKED;
  InvalidateOnGrid(grid, m_rect);
  PostToGridParent(grid, WM_KR_RADIOCELL, (WPARAM)cell.row, (LPARAM)cell.col);
}

// ---- image cells ------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKRCancelGridCell, CKR_GridCtrlItem)
IMPLEMENT_DYNCREATE(CKRDeleteGridCell, CKR_GridCtrlItem)
IMPLEMENT_DYNCREATE(CKROrderGridCell, CKR_GridCtrlItem)

BOOL CKRCancelGridCell::Draw(CDC* pDC, int, int, CRect rect, BOOL) {
  if (!pDC || !pDC->m_hDC) return FALSE;
  // The image and lines are drawn between SaveDC and RestoreDC, so the next cell finds the DC as
  // it was.
  const int saved = pDC->SaveDC();
  FillCellBack(pDC, this, rect);
  // Used for the right and bottom edges. LineTo does not draw its end point, which is why the
  // bottom line goes on to rect.left - 1: the pixel at rect.left is then still painted.
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(199, 193, 162));
  HGDIOBJ old = ::SelectObject(pDC->m_hDC, pen);
  ::MoveToEx(pDC->m_hDC, rect.right, rect.top, nullptr);
  ::LineTo(pDC->m_hDC, rect.right, rect.bottom);
  ::LineTo(pDC->m_hDC, rect.left - 1, rect.bottom);
  ::SelectObject(pDC->m_hDC, old);
  ::DeleteObject(pen);
  KrComboDrawCentredImage(pDC, rect, KR_COMBO_IMAGE_DELETE);
  pDC->RestoreDC(saved);
  return TRUE;
}

// Shows the same image as the cancel cell but draws no border lines.
BOOL CKRDeleteGridCell::Draw(CDC* pDC, int, int, CRect rect, BOOL) {
  if (!pDC || !pDC->m_hDC) return FALSE;
  const int saved = pDC->SaveDC();
  FillCellBack(pDC, this, rect);
  KrComboDrawCentredImage(pDC, rect, KR_COMBO_IMAGE_DELETE);
  pDC->RestoreDC(saved);
  return TRUE;
}

BOOL CKROrderGridCell::Draw(CDC* pDC, int, int, CRect rect, BOOL) {
  if (!pDC || !pDC->m_hDC) return FALSE;
  // Only the text colour is kept and put back here, in place of saving the whole DC.
  const COLORREF text = ::GetTextColor(pDC->m_hDC);
  FillCellBack(pDC, this, rect);
  KrComboDrawCentredImage(pDC, rect, KR_COMBO_IMAGE_ORDER);
  ::SetTextColor(pDC->m_hDC, text);
  return TRUE;
}

// ---- button cells -----------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKR_ButtonCellBase, CGridCell)

CKR_ButtonCellBase::CKR_ButtonCellBase() : m_rcButton(0, 0, 0, 0), m_rect(0, 0, 0, 0) {}

// Must run before DrawCentredText in a paint: it sets m_rcButton, which that method uses to end
// the text at the button and OnClickDown uses to recognise a press.
void CKR_ButtonCellBase::DrawDropButton(CDC* pDC, const CRect& rect) {
  m_rcButton = ToRect(krbuilder::DropButton(ToBox(rect), (int)GetMargin(), ScrollWidth()));
  RECT b = m_rcButton;
  ::DrawFrameControl(pDC->m_hDC, &b, DFC_SCROLL, DFCS_FLAT | DFCS_SCROLLDOWN);
}

// Draws one line of text in the room left beside the button. It saves the DC first, so the font,
// colour and background mode it sets are gone again at the end. Null or empty text leaves the DC
// untouched.
void CKR_ButtonCellBase::DrawCentredText(CDC* pDC, const CRect& rect, LPCSTR text) {
  if (!text || !*text) return;
  HDC dc = pDC->m_hDC;
  const int saved = ::SaveDC(dc);
  ::SetBkMode(dc, TRANSPARENT);
  if (CFont* font = GetFontObject()) ::SelectObject(dc, font->m_hObject);
  COLORREF fg = GetTextClr();
  if (fg == CLR_DEFAULT && GetDefaultCell()) fg = GetDefaultCell()->GetTextClr();
  if (fg != CLR_DEFAULT) ::SetTextColor(dc, fg);
  // The cut comes first and GetTextRect then adjusts what is left, so the cell's own text insets
  // apply to the shortened area.
  Box cut = krbuilder::CutAtButton(ToBox(rect), ToBox(m_rcButton));
  RECT tr = ToRect(cut);
  GetTextRect(&tr);
  TEXTMETRICA tm;
  ::GetTextMetricsA(dc, &tm);
  // The text is centred by giving DrawText a rectangle placed by the font's height, so DT_VCENTER
  // is taken out of the format below. The height has to be read after the font was selected, or it
  // would belong to another font.
  RECT line = ToRect(krbuilder::CentredLine(ToBox(CRect(tr)), tm.tmHeight));
  DWORD fmt = GetFormat();
  // An all-ones format would otherwise switch on every DrawText flag at once.
  if (fmt == (DWORD)-1) fmt = DT_LEFT;
  ::DrawTextA(dc, text, -1, &line, kr::cell::TextFormat(fmt & ~(DWORD)DT_VCENTER));  // the kits' one cell rule
  ::RestoreDC(dc, saved);
}

// Finds the leg record behind a grid row, or null. The result points into the buffer the grid
// hands out, so writing through it changes the grid's data; callers fetch it anew for each paint
// and do not keep it. The record size test guards the cast: a grid filled with another record type
// yields null.
krbuilder::KR_struLegGridRow* CKR_ButtonCellBase::LegRow(int nGridRow) const {
  CKR_GridCtrlExt* grid = dynamic_cast<CKR_GridCtrlExt*>(GetGrid());
  if (!grid || grid->GetRecordSize() != (int)sizeof(krbuilder::KR_struLegGridRow)) return nullptr;
  char* rows = nullptr;
  int count = 0;
  grid->GetGridData(rows, count);
  // One header row is taken for granted: grid row 3 is record 2, and the header, row 0, gives -1
  // and so no record.
  const int index = nGridRow - 1;
  if (!rows || index < 0 || index >= count) return nullptr;
  return reinterpret_cast<krbuilder::KR_struLegGridRow*>(rows + (size_t)index * sizeof(krbuilder::KR_struLegGridRow));
}

void CKR_ButtonCellBase::PostToOwner(UINT msg, WPARAM wParam, LPARAM lParam) const {
  PostToGridParent(GetGrid(), msg, wParam, lParam);
}

IMPLEMENT_DYNCREATE(CMarketPriceTypeGridCell, CKR_ButtonCellBase)

CMarketPriceTypeGridCell::CMarketPriceTypeGridCell() : m_nMarketPriceType(4) {}

BOOL CMarketPriceTypeGridCell::Draw(CDC* pDC, int, int, CRect rect, BOOL) {
  if (!pDC || !pDC->m_hDC) return FALSE;
  m_rect = rect;
  FillCellBack(pDC, this, rect);
  DrawDropButton(pDC, rect);
  DrawCentredText(pDC, rect, krbuilder::MarketTypeText(m_nMarketPriceType));
  return TRUE;
}

// Switches the type in the cell and repaints. Unlike the other arrow cells it posts nothing, so
// the owner is not told of the change.
void CMarketPriceTypeGridCell::OnClickDown(CPoint point) {
  const CPoint at = Absolute(point);
  // The button rectangle is empty until the first Draw, and an empty rectangle contains no point.
  if (!m_rcButton.PtInRect(at)) return;
  m_nMarketPriceType = krbuilder::SwapMarketType(m_nMarketPriceType);
  InvalidateOnGrid(GetGrid(), m_rect);
}

IMPLEMENT_DYNCREATE(CPriceTypeGridCell, CKR_ButtonCellBase)

CPriceTypeGridCell::CPriceTypeGridCell() : m_nLastCell(-1) {}

BOOL CPriceTypeGridCell::Draw(CDC* pDC, int nRow, int, CRect rect, BOOL) {
  if (!pDC || !pDC->m_hDC) return FALSE;
  m_rect = rect;
  FillCellBack(pDC, this, rect);
  DrawDropButton(pDC, rect);
  // The text follows the record at each paint, so a changed price mode needs only a repaint.
  // Without a record the cell shows its background and button.
  if (const krbuilder::KR_struLegGridRow* row = LegRow(nRow))
    DrawCentredText(pDC, rect, krbuilder::PriceModeText(row->nPriceMode));
  return TRUE;
}

void CPriceTypeGridCell::OnClickDown(CPoint point) {
  const CPoint at = Absolute(point);
  if (!m_rcButton.PtInRect(at)) return;
  const CCellID cell = CellAt(GetGrid(), at);
  // Row and column are packed into one number, which is both remembered and sent as the message's
  // LPARAM.
  m_nLastCell = krbuilder::PackCell(cell.row, cell.col);
  PostToOwner(WM_KR_PRICEMODEARROW, 0, (LPARAM)m_nLastCell);
}

IMPLEMENT_DYNCREATE(CTradeTypeGridCell, CKR_ButtonCellBase)

CTradeTypeGridCell::CTradeTypeGridCell() : m_nLastRow(-1), m_nLastCol(-1) {}

BOOL CTradeTypeGridCell::Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd) {
  if (!pDC || !pDC->m_hDC) return FALSE;
  m_rect = rect;
  FillCellBack(pDC, this, rect);
  DrawDropButton(pDC, rect);
  // The inherited drawing gets only the part beside the button. Given the whole rectangle it would
  // paint over the arrow drawn just before.
  CRect text = ToRect(krbuilder::CutAtButton(ToBox(rect), ToBox(m_rcButton)));
  return CGridCell::Draw(pDC, nRow, nCol, text, bEraseBkgnd);
}

void CTradeTypeGridCell::OnClickDown(CPoint point) {
  const CPoint at = Absolute(point);
  if (!m_rcButton.PtInRect(at)) return;
  CGridCtrl* grid = GetGrid();
  const CCellID cell = CellAt(grid, at);
  // Without a parent window nobody could receive the message, so the remembered row and column
  // stay as they were.
  if (!grid || !grid->IsValid(cell) || !::GetParent(grid->m_hWnd)) return;
  m_nLastRow = cell.row;
  m_nLastCol = cell.col;
  PostToOwner(WM_KR_SIDEARROW, (WPARAM)cell.row, (LPARAM)cell.col);
}

// ---- spin cells -------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKR_SpinCellBase, CKR_ButtonCellBase)

CKR_SpinCellBase::CKR_SpinCellBase()
    : m_nUpState(DFCS_FLAT),
      m_nDownState(DFCS_FLAT | DFCS_SCROLLDOWN),
      m_rcUp(0, 0, 0, 0),
      m_rcDown(0, 0, 0, 0),
      m_nLastCell(-1),
      m_nEndTime(0),
      m_dwEndPos(0),
      m_bEndSeen(FALSE) {}

// Sets three rectangles: m_rcButton for the whole spin area, where DrawCentredText cuts the text,
// and m_rcUp and m_rcDown for the two halves that PressSpin tests.
void CKR_SpinCellBase::DrawSpin(CDC* pDC, const CRect& rect) {
  const int margin = (int)GetMargin();
  m_rcButton = ToRect(krbuilder::DropButton(ToBox(rect), margin, ScrollWidth()));
  m_rcUp = ToRect(krbuilder::SpinUp(ToBox(rect), margin, ScrollWidth()));
  m_rcDown = ToRect(krbuilder::SpinDown(ToBox(rect), margin, ScrollWidth()));
  RECT up = m_rcUp, down = m_rcDown;
  ::DrawFrameControl(pDC->m_hDC, &up, DFC_SCROLL, (UINT)m_nUpState | DFCS_SCROLLUP);
  ::DrawFrameControl(pDC->m_hDC, &down, DFC_SCROLL, (UINT)m_nDownState);
}

// Tells the owner which half was pressed, with WPARAM 1 for up and 0 for down, and leaves the
// value itself alone. The new figure appears once the owner has changed the record and the cell is
// painted again.
void CKR_SpinCellBase::PressSpin(CPoint point, UINT msg) {
  const CPoint at = Absolute(point);
  CGridCtrl* grid = GetGrid();
  const CCellID cell = CellAt(grid, at);
  if (!grid || !grid->IsValid(cell)) return;
  if (m_rcUp.PtInRect(at)) {
    m_nLastCell = krbuilder::PackCell(cell.row, cell.col);
    PostToOwner(msg, 1, (LPARAM)m_nLastCell);
  } else if (m_rcDown.PtInRect(at)) {
    m_nLastCell = krbuilder::PackCell(cell.row, cell.col);
    PostToOwner(msg, 0, (LPARAM)m_nLastCell);
  }
}

// Opens the editor, or, if one is open already, passes the typed character on to it so that no
// second editor is made.
BOOL CKR_SpinCellBase::Edit(int nRow, int nCol, CRect rect, CPoint, UINT nID, UINT nChar) {
  if (m_bEditing) {
    if (m_pEditWnd && ::IsWindow(m_pEditWnd->m_hWnd)) m_pEditWnd->SendMessage(WM_CHAR, nChar, 1);
    return TRUE;
  }
  CGridCtrl* grid = GetGrid();
  if (!grid || !grid->m_hWnd) return FALSE;
  DWORD fmt = GetFormat();
  const DWORD style = (fmt & DT_RIGHT) ? ES_RIGHT : (fmt & DT_CENTER) ? ES_CENTER : ES_LEFT;
  // Set before the window is created, so anything that calls back into the cell meanwhile finds it
  // editing. The failure branch below takes it back.
  m_bEditing = TRUE;
  // Forgets how an earlier edit ended, so an old mark can't be taken for the end of this one.
  m_bEndSeen = FALSE;
  CWnd* editor = CreateEditor(rect, style, nID, nRow, nCol, nChar);
  if (!editor || !editor->m_hWnd) {
    // Not created: no editor is kept and the cell is not editing.
    delete editor;
    m_pEditWnd = nullptr;
    m_bEditing = FALSE;
    return FALSE;
  }
  m_pEditWnd = editor;
  return TRUE;
}

void CKR_SpinCellBase::EndEdit() {
  CInPlaceEdit* p = dynamic_cast<CInPlaceEdit*>(m_pEditWnd);
  if (p && ::IsWindow(p->m_hWnd)) p->EndEdit();
}

void CKR_SpinCellBase::OnEndEdit() {
  CKR_ButtonCellBase::OnEndEdit();
  // The message being handled when the editor ended: a press that ended it is not a spin press.
  m_nEndTime = ::GetMessageTime();
  m_dwEndPos = ::GetMessagePos();
  m_bEndSeen = TRUE;
}

// True if the message now being handled is the one that ended the editor. Time and cursor position
// stand in for the message's identity: if a press at time 5000 closes the editor and then reaches
// the cell, both values still match; a later press at 5400 does not. Asking clears the mark, so a
// second call returns false.
bool CKR_SpinCellBase::PressEndedEditor() {
  // The end is looked at by the first press after it only.
  const bool same = m_bEndSeen && m_nEndTime == ::GetMessageTime() && m_dwEndPos == ::GetMessagePos();
  m_bEndSeen = FALSE;
  return same;
}

IMPLEMENT_DYNCREATE(CNumSpinCtrlButtonCell, CKR_SpinCellBase)

CNumSpinCtrlButtonCell::CNumSpinCtrlButtonCell() {
  // Replaces the whole flag set, so DFCS_SCROLLDOWN has to be named again; DrawSpin adds a
  // direction to the up state only.
  m_nDownState = DFCS_FLAT | DFCS_INACTIVE | DFCS_SCROLLDOWN;
  m_strShow = "1";
}

BOOL CNumSpinCtrlButtonCell::Draw(CDC* pDC, int nRow, int, CRect rect, BOOL) {
  if (!pDC || !pDC->m_hDC) return FALSE;
  m_rect = rect;
  if (krbuilder::KR_struLegGridRow* row = LegRow(nRow)) {
    row->nQuantity = krbuilder::ShownQuantity(row->nQuantity);  // below 1: 1, in the row itself
    // Also the text CreateEditor opens with, so editing starts from the quantity last painted.
    // With no record behind the row the previous text stays.
    m_strShow = krbuilder::QuantityText(row->nQuantity).c_str();
  }
  FillCellBack(pDC, this, rect);
  DrawSpin(pDC, rect);
  DrawCentredText(pDC, rect, m_strShow);
  return TRUE;
}

void CNumSpinCtrlButtonCell::OnClickDown(CPoint point) { PressSpin(point, WM_KR_QUANTITYSPIN); }

CWnd* CNumSpinCtrlButtonCell::CreateEditor(CRect rect, DWORD dwStyle, UINT nID, int nRow, int nCol, UINT nChar) {
  return new CNumberEdit(GetGrid(), rect, dwStyle, nID, nRow, nCol, m_strShow, nChar);
}

IMPLEMENT_DYNCREATE(CPriceSpinCtrlButtonCell, CKR_SpinCellBase)

CPriceSpinCtrlButtonCell::CPriceSpinCtrlButtonCell() : m_nFourDecimals(0) { m_strShow = "0.0000"; }

BOOL CPriceSpinCtrlButtonCell::Draw(CDC* pDC, int nRow, int, CRect rect, BOOL) {
  if (!pDC || !pDC->m_hDC) return FALSE;
  m_rect = rect;
  CKR_GridCtrlExt* grid = dynamic_cast<CKR_GridCtrlExt*>(GetGrid());
  if (grid && !m_strShow.IsEmpty()) {
    char* rows = nullptr;
    int count = 0;
    grid->GetGridData(rows, count);
    // The records are used only if there is one for each non-fixed row: 5 rows with 1 fixed need 4
    // records. Otherwise the row numbers might point at the wrong leg, and the cell keeps its last
    // text.
    const bool match = count == grid->GetRowCount() - grid->GetFixedRowCount();
    const int index = nRow - grid->GetFixedRowCount();
    if (match && rows && index >= 0 && index < count &&
        grid->GetRecordSize() == (int)sizeof(krbuilder::KR_struLegGridRow)) {
      // Read only: unlike the quantity cell, painting a price never writes to the record.
      const krbuilder::KR_struLegGridRow* row =
          reinterpret_cast<const krbuilder::KR_struLegGridRow*>(rows + (size_t)index * sizeof(krbuilder::KR_struLegGridRow));
      m_strShow = krbuilder::PriceCellText((LPCSTR)m_strShow, row->nPrice, row->nFourDecimals != 0, true).c_str();
    }
  }
  FillCellBack(pDC, this, rect);
  DrawSpin(pDC, rect);
  DrawCentredText(pDC, rect, m_strShow);
  return TRUE;
}

void CPriceSpinCtrlButtonCell::OnClickDown(CPoint point) {
  // While the editor is open, or if this very press closed it, the press is not a spin. Otherwise
  // clicking an arrow to leave the editor would also move the price.
  if (IsEditing() || PressEndedEditor()) return;
  PressSpin(point, WM_KR_PRICESPIN);
}

// Edit takes over the returned object: it keeps it as the cell's editor, or deletes it if it has
// no window.
CWnd* CPriceSpinCtrlButtonCell::CreateEditor(CRect rect, DWORD dwStyle, UINT nID, int nRow, int nCol, UINT nChar) {
  return new krbuilder::CPriceEdit(rect, GetGrid(), dwStyle, nID, nRow, nCol, m_strShow, nChar);
}

// ---- board and header cells -------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_NormalGridCell, CKR_GridCtrlItem)

namespace {

// The height of a font's text as GetTextMetrics gives it, kept by the font's description: the board asks it
// for every cell it draws, and a handful of fonts serve a whole board.
int TextHeightOf(HDC dc, const LOGFONTA* lf) {
  struct Known {
    LOGFONTA lf;
    int height;
  };
  // Lives on between calls and is shared by all board cells.
  static std::vector<Known> known;
  if (lf)
    for (const Known& k : known)
      if (std::memcmp(&k.lf, lf, sizeof(LOGFONTA)) == 0) return k.height;
  // Measures the font selected in the DC and not the one described by lf, so the caller must have
  // selected that font first.
  TEXTMETRICA tm;
  ::GetTextMetricsA(dc, &tm);
  if (lf) {
    // Holds at most 16 fonts; the one added first goes when a new one needs the place.
    if (known.size() >= 16) known.erase(known.begin());
    known.push_back(Known{*lf, (int)tm.tmHeight});
  }
  return tm.tmHeight;
}

// A one-pixel line in the DC's pen colour, the stock DC pen selected.
void PenLine(HDC dc, int x0, int y0, int x1, int y1) {
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
}

}  // namespace

// Drawn for every cell of every update of a moving board, so nothing is created here: fills go through the
// background colour, lines through the stock DC pen, and the cell's font stays selected for the next cell
// (the grid puts the DC's own font back after the paint).
BOOL CKR_NormalGridCell::Draw(CDC* pDC, int, int nCol, CRect rect, BOOL) {
  CGridCtrl* grid = GetGrid();
  if (!grid || !pDC || !pDC->m_hDC || rect.Width() < 1 || rect.Height() < 1) return FALSE;
  HDC dc = pDC->m_hDC;
  CGridCellBase* def = GetDefaultCell();
  COLORREF fg = GetTextClr(), bk = GetBackClr();
  if (fg == CLR_DEFAULT && def) fg = def->GetTextClr();
  if (bk == CLR_DEFAULT && def) bk = def->GetBackClr();
  const COLORREF oldBk = ::GetBkColor(dc);
  if (bk != CLR_DEFAULT) {
    // One pixel larger to the right and below, so the fill also covers the grid-line pixels, which
    // are then drawn again in the line colour.
    RECT r = {rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    ::SetBkColor(dc, bk);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  }
  const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(DC_PEN));
  const COLORREF oldPenColour = ::SetDCPenColor(dc, RGB(99, 96, 105));
  ::MoveToEx(dc, rect.right, rect.top, nullptr);
  ::LineTo(dc, rect.right, rect.bottom);
  ::LineTo(dc, rect.left - 1, rect.bottom);

  // Needs both the state bit and a grid that offers column groups; in any other grid the cast
  // gives null and no group frame is drawn.
  const IKrHalfRowGroups* groups = (GetState() & 0x100) ? dynamic_cast<const IKrHalfRowGroups*>(grid) : nullptr;
  if (groups) {
    int f = 0, g = 0, s = 0;
    groups->GetHalfRowGroups(f, g, s);
    // The groups are f columns, then g columns belonging to neither, then s columns. With 4, 1 and
    // 4, columns 0 to 3 are the first group, 4 is the gap and 5 to 8 are the second.
    const bool inFirst = nCol >= 0 && nCol < f;
    const bool inSecond = nCol >= f + g && nCol < f + g + s;
    if (inFirst || inSecond) {
      const bool first = nCol == 0 || nCol == f + g;
      const bool lastOfFirst = nCol == f - 1;
      ::SetDCPenColor(dc, grid->GetGridLineColor());
      // Inside a group the lines begin two pixels into the column before, so they run on across
      // the grid line between two cells. The first column of a group starts at its own edge.
      const int x0 = first ? rect.left : rect.left - 2;
      PenLine(dc, x0, rect.top, rect.right, rect.top);
      PenLine(dc, x0, rect.bottom - 1, rect.right, rect.bottom - 1);
      if (first) PenLine(dc, rect.left, rect.top, rect.left, rect.bottom);
      if (lastOfFirst) PenLine(dc, rect.right - 1, rect.top, rect.right - 1, rect.bottom);
    }
  }
  ::SetDCPenColor(dc, oldPenColour);
  ::SelectObject(dc, oldPen);

  const LPCSTR text = GetText();
  if (text && *text) {
    CFont* font = GetFontObject();
    // Selecting is skipped if the font is already in the DC, which is the usual case since cells
    // leave theirs selected.
    if (font && font->m_hObject && ::GetCurrentObject(dc, OBJ_FONT) != font->m_hObject)
      ::SelectObject(dc, font->m_hObject);
    RECT tr = rect;
    GetTextRect(&tr);
    const int height = TextHeightOf(dc, font && font->m_hObject ? GetFont() : nullptr);
    RECT line = ToRect(krbuilder::CentredLine(ToBox(CRect(tr)), height));
    DWORD fmt = GetFormat();
    if (fmt == 0) line.left = std::min(line.right, line.left + 23);  // further in, still inside the cell
    // CLR_INVALID marks that the text colour was not touched, so there is nothing to put back
    // afterwards.
    const COLORREF oldText = fg != CLR_DEFAULT ? ::SetTextColor(dc, fg) : CLR_INVALID;
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextA(dc, text, -1, &line, kr::cell::TextFormat(fmt & ~(DWORD)DT_VCENTER));  // the kits' one cell rule
    ::SetBkMode(dc, oldMode);
    if (oldText != CLR_INVALID) ::SetTextColor(dc, oldText);
  }
  ::SetBkColor(dc, oldBk);
  return TRUE;
}
