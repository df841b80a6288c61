// Basic-information records from arbitrary bytes, as the market data layer hands them over: grouping,
// months, strike rows and the cell lookups read nothing outside the records, and every record placed on
// the board is found again by its cell.
#include <cstdint>
#include <cstring>
#include <vector>

#include "KrOptionBoard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t n = size / sizeof(KRMD_struOptionBasicInfo);
  if (n == 0 || n > 64) return 0;
  // The records in a buffer of exactly their size, so a read past them is caught.
  std::vector<KRMD_struOptionBasicInfo> list(n);
  std::memcpy(list.data(), data, n * sizeof(KRMD_struOptionBasicInfo));
  for (bool skipEmpty : {true, false}) {
    for (const krboard::Underlying& u : krboard::GroupByUnderlying(list.data(), (int)n, skipEmpty)) {
      std::vector<std::string> headers;
      if (!krboard::HeaderMonths(krboard::MonthsOf(u.records), headers)) continue;
      for (krboard::Variant v : {krboard::Variant::Dialog, krboard::Variant::Window}) {
        std::vector<KR_struExercisePrice> strikes = krboard::StrikeRows(u.records, v);
        for (const KR_struExercisePrice& row : strikes)
          if (std::memchr(row.szExercisePrice, 0, sizeof row.szExercisePrice) == nullptr) __builtin_trap();
        for (krboard::Rec r : u.records) {
          std::pair<int, int> cell = krboard::CellOf(r, headers, strikes, v);
          // The dialog places a cell by the trade code's side letter and matches it by the side flag: only
          // records whose two agree are found again. The window places and matches by the flag alone.
          if (cell.first < 0) continue;
          if (v == krboard::Variant::Dialog && (krboard::IsCallCode(r) ? 'C' : 'P') != r->cCallOrPut) continue;
          if (!krboard::RecordAt(cell.first, cell.second, u.records, headers, strikes, v)) __builtin_trap();
        }
      }
    }
  }
  return 0;
}
