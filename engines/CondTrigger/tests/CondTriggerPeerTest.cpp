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
#include "KrPeerTrade.h"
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
  void MirrorPrice(int market = kMarket) {
    KR_PeerQuote q = {};
    ASSERT_TRUE(peer_.Quote(kOption, &q));
    KRMD_struOptionSnapshot s = {};
    std::strcpy(s.szCode, kOption);
    s.nLastPrice = static_cast<uint32_t>(q.last);
    s.arrnSide1Price[0] = static_cast<uint32_t>(q.ask);
    ask_ = q.ask;
    s.arrnSide2Price[0] = static_cast<uint32_t>(q.bid);
    CKR_EngineFakes::Get().SetMarketRows(market, 1104, &s, 1, sizeof s);
  }
  // The settings' condition order entries for a buy: price kind (1 limit, 0 market) and index.
  static void SetBuyWay(int kind, int index) {
    KR_struDefaultParam p = {};
    p.condBuyPriceKind = kind;
    p.condBuyPriceIndex = index;
    CKR_EngineFakes::Get().SetDefaultParams(&p, 1);
  }
  // A two-way buy condition of kOption for a quantity, reached at the trigger.
  static KR_struCondTrigger BuyCondition(long long quantity, long long trigger, int32_t way) {
    KR_struCondTrigger cond = {};
    cond.nKind = KR_COND_BUY;
    cond.nTwoWay = 1;
    std::strcpy(cond.szOptionCode, kOption);
    cond.llQuantity = quantity;
    cond.llTriggerPrice = trigger;
    cond.nPriceWay = way;
    return cond;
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

namespace {

// The 交易方式 the trader confirmed travels with the condition: the settings changed between the confirmation
// and the price reaching the trigger change nothing that leaves. A condition that carries none (a caller that
// leaves the field 0) takes the settings as they stand when it fires.
TEST_F(CondTriggerPeerTest, TheConfirmedTradeWayLeavesWhateverTheSettingsSayWhenItFires) {
  ASSERT_TRUE(Login());
  Bind();
  engine_.reset(new CKR_CondTriggerEngine());
  ASSERT_TRUE(engine_->StartEngine(false));
  engine_->RunCycle();
  ASSERT_EQ(id_, engine_->TradeServerId());
  struct Case {
    const char* name;
    int confirmedKind, confirmedIndex;  // the settings at the confirmation, carried (kind -1: none carried)
    int laterKind, laterIndex;          // the settings when it fires
    int wantType;                       // the row's price type
    bool atAsk;                         // a limit at the first ask level, else no price
  } cases[] = {
      {"限价买入 confirmed, then FOK set", 1, 5, 0, 1, 1, true},
      {"市买FAK confirmed, then limit set", 0, 0, 1, 5, 4, false},
      {"市买FOK confirmed, then FAK set", 0, 1, 0, 0, 6, false},
      {"none carried: the settings when it fires", -1, 0, 0, 1, 6, false},
  };
  int sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KR_PeerQuote q = {};
    ASSERT_TRUE(peer_.Quote(kOption, &q));
    MirrorPrice();
    const int32_t way = c.confirmedKind < 0 ? 0 : KrCondPriceWay(c.confirmedKind, c.confirmedIndex);
    KR_struCondTrigger cond = BuyCondition(1, q.last + 10 * q.tick, way);
    ASSERT_EQ(1, engine_->SetConditions(&cond, 1));
    engine_->RunCycle();
    ASSERT_EQ(sent, peer_.CountOf(140200)) << "below the trigger";
    SetBuyWay(c.laterKind, c.laterIndex);
    ASSERT_EQ(0, peer_.SetPrice(kOption, q.last + 12 * q.tick));
    MirrorPrice();
    engine_->RunCycle();
    ASSERT_TRUE(peer_.WaitCount(140200, ++sent, 15000));
    std::vector<CKROptionReqFun0200> rows(4);
    const int bytes = KR_PeerGetTradeRequest(140200, sent - 1, nullptr, reinterpret_cast<char*>(rows.data()),
                                             int(rows.size() * sizeof rows[0]));
    ASSERT_EQ(int(sizeof rows[0]), bytes) << "one row";
    EXPECT_EQ(c.wantType, rows[0].nPriceType);
    EXPECT_EQ(c.atAsk ? ask_ : 0, rows[0].llPrice);
    EXPECT_TRUE(engine_->Table().empty());
    ASSERT_EQ(0, peer_.SetPrice(kOption, q.last));
  }
}

// A switch of market server and a new login on a new trade server, while a condition waits: the engine reads
// the new market server's snapshots (the old one's are gone with it) and the reached condition's order reaches
// the peer through the new trade server, at the first try.
TEST_F(CondTriggerPeerTest, AfterASwitchOfMarketServerAndANewLoginTheConditionFiresThroughTheNewServers) {
  ASSERT_TRUE(Login());
  Bind();
  engine_.reset(new CKR_CondTriggerEngine());
  ASSERT_TRUE(engine_->StartEngine(false));
  engine_->RunCycle();
  const int oldTrade = id_;
  ASSERT_EQ(oldTrade, engine_->TradeServerId());
  ASSERT_EQ(kMarket, engine_->MarketHandle());
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(kOption, &q));
  KR_struCondTrigger cond = BuyCondition(2, q.last + 10 * q.tick, KrCondPriceWay(1, 5));
  ASSERT_EQ(1, engine_->SetConditions(&cond, 1));
  engine_->RunCycle();

  // The market server switched: the old one ends with the old price kept in its rows; the new one (8) serves
  // the option's code list and, once asked, its snapshot.
  const int kNewMarket = 8;
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  f.EndMarketServer(kMarket);
  f.AddMarketServer(kNewMarket, KRRADORIVU_OPTION);
  CKRDCM_struOptionMarketCode code = {};
  std::strcpy(code.szOptionCode, kOption);
  code.nMarket = 6;
  f.SetMarketRows(kNewMarket, 1012, &code, 1, sizeof code);
  f.SetMarketRows(kNewMarket, 1032, nullptr, 0, 220);
  // A new login on a new trade server.
  ASSERT_TRUE(LoseTheTradeLink(true, probe_.heads));
  probe_.heads.clear();  // the new login's answer is the first kept
  ASSERT_TRUE(Login());
  ASSERT_NE(oldTrade, id_);

  // The price crosses the trigger in the old server's rows only: nothing fires on a server that has ended.
  ASSERT_EQ(0, peer_.SetPrice(kOption, q.last + 12 * q.tick));
  MirrorPrice(kMarket);
  const size_t asked = f.MarketRequests().size();
  engine_->RunCycle();
  EXPECT_EQ(kNewMarket, engine_->MarketHandle());
  EXPECT_EQ(id_, engine_->TradeServerId()) << "the new login's server";
  bool subscribed = false;
  for (size_t i = asked; i < f.MarketRequests().size(); ++i) subscribed |= f.MarketRequests()[i].server == kNewMarket;
  EXPECT_TRUE(subscribed) << "the table's codes asked of the new market server";
  PumpFor(100);  // time for an order, which must not come
  EXPECT_EQ(0, peer_.CountOf(140200)) << "no order on the ended server's snapshot";
  ASSERT_EQ(1u, engine_->Table().size());

  // The new server's snapshot reaches the trigger: one order, at the first try, through the new trade server.
  MirrorPrice(kNewMarket);
  engine_->RunCycle();
  ASSERT_TRUE(peer_.WaitCount(140200, 1, 15000));
  ASSERT_EQ(1u, engine_->Orders().size());
  EXPECT_EQ(id_, engine_->Orders()[0].server);
  ASSERT_TRUE(PumpUntil([&] { return engine_->Orders()[0].state != KR_CONDSTATE_SENT; }, 15000));
  EXPECT_EQ(KR_CONDSTATE_ANSWERED, engine_->Orders()[0].state) << Lines();
  EXPECT_TRUE(engine_->Failures(0).empty());
  KR_PeerBooks books;
  ASSERT_TRUE(peer_.ReadBooks("10000003", &books));
  ASSERT_EQ(1u, books.orders.size());
  EXPECT_EQ(2, books.orders[0].quantity);
}

}  // namespace
