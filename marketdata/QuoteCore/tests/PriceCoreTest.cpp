// The price family's portable part: the matching rules through the indexes, the records handed to windows,
// the stored rows, the ranking values and the shared stores under concurrent writers and readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "KrPriceCore.h"

namespace {

// A text as long as its field is stored without an ending zero, which the futures case below
// relies on. The last two digits of number serve as the row's market in the matching.
KRMD_struSecurityCode Code(int32_t number, const char* first, const char* second, const char* name, int decimals = 4) {
  KRMD_struSecurityCode r;
  std::memset(&r, 0, sizeof r);
  r.nContractNo = number;
  std::memcpy(r.szCode, first, std::min(std::strlen(first), sizeof r.szCode));
  std::memcpy(r.szSecurityCode, second, std::min(std::strlen(second), sizeof r.szSecurityCode));
  std::memcpy(r.szName, name, std::min(std::strlen(name), sizeof r.szName));
  std::memcpy(reinterpret_cast<char*>(&r) + offsetof(KRMD_struSecurityCode, nPriceDecimals), &decimals, 4);
  return r;
}

// Build gets plain bytes and a row count. The order of the rows matters to the tests, because
// matching answers with a row's index.
std::shared_ptr<const CKR_CodeTable> Table(const std::vector<KRMD_struSecurityCode>& rows) {
  return CKR_CodeTable::Build(reinterpret_cast<const char*>(rows.data()), int(rows.size()));
}

// The record is cleared first, so an empty text is a field of zeros.
CKRDCM_struOptionMarketCode Opt(const char* code, const char* second, int market) {
  CKRDCM_struOptionMarketCode r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.szOptionCode, code, std::min(std::strlen(code), sizeof r.szOptionCode));
  std::memcpy(r.szTradeCode, second, std::min(std::strlen(second), sizeof r.szTradeCode));
  r.nMarket = market;
  return r;
}

int32_t IntAt(const char* p, int at) {
  int32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}

// The value is copied out because record offsets such as 84 are not aligned for eight bytes.
int64_t Int64At(const char* p, int at) {
  int64_t v;
  std::memcpy(&v, p + at, 8);
  return v;
}

}  // namespace

// The linear walk of the rules, to compare the indexed matching with.
int LinearMatch(const CKR_CodeTable& t, KR_MatchRule rule, const char* rec) {
  // Rows are tried in table order and the first fit wins, so a tie goes to the lowest index. The
  // indexed matching has to keep the same choice.
  for (int i = 0; i < t.Count(); ++i) {
    const KRMD_struSecurityCode& r = *t.Row(i);
    // The length stops at the field's width, since a full field has no zero to end it.
    const std::string rowCode(r.szCode, strnlen(r.szCode, 16)),
        rowSecond(r.szSecurityCode, strnlen(r.szSecurityCode, 24));
    // These two rules look only at the second code, and take the record's first 24 bytes as its
    // text. Neither the row's first code nor a market takes part.
    if (rule == KR_MATCH_FUTURE || rule == KR_MATCH_STOCK) {
      if (std::string(rec, strnlen(rec, 24)) == rowSecond) return i;
      continue;
    }
    const CKRDCM_struOptionMarketCode* o = reinterpret_cast<const CKRDCM_struOptionMarketCode*>(rec);
    const bool code = std::string(o->szOptionCode, strnlen(o->szOptionCode, 16)) == rowCode;
    const bool second = std::string(o->szTradeCode, strnlen(o->szTradeCode, 24)) == rowSecond;
    // The market test belongs to the second branch alone: with KR_MATCH_BOTH two equal codes are
    // enough. Otherwise one equal code will do, but the market must be the contract number's last
    // two digits, as 1000000106 gives 6.
    if (rule == KR_MATCH_BOTH ? code && second : (code || second) && o->nMarket == r.nContractNo % 100) return i;
  }
  return -1;
}

TEST(PriceCoreTest, MatchingRulesAgreeWithTheLinearWalk) {
  // Row 1 and row 2 share a code; row 3 shares row 0's second code; markets differ.
  auto t = Table(
      {Code(1000000106, "10000001", "510050C2701M02500", "a"), Code(1000000207, "10000002", "510050P2701M02500", "b"),
       Code(1000000306, "10000002", "510064X2525L44797", "c"), Code(1000000407, "10000004", "510050C2701M02500", "d")});
  struct Case {
    const char *code, *second;
    int market;
    KR_MatchRule rule;
    int expect;
  } cases[] = {
      {"10000001", "", 6, KR_MATCH_EITHER, 0},
      {"10000001", "", 7, KR_MATCH_EITHER, -1},                // market differs
      {"", "510050C2701M02500", 7, KR_MATCH_EITHER, 3},        // the first row with the second code fails its market
      {"10000002", "x", 6, KR_MATCH_EITHER, 2},                // the first row with the code fails its market
      {"10000002", "510064X2525L44797", 6, KR_MATCH_BOTH, 2},  // both codes: the later row with the code
      {"10000002", "510050C2701M02500", 6, KR_MATCH_BOTH, -1},
      {"10000004", "510050C2701M02500", 99, KR_MATCH_BOTH, 3},  // the market is not compared
      {"nothing", "none", 6, KR_MATCH_EITHER, -1},
  };
  // Each case is held against a fixed row and against the walk, so a mistake shared by both
  // matchers still shows. For the second code alone with market 7, row 0 fails because 1000000106
  // ends in 06, and row 3 fits because 1000000407 ends in 07.
  for (const Case& c : cases) {
    const CKRDCM_struOptionMarketCode r = Opt(c.code, c.second, c.market);
    const char* p = reinterpret_cast<const char*>(&r);
    EXPECT_EQ(c.expect, KR_MatchCodeRow(*t, c.rule, p)) << c.code << "/" << c.second;
    EXPECT_EQ(LinearMatch(*t, c.rule, p), KR_MatchCodeRow(*t, c.rule, p)) << c.code << "/" << c.second;
  }
  // Futures and stocks: the record's 24-byte code against the row's second code, filled to the last byte.
  auto f = Table({Code(90000102, "IF2703", "IF2703", "f"), Code(90000202, "X", "ABCDEFGHIJKLMNOPQRSTUVWX", "g")});
  CKRDCM_struFutureMarketCode fr;
  std::memset(&fr, 0, sizeof fr);
  // The code fills all 24 bytes and the market after it is more letters 'A'. A match that read on
  // to the next zero would get a longer text and find no row.
  std::memcpy(fr.szCode, "ABCDEFGHIJKLMNOPQRSTUVWX", 24);
  fr.nMarket = 0x41414141;  // no zero after the code
  EXPECT_EQ(1, KR_MatchCodeRow(*f, KR_MATCH_FUTURE, reinterpret_cast<const char*>(&fr)));
  // The whole field is cleared first, or the old letters would still follow the six new ones.
  std::memset(fr.szCode, 0, 24);
  std::memcpy(fr.szCode, "IF2703", 6);
  EXPECT_EQ(0, KR_MatchCodeRow(*f, KR_MATCH_STOCK, reinterpret_cast<const char*>(&fr)));
}

TEST(PriceCoreTest, PriceRecordsCarryCodesAndTheWireRowFromByteFour) {
  KRMD_struOptionPrice w;
  std::memset(&w, 0, sizeof w);
  w.nContractNo = 1000000106;
  w.nTime = 93000500;
  w.nLastPrice = 1234;
  w.nPrice212 = 77;
  char rec[KR_OPTION_PRICE_RECORD];
  // The filling is neither zero nor a value checked below, so a field the call skipped would be
  // noticed.
  std::memset(rec, 0x5A, sizeof rec);
  KR_MakeOptionPrice(rec, 292, "10000001", "510050C2701M02500", "50ETF购1月2500", 6, 4,
                     reinterpret_cast<const char*>(&w), sizeof w);
  EXPECT_STREQ("10000001", rec);
  EXPECT_STREQ("510050C2701M02500", rec + 16);
  EXPECT_EQ(6, IntAt(rec, 72));
  EXPECT_EQ(4, IntAt(rec, 76));
  EXPECT_EQ(93000500, IntAt(rec, 80));
  // The wire row is copied from its byte 4 to record byte 80, so a field sits 76 bytes further on
  // in the record. The wire's contract number is left behind, and the decimals take the place it
  // would have had.
  EXPECT_EQ(1234, IntAt(rec, offsetof(KRMD_struOptionPrice, nLastPrice) + 76));
  // This is the last number of the record: wire byte 212 plus 76 gives 288, and the record ends at
  // 292.
  EXPECT_EQ(77, IntAt(rec, 288));
  // 1109: the shorter wire row fills a 280-byte record.
  char nv[280];
  // Without its first 4 bytes the 204-byte row fills 80 to 279 exactly, so the number at 276 shows
  // that the copy reaches the end.
  char wire[204];
  std::memset(wire, 0x11, sizeof wire);
  KR_MakeOptionPrice(nv, 280, "a", "b", "c", 7, 3, wire, 204);
  EXPECT_EQ(0x11111111, IntAt(nv, 276));
  // Futures: code, name, market, decimals, then the wire bytes at 64.
  char fut[288];
  // Here 224 wire bytes follow a 64-byte head, which makes the 288 of the record.
  char fw[228];
  std::memset(fw, 0x22, sizeof fw);
  KR_MakeFuturePrice(fut, 288, "IF2703", "沪深300", 2, 1, fw, 228);
  EXPECT_STREQ("IF2703", fut);
  EXPECT_EQ(2, IntAt(fut, 56));
  EXPECT_EQ(0x22222222, IntAt(fut, 284));
}

TEST(PriceCoreTest, StoreMergeAndMarketResetRanges) {
  char kept[292], store[292];
  // Ones and twos show for every byte which of the two records it came from. The time at 80 is set
  // to zero in both, so at first the store's record is not newer.
  for (int i = 0; i < 292; ++i) kept[i] = 1, store[i] = 2;
  std::memset(kept + 80, 0, 4);
  std::memset(store + 80, 0, 4);
  KR_MergeStorePrice(kept, store);
  EXPECT_EQ(1, kept[136]) << "not newer: nothing taken";
  // Setting the lowest byte alone makes the store's time 5, which is newer than 0.
  store[80] = 5;
  KR_MergeStorePrice(kept, store);
  // Each pair is a first byte and the byte after the last. What lies between the pairs, such as
  // 100 to 111, must stay as kept had it even when the store is newer.
  const int taken[][2] = {{76, 100}, {112, 116}, {128, 144}, {160, 168}, {200, 204}, {220, 228}, {260, 264}};
  std::vector<char> expect(292, 1);
  for (const auto& r : taken) std::fill(expect.begin() + r[0], expect.begin() + r[1], 2);
  // The time lies inside the first taken range but holds 5, 0, 0, 0 and not twos, so the expected
  // bytes are put right after the filling.
  std::fill(expect.begin() + 80, expect.begin() + 84, 0);
  expect[80] = 5;
  EXPECT_EQ(0, std::memcmp(expect.data(), kept, 292));

  char row[216];
  std::memset(row, 9, sizeof row);
  KR_ZeroOptionWireRow(row, 216);
  for (int i = 0; i < 216; ++i) {
    // The contract number and the time, bytes 0 to 7, stay through a market reset, and so do the
    // stretches between the cleared ranges.
    const bool zero = (i >= 8 && i < 24) || (i >= 36 && i < 40) || (i >= 52 && i < 188);
    EXPECT_EQ(zero ? 0 : 9, row[i]) << i;
  }
}

TEST(PriceCoreTest, StockRecordsFromFullAndCompactRows) {
  const KRMD_struSecurityCode code = Code(60000001, "600000", "600000", "浦发银行", 2);
  char full[272];
  // Bytes count up and start again after 256, so a copy shifted by a few bytes cannot pass.
  for (int i = 0; i < 272; ++i) full[i] = char(i);
  char rec[332];
  KR_MakeStockRecord(rec, true, code, 1, full, nullptr);
  EXPECT_STREQ("600000", rec);
  EXPECT_EQ(1, IntAt(rec, 56));
  EXPECT_EQ(2, IntAt(rec, 60));
  // Row bytes 4 to 263 go to 64 to 323, and the check below covers the last 8, so the record's 332
  // bytes are filled to the end.
  for (int n = 0; n < 260; ++n) ASSERT_EQ(full[4 + n], rec[64 + n]) << n;
  EXPECT_EQ(0, std::memcmp(rec + 324, full + 264, 8));

  KRMD_struStockBrief b = {60000001, 93001000, 100000, {101000, 102000, 99000, 100500}, 777, 1.5e6};
  char cb[52] = {};
  std::memcpy(cb, &b, sizeof b);
  // The same rec still holds the full row's bytes. The zero ask price below therefore shows that
  // the compact path clears what it has no value for.
  KR_MakeStockRecord(rec, false, code, 1, nullptr, cb);
  const CKRDCM_struStockMarketData* s = reinterpret_cast<const CKRDCM_struStockMarketData*>(rec);
  EXPECT_EQ(93001000, s->nTime);
  EXPECT_EQ(100000, s->nPreClose);
  EXPECT_EQ(101000, s->nOpenPrice);
  EXPECT_EQ(99000, s->nLowPrice);
  EXPECT_EQ(100500, s->nLastPrice);
  EXPECT_EQ(777, s->nVolume);
  EXPECT_EQ(1.5e6, s->dAmount);
  EXPECT_EQ(0, s->nAskPrice[0]) << "a compact row has no book";

  // The reset keeps number, time and the untouched fields.
  KR_ResetStockFull(full);
  // The loop ends at 264, so nothing is said about the row's last 8 bytes. They are outside what
  // this check promises.
  for (int i = 0; i < 264; ++i) {
    const bool zero = (i >= 12 && i < 228) || (i >= 236 && i < 240) || (i >= 244 && i < 252);
    ASSERT_EQ(zero ? 0 : char(i), full[i]) << i;
  }
  char compact[52];
  std::memset(compact, 3, sizeof compact);
  // With false, byte 44 keeps its value; with true, the clearing runs to the last byte, 51. Byte
  // 7, the end of the time, stays in both.
  KR_ResetStockCompact(compact, false);
  EXPECT_EQ(3, compact[44]);
  KR_ResetStockCompact(compact, true);
  EXPECT_EQ(0, compact[51]);
  EXPECT_EQ(3, compact[7]);
}

TEST(PriceCoreTest, IndicatorRowsKeyedByContractAndField) {
  // Contract numbers above 214,748 overflow the int32 key contract x 10000 + field: pairs keep them apart.
  const int32_t big = 1000000106, next = 1000000107;
  // Field 0 of big comes twice, first as 1 and then as 3, so six rows leave five pairs.
  KRMD_struOptionIndex rows[] = {{big, 10, 5}, {big, 0, 1}, {next, 1, 9}, {big, 1, 2}, {big, 0, 3}, {big, 99, 4}};
  CKR_IndicatorRows store;
  // The last argument is the size of one row, and 12 is refused since a row takes 16 bytes.
  EXPECT_EQ(-1, store.Merge(reinterpret_cast<const char*>(rows), 6, 12));
  // The result counts the rows taken in, not the pairs held afterwards, so a repeated pair counts
  // again.
  EXPECT_EQ(6, store.Merge(reinterpret_cast<const char*>(rows), 6, 16));
  EXPECT_EQ(5, store.Count()) << "a later row of the same contract and field replaces the value";
  std::vector<std::pair<int, int64_t>> got;
  // Fields come out in rising order although they were merged as 10, 0, 1, 0, 99, and the
  // neighbouring contract's row is not among them.
  store.ForContract(big, [&](int32_t f, int64_t v) { got.emplace_back(f, v); });
  const std::vector<std::pair<int, int64_t>> expect = {{0, 3}, {1, 2}, {10, 5}, {99, 4}};
  EXPECT_EQ(expect, got);
  // The cases take the ends of two runs: fields 0 and 9 give 601 and 610, fields 10 and 13 give
  // 616 and 619. The ids jump between the runs, so a single sum does not serve for both. A field
  // without an id gives 0.
  struct IdCase {
    int field, id;
  } ids[] = {{0, 601}, {9, 610}, {10, 616}, {13, 619}, {14, 0}, {-1, 0}, {99, 0}};
  for (const IdCase& c : ids) EXPECT_EQ(c.id, KR_IndicatorId(c.field)) << c.field;
}

TEST(PriceCoreTest, RankingValuesByFieldId) {
  struct Case {
    int field;
    int offset, width;  // width 0: nothing written; 9: a double
  } cases[] = {{3, 136, 4},  {4, 108, 4},  {5, 112, 4},  {6, 260, 4},  {7, 128, 4}, {8, 132, 4},
               {9, 140, 4},  {10, 200, 4}, {12, 160, 8}, {13, 220, 8}, {16, 92, 8}, {18, 84, 8},
               {19, 100, 9}, {0, 0, 0},    {1, 0, 0},    {20, 0, 0},   {2, 0, 0}};
  // The value needs more than 32 bits, so a four-byte field keeps only 0x23456789. Writing with
  // the wrong width changes the bytes and fails the comparison.
  const int64_t v = 0x123456789LL;
  for (const Case& c : cases) {
    char rec[292] = {};
    // A field with no place in the record is no error: the call still returns 0 and leaves the
    // record as it was.
    ASSERT_EQ(0, KR_ApplyRankingValue(rec, c.field, v, 1));
    char expect[292] = {};
    if (c.width == 4) {
      const int32_t low = int32_t(v & 0xFFFFFFFF);
      std::memcpy(expect + c.offset, &low, 4);
    } else if (c.width == 8) {
      std::memcpy(expect + c.offset, &v, 8);
    } else if (c.width == 9) {
      // Field 19 holds the number turned into a double, not the eight bytes of the integer.
      const double d = double(v);
      std::memcpy(expect + c.offset, &d, 8);
    }
    // The whole record is compared, so a value written to a second place fails as well.
    EXPECT_EQ(0, std::memcmp(expect, rec, 292)) << c.field;
  }
  char ind[92] = {};
  // In this mode the field does not choose the place: field 3 would go to 136 in a price record,
  // yet here the value goes to 84.
  EXPECT_EQ(0, KR_ApplyRankingValue(ind, 3, 42, 0));
  EXPECT_EQ(42, Int64At(ind, 84)) << "any other mode writes an indicator's value";
  EXPECT_EQ(-1, KR_ApplyRankingValue(nullptr, 3, 1, 1));
}

TEST(PriceCoreTest, RankingMergeFillsBothSharedStores) {
  auto t = Table({Code(1000000106, "10000001", "510050C2701M02500", "50ETF购")});
  CKR_OptionPriceStore prices;
  CKR_OptionIndexStore indexes;
  // Fields 3 and 19 belong to the price record and field 11 to the index store. Contract 555 is
  // not in the table. Field 0 must not reach the index store, or the callback below would see it.
  KRMD_struRanking rows[] = {
      {1000000106, 3, 1500}, {1000000106, 19, 7}, {1000000106, 11, 33}, {555, 3, 1}, {1000000106, 0, 99}};
  EXPECT_EQ(-1, KR_MergeRankingValues(*t, nullptr, 1, 16, prices, indexes));
  EXPECT_EQ(0, KR_MergeRankingValues(*t, reinterpret_cast<const char*>(rows), 5, 16, prices, indexes));
  EXPECT_EQ(1, prices.Count()) << "the unknown contract is left out";
  char rec[292];
  ASSERT_TRUE(prices.Get(1000000106, rec));
  EXPECT_STREQ("10000001", rec);
  EXPECT_STREQ("510050C2701M02500", rec + 16);
  // The market is not in the ranking row; it is 6 because the contract number ends in 06. The
  // codes before it come from the table's row.
  EXPECT_EQ(6, IntAt(rec, 72));
  EXPECT_EQ(1500, IntAt(rec, 136));
  double d;
  std::memcpy(&d, rec + 100, 8);
  EXPECT_EQ(7.0, d);
  std::vector<std::string> seen;
  indexes.ForContract(1000000106, [&](const char* r) {
    EXPECT_EQ(11, IntAt(r, 80));
    EXPECT_EQ(33, Int64At(r, 84));
    seen.push_back(r + 4);
  });
  // One entry shows both that the callback ran and that it ran just once; without this check an
  // empty store would pass.
  EXPECT_EQ(std::vector<std::string>{"10000001"}, seen);
}

TEST(PriceCoreTest, SharedStoresWrittenWhileReadersRead) {
  std::vector<KRMD_struSecurityCode> codes;
  // Contract numbers run from 1000000106 to 1000020006, so they fit 32 bits and are all different.
  for (int i = 0; i < 200; ++i)
    codes.push_back(Code((10000001 + i) * 100 + 6, std::to_string(10000001 + i).c_str(), "x", "n"));
  auto t = Table(codes);
  CKR_OptionPriceStore prices;
  CKR_OptionIndexStore indexes;
  std::atomic<bool> stop{false};
  std::atomic<long> torn{0};
  std::thread writer([&] {
    std::vector<KRMD_struRanking> rows;
    // Fields 7 and 8 go to bytes 128 and 132 of a price record, field 2 to the index store. Field
    // 7 has to come first: a reader that looks in between may find 128 ahead of 132, but must not
    // find it behind.
    for (int round = 1; round <= 40; ++round) {
      rows.clear();
      for (const auto& c : codes) {
        rows.push_back({c.nContractNo, 7, round});  // high and low move together
        rows.push_back({c.nContractNo, 8, round});
        rows.push_back({c.nContractNo, 2, round});
      }
      KR_MergeRankingValues(*t, reinterpret_cast<const char*>(rows.data()), int(rows.size()), 16, prices, indexes);
    }
    // This comes after the last round, so the readers keep reading while anything is still being
    // written.
    stop = true;
  });
  std::vector<std::thread> readers;
  for (int k = 0; k < 3; ++k)
    readers.emplace_back([&] {
      char rec[292];
      while (!stop) {
        for (const auto& c : codes) {
          // Get is false until the contract's first values arrive, and such a contract is passed
          // over. The record buffer belongs to one reader alone.
          if (prices.Get(c.nContractNo, rec) && IntAt(rec, 128) < IntAt(rec, 132)) ++torn;
          indexes.ForContract(c.nContractNo, [&](const char* r) {
            // Rounds run from 1 to 40, so a negative value could not have been written.
            if (Int64At(r, 84) < 0) ++torn;
          });
        }
        std::this_thread::yield();  // a board reads once per notice, not in a spin
      }
    });
  // The writer ends first because it sets stop. All threads must be joined before the test
  // returns, since they use its local stores by reference.
  writer.join();
  for (auto& r : readers) r.join();
  EXPECT_EQ(0, torn.load());
  // Each contract has one price record however many fields were written, and one index record, as
  // field 2 is the only one sent there.
  EXPECT_EQ(200, prices.Count());
  EXPECT_EQ(200, indexes.Count());
}

namespace {

// Wire rows for the board tests: a price row of the given size and an indicator row.
std::vector<char> PriceRow(int32_t contract, int size, uint32_t seed) {
  // Bytes from 4 on follow the seed, and the contract number goes in front. Seeds that differ by
  // less than 256 give different bytes throughout, so a moved row is seen to have moved.
  std::vector<char> row(static_cast<size_t>(size));
  for (size_t i = 4; i < row.size(); ++i) row[i] = char(seed * 31 + i * 7);
  std::memcpy(row.data(), &contract, 4);
  return row;
}

}  // namespace

// A board's kept lists read exactly what building the list afresh reads, through every kind of change: moved
// values, new fields and first rows, rows written through FindMutable, a market reset of the rows, the shared
// store's records (one of them with the code text of another contract's records) and a new code table. Two
// boards read their own lists side by side (one with a repeated, an unknown and a wrong-market record).
// Moved values of known rows are written in place: the kept list is not built again for them.
TEST(PriceCoreTest, BoardListsReadWhatAFreshBuildReads) {
  // Contracts 100006 and 100306 share a first code and a market, so a record with that code finds
  // row 0. Row 3 is reached through its second code.
  const std::vector<KRMD_struSecurityCode> rows = {
      Code(100006, "10000001", "510050C1", "50C1"), Code(100106, "10000002", "510050P1", "50P1", 3),
      Code(100207, "10000003", "510300C1", "300C1"), Code(100306, "10000001", "510050C9", "50C9"),
      Code(100406, "10000005", "510050P5", "50P5")};
  std::shared_ptr<const CKR_CodeTable> table = Table(rows);
  const std::vector<CKRDCM_struOptionMarketCode> boardA = {
      Opt("10000001", "510050C1", 6), Opt("10000002", "x", 6), Opt("10000003", "510300C1", 7),
      Opt("y", "510050C9", 6),  // its own records carry "y"; the store's records of 100306 carry 10000001
      Opt("10000005", "510050P5", 6)};
  // The last record names contract 100106's code with market 7, but that contract's market is 6,
  // so it finds no row.
  const std::vector<CKRDCM_struOptionMarketCode> boardB = {Opt("10000003", "510300C1", 7), Opt("nothing", "z", 6),
                                                           Opt("10000001", "510050C1", 6),
                                                           Opt("10000003", "510300C1", 7), Opt("10000002", "", 7)};
  const int32_t contracts[] = {100006, 100106, 100207, 100306, 100406};
  // A record is 76 bytes longer than its wire row: 216 gives 292 and 204 gives 280.
  const KR_PriceListShape shapes[] = {{KR_MATCH_EITHER, 76, 216, 292, false, true, true},
                                      {KR_MATCH_EITHER, 76, 204, 280, false, true, false}};

  CKR_IndicatorRows indicators;
  CKR_OptionIndexStore indexStore;
  // The 2 matches the number of boards. Both lists have to stay held, or reading the boards in
  // turn would build them again and upset the count of builds.
  CKR_IndicatorLists keptIndicators(2);
  CKR_OptionPriceStore priceStore;
  std::vector<CKR_RowStore> priceRows;
  std::vector<CKR_PriceLists> keptPrices;
  for (const KR_PriceListShape& s : shapes) {
    priceRows.emplace_back(s.wireSize);
    keptPrices.emplace_back(s, 2);
  }
  // Each fresh list object starts with nothing kept and reads the same stores, so it gives the
  // answer the kept one must equal. A failed ASSERT leaves only this lambda; the steps after it
  // still run.
  auto readAll = [&](const char* what) {
    for (const auto* board : {&boardA, &boardB}) {
      const char* codes = reinterpret_cast<const char*>(board->data());
      const int n = int(board->size());
      CKR_IndicatorLists fresh;
      ASSERT_EQ(fresh.Read(table, indicators, indexStore, codes, n),
                keptIndicators.Read(table, indicators, indexStore, codes, n))
          << what;
      // Shapes, row stores and kept lists go together by index, so a new shape needs an entry in
      // all three.
      for (size_t k = 0; k < keptPrices.size(); ++k) {
        CKR_PriceLists freshPrices(shapes[k]);
        ASSERT_EQ(freshPrices.Read(table, priceRows[k], priceStore, codes, n),
                  keptPrices[k].Read(table, priceRows[k], priceStore, codes, n))
            << what << " shape " << k;
      }
    }
  };
  // The seed is fixed, so every run takes the same 400 steps and a failing step number can be
  // found again.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // Lists are built while the stores are empty, so the first rows to arrive already meet a kept
  // list.
  readAll("empty");
  for (int step = 0; step < 400; ++step) {
    // Taken before the change and compared after both boards were read. The fresh objects' builds
    // are not in this sum.
    const uint64_t builtBefore = keptIndicators.Builds() + keptPrices[0].Builds() + keptPrices[1].Builds();
    const int32_t c = contracts[next(5)];
    const uint32_t op = next(10);
    bool inPlace = false;
    if (op < 5) {  // the market moves: values of rows already held
      std::vector<KRMD_struOptionIndex> moved;
      // The fields are collected first and merged afterwards, so the store is not changed while it
      // is being walked. Only fields already held are collected, so no new pair can appear.
      indicators.ForContract(c, [&](int32_t f, int64_t) { moved.push_back({c, f, int64_t(next(100000))}); });
      if (!moved.empty()) indicators.Merge(reinterpret_cast<const char*>(moved.data()), int(moved.size()), 16);
      // A row is written only where the contract already has one. A first row would break the
      // promise that inPlace makes below.
      for (CKR_RowStore& r : priceRows)
        if (r.Find(c)) r.Merge(PriceRow(c, r.RowSize(), next(1000)).data(), 1, r.RowSize());
      inPlace = true;
    } else if (op == 5) {  // a new field (one outside the ids now and then) or a contract's first rows
      // The field or the price row may be new here, so inPlace stays false and the builds are not
      // compared; only what is read has to agree.
      const KRMD_struOptionIndex row = {c, int32_t(next(16)), int64_t(next(1000))};
      indicators.Merge(reinterpret_cast<const char*>(&row), 1, 16);
      CKR_RowStore& r = priceRows[next(2)];
      r.Merge(PriceRow(c, r.RowSize(), next(1000)).data(), 1, r.RowSize());
    } else if (op == 6) {  // a market reset of the price rows, or one row changed in place
      // Each shape draws for itself whether all its rows are reset or one row is touched.
      // FindMutable gives null for a contract without a row, and then nothing changes.
      for (CKR_RowStore& r : priceRows) {
        if (next(2)) {
          r.ForEach([&r](char* row) { KR_ZeroOptionWireRow(row, r.RowSize()); });
        } else if (char* row = r.FindMutable(c)) {
          // This goes past Merge, so the kept list has to show a change that the store was not
          // told about. Byte 40 is one the market reset leaves alone.
          row[40] = char(next(256));
        }
      }
      inPlace = true;
    } else if (op == 7) {  // ranking values into the shared stores
      // The contracts are all in the table, so FindNumber's result can be used as a row index
      // without a check.
      const KRMD_struSecurityCode& row = *table->Row(table->FindNumber(c));
      indexStore.Apply(row, int32_t(next(14)), int64_t(next(1000)));
      // Fields run from 0 to 20, which includes some that write nothing, and values from -500 to
      // 499.
      priceStore.Apply(row, int32_t(next(21)), int64_t(next(1000)) - 500);
    } else if (op == 8) {
      // Only about one draw in four clears the shared stores; in the others nothing has changed,
      // and the lists must still agree.
      if (next(4) == 0) {
        indexStore.Clear();
        priceStore.Clear();
      }
    } else {  // the code list comes again
      // The rows are the same but the table is a new object, so lists made with the old one must
      // not be left pointing into it.
      table = Table(rows);
    }
    readAll(("step " + std::to_string(step) + " op " + std::to_string(op)).c_str());
    if (inPlace)
      EXPECT_EQ(builtBefore, keptIndicators.Builds() + keptPrices[0].Builds() + keptPrices[1].Builds())
          << "step " << step;
  }
  // These last checks show that the run filled the stores; lists that were empty throughout would
  // agree as well.
  EXPECT_GT(indicators.Count(), 20);
  EXPECT_GT(indexStore.Count(), 0);
  EXPECT_EQ(2u, keptIndicators.Kept());
}
