// The ETF list, the option basic information and the option statistics: cutting answers, keeping sets and
// handing them out.
#include "KrInfoSets.h"

#include <algorithm>
#include <cstring>

namespace {

// Row r of rows (rowSize bytes each) into dst (size bytes): cut, or padded with zeros.
void CopyRow(void* dst, size_t size, const char* rows, int r, int rowSize) {
  // Clearing first means a source row shorter than the struct leaves zeros behind it: 80 bytes
  // into a struct of 100 leave the last 20 at zero. A longer row loses its tail instead.
  std::memset(dst, 0, size);
  std::memcpy(dst, rows + size_t(r) * size_t(rowSize), std::min(size, size_t(rowSize)));
}

// Folds a null pointer, a negative count or a row size of zero into "no rows", so the callers'
// loops need no checks of their own.
int RowCount(const char* p, int n, int size) {
  return p && n > 0 && size > 0 ? n : 0;
}

}  // namespace

// A field filled to its last byte has no terminator, hence the bound n. Null gives an empty
// string.
std::string KR_FixedText(const char* p, size_t n) {
  return p ? std::string(p, strnlen(p, n)) : std::string();
}

// ---------------------------------------------------------------------------------------------
// ETF list
// ---------------------------------------------------------------------------------------------
KR_EtfCut KR_CutEtfAnswer(const char* records, int nRecords, int recordSize, const char* baskets, int nBaskets,
                          int basketSize) {
  KR_EtfCut cut;
  nRecords = RowCount(records, nRecords, recordSize);
  nBaskets = RowCount(baskets, nBaskets, basketSize);
  // The basket rows carry no owner here; ownership follows from order alone. With 5 basket rows
  // and records asking for 3 and 4, the first takes rows 0 to 2, the second gets rows 3 and 4, and
  // shortRecords becomes 1.
  int next = 0;  // the first basket row not yet owned
  for (int r = 0; r < nRecords; ++r) {
    KR_EtfEntry e;
    CopyRow(&e.info, sizeof e.info, records, r, recordSize);
    // A negative count from the answer is taken as zero, otherwise it would move next backwards.
    const int want = std::max(0, int(e.info.nBasketCount));
    const int have = std::min(want, nBaskets - next);
    if (have < want) ++cut.shortRecords;
    e.basket.resize(size_t(have));
    for (int b = 0; b < have; ++b)
      CopyRow(&e.basket[size_t(b)], sizeof(KRMD_struETFBasket), baskets, next + b, basketSize);
    next += have;
    e.info.nBasketCount = have;  // readers take the record's count as the number of rows it owns
    // The key is built from e.info before e is moved, since std::move is only a cast and the move
    // happens inside emplace_back.
    cut.etfs.emplace_back(KR_FixedText(e.info.szETFCode, sizeof e.info.szETFCode), std::move(e));
  }
  return cut;
}

// Merges by code: an entry with a known code is replaced whole, codes missing from the cut stay,
// and of two entries with one code the later wins. The result counts the entries in the cut, so
// duplicates count too.
int CKR_EtfBook::Apply(KR_EtfCut&& cut) {
  for (auto& e : cut.etfs) m_etfs[e.first] = std::move(e.second);
  return int(cut.etfs.size());
}

int CKR_EtfBook::BasketTotal() const {
  int n = 0;
  for (const auto& e : m_etfs) n += int(e.second.basket.size());
  return n;
}

const KR_EtfEntry* CKR_EtfBook::Find(const std::string& code) const {
  auto it = m_etfs.find(code);
  return it == m_etfs.end() ? nullptr : &it->second;
}

// The caller owns the array and frees it with delete[]. The two extra records at the end are
// zeros; an empty book gives null.
char* CKR_EtfBook::NewRecords() const {
  if (m_etfs.empty()) return nullptr;
  char* out = new char[(m_etfs.size() + 2) * sizeof(KRMD_struETFInfo)]();
  size_t at = 0;
  for (const auto& e : m_etfs) {
    std::memcpy(out + at, &e.second.info, sizeof e.second.info);
    at += sizeof e.second.info;
  }
  return out;
}

// Walks m_etfs in the same order as NewRecords, so a reader can deal the rows out again by adding
// up each record's nBasketCount. Both arrays must therefore come from the same state of the book.
char* CKR_EtfBook::NewBaskets() const {
  if (m_etfs.empty()) return nullptr;
  char* out = new char[(size_t(BasketTotal()) + 2) * sizeof(KRMD_struETFBasket)]();
  size_t at = 0;
  for (const auto& e : m_etfs) {
    const size_t bytes = e.second.basket.size() * sizeof(KRMD_struETFBasket);
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (bytes) std::memcpy(out + at, e.second.basket.data(), bytes);
    at += bytes;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Option basic information
// ---------------------------------------------------------------------------------------------
void CKR_BasicInfoSet::Assign(const char* rows, int n, int rowSize) {
  Clear();
  n = RowCount(rows, n, rowSize);
  m_rows.resize(size_t(n));
  for (int r = 0; r < n; ++r) {
    CopyRow(&m_rows[size_t(r)], sizeof(KRMD_struOptionBasicInfo), rows, r, rowSize);
    // emplace keeps the first row when a code occurs twice; the later row stays in m_rows but Find
    // does not reach it.
    m_byCode.emplace(KR_FixedText(m_rows[size_t(r)].szOptionCode, sizeof m_rows[0].szOptionCode), r);
  }
}

void CKR_BasicInfoSet::Clear() {
  m_rows.clear();
  m_byCode.clear();
}

// Returns an index into m_rows, or -1 for an unknown code; the next Assign or Clear makes it
// stale.
int CKR_BasicInfoSet::Find(const std::string& code) const {
  auto it = m_byCode.find(code);
  return it == m_byCode.end() ? -1 : it->second;
}

// Two modes: without codes it hands out all rows in stored order, with codes one row per code in
// the order asked. The caller frees the array with delete[]; n is 0 exactly when the result is
// null.
char* CKR_BasicInfoSet::NewHandOut(const char* codes, int codeCount, int& n) const {
  const size_t size = sizeof(KRMD_struOptionBasicInfo);
  const bool byCodes = codes && codeCount > 0;
  n = byCodes ? codeCount : Count();
  if (n <= 0) {
    n = 0;
    return nullptr;
  }
  char* out = new char[size_t(n) * size + 10]();
  if (!byCodes) {
    std::memcpy(out, m_rows.data(), size_t(n) * size);
    return out;
  }
  for (int i = 0; i < codeCount; ++i) {
    const int at = Find(KR_FixedText(codes + size_t(i) * sizeof(CKRDCM_struOptionMarketCode), 16));
    // An unknown code leaves its row zeroed, so positions still match the request: three codes
    // with the second unknown give n = 3 and zeros in row 1.
    if (at >= 0) std::memcpy(out + size_t(i) * size, &m_rows[size_t(at)], size);
  }
  return out;
}

std::vector<int32_t> KR_ContractNumbersOf(const CKR_CodeTable* table, const char* records, int count) {
  std::vector<int32_t> numbers;
  if (!table || !records || count <= 0) return numbers;
  for (int i = 0; i < count; ++i) {
    const std::string code = KR_FixedText(records + size_t(i) * sizeof(CKRDCM_struOptionMarketCode), 16);
    const int at = table->FindCode(code.c_str());
    // Unknown codes are skipped, so the result can be shorter than count and its positions need
    // not match those of the records.
    if (at < 0) continue;
    int32_t number;
    // The contract number is read from the first four bytes of the table row.
    std::memcpy(&number, table->Row(at), sizeof number);
    numbers.push_back(number);
  }
  return numbers;
}

// ---------------------------------------------------------------------------------------------
// Option statistics
// ---------------------------------------------------------------------------------------------
void KR_StatAnswer::Read(const char* g0, int n0, int s0, const char* g1, int n1, int s1, const char* g2, int n2,
                         int s2) {
  // Takes the leading int32 of each row and steps by the row size given, so longer rows are fine.
  // Rows under 4 bytes could not hold the value and make the group empty.
  auto ints = [](std::vector<int32_t>& out, const char* p, int n, int s) {
    out.assign(size_t(s >= 4 ? RowCount(p, n, s) : 0), 0);
    for (size_t r = 0; r < out.size(); ++r) std::memcpy(&out[r], p + r * size_t(s), 4);
  };
  ints(numbers, g0, n0, s0);
  ints(ids, g1, n1, s1);
  values.assign(size_t(s2 >= 8 ? RowCount(g2, n2, s2) : 0), 0);
  for (size_t r = 0; r < values.size(); ++r) std::memcpy(&values[r], g2 + r * size_t(s2), 8);
}

// Pairs ids and values by position and stops at the shorter group, so a surplus on either side is
// left out. The numbers group plays no part.
std::vector<KR_struStatRow> KR_StatAnswer::Rows() const {
  const size_t n = std::min(ids.size(), values.size());
  std::vector<KR_struStatRow> rows(n);
  for (size_t i = 0; i < n; ++i) rows[i] = KR_struStatRow{ids[i], values[i]};
  return rows;
}
