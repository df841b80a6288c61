// Boxes (message boxes and modal dialogs) among several top-level windows: when a box may show, what the other
// windows' keys do while a system message box runs its own loop, and how a window's open box is brought forward.
#include "KrAfx.h"
#include "AfxInternal.h"
#include "KrAfxFields.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace {

// The messages this thread's loops are handling, innermost last, and the trader's last key.
struct BoxThreadState {
    std::vector<UINT> pumped;
    ULONGLONG lastKeyTick = 0;
    HWND lastKeyTop = nullptr;
    ULONGLONG inputs = 0;     // the trader's keys and presses handed on so far (AfxInputMark)
    int systemBoxes = 0;      // system message boxes of the layer open on this thread
    int filterBusy = 0;       // the filter is handling a message (what it calls runs as in the layer's loops)
    HHOOK filter = nullptr;   // the message filter while a system box is open
    int waiting = 0;          // boxes waiting for their windows (AfxWaitBoxTurn's loops running)
    struct Kept {
        HWND top;
        std::function<void()> show;
    };
    std::vector<Kept> kept;   // boxes that only tell, kept until their windows' turns (AfxKeepToldBox)
    UINT_PTR keptTimer = 0;
};
BoxThreadState& BoxState() { return AfxThreadState<BoxThreadState>(); }

// How long after the trader's last key into a window its answer boxes keep waiting: a hand types its keys
// 20-60 ms apart and pauses between orders; a box that came in between would take the next order's keys.
const ULONGLONG kTypingPauseMs = 1000;

const char kWaitingProp[] = "KrAfx.BoxesWaiting";
// The mark a window's caption carries while an answer's box waits for it.
const char kWaitingMark[] = " —— 有提示待查看";

bool IsInputMessage(UINT m) {
    if (m >= WM_KEYFIRST && m <= WM_KEYLAST) return true;
    if (m >= WM_LBUTTONDOWN && m <= WM_MOUSELAST) return true;
    if (m >= WM_NCLBUTTONDOWN && m <= WM_NCXBUTTONDBLCLK) return true;
    return m == WM_HOTKEY;
}

bool IsTypedKey(UINT m) { return m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_CHAR; }
bool IsPress(UINT m) {
    return m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN ||
           m == WM_MOUSEWHEEL;
}

// The count of a top-level window's last key and last key or press (AfxInputMark's counts).
const char kLastKeyProp[] = "KrAfx.LastKey";
const char kLastHandProp[] = "KrAfx.LastHand";

ULONGLONG MarkOf(HWND hWindow, const char* prop) {
    const HWND top = hWindow != nullptr && ::IsWindow(hWindow) ? ::GetAncestor(hWindow, GA_ROOT) : nullptr;
    return top != nullptr ? static_cast<ULONGLONG>(reinterpret_cast<UINT_PTR>(::GetPropA(top, prop))) : 0;
}

// Whether the active window is top or a window top owns (its own box, a box of that box).
bool InFamilyOf(HWND active, HWND top) {
    for (HWND h = active; h != nullptr; h = ::GetWindow(h, GW_OWNER))
        if (h == top) return true;
    return false;
}

bool TrustedTop(HWND top) { return top != nullptr && ::IsWindow(top) && ::IsWindowVisible(top); }

// Whether a box raised now for top must wait: it answers something (it was not raised by the trader's own key or
// click), and top is not the window the trader works in, or he is typing in it.
bool BoxMustWaitFor(HWND top, bool started) {
    if (!TrustedTop(top)) return false;
    if (::IsIconic(top)) return true;
    const HWND active = ::GetActiveWindow();
    // Nothing of the program active (the trader is in another program): nobody's keys are taken.
    if (!InFamilyOf(active, top)) return started || active != nullptr;
    BoxThreadState& s = BoxState();
    if (::GetQueueStatus(QS_KEY) & (QS_KEY << 16)) return true;  // keys waiting to be read
    return s.lastKeyTop == top && ::GetTickCount64() - s.lastKeyTick < kTypingPauseMs;
}

void MarkWaiting(HWND top, bool on) {
    INT_PTR n = reinterpret_cast<INT_PTR>(::GetPropA(top, kWaitingProp));
    n += on ? 1 : -1;
    char text[512] = {};
    ::GetWindowTextA(top, text, sizeof text);
    const CString caption(text);
    const int at = caption.Find(kWaitingMark);
    if (n > 0) {
        ::SetPropA(top, kWaitingProp, reinterpret_cast<HANDLE>(n));
        if (at < 0) ::SetWindowTextA(top, caption + CString(kWaitingMark));
    } else {
        ::RemovePropA(top, kWaitingProp);
        if (at >= 0) ::SetWindowTextA(top, caption.Left(at));
    }
    FLASHWINFO flash = {sizeof flash, top, static_cast<DWORD>(n > 0 ? FLASHW_ALL | FLASHW_TIMER : FLASHW_STOP), 0, 0};
    ::FlashWindowEx(&flash);
}

// One message handled as the layer's loops handle it.
void HandleOne(MSG& msg) {
    CAfxFieldWalk walk(msg);
    if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// Whether the message is for a window of the layer (it, or the top-level window it lies in, is a CWnd of ours).
bool ForLayerWindow(HWND h) {
    if (h == nullptr) return false;
    for (; h != nullptr; h = ::GetAncestor(h, GA_PARENT)) {
        if (CWnd::FromHandlePermanent(h) != nullptr) return true;
        if (!(::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return false;
}

// The message filter a system message box's own loop calls for every message it reads (before it looks
// whether the message is for the box): a message for another window of the layer is handled here as the
// layer's loops handle it, PreTranslateMessage first, and the box's loop leaves it.
LRESULT CALLBACK SystemBoxFilter(int code, WPARAM wParam, LPARAM lParam) {
    BoxThreadState& s = BoxState();
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (code != MSGF_DIALOGBOX || s.systemBoxes == 0 || s.filterBusy > 0 || msg == nullptr || !ForLayerWindow(msg->hwnd))
        return ::CallNextHookEx(s.filter, code, wParam, lParam);
    ++s.filterBusy;
    {
        CAfxFieldWalk walk(*msg);
        if (!AfxPreTranslateMessage(msg)) {
            ::TranslateMessage(msg);
            // The box's loop reads its messages in their wide form.
            ::DispatchMessageW(msg);
        }
    }
    --BoxState().filterBusy;
    return TRUE;
}

}  // namespace

void AfxNoteMessagePumped(const MSG& msg) {
    BoxThreadState& s = BoxState();
    s.pumped.push_back(msg.message);
    const bool key = IsTypedKey(msg.message);
    if ((key || IsPress(msg.message)) && msg.hwnd != nullptr) {
        const HWND top = ::GetAncestor(msg.hwnd, GA_ROOT);
        const HANDLE count = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(++s.inputs));
        if (top != nullptr) {
            ::SetPropA(top, kLastHandProp, count);
            if (key) ::SetPropA(top, kLastKeyProp, count);
        }
        if (key) {
            s.lastKeyTop = top;
            s.lastKeyTick = ::GetTickCount64();
        }
    }
}

ULONGLONG AfxInputMark() { return BoxState().inputs; }

BOOL AfxTypedSince(HWND hWindow, ULONGLONG mark) { return MarkOf(hWindow, kLastKeyProp) > mark; }

BOOL AfxHandSince(HWND hWindow, ULONGLONG mark) { return MarkOf(hWindow, kLastHandProp) > mark; }

void AfxDropHandMarks(HWND hWindow) {
    ::RemovePropA(hWindow, kLastKeyProp);
    ::RemovePropA(hWindow, kLastHandProp);
}

void AfxNoteMessageDone() {
    BoxThreadState& s = BoxState();
    if (!s.pumped.empty()) s.pumped.pop_back();
}

HWND AfxBoxOwnerOf(HWND hWnd) {
    if (hWnd == nullptr || !::IsWindow(hWnd)) return nullptr;
    return ::GetAncestor(hWnd, GA_ROOT);
}

BOOL AfxWaitBoxTurn(HWND hOwner) {
    const HWND top = AfxBoxOwnerOf(hOwner);
    BoxThreadState& s = BoxState();
    // Raised outside every message loop (the program's own start, a direct call) or by the trader's own key or
    // click: the box is his answer and shows at once.
    if (s.pumped.empty() || IsInputMessage(s.pumped.back()) || !BoxMustWaitFor(top, false)) return FALSE;
    MarkWaiting(top, true);
    ++s.waiting;
    bool quit = false;
    int quitCode = 0;
    while (!quit && ::IsWindow(top) && BoxMustWaitFor(top, true)) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                break;
            }
            HandleOne(msg);
        }
        if (quit || !::IsWindow(top) || !BoxMustWaitFor(top, true)) break;
        // Woken by the next message, or when the trader's pause is long enough.
        DWORD wait = 250;
        const ULONGLONG since = ::GetTickCount64() - BoxState().lastKeyTick;
        if (since < kTypingPauseMs) wait = static_cast<DWORD>(kTypingPauseMs - since) + 1;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
    }
    --BoxState().waiting;
    if (::IsWindow(top)) MarkWaiting(top, false);
    if (quit) ::PostQuitMessage(quitCode);
    return TRUE;
}

namespace {
// The kept boxes looked at on a timer of the thread (its tick is handled in whatever loop runs: a wait's, a
// box's, the program's): the first whose window's turn has come is shown, in the order they came; a closed
// window's are dropped. A window with a box of its own open (disabled for it) has it answered first.
void CALLBACK ShowKeptBox(HWND, UINT, UINT_PTR, DWORD) {
    BoxThreadState& s = BoxState();
    for (size_t i = 0; i < s.kept.size(); ++i) {
        const HWND top = s.kept[i].top;
        if (::IsWindow(top) && (BoxMustWaitFor(top, true) || !::IsWindowEnabled(top))) continue;
        std::function<void()> show = std::move(s.kept[i].show);
        s.kept.erase(s.kept.begin() + static_cast<std::ptrdiff_t>(i));
        if (!::IsWindow(top)) {
            --i;
            continue;
        }
        MarkWaiting(top, false);
        if (s.kept.empty() && s.keptTimer != 0) {
            ::KillTimer(nullptr, s.keptTimer);
            s.keptTimer = 0;
        }
        show();  // one box at a time: the next tick looks at the rest as they are then
        return;
    }
    if (s.kept.empty() && s.keptTimer != 0) {
        ::KillTimer(nullptr, s.keptTimer);
        s.keptTimer = 0;
    }
}
}  // namespace

BOOL AfxKeepToldBox(HWND hOwner, std::function<void()> show) {
    const HWND top = AfxBoxOwnerOf(hOwner);
    BoxThreadState& s = BoxState();
    if (s.waiting == 0 || !show || s.pumped.empty() || IsInputMessage(s.pumped.back()) || !BoxMustWaitFor(top, false))
        return FALSE;
    s.kept.push_back({top, std::move(show)});
    MarkWaiting(top, true);
    if (s.keptTimer == 0) s.keptTimer = ::SetTimer(nullptr, 0, 100, &ShowKeptBox);
    return TRUE;
}

BOOL AfxBoxWaitsFor(HWND hWindow) { return hWindow != nullptr && ::GetPropA(hWindow, kWaitingProp) != nullptr; }

CAfxSystemBoxScope::CAfxSystemBoxScope(HWND hOwner)
    : m_hTop(AfxBoxOwnerOf(hOwner)), m_bTopDisabled(m_hTop != nullptr && !::IsWindowEnabled(m_hTop)) {
    BoxThreadState& s = BoxState();
    if (s.systemBoxes++ == 0)
        s.filter = ::SetWindowsHookExW(WH_MSGFILTER, &SystemBoxFilter, nullptr, ::GetCurrentThreadId());
    // A box opened from a message the filter hands on has its own loop: the filter serves that one too.
    m_nSavedBusy = s.filterBusy;
    s.filterBusy = 0;
}

CAfxSystemBoxScope::~CAfxSystemBoxScope() {
    if (m_bTopDisabled && ::IsWindow(m_hTop) && ::IsWindowEnabled(m_hTop)) ::EnableWindow(m_hTop, FALSE);
    BoxThreadState& s = BoxState();
    s.filterBusy = m_nSavedBusy;
    if (--s.systemBoxes == 0 && s.filter != nullptr) {
        ::UnhookWindowsHookEx(s.filter);
        s.filter = nullptr;
    }
}

namespace {
struct OwnedSearch {
    HWND owner;
    HWND found;
};
BOOL CALLBACK FindOwnedBox(HWND h, LPARAM lp) {
    OwnedSearch* s = reinterpret_cast<OwnedSearch*>(lp);
    if (h == s->owner || !::IsWindowVisible(h) || !::IsWindowEnabled(h)) return TRUE;
    if (!InFamilyOf(::GetWindow(h, GW_OWNER), s->owner)) return TRUE;
    s->found = h;
    return FALSE;
}
}  // namespace

HWND AfxBoxOf(HWND hWindow) {
    const HWND top = AfxBoxOwnerOf(hWindow);
    if (top == nullptr || ::IsWindowEnabled(top)) return nullptr;
    HWND box = ::GetLastActivePopup(top);
    if (box == top || box == nullptr || !::IsWindowVisible(box) || !::IsWindowEnabled(box) ||
        !InFamilyOf(::GetWindow(box, GW_OWNER), top)) {
        // The windows of the thread come highest first: the box on top of the window's boxes.
        OwnedSearch search = {top, nullptr};
        ::EnumThreadWindows(::GetWindowThreadProcessId(top, nullptr), &FindOwnedBox, reinterpret_cast<LPARAM>(&search));
        box = search.found;
    }
    return box;
}

void AfxReturnFromBox(HWND hOwner) {
    const HWND top = AfxBoxOwnerOf(hOwner);
    if (top == nullptr || AfxBringBoxForward(top)) return;
    if (::IsWindowEnabled(top)) ::SetActiveWindow(top);
    AfxBoxClosed(top);
}

void AfxReturnFromSystemBox(HWND hOwner) {
    // The system activated what it chose as the box closed (not the window disabled for an earlier box): the box
    // the window still has open comes forward, else the window keeps what the system gave it.
    const HWND top = AfxBoxOwnerOf(hOwner);
    if (top == nullptr || AfxBringBoxForward(top)) return;
    if (::GetActiveWindow() == top && ::IsWindowEnabled(top)) ::SetActiveWindow(top);
    AfxBoxClosed(top);
}

BOOL AfxBringBoxForward(HWND hWindow) {
    const HWND box = AfxBoxOf(hWindow);
    if (box == nullptr) return FALSE;
    ::SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(box);
    ::SetActiveWindow(box);
    return TRUE;
}

namespace {
// On a box the layer holds over the other windows while its own window is not the active one.
const char kKeptSeenProp[] = "KrAfx.KeptSeen";

struct SeenSearch {
    HWND active;
    bool change;  // make the changes, else only look whether one is due
    bool due;
};
// A window of the thread disabled for its box: the box is held over the other windows (topmost, without the keys)
// while neither the window nor the box is active, and let go when one of them is.
BOOL CALLBACK KeepBoxSeen(HWND h, LPARAM lp) {
    SeenSearch* s = reinterpret_cast<SeenSearch*>(lp);
    if (!::IsWindowVisible(h) || ::IsWindowEnabled(h) || (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) return TRUE;
    const HWND box = AfxBoxOf(h);
    if (box == nullptr) return TRUE;
    const bool kept = ::GetPropA(box, kKeptSeenProp) != nullptr;
    const bool keep = !InFamilyOf(s->active, h);
    if (keep == kept) return TRUE;
    s->due = true;
    if (!s->change) return FALSE;
    if (keep)
        ::SetPropA(box, kKeptSeenProp, reinterpret_cast<HANDLE>(1));
    else
        ::RemovePropA(box, kKeptSeenProp);
    ::SetWindowPos(box, keep ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}
}  // namespace

UINT AfxKeepBoxesSeenMessage() {
    static const UINT message = ::RegisterWindowMessageA("KrAfx.KeepBoxesSeen");
    return message;
}

void AfxKeepBoxesSeen(HWND hWindow, BOOL bChange) {
    SeenSearch s = {::GetActiveWindow(), bChange != FALSE, false};
    if (s.active == nullptr) return;
    ::EnumThreadWindows(::GetCurrentThreadId(), &KeepBoxSeen, reinterpret_cast<LPARAM>(&s));
    // Due while the activation runs: changed once it is over.
    if (!bChange && s.due) ::PostMessageA(hWindow, AfxKeepBoxesSeenMessage(), 0, 0);
}
