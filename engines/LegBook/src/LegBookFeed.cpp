// The account registry (the trade accounts the trade data layer is logged in with) and the feed worker
// that offers every option account's fills, orders and cancellable orders to the positions every 1500 ms.
#include <cstring>

#include "KrServerHeld.h"
#include "LegBookEngine.h"
#include "ToolBox.h"

namespace {

const DWORD kFeedMs = 1500;

struct FeedBuffer {
  char* rows = nullptr;
  int count = 0;
  int held = 0;  // bytes
};

struct FeedWorker {
  HANDLE thread = nullptr;
  HANDLE wake = nullptr;
  volatile LONG stop = 0;
  CRITICAL_SECTION start;
  FeedBuffer fills, orders, cancellables;  // under the feed lock
  FeedWorker() { InitializeCriticalSection(&start); }
  ~FeedWorker() { DeleteCriticalSection(&start); }
};

FeedWorker& Worker() {
  static FeedWorker w;
  return w;
}

// Re-binds every side whose account (first shareholder row) and type match the registered account.
void Rebind(const CKRZIVeravServerAccountInfo& account, const std::string& text) {
  KR_LegBookState& st = KR_LegBook();
  CKRCriticalLock t(st.table);
  for (auto& e : st.positions) {
    CKR_ArbPosition& p = *e.second;
    CKRCriticalLock g(p.lock);
    for (int s = 0; s < 2; ++s) {
      int type = 0;
      const std::string mine = p.GetSideAccountText(s, &type);
      if (!mine.empty() && mine == text && type == account.nKind) p.SetAccount(s, account);
    }
  }
}

void Fetch(int serverId, int function, int rowSize, FeedBuffer& b) {
  int count = b.count;
  if (KR_Kit().ZIVeravGetMaintianData(serverId, function, b.rows, count, b.held) != 0) return;
  b.count = count;
  if (b.held < count * rowSize) b.held = count * rowSize;
}

DWORD WINAPI FeedWorkerProc(LPVOID) {
  FeedWorker& w = Worker();
  for (;;) {
    if (InterlockedCompareExchange(&w.stop, 0, 0)) break;
    // Only the stop flag ends the worker: a wake left over from an earlier stop must not end a new one.
    WaitForSingleObject(w.wake, kFeedMs);
    if (InterlockedCompareExchange(&w.stop, 0, 0)) break;
    KR_FeedPass();
  }
  return 0;
}

}  // namespace

int KR_RegisterTradeAccount(const CKRZIVeravServerAccountInfo& account) {
  KR_LegBookState& st = KR_LegBook();
  CKRCriticalLock f(st.feed);
  const __int64 id = static_cast<__int64>(account.nServerId);
  if (st.registry.count(id)) return 0;
  KR_ArbAccount copy = KR_ArbAccountOf(account);
  const std::string text = copy.HolderText();
  st.registry.emplace(id, std::move(copy));
  Rebind(account, text);
  return 0;
}

int KR_SyncTradeAccounts() {
  CKRZIVeravServerAccountInfo* list = nullptr;
  int count = 0;
  if (KR_Kit().ZIVeravGetServerAccoutInfo(list, count, 0) == -1) return 0;
  for (int i = 0; list && i < count; ++i) KR_RegisterTradeAccount(list[i]);
  KR_KitFreeTradeAccounts(list, count);
  return 0;
}

int KR_RefreshTradeAccounts() {
  KR_LegBookState& st = KR_LegBook();
  CKRCriticalLock f(st.feed);
  int dropped = 0;
  for (auto it = st.registry.begin(); it != st.registry.end();) {
    const int id = static_cast<int>(it->first);
    if (!KrHeldServerStale(id, KR_Kit().ZIVeravGetServerState, it->second.LoginCount() > 0)) {
      ++it;
      continue;
    }
    it = st.registry.erase(it);
    ++dropped;
  }
  // Whether or not one ended: a server made since (a new login after the held one ended at an earlier pass) is
  // registered now.
  KR_SyncTradeAccounts();
  return dropped;
}

void KR_ClearAccountRegistry() {
  CKRCriticalLock f(KR_LegBook().feed);
  KR_LegBook().registry.clear();
}

void KR_FeedPass() {
  KR_LegBookState& st = KR_LegBook();
  FeedWorker& w = Worker();
  CKRCriticalLock f(st.feed);
  KR_RefreshTradeAccounts();
  for (const auto& e : st.registry) {
    const KR_ArbAccount& a = e.second;
    if (e.first <= 0 || a.type != KR_ARB_ACC_OPTION) continue;
    char text[17] = {};
    const std::string login = a.LoginText();
    std::memcpy(text, login.data(), login.size());
    const int id = static_cast<int>(e.first);
    Fetch(id, 140306, sizeof(CKROptionAnsFun0306), w.fills);
    Fetch(id, 140303, sizeof(CKROptionAnsFun0303), w.orders);
    Fetch(id, 140304, sizeof(CKROptionAnsFun0304), w.cancellables);
    OnSetTradeCombData(reinterpret_cast<CKROptionAnsFun0306*>(w.fills.rows), w.fills.count);
    OnSetTradeCombData(reinterpret_cast<CKROptionAnsFun0303*>(w.orders.rows), w.orders.count);
    OnSetTradeCombData(reinterpret_cast<CKROptionAnsFun0304*>(w.cancellables.rows), w.cancellables.count, text);
  }
}

void KR_StartFeedWorker() {
  FeedWorker& w = Worker();
  CKRCriticalLock g(w.start);
  if (w.thread) return;
  InterlockedExchange(&w.stop, 0);
  if (!w.wake) w.wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ResetEvent(w.wake);
  w.thread = CreateThread(nullptr, 0, FeedWorkerProc, nullptr, CREATE_SUSPENDED, nullptr);
  if (w.thread) ResumeThread(w.thread);
}

bool KR_StopFeedWorker(DWORD timeoutMs) {
  FeedWorker& w = Worker();
  CKRCriticalLock g(w.start);
  if (!w.thread) return true;
  InterlockedExchange(&w.stop, 1);
  SetEvent(w.wake);
  if (WaitForSingleObject(w.thread, timeoutMs) != WAIT_OBJECT_0) return false;
  CloseHandle(w.thread);
  w.thread = nullptr;
  {
    CKRCriticalLock f(KR_LegBook().feed);
    for (FeedBuffer* b : {&w.fills, &w.orders, &w.cancellables}) {
      delete[] b->rows;
      *b = FeedBuffer();
    }
  }
  return true;
}

bool KR_FeedWorkerRunning() {
  FeedWorker& w = Worker();
  CKRCriticalLock g(w.start);
  return w.thread != nullptr;
}
