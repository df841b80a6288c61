// EngineKit: the one route from the engines (CondTrigger, LegBook, PlaybookStore, EtfLedger) and the
// trend windows to the libraries they call: the market data layer (QuoteStore, KR_RADorivu*), the trade
// data layer (AccountStore, KR_ZIVerav*), the trade settings (SettingsVault, KR_GetDefaultParam and the
// risk-control limits KR_GetWindContTrade), the
// trade pipe (TradePipe, KR_SendRequest/KR_GetAns) and the pre-order risk check (RiskGate,
// KR_JudgeRiskControl).
//
// Engine code never calls those exports by name: it calls KR_Kit().<call>(...), a table of function
// pointers with exactly the exports' signatures. Each DLL binds its table once to the real exports
// (KR_BindEngineKitToLayers, library EngineKitLayers); tests bind it to the in-process fakes of
// EngineKitFakes (testkit/). The table lives in this static library, so every module that links it has
// its own.
//
// An entry that nobody bound answers like a layer that has no such server: -1, buffers and counts left
// alone (the risk check refuses with a text). Nothing crashes on an unbound call.
//
// The buffer contract shared by every copy call of the layers: the caller passes its current new[]
// buffer (or null) and the size in bytes that it holds; the callee reuses it when the rows fit, else
// frees it and hands out a new[] one; the caller frees the last one with delete[]. A call that fails
// (-1) leaves buffer and count untouched.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "KrAccountStore.h"
#include "KrQuoteStore.h"

// The pre-order risk check of the order windows: the contract's 220-byte basic-information record, the
// order quantity (low 32 bits), the side (1 buy, 2 sell), a zeroed message buffer and its size, the
// contract unit, 0. Above 0: acceptable. Otherwise the buffer holds the reason.
typedef int (*KR_JudgeRiskControlFun)(const char* basicInfo, int quantity, int side, char* message, int messageSize,
                                      __int64 unit, __int64 reserved);

struct KR_EngineCalls {
  // QuoteStore
  int (*RADorivuGetServerAccoutInfo)(CKRRADorivuServerAccountInfo*& entries, int& count, int handle);
  int (*RADorivuGetServerState)(int handle, int& state);
  int (*RADorivuSendReqData)(int handle, char* head, char* body, char* a4, char* a5, char* a6, char* a7);
  int (*RADorivuGetAnsData)(int handle, char* head, int group, char*& rows, int& count);
  int (*RADorivuGetMaintianData)(int handle, int kind, char*& rows, int& count, int bufferBytes, char* codes,
                                 int codeCount, KR_ENUM_TICKDATA tick);
  int (*RADorivuETFInfo)(int handle, char* code, char*& info, char*& basket, int last);
  // AccountStore
  int (*ZIVeravGetServerAccoutInfo)(CKRZIVeravServerAccountInfo*& out, int& count, int id);
  int (*ZIVeravGetServerState)(int id, int& state);
  int (*ZIVeravSendReqData)(int id, char* head, char* body);
  int (*ZIVeravGetAnsData)(int id, char* head, int group, char*& buf, int& count, int bufLen);
  int (*ZIVeravGetMaintianData)(int id, int funNo, char*& buf, int& count, int bufLen);
  // SettingsVault
  int (*GetDefaultParam)(void*& buffer, int& count, int bufferBytes);
  int (*GetWindContTrade)(void*& buffer, int& count, int bufferBytes);  // 25-byte risk-control records
  // TradePipe
  int (*SendRequest)(HWND notify, int funNo, UINT answerMsg, int server, char* rows, int count, int* counts,
                     int nCounts, int* sizes, int nSizes);
  int (*GetAns)(int funNo, int server, char*& buffer, int& count, int bytesHeld, int part, __int64 packId);
  // RiskGate
  KR_JudgeRiskControlFun JudgeRiskControl;
};

// This module's table. Before any binding every entry is the "unbound" form described above.
KR_EngineCalls& KR_Kit();
// Replaces the whole table; a null entry of calls becomes the unbound form.
void KR_BindEngineKit(const KR_EngineCalls& calls);
// The table of unbound forms (start of a partial binding).
KR_EngineCalls KR_UnboundEngineCalls();

// ---- helpers of the buffer contract, for the layers' fakes and for engine code ----------------------

// Copies n rows of recSize bytes into buffer under the contract above: reused when heldBytes (the size
// the caller holds) is at least n * recSize and buffer is set, else freed and replaced by new[] (null
// for n 0). count = n. Returns 0.
int KR_KitCopyRows(char*& buffer, int& count, int heldBytes, const void* rows, int n, int recSize);
// Frees an array of trade server records with the login rows, shareholder rows and items each one owns
// (as KR_ZIVeravGetServerAccoutInfo hands them out); sets entries to null and count to 0.
void KR_KitFreeTradeAccounts(CKRZIVeravServerAccountInfo*& entries, int& count);
