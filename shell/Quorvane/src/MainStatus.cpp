// The main frame's server watch: the two status lights, the slot texts and the watchdog's text.
#include <string.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "KrAccountStore.h"
#include "KrMainFrame.h"
#include "KrPath.h"
#include "KrQuoteStore.h"

namespace {

// One server kind: its side, its 1-based slot on that side, and its texts. Kinds may share a slot,
// as 10111 and 10112 do.
struct KindInfo {
  int kind;
  bool trade;
  int slot;  // 1..3
  const char* prefix;
  const char* label;
};
// SlotTextOf finds a trade kind by its prefix, so prefixes must stay distinct among the trade
// rows.
const KindInfo kKinds[] = {
    {10111, true, 1, "现货", "普通交易："},  {10112, true, 1, "信用", "信用交易："},
    {10113, true, 2, "期货", "期货交易："},  {10114, true, 3, "期权", "期权交易："},
    {10211, false, 1, "现货", "现货行情："}, {10212, false, 2, "期货", "期货行情："},
    {10213, false, 3, "期权", "期权行情："},
};

// The result points into the static table and is null for an unknown kind, so callers test it
// before use.
const KindInfo* KindOf(int kind) {
  for (const KindInfo& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// One server of either layer: handle and kind.
struct Listed {
  int handle;
  int kind;
};

// The market layer's servers; FALSE when the layer could not list them.
BOOL MarketServers(std::vector<Listed>& out) {
  CKRRADorivuServerAccountInfo* list = nullptr;
  int n = 0;
  if (KR_RADorivuGetServerAccoutInfo(list, n, 0) == -1) return FALSE;
  for (int i = 0; list != nullptr && i < n; ++i) out.push_back({list[i].nHandle, list[i].nType});
  // The list is copied into out before it is released, so callers never own the layer's memory.
  if (list != nullptr && n != 0) delete[] list;
  return TRUE;
}

// The market sites the login could not reach, by kind (one table per kind, the last kept wins).
struct MissingSites {
  std::mutex lock;
  std::map<int, std::vector<CKRRADorivuServerInfo>> byKind;
};
MissingSites& Missing() {
  static MissingSites m;
  return m;
}

// The trade twin of MarketServers; its array goes back through the layer's own free call instead
// of delete[].
BOOL TradeServers(std::vector<Listed>& out) {
  CKRZIVeravServerAccountInfo* list = nullptr;
  int n = 0;
  if (KR_ZIVeravGetServerAccoutInfo(list, n, 0) == -1) return FALSE;
  for (int i = 0; list != nullptr && i < n; ++i) out.push_back({list[i].nServerId, list[i].nKind});
  KR_ZIVeravFreeAccountInfo(list, n);
  return TRUE;
}

// The return value only tells whether the query worked (-1 is failure); the connection state
// itself comes back in state, where 1 means connected.
int StateOf(const Listed& s, bool trade, int& state) {
  return trade ? KR_ZIVeravGetServerState(s.handle, state) : KR_RADorivuGetServerState(s.handle, state);
}

}  // namespace

// Takes the slot code, not the layer's raw state: the refresh methods turn raw state 1 into 0 and
// the other states into -1 before the text is chosen.
CString KrConnStateText(int code) {
  switch (code) {
    case 0:
      return "已连接";
    case -1:
      return "已断开";
    case 1:
      return "连接中";
    default:
      return "";
  }
}

// Takes the layer's raw state, where 1 is connected; a state outside 0 to 6 gives an empty text.
// The upper bound is the last index of texts and has to follow its length.
CString KrWatchdogStateText(int state) {
  static const char* const texts[] = {"尚未连接.",
                                      "已连接.",
                                      "已登录.",
                                      "接收代码完成.",
                                      "正在接收数据...",
                                      "连接断开,正在重连.",
                                      "网络失败,正在重连,请检查网络情况."};
  return state >= 0 && state <= 6 ? texts[state] : "";
}

CString KrWatchdogLabel(int kind) {
  const KindInfo* k = KindOf(kind);
  return k != nullptr ? k->label : "";
}

// Gives 0 as soon as a side has a server whose state is not 1. A side that cannot be listed is
// passed over, and a failed state query ends that side without changing the result, so 1 means
// that no unconnected server was found.
int KrAllServersGood() {
  int ok = 1;
  for (int side = 0; side < 2; ++side) {
    std::vector<Listed> servers;
    if (!(side == 0 ? MarketServers(servers) : TradeServers(servers))) continue;
    for (const Listed& s : servers) {
      int state = 0;
      if (StateOf(s, side == 1, state) == -1) break;
      if (state != 1) {
        ok = 0;
        break;
      }
    }
  }
  return ok;
}

namespace {

// The slot text over a side's server list, fetched once by the caller for all its slots.
CString SlotTextOf(const std::vector<Listed>& servers, int nSlotState, LPCSTR prefix, BOOL bTrade) {
  int wanted = 0;
  if (bTrade) {
    for (const KindInfo& k : kKinds)
      if (k.trade && strcmp(k.prefix, prefix) == 0) wanted = k.kind;
  } else {
    // On the market side a prefix other than these two falls back to kind 10211.
    wanted = strcmp(prefix, "期货") == 0 ? 10212 : strcmp(prefix, "期权") == 0 ? 10213 : 10211;
  }
  int handle = 0;
  // The loop does not stop at a match, so the last listed server of the kind gives the address.
  for (const Listed& s : servers)
    if (s.kind == wanted) handle = s.handle;
  if (handle == 0) return "";
  // One byte more than the 20 copied, so the text ends in a zero even when the address fills its
  // field.
  char address[21] = {};
  int port = 0;
  if (bTrade) {
    CKRZIVeravServerInfo info = {};
    KR_ZIVeravGetLinkServer(handle, info);
    memcpy(address, info.szAddress, 20);
    port = info.nPort;
  } else {
    CKRRADorivuServerInfo info = {};
    KR_RADorivuGetLinkServer(handle, info);
    memcpy(address, info.szAddress, 20);
    port = info.nPort;
  }
  CString where;
  where.Format("：%s:%d", address, port);
  // For example, prefix 期货 on the market side with state -1 gives 期货行情已断开, followed by the address
  // and port.
  return CString(prefix) + (bTrade ? "交易" : "行情") + KrConnStateText(nSlotState) + where;
}

}  // namespace

// Fetches the list anew for this one text; when that fails the list stays empty and so does the
// text.
CString CQuorvaneDlg::ServerSlotText(int nSlotState, LPCSTR prefix, BOOL bTrade) {
  std::vector<Listed> servers;
  if (bTrade)
    TradeServers(servers);
  else
    MarketServers(servers);
  return SlotTextOf(servers, nSlotState, prefix, bTrade);
}

// The three lights have consecutive ids: first for all connected, first + 1 for some, first + 2
// for none.
void CQuorvaneDlg::ShowLights(UINT first, int listed, int notConnected) {
  UINT shown = 0;
  // With 3 listed, 0 not connected shows first, 1 or 2 show first + 1, and 3 show first + 2. With
  // none listed, shown stays 0 and all three are hidden.
  if (listed > 0) shown = notConnected == listed ? first + 2 : notConnected > 0 ? first + 1 : first;
  for (UINT id = first; id < first + 3; ++id) {
    CControlBase* c = GetControl(id);
    if (c != nullptr && c->IsVisible() != (id == shown)) SetControlVisible(c, id == shown);
  }
}

// One pass over the kept sites; returns how many kinds are still missing afterwards.
int KrRetryMissingMarketSites() {
  // The pass works on a copy, so the lock is not held while a server is created and other threads
  // can keep or forget sites meanwhile.
  std::map<int, std::vector<CKRRADorivuServerInfo>> kept;
  {
    std::lock_guard<std::mutex> g(Missing().lock);
    kept = Missing().byKind;
  }
  if (kept.empty()) return 0;
  std::vector<Listed> servers;
  if (!MarketServers(servers)) return static_cast<int>(kept.size());
  std::vector<int> done;
  for (auto& k : kept) {
    bool listed = false;
    for (const Listed& s : servers) listed = listed || s.kind == k.first;
    // A kind that the layer already lists is finished without creating a second server; otherwise
    // a result above 0 counts as success.
    if (listed || KR_RADorivuCreateServer(static_cast<KRRADORIVU_TYPE>(k.first), k.second.data(),
                                          static_cast<int>(k.second.size()), 0) > 0)
      done.push_back(k.first);
  }
  std::lock_guard<std::mutex> g(Missing().lock);
  // Only the finished kinds are erased from the live table, so a different kind added during the
  // pass stays for the next one.
  for (int kind : done) Missing().byKind.erase(kind);
  return static_cast<int>(Missing().byKind.size());
}

namespace {
std::atomic<int> g_retryRunning{0};
std::atomic<int> g_retryPasses{0};

// The thread the frame's passes of the kept sites run on: a site that does not answer holds its connect for
// seconds, and the frame goes on answering meanwhile, as the login does its creations. Started once, by the
// first site kept (on the login's creation thread, so the frame's thread never waits for a thread's start),
// it waits for the frame to want a pass.
struct RetryWorker {
  std::mutex lock;
  std::condition_variable wake;
  // Set by KrStartMissingMarketRetry and cleared only after the pass has ended, so it covers both
  // a waiting and a running pass. Both flags are guarded by lock.
  bool wanted = false;
  bool started = false;
};
RetryWorker& Worker() {
  static RetryWorker* w = new RetryWorker;  // the detached thread may outlive the statics
  return *w;
}
void RunRetryPasses() {
  RetryWorker& w = Worker();
  for (;;) {
    {
      std::unique_lock<std::mutex> g(w.lock);
      // The predicate lets a request made before the wait go through at once and sends a spurious
      // wake back to sleep.
      w.wake.wait(g, [&] { return w.wanted; });
    }
    // Runs without the worker's lock, so the frame can test wanted during a long connect without
    // blocking.
    KrRetryMissingMarketSites();
    // Counted before the running flag drops, so a reader that sees the flag fall to 0 also finds
    // the pass counted.
    ++g_retryPasses;
    std::lock_guard<std::mutex> g(w.lock);
    w.wanted = false;
    g_retryRunning.store(0);
  }
}
// Whether the worker runs (started now when it did not).
bool EnsureRetryWorker() {
  RetryWorker& w = Worker();
  std::lock_guard<std::mutex> g(w.lock);
  if (w.started) return true;
  // Starting a thread can throw; started then stays false and the next call tries again.
  try {
    std::thread(RunRetryPasses).detach();
    w.started = true;
  } catch (...) {
  }
  return w.started;
}
}  // namespace

// Copies the sites and replaces those kept earlier for the same kind; a null or empty list changes
// nothing.
void KrKeepMissingMarketSite(int kind, const CKRRADorivuServerInfo* list, int count) {
  if (list == nullptr || count <= 0) return;
  {
    std::lock_guard<std::mutex> g(Missing().lock);
    Missing().byKind[kind].assign(list, list + count);
  }
  EnsureRetryWorker();
}

// A pass already under way has its own copy and goes on with it.
void KrForgetMissingMarketSites() {
  std::lock_guard<std::mutex> g(Missing().lock);
  Missing().byKind.clear();
}

// Returns 1 only when a new pass was handed to the worker; 0 means nothing is kept, there is no
// thread, or a pass is still pending.
int KrStartMissingMarketRetry() {
  {
    std::lock_guard<std::mutex> g(Missing().lock);
    if (Missing().byKind.empty()) return 0;
  }
  if (!EnsureRetryWorker()) return 0;
  RetryWorker& w = Worker();
  std::lock_guard<std::mutex> g(w.lock);
  if (w.wanted) return 0;  // the last pass is still connecting
  w.wanted = true;
  g_retryRunning.store(1);
  w.wake.notify_one();
  return 1;
}

int KrMarketRetryRunning() { return g_retryRunning.load(); }

int KrMarketRetryPasses() { return g_retryPasses.load(); }

void CQuorvaneDlg::RefreshMarketServers() {
  // Cleared first, so a slot whose server is no longer listed does not keep its old text.
  for (int i = 0; i < 3; ++i) m_strSlot[i].Empty(), m_nSlotState[i] = 0;
  std::vector<Listed> servers;
  if (!MarketServers(servers)) return;
  int bad = 0;
  for (const Listed& s : servers) {
    const KindInfo* k = KindOf(s.kind);
    if (k == nullptr || k->trade) continue;
    int state = 0;
    // A failed query leaves the lights as they were, because ShowLights is reached only after the
    // whole list was read.
    if (KR_RADorivuGetServerState(s.handle, state) == -1) return;
    const int slotState = state == 1 ? 0 : -1;
    bad += slotState != 0;
    m_nSlotState[k->slot - 1] = slotState;
    m_strSlot[k->slot - 1] = SlotTextOf(servers, slotState, k->prefix, FALSE);
  }
  ShowLights(KR_LIGHT_MARKET_GOOD, static_cast<int>(servers.size()), bad);
}

void CQuorvaneDlg::RefreshTradeServers() {
  for (int i = 0; i < 3; ++i) m_strSlot[i].Empty(), m_nSlotState[i] = 0;
  std::vector<Listed> servers;
  if (!TradeServers(servers)) return;
  int bad = 0;
  for (const Listed& s : servers) {
    const KindInfo* k = KindOf(s.kind);
    if (k == nullptr || !k->trade) continue;
    int state = 0;
    if (KR_ZIVeravGetServerState(s.handle, state) == -1) return;
    const int slotState = state == 1 ? 0 : -1;
    bad += slotState != 0;
    // When both 10111 and 10112 are listed they write the same slot and the later one stays, yet
    // each unconnected one counts in bad.
    m_nSlotState[k->slot - 1] = slotState;
    m_strSlot[k->slot - 1] = SlotTextOf(servers, slotState, k->prefix, TRUE);
  }
  ShowLights(KR_LIGHT_TRADE_GOOD, static_cast<int>(servers.size()), bad);
}

// Gathers one line for each unconnected server, market side first; a futures market server in
// state 5 gives 期货行情：连接断开,正在重连. An empty text with TRUE means nothing to report; on FALSE the text
// may hold only part of the lines.
BOOL CQuorvaneDlg::WatchdogText(CString& text) {
  text.Empty();
  for (int side = 0; side < 2; ++side) {
    std::vector<Listed> servers;
    if (!(side == 0 ? MarketServers(servers) : TradeServers(servers))) return FALSE;
    for (const Listed& s : servers) {
      const KindInfo* k = KindOf(s.kind);
      if (k == nullptr || k->trade != (side == 1)) continue;
      int state = 0;
      if (StateOf(s, side == 1, state) == -1) return FALSE;
      if (state == 1) continue;
      if (!text.IsEmpty()) text += "\n";
      text += CString(k->label) + KrWatchdogStateText(state);
    }
  }
  return TRUE;
}

void CQuorvaneDlg::OnStatusTimer() {
  // Keeps a timer message dispatched from inside one of the steps below from starting them a
  // second time.
  if (m_nTimerBusy != 0) return;
  m_nTimerBusy = 1;
  // Only wakes the worker, so the refreshes below do not wait for a connect.
  KrStartMissingMarketRetry();
  RefreshMarketServers();
  RefreshTradeServers();
  CheckConnections();
  m_nTimerBusy = 0;
}

void CQuorvaneDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == KR_MAIN_STATUS_TIMER) OnStatusTimer();
  Default();
}

void CQuorvaneDlg::LoadBarImages() {
  // Fills m_strThemeFolder, from which the image paths below are built, so it has to come first.
  KR_OnGetThemeFilePath(m_strThemeFolder);
  const struct {
    UINT id;
    const char* file;
  } images[] = {{KR_BAR_TOOL, "Main_BarTool.png"},
                {KR_BAR_MARKET, "Main_BarMarket.png"},
                {KR_BAR_TRADE, "Main_BarTrade.png"},
                {KR_BAR_QUERY, "Main_BarQuery.png"},
                {KR_BAR_HELP, "Main_BarHelp.png"}};
  for (const auto& i : images) {
    CButtonEx* b = static_cast<CButtonEx*>(GetControl(i.id));
    if (b != nullptr) b->SetImageFile(KrPathJoin((LPCSTR)m_strThemeFolder, i.file).c_str());
  }
  LoadSkinFromFile(KrPathJoin((LPCSTR)m_strThemeFolder, "SKIN_PIC_0.png").c_str());
  Invalidate(FALSE);
}
