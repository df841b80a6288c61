// The grid: columns, rows of typed items, header sorting, frozen columns, virtual mode, layouts.
#include "LumeGrid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrCellText.h"

namespace {

// The margin a value keeps from each side of its cell.
const int kValueMargin = 4;

// The in-place editor is done: wParam keeps the text, lParam names the editor (a late notice of an
// editor that is gone ends nothing).
const UINT kEditEndMsg = WM_USER + 0x4C47;
// IDs of the grid's own child windows. The in-place editor takes 0xE8FD, so the three stay
// distinct.
const UINT kScrollVertId = 0xE8FE, kScrollHorzId = 0xE8FF;

// CLR_DEFAULT marks a colour that was not set. Calls can be nested to form a chain of fallbacks,
// as RowBackColor does.
COLORREF Pick(COLORREF a, COLORREF fallback) { return a == CLR_DEFAULT ? fallback : a; }

// Fills with one colour, or with a gradient from the background to m_clrGradient when that is set
// and differs. An angle of 0 runs the gradient from left to right, other angles from top to
// bottom.
void FillColor(CDC* pDC, const CRect& rc, const CLMGGridColors::ColorData& c, COLORREF fallback) {
    COLORREF top = Pick(c.m_clrBackground, fallback);
    if (c.m_clrGradient == CLR_DEFAULT || c.m_clrGradient == top) {
        pDC->FillSolidRect(&rc, top);
        return;
    }
    TRIVERTEX v[2] = {};
    v[0].x = rc.left, v[0].y = rc.top;
    // TRIVERTEX colours have 16 bits per channel, so the 8-bit value moves to the high byte: 222
    // becomes 56832.
    v[0].Red = (COLOR16)(GetRValue(top) << 8), v[0].Green = (COLOR16)(GetGValue(top) << 8),
    v[0].Blue = (COLOR16)(GetBValue(top) << 8);
    v[1].x = rc.right, v[1].y = rc.bottom;
    v[1].Red = (COLOR16)(GetRValue(c.m_clrGradient) << 8), v[1].Green = (COLOR16)(GetGValue(c.m_clrGradient) << 8),
    v[1].Blue = (COLOR16)(GetBValue(c.m_clrGradient) << 8);
    GRADIENT_RECT gr = {0, 1};
    ::GradientFill(pDC->m_hDC, v, 2, &gr, 1, c.m_nGradientAngle == 0 ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

// The types that sort as numbers. The list must match the cases of NumberOf: a type accepted here
// but missing there would count as 0. Types not listed, such as VT_DATE or VT_CY, are sorted by
// their label.
bool IsNumber(const VARIANT& v) {
    switch (v.vt) {
        case VT_R8: case VT_R4: case VT_I4: case VT_I8: case VT_INT: case VT_UINT: case VT_UI4: case VT_I2:
        case VT_UI2: case VT_I1: case VT_UI1: case VT_UI8: case VT_BOOL:
            return true;
        default:
            return false;
    }
}

double NumberOf(const VARIANT& v) {
    switch (v.vt) {
        case VT_R8: return v.dblVal;
        case VT_R4: return v.fltVal;
        case VT_I4: return v.lVal;
        case VT_I8: return (double)v.llVal;
        case VT_INT: return v.intVal;
        case VT_UINT: return v.uintVal;
        case VT_UI4: return v.ulVal;
        case VT_I2: return v.iVal;
        case VT_UI2: return v.uiVal;
        case VT_I1: return v.cVal;
        case VT_UI1: return v.bVal;
        case VT_UI8: return (double)v.ullVal;
        // VARIANT_TRUE is -1, so it is mapped to 1 to put false before true in an ascending sort.
        case VT_BOOL: return v.boolVal != VARIANT_FALSE ? 1 : 0;
        default: return 0;
    }
}

// The in-place editor: Enter keeps the text, Escape drops it, leaving the cell keeps it.
class CLMGInplaceEdit : public CEdit {
protected:
    // Reports the end of editing to the grid by a posted message. Ending destroys the editor,
    // which must not happen while its own window procedure is still on the stack. Enter posts TRUE
    // and Escape FALSE; a lost focus also posts TRUE, and the grid ignores a notice whose window
    // handle is no longer its current editor.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_GETDLGCODE:
                // Inside a dialog, Enter and Escape would otherwise be taken for the default and
                // cancel buttons before the editor saw them.
                return DLGC_WANTALLKEYS;
            case WM_KEYDOWN:
                if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                    ::PostMessageA(::GetParent(m_hWnd), kEditEndMsg, wParam == VK_RETURN, (LPARAM)m_hWnd);
                    return 0;
                }
                break;
            case WM_KILLFOCUS:
                ::PostMessageA(::GetParent(m_hWnd), kEditEndMsg, TRUE, (LPARAM)m_hWnd);
                break;
            default:
                break;
        }
        return CEdit::WindowProc(message, wParam, lParam);
    }
    // The object frees itself with its window, so it must be created with new, and the pointer is
    // dead after DestroyWindow.
    void PostNcDestroy() override { delete this; }
};

}  // namespace

// The number comes from the system and is the same for each window that registers this name. A
// parent therefore compares with this function's result, not with a constant.
UINT LMGGridItemChangedMessage() {
    static const UINT msg = ::RegisterWindowMessageA("LMGGridItemChanged");
    return msg;
}

// ---------------------------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CLMGGridItem, CObject)

CLMGGridItem::CLMGGridItem()
    : m_clrText(CLR_DEFAULT), m_clrBack(CLR_DEFAULT), m_bAllowEdit(FALSE), m_bReadOnly(FALSE), m_bChanged(FALSE),
      m_dwFlags(0), m_dwData(0), m_pRow(nullptr), m_nColumn(-1) {}

CLMGGridItem::CLMGGridItem(const VARIANT& value, DWORD_PTR dwData) : CLMGGridItem() {
    m_varValue = value;
    m_dwData = dwData;
}

CLMGGridItem::~CLMGGridItem() {}

CLMGGridCtrl* CLMGGridItem::GetOwnerList() const { return m_pRow ? m_pRow->GetOwnerList() : nullptr; }

// Changes the value alone: neither the changed flag is set nor the parent told. The paths for user
// input, OnClickValue and OnEndInplaceEdit, do both themselves.
void CLMGGridItem::SetValue(const VARIANT& value, BOOL bRedraw) {
    m_varValue = value;
    if (bRedraw) Redraw();
}

// Makes the display text by variant type, without the column's settings; GetLabel adds the fixed
// decimals. Empty and null values give an empty text, and types without a case of their own go
// through COleVariant's conversion.
CString CLMGGridItem::FormatValue(const VARIANT& v) {
    CString s;
    switch (v.vt) {
        case VT_R8: {
            // Up to six decimals, trailing zeros dropped.
            char buf[64];
            snprintf(buf, sizeof(buf), "%.6f", v.dblVal);
            char* dot = strchr(buf, '.');
            if (dot) {
                char* end = buf + strlen(buf) - 1;
                while (end > dot && *end == '0') *end-- = 0;
                // The point goes when no decimals are left: 3.000000 becomes "3", while 2.500000
                // becomes "2.5".
                if (end == dot) *end = 0;
            }
            // A tiny negative value such as -0.0000001 prints as "-0.000000" and is trimmed to
            // "-0", which is shown as "0".
            if (!strcmp(buf, "-0")) strcpy(buf, "0");
            s = buf;
            break;
        }
        case VT_I4: s.Format("%ld", (long)v.lVal); break;
        case VT_INT: s.Format("%d", v.intVal); break;
        case VT_UINT: s.Format("%u", v.uintVal); break;
        case VT_UI4: s.Format("%lu", (unsigned long)v.ulVal); break;
        case VT_I8: s.Format("%lld", (long long)v.llVal); break;
        case VT_BOOL: s = v.boolVal != VARIANT_FALSE ? "是" : "否"; break;
        case VT_BSTR: {
            // The length is taken from the BSTR and passed on explicitly, so the conversion adds
            // no terminator to the count. The first call measures the bytes in code page 936, the
            // second fills the buffer, and ReleaseBuffer sets exactly that length.
            int wlen = v.bstrVal ? (int)::SysStringLen(v.bstrVal) : 0;
            if (!wlen) break;
            int n = ::WideCharToMultiByte(936, 0, v.bstrVal, wlen, nullptr, 0, nullptr, nullptr);
            char* buf = s.GetBuffer(n);
            ::WideCharToMultiByte(936, 0, v.bstrVal, wlen, buf, n, nullptr, nullptr);
            s.ReleaseBuffer(n);
            break;
        }
        case VT_EMPTY:
        case VT_NULL: break;
        default: s = COleVariant(v).ToString(); break;
    }
    return s;
}

// The text that is shown, edited and used for sorting texts. A VT_R8 value in a column with fixed
// decimals is rounded to them: -0.004 at two decimals prints as "-0.00" and loses its sign.
// Without an owning grid, or with decimals at -1, FormatValue decides.
CString CLMGGridItem::GetLabel() const {
    CLMGGridCtrl* g = GetOwnerList();
    const int decimals = g && m_varValue.vt == VT_R8 ? g->GetColumnDecimals(m_nColumn) : -1;
    if (decimals < 0) return FormatValue(m_varValue);
    char buf[64];
    snprintf(buf, sizeof(buf), "%.*f", decimals, m_varValue.dblVal);
    // A value that rounds to zero at the column's decimals is a zero, not "-0.00".
    if (buf[0] == '-' && strspn(buf + 1, "0.") == strlen(buf + 1)) memmove(buf, buf + 1, strlen(buf));
    return CString(buf);
}

void CLMGGridItem::SetTextColor(COLORREF clr, BOOL bRedraw) {
    m_clrText = clr;
    if (bRedraw) Redraw();
}

void CLMGGridItem::SetBackgroundColor(COLORREF clr, BOOL bRedraw) {
    m_clrBack = clr;
    if (bRedraw) Redraw();
}

// DrawCell stores the cell's rectangle in m_rect, so normally that cell alone is invalidated. An
// item that was not painted yet has no rectangle, and the whole grid is repainted instead.
void CLMGGridItem::Redraw() {
    CLMGGridCtrl* g = GetOwnerList();
    if (!g || !g->m_hWnd) return;
    if (m_rect.IsRectEmpty())
        g->Invalidate(FALSE);
    else
        g->InvalidateRect(&m_rect, FALSE);
}

// Measures the text first. One that fits is placed by hand and clipped to the box; one that is too
// wide goes to KrDrawCellText for the ellipsis. Alignment 1 is right, 2 centred, other values
// left.
void CLMGGridItem::OnDrawValue(CDC* pDC, CRect rect) {
    CString label = GetLabel();
    if (label.IsEmpty()) return;
    CLMGGridCtrl* g = GetOwnerList();
    int align = g ? g->GetColumnAlign(m_nColumn) : 0;
    UINT fmt = DT_SINGLELINE | DT_VCENTER | (align == 1 ? DT_RIGHT : align == 2 ? DT_CENTER : DT_LEFT);
    // The kits' one cell rule: a margin each side, cut with an ellipsis, never past the cell.
    SIZE sz = {};
    ::GetTextExtentPoint32A(pDC->m_hDC, label, label.GetLength(), &sz);
    const kr::cell::Box box = kr::cell::TextBox({rect.left, rect.top, rect.right, rect.bottom}, kValueMargin);
    if (sz.cx > box.right - box.left) {
        KrDrawCellText(pDC->m_hDC, label, label.GetLength(), rect, fmt, kValueMargin);  // too wide
        return;
    }
    rect = CRect(box.left, box.top, box.right, box.bottom);
    // In a box from 10 to 90 a text 30 wide starts at 60 when right-aligned, at 35 when centred
    // and at 10 when left-aligned.
    int x = align == 1 ? rect.right - sz.cx : align == 2 ? rect.left + (rect.Width() - sz.cx) / 2 : rect.left;
    ::ExtTextOutA(pDC->m_hDC, x, rect.top + (rect.Height() - sz.cy) / 2, ETO_CLIPPED, &rect, label,
                  (UINT)label.GetLength(), nullptr);
}

BOOL CLMGGridItem::OnClickValue(UINT, CPoint) { return FALSE; }

IMPLEMENT_DYNAMIC(CLMGGridCheckItem, CLMGGridItem)

CLMGGridCheckItem::CLMGGridCheckItem(BOOL bState, DWORD_PTR dwData) {
    m_varValue = COleVariant(bState != FALSE);
    m_dwData = dwData;
}
CLMGGridCheckItem::~CLMGGridCheckItem() {}

void CLMGGridCheckItem::OnDrawValue(CDC* pDC, CRect rect) {
    // At most 13 pixels, less in low rows: an inner height of 11 leaves 7, and a height below 4
    // leaves 0 instead of a negative size.
    int size = std::min(13, std::max(0, rect.Height() - 4));
    CRect box(rect.CenterPoint().x - size / 2, rect.CenterPoint().y - size / 2, 0, 0);
    box.right = box.left + size;
    box.bottom = box.top + size;
    CLMGVisualManager::GetInstance()->OnDrawCheckBox(pDC, box, FALSE, GetState() ? 1 : 0, !m_bReadOnly);
}

// Toggles on the left press itself. The value and the changed flag are set before OnItemChanged,
// so the parent finds the new state when it looks at the item. A read-only item reports the click
// as not handled.
BOOL CLMGGridCheckItem::OnClickValue(UINT uiMsg, CPoint) {
    if (uiMsg != WM_LBUTTONDOWN || m_bReadOnly) return FALSE;
    SetValue(COleVariant(!GetState()), TRUE);
    SetItemChanged(TRUE);
    if (CLMGGridCtrl* g = GetOwnerList()) g->OnItemChanged(this, m_pRow ? m_pRow->GetRowId() : -1, m_nColumn);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CLMGGridRow, CObject)

CLMGGridRow::CLMGGridRow() : m_nIdRow(-1), m_dwData(0), m_pWndList(nullptr) {}

// A row owns its items, including those handed to ReplaceItem.
CLMGGridRow::~CLMGGridRow() {
    for (CLMGGridItem* p : m_items) delete p;
}

CLMGGridItem* CLMGGridRow::GetItem(int nColumn) const {
    return nColumn >= 0 && nColumn < (int)m_items.size() ? m_items[(size_t)nColumn] : nullptr;
}

// Takes ownership of pItem and deletes the item it replaces; putting the same item back is
// harmless because of the pointer test. Missing slots before nColumn are filled with null, so
// GetItem can return null for a valid column and callers must check.
void CLMGGridRow::ReplaceItem(int nColumn, CLMGGridItem* pItem, BOOL bRedraw) {
    if (nColumn < 0 || !pItem) return;
    if (nColumn >= (int)m_items.size()) m_items.resize((size_t)nColumn + 1, nullptr);
    CLMGGridItem*& slot = m_items[(size_t)nColumn];
    if (slot != pItem) delete slot;
    slot = pItem;
    // These links lead an item back to its grid and column settings; GetOwnerList returns null
    // without them.
    pItem->m_pRow = this;
    pItem->m_nColumn = nColumn;
    if (bRedraw) Redraw();
}

void CLMGGridRow::Redraw() {
    if (m_pWndList && m_pWndList->m_hWnd) m_pWndList->Invalidate(FALSE);
}

// ---------------------------------------------------------------------------------------------
// The grid: creation and columns
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CLMGGridCtrl, CWnd)

BEGIN_MESSAGE_MAP(CLMGGridCtrl, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(WM_SETFONT, OnSetFont)
    ON_MESSAGE(WM_GETFONT, OnGetFont)
    ON_MESSAGE(kEditEndMsg, OnEditEnd)
END_MESSAGE_MAP()

CLMGGridCtrl::CLMGGridCtrl()
    : m_nFrozen(0), m_bHeader(TRUE), m_dwHeaderFlags(LMGGRID_HEADER_SHOW), m_nHeaderHeight(0), m_bMarkSorted(TRUE),
      m_bRowHeader(FALSE), m_dwRowHeaderFlags(0), m_nRowHeaderWidth(30), m_bLineNumbers(FALSE), m_nRowHeight(20),
      m_nTopRow(0), m_nHorzScroll(0), m_nCurRow(-1), m_bVirtual(FALSE), m_pfnCallback(nullptr), m_lCallbackParam(0),
      m_nVirtualRows(0), m_pVirtualRow(nullptr), m_hFont(nullptr), m_bVertBar(FALSE), m_bHorzBar(FALSE),
      m_pInplaceEdit(nullptr), m_pEditItem(nullptr) {
    // Any style but 0 makes the bars draw themselves. There is no window yet, so no redraw is
    // asked for.
    m_wndScrollVert.SetVisualStyle(1, FALSE);
    m_wndScrollHorz.SetVisualStyle(1, FALSE);
}

// The window goes first: OnDestroy ends an open editor, and the rows and items it refers to must
// still exist then. The grid owns its rows, the shared virtual row and the items used for
// painting.
CLMGGridCtrl::~CLMGGridCtrl() {
    if (m_hWnd) DestroyWindow();
    for (CLMGGridRow* r : m_rows) delete r;
    delete m_pVirtualRow;
    for (CLMGGridItem* p : m_paintItems) delete p;
}

BOOL CLMGGridCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // CS_DBLCLKS is needed for the double click that starts editing. The class has no background
    // brush, since OnPaint fills the area itself.
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
    return CWnd::CreateEx(0, cls, nullptr, dwStyle | WS_CHILD | WS_CLIPCHILDREN | WS_TABSTOP, rect, pParentWnd, nID);
}

// Returning -1 makes the window creation fail. The bars start with empty rectangles, and
// AdjustLayout gives them their place and shows or hides them.
int CLMGGridCtrl::OnCreate(LPCREATESTRUCTA) {
    if (Default() == -1) return -1;
    CRect none(0, 0, 0, 0);
    if (!m_wndScrollVert.Create(WS_CHILD | SBS_VERT, none, this, kScrollVertId) ||
        !m_wndScrollHorz.Create(WS_CHILD | SBS_HORZ, none, this, kScrollHorzId))
        return -1;
    m_hFont = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    AdjustLayout();
    return 0;
}

void CLMGGridCtrl::OnDestroy() {
    // A text still being edited is dropped: with the window going away, the parent is not told of
    // a change.
    EndInplaceEdit(FALSE);
    Default();
}

CScrollBar* CLMGGridCtrl::GetScrollBarCtrl(int nBar) const {
    return nBar == SB_HORZ ? static_cast<CScrollBar*>(&m_wndScrollHorz) : static_cast<CScrollBar*>(&m_wndScrollVert);
}

// A position outside 0 to the column count appends. Afterwards the index of each column at or
// after nPos is one higher, and rows, display order and painting items must follow before
// AdjustLayout runs. Returns the index actually used.
int CLMGGridCtrl::InsertColumn(int nPos, LPCSTR lpszColumn, int nWidth, int iImage) {
    int n = (int)m_columns.size();
    if (nPos < 0 || nPos > n) nPos = n;
    Column c;
    c.name = lpszColumn ? lpszColumn : "";
    c.width = std::max(0, nWidth);
    c.image = iImage;
    m_columns.insert(m_columns.begin() + nPos, c);
    // The new column shows just before the one that had its index (at the end after the last one);
    // indexes at or after it move up by one.
    auto at = std::find(m_order.begin(), m_order.end(), nPos);
    // Example: with the display order 2, 0, 1 and a new column 1, the old column 1 is found at
    // place 2. The indexes are raised to 3, 0, 2 and the new column goes in at place 2, giving 3,
    // 0, 1, 2.
    size_t place = (size_t)(at - m_order.begin());
    for (int& o : m_order)
        if (o >= nPos) ++o;
    m_order.insert(m_order.begin() + (std::ptrdiff_t)place, nPos);
    for (CLMGGridRow* r : m_rows) {
        CLMGGridItem* item = CreateItem(r->m_nIdRow, nPos);
        r->m_items.insert(r->m_items.begin() + std::min(nPos, (int)r->m_items.size()), item);
        // Items right of the new one moved, so their stored column numbers are renewed; alignment
        // and decimals are looked up by them.
        for (size_t i = 0; i < r->m_items.size(); ++i)
            if (r->m_items[i]) r->m_items[i]->m_pRow = r, r->m_items[i]->m_nColumn = (int)i;
    }
    // These items were made for the old set of columns. DrawRow creates new ones when their number
    // does not match.
    for (CLMGGridItem* p : m_paintItems) delete p;
    m_paintItems.clear();
    AdjustLayout();
    return nPos;
}

CString CLMGGridCtrl::GetColumnName(int nColumn) const {
    return nColumn >= 0 && nColumn < GetColumnCount() ? m_columns[(size_t)nColumn].name : CString();
}

void CLMGGridCtrl::SetColumnWidth(int nColumn, int nWidth) {
    if (nColumn < 0 || nColumn >= GetColumnCount()) return;
    m_columns[(size_t)nColumn].width = std::max(0, nWidth);
    AdjustLayout();
}

int CLMGGridCtrl::GetColumnWidth(int nColumn) const {
    return nColumn >= 0 && nColumn < GetColumnCount() ? m_columns[(size_t)nColumn].width : 0;
}

void CLMGGridCtrl::SetColumnAlign(int nColumn, int nAlign) {
    if (nColumn < 0 || nColumn >= GetColumnCount()) return;
    m_columns[(size_t)nColumn].align = nAlign;
    if (m_hWnd) Invalidate(FALSE);
}

int CLMGGridCtrl::GetColumnAlign(int nColumn) const {
    return nColumn >= 0 && nColumn < GetColumnCount() ? m_columns[(size_t)nColumn].align : 0;
}

void CLMGGridCtrl::SetColumnDecimals(int nColumn, int nDecimals) {
    if (nColumn < 0 || nColumn >= GetColumnCount()) return;
    // A negative number turns the fixed decimals off, stored as -1; GetLabel then falls back to
    // FormatValue. More than 10 is cut to 10.
    m_columns[(size_t)nColumn].decimals = nDecimals < 0 ? -1 : std::min(nDecimals, 10);
    if (m_hWnd) Invalidate(FALSE);
}

int CLMGGridCtrl::GetColumnDecimals(int nColumn) const {
    return nColumn >= 0 && nColumn < GetColumnCount() ? m_columns[(size_t)nColumn].decimals : -1;
}

void CLMGGridCtrl::SetColumnVisible(int nColumn, BOOL bVisible) {
    if (nColumn < 0 || nColumn >= GetColumnCount()) return;
    m_columns[(size_t)nColumn].visible = bVisible;
    AdjustLayout();
}

BOOL CLMGGridCtrl::GetColumnVisible(int nColumn) const {
    return nColumn >= 0 && nColumn < GetColumnCount() && m_columns[(size_t)nColumn].visible;
}

// The order lists column indexes from left to right. It is taken only if it names each column
// exactly once: sorted, it must read 0, 1, 2 and so on, and its length must match. Otherwise the
// old order stays, so m_order can index m_columns without further checks.
void CLMGGridCtrl::SetColumnOrder(const std::vector<int>& order) {
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < (int)sorted.size(); ++i)
        if (sorted[(size_t)i] != i) return;  // not a permutation of the columns
    if ((int)order.size() != GetColumnCount()) return;
    m_order = order;
    AdjustLayout();
}

// Counts places from the left of the display order, not column indexes: after a reorder other
// columns may be frozen. A count above the number of columns is kept as it is, and the loops over
// m_order stop at the end.
void CLMGGridCtrl::FreezeColumns(int nCount) {
    m_nFrozen = std::max(0, nCount);
    AdjustLayout();
}

BOOL CLMGGridCtrl::IsColumnFrozen(int nColumn) const {
    for (int i = 0; i < (int)m_order.size() && i < m_nFrozen; ++i)
        if (m_order[(size_t)i] == nColumn) return TRUE;
    return FALSE;
}

// Sets the sort keys without reordering rows; Sort does both. The column is removed before it is
// added, so it appears once, and with bAdd it becomes the last and least significant key. An index
// out of range just clears the keys, or leaves the others if bAdd is set.
void CLMGGridCtrl::SetSortColumn(int nColumn, BOOL bAscending, BOOL bAdd) {
    if (!bAdd) m_sort.clear();
    RemoveSortColumn(nColumn);
    if (nColumn >= 0 && nColumn < GetColumnCount()) m_sort.emplace_back(nColumn, bAscending);
    if (m_hWnd) InvalidateRect(GetHeaderRect(), FALSE);
}

void CLMGGridCtrl::RemoveSortColumn(int nColumn) {
    m_sort.erase(std::remove_if(m_sort.begin(), m_sort.end(), [&](const std::pair<int, BOOL>& s) { return s.first == nColumn; }),
                 m_sort.end());
}

// ---------------------------------------------------------------------------------------------
// Header, row header, look
// ---------------------------------------------------------------------------------------------
void CLMGGridCtrl::EnableHeader(BOOL bEnable, DWORD dwFlags) {
    m_bHeader = bEnable;
    m_dwHeaderFlags = dwFlags;
    AdjustLayout();
}

void CLMGGridCtrl::SetHeaderHeight(int nHeight) {
    m_nHeaderHeight = std::max(0, nHeight);
    AdjustLayout();
}

// A height of 0 means automatic, two pixels more than a row: 22 for rows of 20.
int CLMGGridCtrl::GetHeaderHeight() const { return m_nHeaderHeight > 0 ? m_nHeaderHeight : m_nRowHeight + 2; }

void CLMGGridCtrl::EnableMarkSortedColumn(BOOL bMark, BOOL bRedraw) {
    m_bMarkSorted = bMark;
    if (bRedraw && m_hWnd) Invalidate(FALSE);
}

void CLMGGridCtrl::EnableRowHeader(BOOL bEnable, DWORD dwFlags, int nWidth) {
    m_bRowHeader = bEnable;
    m_dwRowHeaderFlags = dwFlags;
    m_nRowHeaderWidth = std::max(0, nWidth);
    AdjustLayout();
}

void CLMGGridCtrl::SetColorTheme(const CLMGGridColors& theme, BOOL bRedraw) {
    m_colors = theme;
    if (bRedraw && m_hWnd) Invalidate(FALSE);
}

void CLMGGridCtrl::SetRowHeight(int nHeight) {
    // The minimum of 4 also keeps HitTest from dividing by zero.
    m_nRowHeight = std::max(4, nHeight);
    AdjustLayout();
}

// ---------------------------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------------------------
CLMGGridItem* CLMGGridCtrl::CreateItem(int, int) { return new CLMGGridItem; }

// Makes a filled row that is not in the grid yet. It belongs to the caller until AddRow takes it
// over. CreateItem gets the ID that the row would receive if it were added next, or -1 in virtual
// mode, and a plain item stands in when it returns null.
CLMGGridRow* CLMGGridCtrl::CreateRow(int nColumns) {
    CLMGGridRow* r = new CLMGGridRow;
    r->m_pWndList = this;
    int rowId = m_bVirtual ? -1 : (int)m_rows.size();
    for (int c = 0; c < std::max(0, nColumns); ++c) {
        CLMGGridItem* item = CreateItem(rowId, c);
        if (!item) item = new CLMGGridItem;
        r->ReplaceItem(c, item);
    }
    return r;
}

// Takes ownership of the row. Its ID is the position at the time it is added; a later sort moves
// the row but leaves the ID, so an ID must not be used as a position afterwards. Without bRedraw
// the scroll bars are not updated either, which suits adding many rows before one AdjustLayout.
int CLMGGridCtrl::AddRow(CLMGGridRow* pRow, BOOL bRedraw) {
    if (!pRow) return -1;
    pRow->m_pWndList = this;
    pRow->m_nIdRow = (int)m_rows.size();
    m_rows.push_back(pRow);
    if (bRedraw) AdjustLayout();
    return pRow->m_nIdRow;
}

void CLMGGridCtrl::RemoveAll() {
    // The editor refers to an item of a row, so it must end before the rows are deleted.
    EndInplaceEdit(FALSE);
    for (CLMGGridRow* r : m_rows) delete r;
    m_rows.clear();
    m_nCurRow = -1;
    m_idCur = CLMGGridItemID();
    m_nTopRow = 0;
    AdjustLayout();
}

// In virtual mode the result is the one shared row, refilled on each call: a pointer from an
// earlier call then shows the new row's data.
CLMGGridRow* CLMGGridCtrl::GetRow(int nPos) const {
    if (m_bVirtual) return nPos >= 0 && nPos < m_nVirtualRows ? const_cast<CLMGGridCtrl*>(this)->GetVirtualRow(nPos) : nullptr;
    return nPos >= 0 && nPos < (int)m_rows.size() ? m_rows[(size_t)nPos] : nullptr;
}

CLMGGridRow* CLMGGridCtrl::GetCurSel() const { return m_nCurRow >= 0 ? GetRow(m_nCurRow) : nullptr; }

// A row at or past the end is refused and the selection stays. A negative row is accepted and
// clears it, since GetCurSel returns null below 0.
BOOL CLMGGridCtrl::SetCurSel(CLMGGridItemID idItem, DWORD dwSelMode, BOOL bRedraw) {
    if (idItem.m_nRow >= GetTotalRowCount()) return FALSE;
    if ((dwSelMode & 0x80) || (dwSelMode & 0x08)) idItem.m_nColumn = -1;
    m_nCurRow = idItem.m_nRow;
    m_idCur = idItem;
    if (bRedraw && m_hWnd) Invalidate(FALSE);
    return TRUE;
}

// Finds row and column under a point of the data area. A point right of the last column still
// returns its row, with column -1 and no item. In virtual mode the call fills the shared row
// through the callback.
CLMGGridRow* CLMGGridCtrl::HitTest(CPoint pt, CLMGGridItemID* pId, CLMGGridItem** ppItem) const {
    if (pId) *pId = CLMGGridItemID();
    if (ppItem) *ppItem = nullptr;
    CRect data = GetDataRect();
    if (!data.PtInRect(pt)) return nullptr;
    // With row 10 on top and rows of 20, a point 45 pixels below the top edge lies in row 10 + 45
    // / 20 = 12.
    int row = m_nTopRow + (pt.y - data.top) / m_nRowHeight;
    if (row >= GetTotalRowCount()) return nullptr;
    int col = -1;
    int frozenRight = data.left + FrozenWidth();
    for (int c : m_order) {
        int left = ColumnLeft(c);
        if (left == INT_MIN) continue;
        int right = left + m_columns[(size_t)c].width;
        // A scrolled column can lie partly under the frozen ones; the covered part belongs to the
        // frozen column, so the left edge is moved to where it becomes visible.
        if (!IsColumnFrozen(c)) left = std::max(left, frozenRight);
        if (pt.x >= left && pt.x < right) {
            col = c;
            break;
        }
    }
    CLMGGridRow* r = GetRow(row);
    if (pId) *pId = CLMGGridItemID(row, col);
    if (ppItem && r && col >= 0) *ppItem = r->GetItem(col);
    return r;
}

int CLMGGridCtrl::HitTestHeader(CPoint pt) const {
    CRect h = GetHeaderRect();
    if (!h.PtInRect(pt)) return -1;
    int frozenRight = GetDataRect().left + FrozenWidth();
    for (int c : m_order) {
        int left = ColumnLeft(c);
        if (left == INT_MIN) continue;
        int right = left + m_columns[(size_t)c].width;
        if (!IsColumnFrozen(c)) left = std::max(left, frozenRight);
        if (pt.x >= left && pt.x < right) return c;
    }
    return -1;
}

// Counts whole rows, so a partly visible last row is left out. At least 1 is returned, even for a
// very low window, which keeps paging moving.
int CLMGGridCtrl::GetPageRows() const { return std::max(1, GetDataRect().Height() / std::max(1, m_nRowHeight)); }

// Scrolls no further than needed: up until the row is the first, down until it is the last whole
// one. With 5 rows to a page and row 0 on top, row 7 needs 7 - 5 + 1 = 3 as the top row.
void CLMGGridCtrl::EnsureVisible(int nRow) {
    if (nRow < 0) return;
    int page = GetPageRows();
    if (nRow < m_nTopRow)
        ScrollTo(nRow, m_nHorzScroll);
    else if (nRow >= m_nTopRow + page)
        ScrollTo(nRow - page + 1, m_nHorzScroll);
}

// ---------------------------------------------------------------------------------------------
// Virtual mode
// ---------------------------------------------------------------------------------------------
void CLMGGridCtrl::EnableVirtualMode(LMGGRID_CALLBACK pCallback, LPARAM lParam) {
    m_bVirtual = TRUE;
    m_pfnCallback = pCallback;
    m_lCallbackParam = lParam;
    AdjustLayout();
}

void CLMGGridCtrl::SetVirtualRows(int nRows) {
    m_nVirtualRows = std::max(0, nRows);
    // A selection past the new end is dropped, since its row no longer exists.
    if (m_nCurRow >= m_nVirtualRows) m_nCurRow = -1;
    AdjustLayout();
    if (m_hWnd) Invalidate(FALSE);
}

// One row object serves the whole virtual grid. It is built again when the number of columns
// changed, then each cell is asked from the callback. A false answer or a missing callback clears
// the value. Painting does not come through here: DrawRow uses m_paintItems, so it leaves a row
// returned earlier untouched.
CLMGGridRow* CLMGGridCtrl::GetVirtualRow(int nRow) {
    if (!m_bVirtual || nRow < 0 || nRow >= m_nVirtualRows) return nullptr;
    int n = GetColumnCount();
    if (!m_pVirtualRow || m_pVirtualRow->GetItemCount() != n) {
        delete m_pVirtualRow;
        m_pVirtualRow = new CLMGGridRow;
        m_pVirtualRow->m_pWndList = this;
        for (int c = 0; c < n; ++c) {
            CLMGGridItem* item = CreateItem(nRow, c);
            m_pVirtualRow->ReplaceItem(c, item ? item : new CLMGGridItem);
        }
    }
    m_pVirtualRow->m_nIdRow = nRow;
    for (int c = 0; c < n; ++c) {
        CLMGGridItem* item = m_pVirtualRow->GetItem(c);
        LMGGRID_DISPINFO di;
        di.item.nRow = nRow;
        di.item.nCol = c;
        di.item.clrBackground = CLR_DEFAULT;
        di.item.clrText = CLR_DEFAULT;
        di.item.dwData = 0;
        if (m_pfnCallback && m_pfnCallback(&di, m_lCallbackParam)) {
            item->m_varValue = di.item.varValue;
            item->m_clrBack = di.item.clrBackground;
            item->m_clrText = di.item.clrText;
            item->m_dwData = di.item.dwData;
        } else {
            item->m_varValue.Clear();
        }
    }
    return m_pVirtualRow;
}

// ---------------------------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------------------------
void CLMGGridCtrl::DoColumnHeaderClick(int nColumn) {
    if (!(m_dwHeaderFlags & LMGGRID_HEADER_SORT) || nColumn < 0 || nColumn >= GetColumnCount()) return;
    // A click on the column already sorted reverses its direction; another column starts ascending
    // and replaces the former keys.
    BOOL asc = GetSortColumn() == nColumn ? !IsSortAscending() : TRUE;
    Sort(nColumn, asc, FALSE);
}

void CLMGGridCtrl::Sort(int nColumn, BOOL bAscending, BOOL bAdd) {
    SetSortColumn(nColumn, bAscending, bAdd);
    // Before the window exists the keys are just recorded, and the rows keep their order.
    if (!m_hWnd) return;
    ReposItems();
    AdjustLayout();
}

// The kind of an item's value in a sorted column: numbers, then texts, then empty values.
int CLMGGridCtrl::SortRank(const CLMGGridItem* pItem) {
    const VARIANT* v = pItem ? &pItem->GetValue() : nullptr;
    if (!v || v->vt == VT_EMPTY || v->vt == VT_NULL) return 2;
    return IsNumber(*v) ? 0 : 1;
}

// Returns -1, 0 or 1 for ascending order; two empty values are equal. Texts are compared by the
// bytes of their labels, so upper case comes before lower case and "10" before "9".
int CLMGGridCtrl::CompareItems(const CLMGGridItem* a, const CLMGGridItem* b) const {
    // Each kind keeps its own order and the kinds stay apart: comparing a number with a text by bytes
    // would make 9 < 10, "10" < "5" and "5" < 9 at once, and the sorted order would depend on where the
    // rows started (a "--" placeholder in a number column).
    const int ra = SortRank(a), rb = SortRank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 2) return 0;
    if (ra == 0) {
        double x = NumberOf(a->GetValue()), y = NumberOf(b->GetValue());
        return x < y ? -1 : x > y ? 1 : 0;
    }
    CString sa = a->GetLabel(), sb = b->GetLabel();
    const int c = strcmp(sa, sb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Orders the rows by the keys in m_sort, the first one deciding and the next ones breaking ties.
// With column 0 ascending and column 1 descending, the rows (1, 5), (1, 9), (0, 2) become (0, 2),
// (1, 9), (1, 5). A stable sort keeps rows with equal keys in their former order. Virtual rows are
// not stored here, so their order is up to the callback.
void CLMGGridCtrl::ReposItems() {
    if (m_bVirtual || m_sort.empty()) return;
    // The selected row is remembered by pointer and looked up again afterwards, so the selection
    // stays on the same data while its position changes.
    CLMGGridRow* cur = GetCurSel();
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](CLMGGridRow* r1, CLMGGridRow* r2) {
        for (const auto& s : m_sort) {
            const CLMGGridItem* a = r1->GetItem(s.first);
            const CLMGGridItem* b = r2->GetItem(s.first);
            // The kinds keep their rank in both directions (empty values and texts such as "--" stay
            // below the numbers); a descending sort reverses the order within a kind.
            const int ra = SortRank(a), rb = SortRank(b);
            if (ra != rb) return ra < rb;
            int c = CompareItems(a, b);
            if (c) return s.second ? c < 0 : c > 0;
        }
        return false;
    });
    if (cur) {
        auto it = std::find(m_rows.begin(), m_rows.end(), cur);
        m_nCurRow = (int)(it - m_rows.begin());
        m_idCur.m_nRow = m_nCurRow;
    }
    if (m_hWnd) Invalidate(FALSE);
}

// ---------------------------------------------------------------------------------------------
// Geometry and scrolling
// ---------------------------------------------------------------------------------------------
CRect CLMGGridCtrl::GetDataRect() const {
    CRect rc;
    if (!m_hWnd) return rc;
    GetClientRect(&rc);
    rc.left += GetRowHeaderWidth();
    if (m_bHeader) rc.top += GetHeaderHeight();
    if (m_bVertBar) rc.right -= ::GetSystemMetrics(SM_CXVSCROLL);
    if (m_bHorzBar) rc.bottom -= ::GetSystemMetrics(SM_CYHSCROLL);
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    return rc;
}

CRect CLMGGridCtrl::GetHeaderRect() const {
    if (!m_bHeader || !m_hWnd) return CRect();
    CRect d = GetDataRect(), rc;
    GetClientRect(&rc);
    return CRect(d.left, rc.top, d.right, rc.top + GetHeaderHeight());
}

CRect CLMGGridCtrl::GetRowHeaderRect() const {
    if (!m_bRowHeader || !m_hWnd) return CRect();
    CRect d = GetDataRect(), rc;
    GetClientRect(&rc);
    return CRect(rc.left, d.top, rc.left + m_nRowHeaderWidth, d.bottom);
}

CRect CLMGGridCtrl::GetSelectAllRect() const {
    if (!m_bRowHeader || !m_bHeader || !m_hWnd) return CRect();
    CRect rc;
    GetClientRect(&rc);
    return CRect(rc.left, rc.top, rc.left + m_nRowHeaderWidth, rc.top + GetHeaderHeight());
}

// Computed for rows outside the view as well; the rectangle then lies above or below the data area
// and the caller has to clip.
CRect CLMGGridCtrl::GetRowRect(int nRow) const {
    CRect d = GetDataRect();
    int y = d.top + (nRow - m_nTopRow) * m_nRowHeight;
    return CRect(d.left, y, d.right, y + m_nRowHeight);
}

int CLMGGridCtrl::FrozenWidth() const {
    int w = 0;
    for (int i = 0; i < (int)m_order.size() && i < m_nFrozen; ++i) {
        const Column& c = m_columns[(size_t)m_order[(size_t)i]];
        if (c.visible) w += c.width;
    }
    return w;
}

int CLMGGridCtrl::ScrollableWidth() const {
    int w = 0;
    for (int i = m_nFrozen; i < (int)m_order.size(); ++i) {
        const Column& c = m_columns[(size_t)m_order[(size_t)i]];
        if (c.visible) w += c.width;
    }
    return w;
}

// Gets the left edges in one pass for painting, where calling ColumnLeft for each column would
// walk the order again each time. Both must follow the same rules: hidden columns get INT_MIN,
// frozen ones ignore the horizontal scroll.
void CLMGGridCtrl::ColumnLefts(std::vector<int>& lefts) const {
    lefts.assign(m_columns.size(), INT_MIN);
    CRect d = GetDataRect();
    // Two running positions: with the data area starting at 30, one frozen column 50 wide and a
    // scroll of 20, the frozen part starts at 30 and the first scrolled column at 30 + 50 - 20 =
    // 60.
    int frozenX = d.left, scrollX = d.left + FrozenWidth() - m_nHorzScroll;
    for (int i = 0; i < (int)m_order.size(); ++i) {
        int c = m_order[(size_t)i];
        const Column& col = m_columns[(size_t)c];
        if (!col.visible) continue;
        int& x = i < m_nFrozen ? frozenX : scrollX;
        lefts[(size_t)c] = x;
        x += col.width;
    }
}

// Not clipped to the data area. A hidden or unknown column gives an empty rectangle.
CRect CLMGGridCtrl::GetCellRect(int nRow, int nColumn) const {
    int left = ColumnLeft(nColumn);
    if (left == INT_MIN) return CRect();
    CRect r = GetRowRect(nRow);
    return CRect(left, r.top, left + m_columns[(size_t)nColumn].width, r.bottom);
}

int CLMGGridCtrl::ColumnLeft(int nColumn) const {
    CRect d = GetDataRect();
    int frozenX = d.left, scrollX = d.left + FrozenWidth() - m_nHorzScroll;
    for (int i = 0; i < (int)m_order.size(); ++i) {
        int c = m_order[(size_t)i];
        const Column& col = m_columns[(size_t)c];
        bool frozen = i < m_nFrozen;
        if (c == nColumn) return col.visible ? (frozen ? frozenX : scrollX) : INT_MIN;
        if (!col.visible) continue;
        if (frozen)
            frozenX += col.width;
        else
            scrollX += col.width;
    }
    return INT_MIN;
}

BOOL CLMGGridCtrl::GetColumnRect(int nColumn, CRect& rect) const {
    rect.SetRectEmpty();
    int left = ColumnLeft(nColumn);
    if (left == INT_MIN || !m_hWnd) return FALSE;
    CRect h = m_bHeader ? GetHeaderRect() : GetDataRect();
    rect = CRect(left, h.top, left + m_columns[(size_t)nColumn].width, h.bottom);
    return TRUE;
}

// Must run after a change to the size, rows, columns or header. It decides on the bars, places
// them and lets ScrollTo bring the scroll position back into the new limits. Without a window it
// does nothing; OnCreate calls it later.
void CLMGGridCtrl::AdjustLayout() {
    if (!m_hWnd) return;
    CRect rc;
    GetClientRect(&rc);
    int sbW = ::GetSystemMetrics(SM_CXVSCROLL), sbH = ::GetSystemMetrics(SM_CYHSCROLL);
    int total = GetTotalRowCount();
    // Whether each bar is needed depends on the other: settle in two rounds.
    m_bVertBar = m_bHorzBar = FALSE;
    // Example with bars 17 thick and a data area of 300 by 100: five rows of 20 just fit, but
    // columns 310 wide need the horizontal bar. That leaves a height of 83, so the second round
    // adds the vertical bar too.
    for (int round = 0; round < 2; ++round) {
        CRect d = GetDataRect();
        m_bVertBar = (long long)total * m_nRowHeight > d.Height() + (m_bVertBar ? 0 : 0);
        d = GetDataRect();
        m_bHorzBar = ScrollableWidth() > d.Width() - FrozenWidth();
    }
    CRect d = GetDataRect();
    if (m_wndScrollVert.m_hWnd) {
        m_wndScrollVert.SetWindowPos(nullptr, rc.right - sbW, d.top, sbW, d.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        m_wndScrollVert.ShowWindow(m_bVertBar ? SW_SHOWNA : SW_HIDE);
    }
    if (m_wndScrollHorz.m_hWnd) {
        m_wndScrollHorz.SetWindowPos(nullptr, d.left, rc.bottom - sbH, d.Width(), sbH, SWP_NOZORDER | SWP_NOACTIVATE);
        m_wndScrollHorz.ShowWindow(m_bHorzBar ? SW_SHOWNA : SW_HIDE);
    }
    ScrollTo(m_nTopRow, m_nHorzScroll);
    Invalidate(FALSE);
}

// The single place where the scroll position changes during scrolling. Callers may pass values
// outside the range, such as a negative row or the total count; they are held between 0 and the
// last full page.
void CLMGGridCtrl::ScrollTo(int nTopRow, int nHorz) {
    int page = GetPageRows();
    int maxTop = std::max(0, GetTotalRowCount() - page);
    int maxHorz = std::max(0, ScrollableWidth() - (GetDataRect().Width() - FrozenWidth()));
    nTopRow = std::max(0, std::min(nTopRow, maxTop));
    nHorz = std::max(0, std::min(nHorz, maxHorz));
    bool moved = nTopRow != m_nTopRow || nHorz != m_nHorzScroll;
    m_nTopRow = nTopRow;
    m_nHorzScroll = nHorz;
    UpdateScrollBars();
    if (moved && m_hWnd) Invalidate(FALSE);
}

void CLMGGridCtrl::UpdateScrollBars() {
    if (!m_hWnd) return;
    if (m_wndScrollVert.m_hWnd) {
        // nMax is the last row, not the count, and the page is included, so the bar's own highest
        // position equals maxTop in ScrollTo: 100 rows with 10 to a page give 99 - (10 - 1) = 90.
        SCROLLINFO si = {sizeof(si), SIF_ALL | SIF_DISABLENOSCROLL, 0, std::max(0, GetTotalRowCount() - 1),
                         (UINT)GetPageRows(), m_nTopRow, 0};
        m_wndScrollVert.SetScrollInfo(&si, TRUE);
    }
    if (m_wndScrollHorz.m_hWnd) {
        CRect d = GetDataRect();
        SCROLLINFO si = {sizeof(si), SIF_ALL | SIF_DISABLENOSCROLL, 0, std::max(0, ScrollableWidth() - 1),
                         (UINT)std::max(1, d.Width() - FrozenWidth()), m_nHorzScroll, 0};
        m_wndScrollHorz.SetScrollInfo(&si, TRUE);
    }
}

void CLMGGridCtrl::OnSize(UINT, int, int) {
    Default();
    // The editor was placed over its cell once and does not follow it, so it is closed and its
    // text kept before the layout changes.
    EndInplaceEdit(TRUE);
    AdjustLayout();
}

namespace {

// Where a scroll code takes a position (the line-up and line-down codes equal the left and right
// ones); INT_MIN for codes that move nothing.
int ScrollTarget(UINT nSBCode, int cur, int line, int page, int end, CScrollBar& bar) {
    // Returns raw targets that can lie outside the range; ScrollTo limits them. The end is passed
    // as the full count for the same reason.
    switch (nSBCode) {
        case SB_LINEUP: return cur - line;
        case SB_LINEDOWN: return cur + line;
        case SB_PAGEUP: return cur - page;
        case SB_PAGEDOWN: return cur + page;
        case SB_TOP: return 0;
        case SB_BOTTOM: return end;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si = {};
            bar.GetScrollInfo(&si, SIF_TRACKPOS);
            return si.nTrackPos;
        }
        default: return INT_MIN;
    }
}

}  // namespace

void CLMGGridCtrl::OnVScroll(UINT nSBCode, UINT, CScrollBar*) {
    int top = ScrollTarget(nSBCode, m_nTopRow, 1, GetPageRows(), GetTotalRowCount(), m_wndScrollVert);
    // Codes that move nothing, such as SB_ENDSCROLL, leave before the editor is closed.
    if (top == INT_MIN) return;
    EndInplaceEdit(TRUE);
    ScrollTo(top, m_nHorzScroll);
}

void CLMGGridCtrl::OnHScroll(UINT nSBCode, UINT, CScrollBar*) {
    // A page is the width visible beside the frozen columns, as these do not scroll.
    int page = std::max(1, GetDataRect().Width() - FrozenWidth());
    int x = ScrollTarget(nSBCode, m_nHorzScroll, 20, page, ScrollableWidth(), m_wndScrollHorz);
    if (x == INT_MIN) return;
    EndInplaceEdit(TRUE);
    ScrollTo(m_nTopRow, x);
}

BOOL CLMGGridCtrl::OnMouseWheel(UINT, short zDelta, CPoint) {
    int notches = zDelta / WHEEL_DELTA;
    // A full notch is 120. Finer wheels send less, for example 30, where the division gives 0;
    // such a step counts as one notch in its direction. A delta of -240 gives -2 notches and moves
    // 6 rows down.
    if (!notches) notches = zDelta > 0 ? 1 : -1;
    ScrollTo(m_nTopRow - 3 * notches, m_nHorzScroll);
    return TRUE;
}

// The vertical keys work out a new current row, starting at row 0 if none is selected, and the
// limits are applied once after the switch. Left and right scroll by 20 pixels and leave the
// selection alone.
void CLMGGridCtrl::OnKeyDown(UINT nChar, UINT, UINT) {
    int total = GetTotalRowCount(), page = GetPageRows(), cur = m_nCurRow;
    switch (nChar) {
        case VK_UP: cur = cur < 0 ? 0 : cur - 1; break;
        case VK_DOWN: cur = cur < 0 ? 0 : cur + 1; break;
        case VK_PRIOR: cur = cur < 0 ? 0 : cur - page; break;
        case VK_NEXT: cur = cur < 0 ? 0 : cur + page; break;
        case VK_HOME: cur = 0; break;
        case VK_END: cur = total - 1; break;
        case VK_LEFT: ScrollTo(m_nTopRow, m_nHorzScroll - 20); return;
        case VK_RIGHT: ScrollTo(m_nTopRow, m_nHorzScroll + 20); return;
        default: Default(); return;
    }
    if (total <= 0) return;
    cur = std::max(0, std::min(cur, total - 1));
    SetCurSel(CLMGGridItemID(cur, m_idCur.m_nColumn), LMGGRID_SM_ROW, TRUE);
    EnsureVisible(cur);
}

void CLMGGridCtrl::OnSetFocus(CWnd*) {
    Default();
    Invalidate(FALSE);
}

void CLMGGridCtrl::OnKillFocus(CWnd*) {
    Default();
    Invalidate(FALSE);
}

LRESULT CLMGGridCtrl::OnSetFont(WPARAM wParam, LPARAM lParam) {
    m_hFont = (HFONT)wParam;
    if (lParam && m_hWnd) Invalidate(FALSE);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Mouse and editing
// ---------------------------------------------------------------------------------------------
void CLMGGridCtrl::OnLButtonDown(UINT, CPoint pt) {
    // An open editor is finished first, so its text is in the cell before the click selects a row,
    // sorts or changes another item.
    EndInplaceEdit(TRUE);
    SetFocus();
    int col = HitTestHeader(pt);
    if (col >= 0) {
        if (m_dwHeaderFlags & LMGGRID_HEADER_SORT) DoColumnHeaderClick(col);
        return;
    }
    CLMGGridItemID id;
    if (!HitTest(pt, &id)) return;
    SetCurSel(id, LMGGRID_SM_ROW, TRUE);
    // The item gets the click after the selection moved to its row.
    CLMGGridRow* row = GetRow(id.m_nRow);
    CLMGGridItem* item = row ? row->GetItem(id.m_nColumn) : nullptr;
    if (item) item->OnClickValue(WM_LBUTTONDOWN, pt);
}

void CLMGGridCtrl::OnRButtonDown(UINT, CPoint pt) {
    EndInplaceEdit(TRUE);
    SetFocus();
    CLMGGridItemID id;
    if (HitTest(pt, &id)) SetCurSel(id, LMGGRID_SM_ROW, TRUE);
    Default();
}

void CLMGGridCtrl::OnLButtonDblClk(UINT, CPoint pt) {
    CLMGGridItemID id;
    CLMGGridRow* row = HitTest(pt, &id);
    if (!row) return;
    // The column is set without SetCurSel, which can reset it to -1 depending on the mode.
    // EditItem falls back on it when its own hit test gives another row.
    m_idCur.m_nColumn = id.m_nColumn;
    CPoint p = pt;
    EditItem(row, &p);
}

// Sent, so the parent has dealt with the change when this returns. It receives the grid's control
// ID in wParam and the item in lParam; the grid keeps owning the item.
void CLMGGridCtrl::OnItemChanged(CLMGGridItem* pItem, int, int) {
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), LMGGridItemChangedMessage(), (WPARAM)GetDlgCtrlID(), (LPARAM)pItem);
}

// Takes the column from the click if that hits the given row, else from the current cell. Editing
// needs an item that allows it and is not read-only.
BOOL CLMGGridCtrl::EditItem(CLMGGridRow* pRow, LPPOINT lptClick) {
    if (!pRow || !m_hWnd) return FALSE;
    int col = m_idCur.m_nColumn;
    if (lptClick) {
        CLMGGridItemID id;
        if (HitTest(*lptClick, &id) == pRow) col = id.m_nColumn;
    }
    CLMGGridItem* item = pRow->GetItem(col);
    if (!item || !item->IsAllowEdit() || item->IsReadOnly()) return FALSE;
    return OnBeginInplaceEdit(item);
}

BOOL CLMGGridCtrl::OnBeginInplaceEdit(CLMGGridItem* pItem) {
    EndInplaceEdit(FALSE);
    CLMGGridRow* row = pItem->GetParentRow();
    if (!row) return FALSE;
    // A row's ID is not its position after a sort, so the position is searched for. A virtual row
    // has no place in m_rows and carries its position as its ID.
    int pos = m_bVirtual ? row->GetRowId() : (int)(std::find(m_rows.begin(), m_rows.end(), row) - m_rows.begin());
    if (pos < 0 || pos >= GetTotalRowCount()) return FALSE;
    // Scrolling comes before the cell is measured, since it moves the cell. The rectangle is then
    // cut to the data area, so the editor does not cover headers or bars.
    EnsureVisible(pos);
    CRect rc = GetCellRect(pos, pItem->GetColumnId());
    CRect d = GetDataRect();
    rc.IntersectRect(&rc, &d);
    if (rc.IsRectEmpty()) return FALSE;
    CLMGInplaceEdit* e = new CLMGInplaceEdit;
    if (!e->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, rc, this, 0xE8FD)) {
        delete e;
        return FALSE;
    }
    e->SetFont(CFont::FromHandle(m_hFont), FALSE);
    e->SetWindowText(pItem->GetLabel());
    e->SetSel(0, -1);
    e->SetFocus();
    m_pInplaceEdit = e;
    m_pEditItem = pItem;
    return TRUE;
}

// Turns the edited text back into the type of the old value. In a VT_I4 cell "42" becomes a number
// again, while "abc" makes ChangeType throw and the old value stays. Empty cells and those without
// a number type take the text as a string. Flag and notice follow after the value is stored.
BOOL CLMGGridCtrl::OnEndInplaceEdit(CLMGGridItem* pItem) {
    if (!pItem || !m_pInplaceEdit) return FALSE;
    CString text;
    m_pInplaceEdit->GetWindowText(text);
    COleVariant v(text);
    VARTYPE want = pItem->GetValue().vt;
    if (want != VT_EMPTY && want != VT_BSTR && IsNumber(pItem->GetValue())) {
        try {
            v.ChangeType(want);
        } catch (CException* e) {
            e->Delete();
            return FALSE;  // not a number: the value stays
        }
    }
    pItem->SetValue(v, TRUE);
    pItem->SetItemChanged(TRUE);
    OnItemChanged(pItem, pItem->GetParentRow() ? pItem->GetParentRow()->GetRowId() : -1, pItem->GetColumnId());
    return TRUE;
}

void CLMGGridCtrl::EndInplaceEdit(BOOL bSave) {
    if (!m_pInplaceEdit) return;
    CEdit* e = m_pInplaceEdit;
    CLMGGridItem* item = m_pEditItem;
    // Saving must come first, as it reads the text from the editor window.
    if (bSave) OnEndInplaceEdit(item);
    // Cleared before the window is destroyed: losing the focus makes the editor post one more end
    // notice, and OnEditEnd then finds no editor with that handle.
    m_pInplaceEdit = nullptr;
    m_pEditItem = nullptr;
    e->DestroyWindow();  // deletes itself
}

LRESULT CLMGGridCtrl::OnEditEnd(WPARAM wParam, LPARAM lParam) {
    if (!m_pInplaceEdit || (HWND)lParam != m_pInplaceEdit->m_hWnd) return 0;
    EndInplaceEdit(wParam != 0);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------
COLORREF CLMGGridCtrl::RowBackColor(int nRow, BOOL bSelected) const {
    if (bSelected) return Pick(m_colors.m_SelColors.m_clrBackground, globalData.clrHilite);
    const CLMGGridColors::ColorData& c = (nRow % 2 == 0) ? m_colors.m_EvenColors : m_colors.m_OddColors;
    return Pick(c.m_clrBackground, Pick(m_colors.m_clrBackground, globalData.clrWindow));
}

// Own colours of an item give way to the selection, so a selected row looks uniform. The right and
// bottom pixel lines are left out of fill and text, because the grid lines run there.
void CLMGGridCtrl::DrawCell(CDC* pDC, CLMGGridItem* pItem, const CRect& rc, int nRow, int, BOOL bSelected,
                            COLORREF clrBack, COLORREF clrText) {
    if (!pItem) return;
    // The row is filled already: only a cell of its own colour is filled again.
    if (!bSelected && pItem->m_clrBack != CLR_DEFAULT && pItem->m_clrBack != clrBack)
        pDC->FillSolidRect(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1, pItem->m_clrBack);
    if (!bSelected && pItem->m_clrText != CLR_DEFAULT) clrText = pItem->m_clrText;
    // Kept for CLMGGridItem::Redraw, which invalidates this rectangle.
    pItem->m_rect = rc;
    pDC->SetTextColor(clrText);
    CRect inner(rc.left, rc.top, rc.right - 1, rc.bottom - 1);
    pItem->OnDrawValue(pDC, inner);
    (void)nRow;
}

// Fills the whole row and its bottom line first, then draws the cells over it in one or two
// passes. DrawRows must have filled m_paintLefts before. In virtual mode pRow is null and the
// values come from the callback.
void CLMGGridCtrl::DrawRow(CDC* pDC, int nRow, CLMGGridRow* pRow, const CRect& rcRow, const CRect& d) {
    BOOL sel = nRow == m_nCurRow;
    COLORREF back = RowBackColor(nRow, sel);
    COLORREF text = sel ? Pick(m_colors.m_SelColors.m_clrText, globalData.clrTextHilite)
                        : Pick(m_colors.m_clrText, globalData.clrWindowText);
    int frozenRight = d.left + FrozenWidth();
    pDC->FillSolidRect(d.left, rcRow.top, d.Width(), rcRow.Height(), back);
    pDC->FillSolidRect(d.left, rcRow.bottom - 1, d.Width(), 1, Pick(m_colors.m_clrHorzLine, RGB(222, 222, 222)));
    // Scrolled columns first, clipped at the frozen ones; then the frozen columns.
    // Without frozen columns one pass does, clipped by the data area alone.
    for (int pass = 0; pass < (m_nFrozen > 0 ? 2 : 1); ++pass) {
        int saved = m_nFrozen > 0 ? pDC->SaveDC() : 0;
        if (m_nFrozen > 0 && pass == 0)
            pDC->IntersectClipRect(frozenRight, rcRow.top, d.right, rcRow.bottom);
        else if (m_nFrozen > 0)
            pDC->IntersectClipRect(d.left, rcRow.top, frozenRight, rcRow.bottom);
        for (int i = 0; i < (int)m_order.size(); ++i) {
            bool frozen = i < m_nFrozen;
            if (frozen != (pass == 1)) continue;
            int c = m_order[(size_t)i];
            const Column& col = m_columns[(size_t)c];
            if (!col.visible || !col.width) continue;
            int left = m_paintLefts[(size_t)c];
            CRect cell(left, rcRow.top, left + col.width, rcRow.bottom);
            // Skips cells that lie wholly outside the visible part, which in virtual mode also
            // saves the callback for them.
            if (cell.right <= (frozen ? d.left : frozenRight) || cell.left >= d.right) continue;
            CLMGGridItem* item = nullptr;
            if (m_bVirtual) {
                // One item per column is reused for all rows painted, so painting a large virtual
                // grid creates no items once these exist. They are separate from the shared row of
                // GetVirtualRow.
                if ((int)m_paintItems.size() != GetColumnCount()) {
                    for (CLMGGridItem* p : m_paintItems) delete p;
                    m_paintItems.clear();
                    for (int k = 0; k < GetColumnCount(); ++k) {
                        CLMGGridItem* p = CreateItem(nRow, k);
                        if (!p) p = new CLMGGridItem;
                        p->m_nColumn = k;
                        m_paintItems.push_back(p);
                    }
                }
                item = m_paintItems[(size_t)c];
                LMGGRID_DISPINFO di;
                di.item.nRow = nRow;
                di.item.nCol = c;
                di.item.clrBackground = CLR_DEFAULT;
                di.item.clrText = CLR_DEFAULT;
                di.item.dwData = 0;
                if (m_pfnCallback && m_pfnCallback(&di, m_lCallbackParam)) {
                    // The value moves into the item; the old one goes with the record.
                    VARIANT t = item->m_varValue;
                    static_cast<VARIANT&>(item->m_varValue) = di.item.varValue;
                    static_cast<VARIANT&>(di.item.varValue) = t;
                    item->m_clrBack = di.item.clrBackground;
                    item->m_clrText = di.item.clrText;
                } else {
                    item->m_varValue.Clear();
                    item->m_clrBack = item->m_clrText = CLR_DEFAULT;
                }
            } else {
                item = pRow ? pRow->GetItem(c) : nullptr;
            }
            if (item) DrawCell(pDC, item, cell, nRow, c, sel, back, text);
        }
        if (saved) pDC->RestoreDC(saved);
    }
}

// Draws the rows that meet the update rectangle, then the column lines over them, both clipped to
// the data area.
void CLMGGridCtrl::DrawRows(CDC* pDC, const CRect& rcUpdate) {
    CRect d = GetDataRect();
    int total = GetTotalRowCount();
    int saved = pDC->SaveDC();
    pDC->IntersectClipRect(d.left, d.top, d.right, d.bottom);
    // Worked out once here, since the left edges are the same for all rows of this paint.
    ColumnLefts(m_paintLefts);
    int bottom = d.top;
    for (int i = m_nTopRow; i < total; ++i) {
        CRect r = GetRowRect(i);
        if (r.top >= d.bottom) break;
        // Taken before the update test, so skipped rows count too and the column lines reach down
        // to the last row on screen, but not into the empty area below it.
        bottom = r.bottom;
        CRect meet;
        if (!meet.IntersectRect(&r, &rcUpdate)) continue;  // only rows that meet the update region
        DrawRow(pDC, i, m_bVirtual ? nullptr : m_rows[(size_t)i], r, d);
    }
    // Column lines down the rows, one stroke per column.
    COLORREF v = Pick(m_colors.m_clrVertLine, RGB(222, 222, 222));
    int frozenRight = d.left + FrozenWidth();
    for (int c : m_order) {
        int left = m_paintLefts[(size_t)c];
        if (left == INT_MIN) continue;
        int x = left + m_columns[(size_t)c].width - 1;
        // A line hidden under the frozen columns or right of the data area is not drawn.
        if (x < (IsColumnFrozen(c) ? d.left : frozenRight) || x >= d.right) continue;
        pDC->FillSolidRect(x, d.top, 1, bottom - d.top, v);
    }
    pDC->RestoreDC(saved);
}

void CLMGGridCtrl::OnFillHeaderBackground(CDC* pDC, CRect rect) {
    if (m_colors.m_HeaderColors.m_clrBackground != CLR_DEFAULT)
        FillColor(pDC, rect, m_colors.m_HeaderColors, globalData.clrBtnFace);
    else
        CLMGVisualManager::GetInstance()->OnFillGridHeaderBackground(this, pDC, rect);
}

// A header background set in the colour theme replaces the manager's look; the border and text
// colours are decided separately in DrawHeaderPart.
void CLMGGridCtrl::FillHeaderPartBackground(CDC* pDC, const CRect& rect, int) {
    if (m_colors.m_HeaderColors.m_clrBackground != CLR_DEFAULT)
        FillColor(pDC, rect, m_colors.m_HeaderColors, globalData.clrBtnFace);
    else
        CLMGVisualManager::GetInstance()->OnFillGridHeaderBackground(this, pDC, rect);
}

void CLMGGridCtrl::DrawHeaderPart(CDC* pDC, const CRect& rect, int nColumn) {
    CLMGVisualManager* vm = CLMGVisualManager::GetInstance();
    FillHeaderPartBackground(pDC, rect, nColumn);
    if (m_colors.m_HeaderColors.m_clrBorder != CLR_DEFAULT) {
        COLORREF b = m_colors.m_HeaderColors.m_clrBorder;
        pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), b);
        pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, b);
    } else {
        vm->OnDrawGridHeaderItemBorder(this, pDC, rect, FALSE);
    }
    pDC->SetTextColor(Pick(m_colors.m_HeaderColors.m_clrText, vm->GetGridHeaderTextColor(this)));
    CRect text = rect;
    text.DeflateRect(3, 0);
    bool sorted = m_bMarkSorted && GetSortColumn() == nColumn;
    // Makes room for the triangle: with the margin the text ends 13 pixels before the right edge,
    // and the triangle covers the pixels from 12 to 6 before it.
    if (sorted) text.right -= 10;
    pDC->DrawText(GetColumnName(nColumn), &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (sorted) {
        // A small triangle: up for ascending, down for descending.
        int cx = rect.right - 9, cy = rect.CenterPoint().y;
        COLORREF a = RGB(96, 96, 96);
        for (int i = 0; i < 4; ++i) {
            // The four lines are 1, 3, 5 and 7 pixels wide from the top when ascending, and 7, 5,
            // 3 and 1 when descending.
            int w = IsSortAscending() ? i : 3 - i;
            pDC->FillSolidRect(cx - w, cy - 2 + i, 2 * w + 1, 1, a);
        }
    }
}

void CLMGGridCtrl::OnDrawHeader(CDC* pDC) {
    CRect h = GetHeaderRect();
    if (h.IsRectEmpty()) return;
    OnFillHeaderBackground(pDC, h);
    DrawColumnHeaders(pDC, h, 0, 0);
}

// Draws the header cells over the height of h, or between rowTop and rowBottom if that range is
// not empty; OnDrawHeader passes 0 and 0 for the full height. Without frozen columns the second
// pass has nothing to draw.
void CLMGGridCtrl::DrawColumnHeaders(CDC* pDC, const CRect& h, int rowTop, int rowBottom) {
    const int frozenRight = GetDataRect().left + FrozenWidth();
    // The scrolled columns first, clipped right of the frozen ones, then the frozen ones over their own part.
    for (int pass = 0; pass < 2; ++pass) {
        int saved = pDC->SaveDC();
        if (pass == 0)
            pDC->IntersectClipRect(frozenRight, h.top, h.right, h.bottom);
        else
            pDC->IntersectClipRect(h.left, h.top, frozenRight, h.bottom);
        for (int c : m_order) {
            if (IsColumnFrozen(c) != (pass == 1)) continue;
            CRect r;
            if (!GetColumnRect(c, r) || r.right <= h.left || r.left >= h.right || !r.Width()) continue;
            if (rowTop < rowBottom) {
                r.top = rowTop;
                r.bottom = rowBottom;
            }
            DrawHeaderPart(pDC, r, c);
        }
        pDC->RestoreDC(saved);
    }
}

// Everything is drawn into a bitmap of the client's size and the update rectangle is copied at the
// end, so no half-drawn state shows. The data rows come first, the headers and the corner after
// them.
void CLMGGridCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if (rc.IsRectEmpty()) return;
    CRect upd = dc.m_ps.rcPaint;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
    CBitmap* oldBmp = mem.SelectObject(&bmp);
    HGDIOBJ oldFont = ::SelectObject(mem.m_hDC, m_hFont ? m_hFont : ::GetStockObject(DEFAULT_GUI_FONT));
    mem.SetBkMode(TRANSPARENT);

    CRect d = GetDataRect();
    mem.FillSolidRect(&upd, Pick(m_colors.m_clrBackground, globalData.clrWindow));
    DrawRows(&mem, upd);
    OnDrawHeader(&mem);

    CLMGVisualManager* vm = CLMGVisualManager::GetInstance();
    CRect rh = GetRowHeaderRect();
    if (!rh.IsRectEmpty()) {
        vm->OnFillGridRowHeaderBackground(this, &mem, rh);
        int total = GetTotalRowCount();
        mem.SetTextColor(vm->GetGridHeaderTextColor(this));
        for (int i = m_nTopRow; i < total; ++i) {
            CRect r = GetRowRect(i);
            if (r.top >= d.bottom) break;
            // The last row may reach below the data area; its header cell is cut there.
            CRect cell(rh.left, r.top, rh.right, std::min(r.bottom, d.bottom));
            vm->OnDrawGridRowHeaderItemBorder(this, &mem, cell, i == m_nCurRow);
            if (m_bLineNumbers) {
                CString n;
                // Numbers the rows by their place on screen order, starting at 1, so they stay
                // consecutive after a sort.
                n.Format("%d", i + 1);
                mem.DrawText(n, &cell, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
            }
        }
    }
    CRect corner = GetSelectAllRect();
    if (!corner.IsRectEmpty()) {
        vm->OnFillGridSelectAllAreaBackground(this, &mem, corner, FALSE);
        vm->OnDrawGridSelectAllAreaBorder(this, &mem, corner, FALSE);
    }
    // The little square where the two bars meet.
    if (m_bVertBar && m_bHorzBar) mem.FillSolidRect(d.right, d.bottom, rc.right - d.right, rc.bottom - d.bottom, globalData.clrBtnFace);

    dc.BitBlt(upd.left, upd.top, upd.Width(), upd.Height(), &mem, upd.left, upd.top, SRCCOPY);
    ::SelectObject(mem.m_hDC, oldFont);
    // The bitmap must be out of the DC before it is destroyed, which happens ahead of mem.
    mem.SelectObject(oldBmp);
}

// ---------------------------------------------------------------------------------------------
// Layouts
// ---------------------------------------------------------------------------------------------
CString CLMGGridCtrl::StateKeyName(LPCSTR lpszProfileName, int nIndex) {
    CString k;
    k.Format("%sLMGGridCtrl-%d", lpszProfileName ? lpszProfileName : "", nIndex);
    return k;
}

// Stores the layout as parallel arrays in column index order; the display order is an array of its
// own. The names are stored so that LoadStateFor can tell whether the layout fits. Returns FALSE
// as soon as one value cannot be written.
BOOL CLMGGridCtrl::SaveStateFor(AFX_MODULE_STATE* pModuleState, LPCSTR lpszProfileName, int nIndex) {
    CLMGRegistrySP sp;
    CLMGRegistry& reg = sp.CreateFor(pModuleState, FALSE, FALSE);
    if (!reg.Open(StateKeyName(lpszProfileName, nIndex))) return FALSE;
    CStringArray names;
    CArray<int, int> widths, order, visible, sort;
    for (const Column& c : m_columns) {
        names.Add(c.name);
        widths.Add(c.width);
        visible.Add(c.visible ? 1 : 0);
    }
    for (int o : m_order) order.Add(o);
    // Sort keys are flattened into pairs of column and direction: column 2 ascending, then column
    // 0 descending, is written as 2, 1, 0, 0.
    for (const auto& s : m_sort) {
        sort.Add(s.first);
        sort.Add(s.second ? 1 : 0);
    }
    return reg.Write("Columns", names) && reg.Write("Widths", widths) && reg.Write("Order", order) &&
           reg.Write("Visible", visible) && reg.Write("Sort", sort);
}

// Restores a layout onto columns that must already be inserted, with the same names in the same
// index order. After that check each value is applied by itself: one that is missing or has the
// wrong length is skipped and the grid keeps its own setting. The row data is not stored, but rows
// already present are sorted by the loaded keys.
BOOL CLMGGridCtrl::LoadStateFor(AFX_MODULE_STATE* pModuleState, LPCSTR lpszProfileName, int nIndex) {
    CLMGRegistrySP sp;
    CLMGRegistry& reg = sp.CreateFor(pModuleState, FALSE, TRUE);
    if (!reg.Open(StateKeyName(lpszProfileName, nIndex))) return FALSE;
    // A layout of other columns is dropped: the grid keeps its own.
    CStringArray names;
    if (!reg.Read("Columns", names) || names.GetSize() != GetColumnCount()) return FALSE;
    for (int i = 0; i < GetColumnCount(); ++i)
        if (names[i] != m_columns[(size_t)i].name) return FALSE;
    int n = GetColumnCount();
    CArray<int, int> widths, order, visible, sort;
    if (reg.Read("Widths", widths) && widths.GetSize() == n)
        for (int i = 0; i < n; ++i) m_columns[(size_t)i].width = std::max(0, std::min(widths[i], 10000));
    if (reg.Read("Visible", visible) && visible.GetSize() == n)
        for (int i = 0; i < n; ++i) m_columns[(size_t)i].visible = visible[i] != 0;
    // SetColumnOrder checks the stored order once more and ignores one that is not a permutation.
    if (reg.Read("Order", order) && order.GetSize() == n) SetColumnOrder(std::vector<int>(order.GetData(), order.GetData() + n));
    // An odd length cannot consist of pairs and is ignored. Within a valid list, pairs that name a
    // column outside the grid are left out and the others keep their rank.
    if (reg.Read("Sort", sort) && sort.GetSize() % 2 == 0) {
        m_sort.clear();
        for (INT_PTR i = 0; i + 1 < sort.GetSize(); i += 2)
            if (sort[i] >= 0 && sort[i] < n) m_sort.emplace_back(sort[i], sort[i + 1] != 0);
        ReposItems();
    }
    AdjustLayout();
    return TRUE;
}
