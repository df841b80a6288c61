// Real keyboard input through the test kit: a chord sent with SendInput reaches the foreground window's
// focus as key and character messages, and becomes WM_HOTKEY for a window that registered it system-wide,
// also when another window is in front.
#include "KrWindowTest.h"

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
