// CDialog (modal and modeless, from templates), CDialogEx and dialog data exchange.
#include "KrAfx.h"
#include "KrAfxPlace.h"
#include "AfxInternal.h"

#include <errno.h>
#include <float.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// The owner a modal dialog disabled, kept on the dialog until it is enabled again.
const char kModalOwnerProp[] = "KrAfx.ModalOwner";

INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM) {
    // Everything reaches the dialog object through its subclassed window procedure first;
    // what it leaves goes to the dialog manager's defaults.
    return FALSE;
}

// Skips a name-or-ordinal field of a dialog template.
const WORD* SkipSzOrOrd(const WORD* p) {
    // The field takes one of three forms: a single zero word (absent), 0xFFFF followed by an
    // ordinal (two words), or a zero-ended wide string. "AB" takes three words, so the result is p
    // + 3.
    if (*p == 0) return p + 1;
    if (*p == 0xFFFF) return p + 2;
    while (*p) ++p;
    return p + 1;
}

CString TemplateCaption(LPCDLGTEMPLATEA t) {
    const WORD* w = reinterpret_cast<const WORD*>(t);
    const WORD* p;
    // An extended template has 0xFFFF in its second word, where a plain one has the high half of
    // its style. The fixed part before the menu field is 13 words long in the extended form and 9
    // in the plain one.
    if (w[1] == 0xFFFF)  // extended template
        p = w + 13;
    else
        p = w + 9;
    p = SkipSzOrOrd(p);  // menu
    p = SkipSzOrOrd(p);  // class
    return CString(reinterpret_cast<LPCWSTR>(p));
}

}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog()
    : m_nIDHelp(0), m_lpszTemplateName(nullptr), m_nIDTemplate(0), m_pParentWnd(nullptr), m_bModal(FALSE) {}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog() {
    m_nIDTemplate = nIDTemplate;
    m_nIDHelp = nIDTemplate;
    m_lpszTemplateName = MAKEINTRESOURCEA(nIDTemplate);
    m_pParentWnd = pParentWnd;
}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : CDialog() {
    m_lpszTemplateName = lpszTemplateName;
    // The pointer may carry a number instead of a string; only then is there an id to record.
    // Unlike the constructor above, this one leaves m_nIDHelp at 0.
    if (IS_INTRESOURCE(lpszTemplateName)) m_nIDTemplate = (UINT)(UINT_PTR)lpszTemplateName;
    m_pParentWnd = pParentWnd;
}

CDialog::~CDialog() {
    // The window is destroyed only if the handle map still ties it to this object. The derived
    // part is already gone by now, so overrides in a derived class do not see the messages this
    // sends.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

bool CDialog::FindTemplate(HINSTANCE* phInst, LPCDLGTEMPLATEA* ppTemplate) const {
    if (!m_lpszTemplateName) return false;
    // The resource module is searched first and the executable second, so a template in the first
    // hides one of the same name in the second. The pointer returned is resource memory and must
    // not be freed.
    HINSTANCE candidates[2] = {AfxGetResourceHandle(), GetModuleHandleA(nullptr)};
    for (HINSTANCE h : candidates) {
        HRSRC r = ::FindResourceA(h, m_lpszTemplateName, (LPCSTR)RT_DIALOG);
        if (!r) continue;
        HGLOBAL g = ::LoadResource(h, r);
        if (!g) continue;
        *phInst = h;
        *ppTemplate = (LPCDLGTEMPLATEA)::LockResource(g);
        return *ppTemplate != nullptr;
    }
    return false;
}

HWND CDialog::CreateFromTemplate(HINSTANCE hInst, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent) {
    // The hook has to be in place before the create call, since WM_INITDIALOG is sent inside that
    // call and must already reach this object. It is taken off on failure as well.
    AfxHookWindowCreate(this);
    HWND h = ::CreateDialogIndirectParamA(hInst, lpTemplate, hWndParent, AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    return h;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    m_lpszTemplateName = MAKEINTRESOURCEA(nIDTemplate);
    // A null parent keeps the one given to the constructor.
    if (pParentWnd) m_pParentWnd = pParentWnd;
    return Create();
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName)) m_nIDTemplate = (UINT)(UINT_PTR)lpszTemplateName;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    return Create();
}

BOOL CDialog::Create() {
    // One object holds one window at a time; a second Create fails and leaves the first window
    // alone.
    if (m_hWnd) return FALSE;
    HINSTANCE hInst = nullptr;
    LPCDLGTEMPLATEA t = nullptr;
    if (!FindTemplate(&hInst, &t)) return FALSE;
    HWND parent = AfxHwnd(m_pParentWnd);
    // With no parent window the main window becomes the owner. CreateIndirect has no such
    // fallback.
    if (!parent) parent = AfxHwnd(AfxGetMainWnd());
    m_bModal = FALSE;
    return CreateFromTemplate(hInst, t, parent) != nullptr;
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEA lpTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
    if (m_hWnd || !lpTemplate) return FALSE;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    // Without a module given, the resource module is used as the instance.
    return CreateFromTemplate(hInst ? hInst : AfxGetResourceHandle(), lpTemplate, AfxHwnd(m_pParentWnd)) != nullptr;
}

INT_PTR CDialog::DoModal() {
    HINSTANCE hInst = nullptr;
    LPCDLGTEMPLATEA t = nullptr;
    // -1 means that the dialog never ran: no template, an owner closed during the wait, or a
    // window that could not be created.
    if (!FindTemplate(&hInst, &t)) return -1;

    // The owner is the given parent, else the main window, else the active window. The climb past
    // child windows matters because the whole top-level window must be disabled, not just a panel
    // in it.
    HWND hOwner = AfxHwnd(m_pParentWnd);
    if (!hOwner) hOwner = AfxHwnd(AfxGetMainWnd());
    if (!hOwner) hOwner = ::GetActiveWindow();
    while (hOwner && (::GetWindowLongA(hOwner, GWL_STYLE) & WS_CHILD)) hOwner = ::GetParent(hOwner);
    // An answer's box waits for its window (AfxWaitBoxTurn); a window closed meanwhile takes its box along.
    if (AfxWaitBoxTurn(hOwner) && hOwner && !::IsWindow(hOwner)) return -1;

    CString caption = TemplateCaption(t);
    AFX_MODAL_REQUEST req = {AFX_MODAL_DIALOG, caption, "", m_nIDTemplate, this, nullptr};
    INT_PTR answer = 0;
    // Asked before the owner is disabled and before a window exists, so an answered request
    // returns with nothing to undo.
    if (AfxAskModalAnswerer(req, &answer)) return answer;
    // Remembers whether this call does the disabling. An owner already disabled, by an earlier box
    // for instance, is then left disabled at the end.
    BOOL enableOwner = hOwner && hOwner != ::GetDesktopWindow() && ::IsWindowEnabled(hOwner);
    if (enableOwner) ::EnableWindow(hOwner, FALSE);

    m_bModal = TRUE;
    // Stays the result if the window cannot be created; otherwise EndDialog replaces it.
    m_nModalResult = -1;
    // Set before the window is created, so that a dialog ended from within OnInitDialog is neither
    // shown nor looped by the tests below.
    m_nFlags |= WF_CONTINUEMODAL;
    HWND h = CreateFromTemplate(hInst, t, hOwner);
    if (h && enableOwner) ::SetPropA(h, kModalOwnerProp, hOwner);
    if (h && (m_nFlags & WF_CONTINUEMODAL)) {
        if (!::IsWindowVisible(h)) ::ShowWindow(h, SW_SHOWNORMAL);
        AfxCallModalShownHook(this);
        // Checked again, because the hook just called may have ended the dialog.
        if (m_nFlags & WF_CONTINUEMODAL) RunModalLoop();
    }
    m_nFlags &= ~WF_CONTINUEMODAL;
    if (m_hWnd) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                               SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    // Has to come before DestroyWindow: if the active window is destroyed while its owner is
    // disabled, Windows may activate another program's window instead.
    if (enableOwner) ::EnableWindow(hOwner, TRUE);
    // Activation goes back to the owner only if the dialog held it or nothing in this thread did.
    // When the user is working in another window of the thread, that window keeps it.
    if (hOwner && ::IsWindow(hOwner) && (!m_hWnd || ::GetActiveWindow() == m_hWnd || !::GetActiveWindow()))
        AfxReturnFromBox(hOwner);
    else if (hOwner && ::IsWindow(hOwner) && !AfxBoxOf(hOwner))
        AfxBoxClosed(hOwner);  // a pick that came while the box was open
    // Only the window goes; the object and its members stay for the caller to read.
    if (m_hWnd) DestroyWindow();
    m_bModal = FALSE;
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
    // The first branch is for modal dialogs, whose loop belongs to this class; the system's
    // EndDialog serves the rest.
    if (m_nFlags & (WF_CONTINUEMODAL | WF_MODALLOOP) || m_bModal) {
        EndModalLoop(nResult);
        // Gone at once, its owner enabled and active again, though its loop ends only when the loops opened
        // above it have (a box that waited for another window, opened from this box's loop).
        if (m_bModal && m_hWnd && ::IsWindowVisible(m_hWnd)) {
            // Removing the property hands over the owner that DoModal disabled. It is null if the
            // owner was disabled by something else, and then the owner is not enabled here.
            const HWND disabled = static_cast<HWND>(::RemovePropA(m_hWnd, kModalOwnerProp));
            const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
            // Read before the window is hidden, because hiding it can change which window is
            // active.
            const bool active = ::GetActiveWindow() == m_hWnd;
            if (disabled && ::IsWindow(disabled)) ::EnableWindow(disabled, TRUE);
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
            if (active) AfxReturnFromBox(owner);
        }
    } else if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
    m_nModalResult = nResult;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    // The position and style are taken before OnInitDialog so that the check below can tell what
    // the dialog did for itself. If OnInitDialog moves it from (0,0) to (50,50), the rectangles
    // differ and it is not centred; one that is visible by its template is not centred either.
    CRect before;
    ::GetWindowRect(m_hWnd, &before);
    const DWORD style = GetStyle();
    const LRESULT result = OnInitDialog();
    // A top-level dialog that neither placed nor sized itself opens centred on its owner; every one opens
    // on the screen, inside the work area of its monitor.
    if (m_hWnd && !(style & WS_CHILD) && !::IsZoomed(m_hWnd) && !::IsIconic(m_hWnd)) {
        CRect after;
        ::GetWindowRect(m_hWnd, &after);
        if (after == before && !(style & WS_VISIBLE)) CenterWindow();
        AfxKeepWindowOnWorkArea(m_hWnd);
    }
    return result;
}

BOOL CDialog::OnInitDialog() {
    // Copies the members into the controls. An override that sets members after calling this base
    // version must call UpdateData(FALSE) itself to show them.
    UpdateData(FALSE);
    return TRUE;
}

// A panel (a child dialog) is part of its window: the dialog manager's IDOK (a default button, Enter) and IDCANCEL
// (Esc) never end it; only a dialog box of its own ends so.
static bool IsPanel(HWND h) { return h != nullptr && (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) != 0; }

void CDialog::OnOK() {
    if (IsPanel(m_hWnd)) return;
    // If a field is refused, the dialog stays open; the exchange has already told the user why.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    if (IsPanel(m_hWnd)) return;
    // No UpdateData here, so a cancel leaves the members as they were at the last exchange.
    EndDialog(IDCANCEL);
}

// An override lists its DDX_ and DDV_ calls here. The same list runs in both directions, and
// m_bSaveAndValidate in the exchange object tells which.
void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    // Dialog keys (Tab, Enter, Esc, arrows) for this dialog and its controls.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        return ::IsDialogMessageA(m_hWnd, pMsg);
    return FALSE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    // The 1 says that wParam is a window handle. Unlike a bare SetFocus, this message also keeps
    // the default button's border right and selects an edit's text.
    if (pWndCtrl) ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->m_hWnd, 1);
}

// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDialogEx::~CDialogEx() {}

void CDialogEx::SetBackgroundColor(COLORREF color, BOOL bRepaint) {
    // The old brush must go first, since the object can own only one at a time.
    m_brBkgr.DeleteObject();
    m_brBkgr.CreateSolidBrush(color);
    if (bRepaint && m_hWnd) Invalidate();
}

BOOL CDialogEx::OnEraseBkgnd(CDC* pDC) {
    if (!m_brBkgr.m_hObject && !m_hBkImage) return CWnd::OnEraseBkgnd(pDC);
    CRect rc;
    GetClientRect(&rc);
    // The colour is painted first and the image, stretched to the whole client area, goes over it.
    if (m_brBkgr.m_hObject) pDC->FillRect(&rc, &m_brBkgr);
    if (m_hBkImage) {
        CDC mem;
        mem.CreateCompatibleDC(pDC);
        HGDIOBJ old = ::SelectObject(mem.m_hDC, m_hBkImage);
        BITMAP bm;
        ::GetObjectA(m_hBkImage, sizeof(bm), &bm);
        pDC->StretchBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        ::SelectObject(mem.m_hDC, old);
    }
    return TRUE;
}

HBRUSH CDialogEx::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (m_brBkgr.m_hObject && (nCtlColor == CTLCOLOR_DLG || nCtlColor == CTLCOLOR_STATIC)) {
        LRESULT r = 0;
        // The control may answer for itself first, and its brush then wins over the dialog's.
        if (pWnd && nCtlColor != CTLCOLOR_DLG && ReflectLastMsg(pWnd->m_hWnd, &r)) return (HBRUSH)r;
        // Otherwise the text would be drawn on a box of the DC's own background colour, on top of
        // the brush.
        if (nCtlColor == CTLCOLOR_STATIC) pDC->SetBkMode(TRANSPARENT);
        return (HBRUSH)m_brBkgr.m_hObject;
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---------------------------------------------------------------------------------------------
// Data exchange
// ---------------------------------------------------------------------------------------------
CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_idLastControl(nullptr), m_bEditLastControl(FALSE) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    // Recorded so that Fail and DDV_MaxChars know which control they concern. Despite the name,
    // this is a window handle and not an id.
    m_idLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND h = PrepareCtrl(nIDC);
    // Must follow PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail() {
    // Focus moves only while saving, so that the user lands on the field to correct; in an edit
    // the whole text is selected for retyping. In both directions the call ends by throwing.
    if (m_bSaveAndValidate && m_idLastControl) {
        ::SetFocus(m_idLastControl);
        if (m_bEditLastControl) ::SendMessageA(m_idLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

namespace {

CString ControlText(HWND h) {
    CString s;
    if (!h) return s;
    // The length leaves out the closing zero, hence n + 1 below. It can also be more than the text
    // really has, so ReleaseBuffer is left to find the end itself.
    int n = ::GetWindowTextLengthA(h);
    ::GetWindowTextA(h, s.GetBuffer(n), n + 1);
    s.ReleaseBuffer();
    return s;
}

[[noreturn]] void FailWith(CDataExchange* pDX, LPCSTR text) {
    // The message comes first, so that closing its box cannot take away the focus that Fail sets
    // afterwards.
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Whole-field parses: surrounding blanks allowed, nothing else.
bool ParseInt64(const CString& text, bool allowSign, __int64 minV, __int64 maxV, __int64* out) {
    CString t(text);
    t.Trim();
    if (t.IsEmpty()) return false;
    // _strtoui64 accepts a minus sign and wraps around: "-18446744073709551615" would be read as
    // 1.
    if (!allowSign && t[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    __int64 v;
    if (allowSign) {
        v = _strtoi64(t, &end, 10);
    } else {
        unsigned __int64 u = _strtoui64(t, &end, 10);
        // Compared while still unsigned, because the cast would turn 18446744073709551615 into -1.
        // For a UINT field 4294967296 is refused here, one above the limit.
        if (u > (unsigned __int64)maxV) return false;
        v = (__int64)u;
    }
    // Catches overflow, text left over ("12a" stops at the a) and text with no digits, such as a
    // lone "+".
    if (errno == ERANGE || !end || *end || end == (LPCSTR)t) return false;
    if (v < minV || v > maxV) return false;
    *out = v;
    return true;
}

template <class T>
void DdxInteger(CDataExchange* pDX, int nIDC, T& value, bool isSigned, __int64 minV, __int64 maxV, LPCSTR fmt) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        __int64 v = 0;
        // FailWith throws, so a refused field leaves value unchanged. The limits passed in are
        // those of T, so the cast below loses nothing.
        if (!ParseInt64(ControlText(h), isSigned, minV, maxV, &v))
            FailWith(pDX, isSigned ? "请输入一个整数。" : "请输入一个正整数。");
        value = (T)v;
    } else {
        CString s;
        // value goes through a variable argument list, so fmt must match the size and sign of T.
        s.Format(fmt, value);
        ::SetWindowTextA(h, s);
    }
}

void DdxFloat(CDataExchange* pDX, int nIDC, double& value, int digits) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        CString t = ControlText(h);
        t.Trim();
        char* end = nullptr;
        errno = 0;
        double v = t.IsEmpty() ? 0 : strtod(t, &end);
        // An empty field is an error here, not a zero. "1.5x" is refused as well, since end stops
        // at the x.
        if (t.IsEmpty() || errno == ERANGE || !end || *end) FailWith(pDX, "请输入一个数字。");
        value = v;
    } else {
        CString s;
        // raw-number: DDX_Text of a double or a float; the number prints' check refuses every such call in a window
        s.Format("%.*g", digits, value);
        ::SetWindowTextA(h, s);
    }
}

}  // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // Attaches once. Later exchanges in either direction return here, so UpdateData can run
    // repeatedly.
    if (rControl.m_hWnd) return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h || !rControl.SubclassWindow(h)) AfxThrowResourceException();
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { DdxInteger(pDX, nIDC, value, true, INT_MIN, INT_MAX, "%d"); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { DdxInteger(pDX, nIDC, value, false, 0, UINT_MAX, "%u"); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { DdxInteger(pDX, nIDC, value, true, LONG_MIN, LONG_MAX, "%ld"); }
void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value) { DdxInteger(pDX, nIDC, value, false, 0, ULONG_MAX, "%lu"); }
void DDX_Text(CDataExchange* pDX, int nIDC, __int64& value) {
    DdxInteger(pDX, nIDC, value, true, LLONG_MIN, LLONG_MAX, "%I64d");
}
// 15 digits (DBL_DIG) show 0.1 as "0.1"; 17 would show 0.10000000000000001.
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { DdxFloat(pDX, nIDC, value, DBL_DIG); }
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
    // Goes through a double but prints 6 digits (FLT_DIG), so 0.1f, which widens to about
    // 0.100000001, still shows as "0.1".
    double d = value;
    DdxFloat(pDX, nIDC, d, FLT_DIG);
    if (pDX->m_bSaveAndValidate) {
        // A number can fit a double and not a float: 1e39 passes DdxFloat and is refused here,
        // before value is touched.
        if (d > FLT_MAX || d < -FLT_MAX) FailWith(pDX, "请输入一个数字。");
        value = (float)d;
    }
}
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ControlText(h);
    else
        ::SetWindowTextA(h, value);
}

// value holds the button state as it is: 0 unchecked, 1 checked, and 2 for the undetermined state
// of a three-state box.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessageA(h, BM_GETCHECK, 0, 0);
    else
        ::SendMessageA(h, BM_SETCHECK, (WPARAM)value, 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    // The group runs from nIDC to the next control with WS_GROUP.
    HWND h = pDX->PrepareCtrl(nIDC);
    // -1 stays if no button is checked. When loading, -1 matches no index, so the whole group is
    // cleared.
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (HWND c = h; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (c != h && (::GetWindowLongA(c, GWL_STYLE) & WS_GROUP)) break;
        // Other controls in the group are passed over without being counted: with button, label,
        // button, the second button has index 1.
        if (!(::SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessageA(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

// No selection reads as -1 (CB_ERR), and loading -1 clears the selection.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessageA(h, CB_GETCURSEL, 0, 0);
    else
        ::SendMessageA(h, CB_SETCURSEL, (WPARAM)index, 0);
}

// Loading searches the whole list (-1 starts at the top) for an item that begins with value,
// ignoring case. If none does, the text is set directly.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = ControlText(h);
    } else if (::SendMessageA(h, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCSTR)value) == CB_ERR) {
        ::SetWindowTextA(h, value);
    }
}

// Meant for a single-selection list; -1 stands for no selection in both directions.
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessageA(h, LB_GETCURSEL, 0, 0);
    else
        ::SendMessageA(h, LB_SETCURSEL, (WPARAM)index, 0);
}

// Call it right after the DDX_Text of the same field: when loading, the limit goes to the control
// that call recorded, so that typing stops at nChars. When saving, a length equal to nChars still
// passes.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > nChars) {
            CString msg;
            msg.Format("请输入不超过 %d 个字符。", nChars);
            FailWith(pDX, msg);
        }
    } else if (pDX->m_idLastControl && pDX->m_bEditLastControl) {
        ::SendMessageA(pDX->m_idLastControl, EM_LIMITTEXT, (WPARAM)nChars, 0);
    }
}

// Both bounds are allowed values. The DDX_Text before it has already stored the number, so the
// member keeps a refused value although UpdateData returns FALSE.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
        CString msg;
        msg.Format("请输入一个介于 %d 和 %d 之间的整数。", minVal, maxVal);
        FailWith(pDX, msg);
    }
}

// Kept apart from the signed check so that values above INT_MAX compare and print correctly.
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
        CString msg;
        msg.Format("请输入一个介于 %u 和 %u 之间的整数。", minVal, maxVal);
        FailWith(pDX, msg);
    }
}

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
    // Nothing is checked while loading, so a member outside the bounds is still shown.
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
        CString msg;
        // raw-number: the bounds have no unit here; no window calls DDV_MinMaxDouble (one that did would show them so)
        msg.Format("请输入一个介于 %g 和 %g 之间的数字。", minVal, maxVal);
        FailWith(pDX, msg);
    }
}
