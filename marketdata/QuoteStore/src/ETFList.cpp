// The ETF list maintainer (1030, 1031) of the stock server: the list version polled, the whole list with
// its baskets fetched when the version grows, one ETF or the whole list handed out, windows told when the
// list is there.
// Decision: the list version held moves when the full list (1031) arrives with result 0, not when the
// version poll (1030) reports it: a list request that goes unanswered is made again on the next poll.
#include <cstring>

#include "InfoMaintainers.h"
#include "LogSink.h"

namespace {
const int kFirstInterval = 10000;  // until the first version arrives
const int kLaterInterval = 30000;
}  // namespace

CMaintianETFList::CMaintianETFList() : CKR_MarketMaintian(1031) {
  m_nPollInterval = kFirstInterval;
  m_nIdleInterval = kFirstInterval;
}

void CMaintianETFList::OnWindowRequest(char* head, char*, char*, char*, char*, char*) {
  if (!head) return;
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  const HWND wnd = KR_GetHeadWnd(h);
  int held;
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    held = m_book.Count();
  }
  int64_t id;
  {
    std::lock_guard<std::recursive_mutex> counter(m_counterMx);
    id = ++m_subCounter;
  }
  h.nPackId = id;
  std::memcpy(head, &h, sizeof h);
  __KR_AnsHead_Normal a;
  std::memset(&a, 0, sizeof a);
  a.nHeadSize = sizeof a;
  a.nServiceType = h.nServiceType;
  a.nFunNo = h.nFunNo;
  a.cTag = h.cTag;
  a.nPackId = id;
  a.nItemCount[0] = held;
  m_windows.Set(wnd, a);  // a window's earlier head goes: only its latest request is answered
  if (held > 0)
    NotifyWindows(wnd);
  else
    OnPollDue(1);
}

void CMaintianETFList::OnPollDue(int force) {
  if (!QS_Words().StockLoginDone) return;
  const uint64_t now = QS_Now();
  DropStaleRequests(now);
  if (force != 1 && !PollDue(now)) return;
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  m_lastSent = SendRequest(1030, 50, 0, nullptr, 0, 0, 1);
  if (m_lastSent < 0) return;
  MarkSent(m_lastSent, now);
}

void CMaintianETFList::OnAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  {
    std::lock_guard<std::recursive_mutex> send(m_sendMx);
    TakeAnswer(pack);
  }
  const __KR_AnsHead_Normal& h = *pack->pHead;
  if (h.nFunNo == 1030) {
    {
      std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
      if (h.nItemGroups >= 1 && pack->pItems[0] && h.nItemCount[0] > 0 && h.nItemSize[0] >= 4) {
        const int version = KR_ReadInt32At(pack->pItems[0], 0);
        // The version held moves when its list arrives: a list request that gets no answer is made again
        // on the next version poll rather than waiting for a newer version.
        if (version > m_version) {
          std::lock_guard<std::recursive_mutex> send(m_sendMx);
          m_lastSent = SendRequest(1031, 50, 0, nullptr, 0, 0, 1);
          if (m_lastSent >= 0) m_askedVersion = version;
        }
        SetPollInterval(kLaterInterval);
      }
    }
    std::lock_guard<std::mutex> pending(m_pendingMx);
    m_pending.clear();
    return;
  }
  if (h.nFunNo != 1031) return;
  if (h.nResult != 0) KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "ETF清单应答失败(%d): %.127s", int(h.nResult), h.szResult);
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    const int groups = h.nItemGroups;
    const bool recs = groups >= 1 && pack->pItems[0], baskets = groups >= 3 && pack->pItems[2];
    m_received =
        KR_CutEtfAnswer(recs ? pack->pItems[0] : nullptr, recs ? int(h.nItemCount[0]) : 0, h.nItemSize[0],
                        baskets ? pack->pItems[2] : nullptr, baskets ? int(h.nItemCount[2]) : 0, h.nItemSize[2]);
    ApplyAnswer();
    if (h.nResult == 0 && m_askedVersion > m_version) m_version = m_askedVersion;
  }
  {
    std::lock_guard<std::mutex> pending(m_pendingMx);
    m_pending.clear();
  }
  NotifyWindows(0);
}

// Every ETF of the last answer replaces the one held under its code; ETFs it does not carry stay.
void CMaintianETFList::ApplyAnswer() {
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  if (m_received.shortRecords > 0)
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "ETF清单中%d只ETF的成分股行数超出应答所带的行,只取已有的行",
                  m_received.shortRecords);
  m_book.Apply(std::move(m_received));
  m_received = KR_EtfCut();
}

void CMaintianETFList::NotifyWindows(HWND wnd) {
  m_windows.Notify(wnd);
}

int CMaintianETFList::GetAnsData(char* head, int group, char*& rows, int& count) {
  if (!head) return -1;
  __KR_AnsHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  if (h.nFunNo != 1031 || (group != 0 && group != 1)) return -1;
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  delete[] rows;
  if (group == 0) {
    count = m_book.Count();
    rows = m_book.NewRecords();
  } else {
    count = m_book.BasketTotal();
    rows = m_book.NewBaskets();
  }
  if (!rows) count = 0;
  return -1;
}

int CMaintianETFList::GetETFInfo(int, char*& info, char*& basket, int, char* code) {
  if (!code) return -1;
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  const KR_EtfEntry* e = m_book.Find(KR_FixedText(code, sizeof(KRMD_struETFInfo::szETFCode)));
  if (!e) return 0;
  delete[] info;
  info = new char[sizeof(KRMD_struETFInfo)]();
  std::memcpy(info, &e->info, sizeof e->info);
  if (!e->basket.empty()) {
    delete[] basket;
    basket = new char[e->basket.size() * sizeof(KRMD_struETFBasket)]();
    std::memcpy(basket, e->basket.data(), e->basket.size() * sizeof(KRMD_struETFBasket));
  }
  return 0;
}

int CMaintianETFList::GetMaintainData(int, char*&, int& count, KR_ENUM_TICKDATA, int, char*, int) {
  count = 0;
  return -1;
}

int CMaintianETFList::ListVersion() {
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  return m_version;
}
