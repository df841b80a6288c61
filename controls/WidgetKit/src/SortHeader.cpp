// The list's header: the sort column drawn with an arrow; column widths through an archive.
#include "KrWidgetKit.h"

// Draws the sorted column of a list header with an arrow, keeps column widths in an archive, and
// runs the key rules inside the in-place editor. Setting the sort arrow marks one column as
// owner-drawn, which makes Windows ask for that column to be painted, and the painting reads the
// stored column and state. The editor passes each key to the rules before the edit sees it, and
// tells its parent when it loses the focus.
BEGIN_MESSAGE_MAP(CSortHeaderForList, CHeaderCtrl)
END_MESSAGE_MAP()

CSortHeaderForList::CSortHeaderForList() : m_nSortCol(-1), m_nSortState(1) {}
CSortHeaderForList::~CSortHeaderForList() {}

namespace {
void SetOwnerDraw(CHeaderCtrl* h, int col, bool on) {
    HDITEMA item = {};
    item.mask = HDI_FORMAT;
    // The format is read first so that only the owner-draw bit changes and the alignment stays. A
    // column of -1, meaning none, ends here.
    if (col < 0 || !h->GetItem(col, &item)) return;
    if (on)
        item.fmt |= HDF_OWNERDRAW;
    else
        item.fmt &= ~HDF_OWNERDRAW;
    h->SetItem(col, &item);
}
}  // namespace

// The old column loses its owner-draw bit before the new one gets it, so one column at most
// carries the arrow. State -1 removes the arrow but leaves the stored column and state alone.
void CSortHeaderForList::SetSortArrow(int nColumn, int nState) {
    if ((nColumn != m_nSortCol && m_nSortCol != -1) || nState == -1) {
        if (m_hWnd) SetOwnerDraw(this, m_nSortCol, false);
        if (nState == -1) {
            if (m_hWnd) Invalidate();
            return;
        }
    }
    m_nSortCol = nColumn;
    m_nSortState = nState;
    if (m_hWnd) {
        SetOwnerDraw(this, nColumn, true);
        Invalidate();
    }
}

void CSortHeaderForList::DrawItem(LPDRAWITEMSTRUCT dis) {
    CDC* dc = CDC::FromHandle(dis->hDC);
    int saved = dc->SaveDC();
    CRect rc(dis->rcItem);
    dc->FillSolidRect(rc, ::GetSysColor(COLOR_BTNFACE));
    char text[256] = {};
    HDITEMA item = {};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof(text) - 1;
    GetItem((int)dis->itemID, &item);
    CRect tr = rc;
    if (dis->itemState & ODS_SELECTED) {
        tr.left += 1;
        tr.top += 2;
        tr.right += 1;
    }
    const int B = rc.Height() / 4;
    const bool sortCol = (int)dis->itemID == m_nSortCol;
    // Room for the arrow, which reaches about three quarter-heights in from the right. In a header
    // 24 high, B is 6 and the text gives up 18 pixels besides its margins.
    if (sortCol) tr.right -= 3 * B;
    tr.left += B;
    tr.right -= B;
    if (tr.left < tr.right) {
        dc->SetBkMode(TRANSPARENT);
        dc->DrawText(text, -1, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_NOCLIP);
    }
    if (sortCol) {
        POINT pts[5];
        KrSortArrowPath(rc, m_nSortState, pts);
        HBRUSH black = (HBRUSH)::GetStockObject(BLACK_BRUSH);
        ::SelectObject(dc->m_hDC, black);
        ::SelectObject(dc->m_hDC, ::GetStockObject(NULL_PEN));
        dc->BeginPath();
        dc->MoveTo(pts[0]);
        for (int i = 1; i < 5; ++i) dc->LineTo(pts[i]);
        dc->EndPath();
        dc->FillPath();
    }
    // Puts back the brush, pen and background mode the DC came with.
    dc->RestoreDC(saved);
}

void CSortHeaderForList::Serialize(CArchive& ar) {
    const int count = m_hWnd ? GetItemCount() : -1;
    if (ar.IsStoring()) {
        if (count == -1) return;
        ar << count;
        for (int i = 0; i < count; ++i) {
            HDITEMA item = {};
            item.mask = HDI_WIDTH;
            GetItem(i, &item);
            ar << (int)item.cxy;
        }
        return;
    }
    int stored = 0;
    ar >> stored;
    // Without a window count is -1, which is never stored, so loading ends here too, before the
    // vector is sized.
    if (stored != count) return;  // written for other columns: nothing changes
    std::vector<int> widths((size_t)count);
    // All widths are read before the first is applied, so an archive that ends early throws with
    // the columns unchanged.
    for (int i = 0; i < count; ++i) ar >> widths[(size_t)i];
    for (int i = 0; i < count; ++i) {
        HDITEMA item = {};
        item.mask = HDI_WIDTH;
        item.cxy = widths[(size_t)i];
        SetItem(i, &item);
    }
}

// ---- the in-place editor -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKREditForList, CEdit)
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CKREditForList::CKREditForList() : m_nMode(0), m_nDecimals(3), m_nMaxDigits(9), m_nThousands(0) {}

BOOL CKREditForList::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd && m_nMode != 0) {
        CString text;
        GetWindowText(text);
        int s = 0, e = 0;
        GetSel(s, e);
        KrEditKeyResult r = KrEditForListKey(std::string((LPCSTR)text), s, e, (UINT)pMsg->wParam, m_nMode,
                                             m_nDecimals, m_nMaxDigits, m_nThousands != 0);
        if (r.setText) {
            SetWindowText(r.text.c_str());
            // Must follow SetWindowText, which resets the selection.
            SetSel(r.selStart, r.selEnd);
        }
        // TRUE keeps the message from being translated, so no WM_CHAR follows and the edit inserts
        // nothing.
        if (r.swallow) return TRUE;
    }
    return CEdit::PreTranslateMessage(pMsg);
}

void CKREditForList::OnKillFocus(CWnd*) {
    // The edit finishes its own focus handling first; the parent is told last, and nothing touches
    // the edit after that.
    Default();
    if (CWnd* list = GetParent()) list->SendMessage(WM_KREDIT_DONE, (WPARAM)GetDlgCtrlID(), 0);
}
