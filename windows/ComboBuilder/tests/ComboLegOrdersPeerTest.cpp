// The builder's order roads against the test peer, without the builder window: a host window plays the
// window's role. Four legs of the 50ETF chain checked and sent as one request 140200 (each leg exactly once),
// the answers' sounds, tips and failure boxes, refusals that send nothing; and the auto-monitor worker
// against LegBook and the peer's prices: it fires once when the underlying crosses the threshold, its batch
// reaches the peer at the monitor prices, later passes send nothing, a stopped watch and a stale trigger send
// nothing, and it ends within a bound.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "KrComboAutoMonitor.h"
#include "KrComboLegOrders.h"
#include "KrOrderBoxRules.h"
#include "ComboSoundDefaults.h"
#include "KrTradeWindowTest.h"
#include "KrWindowKeys.h"
#include "SettingsVault.h"

namespace legorders_test {

std::string Text(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// The window's role: answers go to the sender, triggers are recorded and handed to onTrigger.
class OrderHostWnd : public CWnd {
 public:
  CKR_LegOrderSender* sender = nullptr;
  bool tip = true;
  int answers = 0;
  int rows = 0;  // answer rows handled, over all answers
  std::vector<WPARAM> triggers;
  std::function<void(WPARAM)> onTrigger;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KR_TRADEANSWER) {
      ++answers;
      if (sender && sender->OnOrderAnswer(this, wParam, tip) >= 0) {
        int n = 0;
        sender->AnswerRows(n);
        rows += n;
      }
      return 1;
    }
    if (message == KR_COMBO_MONITOR_TRIGGER) {
      triggers.push_back(wParam);
      if (onTrigger) onTrigger(wParam);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ComboLegOrdersTest : public KrTradeWindowTest {
 protected:
  bool UsesLegBook() override { return true; }

  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    sounds_.Set();
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), "自助策略", WS_OVERLAPPEDWINDOW, CRect(20, 20, 620, 420),
                               nullptr, 0));
    host_.sender = &sender_;
    ASSERT_TRUE(sender_.FindOptionAccount());
    codes_ = Rows<CKRDCM_struOptionMarketCode>(1012);
    basics_ = OptionBasics();
    ASSERT_FALSE(codes_.empty());
  }
  void TearDown() override {
    worker_.End(CKR_MonitorWorker::kEndWaitMs);
    if (host_.m_hWnd) host_.DestroyWindow();
    sounds_.Restore();
    KrTradeWindowTest::TearDown();
  }

  template <class Row>
  std::vector<Row> Rows(int kind) const {
    std::vector<Row> out;
    char* rows = nullptr;
    int count = 0;
    if (KR_RADorivuGetMaintianData(optionMarket_, kind, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows)
      out.assign(reinterpret_cast<Row*>(rows), reinterpret_cast<Row*>(rows) + count);
    delete[] rows;
    return out;
  }
  krbuilder::OrderMarketData Data() const {
    return {codes_.data(), int(codes_.size()), basics_.data(), int(basics_.size())};
  }
  // Calls and puts of 510050 (basic rows), in the order QuoteStore holds them.
  std::vector<KRMD_struOptionBasicInfo> Chain(char callPut) const {
    std::vector<KRMD_struOptionBasicInfo> out;
    for (const KRMD_struOptionBasicInfo& b : basics_)
      if (Text(b.szUnderlyingCode, 8) == "510050" && b.cCallOrPut == callPut) out.push_back(b);
    return out;
  }
  krbuilder::LegOrderInput Leg(const KRMD_struOptionBasicInfo& b, int64_t qty, int side, long long price) {
    krbuilder::LegOrderInput in;
    std::memcpy(in.row.szContractCode, b.szOptionCode, 16);
    std::memcpy(in.row.szTradeCode, b.szTradeCode, 24);
    std::memcpy(in.row.szName, b.szContractName, 24);
    in.row.nQuantity = qty;
    in.row.nSide = side;
    in.row.nPriceMode = 0;
    in.priceText = KrPriceText(price, 4);
    return in;
  }
  long long Last(const KRMD_struOptionBasicInfo& b) {
    KR_PeerQuote q{};
    return peer_.Quote(Text(b.szOptionCode, 16).c_str(), &q) ? (q.last > 0 ? q.last : q.prevClose) : 0;
  }
  krbuilder::OrderReferenceMaker Refs() {
    return [this] { return sender_.MakeOrderReference(); };
  }
  std::vector<std::string> BoxTexts(const char* caption, size_t from = 0) const {
    std::vector<std::string> out;
    for (size_t i = from; i < ModalLog().size(); ++i)
      if (ModalLog()[i].kind == AFX_MODAL_MESSAGEBOX && ModalLog()[i].caption == caption) out.push_back(ModalLog()[i].text);
    return out;
  }
  size_t Count(const std::vector<std::string>& v, const std::string& s) const {
    return size_t(std::count(v.begin(), v.end(), s));
  }

  OrderHostWnd host_;
  CKR_LegOrderSender sender_;
  CKR_MonitorWorker worker_;
  std::vector<CKRDCM_struOptionMarketCode> codes_;
  std::vector<KRMD_struOptionBasicInfo> basics_;
  ComboSoundDefaults sounds_;
};

TEST_F(ComboLegOrdersTest, FourLegsGoAsOneRequestEachOnceAndTheAnswersShowTipsAndFailures) {
  const std::vector<KRMD_struOptionBasicInfo> calls = Chain('C'), puts = Chain('P');
  ASSERT_GE(calls.size(), 2u);
  ASSERT_GE(puts.size(), 2u);
  const KRMD_struOptionBasicInfo picked[4] = {calls[0], calls[1], puts[0], puts[1]};
  std::vector<krbuilder::LegOrderInput> legs;
  for (int i = 0; i < 4; ++i) legs.push_back(Leg(picked[i], 1 + i % 2, i % 2, Last(picked[i])));

  // The row steps the window takes for a single row: the shareholder of the leg's market and a fresh reference.
  CKROptionReqFun0200 single;
  ASSERT_EQ(1, sender_.PrepareData0200Single(6, single, legs[0].row, 1, 1, 2, 1234));
  EXPECT_EQ(12, int(single.nMarket));
  EXPECT_GE(sender_.FindShareholder(12), 0);
  EXPECT_FALSE(Text(single.szHolderAccount, 16).empty());
  EXPECT_EQ(Text(picked[0].szOptionCode, 16), Text(single.szContractCode, 16));
  EXPECT_EQ(11u, strnlen(single.szBatchNo, 24));
  EXPECT_EQ(0, sender_.PrepareData0200Single(8, single, legs[0].row, 1, 1, 2, 1234)) << "no trade market";
  EXPECT_EQ(-1, sender_.FindShareholder(103)) << "the option account holds no shareholder row of market 103";
  EXPECT_EQ(0, sender_.PrepareData0200Single(5, single, legs[0].row, 1, 1, 2, 1234));
  bool logged = false;
  for (const LogLine& l : LogLines())
    logged |= l.module == 40009 && l.level == 6 && l.text.find("获取操作股东失败![103]") != std::string::npos;
  EXPECT_TRUE(logged);

  // A refusal of the checks shows its box and sends nothing.
  const int before = KR_PeerTradeRequestCount(140200);
  AnswerMessageBox("提示", IDOK);
  krbuilder::LegCheckResult refused =
      krbuilder::CheckLegsForOrder(legs, "0", Data(), sender_.Account(), CKR_LegOrderSender::RiskCheck(), Refs());
  ASSERT_FALSE(refused.ok);
  CKR_LegOrderSender::ShowRefusal(&host_, refused.box, refused.icon, refused.logs);
  EXPECT_EQ(1u, Count(BoxTexts("提示"), "请输入正确的份数"));
  // Rows the last look refuses (a quantity of 0) are not sent either: "发送委托失败!" and a level-6 line.
  std::vector<CKROptionReqFun0200> bad(1);
  AnswerMessageBox("提示", IDOK);
  EXPECT_EQ(-1, sender_.EntrustOrder(&host_, host_.m_hWnd, bad.data(), 1, Data()));
  EXPECT_EQ(1u, Count(BoxTexts("提示"), "发送委托失败!"));
  EXPECT_EQ(before, KR_PeerTradeRequestCount(140200));

  // Two copies, checked against RiskGate, sent as one request.
  const krbuilder::LegCheckResult ok =
      krbuilder::CheckLegsForOrder(legs, "2", Data(), sender_.Account(), CKR_LegOrderSender::RiskCheck(), Refs());
  ASSERT_TRUE(ok.ok) << ok.box;
  for (int i = 0; i < 4; ++i) AnswerMessageBox("提示", IDOK);
  const size_t modals = ModalLog().size();
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(0, sender_.EntrustOrder(&host_, host_.m_hWnd, ok.rows.data(), int(ok.rows.size()), Data()));
  // The peer answers row by row; the rows come to the window in one or more answers, each row once.
  ASSERT_TRUE(PumpUntil([&] { return host_.rows == 4; }, 15000)) << host_.answers << " answers";
  const double sendMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_EQ(before + 1, KR_PeerTradeRequestCount(140200)) << "one request";
  KR_PeerTradeRequest head = {};
  const std::vector<CKROptionReqFun0200> sent = LoggedOrderRows(before, &head);
  ASSERT_EQ(4, head.rowCount);
  ASSERT_EQ(4u, sent.size());
  std::set<std::string> contracts;
  for (int i = 0; i < 4; ++i) {
    const CKROptionReqFun0200& r = sent[size_t(i)];
    contracts.insert(Text(r.szContractCode, 16));
    EXPECT_EQ(Text(picked[i].szOptionCode, 16), Text(r.szContractCode, 16));
    EXPECT_EQ(i % 2 == 0 ? 1 : 2, r.nTradeType);
    EXPECT_EQ(2 * (1 + i % 2), r.llQuantity);
    EXPECT_EQ(ok.rows[size_t(i)].llPrice, r.llPrice);
    EXPECT_EQ(1, r.nPriceType);
    EXPECT_EQ('0', r.cOpenClose);
    EXPECT_EQ(12, r.nMarket);
    EXPECT_EQ(11u, strnlen(r.szBatchNo, 24)) << "the reference keeps all its bytes";
  }
  EXPECT_EQ(4u, contracts.size()) << "each leg exactly once";
  // With the success tip on: one tip per row with the peer's order number, the sent sound each time.
  const std::vector<std::string> tips = BoxTexts("提示", modals);
  ASSERT_EQ(4u, tips.size());
  std::set<std::string> numbers;
  for (const std::string& t : tips) {
    EXPECT_EQ(0u, t.find("下单成功,返回合同号[")) << t;
    numbers.insert(t);
  }
  EXPECT_EQ(4u, numbers.size());
  const std::vector<std::string> sounds = Sounds();
  EXPECT_EQ(host_.answers, std::count(sounds.begin(), sounds.end(), std::string(ComboSoundDefaults::kSentSound)))
      << "the sent sound with every answer";
  // One order line per row under the builder's module.
  int lines = 0;
  for (const LogLine& l : LogLines()) lines += l.module == 40009 && l.level == 2;
  EXPECT_EQ(4, lines);
  // Beside it, one round trip of one row through the trade pipe.
  const std::vector<krbuilder::LegOrderInput> oneLeg = {Leg(picked[2], 1, 0, Last(picked[2]))};
  const krbuilder::LegCheckResult one = krbuilder::CheckLegsForOrder(oneLeg, "1", Data(), sender_.Account(), nullptr, Refs());
  ASSERT_TRUE(one.ok) << one.box;
  AnswerMessageBox("提示", IDOK);
  const auto t1 = std::chrono::steady_clock::now();
  ASSERT_EQ(0, sender_.EntrustOrder(&host_, host_.m_hWnd, one.rows.data(), 1, Data()));
  ASSERT_TRUE(PumpUntil([&] { return host_.rows == 5; }, 15000));
  const double oneMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
  std::printf("[ FIGURES  ] four legs sent until the peer answered all four: %.1f ms; one row's round trip: %.1f ms\n",
              sendMs, oneMs);

  // A row the peer refuses (a price above the limit) shows its failure box; the others their tips.
  KR_PeerQuote q{};
  ASSERT_TRUE(peer_.Quote(Text(picked[0].szOptionCode, 16).c_str(), &q));
  std::vector<krbuilder::LegOrderInput> two = {Leg(picked[0], 1, 0, q.upper + 1000), Leg(picked[2], 1, 0, Last(picked[2]))};
  const krbuilder::LegCheckResult mixed =
      krbuilder::CheckLegsForOrder(two, "1", Data(), sender_.Account(), nullptr, Refs());
  ASSERT_TRUE(mixed.ok) << mixed.box;
  AnswerMessageBox("委托失败", IDOK);
  AnswerMessageBox("提示", IDOK);
  const size_t at = ModalLog().size();
  ASSERT_EQ(0, sender_.EntrustOrder(&host_, host_.m_hWnd, mixed.rows.data(), 2, Data()));
  ASSERT_TRUE(PumpUntil([&] { return host_.rows == 7; }, 15000));
  const std::vector<std::string> failures = BoxTexts("委托失败", at);
  ASSERT_EQ(1u, failures.size());
  EXPECT_NE(std::string::npos, failures[0].find("委托失败:委托价格超出涨跌停限制")) << failures[0];
  EXPECT_NE(std::string::npos, failures[0].find("合约编码:" + Text(picked[0].szOptionCode, 16)));
  EXPECT_EQ(1u, BoxTexts("提示", at).size());
  const std::vector<std::string> after = Sounds();
  EXPECT_LE(1, std::count(after.begin(), after.end(), std::string(ComboSoundDefaults::kFailedSound))) << "the refused row's answer";
  EXPECT_GE(sender_.AnswerBytes(), int(sizeof(CKROptionAnsFun0200))) << "the reused buffer's real size";
}

TEST_F(ComboLegOrdersTest, WatchFiresOnceOrdersAtTheMonitorPricesAndStopsCleanly) {
  const std::vector<KRMD_struOptionBasicInfo> calls = Chain('C'), puts = Chain('P');
  ASSERT_GE(calls.size(), 1u);
  ASSERT_GE(puts.size(), 1u);
  const KRMD_struOptionBasicInfo picked[2] = {calls[0], puts[0]};
  // The window subscribes the underlying (1101) and the legs' snapshots (1104).
  CKRDCM_struStockMarketCode under{};
  std::strcpy(under.szCode, "510050");
  under.nMarket = 1;
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);
  __KR_ReqHead_Normal h = KrMarketHeadOne(1101, 1, int(sizeof under), 0, int(date), int(time));
  ASSERT_GE(KR_RADorivuSendReqData(stockMarket_, reinterpret_cast<char*>(&h), reinterpret_cast<char*>(&under), nullptr,
                                   nullptr, nullptr, nullptr), 0);
  ASSERT_TRUE(PumpUntil([&] { return HeldStockLast("510050") != 0; }, 15000));
  ASSERT_TRUE(SubscribeOptions({Text(picked[0].szOptionCode, 16), Text(picked[1].szOptionCode, 16)}));
  KR_PeerQuote u{};
  ASSERT_TRUE(peer_.Quote("510050", &u));

  std::vector<krbuilder::LegOrderInput> legs = {Leg(picked[0], 1, 0, 0), Leg(picked[1], 2, 1, 0)};
  std::vector<krbuilder::KR_struLegGridRow> grid = {legs[0].row, legs[1].row};
  ASSERT_EQ("", krbuilder::MonitorStartCheck({Text(picked[0].szTradeCode, 24), Text(picked[1].szTradeCode, 24)}));
  krbuilder::AutoMonitorSettings s;
  s.MonitorIndicator = 1;  // the underlying's price
  s.MonitorCompare = 1;    // ">"
  ASSERT_TRUE(krbuilder::MonitorThresholdOf(KrPriceText(u.last + 500, 4), 1, &s.MonitorThreshold));
  s.TriggerPriceChoice = 8;  // bid 1
  s.TriggerPriceOffset = 1;  // one tick up

  // The window's handling of a trigger: only the running watch orders, at the monitor prices, without confirmation.
  int ordered = 0;
  long passesAtTrigger = -1;
  std::vector<CKROptionReqFun0200> planned;
  host_.onTrigger = [&](WPARAM w) {
    passesAtTrigger = worker_.Passes();  // the pass that fired is counted before its trigger arrives
    if (!worker_.TakeTrigger(w)) return;
    std::vector<KRMD_struOptionSnapshot> snaps(2);
    std::vector<const KRMD_struOptionSnapshot*> at(2, nullptr);
    for (int i = 0; i < 2; ++i)
      if (OptionSnapshot(Text(picked[i].szOptionCode, 16), &snaps[size_t(i)])) at[size_t(i)] = &snaps[size_t(i)];
    const krbuilder::MonitoredOrderPlan p = krbuilder::PlanMonitoredOrder(
        legs, "3", at, s.TriggerPriceChoice, s.TriggerPriceOffset, Data(), sender_.Account(), Refs());
    if (!p.ok) {
      ADD_FAILURE() << p.box;
      return;
    }
    planned = p.rows;
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(krbuilder::GetMonitorOrderPrice(8, 1, snaps[size_t(i)], &picked[i]), p.rows[size_t(i)].llPrice);
    if (sender_.EntrustOrder(&host_, host_.m_hWnd, p.rows.data(), int(p.rows.size()), Data()) == 0) ++ordered;
  };
  host_.tip = false;

  worker_.m_nPeriod = 40;
  ASSERT_TRUE(worker_.Create(host_.m_hWnd));
  const int requests = KR_PeerTradeRequestCount(140200);
  const int watch = worker_.StartWatch(krbuilder::WatchedLegsOf(grid), krbuilder::MonitorTriggerOf(s));
  ASSERT_GT(watch, 0);
  EXPECT_TRUE(worker_.Watching());
  // Below the threshold: passes go by, nothing fires.
  long passes = worker_.Passes();
  ASSERT_TRUE(PumpUntil([&] { return worker_.Passes() >= passes + 3; }, 5000));
  EXPECT_TRUE(host_.triggers.empty());

  // The underlying crosses the threshold: one trigger, one request with both legs.
  ASSERT_EQ(0, peer_.SetPrice("510050", u.last + 1500));
  ASSERT_TRUE(PumpUntil([&] {
    peer_.Step(1);
    return HeldStockLast("510050") > uint32_t(u.last + 500);
  }, 10000));
  ASSERT_TRUE(PumpUntil([&] { return ordered == 1; }, 5000));
  ASSERT_TRUE(PumpUntil([&] { return host_.rows == 2; }, 15000));
  EXPECT_EQ(requests + 1, KR_PeerTradeRequestCount(140200));
  const std::vector<CKROptionReqFun0200> sent = LoggedOrderRows(requests);
  ASSERT_EQ(2u, sent.size());
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Text(picked[i].szOptionCode, 16), Text(sent[i].szContractCode, 16));
    EXPECT_EQ(planned[i].llPrice, sent[i].llPrice);
    EXPECT_EQ(1, sent[i].nPriceType) << "always a limit order";
    EXPECT_EQ(int64_t(3 * (i + 1)), sent[i].llQuantity);
    EXPECT_EQ(int(i + 1), sent[i].nTradeType);
  }
  EXPECT_FALSE(worker_.Watching()) << "a trigger ends the watch";
  EXPECT_FALSE(worker_.TakeTrigger(WPARAM(watch))) << "and it orders once";
  // Later passes and later moves send nothing.
  passes = worker_.Passes();
  EXPECT_EQ(passesAtTrigger, passes) << "no pass after the one that fired";
  ASSERT_EQ(0, peer_.SetPrice("510050", u.last + 2500));
  EXPECT_FALSE(PumpUntil([&] { return worker_.Passes() > passes; }, 300)) << "the worker waits for a new watch";
  EXPECT_EQ(1u, host_.triggers.size());
  EXPECT_EQ(requests + 1, KR_PeerTradeRequestCount(140200));

  // A watch whose condition holds at once, stopped by the user before its trigger is handled: stale.
  host_.onTrigger = nullptr;
  const int second = worker_.StartWatch(krbuilder::WatchedLegsOf(grid), krbuilder::MonitorTriggerOf(s));
  ASSERT_GT(second, watch);
  ASSERT_TRUE(PumpUntil([&] { return host_.triggers.size() == 2; }, 5000));
  worker_.StopWatch();
  EXPECT_FALSE(worker_.TakeTrigger(host_.triggers.back())) << "a trigger of a stopped watch sends nothing";
  EXPECT_FALSE(worker_.TakeTrigger(WPARAM(watch))) << "nor one of an older watch";

  // A watch stopped with the button never fires, whatever the price does later.
  krbuilder::AutoMonitorSettings high = s;
  ASSERT_TRUE(krbuilder::MonitorThresholdOf(KrPriceText(u.last + 5000, 4), 1, &high.MonitorThreshold));
  const int third = worker_.StartWatch(krbuilder::WatchedLegsOf(grid), krbuilder::MonitorTriggerOf(high));
  passes = worker_.Passes();
  ASSERT_TRUE(PumpUntil([&] { return worker_.Passes() >= passes + 2; }, 5000));
  worker_.StopWatch();
  EXPECT_FALSE(worker_.TakeTrigger(WPARAM(third)));
  ASSERT_EQ(0, peer_.SetPrice("510050", u.last + 9000));
  EXPECT_FALSE(PumpUntil([&] { return host_.triggers.size() > 2; }, 300));
  EXPECT_EQ(requests + 1, KR_PeerTradeRequestCount(140200));

  // The end during a running watch, just after a pass: the worker then waits a whole period (3 s), so an end
  // that does not wake it, but waits for the period to run out, takes about three seconds and fails the bound.
  CKR_MonitorWorker real;
  real.m_nPeriod = 3000;
  ASSERT_TRUE(real.Create(host_.m_hWnd));
  ASSERT_GT(real.StartWatch(krbuilder::WatchedLegsOf(grid), krbuilder::MonitorTriggerOf(high)), 0);
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(real.PassEvent(), 15000)) << "the watch's first pass";
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(real.End(5000));
  const double stopMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(stopMs, 1000) << "the end waited for the worker's period instead of waking it";
  EXPECT_TRUE(real.End(100)) << "a second end does nothing";
  std::printf("[ FIGURES  ] worker stop during a watch: %.1f ms, poll period %lu ms\n", stopMs,
              (unsigned long)real.m_nPeriod);
  EXPECT_TRUE(worker_.End(2000));
  EXPECT_EQ(requests + 1, KR_PeerTradeRequestCount(140200)) << "nothing sent twice";
}

}  // namespace legorders_test
