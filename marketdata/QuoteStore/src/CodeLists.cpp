// The code list maintainers of the three markets and the close-price maintainer.
#include <algorithm>
#include <cstring>

#include "LogSink.h"
#include "QuoteStoreInternal.h"

namespace {

const int kMaxInterval = 30000;

// Hands out nothing: the caller's array goes, rows null, count 0, -1.
int NothingHeld(char*& rows, int& count) {
  delete[] rows;
  rows = nullptr;
  count = 0;
  return -1;
}

// Replaces the caller's array by the table's records.
void HandOut(const CKR_CodeTable& table, int recordSize, char*& rows, int& count) {
  count = table.Count();
  if (count <= 0) return;
  delete[] rows;
  rows = KR_NewCodeRecords(table, recordSize);
}

bool TableEmpty(const std::shared_ptr<const CKR_CodeTable>& t) { return !t || t->Count() <= 0; }

}  // namespace

CKR_CodeListMaintian::CKR_CodeListMaintian(const Shape& shape) : CKR_MarketMaintian(shape.kind), m_shape(shape) {
  m_nPollInterval = 250;
  m_nIdleInterval = 60000;
}

void CKR_CodeListMaintian::OnWindowRequest(char* head, char*, char*, char*, char*, char*) {
  if (!head) return;
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  if (h.nFunNo != m_shape.kind || h.nItemCount[0] != m_shape.windowCount) return;
  if (m_shape.windowOnlyWhenEmpty && !TableEmpty(QS_CodeTable(m_shape.table))) return;
  std::lock_guard<std::recursive_mutex> lock(m_subMx);
  OnPollDue(0);
}

void CKR_CodeListMaintian::PrepareRequest() { m_body.assign(m_shape.markets.begin(), m_shape.markets.end()); }

void CKR_CodeListMaintian::OnPollDue(int) {
  if (!*m_shape.loginDone) return;
  const uint64_t now = QS_Now();
  DropStaleRequests(now);
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    const int counter = *m_shape.reload;
    if (m_nFetchFlag < counter) {
      m_nFetchFlag = counter;
      m_heldCount = 0;  // asked for again; the shared table stays until the new list arrives
    } else if (m_heldCount > 0) {
      return;
    }
  }
  if (!PollDue(now)) return;
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  PrepareRequest();
  m_lastSent = -1;
  m_lastSent = SendRequest(m_shape.kind, m_shape.tag, 1, reinterpret_cast<const char*>(m_body.data()),
                           int(m_body.size()), int(sizeof(int32_t)), m_shape.standing);
  if (m_lastSent < 0) return;
  MarkSent(m_lastSent, now);
  SetPollInterval(std::min(std::max(PollInterval() + 500, m_shape.minInterval), kMaxInterval));
}

void CKR_CodeListMaintian::OnAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  {
    // A poll that has just sent holds the send lock until its pack id is recorded as pending.
    std::lock_guard<std::recursive_mutex> send(m_sendMx);
    TakeAnswer(pack);  // an answer that is not pending is taken all the same
  }
  const __KR_AnsHead_Normal& h = *pack->pHead;
  if (h.nResult != 0) {
    // The list held and shared stays; the poll asks again when due.
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "代码表%d应答失败(%d): %.127s", m_shape.kind, int(h.nResult), h.szResult);
    return;
  }
  const int groups = h.nItemGroups;
  const int n = groups >= 2 && pack->pItems[1] ? std::max(int(h.nItemCount[1]), 0) : 0;
  std::shared_ptr<const CKR_CodeTable> table = CKR_CodeTable::Build(pack->pItems[1], n, h.nItemSize[1]);
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    const int first = groups >= 1 && pack->pItems[0] && h.nItemSize[0] > 0 ? std::max(int(h.nItemCount[0]), 0) : 0;
    m_firstSet.assign(pack->pItems[0], pack->pItems[0] + (first ? size_t(first) * size_t(h.nItemSize[0]) : 0));
    m_held = table;
    m_heldCount = table->Count();
    QS_PublishCodeTable(m_shape.table, table);
  }
  // The option list goes by its own server's count; the stock and future lists by the highest any server
  // has reached.
  const int passed = m_shape.raisesUpdateCount ? UpdateCount().load() : QS_Words().OptionMarketUpdateCount.load();
  const bool tellHub = passed > 1 && table->Count() > 0;
  if (table->Count() > 0 && m_shape.raisesUpdateCount) RaiseUpdateCount();
  // Window requests that came before the list are taken now, before the hub hears of the list.
  if (table->Count() > 0) QS_TakeEarlyRequests(m_shape.table);
  if (tellHub) QS_UpdateMarket(m_shape.kind);
}

int CKR_CodeListMaintian::GetMaintainData(int, char*& rows, int& count, KR_ENUM_TICKDATA, int, char*, int) {
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  switch (m_shape.from) {
    case KR_FROM_HELD:
      if (!m_held || m_heldCount <= 0) return NothingHeld(rows, count);
      HandOut(*m_held, m_shape.recordSize, rows, count);
      return 0;
    case KR_FROM_HELD_SHARED:
      if (TableEmpty(QS_CodeTable(m_shape.table)) || !m_held) return NothingHeld(rows, count);
      count = m_heldCount;  // 0 between a new login and its list
      if (count > 0) HandOut(*m_held, m_shape.recordSize, rows, count);
      return 0;
    default: {
      std::shared_ptr<const CKR_CodeTable> shared = QS_CodeTable(m_shape.table);
      if (TableEmpty(shared)) return NothingHeld(rows, count);
      HandOut(*shared, m_shape.recordSize, rows, count);
      return 0;
    }
  }
}

// The stock list: markets 0 and 1, asked for again after each stock login; a window's request without
// records makes it poll.
CMaintianStockCodeList::CMaintianStockCodeList()
    : CKR_CodeListMaintian({1010, KR_CODETABLE_STOCK, 10, 60, {0, 1}, 1, &QS_Words().StockLoginDone,
                            &QS_Words().StockLoginCount, 0, false, 0, KR_FROM_HELD_SHARED, false}) {}

// The future list: markets 2 to 5, asked for again after each future login; a window's request with item
// count 2 makes it poll while no future list is shared.
CMaintianFutureCodeList::CMaintianFutureCodeList()
    : CKR_CodeListMaintian({1011, KR_CODETABLE_FUTURE, 30, 60, {2, 3, 4, 5}, 0, &QS_Words().FutureLoginDone,
                            &QS_Words().FutureGeneration, 2, true, 5000, KR_FROM_HELD, false}) {}

// The option list: markets 6 and 7, asked for again after each option market reset; a window's request
// with item count 4 makes it poll.
CMaintianOptionCodeList::CMaintianOptionCodeList()
    : CKR_CodeListMaintian({1012, KR_CODETABLE_OPTION, 20, 76, {6, 7}, 0, &QS_Words().OptionLoginDone,
                            &QS_Words().OptionMarketResetCount, 4, false, 5000, KR_FROM_SHARED, true}) {}

// ---- close prices -----------------------------------------------------------------------------
int CMaintianStockClosePrc::GetMaintainData(int, char*&, int& count, KR_ENUM_TICKDATA, int, char*, int) {
  count = 0;
  return 0;
}
