// The T-boards' two saved files: the chosen columns and the last underlying and month. Header only; the board
// links LayoutStore itself.
#pragma once

#include <vector>

#include "KrAfx.h"
#include "KrQuoteBoardRows.h"
#include "LayoutStore.h"

namespace krtboard {

// Reads the saved columns of a file (saved left as it was when the file holds none).
inline void ReadSavedHeads(const CString& file, std::vector<KRGRIDCTRL_HEAD>& saved) {
  KRGRIDCTRL_HEAD* heads = nullptr;
  int count = 0;
  if (CKR_DataSaveEx().KR_GetShowSetData(heads, count, file) == 0 && heads && count > 0)
    saved.assign(heads, heads + count);
  delete[] heads;
}

// Reads the saved selections of a file (state left as it was when the file holds none).
inline void ReadSavedState(const CString& file, std::vector<KR_MarketQuoteSaveData>& state) {
  KR_MarketQuoteSaveData* records = nullptr;
  int count = 0;
  if (CKR_DataSaveEx().KR_GetMarketQuoteUIData(records, count, file) == 0 && records && count > 0)
    state.assign(records, records + count);
  delete[] records;
}

// Writes the selection shown (nothing without a file).
inline void WriteSavedState(const CString& file, const CString& underlying, const CString& month) {
  if (file.IsEmpty()) return;
  KR_MarketQuoteSaveData record = SaveRecord((LPCSTR)underlying, (LPCSTR)month);
  CKR_DataSaveEx().KR_SetMarketQuoteUIData(&record, 1, file);
}

}  // namespace krtboard
