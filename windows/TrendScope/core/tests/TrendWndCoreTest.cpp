// The trend window's rules: child rectangles, request bodies and head, indicator block, days, records.
#include <gtest/gtest.h>

#include <cstring>

#include "KrTrendWndCore.h"

using namespace krtrend;

namespace {

// Checks the window rules against literal values: rectangles, request keys and head, the indicator
// block, day counts and saved records. Requests are read back as raw integers at fixed offsets, so
// a changed field order, width or packing fails here even if the named fields still agree. Small
// builders zero a record before filling it, which keeps the bytes that no test sets predictable.
TEST(TrendWndCore, ChildRectanglesOfTheFourLayouts) {
  // Client 0,0,1600,900: inner l=1 t=25 r=1599 b=899.
  struct Case {
    int count;
    int index;
    Rect want;
  } cases[] = {
      {1, 0, {1, 25, 1599, 899}},
      {2, 0, {1, 25, 1599, 449}},    // split at half the bottom coordinate
      {2, 1, {1, 450, 1599, 899}},
      {4, 0, {1, 25, 799, 437}},     // w = 1598/2 = 799, h = 874/2 = 437 used as coordinates
      {4, 1, {800, 25, 1599, 437}},
      {4, 2, {1, 438, 799, 899}},
      {4, 3, {800, 438, 1599, 899}},
      {9, 0, {1, 25, 532, 291}},     // w = 532, h = 291
      {9, 1, {533, 25, 1064, 291}},
      {9, 2, {1065, 25, 1599, 291}},
      {9, 4, {533, 292, 1064, 558}},
      {9, 8, {1065, 559, 1599, 899}},  // the third row is the tall one
  };
  for (const Case& c : cases) {
    Rect out[9];
    ASSERT_EQ(c.count, ChildWndRects({0, 0, 1600, 900}, c.count, out));
    EXPECT_EQ(c.want, out[c.index]) << c.count << "/" << c.index << ": " << out[c.index].l << "," << out[c.index].t
                                    << "," << out[c.index].r << "," << out[c.index].b;
  }
  Rect out[9];
  // A marker value: after a count of 3, which has no layout, it must still be there.
  out[0] = {7, 7, 7, 7};
  EXPECT_EQ(0, ChildWndRects({0, 0, 1600, 900}, 3, out));
  EXPECT_EQ((Rect{7, 7, 7, 7}), out[0]);
  // Nine charts: the third row is about 73 px taller than the first.
  ChildWndRects({0, 0, 1600, 900}, 9, out);
  // The first row runs from 25 to 291 and the third from 559 to 899, so the heights differ by
  // about 74, within the tolerance of 3.
  EXPECT_NEAR(out[6].H() - out[0].H(), 73, 3);
}

CKRDCM_struOptionMarketCode MarketCodeRow() {
  CKRDCM_struOptionMarketCode r;
  // The bytes behind each text are compared as well, so they must not be left to chance.
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.szOptionCode, "10000001");
  std::strcpy(r.szTradeCode, "510050C2703M02950");
  std::strcpy(r.szName, "50ETF购3月2950");
  r.nMarket = 6;
  return r;
}

TEST(TrendWndCore, RequestBodiesByteForByte) {
  const CKRDCM_struOptionMarketCode row = MarketCodeRow();
  for (int sel : {kTickPerMinute, kTickEvery}) {
    KR_struOptionTickQuery k = OptionTickKey(row, 93512000, sel);
    const char* p = (const char*)&k;
    ASSERT_EQ(88u, sizeof k);
    // The first 76 bytes of the key are the code row unchanged; the reserved zero, start time and
    // mode follow at 76, 80 and 84.
    EXPECT_EQ(0, std::memcmp(p, &row, 76));
    EXPECT_EQ(0, KR_ReadInt32At(p, 76));
    EXPECT_EQ(93512000, KR_ReadInt32At(p, 80));
    EXPECT_EQ(sel, KR_ReadInt32At(p, 84));
  }
  // Stock keys: texts cut so each field keeps its terminating zero; the market flag.
  const std::string longCode(40, '7'), longText(50, 'x');
  struct Case {
    const char* code;
    const char* text;
    int flag;
    size_t codeLen, textLen;
  } cases[] = {{"510050", "50ETF", 1, 6, 5}, {longCode.c_str(), longText.c_str(), 0, 23, 31}, {"", nullptr, 0, 0, 0}};
  for (const Case& c : cases) {
    CKRDCM_struStockMarketCode s = StockKey(c.code, c.text, c.flag);
    ASSERT_EQ(60u, sizeof s);
    EXPECT_EQ(c.codeLen, strnlen(s.szCode, 24));
    EXPECT_EQ(c.textLen, strnlen(s.szName, 32));
    EXPECT_EQ(c.flag, KR_ReadInt32At(&s, 56));
    KR_struStockTickQuery u = UnderlyingKey(c.code, c.text, c.flag, kTickPerMinute);
    ASSERT_EQ(72u, sizeof u);
    // The stock key is the first 60 bytes of the tick key. The two integers behind it stay zero
    // and the mode comes last, at 68.
    EXPECT_EQ(0, std::memcmp(&u, &s, 60));
    EXPECT_EQ(0, KR_ReadInt32At(&u, 60));
    EXPECT_EQ(0, KR_ReadInt32At(&u, 64));
    EXPECT_EQ(kTickPerMinute, KR_ReadInt32At(&u, 68));
  }
  // Of the market numbers tried, only 6 gives the flag 1; 7 and 0 both give 0.
  EXPECT_EQ(1, StockMarketFlag(6));
  EXPECT_EQ(0, StockMarketFlag(7));
  EXPECT_EQ(0, StockMarketFlag(0));
}

TEST(TrendWndCore, MarketHeadFields) {
  const int counts[5] = {1, 0, 0, 0, 0}, sizes[5] = {88, 0, 0, 0, 0};
  __KR_ReqHead_Normal h = KrMarketHead(1203, counts, 5, sizes, 5, 1, 0, 1925, 0x10ABC, 20270315, 103000);
  const char* p = (const char*)&h;
  // The single byte at offset 12 puts the integers after it on odd offsets, so this size and the
  // reads below hold only while the struct is packed.
  ASSERT_EQ(101u, sizeof h);
  // The head's first integer is its own length.
  EXPECT_EQ(101, KR_ReadInt32At(p, 0));
  EXPECT_EQ(1000000, KR_ReadInt32At(p, 4));
  EXPECT_EQ(1203, KR_ReadInt32At(p, 8));
  EXPECT_EQ(0, p[12]);
  EXPECT_EQ(1, KR_ReadInt32At(p, 13));
  // Five counts of four bytes start at 17, so the sizes start at 17 + 20 = 37. The single request
  // body has 88 bytes, the size of the option tick key.
  EXPECT_EQ(1, KR_ReadInt32At(p, 17));
  EXPECT_EQ(0, KR_ReadInt32At(p, 21));
  EXPECT_EQ(88, KR_ReadInt32At(p, 37));
  EXPECT_EQ(1925, KR_ReadInt32At(p, 69));
  EXPECT_EQ(0x10ABC, KR_ReadInt32At(p, 73));
  EXPECT_EQ(0, KR_ReadInt32At(p, 77));
  EXPECT_EQ(0, KR_ReadInt32At(p, 81));
  EXPECT_EQ(20270315, KR_ReadInt32At(p, 85));
  EXPECT_EQ(103000, KR_ReadInt32At(p, 89));
  EXPECT_EQ(2000000, KR_ReadInt32At(p, 93));
  EXPECT_EQ(0, KR_ReadInt32At(p, 97));
}

KRMD_struOptionIndicator Ind(int id, int64_t v, const char* code) {
  KRMD_struOptionIndicator r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.szCode, code);
  r.nIndicatorId = id;
  r.iValue = v;
  return r;
}

TEST(TrendWndCore, IndicatorBlockAndMoneyness) {
  // The same strike reads opposite ways for the two letters: 29000 against 29500 is 1 for 'C' and
  // -1 for 'P'. Equal prices give 0 for both.
  struct M {
    char cp;
    uint32_t strike, last;
    int want;
  } ms[] = {{'C', 29000, 29500, 1}, {'C', 30000, 29500, -1}, {'P', 30000, 29500, 1},
            {'P', 29000, 29500, -1}, {'C', 29500, 29500, 0},  {'P', 29500, 29500, 0},
            {'C', 29500, 0, 2},      {'P', 29500, 0, 2}};  // no underlying price: not known
  for (const M& m : ms) EXPECT_EQ(m.want, Moneyness(m.cp, m.strike, m.last)) << m.cp << m.strike;

  KRMD_struOptionBasicInfo basic;
  std::memset(&basic, 0, sizeof basic);
  basic.cCallOrPut = 'P';
  basic.nExercisePrice = 30000;
  KRMD_struOptionSnapshot snap;
  std::memset(&snap, 0, sizeof snap);
  snap.nLastPrice = 862;
  snap.nHighPrice = 880;
  snap.nLowPrice = 822;
  snap.iTotalVolume = 23456;
  // Id 605 has no field in the block, so its 999999 must not turn up anywhere. The last row has a
  // different code, to show which row's code is kept.
  const KRMD_struOptionIndicator rows[] = {
      Ind(601, -4500, "A1"), Ind(602, -120, "A1"), Ind(603, 31000, "A1"), Ind(604, 2500, "A1"),
      Ind(605, 999999, "A1"), Ind(608, 2210, "A1"), Ind(609, 870, "A1"), Ind(617, 500, "A1"),
      Ind(618, 362, "LAST")};
  // The put's strike 3.0000 against the underlying at 2.9000: in the money; against 3.0500: out of it,
  // whatever the option's own last price 0.0862 (the strike is never compared with a premium).
  struct U {
    uint32_t underlying;
    int want;
  } us[] = {{29000, 1}, {30500, -1}, {30000, 0}, {0, 2}};
  for (const U& u : us)
    EXPECT_EQ(u.want, IndicatorBlock(rows, 9, basic, snap, u.underlying).nMoneyness) << u.underlying;
  KR_IndicatorBlock b = IndicatorBlock(rows, 9, basic, snap, 29000);
  EXPECT_STREQ("LAST", b.szCode);
  EXPECT_EQ(1, b.nMoneyness);
  EXPECT_DOUBLE_EQ(0.088, b.dHigh);
  EXPECT_DOUBLE_EQ(0.0822, b.dLow);
  EXPECT_EQ(23456, b.iVolume);
  // Raw values are ten-thousandths and keep their sign: -4500 / 10000 = -0.45.
  EXPECT_DOUBLE_EQ(-0.45, b.dDelta);
  EXPECT_DOUBLE_EQ(-0.012, b.dTheta);
  EXPECT_DOUBLE_EQ(3.1, b.dGamma);
  EXPECT_DOUBLE_EQ(0.25, b.dVega);
  EXPECT_DOUBLE_EQ(0.221, b.dImpliedVol);
  EXPECT_DOUBLE_EQ(0.087, b.dTheoretical);
  EXPECT_DOUBLE_EQ(0.05, b.dIntrinsic);
  EXPECT_DOUBLE_EQ(0.0362, b.dTimeValue);
  // Only unknown ids: the values stay zero.
  KR_IndicatorBlock z = IndicatorBlock(rows + 4, 1, basic, snap, 29000);
  EXPECT_EQ(0.0, z.dDelta);
  EXPECT_EQ(0.0, z.dTimeValue);
  EXPECT_EQ(0.0, z.dImpliedVol);
}

TEST(TrendWndCore, PrecisionDaysAndSavedRecords) {
  KRMD_struOptionBasicInfo basic;
  std::memset(&basic, 0, sizeof basic);
  // Four bytes take the terminating zero along, so the type compares as a complete text.
  std::memcpy(basic.szUnderlyingType, "EBS", 4);
  EXPECT_EQ(4, OptionPrecision(basic, nullptr));
  std::memcpy(basic.szUnderlyingType, "ASH", 4);
  EXPECT_EQ(3, OptionPrecision(basic, nullptr));
  std::memcpy(basic.szUnderlyingType, "30", 3);  // four decimals only for "EBS" in the chart
  EXPECT_EQ(3, OptionPrecision(basic, nullptr));
  KRMD_struOptionSnapshot snap;
  std::memset(&snap, 0, sizeof snap);
  // Differs from both defaults, 3 and 4, so a result of 2 can only come from the snapshot.
  snap.nPrecision = 2;
  EXPECT_EQ(2, OptionPrecision(basic, &snap));

  // 28 February to 1 March is one day in 2027 and two in the leap year 2028. -1 stands for the day
  // before as well as for dates that are refused: zero, negative, month 13, 30 February, and a
  // year before 1900.
  struct D {
    int date, today, want;
  } ds[] = {{20270315, 20270315, 0},  {20270322, 20270315, 7},   {20270301, 20270228, 1},
            {20280301, 20280228, 2},  {20270314, 20270315, -1},  {20280101, 20271231, 1},
            {0, 20270315, -1},        {-5, 20270315, -1},        {20271301, 20270315, -1},
            {20270230, 20270315, -1}, {18991231, 20270315, -1},  {99999999, 20270315, -1}};
  for (const D& d : ds) EXPECT_EQ(d.want, DaysTo(d.date, d.today)) << d.date << " from " << d.today;

  // Thirty characters are cut to 23 in each text, which leaves the last of the 24 bytes as the
  // terminator.
  KR_MarketTrendSaveData r = TrendSaveRecord(std::string(30, 'n'), std::string(30, 'c'), 1);
  EXPECT_EQ(23u, strnlen(r.szName, 24));
  EXPECT_EQ(23u, strnlen(r.szCode, 24));
  EXPECT_EQ(1, r.nPage);
  EXPECT_TRUE(IsStockCode("510050"));
  EXPECT_FALSE(IsStockCode("51005"));
  // An option's trade code also begins with the six digits; it is refused because its length is
  // measured past them.
  EXPECT_FALSE(IsStockCode("510050C2703M02950"));
  EXPECT_FALSE(IsStockCode(nullptr));
}

}  // namespace
