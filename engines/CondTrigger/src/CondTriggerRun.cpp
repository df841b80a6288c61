// The process-wide engine: start, stop and the table calls of the exports.
#include "CondTriggerEngine.h"
#include "KrErrorLog.h"
#include "LogSink.h"

namespace {

// One lock guards both fields; between calls, engine is non-null exactly when started is 1.
struct RunState {
  CRITICAL_SECTION cs;
  int started = 0;
  CKR_CondTriggerEngine* engine = nullptr;
  RunState() { InitializeCriticalSection(&cs); }
};

RunState& Run() {
  static RunState* state = new RunState();  // kept for the life of the process
  return *state;
}

}  // namespace

int KrCondTrigger_Start(bool runWorker) {
  RunState& r = Run();
  CKRCriticalLock lock(r.cs);
  // A repeated start succeeds but ignores its runWorker, even when it differs from the first
  // call's.
  if (r.started) return 0;
  if (!r.engine) r.engine = new CKR_CondTriggerEngine();
  if (!r.engine->StartEngine(runWorker)) {
    delete r.engine;
    r.engine = nullptr;
    return -1;
  }
  r.started = 1;
  return 0;
}

int KrCondTrigger_Stop(DWORD timeoutMs) {
  RunState& r = Run();
  CKRCriticalLock lock(r.cs);
  int result = 0;
  if (r.engine) {
    // The lock stays held while StopWorker runs, so the other entry points block until it returns.
    if (r.engine->StopWorker(timeoutMs)) {
      delete r.engine;
    } else {
      KR_ADD_ERROR_LOGF(0, 6, "KrCondTrigger_Stop", __LINE__, "条件单线程未在%u毫秒内结束",
                    static_cast<unsigned>(timeoutMs));
      result = -1;  // left alive: its worker still uses it
    }
    // Cleared after a timeout too, so the next start builds a new engine.
    r.engine = nullptr;
  }
  r.started = 0;
  return result;
}

// Holding the lock across fn keeps another thread's stop from deleting the engine mid-call;
// without an engine, none is returned.
int KrCondTrigger_With(int (*fn)(CKR_CondTriggerEngine& e, void* arg), void* arg, int none) {
  RunState& r = Run();
  CKRCriticalLock lock(r.cs);
  return r.engine ? fn(*r.engine, arg) : none;
}

// The lock covers only the read, so a caller must not use the pointer past a stop.
CKR_CondTriggerEngine* KrCondTrigger_Engine() {
  RunState& r = Run();
  CKRCriticalLock lock(r.cs);
  return r.engine;
}
