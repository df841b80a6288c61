// The risk rules and the contract warnings over their inputs: one table of orders, the price check, the
// contract kinds with a fixed date, the remind words and the text cut.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrRiskRules.h"
#include "RiskTestRows.h"

using namespace risktest;

namespace {

// The account and the market data as plain lists; counts what the rules read.
struct FakeSource : KR_RiskSource {
  // This flag does not gate the lists below: a source with account false still hands out whatever
  // rows it holds. The cases without an account therefore show that the rules ask HasAccount,
  // since the position or funds row given with some of them would otherwise refuse the order.
  bool account = true;
  std::vector<KRMD_struOptionBasicInfo> basics;
  std::vector<CKROptionAnsFun0301> funds;
  std::vector<CKROptionAnsFun0302> positions;
  std::vector<CKROptionAnsFun0303> orders;
  // Counted per call, not per row, so a list fetched twice shows as 2 even when it is empty. They
  // start at 0 with a new source, which is why the loops build one for each case.
  int fundReads = 0, positionReads = 0, orderReads = 0, basicReads = 0;

  // Compares at most 16 characters and stops at the NUL, so a full record or a code-only buffer
  // can be passed alike. The returned pointer goes into basics and dangles once that vector is
  // changed; tests fill it before they call a rule.
  const KRMD_struOptionBasicInfo* FindBasic(const char* code) override {
    ++basicReads;
    for (const auto& b : basics)
      if (std::strncmp(b.szOptionCode, code, 16) == 0) return &b;
    return nullptr;
  }
  bool HasAccount() override { return account; }
  // Hands out the vector's own storage, without a copy, so the rows live as long as the source and
  // funds must not change during a check. An empty list gives a count of 0, and the pointer must
  // then not be read.
  void Funds(const CKROptionAnsFun0301*& r, int& n) override {
    ++fundReads;
    r = funds.data();
    n = static_cast<int>(funds.size());
  }
  void Positions(const CKROptionAnsFun0302*& r, int& n) override {
    ++positionReads;
    r = positions.data();
    n = static_cast<int>(positions.size());
  }
  void Orders(const CKROptionAnsFun0303*& r, int& n) override {
    ++orderReads;
    r = orders.data();
    n = static_cast<int>(orders.size());
  }
};

// One row of the order table. The members are filled by position in OrderCases, so a new field or
// a changed order here means that each row there has to be changed too.
struct OrderCase {
  const char* name;
  // Pairs of rule kind and limit value, as built by Limits; a kind that is not listed is switched
  // off. A limit of 0 is still switched on, as the row with a closing order and zero limits relies
  // on.
  std::vector<KR_struWindContTrade> limits;
  bool account;
  std::vector<CKROptionAnsFun0302> positions;
  std::vector<CKROptionAnsFun0303> orders;
  std::vector<CKROptionAnsFun0301> funds;
  int record;  // 0 full record, 1 code only (known), 2 code only (unknown)
  int quantity;
  // 1 is a buy and 2 a sell; other values are refused with a text that names the side.
  int side;
  // 1 lets the order go on, 0 refuses it, -2 is the refusal for too little available funds, and -8
  // means that no basic record was found for the code, which leaves the text empty.
  int result;
  const char* text;  // expected start of the text; "" for an empty text
};

// A call with strike 30000 on underlying 510050. It serves as the full record, as the one record
// the order table's source knows, and as the origin of the trade code in the row matched by trade
// code.
const KRMD_struOptionBasicInfo kBasic = Basic("10000001");

// Most rows sit in pairs around a limit. Kinds 1, 2, 3, 6 and 7 refuse above it: 15 held plus 6
// opened is 21 against 20 and refused, while 15 plus 5 passes. Kinds 4 and 5 refuse on reaching
// it, so 3 orders against 3 are too many. What counts is the opening part, the quantity less the
// available opposite position: buying 10 against a short of 9 with 4 available opens 6, above a
// limit of 5.
std::vector<OrderCase> OrderCases() {
  // Long 10 on the same underlying. With the 5 long of 10000003 it makes the 15 held that the kind
  // 1 and kind 2 rows report, and it closes nothing of an order in 10000001.
  const auto other = Pos("10000002", '0', 10, 10);  // same underlying, another contract, long
  const std::string tradeCode(kBasic.szTradeCode);
  return {
      {"nothing switched on", Limits(), true, {}, {}, {}, 0, 10, 1, 1, ""},
      {"side 3", Limits(), true, {}, {}, {}, 0, 10, 3, 0, "委托方向无效(3)"},
      {"side 0", Limits({{6, 5}}), true, {}, {}, {}, 0, 10, 0, 0, "委托方向无效(0)"},
      {"quantity 0", Limits(), true, {}, {}, {}, 0, 0, 1, 0, "委托数量无效(0)"},
      {"quantity -5", Limits({{6, 5}}), true, {}, {}, {}, 0, -5, 2, 0, "委托数量无效(-5)"},
      {"unknown code", Limits({{6, 5}}), true, {}, {}, {}, 2, 10, 1, -8, ""},
      {"code only, found, judged by its record",
       Limits({{6, 5}}),
       true,
       {},
       {},
       {},
       1,
       10,
       1,
       0,
       "合约10000001单笔开仓10张"},
      {"kind 6 on, above", Limits({{6, 5}}), true, {}, {}, {}, 0, 10, 1, 0, "合约10000001单笔开仓10张超过风控上限5张"},
      {"kind 6 on, at the limit", Limits({{6, 10}}), true, {}, {}, {}, 0, 10, 1, 1, ""},
      {"kind 6 off", Limits(), true, {}, {}, {}, 0, 1000, 1, 1, ""},
      {"kind 6 without an account", Limits({{6, 5}}), false, {}, {}, {}, 0, 10, 2, 0, "合约10000001单笔开仓10张"},
      {"buy: a short position closes part",
       Limits({{6, 5}}),
       true,
       {Pos("10000001", '1', 7, 7)},
       {},
       {},
       0,
       10,
       1,
       1,
       ""},
      {"buy: a covered position closes part",
       Limits({{6, 5}}),
       true,
       {Pos("10000001", '2', 5, 5)},
       {},
       {},
       0,
       10,
       1,
       1,
       ""},
      {"buy: a long position closes nothing",
       Limits({{6, 5}}),
       true,
       {Pos("10000001", '0', 7, 7)},
       {},
       {},
       0,
       10,
       1,
       0,
       "合约10000001单笔开仓10张"},
      {"buy: only the available part closes",
       Limits({{6, 5}}),
       true,
       {Pos("10000001", '1', 4, 9)},
       {},
       {},
       0,
       10,
       1,
       0,
       "合约10000001单笔开仓6张"},
      {"sell: a long position closes part",
       Limits({{6, 5}}),
       true,
       {Pos("10000001", '0', 6, 6)},
       {},
       {},
       0,
       10,
       2,
       1,
       ""},
      {"sell: a covered position closes nothing",
       Limits({{6, 5}}),
       true,
       {Pos("10000001", '2', 9, 9)},
       {},
       {},
       0,
       10,
       2,
       0,
       "合约10000001单笔开仓10张"},
      {"another contract closes nothing",
       Limits({{6, 5}}),
       true,
       {Pos("10000002", '1', 10, 10)},
       {},
       {},
       0,
       10,
       1,
       0,
       "合约10000001单笔开仓10张"},
      {"matched by trade code",
       Limits({{6, 5}}),
       true,
       {Pos("", '1', 10, 10, "510050", tradeCode.c_str())},
       {},
       {},
       0,
       10,
       1,
       1,
       ""},
      {"a closing order passes every rule",
       Limits({{0, 1000000000}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}),
       true,
       {Pos("10000001", '1', 10, 10)},
       Orders(3, 3),
       {Funds(0, 1e9)},
       0,
       10,
       1,
       1,
       ""},
      {"kind 4: orders at the limit",
       Limits({{4, 3}}),
       true,
       {},
       Orders(3),
       {},
       0,
       1,
       1,
       0,
       "当日委托3笔已达风控上限3笔"},
      {"kind 4: orders below the limit", Limits({{4, 3}}), true, {}, Orders(2), {}, 0, 1, 1, 1, ""},
      {"kind 4 off", Limits(), true, {}, Orders(30), {}, 0, 1, 1, 1, ""},
      {"kind 5: cancels at the limit",
       Limits({{5, 2}}),
       true,
       {},
       Orders(5, 2),
       {},
       0,
       1,
       2,
       0,
       "当日撤单2笔已达风控上限2笔"},
      {"kind 5: cancels below the limit", Limits({{5, 2}}), true, {}, Orders(5, 1), {}, 0, 1, 2, 1, ""},
      {"kind 1: side held plus opening above",
       Limits({{1, 20}}),
       true,
       {other, Pos("10000003", '0', 5, 5)},
       {},
       {},
       0,
       6,
       1,
       0,
       "标的510050单边持仓15张加开仓6张超过风控上限20张"},
      {"kind 1: at the limit", Limits({{1, 20}}), true, {other, Pos("10000003", '0', 5, 5)}, {}, {}, 0, 5, 1, 1, ""},
      {"kind 1: the other side does not count",
       Limits({{1, 20}}),
       true,
       {other, Pos("10000003", '0', 5, 5)},
       {},
       {},
       0,
       6,
       2,
       1,
       ""},
      {"kind 1: another underlying does not count",
       Limits({{1, 20}}),
       true,
       {Pos("10000201", '0', 30, 30, "510300")},
       {},
       {},
       0,
       6,
       1,
       1,
       ""},
      {"kind 1: short and covered count for a sell",
       Limits({{1, 20}}),
       true,
       {Pos("10000002", '1', 8, 8), Pos("10000003", '2', 8, 8)},
       {},
       {},
       0,
       5,
       2,
       0,
       "标的510050单边持仓16张加开仓5张"},
      {"kind 2 alone",
       Limits({{2, 20}}),
       true,
       {other, Pos("10000003", '0', 5, 5)},
       {},
       {},
       0,
       6,
       1,
       0,
       "标的510050投机持仓15张加开仓6张"},
      {"kind 1 without an account", Limits({{1, 0}}), false, {other}, {}, {}, 0, 6, 1, 1, ""},
      {"kind 7: all held plus opening above",
       Limits({{7, 30}}),
       true,
       {other, Pos("10000201", '1', 15, 15, "510300")},
       {},
       {},
       0,
       6,
       1,
       0,
       "总持仓25张加开仓6张超过风控上限30张"},
      {"kind 7: at the limit",
       Limits({{7, 30}}),
       true,
       {other, Pos("10000201", '1', 15, 15, "510300")},
       {},
       {},
       0,
       5,
       1,
       1,
       ""},
      {"kind 3: bought funds above, buy",
       Limits({{3, 100000}}),
       true,
       {},
       {},
       {Funds(1e6, 150000)},
       0,
       1,
       1,
       0,
       "买入期权资金150000.00元超过风控上限100000元"},
      {"kind 3: a sell is not stopped", Limits({{3, 100000}}), true, {}, {}, {Funds(1e6, 150000)}, 0, 1, 2, 1, ""},
      {"kind 3: at the limit", Limits({{3, 100000}}), true, {}, {}, {Funds(1e6, 100000)}, 0, 1, 1, 1, ""},
      {"kind 0: funds below, sell",
       Limits({{0, 50000}}),
       true,
       {},
       {},
       {Funds(40000, 0)},
       0,
       1,
       2,
       -2,
       "可用资金40000.00元低于风控下限50000元"},
      {"kind 0: a buy is not stopped", Limits({{0, 50000}}), true, {}, {}, {Funds(40000, 0)}, 0, 1, 1, 1, ""},
      {"kind 0: no funds row", Limits({{0, 50000}}), true, {}, {}, {}, 0, 1, 2, 1, ""},
      {"kind 0 without an account", Limits({{0, 50000}}), false, {}, {}, {Funds(0, 0)}, 0, 1, 2, 1, ""},
      {"kind 6 refuses before kind 0",
       Limits({{0, 50000}, {6, 1}}),
       true,
       {},
       {},
       {Funds(40000, 0)},
       0,
       2,
       2,
       0,
       "合约10000001单笔开仓2张"},
  };
}

TEST(RiskRules, OrderTable) {
  for (const OrderCase& c : OrderCases()) {
    SCOPED_TRACE(c.name);
    FakeSource src;
    src.account = c.account;
    // Only 10000001 is known here, so the code 10009999 written for record 2 cannot be found and
    // must give -8.
    src.basics = {kBasic};
    src.positions = c.positions;
    src.orders = c.orders;
    src.funds = c.funds;
    char record[220] = {};
    // Without this copy the record stays zero behind its code, and that is what makes it code-only
    // for the rules.
    if (c.record == 0) std::memcpy(record, &kBasic, sizeof record);
    // The option code lies at the start of the record. For a full record this writes the same code
    // again; for the others it is the sole content.
    std::strcpy(record, c.record == 2 ? "10009999" : "10000001");
    const KR_RiskLimits limits = KR_RiskLimits::From(c.limits.data(), static_cast<int>(c.limits.size()));
    // The old text shows that the check clears the string itself: rows that pass expect an empty
    // text, and a check that left it alone would return "old".
    std::string text = "old";
    const int r = KR_RiskCheckOrder(record, c.quantity, c.side, 10000, limits, src, text);
    EXPECT_EQ(c.result, r);
    // The empty case needs its own comparison, because find with an empty string gives 0 for
    // whatever text and would hide an unexpected message.
    if (!c.text[0])
      EXPECT_EQ("", text);
    else
      EXPECT_EQ(0u, text.find(c.text)) << text;
    // A code-only record costs exactly one lookup, found or not; a full record is judged from its
    // own fields without asking the source.
    if (c.record != 0) EXPECT_EQ(1, src.basicReads);
    if (c.record == 0) EXPECT_EQ(0, src.basicReads);
    // The message buffer gets the same text, NUL-terminated.
    char message[300];
    // The filler makes a missing NUL visible: the string built from the buffer would run on into
    // the x bytes and differ from the text.
    std::memset(message, 'x', sizeof message);
    KR_RiskPutText(text, message, sizeof message);
    EXPECT_EQ(text, std::string(message));
  }
}

// Lists are read only for a switched-on rule that needs them.
TEST(RiskRules, ReadsOnlyWhatARuleNeeds) {
  // Expected reads per list. Kinds 0, 3, 4 and 6 need the positions once to find the opening part;
  // kind 8 belongs to the price check and reads nothing here. Kind 3 looks at the funds for a buy
  // but not for a sell, kind 0 does so for a sell.
  struct {
    std::vector<KR_struWindContTrade> limits;
    int side, positions, orders, funds;
  } cases[] = {
      {Limits(), 1, 0, 0, 0},           {Limits({{8, 500}}), 1, 0, 0, 0},     {Limits({{6, 100}}), 1, 1, 0, 0},
      {Limits({{4, 100}}), 1, 1, 1, 0}, {Limits({{3, 1000000}}), 1, 1, 0, 1}, {Limits({{3, 1000000}}), 2, 1, 0, 0},
      {Limits({{0, 1}}), 2, 1, 0, 1},
  };
  for (auto& c : cases) {
    FakeSource src;
    // With 1,000,000 available and nothing spent on bought options, kinds 0 and 3 both pass, so
    // the expected result is 1 in each row and no refusal ends the reading early.
    src.funds = {Funds(1e6, 0)};
    std::string text;
    const auto limits = KR_RiskLimits::From(c.limits.data(), static_cast<int>(c.limits.size()));
    EXPECT_EQ(1, KR_RiskCheckOrder(reinterpret_cast<const char*>(&kBasic), 1, c.side, 0, limits, src, text));
    // Exact counts, so both a needless read and a second fetch of the same list fail.
    EXPECT_EQ(c.positions, src.positionReads);
    EXPECT_EQ(c.orders, src.orderReads);
    EXPECT_EQ(c.funds, src.fundReads);
  }
}

// Kind 8 against the underlying price stops only while no position of the contract is held.
TEST(RiskRules, PriceCheck) {
  // The mirror of kBasic with the same strike: a put is out of the money when the underlying
  // stands above 30000, so 32000 is 2000/30000, or 6.67% out, and 28000 is in the money.
  const auto put = Basic("10000011", 'P', 30000);
  // The limit 500 stands for 5%, measured against the strike: a call at 28000 is 2000/30000 =
  // 6.67% out and stopped, at 28500 it is exactly 5% out and passes. Held counts the whole
  // position, not the available part, as the long row with 0 available and 3 held shows.
  struct {
    const char* name;
    const KRMD_struOptionBasicInfo* basic;
    bool on;
    long long price;
    std::vector<CKROptionAnsFun0302> positions;
    int result;
  } cases[] = {
      {"call 6.67% out", &kBasic, true, 28000, {}, 0},
      {"call 4% out", &kBasic, true, 28800, {}, 1},
      {"call exactly 5% out", &kBasic, true, 28500, {}, 1},
      {"call in the money", &kBasic, true, 32000, {}, 1},
      {"switched off", &kBasic, false, 20000, {}, 1},
      {"price 0", &kBasic, true, 0, {}, 1},
      {"price below 0", &kBasic, true, -5, {}, 1},
      {"held long", &kBasic, true, 28000, {Pos("10000001", '0', 0, 3)}, 1},
      {"held short", &kBasic, true, 28000, {Pos("10000001", '1', 3, 3)}, 1},
      {"another contract held", &kBasic, true, 28000, {Pos("10000002", '0', 3, 3)}, 0},
      {"put 6.67% out", &put, true, 32000, {}, 0},
      {"put in the money", &put, true, 28000, {}, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSource src;
    src.positions = c.positions;
    // A bare braced list cannot be an operand of the conditional operator, so both branches spell
    // out the type that Limits takes.
    const auto recs = Limits(c.on ? std::initializer_list<std::pair<int, long long>>{{8, 500}}
                                  : std::initializer_list<std::pair<int, long long>>{});
    const auto limits = KR_RiskLimits::From(recs.data(), static_cast<int>(recs.size()));
    std::string text;
    EXPECT_EQ(c.result, KR_RiskCheckPrice(reinterpret_cast<const char*>(c.basic), c.price, limits, src, text));
    // Holds in both directions: a pass leaves no text behind, and a refusal must come with one.
    EXPECT_EQ(c.result == 1, text.empty()) << text;
    if (c.result == 0) {
      EXPECT_NE(std::string::npos, text.find("严重价外")) << text;
    }
  }
  FakeSource src;
  // This source has no basic records, so the lookup fails and the result is -8 with an empty text,
  // not a refusal.
  char codeOnly[220] = "10009999";
  std::string text;
  const auto recs = Limits({{8, 500}});
  EXPECT_EQ(-8, KR_RiskCheckPrice(codeOnly, 28000, KR_RiskLimits::From(recs.data(), 10), src, text));
  EXPECT_EQ("", text);
}

TEST(RiskRules, WeekdaysLeft) {
  // Counts the weekdays after today up to and including the last day: from Friday the 11th to
  // Monday the 21st that is 14 to 18 and 21, so 6. Public holidays are not taken out, as the 15
  // days up to 1 January include that day itself. A past date gives 0 and an invalid one -1, and
  // callers must keep the two apart.
  struct {
    int today, last, days;
  } cases[] = {
      {20261211, 20261211, 0},   // Friday, the last day itself
      {20261211, 20261214, 1},   // Friday to Monday across the weekend
      {20261212, 20261214, 1},   // Saturday to Monday
      {20261211, 20261218, 5},   // a week
      {20261211, 20261221, 6},   //
      {20261214, 20261211, 0},   // already past
      {20240228, 20240301, 2},   // across a leap day (Thursday 29th, Friday 1st)
      {20261211, 20270101, 15},  // across the year
      {20261211, 20230229, -1},  // not a date
      {20261211, 0, -1},        {20261332, 20270324, -1},
  };
  for (auto& c : cases) EXPECT_EQ(c.days, KR_RiskWeekdaysLeft(c.today, c.last)) << c.today << " " << c.last;
}

TEST(RiskRules, ContractKinds) {
  const int kToday = 20261211;  // a Friday
  auto adjusted = Basic("10000002");
  // A '1' at byte 215 of the 220-byte record marks the contract as adjusted, which is kind 2.
  reinterpret_cast<char*>(&adjusted)[215] = '1';
  // These two end on both sides of the bound: Friday the 18th is five weekdays away and sets kind
  // 4, Monday the 21st is six away and does not.
  const auto nearEnd = Basic("10000003", 'C', 30000, 20261218);
  const auto farEnd = Basic("10000004", 'C', 30000, 20261221);
  // Month 13 gives -1 weekdays. A plain test for five or fewer would take that for a near end, so
  // the row expects kind 4 to stay unset.
  const auto badDate = Basic("10000005", 'C', 30000, 20261399);
  // Ends on the next Monday, one weekday away, and is also adjusted; at price 28000 the kinds add
  // up to 1 + 2 + 4 = 7.
  auto all = Basic("10000006", 'C', 30000, 20261214);
  reinterpret_cast<char*>(&all)[215] = '1';
  struct {
    const char* name;
    const KRMD_struOptionBasicInfo* basic;
    long long price;
    // Switching kind 8 off silences the price check but not this warning: a call at 28000 is
    // reported as deep out either way.
    bool kind8On;
    int kinds;
  } cases[] = {
      {"none", &kBasic, 30000, true, 0},
      {"deep out", &kBasic, 28000, true, 1},
      {"deep out, kind 8 switched off", &kBasic, 28000, false, 1},
      {"deep out without a price", &kBasic, 0, true, 0},
      {"adjusted", &adjusted, 30000, true, 2},
      {"five days left", &nearEnd, 30000, true, 4},
      {"six days left", &farEnd, 30000, true, 0},
      {"invalid last day", &badDate, 30000, true, 0},
      {"all three", &all, 28000, true, 7},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSource src;
    const auto recs = Limits(c.kind8On ? std::initializer_list<std::pair<int, long long>>{{8, 500}}
                                       : std::initializer_list<std::pair<int, long long>>{});
    const auto limits = KR_RiskLimits::From(recs.data(), static_cast<int>(recs.size()));
    // Starts at a value that is not a set of kinds, so a call that returns 0 without writing the
    // result is noticed.
    int kinds = -1;
    EXPECT_EQ(0, KR_RiskContractKinds(reinterpret_cast<const char*>(c.basic), c.price, limits, kToday, src, kinds));
    EXPECT_EQ(c.kinds, kinds);
  }
  // Records that cannot be used: an empty code, an unknown code-only record.
  FakeSource src;
  const auto recs = Limits();
  const auto limits = KR_RiskLimits::From(recs.data(), 10);
  char empty[220] = {};
  char unknown[220] = "10009999";
  for (const char* r : {static_cast<const char*>(empty), static_cast<const char*>(unknown)}) {
    // Starts non-zero to show that a failed call resets the kinds to 0 and does not leave the
    // caller with those of an earlier contract.
    int kinds = 5;
    EXPECT_EQ(-1, KR_RiskContractKinds(r, 28000, limits, kToday, src, kinds));
    EXPECT_EQ(0, kinds);
  }
  // A code-only record of a known contract is judged by the layer's record.
  src.basics = {all};
  char codeOnly[220] = "10000006";
  int kinds = 0;
  EXPECT_EQ(0, KR_RiskContractKinds(codeOnly, 28000, limits, kToday, src, kinds));
  EXPECT_EQ(7, kinds);
}

TEST(RiskRules, RemindWords) {
  CKR_RiskReminds reminds;
  char a[220] = "10000001", b[220] = "10000002";
  EXPECT_EQ(7, reminds.Get(a));
  // Set replaces the whole word: 7 & ~5 takes bits 1 and 4 away and leaves 2. A contract without a
  // stored word reads 7, so all reminders are on until one is stored.
  reminds.Set(a, 7 & ~5);
  EXPECT_EQ(2, reminds.Get(a));
  EXPECT_EQ(7, reminds.Get(b));
  // A stored 0 must stay 0 and not be taken for a missing entry, which would turn all reminders on
  // again.
  reminds.Set(a, 0);
  EXPECT_EQ(0, reminds.Get(a));
}

// The text cut: never a split two-byte character, always NUL-terminated, nothing for a null buffer or a
// size of 0 or less.
TEST(RiskRules, TextCut) {
  // The literal is split because a hex escape takes in all the hex digits that follow, and A and B
  // are such digits; joined, the last escape would swallow them. The expected texts below are
  // split for the same reason.
  const std::string gbk =
      "\xd6\xd0\xce\xc4"
      "AB";  // two GBK characters, two letters
  // The size includes the NUL. Size 4 leaves 3 bytes, one whole character and half of the next, so
  // 2 bytes are kept; size 6 leaves 5, two characters and the A.
  struct {
    int size;
    const char* out;
  } cases[] = {{1, ""},
               {2, ""},
               {3, "\xd6\xd0"},
               {4, "\xd6\xd0"},
               {5, "\xd6\xd0\xce\xc4"},
               {6,
                "\xd6\xd0\xce\xc4"
                "A"},
               {7,
                "\xd6\xd0\xce\xc4"
                "AB"},
               {100,
                "\xd6\xd0\xce\xc4"
                "AB"}};
  for (auto& c : cases) {
    char buf[128];
    std::memset(buf, 'x', sizeof buf);
    KR_RiskPutText(gbk, buf, c.size);
    EXPECT_EQ(std::string(c.out), std::string(buf)) << c.size;
  }
  // Neither call may write, not even a NUL, so the first byte must still be x afterwards.
  char buf[4] = {'x', 'x', 'x', 'x'};
  KR_RiskPutText(gbk, buf, 0);
  KR_RiskPutText(gbk, buf, -3);
  EXPECT_EQ('x', buf[0]);
  KR_RiskPutText(gbk, nullptr, 16);  // nothing to write to, no crash

  // A refusal into a 16-byte buffer: the same text cut where a character would split.
  FakeSource src;
  const auto recs = Limits({{6, 5}});
  std::string text;
  ASSERT_EQ(0, KR_RiskCheckOrder(reinterpret_cast<const char*>(&kBasic), 10, 1, 0, KR_RiskLimits::From(recs.data(), 10),
                                 src, text));
  // The text has to be longer than the 15 usable bytes of the small buffer, or the checks below
  // would not see a cut.
  ASSERT_GT(text.size(), 15u);
  char small[16];
  std::memset(small, 'x', sizeof small);
  KR_RiskPutText(text, small, sizeof small);
  const std::string got(small);
  EXPECT_LE(got.size(), 15u);
  // At most one byte is given up to avoid a split. Here the two leading characters, the 8 digits
  // and one more character take 4 + 8 + 2 = 14 bytes, and the next character would need 16.
  EXPECT_GE(got.size(), 14u);
  EXPECT_EQ(0u, text.find(got));
}

}  // namespace
