// The service windows' page host: placed in its frame, its strip following it by the look's margin (and
// repainted or not), the frame's least size, the strip's fill, the pages made and added in order, and a page
// that cannot be made leaving the strip without pages.
#include <gtest/gtest.h>

#include <string>

#include "KrAccountServiceKit.h"
#include "KrWindowTest.h"

namespace pagehost_test {

// A page whose window refuses to be made.
class RefusingPage : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CREATE) return -1;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class TestHost : public CKR_ServicePageHost {
 public:
  TestHost(const KrServicePageLook& look, bool refuseSecond) : CKR_ServicePageHost(look), refuse_(refuseSecond) {}
  ~TestHost() override { DestroyStrip(); }
  CWnd first, second, third;
  RefusingPage refusing;
  int asked = 0;

 protected:
  std::vector<KrServicePage> Pages() override {
    ++asked;
    return {{&first, "甲页", 32001}, {refuse_ ? static_cast<CWnd*>(&refusing) : &second, "乙页", 32002}, {&third, "丙页", 32003}};
  }

 private:
  bool refuse_;
};

// The frame: hands its moves and its tracking size to the host, as the service windows do.
class TestFrame : public CWnd {
 public:
  explicit TestFrame(TestHost& host) : host_(host) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
    if (message == WM_WINDOWPOSCHANGED) host_.PlaceIn(this);
    if (message == WM_GETMINMAXINFO) host_.LimitTracking(reinterpret_cast<MINMAXINFO*>(lParam));
    return r;
  }

 private:
  TestHost& host_;
};

class ServicePageHostTest : public KrWindowTest {
 protected:
  static CRect RectIn(CWnd& w, CWnd& parent) {
    CRect rc;
    w.GetWindowRect(&rc);
    parent.ScreenToClient(&rc);
    return rc;
  }
};

KrServicePageLook Look(LONG minHeight, int gap, bool repaints, bool filled, DWORD hostStyle) {
  KrServicePageLook look;
  look.minHeight = minHeight;
  look.stripGap = gap;
  look.stripRepaints = repaints;
  look.stripFilled = filled;
  look.stripFill = RGB(208, 207, 207);
  look.hostStyle = hostStyle;
  return look;
}

TEST_F(ServicePageHostTest, EachLookPlacesTheHostItsStripAndThePages) {
  struct Case {
    const char* name;
    KrServicePageLook look;
  };
  const Case cases[] = {{"the bank link window's", Look(200, 2, true, false, 0)},
                        {"the exercise window's", Look(400, 1, false, true, WS_CLIPSIBLINGS)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host(c.look, false);
    TestFrame frame(host);
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               CRect(40, 40, 700, 500), nullptr, 0));
    ASSERT_TRUE(host.CreateIn(&frame, 10000));
    EXPECT_EQ(1, host.asked);
    EXPECT_NE(0u, frame.GetStyle() & WS_CLIPCHILDREN);
    EXPECT_EQ(10000, host.GetDlgCtrlID());
    EXPECT_EQ("行权操作", std::string((LPCSTR)TextOf(host.m_hWnd)));
    EXPECT_EQ(c.look.hostStyle, host.GetStyle() & WS_CLIPSIBLINGS);
    // The strip: its id, tabs at the top in the wide look, the look's fill, the pages in order, the first shown.
    CCoolTabCtrl& strip = host.Strip();
    ASSERT_NE(nullptr, strip.m_hWnd);
    EXPECT_EQ(32000, strip.GetDlgCtrlID());
    EXPECT_EQ(UINT(KR_TAB_TOP), strip.GetStyle());
    EXPECT_EQ(KR_TOPTAB_WIDE, strip.GetTopTabLook());
    EXPECT_EQ(c.look.stripFilled ? RGB(208, 207, 207) : CLR_INVALID, strip.GetStripFill());
    ASSERT_EQ(3, strip.GetPageCount());
    const char* titles[] = {"甲页", "乙页", "丙页"};
    CWnd* pages[] = {&host.first, &host.second, &host.third};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(titles[i], std::string((LPCSTR)strip.GetItem(i)->strCaption));
      EXPECT_EQ(pages[i], strip.GetItem(i)->pPage);
      EXPECT_EQ(::GetParent(pages[i]->m_hWnd), strip.m_hWnd);
      EXPECT_EQ(32001 + i, pages[i]->GetDlgCtrlID());
    }
    EXPECT_EQ(0, strip.GetActiveIndex());
    EXPECT_TRUE(IsVisible(host.first.m_hWnd));
    // Moves of the frame: the host at (1, 0) less one pixel, the strip narrower by the look's margin.
    for (const CSize size : {CSize(800, 560), CSize(640, 420)}) {
      frame.UpdateWindow();
      strip.UpdateWindow();
      frame.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      CRect client;
      frame.GetClientRect(&client);
      EXPECT_EQ(CRect(1, 0, client.Width(), client.Height()), RectIn(host, frame)) << size.cx;
      EXPECT_EQ(CRect(0, 0, client.Width() - 1 - c.look.stripGap, client.Height()), RectIn(strip, host)) << size.cx;
      CRect dirty;
      EXPECT_EQ(c.look.stripRepaints, ::GetUpdateRect(strip.m_hWnd, &dirty, FALSE) != FALSE) << "the strip repaints as it follows";
    }
    // The least size the frame can be dragged to.
    MINMAXINFO mm = {};
    frame.SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mm);
    EXPECT_EQ(600, mm.ptMinTrackSize.x);
    EXPECT_EQ(c.look.minHeight, mm.ptMinTrackSize.y);
    mm.ptMinTrackSize = {900, 700};
    frame.SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mm);
    EXPECT_EQ(900, mm.ptMinTrackSize.x) << "a larger least size stays";
    EXPECT_EQ(700, mm.ptMinTrackSize.y);
    frame.DestroyWindow();
  }
}

TEST_F(ServicePageHostTest, APageThatCannotBeMadeLeavesTheStripWithoutPages) {
  TestHost host(KrServicePageLook(), true);
  TestFrame frame(host);
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_OVERLAPPEDWINDOW, CRect(40, 40, 700, 500), nullptr, 0));
  ASSERT_TRUE(host.CreateIn(&frame, 10000)) << "the host itself stands";
  ASSERT_NE(nullptr, host.Strip().m_hWnd);
  EXPECT_EQ(0, host.Strip().GetPageCount());
  EXPECT_NE(nullptr, host.first.m_hWnd) << "the page made before stays a window";
  EXPECT_EQ(nullptr, host.refusing.m_hWnd);
  EXPECT_EQ(nullptr, host.third.m_hWnd) << "none is made after the one that failed";
  frame.DestroyWindow();
  EXPECT_FALSE(host.CreateIn(nullptr, 10000));
}

}  // namespace pagehost_test
