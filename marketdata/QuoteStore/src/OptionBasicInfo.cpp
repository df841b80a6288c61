// The option basic information maintainer (1032): the whole set after each new option generation, handed
// out in full or by codes; a window's own request passed on with its codes turned into contract numbers.
#include <cstring>

#include "InfoMaintainers.h"
#include "LogSink.h"

namespace {

bool OptionListEmpty() {
  std::shared_ptr<const CKR_CodeTable> t = QS_CodeTable(KR_CODETABLE_OPTION);
  return !t || t->Count() <= 0;
}
}  // namespace

CMaintianOptionBasicInfo::CMaintianOptionBasicInfo() : CKR_MarketMaintian(1032) {
  m_nPollInterval = 250;
  m_nIdleInterval = 250;
}

void CMaintianOptionBasicInfo::OnWindowRequest(char* head, char* body, char*, char*, char*, char*) {
  if (!head) return;
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  if (h.nFunNo != 1032) return;
  const int n = h.nItemCount[0];
  if (body && (n < 0 || n > KR_MAX_REQUEST_RECORDS)) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "期权基本信息请求的代码数%d超出范围,未发送", n);
    return;
  }
  std::shared_ptr<const CKR_CodeTable> table = QS_CodeTable(KR_CODETABLE_OPTION);
  if (!table || table->Count() <= 0) {
    // No option list yet: the codes cannot be turned into contract numbers, so the request waits for it.
    KeepEarlyRequest(KR_CODETABLE_OPTION, head, body, body ? size_t(n) * sizeof(CKRDCM_struOptionMarketCode) : 0);
    return;
  }
  std::vector<int32_t> numbers;
  if (body) {
    numbers = KR_ContractNumbersOf(table.get(), body, n);
    // The body sent is the found numbers, one int each, whatever record size the window gave.
    h.nItemGroups = 1;
    h.nItemCount[0] = int(numbers.size());
    h.nItemSize[0] = int(sizeof(int32_t));
  }
  {
    std::lock_guard<std::recursive_mutex> lock(m_sendMx);
    if (!m_pApi) return;
    m_pApi->OnReqData(&h, body ? reinterpret_cast<const char*>(numbers.data()) : nullptr, h.nItemCount[0]);
  }
  std::memcpy(head, &h, sizeof h);  // the window sees the pack id its request went out under
}

void CMaintianOptionBasicInfo::OnPollDue(int) {
  KR_QuoteWords& w = QS_Words();
  if (!w.OptionLoginDone || OptionListEmpty()) return;
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    const int generation = UpdateCount();
    if (m_nFetchFlag < generation) {
      // Asked for again; readers keep the rows held until the new set arrives, so the information never
      // goes missing while a list is renewed.
      m_nFetchFlag = generation;
      m_refetch = true;
    } else if (!m_refetch && m_set.Count() > 0) {
      return;
    }
  }
  const uint64_t now = QS_Now();
  DropStaleRequests(now);
  if (!PollDue(now)) return;
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  m_lastSent = SendRequest(1032, 20, 1, nullptr, 0, int(sizeof(int32_t)), 1);
  if (m_lastSent < 0) return;
  MarkSent(m_lastSent, now);
}

void CMaintianOptionBasicInfo::OnAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  {
    std::lock_guard<std::recursive_mutex> send(m_sendMx);  // a poll records its pack id before this looks
    TakeAnswer(pack);
  }
  const __KR_AnsHead_Normal& h = *pack->pHead;
  int count;
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    const bool rows = h.nItemGroups >= 1 && pack->pItems[0];
    m_set.Assign(rows ? pack->pItems[0] : nullptr, rows ? int(h.nItemCount[0]) : 0, h.nItemSize[0]);
    count = m_set.Count();
    m_refetch = false;
  }
  if (h.nResult != 0)
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "期权基本信息应答失败(%d): %.127s", int(h.nResult), h.szResult);
  if (UpdateCount() > 1 && count > 0) QS_UpdateMarket(1032);
}

int CMaintianOptionBasicInfo::GetMaintainData(int, char*& rows, int& count, KR_ENUM_TICKDATA, int, char* codes,
                                              int codeCount) {
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  if (m_set.Count() <= 0) return -1;
  if (codes && codeCount > KR_MAX_REQUEST_RECORDS) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "期权基本信息取数的代码数%d超出范围", codeCount);
    return -1;
  }
  int n = 0;
  char* out = m_set.NewHandOut(codes, codeCount, n);
  if (!out) return -1;
  delete[] rows;
  rows = out;
  count = n;
  return 0;
}
