// The builder window's auto-monitor worker. See KrComboAutoMonitor.h.
#include <atomic>
#include <cstring>
#include <mutex>

#include "KrComboAutoMonitor.h"
#include "KrLegBook.h"
#include "LogSink.h"

// What one watch asks: the copies taken when it started, never changed afterwards.
struct KrMonitorWatch {
  int number = 0;
  // The last answer of the condition for this watch (1 before the first pass); the thread writes it.
  mutable std::atomic<int> last{1};
  std::vector<__KR_BasketStock> legs;
  krbuilder::KR_struMonitorTrigger trigger{};
};

// The state the window and the thread share; the thread holds it too, so a thread that outlives its window's
// wait never touches freed memory.
struct KrMonitorWorkerShared {
  HANDLE stop = nullptr;  // manual reset: ends the thread
  HANDLE run = nullptr;   // manual reset: set while a watch runs and has not fired
  HANDLE pass = nullptr;  // auto reset: a pass is done
  HWND notify = nullptr;
  UINT message = 0;
  DWORD period = 500;
  CKR_MonitorWorker::PolicyTest test = nullptr;
  std::atomic<long> passes{0};
  std::mutex lock;                                // guards the two below
  std::shared_ptr<const KrMonitorWatch> current;  // null: no watch
  int lastNumber = 0;

  ~KrMonitorWorkerShared() {
    for (HANDLE h : {stop, run, pass})
      if (h) ::CloseHandle(h);
  }
};

namespace {

DWORD WINAPI MonitorThreadProc(LPVOID arg) {
  std::unique_ptr<std::shared_ptr<KrMonitorWorkerShared>> holder(static_cast<std::shared_ptr<KrMonitorWorkerShared>*>(arg));
  const std::shared_ptr<KrMonitorWorkerShared> s = *holder;
  const HANDLE waits[2] = {s->stop, s->run};
  for (;;) {
    if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) break;  // stopped (or failed)
    if (::WaitForSingleObject(s->stop, s->period) != WAIT_TIMEOUT) break;
    std::shared_ptr<const KrMonitorWatch> watch;
    {
      std::lock_guard<std::mutex> g(s->lock);
      watch = s->current;
    }
    bool post = false;
    if (watch && !watch->legs.empty()) {
      // The engine takes non-const records: it asks on a copy of the watch's copies.
      std::vector<__KR_BasketStock> legs = watch->legs;
      krbuilder::KR_struMonitorTrigger trigger = watch->trigger;
      const int r = s->test(legs.data(), (int)legs.size(), &trigger.param);
      if (r == KR_MONITOR_NO_DATA && watch->last.load() != KR_MONITOR_NO_DATA)
        KR_AddLogInfo(40004, 3, "自动监控:无行情数据,监控条件无法判断,未自动下单(监控%d)", watch->number);
      watch->last = r;
      if (r == 0) {
        std::lock_guard<std::mutex> g(s->lock);
        if (s->current == watch) {
          ::ResetEvent(s->run);  // fires once: the next passes wait for a new watch
          post = true;
        }
      }
    }
    // The pass is counted before its trigger leaves: whoever handles the trigger finds the pass that fired
    // it done, and the worker idle until the next watch.
    ++s->passes;
    ::SetEvent(s->pass);
    if (post) ::PostMessageA(s->notify, s->message, (WPARAM)watch->number, 0);
  }
  return 0;
}

int DefaultPolicyTest(__KR_BasketStock* legs, int count, KR_PolicyMonitorParam* param) {
  return OnGetPolicyMonitor(legs, count, param);
}

}  // namespace

CKR_MonitorWorker::CKR_MonitorWorker() {}

CKR_MonitorWorker::~CKR_MonitorWorker() { End(kEndWaitMs); }

bool CKR_MonitorWorker::Create(HWND notify, UINT message) {
  if (m_hThread) return true;
  auto s = std::make_shared<KrMonitorWorkerShared>();
  s->stop = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  s->run = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  s->pass = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!s->stop || !s->run || !s->pass) return false;
  s->notify = notify;
  s->message = message;
  s->period = m_nPeriod;
  s->test = m_pTest ? m_pTest : &DefaultPolicyTest;
  auto* holder = new std::shared_ptr<KrMonitorWorkerShared>(s);
  DWORD id = 0;
  m_hThread = ::CreateThread(nullptr, 0, &MonitorThreadProc, holder, 0, &id);
  if (!m_hThread) {
    delete holder;
    KR_AddLogInfo(40009, 6, "函数名:CKR_MonitorWorker::Create 代码行号:%d 错误日志:创建监控线程失败[%lu]", __LINE__,
                  ::GetLastError());
    return false;
  }
  m_pShared = s;
  return true;
}

int CKR_MonitorWorker::StartWatch(const std::vector<__KR_BasketStock>& legs,
                                  const krbuilder::KR_struMonitorTrigger& trigger) {
  if (!m_pShared || legs.empty()) return 0;
  auto w = std::make_shared<KrMonitorWatch>();
  w->legs = legs;
  w->trigger = trigger;
  std::lock_guard<std::mutex> g(m_pShared->lock);
  w->number = ++m_pShared->lastNumber;
  m_pShared->current = w;
  ::SetEvent(m_pShared->run);
  return w->number;
}

void CKR_MonitorWorker::StopWatch() {
  if (!m_pShared) return;
  std::lock_guard<std::mutex> g(m_pShared->lock);
  m_pShared->current.reset();
  ::ResetEvent(m_pShared->run);
}

bool CKR_MonitorWorker::TakeTrigger(WPARAM watch) {
  if (!m_pShared) return false;
  std::lock_guard<std::mutex> g(m_pShared->lock);
  if (!m_pShared->current || (WPARAM)m_pShared->current->number != watch) return false;
  m_pShared->current.reset();
  ::ResetEvent(m_pShared->run);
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
  if (!m_pShared) return 1;
  std::lock_guard<std::mutex> g(m_pShared->lock);
  return m_pShared->current ? m_pShared->current->last.load() : 1;
}

int CKR_MonitorWorker::RunningWatch() const {
  if (!m_pShared) return 0;
  std::lock_guard<std::mutex> g(m_pShared->lock);
  return m_pShared->current ? m_pShared->current->number : 0;
}

bool CKR_MonitorWorker::End(DWORD ms) {
  if (!m_hThread) return true;
  StopWatch();
  ::SetEvent(m_pShared->stop);
  const bool ended = ::WaitForSingleObject(m_hThread, ms) == WAIT_OBJECT_0;
  if (!ended)
    KR_AddLogInfo(40009, 6, "函数名:CKR_MonitorWorker::End 代码行号:%d 错误日志:监控线程未在%lu毫秒内结束", __LINE__,
                  (unsigned long)ms);
  ::CloseHandle(m_hThread);
  m_hThread = nullptr;
  m_pShared.reset();  // a thread still running keeps its own reference
  return ended;
}

HANDLE CKR_MonitorWorker::PassEvent() const { return m_pShared ? m_pShared->pass : nullptr; }

long CKR_MonitorWorker::Passes() const { return m_pShared ? m_pShared->passes.load() : 0; }
