// The position pane's and the close dialog's reads of maintained records (QueryKit's own sources only).
#pragma once

#include <string>
#include <vector>

#include "KrQueryKept.h"
#include "KrQueryKitCore.h"
#include "KrQuoteStore.h"

namespace krholdwnd {

template <class T>
void Assign(std::vector<T>& out, const char* rows, int count) {
  out.clear();
  if (rows && count > 0) out.assign(reinterpret_cast<const T*>(rows), reinterpret_cast<const T*>(rows) + count);
}

// Maintained market records of a kind (keys null: all); an empty array on failure.
template <class T>
void ReadMarket(int server, int kind, std::vector<T>& out, char* keys = nullptr, int keyCount = 0) {
  krquery::ReadKeptMarket(server, kind, out, keys, keyCount);
}

inline std::string Text(const char* p, size_t n) { return krquery::FieldText(p, n); }

}  // namespace krholdwnd
