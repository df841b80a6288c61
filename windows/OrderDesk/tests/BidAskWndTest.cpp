// The option bid/ask window hosted against the peer: the snapshot of the contract it is given (one request per
// contract), its five levels, last price and limits, the price code and snapshot a click hands the box (the
// row under the click, whatever was hovered before), the hover row; a screenshot with a hovered level.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrBidAskWnd.h"
#include "KrTradeWindowTest.h"

namespace {

const char kContract[] = "10000009";  // a 50ETF call of the default chain

// The order box's stand-in: what the window hands it.
class PickSink : public CWnd {
 public:
  struct Pick {
    KRMD_struOptionSnapshot snap;
    LPARAM code;
  };
  std::vector<Pick> picks;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_KR_PRICEPICK && w) picks.push_back({*reinterpret_cast<const KRMD_struOptionSnapshot*>(w), l});
    return CWnd::WindowProc(msg, w, l);
  }
};

class BidAskWndTest : public KrTradeWindowTest {
 protected:
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), "盘口测试", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(40, 40, 300, 420), nullptr, 0));
    ASSERT_TRUE(sink_.CreateEx(0, AfxRegisterWndClass(0), "sink", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_TRUE(wnd_.Create(nullptr, "盘口", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                            CRect(0, 0, 220, 322), &host_, 1000));
    for (const KRMD_struOptionBasicInfo& r : OptionBasics())
      if (std::string(r.szOptionCode, strnlen(r.szOptionCode, 16)) == kContract) basic_ = r;
    ASSERT_EQ(kContract, std::string(basic_.szOptionCode, strnlen(basic_.szOptionCode, 16)));
  }
  void TearDown() override {
    if (wnd_.m_hWnd) wnd_.DestroyWindow();
    if (sink_.m_hWnd) sink_.DestroyWindow();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }
  void SetContract() {
    CKRDCM_struOptionMarketCode row{};
    ASSERT_TRUE(OptionCodeRow(kContract, &row));
    wnd_.SetStockCode(kContract, row.nMarket, CString(basic_.szContractName, int(strnlen(basic_.szContractName, 24))),
                      sink_.m_hWnd, WM_KR_PRICEPICK, optionMarket_);
  }
  // The centre of a row as the last paint placed it.
  CPoint RowCentre(int row) const {
    const krbook::Box& b = wnd_.RowBoxes()[row];
    return CPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  }
  bool ClickAt(CPoint p) {
    const size_t before = sink_.picks.size();
    Click(wnd_.m_hWnd, p.x, p.y);
    return PumpUntil([&] { return sink_.picks.size() == before + 1; }, 3000);
  }

  CWnd host_;
  PickSink sink_;
  CKRWnd_BSHQ wnd_;
  KRMD_struOptionBasicInfo basic_{};
};

TEST_F(BidAskWndTest, ShowsThePeersBookAndHandsTheClickedPriceToTheBox) {
  const int requests = KR_PeerMarketRequestCount(1104);
  SetContract();
  EXPECT_EQ(1, wnd_.Requests());
  EXPECT_EQ(kContract, std::string(wnd_.CodeRecord().szOptionCode, strnlen(wnd_.CodeRecord().szOptionCode, 16)));
  EXPECT_EQ(std::string(basic_.szTradeCode, strnlen(basic_.szTradeCode, 24)),
            std::string(wnd_.CodeRecord().szTradeCode, strnlen(wnd_.CodeRecord().szTradeCode, 24)));
  KR_PeerQuote q{};
  ASSERT_TRUE(peer_.Quote(kContract, &q));
  ASSERT_TRUE(PumpUntil([&] {
    const KRMD_struOptionSnapshot& s = wnd_.Snapshot();
    return s.nLastPrice > 0 && s.arrnSide2Price[0] == uint32_t(q.ask) && s.arrnSide1Price[0] == uint32_t(q.bid);
  }, 15000)) << "the peer's snapshot";
  const KRMD_struOptionSnapshot& s = wnd_.Snapshot();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(s.arriSide1Volume[i], 0);
    EXPECT_GT(s.arriSide2Volume[i], 0);
    if (i) EXPECT_GT(s.arrnSide2Price[i], s.arrnSide2Price[i - 1]) << "asks rise away from the last";
  }
  EXPECT_EQ(basic_.nHighLimitPrice, wnd_.LimitUp());
  EXPECT_EQ(basic_.nLowLimitPrice, wnd_.LimitDown());
  EXPECT_TRUE(PumpUntil([&] { return KR_PeerMarketRequestCount(1104) >= requests + 1; }, 5000));
  // The same contract again: no second request.
  SetContract();
  EXPECT_EQ(1, wnd_.Requests());

  wnd_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  for (int row = krbook::kFirstRow; row <= krbook::kLastRow; ++row)
    ASSERT_FALSE(wnd_.RowBoxes()[row].Empty()) << "every row fits at 322 pixels: " << row;
  ASSERT_FALSE(wnd_.LimitUpBox().Empty());

  // Clicks: ask 1, the last price, bid 1, both footer halves; each hands the code and a snapshot copy.
  struct Case {
    CPoint at;
    LPARAM code;
  };
  const krbook::Box& up = wnd_.LimitUpBox();
  const krbook::Box& down = wnd_.LimitDownBox();
  const Case cases[] = {{RowCentre(9), 0},
                        {RowCentre(10), 1002},
                        {RowCentre(11), 10},
                        {RowCentre(15), 14},
                        {CPoint(up.left + 5, (up.top + up.bottom) / 2), 1000},
                        {CPoint(down.right - 5, (down.top + down.bottom) / 2), 1001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(ClickAt(c.at));
    EXPECT_EQ(c.code, sink_.picks.back().code);
    EXPECT_EQ(0, std::memcmp(&sink_.picks.back().snap, &wnd_.Snapshot(), sizeof(KRMD_struOptionSnapshot)));
  }
  // A click takes the row under it, not the row hovered last.
  wnd_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(RowCentre(5).x, RowCentre(5).y));
  EXPECT_EQ(5, wnd_.Hover());
  EXPECT_EQ(4, wnd_.OnSetPrcType());
  ASSERT_TRUE(ClickAt(RowCentre(12)));
  EXPECT_EQ(11, sink_.picks.back().code);
  // A point on no row and no footer hands nothing.
  const size_t picks = sink_.picks.size();
  Click(wnd_.m_hWnd, 100, 3);
  PumpFor(0);  // the click handled, and all it posted in turn
  EXPECT_EQ(picks, sink_.picks.size());

  wnd_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(RowCentre(9).x, RowCentre(9).y));
  EXPECT_EQ(9, wnd_.Hover());
  PumpFor(100);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(host_.m_hWnd, ShotPath("BidAsk_hover_ask1.png").c_str()));
}

TEST_F(BidAskWndTest, ALowWindowDrawsTheRowsThatFitAndAnUnknownContractShowsNothing) {
  wnd_.MoveWindow(0, 0, 220, 120);
  wnd_.SetStockCode("99999999", 1, "无此合约", sink_.m_hWnd, WM_KR_PRICEPICK, optionMarket_);
  EXPECT_EQ(1, wnd_.Requests());
  wnd_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  int drawn = 0;
  for (const krbook::Box& b : wnd_.RowBoxes()) drawn += !b.Empty();
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, 11);
  EXPECT_EQ(0u, wnd_.Snapshot().nLastPrice);
  EXPECT_EQ(0u, wnd_.LimitUp());
  // A click on a drawn row still hands the (zeroed) snapshot with its code.
  ASSERT_TRUE(ClickAt(RowCentre(5)));
  EXPECT_EQ(4, sink_.picks.back().code);
  EXPECT_EQ(0u, sink_.picks.back().snap.nLastPrice);
}

}  // namespace
