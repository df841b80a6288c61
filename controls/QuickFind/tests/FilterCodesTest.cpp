// QuickFind: the code filter over small code tables, the list rows, and the filter's cost per keystroke
// over tables of the size a trading day brings.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "CodeRows.h"
#include "KrQuickFind.h"

namespace {

// The codes are deliberately out of numeric order, 10000002 before 10000001 and 600036 before
// 600000, so a filter that sorted its rows would fail the order checks.
struct Tables {
  std::vector<CKRDCM_struOptionMarketCode> options = {
      Option("10000002", "50ETF购3月2550", 1), Option("10000001", "50ETF购3月2500", 1),
      Option("90000001", "300ETF购3月4000", 0), Option("10000011", "50ETF沽3月2500", 1)};
  std::vector<CKRDCM_struStockMarketCode> stocks = {Stock("600036", "招商银行", 1), Stock("159915", "创业板ETF", 0),
                                                    Stock("600000", "浦发银行", 1), Stock("000001", "平安银行", 0)};
};

// Reads at most 16 bytes of each code, because a code that fills the field has no terminator.
std::vector<std::string> Codes(const CKRDCM_struOptionMarketCode* rows, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(std::string(rows[i].szOptionCode, strnlen(rows[i].szOptionCode, 16)));
  return out;
}

TEST(FilterCodes, ByKindOptionsFirstInTableOrder) {
  Tables t;
  // Kind 2 gives options, 1 gives stocks and 3 gives both. The nine-character text still fits the
  // option code field, so it is the comparison that rejects it, at the ninth byte; the very long
  // one is rejected by its length alone.
  struct {
    const char* text;
    int kind;
    std::vector<std::string> codes;
  } cases[] = {
      {"1", 3, {"10000002", "10000001", "10000011", "159915"}},
      {"1", 2, {"10000002", "10000001", "10000011"}},
      {"1", 1, {"159915"}},
      {"6000", 3, {"600036", "600000"}},
      {"6000", 2, {}},
      {"1000001", 3, {"10000011"}},
      {"9", 3, {"90000001"}},
      {"7", 3, {}},
      {"10000001X", 3, {}},
      {"600000000000000000000000000", 3, {}},  // longer than any code field
  };
  for (const auto& c : cases) {
    CKRDCM_struOptionMarketCode* rows = nullptr;
    // count starts at -1 so that a search without matches has to set it to 0 itself.
    int count = -1, capacity = 0;
    int n = KR_FilterCodes(c.text, c.kind, t.options.data(), (int)t.options.size(), t.stocks.data(),
                           (int)t.stocks.size(), rows, count, capacity);
    EXPECT_EQ((int)c.codes.size(), n) << c.text << " " << c.kind;
    EXPECT_EQ(n, count);
    EXPECT_EQ(c.codes, Codes(rows, count)) << c.text << " " << c.kind;
    EXPECT_GE(capacity, count);
    delete[] rows;
  }
}

TEST(FilterCodes, EmptyTextKeepsRowsAndTheArrayGrowsOnlyWhenItMust) {
  Tables t;
  CKRDCM_struOptionMarketCode* rows = nullptr;
  int count = 0, capacity = 0;
  auto run = [&](const char* text) {
    return KR_FilterCodes(text, 3, t.options.data(), (int)t.options.size(), t.stocks.data(), (int)t.stocks.size(), rows,
                          count, capacity);
  };
  EXPECT_EQ(1, run("600036"));
  // No option begins with 600036, so the array is allocated for the single stock row and has
  // exactly one place.
  EXPECT_EQ(1, capacity);
  CKRDCM_struOptionMarketCode* first = rows;
  EXPECT_EQ(0, run(""));
  EXPECT_EQ(0, count);
  EXPECT_EQ(first, rows);  // nothing freed
  EXPECT_EQ(0, run(nullptr));
  EXPECT_EQ(4, run("1"));  // three options, then a stock appended to a grown array
  // The array grows twice in this search: from 1 to 3 for the options, then to 4 for the stock,
  // with the three options carried over.
  EXPECT_EQ(4, capacity);
  CKRDCM_struOptionMarketCode* grown = rows;
  EXPECT_EQ(2, run("6"));  // fewer rows: the array stays
  EXPECT_EQ(grown, rows);
  EXPECT_EQ(4, capacity);
  // A text without matches never reaches Grow; only count goes back to 0.
  EXPECT_EQ(0, run("8"));
  EXPECT_EQ(grown, rows);
  EXPECT_EQ(1, run("0"));
  EXPECT_EQ(std::vector<std::string>{"000001"}, Codes(rows, count));
  EXPECT_EQ(grown, rows);
  EXPECT_EQ(4, capacity);
  delete[] rows;
}

TEST(FilterCodes, StockRowsAndMarketNames) {
  // A name whose 16th byte would split a double-byte character is cut before it.
  CKRDCM_struStockMarketCode s = Stock("600000", "a上海浦东发展银行股份", 1);  // 1 + 2 * 10 bytes
  CKRDCM_struOptionMarketCode row;
  // Fills the row with a non-zero pattern, so bytes the conversion failed to clear would show up
  // in the checks below.
  memset(&row, 0x55, sizeof row);
  KR_StockToListRow(s, row);
  EXPECT_STREQ("600000", row.szOptionCode);
  // Compares seven bytes to take in the terminator after the six digits.
  EXPECT_EQ(0, memcmp(row.szTradeCode, "600000\0", 7));
  // One single-byte character and seven double-byte ones make 15; an eighth would end at byte 17.
  // The count holds only where the literals are compiled with two bytes to a Chinese character.
  EXPECT_EQ(15u, strlen(row.szName));
  EXPECT_EQ(0, memcmp(row.szName, s.szName, 15));
  EXPECT_EQ(1, row.nMarket);
  for (size_t i = 16; i < sizeof row.szTradeCode; ++i) EXPECT_EQ(0, row.szTradeCode[i]) << i;
  // A name of exactly 16 bytes of whole characters is kept whole.
  KR_StockToListRow(Stock("000001", "平安银行平安银行", 0), row);
  EXPECT_EQ(16u, strlen(row.szName));
  // A 24-byte code field is read only within its first 16 bytes.
  CKRDCM_struStockMarketCode wide = Stock("", "x", 0);
  // Fills the code field to its last byte, leaving no terminator to stop a copy that reads too
  // far.
  memset(wide.szCode, '7', sizeof wide.szCode);
  KR_StockToListRow(wide, row);
  // Compared by length, since all 16 bytes of szOptionCode are in use and no terminator follows
  // within the field.
  EXPECT_EQ(0, memcmp(row.szOptionCode, "7777777777777777", 16));
  EXPECT_EQ(0, row.szTradeCode[16]);

  struct {
    int market;
    const char* name;
  } names[] = {{0, "深A"}, {1, "沪A"}, {6, "沪市"}, {7, "深市"}, {2, nullptr}, {-1, nullptr}};
  for (const auto& c : names) {
    const char* n = KR_MarketName(c.market);
    if (c.name)
      EXPECT_STREQ(c.name, n) << c.market;
    else
      EXPECT_EQ(nullptr, n) << c.market;
  }
}

// The cost of one keystroke: 10,000 option and 5,000 stock codes, texts of one to eight characters, beside a
// bare prefix scan of the same tables (count only) in the same run.
TEST(FilterCodes, CostPerKeystroke) {
  std::vector<CKRDCM_struOptionMarketCode> options;
  std::vector<CKRDCM_struStockMarketCode> stocks;
  char code[32];
  for (int i = 0; i < 10000; ++i) {
    // Odd numbers give codes from 10000001 and even ones codes from 90000000, so "1" and "9" match
    // 5,000 options each.
    snprintf(code, sizeof code, "%d", (i % 2 ? 10000000 : 90000000) + i);
    options.push_back(Option(code, "50ETF购3月2500", i % 2));
  }
  for (int i = 0; i < 5000; ++i) {
    // Even numbers give 000000 to 004998 and odd ones 600001 to 604999, so "0" and "6" match 2,500
    // stocks each.
    snprintf(code, sizeof code, "%06d", (i % 2 ? 600000 : 0) + i);
    stocks.push_back(Stock(code, "浦发银行", i % 2));
  }
  const char* texts[] = {"1", "10", "100", "1000", "10000", "100001", "1000012", "10000123",
                         "6", "60", "600", "6000", "60001", "600011", "9",       "0"};
  const int kTexts = sizeof texts / sizeof texts[0];
  // One array serves all the rounds, as it would between keystrokes. The first text, "1", already
  // grows it to 5,000 rows, the most any of these texts needs, so later calls measure filtering
  // without allocation. Each text that matches an option still pays for clearing the whole
  // capacity.
  CKRDCM_struOptionMarketCode* rows = nullptr;
  int count = 0, capacity = 0;
  LARGE_INTEGER f, a, b;
  QueryPerformanceFrequency(&f);
  double best = 1e9, bestScan = 1e9;
  // Adds up the results and is printed at the end, so the compiler can't drop the measured loops
  // as having no effect.
  long long sink = 0;
  for (int round = 0; round < 7; ++round) {
    QueryPerformanceCounter(&a);
    for (const char* t : texts)
      sink += KR_FilterCodes(t, 3, options.data(), (int)options.size(), stocks.data(), (int)stocks.size(), rows, count,
                             capacity);
    QueryPerformanceCounter(&b);
    // Ticks times 1000 over the frequency gives milliseconds, and dividing by the 16 texts gives
    // the cost of one. At 10,000,000 ticks a second, 160,000 ticks are 16 ms, or 1 ms per text.
    // The minimum over the rounds leaves out those disturbed by other work on the machine.
    best = std::min(best, (b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart / kTexts);
    QueryPerformanceCounter(&a);
    for (const char* t : texts) {
      size_t len = strlen(t);
      // The bare scan compares without a length test, which is fine here because no text is longer
      // than eight characters.
      for (const auto& o : options) sink += memcmp(o.szOptionCode, t, len) == 0;
      for (const auto& s : stocks) sink += memcmp(s.szCode, t, len) == 0;
    }
    QueryPerformanceCounter(&b);
    bestScan = std::min(bestScan, (b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart / kTexts);
  }
  printf(
      "FilterCodes: %.4f ms per keystroke (10000 options, 5000 stocks; best of 7 rounds of %d texts); "
      "bare prefix scan %.4f ms; checksum %lld\n",
      best, kTexts, bestScan, sink);
  // Checks that the timed tables really yield the large result, and that a null stock table is
  // accepted when its count is 0.
  EXPECT_EQ(5000, KR_FilterCodes("1", 2, options.data(), (int)options.size(), nullptr, 0, rows, count, capacity));
  // Only the filter's own time is held to a limit; the bare scan is printed for comparison.
  EXPECT_LT(best, 1.0);
  delete[] rows;
}

}  // namespace
