// Test seams of SymbolPicker. Not for program code.
#pragma once

#include "KrMarketCodes.h"
#include "KrSymbolPicker.h"

// The board's market data calls are the shared controls' table (KR_MarketCalls): by default QuoteStore's
// exports. The board makes the first two.

extern "C" {
// Replaces the market calls (null: QuoteStore's again).
SYMBOLPICKER_API void KR_SymbolPickerTest_SetMarketApi(const KR_MarketCalls* calls);
}
