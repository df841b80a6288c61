// The shared colours and brushes, and the visual managers' one look.
#include "LumeGrid.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// Recursive, because SetDefaultManager holds it while a manager's constructor runs, and that
// constructor may ask for the shared data on the same thread. Callers take this lock before
// calling Globals(), so the mutex is built first and outlives the globals at process end.
std::recursive_mutex& ManagerLock() {
    static std::recursive_mutex m;
    return m;
}

// Owns the process's shared data and current manager; made on first use, gone at process end.
struct LmgGlobals {
    // Members are destroyed after the destructor's body, so the shared data still exists while the
    // manager is being deleted there.
    std::unique_ptr<CLMGGlobalData> data;
    CLMGVisualManager* manager = nullptr;
    ~LmgGlobals() {
        // At process end a manager of another module's class is left alone: that module has been
        // let go already, and its destructor may need what went with it. Modules that care call
        // DestroyInstance from their own exit.
        if (manager && IsOwnClass(manager->GetRuntimeClass())) delete manager;
        manager = nullptr;
    }
    // The comparison is exact, not by inheritance: a class that another module derives from one of
    // these is not counted as our own.
    static bool IsOwnClass(CRuntimeClass* c) {
        CRuntimeClass* own[] = {RUNTIME_CLASS(CLMGVisualManager), RUNTIME_CLASS(CLMGVisualManagerXP),
                                RUNTIME_CLASS(CLMGVisualManager2003), RUNTIME_CLASS(CLMGVisualManagerVS2005),
                                RUNTIME_CLASS(CLMGVisualManagerVS2008), RUNTIME_CLASS(CLMGVisualManagerVS2010)};
        for (CRuntimeClass* o : own)
            if (o == c) return true;
        return false;
    }
};
// The first call builds the object. Callers hold ManagerLock() while they use it, which guards
// both pointers.
LmgGlobals& Globals() {
    static LmgGlobals g;
    return g;
}

// The old GDI brush must go before a new one can be attached to the same CBrush. On a brush not
// yet made, DeleteObject does nothing. The CBrush keeps its address but its handle changes, so an
// HBRUSH taken earlier must not be used after this.
void RemakeBrush(CBrush& br, COLORREF clr) {
    br.DeleteObject();
    br.CreateSolidBrush(clr);
}

// EnumWindows supplies top-level windows of all processes, so others are filtered out by process
// id. RDW_ALLCHILDREN carries the repaint down to the controls and RDW_FRAME includes the borders.
// TRUE keeps the enumeration going.
BOOL CALLBACK RepaintProcessWindow(HWND h, LPARAM) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid == ::GetCurrentProcessId())
        ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

// Each channel is weighted separately and rounded down; 0 percent gives a and 100 gives b. For
// example, mixing the channels 226 and 252 at 50 gives (11300 + 12600) / 100 = 239.
COLORREF Mix(COLORREF a, COLORREF b, int percentB) {
    auto m = [&](int x, int y) { return (x * (100 - percentB) + y * percentB) / 100; };
    return RGB(m(GetRValue(a), GetRValue(b)), m(GetGValue(a), GetGValue(b)), m(GetBValue(a), GetBValue(b)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared data
// ---------------------------------------------------------------------------------------------
CLMGGlobalData::CLMGGlobalData() : m_nBitsPerPixel(0), m_bIsBlackHighContrast(FALSE), m_bIsWhiteHighContrast(FALSE) {
    UpdateSysColors();
}
CLMGGlobalData::~CLMGGlobalData() {}

// Colours are read first because the brushes are made from them. This runs from the constructor
// and again whenever the system colours or the manager change, so it has to replace existing
// brushes as well as make new ones.
void CLMGGlobalData::UpdateSysColors() {
    clrBtnFace = ::GetSysColor(COLOR_BTNFACE);
    clrBtnShadow = ::GetSysColor(COLOR_BTNSHADOW);
    clrBtnDkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
    clrBtnLight = ::GetSysColor(COLOR_3DLIGHT);
    clrBtnHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    clrBtnText = ::GetSysColor(COLOR_BTNTEXT);
    clrGrayedText = ::GetSysColor(COLOR_GRAYTEXT);
    clrWindowFrame = ::GetSysColor(COLOR_WINDOWFRAME);
    clrHilite = ::GetSysColor(COLOR_HIGHLIGHT);
    clrTextHilite = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    clrWindow = ::GetSysColor(COLOR_WINDOW);
    clrWindowText = ::GetSysColor(COLOR_WINDOWTEXT);
    clrCaptionText = ::GetSysColor(COLOR_CAPTIONTEXT);
    clrMenuText = ::GetSysColor(COLOR_MENUTEXT);
    clrActiveCaption = ::GetSysColor(COLOR_ACTIVECAPTION);
    clrInactiveCaption = ::GetSysColor(COLOR_INACTIVECAPTION);
    clrActiveCaptionGradient = ::GetSysColor(COLOR_GRADIENTACTIVECAPTION);
    clrInactiveCaptionGradient = ::GetSysColor(COLOR_GRADIENTINACTIVECAPTION);
    clrActiveBorder = ::GetSysColor(COLOR_ACTIVEBORDER);
    clrInactiveBorder = ::GetSysColor(COLOR_INACTIVEBORDER);
    clrHotLight = ::GetSysColor(COLOR_HOTLIGHT);
    // The dialog colour goes back to the button face here, which drops any colour set through
    // SetDlgBackColor. A caller that wants its own colour must set it again after each update.
    clrDlgBack = clrBtnFace;

    RemakeBrush(brBtnFace, clrBtnFace);
    RemakeBrush(brDlgBack, clrDlgBack);
    RemakeBrush(brHilite, clrHilite);
    RemakeBrush(brWindow, clrWindow);
    RemakeBrush(brLight, clrBtnLight);
    RemakeBrush(brShadow, clrBtnShadow);
    RemakeBrush(brDkShadow, clrBtnDkShadow);
    RemakeBrush(brWindowText, clrWindowText);

    HDC hdc = ::GetDC(nullptr);
    // If no screen DC can be had, 32 bits per pixel is assumed.
    m_nBitsPerPixel = hdc ? ::GetDeviceCaps(hdc, BITSPIXEL) : 32;
    if (hdc) ::ReleaseDC(nullptr, hdc);
    HIGHCONTRASTA hc = {};
    // The system call needs the structure's size filled in beforehand. The flags are looked at
    // only if the call succeeds, so a failure counts as no high contrast.
    hc.cbSize = sizeof(hc);
    BOOL high = ::SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
    m_bIsBlackHighContrast = high && clrWindow == RGB(0, 0, 0);
    // With high contrast on, any window colour other than pure black counts as the white kind, so
    // exactly one of the two flags is set.
    m_bIsWhiteHighContrast = high && !m_bIsBlackHighContrast;
}

// Colour and brush change together, because OnCtlColor uses the colour behind text and the brush
// for the area around it. Nothing is repainted here.
void CLMGGlobalData::SetDlgBackColor(COLORREF clr) {
    clrDlgBack = clr;
    RemakeBrush(brDlgBack, clr);
}

// Made on first use. The same object is returned until process end, but its colours and brush
// handles are replaced in place by UpdateSysColors, so copies of them go stale.
CLMGGlobalData& LMGGetGlobalData() {
    std::lock_guard<std::recursive_mutex> g(ManagerLock());
    LmgGlobals& gl = Globals();
    if (!gl.data) gl.data.reset(new CLMGGlobalData);
    return *gl.data;
}

// ---------------------------------------------------------------------------------------------
// Manager life
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CLMGWinXPThemeManager, CObject)
CLMGWinXPThemeManager::CLMGWinXPThemeManager() {}
CLMGWinXPThemeManager::~CLMGWinXPThemeManager() {}

// These macros give each class the CreateObject that SetDefaultManager calls, and the chain of
// bases that its IsDerivedFrom check walks.
IMPLEMENT_DYNCREATE(CLMGVisualManager, CLMGWinXPThemeManager)
IMPLEMENT_DYNCREATE(CLMGVisualManagerXP, CLMGVisualManager)
IMPLEMENT_DYNCREATE(CLMGVisualManager2003, CLMGVisualManagerXP)
IMPLEMENT_DYNCREATE(CLMGVisualManagerVS2005, CLMGVisualManager2003)
IMPLEMENT_DYNCREATE(CLMGVisualManagerVS2008, CLMGVisualManagerVS2005)
IMPLEMENT_DYNCREATE(CLMGVisualManagerVS2010, CLMGVisualManagerVS2008)

CLMGVisualManager::CLMGVisualManager()
    : m_clrFaceLight(RGB(252, 252, 252)), m_clrFaceDark(RGB(226, 226, 226)), m_clrHighlight(RGB(227, 240, 252)),
      m_clrHighlightDn(RGB(196, 222, 245)), m_clrHighlightChecked(RGB(210, 230, 250)),
      m_clrHighlightBorder(RGB(60, 127, 177)), m_clrBorder(RGB(138, 138, 138)), m_clrHeaderLight(RGB(250, 250, 250)),
      m_clrHeaderDark(RGB(230, 232, 236)), m_clrHeaderBorder(RGB(190, 193, 200)), m_clrScrollTrack(RGB(233, 233, 233)),
      m_clrScrollThumb(RGB(200, 200, 200)), m_clrScrollThumbHot(RGB(170, 170, 170)),
      m_clrScrollThumbPressed(RGB(130, 130, 130)), m_clrArrow(RGB(80, 80, 80)) {}

CLMGVisualManager::~CLMGVisualManager() {}

// A null class selects the base manager. A class not derived from it is ignored, leaving the
// current manager and colours as they were. Otherwise the old manager is deleted, so pointers from
// an earlier GetInstance become invalid and must be fetched again.
void CLMGVisualManager::SetDefaultManager(CRuntimeClass* pRTI) {
    if (!pRTI) pRTI = RUNTIME_CLASS(CLMGVisualManager);
    if (!pRTI->IsDerivedFrom(RUNTIME_CLASS(CLMGVisualManager))) return;
    {
        // The lock is held only for the exchange. It is released at the end of this block, before
        // the process's windows are told to repaint.
        std::lock_guard<std::recursive_mutex> g(ManagerLock());
        LmgGlobals& gl = Globals();
        delete gl.manager;
        gl.manager = nullptr;
        // Refreshed before the new manager is created, so that its constructor finds current
        // colours.
        globalData.UpdateSysColors();
        CObject* p = pRTI->CreateObject();
        // CreateObject can return null, for instance for a class without dynamic creation. The
        // base manager then takes its place, so a manager is always set afterwards. The static
        // cast relies on the IsDerivedFrom check above.
        gl.manager = p ? static_cast<CLMGVisualManager*>(p) : new CLMGVisualManager;
    }
    ::EnumWindows(RepaintProcessWindow, 0);
}

// Makes a base manager if none has been set. The globals keep ownership, so callers must not
// delete the result.
CLMGVisualManager* CLMGVisualManager::GetInstance() {
    std::lock_guard<std::recursive_mutex> g(ManagerLock());
    LmgGlobals& gl = Globals();
    if (!gl.manager) gl.manager = new CLMGVisualManager;
    return gl.manager;
}

// This is not final: a later GetInstance makes a new base manager. Calling it with no manager set
// does nothing.
void CLMGVisualManager::DestroyInstance() {
    std::lock_guard<std::recursive_mutex> g(ManagerLock());
    LmgGlobals& gl = Globals();
    delete gl.manager;
    gl.manager = nullptr;
}

void CLMGVisualManager::OnUpdateSystemColors() { globalData.UpdateSysColors(); }

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------
void CLMGVisualManager::FillGradient(CDC* pDC, const CRect& rect, COLORREF top, COLORREF bottom, BOOL bHorz) {
    if (rect.IsRectEmpty()) return;
    TRIVERTEX v[2] = {};
    v[0].x = rect.left;
    v[0].y = rect.top;
    // GradientFill takes 16-bit channels, so each 8-bit value moves to the high byte: 252 becomes
    // 0xFC00.
    v[0].Red = (COLOR16)(GetRValue(top) << 8);
    v[0].Green = (COLOR16)(GetGValue(top) << 8);
    v[0].Blue = (COLOR16)(GetBValue(top) << 8);
    v[1].x = rect.right;
    v[1].y = rect.bottom;
    v[1].Red = (COLOR16)(GetRValue(bottom) << 8);
    v[1].Green = (COLOR16)(GetGValue(bottom) << 8);
    v[1].Blue = (COLOR16)(GetBValue(bottom) << 8);
    // The two numbers are indexes into v, naming the upper left and lower right corners.
    GRADIENT_RECT gr = {0, 1};
    ::GradientFill(pDC->m_hDC, v, 2, &gr, 1, bHorz ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

void CLMGVisualManager::DrawArrow(CDC* pDC, const CRect& rect, int nDirection, COLORREF clr) {
    // A small solid triangle in the middle of the rectangle, drawn line by line.
    int size = std::max(2, std::min(rect.Width(), rect.Height()) / 4);
    // Size is a quarter of the shorter side, but at least 2. In a 16 by 16 rectangle it is 4, so a
    // down arrow has rows 7, 5, 3 and 1 pixels wide, starting 2 pixels above the centre. Odd
    // widths keep the tip on one pixel.
    CPoint c = rect.CenterPoint();
    for (int i = 0; i < size; ++i) {
        int half = size - 1 - i;
        switch (nDirection) {
            case 0:  // up: the tip on top
                pDC->FillSolidRect(c.x - (i), c.y - size / 2 + i, 2 * i + 1, 1, clr);
                break;
            case 1:  // down
                pDC->FillSolidRect(c.x - half, c.y - size / 2 + i, 2 * half + 1, 1, clr);
                break;
            case 2:  // left
                pDC->FillSolidRect(c.x - size / 2 + i, c.y - i, 1, 2 * i + 1, clr);
                break;
            default:  // right
                pDC->FillSolidRect(c.x - size / 2 + i, c.y - half, 1, 2 * half + 1, clr);
                break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------------------------
CBrush& CLMGVisualManager::GetDlgBackBrush(CWnd*) { return globalData.brDlgBack; }

void CLMGVisualManager::OnFillDialogBackground(CDC* pDC, CWnd* pDlg, const CRect& rect) {
    pDC->FillRect(&rect, &GetDlgBackBrush(pDlg));
}

// Sets the text and background colours on the DC and returns the brush for the control's
// background. The brush belongs to the shared data, so the caller must not delete it.
HBRUSH CLMGVisualManager::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    CLMGGlobalData& gd = globalData;
    switch (nCtlColor) {
        // Windows reports disabled and read-only edits as statics, so those arrive in the default
        // branch and get the dialog's background.
        case CTLCOLOR_EDIT:
        case CTLCOLOR_LISTBOX:
            pDC->SetTextColor(gd.clrWindowText);
            pDC->SetBkColor(gd.clrWindow);
            return (HBRUSH)gd.brWindow.m_hObject;
        default: {
            // Statics, buttons, scroll bars and the dialog itself sit on the dialog's background.
            BOOL enabled = !pWnd || pWnd->IsWindowEnabled();
            pDC->SetTextColor(enabled ? gd.clrBtnText : gd.clrGrayedText);
            pDC->SetBkColor(gd.clrDlgBack);
            pDC->SetBkMode(TRANSPARENT);
            CWnd* pDlg = pWnd ? pWnd->GetParent() : nullptr;
            return (HBRUSH)GetDlgBackBrush(pDlg).m_hObject;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Buttons and check boxes
// ---------------------------------------------------------------------------------------------
void CLMGVisualManager::OnDrawPushButton(CDC* pDC, const CRect& rect, CLMGButton*, UINT uiState) {
    CRect rc = rect;
    COLORREF border = m_clrBorder;
    // The states are tested in order of precedence: disabled hides pressed, and pressed hides hot.
    // Focus and default colour the border only in the plain state, since the pressed and hot
    // borders already use that colour.
    if (uiState & LMG_BS_DISABLED) {
        FillGradient(pDC, rc, m_clrFaceLight, Mix(m_clrFaceDark, m_clrFaceLight, 50));
        border = Mix(m_clrBorder, m_clrFaceLight, 50);
    } else if (uiState & LMG_BS_PRESSED) {
        FillGradient(pDC, rc, m_clrHighlightDn, Mix(m_clrHighlightDn, RGB(255, 255, 255), 40));
        border = m_clrHighlightBorder;
    } else if (uiState & LMG_BS_HOT) {
        FillGradient(pDC, rc, Mix(m_clrHighlight, RGB(255, 255, 255), 50), m_clrHighlight);
        border = m_clrHighlightBorder;
    } else {
        FillGradient(pDC, rc, m_clrFaceLight, m_clrFaceDark);
        if (uiState & (LMG_BS_FOCUSED | LMG_BS_DEFAULT)) border = m_clrHighlightBorder;
    }
    pDC->Draw3dRect(&rc, border, border);
    // The focus ring lies one pixel inside the border and is added over the pressed, hot or plain
    // face, but not over a disabled one.
    if ((uiState & LMG_BS_FOCUSED) && !(uiState & LMG_BS_DISABLED)) {
        CRect inner = rc;
        inner.DeflateRect(1, 1);
        pDC->Draw3dRect(&inner, Mix(m_clrHighlightBorder, RGB(255, 255, 255), 60),
                        Mix(m_clrHighlightBorder, RGB(255, 255, 255), 60));
    }
}

COLORREF CLMGVisualManager::GetButtonTextColor(CLMGButton*, UINT uiState) {
    return (uiState & LMG_BS_DISABLED) ? globalData.clrGrayedText : globalData.clrBtnText;
}

// State 1 draws a tick and state 2 a filled square; any other value leaves the box empty. A
// disabled box ignores the highlight.
void CLMGVisualManager::OnDrawCheckBox(CDC* pDC, const CRect& rect, BOOL bHighlighted, int nState, BOOL bEnabled) {
    CRect box = rect;
    pDC->FillSolidRect(&box, bEnabled ? (bHighlighted ? m_clrHighlight : RGB(255, 255, 255)) : m_clrFaceDark);
    COLORREF border = !bEnabled ? Mix(m_clrBorder, m_clrFaceLight, 50) : bHighlighted ? m_clrHighlightBorder : m_clrBorder;
    pDC->Draw3dRect(&box, border, border);
    COLORREF mark = bEnabled ? RGB(30, 30, 30) : globalData.clrGrayedText;
    if (nState == 1) {
        // A tick of two strokes, two pixels thick, scaled to the box.
        int w = box.Width(), h = box.Height();
        // The points are laid out on a grid of 13. In a 13 by 13 box they fall at (3, 6), (5, 9)
        // and (10, 3) from the corner, and larger boxes scale them with whole-number division.
        CPoint a(box.left + w * 3 / 13, box.top + h * 6 / 13), b(box.left + w * 5 / 13, box.top + h * 9 / 13),
            c(box.left + w * 10 / 13, box.top + h * 3 / 13);
        CPen pen(PS_SOLID, 1, mark);
        CPen* old = pDC->SelectObject(&pen);
        for (int d = 0; d < 2; ++d) {
            pDC->MoveTo(a.x, a.y + d);
            pDC->LineTo(b.x, b.y + d);
            // LineTo leaves out its end point, so the stroke aims one pixel further right and up
            // in order to reach c.
            pDC->LineTo(c.x + 1, c.y + d - 1);
        }
        // The pen must leave the DC before it is destroyed at the end of this block, as a selected
        // pen cannot be deleted.
        pDC->SelectObject(old);
    } else if (nState == 2) {
        CRect in = box;
        // For a box 13 pixels wide this takes 13 / 4 + 1 = 4 from each side and leaves a square of
        // 5.
        in.DeflateRect(box.Width() / 4 + 1, box.Height() / 4 + 1);
        pDC->FillSolidRect(&in, mark);
    }
}

// ---------------------------------------------------------------------------------------------
// Combo boxes and edits
// ---------------------------------------------------------------------------------------------
void CLMGVisualManager::OnDrawComboBorder(CDC* pDC, const CRect& rect, BOOL bDisabled, BOOL bDropped,
                                          BOOL bHighlighted) {
    COLORREF border = bDisabled ? Mix(m_clrBorder, m_clrFaceLight, 50)
                                : (bDropped || bHighlighted) ? m_clrHighlightBorder : m_clrBorder;
    CRect rc = rect;
    pDC->Draw3dRect(&rc, border, border);
    // The second ring takes the field's own background, so only the outer line is seen as a
    // border. It turns to the button face when the control is disabled.
    rc.DeflateRect(1, 1);
    COLORREF inner = bDisabled ? globalData.clrBtnFace : globalData.clrWindow;
    pDC->Draw3dRect(&rc, inner, inner);
}

void CLMGVisualManager::OnDrawComboDropButton(CDC* pDC, const CRect& rect, BOOL bDisabled, BOOL bDropped,
                                              BOOL bHighlighted) {
    if (bDisabled)
        FillGradient(pDC, rect, m_clrFaceLight, Mix(m_clrFaceDark, m_clrFaceLight, 50));
    else if (bDropped)
        FillGradient(pDC, rect, m_clrHighlightDn, Mix(m_clrHighlightDn, RGB(255, 255, 255), 40));
    else if (bHighlighted)
        FillGradient(pDC, rect, Mix(m_clrHighlight, RGB(255, 255, 255), 50), m_clrHighlight);
    else
        FillGradient(pDC, rect, m_clrFaceLight, m_clrFaceDark);
    // A line one pixel wide on the left edge parts the button from the text field. It is drawn
    // after the gradient, which would otherwise cover it.
    CRect line(rect.left, rect.top, rect.left + 1, rect.bottom);
    pDC->FillSolidRect(&line, bDisabled ? Mix(m_clrBorder, m_clrFaceLight, 50) : m_clrBorder);
    DrawArrow(pDC, rect, 1, bDisabled ? globalData.clrGrayedText : m_clrArrow);
}

void CLMGVisualManager::OnDrawEditBorder(CDC* pDC, const CRect& rect, BOOL bDisabled, BOOL bFocused) {
    // Disabled is tested before focus, so a disabled edit gets the faded border even if bFocused
    // is set.
    COLORREF border = bDisabled ? Mix(m_clrBorder, m_clrFaceLight, 50) : bFocused ? m_clrHighlightBorder : m_clrBorder;
    CRect rc = rect;
    pDC->Draw3dRect(&rc, border, border);
    rc.DeflateRect(1, 1);
    COLORREF inner = bDisabled ? globalData.clrBtnFace : globalData.clrWindow;
    pDC->Draw3dRect(&rc, inner, inner);
}

// ---------------------------------------------------------------------------------------------
// Grid parts
// ---------------------------------------------------------------------------------------------
void CLMGVisualManager::OnFillGridHeaderBackground(CLMGGridCtrl*, CDC* pDC, const CRect& rect) {
    FillGradient(pDC, rect, m_clrHeaderLight, m_clrHeaderDark);
}

void CLMGVisualManager::OnDrawGridHeaderItemBorder(CLMGGridCtrl*, CDC* pDC, const CRect& rect, BOOL bPressed) {
    if (bPressed) {
        CRect rc = rect;
        pDC->Draw3dRect(&rc, m_clrHeaderBorder, m_clrHeaderBorder);
        return;
    }
    // An unpressed item draws only its right and bottom edges. Neighbours then share a single line
    // instead of showing two side by side; a pressed item gets the whole frame.
    pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), m_clrHeaderBorder);
    pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, m_clrHeaderBorder);
}

void CLMGVisualManager::OnFillGridRowHeaderBackground(CLMGGridCtrl*, CDC* pDC, const CRect& rect) {
    // The same two colours as the column headers, but running from left to right.
    FillGradient(pDC, rect, m_clrHeaderLight, m_clrHeaderDark, TRUE);
}

void CLMGVisualManager::OnDrawGridRowHeaderItemBorder(CLMGGridCtrl* pGrid, CDC* pDC, const CRect& rect,
                                                      BOOL bPressed) {
    OnDrawGridHeaderItemBorder(pGrid, pDC, rect, bPressed);
}

// Pressing swaps the two ends of the gradient, so the corner looks sunken without extra colours.
void CLMGVisualManager::OnFillGridSelectAllAreaBackground(CLMGGridCtrl*, CDC* pDC, const CRect& rect, BOOL bPressed) {
    if (bPressed)
        FillGradient(pDC, rect, m_clrHeaderDark, m_clrHeaderLight);
    else
        FillGradient(pDC, rect, m_clrHeaderLight, m_clrHeaderDark);
}

void CLMGVisualManager::OnDrawGridSelectAllAreaBorder(CLMGGridCtrl*, CDC* pDC, const CRect& rect, BOOL) {
    CRect rc = rect;
    pDC->Draw3dRect(&rc, m_clrHeaderBorder, m_clrHeaderBorder);
    // The corner's mark: a small triangle pointing at the cells.
    CRect mark(rect.right - 10, rect.bottom - 10, rect.right - 3, rect.bottom - 3);
    // Rows grow leftwards from a fixed right edge, from 1 pixel at the top to 7 at the bottom.
    // This puts the right angle in the lower right corner, 3 pixels in from the edges.
    for (int i = 0; i < mark.Height(); ++i)
        pDC->FillSolidRect(mark.right - i - 1, mark.top + i, i + 1, 1, m_clrHeaderBorder);
}

COLORREF CLMGVisualManager::GetGridHeaderTextColor(CLMGGridCtrl*) { return globalData.clrBtnText; }

// ---------------------------------------------------------------------------------------------
// Scroll bars
// ---------------------------------------------------------------------------------------------
void CLMGVisualManager::OnScrollBarFillBackground(CDC* pDC, CLMGScrollBar*, const CRect& rect, BOOL, BOOL,
                                                  BOOL bPressed, BOOL, BOOL bDisabled) {
    // Disabled wins over pressed. A pressed track moves 40 percent towards the thumb's colour: 233
    // and 200 give 219.
    COLORREF c = bDisabled ? Mix(m_clrScrollTrack, RGB(255, 255, 255), 40)
                           : bPressed ? Mix(m_clrScrollTrack, m_clrScrollThumb, 40) : m_clrScrollTrack;
    pDC->FillSolidRect(&rect, c);
}

void CLMGVisualManager::OnScrollBarDrawThumb(CDC* pDC, CLMGScrollBar*, const CRect& rect, BOOL bHorz,
                                             BOOL bHighlighted, BOOL bPressed, BOOL bDisabled) {
    // A disabled bar shows no thumb, only the track painted by OnScrollBarFillBackground.
    if (bDisabled || rect.IsRectEmpty()) return;
    CRect rc = rect;
    if (bHorz)
        rc.DeflateRect(0, 2);
    else
        rc.DeflateRect(2, 0);
    COLORREF c = bPressed ? m_clrScrollThumbPressed : bHighlighted ? m_clrScrollThumbHot : m_clrScrollThumb;
    pDC->FillSolidRect(&rc, c);
    // The edge is the thumb's current colour darkened by 15 percent, so it follows the hot and
    // pressed states: 200 gives 170.
    COLORREF edge = Mix(c, RGB(0, 0, 0), 15);
    pDC->Draw3dRect(&rc, edge, edge);
}

void CLMGVisualManager::OnScrollBarDrawButton(CDC* pDC, CLMGScrollBar*, const CRect& rect, BOOL bHorz,
                                              BOOL bHighlighted, BOOL bPressed, BOOL bFirst, BOOL bDisabled) {
    COLORREF back = bPressed ? m_clrScrollThumbPressed : bHighlighted ? Mix(m_clrScrollTrack, m_clrScrollThumb, 60)
                                                                     : m_clrScrollTrack;
    pDC->FillSolidRect(&rect, back);
    // These are DrawArrow's directions: 2 left and 3 right for a horizontal bar, 0 up and 1 down
    // for a vertical one, with bFirst choosing the left or upper button.
    int dir = bHorz ? (bFirst ? 2 : 3) : (bFirst ? 0 : 1);
    // The arrow turns white when pressed to stand out on the darker back. When disabled it fades
    // 60 percent into the track: 80 and 233 give 171.
    COLORREF arrow = bDisabled ? Mix(m_clrArrow, m_clrScrollTrack, 60) : bPressed ? RGB(255, 255, 255) : m_clrArrow;
    DrawArrow(pDC, rect, dir, arrow);
}
