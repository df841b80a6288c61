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
// A replaced row set compares every field its record declares but the position string (the server's place
// mark, which no window shows): the windows show nearly all of them between them (the order lists the order
// number, name, market, shareholder, status, cancelled quantity and remark; the position lists the holding,
// market value and current price; the fund strips every amount), and a field left out is a change no window
// hears of. Each list leads with the fields that tell its rows apart, which alone are hashed.
const KR_RowField kOptionOrderFields[] = {
    {260, 24, KR_ROWFIELD_TEXT},  {92, 16, KR_ROWFIELD_TEXT},   {333, 0, KR_ROWFIELD_BYTE},
    {368, 0, KR_ROWFIELD_INT64},  {384, 0, KR_ROWFIELD_INT64},  {0, 8, KR_ROWFIELD_TEXT},
    {8, 16, KR_ROWFIELD_TEXT},    {24, 16, KR_ROWFIELD_TEXT},   {40, 0, KR_ROWFIELD_INT32},
    {44, 16, KR_ROWFIELD_TEXT},   {60, 32, KR_ROWFIELD_TEXT},   {108, 24, KR_ROWFIELD_TEXT},
    {132, 40, KR_ROWFIELD_TEXT},  {172, 24, KR_ROWFIELD_TEXT},  {196, 24, KR_ROWFIELD_TEXT},
    {284, 24, KR_ROWFIELD_TEXT},  {308, 24, KR_ROWFIELD_TEXT},  {332, 0, KR_ROWFIELD_BYTE},
    {334, 0, KR_ROWFIELD_INT32},  {338, 0, KR_ROWFIELD_BYTE},   {339, 0, KR_ROWFIELD_BYTE},
    {340, 0, KR_ROWFIELD_INT32},  {344, 0, KR_ROWFIELD_INT32},  {348, 0, KR_ROWFIELD_INT32},
    {352, 0, KR_ROWFIELD_INT64},  {360, 0, KR_ROWFIELD_INT64},  {376, 0, KR_ROWFIELD_INT64},
    {392, 0, KR_ROWFIELD_DOUBLE}, {400, 64, KR_ROWFIELD_TEXT}};
const size_t kOptionOrderHashed = 5;
const KR_RowField kOptionHoldFields[] = {
    {60, 16, KR_ROWFIELD_TEXT},   {230, 0, KR_ROWFIELD_BYTE},   {255, 0, KR_ROWFIELD_INT64},
    {247, 0, KR_ROWFIELD_INT64},  {0, 8, KR_ROWFIELD_TEXT},     {8, 16, KR_ROWFIELD_TEXT},
    {24, 16, KR_ROWFIELD_TEXT},   {40, 0, KR_ROWFIELD_INT32},   {44, 16, KR_ROWFIELD_TEXT},
    {76, 24, KR_ROWFIELD_TEXT},   {100, 40, KR_ROWFIELD_TEXT},  {140, 24, KR_ROWFIELD_TEXT},
    {164, 24, KR_ROWFIELD_TEXT},  {228, 0, KR_ROWFIELD_BYTE},   {229, 0, KR_ROWFIELD_BYTE},
    {231, 0, KR_ROWFIELD_INT64},  {239, 0, KR_ROWFIELD_INT64},  {263, 0, KR_ROWFIELD_INT64},
    {271, 0, KR_ROWFIELD_INT64},  {279, 0, KR_ROWFIELD_INT64},  {287, 0, KR_ROWFIELD_INT64},
    {295, 0, KR_ROWFIELD_INT64},  {303, 0, KR_ROWFIELD_DOUBLE}, {311, 0, KR_ROWFIELD_DOUBLE},
    {319, 0, KR_ROWFIELD_INT64},  {327, 0, KR_ROWFIELD_DOUBLE}, {335, 0, KR_ROWFIELD_DOUBLE},
    {343, 0, KR_ROWFIELD_DOUBLE}, {351, 0, KR_ROWFIELD_DOUBLE}};
const size_t kOptionHoldHashed = 4;
// The option fund row (138 bytes) and the stock fund row (98 bytes): the same fields as far as the stock row goes.
const KR_RowField kOptionFundFields[] = {
    {24, 16, KR_ROWFIELD_TEXT},   {40, 0, KR_ROWFIELD_BYTE},    {42, 0, KR_ROWFIELD_DOUBLE},
    {0, 8, KR_ROWFIELD_TEXT},     {8, 16, KR_ROWFIELD_TEXT},    {41, 0, KR_ROWFIELD_BYTE},
    {50, 0, KR_ROWFIELD_DOUBLE},  {58, 0, KR_ROWFIELD_DOUBLE},  {66, 0, KR_ROWFIELD_DOUBLE},
    {74, 0, KR_ROWFIELD_DOUBLE},  {82, 0, KR_ROWFIELD_DOUBLE},  {90, 0, KR_ROWFIELD_DOUBLE},
    {98, 0, KR_ROWFIELD_DOUBLE},  {106, 0, KR_ROWFIELD_DOUBLE}, {114, 0, KR_ROWFIELD_DOUBLE},
    {122, 0, KR_ROWFIELD_DOUBLE}, {130, 0, KR_ROWFIELD_DOUBLE}};
const size_t kStockFundFieldCount = 12;  // up to the double at 90
const size_t kFundHashed = 3;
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
// The stock orders of the day and the cancellable orders share one row.
const KR_RowField kStockOrderFields[] = {
    {180, 24, KR_ROWFIELD_TEXT},  {92, 24, KR_ROWFIELD_TEXT},   {253, 0, KR_ROWFIELD_BYTE},
    {286, 0, KR_ROWFIELD_INT64},  {302, 0, KR_ROWFIELD_INT64},  {0, 8, KR_ROWFIELD_TEXT},
    {8, 16, KR_ROWFIELD_TEXT},    {24, 16, KR_ROWFIELD_TEXT},   {40, 0, KR_ROWFIELD_INT32},
    {44, 16, KR_ROWFIELD_TEXT},   {60, 32, KR_ROWFIELD_TEXT},   {116, 24, KR_ROWFIELD_TEXT},
    {204, 24, KR_ROWFIELD_TEXT},  {228, 24, KR_ROWFIELD_TEXT},  {252, 0, KR_ROWFIELD_BYTE},
    {254, 0, KR_ROWFIELD_INT32},  {258, 0, KR_ROWFIELD_INT32},  {262, 0, KR_ROWFIELD_INT32},
    {266, 0, KR_ROWFIELD_INT32},  {270, 0, KR_ROWFIELD_INT64},  {278, 0, KR_ROWFIELD_INT64},
    {294, 0, KR_ROWFIELD_INT64},  {310, 0, KR_ROWFIELD_DOUBLE}};
const size_t kStockOrderHashed = 5;
const KR_RowField kStockHoldFields[] = {
    {60, 24, KR_ROWFIELD_TEXT},   {40, 0, KR_ROWFIELD_INT32},   {173, 0, KR_ROWFIELD_INT64},
    {157, 0, KR_ROWFIELD_INT64},  {0, 8, KR_ROWFIELD_TEXT},     {8, 16, KR_ROWFIELD_TEXT},
    {24, 16, KR_ROWFIELD_TEXT},   {44, 16, KR_ROWFIELD_TEXT},   {84, 24, KR_ROWFIELD_TEXT},
    {148, 0, KR_ROWFIELD_BYTE},   {149, 0, KR_ROWFIELD_INT64},  {165, 0, KR_ROWFIELD_INT64},
    {181, 0, KR_ROWFIELD_INT64},  {189, 0, KR_ROWFIELD_INT64},  {197, 0, KR_ROWFIELD_INT64},
    {205, 0, KR_ROWFIELD_DOUBLE}, {213, 0, KR_ROWFIELD_DOUBLE}, {221, 0, KR_ROWFIELD_DOUBLE},
    {229, 0, KR_ROWFIELD_DOUBLE}};
const size_t kStockHoldHashed = 4;
// The lendable securities (100 bytes: the 64-bit value at 92 is what the row holds of the amounts).
const KR_RowField kLoanFields[] = {
    {4, 24, KR_ROWFIELD_TEXT}, {0, 0, KR_ROWFIELD_INT32}, {28, 24, KR_ROWFIELD_TEXT}, {92, 0, KR_ROWFIELD_INT64}};
const KR_RowField kCreditFields[] = {
    {24, 16, KR_ROWFIELD_TEXT},   {40, 0, KR_ROWFIELD_BYTE},    {41, 0, KR_ROWFIELD_DOUBLE},
    {0, 8, KR_ROWFIELD_TEXT},     {8, 16, KR_ROWFIELD_TEXT},    {49, 0, KR_ROWFIELD_DOUBLE},
    {57, 0, KR_ROWFIELD_DOUBLE},  {65, 0, KR_ROWFIELD_DOUBLE},  {73, 0, KR_ROWFIELD_DOUBLE},
    {81, 0, KR_ROWFIELD_DOUBLE},  {89, 0, KR_ROWFIELD_DOUBLE},  {97, 0, KR_ROWFIELD_DOUBLE},
    {105, 0, KR_ROWFIELD_DOUBLE}, {113, 0, KR_ROWFIELD_DOUBLE}, {121, 0, KR_ROWFIELD_DOUBLE},
    {129, 0, KR_ROWFIELD_DOUBLE}, {137, 0, KR_ROWFIELD_DOUBLE}, {145, 0, KR_ROWFIELD_DOUBLE},
    {153, 0, KR_ROWFIELD_DOUBLE}, {161, 0, KR_ROWFIELD_DOUBLE}};
const size_t kCreditHashed = 3;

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
    // Every snapshot row needs a current row of its own equal to it on the fields: with one current row
    // standing for two equal snapshot rows, a row that came while its twin went would pass unseen.
    CKR_RowIndex index;
    index.Reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) index.Add(KR_RowHashOn(rows + static_cast<size_t>(i) * rowSize, f), i);
    std::vector<char> taken(static_cast<size_t>(count), 0);
    for (int s = 0; s < count && !changed; ++s) {
      const char* old = m_rows.data() + static_cast<size_t>(s) * rowSize;
      changed = !index.Find(KR_RowHashOn(old, f), [&](int i) {
        if (taken[static_cast<size_t>(i)] || !KR_RowsEqualOn(old, rows + static_cast<size_t>(i) * rowSize, f))
          return false;
        taken[static_cast<size_t>(i)] = 1;
        return true;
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
    case 140303: case 140304: return KR_RowFields(kOptionOrderFields, kOptionOrderHashed);
    case 140302: return KR_RowFields(kOptionHoldFields, kOptionHoldHashed);
    case 140301: return KR_RowFields(kOptionFundFields, kFundHashed);
    case 110301: {
      KR_RowFields f(kOptionFundFields, kFundHashed);
      f.count = kStockFundFieldCount;
      return f;
    }
    case 140306: return KR_RowFields(kOptionFillKey, kOptionFillHashed);
    case 110306: return KR_RowFields(kStockFillKey, kStockFillHashed);
    case 110303: case 110304: return KR_RowFields(kStockOrderFields, kStockOrderHashed);
    case 110302: return KR_RowFields(kStockHoldFields, kStockHoldHashed);
    case 120301: return kLoanFields;
    case 120302: return KR_RowFields(kCreditFields, kCreditHashed);
    default: return KR_RowFields();
  }
}
