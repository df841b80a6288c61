// The order road without windows: the 140509 rows byte for byte, the order input, the strategy list, the
// exchange table and the answers' texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrComboMarginOrder.h"

namespace {

using namespace krcombo;

// One row of the strategy table. The minimum leg count is what the too-few-legs stop compares with
// and what its text quotes.
CKROptionAnsFun0513 StrategyRow(const char* code, int minLegs) {
  CKROptionAnsFun0513 r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.szStrategyCode, code);
  r.nMinLegs = minLegs;
  return r;
}

CKROptionAnsFun0302 Held(const char* code, int exchange, char kind) {
  CKROptionAnsFun0302 r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.szContractCode, code);
  r.nMarket = exchange;
  r.cPositionSide = kind;
  return r;
}

// Positions 10000007 right, 10000011 obligation and 90000001 right on exchange 11.
struct HeldBook {
  std::vector<CKROptionAnsFun0302> rows{Held("10000007", 12, '0'), Held("10000011", 12, '1'), Held("90000001", 11, '0')};
  // The finder keeps the book's address and returns pointers into its rows, so the book must stay
  // alive and unchanged while either is in use.
  HoldFinder Finder() const {
    return [this](const std::string& code, int exchange, char kind) -> const CKROptionAnsFun0302* {
      // A blank kind accepts either side, but kind 0, which an order leg has when no position type
      // was chosen, matches nothing. That is what turns a missing type into the not-held stop.
      for (const auto& r : rows)
        if (code == r.szContractCode && exchange == r.nMarket && kind != 0 && (kind == ' ' || kind == r.cPositionSide))
          return &r;
      return nullptr;
    };
  }
};

// Order inputs name a strategy by its index here: 0 needs two legs, 1 is the single-leg covered
// conversion, 2 needs two legs, and -1 means none chosen.
const CKROptionAnsFun0513 kTable[] = {StrategyRow("CNSJC", 2), StrategyRow("ZBD", 1), StrategyRow("KS", 2)};

// Kinds must be at least as long as codes, as both are read by the same index; exchanges may be
// shorter, and the legs without one get 12.
OrderInput Input(std::vector<std::string> codes, std::vector<char> kinds, int strategy, int64_t quantity,
                 std::vector<int> exchanges = {}) {
  OrderInput in;
  in.count = static_cast<int>(codes.size());
  for (int k = 0; k < in.count; ++k) {
    in.codes[k] = codes[k];
    in.kinds[k] = kinds[k];
    in.exchanges[k] = k < static_cast<int>(exchanges.size()) ? exchanges[k] : 12;
  }
  in.strategy = strategy;
  in.quantity = quantity;
  return in;
}

// The expected row: zeros but the fields given.
CKROptionReqFun0509 Zero() {
  CKROptionReqFun0509 r;
  std::memset(&r, 0, sizeof r);
  return r;
}

TEST(ComboMarginOrder, CombineAndCoveredRowsByteForByte) {
  HeldBook book;
  char common[220];
  // The bytes run from 1 to 220 without a zero or a repeat, so a copy that is shifted, cut short
  // or stopped at a zero shows up.
  for (int i = 0; i < 220; ++i) common[i] = static_cast<char>(i + 1);
  char holder[119];
  std::memset(holder, 0, sizeof holder);
  // The account is read at offset 44 and the seat at 84. The 35 seat bytes fill the buffer to its
  // last byte without an end zero, so the copy has to stop by length: the wanted row has 31 of
  // them and a zero.
  std::strcpy(holder + 44, "A123456789");
  std::memset(holder + 84, 'S', 35);  // runs past its 32 bytes to the row's end: cut with its end zero

  struct Case {
    const char* name;
    OrderWay way;
    OrderInput in;
    const char* strategy;
    const char* legs[2];
    char sides[2];
  } cases[] = {
      {"combine", kWayCombine, Input({"10000007", "10000011"}, {'0', '1'}, 0, 3), "CNSJC", {"10000007", "10000011"}, {0, 1}},
      {"covered whatever the strategy", kWayCovered, Input({"10000011"}, {'1'}, 1, 2), "ZBD", {"10000011", ""}, {1, 0}},
      {"covered with a spread chosen", kWayCovered, Input({"10000011", "10000007"}, {'1', '0'}, 0, 1), "ZBD",
       {"10000011", "10000007"}, {1, 0}},
  };
  for (const Case& c : cases) {
    CKROptionReqFun0509 row = Zero();
    // The order of the three steps is that of a real row: legs, strategy and quantity first, then
    // the account fields, then the flags that depend on the way. The covered way writes ZBD even
    // when index 0, a spread, is chosen.
    ASSERT_EQ(kOrderGo, BuildCombineLegs(c.in, kTable, 3, c.way == kWayCovered, book.Finder(), row)) << c.name;
    FillAccountFields(row, common, holder);
    FinishOrderRow(row, c.way);

    // The wanted row starts from zeros and the comparison covers its full size, so a stray write
    // into a field not named here fails as well.
    CKROptionReqFun0509 want = Zero();
    std::memcpy(want.Common, common, 220);
    want.nMarket = 12;
    std::memset(want.szSeat, 'S', 31);
    std::strcpy(want.szShareholderAccount, "A123456789");
    std::strcpy(want.szStrategyCode, c.strategy);
    for (int k = 0; k < 2; ++k) {
      std::strcpy(want.szLegContract[k], c.legs[k]);
      want.cLegSide[k] = c.sides[k];
    }
    want.cDirection = 'H';
    want.cCoveredConversion = c.way == kWayCovered ? '1' : '0';
    want.llOrderQty = c.in.quantity;
    want.cChar1 = want.cChar2 = '0';
    EXPECT_EQ(0, std::memcmp(&want, &row, sizeof row)) << c.name;
    // Checks fixed byte positions, 377 for the covered flag and 272 for the strategy code.
    // Comparing two rows of the same struct would not notice a changed layout, since both would
    // move together.
    EXPECT_EQ(c.way == kWayCovered ? '1' : '0', reinterpret_cast<const char*>(&row)[377]) << c.name;
    EXPECT_EQ(std::string(c.strategy), std::string(reinterpret_cast<const char*>(&row) + 272)) << c.name;
  }
}

TEST(ComboMarginOrder, SplitRowTakesTheStrategyPosition) {
  CKROptionAnsFun0510 p;
  std::memset(&p, 0, sizeof p);
  p.nMarket = 11;
  std::strcpy(p.szCombinationId, "ZH00000001");
  const char* legs[4] = {"10000007", "10000011", "10000013", "10000015"};
  for (int k = 0; k < 4; ++k) std::strcpy(p.szLegContract[k], legs[k]);
  const char sides[4] = {0, 1, 1, 0};
  std::memcpy(p.cLegSide, sides, 4);

  CKROptionReqFun0509 row = Zero();
  // The input has two legs on exchange 12, while the position has four on exchange 11. The wanted
  // row takes market, legs, sides and combination id from the position, and only strategy and
  // quantity from the input.
  const OrderInput in = Input({"10000007", "10000011"}, {'0', '1'}, 0, 4);
  // Besides checking, this writes the strategy code and quantity into the row; the position
  // applied afterwards brings neither, so the call cannot be left out.
  ASSERT_EQ(kOrderGo, CheckSplitLegs(in, kTable, 3, row));
  EXPECT_EQ("01", SplitKinds(in));
  ApplySplitPosition(p, row);
  FinishOrderRow(row, kWaySplit);
  CKROptionReqFun0509 want = Zero();
  want.nMarket = 11;
  std::strcpy(want.szStrategyCode, "CNSJC");
  for (int k = 0; k < 4; ++k) std::strcpy(want.szLegContract[k], legs[k]);
  std::memcpy(want.cLegSide, sides, 4);
  // 'F' marks a split and 'H' a combination; the answer texts are chosen by the same letters.
  want.cDirection = 'F';
  want.cCoveredConversion = '0';
  want.llOrderQty = 4;
  want.cChar1 = want.cChar2 = '0';
  std::strcpy(want.szCombinationId, "ZH00000001");
  EXPECT_EQ(0, std::memcmp(&want, &row, sizeof row));
}

TEST(ComboMarginOrder, StopsBeforeSending) {
  HeldBook book;
  // Each input breaks one rule and meets the others where it can, so the stop is unambiguous. In
  // the two-exchange case both contracts are held on their own exchange, so only the mixture is at
  // fault; in the other-kind case 10000011 is held, but as '1' and not '0'. The covered way
  // without legs stops silently even with no strategy chosen.
  struct Case {
    const char* name;
    OrderWay way;
    OrderInput in;
    OrderStop stop;
    const char* text;
  } cases[] = {
      {"no strategy", kWayCombine, Input({"10000007", "10000011"}, {'0', '1'}, -1, 1), kOrderNoStrategy, "请填写策略代码!"},
      {"too few legs", kWayCombine, Input({"10000007"}, {'0'}, 0, 1), kOrderTooFewLegs, "至少填写2个合约!"},
      {"no legs at all", kWayCombine, Input({}, {}, 2, 1), kOrderTooFewLegs, "至少填写2个合约!"},
      {"two exchanges", kWayCombine, Input({"10000007", "90000001"}, {'0', '0'}, 0, 1, {12, 11}), kOrderMixedExchange,
       "合约市场类型不一致!"},
      {"not held", kWayCombine, Input({"10000007", "10000009"}, {'0', '1'}, 0, 1), kOrderNotHeld, "无该持仓品种，请重新输入!"},
      {"held with another kind", kWayCombine, Input({"10000007", "10000011"}, {'0', '0'}, 0, 1), kOrderNotHeld,
       "无该持仓品种，请重新输入!"},
      {"blank position type", kWayCovered, Input({"10000011"}, {0}, 1, 1), kOrderNotHeld, "无该持仓品种，请重新输入!"},
      {"covered without legs", kWayCovered, Input({}, {}, -1, 1), kOrderSilent, ""},
      {"split on two exchanges", kWaySplit, Input({"10000007", "90000001"}, {'0', '0'}, 0, 1, {12, 11}),
       kOrderMixedExchange, "合约市场类型不一致!"},
      {"split without strategy", kWaySplit, Input({"10000007", "10000011"}, {'0', '1'}, -1, 1), kOrderNoStrategy,
       "请填写策略代码!"},
  };
  for (const Case& c : cases) {
    CKROptionReqFun0509 row = Zero();
    int minLegs = 0;
    // Both checks report the strategy's minimum leg count through the last argument. It starts at
    // 0, so the "2" in the too-few-legs text proves that it was filled before the stop.
    const OrderStop stop = c.way == kWaySplit ? CheckSplitLegs(c.in, kTable, 3, row, &minLegs)
                                              : BuildCombineLegs(c.in, kTable, 3, c.way == kWayCovered, book.Finder(), row,
                                                                 &minLegs);
    EXPECT_EQ(c.stop, stop) << c.name;
    EXPECT_EQ(c.text, OrderStopText(stop, minLegs)) << c.name;
  }
}

TEST(ComboMarginOrder, OrderInputHasNoGapsAndNeedsAQuantity) {
  struct Case {
    const char* name;
    OrderBoxState s;
    bool ok;
    int count;
    const char* code0;
    int exchange0;
    char kind0;
    int strategy;
    int64_t quantity;
  };
  auto State = [](std::vector<std::string> codes, std::vector<int> entries, const char* qty, int strategyEntry) {
    OrderBoxState s;
    for (size_t k = 0; k < codes.size(); ++k) {
      s.codes[k] = codes[k];
      // A different exchange for each box, 10 upwards, shows which box a leg came from: when leg 1
      // is empty, the first leg of the order must carry 11, the exchange of box 2.
      s.exchanges[k] = 10 + static_cast<int>(k);
      s.typeEntries[k] = entries[k];
    }
    s.quantity = qty;
    // List entry 0 is the blank one, so the strategy index is the entry less 1: entry 0 gives -1
    // and entry 2 gives 1.
    s.strategyEntry = strategyEntry;
    return s;
  };
  // A code shorter than 8 characters is dropped and the later legs move up with their own exchange
  // and type: of four boxes holding a 7-character code, a full one, nothing and a full one, two
  // legs remain and the first has exchange 11 and kind '2'. The quantity must be plain digits from
  // 1 to 2147483647; one more no longer fits a signed 32-bit field.
  const Case cases[] = {
      {"leg 1 empty, leg 2 filled", State({"", "10000011"}, {0, 2}, "5", 1), true, 1, "10000011", 11, '1', 0, 5},
      {"blank type gives kind 0", State({"10000007"}, {0}, "2", 0), true, 1, "10000007", 10, 0, -1, 2},
      {"short code left out", State({"1000000", "10000011", "", "10000013"}, {1, 3, 0, 1}, "7", 2), true, 2, "10000011",
       11, '2', 1, 7},
      {"missing quantity", State({"10000007"}, {1}, "", 1), false, 0, "", 0, 0, 0, 0},
      {"zero quantity", State({"10000007"}, {1}, "0", 1), false, 0, "", 0, 0, 0, 0},
      {"unreadable quantity", State({"10000007"}, {1}, "x", 1), false, 0, "", 0, 0, 0, 0},
      {"fraction", State({"10000007"}, {1}, "1.5", 1), false, 0, "", 0, 0, 0, 0},
      {"grouped", State({"10000007"}, {1}, "1,000", 1), false, 0, "", 0, 0, 0, 0},
      {"signed", State({"10000007"}, {1}, "-1", 1), false, 0, "", 0, 0, 0, 0},
      {"blank before", State({"10000007"}, {1}, " 3", 1), false, 0, "", 0, 0, 0, 0},
      {"above the row's field", State({"10000007"}, {1}, "2147483648", 1), false, 0, "", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    OrderInput in;
    ASSERT_EQ(c.ok, ReadOrderInput(c.s, in)) << c.name;
    // After a refusal the contents of the input are left open, so only the return value counts.
    if (!c.ok) continue;
    EXPECT_EQ(c.count, in.count) << c.name;
    EXPECT_EQ(c.code0, in.codes[0]) << c.name;
    EXPECT_EQ(c.exchange0, in.exchanges[0]) << c.name;
    EXPECT_EQ(c.kind0, in.kinds[0]) << c.name;
    EXPECT_EQ(c.strategy, in.strategy) << c.name;
    EXPECT_EQ(c.quantity, in.quantity) << c.name;
  }
  EXPECT_STREQ("请填写委托数量!", kNoQuantityText);
}

TEST(ComboMarginOrder, StrategyListAndExchangeTable) {
  const CKROptionAnsFun0513 rows[] = {StrategyRow("CNSJC", 2), StrategyRow("XYZ", 2), StrategyRow("ZBD", 1)};
  const std::vector<std::string> e = StrategyListEntries(rows, 3);
  // One entry more than rows, because of the leading blank; entry k belongs to row k - 1. A row
  // with an unknown code keeps its place as an empty entry, otherwise the later entries would
  // select the wrong strategy.
  ASSERT_EQ(4u, e.size());
  EXPECT_EQ("", e[0]);
  EXPECT_EQ("CNSJC  认购牛市价差策略", e[1]);
  EXPECT_EQ("", e[2]) << "a code outside the seven";
  EXPECT_EQ("ZBD  卖开转备兑策略", e[3]);
  EXPECT_EQ(1u, StrategyListEntries(nullptr, 0).size());
  const char* codes[] = {"CXSJC", "PNSJC", "PXSJC", "KS", "KKS"};
  const char* names[] = {"认购熊市价差策略", "认沽牛市价差策略", "认沽熊市价差策略", "跨市空头策略", "宽跨市空头策略"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(std::string(codes[i]) + "  " + names[i], StrategyListText(codes[i]));

  // The text may be a part of the entry, such as the name without its code or without its last
  // characters. Entry 0 is the answer for no match, which equals choosing nothing.
  EXPECT_EQ(3, FindStrategyEntry(e, "卖开转备兑策略"));
  EXPECT_EQ(1, FindStrategyEntry(e, "认购牛市价差"));
  EXPECT_EQ(0, FindStrategyEntry(e, "跨市空头策略")) << "unmatched";
  EXPECT_EQ(0, FindStrategyEntry(e, "")) << "empty text";
  EXPECT_EQ(0, FindStrategyEntry({}, "CNSJC")) << "empty list";

  // The array starts at market -1, hence the index m + 1. Markets 0 to 7 have an exchange; the
  // values on either side give -1.
  const int want[] = {-1, 1, 2, 100, 101, 102, 103, 12, 11, -1};
  for (int m = -1; m <= 8; ++m) EXPECT_EQ(want[m + 1], MarketExchangeToTradeExchange(m)) << m;
  // The four type entries must survive the way to a kind character and back; a blank kind falls to
  // entry 0.
  for (int entry = 0; entry < 4; ++entry) EXPECT_EQ(entry, PositionTypeEntry(PositionKindOf(entry))) << entry;
  EXPECT_EQ(0, PositionTypeEntry(' '));
}

TEST(ComboMarginOrder, AnswerTexts) {
  CKROptionAnsFun0509 combine, split, covered, refused, silent;
  for (auto* r : {&combine, &split, &covered, &refused, &silent}) std::memset(r, 0, sizeof *r);
  std::strcpy(combine.szLegContract[0], "10000007");
  std::strcpy(combine.szLegContract[1], "10000011");
  combine.cDirection = 'H';
  // Split and covered copy the finished combine row, so its legs and direction have to be set
  // first. The covered row therefore still has two legs, yet its text names only the first.
  split = combine;
  split.cDirection = 'F';
  covered = combine;
  covered.cCoveredConversion = '1';
  std::strcpy(refused.szErrorText, "合约腿可用数量不足");
  struct Case {
    const char* name;
    int result;
    // The text passed along with the result. On a failure the row's own error text goes before it;
    // if the row's is empty this one is used, and if both are empty the status is the bare failure
    // text without a reason.
    const char* head;
    const CKROptionAnsFun0509* first;
    const char* status;
    int colour;
    bool refresh;
    AnswerSound sound;
  } cases[] = {
      {"combine", 0, "", &combine, "组合保证金委托成功,合约号1:10000007,合约号2:10000011,下单方式为:组合策略!", kColourBlack,
       true, kSoundSuccess},
      {"split", 0, "", &split, "组合保证金委托成功,合约号1:10000007,合约号2:10000011,下单方式为:拆分策略!", kColourBlack,
       true, kSoundSuccess},
      {"covered", 0, "", &covered, "组合保证金委托成功,合约号1:10000007,下单方式为:转备兑!", kColourBlack, true,
       kSoundSuccess},
      {"no rows", 0, "", nullptr, "组合成功!", kColourBlack, false, kSoundSuccess},
      {"refused row", -6, "头", &refused, "下单失败，失败原因：合约腿可用数量不足!", kColourRed, false, kSoundFailure},
      {"refused, empty row text", -6, "柜台忙", &silent, "下单失败，失败原因：柜台忙!", kColourRed, false, kSoundFailure},
      {"refused, nothing said", -6, "", &silent, "下单失败", kColourRed, false, kSoundFailure},
      {"refused, no rows", -6, "柜台忙", nullptr, "下单失败，失败原因：柜台忙!", kColourRed, false, kSoundFailure},
  };
  for (const Case& c : cases) {
    const OrderAnswerShow a = ComboOrderAnswer(c.result, c.head, c.first);
    EXPECT_EQ(c.status, a.status) << c.name;
    EXPECT_EQ(c.colour, a.colour) << c.name;
    // The box is cleared after a failure as well, whereas the panes are refreshed only on a
    // success that brought a row.
    EXPECT_TRUE(a.clearBox) << c.name;
    EXPECT_EQ(c.refresh, a.refreshPanes) << c.name;
    EXPECT_EQ(c.sound, a.sound) << c.name;
  }
  CKROptionAnsFun0509 other = combine;
  // A direction other than 'H' or 'F' still counts as a success and just leaves the order way
  // empty in the text.
  other.cDirection = 'X';
  EXPECT_EQ("组合保证金委托成功,合约号1:10000007,合约号2:10000011,下单方式为:!", ComboOrderAnswer(0, "", &other).status);
  EXPECT_EQ("", StrategyAnswer(0, "").status) << "the window's opening query is silent on success";
  EXPECT_EQ("期权期权组合策略查询，失败原因：无权限!", StrategyAnswer(-1, "无权限").status);
  EXPECT_EQ(kColourRed, StrategyAnswer(-1, "无权限").colour);
  EXPECT_FALSE(StrategyAnswer(-1, "无权限").clearBox);
}

}  // namespace
