// PlaybookStore's five calls against the engine kit's fake market data layer: buffers and result codes,
// the lookups, the premium rule on real snapshots, candidates with their values and Greeks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KrEngineFakes.h"
#include "PlaybookStoreEngine.h"

namespace {

// Market() also registers a stock server under handle 2, so the two handles have to differ.
const int kMarket = 5;

// One entry feeds the basic record, the market code, the snapshot and the indicator rows, so these
// agree with each other. Prices and strikes are in ten-thousandths: strike 25000 is 2.5 and ask
// 1010 is 0.101. With a contract unit of 10000, the money value of one contract is the same
// number, 0.101 x 10000 = 1010.
struct Contract {
  // The strings are borrowed, so whatever backs them must outlive the entry; the performance test
  // has to arrange this for its generated names.
  const char* option;  // option code (the key of snapshots and indicators)
  const char* trade;   // trading code
  char cp;
  uint32_t strike;
  uint32_t bid1, ask1, last, snapRef;  // snapshot; bid1 == UINT32_MAX: no snapshot
  // Kept different from snapRef (940 against 950 in the first contract), so that a test can tell
  // which reference price a fallback took.
  uint32_t basicRef;
  double margin;
  const char* underlying;
  char status;
};

const uint32_t kNoSnap = 0xFFFFFFFFu;

KRMD_struOptionBasicInfo BasicOf(const Contract& c) {
  KRMD_struOptionBasicInfo b;
  // Clearing the record ends the strings copied without a terminator and gives unset bytes a fixed
  // value, which matters because tests compare whole records byte by byte.
  std::memset(&b, 0, sizeof b);
  std::snprintf(b.szOptionCode, sizeof b.szOptionCode, "%s", c.option);
  std::snprintf(b.szTradeCode, sizeof b.szTradeCode, "%s", c.trade);
  std::snprintf(b.szContractName, sizeof b.szContractName, "N%s", c.option);
  // Copies at most 8 characters and no terminator; a shorter code such as 510050 is ended by the
  // zeros already there.
  std::memcpy(b.szUnderlyingCode, c.underlying, strnlen(c.underlying, 8));
  std::snprintf(b.szUnderlyingName, sizeof b.szUnderlyingName, "ETF");
  std::memcpy(b.szUnderlyingType, "EBS", 4);
  b.cCallOrPut = c.cp;
  b.iContractUnit = 10000;
  b.nExercisePrice = c.strike;
  b.nRefPrice = c.basicRef;
  // This becomes the margin of a sold leg: the first call sold alone is expected to show 3000, and
  // a sold pair shows the sum of its two legs.
  b.dAmount = c.margin;
  b.arrcStatus[0] = c.status;
  return b;
}

// Calls 2.5 and 2.6, puts 2.4 and 2.5 of one underlying, in this order.
const std::vector<Contract> kChain = {
    {"10000001", "510050C2506M02500", 'C', 25000, 990, 1010, 1000, 950, 940, 3000, "510050", '0'},
    {"10000002", "510050C2506M02600", 'C', 26000, 590, 610, 600, 550, 540, 2800, "510050", '0'},
    {"10000003", "510050P2506M02400", 'P', 24000, 190, 210, 200, 150, 140, 2000, "510050", '0'},
    {"10000004", "510050P2506M02500", 'P', 25000, 490, 510, 500, 450, 440, 2500, "510050", '0'},
};

class PlaybookStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CKR_EngineFakes::Get().Install();
    // The engine remembers the market handle between calls, so it has to be dropped here or a
    // handle from an earlier test would carry over. Some tests call SetUp again midway to start
    // from a new market.
    KrPlaybook_ForgetMarketHandle();
  }
  void TearDown() override { KrPlaybook_ForgetMarketHandle(); }

  // The option market with these contracts (indicator rows for the first two calls and the puts) on the server
  // with that handle.
  void Market(const std::vector<Contract>& chain, bool server = true, int handle = kMarket) {
    CKR_EngineFakes& f = CKR_EngineFakes::Get();
    // With a stock server registered first under another handle, the engine has to choose by
    // server type. Taking the first one would lead to a handle that has no option rows.
    f.AddMarketServer(2, KRRADORIVU_STOCK);
    // With server false the rows below are still stored under the handle, so a test of the missing
    // server fails on the server and not on absent data.
    if (server) f.AddMarketServer(handle, KRRADORIVU_OPTION);
    std::vector<KRMD_struOptionBasicInfo> basics;
    std::vector<CKRDCM_struOptionMarketCode> codes;
    std::vector<KRMD_struOptionSnapshot> snaps;
    std::vector<KRMD_struOptionIndicator> ind;
    for (size_t i = 0; i < chain.size(); ++i) {
      const Contract& c = chain[i];
      basics.push_back(BasicOf(c));
      CKRDCM_struOptionMarketCode code;
      std::memset(&code, 0, sizeof code);
      std::snprintf(code.szOptionCode, sizeof code.szOptionCode, "%s", c.option);
      std::snprintf(code.szTradeCode, sizeof code.szTradeCode, "%s", c.trade);
      code.nMarket = 7;
      codes.push_back(code);
      // A contract marked kNoSnap gets no snapshot row at all, which differs from a row whose
      // prices are 0. Its basic record, code and indicators are still supplied.
      if (c.bid1 != kNoSnap) {
        KRMD_struOptionSnapshot s;
        std::memset(&s, 0, sizeof s);
        std::snprintf(s.szCode, sizeof s.szCode, "%s", c.option);
        s.nRefPrice = c.snapRef;
        s.nLastPrice = c.last;
        for (int l = 0; l < 5; ++l) {
          // Levels move away from the best price in steps of 10, so bid 990 gives 990, 980, 970,
          // 960, 950. A best price of 0 leaves all five at 0, since subtracting from it would wrap
          // the unsigned value.
          s.arrnSide1Price[l] = c.bid1 ? c.bid1 - 10 * l : 0;
          s.arrnSide2Price[l] = c.ask1 ? c.ask1 + 10 * l : 0;
        }
        snaps.push_back(s);
      }
      for (int g = 0; g < 5; ++g) {  // delta 0.5 (calls) or -0.5 (puts) plus i/100; the others g/10 + i/100
        KRMD_struOptionIndicator r;
        std::memset(&r, 0, sizeof r);
        std::snprintf(r.szCode, sizeof r.szCode, "%s", c.option);
        r.nIndicatorId = 601 + g;
        // The contract's index is part of the value, so a Greek read from the wrong contract shows
        // up. The put at index 2 gets -0.5 + 0.02 = -0.48 for g = 0 and 0.4 + 0.02 = 0.42 for g =
        // 4.
        const double v = (g == 0 ? (c.cp == 'C' ? 0.5 : -0.5) : g / 10.0) + i / 100.0;
        // The value is stored times 10000. Adding half a unit away from zero before the truncating
        // cast keeps a product such as -4699.9999 at -4700.
        r.iValue = static_cast<int64_t>(v * 10000 + (v < 0 ? -0.5 : 0.5));
        ind.push_back(r);
      }
    }
    f.SetMarketRows(handle, 1032, basics.data(), int(basics.size()), sizeof basics[0]);
    f.SetMarketRows(handle, 1012, codes.data(), int(codes.size()), sizeof codes[0]);
    f.SetMarketRows(handle, 1104, snaps.data(), int(snaps.size()), sizeof(KRMD_struOptionSnapshot));
    f.SetMarketRows(handle, 1105, ind.data(), int(ind.size()), sizeof ind[0]);
    f.SetMarketKey(1105, 20, 0, 16);  // an indicator row names its option at 20
  }

  // Packs the records back to back in a fresh buffer. The buffer must be writable, because the
  // engine may reorder the caller's records.
  static std::vector<char> Records(const std::vector<Contract>& cs) {
    std::vector<char> out;
    for (const Contract& c : cs) {
      const KRMD_struOptionBasicInfo b = BasicOf(c);
      const char* p = reinterpret_cast<const char*>(&b);
      out.insert(out.end(), p, p + sizeof b);
    }
    return out;
  }

  static std::vector<char> Legs(const std::vector<std::pair<const Contract*, std::pair<char, int64_t>>>& legs) {
    // The filler is not zero, so a curve that depended on bytes outside the four fields set below
    // would meet junk. The two code fields are cleared first so that their strings still end.
    std::vector<char> out(legs.size() * KR_POLICYLEG_SIZE, 'x');  // bytes the builder owns
    for (size_t i = 0; i < legs.size(); ++i) {
      char* r = out.data() + i * KR_POLICYLEG_SIZE;
      std::memset(r + KR_POLICYLEG_TRADECODE, 0, 24);
      std::memset(r + KR_POLICYLEG_OPTIONCODE, 0, 16);
      std::memcpy(r + KR_POLICYLEG_TRADECODE, legs[i].first->trade, std::strlen(legs[i].first->trade));
      std::memcpy(r + KR_POLICYLEG_OPTIONCODE, legs[i].first->option, std::strlen(legs[i].first->option));
      r[KR_POLICYLEG_SIDE] = legs[i].second.first;
      // Copied as bytes because the quantity's place inside a char buffer need not be aligned for
      // a 64-bit integer.
      std::memcpy(r + KR_POLICYLEG_QUANTITY, &legs[i].second.second, 8);
    }
    return out;
  }
};

// A view into the call's buffer, valid until that buffer is deleted.
const KR_struPolicyPoint* Points(const char* p) {
  return reinterpret_cast<const KR_struPolicyPoint*>(p);
}
const KR_struPolicyCode* Rows(const char* p) {
  return reinterpret_cast<const KR_struPolicyCode*>(p);
}

// Runs first in this binary: the catalogue is built by whichever call comes first.
TEST_F(PlaybookStoreTest, CandidatesBeforeAnyOtherCallFindStrategyOne) {
  Market(kChain);
  std::vector<char> table = Records(kChain);
  char* rows = nullptr;
  int count = -5;
  ASSERT_EQ(0, KrPlaybook_GetPolicyCodeTable(1, table.data(), 4, rows, count, 0));
  EXPECT_EQ(2, count);
  delete[] rows;
}

TEST_F(PlaybookStoreTest, CatalogueBufferRule) {
  const int bytes = 9 * 606;
  struct Case {
    int capacity;
    bool haveBuffer, reused;
    int result;
  };
  // A buffer of exactly 9 x 606 = 5454 bytes is reused here, whereas the curve calls need one byte
  // more than their size. One byte less, or a null pointer, leads to a new buffer, and a negative
  // capacity is refused.
  const Case cases[] = {{bytes, true, true, 0}, {bytes - 1, true, false, 0}, {bytes + 100, true, true, 0},
                        {0, false, false, 0},   {bytes, false, false, 0},    {-1, true, true, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    char* held = c.haveBuffer ? new char[bytes + 100] : nullptr;
    if (held) std::memset(held, 0x5A, bytes + 100);
    char* buf = held;
    int count = -3;
    EXPECT_EQ(c.result, KrPlaybook_GetPolicy(-1, buf, count, c.capacity));
    if (c.result != 0) {
      // A refused call must leave pointer, count and contents as they were; the -3 and the 0x5A
      // pattern are there to show any write.
      EXPECT_EQ(held, buf);
      EXPECT_EQ(-3, count);
      EXPECT_EQ(0x5A, static_cast<unsigned char>(buf[0]));
    } else {
      // For the null cases held is null too, so a false comparison also proves that a buffer was
      // allocated.
      EXPECT_EQ(c.reused, buf == held);
      EXPECT_EQ(9, count);
      EXPECT_EQ(0, std::memcmp(buf, krpb::Catalogue(), bytes));
    }
    delete[] buf;
  }
}

TEST_F(PlaybookStoreTest, CatalogueCurveFromSnapshots) {
  Market(kChain);
  // premium by side: 1 bought call (ask 0.101), 2 sold put 2.4 (bid 0.019), 4 sold call (bid 0.099).
  struct Case {
    int64_t id;
    std::vector<Contract> recs;
    double anchorProfit;  // index 8 or 12 (single) or 10 (pair)
    int anchor;
  };
  // Bought strategies (1, 3, 7, 8) pay the ask and sold ones (2, 4, 5, 6) receive the bid. The
  // anchors are points where the options expire worthless, leaving just the premium: id 5 keeps
  // 990 + 490 = 1480 at the shared strike, and id 6 keeps 590 + 190 = 780 between its strikes.
  const Case cases[] = {
      {1, {kChain[0]}, -1010, 8},
      {2, {kChain[2]}, 190, 12},
      {3, {kChain[2]}, -210, 12},
      {4, {kChain[0]}, 990, 8},
      {5, {kChain[0], kChain[3]}, 990 + 490, 10},
      {6, {kChain[1], kChain[2]}, 590 + 190, 10},
      {7, {kChain[0], kChain[3]}, -(1010 + 510), 10},
      {8, {kChain[1], kChain[2]}, -(610 + 210), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<char> recs = Records(c.recs);
    char* pts = nullptr;
    int count = -1;
    ASSERT_EQ(0, KrPlaybook_GetPolicyData(c.id, recs.data(), 6, pts, count, 0));
    ASSERT_EQ(21, count);
    ASSERT_NE(nullptr, pts);
    EXPECT_NEAR(c.anchorProfit, Points(pts)[c.anchor].dProfit, 1e-6);
    // Same as the core's curve over the premiums the snapshots give.
    krpb::CurveLeg a = {c.recs[0].strike, 0, 10000}, b = {};
    a.premium = c.id == 1 || c.id == 3 || c.id >= 7 ? c.recs[0].ask1 : c.recs[0].bid1;
    if (c.recs.size() > 1) b = {c.recs[1].strike, c.id >= 7 ? c.recs[1].ask1 : c.recs[1].bid1, 10000};
    KR_struPolicyPoint want[21];
    krpb::CatalogueCurve(c.id, a, b, want);
    // Compared byte for byte, so the engine must pass the core the same strikes, premiums and
    // units, with no rounding in between.
    EXPECT_EQ(0, std::memcmp(want, pts, sizeof want));
    delete[] pts;
  }
}

TEST_F(PlaybookStoreTest, CatalogueCurvePremiumFallbacks) {
  // No ask: the last price; no last either: the basic information's reference price (not the snapshot's).
  struct Case {
    uint32_t ask1, last;
    double premium;
  };
  const Case cases[] = {{1010, 1000, 1010}, {0, 1000, 1000}, {0, 0, 940}};
  for (const Case& c : cases) {
    // Repeating the set-up reinstalls the fakes and drops the remembered handle, so each case
    // prices from its own single contract.
    SetUp();
    Contract k = kChain[0];
    k.ask1 = c.ask1;
    k.last = c.last;
    Market({k});
    std::vector<char> recs = Records({k});
    char* pts = nullptr;
    int count = 0;
    ASSERT_EQ(0, KrPlaybook_GetPolicyData(1, recs.data(), 6, pts, count, 0));
    ASSERT_EQ(21, count);
    // At this point the call expires worthless and the loss is the whole premium. The last case
    // expects 940, the basic record's reference, where the snapshot's own would give 950.
    EXPECT_NEAR(-c.premium, Points(pts)[8].dProfit, 1e-6) << "the anchor: -c x u";
    delete[] pts;
  }
}

TEST_F(PlaybookStoreTest, CatalogueCurveIdsSnapshotsAndBuffers) {
  Contract noSnap = kChain[3];
  noSnap.bid1 = kNoSnap;
  Market({kChain[0], kChain[1], kChain[2], noSnap});
  const int bytes = 21 * 26;
  struct Case {
    const char* what;
    int64_t id;
    std::vector<Contract> recs;
    int capacity;
    int result, count;
    bool reused;  // the caller's buffer kept (also when nothing is written)
  };
  // This is 4294967297, whose low 32 bits are 1. An id cut to 32 bits would pass as strategy 1 and
  // produce a curve.
  const int64_t high = (int64_t(1) << 32) | 1;
  // A count of -7 means the call never wrote it, while 0 means it was set to say there is no
  // curve. Id 9 succeeds without touching the count; a missing snapshot also succeeds but sets it
  // to 0. The size is 21 x 26 = 546 bytes, and capacity 546 still leads to a new buffer while 547
  // keeps the caller's.
  const Case cases[] = {
      {"id 9 computes nothing", 9, {kChain[0]}, bytes + 1, 0, -7, true},
      {"id 10", 10, {kChain[0]}, bytes + 1, -1, -7, true},
      {"high bits", high, {kChain[0]}, bytes + 1, -1, -7, true},
      {"no snapshot of the put", 7, {kChain[0], noSnap}, bytes + 1, 0, 0, true},
      {"capacity 21 points: a new buffer", 1, {kChain[0]}, bytes, 0, 21, false},
      {"one byte more: reused", 1, {kChain[0]}, bytes + 1, 0, 21, true},
      {"none", 1, {kChain[0]}, 0, 0, 21, false},
      {"negative capacity", 1, {kChain[0]}, -1, -1, -7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> recs = Records(c.recs);
    // The real size covers the largest capacity any case states, so reuse never writes past the
    // end.
    char* held = new char[bytes + 1];
    std::memset(held, 0x5A, bytes + 1);
    char* pts = held;
    int count = -7;
    EXPECT_EQ(c.result, KrPlaybook_GetPolicyData(c.id, recs.data(), 6, pts, count, c.capacity));
    EXPECT_EQ(c.count, count);
    EXPECT_EQ(c.reused, pts == held);
    if (c.count <= 0) {
      EXPECT_EQ(0x5A, static_cast<unsigned char>(pts[0])) << "points untouched";
    }
    if (c.count == 21) {
      // Unary plus hands the macro a copy of the field instead of a reference into the byte
      // buffer.
      EXPECT_EQ(1, +Points(pts)[0].iPolicyId);
    }
    delete[] pts;
  }
  // Null records: -1, nothing touched.
  char* pts = nullptr;
  int count = -7;
  EXPECT_EQ(-1, KrPlaybook_GetPolicyData(1, nullptr, 6, pts, count, 0));
  EXPECT_EQ(-7, count);
  EXPECT_EQ(nullptr, pts);
}

TEST_F(PlaybookStoreTest, StranglesWithThePutFirstSwapTheCallersRecords) {
  Market(kChain);
  for (int64_t id : {6, 8}) {
    SCOPED_TRACE(id);
    // Each order needs its own buffer because the call rewrites its input. After both calls the
    // second must equal the first byte for byte, with the 2.6 call ahead of the 2.4 put.
    std::vector<char> callFirst = Records({kChain[1], kChain[2]});
    std::vector<char> putFirst = Records({kChain[2], kChain[1]});
    char* a = nullptr;
    char* b = nullptr;
    int na = 0, nb = 0;
    ASSERT_EQ(0, KrPlaybook_GetPolicyData(id, callFirst.data(), 6, a, na, 0));
    ASSERT_EQ(0, KrPlaybook_GetPolicyData(id, putFirst.data(), 6, b, nb, 0));
    ASSERT_EQ(21, na);
    ASSERT_EQ(21, nb);
    EXPECT_EQ(0, std::memcmp(a, b, 21 * 26));
    EXPECT_EQ(callFirst, putFirst) << "the caller's records now hold the call first";
    delete[] a;
    delete[] b;
  }
}

TEST_F(PlaybookStoreTest, NoMarketServerMakesNoCurve) {
  Market(kChain, false);
  std::vector<char> recs = Records({kChain[0]});
  char* pts = nullptr;
  int count = -1;
  // Without a server the catalogue curve reports success with count 0, whereas the free-leg curve
  // below returns -1 with count 0. Callers cannot test the two in the same way.
  EXPECT_EQ(0, KrPlaybook_GetPolicyData(1, recs.data(), 6, pts, count, 0));
  EXPECT_EQ(0, count);
  EXPECT_EQ(nullptr, pts);
  std::vector<char> legs = Legs({{&kChain[0], {'B', 1}}});
  EXPECT_EQ(-1, KrPlaybook_BuildFreeLegCurve(legs.data(), 1, pts, count, 0));
  EXPECT_EQ(0, count);
}

// The option market server ends, as on a switch of site, and another is made: a call while none is there makes
// no curve, and the next one prices from the new server's snapshots (the ended one's rows are still held).
TEST_F(PlaybookStoreTest, AfterANewMarketServerTheCurveComesFromIt) {
  Market(kChain);
  std::vector<char> recs = Records({kChain[0]});
  int count = -1;
  // Resets the shared count, frees its own buffer and returns 0 when there is no curve. The count
  // is left for the checks after it, since a profit of 0 alone would not prove that no curve was
  // made.
  auto anchor = [&] {
    char* pts = nullptr;
    count = -1;
    EXPECT_EQ(0, KrPlaybook_GetPolicyData(1, recs.data(), 6, pts, count, 0));
    const double profit = count == 21 && pts ? Points(pts)[8].dProfit : 0;
    delete[] pts;
    return profit;
  };
  EXPECT_NEAR(-1010, anchor(), 1e-6) << "the bought call at its ask";
  // Nothing calls KrPlaybook_ForgetMarketHandle in this test, so the engine itself has to notice
  // that its remembered handle has ended.
  CKR_EngineFakes::Get().EndMarketServer(kMarket);
  anchor();
  EXPECT_EQ(0, count) << "no option market server: no curve";
  Contract moved = kChain[0];
  moved.ask1 = 1200;
  // A different handle and a different ask (1200 against 1010) make a curve from the old server's
  // rows visible.
  Market({moved}, true, kMarket + 4);
  EXPECT_NEAR(-1200, anchor(), 1e-6) << "the new server's ask";
  EXPECT_EQ(21, count);
}

TEST_F(PlaybookStoreTest, FreeLegCurves) {
  // The one-call example: bought call 2.5 at 0.02.
  Contract call = kChain[0];
  call.ask1 = 200;
  Contract put24 = kChain[2];
  Contract put25 = kChain[3];
  Contract otherUnderlying = kChain[1];
  otherUnderlying.underlying = "510300";
  otherUnderlying.trade = "510300C2506M02600";
  otherUnderlying.option = "10000099";
  Contract noSnapHigh = kChain[1];  // 2.6 call without snapshot: its reference price 0.054 serves
  noSnapHigh.bid1 = kNoSnap;
  Contract noSnapLow = kChain[2];  // 2.4 put without snapshot: the lowest strike must have one
  noSnapLow.bid1 = kNoSnap;
  // Snapshots are found by option code, so this contract needs codes of its own; with those of
  // put24 it would be given that contract's prices.
  noSnapLow.option = "10000005";
  noSnapLow.trade = "510050P2506M02400X";
  Market({call, noSnapHigh, put24, put25, otherUnderlying, noSnapLow});

  // The curve's prices carry this small offset. The checks use a tolerance of 1e-9, below the
  // offset of 5e-9, so leaving it out would fail them.
  const double e = 0.000000005;
  {
    std::vector<char> legs = Legs({{&call, {'B', 1}}});
    char* pts = nullptr;
    int count = 0;
    ASSERT_EQ(1, KrPlaybook_BuildFreeLegCurve(legs.data(), 1, pts, count, 0));
    ASSERT_EQ(3, count);
    // The first point lies 0.005 below the strike, and the break-even is 2.5 + 0.02 = 2.52. As
    // that is beyond strike + 0.005 = 2.505, the curve ends at the break-even. Profits here are
    // per unit of the underlying, not multiplied by the contract unit as in the catalogue curves.
    const double xs[] = {2.495 + e, 2.5 + e, 2.52 + e}, ys[] = {-0.02, -0.02, 0};
    // The mark is set on the strike, not on the outer point or the break-even.
    const int marks[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(xs[i], Points(pts)[i].dPrice, 1e-9) << i;
      EXPECT_NEAR(ys[i], Points(pts)[i].dProfit, 1e-9) << i;
      EXPECT_EQ(marks[i], +Points(pts)[i].cMark) << i;
    }
    EXPECT_EQ(legs, Legs({{&call, {'B', 1}}})) << "legs are read only";
    delete[] pts;
  }
  struct Case {
    const char* what;
    std::vector<std::pair<const Contract*, std::pair<char, int64_t>>> legs;
    int result, count;
  };
  // A positive result goes with a curve, 0 with legs of two underlyings and -1 with a lowest
  // strike that has no snapshot. Quantities 6 and 4 give 2, yet 2 and 2 give 1, so the result is
  // not simply the greatest common divisor. The third case has 4 points because its profit stays
  // above 0, from 2 x (0.054 - 0.02) = 0.068 upward, so no break-even is added.
  const Case cases[] = {
      // Sold put 2.4 x4 (bid 0.019) and bought put 2.5 x6 (ask 0.051): grid 2.395, 2.4, 2.5, 2.505,
      // one break-even; the divisor of 4 and 6 is 2.
      {"put spread", {{&put25, {'B', 6}}, {&put24, {'S', 4}}}, 2, 5},
      {"two underlyings", {{&call, {'B', 1}}, {&otherUnderlying, {'B', 1}}}, 0, 0},
      {"highest without snapshot", {{&noSnapHigh, {'S', 2}}, {&call, {'B', 2}}}, 1, 4},
      {"lowest without snapshot", {{&call, {'B', 1}}, {&noSnapLow, {'B', 1}}}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> legs = Legs(c.legs);
    char* pts = nullptr;
    // The -4 must be replaced in each case, including the refused one, where the count becomes 0.
    int count = -4;
    EXPECT_EQ(c.result, KrPlaybook_BuildFreeLegCurve(legs.data(), int(c.legs.size()), pts, count, 0));
    EXPECT_EQ(c.count, count);
    if (std::string(c.what) == "put spread") {
      // 2.395: 6 x (0.105 - 0.051) + 4 x (0.019 - 0.005) = 0.38; 2.4: 6 x 0.049 + 4 x 0.019 = 0.37;
      // 2.5: -0.306 + 0.076 = -0.23; break-even 2.5 - (-0.23) x 0.1 / (-0.6) = 2.461666...
      ASSERT_EQ(5, count);
      EXPECT_NEAR(0.38, Points(pts)[0].dProfit, 1e-9);
      EXPECT_NEAR(0.37, Points(pts)[1].dProfit, 1e-9);
      EXPECT_NEAR(2.5 + e - 0.023 / 0.6, Points(pts)[2].dPrice, 1e-9);
      EXPECT_NEAR(-0.23, Points(pts)[3].dProfit, 1e-9);
    }
    if (std::string(c.what) == "highest without snapshot") {
      // Sold 2.6 call at its reference price 0.054 and bought 2.5 call at 0.02, two of each: at 2.605
      // 2 x (0.054 - 0.005) + 2 x (0.105 - 0.02) = 0.268.
      ASSERT_EQ(4, count);
      EXPECT_NEAR(0.268, Points(pts)[3].dProfit, 1e-9);
    }
    delete[] pts;
  }
}

TEST_F(PlaybookStoreTest, FreeLegBufferAndBadInput) {
  Market(kChain);
  std::vector<char> legs = Legs({{&kChain[0], {'B', 1}}});
  // The room asked for depends on the strikes and not on the points written: one strike needs 2 x
  // 5 x 26 = 260 bytes although the curve has 3 points. As with the catalogue curve, exactly that
  // much is not enough and 261 is reused.
  const int room = 2 * (1 + 4) * 26;  // one strike
  struct Case {
    int capacity;
    bool reused;
  };
  for (const Case& c : {Case{room, false}, Case{room + 1, true}, Case{0, false}}) {
    char* held = new char[room + 1];
    char* pts = held;
    int count = 0;
    EXPECT_EQ(1, KrPlaybook_BuildFreeLegCurve(legs.data(), 1, pts, count, c.capacity));
    EXPECT_EQ(3, count);
    EXPECT_EQ(c.reused, pts == held) << c.capacity;
    delete[] pts;
  }
  char* pts = nullptr;
  int count = -4;
  // A negative leg count or capacity is refused before the count is written, while zero legs also
  // return -1 but set the count to 0.
  EXPECT_EQ(-1, KrPlaybook_BuildFreeLegCurve(legs.data(), -1, pts, count, 0));
  EXPECT_EQ(-4, count);
  EXPECT_EQ(-1, KrPlaybook_BuildFreeLegCurve(legs.data(), 1, pts, count, -1));
  EXPECT_EQ(-4, count);
  EXPECT_EQ(-1, KrPlaybook_BuildFreeLegCurve(nullptr, 0, pts, count, 0));
  EXPECT_EQ(0, count) << "no leg: count 0";
  EXPECT_EQ(nullptr, pts);
}

// The rows list each expected candidate in order; the money values and break-evens describe the
// first of them. An empty second code stands for a single-leg strategy.
struct ValueCase {
  int64_t id;
  std::vector<std::pair<std::string, std::string>> rows;  // option codes of legs 1 and 2
  double premiumValue, margin, maxProfit, maxLoss, upper, lower;
};

TEST_F(PlaybookStoreTest, CandidatesWithTheirValues) {
  Market(kChain);
  const double U = KR_POLICY_UNLIMITED;
  // Bought strategies show a premium and no margin, sold ones the reverse. Id 2 keeps 190 at best
  // and loses 24000 - 190 = 23810 at worst. Id 5 earns 990 + 490 = 1480, so it breaks even at
  // 25000 + 1480 = 26480 and 25000 - 1480 = 23520. Straddles need equal strikes, which leaves one
  // pair. Both strangle rows use the 2.4 put; the 2.6 call with the 2.5 put is not expected.
  const ValueCase cases[] = {
      {1, {{"10000001", ""}, {"10000002", ""}}, 1010, 0, U, 1010, 0, 0},
      {2, {{"10000003", ""}, {"10000004", ""}}, 0, 2000, 190, 23810, 0, 0},
      {3, {{"10000003", ""}, {"10000004", ""}}, 210, 0, 23790, 210, 0, 0},
      {4, {{"10000001", ""}, {"10000002", ""}}, 0, 3000, 990, U, 0, 0},
      {5, {{"10000001", "10000004"}}, 0, 5500, 1480, U, 26480, 23520},
      {6, {{"10000001", "10000003"}, {"10000002", "10000003"}}, 0, 5000, 1180, U, 26180, 22820},
      {7, {{"10000001", "10000004"}}, 1520, 0, U, 1520, 26520, 23480},
      {8, {{"10000001", "10000003"}, {"10000002", "10000003"}}, 1220, 0, U, 1220, 26220, 22780},
  };
  std::vector<char> table = Records(kChain);
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.id);
    // Ten bytes cannot hold a row, so the candidates have to arrive in another buffer.
    char* rows = new char[10];
    int count = -1;
    ASSERT_EQ(0, KrPlaybook_GetPolicyCodeTable(c.id, table.data(), 4, rows, count, 0));
    ASSERT_EQ(int(c.rows.size()), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_STREQ(c.rows[i].first.c_str(), Rows(rows)[i].arrLeg[0].szOptionCode);
      EXPECT_STREQ(c.rows[i].second.c_str(), Rows(rows)[i].arrLeg[1].szOptionCode);
    }
    // This reference looks into the buffer, so after the refresh below it shows the rewritten row.
    // It must not be used once rows is deleted.
    const KR_struPolicyCode& r = Rows(rows)[0];
    EXPECT_NEAR(c.premiumValue, r.dPremiumValue, 1e-6);
    EXPECT_NEAR(c.margin, r.dMargin, 1e-6);
    EXPECT_NEAR(c.maxProfit, r.dMaxProfit, 1e-6);
    EXPECT_NEAR(c.maxLoss, r.dMaxLoss, 1e-6);
    EXPECT_NEAR(c.upper, r.dUpperBreakEven, 1e-6);
    EXPECT_NEAR(c.lower, r.dLowerBreakEven, 1e-6);
    // Prices of leg 1 from its snapshot; Greeks of both legs from their indicator rows.
    const Contract& k1 = c.rows[0].first == "10000001" ? kChain[0] : kChain[2];
    EXPECT_EQ(int(k1.last), +r.arrLeg[0].nLastPrice);
    // The fifth ask level is 4 steps of 10 above the best, 1010 + 40 = 1050 for the 2.5 call.
    EXPECT_EQ(int(k1.ask1 + 40), +r.arrLeg[0].arrnSide2Price[4]);
    EXPECT_EQ(int(k1.bid1), +r.arrLeg[0].arrnSide1Price[0]);
    const int i1 = c.rows[0].first == "10000001" ? 0 : 2;
    // The two legs of one Greek sit side by side, so Greek g of leg l is at 2 x g + l counting
    // from 0: delta at 0 and 1, rho at 8 and 9.
    EXPECT_NEAR((k1.cp == 'C' ? 0.5 : -0.5) + i1 / 100.0, r.arrdGreeks[0], 1e-9);
    EXPECT_NEAR(0.4 + i1 / 100.0, r.arrdGreeks[8], 1e-9) << "rho of leg 1";
    if (!c.rows[0].second.empty()) {
      const int i2 = c.rows[0].second == "10000003" ? 2 : 3;
      EXPECT_NEAR(-0.5 + i2 / 100.0, r.arrdGreeks[1], 1e-9);
      EXPECT_NEAR(0.4 + i2 / 100.0, r.arrdGreeks[9], 1e-9) << "rho of leg 2";
    } else {
      EXPECT_EQ(0.0, r.arrdGreeks[1]);
    }

    // Three combinations: the money values triple, the break-evens stay.
    std::memcpy(rows + offsetof(KR_struPolicyCode, iQuantity), "\x03\0\0\0\0\0\0\0", 8);
    ASSERT_EQ(0, KrPlaybook_GetPolicyRisk(c.id, rows, count));
    // The unlimited marker is a flag and must not be multiplied, whereas 1010 becomes 3030.
    // Break-evens are price levels, so the quantity does not move them.
    auto three = [&](double v) { return v == U ? U : 3 * v; };
    EXPECT_NEAR(three(c.premiumValue), r.dPremiumValue, 1e-6);
    EXPECT_NEAR(three(c.margin), r.dMargin, 1e-6);
    EXPECT_NEAR(three(c.maxProfit), r.dMaxProfit, 1e-6);
    EXPECT_NEAR(three(c.maxLoss), r.dMaxLoss, 1e-6);
    EXPECT_NEAR(c.upper, r.dUpperBreakEven, 1e-6);
    EXPECT_NEAR(c.lower, r.dLowerBreakEven, 1e-6);
    delete[] rows;
  }
}

TEST_F(PlaybookStoreTest, CandidatesIdsAndMissingServer) {
  std::vector<char> table = Records(kChain);
  {
    Market(kChain, false);  // rows still built; prices, premiums and Greeks 0; the markers stay
    char* rows = nullptr;
    int count = 0;
    ASSERT_EQ(0, KrPlaybook_GetPolicyCodeTable(7, table.data(), 4, rows, count, 0));
    ASSERT_EQ(1, count);
    const KR_struPolicyCode& r = Rows(rows)[0];
    EXPECT_STREQ("510050C2506M02500", r.arrLeg[0].szTradeCode);
    EXPECT_EQ(0.0, r.dPremiumValue);
    EXPECT_EQ(0.0, r.dMaxLoss);
    EXPECT_EQ(KR_POLICY_UNLIMITED, r.dMaxProfit);
    // With no premium the break-even falls back to the strike itself, 2.5 as 25000.
    EXPECT_EQ(25000.0, r.dUpperBreakEven);
    EXPECT_EQ(0, +r.arrLeg[0].nLastPrice);
    EXPECT_EQ(0.0, r.arrdGreeks[0]);
    delete[] rows;
  }
  SetUp();
  Market(kChain);
  char* held = new char[474 * 2]();
  char* rows = held;
  int count = 2;
  // Id 10 or with high bits: -1, nothing changed.
  for (int64_t id : {int64_t(10), (int64_t(1) << 32) | 5, int64_t(0)}) {
    EXPECT_EQ(-1, KrPlaybook_GetPolicyCodeTable(id, table.data(), 4, rows, count, 0));
    EXPECT_EQ(held, rows);
    EXPECT_EQ(2, count);
  }
  // No records: count 0, buffer kept; a negative count: -1.
  EXPECT_EQ(0, KrPlaybook_GetPolicyCodeTable(1, table.data(), 0, rows, count, 0));
  EXPECT_EQ(held, rows);
  EXPECT_EQ(0, count);
  count = 2;
  EXPECT_EQ(-1, KrPlaybook_GetPolicyCodeTable(1, table.data(), -1, rows, count, 0));
  EXPECT_EQ(2, count);
  // None of the calls above replaced the buffer, so held is still the one to free.
  delete[] held;

  // Id 9: the caller's rows keep their count and values; only their Greeks are refreshed.
  rows = nullptr;
  ASSERT_EQ(0, KrPlaybook_GetPolicyCodeTable(7, table.data(), 4, rows, count, 0));
  ASSERT_EQ(1, count);
  KR_struPolicyCode* r = reinterpret_cast<KR_struPolicyCode*>(rows);
  // No calculation gives a premium of -9, so finding it afterwards proves the money values were
  // not worked out again. The cleared Greeks prove the opposite for theirs: 0.5 for the call at
  // index 0 and -0.5 + 0.03 = -0.47 for the put at index 3.
  r->dPremiumValue = -9;
  std::memset(r->arrdGreeks, 0, sizeof r->arrdGreeks);
  ASSERT_EQ(0, KrPlaybook_GetPolicyCodeTable(9, table.data(), 4, rows, count, 0));
  EXPECT_EQ(1, count);
  EXPECT_EQ(-9.0, r->dPremiumValue);
  EXPECT_NEAR(0.5, r->arrdGreeks[0], 1e-9);
  EXPECT_NEAR(-0.47, r->arrdGreeks[1], 1e-9);
  // The same through the refresh with an id outside 1 to 8.
  std::memset(r->arrdGreeks, 0, sizeof r->arrdGreeks);
  // Accepted with result 0, but it refreshes the Greeks alone and leaves the premium at -9.
  EXPECT_EQ(0, KrPlaybook_GetPolicyRisk(0, rows, 1));
  EXPECT_EQ(-9.0, r->dPremiumValue);
  EXPECT_NEAR(0.5, r->arrdGreeks[0], 1e-9);
  EXPECT_EQ(-1, KrPlaybook_GetPolicyRisk(7, nullptr, 1));
  EXPECT_EQ(-1, KrPlaybook_GetPolicyRisk(7, rows, -1));
  delete[] rows;
}

// A free-leg curve of 8 legs and a refresh of 100 candidate rows against 5,000 basic-information records,
// beside a bare copy of that list.
TEST_F(PlaybookStoreTest, Performance) {
  std::vector<Contract> chain;
  std::vector<std::string> names;
  // The contracts keep c_str() pointers into these strings, and short strings can store their text
  // inside the object, so moving them would break the pointers. The list is therefore filled
  // completely before any pointer is taken.
  names.reserve(2 * 5000);
  for (int i = 0; i < 5000; ++i) {
    names.push_back(std::to_string(10010000 + i));
    char trade[24];
    std::snprintf(trade, sizeof trade, "510050%c2506M%05d", i % 2 ? 'P' : 'C', 20000 + i);
    names.push_back(trade);
  }
  // Each call and the put after it share a strike: entries 0 and 1 have 20000, entries 2 and 3
  // have 20010. The first 200 records thus give the 100 straddle rows expected below.
  for (int i = 0; i < 5000; ++i)
    chain.push_back({names[2 * i].c_str(), names[2 * i + 1].c_str(), i % 2 ? 'P' : 'C', uint32_t(20000 + (i / 2) * 10),
                     900, 1000, 950, 940, 930, 3000, "510050", '0'});
  Market(chain);
  CKR_EngineFakes& f = CKR_EngineFakes::Get();

  auto timeIt = [](const std::function<void()>& fn, int rounds) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / rounds;
  };
  const int rounds = 20;
  char* list = nullptr;
  int n = 0;
  // The baseline for the time limits: the plain cost of fetching the 5,000 records on this
  // machine, with the previous copy freed in each round.
  const double copy = timeIt(
      [&] {
        delete[] list;
        list = nullptr;
        KR_Kit().RADorivuGetMaintianData(kMarket, 1032, list, n, 0, nullptr, 0, 0);
      },
      rounds);
  delete[] list;
  ASSERT_EQ(5000, n);

  std::vector<std::pair<const Contract*, std::pair<char, int64_t>>> legSpec;
  // The odd step of 37 alternates calls and puts and gives eight different strikes; sides and
  // quantities 1 to 3 vary with i.
  for (int i = 0; i < 8; ++i) legSpec.push_back({&chain[100 + 37 * i], {i % 3 ? 'B' : 'S', 1 + i % 3}});
  std::vector<char> legs = Legs(legSpec);
  char* pts = nullptr;
  int count = 0;
  KrPlaybook_BuildFreeLegCurve(legs.data(), 8, pts, count, 0);  // warm: the fake indexes its keyed rows
  // Taken after the warm-up call, so its reads are not counted in the average per curve.
  const int before = f.CallCount(KR_FAKE_MARKET_ROWS);
  const double curve = timeIt([&] { KrPlaybook_BuildFreeLegCurve(legs.data(), 8, pts, count, 0); }, rounds);
  const int callsPerCurve = (f.CallCount(KR_FAKE_MARKET_ROWS) - before) / rounds;
  EXPECT_GT(count, 8);
  delete[] pts;

  std::vector<char> table = Records(std::vector<Contract>(chain.begin(), chain.begin() + 200));
  char* rows = nullptr;
  ASSERT_EQ(0, KrPlaybook_GetPolicyCodeTable(7, table.data(), 200, rows, count, 0));
  ASSERT_EQ(100, count);
  const double refresh = timeIt([&] { KrPlaybook_GetPolicyRisk(7, rows, 100); }, rounds);
  delete[] rows;
  std::printf(
      "[ perf ] 5,000 basic-information records: bare copy of the list %.3f ms; free-leg curve of 8 legs %.3f ms "
      "(%d layer reads); refresh of 100 rows %.3f ms\n",
      copy, curve, callsPerCurve, refresh);
  // The list is copied once per call and each contract's snapshot asked once per call.
  EXPECT_LE(callsPerCurve, 1 + 8);
  // The limit scales with the measured copy so that it suits slow and fast machines, and the fixed
  // 5 ms absorbs timer noise when the copy is very short: a copy of 0.5 ms allows 15 ms.
  EXPECT_LT(curve, 20 * copy + 5) << "far above the aim of two copies";
  EXPECT_LT(refresh, 20 * copy + 5) << "far above the aim of two copies";
}

}  // namespace
