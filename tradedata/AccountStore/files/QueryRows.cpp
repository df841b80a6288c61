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


// Compared fields of the replaced row sets, and the duplicate keys of the fills.
// The option orders' set includes the order status and the cancelled quantity, as the stock orders' does: a
// cancel changes nothing else of the row, and without them the windows never heard that an order was cancelled
// (the kept rows had "已撤", the order list kept showing "已报").
const KR_RowField kOptionOrderFields[] = {
    {172, 24, KR_ROWFIELD_TEXT},  {334, 0, KR_ROWFIELD_INT32}, {348, 0, KR_ROWFIELD_INT32},
    {352, 0, KR_ROWFIELD_INT64},  {360, 0, KR_ROWFIELD_INT64}, {368, 0, KR_ROWFIELD_INT64},
    {376, 0, KR_ROWFIELD_INT64},  {333, 0, KR_ROWFIELD_BYTE},  {384, 0, KR_ROWFIELD_INT64}};
const KR_RowField kOptionHoldFields[] = {
    {140, 24, KR_ROWFIELD_TEXT},  {239, 0, KR_ROWFIELD_INT64}, {247, 0, KR_ROWFIELD_INT64},
    {263, 0, KR_ROWFIELD_INT64},  {319, 0, KR_ROWFIELD_INT64}, {343, 0, KR_ROWFIELD_DOUBLE},
    {351, 0, KR_ROWFIELD_DOUBLE}};
const KR_RowField kFundFields[] = {
    {24, 16, KR_ROWFIELD_TEXT}, {40, 0, KR_ROWFIELD_BYTE}, {82, 0, KR_ROWFIELD_DOUBLE},
    {90, 0, KR_ROWFIELD_DOUBLE}, {66, 0, KR_ROWFIELD_DOUBLE}};
// The fill keys lead with the fields that tell fills apart (fill and order numbers), which alone are
// hashed.
const KR_RowField kOptionFillKey[] = {
    {332, 24, KR_ROWFIELD_TEXT}, {260, 24, KR_ROWFIELD_TEXT}, {92, 16, KR_ROWFIELD_TEXT},
    {40, 0, KR_ROWFIELD_INT32},  {368, 0, KR_ROWFIELD_INT32}, {358, 0, KR_ROWFIELD_INT32},
    {357, 0, KR_ROWFIELD_BYTE},  {372, 0, KR_ROWFIELD_INT32}, {392, 0, KR_ROWFIELD_INT64}};
const size_t kOptionFillHashed = 2;
const KR_RowField kStockFillKey[] = {
    {204, 24, KR_ROWFIELD_TEXT}, {180, 24, KR_ROWFIELD_TEXT}, {92, 24, KR_ROWFIELD_TEXT},
    {40, 0, KR_ROWFIELD_INT32},  {44, 16, KR_ROWFIELD_TEXT},  {252, 24, KR_ROWFIELD_TEXT},
    {277, 0, KR_ROWFIELD_BYTE}};
const size_t kStockFillHashed = 2;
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
const KR_RowField kLoanFields[] = {{4, 24, KR_ROWFIELD_TEXT}, {92, 0, KR_ROWFIELD_INT64}};  // the whole code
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

// Each field is folded on its own (a 64 x 64 -> 128-bit product with the field's own constant), so
// the fields of a row hash in parallel rather than in one dependent chain; texts go eight bytes at a
// time up to their first zero byte.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "text words are cut at their first zero byte");

namespace {

const uint64_t kFieldKeys[8] = {0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull, 0x8EBC6AF09C88C6E3ull,
                                0x589965CC75374CC3ull, 0x1D8E4E27C47D124Full, 0x9E3779B97F4A7C15ull,
                                0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull};

inline uint64_t Fold(uint64_t a, uint64_t b) {
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
}

// The text up to its first zero byte (at most size bytes) as one value: the last word and the length
// as they are (a short text's value is the text itself), the whole words before folded in.
inline uint64_t TextValue(const char* p, int size) {
  uint64_t t = 0x2D358DCCAA6C78A5ull;
  int k = 0;
  for (int word = 0; k + 8 <= size; k += 8, ++word) {
    uint64_t w;
    std::memcpy(&w, p + k, 8);
    const uint64_t zeros = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
    if (zeros) {  // the lowest flagged byte is the first zero
      const int stop = __builtin_ctzll(zeros) / 8;
      w &= stop ? (~0ull >> (64 - stop * 8)) : 0;
      return t ^ w ^ (static_cast<uint64_t>(k + stop) << 56);
    }
    t = Fold(t ^ w, kFieldKeys[word & 7]);
  }
  uint64_t w = 0;
  int n = k;
  for (; n < size && p[n]; ++n) w |= static_cast<uint64_t>(static_cast<unsigned char>(p[n])) << ((n - k) * 8);
  return t ^ w ^ (static_cast<uint64_t>(n) << 56);
}

const uint64_t kRowSeed = 0x84222325CBF29CE4ull;

// Field i's value as it is added to the row's hash.
inline uint64_t FieldHash(uint64_t v, size_t i) { return Fold(v ^ kFieldKeys[i & 7], kFieldKeys[(i + 3) & 7] + i); }

inline uint64_t RowHash(const char* row, const KR_RowFields& f) {
  uint64_t h = kRowSeed;
  for (size_t i = 0; i < f.hashed; ++i) {
    const KR_RowField& d = f.fields[i];
    const char* p = row + d.offset;
    uint64_t v = 0;
    switch (d.kind) {
      case KR_ROWFIELD_TEXT: v = TextValue(p, d.size); break;
      case KR_ROWFIELD_BYTE: v = static_cast<unsigned char>(*p); break;
      case KR_ROWFIELD_INT32: v = static_cast<uint32_t>(Load<int32_t>(p)); break;
      case KR_ROWFIELD_INT64: v = static_cast<uint64_t>(Load<int64_t>(p)); break;
      case KR_ROWFIELD_DOUBLE: {
        double x = Load<double>(p);
        if (x == 0.0) x = 0.0;  // -0.0 equals 0.0: one hash
        v = Load<uint64_t>(reinterpret_cast<const char*>(&x));
        break;
      }
    }
    h += FieldHash(v, i);
  }
  return h;
}

}  // namespace

uint64_t KR_RowHashOn(const char* row, const KR_RowFields& f) { return RowHash(row, f); }

void CKR_RowIndex::Clear() {
  std::fill(m_slots.begin(), m_slots.end(), Slot{0, 0});
  m_used = 0;
}

void CKR_RowIndex::Reserve(size_t rows) {
  size_t slots = 16;
  while (slots < rows + rows / 2) slots <<= 1;  // at most two thirds full
  if (slots <= m_slots.size()) return;
  std::vector<Slot> old(slots, Slot{0, 0});
  old.swap(m_slots);
  m_mask = slots - 1;
  for (const Slot& s : old) {
    if (s.row == 0) continue;
    size_t pos = s.tag & m_mask;
    while (m_slots[pos].row != 0) pos = (pos + 1) & m_mask;
    m_slots[pos] = s;
  }
}

void CKR_RowIndex::Add(uint64_t hash, int row) {
  if ((m_used + 1) * 3 > m_slots.size() * 2) Reserve(std::max<size_t>(2 * (m_used + 1), 8));  // two thirds full
  const uint32_t tag = Tag(hash);
  size_t pos = tag & m_mask;
  while (m_slots[pos].row != 0) pos = (pos + 1) & m_mask;
  m_slots[pos] = Slot{tag, static_cast<uint32_t>(row) + 1};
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
  const size_t size = static_cast<size_t>(rowSize);
  m_index.Reserve(static_cast<size_t>(held + count));
  // A key whose hashed fields are all texts (the fill keys) is hashed without the field switch, its
  // offsets and sizes held in locals; the value is RowHash's.
  const size_t kTexts = 4;
  int textAt[kTexts], textSize[kTexts];
  size_t texts = key.hashed <= kTexts ? key.hashed : 0;
  for (size_t f = 0; f < texts; ++f) {
    if (key.fields[f].kind != KR_ROWFIELD_TEXT) {
      texts = 0;
    } else {
      textAt[f] = key.fields[f].offset;
      textSize[f] = key.fields[f].size;
    }
  }
  auto hashOf = [&](const char* r) {
    if (texts == 0) return RowHash(r, key);
    uint64_t h = kRowSeed;
    for (size_t f = 0; f < texts; ++f)
      h += FieldHash(TextValue(r + textAt[f], textSize[f]), f);
    return h;
  };
  // The hashes run a few rows ahead of the probes, so that the slot a row looks at is being loaded
  // while the rows before it are looked up.
  const int kAhead = 4;
  uint64_t ahead[kAhead];
  for (int i = 0; i < kAhead && i < count; ++i) {
    ahead[i] = hashOf(rows + static_cast<size_t>(i) * size);
    m_index.Prefetch(ahead[i]);
  }
  int added = held;
  int runFrom = 0;  // new rows are copied a run at a time: up to the next duplicate, or the whole answer
  for (int i = 0; i < count; ++i) {
    const char* r = rows + static_cast<size_t>(i) * size;
    const uint64_t hash = ahead[i % kAhead];
    if (i + kAhead < count) {
      ahead[i % kAhead] = hashOf(r + kAhead * size);
      m_index.Prefetch(ahead[i % kAhead]);
    }
    // One probe finds a held duplicate or the free slot the new row takes.
    const bool dup = m_index.FindOrAdd(hash, added, [&](int k) {
      return k < held && KR_RowsEqualOn(r, m_rows.data() + static_cast<size_t>(k) * size, key);
    });
    if (!dup) {
      ++added;
      continue;
    }
    if (runFrom < i) m_rows.insert(m_rows.end(), rows + static_cast<size_t>(runFrom) * size, r);
    runFrom = i + 1;
  }
  if (runFrom < count)
    m_rows.insert(m_rows.end(), rows + static_cast<size_t>(runFrom) * size, rows + static_cast<size_t>(count) * size);
  m_count = added;
  return m_count - held;
}

void CKR_FillBook::Reserve(int rows, int rowSize) {
  if (rows <= 0 || rowSize <= 0) return;
  if (m_rowSize != rowSize) {  // as the next merge of rows of this size would
    Clear();
    m_rowSize = rowSize;
  }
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
    case 140306: return KR_RowFields(kOptionFillKey, kOptionFillHashed);
    case 110306: return KR_RowFields(kStockFillKey, kStockFillHashed);
    case 110304: return kStockCancelFields;
    case 110303: return kStockOrderFields;
    case 110302: return kStockHoldFields;
    case 120301: return kLoanFields;
    case 120302: return kCreditFields;
    default: return KR_RowFields();
  }
}
