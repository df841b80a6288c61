// The maintainer base, the window-subscription book and the heartbeat maintainer.
#include <algorithm>
#include <cstring>

#include "LogSink.h"
#include "QuoteStoreInternal.h"

// ---------------------------------------------------------------------------------------------
// Maintainer base
// ---------------------------------------------------------------------------------------------
CKR_MarketMaintian::CKR_MarketMaintian(int kind) : m_nKind(kind) {
  std::memset(&m_reqHead, 0, sizeof m_reqHead);
  std::memset(&m_ansHead, 0, sizeof m_ansHead);
  m_reqHead.nHeadSize = sizeof(__KR_ReqHead_Normal);
  m_ansHead.nHeadSize = sizeof(__KR_AnsHead_Normal);
  // Counting from construction makes the first poll due one full interval later, not at once.
  m_lastPoll = QS_Now();
  m_pendingSince = m_lastPoll;
}

CKR_MarketMaintian::~CKR_MarketMaintian() = default;

// The server object calls these on its maintainers without asking what kind they are, so a kind
// with no use for a call inherits an empty body. The inherited GetAnsData leaves rows and count as
// the caller passed them.
void CKR_MarketMaintian::OnWindowRequest(char*, char*, char*, char*, char*, char*) {}
void CKR_MarketMaintian::PrepareRequest() {}
void CKR_MarketMaintian::OnPollDue(int) {}
void CKR_MarketMaintian::OnAnswerHead(void*, void*) {}
void CKR_MarketMaintian::OnAnswer(KR_struAnsPack*) {}
int CKR_MarketMaintian::OnBeforeExit() { return 0; }
void CKR_MarketMaintian::ApplyAnswer() {}
void CKR_MarketMaintian::NotifyWindows(HWND) {}
int CKR_MarketMaintian::GetAnsData(char*, int, char*&, int&) { return 0; }
int CKR_MarketMaintian::GetCodeRecords(void*, void*, void*, void*) { return 0; }
int CKR_MarketMaintian::Unsubscribe(char*, int) { return 0; }
int CKR_MarketMaintian::GetETFInfo(int, char*&, char*&, int, char*) { return 0; }
int CKR_MarketMaintian::GetMaintainData(int, char*&, int&, KR_ENUM_TICKDATA, int, char*, int) { return 0; }
void CKR_MarketMaintian::OnLoginReset() {}

// Raises this maintainer's count and lifts the shared OptionMarketUpdateCount to it if that is
// lower. With an own count of 7, a shared 5 becomes 7 and a shared 9 stays. A failed exchange
// reloads seen, so the loop ends as soon as another thread has stored 7 or more. If both are the
// same counter, the increment was enough.
void CKR_MarketMaintian::RaiseUpdateCount() {
  const int now = ++UpdateCount();
  std::atomic<int>& highest = QS_Words().OptionMarketUpdateCount;
  if (&highest == &UpdateCount()) return;
  int seen = highest.load();
  while (seen < now && !highest.compare_exchange_weak(seen, now)) {
  }
}

void CKR_MarketMaintian::Bind(CKR_ReqDataApi* api, int reqClass) {
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  m_pApi = api;
  m_nReqClass = reqClass;
}

// Waits for a SendRequest under way, and later ones return -1. End relies on both before it
// deletes the transport.
void CKR_MarketMaintian::Unbind() {
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  m_pApi = nullptr;
}

int CKR_MarketMaintian::PendingCount() {
  std::lock_guard<std::mutex> lock(m_pendingMx);
  return int(m_pending.size());
}

int CKR_MarketMaintian::PollInterval() {
  std::lock_guard<std::mutex> lock(m_pendingMx);
  return m_nPollInterval;
}

bool CKR_MarketMaintian::LinkReady() {
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  return m_pApi && m_pApi->GetLinkStates() == KR_LINKSTATE_READY;
}

int64_t CKR_MarketMaintian::SendRequest(int funNo, char tag, int itemGroups, const char* body, int count, int size,
                                        int standing) {
  // Returns the pack id, or -1 if there is no transport or it gave no positive id. The id is not
  // recorded here: the caller passes it to MarkSent, or TakeAnswer will not know the answer. The
  // header is rebuilt from zero so that nothing of the previous request is carried over.
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  if (!m_pApi) return -1;
  std::memset(&m_reqHead, 0, sizeof m_reqHead);
  m_reqHead.nHeadSize = sizeof(__KR_ReqHead_Normal);
  m_reqHead.nServiceType = KR_SERVICE_MARKET;
  m_reqHead.nFunNo = funNo;
  m_reqHead.cTag = tag;
  m_reqHead.nItemGroups = itemGroups;
  m_reqHead.nItemCount[0] = count;
  m_reqHead.nItemSize[0] = size;
  m_reqHead.nAnsMsg = m_nOwner;
  m_reqHead.nWnd = 0;
  m_reqHead.nPackId = 0;
  m_reqHead.nReqClass = m_nReqClass;
  m_reqHead.nStanding = standing;
  const int64_t id = m_pApi->OnReqData(&m_reqHead, body, count);
  return id > 0 ? id : -1;
}

// A request whose answer is lost would hold PollDue back for good, so the whole list is dropped
// once the latest send is KR_PENDING_STALE_MS old. An answer that comes later still is refused by
// TakeAnswer.
void CKR_MarketMaintian::DropStaleRequests(uint64_t now) {
  std::lock_guard<std::mutex> lock(m_pendingMx);
  if (now - m_pendingSince >= KR_PENDING_STALE_MS) m_pending.clear();
}

// Due when the interval has passed and no answer is outstanding: with 250 ms and a last poll at
// 1000, from 1250 on if m_pending is empty.
bool CKR_MarketMaintian::PollDue(uint64_t now) {
  std::lock_guard<std::mutex> lock(m_pendingMx);
  return now - m_lastPoll >= uint64_t(m_nPollInterval) && m_pending.empty();
}

// Two clocks: the age of the request runs from now, after the send, while the next poll is
// measured from the start of this one, so a slow send does not stretch the interval.
void CKR_MarketMaintian::MarkSent(int64_t packId, uint64_t pollStart) {
  std::lock_guard<std::mutex> lock(m_pendingMx);
  m_pendingSince = QS_Now();
  m_pending.push_back(packId);
  m_lastPoll = pollStart;
}

// True once per pack id sent by this maintainer; a repeated or unknown answer gives false. The
// answer head is copied to m_ansHead before that test, so it is also taken from answers that are
// then refused.
bool CKR_MarketMaintian::TakeAnswer(const KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return false;
  std::memcpy(&m_ansHead, pack->pHead, sizeof m_ansHead);
  const int64_t id = pack->pHead->nPackId;
  std::lock_guard<std::mutex> lock(m_pendingMx);
  auto it = std::find(m_pending.begin(), m_pending.end(), id);
  if (it == m_pending.end()) return false;
  m_pending.erase(it);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Window requests that came before their code table
// ---------------------------------------------------------------------------------------------
namespace {

// A published table with no codes counts as not held. The shared pointer keeps the table alive
// during the look.
bool TableHeld(int which) {
  std::shared_ptr<const CKR_CodeTable> t = QS_CodeTable(which);
  return t && t->Count() > 0;
}

// Through uint32_t, so a handle with its top bit set is logged as 0x80000001 and not sign-extended
// to 0xffffffff80000001.
unsigned long long WndNumber(const __KR_ReqHead_Normal& h) { return (unsigned long long)(uint32_t)h.nWnd; }

}  // namespace

void CKR_MarketMaintian::KeepEarlyRequest(int which, const char* head, const char* body0, size_t bytes0,
                                          const char* body1, size_t bytes1) {
  // Head and bodies are copied, so the caller's buffers may go as soon as this returns.
  EarlyRequest r;
  r.which = which;
  std::memcpy(&r.head, head, sizeof r.head);
  if (bytes0 + bytes1 > size_t(KR_EARLY_MAX_BYTES)) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "窗口0x%llx的%d请求在代码表到来前发出,内容%llu字节过大,未能保留",
                  WndNumber(r.head), int(r.head.nFunNo), (unsigned long long)(bytes0 + bytes1));
    return;
  }
  const char* bodies[2] = {body0, body1};
  const size_t bytes[2] = {bytes0, bytes1};
  for (int i = 0; i < 2; ++i) {
    // hasBody keeps a null body apart from an empty one, so TakeEarlyRequests can hand on null
    // where null was given.
    r.hasBody[i] = bodies[i] != nullptr;
    if (!bodies[i]) continue;
    r.body[i].assign(bytes[i] + 1, 0);  // one byte more: a kept empty body is still a body
    std::memcpy(r.body[i].data(), bodies[i], bytes[i]);
  }
  {
    std::lock_guard<std::mutex> lock(m_earlyMx);
    auto same = std::find_if(m_early.begin(), m_early.end(), [&](const EarlyRequest& e) {
      return e.head.nWnd == r.head.nWnd && e.head.nFunNo == r.head.nFunNo && e.head.cTag == r.head.cTag;
    });
    // A replaced request frees its own place, so the limit applies only to new ones. The
    // replacement joins at the end and is served in that position.
    if (same != m_early.end()) {
      m_early.erase(same);  // the window's latest request of the kind and tag is the one it waits for
    } else if (m_early.size() >= size_t(KR_EARLY_MAX_REQUESTS)) {
      KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "窗口0x%llx的%d请求在代码表到来前发出,等待的请求已满%d个,未能保留",
                    WndNumber(r.head), int(r.head.nFunNo), int(KR_EARLY_MAX_REQUESTS));
      return;
    }
    // The lock ends with this block, as it must: TakeEarlyRequests locks m_earlyMx itself, and a
    // std::mutex cannot be taken twice by one thread.
    m_early.push_back(std::move(r));
  }
  // The table may have been published between the caller's look and the keeping: then no publication
  // is left to take the request.
  if (TableHeld(which)) TakeEarlyRequests(which);
}

// Moves the matching requests out under the lock and serves them after it, in the order kept,
// because OnWindowRequest may call KeepEarlyRequest and need the lock. Two threads arriving
// together cannot serve a request twice: only one of them finds it in the list.
void CKR_MarketMaintian::TakeEarlyRequests(int which) {
  if (!TableHeld(which)) return;  // an empty list serves nothing: the requests keep waiting
  std::vector<EarlyRequest> take;
  {
    std::lock_guard<std::mutex> lock(m_earlyMx);
    for (auto it = m_early.begin(); it != m_early.end();) {
      if (it->which == which) {
        take.push_back(std::move(*it));
        it = m_early.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (EarlyRequest& r : take) {
    const HWND wnd = KR_GetHeadWnd(r.head);
    if (wnd && !IsWindow(wnd)) continue;  // the window is gone: nobody waits for the answer
    char* b0 = r.hasBody[0] ? r.body[0].data() : nullptr;
    char* b1 = r.hasBody[1] ? r.body[1].data() : nullptr;
    OnWindowRequest(reinterpret_cast<char*>(&r.head), b0, b1, nullptr, nullptr, nullptr);
  }
}

// Wider than the match in KeepEarlyRequest: the function number is not compared, so the window's
// waiting requests of this tag all go.
void CKR_MarketMaintian::ForgetEarlyRequest(const __KR_ReqHead_Normal& head) {
  const int32_t wnd = head.nWnd;
  const char tag = head.cTag;
  std::lock_guard<std::mutex> lock(m_earlyMx);
  m_early.erase(std::remove_if(m_early.begin(), m_early.end(),
                               [&](const EarlyRequest& e) { return e.head.nWnd == wnd && e.head.cTag == tag; }),
                m_early.end());
}

// The list is swapped out first, so the logging runs without m_earlyMx. The reason passed in
// becomes part of the log text.
void CKR_MarketMaintian::DropEarlyRequests(const char* why) {
  std::vector<EarlyRequest> dropped;
  {
    std::lock_guard<std::mutex> lock(m_earlyMx);
    dropped.swap(m_early);
  }
  for (const EarlyRequest& r : dropped)
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "窗口0x%llx的%d请求在代码表到来前发出,因%s未能送出,已放弃",
                  WndNumber(r.head), int(r.head.nFunNo), why);
}

int CKR_MarketMaintian::EarlyCount() {
  std::lock_guard<std::mutex> lock(m_earlyMx);
  return int(m_early.size());
}

// ---------------------------------------------------------------------------------------------
// Window subscriptions
// ---------------------------------------------------------------------------------------------
int64_t CKR_SubscriptionBook::Subscribe(HWND wnd, char tag, const __KR_AnsHead_Normal& head, const int* numbers,
                                        int n, int64_t& counter) {
  std::lock_guard<std::recursive_mutex> lock(m_mx);
  auto ins = m_subs.emplace(wnd, Sub());
  Sub& s = ins.first->second;
  // A window gets its number with its first subscription and keeps it here for later tags and
  // lists: with the counter at 4 it becomes 5, and a second call returns 5 again.
  if (ins.second) s.number = ++counter;
  auto old = s.lists.find(tag);
  // The old list is released before the new one is counted. Going from {1,2} to {2,3}, 1 and 2
  // drop out of m_watch, then 2 and 3 enter with one each. A number listed twice is counted twice
  // and released twice.
  if (old != s.lists.end()) Release(old->second);
  std::vector<int>& list = s.lists[tag];
  // Null numbers or an n of 0 or less give an empty list; the head is stored all the same, so
  // NotifyWindows still reaches the window.
  list.assign(numbers, numbers + (numbers && n > 0 ? n : 0));
  for (int x : list) ++m_watch[x];
  s.heads[tag] = head;
  s.heads[tag].nPackId = s.number;  // notices carry the window's number
  return s.number;
}

// The caller holds m_mx. An entry is erased when its count reaches 0, so a number in m_watch is
// one that some list still holds.
void CKR_SubscriptionBook::Release(const std::vector<int>& numbers) {
  for (int x : numbers) {
    auto w = m_watch.find(x);
    if (w != m_watch.end() && w->second > 0 && --w->second == 0) m_watch.erase(w);
  }
}

// Drops only the list. The window's number and the tag's head stay, so NotifyNumber, which
// searches the lists, stops posting for this tag, while NotifyWindows, which walks the heads, does
// not. The result is 0 whether or not there was a list.
int CKR_SubscriptionBook::Unsubscribe(HWND wnd, char tag) {
  std::lock_guard<std::recursive_mutex> lock(m_mx);
  auto it = m_subs.find(wnd);
  if (it == m_subs.end()) return 0;
  auto l = it->second.lists.find(tag);
  if (l == it->second.lists.end()) return 0;
  Release(l->second);
  it->second.lists.erase(l);
  return 0;
}

int CKR_SubscriptionBook::WatchCount(int number) const {
  std::lock_guard<std::recursive_mutex> lock(m_mx);
  auto w = m_watch.find(number);
  return w == m_watch.end() ? 0 : w->second;
}

// A null wnd means every window in the book; each gets one post per stored head. The heads are
// copied under the lock and posted after it, so IsWindow is asked again just before the post.
// Returns how many posts succeeded.
int CKR_SubscriptionBook::NotifyWindows(HWND wnd) {
  std::vector<std::pair<HWND, __KR_AnsHead_Normal>> posts;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mx);
    for (auto& e : m_subs) {
      if (!e.first || (wnd && e.first != wnd)) continue;
      for (auto& h : e.second.heads) posts.emplace_back(e.first, h.second);
    }
  }
  // Each post is a registered copy: nothing posted points into this book.
  int posted = 0;
  for (auto& p : posts)
    if (IsWindow(p.first) && QS_PostHead(p.first, WM_KR_MARKETANSWER_MSG, &p.second)) ++posted;
  return posted;
}

// Works in three steps so that IsWindow runs without the lock: copy the handles, test them, then
// lock again and remove. An entry may have gone in between, hence the new lookup. Releasing the
// lists first keeps the watch counts right.
int CKR_SubscriptionBook::SweepDeadWindows() {
  std::vector<HWND> wnds;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mx);
    for (auto& e : m_subs) wnds.push_back(e.first);
  }
  std::vector<HWND> dead;
  // A subscription made without a window (an engine's) has no window to lose.
  for (HWND w : wnds)
    if (w && !IsWindow(w)) dead.push_back(w);
  std::lock_guard<std::recursive_mutex> lock(m_mx);
  int dropped = 0;
  for (HWND w : dead) {
    auto it = m_subs.find(w);
    if (it == m_subs.end()) continue;
    for (auto& l : it->second.lists) Release(l.second);
    m_subs.erase(it);
    ++dropped;
  }
  return dropped;
}

int CKR_SubscriptionBook::Count() const {
  std::lock_guard<std::recursive_mutex> lock(m_mx);
  return int(m_subs.size());
}

// ---------------------------------------------------------------------------------------------
// Heartbeat
// ---------------------------------------------------------------------------------------------
CMaintianHeartbeat::CMaintianHeartbeat() : CKR_MarketMaintian(10) {
  m_nPollInterval = 250;
  m_nIdleInterval = 60000;
}

void CMaintianHeartbeat::OnPollDue(int) {
  const uint64_t now = QS_Now();
  DropStaleRequests(now);
  if (!PollDue(now)) return;
  std::lock_guard<std::recursive_mutex> lock(m_sendMx);
  m_lastSent = SendRequest(10, 2, 1, nullptr, 0, 0);
  if (m_lastSent < 0) return;  // tried again on the next poll
  MarkSent(m_lastSent, now);
  // Until one heartbeat has been sent the poll is tried every 250 ms; after it the wait is 30
  // seconds.
  m_nPollInterval = 30000;
}

// Only the pack id matters: taking it off the pending list lets the next heartbeat become due.
void CMaintianHeartbeat::OnAnswer(KR_struAnsPack* pack) { TakeAnswer(pack); }

// ---------------------------------------------------------------------------------------------
// Window subscriptions: what the tick maintainers add
// ---------------------------------------------------------------------------------------------
int64_t CKR_SubscriptionBook::SubscribeNumbered(HWND wnd, char tag, __KR_AnsHead_Normal head, const int* numbers, int n,
                                                int64_t& counter, bool renew) {
  std::lock_guard<std::recursive_mutex> lock(m_mx);
  auto ins = m_subs.emplace(wnd, Sub());
  Sub& s = ins.first->second;
  // The entry is created before Subscribe runs, so Subscribe finds it and does not raise the
  // counter a second time: from 7, a new window gets 8. With renew a known window also takes a new
  // number, and FindList no longer finds it under the old one.
  if (ins.second || renew) s.number = ++counter;
  head.nPackId = s.number;
  Subscribe(wnd, tag, head, numbers, n, counter);
  return s.number;
}

// Entries can share a number when callers pass different counters, so all matches are copied and
// the first one with a living window, or with none at all, is used. On false, out is left
// unchanged.
bool CKR_SubscriptionBook::FindList(int64_t number, char tag, std::vector<int>& out) const {
  std::vector<std::pair<HWND, std::vector<int>>> found;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mx);
    for (auto& e : m_subs) {
      if (e.second.number != number) continue;
      auto l = e.second.lists.find(tag);
      if (l != e.second.lists.end()) found.emplace_back(e.first, l->second);
    }
  }
  for (auto& f : found) {
    if (f.first && !IsWindow(f.first)) continue;
    out = f.second;
    return true;
  }
  return false;
}

// Posts once per tag whose list holds the number, so a window that has it under two tags gets two
// posts, each with that tag's head.
int CKR_SubscriptionBook::NotifyNumber(int number) {
  std::vector<std::pair<HWND, __KR_AnsHead_Normal>> posts;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mx);
    for (auto& e : m_subs) {
      if (!e.first) continue;
      for (auto& l : e.second.lists) {
        if (std::find(l.second.begin(), l.second.end(), number) == l.second.end()) continue;
        auto h = e.second.heads.find(l.first);
        if (h != e.second.heads.end()) posts.emplace_back(e.first, h->second);
      }
    }
  }
  int posted = 0;
  for (auto& p : posts)
    if (IsWindow(p.first) && QS_PostHead(p.first, WM_KR_MARKETANSWER_MSG, &p.second)) ++posted;
  return posted;
}

// Gives a number once, however many lists hold it.
std::vector<int> CKR_SubscriptionBook::Watched() const {
  std::lock_guard<std::recursive_mutex> lock(m_mx);
  std::vector<int> out;
  for (auto& w : m_watch)
    if (w.second > 0) out.push_back(w.first);
  return out;
}
