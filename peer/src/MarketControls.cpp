// Test controls of the market-data center: request log, muted functions, scripted answers, pushed rows.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "KrPeerMarket.h"
#include "PeerInternal.h"

namespace {

// State shared by the threads that serve requests and the test that steers them, guarded by mx.
// KR_PeerMarketControl logs each request, then mutes it, keeps its answer, or replaces it by a
// script, in that order of precedence. The other functions set these choices, read the log or
// release what was kept.
struct Controls {
  std::mutex mx;
  std::condition_variable logged;
  std::vector<KR_PeerMarketRequest> log;
  std::set<int> muted;
  // At most one script per function, used up by the first request it answers, whereas muted and
  // held stay until switched off or reset.
  std::map<int, KR_PeerMarketScript> scripts;
  std::set<__int64> marketConns;  // connections that sent market requests
  std::set<int> held;
  std::vector<std::pair<int, std::function<void()>>> kept;  // answers of held functions, in order
};

Controls& C() {
  static Controls* c = new Controls();  // kept for the life of the process: connections may outlive a peer
  return *c;
}

// The caller holds c.mx. Function 0 counts the whole log.
int CountLocked(Controls& c, int funNo) {
  if (funNo == 0) return int(c.log.size());
  return int(std::count_if(c.log.begin(), c.log.end(),
                           [&](const KR_PeerMarketRequest& r) { return r.head.nFunNo == funNo; }));
}

// Sends the same head once per part, at least once even when parts is 0. The group count is
// clamped to 0..3 because it indexes the counts and sizes.
void SendScript(__int64 connId, __int64 packId, int funNo, const KR_PeerMarketScript& s) {
  const int groups = std::min(std::max(s.groups, 0), 3);
  int rowNo = 0;
  for (int p = 0; p < std::max(s.parts, 1); ++p) {
    KR_struMarketAnsFrameHead head;
    std::memset(&head, 0, sizeof head);
    head.nFunNo = funNo;
    head.nResult = s.result;
    std::memcpy(head.szErrorText, s.text, sizeof head.szErrorText);
    // The text may fill the whole field, so its last byte is forced to zero.
    head.szErrorText[sizeof head.szErrorText - 1] = 0;
    head.nItemGroups = groups;
    std::vector<char> rows;
    for (int g = 0; g < groups; ++g) {
      head.nItemCount[g] = s.counts[g];
      head.nItemSize[g] = s.sizes[g];
      for (int r = 0; r < s.counts[g]; ++r) {
        // The filler letter depends on row and group: row 0 of group 1 is all 'B', and so is row
        // 27 of group 0. A negative size gives an empty row.
        std::vector<char> row(size_t(std::max(s.sizes[g], 0)), char('A' + (r + g) % 26));
        if (row.size() >= sizeof(int)) {
          // Rows that can hold an int begin with a number running on over the parts. It advances
          // by the first group's count, so with 3 rows there the second part starts at 3 in each
          // group.
          int n = rowNo + r;
          std::memcpy(row.data(), &n, sizeof n);
        }
        rows.insert(rows.end(), row.begin(), row.end());
      }
    }
    rowNo += s.counts[0];
    KR_PeerSendMarket(connId, packId, head, rows.empty() ? nullptr : rows.data());
  }
}

}  // namespace

// True tells the caller that the regular answer is not to be sent now: it is muted, kept for later
// or replaced by a script. Without a callable later the request cannot be held.
bool KR_PeerMarketControl(__int64 connId, __int64 packId, const char* frame, int len,
                          const std::function<void()>* later) {
  if (len < int(sizeof(KR_struMarketFrameHead))) return false;
  KR_PeerMarketRequest r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(&r.head, frame, sizeof r.head);
  r.packId = packId;
  r.connId = connId;
  r.bodyLen = len - int(sizeof r.head);
  // The stored body is cut to the record's field, while bodyLen keeps the length received.
  std::memcpy(r.body, frame + sizeof r.head, size_t(std::min<int>(r.bodyLen, sizeof r.body)));
  const int funNo = r.head.nFunNo;
  Controls& c = C();
  KR_PeerMarketScript script;
  bool scripted = false, muted = false;
  {
    std::lock_guard<std::mutex> lock(c.mx);
    c.log.push_back(r);
    c.marketConns.insert(connId);
    muted = c.muted.count(funNo) != 0;
    // Kept under the lock of the log: a test that saw the request logged can release its answer.
    if (!muted && later && *later && c.held.count(funNo)) {
      // Setting muted here also skips the script lookup below, so a script for a held function
      // waits for a request that is not held.
      c.kept.emplace_back(funNo, *later);
      muted = true;
    }
    auto it = c.scripts.find(funNo);
    if (!muted && it != c.scripts.end()) {
      script = it->second;
      c.scripts.erase(it);
      scripted = true;
    }
  }
  // Waiters are woken and the script is sent after the lock is released, so neither a woken test
  // nor the sending contends for it. A waiter may therefore wake before the scripted answer is
  // out.
  c.logged.notify_all();
  if (scripted) SendScript(connId, packId, funNo, script);
  return muted || scripted;
}

int KR_PeerMarketRequestCount(int funNo) {
  Controls& c = C();
  std::lock_guard<std::mutex> lock(c.mx);
  return CountLocked(c, funNo);
}

BOOL KR_PeerWaitMarketRequests(int funNo, int n, int ms) {
  Controls& c = C();
  std::unique_lock<std::mutex> lock(c.mx);
  // The condition is tested before waiting and again after each wake-up, so a count already
  // reached returns TRUE at once and a wake-up for another function does not end the wait.
  return c.logged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return CountLocked(c, funNo) >= n; }) ? TRUE
                                                                                                            : FALSE;
}

int KR_PeerGetMarketRequest(int funNo, int index, KR_PeerMarketRequest* out) {
  Controls& c = C();
  std::lock_guard<std::mutex> lock(c.mx);
  for (const KR_PeerMarketRequest& r : c.log) {
    if (funNo != 0 && r.head.nFunNo != funNo) continue;
    // index counts only the matching requests, oldest first and from 0. out may be null when only
    // the existence matters.
    if (index-- == 0) {
      if (out) *out = r;
      return 0;
    }
  }
  return -1;
}

void KR_PeerResetMarketControls() {
  Controls& c = C();
  std::lock_guard<std::mutex> lock(c.mx);
  c.log.clear();
  c.muted.clear();
  c.scripts.clear();
  c.marketConns.clear();
  c.held.clear();
  // Answers still kept are dropped without being sent.
  c.kept.clear();
  // These two take their own locks while c.mx is held, so code that holds one of those locks must
  // not take c.mx.
  PeerResetEtfList();
  PeerResetOperationFiles();
}

// Switching off affects later requests only; answers already kept wait for KR_PeerReleaseMarket.
void KR_PeerHoldMarket(int funNo, int on) {
  Controls& c = C();
  std::lock_guard<std::mutex> lock(c.mx);
  if (on)
    c.held.insert(funNo);
  else
    c.held.erase(funNo);
}

int KR_PeerReleaseMarket(int funNo) {
  std::vector<std::function<void()>> out;
  {
    Controls& c = C();
    std::lock_guard<std::mutex> lock(c.mx);
    // The kept answers are split in one pass, so both those released and those of other functions
    // stay in order of arrival.
    std::vector<std::pair<int, std::function<void()>>> keep;
    for (auto& k : c.kept) {
      if (k.first == funNo)
        out.push_back(std::move(k.second));
      else
        keep.push_back(std::move(k));
    }
    c.kept.swap(keep);
  }
  // The answers run after the lock is released; one that entered these controls again would
  // otherwise block on a mutex its own thread holds.
  for (auto& f : out) f();
  return int(out.size());
}

void KR_PeerMuteMarket(int funNo, int on) {
  Controls& c = C();
  std::lock_guard<std::mutex> lock(c.mx);
  if (on)
    c.muted.insert(funNo);
  else
    c.muted.erase(funNo);
}

// A new script replaces one not yet used, and a null pointer changes nothing.
void KR_PeerScriptMarket(int funNo, const KR_PeerMarketScript* script) {
  if (!script) return;
  Controls& c = C();
  std::lock_guard<std::mutex> lock(c.mx);
  c.scripts[funNo] = *script;
}

int KR_PeerPushMarketRows(int funNo, const char* rows, int count, int size) {
  if (count < 0 || size < 0 || (count > 0 && !rows)) return 0;
  std::set<__int64> market;
  {
    Controls& c = C();
    std::lock_guard<std::mutex> lock(c.mx);
    // The set is copied so that the sending below runs without the lock.
    market = c.marketConns;
  }
  int reached = 0;
  for (__int64 id : KR_PeerClients()) {
    // Ids leave marketConns only on a reset, so the peer's client list is walked and only clients
    // that have sent a market request get the rows. The result counts these.
    if (!market.count(id)) continue;
    KR_PeerSendMarketRows(id, 0, funNo, rows, count, size);
    ++reached;
  }
  return reached;
}
