// The option ranking (1303): each tag's query is kept and sent as a standing request; every answer under
// the tag's latest pack id keeps the ranked contracts as the tag's page and merges the ranked values into
// the shared option price and indicator stores.
#include <cstring>

#include "PriceFamily.h"

// Windows register under a tag, and the tag's query, one for all windows using that tag, goes out
// as a standing request whose id decides which answers count. An accepted answer files its list
// and values under m_recordsMx; then the windows are told and read their page with the pack id
// written into their request head. Readers take m_recordsMx before m_subMx or m_sendMx, so code
// holding either of those must not go on to take m_recordsMx.
CMaintianOptionRanking::CMaintianOptionRanking() : CKR_MarketMaintian(1303) {}

void CMaintianOptionRanking::OnWindowRequest(char* head, char* body, char*, char*, char*, char*) {
  if (!head) return;
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  if (h.nFunNo != 1303) return;
  const int tag = h.cTag;
  const int n = body ? std::max(h.nItemCount[0], 0) : 0;
  const HWND wnd = static_cast<HWND>(LongToHandle(h.nWnd));
  {
    std::lock_guard<std::recursive_mutex> lock(m_subMx);
    auto ins = m_subs.emplace(wnd, Sub());
    Sub& s = ins.first->second;
    if (ins.second) {
      std::lock_guard<std::recursive_mutex> counter(m_counterMx);
      s.packId = m_subCounter++;
    }
    // An existing entry whose window has died is left alone here and goes in the sweep below.
    // Window 0 has no handle to test, so its entry is accepted and the sweep keeps it.
    if (ins.second || !wnd || IsWindow(wnd)) {
      s.tags.insert(tag);
      __KR_AnsHead_Normal& stored = s.heads[tag];
      std::memset(&stored, 0, sizeof stored);
      stored.nHeadSize = sizeof stored;
      stored.nServiceType = KR_SERVICE_MARKET;
      stored.nFunNo = 1303;
      stored.cTag = char(tag);
      stored.nPackId = s.packId;
      stored.nItemCount[0] = n;
      h.nPackId = s.packId;
      // GetAnsData finds the subscription by this pack id, so the caller has to read with the head
      // it gets back.
      std::memcpy(head, &h, sizeof h);
    }
    for (auto it = m_subs.begin(); it != m_subs.end();)
      it = it->first && !IsWindow(it->first) ? m_subs.erase(it) : std::next(it);
  }
  if (n > 0) {
    {
      std::lock_guard<std::recursive_mutex> lock(m_sendMx);
      // Only the body's last record counts: with n = 3 the copy starts two records in. It replaces
      // the tag's earlier query, whichever window sent that one. Before the login is done the
      // forced poll below sends nothing, and the query waits here for a later poll.
      std::memcpy(&m_queries[tag], body + int64_t(n - 1) * sizeof(KRMD_struRankingReq), sizeof(KRMD_struRankingReq));
    }
    OnPollDue(1);
  } else {
    NotifyWindows(wnd);
  }
}

void CMaintianOptionRanking::PrepareRequest() {
  m_queryRows.assign(m_queries.begin(), m_queries.end());
}

void CMaintianOptionRanking::OnPollDue(int force) {
  if (!QS_Words().OptionLoginDone.load()) return;
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  if (!force) {
    // Unforced polls send once per advance: with the update count at 3 and m_seenReady at 1, two
    // polls send and the third returns. A forced send leaves m_seenReady as it is, so advances
    // still due go out as well.
    if (m_seenReady >= UpdateCount().load()) return;
    ++m_seenReady;
  }
  PrepareRequest();
  for (const auto& q : m_queryRows) {
    // m_sendMx stays held until the id is stored, so OnAnswer on another thread cannot compare a
    // quick answer with the previous id.
    const int64_t id = SendRequest(1303, char(q.first), 1, reinterpret_cast<const char*>(&q.second), 1,
                                   int(sizeof(KRMD_struRankingReq)), 1);
    if (id > 0) m_pendingIds[q.first] = id;  // a failed send leaves the previous one's answers taken
  }
}

int64_t CMaintianOptionRanking::PendingOf(int tag) {
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  auto it = m_pendingIds.find(tag);
  return it == m_pendingIds.end() ? 0 : it->second;
}

void CMaintianOptionRanking::OnAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  const __KR_AnsHead_Normal& h = *pack->pHead;
  std::memcpy(&m_ansHead, &h, sizeof m_ansHead);
  const int tag = h.cTag;
  {
    std::lock_guard<std::recursive_mutex> lock(m_sendMx);
    auto it = m_pendingIds.find(tag);
    if (it == m_pendingIds.end() || it->second != h.nPackId) return;  // a superseded query's answer
  }
  {
    std::lock_guard<std::recursive_mutex> lock(m_recordsMx);
    // Cleared first, so an answer without a usable list leaves it empty and KeepRankList holds on
    // to the tag's page instead of filing the list of an earlier answer, perhaps another tag's.
    m_lastRank.clear();
    if (h.nItemGroups >= 1 && pack->pItems[0] && h.nItemSize[0] == 4 && h.nItemCount[0] > 0)
      m_lastRank.assign(reinterpret_cast<const int32_t*>(pack->pItems[0]),
                        reinterpret_cast<const int32_t*>(pack->pItems[0]) + h.nItemCount[0]);
    KeepRankList(tag);
    if (h.nItemGroups >= 2 && h.nItemSize[1] == int(sizeof(KRMD_struRanking)))
      MergeRankingValues(h.nItemCount[1], pack->pItems[1]);
  }
  NotifyWindows(nullptr);
}

void CMaintianOptionRanking::OnAnswerHead(void* head, void*) {
  if (head) std::memcpy(&m_ansHead, head, sizeof m_ansHead);
  {
    std::lock_guard<std::recursive_mutex> lock(m_recordsMx);
    KeepRankList(0);
  }
  NotifyWindows(nullptr);
}

void CMaintianOptionRanking::KeepRankList(int tag) {
  if (m_lastRank.empty() || tag < 0) return;  // an empty page keeps the previous one
  m_kept[tag].assign(m_lastRank.begin(), m_lastRank.end());
}

int CMaintianOptionRanking::MergeRankingValues(int count, const char* rows) {
  std::shared_ptr<const CKR_CodeTable> table = QS_CodeTable(KR_CODETABLE_OPTION);
  // Without the option code list the values are dropped, but OnAnswer has already kept the page by
  // then and still tells the windows.
  if (!table) return -1;
  return KR_MergeRankingValues(*table, rows, count, int(sizeof(KRMD_struRanking)), KR_SharedOptionPrices(),
                               KR_SharedOptionIndexes());
}

void CMaintianOptionRanking::NotifyWindows(HWND wnd) {
  std::vector<std::pair<HWND, __KR_AnsHead_Normal>> posts;
  {
    std::lock_guard<std::recursive_mutex> lock(m_subMx);
    for (auto& e : m_subs) {
      if (!e.first || (wnd && e.first != wnd)) continue;
      for (int tag : e.second.tags) {
        __KR_AnsHead_Normal& stored = e.second.heads[tag];
        if (m_ansHead.nFunNo == 1303) {  // the last answer's head; before any answer the request's
          std::memcpy(&stored, &m_ansHead, sizeof stored);
          // The copied head brings the request's id with it; the window needs its own
          // subscription's number to read the page.
          stored.nPackId = e.second.packId;
        }
        posts.emplace_back(e.first, stored);
      }
    }
  }
  for (auto& p : posts)
    if (IsWindow(p.first)) QS_PaceNotice(p.first, p.second);
}

void CMaintianOptionRanking::AppendPage(const std::vector<int32_t>& list,
                                        std::vector<CKRDCM_struOptionMarketCode>& out) {
  // Holding the table for the whole loop keeps the row references valid even if a newer code list
  // takes its place meanwhile.
  std::shared_ptr<const CKR_CodeTable> table = QS_CodeTable(KR_CODETABLE_OPTION);
  if (!table) return;
  for (int32_t c : list) {
    const int at = table->FindNumber(c);
    if (at < 0) continue;  // not in the option code list
    const KRMD_struSecurityCode& r = *table->Row(at);
    CKRDCM_struOptionMarketCode rec;
    std::memset(&rec, 0, sizeof rec);
    // A text that fills its field may have no terminator, so the length is bounded by the field;
    // the memset above leaves zeros after shorter texts.
    std::memcpy(rec.szOptionCode, r.szCode, strnlen(r.szCode, sizeof r.szCode));
    std::memcpy(rec.szTradeCode, r.szSecurityCode, strnlen(r.szSecurityCode, sizeof r.szSecurityCode));
    std::memcpy(rec.szName, r.szName, strnlen(r.szName, sizeof r.szName));
    rec.nMarket = KR_CodeMarket(c);
    out.push_back(rec);
  }
}

int CMaintianOptionRanking::GetAnsData(char* head, int, char*& rows, int& count) {
  if (!head) return -1;
  __KR_AnsHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  std::lock_guard<std::recursive_mutex> lock(m_recordsMx);
  bool found = false;
  {
    // The pack id must belong to a live window, or to window 0, that asked for this tag. The page
    // itself is kept per tag, so windows sharing a tag read the same list.
    std::lock_guard<std::recursive_mutex> sub(m_subMx);
    for (const auto& e : m_subs)
      if (e.second.packId == h.nPackId && (!e.first || IsWindow(e.first)) && e.second.tags.count(h.cTag)) {
        found = true;
        break;
      }
  }
  if (!found) return -1;
  auto kept = m_kept.find(h.cTag);
  if (kept == m_kept.end() || kept->second.empty()) return -1;
  std::vector<CKRDCM_struOptionMarketCode> page;
  AppendPage(kept->second, page);
  if (page.empty()) return -1;
  QS_HandOut(reinterpret_cast<const char*>(page.data()), page.size() * sizeof page[0], int(sizeof page[0]), rows,
             count);
  return 0;
}

int CMaintianOptionRanking::GetMaintainData(int, char*& rows, int& count, KR_ENUM_TICKDATA, int, char* codes,
                                            int codeCount) {
  std::lock_guard<std::recursive_mutex> lock(m_recordsMx);
  count = 0;
  if (!codes || codeCount <= 0) return -1;
  std::map<int, KRMD_struRankingReq> queries;
  {
    std::lock_guard<std::recursive_mutex> send(m_sendMx);
    // Copied so that m_sendMx, which OnPollDue holds while sending, is not kept while the pages
    // are built.
    queries = m_queries;
  }
  std::vector<CKRDCM_struOptionMarketCode> page;
  for (int i = 0; i < codeCount; ++i) {
    const char* q = codes + int64_t(i) * sizeof(KRMD_struRankingReq);
    for (const auto& e : queries) {
      // The whole record is compared byte by byte, padding included, so a reader must fill it just
      // as the request did. The first match in tag order ends the search: a query standing under
      // tags 3 and 7 adds the page of tag 3 only.
      if (std::memcmp(&e.second, q, sizeof e.second) != 0) continue;
      auto kept = m_kept.find(e.first);
      if (kept != m_kept.end()) AppendPage(kept->second, page);
      break;
    }
  }
  if (page.empty()) return -1;
  QS_HandOut(reinterpret_cast<const char*>(page.data()), page.size() * sizeof page[0], int(sizeof page[0]), rows,
             count);
  return 0;
}

int CMaintianOptionRanking::Unsubscribe(char* head, int) {
  if (!head) return 0;
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  std::lock_guard<std::recursive_mutex> lock(m_subMx);
  // Tells whether the window has an entry, -1 for yes and 0 for no, and leaves entry and query in
  // place. Entries go in OnWindowRequest's sweep once their window is gone.
  return m_subs.count(static_cast<HWND>(LongToHandle(h.nWnd))) ? -1 : 0;
}
