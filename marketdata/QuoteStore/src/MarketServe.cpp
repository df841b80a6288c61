// Market server objects: the base (worker thread, request offer, answer fetch, failover) and the three
// market kinds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <cstring>
#include <exception>

#include "InfoMaintainers.h"
#include "LogSink.h"
#include "OperationFile.h"
#include "QuoteStoreInternal.h"
#include "PriceFamily.h"
#include "TickMaintian.h"

namespace {

// Losses in a row after which the link moves to another server.
const int kLossesToMove = 3;
// The worker's pass and its first polls.
const DWORD kPassMs = 100;
// OnTimerTick does nothing until the object is this old, so the earliest passes of the worker poll
// no maintainer.
const uint64_t kStartDelayMs = 250;

// Compares whole entries, texts included: the same address and port with another text is another
// server.
bool SameEntry(const CKRRADorivuServerInfo& a, const CKRRADorivuServerInfo& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Stops at n, so a field filled to its last byte without a terminating zero is read correctly.
std::string Text(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

}  // namespace

CKR_RADorivuServe::CKR_RADorivuServe(int handle) : m_nHandle(handle), m_pApi(new CKR_ReqDataApi()) {
  m_pApi->KR_CltSetConnectStatusCallBackFun(&OnMarketLinkStatus);
  m_pApi->KR_CLTREQDATA_SetRecvDataCallBackFun(&OnMarketAnswerReceived);
  std::memset(&m_current, 0, sizeof m_current);
  m_created = QS_Now();
  // Unnamed: a named event would be shared with the same object of a second running program.
  m_hWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

CKR_RADorivuServe::~CKR_RADorivuServe() {
  End();
  // One maintainer can stand under several keys, such as 1101 and 1102, so the pointers are
  // reduced to one each before they are deleted.
  std::vector<CKR_MarketMaintian*> once;
  for (auto& e : m_maintainers)
    if (std::find(once.begin(), once.end(), e.second) == once.end()) once.push_back(e.second);
  m_maintainers.clear();
  for (CKR_MarketMaintian* m : once) delete m;
  if (m_hWake) CloseHandle(m_hWake);
}

// The order matters: the worker stops first, then the maintainers let go of the transport, and
// only then is it deleted. m_ended makes a second call, such as the destructor's after an explicit
// End, return at once.
void CKR_RADorivuServe::End() {
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_ended) return;
    m_ended = true;
  }
  // Set before the event, so the woken worker sees it. m_lock is not held during the wait, because
  // the worker needs it to finish a pass.
  m_stop = 1;
  if (m_hWake) SetEvent(m_hWake);
  if (m_hThread) {
    if (WaitForSingleObject(m_hThread, 5000) != WAIT_OBJECT_0)
      KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "行情服务对象%d的线程未能及时结束", m_nHandle);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (auto& e : m_maintainers) {
      e.second->Unbind();
      e.second->DropEarlyRequests("行情服务对象结束");
    }
  }
  // Nothing sends through the transport any more; the link closes with it. The link-status routine
  // compares against m_pApi under m_infoMx; the transport itself is deleted without that lock, since its
  // routines hold the transport's own lock while they wait for m_infoMx.
  CKR_ReqDataApi* api;
  {
    std::unique_lock<std::shared_timed_mutex> users(m_apiMx);  // window threads sending through it are done
    std::lock_guard<std::mutex> lock(m_infoMx);
    api = m_pApi;
    m_pApi = nullptr;
  }
  delete api;
  // Wakes callers of WaitPasses, which would otherwise sit out their full time for passes that no
  // longer come.
  std::lock_guard<std::mutex> pass(m_passMx);
  m_passCv.notify_all();
}

int CKR_RADorivuServe::StartWorker() {
  if (m_hThread) return 0;
  m_hThread = CreateThread(nullptr, 0, &CKR_RADorivuServe::ServerThreadProc, this, 0, nullptr);
  if (!m_hThread) return -1;
  SetThreadPriority(m_hThread, THREAD_PRIORITY_ABOVE_NORMAL);
  return 0;
}

DWORD WINAPI CKR_RADorivuServe::ServerThreadProc(LPVOID p) {
  CKR_RADorivuServe* self = static_cast<CKR_RADorivuServe*>(p);
  for (;;) {
    WaitForSingleObject(self->m_hWake, kPassMs);
    if (self->m_stop) break;
    // Ahead of the poll, so a login reset left by a reconnect is in place before the login
    // maintainer is asked again.
    self->RunDeferred();
    try {
      std::lock_guard<std::mutex> tick(self->m_tickMx);
      self->OnTimerTick();
    } catch (const std::exception& e) {
      KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "行情服务对象%d轮询出错: %s", self->m_nHandle, e.what());
    } catch (...) {
      KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "行情服务对象%d轮询出错", self->m_nHandle);
    }
    std::lock_guard<std::mutex> lock(self->m_passMx);
    ++self->m_passes;
    self->m_passCv.notify_all();
  }
  return 0;
}

// After HoldPolls(true) returns no poll is running and none starts until it is released. It must
// not be called from within a poll, which already holds m_tickMx.
void CKR_RADorivuServe::HoldPolls(bool on) {
  m_holdPolls = on;
  if (!on) return;
  // A poll reads the flag under m_tickMx: once that lock is had here, a poll that read it before has ended.
  std::lock_guard<std::mutex> tick(m_tickMx);
}

// Waits for n more passes to end; at a count of 10 with n 2 it waits for 12. The pass under way
// counts as the first, so n must be 2 to be sure of one that began after the call. A stop also
// ends the wait, hence the second test: true means the passes really happened.
bool CKR_RADorivuServe::WaitPasses(int n, int ms) {
  std::unique_lock<std::mutex> lock(m_passMx);
  const uint64_t want = m_passes + uint64_t(n);
  return m_passCv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_passes >= want || m_stop; }) &&
         m_passes >= want;
}

// Work the link-status routine left for this thread: a move to another server, the login reset.
void CKR_RADorivuServe::RunDeferred() {
  // Bounded, so a row of refusing servers cannot hold the worker here. A move still noted after
  // the eighth round is taken up on the next pass.
  for (int guard = 0; guard < 8; ++guard) {
    int moveTo;
    bool relogin, linkLost;
    CKRRADorivuServerInfo target;
    CKRRADorivuServerInfo given;
    int givenKind;
    {
      // Notes are copied and cleared under the lock and acted on after it: ConnectTo takes
      // m_infoMx itself, and OnLinkStatus waits for it while the transport's lock is held.
      std::lock_guard<std::mutex> lock(m_infoMx);
      givenKind = m_nGiven;
      m_nGiven = 0;
      if (givenKind == 1 && !m_balancer.empty()) given = m_balancer[0];
      else if (givenKind == 2 && !m_configured.empty()) given = m_configured[0];
      else givenKind = 0;
      // A server given from outside starts with a clean count of losses.
      if (givenKind) m_nLost = 0;
      moveTo = m_nMoveTo;
      relogin = m_relogin;
      linkLost = m_linkLost;
      m_nMoveTo = -1;
      m_relogin = false;
      m_linkLost = false;
      if (moveTo >= 0 && moveTo < int(m_configured.size())) target = m_configured[size_t(moveTo)];
      else moveTo = -1;
    }
    if (linkLost) {
      std::lock_guard<std::recursive_mutex> lock(m_lock);
      for (auto& e : m_maintainers) e.second->DropEarlyRequests("连接断开");
    }
    if (relogin) {
      std::lock_guard<std::recursive_mutex> lock(m_lock);
      ResetMarketLogin();
    }
    if (givenKind) {
      KR_AddLogInfo(KR_LOG_QUOTESTORE, 0, "行情服务对象%d连接%s服务器%s:%d", m_nHandle,
                    givenKind == 1 ? "均衡服务器给出的" : "自身站点的", Text(given.szAddress, sizeof given.szAddress).c_str(),
                    int(given.nPort));
      ConnectTo(given, true);
      // A given server outranks a move, so a move read in the same round is dropped. The next
      // round handles whatever was noted during the connect.
      continue;
    }
    if (moveTo < 0) return;
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 0, "行情服务对象%d切换到服务器%s:%d", m_nHandle,
                  Text(target.szAddress, sizeof target.szAddress).c_str(), int(target.nPort));
    if (ConnectTo(target, false) >= 0) return;
    // A server that refuses the connection counts as one more loss.
    std::lock_guard<std::mutex> lock(m_infoMx);
    ++m_nLost;
    // The count falls back only when a link becomes ready or a server is given. After three losses
    // on server 0 and a move to 1, a refusal by 1 makes it at least 4, and the search moves on
    // without waiting for three more.
    if (m_nLost >= kLossesToMove) DecideMove();
  }
}

// m_current is recorded before the connect, so a status change during it is judged against the new
// server. The lock is released first, because the status routine needs it. Without withTexts the
// two texts go out empty, as they do on a move.
int CKR_RADorivuServe::ConnectTo(const CKRRADorivuServerInfo& e, bool withTexts) {
  if (!m_pApi) return -1;
  {
    std::lock_guard<std::mutex> lock(m_infoMx);
    m_current = e;
  }
  const std::string address = Text(e.szAddress, sizeof e.szAddress);
  const std::string t1 = withTexts ? Text(e.szText1, sizeof e.szText1) : std::string();
  const std::string t2 = withTexts ? Text(e.szText2, sizeof e.szText2) : std::string();
  return m_pApi->OnConnect(address.c_str(), e.nPort, t1.c_str(), t2.c_str(), 1);
}

int64_t CKR_RADorivuServe::Send(__KR_ReqHead_Normal* head, const char* body, int count) {
  // Shared, so several window threads can send at once, while End waits for them with the
  // exclusive lock. After End the result is -1.
  std::shared_lock<std::shared_timed_mutex> users(m_apiMx);
  return m_pApi ? m_pApi->OnReqData(head, body, count) : -1;
}

int CKR_RADorivuServe::LinkState() {
  std::shared_lock<std::shared_timed_mutex> users(m_apiMx);
  return m_pApi ? m_pApi->GetLinkStates() : KR_LINKSTATE_NONE;
}

CKRRADorivuServerInfo CKR_RADorivuServe::CurrentServer() {
  std::lock_guard<std::mutex> lock(m_infoMx);
  return m_current;
}

void CKR_RADorivuServe::OnTimerTick() {
  if (QS_Now() - m_created < kStartDelayMs || m_holdPolls) return;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (!m_pApi) return;
  if (m_nType != KRRADORIVU_STOCK && m_nType != KRRADORIVU_FUTURE && m_nType != KRRADORIVU_OPTION) return;
  // A maintainer under two keys is called twice in a pass, so its OnPollDue must decide for itself
  // whether it is due. The order of m_polled is the order of the calls.
  for (int kind : m_polled) {
    auto it = m_maintainers.find(kind);
    if (it != m_maintainers.end()) it->second->OnPollDue(0);
  }
}

int CKR_RADorivuServe::OnBeforeExit() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  for (auto& e : m_maintainers) e.second->OnBeforeExit();
  return 0;
}

int CKR_RADorivuServe::OnConnectServer(int type, CKRRADorivuServerInfo* list, int count, int keepOnly) {
  // An empty list is accepted only with keepOnly, which stores it and connects nothing. This base
  // version neither creates maintainers nor starts the worker; CMarketServeKind does.
  if ((!list || count <= 0) && !keepOnly) return -1;
  m_configured.assign(list, list + (list && count > 0 ? count : 0));
  m_nType = type;
  if (keepOnly) return 0;
  return ConnectTo(m_configured[0], true);
}

int CKR_RADorivuServe::FillAccountInfo(CKRRADorivuServerAccountInfo*& entries, int index) {
  if (entries && index >= 0) entries[index].nType = m_nType;
  return 0;
}

// The balancer's list (or, without one, the configured entry 0): recorded here, connected by the worker,
// so that no connect runs on the caller's thread (a dispatch thread or a link callback).
int CKR_RADorivuServe::UseServerList(CKRRADorivuServerInfo* list, int count) {
  std::lock_guard<std::mutex> lock(m_infoMx);
  if (list && count > 0) {
    m_balancer.assign(list, list + count);
    m_nGiven = 1;
  } else if (!m_configured.empty()) {
    m_nGiven = 2;
  } else {
    return 0;
  }
  // A move decided before this would lead away from the server just given.
  m_nMoveTo = -1;
  if (m_hWake) SetEvent(m_hWake);
  return 0;
}

bool CKR_RADorivuServe::HasConfigured() {
  std::lock_guard<std::mutex> lock(m_infoMx);
  return !m_configured.empty();
}

int CKR_RADorivuServe::OnChangeServer() { return 0; }

CKR_MarketMaintian* CKR_RADorivuServe::Maintainer(int kind) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  auto it = m_maintainers.find(kind);
  return it == m_maintainers.end() ? nullptr : it->second;
}

// The object takes ownership and deletes the maintainer in its destructor. Owner and counter are
// set before the maintainer enters the table, where other threads can reach it.
void CKR_RADorivuServe::AddMaintainer(CKR_MarketMaintian* m, std::initializer_list<int> keys) {
  m->SetOwner(m_nHandle);
  m->UseUpdateCount(&m_updateCount);
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  for (int k : keys) m_maintainers[k] = m;
}

void CKR_RADorivuServe::BindMaintainers() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // The second argument ends up only in nReqClass; SendRequest sets the service type of the header
  // to KR_SERVICE_MARKET itself. A maintainer with several keys is bound again with the same
  // values.
  for (auto& e : m_maintainers) e.second->Bind(m_pApi, KR_SERVICE_TRADE);
}

void CKR_RADorivuServe::OnMaintainAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  const __KR_AnsHead_Normal* h = pack->pHead;
  int kind = h->nFunNo;
  // The login maintainer is stored under 100 alone, so the answer to 102 would find no one without
  // this.
  if (kind == 102) kind = 100;  // the market request of the login
  if (h->nServiceType == KR_SERVICE_MARKET) {
    CKR_MarketMaintian* m = Maintainer(kind);
    if (m) m->OnAnswer(pack);
  }
  // Counted whether or not a maintainer took the answer. Each row starts with a market number and
  // raises one counter: rows for 0, 1 and 3 add two to the stock count and one to the future
  // count. Numbers outside 0 to 7 are passed over.
  if (kind == 3002 && h->nResult == 0 && h->nItemCount[0] > 0 && pack->pItems[0] && h->nItemSize[0] >= 12) {
    KR_QuoteWords& w = QS_Words();
    const int rows = h->nItemCount[0], size = h->nItemSize[0];
    for (int r = 0; r < rows; ++r) {
      int32_t market;
      std::memcpy(&market, pack->pItems[0] + int64_t(r) * size, sizeof market);
      if (market == 0 || market == 1) ++w.StockMarketResetCount;
      else if (market >= 2 && market <= 5) ++w.FutureMarketResetCount;
      else if (market == 6 || market == 7) ++w.OptionMarketResetCount;
    }
  }
}

// Runs under the transport's object lock: counts, decides and records; the worker connects.
int CKR_RADorivuServe::OnLinkStatus(CKR_ReqDataApi* api, int newState, int oldState) {
  // Companion objects do not take part in failover, and a report from a transport other than the
  // current one is ignored.
  if (m_nHandle >= kCompanionBase || !api || api != m_pApi) return 0;
  std::lock_guard<std::mutex> lock(m_infoMx);
  if (newState == KR_LINKSTATE_READY) {
    m_nLost = 0;
    // Only a link that comes back from a failure asks for a new login; on a first connect the
    // login maintainer is still at its start.
    if (oldState == KR_LINKSTATE_FAILED) {
      m_relogin = true;
      SetEvent(m_hWake);
    }
    return 0;
  }
  if (newState != KR_LINKSTATE_NONE && newState != KR_LINKSTATE_FAILED) return 0;
  if (oldState == KR_LINKSTATE_READY) {
    // Window requests waiting for a code list of this link are not served by it any more.
    m_linkLost = true;
    SetEvent(m_hWake);
  }
  // Each report of a broken or missing link counts as one loss; from the third on, DecideMove is
  // asked.
  ++m_nLost;
  if (m_nLost < kLossesToMove) return 0;
  return DecideMove();
}

// The caller holds m_infoMx. A balancer's server, or the last configured one if a companion
// exists, is answered by asking the companion; otherwise the next configured server is chosen in a
// ring, so three servers go 0, 1, 2, 0. Returns -1 if something was set going, and 0 if the
// current server is in neither list or is the only one.
int CKR_RADorivuServe::DecideMove() {
  auto companion = [&]() -> int {
    KR_ServerRef c = QS_FindServer(m_nHandle + kCompanionBase);
    if (!c) return 0;
    c->OnChangeServer();
    return -1;
  };
  for (const CKRRADorivuServerInfo& e : m_balancer)
    if (SameEntry(e, m_current)) return companion();
  int pos = -1;
  for (size_t i = 0; i < m_configured.size(); ++i)
    if (SameEntry(m_configured[i], m_current)) {
      pos = int(i);
      break;
    }
  if (pos < 0) return 0;
  if (pos == int(m_configured.size()) - 1 && QS_FindServer(m_nHandle + kCompanionBase)) return companion();
  if (m_configured.size() < 2) return 0;
  const int next = (pos + 1) % int(m_configured.size());
  // Changed now and not when the worker connects, so a further loss before that is counted from
  // the new server.
  m_current = m_configured[size_t(next)];
  m_nMoveTo = next;
  SetEvent(m_hWake);
  return -1;
}

// Returns 0 if a maintainer took the request and 1 if it is not for this object. The head is
// copied out because a char buffer need not be aligned for the structure.
int CKR_RADorivuServe::OfferRequest(char* head, char* body, char* a4, char* a5, char* a6, char* a7) {
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  if (h.nServiceType != KR_SERVICE_MARKET) return 1;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  auto it = m_maintainers.find(h.nFunNo);
  if (it == m_maintainers.end()) return 1;
  it->second->OnWindowRequest(head, body, a4, a5, a6, a7);
  return 0;
}

// A maintainer with several keys is called once per key; the first call has already emptied its
// list. After End there is no transport to serve the requests, hence the test.
void CKR_RADorivuServe::TakeEarlyRequests(int which) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_ended) return;
  for (auto& e : m_maintainers) e.second->TakeEarlyRequests(which);
}

int CKR_RADorivuServe::FetchAnswer(char* head, int group, char*& rows, int& count) {
  __KR_AnsHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto it = m_maintainers.find(h.nFunNo);
    // 1032 is read from the stored answers although it has a maintainer. For the others GetAnsData
    // fills rows, and a null rows forces count to 0 so that the caller does not read through it.
    if (h.nServiceType == KR_SERVICE_MARKET && it != m_maintainers.end() && h.nFunNo != 1032) {
      it->second->GetAnsData(head, group, rows, count);
      if (!rows) count = 0;
      return 0;
    }
  }
  return FetchStoredAnswer(&h, group, rows, count);
}

// ---------------------------------------------------------------------------------------------
// The market kinds
// ---------------------------------------------------------------------------------------------
int CMarketServeKind::OnConnectServer(int type, CKRRADorivuServerInfo* list, int count, int keepOnly) {
  if ((!list || count <= 0) && !keepOnly) return -1;
  m_configured.assign(list, list + (list && count > 0 ? count : 0));
  m_nType = type;
  // Maintainers are created before the connect, so the first answers find their receiver, and
  // bound before the worker starts polling them. The worker also starts with keepOnly, since it is
  // what connects a list given later through UseServerList.
  if (type == m_nOwnType) CreateMaintainers();
  int result = 0;
  if (!keepOnly) result = ConnectTo(m_configured[0], true);
  BindMaintainers();
  if (StartWorker() != 0) KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "行情服务对象%d的线程未能启动", m_nHandle);
  return result;
}

int CMarketServeKind::FillAccountInfo(CKRRADorivuServerAccountInfo*& entries, int index) {
  if (entries && index >= 0) entries[index].nType = m_nType;
  return 0;
}

// The maintainer tables of the kinds, in creation order and with their keys in order; they grow as the
// maintainers are built. The polled kinds are complete; a polled kind without a maintainer is skipped.
void CMarketServeStock::CreateMaintainers() {
  // The keys are the function numbers the maintainer answers for; 1101 and 1102 lead to the same
  // object.
  AddMaintainer(new CMaintianStockLogin(), {100});
  AddMaintainer(new CMaintianStockPrc(), {1101, 1102});
  AddMaintainer(new CMaintianStockPrc_NV(), {1106, 1107});
  AddMaintainer(new CMaintianStockCodeList(), {1010});
  AddMaintainer(new CMaintianStockTick(), {1200, 1201});
  AddMaintainer(new CMaintianStockClosePrc(), {3200});
  AddMaintainer(new CMaintianETFList(), {1031, 1030});
  AddMaintainer(new CMaintianHeartbeat(), {10});
  m_polled = {100, 1101, 1102, 1106, 1107, 1010, 1200, 1201, 3200, 1031, 1030, 10};
}

void CMarketServeFuture::CreateMaintainers() {
  AddMaintainer(new CMaintianFutureLogin(), {100});
  AddMaintainer(new CMaintianFutureCodeList(), {1011});
  AddMaintainer(new CMaintianFuturePrc(), {1103});
  AddMaintainer(new CMaintianFuturePrc_NV(), {1108});
  AddMaintainer(new CMaintianFutureTick(), {1202});
  AddMaintainer(new CMaintianHeartbeat(), {10});
  m_polled = {100, 1103, 1108, 1011, 1202, 10};
}

void CMarketServeOption::CreateMaintainers() {
  AddMaintainer(new CMaintianOptionLogin(), {100});
  AddMaintainer(new CMaintianOptionPrc(), {1104});
  AddMaintainer(new CMaintianOptionPrc_NV(), {1109});
  AddMaintainer(new CMaintianOptionCodeList(), {1012});
  AddMaintainer(new CMaintianOptionBasicInfo(), {1032});
  AddMaintainer(new CMaintianOptionTick(), {1203});
  AddMaintainer(new CMaintianOptionRanking(), {1303});
  AddMaintainer(new CMaintianOptionIndex(), {1105});
  AddMaintainer(new CMaintianHeartbeat(), {10});
  AddMaintainer(new CMaintianOptionDataStati(), {1310});
  AddMaintainer(new CMaintianOperationFile(), {3100, 3101, 3102, 30000, 30001, 30002, 30003, 30004, 30005, 30006, 30007,
                                               30008, 30009, 30010, 30011});
  m_polled = {100, 1104, 1109, 1012, 1032, 1203, 1303, 1105, 10, 3100, 3101, 3102};
  // These twelve keys and 3100 to 3102 share one maintainer, so its OnPollDue runs 15 times in a
  // pass.
  for (int k = 30000; k <= 30011; ++k) m_polled.push_back(k);
  m_polled.push_back(1310);
}

// After a reconnect the market logs in again: the login maintainer forgets its answer and the market's
// login flag drops, so the market's other maintainers wait for the next login.
void CMarketServeStock::ResetMarketLogin() {
  // Called by the worker with m_lock held. Without a login maintainer the flag is left alone, as
  // nothing could set it again.
  auto it = m_maintainers.find(100);
  if (it == m_maintainers.end()) return;
  it->second->OnLoginReset();
  QS_Words().StockLoginDone = 0;
}

void CMarketServeFuture::ResetMarketLogin() {
  auto it = m_maintainers.find(100);
  if (it == m_maintainers.end()) return;
  // OnLoginReset also returns the login poll to its short interval, so the new login does not wait
  // out the earlier, longer one.
  it->second->OnLoginReset();
  QS_Words().FutureLoginDone = 0;
}

void CMarketServeOption::ResetMarketLogin() {
  auto it = m_maintainers.find(100);
  if (it == m_maintainers.end()) return;
  // Only the flag goes down; the update count raised by the last login stays, so it keeps rising
  // from one login to the next.
  it->second->OnLoginReset();
  QS_Words().OptionLoginDone = 0;
}
