// The multi-chart dialog opened through the window hub, over QuoteStore against the test peer: an option of
// the peer's chain is shown and its charts, order book and underlying fill from the peer's answers.
#include <winsock2.h>

#include <cstring>
#include <string>

#include "KrMarketTrendWnd.h"
#include "KrPeerMarket.h"
#include "KrQuoteStore.h"
#include "KrQuoteStorePeerSuite.h"
#include "KrTestPeer.h"
#include "KrWindowHubHost.h"
#include "KrWindowTest.h"

namespace {

class TrendPeerTest : public KrQuoteStorePeerSuite<KrWindowTest> {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    home_ = FreshTempFolder("KrTrendPeerTest", {"config"});
    KR_SetHubHomeFolder(home_.c_str());
  }
  void TearDown() override {
    KR_ResetHub();
    KR_SetHubHomeFolder(nullptr);
    KrWindowTest::TearDown();
  }
  std::string home_;
};

TEST_F(TrendPeerTest, DialogOpenedThroughTheHubShowsAPeerOption) {
  ASSERT_GT(CreateMarketServer(KRRADORIVU_OPTION), 0);
  ASSERT_GT(CreateMarketServer(KRRADORIVU_STOCK), 0);
  peer_->Step(200);  // ten minutes of trading
  ASSERT_EQ(0, KR_RegistInit());
  ASSERT_EQ(0, KR_ActivaWnd(-1, 30000, 30003, CRect(0, 0, 1400, 800)));
  CObject* obj = nullptr;
  ASSERT_EQ(0, KR_GetWnd(-1, 30000, 30003, obj));
  CKR_MultiTrendDlg* d = dynamic_cast<CKR_MultiTrendDlg*>(obj);
  ASSERT_NE(nullptr, d);
  d->MoveWindow(0, 0, 1400, 800);
  CKR_MarketTrendWnd& c = d->Child(0);
  ASSERT_TRUE(PumpUntil([&] { return c.ListsLoaded(); }, 30000));

  // As a quote board does: the option by its trade code.
  const char code[] = "510050P2703M02500";
  d->SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)code, (LPARAM) "50ETF沽3月2500");
  ASSERT_TRUE(PumpUntil([&] { return CString(code) == c.TradeCode(); }, 5000));
  EXPECT_EQ(CString("50ETF沽3月2500"), c.ContractName());
  ASSERT_TRUE(PumpUntil([&] { return c.m_book.AskPrice(1) > 0; }, 20000)) << "the peer's snapshot";
  ASSERT_TRUE(PumpUntil([&] { return c.m_page.m_chart.Day().lastSlot > 0; }, 20000)) << "the peer's ticks";
  ASSERT_TRUE(PumpUntil([&] { return c.m_page.m_chartBD.UnderRefPrice() > 0; }, 20000)) << "the underlying";
  EXPECT_EQ(CString("50ETF"), c.UnderlyingName());
  // The Tick page: every tick of the day so far.
  c.m_tabOuter.SetActivePage(0);
  c.SendMessage(WM_KR_TABCLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return c.m_tick.Series().Size() > 1; }, 20000));
  c.m_tabOuter.SetActivePage(1);
  c.SendMessage(WM_KR_TABCLICK, 1, 0);
  PumpFor(300);  // the screenshot's settling
  d->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  CreateDirectoryA("..\\screenshots", nullptr);
  EXPECT_TRUE(SaveScreenshot(d->m_hWnd, "..\\screenshots\\TrendScope-dialog-peer.png"));
  d->SendMessage(WM_KR_DLGEXIT, 0, 0);
  d->DestroyWindow();
}

}  // namespace
