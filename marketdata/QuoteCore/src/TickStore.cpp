// The tick store, its merge rules, the pick rules and the records handed to windows.
#include <algorithm>
#include <cstring>
#include <numeric>

#include "KrTickStore.h"

namespace {

// Keeps one code's ticks as fixed-width rows in a single buffer, picks rows from it by period or
// volume, and turns picked rows into the records handed to windows. The searches, Merge and the
// pick rules rely on rows in ascending time, with the time in the four bytes at offset 4. Row
// indexes from KR_PickTicks go on to KR_WriteTickRecords, which builds the code's texts once and
// copies blocks of each tick behind them. The per-record functions give the same layout one tick
// at a time, so the two must change together.
int32_t TimeOf(const char* row) {
  int32_t t;
  std::memcpy(&t, row + 4, sizeof t);
  return t;
}

int64_t Int64At(const char* row, int offset) {
  int64_t v;
  // Copied out rather than cast, because a field in a packed row need not be aligned for a 64-bit
  // read.
  std::memcpy(&v, row + offset, sizeof v);
  return v;
}

// dst (width bytes) gets src's text up to its zero byte, at most width - 1 bytes, zero-filled behind.
void CopyTickText(char* dst, size_t width, const char* src, size_t srcWidth) {
  std::memset(dst, 0, width);
  size_t n = 0;
  while (n < srcWidth && src[n]) ++n;
  std::memcpy(dst, src, std::min(n, width - 1));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Store
// ---------------------------------------------------------------------------------------------
CKR_TickStore::CKR_TickStore(int slotSize) : m_slot(slotSize > 0 ? slotSize : KR_TICK_SLOT) {
  std::memset(&code, 0, sizeof code);
}

int32_t CKR_TickStore::Time(int i) const {
  return TimeOf(Row(i));
}

// Grows the buffer to at least n rows and carries over the first keep rows; the rest of the old
// contents is lost. Pointers into the old rows are invalid after a growth.
void CKR_TickStore::Reserve(int n, int keep) {
  if (m_rows && n <= m_capacity) return;
  // Geometric growth: the bytes copied over a store's life stay below twice its final size.
  int cap = std::max(n, 64);
  // Doubling is worked out in 64 bits and held to 1 << 30 rows, so it cannot overflow an int. A
  // store of 64 rows asked for 65 gets 128.
  if (m_capacity > 0 && int64_t(m_capacity) * 2 > cap) cap = int(std::min<int64_t>(int64_t(m_capacity) * 2, 1 << 30));
  std::unique_ptr<char[]> rows(new char[size_t(cap) * size_t(m_slot)]());
  if (m_rows && keep > 0) {
    std::memcpy(rows.get(), m_rows.get(), size_t(keep) * size_t(m_slot));
    m_moved += uint64_t(keep) * uint64_t(m_slot);
  }
  m_rows = std::move(rows);
  m_capacity = cap;
}

// Replaces the contents without sorting, so the caller must pass rows in time order. The rows must
// not lie in this store's own buffer, which Reserve may free before the copy. A slotSize of 0 or
// less keeps the present width.
void CKR_TickStore::Assign(const char* rows, int n, int slotSize) {
  if (n < 0 || !rows) n = 0;
  if (slotSize > 0 && slotSize != m_slot) {
    m_slot = slotSize;
    // The capacity counts rows of the old width, so the buffer cannot be kept for the new one.
    m_rows.reset();
    m_capacity = 0;
  }
  Reserve(n, 0);
  if (n > 0) std::memcpy(m_rows.get(), rows, size_t(n) * size_t(m_slot));
  m_count = n;
}

void CKR_TickStore::CutTo(int n) {
  m_count = std::max(0, std::min(n, m_count));
}

void CKR_TickStore::Release() {
  m_rows.reset();
  m_capacity = 0;
  m_count = 0;
}

// Index of the first tick at or after t, or Count() when there is none. For times 10, 20, 20, 30
// and t = 20 this gives 1, and KR_TickUpperBound gives 3.
int KR_TickLowerBound(const CKR_TickStore& s, int32_t t) {
  int lo = 0, hi = s.Count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (s.Time(mid) < t)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int KR_TickUpperBound(const CKR_TickStore& s, int32_t t) {
  int lo = 0, hi = s.Count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (s.Time(mid) <= t)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Splices a push into the held ticks: rows before the splice point stay, and what was held from
// there on gives way to the push. It returns n when the push is taken and 0 when it is refused,
// which leaves the held ticks unchanged. Held 10, 20, 30 and a push of 20, 40 become 10, 20, 40
// under the overwrite rule; the other rule refuses that push but turns 25, 40 into 10, 20, 25, 40.
int CKR_TickStore::Merge(const char* rows, int n, KR_TickMergeRule rule, bool* sorted) {
  if (sorted) *sorted = false;
  if (!rows || n <= 0) return 0;
  const size_t slot = size_t(m_slot);
  // A push out of time order is put in order first (equal times keep their order).
  std::vector<char> ordered;
  for (int i = 1; i < n; ++i) {
    if (TimeOf(rows + size_t(i) * slot) >= TimeOf(rows + size_t(i - 1) * slot)) continue;
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return TimeOf(rows + size_t(a) * slot) < TimeOf(rows + size_t(b) * slot); });
    ordered.resize(size_t(n) * slot);
    for (int k = 0; k < n; ++k) std::memcpy(&ordered[size_t(k) * slot], rows + size_t(order[k]) * slot, slot);
    // From here on rows points into ordered, which is declared outside the loop so that it lives
    // until the final copy.
    rows = ordered.data();
    if (sorted) *sorted = true;
    break;
  }
  int at = 0;
  if (m_count > 0) {
    const int32_t first = TimeOf(rows), last = TimeOf(rows + size_t(n - 1) * slot);
    if (rule == KR_MERGE_OVERWRITE_EQUAL) {
      if (LastTime() >= last) return 0;  // nothing new
      const int q = KR_TickUpperBound(*this, first);
      if (q == 0) return 0;  // older than every held tick
      // Among held ticks of the same time as the push's first, just the last one is overwritten:
      // held 10, 20, 20 and a push of 20, 30 give 10, 20, 20, 30.
      at = Time(q - 1) == first ? q - 1 : q;
    } else {
      const int p = KR_TickLowerBound(*this, first);
      if (p == 0) return 0;                           // no held tick older than the push
      if (p < m_count && Time(p) == first) return 0;  // the push starts on a held tick
      at = p;
    }
  }
  // The limit is on bytes, 1 << 30 in all, and the sum is taken in 64 bits so that at + n is known
  // to fit an int below.
  if (int64_t(at) + n > (1 << 30) / int64_t(slot)) return 0;
  // Only the rows before the splice point are carried over, as the later ones are about to be
  // replaced.
  Reserve(at + n, at);
  std::memcpy(m_rows.get() + size_t(at) * slot, rows, size_t(n) * slot);
  m_count = at + n;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Picking
// ---------------------------------------------------------------------------------------------
int KR_TickSecondOfDay(int32_t time) {
  const int s = time / 1000;
  return (s / 10000) * 3600 + (s / 100 % 100) * 60 + s % 100;
}

KR_TickPickRule KR_PickForPeriod(int period) {
  switch (period) {
    case 5:
    case 10:
    case 15:
    case 30:
    case 60:
      return {KR_PICK_FIRST_PER_PERIOD, period, 0};
    default:
      return {KR_PICK_ALL, 0, 0};
  }
}

// Not the same table as KR_PeriodOfTickMode: 4 gives 0 here and 30 there, while 5 gives 60 in
// both. Values outside 0 to 6 give 0.
int KR_FuturePeriodOfSelector(int selector) {
  static const int kPeriods[] = {0, 5, 10, 15, 0, 60, 300};
  return selector >= 0 && selector < 7 ? kPeriods[selector] : 0;
}

int KR_PeriodOfTickMode(int mode) {
  static const int kPeriods[] = {0, 5, 10, 15, 30, 60, 300};
  return mode >= 0 && mode < 7 ? kPeriods[mode] : 0;
}

// Appends row indexes to out and leaves what is already there. Ticks at since itself are left out,
// and a negative since counts as 0, so a tick with time 0 is not picked.
void KR_PickTicks(const CKR_TickStore& s, int32_t since, const KR_TickPickRule& rule, std::vector<int>& out) {
  if (rule.pick == KR_PICK_NONE) return;
  const size_t mine = out.size();  // this code's rows start here
  const int from = KR_TickUpperBound(s, std::max(since, 0));
  const int n = s.Count();
  switch (rule.pick) {
    case KR_PICK_ALL:
      for (int i = from; i < n; ++i) out.push_back(i);
      return;
    case KR_PICK_FIRST_PER_PERIOD: {
      const int period = std::max(rule.period, 1);
      int last = -1;
      for (int i = from; i < n; ++i) {
        // Periods are counted from midnight, not from since. With period 5, 09:30:04 falls in
        // 34204 / 5 = 6840 and 09:30:06 in 6841, so both are picked if they come first in their
        // period.
        const int bucket = KR_TickSecondOfDay(s.Time(i)) / period;
        if (bucket > last) {
          out.push_back(i);
          last = bucket;
        }
      }
      return;
    }
    case KR_PICK_LAST_PER_MINUTE: {
      int last = -1;
      for (int i = from; i < n; ++i) {
        // Dropping seconds and milliseconds leaves hour and minute: 93015500 becomes 930.
        const int minute = s.Time(i) / 100000;
        if (minute > last) {
          out.push_back(i);
          last = minute;
        } else {
          // The first tick seen has a time above 0 and so a minute above -1, which means it was
          // pushed; back() is therefore a row of this call.
          out.back() = i;
        }
      }
      return;
    }
    case KR_PICK_RISING_VOLUME: {
      const int off = rule.volumeOffset;
      // The volume is an 8-byte read, which has to end inside the row.
      if (off < 0 || off + 8 > s.SlotSize()) return;
      for (int i = from; i < n; ++i) {
        const int64_t v = Int64At(s.Row(i), off);
        // Volumes 5, 7, 7, 9 from row 0 pick rows 0, 2 and 3: the second 7 takes the place of the
        // first. The comparison stops at mine because earlier entries may be indexes into another
        // store.
        const bool notAboveLastRow = out.size() > mine && Int64At(s.Row(out.back()), off) >= v;
        // Looks at the row before even when since excluded it, so a first new tick whose volume
        // did not rise is not picked.
        const bool notAbovePrevious = i > 0 && v <= Int64At(s.Row(i - 1), off);
        if (notAboveLastRow || notAbovePrevious) {
          if (out.size() > mine) out.back() = i;
        } else {
          out.push_back(i);
        }
      }
      return;
    }
    default:
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------
void KR_FutureTickData(const KRMD_struSecurityCode* code, const char* tick76, CKRMD_struFutureTickData* out) {
  std::memset(out, 0, sizeof *out);
  if (!code) return;
  CopyTickText(out->szCode, sizeof out->szCode, code->szSecurityCode, sizeof code->szSecurityCode);
  CopyTickText(out->szName, sizeof out->szName, code->szName, sizeof code->szName);
  out->nExchange = code->nContractNo % 100;
  std::memcpy(reinterpret_cast<char*>(out) + 60, tick76 + 4, 72);
}

void KR_OptionTickData(const KRMD_struSecurityCode* code, const char* tick76, CKRMD_struOptionTickData* out) {
  if (!code) return;
  CopyTickText(out->szCode, sizeof out->szCode, code->szCode, sizeof code->szCode);
  CopyTickText(out->szTradeCode, sizeof out->szTradeCode, code->szSecurityCode, sizeof code->szSecurityCode);
  CopyTickText(out->szName, sizeof out->szName, code->szName, sizeof code->szName);
  out->nMarket = code->nContractNo % 100;
  std::memcpy(reinterpret_cast<char*>(out) + 76, tick76 + 4, 72);
}

namespace {
void StockHead(const KRMD_struSecurityCode* code, KR_struStockTickData* out) {
  CopyTickText(out->szCode, sizeof out->szCode, code->szSecurityCode, sizeof code->szSecurityCode);
  CopyTickText(out->szName, sizeof out->szName, code->szName, sizeof code->szName);
  out->nMarket = code->nContractNo % 100;
}
}  // namespace

void KR_StockTickData(const KRMD_struSecurityCode* code, const char* tick72, KR_struStockTickData* out) {
  if (!code) return;
  StockHead(code, out);
  std::memcpy(reinterpret_cast<char*>(out) + 60, tick72 + 4, 68);
}

// Bytes 64 to 67 and 104 to 127 of the record are not written and keep what the caller had there.
void KR_CompactTickData(const KRMD_struSecurityCode* code, const char* brief44, KR_struStockTickData* out) {
  if (!code) return;
  StockHead(code, out);
  char* o = reinterpret_cast<char*>(out);
  std::memcpy(o + 60, brief44 + 4, 4);    // time
  std::memcpy(o + 68, brief44 + 8, 20);   // previous close and the four prices
  std::memcpy(o + 88, brief44 + 28, 16);  // volume and amount
}

// ---------------------------------------------------------------------------------------------
// Records in bulk
// ---------------------------------------------------------------------------------------------
namespace {

// Bytes of a record: at its offset, from the tick's offset (blocks of the tick), for len bytes.
struct Block {
  size_t at, from, len;
};
// A form's record: its size, the head made once per code, up to three blocks of the tick and up to two
// spans the per-record function leaves as they were (zeroed in a fresh array).
struct Layout {
  size_t size, head, tickBytes;
  size_t blocks;
  Block block[3];
  size_t gaps;
  Block gap[2];
};
// Indexed by form, so the row order must follow the KR_RECORD_ values. The numbers repeat the
// offsets of the per-record functions; a future record is a head of 60 bytes and 72 of the tick,
// 132 in all.
constexpr Layout kLayouts[] = {
    {132, 60, 76, 1, {{60, 4, 72}}, 0, {}},
    {148, 76, 76, 1, {{76, 4, 72}}, 0, {}},
    {128, 60, 72, 1, {{60, 4, 68}}, 0, {}},
    {128, 60, 44, 3, {{60, 4, 4}, {68, 8, 20}, {88, 28, 16}}, 2, {{64, 0, 4}, {104, 0, 24}}},
};
static_assert(kLayouts[KR_RECORD_FUTURE].size == sizeof(CKRMD_struFutureTickData), "");
static_assert(kLayouts[KR_RECORD_OPTION].size == sizeof(CKRMD_struOptionTickData), "");
static_assert(kLayouts[KR_RECORD_STOCK].size == sizeof(KR_struStockTickData), "");
static_assert(kLayouts[KR_RECORD_COMPACT].size == sizeof(KR_struStockTickData), "");
static_assert(kLayouts[KR_RECORD_OPTION].head == offsetof(CKRMD_struOptionTickData, nTime), "");
static_assert(kLayouts[KR_RECORD_STOCK].head == offsetof(KR_struStockTickData, nTime), "");

// Every size and offset a constant, so each block is a few moves, not a call.
template <int F, bool Fresh>
void WriteBlocks(const char* head, const CKR_TickStore& s, const int* picks, size_t n, char* out) {
  constexpr Layout L = kLayouts[F];
  for (size_t i = 0; i < n; ++i, out += L.size) {
    const char* t = s.Row(picks[i]);
    std::memcpy(out, head, L.head);
    std::memcpy(out + L.block[0].at, t + L.block[0].from, L.block[0].len);
    if constexpr (L.blocks > 1) std::memcpy(out + L.block[1].at, t + L.block[1].from, L.block[1].len);
    if constexpr (L.blocks > 2) std::memcpy(out + L.block[2].at, t + L.block[2].from, L.block[2].len);
    if constexpr (Fresh && L.gaps > 0) std::memset(out + L.gap[0].at, 0, L.gap[0].len);
    if constexpr (Fresh && L.gaps > 1) std::memset(out + L.gap[1].at, 0, L.gap[1].len);
  }
}

typedef void (*Writer)(const char*, const CKR_TickStore&, const int*, size_t, char*);
// First index is the form, in the order of kLayouts; the second is 1 for a fresh array, whose gaps
// are then zeroed.
const Writer kWriters[4][2] = {
    {WriteBlocks<KR_RECORD_FUTURE, false>, WriteBlocks<KR_RECORD_FUTURE, true>},
    {WriteBlocks<KR_RECORD_OPTION, false>, WriteBlocks<KR_RECORD_OPTION, true>},
    {WriteBlocks<KR_RECORD_STOCK, false>, WriteBlocks<KR_RECORD_STOCK, true>},
    {WriteBlocks<KR_RECORD_COMPACT, false>, WriteBlocks<KR_RECORD_COMPACT, true>},
};

// The head of a code's records: the leading bytes of a record the per-record function makes (its texts
// and market do not depend on the tick).
void MakeHead(KR_TickRecordForm form, const KRMD_struSecurityCode* code, char* head) {
  const char tick[KR_TICK_SLOT] = {};
  switch (form) {
    case KR_RECORD_FUTURE: {
      // Needs no memset, unlike the two below, because KR_FutureTickData clears the record itself.
      CKRMD_struFutureTickData r;
      KR_FutureTickData(code, tick, &r);
      std::memcpy(head, &r, kLayouts[form].head);
      break;
    }
    case KR_RECORD_OPTION: {
      CKRMD_struOptionTickData r;
      std::memset(&r, 0, sizeof r);
      KR_OptionTickData(code, tick, &r);
      std::memcpy(head, &r, kLayouts[form].head);
      break;
    }
    // Stock and compact records share a type and a head, so one case serves both.
    default: {
      KR_struStockTickData r;
      std::memset(&r, 0, sizeof r);
      KR_StockTickData(code, tick, &r);
      std::memcpy(head, &r, kLayouts[form].head);
      break;
    }
  }
}

}  // namespace

int KR_TickRecordSize(KR_TickRecordForm form) {
  return form >= KR_RECORD_FUTURE && form <= KR_RECORD_COMPACT ? int(kLayouts[form].size) : 0;
}

void KR_WriteTickRecords(KR_TickRecordForm form, const KRMD_struSecurityCode* code, const CKR_TickStore& s,
                         const int* picks, size_t n, bool fresh, char* out) {
  // A size of 0 marks an unknown form and must be ruled out before form indexes kLayouts and
  // kWriters.
  if (KR_TickRecordSize(form) == 0 || !out || !picks || n == 0) return;
  const Layout& L = kLayouts[form];
  // No code row: a future record is zero, the others are left as they were. Ticks of a narrower slot
  // than the form reads are not read.
  if (!code || size_t(s.SlotSize()) < L.tickBytes) {
    if (fresh || form == KR_RECORD_FUTURE) std::memset(out, 0, n * L.size);
    return;
  }
  // Large enough for each form, the longest head being the option's 76 bytes.
  char head[sizeof(CKRMD_struOptionTickData)];
  MakeHead(form, code, head);
  kWriters[form][fresh ? 1 : 0](head, s, picks, n, out);
}
