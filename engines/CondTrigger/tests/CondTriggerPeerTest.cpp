// A condition against the test peer's trade server: the option account logs in through the trade pipe,
// the engine's trade calls go to the real AccountStore and TradePipe, and its market calls to the kit's
// fakes, whose snapshot mirrors the peer's own price of the option (the market data layer does not keep
// option snapshots yet). When the peer's price is set across the trigger, the peer receives exactly one
// 140200 row, accepted, carrying the account fields of the login.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CondTriggerEngine.h"
#include "KrAccountStore.h"
#include "KrAnswerSink.h"
#include "KrEngineFakes.h"
#include "KrEnginePeerTest.h"
#include "KrHeads.h"
#include "KrReqDataApi.h"
#include "KrTestPeer.h"
#include "KrTradePipe.h"
#include "KrWindowTest.h"
#include "LogSink.h"
#include "SettingsVault.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecStockOrder.h"

namespace {

const int kMarket = 7;

std::vector<std::string> g_lines;
void KeepLine(int, int, const char* text) {
  g_lines.push_back(text);
}
std::string Lines() {
  std::string all;
  for (const std::string& l : g_lines) all += l + "\n";
  return all;
}
const char kOption[] = "10000001";

class CondTriggerPeerTest : public KrEnginePeerTest {
 protected:
  CondTriggerPeerTest() : KrEnginePeerTest(KRZIVERAV_OPTION) {}
  void SetUp() override {
    KrEnginePeerTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(probe_.Create());
  }
  void TearDown() override {
    engine_.reset();
    KR_SetLogSinkHook(nullptr);
    if (probe_.m_hWnd) probe_.DestroyWindow();
    KrEnginePeerTest::TearDown();
  }
  // The login as the login dialog makes it: through the pipe, its parts fetched so the layer keeps them.
  bool Login() { return LoginThroughPipe(probe_.m_hWnd, 1038, "10000003", probe_.heads); }
  // The fake market's snapshot of the option follows the peer's price.
  void MirrorPrice() {
    KR_PeerQuote q = {};
    ASSERT_TRUE(peer_.Quote(kOption, &q));
    KRMD_struOptionSnapshot s = {};
    std::strcpy(s.szCode, kOption);
    s.nLastPrice = static_cast<uint32_t>(q.last);
    s.arrnSide1Price[0] = static_cast<uint32_t>(q.ask);
    ask_ = q.ask;
    s.arrnSide2Price[0] = static_cast<uint32_t>(q.bid);
    CKR_EngineFakes::Get().SetMarketRows(kMarket, 1104, &s, 1, sizeof s);
  }

  // The engine's trade side on the real layers, its market side and settings on the fakes (a buy at the
  // first ask level, limit).
  void Bind() {
    g_lines.clear();
    KR_SetLogSinkHook(KeepLine);
    CKR_EngineFakes& f = CKR_EngineFakes::Get();
    f.Install();
    // Trade side: the real layers.
    KR_EngineCalls c = KitOnTradeLayer();
    c.SendRequest = KR_SendRequest;
    c.GetAns = KR_GetAns;
    KR_BindEngineKit(c);
    // Market side and settings: the fakes. A buy at the first ask level (limit).
    f.AddMarketServer(kMarket, KRRADORIVU_OPTION);
    CKRDCM_struOptionMarketCode code = {};
    std::strcpy(code.szOptionCode, kOption);
    code.nMarket = 6;  // the market code 12 of the peer's option shareholder row
    f.SetMarketRows(kMarket, 1012, &code, 1, sizeof code);
    f.SetMarketRows(kMarket, 1032, nullptr, 0, 220);
    KR_struDefaultParam p = {};
    p.condBuyPriceKind = 1;
    p.condBuyPriceIndex = 5;  // "卖1"
    f.SetDefaultParams(&p, 1);
    MirrorPrice();
  }

  long long ask_ = 0;
  KrAnswerSink probe_{1038};
  std::unique_ptr<CKR_CondTriggerEngine> engine_;
};

TEST_F(CondTriggerPeerTest, APriceSetAcrossTheTriggerSendsThePeerExactlyOneOrder) {
  ASSERT_TRUE(Login());
  Bind();
  engine_.reset(new CKR_CondTriggerEngine());
  ASSERT_TRUE(engine_->StartEngine(false));
  engine_->RunCycle();
  ASSERT_EQ(id_, engine_->TradeServerId()) << "the option server of the login";
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(kOption, &q));
  KR_struCondTrigger cond = {};
  cond.nKind = KR_COND_BUY;
  cond.nTwoWay = 1;
  std::strcpy(cond.szOptionCode, kOption);
  cond.llQuantity = 2;
  cond.llTriggerPrice = q.last + 10 * q.tick;
  ASSERT_EQ(1, engine_->SetConditions(&cond, 1));
  for (int i = 0; i < 3; ++i) engine_->RunCycle();
  EXPECT_EQ(0, peer_.CountOf(140200)) << "below the trigger";

  ASSERT_EQ(0, peer_.SetPrice(kOption, q.last + 12 * q.tick));
  MirrorPrice();
  engine_->RunCycle();
  ASSERT_TRUE(peer_.WaitCount(140200, 1, 15000));
  const std::vector<KR_CondOrder> orders = engine_->Orders();
  ASSERT_EQ(1u, orders.size());
  ASSERT_TRUE(PumpUntil([&] { return engine_->Orders()[0].state != KR_CONDSTATE_SENT; }, 15000));
  EXPECT_EQ(KR_CONDSTATE_ANSWERED, engine_->Orders()[0].state) << "the peer accepted the row:\n" << Lines();
  for (int i = 0; i < 5; ++i) engine_->RunCycle();
  PumpFor(100);  // guards the check that the further cycles send no second order
  EXPECT_EQ(1, peer_.CountOf(140200));
  KR_PeerBooks books;
  ASSERT_TRUE(peer_.ReadBooks("10000003", &books));
  ASSERT_EQ(1u, books.orders.size());
  EXPECT_EQ(kOption, books.orders[0].code);
  EXPECT_EQ(1, books.orders[0].tradeType);
  EXPECT_EQ('0', books.orders[0].openClose);
  EXPECT_EQ(2, books.orders[0].quantity);
  EXPECT_EQ(ask_, books.orders[0].price) << "a limit order at the first ask level of the price that fired it";
  EXPECT_TRUE(engine_->Table().empty());
}

}  // namespace

namespace {

TEST_F(CondTriggerPeerTest, ALinkLostAfterTheOrderWentGivesNoSecondOrderAfterTheReconnect) {
  ASSERT_TRUE(Login());
  Bind();
  engine_.reset(new CKR_CondTriggerEngine());
  ASSERT_TRUE(engine_->StartEngine(false));
  engine_->RunCycle();
  ASSERT_EQ(id_, engine_->TradeServerId());
  // The peer executes the order and drops the link before it answers.
  peer_.DropAt(140200, KR_PEER_DROP_AFTER_EXEC);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(kOption, &q));
  KR_struCondTrigger cond = {};
  cond.nKind = KR_COND_BUY;
  cond.nTwoWay = 1;
  std::strcpy(cond.szOptionCode, kOption);
  cond.llQuantity = 1;
  cond.llTriggerPrice = q.last;  // reached at once
  ASSERT_EQ(1, engine_->SetConditions(&cond, 1));
  engine_->RunCycle();
  ASSERT_TRUE(peer_.WaitCount(140200, 1, 15000));
  // One answer comes: the transport's lost-link answer; the order is reported failed, never resent.
  ASSERT_TRUE(
      PumpUntil([&] { return !engine_->Orders().empty() && engine_->Orders()[0].state != KR_CONDSTATE_SENT; }, 15000));
  EXPECT_EQ(KR_CONDSTATE_FAILED, engine_->Orders()[0].state);
  ASSERT_TRUE(PumpUntil(
      [&] {
        int state = -1;
        return KR_ZIVeravGetServerState(id_, state) == 1;
      },
      15000))
      << "the link comes back";
  for (int i = 0; i < 6; ++i) {
    engine_->RunCycle();
    PumpFor(20);  // time after each cycle for a second order, which must not come
  }
  EXPECT_EQ(1, peer_.CountOf(140200));
  int failures = 0;
  for (const std::string& l : g_lines) failures += l.find("委托失败") != std::string::npos;
  EXPECT_EQ(1, failures) << "reported once:\n" << Lines();
  KR_PeerBooks books;
  ASSERT_TRUE(peer_.ReadBooks("10000003", &books));
  EXPECT_EQ(1u, books.orders.size()) << "executed once";
  EXPECT_TRUE(engine_->Table().empty());
}

}  // namespace
