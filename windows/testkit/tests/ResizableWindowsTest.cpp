// The windows with a sizing edge that hold a least size, each opened as its menu opens it and made as small as it
// goes, from outside (a layout's or a caller's rectangle) and by the trader's drags of its bottom and right edges:
// it stops at its least size, the same both ways, and at it every control it shows, two levels down, stands whole
// inside its parent's client and clear of its siblings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "KrHubWindow.h"
#include "KrLayoutFault.h"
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
    {"资金股份调拨", "AllocationDesk", 40000, 50011, false},
    {"可撤单查询", "CancelBoard", 50000, 50009, false},
    {"组合保证金", "ComboMarginDesk", 40000, 40015, false},
    {"合约列表", "ContractBoard", 50000, 50007, false},
    {"交易查询", "QueryDeck", 50000, 50001, false},
    {"股票交易", "StockDesk", 40000, 40008, false},
    {"极速交易", "LadderDesk", 40000, 40001, false},
    {"ETF", "EtfDesk", 40000, 40010, false},
    {"普通交易", "OrderDesk", 40000, 40002, false},
};

class ResizableWindowsTest : public KrTradeWindowTest, public ::testing::WithParamInterface<Resizable> {
 protected:
  std::string Plugins() override { return std::string(GetParam().plugin) + "\n"; }
};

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
  const CSize least = KrLeastSizeOf(h);
  EXPECT_EQ("", KrLayoutFault(h, 2)) << "as it opened, " << SizeOf(h).cx << "x" << SizeOf(h).cy;

  // A rectangle given from outside, far below the least size: held to it, where it was asked.
  ::SetWindowPos(h, nullptr, 60, 50, 120, 80, SWP_NOZORDER | SWP_NOACTIVATE);
  CRect wr;
  ::GetWindowRect(h, &wr);
  EXPECT_EQ(CPoint(60, 50), wr.TopLeft());
  EXPECT_EQ(least, wr.Size()) << "from outside";
  PumpFor(0);
  EXPECT_EQ("", KrLayoutFault(h, 2)) << "at " << wr.Width() << "x" << wr.Height() << " set from outside";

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
  EXPECT_EQ("", KrLayoutFault(h, 2)) << "at " << wr.Width() << "x" << wr.Height() << " by the pointer";
}

INSTANTIATE_TEST_SUITE_P(Windows, ResizableWindowsTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<Resizable>& info) { return std::string(info.param.plugin); });

}  // namespace resizablewindowstest
