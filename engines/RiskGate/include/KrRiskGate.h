// RiskGate: the pre-order risk check and the contract warnings of every option order road (the trade
// window, the ladder, the hot-key pad, the strategy builder, the condition-order engine).
//
// The first argument is always the contract's 220-byte basic record (kind 1032); a caller that holds only
// the code passes a zeroed record with the code at the start and the market data layer's record is used.
// Results of the checks: 1 pass (empty text), 0 refused (reason in message), -2 refused for a margin
// opening only (a covered sell goes on), -8 no basic information for the contract (empty text).
// The rules honour the "风控设置" limits of the trade settings, read on every call; they stop only the
// opening part of an order, so closing a position is never refused. Texts are NUL-terminated and cut to
// messageSize - 1 bytes; nothing is written with a null message or a size of 0 or less.
// Safe to call from any thread.
#pragma once

#include <stdint.h>  // __int64 on mingw

#include "KrExport.h"

#ifdef RISKGATE_BUILD
#define RISKGATE_API KR_DLL_EXPORT
#else
#define RISKGATE_API KR_DLL_IMPORT
#endif

// The order check: quantity (low 32 bits), side 1 buy / 2 sell, the contract unit, 0.
RISKGATE_API int KR_JudgeRiskControl(const char* basicInfo, int quantity, int side, char* message, int messageSize,
                                     __int64 contractUnit, __int64 reserved);
// The underlying-price check (x 10000; 0 or less passes): deep out-of-the-money openings.
RISKGATE_API int KR_JudgeRiskControl(const char* basicInfo, __int64 underlyingPrice, char* message, int messageSize);
// The contract warnings: 0 with kinds (bit 1 deep out of the money, bit 2 adjusted lately, bit 4 near the
// last trading day) and remind (the word stored for the contract, 7 until one is stored); -1 with both 0
// for a record that cannot be used.
RISKGATE_API int KR_ContractType(const char* basicInfo, __int64 underlyingPrice, int& kinds, int& remind);
// Stores the remind word of the contract for the program's run. 0, or -1 for a record without a code.
RISKGATE_API int KR_SetContractPointOut(const char* basicInfo, int remind);
