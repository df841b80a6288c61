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

// A switch of site ends both market servers the window holds: it looks the new ones up by itself, reads its
// lists from them and asks them for the option shown, whose book then follows the new server's prices.
TEST_F(TrendPeerTest, AfterASwitchOfMarketServersTheShownOptionFollowsTheNewServers) {
  const int option = CreateMarketServer(KRRADORIVU_OPTION), stock = CreateMarketServer(KRRADORIVU_STOCK);
  ASSERT_GT(option, 0);
  ASSERT_GT(stock, 0);
  ASSERT_EQ(0, KR_RegistInit());
  ASSERT_EQ(0, KR_ActivaWnd(-1, 30000, 30003, CRect(0, 0, 1400, 800)));
  CObject* obj = nullptr;
  ASSERT_EQ(0, KR_GetWnd(-1, 30000, 30003, obj));
  CKR_MultiTrendDlg* d = dynamic_cast<CKR_MultiTrendDlg*>(obj);
  ASSERT_NE(nullptr, d);
  CKR_MarketTrendWnd& c = d->Child(0);
  ASSERT_TRUE(PumpUntil([&] { return c.ListsLoaded(); }, 30000));
  const char code[] = "510050C2703M02500";
  d->SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)code, (LPARAM) "50ETF购3月2500");
  ASSERT_TRUE(PumpUntil([&] { return CString(code) == c.TradeCode() && c.m_book.AskPrice(1) > 0; }, 20000));
  const std::string contract = (LPCSTR)c.ContractCode();
  ASSERT_FALSE(contract.empty());
  ASSERT_EQ(option, c.OptionHandle());

  // The switch: both servers end, new ones come up on the peer.
  ASSERT_EQ(0, KR_RADorivuEndServer(option));
  ASSERT_EQ(0, KR_RADorivuEndServer(stock));
  const int option2 = CreateMarketServer(KRRADORIVU_OPTION), stock2 = CreateMarketServer(KRRADORIVU_STOCK);
  ASSERT_GT(option2, 0);
  ASSERT_GT(stock2, 0);
  ASSERT_TRUE(PumpUntil([&] { return c.OptionHandle() == option2 && c.StockHandle() == stock2; }, 15000))
      << "held " << c.OptionHandle() << "/" << c.StockHandle() << ", new " << option2 << "/" << stock2;
  // The peer's price of the option moves away from the one shown: the book takes the new server's price.
  KR_PeerQuote q = {};
  const uint32_t shown = c.m_book.AskPrice(1);
  peer_->Step(1);
  ASSERT_TRUE(peer_->Quote(contract.c_str(), &q));
  for (int i = 0; i < 50 && uint32_t(q.ask) == shown; ++i) {
    peer_->Step(1);
    ASSERT_TRUE(peer_->Quote(contract.c_str(), &q));
  }
  ASSERT_NE(shown, uint32_t(q.ask));
  EXPECT_TRUE(PumpUntil([&] {
    KR_PeerQuote now = {};
    return peer_->Quote(contract.c_str(), &now) && c.m_book.AskPrice(1) == uint32_t(now.ask);
  }, 20000)) << "the book shows " << c.m_book.AskPrice(1) << ", the peer asks " << q.ask;
  EXPECT_EQ(CString(code), c.TradeCode()) << "the same option shown";
  d->SendMessage(WM_KR_DLGEXIT, 0, 0);
  d->DestroyWindow();
}

}  // namespace
