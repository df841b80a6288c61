#include "QueryRows.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

size_t TextLen(const char* p, int size) {
  const void* z = std::memchr(p, 0, static_cast<size_t>(size));
  return z ? static_cast<size_t>(static_cast<const char*>(z) - p) : static_cast<size_t>(size);
}

template <class T>
T Load(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}

// Compared fields of the replaced row sets, and the duplicate keys of the fills.
const KR_RowField kOptionOrderFields[] = {
    {172, 24, KR_ROWFIELD_TEXT},  {334, 0, KR_ROWFIELD_INT32}, {348, 0, KR_ROWFIELD_INT32},
    {352, 0, KR_ROWFIELD_INT64},  {360, 0, KR_ROWFIELD_INT64}, {368, 0, KR_ROWFIELD_INT64},
    {376, 0, KR_ROWFIELD_INT64}};
const KR_RowField kOptionHoldFields[] = {
    {140, 24, KR_ROWFIELD_TEXT},  {239, 0, KR_ROWFIELD_INT64}, {247, 0, KR_ROWFIELD_INT64},
    {263, 0, KR_ROWFIELD_INT64},  {319, 0, KR_ROWFIELD_INT64}, {343, 0, KR_ROWFIELD_DOUBLE},
    {351, 0, KR_ROWFIELD_DOUBLE}};
const KR_RowField kFundFields[] = {
    {24, 16, KR_ROWFIELD_TEXT}, {40, 0, KR_ROWFIELD_BYTE}, {82, 0, KR_ROWFIELD_DOUBLE},
    {90, 0, KR_ROWFIELD_DOUBLE}, {66, 0, KR_ROWFIELD_DOUBLE}};
const KR_RowField kOptionFillKey[] = {
    {92, 16, KR_ROWFIELD_TEXT},  {40, 0, KR_ROWFIELD_INT32},  {368, 0, KR_ROWFIELD_INT32},
    {358, 0, KR_ROWFIELD_INT32}, {357, 0, KR_ROWFIELD_BYTE},  {372, 0, KR_ROWFIELD_INT32},
    {392, 0, KR_ROWFIELD_INT64}, {260, 24, KR_ROWFIELD_TEXT}, {332, 24, KR_ROWFIELD_TEXT}};
const KR_RowField kStockFillKey[] = {
    {92, 24, KR_ROWFIELD_TEXT},  {40, 0, KR_ROWFIELD_INT32},  {44, 16, KR_ROWFIELD_TEXT},
    {252, 24, KR_ROWFIELD_TEXT}, {204, 24, KR_ROWFIELD_TEXT}, {180, 24, KR_ROWFIELD_TEXT},
    {277, 0, KR_ROWFIELD_BYTE}};
const KR_RowField kStockCancelFields[] = {
    {92, 24, KR_ROWFIELD_TEXT},  {254, 0, KR_ROWFIELD_INT32}, {266, 0, KR_ROWFIELD_INT32},
    {270, 0, KR_ROWFIELD_INT64}, {278, 0, KR_ROWFIELD_INT64}, {286, 0, KR_ROWFIELD_INT64},
    {294, 0, KR_ROWFIELD_INT64}};
const KR_RowField kStockOrderFields[] = {
    {92, 24, KR_ROWFIELD_TEXT},  {254, 0, KR_ROWFIELD_INT32}, {266, 0, KR_ROWFIELD_INT32},
    {270, 0, KR_ROWFIELD_INT64}, {278, 0, KR_ROWFIELD_INT64}, {286, 0, KR_ROWFIELD_INT64},
    {253, 0, KR_ROWFIELD_BYTE},  {302, 0, KR_ROWFIELD_INT64}, {294, 0, KR_ROWFIELD_INT64}};
const KR_RowField kStockHoldFields[] = {
    {60, 24, KR_ROWFIELD_TEXT},  {149, 0, KR_ROWFIELD_INT64}, {157, 0, KR_ROWFIELD_INT64},
    {165, 0, KR_ROWFIELD_INT64}, {181, 0, KR_ROWFIELD_INT64}, {189, 0, KR_ROWFIELD_INT64},
    {221, 0, KR_ROWFIELD_DOUBLE}};
const KR_RowField kLoanFields[] = {{4, 16, KR_ROWFIELD_TEXT}, {92, 0, KR_ROWFIELD_INT64}};
const KR_RowField kCreditFields[] = {
    {24, 16, KR_ROWFIELD_TEXT},  {40, 0, KR_ROWFIELD_BYTE},    {81, 0, KR_ROWFIELD_DOUBLE},
    {129, 0, KR_ROWFIELD_DOUBLE}, {97, 0, KR_ROWFIELD_DOUBLE}, {89, 0, KR_ROWFIELD_DOUBLE},
    {65, 0, KR_ROWFIELD_DOUBLE}};

}  // namespace

bool KR_RowsEqualOn(const char* a, const char* b, const KR_RowFields& f) {
  for (size_t i = 0; i < f.count; ++i) {
    const KR_RowField& d = f.fields[i];
    const char* x = a + d.offset;
    const char* y = b + d.offset;
    switch (d.kind) {
      case KR_ROWFIELD_TEXT: {
        const size_t n = TextLen(x, d.size);
        if (n != TextLen(y, d.size) || std::memcmp(x, y, n) != 0) return false;
        break;
      }
      case KR_ROWFIELD_BYTE:
        if (*x != *y) return false;
        break;
      case KR_ROWFIELD_INT32:
        if (Load<int32_t>(x) != Load<int32_t>(y)) return false;
        break;
      case KR_ROWFIELD_INT64:
        if (Load<int64_t>(x) != Load<int64_t>(y)) return false;
        break;
      case KR_ROWFIELD_DOUBLE:
        if (!(Load<double>(x) == Load<double>(y))) return false;
        break;
    }
  }
  return true;
}

uint64_t KR_RowHashOn(const char* row, const KR_RowFields& f) {
  uint64_t h = 0x84222325CBF29CE4ull;
  for (size_t i = 0; i < f.count; ++i) {
    const KR_RowField& d = f.fields[i];
    const char* p = row + d.offset;
    switch (d.kind) {
      case KR_ROWFIELD_TEXT: {
        const size_t n = TextLen(p, d.size);
        uint64_t t = 1469598103934665603ull;
        for (size_t k = 0; k < n; ++k) t = (t ^ static_cast<unsigned char>(p[k])) * 1099511628211ull;
        h = Mix(h, t ^ n);
        break;
      }
      case KR_ROWFIELD_BYTE: h = Mix(h, static_cast<unsigned char>(*p)); break;
      case KR_ROWFIELD_INT32: h = Mix(h, static_cast<uint32_t>(Load<int32_t>(p))); break;
      case KR_ROWFIELD_INT64: h = Mix(h, static_cast<uint64_t>(Load<int64_t>(p))); break;
      case KR_ROWFIELD_DOUBLE: {
        double v = Load<double>(p);
        if (v == 0.0) v = 0.0;  // -0.0 equals 0.0: one hash
        h = Mix(h, Load<uint64_t>(reinterpret_cast<const char*>(&v)));
        break;
      }
    }
  }
  return h;
}

void CKR_RowIndex::Clear() {
  m_hashes.clear();
  m_rows.clear();
  m_mask = 0;
  m_used = 0;
}

void CKR_RowIndex::Reserve(size_t rows) {
  size_t slots = 16;
  while (slots < rows * 2) slots <<= 1;
  if (slots <= m_rows.size()) return;
  std::vector<uint64_t> hashes(slots);
  std::vector<int> index(slots, -1);
  hashes.swap(m_hashes);
  index.swap(m_rows);
  m_mask = slots - 1;
  for (size_t i = 0; i < index.size(); ++i) {
    if (index[i] < 0) continue;
    size_t pos = Slot(hashes[i]);
    while (m_rows[pos] >= 0) pos = (pos + 1) & m_mask;
    m_hashes[pos] = hashes[i];
    m_rows[pos] = index[i];
  }
}

void CKR_RowIndex::Add(uint64_t hash, int row) {
  if ((m_used + 1) * 2 > m_rows.size()) Reserve(m_used + 1 > 8 ? (m_used + 1) * 2 : 8);
  size_t pos = Slot(hash);
  while (m_rows[pos] >= 0) pos = (pos + 1) & m_mask;
  m_hashes[pos] = hash;
  m_rows[pos] = row;
  ++m_used;
}

bool CKR_RowSnapshot::Changed(const char* rows, int count, int rowSize, const KR_RowFields& f) {
  if (count < 0 || rowSize <= 0 || (count > 0 && !rows)) count = 0;
  const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(rowSize > 0 ? rowSize : 0);
  bool changed = false;
  if (count != m_count) {
    changed = true;
  } else if (count == 0 || m_rows.size() != bytes) {
    return false;
  } else {
    // Every snapshot row needs a current row equal to it on the fields (any one, not one each).
    CKR_RowIndex index;
    index.Reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) index.Add(KR_RowHashOn(rows + static_cast<size_t>(i) * rowSize, f), i);
    for (int s = 0; s < count && !changed; ++s) {
      const char* old = m_rows.data() + static_cast<size_t>(s) * rowSize;
      changed = !index.Find(KR_RowHashOn(old, f), [&](int i) {
        return KR_RowsEqualOn(old, rows + static_cast<size_t>(i) * rowSize, f);
      });
    }
    if (!changed) return false;
  }
  m_rows.assign(rows, rows + bytes);
  m_count = count;
  return true;
}

int CKR_FillBook::Merge(const char* rows, int count, int rowSize, const KR_RowFields& key) {
  if (!rows || count <= 0 || rowSize <= 0) return 0;
  if (m_rowSize != rowSize) {
    Clear();
    m_rowSize = rowSize;
  }
  const int held = m_count;  // rows of this answer are not compared with each other
  std::vector<uint64_t> hashes;
  hashes.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* r = rows + static_cast<size_t>(i) * rowSize;
    const uint64_t h = KR_RowHashOn(r, key);
    const bool dup = m_index.Find(h, [&](int k) {
      return KR_RowsEqualOn(r, m_rows.data() + static_cast<size_t>(k) * rowSize, key);
    });
    if (dup) continue;
    const size_t at = m_rows.size();
    if (m_rows.capacity() < at + rowSize) m_rows.reserve(std::max(at + rowSize, 2 * m_rows.capacity()));
    m_rows.insert(m_rows.end(), r, r + rowSize);
    hashes.push_back(h);
  }
  const int appended = static_cast<int>(hashes.size());
  for (int i = 0; i < appended; ++i) m_index.Add(hashes[i], held + i);
  m_count = held + appended;
  return appended;
}

void CKR_FillBook::Reserve(int rows, int rowSize) {
  if (rows <= 0 || rowSize <= 0) return;
  m_rows.reserve(m_rows.size() + static_cast<size_t>(rows) * rowSize);
  m_index.Reserve(static_cast<size_t>(m_count + rows));
}

void CKR_FillBook::Clear() {
  m_rows.clear();
  m_index.Clear();
  m_count = 0;
}

KR_RowFields KR_QueryFields(int funNo) {
  switch (funNo) {
    case 140303: case 140304: return kOptionOrderFields;
    case 140302: return kOptionHoldFields;
    case 140301: case 110301: return kFundFields;
    case 140306: return kOptionFillKey;
    case 110306: return kStockFillKey;
    case 110304: return kStockCancelFields;
    case 110303: return kStockOrderFields;
    case 110302: return kStockHoldFields;
    case 120301: return kLoanFields;
    case 120302: return kCreditFields;
    default: return KR_RowFields();
  }
}
