// The auto-monitor's dialog lists and settings, the start check, the trigger record and the watched legs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrComboMonitorRules.h"

using namespace krbuilder;

namespace monitor_rules_test {

// Texts and Codes take the two halves of a list apart, so that a failure shows whether the wording
// or the code is wrong. Both keep the list's order, which the tests compare as well.
std::vector<std::string> Texts(const std::vector<MonitorListItem>& v) {
  std::vector<std::string> out;
  for (const MonitorListItem& i : v) out.push_back(i.text);
  return out;
}
std::vector<int> Codes(const std::vector<MonitorListItem>& v) {
  std::vector<int> out;
  for (const MonitorListItem& i : v) out.push_back(i.code);
  return out;
}

TEST(ComboMonitorRules, DialogListsAndTheirCodes) {
  struct Mode {
    int legs, mode;
    std::vector<std::string> texts;
    std::vector<int> codes;
  };
  // The mode follows from the number of legs: 1 gives mode 0, 2 gives mode 1, and 3 and 6 both
  // give mode 2. The mode then decides which indicators are offered.
  const Mode modes[] = {{1, 0, {"内在价值"}, {0}},
                        {2, 1, {"标的现价", "价差"}, {1, 2}},
                        {3, 2, {"标的现价"}, {1}},
                        {6, 2, {"标的现价"}, {1}}};
  for (const Mode& m : modes) {
    EXPECT_EQ(m.mode, MonitorModeOf(m.legs)) << m.legs;
    EXPECT_EQ(m.texts, Texts(MonitorIndicators(m.mode))) << m.legs;
    EXPECT_EQ(m.codes, Codes(MonitorIndicators(m.mode))) << m.legs;
  }
  // Two of the signs are written as raw bytes. The same byte pairs have to appear in the sign
  // field of the trigger record, checked further down.
  EXPECT_EQ((std::vector<std::string>{">", "\xA1\xDD", "=", "\xA1\xDC", "<"}), Texts(MonitorCompares()));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), Codes(MonitorCompares()));
  EXPECT_EQ((std::vector<std::string>{"涨停价", "卖5", "卖4", "卖3", "卖2", "卖1", "最新价", "买1", "买2", "买3", "买4",
                                      "买5", "跌停价"}),
            Texts(MonitorPriceChoices()));
  // The codes don't follow the list positions, so a selected index must be translated through the
  // list. "最新价" stands at index 6 with code 2, and "跌停价" stands last with code 1.
  // GetMonitorOrderPrice takes its basis in this same numbering.
  EXPECT_EQ((std::vector<int>{0, 3, 4, 5, 6, 7, 2, 8, 9, 10, 11, 12, 1}), Codes(MonitorPriceChoices()));
  EXPECT_EQ((std::vector<std::string>{"上浮20单位", "上浮10单位", "上浮5单位", "上浮2单位", "上浮1单位", "不浮动",
                                      "下浮1单位", "下浮2单位", "下浮5单位", "下浮10单位", "下浮20单位"}),
            Texts(MonitorOffsets()));
  // An offset code is a step number, not a count of units: 5 stands for 20 units and 3 for 5
  // units. GetPriceOffsetTicks does the translation.
  EXPECT_EQ((std::vector<int>{5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5}), Codes(MonitorOffsets()));

  // Each opening resets the lists' settings to "=", "最新价", "不浮动" and the mode's first indicator; the
  // threshold stays until the next 确定.
  AutoMonitorSettings s;
  // Each setting starts away from its reset value, so a setting that the reset forgets would be
  // noticed.
  s.MonitorCompare = 5, s.TriggerPriceChoice = 12, s.TriggerPriceOffset = -5, s.MonitorIndicator = 2;
  s.MonitorThreshold = 2.5;
  ResetMonitorSettings(s, 1);
  EXPECT_EQ(3, s.MonitorCompare);
  EXPECT_EQ(2, s.TriggerPriceChoice);
  EXPECT_EQ(0, s.TriggerPriceOffset);
  EXPECT_EQ(1, s.MonitorIndicator);
  EXPECT_EQ(2.5, s.MonitorThreshold);
  ResetMonitorSettings(s, 0);
  EXPECT_EQ(0, s.MonitorIndicator);
}

// For the compare codes 1, 4 and 5 the result is 0.0000001 above the typed number, so "-0.1"
// becomes -0.0999999. For code 3, "=", the number is kept as typed. Empty, blank or partly numeric
// texts are refused, and the output is checked only after success.
TEST(ComboMonitorRules, ThresholdOfTheTypedText) {
  struct Case {
    const char* text;
    int compare;
    bool ok;
    double value;
  };
  const Case cases[] = {{"", 1, false, 0},         {"  ", 3, false, 0},         {"-", 1, false, 0},
                        {"2.5x", 1, false, 0},     {"2.5", 1, true, 2.5000001}, {"2.5", 3, true, 2.5},
                        {"0.0500", 5, true, 0.0500001}, {"-0.1", 4, true, -0.0999999}};
  for (const Case& c : cases) {
    double v = -99;
    EXPECT_EQ(c.ok, MonitorThresholdOf(c.text, c.compare, &v)) << c.text;
    if (c.ok) EXPECT_DOUBLE_EQ(c.value, v) << c.text << " " << c.compare;
  }
  EXPECT_STREQ("请设定监控阀值", kThresholdEmpty);
}

TEST(ComboMonitorRules, StartCheck) {
  struct Case {
    std::vector<std::string> codes;
    std::string want;
  };
  // Two or more legs must share the first six characters of their codes, the underlying. Being
  // equal is not enough: the two identical five-character codes are refused as well. A single leg
  // passes whatever its code is, even "5".
  const Case cases[] = {
      {{}, "请选择合约进行监控"},
      {{"510050C2412M02400"}, ""},
      {{"5"}, ""},  // one leg: no same-underlying test
      {{"510050C2412M02400", "510050P2412M02500", "510050C2503M02400"}, ""},
      {{"510050C2412M02400", "510300C2412M03800"}, "不同标的品种,不支持自动监控"},
      {{"510050C2412M02400", "510050P2412M02400", "159919C2412M03800"}, "不同标的品种,不支持自动监控"},
      {{"51005", "51005"}, "不同标的品种,不支持自动监控"},
  };
  // The empty case has no last code to print, and calling back() on an empty vector is undefined.
  for (const Case& c : cases) EXPECT_EQ(c.want, MonitorStartCheck(c.codes)) << (c.codes.empty() ? "" : c.codes.back());
}

TEST(ComboMonitorRules, TriggerRecordAndWatchedLegsByteByByte) {
  struct Case {
    int compare;
    const char* sign;
  };
  // An unknown compare code such as 9 leaves the sign empty instead of picking one of the five.
  const Case cases[] = {{1, ">"}, {2, "\xA1\xDD"}, {3, "="}, {4, "\xA1\xDC"}, {5, "<"}, {9, ""}};
  for (const Case& c : cases) {
    AutoMonitorSettings s;
    s.TriggerPriceChoice = 7, s.TriggerPriceOffset = -3, s.MonitorIndicator = 2, s.MonitorCompare = c.compare;
    s.MonitorThreshold = 0.0512;
    const KR_struMonitorTrigger t = MonitorTriggerOf(s);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&t);
    int32_t i0, i4, i8;
    double th;
    std::memcpy(&i0, b + 0, 4);
    std::memcpy(&i4, b + 4, 4);
    std::memcpy(&i8, b + 8, 4);
    // The threshold is a double at byte 17, right behind the five-byte sign field that starts at
    // 12. That is no aligned address, so it is copied out before it is compared.
    std::memcpy(&th, b + 17, 8);
    EXPECT_EQ(7, i0);
    EXPECT_EQ(-3, i4);
    EXPECT_EQ(2, i8);
    EXPECT_EQ(std::string(c.sign), std::string(reinterpret_cast<const char*>(b + 12), strnlen((const char*)b + 12, 5)));
    // The sign's unused bytes up to 16 must be zero. A one-character sign leaves four of them, an
    // unknown code all five.
    for (size_t k = 12 + std::strlen(c.sign); k < 17; ++k) EXPECT_EQ(0, b[k]) << k;
    // Exact equality is meant here: the record takes the setting bit for bit, and adding the small
    // amount is left to MonitorThresholdOf.
    EXPECT_EQ(0.0512, th);
    for (size_t k = 25; k < sizeof t; ++k) EXPECT_EQ(0, b[k]) << "byte " << k;
  }
  std::vector<KR_struLegGridRow> legs(2);
  // The source rows are filled with 0xEE so that a byte copied from anywhere but the contract code
  // would show up as nonzero in the result.
  std::memset(legs.data(), 0xEE, sizeof(KR_struLegGridRow) * 2);
  std::memcpy(legs[0].szContractCode, "10000001\0", 9);
  std::memcpy(legs[1].szContractCode, "ABCDEFGHIJKLMNOP", 16);  // all 16 bytes used
  const std::vector<__KR_BasketStock> w = WatchedLegsOf(legs);
  ASSERT_EQ(2u, w.size());
  for (const __KR_BasketStock& leg : w) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&leg);
    // The code occupies bytes 32 to 47 of each watched leg, and everything around it must be zero.
    for (size_t k = 0; k < sizeof leg; ++k)
      if (k < 32 || k >= 48) EXPECT_EQ(0, b[k]) << "byte " << k;
  }
  EXPECT_EQ("10000001", std::string(w[0].szOptionCode));
  // A code that fills the field has no terminator, so it must be read with its length, here and
  // wherever the record is used.
  EXPECT_EQ("ABCDEFGHIJKLMNOP", std::string(w[1].szOptionCode, 16)) << "the whole 16-byte field";
}

}  // namespace monitor_rules_test
