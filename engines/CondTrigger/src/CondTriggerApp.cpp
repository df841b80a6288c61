// The CondTrigger DLL: its application object and the six exports over the process-wide engine.
#include "KrAfx.h"

#include "CondTriggerEngine.h"
#include "KrEngineKitLayers.h"
#include "ToolBox.h"

namespace {
const DWORD kStopTimeoutMs = 5000;
}

// Its start is deferred (never under the loader lock): the first export that enters the module, or the
// program's start of pending modules, runs InitInstance on the user-interface thread, which then owns
// the hidden answer window.
class CCondTriggerApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    CKR_CrashDumper::Init();
    KR_BindEngineKitToLayers();
    KrCondTrigger_Start(true);
    return TRUE;
  }
  int ExitInstance() override {
    KrCondTrigger_Stop(kStopTimeoutMs);
    return CWinApp::ExitInstance();
  }
};

CCondTriggerApp theApp;

extern "C" CONDTRIGGER_API int KR_SetCondTriggerRun() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KrCondTrigger_Start(true) == 0 ? 0 : -1;
}

extern "C" CONDTRIGGER_API int KR_ExitCondTriggerRun() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KrCondTrigger_Stop(kStopTimeoutMs);
  return 0;
}

namespace {
struct SetArgs {
  KR_struCondTrigger* records;
  int count;
};
struct GetArgs {
  KR_struCondTrigger** records;
  int* count;
  int capacity;
};
struct CancelArgs {
  const char* code;
  int kind;
  __int64 price;
};
}  // namespace

extern "C" CONDTRIGGER_API int KR_SetCondTrigger(KR_struCondTrigger* records, int count) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  SetArgs a{records, count};
  return KrCondTrigger_With(
      [](CKR_CondTriggerEngine& e, void* p) {
        SetArgs* s = static_cast<SetArgs*>(p);
        return e.SetConditions(s->records, s->count);
      },
      &a, -1);
}

extern "C" CONDTRIGGER_API int KR_GetCondTrigger(KR_struCondTrigger*& records, int& count, int capacityBytes) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  GetArgs a{&records, &count, capacityBytes};
  const int r = KrCondTrigger_With(
      [](CKR_CondTriggerEngine& e, void* p) {
        GetArgs* g = static_cast<GetArgs*>(p);
        return e.GetConditions(*g->records, *g->count, g->capacity);
      },
      &a, 1);
  if (r == 1) {  // no engine: an empty table
    delete[] records;
    records = nullptr;
    count = 0;
    return 0;
  }
  return r;
}

extern "C" CONDTRIGGER_API int KR_CondTriggerCancel(char* const code, int kind, __int64 triggerPrice) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CancelArgs a{code, kind, triggerPrice};
  return KrCondTrigger_With(
      [](CKR_CondTriggerEngine& e, void* p) {
        CancelArgs* c = static_cast<CancelArgs*>(p);
        return e.Cancel(c->code, c->kind, c->price);
      },
      &a, -1);
}

extern "C" CONDTRIGGER_API int KR_CondTriggerCancelAll() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KrCondTrigger_With([](CKR_CondTriggerEngine& e, void*) { return e.CancelAll(); }, nullptr, 0);
}

namespace {
// The failures the engine gives (afterSeq >= 0: those after it; -1: the untold ones, told from now on), copied
// into a new[] array for the caller (the old one freed first; null and 0 for none).
struct FailureArgs {
  int afterSeq;
  std::vector<KR_struCondTriggerFailure>* out;
};
int CopyOutFailures(int afterSeq, KR_struCondTriggerFailure*& rows, int& count) {
  std::vector<KR_struCondTriggerFailure> kept;
  FailureArgs a{afterSeq, &kept};
  KrCondTrigger_With(
      [](CKR_CondTriggerEngine& e, void* p) {
        FailureArgs* f = static_cast<FailureArgs*>(p);
        *f->out = f->afterSeq < 0 ? e.TakeUntold() : e.Failures(f->afterSeq);
        return 0;
      },
      &a, 1);
  delete[] rows;
  rows = nullptr;
  count = static_cast<int>(kept.size());
  if (count == 0) return 0;
  rows = new KR_struCondTriggerFailure[kept.size()];
  std::copy(kept.begin(), kept.end(), rows);
  return 0;
}
}  // namespace

extern "C" CONDTRIGGER_API int KR_GetCondTriggerFailures(int afterSeq, KR_struCondTriggerFailure*& rows, int& count) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CopyOutFailures(afterSeq < 0 ? 0 : afterSeq, rows, count);
}

extern "C" CONDTRIGGER_API int KR_TakeUntoldCondTriggerFailures(KR_struCondTriggerFailure*& rows, int& count) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CopyOutFailures(-1, rows, count);
}

extern "C" CONDTRIGGER_API int KR_SetCondTriggerNotifyWindow(void* wnd) {
  CKR_CondTriggerEngine::SetNotifyWindow(static_cast<HWND>(wnd));
  return 0;
}
