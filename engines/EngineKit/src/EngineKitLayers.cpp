// Binds an engine DLL's table to the real exports of the data layers, the trade settings and the trade
// pipe. The risk check stays unbound (it refuses every order with its text) until RiskGate is built.
#include "KrEngineKitLayers.h"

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
  c.SendRequest = KR_SendRequest;
  c.GetAns = KR_GetAns;
  KR_BindEngineKit(c);
}
