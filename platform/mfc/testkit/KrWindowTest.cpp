#include "KrWindowTest.h"

#include "KrAfxFault.h"
#include "KrAfxFields.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <gdiplus.h>
#include <string.h>

KrWindowTest* KrWindowTest::current_ = nullptr;

namespace {
std::mutex g_faultMx;
std::vector<std::string> g_faults;  // reported while a test runs, failed at its end
thread_local int t_testDriving = 0;  // TestDriving scopes alive on this thread
}  // namespace

KrWindowTest::TestDriving::TestDriving() { ++t_testDriving; }
KrWindowTest::TestDriving::~TestDriving() { --t_testDriving; }

void KrWindowTest::OnFault(LPCSTR lpszFault) {
    if (t_testDriving > 0) return;  // the test's own driving, reported on its own thread
    std::lock_guard<std::mutex> lock(g_faultMx);
    g_faults.push_back(lpszFault ? lpszFault : "");
}

void KrWindowTest::SetUp() {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_LINK_CLASS | ICC_DATE_CLASSES |
                                                 ICC_INTERNET_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    current_ = this;
    prevAnswerer_ = AfxSetModalAnswerer(&KrWindowTest::Answerer);
    prevShown_ = AfxSetModalShownHook(&KrWindowTest::Shown);
    {
        std::lock_guard<std::mutex> lock(g_faultMx);
        g_faults.clear();
    }
    AfxSetFaultHook(&KrWindowTest::OnFault);
}

void KrWindowTest::TearDown() {
    AfxSetModalAnswerer(prevAnswerer_);
    AfxSetModalShownHook(prevShown_);
    AfxSetFaultHook(nullptr);
    {
        std::lock_guard<std::mutex> lock(g_faultMx);
        for (const std::string& f : g_faults) ADD_FAILURE() << "fault reported during the test: " << f;
        g_faults.clear();
    }
    current_ = nullptr;
    for (const Answer& a : answers_)
        ADD_FAILURE() << "scripted answer never used: kind " << a.kind << " caption '" << a.caption << "'";
    PumpFor(0);
}

BOOL KrWindowTest::Answerer(const AFX_MODAL_REQUEST* req, INT_PTR* pResult) {
    KrWindowTest* self = current_;
    if (!self) return FALSE;
    ModalRecord rec{req->nKind, req->lpszCaption ? req->lpszCaption : "", req->lpszText ? req->lpszText : "", false, 0};
    for (size_t i = 0; i < self->answers_.size(); ++i) {
        const Answer& a = self->answers_[i];
        if (a.kind == req->nKind && (a.caption.empty() || a.caption == rec.caption)) {
            *pResult = a.result;
            rec.answered = true;
            rec.result = a.result;
            self->answers_.erase(self->answers_.begin() + (ptrdiff_t)i);
            self->log_.push_back(rec);
            return TRUE;
        }
    }
    self->log_.push_back(rec);
    if (req->nKind >= 0 && req->nKind < 4 && self->allowReal_[req->nKind]) return FALSE;
    ADD_FAILURE() << "unscripted modal (kind " << req->nKind << ") caption '" << rec.caption << "' text '" << rec.text
                  << "'";
    *pResult = req->nKind == AFX_MODAL_MENU ? 0 : IDCANCEL;
    return TRUE;
}

void KrWindowTest::Shown(CWnd* pDlg) {
    if (current_ && current_->shown_) {
        auto fn = current_->shown_;
        fn(pDlg);
    }
}

namespace {
// The wait of WithOpenMenu, seen by its timer.
struct OpenMenuWait {
    std::function<void(HWND)> shown;
    ULONGLONG deadline;
    bool done;
    bool ran;
};
OpenMenuWait* g_openMenu = nullptr;
const UINT_PTR kOpenMenuTimer = 0x4B52;

BOOL CALLBACK FindMenuWindow(HWND h, LPARAM found) {
    char cls[16] = {};
    // A popup menu's window is of the system's menu class, "#32768".
    if (::GetClassNameA(h, cls, sizeof cls) > 0 && strcmp(cls, "#32768") == 0 && ::IsWindowVisible(h)) {
        *reinterpret_cast<HWND*>(found) = h;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK OpenMenuTick(HWND, UINT, UINT_PTR, DWORD) {
    OpenMenuWait* w = g_openMenu;
    if (w == nullptr || w->done) return;
    HWND menu = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindMenuWindow, reinterpret_cast<LPARAM>(&menu));
    if (menu != nullptr) {
        w->done = true;
        ::UpdateWindow(menu);  // the items are drawn before shown looks at them
        w->shown(menu);
        w->ran = true;
        ::EndMenu();
    } else if (::GetTickCount64() >= w->deadline) {
        w->done = true;
        ::EndMenu();
    }
}
}  // namespace

bool KrWindowTest::WithOpenMenu(HWND owner, const std::function<void()>& track,
                                const std::function<void(HWND)>& shown, DWORD timeoutMs) {
    OpenMenuWait wait = {shown, ::GetTickCount64() + timeoutMs, false, false};
    OpenMenuWait* prevWait = g_openMenu;
    const bool prevReal = allowReal_[AFX_MODAL_MENU];
    g_openMenu = &wait;
    allowReal_[AFX_MODAL_MENU] = true;
    ::SetTimer(owner, kOpenMenuTimer, 10, &OpenMenuTick);
    track();
    ::KillTimer(owner, kOpenMenuTimer);
    allowReal_[AFX_MODAL_MENU] = prevReal;
    g_openMenu = prevWait;
    return wait.ran;
}

void KrWindowTest::AnswerDialog(const char* caption, INT_PTR result) {
    answers_.push_back({AFX_MODAL_DIALOG, caption ? caption : "", result});
}
void KrWindowTest::AnswerMessageBox(const char* caption, int result) {
    answers_.push_back({AFX_MODAL_MESSAGEBOX, caption ? caption : "", result});
}
void KrWindowTest::AnswerMenu(UINT id) { answers_.push_back({AFX_MODAL_MENU, "", (INT_PTR)id}); }

bool KrWindowTest::PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs) {
    ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage((int)msg.wParam);
                return cond();
            }
            {
                CAfxFieldWalk walk(msg);
                if (!AfxPreTranslateMessage(&msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageA(&msg);
                }
            }
            if (cond()) return true;
        }
        if (cond()) return true;
        ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        // Sleep until a message arrives, never spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, (DWORD)std::min<ULONGLONG>(end - now, 50), QS_ALLINPUT);
    }
}

void KrWindowTest::PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

void KrWindowTest::PostKey(HWND h, UINT vk) {
    UINT scan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    PostMessageA(h, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageA(h, WM_KEYUP, vk, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

bool KrWindowTest::SendKeyChord(UINT modifiers, UINT vk) {
    const UINT mods[3][2] = {{MOD_CONTROL, VK_CONTROL}, {MOD_SHIFT, VK_SHIFT}, {MOD_ALT, VK_MENU}};
    std::vector<INPUT> in;
    auto key = [&](UINT code, bool up) {
        INPUT i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = (WORD)code;
        i.ki.wScan = (WORD)MapVirtualKeyA(code, MAPVK_VK_TO_VSC);
        i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        in.push_back(i);
    };
    for (const auto& m : mods)
        if (modifiers & m[0]) key(m[1], false);
    key(vk, false);
    key(vk, true);
    for (int k = 2; k >= 0; --k)
        if (modifiers & mods[k][0]) key(mods[k][1], true);
    return SendInput((UINT)in.size(), in.data(), sizeof(INPUT)) == (UINT)in.size();
}

namespace {
thread_local int t_keyReleasesTaken = 0;

LRESULT CALLBACK CountKeyReleases(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP))
        ++t_keyReleasesTaken;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

bool KrWindowTest::SendKeyChordTaken(UINT modifiers, UINT vk, DWORD timeoutMs) {
    const HHOOK hook = ::SetWindowsHookExA(WH_GETMESSAGE, &CountKeyReleases, nullptr, ::GetCurrentThreadId());
    if (hook == nullptr) return false;
    int releases = 1;
    for (UINT m : {MOD_CONTROL, MOD_SHIFT, MOD_ALT})
        if (modifiers & m) ++releases;
    const int before = t_keyReleasesTaken;
    const bool sent = SendKeyChord(modifiers, vk);
    const bool taken = sent && PumpUntil([&] { return t_keyReleasesTaken - before >= releases; }, timeoutMs);
    ::UnhookWindowsHookEx(hook);
    return taken;
}

bool KrWindowTest::TypeByHand(const std::vector<Chord>& chords, DWORD timeoutMs) {
    const HHOOK hook = ::SetWindowsHookExA(WH_GETMESSAGE, &CountKeyReleases, nullptr, ::GetCurrentThreadId());
    if (hook == nullptr) return false;
    const int before = t_keyReleasesTaken;
    int releases = 0;
    bool sent = true;
    // A hand's rhythm, the same every run, between 20 and 60 ms.
    DWORD gap = 20;
    for (size_t i = 0; i < chords.size(); ++i) {
        sent = SendKeyChord(chords[i].modifiers, chords[i].vk) && sent;
        ++releases;
        for (UINT m : {MOD_CONTROL, MOD_SHIFT, MOD_ALT})
            if (chords[i].modifiers & m) ++releases;
        if (i + 1 < chords.size()) PumpFor(gap);  // the gap between two keys of a hand, messages served
        gap = 20 + (gap * 27 + 13) % 41;
    }
    const bool taken = sent && PumpUntil([&] { return t_keyReleasesTaken - before >= releases; }, timeoutMs);
    ::UnhookWindowsHookEx(hook);
    return taken;
}

UINT KrWindowTest::HandKeyOf(char c) {
    switch (c) {
        case '.': return VK_OEM_PERIOD;
        case '-': return VK_OEM_MINUS;
        case '\r': return VK_RETURN;
        case '\t': return VK_TAB;
        case '\b': return VK_BACK;
        case ' ': return VK_SPACE;
        default: return static_cast<UINT>(static_cast<unsigned char>(c));
    }
}

struct KrWindowTest::HandAside::State {
    HHOOK hook = nullptr;
    int before = 0;
    int releases = 0;
    std::atomic<int> typed{0};  // 1 every key went in, 2 one did not
    std::thread hand;
};

namespace {
std::vector<KrWindowTest::Chord> ChordsOf(const std::string& keys) {
    std::vector<KrWindowTest::Chord> chords;
    for (char c : keys) chords.push_back({0, KrWindowTest::HandKeyOf(c)});
    return chords;
}
}  // namespace

KrWindowTest::HandAside::HandAside(const std::string& keys) : HandAside(ChordsOf(keys)) {}

KrWindowTest::HandAside::HandAside(const std::vector<Chord>& chords) : state_(new State) {
    state_->hook = ::SetWindowsHookExA(WH_GETMESSAGE, &CountKeyReleases, nullptr, ::GetCurrentThreadId());
    state_->before = t_keyReleasesTaken;
    for (const Chord& c : chords) {
        ++state_->releases;
        for (UINT m : {MOD_CONTROL, MOD_SHIFT, MOD_ALT})
            if (c.modifiers & m) ++state_->releases;
    }
    State* st = state_;
    st->hand = std::thread([st, chords] {
        bool sent = true;
        DWORD gap = 20;
        for (size_t i = 0; i < chords.size(); ++i) {
            sent = SendKeyChord(chords[i].modifiers, chords[i].vk) && sent;
            if (i + 1 < chords.size()) ::Sleep(gap);  // the gap between two keys of a hand
            gap = 20 + (gap * 27 + 13) % 41;
        }
        st->typed = sent ? 1 : 2;
    });
}

KrWindowTest::HandAside::~HandAside() {
    state_->hand.join();
    if (state_->hook) ::UnhookWindowsHookEx(state_->hook);
    delete state_;
}

bool KrWindowTest::HandAside::Taken() const {
    return state_->hook != nullptr && state_->typed == 1 && t_keyReleasesTaken - state_->before >= state_->releases;
}

bool KrWindowTest::HandAside::Failed() const { return state_->hook == nullptr || state_->typed == 2; }

namespace {
KrWindowTest::TimedSteps* g_timedSteps = nullptr;
}

KrWindowTest::TimedSteps::~TimedSteps() {
    if (timer_) ::KillTimer(nullptr, timer_);
    if (g_timedSteps == this) g_timedSteps = nullptr;
}

void KrWindowTest::TimedSteps::Add(const char* name, std::function<bool()> when, std::function<void()> act,
                                   DWORD timeoutMs) {
    steps_.push_back({name, std::move(when), std::move(act), timeoutMs});
}

void KrWindowTest::TimedSteps::Start() {
    g_timedSteps = this;
    turnAt_ = ::GetTickCount64();
    timer_ = ::SetTimer(nullptr, 0, 15, &TimedSteps::Tick);
}

void CALLBACK KrWindowTest::TimedSteps::Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (g_timedSteps) g_timedSteps->Run();
}

void KrWindowTest::TimedSteps::Run() {
    if (running_) return;  // an action that serves messages does not run the steps again
    if (done_) {
        if (!missed_.empty() && cleanup_ && cleanup_()) cleanup_ = nullptr;
        if (!cleanup_ && timer_) {
            ::KillTimer(nullptr, timer_);
            timer_ = 0;
        }
        return;
    }
    running_ = true;
    while (next_ < steps_.size()) {
        Step& st = steps_[next_];
        if (!st.when()) {
            if (::GetTickCount64() - turnAt_ > st.timeoutMs) {
                missed_ = st.name;
                ADD_FAILURE() << "step never came: " << st.name;
                done_ = true;
            }
            break;
        }
        ++next_;
        turnAt_ = ::GetTickCount64();
        st.act();
    }
    if (next_ >= steps_.size()) done_ = true;
    if (done_ && timer_ && (missed_.empty() || !cleanup_)) {
        ::KillTimer(nullptr, timer_);
        timer_ = 0;
    }
    running_ = false;
}

bool KrWindowTest::TypeByHand(const std::string& keys, DWORD timeoutMs) {
    std::vector<Chord> chords;
    for (char c : keys) chords.push_back({0, HandKeyOf(c)});
    return TypeByHand(chords, timeoutMs);
}

bool KrWindowTest::SendLeftButton(bool up) {
    INPUT i = {};
    i.type = INPUT_MOUSE;
    i.mi.dwFlags = up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
    return SendInput(1, &i, sizeof(INPUT)) == 1;
}

bool KrWindowTest::SendClick(POINT screen) {
    // The press and the release carry the point themselves. A press without a position lands where the system
    // holds the pointer when it takes the press, and under Wine a pointer move also comes back from the X server
    // as a motion of its own: on a busy machine the echo of an earlier move (to the last click's point) came back
    // after this move and put the pointer back there, so the click went to the field clicked before.
    if (!SetCursorPos(screen.x, screen.y)) return false;
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const int x0 = GetSystemMetrics(SM_XVIRTUALSCREEN), y0 = GetSystemMetrics(SM_YVIRTUALSCREEN);
    if (w <= 1 || h <= 1) return false;
    INPUT i[2] = {};
    for (int k = 0; k < 2; ++k) {
        i[k].type = INPUT_MOUSE;
        i[k].mi.dx = static_cast<LONG>((screen.x - x0) * 65535LL / (w - 1));
        i[k].mi.dy = static_cast<LONG>((screen.y - y0) * 65535LL / (h - 1));
        i[k].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK |
                          (k == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    }
    return SendInput(2, i, sizeof(INPUT)) == 2;
}

namespace {
HWND g_clickTarget = nullptr;
int g_clickReleases = 0;
HHOOK g_clickHook = nullptr;

LRESULT CALLBACK CountReleases(int code, WPARAM removed, LPARAM lp) {
    const MSG* m = reinterpret_cast<const MSG*>(lp);
    if (code >= 0 && removed == PM_REMOVE && m->message == WM_LBUTTONUP && m->hwnd == g_clickTarget) ++g_clickReleases;
    return CallNextHookEx(g_clickHook, code, removed, lp);
}
}  // namespace

bool KrWindowTest::SendClickTaken(HWND target, POINT screen, DWORD timeoutMs) {
    // The release is seen as this thread takes it from its queue, in any loop (a hook on the thread's message
    // retrieval), so a box the press opened does not hide it.
    g_clickTarget = target;
    g_clickReleases = 0;
    g_clickHook = SetWindowsHookExA(WH_GETMESSAGE, CountReleases, nullptr, GetCurrentThreadId());
    const bool taken =
        g_clickHook != nullptr && SendClick(screen) && PumpUntil([] { return g_clickReleases > 0; }, timeoutMs);
    if (g_clickHook != nullptr) UnhookWindowsHookEx(g_clickHook);
    g_clickHook = nullptr;
    g_clickTarget = nullptr;
    return taken;
}

bool KrWindowTest::SendDrag(POINT from, POINT to) {
    // The pointer first put on the drag's start by this thread, the windows' own, and that move taken. Under
    // Wine each pointer move also comes back from the X server as a motion of its own, and the X driver drops that
    // echo only on the thread that moved the pointer: moved to the start by the hand's thread, the start's echo
    // could reach the window late, after the move to the end and inside the system's move, which then let go at
    // the start. With the pointer already there, the hand's move to the start moves nothing.
    SetCursorPos(from.x, from.y);
    if (!PumpUntil([] { return HIWORD(GetQueueStatus(QS_INPUT)) == 0 && GetCapture() == nullptr; }, 5000))
        return false;
    // A hand that holds the button: the pointer moves only once the press was taken (the system's move of
    // a window began, or a window took the mouse), from a thread of its own while this one serves messages.
    const DWORD tid = GetCurrentThreadId();
    std::atomic<int> done{0};
    std::thread hand([&] {
        bool ok = SetCursorPos(from.x, from.y) && SendLeftButton(false);
        GUITHREADINFO gi = {sizeof gi};
        for (int i = 0; ok && i < 500; ++i) {
            if (GetGUIThreadInfo(tid, &gi) && ((gi.flags & GUI_INMOVESIZE) || gi.hwndCapture)) break;
            Sleep(10);  // the pause between asks of this bounded wait (at most 5 s): the press has no event here
        }
        ok = SetCursorPos(to.x, to.y) && ok;
        ok = SendLeftButton(true) && ok;
        done = ok ? 1 : 2;
    });
    PumpUntil([&] { return done != 0; }, 10000);
    hand.join();
    return done == 1;
}

namespace {
struct ShownBoxSearch {
    const char* caption;
    HWND found;
};
BOOL CALLBACK FindShownBox(HWND h, LPARAM lp) {
    ShownBoxSearch* s = reinterpret_cast<ShownBoxSearch*>(lp);
    char text[256] = {};
    char cls[16] = {};
    ::GetClassNameA(h, cls, sizeof cls);
    if (strcmp(cls, "#32770") != 0 || !::IsWindowVisible(h)) return TRUE;
    ::GetWindowTextA(h, text, sizeof text);
    if (strcmp(text, s->caption) != 0) return TRUE;
    s->found = h;
    return FALSE;
}
}  // namespace

HWND KrWindowTest::ShownBox(const char* caption) {
    ShownBoxSearch s = {caption, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindShownBox, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

bool KrWindowTest::AnswerShownBox(const char* caption) {
    const HWND box = ShownBox(caption);
    if (box) ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    return box != nullptr;
}

bool KrWindowTest::BringToForeground(HWND top, DWORD timeoutMs) {
    if (!IsWindow(top)) return false;
    ShowWindow(top, SW_SHOW);
    SetForegroundWindow(top);
    SetActiveWindow(top);
    if (!IsChild(top, GetFocus())) SetFocus(top);
    return PumpUntil([&] { return GetForegroundWindow() == top; }, timeoutMs);
}

void KrWindowTest::TypeText(HWND h, const char* text) {
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) PostMessageA(h, WM_CHAR, *p, 1);
}

bool KrWindowTest::PutOnClipboard(HWND owner, const char* text) {
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    const size_t n = strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
    bool ok = false;
    if (block) {
        memcpy(GlobalLock(block), text, n);
        GlobalUnlock(block);
        ok = SetClipboardData(CF_TEXT, block) != nullptr;
        if (!ok) GlobalFree(block);
    }
    CloseClipboard();
    return ok;
}

static LPARAM ClientPoint(HWND h, int x, int y) {
    RECT rc;
    GetClientRect(h, &rc);
    if (x < 0) x = (rc.left + rc.right) / 2;
    if (y < 0) y = (rc.top + rc.bottom) / 2;
    return MAKELPARAM(x, y);
}

void KrWindowTest::Click(HWND h, int x, int y) {
    LPARAM pt = ClientPoint(h, x, y);
    PostMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, pt);
    PostMessageA(h, WM_LBUTTONUP, 0, pt);
}

void KrWindowTest::RightClick(HWND h, int x, int y) {
    LPARAM pt = ClientPoint(h, x, y);
    PostMessageA(h, WM_RBUTTONDOWN, MK_RBUTTON, pt);
    PostMessageA(h, WM_RBUTTONUP, 0, pt);
}

HWND KrWindowTest::WindowAtPoint(HWND root, POINT screen) {
    HWND at = root;
    for (;;) {
        HWND deeper = nullptr;
        for (HWND c = ::GetWindow(at, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            RECT r;
            if (!::IsWindowVisible(c) || !::GetWindowRect(c, &r) || !::PtInRect(&r, screen)) continue;
            if (::SendMessageA(c, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) continue;
            deeper = c;
            break;
        }
        if (!deeper) return at;
        at = deeper;
    }
}

CString KrWindowTest::TextOf(HWND h) {
    CString s;
    int n = GetWindowTextLengthA(h);
    GetWindowTextA(h, s.GetBuffer(n), n + 1);
    s.ReleaseBuffer();
    return s;
}

int KrWindowTest::CellPixelsOfColour(CListCtrl& list, int row, int col, COLORREF colour) {
    CRect cell, area;
    if (!list.GetSubItemRect(row, col, LVIR_LABEL, cell)) return 0;
    list.GetClientRect(&area);
    HDC screen = ::GetDC(list.m_hWnd);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, area.Width(), area.Height());
    HGDIOBJ old = ::SelectObject(mem, bmp);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_LISTVIEW;
    dis.itemID = (UINT)row;
    dis.hDC = mem;
    dis.hwndItem = list.m_hWnd;
    list.GetItemRect(row, &dis.rcItem, LVIR_BOUNDS);
    list.DrawItem(&dis);
    int n = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x) n += ::GetPixel(mem, x, y) == colour;
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(list.m_hWnd, screen);
    return n;
}

bool KrWindowTest::SaveScreenshot(HWND h, const char* path, bool redraw) {
    RECT rc;
    if (!GetWindowRect(h, &rc)) return false;
    // The picture's folder is made first (each missing level in turn): a test run in a fresh build folder has
    // none yet.
    if (path != nullptr) {
        const std::string file(path);
        for (size_t cut = file.find_first_of("\\/", 1); cut != std::string::npos; cut = file.find_first_of("\\/", cut + 1)) {
            const std::string folder = file.substr(0, cut);
            if (folder != ".." && folder != "." && folder.back() != ':') ::CreateDirectoryA(folder.c_str(), nullptr);
        }
    }
    // A visible window is read from the screen, so only its part on the screen (a frame one pixel wider
    // than the screen would make the copy fail).
    const RECT screenRc = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (IsWindowVisible(h) && !IntersectRect(&rc, &rc, &screenRc)) return false;
    int w = rc.right - rc.left, hgt = rc.bottom - rc.top;
    if (w <= 0 || hgt <= 0) return false;
    if (redraw) RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, hgt);
    HGDIOBJ old = SelectObject(mem, bmp);
    // A visible window is read back from the screen (what people see); a hidden one is asked
    // to print itself.
    if (!IsWindowVisible(h) || !BitBlt(mem, 0, 0, w, hgt, screen, rc.left, rc.top, SRCCOPY)) PrintWindow(h, mem, 0);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);

    bool ok = false;
    Gdiplus::GdiplusStartupInput in;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &in, nullptr) == Gdiplus::Ok) {
        UINT num = 0, size = 0;
        Gdiplus::GetImageEncodersSize(&num, &size);
        std::vector<BYTE> buf(size ? size : 1);
        auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
        Gdiplus::GetImageEncoders(num, size, codecs);
        for (UINT i = 0; i < num; ++i) {
            if (wcscmp(codecs[i].MimeType, L"image/png") != 0) continue;
            wchar_t wpath[MAX_PATH];
            MultiByteToWideChar(CP_ACP, 0, path, -1, wpath, MAX_PATH);
            Gdiplus::Bitmap* image = Gdiplus::Bitmap::FromHBITMAP(bmp, nullptr);
            if (image) {
                ok = image->Save(wpath, &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
                delete image;
            }
            break;
        }
        Gdiplus::GdiplusShutdown(token);
    }
    DeleteObject(bmp);
    return ok;
}

std::string KrWindowTest::FreshTempFolder(const std::string& name, const std::vector<std::string>& subfolders) {
    char tmp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, tmp);
    std::string path(tmp);
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += name;
    RemoveFolder(path);
    ::CreateDirectoryA(path.c_str(), nullptr);
    for (const std::string& sub : subfolders) {
        std::string at = path;
        size_t from = 0;
        // Each level of a nested name ("config\\Skin") is made in turn.
        while (from <= sub.size()) {
            const size_t cut = sub.find('\\', from);
            at = path + "\\" + sub.substr(0, cut == std::string::npos ? sub.size() : cut);
            ::CreateDirectoryA(at.c_str(), nullptr);
            if (cut == std::string::npos) break;
            from = cut + 1;
        }
    }
    return path;
}

void KrWindowTest::RemoveFolder(const std::string& path) {
    WIN32_FIND_DATAA d;
    HANDLE h = ::FindFirstFileA((path + "\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::string n = d.cFileName;
            if (n == "." || n == "..") continue;
            const std::string full = path + "\\" + n;
            if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveFolder(full);
            else {
                ::SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileA(full.c_str());
            }
        } while (::FindNextFileA(h, &d));
        ::FindClose(h);
    }
    ::RemoveDirectoryA(path.c_str());
}
