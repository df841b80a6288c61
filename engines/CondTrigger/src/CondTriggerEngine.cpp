// The condition-order engine: lifecycle, worker cycle, the table, the snapshot subscription, the fill
// sound and the hidden answer window.
#include "CondTriggerEngine.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstring>

#include "KrQueryKitCore.h"
#include "KrServerHeld.h"
#include "KrErrorLog.h"
#include "LogSink.h"
#include "SettingsVault.h"
#include "ToolBox.h"

namespace {

// This is the stride of both m_pCodes and m_pRequest: RefreshSubscription copies whole records
// from one to the other, so the two must keep the same layout.
const int kCodeSize = static_cast<int>(sizeof(CKRDCM_struOptionMarketCode));
const int kSnapshotSize = static_cast<int>(sizeof(KRMD_struOptionSnapshot));
// The same m_pBasic array is walked with kFireBasicSize in the firing code, so the two sizes have
// to change together.
const int kBasicSize = 220;
const int kFillSize = 424;
// WM_USER is 1024, so this is message 1925 and the next one 1825. The message map below ties each
// number to its handler.
const UINT kMarketAnswerMsg = WM_USER + 901;
const UINT kTradeAnswerMsg = WM_USER + 801;
const UINT kWaitIdleMsg = WM_USER + 28977;

// A 16-character code can fill its field with no terminator, so the read is bounded at 16 instead
// of trusting a zero to be there.
std::string CodeKey(const char* code) {
  return std::string(code, strnlen(code, 16));
}

// Bytes after a terminator do not count, which keeps this in step with CodeKey: two codes are the
// same here exactly when their keys are equal.
bool SameCode(const char* a, const char* b) {
  return std::strncmp(a, b, 16) == 0;
}

// hhmmss of local time, from one clock reading.
int LocalHhmmss() {
  // 09:30:05 gives 9 * 10000 + 30 * 100 + 5 = 93005, so a morning hour has no leading zero.
  SYSTEMTIME t;
  KRComBaseTool_GetLocalTime(&t);
  return t.wHour * 10000 + t.wMinute * 100 + t.wSecond;
}

}  // namespace

// ---- the hidden window ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKRVirtureWnd, CWnd)

CKRVirtureWnd::CKRVirtureWnd() : m_pEngine(nullptr), m_nBusy(0), m_nWaiting(0) {
  std::memset(m_szAnsHead, 0, sizeof m_szAnsHead);
  const int size = 205;
  std::memcpy(m_szAnsHead, &size, sizeof size);
}

// The engine pointer is cleared first, so a message dispatched while the window is being destroyed
// finds no engine to call. Windows lets only the creating thread destroy a window, so this belongs
// on the thread that ran StartEngine.
CKRVirtureWnd::~CKRVirtureWnd() {
  m_pEngine = nullptr;
  if (GetSafeHwnd()) DestroyWindow();
}

void CKRVirtureWnd::BeginModalState() {
  EnableWindow(FALSE);
}
void CKRVirtureWnd::EndModalState() {
  EnableWindow(TRUE);
}

// wParam is the address of an answer head with at least 205 readable bytes; a null one is ignored.
// The bytes are copied into a properly aligned local before its fields are read, which stays
// inside the buffer as long as __KR_AnsHead_Normal is no larger than 205 bytes.
LRESULT CKRVirtureWnd::OnMsgMarketAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  std::memcpy(m_szAnsHead, reinterpret_cast<const void*>(wParam), sizeof m_szAnsHead);
  __KR_AnsHead_Normal head;
  std::memcpy(&head, m_szAnsHead, sizeof head);
  if (m_pEngine) m_pEngine->OnMarketAnswer(head);
  return 1;
}

LRESULT CKRVirtureWnd::OnMsgTradeAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  std::memcpy(m_szAnsHead, reinterpret_cast<const void*>(wParam), sizeof m_szAnsHead);
  __KR_AnsHead_Normal head;
  std::memcpy(&head, m_szAnsHead, sizeof head);
  if (m_pEngine) m_pEngine->OnTradeAnswer(head);
  return 1;
}

LRESULT CKRVirtureWnd::OnMsgWaitIdle(WPARAM, LPARAM) {
  while (m_nBusy) {  // nothing in this library sets it
    m_nWaiting = 1;
    Sleep(10);
  }
  m_nWaiting = 0;
  return 1;
}

BEGIN_MESSAGE_MAP(CKRVirtureWnd, CWnd)
ON_MESSAGE(kMarketAnswerMsg, OnMsgMarketAnswer)
ON_MESSAGE(kTradeAnswerMsg, OnMsgTradeAnswer)
ON_MESSAGE(kWaitIdleMsg, OnMsgWaitIdle)
END_MESSAGE_MAP()

// ---- construction and lifecycle -------------------------------------------------------------------

CKR_CondTriggerEngine::CKR_CondTriggerEngine()
    : m_hThread(nullptr),
      m_hWake(CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      m_nStop(0),
      m_nTradeServer(-1),
      m_nMarketHandle(-1),
      m_pRequest(nullptr),
      m_nRequest(0),
      m_pCodes(nullptr),
      m_nCodes(0),
      m_pSnapshots(nullptr),
      m_nSnapshots(0),
      m_pBasic(nullptr),
      m_nBasic(0),
      m_pHoldings(nullptr),
      m_nHoldings(0),
      m_pAnswers(nullptr),
      m_nAnswers(0),
      m_pFills(nullptr),
      m_nFills(0),
      m_pTradeAccounts(nullptr),
      m_nTradeAccounts(0),
      m_pMarketAccounts(nullptr),
      m_nMarketAccounts(0),
      m_nTradeAccount(-1),
      m_nLastFillCount(-1),
      m_pWnd(nullptr),
      m_nHolderRow(-1),
      m_bMacRead(false),
      m_nRefCounter(0),
      m_nRiskMsgSize(256),
      m_nRefreshCycle(6) {
  InitializeCriticalSection(&m_csTable);
  InitializeCriticalSection(&m_csOrder);
  std::memset(m_template, 0, sizeof m_template);
  std::memset(m_szMac, 0, sizeof m_szMac);
  std::memset(m_szOrderRef, 0, sizeof m_szOrderRef);
  std::memset(m_szRiskMsg, 0, sizeof m_szRiskMsg);
}

// The worker is waited for without a time limit before anything is freed, because it uses the
// arrays, the window handle and both locks. A caller that needs a bounded wait has to call
// StopWorker with its own limit first and keep the engine if that returns false.
CKR_CondTriggerEngine::~CKR_CondTriggerEngine() {
  StopWorker(INFINITE);
  if (m_hWake) CloseHandle(m_hWake);
  delete[] m_pRequest;
  delete[] m_pCodes;
  delete[] m_pSnapshots;
  delete[] m_pBasic;
  delete[] m_pHoldings;
  delete[] m_pAnswers;
  delete[] m_pFills;
  KR_KitFreeTradeAccounts(m_pTradeAccounts, m_nTradeAccounts);
  delete[] m_pMarketAccounts;
  if (m_pWnd) {
    m_pWnd->m_pEngine = nullptr;
    delete m_pWnd;  // destroys the window
  }
  // The locks go last: until the window is gone, an answer handler could still enter m_csTable.
  DeleteCriticalSection(&m_csOrder);
  DeleteCriticalSection(&m_csTable);
}

// Can be called again: each part is made only if it is missing. The window comes before the
// worker, so the first order sent already has a window for its answer, and the calling thread must
// pump messages to receive it. If only the thread fails, the window stays and a later call retries
// the thread alone.
bool CKR_CondTriggerEngine::StartEngine(bool runWorker) {
  if (!m_pWnd) {
    m_pWnd = new CKRVirtureWnd();
    m_pWnd->m_pEngine = this;
    // Message-only: it receives posted answers and is never shown.
    if (!m_pWnd->CreateEx(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr)) {
      KR_ADD_ERROR_LOGF(0, 6, "CKR_CondTriggerEngine::StartEngine", __LINE__, "条件单应答窗口创建失败");
      delete m_pWnd;
      m_pWnd = nullptr;
      return false;
    }
  }
  if (runWorker && !m_hThread) {
    // The flag may still be 1 from an earlier StopWorker; a new worker would then leave its loop
    // without running a cycle.
    InterlockedExchange(&m_nStop, 0);
    // GetModuleHandleExA finds the module by the address of the worker procedure and adds a
    // reference to it. The worker gives that reference back when it ends; if the call fails, the
    // handle stays null and the worker returns normally.
    m_hWorkerModule = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&ConditionWorkerProc),
                         &m_hWorkerModule);
    m_hThread = CreateThread(nullptr, 0, ConditionWorkerProc, this, 0, nullptr);
    if (!m_hThread) {
      // No worker exists to give the reference back, so it is released here.
      if (m_hWorkerModule) ::FreeLibrary(m_hWorkerModule);
      m_hWorkerModule = nullptr;
      return false;
    }
  }
  return true;
}

// On a time-out the thread handle and the stop flag stay as they are: the worker still ends after
// its current cycle, WorkerRunning stays true and a second call waits again. A caller holding
// m_csTable must not wait here, since the worker needs that lock to finish its cycle.
bool CKR_CondTriggerEngine::StopWorker(DWORD timeoutMs) {
  if (!m_hThread) return true;
  // The flag is set before the event. The event cuts the 500 ms sleep short, and if a cycle is
  // running it stays signalled until the worker's next wait.
  InterlockedExchange(&m_nStop, 1);
  SetEvent(m_hWake);
  if (WaitForSingleObject(m_hThread, timeoutMs) != WAIT_OBJECT_0) return false;
  CloseHandle(m_hThread);
  m_hThread = nullptr;
  return true;
}

// The 500 ms count from the end of one cycle to the start of the next, so a slow cycle delays the
// next one and cycles do not overlap. The compare-exchange of 0 with 0 changes nothing; it is an
// atomic read of the flag.
DWORD WINAPI CKR_CondTriggerEngine::ConditionWorkerProc(LPVOID param) {
  CKR_CondTriggerEngine* e = static_cast<CKR_CondTriggerEngine*>(param);
  const HMODULE held = e->m_hWorkerModule;
  while (WaitForSingleObject(e->m_hWake, 500) == WAIT_TIMEOUT && InterlockedCompareExchange(&e->m_nStop, 0, 0) != 1)
    e->RunCycle();
  // The module's hold let go as the thread ends, never before it has left the module's code.
  if (held) ::FreeLibraryAndExitThread(held, 0);
  // Reached only without a module reference, because FreeLibraryAndExitThread does not return.
  return 0;
}

// ---- the worker cycle -----------------------------------------------------------------------------

void CKR_CondTriggerEngine::RunCycle() {
  // The order matters: the servers are renewed first, and ScanTriggers loads the code list that
  // RefreshSubscription below needs to build a request.
  RenewServers();
  ScanTriggers();
  CheckFills();
  bool complete;
  {
    CKRCriticalLock lock(m_csTable);
    // A request list that holds no code is no subscription: it is made again until the codes are known.
    complete = m_nRequest > 0 && (m_pBasic || m_nBasic);
  }
  if (complete) return;
  // The counter starts at 6, so the first incomplete cycle refreshes at once. After that it counts
  // 0 to 6 over six cycles and the seventh refreshes again, about every 3.5 seconds plus the
  // cycles' own time.
  if (m_nRefreshCycle < 6) {
    ++m_nRefreshCycle;
  } else {
    RefreshSubscription();
    m_nRefreshCycle = 0;
  }
}

// Every cycle, before the pass: a server that has ended (a switch of site, a lost link and a new login on a new
// server) or whose account has no login is looked up again, so conditions are checked against the live market
// server's snapshots and fire through the live trade server.
void CKR_CondTriggerEngine::RenewServers() {
  if (KrHeldServerStale(m_nMarketHandle, KR_Kit().RADorivuGetServerState)) {
    const int before = m_nMarketHandle;
    FindMarketHandle();
    // Finding the same handle again keeps the snapshots; they are dropped only for a different,
    // valid server.
    if (m_nMarketHandle > 0 && m_nMarketHandle != before) {
      {
        // The old server's snapshots are no price any more; the new one is asked for the table's codes.
        CKRCriticalLock lock(m_csTable);
        m_nSnapshots = 0;
        m_snapIndex.clear();
      }
      RefreshSubscription();
    }
  }
  bool loggedIn = false;
  {
    // The account row is read under the lock because FindOptionTradeAccount frees and replaces the
    // whole array.
    CKRCriticalLock lock(m_csTable);
    loggedIn = m_nTradeAccount >= 0 && m_nTradeAccount < m_nTradeAccounts && m_pTradeAccounts &&
               m_pTradeAccounts[m_nTradeAccount].pLoginRows && m_pTradeAccounts[m_nTradeAccount].nLoginCount > 0;
  }
  if (KrHeldServerStale(m_nTradeServer, KR_Kit().ZIVeravGetServerState, loggedIn)) {
    const int before = m_nTradeServer;
    FindOptionTradeAccount();
    if (m_nTradeServer != before) m_nLastFillCount = -1;  // the new server's fills are counted from now
  }
}

// The handle is -1 until an option entry is found, so a failed call and a list without one end the
// same way. The first option entry wins.
void CKR_CondTriggerEngine::FindMarketHandle() {
  CKRCriticalLock lock(m_csTable);
  m_nMarketHandle = -1;
  delete[] m_pMarketAccounts;
  m_pMarketAccounts = nullptr;
  m_nMarketAccounts = 0;
  if (KR_Kit().RADorivuGetServerAccoutInfo(m_pMarketAccounts, m_nMarketAccounts, 0) != 0) {
    m_pMarketAccounts = nullptr;
    m_nMarketAccounts = 0;
    return;
  }
  for (int i = 0; i < m_nMarketAccounts && m_pMarketAccounts; ++i)
    if (m_pMarketAccounts[i].nType == KRRADORIVU_OPTION) {
      m_nMarketHandle = m_pMarketAccounts[i].nHandle;
      return;
    }
}

// m_nTradeAccount is a position in m_pTradeAccounts, so array and position are replaced together
// under the lock. Code that uses the position checks it against the count first.
void CKR_CondTriggerEngine::FindOptionTradeAccount() {
  CKRCriticalLock lock(m_csTable);
  KR_KitFreeTradeAccounts(m_pTradeAccounts, m_nTradeAccounts);
  m_nTradeServer = -1;
  m_nTradeAccount = -1;
  m_nHolderRow = -1;
  if (KR_Kit().ZIVeravGetServerAccoutInfo(m_pTradeAccounts, m_nTradeAccounts, 0) != 0) {
    m_pTradeAccounts = nullptr;
    m_nTradeAccounts = 0;
    return;
  }
  for (int i = 0; i < m_nTradeAccounts && m_pTradeAccounts; ++i)
    if (m_pTradeAccounts[i].nKind == KRZIVERAV_OPTION) {
      m_nTradeServer = m_pTradeAccounts[i].nServerId;
      m_nTradeAccount = i;
      return;
    }
}

// Any change of the count plays one sound, however many fills came. With no earlier count (-1), a
// first count of 3 is stored silently; a later 5 plays one sound. m_pFills is used by the worker's
// cycle alone, so no lock is taken.
void CKR_CondTriggerEngine::CheckFills() {
  // Only a count the layer gave counts: a failed copy (no server yet) is not a first count.
  if (KR_Kit().ZIVeravGetMaintianData(m_nTradeServer, 140306, m_pFills, m_nFills, m_nFills * kFillSize) != 0) return;
  if (m_nFills != m_nLastFillCount) {
    if (m_nLastFillCount != -1)
      PlayParamSound(krquery::kSoundFill);
    m_nLastFillCount = m_nFills;
  }
}

// The settings buffer belongs to this method and is freed on both outcomes. Without settings or a
// path there is simply no sound, and SND_ASYNC keeps the caller from waiting for the playback.
void CKR_CondTriggerEngine::PlayParamSound(int kind) {
  void* buf = nullptr;
  int count = 0;
  if (KR_Kit().GetDefaultParam(buf, count, 0) == 0 && buf && count > 0) {
    const std::string path = krquery::SoundPath(static_cast<const char*>(buf), kind);
    if (!path.empty()) AfxPlaySound(path.c_str(), SND_FILENAME | SND_ASYNC);
  }
  delete[] static_cast<char*>(buf);
}

// ---- the table ------------------------------------------------------------------------------------

int CKR_CondTriggerEngine::SetConditions(KR_struCondTrigger* records, int count) {
  // Returns the number of records taken, or -1 for a null or empty array. The time is written into
  // the caller's own records too.
  if (!records || count <= 0) return -1;
  const int now = LocalHhmmss();
  for (int i = 0; i < count; ++i) records[i].nTime = now;
  {
    CKRCriticalLock lock(m_csTable);
    for (int i = 0; i < count; ++i) {
      const KR_struCondTrigger& r = records[i];
      // Quantity is not part of the match. Entering the same condition with 5 after 10 leaves one
      // entry with 5, at the end of the table, and within one call a later duplicate replaces an
      // earlier one.
      auto same = std::find_if(m_table.begin(), m_table.end(), [&](const KR_CondEntry& e) {
        return SameCode(e.rec.szOptionCode, r.szOptionCode) && e.rec.nKind == r.nKind && e.rec.nTwoWay == r.nTwoWay &&
               e.rec.nCovered == r.nCovered && e.rec.llTriggerPrice == r.llTriggerPrice && e.rec.nPriceWay == r.nPriceWay;
      });
      if (same != m_table.end()) m_table.erase(same);
      KR_CondEntry e;
      e.rec = r;
      e.state = KR_CONDSTATE_ARMED;
      std::memset(e.szOrderRef, 0, sizeof e.szOrderRef);
      m_table.push_back(e);
    }
  }
  // Called after the lock's block has ended; RefreshSubscription takes the lock itself.
  RefreshSubscription();
  return count;
}

int CKR_CondTriggerEngine::GetConditions(KR_struCondTrigger*& records, int& count, int capacityBytes) {
  CKRCriticalLock lock(m_csTable);
  const int size = static_cast<int>(m_table.size());
  if (size == 0) {
    delete[] records;
    records = nullptr;
    count = 0;
    return 0;
  }
  const int record = static_cast<int>(sizeof(KR_struCondTrigger));
  // The caller's array is reused only if its stated size agrees with its count and the table fits.
  // With count 3 and room for 3, a table of 2 is written in place and count becomes 2; a table of
  // 4 gets a new array.
  const bool reuse = records && count > 0 && capacityBytes == count * record && capacityBytes >= size * record;
  if (!reuse) {
    delete[] records;
    records = new KR_struCondTrigger[static_cast<size_t>(size)];  // freed by the caller as the same type
  }
  std::memset(records, 0, static_cast<size_t>(size) * record);
  for (int i = 0; i < size; ++i) records[i] = m_table[i].rec;
  count = size;
  return 0;
}

// Removes the first match by code, kind and trigger price. Conditions that differ only in other
// fields match as well, so one call takes the earliest of them. Returns 0 when one was removed,
// otherwise -1.
int CKR_CondTriggerEngine::Cancel(const char* code, int kind, __int64 triggerPrice) {
  if (!code) return -1;
  int result = -1;
  {
    CKRCriticalLock lock(m_csTable);
    if (m_table.empty()) return -1;
    auto it = std::find_if(m_table.begin(), m_table.end(), [&](const KR_CondEntry& e) {
      return SameCode(e.rec.szOptionCode, code) && e.rec.nKind == kind && e.rec.llTriggerPrice == triggerPrice;
    });
    if (it != m_table.end()) {
      m_table.erase(it);
      result = 0;
    }
  }
  RefreshSubscription();
  return result;
}

// ScanTriggers holds this lock for its whole pass, so this waits for a running pass and then
// clears what is left. Orders already sent stay in m_orders.
int CKR_CondTriggerEngine::CancelAll() {
  CKRCriticalLock lock(m_csTable);
  m_table.clear();
  return 0;
}

std::vector<KR_CondEntry> CKR_CondTriggerEngine::Table() {
  CKRCriticalLock lock(m_csTable);
  return m_table;
}

std::vector<KR_CondOrder> CKR_CondTriggerEngine::Orders() {
  CKRCriticalLock lock(m_csTable);
  return std::vector<KR_CondOrder>(m_orders.begin(), m_orders.end());
}

// ---- the subscription -----------------------------------------------------------------------------

void CKR_CondTriggerEngine::IndexCodeList() {
  m_codeIndex.clear();
  for (int i = m_nCodes - 1; i >= 0 && m_pCodes; --i)  // backwards, so the first record of a code wins
    m_codeIndex[CodeKey(m_pCodes + static_cast<size_t>(i) * kCodeSize)] = i;
}

// The index holds positions in m_pBasic, so it must be rebuilt whenever that array is replaced.
void CKR_CondTriggerEngine::IndexBasicInfo() {
  m_basicIndex.clear();
  for (int i = m_nBasic - 1; i >= 0 && m_pBasic; --i)
    m_basicIndex[CodeKey(m_pBasic + static_cast<size_t>(i) * kBasicSize)] = i;
}

void CKR_CondTriggerEngine::LoadBasicInfo() {
  if (KR_Kit().RADorivuGetMaintianData(m_nMarketHandle, 1032, m_pBasic, m_nBasic, m_nBasic * kBasicSize, nullptr, 0,
                                       0) == 0)
    IndexBasicInfo();
}

void CKR_CondTriggerEngine::RefreshSubscription() {
  CKRCriticalLock lock(m_csTable);
  if (m_table.empty()) return;
  delete[] m_pRequest;
  // One slot per condition is the upper bound; three conditions on two codes fill two slots.
  m_pRequest = new char[m_table.size() * kCodeSize];
  m_nRequest = 0;
  for (const KR_CondEntry& e : m_table) {
    bool listed = false;
    for (int i = 0; i < m_nRequest && !listed; ++i)
      listed = SameCode(m_pRequest + static_cast<size_t>(i) * kCodeSize, e.rec.szOptionCode);
    if (listed) continue;
    auto it = m_codeIndex.find(CodeKey(e.rec.szOptionCode));
    // A code the list does not hold is left out of the request.
    if (it == m_codeIndex.end()) continue;
    std::memcpy(m_pRequest + static_cast<size_t>(m_nRequest) * kCodeSize,
                m_pCodes + static_cast<size_t>(it->second) * kCodeSize, kCodeSize);
    ++m_nRequest;
  }
  if (m_nRequest > 0) SendSnapshotRequest();
  if (!m_pBasic && m_nBasic == 0) LoadBasicInfo();
}

int CKR_CondTriggerEngine::SendSnapshotRequest() {
  // RefreshSubscription already holds this lock; a critical section lets the same thread enter
  // again.
  CKRCriticalLock lock(m_csTable);
  if (!m_pRequest || m_nRequest <= 0) return -1;
  __KR_ReqHead_Normal head;
  std::memset(&head, 0, sizeof head);
  head.nHeadSize = sizeof head;
  head.nServiceType = KR_SERVICE_MARKET;
  head.nFunNo = 1104;
  head.nItemGroups = 1;
  head.nItemCount[0] = m_nRequest;
  head.nItemSize[0] = kCodeSize;
  head.nAnsMsg = static_cast<int32_t>(kMarketAnswerMsg);
  int date = 0, time = 0;
  KRComBaseTool_GetDateMillTime(&date, &time);
  head.nDate = date;
  head.nTime = time / 1000;
  head.nReqClass = KR_SERVICE_TRADE;
  return KR_Kit().RADorivuSendReqData(m_nMarketHandle, reinterpret_cast<char*>(&head), m_pRequest, nullptr, nullptr,
                                      nullptr, nullptr);
}

void CKR_CondTriggerEngine::OnMarketAnswer(const __KR_AnsHead_Normal& head) {
  // Only a successful basic-information answer (1032) is used. The snapshots asked for with 1104
  // are fetched by ScanTriggers in each pass.
  if (head.nResult != 0 || head.nFunNo != 1032) return;
  CKRCriticalLock lock(m_csTable);
  __KR_AnsHead_Normal copy = head;
  delete[] m_pBasic;
  m_pBasic = nullptr;
  m_nBasic = 0;
  if (KR_Kit().RADorivuGetAnsData(m_nMarketHandle, reinterpret_cast<char*>(&copy), 0, m_pBasic, m_nBasic) != 0) {
    m_pBasic = nullptr;
    m_nBasic = 0;
  }
  // Rebuilt after a failure too, which empties the index; its old positions would point into the
  // freed array.
  IndexBasicInfo();
}
