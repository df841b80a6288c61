// The list's header: every item drawn by the header itself, in one text colour, with a check box
// in the items the list asks for.
#include "XListCtrl.h"

// Paints header items itself and keeps the check state of those that carry a box. SetCheckbox
// stores a state under the item's index, and a negative state removes the entry, which is why
// GetCheckbox answers -1 for an item without a box. DrawItem is called for items that have the
// owner-draw flag, so OwnAllItems has to run again whenever items are added.
IMPLEMENT_DYNAMIC(CXHeaderCtrl, CHeaderCtrl)

CXHeaderCtrl::CXHeaderCtrl() : m_crText(::GetSysColor(COLOR_BTNTEXT)) {}
CXHeaderCtrl::~CXHeaderCtrl() {}

void CXHeaderCtrl::SetTextColor(COLORREF cr) {
    m_crText = cr;
    if (m_hWnd) Invalidate();
}

void CXHeaderCtrl::SetCheckbox(int item, int state) {
    if (state < 0) m_checks.erase(item);
    else m_checks[item] = state;
    if (m_hWnd) Invalidate();
}

int CXHeaderCtrl::GetCheckbox(int item) const {
    auto it = m_checks.find(item);
    return it == m_checks.end() ? -1 : it->second;
}

void CXHeaderCtrl::OwnAllItems() {
    if (!m_hWnd) return;
    for (int i = 0; i < GetItemCount(); ++i) {
        HDITEMA hd = {};
        hd.mask = HDI_FORMAT;
        // Items that have the flag already are skipped, so a repeated call writes to new items
        // only.
        if (!GetItem(i, &hd) || (hd.fmt & HDF_OWNERDRAW)) continue;
        hd.fmt |= HDF_OWNERDRAW;
        SetItem(i, &hd);
    }
}

void CXHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    HDC dc = lpDIS->hDC;
    CRect rc(lpDIS->rcItem);
    int item = (int)lpDIS->itemID;
    HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    ::FillRect(dc, &rc, face);
    ::DeleteObject(face);
    // A separator line at the right edge and a shade at the bottom.
    HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    // The old pen is selected back before the new one is deleted, since a pen still selected into
    // a device context must not be deleted.
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, rc.right - 1, rc.top + 2, nullptr);
    ::LineTo(dc, rc.right - 1, rc.bottom - 2);
    ::MoveToEx(dc, rc.left, rc.bottom - 1, nullptr);
    ::LineTo(dc, rc.right, rc.bottom - 1);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);

    char text[256] = {};
    HDITEMA hd = {};
    hd.mask = HDI_TEXT | HDI_FORMAT;
    hd.pszText = text;
    hd.cchTextMax = sizeof(text);
    GetItem(item, &hd);
    CRect textRc = rc;
    textRc.DeflateRect(4, 0);
    int state = GetCheckbox(item);
    if (state >= 0) {
        CRect box = rc;
        // With a title the box takes the left 19 pixels: in an item from 0 to 100 the box lies at
        // 3 to 16 and the text runs from 19 to 96. Without a title the box is centred in the whole
        // item.
        if (text[0]) box.right = box.left + 19, textRc.left = box.right;
        CXListCtrl::DrawCheckbox(CDC::FromHandle(dc), box, state, m_crText, ::GetSysColor(COLOR_BTNFACE));
        if (!text[0]) return;
    }
    UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if ((hd.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) fmt |= DT_CENTER;
    else if ((hd.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) fmt |= DT_RIGHT;
    HFONT font = (HFONT)SendMessage(WM_GETFONT);
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    int mode = ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, m_crText);
    ::DrawTextA(dc, text, -1, &textRc, fmt);
    ::SetBkMode(dc, mode);
    if (oldFont) ::SelectObject(dc, oldFont);
}
