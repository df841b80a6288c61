// The ETF desk's grids (see KrEtfGrids.h).
#include "KrEtfGrids.h"

#include <algorithm>

using etfdesk::CopyCell;
using etfdesk::CopyKind;
using etfdesk::CopyRow;

// ---------------------------------------------------------------------------------------------
// Free helpers
// ---------------------------------------------------------------------------------------------
const CLMGGridColors& EtfGridColors() {
    // The lambda runs once, on the first call, and later calls return the same object. Fields not
    // set here keep what the CLMGGridColors constructor gave them.
    static const CLMGGridColors theme = [] {
        CLMGGridColors t;
        t.m_clrBackground = ETF_DLG_BACK;
        t.m_HeaderColors.m_clrBackground = RGB(255, 255, 255);
        t.m_HeaderColors.m_clrGradient = RGB(255, 255, 255);
        t.m_HeaderColors.m_clrBorder = RGB(0xCE, 0xB9, 0xAD);  // 0xADB9CE
        t.m_EvenColors.m_clrBackground = ETF_ROW_EVEN;
        t.m_OddColors.m_clrBackground = ETF_ROW_ODD;
        t.m_SelColors.m_clrBackground = RGB(0xCE, 0xB9, 0xAD);
        t.m_SelColors.m_clrText = RGB(0, 0, 0);
        t.m_SelColors.m_clrBorder = RGB(0xCE, 0xB9, 0xAD);
        t.m_clrHorzLine = RGB(0xD0, 0xD0, 0xD0);
        t.m_clrVertLine = RGB(0xD0, 0xD0, 0xD0);
        return t;
    }();
    return theme;
}

// A type with no case, such as VT_EMPTY or VT_NULL, gives an empty string, so the result can't
// tell it from empty text. "%f" writes six decimals: 1.5 becomes "1.500000".
CString VariantToText(const VARIANT& value) {
    CString s;
    switch (value.vt) {
        // raw-number: a key to find a row by, never shown (a cell shows its column's decimals)
        case VT_R8: s.Format("%f", value.dblVal); break;
        case VT_BSTR: s = CLMGGridItem::FormatValue(value); break;
        case VT_I8: s.Format("%lld", (long long)value.llVal); break;
        case VT_INT: s.Format("%d", value.intVal); break;
        case VT_UINT: s.Format("%d", (int)value.uintVal); break;
        default: break;
    }
    return s;
}

// Scans from row 0 and stops at the first match, so among duplicates the lowest row wins. Only
// string cells are compared; a number never matches, whatever its text. nRow is written on success
// alone, so the caller's value survives a false return.
bool FindRowByText(CLMGGridCtrl* pGrid, const CString& text, int nColumn, int& nRow) {
    if (!pGrid || nColumn < 0 || nColumn >= pGrid->GetColumnCount()) return false;
    const int total = pGrid->GetTotalRowCount();
    for (int i = 0; i < total; ++i) {
        CLMGGridRow* row = pGrid->GetRow(i);
        CLMGGridItem* item = row ? row->GetItem(nColumn) : nullptr;
        if (!item || item->GetValue().vt != VT_BSTR) continue;
        if (VariantToText(item->GetValue()) == text) {
            nRow = i;
            return true;
        }
    }
    return false;
}

namespace {

// Numbers and flags are passed on as values, with kind telling which field holds them. Strings
// fill text and leave kind at its default.
CopyCell CopyCellOf(const CLMGGridItem* item) {
    CopyCell c;
    if (!item) return c;  // an empty cell keeps its tab
    const VARIANT& v = item->GetValue();
    switch (v.vt) {
        case VT_R8: c.kind = CopyKind::Real; c.real = v.dblVal; break;
        case VT_BSTR: c.text = (LPCSTR)CLMGGridItem::FormatValue(v); break;
        case VT_UI4: c.kind = CopyKind::Int32; c.integer = (int32_t)v.ulVal; break;
        case VT_INT: c.kind = CopyKind::Int32; c.integer = (int32_t)v.intVal; break;
        // VARIANT_TRUE is -1, not 1, so the test is against VARIANT_FALSE.
        case VT_BOOL: c.kind = CopyKind::Bool; c.flag = v.boolVal != VARIANT_FALSE; break;
        default: {
            // The standard conversion; a value that does not convert copies as nothing.
            VARIANT out;
            ::VariantInit(&out);
            // The result goes into a separate variant, so the cell's own value stays as it was
            // despite the const_cast. That variant owns the converted string, so the text has to
            // be taken before VariantClear frees it.
            if (SUCCEEDED(::VariantChangeType(&out, const_cast<VARIANT*>(&v), 0, VT_BSTR)))
                c.text = (LPCSTR)CLMGGridItem::FormatValue(out);
            ::VariantClear(&out);
            break;
        }
    }
    return c;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CKR_CLMGGridCtrl
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CKR_CLMGGridCtrl, CLMGGridCtrl)

BEGIN_MESSAGE_MAP(CKR_CLMGGridCtrl, CLMGGridCtrl)
    ON_WM_CREATE()
    ON_MESSAGE(WM_CONTEXTMENU, OnContextMenuMsg)
    ON_COMMAND(ID_ETF_GRID_COPY, OnCopy)
    ON_COMMAND(ID_ETF_GRID_REFRESH, OnRefresh)
END_MESSAGE_MAP()

CKR_CLMGGridCtrl::CKR_CLMGGridCtrl() {}
CKR_CLMGGridCtrl::~CKR_CLMGGridCtrl() {}

int CKR_CLMGGridCtrl::OnCreate(LPCREATESTRUCTA lpcs) {
    m_wndScrollVert.SetVisualStyle(1, TRUE);
    m_wndScrollHorz.SetVisualStyle(1, TRUE);
    return CLMGGridCtrl::OnCreate(lpcs);
}

// The list stops header clicks only: Sort called from code doesn't look at it. Adding a column
// twice changes nothing, as the list is just searched.
void CKR_CLMGGridCtrl::AddUnsortableColumn(int nColumn) { m_NoSortColumns.push_back(nColumn); }

void CKR_CLMGGridCtrl::DoColumnHeaderClick(int nColumn) {
    if (std::find(m_NoSortColumns.begin(), m_NoSortColumns.end(), nColumn) != m_NoSortColumns.end()) return;
    CLMGGridCtrl::DoColumnHeaderClick(nColumn);
}

// Drops the column and adds the row flag, so a click on one cell selects its whole row. It returns
// TRUE whatever the base class answered.
BOOL CKR_CLMGGridCtrl::SetCurSel(CLMGGridItemID idItem, DWORD dwSelMode, BOOL bRedraw) {
    idItem.m_nColumn = -1;
    CLMGGridCtrl::SetCurSel(idItem, dwSelMode | LMGGRID_SM_ROW, bRedraw);
    return TRUE;
}

// Without a window only the sort column and the selection are set. With one, the rows are put in
// order first and striped after that, because the stripe depends on a row's new position.
void CKR_CLMGGridCtrl::Sort(int nColumn, BOOL bAscending, BOOL bAdd) {
    CWaitCursor wait;
    SetSortColumn(nColumn, bAscending, bAdd);
    SetCurSel(CLMGGridItemID(), LMGGRID_SM_ROW, TRUE);
    if (!m_hWnd) return;
    ReposItems();
    if (!IsVirtualMode()) {
        for (int i = 0; i < GetRowCount(); ++i) {
            CLMGGridRow* row = GetRow(i);
            if (!row) continue;
            // The colour is stored on each item and would move along with its row, so two
            // even-coloured rows could end up next to each other. Rows 0, 2, 4 get the even colour
            // again, 1, 3, 5 the odd one. FALSE puts off the redraw for each cell.
            const COLORREF clr = i % 2 == 0 ? ETF_ROW_EVEN : ETF_ROW_ODD;
            for (int c = 0; c < row->GetItemCount(); ++c)
                if (CLMGGridItem* item = row->GetItem(c)) item->SetBackgroundColor(clr, FALSE);
        }
    }
    AdjustLayout();
}

LRESULT CKR_CLMGGridCtrl::OnContextMenuMsg(WPARAM, LPARAM lParam) {
    // The position is in screen coordinates and is signed: on a monitor left of the primary one, x
    // = -10 arrives as 65526, and the cast to short restores it. A menu asked for by keyboard
    // comes as (-1, -1), which the rectangle test below turns away unless the window covers that
    // point.
    CPoint screen((short)LOWORD(lParam), (short)HIWORD(lParam));
    CRect rcWnd;
    GetWindowRect(&rcWnd);
    if (!rcWnd.PtInRect(screen)) return 0;
    HMENU hMenu = ::LoadMenuA(etfdesk::ResourceModule(), MAKEINTRESOURCEA(IDR_ETF_GRIDMENU));
    if (!hMenu) return 0;
    CMenu menu;
    menu.Attach(hMenu);
    // TrackPopupMenu needs a popup, not the menu bar that the resource loads as, hence submenu 0.
    // It belongs to the loaded menu and goes with it in DestroyMenu.
    if (CMenu* pop = menu.GetSubMenu(0)) {
        CPoint client = screen;
        ScreenToClient(&client);
        // HitTest gets client coordinates while the menu is placed in screen ones, so both points
        // are kept.
        const BOOL onRow = HitTest(client) != nullptr;
        pop->EnableMenuItem(ID_ETF_GRID_COPY, MF_BYCOMMAND | (onRow ? MF_ENABLED : (MF_GRAYED | MF_DISABLED)));
        pop->EnableMenuItem(ID_ETF_GRID_REFRESH, MF_BYCOMMAND | MF_ENABLED);
        // The choice comes back to this window as WM_COMMAND, and the message map takes it to
        // OnCopy or OnRefresh.
        pop->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, this);
    }
    menu.DestroyMenu();
    return 0;
}

// Takes all columns and all rows, whatever is selected or scrolled into view. A row that can't be
// fetched still gets an entry, with present false and no cells, so later rows keep their index in
// the list.
CString CKR_CLMGGridCtrl::BuildCopyText() {
    std::vector<std::string> columns;
    for (int c = 0; c < GetColumnCount(); ++c) columns.push_back((LPCSTR)GetColumnName(c));
    std::vector<CopyRow> rows;
    const int total = GetTotalRowCount();
    // A negative count cast to size_t would become a huge number and make reserve throw.
    rows.reserve((size_t)std::max(0, total));
    for (int i = 0; i < total; ++i) {
        CLMGGridRow* row = IsVirtualMode() ? GetVirtualRow(i) : GetRow(i);
        CopyRow r;
        r.present = row != nullptr;
        if (row)
            for (int c = 0; c < GetColumnCount(); ++c) r.cells.push_back(CopyCellOf(row->GetItem(c)));
        rows.push_back(std::move(r));
    }
    const std::string text = etfdesk::GridCopyText(columns, rows);
    return CString(text.data(), (int)text.size());
}

void CKR_CLMGGridCtrl::OnCopy() { ModuleData::CopyToClipboard(BuildCopyText()); }

// SendMessage returns only after the main window has handled the request, and wParam tells it
// which grid asked.
void CKR_CLMGGridCtrl::OnRefresh() {
    HWND main = etfdesk::MainWnd();
    if (main && ::IsWindow(main)) ::SendMessageA(main, WM_ETF_GRID_REFRESH, (WPARAM)this, 0);
}

// ---------------------------------------------------------------------------------------------
// CTwoHeaderGridCtrl
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CTwoHeaderGridCtrl, CKR_CLMGGridCtrl)

BEGIN_MESSAGE_MAP(CTwoHeaderGridCtrl, CKR_CLMGGridCtrl)
END_MESSAGE_MAP()

CTwoHeaderGridCtrl::CTwoHeaderGridCtrl() : m_nGroupHeight(20) { SetHeaderHeight(etfdesk::TwoHeaderTotalHeight(20)); }
CTwoHeaderGridCtrl::~CTwoHeaderGridCtrl() {}

// The group row is at least 1 high. The total header height is worked out again from it, so the
// two must be changed together through this method.
void CTwoHeaderGridCtrl::SetGroupHeaderHeight(int H) {
    m_nGroupHeight = std::max(1, H);
    SetHeaderHeight(etfdesk::TwoHeaderTotalHeight(m_nGroupHeight));
}

etfdesk::TwoHeaderLayout CTwoHeaderGridCtrl::GetHeaderLayout() const {
    CRect client;
    if (m_hWnd) GetClientRect(&client);
    std::vector<int> spans;
    // Groups are read from key 0 up to the first gap: with keys 0, 1 and 3 only 0 and 1 are laid
    // out, so keys must be consecutive.
    for (int k = 0; m_HeaderGroups.count(k); ++k) spans.push_back(m_HeaderGroups.at(k).span);
    std::vector<etfdesk::HeaderSpan> cols;
    for (int c = 0; c < GetColumnCount(); ++c) {
        CRect r;
        etfdesk::HeaderSpan s;
        // A hidden or zero-width column is still added, marked as not visible, so that an index in
        // cols stays equal to the column number the spans count by.
        s.visible = GetColumnRect(c, r) && r.Width() > 0;
        s.left = r.left;
        s.right = r.right;
        cols.push_back(s);
    }
    return etfdesk::TwoHeaderGeometry(client.top, client.left, client.right, m_nGroupHeight, spans, cols);
}

void CTwoHeaderGridCtrl::OnFillHeaderBackground(CDC* pDC, CRect rect) { CKR_CLMGGridCtrl::OnFillHeaderBackground(pDC, rect); }
void CTwoHeaderGridCtrl::DrawHeaderPart(CDC* pDC, const CRect& rect, int nColumn) {
    CKR_CLMGGridCtrl::DrawHeaderPart(pDC, rect, nColumn);
}
void CTwoHeaderGridCtrl::FillHeaderPartBackground(CDC* pDC, const CRect& rect, int nColumn) {
    CKR_CLMGGridCtrl::FillHeaderPartBackground(pDC, rect, nColumn);
}

void CTwoHeaderGridCtrl::DrawGroupCell(CDC* pDC, const CRect& rect, int nGroup) {
    // A group belongs to no single column, so -1 is passed as the column number.
    FillHeaderPartBackground(pDC, rect, -1);
    DrawGroupBorder(pDC, rect, nGroup);
    auto it = m_HeaderGroups.find(nGroup);
    if (it == m_HeaderGroups.end()) return;
    CLMGVisualManager* vm = CLMGVisualManager::GetInstance();
    const CLMGGridColors& colors = GetColorTheme();
    // A text colour set in the theme wins; CLR_DEFAULT leaves the choice to the visual manager.
    pDC->SetTextColor(colors.m_HeaderColors.m_clrText != CLR_DEFAULT ? colors.m_HeaderColors.m_clrText
                                                                       : vm->GetGridHeaderTextColor(this));
    CRect text = rect;
    text.DeflateRect(2, 0);
    // DT_NOPREFIX draws an ampersand in a caption as it is, instead of underlining the next
    // letter.
    pDC->DrawText(it->second.caption, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void CTwoHeaderGridCtrl::DrawGroupBorder(CDC* pDC, const CRect& rect, int) {
    CLMGVisualManager::GetInstance()->OnDrawGridHeaderItemBorder(this, pDC, rect, FALSE);
}

// The order matters: the background covers the whole header, so captions and group cells have to
// follow it. The clip keeps group cells inside the header, and RestoreDC removes it again for
// whatever is drawn next.
void CTwoHeaderGridCtrl::OnDrawHeader(CDC* pDC) {
    CRect h = GetHeaderRect();
    if (h.IsRectEmpty()) return;
    const etfdesk::TwoHeaderLayout l = GetHeaderLayout();
    CRect whole(h.left, h.top, h.right, h.bottom);
    OnFillHeaderBackground(pDC, whole);
    // The column captions, moved down under the group row, with the grid's own clipping of scrolled
    // and frozen columns.
    DrawColumnHeaders(pDC, h, l.rowTop, l.rowBottom);
    int saved = pDC->SaveDC();
    pDC->IntersectClipRect(h.left, h.top, h.right, h.bottom);
    for (size_t i = 0; i < l.groups.size(); ++i) {
        const etfdesk::Box& b = l.groups[i];
        // A cell's place in the layout need not be its group number, so groupIndex gives the key
        // for the caption.
        DrawGroupCell(pDC, CRect(b.left, b.top, b.right, b.bottom), l.groupIndex[i]);
    }
    pDC->RestoreDC(saved);
}

// ---------------------------------------------------------------------------------------------
// CVirtualGridCtrl
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CVirtualGridCtrl, CKR_CLMGGridCtrl)

BEGIN_MESSAGE_MAP(CVirtualGridCtrl, CKR_CLMGGridCtrl)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CVirtualGridCtrl::CVirtualGridCtrl()
    : m_nCheckCol(-1), m_pfnSort(nullptr), m_hNotifyWnd(nullptr), m_nNotifyMsg(0), m_nNotifyParam(0) {}
CVirtualGridCtrl::~CVirtualGridCtrl() {}

int CVirtualGridCtrl::OnCreate(LPCREATESTRUCTA lpcs) {
    // If the base class fails, -1 stops the creation before a theme or timer is set on the window.
    if (CKR_CLMGGridCtrl::OnCreate(lpcs) == -1) return -1;
    SetColorTheme(EtfGridColors(), TRUE);
    SetTimer(kHoverTimer, kHoverPeriod);
    return 0;
}

void CVirtualGridCtrl::OnDestroy() {
    KillTimer(kHoverTimer);
    CKR_CLMGGridCtrl::OnDestroy();
}

void CVirtualGridCtrl::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kHoverTimer) {
        // Each bar hears the mouse at its centre, so its hot look follows the pointer when it left
        // without a leave notice.
        const int bars[] = {SB_VERT, SB_HORZ};
        for (int bar : bars) {
            CScrollBar* p = GetScrollBarCtrl(bar);
            HWND h = p ? p->m_hWnd : nullptr;
            if (!h || !::IsWindow(h)) continue;
            HWND focus = ::GetFocus();
            // A scroll bar that has the keyboard focus is left alone.
            if (focus && focus == h) continue;
            RECT r;
            ::GetWindowRect(h, &r);
            const int x = r.left + (r.right - r.left) / 2, y = r.top + (r.bottom - r.top) / 2;
            ::SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        }
    }
    Default();
}

void CVirtualGridCtrl::OnSize(UINT nType, int cx, int cy) {
    if (IsVirtualMode()) SetVirtualRows(GetTotalRowCount());
    CKR_CLMGGridCtrl::OnSize(nType, cx, cy);
}

// The message goes to the parent's parent, not the parent, with this grid in wParam. The base
// class isn't called, so a double click does nothing else here.
void CVirtualGridCtrl::OnLButtonDblClk(UINT, CPoint) {
    HWND parent = ::GetParent(m_hWnd);
    HWND grand = parent ? ::GetParent(parent) : nullptr;
    if (grand) ::SendMessageA(grand, WM_ETF_GRID_DBLCLK, (WPARAM)this, 0);
}

// Unlike the base version, this moves no rows: the callback sorts the data behind the grid, and
// setting the same row count again follows that. Without a callback only the sort column and the
// selection change. The selection goes to row 0. The callback gets 1 or 0 for the direction and
// isn't told about bAdd.
void CVirtualGridCtrl::Sort(int nColumn, BOOL bAscending, BOOL bAdd) {
    CWaitCursor wait;
    SetSortColumn(nColumn, bAscending, bAdd);
    SetCurSel(CLMGGridItemID(0, -1), LMGGRID_SM_ROW, TRUE);
    if (!m_hWnd) return;
    if (IsVirtualMode() && m_pfnSort) {
        m_pfnSort(nColumn, bAscending ? 1 : 0, this);
        SetVirtualRows(GetTotalRowCount());
    }
    AdjustLayout();
}

// Changes to items are ignored here; a click on a check box is reported by CVirtualCheckItem
// itself.
void CVirtualGridCtrl::OnItemChanged(CLMGGridItem*, int, int) {}

CLMGGridItem* CVirtualGridCtrl::CreateItem(int nRow, int nColumn) {
    // m_nCheckCol starts at -1, which matches no real column, so there are no check boxes until it
    // is set.
    CLMGGridItem* item = nColumn == m_nCheckCol ? new CVirtualCheckItem : CKR_CLMGGridCtrl::CreateItem(nRow, nColumn);
    // Odd rows get no colour of their own and are left to the theme set in OnCreate.
    if (item && nRow % 2 == 0) item->SetBackgroundColor(ETF_ROW_EVEN, FALSE);
    return item;
}

BOOL CVirtualGridCtrl::EditItem(CLMGGridRow*, LPPOINT) { return FALSE; }
BOOL CVirtualGridCtrl::OnBeginInplaceEdit(CLMGGridItem*) { return FALSE; }
BOOL CVirtualGridCtrl::OnEndInplaceEdit(CLMGGridItem*) { return FALSE; }

// ---------------------------------------------------------------------------------------------
// CVirtualCheckItem
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CVirtualCheckItem, CLMGGridCheckItem)

CVirtualCheckItem::CVirtualCheckItem() : CLMGGridCheckItem(FALSE, 0) {}
CVirtualCheckItem::~CVirtualCheckItem() {}

// The caller's flags are ignored: they are 32 after any call.
void CVirtualCheckItem::SetFlags(DWORD) { CLMGGridCheckItem::SetFlags(32); }

// Either mouse button toggles the box on the press, not on the release. Other messages and
// read-only items go to the base class. The new value is set before the notification, so the
// receiver already reads the new state; the row arrives as -1 if the item has no parent row.
BOOL CVirtualCheckItem::OnClickValue(UINT uiMsg, CPoint point) {
    if ((uiMsg != WM_LBUTTONDOWN && uiMsg != WM_RBUTTONDOWN) || IsReadOnly())
        return CLMGGridCheckItem::OnClickValue(uiMsg, point);
    SetValue(COleVariant(!GetState()), TRUE);
    SetItemChanged(TRUE);
    CVirtualGridCtrl* grid = dynamic_cast<CVirtualGridCtrl*>(GetOwnerList());
    if (grid && grid->m_hNotifyWnd && ::IsWindow(grid->m_hNotifyWnd)) {
        const int row = GetParentRow() ? GetParentRow()->GetRowId() : -1;
        ::SendMessageA(grid->m_hNotifyWnd, grid->m_nNotifyMsg, (WPARAM)(INT_PTR)row, grid->m_nNotifyParam);
    }
    return TRUE;
}

void CVirtualCheckItem::OnDrawValue(CDC* pDC, CRect rect) {
    // Calls CLMGGridItem directly, passing over CLMGGridCheckItem's own drawing, since the box is
    // drawn below.
    CLMGGridItem::OnDrawValue(pDC, rect);
    const COLORREF text = pDC->GetTextColor();
    CRect box = rect;
    box.DeflateRect(0, 2);
    const int side = std::max(0, box.Height());
    // Centres a square box: in a cell at left 100, 60 wide and 20 high, the side is 16, left is
    // 100 + 44 / 2 = 122 and right is 138. A cell under 4 high gives side 0.
    box.left = rect.left + (rect.Width() - side) / 2;
    box.right = box.left + side;
    CLMGVisualManager::GetInstance()->OnDrawCheckBox(pDC, box, FALSE, GetState() ? 1 : 0, !IsReadOnly());
    pDC->SetTextColor(text);
}

// ---------------------------------------------------------------------------------------------
// CKR_FrameWnd
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CKR_FrameWnd, CFrameWnd)

CKR_FrameWnd::CKR_FrameWnd() {}
CKR_FrameWnd::~CKR_FrameWnd() {}
