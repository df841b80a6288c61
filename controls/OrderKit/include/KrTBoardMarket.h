// What the option T-boards do alike with the market data layer and the window hub: a maintained table of a
// kind loaded into a new[] array, the local date and time of one clock reading for request heads, and the
// instances of a window key that are open. Header only; the board links QuoteStore and WindowHub itself.
// The portable parts (underlyings grouped by name, months, code records) are KrQuoteBoardRows.h's.
#pragma once

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KrAfx.h"
#include "KrQuoteBoardRows.h"
#include "KrQuoteStore.h"
#include "KrTimeInfo.h"
#include "KrWindowHub.h"

namespace krtboard {

// Loads a maintained table (1010, 1012, 1032) of a server into rows (the old array freed): 1 with at least
// one record; 0 (rows null, count 0) for no server or nothing held.
inline int LoadKind(int handle, int kind, char*& rows, int& count) {
  delete[] rows;
  rows = nullptr;
  count = 0;
  if (handle == -1) return 0;
  if (KR_RADorivuGetMaintianData(handle, kind, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows &&
      count > 0)
    return 1;
  delete[] rows;
  rows = nullptr;
  count = 0;
  return 0;
}

// Local date (YYYYMMDD) and time (HHMMSS) of one clock reading.
inline void LocalStamp(int& date, int& time) {
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  long d = 0, t = 0;
  KrTimeInfoFrom(st, d, t);
  date = int(d);
  time = int(t);
}

// The open instances of a window key (an empty set when the hub has none or the call fails).
inline std::set<int64_t> OpenInstances(int group, int wndId) {
  std::set<int64_t> open;
  void* list = nullptr;
  int count = 0;
  if (KR_GetWnd(-1, group, wndId, list, count) == 0 && list)
    for (int i = 0; i < count; ++i) open.insert(static_cast<KR_struOpenWnd*>(list)[i].instance);
  delete[] static_cast<KR_struOpenWnd*>(list);
  return open;
}

}  // namespace krtboard
