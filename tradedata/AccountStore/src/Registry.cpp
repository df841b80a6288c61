// The server registry behind the exported ids, the exports themselves and the link-status walk.
//
// Lookups take a counted reference under the registry lock and call the server after releasing it;
// no transport is connected, sent on or destroyed under the registry lock, because the transport calls
// the link-status walk holding its own object lock.
#include "KrAfx.h"

#include <algorithm>
#include <cstring>

#include "AccountStoreCore.h"
#include "AccountStoreState.h"
#include "KrReqDataApi.h"
#include "LogSink.h"

KR_AccountState& KR_Account() {
  static KR_AccountState* s = new KR_AccountState();  // lives as long as the process: threads may outlast users
  return *s;
}

KR_AccountState::KR_AccountState() {
  InitializeCriticalSection(&csRegistry);
  InitializeCriticalSection(&csAuto);
}

int KR_KindIndex(int kind) {
  switch (kind) {
    case KRZIVERAV_STOCK: return 0;
    case KRZIVERAV_CREDIT: return 1;
    case KRZIVERAV_FUTURE: return 2;
    case KRZIVERAV_OPTION: return 3;
    default: return -1;
  }
}

namespace {

KR_ServeRef MakeServer(int kind, int id) {
  switch (kind) {
    case KRZIVERAV_STOCK: return std::make_shared<CTradeServeStock>(id);
    case KRZIVERAV_CREDIT: return std::make_shared<CTradeServeCredit>(id);
    case KRZIVERAV_OPTION: return std::make_shared<CTradeServeOption>(id);
    default: return nullptr;
  }
}

// Removes a server from the registry; the caller stops it and drops the reference outside the lock.
KR_ServeRef Unregister(int id) {
  KR_AccountState& s = KR_Account();
  CKRCriticalLock lock(s.csRegistry);
  auto it = s.servers.find(id);
  if (it == s.servers.end()) return nullptr;
  KR_ServeRef ref = it->second;
  s.servers.erase(it);
  return ref;
}

const int kWorkerJoinMs = 5000;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Registry calls of the layer
// ---------------------------------------------------------------------------------------------
KR_ServeRef KR_FindServer(int id) {
  KR_AccountState& s = KR_Account();
  CKRCriticalLock lock(s.csRegistry);
  auto it = s.servers.find(id);
  return it == s.servers.end() ? nullptr : it->second;
}

std::vector<KR_ServeRef> KR_AllServers() {
  KR_AccountState& s = KR_Account();
  std::vector<KR_ServeRef> v;
  CKRCriticalLock lock(s.csRegistry);
  v.reserve(s.servers.size());
  for (auto& e : s.servers) v.push_back(e.second);
  return v;
}

bool KR_RegisterServer(int id, KR_ServeRef server) {
  if (!server) return false;
  KR_AccountState& s = KR_Account();
  CKRCriticalLock lock(s.csRegistry);
  return s.servers.emplace(id, std::move(server)).second;
}

int KR_NextServerId() {
  KR_AccountState& s = KR_Account();
  CKRCriticalLock lock(s.csRegistry);
  return ++s.counter;
}

void KR_StopAllServers(int timeoutMs) {
  for (KR_ServeRef& r : KR_AllServers()) r->StopWorker(timeoutMs);
}

void KR_ResetAccountStore() {
  KR_AccountState& s = KR_Account();
  std::map<int, KR_ServeRef> old;
  {
    CKRCriticalLock lock(s.csRegistry);
    old.swap(s.servers);
    s.counter = 0;
    for (auto& l : s.kindServers) l.clear();
  }
  {
    CKRCriticalLock lock(s.csAuto);
    for (auto& l : s.autoFuns) l.clear();
  }
  for (auto& e : old) e.second->StopWorker(kWorkerJoinMs);
  KR_FlushLinkJobs(5000);
  old.clear();
}

int KR_GetSelfCalcSwitch(int kind) {
  KR_AccountState& s = KR_Account();
  switch (kind) {
    case KRZIVERAV_STOCK:
    case KRZIVERAV_CREDIT: return s.selfCalcStock;
    case KRZIVERAV_FUTURE: return s.selfCalcFuture;
    case KRZIVERAV_OPTION: return s.selfCalcOption;
    default: return 0;
  }
}

void KR_SetSelfCalcSwitch(int kind, int value) {
  KR_AccountState& s = KR_Account();
  switch (kind) {
    case KRZIVERAV_STOCK:
    case KRZIVERAV_CREDIT: s.selfCalcStock = value; break;
    case KRZIVERAV_FUTURE: s.selfCalcFuture = value; break;
    case KRZIVERAV_OPTION: s.selfCalcOption = value; break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// The link-status walk
// ---------------------------------------------------------------------------------------------
int KR_AccountStoreLinkStatus(const void* transport, int newState, int oldState) {
  if (!transport) return -1;
  KR_AccountState& s = KR_Account();
  int result = 0;
  // Held for the whole walk: no server leaves the registry while it is asked. The servers decide
  // here and leave every connect to the link thread.
  CKRCriticalLock lock(s.csRegistry);
  for (auto& e : s.servers)
    if (e.second->OnLinkStatus(transport, newState, oldState) == -1) result = -1;
  return result;
}

int OnTradeLinkStatus(CKR_ReqDataApi* api, int newState, int oldState) {
  return KR_AccountStoreLinkStatus(api, newState, oldState);
}

// ---------------------------------------------------------------------------------------------
// Exports
// ---------------------------------------------------------------------------------------------
extern "C" int KR_ZIVeravCreateServer(int kind, CKRZIVeravServerInfo* list, int count, int preferred) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!list || count <= 0) return -1;
  KR_StartTradeAnsDispatch();
  KR_AccountState& s = KR_Account();

  std::vector<CKRZIVeravServerInfo> balance;
  for (int i = 0; i < count; ++i)
    if (list[i].nRole == 1) balance.push_back(list[i]);

  const int id = KR_NextServerId();
  int result = -1;
  if (!balance.empty()) {
    KR_ServeRef front = std::make_shared<CTradeServeBalance>(20000 + id);
    KR_RegisterServer(20000 + id, front);
    bool failed = front->OnConnectServer(kind, balance.data(), static_cast<int>(balance.size()), 1) == -1;
    KR_ServeRef server = MakeServer(kind, id);
    if (server) {
      KR_RegisterServer(id, server);
      result = id;
      // Only kept: the server connects when its front hands it a list.
      if (server->OnConnectServer(kind, list, count, 1) == -1) failed = true;
      CKRCriticalLock lock(s.csRegistry);
      s.kindServers[KR_KindIndex(kind)].push_back(id);
    }
    return failed ? -1 : result;
  }

  if (preferred >= 0 && preferred < count && preferred != 0) std::swap(list[0], list[preferred]);
  KR_ServeRef server = MakeServer(kind, id);
  if (!server) return -1;  // no server class: the id is used up
  KR_RegisterServer(id, server);
  result = id;
  if (server->OnConnectServer(kind, list, count, 0) == -1) result = -1;
  {
    CKRCriticalLock lock(s.csRegistry);
    s.kindServers[KR_KindIndex(kind)].push_back(id);
  }
  return result;
}

extern "C" int KR_ZIVeravEndServer(int id) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_ServeRef ref = Unregister(id);
  if (!ref) return -1;
  // The stock part of an option account lives on the option server's link: it ends with it, else it would
  // stay listed on a dead link and the account's next login would find it instead of making its own.
  KR_ServeRef companion;
  if (auto* option = dynamic_cast<CTradeServeOption*>(ref.get()))
    if (option->CompanionId() != 0) companion = Unregister(option->CompanionId());
  if (companion) companion->StopWorker(kWorkerJoinMs);
  ref->StopWorker(kWorkerJoinMs);
  companion.reset();
  ref.reset();  // the objects go with their last references, never under the registry lock
  return 0;
}

extern "C" int KR_ZIVeravGetLinkServer(int id, CKRZIVeravServerInfo& server) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_ServeRef ref = KR_FindServer(id);
  if (!ref) return -1;
  server = ref->CurrentEntry();
  return 0;
}

extern "C" int KR_ZIVeravGetServerState(int id, int& state) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_ServeRef ref = KR_FindServer(id);
  if (!ref || !ref->Link()) return -1;
  state = ref->Link()->LinkState();
  return state;
}

extern "C" int KR_ZIVeravGetServerAccoutInfo(CKRZIVeravServerAccountInfo*& out, int& count, int id) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (id == 0) {
    // Filled under the registry lock, as the link-status walk is: the caller may be the transport's reader
    // thread (an order answer handed on there), which must never end a server by holding its last reference.
    KR_AccountState& s = KR_Account();
    CKRCriticalLock lock(s.csRegistry);
    count = static_cast<int>(s.servers.size());
    // The array the caller passes is freed here, as the header states: callers hand in null or the list an
    // earlier call gave them (freeing it themselves first would free it twice), so a caller that polls the
    // list keeps one pointer and never leaks the previous array.
    delete[] out;
    out = new CKRZIVeravServerAccountInfo[s.servers.size()]();
    int i = 0;
    for (auto& e : s.servers) {
      out[i].nServerId = e.first;
      e.second->FillAccountInfo(out, i);
      ++i;
    }
    return 0;
  }
  count = 1;
  out = new CKRZIVeravServerAccountInfo[1]();  // an array the caller held is the caller's to free
  KR_ServeRef ref = KR_FindServer(id);
  if (!ref) return -1;
  out[0].nServerId = id;
  ref->FillAccountInfo(out, 0);
  return 0;
}

extern "C" int KR_ZIVeravSendReqData(int id, char* head, char* body) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_ServeRef ref = KR_FindServer(id);
  if (!ref) return -1;
  return SendTradeRequest(ref.get(), head, body);
}

extern "C" int KR_ZIVeravGetAnsData(int id, char* head, int group, char*& buf, int& count, int bufLen) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_ServeRef ref = KR_FindServer(id);
  const int result = ref ? ref->GetAnsData(head, group, buf, count, bufLen) : -1;
  // A speed result is fetched with any id and recognised by its count; the result stays the id's.
  if (head && KR_ReadInt32At(head, 8) == 41000)
    if (std::shared_ptr<CTradeServerSpeed> tester = KR_SpeedTester()) tester->GetAnsData(head, group, buf, count, bufLen);
  return result;
}

extern "C" int KR_ZIVeravGetMaintianData(int id, int funNo, char*& buf, int& count, int bufLen) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_ServeRef ref = KR_FindServer(id);
  if (!ref) return -1;
  return ref->GetMaintainData(funNo, buf, count, bufLen);
}

extern "C" int KR_ZIVeravGetMaintianRows(int id, int funNo, char*& buf, int& count, int bufLen) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_ServeRef ref = KR_FindServer(id);
  if (!ref) return -1;
  return ref->GetKeptRows(funNo, buf, count, bufLen);
}

extern "C" int KR_ZIVeravSetAutoMaintian(int kind, int* funNos, int count) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  const int k = KR_KindIndex(kind);
  if (k < 0) return -1;
  std::vector<int> work;
  if (funNos && count > 0) work.assign(funNos, funNos + count);
  if (kind == KRZIVERAV_OPTION) work.push_back(140122);  // the contract list goes with every option account

  KR_AccountState& s = KR_Account();
  std::vector<KR_ServeRef> servers;
  {
    CKRCriticalLock lock(s.csRegistry);
    for (int id : s.kindServers[k]) {
      auto it = s.servers.find(id);
      if (it != s.servers.end()) servers.push_back(it->second);
    }
  }
  int result = -1;
  for (KR_ServeRef& r : servers)
    result = r->SetAutoMaintain(work.empty() ? nullptr : work.data(), static_cast<int>(work.size()));
  CKRCriticalLock lock(s.csAuto);
  s.autoFuns[k] = work;
  return servers.empty() ? -1 : result;
}

extern "C" int KR_ZIVeravGetMaintianFunID(int kind, int*& funNos, int& count) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  const int k = KR_KindIndex(kind);
  if (k < 0) return -1;
  KR_AccountState& s = KR_Account();
  CKRCriticalLock lock(s.csAuto);
  count = static_cast<int>(s.autoFuns[k].size());
  if (count > 0) {
    funNos = new int[count];  // an array the caller held is the caller's to free
    std::copy(s.autoFuns[k].begin(), s.autoFuns[k].end(), funNos);
  }
  return 0;
}

extern "C" int KR_ZIVeravSpeedServer(CKRZIVeravServerInfo* list, int count, char* head) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!list || count <= 0 || !head) return -1;
  return KR_MakeSpeedTester()->TestServers(list, count, head) == 0 ? 0 : -1;
}

extern "C" int KR_ZIVeravGetLocalData(int funNo, char* account, char*& buf, int& count, int bufLen) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  GetLocalOrders(funNo, account, buf, count, bufLen);
  return 0;
}
