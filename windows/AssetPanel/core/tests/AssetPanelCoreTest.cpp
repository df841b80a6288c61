// The asset window's rules by table: amounts cut to cents, per cents, the panel's and the strip's funds
// texts, the put-delivery estimate (flags, market mapping, earliest exercise date, calls, in and out of the
// money, missing snapshots) and funddata.data (missing, short, long, unopenable).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KrAssetPanelCore.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using namespace krasset;

namespace {

TEST(AssetPanelCore, FormatAmountGroupsAndCutsTheCents) {
  struct Case {
    double amount;
    const char* text;
  } cases[] = {
      {999.99, "999.99"},
      {1000, "1,000.00"},
      {1234567.891, "1,234,567.89"},
      {1000000000, "1,000,000,000.00"},
      {0, "0.00"},
      {12.349, "12.34"},          // cut, not rounded
      {0.29, "0.29"},             // stored as 0.28999...: the cents stay
      {800000.29, "800,000.29"},
      {999999.999, "999,999.99"},
      {1000000, "1,000,000.00"},
      {12345678901234.5, "12345,678,901,234.50"},
      {-1234.56, "-1,234.56"},    // the sign before the grouped whole part
      {-0.5, "-0.50"},
      {-0.001, "0.00"},           // nothing left to carry a sign
      {-1000000000.07, "-1,000,000,000.07"},
      {1e300, "0.00"},            // beyond the 64-bit range
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, FormatAmount(c.amount)) << c.amount;
  EXPECT_EQ("0.00", FormatAmount(std::nan("")));
}

TEST(AssetPanelCore, PercentTextAndFundsTexts) {
  EXPECT_EQ("12.35%", PercentText(0.123456));
  EXPECT_EQ("0.00%", PercentText(0));
  EXPECT_EQ("100.00%", PercentText(1));

  CKROptionAnsFun0301 rows[2];
  std::memset(rows, 0, sizeof rows);
  rows[0].cCurrency = '1';  // another currency first
  rows[0].dDynamicEquity = 5;
  rows[1].cCurrency = '0';
  rows[1].dDynamicEquity = 1234567.891;
  rows[1].dAvailable = 800000.29;
  rows[1].dMarginFrozen = 1000;
  rows[1].dOptionMarketValue = 12.349;
  rows[1].dRiskDegree1 = 0.123456;
  rows[1].dRiskDegree2 = 0.5;

  FundTexts t;
  t.equity = "kept";
  EXPECT_FALSE(PanelFundTexts(nullptr, 0, t));
  EXPECT_FALSE(PanelFundTexts(rows, 0, t));
  EXPECT_EQ("kept", t.equity);

  // The panel looks at the first row only.
  ASSERT_TRUE(PanelFundTexts(rows, 2, t));
  EXPECT_EQ("0.00", t.equity);
  EXPECT_EQ("0.00", t.available);
  EXPECT_EQ("0.00", t.margin);
  EXPECT_EQ("0.00", t.optionValue);
  EXPECT_EQ("-", t.risk1);
  EXPECT_EQ("-", t.risk2);
  ASSERT_TRUE(PanelFundTexts(rows + 1, 1, t));
  EXPECT_EQ("1,234,567.89", t.equity);
  EXPECT_EQ("800,000.29", t.available);
  EXPECT_EQ("1,000.00", t.margin);
  EXPECT_EQ("12.34", t.optionValue);
  EXPECT_EQ("12.35%", t.risk1);
  EXPECT_EQ("50.00%", t.risk2);

  // The strip takes the first renminbi row among all, and keeps its texts without one.
  FundTexts s;
  ASSERT_TRUE(StripFundTexts(rows, 2, s));
  EXPECT_EQ("1234567.89", s.equity);
  EXPECT_EQ("可用资金:800000.29", s.available);
  EXPECT_EQ("已占用保证金及冻结金额:1000.00", s.margin);
  EXPECT_EQ("12.35", s.optionValue);
  EXPECT_EQ("12.35%", s.risk1);
  EXPECT_EQ("50.00%", s.risk2);
  s.equity = "kept";
  EXPECT_FALSE(StripFundTexts(rows, 1, s));
  EXPECT_EQ("kept", s.equity);
}

// ---- the put-delivery estimate ----

KRMD_struOptionBasicInfo Basic(const char* code, const char* under, char cp, long long unit, uint32_t strike,
                               int date) {
  KRMD_struOptionBasicInfo r;
  std::memset(&r, 0, sizeof r);
  std::strncpy(r.szOptionCode, code, sizeof r.szOptionCode);
  std::strncpy(r.szUnderlyingCode, under, sizeof r.szUnderlyingCode);
  r.cCallOrPut = cp;
  r.iContractUnit = unit;
  r.nExercisePrice = strike;
  r.nExerciseDate = date;
  return r;
}

CKROptionAnsFun0302 Position(const char* code, int market, char c229, char c230, long long qty) {
  CKROptionAnsFun0302 p;
  std::memset(&p, 0, sizeof p);
  std::strncpy(p.szContractCode, code, sizeof p.szContractCode);
  p.nMarket = market;
  p.cCode2 = c229;
  p.cPositionSide = c230;
  p.llTotalPosition = qty;
  return p;
}

// Snapshots by underlying code: (last, previous close); a code absent has none.
struct Snapshots {
  std::map<std::string, std::pair<int, int>> prices;
  std::vector<CKRDCM_struStockMarketCode> asked;
  SnapshotGetter Getter() {
    return [this](const CKRDCM_struStockMarketCode& code, CKRDCM_struStockMarketData& out) {
      asked.push_back(code);
      const auto it = prices.find(code.szCode);
      if (it == prices.end()) return false;
      out.nLastPrice = it->second.first;
      out.nPreClose = it->second.second;
      return true;
    };
  }
};

TEST(AssetPanelCore, MarketMappingAndTheSnapshotsCodeRecord) {
  const int trade[] = {1, 2, 11, 12, 0, 5, 13};
  const int market[] = {0, 1, 7, 6, -1, -1, -1};
  for (size_t i = 0; i < sizeof trade / sizeof trade[0]; ++i)
    EXPECT_EQ(market[i], TradeExchangeToMarketExchange(trade[i])) << trade[i];

  struct Case {
    const char* under;
    int basicMarket, stockMarket;
  } cases[] = {{"510050", 6, 1}, {"600000", 6, 1}, {"159919", 7, 0}, {"000001", 7, 0}, {"60", 7, 0}, {"", 7, 0}};
  for (const Case& c : cases) {
    const KRMD_struOptionBasicInfo r = Basic("10000001", c.under, 'P', 10000, 25000, 20270625);
    EXPECT_EQ(c.basicMarket, BasicMarket(r)) << c.under;
    const CKRDCM_struStockMarketCode code = UnderlyingCodeRecord(r);
    EXPECT_STREQ(c.under, code.szCode);
    EXPECT_EQ(c.stockMarket, code.nMarket) << c.under;
  }
  // An underlying code filling its field is not read into the next one.
  KRMD_struOptionBasicInfo full = Basic("10000001", "51005012", 'P', 10000, 25000, 20270625);
  std::strcpy(full.szUnderlyingName, "NAME");
  EXPECT_STREQ("51005012", UnderlyingCodeRecord(full).szCode);
}

TEST(AssetPanelCore, InTheMoneyByLastPriceOrPreviousClose) {
  Snapshots snaps;
  snaps.prices["510050"] = {24000, 23000};
  snaps.prices["510300"] = {0, 26000};  // no trade yet: the previous close
  snaps.prices["510500"] = {0, 0};      // a snapshot without a price
  struct Case {
    const char* under;
    char cp;
    uint32_t strike;
    int want;
  } cases[] = {
      {"510050", 'P', 25000, 1}, {"510050", 'P', 24000, 0}, {"510050", 'P', 23000, 0},
      {"510050", 'C', 23000, 1}, {"510050", 'C', 24000, 0}, {"510050", 'C', 25000, 0},
      {"510300", 'P', 25000, 0}, {"510300", 'P', 27000, 1}, {"510500", 'P', 25000, -1},
      {"159919", 'P', 25000, -1},  // no snapshot: not known
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, IsInTheMoney(Basic("1", c.under, c.cp, 10000, c.strike, 20270625), snaps.Getter()))
        << c.under << " " << c.cp << " " << c.strike;
  EXPECT_EQ(-1, IsInTheMoney(Basic("1", "510050", 'P', 10000, 25000, 20270625), SnapshotGetter()));
}

TEST(AssetPanelCore, PutDeliveryFundOfInTheMoneyShortPuts) {
  const KRMD_struOptionBasicInfo recs[] = {
      Basic("10000010", "510050", 'P', 10000, 25000, 20270625),  // the worked example
      Basic("10000011", "510050", 'C', 10000, 20000, 20270625),  // a call: never counts
      // Two records of one code and market: only the earliest exercise date's counts.
      Basic("10000012", "510050", 'P', 10000, 30000, 20270925),
      Basic("10000012", "510050", 'P', 10000, 26000, 20270625),
      Basic("90000001", "159919", 'P', 10000, 40000, 20270625),  // Shenzhen (market 7), no snapshot
      Basic("90000002", "159919", 'P', 10000, 40000, 20270625),
  };
  BasicIndex index;
  index.Build(recs, 6);
  EXPECT_EQ(20270625, GetEarliestExerciseDate(index, "10000012", 6));
  EXPECT_EQ(99991231, GetEarliestExerciseDate(index, "10000012", 7));
  EXPECT_EQ(99991231, GetEarliestExerciseDate(index, "nothing", 6));
  EXPECT_EQ(0, GetEarliestExerciseDate(BasicIndex(), "10000012", 6));

  Snapshots snaps;
  snaps.prices["510050"] = {24000, 23000};
  struct Case {
    const char* name;
    std::vector<CKROptionAnsFun0302> positions;
    double yuan;
  } cases[] = {
      {"short put in the money", {Position("10000010", 12, '1', '1', 2)}, 50000.0},
      {"flag at 229 not 1", {Position("10000010", 12, '0', '1', 2)}, 0},
      {"flag at 230 not 1", {Position("10000010", 12, '1', '0', 2)}, 0},
      {"covered", {Position("10000010", 12, '1', '2', 2)}, 0},
      {"trade market 1 maps to 0", {Position("10000010", 1, '1', '1', 2)}, 0},
      {"trade market 2 maps to 1", {Position("10000010", 2, '1', '1', 2)}, 0},
      {"trade market 11 is Shenzhen", {Position("10000010", 11, '1', '1', 2)}, 0},
      {"a call", {Position("10000011", 12, '1', '1', 2)}, 0},
      // The earliest record (strike 26000 > 24000) counts; the later one (30000) never does.
      {"earliest exercise date", {Position("10000012", 12, '1', '1', 1)}, 26000.0},
      {"no snapshot adds nothing", {Position("90000001", 11, '1', '1', 3)}, 0},
      {"two positions add up",
       {Position("10000010", 12, '1', '1', 2), Position("10000012", 12, '1', '1', 1), Position("x", 12, '1', '1', 9)},
       76000.0},
  };
  for (const Case& c : cases) {
    double yuan = -1;
    EXPECT_TRUE(PutDeliveryFund(index, c.positions.data(), int(c.positions.size()), snaps.Getter(), yuan)) << c.name;
    EXPECT_DOUBLE_EQ(c.yuan, yuan) << c.name;
  }

  // The worked example on both layouts, and out of the money above the strike.
  std::vector<CKROptionAnsFun0302> one = {Position("10000010", 12, '1', '1', 2)};
  double yuan = 0;
  ASSERT_TRUE(PutDeliveryFund(index, one.data(), 1, snaps.Getter(), yuan));
  EXPECT_EQ("50,000.00", PanelDeliveryText(true, yuan));
  EXPECT_EQ("50000.00", StripDeliveryText(true, yuan));
  snaps.prices["510050"] = {26000, 23000};
  ASSERT_TRUE(PutDeliveryFund(index, one.data(), 1, snaps.Getter(), yuan));
  EXPECT_EQ("0.00", PanelDeliveryText(true, yuan));

  // Nothing to compute without records or positions: "0.00" on both.
  EXPECT_FALSE(PutDeliveryFund(BasicIndex(), one.data(), 1, snaps.Getter(), yuan));
  EXPECT_FALSE(PutDeliveryFund(index, nullptr, 0, snaps.Getter(), yuan));
  EXPECT_EQ("0.00", PanelDeliveryText(false, yuan));
  EXPECT_EQ("0.00", StripDeliveryText(false, yuan));

  // One snapshot read per matching put, none for the rest.
  snaps.asked.clear();
  std::vector<CKROptionAnsFun0302> mixed = {Position("10000010", 12, '1', '1', 2), Position("10000011", 12, '1', '1', 2),
                                            Position("10000010", 12, '0', '0', 2)};
  PutDeliveryFund(index, mixed.data(), 3, snaps.Getter(), yuan);
  EXPECT_EQ(1u, snaps.asked.size());
}

// ---- funddata.data ----

class FundLayoutFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    if (!tmp) tmp = std::getenv("TEMP");
    dir_ = tmp ? tmp : ".";
    path_ = dir_ + "/kr_funddata_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".data";
    std::remove(path_.c_str());
  }
  void TearDown() override { std::remove(path_.c_str()); }
  void Write(const std::string& bytes) {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string Read() {
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) return "<missing>";
    std::string s;
    char buf[64];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
  }
  std::string dir_, path_;
};

TEST_F(FundLayoutFile, ReadGivesTheFlagOverWhatWasHeld) {
  int32_t flag = 0;
  EXPECT_FALSE(ReadLayoutFlag(path_, flag)) << "missing: the flag as held";
  EXPECT_EQ(kLayoutPanel, flag);
  EXPECT_EQ("<missing>", Read()) << "a read makes no file";

  struct Case {
    std::string bytes;
    int32_t flag;
  } cases[] = {
      {std::string(), 0},
      {std::string("\x01\x00", 2), 1},  // two bytes: the rest of the held 0
      {std::string("\x00\x00\x00\x00", 4), 0},
      {std::string("\x01\x00\x00\x00", 4), 1},
      {std::string("\x07\x00\x00\x00", 4), 7},
      {std::string("\x01\x00\x00\x00\xff\xff", 6), 1},  // bytes after the flag are not read
  };
  for (const Case& c : cases) {
    Write(c.bytes);
    flag = 0;
    ASSERT_TRUE(ReadLayoutFlag(path_, flag));
    EXPECT_EQ(c.flag, flag) << c.bytes.size();
  }
  // Only 1 means the strip.
  EXPECT_EQ(1, LayoutFlagFromBytes(reinterpret_cast<const unsigned char*>("\x01"), 1, 0));
  EXPECT_EQ(0x11223301, LayoutFlagFromBytes(reinterpret_cast<const unsigned char*>("\x01"), 1, 0x11223344));
}

TEST_F(FundLayoutFile, WriteKeepsExactlyTheFourBytes) {
  ASSERT_TRUE(WriteLayoutFlag(path_, kLayoutStrip));
  EXPECT_EQ(std::string("\x01\x00\x00\x00", 4), Read());
  int32_t flag = 0;
  ASSERT_TRUE(ReadLayoutFlag(path_, flag));
  EXPECT_EQ(kLayoutStrip, flag);
  ASSERT_TRUE(WriteLayoutFlag(path_, kLayoutPanel));
  EXPECT_EQ(std::string("\x00\x00\x00\x00", 4), Read());
}

TEST_F(FundLayoutFile, AWriteReplacesTheFileWholeAndAFailedOneLeavesIt) {
  Write(std::string("\x01\x00\x00\x00\xaa\xbb", 6));
  // The write goes through "<path>.tmp": while that cannot be made (here a folder stands in its place, as a
  // full disk or a crash would stop the write) the old flag stays; a write in place would have changed it.
  const std::string tmp = path_ + ".tmp";
#ifdef _WIN32
  ASSERT_TRUE(CreateDirectoryA(tmp.c_str(), nullptr));
#else
  ASSERT_EQ(0, mkdir(tmp.c_str(), 0700));
#endif
  EXPECT_FALSE(WriteLayoutFlag(path_, kLayoutPanel));
  EXPECT_EQ(std::string("\x01\x00\x00\x00\xaa\xbb", 6), Read());
  std::remove(tmp.c_str());
#ifdef _WIN32
  RemoveDirectoryA(tmp.c_str());
#endif
  // Once it can, the flag changes, the bytes after it stay, and no temporary file is left.
  ASSERT_TRUE(WriteLayoutFlag(path_, kLayoutPanel));
  EXPECT_EQ(std::string("\x00\x00\x00\x00\xaa\xbb", 6), Read());
  std::FILE* left = std::fopen(tmp.c_str(), "rb");
  EXPECT_EQ(nullptr, left);
  if (left) std::fclose(left);
}

#ifdef _WIN32
// A file the read cannot open for writing (held open by another reader that shares only reading) still gives
// its flag and stays whole: a read never creates, empties or changes the file.
TEST_F(FundLayoutFile, AReadNeverWritesTheFile) {
  const std::string stored("\x01\x00\x00\x00\xaa\xbb", 6);
  Write(stored);
  HANDLE holder =
      CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  int32_t flag = 0;
  EXPECT_TRUE(ReadLayoutFlag(path_, flag));
  EXPECT_EQ(kLayoutStrip, flag);
  CloseHandle(holder);
  EXPECT_EQ(stored, Read());
}
#endif

TEST_F(FundLayoutFile, AFileThatCannotBeOpenedKeepsThePanelAndIsNotWritten) {
  const std::string none = dir_ + "/kr_no_such_folder_79/sub/funddata.data";
  int32_t flag = 0;
  EXPECT_FALSE(ReadLayoutFlag(none, flag));
  EXPECT_EQ(kLayoutPanel, flag);
  EXPECT_FALSE(WriteLayoutFlag(none, kLayoutStrip));
  EXPECT_FALSE(WriteLayoutFlag(dir_, kLayoutStrip)) << "a folder is no file";
  EXPECT_FALSE(ReadLayoutFlag("", flag));
}

}  // namespace
