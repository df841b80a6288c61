// The library's application object. Its start is deferred (never under the loader lock): the first
// export that enters the module runs InitInstance. ExitInstance runs from the program's way out.
#include "KrAfx.h"

#include "AccountStoreCore.h"
#include "AccountStoreState.h"
#include "KrLocalCalc.h"
#include "KrPath.h"
#include "KrWindowHub.h"
#include "ToolBox.h"

void KR_ReadSelfCalcSwitches() {
  CString folder;
  if (KR_OnGetConfigPath(folder) != 0) return;
  const std::string ini = KrPathJoin(std::string(static_cast<LPCSTR>(folder)), "UserConfig.ini");
  KR_SetSelfCalcSwitch(KRZIVERAV_STOCK, GetPrivateProfileIntA("SYSTEM", "KRSELFCALC_STOCK", 0, ini.c_str()));
  KR_SetSelfCalcSwitch(KRZIVERAV_OPTION, GetPrivateProfileIntA("SYSTEM", "KRSELFCALC_OPTION", 0, ini.c_str()));
  KR_SetSelfCalcSwitch(KRZIVERAV_FUTURE, GetPrivateProfileIntA("SYSTEM", "KRSELFCALC_FUTURE", 0, ini.c_str()));
}

namespace {

// The road hands an answer's head over as bytes; the local calculation takes it as the head.
int HandToLocalCalc(int msg, char* head, char* r0, char* r1, char* r2, char* r3, char* r4) {
  return OnSetCalcData(msg, reinterpret_cast<__KR_AnsHead_Normal*>(head), r0, r1, r2, r3, r4);
}

}  // namespace

class CAccountStoreApp : public CWinApp {
public:
  BOOL InitInstance() override {
    CKR_CrashDumper::Init();
    CWinApp::InitInstance();
    KR_Account();  // the locks and tables
    KR_ReadSelfCalcSwitches();
    // The local calculation gets its way back in before any answer can reach it.
    KR_CLTREQDATA_SetCalcDataCallBackFun(&OnRecvCalcAnswer);
    KR_SetCalcHandOff(&HandToLocalCalc);
    return TRUE;
  }
  int ExitInstance() override {
    KR_SetCalcHandOff(nullptr);
    SaveLocalOrderFiles();
    // Nothing is waited for without a bound: a thread that does not end in time is left behind.
    KR_StopTradeAnsDispatch(3000);
    KR_StopAllServers(3000);
    KR_EndSpeedTester(3000);
    KR_StopLinkThread(3000);
    return CWinApp::ExitInstance();
  }
};

CAccountStoreApp theApp;
