// The put-delivery estimate at scale: 200 positions against 3,000 basic records, the indexed pass the fund
// strip runs beside a plain scan of the whole list per position, in alternating blocks of one run. Both must
// give the same total; the figure is printed, not asserted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KrAssetPanelCore.h"

namespace {

struct Fixture {
  std::vector<KRMD_struOptionBasicInfo> basics;
  std::vector<CKROptionAnsFun0302> positions;
  std::map<std::string, int> prices;  // underlying code -> last (1/10000 yuan); absent: no snapshot
};

void Put(char* dst, size_t n, const std::string& s) {
  std::memset(dst, 0, n);
  std::memcpy(dst, s.data(), s.size() < n ? s.size() : n);
}

// 3,000 records over 10 underlyings (the first 8 with snapshots), calls and puts, two expiries each code
// appearing twice (so the earliest date decides); 200 short positions, calls and puts, Shanghai and
// Shenzhen, some not in the list at all.
Fixture MakeFixture() {
  Fixture f;
  const char* unders[] = {"510050", "510300", "600000", "159919", "000001", "510500", "159915", "600036",
                          "510180", "159901"};
  for (int u = 0; u < 8; ++u) f.prices[unders[u]] = 25000 + u * 3000;
  for (int i = 0; i < 3000; ++i) {
    KRMD_struOptionBasicInfo r;
    std::memset(&r, 0, sizeof r);
    const std::string under = unders[i % 10];
    Put(r.szOptionCode, sizeof r.szOptionCode, std::to_string(10001000 + i / 2));
    Put(r.szUnderlyingCode, sizeof r.szUnderlyingCode, under);
    r.cCallOrPut = (i / 2) % 2 ? 'P' : 'C';
    r.iContractUnit = 10000;
    r.nExercisePrice = uint32_t(20000 + (i % 37) * 500);
    r.nExerciseDate = i % 2 ? 20270125 : 20261223;  // each code twice: the second record is earlier
    f.basics.push_back(r);
  }
  for (int i = 0; i < 200; ++i) {
    CKROptionAnsFun0302 p;
    std::memset(&p, 0, sizeof p);
    const int rec = (i * 29) % 3200;  // some codes beyond the list
    Put(p.szContractCode, sizeof p.szContractCode, std::to_string(10001000 + rec / 2));
    const std::string under = unders[(rec < 3000 ? rec : 0) % 10];
    const bool shanghai = under.compare(0, 3, "600") == 0 || under.compare(0, 2, "51") == 0;
    p.nMarket = shanghai ? 12 : 11;
    p.cCode2 = '1';
    p.cPositionSide = i % 5 == 0 ? '0' : '1';  // every fifth a long position
    p.llTotalPosition = 1 + i % 7;
    f.positions.push_back(p);
  }
  return f;
}

std::string Fixed(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

bool SnapshotOf(const Fixture& f, const CKRDCM_struStockMarketCode& code, CKRDCM_struStockMarketData& out) {
  const auto it = f.prices.find(Fixed(code.szCode, sizeof code.szCode));
  if (it == f.prices.end()) return false;
  std::memset(&out, 0, sizeof out);
  out.nLastPrice = it->second;
  return true;
}

// The plain scan: the earliest date over the whole list, then the whole list again for the first put of that
// date in the money, per position.
double LinearEstimate(const Fixture& f) {
  double total = 0;
  const krasset::SnapshotGetter snap = [&f](const CKRDCM_struStockMarketCode& c, CKRDCM_struStockMarketData& o) {
    return SnapshotOf(f, c, o);
  };
  for (const CKROptionAnsFun0302& p : f.positions) {
    if (p.cCode2 != '1' || p.cPositionSide != '1') continue;
    const int market = krasset::TradeExchangeToMarketExchange(p.nMarket);
    const std::string code = Fixed(p.szContractCode, sizeof p.szContractCode);
    int date = 99991231;
    for (const KRMD_struOptionBasicInfo& r : f.basics)
      if (code == Fixed(r.szOptionCode, sizeof r.szOptionCode) && krasset::BasicMarket(r) == market &&
          r.nExerciseDate < date)
        date = r.nExerciseDate;
    for (const KRMD_struOptionBasicInfo& r : f.basics) {
      if (code != Fixed(r.szOptionCode, sizeof r.szOptionCode) || krasset::BasicMarket(r) != market) continue;
      if (r.cCallOrPut != 'P' || r.nExerciseDate != date) continue;
      if (krasset::IsInTheMoney(r, snap) != 1) continue;
      total += double(p.llTotalPosition * int64_t(r.nExercisePrice) * r.iContractUnit);
      break;
    }
  }
  return total / 10000.0;
}

TEST(PutDeliveryScale, IndexedPassAgreesWithThePlainScanAndIsTimedBesideIt) {
  const Fixture f = MakeFixture();
  const krasset::SnapshotGetter snap = [&f](const CKRDCM_struStockMarketCode& c, CKRDCM_struStockMarketData& o) {
    return SnapshotOf(f, c, o);
  };
  krasset::BasicIndex index;
  index.Build(f.basics.data(), int(f.basics.size()));
  double indexed = 0;
  ASSERT_TRUE(krasset::PutDeliveryFund(index, f.positions.data(), int(f.positions.size()), snap, indexed));
  const double linear = LinearEstimate(f);
  EXPECT_GT(indexed, 0) << "the fixture holds in-the-money short puts";
  EXPECT_DOUBLE_EQ(linear, indexed);

  using Clock = std::chrono::steady_clock;
  double tIndexed = 0, tLinear = 0;
  const int kBlocks = 4, kPerBlock = 2;
  for (int b = 0; b < kBlocks; ++b) {
    auto t0 = Clock::now();
    for (int i = 0; i < kPerBlock; ++i) {
      double y = 0;
      krasset::PutDeliveryFund(index, f.positions.data(), int(f.positions.size()), snap, y);
      ASSERT_DOUBLE_EQ(indexed, y);
    }
    auto t1 = Clock::now();
    for (int i = 0; i < kPerBlock; ++i) ASSERT_DOUBLE_EQ(linear, LinearEstimate(f));
    auto t2 = Clock::now();
    tIndexed += std::chrono::duration<double, std::micro>(t1 - t0).count();
    tLinear += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  const int passes = kBlocks * kPerBlock;
  std::printf("put-delivery pass, 200 positions x 3000 basic records: indexed %.1f us, plain scan %.1f us, "
              "%.1f times faster (%d passes each, alternating blocks)\n",
              tIndexed / passes, tLinear / passes, tIndexed > 0 ? tLinear / tIndexed : 0.0, passes);
}

}  // namespace
