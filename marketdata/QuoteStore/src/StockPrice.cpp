// Stock prices: full (ten-level) and compact snapshots of the subscribed stocks, by the code row's snapshot
// type, for both price sources; handed out as 324-byte (second source 332-byte) records.
#include <cstring>

#include "PriceFamily.h"

// Merges pushed price rows into two stores, full and compact, and turns a row of either form into
// one fixed-size record. MergeRows takes rows whose function number equals the configured kind as
// full and the rest as compact, and SendWatched splits its requests to match. GetAnsData serves
// the codes listed under a window's tag, GetMaintainData the codes its caller names; both hold
// m_recordsMx while they build records through MakeRecord.
CKR_StockPriceMaintian::CKR_StockPriceMaintian(bool second)
    : CKR_WatchMaintian({second ? 1106 : 1101, KR_CODETABLE_STOCK, KR_MATCH_STOCK, 60, 10, &QS_Words().StockLoginDone,
                         &QS_Words().StockLoginCount, &QS_Words().StockMarketResetCount}),
      m_second(second),
      m_recordSize(second ? KR_STOCK_RECORD + 8 : KR_STOCK_RECORD),
      m_full(second ? 272 : 264),
      m_compact(second ? 52 : 44) {}

void CKR_StockPriceMaintian::MergeRows(int funNo, const char* rows, int count, int size) {
  if (funNo == m_shape.kind)
    m_full.Merge(rows, count, size);
  else
    m_compact.Merge(rows, count, size);
}

void CKR_StockPriceMaintian::ResetRows() {
  m_full.ForEach([](char* row) { KR_ResetStockFull(row); });
  const bool second = m_second;
  m_compact.ForEach([second](char* row) { KR_ResetStockCompact(row, second); });
}

void CKR_StockPriceMaintian::SendWatched() {
  // Stocks quoted in the compact form (snapshot type 1) are asked for with the compact function.
  m_fullBody.clear();
  m_compactBody.clear();
  for (int32_t c : m_reqCodes) {
    KRMD_struSecurityCode row;
    if (!Known(c, row)) continue;
    (row.nIndexFlag == 1 ? m_compactBody : m_fullBody).push_back(c);
  }
  if (!m_fullBody.empty())
    SendRequest(m_shape.kind, m_shape.tag, 1, reinterpret_cast<const char*>(m_fullBody.data()), int(m_fullBody.size()),
                4, 1);
  // An empty list sends nothing, so with only compact codes a single request goes out, with
  // function 1102 for the first source or 1107 for the second.
  if (!m_compactBody.empty())
    SendRequest(m_shape.kind + 1, m_shape.tag, 1, reinterpret_cast<const char*>(m_compactBody.data()),
                int(m_compactBody.size()), 4, 1);
}

// A full row wins when both stores hold the code. When neither does, out is left untouched, which
// lets the callers offer the same slot to the next code.
bool CKR_StockPriceMaintian::MakeRecord(char* out, const KRMD_struSecurityCode& row, int32_t market) {
  const char* full = m_full.Find(row.nContractNo);
  const char* compact = full ? nullptr : m_compact.Find(row.nContractNo);
  if (!full && !compact) return false;
  KR_MakeStockRecord(out, m_second, row, market, full, compact);
  return true;
}

int CKR_StockPriceMaintian::GetAnsData(char* head, int, char*& rows, int& count) {
  if (!head) return -1;
  std::lock_guard<std::recursive_mutex> lock(m_recordsMx);
  std::vector<int> list;
  if (!TagList(head, list)) return -1;
  const size_t size = size_t(m_recordSize);
  // Sized for one record per listed code, while n counts those really written, so skipped codes
  // leave no gap. With three codes and the second one missing, the third lands at offset size and
  // n ends at 2.
  std::vector<char> records(list.size() * size);
  size_t n = 0;
  for (int c : list) {
    KRMD_struSecurityCode row;
    // The second source reports market 1 for every stock.
    const int32_t market = m_second ? 1 : (KR_CodeMarket(c) == 1 ? 1 : 0);
    if (Known(c, row) && MakeRecord(&records[n * size], row, market)) ++n;
  }
  if (n == 0) return -1;
  QS_HandOut(records.data(), n * size, m_recordSize, rows, count);
  return 0;
}

int CKR_StockPriceMaintian::GetMaintainData(int, char*& rows, int& count, KR_ENUM_TICKDATA, int bufferBytes,
                                            char* codes, int codeCount) {
  std::lock_guard<std::recursive_mutex> lock(m_recordsMx);
  count = 0;
  std::shared_ptr<const CKR_CodeTable> table = Table();
  if (!codes || codeCount <= 0 || !table) return -1;
  const size_t size = size_t(m_recordSize);
  std::vector<char> records(size_t(codeCount) * size);
  size_t n = 0;
  for (int i = 0; i < codeCount; ++i) {
    // Query rows lie 60 bytes apart; the 64-bit product keeps the offset from overflowing an int
    // for a large codeCount.
    const int at = KR_MatchCodeRow(*table, KR_MATCH_STOCK, codes + int64_t(i) * 60);
    KRMD_struSecurityCode row;
    if (at < 0 || !Known(table->Row(at)->nContractNo, row)) continue;  // never subscribed
    if (MakeRecord(&records[n * size], row, KR_CodeMarket(row.nContractNo))) ++n;
  }
  if (n == 0) return -1;
  QS_HandOut(records.data(), n * size, m_recordSize, rows, count, !m_second,
             bufferBytes);  // the second source never reuses
  return 0;
}
