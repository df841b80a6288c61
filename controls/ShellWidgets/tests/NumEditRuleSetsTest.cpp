// The numeric edit's three rule sets side by side: one input column and one expected column per set
// (shell, order boxes, ladder), so the sets differ exactly where their rules do; then the three edits
// typed into and left, and the grouping, under Xvfb.
#include <gtest/gtest.h>

#include <string>

#include "KrShellWidgets.h"
#include "KrWindowTest.h"

namespace {

const int kSets[3] = {KR_NUMEDIT_SHELL, KR_NUMEDIT_ORDER, KR_NUMEDIT_LADDER};

// The set's rules as a new CNumEdit of that set has them (the ladder allows a minus sign by default).
KrNumEditRules SetRules(int set, BOOL decimal) {
  KrNumEditRules r;
  r.nSet = set;
  r.bDecimal = decimal;
  r.bNegative = set == KR_NUMEDIT_LADDER;
  return r;
}

TEST(NumEditRuleSets, TypingTable) {
  struct Case {
    BOOL decimal;
    const char* text;
    int selStart, selEnd;
    unsigned char ch;
    BOOL accepted[3];  // shell, order, ladder
  } cases[] = {
      // Integer mode.
      {FALSE, "", 0, 0, '0', {FALSE, FALSE, FALSE}},
      {FALSE, "1", 1, 1, '0', {TRUE, TRUE, TRUE}},
      {FALSE, "12", 0, 0, '0', {TRUE, TRUE, TRUE}},  // in front of 12; the tidy takes it away again
      {FALSE, "12", 2, 2, 'a', {FALSE, FALSE, FALSE}},
      {FALSE, "12", 2, 2, 8, {TRUE, TRUE, TRUE}},
      {FALSE, "12", 2, 2, '.', {FALSE, FALSE, FALSE}},
      {FALSE, "", 0, 0, '-', {FALSE, FALSE, FALSE}},
      {FALSE, "12", 2, 2, 0x16, {FALSE, FALSE, FALSE}},  // Ctrl+V
      {FALSE, "", 0, 0, 0xA3, {FALSE, FALSE, FALSE}},
      // Decimal mode, 4 integer and 3 decimal digits, caret only.
      {TRUE, "", 0, 0, 0xA1, {FALSE, FALSE, FALSE}},
      {TRUE, "", 0, 0, 0xA4, {FALSE, FALSE, FALSE}},
      {TRUE, "1234", 4, 4, '5', {FALSE, FALSE, FALSE}},
      {TRUE, "1234", 4, 4, '.', {TRUE, TRUE, TRUE}},
      {TRUE, "1.234", 5, 5, '5', {FALSE, FALSE, FALSE}},
      {TRUE, "1.23", 4, 4, '4', {TRUE, TRUE, TRUE}},
      {TRUE, "1234.5", 2, 2, '9', {FALSE, FALSE, FALSE}},
      {TRUE, "123.5", 2, 2, '9', {TRUE, TRUE, TRUE}},
      {TRUE, "", 0, 0, '.', {TRUE, TRUE, FALSE}},  // the ladder: no point on an empty text
      {TRUE, "1.5", 3, 3, '.', {FALSE, FALSE, FALSE}},
      {TRUE, "", 0, 0, '-', {FALSE, FALSE, TRUE}},  // negatives: off in the shell by default, never in orders
      {TRUE, "12", 0, 0, '-', {FALSE, FALSE, TRUE}},
      {TRUE, "12", 1, 1, '-', {FALSE, FALSE, FALSE}},
      {TRUE, "0", 1, 1, '5', {TRUE, TRUE, FALSE}},  // the ladder: no digit after a lone 0
      {TRUE, "0", 0, 0, '5', {TRUE, TRUE, FALSE}},
      {TRUE, "0.", 2, 2, '5', {TRUE, TRUE, TRUE}},
      {TRUE, "12", 2, 2, 8, {TRUE, TRUE, TRUE}},
      {TRUE, "12", 2, 2, 0x16, {FALSE, FALSE, FALSE}},  // Ctrl+V
      {TRUE, "12", 2, 2, 0x03, {FALSE, FALSE, FALSE}},  // Ctrl+C
      {TRUE, "12", 2, 2, '\r', {FALSE, FALSE, FALSE}},
      // Over a selection: the text before it decides.
      {TRUE, "1234", 0, 4, '9', {TRUE, TRUE, TRUE}},
      {TRUE, "1.23", 3, 4, '9', {TRUE, TRUE, TRUE}},
      {TRUE, "1.2345", 5, 6, '9', {FALSE, FALSE, FALSE}},  // three decimals already before the selection
      {TRUE, "1234.5", 5, 6, '9', {FALSE, FALSE, FALSE}},  // the point at the integer-digit limit
      {TRUE, "12345", 4, 5, '9', {FALSE, TRUE, TRUE}},     // only the shell bounds a prefix without a point
      {TRUE, "0", 0, 1, '5', {TRUE, TRUE, TRUE}},
  };
  for (const Case& c : cases)
    for (int s = 0; s < 3; ++s)
      EXPECT_EQ(KrNumEditAccepts(c.text, c.selStart, c.selEnd, c.ch, SetRules(kSets[s], c.decimal)), c.accepted[s])
          << "set " << s << " text '" << c.text << "' sel " << c.selStart << "-" << c.selEnd << " char " << (int)c.ch;
}

TEST(NumEditRuleSets, TidyTable) {
  struct {
    const char* in;
    const char* out[3];  // shell, order, ladder
  } cases[] = {
      {"007", {"7", "7", "7"}},
      {"000", {"0", "0", "0"}},
      {".5", {"0.5", "0.5", "0.5"}},
      {"00.50", {"0.5", "0.50", "0.50"}},  // the order sets keep trailing decimals
      {"007.500", {"7.5", "7.500", "7.500"}},
      {"0.000", {"0", "0.000", "0.000"}},
      {"12.", {"12", "12", "12"}},
      {".", {"0", "0", "0"}},
      {"0.", {"0", "0", "0"}},
      {"", {"", "", ""}},
      {"100", {"100", "100", "100"}},
      {"-", {"-", "-", "-"}},
  };
  for (const auto& c : cases)
    for (int s = 0; s < 3; ++s)
      EXPECT_EQ(KrNumEditTidy(c.in, SetRules(kSets[s], TRUE)), c.out[s]) << "set " << s << " '" << c.in << "'";
  // The shell's lone minus with negatives allowed, through the rule-set form as through the old one.
  KrNumEditRules shell = SetRules(KR_NUMEDIT_SHELL, TRUE);
  shell.bNegative = TRUE;
  EXPECT_EQ(KrNumEditTidy("-", shell), "0");
  EXPECT_EQ(KrNumEditTidy("-", TRUE), "0");
}

// A paste is held to the typing rules as a whole: refused when any character of it would be refused typed in
// turn, or when it would pass the edit's text limit; never cut into another number.
TEST(NumEditRuleSets, PasteTable) {
  struct Case {
    BOOL decimal;
    int decDigits;
    const char* text;
    int selStart, selEnd;
    const char* pasted;
    int limit;
    BOOL accepted[3];  // shell, order, ladder
  } cases[] = {
      {TRUE, 4, "", 0, 0, "0.2345", 0, {TRUE, TRUE, TRUE}},
      {TRUE, 4, "", 0, 0, "0.23456", 0, {FALSE, FALSE, FALSE}},  // a fifth decimal: not cut to 0.2345
      {TRUE, 3, "", 0, 0, "0.2345", 0, {FALSE, FALSE, FALSE}},
      {TRUE, 4, "0.1", 0, 3, "0.23456", 0, {FALSE, FALSE, FALSE}},  // over the whole text
      {TRUE, 4, "0.1", 0, 3, "0.2", 0, {TRUE, TRUE, TRUE}},
      {TRUE, 4, "", 0, 0, "-0.5", 0, {FALSE, FALSE, TRUE}},  // the ladder's set takes a sign
      {TRUE, 4, "12", 1, 1, "-5", 0, {FALSE, FALSE, FALSE}},
      {TRUE, 4, "1.5", 3, 3, ".5", 0, {FALSE, FALSE, FALSE}},  // a second point
      {TRUE, 4, "", 0, 0, "12345", 0, {FALSE, FALSE, FALSE}},  // a fifth integer digit
      {TRUE, 4, "", 0, 0, "0.5\r\n", 0, {FALSE, FALSE, FALSE}},
      {TRUE, 4, "", 0, 0, " 0.5", 0, {FALSE, FALSE, FALSE}},
      {TRUE, 4, "", 0, 0, "", 0, {FALSE, FALSE, FALSE}},
      {TRUE, 4, "1", 1, 1, "\b", 0, {FALSE, FALSE, FALSE}},
      {TRUE, 4, "", 0, 0, ".5", 0, {TRUE, TRUE, FALSE}},  // as typed: the ladder takes no leading point
      {FALSE, 3, "", 0, 0, "1.5", 0, {FALSE, FALSE, FALSE}},  // a fractional quantity: not cut to 1
      {FALSE, 3, "", 0, 0, "15", 3, {TRUE, TRUE, TRUE}},
      {FALSE, 3, "", 0, 0, "1000", 3, {FALSE, FALSE, FALSE}},  // past the text limit: not cut to 100
      {FALSE, 3, "12", 0, 2, "999", 3, {TRUE, TRUE, TRUE}},    // the selection goes
      {FALSE, 3, "12", 2, 2, "34", 3, {FALSE, FALSE, FALSE}},
      {FALSE, 3, "", 0, 0, "05", 3, {FALSE, FALSE, FALSE}},  // no leading zero into an empty edit
      {FALSE, 3, "", 0, 0, "１", 3, {FALSE, FALSE, FALSE}},  // a full-width digit
  };
  for (const Case& c : cases)
    for (int s = 0; s < 3; ++s) {
      KrNumEditRules r = SetRules(kSets[s], c.decimal);
      r.nDecDigits = c.decDigits;
      EXPECT_EQ(KrNumEditPasteAccepts(c.text, c.selStart, c.selEnd, c.pasted, r, c.limit), c.accepted[s])
          << "set " << s << " text '" << c.text << "' sel " << c.selStart << "-" << c.selEnd << " paste '" << c.pasted
          << "'";
    }
}

class NumEditWindows : public KrWindowTest {};

// Pastes through WM_PASTE (the context menu's) and Shift+Insert: a paste the rules refuse leaves the edit's text
// as it was and is signalled, one they pass goes in whole; a typed "-0.5" in the order boxes' set is signalled
// at its sign.
TEST(NumEditRuleSets, PasteTrimTakesOnlyWhatLiesAroundTheNumber) {
  const struct {
    const char* pasted;
    const char* trimmed;
  } cases[] = {{"1000\r\n", "1000"}, {" 9.80 ", "9.80"}, {"\t12\t", "12"}, {"1 000", "1 000"},
               {"\r\n", ""},         {"", ""},            {"7", "7"}};
  for (const auto& c : cases) EXPECT_EQ(c.trimmed, KrPasteTrim(c.pasted)) << c.pasted;
}

// The reason a refused paste shows: the character the field never takes, the field's length, the form of the
// number; none for a paste that passes. A long paste is quoted cut, never through half a character.
TEST(NumEditRuleSets, PasteRefusalNamesWhy) {
  KrNumEditRules whole;
  whole.nSet = KR_NUMEDIT_ORDER;
  KrNumEditRules price = whole;
  price.bDecimal = TRUE;
  price.nDecDigits = 4;
  const struct {
    const KrNumEditRules* rules;
    const char* pasted;
    int limit;
    const char* reason;  // "" when it passes
  } cases[] = {
      {&whole, "1000", 9, ""},
      {&whole, "1,000", 9, "粘贴的“1,000”含有本栏不能填入的字符“,”，未粘贴"},
      {&whole, "9.80", 9, "粘贴的“9.80”含有本栏不能填入的字符“.”，未粘贴"},
      {&whole, "-1", 9, "粘贴的“-1”含有本栏不能填入的字符“-”，未粘贴"},
      {&whole, "1000", 3, "粘贴的“1000”超出本栏的长度(最多3个字符)，未粘贴"},
      {&price, "9.80", 9, ""},
      {&price, "0.23456", 9, "粘贴的“0.23456”不是本栏可填的数字(整数最多4位，小数最多4位)，未粘贴"},
      {&price, "1.2.3", 9, "粘贴的“1.2.3”不是本栏可填的数字(整数最多4位，小数最多4位)，未粘贴"},
      {&whole, "一千", 9, "粘贴的“一千”含有本栏不能填入的字符，未粘贴"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.reason, KrNumEditPasteRefusal("7", 0, 1, c.pasted, *c.rules, c.limit)) << c.pasted;
  EXPECT_EQ("粘贴的“1234567890123456...”", KrPasteQuoted("12345678901234567890"));
  EXPECT_EQ("粘贴的“123456789012345...”", KrPasteQuoted("123456789012345一二"))
      << "a two-byte character across the cut stays whole or goes whole";
}

// A refused key's reason, from the rule that refused it, in each set; a key that passes has none.
TEST(NumEditRuleSets, KeyRefusalNamesWhy) {
  KrNumEditRules price = SetRules(KR_NUMEDIT_ORDER, TRUE);
  price.nDecDigits = 4;
  const KrNumEditRules whole = SetRules(KR_NUMEDIT_ORDER, FALSE), ladder = SetRules(KR_NUMEDIT_LADDER, TRUE),
                       stock = SetRules(KR_NUMEDIT_STOCK, FALSE), shell = SetRules(KR_NUMEDIT_SHELL, TRUE);
  const struct {
    const KrNumEditRules* rules;
    const char* text;
    int selStart, selEnd;
    unsigned char ch;
    const char* reason;  // "" when the key passes
  } cases[] = {
      {&price, "1.2", 3, 3, '5', ""},
      {&price, "1.2345", 6, 6, '6', "最多4位小数"},
      {&price, "1234", 4, 4, '5', "整数部分最多4位"},
      {&price, "1234.5", 0, 0, '9', "整数部分最多4位"},
      {&price, "1.5", 3, 3, '.', "已有小数点"},
      {&price, "1.5", 0, 0, '-', "不能输入负数"},
      {&price, "1", 1, 1, 'a', "只能输入数字和小数点"},
      {&price, "1", 1, 1, 0xA3, "只能输入半角数字"},
      {&whole, "12", 2, 2, '.', "只能输入数字"},
      {&whole, "", 0, 0, '0', "首位不能是0"},
      {&stock, "12", 0, 0, '0', "首位不能是0"},
      {&ladder, "", 0, 0, '.', "小数点前须先输入数字"},
      {&ladder, "0", 1, 1, '5', "0后面只能输入小数点"},
      {&ladder, "1", 1, 1, '-', "负号只能在最前面"},
      {&shell, "1", 1, 1, 'x', "只能输入数字和小数点"},
      {&ladder, "1", 1, 1, 'x', "只能输入数字、小数点和负号"},
      {&whole, "12", 2, 2, 8, ""},  // a backspace passes
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.reason, KrNumEditKeyRefusal(c.text, c.selStart, c.selEnd, c.ch, *c.rules))
        << "\"" << c.text << "\" + " << c.ch;
}

// The windows' views of the one rule agree key for key: a key KrNumEditAccepts refuses has a reason from both
// KrNumEditKeyRefusal and KrNumEditRefusalReason, the same one; a key it takes has none from either (a reason for a
// taken key is a reason no rule gave: the field would say something that did not refuse it).
TEST(NumEditRuleSets, TheReasonViewsSayExactlyWhatTheRuleRefuses) {
  const char* const texts[] = {"", "0", "1", "1.5", "12", "1234", "12345", "1.234", "1234.5", "-1"};
  const unsigned char keys[] = {8, 13, '0', '5', '.', '-', 'a', 0xA3};
  int refused = 0;
  for (int set = KR_NUMEDIT_SHELL; set <= KR_NUMEDIT_BUILDER; ++set)
    for (BOOL decimal : {FALSE, TRUE})
      for (BOOL negative : {FALSE, TRUE}) {
        KrNumEditRules r = SetRules(set, decimal);
        r.bNegative = negative;
        for (const char* text : texts) {
          const int n = static_cast<int>(std::string(text).size());
          for (int s = 0; s <= n; ++s)
            for (int e = s; e <= n; ++e)
              for (unsigned char ch : keys) {
                SCOPED_TRACE(std::string("\"") + text + "\" [" + std::to_string(s) + "," + std::to_string(e) + ") + " +
                             std::to_string(ch) + " set " + std::to_string(set) + (decimal ? " decimal" : " whole") +
                             (negative ? " signed" : ""));
                const bool accepted = KrNumEditAccepts(text, s, e, ch, r) != FALSE;
                const std::string reason = KrNumEditRefusalReason(text, s, e, ch, r);
                ASSERT_EQ(accepted, reason.empty()) << "reason \"" << reason << "\"";
                ASSERT_EQ(KrNumEditKeyRefusal(text, s, e, ch, r), reason);
                refused += accepted ? 0 : 1;
              }
        }
      }
  EXPECT_GT(refused, 0);
}

TEST_F(NumEditWindows, PastesGoInWholeOrNotAtAll) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "数字编辑", WS_POPUP | WS_VISIBLE, 0, 0, 420, 140, nullptr, nullptr, nullptr));
  CNumEdit price(KR_NUMEDIT_ORDER), qty;
  price.m_bDecimal = TRUE;
  price.m_nDecDigits = 4;
  ASSERT_TRUE(price.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 5, 135, 27), &host, 100));
  ASSERT_TRUE(qty.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(140, 5, 270, 27), &host, 101));
  qty.LimitText(3);
  struct Step {
    CNumEdit* edit;
    const char* before;
    const char* pasted;
    bool shiftInsert;
    const char* after;
  } steps[] = {
      {&price, "0.1", "0.23456", false, "0.1"}, {&price, "0.1", "0.2345", false, "0.2345"},
      {&price, "0.1", "-0.5", true, "0.1"},     {&price, "0.1", "0.5", true, "0.5"},
      {&qty, "1", "1.5", false, "1"},           {&qty, "1", "1000", false, "1"},
      {&qty, "1", "12", true, "12"},
      // A number copied with blanks or a line end around it goes in as that number; inside it they refuse it.
      {&qty, "1", "100\r\n", false, "100"},   {&price, "0.1", " 9.80 ", true, "9.80"},
      {&price, "0.1", "\t0.25\n", false, "0.25"}, {&qty, "1", "1 00", false, "1"},
      {&qty, "1", " 1.5 ", true, "1"},          {&qty, "1", " \r\n", false, "1"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(std::string(st.pasted) + (st.shiftInsert ? " by Shift+Insert" : " by WM_PASTE"));
    st.edit->SetWindowText(st.before);
    st.edit->SetFocus();
    st.edit->SetSel(0, -1);
    ASSERT_TRUE(PutOnClipboard(host.m_hWnd, st.pasted));
    const int refusals = st.edit->Refusals();
    if (st.shiftInsert) {
      BYTE keys[256];
      ::GetKeyboardState(keys);
      const BYTE shift = keys[VK_SHIFT];
      keys[VK_SHIFT] = 0x80;
      ::SetKeyboardState(keys);
      st.edit->SendMessage(WM_KEYDOWN, VK_INSERT, 1);
      keys[VK_SHIFT] = shift;
      ::SetKeyboardState(keys);
    } else {
      st.edit->SendMessage(WM_PASTE);
    }
    EXPECT_STREQ(st.after, (LPCSTR)TextOf(st.edit->m_hWnd));
    EXPECT_EQ(refusals + (std::string(st.after) == st.before ? 1 : 0), st.edit->Refusals());
  }
  // Typed, the sign of "-0.5" is refused and signalled, not silently left out.
  price.SetWindowText("");
  price.SetFocus();
  const int refusals = price.Refusals();
  TypeText(price.m_hWnd, "-0.5");
  ASSERT_TRUE(PumpUntil([&] { return TextOf(price.m_hWnd) == "0.5"; }, 3000)) << (LPCSTR)TextOf(price.m_hWnd);
  EXPECT_EQ(refusals + 1, price.Refusals());
  // Ctrl+V arrives as its control character: it pastes through the same check (here "1" at the caret), and the
  // digit typed after it is handled after it.
  ASSERT_TRUE(PutOnClipboard(host.m_hWnd, "1"));
  TypeText(price.m_hWnd, "\x16" "2");
  ASSERT_TRUE(PumpUntil([&] { return TextOf(price.m_hWnd) == "0.512"; }, 3000)) << (LPCSTR)TextOf(price.m_hWnd);
  EXPECT_EQ(refusals + 1, price.Refusals());
  host.DestroyWindow();
}

// The keys a trader pastes with, pressed for real (Ctrl+V, Shift+Insert) beside the context menu's WM_PASTE: each
// paste goes in whole or leaves the text as it was with the beep, and the text limit never cuts a paste.
TEST_F(NumEditWindows, CtrlVShiftInsertAndTheMenuPasteAlikeWholeOrNotAtAll) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "数字编辑", WS_POPUP | WS_VISIBLE, 0, 0, 420, 140, nullptr, nullptr, nullptr));
  CNumEdit price(KR_NUMEDIT_ORDER), qty(KR_NUMEDIT_ORDER);
  price.m_bDecimal = TRUE;
  price.m_nDecDigits = 4;
  ASSERT_TRUE(price.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 5, 135, 27), &host, 100));
  ASSERT_TRUE(qty.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(140, 5, 270, 27), &host, 101));
  price.LimitText(8);
  qty.LimitText(3);
  ASSERT_TRUE(BringToForeground(host.m_hWnd));
  enum Way { kCtrlV, kShiftInsert, kMenu };
  const char* const wayNames[] = {"Ctrl+V", "Shift+Insert", "WM_PASTE"};
  struct Case {
    CNumEdit* edit;
    const char* pasted;
    const char* after;  // the text after the paste over the whole text "7"
  } cases[] = {
      {&price, "0.23456", "7"},   {&price, "0.2345", "0.2345"}, {&price, "-1", "7"},
      {&price, "123456789", "7"},  // longer than the price's 8 characters: refused, not cut
      {&qty, "1.5", "7"},         {&qty, "1,000", "7"},         {&qty, "-1", "7"},
      {&qty, "1000", "7"},  // past the 3-character limit: refused, not cut to 100
      {&qty, "999", "999"},
  };
  for (int way = kCtrlV; way <= kMenu; ++way)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.pasted) + " by " + wayNames[way]);
      c.edit->SetWindowText("7");
      c.edit->SetFocus();
      c.edit->SetSel(0, -1);
      ASSERT_TRUE(PutOnClipboard(host.m_hWnd, c.pasted));
      const int refusals = c.edit->Refusals();
      if (way == kCtrlV) ASSERT_TRUE(SendKeyChord(MOD_CONTROL, 'V'));
      if (way == kShiftInsert) ASSERT_TRUE(SendKeyChord(MOD_SHIFT, VK_INSERT));
      if (way == kMenu) c.edit->SendMessage(WM_PASTE);
      const bool taken = std::string(c.after) != "7";
      EXPECT_TRUE(PumpUntil([&] { return taken ? TextOf(c.edit->m_hWnd) == c.after : c.edit->Refusals() > refusals; },
                            5000))
          << (LPCSTR)TextOf(c.edit->m_hWnd) << " refusals " << c.edit->Refusals() - refusals;
      EXPECT_STREQ(c.after, (LPCSTR)TextOf(c.edit->m_hWnd));
      EXPECT_EQ(refusals + (taken ? 0 : 1), c.edit->Refusals());
    }
  host.DestroyWindow();
}

TEST_F(NumEditWindows, EachSetTypesAndTidiesItsWay) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "数字编辑", WS_POPUP | WS_VISIBLE, 0, 0, 420, 140, nullptr, nullptr, nullptr));
  CNumEdit edits[3] = {CNumEdit(KR_NUMEDIT_SHELL), CNumEdit(KR_NUMEDIT_ORDER), CNumEdit(KR_NUMEDIT_LADDER)};
  EXPECT_FALSE(edits[0].m_bNegative);
  EXPECT_TRUE(edits[2].m_bNegative) << "the ladder's set allows a minus sign by default";
  for (int i = 0; i < 3; ++i) {
    edits[i].m_bDecimal = TRUE;
    ASSERT_TRUE(
        edits[i].Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5 + i * 135, 5, 135 + i * 135, 27), &host, 100 + i));
  }
  CEdit other;
  ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 100, 150, 122), &host, 110));
  ASSERT_TRUE(PutOnClipboard(host.m_hWnd, "x"));  // the Ctrl+V typed below pastes a text every set refuses

  struct Step {
    const char* typed;
    const char* text[3];  // after typing
    const char* tidy[3];  // after the focus left
  } steps[] = {
      {"00.50\x16x", {"00.50", "00.50", "0.50"}, {"0.5", "0.50", "0.50"}},
      {".5-", {".5", ".5", "5"}, {"0.5", "0.5", "5"}},
      {"-12.3456", {"12.345", "12.345", "-12.345"}, {"12.345", "12.345", "-12.345"}},
  };
  for (const Step& st : steps) {
    for (int i = 0; i < 3; ++i) {
      edits[i].SetWindowText("");
      edits[i].SetFocus();
      TypeText(edits[i].m_hWnd, st.typed);
      EXPECT_TRUE(PumpUntil([&] { return TextOf(edits[i].m_hWnd) == st.text[i]; }, 3000))
          << st.typed << " set " << i << ": " << (LPCSTR)TextOf(edits[i].m_hWnd);
      other.SetFocus();
      EXPECT_STREQ((LPCSTR)TextOf(edits[i].m_hWnd), st.tidy[i]) << st.typed << " set " << i;
    }
  }

  // Grouping in integer mode, for the shell's and the order boxes' sets alike.
  for (int i = 0; i < 2; ++i) {
    edits[i].m_bDecimal = FALSE;
    edits[i].m_bGrouping = TRUE;
    edits[i].SetWindowText("0001234567");
    edits[i].SetFocus();
    other.SetFocus();
    EXPECT_STREQ((LPCSTR)TextOf(edits[i].m_hWnd), "1,234,567") << "set " << i;
    edits[i].SetWindowText("1,234,5");
    edits[i].SetFocus();
    other.SetFocus();
    EXPECT_STREQ((LPCSTR)TextOf(edits[i].m_hWnd), "12,345") << "set " << i;
  }
  host.DestroyWindow();
}

}  // namespace
