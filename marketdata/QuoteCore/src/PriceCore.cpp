// The price family's matching, stored rows, records and shared option stores.
#include <algorithm>
#include <cstring>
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

bool SameText(const char* a, size_t an, const char* b, size_t bn) {
  const size_t la = TextLen(a, an), lb = TextLen(b, bn);
  return la == lb && std::memcmp(a, b, la) == 0;
}

// A zero-terminated copy of a text field, for the table's index look-ups.
std::string Text(const char* p, size_t n) {
  return std::string(p, TextLen(p, n));
}

void CopyText(char* dst, size_t dstSize, const char* src, size_t srcSize) {
  std::memcpy(dst, src, std::min(dstSize, TextLen(src, srcSize)));
}

void PutInt32(char* p, int32_t v) {
  std::memcpy(p, &v, sizeof v);
}

bool PassesOption(const KRMD_struSecurityCode& row, KR_MatchRule rule, const CKRDCM_struOptionMarketCode& rec) {
  const bool code = SameText(rec.szOptionCode, sizeof rec.szOptionCode, row.szCode, sizeof row.szCode);
  const bool second = SameText(rec.szTradeCode, sizeof rec.szTradeCode, row.szSecurityCode, sizeof row.szSecurityCode);
  if (rule == KR_MATCH_BOTH) return code && second;
  return (code || second) && rec.nMarket == KR_CodeMarket(row.nContractNo);
}

}  // namespace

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

void KR_MakeOptionPrice(char* out, int recordSize, const char* code16, const char* second24, const char* name32,
                        int32_t market, int32_t decimals, const char* wireRow, int wireSize) {
  std::memset(out, 0, size_t(recordSize));
  CopyText(out, 16, code16, 16);
  CopyText(out + 16, 24, second24, 24);
  CopyText(out + 40, 32, name32, 32);
  PutInt32(out + 72, market);
  PutInt32(out + 76, decimals);
  if (wireRow && wireSize > 4) std::memcpy(out + 80, wireRow + 4, size_t(std::min(wireSize - 4, recordSize - 80)));
}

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
  if (KR_ReadInt32At(store, 80) <= KR_ReadInt32At(kept, 80)) return;
  static const int kRanges[][2] = {{76, 100}, {112, 116}, {128, 144}, {160, 168}, {200, 204}, {220, 228}, {260, 264}};
  for (const auto& r : kRanges) std::memcpy(kept + r[0], store + r[0], size_t(r[1] - r[0]));
}

void KR_ZeroOptionWireRow(char* row, int size) {
  static const int kRanges[][2] = {{8, 24}, {36, 40}, {52, 188}};
  for (const auto& r : kRanges)
    if (r[0] < size) std::memset(row + r[0], 0, size_t(std::min(r[1], size) - r[0]));
}

void KR_MakeStockRecord(char* out, bool second, const KRMD_struSecurityCode& row, int32_t market, const char* full,
                        const char* compact) {
  const int size = second ? KR_STOCK_RECORD + 8 : KR_STOCK_RECORD;
  std::memset(out, 0, size_t(size));
  CopyText(out, 24, row.szSecurityCode, sizeof row.szSecurityCode);
  CopyText(out + 24, 32, row.szName, sizeof row.szName);
  PutInt32(out + 56, market);
  PutInt32(out + 60, KR_CodeRowDecimals(row));
  if (full) {
    std::memcpy(out + 64, full + 4, 260);  // byte 64 + n holds byte 4 + n of the snapshot
    if (second) std::memcpy(out + 324, full + 264, 8);
    return;
  }
  if (!compact) return;
  std::memcpy(out + 64, compact + 4, 4);     // time
  std::memcpy(out + 72, compact + 8, 20);    // previous close, day prices A to C, last price
  std::memcpy(out + 256, compact + 28, 16);  // volume, amount
  if (second) std::memcpy(out + 324, compact + 44, 8);
}

void KR_ResetStockFull(char* row) {
  std::memset(row + 12, 0, 228 - 12);  // previous close to the 64-bit field at 220
  std::memset(row + 236, 0, 4);
  std::memset(row + 244, 0, 8);  // price limits
}

void KR_ResetStockCompact(char* row, bool second) {
  std::memset(row + 8, 0, size_t(second ? 44 : 36));
}

int32_t KR_IndicatorId(int32_t f) {
  if (f >= 0 && f <= 9) return f + 601;
  if (f >= 10 && f <= 13) return f + 606;
  return 0;
}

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
    std::vector<char>& dst = m_rows[KR_ReadInt32At(r, 0)];
    dst.assign(r, r + size);
  }
  return count;
}

const char* CKR_RowStore::Find(int32_t c) const {
  auto it = m_rows.find(c);
  return it == m_rows.end() ? nullptr : it->second.data();
}

char* CKR_RowStore::FindMutable(int32_t c) {
  auto it = m_rows.find(c);
  return it == m_rows.end() ? nullptr : it->second.data();
}

void CKR_RowStore::ForEach(const std::function<void(char*)>& fn) {
  for (auto& e : m_rows) fn(e.second.data());
}

int CKR_IndicatorRows::Merge(const char* rows, int count, int size) {
  if (!rows || count <= 0) return 0;
  if (size != int(sizeof(KRMD_struOptionIndex))) return -1;
  for (int i = 0; i < count; ++i) {
    KRMD_struOptionIndex r;
    std::memcpy(&r, rows + int64_t(i) * size, sizeof r);
    m_rows[{int32_t(r.nContractNo), int32_t(r.nFieldId)}] = r.iValue;
  }
  return count;
}

void CKR_IndicatorRows::ForContract(int32_t c, const std::function<void(int32_t, int64_t)>& fn) const {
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
}

int CKR_OptionPriceStore::Count() const {
  std::shared_lock<std::shared_timed_mutex> lock(m_mx);
  return int(m_records.size());
}

void CKR_OptionPriceStore::Clear() {
  std::unique_lock<std::shared_timed_mutex> lock(m_mx);
  m_records.clear();
}

void CKR_OptionIndexStore::ForContract(int32_t c, const std::function<void(const char*)>& fn) const {
  std::shared_lock<std::shared_timed_mutex> lock(m_mx);
  for (auto it = m_records.lower_bound({c, INT32_MIN}); it != m_records.end() && it->first.first == c; ++it)
    fn(it->second.data());
}

void CKR_OptionIndexStore::Apply(const KRMD_struSecurityCode& row, int32_t fieldId, int64_t value) {
  std::unique_lock<std::shared_timed_mutex> lock(m_mx);
  const int32_t number = row.nContractNo;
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
}

int CKR_OptionIndexStore::Count() const {
  std::shared_lock<std::shared_timed_mutex> lock(m_mx);
  return int(m_records.size());
}

void CKR_OptionIndexStore::Clear() {
  std::unique_lock<std::shared_timed_mutex> lock(m_mx);
  m_records.clear();
}

CKR_OptionPriceStore& KR_SharedOptionPrices() {
  static CKR_OptionPriceStore* s = new CKR_OptionPriceStore();  // lives for the process
  return *s;
}

CKR_OptionIndexStore& KR_SharedOptionIndexes() {
  static CKR_OptionIndexStore* s = new CKR_OptionIndexStore();
  return *s;
}

bool KR_RankingFieldIsPrice(int32_t f) {
  return f == 0 || f == 1 || (f >= 3 && f <= 10) || f == 12 || f == 13 || f == 16 || f == 18 || f == 19 || f == 20;
}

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
      PutInt32(record + f.offset, int32_t(uint32_t(uint64_t(value))));
    } else if (f.width == 8) {
      std::memcpy(record + f.offset, &value, 8);
    } else {
      const double d = double(value);
      std::memcpy(record + f.offset, &d, 8);
    }
    break;
  }
  return 0;
}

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
