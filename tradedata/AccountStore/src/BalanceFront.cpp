// The balance front of a trade server whose site list names balance servers: it asks the balancer
// (service 5000000, function 999999) which trade servers of its kind to use, hands them to the trade
// server, and falls back to the trade server's own list after three failures.
//
// The front's state is kept under its server lock; no transport is connected or sent on under that
// lock, because the transport calls the link-status walk (and so this object) holding locks of its own.
#include "KrAfx.h"

#include <cstring>
#include <memory>

#include "AccountStoreCore.h"
#include "AccountStoreState.h"
#include "KrAnsPack.h"
#include "KrReqDataApi.h"
#include "LogSink.h"
#include "SiteRows.h"
#include "ToolBox.h"

namespace {

const ULONGLONG kQuietMs = 5000;      // nothing is asked this soon after construction
const ULONGLONG kAnswerWaitMs = 10000;  // a request unanswered this long counts as failed
const int kFailuresBeforeFallback = 3;
const int kBalanceFun = 999999;
const int kBalanceRowSize = KR_BALANCE_ROW_SIZE;

}  // namespace

static_assert(sizeof(KR_struSpeedSite) == sizeof(CKRZIVeravServerInfo), "a balanced site is a server entry");

CTradeServeBalance::CTradeServeBalance(int id, IKR_TradeLink* link)
    : CKR_ZIVeravServe(id, link), m_nRows(0), m_nRequestTime(0), m_nPending(0), m_nFailures(0), m_nAsking(1),
      m_nRequestSeq(0) {}

int CTradeServeBalance::ServerClassOf(int kind) {
  switch (kind) {
    case KRZIVERAV_STOCK: return 10001;
    case KRZIVERAV_CREDIT: return 10002;
    case KRZIVERAV_FUTURE: return 10003;
    case KRZIVERAV_OPTION: return 10004;
    default: return 0;
  }
}

int CTradeServeBalance::Failures() {
  CKRCriticalLock lock(m_csServer);
  return m_nFailures;
}
int CTradeServeBalance::HeldRows() {
  CKRCriticalLock lock(m_csServer);
  return m_nRows;
}
bool CTradeServeBalance::Asking() {
  CKRCriticalLock lock(m_csServer);
  return m_nAsking != 0;
}
bool CTradeServeBalance::Pending() {
  CKRCriticalLock lock(m_csServer);
  return m_nPending != 0;
}

int CTradeServeBalance::FillAccountInfo(CKRZIVeravServerAccountInfo*& out, int index) {
  out[index].nKind = m_nKind;
  return 0;
}

int CTradeServeBalance::OnConnectServer(int kind, CKRZIVeravServerInfo* list, int count, int) {
  if (!list || count <= 0) return -1;
  {
    CKRCriticalLock lock(m_csLink);
    m_configured.assign(list, list + count);
    m_nKind = kind;
  }
  const int r = ConnectBalancer();
  {
    CKRCriticalLock lock(m_csServer);
    m_nAsking = 1;
  }
  // The worker runs even when the balancer cannot be reached: its failures bring the fallback.
  StartWorker();
  return r < 0 ? 0 : r;
}

int CTradeServeBalance::ConnectBalancer() {
  CKRZIVeravServerInfo entry;
  {
    CKRCriticalLock lock(m_csLink);
    if (m_configured.empty()) return -1;
    entry = m_configured[0];
    m_current = entry;
  }
  char address[21], name1[21], name2[21];
  std::memcpy(address, entry.szAddress, 20);
  std::memcpy(name1, entry.szName1, 20);
  std::memcpy(name2, entry.szName2, 20);
  address[20] = name1[20] = name2[20] = 0;
  const int r = m_pLink ? m_pLink->Connect(address, entry.nPort, name1, name2, 1) : -1;
  if (r >= 0) return r;
  KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 3, "均衡服务器%s:%d连接未成功", address, entry.nPort);
  // The transport keeps no connection it could not start: count it and try again at the transport's pace.
  bool again;
  {
    CKRCriticalLock lock(m_csServer);
    if (m_nFailures < kFailuresBeforeFallback) ++m_nFailures;
    again = m_nAsking && m_nFailures < kFailuresBeforeFallback;
  }
  if (again) {
    const int id = m_nId;
    std::weak_ptr<CKR_ZIVeravServe> weak = weak_from_this();
    KR_PostLinkJob(
        [weak, id] {
          KR_ServeRef s = weak.lock();
          if (s && KR_FindServer(id) == s) static_cast<CTradeServeBalance*>(s.get())->ConnectBalancer();
        },
        KR_ConnectRetryDelay());
  }
  return r;
}

void CTradeServeBalance::OnTimerTick() {
  const ULONGLONG now = KRComBaseTool_GetTickMs();
  if (now < m_nCreated || now - m_nCreated < kQuietMs) return;
  if (m_pLink && m_pLink->LinkState() == KR_LINKSTATE_READY) RequestServers();
  bool apply;
  {
    CKRCriticalLock lock(m_csServer);
    apply = m_nFailures >= kFailuresBeforeFallback && m_nAsking;
  }
  if (apply) ApplyServers();
}

void CTradeServeBalance::RequestServers() {
  if (!m_pLink) return;
  const ULONGLONG now = KRComBaseTool_GetTickMs();
  if (now < m_nCreated || now - m_nCreated < kQuietMs) return;
  KR_BalanceRequest req = KR_MakeBalanceRequest(2, m_nId, 1, ServerClassOf(m_nKind));
  unsigned seq;
  {
    CKRCriticalLock lock(m_csServer);
    if (m_nRows > 0 || !m_nAsking) return;
    if (m_nPending) {
      if (now >= m_nRequestTime && now - m_nRequestTime < kAnswerWaitMs) return;
      // The balancer kept silent: that request counts as failed and a new one is made.
      ++m_nFailures;
      m_nPending = 0;
      KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 3, "均衡服务器%d未在10秒内应答", m_nId);
    }
    if (m_nFailures >= kFailuresBeforeFallback) return;  // the trade server falls back to its own list
    // Pending before the packet leaves: the answer may be handled before the send returns.
    m_nPending = 1;
    m_nRequestTime = now;
    seq = ++m_nRequestSeq;
  }
  const __int64 r = m_pLink->Send(&req.head, reinterpret_cast<const char*>(req.body), 1);
  if (r > 0) return;
  CKRCriticalLock lock(m_csServer);
  if (m_nRequestSeq == seq && m_nPending) {
    m_nPending = 0;
    m_nRequestTime = 0;
  }
}

void CTradeServeBalance::OnMaintainAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  const __KR_AnsHead_Normal& h = *pack->pHead;
  if (h.nServiceType != KR_SERVICE_BALANCE || h.nFunNo != kBalanceFun) return;
  {
    CKRCriticalLock lock(m_csServer);
    m_nPending = 0;
    m_nRequestTime = 0;
    // A request whose link went is answered by the transport; the lost link itself was counted.
    if (h.nResult == KR_ANSRESULT_LINKLOST) return;
    if (h.nResult != 0) {
      ++m_nFailures;
      KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 3, "均衡服务器应答错误%d", h.nResult);
      return;
    }
    const int n = h.nItemCount[0];
    const int size = h.nItemSize[0];
    m_rows.clear();
    m_nRows = 0;
    if (pack->pItems[0] && n > 0 && size >= kBalanceRowSize) {
      m_rows.resize(static_cast<size_t>(n) * kBalanceRowSize);
      for (int i = 0; i < n; ++i)
        std::memcpy(&m_rows[static_cast<size_t>(i) * kBalanceRowSize], pack->pItems[0] + static_cast<size_t>(i) * size,
                    kBalanceRowSize);
      m_nRows = n;
    }
  }
  ApplyServers();
}

std::vector<CKRZIVeravServerInfo> CTradeServeBalance::UsableServers() {
  const std::vector<KR_struSpeedSite> sites =
      KR_BalanceSites(m_rows.data(), m_nRows, KR_BALANCE_ROW_SIZE, ServerClassOf(m_nKind));
  std::vector<CKRZIVeravServerInfo> list(sites.size());
  if (!sites.empty()) std::memcpy(list.data(), sites.data(), sites.size() * sizeof sites[0]);
  return list;
}

void CTradeServeBalance::ApplyServers() {
  KR_ServeRef trade = KR_FindServer(m_nId - 20000);
  std::vector<CKRZIVeravServerInfo> list;
  bool fallback = false;
  {
    CKRCriticalLock lock(m_csServer);
    if (m_nFailures >= kFailuresBeforeFallback) {
      fallback = true;
    } else {
      if (m_nRows == 0) return;
      list = UsableServers();
      if (!trade || list.empty()) {
        // Rows that offer nothing for this kind are not kept, so that the next request is made.
        m_rows.clear();
        m_nRows = 0;
        if (++m_nFailures >= kFailuresBeforeFallback) fallback = true;
      } else {
        m_nFailures = 0;
      }
    }
    if (fallback) m_nAsking = 0;
  }
  if (fallback)
    KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 3, "均衡服务器%d三次未给出可用站点，交易服务器改连自身站点", m_nId);
  if (!trade || trade->Kind() != m_nKind) return;
  if (fallback && trade->ConfiguredList().empty()) return;
  if (!fallback && list.empty()) return;
  // The connect runs on the layer's link thread, never on a dispatch thread or inside a callback.
  const int tradeId = trade->Id();
  std::weak_ptr<CKR_ZIVeravServe> weak = trade;
  KR_PostLinkJob([weak, tradeId, list] {
    KR_ServeRef s = weak.lock();
    if (!s || KR_FindServer(tradeId) != s) return;
    std::vector<CKRZIVeravServerInfo> copy = list;
    s->ConnectGivenServers(static_cast<int>(copy.size()), copy.empty() ? nullptr : copy.data());
  });
}

int CTradeServeBalance::OnLinkStatus(const void* transport, int newState, int oldState) {
  const int result = CKR_ZIVeravServe::OnLinkStatus(transport, newState, oldState);
  if (!m_pLink || transport != m_pLink->Identity()) return result;
  if (newState == KR_LINKSTATE_READY) {
    {
      CKRCriticalLock lock(m_csServer);
      if (!m_nAsking) return result;
      m_nFailures = 0;
    }
    // The request goes from the link thread: this runs inside the transport's callback.
    const int id = m_nId;
    std::weak_ptr<CKR_ZIVeravServe> weak = weak_from_this();
    KR_PostLinkJob([weak, id] {
      KR_ServeRef s = weak.lock();
      if (s && KR_FindServer(id) == s) static_cast<CTradeServeBalance*>(s.get())->RequestServers();
    });
  } else if (newState == KR_LINKSTATE_NONE || newState == KR_LINKSTATE_FAILED) {
    // A lost balancer link, and a reconnect that failed, count alike; a request pending on the link went
    // with it and is not counted again when its 10 s are up.
    CKRCriticalLock lock(m_csServer);
    if (m_nFailures < kFailuresBeforeFallback) ++m_nFailures;
    m_nPending = 0;
    m_nRequestTime = 0;
  }
  return result;
}

int CTradeServeBalance::AskBalancer() {
  {
    CKRCriticalLock lock(m_csServer);
    m_nFailures = 0;
    m_rows.clear();
    m_nRows = 0;
    m_nAsking = 1;
  }
  if (m_pLink && m_pLink->LinkState() == KR_LINKSTATE_READY) RequestServers();
  return 0;
}
