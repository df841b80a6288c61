// Binds an engine DLL's table to the real exports of the data layers, the trade settings, the trade
// pipe and the risk check.
#include "KrEngineKitLayers.h"

#include "KrRiskGate.h"

#include "KrTradePipe.h"
#include "SettingsVault.h"

void KR_BindEngineKitToLayers() {
  KR_EngineCalls c = KR_UnboundEngineCalls();
  c.RADorivuGetServerAccoutInfo = KR_RADorivuGetServerAccoutInfo;
  c.RADorivuGetServerState = KR_RADorivuGetServerState;
  c.RADorivuSendReqData = KR_RADorivuSendReqData;
  c.RADorivuGetAnsData = KR_RADorivuGetAnsData;
  c.RADorivuGetMaintianData = KR_RADorivuGetMaintianData;
  c.RADorivuETFInfo = KR_RADorivuETFInfo;
  c.ZIVeravGetServerAccoutInfo = KR_ZIVeravGetServerAccoutInfo;
  c.ZIVeravGetServerState = KR_ZIVeravGetServerState;
  c.ZIVeravSendReqData = KR_ZIVeravSendReqData;
  c.ZIVeravGetAnsData = KR_ZIVeravGetAnsData;
  c.ZIVeravGetMaintianData = KR_ZIVeravGetMaintianData;
  c.GetDefaultParam = KR_GetDefaultParam;
  c.GetWindContTrade = KR_GetWindContTrade;
  c.SendRequest = KR_SendRequest;
  c.GetAns = KR_GetAns;
  c.JudgeRiskControl = static_cast<KR_JudgeRiskControlFun>(KR_JudgeRiskControl);
  KR_BindEngineKit(c);
}
