// Real keyboard input through the test kit: a chord sent with SendInput reaches the foreground window's
// focus as key and character messages, and becomes WM_HOTKEY for a window that registered it system-wide,
// also when another window is in front.
#include "KrWindowTest.h"
#include "KrAfxFields.h"

#include <vector>

namespace {

class CKeyProbe : public CWnd {
public:
    struct Seen {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    };
    std::vector<Seen> seen;
    bool Saw(UINT msg, WPARAM wp) const {
        for (const Seen& s : seen)
            if (s.msg == msg && s.wp == wp) return true;
        return false;
    }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_HOTKEY || msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_CHAR) seen.push_back({msg, wp, lp});
        return CWnd::WindowProc(msg, wp, lp);
    }
};

class KeyChordTest : public KrWindowTest {};

TEST_F(KeyChordTest, ChordsReachTheFocusOrTheirHotKeyWindow) {
    CKeyProbe owner, front;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr));
    ASSERT_TRUE(front.CreateEx(0, AfxRegisterWndClass(0), "front", WS_POPUP | WS_VISIBLE, 240, 10, 200, 100, nullptr, nullptr));
    ASSERT_TRUE(BringToForeground(front.m_hWnd));
    EXPECT_EQ(front.m_hWnd, ::GetForegroundWindow());
    EXPECT_EQ(front.m_hWnd, ::GetFocus());

    // A plain key and a shifted one: key-down and character at the focus.
    ASSERT_TRUE(SendKeyChord(0, 'K'));
    ASSERT_TRUE(PumpUntil([&] { return front.Saw(WM_CHAR, 'k'); }, 3000));
    EXPECT_TRUE(front.Saw(WM_KEYDOWN, 'K'));
    ASSERT_TRUE(SendKeyChord(MOD_SHIFT, 'K'));
    ASSERT_TRUE(PumpUntil([&] { return front.Saw(WM_CHAR, 'K'); }, 3000));

    // A registered chord goes to its window, not to the one in front.
    ASSERT_TRUE(::RegisterHotKey(owner.m_hWnd, 0x4B01, MOD_CONTROL, VK_F11));
    front.seen.clear();
    ASSERT_TRUE(SendKeyChord(MOD_CONTROL, VK_F11));
    ASSERT_TRUE(PumpUntil([&] { return owner.Saw(WM_HOTKEY, 0x4B01); }, 3000));
    EXPECT_EQ(MAKELPARAM(MOD_CONTROL, VK_F11), owner.seen.back().lp);
    EXPECT_FALSE(front.Saw(WM_KEYDOWN, VK_F11));
    // Free again, the chord is an ordinary key of the focus.
    ASSERT_TRUE(::UnregisterHotKey(owner.m_hWnd, 0x4B01));
    owner.seen.clear();
    ASSERT_TRUE(SendKeyChord(MOD_CONTROL, VK_F11));
    ASSERT_TRUE(PumpUntil([&] { return front.Saw(WM_KEYDOWN, VK_F11); }, 3000));
    EXPECT_FALSE(owner.Saw(WM_HOTKEY, 0x4B01));
    EXPECT_TRUE(front.Saw(WM_KEYDOWN, VK_CONTROL));
    // The modifiers were released: a later plain key is plain.
    EXPECT_EQ(0, ::GetAsyncKeyState(VK_CONTROL) & 0x8000);

    ASSERT_TRUE(BringToForeground(owner.m_hWnd));
    EXPECT_EQ(owner.m_hWnd, ::GetForegroundWindow());
    front.DestroyWindow();
    owner.DestroyWindow();
}

}  // namespace

// A window just opened names its first field; the trader's click that brings it forward lands in another of its
// fields: the click's field keeps the focus (the first field gives way), and keys typed go there. Without a
// click the first field takes the focus as the window activates.
TEST_F(KeyChordTest, AClickIntoAFieldOfAWindowJustOpenedKeepsTheFocusFromItsFirstField) {
    for (bool clicked : {true, false}) {
        SCOPED_TRACE(clicked ? "brought forward by a click into its second field" : "brought forward without a click");
        CWnd other, top, first, second;
        ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP | WS_VISIBLE, 520, 10, 160, 80, nullptr, nullptr));
        ASSERT_TRUE(top.CreateEx(0, AfxRegisterWndClass(0), "opened", WS_POPUP | WS_VISIBLE, 10, 10, 300, 120, nullptr, nullptr));
        ASSERT_TRUE(first.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "10", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 120, 24, top.m_hWnd, (HMENU)101));
        ASSERT_TRUE(second.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 60, 120, 24, top.m_hWnd, (HMENU)102));
        AfxSetFirstField(&top, &first);
        ASSERT_TRUE(BringToForeground(other.m_hWnd));
        ASSERT_NE(nullptr, AfxPendingFirstField(top.m_hWnd));
        if (clicked) {
            RECT r;
            ::GetWindowRect(second.m_hWnd, &r);
            ASSERT_TRUE(SendClick({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
        } else {
            ASSERT_TRUE(BringToForeground(top.m_hWnd));
        }
        const HWND expected = clicked ? second.m_hWnd : first.m_hWnd;
        ASSERT_TRUE(PumpUntil([&] { return ::GetActiveWindow() == top.m_hWnd && AfxPendingFirstField(top.m_hWnd) == nullptr; }, 5000));
        PumpFor(0);  // the activation's offer of the first field handled
        EXPECT_EQ(expected, ::GetFocus());
        ASSERT_TRUE(SendKeyChord(0, '7'));
        EXPECT_TRUE(PumpUntil([&] { return TextOf(expected) == "7"; }, 5000))
            << "the field holds \"" << (LPCSTR)TextOf(expected) << "\"";
        top.DestroyWindow();
        other.DestroyWindow();
    }
}
