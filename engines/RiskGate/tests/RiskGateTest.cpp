// RiskGate's exports against the engine kit's fakes: the inputs gathered from the layers (the code-only
// record included), the account rule, the texts in the callers' buffers, the contract warnings with a
// fixed clock, remind words stored from one thread while another checks, and one check's cost.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "KrEngineFakes.h"
#include "KrRiskGate.h"
#include "RiskTestRows.h"
#include "ToolBox.h"

using namespace risktest;

namespace {

const int kMarket = 7;  // option market handle of the fakes
const int kTrade = 3;   // option trade server id of the fakes

void FixedClock(SYSTEMTIME* now) {  // Friday 2026-12-11 10:00
  std::memset(now, 0, sizeof *now);
  now->wYear = 2026;
  now->wMonth = 12;
  now->wDay = 11;
  now->wDayOfWeek = 5;
  now->wHour = 10;
}

class RiskGateTest : public ::testing::Test {
 protected:
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  KRMD_struOptionBasicInfo basic = Basic("10000001");
  KRMD_struOptionBasicInfo nearEnd = Basic("10000003", 'C', 30000, 20261218);

  void SetUp() override {
    f.Install();
    KRComBaseTool_SetClockHook(FixedClock);
    f.AddMarketServer(kMarket, KRRADORIVU_OPTION);
    std::vector<KRMD_struOptionBasicInfo> basics = {basic, Basic("10000002"), nearEnd};
    f.SetMarketRows(kMarket, 1032, basics.data(), static_cast<int>(basics.size()), 220);
    f.AddTradeServer(9, KRZIVERAV_STOCK, {}, {});
    f.AddTradeServer(kTrade, KRZIVERAV_OPTION, {}, {});
    SetPositions({Pos("10000002", '0', 15, 15), Pos("10000001", '1', 10, 10)});
    SetOrders(Orders(2));
    const auto funds = Funds(1e6, 0);
    f.SetTradeRows(kTrade, 140301, &funds, 1, sizeof funds);
  }
  void TearDown() override { KRComBaseTool_SetClockHook(nullptr); }

  void SetLimits(std::initializer_list<std::pair<int, long long>> on) {
    const auto l = Limits(on);
    f.SetWindContTrade(l.data(), static_cast<int>(l.size()));
  }
  void SetPositions(const std::vector<CKROptionAnsFun0302>& p) {
    f.SetTradeRows(kTrade, 140302, p.data(), static_cast<int>(p.size()), sizeof(CKROptionAnsFun0302));
  }
  void SetOrders(const std::vector<CKROptionAnsFun0303>& o) {
    f.SetTradeRows(kTrade, 140303, o.data(), static_cast<int>(o.size()), sizeof(CKROptionAnsFun0303));
  }
  const char* Rec() const { return reinterpret_cast<const char*>(&basic); }
};

// With kind 1 on: an opening buy beyond the limit is refused; a buy that closes the held short goes on;
// the code-only record is judged by the layer's record; an unknown code gives -8 with an empty text.
TEST_F(RiskGateTest, OrdersJudgedWithTheLayersRows) {
  SetLimits({{1, 20}});
  char codeOnly[220] = "10000001";
  char unknown[220] = "10009999";
  struct {
    const char* name;
    const char* record;
    int quantity, side, result;
    const char* text;
  } cases[] = {
      {"opening beyond the limit", Rec(), 16, 1, 0, "标的510050单边持仓15张加开仓6张超过风控上限20张,禁止开仓!"},
      {"closing the short position", Rec(), 10, 1, 1, ""},
      {"opening within the limit", Rec(), 15, 1, 1, ""},
      {"code only", codeOnly, 16, 1, 0, "标的510050单边持仓15张加开仓6张超过风控上限20张,禁止开仓!"},
      {"unknown code", unknown, 16, 1, -8, ""},
      {"bad side", Rec(), 16, 5, 0, "委托方向无效(5),禁止委托下单!"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    char message[300];
    std::memset(message, 0, sizeof message);
    EXPECT_EQ(c.result, KR_JudgeRiskControl(c.record, c.quantity, c.side, message, 295, 10000, 0));
    EXPECT_STREQ(c.text, message);
  }
}

// The account is the first logged-in option server; without one the account rules are skipped, and
// without the settings store no limit counts.
TEST_F(RiskGateTest, AccountAndSettingsAvailability) {
  SetLimits({{1, 20}});
  char message[256] = {};
  f.DropTradeLink(kTrade);  // the option server is not logged in
  EXPECT_EQ(1, KR_JudgeRiskControl(Rec(), 16, 1, message, sizeof message, 0, 0));
  EXPECT_STREQ("", message);
  EXPECT_EQ(0, f.CallCount(KR_FAKE_TRADE_ROWS));
  f.RestoreTradeLink(kTrade);
  EXPECT_EQ(0, KR_JudgeRiskControl(Rec(), 16, 1, message, sizeof message, 0, 0));
  // Limits are read on every call: switched off now, the same order goes on.
  SetLimits({});
  std::memset(message, 0, sizeof message);
  EXPECT_EQ(1, KR_JudgeRiskControl(Rec(), 16, 1, message, sizeof message, 0, 0));
  f.Install();  // no settings store, no servers
  EXPECT_EQ(1, KR_JudgeRiskControl(Rec(), 100000, 1, message, sizeof message, 0, 0));
  char codeOnly[220] = "10000001";  // no market server: the record cannot be found
  EXPECT_EQ(-8, KR_JudgeRiskControl(codeOnly, 1, 1, message, sizeof message, 0, 0));
}

// Texts: cut before a split GBK character in a small buffer, nothing written without a buffer.
TEST_F(RiskGateTest, TextsInTheCallersBuffer) {
  SetLimits({{6, 5}});
  char full[300] = {};
  ASSERT_EQ(0, KR_JudgeRiskControl(Rec(), 20, 2, full, sizeof full, 0, 0));
  for (int size : {16, 15, 5, 2, 1}) {
    SCOPED_TRACE(size);
    char small[32];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(0, KR_JudgeRiskControl(Rec(), 20, 2, small, size, 0, 0));
    const std::string got(small);
    EXPECT_LT(got.size(), static_cast<size_t>(size));
    EXPECT_EQ(0, std::strncmp(full, small, got.size()));
    EXPECT_EQ('x', small[size]);
    // Every byte decodes as GBK: no half character at the end.
    if (!got.empty())
      EXPECT_GT(MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, got.data(), static_cast<int>(got.size()), nullptr, 0),
                0);
  }
  EXPECT_EQ(0, KR_JudgeRiskControl(Rec(), 20, 2, nullptr, 100, 0, 0));
  char untouched[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(0, KR_JudgeRiskControl(Rec(), 20, 2, untouched, 0, 0, 0));
  EXPECT_EQ('x', untouched[0]);
}

// The underlying-price check and the contract warnings with the fixed clock; remind words per contract.
TEST_F(RiskGateTest, PriceCheckContractTypeAndRemind) {
  SetLimits({{8, 500}});
  SetPositions({});
  char message[256] = {};
  EXPECT_EQ(0, KR_JudgeRiskControl(Rec(), 28000, message, sizeof message));
  EXPECT_NE(nullptr, std::strstr(message, "严重价外"));
  std::memset(message, 0, sizeof message);
  EXPECT_EQ(1, KR_JudgeRiskControl(Rec(), 29000, message, sizeof message));
  EXPECT_STREQ("", message);
  SetPositions({Pos("10000001", '0', 0, 2)});  // held: the contract may be traded
  EXPECT_EQ(1, KR_JudgeRiskControl(Rec(), 28000, message, sizeof message));

  int kinds = -1, remind = -1;
  EXPECT_EQ(0, KR_ContractType(reinterpret_cast<const char*>(&nearEnd), 28000, kinds, remind));
  EXPECT_EQ(5, kinds);  // deep out and five trading days left (Friday to the next Friday)
  EXPECT_EQ(7, remind);
  EXPECT_EQ(0, KR_SetContractPointOut(reinterpret_cast<const char*>(&nearEnd), remind & ~kinds));
  EXPECT_EQ(0, KR_ContractType(reinterpret_cast<const char*>(&nearEnd), 28000, kinds, remind));
  EXPECT_EQ(2, remind);
  char codeOnly[220] = "10000003";  // the same contract by its code
  EXPECT_EQ(0, KR_ContractType(codeOnly, 0, kinds, remind));
  EXPECT_EQ(4, kinds);
  EXPECT_EQ(2, remind);
  EXPECT_EQ(0, KR_ContractType(Rec(), 30000, kinds, remind));
  EXPECT_EQ(0, kinds);
  EXPECT_EQ(7, remind);  // another contract keeps its own word
  char unknown[220] = "10009999";
  EXPECT_EQ(-1, KR_ContractType(unknown, 28000, kinds, remind));
  EXPECT_EQ(0, kinds);
  EXPECT_EQ(0, remind);
}

// The condition-order engine checks from its worker thread while the UI thread stores remind words: the
// worker always sees the contract's kinds and one of the stored words, never a torn or foreign one.
TEST_F(RiskGateTest, WorkerChecksWhileRemindWordsAreStored) {
  SetLimits({{6, 5}});
  const auto other = Basic("10000002");
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0}, checks{0};
  std::thread worker([&] {
    char message[256];
    while (!stop.load()) {
      int kinds = -1, remind = -1;
      if (KR_ContractType(reinterpret_cast<const char*>(&nearEnd), 30000, kinds, remind) != 0 || kinds != 4 ||
          (remind != 7 && remind != 1 && remind != 2))
        ++bad;
      std::memset(message, 0, sizeof message);
      if (KR_JudgeRiskControl(Rec(), 20, 2, message, sizeof message, 0, 0) != 0 || !std::strstr(message, "单笔开仓"))
        ++bad;
      ++checks;
    }
  });
  for (int i = 0; i < 2000; ++i) {
    KR_SetContractPointOut(reinterpret_cast<const char*>(&nearEnd), 1 + (i & 1));
    KR_SetContractPointOut(reinterpret_cast<const char*>(&other), 0);
  }
  while (checks.load() < 200) std::this_thread::yield();
  stop = true;
  worker.join();
  EXPECT_EQ(0, bad.load());
  int kinds = 0, remind = 0;
  KR_ContractType(reinterpret_cast<const char*>(&nearEnd), 30000, kinds, remind);
  EXPECT_EQ(2, remind);  // the last word stored
  KR_ContractType(reinterpret_cast<const char*>(&other), 30000, kinds, remind);
  EXPECT_EQ(0, remind);
}

// One 7-argument check with 5,000 orders of the day and 200 positions, beside the bare copy of those rows.
TEST_F(RiskGateTest, CostOfOneCheck) {
  std::vector<CKROptionAnsFun0302> positions;
  for (int i = 0; i < 200; ++i) positions.push_back(Pos(std::to_string(10001000 + i).c_str(), i % 3 ? '0' : '1', 1, 1));
  SetPositions(positions);
  const auto orders = Orders(5000, 100);
  SetOrders(orders);
  SetLimits({{1, 100000}, {4, 100000}, {5, 100000}, {6, 100000}, {7, 100000}, {3, 100000000}});
  using Clock = std::chrono::steady_clock;
  auto best = [](auto fn) {
    double b = 1e9;
    for (int i = 0; i < 30; ++i) {
      const auto t0 = Clock::now();
      fn();
      b = std::min(b, std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return b;
  };
  char message[300];
  const double check = best([&] { EXPECT_EQ(1, KR_JudgeRiskControl(Rec(), 10, 1, message, 295, 0, 0)); });
  std::vector<char> copy;
  const double bare = best([&] {
    copy.assign(reinterpret_cast<const char*>(orders.data()),
                reinterpret_cast<const char*>(orders.data()) + orders.size() * sizeof orders[0]);
    copy.insert(copy.end(), reinterpret_cast<const char*>(positions.data()),
                reinterpret_cast<const char*>(positions.data()) + positions.size() * sizeof positions[0]);
  });
  std::printf("[figure] RiskGate check, 5000 orders + 200 positions: %.1f us (bare copy of the rows %.1f us)\n", check,
              bare);
  EXPECT_LT(check, 20000.0);  // aim: under 1 ms; this bound only catches a check that grows out of hand
}

}  // namespace
