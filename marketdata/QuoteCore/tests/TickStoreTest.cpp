// Tick stores: the merge of each market checked against a plain linear scan of its rule, the pick rules
// over one fixed day of ticks, the records windows get, and tick files built and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KrTickStore.h"

namespace {

// Checks tick stores by comparing them with simpler computations of the same result. Byte rows
// built by hand go into a store through Assign or Merge, and the store's rows are then compared
// whole with a plain scan, a list of expected row indexes or a file read back. The same rows also
// feed the record functions, whose single-record output is the reference for the bulk writer. Each
// test builds its own stores, so the tests share no state beyond constants and helpers and can run
// in any order. Markers, fill bytes and guard bytes make a row from the wrong source, or a byte
// written out of place, show up in a comparison.
const int kContract = 1000000106;

// A slot of the size with the contract number, the time and a cumulative volume at 16 (a marker at the
// slot's last byte tells rows of equal time apart).
std::vector<char> Tick(int slot, int32_t time, int64_t volume = 0, char marker = 0) {
  // Zero-filled first, so bytes not set below compare equal between rows built at different
  // moments.
  std::vector<char> r(size_t(slot), 0);
  std::memcpy(r.data(), &kContract, 4);
  std::memcpy(r.data() + 4, &time, 4);
  // The volume takes bytes 16 to 23, so a slot under 24 bytes has no room for it.
  if (slot >= 24) std::memcpy(r.data() + 16, &volume, 8);
  r.back() = marker;
  return r;
}

// The volume is set equal to the time, so rows of different times differ in two fields; rows of
// equal time from two calls differ by the marker alone.
std::vector<char> Rows(int slot, const std::vector<int32_t>& times, char marker = 0) {
  std::vector<char> out;
  for (int32_t t : times) {
    std::vector<char> r = Tick(slot, t, t, marker);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

// The index is widened before the multiplication, and memcpy reads the time because a row in a
// char array need not be aligned for an int32_t.
int32_t TimeOf(const std::vector<char>& rows, int slot, int i) {
  int32_t t;
  std::memcpy(&t, rows.data() + size_t(i) * slot + 4, 4);
  return t;
}

// The rules as plain scans over the held rows: the reference the store is checked against.
// Options and stock ticks: nothing new -> drop; i = first index with time <= t0 whose next is later;
// equal time overwrites from i, else the push follows i.
std::vector<char> ReferenceOverwrite(std::vector<char> held, const std::vector<char>& push, int slot) {
  // Row counts come from the byte sizes, so both arrays must hold whole slots; the push must have
  // at least one row, as its first and last times are read below.
  const int c = int(held.size()) / slot, n = int(push.size()) / slot;
  if (c == 0) return push;
  const int32_t t0 = TimeOf(push, slot, 0);
  // Compares last times: a push ending at 93012000 on a day that ends at 93012000 is dropped, even
  // though its rows carry another marker.
  if (TimeOf(held, slot, c - 1) >= TimeOf(push, slot, n - 1)) return held;
  for (int i = 0; i < c; ++i) {
    // With ascending times one row at most passes: the last one not later than t0. The last held
    // row has no next row, so the second test is left out for it.
    if (TimeOf(held, slot, i) > t0 || (i != c - 1 && TimeOf(held, slot, i + 1) <= t0)) continue;
    // With t0 93006000 on the five-tick day, i is 2 and from is 2, so the equal row is replaced;
    // with t0 93007000, i is again 2 but from is 3, so that row stays.
    const int from = TimeOf(held, slot, i) == t0 ? i : i + 1;
    held.resize(size_t(from) * slot);
    held.insert(held.end(), push.begin(), push.end());
    return held;
  }
  // Reached when the push starts before the first held row but ends after the last one; the held
  // rows stay as they are.
  return held;
}

// Futures and compact ticks: i = first index with time < t0 whose next is later than t0; the push
// follows i; none -> drop.
std::vector<char> ReferenceAfterOlder(std::vector<char> held, const std::vector<char>& push, int slot) {
  const int c = int(held.size()) / slot;
  if (c == 0) return push;
  const int32_t t0 = TimeOf(push, slot, 0);
  for (int i = 0; i < c; ++i) {
    // Both comparisons count an equal time as a miss. With t0 93006000, row 1 fails because its
    // next row equals t0 and row 2 because it is not older, so a push starting on a held time
    // finds no place.
    if (TimeOf(held, slot, i) >= t0 || (i != c - 1 && TimeOf(held, slot, i + 1) <= t0)) continue;
    // Everything after row i goes, even rows later than the push: 93004000 and 93005000 pushed
    // into the five-tick day keep two rows and leave four in all.
    held.resize(size_t(i + 1) * slot);
    held.insert(held.end(), push.begin(), push.end());
    return held;
  }
  return held;
}

// Copies the rows as one block from row 0, so a comparison covers the row count, the order and
// every byte of the slots.
std::vector<char> Held(const CKR_TickStore& s) {
  return std::vector<char>(s.Row(0), s.Row(0) + size_t(s.Count()) * s.SlotSize());
}

}  // namespace

// Runs nine pushes under four pairs of slot size and rule, 36 merges in all. Held rows are marked
// h and pushed rows p, so keeping an equal-time row where it should be replaced, or the reverse,
// fails the comparison. A new rule needs its own reference scan and a line in markets.
TEST(TickStoreTest, MergeFollowsEachMarketsRule) {
  struct Case {
    const char* what;
    std::vector<int32_t> held;
    std::vector<int32_t> push;
    bool emptied;  // the store held ticks and was emptied (a reset, a finer period)
  };
  // Five ticks 3 s apart, which leaves room for pushes before, on, between and after them.
  const std::vector<int32_t> day = {93000000, 93003000, 93006000, 93009000, 93012000};
  const Case cases[] = {
      {"first rows of an empty store", {}, {93000000, 93003000}, false},
      {"push after the last tick", day, {93015000, 93018000}, false},
      {"push starting on a held tick", day, {93006000, 93007000, 93020000}, false},
      {"push starting between held ticks", day, {93007000, 93020000}, false},
      {"push starting on the last tick", day, {93012000, 93015000}, false},
      {"push older than every held tick", day, {92000000, 92500000}, false},
      {"push bringing nothing new", day, {93006000, 93009000, 93012000}, false},
      {"push inside the day ending early", day, {93004000, 93005000}, false},
      {"emptied store", day, {93100000, 93103000}, true},
  };
  struct Market {
    int slot;
    KR_TickMergeRule rule;
    std::vector<char> (*reference)(std::vector<char>, const std::vector<char>&, int);
  };
  const Market markets[] = {{KR_TICK_SLOT, KR_MERGE_OVERWRITE_EQUAL, ReferenceOverwrite},
                            {KR_STOCK_TICK_SLOT, KR_MERGE_OVERWRITE_EQUAL, ReferenceOverwrite},
                            {KR_TICK_SLOT, KR_MERGE_AFTER_OLDER, ReferenceAfterOlder},
                            {KR_COMPACT_TICK_SLOT, KR_MERGE_AFTER_OLDER, ReferenceAfterOlder}};
  for (const Market& m : markets) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " slot " + std::to_string(m.slot) + " rule " + std::to_string(m.rule));
      CKR_TickStore s(m.slot);
      const std::vector<char> held = Rows(m.slot, c.held, 'h');
      s.Assign(held.data(), int(c.held.size()));
      std::vector<char> before = held;
      if (c.emptied) {
        // Emptying by CutTo is a different start from a store that never held rows: old ticks may
        // still lie in the array, and the merge must not compare the push with them.
        s.CutTo(0);
        before.clear();
      }
      const std::vector<char> push = Rows(m.slot, c.push, 'p');
      const int taken = s.Merge(push.data(), int(c.push.size()), m.rule);
      const std::vector<char> expected = m.reference(before, push, m.slot);
      EXPECT_EQ(Held(s), expected);
      // The return value is checked as a changed flag: nonzero exactly when the rows differ from
      // before, zero for a dropped push.
      EXPECT_EQ(taken != 0, expected != before);
    }
  }
}

TEST(TickStoreTest, PushOutOfOrderIsSortedStably) {
  CKR_TickStore s;
  std::vector<char> push;
  // Rows a and c share 93003000. Sorted by time the order is b, d, a, c; an unstable sort could
  // put c before a.
  const int32_t times[] = {93003000, 93000000, 93003000, 93001000};
  for (int i = 0; i < 4; ++i) {
    std::vector<char> r = Tick(KR_TICK_SLOT, times[i], 0, char('a' + i));
    push.insert(push.end(), r.begin(), r.end());
  }
  // Starts as the opposite of what is expected, so the check passes only if Merge writes the flag;
  // again below starts as true for the same reason.
  bool sorted = false;
  ASSERT_EQ(s.Merge(push.data(), 4, KR_MERGE_OVERWRITE_EQUAL, &sorted), 4);
  EXPECT_TRUE(sorted);
  const char expected[] = {'b', 'd', 'a', 'c'};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.Row(i)[KR_TICK_SLOT - 1], expected[i]) << i;
  bool again = true;
  // Both times lie after the last held tick, so nothing is replaced and the count goes from 4 to
  // 6.
  const std::vector<char> later = Rows(KR_TICK_SLOT, {93004000, 93005000});
  s.Merge(later.data(), 2, KR_MERGE_OVERWRITE_EQUAL, &again);
  EXPECT_FALSE(again);
  EXPECT_EQ(s.Count(), 6);
}

TEST(TickStoreTest, GrowthCopiesLittleAndCutsKeepTheArray) {
  CKR_TickStore s;
  int32_t t = 93000000;
  for (int i = 0; i < 5000; ++i) {
    // The time advances before use, so the first tick is at 93000010 and the last at 93050000,
    // still within one minute; each push is later than all held ticks.
    const std::vector<char> r = Tick(KR_TICK_SLOT, t += 10);
    ASSERT_EQ(s.Merge(r.data(), 1, KR_MERGE_OVERWRITE_EQUAL), 1);
  }
  EXPECT_EQ(s.Count(), 5000);
  // Bounds the copying at two slots per tick held. Moving the whole array on each push would copy
  // 0 + 1 + ... + 4999, about 12.5 million slots, against the 10000 allowed here.
  EXPECT_LE(s.BytesMoved(), uint64_t(2) * 5000 * KR_TICK_SLOT);
  EXPECT_LE(s.Capacity(), 2 * 5000);
  for (int i = 1; i < s.Count(); ++i) ASSERT_GT(s.Time(i), s.Time(i - 1));
  // Cutting to the loaded count drops the ticks merged after that mark but keeps the array for
  // reuse; Release gives up the array as well.
  s.SetLoaded(100);
  s.CutTo(s.Loaded());
  EXPECT_EQ(s.Count(), 100);
  EXPECT_TRUE(s.HasArray());
  s.Release();
  EXPECT_FALSE(s.HasArray());
  EXPECT_EQ(s.Count(), 0);
}

TEST(TickStoreTest, PickRulesOverOneDay) {
  // One day: a tick at time 0, ticks through two minutes with volumes that stall and fall back once.
  const int32_t times[] = {0, 93000500, 93004000, 93012000, 93016000, 93029000, 93031000, 93059000, 93101000, 93102000};
  // The volume stalls at rows 2 to 3 and 8 to 9 and falls from 40 to 35 at row 6, so the
  // rising-volume rule meets both cases.
  const int64_t volumes[] = {0, 10, 20, 20, 30, 40, 35, 50, 60, 60};
  CKR_TickStore s;
  std::vector<char> rows;
  for (int i = 0; i < 10; ++i) {
    std::vector<char> r = Tick(KR_TICK_SLOT, times[i], volumes[i]);
    rows.insert(rows.end(), r.begin(), r.end());
  }
  s.Assign(rows.data(), 10);
  struct Case {
    const char* what;
    KR_TickPickRule rule;
    int32_t since;
    std::vector<int> expected;
  };
  // Expected values are row indexes. Periods are clock buckets: for 5 s, rows 1 and 2 (0.5 s and 4
  // s) share a bucket and row 1 wins. The since time is exclusive: after 93004000 the first pick
  // of the minute is row 3. The rising-volume picks are the rows whose next row has more volume,
  // plus the last: row 2 is left out as row 3 also has 20, row 5 as row 6 falls to 35.
  const Case cases[] = {
      {"every tick, time 0 left out", {KR_PICK_ALL, 0, 0}, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"every tick after the since time", {KR_PICK_ALL, 0, 0}, 93016000, {5, 6, 7, 8, 9}},
      {"since time after the day", {KR_PICK_ALL, 0, 0}, 150000000, {}},
      {"first of each 5 s", {KR_PICK_FIRST_PER_PERIOD, 5, 0}, 0, {1, 3, 4, 5, 6, 7, 8}},
      {"first of each 10 s", {KR_PICK_FIRST_PER_PERIOD, 10, 0}, 0, {1, 3, 5, 6, 7, 8}},
      {"first of each 15 s", {KR_PICK_FIRST_PER_PERIOD, 15, 0}, 0, {1, 4, 6, 7, 8}},
      {"first of each 30 s", {KR_PICK_FIRST_PER_PERIOD, 30, 0}, 0, {1, 6, 8}},
      {"first of each minute", {KR_PICK_FIRST_PER_PERIOD, 60, 0}, 0, {1, 8}},
      {"first of each minute after since", {KR_PICK_FIRST_PER_PERIOD, 60, 0}, 93004000, {3, 8}},
      {"last of each minute", {KR_PICK_LAST_PER_MINUTE, 0, 0}, 0, {7, 9}},
      {"rising volume", {KR_PICK_RISING_VOLUME, 0, 16}, 0, {1, 3, 4, 6, 7, 9}},
      {"nothing", {KR_PICK_NONE, 0, 0}, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> out = {-7};  // another code's row stays as it is
    // Picks are appended, so one vector can gather the rows of several calls; clearing it inside
    // would lose the -7.
    KR_PickTicks(s, c.since, c.rule, out);
    std::vector<int> expected = {-7};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(out, expected) << c.what;
  }
  // The periods windows ask for.
  EXPECT_EQ(KR_PickForPeriod(0).pick, KR_PICK_ALL);
  // 300 gives the all-ticks rule just as 0 does, although 60 and 10 give a first-per-period rule.
  EXPECT_EQ(KR_PickForPeriod(300).pick, KR_PICK_ALL);
  EXPECT_EQ(KR_PickForPeriod(60).pick, KR_PICK_FIRST_PER_PERIOD);
  EXPECT_EQ(KR_PickForPeriod(10).period, 10);
  // The two tables differ at index 4 alone: the futures selector gives 0 there, the tick mode 30.
  // Mixing up the two functions would go unnoticed for the other seven values.
  const int futures[] = {0, 5, 10, 15, 0, 60, 300, 0};
  const int modes[] = {0, 5, 10, 15, 30, 60, 300, 0};
  for (int sel = 0; sel < 8; ++sel) {
    EXPECT_EQ(KR_FuturePeriodOfSelector(sel), futures[sel]);
    EXPECT_EQ(KR_PeriodOfTickMode(sel), modes[sel]);
  }
  EXPECT_EQ(KR_PeriodOfTickMode(-1), 0);
}

// Checks where each record form puts the tick bytes and what a null code does. The tick's contract
// number is not copied; the bytes from its time onward are compared at an offset that depends on
// the form.
TEST(TickStoreTest, RecordsForWindows) {
  KRMD_struSecurityCode code;
  std::memset(&code, 0, sizeof code);
  code.nContractNo = 1000000107;
  std::memcpy(code.szCode, "10000001", 8);
  std::memcpy(code.szSecurityCode, "517332K7621N04680", 17);
  std::memcpy(code.szName, "50ETF购3月2500", 14);
  char tick[76];
  // Bytes 1 to 76 are all different, so a copy shifted by one byte fails; the 0x5A fill is 90, a
  // value no tick byte has.
  for (int i = 0; i < 76; ++i) tick[i] = char(i + 1);

  CKRMD_struOptionTickData o;
  std::memset(&o, 0x5A, sizeof o);
  KR_OptionTickData(nullptr, tick, &o);
  EXPECT_EQ(o.szCode[0], 0x5A);  // a code the list does not hold leaves the record as it was
  KR_OptionTickData(&code, tick, &o);
  EXPECT_STREQ(o.szCode, "10000001");
  EXPECT_STREQ(o.szTradeCode, "517332K7621N04680");
  // The expected market equals the last digit of contract number 1000000107.
  EXPECT_EQ(o.nMarket, 7);
  // 76 + 72 = 148, the full size of an option record, so the tick part runs to its end.
  EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(&o) + 76, tick + 4, 72), 0);

  CKRMD_struFutureTickData f;
  std::memset(&f, 0x5A, sizeof f);
  // Unlike the option form, a null code here still changes the record: time and code must read as
  // zero instead of the fill.
  KR_FutureTickData(nullptr, tick, &f);
  EXPECT_EQ(f.nTime, 0);
  EXPECT_EQ(f.szCode[0], 0);
  KR_FutureTickData(&code, tick, &f);
  EXPECT_STREQ(f.szCode, "517332K7621N04680");
  EXPECT_EQ(f.nExchange, 7);
  EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(&f) + 60, tick + 4, 72), 0);

  KR_struStockTickData st;
  std::memset(&st, 0x5A, sizeof st);
  KR_StockTickData(&code, tick, &st);
  EXPECT_STREQ(st.szCode, "517332K7621N04680");
  // A stock tick has 72 bytes, so 68 follow the contract number and end at 60 + 68 = 128.
  EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(&st) + 60, tick + 4, 68), 0);

  KR_struStockTickData cp;
  std::memset(&cp, 0x5A, sizeof cp);
  KR_CompactTickData(&code, tick, &cp);
  const char* c = reinterpret_cast<const char*>(&cp);
  // A compact tick goes into the stock record in two pieces: the time at 60, then tick bytes 8 to
  // 43 at 68 to 103. Bytes 64 to 67 and 104 to 127 have no source in the tick, so they must keep
  // the fill.
  EXPECT_EQ(std::memcmp(c + 60, tick + 4, 4), 0);
  EXPECT_EQ(std::memcmp(c + 68, tick + 8, 36), 0);  // previous close, prices, volume, amount
  EXPECT_EQ(c[64], 0x5A);                           // fields a compact tick lacks stay as they were
  EXPECT_EQ(c[104], 0x5A);
  EXPECT_EQ(c[127], 0x5A);
}

namespace {

// The row is zeroed first and strncpy pads with zeros, so equal arguments give equal bytes and
// whole rows can be compared with memcmp. A text as long as its field would have no end mark.
KRMD_struSecurityCode CodeRow(int number, const char* first, const char* security, int indexFlag = 0) {
  KRMD_struSecurityCode r;
  std::memset(&r, 0, sizeof r);
  r.nContractNo = number;
  r.nIndexFlag = indexFlag;
  std::strncpy(r.szCode, first, sizeof r.szCode);
  std::strncpy(r.szSecurityCode, security, sizeof r.szSecurityCode);
  std::strncpy(r.szName, "name", sizeof r.szName);
  return r;
}

// Written into file heads and passed to the parser as the wanted day; kDay + 1 stands for a
// different one.
const int kDay = 20270315;

}  // namespace

// Builds a file of a 116-byte head, one 181-byte code row and three ticks for each slot size, then
// parses it into a new store. For a 76-byte slot that is 116 + 181 + 228 = 525 bytes.
TEST(TickStoreTest, TickFilesRoundTrip) {
  struct Case {
    int market;
    KRMD_struSecurityCode code;
    int slot;
    const char* name;
  };
  // Both stock rows use the same market; the index flag on the last one is what selects the
  // 44-byte slot over the 72-byte one.
  const Case cases[] = {
      {KR_TICK_MARKET_OPTION, CodeRow(1000000106, "10000001", "517332K7621N04680"), 76, "sh10000001"},
      {KR_TICK_MARKET_FUTURE, CodeRow(90000102, "IF2703", "IF2703"), 76, "shIF2703"},
      {KR_TICK_MARKET_STOCK, CodeRow(100, "000001", "000001"), 72, "sz000001"},
      {KR_TICK_MARKET_STOCK, CodeRow(30001, "000300", "000300", 1), 44, "sh000300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KR_TickFileName(c.market, c.code), c.name);
    EXPECT_EQ(KR_TickSlotSize(c.market, c.code), c.slot);
    CKR_TickStore s(c.slot);
    s.code = c.code;
    // Must be set before the file is built, as the head carries it as nCollectedPeriod.
    s.collected = 5;
    const std::vector<char> rows = Rows(c.slot, {93000000, 93003000, 93006000});
    s.Assign(rows.data(), 3);
    std::vector<char> file;
    KR_BuildTickFile(s, kDay, file);
    ASSERT_EQ(file.size(), 116 + 181 + 3 * size_t(c.slot));
    KR_struTickFileHead h;
    std::memcpy(&h, file.data(), sizeof h);
    EXPECT_EQ(h.nDate, kDay);
    EXPECT_EQ(h.nCollectedPeriod, 5);
    EXPECT_EQ(h.nHeadSize, 116);
    EXPECT_EQ(h.nCodeCount, 1);
    EXPECT_EQ(h.nCodeSize, 181);
    EXPECT_EQ(h.nTickCount, 3);
    EXPECT_EQ(h.nTickSize, c.slot);
    EXPECT_STREQ(h.szMagic, "KRTICKDATA20140613");

    // Created without a slot size, so the size checked below has to come from the parse.
    CKR_TickStore back;
    ASSERT_EQ(KR_ParseTickFile(file.data(), file.size(), c.market, kDay, back), 1);
    EXPECT_EQ(back.SlotSize(), c.slot);
    EXPECT_EQ(back.Count(), 3);
    // Ticks read from a file count as loaded, so CutTo(Loaded()) later returns the store to the
    // file's rows.
    EXPECT_EQ(back.Loaded(), 3);
    EXPECT_EQ(std::memcmp(&back.code, &c.code, sizeof c.code), 0);
    EXPECT_EQ(Held(back), rows);
    // Another trading day loads nothing.
    CKR_TickStore other;
    EXPECT_EQ(KR_ParseTickFile(file.data(), file.size(), c.market, kDay + 1, other), 0);
    EXPECT_EQ(other.Count(), 0);
    EXPECT_FALSE(other.HasArray());
  }
}

TEST(TickStoreTest, TickFileRecordSizesAndLies) {
  const KRMD_struSecurityCode code = CodeRow(1000000106, "10000001", "x");
  // A file written by hand with a record size of rec bytes per tick and three ticks.
  auto make = [&](int rec, int count, int codeSize = 181) {
    // The head takes the arguments as given while three ticks are written whatever count says,
    // which lets a caller make a head that disagrees with its bytes.
    KR_struTickFileHead h;
    std::memset(&h, 0, sizeof h);
    h.nDate = kDay;
    h.nHeadSize = 116;
    h.nCodeCount = 1;
    h.nCodeSize = codeSize;
    h.nTickCount = count;
    h.nTickSize = rec;
    std::vector<char> f(reinterpret_cast<char*>(&h), reinterpret_cast<char*>(&h) + sizeof h);
    // A negative size would wrap to a huge size_t, so it becomes an empty row here while the head
    // keeps the negative number.
    std::vector<char> row(size_t(std::max(codeSize, 0)), 0);
    if (!row.empty()) std::memcpy(row.data(), &code, std::min<size_t>(row.size(), sizeof code));
    f.insert(f.end(), row.begin(), row.end());
    for (int i = 0; i < 3; ++i) {
      // Ticks are filled with 0x11, 0x22 and 0x33, so a byte tells which record it came from; the
      // time then overwrites bytes 4 to 7 where the record has room.
      std::vector<char> t(size_t(std::max(rec, 0)), char(0x11 * (i + 1)));
      const int32_t time = 93000000 + i * 3000;
      if (rec >= 8) std::memcpy(t.data() + 4, &time, 4);
      f.insert(f.end(), t.begin(), t.end());
    }
    return f;
  };
  {
    SCOPED_TRACE("larger records keep their first 76 bytes");
    // The file steps by 100 bytes and the store by 76. Reading with the slot size as the step
    // would put row 2 at the wrong place, which the time check catches.
    const std::vector<char> f = make(100, 3);
    CKR_TickStore s;
    ASSERT_EQ(KR_ParseTickFile(f.data(), f.size(), KR_TICK_MARKET_OPTION, kDay, s), 1);
    ASSERT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Row(1)[75], char(0x22));
    EXPECT_EQ(s.Time(2), 93006000);
  }
  {
    SCOPED_TRACE("smaller records leave the rest of each slot zero");
    // Byte 39 is the last one the file supplies; 40 to 75 must be cleared, not left with whatever
    // the array held.
    const std::vector<char> f = make(40, 3);
    CKR_TickStore s;
    ASSERT_EQ(KR_ParseTickFile(f.data(), f.size(), KR_TICK_MARKET_OPTION, kDay, s), 1);
    EXPECT_EQ(s.Row(2)[39], char(0x33));
    EXPECT_EQ(s.Row(2)[40], 0);
    EXPECT_EQ(s.Row(2)[75], 0);
  }
  {
    SCOPED_TRACE("a shorter code row");
    // The ticks start at 116 + 60 = 176, so the parser has to take the code size from the head and
    // not from its own row type.
    const std::vector<char> f = make(76, 3, 60);
    CKR_TickStore s;
    ASSERT_EQ(KR_ParseTickFile(f.data(), f.size(), KR_TICK_MARKET_OPTION, kDay, s), 1);
    EXPECT_EQ(s.code.nContractNo, code.nContractNo);
    EXPECT_EQ(s.Time(1), 93003000);
  }
  struct Lie {
    const char* what;
    std::vector<char> bytes;
  };
  // With 76-byte ticks the file has 525 bytes; a count of 4 would need 601. The last two entries
  // start out valid and are shortened below by index, so new entries belong after them.
  std::vector<Lie> lies = {
      {"tick count beyond the bytes", make(76, 4)}, {"huge tick count", make(76, 1000001)},
      {"negative tick count", make(76, -1)},        {"record size 0", make(0, 3)},
      {"record size above 4096", make(4097, 3)},    {"negative code size", make(76, 3, -5)},
      {"truncated in the ticks", make(76, 3)},      {"truncated in the head", make(76, 3)},
  };
  lies[6].bytes.resize(lies[6].bytes.size() - 1);
  lies[7].bytes.resize(100);
  {
    std::vector<char> bad = make(76, 3);
    // Bytes 12 to 15 of the head hold its own size; 115 is one less than the required 116.
    int32_t size = 115;
    std::memcpy(bad.data() + 12, &size, 4);
    lies.push_back({"bad head size", bad});
  }
  for (const Lie& l : lies) {
    CKR_TickStore s;
    // A refused file gives 0 and leaves the store without ticks, so a caller never sees part of a
    // bad file.
    EXPECT_EQ(KR_ParseTickFile(l.bytes.data(), l.bytes.size(), KR_TICK_MARKET_OPTION, kDay, s), 0) << l.what;
    EXPECT_EQ(s.Count(), 0) << l.what;
  }
}

TEST(TickStoreTest, FileNamesAndTheWritersSkipRule) {
  struct Name {
    int market;
    KRMD_struSecurityCode code;
    const char* expected;
  };
  // The option name comes from the first code text, the stock and futures names from the security
  // code. A separator, a blank, dots alone or an empty text gives an empty name, which callers
  // must treat as no file.
  const Name names[] = {
      {KR_TICK_MARKET_OPTION, CodeRow(1000000100, "90000001", "ignored"), "sz90000001"},
      {KR_TICK_MARKET_STOCK, CodeRow(60000001, "", "600000"), "sh600000"},
      {KR_TICK_MARKET_STOCK, CodeRow(100, "", "..\\evil"), ""},
      {KR_TICK_MARKET_STOCK, CodeRow(100, "", "a/b"), ""},
      {KR_TICK_MARKET_FUTURE, CodeRow(102, "", "IF 2703"), ""},
      {KR_TICK_MARKET_FUTURE, CodeRow(102, "IF2703", ""), ""},
      {KR_TICK_MARKET_OPTION, CodeRow(106, "..", "x"), ""},
  };
  for (const Name& n : names) EXPECT_EQ(KR_TickFileName(n.market, n.code), n.expected);
  EXPECT_STREQ(KR_TickFileFolder(KR_TICK_MARKET_OPTION), "Option");
  EXPECT_STREQ(KR_TickFileFolder(KR_TICK_MARKET_STOCK), "stock");
  EXPECT_STREQ(KR_TickFileFolder(KR_TICK_MARKET_FUTURE), "future");
  // An unknown market yields null rather than an empty text, so callers have to test the pointer
  // before using it.
  EXPECT_EQ(KR_TickFileFolder(7), nullptr);
  struct Skip {
    int market, period, collected;
    bool skips;
  };
  // Period 60 against collected 5 skips, while 5 against 60 writes. Collected 0 depends on the
  // market: at period 60 a stock skips and an option does not. Collected -1 does not skip in
  // either market tried.
  const Skip skips[] = {
      {KR_TICK_MARKET_OPTION, 60, 5, true},  {KR_TICK_MARKET_OPTION, 60, -1, false},
      {KR_TICK_MARKET_OPTION, 60, 0, false}, {KR_TICK_MARKET_FUTURE, 60, 5, true},
      {KR_TICK_MARKET_FUTURE, 5, 60, false}, {KR_TICK_MARKET_STOCK, 60, 0, true},
      {KR_TICK_MARKET_STOCK, 60, -1, false}, {KR_TICK_MARKET_STOCK, 0, 0, false},
  };
  for (const Skip& s : skips)
    EXPECT_EQ(KR_TickFileSkipsWrite(s.market, s.period, s.collected), s.skips)
        << s.market << " " << s.period << " " << s.collected;
}

// The bulk writer against the record functions, byte for byte: every form, a code row with texts that fill
// their fields (cut to width - 1) and none, a new array and a caller's array of other bytes, over picks of
// every rule (ticks of equal volume and of one minute included, so that picks repeat and skip), with the
// bytes behind the last record untouched.
TEST(TickStoreTest, BulkRecordsAreTheRecordsOneByOne) {
  struct Form {
    KR_TickRecordForm form;
    int slot, size;
    const char* name;
  };
  // Sizes are the code part plus the tick without its contract number: 60 + 72, 76 + 72 and 60 +
  // 68. The compact form fills the stock record, hence 128 again.
  const Form forms[] = {{KR_RECORD_FUTURE, 76, 132, "future"},
                        {KR_RECORD_OPTION, 76, 148, "option"},
                        {KR_RECORD_STOCK, 72, 128, "stock"},
                        {KR_RECORD_COMPACT, 44, 128, "compact"}};
  KRMD_struSecurityCode full;
  std::memset(&full, 'x', sizeof full);  // no text ends inside its field
  full.nContractNo = 1000000107;
  const KRMD_struSecurityCode shortTexts = CodeRow(90000102, "IF2703", "IF2703");
  const KRMD_struSecurityCode* codes[] = {&full, &shortTexts, nullptr};
  const KR_TickPickRule rules[] = {{KR_PICK_ALL, 0, 0},
                                   {KR_PICK_FIRST_PER_PERIOD, 15, 0},
                                   {KR_PICK_LAST_PER_MINUTE, 0, 0},
                                   {KR_PICK_RISING_VOLUME, 0, 16}};
  for (const Form& f : forms) {
    EXPECT_EQ(KR_TickRecordSize(f.form), f.size);
    // 400 ticks 700 ms apart, every byte set, the volume rising by 0 or 1.
    CKR_TickStore s(f.slot);
    std::vector<char> rows(size_t(400) * f.slot);
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps by definition, so the fixed seed gives the same bytes on every run
    // and a failure can be repeated.
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = char((seed = seed * 1103515245u + 12345u) >> 24);
    int64_t volume = 0;
    for (int i = 0; i < 400; ++i) {
      const int ms = (9 * 3600 + 30 * 60) * 1000 + i * 700, sec = ms / 1000;
      // Turns milliseconds of the day into HHMMSSmmm: i = 100 is 70 s after 09:30, which gives
      // 93110000. Adding 700 to the number itself would produce seconds above 59.
      const int32_t t = ((sec / 3600) * 10000 + (sec / 60 % 60) * 100 + sec % 60) * 1000 + ms % 1000;
      std::memcpy(&rows[size_t(i) * f.slot + 4], &t, 4);
      // Written over the random bytes at the offset the rising-volume rule reads. The volume runs
      // 0, 1, 2, 2, 3, 4, 4, so one step in three is flat.
      if (f.slot >= 24) std::memcpy(&rows[size_t(i) * f.slot + 16], &(volume += i % 3 == 0 ? 0 : 1), 8);
    }
    s.Assign(rows.data(), 400);
    for (const KRMD_struSecurityCode* code : codes)
      for (const KR_TickPickRule& rule : rules)
        for (bool fresh : {true, false}) {
          SCOPED_TRACE(std::string(f.name) + (code ? code == &full ? " full texts" : " short texts" : " no code") +
                       " rule " + std::to_string(rule.pick) + (fresh ? " new array" : " caller's array"));
          std::vector<int> picks;
          // Ticks 0 to 14 lie at or before 93010000 (tick 14 is at 9.8 s), so picks start at row
          // 15 and a writer that ignores the pick indexes fails.
          KR_PickTicks(s, 93010000, rule, picks);
          // Without picks the comparison would cover guard bytes alone and prove nothing about
          // records.
          ASSERT_FALSE(picks.empty());
          const size_t bytes = picks.size() * size_t(f.size), guard = 64;
          // The old way: a zero-filled new array, or the caller's bytes, then one record at a time.
          std::vector<char> expected(bytes + guard, fresh ? 0 : 0x5A);
          for (size_t i = 0; i < picks.size(); ++i) {
            char* out = &expected[i * size_t(f.size)];
            const char* tick = s.Row(picks[i]);
            switch (f.form) {
              case KR_RECORD_FUTURE:
                KR_FutureTickData(code, tick, reinterpret_cast<CKRMD_struFutureTickData*>(out));
                break;
              case KR_RECORD_OPTION:
                KR_OptionTickData(code, tick, reinterpret_cast<CKRMD_struOptionTickData*>(out));
                break;
              case KR_RECORD_STOCK:
                KR_StockTickData(code, tick, reinterpret_cast<KR_struStockTickData*>(out));
                break;
              case KR_RECORD_COMPACT:
                KR_CompactTickData(code, tick, reinterpret_cast<KR_struStockTickData*>(out));
                break;
            }
          }
          // The guard must match the fill of got, not the zeros of a new array; otherwise a
          // correct writer would fail at the first byte behind the records.
          if (fresh) std::fill(expected.end() - guard, expected.end(), char(0x5A));
          // A new array holds whatever the heap left in it: other bytes than the zero the old way gave.
          std::vector<char> got(bytes + guard, 0x5A);
          // With fresh set the writer itself must zero what the record functions leave alone, such
          // as the gaps of a compact record; without it those bytes must stay 0x5A.
          KR_WriteTickRecords(f.form, code, s, picks.data(), picks.size(), fresh, got.data());
          ASSERT_EQ(got.size(), expected.size());
          // Finds the first difference so the message can name its record: byte 200 with 132-byte
          // records lies in record 1. Equal arrays leave first at the full size.
          size_t first = 0;
          while (first < got.size() && got[first] == expected[first]) ++first;
          EXPECT_EQ(first, got.size()) << "first differing byte " << first << " of record " << first / f.size;
        }
  }
}
