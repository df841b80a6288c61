// Skin controls against a recording owner: notification sequences of the three buttons, tree routing,
// invisible and non-responsive controls, redraw rules and the timer mix-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KrSkinHosts.h"
#include "KrWindowTest.h"

namespace {

// Logs notifications as "c<code>" and redraw requests as "i" (cache kept) or "I" (cache reset).
struct Recorder : CMessageInterface {
  std::vector<std::string> log;
  // Take does not clear this list, so back() is still the latest redraw area after the log has
  // been emptied.
  std::vector<CRect> rects;
  LRESULT OnMessage(UINT, UINT nCode, WPARAM, LPARAM) override {
    log.push_back("c" + std::to_string(nCode));
    return 0;
  }
  LRESULT InvalidateControl(const CRect& rc, BOOL reset, CControlBase*) override {
    log.push_back(reset ? "I" : "i");
    rects.push_back(rc);
    return 0;
  }
  // Joins the entries with single spaces, so "c3" and "i" give "c3 i", and empties the log; the
  // next expectation sees only what came after.
  std::string Take() {
    std::string s;
    for (auto& e : log) s += (s.empty() ? "" : " ") + e;
    log.clear();
    return s;
  }
};

// kIn lies inside RC and kOut outside it; every Drive sequence depends on that, so change the
// three together.
const CPoint kIn(15, 15), kOut(200, 200);
const CRect RC(10, 10, 50, 30);

enum Act { MOVE_IN, MOVE_OUT, DOWN_IN, DOWN_OUT, UP_IN, UP_OUT, TICK };

// The result also holds whatever was logged before the call, so tests call Take first when their
// set-up has left entries behind.
std::string Drive(CControlBase& c, Recorder& r, const std::vector<Act>& acts) {
  for (Act a : acts) {
    switch (a) {
    case MOVE_IN: c.RouteMouseMove(0, kIn); break;
    case MOVE_OUT: c.RouteMouseMove(0, kOut); break;
    case DOWN_IN: c.RouteLButtonDown(0, kIn); break;
    case DOWN_OUT: c.RouteLButtonDown(0, kOut); break;
    case UP_IN: c.RouteLButtonUp(0, kIn); break;
    case UP_OUT: c.RouteLButtonUp(0, kOut); break;
    case TICK: c.RouteTimer(); break;
    }
  }
  return r.Take();
}

// In these rows code 3 comes with a move inside, 4 with leaving, 1 with the press and 2 with a
// release inside. A leave while the button is pressed logs no 4, as the last row shows.
TEST(SkinButtons, PushButtonCodeSequences) {
  const struct {
    const char* name;
    std::vector<Act> acts;
    const char* log;
    int state;
  } cases[] = {
      {"leave once before any hover", {MOVE_OUT, MOVE_OUT}, "c4", 0},
      {"hover on every move", {MOVE_IN, MOVE_IN, MOVE_IN}, "c3 i c3 c3", 1},
      {"leave once until the next hover", {MOVE_IN, MOVE_OUT, MOVE_OUT, MOVE_IN, MOVE_OUT}, "c3 i c4 i c3 i c4 i", 0},
      {"press and release inside click", {MOVE_IN, DOWN_IN, UP_IN}, "c3 i c1 i c2 i", 1},
      {"release outside does not click", {MOVE_IN, DOWN_IN, MOVE_OUT, UP_OUT}, "c3 i c1 i i", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    CButtonEx b(nullptr, &r, 7, RC);
    EXPECT_EQ(Drive(b, r, c.acts), c.log);
    EXPECT_EQ(b.GetState(), c.state);
  }
  Recorder r;
  // This button starts in state 3, the one SetDisable(TRUE) gives the check box below, and the
  // whole sequence must leave the log empty.
  CButtonEx off(nullptr, &r, 7, RC, "", TRUE, TRUE);
  EXPECT_EQ(Drive(off, r, {MOVE_IN, DOWN_IN, UP_IN, MOVE_OUT}), "");
  EXPECT_EQ(off.GetState(), 3);
}

// A click that checks the box ends in state 4 and one that unchecks it in state 1, the mouse being
// inside. In the last row the first click logs "i c2 i"; the second press adds nothing and its
// release adds "c2 i".
TEST(SkinButtons, CheckBoxTogglesOnlyOnAPressAndReleaseInside) {
  const struct {
    const char* name;
    std::vector<Act> acts;
    const char* log;
    BOOL checked;
    int state;
  } cases[] = {
      {"press and release inside", {DOWN_IN, UP_IN}, "i c2 i", TRUE, 4},
      {"press inside, release outside", {DOWN_IN, MOVE_OUT, UP_OUT}, "i i", FALSE, 0},
      {"press and release outside", {DOWN_OUT, UP_OUT}, "", FALSE, 0},
      {"hover unchecked on every move", {MOVE_IN, MOVE_IN}, "c3 i c3", FALSE, 1},
      {"a checked box sends no hover", {DOWN_IN, UP_IN, MOVE_OUT, MOVE_IN}, "i c2 i i i", TRUE, 4},
      {"toggled back", {DOWN_IN, UP_IN, DOWN_IN, UP_IN}, "i c2 i c2 i", FALSE, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    CCheckButton b(nullptr, &r, 8, RC);
    EXPECT_EQ(Drive(b, r, c.acts), c.log);
    EXPECT_EQ(b.GetCheck(), c.checked);
    EXPECT_EQ(b.GetState(), c.state);
  }
  // Disabled: the mouse changes nothing, yet a release clears the press.
  Recorder r;
  CCheckButton b(nullptr, &r, 8, RC);
  b.RouteLButtonDown(0, kIn);
  b.SetDisable(TRUE);
  EXPECT_EQ(b.GetState(), 3);
  b.RouteLButtonUp(0, kIn);
  b.SetDisable(FALSE);
  // Drops what the press and the two SetDisable calls logged, so the next expectation sees the
  // move alone.
  r.Take();
  EXPECT_EQ(Drive(b, r, {MOVE_IN}), "c3 i");  // not pressed any more: the move is taken
  EXPECT_FALSE(b.GetCheck());
  EXPECT_TRUE(b.SetCheck());
  // Checking from code gives state 2 even though the mouse has just moved inside, where a click
  // gives 4.
  EXPECT_EQ(b.GetState(), 2);
}

TEST(SkinButtons, ImageButtonCrossFades) {
  Recorder r;
  CImageButton b(nullptr, &r, 9, RC);
  EXPECT_EQ(Drive(b, r, {MOVE_IN}), "c3 i");
  // The hover fade starts at step 4 and not 0, so four ticks bring it to its end at 8.
  EXPECT_EQ(b.GetFadeStep(), 4);
  EXPECT_TRUE(b.IsAnimating());
  EXPECT_EQ(b.ShownFrame(), 7);
  for (int step = 5; step <= 8; ++step) {
    // The tick that reaches step 8 still returns TRUE; only the tick after it returns FALSE, which
    // is what the check below the loop relies on.
    EXPECT_TRUE(b.RouteTimer());
    EXPECT_EQ(b.GetFadeStep(), step);
  }
  EXPECT_FALSE(b.IsAnimating());
  EXPECT_FALSE(b.RouteTimer());
  EXPECT_EQ(b.ShownFrame(), 1);
  r.Take();

  // Leaving fades back from the hover end in eight ticks.
  EXPECT_EQ(Drive(b, r, {MOVE_OUT}), "i");
  int ticks = 0;
  while (b.RouteTimer()) ++ticks;
  // Steps 7 down to 0 make eight ticks that return TRUE, and the ninth returns FALSE and ends the
  // loop.
  EXPECT_EQ(ticks, 8);
  EXPECT_EQ(b.GetFadeStep(), 0);
  r.Take();

  // A press ends a running fade and shows the pressed frame; the click follows the redraw.
  Drive(b, r, {MOVE_IN, TICK});
  // The move set step 4 and the tick made it 5, so the press below lands in the middle of a fade.
  EXPECT_TRUE(b.IsAnimating());
  r.Take();
  EXPECT_EQ(Drive(b, r, {DOWN_IN}), "c1 i");
  EXPECT_FALSE(b.IsAnimating());
  EXPECT_EQ(b.ShownFrame(), 2);
  // The redraw comes before the click here, while CButtonEx logs "c2 i" for the same release.
  EXPECT_EQ(Drive(b, r, {UP_IN}), "i c2");

  // A release outside starts the fade from step 8 towards normal and clicks nothing.
  Drive(b, r, {DOWN_IN});
  r.Take();
  EXPECT_EQ(Drive(b, r, {UP_OUT}), "i");
  EXPECT_TRUE(b.IsAnimating());
  EXPECT_EQ(b.GetFadeStep(), 8);
  EXPECT_EQ(b.GetState(), 0);
}

// A plain control that logs what reaches it.
struct Probe : CControlBase {
  // Probes of one test share this vector, so the order of calls across parent and child can be
  // checked. It belongs to the test and must outlive them.
  std::vector<std::string>* log;
  std::string name;
  Probe(std::vector<std::string>* l, const char* n, const CRect& rc, BOOL visible = TRUE, BOOL responsive = TRUE)
      : CControlBase(nullptr, nullptr, 1, rc, visible, FALSE, responsive), log(l), name(n) {}
  void Draw(CDC&, const CRect&) override { log->push_back(name + ".draw"); }
  BOOL OnMouseMove(UINT, CPoint) override {
    log->push_back(name + ".move");
    return FALSE;
  }
  BOOL OnLButtonDown(UINT, CPoint) override {
    log->push_back(name + ".down");
    return TRUE;
  }
  BOOL OnLButtonUp(UINT, CPoint) override {
    log->push_back(name + ".up");
    return TRUE;
  }
};

TEST(SkinRouting, APressedParentKeepsFeedingTheChildUnderTheMouse) {
  std::vector<std::string> log;
  Probe* child = nullptr;
  Probe parent(&log, "parent", CRect(0, 0, 100, 100));
  parent.AddChild(child = new Probe(&log, "child", CRect(10, 10, 20, 20)));
  // The TRUE comes from the routing, since OnMouseMove returns FALSE in both probes.
  EXPECT_TRUE(parent.RouteMouseMove(0, CPoint(15, 15)));  // the child becomes the child under the mouse
  log.clear();
  // The press is logged by the child alone, yet it is the parent that reports IsPressed.
  EXPECT_TRUE(parent.RouteLButtonDown(0, CPoint(15, 15)));
  EXPECT_TRUE(parent.IsPressed());
  parent.RouteMouseMove(0, CPoint(60, 60));  // outside the child, parent pressed
  parent.RouteLButtonUp(0, CPoint(60, 60));
  EXPECT_EQ(log, (std::vector<std::string>{"child.down", "child.move", "child.up"}));
  log.clear();
  // The child is sent this move as well, after the parent, although the point is outside it.
  parent.RouteMouseMove(0, CPoint(60, 60));  // released: the parent takes the move itself
  EXPECT_EQ(log, (std::vector<std::string>{"parent.move", "child.move"}));
}

TEST(SkinRouting, InvisibleAndNonResponsiveControls) {
  std::vector<std::string> log;
  Probe hidden(&log, "hidden", CRect(0, 0, 10, 10), FALSE);
  Probe deaf(&log, "deaf", CRect(0, 0, 10, 10), TRUE, FALSE);
  EXPECT_FALSE(hidden.RouteMouseMove(0, CPoint(5, 5)));
  EXPECT_FALSE(hidden.HitTest(CPoint(5, 5)));
  EXPECT_FALSE(deaf.RouteMouseMove(0, CPoint(5, 5)));
  EXPECT_FALSE(deaf.RouteLButtonDown(0, CPoint(5, 5)));
  EXPECT_FALSE(deaf.RouteLButtonUp(0, CPoint(5, 5)));
  EXPECT_TRUE(log.empty());
  CDC dc;
  // A bare memory DC is enough, because Probe::Draw only writes to the log.
  dc.Attach(::CreateCompatibleDC(nullptr));
  hidden.DrawControl(dc, CRect(0, 0, 100, 100));
  deaf.DrawControl(dc, CRect(0, 0, 100, 100));
  deaf.DrawControl(dc, CRect(50, 50, 60, 60));  // outside the update area
  dc.DeleteDC();
  // One entry: the hidden control is not drawn, and the second update area, from (50, 50), misses
  // the 10 x 10 control. Being non-responsive blocks the mouse but not drawing.
  EXPECT_EQ(log, (std::vector<std::string>{"deaf.draw"}));
}

TEST(SkinRouting, RedrawRules) {
  Recorder r;
  CButtonEx b(nullptr, &r, 5, CRect(0, 0, 10, 10));
  b.SetControlRect(CRect(20, 0, 30, 10));
  ASSERT_EQ(r.Take(), "I");
  // The old place (0, 0, 10, 10) and the new one (20, 0, 30, 10) are redrawn as one area, gap
  // included.
  EXPECT_EQ(r.rects.back(), CRect(0, 0, 30, 10));  // the union of both places
  b.SetVisible(FALSE);
  b.SetControlRect(CRect(40, 0, 50, 10));
  EXPECT_EQ(r.Take(), "");  // invisible: no repaint
  b.SetVisibleRedraw(FALSE);
  EXPECT_EQ(r.Take(), "I");  // still repaints the place it leaves
  b.SetVisibleRedraw(TRUE);
  r.Take();
  b.SetDisableRedraw(FALSE);
  EXPECT_EQ(r.Take(), "");
  b.SetDisableRedraw(TRUE);
  EXPECT_EQ(r.Take(), "I");
  b.SetTitleRedraw("");
  EXPECT_EQ(r.Take(), "");
  // Three calls but two redraws: the repeated "Ok" changes nothing, while "OK" differs in case and
  // counts as a new title.
  b.SetTitleRedraw("Ok");
  b.SetTitleRedraw("Ok");
  b.SetTitleRedraw("OK");
  EXPECT_EQ(r.Take(), "I I");
  b.SetAlign(1, 4);  // already so
  // The control starts with this font, so the call is no change; the size and style passed further
  // down are, and cost one redraw.
  b.SetFont("宋体", 12, 0);
  EXPECT_EQ(r.Take(), "");
  b.SetHAlign(2);
  b.SetFont("宋体", 14, 1);
  EXPECT_EQ(r.Take(), "I I");
}

// ---- the timer mix-in on a real window

class TickWnd : public CWnd, public CTimerEx {
public:
  std::vector<UINT> ticks;
  // Filled in step with ticks: entry i is the thread on which tick i was handled.
  std::vector<DWORD> threads;
  void OnTimerEx(UINT id) override {
    ticks.push_back(id);
    threads.push_back(::GetCurrentThreadId());
  }
  int Count(UINT id) const { return (int)std::count(ticks.begin(), ticks.end(), id); }
  BOOL Make() {
    BOOL ok = CreateEx(0, nullptr, "tick", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr);
    // Has to follow CreateEx, which sets m_hWnd. SetTimerEx copies the window into the timer's
    // slot, and Tick posts nothing for a null window.
    SetTimerWindow(m_hWnd);
    return ok;
  }
  LRESULT OnTick(WPARAM w, LPARAM l) { return DispatchTimerEx(w, l); }
  DECLARE_MESSAGE_MAP()
};
// ON_REGISTERED_MESSAGE stores the address of a UINT variable, so the id needs a variable that
// lives as long as the message map.
UINT g_tick = KrTimerExMessage();
BEGIN_MESSAGE_MAP(TickWnd, CWnd)
  ON_REGISTERED_MESSAGE(g_tick, OnTick)
END_MESSAGE_MAP()

class TimerEx : public KrWindowTest {};

TEST_F(TimerEx, TicksRunOnTheWindowThreadPerTimer) {
  // The inner block ends before the balance is compared, so the destructors have returned their
  // timer periods by then.
  const int before = CTimerEx::PeriodBalance();
  {
    TickWnd w;
    ASSERT_TRUE(w.Make());
    UINT a = w.SetTimerEx(10), b = w.SetTimerEx(15);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_TRUE(PumpUntil([&] { return w.Count(a) >= 3 && w.Count(b) >= 3; }));
    for (DWORD t : w.threads) EXPECT_EQ(t, ::GetCurrentThreadId());

    // A refused timer keeps its place; killing an id the object does not hold stops nothing.
    EXPECT_EQ(w.SetTimerEx(100000), 0u);
    // The three are a, b and the refused timer, which is held under id 0; KillTimerEx(0) below
    // removes that one and leaves two.
    EXPECT_EQ(w.TimerCount(), 3);
    EXPECT_EQ(w.KillTimerEx(12345), 3);
    EXPECT_EQ(w.KillTimerEx(0), 2);
    EXPECT_EQ(w.KillTimerEx(a), 1);
    int seenA = w.Count(a), seenB = w.Count(b);
    // Waiting for three more ticks of b also pumps any message of a that was already queued, so an
    // unchanged count shows that such a tick is dropped.
    ASSERT_TRUE(PumpUntil([&] { return w.Count(b) >= seenB + 3; }));
    EXPECT_EQ(w.Count(a), seenA) << "no tick after the kill";

    // A destroyed window gets no tick and nothing breaks; another window keeps ticking.
    TickWnd other;
    ASSERT_TRUE(other.Make());
    UINT c = other.SetTimerEx(10);
    int seenB2 = w.Count(b);
    w.DestroyWindow();
    // The three ticks of the other window give a stray tick of b time to show up.
    ASSERT_TRUE(PumpUntil([&] { return other.Count(c) >= 3; }));
    EXPECT_EQ(w.Count(b), seenB2);
    other.DestroyWindow();
  }
  for (int i = 0; i < 3; ++i) {
    TickWnd w;
    ASSERT_TRUE(w.Make());
    // The timer is still running when its window goes, so it is left to the destructor to kill it
    // and return the period.
    w.SetTimerEx(30);
    w.DestroyWindow();
  }
  EXPECT_EQ(CTimerEx::PeriodBalance(), before);
}

}  // namespace
