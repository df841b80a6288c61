// GridBox's record grid and its mouse-aware cell.
#include "GridBox.h"

#include <algorithm>
#include <cstring>

#include "GridFormat.h"
#include "ToolBox.h"

namespace kg = kr::grid;

// The (DWORD)-1 returned for an unknown alignment is a marker, not a set of flags. WriteCellTexts
// and OnGetDispInfo test for it and leave the cell's own format alone, so a new caller must not
// combine it with other DT_ bits.
DWORD KR_GridAlignFormat(int nAlign) {
    switch (nAlign) {
        case KR_GRIDALIGN_CENTER: return DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        case KR_GRIDALIGN_LEFT:
        case KR_GRIDALIGN_LEFT2: return DT_LEFT | DT_VCENTER | DT_SINGLELINE;
        case KR_GRIDALIGN_RIGHT: return DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
        default: return (DWORD)-1;
    }
}

// ---------------------------------------------------------------------------------------------
// CKR_GridCtrlItem
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CKR_GridCtrlItem, CGridCell)

CKR_GridCtrlItem::CKR_GridCtrlItem() {}
CKR_GridCtrlItem::~CKR_GridCtrlItem() {}
// These four handlers are empty so that a derived cell overrides just the events it needs. The
// grid reaches them through ItemAt, after its own handling of the same message.
void CKR_GridCtrlItem::OnClickDown(int, int, CPoint) {}
void CKR_GridCtrlItem::OnButtonUp(int, int, CPoint) {}
void CKR_GridCtrlItem::OnMouseMove(int, int, CPoint) {}
void CKR_GridCtrlItem::OnMouseLeave(int, int) {}

// ---------------------------------------------------------------------------------------------
// CKR_GridCtrlExt
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CKR_GridCtrlExt, CGridCtrl)

BEGIN_MESSAGE_MAP(CKR_GridCtrlExt, CGridCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONUP()
    ON_WM_KILLFOCUS()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_MESSAGE(LVM_SETEXTENDEDLISTVIEWSTYLE, OnSetExtendedStyle)
    ON_NOTIFY_REFLECT(GVN_GETDISPINFO, OnGetDispInfo)
END_MESSAGE_MAP()

CKR_GridCtrlExt::CKR_GridCtrlExt()
    : m_bHighLightRow(TRUE), m_crHighLightBack(0x644123), m_crHighLightLine(0x888888), m_nRecordSize(0),
      m_nRecordCount(0), m_nHighLight(-1), m_bHeadsChanged(FALSE), m_lfUpdate() {}

CKR_GridCtrlExt::~CKR_GridCtrlExt() {}

// Bad arguments return -1 and leave the grid as it was. The heads are copied, so the caller may
// free its array. Column types and edit flags are reset here, which means SetColumnType and
// SetColumnEdit have to be called after this, not before.
int CKR_GridCtrlExt::SetHeadInfo(KRGRIDCTRL_HEAD* pHeads, int nCount, int nRecordSize) {
    if (!pHeads || nCount <= 0 || nRecordSize <= 0) return -1;
    EndEditing();
    m_heads.assign(pHeads, pHeads + nCount);
    if (nRecordSize != m_nRecordSize) {
        // Rows of another size cannot be read by the new heads.
        m_records.clear();
        // The count is cleared with the buffer, since GetRecord relies on it to decide whether a
        // row exists.
        m_nRecordCount = 0;
    }
    m_nRecordSize = nRecordSize;
    m_columnTypes.assign((size_t)nCount, nullptr);
    m_columnEdit.assign((size_t)nCount, FALSE);
    if (GetFixedRowCount() < 1) SetFixedRowCount(1);
    SetColumnCount(nCount);
    SetRowCount(GetFixedRowCount() + m_nRecordCount);
    for (int c = 0; c < nCount; ++c)
        if (m_heads[(size_t)c].nWidth > 0) SetColumnWidth(c, m_heads[(size_t)c].nWidth);
    // A sort column that no longer exists is dropped; -1 means the rows stay in the order they are
    // given.
    if (GetSortColumn() >= nCount) SetSortColumn(-1);
    // Makes the next SetGridCtrlData take its full path. Its short path skips rows whose bytes are
    // unchanged, which would be wrong under new heads.
    m_bHeadsChanged = TRUE;
    WriteCellTexts(0, GetRowCount() - 1);
    if (m_hWnd) Invalidate(FALSE);
    return 0;
}

// Turns a grid row into a pointer into m_records. With one fixed row and 40-byte records, grid row
// 3 is record 2 and starts at byte 80. Fixed rows and rows past the last record give null. The
// pointer holds only until m_records is replaced, swapped or cleared.
const char* CKR_GridCtrlExt::GetRecord(int nGridRow) const {
    int i = nGridRow - GetFixedRowCount();
    if (i < 0 || i >= m_nRecordCount || m_nRecordSize <= 0) return nullptr;
    return m_records.data() + (size_t)i * (size_t)m_nRecordSize;
}

// Produces the text of one cell from the heads and the stored record. Fixed rows show the head's
// title, and a missing head or record gives an empty string. The look arguments are passed on to
// the owner's hook for owner-formatted fields and are otherwise left as the caller set them.
CString CKR_GridCtrlExt::FormatCellText(int nRow, int nCol, unsigned long& crText, unsigned long& crBack,
                                        unsigned int& nFormat, LOGFONTA*& pFont) {
    if (nCol < 0 || nCol >= (int)m_heads.size()) return CString();
    KRGRIDCTRL_HEAD& head = m_heads[(size_t)nCol];
    // The length is bounded by the array because a title may fill szTitle without a terminating
    // zero.
    if (nRow < GetFixedRowCount()) return CString(head.szTitle, (int)strnlen(head.szTitle, sizeof(head.szTitle)));
    const char* rec = GetRecord(nRow);
    if (!rec) return CString();
    char field[kg::KR_GRID_FIELD_MAX + 1];
    bool inside = kg::CopyField(head, rec, m_nRecordSize, field);
    // A row number is made from nRow, not from the record, so such a column works even when its
    // head points at no valid field.
    if (!inside && head.nType != kg::KR_GRIDTYPE_ROWNO) return CString();
    char text[kg::KR_GRID_TEXT_CAP];
    kg::CellKind kind = kg::FormatField(head, field, nRow, text, sizeof(text));
    if (kind == kg::kCellOwner) {
        // The owner may rewrite the field's bytes; what the buffer then holds is the text.
        char* p = field;
        // The hook gets the stored head itself, so a change it makes to the head lasts. Pointing p
        // elsewhere has no effect, as only the bytes in field are read afterwards.
        OnUpdateNormalItemParam(nRow, nCol, &head, p, crText, crBack, nFormat, pFont);
        // Ends the text even if the hook filled all KR_GRID_FIELD_MAX bytes without a terminator.
        field[kg::KR_GRID_FIELD_MAX] = 0;
        return CString(field);
    }
    return CString(text);
}

// For callers that need just the text. The owner's hook still runs for owner-formatted fields, but
// the colours, format and font it sets are thrown away.
CString CKR_GridCtrlExt::FormatCellText(int nRow, int nCol) {
    unsigned long fg = CLR_DEFAULT, bk = CLR_DEFAULT;
    unsigned int fmt = 0;
    LOGFONTA* font = nullptr;
    return FormatCellText(nRow, nCol, fg, bk, fmt, font);
}

// Stores text and alignment in the cells of an inclusive row range, clamped to the grid, so an
// empty range such as 1 to 0 does nothing. In virtual mode nothing is stored, and OnGetDispInfo
// supplies the text on request.
void CKR_GridCtrlExt::WriteCellTexts(int nFromRow, int nToRow) {
    if (GetVirtualMode()) return;
    nFromRow = std::max(0, nFromRow);
    nToRow = std::min(GetRowCount() - 1, nToRow);
    for (int r = nFromRow; r <= nToRow; ++r)
        for (int c = 0; c < GetColumnCount(); ++c) {
            CGridCellBase* p = GetCell(r, c);
            if (!p) continue;
            p->SetText(FormatCellText(r, c));
            // Fixed rows get their title but keep the format they have; the head's alignment
            // applies to record rows.
            if (r >= GetFixedRowCount() && c < (int)m_heads.size()) {
                DWORD fmt = KR_GridAlignFormat(m_heads[(size_t)c].nAlign);
                if (fmt != (DWORD)-1) p->SetFormat(fmt);
            }
        }
}

// Sorts whole records in place by the field of the current sort column. When there is no usable
// column, field or type, the order is left as it is and the caller is not told.
void CKR_GridCtrlExt::SortRecords(char* pRecords, int nCount) {
    int col = GetSortColumn();
    if (!pRecords || nCount <= 1 || col < 0 || col >= (int)m_heads.size() || m_nRecordSize <= 0) return;
    const KRGRIDCTRL_HEAD& head = m_heads[(size_t)col];
    // The sum is made in long long because two large int values could overflow and slip past the
    // check.
    if (head.nOffset < 0 || head.nSize <= 0 || (long long)head.nOffset + head.nSize > m_nRecordSize) return;
    char key;
    int need;
    // Picks how the key bytes are compared and how many of them the comparison needs. Types not
    // listed are compared as text.
    switch (head.nType) {
        case kg::KR_GRIDTYPE_TIME:
        case kg::KR_GRIDTYPE_DATE:
        case kg::KR_GRIDTYPE_TIME2:
        case kg::KR_GRIDTYPE_INT:
        case kg::KR_GRIDTYPE_KBYTES: key = KR_SORTKEY_INT32, need = 4; break;
        case kg::KR_GRIDTYPE_DOUBLE: key = KR_SORTKEY_DOUBLE, need = 8; break;
        case kg::KR_GRIDTYPE_INT64: key = KR_SORTKEY_INT64, need = 8; break;
        case kg::KR_GRIDTYPE_PRICE:
            // A price is stored in 4 or 8 bytes. Any size other than 4 is treated as 8, so a
            // 6-byte price field fails the size check below and is not sorted.
            key = head.nSize == 4 ? (char)KR_SORTKEY_INT32 : (char)KR_SORTKEY_INT64;
            need = head.nSize == 4 ? 4 : 8;
            break;
        case kg::KR_GRIDTYPE_ROWNO:
        case kg::KR_GRIDTYPE_NOTEXT: return;  // nothing to sort by
        default: key = KR_SORTKEY_TEXT, need = 1; break;
    }
    // Keeps the comparison from reading past the field into its neighbour, or past the end of the
    // last record.
    if (head.nSize < need) return;
    CKRSearchAndSort sorter;
    sorter.KR_qSort(pRecords, (unsigned)nCount, (unsigned)m_nRecordSize, key, (unsigned)head.nOffset,
                    GetSortAscending() ? 1u : 0u);
}

// Sorts the caller's own buffer with the grid's current heads, sort column and direction. The
// buffer must hold nCount records of m_nRecordSize bytes. A result of 0 does not mean that the
// order changed: with no sort column the rows stay as they were.
int CKR_GridCtrlExt::SortGridData(char* pRecords, int nCount) {
    if (!pRecords || nCount < 0) return -1;
    SortRecords(pRecords, nCount);
    return 0;
}

// Gives record cells from nFromRow down the class set for their column. A column with a null type
// is skipped, so clearing a type does not turn existing cells back.
void CKR_GridCtrlExt::ApplyColumnTypes(int nFromRow) {
    if (GetVirtualMode()) return;
    for (int c = 0; c < (int)m_columnTypes.size() && c < GetColumnCount(); ++c) {
        CRuntimeClass* rtc = m_columnTypes[(size_t)c];
        if (!rtc) continue;
        for (int r = std::max(nFromRow, GetFixedRowCount()); r < GetRowCount(); ++r) {
            CGridCellBase* p = GetCell(r, c);
            // Cells that already have the class are left alone, so running this again over old
            // rows does not replace them.
            if (p && p->GetRuntimeClass() != rtc) SetCellType(r, c, rtc);
        }
    }
}

// Replaces the rows by a sorted copy. If the row count or the heads changed, all record cells are
// rewritten; otherwise old and new records are compared and only cells that look different are
// updated. A count of 0 empties the grid, and -1 means that nothing was changed.
int CKR_GridCtrlExt::SetGridCtrlData(char* pRecords, int nCount) {
    if (nCount < 0 || (nCount > 0 && (!pRecords || m_nRecordSize <= 0))) return -1;
    std::vector<char> fresh;
    // Copied before anything is replaced, so the pointer handed out by GetGridData may be passed
    // back in.
    if (nCount > 0) fresh.assign(pRecords, pRecords + (size_t)nCount * (size_t)m_nRecordSize);
    // Sorted before the comparison below, which pairs record i of the new rows with record i of
    // the old ones.
    SortRecords(fresh.data(), nCount);
    int fixed = GetFixedRowCount();
    // Must be worked out before m_nRecordCount takes the new value, or the counts would always
    // agree.
    bool sameShape = nCount == m_nRecordCount && !m_bHeadsChanged && GetRowCount() == fixed + nCount;
    m_records.swap(fresh);  // fresh now holds the old rows
    m_nRecordCount = nCount;
    if (!sameShape) {
        // An open editor belongs to a cell that may be gone once the row count changes.
        EndEditing();
        int before = GetRowCount();
        SetRowCount(fixed + nCount);
        if (m_nHighLight >= GetRowCount()) m_nHighLight = -1;
        // The classes are set before the texts, so that the texts go into the cells that will
        // stay.
        ApplyColumnTypes(fixed);
        WriteCellTexts(fixed, GetRowCount() - 1);
        m_bHeadsChanged = FALSE;
        if (GetRowCount() != before || nCount == 0) OnResetColumnAttr();
        if (m_hWnd) Invalidate(FALSE);
        return 0;
    }
    // Same rows, heads and order: only the cells whose field changed and whose text or colours with it are
    // drawn again (a price that moves below the shown decimals leaves its cell alone).
    struct Look {
        CString text;
        unsigned long fg = CLR_DEFAULT, bk = CLR_DEFAULT;
        unsigned int format = 0;
    };
    // Formats a cell from whatever m_records holds at that moment, which is why the loop below can
    // swap the buffers to get the old look.
    auto lookOf = [this](int r, int c) {
        Look l;
        LOGFONTA* font = nullptr;
        l.text = FormatCellText(r, c, l.fg, l.bk, l.format, font);
        return l;
    };
    // The changed cells of a row that touch each other go to the window system as one rectangle: the same
    // area to draw, at one request instead of one a cell.
    RECT client = {0, 0, 0, 0}, run = {0, 0, 0, 0};
    bool pending = false;
    if (m_hWnd) ::GetClientRect(m_hWnd, &client);
    auto flush = [&] {
        // Runs wholly to the right of or below the client area are dropped, as nothing of them is
        // on screen.
        if (pending && run.top < client.bottom && run.left < client.right) ::InvalidateRect(m_hWnd, &run, FALSE);
        pending = false;
    };
    auto redraw = [&](int r, int c) {
        RECT rc;
        if (!m_hWnd || !GetCellRect(r, c, &rc)) return;
        // The right and bottom edges are moved out by one pixel, which also lets neighbours meet:
        // cells at 0 to 49 and 50 to 99 become 0 to 50 and 50 to 100, and join into one run.
        ++rc.right;
        ++rc.bottom;
        if (pending && rc.top == run.top && rc.bottom == run.bottom && rc.left == run.right) {
            run.right = rc.right;
            return;
        }
        flush();
        run = rc;
        pending = true;
    };
    for (int i = 0; i < nCount; ++i) {
        const char* now = m_records.data() + (size_t)i * (size_t)m_nRecordSize;
        const char* was = fresh.data() + (size_t)i * (size_t)m_nRecordSize;
        // Most updates touch few rows, so a whole-record compare comes first and the heads are
        // looked at only for rows that differ.
        if (std::memcmp(now, was, (size_t)m_nRecordSize) == 0) continue;
        for (int c = 0; c < (int)m_heads.size(); ++c) {
            const KRGRIDCTRL_HEAD& h = m_heads[(size_t)c];
            if (h.nOffset < 0 || h.nSize <= 0 || (long long)h.nOffset + h.nSize > m_nRecordSize) continue;
            if (std::memcmp(now + h.nOffset, was + h.nOffset, (size_t)h.nSize) == 0) continue;
            int r = fixed + i;
            const Look next = lookOf(r, c);
            m_records.swap(fresh);  // the old rows for a moment, to format the cell as it is shown
            const Look old = lookOf(r, c);
            // The new rows must be back before the cell is written or the loop goes on; between
            // the two swaps there must be no early exit.
            m_records.swap(fresh);
            if (next.text == old.text && next.fg == old.fg && next.bk == old.bk && next.format == old.format)
                continue;
            CGridCellBase* p = GetCell(r, c);
            if (p) p->SetText(next.text);
            redraw(r, c);
        }
    }
    // The last run is still waiting when the loop ends and would otherwise not be drawn.
    flush();
    return 0;
}

// Hands out the grid's own buffer, not a copy, in the order shown. It holds until the rows are
// next replaced or cleared, and the caller must not free it. With no rows the pointer is null.
int CKR_GridCtrlExt::GetGridData(char*& pRecords, int& nCount) {
    pRecords = m_nRecordCount > 0 ? m_records.data() : nullptr;
    nCount = m_nRecordCount;
    return 0;
}

// A row outside the record rows clears the highlight. Setting the same row again draws nothing, so
// a caller that needs a repaint must ask for it.
void CKR_GridCtrlExt::SetRowHighLight(int nRow) {
    int old = m_nHighLight;
    m_nHighLight = nRow >= GetFixedRowCount() && nRow < GetRowCount() ? nRow : -1;
    if (old == m_nHighLight) return;
    if (old >= 0) RedrawRow(old);
    if (m_nHighLight >= 0) RedrawRow(m_nHighLight);
}

BOOL CKR_GridCtrlExt::SetColumnType(int nCol, CRuntimeClass* pRuntimeClass) {
    if (nCol < 0 || nCol >= GetColumnCount()) return FALSE;
    if (pRuntimeClass && !pRuntimeClass->IsDerivedFrom(RUNTIME_CLASS(CGridCellBase))) return FALSE;
    // Columns may exist without heads, so the list is grown to the column count before it is
    // indexed.
    if (m_columnTypes.size() < (size_t)GetColumnCount()) m_columnTypes.resize((size_t)GetColumnCount(), nullptr);
    m_columnTypes[(size_t)nCol] = pRuntimeClass;
    ApplyColumnTypes(GetFixedRowCount());
    return TRUE;
}

BOOL CKR_GridCtrlExt::SetColumnEdit(int nCol, BOOL bEdit) {
    if (nCol < 0 || nCol >= GetColumnCount()) return FALSE;
    if (m_columnEdit.size() < (size_t)GetColumnCount()) m_columnEdit.resize((size_t)GetColumnCount(), FALSE);
    m_columnEdit[(size_t)nCol] = bEdit;
    return TRUE;
}

// The default height covers rows added later, the loop those that exist now, fixed rows included.
void CKR_GridCtrlExt::SetGridCtrlRowHeight(int nHeight) {
    if (nHeight <= 0) return;
    SetDefCellHeight(nHeight);
    for (int r = 0; r < GetRowCount(); ++r) SetRowHeight(r, nHeight);
}

// Both the base class and the column's flag must agree. The flags start as FALSE, so a column is
// read-only until SetColumnEdit turns it on.
BOOL CKR_GridCtrlExt::IsCellEditable(int nRow, int nCol) const {
    return CGridCtrl::IsCellEditable(nRow, nCol) && nCol < (int)m_columnEdit.size() && m_columnEdit[(size_t)nCol];
}

// Hook for derived grids, called at each cell's paint. Text set by an override is used whatever it
// returns, but colours, format, font and state are taken over only when it returns 0.
int CKR_GridCtrlExt::OnUpdateItem(int, int, CString&, unsigned long&, unsigned long&, unsigned int&, LOGFONTA*&,
                                  unsigned long&) {
    return -1;
}

// Hook for rewriting a field's bytes in place. The two callers here ignore the result and read the
// buffer again, so an override has to write within KR_GRID_FIELD_MAX bytes.
int CKR_GridCtrlExt::OnUpdateNormalItemParam(int, int, KRGRIDCTRL_HEAD*, char*&, unsigned long&, unsigned long&,
                                             unsigned int&, LOGFONTA*&) {
    return m_nRecordCount > 0 ? 0 : -1;
}

// Runs the owner's hook for one record cell. On -1 strText is untouched; on 0 it is replaced only
// for types above KR_GRIDTYPE_NOTEXT.
int CKR_GridCtrlExt::UpdateOwnerItem(int nRow, int nCol, CString& strText, unsigned long& crText,
                                     unsigned long& crBack, unsigned int& nFormat, LOGFONTA*& pFont) {
    if (nRow < GetFixedRowCount() || m_nRecordCount <= 0 || nCol < 0 || nCol >= (int)m_heads.size()) return -1;
    const char* rec = GetRecord(nRow);
    if (!rec) return -1;
    // A copy, so changes the hook makes to the head last for this call only, and the type tested
    // below is the one the hook left.
    KRGRIDCTRL_HEAD head = m_heads[(size_t)nCol];
    char field[kg::KR_GRID_FIELD_MAX + 1];
    if (!kg::CopyField(head, rec, m_nRecordSize, field)) return -1;
    char* p = field;
    OnUpdateNormalItemParam(nRow, nCol, &head, p, crText, crBack, nFormat, pFont);
    field[kg::KR_GRID_FIELD_MAX] = 0;
    if (head.nType > kg::KR_GRIDTYPE_NOTEXT) strText = field;
    return 0;
}

void CKR_GridCtrlExt::OnFixedRowClick(CCellID&) {}

int CKR_GridCtrlExt::OnResetColumnAttr() { return -1; }

// Sets up a cell just before it is drawn, in layers: the column's plain look, the owner's field
// hook, OnUpdateItem, and last the row highlight. Later layers win, so the highlight hides colours
// set by the hooks.
void CKR_GridCtrlExt::OnPrepareCellDraw(int nRow, int nCol, CGridCellBase* pCell) {
    BOOL bVirtual = GetVirtualMode();
    if (!bVirtual) {
        // Record grids take their look from OnUpdateItem at every paint: start from the column's.
        pCell->SetTextClr(CLR_DEFAULT);
        pCell->SetBackClr(CLR_DEFAULT);
        pCell->SetFont(nullptr);
        DWORD fmt = nRow >= GetFixedRowCount() && nCol < (int)m_heads.size()
                        ? KR_GridAlignFormat(m_heads[(size_t)nCol].nAlign)
                        : (DWORD)-1;
        pCell->SetFormat(fmt);
    }
    unsigned long crText = pCell->GetTextClr(), crBack = pCell->GetBackClr(), state = pCell->GetState();
    unsigned int format = (unsigned int)pCell->GetFormat();
    // The hooks get a copy, so altering the LOGFONT in place does not write into the font the cell
    // holds.
    if (pCell->GetFont()) m_lfUpdate = *pCell->GetFont();
    LOGFONTA* pFont = &m_lfUpdate;
    CString text = bVirtual ? CString(pCell->GetText()) : FormatCellText(nRow, nCol, crText, crBack, format, pFont);
    int r = OnUpdateItem(nRow, nCol, text, crText, crBack, format, pFont, state);
    pCell->SetText(text);
    if (r == 0) {
        pCell->SetTextClr(crText);
        pCell->SetBackClr(crBack);
        pCell->SetFormat(format);
        CGridCellBase* pDefault = pCell->GetDefaultCell();
        const LOGFONTA* def = pDefault ? pDefault->GetFont() : nullptr;
        // A font equal to the default cell's is stored as null, so that cells keep a font of their
        // own only when it differs.
        pCell->SetFont(pFont && (!def || std::memcmp(pFont, def, sizeof(LOGFONTA)) != 0) ? pFont : nullptr);
        pCell->SetState(state);
    }
    if (m_bHighLightRow && nRow == m_nHighLight && nRow >= GetFixedRowCount()) {
        pCell->SetBackClr(m_crHighLightBack);
        pCell->SetTextClr(RGB(255, 255, 255));
    }
}

// Draws a line along the top and bottom of the highlighted row. A row at y 40 with a height of 20
// gets lines at 40 and 59.
void CKR_GridCtrlExt::OnDraw(CDC* pDC) {
    if (!m_bHighLightRow || m_nHighLight < GetFixedRowCount() || m_nHighLight >= GetRowCount()) return;
    POINT o;
    if (!GetCellOrigin(m_nHighLight, 0, &o)) return;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The lines stop at the last column when the columns are narrower than the window.
    int right = std::min((int)client.right, (int)GetVirtualWidth());
    HPEN pen = ::CreatePen(PS_SOLID, 1, m_crHighLightLine);
    // The old pen is kept to be put back, since a pen must not be deleted while it is selected
    // into a device context.
    HGDIOBJ old = ::SelectObject(pDC->m_hDC, pen);
    int bottom = o.y + GetRowHeight(m_nHighLight) - 1;
    ::MoveToEx(pDC->m_hDC, 0, o.y, nullptr);
    ::LineTo(pDC->m_hDC, right, o.y);
    ::MoveToEx(pDC->m_hDC, 0, bottom, nullptr);
    ::LineTo(pDC->m_hDC, right, bottom);
    ::SelectObject(pDC->m_hDC, old);
    ::DeleteObject(pen);
}

// Supplies a cell on request instead of from stored texts. The text is formatted only if the mask
// asks for it; the head's alignment is set on record rows either way.
void CKR_GridCtrlExt::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult) {
    GV_DISPINFO* di = (GV_DISPINFO*)pNMHDR;
    unsigned long fg = di->item.crFgClr, bk = di->item.crBkClr;
    unsigned int fmt = di->item.nFormat;
    LOGFONTA* font = &di->item.lfFont;
    if (di->item.mask & GVIF_TEXT) di->item.strText = FormatCellText(di->item.row, di->item.col, fg, bk, fmt, font);
    if (di->item.row >= GetFixedRowCount() && di->item.col < (int)m_heads.size()) {
        DWORD f = KR_GridAlignFormat(m_heads[(size_t)di->item.col].nAlign);
        if (f != (DWORD)-1) di->item.nFormat = f;
    }
    *pResult = 0;
}

void CKR_GridCtrlExt::OnEditCell(int nRow, int nCol, CPoint point, UINT nChar) {
    if (!IsCellEditable(nRow, nCol)) return;
    // Saved before the editor opens, so that OnEndEditCell can hand over the old text beside the
    // new one.
    m_strEditOld = GetItemText(nRow, nCol);
    CGridCtrl::OnEditCell(nRow, nCol, point, nChar);
}

void CKR_GridCtrlExt::OnEndEditCell(int nRow, int nCol, CString str) { OnEndEditCell(nRow, nCol, str, m_strEditOld); }

void CKR_GridCtrlExt::OnEndEditCell(int nRow, int nCol, CString, CString) {
    // The rows are the owner's: an edit shows once the owner hands over rows that hold it.
    RedrawCell(nRow, nCol);
}

// Returns null both for a missing cell and for a cell of another class, so the mouse handlers just
// skip those.
CKR_GridCtrlItem* CKR_GridCtrlExt::ItemAt(const CCellID& cell) {
    CGridCellBase* p = GetCell(cell.row, cell.col);
    return p && p->IsKindOf(RUNTIME_CLASS(CKR_GridCtrlItem)) ? static_cast<CKR_GridCtrlItem*>(p) : nullptr;
}

void CKR_GridCtrlExt::OnLButtonDown(UINT nFlags, CPoint point) {
    CCellID cell = GetCellFromPt(point);
    if (IsValid(cell) && cell.row < GetFixedRowCount() && GetHeaderSort()) {
        EndEditing();
        SetFocus();
        // Read before the sort column is set: a second click on the same title turns the direction
        // round, and a click on another title starts ascending.
        SetSortAscending(GetSortColumn() == cell.col ? !GetSortAscending() : TRUE);
        SetSortColumn(cell.col);
        SortRecords(m_records.data(), m_nRecordCount);
        WriteCellTexts(GetFixedRowCount(), GetRowCount() - 1);
        Invalidate(FALSE);
        OnFixedRowClick(cell);
        return;
    }
    CGridCtrl::OnLButtonDown(nFlags, point);
    // The cell was found before the base handler ran, so the item hears about the spot that was
    // pressed even if the base class moved the view.
    if (CKR_GridCtrlItem* item = ItemAt(cell)) item->OnClickDown(cell.row, cell.col, point);
}

void CKR_GridCtrlExt::OnLButtonUp(UINT nFlags, CPoint point) {
    CGridCtrl::OnLButtonUp(nFlags, point);
    CCellID cell = GetCellFromPt(point);
    // The release goes to the cell now under the mouse, which need not be the one that was
    // pressed.
    if (CKR_GridCtrlItem* item = ItemAt(cell)) item->OnButtonUp(cell.row, cell.col, point);
}

void CKR_GridCtrlExt::OnLButtonDblClk(UINT nFlags, CPoint point) { CGridCtrl::OnLButtonDblClk(nFlags, point); }

// Goes straight to the default window procedure, past CGridCtrl. That procedure is what turns a
// right release into WM_CONTEXTMENU.
void CKR_GridCtrlExt::OnRButtonUp(UINT, CPoint) { Default(); }

void CKR_GridCtrlExt::OnKillFocus(CWnd* pNewWnd) { CGridCtrl::OnKillFocus(pNewWnd); }

void CKR_GridCtrlExt::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { CGridCtrl::OnKeyDown(nChar, nRepCnt, nFlags); }

void CKR_GridCtrlExt::OnMouseMove(UINT nFlags, CPoint point) {
    CGridCtrl::OnMouseMove(nFlags, point);
    CCellID cell = GetCellFromPt(point);
    if (cell != m_idMouseCell) {
        // The old cell is told of the leave before the new one gets its first move, so two items
        // are not hot at once.
        if (CKR_GridCtrlItem* old = ItemAt(m_idMouseCell)) old->OnMouseLeave(m_idMouseCell.row, m_idMouseCell.col);
        m_idMouseCell = IsValid(cell) ? cell : CCellID();
    }
    if (CKR_GridCtrlItem* item = ItemAt(cell)) item->OnMouseMove(cell.row, cell.col, point);
}

void CKR_GridCtrlExt::OnMouseLeave() {
    CGridCtrl::OnMouseLeave();
    if (CKR_GridCtrlItem* old = ItemAt(m_idMouseCell)) old->OnMouseLeave(m_idMouseCell.row, m_idMouseCell.col);
    // Emptied so that the next mouse move does not report the same leave again.
    m_idMouseCell = CCellID();
}

// Accepts the list-view style message and does nothing with it, so code written for a list control
// can send it to the grid.
LRESULT CKR_GridCtrlExt::OnSetExtendedStyle(WPARAM, LPARAM) { return 0; }
