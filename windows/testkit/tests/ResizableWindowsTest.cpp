// The windows with a sizing edge that hold a least size, each opened as its menu opens it and made as small as it
// goes, from outside (a layout's or a caller's rectangle) and by the trader's drags of its bottom and right edges:
// it stops at its least size, the same both ways, and at it every control it shows, two levels down, stands whole
// inside its parent's client and clear of its siblings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "KrHubWindow.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"

namespace resizablewindowstest {

struct Resizable {
  const char* name;    // the menu's word for it
  const char* plugin;  // its library
  int group, wndId;
  bool maximises;  // it maximises itself once shown, and is restored here first
};

const Resizable kWindows[] = {
    {"锁定/解锁", "CoverLock", 40000, 40007, false},   {"风险提示", "RiskNoticeBoard", 50000, 50004, false},
    {"行权", "ExerciseDesk", 40000, 40006, false},     {"银衍转账", "BankLinkDesk", 50000, 50006, false},
    {"期权策略", "StrategyDesk", 40000, 40004, false}, {"股票热键", "StockKeyDesk", 40000, 40012, true},
    {"热键交易", "OptionKeyDesk", 40000, 40005, true},
    {"行情统计", "BreadthView", 30000, 30005, false},
    {"自选期权", "Watchlist", 30000, 30004, false},
};

class ResizableWindowsTest : public KrTradeWindowTest, public ::testing::WithParamInterface<Resizable> {
 protected:
  std::string Plugins() override { return std::string(GetParam().plugin) + "\n"; }
};

CRect InParent(HWND parent, HWND h) {
  CRect r;
  ::GetWindowRect(h, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Named(HWND h) {
  char cls[64] = "";
  ::GetClassNameA(h, cls, sizeof cls);
  return std::string(cls) + " " + std::to_string(::GetDlgCtrlID(h));
}

// The first visible child of `parent` (and, depth levels down, of its children) that is squeezed to nothing,
// reaches out of its parent's client or lies partly over a visible sibling; "" when none does. A child wholly
// inside another (a page on its tab strip, a control in its group frame) is no overlap.
std::string LayoutFault(HWND parent, int depth) {
  CRect client;
  ::GetClientRect(parent, &client);
  for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(c)) continue;
    const CRect r = InParent(parent, c);
    if (r.Width() <= 0 || r.Height() <= 0) return Named(c) + " is squeezed to nothing";
    CRect inside;
    inside.IntersectRect(&r, &client);
    if (inside != r)
      return Named(c) + " (" + std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
             std::to_string(r.bottom) + ") reaches out of its parent's client " + std::to_string(client.right) + "x" +
             std::to_string(client.bottom);
    for (HWND d = ::GetWindow(c, GW_HWNDNEXT); d; d = ::GetWindow(d, GW_HWNDNEXT)) {
      if (!::IsWindowVisible(d)) continue;
      const CRect s = InParent(parent, d);
      CRect shared;
      if (!shared.IntersectRect(&r, &s)) continue;
      if (shared == r || shared == s) continue;  // one wholly inside the other
      return Named(c) + " and " + Named(d) + " overlap";
    }
    if (depth > 0) {
      const std::string deeper = LayoutFault(c, depth - 1);
      if (!deeper.empty()) return Named(c) + " > " + deeper;
    }
  }
  return "";
}

CSize LeastOf(HWND h) {
  MINMAXINFO info = {};
  info.ptMaxTrackSize = CPoint(100000, 100000);
  ::SendMessageA(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return CSize(info.ptMinTrackSize.x, info.ptMinTrackSize.y);
}

CSize SizeOf(HWND h) {
  CRect r;
  ::GetWindowRect(h, &r);
  return r.Size();
}

// The pointer put on an edge as a hand puts it there before it presses: until the window shows that edge's
// sizing arrow. A press the moment a window has grown could reach what stood there before.
bool HoverEdge(POINT p, LPCSTR arrow) {
  if (!::SetCursorPos(p.x, p.y)) return false;
  const HCURSOR want = ::LoadCursor(nullptr, arrow);
  return KrWindowTest::PumpUntil([&] {
    CURSORINFO ci = {sizeof ci};
    return ::GetCursorInfo(&ci) && ci.hCursor == want;
  }, 3000);
}

bool InputDone() { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0 && ::GetCapture() == nullptr; }

TEST_P(ResizableWindowsTest, AtItsLeastSizeEveryControlStandsWholeAndApart) {
  const Resizable& w = GetParam();
  CWnd* wnd = KrOpenHubWindow<CWnd>(w.group, w.wndId, {20, 20, 1260, 700});
  ASSERT_NE(nullptr, wnd);
  const HWND h = wnd->m_hWnd;
  ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(h) != FALSE; }, 5000)) << "shown";
  if (w.maximises) {
    ASSERT_TRUE(PumpUntil([&] { return ::IsZoomed(h) != FALSE; }, 5000)) << "maximised once shown";
    ::ShowWindow(h, SW_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return !::IsZoomed(h); }, 3000));
  }
  ASSERT_TRUE(BringToForeground(h));
  const CSize least = LeastOf(h);
  EXPECT_EQ("", LayoutFault(h, 2)) << "as it opened, " << SizeOf(h).cx << "x" << SizeOf(h).cy;

  // A rectangle given from outside, far below the least size: held to it, where it was asked.
  ::SetWindowPos(h, nullptr, 60, 50, 120, 80, SWP_NOZORDER | SWP_NOACTIVATE);
  CRect wr;
  ::GetWindowRect(h, &wr);
  EXPECT_EQ(CPoint(60, 50), wr.TopLeft());
  EXPECT_EQ(least, wr.Size()) << "from outside";
  PumpFor(0);
  EXPECT_EQ("", LayoutFault(h, 2)) << "at " << wr.Width() << "x" << wr.Height() << " set from outside";

  // Grown, then its bottom edge dragged far up and its right edge far left by the pointer: it stops at the same
  // least size.
  ::SetWindowPos(h, nullptr, 60, 50, least.cx + 200, least.cy + 150, SWP_NOZORDER);
  ASSERT_TRUE(BringToForeground(h));
  ::GetWindowRect(h, &wr);
  const CPoint bottom(wr.left + wr.Width() / 2, wr.bottom - 1);
  ASSERT_EQ(HTBOTTOM, ::SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(bottom.x, bottom.y)));
  ASSERT_TRUE(HoverEdge(bottom, IDC_SIZENS));
  ASSERT_TRUE(SendDrag(bottom, CPoint(bottom.x, wr.top + 20)));
  ASSERT_TRUE(PumpUntil(InputDone, 5000));
  ::GetWindowRect(h, &wr);
  const CPoint right(wr.right - 1, wr.top + wr.Height() / 2 + 7);
  ASSERT_EQ(HTRIGHT, ::SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(right.x, right.y)));
  ASSERT_TRUE(HoverEdge(right, IDC_SIZEWE));
  ASSERT_TRUE(SendDrag(right, CPoint(wr.left + 20, right.y)));
  ASSERT_TRUE(PumpUntil(InputDone, 5000));
  ::GetWindowRect(h, &wr);
  EXPECT_EQ(least, wr.Size()) << "by the pointer";
  EXPECT_EQ("", LayoutFault(h, 2)) << "at " << wr.Width() << "x" << wr.Height() << " by the pointer";
}

INSTANTIATE_TEST_SUITE_P(Windows, ResizableWindowsTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<Resizable>& info) { return std::string(info.param.plugin); });

}  // namespace resizablewindowstest
