// The numeric edit's one typing rule: a table of keys in every rule set, each with the reason the field says (or
// none when it is taken), and a sweep over texts, selections, characters, sets and limits in which a refused key
// always has a reason and a taken key never has one, the text limit refusing only what the rule took.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrNumEditRule.h"

namespace {

KrNumEditRules Rules(int set, int decimal, int negative = 0, int intDigits = 4, int decDigits = 3) {
  KrNumEditRules r;
  r.nSet = set;
  r.bDecimal = decimal;
  r.bNegative = negative;
  r.nIntDigits = intDigits;
  r.nDecDigits = decDigits;
  return r;
}

TEST(NumEditRule, EachRefusedKeyNamesTheRuleThatRefusedIt) {
  const KrNumEditRules price = Rules(KR_NUMEDIT_ORDER, 1, 0, 4, 4), whole = Rules(KR_NUMEDIT_ORDER, 0),
                       ladder = Rules(KR_NUMEDIT_LADDER, 1, 1), stock = Rules(KR_NUMEDIT_STOCK, 0, 1),
                       stockPrice = Rules(KR_NUMEDIT_STOCK, 1, 1, 5, 2), shell = Rules(KR_NUMEDIT_SHELL, 1),
                       keydesk = Rules(KR_NUMEDIT_KEYDESK, 1, 1), builder = Rules(KR_NUMEDIT_BUILDER, 1, 1),
                       digits = Rules(KR_NUMEDIT_DIGITS, 0);
  const struct {
    const KrNumEditRules* rules;
    const char* text;
    int selStart, selEnd;
    unsigned char ch;
    int limit;
    int refusal;
    const char* reason;  // "" when the key is taken
  } cases[] = {
      {&price, "1.2", 3, 3, '5', 0, KR_NUMEDIT_TAKEN, ""},
      {&price, "1.2345", 6, 6, '6', 0, KR_NUMEDIT_REFUSED_DEC_DIGITS, "最多4位小数"},
      {&price, "1234", 4, 4, '5', 0, KR_NUMEDIT_REFUSED_WHOLE_FULL, "整数部分最多4位"},
      {&price, "1234.5", 0, 0, '9', 0, KR_NUMEDIT_REFUSED_INT_DIGITS, "整数部分最多4位"},
      {&price, "1.5", 3, 3, '.', 0, KR_NUMEDIT_REFUSED_POINT, "已有小数点"},
      {&price, "1.5", 0, 0, '-', 0, KR_NUMEDIT_REFUSED_CHARACTER, "不能输入负数"},
      {&price, "1", 1, 1, 'a', 0, KR_NUMEDIT_REFUSED_CHARACTER, "只能输入数字和小数点"},
      {&price, "1", 1, 1, 0xA3, 0, KR_NUMEDIT_REFUSED_CHARACTER, "只能输入半角数字"},
      {&price, "12345", 0, 5, '9', 0, KR_NUMEDIT_TAKEN, ""},        // over the whole text: replaced
      {&price, "1.2345", 5, 6, '9', 0, KR_NUMEDIT_TAKEN, ""},       // "1.234" left of it: three decimals
      {&price, "1.2345", 6, 6, '9', 0, KR_NUMEDIT_REFUSED_DEC_DIGITS, "最多4位小数"},
      {&whole, "12", 2, 2, '.', 0, KR_NUMEDIT_REFUSED_CHARACTER, "只能输入数字"},
      {&whole, "", 0, 0, '0', 0, KR_NUMEDIT_REFUSED_ZERO, "首位不能是0"},
      {&whole, "12", 0, 0, '0', 0, KR_NUMEDIT_TAKEN, ""},
      {&whole, "12", 2, 2, 8, 0, KR_NUMEDIT_TAKEN, ""},  // a backspace passes
      {&whole, "12", 2, 2, 8, 2, KR_NUMEDIT_TAKEN, ""},  // and is never held to the limit
      {&whole, "12", 2, 2, '\r', 0, KR_NUMEDIT_REFUSED_CHARACTER, "只能输入数字"},
      {&stock, "12", 0, 0, '0', 0, KR_NUMEDIT_REFUSED_ZERO, "首位不能是0"},
      {&stockPrice, "9.81", 4, 4, '2', 0, KR_NUMEDIT_REFUSED_DEC_DIGITS, "最多2位小数"},
      {&stockPrice, "9.8", 3, 3, '1', 0, KR_NUMEDIT_TAKEN, ""},
      {&ladder, "", 0, 0, '.', 0, KR_NUMEDIT_REFUSED_POINT, "小数点前须先输入数字"},
      {&ladder, "0", 1, 1, '5', 0, KR_NUMEDIT_REFUSED_ZERO, "0后面只能输入小数点"},
      {&ladder, "1", 1, 1, '-', 0, KR_NUMEDIT_REFUSED_SIGN_PLACE, "负号只能在最前面"},
      {&ladder, "1", 0, 0, '-', 0, KR_NUMEDIT_TAKEN, ""},
      {&ladder, "1", 1, 1, 'x', 0, KR_NUMEDIT_REFUSED_CHARACTER, "只能输入数字、小数点和负号"},
      {&ladder, "12345", 0, 5, '1', 0, KR_NUMEDIT_TAKEN, ""},  // no length rule on a prefix in this set
      {&shell, "1", 1, 1, 'x', 0, KR_NUMEDIT_REFUSED_CHARACTER, "只能输入数字和小数点"},
      {&shell, "12345", 4, 5, '1', 0, KR_NUMEDIT_REFUSED_INT_DIGITS, "整数部分最多4位"},  // "1234" left of it
      {&keydesk, "", 0, 0, '-', 0, KR_NUMEDIT_REFUSED_CHARACTER, "不能输入负数"},
      {&builder, "0", 0, 0, '0', 0, KR_NUMEDIT_REFUSED_ZERO, "0后面只能输入小数点"},
      {&digits, "", 0, 0, '0', 8, KR_NUMEDIT_TAKEN, ""},  // a code may start with 0
      {&digits, "1000000", 7, 7, 'A', 8, KR_NUMEDIT_REFUSED_CHARACTER, "只能输入数字"},
      {&digits, "10000007", 8, 8, '1', 8, KR_NUMEDIT_REFUSED_LENGTH, "本栏最多8个字符"},
      // The text limit: what the rule takes, the limit may still refuse; over a selection there is room.
      {&whole, "100", 3, 3, '0', 3, KR_NUMEDIT_REFUSED_LENGTH, "本栏最多3个字符"},
      {&whole, "100", 0, 3, '1', 3, KR_NUMEDIT_TAKEN, ""},
      {&whole, "100", 3, 3, 'A', 3, KR_NUMEDIT_REFUSED_CHARACTER, "只能输入数字"},  // the rule speaks first
      {&price, "123.4567", 8, 8, '1', 8, KR_NUMEDIT_REFUSED_DEC_DIGITS, "最多4位小数"},
      // A selection past the text is the text's end.
      {&whole, "12", 5, 9, '3', 0, KR_NUMEDIT_TAKEN, ""},
  };
  for (const auto& c : cases) {
    const KrNumEditVerdict v = KrNumEditJudgeKey(c.text, c.selStart, c.selEnd, c.ch, *c.rules, c.limit);
    SCOPED_TRACE("\"" + std::string(c.text) + "\" [" + std::to_string(c.selStart) + "," + std::to_string(c.selEnd) +
                 ") + " + std::to_string(c.ch) + " set " + std::to_string(c.rules->nSet));
    EXPECT_EQ(c.reason, v.reason);
    EXPECT_EQ(c.refusal, v.refusal);
    EXPECT_EQ(c.refusal == KR_NUMEDIT_TAKEN, v.accepted);
  }
}

// Every key over every text and selection in every set and mode: refused always with a reason, taken never; the
// text limit refuses only a printable key the rule took, and only when it leaves no room.
TEST(NumEditRule, ARefusedKeyAlwaysHasAReasonAndATakenKeyNone) {
  const std::vector<std::string> texts = {"", "0", "1", "-", "-1", ".", "0.", "1.5", "12", "123", "1234", "12345",
                                          "1.234", "1234.5", "12.3456", "9.81", "-12.3"};
  // Every kind of key: control characters, the digits, the point and the sign, letters and signs, full-width bytes.
  std::vector<unsigned char> keys = {1, 8, 9, 13, 22, 27, '.', '-', '+', ',', ' ', 'a', 'A', 'x', 0x80, 0xA1, 0xA3, 0xA4, 0xFF};
  for (unsigned char d = '0'; d <= '9'; ++d) keys.push_back(d);
  int refused = 0, taken = 0, limited = 0;
  for (int set = KR_NUMEDIT_SHELL; set <= KR_NUMEDIT_DIGITS; ++set)
    for (int decimal = 0; decimal <= 1; ++decimal)
      for (int negative = 0; negative <= 1; ++negative) {
        const KrNumEditRules r = Rules(set, decimal, negative);
        for (const std::string& text : texts) {
          const int n = static_cast<int>(text.size());
          for (int s = 0; s <= n; ++s)
            for (int e = s; e <= n; ++e)
              for (const unsigned char c : keys) {
                const int ch = c;
                const KrNumEditVerdict v = KrNumEditJudgeKey(text, s, e, c, r);
                ASSERT_EQ(v.accepted, v.reason.empty()) << text << " [" << s << "," << e << ") + " << ch << " set " << set;
                ASSERT_EQ(v.accepted, v.refusal == KR_NUMEDIT_TAKEN) << text << " + " << ch << " set " << set;
                (v.accepted ? taken : refused) += 1;
                const int limit = n + 1 - (e - s);  // exactly room for one more character
                const KrNumEditVerdict roomy = KrNumEditJudgeKey(text, s, e, c, r, limit);
                ASSERT_EQ(v.accepted, roomy.accepted) << text << " + " << ch << ": a limit with room refuses nothing";
                const KrNumEditVerdict full = KrNumEditJudgeKey(text, s, e, c, r, limit - 1 > 0 ? limit - 1 : 0);
                if (limit - 1 <= 0) continue;
                if (!v.accepted) {
                  ASSERT_EQ(v.reason, full.reason) << "the rule that refused speaks, not the limit";
                } else if (c >= 0x20) {
                  ASSERT_FALSE(full.accepted);
                  ASSERT_EQ(KR_NUMEDIT_REFUSED_LENGTH, full.refusal);
                  ASSERT_EQ("本栏最多" + std::to_string(limit - 1) + "个字符", full.reason);
                  ++limited;
                } else {
                  ASSERT_TRUE(full.accepted) << "a backspace is never held to the limit";
                }
              }
        }
      }
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 0);
  EXPECT_GT(limited, 0);
}

// The prefix test over a selection: its reason is the digits it counts.
TEST(NumEditRule, APrefixIsJudgedWithItsReason) {
  const KrNumEditRules shell = Rules(KR_NUMEDIT_SHELL, 1, 0, 4, 2), order = Rules(KR_NUMEDIT_ORDER, 1, 0, 4, 2);
  EXPECT_TRUE(KrNumEditJudgePrefix("", shell).accepted);
  EXPECT_TRUE(KrNumEditJudgePrefix("123", shell).accepted);
  EXPECT_EQ("整数部分最多4位", KrNumEditJudgePrefix("1234", shell).reason);
  EXPECT_TRUE(KrNumEditJudgePrefix("1234", order).accepted) << "the order boxes' set: no length rule";
  EXPECT_EQ("最多2位小数", KrNumEditJudgePrefix("1.25", order).reason);
  EXPECT_EQ("整数部分最多4位", KrNumEditJudgePrefix("1234.1", order).reason) << "the point at the integer limit";
  EXPECT_TRUE(KrNumEditJudgePrefix("123.1", order).accepted);
}

}  // namespace
