// The portable part of the ETF positions: batch references, key order, time differences, sorts and
// searches, fill merges, log lines and the position file reader and writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "EtfPositionFile.h"
#include "EtfRowSearch.h"

namespace {

// Clearing raw memory is valid only for plain record types without constructors or owned members.
// It also zeroes bytes no test sets, which matters where records are later compared as bytes.
template <class T>
T Zero() {
  T t;
  std::memset(&t, 0, sizeof t);
  return t;
}

// A char pointer carries no size, so the caller must pass the real width of the field; a larger
// number would let the copy run into the neighbouring field.
void Put(char* field, size_t width, const char* text) {
  KrEtfCopyText(field, width, text);
}

// Clock parts that can be 0 are stored plus one, so the reference stays a C string: 2026 becomes
// 21 and 27, 09:30:15 becomes 10, 31, 16, and 123 ms becomes 2 and 24. Month and day start at 1
// and are stored unchanged. The counter's first value is 2; it runs to 200 and continues at 1,
// skipping 0 for the same reason.
TEST(EtfBatchReference, BytesFollowTheClockAndTheCounterWrapsAfter200) {
  const KrEtfClockParts t = {2026, 12, 14, 9, 30, 15, 123, 1};
  KrEtfBatchCounter counter;
  char ref[24];
  std::vector<int> seen;
  for (int i = 0; i < 201; ++i) {
    ASSERT_EQ(0, KrEtfFillBatchReference(ref, t, counter.Next(), '2'));
    // Byte 15 holds the counter. Where char is signed, 200 would read back as -56 without the
    // cast.
    seen.push_back(static_cast<uint8_t>(ref[15]));
  }
  EXPECT_EQ(2, seen[0]);
  EXPECT_EQ(200, seen[198]);
  EXPECT_EQ(1, seen[199]);
  EXPECT_EQ(2, seen[200]);
  const unsigned char want[24] = {'K', 'R', 'E', 'T', 'F', 21, 27, 12, 14, 10, 31, 16,
                                  2,   24,  2,   2,   '2', 0,  0,  0,  0,  0,  0,  0};
  ASSERT_EQ(0, KrEtfFillBatchReference(ref, t, 2, '2'));
  EXPECT_EQ(0, std::memcmp(want, ref, 24));
  EXPECT_EQ(17u, std::strlen(ref));
  // Midnight at a round second of year 2000: no byte of the text part becomes zero.
  const KrEtfClockParts midnight = {2000, 1, 1, 0, 0, 0, 0, 0};
  ASSERT_EQ(0, KrEtfFillBatchReference(ref, midnight, 1, '0'));
  EXPECT_EQ(17u, std::strlen(ref));
  EXPECT_EQ(-1, KrEtfFillBatchReference(nullptr, t, 1, '0'));
}

// Length decides before content, so "10" sorts after "9", unlike with strcmp. For equal lengths
// the bytes compare as unsigned: 0xB0 ranks above 'A', although it is negative as a signed char.
TEST(EtfKeys, TextsCompareByLengthFirstThenUnsignedBytes) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"600000", "60000", 1}, {"10", "9", 1},        {"510050", "510050", 0},
      {"A", "B", -1},         {"\xB0\xA1", "AB", 1}, {"", "0", -1},
  };
  for (const Case& c : cases) {
    const int r = KrEtfCompareText(c.a, c.b);
    // Just the sign of the result is compared, as the size of a nonzero result is not part of the
    // contract.
    EXPECT_EQ(c.sign, (r > 0) - (r < 0)) << c.a << " vs " << c.b;
  }
}

// Times are packed as HHMMSSmmm and must be split before subtracting: 93059999 to 93100000 is 1
// ms, while the plain difference is 40001. There is no wrap at midnight, so 23:59:59 to 00:00:01
// gives -86398000 instead of 2000.
TEST(EtfDiffMillis, AcrossSecondsHoursAndTheDay) {
  struct Case {
    int from, to, want;
  } cases[] = {
      {93015123, 93015124, 1},      {93059999, 93100000, 1},     {95959000, 100001000, 2000},
      {235959000, 1000, -86398000}, {100000000, 95959500, -500}, {0, 235959999, 86399999},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, KrEtfDiffMillis(c.from, c.to)) << c.from << " -> " << c.to;
}

// Rows of every sorted set with unique keys, shuffled, sorted, then every key found at its place.
struct SortCase {
  const char* name;
  // Bytes from one row to the next. The sort sees rows as raw memory, so this must match the
  // record the layout's offsets were made for.
  int recSize;
  const KrEtfKeyLayout* layout;
};

// Writes just the key parts the layout names. 7919 shares no factor with 100000, so rows 0 to 996
// get different texts in a given part, and one text part is enough to make keys unique. The texts
// differ in length too: row 0 gives "0", row 1 "7919" and row 2 "15838" for part 0.
void FillKey(char* row, const KrEtfKeyLayout& layout, int i) {
  for (int p = 0; p < layout.parts; ++p) {
    if (layout.part[p].text) {
      // Lengths vary so that the length rule decides part of the order.
      char text[24];
      std::snprintf(text, sizeof text, "%d", (i * 7919 + p * 31) % 100000);
      Put(row + layout.part[p].offset, 24, text);
    } else {
      // A numeric part takes just three values, so many rows tie on it and the text parts have to
      // decide. memcpy is used because the offset need not be aligned for an int.
      const int32_t v = 20260000 + (i % 3) + p;
      std::memcpy(row + layout.part[p].offset, &v, 4);
    }
  }
}

TEST(EtfSort, EverySetSortsAndEveryKeyIsFound) {
  const SortCase cases[] = {
      {"snapshot", 324, &kKrEtfKeySnapshot},
      {"holding", 237, &kKrEtfKeyHolding},
      {"plan", 168, &kKrEtfKeyPlan},
      {"sent", 224, &kKrEtfKeySentOrder},
      {"order", 318, &kKrEtfKeyOrderRow},
      {"orderByCode", 318, &kKrEtfKeyOrderRowCode},
      {"fill", 342, &kKrEtfKeyFillRow},
      {"fillByCode", 342, &kKrEtfKeyFillRowCode},
      {"fillByOrder", 342, &kKrEtfKeyFillRowOrder},
  };
  // A fixed seed keeps the shuffles the same from run to run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (const SortCase& c : cases) {
    const int n = 997;
    std::vector<char> rows(static_cast<size_t>(n) * c.recSize, 0);
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    for (int i = 0; i < n; ++i) FillKey(&rows[static_cast<size_t>(i) * c.recSize], *c.layout, order[i]);
    KrEtfSortRows(rows.data(), c.recSize, 0, n - 1, *c.layout);
    for (int i = 1; i < n; ++i) {
      const char* prev = &rows[static_cast<size_t>(i - 1) * c.recSize];
      const char* row = &rows[static_cast<size_t>(i) * c.recSize];
      // The comparison is strict because the keys are unique: two equal neighbours would mean that
      // the sort duplicated one row and lost another.
      ASSERT_LT(KrEtfCompareKey(prev, KrEtfKeyOf(row, *c.layout), *c.layout), 0) << c.name << " at " << i;
    }
    for (int i = 0; i < n; i += 13) {
      const KrEtfKey k = KrEtfKeyOf(&rows[static_cast<size_t>(i) * c.recSize], *c.layout);
      // With unique keys a search has a single right answer, the row's own index. Every 13th row
      // is probed.
      EXPECT_EQ(i, KrEtfFindRow(rows.data(), c.recSize, k, 0, n - 1, *c.layout)) << c.name;
    }
    // FillKey writes digits only, so "x" matches no row. All three text slots are set so that the
    // key is absent whichever of them a layout reads.
    KrEtfKey missing{};
    std::strcpy(missing.texts[0], "x");
    std::strcpy(missing.texts[1], "x");
    std::strcpy(missing.texts[2], "x");
    EXPECT_EQ(-1, KrEtfFindRow(rows.data(), c.recSize, missing, 0, n - 1, *c.layout)) << c.name;
    EXPECT_EQ(-1, KrEtfFindRow(nullptr, c.recSize, missing, 0, n - 1, *c.layout)) << c.name;
  }
}

// Bounds are inclusive, so 0 to 0 is a range of one row. "60000" is a prefix of the stored code
// and must still not match.
TEST(EtfSort, TypedSearchesOfOneRowAndOrderedInputs) {
  CKRStockAnsFun0302 one = Zero<CKRStockAnsFun0302>();
  Put(one.szSecCode, 24, "600000");
  EXPECT_EQ(0, KrEtfFindHolding(&one, "600000", 0, 0));
  EXPECT_EQ(-1, KrEtfFindHolding(&one, "60000", 0, 0));

  // Sorted, reversed and organ-pipe inputs of fill rows by code and side.
  const int n = 5000;
  for (int pattern = 0; pattern < 3; ++pattern) {
    std::vector<CKRStockAnsFun0306> rows(n, Zero<CKRStockAnsFun0306>());
    for (int i = 0; i < n; ++i) {
      // Each pattern uses every k from 0 to 4999 once. The third rises through the even numbers to
      // 4998 and then falls through the odd ones from 4999 to 1. Such regular inputs are the ones
      // that can make a quicksort split badly.
      int k = pattern == 0 ? i : (pattern == 1 ? n - 1 - i : (i < n / 2 ? i * 2 : (n - 1 - i) * 2 + 1));
      char code[24];
      // Two neighbouring k share a code and differ in side, so sorted row i must hold code i / 2
      // and side 1 + i % 2. Row 4999 is thus code 002499, side 2, the one searched for at the end.
      std::snprintf(code, sizeof code, "%06d", k / 2);
      Put(rows[i].szSecCode, 24, code);
      rows[i].nKind = 1 + k % 2;
    }
    KrEtfSortFillRowsByCode(rows.data(), 0, n - 1);
    for (int i = 0; i < n; ++i) {
      char code[24];
      std::snprintf(code, sizeof code, "%06d", i / 2);
      ASSERT_STREQ(code, rows[i].szSecCode) << pattern;
      // The unary plus hands gtest a value. Its comparison macros take references, which should
      // not bind to a field of a record that may be packed and unaligned.
      ASSERT_EQ(1 + i % 2, +rows[i].nKind);
    }
    EXPECT_EQ(n - 1, KrEtfFindFillRowByCode(rows.data(), "002499", 2, 0, n - 1));
  }
}

// The heapsort that takes over a range whose partitions go badly.
struct IntRows {
  // A reference, so the swaps act on the caller's vector and the test can inspect it afterwards.
  std::vector<int>& v;
  // Returns a copy, so a key taken from a row keeps its value when that row is swapped away.
  int KeyAt(int i) const { return v[i]; }
  int Compare(int i, int key) const { return v[i] < key ? -1 : (v[i] > key ? 1 : 0); }
  void Swap(int i, int j) { std::swap(v[i], v[j]); }
};

TEST(EtfSort, HeapSortFallbackSortsAnyRange) {
  std::mt19937 rng(3);
  for (int n : {1, 2, 3, 17, 1000}) {
    std::vector<int> v(n + 4);
    // Multiplying by 7 gives distinct values unless n + 4 is a multiple of 7. So n = 3 yields
    // seven equal values and n = 17 just three different ones, which covers ties as well.
    for (int i = 0; i < n + 4; ++i) v[i] = i * 7 % (n + 4) - 2;
    std::shuffle(v.begin() + 2, v.end() - 2, rng);
    // The copy is taken after the shuffle, and two elements at either end lie outside the sorted
    // range. Comparing whole vectors then also catches a heap whose child indexes are not counted
    // from the start of the range.
    std::vector<int> want = v;
    std::sort(want.begin() + 2, want.end() - 2);
    IntRows a{v};
    KrEtfHeapSort<IntRows, int>(a, 2, n + 1);
    EXPECT_EQ(want, v) << n;
  }
}

// Rows are grouped by code and side and come out in order of first appearance, not sorted. For
// 600000 side 1, the opening row of 100 and the '0' row of 200 give 300 marked '0'; the '2' row
// disappears without its 999 being added.
TEST(EtfMerge, FillsByCodeAddOnlyOrdinaryFillsOfTheSameCodeAndSide) {
  struct Row {
    const char* code;
    int side;
    char status;
    int64_t qty;
  } in[] = {{"600000", 1, '1', 100}, {"600000", 1, '0', 200}, {"600000", 2, '0', 50},
            {"000001", 1, '0', 10},  {"600000", 1, '2', 999}, {"000001", 1, '0', 5}};
  std::vector<CKRStockAnsFun0306> rows;
  for (const Row& r : in) {
    CKRStockAnsFun0306 f = Zero<CKRStockAnsFun0306>();
    Put(f.szSecCode, 24, r.code);
    f.nKind = r.side;
    f.cFillStatus = r.status;
    f.llFillQty = r.qty;
    rows.push_back(f);
  }
  // The count goes in as the number of rows and comes back as the number of merged ones, here 6
  // and 3. The vector keeps its size, so entries from the new count on are no longer results.
  int count = static_cast<int>(rows.size());
  ASSERT_EQ(0, KrEtfMergeFillsByCode(rows.data(), count));
  ASSERT_EQ(3, count);
  EXPECT_STREQ("600000", rows[0].szSecCode);
  EXPECT_EQ('0', +rows[0].cFillStatus);
  EXPECT_EQ(300, +rows[0].llFillQty);
  EXPECT_EQ(2, +rows[1].nKind);
  EXPECT_EQ(50, +rows[1].llFillQty);
  EXPECT_STREQ("000001", rows[2].szSecCode);
  EXPECT_EQ(15, +rows[2].llFillQty);
  int zero = 0;
  EXPECT_EQ(-1, KrEtfMergeFillsByCode(rows.data(), zero));
  EXPECT_EQ(-1, KrEtfMergeFillsByCode(nullptr, count));
}

// Contract, code and date together identify an order, so C1 on another day or with another code
// stays a separate row. The three matching C1 rows give 100 + 200 + 0 shares and 1000 + 2000 + 0
// in amount. The last of them adds nothing but passes on its status '1', which replaces '0'.
TEST(EtfMerge, FillsByOrderSumQuantityAndAmountAndTakeOtherStatus) {
  struct Row {
    const char* contract;
    const char* code;
    int date;
    char status;
    int64_t qty, amount;
  } in[] = {{"C1", "600000", 20261214, '0', 100, 1000}, {"C2", "600000", 20261214, '0', 7, 70},
            {"C1", "600000", 20261214, '0', 200, 2000}, {"C1", "600000", 20261213, '0', 1, 10},
            {"C1", "600000", 20261214, '1', 0, 0},      {"C1", "000001", 20261214, '0', 3, 30}};
  std::vector<CKRStockAnsFun0306> rows;
  for (const Row& r : in) {
    CKRStockAnsFun0306 f = Zero<CKRStockAnsFun0306>();
    Put(f.szOrderNo, 24, r.contract);
    Put(f.szSecCode, 24, r.code);
    f.nDate = r.date;
    f.cFillStatus = r.status;
    f.llFillQty = r.qty;
    f.llCancelledQty = r.amount;  // the amount at 326
    rows.push_back(f);
  }
  int count = static_cast<int>(rows.size());
  ASSERT_EQ(0, KrEtfMergeFillsByOrder(rows.data(), count));
  ASSERT_EQ(4, count);
  EXPECT_EQ(300, +rows[0].llFillQty);
  EXPECT_EQ(3000, +rows[0].llCancelledQty);
  EXPECT_EQ('1', +rows[0].cFillStatus);
  EXPECT_STREQ("C2", rows[1].szOrderNo);
  EXPECT_EQ(20261213, +rows[2].nDate);
  EXPECT_STREQ("000001", rows[3].szSecCode);
}

// One number serves both lookups, first as a price type and then as a signed tick count, so the
// two texts in a row are unrelated. A value without a text gives an empty string, not null.
TEST(EtfTexts, PriceSettingTextsAndLogLines) {
  struct Case {
    int value;
    const char* price;
    const char* ticks;
  } cases[] = {{0, "自动盘口", "不浮动"},
               {3, "最新价", "上浮3个单位"},
               {4, "卖十价", "上浮4个单位"},
               {13, "卖一价", ""},
               {14, "买一价", ""},
               {23, "买十价", ""},
               {24, "", ""},
               {-1, "", "下浮1个单位"},
               {-20, "", "下浮20个单位"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(c.price, KrEtfPriceTypeText(c.value)) << c.value;
    EXPECT_STREQ(c.ticks, KrEtfFloatText(c.value)) << c.value;
  }
  __KR_ETFTradeLog row = Zero<__KR_ETFTradeLog>();
  row.nDate = 20261214;
  row.nTime = 93015123;
  row.cResult = '0';
  Put(row.szCategory, 32, "操作信息");
  Put(row.szText, 128, "设置单位份数为2");
  EXPECT_EQ(std::string("2026-12-14\t09:30:15.123\t操作信息\t成功\t设置单位份数为2\r\n"), KrEtfLogLine(row));
  row.cResult = '1';
  // 5007 is 5 seconds and 7 ms after midnight. Its missing leading digits have to come out as
  // zeros in the line.
  row.nTime = 5007;
  EXPECT_EQ(std::string("2026-12-14\t00:00:05.007\t操作信息\t失败\t设置单位份数为2\r\n"), KrEtfLogLine(row));
}

// ---- the position file ----------------------------------------------------------------------------

KrEtfPositionImage FullImage() {
  // The repeated blocks hold several records, and in most of them the last record carries a mark.
  // A wrong count or record size would then shift or lose something that a comparison can see.
  KrEtfPositionImage im;
  im.info.llPosID = 42;
  im.info.nCreateDate = 20261214;
  im.info.nCreateTime = 93015123;
  im.info.nUnits = 3;
  im.info.nMarket = 2;
  im.info.nStage = 5;
  Put(im.info.szEtfCode, 24, "510050");
  im.tradeInfo.llEtfLast = 27000;
  Put(im.account + 24, 16, "10000001");
  im.tradeType = {13, -2, 7};
  for (int i = 0; i < 3; ++i) {
    __KR_ETFBasketStock b = Zero<__KR_ETFBasketStock>();
    // The middle stock is on market 1, while the fund and the other two are on market 2. The
    // cross-market check in the reset test depends on this.
    Put(b.szCode, 24, i == 1 ? "000001" : "600000");
    b.nMarket = i == 1 ? 1 : 2;
    b.llLast = 100 + i;
    b.llHeld = 5;
    b.llBuyQty = 300;
    b.nBuyPriceType = 13;
    b.nSellFloat = -1;
    b.nUnTrade = i == 2;
    im.basket.push_back(b);
  }
  im.orders.assign(2, Zero<CKRStockAnsFun0303>());
  Put(im.orders[1].szOrderNo, 24, "O2");
  im.fills.assign(4, Zero<CKRStockAnsFun0306>());
  im.fills[3].llFillQty = 9;
  im.logs.assign(5, Zero<__KR_ETFTradeLog>());
  Put(im.logs[4].szText, 128, "最后一行");
  im.sent.assign(2, Zero<__KR_ETFSentEntrust>());
  im.sent[1].nDate = 20261214;
  __KR_ETFStockPlan plan = Zero<__KR_ETFStockPlan>();
  Put(plan.szCode, 24, "600000");
  // A half-done plan, 400 of 1000 filled, with nonzero piece counters, so that a reset has
  // something visible to clear in these fields.
  plan.llOrderQty = 1000;
  plan.llFilledQty = 400;
  plan.llRemainQty = 600;
  plan.nState = 7;
  plan.nPiecesExpected = 2;
  plan.nPieceSlot = 0x1234;
  plan.nPiecesFilled = 1;
  plan.nPieceCapacity = 4;
  im.plans.assign(2, plan);
  im.exchange.llQty = 900000;
  im.sums.assign(4, Zero<__KR_ETFTradeSum>());
  im.sums[3].llPrice = 27001;
  im.sumFlag = 1;
  return im;
}

// Offsets of the blocks of a file written from FullImage.
std::vector<size_t> BlockEnds(const KrEtfPositionImage& im) {
  // The file is a head followed by twelve blocks without gaps, each its record count times its
  // record size. Entry b is therefore the end of block b + 1 and also the start of the next one.
  size_t counts[KR_ETF_FILE_BLOCKS];
  KrEtfBlockCounts(im, counts);
  std::vector<size_t> ends;
  size_t at = KR_ETF_FILE_HEAD_BYTES;
  for (int b = 0; b < 12; ++b) {
    at += counts[b] * kKrEtfBlockSizes[b];
    ends.push_back(at);
  }
  return ends;
}

TEST(EtfPositionFile, RoundTripOfEveryBlock) {
  const KrEtfPositionImage im = FullImage();
  const std::vector<uint8_t> bytes = KrEtfWritePositionBytes(im);
  ASSERT_EQ(BlockEnds(im).back(), bytes.size());
  KrEtfPositionImage back;
  ASSERT_EQ(KR_ETFFILE_OK, KrEtfReadPositionBytes(bytes.data(), bytes.size(), back));
  // Writing the result again and comparing bytes covers the written fields without listing them.
  // The single checks below add that values land in the right member, which equal bytes alone
  // would not show.
  EXPECT_EQ(bytes, KrEtfWritePositionBytes(back));
  EXPECT_STREQ("最后一行", back.logs[4].szText);
  EXPECT_EQ(27001, +back.sums[3].llPrice);
  EXPECT_EQ(1, back.sumFlag);
  EXPECT_STREQ("10000001", back.account + 24);
}

// The reader names the block in which the data ran out. The first three blocks share one code; the
// other nine have their own.
TEST(EtfPositionFile, AFileCutInsideEachBlockGivesThatBlocksCode) {
  const KrEtfPositionImage im = FullImage();
  const std::vector<uint8_t> bytes = KrEtfWritePositionBytes(im);
  const std::vector<size_t> ends = BlockEnds(im);
  const int codes[12] = {KR_ETFFILE_INFO,   KR_ETFFILE_INFO,   KR_ETFFILE_INFO,     KR_ETFFILE_TRADETYPE,
                         KR_ETFFILE_BASKET, KR_ETFFILE_ORDERS, KR_ETFFILE_FILLS,    KR_ETFFILE_LOGS,
                         KR_ETFFILE_SENT,   KR_ETFFILE_PLANS,  KR_ETFFILE_EXCHANGE, KR_ETFFILE_SUMS};
  for (int b = 0; b < 12; ++b) {
    // One byte short of the block's end, and (a torn write) exactly at the end of the block before.
    KrEtfPositionImage out;
    EXPECT_EQ(codes[b], KrEtfReadPositionBytes(bytes.data(), ends[b] - 1, out)) << "block " << b + 1;
    const size_t before = b == 0 ? static_cast<size_t>(KR_ETF_FILE_HEAD_BYTES) : ends[b - 1];
    EXPECT_EQ(codes[b], KrEtfReadPositionBytes(bytes.data(), before, out)) << "torn before block " << b + 1;
  }
  KrEtfPositionImage out;
  // Three bytes cannot even hold the 4-byte head size, so no head is recognised. With 171 bytes
  // the size is readable, but the head of 172 is one byte short.
  EXPECT_EQ(KR_ETFFILE_NOHEAD, KrEtfReadPositionBytes(bytes.data(), 3, out));
  EXPECT_EQ(KR_ETFFILE_SHORTHEAD, KrEtfReadPositionBytes(bytes.data(), 171, out));
}

// A count or record size that can never be right, such as a negative count or a second info
// record, is refused as a bad layout. A plausible count that is merely too large gets the code of
// its block. 0x7fffffff records also exceed 32 bits once multiplied by the record size.
TEST(EtfPositionFile, BadHeadFieldsAreRefusedWithTheirCodes) {
  const std::vector<uint8_t> good = KrEtfWritePositionBytes(FullImage());
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
    int want;
  } cases[] = {
      {"head size 4", 0, 4, KR_ETFFILE_NOHEAD},
      {"head size negative", 0, -172, KR_ETFFILE_NOHEAD},
      {"head size beyond the file", 0, 0x7fffffff, KR_ETFFILE_SHORTHEAD},
      {"head text", 8, 0x5445524b, KR_ETFFILE_HEADTEXT},  // "KRET" where "KRET" stood, then cut below
      {"version 0", 4, 0, KR_ETFFILE_VERSION},
      {"info count 2", 72, 2, KR_ETFFILE_LAYOUT},
      {"basket record size 252", 108, 252, KR_ETFFILE_LAYOUT},
      {"fill record size 1000", 124, 1000, KR_ETFFILE_LAYOUT},
      {"log count negative", 128, -1, KR_ETFFILE_LAYOUT},
      {"exchange count 0", 152, 0, KR_ETFFILE_LAYOUT},
      {"sum count beyond the file", 160, 1 << 24, KR_ETFFILE_SUMS},
      {"basket count beyond the file", 104, 0x7fffffff, KR_ETFFILE_BASKET},
  };
  for (const Case& c : cases) {
    // Starts from the good file again, so a case is not affected by the damage done in the one
    // before.
    std::vector<uint8_t> bytes = good;
    std::memcpy(&bytes[c.at], &c.value, 4);
    // On a little-endian machine the four bytes of this case spell the text already there, so this
    // byte at offset 28 is what makes the head text differ.
    if (c.want == KR_ETFFILE_HEADTEXT) bytes[8 + 20] = 'X';  // "...2013" becomes "...X013"
    KrEtfPositionImage out;
    EXPECT_EQ(c.want, KrEtfReadPositionBytes(bytes.data(), bytes.size(), out)) << c.what;
  }
}

TEST(EtfPositionFile, ALongerHeadAndAnOldTailAreSkipped) {
  const KrEtfPositionImage im = FullImage();
  std::vector<uint8_t> bytes = KrEtfWritePositionBytes(im);
  // A head of 200 bytes: the blocks start after all of it.
  std::vector<uint8_t> longer(bytes.begin(), bytes.begin() + 172);
  // The 28 added bytes are nonzero, so a reader that started the blocks at the fixed offset 172
  // would pick up visible garbage.
  longer.resize(200, 0xEE);
  longer.insert(longer.end(), bytes.begin() + 172, bytes.end());
  int32_t size = 200;
  // The stored size has to grow with the head, because the reader finds the first block through
  // it.
  std::memcpy(longer.data(), &size, 4);
  KrEtfPositionImage back;
  ASSERT_EQ(KR_ETFFILE_OK, KrEtfReadPositionBytes(longer.data(), longer.size(), back));
  EXPECT_EQ(bytes, KrEtfWritePositionBytes(back));
  // A shorter save over a longer file leaves bytes behind the last block; they are never read.
  KrEtfPositionImage fewer = im;
  fewer.logs.resize(1);
  // Keeps the old length. The shorter image has four log records fewer, so that many bytes of the
  // earlier save remain at the end.
  std::vector<uint8_t> over = bytes;
  const std::vector<uint8_t> shortBytes = KrEtfWritePositionBytes(fewer);
  std::copy(shortBytes.begin(), shortBytes.end(), over.begin());
  ASSERT_EQ(KR_ETFFILE_OK, KrEtfReadPositionBytes(over.data(), over.size(), back));
  EXPECT_EQ(1u, back.logs.size());
  EXPECT_EQ(shortBytes, KrEtfWritePositionBytes(back));
}

// What depends on the market or the account is cleared, while settings and the no-trade mark
// survive. A plan returns to its start: nothing filled, and the remainder back from 600 to the
// full 1000.
TEST(EtfPositionFile, ResetsAfterReading) {
  KrEtfPositionImage im = FullImage();
  KrEtfResetAfterRead(im, false);
  for (const __KR_ETFBasketStock& b : im.basket) {
    EXPECT_EQ(3, +b.nQuoteState);
    EXPECT_EQ(0, +b.llLast);
    EXPECT_EQ(0, +b.llHeld);
    EXPECT_EQ(0, +b.llBuyQty);
    EXPECT_EQ(13, +b.nBuyPriceType);  // order figures' settings are kept
    EXPECT_EQ(-1, +b.nSellFloat);
  }
  EXPECT_EQ(1, +im.basket[2].nUnTrade);
  for (const __KR_ETFStockPlan& p : im.plans) {
    EXPECT_EQ(0, +p.llFilledQty);
    EXPECT_EQ(1000, +p.llRemainQty);
    EXPECT_EQ(1, +p.nIdle);
    EXPECT_EQ(2, +p.nState);
    // The OR is 0 only if all four counters are 0.
    EXPECT_EQ(0, p.nPiecesExpected | p.nPieceSlot | p.nPiecesFilled | p.nPieceCapacity);
  }
  // The second argument selects the quote state given to the basket: 3 with false, 4 with true.
  KrEtfResetAfterRead(im, true);
  EXPECT_EQ(4, +im.basket[0].nQuoteState);
  // The last argument limits how many stocks are looked at. Among three, the second is on another
  // market than the fund; the first alone is on the same one.
  EXPECT_EQ(1, KrEtfCrossMarket(im.info, im.basket.data(), 3));
  EXPECT_EQ(0, KrEtfCrossMarket(im.info, im.basket.data(), 1));
}

}  // namespace
