// Rows of the kept trade queries as plain bytes: which fields of a row are compared, whether a new
// answer changed what a window shows, and the merge of the incremental fill answers. Portable (no
// Windows header), so that it is tested with the sanitizers and measured in the bench build.
//
// Both tests run through a hash of the compared fields: an answer costs time linear in its rows plus
// the rows held, also when a day's fills run into the thousands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An index of row numbers by the hash of their compared fields (open addressing: no allocation per
// row). Finding a row still compares the fields themselves. A slot is one 8-byte word (32 bits of the
// hash beside the row number), so a probe touches one cache line; the table is kept at most two thirds
// full.
class CKR_RowIndex {
public:
  // Empties the index and keeps its table.
  void Clear();
  void Reserve(size_t rows);
  void Add(uint64_t hash, int row);
  // Calls match(row) for each row added under hash until it returns true. True when one did.
  template <class Match>
  bool Find(uint64_t hash, Match match) const {
    if (m_slots.empty()) return false;
    const uint32_t tag = Tag(hash);
    for (size_t pos = tag & m_mask;; pos = (pos + 1) & m_mask) {
      const Slot s = m_slots[pos];
      if (s.row == 0) return false;
      if (s.tag == tag && match(static_cast<int>(s.row - 1))) return true;
    }
  }

  // As Find; when no row matches, adds row under hash in the free slot the search ended on (Reserve
  // first: it does not grow the index).
  template <class Match>
  bool FindOrAdd(uint64_t hash, int row, Match match) {
    const uint32_t tag = Tag(hash);
    size_t pos = tag & m_mask;
    for (;; pos = (pos + 1) & m_mask) {
      const Slot s = m_slots[pos];
      if (s.row == 0) break;
      if (s.tag == tag && match(static_cast<int>(s.row - 1))) return true;
    }
    m_slots[pos] = Slot{tag, static_cast<uint32_t>(row) + 1};
    ++m_used;
    return false;
  }

  // Starts loading the slot a search for hash begins with (Reserve first).
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&m_slots[Tag(hash) & m_mask]); }

private:
  struct Slot {
    uint32_t tag;  // the hash as the slot is chosen by: its low bits are the home slot
    uint32_t row;  // row number + 1; 0: empty
  };
  static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash ^ (hash >> 29)); }
  std::vector<Slot> m_slots;
  size_t m_mask = 0;
  size_t m_used = 0;
};

enum KR_RowFieldKind {
  KR_ROWFIELD_TEXT,    // NUL-terminated text within size bytes
  KR_ROWFIELD_BYTE,    // one char
  KR_ROWFIELD_INT32,
  KR_ROWFIELD_INT64,
  KR_ROWFIELD_DOUBLE,  // compared by value (0.0 equals -0.0, NaN equals nothing)
};

struct KR_RowField {
  int offset;
  int size;  // bytes of a text field; ignored for the others
  KR_RowFieldKind kind;
};

struct KR_RowFields {
  const KR_RowField* fields = nullptr;
  size_t count = 0;
  // The leading fields that go into the hash (all of them unless a list says otherwise): a list whose
  // first fields nearly always tell rows apart (a fill number) hashes only those and compares the rest
  // when the hashes meet.
  size_t hashed = 0;
  KR_RowFields() = default;
  template <size_t n>
  KR_RowFields(const KR_RowField (&f)[n], size_t hashedFields = n)  // NOLINT: a table is a field list
      : fields(f), count(n), hashed(hashedFields < n ? hashedFields : n) {}
};

// True when the two rows are equal on every field of the list.
bool KR_RowsEqualOn(const char* a, const char* b, const KR_RowFields& f);
// A hash of the list's hashed fields: rows equal on the list hash alike.
uint64_t KR_RowHashOn(const char* row, const KR_RowFields& f);

// The fields a kept query compares (the fill queries: their duplicate key); none for the others. A replaced
// row set compares every field of its record that a window can show.
KR_RowFields KR_QueryFields(int funNo);

// The change test of a replaced row set: the rows as they were when the last change was seen.
class CKR_RowSnapshot {
public:
  // Compares the current rows with the snapshot. Changed: the counts differ, or the snapshot rows cannot each
  // be paired with a current row of its own equal to it on the fields; the snapshot then becomes a copy of
  // the current rows.
  bool Changed(const char* rows, int count, int rowSize, const KR_RowFields& f);
  int Count() const { return m_count; }
  void Clear() {
    m_rows.clear();
    m_count = 0;
  }

private:
  std::vector<char> m_rows;
  int m_count = 0;
};

// The held rows of an incremental query with an index of their duplicate keys.
class CKR_FillBook {
public:
  // Appends every new row that no row held before this call equals on the key fields (rows of the same
  // answer are not compared with each other). The number appended.
  int Merge(const char* rows, int count, int rowSize, const KR_RowFields& key);
  void Clear();
  int Count() const { return m_count; }
  const char* Rows() const { return m_rows.empty() ? nullptr : m_rows.data(); }
  int RowSize() const { return m_rowSize; }
  // Makes room for more rows without moving the held ones on the next merges.
  void Reserve(int rows, int rowSize);

private:
  std::vector<char> m_rows;
  int m_count = 0;
  int m_rowSize = 0;
  CKR_RowIndex m_index;  // duplicate keys of the held rows
};
