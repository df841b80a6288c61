// The record-driven list: columns from heads, cells from record bytes, sorting, checks, in-place
// edits, the context menu with its copy command, custom-draw colours and double-buffered painting.
#include "KrWidgetKit.h"

#include <mbstring.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ToolBox.h"

namespace {
// In a DLL this is the library's own handle rather than the program's, so the control's bitmaps
// are looked up where they were linked.
HINSTANCE OwnModule() { return AfxGetStaticModuleState()->m_hCurrentInstanceHandle; }

// Digits, sign and point of a number as typed (thousands commas dropped).
std::string NumberText(const CString& s) {
    // atof stops at a comma: "1,234.5" would read as 1, but with the comma dropped it reads as
    // 1234.5.
    std::string out;
    for (const char* p = s; *p; ++p)
        if (*p != ',' && *p != ' ') out += *p;
    return out;
}
}  // namespace

IMPLEMENT_DYNCREATE(CKR_Com_ListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CKR_Com_ListCtrl, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnNMCustomdraw)
    ON_NOTIFY_REFLECT(LVN_GETDISPINFOA, OnGetDispInfo)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
    ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_MESSAGE(WM_KRLIST_COPY, OnCopyRows)
    ON_MESSAGE(WM_KREDIT_DONE, OnEditDone)
    ON_COMMAND_RANGE(KR_LISTMENU_FIRST, KR_LISTMENU_LAST, OnMenuItem)
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONDOWN()
    ON_WM_SIZE()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CKR_Com_ListCtrl::CKR_Com_ListCtrl()
    : m_pHeads(nullptr), m_nColumns(0), m_nRecordSize(0), m_nHeld(0), m_nRows(0), m_nLastItemCount(-1), m_bSort(0),
      m_nSortCol(-1), m_nSortState(1), m_crText(RGB(54, 25, 52)), m_crBack(::GetSysColor(COLOR_WINDOW)),
      m_crAlternate(RGB(229, 221, 207)), m_bCheckBox(0), m_bKeepChecks(0), m_nSavedChecks(0), m_nVirtualCheck(1),
      m_nEditRow(0), m_nEditCol(0), m_bEditing(false), m_pImages(nullptr), m_bRowImages(0), m_bHideHorz(0),
      m_bHideBoth(0) {
    ClearMenuItem();
}

CKR_Com_ListCtrl::~CKR_Com_ListCtrl() {
    // The header window belongs to the list control. It is detached first because the CWnd
    // destructor would otherwise destroy a window it does not own.
    if (m_header.m_hWnd) m_header.UnsubclassWindow();
    delete m_pImages;
}

// The two lParam values are item data, not row numbers, so each is first looked up as an item. The
// cells are then compared by their displayed text, read as the column's format demands. The result
// is -1, 0 or 1, with 0 also for an item not found or a format without a case.
int CKR_Com_ListCtrl::OnCompareItems(LPARAM lParam1, LPARAM lParam2, int nColumn) {
    if (nColumn < 0 || nColumn >= m_nColumns || !m_pHeads) return 0;
    LVFINDINFOA fi = {};
    fi.flags = LVFI_PARAM;
    fi.lParam = lParam1;
    int r1 = (int)SendMessage(LVM_FINDITEMA, (WPARAM)-1, (LPARAM)&fi);
    fi.lParam = lParam2;
    int r2 = (int)SendMessage(LVM_FINDITEMA, (WPARAM)-1, (LPARAM)&fi);
    if (r1 < 0 || r2 < 0) return 0;
    CString a = GetItemText(r1, nColumn), b = GetItemText(r2, nColumn);
    auto sign = [](auto x, auto y) { return x < y ? -1 : x > y ? 1 : 0; };
    switch (m_pHeads[nColumn].nFormat) {
    case KR_LISTCELL_ROWNO:
    case KR_LISTCELL_INT:
    case KR_LISTCELL_BYTES: return sign(atoi(a), atoi(b));
    case KR_LISTCELL_DOUBLE:
    case KR_LISTCELL_FIXED4: return sign(atof(NumberText(a).c_str()), atof(NumberText(b).c_str()));
    case KR_LISTCELL_INT64: return sign(_atoi64(a), _atoi64(b));
    case KR_LISTCELL_DATE:
    case KR_LISTCELL_TIME:
    case KR_LISTCELL_TEXT:
    case KR_LISTCELL_TEXT2: {
        int c = _mbsicmp((const unsigned char*)(LPCSTR)a, (const unsigned char*)(LPCSTR)b);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    default: return 0;
    }
}

// This default leaves text and colours as they came. ShownText reads the result from m_cell and
// not through the returned pointer, so a hook has to write into the buffer it is given and stay
// within its size; pointing the text elsewhere has no effect.
int CKR_Com_ListCtrl::OnUpDataItemParam(int, int, int, KRLISTCTRL_HEAD*, char*&, unsigned long&, unsigned long&) {
    return 0;
}
int CKR_Com_ListCtrl::OnUpDataVirtualItemParam(int, int, int, KRLISTCTRL_HEAD*, char*&, unsigned long&,
                                               unsigned long&) {
    return 0;
}

void CKR_Com_ListCtrl::PreSubclassWindow() { CListCtrl::PreSubclassWindow(); }

BOOL CKR_Com_ListCtrl::PreTranslateMessage(MSG* pMsg) {
    // The space bar never toggles a check mark.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_SPACE) pMsg->wParam = pMsg->lParam = 0;
    return CListCtrl::PreTranslateMessage(pMsg);
}

// ---- columns and records -------------------------------------------------------------------

void CKR_Com_ListCtrl::SetHeadDef(KRLISTCTRL_HEAD* pHeads, int nCount, int nRecordSize, int) {
    if (!pHeads || nCount < 0) nCount = 0;
    if (nRecordSize < 0) nRecordSize = 0;
    // A new definition replaces the old columns.
    while (m_hWnd && DeleteColumn(0)) {
    }
    // Only the pointer is kept, so the caller's array of heads must live as long as the list uses
    // it. A null pointer goes with zero columns, which lets the range checks on the column also
    // protect m_pHeads.
    m_pHeads = nCount ? pHeads : nullptr;
    m_nColumns = nCount;
    m_nRecordSize = nRecordSize;
    int longest = 0;
    for (int i = 0; i < nCount; ++i) {
        longest = std::max(longest, std::min(std::max(pHeads[i].nLength, 0), KR_LISTCELL_MAXLEN));
        if (m_hWnd) {
            char title[65];
            lstrcpynA(title, pHeads[i].szTitle, sizeof(title));
            InsertColumn(i, title, pHeads[i].nAlign, pHeads[i].nWidth);
        }
    }
    // The buffer has ten bytes to spare beyond the longest field and does not shrink: fields of up
    // to 20 bytes give 30, and a later definition with shorter fields keeps the 30.
    m_cell.assign(std::max(m_cell.size(), (size_t)longest + 10), 0);
    // The two edit boxes are made once and reused for every cell. They are created without
    // WS_VISIBLE, so they stay hidden until OnClick places one over a cell.
    if (m_hWnd && !m_editPlain.m_hWnd) {
        m_editPlain.Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 0, 100, 50), this, KR_LISTEDIT_PLAIN);
        m_editPassword.Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, CRect(0, 0, 100, 50), this,
                              KR_LISTEDIT_PASSWORD);
        CFont* font = GetFont();
        m_editPlain.SetFont(font, FALSE);
        m_editPassword.SetFont(font, FALSE);
    }
    if (m_nSortCol >= 0 && m_header.m_hWnd) m_header.SetSortArrow(m_nSortCol, m_nSortState);
}

void CKR_Com_ListCtrl::SetListDataPiont(char* pRecords, int nCount) {
    // A positive count needs records; without them the list is empty.
    if (nCount < 0 || !pRecords || m_nRecordSize <= 0) nCount = 0;
    // This copy keeps the caller's order, unsorted. OnColumnClick goes back to it when sorting is
    // switched off, and the caller may free its own records after the call.
    m_held.assign(pRecords, pRecords + (size_t)nCount * m_nRecordSize);
    m_nHeld = nCount;
    Refill(m_held, nCount);
}

// Check marks live in the items, while a fill may put other records into the same rows. They are
// therefore saved by record content before the fill and matched again after it. A virtual list has
// one common mark and needs none of this.
void CKR_Com_ListCtrl::Refill(const std::vector<char>& records, int nCount) {
    if (IsVirtual()) {
        VirtualFill(nCount ? records.data() : nullptr, nCount);
        return;
    }
    const bool keep = m_bCheckBox && m_bKeepChecks;
    if (keep) SaveChecks();
    NormalFill(nCount ? records.data() : nullptr, nCount);
    if (keep) RestoreChecks();
}

// The records come in the order shown, not the order given. The pointer leads into m_display,
// which the next fill replaces, so it must not be kept across one.
void CKR_Com_ListCtrl::GetListDataPiont(char*& pRecords, int& nCount) {
    pRecords = m_nRows ? m_display.data() : nullptr;
    nCount = m_nRows;
}

void CKR_Com_ListCtrl::SortListData(char* pRecords, int nCount) {
    // The sort column may date from an earlier head definition with more columns, so it is checked
    // against the present count.
    if (!pRecords || nCount <= 1 || m_nSortCol < 0 || m_nSortCol >= m_nColumns) return;
    const KRLISTCTRL_HEAD& h = m_pHeads[m_nSortCol];
    char keyType = KrListSortKeyType(h.nSortKind);
    if (!keyType || h.nOffset < 0 || h.nOffset >= m_nRecordSize) return;
    CKRSearchAndSort sorter;
    // Whole records are moved in place. Both fills skip this call at state -1, so the direction
    // passed from them is 1 or 0.
    sorter.KR_qSort(pRecords, (unsigned)nCount, (unsigned)m_nRecordSize, keyType, (unsigned)h.nOffset,
                    (unsigned)m_nSortState);
}

// The fresh records are copied and sorted apart from the shown ones, then compared with them row
// by row. A periodic refresh with few changes thus redraws a few rows instead of the whole list.
void CKR_Com_ListCtrl::VirtualFill(const char* pRecords, int nCount) {
    std::vector<char> fresh;
    if (pRecords && nCount > 0) {
        fresh.assign(pRecords, pRecords + (size_t)nCount * m_nRecordSize);
        if (m_bSort && m_nSortCol >= 0 && m_nSortState != -1) SortListData(fresh.data(), nCount);
    }
    const int oldRows = m_nRows;
    // m_nLastItemCount starts at -1 and is set only once a window has been given its count.
    // Records filled in before the window existed therefore still lead to SetItemCountEx on the
    // next fill, even if the number of rows is the same.
    const bool sameCount = nCount == oldRows && nCount == m_nLastItemCount;
    std::vector<int> changed;
    if (sameCount) {
        for (int r = 0; r < nCount; ++r)
            if (memcmp(Record(fresh, r), Record(m_display, r), (size_t)m_nRecordSize) != 0) changed.push_back(r);
    }
    // The comparison above needs the old bytes, so the swap has to come after it.
    m_display.swap(fresh);
    m_nRows = nCount;
    if (!m_hWnd) return;
    if (sameCount) {
        // Same rows in the same places: only the rows whose bytes changed are drawn again.
        const int top = GetTopIndex(), last = top + GetCountPerPage();
        for (int r : changed)
            if (r >= top && r <= last) RedrawItems(r, r);
        return;
    }
    int top = GetTopIndex();
    // The flags stop the control from scrolling or repainting by itself; the view is then set and
    // repainted once below.
    SetItemCountEx(nCount, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    m_nLastItemCount = nCount;
    // If the list shrinks from 100 rows to 10 while row 40 was at the top, min(40, 9) brings row 9
    // into view.
    if (nCount > 0) EnsureVisible(std::min(top, nCount - 1), FALSE);
    Invalidate(FALSE);
}

void CKR_Com_ListCtrl::NormalFill(const char* pRecords, int nCount) {
    if (!m_hWnd) return;
    if (nCount <= 0) {
        DeleteAllItems();
        m_display.clear();
        m_nRows = 0;
        m_explicitCells.clear();
        return;
    }
    std::vector<char> fresh(pRecords, pRecords + (size_t)nCount * m_nRecordSize);
    if (m_nSortCol >= 0 && m_bSort && m_nSortState != -1) SortListData(fresh.data(), nCount);

    // The items keep their states and data; their texts come from the shown records on request
    // (LVN_GETDISPINFO), so a refill touches only the items that come or go, and repaints only the
    // rows whose bytes changed.
    const int oldItems = GetItemCount();
    const bool reshape = oldItems != nCount;
    const int mark = GetSelectionMark();
    const int hpos = GetScrollPos(SB_HORZ), vpos = GetTopIndex();
    // The old bytes are moved aside rather than dropped, because rowChanged compares them with the
    // new ones through the rest of this method.
    std::vector<char> previous = std::move(m_display);
    const int previousRows = m_nRows;
    m_display = std::move(fresh);
    m_nRows = nCount;
    auto rowChanged = [&](int r) {
        return r >= previousRows || memcmp(Record(previous, r), Record(m_display, r), (size_t)m_nRecordSize) != 0;
    };
    // Texts an edit put into a cell give way to the record again once the row's bytes change.
    for (auto it = m_explicitCells.begin(); it != m_explicitCells.end();) {
        const int r = it->first, c = it->second;
        // A row that is gone needs no reset: if it comes back later it is inserted anew with
        // callback text.
        if (r >= nCount || r >= oldItems) {
            it = m_explicitCells.erase(it);
        } else if (rowChanged(r)) {
            // The callback marker makes the control ask OnGetDispInfo for the text again, so the
            // cell follows the record once more.
            SetItemText(r, c, LPSTR_TEXTCALLBACKA);
            it = m_explicitCells.erase(it);
        } else {
            ++it;
        }
    }
    if (!reshape) {
        const int top = GetTopIndex(), last = top + GetCountPerPage();
        for (int r = top; r <= last && r < nCount; ++r) {
            CRect rc;
            if (rowChanged(r) && GetItemRect(r, &rc, LVIR_BOUNDS)) InvalidateRect(rc, FALSE);
        }
        return;
    }
    SetRedraw(FALSE);
    // Items are removed from the end so that the indexes still to be deleted do not shift: going
    // from 10 rows to 7 deletes 9, 8 and 7.
    for (int i = oldItems - 1; i >= nCount; --i) DeleteItem(i);
    for (int r = oldItems; r < nCount; ++r) {
        LVITEMA it = {};
        it.mask = LVIF_TEXT | LVIF_PARAM | (m_bRowImages ? LVIF_IMAGE : 0);
        it.iItem = r;
        it.pszText = LPSTR_TEXTCALLBACKA;
        // The item data is the row number. Since this method adds and removes items only at the
        // end, the numbers stay unique, which the lookup in OnCompareItems relies on.
        it.lParam = r;
        InsertItem(&it);
        for (int c = 1; c < m_nColumns; ++c) SetItemText(r, c, LPSTR_TEXTCALLBACKA);
        // Column images are set as a row is created, so rows that already exist keep the images
        // they have.
        for (const auto& ci : m_columnImages) {
            LVITEMA im = {};
            im.mask = LVIF_IMAGE;
            im.iItem = r;
            im.iSubItem = ci.first;
            im.iImage = ci.second;
            SetItem(&im);
        }
    }
    SetRedraw(TRUE);
    // When the marked row was cut off, the last row takes over: mark 9 with 7 rows left selects
    // row 6.
    if (mark > nCount - 1) {
        SetItemState(nCount - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SetSelectionMark(nCount - 1);
    }
    // Asking for the bottom row of the old page restores the view: with row 20 on top and 10 rows
    // to a page, row 29 is made visible. A shorter list limits this to its last row.
    if (vpos > 0) EnsureVisible(std::min(vpos + GetCountPerPage() - 1, nCount - 1), FALSE);
    SetScrollPos(SB_HORZ, hpos);
    Invalidate(FALSE);
}

// ---- cells -----------------------------------------------------------------------------------

void CKR_Com_ListCtrl::FillCellBuffer(int nRow, int nColumn) {
    // Clearing the whole buffer first, and copying at most its size less one, leaves a terminating
    // zero even when the field fills its full length without one.
    std::fill(m_cell.begin(), m_cell.end(), 0);
    if (!m_pHeads || nRow < 0 || nRow >= m_nRows || m_cell.empty()) return;
    const KRLISTCTRL_HEAD& h = m_pHeads[nColumn];
    if (!KrListHeadFits(h, m_nRecordSize)) return;
    memcpy(m_cell.data(), Record(m_display, nRow) + h.nOffset, std::min((size_t)h.nLength, m_cell.size() - 1));
}

// The text of a cell comes by one of two ways. Formats that KrListIsOwnCode accepts are formatted
// straight from the record. For the others the field's bytes go into m_cell and through the hook.
// Row and column must be in range; the callers here check them.
std::string CKR_Com_ListCtrl::ShownText(int nRow, int nColumn, int bFocused) {
    KRLISTCTRL_HEAD& h = m_pHeads[nColumn];
    if (KrListIsOwnCode(h.nFormat)) return KrListFormatCell(h, Record(m_display, nRow), m_nRecordSize, nRow);
    FillCellBuffer(nRow, nColumn);
    std::string raw(m_cell.data(), strnlen(m_cell.data(), m_cell.size()));
    char* text = m_cell.data();
    unsigned long fg = m_crText, bg = m_crBack;
    OnUpDataItemParam(nRow, nColumn, bFocused, &h, text, fg, bg);
    if (!m_cell.empty()) m_cell.back() = 0;  // the owner's text stays inside the buffer
    std::string owner(m_cell.data(), strnlen(m_cell.data(), m_cell.size()));
    // The hook's text counts only for formats above KR_LISTCELL_OWNER and only if it differs from
    // the field. For other formats the hook may colour the cell but not change its text.
    return h.nFormat > KR_LISTCELL_OWNER && owner != raw ? owner : raw;
}

CString CKR_Com_ListCtrl::GetCellText(int nRow, int nColumn) {
    if (nRow < 0 || nRow >= m_nRows || nColumn < 0 || nColumn >= m_nColumns) return CString();
    // A normal list is asked for the item text, which includes a text put there by an edit. A
    // virtual list stores no texts, so the cell is worked out again.
    if (!IsVirtual()) return GetItemText(nRow, nColumn);
    return CString(ShownText(nRow, nColumn, 0).c_str());
}

void CKR_Com_ListCtrl::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    auto* info = reinterpret_cast<NMLVDISPINFOA*>(pNMHDR);
    LVITEMA& it = info->item;
    if (it.iItem < 0 || it.iItem >= m_nRows || it.iSubItem < 0 || it.iSubItem >= m_nColumns) return;
    if ((it.mask & LVIF_TEXT) && it.pszText && it.cchTextMax > 0) {
        const int focused = GetNextItem(-1, LVNI_FOCUSED) == it.iItem;
        std::string text = ShownText(it.iItem, it.iSubItem, focused);
        lstrcpynA(it.pszText, text.c_str(), it.cchTextMax);
    }
    // All rows of a virtual list share one mark: 1 is the clear box and 2 the checked one, as in
    // the control's state images.
    if (IsVirtual() && m_bCheckBox && (it.mask & LVIF_STATE)) {
        it.stateMask |= LVIS_STATEIMAGEMASK;
        it.state = (it.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(m_nVirtualCheck);
    }
}

void CKR_Com_ListCtrl::OnNMCustomdraw(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    switch (cd->nmcd.dwDrawStage) {
    // The control goes down a level only when asked, so the answers here lead from the list to the
    // row and from the row to the cell, where the colours are set.
    case CDDS_PREPAINT: *pResult = CDRF_NOTIFYITEMDRAW; return;
    case CDDS_ITEMPREPAINT: *pResult = CDRF_NOTIFYSUBITEMDRAW; return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: break;
    default: return;
    }
    const int row = (int)cd->nmcd.dwItemSpec, col = cd->iSubItem;
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nColumns) return;
    // Later choices win: rows 0, 2, 4 and so on start with the alternate colour, a column colour
    // replaces it, and the hook below may replace both.
    unsigned long bg = row % 2 == 0 ? m_crAlternate : m_crBack;
    auto cc = m_columnColours.find(col);
    if (cc != m_columnColours.end()) bg = cc->second;
    unsigned long fg = m_crText;
    FillCellBuffer(row, col);
    char* text = m_cell.data();
    const int focused = GetNextItem(-1, LVNI_FOCUSED) == row;
    // The hook's colours hold for the cell; an owner-drawn column's text comes with the cell's
    // text request (ShownText).
    OnUpDataItemParam(row, col, focused, &m_pHeads[col], text, fg, bg);
    if (!m_cell.empty()) m_cell.back() = 0;
    cd->clrText = fg;
    cd->clrTextBk = bg;
}

// OnPaint fills the background inside its bitmap; erasing on the screen first would make the list
// flicker.
BOOL CKR_Com_ListCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CKR_Com_ListCtrl::OnPaint() {
    // Only what is invalid is painted: the rows outside the update region are not drawn at all.
    HRGN update = ::CreateRectRgn(0, 0, 0, 0);
    // The region has to be read before CPaintDC is created, because BeginPaint validates the
    // window and leaves the update region empty.
    const int kind = ::GetUpdateRgn(m_hWnd, update, FALSE);
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CRect area(dc.m_ps.rcPaint);
    area &= client;
    // The header is a child window that paints itself. Its height is needed later so that the
    // bitmap is not copied over it.
    int headerH = 0;
    if (HWND hh = ListView_GetHeader(m_hWnd)) {
        RECT hr;
        if (::IsWindowVisible(hh) && ::GetWindowRect(hh, &hr)) headerH = hr.bottom - hr.top;
    }
    if (area.IsRectEmpty()) {
        ::DeleteObject(update);
        return;
    }
    // The list paints into a bitmap; everything below the header then goes to the screen at once.
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap bmp;
    // The bitmap is as large as the client area, so positions in it equal those on the screen and
    // neither the region nor the copy needs an offset.
    bmp.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    HGDIOBJ old = ::SelectObject(mem.m_hDC, bmp.m_hObject);
    ::SelectObject(mem.m_hDC, ::GetCurrentObject(dc.m_hDC, OBJ_FONT));
    if (kind == COMPLEXREGION || kind == SIMPLEREGION)
        ::SelectClipRgn(mem.m_hDC, update);
    else
        mem.IntersectClipRect(area);
    HBRUSH back = ::CreateSolidBrush(m_crBack);
    ::FillRect(mem.m_hDC, area, back);
    ::DeleteObject(back);
    // Given a device context in wParam, the list view draws into it instead of the screen. The
    // custom-draw notices, and so the cell colours, arise during this call.
    DefWindowProc(WM_PAINT, (WPARAM)mem.m_hDC, 0);
    CRect out = area;
    // With a header 20 high and an update area starting at 0, the copy starts at 20.
    out.top = std::max<LONG>(out.top, headerH);
    if (!out.IsRectEmpty())
        dc.BitBlt(out.left, out.top, out.Width(), out.Height(), &mem, out.left, out.top, SRCCOPY);
    ::SelectObject(mem.m_hDC, old);
    ::DeleteObject(update);
}

// ---- sorting -----------------------------------------------------------------------------------

void CKR_Com_ListCtrl::EnableSort(int bOn, int bAttachHeader) {
    m_bSort = bOn;
    if (bAttachHeader && !m_header.m_hWnd && m_hWnd) {
        if (HWND hh = ListView_GetHeader(m_hWnd)) m_header.SubclassWindow(hh);
    }
}

void CKR_Com_ListCtrl::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    auto* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    const int col = nm->iSubItem;
    if (!m_bSort || col < 0 || col >= m_nColumns) return;
    // Clicks on one column go through states 1, 0 and -1 and then back to 1; a different column
    // starts at 1. State -1 means unsorted and shows the held records in the order they were
    // given.
    if (col != m_nSortCol || m_nSortState == -1)
        m_nSortState = 1;
    else
        m_nSortState = m_nSortState == 1 ? 0 : -1;
    m_nSortCol = col;
    if (m_header.m_hWnd) m_header.SetSortArrow(col, m_nSortState);
    // The fills are called directly here and not through Refill, so the marks must be saved and
    // restored around them. This happens even when m_bKeepChecks is off, since a click only
    // reorders the rows.
    const bool keep = !IsVirtual() && m_bCheckBox;
    if (keep) SaveChecks();
    if (m_nSortState == -1) {
        if (IsVirtual())
            VirtualFill(m_nHeld ? m_held.data() : nullptr, m_nHeld);
        else
            NormalFill(m_nHeld ? m_held.data() : nullptr, m_nHeld);
    } else {
        std::vector<char> shown = m_display;
        int n = m_nRows;
        if (IsVirtual())
            VirtualFill(n ? shown.data() : nullptr, n);
        else
            NormalFill(n ? shown.data() : nullptr, n);
    }
    if (keep) RestoreChecks();
}

// ---- check marks -------------------------------------------------------------------------------

void CKR_Com_ListCtrl::SetCheckBox(int bOn) {
    // Switching on also adds grid lines and full-row selection, while switching off takes away
    // only the check boxes.
    m_bCheckBox = bOn;
    if (!m_hWnd) return;
    DWORD ex = GetExtendedStyle();
    if (bOn)
        ex |= LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT;
    else
        ex &= ~(DWORD)LVS_EX_CHECKBOXES;
    SetExtendedStyle(ex);
}

void CKR_Com_ListCtrl::SetCheckState(int nRow, int bChecked) {
    if (IsVirtual()) {
        // The row number plays no part in a virtual list: the one mark changes and all rows show
        // it.
        m_nVirtualCheck = bChecked ? 2 : 1;
        Invalidate(FALSE);
        return;
    }
    if (nRow >= 0 && nRow < GetItemCount()) SetItemState(nRow, INDEXTOSTATEIMAGEMASK(bChecked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

int CKR_Com_ListCtrl::GetCheckState(int nRow) {
    if (IsVirtual()) return m_nVirtualCheck - 1;
    if (nRow < 0 || nRow >= GetItemCount()) return -1;
    // The state image sits in bits 12 to 15: 0x2000 gives 2 and so 1 for checked, 0x1000 gives 0.
    // A row without a state image gives -1, the same as a row out of range.
    return (int)(GetItemState(nRow, LVIS_STATEIMAGEMASK) >> 12) - 1;
}

void CKR_Com_ListCtrl::SetCheckAll(int bChecked) {
    if (IsVirtual()) {
        SetCheckState(0, bChecked);
        return;
    }
    for (int i = 0, n = GetItemCount(); i < n; ++i) SetCheckState(i, bChecked);
}

// The index counts in the order the caller gave the records. With sorting on, the row may be shown
// elsewhere, so it is found by its bytes; of several equal records the first one shown gets the
// mark.
void CKR_Com_ListCtrl::SetSortCheckState(int nHeldIndex, int bChecked) {
    if (nHeldIndex < 0 || nHeldIndex >= m_nHeld) return;
    if (!m_bSort) {
        SetCheckState(nHeldIndex, bChecked);
        return;
    }
    const char* want = Record(m_held, nHeldIndex);
    for (int r = 0; r < m_nRows; ++r)
        if (memcmp(Record(m_display, r), want, (size_t)m_nRecordSize) == 0) {
            SetCheckState(r, bChecked);
            return;
        }
}

// Whole records are kept instead of row numbers, because a row number means nothing after a sort.
// This must run while m_display still matches the items, that is before the fill.
void CKR_Com_ListCtrl::SaveChecks() {
    m_savedChecks.clear();
    m_nSavedChecks = 0;
    if (!m_hWnd || IsVirtual()) return;
    for (int r = 0, n = std::min(GetItemCount(), m_nRows); r < n; ++r) {
        if ((GetItemState(r, LVIS_STATEIMAGEMASK) >> 12) == 1) continue;
        m_savedChecks.insert(m_savedChecks.end(), Record(m_display, r), Record(m_display, r) + m_nRecordSize);
        ++m_nSavedChecks;
    }
}

void CKR_Com_ListCtrl::RestoreChecks() {
    if (!m_hWnd || IsVirtual()) return;
    for (int r = 0, n = std::min(GetItemCount(), m_nRows); r < n; ++r) {
        bool found = false;
        // Equal content is the only link, so a record whose bytes changed loses its mark, and
        // every duplicate of a checked record gets one. The cost grows with rows times saved
        // marks.
        for (int s = 0; s < m_nSavedChecks && !found; ++s)
            found = memcmp(Record(m_display, r), Record(m_savedChecks, s), (size_t)m_nRecordSize) == 0;
        UINT want = found ? 2 : 1;
        // States that are already right are left alone, since each change would send the parent a
        // check message through OnItemChanged.
        if ((GetItemState(r, LVIS_STATEIMAGEMASK) >> 12) != want)
            SetItemState(r, INDEXTOSTATEIMAGEMASK(want), LVIS_STATEIMAGEMASK);
    }
}

void CKR_Com_ListCtrl::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    auto* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    if (!(nm->uChanged & LVIF_STATE) || nm->iItem < 0) return;
    // Only the steps 1 to 2 and 2 to 1 are reported. A change from 0 to 1 is the box first
    // appearing, not someone clearing it. Marks set by code take the same path as clicks.
    UINT was = (nm->uOldState & LVIS_STATEIMAGEMASK) >> 12, now = (nm->uNewState & LVIS_STATEIMAGEMASK) >> 12;
    CWnd* parent = GetParent();
    if (!parent) return;
    if (was == 1 && now == 2) parent->SendMessage(WM_KRLIST_CHECK, nm->iItem, 1);
    if (was == 2 && now == 1) parent->SendMessage(WM_KRLIST_CHECK, nm->iItem, 0);
}

// ---- mouse ---------------------------------------------------------------------------------

void CKR_Com_ListCtrl::PostSelect(int nRow) {
    // The list's handle goes along so that a parent with several lists can tell them apart.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_KRLIST_SELECT, (WPARAM)nRow, (LPARAM)m_hWnd);
}

void CKR_Com_ListCtrl::OnLButtonDown(UINT, CPoint point) {
    // The control handles the click first, so the selection read further down is the new one.
    Default();
    if (m_bRowImages) {
        int row = HitTest(point);
        CRect icon;
        if (row >= 0 && GetItemRect(row, &icon, LVIR_ICON) && icon.PtInRect(point))
            if (CWnd* parent = GetParent()) parent->SendMessage(WM_KRLIST_IMAGECLICK, (WPARAM)row, 1);
    }
    if (IsVirtual() && m_bCheckBox) {
        LVHITTESTINFO hi = {};
        hi.pt = point;
        // A hit anywhere in column 0 flips the shared mark, not just a hit on the box.
        if (SubItemHitTest(&hi) >= 0 && hi.iSubItem == 0) {
            m_nVirtualCheck = m_nVirtualCheck == 2 ? 1 : 2;
            RedrawItems(hi.iItem, hi.iItem);
        }
    }
    if (m_nRows > 0) {
        int first = GetNextItem(-1, LVNI_SELECTED);
        if (first >= 0) PostSelect(first);
    }
}

void CKR_Com_ListCtrl::OnLButtonDblClk(UINT, CPoint) { Default(); }

void CKR_Com_ListCtrl::OnDblClk(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    auto* nm = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    if (nm->iItem < 0 || nm->iItem >= m_nRows) return;
    // Two quick clicks on a check box would otherwise also be reported to the parent as a double
    // click on the row.
    if (m_bCheckBox && nm->iSubItem == 0) return;
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KRLIST_DBLCLK, (WPARAM)nm->iItem, (LPARAM)m_hWnd);
}

void CKR_Com_ListCtrl::OnSize(UINT, int, int) {
    Default();
    // Default processing of a new size may bring the scroll bars back, so they are hidden again
    // each time.
    if (m_bHideBoth)
        ShowScrollBar(SB_BOTH, FALSE);
    else if (m_bHideHorz)
        ShowScrollBar(SB_HORZ, FALSE);
}

void CKR_Com_ListCtrl::OnKillFocus(CWnd*) {
    Default();
    // Index -1 addresses all items. This also runs when an in-place edit box takes the focus, so
    // the row loses its highlight while a cell is edited.
    SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

// ---- context menu and copy ---------------------------------------------------------------------

void CKR_Com_ListCtrl::ClearMenuItem() {
    m_menu.clear();
    MenuItem copy = {WM_KRLIST_COPY, {}, 0};
    lstrcpynA(copy.text, "复制", sizeof(copy.text));
    m_menu[KR_LISTMENU_FIRST] = copy;
}

void CKR_Com_ListCtrl::AddMenuItem(UINT nMessage, const char* pText, int nBitmap) {
    if (!pText) return;
    // Entries are not removed singly, so the size gives the next free id; the first added entry
    // gets KR_LISTMENU_FIRST + 1.
    UINT id = KR_LISTMENU_FIRST + (UINT)m_menu.size();
    if (id > KR_LISTMENU_LAST) return;  // no handler beyond the last id
    MenuItem item = {nMessage, {}, nBitmap};
    lstrcpynA(item.text, pText, sizeof(item.text));
    m_menu[id] = item;
}

void CKR_Com_ListCtrl::OnRButtonDown(UINT, CPoint point) {
    Default();
    int first = GetNextItem(-1, LVNI_SELECTED);
    if (first >= 0) PostSelect(first);
    if (m_menu.empty()) return;
    CMenu menu;
    menu.CreatePopupMenu();
    std::vector<CBitmap*> bitmaps;
    for (const auto& m : m_menu) {
        menu.AppendMenu(MF_STRING, m.first, m.second.text);
        if (m.second.bitmap > 0) {
            // The menu only refers to its bitmaps and does not copy them. They are collected and
            // deleted after the menu is destroyed.
            auto* b = new CBitmap;
            if (b->Attach(::LoadBitmapA(OwnModule(), MAKEINTRESOURCEA(m.second.bitmap))) ||
                b->LoadBitmap((UINT)m.second.bitmap))
                menu.SetMenuItemBitmaps(m.first, MF_BYCOMMAND, b, b);
            bitmaps.push_back(b);
        }
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
    menu.DestroyMenu();
    for (CBitmap* b : bitmaps) delete b;
}

void CKR_Com_ListCtrl::OnMenuItem(UINT nID) {
    auto it = m_menu.find(nID);
    if (it == m_menu.end()) return;
    // Copying is the list's own work, so that message returns to this window; any other goes to
    // the parent without parameters.
    if (it->second.message == WM_KRLIST_COPY)
        PostMessage(WM_KRLIST_COPY);
    else if (CWnd* parent = GetParent())
        parent->PostMessage(it->second.message, 0, 0);
}

// All rows are copied, whatever is selected, under a line of column titles. A tab follows each
// cell, the last one included, so two columns give "A", tab, "B", tab and a line end.
LRESULT CKR_Com_ListCtrl::OnCopyRows(WPARAM, LPARAM) {
    if (m_nRows <= 0 || !m_pHeads) return 1;
    std::string text;
    for (int c = 0; c < m_nColumns; ++c) {
        // A title may fill its array with no terminating zero, so its length is bounded by the
        // array's size.
        text += std::string(m_pHeads[c].szTitle, strnlen(m_pHeads[c].szTitle, sizeof(m_pHeads[c].szTitle)));
        text += '\t';
    }
    text += "\r\n";
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nColumns; ++c) {
            text += (LPCSTR)GetCellText(r, c);
            text += '\t';
        }
        text += "\r\n";
    }
    AfxSetClipboardText(m_hWnd, text.c_str());
    return 1;
}

// ---- in-place editing ------------------------------------------------------------------------

void CKR_Com_ListCtrl::SetCanEditColumn(int nColumn, int nKind) { m_editable[nColumn] = nKind; }

void CKR_Com_ListCtrl::OnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // A virtual list keeps no item text that an edit could replace, so in-place editing is left to
    // normal lists.
    if (IsVirtual() || !m_pHeads) return;
    auto* nm = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    LVHITTESTINFO hi = {};
    hi.pt = nm->ptAction;
    SubItemHitTest(&hi);
    // The hit test is preferred for finding the cell; the notice's own values serve when it finds
    // no item.
    const int row = hi.iItem >= 0 ? hi.iItem : nm->iItem, col = hi.iItem >= 0 ? hi.iSubItem : nm->iSubItem;
    auto e = m_editable.find(col);
    if (e == m_editable.end() || col < 0 || col >= m_nColumns || row < 0 || row >= m_nRows) return;
    CKREditForList& ed = e->second == 1 ? m_editPassword : m_editPlain;
    if (!ed.m_hWnd) return;
    const KRLISTCTRL_HEAD& h = m_pHeads[col];
    if (e->second != 1) {
        ed.m_nMaxDigits = 9;
        switch (h.nFormat) {
        case KR_LISTCELL_DOUBLE:
        case KR_LISTCELL_FIXED4:
            ed.m_nMode = 2;
            // Decimals are held between 0 and 10, so a head asking for 12 gives 10.
            ed.m_nDecimals = std::max(0, std::min(10, h.nDecimals));
            break;
        case KR_LISTCELL_INT:
        case KR_LISTCELL_INT64:
            ed.m_nMode = 1;
            ed.m_nDecimals = 0;
            break;
        default: ed.m_nMode = 0; break;
        }
    }
    PostSelect(row);
    // OnEditDone gets no cell with its message and relies on these two fields.
    m_nEditRow = row;
    m_nEditCol = col;
    CRect rc;
    GetSubItemRect(row, col, LVIR_LABEL, rc);
    CString text = GetItemText(row, col);
    ed.SetWindowText(text);
    ed.MoveWindow(rc);
    // The flag is set before the box gets the focus, because OnEditDone ignores a message that
    // arrives without it.
    m_bEditing = true;
    ed.ShowWindow(SW_SHOW);
    ed.SetFocus();
    ::CreateCaret(ed.m_hWnd, nullptr, 1, std::max(1, (int)rc.Height() - 5));
    ::ShowCaret(ed.m_hWnd);
    ed.SetSel(text.GetLength(), text.GetLength());
}

LRESULT CKR_Com_ListCtrl::OnEditDone(WPARAM wParam, LPARAM) {
    if (!m_bEditing) return 0;
    // Clearing the flag before anything else makes a further done message for the same edit do
    // nothing.
    m_bEditing = false;
    CKREditForList& ed = wParam == KR_LISTEDIT_PASSWORD ? m_editPassword : m_editPlain;
    const int row = m_nEditRow, col = m_nEditCol;
    CString typed;
    ed.GetWindowText(typed);
    ed.ShowWindow(SW_HIDE);
    // A refill may have shortened the list while the box was open, so the cell noted at the click
    // is checked again.
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nColumns) return 0;
    const KRLISTCTRL_HEAD& h = m_pHeads[col];
    char* field = KrListHeadFits(h, m_nRecordSize) ? m_display.data() + (size_t)row * m_nRecordSize + h.nOffset : nullptr;
    const size_t room = field ? (size_t)h.nLength : 0;
    // The field is cleared before the copy so that no old bytes remain, and the copy is cut to the
    // field's length. A field that does not fit the record is left alone, but the cell still shows
    // the value.
    auto store = [&](const void* v, size_t n) {
        if (!field) return;
        memset(field, 0, room);
        memcpy(field, v, std::min(n, room));
    };
    std::string shown;
    const std::string number = NumberText(typed);
    char buf[64];
    switch (h.nFormat) {
    case KR_LISTCELL_DOUBLE: {
        double v = atof(number.c_str());
        store(&v, sizeof(v));
        // Shown at the column's decimals, as every other cell of the column.
        KRLISTCTRL_HEAD tmp = h;
        // The formatter expects a field within a record. With offset 0 and the value's own size,
        // the local variable serves as a record of one field.
        tmp.nOffset = 0;
        tmp.nLength = sizeof(v);
        shown = KrListFormatCell(tmp, (const char*)&v, sizeof(v), row);
        break;
    }
    case KR_LISTCELL_INT: {
        int v = atoi(number.c_str());
        snprintf(buf, sizeof(buf), "%d", v);
        shown = buf;
        store(&v, sizeof(v));
        break;
    }
    case KR_LISTCELL_INT64: {
        long long v = _strtoi64(number.c_str(), nullptr, 10);
        shown = std::to_string((long long)v);
        store(&v, sizeof(v));
        break;
    }
    case KR_LISTCELL_FIXED4: {
        // A decimal kept x 10000 in the 64-bit field.
        long long v = std::llround(atof(number.c_str()) * 10000.0);
        // An entry of 12.5 is stored as 125000. The rounding matters because the floating-point
        // product can fall just under the whole number.
        store(&v, sizeof(v));
        KRLISTCTRL_HEAD tmp = h;
        tmp.nOffset = 0;
        tmp.nLength = sizeof(v);
        shown = KrListFormatCell(tmp, (const char*)&v, sizeof(v), row);
        break;
    }
    default: {
        std::string t((LPCSTR)typed);
        // A text as long as the field is stored without a terminating zero; FillCellBuffer allows
        // for this when reading. "ABCDE" in a field of four bytes is stored and shown as "ABCD".
        if (field) {
            memset(field, 0, room);
            memcpy(field, t.data(), std::min(t.size(), room));
        }
        shown = t.substr(0, std::min(t.size(), room ? room : t.size()));
        break;
    }
    }
    // This text replaces the callback marker, so the cell no longer follows its record. The entry
    // in m_explicitCells lets NormalFill undo that once the row's bytes change.
    SetItemText(row, col, shown.c_str());
    if (!IsVirtual()) m_explicitCells.insert({row, col});
    Invalidate(FALSE);
    // The column goes into the high 16 bits and the row into the low 16: column 3 and row 5 give
    // 196613. The row must stay below 65536 to be read back.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_KRLIST_EDITEND, (WPARAM)((col << 16) | row), (LPARAM)m_hWnd);
    return 0;
}

// ---- looks ---------------------------------------------------------------------------------------

int CKR_Com_ListCtrl::ModifyExtendedStyle(DWORD dwRemove, DWORD dwAdd) {
    if (!m_hWnd) return 0;
    DWORD old = GetExtendedStyle();
    // A bit named in both arguments ends up set, because adding comes last. The return value tells
    // whether the style really changed.
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old) return 0;
    SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, (WPARAM)-1, now);
    return 1;
}

void CKR_Com_ListCtrl::SetListTextColor(COLORREF cr) {
    m_crText = cr;
    if (m_hWnd) Invalidate(FALSE);
}

void CKR_Com_ListCtrl::SetListBackColor(COLORREF crBack, COLORREF crAlternate) {
    m_crBack = crBack;
    m_crAlternate = crAlternate;
    if (!m_hWnd) return;
    // The control's own colours are set as well, so that what it draws without custom draw matches
    // the fill in OnPaint.
    SetBkColor(crBack);
    SetTextBkColor(crBack);
    Invalidate(FALSE);
}

void CKR_Com_ListCtrl::SetListRowBackColor(int nColumn, COLORREF cr) { m_columnColours[nColumn] = cr; }

void CKR_Com_ListCtrl::SetDeleteBitmap(int bOn) {
    m_bRowImages = bOn;
    if (!bOn || !m_hWnd) return;
    // The image list is rebuilt on each call that switches the images on. Switching them off only
    // stops the icon clicks and the images of new rows.
    delete m_pImages;
    m_pImages = new CImageList;
    m_pImages->Create(10, 10, ILC_COLOR24, 1, 1);
    CBitmap mark;
    // The image list copies the pixels, so the local bitmap may go at the end of the method.
    if (mark.Attach(::LoadBitmapA(OwnModule(), MAKEINTRESOURCEA(KR_LIST_MARK_BITMAP)))) m_pImages->Add(&mark, (CBitmap*)nullptr);
    SetImageList(m_pImages, LVSIL_SMALL);
}

void CKR_Com_ListCtrl::SetBitmapItem(int nColumn, const char* pName) {
    if (!pName || !m_hWnd) return;
    if (!m_pImages) {
        m_pImages = new CImageList;
        m_pImages->Create(16, 16, ILC_COLOR32, 1, 1);
    }
    CBitmap bmp;
    if (m_pImages->GetImageCount() > 0) {
        if (bmp.Attach(::LoadBitmapA(OwnModule(), pName)) || bmp.LoadBitmap(pName)) m_pImages->Add(&bmp, (CBitmap*)nullptr);
    } else {
        // The mark is added before the file's image so that it gets index 0, the index NormalFill
        // gives to new rows when row images are on. The file's image then follows at 1.
        CBitmap mark;
        if (mark.Attach(::LoadBitmapA(OwnModule(), MAKEINTRESOURCEA(KR_LIST_MARK_BITMAP)))) m_pImages->Add(&mark, (CBitmap*)nullptr);
        HBITMAP file = (HBITMAP)::LoadImageA(nullptr, pName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        if (file) {
            bmp.Attach(file);
            int index = m_pImages->Add(&bmp, (CBitmap*)nullptr);
            // Only noted here; NormalFill puts the image into the column when it creates rows.
            if (index >= 0) m_columnImages[nColumn] = index;
        }
    }
    SetImageList(m_pImages, LVSIL_SMALL);
}
