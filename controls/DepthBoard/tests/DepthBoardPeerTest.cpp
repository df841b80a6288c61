// The board over the market data layer's own exports and the test peer: a stock's ten levels come from the
// peer's moving market through QuoteStore's stock price maintainer, and follow the peer's steps.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "KrDepthBoard.h"
#include "KrQuoteStore.h"
#include "KrQuoteStorePeerSuite.h"
#include "KrQuoteStoreTest.h"
#include "KrTestPeer.h"
#include "KrWindowTest.h"

namespace {

class DepthBoardPeerTest : public KrQuoteStorePeerSuite<KrWindowTest> {
 protected:
  // A stock server linked to the peer, logged in, with the stock code list held.
  static int StockServer() {
    const int h = CreateMarketServer(KRRADORIVU_STOCK);
    if (h <= 0) return -1;
    const bool held = PumpUntil(
        [&] {
          char* rows = nullptr;
          int count = 0;
          KR_RADorivuGetMaintianData(h, 1010, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL);
          delete[] rows;
          return count > 0;
        },
        30000);
    return held ? h : -1;
  }
};

TEST_F(DepthBoardPeerTest, TenLevelsFromThePeerThroughTheLayer) {
  const int h = StockServer();
  ASSERT_GT(h, 0);
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, cls, "价格板", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 60, 60, 420, 520,
                            nullptr, nullptr));
  CKRWnd_BSHQ board;
  ASSERT_TRUE(board.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 460), &host, 100));
  board.SetStockCode(const_cast<char*>("600000"), 1, host.m_hWnd, WM_USER + 555, h);

  // Ten asks above the last price and ten bids under it, one tick apart within the day's limits.
  auto matches = [&] {
    KR_PeerQuote q;
    if (!peer_->Quote("600000", &q)) return false;
    const CKRDCM_struStockMarketData& s = board.GetSnapshot();
    if (s.nLastPrice != q.last || s.nPreClose != q.prevClose) return false;
    for (int i = 0; i < 10; ++i) {
      if (s.nAskPrice[i] != std::min(q.ask + i * q.tick, q.upper)) return false;
      if (s.nBidPrice[i] != std::max(q.bid - i * q.tick, q.lower)) return false;
      if (s.nAskVolume[i] <= 0 || s.nBidVolume[i] <= 0) return false;
    }
    return true;
  };
  ASSERT_TRUE(PumpUntil(matches, 20000));
  EXPECT_STREQ("600000", board.GetSnapshot().szCode);
  ASSERT_TRUE(PumpUntil([&] { return TextOf(board.m_hWnd) == "[600000]浦发银行"; }));
  for (int row = 0; row < 21; ++row) EXPECT_FALSE(board.GetRowRect(row).IsRectEmpty()) << row;

  // The peer's market moves: the board follows.
  const int time = board.GetSnapshot().nTime;
  KR_PeerQuote before;
  ASSERT_TRUE(peer_->Quote("600000", &before));
  for (int i = 0; i < 50; ++i) {
    KR_PeerQuote q;
    peer_->Quote("600000", &q);
    if (q.last != before.last) break;
    peer_->Step(1);
  }
  ASSERT_TRUE(PumpUntil(matches, 20000));
  EXPECT_GT(board.GetSnapshot().nTime, time) << "the session clock moved with the steps";
  CreateDirectoryA("screenshots", nullptr);
  EXPECT_TRUE(SaveScreenshot(host.m_hWnd, "screenshots\\depthboard-peer.png"));
  board.DestroyWindow();
  host.DestroyWindow();
  EXPECT_EQ(0, KR_RADorivuEndServer(h));
}

}  // namespace
