// The tab strip's hot-key desk look: page and tab rectangles, the caption cut, the slide positions and the
// page showing by activation mode as tables; a strip in the look driven by clicks (the activation message,
// the pages shown and hidden, the colours painted).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrShellWidgets.h"
#include "KrTabDeskLook.h"
#include "KrWindowTest.h"

namespace {

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string Str(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

TEST(TabDeskLook, PageAndTabRectangles) {
  const RECT client = {0, 0, 400, 200};
  EXPECT_TRUE(Same(RECT{2, 2, 398, 177}, KrTabDeskPageRect(client, KR_TAB_BOTTOM, 23)));
  EXPECT_TRUE(Same(RECT{2, 23, 398, 198}, KrTabDeskPageRect(client, KR_TAB_TOP, 23)));
  struct Case {
    const char* what;
    RECT window;
    UINT style;
    std::vector<int> widths;
    std::vector<bool> icons;
    std::vector<RECT> want;
  } cases[] = {
      {"bottom", client, KR_TAB_BOTTOM, {24, 24}, {}, {{6, 176, 38, 199}, {39, 176, 71, 199}}},
      {"top", client, KR_TAB_TOP, {24, 24}, {}, {{2, 0, 34, 23}, {35, 0, 67, 23}}},
      {"icon widens by 18", client, KR_TAB_TOP, {24, 24}, {true, false}, {{2, 0, 52, 23}, {53, 0, 85, 23}}},
      {"equal widths", client, KR_TAB_BOTTOM | KR_TAB_EQUAL, {24, 90}, {}, {{6, 176, 199, 199}, {200, 176, 393, 199}}},
      // 88 pixels for 69 + 19 + 39: the share is 29, a narrower tab keeps its width.
      {"over-full", {0, 0, 100, 50}, KR_TAB_BOTTOM, {60, 10, 30}, {}, {{6, 26, 35, 49}, {36, 26, 55, 49}, {56, 26, 85, 49}}},
      {"none", client, KR_TAB_BOTTOM, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<RECT> got = KrTabDeskItemRects(c.window, c.style, 23, c.widths, c.icons);
    ASSERT_EQ(c.want.size(), got.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Same(c.want[i], got[i])) << c.what << " " << i << " " << Str(got[i]);
  }
}

TEST(TabDeskLook, CaptionCutWithAFixedWidthMeasurer) {
  const auto six = [](const std::string& t) { return (int)t.size() * 6; };
  struct Case {
    const char* caption;
    int room;
    const char* want;
  } cases[] = {
      {"ABCDEFGHIJ", 60, "ABCDEFGHIJ"},  // fits: untouched
      {"ABCDEFGHIJ", 30, "AB..."},       // three cuts fit (24 px), a fourth makes room for the dots
      {"ABCDEFGHIJ", 42, "ABCD..."},     // two cuts, then the third
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 0, "ABCDEFGH..."},  // at most ten cuts
      {"ABC", 0, "..."},
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, KrTabDeskCaption(c.caption, c.room, six)) << c.caption << " " << c.room;
  // A GBK caption loses whole characters.
  EXPECT_EQ("\xBF\xC9...", KrTabDeskCaption("\xBF\xC9\xB3\xB7\xB5\xA5", 25, six));
}

TEST(TabDeskLook, SlidePositionsAndPageShowing) {
  const RECT page = {4, 4, 104, 50};  // W = 100, step 10
  struct Case {
    int tick;
    RECT want;
  } cases[] = {
      {10, {-89, 4, 10, 50}}, {9, {-89, 4, 10, 50}}, {5, {-49, 4, 50, 50}}, {1, {-9, 4, 90, 50}}, {0, page},
  };
  for (const Case& c : cases) EXPECT_TRUE(Same(c.want, KrTabDeskSlideRect(page, c.tick, 10))) << c.tick;
  struct Show {
    int mode, index;
    bool shown;
  } shows[] = {{KR_TABDESK_NO_MESSAGE, 0, true}, {KR_TABDESK_HIDE_ALWAYS, 1, false}, {0, 0, false}, {0, 1, true}, {2, 2, false}};
  for (const Show& s : shows) EXPECT_EQ(s.shown, KrTabDeskShowsPage(s.mode, s.index)) << s.mode << "/" << s.index;
}

// Records the activation messages it is posted.
class ActivationHost : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> seen;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_USER + 103) seen.push_back({wp, lp});
    return CWnd::WindowProc(msg, wp, lp);
  }
};

class TabDeskWindow : public KrWindowTest {};

TEST_F(TabDeskWindow, ClicksActivateTellTheOwnerAndPaintTheColours) {
  ActivationHost host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr));
  for (int mode : {0, (int)KR_TABDESK_NO_MESSAGE}) {
    host.seen.clear();
    CCoolTabCtrl tab;
    KrTabDeskLook& look = tab.UseDeskLook();
    ASSERT_TRUE(tab.Create(CRect(0, 0, 300, 200), &host, 32000));
    EXPECT_EQ(32000, ::GetDlgCtrlID(tab.m_hWnd));
    tab.SetStyle(KR_TAB_BOTTOM);
    look.crActiveTab = RGB(67, 93, 111);
    look.crTab = RGB(158, 181, 196);
    look.crBack = RGB(15, 179, 178);
    look.nActivateMsg = WM_USER + 103;
    look.hActivateWnd = host.m_hWnd;
    look.nActivateMode = mode;
    CStatic pages[2];
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(pages[i].Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &tab, 300 + i));
      tab.AddPage(&pages[i], i ? "委托" : "可撤单");
      EXPECT_FALSE(IsVisible(pages[i].m_hWnd));
    }
    tab.Relayout();
    CRect pr;
    pages[0].GetWindowRect(&pr);
    tab.ScreenToClient(&pr);
    EXPECT_EQ(CRect(4, 4, 296, 175), pr) << "the page rectangle less the inset and one";
    const RECT r1 = tab.GetItem(1)->rc;
    EXPECT_EQ(176, r1.top);
    EXPECT_EQ(199, r1.bottom);
    PumpFor(0);  // the layout's activation of page 0, posted already
    host.seen.clear();
    for (int click = 0; click < 2; ++click)  // the second click hits the active tab: nothing posted
      ::SendMessageA(tab.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r1.left + 3, r1.top + 8));
    if (mode == 0) EXPECT_TRUE(PumpUntil([&] { return !host.seen.empty(); }, 5000)) << "the first click's message";
    PumpFor(50);  // time for a message of the second click (or, without messages, of either), which must not come
    EXPECT_EQ(1, tab.GetActiveIndex());
    EXPECT_TRUE(IsVisible(pages[1].m_hWnd));
    EXPECT_FALSE(IsVisible(pages[0].m_hWnd));
    if (mode == 0) {
      ASSERT_EQ(1u, host.seen.size());
      EXPECT_EQ(1u, host.seen[0].first);
      EXPECT_EQ((LPARAM)tab.m_hWnd, host.seen[0].second);
    } else {
      EXPECT_TRUE(host.seen.empty());
    }
    tab.Invalidate();
    tab.UpdateWindow();
    CDC* dc = tab.GetDC();
    EXPECT_EQ(RGB(67, 93, 111), dc->GetPixel(r1.left + 3, r1.top + 3)) << "the active tab";
    const RECT r0 = tab.GetItem(0)->rc;
    EXPECT_EQ(RGB(158, 181, 196), dc->GetPixel(r0.left + 3, r0.top + 3)) << "an inactive tab";
    tab.ReleaseDC(dc);
    if (mode == 0) {
      tab.SetActivePage(0);  // the owner shows page 0 itself
      EXPECT_TRUE(PumpUntil([&] { return host.seen.size() >= 2; }, 5000)) << "the activation message";
      EXPECT_FALSE(IsVisible(pages[0].m_hWnd));
      ASSERT_EQ(2u, host.seen.size());
      EXPECT_EQ(0u, host.seen[1].first);
    }
    tab.DestroyWindow();
  }
  host.DestroyWindow();
}

}  // namespace
