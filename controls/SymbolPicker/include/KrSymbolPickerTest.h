// Test seams of SymbolPicker. Not for program code.
#pragma once

#include "KrSymbolPicker.h"

// The two market data calls the board makes; by default QuoteStore's exports.
struct KR_PickerMarketApi {
  int (*GetServerAccoutInfo)(CKRRADorivuServerAccountInfo*& entries, int& count, int handle);
  int (*GetMaintianData)(int handle, int kind, char*& rows, int& count, int bufferBytes, char* codes, int codeCount,
                         KR_ENUM_TICKDATA tick);
};

extern "C" {
// Replaces the market calls (null: QuoteStore's again).
SYMBOLPICKER_API void KR_SymbolPickerTest_SetMarketApi(const KR_PickerMarketApi* api);
}
