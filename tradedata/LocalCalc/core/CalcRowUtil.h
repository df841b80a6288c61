// Small helpers the two calculators share over packed rows.
#pragma once

#include <cstring>
#include <vector>

#include "QueryRows.h"

namespace kr_calc {

inline const char* Row(const void* p) {
  return static_cast<const char*>(p);
}
inline bool TextEq(const char* a, const char* b, size_t n) {
  return std::strncmp(a, b, n) == 0;
}

// Copies the first N bytes of a text field into a field of N bytes.
template <size_t N, size_t M>
void CopyArr(char (&dst)[N], const char (&src)[M]) {
  static_assert(N <= M, "source at least as long");
  std::memcpy(dst, src, N);
}

// True when the two lists hold the same rows on the fields: same count, every held row found.
template <class R>
bool SameRows(const std::vector<R>& held, const std::vector<R>& rows, const KR_RowFields& f) {
  if (held.size() != rows.size()) return false;
  CKR_RowIndex index;
  index.Reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) index.Add(KR_RowHashOn(Row(&rows[i]), f), static_cast<int>(i));
  for (const R& h : held)
    if (!index.Find(KR_RowHashOn(Row(&h), f), [&](int i) { return KR_RowsEqualOn(Row(&h), Row(&rows[i]), f); }))
      return false;
  return true;
}

}  // namespace kr_calc
