// What the option T-boards do alike with the market data layer and the window hub: a maintained table of a
// kind loaded into a new[] array, the local date and time of one clock reading for request heads, the
// underlyings of the basic information grouped by name, the option code records of a month, and the
// instances of a window key that are open. Header only; the board links QuoteStore and WindowHub itself.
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

// The basic information's records grouped by underlying name, names in the order of first appearance.
typedef std::vector<std::pair<std::string, std::vector<const KRMD_struOptionBasicInfo*>>> UnderlyingIndex;
inline void IndexUnderlyings(const char* basics, int count, UnderlyingIndex& out) {
  out.clear();
  for (int i = 0; basics && i < count; ++i) {
    const auto* r = reinterpret_cast<const KRMD_struOptionBasicInfo*>(basics + size_t(i) * sizeof(KRMD_struOptionBasicInfo));
    const std::string name = Field(r->szUnderlyingName, sizeof r->szUnderlyingName);
    std::vector<const KRMD_struOptionBasicInfo*>* list = nullptr;
    for (auto& e : out)
      if (e.first == name) list = &e.second;
    if (!list) {
      out.emplace_back(name, std::vector<const KRMD_struOptionBasicInfo*>());
      list = &out.back().second;
    }
    list->push_back(r);
  }
}

// The months (YYMM) of records, each once, in the order of first appearance.
inline std::vector<std::string> MonthsOf(const std::vector<const KRMD_struOptionBasicInfo*>& records) {
  std::vector<std::string> months;
  for (const auto* r : records) {
    const std::string m = MonthOf(*r);
    bool seen = false;
    for (const auto& k : months) seen = seen || k == m;
    if (!seen) months.push_back(m);
  }
  return months;
}

// The option code record (1012) of a trade code; null when the table has none.
inline const CKRDCM_struOptionMarketCode* CodeOf(const char* codes, int count, const char* tradeCode) {
  for (int i = 0; codes && i < count; ++i) {
    const auto* c = reinterpret_cast<const CKRDCM_struOptionMarketCode*>(codes) + i;
    if (std::strncmp(c->szTradeCode, tradeCode, 24) == 0) return c;
  }
  return nullptr;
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
