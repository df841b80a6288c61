// The order entry's calls (KrOrderEntry.h) bound to the trade data layer, the risk gate and the order splitter
// (header-only; the library links the OrderKitLayers target). A window library with an order box calls
// KR_BindOrderKitLayers before the box runs (the boxes' constructors do); QueryKit's calls, whose sounds the
// entry plays, are bound with them.
#pragma once

#include "KrAccountStore.h"
#include "KrOrderEntry.h"
#include "KrOrderSplitter.h"
#include "KrQueryKitLayers.h"
#include "KrRiskGate.h"

namespace krorderlayers {
// The risk gate's two checks, told apart by their arguments.
inline int JudgeOrder(const char* basicInfo, int quantity, int side, char* message, int messageSize, __int64 unit,
                      __int64 reserved) {
  return KR_JudgeRiskControl(basicInfo, quantity, side, message, messageSize, unit, reserved);
}
inline int JudgeUnderlying(const char* basicInfo, __int64 underlyingPrice, char* message, int messageSize) {
  return KR_JudgeRiskControl(basicInfo, underlyingPrice, message, messageSize);
}
inline int SplitRows(char*& rows, int& count, long long maxPerOrder) { return SplitEntrust(rows, count, maxPerOrder); }
}  // namespace krorderlayers

inline void KR_BindOrderKitLayers() {
  KR_OrderEntryCalls calls = {};
  calls.FindTradeServer = &KrQueryKitFindTradeServer;
  calls.KeptData = &KR_ZIVeravGetMaintianData;
  calls.KeptRows = &KR_ZIVeravGetMaintianRows;
  calls.ServerState = &KR_ZIVeravGetServerState;
  calls.JudgeOrder = &krorderlayers::JudgeOrder;
  calls.JudgeUnderlying = &krorderlayers::JudgeUnderlying;
  calls.ContractType = &KR_ContractType;
  calls.SetContractPointOut = &KR_SetContractPointOut;
  calls.SplitRows = &krorderlayers::SplitRows;
  KR_BindOrderEntry(calls);
  KR_BindQueryKitLayers();
}
