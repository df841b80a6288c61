// The ladder grid: no scroll bars, no selection or editing; hover highlight with hints over the heads, the
// head buttons in pairs, the two click messages to the window; and the three cells of the ladder.
#include <algorithm>
#include <cstring>

#include "KrCellText.h"
#include "KrLadderDesk.h"

using namespace krladder;

namespace {

// The grid line along the right and bottom edges, then the text moved down to the middle of the rectangle.
void DrawLineAndText(CGridCellBase* cell, CDC* pDC, const CRect& rect) {
  CGridCtrl* grid = cell->GetGrid();
  HDC dc = pDC->GetSafeHdc();
  HPEN pen = ::CreatePen(PS_SOLID, 1, grid->GetGridLineColor());
  // The old pen is kept because GDI will not delete an object that is still selected.
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  ::MoveToEx(dc, rect.right, rect.top, nullptr);
  ::LineTo(dc, rect.right, rect.bottom);
  ::MoveToEx(dc, rect.left, rect.bottom, nullptr);
  ::LineTo(dc, rect.right + 1, rect.bottom);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);

  COLORREF text = cell->GetTextClr();
  // A cell without its own colour takes that of its default cell; if that has none either, white
  // is used below.
  if (text == CLR_DEFAULT) text = cell->GetDefaultCell()->GetTextClr();
  CFont* font = cell->GetFontObject();
  // The font must be selected before the metrics are read, or the text would be centred by the
  // height of another font.
  HGDIOBJ oldFont = font ? ::SelectObject(dc, font->GetSafeHandle()) : nullptr;
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  // The rectangle's right column and bottom row are the grid lines; the kits' one cell rule keeps a margin
  // each side, cuts with an ellipsis and stays inside the cell.
  CRect rc = rect;
  // The rectangle is inclusive, so its real height is one more than Height(). For a height of 20
  // and a font of 16 the text moves down (20 + 1 - 16) / 2 = 2 pixels.
  rc.top += (rc.Height() + 1 - tm.tmHeight) / 2;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, text == CLR_DEFAULT ? RGB(255, 255, 255) : text);
  CString s = cell->GetText();
  KrDrawCellText(dc, s, s.GetLength(), rc, cell->GetFormat(), (int)cell->GetMargin());
  if (oldFont) ::SelectObject(dc, oldFont);
}

void Fill(CDC* pDC, const CRect& rc, COLORREF colour) {
  HBRUSH b = ::CreateSolidBrush(colour);
  ::FillRect(pDC->GetSafeHdc(), &rc, b);
  ::DeleteObject(b);
}

// The kit's rectangles are inclusive; GDI fills exclude right and bottom.
CRect Outer(const CRect& rect) { return CRect(rect.left, rect.top, rect.right + 1, rect.bottom + 1); }

// Equal edges pass, because an inclusive rectangle with left equal to right is still one pixel
// wide.
bool CanDraw(CGridCellBase* cell, CDC* pDC, const CRect& rect) {
  return cell->GetGrid() && pDC && pDC->GetSafeHdc() && rect.right >= rect.left && rect.bottom >= rect.top;
}

}  // namespace

// A positive height asks Windows for the cell height of the font, not the character height.
LOGFONTA KrLadderFont(const char* face, int height, int weight) {
  LOGFONTA lf = {};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = GB2312_CHARSET;
  // The structure was zeroed and one byte is left out of the copy, so a long face name is cut but
  // still ends in a null.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// ---- cells -------------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_QuicklyTradeHeadCell, CGridCell)
IMPLEMENT_DYNCREATE(CKR_QuicklyTradeItemCell, CGridCell)
IMPLEMENT_DYNCREATE(CKR_QuicklyTradeSpecialCell, CGridCell)

BOOL CKR_QuicklyTradeHeadCell::Draw(CDC* pDC, int, int, CRect rect, BOOL) {
  if (!CanDraw(this, pDC, rect)) return FALSE;
  const int saved = ::SaveDC(pDC->GetSafeHdc());
  if (GetState() & kStateHover) {
    // The Graphics object ends with this block, before DrawLineAndText goes on with plain GDI on
    // the same device context. The size is one more than Width() and Height() because the
    // rectangle is inclusive.
    Gdiplus::Graphics g(pDC->GetSafeHdc());
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, 108, 160, 181));
    g.FillRectangle(&brush, rect.left, rect.top, rect.Width() + 1, rect.Height() + 1);
  } else {
    Fill(pDC, Outer(rect), RGB(189, 187, 188));
  }
  DrawLineAndText(this, pDC, rect);
  ::RestoreDC(pDC->GetSafeHdc(), saved);
  return TRUE;
}

// A starting colour that shows only if the mark bit is set without going through
// CKR_LadderContent::Mark, which stores its own.
CKR_QuicklyTradeItemCell::CKR_QuicklyTradeItemCell() : m_crMark(RGB(255, 255, 0)) {}

BOOL CKR_QuicklyTradeItemCell::Draw(CDC* pDC, int, int, CRect rect, BOOL) {
  if (!CanDraw(this, pDC, rect)) return FALSE;
  HDC dc = pDC->GetSafeHdc();
  const int saved = ::SaveDC(dc);
  CRect outer = Outer(rect);
  // Hover is tested before pressed, so a cell with both bits shows the hover look. Shrinking the
  // fill by one pixel keeps the black frame visible.
  if (GetState() & kStateHover) {
    HBRUSH black = (HBRUSH)::GetStockObject(BLACK_BRUSH);
    ::FrameRect(dc, &outer, black);
    CRect inner = outer;
    inner.DeflateRect(1, 1);
    Fill(pDC, inner, RGB(1, 70, 98));
  } else if (GetState() & kStatePressed) {
    ::DrawEdge(dc, &outer, EDGE_ETCHED, BF_RECT);
    Fill(pDC, outer, RGB(244, 29, 29));
  } else {
    COLORREF back = GetBackClr();
    if (back == CLR_DEFAULT) back = GetDefaultCell()->GetBackClr();
    Fill(pDC, outer, back);
  }
  // Painted after the background, so a mark covers hover and pressed too. The one-pixel inset
  // leaves a rim of what lies beneath, and the text has to come after it.
  if (GetState() & kStateMark) {
    CRect inner = outer;
    inner.DeflateRect(1, 1);
    ::DrawEdge(dc, &inner, EDGE_ETCHED, BF_RECT);
    Fill(pDC, inner, m_crMark);
  }
  DrawLineAndText(this, pDC, rect);
  ::RestoreDC(dc, saved);
  return TRUE;
}

CKR_QuicklyTradeSpecialCell::CKR_QuicklyTradeSpecialCell() : m_fShare(1.0f) {}

BOOL CKR_QuicklyTradeSpecialCell::Draw(CDC* pDC, int, int, CRect rect, BOOL) {
  if (!CanDraw(this, pDC, rect)) return FALSE;
  const int saved = ::SaveDC(pDC->GetSafeHdc());
  CRect outer = Outer(rect);
  // Red runs up to the split and green starts on it. Fills exclude their right edge, so the two
  // parts meet without a gap or an overlap.
  const int split = SpecialSplitX(outer.left, outer.Width(), m_fShare);
  Fill(pDC, CRect(outer.left, outer.top, split, outer.bottom), RGB(214, 0, 2));
  Fill(pDC, CRect(split, outer.top, outer.right, outer.bottom), RGB(0, 222, 38));
  DrawLineAndText(this, pDC, rect);
  ::RestoreDC(pDC->GetSafeHdc(), saved);
  return TRUE;
}

// ---- grid --------------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_QuicklyTradeGridCtrl, CKR_GridCtrl)

BEGIN_MESSAGE_MAP(CKR_QuicklyTradeGridCtrl, CKR_GridCtrl)
ON_WM_NCCALCSIZE()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSELEAVE()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CKR_QuicklyTradeGridCtrl::CKR_QuicklyTradeGridCtrl()
    : m_nHoverRow(-1), m_nHoverCol(-1), m_nTrackLeave(0), m_nFocusOnHover(0), m_bWheelScrolled(FALSE),
      m_bNothingToShow(FALSE) {
  ResetSelection();
  SetGridLines(GVL_BOTH);
  SetGridLineColor(RGB(102, 99, 106));
  // Below the last row the window's own grey ground shows, not a black hole.
  SetGridBkColor(RGB(208, 206, 207));
  // Cells given no other class are item cells, and CKR_LadderContent::Mark relies on this for the
  // price column: its cast fails on another class.
  SetDefaultCellType(RUNTIME_CLASS(CKR_QuicklyTradeItemCell));
  InitDefaultCells(20);
  CGridDefaultCell* def = GetDefaultCell(FALSE, FALSE);
  def->SetBackClr(RGB(1, 28, 58));
  def->SetTextClr(RGB(255, 255, 255));
  // Horizontal centring is all the format asks for; DrawLineAndText moves the text down itself.
  def->SetFormat(DT_CENTER);
  GetDefaultCell(TRUE, FALSE)->SetTextClr(RGB(255, 255, 255));
  EnableSelection(FALSE);
  SetEditable(FALSE);
  EnableTitleTips(FALSE);
}

CKR_QuicklyTradeGridCtrl::~CKR_QuicklyTradeGridCtrl() {}

// m_pressed holds row and column pairs, while ClickHead works on columns alone.
std::vector<int> CKR_QuicklyTradeGridCtrl::PressedHeads() const {
  std::vector<int> cols;
  for (const auto& p : m_pressed) cols.push_back(p.second);
  return cols;
}

void CKR_QuicklyTradeGridCtrl::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
  const LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
  // The style bits go before the default handling measures the client area, so no room is set
  // aside for scroll bars. The style is written only when one of the bits is present.
  if (style & (WS_VSCROLL | WS_HSCROLL)) ::SetWindowLongA(m_hWnd, GWL_STYLE, style & ~(WS_VSCROLL | WS_HSCROLL));
  // Default() passes on the message being handled with its original parameters, which is why the
  // arguments are not used.
  Default();
  (void)bCalcValidRects;
  (void)lpncsp;
}

// TRUE tells Windows that the ground is already erased, which avoids a flash before the grid
// paints itself.
BOOL CKR_QuicklyTradeGridCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

// The position starts at -1 and may point past a grid that has since shrunk, so it is checked
// before use.
void CKR_QuicklyTradeGridCtrl::ClearHover() {
  if (IsValid(m_nHoverRow, m_nHoverCol)) {
    SetItemState(m_nHoverRow, m_nHoverCol, GetItemState(m_nHoverRow, m_nHoverCol) & ~kStateHover);
    RedrawCell(m_nHoverRow, m_nHoverCol);
  }
}

void CKR_QuicklyTradeGridCtrl::GiveHover(int row, int col) {
  SetItemState(row, col, kStateHover);
  RedrawCell(row, col);
  m_nHoverRow = row;
  m_nHoverCol = col;
}

// A null hint hides the tip. Its window is created on first need, and a failure to create it means
// no hint is shown.
void CKR_QuicklyTradeGridCtrl::ShowHint(int col, const char* hint) {
  CTitleTip& tip = GetTitleTip();
  if (!hint) {
    if (tip.m_hWnd) tip.Hide();
    return;
  }
  if (!tip.m_hWnd && !tip.Create(this)) return;
  CRect cell;
  if (!GetCellRect(0, col, &cell)) return;
  // The tip lies right under the head and is as tall as it: for a head from 0 to 20 it runs from
  // 21 to 42, the end excluded, which is 21 pixels like the head itself.
  CRect below(cell.left, cell.bottom + 1, cell.right + 1, cell.bottom + 1 + cell.Height() + 1);
  tip.Show(below, hint, 0, &cell, GetItemFont(0, col));
}

void CKR_QuicklyTradeGridCtrl::OnMouseMove(UINT, CPoint point) {
  if (m_nFocusOnHover) SetFocus();
  // Windows sends one leave message for each request, so tracking is asked for once and again
  // after OnMouseLeave has reset the flag.
  if (!m_nTrackLeave) {
    TRACKMOUSEEVENT t = {sizeof t, TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&t);
    m_nTrackLeave = 1;
  }
  const CCellID id = GetCellFromPt(point);
  if (!IsValid(id)) return;
  // Only heads in row 0 can count as pressed here; PlanHover uses this to decide on highlight and
  // hint.
  const bool pressed = id.row == 0 && (GetItemState(0, id.col) & kStatePressed) != 0;
  const HoverPlan plan = PlanHover(id.row, id.col, pressed);
  if (id.row == m_nHoverRow && id.col == m_nHoverCol && plan.hover) return;  // the same cell: nothing changes
  ClearHover();
  if (plan.hover) GiveHover(id.row, id.col);
  if (id.row == 0) ShowHint(id.col, plan.hint);
  else ShowHint(id.col, nullptr);
}

void CKR_QuicklyTradeGridCtrl::OnMouseLeave() {
  // Without this reset the next move would not ask for tracking again and later leave messages
  // would be lost.
  m_nTrackLeave = 0;
  ClearHover();
  if (GetTitleTip().m_hWnd) GetTitleTip().Hide();
}

void CKR_QuicklyTradeGridCtrl::OnLButtonDown(UINT, CPoint point) {
  SetFocus();
  const CCellID id = GetCellFromPt(point);
  if (!IsValid(id)) return;
  if (id.row == 0) {
    std::vector<int> changed;
    // ClickHead works out the new set of pressed heads and lists those that changed, since one
    // click can affect more than one head. Those alone are redrawn, and m_pressed is then rebuilt
    // from the new set.
    const std::vector<int> now = ClickHead(PressedHeads(), id.col, &changed);
    for (int c : changed) {
      const bool on = std::find(now.begin(), now.end(), c) != now.end();
      SetItemState(0, c, on ? kStatePressed : (GetItemState(0, c) & ~kStatePressed));
      RedrawCell(0, c);
    }
    m_pressed.clear();
    for (int c : now) m_pressed.emplace_back(0, c);
  }
  // Posted rather than sent, so the parent handles the click after this handler has returned.
  // Heads and body cells report alike, with the row in WPARAM and the column in LPARAM.
  GetParent()->PostMessage(WM_KR_LADDER_LCLICK, (WPARAM)id.row, (LPARAM)id.col);
}

void CKR_QuicklyTradeGridCtrl::OnRButtonDown(UINT, CPoint point) {
  SetFocus();
  const CCellID id = GetCellFromPt(point);
  if (!IsValid(id)) return;
  GetParent()->PostMessage(WM_KR_LADDER_RCLICK, (WPARAM)id.row, (LPARAM)id.col);
}

BOOL CKR_QuicklyTradeGridCtrl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // From here on UpdateLadderMarket stops following the price, so the view does not jump away from
  // where the user scrolled.
  m_bWheelScrolled = TRUE;
  return CGridCtrl::OnMouseWheel(nFlags, zDelta, pt);
}

// rowsBefore is the row count before the grid grew. Colouring starts one row earlier, so 20 starts
// at row 19 and 0 at row 0; without added rows nothing is done.
void CKR_QuicklyTradeGridCtrl::SetColumnBackColour(int rowsBefore, int column, COLORREF colour) {
  if (column < 0 || column >= GetColumnCount() || rowsBefore >= GetRowCount()) return;
  for (int r = rowsBefore - 1 < 0 ? 0 : rowsBefore - 1; r < GetRowCount(); ++r) SetItemBkColour(r, column, colour);
}

void CKR_QuicklyTradeGridCtrl::SetPriceColumnTextWhite(int rowsBefore) {
  if (GetColumnCount() < 5 || rowsBefore >= GetRowCount()) return;
  for (int r = rowsBefore - 1 < 0 ? 0 : rowsBefore - 1; r < GetRowCount(); ++r)
    SetItemFgColour(r, kColPrice, RGB(255, 255, 255));
}

// ScrollToMiddle decides from the visible rows whether to move and which row comes first.
void CKR_QuicklyTradeGridCtrl::ScrollRowToMiddle(int row) {
  const CCellRange visible = GetVisibleNonFixedCellRange();
  const MiddleScroll s = ScrollToMiddle(row, GetRowCount(), visible.GetMinRow(), visible.GetMaxRow());
  if (s.kind == MiddleScroll::kNothing) return;
  int pos = 0;
  if (s.kind == MiddleScroll::kFirstRow)
    for (int r = GetFixedRowCount(); r < s.firstRow; ++r) pos += GetRowHeight(r);
  SetScrollPos32(SB_VERT, pos);
  Invalidate(FALSE);
}

// The counts come first because the cells must exist before they can be given types, colours and
// fonts.
void CKR_QuicklyTradeGridCtrl::DressLadder(int nRows) {
  SetRowCount(nRows);
  SetColumnCount(kColumns);
  SetFixedRowCount(2);

  for (int c = GetFixedColumnCount(); c < GetColumnCount(); ++c)
    SetCellType(0, c, RUNTIME_CLASS(CKR_QuicklyTradeHeadCell));
  if (!GetVirtualMode() && GetColumnCount() > 4) {
    GV_ITEM item;
    item.row = 1;
    item.col = kColPrice;
    item.mask = GVIF_ALL;
    // The item is read before the change of class and written back after it, so the new cell keeps
    // the text and format of the old one. GetItem needs row, col and mask filled in beforehand.
    GetItem(&item);
    SetCellType(1, kColPrice, RUNTIME_CLASS(CKR_QuicklyTradeSpecialCell));
    SetItem(&item);
  }

  SetRowBackColor(0, RGB(105, 29, 29));
  for (int c = 0; c < kColumns; ++c) SetItemFgColour(0, c, RGB(255, 255, 255));
  SetRowBackColor(1, RGB(181, 179, 180));
  for (int r = 2; r < nRows; ++r) SetItemFgColour(r, kColPrice, RGB(255, 255, 255));

  SetRowFont(0, KrLadderFont("宋体", 14, FW_BOLD));
  LOGFONTA arial = KrLadderFont("Arial", 16, FW_DONTCARE);
  // KrLadderFont sets the Chinese character set, which does not suit Arial.
  arial.lfCharSet = ANSI_CHARSET;
  SetRowFont(1, arial);

  // The position in each array is the column number: buying on the left, selling mirrored on the
  // right, the price in the middle. A new column needs an entry in both arrays and in
  // kColumnWidths.
  static const char* const kHeads[kColumns] = {"买成(0)", "条件单", "委托", "市场", "价  格",
                                               "市场",    "委托",   "条件单", "卖成(0)"};
  static const char* const kTotals[kColumns] = {"0.00000", "0", "0", "0", "0:0", "0", "0", "0", "0.00000"};
  KR_GridHeadItem heads[kColumns], totals[kColumns];
  for (int c = 0; c < kColumns; ++c) {
    heads[c].text = kHeads[c];
    heads[c].color = RGB(255, 255, 255);
    totals[c].text = kTotals[c];
    totals[c].color = RGB(0, 0, 0);
  }
  SetFixedRowHeads(0, heads);
  SetFixedRowHeads(1, totals);

  for (int c = 0; c < kColumns; ++c) SetColumnWidth(c, kColumnWidths[c]);
  for (int c : {0, 1, 3, 5, 7, 8}) SetColumnBackColor(c, RGB(1, 28, 58));
  // ResetPriceRows gives these same colours, and that of the price column below, to rows added
  // later. Change them in both places, or added rows will look different.
  for (int c : {2, 6}) SetColumnBackColor(c, RGB(1, 20, 40));
  SetColumnBackColor(kColPrice, RGB(1, 11, 23));
  Invalidate(FALSE);
}

// The empty mark: "无" as a half-transparent yellow filled text path about the middle of the grid, its size
// by the grid's height.
void CKR_QuicklyTradeGridCtrl::OnDraw(CDC* pDC) {
  // The cells are drawn first so that the mark lies over them.
  CKR_GridCtrl::OnDraw(pDC);
  if (!m_bNothingToShow || !pDC || !pDC->GetSafeHdc()) return;
  CRect client;
  GetClientRect(&client);
  const int h = client.Height();
  // The size goes in steps: a height of 350 gives 100, and 30 or less gives no mark.
  const int size = h > 400 ? 150 : h > 300 ? 100 : h > 200 ? 50 : h > 30 ? 30 : 0;
  if (size <= 0) return;
  Gdiplus::Graphics g(pDC->GetSafeHdc());
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  Gdiplus::FontFamily family(L"楷体");
  // Without the font on this machine the mark is left out.
  if (!family.IsAvailable()) return;
  Gdiplus::StringFormat format;
  Gdiplus::GraphicsPath path;
  const CPoint c = client.CenterPoint();
  // For a size of 100 the text starts 70 pixels left of the centre and 50 above it.
  const Gdiplus::PointF origin(float(c.x - (size / 2 + 20)), float(c.y - size / 2));
  path.AddString(L"无", 1, &family, Gdiplus::FontStyleRegular, float(size), origin, &format);
  Gdiplus::SolidBrush fill(Gdiplus::Color(150, 255, 255, 0));
  g.FillPath(&fill, &path);
}
