// PlaybookStore: the option strategies of the strategy windows and the combo builder. It hands out the
// catalogue of nine strategies, the payoff curve at expiry of a catalogue strategy for given contracts or of
// a free list of legs, and the candidate rows of a strategy from an option code table with their money
// values and Greeks. It keeps nothing but the catalogue and the option market server's handle, starts no
// thread and reads every price from the market data layer's maintained records.
//
// Buffers: every output buffer is a new[] array of this library, freed by the caller with delete[]; a call
// that needs more room than the caller's capacity deletes the caller's buffer and hands out a new zeroed
// one. Bad arguments (null records or legs, negative counts or capacities) answer -1 and touch nothing.
#pragma once

#include "KrExport.h"
#include "KrPlaybookCore.h"  // the records: KR_struPolicyInfo, KR_struPolicyPoint, KR_struPolicyCode

#ifdef PLAYBOOKSTORE_BUILD
#define PLAYBOOKSTORE_API KR_DLL_EXPORT
#else
#define PLAYBOOKSTORE_API KR_DLL_IMPORT
#endif

// The catalogue (the id is not used; callers pass -1): nine 606-byte records in id order, count 9. A
// capacity below 9 x 606 bytes gets a new buffer. Result 0.
PLAYBOOKSTORE_API int OnGetPolicy(__int64 id, char*& buffer, int& count, int capacity);
// The 21-point curve of catalogue strategy id 1 to 8 for its contract records (220-byte basic information:
// one option for 1 to 4, a call and a put for 5 to 8; for 6 and 8 a put given first is swapped behind the
// call in the caller's buffer), snapshots asked with marketType. A capacity of at most 21 x 26 bytes gets a
// new buffer. -1: id not in the catalogue; 0 otherwise (count 0 when a snapshot is missing; id 9 changes
// nothing).
PLAYBOOKSTORE_API int OnGetPolicyData(__int64 id, char* records, int marketType, char*& points, int& count,
                                      int capacity);
// The curve of legCount 105-byte builder legs. -1: no leg or no snapshot (count 0); 0: legs of different
// underlyings (count 0); otherwise the common divisor of the legs' quantities (at least 1).
PLAYBOOKSTORE_API int OnGetPolicyData(char const* legs, int legCount, char*& points, int& count, int capacity);
// The candidate rows (474 bytes each) of strategy id from recordCount basic-information records, with their
// values; the caller's row buffer is replaced. Id 9 refreshes the Greeks of the caller's rowCount rows.
// -1: id not in the catalogue. The capacity is not used.
PLAYBOOKSTORE_API int OnGetPolicyCodeTable(__int64 id, char* records, int recordCount, char*& rows, int& rowCount,
                                           int capacity);
// Recomputes rowCount rows in place (prices, values, Greeks; ids outside 1 to 8: Greeks only). Result 0.
PLAYBOOKSTORE_API int OnGetPolicyRisk(__int64 id, char* rows, int rowCount);
// Tests that give each case new market servers: forgets the option market server's handle found so far, so
// the next call looks it up again.
PLAYBOOKSTORE_API void KR_PlaybookStoreTestReset();
