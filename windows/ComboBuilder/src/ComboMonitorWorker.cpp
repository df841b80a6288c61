// The builder window's auto-monitor worker. See KrComboAutoMonitor.h.
#include <atomic>
#include <cstring>
#include <mutex>

#include "KrComboAutoMonitor.h"
#include "KrLegBook.h"
#include "LogSink.h"
#include "KrErrorLog.h"

// What one watch asks: the copies taken when it started, never changed afterwards.
struct KrMonitorWatch {
  int number = 0;
  // The last answer of the condition for this watch (1 before the first pass); the thread writes it.
  mutable std::atomic<int> last{1};
  std::vector<__KR_BasketStock> legs;
  krbuilder::KR_struMonitorTrigger trigger{};
};

// The watches of one worker: the window's thread starts and ends them, the pass reads the running one. The
// pass holds this state too, so a thread that outlives its window's wait never touches freed memory.
struct KrComboWatches {
  CKR_MonitorWorker::PolicyTest test = nullptr;
  std::mutex lock;                                // guards the two below
  std::shared_ptr<const KrMonitorWatch> current;  // null: no watch
  int lastNumber = 0;
};

namespace {

// One pass of the worker: asks the condition of the running watch; its number when it holds (the worker then
// closes its gate and posts the number), 0 otherwise.
WPARAM AskWatch(KrComboWatches& s) {
  std::shared_ptr<const KrMonitorWatch> watch;
  {
    std::lock_guard<std::mutex> g(s.lock);
    watch = s.current;
  }
  if (!watch || watch->legs.empty()) return 0;
  // The engine takes non-const records: it asks on a copy of the watch's copies.
  std::vector<__KR_BasketStock> legs = watch->legs;
  krbuilder::KR_struMonitorTrigger trigger = watch->trigger;
  const int r = s.test(legs.data(), (int)legs.size(), &trigger.param);
  if (r == KR_MONITOR_NO_DATA && watch->last.load() != KR_MONITOR_NO_DATA)
    KR_AddLogInfo(40004, 3, "自动监控:无行情数据,监控条件无法判断,未自动下单(监控%d)", watch->number);
  watch->last = r;
  if (r != 0) return 0;
  // A watch stopped or replaced while it was asked fires nothing.
  std::lock_guard<std::mutex> g(s.lock);
  return s.current == watch ? (WPARAM)watch->number : 0;
}

int DefaultPolicyTest(__KR_BasketStock* legs, int count, KR_PolicyMonitorParam* param) {
  return OnGetPolicyMonitor(legs, count, param);
}

}  // namespace

CKR_MonitorWorker::CKR_MonitorWorker() {}

CKR_MonitorWorker::~CKR_MonitorWorker() { End(kEndWaitMs); }

bool CKR_MonitorWorker::Create(HWND notify, UINT message) {
  if (m_thread.Running()) return true;
  auto s = std::make_shared<KrComboWatches>();
  s->test = m_pTest ? m_pTest : &DefaultPolicyTest;
  KrMonitorWorker::Options options;
  options.paused = true;  // no watch yet
  options.fireOnce = true;
  options.fireMessage = message;
  if (!m_thread.Start(notify, m_nPeriod, [s](HWND, const std::atomic<int>&) { return AskWatch(*s); }, options)) {
    KR_ADD_ERROR_LOGF(40009, 6, "CKR_MonitorWorker::Create", __LINE__, "创建监控线程失败[%lu]", ::GetLastError());
    return false;
  }
  m_pWatches = s;
  return true;
}

int CKR_MonitorWorker::StartWatch(const std::vector<__KR_BasketStock>& legs,
                                  const krbuilder::KR_struMonitorTrigger& trigger) {
  if (!m_pWatches || legs.empty()) return 0;
  auto w = std::make_shared<KrMonitorWatch>();
  w->legs = legs;
  w->trigger = trigger;
  std::lock_guard<std::mutex> g(m_pWatches->lock);
  w->number = ++m_pWatches->lastNumber;
  m_pWatches->current = w;
  m_thread.Resume();
  return w->number;
}

void CKR_MonitorWorker::StopWatch() {
  if (!m_pWatches) return;
  std::lock_guard<std::mutex> g(m_pWatches->lock);
  m_pWatches->current.reset();
  m_thread.Pause();
}

bool CKR_MonitorWorker::TakeTrigger(WPARAM watch) {
  if (!m_pWatches) return false;
  std::lock_guard<std::mutex> g(m_pWatches->lock);
  if (!m_pWatches->current || (WPARAM)m_pWatches->current->number != watch) return false;
  m_pWatches->current.reset();
  m_thread.Pause();
  return true;
}

int CKR_MonitorWorker::AskToStop(CWnd* owner, const char* question) {
  if (!Watching()) return 1;
  // A watch that has not acted for want of prices says so in the question.
  CString text = question;
  text += KrMonitorNoDataNote(LastResult());
  const UINT type = MB_OKCANCEL | MB_ICONWARNING;
  const int answer = owner && owner->GetSafeHwnd() ? owner->MessageBox(text, "提示", type)
                                                  : AfxMessageBox(text, type);
  if (answer != IDOK) return 0;
  StopWatch();
  return 1;
}

bool CKR_MonitorWorker::Watching() const { return RunningWatch() != 0; }

int CKR_MonitorWorker::LastResult() const {
  if (!m_pWatches) return 1;
  std::lock_guard<std::mutex> g(m_pWatches->lock);
  return m_pWatches->current ? m_pWatches->current->last.load() : 1;
}

int CKR_MonitorWorker::RunningWatch() const {
  if (!m_pWatches) return 0;
  std::lock_guard<std::mutex> g(m_pWatches->lock);
  return m_pWatches->current ? m_pWatches->current->number : 0;
}

bool CKR_MonitorWorker::End(DWORD ms) {
  if (!m_thread.Running()) return true;
  StopWatch();
  const bool ended = m_thread.Stop(ms);
  if (!ended)
    KR_ADD_ERROR_LOGF(40009, 6, "CKR_MonitorWorker::End", __LINE__, "监控线程未在%lu毫秒内结束", (unsigned long)ms);
  m_pWatches.reset();  // a thread still running keeps its own reference
  return ended;
}

HANDLE CKR_MonitorWorker::PassEvent() const { return m_thread.PassEvent(); }

long CKR_MonitorWorker::Passes() const { return m_thread.Passes(); }
