/*
 * Checks the order panel's core rules by calling plain functions and comparing exact results,
 * without creating a window. The path follows an order: pick a default price, find the contract's
 * record, step or edit the fields, check the input, then word the confirmation or the failure.
 * Prices are whole numbers in ten-thousandths, so 1200 stands for 0.1200, while the decimals
 * argument sets the tick and how many digits a text shows. Two helpers build zeroed records for
 * each test, and no state passes from one test to another.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "KrOptionKeyDeskCore.h"
#include "KrOrderBoxRules.h"

namespace {

// Every price source gets its own value: last 1200, bids 1190 down to 1150, asks 1210 up to 1250,
// reference 1000. A function reading the wrong field therefore gives a visibly wrong number.
KRMD_struOptionSnapshot Snap() {
  KRMD_struOptionSnapshot s;
  memset(&s, 0, sizeof s);
  strcpy(s.szCode, "10000001");
  s.nRefPrice = 1000;
  s.nLastPrice = 1200;
  for (int i = 0; i < 5; ++i) {
    s.arrnSide1Price[i] = 1190 - 10 * i;  // bids 1..5
    s.arrnSide2Price[i] = 1210 + 10 * i;  // asks 1..5
  }
  return s;
}

// The limits are in ten-thousandths like the snapshot's prices, so low 100 and high 5000 mean
// 0.0100 and 0.5000.
KRMD_struOptionBasicInfo Basic(const char* code, const char* trade, uint32_t low, uint32_t high, const char* kind) {
  KRMD_struOptionBasicInfo b;
  memset(&b, 0, sizeof b);
  strncpy(b.szOptionCode, code, sizeof b.szOptionCode);
  strncpy(b.szTradeCode, trade, sizeof b.szTradeCode);
  strncpy(b.szUnderlyingType, kind, sizeof b.szUnderlyingType);
  b.nLowLimitPrice = low;
  b.nHighLimitPrice = high;
  return b;
}

}  // namespace

TEST(OptionKeyDeskCore, DefaultPriceOverSourcesAndOffsets) {
  KRMD_struOptionSnapshot s = Snap();
  // The matching contract is placed second, behind one with limits 1 and 2. Getting 5000 and 100
  // below proves that the limits come from the record matching the snapshot's code, not from the
  // first record.
  KRMD_struOptionBasicInfo basics[] = {Basic("10000002", "T2", 1, 2, ""), Basic("10000001", "T1", 100, 5000, "")};
  // Source 0 is the limit-up, 1 to 5 are asks five down to one, 6 the last price, 7 to 11 bids one
  // to five and 12 the limit-down; other sources give 0. Offset 5 leaves the price alone, 0 to 4
  // add 20, 10, 5, 2 and 1 ticks, and 6 to 10 take off 1, 2, 5, 10 and 20. An offset outside 0 to
  // 10 acts as one tick up: 1200 becomes 1210.
  struct { int source, offset, decimals; int32_t price; } table[] = {
      {0, 5, 3, 5000}, {1, 5, 3, 1250}, {2, 5, 3, 1240}, {3, 5, 3, 1230}, {4, 5, 3, 1220}, {5, 5, 3, 1210},
      {6, 5, 3, 1200}, {7, 5, 3, 1190}, {8, 5, 3, 1180}, {9, 5, 3, 1170}, {10, 5, 3, 1160}, {11, 5, 3, 1150},
      {12, 5, 3, 100}, {13, 5, 3, 0}, {-1, 5, 3, 0},
      // offsets in ticks: 10 with three decimals, 1 with four
      {6, 0, 3, 1400}, {6, 1, 3, 1300}, {6, 2, 3, 1250}, {6, 3, 3, 1220}, {6, 4, 3, 1210}, {6, 6, 3, 1190},
      {6, 7, 3, 1180}, {6, 8, 3, 1150}, {6, 9, 3, 1100}, {6, 10, 3, 1000}, {6, 11, 3, 1210}, {6, -3, 3, 1210},
      {6, 0, 4, 1220}, {6, 10, 4, 1180}, {6, 6, 4, 1199},
      // limit-down 100 less 20 ticks: never below 0
      {12, 10, 3, 0}};
  for (auto& r : table)
    EXPECT_EQ(r.price, OkdDefaultPrice(&s, basics, 2, r.source, r.offset, r.decimals))
        << "source " << r.source << " offset " << r.offset << " decimals " << r.decimals;
  EXPECT_EQ(0, OkdDefaultPrice(nullptr, basics, 2, 6, 5, 3));           // no snapshot
  EXPECT_EQ(0, OkdDefaultPrice(&s, nullptr, 0, 0, 5, 3));               // limit-up without a record
  // The remaining checks build on each other by clearing the snapshot's prices in turn. With no
  // last price the reference price 1000 takes its place.
  s.nLastPrice = 0;
  EXPECT_EQ(1000, OkdDefaultPrice(&s, basics, 2, 6, 5, 3));             // last 0: byte 108
  s.nRefPrice = 0;
  // Offset 0 would add 200 here, yet the result stays 0: an offset is not applied when there is no
  // price to move.
  EXPECT_EQ(0, OkdDefaultPrice(&s, basics, 2, 6, 0, 3));                // nothing to start from
}

TEST(OptionKeyDeskCore, BasicLookupAndPriceText) {
  KRMD_struOptionBasicInfo basics[] = {Basic("10000001", "510050C2412M02500", 0, 0, "EBS"),
                                       Basic("10000002", "510050P2412M02500", 0, 0, "")};
  // Comparing addresses shows that the lookup returns the caller's own array element, not a copy,
  // so the result lives only as long as that array. Either the contract code or the trade code
  // finds it.
  EXPECT_EQ(&basics[0], OkdFindBasic(basics, 2, "10000001"));
  EXPECT_EQ(&basics[1], OkdFindBasic(basics, 2, "510050P2412M02500"));
  EXPECT_EQ(nullptr, OkdFindBasic(basics, 2, "10000009"));
  EXPECT_EQ(nullptr, OkdFindBasic(basics, 2, ""));
}

TEST(OptionKeyDeskCore, PriceSelection) {
  // Positions count from 0 and the end lies one past the last character selected. For "1.2345" the
  // range 4 to 6 covers "45", and for "0.5" the range 2 to 3 covers "5".
  struct { const char* text; bool sel; int start, end; } table[] = {
      {"1.2345", true, 4, 6}, {"0.5", true, 2, 3}, {"0.12", false, 0, 0}, {"12", false, 0, 0},
      {"123", true, 1, 3}, {"5", true, 0, 1}, {"", false, 0, 0}, {"1.", false, 0, 0}};
  for (auto& r : table) {
    // No row expects a start or end of -1, so a function that reports a selection without writing
    // both positions fails.
    int s = -1, e = -1;
    EXPECT_EQ(r.sel, OkdPriceSelection(r.text, &s, &e)) << r.text;
    if (r.sel) {
      EXPECT_EQ(r.start, s) << r.text;
      EXPECT_EQ(r.end, e) << r.text;
    }
  }
}

TEST(OptionKeyDeskCore, Steps) {
  // A step counts units of the last decimal: "0.100" plus 2 at three decimals gives "0.102", and
  // plus 3 at four gives "0.1003" from "0.1000". A step down that would reach 0 or less is
  // refused, as with "0.001" less 1.
  struct { const char* text; int decimals; bool add; int step; bool written; const char* out; } prices[] = {
      {"0.001", 3, false, 1, false, ""}, {"0.100", 3, true, 2, true, "0.102"}, {"0.1000", 4, true, 3, true, "0.1003"},
      {"0.0001", 4, false, 5, false, ""}, {"", 3, true, 1, true, "0.001"}, {"0.105", 3, false, 5, true, "0.100"},
      {"0.2345", 4, true, 1, true, "0.2346"}, {"0.2345", 3, true, 1, true, "0.001"}};  // no price at 3: from 0
  for (auto& r : prices) {
    std::string out;
    EXPECT_EQ(r.written, OkdStepPrice(r.text, r.decimals, r.add, r.step, &out)) << r.text;
    // The output is compared only after a successful step; what it holds after a refusal is left
    // open.
    if (r.written) {
      EXPECT_EQ(r.out, out) << r.text;
    }
  }
  // Quantities step in whole units under the same refusal: "10" less 3 gives "7", but "1" less 5
  // would be negative and writes nothing.
  struct { const char* text; bool add; int step; bool written; const char* out; } quantities[] = {
      {"0", true, 2, true, "2"}, {"1", false, 5, false, ""}, {"", true, 1, true, "1"}, {"10", false, 3, true, "7"},
      {"1.5", true, 1, true, "1"}};  // no whole number: from 0
  for (auto& r : quantities) {
    std::string out;
    EXPECT_EQ(r.written, OkdStepQuantity(r.text, r.add, r.step, &out)) << r.text;
    if (r.written) {
      EXPECT_EQ(r.out, out) << r.text;
    }
  }
}

TEST(OptionKeyDeskCore, InputCheckOrderTextsAndFocus) {
  KRMD_struOptionBasicInfo b = Basic("10000001", "T1", 100, 5000, "");
  KRMD_struOptionBasicInfo b4 = Basic("10000001", "T1", 100, 5000, "EBS");
  // The split flag lifts the per-order maximum, so 250 against 100 passes with it and is refused
  // without it. The message, not the focus, tells whether an order is accepted: the row without a
  // contract code has a text but no field to focus.
  struct Row {
    const char *trade, *code, *price, *qty; bool split; int max; bool limits; const KRMD_struOptionBasicInfo* basic;
    int decimals; OkdFocus focus; const char* text;
  } table[] = {
      {"T1", "10000001", "0.2", "5", false, 10, true, &b, 3, OKD_FOCUS_NONE, ""},
      {"", "10000001", "0.2", "5", false, 10, true, &b, 3, OKD_FOCUS_CODE, "请选择委托品种"},
      {"T1", "10000001", "", "5", false, 10, true, &b, 3, OKD_FOCUS_PRICE, "请输入正确的委托价格"},
      {"T1", "10000001", "0.000", "5", false, 10, false, &b, 3, OKD_FOCUS_PRICE, "请输入正确的委托价格"},
      {"T1", "10000001", "0.2", "", false, 10, true, &b, 3, OKD_FOCUS_QUANTITY, "请输入正确的委托数量"},
      {"T1", "10000001", "0.2", "0", true, 10, true, &b, 3, OKD_FOCUS_QUANTITY, "请输入正确的委托数量"},
      {"T1", "10000001", "0.2", "00", false, 10, true, &b, 3, OKD_FOCUS_QUANTITY, "请输入正确的委托数量"},
      {"T1", "10000001", "0.2", "250", false, 100, true, &b, 3, OKD_FOCUS_QUANTITY,
       "委托数量[250]大于单笔限价委托数量上限[100]"},
      {"T1", "10000001", "0.2", "250", true, 100, true, &b, 3, OKD_FOCUS_NONE, ""},
      // the limit text replaces an earlier one and focuses the price
      {"T1", "10000001", "0.6", "", false, 10, true, &b, 3, OKD_FOCUS_PRICE, "委托价格[0.600]大于涨停价[0.500]"},
      {"T1", "10000001", "0.0099", "5", false, 10, true, &b4, 4, OKD_FOCUS_PRICE, "委托价格[0.0099]小于跌停价[0.0100]"},
      {"T1", "10000001", "0.6", "5", false, 10, false, &b, 3, OKD_FOCUS_NONE, ""},  // no market: no limit check
      // a missing record refuses any positive price as above the limit-up 0
      {"T1", "10000001", "0.2", "5", false, 10, true, nullptr, 3, OKD_FOCUS_PRICE, "委托价格[0.200]大于涨停价[0.000]"},
      // no contract code replaces every other text
      {"", "", "", "", false, 10, true, &b, 3, OKD_FOCUS_NONE, "未获取到行情代码表信息!"},
      // the one strict parse: taken exactly as shown or refused, never cut into another number
      {"T1", "10000001", "0.23456", "1", false, 10, true, &b4, 4, OKD_FOCUS_PRICE, "请输入正确的委托价格"},
      {"T1", "10000001", "0.2345", "1", false, 10, true, &b, 3, OKD_FOCUS_PRICE, "请输入正确的委托价格"},
      {"T1", "10000001", "-1", "1", false, 10, true, &b, 3, OKD_FOCUS_PRICE, "请输入正确的委托价格"},
      {"T1", "10000001", "0.2", "1.5", false, 10, true, &b, 3, OKD_FOCUS_QUANTITY, "请输入正确的委托数量"},
      {"T1", "10000001", "0.2", "1,000", true, 10, true, &b, 3, OKD_FOCUS_QUANTITY, "请输入正确的委托数量"},
      {"T1", "10000001", "0.2", "-1", false, 10, true, &b, 3, OKD_FOCUS_QUANTITY, "请输入正确的委托数量"},
      {"T1", "10000001", "0.2", "123456789012", false, 10, true, &b, 3, OKD_FOCUS_QUANTITY,
       "委托数量[123456789012]大于单笔限价委托数量上限[10]"},  // the quantity as typed, not cut to an int
  };
  for (auto& r : table) {
    OkdInputCheck in;
    in.tradeCode = r.trade;
    in.contractCode = r.code;
    in.priceText = r.price;
    in.quantityText = r.qty;
    in.split = r.split;
    in.maxPerOrder = r.max;
    in.limitCheck = r.limits;
    in.basic = r.basic;
    in.decimals = r.decimals;
    std::string message;
    // No accepted order can yield -7, so finding it afterwards proves that the price was not
    // written.
    int64_t price = -7, quantity = -7;
    EXPECT_EQ(r.focus, OkdCheckInput(in, &message, &price, &quantity)) << r.text;
    EXPECT_EQ(r.text, message) << r.price << " " << r.qty;
    if (message.empty()) {
      // The expected values come from the shared order parsers, which ties the check to them: the
      // numbers it hands back must be the ones those parsers read from the same text.
      EXPECT_EQ(KrOrderPrice(r.price, r.decimals), price) << r.price;
      EXPECT_EQ(KrOrderQuantity(r.qty), quantity) << r.qty;
    } else {
      EXPECT_EQ(-7, price) << "nothing read for a refused order";
    }
  }
}

// The comparison uses the whole numbers, not the displayed digits. 1233 is below 1234 even though
// both show as 0.123 at three decimals. The limits themselves are allowed, so 1234 and 56789 give
// no message.
TEST(OptionKeyDeskCore, LimitTextsInBothPrecisions) {
  KRMD_struOptionBasicInfo b = Basic("10000001", "T1", 1234, 56789, "");
  EXPECT_EQ("委托价格[0.123]小于跌停价[0.123]", OkdLimitMessage(1233, &b, 3));
  EXPECT_EQ("委托价格[0.1233]小于跌停价[0.1234]", OkdLimitMessage(1233, &b, 4));
  EXPECT_EQ("委托价格[5.6790]大于涨停价[5.6789]", OkdLimitMessage(56790, &b, 4));
  EXPECT_EQ("", OkdLimitMessage(1234, &b, 3));
  EXPECT_EQ("", OkdLimitMessage(56789, &b, 4));
}

TEST(OptionKeyDeskCore, SummaryAndFailureTexts) {
  // The amount is price times quantity times the contract unit: 0.1230 x 3 x 10000 = 3690.00. The
  // whole text is compared, including its mix of line endings.
  EXPECT_EQ("\r\n交易方式:限价买入\r\n合约编码:10000001\r\n合约简称:购12月2500\r\n委托数量:3\r\n委托价格:0.123元\r\n"
            "委托金额:3690.00元\n-------------------------------\n",
            OkdSummaryText("限价买入", "10000001", "购12月2500", 3, 1230, 10000, 3));
  EXPECT_EQ("\r\n交易方式:限价卖出\r\n合约编码:10000001\r\n合约简称:x\r\n委托数量:2\r\n委托价格:0.1235元\r\n"
            "委托金额:2470.00元\n-------------------------------\n",
            OkdSummaryText("限价卖出", "10000001", "x", 2, 1235, 10000, 4));
  // The optional last argument adds the line with the number of orders, here 3; the calls above
  // omit it and get no such line.
  EXPECT_EQ("\r\n交易方式:限价买入\r\n合约编码:10000001\r\n合约简称:x\r\n委托数量:5\r\n委托价格:0.2346元\r\n"
            "委托金额:11730.00元\r\n委托笔数:3\n-------------------------------\n",
            OkdSummaryText("限价买入", "10000001", "x", 5, 2346, 10000, 4, 3));
  // The failure text takes no decimals argument and shows four digits, so 1230 appears as 0.1230.
  EXPECT_EQ("委托失败:资金不足\r\n交易方式:买开\r\n合约编码:10000001\r\n委托数量:3\r\n委托价格:0.1230元\n"
            "-------------------------------\n",
            OkdFailureText("资金不足", "买开", "10000001", 3, 1230));
}

TEST(OptionKeyDeskCore, TypedCharactersKeyCodesAndFilter) {
  // Typed characters become Windows virtual-key codes, so that they can be compared with key
  // codes: '+' becomes 107, the numeric keypad's plus. Letters go to upper case because their key
  // codes are the capitals; the digit, point and backspace pass unchanged.
  const struct {
    unsigned char c;
    int code;
  } codes[] = {{'*', 106}, {'+', 107}, {'-', 109}, {'/', 111}, {'=', 187}, {'\\', 220},
               {'a', 'A'}, {'z', 'Z'}, {'Q', 'Q'}, {'5', '5'}, {'.', '.'}, {'\b', 8}};
  for (const auto& r : codes) EXPECT_EQ(r.code, OkdCharKeyCode(r.c)) << r.c;
  // A step key is rejected in every field, even where its character would be valid, such as '7' in
  // the price. Otherwise the field decides: the point is accepted in a price but not in a
  // quantity, and other fields let ordinary characters through.
  const struct {
    OkdField field;
    char c;
    bool step, rejected;
  } filter[] = {
      {OKD_FIELD_PRICE, '7', false, false},   {OKD_FIELD_PRICE, '.', false, false},
      {OKD_FIELD_PRICE, '\b', false, false},  {OKD_FIELD_PRICE, 'a', false, true},
      {OKD_FIELD_PRICE, '7', true, true},     // a step key steps, it is not typed
      {OKD_FIELD_QUANTITY, '7', false, false}, {OKD_FIELD_QUANTITY, '.', false, true},
      {OKD_FIELD_QUANTITY, '\b', false, false}, {OKD_FIELD_QUANTITY, '+', true, true},
      {OKD_FIELD_OTHER, 'x', false, false},   {OKD_FIELD_OTHER, '+', true, true},
  };
  for (const auto& r : filter) EXPECT_EQ(r.rejected, OkdRejectsChar(r.field, r.c, r.step)) << r.field << " " << r.c;
}
