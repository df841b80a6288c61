// The shared code tables and the compact code records.
#include "KrCodeTable.h"

#include <algorithm>
#include <cstring>

namespace {

// The key ends at the first zero byte or after n bytes, so a field filled to its last byte without
// a terminator is still read within its bounds.
std::string Key(const char* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len]) ++len;
  return std::string(p, len);
}

// Null becomes the empty key, which finds the first row whose field is empty, if there is one.
std::string Key(const char* text) { return text ? Key(text, 64) : std::string(); }

}  // namespace

std::shared_ptr<const CKR_CodeTable> CKR_CodeTable::Build(const char* rows, int count, int rowSize) {
  std::shared_ptr<CKR_CodeTable> t(new CKR_CodeTable());
  // Unusable input gives a table without rows, never null.
  if (!rows || count <= 0 || rowSize <= 0) return t;
  t->m_count = count;
  t->m_rows.assign(size_t(count) * KR_CODE_ROW_SIZE, '\0');
  // Each source row lands in a slot of fixed size: a longer row is cut, and one 10 bytes shorter
  // leaves the slot's last 10 bytes zero.
  const size_t keep = size_t(std::min(rowSize, int(KR_CODE_ROW_SIZE)));
  t->m_byNumber.reserve(size_t(count));
  t->m_byCode.reserve(size_t(count));
  t->m_bySecurity.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    char* dst = t->m_rows.data() + size_t(i) * KR_CODE_ROW_SIZE;
    std::memcpy(dst, rows + size_t(i) * size_t(rowSize), keep);
    const KRMD_struSecurityCode* r = reinterpret_cast<const KRMD_struSecurityCode*>(dst);
    int32_t number;
    // Copied bytewise because a row's start need not be aligned for an int.
    std::memcpy(&number, dst, sizeof number);
    // emplace keeps an existing entry, so among duplicate keys the first row in list order wins,
    // here and in the two text indexes.
    t->m_byNumber.emplace(number, i);
    t->m_byCode.emplace(Key(r->szCode, sizeof r->szCode), i);
    t->m_bySecurity.emplace(Key(r->szSecurityCode, sizeof r->szSecurityCode), i);
  }
  return t;
}

// The pointer leads into the table's own storage, so the caller must hold the table while using
// it.
const KRMD_struSecurityCode* CKR_CodeTable::Row(int i) const {
  if (i < 0 || i >= m_count) return nullptr;
  return reinterpret_cast<const KRMD_struSecurityCode*>(m_rows.data() + size_t(i) * KR_CODE_ROW_SIZE);
}

int CKR_CodeTable::FindNumber(int32_t contractNo) const {
  auto it = m_byNumber.find(contractNo);
  return it == m_byNumber.end() ? -1 : it->second;
}

int CKR_CodeTable::FindCode(const char* text) const {
  auto it = m_byCode.find(Key(text));
  return it == m_byCode.end() ? -1 : it->second;
}

int CKR_CodeTable::FindSecurityCode(const char* text) const {
  auto it = m_bySecurity.find(Key(text));
  return it == m_bySecurity.end() ? -1 : it->second;
}

// out must have room for Count() records.
void CKR_CodeTable::StockRecords(CKRDCM_struStockMarketCode* out) const {
  for (int i = 0; i < m_count; ++i) {
    const KRMD_struSecurityCode* r = Row(i);
    CKRDCM_struStockMarketCode& o = out[i];
    std::memcpy(o.szCode, r->szSecurityCode, sizeof o.szCode);
    std::memcpy(o.szName, r->szName, sizeof o.szName);
    int32_t number;
    std::memcpy(&number, r, sizeof number);
    o.nMarket = KR_CodeMarket(number);
  }
}

void CKR_CodeTable::OptionRecords(CKRDCM_struOptionMarketCode* out) const {
  for (int i = 0; i < m_count; ++i) {
    const KRMD_struSecurityCode* r = Row(i);
    CKRDCM_struOptionMarketCode& o = out[i];
    std::memcpy(o.szOptionCode, r->szCode, sizeof o.szOptionCode);
    std::memcpy(o.szTradeCode, r->szSecurityCode, sizeof o.szTradeCode);
    std::memcpy(o.szName, r->szName, sizeof o.szName);
    int32_t number;
    std::memcpy(&number, r, sizeof number);
    o.nMarket = KR_CodeMarket(number);
  }
}

// The returned copy shares ownership, so a reader's table outlives a later Publish.
std::shared_ptr<const CKR_CodeTable> CKR_CodeTableHolder::Get() const {
  std::lock_guard<std::mutex> lock(m_mx);
  return m_table;
}

void CKR_CodeTableHolder::Publish(std::shared_ptr<const CKR_CodeTable> table) {
  std::shared_ptr<const CKR_CodeTable> old;
  {
    std::lock_guard<std::mutex> lock(m_mx);
    // Parking the replaced table in old keeps a costly release from blocking Get.
    old.swap(m_table);
    m_table = std::move(table);
  }
  // The old table goes (when no reader holds it) outside the lock.
}

// The caller owns the array and frees it with delete[]; an empty table gives null.
char* KR_NewCodeRecords(const CKR_CodeTable& table, int recordSize) {
  const int n = table.Count();
  if (n <= 0) return nullptr;
  // Three records of 76 bytes take 238 bytes, the last 10 a zeroed tail.
  char* out = new char[size_t(n) * size_t(recordSize) + 10]();
  if (recordSize == int(sizeof(CKRDCM_struOptionMarketCode)))
    table.OptionRecords(reinterpret_cast<CKRDCM_struOptionMarketCode*>(out));
  else
    table.StockRecords(reinterpret_cast<CKRDCM_struStockMarketCode*>(out));
  return out;
}
