// Option indicators (1105): per contract and field id the latest value, handed out as 92-byte records and
// merged with the shared option indicator store the ranking fills.
#include <cstring>
#include <map>
#include <string>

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
  std::vector<char> records;
  records.reserve(size_t(codeCount) * 14 * KR_OPTION_INDEX_RECORD);
  // The records made in this call by (int at 80, code text): a store record with the same key updates the
  // record instead of adding one. Built on the first store record only (a board without ranking values
  // never pays for it).
  std::map<std::pair<int32_t, std::string>, size_t> made;
  size_t indexed = 0;  // records entered into made so far
  auto keyOf = [](const char* rec) {
    int32_t id;
    std::memcpy(&id, rec + 80, 4);
    return std::make_pair(id, std::string(rec + 4, strnlen(rec + 4, 16)));
  };
  for (int i = 0; i < codeCount; ++i) {
    const char* rec = codes + int64_t(i) * 76;
    const int at = KR_MatchCodeRow(*table, KR_MATCH_EITHER, rec);
    if (at < 0) continue;
    const int32_t c = table->Row(at)->nContractNo;
    m_rows.ForContract(c, [&](int32_t field, int64_t value) {
      records.resize(records.size() + KR_OPTION_INDEX_RECORD);
      KR_MakeIndicator(&records[records.size() - KR_OPTION_INDEX_RECORD], rec, rec + 16, rec + 40, KR_CodeMarket(c),
                       KR_IndicatorId(field), value);
    });
    KR_SharedOptionIndexes().ForContract(c, [&](const char* store) {
      for (; indexed < records.size() / KR_OPTION_INDEX_RECORD; ++indexed)
        made.emplace(keyOf(&records[indexed * KR_OPTION_INDEX_RECORD]), indexed);
      auto hit = made.find(keyOf(store));
      if (hit != made.end()) {
        char* out = &records[hit->second * KR_OPTION_INDEX_RECORD];
        std::memcpy(out + 84, store + 84, 8);
        std::memcpy(out, store, 4);
        return;
      }
      records.insert(records.end(), store, store + KR_OPTION_INDEX_RECORD);
    });
  }
  if (records.empty()) return -1;
  QS_HandOut(records.data(), records.size(), KR_OPTION_INDEX_RECORD, rows, count);
  return 0;
}
