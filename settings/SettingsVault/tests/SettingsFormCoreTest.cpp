// The settings pages' pure rules: key names, capture per kind, the numeric edit, the risk and order
// page mappings, number fields and the common-contract check.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "KrSettingsForm.h"
#include "KrTradeSetCore.h"

namespace {

KR_struShortCutHotKeyTrd HotRow(int action, int key, const char* name, int modifier = 0) {
  KR_struShortCutHotKeyTrd r = {};
  r.action = action;
  r.key = key;
  // Copies one byte less than the field holds; the zeroed record supplies the terminator even for
  // a name that is cut.
  strncpy(r.keyName, name, sizeof r.keyName - 1);
  r.modifier = modifier;
  return r;
}

KrKeyMods Mods(bool shift, bool ctrl, bool alt) {
  KrKeyMods m;
  m.shift = shift;
  m.ctrl = ctrl;
  m.alt = alt;
  return m;
}

}  // namespace

// Looks up each code in the three name tables side by side, since they disagree on purpose: 56 is
// "*" on the ladder but "8" for hot keys, and 187 is "+" against "=". The rapid table names digits
// and function keys here and gives an empty text for the rest.
TEST(SettingsKeyNames, TablesPerCode) {
  struct Case {
    int vk;
    const char* ladder;
    const char* hot;
    const char* rapid;
  } cases[] = {
      {13, "回车键", "回车键", ""}, {33, "PGUP", "PGUP", ""},
      {34, "PGDN", "PGDN", ""},     {35, "END键", "END键", ""},
      {36, "HOME键", "HOME键", ""}, {37, "←", "←", ""},
      {40, "↓", "↓", ""},           {45, "Insert键", "Insert键", ""},
      {46, "Del键", "Del键", ""},   {56, "*", "8", "8"},
      {106, "*", "*", ""},          {107, "+", "+", ""},
      {187, "+", "=", ""},          {109, "-", "-", ""},
      {189, "-", "-", ""},          {111, "/", "/", ""},
      {191, "/", "/", ""},          {112, "F1", "F1", "F1"},
      {123, "F12", "F12", "F12"},   {67, "C", "C", ""},
      {48, "0", "0", "0"},          {96, "`", "0", "0"},
      {105, "i", "9", "9"},         {220, "\xDC", "\\", ""},
  };
  // The code is streamed into each check because a failure in the loop would otherwise not say
  // which row it came from.
  for (const Case& c : cases) {
    EXPECT_EQ(KrLadderKeyName(c.vk), c.ladder) << c.vk;
    EXPECT_EQ(KrHotKeyName(c.vk), c.hot) << c.vk;
    EXPECT_EQ(KrRapidKeyName(c.vk), c.rapid) << c.vk;
  }
  EXPECT_STREQ(KrActionName(7), "撤销全部");
  EXPECT_STREQ(KrActionName(18), "切换到可撤单区");
  // A number without a name must give an empty string, not null; EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(KrActionName(14), "");
  EXPECT_STREQ(KrRapidKindName(12), "融劵卖出");
  EXPECT_STREQ(KrRapidKindName(3), "");
}

// Covers which codes a page accepts, how main-keyboard codes fold onto the keypad ones, and which
// modifier wins when several are held.
TEST(SettingsKeyNames, SetsNormalisationAndModifiers) {
  for (int vk : {33, 34, 37, 40, 45, 46, 56, 65, 90, 106, 107, 109, 111, 123, 187, 189, 191})
    EXPECT_TRUE(KrInLadderSet(vk)) << vk;
  // Having a name is not enough to be accepted: 35 and 36 are named by the ladder table in the
  // test above, yet stand outside its set.
  for (int vk : {13, 35, 36, 48, 57, 96, 105, 108, 110, 220, 8, 27}) EXPECT_FALSE(KrInLadderSet(vk)) << vk;
  // Digits of both key blocks (48 to 57, 96 to 105) belong to this set, unlike the ladder's.
  for (int vk : {33, 36, 40, 48, 57, 96, 105, 107, 220, 187}) EXPECT_TRUE(KrInHotKeySet(vk)) << vk;
  for (int vk : {13, 8, 27, 108, 110, 186, 32}) EXPECT_FALSE(KrInHotKeySet(vk)) << vk;
  // Pairs of input and result. The main-keyboard plus 187 becomes keypad 107, while 65 and 107 map
  // to themselves.
  const int norm[][2] = {{187, 107}, {189, 109}, {191, 111}, {56, 106}, {65, 65}, {107, 107}};
  for (auto& n : norm) EXPECT_EQ(KrNormaliseKey(n[0]), n[1]);
  // One modifier at most is reported: Alt beats the others, and Shift beats Ctrl.
  struct {
    KrKeyMods m;
    const char* prefix;
    int code;
  } mods[] = {{Mods(false, false, false), "", 0},
              {Mods(true, false, false), "Shift+", 16},
              {Mods(false, true, false), "Ctrl+", 17},
              {Mods(true, true, true), "Alt+", 18},
              {Mods(true, true, false), "Shift+", 16}};
  for (auto& m : mods) {
    // A value the function never returns here, so the first row proves that it writes 0 when no
    // modifier is held.
    int code = -5;
    EXPECT_STREQ(KrModifierPrefix(m.m, &code), m.prefix);
    EXPECT_EQ(code, m.code);
  }
}

// Runs the ladder capture against the default bindings, so the rows below depend on FillDefaults:
// row 0 is buy on F1 and row 7 is cancel-all on C.
TEST(SettingsCapture, LadderRow) {
  CKR_TradeSetTable t;
  t.FillDefaults("C:\\q");
  // Copies the records between the first and first + Count; spare slots of an entry are not part
  // of its list.
  std::vector<KR_struShortCut> rows((const KR_struShortCut*)t.Records(KR_TS_SHORTCUT),
                                    (const KR_struShortCut*)t.Records(KR_TS_SHORTCUT) + t.Count(KR_TS_SHORTCUT));
  ASSERT_GE(rows.size(), 8u);
  // Taken from the defaults instead of written as 112, so the duplicate cases hold if the default
  // buy key changes.
  int buyKey = rows[0].key;
  ASSERT_GT(buyKey, 0);
  // row is the row being edited, which decides about duplicates: the buy key is refused on row 1
  // but stored again on row 0. Main-keyboard + and * need Shift, and Backspace stores -1 with the
  // name "关闭". A keypad digit gives the tip in open and closed cells alike, a main-keyboard digit
  // just in an open one.
  struct Case {
    int vk;
    bool open, shift;
    int row;
    KrCaptureOutcome out;
    int key;
    const char* name;
    const char* tipTitle;
  } cases[] = {
      {67, true, false, 7, KR_CAPTURE_STORE, 67, "C", ""},
      {187, true, true, 7, KR_CAPTURE_STORE, 107, "+", ""},
      {187, true, false, 7, KR_CAPTURE_IGNORE, 0, "", ""},
      {56, true, true, 7, KR_CAPTURE_STORE, 106, "*", ""},
      {56, true, false, 7, KR_CAPTURE_IGNORE, 0, "", ""},
      {189, true, false, 7, KR_CAPTURE_STORE, 109, "-", ""},
      {8, true, false, 7, KR_CAPTURE_STORE, -1, "关闭", ""},
      {buyKey, true, false, 1, KR_CAPTURE_TIP, 0, "", "下单热键"},
      {buyKey, true, false, 0, KR_CAPTURE_STORE, KrNormaliseKey(buyKey), nullptr, ""},
      {97, false, false, 1, KR_CAPTURE_TIP, 0, "", "热键交易"},
      {97, true, false, 1, KR_CAPTURE_TIP, 0, "", "热键交易"},
      {49, true, false, 1, KR_CAPTURE_TIP, 0, "", "热键交易"},
      {49, false, false, 1, KR_CAPTURE_DEFAULT, 0, "", ""},
      {13, true, false, 1, KR_CAPTURE_IGNORE, 0, "", ""},
      {67, false, false, 1, KR_CAPTURE_DEFAULT, 0, "", ""},
  };
  for (const Case& c : cases) {
    KrCapture r = KrCaptureLadder(c.vk, c.open, c.shift, c.row, rows.data(), (int)rows.size());
    EXPECT_EQ(r.outcome, c.out) << c.vk << " row " << c.row;
    // Key and name carry a meaning for a stored key alone, so the other outcomes skip them. A null
    // name in the table means the name is not compared.
    if (c.out == KR_CAPTURE_STORE) {
      EXPECT_EQ(r.key, c.key) << c.vk;
      if (c.name) EXPECT_EQ(r.name, c.name) << c.vk;
    }
    EXPECT_STREQ(r.tipTitle, c.tipTitle) << c.vk;
  }
  EXPECT_STREQ(KrCaptureLadder(buyKey, true, false, 1, rows.data(), (int)rows.size()).tipText, "快捷键不能重复设置");
  // A record count of 0 shows that the digit refusal doesn't depend on the existing bindings.
  EXPECT_STREQ(KrCaptureLadder(97, false, false, 1, rows.data(), 0).tipText, "快捷键不能单独为数字");
}

// Sends each key to the action list and to the code list and expects the same verdict from both.
// Row 1, bound to F2, is the one being edited.
TEST(SettingsCapture, ActionRowAndCodeList) {
  std::vector<KR_struShortCutHotKeyTrd> rows = {HotRow(0, 112, "F1"), HotRow(1, 113, "F2"), HotRow(14, 107, "+"),
                                                HotRow(15, 109, "-")};
  // The modifier is part of the binding: Ctrl+F1 is stored although row 0 has F1, and keypad 5 is
  // refused alone but stored as "Alt+5". Shift+8 becomes "*" with modifier 16 and no "Shift+" in
  // its name, as Shift only selects the character there.
  struct Case {
    int vk;
    KrKeyMods mods;
    KrCaptureOutcome out;
    int key;
    const char* name;
    int modifier;
    const char* tip;
  } cases[] = {
      {90, Mods(false, false, true), KR_CAPTURE_STORE, 90, "Alt+Z", 18, ""},
      {53, Mods(false, true, false), KR_CAPTURE_IGNORE, 0, "", 0, ""},
      {189, Mods(true, false, false), KR_CAPTURE_IGNORE, 0, "", 0, ""},
      {56, Mods(true, false, false), KR_CAPTURE_STORE, 106, "*", 16, ""},
      {187, Mods(true, false, false), KR_CAPTURE_TIP, 0, "", 0, "快捷键不能重复设置"},  // "+" is action 14's
      {187, Mods(false, false, false), KR_CAPTURE_IGNORE, 0, "", 0, ""},
      {112, Mods(false, false, false), KR_CAPTURE_TIP, 0, "", 0, "快捷键不能重复设置"},
      {113, Mods(false, false, false), KR_CAPTURE_STORE, 113, "F2", 0, ""},  // its own row
      {112, Mods(false, true, false), KR_CAPTURE_STORE, 112, "Ctrl+F1", 17, ""},
      {53, Mods(false, false, false), KR_CAPTURE_TIP, 0, "", 0, "快捷键不能单独为数字"},
      {101, Mods(false, false, false), KR_CAPTURE_TIP, 0, "", 0, "快捷键不能单独为数字"},
      {101, Mods(false, false, true), KR_CAPTURE_STORE, 101, "Alt+5", 18, ""},
      {191, Mods(false, false, false), KR_CAPTURE_STORE, 111, "/", 0, ""},
      {8, Mods(false, false, false), KR_CAPTURE_PASS, 0, "", 0, ""},
      {13, Mods(false, false, false), KR_CAPTURE_DROP, 0, "", 0, ""},
      {27, Mods(false, false, false), KR_CAPTURE_DROP, 0, "", 0, ""},
  };
  for (const Case& c : cases) {
    KrCapture r = KrCaptureAction(c.vk, c.mods, true, 1, rows.data(), (int)rows.size());
    EXPECT_EQ(r.outcome, c.out) << c.vk;
    if (c.out == KR_CAPTURE_STORE) {
      EXPECT_EQ(r.key, c.key) << c.vk;
      EXPECT_EQ(r.name, c.name) << c.vk;
      EXPECT_EQ(r.modifier, c.modifier) << c.vk;
    }
    EXPECT_STREQ(r.tipText, c.tip) << c.vk;
    // A code list's key column follows the same rules against its own records.
    std::vector<KR_struShortCutCode> codes(rows.size());
    // Names are the one field filled in these records, so the code list has to find its duplicates
    // by name.
    for (size_t i = 0; i < rows.size(); ++i) memcpy(codes[i].keyName, rows[i].keyName, sizeof codes[i].keyName);
    KrCapture k = KrCaptureCode(c.vk, c.mods, true, 1, 1, codes.data(), (int)codes.size());
    EXPECT_EQ(k.outcome, c.out) << "code " << c.vk;
    EXPECT_EQ(k.name, r.name) << "code " << c.vk;
  }
  // Closed cells: digits and backspace are typed, the rest dropped; the code column types all.
  EXPECT_EQ(KrCaptureAction(65, KrKeyMods(), false, 0, rows.data(), 4).outcome, KR_CAPTURE_DROP);
  // A digit is let through to the closed cell, so that a number can be typed into it.
  EXPECT_EQ(KrCaptureAction(50, KrKeyMods(), false, 0, rows.data(), 4).outcome, KR_CAPTURE_PASS);
  // Null records with a count of 0 are fine here.
  EXPECT_EQ(KrCaptureCode(65, KrKeyMods(), true, 0, 0, nullptr, 0).outcome, KR_CAPTURE_PASS);
}

// Row and column together choose the action: row 0 gives 14 and 15 for columns 2 and 3, row 1
// gives 16 and 17. Column 1 holds the step and takes digits. Unlike the other lists, this one
// stores the code as pressed: 187 stays 187 and is not folded to 107.
TEST(SettingsCapture, FineTuneList) {
  struct Case {
    int vk;
    bool shift;
    int row, col;
    KrCaptureOutcome out;
    int key;
    const char* name;
    int action;
    const char* tip;
  } cases[] = {
      {187, true, 0, 2, KR_CAPTURE_STORE, 187, "+", 14, ""},
      {187, false, 0, 2, KR_CAPTURE_IGNORE, 0, "", 0, ""},
      {189, false, 0, 3, KR_CAPTURE_STORE, 189, "-", 15, ""},
      {33, false, 1, 2, KR_CAPTURE_STORE, 33, "PGUP", 16, ""},
      {34, false, 1, 3, KR_CAPTURE_STORE, 34, "PGDN", 17, ""},
      {53, false, 1, 3, KR_CAPTURE_TIP, 0, "", 0, "快捷键不能单独为数字"},
      {53, false, 1, 1, KR_CAPTURE_PASS, 0, "", 0, ""},
      {101, false, 0, 1, KR_CAPTURE_PASS, 0, "", 0, ""},
      {65, false, 0, 1, KR_CAPTURE_TIP, 0, "", 0, "设置的值只能为数字"},
      {187, false, 0, 1, KR_CAPTURE_TIP, 0, "", 0, "设置的值只能为数字"},  // the step column is judged first
      {13, false, 0, 2, KR_CAPTURE_DROP, 0, "", 0, ""},
  };
  for (const Case& c : cases) {
    // Reset for each case, so an action left by the previous case can't satisfy the check.
    int action = 0;
    KrCapture r = KrCaptureFineTune(c.vk, c.shift, true, c.row, c.col, &action);
    EXPECT_EQ(r.outcome, c.out) << c.vk << "," << c.col;
    if (c.out == KR_CAPTURE_STORE) {
      EXPECT_EQ(r.key, c.key);
      EXPECT_EQ(r.name, c.name);
      EXPECT_EQ(action, c.action);
    }
    EXPECT_STREQ(r.tipText, c.tip);
  }
}

// Works on a copy of the default rapid keys F1 to F6 and changes it on the way, so the later
// checks depend on the rows written before them.
TEST(SettingsCapture, RapidRow) {
  CKR_TradeSetTable t;
  t.FillDefaults("C:\\q");
  std::vector<KR_struQXShortKey> rows(
      (const KR_struQXShortKey*)t.Records(KR_TS_QXSHORTKEY),
      (const KR_struQXShortKey*)t.Records(KR_TS_QXSHORTKEY) + t.Count(KR_TS_QXSHORTKEY));
  // Six is the count, not the eight slots, and the calls below pass it as a fixed number.
  ASSERT_EQ(rows.size(), 6u);
  KrCapture f7 = KrCaptureRapid(118, true, 2, rows.data(), 6);
  EXPECT_EQ(f7.outcome, KR_CAPTURE_STORE);
  EXPECT_EQ(f7.key, 118);
  EXPECT_EQ(f7.name, "F7");
  EXPECT_STREQ(KrCaptureRapid(53, true, 2, rows.data(), 6).tipText, "快捷键不能单独为数字");
  EXPECT_STREQ(KrCaptureRapid(112, true, 2, rows.data(), 6).tipText, "快捷键不能重复设置");  // row 0 has F1
  // Row 0 holds F1 itself, so binding it again there is no duplicate.
  EXPECT_EQ(KrCaptureRapid(112, true, 0, rows.data(), 6).outcome, KR_CAPTURE_STORE);
  // A letter binds with an empty name; a second letter elsewhere is no duplicate, the same letter is.
  KrCapture a = KrCaptureRapid(65, true, 2, rows.data(), 6);
  ASSERT_EQ(a.outcome, KR_CAPTURE_STORE);
  EXPECT_EQ(a.name, "");
  // Puts the captured letter into row 2 with an empty name. Were rows compared by name, every
  // further letter would clash with it; 66 passing and 65 failing shows that the key code decides.
  rows[2].key = a.key;
  memset(rows[2].keyName, 0, sizeof rows[2].keyName);
  EXPECT_EQ(KrCaptureRapid(66, true, 3, rows.data(), 6).outcome, KR_CAPTURE_STORE);
  EXPECT_STREQ(KrCaptureRapid(65, true, 3, rows.data(), 6).tipText, "快捷键不能重复设置");
  // Normalised: the main-keyboard minus is a duplicate of the keypad minus.
  rows[4].key = 109;
  EXPECT_EQ(KrCaptureRapid(189, true, 3, rows.data(), 6).outcome, KR_CAPTURE_TIP);
  EXPECT_EQ(KrCaptureRapid(13, true, 3, rows.data(), 6).outcome, KR_CAPTURE_DROP);
  EXPECT_EQ(KrCaptureRapid(8, true, 3, rows.data(), 6).outcome, KR_CAPTURE_PASS);
}

// Judges one typed character against the text, the selection and the limits, before the text
// changes.
TEST(SettingsEdit, CharacterRule) {
  KrEditLimits off;  // limited 0
  // The values are the limit switch, the integer digits and the decimals: seven allows 7 digits
  // and no fraction, two allows 4 digits and 2 decimals.
  KrEditLimits seven{1, 7, 0};
  KrEditLimits two{1, 4, 2};
  // s and e bound the selection as [s, e), and equal values are a bare caret. A leading 0 is
  // refused without limits but accepted with them. An eighth digit under seven brings the tip,
  // while a character too many under two is refused silently.
  struct Case {
    const char* text;
    int s, e;
    char ch;
    KrEditLimits lim;
    KrEditVerdict v;
  } cases[] = {
      {"", 0, 0, '0', off, KR_EDIT_REFUSE},
      {"1", 1, 1, '0', off, KR_EDIT_ACCEPT},
      {"", 0, 0, '5', off, KR_EDIT_ACCEPT},
      {"12345678", 8, 8, '9', off, KR_EDIT_ACCEPT},
      {"1", 1, 1, '.', off, KR_EDIT_REFUSE},
      {"1", 1, 1, 'a', off, KR_EDIT_REFUSE},
      {"1", 1, 1, '\b', off, KR_EDIT_ACCEPT},
      {"1234567", 7, 7, '8', seven, KR_EDIT_REFUSE_TIP},
      {"123456", 6, 6, '7', seven, KR_EDIT_ACCEPT},
      {"", 0, 0, '0', seven, KR_EDIT_ACCEPT},
      {"5.25", 4, 4, '1', two, KR_EDIT_REFUSE},
      {"5.2", 3, 3, '1', two, KR_EDIT_ACCEPT},
      {"5", 1, 1, '.', two, KR_EDIT_ACCEPT},
      {"5.2", 3, 3, '.', two, KR_EDIT_REFUSE},
      {"1234.5", 0, 0, '1', two, KR_EDIT_REFUSE},
      {"123.5", 0, 0, '1', two, KR_EDIT_ACCEPT},
      {"1234567", 0, 7, '8', seven, KR_EDIT_ACCEPT},  // all selected: replaced
      {"5.25", 3, 4, '9', two, KR_EDIT_ACCEPT},       // "5.2" before: one decimal so far
      {"5.25", 4, 4, '9', two, KR_EDIT_REFUSE},
      {"1234.5", 5, 6, '9', two, KR_EDIT_REFUSE},  // the point stands at the integer limit
      {"12.55", 4, 5, '1', two, KR_EDIT_ACCEPT},   // "12.5" before the selection: one decimal
  };
  for (const Case& c : cases)
    EXPECT_EQ(KrEditCharRule(c.text, c.s, c.e, (unsigned char)c.ch, c.lim), c.v)
        << c.text << " [" << c.s << "," << c.e << ") " << c.ch;
  // The upper bound is as many nines as there are digits allowed.
  EXPECT_EQ(KrEditRangeTip(7), "输入的数值范围限定为[0-9999999]");
  EXPECT_EQ(KrEditRangeTip(3), "输入的数值范围限定为[0-999]");
}

// Pairs of typed text and the text left in the field: a trailing point goes, a missing leading
// zero is added, and surplus leading zeros are cut down to one. Trailing decimals stay, as in
// "0.50", and an empty field stays empty.
TEST(SettingsEdit, FocusLoss) {
  const char* cases[][2] = {{"", ""},   {"5.", "5"},      {".5", "0.5"}, {"007", "7"},      {"000", "0"},
                            {"0", "0"}, {"0.50", "0.50"}, {"10", "10"},  {"00.25", "0.25"}, {"3.", "3"}};
  for (auto& c : cases) EXPECT_EQ(KrEditFocusLoss(c[0]), c[1]) << c[0];
}

// Takes the default limits into the form, changes some of them and writes them back, then repeats
// the trip with a list that lacks most kinds.
TEST(SettingsRisk, RecordsToFieldsAndBack) {
  CKR_TradeSetTable t;
  t.FillDefaults("C:\\q");
  int n = t.Count(KR_TS_WINDCONTTRADE);
  std::vector<KR_struWindContTrade> recs((const KR_struWindContTrade*)t.Records(KR_TS_WINDCONTTRADE),
                                         (const KR_struWindContTrade*)t.Records(KR_TS_WINDCONTTRADE) + n);
  KrRiskFields f;
  KrRiskFromRecords(recs.data(), n, f);
  EXPECT_EQ(f.margin, 50000);
  EXPECT_EQ(f.perUnderlying, 5950);
  EXPECT_EQ(f.speculative, 2950);
  EXPECT_EQ(f.fund, 1000000);
  EXPECT_EQ(f.orders, 10000);
  EXPECT_EQ(f.cancels, 5000);
  EXPECT_EQ(f.single, 100);
  EXPECT_EQ(f.all, 19000);
  // Stored in hundredths of a percent: the default 500 shows as 5.
  EXPECT_DOUBLE_EQ(f.call, 5);
  EXPECT_DOUBLE_EQ(f.put, 5);
  EXPECT_EQ(f.days, 5);
  // A sum of 0 covers the eight switches at once, since the defaults leave each limit disabled.
  EXPECT_EQ(f.marginOn + f.positionOn + f.fundOn + f.ordersOn + f.cancelsOn + f.singleOn + f.allOn + f.otmOn, 0);

  // The shared switch: one tick sets kinds 1 and 2; thresholds as the nearest integer of x100.
  f.positionOn = 1;
  // In doubles 0.29 * 100 falls just short of 29, so cutting off the fraction would store 28.
  // Rounding gives the 29 expected below.
  f.call = 0.29;
  f.put = 3.5;
  // Larger than 32 bits can hold, which catches a narrowing on the way to the record.
  f.margin = 6000000000LL;
  f.days = 7;
  KrRiskToRecords(f, recs.data(), n);
  int seen = 0;
  for (const KR_struWindContTrade& r : recs) {
    switch (r.kind) {
      case KR_RISK_SIDE_POSITION:
      case KR_RISK_SPECULATIVE:
        EXPECT_EQ((int64_t)r.enabled, 1);
        ++seen;
        break;
      case KR_RISK_DEEP_OUT_OF_MONEY:
        EXPECT_EQ((int64_t)r.value1, 29);
        EXPECT_EQ((int64_t)r.value2, 350);
        ++seen;
        break;
      case KR_RISK_MARGIN_FLOOR:
        EXPECT_EQ((int64_t)r.value1, 6000000000LL);
        EXPECT_EQ((int64_t)r.enabled, 0);
        ++seen;
        break;
      case KR_RISK_NEAR_EXPIRY:
        EXPECT_EQ((int64_t)r.value1, 7);
        ++seen;
        break;
      default:
        break;
    }
  }
  // Two kinds from the shared switch plus three others. Without this count, a record missing from
  // the list would skip its checks unnoticed.
  EXPECT_EQ(seen, 5);

  // Later record wins the shared switch; a missing kind leaves its field and writes nothing.
  KR_struWindContTrade two[2] = {};
  two[0].kind = KR_RISK_SIDE_POSITION;
  two[0].enabled = 1;
  two[0].value1 = 10;
  two[1].kind = KR_RISK_SPECULATIVE;
  two[1].enabled = 0;
  two[1].value1 = 20;
  KrRiskFields g;
  KrRiskFromRecords(two, 2, g);
  EXPECT_EQ(g.positionOn, 0);
  // Neither record is of the expiry kind, so the field keeps its initial 0; the 9 set next has no
  // record to go to.
  EXPECT_EQ(g.days, 0);
  g.days = 9;
  KrRiskToRecords(g, two, 2);
  EXPECT_EQ((int64_t)two[0].value1, 10);
  EXPECT_EQ((int64_t)two[1].value1, 20);
  EXPECT_EQ(KrPercentText(5), "5");
  EXPECT_EQ(KrPercentText(3.5), "3.5");
  EXPECT_EQ(KrPercentText(0.29), "0.29");
}

// Follows an order form from the record and back, including what is left in the record when a
// sound path is refused.
TEST(SettingsOrder, RecordAndSoundPaths) {
  // An empty path is accepted. The extension counts in any case, but needs a file name in front of
  // it: ".wav" alone fails.
  struct {
    const char* path;
    bool ok;
  } paths[] = {{"", true},      {"C:\\a\\b.wav", true}, {"X.WAV", true}, {"a.Wav", true},
               {".wav", false}, {"b.mp3", false},       {"x.wa", false}, {"wav", false}};
  for (auto& p : paths) EXPECT_EQ(KrSoundPathAccepted(p.path), p.ok) << p.path;
  EXPECT_STREQ(kKrSoundTipText, "音频文件格式不对，只支持wav的音频文件!");

  KR_struDefaultParam r = {};
  r.condBuyPriceKind = 1;
  r.condBuyPriceIndex = 6;
  r.quickAmount[2] = 30;
  r.maxOrderAmount = 50;
  strcpy(r.soundFillFile, "C:\\s\\fill.wav");
  KrOrderForm f;
  KrOrderFormFromRecord(r, f);
  EXPECT_EQ(f.buyMode, 1);
  EXPECT_EQ(f.buyChoice, 6);
  EXPECT_EQ(f.quick[2], "30");
  EXPECT_EQ(f.maxAmount, "50");
  EXPECT_EQ(f.soundPath[2], "C:\\s\\fill.wav");

  f.quick[0] = "7";
  f.closeCoveredFirst = 1;
  f.soundPath[0] = "C:\\s\\ok.mp3";
  // Starts as a copy of the source record, so the checks can tell fields that were written from
  // those the refusal left alone.
  KR_struDefaultParam out = r;
  EXPECT_FALSE(KrOrderFormToRecord(f, out));
  EXPECT_EQ(out.quickAmount[0], 7);     // written before the check
  EXPECT_EQ(out.closeCoveredFirst, 0);  // not written after a refused path
  EXPECT_STREQ(out.soundAcceptFile, "");

  // Gives the reason without writing a record, so a caller can ask before converting and avoid the
  // half-written result seen above.
  EXPECT_STREQ(KrOrderFormRefusal(f), kKrSoundTipText);

  // A path longer than its field is refused whole, never cut to a path of another file; 259 characters fit.
  struct {
    size_t length;
    const char* refusal;
  } lengths[] = {{259, nullptr}, {260, kKrSoundLongTipText}, {300, kKrSoundLongTipText}};
  for (auto& c : lengths) {
    SCOPED_TRACE(c.length);
    // The 7 characters taken off are "C:\" and ".wav": for 259 that leaves 252 letters. The
    // extension is valid, so length alone decides.
    f.soundPath[0] = "C:\\" + std::string(c.length - 7, 'a') + ".wav";
    ASSERT_EQ(f.soundPath[0].size(), c.length);
    EXPECT_EQ(KrSoundPathFits(f.soundPath[0].c_str()), c.refusal == nullptr);
    // Compares pointers: null means accepted, otherwise the result must be the very constant and
    // not an equal text.
    EXPECT_EQ(KrOrderFormRefusal(f), c.refusal);
    // A fresh copy for each length, so a path stored in the first round can't show up in the
    // refused ones.
    KR_struDefaultParam kept = r;
    EXPECT_EQ(KrOrderFormToRecord(f, kept), c.refusal == nullptr);
    EXPECT_EQ(kept.closeCoveredFirst, c.refusal ? 0 : 1);
    EXPECT_EQ(std::string(kept.soundAcceptFile), c.refusal ? std::string() : f.soundPath[0]);
  }
  EXPECT_STREQ(kKrSoundLongTipText, "音频文件路径过长，最多259个字符!");
}

// Text is read as a floating number and cut towards zero: "-3.9" gives -3 and "1e3" gives 1000.
// Reading stops at the first character that doesn't fit, so "12x" is 12, and values out of range
// stop at the bound.
TEST(SettingsNumbers, Fields) {
  struct {
    const char* text;
    int v;
  } cases[] = {{"2.5", 2},          {"abc", 0},   {"", 0},       {"-3.9", -3},
               {"12x", 12},          {"99999999999", 2147483647},  {"1e3", 1000},
               {"inf", 0},           {"nan", 0}};
  for (auto& c : cases) EXPECT_EQ(KrParseIntField(c.text), c.v) << c.text;
  // Digits past what a double holds (a pasted run of nines) read as the bound of their sign, never as 0.
  const std::string nines(400, '9');
  EXPECT_EQ(KrParseIntField(nines.c_str()), 2147483647);
  // The lowest int is written as a difference because 2147483648 itself doesn't fit an int.
  EXPECT_EQ(KrParseIntField(("-" + nines).c_str()), (int)-2147483647 - 1);
  EXPECT_EQ(KrParseInt64Field(nines.c_str()), INT64_MAX);
  EXPECT_EQ(KrParseInt64Field("6000000000"), 6000000000LL);
  // The limits a count field names.
  EXPECT_EQ(KrDigitsLimit(7), 9999999);
  EXPECT_EQ(KrDigitsLimit(3), 999);
  EXPECT_EQ(KrCountLimitTip("最大单笔委托数量张数", 7), "最大单笔委托数量张数不能超过9999999");
  EXPECT_DOUBLE_EQ(KrParseDoubleField("3.25"), 3.25);
}

// Checks a code list against the known contracts. The calls share recs, so the second one starts
// from the rows that the first has already emptied.
TEST(SettingsCodes, CommonContractCheck) {
  KR_struShortCutCode recs[4] = {};
  strcpy(recs[0].keyName, "F8");
  strcpy(recs[1].keyName, "F9");
  strcpy(recs[3].keyName, "F10");
  std::string codes[4] = {"10000001", "99999999", "10000002", "10000003"};
  std::set<std::string> known = {"10000001", "10000003"};
  // Left unset on purpose of the call: the function has to write each element, false ones
  // included, for the checks below to hold.
  bool cleared[4];
  EXPECT_FALSE(KrCheckCommonCodes(recs, 4, codes, known, true, cleared));
  // The code arrives in the record from the separate codes array; recs held only key names until
  // then.
  EXPECT_STREQ(recs[0].code, "10000001");
  EXPECT_FALSE(cleared[0]);
  EXPECT_TRUE(cleared[1]);  // unknown code
  EXPECT_STREQ(recs[1].code, "");
  EXPECT_STREQ(recs[1].keyName, "");
  EXPECT_TRUE(cleared[2]);  // a code without a key: emptied, not a failure by itself
  EXPECT_STREQ(recs[2].code, "");
  EXPECT_FALSE(cleared[3]);

  // Without the unknown row the check passes; without a server it fails.
  std::string good[4] = {"10000001", "", "", "10000003"};
  strcpy(recs[2].keyName, "");
  // Rows with neither code nor key are no failure.
  EXPECT_TRUE(KrCheckCommonCodes(recs, 4, good, known, true, cleared));
  // The same input with the server flag off, so the flag alone turns the result.
  EXPECT_FALSE(KrCheckCommonCodes(recs, 4, good, known, false, cleared));
  // An empty list passes even though no contract is known.
  EXPECT_TRUE(KrCheckCommonCodes(recs, 0, good, std::set<std::string>(), true, cleared));
}
