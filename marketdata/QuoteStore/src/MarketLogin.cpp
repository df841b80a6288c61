// The market logins of the stock, future and option servers.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "LogSink.h"
#include "QuoteStoreInternal.h"

namespace {

const char kClientTag[] = "KRTX";
const int kMaxMarkets = 32;
const int kLoginInterval = 250;

}  // namespace

// Both intervals start at 250 ms, and they play different parts: the poll interval is the wait
// itself, the idle interval is the step OnPollDue adds to it after a request has gone out.
CKR_MarketLogin::CKR_MarketLogin(char tag, bool dropPendingOnRows)
    : CKR_MarketMaintian(100), m_tag(tag), m_dropPendingOnRows(dropPendingOnRows), m_loginBody(1) {
  m_nPollInterval = kLoginInterval;
  m_nIdleInterval = kLoginInterval;
  std::memset(m_loginBody.data(), 0, sizeof(KRMD_struLoginReq));
}

void CKR_MarketLogin::BuildLoginRequest() {
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  KRMD_struLoginReq row;
  std::memset(&row, 0, sizeof row);
  char address[16];
  QS_LocalAddress(address);
  // Bounded copies: the rest of each field stays zero.
  std::strncpy(row.szLocalAddr, address[0] ? address : kClientTag, sizeof row.szLocalAddr);
  std::strncpy(row.szClientTag, kClientTag, sizeof row.szClientTag);
  m_loginBody.assign(1, row);
  m_nReqFun = 100;
}

void CKR_MarketLogin::BuildMarketRequest() {
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    if (!m_loginAns.empty()) {
      const KRMD_struLoginAns& first = m_loginAns.front();
      // The count sent by the server is held within 0 to 32 before it indexes arrnMarketNo: -1
      // becomes 0 and 40 becomes 32. With 0 the body is empty and OnPollDue sends nothing.
      const int n = std::min(std::max(int(first.nMarketCount), 0), kMaxMarkets);
      m_marketBody.assign(size_t(n), KRMD_struReqFun102());
      for (int i = 0; i < n; ++i) {
        std::memset(&m_marketBody[size_t(i)], 0, sizeof(KRMD_struReqFun102));
        m_marketBody[size_t(i)].nMarketNo = first.arrnMarketNo[i];
      }
    }
  }
  m_nReqFun = 102;
}

// The stored login answer decides the step: without one request 100 is built, with one request
// 102. A login answer without rows therefore leads back to 100, and a refused market request is
// followed by 102 again.
void CKR_MarketLogin::PrepareRequest() {
  bool held;
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    held = !m_loginAns.empty();
  }
  if (held)
    BuildMarketRequest();
  else
    BuildLoginRequest();
}

// Runs one step of the login when the poll is due: 100, then 102 once the answer to 100 is stored,
// then nothing after m_loggedIn is set. Building and sending share one hold of m_sendMx, so
// OnLoginReset cannot clear the answer between the two.
void CKR_MarketLogin::OnPollDue(int) {
  if (m_loggedIn) return;
  const uint64_t now = QS_Now();
  DropStaleRequests(now);
  if (!PollDue(now)) return;
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  PrepareRequest();
  m_lastSent = -1;
  if (m_nReqFun == 100) {
    if (LinkReady())
      m_lastSent = SendRequest(100, m_tag, 1, reinterpret_cast<const char*>(m_loginBody.data()),
                               int(m_loginBody.size()), int(sizeof(KRMD_struLoginReq)));
  } else if (!m_marketBody.empty()) {
    m_lastSent = SendRequest(102, m_tag, 1, reinterpret_cast<const char*>(m_marketBody.data()),
                             int(m_marketBody.size()), int(sizeof(KRMD_struReqFun102)));
  }
  if (m_lastSent < 0) return;  // tried again on the next poll
  MarkSent(m_lastSent, now);
  // Each request sent lengthens the wait: 250 ms before the first, then 500, then 750, until a
  // completed login or a reset puts it back to 250.
  SetPollInterval(PollInterval() + m_nIdleInterval);
}

void CKR_MarketLogin::OnAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  // A poll that has just sent holds the send lock until its pack id is recorded as pending.
  std::lock_guard<std::recursive_mutex> send(m_sendMx);
  if (!TakeAnswer(pack)) return;
  const __KR_AnsHead_Normal& h = *pack->pHead;
  if (h.nFunNo == 100) {
    // Rows count only if their size equals the structure's; otherwise n is 0, because the cast
    // below would misread them.
    const int n = h.nItemGroups > 0 && pack->pItems[0] && h.nItemSize[0] == int(sizeof(KRMD_struLoginAns))
                      ? std::max(int(h.nItemCount[0]), 0)
                      : 0;
    {
      std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
      const KRMD_struLoginAns* rows = reinterpret_cast<const KRMD_struLoginAns*>(pack->pItems[0]);
      // An answer without rows also replaces the stored one, which sends PrepareRequest back to
      // request 100.
      m_loginAns.assign(rows, rows + n);
      if (n > 0 && (m_loginAns[0].nMarketCount < 0 || m_loginAns[0].nMarketCount > kMaxMarkets))
        KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "%s行情登录应答的市场个数%d超出0到%d, 按%d个处理", MarketName(),
                      int(m_loginAns[0].nMarketCount), kMaxMarkets,
                      std::min(std::max(int(m_loginAns[0].nMarketCount), 0), kMaxMarkets));
    }
    if (n > 0 && m_dropPendingOnRows) {
      std::lock_guard<std::mutex> lock(m_pendingMx);
      m_pending.clear();
    }
    if (n == 0)
      KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "%s行情登录应答没有数据(%d): %.127s", MarketName(), int(h.nResult),
                    h.szResult);
    return;
  }
  if (h.nFunNo == 102) {
    // m_loginAns is kept on a failure, so a later poll can repeat 102 without a new 100.
    if (h.nResult != 0) {
      KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "%s行情市场选择失败(%d): %.127s", MarketName(), int(h.nResult),
                    h.szResult);
      return;
    }
    m_loggedIn = 1;
    SetPollInterval(kLoginInterval);
    OnLoginComplete();
  }
}

// rows must be null or come from new[], since it is deleted here; the caller owns the new buffer.
// Without a login answer, rows and count stay as they were passed.
int CKR_MarketLogin::GetAnsData(char*, int, char*& rows, int& count) {
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  if (m_loginAns.empty()) return 0;
  count = int(m_loginAns.size());
  delete[] rows;
  rows = new char[m_loginAns.size() * sizeof(KRMD_struLoginAns) + 10]();
  std::memcpy(rows, m_loginAns.data(), m_loginAns.size() * sizeof(KRMD_struLoginAns));
  return 0;
}

// Starts the login over: with the answer gone and m_loggedIn at 0, the next due poll sends 100
// again.
void CKR_MarketLogin::OnLoginReset() {
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    m_loginAns.clear();
  }
  m_loggedIn = 0;
  {
    // Requests of the lost link are never answered on the new one.
    std::lock_guard<std::mutex> pending(m_pendingMx);
    m_pending.clear();
  }
  SetPollInterval(kLoginInterval);
}

int CKR_MarketLogin::TradingDate() {
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  return m_loginAns.empty() ? 0 : int(m_loginAns.front().nDate);
}

// ResetMarketLogin clears StockLoginDone but leaves the two counters, so a later login shows as a
// higher count even to a reader that missed the flag going down.
void CMaintianStockLogin::OnLoginComplete() {
  KR_QuoteWords& w = QS_Words();
  ++w.StockGeneration;
  ++w.StockLoginCount;
  w.StockLoginDone = 1;
}

void CMaintianFutureLogin::OnLoginComplete() {
  KR_QuoteWords& w = QS_Words();
  ++w.FutureGeneration;
  w.FutureLoginDone = 1;
}

void CMaintianOptionLogin::OnLoginComplete() {
  KR_QuoteWords& w = QS_Words();
  RaiseUpdateCount();
  ++w.StockMarketResetCount;
  w.OptionLoginDone = 1;
}
