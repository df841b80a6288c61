// CKR_ReqDataApi: connecting, sending and destruction; the process-wide state.
#include <winsock2.h>
#include <iphlpapi.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "FeedCodec.h"
#include "KrAfx.h"
#include "LogSink.h"
#include "OrderCodec.h"
#include "SocketLink.h"
#include "ToolBox.h"
#include "KrAdapterMac.h"
#include "WireState.h"

namespace {

// The largest record bytes one request may carry: what one packet on the socket can hold.
const int64_t kMaxRequestBytes = 16 << 20;
// Slack behind a raw frame, so that bringing its length to a multiple of 8 needs no new buffer.
const int kSlack = 10;

// Takes the product in 64 bits so that OnReqData can test it against kMaxRequestBytes before
// anything is narrowed to int: 70000 records of 70000 bytes are 4,900,000,000, more than an int
// holds. An empty group, with a count or size of zero, adds nothing.
int64_t GroupBytes(int count, int size) {
  if (count <= 0 || size <= 0) return 0;
  return static_cast<int64_t>(count) * size;
}

// The frame the servers take when compression fails: the frame head, then the records as they are, in a
// zero-filled buffer with slack for the cipher padding.
char* RawFrame(const void* head, size_t headSize, const char* body, int64_t bytes, int* len) {
  *len = static_cast<int>(headSize + bytes);
  // The trailing parentheses zero the buffer, so cipher padding taken from the slack is zero
  // bytes. *len leaves the slack out: a frame of 77 bytes reports 77, and OnReqData later
  // stretches it to 80 in place, using 3 of the 10 spare bytes.
  char* buf = new char[*len + kSlack]();
  std::memcpy(buf, head, headSize);
  if (bytes) std::memcpy(buf + headSize, body, bytes);
  return buf;
}

}  // namespace

// csObject guards the connection arrays, the object list and the reconnect queue; csPending guards
// the map of pending requests. Where locks nest here, csObject comes first, then an object's
// m_csSend, then csPending; taking them the other way round could deadlock.
KR_WireState::KR_WireState() {
  InitializeCriticalSection(&csObject);
  InitializeCriticalSection(&csPending);
}

KR_WireState& KR_Wire() {
  static KR_WireState* state = new KR_WireState();  // kept for the life of the process
  return *state;
}

// ---------------------------------------------------------------------------------------------
// Local address texts
// ---------------------------------------------------------------------------------------------
void KR_FindLocalAddresses(KR_WireState& w) {
  // Stays an empty text if any lookup step below fails; the adapter lookup is then still called
  // with that empty text.
  char ip[32] = {};
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 0), &wsa) == 0) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
      hostent* he = gethostbyname(host);
      if (he && he->h_addrtype == AF_INET && he->h_addr_list && he->h_addr_list[0]) {
        // Read as unsigned bytes, because a plain char may be signed: 192 would become -64 and
        // print through %u as 4294967232.
        const unsigned char* a = reinterpret_cast<const unsigned char*>(he->h_addr_list[0]);
        std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
      }
    }
  }
  char mac[16] = {};
  KRComBaseTool_GetAdapterMac(ip, mac, sizeof mac);
  std::memcpy(w.localIP, ip, sizeof w.localIP);
  std::memcpy(w.localMac, mac, sizeof w.localMac);
}

// The pointer leads into the process-wide state, so the caller must not free it. The first
// CKR_ReqDataApi constructed is what fills the text in.
extern "C" const char* KR_CLTREQDATA_GetLocalIP() { return KR_Wire().localIP; }
extern "C" const char* KR_CLTREQDATA_GetLocalMac() { return KR_Wire().localMac; }

// Returns the interval that was in force before. Anything under 10 ms is raised to 10, so passing
// 0 or a negative number cannot switch the wait off.
extern "C" int KR_CLTREQDATA_SetReconnectInterval(int ms) {
  return static_cast<int>(InterlockedExchange(&g_krReconnectIntervalMs, ms < 10 ? 10 : ms));
}

extern "C" int KR_CLTREQDATA_SetPartsWait(int ms) {
  return static_cast<int>(InterlockedExchange(&g_krPartsWaitMs, ms < 10 ? 10 : ms));
}

// Counts requests of all CKR_ReqDataApi objects together, since they share one map.
extern "C" int KR_CLTREQDATA_GetPendingCount() {
  KR_WireState& w = KR_Wire();
  CKRCriticalLock lock(w.csPending);
  return static_cast<int>(w.pending.size());
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------------------------
CKR_ReqDataApi::CKR_ReqDataApi()
    : m_nLinkState(KR_LINKSTATE_NONE), m_ppConn(nullptr), m_nConnCount(0), m_nReconnectFlag(0),
      m_nReconnectTimes(0), m_nCurConn(0), m_pServers(nullptr), m_nServerCount(0), m_pfnStatus(nullptr),
      m_pfnRecv(nullptr) {
  InitializeCriticalSection(&m_csSend);
  KR_WireState& w = KR_Wire();
  // The exchange returns 0 to one construction only, so the address lookup runs once per process.
  // It comes before csObject is taken because resolving the host name can block.
  if (InterlockedCompareExchange(&w.addressFound, 1, 0) == 0) KR_FindLocalAddresses(w);
  CKRCriticalLock lock(w.csObject);
  // Needed at every construction, not just the first: the destructor of the last listed object
  // stops the thread and clears w.thread.
  KR_StartReconnectThreadLocked(w);
}

// Only detaches: the array passes to the caller, who must hold csObject now and hand the array to
// FreeConnections after releasing it. With nothing connected it yields null and 0, which
// FreeConnections accepts.
void CKR_ReqDataApi::DestroyConnectionsLocked(CKR_CltReqDataProcessIOCP**& detached, int& count) {
  // Under the object lock: the routines no longer find these connections once they are detached here.
  EnterCriticalSection(&m_csSend);
  // m_csSend makes this wait for a send in progress: OnReqData holds it from picking a connection
  // until the send returns, so no connection is detached in the middle of a send.
  detached = m_ppConn;
  count = m_nConnCount;
  m_ppConn = nullptr;
  m_nConnCount = 0;
  LeaveCriticalSection(&m_csSend);
  for (int i = 0; i < count; ++i) {
    __int64 id = detached[i]->OnGetOnlysigns();
    if (id > 0) DelIOCP(id);
  }
}

namespace {
// Destroys detached connections; called without the object lock, so that a connection's reader thread
// waiting for that lock in a routine is not waited for while the lock is held.
void FreeConnections(CKR_CltReqDataProcessIOCP** conns, int count) {
  for (int i = 0; i < count; ++i) delete conns[i];
  delete[] conns;
}
// Must run before DestroyConnectionsLocked, which empties the array. The ids let
// KR_AnswerLostRequests tell which pending requests belonged to the old connections.
std::vector<__int64> ConnIds(CKR_CltReqDataProcessIOCP** conns, int count) {
  std::vector<__int64> ids;
  for (int i = 0; i < count; ++i) ids.push_back(conns[i]->OnGetOnlysigns());
  return ids;
}
}  // namespace

// Works in stages: under csObject it makes the object unreachable for the shared lists, then, with
// the lock released, it waits for the thread, deletes the connections and finally drops the
// pending records.
CKR_ReqDataApi::~CKR_ReqDataApi() {
  KR_WireState& w = KR_Wire();
  CKR_CltReqDataProcessIOCP** conns = nullptr;
  int count = 0;
  HANDLE stopThread = nullptr;
  {
    CKRCriticalLock lock(w.csObject);
    DestroyConnectionsLocked(conns, count);
    for (auto it = w.reconnectQueue.begin(); it != w.reconnectQueue.end();)
      it = it->second == this ? w.reconnectQueue.erase(it) : std::next(it);
    w.objects.erase(std::remove(w.objects.begin(), w.objects.end(), this), w.objects.end());
    if (w.objects.empty() && w.thread) {
      // The stop flag is raised before the event, so a thread woken by the event already finds it
      // set.
      InterlockedExchange(&w.stop, 1);
      SetEvent(w.wake);
      stopThread = w.thread;  // the next construction starts a new one
      w.thread = nullptr;
    }
  }
  if (stopThread) {
    // Waits with csObject released, so others needing that lock are not held up, and for 5 seconds
    // at most, so a stuck thread cannot hang the destruction.
    WaitForSingleObject(stopThread, 5000);
    CloseHandle(stopThread);
  }
  FreeConnections(conns, count);
  {
    // Comes after the connections are deleted. The records are dropped without an answer, unlike
    // in OnConnect and OnClose, which pass lost requests to KR_AnswerLostRequests.
    CKRCriticalLock lock(w.csPending);
    for (auto it = w.pending.begin(); it != w.pending.end();) {
      if (it->second->owner == this) {
        delete it->second;
        it = w.pending.erase(it);
      } else {
        ++it;
      }
    }
  }
  delete[] m_pServers;
  DeleteCriticalSection(&m_csSend);
}

// ---------------------------------------------------------------------------------------------
// Connecting
// ---------------------------------------------------------------------------------------------
int CKR_ReqDataApi::OnConnect(const char* address, int port, const char*, const char*, int nConn) {
  // Opens nConn connections to one address and returns the result of the last one that succeeded,
  // or -1 if none did: results 5, -2 and 7 give 7, and the failed one stays in the array. With a
  // null address the connections are created but not connected, and the call returns -1.
  KR_WireState& w = KR_Wire();
  InterlockedExchange(&m_nLinkState, KR_LINKSTATE_NONE);
  if (nConn <= 0) return -1;
  CKR_CltReqDataProcessIOCP** old = nullptr;
  int oldCount = 0;
  std::vector<__int64> oldIds;
  CKR_CltReqDataProcessIOCP** failed = nullptr;
  int failedCount = 0;
  int result = -1;
  {
    CKRCriticalLock lock(w.csObject);
    oldIds = ConnIds(m_ppConn, m_nConnCount);
    DestroyConnectionsLocked(old, oldCount);
    CKR_CltReqDataProcessIOCP** conns = new CKR_CltReqDataProcessIOCP*[nConn];
    for (int i = 0; i < nConn; ++i) conns[i] = new CKR_CltReqDataProcessIOCP();
    // Keeps each object in the list once, however often it connects.
    if (std::find(w.objects.begin(), w.objects.end(), this) == w.objects.end()) w.objects.push_back(this);
    // The array and its count must change together, because OnReqData reads both under m_csSend.
    EnterCriticalSection(&m_csSend);
    m_ppConn = conns;
    m_nConnCount = nConn;
    LeaveCriticalSection(&m_csSend);
    if (address) {
      bool any = false;
      for (int i = 0; i < nConn; ++i) {
        // Both callbacks are set before connecting, since a status can arrive while ConnectServer
        // is still running.
        conns[i]->KR_CltSetRecvDataCallBackFun(&RecvPackCallback);
        conns[i]->KR_CltSetConnectStataCallBackFun(&LinkStatusCallback);
        CString text;
        int r = conns[i]->ConnectServer(text, address, port, "", 0, 32);
        // Set even after a failed attempt; until then OnReconnect returns 0 without looking for a
        // connection.
        InterlockedExchange(&w.connectRan, 1);
        if (r >= 0) {
          any = true;
          result = r;
        } else {
          KR_AddLogInfo(KR_LOG_WIRECLIENT, 1, "连接服务器%s:%d失败(%d): %s", address, port, r, (LPCSTR)text);
        }
      }
      if (any) {
        // A status may already have moved the state on; only "not connected" becomes "connected".
        InterlockedCompareExchange(&m_nLinkState, KR_LINKSTATE_CONNECTED, KR_LINKSTATE_NONE);
      } else {
        // With no link up, the new connections are detached as well, so OnReqData finds none and
        // returns -1.
        DestroyConnectionsLocked(failed, failedCount);
        result = -1;
      }
    }
  }
  // Called with csObject released and before the old connections are deleted. The new connections
  // have other records, as only the ids collected above are passed.
  KR_AnswerLostRequests(this, oldIds, m_pfnRecv);
  FreeConnections(old, oldCount);
  FreeConnections(failed, failedCount);
  return result;
}

// Creates one connection per server but connects only the first. Returns 0 even if that connect
// fails, so the caller learns the outcome from GetLinkStates or the status callback; -1 means only
// a missing or empty list.
int CKR_ReqDataApi::OnConnect(const KR_struConnect* servers, int n) {
  KR_WireState& w = KR_Wire();
  InterlockedExchange(&m_nLinkState, KR_LINKSTATE_NONE);
  if (n < 1 || !servers) return -1;
  CKR_CltReqDataProcessIOCP** old = nullptr;
  int oldCount = 0;
  std::vector<__int64> oldIds;
  CKR_CltReqDataProcessIOCP** failed = nullptr;
  int failedCount = 0;
  {
    CKRCriticalLock lock(w.csObject);
    oldIds = ConnIds(m_ppConn, m_nConnCount);
    DestroyConnectionsLocked(old, oldCount);
    delete[] m_pServers;
    m_pServers = new KR_struConnect[n];
    // Copied, so the caller's list need not outlive the call. The copy is kept even when the
    // connect fails, and is freed by the next such call or the destructor.
    std::memcpy(m_pServers, servers, sizeof(KR_struConnect) * n);
    m_nServerCount = n;
    CKR_CltReqDataProcessIOCP** conns = new CKR_CltReqDataProcessIOCP*[n];
    for (int i = 0; i < n; ++i) conns[i] = new CKR_CltReqDataProcessIOCP();
    if (std::find(w.objects.begin(), w.objects.end(), this) == w.objects.end()) w.objects.push_back(this);
    EnterCriticalSection(&m_csSend);
    m_ppConn = conns;
    m_nConnCount = n;
    m_nCurConn = 0;
    LeaveCriticalSection(&m_csSend);
    CKR_CltReqDataProcessIOCP* c = conns[m_nCurConn];
    c->KR_CltSetRecvDataCallBackFun(&RecvPackCallback);
    c->KR_CltSetConnectStataCallBackFun(&LinkStatusCallback);
    char address[65];
    // The address field may fill all 64 bytes without a closing zero, hence the 65-byte text.
    std::memcpy(address, m_pServers[m_nCurConn].szAddress, 64);
    address[64] = 0;
    CString text;
    int r = c->ConnectServer(text, address, m_pServers[m_nCurConn].nPort, "", 0, 32);
    InterlockedExchange(&w.connectRan, 1);
    if (r < 0) {
      KR_AddLogInfo(KR_LOG_WIRECLIENT, 1, "连接服务器%s:%d失败(%d): %s", address, m_pServers[m_nCurConn].nPort, r,
                    (LPCSTR)text);
      DestroyConnectionsLocked(failed, failedCount);
    } else {
      InterlockedCompareExchange(&m_nLinkState, KR_LINKSTATE_CONNECTED, KR_LINKSTATE_NONE);
    }
  }
  KR_AnswerLostRequests(this, oldIds, m_pfnRecv);
  FreeConnections(old, oldCount);
  FreeConnections(failed, failedCount);
  return 0;
}

// Answers what was still pending on the closed connections, then deletes them. The object stays in
// the list and keeps its callbacks, so OnConnect may follow. Returns 1 even if nothing was
// connected.
int CKR_ReqDataApi::OnClose() {
  KR_WireState& w = KR_Wire();
  CKR_CltReqDataProcessIOCP** old = nullptr;
  int oldCount = 0;
  std::vector<__int64> oldIds;
  {
    CKRCriticalLock lock(w.csObject);
    oldIds = ConnIds(m_ppConn, m_nConnCount);
    DestroyConnectionsLocked(old, oldCount);
  }
  KR_AnswerLostRequests(this, oldIds, m_pfnRecv);
  FreeConnections(old, oldCount);
  return 1;
}

// Returns 0 for an id this object does not have, otherwise the connection's own result. csObject
// is held throughout, so the connection cannot be detached meanwhile; attempts are counted whether
// or not they succeed.
int CKR_ReqDataApi::OnReconnect(__int64 connId, CString& text) {
  KR_WireState& w = KR_Wire();
  if (!w.connectRan) return 0;
  CKRCriticalLock lock(w.csObject);
  for (int i = 0; i < m_nConnCount; ++i) {
    if (m_ppConn[i]->OnGetOnlysigns() == connId) {
      ++m_nReconnectTimes;
      m_nReconnectFlag = 1;
      return m_ppConn[i]->OnReconnect(text);
    }
  }
  return 0;
}

int CKR_ReqDataApi::GetLinkStates() { return m_nLinkState; }

int CKR_ReqDataApi::OnGetData(__KR_AnsHead_Normal&, int, char*&, int&) { return 0; }

// Null is accepted here and removes the callback, whereas the receive callback below refuses null
// and keeps the earlier one.
int CKR_ReqDataApi::KR_CltSetConnectStatusCallBackFun(KR_CltConnectStatusCallBack fn) {
  CKRCriticalLock lock(KR_Wire().csObject);
  m_pfnStatus = fn;
  return 0;
}

int CKR_ReqDataApi::KR_CLTREQDATA_SetRecvDataCallBackFun(KR_CltRecvDataCallBack fn) {
  if (!fn) return -1;
  CKRCriticalLock lock(KR_Wire().csObject);
  m_pfnRecv = fn;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Sending
// ---------------------------------------------------------------------------------------------
__int64 CKR_ReqDataApi::OnReqData(__KR_ReqHead_Normal* head, const char* body, int n) {
  // Measures the records, builds the frame for the service, encrypts it if needed, files a pending
  // record and sends. A result above 0 means sent; requests refused before sending give -1.
  if (!head || (!body && n > 0)) return -1;
  KR_WireState& w = KR_Wire();
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  const int service = h.nServiceType;

  // Record bytes the frame carries: group 0 for the trade services, every group for market data.
  int64_t bytes = 0;
  if (service == KR_SERVICE_MARKET) {
    // The clamp keeps the loop inside the count and size arrays. Groups of 2 records of 100 bytes
    // and 3 of 40 make 320 bytes.
    const int groups = std::min<int>(std::max<int>(h.nItemGroups, 0), KR_MAX_ITEM_GROUPS);
    for (int i = 0; i < groups; ++i) {
      if (h.nItemCount[i] < 0 || h.nItemSize[i] < 0) return -1;
      bytes += GroupBytes(h.nItemCount[i], h.nItemSize[i]);
    }
  } else {
    if (h.nItemCount[0] < 0 || h.nItemSize[0] < 0) return -1;
    bytes = GroupBytes(h.nItemCount[0], h.nItemSize[0]);
  }
  // This limit of 16,777,216 bytes also keeps the later conversions of head size plus records to
  // int in range.
  if (bytes > kMaxRequestBytes || (bytes > 0 && !body)) return -1;

  int date = 0, time = 0;
  // Read once: the frame head, the key text and the send must all carry the same date, which two
  // readings around midnight would not give.
  KRComBaseTool_GetDateMillTime(&date, &time);

  char* buf = nullptr;
  int len = 0, rawLen = 0, compressed = 1;
  switch (service) {
    case KR_SERVICE_TRADE:
    case KR_SERVICE_BALANCE: {
      KR_struTradeFrameHead fh;
      std::memset(&fh, 0, sizeof fh);
      fh.nHeadSize = sizeof fh;
      fh.nDate = date;
      fh.nTime = time;
      // Station address: the dotted parts of the local IPv4 text, one low byte each, in text order.
      const char* p = w.localIP;
      for (int part = 0; part < 4 && *p; ++part) {
        char num[12] = {};
        int k = 0;
        while (*p && *p != '.' && k < 11) num[k++] = *p++;
        while (*p && *p != '.') ++p;
        fh.station[part] = static_cast<unsigned char>(std::atoi(num) & 0xFF);
        if (*p == '.') ++p;
      }
      std::memcpy(fh.szMac, w.localMac, strnlen(w.localMac, 15));
      std::memcpy(fh.szRoute, h.szRoute, strnlen(h.szRoute, 7));  // at most 7 characters and the zero
      fh.nReqClass = h.nReqClass;
      fh.nFunNo = h.nFunNo;
      fh.nRecCount = h.nItemCount[0];
      fh.nRecSize = h.nItemSize[0];
      rawLen = static_cast<int>(sizeof fh + bytes);
      // On failure a buffer the codec may have left is freed first. Clearing compressed matters
      // twice: it selects the padding method below and is passed on to the send.
      if (KRTrade_ReqData_Compress(&buf, &len, 0, &fh, body) != 0) {
        delete[] buf;
        compressed = 0;
        buf = RawFrame(&fh, sizeof fh, body, bytes, &len);
      }
      break;
    }
    case KR_SERVICE_MANAGE: {
      // The head itself travels; its date and time are stamped into the caller's head too.
      std::memcpy(reinterpret_cast<char*>(head) + offsetof(__KR_ReqHead_Normal, nDate), &date, 4);
      std::memcpy(reinterpret_cast<char*>(head) + offsetof(__KR_ReqHead_Normal, nTime), &time, 4);
      h.nDate = date;
      h.nTime = time;
      buf = RawFrame(&h, sizeof h, body, bytes, &len);
      rawLen = static_cast<int>(sizeof(KR_struMarketFrameHead) + bytes);  // 77 + records, as the servers expect
      compressed = 0;
      break;
    }
    case KR_SERVICE_MARKET: {
      KR_struMarketFrameHead mh;
      std::memset(&mh, 0, sizeof mh);
      mh.nHeadSize = sizeof mh;
      mh.nServiceType = service;
      mh.nFunNo = h.nFunNo;
      mh.nItemGroups = h.nItemGroups;
      std::memcpy(mh.nItemCount, h.nItemCount, sizeof mh.nItemCount);
      std::memcpy(mh.nItemSize, h.nItemSize, sizeof mh.nItemSize);
      mh.cTag = h.cTag;
      mh.nDate = date;
      mh.nTime = time;
      mh.nReqClass = h.nReqClass;
      rawLen = static_cast<int>(sizeof mh + bytes);
      if (KRMDCenter_ReqData_Compress(&buf, &len, 0, &mh, body) != 0) {
        delete[] buf;
        compressed = 0;
        buf = RawFrame(&mh, sizeof mh, body, bytes, &len);
      }
      break;
    }
    default:
      // Nothing has been allocated or filed yet, so there is nothing to undo.
      return -1;
  }
  const int encrypted = service == KR_SERVICE_BALANCE ? 0 : 1;

  if (encrypted) {
    // Rounds up to a multiple of 8: 77 becomes 80, and 80 stays 80. A raw frame needs at most 7 of
    // its 10 slack bytes.
    const int padded = (len + 7) & ~7;
    if (compressed && padded != len) {
      // The codec's buffer promises no slack behind its frame: pad in a buffer of our own.
      char* p = new char[padded]();
      std::memcpy(p, buf, len);
      delete[] buf;
      buf = p;
    }
    // From here len includes the padding, while rawLen remains the unpadded, uncompressed size;
    // both go to the send.
    len = padded;
    char key[33];
    KR_CLTREQDATA_BuildKeyText(service, date, key);
    // Encrypts in place, so buf must already hold the padded length. The key text is wiped on both
    // paths with SecureZeroMemory, which the optimiser may not drop as it may a memset of a dying
    // buffer.
    if (w.encryptor.D3desEncrypt(key, KR_DES_MODE_3DES, buf, buf, len, KR_DES_BLOCK) != 0) {
      SecureZeroMemory(key, sizeof key);
      delete[] buf;
      return -1;
    }
    SecureZeroMemory(key, sizeof key);
  }

  KR_PendingRecord* rec = new KR_PendingRecord;
  rec->owner = this;
  // The head carries the window handle as a 32-bit value; LongToHandle sign-extends it to pointer
  // size.
  rec->wnd = static_cast<HWND>(LongToHandle(h.nWnd));
  rec->ansMsg = h.nAnsMsg;
  rec->packId = 0;
  // Both fields come from group 0: a count of 5 gives multiRow 1 and remaining 5, a count of 1
  // gives 0 and 1.
  rec->multiRow = h.nItemCount[0] > 1 ? 1 : 0;
  rec->remaining = h.nItemCount[0];
  rec->lastPartMs = 0;
  rec->funNo = h.nFunNo;
  rec->tag = h.cTag;
  rec->standing = h.nStanding;
  rec->reqClass = h.nReqClass;
  rec->connId = 0;
  rec->service = service;

  // The request is filed under its pack id and connection before the packet leaves, so that an answer arriving
  // at once on the reader thread finds its record and a link lost during the send answers it; the pending lock is
  // not held across the send, which may wait for the socket while that same reader needs the lock to deliver.
  const int64_t id = KR_SockLinkNewPackId();
  rec->packId = id;
  __int64 r = -1;
  EnterCriticalSection(&m_csSend);
  // The index is checked because the single-address OnConnect replaces the array without resetting
  // it: index 2 with one connection falls back to 0.
  CKR_CltReqDataProcessIOCP* c = m_nConnCount > 0 ? m_ppConn[m_nCurConn < m_nConnCount ? m_nCurConn : 0] : nullptr;
  if (c) {
    rec->connId = c->OnGetOnlysigns();
    {
      CKRCriticalLock lock(w.csPending);
      // Once filed, the record can be taken and deleted by another thread, so rec is not
      // dereferenced after this line; the failure branch only compares the pointer.
      w.pending[id] = rec;
    }
    r = c->OnSendData_Id(id, buf, len, rawLen, encrypted, compressed, service, date);
  }
  LeaveCriticalSection(&m_csSend);
  if (!c) {
    // Without a connection the record was never filed, so it is deleted directly.
    delete rec;
    delete[] buf;
    return r;
  }
  {
    CKRCriticalLock lock(w.csPending);
    if (r > 0) {
      std::memcpy(reinterpret_cast<char*>(head) + offsetof(__KR_ReqHead_Normal, nPackId), &id, 8);
      if (h.nStanding == 1) {
        // A standing request replaces the one of the same requester, message, tag, function and class.
        for (auto it = w.pending.begin(); it != w.pending.end(); ++it) {
          KR_PendingRecord* o = it->second;
          // The new record is already in the map and would match itself, hence the id test.
          // Replacing only after a successful send leaves the earlier standing request in place if
          // the new one fails.
          if (it->first != id && o->standing == 1 && o->wnd == static_cast<HWND>(LongToHandle(h.nWnd)) &&
              o->ansMsg == h.nAnsMsg && o->tag == h.cTag && o->funNo == h.nFunNo && o->reqClass == h.nReqClass) {
            delete o;
            w.pending.erase(it);
            break;
          }
        }
      }
    } else {
      // Not sent: the record goes again, unless something already took it.
      auto it = w.pending.find(id);
      if (it != w.pending.end() && it->second == rec) {
        delete rec;
        w.pending.erase(it);
      }
    }
  }
  // Freed whether or not the send succeeded, so the send must not keep the pointer.
  delete[] buf;
  return r;
}
