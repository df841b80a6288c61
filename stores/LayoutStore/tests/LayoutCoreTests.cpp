// The bytes of the record files and the two registries, without files: layout and round trips per record
// kind, damaged and foreign files, the trend file operations, identities and managed items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>

#include "KrLayoutRecords.h"
#include "LayoutFileCore.h"
#include "LayoutFileImage.h"
#include "LayoutRegistry.h"

using namespace layout_test;
namespace lc = kr::layout;

namespace {

// Checks the record-file functions and the registry purely in memory. File images put together
// from Head, Body, Trend and Join go into the lc:: functions as a pointer and a length, and the
// results are compared with bytes built by those same helpers rather than by the code under test.
// Most tests walk a table of cases and name the row with SCOPED_TRACE, so a failure points at its
// row. Every registry case makes its own Registry, so no identity or item carries over from one
// case to the next.
struct Kind {
  const char* name;
  size_t size;
};

// The order matters: SizesAndConstructedValues pairs entry i with its own literal sizes[i]. That
// loop runs over the literals, so a kind appended only here would round-trip below but never have
// its size checked.
const Kind kKinds[] = {
    {"MarketQuote", sizeof(KR_MarketQuoteSaveData)},
    {"VerifyChoice", sizeof(KR_VerifyChoiceSaveData)},
    {"CommonTrade", sizeof(KR_CommonTradeSaveData)},
    {"QuicklyTrade", sizeof(KR_QuicklyTradeSaveData)},
    {"MarketTrend", sizeof(KR_MarketTrendSaveData)},
    {"SelectOption", sizeof(KR_SelectOptionSaveData)},
    {"OneselfOption", sizeof(struOneselfOption)},
    {"GridHead", sizeof(KRGRIDCTRL_HEAD)},
    {"SelfHelpStrategy", sizeof(KR_SelfHelpStrategySaveData)},
    {"SelfHelpShowSet", sizeof(KR_SelfHelpShowSet)},
};

TEST(LayoutRecords, SizesAndConstructedValues) {
  // Literals, because the struct size is also the record size written into the file head: a new
  // field or changed packing must fail here before it changes what is stored on disk.
  const size_t sizes[] = {31, 18, 75, 52, 52, 12, 48, 96, 21, 7704};
  for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) EXPECT_EQ(kKinds[i].size, sizes[i]) << kKinds[i].name;

  KRGRIDCTRL_HEAD head;
  Bytes expected(96, 0);
  expected[88] = 1;  // shown
  EXPECT_EQ(0, std::memcmp(&head, expected.data(), 96));

  // Without parentheses new only default-initialises, so the zero bytes have to come from the type
  // itself and not from the allocation.
  KR_SelfHelpShowSet* set = new KR_SelfHelpShowSet;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(set);
  EXPECT_TRUE(std::all_of(p, p + sizeof(*set), [](unsigned char c) { return c == 0; }));
  delete set;
}

TEST(LayoutFile, EveryKindRoundTripsWithItsHead) {
  for (const Kind& kind : kKinds) {
    for (int n : {1, 2, 5}) {
      SCOPED_TRACE(std::string(kind.name) + " x" + std::to_string(n));
      Bytes records = Body(n, static_cast<int>(kind.size));
      Bytes file = lc::BuildFile(records.data(), n, kind.size);
      // Five 31-byte records, for example, make 12 + 155 = 167 bytes, with nothing between or
      // after the records.
      ASSERT_EQ(file.size(), 12 + n * kind.size);
      EXPECT_EQ(Bytes(file.begin(), file.begin() + 12), Head(12, n, static_cast<int32_t>(kind.size)));
      lc::Records back;
      EXPECT_EQ(lc::kRecords, lc::ParseFile(file.data(), file.size(), kind.size, back));
      EXPECT_EQ(back.count, n);
      EXPECT_EQ(back.bytes, records);
    }
  }
  // Two quote board records: 12 + 62 bytes under {12, 2, 31}; an empty column set is the head alone.
  EXPECT_EQ(lc::BuildFile(Body(2, 31).data(), 2, 31), Join(Head(12, 2, 31), Body(2, 31)));
  // A null pointer is accepted with a count of 0, and the record size still goes into the head.
  EXPECT_EQ(lc::BuildFile(nullptr, 0, 96), Head(12, 0, 96));
}

struct Damaged {
  const char* name;
  Bytes file;
  // The size the caller expects. It may differ from the record size stored in the head, which sets
  // the distance between records in the file.
  size_t kindSize;
  lc::ParseResult result;
  int count;
  Bytes records;  // what the records read as, when count > 0
};

// Record i of a file written with stored bytes, as a record of kindSize.
Bytes Taken(int n, int stored, size_t kindSize) {
  Bytes all = Body(n, stored), out;
  for (int i = 0; i < n; ++i) {
    // With 20 bytes stored and 31 wanted, bytes 20 to 30 become zero. With 40 stored, bytes 0 to
    // 30 are taken, and the next record still starts at 40, not at 31.
    for (size_t k = 0; k < kindSize; ++k) out.push_back(k < size_t(stored) ? all[i * stored + k] : 0);
  }
  return out;
}

TEST(LayoutFile, DamagedAndForeignFilesReadWithinTheirBytes) {
  // The count in the head is only a promise. Five records of 31 bytes would need 167 bytes, but
  // the file has 105, so three are read. Cut to 61 of 62 body bytes, the second record lacks one
  // byte and is left out. The last row is complete on disk with 5012 bytes, but widening 5000
  // one-byte records to 7704 bytes each would take 38,520,000 bytes, hence kTooLarge.
  const Damaged cases[] = {
      {"shorter stored records leave a zero tail", Join(Head(12, 2, 20), Body(2, 20)), 31, lc::kRecords, 2,
       Taken(2, 20, 31)},
      {"longer stored records give their first bytes", Join(Head(12, 3, 40), Body(3, 40)), 31, lc::kRecords, 3,
       Taken(3, 40, 31)},
      {"count beyond the file: the whole records", Join(Head(12, 5, 31), Body(3, 31)), 31, lc::kCut, 3,
       Taken(3, 31, 31)},
      {"torn last record is not read", Join(Head(12, 2, 31), Cut(Body(2, 31), 61)), 31, lc::kCut, 1, Taken(1, 31, 31)},
      {"huge count", Join(Head(12, 0x7fffffff, 12), Body(1, 12)), 12, lc::kCut, 1, Taken(1, 12, 12)},
      {"negative count", Join(Head(12, -3, 31), Body(1, 31)), 31, lc::kNoCount, 0, {}},
      {"count 0", Head(12, 0, 96), 96, lc::kNoCount, 0, {}},
      {"head size 13", Join(Head(13, 1, 31), Body(1, 31)), 31, lc::kBadHeadSize, 0, {}},
      {"head size 0", Join(Head(0, 1, 31), Body(1, 31)), 31, lc::kBadHeadSize, 0, {}},
      {"record size 0", Join(Head(12, 4, 0), Body(1, 31)), 31, lc::kBadRecordSize, 0, {}},
      {"record size negative", Join(Head(12, 4, -31), Body(1, 31)), 31, lc::kBadRecordSize, 0, {}},
      {"empty file", {}, 31, lc::kNoHead, 0, {}},
      {"half a head", Cut(Head(12, 1, 31), 7), 31, lc::kNoHead, 0, {}},
      {"more memory than a settings file needs", Join(Head(12, 5000, 1), Bytes(5000, 7)), 7704, lc::kTooLarge, 0, {}},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.name);
    // An exactly sized copy: a read past the end shows under the sanitizers.
    std::vector<unsigned char> exact(c.file);
    lc::Records got;
    // A stale count, so the rows expecting 0 prove that ParseFile resets it even when it reads
    // nothing.
    got.count = 99;
    // An empty file goes in as a null pointer with length 0.
    EXPECT_EQ(c.result, lc::ParseFile(exact.empty() ? nullptr : exact.data(), exact.size(), c.kindSize, got));
    EXPECT_EQ(got.count, c.count);
    EXPECT_EQ(got.bytes, c.records);
    EXPECT_EQ(exact, c.file);
  }
}

TEST(LayoutTrend, AppendRaisesTheCountAndIndexedReadsFindEveryRecord) {
  Bytes two = Join(Head(12, 2, 52), Join(Trend("a", "1", 0), Trend("b", "2", 1)));
  Bytes added = Trend("c", "3", 2);
  // The last argument is the number of records added, not bytes: 116 bytes plus one record of 52
  // gives 168.
  Bytes three = lc::TrendAppend(two.data(), two.size(), added.data(), 1);
  ASSERT_EQ(three.size(), 12u + 3 * 52);
  EXPECT_EQ(three, Join(Join(Head(12, 3, 52), Bytes(two.begin() + 12, two.end())), added));
  // A missing or empty file: the records under a fresh head; a torn tail of the stored file is dropped.
  EXPECT_EQ(lc::TrendAppend(nullptr, 0, added.data(), 1), Join(Head(12, 1, 52), added));
  Bytes torn = Join(two, Bytes(10, 'x'));
  EXPECT_EQ(lc::TrendAppend(torn.data(), torn.size(), added.data(), 1), three);

  // index counts from 0 and scan limits how many records are looked at. Index 2 is found with a
  // scan of 16 but not with 2, which covers only records 0 and 1. Index 3 is past the last record.
  struct Find {
    int index, scan;
    bool found;
  } finds[] = {{0, 16, true}, {2, 16, true}, {2, 2, false}, {3, 16, false}, {-1, 16, false}};
  for (const Find& f : finds) {
    unsigned char out[52] = {};
    EXPECT_EQ(f.found, lc::TrendFind(three.data(), three.size(), f.index, f.scan, out)) << f.index << "/" << f.scan;
    if (f.found) {
      EXPECT_EQ(0, std::memcmp(out, three.data() + 12 + 52 * f.index, 52));
    }
  }
  // A head counting no records finds nothing, whatever follows it.
  Bytes uncounted = Join(Head(12, 0, 52), Trend("a", "1", 0));
  unsigned char out[52];
  EXPECT_FALSE(lc::TrendFind(uncounted.data(), uncounted.size(), 0, 16, out));
}

TEST(LayoutTrend, DeleteDropsTheFirstMatchAndKeepsTheRest) {
  // a and c have equal texts and differ only in the page, which takes no part in a match.
  Bytes a = Trend("50ETF", "510050", 0), b = Trend("300ETF", "510300", 1), c = Trend("50ETF", "510050", 2);
  // Twenty records, more than the scan of 16 used for indexed reads: a delete has to carry all
  // nineteen others over, not just the first sixteen.
  Bytes many;
  for (int i = 0; i < 20; ++i) many = Join(many, Trend("n" + std::to_string(i), "c", i));
  struct Case {
    const char* name;
    Bytes file, target;
    bool found;
    Bytes stay;
  } cases[] = {
      {"only record", Join(Head(12, 1, 52), a), a, true, {}},
      {"one of three", Join(Head(12, 3, 52), Join(b, Join(a, b))), a, true, Join(b, b)},
      {"first of two equal", Join(Head(12, 2, 52), Join(a, c)), a, true, c},
      {"not in the file", Join(Head(12, 2, 52), Join(a, b)), Trend("x", "y", 0), false, Join(a, b)},
      {"texts compared to their end", Join(Head(12, 1, 52), a), Trend("50ETF", "51005", 0), false, a},
      {"beyond sixteen records", Join(Head(12, 20, 52), many), Trend("n3", "c", 9), true,
       Join(Bytes(many.begin(), many.begin() + 3 * 52), Bytes(many.begin() + 4 * 52, many.end()))},
      {"foreign head", Join(Head(12, 1, 31), a), a, false, {}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    int kept = -1;
    // Starts as the opposite of the expected answer, and kept at -1, so a call that leaves either
    // one unset fails.
    bool found = !t.found;
    Bytes stay = lc::TrendDelete(t.file.data(), t.file.size(), t.target.data(), kept, found);
    EXPECT_EQ(found, t.found);
    EXPECT_EQ(stay, t.stay);
    EXPECT_EQ(kept, static_cast<int>(t.stay.size() / 52));
  }
  // Bytes after a text's NUL do not take part in the comparison.
  Bytes dirty = a;
  // The name ends with its NUL at byte 5 and the code, which starts at byte 24, with its NUL at
  // 30. Bytes 10 and 40 therefore lie behind the two ends.
  dirty[10] = 'q';
  dirty[40] = 'q';
  Bytes file = Join(Head(12, 1, 52), a);
  int kept = -1;
  bool found = false;
  lc::TrendDelete(file.data(), file.size(), dirty.data(), kept, found);
  EXPECT_TRUE(found);
}

TEST(LayoutRegistry, IdentitySequences) {
  enum Op { kDraw, kRaise, kGiveBack };
  struct Step {
    Op op;
    int value;  // the id raised or given back, or the id expected from a draw
  };
  // The registry remembers the last identity, starting at 0. A raise only moves it up, and a
  // give-back moves it down by one only when it names that last identity: after raising to 5,
  // giving back 4 changes nothing and the next draw is 6. Giving back 0 at the start makes 0 the
  // next draw. At 2147483647 a draw returns -1 instead of overflowing, and giving that number back
  // makes it available again.
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"draws from 1", {{kDraw, 1}, {kDraw, 2}, {kDraw, 3}}},
      {"raise above", {{kDraw, 1}, {kDraw, 2}, {kDraw, 3}, {kRaise, 7}, {kDraw, 8}}},
      {"raise below and equal", {{kDraw, 1}, {kDraw, 2}, {kDraw, 3}, {kRaise, 2}, {kRaise, 3}, {kDraw, 4}}},
      {"give back the last", {{kRaise, 5}, {kGiveBack, 5}, {kDraw, 5}}},
      {"give back another", {{kRaise, 5}, {kGiveBack, 4}, {kDraw, 6}}},
      {"give back twice", {{kDraw, 1}, {kDraw, 2}, {kGiveBack, 2}, {kGiveBack, 1}, {kDraw, 1}}},
      {"give back at 0", {{kGiveBack, 0}, {kDraw, 0}, {kDraw, 1}}},
      {"none left", {{kRaise, 2147483647}, {kDraw, -1}, {kGiveBack, 2147483647}, {kDraw, 2147483647}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lc::Registry r;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      if (s.op == kDraw) {
        EXPECT_EQ(s.value, r.NextIdentity()) << "step " << i;
      }
      // Neither call reports anything here; its effect shows only in the value of a later draw.
      if (s.op == kRaise) r.RaiseIdentity(s.value);
      if (s.op == kGiveBack) r.GiveBackIdentity(s.value);
    }
  }
}

TEST(LayoutRegistry, ThreadsDrawDistinctIdentities) {
  lc::Registry r;
  // Sized before the threads start, so the references they hold stay valid. Each thread fills its
  // own vector and only the registry is shared.
  std::vector<std::vector<int>> drawn(8);
  std::vector<std::thread> threads;
  for (auto& mine : drawn) {
    threads.emplace_back([&r, &mine] {
      for (int i = 0; i < 1000; ++i) mine.push_back(r.NextIdentity());
    });
  }
  for (auto& t : threads) t.join();
  std::set<int> all;
  for (const auto& mine : drawn) all.insert(mine.begin(), mine.end());
  // 8 threads times 1000 draws. A number drawn twice would shrink the set, and 8000 distinct
  // values from 1 to 8000 leave no gap.
  EXPECT_EQ(all.size(), 8000u);
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), 8000);
}

TEST(LayoutRegistry, ManagedItemSequences) {
  using List = std::vector<std::string>;
  enum Op { kAdd, kRemove };
  struct Change {
    Op op;
    const char* key;
    const char* item;
  };
  struct Case {
    const char* name;
    std::vector<Change> changes;
    // Items under all keys together, not just under the key read back.
    int size;
    const char* key;  // the key read back
    // Whether the key was ever added. It stays true after its last item is removed, so an emptied
    // key differs from an unknown one.
    bool known;
    List items;
  } cases[] = {
      {"empty key or item stores nothing", {{kAdd, "", "a"}, {kAdd, "50ETF", ""}}, 0, "50ETF", false, {}},
      {"duplicates count twice", {{kAdd, "50ETF", "a"}, {kAdd, "50ETF", "a"}}, 2, "50ETF", true, {"a", "a"}},
      {"one removal of a duplicate",
       {{kAdd, "50ETF", "a"}, {kAdd, "50ETF", "b"}, {kAdd, "50ETF", "a"}, {kRemove, "50ETF", "a"}},
       2,
       "50ETF",
       true,
       {"b", "a"}},
      {"the only item removed leaves the key", {{kAdd, "50ETF", "a"}, {kRemove, "50ETF", "a"}}, 0, "50ETF", true, {}},
      {"removal is case-sensitive and per key",
       {{kAdd, "50ETF", "a"}, {kRemove, "50ETF", "A"}, {kRemove, "300ETF", "a"}, {kRemove, "50ETF", ""}},
       1,
       "50ETF",
       true,
       {"a"}},
      {"never added key", {{kAdd, "50ETF", "a"}}, 1, "300ETF", false, {}},
      {"items under several keys counted",
       {{kAdd, "50ETF", "a"}, {kAdd, "300ETF", "b"}, {kAdd, "300ETF", "c"}},
       3,
       "300ETF",
       true,
       {"b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lc::Registry r;
    for (const Change& ch : c.changes) {
      if (ch.op == kAdd)
        r.AddItem(ch.key, ch.item);
      else
        r.RemoveItem(ch.key, ch.item);
    }
    EXPECT_EQ(r.ItemCount(), c.size);
    // A known key replaces the caller's list, even with an empty one; an unknown key leaves "kept"
    // in place.
    List caller = {"kept"};
    EXPECT_EQ(c.known, r.GetItems(c.key, caller));
    EXPECT_EQ(caller, c.known ? c.items : List{"kept"});
  }
}

}  // namespace
