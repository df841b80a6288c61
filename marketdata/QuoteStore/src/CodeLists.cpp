// The code list maintainers of the three markets and the close-price maintainer.
#include <algorithm>
#include <cstring>

#include "LogSink.h"
#include "QuoteStoreInternal.h"

namespace {

enum { KR_LOG_QUOTESTORE = 4101 };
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
  if (h.nFunNo != m_shape.kind || !WindowWantsPoll(h)) return;
  std::lock_guard<std::recursive_mutex> lock(m_subMx);
  OnPollDue(0);
}

void CKR_CodeListMaintian::PrepareRequest() { m_body.assign(m_shape.markets.begin(), m_shape.markets.end()); }

void CKR_CodeListMaintian::OnPollDue(int) {
  if (!LoginDone()) return;
  const uint64_t now = QS_Now();
  DropStaleRequests(now);
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    const int counter = ReloadCounter();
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
  SetPollInterval(NextInterval(PollInterval()));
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
  const bool tellHub = QS_Words().OptionMarketUpdateCount > 1 && table->Count() > 0;
  if (table->Count() > 0) OnListArrived(table->Count());
  if (tellHub) QS_UpdateMarket(m_shape.kind);
}

int CKR_CodeListMaintian::GetMaintainData(int, char*& rows, int& count, KR_ENUM_TICKDATA, int, char*, int) {
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  return CopyOut(rows, count);
}

// ---- stock ------------------------------------------------------------------------------------
CMaintianStockCodeList::CMaintianStockCodeList()
    : CKR_CodeListMaintian({1010, KR_CODETABLE_STOCK, 10, 60, {0, 1}, 1}) {}

bool CMaintianStockCodeList::LoginDone() { return QS_Words().StockLoginDone != 0; }
int CMaintianStockCodeList::ReloadCounter() { return QS_Words().StockLoginCount; }
bool CMaintianStockCodeList::WindowWantsPoll(const __KR_ReqHead_Normal& h) { return h.nItemCount[0] == 0; }
int CMaintianStockCodeList::NextInterval(int interval) { return std::min(interval + 500, kMaxInterval); }

int CMaintianStockCodeList::CopyOut(char*& rows, int& count) {
  if (TableEmpty(QS_CodeTable(KR_CODETABLE_STOCK)) || !m_held) return NothingHeld(rows, count);
  count = m_heldCount;  // 0 between a new login and its list
  if (count > 0) HandOut(*m_held, m_shape.recordSize, rows, count);
  return 0;
}

// ---- future -----------------------------------------------------------------------------------
CMaintianFutureCodeList::CMaintianFutureCodeList()
    : CKR_CodeListMaintian({1011, KR_CODETABLE_FUTURE, 30, 60, {2, 3, 4, 5}, 0}) {}

bool CMaintianFutureCodeList::LoginDone() { return QS_Words().FutureLoginDone != 0; }
int CMaintianFutureCodeList::ReloadCounter() { return QS_Words().FutureGeneration; }
bool CMaintianFutureCodeList::WindowWantsPoll(const __KR_ReqHead_Normal& h) {
  return h.nItemCount[0] == 2 && TableEmpty(QS_CodeTable(KR_CODETABLE_FUTURE));
}
int CMaintianFutureCodeList::NextInterval(int interval) {
  return std::min(std::max(interval + 500, 5000), kMaxInterval);
}

int CMaintianFutureCodeList::CopyOut(char*& rows, int& count) {
  if (!m_held || m_heldCount <= 0) return NothingHeld(rows, count);
  HandOut(*m_held, m_shape.recordSize, rows, count);
  return 0;
}

// ---- option -----------------------------------------------------------------------------------
CMaintianOptionCodeList::CMaintianOptionCodeList()
    : CKR_CodeListMaintian({1012, KR_CODETABLE_OPTION, 20, 76, {6, 7}, 0}) {}

bool CMaintianOptionCodeList::LoginDone() { return QS_Words().OptionLoginDone != 0; }
int CMaintianOptionCodeList::ReloadCounter() { return QS_Words().OptionMarketResetCount; }
bool CMaintianOptionCodeList::WindowWantsPoll(const __KR_ReqHead_Normal& h) { return h.nItemCount[0] == 4; }
int CMaintianOptionCodeList::NextInterval(int interval) {
  return std::min(std::max(interval + 500, 5000), kMaxInterval);
}

int CMaintianOptionCodeList::CopyOut(char*& rows, int& count) {
  std::shared_ptr<const CKR_CodeTable> shared = QS_CodeTable(KR_CODETABLE_OPTION);
  if (TableEmpty(shared)) return NothingHeld(rows, count);
  HandOut(*shared, m_shape.recordSize, rows, count);
  return 0;
}

void CMaintianOptionCodeList::OnListArrived(int) { ++QS_Words().OptionMarketUpdateCount; }

// ---- close prices -----------------------------------------------------------------------------
int CMaintianStockClosePrc::GetMaintainData(int, char*&, int& count, KR_ENUM_TICKDATA, int, char*, int) {
  count = 0;
  return 0;
}
