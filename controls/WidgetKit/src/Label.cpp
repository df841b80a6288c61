// The label: own colours and font, a link that opens its text, text or background flashing.
#include "KrWidgetKit.h"

#include <string.h>

IMPLEMENT_DYNCREATE(CKR_Com_Label, CStatic)

BEGIN_MESSAGE_MAP(CKR_Com_Label, CStatic)
    ON_WM_SETCURSOR()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CKR_Com_Label::CKR_Com_Label()
    : m_crText(::GetSysColor(COLOR_WINDOWTEXT)), m_crBack(::GetSysColor(COLOR_BTNFACE)), m_lf(), m_bLink(false),
      m_nCommand(-1), m_hCursor(nullptr), m_bOwnCursor(false), m_nFlashType(0), m_bPhase(false), m_bTimer(false) {
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(m_lf), &m_lf);
}

CKR_Com_Label::CKR_Com_Label(const CKR_Com_Label& other) : CKR_Com_Label() { CopyLook(other); }

// The self check matters because CopyLook destroys the target's owned cursor before it reads the
// source's.
CKR_Com_Label& CKR_Com_Label::operator=(const CKR_Com_Label& other) {
    if (this != &other) CopyLook(other);  // the command id stays the target's
    return *this;
}

void CKR_Com_Label::CopyLook(const CKR_Com_Label& other) {
    m_lf = other.m_lf;
    m_bLink = other.m_bLink;
    m_nFlashType = other.m_nFlashType;
    m_crText = other.m_crText;
    m_crBack = other.m_crBack;
    if (m_hCursor && m_bOwnCursor) ::DestroyCursor(m_hCursor);
    // CopyImage gives this label a handle of its own, even when the source's cursor is shared, so
    // each label can destroy its cursor without hurting the other.
    m_hCursor = other.m_hCursor ? (HCURSOR)::CopyImage(other.m_hCursor, IMAGE_CURSOR, 0, 0, 0) : nullptr;
    m_bOwnCursor = m_hCursor != nullptr;
    m_bPhase = false;
    // A copy takes the flash type but not the running timer; it stands still until StartFlash is
    // called on it.
    if (m_bTimer && m_hWnd) KillTimer(KR_LABEL_FLASH_TIMER);
    m_bTimer = false;
}

CKR_Com_Label::~CKR_Com_Label() {
    if (m_hCursor && m_bOwnCursor) ::DestroyCursor(m_hCursor);
}

// Any value outside 0 to 2 is stored as 3, which OnPaint draws steadily because it tests for 1 and
// 2 alone. SetFlashType(5) thus stops the visible flashing and returns false.
bool CKR_Com_Label::SetFlashType(int nType) {
    if (nType >= 0 && nType <= 2) {
        m_nFlashType = nType;
        return true;
    }
    m_nFlashType = 3;
    return false;
}

BOOL CKR_Com_Label::PreTranslateMessage(MSG* pMsg) { return CStatic::PreTranslateMessage(pMsg); }

void CKR_Com_Label::Repaint() {
    if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CKR_Com_Label::SetText(const CString& text) {
    if (m_hWnd) SetWindowText(text);
    Repaint();
}
void CKR_Com_Label::SetTextColor(COLORREF cr) {
    m_crText = cr;
    Repaint();
}
void CKR_Com_Label::SetBkColor(COLORREF cr) {
    m_crBack = cr;
    Repaint();
}

bool CKR_Com_Label::RebuildFont() {
    // The old font object must go before a new one can be attached. If creation fails, m_font
    // stays empty and OnPaint draws with the device context's default font.
    m_font.DeleteObject();
    if (!m_font.CreateFontIndirect(&m_lf)) return false;
    Repaint();
    return true;
}

bool CKR_Com_Label::SetFontName(const CString& name) {
    lstrcpynA(m_lf.lfFaceName, name, sizeof(m_lf.lfFaceName));
    return RebuildFont();
}
bool CKR_Com_Label::SetFontBold(bool bBold) {
    m_lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    return RebuildFont();
}
bool CKR_Com_Label::SetFontItalic(bool bItalic) {
    m_lf.lfItalic = bItalic ? 1 : 0;
    return RebuildFont();
}
bool CKR_Com_Label::SetFontUnderline(bool bUnderline) {
    m_lf.lfUnderline = bUnderline ? 1 : 0;
    return RebuildFont();
}
bool CKR_Com_Label::SetFontSize(long nSize) {
    // The height is kept positive, so -12 and 12 give the same font; Windows reads a positive
    // lfHeight as the cell height.
    m_lf.lfHeight = nSize < 0 ? -nSize : nSize;
    return RebuildFont();
}
// The height the size setter gave.
long CKR_Com_Label::GetFontSize() const { return m_lf.lfHeight < 0 ? -m_lf.lfHeight : m_lf.lfHeight; }

void CKR_Com_Label::SetLink(bool bOn, UINT nCursor, UINT nCommand) {
    m_bLink = bOn;
    if (m_hCursor && m_bOwnCursor) ::DestroyCursor(m_hCursor);
    m_hCursor = nullptr;
    m_bOwnCursor = false;
    if (bOn) {
        m_nCommand = (int)nCommand;
        m_lf.lfUnderline = 1;
        m_hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(nCursor));  // shared: never destroyed
        // A static control lets mouse messages pass through to its parent unless it has SS_NOTIFY,
        // so without the style OnLButtonDown would not be reached.
        if (m_hWnd) ModifyStyle(0, SS_NOTIFY);
    } else {
        m_nCommand = -1;
        m_lf.lfUnderline = 0;
        if (m_hWnd) ModifyStyle(SS_NOTIFY, 0);
    }
    Repaint();
}

bool CKR_Com_Label::SetCursor(UINT) {
    HCURSOR c = ::LoadCursorA(nullptr, IDC_UPARROW);
    if (!c) return false;
    if (m_hCursor && m_bOwnCursor) ::DestroyCursor(m_hCursor);
    m_hCursor = c;
    m_bOwnCursor = false;
    return true;
}

// The new cursor is loaded before the old one is released, so a null name or a failed load leaves
// the label as it was. A cursor from a file belongs to the label and is destroyed with it.
bool CKR_Com_Label::SetCursor(const char* pFile) {
    HCURSOR c = pFile ? ::LoadCursorFromFileA(pFile) : nullptr;
    if (!c) return false;
    if (m_hCursor && m_bOwnCursor) ::DestroyCursor(m_hCursor);
    m_hCursor = c;
    m_bOwnCursor = true;
    return true;
}

bool CKR_Com_Label::StartFlash(UINT nPeriod) {
    if (!m_hWnd) return false;
    // Starting again with the same timer id replaces the running timer, so a second call just
    // changes the period.
    m_bTimer = SetTimer(KR_LABEL_FLASH_TIMER, nPeriod) != 0;
    return m_bTimer;
}

void CKR_Com_Label::StopFlash() {
    if (m_hWnd) KillTimer(KR_LABEL_FLASH_TIMER);
    m_bTimer = false;
}

BOOL CKR_Com_Label::OnSetCursor(CWnd*, UINT, UINT) {
    // Returning TRUE ends the handling here; otherwise the default code would put the class cursor
    // back.
    if (m_hCursor) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return (BOOL)Default();
}

// OnPaint fills the whole client area itself, so erasing first would only add flicker.
BOOL CKR_Com_Label::OnEraseBkgnd(CDC*) { return TRUE; }

void CKR_Com_Label::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != KR_LABEL_FLASH_TIMER) {
        Default();
        return;
    }
    m_bPhase = !m_bPhase;
    Repaint();
}

void CKR_Com_Label::OnLButtonDown(UINT, CPoint) {
    if (!m_bLink) {
        Default();
        return;
    }
    char text[1024] = {};
    GetWindowText(text, sizeof(text));
    // Only web addresses are handed to the shell.
    if (_strnicmp(text, "http://", 7) == 0 || _strnicmp(text, "https://", 8) == 0)
        AfxShellOpen(m_hWnd, "open", text, SW_SHOWNORMAL);
    // The parent gets the command whether or not the text was a web address. The message is
    // posted, so its handler runs after this click is finished.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, (WPARAM)(UINT)m_nCommand, 0);
}

void CKR_Com_Label::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // The phase starts false and flips at each timer tick. Type 2 therefore begins with the system
    // button colour and alternates with m_crBack, while type 1 begins with the text hidden.
    const bool flashBack = m_nFlashType == 2 && !m_bPhase;
    dc.FillSolidRect(rc, flashBack ? ::GetSysColor(COLOR_BTNFACE) : m_crBack);
    if (m_nFlashType == 1 && !m_bPhase) return;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(IsWindowEnabled() ? m_crText : ::GetSysColor(COLOR_INACTIVECAPTIONTEXT));
    // The previous font is put back at the end, since a font still selected into a device context
    // must not be deleted.
    HGDIOBJ old = m_font.m_hObject ? dc.SelectObject(m_font.m_hObject) : nullptr;
    const DWORD style = GetStyle();
    UINT align = (style & SS_TYPEMASK) == SS_CENTER ? DT_CENTER : (style & SS_TYPEMASK) == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    CString text;
    GetWindowText(text);
    // DT_VCENTER works only together with DT_SINGLELINE, so a text with line breaks has to be
    // centred by hand.
    if (text.Find('\n') < 0) {
        dc.DrawText(text, rc, align | DT_VCENTER | DT_SINGLELINE);
    } else {
        // A text of several lines shows them one under another, the block centred as one line is.
        CRect block = rc;
        // DT_CALCRECT measures without drawing and changes the rectangle it gets, hence the copy.
        dc.DrawText(text, block, align | DT_CALCRECT);
        // A block 30 high in a label 50 high starts 10 lower; a block taller than the label starts
        // at the top.
        if (block.Height() < rc.Height()) rc.top += (rc.Height() - block.Height()) / 2;
        dc.DrawText(text, rc, align);
    }
    if (old) dc.SelectObject(old);
}

void CKR_Com_Label::OnDestroy() {
    if (m_bTimer) StopFlash();
    Default();
}

void CKR_Com_Label::OnMouseMove(UINT, CPoint) {
    m_crText = RGB(255, 0, 0);
    Repaint();
}
