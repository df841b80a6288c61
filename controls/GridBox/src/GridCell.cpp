// Cells of the grid kit: the abstract base with the common drawing, the ordinary cell and the
// default cells.
#include <algorithm>

#include "GridCtrl.h"
#include "KrCellText.h"

// ---------------------------------------------------------------------------------------------
// CGridCellBase
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CGridCellBase, CObject)

CGridCellBase::CGridCellBase() : m_nState(0) {}
CGridCellBase::~CGridCellBase() {}

// The fixed bits pick which of the grid's default cells stands behind this one, so a cell in both
// a fixed row and a fixed column gets the corner default. A cell without a grid has no default,
// and the callers here test for null.
CGridCellBase* CGridCellBase::GetDefaultCell() const {
    CGridCtrl* pGrid = GetGrid();
    return pGrid ? pGrid->GetDefaultCell(IsFixedRow(), IsFixedCol()) : nullptr;
}

// Copies through the getters, so a format or margin that the source's getter resolves from its
// default cell lands here as an explicit value. CGridCell's own operator copies raw members to
// avoid that.
void CGridCellBase::operator=(const CGridCellBase& cell) {
    if (this == &cell) return;
    SetText(cell.GetText());
    SetImage(cell.GetImage());
    SetData(cell.GetData());
    SetState(cell.GetState());
    SetFormat(cell.GetFormat());
    SetTextClr(cell.GetTextClr());
    SetBackClr(cell.GetBackClr());
    // Null tells CGridCell::SetFont to drop the cell's own font, so a source still on the default
    // font does not pin a copy of it here.
    SetFont(cell.IsDefaultFont() ? nullptr : cell.GetFont());
    SetMargin(cell.GetMargin());
}

// The fixed bits survive because they follow from the cell's place in the grid, not from its
// contents. Selection, focus and the other state bits go.
void CGridCellBase::Reset() { m_nState &= GVIS_FIXEDBITS; }

// The rectangle goes in as the cell and comes out as the text area. Only left and right are
// written back; top and bottom stay as the caller gave them.
BOOL CGridCellBase::GetTextRect(LPRECT pRect) {
    if (!pRect) return FALSE;
    const kr::cell::Box box =
        kr::cell::TextBox({(int)pRect->left, (int)pRect->top, (int)pRect->right, (int)pRect->bottom}, (int)GetMargin());
    pRect->left = box.left;
    pRect->right = box.right;
    return TRUE;
}

CSize CGridCellBase::GetTextExtent(LPCSTR szText, CDC* pDC) {
    CGridCtrl* pGrid = GetGrid();
    HWND hWnd = pGrid ? pGrid->GetSafeHwnd() : nullptr;
    // With no DC passed in, one is borrowed from the grid's window, or from the screen when there
    // is no window, and it goes back with the same handle below.
    HDC hdc = pDC ? pDC->m_hDC : ::GetDC(hWnd);
    if (!hdc) return CSize(0, 0);
    CFont* pFont = GetFontObject();
    HGDIOBJ old = pFont && pFont->m_hObject ? ::SelectObject(hdc, pFont->m_hObject) : nullptr;
    SIZE size = {0, 0};
    if (szText && *szText) {
        RECT rc = {0, 0, 0, 0};
        // DrawText measures several lines the way they will be drawn.
        ::DrawTextA(hdc, szText, -1, &rc, DT_CALCRECT | DT_NOPREFIX | ((GetFormat() & DT_SINGLELINE) ? DT_SINGLELINE : 0));
        size.cx = rc.right - rc.left;
        size.cy = rc.bottom - rc.top;
    } else {
        // Empty text has no width, but it still reports one line of the font as its height.
        TEXTMETRICA tm;
        ::GetTextMetricsA(hdc, &tm);
        size.cy = tm.tmHeight;
    }
    if (old) ::SelectObject(hdc, old);
    if (!pDC) ::ReleaseDC(hWnd, hdc);
    return CSize(size.cx, size.cy);
}

CSize CGridCellBase::GetCellExtent(CDC* pDC) {
    CSize size = GetTextExtent(GetText(), pDC);
    // The extra pixel in each direction is the one the grid line takes. Text of 40 by 12 with an
    // effective margin of 3 gives 47 by 19.
    int m = std::max((int)GetMargin(), kr::cell::kMinMargin);
    return CSize(size.cx + 2 * m + 1, size.cy + 2 * m + 1);
}

// The order matters: fill, sunken edge, sort triangle, text, focus frame. The triangle comes
// before the text because it narrows the room left for it. FALSE means that nothing was drawn.
BOOL CGridCellBase::Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd) {
    CGridCtrl* pGrid = GetGrid();
    if (!pGrid || !pDC || !pDC->m_hDC || rect.Width() < 1 || rect.Height() < 1) return FALSE;
    CGridCellBase* pDefault = GetDefaultCell();
    if (!pDefault) return FALSE;
    HDC hdc = pDC->m_hDC;

    COLORREF crText = GetTextClr() == CLR_DEFAULT ? pDefault->GetTextClr() : GetTextClr();
    COLORREF crBack = GetBackClr() == CLR_DEFAULT ? pDefault->GetBackClr() : GetBackClr();
    BOOL bFixed = IsFixed();
    if (!bFixed && IsSelected() && pGrid->IsSelectable()) {
        crBack = ::GetSysColor(COLOR_HIGHLIGHT);
        crText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    // The fill leaves the right column and bottom row of pixels to the grid lines. The DC's
    // settings are put back one by one (cheaper than saving the whole state for every cell).
    COLORREF oldBk = ::SetBkColor(hdc, crBack);
    if (bEraseBkgnd) {
        // An opaque text call with no text fills the rectangle with the background colour set just
        // above, so no brush is needed.
        RECT fill = {rect.left, rect.top, rect.right, rect.bottom};
        ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &fill, nullptr, 0, nullptr);
    }
    // Headers in the focus cell's row and column get a sunken edge. A cell fixed in both
    // directions fails both tests and stays flat.
    if (bFixed && pGrid->GetTrackFocusCell()) {
        CCellID focus = pGrid->GetFocusCell();
        if (focus.IsValid() && ((IsFixedCol() && !IsFixedRow() && focus.row == nRow) ||
                                (IsFixedRow() && !IsFixedCol() && focus.col == nCol))) {
            RECT edge = {rect.left, rect.top, rect.right, rect.bottom};
            ::DrawEdge(hdc, &edge, BDR_SUNKENOUTER, BF_RECT);
        }
    }

    // The cell's text by the kits' one rule: a margin each side, cut with an ellipsis, never past the cell.
    RECT text = {rect.left, rect.top, rect.right, rect.bottom};
    if (IsFixedRow() && pGrid->GetHeaderSort() && pGrid->GetSortColumn() == nCol) {
        // A small triangle at the right: up for ascending, down for descending.
        int h = 4, cx = rect.right - 8, cy = (rect.top + rect.bottom) / 2;
        // With rect.right at 100 the centre is 92 and the triangle spans 88 to 96, so the text has
        // to end at 86.
        POINT pts[3];
        if (pGrid->GetSortAscending()) {
            pts[0] = {cx - h, cy + h / 2}, pts[1] = {cx + h, cy + h / 2}, pts[2] = {cx, cy - h / 2 - 1};
        } else {
            pts[0] = {cx - h, cy - h / 2}, pts[1] = {cx + h, cy - h / 2}, pts[2] = {cx, cy + h / 2 + 1};
        }
        HBRUSH br = ::CreateSolidBrush(crText);
        HGDIOBJ oldBr = ::SelectObject(hdc, br);
        HGDIOBJ oldPen = ::SelectObject(hdc, ::GetStockObject(NULL_PEN));
        ::Polygon(hdc, pts, 3);
        ::SelectObject(hdc, oldPen);
        ::SelectObject(hdc, oldBr);
        ::DeleteObject(br);
        // The maximum keeps the text rectangle from turning inside out in a very narrow column.
        if (text.right > cx - h - 2) text.right = std::max(text.left, (LONG)(cx - h - 2));
    }
    LPCSTR sz = GetText();
    if (sz && *sz) {
        // Selecting a font is the dearest step of a cell under Wine: the font stays selected for
        // the next cell, and the grid puts the DC's own font back after the paint.
        CFont* pFont = GetFontObject();
        if (pFont && pFont->m_hObject && ::GetCurrentObject(hdc, OBJ_FONT) != pFont->m_hObject)
            ::SelectObject(hdc, pFont->m_hObject);
        COLORREF oldText = ::SetTextColor(hdc, crText);
        int oldMode = ::SetBkMode(hdc, TRANSPARENT);
        KrDrawCellText(hdc, sz, -1, text, GetFormat(), (int)GetMargin());
        ::SetBkMode(hdc, oldMode);
        ::SetTextColor(hdc, oldText);
    }

    if (!bFixed && IsFocused() && pGrid->GetFrameFocusCell()) {
        RECT frame = {rect.left, rect.top, rect.right, rect.bottom};
        ::FrameRect(hdc, &frame, (HBRUSH)::GetStockObject(BLACK_BRUSH));
    }
    ::SetBkColor(hdc, oldBk);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CGridCell
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CGridCell, CGridCellBase)

CGridCell::CGridCell()
    : m_lParam(0), m_nImage(-1), m_nFormat((DWORD)-1), m_crFgClr(CLR_DEFAULT), m_crBkClr(CLR_DEFAULT),
      m_plfFont(nullptr), m_nMargin((UINT)-1), m_bEditing(FALSE), m_pGrid(nullptr), m_pEditWnd(nullptr) {}

CGridCell::~CGridCell() { delete m_plfFont; }

// The structure is copied and owned by the cell. Null deletes it, after which GetFont and
// GetFontObject fall through to the default cell.
void CGridCell::SetFont(const LOGFONTA* plf) {
    if (!plf) {
        delete m_plfFont;
        m_plfFont = nullptr;
        return;
    }
    if (!m_plfFont) m_plfFont = new LOGFONTA;
    *m_plfFont = *plf;
}

// All bits set means "not set here", so a change to the default cell's format shows at once in
// cells that have none of their own. Without a default, the text is left-aligned, centred
// vertically and on one line.
DWORD CGridCell::GetFormat() const {
    if (m_nFormat != (DWORD)-1) return m_nFormat;
    CGridCellBase* pDefault = GetDefaultCell();
    return pDefault ? pDefault->GetFormat() : (DWORD)(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

const LOGFONTA* CGridCell::GetFont() const {
    if (m_plfFont) return m_plfFont;
    CGridCellBase* pDefault = GetDefaultCell();
    return pDefault ? pDefault->GetFont() : nullptr;
}

// A cell with its own font asks the grid's cache, so cells with equal fonts share one CFont. The
// cache owns it and the cell must not delete it.
CFont* CGridCell::GetFontObject() const {
    if (m_plfFont && m_pGrid) return m_pGrid->GetCachedFont(m_plfFont);
    CGridCellBase* pDefault = GetDefaultCell();
    return pDefault ? pDefault->GetFontObject() : nullptr;
}

UINT CGridCell::GetMargin() const {
    if (m_nMargin != (UINT)-1) return m_nMargin;
    CGridCellBase* pDefault = GetDefaultCell();
    return pDefault ? pDefault->GetMargin() : 0;
}

void CGridCell::operator=(const CGridCellBase& cell) {
    if (this == &cell) return;
    const CGridCell* p = cell.IsKindOf(RUNTIME_CLASS(CGridCell)) ? static_cast<const CGridCell*>(&cell) : nullptr;
    if (!p) {
        CGridCellBase::operator=(cell);
        return;
    }
    // Raw members, so "the default cell's" stays so.
    m_strText = p->m_strText;
    m_lParam = p->m_lParam;
    m_nImage = p->m_nImage;
    SetState(p->m_nState);
    m_nFormat = p->m_nFormat;
    m_crFgClr = p->m_crFgClr;
    m_crBkClr = p->m_crBkClr;
    // Passes through SetFont because each cell deletes its own structure; a copied pointer would
    // be freed twice.
    SetFont(p->m_plfFont);
    m_nMargin = p->m_nMargin;
}

// The scratch cells of virtual mode are refilled again and again, so whatever is not cleared here
// would show up in the next cell drawn. The grid pointer and the editing fields stay.
void CGridCell::Reset() {
    CGridCellBase::Reset();
    m_strText.Empty();
    m_lParam = 0;
    m_nImage = -1;
    m_nFormat = (DWORD)-1;
    m_crFgClr = m_crBkClr = CLR_DEFAULT;
    SetFont(nullptr);
    m_nMargin = (UINT)-1;
}

// While an editor is open a further call passes the character on to it instead of opening a second
// one. TRUE means that an editor is up.
BOOL CGridCell::Edit(int nRow, int nCol, CRect rect, CPoint, UINT nID, UINT nChar) {
    if (m_bEditing) {
        if (m_pEditWnd && ::IsWindow(m_pEditWnd->m_hWnd)) m_pEditWnd->SendMessage(WM_CHAR, nChar, 1);
        return TRUE;
    }
    if (!m_pGrid || !m_pGrid->m_hWnd) return FALSE;
    DWORD fmt = GetFormat();
    DWORD dwStyle = (fmt & DT_RIGHT) ? ES_RIGHT : (fmt & DT_CENTER) ? ES_CENTER : ES_LEFT;
    m_bEditing = TRUE;
    // The editor deletes itself once its window is gone.
    m_pEditWnd = new CInPlaceEdit(m_pGrid, rect, dwStyle, nID, nRow, nCol, GetText(), nChar);
    if (!m_pEditWnd->m_hWnd) {
        // The window was not made, so the editor's self-deletion cannot be counted on and the
        // object is deleted here.
        delete m_pEditWnd;
        m_pEditWnd = nullptr;
        m_bEditing = FALSE;
        return FALSE;
    }
    return TRUE;
}

// Only asks the editor to finish. The cell stops being in edit mode when the grid handles the
// editor's end notice and calls OnEndEdit.
void CGridCell::EndEdit() {
    CInPlaceEdit* p = static_cast<CInPlaceEdit*>(m_pEditWnd);
    if (p && ::IsWindow(p->m_hWnd)) p->EndEdit();
}

void CGridCell::OnEndEdit() {
    m_pEditWnd = nullptr;
    m_bEditing = FALSE;
}

// ---------------------------------------------------------------------------------------------
// CGridDefaultCell
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CGridDefaultCell, CGridCell)

CGridDefaultCell::CGridDefaultCell() : m_Size(80, 20) {
    // Concrete values throughout, since the ordinary cells' "not set" markers end their search
    // here.
    m_nFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    m_crFgClr = ::GetSysColor(COLOR_WINDOWTEXT);
    m_crBkClr = ::GetSysColor(COLOR_WINDOW);
    m_nMargin = 3;
    LOGFONTA lf = {};
    // A negative height asks for a character height of 12, without the internal leading.
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    lstrcpynA(lf.lfFaceName, "宋体", LF_FACESIZE);
    SetFont(&lf);
}

CGridDefaultCell::~CGridDefaultCell() {}

// Null is ignored, because a default cell must keep a font for the others to fall back on. The
// grid's buffer may still hold the old font selected, so it is told to let go before the font is
// deleted.
void CGridDefaultCell::SetFont(const LOGFONTA* plf) {
    if (!plf) return;
    m_lf = *plf;
    if (m_pGrid && m_Font.m_hObject) m_pGrid->ReleaseFont(m_Font.m_hObject);
    m_Font.DeleteObject();
    m_Font.CreateFontIndirect(&m_lf);
}
