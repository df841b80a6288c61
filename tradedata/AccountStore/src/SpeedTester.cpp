// The trade site speed tester: the speed book's probes (999998) for trade sites, one graded result posted
// per listed entry to the caller's window, and the 252-byte result row fetched through
// KR_ZIVeravGetAnsData (function 41000). The tester adds the thread (time-outs) and sends a probe from the
// layer's link thread, never inside the transport's status callback.
#include "KrAfx.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "AccountStoreCore.h"
#include "AccountStoreState.h"
#include "KrAnsPack.h"
#include "KrAnsRoad.h"
#include "KrPostedHeads.h"
#include "KrReqDataApi.h"
#include "KrSpeedResult.h"
#include "SiteRows.h"
#include "LogSink.h"
#include "ToolBox.h"

static_assert(sizeof(KR_struSpeedSite) == sizeof(CKRZIVeravServerInfo), "a tested site is a server entry");

namespace {

const int kProbeFun = 999998;
const int kResultFun = 41000;
const ULONGLONG kFirstTurnMs = 250;

std::mutex g_testerMx;
std::shared_ptr<CTradeServerSpeed> g_tester;

KR_SpeedBookConfig BookConfig() {
  KR_SpeedBookConfig c;
  c.serviceType = KR_SERVICE_TRADE;
  c.probeFun = kProbeFun;
  c.resultFun = kResultFun;
  c.probeAnsMsg = 0;  // the tester's handle
  c.logModule = KR_LOG_ACCOUNTSTORE;
  c.grade = &KR_GradeSpeedResult;
  c.status = &OnSpeedLinkStatus;
  c.recv = &OnRecvSpeedAnswer;
  return c;
}

}  // namespace

CTradeServerSpeed::CTradeServerSpeed() : CKR_ZIVeravServe(0), m_book(BookConfig()), m_nStarted(0) {}

CTradeServerSpeed::~CTradeServerSpeed() {
  StopWorker(5000);
  m_book.EndEntries();
}

int CTradeServerSpeed::TestServers(CKRZIVeravServerInfo* list, int count, const char* head) {
  const int result = m_book.TestServers(reinterpret_cast<const KR_struSpeedSite*>(list), count, head);
  if (result < 0) return result;
  if (!m_nStarted) {
    m_nStarted = 1;
    StartWorker();
  }
  return 0;
}

int CTradeServerSpeed::OnLinkStatus(const void* transport, int newState, int) {
  if (m_book.OnLinkStatus(transport, newState)) {
    // The probe leaves from the link thread: this runs inside the transport's callback.
    KR_PostLinkJob([transport] {
      if (std::shared_ptr<CTradeServerSpeed> t = KR_SpeedTester()) t->SendProbe(transport);
    });
  }
  return -1;  // a site's link is never reconnected by the transport
}

void CTradeServerSpeed::OnMaintainAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  const __KR_AnsHead_Normal& h = *pack->pHead;
  m_book.OnProbeAnswer(h, h.nItemCount[0] > 0 ? pack->pItems[0] : nullptr, h.nItemSize[0]);
}

void CTradeServerSpeed::OnTimerTick() {
  const ULONGLONG now = KRComBaseTool_GetTickMs();
  if (now < m_nCreated || now - m_nCreated < kFirstTurnMs) return;
  m_book.OnTick();
}

int CTradeServerSpeed::GetAnsData(char* head, int, char*& buf, int& count, int bufLen) {
  m_book.GetAnsData(head, buf, count, bufLen);
  return -1;
}

// ---------------------------------------------------------------------------------------------
// The tester's callbacks and its life
// ---------------------------------------------------------------------------------------------
std::shared_ptr<CTradeServerSpeed> KR_SpeedTester() {
  std::lock_guard<std::mutex> lock(g_testerMx);
  return g_tester;
}

std::shared_ptr<CTradeServerSpeed> KR_MakeSpeedTester() {
  std::lock_guard<std::mutex> lock(g_testerMx);
  if (!g_tester) g_tester = std::make_shared<CTradeServerSpeed>();
  return g_tester;
}

void KR_EndSpeedTester(int timeoutMs) {
  std::shared_ptr<CTradeServerSpeed> t;
  {
    std::lock_guard<std::mutex> lock(g_testerMx);
    t.swap(g_tester);
  }
  if (!t) return;
  t->StopWorker(timeoutMs);
  t->EndEntries();
}

int OnSpeedLinkStatus(CKR_ReqDataApi* api, int newState, int oldState) {
  if (!api) return -1;
  std::shared_ptr<CTradeServerSpeed> t = KR_SpeedTester();
  return t ? t->OnLinkStatus(api, newState, oldState) : 0;
}

int OnRecvSpeedAnswer(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1, char* r2, char* r3,
                      char* r4) {
  if (!head) return -1;
  KR_struAnsPack pack;
  std::memset(&pack, 0, sizeof pack);
  pack.hWnd = wnd;
  pack.nMsg = msg;
  pack.pHead = reinterpret_cast<__KR_AnsHead_Normal*>(new (std::nothrow) char[sizeof(__KR_AnsHead_Normal)]);
  if (!pack.pHead) return -2;
  std::memcpy(pack.pHead, head, sizeof *head);
  char* rows[KR_MAX_ITEM_GROUPS] = {r0, r1, r2, r3, r4};
  KR_CutAnsRows(*head, rows, KR_TradeAnsRowSizes(head->nFunNo), &pack);
  if (std::shared_ptr<CTradeServerSpeed> tester = KR_SpeedTester()) tester->OnMaintainAnswer(&pack);
  FreeAnsPack(&pack);
  return 0;
}
