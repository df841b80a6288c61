// The price family's matching, stored rows, records and shared option stores.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "KrPriceCore.h"
#include "KrHeads.h"

namespace {

// A text field to its zero byte, at most n bytes.
size_t TextLen(const char* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len]) ++len;
  return len;
}

// Compares up to each field's zero byte, so fields of different widths can be equal and leftover
// bytes behind the terminator do not matter.
bool SameText(const char* a, size_t an, const char* b, size_t bn) {
  const size_t la = TextLen(a, an), lb = TextLen(b, bn);
  return la == lb && std::memcmp(a, b, la) == 0;
}

// A zero-terminated copy of a text field, for the table's index look-ups.
std::string Text(const char* p, size_t n) {
  return std::string(p, TextLen(p, n));
}

// Writes neither padding nor a terminator, so the destination must have been zeroed before. The
// record builders below clear the whole record first for this reason.
void CopyText(char* dst, size_t dstSize, const char* src, size_t srcSize) {
  std::memcpy(dst, src, std::min(dstSize, TextLen(src, srcSize)));
}

void PutInt32(char* p, int32_t v) {
  std::memcpy(p, &v, sizeof v);
}

// KR_MATCH_BOTH needs both texts and ignores the market. The other rule accepts either text, but
// then the record's market must equal the one derived from the row's contract number.
bool PassesOption(const KRMD_struSecurityCode& row, KR_MatchRule rule, const CKRDCM_struOptionMarketCode& rec) {
  const bool code = SameText(rec.szOptionCode, sizeof rec.szOptionCode, row.szCode, sizeof row.szCode);
  const bool second = SameText(rec.szTradeCode, sizeof rec.szTradeCode, row.szSecurityCode, sizeof row.szSecurityCode);
  if (rule == KR_MATCH_BOTH) return code && second;
  return (code || second) && rec.nMarket == KR_CodeMarket(row.nContractNo);
}

}  // namespace

// Returns the index of the first table row that satisfies the rule, or -1. The indexes answer the
// usual case; the full walk at the end runs only when an indexed row fails the rule and a later
// one might still pass.
int KR_MatchCodeRow(const CKR_CodeTable& t, KR_MatchRule rule, const char* record) {
  if (!record || t.Count() <= 0) return -1;
  if (rule == KR_MATCH_FUTURE || rule == KR_MATCH_STOCK) {
    // The security code index holds the first row of each text: exactly the rule.
    return t.FindSecurityCode(Text(record, 24).c_str());
  }
  CKRDCM_struOptionMarketCode rec;
  std::memcpy(&rec, record, sizeof rec);
  const int byCode = t.FindCode(Text(rec.szOptionCode, sizeof rec.szOptionCode).c_str());
  const int bySecond = t.FindSecurityCode(Text(rec.szTradeCode, sizeof rec.szTradeCode).c_str());
  if (byCode < 0 && bySecond < 0) return -1;  // no row has either text
  if (rule == KR_MATCH_BOTH && (byCode < 0 || bySecond < 0)) return -1;
  // The first row with each key decides when it passes and no other row with a key could come first.
  const bool codePasses = byCode >= 0 && PassesOption(*t.Row(byCode), rule, rec);
  const bool secondPasses = bySecond >= 0 && PassesOption(*t.Row(bySecond), rule, rec);
  if (rule == KR_MATCH_BOTH) {
    if (codePasses) return byCode;  // the first row with the code; one passing with both comes no earlier
  } else if ((byCode < 0 || codePasses) && (bySecond < 0 || secondPasses)) {
    // No row before the smaller index has either text, so that index is the first match: code at
    // row 7 and second text at row 3 give 3. A text that was not found is left out of the minimum.
    return std::min(byCode < 0 ? bySecond : byCode, bySecond < 0 ? byCode : bySecond);
  }
  // A later row with one of the keys may pass: walk the list (rows sharing a code are rare).
  for (int i = 0; i < t.Count(); ++i)
    if (PassesOption(*t.Row(i), rule, rec)) return i;
  return -1;
}

int32_t KR_CodeRowDecimals(const KRMD_struSecurityCode& row) {
  return KR_ReadInt32At(&row, offsetof(KRMD_struSecurityCode, nPriceDecimals));
}

// Builds an 80-byte head from texts and numbers, then appends the wire row without its first four
// bytes, so wire byte n lands at 76 + n. recordSize must be at least 80. Without a wire row the
// rest stays zero.
void KR_MakeOptionPrice(char* out, int recordSize, const char* code16, const char* second24, const char* name32,
                        int32_t market, int32_t decimals, const char* wireRow, int wireSize) {
  std::memset(out, 0, size_t(recordSize));
  CopyText(out, 16, code16, 16);
  CopyText(out + 16, 24, second24, 24);
  CopyText(out + 40, 32, name32, 32);
  PutInt32(out + 72, market);
  PutInt32(out + 76, decimals);
  // Bounded by both sizes: a short wire row leaves zeros at the end, a long one is cut at the
  // record's end.
  if (wireRow && wireSize > 4) std::memcpy(out + 80, wireRow + 4, size_t(std::min(wireSize - 4, recordSize - 80)));
}

// The same scheme as the option record with a 64-byte head, so wire byte n lands at 60 + n and
// recordSize must be at least 64.
void KR_MakeFuturePrice(char* out, int recordSize, const char* code24, const char* name32, int32_t market,
                        int32_t decimals, const char* wireRow, int wireSize) {
  std::memset(out, 0, size_t(recordSize));
  CopyText(out, 24, code24, 24);
  CopyText(out + 24, 32, name32, 32);
  PutInt32(out + 56, market);
  PutInt32(out + 60, decimals);
  if (wireRow && wireSize > 4) std::memcpy(out + 64, wireRow + 4, size_t(std::min(wireSize - 4, recordSize - 64)));
}

void KR_MergeStorePrice(char* kept, const char* store) {
  // The int at byte 80 decides which side is newer; on a tie the record keeps its own values.
  if (KR_ReadInt32At(store, 80) <= KR_ReadInt32At(kept, 80)) return;
  // Half-open byte ranges. The first one covers byte 80, so after a merge the record also carries
  // the store's int there.
  static const int kRanges[][2] = {{76, 100}, {112, 116}, {128, 144}, {160, 168}, {200, 204}, {220, 228}, {260, 264}};
  for (const auto& r : kRanges) std::memcpy(kept + r[0], store + r[0], size_t(r[1] - r[0]));
}

void KR_ZeroOptionWireRow(char* row, int size) {
  static const int kRanges[][2] = {{8, 24}, {36, 40}, {52, 188}};
  // Ranges are clipped to the row's size: for 60 bytes the last one clears only 52 to 59. Bytes 0
  // to 7, which hold the contract number, are kept.
  for (const auto& r : kRanges)
    if (r[0] < size) std::memset(row + r[0], 0, size_t(std::min(r[1], size) - r[0]));
}

// The full snapshot wins when both sources are given; with neither, only the 64-byte head is
// filled. When second is set the record is 8 bytes longer, and out must have room for that.
void KR_MakeStockRecord(char* out, bool second, const KRMD_struSecurityCode& row, int32_t market, const char* full,
                        const char* compact) {
  const int size = second ? KR_STOCK_RECORD + 8 : KR_STOCK_RECORD;
  std::memset(out, 0, size_t(size));
  CopyText(out, 24, row.szSecurityCode, sizeof row.szSecurityCode);
  CopyText(out + 24, 32, row.szName, sizeof row.szName);
  PutInt32(out + 56, market);
  PutInt32(out + 60, KR_CodeRowDecimals(row));
  if (full) {
    // The 260 bytes end at byte 324 of the record, which is where the extra 8 bytes for second
    // begin.
    std::memcpy(out + 64, full + 4, 260);  // byte 64 + n holds byte 4 + n of the snapshot
    if (second) std::memcpy(out + 324, full + 264, 8);
    return;
  }
  if (!compact) return;
  std::memcpy(out + 64, compact + 4, 4);     // time
  // Compact byte 8 goes to 72, not 68, because the record has a field in between that the compact
  // row lacks. It stays zero, like all others not copied here.
  std::memcpy(out + 72, compact + 8, 20);    // previous close, day prices A to C, last price
  std::memcpy(out + 256, compact + 28, 16);  // volume, amount
  if (second) std::memcpy(out + 324, compact + 44, 8);
}

// Leaves bytes 0 to 11, 228 to 235, 240 to 243 and everything from 252 on as they were.
void KR_ResetStockFull(char* row) {
  std::memset(row + 12, 0, 228 - 12);  // previous close to the 64-bit field at 220
  std::memset(row + 236, 0, 4);
  std::memset(row + 244, 0, 8);  // price limits
}

void KR_ResetStockCompact(char* row, bool second) {
  // Keeps the contract number and the time in the first 8 bytes. The cleared part ends at byte 52
  // with second and at 44 without, matching what KR_MakeStockRecord reads from a compact row.
  std::memset(row + 8, 0, size_t(second ? 44 : 36));
}

// Two runs with a gap between them: 0 to 9 become 601 to 610, 10 to 13 become 616 to 619. Any
// other field gives 0.
int32_t KR_IndicatorId(int32_t f) {
  if (f >= 0 && f <= 9) return f + 601;
  if (f >= 10 && f <= 13) return f + 606;
  return 0;
}

// The first four bytes stay zero here; CKR_IndicatorLists::Build may fill them later from a store
// record.
void KR_MakeIndicator(char* out, const char* code16, const char* second24, const char* name32, int32_t market,
                      int32_t indicatorId, int64_t value) {
  std::memset(out, 0, KR_OPTION_INDEX_RECORD);
  CopyText(out + 4, 16, code16, 16);
  CopyText(out + 20, 24, second24, 24);
  CopyText(out + 44, 32, name32, 32);
  PutInt32(out + 76, market);
  PutInt32(out + 80, indicatorId);
  std::memcpy(out + 84, &value, 8);
}

// ---------------------------------------------------------------------------------------------
// Stored rows
// ---------------------------------------------------------------------------------------------
int CKR_RowStore::Merge(const char* rows, int count, int size) {
  if (!rows || count <= 0) return 0;
  if (size != m_size) return -1;
  for (int i = 0; i < count; ++i) {
    const char* r = rows + int64_t(i) * size;
    const int32_t c = KR_ReadInt32At(r, 0);
    m_rows[c].assign(r, r + size);
    // The whole batch shares one stamp, raised once after the loop. With m_stamp at 5 all rows get
    // 6, and a reader that last saw 5 finds each of them changed.
    m_changed[c] = m_stamp + 1;
  }
  ++m_stamp;
  return count;
}

// The later of the contract's own change and the last ForEach. A contract that was never touched
// gives 0 as long as ForEach has not run.
uint64_t CKR_RowStore::ChangedAt(int32_t c) const {
  auto it = m_changed.find(c);
  return std::max(m_allAt, it == m_changed.end() ? 0 : it->second);
}

const char* CKR_RowStore::Find(int32_t c) const {
  auto it = m_rows.find(c);
  return it == m_rows.end() ? nullptr : it->second.data();
}

// Marks the contract as changed before the caller writes, whether or not it does. Write before the
// next list read, since a read in between would take this stamp as seen and miss the later change.
char* CKR_RowStore::FindMutable(int32_t c) {
  auto it = m_rows.find(c);
  if (it == m_rows.end()) return nullptr;
  m_changed[c] = ++m_stamp;
  return it->second.data();
}

void CKR_RowStore::ForEach(const std::function<void(char*)>& fn) {
  for (auto& e : m_rows) fn(e.second.data());
  // One stamp for all rows, in place of an entry in m_changed for each.
  m_allAt = ++m_stamp;
}

int CKR_IndicatorRows::Merge(const char* rows, int count, int size) {
  if (!rows || count <= 0) return 0;
  if (size != int(sizeof(KRMD_struOptionIndex))) return -1;
  for (int i = 0; i < count; ++i) {
    KRMD_struOptionIndex r;
    std::memcpy(&r, rows + int64_t(i) * size, sizeof r);
    // Values are kept per contract and field, while changes are stamped per contract only, so a
    // new value in one field makes readers look at all fields of that contract.
    m_rows[{int32_t(r.nContractNo), int32_t(r.nFieldId)}] = r.iValue;
    m_changed[int32_t(r.nContractNo)] = m_stamp + 1;
  }
  ++m_stamp;
  return count;
}

uint64_t CKR_IndicatorRows::ChangedAt(int32_t c) const {
  auto it = m_changed.find(c);
  return it == m_changed.end() ? 0 : it->second;
}

void CKR_IndicatorRows::ForContract(int32_t c, const std::function<void(int32_t, int64_t)>& fn) const {
  // INT32_MIN is the lowest possible field, so the search lands on the contract's first entry.
  // Fields come in ascending order, on which CKR_IndicatorLists::Refresh relies.
  for (auto it = m_rows.lower_bound({c, INT32_MIN}); it != m_rows.end() && it->first.first == c; ++it)
    fn(it->first.second, it->second);
}

// ---------------------------------------------------------------------------------------------
// Shared option stores
// ---------------------------------------------------------------------------------------------
bool CKR_OptionPriceStore::Get(int32_t c, char* out) const {
  std::shared_lock<std::shared_timed_mutex> lock(m_mx);
  auto it = m_records.find(c);
  if (it == m_records.end()) return false;
  std::memcpy(out, it->second.data(), KR_OPTION_PRICE_RECORD);
  return true;
}

// The first value for a contract creates a zeroed record with its texts and market from the table
// row; later values keep that head and change only their own field.
void CKR_OptionPriceStore::Apply(const KRMD_struSecurityCode& row, int32_t fieldId, int64_t value) {
  std::unique_lock<std::shared_timed_mutex> lock(m_mx);
  const int32_t number = row.nContractNo;
  auto ins = m_records.emplace(number, std::array<char, KR_OPTION_PRICE_RECORD>());
  char* rec = ins.first->second.data();
  if (ins.second) {
    std::memset(rec, 0, KR_OPTION_PRICE_RECORD);
    std::memcpy(rec, row.szCode, 16);
    std::memcpy(rec + 16, row.szSecurityCode, 24);
    std::memcpy(rec + 40, row.szName, 32);
    PutInt32(rec + 72, KR_CodeMarket(row.nContractNo));
  }
  KR_ApplyRankingValue(rec, fieldId, value, 1);
  // Raised under the lock on every call, even if the value is the same, so lists that depend on
  // the store are built again.
  ++m_version;
}

int CKR_OptionPriceStore::Count() const {
  std::shared_lock<std::shared_timed_mutex> lock(m_mx);
  return int(m_records.size());
}

void CKR_OptionPriceStore::Clear() {
  std::unique_lock<std::shared_timed_mutex> lock(m_mx);
  m_records.clear();
  // Clearing counts as a change too, otherwise cached lists would go on showing the removed
  // records.
  ++m_version;
}

// fn runs while the shared lock is held, so it must not call Apply or Clear on this store, which
// would wait for that same lock. The pointer it gets is good only during the call.
void CKR_OptionIndexStore::ForContract(int32_t c, const std::function<void(const char*)>& fn) const {
  std::shared_lock<std::shared_timed_mutex> lock(m_mx);
  for (auto it = m_records.lower_bound({c, INT32_MIN}); it != m_records.end() && it->first.first == c; ++it)
    fn(it->second.data());
}

void CKR_OptionIndexStore::Apply(const KRMD_struSecurityCode& row, int32_t fieldId, int64_t value) {
  std::unique_lock<std::shared_timed_mutex> lock(m_mx);
  const int32_t number = row.nContractNo;
  // One record per contract and field, unlike the price store, which gathers all fields of a
  // contract in one record.
  auto ins = m_records.emplace(std::make_pair(number, fieldId), std::array<char, KR_OPTION_INDEX_RECORD>());
  char* rec = ins.first->second.data();
  if (ins.second) {
    std::memset(rec, 0, KR_OPTION_INDEX_RECORD);
    std::memcpy(rec + 4, row.szCode, 16);
    std::memcpy(rec + 20, row.szSecurityCode, 24);
    std::memcpy(rec + 44, row.szName, 32);
    PutInt32(rec + 76, KR_CodeMarket(row.nContractNo));
    PutInt32(rec + 80, fieldId);
  }
  KR_ApplyRankingValue(rec, fieldId, value, 0);
  ++m_version;
}

int CKR_OptionIndexStore::Count() const {
  std::shared_lock<std::shared_timed_mutex> lock(m_mx);
  return int(m_records.size());
}

void CKR_OptionIndexStore::Clear() {
  std::unique_lock<std::shared_timed_mutex> lock(m_mx);
  m_records.clear();
  ++m_version;
}

// A function static is initialised once even when threads race for the first call. The object is
// never deleted, so code running during shutdown can still use it.
CKR_OptionPriceStore& KR_SharedOptionPrices() {
  static CKR_OptionPriceStore* s = new CKR_OptionPriceStore();  // lives for the process
  return *s;
}

CKR_OptionIndexStore& KR_SharedOptionIndexes() {
  static CKR_OptionIndexStore* s = new CKR_OptionIndexStore();
  return *s;
}

// Decides which shared store a ranking value goes to: true for the price records, false for the
// index records.
bool KR_RankingFieldIsPrice(int32_t f) {
  return f == 0 || f == 1 || (f >= 3 && f <= 10) || f == 12 || f == 13 || f == 16 || f == 18 || f == 19 || f == 20;
}

// Any mode but 1 writes the raw value at byte 84 and ignores fieldId. Mode 1 looks up the field's
// place in a price record; an id without an entry changes nothing and still returns 0.
int KR_ApplyRankingValue(char* record, int32_t fieldId, int64_t value, int mode) {
  if (!record) return -1;
  if (mode != 1) {
    std::memcpy(record + 84, &value, 8);
    return 0;
  }
  struct Field {
    int32_t id;
    int offset, width;  // width 4: the low 32 bits; 8: int64; 0: the value as a double
  };
  static const Field kFields[] = {{3, 136, 4}, {4, 108, 4}, {5, 112, 4},  {6, 260, 4},  {7, 128, 4},
                                  {8, 132, 4}, {9, 140, 4}, {10, 200, 4}, {12, 160, 8}, {13, 220, 8},
                                  {16, 92, 8}, {18, 84, 8}, {19, 100, 0}};
  for (const Field& f : kFields) {
    if (f.id != fieldId) continue;
    if (f.width == 4) {
      // Going through unsigned types keeps exactly the low 32 bits, so 4294967301 is stored as 5.
      PutInt32(record + f.offset, int32_t(uint32_t(uint64_t(value))));
    } else if (f.width == 8) {
      std::memcpy(record + f.offset, &value, 8);
    } else {
      // Field 19 is held as a double, so the integer is converted rather than copied byte by byte.
      const double d = double(value);
      std::memcpy(record + f.offset, &d, 8);
    }
    break;
  }
  return 0;
}

// Sends each ranking row to one of the two stores. Contracts the table does not know are skipped
// without an error; -1 means the answer as a whole was unusable and nothing was applied.
int KR_MergeRankingValues(const CKR_CodeTable& table, const char* rows, int count, int size,
                          CKR_OptionPriceStore& prices, CKR_OptionIndexStore& indexes) {
  if (!rows || count < 1 || size != int(sizeof(KRMD_struRanking))) return -1;
  for (int i = 0; i < count; ++i) {
    KRMD_struRanking r;
    std::memcpy(&r, rows + int64_t(i) * size, sizeof r);
    const int at = table.FindNumber(r.nContractNo);
    if (at < 0) continue;
    if (KR_RankingFieldIsPrice(r.nFieldId))
      prices.Apply(*table.Row(at), r.nFieldId, r.iValue);
    else
      indexes.Apply(*table.Row(at), r.nFieldId, r.iValue);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// A board's reads
// ---------------------------------------------------------------------------------------------
CKR_BoardLists::List& CKR_BoardLists::Find(const char* codes, size_t bytes) {
  ++m_clock;
  for (auto& l : m_lists)
    if (l->codes.size() == bytes && std::memcmp(l->codes.data(), codes, bytes) == 0) {
      l->used = m_clock;
      return *l;
    }
  // When full, the list with the smallest use stamp goes: with two kept, last used at 4 and 7, the
  // one from 4 is erased. At least one list is kept even if m_keep is 0.
  if (m_lists.size() >= std::max<size_t>(m_keep, 1)) {
    auto oldest = std::min_element(m_lists.begin(), m_lists.end(),
                                   [](const std::unique_ptr<List>& a, const std::unique_ptr<List>& b) {
                                     return a->used < b->used;
                                   });
    m_lists.erase(oldest);
  }
  // Lists live behind pointers, so their addresses stay the same when the vector grows or erases a
  // neighbour.
  m_lists.push_back(std::unique_ptr<List>(new List()));
  List& l = *m_lists.back();
  l.codes.assign(codes, codes + bytes);
  l.used = m_clock;
  return l;
}

bool CKR_BoardLists::MustBuild(List& l, const std::shared_ptr<const CKR_CodeTable>& table, uint64_t store,
                               bool force) {
  // The list holds its table by shared pointer, so the old table stays alive and a new one cannot
  // turn up at the same address and pass for it.
  if (!force && l.built && l.table == table && l.store == store) return false;
  ++m_builds;
  l.built = true;
  l.table = table;
  l.store = store;
  // From here on the list is empty but marked as built, so a caller that gets true has to run
  // Build before using it.
  l.slots.clear();
  l.records.clear();  // keeps its room: a list built again reuses its memory
  l.fields.clear();
  l.held.clear();
  return true;
}

// Serves the cached records when it can: a changed table or store version builds the list again,
// changed rows are refreshed in place, and a refresh that does not fit forces a build. The
// returned reference shows the list's own memory, which later reads change.
const std::vector<char>& CKR_IndicatorLists::Read(const std::shared_ptr<const CKR_CodeTable>& table,
                                                  const CKR_IndicatorRows& rows, const CKR_OptionIndexStore& store,
                                                  const char* codes, int codeCount) {
  static const std::vector<char> kNone;
  if (!table || !codes || codeCount < 1) return kNone;
  List& l = Find(codes, size_t(codeCount) * 76);
  // The store's version is read before the store: a change during the build makes the next read build.
  const uint64_t version = store.Version();
  bool build = MustBuild(l, table, version);
  for (size_t i = 0; !build && i < l.slots.size(); ++i) {
    const Slot& s = l.slots[i];
    // A contract whose set of rows changed moves the records after it.
    if (rows.ChangedAt(s.contract) > l.seen && !Refresh(l, s, rows)) build = MustBuild(l, table, version, true);
  }
  if (build) Build(l, rows, store, codeCount);
  // Set after the work, so the next read looks only at contracts stamped later than this.
  l.seen = rows.Stamp();
  return l.records;
}

void CKR_IndicatorLists::Build(List& l, const CKR_IndicatorRows& rows, const CKR_OptionIndexStore& store,
                               int codeCount) {
  const CKR_CodeTable& table = *l.table;
  const char* codes = l.codes.data();
  // The records made so far by (int at 80, code text): a store record with the same key updates the record
  // instead of adding one. Entered on the first store record only (a board without ranking values never
  // pays for it).
  std::map<std::pair<int32_t, std::string>, size_t> made;
  // Number of records already entered in made; it lets the loop below catch up with records added
  // since the last store record.
  size_t indexed = 0;
  auto keyOf = [](const char* rec) { return std::make_pair(KR_ReadInt32At(rec, 80), Text(rec + 4, 16)); };
  // Extends records, fields and held together; entry k of each describes the same record, and
  // Refresh depends on that.
  auto add = [&l](const char* from, int32_t field, bool held) {
    l.records.insert(l.records.end(), from, from + KR_OPTION_INDEX_RECORD);
    l.fields.push_back(field);
    l.held.push_back(held);
  };
  for (int i = 0; i < codeCount; ++i) {
    const char* rec = codes + int64_t(i) * 76;
    const int at = KR_MatchCodeRow(table, KR_MATCH_EITHER, rec);
    // A code without a table row gets no slot and no records, so the answer can cover fewer codes
    // than were asked for.
    if (at < 0) continue;
    const int32_t c = table.Row(at)->nContractNo;
    // The slot notes where this contract's records start. Its count covers only those made from
    // rows; records added from the store follow them and are not counted.
    Slot s{c, i, at, l.fields.size(), 0};
    rows.ForContract(c, [&](int32_t field, int64_t value) {
      char out[KR_OPTION_INDEX_RECORD];
      KR_MakeIndicator(out, rec, rec + 16, rec + 40, KR_CodeMarket(c), KR_IndicatorId(field), value);
      add(out, field, false);
      ++s.count;
    });
    l.slots.push_back(s);
    store.ForContract(c, [&](const char* from) {
      for (; indexed < l.fields.size(); ++indexed)
        made.emplace(keyOf(&l.records[indexed * KR_OPTION_INDEX_RECORD]), indexed);
      // Reached only after the catch-up loop, so records of this contract and of the codes before
      // it are found.
      auto hit = made.find(keyOf(from));
      if (hit == made.end()) {
        // The store's record is taken over whole. It is marked as held with field 0, because no
        // incoming row feeds it.
        add(from, 0, true);
        return;
      }
      char* out = &l.records[hit->second * KR_OPTION_INDEX_RECORD];
      // Only the value and the first four bytes are taken; the texts and the market stay those
      // made from the board's own record.
      std::memcpy(out + 84, from + 84, 8);
      std::memcpy(out, from, 4);
      l.held[hit->second] = true;  // the store's value stands until the store changes
    });
  }
}

// Writes new values into the existing records if the contract still has the same fields in the
// same order. On false some values may already be written, which does no harm because Read then
// builds the list anew.
bool CKR_IndicatorLists::Refresh(List& l, const Slot& s, const CKR_IndicatorRows& rows) {
  int n = 0;
  bool same = true;
  rows.ForContract(s.contract, [&](int32_t field, int64_t value) {
    const size_t k = s.first + size_t(n++);
    // The count is tested before l.fields[k] is read, so an additional row cannot index past the
    // end.
    if (!same || n > s.count || l.fields[k] != field) {
      same = false;
      return;
    }
    if (!l.held[k]) std::memcpy(&l.records[k * KR_OPTION_INDEX_RECORD + 84], &value, 8);
  });
  // Also catches the case of fewer rows than at build time, where each comparison passed but the
  // walk ended early.
  return same && n == s.count;
}

// Works like the indicator read with at most one record per code. A slot's count is 1 for a record
// made from a row, -1 for one copied from the store and 0 when there was neither.
const std::vector<char>& CKR_PriceLists::Read(const std::shared_ptr<const CKR_CodeTable>& table,
                                              const CKR_RowStore& rows, const CKR_OptionPriceStore& store,
                                              const char* codes, int codeCount) {
  static const std::vector<char> kNone;
  if (!table || !codes || codeCount < 1) return kNone;
  List& l = Find(codes, size_t(codeCount) * size_t(m_shape.codeRecordSize));
  // Shapes that do not merge the store use a fixed 0, so store changes do not make them build
  // again.
  const uint64_t version = m_shape.storeMerge ? store.Version() : 0;
  bool build = MustBuild(l, table, version);
  for (size_t i = 0; !build && i < l.slots.size(); ++i) {
    const Slot& s = l.slots[i];
    if (rows.ChangedAt(s.contract) <= l.seen) continue;
    const char* row = rows.Find(s.contract);
    // A record made from a row is written again at its old place, as its size does not change.
    if (s.count == 1)
      Make(&l.records[s.first * size_t(m_shape.recordSize)], l, s, row, store);
    else if (row)
      build = MustBuild(l, table, version, true);  // a contract without a row has one now: the records move
  }
  if (build) Build(l, rows, store, codeCount);
  l.seen = rows.Stamp();
  return l.records;
}

// Codes and names come from the board's own code record, the decimals from the matched table row.
// A null row gives a record with only its head filled.
void CKR_PriceLists::Make(char* out, const List& l, const Slot& s, const char* row, const CKR_OptionPriceStore& store) {
  const char* rec = l.codes.data() + int64_t(s.code) * m_shape.codeRecordSize;
  const KRMD_struSecurityCode& code = *l.table->Row(s.at);
  if (m_shape.future) {
    // The given record's market.
    KR_MakeFuturePrice(out, m_shape.recordSize, rec, rec + 24, KR_ReadInt32At(rec, 56), KR_CodeRowDecimals(code), row,
                       m_shape.wireSize);
    return;
  }
  // Unlike the future record, the market is derived from the contract number and not read from the
  // given record.
  KR_MakeOptionPrice(out, m_shape.recordSize, rec, rec + 16, rec + 40, KR_CodeMarket(s.contract),
                     KR_CodeRowDecimals(code), row, m_shape.wireSize);
  char kept[KR_OPTION_PRICE_RECORD];
  // Copied out first, so the merge works without holding the store's lock. Futures have returned
  // by now and are never merged.
  if (m_shape.storeMerge && store.Get(s.contract, kept)) KR_MergeStorePrice(out, kept);
}

void CKR_PriceLists::Build(List& l, const CKR_RowStore& rows, const CKR_OptionPriceStore& store, int codeCount) {
  const size_t size = size_t(m_shape.recordSize);
  for (int i = 0; i < codeCount; ++i) {
    const char* rec = l.codes.data() + int64_t(i) * m_shape.codeRecordSize;
    const int at = KR_MatchCodeRow(*l.table, m_shape.rule, rec);
    if (at < 0) continue;
    // The start is counted in units of recordSize, so every record appended here must have that
    // size. With storeFallback set, recordSize therefore has to equal KR_OPTION_PRICE_RECORD.
    Slot s{l.table->Row(at)->nContractNo, i, at, l.records.size() / size, 0};
    const char* row = rows.Find(s.contract);
    if (row) {
      s.count = 1;
      // Grow first, then take the address, since the resize may move the records.
      l.records.resize(l.records.size() + size);
      Make(&l.records[s.first * size], l, s, row, store);
    } else if (m_shape.storeMerge && m_shape.storeFallback) {
      char kept[KR_OPTION_PRICE_RECORD];
      if (store.Get(s.contract, kept)) {
        s.count = -1;
        l.records.insert(l.records.end(), kept, kept + KR_OPTION_PRICE_RECORD);  // the store's record whole
      }
    }
    // The slot is kept even without a record, so Read notices when the contract gets its first
    // row.
    l.slots.push_back(s);
  }
}
