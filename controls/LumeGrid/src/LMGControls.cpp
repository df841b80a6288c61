// Skinned controls: edit, button, combo box and scroll bar, each drawn through the current manager.
#include "LumeGrid.h"

#include <algorithm>

namespace {

// TrackMouseEvent with TME_LEAVE delivers one WM_MOUSELEAVE and then stops, so callers must ask
// again after the mouse comes back: the button and the combo box do so when m_bHot turns on, the
// scroll bar when its hot part changes from partNone. Without the request no leave message arrives
// and the control stays drawn as hot.
void TrackLeave(HWND h) {
    TRACKMOUSEEVENT tme = {};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = h;
    ::TrackMouseEvent(&tme);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CLMGEdit
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CLMGEdit, CEdit)

BEGIN_MESSAGE_MAP(CLMGEdit, CEdit)
    ON_WM_NCPAINT()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CLMGEdit::CLMGEdit() {}
CLMGEdit::~CLMGEdit() {}

// The system draws its frame first and the manager's border goes over it. An edit with neither
// WS_EX_CLIENTEDGE nor WS_BORDER stops right after Default, since it has no frame to draw on.
void CLMGEdit::OnNcPaint() {
    Default();
    if (!(GetExStyle() & WS_EX_CLIENTEDGE) && !(GetStyle() & WS_BORDER)) return;
    CWindowDC dc(this);
    CRect rc;
    GetWindowRect(&rc);
    // GetWindowRect answers in screen coordinates, but a window DC starts at the window's own top
    // left corner. An edit at (300, 200)-(400, 220) becomes (0, 0)-(100, 20).
    rc.OffsetRect(-rc.left, -rc.top);
    CLMGVisualManager::GetInstance()->OnDrawEditBorder(&dc, rc, !IsWindowEnabled(), ::GetFocus() == m_hWnd);
}

// The border shows the focus, yet a focus change alone does not repaint the non-client area.
// RDW_FRAME with RDW_INVALIDATE brings a WM_NCPAINT, so OnNcPaint runs again and compares GetFocus
// with this window.
void CLMGEdit::OnSetFocus(CWnd*) {
    Default();
    RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void CLMGEdit::OnKillFocus(CWnd*) {
    Default();
    RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// ---------------------------------------------------------------------------------------------
// CLMGButton
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CLMGButton, CButton)

BEGIN_MESSAGE_MAP(CLMGButton, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClickedReflect)
END_MESSAGE_MAP()

CLMGButton::CLMGButton() : m_nKind(kindNative), m_nCheck(0), m_bDefault(FALSE), m_bHot(FALSE), m_clrText(CLR_DEFAULT) {}
CLMGButton::~CLMGButton() {}

void CLMGButton::SetTextColor(COLORREF clr, BOOL bRedraw) {
    m_clrText = clr;
    if (bRedraw && m_hWnd) Invalidate();
}

// Cuts the caption at '\n' and drops '\r', so "A\r\nB" gives "A" and "B". The part after the last
// break is added even when empty: "A\n" gives "A" and "", and a null or empty text gives one empty
// line, so DrawCaption has at least one line to place.
void CLMGButton::SplitCaption(LPCSTR lpszText, CStringArray& lines) {
    lines.RemoveAll();
    CString cur;
    for (const char* p = lpszText ? lpszText : ""; *p; ++p) {
        if (*p == '\r') continue;
        if (*p == '\n') {
            lines.Add(cur);
            cur.Empty();
        } else {
            cur += *p;
        }
    }
    lines.Add(cur);
}

// Turns the button into an owner-drawn one so that DrawItem is called. BS_OWNERDRAW takes the
// place of the type bits, so the original type has to be kept in m_nKind first. The tick is read
// before the style changes, because an owner-drawn button keeps no check state of its own; from
// then on m_nCheck is the state. The native kinds return early and keep their style.
void CLMGButton::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    DWORD style = (DWORD)::GetWindowLongPtrA(m_hWnd, GWL_STYLE);
    switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW: m_nKind = kindPush; break;
        case BS_DEFPUSHBUTTON: m_nKind = kindPush; m_bDefault = TRUE; break;
        case BS_CHECKBOX: m_nKind = kindCheck; break;
        case BS_AUTOCHECKBOX: m_nKind = kindAutoCheck; break;
        case BS_3STATE: m_nKind = kind3State; break;
        case BS_AUTO3STATE: m_nKind = kindAuto3State; break;
        default: m_nKind = kindNative; return;  // radio buttons, group boxes: the system's
    }
    // A window that already exists (a dialog's control) may already be ticked.
    if (IsCheckBox()) m_nCheck = (int)::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0) & 3;
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, (LONG_PTR)((style & ~(DWORD)BS_TYPEMASK) | BS_OWNERDRAW));
}

// The system does not toggle an owner-drawn button, so the automatic kinds advance m_nCheck here.
// Reflection runs before the parent's own BN_CLICKED handler, so a parent that asks for the check
// state there gets the new one. kindCheck and kind3State stay as they are until BM_SETCHECK
// changes them.
BOOL CLMGButton::OnClickedReflect() {
    if (m_nKind == kindAutoCheck) {
        m_nCheck = m_nCheck ? 0 : 1;
        Invalidate(FALSE);
    } else if (m_nKind == kindAuto3State) {
        // Cycles 0, 1, 2 and back to 0: from 2, (2 + 1) % 3 = 0.
        m_nCheck = (m_nCheck + 1) % 3;
        Invalidate(FALSE);
    }
    return FALSE;  // the parent hears the click too
}

// Answers the messages that an owner-drawn button would answer wrongly for its former type, and
// repaints where the look depends on the message. For kindNative everything goes straight to
// CButton.
LRESULT CLMGButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_nKind != kindNative) {
        switch (message) {
            case BM_GETCHECK:
                return IsCheckBox() ? m_nCheck : 0;
            case BM_SETCHECK:
                if (IsCheckBox()) {
                    int n = (int)wParam;
                    // The third state, 2, is taken only by the three-state kinds; on a two-state
                    // box it leaves the current tick alone. Other values than 1 and 2 clear the
                    // tick, so 5 is stored as 0.
                    if (n != 2 || m_nKind == kind3State || m_nKind == kindAuto3State) m_nCheck = n == 1 || n == 2 ? n : 0;
                    Invalidate(FALSE);
                }
                return 0;
            case BM_SETSTYLE: {
                // The dialog manager moves the default state between push buttons: keep drawing it.
                UINT type = (UINT)wParam & BS_TYPEMASK;
                if (m_nKind == kindPush && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) m_bDefault = type == BS_DEFPUSHBUTTON;
                // The type bits from the caller are replaced by BS_OWNERDRAW before the system
                // sees them. Passed through unchanged, they would turn the control back into a
                // system-drawn button and DrawItem would no longer be called.
                LRESULT r = CButton::WindowProc(message, (wParam & ~(WPARAM)BS_TYPEMASK) | BS_OWNERDRAW, lParam);
                Invalidate(FALSE);
                return r;
            }
            case WM_GETDLGCODE:
                // The dialog manager learns from this answer which push button is the default one.
                // The owner-draw style no longer says so, hence the answer comes from m_bDefault,
                // which BM_SETSTYLE keeps current.
                if (m_nKind == kindPush) return DLGC_BUTTON | (m_bDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
                return DLGC_BUTTON;
            case WM_LBUTTONDBLCLK:
                // A quick second click is a click like the first.
                message = WM_LBUTTONDOWN;
                break;
            case WM_MOUSEMOVE:
                // The flag limits the repaint and the leave request to the first move after entry;
                // later moves over the button change nothing.
                if (!m_bHot) {
                    m_bHot = TRUE;
                    TrackLeave(m_hWnd);
                    Invalidate(FALSE);
                }
                break;
            case WM_MOUSELEAVE:
                m_bHot = FALSE;
                Invalidate(FALSE);
                break;
            case WM_ENABLE:
            case WM_SETTEXT: {
                // The base class goes first so that the enabled state or the text is already new
                // when the repaint reads it.
                LRESULT r = CButton::WindowProc(message, wParam, lParam);
                Invalidate(FALSE);
                return r;
            }
            default:
                break;
        }
    }
    return CButton::WindowProc(message, wParam, lParam);
}

void CLMGButton::OnDrawTextLine(CDC* pDC, const CRect& rectLine, const CString& line, COLORREF clr, UINT uFormat) {
    pDC->SetTextColor(clr);
    CRect rc = rectLine;
    pDC->DrawText(line, &rc, uFormat | DT_SINGLELINE | DT_VCENTER);
}

// Stacks the caption's lines as one block centred in the rectangle. The line height is measured
// from the font selected in the DC, so the caller must select it first, as DrawItem does. A
// derived class can change how a single line looks through OnDrawTextLine.
void CLMGButton::DrawCaption(CDC* pDC, const CRect& rect, COLORREF clr, UINT uFormat) {
    CString text;
    GetWindowText(text);
    CStringArray lines;
    SplitCaption(text, lines);
    TEXTMETRICA tm = {};
    pDC->GetTextMetrics(&tm);
    int lh = std::max(1, (int)tm.tmHeight);
    int n = (int)lines.GetSize();
    // With a height of 40 and two lines of 13 the block is 26 high and starts 7 below the top. A
    // block taller than the rectangle gives a negative offset and sticks out evenly above and
    // below.
    int top = rect.top + (rect.Height() - n * lh) / 2;
    for (int i = 0; i < n; ++i) {
        CRect band(rect.left, top + i * lh, rect.right, top + (i + 1) * lh);
        OnDrawTextLine(pDC, band, lines[i], clr, uFormat);
    }
}

// Translates the system's item state plus m_bHot and m_bDefault into the LMG_BS_ flags, then draws
// either a push button or a box with a caption. The font, colours and modes set on the DC belong
// to the system's drawing, so SaveDC and RestoreDC enclose them.
void CLMGButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    if (m_nKind == kindNative) return;
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    CRect rc = lpDIS->rcItem;
    UINT st = 0;
    if (lpDIS->itemState & ODS_SELECTED) st |= LMG_BS_PRESSED;
    if (m_bHot) st |= LMG_BS_HOT;
    if (lpDIS->itemState & ODS_FOCUS) st |= LMG_BS_FOCUSED;
    if (lpDIS->itemState & ODS_DISABLED) st |= LMG_BS_DISABLED;
    if (m_bDefault) st |= LMG_BS_DEFAULT;
    CLMGVisualManager* vm = CLMGVisualManager::GetInstance();
    int saved = pDC->SaveDC();
    pDC->SetBkMode(TRANSPARENT);
    HFONT hFont = (HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
    if (hFont) ::SelectObject(pDC->m_hDC, hFont);
    COLORREF clr = vm->GetButtonTextColor(this, st);
    // A colour given to SetTextColor wins over the manager's, except on a disabled button, which
    // has to keep its disabled look.
    if (m_clrText != CLR_DEFAULT && !(st & LMG_BS_DISABLED)) clr = m_clrText;

    if (m_nKind == kindPush) {
        vm->OnDrawPushButton(pDC, rc, this, st);
        CRect text = rc;
        text.DeflateRect(3, 2);
        // The caption moves one pixel right and down with a pressed button, after the background
        // is drawn.
        if (st & LMG_BS_PRESSED) text.OffsetRect(1, 1);
        DrawCaption(pDC, text, clr, DT_CENTER);
    } else {
        // The parent's background, then the box at the left and the caption beside it.
        HWND hParent = ::GetParent(m_hWnd);
        HBRUSH br = hParent ? (HBRUSH)::SendMessageA(hParent, WM_CTLCOLORBTN, (WPARAM)lpDIS->hDC, (LPARAM)m_hWnd) : nullptr;
        ::FillRect(lpDIS->hDC, &rc, br ? br : ::GetSysColorBrush(COLOR_BTNFACE));
        // The parent's WM_CTLCOLORBTN handler receives this same DC and may change its background
        // mode, so transparent is set again before the caption is drawn.
        pDC->SetBkMode(TRANSPARENT);
        int box = 13;
        // The box is centred vertically: in a row 20 high it starts (20 - 13) / 2 = 3 below the
        // top. The caption starts 4 pixels after it, 18 from the left edge of the item.
        CRect boxRect(rc.left + 1, rc.top + (rc.Height() - box) / 2, rc.left + 1 + box, rc.top + (rc.Height() - box) / 2 + box);
        vm->OnDrawCheckBox(pDC, boxRect, (st & (LMG_BS_HOT | LMG_BS_PRESSED)) != 0, m_nCheck, !(st & LMG_BS_DISABLED));
        CRect text(boxRect.right + 4, rc.top, rc.right, rc.bottom);
        DrawCaption(pDC, text, clr, DT_LEFT);
        if (st & LMG_BS_FOCUSED) {
            CRect f = text;
            f.InflateRect(1, -1);
            pDC->DrawFocusRect(&f);
        }
    }
    pDC->RestoreDC(saved);
}

// ---------------------------------------------------------------------------------------------
// CLMGComboBox
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CLMGComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CLMGComboBox, CComboBox)
    ON_CONTROL_REFLECT_EX(CBN_DROPDOWN, OnDropDownReflect)
    ON_CONTROL_REFLECT_EX(CBN_CLOSEUP, OnCloseUpReflect)
    ON_NOTIFY_REFLECT(NM_THEMECHANGED, OnThemeChanged)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CLMGComboBox::CLMGComboBox() : m_bHot(FALSE) {}
CLMGComboBox::~CLMGComboBox() {}

// Gives the OnDropDown hook its turn before the parent hears the notification, then repaints
// because the skin differs while the list is open.
BOOL CLMGComboBox::OnDropDownReflect() {
    OnDropDown();
    Invalidate(FALSE);
    return FALSE;  // the parent hears it too
}

BOOL CLMGComboBox::OnCloseUpReflect() {
    Invalidate(FALSE);
    return FALSE;
}

void CLMGComboBox::OnThemeChanged(NMHDR*, LRESULT* pResult) { *pResult = 0; }

// Default must run first: it paints the native combo box and validates the update region. The skin
// is then drawn over that through a client DC, which does not validate anything itself; without
// Default the WM_PAINT would keep coming back.
void CLMGComboBox::OnPaint() {
    Default();
    CClientDC dc(this);
    DrawSkin(&dc);
}

// The position of the drop button comes from GetComboBoxInfo, which needs cbSize filled in. If the
// call fails, nothing is drawn over the native look.
void CLMGComboBox::DrawSkin(CDC* pDC) {
    COMBOBOXINFO cbi = {};
    cbi.cbSize = sizeof(cbi);
    if (!::GetComboBoxInfo(m_hWnd, &cbi)) return;
    CRect rc;
    GetClientRect(&rc);
    BOOL disabled = !IsWindowEnabled(), dropped = GetDroppedState();
    CLMGVisualManager* vm = CLMGVisualManager::GetInstance();
    vm->OnDrawComboBorder(pDC, rc, disabled, dropped, m_bHot);
    CRect btn = cbi.rcButton;
    if (!btn.IsRectEmpty()) vm->OnDrawComboDropButton(pDC, btn, disabled, dropped, m_bHot);
}

void CLMGComboBox::OnMouseMove(UINT, CPoint) {
    Default();
    if (!m_bHot) {
        m_bHot = TRUE;
        TrackLeave(m_hWnd);
        Invalidate(FALSE);
    }
}

void CLMGComboBox::OnMouseLeave() {
    Default();
    m_bHot = FALSE;
    Invalidate(FALSE);
}

// ---------------------------------------------------------------------------------------------
// CLMGScrollBar
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CLMGScrollBar, CScrollBar)

namespace {
const UINT_PTR kRepeatTimer = 0x4C4D;
}

CLMGScrollBar::CLMGScrollBar()
    : m_nVisualStyle(0), m_nHotPart(partNone), m_nPressedPart(partNone), m_nTrackPos(0), m_nDragOffset(0),
      m_bTracking(FALSE) {}
CLMGScrollBar::~CLMGScrollBar() {}

// Style 0 leaves the bar to the system, any other value switches WindowProc to the drawing and
// mouse handling below. Passing FALSE for bRedraw suits a bar whose window does not exist yet.
void CLMGScrollBar::SetVisualStyle(int nStyle, BOOL bRedraw) {
    m_nVisualStyle = nStyle;
    if (bRedraw && m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

BOOL CLMGScrollBar::IsHorizontal() const { return (GetStyle() & SBS_VERT) == 0; }

// A bar is active when it is enabled and GetParts finds room for a thumb. An empty thumb therefore
// means nothing to scroll: Paint draws the bar disabled and mouse presses are ignored.
BOOL CLMGScrollBar::IsActive() const {
    if (!::IsWindowEnabled(m_hWnd)) return FALSE;
    CRect a, b, track, thumb;
    GetParts(a, b, track, thumb);
    return !thumb.IsRectEmpty();
}

// The one source of the bar's geometry, used by painting, hit testing and dragging alike, so the
// three agree. In a bar 17 wide and 234 high the buttons take 17 each and the track 200. With a
// range of 0 to 99, a page of 10 and position 45, the thumb is 200 * 10 / 100 = 20 long and starts
// 90 into the track, at 107.
void CLMGScrollBar::GetParts(CRect& first, CRect& second, CRect& track, CRect& thumb) const {
    CRect rc;
    ::GetClientRect(m_hWnd, &rc);
    BOOL horz = IsHorizontal();
    int len = horz ? rc.Width() : rc.Height();
    int breadth = horz ? rc.Height() : rc.Width();
    // In a bar shorter than two square buttons they share the length: 17 wide and 20 high gives
    // two buttons of 10 and an empty track.
    int button = std::min(breadth, len / 2);
    if (horz) {
        first = CRect(0, 0, button, rc.bottom);
        second = CRect(rc.right - button, 0, rc.right, rc.bottom);
        track = CRect(button, 0, rc.right - button, rc.bottom);
    } else {
        first = CRect(0, 0, rc.right, button);
        second = CRect(0, rc.bottom - button, rc.right, rc.bottom);
        track = CRect(0, button, rc.right, rc.bottom - button);
    }
    thumb = CRect();
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    if (!::GetScrollInfo(m_hWnd, SB_CTL, &si)) return;
    int range = si.nMax - si.nMin + 1;
    int page = (int)si.nPage;
    int trackLen = horz ? track.Width() : track.Height();
    // The thumb stays empty when the page covers the whole range, when the range is empty or when
    // the buttons leave no track. Callers test for that with IsRectEmpty.
    if (range <= 0 || (page > 0 && page >= range) || trackLen <= 0) return;
    // The product is taken in 64 bits, since track length times page can pass the int limit for
    // large ranges. Without a page size the thumb is as long as the bar is broad.
    int thumbLen = page > 0 ? (int)((long long)trackLen * page / range) : breadth;
    // At least 8 pixels remain to grab even if the page is a tiny part of the range; a track
    // shorter than 8 lowers that minimum to its own length.
    thumbLen = std::max(thumbLen, std::min(8, trackLen));
    if (thumbLen >= trackLen) return;
    // The last page fills the end of the range, so the highest position is nMax - (page - 1): for
    // 0 to 99 and a page of 10 it is 90.
    int maxPos = si.nMax - std::max(page - 1, 0);
    // During a drag the thumb follows m_nTrackPos, so it moves even if the parent does not set the
    // bar's position until the drag ends.
    int pos = m_bTracking ? m_nTrackPos : si.nPos;
    pos = std::max(si.nMin, std::min(pos, maxPos));
    int start = maxPos > si.nMin ? (int)((long long)(trackLen - thumbLen) * (pos - si.nMin) / (maxPos - si.nMin)) : 0;
    if (horz)
        thumb = CRect(track.left + start, 0, track.left + start + thumbLen, rc.bottom);
    else
        thumb = CRect(0, track.top + start, rc.right, track.top + start + thumbLen);
}

// The thumb is tested before the track because it lies inside it. What remains of the track is
// split at the thumb into the page-back and page-forward parts; without a thumb the track does not
// react.
int CLMGScrollBar::HitTestPart(CPoint pt) const {
    CRect first, second, track, thumb;
    GetParts(first, second, track, thumb);
    if (first.PtInRect(pt)) return partFirstButton;
    if (second.PtInRect(pt)) return partSecondButton;
    if (thumb.PtInRect(pt)) return partThumb;
    if (!track.PtInRect(pt)) return partNone;
    if (thumb.IsRectEmpty()) return partNone;
    return (IsHorizontal() ? pt.x < thumb.left : pt.y < thumb.top) ? partFirstTrack : partSecondTrack;
}

// The inverse of the thumb placement in GetParts, with the start held within the track. The result
// is rounded to the nearest position: with 180 free pixels and positions 0 to 90, an offset of 91
// gives (91 * 90 + 90) / 180 = 46.
int CLMGScrollBar::PosFromThumb(int thumbStart) const {
    CRect first, second, track, thumb;
    GetParts(first, second, track, thumb);
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, SB_CTL, &si);
    BOOL horz = IsHorizontal();
    int free = horz ? track.Width() - thumb.Width() : track.Height() - thumb.Height();
    int maxPos = si.nMax - std::max((int)si.nPage - 1, 0);
    // Leaves before the division when the thumb has no room to move or there is one position
    // alone.
    if (free <= 0 || maxPos <= si.nMin) return si.nMin;
    int off = thumbStart - (horz ? track.left : track.top);
    off = std::max(0, std::min(off, free));
    return si.nMin + (int)(((long long)off * (maxPos - si.nMin) + free / 2) / free);
}

// Sent, not posted, so the parent has already handled the code when the call returns and a
// following repaint sees the new position. The message carries 16 bits of position: 70000 arrives
// as 4464.
void CLMGScrollBar::SendScroll(UINT nCode, int nPos) {
    HWND hParent = ::GetParent(m_hWnd);
    if (!hParent) return;
    ::SendMessageA(hParent, IsHorizontal() ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(nCode, (WORD)nPos), (LPARAM)m_hWnd);
}

void CLMGScrollBar::Paint(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    // Drawn off-screen, then copied.
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(pDC, std::max(1, rc.Width()), std::max(1, rc.Height()));
    CBitmap* old = mem.SelectObject(&bmp);
    // What a manager leaves undrawn (around a thumb drawn inside the bar) shows the face colour.
    mem.FillSolidRect(&rc, globalData.clrBtnFace);
    CRect first, second, track, thumb;
    GetParts(first, second, track, thumb);
    BOOL horz = IsHorizontal();
    BOOL disabled = !IsActive();
    CLMGVisualManager* vm = CLMGVisualManager::GetInstance();
    CRect before = track, after = track;
    // The track is filled in two pieces because the parts before and after the thumb have their
    // own hot and pressed looks.
    if (!thumb.IsRectEmpty()) {
        if (horz) {
            before.right = thumb.left;
            after.left = thumb.right;
        } else {
            before.bottom = thumb.top;
            after.top = thumb.bottom;
        }
        vm->OnScrollBarFillBackground(&mem, this, before, horz, m_nHotPart == partFirstTrack,
                                      m_nPressedPart == partFirstTrack, TRUE, disabled);
        vm->OnScrollBarFillBackground(&mem, this, after, horz, m_nHotPart == partSecondTrack,
                                      m_nPressedPart == partSecondTrack, FALSE, disabled);
        // The track shows under the thumb too, where a thumb drawn inside the bar leaves it bare.
        vm->OnScrollBarFillBackground(&mem, this, thumb, horz, FALSE, FALSE, TRUE, disabled);
        vm->OnScrollBarDrawThumb(&mem, this, thumb, horz, m_nHotPart == partThumb, m_nPressedPart == partThumb, disabled);
    } else {
        vm->OnScrollBarFillBackground(&mem, this, track, horz, FALSE, FALSE, TRUE, disabled);
    }
    vm->OnScrollBarDrawButton(&mem, this, first, horz, m_nHotPart == partFirstButton,
                              m_nPressedPart == partFirstButton, TRUE, disabled);
    vm->OnScrollBarDrawButton(&mem, this, second, horz, m_nHotPart == partSecondButton,
                              m_nPressedPart == partSecondButton, FALSE, disabled);
    pDC->BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected in a DC, and bmp is destroyed before mem, so
    // the old one goes back first.
    mem.SelectObject(old);
}

LRESULT CLMGScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_nVisualStyle) return CScrollBar::WindowProc(message, wParam, lParam);
    switch (message) {
        case WM_PAINT: {
            CPaintDC dc(this);
            Paint(&dc);
            return 0;
        }
        // Paint covers the whole client area from its bitmap, so erasing first would only add
        // flicker.
        case WM_ERASEBKGND:
            return TRUE;
        // Settings change silently underneath; the bar repaints itself in its own look.
        case SBM_SETSCROLLINFO: {
            // The redraw flag is withheld from the base class, which would paint the system's look
            // at once; the caller's wish for a repaint is met by Invalidate.
            LRESULT r = CScrollBar::WindowProc(message, FALSE, lParam);
            if (wParam) Invalidate(FALSE);
            return r;
        }
        case SBM_SETPOS:
        case SBM_SETRANGE: {
            LRESULT r = CScrollBar::WindowProc(message, wParam, message == SBM_SETPOS ? FALSE : lParam);
            if (message == SBM_SETPOS ? lParam != 0 : TRUE) Invalidate(FALSE);
            return r;
        }
        case SBM_SETRANGEREDRAW: {
            // Sent on as SBM_SETRANGE, the variant without a redraw, for the same reason.
            LRESULT r = CScrollBar::WindowProc(SBM_SETRANGE, wParam, lParam);
            Invalidate(FALSE);
            return r;
        }
        // The system knows nothing of a drag, as the mouse messages are handled in this method.
        // While one is running, the track position is filled in from m_nTrackPos.
        case SBM_GETSCROLLINFO: {
            LRESULT r = CScrollBar::WindowProc(message, wParam, lParam);
            SCROLLINFO* si = (SCROLLINFO*)lParam;
            if (si && (si->fMask & SIF_TRACKPOS)) si->nTrackPos = m_bTracking ? m_nTrackPos : si->nPos;
            return r;
        }
        case WM_ENABLE:
        case SBM_ENABLE_ARROWS: {
            LRESULT r = CScrollBar::WindowProc(message, wParam, lParam);
            Invalidate(FALSE);
            return r;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (!IsActive()) return 0;
            CPoint pt(lParam);
            int part = HitTestPart(pt);
            if (part == partNone) return 0;
            m_nPressedPart = part;
            // With the capture the moves and the release reach this bar even when the mouse leaves
            // it.
            SetCapture();
            if (part == partThumb) {
                CRect a, b, track, thumb;
                GetParts(a, b, track, thumb);
                // Remembers where on the thumb the mouse took hold. Subtracting it in WM_MOUSEMOVE
                // keeps the thumb from jumping so that its start lies under the mouse.
                m_nDragOffset = IsHorizontal() ? pt.x - thumb.left : pt.y - thumb.top;
                m_nTrackPos = GetScrollPos();
                m_bTracking = TRUE;
            } else {
                // Indexed by the pressed part, so the order here must follow the part constants;
                // partThumb is handled above and does not get here.
                static const UINT codes[] = {0, SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN};
                SendScroll(codes[part]);
                // The first repeat waits 300 ms, so a short click scrolls once. The timer handler
                // then sets the same timer again at 50 ms for the fast repeats.
                SetTimer(kRepeatTimer, 300, nullptr);
            }
            Invalidate(FALSE);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kRepeatTimer) {
                SetTimer(kRepeatTimer, 50, nullptr);
                CPoint pt;
                ::GetCursorPos(&pt);
                ScreenToClient(&pt);
                // Repeats only while the mouse stays on the part it pressed.
                if (m_nPressedPart != partNone && m_nPressedPart != partThumb && HitTestPart(pt) == m_nPressedPart) {
                    static const UINT codes[] = {0, SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN};
                    SendScroll(codes[m_nPressedPart]);
                    Invalidate(FALSE);
                }
                return 0;
            }
            break;
        case WM_MOUSEMOVE: {
            CPoint pt(lParam);
            if (m_bTracking) {
                int pos = PosFromThumb((IsHorizontal() ? pt.x : pt.y) - m_nDragOffset);
                // The parent is told about changes of position, not about each mouse move: several
                // pixels can map to the same position.
                if (pos != m_nTrackPos) {
                    m_nTrackPos = pos;
                    SendScroll(SB_THUMBTRACK, pos);
                    Invalidate(FALSE);
                }
                return 0;
            }
            int hot = HitTestPart(pt);
            // Asked for when the mouse enters from outside; moving from one part to another keeps
            // the request that is still pending.
            if (m_nHotPart == partNone && hot != partNone) TrackLeave(m_hWnd);
            if (hot != m_nHotPart) {
                m_nHotPart = hot;
                Invalidate(FALSE);
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            if (m_nHotPart != partNone) {
                m_nHotPart = partNone;
                Invalidate(FALSE);
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED: {
            // ReleaseCapture below sends WM_CAPTURECHANGED back into this method. The pressed part
            // is already partNone by then, so the nested call ends here and the parent does not
            // get the closing codes twice.
            if (m_nPressedPart == partNone) break;
            int pressed = m_nPressedPart;
            BOOL tracking = m_bTracking;
            m_nPressedPart = partNone;
            m_bTracking = FALSE;
            KillTimer(kRepeatTimer);
            if (message == WM_LBUTTONUP && ::GetCapture() == m_hWnd) ::ReleaseCapture();
            if (tracking) SendScroll(SB_THUMBPOSITION, m_nTrackPos);
            if (pressed != partNone) SendScroll(SB_ENDSCROLL);
            Invalidate(FALSE);
            return 0;
        }
        default:
            break;
    }
    return CScrollBar::WindowProc(message, wParam, lParam);
}
