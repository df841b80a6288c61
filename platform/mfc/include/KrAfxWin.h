// KrAfxWin.h - windows, message maps, dialogs, controls and data exchange.
//
// Message maps: DECLARE_MESSAGE_MAP() in the class, BEGIN_MESSAGE_MAP(cls, base) ...
// END_MESSAGE_MAP() in its source. The first matching entry wins, searching the class's own
// map first and then each base's (across DLLs). Window messages not in any map go to
// DefWindowProc. Notifications from a child are first offered to the child itself
// (reflection: ON_NOTIFY_REFLECT, ON_CONTROL_REFLECT[_EX], ON_WM_CTLCOLOR_REFLECT, owner-draw
// DrawItem/MeasureItem of the control classes), then to the parent's map.
#pragma once
#include <functional>
#include "KrAfxCore.h"
#include "KrAfxGdi.h"

#include <commctrl.h>
#include <shellapi.h>

class CDataExchange;
class CScrollBar;
// Only pointers to this struct appear here, so a declaration is enough. Its definition is in
// KrAfxView.h, which includes this header and therefore cannot be included from it.
struct CCreateContext;

// windows.h names a few functions with macros that clash with member names.
#ifdef GetNextWindow
#undef GetNextWindow
#endif

// Added to a message number to mark the copy that is offered to the child itself. WM_NOTIFY
// (0x004E) becomes 0xBC4E, so a control's own reflected entry never matches the plain WM_NOTIFY
// entry with which the same class handles its children.
#define WM_REFLECT_BASE 0xBC00
#ifndef WM_CTLCOLOR
// This is only the number map entries are filed under. The handlers still need the real message,
// because they subtract WM_CTLCOLORMSGBOX from it to get the control kind.
#define WM_CTLCOLOR 0x0019  // stands for the whole WM_CTLCOLORMSGBOX..WM_CTLCOLORSTATIC family in maps
#endif

// CWnd::m_nFlags
#define WF_CONTINUEMODAL 0x0001
#define WF_MODALLOOP 0x0002
#define WF_TEMPORARY 0x0004

// Wraps one window handle. The inline members pass m_hWnd straight to the Win32 call without
// checking it, so the window has to exist first. Text goes through the ANSI ("A") functions, so
// strings are in the program's ANSI code page.
class KRAFX_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;

    // Null until a window is created or attached. Several Win32 calls do not fail on a null handle
    // but change their meaning: PostMessageA posts to the calling thread, GetDC gives the whole
    // screen, and SetTimer makes a timer that belongs to no window.
    HWND m_hWnd;
    WNDPROC m_pfnSuper;  // the window procedure we subclassed
    UINT m_nFlags;
    int m_nModalResult;

    // ---- handles
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const;  // null-safe on a null object
    static CWnd* FromHandle(HWND hWnd);           // a temporary wrapper when none is attached
    static CWnd* FromHandlePermanent(HWND hWnd);  // only attached objects
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();
    // Z-order places for SetWindowPos.
    static const CWnd wndTop, wndBottom, wndTopMost, wndNoTopMost;
    // Compares handles, not objects, so two wrappers of one window are equal, and so are two
    // objects that both have no window. Comparing CWnd pointers instead would tell such wrappers
    // apart.
    bool operator==(const CWnd& w) const { return m_hWnd == w.m_hWnd; }
    bool operator!=(const CWnd& w) const { return m_hWnd != w.m_hWnd; }

    // ---- creation
    // lpszClassName null: the default class of this library (AfxRegisterWndClass(CS_DBLCLKS)).
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    // Takes raw handles instead of objects. As in CreateWindowEx, nIDorHMenu is the control id
    // when dwStyle has WS_CHILD and a menu handle otherwise, so a child's id has to be cast to
    // HMENU.
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // ---- overridables
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
    virtual void PreSubclassWindow();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The return value and *pResult carry different things: whether the message was taken, and
    // what the window procedure returns for it. They cannot be merged, because 0 is a valid result
    // of a handled message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* pTI) const;
    virtual void PostNcDestroy();
    virtual void BeginModalState();
    virtual void EndModalState();
    virtual int RunModalLoop(DWORD dwFlags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int nResult);
    // Empty in the base so that reflection has something to call on every window. An owner-drawn
    // control whose class does not override it shows nothing for its items.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    // The empty base leaves the structure as the system filled it in, so an owner-drawn control
    // that needs its own item height must override this.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}

    // Offers the message to the child's own map (reflection). TRUE when the child took it.
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
    BOOL SendChildNotifyLastMsg(LRESULT* pResult = nullptr);
    // The default handling of the message being handled now.
    LRESULT Default();

    // ---- tree
    CWnd* GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
    // Writes the raw handle and makes no wrapper object, which suits code that only passes the
    // handle on. *phWnd becomes null when there is no child with that id; phWnd itself must not be
    // null.
    void GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // Returns the previous id, as SetWindowLongPtrA does. A 0 can therefore mean that the old id
    // was 0 or that the call failed.
    int SetDlgCtrlID(int nID) { return (int)::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID); }
    // For a popup window, which a dialog usually is, Win32 returns the owner here and not a
    // parent. Code that needs strictly one or the other should look at the window style or use
    // GetOwner.
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    // A null pNew makes the desktop the parent. Win32 does not adjust WS_CHILD and WS_POPUP to the
    // new position in the tree, so the caller changes the style as well when a child becomes
    // top-level or the reverse.
    CWnd* SetParent(CWnd* pNew) { return FromHandle(::SetParent(m_hWnd, pNew ? pNew->m_hWnd : nullptr)); }
    CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
    CWnd* GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
    // Goes through ::GetWindow because the macro of this name was undefined near the top of the
    // header. GW_HWNDNEXT walks down the Z-order and GW_HWNDPREV walks up.
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
    CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
    CWnd* GetTopLevelParent() const;
    CWnd* GetNextDlgTabItem(CWnd* pCtl, BOOL bPrevious = FALSE) const {
        return FromHandle(::GetNextDlgTabItem(m_hWnd, pCtl ? pCtl->m_hWnd : nullptr, bPrevious));
    }
    CWnd* GetNextDlgGroupItem(CWnd* pCtl, BOOL bPrevious = FALSE) const {
        return FromHandle(::GetNextDlgGroupItem(m_hWnd, pCtl ? pCtl->m_hWnd : nullptr, bPrevious));
    }
    // True for a descendant at any depth, not only for a direct child. A window does not count as
    // its own child, and a null pWnd gives FALSE.
    BOOL IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    // The foreground window is system-wide, so the result may stand for a window of another
    // program. GetActiveWindow, by contrast, sees only windows of the calling thread's message
    // queue.
    static CWnd* GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
    static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
    static CWnd* WindowFromPoint(POINT p) { return FromHandle(::WindowFromPoint(p)); }
    static CWnd* FindWindow(LPCSTR cls, LPCSTR name) { return FromHandle(::FindWindowA(cls, name)); }
    // The point is in this window's client coordinates and only direct children are searched. A
    // point inside the client area that hits no child gives this window itself, and a point
    // outside gives null.
    CWnd* ChildWindowFromPoint(POINT p) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, p)); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }

    // ---- geometry and visibility
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    // Also FALSE when this window has WS_VISIBLE but one of its parents is hidden. It says nothing
    // about other windows covering it.
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    void MoveWindow(int x, int y, int w, int h, BOOL bRepaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, bRepaint); }
    // Turns edges into a size: {10, 20, 110, 70} becomes position 10, 20 with width 100 and height
    // 50. For a child window the coordinates are those of the parent's client area, so a rectangle
    // from GetWindowRect has to be converted first.
    void MoveWindow(LPCRECT r, BOOL bRepaint = TRUE) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint); }
    BOOL SetWindowPos(const CWnd* pAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
    void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    // Treats the RECT as two consecutive POINTs, left/top and then right/bottom, and converts
    // each. With the client origin at screen position (100, 50), {0, 0, 30, 20} becomes {100, 50,
    // 130, 70}.
    void ClientToScreen(LPRECT r) const { ::ClientToScreen(m_hWnd, (LPPOINT)r); ::ClientToScreen(m_hWnd, ((LPPOINT)r) + 1); }
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const { ::ScreenToClient(m_hWnd, (LPPOINT)r); ::ScreenToClient(m_hWnd, ((LPPOINT)r) + 1); }
    // A null pTo maps to screen coordinates. n counts points, not coordinates, so the array must
    // hold at least n POINTs.
    void MapWindowPoints(CWnd* pTo, LPPOINT p, UINT n) const { ::MapWindowPoints(m_hWnd, pTo ? pTo->m_hWnd : nullptr, p, n); }
    // A RECT is passed as its two corner points, hence the count of 2. With exactly two points
    // Win32 also keeps left below right when one of the windows is mirrored, which converting the
    // corners one at a time does not do.
    void MapWindowPoints(CWnd* pTo, LPRECT r) const { ::MapWindowPoints(m_hWnd, pTo ? pTo->m_hWnd : nullptr, (LPPOINT)r, 2); }
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    // Once this succeeds the system owns hRgn, and the caller must neither use nor delete it
    // afterwards. If a CRgn object holds the region, detach it first, or its destructor would
    // delete a region still in use.
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }
    // Copies the window's region into hRgn, which must already be a valid region handle. The
    // return value is the region's kind, or ERROR when the window has no region.
    int GetWindowRgn(HRGN hRgn) const { return ::GetWindowRgn(m_hWnd, hRgn); }
    // The length member is set first because Win32 requires it to hold the structure's size. The
    // rectangle received is in workspace coordinates for a top-level window, so it should not be
    // mixed with GetWindowRect values.
    BOOL GetWindowPlacement(WINDOWPLACEMENT* p) const { p->length = sizeof(*p); return ::GetWindowPlacement(m_hWnd, p); }
    // Here the caller fills in length, since the structure is const. One filled by
    // GetWindowPlacement already has it.
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* p) { return ::SetWindowPlacement(m_hWnd, p); }
    // Works only on a window that has the WS_EX_LAYERED extended style. flags chooses which of the
    // other arguments counts: LWA_COLORKEY for key, LWA_ALPHA for alpha.
    BOOL SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags) {
        return ::SetLayeredWindowAttributes(m_hWnd, key, alpha, flags);
    }

    // ---- painting
    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    void InvalidateRect(LPCRECT r, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, r, bErase); }
    void InvalidateRgn(CRgn* p, BOOL bErase = TRUE) { ::InvalidateRgn(m_hWnd, (HRGN)AfxGdiHandle(p), bErase); }
    void ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    // With the default arguments the whole client area is erased and repainted before the call
    // returns, because RDW_UPDATENOW sends WM_PAINT directly. Invalidate only marks the area and
    // leaves the painting to the message loop.
    BOOL RedrawWindow(LPCRECT r = nullptr, CRgn* rgn = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
        return ::RedrawWindow(m_hWnd, r, (HRGN)AfxGdiHandle(rgn), flags);
    }
    // Stops and restarts drawing around a bulk change, such as filling a list. Turning it on again
    // does not show what changed meanwhile, so follow SetRedraw(TRUE) with Invalidate.
    void SetRedraw(BOOL bRedraw = TRUE) { ::SendMessageA(m_hWnd, WM_SETREDRAW, bRedraw, 0); }
    // Only one window in the whole system can be locked at a time, so the call fails while another
    // is locked. It is meant for short drags; SetRedraw is the tool for bulk updates.
    BOOL LockWindowUpdate() { return ::LockWindowUpdate(m_hWnd); }
    // Passes null, which releases whichever window is locked, so the call does not depend on
    // m_hWnd.
    void UnlockWindowUpdate() { ::LockWindowUpdate(nullptr); }
    // A DC obtained here or from GetWindowDC must be given back with ReleaseDC on the same window
    // and the same thread. Inside a WM_PAINT handler use BeginPaint instead, because GetDC does
    // not validate the update region.
    CDC* GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
    CDC* GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
    int ReleaseDC(CDC* pDC);
    // For WM_PAINT only, and always paired with EndPaint. BeginPaint validates the update region;
    // a paint handler that neither calls it nor passes the message to the default procedure gets
    // WM_PAINT again and again.
    CDC* BeginPaint(LPPAINTSTRUCT ps) { return CDC::FromHandle(::BeginPaint(m_hWnd, ps)); }
    void EndPaint(LPPAINTSTRUCT ps) { ::EndPaint(m_hWnd, ps); }

    // ---- text and style
    void SetWindowText(LPCSTR s) { ::SetWindowTextA(m_hWnd, s); }
    // n is the buffer size including the terminator, so at most n - 1 characters are copied and
    // longer text is cut. The return value does not count the terminator.
    int GetWindowText(LPSTR s, int n) const { return ::GetWindowTextA(m_hWnd, s, n); }
    void GetWindowText(CString& s) const;
    // Excludes the terminator, so a buffer needs one more character. The length can come out
    // larger than the real text when ANSI and Unicode are mixed, so treat it as an upper bound.
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    // The window keeps using the font it is given and does not take ownership. The CFont must
    // outlive its use by the window, which a local variable in an initialisation handler does not.
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE) { ::SendMessageA(m_hWnd, WM_SETFONT, (WPARAM)AfxGdiHandle(pFont), bRedraw); }
    CFont* GetFont() const { return CFont::FromHandle((HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)); }
    DWORD GetStyle() const { return (DWORD)::GetWindowLongPtrA(m_hWnd, GWL_STYLE); }
    DWORD GetExStyle() const { return (DWORD)::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE); }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0) { return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags); }
    static BOOL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    static BOOL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);

    // ---- input
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    // Without lpfnTimer the ticks arrive as WM_TIMER and reach OnTimer. Using an id that is
    // already running on this window replaces that timer rather than adding a second one.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr) {
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    // A WM_TIMER already posted to the queue is not removed, so OnTimer may still see one tick
    // after this call.
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

    // ---- messages
    BOOL PostMessage(UINT m, WPARAM w = 0, LPARAM l = 0) { return ::PostMessageA(m_hWnd, m, w, l); }
    // Returns only after the receiver has handled the message. If the window belongs to another
    // thread, the caller waits for that thread, while PostMessage returns at once.
    LRESULT SendMessage(UINT m, WPARAM w = 0, LPARAM l = 0) { return ::SendMessageA(m_hWnd, m, w, l); }
    void SendMessageToDescendants(UINT m, WPARAM w = 0, LPARAM l = 0, BOOL bDeep = TRUE);
    // Goes through the modal answerer first; lpszCaption null: the application's name.
    int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // ---- dialog items
    void SetDlgItemText(int nID, LPCSTR s) { ::SetDlgItemTextA(m_hWnd, nID, s); }
    int GetDlgItemText(int nID, LPSTR s, int n) const { return (int)::GetDlgItemTextA(m_hWnd, nID, s, n); }
    int GetDlgItemText(int nID, CString& s) const;
    void SetDlgItemInt(int nID, UINT v, BOOL bSigned = TRUE) { ::SetDlgItemInt(m_hWnd, nID, v, bSigned); }
    // Zero is both a valid number and the error value, so pass ok to tell them apart. A signed
    // value travels in the UINT bit pattern: "-5" arrives as 0xFFFFFFFB and must be cast to int.
    UINT GetDlgItemInt(int nID, BOOL* ok = nullptr, BOOL bSigned = TRUE) const { return ::GetDlgItemInt(m_hWnd, nID, ok, bSigned); }
    // Changes only the mark and sends no BN_CLICKED, so code that reacts to a click has to be
    // called separately.
    void CheckDlgButton(int nID, UINT nCheck) { ::CheckDlgButton(m_hWnd, nID, nCheck); }
    UINT IsDlgButtonChecked(int nID) const { return ::IsDlgButtonChecked(m_hWnd, nID); }
    // Clears every button whose id lies between first and last and then checks one of them. The
    // group therefore needs consecutive ids with no unrelated button among them.
    void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
    int GetCheckedRadioButton(int first, int last) const;
    LRESULT SendDlgItemMessage(int nID, UINT m, WPARAM w = 0, LPARAM l = 0) { return ::SendDlgItemMessageA(m_hWnd, nID, m, w, l); }

    // ---- other
    HICON SetIcon(HICON hIcon, BOOL bBigIcon) { return (HICON)::SendMessageA(m_hWnd, WM_SETICON, bBigIcon, (LPARAM)hIcon); }
    HICON GetIcon(BOOL bBigIcon) const { return (HICON)::SendMessageA(m_hWnd, WM_GETICON, bBigIcon, 0); }
    // With bRevert FALSE the window gets its own copy of the system menu, which can be modified.
    // With TRUE the standard menu is restored and the handle returned is null.
    CMenu* GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }
    CMenu* GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
    // Null takes the menu bar away. The menu that was there is not destroyed and belongs to the
    // caller from then on, while the menu attached when the window is destroyed goes with the
    // window.
    BOOL SetMenu(CMenu* p) { return ::SetMenu(m_hWnd, p ? p->m_hMenu : nullptr); }
    void DragAcceptFiles(BOOL bAccept = TRUE) { ::DragAcceptFiles(m_hWnd, bAccept); }
    BOOL EnableToolTips(BOOL bEnable = TRUE);
    // The caller fills in cbSize and fMask. The position ::SetScrollInfo returns is dropped and
    // the result is always TRUE; read the position back with GetScrollPos if the control may have
    // clamped it.
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO p, BOOL bRedraw = TRUE) { ::SetScrollInfo(m_hWnd, nBar, p, bRedraw); return TRUE; }
    // Overwrites cbSize and fMask, so the caller need not prepare the structure. While the thumb
    // is dragged, nTrackPos gives the full 32-bit position, whereas the scroll message itself
    // carries only 16 bits.
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO p, UINT nMask = SIF_ALL) {
        p->cbSize = sizeof(*p);
        p->fMask = nMask;
        return ::GetScrollInfo(m_hWnd, nBar, p);
    }
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
    int GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
    void SetScrollRange(int nBar, int nMin, int nMax, BOOL bRedraw = TRUE) { ::SetScrollRange(m_hWnd, nBar, nMin, nMax, bRedraw); }
    void GetScrollRange(int nBar, LPINT pMin, LPINT pMax) const { ::GetScrollRange(m_hWnd, nBar, pMin, pMax); }
    int GetScrollLimit(int nBar);
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, nBar, bShow); }
    BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, nSBFlags, nArrowFlags); }
    // With r null the whole client area moves, child windows included. The strip uncovered by the
    // move is invalidated and painted by a later WM_PAINT.
    void ScrollWindow(int dx, int dy, LPCRECT r = nullptr, LPCRECT clip = nullptr) { ::ScrollWindow(m_hWnd, dx, dy, r, clip); }
    BOOL FlashWindow(BOOL bInvert) { return ::FlashWindow(m_hWnd, bInvert); }
    // Other programs cannot open the clipboard until ::CloseClipboard is called, so keep the
    // stretch in between short and close it on every path once this has returned TRUE.
    BOOL OpenClipboard() { return ::OpenClipboard(m_hWnd); }

protected:
    // Default handlers: each passes the message on to the default window procedure (the
    // notification ones first offer it to the child, see the comment at the top).
    afx_msg int OnCreate(LPCREATESTRUCTA) { return (int)Default(); }
    // These default handlers ignore their parameters. Default() takes no arguments and works on
    // the message being handled, so an override that calls the base with changed values does not
    // change what the default window procedure sees.
    afx_msg void OnDestroy() { Default(); }
    afx_msg void OnNcDestroy() { Default(); }
    afx_msg void OnClose() { Default(); }
    afx_msg void OnPaint() { Default(); }
    // A nonzero result tells Windows that the background is done. When it is zero, the fErase
    // member of the next BeginPaint stays set.
    afx_msg BOOL OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
    afx_msg void OnSize(UINT, int, int) { Default(); }
    afx_msg void OnSizing(UINT, LPRECT) { Default(); }
    afx_msg void OnMove(int, int) { Default(); }
    afx_msg void OnMoving(UINT, LPRECT) { Default(); }
    afx_msg void OnTimer(UINT_PTR) { Default(); }
    afx_msg void OnShowWindow(BOOL, UINT) { Default(); }
    afx_msg void OnActivate(UINT, CWnd*, BOOL) { Default(); }
    afx_msg BOOL OnNcActivate(BOOL) { return (BOOL)Default(); }
    afx_msg void OnSetFocus(CWnd*) { Default(); }
    afx_msg void OnKillFocus(CWnd*) { Default(); }
    // TRUE means the cursor has been set and ends the processing. If an override sets a cursor and
    // then calls the base, the default handling may put the class cursor back.
    afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
    // Changes made through the structure pointer do reach Windows, unlike changed plain
    // parameters. Call the base first and then write the limits, so that nothing overwrites them.
    afx_msg void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
    afx_msg void OnWindowPosChanging(WINDOWPOS*) { Default(); }
    afx_msg void OnWindowPosChanged(WINDOWPOS*) { Default(); }
    afx_msg void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
    // The point is in screen coordinates and may be negative on a monitor left of or above the
    // primary one. Convert it with ScreenToClient before comparing it with client rectangles.
    afx_msg LRESULT OnNcHitTest(CPoint) { return Default(); }
    afx_msg void OnNcPaint() { Default(); }
    afx_msg void OnNcLButtonDown(UINT, CPoint) { Default(); }
    afx_msg void OnNcLButtonUp(UINT, CPoint) { Default(); }
    afx_msg void OnNcLButtonDblClk(UINT, CPoint) { Default(); }
    afx_msg void OnNcMouseMove(UINT, CPoint) { Default(); }
    afx_msg void OnNcMouseLeave() { Default(); }
    afx_msg void OnMouseMove(UINT, CPoint) { Default(); }
    // Windows sends hover and leave messages only after a TrackMouseEvent request, and each
    // request ends once its message has been sent. A handler that wants the next one has to ask
    // again.
    afx_msg void OnMouseHover(UINT, CPoint) { Default(); }
    afx_msg void OnMouseLeave() { Default(); }
    // The point is in screen coordinates, unlike that of the button and move handlers. The middle
    // value is the turn in units of WHEEL_DELTA (120), positive when the wheel is turned away from
    // the user.
    afx_msg BOOL OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
    afx_msg void OnLButtonDown(UINT, CPoint) { Default(); }
    afx_msg void OnLButtonUp(UINT, CPoint) { Default(); }
    afx_msg void OnLButtonDblClk(UINT, CPoint) { Default(); }
    afx_msg void OnRButtonDown(UINT, CPoint) { Default(); }
    afx_msg void OnRButtonUp(UINT, CPoint) { Default(); }
    afx_msg void OnKeyDown(UINT, UINT, UINT) { Default(); }
    afx_msg void OnKeyUp(UINT, UINT, UINT) { Default(); }
    afx_msg void OnChar(UINT, UINT, UINT) { Default(); }
    // Windows uses the low four bits of the command internally, so compare (nID & 0xFFF0) with
    // SC_CLOSE, SC_MOVE and the others. Commands not handled must go on to the base, or moving,
    // sizing and closing stop working.
    afx_msg void OnSysCommand(UINT, LPARAM) { Default(); }
    afx_msg void OnHotKey(UINT, UINT, UINT) { Default(); }
    // The system uses the returned brush but does not take it over, so the brush has to live on
    // after the handler returns, usually as a member. A new brush made on every call would leak.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnHelpInfo(HELPINFO*) { return (BOOL)Default(); }
    afx_msg void OnVScroll(UINT, UINT, CScrollBar* pScrollBar);
    afx_msg void OnHScroll(UINT, UINT, CScrollBar* pScrollBar);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    // An override that handles the drop reads the names with DragQueryFile and must release the
    // handle with DragFinish when it is done.
    afx_msg void OnDropFiles(HDROP) { Default(); }
    afx_msg HCURSOR OnQueryDragIcon() { return (HCURSOR)Default(); }
    // The result tells the dialog manager which keys the control wants for itself. Without
    // DLGC_WANTARROWS or DLGC_WANTTAB, for example, those keys move the focus instead of reaching
    // OnKeyDown.
    afx_msg UINT OnGetDlgCode() { return (UINT)Default(); }

    DECLARE_MESSAGE_MAP()

    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
};

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// The handle of a possibly null window object, for inline code.
inline HWND AfxHwnd(const CWnd* p) { return p ? p->m_hWnd : nullptr; }

// Offers a message to PreTranslateMessage of its window and that window's parents up to the
// top-level window (then to the thread object). TRUE when one of them took it.
KRAFX_API BOOL AfxPreTranslateMessage(MSG* pMsg);
// Gets and dispatches one message (with AfxPreTranslateMessage). FALSE on WM_QUIT.
KRAFX_API BOOL AfxPumpMessage();

// ---------------------------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------------------------
class KRAFX_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless, from the template found through the current resource handle (then the program).
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    // Modeless, with the template given to the constructor.
    virtual BOOL Create();
    BOOL CreateIndirect(LPCDLGTEMPLATEA lpTemplate, CWnd* pParentWnd = nullptr, HINSTANCE hInst = nullptr);
    // Modal: the owner is disabled while the dialog's own loop runs. The modal answerer may
    // answer without showing the dialog.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnSetFont(CFont*) {}
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // One DoDataExchange serves both directions: TRUE reads the controls into the variables, FALSE
    // writes the variables to the controls. The items are exchanged in the order of its calls, so
    // when one fails, variables read before it already hold their new values.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    void GotoDlgCtrl(CWnd* pWndCtrl);
    // With lParam 0 the wParam is a direction, 0 for the next control and nonzero for the previous
    // one. Going through the dialog manager also moves the default-button border, which a bare
    // SetFocus does not do.
    void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
    // A packed value: the id in the low word and DC_HASDEFID (0x534B) in the high word. Default
    // button 1 gives 0x534B0001, so compare LOWORD of the result; 0 means there is no default
    // button.
    DWORD GetDefID() const { return (DWORD)::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0); }
    // Converts dialog units to pixels using the dialog's font: a quarter of the average character
    // width across and an eighth of its height down. With an 8 by 16 font, {0, 0, 40, 16} becomes
    // {0, 0, 80, 32}. It works only on a real dialog window.
    void MapDialogRect(LPRECT r) const { ::MapDialogRect(m_hWnd, r); }
    BOOL IsModal() const { return m_bModal; }

    UINT m_nIDHelp;
    LPCSTR m_lpszTemplateName;
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

protected:
    afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
    BOOL m_bModal;
    DECLARE_MESSAGE_MAP()

private:
    HWND CreateFromTemplate(HINSTANCE hInst, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent);
    bool FindTemplate(HINSTANCE* phInst, LPCDLGTEMPLATEA* ppTemplate) const;
};

class KRAFX_API CDialogEx : public CDialog {
    DECLARE_DYNAMIC(CDialogEx)
public:
    CDialogEx() {}
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParent = nullptr) : CDialog(nIDTemplate, pParent) {}
    ~CDialogEx() override;
    void SetBackgroundColor(COLORREF color, BOOL bRepaint = TRUE);
    // Just stores the handle; nothing is copied or repainted here. Call Invalidate when the dialog
    // is already visible, and keep the bitmap valid for as long as the dialog may paint with it.
    void SetBackgroundImage(HBITMAP hBitmap) { m_hBkImage = hBitmap; }

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    CBrush m_brBkgr;
    HBITMAP m_hBkImage = nullptr;
    DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------------------------------------
// Data exchange
// ---------------------------------------------------------------------------------------------
class KRAFX_API CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
    // The direction of the exchange: TRUE from controls to variables, FALSE from variables to
    // controls. A hand-written exchange routine has to test it before it touches either side.
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // A window handle in spite of its name. It is the control that Fail puts the focus on, so a
    // hand-written routine must prepare its control before it can report a failure.
    HWND m_idLastControl;
    BOOL m_bEditLastControl;
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus on the last prepared control and throws; UpdateData returns FALSE.
    [[noreturn]] void Fail();
};

KRAFX_API void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// One overload per variable type, because a non-const reference binds only to exactly its own
// type. UINT and DWORD are distinct types even though both have 32 bits. A variable of another
// type, such as a short, has to go through a local of a listed type.
KRAFX_API void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
KRAFX_API void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
KRAFX_API void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
KRAFX_API void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value);
KRAFX_API void DDX_Text(CDataExchange* pDX, int nIDC, __int64& value);
KRAFX_API void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
KRAFX_API void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
KRAFX_API void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
KRAFX_API void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
KRAFX_API void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
KRAFX_API void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
KRAFX_API void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
KRAFX_API void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
// The validation routines receive no control id, so a failure can only be laid to the control
// prepared last. Each call therefore has to follow directly after the DDX call for the same value;
// with another exchange in between, the focus would land on the wrong field.
KRAFX_API void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
KRAFX_API void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
KRAFX_API void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
KRAFX_API void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);

// ---------------------------------------------------------------------------------------------
// Globals and test hooks
// ---------------------------------------------------------------------------------------------
// Registers (once) and returns a window class of this library with the given look.
KRAFX_API LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                                     HICON hIcon = nullptr);
KRAFX_API BOOL AfxRegisterClass(WNDCLASSA* lpWndClass);
// Caption: the application's name. Goes through the modal answerer first.
KRAFX_API int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The type of the first argument alone selects this overload, which takes a string resource id. A
// literal 0 fits both a pointer and a UINT equally well and does not compile without a cast.
KRAFX_API int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// When a box shows. A box (CWnd::MessageBox, AfxMessageBox, CDialog::DoModal) raised by the trader's own key or
// click shows at once. One that answers something else (a server's answer, a timer) never takes the keys from
// the window the trader works in: while its window (the top-level window hOwner lies in) is not the active one
// (nor one of its boxes), is minimised, or takes the trader's keys (a key typed into it less than a second ago,
// or waiting to be read), the box waits, the program's messages handled meanwhile, and the window's caption
// carries a mark and flashes; it shows once the trader activates the window (a pick, a click) and pauses. TRUE
// when the box waited. The layer's boxes call it before they show; a window's own box may call it too.
KRAFX_API BOOL AfxWaitBoxTurn(HWND hOwner);
// Whether a box waits for this top-level window (its caption carries the mark).
KRAFX_API BOOL AfxBoxWaitsFor(HWND hWindow);
// A box that only tells (OK its one answer) raised while another box already waits on this thread for its own
// window, and that must wait too: a second wait would run inside the first and hold it back until this box's
// window is picked, so a pick of the first window would bring nothing. Instead the box is kept (its window
// marked as for a wait) and show() runs once its window's turn comes (a later loop, as AfxWaitBoxTurn would let
// it show); its caller goes on as if it was answered. TRUE when kept; FALSE: the caller shows it as usual. A window
// closed meanwhile takes its kept boxes along.
KRAFX_API BOOL AfxKeepToldBox(HWND hOwner, std::function<void()> show);
// The trader's hand since a moment, per top-level window: every message a loop of the layer hands on (the test
// kit's pump included) that is a key typed (a key press, a system key press, a character) or a press of a mouse
// button or a turn of the wheel is counted on this thread, and the top-level window it went to keeps the count of
// its last one. AfxInputMark() is the count now: a window keeps it as the moment of its send. AfxTypedSince: a key
// was typed into hWindow's top-level window (any of its fields or panels) after the mark; AfxHandSince: a key or a
// press of a button or the wheel was. A box of the window is a window of its own: its keys are not the window's.
KRAFX_API ULONGLONG AfxInputMark();
KRAFX_API BOOL AfxTypedSince(HWND hWindow, ULONGLONG mark);
KRAFX_API BOOL AfxHandSince(HWND hWindow, ULONGLONG mark);
// The box a top-level window is disabled for: its visible, enabled owned popup (the one last active, else the
// highest), or null when the window is enabled or has none.
KRAFX_API HWND AfxBoxOf(HWND hWindow);
// Brings the window's box (AfxBoxOf) to the front and gives it the keys, as a pick of a window with its box open
// does. FALSE when the window has no box.
KRAFX_API BOOL AfxBringBoxForward(HWND hWindow);

// The values start at 1, so a zero-filled request does not name a valid kind.
enum AFX_MODAL_KIND { AFX_MODAL_DIALOG = 1, AFX_MODAL_MESSAGEBOX = 2, AFX_MODAL_MENU = 3 };
// Look at nKind before reading the other members, because their meaning depends on it. An nType of
// 1 is MB_OKCANCEL for a message box but template id 1 for a dialog, and pWnd is the dialog itself
// in one case and the owner in the others.
struct AFX_MODAL_REQUEST {
    int nKind;
    LPCSTR lpszCaption;  // dialog caption from its template, box caption; "" for a menu
    LPCSTR lpszText;     // box text; for a menu its item texts joined by '|'
    UINT nType;          // MB_* flags, the dialog's template id, or TPM_* flags
    CWnd* pWnd;          // the dialog object, or the owner
    HMENU hMenu;
};
// Return TRUE and set *pResult to answer instead of showing anything.
typedef BOOL (*AFX_MODAL_ANSWERER)(const AFX_MODAL_REQUEST* pRequest, INT_PTR* pResult);
KRAFX_API AFX_MODAL_ANSWERER AfxSetModalAnswerer(AFX_MODAL_ANSWERER pfn);
// Called when a modal dialog is up (after OnInitDialog), before its loop runs.
typedef void (*AFX_MODAL_SHOWN_HOOK)(CWnd* pDialog);
KRAFX_API AFX_MODAL_SHOWN_HOOK AfxSetModalShownHook(AFX_MODAL_SHOWN_HOOK pfn);
// Called by the window procedure after a window of this library has handled a message (also
// WM_NCDESTROY, after the window object let go of the handle). Memory that another library hands
// a window with a posted message is released from here once the window is done with it.
typedef void (*AFX_WNDPROC_DONE_HOOK)(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
KRAFX_API AFX_WNDPROC_DONE_HOOK AfxSetWndProcDoneHook(AFX_WNDPROC_DONE_HOOK pfn);

// ---------------------------------------------------------------------------------------------
// Message-map entries for windows. Handler names are those of the classic library.
// ---------------------------------------------------------------------------------------------
#define KR_ON_MSG(msg, body) {(UINT)(msg), 0, 0, 0, nullptr, [](CCmdTarget* p_, AFX_MSGCALL& c_) { ThisClass* t_ = static_cast<ThisClass*>(p_); (void)t_; (void)c_; body; }},
// The casts to short keep the sign. On a monitor left of the primary one a low word of 0xFFF6
// means x = -10; LOWORD alone would give 65526.
#define KR_PT(lp) CPoint((int)(short)LOWORD(lp), (int)(short)HIWORD(lp))

// The handler is looked up by name in ThisClass when the map is compiled, so a handler with the
// wrong parameters in that class is a compile error and not a silent mismatch. For this message a
// result of -1 makes the window creation fail.
#define ON_WM_CREATE() KR_ON_MSG(WM_CREATE, c_.lResult = t_->OnCreate((LPCREATESTRUCTA)c_.lParam))
#define ON_WM_DESTROY() KR_ON_MSG(WM_DESTROY, t_->OnDestroy())
#define ON_WM_NCDESTROY() KR_ON_MSG(WM_NCDESTROY, t_->OnNcDestroy())
#define ON_WM_CLOSE() KR_ON_MSG(WM_CLOSE, t_->OnClose())
#define ON_WM_PAINT() KR_ON_MSG(WM_PAINT, t_->OnPaint())
#define ON_WM_ERASEBKGND() KR_ON_MSG(WM_ERASEBKGND, c_.lResult = t_->OnEraseBkgnd(CDC::FromHandle((HDC)c_.wParam)))
// Also arrives when the window is minimised, with nType SIZE_MINIMIZED and a size of 0 by 0.
// Layout code must not divide by the size or compute negative widths from it.
#define ON_WM_SIZE() KR_ON_MSG(WM_SIZE, t_->OnSize((UINT)c_.wParam, (short)LOWORD(c_.lParam), (short)HIWORD(c_.lParam)))
// The handler edits the drag rectangle in place, and Windows expects TRUE for a processed message,
// so the result is set after the call. It overrides whatever a Default() inside the handler
// produced.
#define ON_WM_SIZING() KR_ON_MSG(WM_SIZING, t_->OnSizing((UINT)c_.wParam, (LPRECT)c_.lParam); c_.lResult = TRUE)
#define ON_WM_MOVE() KR_ON_MSG(WM_MOVE, t_->OnMove((short)LOWORD(c_.lParam), (short)HIWORD(c_.lParam)))
#define ON_WM_MOVING() KR_ON_MSG(WM_MOVING, t_->OnMoving((UINT)c_.wParam, (LPRECT)c_.lParam); c_.lResult = TRUE)
#define ON_WM_TIMER() KR_ON_MSG(WM_TIMER, t_->OnTimer((UINT_PTR)c_.wParam))
#define ON_WM_SHOWWINDOW() KR_ON_MSG(WM_SHOWWINDOW, t_->OnShowWindow((BOOL)c_.wParam, (UINT)c_.lParam))
// wParam holds two things: the low word is the WA_ state and the high word is nonzero when the
// window is minimised. A minimised window can thus be reported as active.
#define ON_WM_ACTIVATE() KR_ON_MSG(WM_ACTIVATE, t_->OnActivate(LOWORD(c_.wParam), CWnd::FromHandle((HWND)c_.lParam), (BOOL)HIWORD(c_.wParam)))
#define ON_WM_NCACTIVATE() KR_ON_MSG(WM_NCACTIVATE, c_.lResult = t_->OnNcActivate((BOOL)c_.wParam))
#define ON_WM_SETFOCUS() KR_ON_MSG(WM_SETFOCUS, t_->OnSetFocus(CWnd::FromHandle((HWND)c_.wParam)))
#define ON_WM_KILLFOCUS() KR_ON_MSG(WM_KILLFOCUS, t_->OnKillFocus(CWnd::FromHandle((HWND)c_.wParam)))
// lParam carries the hit-test code in its low word and the mouse message that caused the call in
// its high word. The window in wParam may be a child, since the message is passed up the parent
// chain.
#define ON_WM_SETCURSOR() KR_ON_MSG(WM_SETCURSOR, c_.lResult = t_->OnSetCursor(CWnd::FromHandle((HWND)c_.wParam), LOWORD(c_.lParam), HIWORD(c_.lParam)))
#define ON_WM_GETMINMAXINFO() KR_ON_MSG(WM_GETMINMAXINFO, t_->OnGetMinMaxInfo((MINMAXINFO*)c_.lParam))
#define ON_WM_WINDOWPOSCHANGING() KR_ON_MSG(WM_WINDOWPOSCHANGING, t_->OnWindowPosChanging((WINDOWPOS*)c_.lParam))
#define ON_WM_WINDOWPOSCHANGED() KR_ON_MSG(WM_WINDOWPOSCHANGED, t_->OnWindowPosChanged((WINDOWPOS*)c_.lParam))
#define ON_WM_NCCALCSIZE() KR_ON_MSG(WM_NCCALCSIZE, t_->OnNcCalcSize((BOOL)c_.wParam, (NCCALCSIZE_PARAMS*)c_.lParam))
#define ON_WM_NCHITTEST() KR_ON_MSG(WM_NCHITTEST, c_.lResult = t_->OnNcHitTest(KR_PT(c_.lParam)))
#define ON_WM_NCPAINT() KR_ON_MSG(WM_NCPAINT, t_->OnNcPaint())
#define ON_WM_NCLBUTTONDOWN() KR_ON_MSG(WM_NCLBUTTONDOWN, t_->OnNcLButtonDown((UINT)c_.wParam, KR_PT(c_.lParam)))
#define ON_WM_NCLBUTTONUP() KR_ON_MSG(WM_NCLBUTTONUP, t_->OnNcLButtonUp((UINT)c_.wParam, KR_PT(c_.lParam)))
#define ON_WM_NCLBUTTONDBLCLK() KR_ON_MSG(WM_NCLBUTTONDBLCLK, t_->OnNcLButtonDblClk((UINT)c_.wParam, KR_PT(c_.lParam)))
#define ON_WM_NCMOUSEMOVE() KR_ON_MSG(WM_NCMOUSEMOVE, t_->OnNcMouseMove((UINT)c_.wParam, KR_PT(c_.lParam)))
#define ON_WM_NCMOUSELEAVE() KR_ON_MSG(WM_NCMOUSELEAVE, t_->OnNcMouseLeave())
#define ON_WM_MOUSEMOVE() KR_ON_MSG(WM_MOUSEMOVE, t_->OnMouseMove((UINT)c_.wParam, KR_PT(c_.lParam)))
#define ON_WM_MOUSEHOVER() KR_ON_MSG(WM_MOUSEHOVER, t_->OnMouseHover((UINT)c_.wParam, KR_PT(c_.lParam)))
#define ON_WM_MOUSELEAVE() KR_ON_MSG(WM_MOUSELEAVE, t_->OnMouseLeave())
// Reading the high word as short preserves the direction: 0xFF88 is -120, one notch towards the
// user. The low word holds the key and button flags.
#define ON_WM_MOUSEWHEEL() KR_ON_MSG(WM_MOUSEWHEEL, c_.lResult = t_->OnMouseWheel(LOWORD(c_.wParam), (short)HIWORD(c_.wParam), KR_PT(c_.lParam)))
#define ON_WM_LBUTTONDOWN() KR_ON_MSG(WM_LBUTTONDOWN, t_->OnLButtonDown((UINT)c_.wParam, KR_PT(c_.lParam)))
#define ON_WM_LBUTTONUP() KR_ON_MSG(WM_LBUTTONUP, t_->OnLButtonUp((UINT)c_.wParam, KR_PT(c_.lParam)))
#define ON_WM_LBUTTONDBLCLK() KR_ON_MSG(WM_LBUTTONDBLCLK, t_->OnLButtonDblClk((UINT)c_.wParam, KR_PT(c_.lParam)))
#define ON_WM_RBUTTONDOWN() KR_ON_MSG(WM_RBUTTONDOWN, t_->OnRButtonDown((UINT)c_.wParam, KR_PT(c_.lParam)))
#define ON_WM_RBUTTONUP() KR_ON_MSG(WM_RBUTTONUP, t_->OnRButtonUp((UINT)c_.wParam, KR_PT(c_.lParam)))
// lParam is split into the repeat count (low word) and the key flags (high word). Bit 30 of lParam
// therefore shows up as 0x4000 in the third parameter; it is set when the key was already down,
// which tells auto-repeat from a fresh press.
#define ON_WM_KEYDOWN() KR_ON_MSG(WM_KEYDOWN, t_->OnKeyDown((UINT)c_.wParam, LOWORD(c_.lParam), HIWORD(c_.lParam)))
#define ON_WM_KEYUP() KR_ON_MSG(WM_KEYUP, t_->OnKeyUp((UINT)c_.wParam, LOWORD(c_.lParam), HIWORD(c_.lParam)))
#define ON_WM_CHAR() KR_ON_MSG(WM_CHAR, t_->OnChar((UINT)c_.wParam, LOWORD(c_.lParam), HIWORD(c_.lParam)))
#define ON_WM_SYSCOMMAND() KR_ON_MSG(WM_SYSCOMMAND, t_->OnSysCommand((UINT)c_.wParam, c_.lParam))
// The low word is the modifier combination (MOD_ALT and so on) and the high word the virtual key.
// The first parameter is the id given to RegisterHotKey.
#define ON_WM_HOTKEY() KR_ON_MSG(WM_HOTKEY, t_->OnHotKey((UINT)c_.wParam, LOWORD(c_.lParam), HIWORD(c_.lParam)))
// The third argument is the distance from WM_CTLCOLORMSGBOX (0x0132). WM_CTLCOLORSTATIC (0x0138)
// gives 6, which equals CTLCOLOR_STATIC, so handlers can compare with the CTLCOLOR_ constants.
#define ON_WM_CTLCOLOR() KR_ON_MSG(WM_CTLCOLOR, c_.lResult = (LRESULT)t_->OnCtlColor(CDC::FromHandle((HDC)c_.wParam), CWnd::FromHandle((HWND)c_.lParam), c_.message - WM_CTLCOLORMSGBOX))
#define ON_WM_HELPINFO() KR_ON_MSG(WM_HELP, c_.lResult = t_->OnHelpInfo((HELPINFO*)c_.lParam))
// The position has a meaning only for SB_THUMBTRACK and SB_THUMBPOSITION and is limited to 16
// bits. For longer ranges call GetScrollInfo in the handler. The third argument refers to a scroll
// bar control only when lParam holds a window.
#define ON_WM_VSCROLL() KR_ON_MSG(WM_VSCROLL, t_->OnVScroll(LOWORD(c_.wParam), (short)HIWORD(c_.wParam), (CScrollBar*)CWnd::FromHandle((HWND)c_.lParam)))
#define ON_WM_HSCROLL() KR_ON_MSG(WM_HSCROLL, t_->OnHScroll(LOWORD(c_.wParam), (short)HIWORD(c_.wParam), (CScrollBar*)CWnd::FromHandle((HWND)c_.lParam)))
// The handler is void, so the entry reports the message as processed by setting TRUE after the
// call. The handler answers through the structure it is given.
#define ON_WM_MEASUREITEM() KR_ON_MSG(WM_MEASUREITEM, t_->OnMeasureItem((int)c_.wParam, (LPMEASUREITEMSTRUCT)c_.lParam); c_.lResult = TRUE)
#define ON_WM_DRAWITEM() KR_ON_MSG(WM_DRAWITEM, t_->OnDrawItem((int)c_.wParam, (LPDRAWITEMSTRUCT)c_.lParam); c_.lResult = TRUE)
#define ON_WM_DROPFILES() KR_ON_MSG(WM_DROPFILES, t_->OnDropFiles((HDROP)c_.wParam))
#define ON_WM_QUERYDRAGICON() KR_ON_MSG(WM_QUERYDRAGICON, c_.lResult = (LRESULT)t_->OnQueryDragIcon())
#define ON_WM_GETDLGCODE() KR_ON_MSG(WM_GETDLGCODE, c_.lResult = (LRESULT)t_->OnGetDlgCode())

// LRESULT memberFxn(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn) KR_ON_MSG(message, c_.lResult = t_->memberFxn(c_.wParam, c_.lParam))
// A registered message gets its number at run time, so the entry stores the address of the
// variable and leaves the message field 0. nMessageVariable must therefore be a variable with a
// lasting address, such as AFX_WM_CHANGE_ACTIVE_TAB, and not a constant.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    {0, 0, 0, 0, &(nMessageVariable), [](CCmdTarget* p_, AFX_MSGCALL& c_) { c_.lResult = static_cast<ThisClass*>(p_)->memberFxn(c_.wParam, c_.lParam); }},

// void memberFxn(NMHDR*, LRESULT*)
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr, [](CCmdTarget* p_, AFX_MSGCALL& c_) { static_cast<ThisClass*>(p_)->memberFxn((NMHDR*)c_.pExtra, &c_.lResult); }},
// Both ends of the id range belong to it, as ON_NOTIFY shows by giving the same id twice for a
// single control. The handler receives the id as an extra first argument, because it cannot
// otherwise tell which control of the range is meant without reading the header.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr, [](CCmdTarget* p_, AFX_MSGCALL& c_) { static_cast<ThisClass*>(p_)->memberFxn(c_.nID, (NMHDR*)c_.pExtra, &c_.lResult); }},
// The handler returns BOOL and the value becomes c_.bHandled, so it can look at a notification and
// still decline it. It also receives the id first, unlike a plain ON_NOTIFY handler.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr, [](CCmdTarget* p_, AFX_MSGCALL& c_) { c_.bHandled = static_cast<ThisClass*>(p_)->memberFxn(c_.nID, (NMHDR*)c_.pExtra, &c_.lResult); }},

// BN_CLICKED is 0, the same code a menu command carries. A menu item that shares the button's id
// therefore runs the same handler.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
// Also arrives when the program itself sets the text of a single-line edit, for example through
// SetWindowText. A handler that writes to its own edit needs a guard against being called again.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// Comes before the changed text is drawn, while EN_CHANGE comes after it. It is the place for
// adjusting the control's size to its text.
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
// Sent for the user's choice and not for SetCurSel. The edit field may still show the old text at
// this moment, so take the new value from GetCurSel and GetLBText.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
// A list box sends this and LBN_DBLCLK only when it has the LBS_NOTIFY style. A selection changed
// by SetCurSel sends nothing.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
// A static control reports clicks only when it has the SS_NOTIFY style; without it this entry and
// the double-click one never fire.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// Reflected to the control that sent them.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(wNotifyCode), 0, 0, nullptr, [](CCmdTarget* p_, AFX_MSGCALL& c_) { static_cast<ThisClass*>(p_)->memberFxn((NMHDR*)c_.pExtra, &c_.lResult); }},
// The control's handler decides: its return value becomes c_.bHandled, and with FALSE the parent
// still gets its chance. The plain form has no way to decline.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(wNotifyCode), 0, 0, nullptr, [](CCmdTarget* p_, AFX_MSGCALL& c_) { c_.bHandled = static_cast<ThisClass*>(p_)->memberFxn((NMHDR*)c_.pExtra, &c_.lResult); }},
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0, nullptr, [](CCmdTarget* p_, AFX_MSGCALL&) { static_cast<ThisClass*>(p_)->memberFxn(); }},
// Like the plain form, but the handler returns BOOL. Use it when the parent must also hear of a
// notification such as EN_CHANGE.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0, nullptr, [](CCmdTarget* p_, AFX_MSGCALL& c_) { c_.bHandled = static_cast<ThisClass*>(p_)->memberFxn(); }},
#define ON_EN_CHANGE_REFLECT(memberFxn) ON_CONTROL_REFLECT(EN_CHANGE, memberFxn)
#define ON_BN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(BN_CLICKED, memberFxn)
// HBRUSH CtlColor(CDC*, UINT nCtlColor); a null brush lets the parent decide.
#define ON_WM_CTLCOLOR_REFLECT() \
    {WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, nullptr, [](CCmdTarget* p_, AFX_MSGCALL& c_) { c_.lResult = (LRESULT)static_cast<ThisClass*>(p_)->CtlColor(CDC::FromHandle((HDC)c_.wParam), c_.message - WM_CTLCOLORMSGBOX); }},
// Calls MeasureItem with the structure from lParam and marks the message processed. Windows asks
// for the measure while the control is being created, so a control whose object is attached only
// afterwards misses it.
#define ON_WM_MEASUREITEM_REFLECT() \
    {WM_REFLECT_BASE + WM_MEASUREITEM, 0, 0, 0, nullptr, [](CCmdTarget* p_, AFX_MSGCALL& c_) { static_cast<ThisClass*>(p_)->MeasureItem((LPMEASUREITEMSTRUCT)c_.lParam); c_.lResult = TRUE; }},
#define ON_WM_DRAWITEM_REFLECT() \
    {WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0, nullptr, [](CCmdTarget* p_, AFX_MSGCALL& c_) { static_cast<ThisClass*>(p_)->DrawItem((LPDRAWITEMSTRUCT)c_.lParam); c_.lResult = TRUE; }},

// ---------------------------------------------------------------------------------------------
// Control classes (thin wrappers; owner-drawn ones get DrawItem/MeasureItem by reflection)
// ---------------------------------------------------------------------------------------------
#define KR_CONTROL_CREATE(cls)                                                                   \
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {                   \
        return CWnd::Create(cls, nullptr, dwStyle, rect, pParentWnd, nID);                       \
    }

class KRAFX_API CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    // The default id 0xffff is for labels nobody looks up. Give a distinct id to any label reached
    // through GetDlgItem or sending notifications.
    BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff) {
        return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
    }
    // Returns the bitmap shown before, which the caller has to delete if it owned it. The control
    // needs the SS_BITMAP style to show an image.
    HBITMAP SetBitmap(HBITMAP h) { return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)h); }
    HBITMAP GetBitmap() const { return (HBITMAP)::SendMessageA(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0); }
    // Hides CWnd::SetIcon(HICON, BOOL), which sets a window's caption icon. This one changes the
    // picture of a static control that has the SS_ICON style.
    HICON SetIcon(HICON h) { return (HICON)SendMessage(STM_SETICON, (WPARAM)h, 0); }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class KRAFX_API CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
        return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
    }
    int GetCheck() const { return (int)::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0); }
    void SetCheck(int n) { SendMessage(BM_SETCHECK, n, 0); }
    UINT GetState() const { return (UINT)::SendMessageA(m_hWnd, BM_GETSTATE, 0, 0); }
    void SetState(BOOL b) { SendMessage(BM_SETSTATE, b, 0); }
    // The class-specific BS_ bits sit in the low word of the window style and the general WS_ bits
    // in the high word, hence the mask. The button type is only part of that low word, so apply
    // BS_TYPEMASK before comparing with BS_AUTOCHECKBOX or the like.
    UINT GetButtonStyle() const { return (UINT)GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT n, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, n, bRedraw); }
    HBITMAP SetBitmap(HBITMAP h) { return (HBITMAP)SendMessage(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)h); }
    HBITMAP GetBitmap() const { return (HBITMAP)::SendMessageA(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0); }
    HICON SetIcon(HICON h) { return (HICON)SendMessage(BM_SETIMAGE, IMAGE_ICON, (LPARAM)h); }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class KRAFX_API CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    // Expands to a complete member function, so no semicolon follows. The Create it defines passes
    // no window text; set the text afterwards with SetWindowText.
    KR_CONTROL_CREATE("EDIT")
    void SetSel(int nStart, int nEnd, BOOL bNoScroll = FALSE) {
        // 0 and -1 select the whole text, and a start of -1 removes the selection. The caret ends
        // up at the end of the range.
        SendMessage(EM_SETSEL, nStart, nEnd);
        // EM_SETSEL moves the selection without scrolling, so the caret may lie outside the view.
        // Pass bNoScroll as TRUE to leave the view where it is.
        if (!bNoScroll) SendMessage(EM_SCROLLCARET, 0, 0);
    }
    // Uses the two output pointers rather than the packed return value, which has only 16 bits per
    // position. s equals e when nothing is selected, and both then give the caret position.
    void GetSel(int& s, int& e) const { ::SendMessageA(m_hWnd, EM_GETSEL, (WPARAM)&s, (LPARAM)&e); }
    // With nothing selected the text is inserted at the caret. With bCanUndo FALSE the user cannot
    // take the replacement back.
    void ReplaceSel(LPCSTR s, BOOL bCanUndo = FALSE) { SendMessage(EM_REPLACESEL, bCanUndo, (LPARAM)s); }
    void SetLimitText(UINT n) { SendMessage(EM_LIMITTEXT, n, 0); }
    UINT GetLimitText() const { return (UINT)::SendMessageA(m_hWnd, EM_GETLIMITTEXT, 0, 0); }
    char GetPasswordChar() const { return (char)::SendMessageA(m_hWnd, EM_GETPASSWORDCHAR, 0, 0); }
    // The default 0 does not forbid input but lifts the limit to the largest the control supports.
    // The limit applies to typed and pasted text, not to text set by the program.
    void LimitText(int n = 0) { SendMessage(EM_LIMITTEXT, n, 0); }
    BOOL SetReadOnly(BOOL b = TRUE) { return (BOOL)SendMessage(EM_SETREADONLY, b, 0); }
    // The cast to BYTE stops sign extension: a character such as 0x95 would otherwise arrive as a
    // huge negative value. Character 0 shows the text in clear again; invalidate the control so
    // that the change is drawn.
    void SetPasswordChar(char ch) { SendMessage(EM_SETPASSWORDCHAR, (BYTE)ch, 0); }
    int GetLineCount() const { return (int)::SendMessageA(m_hWnd, EM_GETLINECOUNT, 0, 0); }
    // Deletes only the selected text and does not copy it to the clipboard. To empty the control,
    // set an empty window text.
    void Clear() { SendMessage(WM_CLEAR, 0, 0); }
    void Copy() { SendMessage(WM_COPY, 0, 0); }
    void Cut() { SendMessage(WM_CUT, 0, 0); }
    void Paste() { SendMessage(WM_PASTE, 0, 0); }
    BOOL Undo() { return (BOOL)SendMessage(EM_UNDO, 0, 0); }
    void SetMargins(UINT l, UINT r) { SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(l, r)); }
};

class KRAFX_API CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    KR_CONTROL_CREATE("LISTBOX")
    int GetCount() const { return (int)::SendMessageA(m_hWnd, LB_GETCOUNT, 0, 0); }
    int GetCurSel() const { return (int)::SendMessageA(m_hWnd, LB_GETCURSEL, 0, 0); }
    int SetCurSel(int n) { return (int)SendMessage(LB_SETCURSEL, n, 0); }
    // In a sorted list the new row may land anywhere, so use the returned index for a following
    // SetItemData. InsertString puts the row at the given place even in a sorted list. Negative
    // results are errors.
    int AddString(LPCSTR s) { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)s); }
    int InsertString(int i, LPCSTR s) { return (int)SendMessage(LB_INSERTSTRING, i, (LPARAM)s); }
    // Returns the number of rows left. The rows after the deleted one move up by one index, so a
    // loop that deletes several should run from the last to the first.
    int DeleteString(UINT i) { return (int)SendMessage(LB_DELETESTRING, i, 0); }
    void ResetContent() { SendMessage(LB_RESETCONTENT, 0, 0); }
    void GetText(int i, CString& s) const;
    int GetTextLen(int i) const { return (int)::SendMessageA(m_hWnd, LB_GETTEXTLEN, i, 0); }
    DWORD_PTR GetItemData(int i) const { return (DWORD_PTR)::SendMessageA(m_hWnd, LB_GETITEMDATA, i, 0); }
    int SetItemData(int i, DWORD_PTR d) { return (int)SendMessage(LB_SETITEMDATA, i, (LPARAM)d); }
    int SetItemHeight(int i, UINT h) { return (int)SendMessage(LB_SETITEMHEIGHT, i, MAKELONG(h, 0)); }
    // Matches the beginning of a row, ignoring case. The search starts after row start and wraps
    // round to the top; -1 searches the whole list from its first row.
    int FindString(int start, LPCSTR s) const { return (int)::SendMessageA(m_hWnd, LB_FINDSTRING, start, (LPARAM)s); }
    int GetSel(int i) const { return (int)::SendMessageA(m_hWnd, LB_GETSEL, i, 0); }
    // For multiple-selection lists only; other lists use SetCurSel. The message takes the state
    // first and the index second, the reverse of this method's order. Index -1 applies the state
    // to all rows.
    int SetSel(int i, BOOL b = TRUE) { return (int)SendMessage(LB_SETSEL, b, i); }
    int GetTopIndex() const { return (int)::SendMessageA(m_hWnd, LB_GETTOPINDEX, 0, 0); }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class KRAFX_API CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    KR_CONTROL_CREATE("COMBOBOX")
    int GetCount() const { return (int)::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0); }
    int GetCurSel() const { return (int)::SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0); }
    // -1 clears the selection and the edit field. The parent gets no CBN_SELCHANGE, so call
    // whatever depends on the choice yourself.
    int SetCurSel(int n) { return (int)SendMessage(CB_SETCURSEL, n, 0); }
    int AddString(LPCSTR s) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)s); }
    int InsertString(int i, LPCSTR s) { return (int)SendMessage(CB_INSERTSTRING, i, (LPARAM)s); }
    int DeleteString(UINT i) { return (int)SendMessage(CB_DELETESTRING, i, 0); }
    void ResetContent() { SendMessage(CB_RESETCONTENT, 0, 0); }
    void GetLBText(int i, CString& s) const;
    int GetLBTextLen(int i) const { return (int)::SendMessageA(m_hWnd, CB_GETLBTEXTLEN, i, 0); }
    DWORD_PTR GetItemData(int i) const { return (DWORD_PTR)::SendMessageA(m_hWnd, CB_GETITEMDATA, i, 0); }
    int SetItemData(int i, DWORD_PTR d) { return (int)SendMessage(CB_SETITEMDATA, i, (LPARAM)d); }
    int FindString(int start, LPCSTR s) const { return (int)::SendMessageA(m_hWnd, CB_FINDSTRING, start, (LPARAM)s); }
    // Compares the whole string, ignoring case, where FindString accepts a row that merely begins
    // with s. With rows "10" and "1", searching for "1" finds the second row here but the first
    // one with FindString.
    int FindStringExact(int start, LPCSTR s) const { return (int)::SendMessageA(m_hWnd, CB_FINDSTRINGEXACT, start, (LPARAM)s); }
    int SelectString(int start, LPCSTR s) { return (int)SendMessage(CB_SELECTSTRING, start, (LPARAM)s); }
    void ShowDropDown(BOOL b = TRUE) { SendMessage(CB_SHOWDROPDOWN, b, 0); }
    BOOL GetDroppedState() const { return (BOOL)::SendMessageA(m_hWnd, CB_GETDROPPEDSTATE, 0, 0); }
    int SetDroppedWidth(UINT w) { return (int)SendMessage(CB_SETDROPPEDWIDTH, w, 0); }
    // Index -1 sets the height of the selection field instead of a list row. Otherwise the index
    // must be 0 unless the rows have variable heights.
    int SetItemHeight(int i, UINT h) { return (int)SendMessage(CB_SETITEMHEIGHT, i, h); }
    // FALSE only for a list without an edit field.
    BOOL LimitText(int n) { return SendMessage(CB_LIMITTEXT, n, 0) != CB_ERR; }
    // Both positions are packed into 16 bits each. 0 and -1 select the whole text; a start of -1
    // removes the selection.
    void SetEditSel(int s, int e) { SendMessage(CB_SETEDITSEL, 0, MAKELONG(s, e)); }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// The scroll methods here leave out the nBar parameter and hide those of CWnd. SB_CTL tells Win32
// that the handle is the scroll bar itself and not a window with bars at its edges.
class KRAFX_API CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    KR_CONTROL_CREATE("SCROLLBAR")
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    int SetScrollPos(int n, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, n, bRedraw); }
    void SetScrollRange(int a, int b, BOOL bRedraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, a, b, bRedraw); }
    BOOL SetScrollInfo(LPSCROLLINFO p, BOOL bRedraw = TRUE) { ::SetScrollInfo(m_hWnd, SB_CTL, p, bRedraw); return TRUE; }
    BOOL GetScrollInfo(LPSCROLLINFO p, UINT nMask = SIF_ALL) { p->cbSize = sizeof(*p); p->fMask = nMask; return ::GetScrollInfo(m_hWnd, SB_CTL, p); }
};

class KRAFX_API CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    KR_CONTROL_CREATE(WC_HEADERA)
    int GetItemCount() const { return Header_GetItemCount(m_hWnd); }
    BOOL GetItem(int i, HDITEMA* p) const { return (BOOL)::SendMessageA(m_hWnd, HDM_GETITEMA, i, (LPARAM)p); }
    BOOL SetItem(int i, HDITEMA* p) { return (BOOL)SendMessage(HDM_SETITEMA, i, (LPARAM)p); }
    BOOL GetItemRect(int i, LPRECT r) const { return Header_GetItemRect(m_hWnd, i, r); }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class KRAFX_API CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    KR_CONTROL_CREATE(WC_LISTVIEWA)
    int GetItemCount() const { return (int)::SendMessageA(m_hWnd, LVM_GETITEMCOUNT, 0, 0); }
    BOOL SetItemCount(int n) { return (BOOL)SendMessage(LVM_SETITEMCOUNT, n, 0); }
    // Meant for lists whose rows the program supplies on request (LVS_OWNERDATA). The default flag
    // repaints only if affected rows are in view; for an ordinary list the count merely reserves
    // memory and adds no rows.
    BOOL SetItemCountEx(int n, DWORD flags = LVSICF_NOINVALIDATEALL) { return (BOOL)SendMessage(LVM_SETITEMCOUNT, n, flags); }
    int InsertColumn(int i, LPCSTR heading, int fmt = LVCFMT_LEFT, int width = -1, int sub = -1);
    BOOL DeleteColumn(int i) { return (BOOL)SendMessage(LVM_DELETECOLUMN, i, 0); }
    int GetColumnWidth(int i) const { return (int)::SendMessageA(m_hWnd, LVM_GETCOLUMNWIDTH, i, 0); }
    // Besides pixels, w may be LVSCW_AUTOSIZE (-1), to fit the rows, or LVSCW_AUTOSIZE_USEHEADER
    // (-2), to fit the heading too.
    BOOL SetColumnWidth(int i, int w) { return (BOOL)SendMessage(LVM_SETCOLUMNWIDTH, i, MAKELPARAM(w, 0)); }
    int InsertItem(int i, LPCSTR text, int image = -1);
    int InsertColumn(int i, const LVCOLUMNA* p) { return (int)SendMessage(LVM_INSERTCOLUMNA, i, (LPARAM)p); }
    BOOL GetColumn(int i, LVCOLUMNA* p) const { return (BOOL)::SendMessageA(m_hWnd, LVM_GETCOLUMNA, i, (LPARAM)p); }
    BOOL SetColumn(int i, const LVCOLUMNA* p) { return (BOOL)SendMessage(LVM_SETCOLUMNA, i, (LPARAM)p); }
    int InsertItem(LVITEMA* p) { return (int)SendMessage(LVM_INSERTITEMA, 0, (LPARAM)p); }
    int InsertItem(UINT mask, int i, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM lParam);
    BOOL GetItem(LVITEMA* p) const { return (BOOL)::SendMessageA(m_hWnd, LVM_GETITEMA, 0, (LPARAM)p); }
    BOOL SetItem(const LVITEMA* p) { return (BOOL)SendMessage(LVM_SETITEMA, 0, (LPARAM)p); }
    int GetItemText(int i, int sub, LPSTR buf, int n) const;
    BOOL SetItemText(int i, int sub, LPCSTR text);
    CString GetItemText(int i, int sub) const;
    BOOL SetItemData(int i, DWORD_PTR d);
    DWORD_PTR GetItemData(int i) const;
    BOOL DeleteItem(int i) { return (BOOL)SendMessage(LVM_DELETEITEM, i, 0); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(LVM_DELETEALLITEMS, 0, 0); }
    // The mask sent in wParam is 0, which means that s replaces the whole set. To add one style,
    // combine it with GetExtendedStyle first, or styles set earlier are lost.
    DWORD SetExtendedStyle(DWORD s) { return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, s); }
    DWORD GetExtendedStyle() const { return (DWORD)::SendMessageA(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0); }
    // The cast relies on CHeaderCtrl adding no data to CWnd, since FromHandle may return a plain
    // temporary wrapper. A data member added to CHeaderCtrl could not be reached through this
    // pointer.
    CHeaderCtrl* GetHeaderCtrl() const { return (CHeaderCtrl*)CWnd::FromHandle(ListView_GetHeader(m_hWnd)); }
    // The search begins after row i, which is itself left out; -1 starts before the first row.
    // Returns -1 when no further row has the wanted state.
    int GetNextItem(int i, int flags) const { return (int)::SendMessageA(m_hWnd, LVM_GETNEXTITEM, i, MAKELPARAM(flags, 0)); }
    UINT GetItemState(int i, UINT mask) const { return (UINT)::SendMessageA(m_hWnd, LVM_GETITEMSTATE, i, mask); }
    BOOL SetItemState(int i, UINT state, UINT mask);
    BOOL SetItemState(int i, LVITEMA* p) { return (BOOL)SendMessage(LVM_SETITEMSTATE, i, (LPARAM)p); }
    // Check boxes (LVS_EX_CHECKBOXES): state image 1 unchecked, 2 checked.
    BOOL GetCheck(int i) const { return ((GetItemState(i, LVIS_STATEIMAGEMASK) >> 12) - 1) > 0; }
    // State image 2 stands for checked and 1 for unchecked. The macro moves that number into bits
    // 12 to 15, so checked is 0x2000, and the mask keeps selection and focus as they are.
    BOOL SetCheck(int i, BOOL bCheck = TRUE) { return SetItemState(i, INDEXTOSTATEIMAGEMASK(bCheck ? 2 : 1), LVIS_STATEIMAGEMASK); }
    // Selected rows in index order: POSITION is the row index + 1, null after the last one.
    POSITION GetFirstSelectedItemPosition() const { return (POSITION)(INT_PTR)(GetNextItem(-1, LVNI_SELECTED) + 1); }
    // Returns the row pos stands for and moves pos on. With rows 2 and 5 selected, the first
    // position is 3; the calls return 2 (pos becomes 6) and then 5 (pos becomes null). Check pos
    // before each call, because a null one yields -1.
    int GetNextSelectedItem(POSITION& pos) const {
        int i = (int)(INT_PTR)pos - 1;
        // When no selected row is left, GetNextItem gives -1 and the + 1 turns it into null, which
        // ends the caller's loop. The lookup uses current indices, so deleting rows inside the
        // loop makes it skip some.
        pos = (POSITION)(INT_PTR)(GetNextItem(i, LVNI_SELECTED) + 1);
        return i;
    }
    int SetSelectionMark(int i) { return (int)SendMessage(LVM_SETSELECTIONMARK, 0, i); }
    BOOL Scroll(CSize size) { return (BOOL)SendMessage(LVM_SCROLL, size.cx, size.cy); }
    // The callback receives the data values (lParam) of two rows, not their indices, with data as
    // its third argument. Each row therefore needs item data that leads to what is being compared.
    BOOL SortItems(PFNLVCOMPARE pfn, DWORD_PTR data) { return (BOOL)SendMessage(LVM_SORTITEMS, data, (LPARAM)pfn); }
    COLORREF GetBkColor() const { return (COLORREF)::SendMessageA(m_hWnd, LVM_GETBKCOLOR, 0, 0); }
    COLORREF GetTextColor() const { return (COLORREF)::SendMessageA(m_hWnd, LVM_GETTEXTCOLOR, 0, 0); }
    COLORREF GetTextBkColor() const { return (COLORREF)::SendMessageA(m_hWnd, LVM_GETTEXTBKCOLOR, 0, 0); }
    HIMAGELIST GetImageList(int type) const { return (HIMAGELIST)::SendMessageA(m_hWnd, LVM_GETIMAGELIST, type, 0); }
    BOOL Update(int i) { return (BOOL)SendMessage(LVM_UPDATE, i, 0); }
    int GetSelectionMark() const { return (int)::SendMessageA(m_hWnd, LVM_GETSELECTIONMARK, 0, 0); }
    UINT GetSelectedCount() const { return (UINT)::SendMessageA(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0); }
    BOOL EnsureVisible(int i, BOOL partial) { return (BOOL)SendMessage(LVM_ENSUREVISIBLE, i, partial); }
    BOOL GetItemRect(int i, LPRECT r, UINT code) const { return ListView_GetItemRect(m_hWnd, i, r, code); }
    // For column 0, LVIR_BOUNDS gives the whole row and not only the first cell. Use LVIR_LABEL or
    // the column width when just that cell is wanted.
    BOOL GetSubItemRect(int i, int sub, int area, CRect& r) const { return ListView_GetSubItemRect(m_hWnd, i, sub, area, &r); }
    int GetTopIndex() const { return (int)::SendMessageA(m_hWnd, LVM_GETTOPINDEX, 0, 0); }
    // Counts only rows that fit completely. The last visible row, which may be partly cut off, can
    // therefore be GetTopIndex() + GetCountPerPage().
    int GetCountPerPage() const { return (int)::SendMessageA(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0); }
    // Only marks the rows from first to last for repainting; they are drawn with the next
    // WM_PAINT, or at once if UpdateWindow follows.
    BOOL RedrawItems(int first, int last) { return (BOOL)SendMessage(LVM_REDRAWITEMS, first, last); }
    COLORREF SetBkColor(COLORREF c) { return (COLORREF)SendMessage(LVM_SETBKCOLOR, 0, c); }
    BOOL SetTextColor(COLORREF c) { return (BOOL)SendMessage(LVM_SETTEXTCOLOR, 0, c); }
    BOOL SetTextBkColor(COLORREF c) { return (BOOL)SendMessage(LVM_SETTEXTBKCOLOR, 0, c); }
    HIMAGELIST SetImageList(CImageList* p, int type);  // returns the previous list's handle
    int HitTest(LVHITTESTINFO* p) const { return (int)::SendMessageA(m_hWnd, LVM_HITTEST, 0, (LPARAM)p); }
    // Takes a client point, so convert the cursor position with ScreenToClient first. The flags
    // are worth asking for even when the result is -1, since they say on which side of the rows
    // the point lies.
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const {
        LVHITTESTINFO h = {};
        h.pt = pt;
        int i = HitTest(&h);
        if (pFlags) *pFlags = h.flags;
        return i;
    }
    // Unlike HitTest it also fills in iSubItem, so it identifies the cell in report view. A hit
    // outside the rows gives -1.
    int SubItemHitTest(LVHITTESTINFO* p) { return (int)SendMessage(LVM_SUBITEMHITTEST, 0, (LPARAM)p); }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class KRAFX_API CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    KR_CONTROL_CREATE(WC_TABCONTROLA)
    LONG InsertItem(int i, LPCSTR text);
    LONG InsertItem(int i, LPCSTR text, int image);
    LONG InsertItem(int i, TCITEMA* p) { return (LONG)SendMessage(TCM_INSERTITEMA, i, (LPARAM)p); }
    BOOL GetItem(int i, TCITEMA* p) const { return (BOOL)::SendMessageA(m_hWnd, TCM_GETITEMA, i, (LPARAM)p); }
    BOOL SetItem(int i, TCITEMA* p) { return (BOOL)SendMessage(TCM_SETITEMA, i, (LPARAM)p); }
    BOOL DeleteItem(int i) { return TabCtrl_DeleteItem(m_hWnd, i); }
    // Unless the control has the TCS_BUTTONS style, this also selects the tab and notifies the
    // parent, which SetCurSel does not do.
    void SetCurFocus(int i) { TabCtrl_SetCurFocus(m_hWnd, i); }
    int GetCurFocus() const { return TabCtrl_GetCurFocus(m_hWnd); }
    int GetRowCount() const { return TabCtrl_GetRowCount(m_hWnd); }
    int HitTest(TCHITTESTINFO* p) const { return TabCtrl_HitTest(m_hWnd, p); }
    // The control answers with the previous size packed into one value, width in the low word and
    // height in the high word; it is unpacked into a CSize here. The width counts only for tabs of
    // fixed width.
    CSize SetItemSize(CSize s) { DWORD r = (DWORD)SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(s.cx, s.cy)); return CSize(LOWORD(r), HIWORD(r)); }
    // Returns the handle of the previous list. The control does not destroy its image lists, so
    // whoever created one still has to release it. A null p removes the images.
    HIMAGELIST SetImageList(CImageList* p) { return TabCtrl_SetImageList(m_hWnd, p ? p->m_hImageList : nullptr); }
    int GetItemCount() const { return TabCtrl_GetItemCount(m_hWnd); }
    int GetCurSel() const { return TabCtrl_GetCurSel(m_hWnd); }
    // Returns the previously selected tab, or -1. The parent receives no TCN_SELCHANGE, so the
    // caller has to switch the visible page itself.
    int SetCurSel(int n) { return TabCtrl_SetCurSel(m_hWnd, n); }
    BOOL DeleteAllItems() { return TabCtrl_DeleteAllItems(m_hWnd); }
    BOOL GetItemRect(int i, LPRECT r) const { return TabCtrl_GetItemRect(m_hWnd, i, r); }
    // With larger FALSE a window rectangle shrinks to the area left for a page; with TRUE a page
    // area grows to the window rectangle it needs. The rectangle is changed in place.
    void AdjustRect(BOOL larger, LPRECT r) { TabCtrl_AdjustRect(m_hWnd, larger, r); }
};

class KRAFX_API CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    KR_CONTROL_CREATE(UPDOWN_CLASSA)
    void SetRange32(int lo, int hi) { SendMessage(UDM_SETRANGE32, lo, hi); }
    // The message wants the upper limit in the low word, hence hi before lo. The limits are
    // 16-bit; use SetRange32 for larger ones. If lo is greater than hi, the up arrow decreases the
    // value.
    void SetRange(short lo, short hi) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(hi, lo)); }
    int SetPos32(int n) { return (int)SendMessage(UDM_SETPOS32, 0, n); }
    // When the control has a buddy, the position is read from the buddy's text. *err becomes
    // nonzero if that fails, for instance because the text is not a number, so pass err when the
    // user can type there.
    int GetPos32(BOOL* err = nullptr) const { return (int)::SendMessageA(m_hWnd, UDM_GETPOS32, 0, (LPARAM)err); }
    CWnd* SetBuddy(CWnd* p) { return CWnd::FromHandle((HWND)SendMessage(UDM_SETBUDDY, (WPARAM)AfxHwnd(p), 0)); }
    CWnd* GetBuddy() const { return CWnd::FromHandle((HWND)::SendMessageA(m_hWnd, UDM_GETBUDDY, 0, 0)); }
    // The whole 32-bit position (kept inside the range by the control).
    int SetPos(int n) { return SetPos32(n); }
    int GetPos() const { return GetPos32(); }
    void GetRange32(int& lo, int& hi) const { ::SendMessageA(m_hWnd, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi); }
    int SetBase(int n) { return (int)SendMessage(UDM_SETBASE, n, 0); }
    BOOL SetAccel(int n, UDACCEL* p) { return (BOOL)SendMessage(UDM_SETACCEL, n, (LPARAM)p); }
};

class KRAFX_API CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    KR_CONTROL_CREATE(PROGRESS_CLASSA)
    void SetRange32(int lo, int hi) { SendMessage(PBM_SETRANGE32, lo, hi); }
    // A value outside the range is moved to the nearer limit. Returns the previous position, not
    // the new one.
    int SetPos(int n) { return (int)SendMessage(PBM_SETPOS, n, 0); }
    int GetPos() const { return (int)::SendMessageA(m_hWnd, PBM_GETPOS, 0, 0); }
};

class KRAFX_API CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    KR_CONTROL_CREATE(TRACKBAR_CLASSA)
    void SetRange(int lo, int hi, BOOL bRedraw = FALSE) { SendMessage(TBM_SETRANGEMIN, FALSE, lo); SendMessage(TBM_SETRANGEMAX, bRedraw, hi); }
    int GetPos() const { return (int)::SendMessageA(m_hWnd, TBM_GETPOS, 0, 0); }
    // TRUE asks for the thumb to be redrawn at its new place. The parent is not notified, so
    // anything that follows the slider must be updated by the caller.
    void SetPos(int n) { SendMessage(TBM_SETPOS, TRUE, n); }
    int GetRangeMin() const { return (int)::SendMessageA(m_hWnd, TBM_GETRANGEMIN, 0, 0); }
    int GetRangeMax() const { return (int)::SendMessageA(m_hWnd, TBM_GETRANGEMAX, 0, 0); }
    void GetRange(int& lo, int& hi) const { lo = GetRangeMin(); hi = GetRangeMax(); }
    // Has an effect only when the control was created with TBS_AUTOTICKS. Without that style,
    // place the marks one by one with SetTic.
    void SetTicFreq(int n) { SendMessage(TBM_SETTICFREQ, n, 0); }
    int GetNumTics() const { return (int)::SendMessageA(m_hWnd, TBM_GETNUMTICS, 0, 0); }
    BOOL SetTic(int n) { return (BOOL)SendMessage(TBM_SETTIC, 0, n); }
    void ClearTics(BOOL bRedraw = FALSE) { SendMessage(TBM_CLEARTICS, bRedraw, 0); }
    int SetPageSize(int n) { return (int)SendMessage(TBM_SETPAGESIZE, 0, n); }
    int SetLineSize(int n) { return (int)SendMessage(TBM_SETLINESIZE, 0, n); }
};

// The SysLink class exists only in version 6 of the common controls, so creation fails in a
// program whose manifest does not ask for that version.
class KRAFX_API CLinkCtrl : public CWnd {
    DECLARE_DYNAMIC(CLinkCtrl)
public:
    BOOL Create(LPCSTR lpszLinkMarkup, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
        return CWnd::Create("SysLink", lpszLinkMarkup, dwStyle, rect, pParentWnd, nID);
    }
    // The caller sets the mask with LIF_ITEMINDEX and the link's index in p, plus the flags of the
    // members wanted. The strings in LITEM are wide characters even though the rest of this class
    // uses ANSI text.
    BOOL GetItem(LITEM* p) const { return (BOOL)::SendMessageA(m_hWnd, LM_GETITEM, 0, (LPARAM)p); }
    int GetIdealHeight() const { return (int)::SendMessageA(m_hWnd, LM_GETIDEALHEIGHT, 0, 0); }
};

class KRAFX_API CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // A tool is known by the pair of window and nIDTool. UpdateTipText, DelTool, GetText and
    // SetToolRect need the same pair, so several areas of one window must have different ids.
    BOOL AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRect = nullptr, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void Activate(BOOL b) { SendMessage(TTM_ACTIVATE, b, 0); }
    // Needed for tools that were not added with TTF_SUBCLASS, because the tip otherwise never sees
    // the mouse. The place for it is the owner's PreTranslateMessage, before the message is
    // dispatched.
    void RelayEvent(LPMSG p) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)p); }
    // Setting a width is also what enables several lines: until then the tip shows its text on one
    // line and ignores line breaks. -1 goes back to a single line.
    int SetMaxTipWidth(int w) { return (int)SendMessage(TTM_SETMAXTIPWIDTH, 0, w); }
    int GetToolCount() const { return (int)::SendMessageA(m_hWnd, TTM_GETTOOLCOUNT, 0, 0); }
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void GetText(CString& s, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT r);
    // TTDT_AUTOMATIC derives all three times from one value: the delay before showing is ms, the
    // display time ten times that, and the delay between tools a fifth. 500 gives 500, 5000 and
    // 100 milliseconds.
    void SetDelayTime(UINT ms) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, ms); }
    void Pop() { SendMessage(TTM_POP, 0, 0); }
};

class KRAFX_API CDateTimeCtrl : public CWnd {
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    KR_CONTROL_CREATE(DATETIMEPICK_CLASSA)
    DWORD GetTime(LPSYSTEMTIME p) const { return DateTime_GetSystemtime(m_hWnd, p); }
    // Null: no date (DTS_SHOWNONE).
    BOOL SetTime(const SYSTEMTIME* p) {
        // A placeholder for the no-date case: with GDT_NONE the control does not use the contents,
        // but the expression below still needs an address of the right type.
        SYSTEMTIME none = {};
        // The message interface has no const form, hence the cast; the control only reads the
        // structure. GDT_NONE is accepted only by a control with the DTS_SHOWNONE style, otherwise
        // the call returns FALSE.
        return DateTime_SetSystemtime(m_hWnd, p ? GDT_VALID : GDT_NONE, const_cast<SYSTEMTIME*>(p ? p : &none));
    }
    // Fixed text inside the format goes between single quotes, so that its letters are not read as
    // date fields. A null f restores the format given by the control's style.
    BOOL SetFormat(LPCSTR f) { return (BOOL)SendMessage(DTM_SETFORMATA, 0, (LPARAM)f); }
    BOOL SetRange(const SYSTEMTIME* pMin, const SYSTEMTIME* pMax);
};

class KRAFX_API CIPAddressCtrl : public CWnd {
    DECLARE_DYNAMIC(CIPAddressCtrl)
public:
    KR_CONTROL_CREATE(WC_IPADDRESSA)
    int GetAddress(DWORD& dw) { return (int)SendMessage(IPM_GETADDRESS, 0, (LPARAM)&dw); }
    // The first field is in the highest byte: fields 1, 2, 3, 4 make 0x01020304. This is host
    // order, so convert it with htonl before giving it to a socket structure.
    void SetAddress(DWORD dw) { SendMessage(IPM_SETADDRESS, 0, dw); }
    void ClearAddress() { SendMessage(IPM_CLEARADDRESS, 0, 0); }
    // The number of fields that are not blank.
    int GetAddress(BYTE& b0, BYTE& b1, BYTE& b2, BYTE& b3) {
        DWORD dw = 0;
        int n = GetAddress(dw);
        // Takes the value apart from the highest byte down, so 0x01020304 gives 1, 2, 3, 4. A
        // blank field arrives as 0; the returned count is the only sign that something was left
        // empty.
        b0 = FIRST_IPADDRESS(dw), b1 = SECOND_IPADDRESS(dw), b2 = THIRD_IPADDRESS(dw), b3 = FOURTH_IPADDRESS(dw);
        return n;
    }
    void SetAddress(BYTE b0, BYTE b1, BYTE b2, BYTE b3) { SetAddress((DWORD)MAKEIPADDRESS(b0, b1, b2, b3)); }
    BOOL IsBlank() const { return (BOOL)::SendMessageA(m_hWnd, IPM_ISBLANK, 0, 0); }
    // n counts from 0 to 3. A larger value selects the first blank field, or the first field when
    // none is blank.
    void SetFieldFocus(WORD n) { SendMessage(IPM_SETFOCUS, n, 0); }
};
