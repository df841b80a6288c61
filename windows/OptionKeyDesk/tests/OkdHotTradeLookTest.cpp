// The hot-key trade window as the trader sees it: once it has maximised, the ground left of the query window,
// around and between the buy and the sell panel, is the window's own colour on the screen, with no piece of a
// panel left where it stood before the window grew; at every size it takes, its panels stand apart with every
// row shown; and after a resize and a reopen nothing stale is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "KrHubWindow.h"
#include "KrOkdHotTrade.h"
#include "KrPainted.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"
#include "OptionKeyDeskRes.h"

namespace okdhottradelooktest {

const COLORREF kGround = RGB(15, 179, 178);
const COLORREF kFrameRed = RGB(255, 0, 0);

class OkdHotTradeLookTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "OptionKeyDesk\n"; }
};

// The window's rectangles in its client's coordinates.
CRect InClient(CKRDialog_HotTrade* dlg, HWND h) {
  CRect r;
  ::GetWindowRect(h, &r);
  dlg->ScreenToClient(&r);
  return r;
}

// The panels stand apart and each of their rows (every visible control) lies inside the client and outside the
// other panel; what breaks that is reported.
std::string PanelsFault(CKRDialog_HotTrade* dlg) {
  CRect client;
  dlg->GetClientRect(&client);
  const CRect buy = InClient(dlg, dlg->BuyPanel().m_hWnd), sell = InClient(dlg, dlg->SellPanel().m_hWnd);
  CRect shared;
  if (shared.IntersectRect(&buy, &sell))
    return "the panels overlap: buy to row " + std::to_string(buy.bottom) + ", sell from row " + std::to_string(sell.top);
  for (CKRDialog_OptBS* panel : {&dlg->BuyPanel(), &dlg->SellPanel()}) {
    const CRect other = panel == &dlg->BuyPanel() ? sell : buy;
    for (HWND c = ::GetWindow(panel->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      if (!::IsWindowVisible(c)) continue;
      const CRect row = InClient(dlg, c);
      CRect inside, under;
      inside.IntersectRect(&row, &client);
      if (inside != row || under.IntersectRect(&row, &other))
        return "control " + std::to_string(::GetDlgCtrlID(c)) + " of the " + (panel == &dlg->BuyPanel() ? "buy" : "sell") +
               " panel at rows " + std::to_string(row.top) + "-" + std::to_string(row.bottom) + " is not shown whole";
    }
  }
  return "";
}

// Pixels of the column left of the query window, below the legend and outside both panels, that are neither the
// ground nor the active panel's frame; the first one's place (client coordinates) in *first.
int ForeignGroundPixels(CKRDialog_HotTrade* dlg, CPoint* first) {
  CRect query, buy, sell, client;
  dlg->QueryWindow().GetWindowRect(&query);
  dlg->BuyPanel().GetWindowRect(&buy);
  dlg->SellPanel().GetWindowRect(&sell);
  dlg->GetClientRect(&client);
  dlg->ClientToScreen(&client);
  const CRect column(client.left, client.top + 30, query.left, client.bottom);
  HDC screen = ::GetDC(nullptr);
  int foreign = 0;
  for (int y = column.top; y < column.bottom; y += 2)
    for (int x = column.left; x < column.right; ++x) {
      const CPoint p(x, y);
      if (buy.PtInRect(p) || sell.PtInRect(p)) continue;
      const COLORREF c = ::GetPixel(screen, x, y);
      if (c == kGround || c == kFrameRed) continue;
      if (foreign++ == 0) *first = p - client.TopLeft();
    }
  ::ReleaseDC(nullptr, screen);
  return foreign;
}

// Pixels of the black, yellow-lettered rows of the panels (可买数, 可平卖) on the left half of the sell panel's
// "卖出" header, where only the header's own ground is.
int StaleRowPixelsOnSellHeader(CKRDialog_HotTrade* dlg) {
  CRect header;
  ::GetWindowRect(::GetDlgItem(dlg->SellPanel().m_hWnd, IDC_OPTBS_SIDE), &header);
  header.right = header.left + header.Width() / 2;
  HDC screen = ::GetDC(nullptr);
  int stale = 0;
  for (int y = header.top; y < header.bottom; ++y)
    for (int x = header.left; x < header.right; ++x) {
      const COLORREF c = ::GetPixel(screen, x, y);
      stale += c == RGB(0, 0, 0) || c == RGB(255, 255, 0);
    }
  ::ReleaseDC(nullptr, screen);
  return stale;
}

TEST_F(OkdHotTradeLookTest, MaximisedTheGroundBetweenThePanelsHoldsNoStaleCopy) {
  CKRDialog_HotTrade* dlg = KrOpenHubWindow<CKRDialog_HotTrade>(40000, 40005, {20, 20, 1260, 700});
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(PumpUntil([&] { return dlg->IsZoomed() != FALSE; }, 5000)) << "the window maximises itself";
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  // Every paint the move and the growth asked for has been done.
  ASSERT_TRUE(PumpUntil([&] { return KrAllPainted(dlg->m_hWnd); }, 5000));
  PumpFor(200);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), ShotPath("okd_hottrade_maximised.png").c_str(), false));

  // The column left of the query window, below the legend, outside both panels.
  CRect query, buy, sell;
  dlg->QueryWindow().GetWindowRect(&query);
  dlg->BuyPanel().GetWindowRect(&buy);
  dlg->SellPanel().GetWindowRect(&sell);
  ASSERT_GT(query.left, buy.right) << "the query window starts right of the panels";
  ASSERT_LT(buy.bottom, sell.top) << "the panels stand apart";
  CPoint first(-1, -1);
  EXPECT_EQ(0, ForeignGroundPixels(dlg, &first))
      << "pixels of the column that are neither the ground nor the panel's frame, the first at (" << first.x << ", "
      << first.y << ") of the client";
}

// Restored by its caption's glyph and sized by its bottom edge with the real pointer, far up and to heights around the 440 px
// its template has: the window stops at its least size, and at every size it takes the panels stand apart with
// every row shown. A size set by a caller (a saved layout) is held to the same least size.
TEST_F(OkdHotTradeLookTest, AtEverySizeItTakesThePanelsStandApartWithEveryRowShown) {
  CKRDialog_HotTrade* dlg = KrOpenHubWindow<CKRDialog_HotTrade>(40000, 40005, {20, 20, 1260, 700});
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(PumpUntil([&] { return dlg->IsZoomed() != FALSE; }, 5000)) << "the window maximises itself";
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  // Restored by the caption's restore glyph.
  CRect maxed;
  dlg->GetWindowRect(&maxed);
  ASSERT_TRUE(SendClick(maxed.TopLeft() + dlg->m_rcMax.CenterPoint()));
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsZoomed(); }, 3000)) << "restored";
  ASSERT_TRUE(PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0 && ::GetCapture() == nullptr; }, 5000));
  EXPECT_EQ("", PanelsFault(dlg)) << "restored";
  const CSize least = dlg->LeastSize();
  ASSERT_GT(least.cy, 440);
  int grip = 0;
  for (int asked : {150, 440, 560, 460, 520, 480, 500}) {
    SCOPED_TRACE(asked);
    CRect wr;
    dlg->GetWindowRect(&wr);
    // Each drag takes the edge at another place: two presses at one place would be a double click.
    const CPoint edge(wr.left + 100 + 40 * grip++, wr.bottom - 1);
    ASSERT_EQ(HTBOTTOM, dlg->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)));
    ASSERT_TRUE(SendDrag(edge, CPoint(edge.x, wr.top + asked - 1)));
    ASSERT_TRUE(PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0 && ::GetCapture() == nullptr; }, 5000));
    dlg->GetWindowRect(&wr);
    EXPECT_EQ(std::max<int>(asked, least.cy), wr.Height());
    EXPECT_EQ("", PanelsFault(dlg)) << "at " << wr.Height() << " px";
  }
  // A layout's rectangle, 440 px high: held to the least size too.
  dlg->SetWindowPos(nullptr, 40, 60, 900, 440, SWP_NOZORDER);
  CRect wr;
  dlg->GetWindowRect(&wr);
  EXPECT_EQ(least.cy, wr.Height());
  EXPECT_EQ(CPoint(40, 60), wr.TopLeft());
  EXPECT_EQ("", PanelsFault(dlg)) << "from a layout";
  ASSERT_TRUE(PumpUntil([&] { return KrAllPainted(dlg->m_hWnd); }, 5000));
  PumpFor(200);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), ShotPath("okd_hottrade_least.png").c_str(), false));
}

// Sized small by the pointer, closed, opened again at that small place (as the frame opens a window where it
// last stood) and taken through two Alt+Z: the sell panel's header shows no copy of a panel's black row and the
// ground beside the panels holds nothing stale, at each step.
TEST_F(OkdHotTradeLookTest, AfterAResizeAndAReopenNothingStaleIsDrawn) {
  CKRDialog_HotTrade* dlg = KrOpenHubWindow<CKRDialog_HotTrade>(40000, 40005, {20, 20, 1260, 700});
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(PumpUntil([&] { return dlg->IsZoomed() != FALSE; }, 5000));
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  ASSERT_TRUE(SendKeyChord(MOD_ALT, 'Z'));
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsZoomed(); }, 3000));
  CRect wr;
  dlg->GetWindowRect(&wr);
  const CPoint edge(wr.left + 150, wr.bottom - 1);
  ASSERT_TRUE(SendDrag(edge, CPoint(edge.x, wr.top + 440 - 1)));
  ASSERT_TRUE(PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0 && ::GetCapture() == nullptr; }, 5000));
  dlg->GetWindowRect(&wr);
  const HWND gone = dlg->m_hWnd;
  dlg->SendMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(gone); }, 5000));

  dlg = KrOpenHubWindow<CKRDialog_HotTrade>(40000, 40005, {wr.left, wr.top, wr.left + wr.Width(), wr.top + 440});
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(PumpUntil([&] { return dlg->IsZoomed() != FALSE; }, 5000));
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  for (int step = 0; step < 3; ++step) {  // maximised, restored by Alt+Z, maximised again by Alt+Z
    SCOPED_TRACE(step);
    if (step > 0) {
      const bool zoomed = dlg->IsZoomed() != FALSE;
      ASSERT_TRUE(SendKeyChord(MOD_ALT, 'Z'));
      ASSERT_TRUE(PumpUntil([&] { return (dlg->IsZoomed() != FALSE) != zoomed; }, 3000));
    }
    EXPECT_EQ("", PanelsFault(dlg));
    ASSERT_TRUE(PumpUntil([&] { return KrAllPainted(dlg->m_hWnd); }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return KrAllPainted(dlg->BuyPanel().m_hWnd) && KrAllPainted(dlg->SellPanel().m_hWnd); }, 5000));
    PumpFor(100);  // the screen's settling before its pixels are read
    EXPECT_EQ(0, StaleRowPixelsOnSellHeader(dlg)) << "a panel's black row over the sell panel's header";
    CPoint first(-1, -1);
    EXPECT_EQ(0, ForeignGroundPixels(dlg, &first)) << "the first at (" << first.x << ", " << first.y << ")";
    if (step == 1) EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), ShotPath("okd_hottrade_reopened.png").c_str(), false));
  }
}

}  // namespace okdhottradelooktest
