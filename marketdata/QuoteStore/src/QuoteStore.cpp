// QuoteStore's exports, the server registry, the answer road with its routing, the shared words and the
// library's application object.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrAfx.h"
#include "KrQuoteCore.h"
#include "KrQuoteStoreTest.h"
#include "KrWindowHub.h"
#include "QuoteStoreInternal.h"
#include "PriceFamily.h"
#include "ToolBox.h"

namespace {

// A window answer not fetched in full this long after its message is dropped.
const uint64_t kStoredMaxAgeMs = 300000;

// The registry maps handles to servers, and mx guards both the map and the counter. The counter
// only grows, so a handle is not given out twice in the life of the process. The map's key order
// is what makes begin() the lowest handle and QS_AllServers ascending.
struct Registry {
  std::mutex mx;
  std::map<int, KR_ServerRef> servers;
  int counter = 0;
};

Registry& Reg() {
  static Registry* r = new Registry();  // kept for the life of the process: never torn down under the loader lock
  return *r;
}

struct Globals {
  KR_QuoteWords words;
  CKR_CodeTableHolder tables[3];
  std::atomic<KR_UpdateMarketHook> updateHook{nullptr};
  std::mutex textMx;
  char localAddress[16] = {};
  bool addressLooked = false;
  char dataFolder[MAX_PATH] = "";  // empty: the hub's data folder
};

Globals& G() {
  static Globals* g = new Globals();
  return *g;
}

void DeliverOwn(KR_struAnsPack* pack);

// The road is built on the first call by a lambda that the static's initialisation runs once, even
// when several threads arrive together. It starts from the market policy and replaces only the
// hooks and the age limit set below.
CKR_AnsRoad& Road() {
  static CKR_AnsRoad* road = [] {
    KR_AnsRoadPolicy p = KR_MarketRoadPolicy();
    p.deliverOwn = &DeliverOwn;
    p.post = [](KR_AnsWnd wnd, int msg, const __KR_AnsHead_Normal* head) { return QS_PostHead(wnd, msg, head); };
    p.windowAlive = [](KR_AnsWnd wnd) { return IsWindow(wnd) != FALSE; };
    p.nowMs = [] { return QS_Now(); };
    p.storedMaxAgeMs = kStoredMaxAgeMs;
    return new CKR_AnsRoad(p);  // its threads are stopped by the exit path; the object stays
  }();
  return *road;
}

// Answers of the layer's own requests go to the server that sent them (its handle is the message);
// unsolicited market notices 3002 and 3003 to the first server when their sender is not known.
void DeliverOwn(KR_struAnsPack* pack) {
  // Works because a maintainer's request carries its owner's handle as the answer message, so nMsg
  // leads straight back to the server.
  KR_ServerRef server = QS_FindServer(pack->nMsg);
  if (!server && pack->pHead && (pack->pHead->nFunNo == 3002 || pack->pHead->nFunNo == 3003)) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mx);
    if (!r.servers.empty()) server = r.servers.begin()->second;
  }
  // Called after the registry lock is released. The shared reference keeps the server alive should
  // KR_RADorivuEndServer erase it meanwhile.
  if (server) server->OnMaintainAnswer(pack);
}

// Looks the address up at most once per process and caches it. A failed lookup leaves the text
// empty and is not tried again.
void FindLocalAddress() {
  Globals& g = G();
  {
    std::lock_guard<std::mutex> lock(g.textMx);
    if (g.addressLooked || g.localAddress[0]) return;
    // Set before the slow lookup and not after it, so a second caller does not start another. That
    // caller returns at once and may still read an empty address.
    g.addressLooked = true;
  }
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return;
  char host[256] = {};
  char text[16] = {};
  if (gethostname(host, sizeof host) == 0) {
    addrinfo hints = {};
    // Restricting the lookup to IPv4 is what allows the cast to sockaddr_in below and the 16-byte
    // text buffer.
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &res) == 0 && res) {
      if (res->ai_addrlen >= sizeof(sockaddr_in)) {
        const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
      }
      freeaddrinfo(res);
    }
  }
  WSACleanup();
  std::lock_guard<std::mutex> lock(g.textMx);
  // Checked again because the lock was free during the lookup: an address set by
  // KR_QuoteStoreTest_SetLocalAddress in that time is kept.
  if (!g.localAddress[0]) std::snprintf(g.localAddress, sizeof g.localAddress, "%s", text);
}

// Stops the road's threads, runs every server's exit step and ends every server. true when every
// dispatch thread ended in time.
bool LayerExit() {
  // The road stops first, so that its threads are not still delivering answers while the servers
  // are taken down. If the wait of 5000 ms runs out, the exit goes on and only the result tells of
  // it.
  const bool joined = Road().Stop(5000);
  QS_StopPacer();
  std::map<int, KR_ServerRef> all;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mx);
    // Swapping empties the registry in one step under the lock. From here lookups by handle find
    // nothing, the slow exit steps run without the lock, and a second LayerExit has no servers
    // left to end twice.
    all.swap(r.servers);
  }
  // Two passes: every server has run its exit step before the first one is ended.
  for (auto& e : all) e.second->OnBeforeExit();
  for (auto& e : all) e.second->End();
  all.clear();
  QS_EndSpeedTester();
  // No market is logged in any more; the counters keep growing across starts.
  KR_QuoteWords& w = G().words;
  w.StockLoginDone = 0;
  w.FutureLoginDone = 0;
  w.OptionLoginDone = 0;
  QS_ResetCodeTables();
  return joined;
}

class CQuoteStoreApp : public CWinApp {
public:
  // Runs deferred, never under the loader lock.
  BOOL InitInstance() override {
    CKR_CrashDumper::Init();
    CWinApp::InitInstance();
    QS_ResetCodeTables();
    // Fills the cached address early, so that a later QS_LocalAddress normally has no name lookup
    // to wait for.
    FindLocalAddress();
    return TRUE;
  }
  int ExitInstance() override {
    LayerExit();
    return CWinApp::ExitInstance();
  }
};

CQuoteStoreApp theApp;

bool ValidType(int type) {
  return type == KRRADORIVU_STOCK || type == KRRADORIVU_FUTURE || type == KRRADORIVU_OPTION;
}

// KR_RADorivuCreateServer uses the result without a null check and relies on ValidType having
// refused other types first. A new market type has to be added to both functions.
KR_ServerRef NewTyped(int type, int handle) {
  switch (type) {
    case KRRADORIVU_STOCK: return std::make_shared<CMarketServeStock>(handle);
    case KRRADORIVU_FUTURE: return std::make_shared<CMarketServeFuture>(handle);
    case KRRADORIVU_OPTION: return std::make_shared<CMarketServeOption>(handle);
    default: return nullptr;
  }
}

void Unregister(int handle) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mx);
  r.servers.erase(handle);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared words and helpers
// ---------------------------------------------------------------------------------------------
KR_QuoteWords& QS_Words() { return G().words; }

// The caller gets a reference of its own, so a table it is reading stays valid when a newer one is
// published. An index outside 0 to 2 gives null, the same as callers must expect before a table
// exists.
std::shared_ptr<const CKR_CodeTable> QS_CodeTable(int which) {
  if (which < 0 || which > 2) return nullptr;
  return G().tables[which].Get();
}

void QS_PublishCodeTable(int which, std::shared_ptr<const CKR_CodeTable> table) {
  if (which < 0 || which > 2) return;
  G().tables[which].Publish(std::move(table));
}

void QS_ResetCodeTables() {
  for (CKR_CodeTableHolder& t : G().tables) t.Reset();
}

// Walks a copy of the registry, so no registry lock is held while each server takes its own locks.
void QS_TakeEarlyRequests(int which) {
  for (KR_ServerRef& s : QS_AllServers()) s->TakeEarlyRequests(which);
}

void QS_UpdateMarket(int kind) {
  KR_OnUpdateMarket(kind);
  // The hook is loaded once into a local, so clearing it from another thread cannot turn it null
  // between the test and the call.
  if (KR_UpdateMarketHook hook = G().updateHook.load()) hook(kind);
}

uint64_t QS_Now() { return KRComBaseTool_GetTickMs(); }

void QS_LocalAddress(char out[16]) {
  // Must come before the lock below: FindLocalAddress takes the same textMx, which is not
  // recursive.
  FindLocalAddress();
  std::lock_guard<std::mutex> lock(G().textMx);
  std::memcpy(out, G().localAddress, 16);
  out[15] = 0;
}

void QS_DataFolder(char* out, int size) {
  if (!out || size <= 0) return;
  {
    std::lock_guard<std::mutex> lock(G().textMx);
    // With no folder set this writes an empty string, so out is terminated even if the hub then
    // has no folder to give. A longer path is cut to size - 1 characters.
    std::snprintf(out, size_t(size), "%s", G().dataFolder);
  }
  if (out[0]) return;
  // The hub's data folder (<program folder>\Data), unless a test set one.
  CString folder;
  if (KR_OnGetDataFilePath(folder) == 0) std::snprintf(out, size_t(size), "%s", static_cast<LPCSTR>(folder));
}

bool QS_PostHead(HWND wnd, int msg, const __KR_AnsHead_Normal* head) {
  return KR_PostAnsHead(wnd, UINT(msg), head) != FALSE;
}

// Returns a shared reference, or null for an unknown handle. The caller may use the server without
// the registry lock, but it can be ended by another thread in the meantime.
KR_ServerRef QS_FindServer(int handle) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mx);
  auto it = r.servers.find(handle);
  return it == r.servers.end() ? nullptr : it->second;
}

// Hands out a copy so that callers can call into the servers with the registry unlocked. A server
// in the copy may already have been removed from the registry.
std::vector<KR_ServerRef> QS_AllServers() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mx);
  std::vector<KR_ServerRef> all;
  for (auto& e : r.servers) all.push_back(e.second);
  return all;
}

int OnMarketAnswerReceived(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1, char* r2, char* r3,
                           char* r4) {
  // The array is indexed by item group. Five initialisers need KR_MAX_ITEM_GROUPS to be at least
  // five, or this does not compile.
  char* rows[KR_MAX_ITEM_GROUPS] = {r0, r1, r2, r3, r4};
  return Road().Receive(wnd, msg, head, rows);
}

int OnMarketLinkStatus(CKR_ReqDataApi* api, int newState, int oldState) {
  if (!api) return -1;
  int result = 0;
  // Every server is told of the change, whichever transport it came from. A -1 from one is
  // remembered but does not stop the walk.
  for (KR_ServerRef& s : QS_AllServers())
    if (s->OnLinkStatus(api, newState, oldState) == -1) result = -1;
  return result;
}

// For a valid group the caller's old rows are released with delete[], so rows must be null or come
// from new[]. A group out of range is refused before that: the old rows and their count stay as
// they were, and count is cleared only when rows is null.
int FetchStoredAnswer(const __KR_AnsHead_Normal* head, int group, char*& rows, int& count) {
  if (group < 0 || group >= KR_MAX_ITEM_GROUPS) {
    if (!rows) count = 0;
    return -1;
  }
  delete[] rows;
  rows = nullptr;
  count = 0;
  const int r = Road().Fetch(head, group, rows, count, 0);
  if (!rows) count = 0;
  return r;
}

// ---------------------------------------------------------------------------------------------
// Exports
// ---------------------------------------------------------------------------------------------
int KR_RADorivuCreateServer(KRRADORIVU_TYPE type, CKRRADorivuServerInfo* list, int count, int preferred) {
  if (!list || count <= 0 || !ValidType(type)) return -1;
  std::vector<CKRRADorivuServerInfo> data, balancers;
  for (int i = 0; i < count; ++i) {
    // Sorts the entries by kind. One balancer entry is enough to choose the balancer path, where
    // entries of other kinds are left out; without a balancer the whole list is passed on
    // unfiltered.
    if (list[i].nKind == KR_SERVERENTRY_DATA) data.push_back(list[i]);
    else if (list[i].nKind == KR_SERVERENTRY_BALANCER) balancers.push_back(list[i]);
  }
  // Started before a transport is opened, since answers may come in as soon as a server is
  // connected.
  Road().Start();
  Registry& r = Reg();
  if (!balancers.empty()) {
    // The companion asks the balancer; the typed server keeps its data servers and waits to be told.
    int handle;
    std::shared_ptr<CMarketServeBalance> companion;
    KR_ServerRef server;
    {
      std::lock_guard<std::mutex> lock(r.mx);
      // The number is taken under the lock, but the objects are registered later. The first create
      // gives the typed server handle 1 and its companion 1 + 20000 = 20001.
      handle = ++r.counter;
    }
    // Built outside the registry lock: a server's construction takes the transport's object lock, which
    // a link-status callback holds while it walks the registry.
    companion = std::make_shared<CMarketServeBalance>(handle + kCompanionBase);
    {
      std::lock_guard<std::mutex> lock(r.mx);
      // Registered before it connects, because link changes and answers reach a server only
      // through the registry.
      r.servers[handle + kCompanionBase] = companion;
    }
    companion->OnConnectServer(type, balancers.data(), int(balancers.size()), 1);
    server = NewTyped(type, handle);
    {
      std::lock_guard<std::mutex> lock(r.mx);
      r.servers[handle] = server;
    }
    // The last argument 1 makes the typed server keep the list and not connect yet. A site list of
    // balancers alone gives it a null list with count 0.
    if (server->OnConnectServer(type, data.empty() ? nullptr : data.data(), int(data.size()), 1) == -1) return -1;
    return handle;
  }
  // Moves the preferred entry to the front in the caller's own array, so the caller sees the new
  // order. With entries A, B, C and preferred 2 the list becomes C, B, A; 0, a negative value or
  // one past the end changes nothing.
  if (preferred > 0 && preferred < count) std::swap(list[0], list[preferred]);
  KR_ServerRef server;
  int handle;
  {
    std::lock_guard<std::mutex> lock(r.mx);
    handle = ++r.counter;
  }
  server = NewTyped(type, handle);  // outside the registry lock, as above
  {
    std::lock_guard<std::mutex> lock(r.mx);
    // As with the companion, registered before connecting so that DeliverOwn and
    // OnMarketLinkStatus can find it during the connect.
    r.servers[handle] = server;
  }
  if (server->OnConnectServer(type, list, count, 0) == -1) {
    // An unreachable server does not keep running.
    Unregister(handle);
    server->End();
    return -1;
  }
  return handle;
}

int KR_RADorivuGetLinkServer(int handle, CKRRADorivuServerInfo& entry) {
  KR_ServerRef s = QS_FindServer(handle);
  if (!s) return -1;
  entry = s->CurrentServer();
  return 0;
}

// The state comes back both in the argument and as the result. For an unknown handle the result is
// -1 and the argument is left untouched.
int KR_RADorivuGetServerState(int handle, int& state) {
  KR_ServerRef s = QS_FindServer(handle);
  if (!s) return -1;
  state = s->LinkState();
  return state;
}

// Handle 0 asks for all typed servers, another value for one. The array comes from new[] and
// belongs to the caller; what entries pointed to before is overwritten without being freed. An
// unknown handle returns -1 but still hands out one zeroed entry to release.
int KR_RADorivuGetServerAccoutInfo(CKRRADorivuServerAccountInfo*& entries, int& count, int handle) {
  if (handle == 0) {
    std::vector<KR_ServerRef> all = QS_AllServers();
    count = int(all.size());
    // At least one element is allocated, so the caller gets an array even when no server is
    // registered. The trailing () zeroes the entries.
    entries = new CKRRADorivuServerAccountInfo[size_t(std::max(count, 1))]();
    int next = 0;
    for (KR_ServerRef& s : all) {
      // Balancer companions are internal and are skipped. The index moves only for typed servers,
      // which keeps the filled entries together at the front.
      if (s->Handle() > kCompanionBase) continue;
      entries[next].nHandle = s->Handle();
      s->FillAccountInfo(entries, next);
      ++next;
    }
    return 0;
  }
  count = 1;
  entries = new CKRRADorivuServerAccountInfo[1]();
  KR_ServerRef s = QS_FindServer(handle);
  if (!s) return -1;
  entries[0].nHandle = handle;
  s->FillAccountInfo(entries, 0);
  return 0;
}

int KR_RADorivuSendReqData(int handle, char* head, char* body, char* a4, char* a5, char* a6, char* a7) {
  KR_ServerRef s = QS_FindServer(handle);
  if (!s || !head) return -1;
  // The server's maintainers are offered the request first. A 0 means it was taken there, and
  // nothing goes through the transport from here.
  if (s->OfferRequest(head, body, a4, a5, a6, a7) == 0) return 0;
  // The head arrives as plain characters, so it is copied into a properly typed local. The buffer
  // must hold a whole __KR_ReqHead_Normal, both for reading and for the copy back.
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  const int64_t id = s->Send(&h, body, h.nItemCount[0]);
  std::memcpy(head, &h, sizeof h);  // the transport stamped the pack id
  // Only a positive pack id counts as sent. The head has been written back by now in either case.
  if (id <= 0) return -1;
  return int(id);
}

int KR_RADorivuGetAnsData(int handle, char* head, int group, char*& rows, int& count) {
  if (!head) {
    if (!rows) count = 0;
    return -1;
  }
  KR_ServerRef s = QS_FindServer(handle);
  int result = -1;
  if (s)
    result = s->FetchAnswer(head, group, rows, count);
  else if (!rows)
    count = 0;
  // A speed-test result is the tester's, whatever the handle: the caller goes by the row count.
  if (KR_ReadInt32At(head, 8) == 31012) QS_SpeedFetch(head, rows, count);
  // Speaks for the server's fetch alone: with an unknown handle a speed-test row may be delivered
  // while this is still -1.
  return result;
}

int KR_RADorivuGetMaintianData(int handle, int kind, char*& rows, int& count, int bufferBytes, char* codes,
                               int codeCount, KR_ENUM_TICKDATA tick) {
  KR_ServerRef s = QS_FindServer(handle);
  if (!s) return -1;
  CKR_MarketMaintian* m = s->Maintainer(kind);
  if (!m) return -1;
  return m->GetMaintainData(kind, rows, count, tick, bufferBytes, codes, codeCount);
}

// The result is 0 in every case, also for an unknown handle or a server without the 1031
// maintainer. Then info and basket are not touched, so the caller should set them beforehand.
int KR_RADorivuETFInfo(int handle, char* code, char*& info, char*& basket, int last) {
  KR_ServerRef s = QS_FindServer(handle);
  if (!s) return 0;
  CKR_MarketMaintian* m = s->Maintainer(1031);
  if (m) m->GetETFInfo(1031, info, basket, last, code);
  return 0;
}

int KR_RADorivuEndServer(int handle) {
  KR_ServerRef s;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mx);
    auto it = r.servers.find(handle);
    if (it == r.servers.end()) return -1;
    // Lookup and removal happen under one lock, so of two calls for the same handle only one
    // reaches End and the other gets -1.
    s = it->second;
    r.servers.erase(it);
  }
  // Runs without the registry lock: End waits for the worker thread, and a worker looking up a
  // server at that moment would need the lock.
  s->End();
  return 0;  // the object goes with its last user (a dispatch thread may still hold it)
}

int KR_RADorivuSpeedServer(CKRRADorivuServerInfo* list, int count, char* head) {
  QS_SpeedTest(list, count, head);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Test seams
// ---------------------------------------------------------------------------------------------
void KR_QuoteStoreTest_SetLocalAddress(const char* text) {
  std::lock_guard<std::mutex> lock(G().textMx);
  std::snprintf(G().localAddress, sizeof G().localAddress, "%s", text ? text : "");
  // Marks the address as looked up even when the text is empty, so a test can fix an unknown
  // address without FindLocalAddress replacing it.
  G().addressLooked = true;
}

void KR_QuoteStoreTest_GetLocalAddress(char* buf, int size) {
  if (!buf || size <= 0) return;
  char text[16];
  QS_LocalAddress(text);
  std::snprintf(buf, size_t(size), "%s", text);
}

// Null or an empty text clears the override, and QS_DataFolder goes back to the hub's folder.
void KR_QuoteStoreTest_SetDataFolder(const char* folder) {
  std::lock_guard<std::mutex> lock(G().textMx);
  std::snprintf(G().dataFolder, sizeof G().dataFolder, "%s", folder ? folder : "");
}

void KR_QuoteStoreTest_GetDataFolder(char* buf, int size) { QS_DataFolder(buf, size); }

// The words are read one after another, so the view is not a single moment's picture while servers
// are running.
void KR_QuoteStoreTest_GetWords(KR_QuoteWordsView* out) {
  if (!out) return;
  KR_QuoteWords& w = QS_Words();
  out->stockLoginDone = w.StockLoginDone;
  out->stockLoginCount = w.StockLoginCount;
  out->stockGeneration = w.StockGeneration;
  out->futureLoginDone = w.FutureLoginDone;
  out->futureGeneration = w.FutureGeneration;
  out->optionLoginDone = w.OptionLoginDone;
  out->optionMarketUpdateCount = w.OptionMarketUpdateCount;
  out->stockResetCount = w.StockMarketResetCount;
  out->futureResetCount = w.FutureMarketResetCount;
  out->optionResetCount = w.OptionMarketResetCount;
}

void KR_QuoteStoreTest_ResetWords() {
  KR_QuoteWords& w = QS_Words();
  // Goes through pointers because atomics cannot be copied into the list. A word added to
  // KR_QuoteWords must be added here too, or it keeps its value between tests.
  for (std::atomic<int>* word : {&w.StockLoginDone, &w.StockLoginCount, &w.StockGeneration, &w.FutureLoginDone,
                                 &w.FutureGeneration, &w.OptionLoginDone, &w.OptionMarketUpdateCount,
                                 &w.StockMarketResetCount, &w.FutureMarketResetCount, &w.OptionMarketResetCount})
    *word = 0;
}

int KR_QuoteStoreTest_UpdateCount(int handle) {
  KR_ServerRef s = QS_FindServer(handle);
  return s ? s->UpdateCount() : -1;
}

BOOL KR_QuoteStoreTest_HoldPolls(int handle, int on) {
  KR_ServerRef s = QS_FindServer(handle);
  if (!s) return FALSE;
  s->HoldPolls(on != 0);
  return TRUE;
}

int KR_QuoteStoreTest_LinkStatus(int handle, int newState, int oldState) {
  KR_ServerRef s = QS_FindServer(handle);
  if (!s || !s->Api()) return -1;
  // Takes the same route as a real transport callback, so all registered servers see the change
  // and not just this one.
  return OnMarketLinkStatus(s->Api(), newState, oldState);
}

BOOL KR_QuoteStoreTest_WaitPasses(int handle, int n, int ms) {
  KR_ServerRef s = QS_FindServer(handle);
  return s && s->WaitPasses(n, ms) ? TRUE : FALSE;
}

int KR_QuoteStoreTest_StoredCount() { return Road().StoredCount(); }

void KR_QuoteStoreTest_SetStoredMaxAge(unsigned ms) { Road().SetStoredMaxAge(ms); }

int KR_QuoteStoreTest_PurgeStored() { return Road().PurgeStored(); }

int KR_QuoteStoreTest_OnAnswer(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1, char* r2, char* r3,
                               char* r4) {
  // Lets a test feed in answers without creating a server first.
  Road().Start();
  return OnMarketAnswerReceived(wnd, msg, head, r0, r1, r2, r3, r4);
}

int KR_QuoteStoreTest_FetchStored(const __KR_AnsHead_Normal* head, int group, char*& rows, int& count) {
  return FetchStoredAnswer(head, group, rows, count);
}

BOOL KR_QuoteStoreTest_Exit() { return LayerExit() ? TRUE : FALSE; }

void KR_QuoteStoreTest_SetUpdateMarketHook(KR_UpdateMarketHook hook) { G().updateHook = hook; }

int KR_QuoteStoreTest_PollInterval(int handle, int kind) {
  KR_ServerRef s = QS_FindServer(handle);
  CKR_MarketMaintian* m = s ? s->Maintainer(kind) : nullptr;
  return m ? m->PollInterval() : -1;
}

// A hit returns the table's row count, not the row's index: a code found at index 3 of 5000 rows
// gives 5000. The contract number is read from the first bytes of the row; -1 means no table or no
// such code.
int KR_QuoteStoreTest_FindCode(int which, const char* securityCode, int* contractNo) {
  std::shared_ptr<const CKR_CodeTable> t = QS_CodeTable(which);
  if (!t) return -1;
  const int i = t->FindSecurityCode(securityCode);
  if (i >= 0 && contractNo) std::memcpy(contractNo, t->Row(i), sizeof(int));
  return i < 0 ? -1 : t->Count();
}

BOOL KR_QuoteStoreTest_CodeRow(int which, int contractNo, char* row) {
  std::shared_ptr<const CKR_CodeTable> t = QS_CodeTable(which);
  const int i = t && row ? t->FindNumber(contractNo) : -1;
  if (i < 0) return FALSE;
  std::memcpy(row, t->Row(i), sizeof(KRMD_struSecurityCode));
  return TRUE;
}

int KR_QuoteStoreTest_PendingCount(int handle, int kind) {
  KR_ServerRef s = QS_FindServer(handle);
  CKR_MarketMaintian* m = s ? s->Maintainer(kind) : nullptr;
  return m ? m->PendingCount() : -1;
}

BOOL KR_QuoteStoreTest_BalanceState(int handle, KR_QuoteBalanceView* out) {
  // Takes the companion's handle, for example 20001 for typed server 1. The cast gives null for a
  // typed server, and the result is then FALSE.
  std::shared_ptr<CMarketServeBalance> c = std::dynamic_pointer_cast<CMarketServeBalance>(QS_FindServer(handle));
  if (!c || !out) return FALSE;
  const CMarketServeBalance::State s = c->Snapshot();
  *out = KR_QuoteBalanceView{s.rows, s.failures, s.pending, s.asking};
  return TRUE;
}

namespace {
// A book of the tests' own, apart from those the maintainers keep, so its subscriptions do not
// show up in a running server.
CKR_SubscriptionBook& TestBook() {
  static CKR_SubscriptionBook* book = new CKR_SubscriptionBook();
  return *book;
}
// Starts at 10000 like a maintainer's own subscription counter. Subscribe takes it by reference,
// so numbering carries on from one test call to the next.
int64_t g_testBookCounter = 10000;
}  // namespace

int KR_QuoteStoreTest_BookSubscribe(HWND wnd, char tag, int funNo, const int* numbers, int n) {
  return int(TestBook().Subscribe(wnd, tag, QS_NoticeHead(funNo, tag, 0), numbers, n, g_testBookCounter));
}

int KR_QuoteStoreTest_BookUnsubscribe(HWND wnd, char tag) { return TestBook().Unsubscribe(wnd, tag); }

int KR_QuoteStoreTest_BookWatchCount(int number) { return TestBook().WatchCount(number); }

int KR_QuoteStoreTest_BookNotify(HWND wnd) { return TestBook().NotifyWindows(wnd); }

int KR_QuoteStoreTest_BookSweep() { return TestBook().SweepDeadWindows(); }

long long KR_QuoteStoreTest_RankingPending(int handle, int tag) {
  KR_ServerRef s = QS_FindServer(handle);
  // The cast yields null when the server has no 1303 maintainer or it is of another class; like an
  // unknown handle, that gives -1.
  CMaintianOptionRanking* m = s ? dynamic_cast<CMaintianOptionRanking*>(s->Maintainer(1303)) : nullptr;
  return m ? m->PendingOf(tag) : -1;
}
