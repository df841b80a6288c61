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

namespace {

// A top-level window of three edits: a code (its first field), a price, a quantity. ownRule: it answers the pick
// message itself, putting the focus in the quantity with its first character selected.
class CPickProbe : public CWnd {
public:
    CWnd code, price, qty;
    bool ownRule = false;
    int picks = 0;
    bool Make(int x) {
        if (!CreateEx(0, AfxRegisterWndClass(0), "picked", WS_POPUP | WS_VISIBLE, x, 10, 300, 160, nullptr, nullptr))
            return false;
        const struct {
            CWnd* edit;
            const char* text;
        } fields[] = {{&code, "10000009"}, {&price, "0.3000"}, {&qty, "10"}};
        int y = 10, id = 101;
        for (const auto& f : fields) {
            if (!f.edit->CreateEx(WS_EX_CLIENTEDGE, "EDIT", f.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                  10, y, 120, 24, m_hWnd, (HMENU)(INT_PTR)id++))
                return false;
            y += 40;
        }
        return true;
    }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == AfxPickedAgainMessage()) {
            ++picks;
            if (!ownRule) return CWnd::WindowProc(msg, wp, lp);
            qty.SetFocus();
            qty.SendMessage(EM_SETSEL, 0, 1);
            return 1;
        }
        return CWnd::WindowProc(msg, wp, lp);
    }
};

}  // namespace

// A window picked again (AfxPickAgain, as the hub calls it for an open window brought forward from a menu or a hot
// key) starts a new order: without a rule of its own, its first field takes the focus with its whole text selected
// and keys typed by hand at once replace it, after the focus was left in another field; with a rule of its own
// (the pick message answered), the focus and the selection are the window's.
TEST_F(KeyChordTest, AWindowPickedAgainStartsInItsFirstFieldOrWhereItsOwnRulePutsIt) {
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "a window with its own rule" : "a window without a rule");
        CWnd other;
        CPickProbe top;
        top.ownRule = own;
        ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP | WS_VISIBLE, 520, 10, 160, 80, nullptr, nullptr));
        ASSERT_TRUE(top.Make(10));
        AfxSetFirstField(&top, &top.code);
        ASSERT_TRUE(BringToForeground(top.m_hWnd));
        AfxOfferFirstField(top.m_hWnd);  // as the hub offers it once the window is made
        ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == top.code.m_hWnd && AfxPendingFirstField(top.m_hWnd) == nullptr; }, 5000));
        // The trader walks to the price; another window; back by a pick.
        top.price.SetFocus();
        ASSERT_TRUE(BringToForeground(other.m_hWnd));
        ::SetWindowPos(top.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ASSERT_EQ(top.m_hWnd, ::GetActiveWindow());
        AfxPickAgain(top.m_hWnd);
        EXPECT_EQ(1, top.picks);
        ASSERT_TRUE(TypeByHand("10000001"));
        if (own) {
            EXPECT_EQ(top.qty.m_hWnd, ::GetFocus());
            EXPECT_EQ("100000010", std::string((LPCSTR)TextOf(top.qty.m_hWnd))) << "typed over the first character";
            EXPECT_EQ("10000009", std::string((LPCSTR)TextOf(top.code.m_hWnd)));
        } else {
            EXPECT_EQ(top.code.m_hWnd, ::GetFocus());
            EXPECT_EQ("10000001", std::string((LPCSTR)TextOf(top.code.m_hWnd))) << "typed over the whole code";
        }
        if (!own) {
            // The window names its quantity for the next pick while the trader works on: nothing waits for an
            // activation, and the pick gives the quantity.
            AfxNameFirstField(top.m_hWnd, top.qty.m_hWnd);
            EXPECT_EQ(nullptr, AfxPendingFirstField(top.m_hWnd));
            ASSERT_TRUE(BringToForeground(other.m_hWnd));
            ::SetWindowPos(top.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            AfxPickAgain(top.m_hWnd);
            ASSERT_TRUE(TypeByHand("5"));
            EXPECT_EQ(top.qty.m_hWnd, ::GetFocus());
            EXPECT_EQ("5", std::string((LPCSTR)TextOf(top.qty.m_hWnd)));
        }
        top.DestroyWindow();
        other.DestroyWindow();
    }
}

// The first field's wait ends when the program itself moves the focus before the field's turn (a window handed a
// contract focuses its price as it opens): the late offer leaves the price the program chose, and keys typed by
// hand land there. Without that move the first field takes the focus.
TEST_F(KeyChordTest, AFieldTheProgramFocusesBeforeTheFirstFieldsTurnKeepsTheFocus) {
    for (bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "the program focuses the price" : "nothing moves the focus");
        CWnd other;
        CPickProbe top;
        ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP | WS_VISIBLE, 520, 10, 160, 80, nullptr, nullptr));
        ASSERT_TRUE(BringToForeground(other.m_hWnd));
        ASSERT_TRUE(top.Make(10));
        AfxSetFirstField(&top, &top.code);
        // Opened as the hub opens a window: forward, and the first field offered once the queue is handled.
        ::SetWindowPos(top.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        AfxOfferFirstField(top.m_hWnd);
        ASSERT_EQ(top.m_hWnd, ::GetActiveWindow());
        if (moved) {
            // What its opener hands it then.
            top.price.SetFocus();
            top.price.SendMessage(EM_SETSEL, 0, -1);
        }
        ASSERT_TRUE(TypeByHand("77"));
        const HWND expected = moved ? top.price.m_hWnd : top.code.m_hWnd;
        EXPECT_EQ(expected, ::GetFocus());
        EXPECT_EQ("77", std::string((LPCSTR)TextOf(expected)));
        EXPECT_EQ(nullptr, AfxPendingFirstField(top.m_hWnd));
        top.DestroyWindow();
        other.DestroyWindow();
    }
}
