// The builder's fill and order views against the test peer: orders placed at the peer show in the order view
// with the builder's texts, a filled order in the fill view, and each view's "刷新" sends its query once more.
#include <gtest/gtest.h>

#include <string>

#include "KrComboQueryViews.h"
#include "KrLogCapture.h"
#include "KrTradeWindowTest.h"

namespace {

class ComboQueryViewsTest : public KrTradeWindowTest {
 protected:
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "组合查询", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 1020, 520),
                               nullptr, 0));
  }
  void TearDown() override {
    if (fills_.m_hWnd) fills_.DestroyWindow();
    if (orders_.m_hWnd) orders_.DestroyWindow();
    host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }
  std::string Code(size_t i) {
    const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
    if (basics.size() <= i) return std::string();
    return std::string(basics[i].szOptionCode, strnlen(basics[i].szOptionCode, sizeof basics[i].szOptionCode));
  }
  CWnd host_;
  CKR_BusinessQuery fills_;
  CKR_EntrustQuery orders_;
};

TEST_F(ComboQueryViewsTest, OrdersAndFillsOfThePeerShowAndRefreshAsksAgain) {
  const std::string a = Code(0), b = Code(1);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  // Two resting orders and one that meets the ask and fills.
  ASSERT_TRUE(PlaceRestingOptionOrder(a.c_str(), 2));
  ASSERT_TRUE(PlaceRestingOptionOrder(b.c_str(), 3));
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(b.c_str(), &q));
  ASSERT_TRUE(PlaceOptionOrder(b.c_str(), 1, '0', 1, q.ask + 2 * q.tick));

  ASSERT_TRUE(orders_.CreateView(&host_, CRect(0, 0, 1000, 230), 501));
  ASSERT_TRUE(fills_.CreateView(&host_, CRect(0, 235, 1000, 470), 502));
  ASSERT_GE(orders_.ServerId(), 0);
  ASSERT_TRUE(PumpUntil([&] { return orders_.Grid().GetRecordCount() >= 3; }, 10000))
      << orders_.Grid().GetRecordCount();
  ASSERT_TRUE(PumpUntil([&] { return fills_.Grid().GetRecordCount() >= 1; }, 10000));
  EXPECT_EQ(3, orders_.Grid().GetRecordCount());
  EXPECT_EQ(1, fills_.Grid().GetRecordCount());

  // Every order row reads as a buy to open; the filled one as filled, the resting ones as reported.
  orders_.Grid().RedrawWindow();
  orders_.Grid().UpdateWindow();
  int reported = 0, filled = 0;
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ("买开", std::string(orders_.Grid().GetItemText(r, 1))) << r;
    const std::string state = (LPCSTR)orders_.Grid().GetItemText(r, 9);
    reported += state == "已报";
    filled += state == "已成";
  }
  EXPECT_EQ(2, reported);
  EXPECT_EQ(1, filled);
  fills_.Grid().RedrawWindow();
  fills_.Grid().UpdateWindow();
  EXPECT_EQ("买开", std::string(fills_.Grid().GetItemText(1, 1)));
  EXPECT_EQ(b, std::string(fills_.Grid().GetItemText(1, 2)));
  host_.UpdateWindow();
  SaveScreenshot(host_.m_hWnd, ShotPath("combobuilder_queryviews.png").c_str());

  // "刷新" of each grid (its menu id posted to the view) asks again. Both queries are kept by the trade data
  // layer, which also polls the peer on its own time, so the peer's count only shows that a query went out.
  struct Case {
    CKR_ComboQueryView* view;
    UINT refresh;
    int fun;
  } cases[] = {{&orders_, KR_COMBOQ_ORDER_REFRESH, 140303}, {&fills_, KR_COMBOQ_FILL_REFRESH, 140306}};
  for (const Case& c : cases) {
    const long before = peer_.CountOf(c.fun);
    c.view->PostMessage(c.refresh, 1, 0);
    EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(c.fun) > before; }, 10000)) << c.fun;
  }
  // After the refreshes the views still show the same rows.
  EXPECT_TRUE(PumpUntil([&] { return orders_.Grid().GetRecordCount() == 3 && fills_.Grid().GetRecordCount() == 1; },
                        10000));
}

// Error lines (module 40009, GBK): a query without the option trade server.
TEST_F(ComboQueryViewsTest, ErrorsGoToTheLog) {
  KrLogCapture::Start(40009);
  CKR_EntrustQuery unplaced;  // never created: no server found
  EXPECT_FALSE(unplaced.ReqEntrustData());
  EXPECT_TRUE(KrLogCapture::Mentions("函数名:CKR_EntrustQuery::ReqEntrustData 代码行号:"));
  EXPECT_TRUE(KrLogCapture::Mentions(" 错误日志:委托查询数据准备失败"));
  CKR_BusinessQuery unplacedFills;
  EXPECT_FALSE(unplacedFills.ReqBusinessData());
  EXPECT_TRUE(KrLogCapture::Mentions(" 错误日志:成交查询数据准备失败"));

  KrLogCapture::Stop();
}

}  // namespace
