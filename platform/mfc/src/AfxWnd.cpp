// CWnd: handle maps, creation and subclassing, message dispatch through the maps, reflection,
// pre-translation, modal loops, window classes, message boxes and the modal answerer.
#include "KrAfx.h"
#include "KrAfxPlace.h"
#include "AfxInternal.h"
#include "KrAfxFault.h"
#include "KrAfxFields.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>
#include <algorithm>

// Ties C++ window objects to Windows handles and carries messages from AfxWndProc through the
// message maps to a handler, or on to the window's former procedure. Creation uses a CBT hook to
// attach the object before the first message; WM_NCDESTROY detaches it and ends in PostNcDestroy,
// which may delete it. The permanent handle map is shared by the process under a lock, while
// temporary wrappers, the current message and the hook belong to a thread. Modal loops,
// pre-translation, first-field focus, screen placement, message boxes and window classes build on
// this.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// Permanent map: every attached CWnd, process-wide.
std::mutex g_wndLock;
// Built on first use, so it is ready even for window objects made during static initialization.
// Hold g_wndLock while using it.
std::unordered_map<HWND, CWnd*>& PermanentMap() {
    static std::unordered_map<HWND, CWnd*> m;
    return m;
}

// lastMsg is the message this thread is handling, which Default and the reflection calls repeat.
// pWndInit is the object waiting for its window to be created, and createDepth counts nested
// creations that share one hook.
struct ThreadWndState {
    std::unordered_map<HWND, CWnd*> tempWnds;
    MSG lastMsg{};
    CWnd* pWndInit = nullptr;
    HHOOK hCbtHook = nullptr;
    int createDepth = 0;
};
ThreadWndState& ThreadWnd() { return AfxThreadState<ThreadWndState>(); }

// The hooks serve the whole process, so one thread may set them while another reads them; hence
// the atomics.
std::atomic<AFX_MODAL_ANSWERER> g_answerer{nullptr};
std::atomic<AFX_MODAL_SHOWN_HOOK> g_shownHook{nullptr};
std::atomic<AFX_WNDPROC_DONE_HOOK> g_wndProcDoneHook{nullptr};

LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && ThreadWnd().pWndInit) {
        CWnd* p = ThreadWnd().pWndInit;
        // Cleared before anything else runs: a window created from PreSubclassWindow, or a child
        // made later in the creation, must not be claimed by this object.
        ThreadWnd().pWndInit = nullptr;
        HWND h = (HWND)wParam;
        p->Attach(h);
        // The window exists but has seen no message yet: the class's last chance to adjust it.
        p->PreSubclassWindow();
        WNDPROC old = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)&AfxWndProc);
        // The class's own procedure becomes the one DefWindowProc calls. AfxWndProc itself is not
        // stored, since it would then call itself without end.
        if (old != &AfxWndProc) p->m_pfnSuper = old;
    }
    return CallNextHookEx(ThreadWnd().hCbtHook, code, wParam, lParam);
}

}  // namespace

// Must be paired with AfxUnhookWindowCreate. A creation inside another one reuses the thread's
// hook and only raises the depth.
void AfxHookWindowCreate(CWnd* pWnd) {
    if (!ThreadWnd().hCbtHook) ThreadWnd().hCbtHook = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
    ++ThreadWnd().createDepth;
    ThreadWnd().pWndInit = pWnd;
}

void AfxUnhookWindowCreate() {
    // If creation failed before the hook ran, the object would still be waiting and would be given
    // the next window made on this thread.
    ThreadWnd().pWndInit = nullptr;
    if (--ThreadWnd().createDepth <= 0) {
        ThreadWnd().createDepth = 0;
        if (ThreadWnd().hCbtHook) UnhookWindowsHookEx(ThreadWnd().hCbtHook);
        ThreadWnd().hCbtHook = nullptr;
    }
}

// Points to the thread's own record, which the next message overwrites; copy it to keep it.
const MSG* AfxGetCurrentMessage() { return &ThreadWnd().lastMsg; }

void AfxDeleteTempWnds() {
    // The map is moved away first, so nothing done while deleting can change the map being walked.
    // Pointers that FromHandle made for this thread are invalid after this call.
    auto temps = std::move(ThreadWnd().tempWnds);
    ThreadWnd().tempWnds.clear();
    for (auto& kv : temps) {
        kv.second->m_hWnd = nullptr;
        delete kv.second;
    }
}

// Each setter returns the hook that was set before, so the caller can put it back; null switches
// the hook off.
AFX_MODAL_ANSWERER AfxSetModalAnswerer(AFX_MODAL_ANSWERER pfn) { return g_answerer.exchange(pfn); }
AFX_MODAL_SHOWN_HOOK AfxSetModalShownHook(AFX_MODAL_SHOWN_HOOK pfn) { return g_shownHook.exchange(pfn); }
AFX_WNDPROC_DONE_HOOK AfxSetWndProcDoneHook(AFX_WNDPROC_DONE_HOOK pfn) { return g_wndProcDoneHook.exchange(pfn); }

// TRUE means the answerer has filled in the result, and the callers then show no box.
BOOL AfxAskModalAnswerer(const AFX_MODAL_REQUEST& req, INT_PTR* pResult) {
    AFX_MODAL_ANSWERER a = g_answerer.load();
    return a && a(&req, pResult);
}
void AfxCallModalShownHook(CWnd* pDlg) {
    if (AFX_MODAL_SHOWN_HOOK h = g_shownHook.load()) h(pDlg);
}

// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr), m_nFlags(0), m_nModalResult(0) {}

// A temporary wrapper only refers to a window, so destroying the wrapper leaves the window alone.
CWnd::~CWnd() {
    if (m_hWnd && !(m_nFlags & WF_TEMPORARY) && FromHandlePermanent(m_hWnd) == this) {
        // A window must not outlive its object: destroy it now (our PostNcDestroy is the base's).
        HWND h = m_hWnd;
        ::DestroyWindow(h);
        // A window that was attached but not subclassed does not report its end through
        // AfxWndProc, so its map entry is removed here.
        if (FromHandlePermanent(h) == this) Detach();
    }
}

HWND CWnd::GetSafeHwnd() const { return this ? m_hWnd : nullptr; }

// The lock covers the lookup alone. The returned pointer stays good only as long as its owner
// keeps the object.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd) return nullptr;
    std::lock_guard<std::mutex> g(g_wndLock);
    auto it = PermanentMap().find(hWnd);
    return it == PermanentMap().end() ? nullptr : it->second;
}

// A handle without a permanent object gets a wrapper cached for this thread. Do not store the
// result: AfxDeleteTempWnds deletes such wrappers.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd)) return p;
    auto it = ThreadWnd().tempWnds.find(hWnd);
    if (it != ThreadWnd().tempWnds.end()) return it->second;
    CWnd* p = new CWnd;
    p->m_hWnd = hWnd;
    p->m_nFlags |= WF_TEMPORARY;
    ThreadWnd().tempWnds[hWnd] = p;
    return p;
}

// Refuses a handle that another object holds; attaching the same object again succeeds. This only
// makes the link, so messages reach the object only once the window procedure is AfxWndProc.
BOOL CWnd::Attach(HWND hWndNew) {
    if (!hWndNew) return FALSE;
    std::lock_guard<std::mutex> g(g_wndLock);
    auto& m = PermanentMap();
    auto it = m.find(hWndNew);
    if (it != m.end() && it->second != this) return FALSE;
    m[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h) {
        std::lock_guard<std::mutex> g(g_wndLock);
        auto& m = PermanentMap();
        auto it = m.find(h);
        // Erases the entry only if it is this object's own: a temporary wrapper may carry a handle
        // that belongs to another object in the map.
        if (it != m.end() && it->second == this) m.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

// Attaches before swapping the procedure, so that AfxWndProc finds the object from the first
// message on. The old procedure is kept for DefWindowProc.
BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!hWnd || !::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
    PreSubclassWindow();
    WNDPROC old = (WNDPROC)SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)&AfxWndProc);
    if (old != &AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent) return FALSE;
    HWND h = ::GetDlgItem(pParent->m_hWnd, (int)nID);
    return h && SubclassWindow(h);
}

HWND CWnd::UnsubclassWindow() {
    // Done while m_hWnd is still set, as Detach clears it. After that the window runs on its
    // former procedure without this object.
    if (m_pfnSuper && m_hWnd) SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    return TRUE;
}
void CWnd::PreSubclassWindow() {}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext*) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // For a child the menu argument carries the id. For other windows an id there would be taken
    // as a menu handle, so it is dropped.
    HMENU idOrMenu = (dwStyle & WS_CHILD) ? (HMENU)(UINT_PTR)nID : nullptr;
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, AfxHwnd(pParentWnd), idOrMenu, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    // An object that already has a window is refused without PostNcDestroy, which could delete an
    // object still in use.
    if (m_hWnd) return FALSE;
    CREATESTRUCTA cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // Gives a self-deleting object the same end as a failed creation further on. After FALSE
        // the caller must not rely on such an object.
        PostNcDestroy();
        return FALSE;
    }
    // The hook is set only around the creation call, with no other window creation in between that
    // could claim the object.
    AfxHookWindowCreate(this);
    HWND h = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    AfxUnhookWindowCreate();
    // Tests the local handle rather than m_hWnd: if WM_CREATE failed, WM_NCDESTROY may already
    // have deleted this object.
    return h != nullptr;
}

BOOL CWnd::DestroyWindow() {
    HWND h = m_hWnd;
    if (!h) return FALSE;
    // Read beforehand, because the handle is dead after the call. When the procedure is ours,
    // WM_NCDESTROY does the detaching and may delete the object, so only locals are used then.
    bool ours = (WNDPROC)GetWindowLongPtrA(h, GWLP_WNDPROC) == &AfxWndProc;
    BOOL ok = ::DestroyWindow(h);
    // A window we only attached (not subclassed) never tells us it went away.
    if (!ours && FromHandlePermanent(h) == this) Detach();
    return ok;
}

void CWnd::PostNcDestroy() {}

namespace {
// How deep this thread is in the window procedures of its CWnds (AfxInWindowMessage).
thread_local int t_windowMessageDepth = 0;
// Counts nested window procedure calls and lowers the count again on whichever way the scope is
// left.
struct WindowMessageScope {
    WindowMessageScope() { ++t_windowMessageDepth; }
    ~WindowMessageScope() { --t_windowMessageDepth; }
};
}  // namespace

BOOL AfxInWindowMessage() { return t_windowMessageDepth > 0; }

// Entry point for windows with an attached object; a handle without one gets the default handling.
// The layer's private messages are answered first and do not reach the message maps. Then the
// handler runs, then the focus and box upkeep, and the cleanup for WM_NCDESTROY comes after that.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CWnd* p = CWnd::FromHandlePermanent(hWnd);
    if (!p) return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    if (nMsg == AfxEnterFirstFieldMessage()) {
        if (wParam == kPickAfterBox)
            AfxPickAfterBox(hWnd);
        else
            AfxEnterFirstField(hWnd);
        return 0;
    }
    if (nMsg == AfxKeepBoxesSeenMessage()) {
        AfxKeepBoxesSeen(hWnd, TRUE);
        return 0;
    }
    // The close box of a window whose answer's box waits brings the box instead: the window's message that
    // raised the box is still being handled.
    if (nMsg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE && AfxBoxWaitsFor(hWnd)) {
        ::SetForegroundWindow(hWnd);
        ::SetActiveWindow(hWnd);
        return 0;
    }
    // A press of a button on a window disabled for its box (the system asks it for the cursor of an error):
    // the box comes to the front with the keys.
    if (nMsg == WM_SETCURSOR && static_cast<short>(LOWORD(lParam)) == HTERROR &&
        (HIWORD(lParam) == WM_LBUTTONDOWN || HIWORD(lParam) == WM_RBUTTONDOWN || HIWORD(lParam) == WM_MBUTTONDOWN))
        AfxBringBoxForward(hWnd);
    WindowMessageScope inMessage;
    // Handlers send messages that come back in here. Restoring the record at the end lets Default,
    // called in a WM_COMMAND handler after a nested WM_SETTEXT, still repeat WM_COMMAND.
    MSG saved = ThreadWnd().lastMsg;
    ThreadWnd().lastMsg.hwnd = hWnd;
    ThreadWnd().lastMsg.message = nMsg;
    ThreadWnd().lastMsg.wParam = wParam;
    ThreadWnd().lastMsg.lParam = lParam;
    LRESULT r = 0;
    WNDPROC super = p->m_pfnSuper;
    // Never let an exception unwind through the system's dispatcher: a handler's is reported and the
    // message answered with 0.
    const MSG current = {hWnd, nMsg, wParam, lParam, 0, {0, 0}};
    AfxGuardMessageStep("AfxWndProc", &current, [&] { r = p->WindowProc(nMsg, wParam, lParam); });
    // Once the activation and what the window does as it opens are over (the defaults give the focus to the first
    // control that takes Tab, a button or a grid; the window shows and places its children).
    if (((nMsg == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) || nMsg == WM_SETFOCUS) &&
        AfxPendingFirstField(hWnd) != nullptr)
        AfxOfferFirstField(hWnd);
    // The handler may have destroyed the window, hence the IsWindow test; child windows are left
    // out.
    if (nMsg == WM_ACTIVATE && ::IsWindow(hWnd) && !(::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD))
        AfxKeepBoxesSeen(hWnd, FALSE);
    // The layer's own marks on the window go with it (read by its handle: the object may have let go of it).
    if (nMsg == WM_NCDESTROY) AfxDropFieldMarks(hWnd);
    // The handler may have detached or deleted the object. p is only compared here, and used only
    // if the map still links it to this window.
    if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == p) {
        // If someone subclassed the window after us, their procedure is on top and stays there.
        if (super && (WNDPROC)GetWindowLongPtrA(hWnd, GWLP_WNDPROC) == &AfxWndProc)
            SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)super);
        p->Detach();
        p->m_pfnSuper = nullptr;
        p->PostNcDestroy();  // may delete p
    }
    if (AFX_WNDPROC_DONE_HOOK h = g_wndProcDoneHook.load()) h(hWnd, nMsg, wParam, lParam);
    ThreadWnd().lastMsg = saved;
    return r;
}

// The message maps come first; what they leave unhandled goes to the window's former or default
// procedure.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
    return r;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Repeats the message as it arrived, not with values a handler has changed since. It reads the
// thread's current message, so it makes sense only while a message is being handled.
LRESULT CWnd::Default() {
    const MSG& m = ThreadWnd().lastMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// WM_COMMAND and WM_NOTIFY take their own routes. For other messages a matching map entry counts
// as handled, so a handler that wants the default behaviour must call Default itself.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (!OnNotify(wParam, lParam, &r)) return FALSE;
        *pResult = r;
        return TRUE;
    }
    // The seven WM_CTLCOLOR messages share one map entry; the call still carries the original
    // number, so the kind of control is not lost.
    UINT key = (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ? (UINT)WM_CTLCOLOR : message;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), key, 0, 0);
    if (!e) return FALSE;
    AFX_MSGCALL call{message, wParam, lParam, 0, 0, nullptr, 0, TRUE};
    e->pfn(this, call);
    *pResult = call.lResult;
    return TRUE;
}

// Offers a parent's message to the child control that caused it. Only children with a permanent
// object can take it, and the result is written only when one did.
static BOOL ReflectToChild(HWND hChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    CWnd* c = CWnd::FromHandlePermanent(hChild);
    if (!c) return FALSE;
    LRESULT r = 0;
    BOOL handled = c->OnChildNotify(message, wParam, lParam, &r);
    if (handled && pResult) *pResult = r;
    return handled;
}

// For handlers that received unpacked arguments: the raw message is taken from the thread's
// record, so this works only while that message is being handled.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
    const MSG& m = ThreadWnd().lastMsg;
    return ReflectToChild(hWndChild, m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
    const MSG& m = ThreadWnd().lastMsg;
    LRESULT r = 0;
    BOOL handled = OnChildNotify(m.message, m.wParam, m.lParam, &r);
    if (handled && pResult) *pResult = r;
    return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    HWND hCtl = (HWND)lParam;
    int nCode = HIWORD(wParam);
    // A control's command has its handle in lParam, and the control may handle it first. Without a
    // handle the high word of wParam only tells menu from accelerator, so CN_COMMAND replaces it.
    if (hCtl) {
        if (ReflectToChild(hCtl, WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
    } else {
        nCode = CN_COMMAND;  // a menu item or an accelerator
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    NMHDR* hdr = (NMHDR*)lParam;
    if (!hdr) return FALSE;
    // The control that sent the notification may answer first; after that the parent's entry is
    // looked up by code and id.
    if (hdr->hwndFrom && ReflectToChild(hdr->hwndFrom, WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_NOTIFY, hdr->code, (UINT)hdr->idFrom);
    if (!e) return FALSE;
    AFX_MSGCALL call{WM_NOTIFY, wParam, lParam, (UINT)hdr->idFrom, hdr->code, hdr, 0, TRUE};
    e->pfn(this, call);
    *pResult = call.lResult;
    // A handler can clear bHandled. The message then counts as unhandled and WindowProc passes it
    // to DefWindowProc.
    return call.bHandled;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Reflected entries sit in the child's own map under WM_REFLECT_BASE plus the message, apart from
// entries for messages sent to the child itself. FALSE gives the message back to the parent.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const AFX_MSGMAP* map = GetMessageMap();
    AFX_MSGCALL call{message, wParam, lParam, 0, 0, nullptr, 0, TRUE};
    switch (message) {
        case WM_COMMAND: {
            const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map, WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
            if (!e) return FALSE;
            // The high word of wParam is the control's notification code, such as EN_CHANGE, and
            // the entry was found by it.
            call.nCode = HIWORD(wParam);
            e->pfn(this, call);
            if (pResult) *pResult = 0;
            return call.bHandled;
        }
        case WM_NOTIFY: {
            NMHDR* hdr = (NMHDR*)lParam;
            const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map, WM_REFLECT_BASE + WM_NOTIFY, hdr->code, 0);
            if (!e) return FALSE;
            call.nCode = hdr->code;
            call.pExtra = hdr;
            e->pfn(this, call);
            if (pResult) *pResult = call.lResult;
            return call.bHandled;
        }
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map, WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
            if (!e) return FALSE;
            e->pfn(this, call);
            if (!call.lResult) return FALSE;  // null brush: the parent decides
            if (pResult) *pResult = call.lResult;
            return TRUE;
        }
        // These have no way to decline: once an entry is found, the parent's own handling is
        // skipped.
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_COMPAREITEM:
        case WM_DELETEITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_PARENTNOTIFY: {
            const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map, WM_REFLECT_BASE + message, 0, 0);
            if (!e) return FALSE;
            e->pfn(this, call);
            if (pResult) *pResult = call.lResult;
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// The control may supply the brush for its own background. If it gives none, the default procedure
// picks colours and brush.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
    LRESULT r = 0;
    if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &r)) return (HBRUSH)r;
    return (HBRUSH)Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
    // A null pScrollBar means the window's own scroll bar, which has no control to reflect to.
    if (pScrollBar && ReflectLastMsg(AfxHwnd((CWnd*)pScrollBar))) return;
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
    if (pScrollBar && ReflectLastMsg(AfxHwnd((CWnd*)pScrollBar))) return;
    Default();
}

HMENU AfxFindMenuWithItem(HMENU hMenu, UINT nID);
HMENU AfxGetTrackingMenu();

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDIS) {
    if (lpDIS->CtlType == ODT_MENU) {
        // For a menu item hwndItem holds the menu handle, not a window. Only a menu with a
        // permanent object can draw itself.
        if (CMenu* m = CMenu::FromHandlePermanent((HMENU)lpDIS->hwndItem)) {
            m->DrawItem(lpDIS);
            return;
        }
    } else if (ReflectLastMsg(lpDIS->hwndItem)) {
        return;
    }
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS) {
    if (lpMIS->CtlType == ODT_MENU) {
        // WM_MEASUREITEM names the item but not its menu, so the menu is searched for by item id:
        // first the one being tracked, then the window's menu bar.
        HMENU hFound = AfxFindMenuWithItem(AfxGetTrackingMenu(), lpMIS->itemID);
        if (!hFound) hFound = AfxFindMenuWithItem(::GetMenu(m_hWnd), lpMIS->itemID);
        if (CMenu* m = CMenu::FromHandlePermanent(hFound)) {
            m->MeasureItem(lpMIS);
            return;
        }
    } else if (HWND hChild = ::GetDlgItem(m_hWnd, nIDCtl)) {
        if (ReflectLastMsg(hChild)) return;
    }
    Default();
}

// -1 reports that no tool is under the point.
INT_PTR CWnd::OnToolHitTest(CPoint, TOOLINFOA*) const { return -1; }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::BeginModalState() { ::EnableWindow(m_hWnd, FALSE); }
void CWnd::EndModalState() { ::EnableWindow(m_hWnd, TRUE); }

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) && m_hWnd && ::IsWindow(m_hWnd); }

// The result is stored before the flag falls, so the loop returns the right value. A second call
// still replaces the result but posts nothing more.
void CWnd::EndModalLoop(int nResult) {
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wake the loop
    }
}

// WF_CONTINUEMODAL must be set before the call; without it the loop does not run and the stored
// result comes back at once. The loop also ends when the window is gone.
int CWnd::RunModalLoop(DWORD) {
    m_nFlags |= WF_MODALLOOP;
    MSG msg;
    while (ContinueModal()) {
        BOOL r = ::GetMessageA(&msg, nullptr, 0, 0);
        if (r == 0) {
            ::PostQuitMessage((int)msg.wParam);  // leave it for the outer loop
            break;
        }
        if (r == -1) break;
        // Lives for one turn: it notes the focus before the message is handled and acts on the
        // change when the turn ends.
        CAfxFieldWalk walk(msg);
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    m_nFlags &= ~WF_MODALLOOP;
    return m_nModalResult;
}

// Asks the message's window and then its parents, stopping before hWndStop or after the first
// window that is not a child. TRUE means the message is used up and must not be dispatched.
BOOL AfxWalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    // Ctrl+A selects an edit's whole text, as the platform's edits do (the edit control left to itself ignores
    // the key's control character). The key itself went through every PreTranslateMessage before it was
    // translated, so a window that takes Ctrl+A for its own use never sees this character come.
    if (pMsg->message == WM_CHAR && pMsg->wParam == 0x01 && pMsg->hwnd) {
        // Longer class names are cut to 7 characters and so cannot compare equal to "Edit".
        char name[8] = {};
        if (::GetClassNameA(pMsg->hwnd, name, sizeof name) > 0 && ::lstrcmpiA(name, "Edit") == 0) {
            ::SendMessageA(pMsg->hwnd, EM_SETSEL, 0, -1);
            return TRUE;
        }
    }
    for (HWND h = pMsg->hwnd; h && h != hWndStop;) {
        CWnd* p = CWnd::FromHandlePermanent(h);
        BOOL taken = FALSE;
        // A PreTranslateMessage that throws has the exception reported and its message dropped (taken): half
        // handled, it is not handed on.
        if (p && !AfxGuardMessageStep("PreTranslateMessage", pMsg, [&] { taken = p->PreTranslateMessage(pMsg); }))
            return TRUE;
        if (taken) return TRUE;
        // A PreTranslateMessage may have destroyed the window, so it is checked before its parent
        // is asked for.
        if (!::IsWindow(h) || !(::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) break;
        h = ::GetParent(h);
    }
    return FALSE;
}

BOOL AfxPreTranslateMessage(MSG* pMsg) { return AfxWalkPreTranslateTree(nullptr, pMsg); }

// Handles one message, waiting for it if need be. FALSE means WM_QUIT, which is posted again so
// that the loops further out end too.
BOOL AfxPumpMessage() {
    MSG msg;
    if (!::GetMessageA(&msg, nullptr, 0, 0)) {
        ::PostQuitMessage((int)msg.wParam);
        return FALSE;
    }
    CAfxFieldWalk walk(msg);
    if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

namespace {
// The field waiting for the focus. It is kept as a property of the window, so the wait works by
// handle alone.
const char kFirstFieldProp[] = "KrAfx.FirstField";
// The field the window named (AfxSetFirstField), kept after it had the focus: a pick of the window gives it again.
const char kNamedFieldProp[] = "KrAfx.NamedField";
// Where the focus stood when the first field was last offered: moved since to another control of the window, the
// program (or the trader's key) chose that field, and the offer gives way.
const char kOfferFocusProp[] = "KrAfx.OfferFocus";
// Marks a window whose fields look after their own selection; AfxFieldSelectsItself looks for it
// on the field and its ancestors.
const char kOwnSelectionProp[] = "KrAfx.OwnSelection";
// A pick of the window came while its own box was open: made once the box is closed.
const char kPickAfterBoxProp[] = "KrAfx.PickAfterBox";

// The first field waits no more.
void EndFirstFieldWait(HWND hWindow) {
    ::RemovePropA(hWindow, kFirstFieldProp);
    ::RemovePropA(hWindow, kOfferFocusProp);
}

// Selects the whole text of an edit (what answers as one).
void SelectWhole(HWND h) {
    // The control is asked whether it takes EM_SETSEL rather than matched by class name, so edits
    // under other class names work too. 0 and -1 select everything.
    if (::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessageA(h, EM_SETSEL, 0, -1);
}
}  // namespace

// The system hands out one number for the string, fetched once. With wParam kPickAfterBox the
// message carries out a delayed pick, otherwise it enters the waiting field.
UINT AfxEnterFirstFieldMessage() {
    static const UINT message = ::RegisterWindowMessageA("KrAfx.EnterFirstField");
    return message;
}

// Names the field and starts the wait for the focus; AfxEnterFirstField gives the focus later. A
// null or dead field ends the wait and forgets the name.
void AfxSetFirstField(CWnd* pWindow, CWnd* pField) {
    if (pWindow == nullptr || !::IsWindow(pWindow->m_hWnd)) return;
    if (pField != nullptr && ::IsWindow(pField->m_hWnd)) {
        ::SetPropA(pWindow->m_hWnd, kFirstFieldProp, pField->m_hWnd);
        ::SetPropA(pWindow->m_hWnd, kNamedFieldProp, pField->m_hWnd);
        ::RemovePropA(pWindow->m_hWnd, kOfferFocusProp);
    } else {
        EndFirstFieldWait(pWindow->m_hWnd);
        ::RemovePropA(pWindow->m_hWnd, kNamedFieldProp);
    }
}

// Sets only the remembered name. No wait starts, so the focus stays put until the window is picked
// again.
void AfxNameFirstField(HWND hWindow, HWND hField) {
    if (hWindow == nullptr || !::IsWindow(hWindow)) return;
    if (hField != nullptr && ::IsWindow(hField))
        ::SetPropA(hWindow, kNamedFieldProp, hField);
    else
        ::RemovePropA(hWindow, kNamedFieldProp);
}

// Sent by AfxPickAgain. A nonzero answer says that the window has placed the focus itself.
UINT AfxPickedAgainMessage() {
    static const UINT message = ::RegisterWindowMessageA("KrAfx.PickedAgain");
    return message;
}

// The named field is used only while it is alive, inside the window, visible and enabled;
// otherwise the first writable edit takes its place.
HWND AfxFirstFieldOf(HWND hWindow) {
    if (hWindow == nullptr || !::IsWindow(hWindow)) return nullptr;
    const HWND named = static_cast<HWND>(::GetPropA(hWindow, kNamedFieldProp));
    if (named != nullptr && ::IsWindow(named) && ::IsChild(hWindow, named) && ::IsWindowVisible(named) &&
        ::IsWindowEnabled(named))
        return named;
    return AfxFirstTypedField(hWindow);
}

// Runs when a window is picked: a box of its own delays the pick, a rule of its own replaces it,
// and otherwise the named or first field is set waiting and entered.
void AfxPickAgain(HWND hWindow) {
    if (hWindow == nullptr || !::IsWindow(hWindow)) return;
    // Its own box open: the box keeps the keys, and the window's fields wait until the box is closed and what the
    // window does with the answer is over (AfxBoxClosed).
    if (!::IsWindowEnabled(hWindow) && AfxBoxOf(hWindow) != nullptr) {
        ::SetPropA(hWindow, kPickAfterBoxProp, reinterpret_cast<HANDLE>(1));
        return;
    }
    ::RemovePropA(hWindow, kPickAfterBoxProp);
    // A window with a rule of its own puts the focus itself and answers nonzero.
    if (::SendMessageA(hWindow, AfxPickedAgainMessage(), 0, 0) != 0 || !::IsWindow(hWindow)) {
        // The focus is already placed, and a field still waiting would pull it away at the next
        // activation.
        EndFirstFieldWait(hWindow);
        return;
    }
    const HWND field = AfxFirstFieldOf(hWindow);
    if (field == nullptr) return;
    ::SetPropA(hWindow, kFirstFieldProp, field);
    ::RemovePropA(hWindow, kOfferFocusProp);
    // Active now (the pick brought it forward on this thread): the field takes the focus at once, before any key
    // typed after the pick is read; else at the window's next activation.
    AfxEnterFirstField(hWindow);
}

// Posted rather than sent, so the message that raised the box can finish first.
void AfxBoxClosed(HWND hWindow) {
    if (hWindow != nullptr && ::GetPropA(hWindow, kPickAfterBoxProp) != nullptr)
        ::PostMessageA(hWindow, AfxEnterFirstFieldMessage(), kPickAfterBox, 0);
}

void AfxPickAfterBox(HWND hWindow) {
    // Another box of the window open meanwhile (the answer's tip): the pick waits for that one as well.
    if (::GetPropA(hWindow, kPickAfterBoxProp) == nullptr || AfxBoxOf(hWindow) != nullptr) return;
    // Takes the mark off, or leaves it if yet another box is in the way.
    AfxPickAgain(hWindow);
}

// Called on WM_NCDESTROY, while the handle still takes property calls: a window's properties
// should be removed before it is gone.
void AfxDropFieldMarks(HWND hWindow) {
    if (hWindow == nullptr) return;
    EndFirstFieldWait(hWindow);
    ::RemovePropA(hWindow, kPickAfterBoxProp);
    ::RemovePropA(hWindow, kNamedFieldProp);
    ::RemovePropA(hWindow, kOwnSelectionProp);
    AfxDropHandMarks(hWindow);
}

void AfxSetOwnFieldSelection(HWND hHolder, BOOL bOwn) {
    if (hHolder == nullptr || !::IsWindow(hHolder)) return;
    if (bOwn)
        ::SetPropA(hHolder, kOwnSelectionProp, reinterpret_cast<HANDLE>(1));
    else
        ::RemovePropA(hHolder, kOwnSelectionProp);
}

// The mark may sit on any ancestor, so one on a container covers every field inside it.
BOOL AfxFieldSelectsItself(HWND hField) {
    for (HWND h = hField; h != nullptr; h = ::GetAncestor(h, GA_PARENT))
        if (::GetPropA(h, kOwnSelectionProp) != nullptr) return TRUE;
    return FALSE;
}

// Notes where the focus stands, then posts the request, so that the activation in progress can
// finish before the field is entered. Focus outside the window is not noted, and
// AfxEnterFirstField then has nothing to compare.
void AfxOfferFirstField(HWND hWindow) {
    if (AfxPendingFirstField(hWindow) == nullptr) return;
    const HWND focus = ::GetFocus();
    if (focus != nullptr && (focus == hWindow || ::IsChild(hWindow, focus)))
        ::SetPropA(hWindow, kOfferFocusProp, focus);
    else
        ::RemovePropA(hWindow, kOfferFocusProp);
    ::PostMessageA(hWindow, AfxEnterFirstFieldMessage(), 0, 0);
}

HWND AfxPendingFirstField(HWND hWindow) {
    return hWindow != nullptr ? static_cast<HWND>(::GetPropA(hWindow, kFirstFieldProp)) : nullptr;
}

// Searches depth first in z-order. It reads each child's own style bits, so it also works while
// the top window is still hidden; a hidden or disabled container is skipped with all it holds.
HWND AfxFirstTypedField(HWND hWindow) {
    for (HWND c = hWindow != nullptr ? ::GetWindow(hWindow, GW_CHILD) : nullptr; c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        const LONG style = ::GetWindowLongA(c, GWL_STYLE);
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
        char cls[16] = {};
        ::GetClassNameA(c, cls, sizeof cls);
        if (_stricmp(cls, "Edit") == 0 && !(style & ES_READONLY)) return c;
        if (HWND inner = AfxFirstTypedField(c)) return inner;
    }
    return nullptr;
}

void AfxEnterFirstField(HWND hWindow) {
    const HWND field = AfxPendingFirstField(hWindow);
    // A minimized or inactive window keeps its field waiting for a later activation.
    if (field == nullptr || !::IsWindow(hWindow) || ::IsIconic(hWindow) || ::GetActiveWindow() != hWindow) return;
    // The field was destroyed or moved to another window, so there is nothing left to wait for.
    if (!::IsWindow(field) || !::IsChild(hWindow, field)) {
        EndFirstFieldWait(hWindow);
        return;
    }
    // Since the offer the focus went from one control of the window to another (the window handed a contract put
    // it in its price, the trader's Tab walked on): that field was chosen, and stays.
    const HWND offered = static_cast<HWND>(::GetPropA(hWindow, kOfferFocusProp));
    const HWND now = ::GetFocus();
    if (offered != nullptr && now != nullptr && now != offered && now != field && now != hWindow &&
        ::IsChild(hWindow, now) && !::IsChild(field, now)) {
        EndFirstFieldWait(hWindow);
        return;
    }
    if (!::IsWindowVisible(field) || !::IsWindowEnabled(field)) return;  // tried again at the next activation
    if (now != field) ::SetFocus(field);
    // A focus handler may have sent the focus elsewhere. The wait then goes on, and no text is
    // selected.
    if (::GetFocus() != field) return;
    EndFirstFieldWait(hWindow);
    SelectWhole(field);
}

// Tells the keys that move between fields: Enter, Tab, Up and Down. A negative GetKeyState means
// that the key is down.
bool CAfxFieldWalk::Walks(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    if (msg.wParam != VK_RETURN && msg.wParam != VK_TAB && msg.wParam != VK_UP && msg.wParam != VK_DOWN) return false;
    // Ctrl or Alt with the key is a command, not a walk.
    return ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0;
}

CAfxFieldWalk::CAfxFieldWalk(const MSG& msg) : m_bWalk(Walks(msg)), m_hBefore(m_bWalk ? ::GetFocus() : nullptr) {
    AfxNoteMessagePumped(msg);
    // A press of a mouse button inside a window: the trader puts the focus where he wants it, and the window's
    // first field waits no more (its turn would come after the press, with the activation the press brought).
    if ((msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_MBUTTONDOWN) &&
        msg.hwnd != nullptr) {
        // Every ancestor is checked, since the waiting field is noted on the window while the
        // press lands on a control inside it.
        for (HWND h = msg.hwnd; h != nullptr; h = ::GetAncestor(h, GA_PARENT))
            if (AfxPendingFirstField(h) != nullptr) EndFirstFieldWait(h);
    }
}

// If the key moved the focus, the new field's text is selected, so typing replaces it. Fields that
// select for themselves are left alone.
CAfxFieldWalk::~CAfxFieldWalk() {
    AfxNoteMessageDone();
    if (!m_bWalk) return;
    HWND now = ::GetFocus();
    if (now == nullptr || now == m_hBefore || AfxFieldSelectsItself(now)) return;
    SelectWhole(now);
}

// ---------------------------------------------------------------------------------------------
CWnd* CWnd::GetTopLevelParent() const {
    // Climbs parents only while WS_CHILD is set, so it stops at a dialog or popup instead of going
    // on to its owner.
    HWND h = m_hWnd;
    while (h && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
    return FromHandle(h);
}

// The four static objects are told apart by address and stand for the special insert-after
// handles; any other object gives its own handle.
BOOL CWnd::SetWindowPos(const CWnd* pAfter, int x, int y, int cx, int cy, UINT nFlags) {
    HWND after = nullptr;
    if (pAfter == &CWnd::wndTop) after = HWND_TOP;
    else if (pAfter == &CWnd::wndBottom) after = HWND_BOTTOM;
    else if (pAfter == &CWnd::wndTopMost) after = HWND_TOPMOST;
    else if (pAfter == &CWnd::wndNoTopMost) after = HWND_NOTOPMOST;
    else after = AfxHwnd(pAfter);
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

// These hold no window; only their addresses matter, in SetWindowPos.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
    DWORD style = GetStyle();
    if (!hCenter) hCenter = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // A child is placed in its parent's client coordinates: 100 x 50 in a 400 x 300 area lands at
    // 150, 125. Other windows use screen coordinates and are kept on the work area.
    if (style & WS_CHILD) {
        RECT area;
        ::GetClientRect(hCenter, &area);
        ::SetWindowPos(m_hWnd, nullptr, (area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    CRect at = AfxCentredOn(hCenter, CSize(w, h));
    ::SetWindowPos(m_hWnd, nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------------------------------
// Placement on screen

namespace {

std::mutex g_stripLock;
std::set<HWND>& StripBars() {
    static std::set<HWND> bars;
    return bars;
}

}  // namespace

// Reserving the same bar twice has no further effect. A bar destroyed without being released is
// passed over by AfxWorkAreaFor.
void AfxReserveScreenStrip(HWND hBar, BOOL bReserve) {
    std::lock_guard<std::mutex> lock(g_stripLock);
    if (bReserve)
        StripBars().insert(hBar);
    else
        StripBars().erase(hBar);
}

// Starts from the work area of the monitor nearest to rc and, with belowBars, takes off the strips
// of the reserved bars. hSkip leaves out one bar, so a bar can be placed without making way for
// itself.
CRect AfxWorkAreaFor(const RECT& rc, BOOL belowBars, HWND hSkip) {
    CRect area(0, 0, 1024, 768);
    MONITORINFO mi = {sizeof mi};
    HMONITOR mon = ::MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST);
    if (mon && ::GetMonitorInfoA(mon, &mi))
        area = mi.rcWork;
    else if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0))
        area = CRect(0, 0, 1024, 768);
    if (!belowBars) return area;
    // The handles are copied, so the lock is not held during the window calls below.
    std::vector<HWND> bars;
    {
        std::lock_guard<std::mutex> lock(g_stripLock);
        bars.assign(StripBars().begin(), StripBars().end());
    }
    // The sums compare doubled centres. In an area from 0 to 1000, a bar at 0 to 40 gives 40 <
    // 1000 and moves the top to 40; one at 960 to 1000 moves the bottom to 960. The inner limits
    // leave at least one pixel of height.
    for (HWND bar : bars) {
        if (bar == hSkip || !::IsWindow(bar) || !::IsWindowVisible(bar) || ::IsIconic(bar)) continue;
        CRect b, meet;
        ::GetWindowRect(bar, &b);
        if (!meet.IntersectRect(&b, &area)) continue;
        // A bar in the upper half takes its strip off the top, one in the lower half off the bottom.
        if (b.top + b.bottom < area.top + area.bottom)
            area.top = std::max(area.top, std::min(b.bottom, area.bottom - 1));
        else
            area.bottom = std::min(area.bottom, std::max(b.top, area.top + 1));
    }
    return area;
}

CRect AfxKeepOnWorkArea(const RECT& rc, BOOL belowBars, HWND hSkip) {
    const CRect area = AfxWorkAreaFor(rc, belowBars, hSkip);
    CRect r(rc);
    // Moves without resizing. Left and top are corrected last, so a rectangle too large for the
    // area keeps its top-left corner visible. In an area from 0 to 1000, one from 900 to 1100
    // moves to 800 to 1000.
    if (r.right > area.right) r.OffsetRect(area.right - r.right, 0);
    if (r.left < area.left) r.OffsetRect(area.left - r.left, 0);
    if (r.bottom > area.bottom) r.OffsetRect(0, area.bottom - r.bottom);
    if (r.top < area.top) r.OffsetRect(0, area.top - r.top);
    return r;
}

// A missing, hidden or minimized window gives no useful centre, so the monitor under the cursor is
// used instead.
CRect AfxCentredOn(HWND hOn, SIZE size) {
    CRect on;
    if (hOn && ::IsWindowVisible(hOn) && !::IsIconic(hOn)) {
        ::GetWindowRect(hOn, &on);
    } else {
        POINT cursor = {0, 0};
        ::GetCursorPos(&cursor);
        on = AfxWorkAreaFor(CRect(cursor, CSize(1, 1)));
    }
    const CPoint c = on.CenterPoint();
    return AfxKeepOnWorkArea(CRect(CPoint(c.x - size.cx / 2, c.y - size.cy / 2), size));
}

CRect AfxPopupBeside(const RECT& anchor, SIZE size) {
    const CRect area = AfxWorkAreaFor(anchor);
    CRect r(CPoint(anchor.left, anchor.bottom), size);
    // Goes above the anchor only if it does not fit below and does fit above. With the area at 0
    // to 768 and an anchor at 700 to 720, a popup 100 high would end at 820, so it takes 600 to
    // 700.
    if (r.bottom > area.bottom && anchor.top - size.cy >= area.top) r = CRect(CPoint(anchor.left, anchor.top - size.cy), size);
    return AfxKeepOnWorkArea(r);
}

CPoint AfxCascadeFrom(const RECT* last, SIZE size, const POINT* taken, int nTaken, const RECT& area, int step) {
    // A smaller step would make step / 2 zero, and no place would then count as taken.
    if (step < 2) step = 2;
    const CRect a(area);
    auto fits = [&](CPoint p) { return p.x + size.cx <= a.right && p.y + size.cy <= a.bottom; };
    // A place counts as taken when another window starts less than half a step away in both
    // directions.
    auto isTaken = [&](CPoint p) {
        for (int i = 0; i < nTaken; ++i)
            if (std::abs(taken[i].x - p.x) < step / 2 && std::abs(taken[i].y - p.y) < step / 2) return true;
        return false;
    };
    // A window larger than the area keeps the area's top-left corner: nothing better is on the screen.
    if (size.cx >= a.Width() || size.cy >= a.Height()) {
        CPoint p = a.TopLeft();
        // Moves right past the taken corners, at most 64 times.
        for (int i = 0; i < 64 && isTaken(p); ++i) p += CPoint(step, 0);
        return AfxKeepOnWorkArea(CRect(p, size)).TopLeft();
    }
    CPoint p = last ? CPoint(last->left + step, last->top + step) : a.TopLeft();
    if (p.x < a.left || p.y < a.top) p = a.TopLeft();
    int diagonal = 0;
    // Counts the starting places along the top edge: an area 1000 wide, a window 400 wide and step
    // 24 give 600 / 24 + 1 = 26. The modulo below therefore restarts only where the width fits.
    const int columns = std::max(1, (int)((a.Width() - size.cx) / step) + 1);
    // The limit ends the search when every place is taken; the last place tried is then used all
    // the same.
    for (int tries = 0; tries < 4096; ++tries) {
        if (!fits(p)) {
            // A new diagonal from the top edge, one step further right than the one before.
            diagonal = (diagonal + 1) % columns;
            p = CPoint(a.left + diagonal * step, a.top);
        }
        if (!isTaken(p)) return p;
        p += CPoint(step, step);
    }
    return AfxKeepOnWorkArea(CRect(p, size)).TopLeft();
}

// TRUE only when the window was moved. Child, maximized and minimized windows are left where they
// are.
BOOL AfxKeepWindowOnWorkArea(HWND h) {
    if (!h || !::IsWindow(h) || (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) || ::IsZoomed(h) || ::IsIconic(h))
        return FALSE;
    CRect rc;
    ::GetWindowRect(h, &rc);
    const CRect kept = AfxKeepOnWorkArea(rc);
    if (kept.TopLeft() == rc.TopLeft()) return FALSE;
    ::SetWindowPos(h, nullptr, kept.left, kept.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

int CWnd::ReleaseDC(CDC* pDC) {
    if (!pDC) return 0;
    int r = ::ReleaseDC(m_hWnd, pDC->m_hDC);
    return r;
}

void CWnd::GetWindowText(CString& s) const {
    // The length reported may exceed the text actually copied, so ReleaseBuffer sets the final
    // length from the terminator.
    int n = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, s.GetBuffer(n), n + 1);
    s.ReleaseBuffer();
}

// A missing control and an empty one both give an empty string and 0.
int CWnd::GetDlgItemText(int nID, CString& s) const {
    s.Empty();
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (!h) return 0;
    int n = ::GetWindowTextLengthA(h);
    ::GetWindowTextA(h, s.GetBuffer(n), n + 1);
    s.ReleaseBuffer();
    return s.GetLength();
}

// Tries every id in the range, so a group's buttons need consecutive ids. 0 means that none is
// checked.
int CWnd::GetCheckedRadioButton(int first, int last) const {
    for (int id = first; id <= last; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id)) return id;
    return 0;
}

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD style = (DWORD)::GetWindowLongPtrA(hWnd, GWL_STYLE);
    // Removal comes before adding, so a bit named in both ends up set.
    DWORD ns = (style & ~dwRemove) | dwAdd;
    if (ns == style) return FALSE;
    ::SetWindowLongPtrA(hWnd, GWL_STYLE, ns);
    // Style changes that affect the frame show only after SetWindowPos; callers ask for that with
    // nFlags, such as SWP_FRAMECHANGED.
    if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD style = (DWORD)::GetWindowLongPtrA(hWnd, GWL_EXSTYLE);
    DWORD ns = (style & ~dwRemove) | dwAdd;
    if (ns == style) return FALSE;
    ::SetWindowLongPtrA(hWnd, GWL_EXSTYLE, ns);
    if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void CWnd::SendMessageToDescendants(UINT m, WPARAM w, LPARAM l, BOOL bDeep) {
    for (HWND c = ::GetTopWindow(m_hWnd); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        ::SendMessageA(c, m, w, l);
        if (bDeep && ::GetTopWindow(c)) {
            // A wrapper on the stack lets the call recurse without adding to the temporary map.
            // Its handle is cleared before it goes out of scope.
            CWnd tmp;
            tmp.m_hWnd = c;
            tmp.m_nFlags |= WF_TEMPORARY;
            tmp.SendMessageToDescendants(m, w, l, TRUE);
            tmp.m_hWnd = nullptr;
        }
    }
}

int CWnd::GetScrollLimit(int nBar) {
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!::GetScrollInfo(m_hWnd, nBar, &si)) return 0;
    // The last position still shows a full page: a range of 0 to 99 with page 10 ends at 99 - 9 =
    // 90. A page larger than the range gives nMin.
    int limit = si.nMax - (si.nPage ? (int)si.nPage - 1 : 0);
    return limit < si.nMin ? si.nMin : limit;
}

BOOL CWnd::EnableToolTips(BOOL bEnable) {
    // One tool-tip window per owner; each child asks its parent for text (TTN_GETDISPINFO).
    HWND tip = (HWND)::GetPropA(m_hWnd, "KrAfxToolTip");
    if (!bEnable) {
        // Switching off only silences the tip window, which stays for the next call.
        if (tip) ::SendMessageA(tip, TTM_ACTIVATE, FALSE, 0);
        return TRUE;
    }
    if (!tip) {
        tip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
        if (!tip) return FALSE;
        ::SetPropA(m_hWnd, "KrAfxToolTip", tip);
    }
    // Covers the direct children present now; call again after adding more. TTF_SUBCLASS lets the
    // tip watch each child's mouse messages itself.
    for (HWND c = ::GetTopWindow(m_hWnd); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        TOOLINFOA ti = {};
        ti.cbSize = sizeof(ti);
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = m_hWnd;
        ti.uId = (UINT_PTR)c;
        ti.lpszText = LPSTR_TEXTCALLBACKA;
        ::SendMessageA(tip, TTM_ADDTOOLA, 0, (LPARAM)&ti);
    }
    ::SendMessageA(tip, TTM_ACTIVATE, TRUE, 0);
    return TRUE;
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    if (!lpszCaption) lpszCaption = AfxGetAppName();
    // An answer's box waits for its window (AfxWaitBoxTurn); one that only tells is kept while another waits.
    const HWND self = m_hWnd;
    if ((nType & MB_TYPEMASK) == MB_OK) {
        // Copies, because a kept box is shown after this call has returned and the caller's
        // strings may be gone by then.
        const CString text(lpszText ? lpszText : ""), caption(lpszCaption);
        if (AfxKeepToldBox(self, [self, text, caption, nType] {
                if (::IsWindow(self)) CWnd::FromHandle(self)->MessageBox(text, caption, nType);
            }))
            return IDOK;
    }
    if (AfxWaitBoxTurn(self) && !::IsWindow(self)) return 0;  // the window closed meanwhile
    AFX_MODAL_REQUEST req = {AFX_MODAL_MESSAGEBOX, lpszCaption, lpszText ? lpszText : "", nType, this, nullptr};
    INT_PTR answer = 0;
    // An answer given here takes the place of the box, so nothing is shown.
    if (AfxAskModalAnswerer(req, &answer)) return (int)answer;
    int result;
    {
        // The braces end this scope as soon as the box closes, before AfxReturnFromSystemBox runs.
        CAfxSystemBoxScope others(self);
        result = ::MessageBoxA(self, lpszText, lpszCaption, nType);
    }
    AfxReturnFromSystemBox(AfxBoxOwnerOf(self));
    return result;
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT) {
    // The box belongs to the window whose message raised it (an answer, a field's check); else to the main
    // window, else to the active one.
    HWND h = AfxBoxOwnerOf(ThreadWnd().lastMsg.hwnd);
    if (h && (!::IsWindowVisible(h) || !::IsWindowEnabled(h))) h = nullptr;
    if (!h) h = AfxHwnd(AfxGetMainWnd());
    if (h && (!::IsWindowVisible(h) || !::IsWindowEnabled(h))) h = nullptr;
    if (!h) h = ::GetActiveWindow();
    // If the owner closes during the wait, the box is still shown, but without an owner.
    if (AfxWaitBoxTurn(h) && !::IsWindow(h)) h = nullptr;
    LPCSTR caption = AfxGetAppName();
    AFX_MODAL_REQUEST req = {AFX_MODAL_MESSAGEBOX, caption, lpszText ? lpszText : "", nType, CWnd::FromHandle(h), nullptr};
    INT_PTR answer = 0;
    if (AfxAskModalAnswerer(req, &answer)) return (int)answer;
    int result;
    {
        CAfxSystemBoxScope others(h);
        result = ::MessageBoxA(h, lpszText, caption, nType);
    }
    AfxReturnFromSystemBox(AfxBoxOwnerOf(h));
    return result;
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString s;
    s.LoadString(nIDPrompt);
    return AfxMessageBox(s, nType, nIDHelp);
}

// ---------------------------------------------------------------------------------------------
// Window classes
// ---------------------------------------------------------------------------------------------
namespace {
std::mutex g_classLock;
// A set keeps its strings in place as it grows, so name pointers handed out earlier stay valid.
std::set<std::string>& ClassNames() {
    static std::set<std::string> s;
    return s;
}
}  // namespace

// The name is built from all four attributes, so equal requests share one class. The returned
// pointer belongs to the set and must not be freed.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    char name[128];
    _snprintf(name, sizeof(name), "KrAfx:%x:%p:%p:%p", nClassStyle, (void*)hCursor, (void*)hbrBackground, (void*)hIcon);
    std::lock_guard<std::mutex> g(g_classLock);
    auto it = ClassNames().find(name);
    if (it != ClassNames().end()) return it->c_str();
    WNDCLASSA wc = {};
    wc.style = nClassStyle | CS_GLOBALCLASS;
    // Only a placeholder: CbtProc puts AfxWndProc over it at creation and keeps this one for
    // default handling.
    wc.lpfnWndProc = ::DefWindowProcA;
    // The address of the module's image is its instance handle. CS_GLOBALCLASS lets windows
    // created with another instance handle use the class.
    wc.hInstance = reinterpret_cast<HINSTANCE>(&__ImageBase);
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = name;
    WNDCLASSA existing;
    // The class may exist already without being in the set, so only a missing one is registered;
    // failure throws.
    if (!::GetClassInfoA(wc.hInstance, name, &existing) && !::RegisterClassA(&wc)) AfxThrowResourceException();
    return ClassNames().insert(name).first->c_str();
}

// An existing class of that name counts as success, even if its attributes differ from those
// passed.
BOOL AfxRegisterClass(WNDCLASSA* lpWndClass) {
    WNDCLASSA existing;
    if (::GetClassInfoA(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing)) return TRUE;
    return ::RegisterClassA(lpWndClass) != 0;
}

// Deletes the calling thread's temporary window wrappers, so no pointer from FromHandle may be in
// use when it is called.
void AfxDeleteTempMaps() {
    AfxDeleteTempWnds();
    AfxDeleteTempGdi();
}
