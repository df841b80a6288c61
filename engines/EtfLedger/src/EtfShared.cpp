// The library-wide parts: position ids, batch references, the trade request sender, the login account
// store, the shared stores and the three feed threads.
#include <cstring>
#include <mutex>

#include "EtfLedgerCore.h"
#include "KrEngineKit.h"
#include "KrHeads.h"
#include "KrServerHeld.h"
#include "ToolBox.h"

namespace {

// One counter and one critical section behind the id functions below. `next` is the id the next
// caller gets, so it has to stay above the ids already in use.
struct Ids {
  CRITICAL_SECTION cs;
  int64_t next = 1;
  Ids() { InitializeCriticalSection(&cs); }
};
Ids& TheIds() {
  // Allocated and never deleted, so no static destructor can take the critical section away while
  // a thread still asks for an id at exit.
  static Ids* ids = new Ids();  // kept for the life of the process
  return *ids;
}

KrEtfBatchCounter& Batch() {
  static KrEtfBatchCounter* c = new KrEtfBatchCounter();
  return *c;
}

struct LoginStore {
  std::mutex mx;
  std::map<std::string, __KR_ETFLoginAcc> entries;
  // Goes up with each registration and each clear, but not when KeepLoginServer swaps the server
  // of an entry.
  int64_t version = 0;
};
LoginStore& Logins() {
  static LoginStore* s = new LoginStore();
  return *s;
}

// A store of rows per account, published as immutable snapshots.
struct Store {
  // Guards the pointers, not the rows. A reader copies the shared pointer under it and then reads
  // the snapshot with no lock held.
  std::mutex mx;
  std::map<std::string, KrEtfRowsPtr> byAccount;
  KrEtfRowsPtr one;  // the host-fed store
};
Store& Stores(int i) {
  static Store* s = new Store[3];  // 0 cancellable, 1 fills, 2 orders of the day (host)
  return s[i];
}

// Takes over `rows` (a new[] array, or null).
void Publish(Store& s, const std::string& account, char* rows, int count, int recSize) {
  auto snap = std::make_shared<KrEtfRowsSnap>();
  snap->recSize = recSize;
  // A null array or a count at or below zero publishes an empty snapshot. It still takes a new
  // version, so it differs from a store that was never filled, whose pointer is null.
  snap->count = rows && count > 0 ? count : 0;
  snap->rows.reset(rows);
  // The snapshot is complete before the lock is taken; the lock covers only the version step and
  // the pointer swap. A reader that holds the old snapshot keeps it until it lets go of its
  // pointer.
  std::lock_guard<std::mutex> lock(s.mx);
  // An empty account text names the host-fed slot. Otherwise the account's slot is created on its
  // first publish.
  KrEtfRowsPtr& slot = account.empty() ? s.one : s.byAccount[account];
  // Versions count per slot: the first publish gives 1, the next 2. After KrEtfClearStores a slot
  // starts at 1 again.
  snap->version = slot ? slot->version + 1 : 1;
  slot = std::move(snap);
}

struct Feeds {
  std::mutex mx;
  // Starts not yet matched by a stop. The first start creates the event and the threads, and the
  // stop that brings the count back to 0 ends them.
  int users = 0;
  HANDLE threads[3] = {};
  HANDLE stop = nullptr;  // manual reset: set to end the threads; the threads' pauses wait on it
};
Feeds& TheFeeds() {
  static Feeds* f = new Feeds();
  return *f;
}

const int kFeedFunctions[3] = {110302, 110304, 110306};
const int kFeedSizes[3] = {sizeof(CKRStockAnsFun0302), sizeof(CKRStockAnsFun0304), sizeof(CKRStockAnsFun0306)};

DWORD WINAPI FeedProc(void* arg) {
  // The argument is the feed index itself packed into the pointer, not an address, so there is
  // nothing to free.
  const int i = static_cast<int>(reinterpret_cast<INT_PTR>(arg));
  HANDLE stop = TheFeeds().stop;
  // Passes at most every 500 ms, measured on the monotonic clock.
  ULONGLONG last = 0;
  bool first = true;
  for (;;) {
    const ULONGLONG now = KRComBaseTool_GetTickMs();
    DWORD pause = 50;
    // The gap runs from the start of one pass to the start of the next. A pass that starts at 1000
    // and ends at 1700 is followed by another after the 20 or 50 ms pause, because more than 500
    // ms have gone by.
    if (first || now - last >= 500) {
      first = false;
      last = now;
      pause = KrEtfFeedPass(i) > 0 ? 20 : 50;
    }
    // The pause and the stop test are one wait, so setting the event cuts a pause short. A pass
    // already under way is finished first.
    if (WaitForSingleObject(stop, pause) == WAIT_OBJECT_0) break;
  }
  return 0;
}

struct Quotes {
  std::mutex mx;
  // Entry i stands for tag i + 1, so tags run from 1 to 70 and 0 is no tag. `mx` guards this
  // table; `server` and `sellLot` go through interlocked calls instead.
  bool used[70] = {};
  volatile LONG server = 0;
  volatile LONG sellLot = 1;
};
Quotes& TheQuotes() {
  static Quotes* q = new Quotes();
  return *q;
}

}  // namespace

void KrEtfSetQuoteServer(int handle) {
  InterlockedExchange(&TheQuotes().server, handle);
}
int KrEtfQuoteServer() {
  // Exchanging 0 for 0 changes nothing, so this is an atomic read.
  return InterlockedCompareExchange(&TheQuotes().server, 0, 0);
}
void KrEtfSetSellLot(int value) {
  InterlockedExchange(&TheQuotes().sellLot, value);
}
int KrEtfSellLot() {
  return InterlockedCompareExchange(&TheQuotes().sellLot, 0, 0);
}

int AllocQuoteTag() {
  Quotes& q = TheQuotes();
  std::lock_guard<std::mutex> lock(q.mx);
  // The lowest free tag is taken, so a freed tag can be handed out again by the very next call.
  // With all 70 in use the result is -1.
  for (int i = 0; i < 70; ++i) {
    if (!q.used[i]) {
      q.used[i] = true;
      return i + 1;
    }
  }
  return -1;
}

void FreeQuoteTag(int tag) {
  // Numbers outside the table are ignored, including the -1 of a failed AllocQuoteTag, so a caller
  // can free what it got without testing it.
  if (tag < 1 || tag > 70) return;
  Quotes& q = TheQuotes();
  std::lock_guard<std::mutex> lock(q.mx);
  q.used[tag - 1] = false;
}

void KrEtfClearQuoteTags() {
  Quotes& q = TheQuotes();
  std::lock_guard<std::mutex> lock(q.mx);
  // Tags are freed whoever holds them, so holders must be done with theirs before this runs; the
  // next AllocQuoteTag starts again from 1.
  for (bool& u : q.used) u = false;
}

// ---- ids ----------------------------------------------------------------------------------------------
int64_t KrEtfTakeId() {
  Ids& ids = TheIds();
  CKRCriticalLock lock(ids.cs);
  return ids.next++;
}
// Gives a loaded position its id and keeps the counter ahead of it. With `next` at 5, a free id 9
// is returned as it is and `next` becomes 10, and a free id 3 leaves `next` at 5. If the id is
// taken, 5 is returned and `next` becomes 6.
int64_t KrEtfLoadedId(int64_t id, bool taken) {
  Ids& ids = TheIds();
  CKRCriticalLock lock(ids.cs);
  if (taken) return ids.next++;
  if (id >= ids.next) ids.next = id + 1;
  return id;
}
// Sets the counter as told, even backwards, so the caller must pass a value above the ids still in
// use.
void KrEtfResetIds(int64_t next) {
  Ids& ids = TheIds();
  CKRCriticalLock lock(ids.cs);
  ids.next = next;
}

// ---- requests -----------------------------------------------------------------------------------------
int MakeBatchReference(char* buffer, char kind) {
  if (!buffer) return -1;
  SYSTEMTIME st;
  KRComBaseTool_GetLocalTime(&st);
  const KrEtfClockParts t = {st.wYear,   st.wMonth,  st.wDay,          st.wHour,
                             st.wMinute, st.wSecond, st.wMilliseconds, st.wDayOfWeek};
  // `kind` marks the sort of request: the two legs pass '0', the exchange '1', cancels '2' and the
  // resend '3'. The counter is part of the input, so two references made in the same millisecond
  // are not built from the same values.
  return KrEtfFillBatchReference(buffer, t, Batch().Next(), kind);
}
void KrEtfResetBatchCounter() {
  Batch().Reset(1);
}

// Sends `count` rows of `rowSize` bytes as a single item group. `packId` is written only on
// success; after -1 it still holds what the caller put there.
int SendTradeRequest(int handle, UINT message, int function, int count, int rowSize, HWND window, const char* rows,
                     int64_t& packId) {
  __KR_ReqHead_Normal head{};
  head.nHeadSize = sizeof head;
  head.nServiceType = 2000000;
  head.nFunNo = function;
  head.nItemGroups = 1;
  head.nItemCount[0] = count;
  head.nItemSize[0] = rowSize;
  head.nAnsMsg = static_cast<int32_t>(message);
  head.nWnd = HandleToLong(window);
  head.nPackId = 0;
  KrEtfNow(head.nDate, head.nTime);
  head.nReqClass = 1000000;
  const int r = KR_Kit().ZIVeravSendReqData(handle, reinterpret_cast<char*>(&head), const_cast<char*>(rows));
  if (r < 0) return -1;
  // The id is read back from the header after the call. It is the key under which the callers
  // register the request and match its answers.
  packId = head.nPackId;
  return 0;
}

// ---- login accounts -----------------------------------------------------------------------------------
std::string KrEtfAccountText(const char* block) {
  // Zero-filled and one byte longer than the block's tail from the id on, so the text is
  // terminated even when all 16 characters are used.
  char text[KR_ETF_ACCOUNT_BYTES - KR_ETF_ACCOUNT_ID_AT + 1] = {};
  std::memcpy(text, block + KR_ETF_ACCOUNT_ID_AT, 16);  // the account id field
  return text;
}

int AddLoginAccount(const char* block, int tradeHandle, const char* holders, int count) {
  // The holder count is checked before any copy, because the rows go into a fixed array of
  // KR_ETF_MAX_HOLDERS entries.
  if (!block || count < 0 || count > KR_ETF_MAX_HOLDERS) return -2;
  __KR_ETFLoginAcc e{};
  std::memcpy(e.szAccount, block, KR_ETF_ACCOUNT_BYTES);
  if (holders && count > 0) std::memcpy(e.szHolders, holders, static_cast<size_t>(count) * KR_ETF_HOLDER_BYTES);
  // A count without rows is accepted and stored as no holders, so nobody later reads blank holder
  // rows as real ones.
  e.nHolderCount = holders ? count : 0;
  e.nTradeHandle = tradeHandle;
  LoginStore& s = Logins();
  std::lock_guard<std::mutex> lock(s.mx);
  s.entries[KrEtfAccountText(block)] = e;  // an account logged in again takes its new handle and rows
  ++s.version;
  return 0;
}

int FindLoginAccount(const char* block, __KR_ETFLoginAcc& out) {
  if (!block) return -2;
  LoginStore& s = Logins();
  std::lock_guard<std::mutex> lock(s.mx);
  auto it = s.entries.find(KrEtfAccountText(block));
  if (it == s.entries.end()) return -2;
  // The entry is copied out under the lock, so the caller's copy does not change with a later
  // login. When nothing is found, `out` is left untouched.
  out = it->second;
  return 0;
}

// Returns the held server while it is not stale. Otherwise it looks for a server on which the same
// account is logged in, and gives 0 when there is none or when no account is known to search for.
int KrEtfHoldTradeServer(int held, const char* block) {
  if (!KrHeldServerStale(held, KR_Kit().ZIVeravGetServerState)) return held;
  const std::string account = block ? KrEtfAccountText(block) : std::string();
  if (account.empty()) return 0;
  CKRZIVeravServerAccountInfo* list = nullptr;
  int count = 0, found = 0;
  if (KR_Kit().ZIVeravGetServerAccoutInfo(list, count, 0) == 0)
    for (int i = 0; list && i < count && found == 0; ++i)
      for (int r = 0; list[i].pLoginRows && r < list[i].nLoginCount && found == 0; ++r)
        if (KrEtfAccountText(list[i].pLoginRows + static_cast<size_t>(r) * sizeof(CKRStockAnsFun0100)) == account)
          found = list[i].nServerId;
  KR_KitFreeTradeAccounts(list, count);
  return found > 0 ? found : 0;
}

// The registered account's server replaced by the one found after the held one ended (unless a new
// registration replaced it meanwhile).
static void KeepLoginServer(const char* block, int ended, int found) {
  LoginStore& s = Logins();
  std::lock_guard<std::mutex> lock(s.mx);
  auto it = s.entries.find(KrEtfAccountText(block));
  // Only an entry that still names the ended server is changed. If server 7 ended and 9 was found,
  // an entry with 7 becomes 9, while one that a new login has set to 8 stays 8.
  if (it != s.entries.end() && it->second.nTradeHandle == ended) it->second.nTradeHandle = found;
}

void KrEtfClearLoginAccounts() {
  LoginStore& s = Logins();
  std::lock_guard<std::mutex> lock(s.mx);
  s.entries.clear();
  ++s.version;
}

// ---- stores -------------------------------------------------------------------------------------------
KrEtfRowsPtr KrEtfGetStoreRows(int store, const std::string& account) {
  // Any value other than KR_ETFSTORE_BUSINESS reads the cancellable orders.
  Store& s = Stores(store == KR_ETFSTORE_BUSINESS ? 1 : 0);
  std::lock_guard<std::mutex> lock(s.mx);
  // Looked up with find, not [], so asking for an unknown account does not leave an empty slot
  // behind. The caller gets a null pointer.
  auto it = s.byAccount.find(account);
  return it == s.byAccount.end() ? KrEtfRowsPtr() : it->second;
}

KrEtfRowsPtr KrEtfGetEntrustStore() {
  Store& s = Stores(2);
  std::lock_guard<std::mutex> lock(s.mx);
  return s.one;
}

int KrEtfSetEntrust(const CKRStockAnsFun0303* rows, int count) {
  if (count < 0 || (count > 0 && !rows)) return -1;  // the store keeps its rows
  char* copy = nullptr;
  // The rows are copied and the caller keeps its own array. A count of 0 is valid, even with null
  // rows, and empties the store.
  if (count > 0) {
    copy = new (std::nothrow) char[static_cast<size_t>(count) * sizeof(CKRStockAnsFun0303)];
    if (!copy) return -1;  // the store keeps its rows
    std::memcpy(copy, rows, static_cast<size_t>(count) * sizeof(CKRStockAnsFun0303));
  }
  Publish(Stores(2), std::string(), copy, count, sizeof(CKRStockAnsFun0303));
  return 0;
}

void KrEtfClearStores() {
  for (int i = 0; i < 3; ++i) {
    Store& s = Stores(i);
    std::lock_guard<std::mutex> lock(s.mx);
    // This drops the store's own references. Snapshots already handed out live on with their
    // holders.
    s.byAccount.clear();
    s.one.reset();
  }
}

// ---- feeds --------------------------------------------------------------------------------------------
int KrEtfFeedPass(int i) {
  std::vector<__KR_ETFLoginAcc> accounts;
  {
    LoginStore& s = Logins();
    // The entries are copied so that the login lock is not held during the kit calls below.
    // KeepLoginServer takes the same non-recursive mutex, so calling it with the lock held would
    // hang.
    std::lock_guard<std::mutex> lock(s.mx);
    for (auto& kv : s.entries) accounts.push_back(kv.second);
  }
  int fetched = 0;
  for (const __KR_ETFLoginAcc& acc : accounts) {
    const int server = KrEtfHoldTradeServer(acc.nTradeHandle, acc.szAccount);
    if (server == 0) continue;
    if (server != acc.nTradeHandle) KeepLoginServer(acc.szAccount, acc.nTradeHandle, server);
    char* rows = nullptr;
    int count = 0;
    const int r = KR_Kit().ZIVeravGetMaintianData(server, kFeedFunctions[i], rows, count, 0);
    if (r == 0) {  // a failed fetch keeps what the store held
      ++fetched;
      const std::string account = KrEtfAccountText(acc.szAccount);
      // Feed 0 goes straight to the open positions of both families that trade on this account.
      // Feeds 1 and 2 are published to stores 0 and 1.
      if (i == 0) {
        const CKRStockAnsFun0302* hold = reinterpret_cast<const CKRStockAnsFun0302*>(rows);
        // `hold` points into the fetched array, which is deleted at the end of this account's
        // turn, so SetHold has to take what it needs before it returns.
        auto give = [&](CKRETFPosBase& p) {
          if (KrEtfAccountText(p.m_login.szAccount) == account) p.SetHold(hold, count);
        };
        CKRETFFamily::Arbitrage().ForEachOpen(give);
        CKRETFFamily::SelfHelp().ForEachOpen(give);
      } else {
        Publish(Stores(i - 1), account, rows, count, kFeedSizes[i]);  // the store takes the array
        rows = nullptr;
      }
    }
    // Frees the holdings of feed 0 and any array left by a failed fetch. After a publish the
    // pointer is null, because the snapshot owns the array.
    delete[] rows;
  }
  return fetched;
}

int KrEtfStartFeeds() {
  Feeds& f = TheFeeds();
  std::lock_guard<std::mutex> lock(f.mx);
  // Later users share the threads that already run.
  if (f.users++ > 0) return 0;
  f.stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!f.stop) {
    f.users = 0;
    return -2;
  }
  for (int i = 0; i < 3; ++i) {
    f.threads[i] = CreateThread(nullptr, 0, FeedProc, reinterpret_cast<void*>(static_cast<INT_PTR>(i)), 0, nullptr);
    if (!f.threads[i]) return -3;
  }
  return 0;
}

int KrEtfStopFeeds() {
  Feeds& f = TheFeeds();
  std::lock_guard<std::mutex> lock(f.mx);
  if (f.users == 0) return 0;
  if (--f.users > 0) return 0;
  // The event is manual reset, so one set releases all three threads; an auto-reset event would
  // wake just one.
  SetEvent(f.stop);
  for (HANDLE& h : f.threads) {
    // A slot is null when its thread could not be created. KrEtfStartFeeds then returned -3 with
    // its user still counted, so a stop is needed to end the threads that did start.
    if (!h) continue;
    WaitForSingleObject(h, 10000);
    CloseHandle(h);
    h = nullptr;
  }
  CloseHandle(f.stop);
  f.stop = nullptr;
  return 0;
}

bool KrEtfFeedsRunning() {
  Feeds& f = TheFeeds();
  std::lock_guard<std::mutex> lock(f.mx);
  return f.users > 0;
}
