// RiskGate.dll: binds this module's engine kit to the data-layer exports the rules read, and only those.
#include <winsock2.h>
#include <windows.h>

#include "KrEngineKit.h"
#include "SettingsVault.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    KR_EngineCalls c = KR_UnboundEngineCalls();
    c.RADorivuGetServerAccoutInfo = KR_RADorivuGetServerAccoutInfo;
    c.RADorivuGetMaintianData = KR_RADorivuGetMaintianData;
    c.ZIVeravGetServerAccoutInfo = KR_ZIVeravGetServerAccoutInfo;
    c.ZIVeravGetServerState = KR_ZIVeravGetServerState;
    c.ZIVeravGetMaintianData = KR_ZIVeravGetMaintianData;
    c.GetWindContTrade = KR_GetWindContTrade;
    KR_BindEngineKit(c);
  }
  return TRUE;
}
