// The library's application object and its plug-in entry point.
#include "KrAccountServiceLayers.h"
#include "KrBankLinkDesk.h"
#include "KrPlugin.h"

// The application keeps the module handle (and binds the kit's account reader).
class CExerciseDeskApp : public CKR_ServicePluginApp {};

CExerciseDeskApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KrServiceRegister("BankLinkDesk", (HMODULE)theApp.m_hModule, RUNTIME_CLASS(CKRDialog_CallExercise));
}
