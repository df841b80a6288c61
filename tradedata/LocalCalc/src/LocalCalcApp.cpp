// The library: the two exports, the stock and option work queues, their workers, the calculators per
// trade server and the hand-back through the trade data layer's receive routine.
//
// Locks: each queue has its own lock, so the receive thread that queues an answer never waits for a
// worker's batch; the library lock guards the calculators and is held by a worker for its whole batch,
// callbacks into the trade data layer included (library lock, then the layer's queue locks). The stock
// results of OnSetCalcData come from per-server "base held" flags kept under the queue lock.
#include "KrAfx.h"

#include <process.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "KrLocalCalc.h"
#include "KrPath.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"
#include "KrWindowHub.h"
#include "LocalCalcCore.h"
#include "LogSink.h"
#include "ToolBox.h"

namespace {

const DWORD kPassMs = 500;
const DWORD kStopWaitMs = 3000;
const int kLogModule = 5100;  // the trade data layer's log

struct BaseFlags {
  bool hold = false, order = false;
};

struct Worker {
  KR_CalcWorker kind;
  std::mutex queueLock;
  std::deque<KR_CalcItem> queue;
  std::map<int, BaseFlags> bases;  // stock: per answer message id, under queueLock
  HANDLE stop = nullptr;
  HANDLE thread = nullptr;
  std::atomic<int> passes{0};
  explicit Worker(KR_CalcWorker k) : kind(k) {}
};

struct Library {
  CRITICAL_SECTION lock;  // calculators and the hand-back
  std::map<int, std::unique_ptr<CKR_StockCalc>> stock;
  std::map<int, std::unique_ptr<CKR_OptionPosCalc>> option;
  KR_T0List t0;
  Worker stockWorker{KR_CALC_STOCK};
  Worker optionWorker{KR_CALC_OPTION};
  std::mutex startLock;  // registration and stop
  bool started = false;
  int optionServer = -1;  // option market server of the code list
  Library() { InitializeCriticalSection(&lock); }
};

Library& Lib() {
  static Library* lib = new Library;  // workers may still run while the process ends
  return *lib;
}

std::atomic<KR_CalcDataCallBackFun> g_callback{nullptr};
std::atomic<bool> g_hold{false};

Worker* WorkerOf(int kind) {
  if (kind == KR_CALC_STOCK) return &Lib().stockWorker;
  if (kind == KR_CALC_OPTION) return &Lib().optionWorker;
  return nullptr;
}

// The option code list of the option market server: name and code of a contract in a trade market.
// The server is looked for until it is found, and kept while the market data layer knows it: a switch of site or
// a new login ends it, and the new one is looked up.
bool LookUpOption(const char* contractNo, int market, char name[40], char code[24]) {
  Library& lib = Lib();
  if (KrHeldServerStale(lib.optionServer, &KR_RADorivuGetServerState)) {
    lib.optionServer = -1;
    CKRRADorivuServerAccountInfo* list = nullptr;
    int n = 0;
    if (KR_RADorivuGetServerAccoutInfo(list, n, 0) == 0 && list) {
      for (int i = 0; i < n; ++i)
        if (list[i].nType == 10213) {
          lib.optionServer = list[i].nHandle;
          break;
        }
    }
    delete[] list;
    if (lib.optionServer < 0) return false;
  }
  char contract[17] = {};
  std::strncpy(contract, contractNo, 16);
  const int index = KR_OptionCodeMarketIndex(market);
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetMaintianData(lib.optionServer, 1012, rows, count, 0, nullptr, 0, 0) != 0 || !rows) {
    delete[] rows;
    return false;
  }
  bool found = false;
  for (int i = 0; i < count && !found; ++i) {
    const char* r = rows + static_cast<size_t>(i) * 76;
    int32_t m;
    std::memcpy(&m, r + 72, 4);
    if (m != index) continue;
    if (std::strncmp(r + 16, contract, 24) != 0 && std::strncmp(r, contract, 16) != 0) continue;
    std::memcpy(name, r + 40, 32);
    name[32] = 0;
    std::memcpy(code, r + 16, 23);
    code[23] = 0;
    found = true;
  }
  delete[] rows;
  return found;
}

void HandBack(int msg, const __KR_AnsHead_Normal& head, const char* rows, int) {
  KR_CalcDataCallBackFun fn = g_callback.load();
  if (!fn) return;
  __KR_AnsHead_Normal copy = head;
  fn(nullptr, msg, &copy, const_cast<char*>(rows), nullptr, nullptr, nullptr, nullptr);
}

KR_CalcEnv MakeEnv() {
  KR_CalcEnv env;
  env.sortByInt32 = [](char* recs, unsigned count, unsigned size, unsigned off) {
    CKRSearchAndSort sorter;
    sorter.KR_qSort(recs, count, size, KR_SORTKEY_INT32, off, 1);
  };
  env.lookupOption = &LookUpOption;
  env.handBack = &HandBack;
  env.t0 = &Lib().t0;
  return env;
}

int RunPass(Worker& w) {
  std::deque<KR_CalcItem> batch;
  {
    std::lock_guard<std::mutex> q(w.queueLock);
    batch.swap(w.queue);
  }
  if (batch.empty()) return 0;
  Library& lib = Lib();
  const KR_CalcEnv env = MakeEnv();
  CKRCriticalLock lock(lib.lock);
  for (const KR_CalcItem& item : batch) {
    if (!item.hasHead) continue;
    try {
      if (w.kind == KR_CALC_STOCK) {
        auto& c = lib.stock[item.msg];
        if (!c) c.reset(new CKR_StockCalc);
        c->Process(item, env);
        std::lock_guard<std::mutex> q(w.queueLock);
        BaseFlags& b = w.bases[item.msg];
        b.hold = c->HoldBase();
        b.order = c->OrderBase();
      } else {
        auto& c = lib.option[item.msg];
        if (!c) c.reset(new CKR_OptionPosCalc);
        c->Process(item, env);
      }
    } catch (const std::exception& e) {
      KR_AddLogInfo(kLogModule, 6, "本地计算出错:%.200s", e.what());
    }
  }
  return static_cast<int>(batch.size());
}

unsigned __stdcall WorkerMain(void* arg) {
  Worker& w = *static_cast<Worker*>(arg);
  while (WaitForSingleObject(w.stop, kPassMs) == WAIT_TIMEOUT) {
    if (g_hold.load()) continue;
    ++w.passes;  // counted as it begins: what it hands back comes after
    RunPass(w);
  }
  return 0;
}

void StartWorker(Worker& w) {
  if (w.thread) return;
  w.stop = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!w.stop) return;
  unsigned id = 0;
  w.thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &WorkerMain, &w, CREATE_SUSPENDED, &id));
  if (!w.thread) {
    CloseHandle(w.stop);
    w.stop = nullptr;
    return;
  }
  ResumeThread(w.thread);
}

void StopWorker(Worker& w) {
  if (!w.thread) return;
  SetEvent(w.stop);
  if (WaitForSingleObject(w.thread, kStopWaitMs) == WAIT_OBJECT_0) {
    CloseHandle(w.thread);
    CloseHandle(w.stop);
  }  // a worker that does not end in time is left behind with its handles
  w.thread = nullptr;
  w.stop = nullptr;
}

void LoadT0List(KR_T0List& list) {
  CString folder;
  if (KR_OnGetConfigPath(folder) != 0) return;
  const std::string path = KrPathJoin(std::string(static_cast<LPCSTR>(folder)), "T+0code.txt");
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  std::string text(KR_T0_MAX_BYTES, '\0');
  const size_t n = std::fread(&text[0], 1, text.size(), f);
  std::fclose(f);
  list = KR_ParseT0List(text.data(), n);
}

}  // namespace

class CLocalCalcApp : public CWinApp {
 public:
  int ExitInstance() override {
    Library& lib = Lib();
    std::lock_guard<std::mutex> start(lib.startLock);
    StopWorker(lib.stockWorker);
    StopWorker(lib.optionWorker);
    return CWinApp::ExitInstance();
  }
};

CLocalCalcApp theApp;

int KR_CLTREQDATA_SetCalcDataCallBackFun(KR_CalcDataCallBackFun fn) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  Library& lib = Lib();
  std::lock_guard<std::mutex> start(lib.startLock);
  g_callback.store(fn);  // published before the workers start
  if (!lib.started) {
    lib.started = true;
    KR_T0List t0;
    LoadT0List(t0);
    CKRCriticalLock lock(lib.lock);
    lib.t0.swap(t0);
  }
  StartWorker(lib.stockWorker);
  StartWorker(lib.optionWorker);
  return 0;
}

int OnSetCalcData(int msg, __KR_AnsHead_Normal* head, char* r1, char* r2, char* r3, char* r4, char* r5) {
  if (!head) return -1;
  Worker* w = WorkerOf(KR_CalcWorkerOf(head->nFunNo));
  if (!w) return -1;
  char* rows[KR_MAX_ITEM_GROUPS] = {r1, r2, r3, r4, r5};
  KR_CalcItem item = KR_CalcItem::Copy(msg, head, rows);
  const int funNo = head->nFunNo;
  std::lock_guard<std::mutex> q(w->queueLock);
  w->queue.push_back(std::move(item));
  const auto b = w->bases.find(msg);
  const BaseFlags base = b == w->bases.end() ? BaseFlags() : b->second;
  return KR_CalcTakeResult(funNo, base.hold, base.order);
}

void KR_LocalCalcHoldWorkers(int hold) {
  g_hold.store(hold != 0);
}

int KR_LocalCalcRunPass(int worker) {
  Worker* w = WorkerOf(worker);
  return w ? RunPass(*w) : -1;
}

int KR_LocalCalcQueued(int worker) {
  Worker* w = WorkerOf(worker);
  if (!w) return -1;
  std::lock_guard<std::mutex> q(w->queueLock);
  return static_cast<int>(w->queue.size());
}

int KR_LocalCalcThreadPasses(int worker) {
  Worker* w = WorkerOf(worker);
  return w ? w->passes.load() : -1;
}
