// The option board grid, its cell and its underlying combo box.
#include <algorithm>
#include <atomic>

#include "KrCellText.h"
#include "KrGdiPlus.h"
#include "KrSymbolPicker.h"

// ---------------------------------------------------------------------------------------------
// The cell
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CKR_VerifyChoiceItemCell, CGridCell)

static std::atomic<long> g_gradients{0};

long CKR_VerifyChoiceItemCell::GetGradientCount() {
  return g_gradients.load();
}

// Draws the body of a chosen or open cell, running top to bottom (90 degrees). Only a chosen cell
// gets the border lines, dark at top and left and white at right and bottom, which make it look
// pressed in.
static void FillGradient(HDC hdc, const CRect& outer, const CRect& inner, bool chosen) {
  using namespace Gdiplus;
  Graphics g(hdc);
  if (chosen) {
    Pen black(Color(255, 0, 0, 0), 1), white(Color(255, 255, 255, 255), 1), grey(Color(255, 90, 90, 90), 1);
    // The right and bottom of a CRect lie just outside it, while DrawLine paints its end point,
    // hence the minus one.
    const INT l = outer.left, t = outer.top, r = outer.right - 1, b = outer.bottom - 1;
    const INT ir = inner.right - 1, ib = inner.bottom - 1, il = inner.left, it = inner.top;
    g.DrawLine(&black, l, t, r, t);
    g.DrawLine(&black, l, t, l, b);
    g.DrawLine(&white, r, t, r, b);
    g.DrawLine(&white, l, b, r, b);
    g.DrawLine(&grey, ir, it, ir, ib);
    g.DrawLine(&grey, il, ib, ir, ib);
  }
  Rect r((INT)inner.left, (INT)inner.top, inner.Width(), inner.Height());
  LinearGradientBrush brush(r, chosen ? Color(255, 0, 64, 128) : Color(255, 255, 255, 255),
                            chosen ? Color(255, 0, 0, 128) : Color(255, 100, 100, 255), 90.0f);
  g.FillRectangle(&brush, r);
  ++g_gradients;
}

BOOL CKR_VerifyChoiceItemCell::Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL) {
  CGridCtrl* grid = GetGrid();
  if (!grid || !pDC || rect.Width() < 1 || rect.Height() < 1) return FALSE;
  // Every return after this point restores the saved state, so text colour and background mode do
  // not leak into the next cell.
  int saved = pDC->SaveDC();
  pDC->SetBkMode(TRANSPARENT);
  CGridCellBase* def = GetDefaultCell();
  if (!def) {
    pDC->RestoreDC(saved);
    return FALSE;
  }
  // A cell without a colour of its own takes that of the grid's default cell for its kind.
  COLORREF text = GetTextClr() == CLR_DEFAULT ? def->GetTextClr() : GetTextClr();
  COLORREF back = GetBackClr() == CLR_DEFAULT ? def->GetBackClr() : GetBackClr();
  HDC hdc = pDC->GetSafeHdc();
  // The grid lines lie on rect.right and rect.bottom, which FillRect leaves out, so the later fill
  // does not cover them. LineTo omits its end point, so the last line runs to left - 1 to include
  // the left pixel.
  HPEN pen = ::CreatePen(PS_SOLID, 1, grid->GetGridLineColor());
  HGDIOBJ oldPen = ::SelectObject(hdc, pen);
  ::MoveToEx(hdc, rect.right, rect.top, nullptr);
  ::LineTo(hdc, rect.right, rect.bottom);
  ::LineTo(hdc, rect.left - 1, rect.bottom);
  ::SelectObject(hdc, oldPen);
  ::DeleteObject(pen);

  DWORD state = GetState();
  CRect inner(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
  // Chosen is tested first, so a cell with both state bits is drawn as chosen.
  if (state & KR_BOARD_STATE_CHOSEN) {
    RECT edge = inner;
    ::DrawEdge(hdc, &edge, BDR_SUNKENOUTER, BF_RECT);
    FillGradient(hdc, rect, inner, true);
  } else if (state & KR_BOARD_STATE_OPEN) {
    RECT edge = inner;
    ::DrawEdge(hdc, &edge, BDR_RAISEDINNER, BF_RECT);
    FillGradient(hdc, rect, inner, false);
  } else {
    HBRUSH brush = ::CreateSolidBrush(back);
    ::FillRect(hdc, &rect, brush);
    ::DeleteObject(brush);
  }

  ::SetTextColor(hdc, text);
  CFont* font = GetFontObject();
  HGDIOBJ oldFont = font ? ::SelectObject(hdc, font->GetSafeHandle()) : nullptr;
  CRect textRect = rect;
  GetTextRect(&textRect);
  textRect.right += 1;
  textRect.bottom += 1;
  TEXTMETRICA tm;
  ::GetTextMetricsA(hdc, &tm);
  // A data cell's text starts further in; it stays inside the cell by the kits' one rule.
  if (!IsFixed()) textRect.left = std::min(textRect.right, textRect.left + 8);
  // Centres the text by moving its rectangle down half the spare height: 21 pixels of room and a
  // 17-pixel font give 2. A font taller than the room moves it up instead.
  textRect.OffsetRect(0, (textRect.bottom - tm.tmHeight - textRect.top) / 2);
  (void)nRow;
  (void)nCol;
  CString s = GetText();
  ::DrawTextA(hdc, s, s.GetLength(), &textRect, kr::cell::TextFormat(GetFormat()));
  if (oldFont) ::SelectObject(hdc, oldFont);
  pDC->RestoreDC(saved);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The grid
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CKR_VerifyChoiceGridCtrl, CKR_GridCtrl)

BEGIN_MESSAGE_MAP(CKR_VerifyChoiceGridCtrl, CKR_GridCtrl)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONUP()
ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

CKR_VerifyChoiceGridCtrl::CKR_VerifyChoiceGridCtrl() {
  // The grid's own editing, dragging, sorting and selection are switched off, because the board
  // only reports clicks and its parent decides what a cell shows.
  EnableDragAndDrop(FALSE);
  SetEditable(FALSE);
  SetSingleRowSelection(FALSE);
  SetSingleColSelection(FALSE);
  SetHeaderSort(FALSE);
  SetFixedColumnSelection(FALSE);
  EnableTitleTips(FALSE);
  SetHandleTabKey(FALSE);
  SetTrackFocusCell(FALSE);
  EnableHiddenColUnhide(FALSE);
  EnableHiddenRowUnhide(FALSE);
  SetDoubleBuffering(TRUE);
  SetVirtualMode(FALSE);
  DeleteAllItems();
  EnableSelection(FALSE);
  // Right of the last column and below the last row the window's own ground shows, not a black hole.
  SetGridBkColor(::GetSysColor(COLOR_BTNFACE));
  SetGridLineColor(RGB(120, 120, 120));
  // Applies to cells created afterwards, so it comes before InitBoardLayout adds rows and columns.
  // Only this cell class draws the chosen and open states.
  SetDefaultCellType(RUNTIME_CLASS(CKR_VerifyChoiceItemCell));
  for (BOOL r : {FALSE, TRUE})
    for (BOOL c : {FALSE, TRUE}) GetDefaultCell(r, c)->SetMargin(0);
  SetDefCellHeight(20);
  GetDefaultCell(TRUE, FALSE)->SetTextClr(RGB(255, 255, 255));
  CGridDefaultCell* normal = GetDefaultCell(FALSE, FALSE);
  normal->SetBackClr(RGB(0, 0, 0));
  // Format 0 has no vertical centring flag; Draw shifts the text itself.
  normal->SetFormat(0);
  normal->SetTextClr(RGB(255, 255, 255));
}

CKR_VerifyChoiceGridCtrl::~CKR_VerifyChoiceGridCtrl() {}

int CKR_VerifyChoiceGridCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Default lets the base window finish its creation first; returning -1 makes Windows give up the
  // window.
  if (Default() == -1) return -1;
  (void)lpCreateStruct;
  // Keeps the grid from painting over the combo box, which is its child window.
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_comboFont.CreateFont(13, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "Arial");
  m_combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(0, 0, 0, 0),
                 this, KR_BOARD_COMBO_ID);
  // WM_SETFONT does not copy the font, so m_comboFont is a member that lives as long as the combo.
  m_combo.SendMessage(WM_SETFONT, (WPARAM)m_comboFont.GetSafeHandle(), TRUE);
  return 0;
}

// False for the header row, the strike column and points outside the cells. row and col are
// written in either case, so use them only after true.
int CKR_VerifyChoiceGridCtrl::BoardCellAt(CPoint point, int& row, int& col) {
  CCellID cell = GetCellFromPt(point, TRUE);
  row = cell.row;
  col = cell.col;
  return row >= 1 && row < GetRowCount() && col >= 0 && col < GetColumnCount() && col != krboard::kStrikeColumn;
}

// The base handler is not called, so the grid starts no selection or column drag of its own. The
// click is posted, so the parent handles it after this handler has returned. A double click
// reaches the parent as a click first and then as WM_KR_BOARDDBLCLICK.
void CKR_VerifyChoiceGridCtrl::OnLButtonDown(UINT, CPoint point) {
  SetFocus();
  int row, col;
  if (BoardCellAt(point, row, col) && GetParent()) GetParent()->PostMessage(WM_KR_BOARDCLICK, row, col);
}

void CKR_VerifyChoiceGridCtrl::OnLButtonDblClk(UINT, CPoint point) {
  int row, col;
  if (BoardCellAt(point, row, col) && GetParent()) GetParent()->PostMessage(WM_KR_BOARDDBLCLICK, row, col);
}

void CKR_VerifyChoiceGridCtrl::OnMouseMove(UINT, CPoint) {}

// Not passing the message on also stops the context menu message that Windows would derive from
// it.
void CKR_VerifyChoiceGridCtrl::OnRButtonUp(UINT, CPoint) {}

void CKR_VerifyChoiceGridCtrl::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
  // The style goes before Default computes the client area, so no room is set aside for a
  // horizontal scroll bar. ModifyStyle without position flags does not trigger another size
  // calculation.
  ModifyStyle(WS_HSCROLL, 0);
  (void)bCalcValidRects;
  (void)lpncsp;
  Default();
}

BOOL CKR_VerifyChoiceGridCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The combo's id does not fit the 16 bits a WM_COMMAND carries: it is known by its window.
  if (m_combo.m_hWnd && (HWND)lParam == m_combo.m_hWnd) {
    // The low word of wParam would hold 100001 - 65536 = 34465, so a message map entry for the
    // full id could not match. Every notification of the combo ends here, whether it is used or
    // not.
    if (HIWORD(wParam) == CBN_SELCHANGE) OnComboSelChange();
    return TRUE;
  }
  return CKR_GridCtrl::OnCommand(wParam, lParam);
}

// The posted message carries only a pointer, so the text is kept in m_strCurUnderlying; a local
// string would be gone before the parent reads it.
void CKR_VerifyChoiceGridCtrl::OnComboSelChange() {
  int sel = m_combo.GetCurSel();
  if (sel < 0) return;
  m_combo.GetLBText(sel, m_strCurUnderlying);
  if (!m_strCurUnderlying.IsEmpty() && GetParent())
    GetParent()->PostMessage(WM_KR_BOARDUNDERLYING, (WPARAM)(LPCSTR)m_strCurUnderlying, 0);
}

// SelectString accepts an item that begins with the given text, whatever its case. Selecting from
// code sends no CBN_SELCHANGE, so the parent gets no WM_KR_BOARDUNDERLYING and has to show the
// underlying itself.
void CKR_VerifyChoiceGridCtrl::FillUnderlyingCombo(CStringArray& names) {
  m_combo.ResetContent();
  for (INT_PTR i = 0; i < names.GetSize(); ++i) m_combo.AddString(names[i]);
  if (m_combo.SelectString(-1, "50ETF") == CB_ERR && m_combo.GetCount() > 0) m_combo.SetCurSel(0);
}

// Tries the given name, then 50ETF, then the first item, so a filled combo always ends with a
// selection.
void CKR_VerifyChoiceGridCtrl::SelectUnderlying(const CString& name) {
  if (m_combo.GetCount() <= 0) return;
  if (!name.IsEmpty() && m_combo.SelectString(-1, name) != CB_ERR) return;
  if (m_combo.SelectString(-1, "50ETF") == CB_ERR) m_combo.SetCurSel(0);
}

void CKR_VerifyChoiceGridCtrl::GetCurUnderlying(CString& name) {
  // Emptied first, so the caller gets an empty name when nothing is selected.
  name.Empty();
  int sel = m_combo.GetCurSel();
  if (sel >= 0) m_combo.GetLBText(sel, name);
}

// Needs the layout's columns and the combo's window. The combo does not follow the grid by itself,
// so call this again after the strike header moves or changes width.
void CKR_VerifyChoiceGridCtrl::PlaceUnderlyingCombo() {
  if (GetRowCount() < 1 || GetColumnCount() < 5 || !m_combo.m_hWnd) return;
  CRect rc;
  if (GetCellRect(0, krboard::kStrikeColumn, &rc)) m_combo.MoveWindow(&rc);
}

// Starts below the fixed rows, so the header keeps its own look. Returns 0 when the grid has no
// strike column yet.
int CKR_VerifyChoiceGridCtrl::SetStrikeColumnFont(const LOGFONTA* lf) {
  if (GetColumnCount() <= krboard::kStrikeColumn) return 0;
  for (int r = GetFixedRowCount(); r < GetRowCount(); ++r) SetItemFont(r, krboard::kStrikeColumn, lf);
  return 1;
}

int CKR_VerifyChoiceGridCtrl::SetStrikeColumnColour() {
  if (GetColumnCount() <= krboard::kStrikeColumn) return 0;
  for (int r = GetFixedRowCount(); r < GetRowCount(); ++r)
    SetItemBkColour(r, krboard::kStrikeColumn, KR_BOARD_BACK_STRIKE);
  return 1;
}

// State 0 also removes the chosen and open bits. The cell is erased from the selection map by hand
// so that the map does not keep a cell whose state says otherwise.
void CKR_VerifyChoiceGridCtrl::ClearCell(int row, int col) {
  m_SelectedCellMap.erase(CCellID(row, col));
  SetItemState(row, col, 0);
  SetItemBkColour(row, col, RGB(0, 0, 0));
}

// The index in the result is the grid column, which lets CellOf return a column that can be used
// directly.
std::vector<std::string> CKR_VerifyChoiceGridCtrl::HeaderTexts() {
  std::vector<std::string> out;
  for (int c = 0; c < GetColumnCount(); ++c) out.push_back((LPCSTR)GetItemText(0, c));
  return out;
}

int CKR_VerifyChoiceGridCtrl::SumColumnWidths() const {
  int w = 0;
  for (int c = 0; c < GetColumnCount(); ++c) w += GetColumnWidth(c);
  return w;
}

int CKR_VerifyChoiceGridCtrl::SumRowHeights() const {
  int h = 0;
  for (int r = 0; r < GetRowCount(); ++r) h += GetRowHeight(r);
  return h;
}

static LOGFONTA ArialFont(int height) {
  LOGFONTA lf = {};
  // A positive height is the full cell height of the font, so 17 fits the 20-pixel rows.
  lf.lfHeight = height;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, "Arial", LF_FACESIZE);
  return lf;
}

// Row and column counts come first, because the loops below write to cells that must exist. The
// combo comes last, when the widths that decide its place are set. Nine columns are 8 * 35 + 70 =
// 350 pixels wide.
void CKR_VerifyChoiceGridCtrl::InitBoardLayout(int rows, int columns) {
  SetRowCount(rows);
  SetColumnCount(columns);
  SetFixedRowCount(1);
  for (int c = 0; c < columns; ++c) SetColumnWidth(c, c == krboard::kStrikeColumn ? 70 : 35);
  LOGFONTA lf = ArialFont(17);
  for (int c = 0; c < columns; ++c) {
    SetItemBkColour(0, c, KR_BOARD_BACK_HEADER);
    SetItemFont(0, c, &lf);
  }
  SetStrikeColumnFont(&lf);
  SetStrikeColumnColour();
  PlaceUnderlyingCombo();
}

bool CKR_VerifyChoiceGridCtrl::ShowMonthHeaders(const std::vector<std::string>& months) {
  std::vector<std::string> headers;
  if (GetColumnCount() < krboard::kColumns || !krboard::HeaderMonths(months, headers)) return false;
  for (int c = 0; c < krboard::kColumns; ++c) {
    // The combo covers this header, so its text is left alone.
    if (c == krboard::kStrikeColumn) continue;
    SetItemText(0, c, headers[c].c_str());
  }
  // Runs after the texts are set, because it measures them.
  FitMonthHeaders();
  for (int c = 0; c < krboard::kColumns; ++c)
    if (c != krboard::kStrikeColumn) RedrawCell(0, c);
  return true;
}

// The months (YYMM) run wider than the 35-pixel month columns in some fonts at the board's header height: the
// month headers then take the largest Arial, down to 10 pixels, at which every one of them fits its cell whole.
void CKR_VerifyChoiceGridCtrl::FitMonthHeaders() {
  if (!m_hWnd) return;
  const int kBoardHeight = 17, kLeastHeight = 10;
  // Starts from the full height each time, so shorter months get the larger font back. If no
  // height fits, the headers stay at 10.
  for (int height = kBoardHeight; height >= kLeastHeight; --height) {
    const LOGFONTA lf = ArialFont(height);
    bool fits = true;
    for (int c = 0; c < krboard::kColumns; ++c) {
      if (c == krboard::kStrikeColumn) continue;
      // The font is set before measuring because GetTextExtent uses the cell's own font.
      SetItemFont(0, c, &lf);
      CGridCellBase* cell = GetCell(0, c);
      CRect box;
      if (cell && GetTextRect(0, c, &box) && cell->GetTextExtent(GetItemText(0, c)).cx > box.Width()) fits = false;
    }
    if (fits) return;
  }
}

// Grid row r shows strikes[r - fixed], the same mapping CellOf and RecordAt use, so the list must
// not change while its rows are shown. All contract cells lose their colour and state here, so
// MarkContracts has to follow.
void CKR_VerifyChoiceGridCtrl::ShowStrikeRows(const std::vector<KR_struExercisePrice>& strikes, int& shownRows) {
  int fixed = GetFixedRowCount();
  int rows = (int)strikes.size() + fixed;
  SetRowCount(rows);
  for (int r = fixed; r < rows; ++r) {
    for (int c = 0; c < GetColumnCount(); ++c)
      if (c != krboard::kStrikeColumn) ClearCell(r, c);
    SetItemText(r, krboard::kStrikeColumn, krboard::StrikeCellText(strikes[r - fixed]).c_str());
    RedrawCell(r, krboard::kStrikeColumn);
  }
  if (rows > shownRows) {
    LOGFONTA lf = ArialFont(17);
    // Going from 5 rows to 8 starts at row 4, the last old row, and styles rows 4 to 7. After a
    // smaller board shownRows drops too, so rows added again later get the look again.
    for (int r = std::max(fixed, shownRows - 1); r < rows; ++r) {
      SetItemBkColour(r, krboard::kStrikeColumn, KR_BOARD_BACK_STRIKE);
      SetItemFont(r, krboard::kStrikeColumn, &lf);
    }
  }
  shownRows = rows;
}

// Reads the months back from the header cells, so ShowMonthHeaders must have run for the same
// underlying. The result counts placed records, not cells: two records on one cell count twice.
int CKR_VerifyChoiceGridCtrl::MarkContracts(const std::vector<krboard::Rec>& records,
                                            const std::vector<KR_struExercisePrice>& strikes, krboard::Variant v) {
  std::vector<std::string> headers = HeaderTexts();
  int found = 0;
  for (krboard::Rec rec : records) {
    std::pair<int, int> cell = krboard::CellOf(rec, headers, strikes, v);
    if (cell.first < 0) continue;
    SetItemBkColour(cell.first, cell.second, KR_BOARD_BACK_CONTRACT);
    ++found;
  }
  return found;
}

CSize CKR_VerifyChoiceGridCtrl::BoardWindowSize(int extraHeight, int extraWidth) {
  // One scroll bar plus one border, added to both width and height.
  int edge = ::GetSystemMetrics(SM_CXVSCROLL) + ::GetSystemMetrics(SM_CXBORDER);
  // The cap applies to the rows alone: 30 rows of 20 pixels are 600 and count as 200, and the rest
  // is reached by scrolling.
  return CSize(SumColumnWidths() + edge + extraWidth, edge + std::min(SumRowHeights(), 200) + extraHeight);
}

void CKR_VerifyChoiceGridCtrl::FitUnderTitle(CWnd* owner) {
  if (!m_hWnd || !owner) return;
  // The rest of the window exactly: a board taller than that scrolls instead of running under the bottom edge.
  CRect rc;
  owner->GetClientRect(&rc);
  // A client area 300 pixels high leaves the board 272; one lower than the title bar gives height
  // 0 instead of a negative value.
  MoveWindow(0, 28, rc.Width(), std::max(0, rc.Height() - 28));
}

void CKR_VerifyChoiceGridCtrl::LimitTracking(MINMAXINFO* lpMMI) {
  // Windows can ask for the limits before the grid's window exists; its own defaults then stand.
  if (!m_hWnd) return;
  CSize most = BoardWindowSize(13, 3);
  int edge = ::GetSystemMetrics(SM_CXVSCROLL) + ::GetSystemMetrics(SM_CXBORDER);
  // Equal minimum and maximum widths leave only the height adjustable. The greatest height uses
  // the full row sum, without the 200-pixel cap of BoardWindowSize, so the trader can pull the
  // window open to show every row.
  lpMMI->ptMinTrackSize.x = most.cx;
  lpMMI->ptMaxTrackSize.x = most.cx;
  lpMMI->ptMaxTrackSize.y = SumRowHeights() + edge + 13;
}

// Changes the message in place, so it must run before the dialog's own key handling sees it. The
// message still travels on, but with key code 0, and other keys pass unchanged.
void CKR_VerifyChoiceGridCtrl::EmptyEnterEscape(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
    pMsg->wParam = 0;
    pMsg->lParam = 0;
  }
}
