// The trade statistics pane, its strip and its worker thread.
#include <cstring>

#include "KrAccountStore.h"
#include "KrQueryStatistics.h"
#include "KrQuoteStore.h"
#include "KrWindowKeys.h"
#include "KrErrorLog.h"
#include "LogSink.h"
#include "KrQueryColumns.h"
#include "QueryDeckRes.h"
#include "SettingsVault.h"
#include "ToolBox.h"

using krquery::StatLine;

namespace {

// Shows the day's trades grouped into lines with their profit, and keeps that profit current from
// a timer, a button and a worker thread. The pane reads code lists, fills and snapshots into one
// Shared state; the pane and the worker both run Compute on it, and its critical section keeps
// them apart. The list and the strip's total are fed from copies taken under that lock. The worker
// owns a share of the state, so the state outlives the pane if the thread is slow to stop.
const krquery::ListColumn kStatColumns[] = {
    {"合约编码", 31005, 68, 16, 0, 80, 5, 2},  {"合约名称", 31005, 4, 40, 0, 120, 5, 0},
    {"类别", 31204, 88, 4, 0, 48, 1, 2},       {"合约性质", 31211, 93, 1, 0, 60, 5, 2},
    {"今日买入", 31006, 95, 8, 0, 60, 3, 2},   {"买入均价", 31010, 103, 8, 4, 60, 3, 1},
    {"今日卖出", 31006, 111, 8, 0, 60, 3, 2},  {"卖出均价", 31010, 119, 8, 4, 60, 3, 1},
    {"今日盈亏", 31003, 135, 8, 2, 60, 2, 1},  {"序", 31000, 0, 0, 0, 30, 1, 2},
};

// Compute copies the store's record into a StatRates byte by byte, so a difference in size must
// stop the build.
static_assert(sizeof(KR_struRateParam) == sizeof(krquery::StatRates), "the store's rate record");
static_assert((int)KR_RATE_BUY_OPEN == (int)krquery::kRateBuyOpen && (int)KR_RATE_BUY_CLOSE == (int)krquery::kRateBuyClose &&
                  (int)KR_RATE_SELL_OPEN == (int)krquery::kRateSellOpen && (int)KR_RATE_SELL_CLOSE == (int)krquery::kRateSellClose &&
                  (int)KR_RATE_COVERED_OPEN == (int)krquery::kRateCoveredOpen &&
                  (int)KR_RATE_COVERED_CLOSE == (int)krquery::kRateCoveredClose,
              "the store's fee positions");

// Raised by OnCreate before the thread starts, and lowered by the worker as it ends or by OnCreate
// when no thread could be made.
std::atomic<long> g_liveWorkers{0};

// Copies count records of T out of a layer's new[] buffer and frees it.
template <class T>
void TakeRows(char*& rows, int count, std::vector<T>& out) {
  out.clear();
  if (rows && count > 0) {
    const T* p = reinterpret_cast<const T*>(rows);
    out.assign(p, p + count);
  }
  // Freed even when count is 0, which is how callers report a failed read: the result is then an
  // empty vector and no leak.
  delete[] rows;
  rows = nullptr;
}

}  // namespace

// ---- the shared state ---------------------------------------------------------------------------------

struct CKRWnd_QueryStatistics::Shared {
  CRITICAL_SECTION cs;
  HANDLE event;
  std::atomic<int> exit{0};
  unsigned waitMs = 10000;
  std::atomic<long> computations{0};

  // Guarded by cs.
  std::vector<CKROptionAnsFun0306> fills;
  std::vector<StatLine> lines;
  std::vector<CKRDCM_struOptionMarketCode> codes;
  std::vector<KRMD_struOptionBasicInfo> basics;
  std::vector<CKRDCM_struOptionMarketCode> keys;
  std::vector<KRMD_struOptionSnapshot> snaps;
  krquery::StatRates rates;
  bool hasRates = false;

  Shared() {
    InitializeCriticalSection(&cs);
    // Auto-reset: one SetEvent releases one wait, and several sets before the worker gets there
    // merge into one pass.
    event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::memset(&rates, 0, sizeof rates);
  }
  ~Shared() {
    if (event) CloseHandle(event);
    DeleteCriticalSection(&cs);
  }

  // The day's profit of the lines; the caller holds cs. The rate records are read first (the last one
  // counts).
  void Compute() {
    void* buffer = nullptr;
    int count = 0;
    // Reset on each pass, so a failed read hands CalcDayProfit a null pointer and not the rates of
    // an earlier pass.
    hasRates = false;
    if (KR_GetRateParam(buffer, count, 0) == 0 && buffer && count > 0) {
      // With 3 records this copies the one at index 2.
      std::memcpy(&rates, static_cast<const KR_struRateParam*>(buffer) + (count - 1), sizeof rates);
      hasRates = true;
    }
    delete[] static_cast<KR_struRateParam*>(buffer);
    krquery::CalcDayProfit(lines.data(), (int)lines.size(), fills.data(), (int)fills.size(), basics.data(),
                           (int)basics.size(), snaps.data(), (int)snaps.size(), hasRates ? &rates : nullptr);
  }

  static DWORD WINAPI Worker(LPVOID arg) {
    // The worker takes its own share before it deletes the heap copy that carried it, so the state
    // can't end in between.
    std::shared_ptr<Shared> s = *static_cast<std::shared_ptr<Shared>*>(arg);
    delete static_cast<std::shared_ptr<Shared>*>(arg);
    for (;;) {
      // A timeout and a signal both lead to a computation; only the exit flag, checked before the
      // work, ends the loop.
      WaitForSingleObject(s->event, s->waitMs);
      if (s->exit.load()) break;
      {
        CKRCriticalLock lock(s->cs);
        s->Compute();
      }
      // Counted after the lock is released, so whoever sees the new number knows that pass is
      // finished.
      ++s->computations;
    }
    --g_liveWorkers;
    return 0;
  }
};

// ---- the strip ----------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKRDialog_Statistics, CDialogEx)

BEGIN_MESSAGE_MAP(CKRDialog_Statistics, CDialogEx)
  ON_BN_CLICKED(kRefreshId, OnRefresh)
END_MESSAGE_MAP()

CKRDialog_Statistics::CKRDialog_Statistics() : CDialogEx(IDD, nullptr) {}

void CKRDialog_Statistics::SetTotal(double total) {
  CString text;
  text.Format("%.2f", total);
  SetDlgItemText(kTotalId, text);
}

void CKRDialog_Statistics::OnRefresh() {
  // Posted, so the click handler returns before the pane starts reading and computing.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_KR_STATREFRESH, 0, 0);
}

// ---- the pane -----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKRWnd_QueryStatistics, CKR_QueryPaneBase)

BEGIN_MESSAGE_MAP(CKRWnd_QueryStatistics, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_WM_SHOWWINDOW()
  ON_WM_TIMER()
  ON_MESSAGE(kCmdRefresh, OnRefresh)
  ON_MESSAGE(WM_KR_STATREFRESH, OnRefresh)
  ON_MESSAGE(WM_KR_MARKETANSWER, OnMarketAnswer)
END_MESSAGE_MAP()

CKRWnd_QueryStatistics::CKRWnd_QueryStatistics()
    : m_nMarket(-1),
      m_state(std::make_shared<Shared>()),
      m_hThread(nullptr),
      m_nJoinMs(5000),
      m_nLastFillCount(0),
      m_dTotal(0),
      m_nHandOvers(0) {
  std::memset(m_heads, 0, sizeof m_heads);
}

CKRWnd_QueryStatistics::~CKRWnd_QueryStatistics() {
  if (m_hThread) {
    // The flag must be set before the event. The other way round, the worker could wake, see 0,
    // compute and then wait a whole period again.
    m_state->exit.store(1);
    SetEvent(m_state->event);
    if (WaitForSingleObject(m_hThread, m_nJoinMs) != WAIT_OBJECT_0)
      // The worker still holds its share of the state, which ends with it.
      KR_ADD_ERROR_LOGF(50001, 6, "CKRWnd_QueryStatistics::~CKRWnd_QueryStatistics", __LINE__,
                        "统计线程未在%u毫秒内结束", m_nJoinMs);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
}

void CKRWnd_QueryStatistics::SetWorkerTimes(unsigned waitMs, unsigned joinMs) {
  m_state->waitMs = waitMs;
  m_nJoinMs = joinMs;
}

void CKRWnd_QueryStatistics::StepWorker() { SetEvent(m_state->event); }

long CKRWnd_QueryStatistics::WorkerComputations() const { return m_state->computations.load(); }

long CKRWnd_QueryStatistics::LiveWorkers() { return g_liveWorkers.load(); }

int CKRWnd_QueryStatistics::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The module state above makes MFC look for the dialog template in this library.
    if (!m_strip.Create(CKRDialog_Statistics::IDD, this)) return -1;
  }
  const int n = krquery::MakeListHeads(m_heads, kStatColumns);
  if (!CreateList(krquery::kPaneStatistics, m_heads, n, (int)sizeof(StatLine))) return -1;
  PlaceList();
  SetTimer(kTimer, kTimerMs, nullptr);
  auto* arg = new std::shared_ptr<Shared>(m_state);
  // Counted before the thread exists, so the worker's own decrement can't come first.
  ++g_liveWorkers;
  m_hThread = CreateThread(nullptr, 0, &Shared::Worker, arg, 0, nullptr);
  // The pane is still created without a worker; the timer and the button compute on the pane's own
  // thread.
  if (!m_hThread) {
    --g_liveWorkers;
    delete arg;
  }
  return 0;
}

// The strip takes the bottom kStripHeight pixels and the list the rest, with one pixel free at
// each side: in a client area 800 wide both start at 1 and are 798 wide.
void CKRWnd_QueryStatistics::PlaceList() {
  CRect rc;
  GetClientRect(&rc);
  if (m_strip.m_hWnd) {
    m_strip.SetWindowPos(nullptr, rc.left + 1, rc.bottom - kStripHeight, rc.Width() - 2, kStripHeight,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    m_strip.ShowWindow(SW_SHOW);
  }
  if (m_list.m_hWnd) {
    m_list.SetWindowPos(nullptr, rc.left + 1, rc.top, rc.Width() - 2, rc.Height() - kStripHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE);
    m_list.ShowWindow(SW_SHOW);
  }
}

// Returns whether an option server is there. The two lists are read only while empty, so a failed
// read is tried again on the next call.
bool CKRWnd_QueryStatistics::LoadServersAndLists() {
  if (OptionServer() < 0) FindOptionServer();
  const int market = HoldMarketServer(m_nMarket, kOptionMarketType);  // found again once it has ended
  Shared& s = *m_state;
  CKRCriticalLock lock(s.cs);
  if (market != m_nMarket) {
    // A new server: its code lists are read again, and the lines' snapshots asked of it with the next read.
    m_nMarket = market;
    s.codes.clear();
    s.basics.clear();
    // Makes the next count look grown: 12 unchanged fills still pass 12 > -1, so they are
    // regrouped and their snapshots are requested from the new server.
    m_nLastFillCount = -1;
  }
  if (m_nMarket < 0) return OptionServer() >= 0;
  if (s.codes.empty()) {
    char* rows = nullptr;
    int count = 0;
    if (KR_RADorivuGetMaintianData(m_nMarket, kCodeKind, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) != 0) count = 0;
    TakeRows(rows, count, s.codes);
  }
  if (s.basics.empty()) {
    char* rows = nullptr;
    int count = 0;
    if (KR_RADorivuGetMaintianData(m_nMarket, kBasicKind, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) != 0) count = 0;
    TakeRows(rows, count, s.basics);
  }
  return OptionServer() >= 0;
}

// Under the lock: the kept fills, regrouped (always, or only when their count grew) with the snapshot
// request of the lines' contracts.
void CKRWnd_QueryStatistics::ReadFills(bool regroupOnlyWhenGrown) {
  if (OptionServer() < 0) return;
  Shared& s = *m_state;
  CKRCriticalLock lock(s.cs);
  char* rows = nullptr;
  int count = 0;
  if (KR_ZIVeravGetMaintianData(OptionServer(), kFillsFun, rows, count, 0) != 0) count = 0;
  TakeRows(rows, count, s.fills);
  const int n = (int)s.fills.size();
  const bool grew = n > m_nLastFillCount;
  // Stored even when the count falls: after 5 fills then 3, a later 4 counts as growth.
  m_nLastFillCount = n;
  if (regroupOnlyWhenGrown && !grew) return;
  if (s.fills.empty()) return;  // nothing to group: the lines keep their last values
  s.lines = krquery::GroupFills(s.fills.data(), n, s.codes.data(), (int)s.codes.size());
  // The snapshots of the lines' contracts (answered with 1925; the market data layer keeps them).
  s.keys = krquery::LineMarketKeys(s.lines.data(), (int)s.lines.size());
  if (!s.keys.empty() && m_nMarket >= 0) {
    // Only sends the request; ReadSnapshots later picks up what the layer keeps for these keys.
    __KR_ReqHead_Normal head =
        KrQueryMarketHead(kSnapKind, (int)s.keys.size(), (int)sizeof(CKRDCM_struOptionMarketCode), m_hWnd);
    KR_RADorivuSendReqData(m_nMarket, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(s.keys.data()), nullptr,
                           nullptr, nullptr, nullptr);
  }
}

void CKRWnd_QueryStatistics::ReadSnapshots() {
  if (m_nMarket < 0) return;
  Shared& s = *m_state;
  CKRCriticalLock lock(s.cs);
  // Cleared before the key check, so no snapshots of earlier lines remain when there are no keys.
  s.snaps.clear();
  if (s.keys.empty()) return;
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetMaintianData(m_nMarket, kSnapKind, rows, count, 0, reinterpret_cast<char*>(s.keys.data()),
                                 (int)s.keys.size(), (KR_ENUM_TICKDATA)0) != 0)
    count = 0;
  TakeRows(rows, count, s.snaps);
}

// Copies under the lock, so the caller can use the lines while the worker changes the originals.
bool CKRWnd_QueryStatistics::CopyLines(std::vector<StatLine>& out, double* total) {
  Shared& s = *m_state;
  CKRCriticalLock lock(s.cs);
  out = s.lines;
  *total = krquery::SumProfit(out.data(), (int)out.size());
  return !out.empty();
}

void CKRWnd_QueryStatistics::HandLinesToList() {
  double total = 0;
  const bool any = CopyLines(m_shown, &total);
  // m_shown is a member because the list is given a pointer into it. With no lines the list gets
  // null, and the strip keeps its last total.
  m_list.SetListDataPiont(any ? reinterpret_cast<char*>(m_shown.data()) : nullptr, (int)m_shown.size());
  if (any) {
    m_dTotal = total;
    m_strip.SetTotal(total);
  }
  ++m_nHandOvers;
}

void CKRWnd_QueryStatistics::SetTotalFromLines() {
  double total = 0;
  std::vector<StatLine> lines;
  if (CopyLines(lines, &total)) {
    m_dTotal = total;
    m_strip.SetTotal(total);
    ++m_nHandOvers;
  }
}

void CKRWnd_QueryStatistics::ShowRefresh() {
  LoadServersAndLists();
  ReadFills(false);
  HandLinesToList();
}

// The order matters: grouping needs the code list and market server from the first step, and the
// snapshot read needs the keys made by ReadFills. Each step takes and releases the lock itself.
void CKRWnd_QueryStatistics::ReadAndCompute(bool regroupOnlyWhenGrown) {
  LoadServersAndLists();
  ReadFills(regroupOnlyWhenGrown);
  ReadSnapshots();
  Shared& s = *m_state;
  CKRCriticalLock lock(s.cs);
  // With no fills the lines keep the profit they had.
  if (!s.fills.empty()) s.Compute();
}

void CKRWnd_QueryStatistics::TimedRefresh() {
  ReadAndCompute(true);
  HandLinesToList();
}

void CKRWnd_QueryStatistics::ButtonRefresh() {
  ReadAndCompute(false);
  SetTotalFromLines();  // the list shows the new values with the next timed refresh
}

void CKRWnd_QueryStatistics::OnShowWindow(BOOL bShow, UINT nStatus) {
  CKR_QueryPaneBase::OnShowWindow(bShow, nStatus);
  if (bShow) ShowRefresh();
}

void CKRWnd_QueryStatistics::OnTimer(UINT_PTR nIDEvent) {
  CKR_QueryPaneBase::OnTimer(nIDEvent);
  // A hidden pane skips the timed reads, while the worker goes on computing from the data already
  // held.
  if (nIDEvent == kTimer && IsWindowVisible()) TimedRefresh();
}

LRESULT CKRWnd_QueryStatistics::OnRefresh(WPARAM, LPARAM) {
  ButtonRefresh();
  return 1;
}

LRESULT CKRWnd_QueryStatistics::OnMarketAnswer(WPARAM wParam, LPARAM) {
  if (!wParam || m_nMarket < 0) return 0;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);  // the layer's: copied
  // Answers of other kinds, such as snapshots, are left alone here because ReadSnapshots fetches
  // them from the layer.
  if (head.nResult != 0 || head.nFunNo != kBasicKind) return 0;
  char* rows = nullptr;
  int count = 0;
  Shared& s = *m_state;
  CKRCriticalLock lock(s.cs);
  // A failed read empties the basic records, and LoadServersAndLists then reads them again.
  if (KR_RADorivuGetAnsData(m_nMarket, reinterpret_cast<char*>(&head), 0, rows, count) != 0) count = 0;
  TakeRows(rows, count, s.basics);
  return 0;
}
