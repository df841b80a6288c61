// The answer road: queues, dispatch threads, joining of parts and stored window answers.
#include "KrAnsRoad.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

namespace {

const int kGroups = KR_MAX_ITEM_GROUPS;
const int kQueues = 5;
// No group of one answer grows beyond this many bytes (a count from a server cannot make us allocate more).
const int64_t kMaxGroupBytes = int64_t(1) << 30;

char* NewBytes(int64_t n) { return (n > 0 && n <= kMaxGroupBytes) ? new (std::nothrow) char[size_t(n)] : nullptr; }

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

int64_t GroupBytes(const __KR_AnsHead_Normal* h, int g) {
  int32_t count = h->nItemCount[g], size = h->nItemSize[g];
  if (count <= 0 || size <= 0) return 0;
  return int64_t(count) * size;
}

// Capacity in bytes of each group array of an envelope or a stored answer: arrays grow geometrically, so
// joining k parts costs time linear in their bytes.
typedef int64_t Caps[KR_MAX_ITEM_GROUPS];

void InitCaps(const KR_struAnsPack* p, Caps caps) {
  for (int g = 0; g < kGroups; ++g) caps[g] = p->pItems[g] ? GroupBytes(p->pHead, g) : 0;
}

// Copies n rows of srcSize bytes into rows of dstSize bytes (cut, or padded with zeros).
void CopyRows(char* dst, int dstSize, const char* src, int srcSize, int64_t n) {
  if (dstSize == srcSize) {
    std::memcpy(dst, src, size_t(n * dstSize));
    return;
  }
  const int keep = std::min(dstSize, srcSize);
  for (int64_t r = 0; r < n; ++r) {
    std::memcpy(dst + r * dstSize, src + r * srcSize, size_t(keep));
    if (dstSize > keep) std::memset(dst + r * dstSize + keep, 0, size_t(dstSize - keep));
  }
}

// Appends the rows of group g of (srcHead, src) to (dstHead, dst), taking src over when dst has none.
// Rows of a different size are brought to dst's size. Returns false (dst unchanged) when the joint array
// cannot be allocated.
bool AppendGroup(__KR_AnsHead_Normal* dstHead, char*& dst, int64_t& cap, int g, const __KR_AnsHead_Normal* srcHead,
                 char*& src) {
  const int32_t add = srcHead->nItemCount[g];
  const int32_t srcSize = srcHead->nItemSize[g];
  if (add <= 0 || srcSize <= 0 || !src) return true;
  const int32_t have = dstHead->nItemCount[g];
  const int32_t dstSize = dstHead->nItemSize[g];
  if (!dst || have <= 0 || dstSize <= 0) {
    delete[] dst;
    dst = src;
    src = nullptr;
    cap = int64_t(add) * srcSize;
    dstHead->nItemCount[g] = add;
    dstHead->nItemSize[g] = srcSize;
    if (dstHead->nItemGroups < g + 1) dstHead->nItemGroups = g + 1;
    return true;
  }
  const int64_t rows = int64_t(have) + add;
  if (rows > INT32_MAX) return false;
  const int64_t need = rows * dstSize;
  if (need > cap) {
    int64_t grown = std::max(need, std::min(cap * 2, kMaxGroupBytes));
    char* joint = NewBytes(grown);
    if (!joint) return false;
    std::memcpy(joint, dst, size_t(int64_t(have) * dstSize));
    delete[] dst;
    dst = joint;
    cap = grown;
  }
  CopyRows(dst + int64_t(have) * dstSize, dstSize, src, srcSize, add);
  dstHead->nItemCount[g] = int32_t(rows);
  return true;
}

// A failed later part makes the whole answer fail: the joint head takes the first failure's code and text
// (the rows of the parts before it stay, so the answer reads as incomplete, never as a complete success).
// A failed part that brings rows of its own (an order's refused row) leaves its failure to those rows, which
// windows judge one by one; only a part that failed without rows is a failure of the answer itself.
// Whether dst took a failure it did not have.
bool TakeFailure(__KR_AnsHead_Normal* dst, const __KR_AnsHead_Normal* src, bool srcHasRows = false) {
  if (!dst || !src || srcHasRows || src->nResult == 0 || dst->nResult != 0) return false;
  dst->nResult = src->nResult;
  std::memcpy(dst->szResult, src->szResult, sizeof dst->szResult);
  dst->szResult[sizeof dst->szResult - 1] = 0;
  return true;
}

// Whether any group of an envelope holds rows.
bool HasAnyRows(const KR_struAnsPack* p) {
  for (int g = 0; g < kGroups; ++g)
    if (p->pItems[g] && GroupBytes(p->pHead, g) > 0) return true;
  return false;
}

// Whether a head announces no rows in any group.
bool AnnouncesNoRows(const __KR_AnsHead_Normal* h) {
  for (int g = 0; g < kGroups; ++g)
    if (h->nItemCount[g] > 0) return false;
  return true;
}

void DeletePack(KR_struAnsPack* p) {
  FreeAnsPack(p);
  delete p;
}

struct Stored {
  __KR_AnsHead_Normal* head = nullptr;
  char* items[KR_MAX_ITEM_GROUPS] = {};
  Caps caps = {};
  int fetched[KR_MAX_ITEM_GROUPS] = {};
  KR_AnsWnd wnd = nullptr;
  uint64_t postedMs = 0;
};

void FreeStored(Stored* s) {
  delete[] reinterpret_cast<char*>(s->head);
  for (int g = 0; g < kGroups; ++g) delete[] s->items[g];
  delete s;
}

struct Queue {
  std::mutex mx;
  std::condition_variable cv;
  std::vector<KR_struAnsPack*> list;
  bool stop = false;
  bool busy = false;  // a batch is being handed on (by the dispatch thread or a receiving thread)
  bool ended = true;
  std::condition_variable endedCv;
  std::thread thread;
};

struct JoinKey {
  int64_t packId;
  int funNo;
  KR_AnsWnd wnd;
  int msg;
  bool operator==(const JoinKey& o) const {
    return packId == o.packId && funNo == o.funNo && wnd == o.wnd && msg == o.msg;
  }
};
struct JoinKeyHash {
  size_t operator()(const JoinKey& k) const {
    size_t h = std::hash<int64_t>()(k.packId);
    h ^= std::hash<int>()(k.funNo) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<const void*>()(k.wnd) + (h << 6) + (h >> 2);
    h ^= std::hash<int>()(k.msg) + (h << 6) + (h >> 2);
    return h;
  }
};

}  // namespace

struct CKR_AnsRoad::State {
  KR_AnsRoadPolicy policy;
  Queue queues[kQueues];
  std::mutex runMx;  // Start and Stop
  bool running = false;
  std::atomic<bool> live{false};  // running, for the receiving threads

  mutable std::mutex storedMx;
  std::map<int64_t, Stored*> stored;
  uint64_t lastPurgeMs = 0;
  std::atomic<uint64_t> maxAgeMs{0};

  uint64_t Now() const {
    if (policy.nowMs) return policy.nowMs();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
  }

  int QueueOf(int serviceType, bool hasWindow) const {
    if (Contains(policy.firstPairTypes, serviceType)) return hasWindow ? 1 : 0;
    if (Contains(policy.secondPairTypes, serviceType)) return hasWindow ? 3 : 2;
    return 4;
  }

  void Run(int q);
  // Joins, routes and frees one batch, then purges when due.
  void HandOn(std::vector<KR_struAnsPack*>& batch, std::vector<KR_struAnsPack*>& kept, std::vector<int64_t>& caps);
  void Join(std::vector<KR_struAnsPack*>& batch, std::vector<KR_struAnsPack*>& kept, std::vector<int64_t>& caps,
            std::vector<char>& bare);
  void Store(KR_struAnsPack* p, int64_t* caps, bool bareFailure);
  // Whether an answer part (its head) is a failure without rows that travels alone (see the policy).
  bool Alone(const __KR_AnsHead_Normal* h, bool hasRows) const {
    return policy.failuresWithoutRowsAlone && h && h->nResult != 0 && !hasRows &&
           (!policy.appends || policy.appends(h->nFunNo));
  }
  int Purge();
  void FreeAll();
};

void KR_CutAnsRows(const __KR_AnsHead_Normal& received, char* const rows[KR_MAX_ITEM_GROUPS],
                   const KR_AnsRowSizes& local, KR_struAnsPack* pack) {
  int sizes[kGroups];
  const int32_t groups = received.nItemGroups;
  for (int g = 0; g < kGroups; ++g) {
    const int32_t recvSize = received.nItemSize[g];
    sizes[g] = local.found ? local.size[g] : recvSize;
    const int32_t count = received.nItemCount[g];
    if (groups < g + 1 || count <= 0 || sizes[g] <= 0 || !rows || !rows[g] || recvSize <= 0) continue;
    const int64_t bytes = int64_t(count) * sizes[g];
    char* arr = NewBytes(bytes);
    if (!arr) continue;  // the answer still goes on, without this group
    CopyRows(arr, sizes[g], rows[g], recvSize, count);
    pack->pItems[g] = arr;
  }
  for (int g = 0; g < kGroups; ++g) pack->pHead->nItemSize[g] = sizes[g];
}

CKR_AnsRoad::CKR_AnsRoad(KR_AnsRoadPolicy policy) : m_state(std::make_shared<State>()) {
  m_state->policy = std::move(policy);
  m_state->maxAgeMs = m_state->policy.storedMaxAgeMs;
  if (m_state->policy.joinGroups < 1) m_state->policy.joinGroups = 1;
  if (m_state->policy.joinGroups > kGroups) m_state->policy.joinGroups = kGroups;
}

CKR_AnsRoad::~CKR_AnsRoad() { Stop(); }

int CKR_AnsRoad::Start() {
  State& s = *m_state;
  std::lock_guard<std::mutex> run(s.runMx);
  if (s.running) return 0;
  for (int q = 0; q < kQueues; ++q) {
    Queue& qu = s.queues[q];
    {
      std::lock_guard<std::mutex> lock(qu.mx);
      qu.stop = false;
      qu.busy = false;
      qu.ended = false;
    }
    try {
      std::shared_ptr<State> keep = m_state;  // a thread that outlives a bounded Stop keeps its state
      qu.thread = std::thread([keep, q] { keep->Run(q); });
    } catch (...) {
      {
        std::lock_guard<std::mutex> lock(qu.mx);
        qu.ended = true;
      }
      s.running = true;  // let Stop end the threads already started
      return -3;
    }
  }
  s.running = true;
  s.live = true;
  return 0;
}

bool CKR_AnsRoad::Stop(unsigned timeoutMs) {
  State& s = *m_state;
  std::lock_guard<std::mutex> run(s.runMx);
  bool allEnded = true;
  s.live = false;
  if (s.running) {
    for (Queue& qu : s.queues) {
      std::lock_guard<std::mutex> lock(qu.mx);
      qu.stop = true;
      qu.cv.notify_all();
    }
    for (Queue& qu : s.queues) {
      bool ended;
      {
        std::unique_lock<std::mutex> lock(qu.mx);
        ended = qu.endedCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return qu.ended; });
      }
      if (qu.thread.joinable()) {
        if (ended) {
          qu.thread.join();
        } else {
          qu.thread.detach();
          allEnded = false;
        }
      }
    }
    s.running = false;
  }
  s.FreeAll();
  return allEnded;
}

bool CKR_AnsRoad::Running() const {
  std::lock_guard<std::mutex> run(m_state->runMx);
  return m_state->running;
}

int CKR_AnsRoad::QueueOf(int serviceType, bool hasWindow) const { return m_state->QueueOf(serviceType, hasWindow); }

int CKR_AnsRoad::Receive(KR_AnsWnd wnd, int msg, const __KR_AnsHead_Normal* head,
                         char* const rows[KR_MAX_ITEM_GROUPS], bool offerTakeOver) {
  if (!head) return -1;
  State& s = *m_state;
  KR_struAnsPack* p = new (std::nothrow) KR_struAnsPack();
  if (!p) return -2;
  p->hWnd = wnd;
  p->nMsg = msg;
  char* copy = new (std::nothrow) char[sizeof(__KR_AnsHead_Normal)];
  if (!copy) {
    delete p;
    return -2;
  }
  std::memcpy(copy, head, sizeof(__KR_AnsHead_Normal));
  p->pHead = reinterpret_cast<__KR_AnsHead_Normal*>(copy);
  p->pHead->nHeadSize = int32_t(sizeof(__KR_AnsHead_Normal));

  const int32_t service = head->nServiceType;
  if (Contains(s.policy.cutTypes, service)) {
    KR_AnsRowSizes local = {false, {0, 0, 0, 0, 0}};
    if (s.policy.rowSizes) local = s.policy.rowSizes(head->nFunNo);
    KR_CutAnsRows(*head, rows, local, p);
  }
  if (offerTakeOver && s.policy.takeOver && s.policy.takeOver(p)) {
    DeletePack(p);
    return 0;
  }
  Queue& qu = s.queues[s.QueueOf(service, wnd != nullptr)];
  {
    std::lock_guard<std::mutex> lock(qu.mx);
    const bool here = s.policy.windowAnswersOnReceiver && wnd && s.live && !qu.stop && !qu.busy && qu.list.empty();
    if (!here) {
      qu.list.push_back(p);
      if (qu.list.size() == 1) qu.cv.notify_one();  // a longer list has its wake-up pending already
      return 0;
    }
    qu.busy = true;
  }
  std::vector<KR_struAnsPack*> batch(1, p), kept;
  std::vector<int64_t> caps;
  s.HandOn(batch, kept, caps);
  bool more;
  {
    std::lock_guard<std::mutex> lock(qu.mx);
    qu.busy = false;
    more = !qu.list.empty();
  }
  if (more) qu.cv.notify_one();  // what came meanwhile waited for this one
  return 0;
}

void CKR_AnsRoad::State::Run(int q) {
  Queue& qu = queues[q];
  std::vector<KR_struAnsPack*> batch, kept;
  std::vector<int64_t> caps;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(qu.mx);
      qu.cv.wait(lock, [&] { return qu.stop || (!qu.list.empty() && !qu.busy); });
      if (qu.stop) break;
      batch.swap(qu.list);
      qu.busy = true;
    }
    HandOn(batch, kept, caps);
    std::lock_guard<std::mutex> lock(qu.mx);
    qu.busy = false;
  }
  std::lock_guard<std::mutex> lock(qu.mx);
  qu.ended = true;
  qu.endedCv.notify_all();
}

void CKR_AnsRoad::State::HandOn(std::vector<KR_struAnsPack*>& batch, std::vector<KR_struAnsPack*>& kept,
                                std::vector<int64_t>& caps) {
  std::vector<char> bare;
  Join(batch, kept, caps, bare);
  for (size_t i = 0; i < kept.size(); ++i) {
    KR_struAnsPack* p = kept[i];
    if (policy.onRetained) policy.onRetained(p);
    if (!p->hWnd) {
      if (policy.deliverOwn) policy.deliverOwn(p);
    } else {
      Store(p, &caps[i * kGroups], bare[i] != 0);
    }
    DeletePack(p);
  }
  kept.clear();
  caps.clear();
  batch.clear();
  if (maxAgeMs.load() || policy.windowAlive) {
    uint64_t now = Now();
    bool due;
    {
      std::lock_guard<std::mutex> lock(storedMx);
      due = !stored.empty() && now - lastPurgeMs >= policy.purgeEveryMs;
      if (due) lastPurgeMs = now;
    }
    if (due) Purge();
  }
}

// Joins the parts of one answer within a batch; kept receives the envelopes to deliver in arrival order,
// caps their array capacities (kGroups per envelope), bare whether each envelope's failure came from a part
// that failed without rows of its own. Dropped envelopes are freed here.
void CKR_AnsRoad::State::Join(std::vector<KR_struAnsPack*>& batch, std::vector<KR_struAnsPack*>& kept,
                              std::vector<int64_t>& caps, std::vector<char>& bare) {
  std::unordered_map<JoinKey, size_t, JoinKeyHash> index;
  const bool single = batch.size() == 1;
  for (KR_struAnsPack* p : batch) {
    size_t at = kept.size();
    const bool hasRows = p->pItems[0] && GroupBytes(p->pHead, 0) > 0;
    // A failure without rows that travels alone is kept as it came: nothing joins it, it joins nothing.
    if (!single && !Alone(p->pHead, HasAnyRows(p))) {
      JoinKey key = {p->pHead->nPackId, p->pHead->nFunNo, p->hWnd, p->nMsg};
      auto ins = index.emplace(key, at);
      if (!ins.second) at = ins.first->second;
    }
    if (at == kept.size()) {
      kept.push_back(p);
      bare.push_back(p->pHead->nResult != 0 && !hasRows);
      caps.resize(caps.size() + kGroups);
      InitCaps(p, &caps[at * kGroups]);
      continue;
    }
    // A further part of a kept answer.
    KR_struAnsPack* k = kept[at];
    if (hasRows && policy.appends && !policy.appends(p->pHead->nFunNo)) {
      kept[at] = p;  // the later answer replaces the earlier one (and keeps a failure it had)
      TakeFailure(p->pHead, k->pHead);
      InitCaps(p, &caps[at * kGroups]);
      DeletePack(k);
      continue;
    }
    if (TakeFailure(k->pHead, p->pHead, hasRows)) bare[at] = 1;
    // A part without rows in a joined group adds nothing there; the part itself goes.
    for (int g = 0; g < policy.joinGroups; ++g)
      AppendGroup(k->pHead, k->pItems[g], caps[at * kGroups + g], g, p->pHead, p->pItems[g]);
    DeletePack(p);
  }
}

void CKR_AnsRoad::State::Store(KR_struAnsPack* p, int64_t* caps, bool bareFailure) {
  const int64_t packId = p->pHead->nPackId;
  __KR_AnsHead_Normal announce;
  Stored* rec = nullptr;
  bool again = false;  // a failed later part of an announced answer
  if (Alone(p->pHead, HasAnyRows(p))) {
    // Told as it came, stored nowhere; an answer of its request stored already takes its failure.
    std::memcpy(&announce, p->pHead, sizeof announce);
    {
      std::lock_guard<std::mutex> lock(storedMx);
      auto it = stored.find(packId);
      if (it != stored.end()) TakeFailure(it->second->head, p->pHead);
    }
    if (policy.post) policy.post(p->hWnd, p->nMsg, &announce);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(storedMx);
    auto it = stored.find(packId);
    if (it != stored.end()) {
      // A later part of an answer already announced: joined, no further message unless it failed; then
      // the window hears again, of the answer with the failure as its result.
      Stored* s = it->second;
      for (int g = 0; g < policy.joinGroups; ++g)
        AppendGroup(s->head, s->items[g], s->caps[g], g, p->pHead, p->pItems[g]);
      if (!TakeFailure(s->head, p->pHead, !bareFailure)) return;
      std::memcpy(&announce, s->head, sizeof announce);
      again = true;
    } else {
      rec = new (std::nothrow) Stored();
      if (!rec) return;
      rec->head = p->pHead;
      p->pHead = nullptr;
      const int32_t groups = rec->head->nItemGroups;
      for (int g = 0; g < kGroups; ++g) {
        rec->items[g] = p->pItems[g];
        p->pItems[g] = nullptr;
        rec->caps[g] = caps[g];
        rec->fetched[g] = (groups >= g + 1 && rec->items[g]) ? 0 : 1;
      }
      rec->wnd = p->hWnd;
      rec->postedMs = Now();
      stored[packId] = rec;
      std::memcpy(&announce, rec->head, sizeof announce);
    }
  }
  if (again) {
    if (policy.post) policy.post(p->hWnd, p->nMsg, &announce);
    return;
  }
  bool posted = policy.post ? policy.post(p->hWnd, p->nMsg, &announce) : false;
  if (!posted) {
    // Nobody will ever fetch it.
    std::lock_guard<std::mutex> lock(storedMx);
    auto it = stored.find(packId);
    if (it != stored.end() && it->second == rec) {
      stored.erase(it);
      FreeStored(rec);
    }
  }
}

int CKR_AnsRoad::State::Purge() {
  const uint64_t now = Now();
  std::vector<KR_AnsWnd> wnds;
  int dropped = 0;
  {
    std::lock_guard<std::mutex> lock(storedMx);
    for (auto it = stored.begin(); it != stored.end();) {
      const uint64_t maxAge = maxAgeMs.load();
      if (maxAge && now - it->second->postedMs >= maxAge) {
        FreeStored(it->second);
        it = stored.erase(it);
        ++dropped;
        continue;
      }
      if (policy.windowAlive && std::find(wnds.begin(), wnds.end(), it->second->wnd) == wnds.end())
        wnds.push_back(it->second->wnd);
      ++it;
    }
  }
  // Asking whether a window exists may be slow: never under the lock.
  std::vector<KR_AnsWnd> gone;
  for (KR_AnsWnd w : wnds)
    if (!policy.windowAlive(w)) gone.push_back(w);
  if (gone.empty()) return dropped;
  std::lock_guard<std::mutex> lock(storedMx);
  for (auto it = stored.begin(); it != stored.end();) {
    if (std::find(gone.begin(), gone.end(), it->second->wnd) != gone.end()) {
      FreeStored(it->second);
      it = stored.erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  return dropped;
}

void CKR_AnsRoad::State::FreeAll() {
  for (Queue& qu : queues) {
    std::vector<KR_struAnsPack*> left;
    {
      std::lock_guard<std::mutex> lock(qu.mx);
      left.swap(qu.list);
    }
    for (KR_struAnsPack* p : left) DeletePack(p);
  }
  std::map<int64_t, Stored*> left;
  {
    std::lock_guard<std::mutex> lock(storedMx);
    left.swap(stored);
  }
  for (auto& e : left) FreeStored(e.second);
}

int CKR_AnsRoad::Fetch(const __KR_AnsHead_Normal* head, int group, char*& buf, int& count, int bufLen,
                       __KR_AnsHead_Normal* answered) {
  if (group < 0 || group >= kGroups) return -1;
  count = 0;
  if (!head) return -2;
  State& s = *m_state;
  // The head of a failure without rows that travelled alone has nothing stored: it never takes the rows
  // another part of its request stored meanwhile, which that part's own message fetches.
  if (s.Alone(head, !AnnouncesNoRows(head))) return -2;
  Stored* done = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.storedMx);
    const int64_t packId = head->nPackId;  // out of the packed head before it is passed by reference
    auto it = s.stored.find(packId);
    if (it == s.stored.end()) return -2;
    Stored* rec = it->second;
    if (answered) std::memcpy(answered, rec->head, sizeof *answered);
    const int64_t len = GroupBytes(rec->head, group);
    if (len > 0 && rec->items[group]) {
      if (int64_t(bufLen) < len) {
        delete[] buf;
        buf = NewBytes(len);
      }
      if (buf) {
        std::memcpy(buf, rec->items[group], size_t(len));
        count = rec->head->nItemCount[group];
      }
    }
    rec->fetched[group] = 1;
    bool all = true;
    for (int g = 0; g < kGroups; ++g) all = all && rec->fetched[g];
    if (all) {
      s.stored.erase(it);
      done = rec;
    }
  }
  if (done) FreeStored(done);
  return 0;
}

int CKR_AnsRoad::PurgeStored() { return m_state->Purge(); }

void CKR_AnsRoad::SetStoredMaxAge(uint64_t ms) { m_state->maxAgeMs = ms; }

int CKR_AnsRoad::StoredCount() const {
  std::lock_guard<std::mutex> lock(m_state->storedMx);
  return int(m_state->stored.size());
}

int CKR_AnsRoad::QueuedCount() const {
  int n = 0;
  for (Queue& qu : m_state->queues) {
    std::lock_guard<std::mutex> lock(qu.mx);
    n += int(qu.list.size());
  }
  return n;
}
