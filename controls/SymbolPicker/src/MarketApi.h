// The market data calls of the board (QuoteStore's exports unless a test replaced them).
#pragma once

#include "KrSymbolPickerTest.h"

const KR_MarketCalls& KrPickerMarket();

// The option market's handle (type 10213) from the server entries, or -1. The entries are replaced.
int KrPickerFindOptionServer(CKRRADorivuServerAccountInfo*& entries, int& count);
// The option basic information list (kind 1032) of the server into list/count; 1 when records came.
int KrPickerLoadBasicList(int handle, KRMD_struOptionBasicInfo*& list, int& count);
