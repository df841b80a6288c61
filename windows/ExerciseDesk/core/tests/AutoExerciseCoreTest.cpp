// The automatic exercise rules: the request rows byte for byte, the market conversion, the strategy texts and
// the texts of the answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KrAutoExerciseCore.h"

namespace {

using namespace krautoex;

// Stops at the field's width, so a text that fills its field is read without running into the next
// one.
std::string At(const void* row, size_t offset, size_t size) {
  const char* p = static_cast<const char*>(row) + offset;
  return std::string(p, strnlen(p, size));
}
template <typename T>
T ValueAt(const void* row, size_t offset) {
  // A row sits packed, so an offset need not suit the alignment of T; copying the bytes avoids a
  // misaligned read.
  T v;
  std::memcpy(&v, static_cast<const char*>(row) + offset, sizeof v);
  return v;
}

// A 119-byte shareholder row: market at 40, code at 44, account text at 84.
struct AutoHolder {
  // Zeroed so that the bytes between the three fields are defined. The last field ends at 116,
  // inside the 119.
  char bytes[119] = {};
  AutoHolder(int market, const char* code, const char* text) {
    std::memcpy(bytes + 40, &market, 4);
    // strncpy pads a short code with zeros and writes no terminator after one of 16 characters,
    // just like a real full field.
    std::strncpy(bytes + 44, code, 16);
    std::strncpy(bytes + 84, text, 32);
  }
};

// Neighbouring bytes differ and none is zero, so a common block that is shifted, cut short or not
// copied fails the memcmp.
std::string AutoCommon() {
  std::string c(220, '\0');
  for (int i = 0; i < 220; ++i) c[i] = static_cast<char>('a' + i % 26);
  return c;
}

TEST(AutoExerciseRows, TheFormsRowsCarryTheFixedValueAndTheShareholderFields) {
  const std::string common = AutoCommon();
  FormContract f;
  f.market = 12;
  f.contract = "10000009";
  f.agreement = "800001";
  // Differs from the holder's "SEAT01", so the checks can tell which of the two texts ended up in
  // the row.
  f.accountText = "FORMTEXT";
  f.optionKind = 36;
  f.strategyType = 3;
  const AutoHolder h(12, "A123456789", "SEAT01");
  const CKROptionReqFun0500 add = AddRow(common.data(), f, h.bytes, "REF-0001");
  const CKROptionReqFun0501 del = DeleteRow(common.data(), f, h.bytes);
  const AutoHolder blank(12, "A123456789", "");
  const CKROptionReqFun0501 delBlank = DeleteRow(common.data(), f, blank.bytes);
  EXPECT_EQ(0, std::memcmp(&add, common.data(), 220));
  EXPECT_EQ(0, std::memcmp(&del, common.data(), 220));
  // Offsets are written out as numbers rather than taken from the structs, so a change in the row
  // layout fails the test. The delete row has one more 24-byte field, which moves its option kind
  // from 312 to 336.
  struct Case {
    const void* row;
    size_t market, holder, text, contract, kind, strategy, value, quantity;
    const char* wantText;
  } cases[] = {
      {&add, 220, 224, 240, 272, 312, 316, 320, 328, "SEAT01"},
      {&del, 220, 224, 240, 272, 336, 340, 344, 352, "SEAT01"},
      {&delBlank, 220, 224, 240, 272, 336, 340, 344, 352, "FORMTEXT"},  // the form's text when the row has none
  };
  for (const Case& c : cases) {
    EXPECT_EQ(12, ValueAt<int32_t>(c.row, c.market));
    EXPECT_EQ("A123456789", At(c.row, c.holder, 16));
    EXPECT_EQ(c.wantText, At(c.row, c.text, 32));
    EXPECT_EQ("10000009", At(c.row, c.contract, 16));
    EXPECT_EQ(36, ValueAt<int32_t>(c.row, c.kind));
    EXPECT_EQ(3, ValueAt<int32_t>(c.row, c.strategy));
    // Exact comparison of doubles works because the value is copied into the row and never
    // calculated.
    EXPECT_EQ(0.0001, ValueAt<double>(c.row, c.value));
    EXPECT_EQ(0, ValueAt<int64_t>(c.row, c.quantity));
  }
  // The same offset holds different things: the reference in an add row and the agreement number
  // in a delete row.
  EXPECT_EQ("REF-0001", At(&add, 288, 24));
  EXPECT_EQ("800001", At(&del, 288, 24));
  EXPECT_EQ("", At(&del, 312, 24)) << "no order reference in a delete";
  // A reference of 24 characters or more keeps its terminating zero.
  const CKROptionReqFun0500 longRef = AddRow(common.data(), f, h.bytes, "123456789012345678901234567890");
  // 30 characters go in and 23 come out, because the last of the 24 bytes is kept for the zero.
  EXPECT_EQ(23u, At(&longRef, 288, 24).size());
}

TEST(AutoExerciseRows, AListedAgreementIsDeletedWithItsOwnValues) {
  const std::string common = AutoCommon();
  CKROptionAnsFun0503 a;
  std::memset(&a, 0, sizeof a);
  a.nMarket = 11;
  std::strcpy(a.szShareholderAccount, "B987");
  std::strcpy(a.szContractCode, "90000001");
  std::strcpy(a.szAgreementNo, "800007");
  // Put in szText2 and expected at 312, the place that DeleteRow leaves empty.
  std::strcpy(a.szText2, "X2");
  a.nNumber1 = 35;
  a.nStrategyType = 2;
  // This value and the quantity of 30 differ from the form's 0.0001 and 0, so a row built from the
  // form's constants would fail.
  a.dStrategyValue = 1.25;
  a.llAgreementQty = 30;
  const AutoHolder h(11, "B987", "HOLDERTEXT");
  struct Case {
    const char* own;
    const char* want;
  } cases[] = {{"", "HOLDERTEXT"}, {"OWNTEXT", "OWNTEXT"}};
  for (const Case& c : cases) {
    // strncpy fills the rest of the field with zeros, so each case starts clean of the one before.
    std::strncpy(a.szSeat, c.own, sizeof a.szSeat);
    const CKROptionReqFun0501 r = DeleteRowOf(common.data(), a, h.bytes);
    EXPECT_EQ(0, std::memcmp(&r, common.data(), 220));
    EXPECT_EQ(11, ValueAt<int32_t>(&r, 220));
    EXPECT_EQ("B987", At(&r, 224, 16));
    EXPECT_EQ(c.want, At(&r, 240, 32));
    EXPECT_EQ("90000001", At(&r, 272, 16));
    EXPECT_EQ("800007", At(&r, 288, 24));
    EXPECT_EQ("X2", At(&r, 312, 24));
    EXPECT_EQ(35, ValueAt<int32_t>(&r, 336));
    EXPECT_EQ(2, ValueAt<int32_t>(&r, 340));
    EXPECT_EQ(1.25, ValueAt<double>(&r, 344));
    EXPECT_EQ(30, ValueAt<int64_t>(&r, 352));
  }
  const CKROptionReqFun0503 q = ListRow(common.data());
  // The size is checked as well as the offsets: 333 bytes leave no room for padding between or
  // after the fields.
  EXPECT_EQ(333u, sizeof q);
  EXPECT_EQ(0, std::memcmp(&q, common.data(), 220));
  EXPECT_EQ(0, ValueAt<int32_t>(&q, 220));
  EXPECT_EQ('0', reinterpret_cast<const char*>(&q)[288]);
  // 289 plus 44 is 333, so this covers every byte after the direction up to the end of the row.
  EXPECT_EQ(std::string(44, '\0'), std::string(reinterpret_cast<const char*>(&q) + 289, 44));
}

TEST(AutoExerciseRules, MarketConversionStrategyTextsAndKinds) {
  // The index is the quote market kind: 6 gives 12 and 7 gives 11, while 0 and 8 have no trade
  // market.
  const int want[] = {-1, 2, 100, 101, 102, 103, 12, 11, -1, -1};
  for (int kind = 0; kind <= 8; ++kind) EXPECT_EQ(want[kind], MarketExchangeToTradeExchange(kind)) << kind;
  EXPECT_EQ(-1, MarketExchangeToTradeExchange(-3));
  // Kind 0 is where the two functions differ: 1 here against -1 above.
  EXPECT_EQ(1, TakenMarket(0));
  EXPECT_EQ(100, TakenMarket(2));
  EXPECT_EQ(-1, TakenMarket(8));
  EXPECT_EQ(
      "函数名:CKR_AutoExerciseDlg::MarketExchangeToTradeExchange 代码行号:42 错误日志:行情市场类型转交易市场类型失败[8]!",
      ConversionFailureLog(8, 42));
  const char* texts[] = {"", "实值X元即行权", "盈利X元即行权", "盈利百分比即行权", "亏损百分比即行权", ""};
  // Runs one step past each end of the valid range 1 to 4, where the text must be empty.
  for (int t = 0; t <= 5; ++t) EXPECT_STREQ(texts[t], StrategyText(t)) << t;
  EXPECT_EQ(35, OptionKindCode('C'));
  EXPECT_EQ(36, OptionKindCode('P'));
  EXPECT_EQ(-1, OptionKindCode(0));
  // Lower case is refused, unlike in the seventh character of a trade code.
  EXPECT_EQ(-1, OptionKindCode('c'));
}

TEST(AutoExerciseTexts, QuestionsLogsAndAnswers) {
  EXPECT_EQ("合约编码:10000009\n合约名称:购1月\n已进行自动行权", AlreadyText("10000009", "购1月"));
  EXPECT_EQ("合约编码:1\n合约名称:n\n策略类型:实值X元即行权\n----------------确认添加自动行权?", AddQuestion("1", "n", 1));
  EXPECT_EQ("合约编码:1\n合约名称:n\n协议编码:8\n策略类型:盈利X元即行权\n----------------确认删除自动行权?",
            DeleteQuestion("1", "n", "8", 2));
  CKROptionAnsFun0503 a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.szContractCode, "10000009");
  std::strcpy(a.szContractName, "N");
  std::strcpy(a.szAgreementNo, "800001");
  a.nStrategyType = 4;
  a.dStrategyValue = 0.0001;
  a.llAgreementQty = 0x100000005LL;  // the low 32 bits are shown
  EXPECT_EQ("合约编码:10000009\n合约名称:N\n协议编号:800001\n行权策略类型:亏损百分比即行权\n策略值:0.0001\n协议数量:5\n"
            "----------------确认删除自动行权?",
            ListDeleteQuestion(a));

  CKROptionAnsFun0500 add[4];
  std::memset(add, 0, sizeof add);
  // The order matters: each market with a text of its own is followed by one without, which shows
  // the text carrying over from 12 to 101 and from 11 to 100.
  const int markets[] = {12, 101, 11, 100};
  for (int i = 0; i < 4; ++i) {
    add[i].nMarket = markets[i];
    std::snprintf(add[i].szContractCode, sizeof add[i].szContractCode, "C%d", i);
    add[i].nStrategyType = 1;
    add[i].dStrategyValue = 0.0001;
  }
  // Only this row gets a message, so it alone must be reported as failed; the zeroed messages of
  // the others mean success.
  std::strcpy(add[2].szResultMessage, "该合约已有自动行权协议");
  const auto lines = AddAnswerLines(add, 4);
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ("合约编码:[C0]市场[SH]添加自动行权成功", lines[0].box);
  EXPECT_EQ("添加自动行权成功,合约编码:C0 市场:SH 协议数量:0 策略类型:实值X元即行权 策略值:0.0001", lines[0].log);
  EXPECT_EQ("合约编码:[C1]市场[SH]添加自动行权成功", lines[1].box) << "another market keeps the previous text";
  EXPECT_EQ("合约编码:[C2]市场:[SZ]添加自动行权失败\n错误信息[该合约已有自动行权协议]", lines[2].box);
  EXPECT_EQ("添加自动行权失败,合约编码:C2 市场:SZ 该合约已有自动行权协议", lines[2].log);
  EXPECT_EQ("合约编码:[C3]市场[SZ]添加自动行权成功", lines[3].box);
  // Includes the failed row: the level does not depend on the outcome.
  for (const auto& l : lines) EXPECT_EQ(7, l.level);
  // With no earlier row to take a market from, the brackets stay empty.
  add[0].nMarket = 100;
  EXPECT_EQ("合约编码:[C0]市场[]添加自动行权成功", AddAnswerLines(add, 1)[0].box) << "empty for the first row";

  CKROptionAnsFun0502 del[2];
  std::memset(del, 0, sizeof del);
  std::strcpy(del[0].szAgreementNo, "800001");
  std::strcpy(del[1].szAgreementNo, "800002");
  std::strcpy(del[1].szResultMsg, "协议编号不存在");
  const auto dl = DeleteAnswerLines(del, 2);
  ASSERT_EQ(2u, dl.size());
  EXPECT_EQ("协议编号[800001]删除自动行权指令已发送", dl[0].box);
  EXPECT_EQ("协议编号:800001  删除自动行权指令已发送", dl[0].log);
  EXPECT_EQ("协议编号[800002]删除自动行权失败\n失败原因:[协议编号不存在]", dl[1].box);
  EXPECT_EQ("删除自动行权失败,协议编号:800002,协议编号不存在", dl[1].log);
  // Checked on the failed row, which has the same level 2 as a sent one.
  EXPECT_EQ(2, dl[1].level);
  // A null array with a count above 0 must give no lines and must not be read.
  EXPECT_TRUE(DeleteAnswerLines(nullptr, 3).empty());

  FormContract f;
  f.contract = "10000009";
  f.agreement = "800001";
  f.strategyType = 1;
  EXPECT_EQ("添加自动行权 合约编码:10000009 协议数量:0 策略类型:实值X元即行权 策略值:0.0001",
            AddSentLog(AddRow(nullptr, f, nullptr, nullptr)));
  EXPECT_EQ("删除自动行权:协议编号:800001 合约编码:10000009 协议数量:0 策略类型:实值X元即行权 策略值:0.0001",
            DeleteSentLog(DeleteRow(nullptr, f, nullptr)));
}

}  // namespace
