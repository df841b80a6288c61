// What the option T-boards do alike with the market data layer and the window hub: a maintained table of a
// kind loaded into a new[] array, the local date and time of one clock reading for request heads, and the
// instances of a window key that are open. Header only; the board links QuoteStore and WindowHub itself.
// The portable parts (underlyings grouped by name, months, code records) are KrQuoteBoardRows.h's.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KrAfx.h"
#include "KrMarketCodes.h"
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

// Reads the rows a maintainer holds for the codes asked (the quotes 1101 and 1104, the indicators 1105, the
// minutes 1200) into rows, the array kept from read to read: held is its size in bytes (the layer reuses an array
// that large), grown to what came. 1 with at least one row of rowBytes; 0 with rows freed, count and held 0.
inline int ReadMaintained(int handle, int kind, char*& rows, int& count, int& held, int rowBytes, char* codes,
                          int codeCount, KR_ENUM_TICKDATA tick = (KR_ENUM_TICKDATA)0) {
  if (KR_RADorivuGetMaintianData(handle, kind, rows, count, held, codes, codeCount, tick) == 0 && rows && count > 0) {
    held = std::max(held, count * rowBytes);
    return 1;
  }
  delete[] rows;
  rows = nullptr;
  count = held = 0;
  return 0;
}

// Local date (YYYYMMDD) and time (HHMMSS) of one clock reading.
inline void LocalStamp(int& date, int& time) {
  SYSTEMTIME st;
  AfxGetLocalTime(&st);  // the one clock (ToolBox's)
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

// The handles of the first option server and the first stock server the market layer lists (-1 where there is
// none): 1 when an option server is there.
inline int FindServerHandles(int optionKind, int stockKind, int& option, int& stock) {
  CKRRADorivuServerAccountInfo* servers = nullptr;
  int count = 0;
  option = stock = -1;
  if (KR_RADorivuGetServerAccoutInfo(servers, count, 0) == 0 && servers)
    for (int i = 0; i < count; ++i) {
      if (servers[i].nType == optionKind && option == -1) option = servers[i].nHandle;
      if (servers[i].nType == stockKind && stock == -1) stock = servers[i].nHandle;
    }
  delete[] servers;
  return option != -1 ? 1 : 0;
}

// The underlying's band above the board: change, last, percentage and volume as shown ("-" for none), the
// change's colour (0 when flat or unpriced) and the last price.
struct BandTexts {
  std::string change, last, pct, volume;
  COLORREF colour = 0;
  uint32_t lastPrice = 0;
};

inline BandTexts FormBand(const CKRDCM_struStockMarketData& r) {
  const COLORREF up = RGB(167, 10, 10), down = RGB(50, 133, 13);
  BandTexts band;
  const int d = r.nDecimals > 0 && r.nDecimals < 10 ? r.nDecimals : 3;
  char fmt[16];
  std::snprintf(fmt, sizeof fmt, "%%.%df", d);
  const uint32_t last = uint32_t(r.nLastPrice), pre = uint32_t(r.nPreClose);
  band.lastPrice = last;
  char text[64];
  if (last == 0) {
    band.change = band.last = band.pct = "-";
  } else {
    const int64_t diff = int64_t(last) - int64_t(pre);
    if (diff == 0) {
      band.change = "-";
    } else {
      band.colour = diff > 0 ? up : down;
      std::snprintf(text, sizeof text, fmt, double(diff) / 10000.0 + 0.0000005);
      band.change = text;
    }
    std::snprintf(text, sizeof text, fmt, last / 10000.0 + 0.0000005);
    band.last = text;
    // A previous close of 0 has no percentage.
    const double pct = pre ? double(diff) * 100.0 / double(pre) : 0.0;
    if (pct > -0.00001 && pct < 0.00001) {
      band.pct = "-";
    } else {
      std::snprintf(text, sizeof text, "%.2f%%", pct);
      band.pct = text;
    }
  }
  if (r.nVolume == 0) {
    band.volume = "-";
  } else {
    std::snprintf(text, sizeof text, "%lld", (long long)r.nVolume);
    band.volume = text;
  }
  return band;
}

// Forms the board's rows of one month of an underlying's records from the held snapshot, indicator and
// underlying tables (each a new[] array of its count, null for none).
inline void FormMonthRows(const std::vector<const KRMD_struOptionBasicInfo*>* records, const std::string& month,
                          const std::vector<KR_struExercisePrice>& strikes, const char* snaps, int nSnaps,
                          const char* inds, int nInds, const char* underSnap, int nUnderSnap,
                          std::vector<KR_TBoardRow>& rows, int* snapshotCount = nullptr) {
  std::vector<const KRMD_struOptionBasicInfo*> picked;
  if (records)
    for (const auto* r : *records)
      if (MonthOf(*r) == month) picked.push_back(r);
  FormInput in;
  in.strikes = &strikes;
  in.records = &picked;
  in.snapshots = reinterpret_cast<const KRMD_struOptionSnapshot*>(snaps);
  in.snapshotCount = snaps ? nSnaps : 0;
  in.indicators = reinterpret_cast<const KRMD_struOptionIndicator*>(inds);
  in.indicatorCount = inds ? nInds : 0;
  if (underSnap && nUnderSnap > 0) {
    in.hasUnderlying = true;
    in.underlyingLast = uint32_t(reinterpret_cast<const CKRDCM_struStockMarketData*>(underSnap)->nLastPrice);
  }
  FormRows(in, rows);
  if (snapshotCount) *snapshotCount = in.snapshotCount;
}

// Opens the next free instance of a window key from counter on (counter moved to it) at a place and returns
// the window; null when every instance is open (*noneFree set) or the hub cannot open or hand it out.
inline CWnd* OpenNextInstance(int& counter, int group, int wndId, RECT at, bool* noneFree = nullptr) {
  if (noneFree) *noneFree = false;
  if (NextFreeInstance(counter, OpenInstances(group, wndId)) < 0) {
    if (noneFree) *noneFree = true;
    return nullptr;
  }
  if (KR_ActivaWnd(counter, group, wndId, at) != 0) return nullptr;
  CObject* obj = nullptr;
  if (KR_GetWnd(counter, group, wndId, obj) != 0 || !obj) return nullptr;
  return static_cast<CWnd*>(obj);
}

// The call or put half of a T-grid's 1-based row; null when the grid (none yet or empty) holds no such row,
// count then what it holds.
template <class Grid>
const KR_TBoardHalf* ClickedHalf(Grid& grid, int row, bool call, int& count) {
  char* rows = nullptr;
  count = 0;
  if (grid.m_hWnd) grid.GetGridCtrlData(rows, count);
  if (!rows || count < 1 || row < 1 || row > count) return nullptr;
  const KR_TBoardRow* r = reinterpret_cast<const KR_TBoardRow*>(rows + size_t(row - 1) * kRowSize);
  return call ? &r->call : &r->put;
}

}  // namespace krtboard
