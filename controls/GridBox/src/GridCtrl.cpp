// The grid window of the kit: layout, cells, modes, selection, scrolling, painting, input and the
// editing round trip.
#include "GridCtrl.h"

#include <algorithm>
#include <memory>

// The linker defines this symbol at the start of the module, so its address serves as the instance
// handle of the module that holds this code, be it a program or a DLL.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// Compares field by field instead of the raw bytes, because bytes behind the end of the face name
// may differ between two equal fonts. The font cache and the virtual cells both depend on it.
bool SameFont(const LOGFONTA& a, const LOGFONTA& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

// The counter's frequency is fixed while the system runs, so it is read once. Only differences
// between two results mean anything.
double NowMs() {
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1000.0 / (double)freq.QuadPart;
}

}  // namespace

IMPLEMENT_DYNCREATE(CGridCtrl, CWnd)

BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_CHAR()
    ON_WM_GETDLGCODE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_SETFONT, OnSetFontMsg)
    ON_MESSAGE(WM_GETFONT, OnGetFontMsg)
    ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChangedMsg)
END_MESSAGE_MAP()

BOOL CGridCtrl::RegisterWindowClass() {
    // The class is registered on the first call and the result is kept, so a failure is remembered
    // as well and later calls do not try again.
    static BOOL registered = [] {
        HINSTANCE hInst = reinterpret_cast<HINSTANCE>(&__ImageBase);
        WNDCLASSA wc = {};
        if (::GetClassInfoA(hInst, GRIDCTRL_CLASSNAME, &wc)) return TRUE;
        // CS_DBLCLKS is what makes the window receive double clicks, which open the editor.
        // CS_GLOBALCLASS lets other modules of the process, such as a program using the kit from a
        // DLL, create the window by its class name.
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hCursor = ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
        // No background brush: painting covers the area by itself, and erasing first would
        // flicker.
        wc.hbrBackground = nullptr;
        wc.lpszClassName = GRIDCTRL_CLASSNAME;
        return ::RegisterClassA(&wc) != 0 ? TRUE : FALSE;
    }();
    return registered;
}

// The counts start at zero and grow through the public setters, so heights, widths and cells are
// made on the same path as in later changes.
CGridCtrl::CGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols)
    : m_bSelecting(FALSE), m_nRows(0), m_nCols(0), m_nFixedRows(0), m_nFixedCols(0), m_nVScrollPos(0),
      m_nHScrollPos(0), m_pRtcDefault(RUNTIME_CLASS(CGridCell)), m_bEnableSelection(TRUE),
      m_bSingleRowSelection(FALSE), m_bSingleColSelection(FALSE), m_bFixedColumnSelection(TRUE),
      m_bFixedRowSelection(TRUE), m_bListMode(FALSE), m_bSortOnClick(FALSE), m_bAscending(TRUE),
      m_bVirtualMode(FALSE), m_bEditable(TRUE), m_bTitleTips(TRUE), m_bTrackFocusCell(TRUE), m_bFrameFocus(TRUE),
      m_bHandleTabKey(TRUE), m_bDoubleBuffer(TRUE), m_bAllowDragAndDrop(FALSE), m_bHiddenColUnhide(TRUE),
      m_bHiddenRowUnhide(TRUE), m_nSortColumn(-1), m_nGridLines(GVL_BOTH),
      m_crGridBkColour(::GetSysColor(COLOR_3DFACE)), m_crGridLineColour(RGB(192, 192, 192)),
      m_bTrackingLeave(FALSE), m_bRowPosDirty(true), m_bColPosDirty(true), m_pVirtualCell(nullptr),
      m_pVirtualEditCell(nullptr), m_hLinePen(nullptr), m_hPaintRgn(nullptr), m_hBufferDC(nullptr),
      m_hBufferBmp(nullptr), m_hBufferOld(nullptr), m_stats{0, 0, 0.0, 0.0, 0.0}, m_bInResetScroll(FALSE),
      m_bScrollDirty(FALSE) {
    RegisterWindowClass();
    // The three header defaults share the button colours and centred text. Their state bits below
    // mark them as fixed, so they look up themselves as their own default and are not taken for
    // ordinary cells.
    CGridDefaultCell* fixed[] = {&m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef};
    for (CGridDefaultCell* p : fixed) {
        p->SetTextClr(::GetSysColor(COLOR_BTNTEXT));
        p->SetBackClr(::GetSysColor(COLOR_BTNFACE));
        p->SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    m_cellDefault.m_nState = 0;
    m_cellFixedColDef.m_nState = GVIS_FIXED | GVIS_FIXEDCOL;
    m_cellFixedRowDef.m_nState = GVIS_FIXED | GVIS_FIXEDROW;
    m_cellFixedRowColDef.m_nState = GVIS_FIXEDBITS;
    CGridDefaultCell* all[] = {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef};
    // From here on a default cell that gets a new font can ask the grid to let go of the old one.
    for (CGridDefaultCell* p : all) p->SetGrid(this);
    // Rows and columns come before their fixed counts, which may enlarge them: one row with two
    // fixed rows ends up as two rows.
    SetRowCount(nRows);
    SetColumnCount(nCols);
    SetFixedRowCount(nFixedRows);
    SetFixedColumnCount(nFixedCols);
}

CGridCtrl::~CGridCtrl() {
    // The row vectors hold plain pointers that the grid owns, so the cells are deleted one by one.
    // The two scratch cells of virtual mode lie outside the vectors and are deleted separately.
    for (int r = 0; r < (int)m_RowData.size(); ++r)
        for (CGridCellBase* p : m_RowData[(size_t)r]) delete p;
    m_RowData.clear();
    delete m_pVirtualCell;
    delete m_pVirtualEditCell;
    FreeBuffer();  // first: it may hold a cell font selected
    for (CachedFont& f : m_fontCache) delete f.pFont;
    if (m_hLinePen) ::DeleteObject(m_hLinePen);
    if (m_hPaintRgn) ::DeleteObject(m_hPaintRgn);
}

BOOL CGridCtrl::Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle) {
    if (!RegisterWindowClass()) return FALSE;
    if (!CWnd::Create(GRIDCTRL_CLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID)) return FALSE;
    ResetScrollBars();
    return TRUE;
}

// Also reached when the grid takes over a control that a dialog has already made, a way in on
// which Create does not run.
void CGridCtrl::PreSubclassWindow() {
    CWnd::PreSubclassWindow();
    if (m_hWnd) ResetScrollBars();
}

// ---------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------
void CGridCtrl::RecalcRowPos() const {
    // The table has one entry more than there are rows: entry r is the top of row r and the last
    // is the total height. Heights 20, 0 and 30 give 0, 20, 20, 50.
    m_rowPos.resize((size_t)m_nRows + 1);
    int y = 0;
    for (int r = 0; r < m_nRows; ++r) {
        m_rowPos[(size_t)r] = y;
        y += m_arRowHeights[(size_t)r];
    }
    m_rowPos[(size_t)m_nRows] = y;
    m_bRowPosDirty = false;
}

void CGridCtrl::RecalcColPos() const {
    // Works as for the rows: widths 80 and 60 give 0, 80, 140, with the total at the end.
    m_colPos.resize((size_t)m_nCols + 1);
    int x = 0;
    for (int c = 0; c < m_nCols; ++c) {
        m_colPos[(size_t)c] = x;
        x += m_arColWidths[(size_t)c];
    }
    m_colPos[(size_t)m_nCols] = x;
    m_bColPosDirty = false;
}

// Rebuilds the table when sizes have changed, then clamps the index, so passing the row count
// gives the total height. MaxScroll counts on this call to refresh the table before it reads it
// directly.
int CGridCtrl::RowTop(int nRow) const {
    if (m_bRowPosDirty) RecalcRowPos();
    return m_rowPos[(size_t)std::max(0, std::min(nRow, m_nRows))];
}

int CGridCtrl::ColLeft(int nCol) const {
    if (m_bColPosDirty) RecalcColPos();
    return m_colPos[(size_t)std::max(0, std::min(nCol, m_nCols))];
}

// The argument counts from the top of the first row without scrolling, so callers add the scroll
// position themselves. Above the first row or below the last the answer is -1.
int CGridCtrl::RowAt(int y) const {
    if (m_bRowPosDirty) RecalcRowPos();
    if (y < 0 || m_nRows == 0 || y >= m_rowPos[(size_t)m_nRows]) return -1;
    // The last row whose top is at or above y (zero-height rows are passed over).
    auto it = std::upper_bound(m_rowPos.begin(), m_rowPos.begin() + m_nRows, y);
    // With heights 20, 0 and 30 the tops are 0, 20, 20. For y = 20 the search stops at index 3, so
    // the answer is row 2 and the hidden row 1 is never hit.
    return (int)(it - m_rowPos.begin()) - 1;
}

// The same search as RowAt over the column starts: a hidden column is passed over, and a point
// outside the columns gives -1.
int CGridCtrl::ColAt(int x) const {
    if (m_bColPosDirty) RecalcColPos();
    if (x < 0 || m_nCols == 0 || x >= m_colPos[(size_t)m_nCols]) return -1;
    auto it = std::upper_bound(m_colPos.begin(), m_colPos.begin() + m_nCols, x);
    return (int)(it - m_colPos.begin()) - 1;
}

int CGridCtrl::GetRowHeight(int nRow) const {
    return nRow >= 0 && nRow < m_nRows ? m_arRowHeights[(size_t)nRow] : -1;
}

int CGridCtrl::GetColumnWidth(int nCol) const {
    return nCol >= 0 && nCol < m_nCols ? m_arColWidths[(size_t)nCol] : -1;
}

// A height of zero is allowed and hides the row; a negative one is refused.
BOOL CGridCtrl::SetRowHeight(int nRow, int nHeight) {
    if (nRow < 0 || nRow >= m_nRows || nHeight < 0) return FALSE;
    m_arRowHeights[(size_t)nRow] = nHeight;
    // The flag has to be set before MarkLayoutChanged, which snaps the scroll position by the row
    // table and would otherwise work with the old tops.
    m_bRowPosDirty = true;
    MarkLayoutChanged();
    return TRUE;
}

BOOL CGridCtrl::SetColumnWidth(int nCol, int nWidth) {
    if (nCol < 0 || nCol >= m_nCols || nWidth < 0) return FALSE;
    m_arColWidths[(size_t)nCol] = nWidth;
    // As with row heights, the column table is marked stale before the scroll position is fitted
    // to it.
    m_bColPosDirty = true;
    MarkLayoutChanged();
    return TRUE;
}

// The fixed rows are the first ones, so the top of the first row behind them is also their total
// height. The same holds for the columns.
int CGridCtrl::GetFixedRowHeight() const { return RowTop(m_nFixedRows); }
int CGridCtrl::GetFixedColumnWidth() const { return ColLeft(m_nFixedCols); }
long CGridCtrl::GetVirtualHeight() const { return RowTop(m_nRows); }
long CGridCtrl::GetVirtualWidth() const { return ColLeft(m_nCols); }

// The client height less the header rows, which do not scroll. It is 0 when the headers fill the
// window or there is no window yet.
int CGridCtrl::VisibleNonFixedHeight() const {
    if (!m_hWnd) return 0;
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    return std::max(0, (int)(rc.bottom - rc.top) - GetFixedRowHeight());
}

int CGridCtrl::VisibleNonFixedWidth() const {
    if (!m_hWnd) return 0;
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    return std::max(0, (int)(rc.right - rc.left) - GetFixedColumnWidth());
}

// The largest scroll position: the first row (column) start from which the rest fits the view.
int CGridCtrl::MaxScroll(int nBar) const {
    // Counted from the first non-fixed row. Five rows of 20 make a total of 100; in a view of 50
    // the need is 50, and the first row start from there on is 60, so 60 is the largest position
    // and the view ends with some empty space.
    if (nBar == SB_VERT) {
        int base = RowTop(m_nFixedRows), total = RowTop(m_nRows) - base, view = VisibleNonFixedHeight();
        if (total <= view) return 0;
        int need = total - view;
        auto first = m_rowPos.begin() + m_nFixedRows, last = m_rowPos.begin() + m_nRows;
        auto it = std::lower_bound(first, last, base + need);
        return it == last ? total : *it - base;
    }
    // The calls to ColLeft refresh the column table before its iterators are taken further down.
    int base = ColLeft(m_nFixedCols), total = ColLeft(m_nCols) - base, view = VisibleNonFixedWidth();
    if (total <= view) return 0;
    int need = total - view;
    auto first = m_colPos.begin() + m_nFixedCols, last = m_colPos.begin() + m_nCols;
    auto it = std::lower_bound(first, last, base + need);
    return it == last ? total : *it - base;
}

// Clamps a position and moves it back to the start of the row (column) that holds it.
int CGridCtrl::SnapScroll(int nBar, int nPos) const {
    // With rows of 20 and a largest position of 60, a wish for 35 becomes 20 and one for 70
    // becomes 60. SetScrollPos32 passes through here, so a scrolled grid starts with a whole row
    // and column.
    nPos = std::max(0, std::min(nPos, MaxScroll(nBar)));
    if (nBar == SB_VERT) {
        int base = RowTop(m_nFixedRows);
        int r = RowAt(base + nPos);
        return r < m_nFixedRows ? 0 : RowTop(r) - base;
    }
    int base = ColLeft(m_nFixedCols);
    int c = ColAt(base + nPos);
    return c < m_nFixedCols ? 0 : ColLeft(c) - base;
}

// Gives window coordinates of the top-left corner. It fails for a cell outside the grid or
// scrolled away above or to the left, but not for one beyond the right or bottom edge;
// IsCellVisible tests that.
BOOL CGridCtrl::GetCellOrigin(int nRow, int nCol, LPPOINT p) {
    if (!IsValid(nRow, nCol) || !p) return FALSE;
    // Pending scroll bar work is settled first, because it can change the client area and with it
    // the scroll positions used below.
    FlushScrollBars();
    int x = ColLeft(nCol), y = RowTop(nRow);
    // Header columns stay in place, so the scroll position is taken off for the others only.
    if (nCol >= m_nFixedCols) {
        x -= m_nHScrollPos;
        if (x < GetFixedColumnWidth()) return FALSE;  // scrolled away to the left
    }
    if (nRow >= m_nFixedRows) {
        y -= m_nVScrollPos;
        if (y < GetFixedRowHeight()) return FALSE;  // scrolled away above
    }
    p->x = x;
    p->y = y;
    return TRUE;
}

BOOL CGridCtrl::GetCellRect(int nRow, int nCol, LPRECT pRect) {
    POINT o;
    if (!pRect || !GetCellOrigin(nRow, nCol, &o)) return FALSE;
    pRect->left = o.x;
    pRect->top = o.y;
    // The last pixel column and row belong to the grid lines and are left out. A column 80 wide at
    // x = 0 gives 0 to 79; RedrawCell adds the pixel back.
    pRect->right = o.x + GetColumnWidth(nCol) - 1;
    pRect->bottom = o.y + GetRowHeight(nRow) - 1;
    return TRUE;
}

BOOL CGridCtrl::GetTextRect(int nRow, int nCol, LPRECT pRect) {
    if (!GetCellRect(nRow, nCol, pRect)) return FALSE;
    CGridCellBase* pCell = GetCell(nRow, nCol);
    // Stored cells use their own margin. In virtual mode there is none to ask, so the default cell
    // for that place answers without a request to the owner.
    if (pCell) return pCell->GetTextRect(pRect);
    return GetDefaultCell(nRow < m_nFixedRows, nCol < m_nFixedCols)->GetTextRect(pRect);
}

// Row and column are found independently, so a point beside the cells can have one of them valid
// and the other -1. Callers test the pair with IsValid.
CCellID CGridCtrl::GetCellFromPt(CPoint point, BOOL bAllowFixedCellCheck) {
    FlushScrollBars();
    CCellID cell;
    int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    // A point over the headers is looked up as it is; behind them the scroll position is added.
    // With 20 pixels of header rows, rows of 20 and a scroll position of 40, y = 30 becomes 70 and
    // hits row 3.
    if (point.x >= 0) {
        if (point.x < fixedW)
            cell.col = ColAt(point.x);
        else {
            int c = ColAt(point.x + m_nHScrollPos);
            cell.col = c >= m_nFixedCols ? c : -1;
        }
    }
    if (point.y >= 0) {
        if (point.y < fixedH)
            cell.row = RowAt(point.y);
        else {
            int r = RowAt(point.y + m_nVScrollPos);
            cell.row = r >= m_nFixedRows ? r : -1;
        }
    }
    // With the flag off, a hit on a header counts as no cell at all.
    if (!bAllowFixedCellCheck && cell.IsValid() && IsCellFixed(cell.row, cell.col)) return CCellID();
    return cell;
}

// The first row and column shown behind the headers. A side that has only fixed rows or columns
// stays -1, so the result is then not valid as a cell.
CCellID CGridCtrl::GetTopleftNonFixedCell(BOOL) {
    FlushScrollBars();
    CCellID cell;
    if (m_nRows > m_nFixedRows) cell.row = RowAt(RowTop(m_nFixedRows) + m_nVScrollPos);
    if (m_nCols > m_nFixedCols) cell.col = ColAt(ColLeft(m_nFixedCols) + m_nHScrollPos);
    if (cell.row >= 0 && cell.row < m_nFixedRows) cell.row = -1;
    if (cell.col >= 0 && cell.col < m_nFixedCols) cell.col = -1;
    return cell;
}

CCellRange CGridCtrl::GetVisibleNonFixedCellRange(LPRECT pRect, BOOL bForce) {
    CCellID tl = GetTopleftNonFixedCell(bForce);
    if (!m_hWnd || !tl.IsValid()) return CCellRange();
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    // A row counts as soon as its top lies in the window, so one cut off at the bottom is
    // included. With 20 pixels of headers, rows of 30 and a client height of 100, three rows are
    // in the range.
    int y = GetFixedRowHeight(), maxRow = tl.row;
    for (int r = tl.row; r < m_nRows && y < rc.bottom; ++r) {
        y += GetRowHeight(r);
        maxRow = r;
    }
    int x = GetFixedColumnWidth(), maxCol = tl.col;
    for (int c = tl.col; c < m_nCols && x < rc.right; ++c) {
        x += GetColumnWidth(c);
        maxCol = c;
    }
    // The rectangle covers the whole cells of the range, so it may reach beyond the window on the
    // right and at the bottom.
    if (pRect) {
        pRect->left = GetFixedColumnWidth();
        pRect->top = GetFixedRowHeight();
        pRect->right = x;
        pRect->bottom = y;
    }
    return CCellRange(tl.row, tl.col, maxRow, maxCol);
}

CCellRange CGridCtrl::GetUnobstructedNonFixedCellRange(BOOL bForce) {
    CCellID tl = GetTopleftNonFixedCell(bForce);
    if (!m_hWnd || !tl.IsValid()) return CCellRange();
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    // Here a row has to fit completely: in the same window of 100 with 20 pixels of headers and
    // rows of 30 it is two rows. When not even the first one fits, the last row lies before the
    // first, which MoveFocusByKey handles by paging at least one row.
    int y = GetFixedRowHeight(), maxRow = tl.row - 1;
    for (int r = tl.row; r < m_nRows && y + GetRowHeight(r) <= rc.bottom; ++r) {
        y += GetRowHeight(r);
        maxRow = r;
    }
    int x = GetFixedColumnWidth(), maxCol = tl.col - 1;
    for (int c = tl.col; c < m_nCols && x + GetColumnWidth(c) <= rc.right; ++c) {
        x += GetColumnWidth(c);
        maxCol = c;
    }
    return CCellRange(tl.row, tl.col, maxRow, maxCol);
}

BOOL CGridCtrl::IsValid(const CCellRange& range) const {
    return range.IsValid() && range.GetMaxRow() < m_nRows && range.GetMaxCol() < m_nCols;
}

// A cell that is partly in view counts as visible. One scrolled away above or to the left already
// fails in GetCellRect.
BOOL CGridCtrl::IsCellVisible(int nRow, int nCol) {
    RECT cell, rc;
    if (!m_hWnd || !GetCellRect(nRow, nCol, &cell)) return FALSE;
    ::GetClientRect(m_hWnd, &rc);
    return cell.left < rc.right && cell.top < rc.bottom;
}

// Moves as little as it can: a row above the view becomes the top row, one below comes up just far
// enough to fit. Fixed rows and columns do not scroll, so their axis is left alone.
void CGridCtrl::EnsureVisible(int nRow, int nCol) {
    if (!IsValid(nRow, nCol) || !m_hWnd) return;
    FlushScrollBars();
    int v = m_nVScrollPos, h = m_nHScrollPos;
    if (nRow >= m_nFixedRows) {
        // Positions are relative to the first non-fixed row, the same measure as the scroll
        // position.
        int top = RowTop(nRow) - RowTop(m_nFixedRows), bottom = top + GetRowHeight(nRow);
        int view = VisibleNonFixedHeight();
        if (top < v)
            v = top;
        else if (bottom > v + view) {
            // The first row start from which the row fits (or the row itself when it cannot).
            int need = bottom - view, r = RowAt(RowTop(m_nFixedRows) + need);
            int start = r < 0 ? top : RowTop(r) - RowTop(m_nFixedRows);
            // With rows of 20 and a view of 50, the fifth row ends at 100, so 50 is needed. The
            // row there starts at 40, which is too little, so the next start, 60, is taken.
            if (start < need && r + 1 <= nRow) start = RowTop(r + 1) - RowTop(m_nFixedRows);
            // A row taller than the view could otherwise have its own top scrolled away.
            v = std::min(start, top);
        }
    }
    if (nCol >= m_nFixedCols) {
        int left = ColLeft(nCol) - ColLeft(m_nFixedCols), right = left + GetColumnWidth(nCol);
        int view = VisibleNonFixedWidth();
        if (left < h)
            h = left;
        else if (right > h + view) {
            // The same steps for the columns: the start of the column at the needed point, or the
            // next one when that falls short.
            int need = right - view, c = ColAt(ColLeft(m_nFixedCols) + need);
            int start = c < 0 ? left : ColLeft(c) - ColLeft(m_nFixedCols);
            if (start < need && c + 1 <= nCol) start = ColLeft(c + 1) - ColLeft(m_nFixedCols);
            h = std::min(start, left);
        }
    }
    if (v != m_nVScrollPos) SetScrollPos32(SB_VERT, v);
    if (h != m_nHScrollPos) SetScrollPos32(SB_HORZ, h);
}

// ---------------------------------------------------------------------------------------------
// Rows, columns and cells
// ---------------------------------------------------------------------------------------------
CGridDefaultCell* CGridCtrl::GetDefaultCell(BOOL bFixedRow, BOOL bFixedCol) const {
    // The defaults are members of the grid, so the pointers last as long as it does. A change made
    // through one of them reaches the cells that have no value of their own.
    CGridCtrl* self = const_cast<CGridCtrl*>(this);
    if (bFixedRow && bFixedCol) return &self->m_cellFixedRowColDef;
    if (bFixedRow) return &self->m_cellFixedRowDef;
    if (bFixedCol) return &self->m_cellFixedColDef;
    return &self->m_cellDefault;
}

// The runtime class set by SetDefaultCellType decides what is made. The caller owns the result,
// and only the position is used, so this also makes the loose scratch cells of virtual mode. Null
// comes back when the class cannot be created or is not a cell.
CGridCellBase* CGridCtrl::CreateCell(int nRow, int nCol) {
    if (!m_pRtcDefault) return nullptr;
    CObject* pObj = m_pRtcDefault->CreateObject();
    // The cast gives null for a wrong type as well as for no object; deleting a null pointer in
    // that branch does nothing.
    CGridCellBase* pCell = DYNAMIC_DOWNCAST(CGridCellBase, pObj);
    if (!pCell) {
        delete pObj;
        return nullptr;
    }
    pCell->SetGrid(this);
    pCell->SetCoords(nRow, nCol);
    DWORD bits = 0;
    if (nRow < m_nFixedRows) bits |= GVIS_FIXED | GVIS_FIXEDROW;
    if (nCol < m_nFixedCols) bits |= GVIS_FIXED | GVIS_FIXEDCOL;
    pCell->m_nState = bits;
    return pCell;
}

// The slot remains in its row as null, so the column indexes of the cells behind it still hold.
void CGridCtrl::DestroyCell(int nRow, int nCol) {
    if (m_bVirtualMode || !IsValid(nRow, nCol)) return;
    CGridCellBase*& p = m_RowData[(size_t)nRow][(size_t)nCol];
    delete p;
    p = nullptr;
}

// Virtual mode stores no cells, so the answer there is null, as it is for a position outside the
// grid. That makes the plain item setters built on this fail in virtual mode.
CGridCellBase* CGridCtrl::GetCell(int nRow, int nCol) const {
    if (m_bVirtualMode || !IsValid(nRow, nCol)) return nullptr;
    return m_RowData[(size_t)nRow][(size_t)nCol];
}

void CGridCtrl::UpdateFixedBits() {
    if (m_bVirtualMode) return;
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c) {
            // Only the header bits are worked out anew from the position; selection, focus and the
            // rest are kept. This is needed whenever the border between header and data cells
            // moves or rows shift across it.
            CGridCellBase* p = m_RowData[(size_t)r][(size_t)c];
            if (!p) continue;
            DWORD bits = 0;
            if (r < m_nFixedRows) bits |= GVIS_FIXED | GVIS_FIXEDROW;
            if (c < m_nFixedCols) bits |= GVIS_FIXED | GVIS_FIXEDCOL;
            p->m_nState = (p->m_nState & ~(DWORD)GVIS_FIXEDBITS) | bits;
        }
}

// After rows or columns went away: focus, selection and scroll positions back inside the grid.
void CGridCtrl::ClampAfterResize() {
    if (!IsValid(m_idCurrentCell)) m_idCurrentCell = CCellID();
    if (!IsValid(m_SelectionStartCell)) m_SelectionStartCell = CCellID();
    // Erasing hands back the next iterator, so the walk goes on without touching the removed
    // entry.
    for (auto it = m_SelectedCellMap.begin(); it != m_SelectedCellMap.end();)
        it = IsValid(*it) ? std::next(it) : m_SelectedCellMap.erase(it);
    if (!IsValid(m_idTipCell)) m_idTipCell = CCellID();
    MarkLayoutChanged();
}

// Sizes or counts changed: positions are clamped now, the scroll bars are set when next needed
// (a window that sets hundreds of row heights pays for the bars once).
void CGridCtrl::MarkLayoutChanged() {
    // Snapping needs the sizes and the view but no window, so the setters also work on a grid that
    // has not been created yet.
    m_nVScrollPos = SnapScroll(SB_VERT, m_nVScrollPos);
    m_nHScrollPos = SnapScroll(SB_HORZ, m_nHScrollPos);
    m_bScrollDirty = TRUE;
    if (m_hWnd) Invalidate(FALSE);
}

// The order matters: finish an edit, delete the cells that go, change the count, make the new
// cells, and clamp focus, selection and scrolling last against the final count.
BOOL CGridCtrl::SetRowCount(int nRows) {
    if (nRows < 0) return FALSE;
    if (nRows == m_nRows) return TRUE;
    // The cell being edited may be in a row that is about to be deleted, so the edit is finished
    // while it still exists.
    EndEditing();
    int old = m_nRows;
    if (nRows < old) {
        if (!m_bVirtualMode)
            for (int r = nRows; r < old; ++r)
                for (CGridCellBase* p : m_RowData[(size_t)r]) delete p;
        if (!m_bVirtualMode) m_RowData.resize((size_t)nRows);
    }
    m_arRowHeights.resize((size_t)nRows);
    m_nRows = nRows;
    // The fixed count may not exceed the row count, so shrinking below the headers takes some of
    // them along.
    if (m_nFixedRows > nRows) m_nFixedRows = nRows;
    // Runs only when the grid grows. In virtual mode a new row gets a height but no cells.
    for (int r = old; r < nRows; ++r) {
        m_arRowHeights[(size_t)r] = GetDefaultCell(r < m_nFixedRows, FALSE)->GetHeight();
        if (m_bVirtualMode) continue;
        m_RowData.emplace_back((size_t)m_nCols, nullptr);
        for (int c = 0; c < m_nCols; ++c) m_RowData[(size_t)r][(size_t)c] = CreateCell(r, c);
    }
    m_bRowPosDirty = true;
    ClampAfterResize();
    return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int nCols) {
    if (nCols < 0) return FALSE;
    if (nCols == m_nCols) return TRUE;
    EndEditing();
    int old = m_nCols;
    // Serves both directions: when columns go, the loop deletes their cells; when columns come, it
    // does nothing and the resize adds null slots that are filled further down.
    if (!m_bVirtualMode)
        for (int r = 0; r < m_nRows; ++r) {
            std::vector<CGridCellBase*>& row = m_RowData[(size_t)r];
            for (int c = nCols; c < old; ++c) delete row[(size_t)c];
            row.resize((size_t)nCols, nullptr);
        }
    m_arColWidths.resize((size_t)nCols);
    m_nCols = nCols;
    if (m_nFixedCols > nCols) m_nFixedCols = nCols;
    for (int c = old; c < nCols; ++c) {
        m_arColWidths[(size_t)c] = GetDefaultCell(FALSE, c < m_nFixedCols)->GetWidth();
        if (!m_bVirtualMode)
            for (int r = 0; r < m_nRows; ++r) m_RowData[(size_t)r][(size_t)c] = CreateCell(r, c);
    }
    // Has to come before the clamping, which reads the column positions.
    m_bColPosDirty = true;
    ClampAfterResize();
    return TRUE;
}

// Asking for more fixed rows than there are adds the missing rows first. Existing cells are kept
// and only get new header bits.
BOOL CGridCtrl::SetFixedRowCount(int nFixedRows) {
    if (nFixedRows < 0) return FALSE;
    if (nFixedRows > m_nRows && !SetRowCount(nFixedRows)) return FALSE;
    m_nFixedRows = nFixedRows;
    UpdateFixedBits();
    // Scroll positions count from the first non-fixed row, whose place has just changed, so the
    // old value no longer fits.
    m_nVScrollPos = 0;
    m_bRowPosDirty = true;
    ClampAfterResize();
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int nFixedCols) {
    if (nFixedCols < 0) return FALSE;
    if (nFixedCols > m_nCols && !SetColumnCount(nFixedCols)) return FALSE;
    m_nFixedCols = nFixedCols;
    UpdateFixedBits();
    // The horizontal position starts over for the same reason: its zero point has moved.
    m_nHScrollPos = 0;
    m_bColPosDirty = true;
    ClampAfterResize();
    return TRUE;
}

// Heights are copied from the defaults when a row is made, so this affects rows added later, not
// those already there.
void CGridCtrl::SetDefCellHeight(int nHeight) {
    CGridDefaultCell* all[] = {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef};
    for (CGridDefaultCell* p : all) p->SetHeight(nHeight);
}

void CGridCtrl::SetDefCellWidth(int nWidth) {
    CGridDefaultCell* all[] = {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef};
    for (CGridDefaultCell* p : all) p->SetWidth(nWidth);
}

void CGridCtrl::SetDefCellMargin(int nMargin) {
    CGridDefaultCell* all[] = {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef};
    for (CGridDefaultCell* p : all) p->SetMargin((UINT)nMargin);
}

int CGridCtrl::GetDefCellHeight() const { return m_cellDefault.GetHeight(); }
int CGridCtrl::GetDefCellWidth() const { return m_cellDefault.GetWidth(); }

// A row number outside the grid, such as -1, appends at the end. The result is the index really
// used.
int CGridCtrl::InsertRow(LPCSTR strHeading, int nRow) {
    if (nRow < 0 || nRow >= m_nRows) nRow = m_nRows;
    EndEditing();
    // A heading needs a cell to stand in, so a grid without columns gets one.
    if (m_nCols == 0) SetColumnCount(1);
    m_arRowHeights.insert(m_arRowHeights.begin() + nRow, GetDefaultCell(nRow < m_nFixedRows, FALSE)->GetHeight());
    ++m_nRows;
    if (!m_bVirtualMode) {
        // The slots go in as null first and are then filled; only the pointers of the rows behind
        // them move.
        m_RowData.insert(m_RowData.begin() + nRow, std::vector<CGridCellBase*>((size_t)m_nCols, nullptr));
        for (int c = 0; c < m_nCols; ++c) m_RowData[(size_t)nRow][(size_t)c] = CreateCell(nRow, c);
        if (strHeading) m_RowData[(size_t)nRow][0]->SetText(strHeading);
    }
    // Selection and focus below the new row move down with their rows.
    std::set<CCellID> moved;
    // The entries of a set cannot be changed in place without breaking its order, so a new set is
    // built. After an insert at row 3, a selected cell in row 5 is listed in row 6.
    for (const CCellID& id : m_SelectedCellMap) moved.insert(CCellID(id.row >= nRow ? id.row + 1 : id.row, id.col));
    m_SelectedCellMap.swap(moved);
    if (m_idCurrentCell.row >= nRow) ++m_idCurrentCell.row;
    m_bRowPosDirty = true;
    UpdateFixedBits();
    ClampAfterResize();
    return nRow;
}

BOOL CGridCtrl::DeleteRow(int nRow) {
    if (nRow < 0 || nRow >= m_nRows) return FALSE;
    EndEditing();
    if (!m_bVirtualMode) {
        for (CGridCellBase* p : m_RowData[(size_t)nRow]) delete p;
        m_RowData.erase(m_RowData.begin() + nRow);
    }
    m_arRowHeights.erase(m_arRowHeights.begin() + nRow);
    --m_nRows;
    // Deleting a header row leaves one header row less, instead of turning the first data row into
    // a header.
    if (nRow < m_nFixedRows) --m_nFixedRows;
    std::set<CCellID> moved;
    // Cells of the deleted row leave the selection and those below move up: after row 3 goes, row
    // 5 becomes row 4.
    for (const CCellID& id : m_SelectedCellMap)
        if (id.row != nRow) moved.insert(CCellID(id.row > nRow ? id.row - 1 : id.row, id.col));
    m_SelectedCellMap.swap(moved);
    // Focus on the deleted row is cleared rather than passed to a neighbour; focus further down
    // moves up with its row.
    if (m_idCurrentCell.row == nRow)
        m_idCurrentCell = CCellID();
    else if (m_idCurrentCell.row > nRow)
        --m_idCurrentCell.row;
    m_bRowPosDirty = true;
    UpdateFixedBits();
    m_nVScrollPos = SnapScroll(SB_VERT, m_nVScrollPos);
    ClampAfterResize();
    return TRUE;
}

// Clears columns and header counts too, not just the data. To keep the headers use
// DeleteNonFixedRows.
BOOL CGridCtrl::DeleteAllItems() {
    EndEditing();
    // The selection is dropped while the cells still exist, because clearing it touches the state
    // of the cells and works out where to redraw them.
    ResetSelectedRange();
    for (auto& row : m_RowData)
        for (CGridCellBase* p : row) delete p;
    m_RowData.clear();
    m_arRowHeights.clear();
    m_arColWidths.clear();
    m_nRows = m_nCols = m_nFixedRows = m_nFixedCols = 0;
    m_nVScrollPos = m_nHScrollPos = 0;
    m_idCurrentCell = m_SelectionStartCell = m_idTipCell = CCellID();
    m_bRowPosDirty = m_bColPosDirty = true;
    ClampAfterResize();
    return TRUE;
}

BOOL CGridCtrl::DeleteNonFixedRows() { return SetRowCount(m_nFixedRows); }

// Replaces one cell by a new one of another class and carries its contents over by assignment.
// Pointers to the old cell are dead afterwards.
BOOL CGridCtrl::SetCellType(int nRow, int nCol, CRuntimeClass* pRuntimeClass) {
    if (m_bVirtualMode || !IsValid(nRow, nCol) || !pRuntimeClass ||
        !pRuntimeClass->IsDerivedFrom(RUNTIME_CLASS(CGridCellBase)))
        return FALSE;
    CGridCellBase*& slot = m_RowData[(size_t)nRow][(size_t)nCol];
    // An open editor belongs to the old cell, so it is closed before that cell is deleted.
    if (slot && slot->IsEditing()) EndEditing();
    CObject* pObj = pRuntimeClass->CreateObject();
    CGridCellBase* pNew = DYNAMIC_DOWNCAST(CGridCellBase, pObj);
    if (!pNew) {
        // The slot still holds the old cell here, so a failure leaves the grid as it was.
        delete pObj;
        return FALSE;
    }
    pNew->SetGrid(this);
    pNew->SetCoords(nRow, nCol);
    pNew->m_nState = slot ? (slot->m_nState & GVIS_FIXEDBITS) : 0;
    if (slot) *pNew = *slot;
    delete slot;
    slot = pNew;
    return TRUE;
}

BOOL CGridCtrl::SetDefaultCellType(CRuntimeClass* pRuntimeClass) {
    if (!pRuntimeClass || !pRuntimeClass->IsDerivedFrom(RUNTIME_CLASS(CGridCellBase))) return FALSE;
    // Cells that exist already keep their class. The scratch cells of virtual mode are dropped and
    // made in the new class when next needed.
    m_pRtcDefault = pRuntimeClass;
    delete m_pVirtualCell;
    delete m_pVirtualEditCell;
    m_pVirtualCell = m_pVirtualEditCell = nullptr;
    return TRUE;
}

void CGridCtrl::SetVirtualMode(BOOL bVirtual) {
    // The negations reduce both values to true or false, so two different non-zero values count as
    // the same mode.
    if (!bVirtual == !m_bVirtualMode) return;
    // Switching drops every cell object; the counts and sizes stay.
    EndEditing();
    for (auto& row : m_RowData)
        for (CGridCellBase* p : row) delete p;
    m_RowData.clear();
    m_bVirtualMode = bVirtual;
    if (!m_bVirtualMode) {
        m_RowData.assign((size_t)m_nRows, std::vector<CGridCellBase*>((size_t)m_nCols, nullptr));
        for (int r = 0; r < m_nRows; ++r)
            for (int c = 0; c < m_nCols; ++c) m_RowData[(size_t)r][(size_t)c] = CreateCell(r, c);
        // The selected set outlives the switch, so its bits are written into the newly made cells
        // to keep both records alike.
        for (const CCellID& id : m_SelectedCellMap) m_RowData[(size_t)id.row][(size_t)id.col]->m_nState |= GVIS_SELECTED;
    }
    if (m_hWnd) Invalidate(FALSE);
}

// The scratch cell of virtual mode, filled for (row, col) from the owner's answer.
CGridCellBase* CGridCtrl::VirtualCell(int nRow, int nCol, CGridCellBase* pCell) {
    if (!pCell) return nullptr;
    // The same object serves one cell after another, so the last one's contents are cleared before
    // the new coordinates and state go in.
    pCell->Reset();
    pCell->SetCoords(nRow, nCol);
    DWORD state = 0;
    if (nRow < m_nFixedRows) state |= GVIS_FIXED | GVIS_FIXEDROW;
    if (nCol < m_nFixedCols) state |= GVIS_FIXED | GVIS_FIXEDCOL;
    if (m_SelectedCellMap.count(CCellID(nRow, nCol))) state |= GVIS_SELECTED;
    if (m_idCurrentCell == CCellID(nRow, nCol)) state |= GVIS_FOCUSED;
    pCell->m_nState = state;
    // The request starts out with the default format, font and margin, so the owner needs to
    // change only what differs.
    CGridDefaultCell* pDefault = GetDefaultCell(nRow < m_nFixedRows, nCol < m_nFixedCols);
    GV_DISPINFO di;
    di.hdr.hwndFrom = m_hWnd;
    di.hdr.idFrom = m_hWnd ? (UINT_PTR)::GetDlgCtrlID(m_hWnd) : 0;
    di.hdr.code = GVN_GETDISPINFO;
    di.item.row = nRow;
    di.item.col = nCol;
    di.item.mask = GVIF_ALL;
    di.item.nState = state;
    di.item.nFormat = pDefault->GetFormat();
    di.item.lfFont = *pDefault->GetFont();
    di.item.nMargin = pDefault->GetMargin();
    SendDisplayRequestToParent(&di);
    pCell->SetText(di.item.strText);
    pCell->SetImage(di.item.iImage);
    pCell->SetData(di.item.lParam);
    // The owner may alter other state bits, but the header bits come from the position and are put
    // back.
    pCell->m_nState = (di.item.nState & ~(DWORD)GVIS_FIXEDBITS) | (state & GVIS_FIXEDBITS);
    // Values equal to the default are not stored, so the cell goes on inheriting them; an equal
    // font also saves a look into the font cache.
    if (di.item.nFormat != pDefault->GetFormat()) pCell->SetFormat(di.item.nFormat);
    pCell->SetTextClr(di.item.crFgClr);
    pCell->SetBackClr(di.item.crBkClr);
    if (di.item.nMargin != pDefault->GetMargin()) pCell->SetMargin(di.item.nMargin);
    if (!SameFont(di.item.lfFont, *pDefault->GetFont())) pCell->SetFont(&di.item.lfFont);
    return pCell;
}

// TRUE means that the request was delivered, not that the owner filled anything in. Without a
// window or a parent nobody can be asked.
BOOL CGridCtrl::SendDisplayRequestToParent(GV_DISPINFO* pDisplayInfo) {
    LRESULT result = 0;
    // The grid's own map first (a derived grid answers for itself), then the parent's.
    if (ReflectChildNotify(WM_NOTIFY, pDisplayInfo->hdr.idFrom, (LPARAM)pDisplayInfo, &result)) return TRUE;
    HWND hParent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!hParent) return FALSE;
    ::SendMessageA(hParent, WM_NOTIFY, pDisplayInfo->hdr.idFrom, (LPARAM)pDisplayInfo);
    return TRUE;
}

// Hands back the parent's answer, or 0 without a parent. OnEditCell takes a negative answer as a
// refusal to edit, so a missing parent permits it.
LRESULT CGridCtrl::SendMessageToParent(int nRow, int nCol, int nMessage) {
    if (!m_hWnd) return 0;
    HWND hParent = ::GetParent(m_hWnd);
    if (!hParent) return 0;
    NM_GRIDVIEW nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
    nm.hdr.code = (UINT)nMessage;
    nm.iRow = nRow;
    nm.iColumn = nCol;
    return ::SendMessageA(hParent, WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
}

// ---------------------------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------------------------
BOOL CGridCtrl::SetItem(const GV_ITEM* pItem) {
    // The mask says which fields count; the others of the cell stay untouched. Virtual mode fails
    // here, since there is no cell to write to.
    if (!pItem) return FALSE;
    CGridCellBase* p = GetCell(pItem->row, pItem->col);
    if (!p) return FALSE;
    if (pItem->mask & GVIF_TEXT) p->SetText(pItem->strText);
    if (pItem->mask & GVIF_PARAM) p->SetData(pItem->lParam);
    if (pItem->mask & GVIF_IMAGE) p->SetImage(pItem->iImage);
    // The state takes the longer way through SetItemState so that the grid's selected set is
    // updated along with the cell.
    if (pItem->mask & GVIF_STATE) SetItemState(pItem->row, pItem->col, pItem->nState);
    if (pItem->mask & GVIF_FORMAT) p->SetFormat(pItem->nFormat);
    if (pItem->mask & GVIF_BKCLR) p->SetBackClr(pItem->crBkClr);
    if (pItem->mask & GVIF_FGCLR) p->SetTextClr(pItem->crFgClr);
    if (pItem->mask & GVIF_FONT) p->SetFont(&pItem->lfFont);
    if (pItem->mask & GVIF_MARGIN) p->SetMargin(pItem->nMargin);
    return TRUE;
}

BOOL CGridCtrl::GetItem(GV_ITEM* pItem) {
    if (!pItem || !IsValid(pItem->row, pItem->col)) return FALSE;
    // In virtual mode a cell of its own: GetItem may be called while the paint's scratch cell draws.
    std::unique_ptr<CGridCellBase> asked(m_bVirtualMode ? CreateCell(pItem->row, pItem->col) : nullptr);
    // In virtual mode the cell dies when this method returns, so the fields are copied into the
    // item and no pointer into the cell is handed out.
    CGridCellBase* p = m_bVirtualMode ? VirtualCell(pItem->row, pItem->col, asked.get()) : GetCell(pItem->row, pItem->col);
    if (!p) return FALSE;
    if (pItem->mask & GVIF_TEXT) pItem->strText = p->GetText();
    if (pItem->mask & GVIF_PARAM) pItem->lParam = p->GetData();
    if (pItem->mask & GVIF_IMAGE) pItem->iImage = p->GetImage();
    if (pItem->mask & GVIF_STATE) pItem->nState = p->GetState();
    if (pItem->mask & GVIF_FORMAT) pItem->nFormat = p->GetFormat();
    if (pItem->mask & GVIF_BKCLR) pItem->crBkClr = p->GetBackClr();
    if (pItem->mask & GVIF_FGCLR) pItem->crFgClr = p->GetTextClr();
    if ((pItem->mask & GVIF_FONT) && p->GetFont()) pItem->lfFont = *p->GetFont();
    if (pItem->mask & GVIF_MARGIN) pItem->nMargin = p->GetMargin();
    return TRUE;
}

// Changes the stored text and asks for no redraw here. OnEndEditCell, for one, follows it with its
// own RedrawCell.
BOOL CGridCtrl::SetItemText(int nRow, int nCol, LPCSTR str) {
    CGridCellBase* p = GetCell(nRow, nCol);
    if (!p) return FALSE;
    p->SetText(str);
    return TRUE;
}

CString CGridCtrl::GetItemText(int nRow, int nCol) {
    if (!IsValid(nRow, nCol)) return CString();
    // Goes through GetItem with just the text in the mask. The owner still gets a full request,
    // since VirtualCell asks for everything.
    if (m_bVirtualMode) {
        GV_ITEM item;
        item.row = nRow;
        item.col = nCol;
        item.mask = GVIF_TEXT;
        GetItem(&item);
        return item.strText;
    }
    CGridCellBase* p = GetCell(nRow, nCol);
    return p ? CString(p->GetText()) : CString();
}

BOOL CGridCtrl::SetItemData(int nRow, int nCol, LPARAM lParam) {
    CGridCellBase* p = GetCell(nRow, nCol);
    if (!p) return FALSE;
    p->SetData(lParam);
    return TRUE;
}

LPARAM CGridCtrl::GetItemData(int nRow, int nCol) const {
    CGridCellBase* p = GetCell(nRow, nCol);
    return p ? p->GetData() : 0;
}

// Selection is recorded twice, in the grid's set and in the cell's state bit, and this keeps the
// two together. In virtual mode the set is the only record. Neither a range check nor a redraw
// happens here; both are left to the caller.
void CGridCtrl::SetCellSelected(int nRow, int nCol, BOOL bSelect) {
    CCellID id(nRow, nCol);
    if (bSelect)
        m_SelectedCellMap.insert(id);
    else
        m_SelectedCellMap.erase(id);
    CGridCellBase* p = GetCell(nRow, nCol);
    if (p) {
        if (bSelect)
            p->m_nState |= GVIS_SELECTED;
        else
            p->m_nState &= ~(DWORD)GVIS_SELECTED;
    }
}

BOOL CGridCtrl::SetItemState(int nRow, int nCol, UINT state) {
    if (!IsValid(nRow, nCol)) return FALSE;
    CGridCellBase* p = GetCell(nRow, nCol);
    if (m_bVirtualMode) {
        // Virtual cells keep no state; selection and focus are the grid's.
        SetCellSelected(nRow, nCol, (state & GVIS_SELECTED) != 0);
        return TRUE;
    }
    if (!p) return FALSE;
    p->SetState(state);
    // The selected set follows the cell.
    if (state & GVIS_SELECTED)
        m_SelectedCellMap.insert(CCellID(nRow, nCol));
    else
        m_SelectedCellMap.erase(CCellID(nRow, nCol));
    return TRUE;
}

UINT CGridCtrl::GetItemState(int nRow, int nCol) const {
    if (!IsValid(nRow, nCol)) return 0;
    // Without stored cells the state is put together from what the grid itself knows: position,
    // selected set and focus. The owner is not asked.
    if (m_bVirtualMode) {
        UINT s = 0;
        if (nRow < m_nFixedRows) s |= GVIS_FIXED | GVIS_FIXEDROW;
        if (nCol < m_nFixedCols) s |= GVIS_FIXED | GVIS_FIXEDCOL;
        if (m_SelectedCellMap.count(CCellID(nRow, nCol))) s |= GVIS_SELECTED;
        if (m_idCurrentCell == CCellID(nRow, nCol)) s |= GVIS_FOCUSED;
        return s;
    }
    CGridCellBase* p = GetCell(nRow, nCol);
    return p ? (UINT)p->GetState() : 0;
}

BOOL CGridCtrl::SetItemFormat(int nRow, int nCol, UINT nFormat) {
    CGridCellBase* p = GetCell(nRow, nCol);
    if (!p) return FALSE;
    p->SetFormat(nFormat);
    return TRUE;
}

UINT CGridCtrl::GetItemFormat(int nRow, int nCol) const {
    CGridCellBase* p = GetCell(nRow, nCol);
    return p ? (UINT)p->GetFormat() : 0;
}

BOOL CGridCtrl::SetItemBkColour(int nRow, int nCol, COLORREF cr) {
    CGridCellBase* p = GetCell(nRow, nCol);
    if (!p) return FALSE;
    p->SetBackClr(cr);
    return TRUE;
}

// CLR_DEFAULT stands both for a missing cell and for one that inherits its colour, so it is not a
// colour to draw with.
COLORREF CGridCtrl::GetItemBkColour(int nRow, int nCol) const {
    CGridCellBase* p = GetCell(nRow, nCol);
    return p ? p->GetBackClr() : CLR_DEFAULT;
}

BOOL CGridCtrl::SetItemFgColour(int nRow, int nCol, COLORREF cr) {
    CGridCellBase* p = GetCell(nRow, nCol);
    if (!p) return FALSE;
    p->SetTextClr(cr);
    return TRUE;
}

COLORREF CGridCtrl::GetItemFgColour(int nRow, int nCol) const {
    CGridCellBase* p = GetCell(nRow, nCol);
    return p ? p->GetTextClr() : CLR_DEFAULT;
}

// Null takes a cell of the ordinary kind back to the default font.
BOOL CGridCtrl::SetItemFont(int nRow, int nCol, const LOGFONTA* lf) {
    CGridCellBase* p = GetCell(nRow, nCol);
    if (!p) return FALSE;
    p->SetFont(lf);
    return TRUE;
}

const LOGFONTA* CGridCtrl::GetItemFont(int nRow, int nCol) {
    CGridCellBase* p = GetCell(nRow, nCol);
    if (p) return p->GetFont();
    // In virtual mode this is the default font of the place; a font the owner would supply for the
    // cell is seen through GetItem.
    return IsValid(nRow, nCol) ? GetDefaultCell(nRow < m_nFixedRows, nCol < m_nFixedCols)->GetFont() : nullptr;
}

BOOL CGridCtrl::IsItemEditing(int nRow, int nCol) {
    CGridCellBase* p = EditingCell(nRow, nCol);
    return p && p->IsEditing();
}

BOOL CGridCtrl::IsCellEditable(int nRow, int nCol) const {
    // Header cells cannot be edited, whatever their own state says, and the switch for the whole
    // grid comes before both.
    if (!m_bEditable || !IsValid(nRow, nCol) || IsCellFixed(nRow, nCol)) return FALSE;
    return (GetItemState(nRow, nCol) & GVIS_READONLY) == 0;
}

BOOL CGridCtrl::IsCellSelected(int nRow, int nCol) const { return m_SelectedCellMap.count(CCellID(nRow, nCol)) != 0; }

// Looks for an equal description before making a font, so a thousand cells in the same bold face
// share one GDI font. Entries stay until the grid is destroyed, which keeps the pointers handed
// out valid that long.
CFont* CGridCtrl::GetCachedFont(const LOGFONTA* plf) {
    if (!plf) return m_cellDefault.GetFontObject();
    for (CachedFont& f : m_fontCache)
        if (SameFont(f.lf, *plf)) return f.pFont;
    CFont* pFont = new CFont;
    pFont->CreateFontIndirect(plf);
    m_fontCache.push_back({*plf, pFont});
    return pFont;
}

// Marks the area for the next paint instead of drawing at once. FALSE means the cell has no place
// on screen, for example because it is scrolled away above.
BOOL CGridCtrl::RedrawCell(int nRow, int nCol, CDC*) {
    RECT rc, client;
    if (!m_hWnd || !GetCellRect(nRow, nCol, &rc)) return FALSE;
    // GetCellRect leaves out the grid line's pixels; they are added so that the lines are drawn
    // again too.
    ++rc.right;
    ++rc.bottom;
    // A cell below or right of the view is drawn when it comes into view; asking the window
    // system to invalidate nothing costs a round trip under Wine.
    ::GetClientRect(m_hWnd, &client);
    if (rc.top >= client.bottom || rc.left >= client.right) return TRUE;
    ::InvalidateRect(m_hWnd, &rc, FALSE);
    return TRUE;
}

BOOL CGridCtrl::RedrawRow(int nRow) {
    if (!m_hWnd || nRow < 0 || nRow >= m_nRows) return FALSE;
    FlushScrollBars();
    int y = RowTop(nRow);
    if (nRow >= m_nFixedRows) {
        y -= m_nVScrollPos;
        if (y < GetFixedRowHeight()) return FALSE;  // scrolled away above
    }
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The full client width is taken, headers included. The height contains the row's own grid
    // line, since the row height covers it.
    RECT rc = {client.left, y, client.right, y + GetRowHeight(nRow)};
    ::InvalidateRect(m_hWnd, &rc, FALSE);
    return TRUE;
}

BOOL CGridCtrl::RedrawColumn(int nCol) {
    if (!m_hWnd || nCol < 0 || nCol >= m_nCols) return FALSE;
    FlushScrollBars();
    int x = ColLeft(nCol);
    if (nCol >= m_nFixedCols) {
        x -= m_nHScrollPos;
        if (x < GetFixedColumnWidth()) return FALSE;  // scrolled away to the left
    }
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The strip runs over the full client height, so the column's header is redrawn with it.
    RECT rc = {x, client.top, x + GetColumnWidth(nCol), client.bottom};
    ::InvalidateRect(m_hWnd, &rc, FALSE);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Modes and selection
// ---------------------------------------------------------------------------------------------
void CGridCtrl::EnableSelection(BOOL bEnable) {
    if (!bEnable) ResetSelectedRange();
    m_bEnableSelection = bEnable;
}

void CGridCtrl::SetGridLines(int nWhichLines) {
    m_nGridLines = nWhichLines & GVL_BOTH;
    if (m_hWnd) Invalidate(FALSE);
}

void CGridCtrl::SetGridLineColor(COLORREF clr) {
    // Without a pen the method goes on even for the same colour. The new pen is made by DrawGrid
    // when lines are next drawn, so nothing is created for a grid that shows none.
    if (clr == m_crGridLineColour && m_hLinePen) return;
    m_crGridLineColour = clr;
    if (m_hLinePen) ::DeleteObject(m_hLinePen);
    m_hLinePen = nullptr;
}

// The smallest rectangle around the selected cells, which may contain cells that are not selected:
// (2,1) and (5,3) give rows 2 to 5 and columns 1 to 3.
CCellRange CGridCtrl::GetSelectedCellRange() const {
    if (m_SelectedCellMap.empty()) return CCellRange();
    int minR = INT_MAX, minC = INT_MAX, maxR = -1, maxC = -1;
    for (const CCellID& id : m_SelectedCellMap) {
        minR = std::min(minR, id.row), maxR = std::max(maxR, id.row);
        minC = std::min(minC, id.col), maxC = std::max(maxC, id.col);
    }
    return CCellRange(minR, minC, maxR, maxC);
}

void CGridCtrl::ResetSelectedRange() {
    std::set<CCellID> old;
    // The set is emptied in one step, and the loop then works on the old contents to clear the
    // bits and mark the places for redrawing.
    old.swap(m_SelectedCellMap);
    for (const CCellID& id : old) {
        CGridCellBase* p = GetCell(id.row, id.col);
        if (p) p->m_nState &= ~(DWORD)GVIS_SELECTED;
        RedrawCell(id.row, id.col);
    }
}

// The old selection goes in every case, even when the range is invalid or selecting is switched
// off.
void CGridCtrl::SetSelectedRange(const CCellRange& range, BOOL bForceRepaint, BOOL bSelectCells) {
    ResetSelectedRange();
    if (!m_bEnableSelection || !bSelectCells || !IsValid(range)) return;
    for (int r = range.GetMinRow(); r <= range.GetMaxRow(); ++r)
        for (int c = range.GetMinCol(); c <= range.GetMaxCol(); ++c) {
            SetCellSelected(r, c, TRUE);
            // Either the cells are marked one by one for a later paint, or with the force flag the
            // whole window is marked once and painted immediately.
            if (!bForceRepaint) RedrawCell(r, c);
        }
    if (bForceRepaint && m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

// Selects the cells between two cells as the selection mode says (whole rows, whole columns or a
// block), replacing the old selection unless bAdd.
void CGridCtrl::SelectCells(CCellID from, CCellID to, BOOL bAdd) {
    // The two cells may come in any order: (2,3) and (5,1) give rows 2 to 5 and columns 1 to 3
    // before the mode is applied.
    if (!m_bEnableSelection || !IsValid(from) || !IsValid(to)) return;
    int minR = std::min(from.row, to.row), maxR = std::max(from.row, to.row);
    int minC = std::min(from.col, to.col), maxC = std::max(from.col, to.col);
    BOOL bRows = m_bListMode || m_bSingleRowSelection;
    // With single row selection the row of the target cell counts and the start cell is left out.
    // Row modes win over the single column mode tested below.
    if (m_bSingleRowSelection) minR = maxR = to.row;
    if (bRows) minC = m_nFixedCols, maxC = m_nCols - 1;
    if (m_bSingleColSelection && !bRows) {
        minC = maxC = to.col;
        minR = m_nFixedRows, maxR = m_nRows - 1;
    }
    if (!bAdd) ResetSelectedRange();
    // The lower bounds keep headers out of the selection even when one of the corner cells is a
    // header.
    for (int r = std::max(minR, m_nFixedRows); r <= maxR; ++r)
        for (int c = std::max(minC, m_nFixedCols); c <= maxC; ++c) {
            SetCellSelected(r, c, TRUE);
            RedrawCell(r, c);
        }
    // The parent gets one notice per call, after the whole block is in place, so a handler that
    // reads the selection sees the final state.
    SendMessageToParent(to.row, to.col, (int)GVN_SELCHANGED);
}

// Moves the focus mark without touching the selection or the scroll position, and returns the
// previous cell. An invalid position clears the focus.
CCellID CGridCtrl::SetFocusCell(CCellID cell) {
    CCellID old = m_idCurrentCell;
    if (cell == old) return old;
    if (IsValid(old)) {
        CGridCellBase* p = GetCell(old.row, old.col);
        if (p) p->m_nState &= ~(DWORD)GVIS_FOCUSED;
        RedrawCell(old);
        // Headers show the focus row and column by a sunken edge, so those of the old position
        // must be redrawn to lose it, as those of the new one are to gain it.
        if (m_bTrackFocusCell) {
            for (int c = 0; c < m_nFixedCols; ++c) RedrawCell(old.row, c);
            for (int r = 0; r < m_nFixedRows; ++r) RedrawCell(r, old.col);
        }
    }
    m_idCurrentCell = IsValid(cell) ? cell : CCellID();
    if (IsValid(m_idCurrentCell)) {
        CGridCellBase* p = GetCell(cell.row, cell.col);
        if (p) p->m_nState |= GVIS_FOCUSED;
        RedrawCell(cell);
        if (m_bTrackFocusCell) {
            for (int c = 0; c < m_nFixedCols; ++c) RedrawCell(cell.row, c);
            for (int r = 0; r < m_nFixedRows; ++r) RedrawCell(r, cell.col);
        }
    }
    return old;
}

// Sorts the data rows by the text of one column, headers excluded. Virtual mode is refused because
// the rows belong to the owner there.
BOOL CGridCtrl::SortItems(int nCol, BOOL bAscending) {
    if (m_bVirtualMode || nCol < 0 || nCol >= m_nCols) return FALSE;
    EndEditing();
    m_nSortColumn = nCol;
    m_bAscending = bAscending;
    int first = m_nFixedRows, n = m_nRows - first;
    // With one row or none there is nothing to move, but the column and direction are already
    // noted, so the header has to be redrawn for its triangle.
    if (n <= 1) {
        if (m_hWnd) Invalidate(FALSE);
        return TRUE;
    }
    // Entry i will name the old row that belongs at place i. Sorting these numbers leaves the rows
    // themselves alone until the order is known.
    std::vector<int> order((size_t)n);
    for (int i = 0; i < n; ++i) order[(size_t)i] = first + i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        LPCSTR ta = m_RowData[(size_t)a][(size_t)nCol]->GetText(), tb = m_RowData[(size_t)b][(size_t)nCol]->GetText();
        // The comparison goes byte by byte, so "10" comes before "9". Equal texts keep their
        // earlier order in both directions, because descending uses its own strict test instead of
        // reversing the result.
        int cmp = strcmp(ta ? ta : "", tb ? tb : "");
        return bAscending ? cmp < 0 : cmp > 0;
    });
    std::vector<std::vector<CGridCellBase*>> rows((size_t)n);
    std::vector<int> heights((size_t)n);
    std::vector<int> newRowOf((size_t)m_nRows);
    for (int r = 0; r < first; ++r) newRowOf[(size_t)r] = r;
    for (int i = 0; i < n; ++i) {
        int src = order[(size_t)i];
        // Whole row vectors are swapped, so the cell objects stay where they are in memory and
        // only change rows.
        rows[(size_t)i].swap(m_RowData[(size_t)src]);
        heights[(size_t)i] = m_arRowHeights[(size_t)src];
        // This is the reverse of the order list. With one header row and the texts c, a, b in rows
        // 1 to 3, the order is 2, 3, 1, and old row 1 maps to new row 3.
        newRowOf[(size_t)src] = first + i;
    }
    for (int i = 0; i < n; ++i) {
        m_RowData[(size_t)(first + i)].swap(rows[(size_t)i]);
        m_arRowHeights[(size_t)(first + i)] = heights[(size_t)i];
        // A cell keeps its own coordinates, so they have to be set again for its new row.
        for (int c = 0; c < m_nCols; ++c) m_RowData[(size_t)(first + i)][(size_t)c]->SetCoords(first + i, c);
    }
    // Selection and focus stay with their rows.
    std::set<CCellID> moved;
    for (const CCellID& id : m_SelectedCellMap) moved.insert(CCellID(newRowOf[(size_t)id.row], id.col));
    m_SelectedCellMap.swap(moved);
    if (IsValid(m_idCurrentCell)) m_idCurrentCell.row = newRowOf[(size_t)m_idCurrentCell.row];
    if (IsValid(m_SelectionStartCell)) m_SelectionStartCell.row = newRowOf[(size_t)m_SelectionStartCell.row];
    m_bRowPosDirty = true;
    if (m_hWnd) Invalidate(FALSE);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------------------------
void CGridCtrl::ResetScrollBars() {
    // Setting a bar can resize the client area, and the size message leads straight back here
    // through OnSize; the flag stops that inner call.
    if (!m_hWnd || m_bInResetScroll) return;
    m_bInResetScroll = TRUE;
    // The pending mark is cleared before the work, so calls made from here that settle pending
    // bars do not start over.
    m_bScrollDirty = FALSE;
    // Showing or hiding one bar changes the room for the other: settle in a few rounds.
    for (int round = 0; round < 3; ++round) {
        RECT before;
        ::GetClientRect(m_hWnd, &before);
        m_nVScrollPos = SnapScroll(SB_VERT, m_nVScrollPos);
        m_nHScrollPos = SnapScroll(SB_HORZ, m_nHScrollPos);
        int bars[] = {SB_VERT, SB_HORZ};
        for (int bar : bars) {
            int maxPos = MaxScroll(bar);
            int view = bar == SB_VERT ? VisibleNonFixedHeight() : VisibleNonFixedWidth();
            SCROLLINFO si = {};
            si.cbSize = sizeof(si);
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            // When there is nothing to scroll, range and page stay zero and the system hides the
            // bar.
            if (maxPos > 0 && view > 0) {
                si.nMin = 0;
                // Windows lets the thumb go up to nMax - nPage + 1. With a largest position of 60
                // and a view of 50, nMax is 109 and the thumb stops at exactly 60.
                si.nMax = maxPos + view - 1;
                si.nPage = (UINT)view;
                si.nPos = bar == SB_VERT ? m_nVScrollPos : m_nHScrollPos;
            }
            ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
        }
        RECT after;
        ::GetClientRect(m_hWnd, &after);
        // The client size did not change in this round, so both bars match the room they were
        // worked out for.
        if (after.right == before.right && after.bottom == before.bottom) break;
    }
    m_bInResetScroll = FALSE;
}

int CGridCtrl::GetScrollPos32(int nBar, BOOL bGetTrackPos) {
    // The tracking position is read from the scroll bar in 32 bits, because the scroll message
    // itself carries just 16, too few for a tall grid.
    if (bGetTrackPos && m_hWnd) {
        SCROLLINFO si = {};
        si.cbSize = sizeof(si);
        si.fMask = SIF_TRACKPOS;
        if (::GetScrollInfo(m_hWnd, nBar, &si)) return si.nTrackPos;
    }
    return nBar == SB_VERT ? m_nVScrollPos : m_nHScrollPos;
}

// All the scrolling commands end here. The position is clamped and snapped first, and an unchanged
// result returns without a redraw, so dragging the thumb within one row costs no paint.
BOOL CGridCtrl::SetScrollPos32(int nBar, int nPos, BOOL bRedraw) {
    FlushScrollBars();
    int pos = SnapScroll(nBar, nPos);
    int& cur = nBar == SB_VERT ? m_nVScrollPos : m_nHScrollPos;
    if (pos == cur) return TRUE;
    cur = pos;
    if (m_hWnd) {
        SCROLLINFO si = {};
        si.cbSize = sizeof(si);
        // Only the position goes to the bar; range and page depend on the layout and are kept up
        // to date by ResetScrollBars.
        si.fMask = SIF_POS;
        si.nPos = pos;
        ::SetScrollInfo(m_hWnd, nBar, &si, bRedraw);
        if (bRedraw) Invalidate(FALSE);
    }
    return TRUE;
}

// Moves by whole rows (columns); nLines below 0 goes back.
void CGridCtrl::ScrollBy(int nBar, int nLines) {
    bool vert = nBar == SB_VERT;
    // Counts from the first row now shown, and gives up when there are no rows or columns behind
    // the headers.
    CCellID tl = GetTopleftNonFixedCell();
    int cur = vert ? tl.row : tl.col;
    if (cur < 0) return;
    int fixed = vert ? m_nFixedRows : m_nFixedCols, count = vert ? m_nRows : m_nCols;
    // With row 3 at the top, three lines forward aim at row 6. The target stays among the
    // non-fixed rows, and its start becomes the new scroll position.
    int target = std::max(fixed, std::min(count - 1, cur + nLines));
    int pos = vert ? RowTop(target) - RowTop(fixed) : ColLeft(target) - ColLeft(fixed);
    if (nLines > 0 && pos > MaxScroll(nBar)) pos = MaxScroll(nBar);
    SetScrollPos32(nBar, pos);
}

void CGridCtrl::ScrollPage(int nBar, int nDir) {
    bool vert = nBar == SB_VERT;
    int view = vert ? VisibleNonFixedHeight() : VisibleNonFixedWidth();
    int cur = vert ? m_nVScrollPos : m_nHScrollPos;
    int pos = nDir > 0 ? cur + view : cur - view;
    int snapped = SnapScroll(nBar, pos);
    // A row taller than the view would hold the page in place: at position 0 with a row of 100 and
    // a view of 50, 50 snaps back to 0. One row forward is taken instead.
    if (nDir > 0 && snapped <= cur) {
        ScrollBy(nBar, 1);
        return;
    }
    if (nDir < 0 && snapped < pos) {
        // Back a page: the first row start at or after pos keeps the old top row in view.
        ScrollBy(nBar, 0);
        int fixed = vert ? m_nFixedRows : m_nFixedCols;
        int base = vert ? RowTop(fixed) : ColLeft(fixed);
        int idx = vert ? RowAt(base + std::max(0, pos)) : ColAt(base + std::max(0, pos));
        if (idx >= fixed) {
            int start = (vert ? RowTop(idx) : ColLeft(idx)) - base;
            // With rows of 30, a view of 80 and the position 120, a page back aims at 40. The row
            // there starts at 30, which would go too far, so 60 is taken.
            if (start < std::max(0, pos)) start = (vert ? RowTop(idx + 1) : ColLeft(idx + 1)) - base;
            snapped = std::min(start, cur);
        }
    }
    SetScrollPos32(nBar, snapped);
}

// An open editor is a window of its own over the cell, so the edit ends before the cells move away
// under it.
void CGridCtrl::OnVScroll(UINT nSBCode, UINT, CScrollBar*) {
    EndEditing();
    switch (nSBCode) {
        case SB_LINEDOWN: ScrollBy(SB_VERT, 1); break;
        case SB_LINEUP: ScrollBy(SB_VERT, -1); break;
        case SB_PAGEDOWN: ScrollPage(SB_VERT, 1); break;
        case SB_PAGEUP: ScrollPage(SB_VERT, -1); break;
        case SB_THUMBTRACK:
        // The position argument of the message is ignored in favour of the 32-bit value read from
        // the bar.
        case SB_THUMBPOSITION: SetScrollPos32(SB_VERT, GetScrollPos32(SB_VERT, TRUE)); break;
        case SB_TOP: SetScrollPos32(SB_VERT, 0); break;
        case SB_BOTTOM: SetScrollPos32(SB_VERT, MaxScroll(SB_VERT)); break;
        default: break;
    }
}

// The horizontal twin of OnVScroll, counting in columns where that one counts in rows.
void CGridCtrl::OnHScroll(UINT nSBCode, UINT, CScrollBar*) {
    EndEditing();
    switch (nSBCode) {
        case SB_LINERIGHT: ScrollBy(SB_HORZ, 1); break;
        case SB_LINELEFT: ScrollBy(SB_HORZ, -1); break;
        case SB_PAGERIGHT: ScrollPage(SB_HORZ, 1); break;
        case SB_PAGELEFT: ScrollPage(SB_HORZ, -1); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetScrollPos32(SB_HORZ, GetScrollPos32(SB_HORZ, TRUE)); break;
        case SB_LEFT: SetScrollPos32(SB_HORZ, 0); break;
        case SB_RIGHT: SetScrollPos32(SB_HORZ, MaxScroll(SB_HORZ)); break;
        default: break;
    }
}

BOOL CGridCtrl::OnMouseWheel(UINT, short zDelta, CPoint) {
    // One notch of 120 away from the user gives -3, three rows up. The division cuts off, so a
    // small step of 30 from a fine wheel gives 0 and does nothing.
    int lines = -(int)zDelta * 3 / WHEEL_DELTA;
    if (lines != 0) {
        EndEditing();
        ScrollBy(SB_VERT, lines);
    }
    return TRUE;
}

void CGridCtrl::OnSize(UINT, int, int) {
    EndEditing();
    // A new size changes the largest scroll position, so the bars and positions are refitted
    // before the repaint.
    ResetScrollBars();
    Invalidate(FALSE);
}

// ---------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------
BOOL CGridCtrl::EnsureBuffer(int cx, int cy) {
    // A buffer that is large enough is kept, so making the window smaller allocates nothing; it is
    // replaced when either side outgrows it.
    if (m_hBufferDC && m_bufferSize.cx >= cx && m_bufferSize.cy >= cy) return TRUE;
    FreeBuffer();
    HDC screen = ::GetDC(m_hWnd);
    m_hBufferDC = ::CreateCompatibleDC(screen);
    // Made from the window's DC, because a fresh memory DC holds a monochrome bitmap and would
    // yield another one. The minimum of 1 avoids asking for an empty bitmap.
    m_hBufferBmp = ::CreateCompatibleBitmap(screen, std::max(cx, 1), std::max(cy, 1));
    ::ReleaseDC(m_hWnd, screen);
    if (!m_hBufferDC || !m_hBufferBmp) {
        FreeBuffer();
        return FALSE;
    }
    // The DC's original bitmap is remembered, since ours has to be taken out again before it can
    // be deleted.
    m_hBufferOld = (HBITMAP)::SelectObject(m_hBufferDC, m_hBufferBmp);
    m_bufferSize = CSize(cx, cy);
    return TRUE;
}

// The buffer keeps a font selected between paints, and GDI does not delete a font that is selected
// somewhere. Called by a default cell before it replaces its font; a different font in the buffer
// is left alone.
void CGridCtrl::ReleaseFont(HGDIOBJ hFont) {
    if (m_hBufferDC && hFont && ::GetCurrentObject(m_hBufferDC, OBJ_FONT) == hFont)
        ::SelectObject(m_hBufferDC, ::GetStockObject(SYSTEM_FONT));
}

void CGridCtrl::FreeBuffer() {
    // Bitmap and cell font are taken out of the DC before it goes, so both can be deleted
    // afterwards. It also cleans up after a half-made buffer and may be called when there is none.
    if (m_hBufferDC) {
        if (m_hBufferOld) ::SelectObject(m_hBufferDC, m_hBufferOld);
        ::SelectObject(m_hBufferDC, ::GetStockObject(SYSTEM_FONT));
        ::DeleteDC(m_hBufferDC);
    }
    if (m_hBufferBmp) ::DeleteObject(m_hBufferBmp);
    m_hBufferDC = nullptr;
    m_hBufferBmp = m_hBufferOld = nullptr;
    m_bufferSize = CSize(0, 0);
}

// Reports the background as done; DrawGrid fills the parts that no cell covers, and erasing here
// would flicker.
BOOL CGridCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CGridCtrl::OnPaint() {
    // Scroll bars can change the client area and mark more of it for drawing, so they are settled
    // before BeginPaint fixes the region.
    FlushScrollBars();
    double t0 = NowMs();
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    double tBegun = NowMs();
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    CRect paint(ps.rcPaint);
    paint &= client;
    m_lastPainted.clear();
    if (!paint.IsRectEmpty() && hdc) {
        // The paint DC is clipped to the part to draw; its region is read back from the DC itself, which
        // costs no further trip to the window manager. The region kept from paint to paint saves making one.
        if (!m_hPaintRgn) m_hPaintRgn = ::CreateRectRgn(0, 0, 0, 0);
        HRGN hUpdate = nullptr;
        // Windows delivers this region in screen coordinates, hence the shift below. A result
        // other than 1 leaves hUpdate null, and the whole paint rectangle counts as the region.
        if (m_hPaintRgn && ::GetRandomRgn(hdc, m_hPaintRgn, SYSRGN) == 1) {
            POINT origin = {0, 0};
            ::ClientToScreen(m_hWnd, &origin);
            ::OffsetRgn(m_hPaintRgn, -origin.x, -origin.y);
            hUpdate = m_hPaintRgn;
        }
        HDC target = hdc;
        // The buffer has the window's coordinates, so the drawing is the same for both targets.
        // When it cannot be made, the grid draws straight into the window.
        if (m_bDoubleBuffer && EnsureBuffer(client.right, client.bottom)) target = m_hBufferDC;
        CDC dc;
        dc.Attach(target);
        DrawGrid(&dc, paint, hUpdate);
        OnDraw(&dc);
        // The CDC object only borrowed the handle; without the detach its destructor would delete
        // the DC.
        dc.Detach();
        // The buffer mirrors the window, so only what was drawn goes over: the paint DC clips the copy.
        if (target != hdc)
            ::BitBlt(hdc, paint.left, paint.top, paint.Width(), paint.Height(), target, paint.left, paint.top, SRCCOPY);
    }
    double tEnd = NowMs();
    ::EndPaint(m_hWnd, &ps);
    double tEnded = NowMs();
    ++m_stats.nPaints;
    // The list holds the cells drawn by this paint and was emptied at its start, so its length is
    // the count.
    m_stats.nCellsDrawn = (int)m_lastPainted.size();
    m_stats.dLastPaintMs = tEnded - t0;
    m_stats.dBeginPaintMs = tBegun - t0;
    m_stats.dEndPaintMs = tEnded - tEnd;
}

void CGridCtrl::ResetPaintStats() {
    m_stats = GRID_PAINTSTATS{0, 0, 0.0, 0.0, 0.0};
    m_lastPainted.clear();
}

// Hook for a derived grid, called after the cells and lines but before the buffer is copied, so
// what it draws appears in the same step.
void CGridCtrl::OnDraw(CDC*) {}

// Hook called with a filled cell just before it is drawn. Changes to a stored cell stay in it,
// while the scratch cell of virtual mode is reset for the next one.
void CGridCtrl::OnPrepareCellDraw(int, int, CGridCellBase*) {}

void CGridCtrl::DrawGrid(CDC* pDC, const CRect& paint, HRGN hUpdate) {
    HDC hdc = pDC->m_hDC;
    // Has to come before the cell loop, which tests the cells against the rectangles loaded here.
    LoadPaintRegion(paint, hUpdate);
    // The background shows only right of the last column and below the last row.
    ::SetBkColor(hdc, m_crGridBkColour);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // Where the cells end in the window. A grid without rows or columns gives 0, so the strip on
    // the right covers the whole paint area.
    int cellsRight = m_nRows && m_nCols ? (int)GetVirtualWidth() - m_nHScrollPos : 0;
    int cellsBottom = m_nRows && m_nCols ? (int)GetVirtualHeight() - m_nVScrollPos : 0;
    RECT right = {std::max((int)paint.left, cellsRight), paint.top, paint.right, paint.bottom};
    // This strip stops where the one on the right begins, so no pixel is filled twice. With cells
    // ending at x = 300 in a window of 500, the right strip takes 300 to 500 and this one the part
    // below the cells.
    RECT below = {paint.left, std::max((int)paint.top, cellsBottom), std::min((int)paint.right, cellsRight), paint.bottom};
    if (right.left < right.right) ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &right, nullptr, 0, nullptr);
    if (below.left < below.right && below.top < below.bottom) ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &below, nullptr, 0, nullptr);
    if (m_nRows == 0 || m_nCols == 0) return;
    // Cells leave their font selected for the next cell. A paint DC gets its own font back at the end;
    // the grid's buffer keeps the ordinary cells' font from paint to paint, since selecting a font is
    // the dearest GDI call of a small paint under Wine (ReleaseFont lets it go before it is deleted).
    HGDIOBJ hOwnFont = ::GetCurrentObject(hdc, OBJ_FONT);
    if (hdc == m_hBufferDC) {
        // For the buffer, the font to leave selected is the ordinary cells' font, not whatever
        // happened to be there.
        CFont* pCellFont = m_cellDefault.GetFontObject();
        if (pCellFont && pCellFont->m_hObject) hOwnFont = pCellFont->m_hObject;
    }

    CCellID tl = GetTopleftNonFixedCell();
    // Rows and columns in view: the fixed ones, then the non-fixed from the top-left cell on.
    std::vector<int> rows, cols;
    std::vector<int> ys, xs;
    // Header rows are listed at their own tops. The data rows follow from the first one in view,
    // starting below the headers, which applies the scroll position without any subtraction.
    for (int r = 0; r < m_nFixedRows; ++r) {
        int y = RowTop(r);
        if (y >= client.bottom) break;
        rows.push_back(r), ys.push_back(y);
    }
    if (tl.row >= 0)
        for (int r = tl.row, y = GetFixedRowHeight(); r < m_nRows && y < client.bottom; y += GetRowHeight(r), ++r)
            rows.push_back(r), ys.push_back(y);
    for (int c = 0; c < m_nFixedCols; ++c) {
        int x = ColLeft(c);
        if (x >= client.right) break;
        cols.push_back(c), xs.push_back(x);
    }
    if (tl.col >= 0)
        for (int c = tl.col, x = GetFixedColumnWidth(); c < m_nCols && x < client.right; x += GetColumnWidth(c), ++c)
            cols.push_back(c), xs.push_back(x);

    for (size_t i = 0; i < rows.size(); ++i) {
        int r = rows[i], y = ys[i], h = GetRowHeight(r);
        // Hidden rows and those outside the paint rectangle are skipped before any column is
        // looked at.
        if (h <= 0 || y >= paint.bottom || y + h <= paint.top) continue;
        for (size_t j = 0; j < cols.size(); ++j) {
            int c = cols[j], x = xs[j], w = GetColumnWidth(c);
            if (w <= 0 || x >= paint.right || x + w <= paint.left) continue;
            // The paint rectangle can enclose far more than was marked. Two marked cells in
            // opposite corners, for example, would otherwise redraw everything between them.
            if (!InPaintRegion(x, y, x + w, y + h)) continue;
            // One pixel on the right and at the bottom is held back for the grid lines; DrawCell
            // gives it to the cell when there are none.
            DrawCell(pDC, r, c, CRect(x, y, x + w - 1, y + h - 1));
        }
    }
    // The grid lines of every drawn cell in one call, over the cells.
    if (!m_linePts.empty()) {
        if (!m_hLinePen) m_hLinePen = ::CreatePen(PS_SOLID, 1, m_crGridLineColour);
        HGDIOBJ old = ::SelectObject(hdc, m_hLinePen);
        // The collected points come in pairs, so each polyline is one line of two points.
        std::vector<DWORD> counts(m_linePts.size() / 2, 2);
        ::PolyPolyline(hdc, m_linePts.data(), counts.data(), (DWORD)counts.size());
        ::SelectObject(hdc, old);
        m_linePts.clear();
    }
    // No cell font may stay in a paint DC that is about to be given back, and the buffer returns
    // to the font it keeps.
    if (::GetCurrentObject(hdc, OBJ_FONT) != hOwnFont) ::SelectObject(hdc, hOwnFont);
}

// The rectangles of the region to draw, read once a paint: testing each cell in view against them here
// is far cheaper than asking GDI about every cell.
void CGridCtrl::LoadPaintRegion(const CRect& paint, HRGN hUpdate) {
    m_paintRects.clear();
    // The first call only asks for the size. No region, or a failure, leads to the single
    // rectangle at the end.
    DWORD need = hUpdate ? ::GetRegionData(hUpdate, 0, nullptr) : 0;
    if (need >= sizeof(RGNDATAHEADER)) {
        m_rgnBuffer.resize(need);
        RGNDATA* data = reinterpret_cast<RGNDATA*>(m_rgnBuffer.data());
        if (::GetRegionData(hUpdate, need, data) == need) {
            const RECT* rc = reinterpret_cast<const RECT*>(data->Buffer);
            for (DWORD i = 0; i < data->rdh.nCount; ++i)
                if (rc[i].left < paint.right && rc[i].right > paint.left && rc[i].top < paint.bottom &&
                    rc[i].bottom > paint.top)
                    m_paintRects.push_back(rc[i]);
            // Returns even when no rectangle overlaps the paint area; an empty list then means
            // that no cell is drawn.
            return;
        }
    }
    m_paintRects.push_back(RECT{paint.left, paint.top, paint.right, paint.bottom});
}

bool CGridCtrl::InPaintRegion(int left, int top, int right, int bottom) const {
    // Rectangles that merely touch do not count, since right and bottom are exclusive: a cell
    // ending at 80 is not hit by a part that starts at 80.
    for (const RECT& rc : m_paintRects)
        if (rc.left < right && rc.right > left && rc.top < bottom && rc.bottom > top) return true;
    return false;
}

void CGridCtrl::DrawCell(CDC* pDC, int nRow, int nCol, CRect rect) {
    CGridCellBase* pCell;
    if (m_bVirtualMode) {
        // The scratch cell is made on first use and then reused for the following cells and
        // paints; its position is set when it is filled.
        if (!m_pVirtualCell) m_pVirtualCell = CreateCell(0, 0);
        pCell = VirtualCell(nRow, nCol, m_pVirtualCell);
    } else {
        pCell = GetCell(nRow, nCol);
    }
    if (!pCell) return;
    OnPrepareCellDraw(nRow, nCol, pCell);
    CRect rc = rect;
    // Without lines the cell fills their pixels too.
    if (!(m_nGridLines & GVL_VERT)) ++rc.right;
    if (!(m_nGridLines & GVL_HORZ)) ++rc.bottom;
    pCell->Draw(pDC, nRow, nCol, rc, TRUE);
    // The lines are only collected here and drawn by DrawGrid in a single call after the last
    // cell, so no cell's fill covers them.
    if (m_nGridLines & GVL_HORZ) {
        m_linePts.push_back({rect.left, rect.bottom});
        // A polyline leaves out its last pixel, so the end lies one further to close the corner.
        m_linePts.push_back({rect.right + 1, rect.bottom});
    }
    if (m_nGridLines & GVL_VERT) {
        m_linePts.push_back({rect.right, rect.top});
        m_linePts.push_back({rect.right, rect.bottom + 1});
    }
    m_lastPainted.push_back(CCellID(nRow, nCol));
}

LRESULT CGridCtrl::OnSetFontMsg(WPARAM wParam, LPARAM lParam) {
    HFONT hFont = (HFONT)wParam;
    // A null font stands for the system's choice, here the stock GUI font.
    if (!hFont) hFont = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    LOGFONTA lf;
    // The default cells make their own fonts from the description, so the sender may delete its
    // handle later. Row heights do not follow the new font, and cells with a font of their own
    // keep it.
    if (::GetObjectA(hFont, sizeof(lf), &lf) == sizeof(lf)) {
        CGridDefaultCell* all[] = {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef};
        for (CGridDefaultCell* p : all) p->SetFont(&lf);
    }
    if (lParam && m_hWnd) Invalidate(FALSE);
    return 0;
}

LRESULT CGridCtrl::OnGetFontMsg(WPARAM, LPARAM) {
    // This is the grid's own font object made from the last description, not the handle that was
    // sent with WM_SETFONT.
    CFont* pFont = m_cellDefault.GetFontObject();
    return pFont ? (LRESULT)pFont->m_hObject : 0;
}

// ---------------------------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------------------------
void CGridCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
    // The edit is finished first, while the old focus cell is still the current one and EndEditing
    // finds it directly.
    EndEditing();
    if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
    CCellID cell = GetCellFromPt(point);
    if (!IsValid(cell)) return;
    // Remembered so that OnLButtonUp reports a click only when the button comes up over the same
    // cell.
    m_LeftClickDownCell = cell;
    m_LeftClickDownPoint = point;
    CGridCellBase* pCell = GetCell(cell.row, cell.col);
    RECT rc;
    if (pCell && GetCellRect(cell, &rc)) pCell->OnClickDown(CPoint(point.x - rc.left, point.y - rc.top));

    if (cell.row < m_nFixedRows) {
        if (m_bSortOnClick) {
            if (m_bVirtualMode) {
                // A second click on the same column turns the direction round; another column
                // starts ascending. In virtual mode the grid only records this for the triangle,
                // and the owner has to do the sorting when it gets the notice.
                m_bAscending = m_nSortColumn == cell.col ? !m_bAscending : TRUE;
                m_nSortColumn = cell.col;
                SendMessageToParent(cell.row, cell.col, (int)GVN_COLUMNCLICK);
                Invalidate(FALSE);
            } else {
                SortItems(cell.col, m_nSortColumn == cell.col ? !m_bAscending : TRUE);
            }
        } else if (m_bFixedRowSelection && cell.col >= m_nFixedCols && m_nRows > m_nFixedRows && m_bEnableSelection) {
            // A header click selects its column.
            ResetSelectedRange();
            // The column is marked directly instead of through SelectCells, which would widen it
            // to whole rows in list mode.
            for (int r = m_nFixedRows; r < m_nRows; ++r) {
                SetCellSelected(r, cell.col, TRUE);
                RedrawCell(r, cell.col);
            }
            SetFocusCell(m_nFixedRows, cell.col);
        }
        return;
    }
    if (cell.col < m_nFixedCols) {
        if (m_bFixedColumnSelection && m_nCols > m_nFixedCols && m_bEnableSelection) {
            CCellID first(cell.row, m_nFixedCols);
            // A click on a row header puts the focus on the first data cell of the row, and from
            // there Shift extends whole rows.
            SetFocusCell(first);
            if (nFlags & MK_SHIFT && IsValid(m_SelectionStartCell))
                SelectCells(CCellID(m_SelectionStartCell.row, m_nFixedCols), CCellID(cell.row, m_nCols - 1), FALSE);
            else {
                ResetSelectedRange();
                for (int c = m_nFixedCols; c < m_nCols; ++c) {
                    SetCellSelected(cell.row, c, TRUE);
                    RedrawCell(cell.row, c);
                }
                // Later Shift clicks measure from this cell. The Shift branch leaves it alone, so
                // the range can be made larger and smaller around one start.
                m_SelectionStartCell = first;
            }
        }
        return;
    }
    SetFocusCell(cell);
    if (!m_bEnableSelection) return;
    // Extends from the remembered start without moving it. Single row selection cannot hold a
    // range, so it falls through to a plain click.
    if ((nFlags & MK_SHIFT) && IsValid(m_SelectionStartCell) && !m_bSingleRowSelection) {
        SelectCells(m_SelectionStartCell, cell, FALSE);
    } else if ((nFlags & MK_CONTROL) && !m_bSingleRowSelection && !m_bSingleColSelection) {
        BOOL bRows = m_bListMode;
        int c0 = bRows ? m_nFixedCols : cell.col, c1 = bRows ? m_nCols - 1 : cell.col;
        // Ctrl turns the clicked cell over. In list mode its new state is given to the whole row,
        // so a partly selected row becomes uniform.
        BOOL bSel = !IsCellSelected(cell.row, cell.col);
        for (int c = c0; c <= c1; ++c) {
            SetCellSelected(cell.row, c, bSel);
            RedrawCell(cell.row, c);
        }
        m_SelectionStartCell = cell;
    } else {
        SelectCells(cell, cell, FALSE);
        m_SelectionStartCell = cell;
    }
    m_bSelecting = TRUE;
    // The selection's notices may have run a modal window or a menu that took the release: the mouse is
    // taken only while the button is still down, so no capture stays behind with no release to come.
    if (::GetKeyState(VK_LBUTTON) & 0x8000) ::SetCapture(m_hWnd);
}

LRESULT CGridCtrl::OnCaptureChangedMsg(WPARAM, LPARAM lParam) {
    // Another window took the mouse, so the release may not arrive here; the drag ends now instead
    // of going on with the next move.
    if (reinterpret_cast<HWND>(lParam) != m_hWnd) m_bSelecting = FALSE;
    return 0;
}

void CGridCtrl::OnLButtonUp(UINT, CPoint point) {
    if (m_bSelecting) {
        // Cleared before the capture is released, because releasing it sends the capture message
        // back to this window.
        m_bSelecting = FALSE;
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    }
    CCellID cell = GetCellFromPt(point);
    if (IsValid(cell) && cell == m_LeftClickDownCell) {
        CGridCellBase* pCell = GetCell(cell.row, cell.col);
        RECT rc;
        if (pCell && GetCellRect(cell, &rc)) pCell->OnClick(CPoint(point.x - rc.left, point.y - rc.top));
    }
}

// The second press of a double click arrives as this message instead of a normal button press, so
// the focus is set here before the editor opens.
void CGridCtrl::OnLButtonDblClk(UINT, CPoint point) {
    CCellID cell = GetCellFromPt(point);
    if (!IsValid(cell)) return;
    CGridCellBase* pCell = GetCell(cell.row, cell.col);
    RECT rc;
    if (pCell && GetCellRect(cell, &rc)) pCell->OnDblClick(CPoint(point.x - rc.left, point.y - rc.top));
    if (IsCellEditable(cell)) {
        SetFocusCell(cell);
        OnEditCell(cell.row, cell.col, point, VK_LBUTTON);
    }
}

void CGridCtrl::OnRButtonDown(UINT, CPoint point) {
    // A right click ends an edit and tells the cell, but leaves focus and selection as they are. A
    // point outside the cells gives a null cell and does nothing more.
    EndEditing();
    CCellID cell = GetCellFromPt(point);
    CGridCellBase* pCell = GetCell(cell.row, cell.col);
    RECT rc;
    if (pCell && GetCellRect(cell, &rc)) pCell->OnRClick(CPoint(point.x - rc.left, point.y - rc.top));
}

void CGridCtrl::OnMouseMove(UINT nFlags, CPoint point) {
    CCellID cell = GetCellFromPt(point);
    if (m_bSelecting && (nFlags & MK_LBUTTON)) {
        // Drag selection over non-fixed cells.
        if (IsValid(cell) && !IsCellFixed(cell.row, cell.col) && cell != m_idCurrentCell &&
            !m_bSingleRowSelection) {
            // The block runs from the start cell to the one under the mouse and is built anew at
            // each new cell, so dragging back makes it smaller again.
            SelectCells(m_SelectionStartCell, cell, FALSE);
            SetFocusCell(cell);
        }
        // No text tips while a drag is going on.
        return;
    }
    // The system reports the mouse leaving once per request, so a new request is made after each
    // leave, not for each move.
    if (!m_bTrackingLeave) {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
        m_bTrackingLeave = ::TrackMouseEvent(&tme);
    }
    if (!m_bTitleTips) return;
    if (!IsValid(cell)) {
        m_TitleTip.Hide();
        m_idTipCell = CCellID();
        return;
    }
    // The tip for this cell is already up, so moving within the cell does no further measuring.
    if (cell == m_idTipCell && m_TitleTip.IsShown()) return;
    m_idTipCell = cell;
    RECT rc, text;
    // Virtual mode borrows the paint's scratch cell and fills it for the cell under the mouse; the
    // next paint refills it anyway.
    CGridCellBase* pCell = m_bVirtualMode ? VirtualCell(cell.row, cell.col, m_pVirtualCell ? m_pVirtualCell : (m_pVirtualCell = CreateCell(0, 0)))
                                          : GetCell(cell.row, cell.col);
    if (!pCell || pCell->IsEditing() || !GetCellRect(cell, &rc)) {
        m_TitleTip.Hide();
        return;
    }
    text = rc;
    pCell->GetTextRect(&text);
    CString str = pCell->GetTipText();
    CSize extent = pCell->GetTextExtent(str);
    // A tip appears only for text wider than its room in the cell. Text of 120 pixels in an area
    // of 74 shows one; text that fits hides it.
    if (str.IsEmpty() || extent.cx <= text.right - text.left) {
        m_TitleTip.Hide();
        return;
    }
    // The tip window is made when the first cut-off text is met, so grids that never need one do
    // not create it.
    if (!m_TitleTip.m_hWnd) m_TitleTip.Create(this);
    COLORREF fg = pCell->GetTextClr(), bk = pCell->GetBackClr();
    CGridCellBase* pDefault = pCell->GetDefaultCell();
    // Colours are resolved as in the cell's own drawing, since the marker for "inherit" cannot be
    // drawn with.
    if (fg == CLR_DEFAULT && pDefault) fg = pDefault->GetTextClr();
    if (bk == CLR_DEFAULT && pDefault) bk = pDefault->GetBackClr();
    m_TitleTip.Show(CRect(rc), str, text.left - rc.left, &rc, pCell->GetFont(), fg, bk);
}

void CGridCtrl::OnMouseLeave() {
    // The tracking request is used up, so the next move has to place a new one.
    m_bTrackingLeave = FALSE;
    m_TitleTip.Hide();
    m_idTipCell = CCellID();
}

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------
UINT CGridCtrl::OnGetDlgCode() {
    // Without these codes a dialog would use the arrows and Tab to move between its controls, and
    // the grid would not see them.
    UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (m_bHandleTabKey) code |= DLGC_WANTTAB;
    return code;
}

// Shared by the keyboard and by the end of an edit. TRUE means that the key was used, even when
// the focus could go no further; FALSE lets the caller pass the key on.
BOOL CGridCtrl::MoveFocusByKey(UINT nChar) {
    CCellID cur = m_idCurrentCell;
    if (!IsValid(cur)) {
        if (nChar != VK_DOWN && nChar != VK_UP && nChar != VK_LEFT && nChar != VK_RIGHT && nChar != VK_NEXT &&
            nChar != VK_PRIOR && nChar != VK_HOME && nChar != VK_END && nChar != VK_TAB)
            return FALSE;
        CCellID tl = GetTopleftNonFixedCell();
        if (!IsValid(tl)) return FALSE;
        cur = tl;
        nChar = 0;  // the first key only puts the focus on the top-left cell
    }
    BOOL ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
    CCellID next = cur;
    int firstRow = m_nFixedRows, lastRow = m_nRows - 1, firstCol = m_nFixedCols, lastCol = m_nCols - 1;
    // In the row modes the column has no meaning for the selection, which changes what Home and
    // End do.
    BOOL bRows = m_bListMode || m_bSingleRowSelection;
    switch (nChar) {
        case 0: break;
        case VK_DOWN: next.row = std::min(lastRow, cur.row + 1); break;
        case VK_UP: next.row = std::max(firstRow, cur.row - 1); break;
        case VK_RIGHT: next.col = std::min(lastCol, cur.col + 1); break;
        case VK_LEFT: next.col = std::max(firstCol, cur.col - 1); break;
        case VK_NEXT:
        case VK_PRIOR: {
            CCellRange vis = GetUnobstructedNonFixedCellRange();
            // A page is one row less than fits completely, so one row stays in view as a link:
            // with ten whole rows it moves by nine. It is at least one row, however small the
            // window.
            int page = std::max(1, vis.IsValid() ? vis.GetRowSpan() - 1 : 1);
            next.row = nChar == VK_NEXT ? std::min(lastRow, cur.row + page) : std::max(firstRow, cur.row - page);
            break;
        }
        case VK_HOME:
            if (ctrl || bRows) next.row = firstRow;
            // Cell by cell, Home goes to the first column, and with Ctrl to the first row as well.
            // In the row modes it goes to the first row and keeps the column.
            if (!bRows || ctrl) next.col = ctrl && bRows ? cur.col : firstCol;
            break;
        case VK_END:
            if (ctrl || bRows) next.row = lastRow;
            if (!bRows || ctrl) next.col = ctrl && bRows ? cur.col : lastCol;
            break;
        case VK_TAB:
            if (!m_bHandleTabKey) return FALSE;
            // Tab runs through the data cells row by row and jumps from the end of a row to the
            // start of the next, with Shift the other way. At the very first or last cell it stays
            // put, and the key still counts as used.
            if (shift) {
                if (cur.col > firstCol)
                    --next.col;
                else if (cur.row > firstRow)
                    next = CCellID(cur.row - 1, lastCol);
            } else {
                if (cur.col < lastCol)
                    ++next.col;
                else if (cur.row < lastRow)
                    next = CCellID(cur.row + 1, firstCol);
            }
            break;
        default: return FALSE;
    }
    if (!IsValid(next)) return FALSE;
    SetFocusCell(next);
    if (m_bEnableSelection) {
        // Shift with a moving key extends the selection from its start cell. With Tab it only
        // means backwards, so the target is selected alone.
        if (shift && nChar != VK_TAB && IsValid(m_SelectionStartCell) && !m_bSingleRowSelection)
            SelectCells(m_SelectionStartCell, next, FALSE);
        else {
            SelectCells(next, next, FALSE);
            m_SelectionStartCell = next;
        }
    }
    // Comes after focus and selection; if it has to scroll, the whole window is redrawn once with
    // both in place.
    EnsureVisible(next);
    return TRUE;
}

void CGridCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_F2 && IsValid(m_idCurrentCell) && IsCellEditable(m_idCurrentCell)) {
        // VK_LBUTTON in place of a character opens the editor the same way as a double click, as
        // opposed to a typed character.
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, CPoint(-1, -1), VK_LBUTTON);
        return;
    }
    // Keys the grid has no use for go on to the base class.
    if (MoveFocusByKey(nChar)) return;
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CGridCtrl::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) { CWnd::OnKeyUp(nChar, nRepCnt, nFlags); }

void CGridCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    BOOL ctrl = ::GetKeyState(VK_CONTROL) < 0;
    // Codes below 32 are control characters such as Tab, Enter and Escape, and 127 comes from
    // Ctrl+Backspace; none of them should open an editor. The character that does is handed on to
    // it, so the first keystroke is not lost.
    if (!ctrl && nChar >= 32 && nChar != 127 && IsValid(m_idCurrentCell) && IsCellEditable(m_idCurrentCell)) {
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, CPoint(-1, -1), nChar);
        return;
    }
    CWnd::OnChar(nChar, nRepCnt, nFlags);
}

void CGridCtrl::OnSetFocus(CWnd* pOldWnd) {
    CWnd::OnSetFocus(pOldWnd);
    if (IsValid(m_idCurrentCell)) RedrawCell(m_idCurrentCell);
}

void CGridCtrl::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
    if (IsValid(m_idCurrentCell)) RedrawCell(m_idCurrentCell);
}

void CGridCtrl::OnDestroy() {
    // The edit is finished while the window and its parent can still receive the notice. The cells
    // themselves stay until the grid object is destroyed.
    EndEditing();
    if (m_TitleTip.m_hWnd) m_TitleTip.DestroyWindow();
    FreeBuffer();
    CWnd::OnDestroy();
}

// ---------------------------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------------------------
CGridCellBase* CGridCtrl::EditingCell(int nRow, int nCol) {
    // Virtual mode has a single cell for editing, so the position does not matter there and null
    // means that no edit is open.
    if (m_bVirtualMode) return m_pVirtualEditCell && m_pVirtualEditCell->IsEditing() ? m_pVirtualEditCell : nullptr;
    return GetCell(nRow, nCol);
}

void CGridCtrl::OnEditCell(int nRow, int nCol, CPoint point, UINT nChar) {
    if (!m_hWnd || !IsCellEditable(nRow, nCol)) return;
    // The editor is placed over the cell's rectangle, so the cell is scrolled into view before
    // that rectangle is read.
    EnsureVisible(nRow, nCol);
    RECT rc;
    if (!GetCellRect(nRow, nCol, &rc)) return;
    // The owner is asked before anything is opened and can refuse with a negative answer.
    if (SendMessageToParent(nRow, nCol, (int)GVN_BEGINLABELEDIT) < 0) return;
    CGridCellBase* pCell;
    if (m_bVirtualMode) {
        // A running edit must not be refilled from the owner; the cell is used as it is and passes
        // the character to its editor.
        if (m_pVirtualEditCell && m_pVirtualEditCell->IsEditing()) {
            pCell = m_pVirtualEditCell;
        } else {
            // Editing has a scratch cell apart from the one for painting, because the grid goes on
            // painting while the editor is open and would overwrite the cell being edited.
            if (!m_pVirtualEditCell) m_pVirtualEditCell = CreateCell(0, 0);
            pCell = VirtualCell(nRow, nCol, m_pVirtualEditCell);
        }
    } else {
        pCell = GetCell(nRow, nCol);
    }
    if (!pCell) return;
    pCell->Edit(nRow, nCol, CRect(rc), point, IDC_INPLACE_CONTROL, nChar);
}

void CGridCtrl::EndEditing() {
    if (m_bVirtualMode) {
        if (m_pVirtualEditCell && m_pVirtualEditCell->IsEditing()) m_pVirtualEditCell->EndEdit();
        return;
    }
    // The edit is normally in the focus cell, so that is tried first; the walk over all cells is
    // needed only when it is not there.
    CGridCellBase* p = GetCell(m_idCurrentCell.row, m_idCurrentCell.col);
    if (p && p->IsEditing()) {
        p->EndEdit();
        return;
    }
    // An edit started away from the focus cell (by a program): look for it.
    for (auto& row : m_RowData)
        for (CGridCellBase* cell : row)
            if (cell && cell->IsEditing()) {
                cell->EndEdit();
                return;
            }
}

BOOL CGridCtrl::ValidateEdit(int nRow, int nCol, LPCSTR str) {
    CGridCellBase* p = GetCell(nRow, nCol);
    // Without a stored cell there is nobody to object, so the text is accepted.
    return p ? p->ValidateEdit(str) : TRUE;
}

void CGridCtrl::OnEndEditCell(int nRow, int nCol, CString str) {
    // In virtual mode nothing is stored here; the owner takes the new text from the notice that
    // OnEndInPlaceEdit sends afterwards.
    if (m_bVirtualMode || !IsValid(nRow, nCol)) return;
    CString cur = GetItemText(nRow, nCol);
    // Unchanged text is neither validated nor marked as modified. Rejected text is dropped and the
    // old one is drawn again.
    if (cur != str && ValidateEdit(nRow, nCol, str)) {
        SetItemText(nRow, nCol, str);
        CGridCellBase* p = GetCell(nRow, nCol);
        if (p) p->m_nState |= GVIS_MODIFIED;
    }
    RedrawCell(nRow, nCol);
}

BOOL CGridCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    NMHDR* hdr = (NMHDR*)lParam;
    // Accepts the notice from a direct child window only, which is what the editor is. The grid's
    // own notice of the same code has the grid as sender and is not taken.
    if (hdr && hdr->code == GVN_ENDLABELEDIT && hdr->hwndFrom && hdr->hwndFrom != m_hWnd &&
        ::GetParent(hdr->hwndFrom) == m_hWnd) {
        OnEndInPlaceEdit((GV_DISPINFO*)lParam);
        if (pResult) *pResult = 0;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

void CGridCtrl::OnEndInPlaceEdit(GV_DISPINFO* pgvDispInfo) {
    GV_ITEM& item = pgvDispInfo->item;
    CGridCellBase* pCell = EditingCell(item.row, item.col);
    // The cell leaves edit mode before anything else happens. The steps below run the owner's
    // handler and may move the focus, and they must not find an edit that is already over.
    if (pCell && pCell->IsEditing()) pCell->OnEndEdit();
    // The editor reports in lParam which key closed it; that decides both whether the text is kept
    // and where the focus goes.
    UINT key = (UINT)item.lParam;
    if (!IsValid(item.row, item.col)) return;
    // Escape throws the text away, yet the owner still gets the notice below and can tell from the
    // key in lParam.
    if (key != VK_ESCAPE) OnEndEditCell(item.row, item.col, item.strText);
    // The owner hears of it from the grid.
    HWND hParent = ::GetParent(m_hWnd);
    if (hParent) {
        // A fresh notice is built with the grid as sender, so the parent sees the grid's control
        // id and not the editor's.
        GV_DISPINFO di;
        di.hdr.hwndFrom = m_hWnd;
        di.hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
        di.hdr.code = GVN_ENDLABELEDIT;
        di.item.mask = GVIF_TEXT | GVIF_PARAM;
        di.item.row = item.row;
        di.item.col = item.col;
        di.item.strText = item.strText;
        di.item.lParam = item.lParam;
        ::SendMessageA(hParent, WM_NOTIFY, di.hdr.idFrom, (LPARAM)&di);
    }
    // A moving key that closed the editor is carried out in the grid as well, so Tab in an editor
    // goes on to the next cell. Other keys leave the focus where it is.
    switch (key) {
        case VK_TAB:
        case VK_DOWN:
        case VK_UP:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_NEXT:
        case VK_PRIOR:
        case VK_HOME:
        case VK_END:
            MoveFocusByKey(key);
            break;
        default: break;
    }
}
