// The position list's rules as tables: selection after a reload, SetHomeOrEnd, texts, the close prompt,
// the figures, the dialogs' tables and threshold rule, the monitor entry and the map's test pass.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "KrComboHoldingsCore.h"

using namespace krcombo;

// Each row reaches one way out of AfterReload. Announcing is expected only when the highlighted
// row no longer holds the remembered id or nothing was highlighted; following an id to another row
// is silent.
TEST(ComboHoldingsCore, SelectionAfterReload) {
  const int64_t ids[] = {11, 12, 13};
  // The same ids in another order: 11 moves from row 1 to row 2 and 13 from row 3 to row 1, so the
  // old row number alone gives the wrong answer.
  const int64_t reordered[] = {13, 11, 12};
  struct Case {
    const char* what;
    int oldRow;
    int64_t remembered;
    const int64_t* ids;
    int count;
    Selection want;
  } cases[] = {
      {"same id highlighted", 2, 12, ids, 3, {2, false}},
      {"rows reordered: follows the id", 2, 11, reordered, 3, {2, false}},
      {"rows reordered: moved to row 1", 3, 13, reordered, 3, {1, false}},
      {"remembered id gone: row stays, announced", 2, 99, ids, 3, {2, true}},
      {"nothing highlighted: row 1 announced", 0, -1, ids, 3, {1, true}},
      {"negative row counts as none", -1, 12, ids, 3, {1, true}},
      {"row beyond the count, id gone: row 1", 5, 99, ids, 3, {1, true}},
      {"row beyond the count, id kept", 5, 13, ids, 3, {3, false}},
      {"no heads", 2, 12, nullptr, 0, {0, false}},
      {"count 0", 1, 12, ids, 0, {0, false}},
  };
  for (const Case& c : cases) {
    const Selection s = AfterReload(c.oldRow, c.remembered, c.ids, c.count);
    EXPECT_EQ(c.want.row, s.row) << c.what;
    EXPECT_EQ(c.want.announce, s.announce) << c.what;
  }
}

// The rows 5, 6 and 9 of 5 show that the last row is still reachable by number while anything past
// it goes to row 1. {0, 0, 0} shows that an empty list wins over "0 means last".
TEST(ComboHoldingsCore, HomeOrEnd) {
  struct {
    int n, count, want;
  } cases[] = {{0, 5, 5}, {1, 5, 1}, {3, 5, 3}, {5, 5, 5}, {6, 5, 1}, {9, 5, 1}, {0, 0, 0}, {2, 0, 0}, {-1, 5, 0}};
  for (auto& c : cases) EXPECT_EQ(c.want, HomeOrEndRow(c.n, c.count)) << c.n << " of " << c.count;
}

// The states sit on the edges of the ranges (7, 8, 9, 15, 16), because StateText and
// ClosePromptFor each spell the ranges out for themselves and could drift apart.
TEST(ComboHoldingsCore, StateTextsAndClosePrompt) {
  struct {
    int state;
    const char* text;  // nullptr: the grid's own text
    CloseStep step;
    const char* prompt;
  } cases[] = {
      {0, "正在建仓", kCloseAsk, "当前建仓未完成，是否进行强制平仓？"},
      {3, "正在建仓", kCloseAsk, "当前建仓未完成，是否进行强制平仓？"},
      {7, "正在建仓", kCloseAsk, "当前建仓未完成，是否进行强制平仓？"},
      {8, "建仓完成", kCloseAsk, "确定是否进行平仓操作"},
      {9, "正在平仓", kCloseUnderWay, "已经进行平仓操作，不能再进行平仓操作"},
      {15, "正在平仓", kCloseUnderWay, "已经进行平仓操作，不能再进行平仓操作"},
      {16, "平仓完成", kCloseDone, "平仓已完成"},
  };
  for (auto& c : cases) {
    // ASSERT ends the test at the first state without a text.
    ASSERT_NE(nullptr, StateText(c.state));
    EXPECT_STREQ(c.text, StateText(c.state)) << c.state;
    const ClosePrompt p = ClosePromptFor(c.state);
    EXPECT_EQ(c.step, p.step) << c.state;
    EXPECT_STREQ(c.prompt, p.text) << c.state;
    EXPECT_STREQ("平仓确认", p.caption);
  }
  // -1 and 17 are the nearest values outside 0..16; null tells the grid to keep its own text.
  EXPECT_EQ(nullptr, StateText(-1));
  EXPECT_EQ(nullptr, StateText(17));
}

TEST(ComboHoldingsCore, PositionNumberAndLow32) {
  __KR_ArbPositionHead h;
  std::memset(&h, 0, sizeof h);
  h.nCreateDate = 20261214;
  // The high half is set to 7 so that a number built from the full 64-bit id would not end in 42.
  h.nId = (int64_t(7) << 32) | 42;
  char buf[32];
  PositionNumber(h, buf, sizeof buf);
  EXPECT_STREQ("20261214-42", buf);
  // All 32 low bits set read as a signed -1.
  EXPECT_EQ(-1, Low32(int64_t(0xFFFFFFFF)));
  EXPECT_EQ(42, Low32(h.nId));
}

// The ids 0..10 cross both ends of the two-leg range 5..8. The four figures differ, so a wrong
// index shows: two legs give 0.5 - 0.25 = 0.25 and -0.01 - 0.02 = -0.03, whereas doubling the
// first Theta would give -0.02.
TEST(ComboHoldingsCore, DeltaAndThetaByStrategy) {
  __KR_ArbPositionHead h;
  std::memset(&h, 0, sizeof h);
  h.dIndicators[0] = 0.5;    // +212
  h.dIndicators[1] = -0.25;  // +220
  h.dIndicators[2] = -0.01;  // +228
  h.dIndicators[3] = -0.02;  // +236
  // Two doubles of 8 bytes precede dIndicators[2], so the array has to start at 212 for Theta to
  // lie at 228.
  static_assert(offsetof(__KR_ArbPositionHead, dIndicators) + 16 == 228, "Theta column offset");
  for (int64_t id = 0; id <= 10; ++id) {
    h.nReference = id;
    // The range is written out here instead of calling IsTwoLegStrategy, so the expected figures
    // do not depend on the function under test.
    const bool two = id >= 5 && id <= 8;
    EXPECT_DOUBLE_EQ(two ? 0.25 : 0.5, DeltaOf(h)) << id;
    EXPECT_DOUBLE_EQ(two ? -0.03 : -0.01, ThetaOf(h)) << id;  // both legs, not twice the first
    EXPECT_EQ(two, IsTwoLegStrategy(id));
  }
}

// The fallback -99 is no code of any table, so a lookup that wrongly falls back cannot pass for a
// real code such as 0 or -1.
TEST(ComboHoldingsCore, DialogTables) {
  const int priceCodes[] = {0, 3, 4, 5, 6, 7, 2, 8, 9, 10, 11, 12, 1};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(priceCodes[i], CodeAt(kPriceTypes, 13, i, -99)) << i;
  EXPECT_STREQ("最新", kPriceTypes[kDefaultPriceTypeIndex].text);
  EXPECT_STREQ("卖5", kPriceTypes[1].text);
  EXPECT_STREQ("跌停价", kPriceTypes[12].text);
  const int offsetCodes[] = {5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(offsetCodes[i], CodeAt(kPriceOffsets, 11, i, -99)) << i;
  EXPECT_STREQ("上浮5单位", kPriceOffsets[2].text);
  EXPECT_STREQ("下浮20单位", kPriceOffsets[10].text);
  EXPECT_STREQ("不浮动", kPriceOffsets[kDefaultOffsetIndex].text);
  // The comparison codes are the index plus one, and CompareText has to lead back from each code
  // to the same sign.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(i + 1, CodeAt(kCompares, 5, i, -99));
    EXPECT_STREQ(kCompares[i].text, CompareText(i + 1));
  }
  EXPECT_STREQ("=", kCompares[kDefaultCompareIndex].text);
  // The expected signs are given as bytes, so the check does not depend on the encoding this
  // source is compiled with.
  EXPECT_STREQ("\xA1\xDD", CompareText(2));  // the signs LegBook reads
  EXPECT_STREQ("\xA1\xDC", CompareText(4));
  EXPECT_STREQ("", CompareText(0));
  // 13 is the first index past the table and -1 the last one before it.
  EXPECT_EQ(-99, CodeAt(kPriceTypes, 13, 13, -99));
  EXPECT_EQ(-99, CodeAt(kPriceTypes, 13, -1, -99));
}

// The same text under two codes shows the added 1e-7: "2.75" stays 2.75 for code 3 and becomes
// 2.7500001 for code 1. Only outer spaces are dropped, so "1 2" and a leading tab are refused.
TEST(ComboHoldingsCore, ThresholdRules) {
  struct {
    const char* text;
    int compare;
    bool ok;
    double value;
  } cases[] = {
      {"", 3, false, 0},      {"-", 3, false, 0},          {".", 1, false, 0},        {"abc", 1, false, 0},
      {"1.2x", 1, false, 0},  {"2.75", 3, true, 2.75},     {"2.75", 1, true, 2.75 + 1e-7},
      {"-0.5", 5, true, -0.5 + 1e-7}, {"3", 4, true, 3 + 1e-7}, {" 1.5", 3, true, 1.5},
      {"1.5  ", 3, true, 1.5}, {" -2 ", 1, true, -2 + 1e-7},
      // Only the number typed: the C library's other forms would set a threshold the trader never typed,
      // one met at once or never ("inf", "nan"), or another number ("0x10" is 16, "1e3" is 1000).
      {"inf", 1, false, 0},   {"-inf", 5, false, 0},      {"nan", 3, false, 0},      {"infinity", 1, false, 0},
      {"0x10", 1, false, 0},  {"1e3", 3, false, 0},       {"+1", 1, false, 0},       {"1 2", 3, false, 0},
      {"\t1", 3, false, 0},   {"1,5", 3, false, 0},
  };
  for (auto& c : cases) {
    // A start value that no row expects, so an accepted text that failed to store its number would
    // be noticed.
    double v = -12345;
    EXPECT_EQ(c.ok, ParseThreshold(c.text, c.compare, &v)) << "'" << c.text << "'";
    // The number is compared only for accepted texts, since a refused one stores nothing.
    if (c.ok) EXPECT_DOUBLE_EQ(c.value, v) << c.text;
  }
  EXPECT_FALSE(ParseThreshold(nullptr, 3, nullptr));
  EXPECT_STREQ("请设定监控阀值", kThresholdMissing);
}

TEST(ComboHoldingsCore, MonitorEntryAndResults) {
  // Every setting gets a value other than its default, so a field that MakeMonitorEntry forgot or
  // swapped shows up.
  MonitorSettings s;
  s.priceType = 7;
  s.priceOffset = -3;
  s.quantityKind = 1;
  s.compare = 2;
  s.threshold = 2.9;
  const char code[] = "51005000000000000000000000000000123";  // longer than 32: cut at 32
  const PositionMonitorEntry e = MakeMonitorEntry(s, code);
  EXPECT_EQ(7, e.param.nWnd1);
  EXPECT_EQ(-3, e.param.nWnd2);
  EXPECT_EQ(1, e.param.nQuantityKind);
  // Code 2 is a sign of two bytes; the other three bytes of the field must be zero.
  EXPECT_EQ(0, std::memcmp(e.param.szCompare, "\xA1\xDD\0\0\0", 5));
  EXPECT_DOUBLE_EQ(2.9, e.param.dThreshold);
  // Compared as 32 raw bytes, because a code this long leaves no room for a terminating zero and a
  // string comparison would run on.
  EXPECT_EQ(0, std::memcmp(e.szCode, code, 32));
  for (char c : e.reserved25) EXPECT_EQ(0, c);

  const __KR_TradeType t = CloseTradeType(7, -3);
  EXPECT_EQ(7, t.nPriceKind);
  EXPECT_EQ(-3, t.nStepCode);
  // The kinds that CloseTradeType does not set must come out as zero.
  EXPECT_EQ(0, t.nTradeKind);
  EXPECT_EQ(0, t.nChaseKind);

  // 8 and 9, and 15 and 16, are the neighbours where the result changes. Positions still being
  // opened (0, 3) give 0 like a completed one.
  struct {
    int state, want;
  } results[] = {{0, 0}, {3, 0}, {8, 0}, {9, -2}, {11, -2}, {15, -2}, {16, -1}};
  for (auto& r : results) EXPECT_EQ(r.want, AutoCloseResult(r.state)) << r.state;
}

TEST(ComboHoldingsCore, MonitorMapTakesAMetEntryOnce) {
  MonitorMap map;
  MonitorSettings s;
  // The keys go in as 3, 1, 2 so that the pass in key order differs from the order of insertion.
  map.Put(3, MakeMonitorEntry(s, "A"));
  map.Put(1, MakeMonitorEntry(s, "B"));
  map.Put(2, MakeMonitorEntry(s, "A"));
  EXPECT_EQ(3, map.Count());
  std::vector<int64_t> order;
  // The test answers true or false, which the map turns into 0 (met) or -1. Keys 1, 2, 3 carry B,
  // A, A, so 2 and 3 are taken and 1 stays.
  auto met = map.TakeMet([&](const PositionMonitorEntry& e) {
    order.push_back(e.szCode[0]);
    return e.szCode[0] == 'A';
  });
  ASSERT_EQ(2u, met.size());
  EXPECT_EQ(2, met[0].first);  // key order
  EXPECT_EQ(3, met[1].first);
  EXPECT_EQ((std::vector<int64_t>{'B', 'A', 'A'}), order);
  EXPECT_EQ(1, map.Count());
  EXPECT_TRUE(map.Has(1));
  // Key 2 already left the map in the pass, so there is nothing to remove.
  EXPECT_FALSE(map.Remove(2));
  EXPECT_TRUE(map.Remove(1));

  // Two workers racing over one always-met entry: exactly one takes it.
  for (int round = 0; round < 20; ++round) {
    // The entry is put back for each round because the round before took it; repeating gives the
    // threads more chances to overlap.
    map.Put(7, MakeMonitorEntry(s, "A"));
    // Atomic, because both threads add to it.
    std::atomic<int> taken{0};
    auto pass = [&] { taken += static_cast<int>(map.TakeMet([](const PositionMonitorEntry&) { return true; }).size()); };
    std::thread a(pass), b(pass);
    // Both threads must have ended before the total is read and before the next round puts the
    // entry again.
    a.join();
    b.join();
    EXPECT_EQ(1, taken.load());
  }
}

// Each entry keeps the last answer of its condition for the window to tell the trader; a new condition under
// the same key starts unasked, and a met entry leaves with its answer.
TEST(ComboHoldingsCore, MonitorMapKeepsEachEntrysLastAnswer) {
  MonitorMap map;
  MonitorSettings s;
  map.Put(1, MakeMonitorEntry(s, "A"));
  map.Put(2, MakeMonitorEntry(s, "B"));
  EXPECT_EQ(MonitorMap::kNotAsked, map.LastAnswer(1));
  EXPECT_FALSE(map.AnyLastAnswer(-2));
  // Indexed by the contract's letter, so A answers -1 and B answers -2. As whole numbers they are
  // stored unchanged, not reduced to met or not met.
  const int answers[] = {-1, -2};  // A, B
  EXPECT_TRUE(map.TakeMet([&](const PositionMonitorEntry& e) { return answers[e.szCode[0] - 'A']; }).empty());
  EXPECT_EQ(-1, map.LastAnswer(1));
  EXPECT_EQ(-2, map.LastAnswer(2));
  EXPECT_TRUE(map.AnyLastAnswer(-2));
  // Putting the same key again replaces the whole slot, so the old -2 goes with the old condition.
  map.Put(2, MakeMonitorEntry(s, "B"));
  EXPECT_EQ(MonitorMap::kNotAsked, map.LastAnswer(2)) << "a new condition is not asked yet";
  EXPECT_FALSE(map.AnyLastAnswer(-2));
  auto met = map.TakeMet([](const PositionMonitorEntry& e) { return e.szCode[0] == 'A' ? 0 : -2; });
  ASSERT_EQ(1u, met.size());
  EXPECT_EQ(1, met[0].first);
  // A key that is gone answers the same as one not asked yet; only Has() tells the two apart.
  EXPECT_EQ(MonitorMap::kNotAsked, map.LastAnswer(1)) << "gone";
  EXPECT_EQ(-2, map.LastAnswer(2));
  map.Clear();
  EXPECT_FALSE(map.AnyLastAnswer(-2));
}

// Three requests before Begin() arm a single reload, and the first one after it arms the next.
TEST(ComboHoldingsCore, ReloadGateFoldsRequests) {
  ReloadGate g;
  EXPECT_TRUE(g.Request());
  EXPECT_FALSE(g.Request());
  EXPECT_FALSE(g.Request());
  g.Begin();
  EXPECT_TRUE(g.Request());
  // All four calls are counted, although only two of them armed a reload.
  EXPECT_EQ(4, g.requests());
}
