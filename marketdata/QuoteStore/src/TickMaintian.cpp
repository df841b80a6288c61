// The tick maintainers: one store of the day's ticks per watched code, filled from the code's tick file
// and then from one standing request per code, merged on every push, handed to the subscribed windows
// and written back to the tick files at exit.
#include <algorithm>
#include <cstring>
#include <string>

#include "KrQuoteStoreTest.h"
#include "LogSink.h"
#include "TickMaintian.h"
#include "KrHeads.h"

namespace {

// A window request lists at most this many codes.
const int kMaxQueryRows = 4096;

// A field filled to its last byte has no terminating zero; the search stops at width, so such a
// text is taken whole and nothing past it is read.
std::string TickText(const char* p, size_t width) {
  return std::string(p, std::find(p, p + width, '\0'));
}

// Gives null for a missing table as well as for an unknown number. Callers keep the table's
// shared_ptr for as long as they use the row.
const KRMD_struSecurityCode* RowOf(const CKR_CodeTable* table, int code) {
  if (!table) return nullptr;
  const int i = table->FindNumber(code);
  return i < 0 ? nullptr : table->Row(i);
}

}  // namespace

CKR_TickMaintian::CKR_TickMaintian(const Shape& shape) : CKR_MarketMaintian(shape.kind), m_shape(shape) {
  // A reset before the maintainer existed empties nothing of it.
  if (m_shape.resets) m_seenResets = *m_shape.resets;
}

// The full store is preferred, and an entry with a null pointer counts as absent. The pointer
// stays owned by the map, so callers hold m_tickMx for as long as they use it.
CKR_TickStore* CKR_TickMaintian::StoreOf(int code) {
  auto f = m_stores.find(code);
  if (f != m_stores.end() && f->second) return f->second.get();
  auto c = m_compact.find(code);
  return c != m_compact.end() ? c->second.get() : nullptr;
}

// Returns -1 when the code has no store and 0 when its store is empty; last is 0 without a store.
int CKR_TickMaintian::HeldCount(int code, int32_t* last) {
  std::lock_guard<std::recursive_mutex> lock(m_tickMx);
  CKR_TickStore* s = StoreOf(code);
  if (last) *last = s ? s->LastTime() : 0;
  return s ? s->Count() : -1;
}

// Returns the number of rows held, not the number copied, so a null out can be used to ask for the
// size. With 100 bytes of room and 40-byte slots, two rows are copied and the rest is left out.
int CKR_TickMaintian::HeldRows(int code, char* out, int maxBytes, int* slot) {
  std::lock_guard<std::recursive_mutex> lock(m_tickMx);
  CKR_TickStore* s = StoreOf(code);
  if (!s) return -1;
  if (slot) *slot = s->SlotSize();
  const int fit = out && maxBytes > 0 ? std::min(s->Count(), maxBytes / s->SlotSize()) : 0;
  if (fit > 0) std::memcpy(out, s->Row(0), size_t(fit) * size_t(s->SlotSize()));
  return s->Count();
}

// Matches the rows to codes, sets the tag's code list, then enters new codes and finer periods in
// m_requested under m_tickMx. Tick files are read after that lock is released. A change forces a
// new request, and the window is told at once when there is something to fetch already or nothing
// new to wait for.
void CKR_TickMaintian::OnWindowRequest(char* head, char* body, char*, char*, char*, char*) {
  if (!head) return;
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  if (h.nFunNo != m_shape.kind) return;
  // The codes the rows name, with their since times and periods.
  const int n = body ? std::min(std::max(int(h.nItemCount[0]), 0), kMaxQueryRows) : 0;
  std::shared_ptr<const CKR_CodeTable> table = QS_CodeTable(m_shape.table);
  if (!table || table->Count() <= 0) {
    // No code list yet: the request waits for it.
    KeepEarlyRequest(m_shape.table, head, body, size_t(n) * size_t(m_shape.queryStride));
    return;
  }
  std::vector<Requested> asked;
  std::vector<int> numbers;
  for (int i = 0; i < n; ++i) {
    const char* row = body + size_t(i) * size_t(m_shape.queryStride);
    const int at = Match(*table, row);
    // A row that matches no code is dropped, so the tag may list fewer codes than were asked for,
    // or none.
    if (at < 0) continue;
    const int code = table->Row(at)->nContractNo;
    asked.push_back({code, KR_ReadInt32At(row, m_shape.fromOffset), PeriodOf(row)});
    numbers.push_back(code);
  }

  // The window's subscription: its tag lists these codes from now on.
  const std::vector<int> watchedBefore = m_book.Watched();
  m_book.SweepDeadWindows();
  HWND wnd = static_cast<HWND>(LongToHandle(h.nWnd));
  __KR_AnsHead_Normal ans;
  std::memset(&ans, 0, sizeof ans);
  ans.nHeadSize = sizeof ans;
  ans.nServiceType = KR_SERVICE_MARKET;
  ans.nFunNo = m_shape.kind;
  ans.cTag = h.cTag;
  ans.nItemGroups = 0;
  ans.nItemCount[0] = int(numbers.size());
  int64_t packId;
  {
    std::lock_guard<std::recursive_mutex> counter(m_counterMx);
    packId = m_book.SubscribeNumbered(wnd, h.cTag, ans, numbers.data(), int(numbers.size()), m_subCounter,
                                      m_shape.renewNumber);
  }
  // The pack id goes back into the caller's head, because GetAnsData finds the code list by pack
  // id and tag. It is copied by bytes since head is a plain char buffer.
  std::memcpy(head + offsetof(__KR_ReqHead_Normal, nPackId), &packId, sizeof packId);

  bool changed = false, held = false;
  std::vector<int> files;
  {
    std::lock_guard<std::recursive_mutex> lock(m_tickMx);
    for (const Requested& r : asked) {
      auto it = m_requested.find(r.code);
      if (it == m_requested.end()) {
        // The first request fixes the code's since time and period. A later one replaces both only
        // if its period is smaller; an equal or coarser one changes nothing here. The file is read
        // only if no answer has made a store yet.
        m_requested[r.code] = r;
        changed = true;
        if (!StoreOf(r.code)) files.push_back(r.code);
      } else if (it->second.period > r.period) {
        // A finer period: ticks collected more coarsely go, those of the file stay.
        bool any = false;
        for (auto* map : {&m_stores, &m_compact}) {
          auto s = map->find(r.code);
          if (s == map->end() || !s->second) continue;
          any = true;
          CKR_TickStore& st = *s->second;
          // A store may hold file ticks, pushed ticks or both. With cutFloor INT_MIN, as for
          // futures and stocks, collected -1 and a new period of 0 pass both tests and the store
          // is cut to Loaded(). With cutFloor 1, as for options, the same -1 fails the floor, so
          // the store is emptied and marked as collected at 0.
          if (st.collected >= m_shape.cutFloor && st.collected < r.period) {
            st.CutTo(st.Loaded());
          } else {
            st.collected = r.period;
            st.CutTo(0);
          }
          st.period = r.period;
        }
        // Neither map had a store to cut, so the file is tried again for this code.
        if (!any) files.push_back(r.code);
        it->second = r;
        changed = true;
      }
      CKR_TickStore* s = StoreOf(r.code);
      if (s && s->Count() > 0) held = true;
    }
  }
  // Runs without m_tickMx, so pushes can still be stored while the files are read.
  if (!files.empty() && LoadFiles(files, *table)) held = true;
  // watchedBefore was copied ahead of the sweep and the subscription. A code that joined or left
  // the watched list therefore forces a request even when m_requested did not change.
  if (!changed && m_book.Watched() != watchedBefore) changed = true;
  if (changed) OnPollDue(1);
  // Without a change no request is sent, so no answer would wake this window. With a change and
  // nothing held, OnAnswer notifies once ticks arrive.
  if (!changed || held) NotifyWindows(wnd);
}

// Returns true if at least one store was taken over from a file. Codes without a table row, a
// usable file name or any ticks are passed over and do not stop the others.
bool CKR_TickMaintian::LoadFiles(const std::vector<int>& codes, const CKR_CodeTable& table) {
  const std::string folder = QS_TickDataFolder();
  const int date = QS_TickTradingDate(m_nOwner);
  m_tradingDate = date;
  bool any = false;
  for (int code : codes) {
    const KRMD_struSecurityCode* row = RowOf(&table, code);
    if (!row) continue;
    const std::string name = KR_TickFileName(m_shape.market, *row);
    if (name.empty()) {
      KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "代码%d的名称不能用作文件名,不读写其分笔文件", code);
      continue;
    }
    CKR_TickStore* read = nullptr;
    ReadTickFile(m_shape.market, name.c_str(), folder.c_str(), read, date);
    // Takes ownership right after the read, so each continue below frees the store.
    std::unique_ptr<CKR_TickStore> store(read);
    if (!store || store->Count() <= 0) continue;
    std::lock_guard<std::recursive_mutex> lock(m_tickMx);
    if (StoreOf(code)) continue;  // an answer came first: its ticks stay
    auto r = m_requested.find(code);
    store->period = r != m_requested.end() ? r->second.period : 0;
    store->collected = -1;
    // The slot size found after parsing chooses the map, in line with OnAnswer, which puts compact
    // pushes into m_compact and the others into m_stores.
    const bool compact = store->SlotSize() == KR_COMPACT_TICK_SLOT;
    (compact ? m_compact : m_stores)[code] = std::move(store);
    any = true;
  }
  return any;
}

// Rebuilds both request lists from m_requested, one row per code that is still watched. Codes
// nobody watches keep their entry and their ticks but are not asked for.
void CKR_TickMaintian::PrepareRequest() {
  std::shared_ptr<const CKR_CodeTable> table = QS_CodeTable(m_shape.table);
  std::lock_guard<std::recursive_mutex> lock(m_tickMx);
  m_rows.clear();
  m_compactRows.clear();
  for (auto& e : m_requested) {
    if (m_book.WatchCount(e.first) <= 0) continue;
    const KRMD_struSecurityCode* row = RowOf(table.get(), e.first);
    // Only stocks have a compact form, and a code missing from the table is asked for in the full
    // form.
    const bool compact = m_shape.market == KR_TICK_MARKET_STOCK && row && row->nIndexFlag == 1;
    auto& map = compact ? m_compact : m_stores;
    auto s = map.find(e.first);
    KRMD_struTickReq r;
    r.nContractNo = e.first;
    r.nFromTime = m_shape.sinceFromWindow ? e.second.from : 0;
    // Held ticks move the start forward. If the window asked from 100 and the last held tick is at
    // 250, the request says 250; with an empty store it says 100, or 0 when sinceFromWindow is
    // off.
    if (s != map.end() && s->second && s->second->Count() > 0) r.nFromTime = s->second->LastTime();
    r.nPeriod = e.second.period;
    (compact ? m_compactRows : m_rows).push_back(r);
  }
}

// The codes are collected under the lock and notified after it is released, so no notification
// runs with m_tickMx held. A store that was already empty notifies nobody.
void CKR_TickMaintian::ClearStores() {
  std::vector<int> cleared;
  {
    std::lock_guard<std::recursive_mutex> lock(m_tickMx);
    for (auto& e : m_stores) {
      if (!e.second || e.second->Count() == 0) continue;
      e.second->CutTo(0);
      cleared.push_back(e.first);
    }
  }
  for (int code : cleared) m_book.NotifyNumber(code);
}

// Fills the shared m_reqHead, so the caller must hold m_sendMx and have checked m_pApi, as
// OnPollDue does. Zeroing first keeps fields of the previous request from leaking into this one.
// An id that is not positive is returned as -1.
int64_t CKR_TickMaintian::SendOne(int funNo, int index, const KRMD_struTickReq& row) {
  std::memset(&m_reqHead, 0, sizeof m_reqHead);
  m_reqHead.nHeadSize = sizeof(__KR_ReqHead_Normal);
  m_reqHead.nServiceType = KR_SERVICE_MARKET;
  m_reqHead.nFunNo = funNo;
  m_reqHead.cTag = m_shape.tag;
  m_reqHead.nItemGroups = 1;
  m_reqHead.nItemCount[0] = 1;
  m_reqHead.nItemSize[0] = sizeof row;
  m_reqHead.nAnsMsg = m_nOwner;
  m_reqHead.nWnd = 0;
  m_reqHead.nPackId = 0;
  m_reqHead.nReqClass = m_shape.tag + index;  // one standing request per code and index
  m_reqHead.nStanding = 1;
  const int64_t id = m_pApi->OnReqData(&m_reqHead, reinterpret_cast<const char*>(&row), 1);
  return id > 0 ? id : -1;
}

// A forced call sends right away after login and leaves the counters alone. A plain poll sends
// only when the cycle counter has moved, and first empties the stores if a reset was counted since
// the last one seen.
void CKR_TickMaintian::OnPollDue(int force) {
  if (!*m_shape.loginDone) return;
  m_tradingDate = QS_TickTradingDate(m_nOwner);
  if (!force) {
    // Futures pass no reset counter, so the null test comes first and their stores are never
    // cleared here.
    if (m_shape.resets && m_seenResets < *m_shape.resets) {
      m_seenResets = *m_shape.resets;
      ClearStores();
    }
    const int cycles = *m_shape.cycles;
    // One poll per cycle gets through. With m_sentCycles 1 and a counter of 2 it sends and stores
    // 2, and the next poll returns here until the counter reaches 3.
    if (m_sentCycles >= cycles) return;
    m_sentCycles = cycles;
  }
  std::lock_guard<std::recursive_mutex> send(m_sendMx);
  if (!m_pApi) return;
  PrepareRequest();
  std::vector<KRMD_struTickReq> rows, compact;
  {
    // The lists are copied so that the sends below run without m_tickMx and answers can be merged
    // in the meantime.
    std::lock_guard<std::recursive_mutex> lock(m_tickMx);
    rows = m_rows;
    compact = m_compactRows;
  }
  // Stays -1 if there is no row to send; otherwise it ends as the result of the last send only.
  m_lastSent = -1;
  for (size_t i = 0; i < rows.size(); ++i) m_lastSent = SendOne(m_shape.kind, int(i), rows[i]);
  for (size_t i = 0; i < compact.size(); ++i) m_lastSent = SendOne(1201, int(i), compact[i]);
}

// Checks the result and the row length, reduces the rows to one code, merges them into that code's
// store and notifies its watchers. A failed answer or a wrong row length changes no store.
void CKR_TickMaintian::OnAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  const __KR_AnsHead_Normal& h = *pack->pHead;
  std::memcpy(&m_ansHead, &h, sizeof m_ansHead);
  if (h.nResult != 0) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "分笔%d应答失败(%d): %.127s", int(h.nFunNo), int(h.nResult), h.szResult);
    return;
  }
  const int n = h.nItemGroups >= 1 && pack->pItems[0] ? int(h.nItemCount[0]) : 0;
  if (n <= 0) return;
  const bool compact = h.nFunNo == 1201;
  const int slot = compact                                  ? KR_COMPACT_TICK_SLOT
                   : m_shape.market == KR_TICK_MARKET_STOCK ? KR_STOCK_TICK_SLOT
                                                            : KR_TICK_SLOT;
  // Every row offset below is a multiple of slot, so a different length would make codes and times
  // be read from the wrong bytes. The whole answer is dropped.
  if (h.nItemSize[0] != slot) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "分笔%d应答的行长%d不对,已丢弃", int(h.nFunNo), int(h.nItemSize[0]));
    return;
  }
  const char* rows = pack->pItems[0];
  const int code = KR_ReadInt32At(rows, 0);
  // Every row of a push is of one code; rows of another are left out.
  std::vector<char> own;
  // The usual push of a single code is merged without a copy. For codes 7, 7, 9, 7 the loop meets
  // the 9 at i = 2, copies rows 0, 1 and 3, and then stops because own is no longer empty.
  for (int i = 1; i < n && own.empty(); ++i)
    if (KR_ReadInt32At(rows + size_t(i) * slot, 0) != code) {
      for (int k = 0; k < n; ++k)
        if (KR_ReadInt32At(rows + size_t(k) * slot, 0) == code)
          own.insert(own.end(), rows + size_t(k) * slot, rows + size_t(k + 1) * slot);
    }
  const char* take = own.empty() ? rows : own.data();
  const int count = own.empty() ? n : int(own.size() / size_t(slot));
  int taken;
  bool sorted = false;
  {
    std::lock_guard<std::recursive_mutex> lock(m_tickMx);
    auto& map = compact ? m_compact : m_stores;
    // Indexing creates an empty entry if there is none, and it is filled at once below. A push for
    // a code that was never requested thus gets a store too, with period 0 and collected -1.
    std::unique_ptr<CKR_TickStore>& store = map[code];
    if (!store) {
      store.reset(new CKR_TickStore(slot));
      auto r = m_requested.find(code);
      store->period = r != m_requested.end() ? r->second.period : 0;
      store->collected = m_shape.answerCollected && r != m_requested.end() ? r->second.period : -1;
    }
    // Compact rows always use KR_MERGE_AFTER_OLDER; the shape's rule applies to the full form
    // only.
    taken = store->Merge(take, count, compact ? KR_MERGE_AFTER_OLDER : m_shape.rule, &sorted);
  }
  if (sorted) KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "代码%d的分笔推送不按时间先后,已排序", code);
  // A push from which the merge took nothing wakes no window.
  if (taken > 0) m_book.NotifyNumber(code);
}

void CKR_TickMaintian::NotifyWindows(HWND wnd) {
  if (wnd) m_book.NotifyWindows(wnd);
}

// m_picks is one array for all codes, and a span runs from its first pick to the first pick of the
// next span. With spans starting at 0, 3 and 3 and five picks in all, the first writes records 0
// to 2, the second is empty and the third writes 3 and 4. The caller holds m_tickMx, because spans
// carry raw store pointers, and provides room for every pick.
void CKR_TickMaintian::WriteRecords(const std::vector<Span>& spans, bool fresh, char* out) const {
  const size_t size = size_t(KR_TickRecordSize(m_shape.form));
  for (size_t k = 0; k < spans.size(); ++k) {
    const size_t first = spans[k].first, end = k + 1 < spans.size() ? spans[k + 1].first : m_picks.size();
    if (end <= first) continue;
    // Compact ticks need their own writer form, but the output offsets still use the shape's
    // record size, so both kinds line up in one array.
    const bool compact = m_shape.form == KR_RECORD_STOCK && spans[k].store->SlotSize() == KR_COMPACT_TICK_SLOT;
    KR_WriteTickRecords(compact ? KR_RECORD_COMPACT : m_shape.form, spans[k].row, *spans[k].store,
                        m_picks.data() + first, end - first, fresh, out + first * size);
  }
}

// Serves the codes listed for the head's pack id and tag, each with the since time and period kept
// in m_requested. rows must be null or come from new[], since it is freed here. On -1 both rows
// and count are left as they were.
int CKR_TickMaintian::GetAnsData(char* head, int, char*& rows, int& count) {
  if (!head) return -1;
  __KR_AnsHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  std::vector<int> list;
  if (!m_book.FindList(h.nPackId, h.cTag, list)) return -1;
  std::shared_ptr<const CKR_CodeTable> table = QS_CodeTable(m_shape.table);
  const size_t size = size_t(KR_TickRecordSize(m_shape.form));
  std::lock_guard<std::recursive_mutex> lock(m_tickMx);
  // The picks of every code first, then one array at its final size, each record written once.
  m_picks.clear();
  m_spans.clear();
  for (int code : list) {
    CKR_TickStore* s = StoreOf(code);
    auto r = m_requested.find(code);
    if (!s || r == m_requested.end()) continue;
    const size_t first = m_picks.size();
    KR_PickTicks(*s, r->second.from, KR_PickForPeriod(r->second.period), m_picks);
    if (m_picks.size() > first) m_spans.push_back({s, RowOf(table.get(), code), first});
  }
  if (m_picks.empty()) return -1;
  const size_t bytes = m_picks.size() * size;
  // A new array is made each time, with ten zero bytes after the last record. The old one is freed
  // only when the new one is complete, so a failed allocation leaves the caller's array intact.
  char* out = new char[bytes + 10];
  WriteRecords(m_spans, true, out);
  std::memset(out + bytes, 0, 10);
  delete[] rows;
  rows = out;
  count = int(m_picks.size());
  return 0;
}

// Serves the codes the caller names, whether or not a window subscribed them, as long as a store
// exists. The since time comes from each query row and the pick rule from tick, not from
// m_requested.
int CKR_TickMaintian::GetMaintainData(int, char*& rows, int& count, KR_ENUM_TICKDATA tick, int bufferBytes, char* codes,
                                      int codeCount) {
  std::shared_ptr<const CKR_CodeTable> table = QS_CodeTable(m_shape.table);
  if (!codes || codeCount <= 0 || !table || table->Count() <= 0) return -1;
  count = 0;
  int result = -1;
  const size_t size = size_t(KR_TickRecordSize(m_shape.form));
  const KR_TickPickRule rule = MaintainPick(tick);
  std::lock_guard<std::recursive_mutex> lock(m_tickMx);
  m_picks.clear();
  m_spans.clear();
  for (int i = 0; i < std::min(codeCount, kMaxQueryRows); ++i) {
    const char* q = codes + size_t(i) * size_t(m_shape.queryStride);
    const int at = Match(*table, q);
    if (at < 0) continue;
    CKR_TickStore* s = StoreOf(table->Row(at)->nContractNo);
    if (!s) continue;
    // One held store is enough for success, even if no tick is picked, so a caller can get 0
    // together with a count of 0.
    result = 0;
    // The span is added before the picks, so its start is the current size. A code without picks
    // leaves an empty span, which WriteRecords skips.
    m_spans.push_back({s, table->Row(at), m_picks.size()});
    KR_PickTicks(*s, KR_ReadInt32At(q, m_shape.fromOffset), rule, m_picks);
  }
  const size_t n = m_picks.size();
  // Counts whole records only. With 1000 bytes and a record size of 300, three picks are written
  // in place and four need a new array; a null rows holds none.
  const size_t held = rows && bufferBytes > 0 ? size_t(bufferBytes) / size : 0;
  if (n > held) {
    // The caller's array cannot take them: a new one, written once, ten spare records zero; the old one freed.
    char* bigger = new char[(n + 10) * size];
    WriteRecords(m_spans, true, bigger);
    std::memset(bigger + n * size, 0, 10 * size);
    delete[] rows;
    rows = bigger;
  } else if (n > 0) {
    WriteRecords(m_spans, false, rows);
  }
  count = int(n);
  return result;
}

// Moves the stores out under the lock and writes the files after releasing it, so slow disk work
// does not block the other methods. Stores without an array are dropped unwritten.
int CKR_TickMaintian::OnBeforeExit() {
  std::shared_ptr<const CKR_CodeTable> table = QS_CodeTable(m_shape.table);
  std::vector<std::unique_ptr<CKR_TickStore>> out;
  {
    std::lock_guard<std::recursive_mutex> lock(m_tickMx);
    for (auto& e : m_stores) {
      if (!e.second || !e.second->HasArray()) continue;
      // WriteTickFile takes the file name from the store's own code fields, so they are filled
      // from the table first. A code no longer in the table keeps what its store already had.
      if (const KRMD_struSecurityCode* row = RowOf(table.get(), e.first)) {
        KRMD_struSecurityCode& c = e.second->code;
        c.nContractNo = row->nContractNo;
        std::memcpy(c.szCode, row->szCode, sizeof c.szCode);
        std::memcpy(c.szSecurityCode, row->szSecurityCode, sizeof c.szSecurityCode);
        std::memcpy(c.szName, row->szName, sizeof c.szName);
      }
      // The store goes to its file and is freed; the compact stores are not written.
      out.push_back(std::move(e.second));
    }
    m_stores.clear();
  }
  const std::string folder = QS_TickDataFolder();
  // The date set by the last load or poll is preferred; a new look-up is made only if neither has
  // set one.
  int date = m_tradingDate;
  if (date <= 0) date = QS_TickTradingDate(m_nOwner);
  for (auto& s : out) WriteTickFile(s.get(), folder.c_str(), m_shape.market, date);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Futures: codes by security code, selectors, every tick or the first of each period
// ---------------------------------------------------------------------------------------------
CMaintianFutureTick::CMaintianFutureTick()
    : CKR_TickMaintian({1202, KR_CODETABLE_FUTURE, KR_TICK_MARKET_FUTURE, KRRADORIVU_FUTURE, 30,
                        int(sizeof(KR_struFutureTickQuery)), int(offsetof(KR_struFutureTickQuery, nFromTime)),
                        KR_RECORD_FUTURE, false, false, false, INT_MIN, KR_MERGE_AFTER_OLDER,
                        &QS_Words().FutureLoginDone, &QS_Words().FutureGeneration, nullptr}) {}

// An empty text gives -1 without a search, so a blank query row is skipped by the callers.
int CMaintianFutureTick::Match(const CKR_CodeTable& table, const char* query) const {
  const std::string code = TickText(query, sizeof(KR_struFutureTickQuery::szCode));
  return code.empty() ? -1 : table.FindSecurityCode(code.c_str());
}

int CMaintianFutureTick::PeriodOf(const char* query) const {
  return KR_FuturePeriodOfSelector(KR_ReadInt32At(query, offsetof(KR_struFutureTickQuery, nSelector)));
}

// Selection 0 takes every tick and 5 the first of each period of 60. Another value picks nothing,
// yet GetMaintainData still reports success for a held code.
KR_TickPickRule CMaintianFutureTick::MaintainPick(int selection) const {
  if (selection == 0) return {KR_PICK_ALL, 0, 0};
  if (selection == 5) return {KR_PICK_FIRST_PER_PERIOD, 60, 0};
  return {KR_PICK_NONE, 0, 0};
}

// ---------------------------------------------------------------------------------------------
// Options: codes by market and code or trade code, a new pack id per request, equal-volume rule
// ---------------------------------------------------------------------------------------------
CMaintianOptionTick::CMaintianOptionTick()
    : CKR_TickMaintian({1203, KR_CODETABLE_OPTION, KR_TICK_MARKET_OPTION, KRRADORIVU_OPTION, 20,
                        int(sizeof(KR_struOptionTickQuery)), int(offsetof(KR_struOptionTickQuery, nFromTime)),
                        KR_RECORD_OPTION, true, true, true, 1, KR_MERGE_OVERWRITE_EQUAL, &QS_Words().OptionLoginDone,
                        &QS_Words().OptionMarketUpdateCount, &QS_Words().OptionMarketResetCount}) {}

// Looks up both texts and accepts either one, with the market as a further condition. The two
// direct look-ups settle the usual case; the scan is needed only when one of them lands in a
// different market.
int CMaintianOptionTick::Match(const CKR_CodeTable& table, const char* query) const {
  const std::string code = TickText(query, 16), trade = TickText(query + 16, 24);
  const int market = KR_ReadInt32At(query, offsetof(KR_struOptionTickQuery, nMarket));
  auto fits = [&](int i) { return i >= 0 && KR_CodeMarket(table.Row(i)->nContractNo) == market; };
  const int a = code.empty() ? -1 : table.FindCode(code.c_str());
  const int b = trade.empty() ? -1 : table.FindSecurityCode(trade.c_str());
  // Passes when each look-up found nothing or a row of the asked market. Hits at 12 and 7 give 7,
  // the earlier row; if only one hit, that one is returned, and if neither did, -1.
  if ((a < 0 || fits(a)) && (b < 0 || fits(b))) return a < 0 ? b : b < 0 ? a : std::min(a, b);
  // A text of another market came first: the first row that fits in the list's order.
  for (int i = 0; i < table.Count(); ++i) {
    const KRMD_struSecurityCode* r = table.Row(i);
    if (KR_CodeMarket(r->nContractNo) != market) continue;
    // The emptiness tests keep a blank query text from matching a row whose field is blank too.
    // The widths 16 and 24 are those used to read the query.
    if ((!code.empty() && TickText(r->szCode, 16) == code) || (!trade.empty() && TickText(r->szSecurityCode, 24) == trade))
      return i;
  }
  return -1;
}

int CMaintianOptionTick::PeriodOf(const char* query) const {
  return KR_PeriodOfTickMode(KR_ReadInt32At(query, offsetof(KR_struOptionTickQuery, nMode)));
}

// Selection 0 filters by rising volume here, so the rule carries the offset of iTotalVolume within
// a tick; futures and stocks take every tick for the same selection.
KR_TickPickRule CMaintianOptionTick::MaintainPick(int selection) const {
  if (selection == 0) return {KR_PICK_RISING_VOLUME, 0, int(offsetof(KRMD_struOptionTick, iTotalVolume))};
  if (selection == 5) return {KR_PICK_LAST_PER_MINUTE, 0, 0};
  return {KR_PICK_NONE, 0, 0};
}

// ---------------------------------------------------------------------------------------------
// Stocks: codes by code text, one pack id per window, compact ticks for compact codes
// ---------------------------------------------------------------------------------------------
CMaintianStockTick::CMaintianStockTick()
    : CKR_TickMaintian({1200, KR_CODETABLE_STOCK, KR_TICK_MARKET_STOCK, KRRADORIVU_STOCK, 10,
                        int(sizeof(KR_struStockTickQuery)), int(offsetof(KR_struStockTickQuery, nFromTime)),
                        KR_RECORD_STOCK, false, true, false, INT_MIN, KR_MERGE_OVERWRITE_EQUAL,
                        &QS_Words().StockLoginDone, &QS_Words().StockLoginCount, &QS_Words().StockMarketResetCount}) {}

int CMaintianStockTick::Match(const CKR_CodeTable& table, const char* query) const {
  const std::string code = TickText(query, sizeof(KR_struStockTickQuery::szCode));
  return code.empty() ? -1 : table.FindSecurityCode(code.c_str());
}

int CMaintianStockTick::PeriodOf(const char* query) const {
  return KR_PeriodOfTickMode(KR_ReadInt32At(query, offsetof(KR_struStockTickQuery, nMode)));
}

// Selection 5 keeps the last tick of each minute, where futures keep the first.
KR_TickPickRule CMaintianStockTick::MaintainPick(int selection) const {
  if (selection == 0) return {KR_PICK_ALL, 0, 0};
  if (selection == 5) return {KR_PICK_LAST_PER_MINUTE, 0, 0};
  return {KR_PICK_NONE, 0, 0};
}

// The cast gives null for a kind that is not a tick maintainer, so an unknown handle, a wrong kind
// and a code without a store all return -1.
int KR_QuoteStoreTest_TickCount(int handle, int kind, int contractNo) {
  KR_ServerRef s = QS_FindServer(handle);
  CKR_TickMaintian* m = s ? dynamic_cast<CKR_TickMaintian*>(s->Maintainer(kind)) : nullptr;
  return m ? m->HeldCount(contractNo) : -1;
}

// Returns 0 when the maintainer or the store is missing; the count from the function above tells
// whether a store exists.
int KR_QuoteStoreTest_TickLast(int handle, int kind, int contractNo) {
  KR_ServerRef s = QS_FindServer(handle);
  CKR_TickMaintian* m = s ? dynamic_cast<CKR_TickMaintian*>(s->Maintainer(kind)) : nullptr;
  int32_t last = 0;
  if (m) m->HeldCount(contractNo, &last);
  return last;
}

// The result is the number of rows held even if fewer fit into out. When it is -1, slot has not
// been written.
int KR_QuoteStoreTest_TickRows(int handle, int kind, int contractNo, char* out, int maxBytes, int* slot) {
  KR_ServerRef s = QS_FindServer(handle);
  CKR_TickMaintian* m = s ? dynamic_cast<CKR_TickMaintian*>(s->Maintainer(kind)) : nullptr;
  return m ? m->HeldRows(contractNo, out, maxBytes, slot) : -1;
}
