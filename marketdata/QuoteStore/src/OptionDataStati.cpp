// The option statistics maintainer (1310): a window's codes turned into contract numbers and sent at once
// with its item ids; every statistics window told of each answer and handed its statistic rows.
#include <cstring>

#include "InfoMaintainers.h"
#include "LogSink.h"

namespace {
}  // namespace

// Sends one int array holding the contract numbers and then the item ids. With three codes, one of
// them not in the table, and two items, k is 2, four ints go out and the group counts are 2 and 2.
void CMaintianOptionDataStati::OnWindowRequest(char* head, char* body0, char* body1, char*, char*, char*) {
  if (!head) return;
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  if (h.nFunNo != 1310 || !body0) return;
  const int codes = h.nItemCount[0], items = h.nItemCount[1];
  if (codes < 0 || codes > KR_MAX_REQUEST_RECORDS || items < 0 || items > KR_MAX_REQUEST_RECORDS ||
      (items > 0 && !body1)) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "期权统计请求的代码数%d或统计项数%d超出范围,未发送", codes, items);
    return;
  }
  std::shared_ptr<const CKR_CodeTable> table = QS_CodeTable(KR_CODETABLE_OPTION);
  if (!table || table->Count() <= 0) {
    // No option list yet: the codes cannot be turned into contract numbers, so the request waits for it.
    KeepEarlyRequest(KR_CODETABLE_OPTION, head, body0, size_t(codes) * sizeof(CKRDCM_struOptionMarketCode), body1,
                     size_t(items) * sizeof(int32_t));
    return;
  }
  // Taken before h.nWnd is cleared below, because the answer head is stored under this window.
  const HWND wnd = KR_GetHeadWnd(h);
  std::vector<int32_t> send = KR_ContractNumbersOf(table.get(), body0, codes);
  const int k = int(send.size());
  send.resize(size_t(k) + size_t(items));
  if (items > 0) std::memcpy(send.data() + k, body1, size_t(items) * sizeof(int32_t));
  h.nItemCount[0] = k;
  h.nItemSize[0] = 4;
  h.nItemSize[1] = 4;
  h.nServiceType = KR_SERVICE_MARKET;
  h.cTag = 20;
  h.nItemGroups = 2;
  h.nWnd = 0;
  int64_t id;
  {
    std::lock_guard<std::recursive_mutex> lock(m_sendMx);
    if (!m_pApi) return;
    h.nAnsMsg = m_nOwner;
    h.nReqClass = m_nReqClass;
    std::memcpy(&m_reqHead, &h, sizeof h);
    id = m_pApi->OnReqData(&h, send.empty() ? nullptr : reinterpret_cast<const char*>(send.data()), k);
  }
  std::memcpy(head, &h, sizeof h);
  // A failed send leaves the window's earlier head in place.
  if (id <= 0) return;
  __KR_AnsHead_Normal a;
  std::memset(&a, 0, sizeof a);
  a.nHeadSize = sizeof a;
  a.nServiceType = KR_SERVICE_MARKET;
  a.nFunNo = 1310;
  a.cTag = 20;
  a.nPackId = id;
  a.nItemGroups = 1;
  // One row for each contract and item, 2 by 2 giving 4; NotifyWindows overwrites it with the
  // count of values that came.
  a.nItemCount[0] = k * items;
  a.nItemSize[0] = int(sizeof(KR_struStatRow));
  m_heads.Set(wnd, a);  // the window's earlier head goes: only its latest request is read again
}

// Repeats the notice to the stored windows without touching the rows held.
void CMaintianOptionDataStati::OnAnswerHead(void* head, void*) {
  if (head) std::memcpy(&m_ansHead, head, sizeof m_ansHead);
  NotifyWindows(0);
}

void CMaintianOptionDataStati::OnAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  const __KR_AnsHead_Normal& h = *pack->pHead;
  std::memcpy(&m_ansHead, &h, sizeof m_ansHead);
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    const int g = h.nItemGroups;
    // A group the answer does not carry is passed as null, so pItems is not read past nItemGroups.
    auto group = [&](int i) { return g > i ? pack->pItems[i] : nullptr; };
    m_last.Read(group(0), h.nItemCount[0], h.nItemSize[0], group(1), h.nItemCount[1], h.nItemSize[1], group(2),
                h.nItemCount[2], h.nItemSize[2]);
    if (m_last.ids.size() != m_last.values.size())
      KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "期权统计应答的统计项%d个与数值%d个不一致,按较少者给出",
                    int(m_last.ids.size()), int(m_last.values.size()));
  }
  NotifyWindows(0);
}

// The count is copied out first so that the lock on the records taken here is released before
// Notify takes its own. A null window means all of them.
void CMaintianOptionDataStati::NotifyWindows(HWND wnd) {
  int values;
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    values = int(m_last.values.size());
  }
  m_heads.Notify(wnd, [&](__KR_AnsHead_Normal& h) { h.nItemCount[0] = values; });
}

// Hands out the last answer's rows whichever window asks, since the head serves only to check the
// function. The caller's old buffer is freed here, so rows must be null or come from new[], and
// the new one is the caller's to free.
int CMaintianOptionDataStati::GetAnsData(char* head, int group, char*& rows, int& count) {
  if (!head || group != 0) return -1;
  __KR_AnsHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  if (h.nFunNo != 1310) return -1;
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  delete[] rows;
  rows = nullptr;
  const std::vector<KR_struStatRow> out = m_last.Rows();
  if (m_last.values.empty()) {
    count = 0;
    return -1;
  }
  // Sized by the values, which can outnumber the rows built, and zeroed; count tells how many rows
  // are filled.
  rows = new char[m_last.values.size() * sizeof(KR_struStatRow) + 100]();
  if (!out.empty()) std::memcpy(rows, out.data(), out.size() * sizeof(KR_struStatRow));
  count = int(out.size());
  return -1;
}

// ---------------------------------------------------------------------------------------------
// The latest head of each window
// ---------------------------------------------------------------------------------------------
void CKR_LatestHeads::Set(HWND wnd, const __KR_AnsHead_Normal& head) {
  std::lock_guard<std::mutex> lock(m_mx);
  m_heads[wnd] = head;
}

// Edits and copies the heads under the lock, then posts after releasing it, so posting does not
// hold up Set or Find. The edit changes the stored head itself, so Find later returns the edited
// one. Closed windows are dropped on each call, even when wnd names another.
void CKR_LatestHeads::Notify(HWND wnd, const std::function<void(__KR_AnsHead_Normal&)>& edit) {
  std::vector<std::pair<HWND, __KR_AnsHead_Normal>> posts;
  {
    std::lock_guard<std::mutex> lock(m_mx);
    for (auto it = m_heads.begin(); it != m_heads.end();) {
      if (!IsWindow(it->first)) {
        it = m_heads.erase(it);  // a window that is gone is told nothing and forgotten
        continue;
      }
      if (!wnd || it->first == wnd) {
        if (edit) edit(it->second);
        posts.emplace_back(it->first, it->second);
      }
      ++it;
    }
  }
  for (auto& p : posts) QS_PostHead(p.first, WM_KR_MARKETANSWER_MSG, &p.second);
}

// Windows closed since the last Notify are still counted.
int CKR_LatestHeads::Count() {
  std::lock_guard<std::mutex> lock(m_mx);
  return int(m_heads.size());
}

bool CKR_LatestHeads::Find(HWND wnd, __KR_AnsHead_Normal* out) {
  std::lock_guard<std::mutex> lock(m_mx);
  auto it = m_heads.find(wnd);
  if (it == m_heads.end()) return false;
  // The caller gets a copy; a null out only asks whether the window has a head.
  if (out) *out = it->second;
  return true;
}
