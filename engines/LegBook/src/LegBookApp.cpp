// The LegBook DLL: its application object binds the engine kit to the real layers on the module's start
// (never under the loader lock) and, on the module's exit path, saves and ends the positions and stops
// the feed worker with a time-out.
#include "KrAfx.h"

#include "KrEngineKitLayers.h"
#include "LegBookEngine.h"
#include "LogSink.h"
#include "ToolBox.h"

namespace {

const DWORD kStopTimeoutMs = 5000;

void EnterModule() {
  AfxInitModuleState(AfxGetStaticModuleState());
}

struct EntryInstaller {
  EntryInstaller() { KR_LegBookSetEntry(EnterModule); }
} g_entryInstaller;

}  // namespace

class CLegBookApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    CKR_CrashDumper::Init();
    KR_BindEngineKitToLayers();
    return TRUE;
  }
  int ExitInstance() override {
    if (KR_LegBook().initDone.load()) OnExitData();
    if (!KR_StopFeedWorker(kStopTimeoutMs)) KR_AddLogInfo(0, 6, "组合持仓数据线程未在%lu毫秒内结束", kStopTimeoutMs);
    return CWinApp::ExitInstance();
  }
};

CLegBookApp theApp;
