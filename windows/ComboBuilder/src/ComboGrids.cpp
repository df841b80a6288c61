// The builder's leg grid and T-quote board grid.
#include <cstdlib>
#include <cstring>

#include "KrComboBuilderGrids.h"

namespace {

// A positive lfHeight is taken by GDI as the cell height, so 17 includes the internal leading.
// lstrcpynA cuts the face name to LF_FACESIZE - 1 bytes and ends it with a null.
LOGFONTA GridFont(LPCSTR face, int height, int weight) {
  LOGFONTA lf = {};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  return lf;
}

// Copies the bytes out instead of casting the pointer, because figures in a grid record may lie at
// unaligned offsets: the put change sits at 88 + 349 = 437, which is no multiple of 8. Nothing is
// checked here, so the caller must know that the record reaches offset + sizeof(T).
template <class T>
T ReadAt(const char* record, int offset) {
  T v;
  std::memcpy(&v, record + offset, sizeof v);
  return v;
}

// Posts to the grid's parent; nothing without one.
void PostToParent(CWnd* grid, UINT msg, WPARAM w, LPARAM l) {
  // The message is queued rather than sent, so the parent does not act on it inside the grid's own
  // mouse handler.
  HWND parent = grid && grid->m_hWnd ? ::GetParent(grid->m_hWnd) : nullptr;
  if (parent) ::PostMessageA(parent, msg, w, l);
}

}  // namespace

// ---- leg grid ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_OrderGridCtrl, CKR_GridCtrlExt)

BEGIN_MESSAGE_MAP(CKR_OrderGridCtrl, CKR_GridCtrlExt)
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

CKR_OrderGridCtrl::CKR_OrderGridCtrl() : m_nLastEdit(-1) {
  m_lfName = GridFont("宋体", 13, FW_NORMAL);
  m_lfCell = GridFont("Arial", 17, FW_NORMAL);
  SetGridBkColor(RGB(239, 239, 239));
  SetGridLineColor(RGB(152, 150, 151));
  SetDefCellHeight(30);
  LOGFONTA head = GridFont("宋体", 14, FW_BOLD);
  GetDefaultCell(TRUE, FALSE)->SetFont(&head);
  GetDefaultCell(TRUE, TRUE)->SetFont(&head);
  CGridDefaultCell* cell = GetDefaultCell(FALSE, FALSE);
  cell->SetFont(&m_lfCell);
  cell->SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  cell->SetBackClr(RGB(239, 239, 239));
  cell->SetMargin(0);
  m_bHighLightRow = FALSE;
}

// Hit tests and the base grid hand in raw column numbers; one without a head gives -1 instead of
// reading past m_heads.
int CKR_OrderGridCtrl::ColumnId(int nCol) const {
  return nCol >= 0 && nCol < (int)m_heads.size() ? m_heads[(size_t)nCol].nId : -1;
}

// Adjusts the text, colour and font of one cell as it is drawn. Heading rows return -1 with
// nothing changed, data rows return 0. The font goes out as the address of m_lfUpdate, a member so
// that it outlives the call; the next call overwrites it.
int CKR_OrderGridCtrl::OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText, unsigned long&,
                                    unsigned int&, LOGFONTA*& pFont, unsigned long&) {
  if (nRow < GetFixedRowCount()) return -1;
  const int id = ColumnId(nCol);
  if (id == KR_LEGCOL_NAME) {
    m_lfUpdate = m_lfName;
    crText = RGB(0, 0, 0);
  } else {
    m_lfUpdate = m_lfCell;
  }
  pFont = &m_lfUpdate;
  // The figure is parsed from the text about to be shown, so text that does not start with a
  // number counts as 0. This colour replaces whatever the caller had set.
  if (krbuilder::IsGreekColumn(id)) {
    crText = RGB(0, 192, 192);
    // reads-no-entry: the Greek figure the grid shows, to colour it
    if (krbuilder::GreekShownAsDash(std::atof(strText))) strText = "-";
  } else if (id == KR_LEGCOL_SIDE) {
    // The side comes from the record, not from the cell text. The size test keeps the read at
    // offset 92 inside the record, and a side without a text of its own leaves strText as it was.
    const char* record = GetRecord(nRow);
    if (record && GetRecordSize() >= (int)sizeof(krbuilder::KR_struLegGridRow)) {
      const char* side = krbuilder::LegSideText(ReadAt<int32_t>(record, 92));
      if (side) strText = side;
    }
  }
  return 0;
}

// The base grid handles the click first, then the cell under the point is looked up. Only data
// rows in columns 0 and 1 react, and there the head's id, not the position, decides between
// deleting and ordering. The row posted is the grid's own row number, with the fixed rows counted.
void CKR_OrderGridCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  CKR_GridCtrlExt::OnLButtonDown(nFlags, point);
  SetFocus();
  const CCellID cell = GetCellFromPt(point);
  if (GetHeadCount() == 0 || !IsValid(cell) || cell.row < GetFixedRowCount() || cell.col > 1) return;
  const int id = ColumnId(cell.col);
  if (id == KR_LEGCOL_DELETE)
    PostToParent(this, WM_KR_DELETELEG, (WPARAM)cell.row, 0);
  else if (id == KR_LEGCOL_ORDER)
    PostToParent(this, WM_KR_ORDERLEG, (WPARAM)cell.row, 0);
}

// Default() goes past any handler of the base grid straight to the window's default processing,
// which turns the release of the right button into WM_CONTEXTMENU.
void CKR_OrderGridCtrl::OnRButtonUp(UINT, CPoint) { Default(); }

// Starts editing only over the text part of an editable cell. With a cell from x = 100 to 200 the
// right edge becomes 182, and since PtInRect leaves the right edge out, x = 181 still edits and x
// = 182 does not. The base grid's double click is not called.
void CKR_OrderGridCtrl::OnLButtonDblClk(UINT, CPoint point) {
  const CCellID cell = GetCellFromPt(point);
  if (!IsValid(cell) || !IsCellEditable(cell.row, cell.col)) return;
  CRect rc;
  if (!GetCellRect(cell, &rc)) return;
  rc.right -= 18;  // the spin buttons
  if (!rc.PtInRect(point)) return;
  SetFocusCell(cell);
  OnEditCell(cell.row, cell.col, point, VK_LBUTTON);
}

// The style bit goes before Default() measures the frame, so no room is kept for a horizontal
// scroll bar even if the bit was set again since the last time. The last argument 0 keeps
// ModifyStyle from calling SetWindowPos, which would bring this message back.
void CKR_OrderGridCtrl::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {
  ModifyStyle(WS_HSCROLL, 0, 0);
  Default();
}

// Runs when an edit closes, before the base grid gets the text. The edited cell is remembered in
// packed form; a quantity is reported to the parent, a price is settled with its spin cell, and
// the other columns go straight to the base.
void CKR_OrderGridCtrl::OnEndEditCell(int nRow, int nCol, CString strNew, CString strOld) {
  if (!IsValid(nRow, nCol)) return;
  m_nLastEdit = krbuilder::PackCell(nRow, nCol);
  const int id = ColumnId(nCol);
  if (id == KR_LEGCOL_QUANTITY) {
    // The parent gets a bare pointer to this text. The call is a SendMessage, so the member does
    // not change under the parent by a later edit before it returns.
    m_strQuantity = strNew;
    HWND parent = ::GetParent(m_hWnd);
    if (parent)
      ::SendMessageA(parent, WM_KR_LEGQUANTITYEDIT, (WPARAM)(LPCSTR)m_strQuantity, (LPARAM)m_nLastEdit);
  } else if (id == KR_LEGCOL_PRICE) {
    CKR_SpinCellBase* spin = dynamic_cast<CKR_SpinCellBase*>(GetCell(nRow, nCol));
    // An emptied price is not accepted: the spin cell's shown text comes back, or the old text
    // when the cell is no spin cell. The replaced strNew is also what the base grid receives
    // below.
    if (strNew.IsEmpty()) strNew = spin ? CString(spin->GetShowText()) : strOld;
    if (spin) spin->SetShowText(strNew);
    RedrawCell(nRow, nCol);
  }
  CKR_GridCtrlExt::OnEndEditCell(nRow, nCol, strNew, strOld);
}

// ---- leg cell of the board --------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_StrategyGroupCheck, CGridCell)

CKR_StrategyGroupCheck::CKR_StrategyGroupCheck() : m_nLegState(0), m_rect(0, 0, 0, 0) {}

// Both Draw and OnClickDown take the picture's place from here, so the clickable area matches what
// was painted. It depends on m_rect, which Draw sets. The const_cast is there because GetMargin is
// called on a non-const cell.
CRect CKR_StrategyGroupCheck::PictureBox() const {
  const krbuilder::Box b = krbuilder::TickBox({m_rect.left, m_rect.top, m_rect.right, m_rect.bottom},
                                              (int)const_cast<CKR_StrategyGroupCheck*>(this)->GetMargin(),
                                              ::GetSystemMetrics(SM_CXHSCROLL));
  return CRect(b.left, b.top, b.right, b.bottom);
}

// Moves the text to the right of the picture: with a scroll bar metric of 17 and a margin of 3 the
// left edge moves by 17 + 6 = 23. In a narrower cell the left edge stops at the right one, which
// gives an empty rectangle rather than an inverted one.
BOOL CKR_StrategyGroupCheck::GetTextRect(LPRECT pRect) {
  const BOOL r = CGridCell::GetTextRect(pRect);
  if (pRect) {
    pRect->left += ::GetSystemMetrics(SM_CXHSCROLL) + 2 * (int)GetMargin();
    if (pRect->left > pRect->right) pRect->left = pRect->right;
  }
  return r;
}

// Reserves the same width that GetTextRect takes away, and at least that much height, so that a
// cell sized to its content has room for the picture.
CSize CKR_StrategyGroupCheck::GetCellExtent(CDC* pDC) {
  CSize size = CGridCell::GetCellExtent(pDC);
  const int extra = ::GetSystemMetrics(SM_CXHSCROLL) + 2 * (int)GetMargin();
  size.cx += extra;
  if (size.cy < extra) size.cy = extra;
  return size;
}

// Paints the whole cell itself: background, right and bottom lines, then the pictures. The base
// Draw is not called and no text is written. Without a grid, a device context or a visible area it
// returns FALSE and leaves m_rect as it was.
BOOL CKR_StrategyGroupCheck::Draw(CDC* pDC, int, int nCol, CRect rect, BOOL) {
  CGridCtrl* grid = GetGrid();
  if (!grid || !pDC || !pDC->m_hDC || rect.Width() < 1 || rect.Height() < 1) return FALSE;
  HDC dc = pDC->m_hDC;
  const int saved = ::SaveDC(dc);
  ::SetBkMode(dc, TRANSPARENT);
  CGridCellBase* def = GetDefaultCell();
  // CLR_DEFAULT means the cell has no colour of its own, so the default cell is asked. If that has
  // none either, the background is left unpainted.
  COLORREF fg = GetTextClr(), bk = GetBackClr();
  if (fg == CLR_DEFAULT && def) fg = def->GetTextClr();
  if (bk == CLR_DEFAULT && def) bk = def->GetBackClr();
  if (bk != CLR_DEFAULT) {
    HBRUSH fill = ::CreateSolidBrush(bk);
    RECT r = rect;
    ::FillRect(dc, &r, fill);
    ::DeleteObject(fill);
  }
  if (fg != CLR_DEFAULT) ::SetTextColor(dc, fg);
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(99, 96, 105));
  // The old pen is selected back before the new one is deleted, since GDI does not delete a pen
  // still in use. LineTo leaves out its end point, hence rect.left - 1 to reach the leftmost
  // pixel.
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, rect.right, rect.top, nullptr);
  ::LineTo(dc, rect.right, rect.bottom);
  ::LineTo(dc, rect.left - 1, rect.bottom);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
  ::RestoreDC(dc, saved);
  // Must come before PictureBox(), which works from it. It also serves OnClickDown and
  // SetLegCellState, for which an empty rectangle means the cell has not been painted yet.
  m_rect = rect;
  int f = 0, g = 0, s = 0;
  if (const IKrHalfRowGroups* groups = dynamic_cast<const IKrHalfRowGroups*>(grid)) groups->GetHalfRowGroups(f, g, s);
  // The columns are counted from the end of the call half. With f = 8 and g = 5, columns 8 and 12
  // are sell cells, 9 and 11 buy cells, and 10 between them gets no picture.
  const bool sell = nCol == f || nCol == f + g - 1;
  const bool buy = nCol == f + 1 || nCol == f + 3;
  if (!sell && !buy) return TRUE;
  const CRect box = PictureBox();
  auto draw = [&](LPCSTR name) {
    KrComboImage image(name);
    if (!image.Get()) return;
    Gdiplus::Graphics gr(dc);
    gr.DrawImage(image.Get(), Gdiplus::Rect(box.left, box.top, box.Width(), box.Height()));
  };
  // The plain picture comes first and the state picture is painted over it. 0x100 wins over 0x400,
  // so a disabled leg does not show its tick.
  draw(sell ? KR_COMBO_IMAGE_SELLDEF : KR_COMBO_IMAGE_BUYDEF);
  if (m_nLegState & 0x100)
    draw(KR_COMBO_IMAGE_DISABLE);
  else if (m_nLegState & 0x400)
    draw(sell ? KR_COMBO_IMAGE_SELLCHECK : KR_COMBO_IMAGE_BUYCHECK);
  return TRUE;
}

// The point is relative to the cell, so the painted rectangle's corner is added to get grid
// coordinates. A disabled or never painted cell ignores the click, as does a click beside the
// picture. The tick is not changed here: the parent is told what was asked for, and the state
// comes in through SetLegState.
void CKR_StrategyGroupCheck::OnClickDown(CPoint point) {
  if ((m_nLegState & 0x100) || m_rect.IsRectEmpty()) return;
  CGridCtrl* grid = GetGrid();
  const CPoint at(point.x + m_rect.left, point.y + m_rect.top);
  const CCellID cell = grid ? grid->GetCellFromPt(at) : CCellID();
  if (!grid || !grid->IsValid(cell) || !grid->IsCellEditable(cell) || !PictureBox().PtInRect(at)) return;
  HWND parent = ::GetParent(grid->m_hWnd);
  // FromHandlePermanent finds the parent's real C++ object or nothing; a temporary CWnd wrapper
  // could not pass the cast. Without such an owner the kind is -1.
  const IKrStrategyKindSource* owner =
      dynamic_cast<const IKrStrategyKindSource*>(parent ? CWnd::FromHandlePermanent(parent) : nullptr);
  const int kind = owner ? owner->CurrentStrategyKind() : -1;
  const LPARAM packed = (LPARAM)krbuilder::PackCell(cell.row, cell.col);
  // Unticking is asked for, with wParam 0, only while the strategy kind is 990. Under other kinds
  // a click on a ticked leg does nothing.
  if (m_nLegState & 0x400) {
    if (kind == 990) PostToParent(grid, WM_KR_LEGCELL, 0, packed);
    return;
  }
  PostToParent(grid, WM_KR_LEGCELL, 1, packed);
}

// ---- T-quote board grid -----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_StrategyGridCtrl, CKR_GridCtrlExt)

BEGIN_MESSAGE_MAP(CKR_StrategyGridCtrl, CKR_GridCtrlExt)
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_NCCALCSIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CKR_StrategyGridCtrl::CKR_StrategyGridCtrl()
    : m_nFontSize(15), m_nCalls(0), m_nMiddle(0), m_nPuts(0), m_nMarkRow(-1), m_nMarkSide(0), m_bTracking(FALSE),
      m_bHeadsNew(FALSE) {
  // Row -1 and CLR_DEFAULT both stand for no highlight, so OnUpdateItem changes no background
  // until SetStrikeHighlights is called.
  m_nStrikeRow[0] = m_nStrikeRow[1] = -1;
  m_crStrike[0] = m_crStrike[1] = CLR_DEFAULT;
  SetDefaultCellType(RUNTIME_CLASS(CKR_NormalGridCell));
  SetGridBkColor(RGB(0, 28, 59));
  SetGridLines(GVL_NONE);
  SetDefCellHeight(23);
  m_bHighLightRow = FALSE;
  SetFontSize(15);
}

CKR_StrategyGridCtrl::~CKR_StrategyGridCtrl() {
  // A menu does not own the bitmaps set on its items, so the handles detached in OnRButtonUp are
  // freed here.
  for (auto& b : m_menuBitmaps) ::DeleteObject(b.second);
}

// Derives the default fonts from one size: 15 gives headings of 16 and cells of 17. OnUpdateItem
// builds its own fonts from m_nFontSize, so the repaint picks the new size up there too. Before
// the window exists, as in the constructor, there is nothing to repaint.
void CKR_StrategyGridCtrl::SetFontSize(int nSize) {
  m_nFontSize = nSize;
  m_lfHead = GridFont("宋体", nSize + 1, FW_BOLD);
  m_lfCell = GridFont("Arial", nSize + 2, FW_NORMAL);
  CGridDefaultCell* head = GetDefaultCell(TRUE, FALSE);
  head->SetFont(&m_lfHead);
  head->SetTextClr(RGB(255, 255, 255));
  head->SetBackClr(RGB(105, 29, 29));
  CGridDefaultCell* cell = GetDefaultCell(FALSE, FALSE);
  cell->SetFont(&m_lfCell);
  cell->SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  cell->SetBackClr(RGB(0, 28, 59));
  GetDefaultCell(FALSE, TRUE)->SetFont(&m_lfCell);
  if (m_hWnd) Invalidate(FALSE);
}

void CKR_StrategyGridCtrl::PreSubclassWindow() {
  CKR_GridCtrlExt::PreSubclassWindow();
  // SWP_FRAMECHANGED makes Windows work out the frame anew; without it the removed edge would stay
  // until some later change.
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
}

// The plain window's creation; the grid registers and names its own class when it is created.
BOOL CKR_StrategyGridCtrl::PreCreateWindow(CREATESTRUCTA& cs) { return CWnd::PreCreateWindow(cs); }

// These are numbers of columns, not positions: the put half starts at nFirst + nGap.
void CKR_StrategyGridCtrl::GetHalfRowGroups(int& nFirst, int& nGap, int& nSecond) const {
  nFirst = m_nCalls;
  nGap = m_nMiddle;
  nSecond = m_nPuts;
}

// Gives 1 for the call half, 0 for the put half and -1 for the middle or outside. With 8 calls, 5
// middle and 8 put columns, 0 to 7 give 1, 8 to 12 give -1 and 13 to 20 give 0.
int CKR_StrategyGridCtrl::SideOf(int nCol) const {
  if (nCol >= 0 && nCol < m_nCalls) return 1;
  if (nCol >= m_nCalls + m_nMiddle && nCol < GetColumnCount()) return 0;
  return -1;
}

// Lays the three head lists side by side as one row of columns, calls first, and sets the cell
// type of each column. Refused heads return FALSE before anything has changed, so the earlier
// layout stays.
BOOL CKR_StrategyGridCtrl::SetBoardHeadInfo(int nTotal, KRGRIDCTRL_HEAD* pCall, int nCall, KRGRIDCTRL_HEAD* pMiddle,
                                            int nMiddle, KRGRIDCTRL_HEAD* pPut, int nPut) {
  if (!krbuilder::BoardHeadsAcceptable(nTotal, pCall != nullptr, nCall, pMiddle != nullptr, nMiddle, pPut != nullptr,
                                       nPut))
    return FALSE;
  // Kept because the marked half-row was set by the old column counts and has to be cleared by
  // them at the end.
  const int oldCalls = m_nCalls, oldMiddle = m_nMiddle;
  m_boardHeads.assign(pCall, pCall + nCall);
  m_boardHeads.insert(m_boardHeads.end(), pMiddle, pMiddle + nMiddle);
  m_boardHeads.insert(m_boardHeads.end(), pPut, pPut + nPut);
  SetHeadInfo(m_boardHeads.data(), nTotal, kRowSize);
  for (int c = 0; c < nTotal; ++c) {
    // The middle columns hold the leg cells, except the third. With 8 calls and 5 middle columns,
    // 8, 9, 11 and 12 are leg cells and 10 is a normal one. Leg columns must be editable, since
    // OnClickDown ignores cells that are not.
    const bool leg = c >= nCall && c < nCall + nMiddle && c != nCall + 2;
    SetColumnType(c, leg ? RUNTIME_CLASS(CKR_StrategyGroupCheck) : RUNTIME_CLASS(CKR_NormalGridCell));
    SetColumnEdit(c, leg);
  }
  m_nCalls = nCall;
  m_nMiddle = nMiddle;
  m_nPuts = nPut;
  m_bHeadsNew = TRUE;
  if (m_nMarkRow >= GetFixedRowCount() && m_nMarkRow < GetRowCount()) MarkHalfRow(m_nMarkRow, m_nMarkSide, oldCalls, oldMiddle);
  return TRUE;
}

// Answers 0 once after new heads and -1 from then on, so a later reset without new heads is told
// apart. In virtual mode the flag is not used up.
int CKR_StrategyGridCtrl::OnResetColumnAttr() {
  if (GetVirtualMode() || !m_bHeadsNew) return -1;
  m_bHeadsNew = FALSE;
  return 0;
}

// Changes one bit, keeps the others and repaints just this cell. The board uses 0x100 for the
// marked half-row and 0x400 for the cell under the mouse, so the two can be set together.
void CKR_StrategyGridCtrl::SetStateBit(int nRow, int nCol, UINT bit, bool on) {
  CGridCellBase* cell = GetCell(nRow, nCol);
  if (!cell) return;
  const DWORD state = cell->GetState();
  cell->SetState(on ? (state | bit) : (state & ~(DWORD)bit));
  RedrawCell(nRow, nCol);
}

// Clears the mark of the old layout's half, then marks the same side of nRow in the current layout.
void CKR_StrategyGridCtrl::MarkHalfRow(int nRow, int nSide, int oldCalls, int oldMiddle) {
  // Clearing comes before marking: the other way round, marking the same half again would wipe it
  // out. A marked row that no longer exists after the board shrank is skipped, as is the initial
  // -1.
  if (m_nMarkRow >= GetFixedRowCount() && m_nMarkRow < GetRowCount()) {
    const int from = m_nMarkSide == 1 ? 0 : oldCalls + oldMiddle;
    const int to = m_nMarkSide == 1 ? oldCalls : GetColumnCount();
    for (int c = from; c < to && c < GetColumnCount(); ++c) SetStateBit(m_nMarkRow, c, 0x100, false);
  }
  const int from = nSide == 1 ? 0 : m_nCalls + m_nMiddle;
  const int to = nSide == 1 ? m_nCalls : GetColumnCount();
  for (int c = from; c < to; ++c) SetStateBit(nRow, c, 0x100, true);
  m_nMarkRow = nRow;
  m_nMarkSide = nSide;
}

// Moves the mark to another row but keeps its side, which is the put half until the user has
// clicked a call.
void CKR_StrategyGridCtrl::HighlightHalfRow(int nRow) {
  if (nRow < GetFixedRowCount() || nRow >= GetRowCount()) return;
  MarkHalfRow(nRow, m_nMarkSide, m_nCalls, m_nMiddle);
}

// The state is stored even if the cell has not been painted; its first Draw then shows it. Cells
// that are no leg cells are left alone.
void CKR_StrategyGridCtrl::SetLegCellState(int nState, CCellID cell) {
  CKR_StrategyGroupCheck* leg = dynamic_cast<CKR_StrategyGroupCheck*>(GetCell(cell.row, cell.col));
  if (!leg) return;
  leg->SetLegState(nState);
  if (!leg->GetDrawnRect().IsRectEmpty()) RedrawCell(cell.row, cell.col);
}

void CKR_StrategyGridCtrl::SetStrikeHighlights(int nRow1, COLORREF cr1, int nRow2, COLORREF cr2) {
  m_nStrikeRow[0] = nRow1;
  m_nStrikeRow[1] = nRow2;
  m_crStrike[0] = cr1;
  m_crStrike[1] = cr2;
  if (m_hWnd) Invalidate(FALSE);
}

// Command ids run from 1325 to 1334, so the menu takes ten items and the eleventh is refused with
// FALSE. OnCommand tests the same range, and the two must change together.
BOOL CKR_StrategyGridCtrl::AddMenuItem(LPCSTR text, UINT message, UINT nBitmap) {
  const UINT id = 1325 + (UINT)m_menu.size();
  if (id > 1334) return FALSE;
  m_menu[id] = MenuItem{message, CString(text ? text : ""), nBitmap};
  return TRUE;
}

// Reads fixed offsets, so only a record of exactly kRowSize bytes is used; otherwise the figures
// keep their defaults. The put's figures lie 349 bytes behind the call's, while strike and flag
// are there once per row. The settlement prices are whole ten-thousandths: 25000 becomes 2.5.
krbuilder::BoardRowFigures CKR_StrategyGridCtrl::FiguresOf(int nRow) const {
  krbuilder::BoardRowFigures f;
  const char* r = GetRecord(nRow);
  if (!r || GetRecordSize() != kRowSize) return f;
  f.callChange = ReadAt<double>(r, 88);
  f.putChange = ReadAt<double>(r, 88 + 349);
  f.callPrevSettle = (double)ReadAt<int64_t>(r, 168) / 10000.0;
  f.putPrevSettle = (double)ReadAt<int64_t>(r, 168 + 349) / 10000.0;
  f.strike = ReadAt<int64_t>(r, 308);
  f.adjustFlag = r[320];
  return f;
}

int CKR_StrategyGridCtrl::OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText,
                                       unsigned long& crBack, unsigned int& nFormat, LOGFONTA*& pFont,
                                       unsigned long& nState) {
  // Heading cells only get their font; -1 leaves the other arguments as they came in.
  if (nRow < GetFixedRowCount()) {
    m_lfUpdateOwn = GridFont("宋体", m_nFontSize, FW_BOLD);
    pFont = &m_lfUpdateOwn;
    return -1;
  }
  const int id = nCol < (int)m_boardHeads.size() ? m_boardHeads[(size_t)nCol].nId : -1;
  // The state bit 0x400 is the one OnMouseMove sets on the cell under the mouse. The record's
  // figures go in next to the shown text because the style depends on the row as well as on the
  // cell.
  const krbuilder::BoardCellLook look = krbuilder::BoardCellStyle(
      // reads-no-entry: the board cell's shown figure, for its colour and weight
      id, (LPCSTR)strText, std::atof(strText), FiguresOf(nRow), (nState & 0x400) != 0, m_nFontSize);
  m_lfUpdateOwn = GridFont("Arial", look.height, look.weight);
  pFont = &m_lfUpdateOwn;
  // 0xFFFFFFFF means no colour of its own, and the caller's colour stays.
  if (look.colour != 0xFFFFFFFFu) crText = look.colour;
  if (look.formatZero) nFormat = 0;
  strText = look.text.c_str();
  // The two strikes of the quote line keep their own backgrounds through every repaint.
  for (int i = 0; i < 2; ++i)
    if (id == 37 && nRow == m_nStrikeRow[i] && m_crStrike[i] != CLR_DEFAULT) crBack = m_crStrike[i];
  return 0;
}

// The base grid paints the cells, then the see-through ratio bars go on top. A full paint gets
// whole bars, a partial one only the pieces over the cells just painted.
void CKR_StrategyGridCtrl::OnDraw(CDC* pDC) {
  CKR_GridCtrlExt::OnDraw(pDC);
  const int rows = GetRecordCount();
  // The rows below are counted from 1 to the number of records, which fits only a grid with
  // exactly one fixed row.
  if (rows <= 0 || GetRowCount() != rows + 1 || m_nCalls <= 0 || m_nPuts <= 0) return;
  // The bars of a row, over the call half and the put half.
  struct RowBars {
    CRect call, put;
    bool callRed, putRed;
  };
  auto barsOf = [&](int r, RowBars& out) {
    CRect first, lastCall, firstPut, last;
    const char* rec = GetRecord(r);
    // The four corner cells give the outer edges of the two halves. A row without a record or
    // without one of these rectangles gets no bars.
    if (!rec || !GetCellRect(r, 0, &first) || !GetCellRect(r, m_nCalls - 1, &lastCall) ||
        !GetCellRect(r, m_nCalls + m_nMiddle, &firstPut) || !GetCellRect(r, GetColumnCount() - 1, &last))
      return false;
    const krbuilder::BarSpan call =
        krbuilder::BoardBar(ReadAt<double>(rec, kCallRatioAt), first.left, lastCall.right, true);
    const krbuilder::BarSpan put = krbuilder::BoardBar(ReadAt<double>(rec, kPutRatioAt), firstPut.left, last.right, false);
    // The + 1 takes in the row's last pixel line, as the partial path does for its cells.
    out.call = CRect(call.left, first.top, call.right, first.bottom + 1);
    out.put = CRect(put.left, first.top, put.right, first.bottom + 1);
    out.callRed = call.positive;
    out.putRed = put.positive;
    return true;
  };
  Gdiplus::Graphics g(pDC->m_hDC);
  // Alpha 60 of 255 covers about 24 percent. A second fill over the same pixels would bring that
  // to about 42 percent and leave a darker patch, so a pixel may be filled only once per painting.
  Gdiplus::SolidBrush red(Gdiplus::Color(60, 254, 26, 45)), green(Gdiplus::Color(60, 51, 158, 153));
  auto fill = [&](const CRect& r, bool isRed) {
    if (r.Width() > 0 && r.Height() > 0) g.FillRectangle(isRed ? &red : &green, r.left, r.top, r.Width(), r.Height());
  };
  const std::vector<CCellID>& painted = GetLastPaintedCells();
  // At least as many painted cells as there are data cells is taken as a full paint.
  if ((int)painted.size() >= rows * GetColumnCount()) {
    for (int r = 1; r <= rows; ++r) {
      RowBars b;
      if (!barsOf(r, b)) continue;
      fill(b.call, b.callRed);
      fill(b.put, b.putRed);
    }
    return;
  }
  // An update drew only some cells: the bars go over those cells alone, so that the cells left as they were
  // are not blended twice. Neighbouring drawn cells of one half-row take their part of the bar in one fill.
  const size_t n = painted.size();
  // Gathers a run of neighbours in one row and half. With 8 call columns, painted cells 5,0 5,1
  // 5,2 and 5,8 give one run over columns 0 to 2; column 8 is in the middle part and is passed
  // over. Since j starts at i + 1, the loop moves on even for cells that get no bar.
  for (size_t i = 0; i < n;) {
    const CCellID& first = painted[i];
    const int side = first.row >= GetFixedRowCount() ? SideOf(first.col) : -1;
    size_t j = i + 1;
    if (side >= 0)
      while (j < n && painted[j].row == first.row && painted[j].col == painted[j - 1].col + 1 &&
             SideOf(painted[j].col) == side)
        ++j;
    const CCellID& last = painted[j - 1];
    RowBars b;
    CRect rc, end;
    if (side >= 0 && barsOf(first.row, b) && GetCellRect(first, &rc) && GetCellRect(last, &end)) {
      rc.right = end.right + 1;
      rc.bottom += 1;
      CRect part;
      // Only the overlap of run and bar is filled; cells the bar does not reach stay as the base
      // grid painted them.
      if (part.IntersectRect(&rc, side == 1 ? &b.call : &b.put)) fill(part, side == 1 ? b.callRed : b.putRed);
    }
    i = j;
  }
}

void CKR_StrategyGridCtrl::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {
  ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0, 0);
  Default();
}

// The mark is moved before the base grid handles the click. A click on a heading or in the middle
// part leaves the mark where it was.
void CKR_StrategyGridCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  const CCellID cell = GetCellFromPt(point);
  const int side = IsValid(cell) && cell.row >= GetFixedRowCount() ? SideOf(cell.col) : -1;
  if (side >= 0) MarkHalfRow(cell.row, side, m_nCalls, m_nMiddle);
  CKR_GridCtrlExt::OnLButtonDown(nFlags, point);
}

void CKR_StrategyGridCtrl::OnRButtonUp(UINT, CPoint point) {
  const CCellID cell = GetCellFromPt(point);
  const int side = IsValid(cell) && cell.row >= GetFixedRowCount() ? SideOf(cell.col) : -1;
  if (side >= 0) MarkHalfRow(cell.row, side, m_nCalls, m_nMiddle);
  if (m_menu.empty()) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (const auto& item : m_menu) {
    menu.AppendMenu(MF_STRING, item.first, item.second.text);
    if (item.second.bitmap == 0) continue;
    // Each picture is loaded once per resource id and shared by later menus. The map's new entry
    // starts as null, so a failed load is tried again at the next menu. Detach hands the handle to
    // the map, or the local CBitmap would delete it.
    HBITMAP& picture = m_menuBitmaps[item.second.bitmap];
    if (!picture) {
      CBitmap bmp;
      if (bmp.LoadBitmap(item.second.bitmap)) picture = (HBITMAP)bmp.Detach();
    }
    if (picture) ::SetMenuItemBitmaps(menu.m_hMenu, item.first, MF_BYCOMMAND, picture, picture);
  }
  POINT screen = point;
  ClientToScreen(&screen);
  // The choice comes back to this window as WM_COMMAND and is passed on in OnCommand. The position
  // must be in screen coordinates.
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

// Turns a chosen item into the message it was added with and posts that to the parent. Ids outside
// the menu's range or without an item go to the base grid.
BOOL CKR_StrategyGridCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  auto it = m_menu.find(id);
  if (id >= 1325 && id <= 1334 && it != m_menu.end()) {
    PostToParent(this, it->second.message, 0, 0);
    return TRUE;
  }
  return CKR_GridCtrlExt::OnCommand(wParam, lParam);
}

void CKR_StrategyGridCtrl::OnMouseMove(UINT, CPoint point) {
  // A tracking request lasts until the mouse leaves, so it is made once and again only after
  // OnMouseLeave has cleared the flag. If the request fails, the next move tries again.
  if (!m_bTracking) {
    TRACKMOUSEEVENT tme = {};
    tme.cbSize = sizeof tme;
    tme.dwFlags = TME_LEAVE | TME_HOVER;
    tme.hwndTrack = m_hWnd;
    tme.dwHoverTime = 500;
    m_bTracking = ::TrackMouseEvent(&tme);
  }
  const CCellID cell = GetCellFromPt(point);
  const bool onFigure = IsValid(cell) && cell.row >= GetFixedRowCount() && SideOf(cell.col) >= 0;
  // Moves within the same cell end here; otherwise each one would repaint it.
  if (onFigure && cell == m_idHover) return;
  // The old cell is tested again because the board may have lost rows since the mouse was over it.
  if (IsValid(m_idHover)) SetStateBit(m_idHover.row, m_idHover.col, 0x400, false);
  m_idHover = onFigure ? cell : CCellID();
  if (onFigure) SetStateBit(cell.row, cell.col, 0x400, true);
}

// Leaving the window brings no further mouse move, so the last cell's hover bit has to be taken
// off here.
void CKR_StrategyGridCtrl::OnMouseLeave() {
  CKR_GridCtrlExt::OnMouseLeave();
  m_bTracking = FALSE;
  if (IsValid(m_idHover)) SetStateBit(m_idHover.row, m_idHover.col, 0x400, false);
  m_idHover = CCellID();
}
