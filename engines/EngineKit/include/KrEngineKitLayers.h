// The real binding of the engine kit (library EngineKitLayers): links QuoteStore, AccountStore,
// SettingsVault, TradePipe and RiskGate. An engine DLL calls it once at its start; tests link the fakes instead.
#pragma once

#include "KrEngineKit.h"

void KR_BindEngineKitToLayers();

// Points the table's market data calls at QuoteStore's own exports (header-only, so a window that binds
// only the market side links QuoteStore alone).
inline void KR_SetMarketLayerCalls(KR_EngineCalls& c) {
  c.RADorivuGetServerAccoutInfo = KR_RADorivuGetServerAccoutInfo;
  c.RADorivuGetServerState = KR_RADorivuGetServerState;
  c.RADorivuSendReqData = KR_RADorivuSendReqData;
  c.RADorivuGetAnsData = KR_RADorivuGetAnsData;
  c.RADorivuGetMaintianData = KR_RADorivuGetMaintianData;
}

// Points the table's trade data calls at AccountStore's own exports.
inline void KR_SetTradeLayerCalls(KR_EngineCalls& c) {
  c.ZIVeravGetServerAccoutInfo = KR_ZIVeravGetServerAccoutInfo;
  c.ZIVeravGetServerState = KR_ZIVeravGetServerState;
  c.ZIVeravSendReqData = KR_ZIVeravSendReqData;
  c.ZIVeravGetAnsData = KR_ZIVeravGetAnsData;
  c.ZIVeravGetMaintianData = KR_ZIVeravGetMaintianData;
}
