// Boxes among several windows, typed into by real keys: while a system message box of one window is open the
// other windows' keys keep their handling (the Enter walk, the F-keys of PreTranslateMessage); a box that answers
// a window the trader is not in waits until he activates it, its window marked meanwhile, and his keys stay in
// the window he types in; a click on a window disabled for its box brings the box forward with the keys; the
// trader's hand since a mark is the window's it went to.
#include "KrWindowTest.h"
#include "KrAfxFields.h"
#include "KrAfxPlace.h"

#include <memory>
#include <string>
#include <vector>

namespace {

const UINT WM_TEST_ANSWER = WM_APP + 41;

// A desk of two fields, a code and a quantity, as the order windows have them: Enter in the code walks to the
// quantity and F2 is the desk's own key, both in PreTranslateMessage. An answer posted to it (WM_TEST_ANSWER)
// says so in a message box.
class CKeyDesk : public CWnd {
public:
    CWnd code, quantity;
    int f2 = 0;
    int answered = 0;  // answer boxes closed
    std::string caption;

    bool Make(const char* title, int x) {
        caption = title;
        if (!CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), title,
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, x, 60, 320, 150, nullptr, nullptr))
            return false;
        return code.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10,
                             140, 24, m_hWnd, (HMENU)101) &&
               quantity.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "5", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10,
                                 50, 140, 24, m_hWnd, (HMENU)102);
    }
    BOOL PreTranslateMessage(MSG* m) override {
        if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN && m->hwnd == code.m_hWnd) {
            quantity.SetFocus();
            return TRUE;
        }
        if (m->message == WM_KEYDOWN && m->wParam == VK_F2) {
            ++f2;
            return TRUE;
        }
        return FALSE;
    }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_TEST_ANSWER) {  // wp: the answer's number, said in its text (0: none)
            const std::string text = "委托已成交" + (wp != 0 ? std::to_string(wp) : std::string());
            MessageBox(text.c_str(), ("提示" + caption).c_str(), MB_OK);
            ++answered;
            return 0;
        }
        return CWnd::WindowProc(msg, wp, lp);
    }
};

bool Activate(HWND h) {
    ::SetForegroundWindow(h);
    ::SetActiveWindow(h);
    return ::GetForegroundWindow() == h;
}

class BoxTest : public KrWindowTest {
protected:
    void SetUp() override {
        KrWindowTest::SetUp();
        AllowReal(AFX_MODAL_MESSAGEBOX);
        ASSERT_TRUE(first.Make("甲", 20));
        ASSERT_TRUE(second.Make("乙", 380));
    }
    void TearDown() override {
        second.DestroyWindow();
        first.DestroyWindow();
        KrWindowTest::TearDown();
    }
    static std::string Text(CWnd& w) { return std::string((LPCSTR)TextOf(w.m_hWnd)); }
    // The trader goes back to 甲's box and answers it with Enter.
    static void AnswerFirstsBoxByHand() {
        Activate(ShownBox("提示甲"));
        ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
    }
    // 甲's system message box open, its own loop running the steps; answered by them, or after a missed one.
    void RunWithFirstsBoxOpen(TimedSteps& steps) {
        steps.WhenMissed([] { return AnswerShownBox("提示甲"); });
        steps.Start();
        EXPECT_EQ(IDOK, first.MessageBox("委托已成交", "提示甲", MB_OK));
        EXPECT_TRUE(PumpUntil([&] { return steps.Done(); }, 5000));
        EXPECT_EQ("", steps.Missed());
    }
    CKeyDesk first, second;
};

// 甲's system message box is open (its own loop runs); the trader turns to 乙 and types a code, Enter, a quantity
// and F2: the Enter walks to the quantity (its old text replaced), F2 is 乙's. Then the box takes its Enter.
TEST_F(BoxTest, AnotherWindowsKeysKeepTheirHandlingWhileASystemBoxIsOpen) {
    ASSERT_TRUE(BringToForeground(first.m_hWnd));
    std::unique_ptr<HandAside> hand;
    std::string code, quantity;
    int f2 = -1;
    TimedSteps steps;
    steps.Add("甲's box up", [] { return ShownBox("提示甲") != nullptr; },
              [&] {
                  Activate(second.m_hWnd);
                  second.code.SetFocus();
              });
    steps.Add("乙 active", [&] { return ::GetForegroundWindow() == second.m_hWnd && ::GetFocus() == second.code.m_hWnd; },
              [&] {
                  std::vector<Chord> keys;
                  for (char c : std::string("600000\r300")) keys.push_back({0, HandKeyOf(c)});
                  keys.push_back({0, VK_F2});
                  hand.reset(new HandAside(keys));
              });
    steps.Add("the keys taken", [&] { return hand->Taken() || hand->Failed(); },
              [&] {
                  code = Text(second.code);
                  quantity = Text(second.quantity);
                  f2 = second.f2;
                  AnswerFirstsBoxByHand();
              });
    RunWithFirstsBoxOpen(steps);
    ASSERT_TRUE(hand);
    EXPECT_FALSE(hand->Failed());
    EXPECT_EQ("600000", code) << "Enter walked on from the code";
    EXPECT_EQ("300", quantity) << "the quantity replaced by the keys after the walk";
    EXPECT_EQ(1, f2) << "乙's F2";
    EXPECT_EQ(nullptr, ShownBox("提示甲"));
}

// An answer comes to 甲 while the trader types an order in 乙: its box waits, 甲's caption marked, and every key
// lands in 乙. He activates 甲: the box shows over it with the keys, its Enter closes it, the mark goes.
TEST_F(BoxTest, AnAnswersBoxWaitsForItsWindowAndTheKeysStayWhereTyped) {
    ASSERT_TRUE(BringToForeground(second.m_hWnd));
    second.code.SetFocus();
    std::unique_ptr<HandAside> hand;
    std::string code, quantity, caption;
    bool shownEarly = false, marked = false;
    TimedSteps steps;
    steps.Add("the answer's turn", [] { return true; },
              [&] {
                  ::PostMessageA(first.m_hWnd, WM_TEST_ANSWER, 0, 0);
                  hand.reset(new HandAside(std::string("600000\r300")));
              });
    steps.Add("the keys taken", [&] { return hand->Taken() || hand->Failed(); },
              [&] {
                  code = Text(second.code);
                  quantity = Text(second.quantity);
                  shownEarly = ShownBox("提示甲") != nullptr || first.answered > 0;
                  marked = AfxBoxWaitsFor(first.m_hWnd) != FALSE;
                  caption = Text(first);
                  Activate(first.m_hWnd);  // the trader picks 甲
              });
    steps.Add("甲's box up", [] { return ShownBox("提示甲") != nullptr && ::GetForegroundWindow() == ShownBox("提示甲"); },
              [&] { ASSERT_TRUE(SendKeyChord(0, VK_RETURN)); });
    steps.Add("the box answered", [&] { return first.answered == 1; }, [] {});
    steps.WhenMissed([&] {
        Activate(first.m_hWnd);  // a box that waits shows then
        return AnswerShownBox("提示甲") || first.answered > 0;
    });
    steps.Start();
    EXPECT_TRUE(PumpUntil([&] { return steps.Done(); }, 30000));
    EXPECT_EQ("", steps.Missed());
    ASSERT_TRUE(hand);
    EXPECT_FALSE(shownEarly) << "the box showed while the trader typed in 乙";
    EXPECT_TRUE(marked);
    EXPECT_NE(std::string::npos, caption.find("有提示待查看")) << caption;
    EXPECT_EQ("600000", code);
    EXPECT_EQ("300", quantity);
    EXPECT_EQ("", Text(first.code)) << "no key of 乙's reached 甲";
    EXPECT_EQ("甲", Text(first)) << "the mark gone with the box";
    EXPECT_FALSE(AfxBoxWaitsFor(first.m_hWnd));
}

// Answers come to 甲 and then to 乙 while the trader types an order in 丙: 甲's box waits, and 乙's, which only
// tells, is kept rather than waiting inside 甲's wait (which would hold 甲's back until 乙 is picked). He picks 甲
// first: its box shows with the keys and takes his Enter; then 乙: its box shows in turn. Every key stays in 丙.
TEST_F(BoxTest, TwoWindowsAnswersEachShowWhenItsOwnWindowIsPickedInEitherOrder) {
    CKeyDesk third;
    ASSERT_TRUE(third.Make("丙", 200));
    ASSERT_TRUE(BringToForeground(third.m_hWnd));
    third.code.SetFocus();
    std::unique_ptr<HandAside> hand;
    bool bothMarked = false, shownEarly = false;
    TimedSteps steps;
    steps.Add("the answers' turn", [] { return true; },
              [&] {
                  ::PostMessageA(first.m_hWnd, WM_TEST_ANSWER, 0, 0);
                  ::PostMessageA(second.m_hWnd, WM_TEST_ANSWER, 0, 0);
                  hand.reset(new HandAside(std::string("600000\r300")));
              });
    steps.Add("the keys taken and both answers waiting",
              [&] { return (hand->Taken() || hand->Failed()) && AfxBoxWaitsFor(second.m_hWnd); },
              [&] {
                  bothMarked = AfxBoxWaitsFor(first.m_hWnd) && AfxBoxWaitsFor(second.m_hWnd);
                  shownEarly = ShownBox("提示甲") != nullptr || ShownBox("提示乙") != nullptr;
                  Activate(first.m_hWnd);  // the trader picks 甲, whose answer came first
              });
    steps.Add("甲's box up", [] { return ShownBox("提示甲") != nullptr && ::GetForegroundWindow() == ShownBox("提示甲"); },
              [&] { ASSERT_TRUE(SendKeyChord(0, VK_RETURN)); });
    steps.Add("甲's box answered", [&] { return first.answered == 1 && ShownBox("提示甲") == nullptr; },
              [&] { Activate(second.m_hWnd); });
    steps.Add("乙's box up", [] { return ShownBox("提示乙") != nullptr && ::GetForegroundWindow() == ShownBox("提示乙"); },
              [&] { ASSERT_TRUE(SendKeyChord(0, VK_RETURN)); });
    steps.Add("乙's box answered", [&] { return ShownBox("提示乙") == nullptr && !AfxBoxWaitsFor(second.m_hWnd); },
              [] {});
    steps.WhenMissed([&] {
        for (CKeyDesk* d : {&first, &second}) {
            Activate(d->m_hWnd);  // a box that waits shows then
            AnswerShownBox(d == &first ? "提示甲" : "提示乙");
        }
        return !AfxBoxWaitsFor(first.m_hWnd) && !AfxBoxWaitsFor(second.m_hWnd) && ShownBox("提示甲") == nullptr &&
               ShownBox("提示乙") == nullptr;
    });
    steps.Start();
    EXPECT_TRUE(PumpUntil([&] { return steps.Done(); }, 30000));
    EXPECT_EQ("", steps.Missed());
    ASSERT_TRUE(hand);
    EXPECT_FALSE(hand->Failed());
    EXPECT_TRUE(bothMarked) << "both windows carry the mark while their answers wait";
    EXPECT_FALSE(shownEarly) << "a box showed while the trader typed in 丙";
    EXPECT_EQ("600000", Text(third.code));
    EXPECT_EQ("300", Text(third.quantity));
    EXPECT_EQ("", Text(first.code));
    EXPECT_EQ("", Text(second.code));
    EXPECT_EQ("乙", Text(second)) << "the mark gone with the box";
    third.DestroyWindow();
}

// Two answers come to 甲 while the trader types in 乙; he picks 甲: its boxes show one after the other in the
// order the answers came, each taking his Enter.
TEST_F(BoxTest, TwoAnswersOfOneWindowShowInTheOrderTheyCame) {
    ASSERT_TRUE(BringToForeground(second.m_hWnd));
    second.code.SetFocus();
    std::unique_ptr<HandAside> hand;
    std::vector<std::string> shown;
    auto boxSays = [](const char* number) {
        const HWND box = ShownBox("提示甲");
        char text[64] = {};
        if (box != nullptr) ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // a message box's text
        return box != nullptr && ::GetForegroundWindow() == box && std::string(text) == std::string("委托已成交") + number;
    };
    TimedSteps steps;
    steps.Add("the answers' turn", [] { return true; },
              [&] {
                  ::PostMessageA(first.m_hWnd, WM_TEST_ANSWER, 1, 0);
                  ::PostMessageA(first.m_hWnd, WM_TEST_ANSWER, 2, 0);
                  hand.reset(new HandAside(std::string("600000\r300")));
              });
    steps.Add("the keys taken", [&] { return hand->Taken() || hand->Failed(); }, [&] { Activate(first.m_hWnd); });
    steps.Add("the first answer's box up", [&] { return boxSays("1"); }, [] { ASSERT_TRUE(SendKeyChord(0, VK_RETURN)); });
    steps.Add("the second answer's box up", [&] { return boxSays("2"); }, [] { ASSERT_TRUE(SendKeyChord(0, VK_RETURN)); });
    steps.Add("both answered", [&] { return first.answered == 2 && ShownBox("提示甲") == nullptr; }, [] {});
    steps.WhenMissed([&] {
        Activate(first.m_hWnd);
        AnswerShownBox("提示甲");
        return first.answered == 2 && ShownBox("提示甲") == nullptr;
    });
    steps.Start();
    EXPECT_TRUE(PumpUntil([&] { return steps.Done(); }, 30000));
    EXPECT_EQ("", steps.Missed());
    ASSERT_TRUE(hand);
    EXPECT_EQ("600000", Text(second.code));
    EXPECT_EQ("300", Text(second.quantity));
    EXPECT_FALSE(AfxBoxWaitsFor(first.m_hWnd));
}

// The trader's hand since a mark, by window: keys typed into 甲's fields are 甲's (asked by the window or a field
// of it), not 乙's; a click into 乙 is a hand in 乙 but no key; the Enter that answers 甲's box is the box's.
TEST_F(BoxTest, TheHandSinceAMarkIsTheWindowsItWentTo) {
    ASSERT_TRUE(BringToForeground(first.m_hWnd));
    first.code.SetFocus();
    const ULONGLONG typed = AfxInputMark();
    EXPECT_FALSE(AfxTypedSince(first.m_hWnd, typed));
    EXPECT_FALSE(AfxHandSince(first.m_hWnd, typed));
    ASSERT_TRUE(TypeByHand("12"));
    EXPECT_EQ("12", Text(first.code));
    EXPECT_TRUE(AfxTypedSince(first.m_hWnd, typed));
    EXPECT_TRUE(AfxTypedSince(first.quantity.m_hWnd, typed)) << "a field asks for its window";
    EXPECT_TRUE(AfxHandSince(first.m_hWnd, typed));
    EXPECT_FALSE(AfxTypedSince(second.m_hWnd, typed));
    EXPECT_FALSE(AfxHandSince(second.m_hWnd, typed));

    const ULONGLONG clicked = AfxInputMark();
    EXPECT_FALSE(AfxTypedSince(first.m_hWnd, clicked)) << "the keys before the mark are not after it";
    RECT rc;
    ::GetWindowRect(second.quantity.m_hWnd, &rc);
    ASSERT_TRUE(SendClick(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == second.quantity.m_hWnd; }, 5000));
    EXPECT_TRUE(AfxHandSince(second.m_hWnd, clicked));
    EXPECT_FALSE(AfxTypedSince(second.m_hWnd, clicked));
    EXPECT_FALSE(AfxHandSince(first.m_hWnd, clicked));

    ASSERT_TRUE(BringToForeground(first.m_hWnd));
    const ULONGLONG boxed = AfxInputMark();
    TimedSteps steps;
    steps.Add("甲's box up", [] { return ShownBox("提示甲") != nullptr; }, [] { AnswerFirstsBoxByHand(); });
    RunWithFirstsBoxOpen(steps);
    EXPECT_FALSE(AfxTypedSince(first.m_hWnd, boxed)) << "the box's Enter is not a key typed into 甲";
    EXPECT_FALSE(AfxTypedSince(nullptr, 0));
}

// 甲's box is open and the trader worked in 乙 over it: a click on 甲 (disabled for its box) brings the box to
// the front, and the box takes the next key.
TEST_F(BoxTest, AClickOnAWindowDisabledForItsBoxBringsTheBox) {
    ASSERT_TRUE(BringToForeground(first.m_hWnd));
    TimedSteps steps;
    steps.Add("甲's box up", [] { return ShownBox("提示甲") != nullptr; }, [&] { Activate(second.m_hWnd); });
    steps.Add("乙 over the box", [&] { return ::GetForegroundWindow() == second.m_hWnd; },
              [&] {
                  // 乙 moved over 甲, leaving a part of 甲 free to click.
                  ::SetWindowPos(second.m_hWnd, HWND_TOP, 40, 60, 0, 0, SWP_NOSIZE);
                  RECT r;
                  ::GetWindowRect(first.m_hWnd, &r);
                  ASSERT_TRUE(SendClick({r.left + 8, r.bottom - 8}));
              });
    steps.Add("the box in front", [] { return ::GetForegroundWindow() == ShownBox("提示甲"); },
              [&] { ASSERT_TRUE(SendKeyChord(0, VK_RETURN)); });
    RunWithFirstsBoxOpen(steps);
}

// The root window a click at the middle of this window would reach.
HWND RootAtMiddle(HWND h) {
    RECT r;
    ::GetWindowRect(h, &r);
    return ::GetAncestor(::WindowFromPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}), GA_ROOT);
}

// 甲's question is open when an answer to 甲 comes: its 提示 shows over the question. Answered, it leaves the
// question in front with the keys, not 甲 (disabled for the question) over it.
TEST_F(BoxTest, ClosingASecondBoxOfAWindowLeavesTheFirstInFront) {
    ASSERT_TRUE(BringToForeground(first.m_hWnd));
    bool questionInFront = false, questionOnTop = false;
    TimedSteps steps;
    steps.Add("the question up", [] { return ShownBox("问题甲") != nullptr; },
              [&] { ::PostMessageA(first.m_hWnd, WM_TEST_ANSWER, 0, 0); });
    steps.Add("the answer's box over it", [] { return ShownBox("提示甲") && ::GetForegroundWindow() == ShownBox("提示甲"); },
              [&] { ASSERT_TRUE(SendKeyChord(0, VK_RETURN)); });
    steps.Add("the answer's box answered", [&] { return first.answered == 1 && !ShownBox("提示甲"); },
              [&] {
                  questionInFront = ::GetForegroundWindow() == ShownBox("问题甲");
                  questionOnTop = RootAtMiddle(ShownBox("问题甲")) == ShownBox("问题甲");
                  ASSERT_TRUE(SendKeyChord(0, VK_ESCAPE));
              });
    steps.Add("the question answered", [] { return !ShownBox("问题甲"); }, [] {}, 3000);
    steps.WhenMissed([] { return !AnswerShownBox("提示甲") && !AnswerShownBox("问题甲"); });
    steps.Start();
    EXPECT_EQ(IDCANCEL, first.MessageBox("确认委托?", "问题甲", MB_OKCANCEL));
    EXPECT_TRUE(PumpUntil([&] { return steps.Done(); }, 5000));
    EXPECT_EQ("", steps.Missed());
    EXPECT_TRUE(questionInFront) << "the question took no keys";
    EXPECT_TRUE(questionOnTop) << "the question lay under its window";
}

// 甲's question is open; the trader turns to 乙 and picks 甲 again, as the hub picks an open window: the question
// comes forward and takes his Enter. Once it is answered and 甲 has done with the answer (its code leaves the focus
// in the quantity, as an order window readies its next order), the pick's focus rule holds: the next order typed by
// hand starts in 甲's first field, over its whole text.
TEST_F(BoxTest, AWindowPickedOverItsOwnBoxStartsInItsFirstFieldOnceTheBoxIsAnswered) {
    first.code.SetWindowText("10000009");
    ASSERT_TRUE(BringToForeground(first.m_hWnd));
    first.quantity.SetFocus();
    TimedSteps steps;
    steps.Add("甲's question up", [] { return ShownBox("问题甲") != nullptr; }, [&] { Activate(second.m_hWnd); });
    steps.Add("乙 active", [&] { return ::GetForegroundWindow() == second.m_hWnd; },
              [&] {
                  AfxBringBoxForward(first.m_hWnd);
                  AfxPickAgain(first.m_hWnd);
              });
    steps.Add("the question in front", [] { return ::GetForegroundWindow() == ShownBox("问题甲"); },
              [&] { ASSERT_TRUE(SendKeyChord(0, VK_RETURN)); });
    steps.Add("the question answered", [] { return !ShownBox("问题甲"); }, [] {}, 3000);
    steps.WhenMissed([] { return AnswerShownBox("问题甲"); });
    steps.Start();
    EXPECT_EQ(IDOK, first.MessageBox("确认委托?", "问题甲", MB_OKCANCEL));
    first.quantity.SetFocus();  // 甲's own code after the answer
    ASSERT_TRUE(TypeByHand("10000001"));
    EXPECT_TRUE(PumpUntil([&] { return steps.Done(); }, 5000));
    EXPECT_EQ("", steps.Missed());
    EXPECT_EQ(first.code.m_hWnd, ::GetFocus());
    EXPECT_EQ("10000001", Text(first.code)) << "typed over the whole code";
    EXPECT_EQ("5", Text(first.quantity));
}

// 甲's box is open and the trader activates 乙, a window over the whole screen: the box stays in sight over 乙
// without taking its keys.
TEST_F(BoxTest, AnOpenBoxStaysInSightOverAFullScreenWindow) {
    ASSERT_TRUE(BringToForeground(first.m_hWnd));
    bool inSight = false;
    std::string typed;
    std::unique_ptr<HandAside> hand;
    TimedSteps steps;
    steps.Add("甲's box up", [] { return ShownBox("提示甲") != nullptr; },
              [&] {
                  const RECT area = AfxWorkAreaFor(RECT{0, 0, 1, 1});
                  ::SetWindowPos(second.m_hWnd, HWND_TOP, area.left, area.top, area.right - area.left,
                                 area.bottom - area.top, 0);
                  Activate(second.m_hWnd);
                  second.code.SetFocus();
              });
    steps.Add("乙 active", [&] { return ::GetForegroundWindow() == second.m_hWnd && ::GetFocus() == second.code.m_hWnd; },
              [&] { hand.reset(new HandAside(std::string("600000"))); });
    steps.Add("乙's keys taken", [&] { return hand->Taken() || hand->Failed(); },
              [&] {
                  inSight = RootAtMiddle(ShownBox("提示甲")) == ShownBox("提示甲");
                  typed = Text(second.code);
                  AnswerFirstsBoxByHand();
              });
    RunWithFirstsBoxOpen(steps);
    EXPECT_TRUE(inSight) << "the box lay under the full-screen window";
    EXPECT_EQ("600000", typed) << "乙 kept its keys";
}

}  // namespace
