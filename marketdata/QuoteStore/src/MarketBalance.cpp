// The balancer companion of a typed market server: asks the balancer (service 5000000, function 999999)
// which data servers serve its market kind, hands them to the typed server, falls back to the typed
// server's own entry 0 after three failures, and asks again when the typed server's failover says so.
//
// The companion's state changes only under its server lock. Nothing is sent and the typed server is
// never called with that lock held: the transport calls the link-status walk (and so this object) holding
// its own locks, and the typed server's failover calls AskBalancer holding the typed server's. Its
// decisions reach the typed server in the order they were made, under a lock of their own that is taken
// with no other held and holds only the typed server's call.
#include <cstring>

#include "KrQuoteStoreTest.h"
#include "LogSink.h"
#include "QuoteStoreInternal.h"
#include "SiteRows.h"

namespace {

const uint64_t kQuietMs = 5000;        // nothing is asked this soon after construction
const uint64_t kAnswerWaitMs = 10000;  // a request unanswered this long counts as failed
const int kFailuresToFallBack = 3;
const int kBalanceFun = 999999;

std::string BalanceText(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

std::atomic<KR_BalanceApplyHook> g_applyHook{nullptr};

void HearApply(int handle, bool fallback, bool applied) {
  if (KR_BalanceApplyHook hook = g_applyHook.load()) hook(handle, fallback ? 1 : 0, applied ? 1 : 0);
}

}  // namespace

static_assert(sizeof(KR_struSpeedSite) == sizeof(CKRRADorivuServerInfo), "a balanced site is a server entry");

int CMarketServeBalance::SubtypeOf(int type) {
  switch (type) {
    case KRRADORIVU_STOCK: return 20001;
    case KRRADORIVU_FUTURE: return 20002;
    case KRRADORIVU_OPTION: return 20003;
    default: return 0;
  }
}

CMarketServeBalance::State CMarketServeBalance::Snapshot() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return State{m_nRows, m_nFailures, m_nPending, m_nAsking};
}

// Always connects (the keep-only flag is for the typed server): the balancer's entry 0.
int CMarketServeBalance::OnConnectServer(int type, CKRRADorivuServerInfo* list, int count, int) {
  if (!list || count <= 0) return -1;
  {
    std::lock_guard<std::mutex> lock(m_infoMx);
    m_configured.assign(list, list + count);
  }
  m_nType = type;
  const int r = ConnectTo(m_configured[0], true);
  if (r != -1) {
    {
      std::lock_guard<std::recursive_mutex> lock(m_lock);
      m_nAsking = 1;
    }
    if (StartWorker() != 0) KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "均衡伙伴%d的线程未能启动", m_nHandle);
  } else {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "均衡服务器%s:%d连接未成功",
                  BalanceText(m_configured[0].szAddress, sizeof m_configured[0].szAddress).c_str(),
                  int(m_configured[0].nPort));
  }
  return r;
}

void CMarketServeBalance::OnTimerTick() {
  const uint64_t now = QS_Now();
  if (now < m_created || now - m_created < kQuietMs || m_holdPolls) return;
  if (LinkState() == KR_LINKSTATE_READY) RequestServers();
  bool apply;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    apply = m_nFailures >= kFailuresToFallBack && m_nAsking;
  }
  if (apply) ApplyServers(false);
}

void CMarketServeBalance::RequestServers() {
  const uint64_t now = QS_Now();
  if (now < m_created || now - m_created < kQuietMs) return;
  KR_BalanceRequest req = KR_MakeBalanceRequest(1, m_nHandle, 2, SubtypeOf(m_nType));
  unsigned seq;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_nRows > 0) return;
    if (m_nPending) {
      if (now >= m_requestTime && now - m_requestTime < kAnswerWaitMs) return;
      ++m_nFailures;  // the balancer kept silent: that request failed, and another is made
      m_nPending = 0;
      m_requestTime = 0;
      KR_AddLogInfo(KR_LOG_QUOTESTORE, 3, "均衡服务器未在10秒内应答(伙伴%d, 第%d次)", m_nHandle, m_nFailures);
    }
    // One request more than the fallback needs may still move the typed server to a given server;
    // after that the companion waits to be asked.
    if (m_nFailures > kFailuresToFallBack) return;
    m_nRows = 0;
    m_rows.clear();
    // Pending before the packet leaves: the answer may be handled before the send returns.
    m_nPending = 1;
    m_requestTime = now;
    seq = ++m_seq;
  }
  if (Send(&req.head, reinterpret_cast<const char*>(req.body), 1) > 0) return;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_seq == seq && m_nPending) {
    m_nPending = 0;
    m_requestTime = 0;
  }
}

void CMarketServeBalance::OnMaintainAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  const __KR_AnsHead_Normal& h = *pack->pHead;
  if (h.nServiceType != KR_SERVICE_BALANCE || h.nFunNo != kBalanceFun) return;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_nPending = 0;
    m_requestTime = 0;
    // The transport's answer for a request whose link went: the lost link itself was counted.
    if (h.nResult == KR_ANSRESULT_LINKLOST) return;
    if (h.nResult != 0) {
      ++m_nFailures;
      KR_AddLogInfo(KR_LOG_QUOTESTORE, 3, "均衡服务器应答错误%d(伙伴%d)", h.nResult, m_nHandle);
      return;
    }
    // The failures restart only when the rows name a server of the kind (ApplyServers): a balancer that
    // keeps answering with other kinds only must reach the fallback too.
    m_rows.clear();
    m_nRows = 0;
    const int n = h.nItemCount[0];
    const int size = h.nItemSize[0];
    if (pack->pItems[0] && n > 0 && size >= KR_BALANCE_ROW_SIZE) {
      m_rows.resize(size_t(n) * KR_BALANCE_ROW_SIZE);
      for (int i = 0; i < n; ++i)
        std::memcpy(&m_rows[size_t(i) * KR_BALANCE_ROW_SIZE], pack->pItems[0] + size_t(i) * size_t(size),
                    KR_BALANCE_ROW_SIZE);
      m_nRows = n;
    }
  }
  ApplyServers(true);
}

void CMarketServeBalance::ApplyServers(bool answered) {
  KR_ServerRef typed = QS_FindServer(m_nHandle - kCompanionBase);
  std::vector<KR_struSpeedSite> sites;
  bool fallback = false;
  uint64_t turn;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A fresh answer is judged by its rows first, also when the fallback is due and the worker's pass has
    // not made it yet: the answer may come between the pass's request and its fallback.
    if (answered && m_nRows >= 1) {
      sites = KR_MarketBalanceSites(m_rows.data(), m_nRows, KR_BALANCE_ROW_SIZE, SubtypeOf(m_nType));
      if (!typed || sites.empty()) {
        // Rows that name nothing for this kind are not kept, so that the next request is made.
        sites.clear();
        m_rows.clear();
        m_nRows = 0;
        ++m_nFailures;
        KR_AddLogInfo(KR_LOG_QUOTESTORE, 3, "均衡服务器未给出可用的行情服务器(伙伴%d, 第%d次)", m_nHandle,
                      m_nFailures);
      } else {
        m_nFailures = 0;
      }
    }
    // The fallback is made once per round of asking; an answer after it (the one more request) is
    // judged like any other: usable rows move the typed server again, others count one more failure.
    if (sites.empty() && m_nFailures >= kFailuresToFallBack && m_nAsking) {
      fallback = true;
      m_nAsking = 0;
    }
    if (!fallback && sites.empty()) return;
    turn = ++m_nDecided;
  }
  HearApply(m_nHandle, fallback, false);
  // The typed server is called without the server lock, so a decision made earlier (a pass's fallback) may
  // reach this point after a later one (an answer's servers): the typed server keeps the later one.
  std::lock_guard<std::mutex> order(m_applyMx);
  if (m_nApplied > turn) return;
  m_nApplied = turn;
  if (!typed || typed->Type() != m_nType) return;
  if (fallback) {
    if (!typed->HasConfigured()) return;
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 3, "均衡服务器%d次未给出服务器，行情服务对象%d改连自身站点",
                  kFailuresToFallBack, typed->Handle());
    typed->UseServerList(nullptr, 0);
  } else {
    std::vector<CKRRADorivuServerInfo> list(sites.size());
    std::memcpy(list.data(), sites.data(), sites.size() * sizeof sites[0]);
    typed->UseServerList(list.data(), int(list.size()));
  }
  HearApply(m_nHandle, fallback, true);
}

void KR_QuoteStoreTest_SetBalanceApplyHook(KR_BalanceApplyHook hook) { g_applyHook = hook; }

int CMarketServeBalance::OnLinkStatus(CKR_ReqDataApi* api, int newState, int oldState) {
  const int result = CKR_RADorivuServe::OnLinkStatus(api, newState, oldState);
  {
    std::lock_guard<std::mutex> lock(m_infoMx);
    if (!api || api != m_pApi) return result;
  }
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (newState == KR_LINKSTATE_READY) {
    // The request goes from the worker's next pass, not from inside the transport's callback.
    if (m_nAsking) {
      m_nFailures = 0;
      if (m_hWake) SetEvent(m_hWake);
    }
  } else if (newState == KR_LINKSTATE_NONE || newState == KR_LINKSTATE_FAILED) {
    // A lost link and a failed reconnect count alike; the request pending on it went with it.
    if (m_nFailures < kFailuresToFallBack) ++m_nFailures;
    m_nPending = 0;
    m_requestTime = 0;
  }
  return result;
}

// From the typed server's failover (its link handling holds its own lock): the state is reset here and
// the worker asks on its next pass.
int CMarketServeBalance::AskBalancer() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_nFailures = 0;
  m_rows.clear();
  m_nRows = 0;
  m_nAsking = 1;
  if (m_hWake) SetEvent(m_hWake);
  return 0;
}
