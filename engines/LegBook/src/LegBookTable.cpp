// The exports: start and end, positions, configuration, answers and maintained rows.
#include <cstring>

#include "LegBookEngine.h"
// (after the engine header, which brings winsock2.h before windows.h)
#include "KrAfx.h"
#include "LogSink.h"
#include "ToolBox.h"

namespace {

KR_LegBookState& St() {
  return KR_LegBook();
}

// Call this with the table lock held, and keep the lock while the pointer is in use: OnDelArb
// unlinks a position under that lock and deletes it afterwards. An unknown id gives null.
CKR_ArbPosition* Find(__int64 id) {
  auto it = St().positions.find(id);
  return it == St().positions.end() ? nullptr : it->second;
}

// out-array convention: the caller's array is freed, a new[] copy (null for none) handed out.
template <class T>
void HandOut(T*& out, int& count, const std::vector<T>& rows) {
  // The caller's pointer must be null or an array from an earlier hand-out, since it is freed
  // before anything else happens. An empty list therefore ends as a null pointer with count 0.
  delete[] out;
  out = nullptr;
  count = static_cast<int>(rows.size());
  if (rows.empty()) return;
  out = new T[rows.size()];
  // Rows are copied as raw bytes, so T has to be a flat record without owning members.
  std::memcpy(static_cast<void*>(out), rows.data(), rows.size() * sizeof(T));
}

bool ValidSide(int side) {
  return KR_ArbPositionData::ValidSide(side);
}

// Runs fn(position) under the table lock and the position's lock; -1 for an absent id.
template <class Fn>
int WithPosition(__int64 id, Fn fn) {
  // Both locks stay held until fn returns, table first and position second, the order the other
  // helpers here follow too. Because fn's own result is passed on, a -1 can mean an absent id or a
  // refusal by fn.
  CKRCriticalLock t(St().table);
  CKR_ArbPosition* p = Find(id);
  if (!p) return -1;
  CKRCriticalLock g(p->lock);
  return fn(*p);
}

// Typed rows of a side for OnGetArbCombData; option kinds need an option side, stock kinds another.
template <class T>
int GetRows(__int64 id, int side, T*& rows, int& count, bool option, std::vector<T> KR_ArbSide::*member) {
  if (!ValidSide(side)) return -1;
  return WithPosition(id, [&](CKR_ArbPosition& p) {
    const KR_ArbSide& s = p.data.side[side];
    // Asking a stock side for option rows, or the reverse, is refused before HandOut runs, so the
    // caller's array and count stay as they were.
    if (s.IsOption() != option) return -1;
    HandOut(rows, count, s.*member);
    return 0;
  });
}

// The first position (in id order) whose request map holds key runs fn under its lock.
template <class Fn>
void WithRequestOwner(__int64 key, Fn fn) {
  // A key without an owner is not reported: fn is simply not run. The search ends at the first
  // owner, so a key held by two positions reaches the one with the lower id.
  CKRCriticalLock t(St().table);
  for (auto& e : St().positions) {
    CKR_ArbPosition& p = *e.second;
    CKRCriticalLock g(p.lock);
    if (!p.data.requests.count(key)) continue;
    fn(p);
    return;
  }
}

// Offers rows to both sides of every position (table lock, then each position's lock).
template <class Fn>
void OfferToAll(Fn fn) {
  CKRCriticalLock t(St().table);
  for (auto& e : St().positions) {
    CKR_ArbPosition& p = *e.second;
    CKRCriticalLock g(p.lock);
    for (int s = 0; s < 2; ++s) fn(p.data, s);
  }
}

bool SameAccount(const KR_ArbSide& side, const char* account) {
  const std::string mine = side.account.LoginText();
  // Compares up to 16 characters and stops at a terminator, so logins that differ from the 17th
  // character on count as the same. A side without a login text matches no account.
  return account && !mine.empty() && std::strncmp(mine.c_str(), account, 16) == 0;
}

}  // namespace

namespace {
// Optional hook, run first by the On... exports through KR_LegBookEnter; while it is null that
// call does nothing.
void (*g_entry)() = nullptr;
}

void KR_LegBookSetEntry(void (*entry)()) {
  g_entry = entry;
}

void KR_LegBookEnter() {
  if (g_entry) g_entry();
}

// ---- start and end ---------------------------------------------------------------------------------

LEGBOOK_API int OnInitPosit(char* dataDir) {
  KR_LegBookEnter();
  KR_LegBookState& st = St();
  bool expected = false;
  // The flag lets one start through until OnExitData clears it. A second call returns 0 at once,
  // even if the first is still loading.
  if (!st.initDone.compare_exchange_strong(expected, true)) return 0;
  // Clearing comes before loading; the other way round would throw away the positions just read.
  KR_DestroyAllPositions();
  if (dataDir) st.dataDir = dataDir;
  const std::string dir = st.dataDir + "\\OPTARBDATA";
  CreateDirectoryA(dir.c_str(), nullptr);
  st.positionDir = dir;
  KR_LoadArbDirectory(dir);
  // The registry is emptied before the worker starts and the accounts are synchronised, so an
  // entry made by either would not be wiped.
  KR_ClearAccountRegistry();
  KR_StartFeedWorker();
  KR_SyncTradeAccounts();
  return 0;
}

LEGBOOK_API int OnExitData() {
  KR_LegBookEnter();
  KR_LegBookState& st = St();
  st.initDone = false;
  if (!st.positionDir.empty()) CreateDirectoryA(st.positionDir.c_str(), nullptr);
  {
    CKRCriticalLock t(st.table);
    // Saving has to come before the destruction below. The table lock ends with this block, so
    // KR_DestroyAllPositions is entered without it.
    if (!st.positionDir.empty()) KR_SaveAllArb(st.positionDir);
  }
  KR_DestroyAllPositions();
  KR_ClearAccountRegistry();
  return 0;
}

LEGBOOK_API bool KR_LegBookTestReset() {
  // The handles are reset even when the worker did not stop in time; the result tells the caller
  // which case it was.
  const bool stopped = KR_StopFeedWorker(5000);
  KR_ResetMarketServerHandles();
  return stopped;
}

// ---- positions -------------------------------------------------------------------------------------

LEGBOOK_API int OnCreateArb(__int64 reference, __KR_ArbPositionHead*& head) {
  KR_LegBookEnter();
  CKR_ArbPosition* p = new CKR_ArbPosition(reference);
  p->dataDir = St().positionDir;
  // A null head is replaced by a new one that the caller then owns; otherwise the caller's own
  // record is filled.
  if (!head) head = new __KR_ArbPositionHead();
  {
    CKRCriticalLock g(p->lock);
    *head = p->data.head;
  }
  // The position enters the table last, when its directory is set and its head copied, so other
  // threads cannot find it half prepared.
  CKRCriticalLock t(St().table);
  St().positions[p->data.head.nId] = p;
  return 0;
}

LEGBOOK_API int OnDelArb(__KR_ArbPositionHead* head) {
  KR_LegBookEnter();
  if (!head) return -1;
  // Only the id is used from the caller's head. The position is unlinked under the table lock and
  // deleted after that lock is released. Lookups here keep the table lock while they use a
  // position, so none can still have it.
  CKR_ArbPosition* gone = nullptr;
  {
    CKRCriticalLock t(St().table);
    auto it = St().positions.find(head->nId);
    if (it == St().positions.end()) return -1;
    gone = it->second;
    St().positions.erase(it);
    // The file's name comes from the stored head: the caller's copy may be stale.
    std::string dir;
    __KR_ArbPositionHead stored;
    {
      CKRCriticalLock g(gone->lock);
      stored = gone->data.head;
      // A position without a directory of its own falls back to the module's; if both are empty,
      // no file is deleted.
      dir = gone->dataDir.empty() ? St().positionDir : gone->dataDir;
    }
    if (!dir.empty()) DeleteFileA(KR_ArbFilePath(dir, stored).c_str());
  }
  delete gone;
  return 0;
}

LEGBOOK_API int OnGetArbPosit(__KR_ArbPositionHead*& heads, int& count) {
  KR_LegBookEnter();
  delete[] heads;
  heads = nullptr;
  count = 0;
  CKRCriticalLock t(St().table);
  // Two more zeroed heads than positions are allocated, so the array is non-null even for an empty
  // table: 3 positions give 5 heads and count 3.
  heads = new __KR_ArbPositionHead[St().positions.size() + 2]();
  for (auto& e : St().positions) {
    CKRCriticalLock g(e.second->lock);
    heads[count++] = e.second->data.head;
  }
  return 0;
}

LEGBOOK_API int OnGetArbPosit(__int64 id, __KR_ArbPositionHead& head) {
  KR_LegBookEnter();
  // The lookup's result is dropped: an unknown id also returns 0 and leaves head untouched.
  WithPosition(id, [&](CKR_ArbPosition& p) {
    head = p.data.head;
    return 0;
  });
  return 0;
}

LEGBOOK_API int OnGetArbTrade(__int64 id, CKRZIVeravServerAccountInfo* const accounts) {
  KR_LegBookEnter();
  if (!accounts) return -1;
  return WithPosition(id, [&](CKR_ArbPosition& p) {
    // accounts must have room for two records, one per side.
    for (int s = 0; s < 2; ++s) accounts[s] = KR_ArbAccountInfoOf(p.data.side[s].account);
    return 0;
  });
}

LEGBOOK_API int OnGetTradeType(__int64 id, OPENCLOSEFALG which, __KR_TradeType* const types) {
  KR_LegBookEnter();
  if (!types) return -1;
  return WithPosition(id, [&](CKR_ArbPosition& p) {
    // Anything but KR_OPENCLOSE_OPEN selects the closing types.
    for (int s = 0; s < 2; ++s) types[s] = which == KR_OPENCLOSE_OPEN ? p.data.side[s].open : p.data.side[s].close;
    return 0;
  });
}

LEGBOOK_API int OnGetArbComb(__int64 id, COMBPOS side, __KR_BasketStock*& legs, int& count) {
  KR_LegBookEnter();
  // count is zeroed before the checks while legs is left alone on a refusal, so callers have to go
  // by count.
  count = 0;
  if (!ValidSide(side)) return -1;
  return WithPosition(id, [&](CKR_ArbPosition& p) {
    HandOut(legs, count, p.data.side[side].legs);
    return 0;
  });
}

LEGBOOK_API int OnGetArbUnfinishComb(__int64 id, COMBPOS side, __KR_Unfinish*& rows, int& count) {
  KR_LegBookEnter();
  if (!ValidSide(side)) return -1;
  return WithPosition(id, [&](CKR_ArbPosition& p) {
    const int st = p.data.head.nStatus;
    // For an opened or closed position rows and count are left as passed in.
    if (st == KR_PRJ_OPENED || st == KR_PRJ_CLOSED) return 0;
    HandOut(rows, count, p.data.ListUnfinished(side));
    return 0;
  });
}

LEGBOOK_API int OnGetArbCombData(__int64 id, COMBPOS side, CKRStockAnsFun0303*& rows, int& count) {
  KR_LegBookEnter();
  return GetRows(id, side, rows, count, false, &KR_ArbSide::stockOrders);
}
// The unnamed tag takes no part in the work; it picks this overload, whose other parameters look
// like those of the 0303 one.
LEGBOOK_API int OnGetArbCombData(__int64 id, COMBPOS side, CKRStockAnsFun0304*& rows, int& count, KR_ARBCANCELLABLE) {
  KR_LegBookEnter();
  return GetRows(id, side, rows, count, false, &KR_ArbSide::stockCancellables);
}
LEGBOOK_API int OnGetArbCombData(__int64 id, COMBPOS side, CKRStockAnsFun0306*& rows, int& count) {
  KR_LegBookEnter();
  return GetRows(id, side, rows, count, false, &KR_ArbSide::stockFills);
}
LEGBOOK_API int OnGetArbCombData(__int64 id, COMBPOS side, CKROptionAnsFun0303*& rows, int& count) {
  KR_LegBookEnter();
  return GetRows(id, side, rows, count, true, &KR_ArbSide::optOrders);
}
LEGBOOK_API int OnGetArbCombData(__int64 id, COMBPOS side, CKROptionAnsFun0304*& rows, int& count, KR_ARBCANCELLABLE) {
  KR_LegBookEnter();
  return GetRows(id, side, rows, count, true, &KR_ArbSide::optCancellables);
}
LEGBOOK_API int OnGetArbCombData(__int64 id, COMBPOS side, CKROptionAnsFun0306*& rows, int& count) {
  KR_LegBookEnter();
  return GetRows(id, side, rows, count, true, &KR_ArbSide::optFills);
}
LEGBOOK_API int OnGetArbCombData(__int64 id, COMBPOS side, __KR_TradeInfo_Log*& rows, int& count) {
  KR_LegBookEnter();
  if (!ValidSide(side)) return -1;
  return WithPosition(id, [&](CKR_ArbPosition& p) {
    HandOut(rows, count, p.data.VisibleLogs(side));
    return 0;
  });
}

// ---- configuration ---------------------------------------------------------------------------------

LEGBOOK_API int OnSetAccInfo(void* account) {
  KR_LegBookEnter();
  if (!account) return -1;
  KR_RegisterTradeAccount(*static_cast<CKRZIVeravServerAccountInfo*>(account));
  return 0;
}

LEGBOOK_API int OnSetTradeAcc(__int64 id, COMBPOS side, void* account) {
  KR_LegBookEnter();
  KR_SyncTradeAccounts();
  if (!account || !ValidSide(side)) return -1;
  const CKRZIVeravServerAccountInfo& a = *static_cast<CKRZIVeravServerAccountInfo*>(account);
  bool known = false;
  {
    // The feed lock is taken for the registry lookup and released before WithPosition takes the
    // table lock, so the two are not held together here.
    CKRCriticalLock f(St().feed);
    known = St().registry.count(static_cast<__int64>(a.nServerId)) != 0;
  }
  return WithPosition(id, [&](CKR_ArbPosition& p) {
    // An unregistered account, or a position with a status above 0, is skipped silently; the call
    // still returns 0.
    if (known && p.data.head.nStatus <= 0) p.SetAccount(side, a);
    return 0;
  });
}

LEGBOOK_API int OnSetTradeType(__int64 id, COMBPOS side, OPENCLOSEFALG which, __KR_TradeType* type) {
  KR_LegBookEnter();
  if (!type) return -1;
  return WithPosition(id, [&](CKR_ArbPosition& p) {
    p.data.SetTradeType(which, side, *type);
    return 0;
  });
}

LEGBOOK_API int OnSetTradeComb(__int64 id, COMBPOS side, double multiple, char* const name, __KR_BasketStock* legs,
                               int count) {
  KR_LegBookEnter();
  return WithPosition(id, [&](CKR_ArbPosition& p) {
    p.SetLegs(side, multiple, count, 1, name, legs);
    return 0;
  });
}

// ---- runs and cancels -----------------------------------------------------------------------------------

LEGBOOK_API int OnSendData(__int64 id, HWND wnd, PRJSTATUS status, int message) {
  KR_LegBookEnter();
  KR_RefreshTradeAccounts();  // the sides on the live servers before anything is sent
  CKRCriticalLock t(St().table);
  CKR_ArbPosition* p = Find(id);
  if (!p) return -1;
  // p stays valid through the send because the table lock is still held.
  CKRCriticalLock g(p->lock);
  return p->SendData(wnd, status, message);
}

LEGBOOK_API int OnCancelData(__int64 id, COMBPOS side, HWND wnd, int message, CKRStockAnsFun0304* rows, int count) {
  KR_LegBookEnter();
  KR_RefreshTradeAccounts();
  // The closing nullptr and 0 mean a plain cancel without a new trade type.
  return WithPosition(
      id, [&](CKR_ArbPosition& p) { return p.CancelStockOrders(wnd, side, message, rows, count, nullptr, 0); });
}

LEGBOOK_API int OnCancelData(__int64 id, COMBPOS side, HWND wnd, int message, CKROptionAnsFun0304* rows, int count) {
  KR_LegBookEnter();
  KR_RefreshTradeAccounts();
  return WithPosition(
      id, [&](CKR_ArbPosition& p) { return p.CancelOptionOrders(wnd, side, message, rows, count, nullptr, 0); });
}

LEGBOOK_API int OnReSendData(__int64 id, COMBPOS side, HWND wnd, int message, __KR_TradeType type,
                             CKRStockAnsFun0304* rows, int count) {
  KR_LegBookEnter();
  KR_RefreshTradeAccounts();
  // The new type for the re-order is passed by the address of a parameter, which is valid for the
  // length of this call.
  return WithPosition(
      id, [&](CKR_ArbPosition& p) { return p.CancelStockOrders(wnd, side, message, rows, count, &type, 1); });
}

LEGBOOK_API int OnReSendData(__int64 id, COMBPOS side, HWND wnd, int message, __KR_TradeType type,
                             CKROptionAnsFun0304* rows, int count) {
  KR_LegBookEnter();
  KR_RefreshTradeAccounts();
  return WithPosition(
      id, [&](CKR_ArbPosition& p) { return p.CancelOptionOrders(wnd, side, message, rows, count, &type, 1); });
}

namespace {
// The cancel and re-order of unfinished legs under the table lock and the position's; the box of a
// position not yet opened is shown on the caller's thread once both locks are let go, so no position
// thread or feed pass waits on the user.
int CancelUnfinishedOf(__int64 id, COMBPOS side, HWND wnd, int message, __KR_Unfinish* rows, int count,
                       const __KR_TradeType* type, int reSend) {
  KR_RefreshTradeAccounts();
  const int r = WithPosition(
      id, [&](CKR_ArbPosition& p) { return p.CancelUnfinished(wnd, message, side, rows, count, type, reSend); });
  // KR_ARB_UNOPENED stays inside the module: after the message box the caller sees -1.
  if (r != KR_ARB_UNOPENED) return r;
  AfxMessageBox(KR_ArbUnopenedText(reSend), MB_OK);
  return -1;
}
}  // namespace

LEGBOOK_API int OnCancelData(__int64 id, COMBPOS side, HWND wnd, int message, __KR_Unfinish* rows, int count) {
  KR_LegBookEnter();
  return CancelUnfinishedOf(id, side, wnd, message, rows, count, nullptr, 0);
}

LEGBOOK_API int OnReSendData(__int64 id, COMBPOS side, HWND wnd, int message, __KR_TradeType type, __KR_Unfinish* rows,
                             int count) {
  KR_LegBookEnter();
  return CancelUnfinishedOf(id, side, wnd, message, rows, count, &type, 1);
}

// ---- answers of the positions' own requests ----------------------------------------------------------

// An answer without rows (a failure, or the transport's own answer for rows whose outcome is unknown) is
// taken when its head comes with it: it answers rows the position still awaits.
LEGBOOK_API int OnSetTradeCombData(__int64 key, __KR_AnsHead_Normal* head, CKROptionAnsFun0200* rows, int count) {
  KR_LegBookEnter();
  const bool rowless = !rows || count < 1;
  if (rowless && !head) return -1;
  WithRequestOwner(key, [&](CKR_ArbPosition& p) {
    // OnOrderAnswer sees the answer in both cases, with null and 0 for a rowless one. The option
    // bookkeeping after it needs rows and at least one option side.
    p.OnOrderAnswer(key, head, rowless ? nullptr : rows, rowless ? 0 : count);
    if (rowless || (!p.data.side[0].IsOption() && !p.data.side[1].IsOption())) return;
    // err is zeroed, so text copied at the field's full width stays terminated as long as that
    // field holds at most 128 bytes. Without a head the result counts as -1.
    char err[129] = {};
    int result = -1;
    if (head) {
      std::memcpy(err, head->szResult, sizeof head->szResult);
      result = head->nResult;
    }
    p.data.OnOptionOrderAnswers(rows, err, result, count);
  });
  // A rowless answer returns -1 although it has been passed on above.
  return rowless ? -1 : 0;
}

LEGBOOK_API int OnSetTradeCombData(__int64 key, __KR_AnsHead_Normal* head, CKROptionAnsFun0201* rows, int count) {
  KR_LegBookEnter();
  const bool rowless = !rows || count < 1;
  if (rowless && !head) return -1;
  WithRequestOwner(
      key, [&](CKR_ArbPosition& p) { p.OnCancelAnswer(key, head, rowless ? nullptr : rows, rowless ? 0 : count); });
  return rowless ? -1 : 0;
}

LEGBOOK_API int OnSetTradeCombData(__int64 key, CKRStockAnsFun0201* rows, int count) {
  KR_LegBookEnter();
  if (!rows || count < 1) return -1;
  WithRequestOwner(key, [&](CKR_ArbPosition& p) {
    // A position whose two sides both trade options has no use for stock answers.
    if (p.data.side[0].IsOption() && p.data.side[1].IsOption()) return;
    p.data.OnStockCancelAnswers(rows, count);
  });
  return 0;
}

// A stock order's answer is kept nowhere, on purpose: a stock leg is followed through the maintained stock
// rows (orders 0303, fills 0306, cancellable orders 0304, merged below by account, code and side), which
// carry everything the positions read of it, so the order answer adds nothing a position would keep.
LEGBOOK_API int OnSetTradeCombData(__int64, CKRStockAnsFun0200* rows, int count) {
  KR_LegBookEnter();
  if (!rows || count < 1) return -1;
  return 0;
}

// ---- maintained rows ---------------------------------------------------------------------------------

LEGBOOK_API int OnSetTradeCombData(CKROptionAnsFun0303* rows, int count) {
  KR_LegBookEnter();
  if (!rows || count < 1) return -1;
  // The closing 1 marks rows arriving at run time, which must match an answer the position kept;
  // rows read from a file pass 0 and need none.
  OfferToAll([&](KR_ArbPositionData& d, int s) { d.MergeOptionOrders(s, rows, count, 1); });
  return 0;
}

LEGBOOK_API int OnSetTradeCombData(CKROptionAnsFun0306* rows, int count) {
  KR_LegBookEnter();
  if (!rows || count < 1) return -1;
  OfferToAll([&](KR_ArbPositionData& d, int s) { d.MergeOptionFills(s, rows, count, 1); });
  return 0;
}

LEGBOOK_API int OnSetTradeCombData(CKROptionAnsFun0304* rows, int count, char* account) {
  KR_LegBookEnter();
  // rows and count are passed on unchecked: an empty list for an account is what empties its kept
  // cancellable rows.
  if (!account) return 0;
  OfferToAll([&](KR_ArbPositionData& d, int s) {
    if (d.side[s].IsOption() && SameAccount(d.side[s], account)) d.MergeOptionCancellables(s, rows, count);
  });
  return 0;
}

LEGBOOK_API int OnSetTradeCombData(CKRStockAnsFun0303* rows, int count) {
  KR_LegBookEnter();
  if (!rows || count < 1) return -1;
  {
    CKRCriticalLock t(St().table);
    // With no positions the answer is -1. The lock is released before OfferToAll takes it again,
    // so the table may change in between.
    if (St().positions.empty()) return -1;
  }
  OfferToAll([&](KR_ArbPositionData& d, int s) { d.MergeStockOrders(s, rows, count, 1); });
  return 0;
}

LEGBOOK_API int OnSetTradeCombData(CKRStockAnsFun0306* rows, int count) {
  KR_LegBookEnter();
  if (!rows || count < 1) return -1;
  OfferToAll([&](KR_ArbPositionData& d, int s) { d.MergeStockFills(s, rows, count, 1); });
  return 0;
}

LEGBOOK_API int OnSetTradeCombData(CKRStockAnsFun0304* rows, int count, char* account) {
  KR_LegBookEnter();
  if (!account) return 0;
  OfferToAll([&](KR_ArbPositionData& d, int s) {
    if (!d.side[s].IsOption() && SameAccount(d.side[s], account)) d.MergeStockCancellables(s, rows, count);
  });
  return 0;
}
