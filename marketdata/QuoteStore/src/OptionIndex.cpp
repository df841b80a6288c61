// Option indicators (1105): per contract and field id the latest value, handed out as 92-byte records and
// merged with the shared option indicator store the ranking fills.
#include <cstring>

#include "PriceFamily.h"

CMaintianOptionIndex::CMaintianOptionIndex()
    : CKR_WatchMaintian({1105, KR_CODETABLE_OPTION, KR_MATCH_BOTH, 76, 20, &QS_Words().OptionLoginDone,
                         &QS_Words().OptionMarketUpdateCount, nullptr}) {}

void CMaintianOptionIndex::MergeRows(int, const char* rows, int count, int size) {
  if (size != int(sizeof(KRMD_struOptionIndex)) || !rows || count <= 0) {
    m_last.clear();
    return;
  }
  m_last.assign(rows, rows + int64_t(count) * size);
  m_rows.Merge(rows, count, size);
}

bool CMaintianOptionIndex::NoticeWhenUnchanged() {
  std::lock_guard<std::recursive_mutex> lock(m_recordsMx);
  return m_rows.Count() > 0;  // before the first answer a window is told nothing
}

void CMaintianOptionIndex::OnAnswerHead(void* head, void*) {
  if (head) std::memcpy(&m_ansHead, head, sizeof m_ansHead);
  {
    std::lock_guard<std::recursive_mutex> lock(m_recordsMx);
    if (!m_last.empty()) m_rows.Merge(m_last.data(), int(m_last.size() / 16), 16);
  }
  NotifyWindows(nullptr);
}

int CMaintianOptionIndex::GetAnsData(char* head, int, char*& rows, int& count) {
  if (!head) return -1;
  std::lock_guard<std::recursive_mutex> lock(m_recordsMx);
  std::vector<int> list;
  if (!TagList(head, list)) return -1;
  std::vector<char> records;
  for (int c : list) {
    KRMD_struSecurityCode code;
    if (!Known(c, code)) continue;
    m_rows.ForContract(c, [&](int32_t field, int64_t value) {
      records.resize(records.size() + KR_OPTION_INDEX_RECORD);
      KR_MakeIndicator(&records[records.size() - KR_OPTION_INDEX_RECORD], code.szCode, code.szSecurityCode, code.szName,
                       KR_CodeMarket(c), KR_IndicatorId(field), value);
    });
  }
  if (records.empty()) return -1;
  QS_HandOut(records.data(), records.size(), KR_OPTION_INDEX_RECORD, rows, count);
  return 0;
}

int CMaintianOptionIndex::GetMaintainData(int, char*& rows, int& count, KR_ENUM_TICKDATA, int, char* codes,
                                          int codeCount) {
  std::lock_guard<std::recursive_mutex> lock(m_recordsMx);
  count = 0;
  std::shared_ptr<const CKR_CodeTable> table = Table();
  if (!codes || codeCount < 1 || !table) return -1;
  // A board reads its list on every notice: the list's records are kept and only moved contracts' values
  // written again.
  const std::vector<char>& records = m_lists.Read(table, m_rows, KR_SharedOptionIndexes(), codes, codeCount);
  if (records.empty()) return -1;
  QS_HandOut(records.data(), records.size(), KR_OPTION_INDEX_RECORD, rows, count);
  return 0;
}
