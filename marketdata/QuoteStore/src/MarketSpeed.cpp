// The market site speed tester: the speed book's probes (9002) for market sites, one graded result posted
// per listed entry to the caller's window (function 31012), and the 252-byte result row the window fetches
// through KR_RADorivuGetAnsData with any handle. One tester per process (handle 0, outside the registry),
// made by the first test and kept until the process ends. Its thread sends the probes that are due and
// times out those without answer; no probe is sent inside the transport's status callback.
#include <cstring>
#include <memory>
#include <mutex>

#include "KrQuoteStoreTest.h"
#include "KrSpeedBook.h"
#include "LogSink.h"
#include "QuoteStoreInternal.h"
#include "SiteRows.h"

static_assert(sizeof(KR_struSpeedSite) == sizeof(CKRRADorivuServerInfo), "a tested site is a server entry");

namespace {

const int kProbeFun = 9002;
const int kResultFun = 31012;
const uint64_t kFirstTurnMs = 250;

int OnSpeedLinkStatus(CKR_ReqDataApi* api, int newState, int oldState);
int OnSpeedAnswer(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1, char* r2, char* r3, char* r4);

KR_SpeedBookConfig BookConfig() {
  KR_SpeedBookConfig c;
  c.serviceType = KR_SERVICE_MARKET;
  c.probeFun = kProbeFun;
  c.resultFun = kResultFun;
  c.probeAnsMsg = 0;  // the tester's handle
  c.logModule = KR_LOG_QUOTESTORE;
  c.grade = &KR_GradeSpeedFields;
  c.status = &OnSpeedLinkStatus;
  c.recv = &OnSpeedAnswer;
  return c;
}

}  // namespace

class CMarketServerSpeed : public CKR_RADorivuServe {
public:
  CMarketServerSpeed() : CKR_RADorivuServe(0), m_book(BookConfig()) {}
  ~CMarketServerSpeed() override {
    End();
    m_book.EndEntries();
  }

  int TestServers(CKRRADorivuServerInfo* list, int count, const char* head) {
    if (m_book.TestServers(reinterpret_cast<const KR_struSpeedSite*>(list), count, head) < 0) return -1;
    std::lock_guard<std::mutex> lock(m_startMx);
    if (!m_started) {
      m_started = true;
      if (StartWorker() != 0) KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "行情测速线程未能启动");
    }
    return -1;
  }
  void OnTimerTick() override {
    m_book.SendDueProbes();
    // Time-outs are looked for once the first quarter second has passed.
    if (QS_Now() - m_created >= kFirstTurnMs) m_book.OnTick();
  }
  int FillAccountInfo(CKRRADorivuServerAccountInfo*&, int) override { return 0; }
  int OnLinkStatus(CKR_ReqDataApi* api, int newState, int) override {
    // The probe is sent by the tester's thread, woken at once.
    if (m_book.OnLinkStatus(api, newState) && m_hWake) SetEvent(m_hWake);
    return -1;  // a probe link is never reconnected by the transport
  }
  void OnProbeAnswer(const __KR_AnsHead_Normal& head, const char* row) {
    m_book.OnProbeAnswer(head, row, head.nItemSize[0]);
  }
  int GetAnsData(const char* head, char*& rows, int& count) {
    m_book.GetAnsData(head, rows, count, 0);
    return -1;
  }
  CKR_SpeedBook& Book() { return m_book; }

private:
  CKR_SpeedBook m_book;
  std::mutex m_startMx;
  bool m_started = false;
};

namespace {

std::mutex g_testerMx;
std::shared_ptr<CMarketServerSpeed> g_tester;

std::shared_ptr<CMarketServerSpeed> Tester() {
  std::lock_guard<std::mutex> lock(g_testerMx);
  return g_tester;
}

int OnSpeedLinkStatus(CKR_ReqDataApi* api, int newState, int oldState) {
  if (!api) return -1;
  std::shared_ptr<CMarketServerSpeed> t = Tester();
  return t ? t->OnLinkStatus(api, newState, oldState) : 0;
}

int OnSpeedAnswer(HWND, int, __KR_AnsHead_Normal* head, char* r0, char*, char*, char*, char*) {
  if (!head) return -1;
  if (std::shared_ptr<CMarketServerSpeed> t = Tester())
    t->OnProbeAnswer(*head, head->nItemGroups >= 1 && head->nItemCount[0] > 0 ? r0 : nullptr);
  return 0;
}

}  // namespace

int QS_SpeedTest(CKRRADorivuServerInfo* list, int count, char* head) {
  std::shared_ptr<CMarketServerSpeed> t;
  {
    std::lock_guard<std::mutex> lock(g_testerMx);
    if (!g_tester) g_tester = std::make_shared<CMarketServerSpeed>();
    t = g_tester;
  }
  return t->TestServers(list, count, head);
}

void QS_SpeedFetch(const char* head, char*& rows, int& count) {
  if (std::shared_ptr<CMarketServerSpeed> t = Tester()) t->GetAnsData(head, rows, count);
}

void QS_EndSpeedTester() {
  std::shared_ptr<CMarketServerSpeed> t;
  {
    std::lock_guard<std::mutex> lock(g_testerMx);
    t.swap(g_tester);
  }
  if (!t) return;
  t->End();
  t->Book().EndEntries();
}

int KR_QuoteStoreTest_SpeedLinks() {
  std::shared_ptr<CMarketServerSpeed> t = Tester();
  return t ? t->Book().OpenLinks() : -1;
}

int KR_QuoteStoreTest_SpeedEntries() {
  std::shared_ptr<CMarketServerSpeed> t = Tester();
  return t ? t->Book().EntryCount() : -1;
}

long KR_QuoteStoreTest_SpeedPosted() {
  std::shared_ptr<CMarketServerSpeed> t = Tester();
  return t ? t->Book().Posted() : 0;
}

BOOL KR_QuoteStoreTest_SpeedPasses(int n, int ms) {
  std::shared_ptr<CMarketServerSpeed> t = Tester();
  return t && t->WaitPasses(n, ms) ? TRUE : FALSE;
}
