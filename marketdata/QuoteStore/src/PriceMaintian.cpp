// The watching maintainers' subscription side, and the option and future price maintainers.
#include <algorithm>
#include <cstring>

#include "PriceFamily.h"

// A window's contracts are matched against the code table and entered in the subscription book;
// when that changes the watched set, one standing request for all watched contracts goes out.
// Answers are merged into the stored rows under m_recordsMx, and the notified windows read them
// back by pack id and tag, or boards by a code list of their own. The price classes at the end
// differ only in the constants they pass. m_recordsMx is never requested while m_sendMx is held
// here, which is why polling works in separate locked steps.
__KR_AnsHead_Normal QS_NoticeHead(int kind, char tag, int matched) {
  __KR_AnsHead_Normal h;
  std::memset(&h, 0, sizeof h);
  h.nHeadSize = sizeof h;
  h.nServiceType = KR_SERVICE_MARKET;
  h.nFunNo = kind;
  h.cTag = tag;
  h.nItemCount[0] = matched;
  return h;
}

void QS_HandOut(const char* records, size_t bytes, int recordSize, char*& rows, int& count, bool reuse,
                int bufferBytes) {
  // Two records of 292 bytes make bytes 584 and count 2; a new array then has 594 bytes.
  // recordSize must not be 0.
  count = int(bytes / size_t(recordSize));
  if (!(reuse && rows && unsigned(bufferBytes) >= bytes)) {
    // The caller owns the array, so rows must come in as null or as something allocated with new
    // char[].
    delete[] rows;
    rows = new char[bytes + 10];
    std::memset(rows + bytes, 0, 10);  // the records fill the rest
  }
  std::memcpy(rows, records, bytes);
}

// ---------------------------------------------------------------------------------------------
// The subscription book's reads for the watching maintainers
// ---------------------------------------------------------------------------------------------
std::vector<std::pair<HWND, __KR_AnsHead_Normal>> CKR_SubscriptionBook::Heads(HWND wnd) const {
  std::vector<std::pair<HWND, __KR_AnsHead_Normal>> heads;
  std::lock_guard<std::recursive_mutex> lock(m_mx);
  for (const auto& e : m_subs) {
    // Subscriptions of window 0 have nobody to post to; they can only read. A null wnd asks for
    // the heads of all windows, one for each tag.
    if (!e.first || (wnd && e.first != wnd)) continue;
    for (const auto& h : e.second.heads) heads.emplace_back(e.first, h.second);
  }
  return heads;
}

// ---------------------------------------------------------------------------------------------
// Watching maintainers
// ---------------------------------------------------------------------------------------------
CKR_WatchMaintian::CKR_WatchMaintian(const Shape& shape) : CKR_MarketMaintian(shape.kind), m_shape(shape) {
  m_subCounter = 9999;  // the book hands out the counter's next value: the first window gets 10000
}

std::shared_ptr<const CKR_CodeTable> CKR_WatchMaintian::Table() const {
  std::shared_ptr<const CKR_CodeTable> t = QS_CodeTable(m_shape.table);
  return t && t->Count() > 0 ? t : nullptr;
}

void CKR_WatchMaintian::OnWindowRequest(char* head, char* body, char*, char*, char*, char*) {
  if (!head) return;
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  if (h.nFunNo != m_shape.kind) return;
  // A null body or a negative count becomes an empty request, which still goes through the book
  // with no contracts.
  const int n = body ? std::max(h.nItemCount[0], 0) : 0;
  std::shared_ptr<const CKR_CodeTable> table = Table();
  if (!table) {
    // No code list yet: the request waits for it.
    KeepEarlyRequest(m_shape.table, head, body, size_t(n) * size_t(m_shape.codeRecordSize));
    return;
  }
  const HWND wnd = static_cast<HWND>(LongToHandle(h.nWnd));
  const char tag = h.cTag;
  // The matched code rows, in request order; records that match nothing are left out.
  std::vector<int> matched;
  // These point into the code table, which the shared pointer above keeps alive until the function
  // ends.
  std::vector<const KRMD_struSecurityCode*> rows;
  for (int i = 0; i < n; ++i) {
    // Records lie back to back at the shape's size: with 76-byte option records, the third one (i
    // = 2) starts at byte 152.
    const int at = KR_MatchCodeRow(*table, m_shape.requestRule, body + int64_t(i) * m_shape.codeRecordSize);
    if (at < 0) continue;
    rows.push_back(table->Row(at));
    matched.push_back(int32_t(rows.back()->nContractNo));
  }
  bool changed;
  {
    std::lock_guard<std::recursive_mutex> lock(m_subMx);
    std::vector<int> before, after;
    // Taken before Subscribe and the sweep, so contracts that only a dead window was watching also
    // count as a change and lead to a shorter request.
    before = m_book.Watched();
    int64_t number;
    {
      std::lock_guard<std::recursive_mutex> counter(m_counterMx);
      number = m_book.Subscribe(wnd, tag, QS_NoticeHead(m_shape.kind, tag, int(matched.size())), matched.data(),
                                int(matched.size()), m_subCounter);
    }
    h.nPackId = number;  // the window knows its notices by it
    std::memcpy(head, &h, sizeof h);
    m_book.SweepDeadWindows();
    {
      std::lock_guard<std::mutex> known(m_knownMx);
      // This has to happen before OnPollDue, because PrepareRequest leaves out contracts missing
      // from m_known. emplace does not overwrite, so a contract keeps the code row it was first
      // entered with.
      for (const KRMD_struSecurityCode* r : rows) m_known.emplace(int32_t(r->nContractNo), *r);
    }
    after = m_book.Watched();
    changed = before != after;
  }
  // Both calls come after m_subMx is released. A changed set gives no notice at once; the window
  // hears when an answer arrives. Before login nothing is sent, and the new set goes out with a
  // later generation advance.
  if (changed)
    OnPollDue(1);
  else if (NoticeWhenUnchanged())
    NotifyWindows(wnd);  // the window reads what is stored
}

bool CKR_WatchMaintian::Known(int32_t contractNo, KRMD_struSecurityCode& row) {
  std::lock_guard<std::mutex> lock(m_knownMx);
  auto it = m_known.find(contractNo);
  if (it == m_known.end()) return false;
  row = it->second;
  return true;
}

bool CKR_WatchMaintian::TagList(const char* head, std::vector<int>& out) {
  __KR_AnsHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  return m_book.FindList(h.nPackId, h.cTag, out);
}

void CKR_WatchMaintian::PrepareRequest() {
  std::vector<int> watched;
  // Expects m_sendMx to be held by the caller, since m_reqCodes is rebuilt in place and
  // SendWatched reads it straight afterwards.
  watched = m_book.Watched();
  std::lock_guard<std::mutex> lock(m_knownMx);
  m_reqCodes.clear();
  for (int c : watched)
    if (m_known.count(c)) m_reqCodes.push_back(c);
}

std::vector<int32_t> CKR_WatchMaintian::RequestCodes() {
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  return m_reqCodes;
}

void CKR_WatchMaintian::SendWatched() {
  if (m_reqCodes.empty()) return;  // nothing watched: the last standing request stays
  SendRequest(m_shape.kind, m_shape.tag, 1, reinterpret_cast<const char*>(m_reqCodes.data()), int(m_reqCodes.size()), 4,
              1);
}

void CKR_WatchMaintian::OnPollDue(int force) {
  // Returning before the counters are touched keeps the advances made before login due, so they
  // are sent afterwards.
  if (!m_shape.loginDone->load()) return;
  bool reset = false;
  {
    std::lock_guard<std::recursive_mutex> lock(m_sendMx);
    if (!force) {
      if (m_seenReady >= m_shape.generation->load()) return;
      // With the generation at 5 and m_seenReady at 3, two unforced polls send and the third
      // returns. Forced calls skip this block, so they neither use up an advance nor handle a
      // market reset.
      ++m_seenReady;  // one advance per call
      if (m_shape.resetCount && m_seenReset < m_shape.resetCount->load()) {
        // Jumps to the current count, so several resets since the last look, say from 1 to 3, zero
        // the rows once.
        m_seenReset = m_shape.resetCount->load();
        reset = true;
      }
    }
  }
  if (reset) {
    {
      std::lock_guard<std::recursive_mutex> lock(m_recordsMx);
      ResetRows();
    }
    NotifyWindows(nullptr);  // the windows see the zeroed values before the request goes out again
  }
  // m_sendMx was released for the reset, so the watched set is read afresh under the new lock and
  // takes in subscriptions made in between.
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  PrepareRequest();
  SendWatched();
}

void CKR_WatchMaintian::OnAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  std::memcpy(&m_ansHead, pack->pHead, sizeof m_ansHead);
  {
    std::lock_guard<std::recursive_mutex> lock(m_recordsMx);
    const __KR_AnsHead_Normal& h = *pack->pHead;
    // Any answer with a first group is merged, without a check of its request id; the function
    // number goes along because a derived class may serve more than one.
    if (h.nItemGroups >= 1 && pack->pItems[0]) MergeRows(h.nFunNo, pack->pItems[0], h.nItemCount[0], h.nItemSize[0]);
  }
  NotifyWindows(nullptr);
}

void CKR_WatchMaintian::NotifyWindows(HWND wnd) {
  // Under the subscription lock the heads are copied; each notice carries its own registered copy.
  std::vector<std::pair<HWND, __KR_AnsHead_Normal>> heads;
  {
    std::lock_guard<std::recursive_mutex> lock(m_subMx);
    heads = m_book.Heads(wnd);
  }
  for (auto& h : heads)
    if (IsWindow(h.first)) QS_PaceNotice(h.first, h.second);
}

int CKR_WatchMaintian::Unsubscribe(char* head, int) {
  if (!head) return 0;
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  // A request still waiting for the code list has to go too, or it would subscribe the window
  // again once the list arrives. No new standing request is sent here; the shorter watched set
  // goes out with the next one.
  ForgetEarlyRequest(h);
  std::lock_guard<std::recursive_mutex> lock(m_subMx);
  return m_book.Unsubscribe(static_cast<HWND>(LongToHandle(h.nWnd)), h.cTag);
}

// ---------------------------------------------------------------------------------------------
// Option and future prices
// ---------------------------------------------------------------------------------------------
CKR_PriceMaintian::CKR_PriceMaintian(const Shape& shape, const Prices& prices)
    : CKR_WatchMaintian(shape),
      m_prices(prices),
      m_rows(prices.wireSize),
      m_lists({prices.future ? KR_MATCH_FUTURE : KR_MATCH_EITHER, shape.codeRecordSize, prices.wireSize,
               prices.recordSize, prices.future, prices.storeMerge, prices.storeFallback}) {}

void CKR_PriceMaintian::MergeRows(int, const char* rows, int count, int size) {
  m_rows.Merge(rows, count, size);
}

void CKR_PriceMaintian::ResetRows() {
  const int size = m_prices.wireSize;
  // The rows stay in the store, so reads after a reset still find them. Only shapes with a reset
  // count get here, which among these classes are the two option ones.
  m_rows.ForEach([size](char* row) { KR_ZeroOptionWireRow(row, size); });
}

void CKR_PriceMaintian::MakeRecord(char* out, const char* code, const char* second, const char* name, int32_t market,
                                   int32_t decimals, const char* row) {
  // Future records have no place for the second code, so it is dropped on that branch.
  if (m_prices.future)
    KR_MakeFuturePrice(out, m_prices.recordSize, code, name, market, decimals, row, m_prices.wireSize);
  else
    KR_MakeOptionPrice(out, m_prices.recordSize, code, second, name, market, decimals, row, m_prices.wireSize);
}

int CKR_PriceMaintian::GetAnsData(char* head, int, char*& rows, int& count) {
  if (!head) return -1;
  std::lock_guard<std::recursive_mutex> lock(m_recordsMx);
  std::vector<int> list;
  // The list comes from the subscription with the head's pack id and tag; without one there is
  // nothing to read, whatever prices are stored.
  if (!TagList(head, list)) return -1;
  const size_t size = size_t(m_prices.recordSize);
  std::vector<char> records;
  records.reserve(list.size() * size);
  for (int c : list) {
    const char* row = m_rows.Find(c);
    KRMD_struSecurityCode code;
    // Contracts without a stored price are left out, so count can be below the number in the
    // notice: three matched contracts with one unpriced give two records.
    if (!row || !Known(c, code)) continue;
    // Grows by one record and MakeRecord fills it in place; the pointer is taken after the resize,
    // which could otherwise leave it dangling.
    records.resize(records.size() + size);
    // Future records name the contract by its second code.
    MakeRecord(&records[records.size() - size], m_prices.future ? code.szSecurityCode : code.szCode,
               code.szSecurityCode, code.szName, KR_CodeMarket(c), KR_CodeRowDecimals(code), row);
  }
  if (records.empty()) return -1;
  QS_HandOut(records.data(), records.size(), m_prices.recordSize, rows, count);
  return 0;
}

int CKR_PriceMaintian::GetMaintainData(int, char*& rows, int& count, KR_ENUM_TICKDATA, int bufferBytes, char* codes,
                                       int codeCount) {
  std::lock_guard<std::recursive_mutex> lock(m_recordsMx);
  count = 0;
  std::shared_ptr<const CKR_CodeTable> table = Table();
  // Needs no subscription, only codes and a filled code table. On failure count is 0 and the
  // caller's array is untouched.
  if (!codes || codeCount <= 0 || !table) return -1;
  // A board reads its list on every notice: the list's records are kept and only moved contracts remade.
  const std::vector<char>& records = m_lists.Read(table, m_rows, KR_SharedOptionPrices(), codes, codeCount);
  if (records.empty()) return -1;
  // records belongs to m_lists, so the copy has to be made while m_recordsMx is still held.
  QS_HandOut(records.data(), records.size(), m_prices.recordSize, rows, count, m_prices.reuseBuffer, bufferBytes);
  return 0;
}

namespace {
KR_QuoteWords& W() {
  return QS_Words();
}
}  // namespace

// Both brace lists are positional and must follow the field order of Shape and Prices. The
// counters are passed by address, so each poll sees their current values. This is the one price
// class that fills a missing row from the shared store and reuses the caller's array.
CMaintianOptionPrc::CMaintianOptionPrc()
    : CKR_PriceMaintian({1104, KR_CODETABLE_OPTION, KR_MATCH_EITHER, 76, 20, &W().OptionLoginDone,
                         &W().OptionMarketUpdateCount, &W().OptionMarketResetCount},
                        {216, 292, false, true, true, true}) {}

// Requests must match by the KR_MATCH_BOTH rule here. Newer values of the shared store are merged,
// but a contract without a row of its own gets no record from it.
CMaintianOptionPrc_NV::CMaintianOptionPrc_NV()
    : CKR_PriceMaintian({1109, KR_CODETABLE_OPTION, KR_MATCH_BOTH, 76, 20, &W().OptionLoginDone,
                         &W().OptionMarketUpdateCount, &W().OptionMarketResetCount},
                        {204, 280, false, true, false, false}) {}

// The null reset count means stored future rows are never zeroed by a poll, and UseUpdateCount
// leaves the shape on FutureGeneration because it only redirects the option update count.
CMaintianFuturePrc::CMaintianFuturePrc()
    : CKR_PriceMaintian(
          {1103, KR_CODETABLE_FUTURE, KR_MATCH_FUTURE, 60, 30, &W().FutureLoginDone, &W().FutureGeneration, nullptr},
          {220, 280, true, false, false, false}) {}

// Differs from 1103 in the request number and the sizes, wire row and record each being 8 bytes
// longer: 228 against 220 and 288 against 280.
CMaintianFuturePrc_NV::CMaintianFuturePrc_NV()
    : CKR_PriceMaintian(
          {1108, KR_CODETABLE_FUTURE, KR_MATCH_FUTURE, 60, 30, &W().FutureLoginDone, &W().FutureGeneration, nullptr},
          {228, 288, true, false, false, false}) {}
