// The five calls of PlaybookStore over the engine kit; the DLL's exports bind the kit and call these, tests
// call them with the kit bound to the fakes.
#pragma once

#include "PlaybookMarket.h"

int KrPlaybook_GetPolicy(__int64 id, char*& buffer, int& count, int capacity);
int KrPlaybook_GetPolicyData(__int64 id, char* records, int marketType, char*& points, int& count, int capacity);
int KrPlaybook_BuildFreeLegCurve(const char* legs, int legCount, char*& points, int& count, int capacity);
int KrPlaybook_GetPolicyCodeTable(__int64 id, char* records, int recordCount, char*& rows, int& rowCount, int capacity);
int KrPlaybook_GetPolicyRisk(__int64 id, char* rows, int rowCount);
// Recomputes one row: Greeks for any id, prices and values for 1 to 8.
void KrPlaybook_ComputePolicyRisk(CKR_PlaybookMarket& market, KR_struPolicyCode& row, __int64 id);
