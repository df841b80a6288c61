// The hot-key trade window as the trader sees it once it has maximised: the ground left of the query
// window, around and between the buy and the sell panel, is the window's own colour on the screen, with no
// piece of a panel left where it stood before the window grew.
#include <gtest/gtest.h>

#include <string>

#include "KrHubWindow.h"
#include "KrOkdHotTrade.h"
#include "KrPainted.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"

namespace okdhottradelooktest {

const COLORREF kGround = RGB(15, 179, 178);
const COLORREF kFrameRed = RGB(255, 0, 0);

class OkdHotTradeLookTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "OptionKeyDesk\n"; }
};

TEST_F(OkdHotTradeLookTest, MaximisedTheGroundBetweenThePanelsHoldsNoStaleCopy) {
  CKRDialog_HotTrade* dlg = KrOpenHubWindow<CKRDialog_HotTrade>(40000, 40005, {20, 20, 1260, 700});
  ASSERT_NE(nullptr, dlg);
  ASSERT_TRUE(PumpUntil([&] { return dlg->IsZoomed() != FALSE; }, 5000)) << "the window maximises itself";
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  // Every paint the move and the growth asked for has been done.
  ASSERT_TRUE(PumpUntil([&] { return KrAllPainted(dlg->m_hWnd); }, 5000));
  PumpFor(200);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), ShotPath("okd_hottrade_maximised.png").c_str(), false));

  // The column left of the query window, below the legend, outside both panels (screen coordinates).
  CRect query, buy, sell, client;
  dlg->QueryWindow().GetWindowRect(&query);
  dlg->BuyPanel().GetWindowRect(&buy);
  dlg->SellPanel().GetWindowRect(&sell);
  dlg->GetClientRect(&client);
  dlg->ClientToScreen(&client);
  ASSERT_GT(query.left, buy.right) << "the query window starts right of the panels";
  ASSERT_LT(buy.bottom, sell.top) << "the panels stand apart";
  const CRect column(client.left, client.top + 30, query.left, client.bottom);
  HDC screen = ::GetDC(nullptr);
  int foreign = 0;
  CPoint first(-1, -1);
  for (int y = column.top; y < column.bottom; y += 2)
    for (int x = column.left; x < column.right; ++x) {
      const CPoint p(x, y);
      if (buy.PtInRect(p) || sell.PtInRect(p)) continue;
      const COLORREF c = ::GetPixel(screen, x, y);
      if (c == kGround || c == kFrameRed) continue;
      if (foreign++ == 0) first = p;
    }
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(0, foreign) << "pixels of the column that are neither the ground nor the panel's frame, the first at ("
                        << first.x - client.left << ", " << first.y - client.top << ") of the client";
}

}  // namespace okdhottradelooktest
