// The grid's in-place editor and its title tip.
#include "GridCtrl.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// CInPlaceEdit
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CInPlaceEdit, CEdit)

BEGIN_MESSAGE_MAP(CInPlaceEdit, CEdit)
    ON_WM_KILLFOCUS()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CInPlaceEdit::CInPlaceEdit(CWnd* pParent, CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nColumn,
                           CString sInitText, UINT nFirstChar)
    : m_nRow(nRow), m_nColumn(nColumn), m_sInitText(sInitText), m_nLastChar(0),
      m_bExitOnArrows(nFirstChar != VK_LBUTTON), m_Rect(rect), m_bAlreadyEnding(FALSE) {
    // The cell's area, its grid-line pixels included.
    CRect rc(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    DWORD style = dwStyle | WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
    // If this stops early, m_hWnd stays null, and EndEdit then has nothing to report.
    if (!pParent || !Create(style, rc, pParent, nID)) return;
    SetFont(pParent->GetFont());
    SetWindowText(sInitText);
    SetFocus();
    // What opened the editor decides the selection. A click or Enter puts the caret at the end,
    // and a movement key or space selects all the text. Other keys go on to the WM_CHAR below:
    // typing 7 over "abc" leaves "7".
    switch (nFirstChar) {
        case VK_LBUTTON:
        case VK_RETURN:
            SetSel(sInitText.GetLength(), sInitText.GetLength());
            return;
        case VK_BACK:
            // The caret goes to the end and nothing is selected, so the backspace sent below
            // removes one character: "abc" becomes "ab".
            SetSel(sInitText.GetLength(), sInitText.GetLength());
            break;
        case VK_TAB:
        case VK_DOWN:
        case VK_UP:
        case VK_RIGHT:
        case VK_LEFT:
        case VK_NEXT:
        case VK_PRIOR:
        case VK_HOME:
        case VK_SPACE:
        case VK_END:
            SetSel(0, -1);
            return;
        default:
            SetSel(0, -1);
    }
    // The first typed character replaces the selected text.
    SendMessage(WM_CHAR, nFirstChar, 1);
}

CInPlaceEdit::~CInPlaceEdit() {}

// The object frees itself with its window, so it must be created with new, and pointers to it are
// dead once the window is destroyed.
void CInPlaceEdit::PostNcDestroy() { delete this; }

BOOL CInPlaceEdit::PreTranslateMessage(MSG* pMsg) {
    // Enter, Escape and Tab are the editor's, not the dialog's.
    if (pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_TAB)) {
        ::TranslateMessage(pMsg);
        ::DispatchMessageA(pMsg);
        // TRUE keeps the dialog from acting on the key as well. TranslateMessage has already
        // queued the matching WM_CHAR, and it is OnChar that ends the edit.
        return TRUE;
    }
    return CEdit::PreTranslateMessage(pMsg);
}

UINT CInPlaceEdit::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

// Movement keys leave the cell if the editor was opened from the keyboard. After a mouse click
// they move the caret, and Ctrl has to be held to leave.
void CInPlaceEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    bool move = nChar == VK_PRIOR || nChar == VK_NEXT || nChar == VK_DOWN || nChar == VK_UP ||
                nChar == VK_RIGHT || nChar == VK_LEFT;
    if (move && (m_bExitOnArrows || ::GetKeyState(VK_CONTROL) < 0)) {
        // Stored before the focus moves, because SetFocus runs OnKillFocus and EndEdit before it
        // returns, and EndEdit reports this key.
        m_nLastChar = nChar;
        if (GetParent()) GetParent()->SetFocus();
        return;
    }
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CInPlaceEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_TAB || nChar == VK_RETURN || nChar == VK_ESCAPE) {
        // Escape puts the starting text back first, so the end notification carries the old text
        // as if nothing had been typed.
        if (nChar == VK_ESCAPE) SetWindowText(m_sInitText);
        m_nLastChar = nChar;
        if (GetParent()) GetParent()->SetFocus();
        return;
    }
    // The base class takes the character first, so the text measured below already includes it.
    CEdit::OnChar(nChar, nRepCnt, nFlags);
    // Widen to the text plus two spaces, up to the grid's right edge.
    CString text;
    GetWindowText(text);
    text += "  ";
    HDC hdc = ::GetDC(m_hWnd);
    // A fresh device context has the system font, so the editor's own font is selected to get the
    // right width.
    HGDIOBJ old = ::SelectObject(hdc, (HFONT)SendMessage(WM_GETFONT));
    SIZE size;
    ::GetTextExtentPoint32A(hdc, text, text.GetLength(), &size);
    ::SelectObject(hdc, old);
    ::ReleaseDC(m_hWnd, hdc);
    CRect rc;
    GetWindowRect(&rc);
    CWnd* pParent = GetParent();
    if (!pParent) return;
    pParent->ScreenToClient(&rc);
    // The box grows but is not narrowed when text is deleted. With its left edge at 100, 90 pixels
    // of text want a right edge at 194; in a grid 180 wide it stops at 180.
    if (size.cx + 4 > rc.Width()) {
        CRect client;
        pParent->GetClientRect(&client);
        rc.right = std::min((int)client.right, (int)(rc.left + size.cx + 4));
        MoveWindow(&rc);
    }
}

// Losing the focus is the common way out: Enter, Escape, Tab and the movement keys move the focus
// and end up here, as does a click elsewhere.
void CInPlaceEdit::OnKillFocus(CWnd* pNewWnd) {
    CEdit::OnKillFocus(pNewWnd);
    EndEdit();
}

// Reports the text to the parent once, then closes the editor. The flag is set before the message
// goes out because the parent's handling may move the focus and call this again.
void CInPlaceEdit::EndEdit() {
    if (m_bAlreadyEnding || !m_hWnd) return;
    m_bAlreadyEnding = TRUE;
    CString str;
    GetWindowText(str);
    GV_DISPINFO di;
    di.hdr.hwndFrom = m_hWnd;
    di.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
    di.hdr.code = GVN_ENDLABELEDIT;
    di.item.mask = GVIF_TEXT | GVIF_PARAM;
    di.item.row = m_nRow;
    di.item.col = m_nColumn;
    di.item.strText = str;
    // Tells the grid which key ended the edit; 0 means that the focus went away without one.
    di.item.lParam = (LPARAM)m_nLastChar;
    HWND hParent = ::GetParent(m_hWnd);
    // Sent, not posted, because di lives on this stack frame and must be read before the function
    // returns.
    if (hParent) ::SendMessageA(hParent, WM_NOTIFY, di.hdr.idFrom, (LPARAM)&di);
    // Closed from the queue: the editor may be in the middle of one of its own messages.
    if (::IsWindow(m_hWnd)) PostMessage(WM_CLOSE);
}

// ---------------------------------------------------------------------------------------------
// CTitleTip
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CTitleTip, CWnd)

BEGIN_MESSAGE_MAP(CTitleTip, CWnd)
    ON_WM_PAINT()
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CTitleTip::CTitleTip() : m_pParentWnd(nullptr), m_lf(), m_crText(CLR_DEFAULT), m_crBack(CLR_DEFAULT) {}

CTitleTip::~CTitleTip() {
    // Done here while the object is still whole, as the window still sends messages to it.
    if (m_hWnd) DestroyWindow();
}

// May be called repeatedly; an existing window is kept along with its first parent. The window
// starts hidden and without size until Show places it.
BOOL CTitleTip::Create(CWnd* pParentWnd) {
    if (m_hWnd) return TRUE;
    m_pParentWnd = pParentWnd;
    LPCSTR cls = AfxRegisterWndClass(CS_SAVEBITS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW));
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, cls, nullptr, WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr);
}

// Places the tip over a cell and draws it at once. rectTitle is in the parent's client
// coordinates, and without an earlier successful Create the call does nothing.
void CTitleTip::Show(CRect rectTitle, LPCSTR lpszTitleText, int xoffset, LPRECT lpHoverRect,
                     const LOGFONTA* lpLogFont, COLORREF crTextClr, COLORREF crBackClr) {
    if (!m_hWnd || !m_pParentWnd || !m_pParentWnd->m_hWnd) return;
    m_strText = lpszTitleText ? lpszTitleText : "";
    m_rectHover = lpHoverRect ? CRect(*lpHoverRect) : rectTitle;
    m_crText = crTextClr == CLR_DEFAULT ? ::GetSysColor(COLOR_INFOTEXT) : crTextClr;
    m_crBack = crBackClr == CLR_DEFAULT ? ::GetSysColor(COLOR_INFOBK) : crBackClr;
    if (lpLogFont) {
        m_lf = *lpLogFont;
    } else {
        ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(m_lf), &m_lf);
    }
    // The font object holds one handle at a time, so the old one is freed before the next is made.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_lf);
    HDC hdc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(hdc, m_font.m_hObject);
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(hdc, m_strText, m_strText.GetLength(), &size);
    ::SelectObject(hdc, old);
    ::ReleaseDC(m_hWnd, hdc);
    POINT tl = {rectTitle.left, rectTitle.top};
    ::ClientToScreen(m_pParentWnd->m_hWnd, &tl);
    // Wide enough for the text, the offset on both sides and 4 pixels more, and no lower than the
    // cell. Text of 120 by 13 with an offset of 3 in a cell 19 high gives 130 by 20.
    int w = size.cx + 2 * std::max(0, xoffset) + 4, h = std::max((int)rectTitle.Height() + 1, (int)size.cy + 4);
    // Shown without being activated, so the focus stays where it is.
    SetWindowPos(&wndTopMost, tl.x, tl.y, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The hover area grows to the tip's right edge, so the overhanging part counts as the cell.
    m_rectHover.right = std::max((int)m_rectHover.right, (int)(rectTitle.left + w));
    Invalidate(TRUE);
    UpdateWindow();
}

void CTitleTip::Hide() {
    if (m_hWnd && ::IsWindowVisible(m_hWnd)) ShowWindow(SW_HIDE);
}

// Mouse messages pass through to the grid underneath.
LRESULT CTitleTip::OnNcHitTest(CPoint) { return HTTRANSPARENT; }

// The background is filled with an opaque text call that has no text. The pair of BeginPaint and
// EndPaint also marks the window as drawn; without it WM_PAINT would keep coming.
void CTitleTip::OnPaint() {
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    ::SetBkColor(hdc, m_crBack);
    ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    HGDIOBJ old = ::SelectObject(hdc, m_font.m_hObject);
    ::SetTextColor(hdc, m_crText);
    ::SetBkMode(hdc, TRANSPARENT);
    rc.left += 2;
    ::DrawTextA(hdc, m_strText, -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(hdc, old);
    ::EndPaint(m_hWnd, &ps);
}
