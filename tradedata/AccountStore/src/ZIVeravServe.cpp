// The trade server base: its link and failover, the worker, the send path and the request filter.
#include "KrAfx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "AccountStoreCore.h"
#include "AccountStoreState.h"
#include "KrReqDataApi.h"
#include "LogSink.h"

namespace {

// Counted up in the constructor and not down again in the destructor, so a number is not reused
// while the process lives.
volatile LONG g_serverObjects = 0;  // server objects made in the process (names the wake events)
volatile LONG g_fastPoll = 0;
volatile LONG g_pollCeilingMs = 0;

const ULONGLONG kFirstTurnMs = 250;
const DWORD kWorkerWakeMs = 100;
const int kLostLinksBeforeMove = 3;

// Compares all bytes, including those behind the terminator in the text arrays. Two entries that
// print alike can therefore differ; the match works on entries copied whole from a list into
// m_current.
bool SameEntry(const CKRZIVeravServerInfo& a, const CKRZIVeravServerInfo& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The real link: a CKR_ReqDataApi with the given callbacks (the layer's, or the speed tester's).
class CKR_TradeLinkImpl : public IKR_TradeLink {
public:
  // Both callbacks are in place before Connect can be called, so the first status change already
  // reaches them.
  CKR_TradeLinkImpl(KR_TradeLinkStatusFun status, KR_TradeLinkRecvFun recv) {
    m_api.KR_CltSetConnectStatusCallBackFun(status);
    m_api.KR_CLTREQDATA_SetRecvDataCallBackFun(recv);
  }
  int Connect(const char* address, int port, const char* text1, const char* text2, int nConn) override {
    return m_api.OnConnect(address, port, text1, text2, nConn);
  }
  __int64 Send(__KR_ReqHead_Normal* head, const char* body, int n) override {
    return m_api.OnReqData(head, body, n);
  }
  int LinkState() override { return m_api.GetLinkStates(); }
  // The address of the inner api object, not of this wrapper. OnLinkStatus compares it with the
  // transport pointer it is given.
  const void* Identity() const override { return &m_api; }

private:
  CKR_ReqDataApi m_api;
};

// Copies a NUL-terminated text of a fixed array into a bounded local one.
void EntryText(char (&out)[21], const char (&in)[20]) {
  // The arrays hold 20 bytes and a text may fill them without a terminator; byte 20 of the copy
  // supplies it.
  std::memcpy(out, in, 20);
  out[20] = 0;
}

}  // namespace

IKR_TradeLink* KR_NewTradeLink() { return new CKR_TradeLinkImpl(&OnTradeLinkStatus, &OnRecvTradeAnswer); }

IKR_TradeLink* KR_NewTradeLinkWith(KR_TradeLinkStatusFun status, KR_TradeLinkRecvFun recv) {
  return new CKR_TradeLinkImpl(status, recv);
}

bool KR_IsTradeActionFun(int funNo) {
  switch (funNo) {
    case 110200: case 110201:  // stock order, cancel
    case 120200: case 120202:  // credit repayment in stock, collateral transfer
    case 130200: case 130201:  // future order, cancel
    case 140200: case 140201:  // option order, cancel
      return true;
    default:
      return false;
  }
}

void KR_SetFastPollFlag(int value) { InterlockedExchange(&g_fastPoll, value); }
int KR_GetFastPollFlag() { return g_fastPoll; }

// Negative values are stored as 0.
void KR_SetPollCeilingMs(int ms) { InterlockedExchange(&g_pollCeilingMs, ms > 0 ? ms : 0); }
int KR_GetPollCeilingMs() { return g_pollCeilingMs; }

// Frees the three row arrays before the struct that points to them and nulls the caller's pointer,
// so a second call does nothing.
void KR_FreeTradeLoginInfo(KR_struTradeLoginInfo*& info) {
  if (!info) return;
  delete[] info->pLoginRows;
  delete[] info->pHolderRows;
  delete[] info->pItems;
  delete info;
  info = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------------------------
CKR_ZIVeravServe::CKR_ZIVeravServe(int id, IKR_TradeLink* link)
    : m_nId(id), m_pLink(link), m_pLoginInfo(nullptr), m_pOptionLoginInfo(nullptr), m_hWake(nullptr),
      m_hWorker(nullptr), m_nStop(0), m_nCreated(KRComBaseTool_GetTickMs()), m_nKind(KRZIVERAV_STOCK),
      m_nLostLinks(0), m_nSharedLink(0), m_nFailedTurns(0) {
  InitializeCriticalSectionAndSpinCount(&m_csServer, 0);
  InitializeCriticalSection(&m_csList);
  InitializeCriticalSection(&m_csLink);
  std::memset(&m_current, 0, sizeof m_current);
  std::memset(m_savedChange, 0, sizeof m_savedChange);
  // Without a link from the caller the server makes a real one. Either way it owns the raw pointer
  // until ShareLink or UseSharedLink changes that.
  if (!m_pLink) m_pLink = KR_NewTradeLink();
  // The number makes the event name unique within the process. CreateEventA opens an existing
  // event when the name is taken, and two servers would then take each other's wake signals from
  // the auto-reset event.
  const LONG n = InterlockedIncrement(&g_serverObjects);
  char name[64];
  std::snprintf(name, sizeof name, "KR_KR_TradeServeSignalName%ld", static_cast<long>(n));
  m_hWake = CreateEventA(nullptr, FALSE, FALSE, name);
}

CKR_ZIVeravServe::~CKR_ZIVeravServe() {
  StopWorker(5000);
  for (auto& q : m_queries) delete q.second;
  m_queries.clear();
  KR_FreeTradeLoginInfo(m_pLoginInfo);
  KR_FreeTradeLoginInfo(m_pOptionLoginInfo);
  // Ownership has two forms: through m_linkRef once the link is shared, or through the raw m_pLink
  // before that. m_pLink is only an alias while m_linkRef is set, so deleting it as well would
  // free the link twice.
  if (m_linkRef) m_linkRef.reset();  // a shared link ends with its last holder
  else if (!m_nSharedLink) delete m_pLink;
  m_pLink = nullptr;
  if (m_hWake) CloseHandle(m_hWake);
  DeleteCriticalSection(&m_csLink);
  DeleteCriticalSection(&m_csList);
  DeleteCriticalSection(&m_csServer);
}

// ---------------------------------------------------------------------------------------------
// Worker
// ---------------------------------------------------------------------------------------------
DWORD WINAPI CKR_ZIVeravServe::WorkerProc(LPVOID p) {
  CKR_ZIVeravServe* self = static_cast<CKR_ZIVeravServe*>(p);
  for (;;) {
    WaitForSingleObject(self->m_hWake, kWorkerWakeMs);
    // Tested after the wait and before the turn, so a stop signalled during the wait ends the
    // thread without another poll.
    if (self->m_nStop) break;
    try {
      self->OnTimerTick();
    } catch (...) {
      // A failed turn is logged; the next turn comes as usual.
      InterlockedIncrement(&self->m_nFailedTurns);
      KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 6, "交易服务器%d轮询出现异常", self->m_nId);
    }
  }
  return 0;
}

int CKR_ZIVeravServe::StartWorker() {
  CKRCriticalLock lock(m_csServer);
  if (m_hWorker) return 0;
  InterlockedExchange(&m_nStop, 0);
  // Created suspended so that the priority is set and m_hWorker is stored before the thread runs
  // its first turn.
  HANDLE h = CreateThread(nullptr, 0, &WorkerProc, this, CREATE_SUSPENDED, nullptr);
  if (!h) return -1;
  SetThreadPriority(h, THREAD_PRIORITY_ABOVE_NORMAL);
  m_hWorker = h;
  ResumeThread(h);
  return 0;
}

// Sets the stop flag under m_csServer but waits without it: a running turn needs that lock in
// OnTimerTick, and waiting while holding it would block the turn until the timeout. On a timeout
// the handle is kept and false returned, so a later call can wait again. A timeout of 0 or less
// just tests whether the thread has ended.
bool CKR_ZIVeravServe::StopWorker(int timeoutMs) {
  HANDLE h;
  {
    CKRCriticalLock lock(m_csServer);
    InterlockedExchange(&m_nStop, 1);
    h = m_hWorker;
  }
  if (!h) return true;
  if (m_hWake) SetEvent(m_hWake);
  if (WaitForSingleObject(h, timeoutMs > 0 ? timeoutMs : 0) != WAIT_OBJECT_0) {
    KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 6, "交易服务器%d的轮询线程未能按时结束", m_nId);
    return false;
  }
  CKRCriticalLock lock(m_csServer);
  CloseHandle(m_hWorker);
  m_hWorker = nullptr;
  return true;
}

void CKR_ZIVeravServe::OnTimerTick() {
  const ULONGLONG now = KRComBaseTool_GetTickMs();
  // The first comparison keeps the unsigned subtraction from wrapping to a huge age if the tick
  // lies before the creation time.
  if (now < m_nCreated || now - m_nCreated < kFirstTurnMs) return;
  CKRCriticalLock lock(m_csServer);
  if (!m_pLink) return;
  // AutoList returns a copy, so SetAutoMaintain may replace the list during the loop. It takes
  // m_csList while m_csServer is held; code holding m_csList must not ask for m_csServer.
  // Functions without a query object are skipped.
  for (int funNo : AutoList()) {
    auto it = m_queries.find(funNo);
    if (it != m_queries.end()) it->second->OnPoll(0);
  }
}

void CKR_ZIVeravServe::BindQueries() {}

// ---------------------------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------------------------
int CKR_ZIVeravServe::FilterRequest(char* head, char*) {
  if (!head || KR_ReadInt32At(head, 4) != KR_SERVICE_TRADE) return 1;
  const int funNo = KR_ReadInt32At(head, 8);
  CKRCriticalLock lock(m_csServer);
  auto it = m_queries.find(funNo);
  if (it == m_queries.end()) return 1;
  // The head carries the window handle as 32 bits at offset 73. LongToHandle sign-extends it,
  // which restores the handle in a 64-bit process.
  const int wnd = KR_ReadInt32At(head, 73);
  it->second->AddWindow(static_cast<HWND>(LongToHandle(wnd)));
  return 0;
}

// Sets the process-wide flag as well as the interval of each query of this server. A server
// without queries leaves the flag alone.
void CKR_ZIVeravServe::SpeedUpQueries() {
  CKRCriticalLock lock(m_csServer);
  if (m_queries.empty()) return;
  KR_SetFastPollFlag(1);
  for (auto& q : m_queries) q.second->SetPollInterval(250);
}

// Gives 0 when a query took the request over, a negative value when it was not sent, and otherwise
// the low 32 bits of the link's result.
int SendTradeRequest(CKR_ZIVeravServe* server, char* head, char* body) {
  if (!server || !head) return -1;
  if (server->FilterRequest(head, body) == 0) return 0;
  __KR_ReqHead_Normal* h = reinterpret_cast<__KR_ReqHead_Normal*>(head);
  __int64 r = -1;
  if (server->Link()) r = server->Link()->Send(h, body, KR_ReadInt32At(head, 17));
  // Orders, cancels and credit actions: every query of the server is asked again soon, sent or not.
  if (KR_IsTradeActionFun(KR_ReadInt32At(head, 8))) server->SpeedUpQueries();
  // A link result of 0 becomes -1, since the caller would read 0 as taken over by a query. For a
  // positive result such as 0x100000005 the next line returns 5.
  if (r <= 0) return r < 0 ? static_cast<int>(r) : -1;
  return static_cast<int>(static_cast<unsigned int>(r & 0xFFFFFFFF));
}

int CKR_ZIVeravServe::GetMaintainData(int funNo, char*& buf, int& count, int bufLen) {
  CKR_TradeMaintian* q = nullptr;
  {
    CKRCriticalLock lock(m_csServer);
    auto it = m_queries.find(funNo);
    if (it == m_queries.end()) return -1;
    q = it->second;
  }
  // Queries live as long as their server; the caller holds a reference to the server.
  return q->GetMaintainData(buf, count, bufLen);
}

// Tells three cases apart: 0 when rows were copied out, 1 when the query was answered but has no
// rows to give, and -1 when there is no such query or no answer yet. In the last two cases of a
// known query count is set to 0.
int CKR_ZIVeravServe::GetKeptRows(int funNo, char*& buf, int& count, int bufLen) {
  CKR_TradeMaintian* q = nullptr;
  {
    CKRCriticalLock lock(m_csServer);
    auto it = m_queries.find(funNo);
    if (it == m_queries.end()) return -1;
    q = it->second;
  }
  if (q->GetMaintainData(buf, count, bufLen) == 0 && count > 0) return 0;
  count = 0;
  return q->Answered() ? 1 : -1;
}

// Takes ownership of the query. A different object under the same function number is deleted and
// replaced; adding the same object again changes nothing. The server id is set before the worker
// can find the query in the map.
void CKR_ZIVeravServe::AddQuery(CKR_TradeMaintian* query) {
  if (!query) return;
  query->SetServerId(m_nId);
  CKRCriticalLock lock(m_csServer);
  CKR_TradeMaintian*& slot = m_queries[query->FunNo()];
  if (slot && slot != query) delete slot;
  slot = query;
}

std::shared_ptr<IKR_TradeLink> CKR_ZIVeravServe::ShareLink() {
  CKRCriticalLock lock(m_csServer);
  // The first call moves ownership from the raw pointer into m_linkRef, later calls hand out the
  // same reference. Making a second shared_ptr from m_pLink would give the link two independent
  // owners and a double delete.
  if (!m_linkRef && m_pLink && !m_nSharedLink) m_linkRef.reset(m_pLink);
  return m_linkRef;
}

void CKR_ZIVeravServe::UseSharedLink(std::shared_ptr<IKR_TradeLink> link, const CKRZIVeravServerInfo& entry) {
  CKRCriticalLock lock(m_csServer);
  // Gives up the old link according to who owns it. The comparison spares a raw link that is the
  // very one being adopted; the by-value parameter keeps the new link alive meanwhile.
  if (m_linkRef) m_linkRef.reset();
  else if (!m_nSharedLink && m_pLink != link.get()) delete m_pLink;
  m_linkRef = std::move(link);
  m_pLink = m_linkRef.get();
  m_nSharedLink = 1;
  // Lock order is m_csServer, then m_csLink; taking them the other way round elsewhere could
  // deadlock.
  CKRCriticalLock linkLock(m_csLink);
  m_current = entry;
}

CKR_TradeMaintian* CKR_ZIVeravServe::Query(int funNo) {
  CKRCriticalLock lock(m_csServer);
  auto it = m_queries.find(funNo);
  return it == m_queries.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// Lists and links
// ---------------------------------------------------------------------------------------------
int CKR_ZIVeravServe::SetAutoMaintain(int* funNos, int count) {
  CKRCriticalLock lock(m_csList);
  m_autoList.clear();
  // The new list replaces the old one completely, and its order is the polling order. A null
  // pointer or a count of 0 or less leaves it empty.
  if (funNos && count > 0) m_autoList.assign(funNos, funNos + count);
  return 0;
}

int CKR_ZIVeravServe::HasOtherAutoFunction(int funNo) {
  CKRCriticalLock lock(m_csList);
  for (int f : m_autoList)
    if (f != funNo) return 1;
  return 0;
}

std::vector<int> CKR_ZIVeravServe::AutoList() {
  CKRCriticalLock lock(m_csList);
  return m_autoList;
}

bool CKR_ZIVeravServe::InOwnAutoList(int funNo) {
  CKRCriticalLock lock(m_csList);
  return std::find(m_autoList.begin(), m_autoList.end(), funNo) != m_autoList.end();
}

CKRZIVeravServerInfo CKR_ZIVeravServe::CurrentEntry() {
  CKRCriticalLock lock(m_csLink);
  return m_current;
}

int CKR_ZIVeravServe::LostLinkCount() {
  CKRCriticalLock lock(m_csLink);
  return m_nLostLinks;
}

std::vector<CKRZIVeravServerInfo> CKR_ZIVeravServe::ConfiguredList() {
  CKRCriticalLock lock(m_csLink);
  return m_configured;
}

int CKR_ZIVeravServe::OnConnectServer(int kind, CKRZIVeravServerInfo* list, int count, int storeOnly) {
  if (!list || count <= 0) return -1;
  CKRZIVeravServerInfo first;
  {
    CKRCriticalLock lock(m_csLink);
    // The order matters: the first entry is tried first, and DecideFailover walks on from there.
    // An empty argument is refused above, so the earlier list survives.
    m_configured.assign(list, list + count);
    m_nKind = kind;
    first = m_configured[0];
  }
  if (storeOnly) return 0;
  return ConnectEntry(first, true);
}

// With a list, it becomes the given list and its first entry is used. Without one, the first
// configured entry is used and the given list stays. The result is 0 even if there is nothing to
// connect to.
int CKR_ZIVeravServe::ConnectGivenServers(int count, CKRZIVeravServerInfo* list) {
  CKRZIVeravServerInfo entry;
  {
    CKRCriticalLock lock(m_csLink);
    if (list && count > 0) {
      m_given.assign(list, list + count);
      entry = m_given[0];
    } else if (!m_configured.empty()) {
      entry = m_configured[0];
    } else {
      return 0;
    }
  }
  ConnectEntry(entry, true);
  return 0;
}

int CKR_ZIVeravServe::ConnectEntry(const CKRZIVeravServerInfo& entry, bool withTexts) {
  {
    CKRCriticalLock lock(m_csLink);
    // Set before Connect, so that a status change or a refusal during the call is judged against
    // this entry.
    m_current = entry;
  }
  char address[21], name1[21], name2[21];
  EntryText(address, entry.szAddress);
  EntryText(name1, entry.szName1);
  EntryText(name2, entry.szName2);
  const int r = m_pLink ? m_pLink->Connect(address, entry.nPort, withTexts ? name1 : "", withTexts ? name2 : "", 1) : -1;
  if (r >= 0) return r;
  KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 3, "交易服务器%d连接%s:%d未成功", m_nId, address, entry.nPort);
  // The transport keeps no connection it could not start: the failure is ours to count and retry.
  OnConnectRefused();
  // A refused connect also returns 0, because OnConnectRefused has already counted it and posted
  // the follow-up.
  return 0;
}

// Returns -1 when the server moves on, with either connect or askFront set, and 0 when it stays.
// With A, B, C configured and B current, C is next. From C the front is asked if there is one;
// otherwise (2 + 1) % 3 = 0 leads back to A. An entry of the given list is checked first and never
// steps through a list: it asks the front or stays.
int CKR_ZIVeravServe::DecideFailover(bool& connect, CKRZIVeravServerInfo& next, bool& askFront) {
  // Under m_csLink; the caller found out beforehand whether a front is registered (askFront in).
  const bool hasFront = askFront;
  connect = false;
  askFront = false;
  for (const auto& g : m_given) {
    if (SameEntry(g, m_current)) {
      if (!hasFront) return 0;
      askFront = true;
      return -1;
    }
  }
  size_t i = 0;
  while (i < m_configured.size() && !SameEntry(m_configured[i], m_current)) ++i;
  // The current entry is in neither list, so there is no position to step on from.
  if (i == m_configured.size()) return 0;
  if (i + 1 == m_configured.size() && hasFront) {
    askFront = true;
    return -1;
  }
  if (m_configured.size() > 1) {
    next = m_configured[(i + 1) % m_configured.size()];
    // Moved on under the lock, before the connect job runs. Another loss then counts from the new
    // entry, and a retry job still queued for the old one sees the change and drops out.
    m_current = next;
    connect = true;
    return -1;
  }
  return 0;
}

namespace {

// Queued jobs hold weak references, so a waiting job does not keep a removed server alive.
typedef std::weak_ptr<CKR_ZIVeravServe> WeakServe;

// A server the layer still knows: registered under its id and alive.
KR_ServeRef Still(const WeakServe& weak, int id) {
  KR_ServeRef s = weak.lock();
  // The id may belong to a newer object by the time the job runs, hence the comparison of pointers
  // and not just of ids.
  return s && KR_FindServer(id) == s ? s : nullptr;
}

// The follow-up of a failover decision, run on the link thread.
void PostFailover(const WeakServe& self, int id, bool connect, const CKRZIVeravServerInfo& next,
                  const WeakServe& front, int delayMs) {
  if (connect) {
    KR_PostLinkJob(
        [self, id, next] {
          if (KR_ServeRef s = Still(self, id)) s->ConnectTo(next, false);
        },
        delayMs);
  } else if (!front.expired()) {
    KR_PostLinkJob(
        [front, id] {
          // A front is registered under the id of its server plus 20000: server 7 asks 20007.
          if (KR_ServeRef f = Still(front, id + 20000)) f->AskBalancer();
        },
        delayMs);
  }
}

}  // namespace

int CKR_ZIVeravServe::ConnectTo(const CKRZIVeravServerInfo& entry, bool withTexts) {
  return ConnectEntry(entry, withTexts);
}

int CKR_ZIVeravServe::OnLinkStatus(const void* transport, int newState, int oldState) {
  (void)oldState;
  // Ids from 20000 on are fronts themselves and do not fail over here.
  if (m_nId >= 20000) return 0;
  // A status from a link this server has since replaced must not count against the current one.
  if (!m_pLink || transport != m_pLink->Identity()) return 0;
  if (newState == KR_LINKSTATE_READY) {
    CKRCriticalLock lock(m_csLink);
    m_nLostLinks = 0;
    return 0;
  }
  // A lost link, and a (re)connect that failed, count alike.
  if (newState != KR_LINKSTATE_NONE && newState != KR_LINKSTATE_FAILED) return 0;
  KR_ServeRef front = KR_FindServer(m_nId + 20000);  // registry first, then the link lock
  bool askFront = front != nullptr;
  bool connect = false;
  CKRZIVeravServerInfo next;
  int result;
  {
    CKRCriticalLock lock(m_csLink);
    // Losses 1 and 2 end here, the third goes on to the decision. Moving on does not reset the
    // count, so each further failure moves again until a link becomes ready.
    if (++m_nLostLinks < kLostLinksBeforeMove) return 0;  // the transport reconnects by itself
    result = DecideFailover(connect, next, askFront);
  }
  PostFailover(weak_from_this(), m_nId, connect, next, askFront ? WeakServe(front) : WeakServe(), 0);
  return result;
}

void CKR_ZIVeravServe::OnConnectRefused() {
  KR_ServeRef front = KR_FindServer(m_nId + 20000);
  bool askFront = front != nullptr;
  bool connect = false;
  CKRZIVeravServerInfo next;
  int result = 0;
  CKRZIVeravServerInfo again;
  {
    CKRCriticalLock lock(m_csLink);
    // Copied before DecideFailover, which may overwrite m_current.
    again = m_current;
    if (++m_nLostLinks >= kLostLinksBeforeMove) result = DecideFailover(connect, next, askFront);
  }
  // The transport would try the same site again at its own pace; so do we, unless we moved on.
  const int delay = KR_ConnectRetryDelay();
  // Below three failures, or with nowhere to go, result is 0 and the same entry is tried again. A
  // retry that is refused comes back here through ConnectEntry, so the attempts continue, each
  // after the delay.
  if (result == -1) {
    PostFailover(weak_from_this(), m_nId, connect, next, askFront ? WeakServe(front) : WeakServe(), delay);
  } else {
    const int id = m_nId;
    WeakServe self = weak_from_this();
    KR_PostLinkJob(
        [self, id, again] {
          KR_ServeRef s = Still(self, id);
          // Only while nothing else has moved the server on or brought its link up meanwhile.
          if (!s || !SameEntry(s->CurrentEntry(), again)) return;
          const int state = s->Link() ? s->Link()->LinkState() : KR_LINKSTATE_NONE;
          // A second Connect on a link that is already up is avoided here.
          if (state == KR_LINKSTATE_READY || state == KR_LINKSTATE_CONNECTED) return;
          s->ConnectTo(again, true);
        },
        delay);
  }
}

// Does nothing here; it is called through the server that PostFailover finds under the front's id.
int CKR_ZIVeravServe::AskBalancer() { return 0; }

int CKR_ZIVeravServe::FillAccountInfo(CKRZIVeravServerAccountInfo*&, int) { return -1; }
