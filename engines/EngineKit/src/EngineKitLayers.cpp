// Binds an engine DLL's table to the real exports of the data layers, the trade settings, the trade
// pipe and the risk check.
#include "KrEngineKitLayers.h"

#include "KrRiskGate.h"

#include "KrTradePipe.h"
#include "SettingsVault.h"

void KR_BindEngineKitToLayers() {
  KR_EngineCalls c = KR_UnboundEngineCalls();
  KR_SetMarketLayerCalls(c);
  c.RADorivuETFInfo = KR_RADorivuETFInfo;
  KR_SetTradeLayerCalls(c);
  c.GetDefaultParam = KR_GetDefaultParam;
  c.GetWindContTrade = KR_GetWindContTrade;
  c.SendRequest = KR_SendRequest;
  c.GetAns = KR_GetAns;
  c.JudgeRiskControl = static_cast<KR_JudgeRiskControlFun>(KR_JudgeRiskControl);
  KR_BindEngineKit(c);
}
