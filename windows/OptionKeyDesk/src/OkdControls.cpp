// The flat combo box and the drawn list header of the option hot-key library.
#include "KrOkdControls.h"

#include <algorithm>

#include "KrDialogExt.h"

// ---------------------------------------------------------------------------------------------------------
// CFlatComboBox

BYTE CFlatComboBox::s_raised = 0;

// The hover look needs no mouse-leave message. A mouse move starts a timer, and each tick compares
// the pointer with the window to choose raised, flat or pressed. s_raised is static, so all flat
// combo boxes share one raised state.
BEGIN_MESSAGE_MAP(CFlatComboBox, CComboBox)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_TIMER()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CFlatComboBox::CFlatComboBox() : m_bLButtonDown(0) {}
CFlatComboBox::~CFlatComboBox() {}

void CFlatComboBox::OnMouseMove(UINT nFlags, CPoint point) {
    // Setting a timer whose id is already running restarts it, so the tick comes only once the
    // pointer has paused for kHoverMs.
    SetTimer(kHoverTimer, kHoverMs, nullptr);
    CComboBox::OnMouseMove(nFlags, point);
}

void CFlatComboBox::OnLButtonDown(UINT nFlags, CPoint point) {
    m_bLButtonDown = 1;
    CComboBox::OnLButtonDown(nFlags, point);
}

void CFlatComboBox::OnLButtonUp(UINT nFlags, CPoint point) {
    m_bLButtonDown = 0;
    Invalidate();
    CComboBox::OnLButtonUp(nFlags, point);
}

// s_raised gates the drawing, so a look is drawn when the state changes and not on every tick.
void CFlatComboBox::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kHoverTimer) {
        CComboBox::OnTimer(nIDEvent);
        return;
    }
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    // Window and cursor are both in screen coordinates here, so they compare without conversion.
    CRect window;
    GetWindowRect(&window);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    if (!m_bLButtonDown && window.PtInRect(cursor)) {
        // Another flat combo box (or this one) already shows the raised look.
        if (s_raised) return;
        s_raised = 1;
        // The timer keeps running after this: a later tick is what notices that the pointer has
        // left.
        DrawCombo(kRaised, shadow, light);
        CComboBox::OnTimer(nIDEvent);
    } else if (!m_bLButtonDown) {
        // The pointer is outside, so polling stops until the next mouse move starts it again.
        KillTimer(kHoverTimer);
        if (s_raised) {
            DrawCombo(kFlat, face, face);
            s_raised = 0;
        }
    } else {
        KillTimer(kHoverTimer);
        if (s_raised) {
            DrawCombo(kPressed, shadow, light);
            s_raised = 0;
        }
    }
}

void CFlatComboBox::OnPaint() {
    // The control paints itself first, which also validates the window. The flat frame must come
    // after it, or the control's own border would cover it.
    Default();
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    DrawCombo(kFlat, face, face);
}

// Draws over the finished control in nested one-pixel rings: outer frame, inner frame, then the
// drop-down strip and its button edge. The two colours apply to the outer frame only; look decides
// just the button.
void CFlatComboBox::DrawCombo(Look look, COLORREF crTopLeft, COLORREF crBottomRight) {
    if (!m_hWnd) return;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const bool enabled = IsWindowEnabled() != FALSE;
    CWindowDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.Draw3dRect(r, crTopLeft, crBottomRight);
    r.DeflateRect(1, 1);
    // A disabled box gets a highlighted inner ring instead of one in the face colour.
    dc.Draw3dRect(r, enabled ? face : light, enabled ? face : light);
    r.DeflateRect(1, 1);
    const int thumb = ::GetSystemMetrics(SM_CXHTHUMB);
    // For a 100x20 client and a thumb width of 17, r is now (2,2)-(98,18) and the strip is
    // (81,2)-(98,18). The button below is one pixel taller at each end: (81,1)-(98,19).
    CRect drop(r.right - thumb, r.top, r.right, r.bottom);
    dc.Draw3dRect(drop, face, face);
    drop.DeflateRect(1, 1);
    dc.Draw3dRect(drop, face, face);
    if (!enabled) return;
    CRect button(r.right - thumb, r.top - 1, r.right, r.bottom + 1);
    switch (look) {
        case kFlat:
            dc.Draw3dRect(button, light, light);
            // The second rectangle starts one pixel further left, which makes the dividing line
            // two pixels wide.
            button.left -= 1;
            dc.Draw3dRect(button, light, light);
            break;
        case kRaised:
            dc.Draw3dRect(button, light, shadow);
            break;
        case kPressed:
            // Moving the edge by one pixel and swapping light and shadow makes the button look
            // pushed in.
            button.OffsetRect(1, 1);
            dc.Draw3dRect(button, shadow, light);
            break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// CHeaderCtrlCl

BEGIN_MESSAGE_MAP(CHeaderCtrlCl, CSortHeaderForList)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CHeaderCtrlCl::CHeaderCtrlCl()
    : m_R(0), m_G(0), m_B(0), m_Gradient(0), m_fontHeight(13), m_fontWidth(0), m_color(RGB(0, 255, 255)) {}
CHeaderCtrlCl::~CHeaderCtrlCl() {}

// Row i is darker than the top colour by m_Gradient * i in each channel. With m_R 200 and
// m_Gradient 10, row 3 gets red 170 and rows from 20 down get 0. The clamp matters because RGB
// keeps only the low byte, so a negative value would wrap to a bright one. A gradient of 0 gives a
// plain fill.
void CHeaderCtrlCl::FillGradient(CDC* pDC, const CRect& rc, int nLines) {
    for (int i = 0; i < nLines; ++i) {
        const int fall = m_Gradient * i;
        const COLORREF c = RGB(std::max(0, m_R - fall), std::max(0, m_G - fall), std::max(0, m_B - fall));
        pDC->FillSolidRect(rc.left, rc.top + i, rc.Width(), 1, c);
    }
}

// Replaces the base class's painting entirely, so whatever the header should show has to be drawn
// here. The font is made anew on each paint, so a changed m_fontHeight or m_fontWidth takes effect
// at the next one.
void CHeaderCtrlCl::OnPaint() {
    CPaintDC paint(this);
    CBCMemDC dc(&paint);
    CFont font;
    font.CreateFont(m_fontHeight, m_fontWidth, 0, 0, FW_NORMAL, FALSE, FALSE, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
    CFont* oldFont = dc.SelectObject(&font);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc.SetTextColor(m_color);
    TEXTMETRICA tm = {};
    dc.GetTextMetrics(&tm);

    const int count = GetItemCount();
    CRect item;
    for (int i = 0; i < count; ++i) {
        if (!GetItemRect(i, &item)) continue;
        // Every line but the bottom one.
        FillGradient(&dc, item, item.Height() - 1);
        char text[256] = {};
        HDITEMA hd = {};
        hd.mask = HDI_TEXT | HDI_FORMAT;
        hd.pszText = text;
        // One less than the buffer, whose last byte stays zero, so the text is terminated even
        // when cut.
        hd.cchTextMax = 255;
        if (!GetItem(i, &hd)) continue;
        CRect tr = item;
        // Centres the line by hand for DT_TOP: an item 20 high with text 13 high starts 3 pixels
        // down.
        tr.top = item.top + (item.Height() - tm.tmHeight) / 2;
        UINT align = DT_LEFT;
        if ((hd.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) {
            align = DT_CENTER;
        } else if ((hd.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) {
            align = DT_RIGHT;
            tr.right -= 3;
        } else {
            tr.left += 3;
        }
        // DT_NOPREFIX shows an ampersand in a column title as it is instead of underlining the
        // next letter.
        dc.DrawText(text, -1, tr, align | DT_SINGLELINE | DT_NOPREFIX | DT_TOP);
    }
    // The area right of the last item belongs to no item and would stay unpainted. With items
    // ending at 300 and a client 400 wide, the strip from 300 to 400 is filled, here including its
    // bottom line.
    if (count > 0 && GetItemRect(count - 1, &item)) {
        CRect client;
        GetClientRect(&client);
        if (client.right > item.right) {
            const CRect rest(item.right, item.top, client.right, item.bottom);
            FillGradient(&dc, rest, rest.Height());
        }
    }
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
    // The font must leave the DC before the function ends: it is declared after dc, so it is
    // destroyed first, while still selected otherwise.
    dc.SelectObject(oldFont);
}
