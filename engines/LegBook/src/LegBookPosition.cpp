// The position object, the library state and the position files on disk.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "KrFileReplace.h"
#include "KrReqDataApi.h"
#include "LegBookEngine.h"
#include "LogSink.h"
#include "ToolBox.h"

namespace {

// Longest time the destructor waits for the position's thread, in milliseconds; running past it is
// written to the log.
const DWORD kThreadStopMs = 5000;
// Length of one step of the thread's cycle. It is the timeout of the wait on the stop event, so a
// stop request cuts the pause short.
const DWORD kPassMs = 500;
// 256 MiB is 268435456 bytes, which fits a DWORD, so ReadWholeFile can cast the size for a single
// ReadFile call without losing bits.
const long long kMaxFileBytes = 256LL * 1024 * 1024;

void ToolBoxClock(int* date, int* timeMs) {
  KRComBaseTool_GetDateMillTime(date, timeMs);
}

// The constructor of the static object installs the clock while this file's statics are
// initialised, so no explicit start-up call is needed for it.
struct ClockBinding {
  ClockBinding() { KR_ArbSetClock(ToolBoxClock); }
} g_clockBinding;

// The comparison ignores case, and n > 5 asks for at least one character before the suffix:
// "a.data" passes, ".data" alone does not.
bool EndsWithData(const char* name) {
  const size_t n = std::strlen(name);
  return n > 5 && _stricmp(name + n - 5, ".data") == 0;
}

// Gives false when the file cannot be opened, is over the size limit or is read short. An empty
// file is a success with empty bytes, so KR_ArbFileRead is the one to judge it. The loader leaves
// an unreadable file in place but renames one whose content is refused.
bool ReadWholeFile(const std::string& path, std::vector<char>& out) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart <= kMaxFileBytes;
  if (ok) {
    out.assign(static_cast<size_t>(size.QuadPart), 0);
    DWORD got = 0;
    // ReadFile can succeed with fewer bytes than asked for, so the count is compared too; an empty
    // buffer skips the read.
    ok = out.empty() || (ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) && got == out.size());
  }
  CloseHandle(h);
  return ok;
}

}  // namespace

// ---- the position -----------------------------------------------------------------------------------

CKR_ArbPosition::CKR_ArbPosition(__int64 reference, bool fromFile) : m_hStop(nullptr), m_hThread(nullptr), m_nStop(0) {
  InitializeCriticalSection(&lock);
  // A position from a file draws no number here: its id comes with the file image, and
  // KR_LoadArbDirectory then moves nextId past it.
  if (!fromFile) data.head.nId = KR_LegBook().nextId.fetch_add(1);
  data.head.nReference = reference;
  int date = 0, t = 0;
  KR_ArbNow(&date, &t);
  data.head.nCreateDate = date;
  // The clock gives milliseconds in the last three digits; the head keeps the time without them.
  data.head.nCreateTime = t / 1000;
  data.head.nStatus = KR_PRJ_NEW;
  // Manual reset: once set, the event stays signalled, so the thread sees it at its next wait even
  // if it was busy in a pass when the stop came.
  m_hStop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Created suspended so that m_hThread is stored before the thread runs. The head and the stop
  // event are set above for the same reason: the thread uses this object as soon as it is resumed.
  m_hThread = CreateThread(nullptr, 0, PositionThreadProc, this, CREATE_SUSPENDED, nullptr);
  if (m_hThread) ResumeThread(m_hThread);
}

// The stop flag and the event come first, then the wait, and only then are the handles and the
// lock given up, because the thread uses them. A running pass may need the position's lock or the
// table lock to finish, so the caller must hold neither while deleting a position.
CKR_ArbPosition::~CKR_ArbPosition() {
  InterlockedExchange(&m_nStop, 1);
  if (m_hStop) SetEvent(m_hStop);
  if (m_hThread) {
    if (WaitForSingleObject(m_hThread, kThreadStopMs) != WAIT_OBJECT_0)
      KR_AddLogInfo(0, 6, "组合持仓线程未在%lu毫秒内结束, 持仓编号:%I64d", kThreadStopMs, data.head.nId);
    CloseHandle(m_hThread);
  }
  if (m_hStop) CloseHandle(m_hStop);
  DeleteCriticalSection(&lock);
}

// The position's thread: every 500 ms a step of a ten-step cycle; while side 0 has a trade account the
// fill accounting runs at steps 0 and 7 and the chase at steps 1 to 8.
DWORD WINAPI CKR_ArbPosition::PositionThreadProc(LPVOID param) {
  CKR_ArbPosition* p = static_cast<CKR_ArbPosition*>(param);
  int counter = 0;
  while (InterlockedCompareExchange(&p->m_nStop, 0, 0) == 0) {
    // This wait is both the pace of the cycle and the way out of it: a timeout starts the next
    // step, a signal ends the thread. The first step therefore runs about 500 ms after the start.
    if (WaitForSingleObject(p->m_hStop, kPassMs) == WAIT_OBJECT_0) break;
    if (counter > 9) counter = 0;
    int serverId = 0;
    {
      CKRCriticalLock g(p->lock);
      // Only the id is copied under the lock. The lock is released before RunFillPass, which must
      // not enter the table lock while this thread holds the position's.
      serverId = p->data.side[0].account.serverId;
    }
    if (serverId > 0 && counter % 7 == 0) p->RunFillPass();
    // Steps 0 and 9 are left out. At step 7 both passes run, the fill accounting first, so the
    // chase works on the fills just counted.
    if (serverId > 0 && counter % 9 != 0) {
      CKRCriticalLock g(p->lock);
      p->ChaseOrders();
    }
    ++counter;
  }
  return 0;
}

// Works in two stages because of the lock order: saving takes the table lock and then each
// position's lock, so this position's lock is released before the table is entered. Holding both
// in the opposite order could deadlock with another thread that is saving. The result is that of
// UpdateFills, whether or not the save succeeds.
int CKR_ArbPosition::RunFillPass() {
  bool save = false;
  int r = 0;
  std::string dir;
  {
    CKRCriticalLock g(lock);
    if (data.head.nStatus != 0) RefreshValues();
    r = data.UpdateFills(&save);
    // The directory is copied while the lock is held, since the save below runs without it.
    dir = dataDir;
  }
  // Without a directory nothing is written. When there is one, every position in the table is
  // saved, not just this one.
  if (save && !dir.empty()) {
    CKRCriticalLock t(KR_LegBook().table);
    KR_SaveAllArb(dir);
  }
  return r;
}

// KR_ArbAccountOf copies the rows into containers of its own, so the arrays behind the passed
// account stay the caller's.
int CKR_ArbPosition::SetAccount(int side, const CKRZIVeravServerAccountInfo& account) {
  return data.SetAccount(side, KR_ArbAccountOf(account));
}

int CKR_ArbPosition::SetLegs(int side, double multiple, int n, int writeLog, const char* name,
                             const __KR_BasketStock* legs) {
  // The position data decides first: if it refuses the legs, nothing is subscribed, revalued or
  // named, and its code goes back to the caller.
  const int r = data.SetLegs(side, multiple, n, writeLog, name, legs);
  if (r == 0 && legs && n > 0) {
    KR_SubscribeLegQuotes(legs, n);
    KR_SubscribeLegIndicators(legs, n);
  }
  if (r == 0) {
    RefreshValues();
    char* sideName = side == 0 ? data.head.szName0 : data.head.szName1;
    const auto& stored = data.side[side].legs;
    // A side still without a name takes the name of its first stored leg, at most 60 bytes of it;
    // a name already there is kept.
    if (!sideName[0] && !stored.empty()) std::memcpy(sideName, stored[0].szName, strnlen(stored[0].szName, 60));
  }
  return r;
}

namespace {
// Links the position data, which builds the request rows, to the trade transport. It keeps a
// reference to the position and is made as a temporary for one call, so it must not be stored
// beyond that call.
class CKR_TradeRowsSend : public KR_ArbSendFun {
 public:
  CKR_TradeRowsSend(CKR_ArbPosition& owner, HWND notify, int message)
      : m_owner(owner), m_notify(notify), m_message(message) {}
  int Send(const KR_ArbAccount& account, int function, int rowCount, int rowSize, const char* rows,
           int64_t& packId) const override {
    const int r = KR_SendTradeRows(account, m_notify, function, rowCount, rowSize, packId, m_message, rows);
    // Only a positive result counts as sent. The rows are then noted under their pack id, which
    // KR_SendTradeRows has filled in by now, so that the answer can be matched to them.
    if (r > 0) m_owner.Sent(function, packId, rows, rowCount);
    return r;
  }

 private:
  CKR_ArbPosition& m_owner;
  HWND m_notify;
  int m_message;
};
}  // namespace

int CKR_ArbPosition::SendSideOrders(int side, int openClose, HWND notify, int message) {
  return data.SendSideOrders(side, openClose, CKR_TradeRowsSend(*this, notify, message));
}

int CKR_ArbPosition::SendData(HWND notify, int requested, int message) {
  // Values are refreshed before Run so that it starts from current figures. The window goes down
  // twice: inside the sender, and as a plain integer, the form that CKR_ChaseHooks::Send turns
  // back into an HWND.
  RefreshValues();
  return data.Run(requested, CKR_TradeRowsSend(*this, notify, message), reinterpret_cast<uint64_t>(notify), message);
}

int CKR_ArbPosition::CancelStockOrders(HWND notify, int side, int message, const CKRStockAnsFun0304* rows, int count,
                                       const __KR_TradeType* newType, int reSend) {
  return data.CancelStockOrders(side, rows, count, newType, reSend, CKR_TradeRowsSend(*this, notify, message),
                                reinterpret_cast<uint64_t>(notify), message);
}

int CKR_ArbPosition::CancelOptionOrders(HWND notify, int side, int message, const CKROptionAnsFun0304* rows, int count,
                                        const __KR_TradeType* newType, int reSend) {
  return data.CancelOptionOrders(side, rows, count, newType, reSend, CKR_TradeRowsSend(*this, notify, message),
                                 reinterpret_cast<uint64_t>(notify), message);
}

namespace {
// Gives the chase its prices and its sending. ChaseOrders builds a new object per call, so the
// option lists are fetched afresh for each chase and shared by the prices within it.
class CKR_ChaseHooks : public KR_ArbChaseHooks {
 public:
  explicit CKR_ChaseHooks(CKR_ArbPosition& owner) : m_owner(owner), m_data(owner.data) {}
  int Price(const char* code16, int priceKind, int stepCode) const override {
    int market = 6;  // an option leg's market unless the position names another
    // Both sides are searched to the end without stopping, so if several legs carry the same
    // option code the last one sets the market.
    for (const KR_ArbSide& s : m_data.side)
      for (const __KR_BasketStock& leg : s.legs)
        if (std::strncmp(leg.szOptionCode, code16, 16) == 0) market = leg.nMarket;
    KRMD_struOptionSnapshot snap;
    // Zeroing matters: KR_GetOptionSnapshot leaves the output untouched when no data comes and
    // returns 0 either way, so the result cannot be checked by its return value.
    std::memset(&snap, 0, sizeof snap);
    KR_GetOptionSnapshot(code16, &snap, market, &m_lookup);
    return KR_OptionPriceByKind(priceKind, snap, stepCode, &m_lookup);
  }
  int Send(const KR_ArbAccount& account, uint64_t notify, int message, int function, int rowCount, int rowSize,
           const char* rows, int64_t& packId) const override {
    // The window and message arrive with each call instead of being members, because the chase
    // runs on the position's thread and not from a window's request.
    const int r = KR_SendTradeRows(account, reinterpret_cast<HWND>(static_cast<uintptr_t>(notify)), function, rowCount,
                                   rowSize, packId, message, rows);
    if (r > 0) m_owner.Sent(function, packId, rows, rowCount);
    return r;
  }

 private:
  CKR_ArbPosition& m_owner;
  const KR_ArbPositionData& m_data;
  // Mutable because Price is const while the lookup loads its lists on first use.
  mutable CKR_LegLookup m_lookup;
};
}  // namespace

namespace {
// Order prices of re-ordered legs from their snapshots (one lookup copy per call).
class CKR_LegQuotes : public KR_ArbQuoteFun {
 public:
  // Looks the leg up by szCode, where the chase uses szOptionCode; the lookup compares a code with
  // both the trade code and the option code of each row, so either finds the contract.
  int OptionPrice(const __KR_BasketStock& leg, int priceKind, int stepCode) const override {
    char code[33] = {};
    std::memcpy(code, leg.szCode, 32);
    KRMD_struOptionSnapshot snap;
    std::memset(&snap, 0, sizeof snap);
    KR_GetOptionSnapshot(code, &snap, leg.nMarket, &m_lookup);
    return KR_OptionPriceByKind(priceKind, snap, stepCode, &m_lookup);
  }
  int StockPrice(const __KR_BasketStock& leg, int priceKind, int stepCode) const override {
    char code[33] = {};
    std::memcpy(code, leg.szCode, 32);
    KRMD_struStockSnapshot snap;
    // As with options, a failed snapshot call leaves this at zero, so the price is then computed
    // from an empty snapshot and not from stray memory.
    std::memset(&snap, 0, sizeof snap);
    KR_GetStockSnapshot(code, &snap, leg.nMarket);
    return KR_StockStepPrice(priceKind, snap, 'B', stepCode);
  }

 private:
  mutable CKR_LegLookup m_lookup;
};
}  // namespace

// Besides the sender it passes a quote source, from which orders that are placed again can take
// new prices.
int CKR_ArbPosition::CancelUnfinished(HWND notify, int message, int side, const __KR_Unfinish* rows, int count,
                                      const __KR_TradeType* newType, int reSend) {
  return data.CancelUnfinished(side, rows, count, newType, reSend, CKR_TradeRowsSend(*this, notify, message),
                               CKR_LegQuotes(), reinterpret_cast<uint64_t>(notify), message);
}

// Only fills the caller's row; no sender is passed, so nothing goes out from here.
int CKR_ArbPosition::BuildStockReOrderRow(CKRStockReqFun0200* row, const __KR_Unfinish* u, int side,
                                          const __KR_TradeType* newType) {
  return data.BuildStockReOrderRow(row, u, side, newType, CKR_LegQuotes());
}

int CKR_ArbPosition::BuildOptionReOrderRow(CKROptionReqFun0200* row, const __KR_Unfinish* u, int side,
                                           const __KR_TradeType* newType) {
  return data.BuildOptionReOrderRow(row, u, side, newType, CKR_LegQuotes());
}

// Takes no lock itself: the position's thread holds the position's lock around this call.
int CKR_ArbPosition::ChaseOrders() {
  return data.ChaseOrders(CKR_ChaseHooks(*this));
}

// Keeps the sent rows until their answer comes: 140200 rows for OnOrderAnswer, 140201 rows for
// OnCancelAnswer. Other functions are not tracked. The cast relies on the rows having the layout
// that belongs to the function number.
void CKR_ArbPosition::Sent(int function, int64_t packId, const char* rows, int rowCount) {
  if (!rows || rowCount < 1) return;
  if (function == 140200)
    m_waitedOrders.Sent(packId, reinterpret_cast<const CKROptionReqFun0200*>(rows), rowCount);
  else if (function == 140201)
    m_waitedCancels.Sent(packId, reinterpret_cast<const CKROptionReqFun0201*>(rows), rowCount);
}

namespace {
// A missing head counts as a known outcome, here and in the test below, so neither reports a
// failure without one.
bool UnknownOutcome(const __KR_AnsHead_Normal* head) {
  return head && (head->nResult == KR_ANSRESULT_PARTSLOST || head->nResult == KR_ANSRESULT_LINKLOST);
}
// A failure that carries no rows answers one row (the transport's own answer for rows of unknown outcome
// answers none).
bool FailedWithoutRows(const __KR_AnsHead_Normal* head, int count) {
  return head && head->nResult != 0 && count <= 0 && !UnknownOutcome(head);
}

// The rows whose outcome is unknown into the logs of their sides (the side is the last byte of the order
// reference each request row carries), as the trader's text names them, one line of the log each.
template <class Row, class TextOf>
void LogUnknown(KR_ArbPositionData& data, const std::vector<Row>& rows, TextOf textOf) {
  // One pass per side, so each side's rows are worded together in one text. Any reference byte
  // other than '1' counts as side 0.
  for (int s = 0; s < 2; ++s) {
    std::vector<Row> mine;
    for (const Row& r : rows)
      if ((r.szBatchNo[9] == '1' ? 1 : 0) == s) mine.push_back(r);
    if (mine.empty()) continue;
    const std::string text = textOf(mine);
    size_t at = 0;
    // Cuts the text at line feeds, drops a trailing carriage return and skips empty lines. For
    // "a\r\nb" the first cut ends at 2 and logs "a", the second starts at 3 and logs "b", and the
    // next start, 5, is past the size of 4 and ends the loop.
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) data.AddLog(s, 0, line.c_str(), "数据委托", '1');
      at = end + 1;
    }
  }
}
}  // namespace

void CKR_ArbPosition::OnOrderAnswer(int64_t packId, const __KR_AnsHead_Normal* head, const CKROptionAnsFun0200* rows,
                                    int count) {
  if (FailedWithoutRows(head, count)) {
    // A refusal without rows answers the first row still awaited: it is named in its side's log with the
    // server's reason, as a refused answer row is (nothing else tells the trader of it).
    CKROptionReqFun0200 refused;
    // If no row is awaited under this pack id there is nothing to name, and the answer is dropped
    // without a log line.
    if (!m_waitedOrders.Take(packId, std::string(), &refused)) return;
    char text[256];
    // The precisions bound how far each field is read, so a field filled to its end without a
    // terminator is not overrun.
    std::snprintf(text, sizeof text, "品种:%.16s, 委托失败:%.128s.", refused.szContractCode, head->szResult);
    data.AddLog(refused.szBatchNo[9] == '1' ? 1 : 0, 0, text, "数据委托", '1');
    return;
  }
  // The refusal flag is false because that case has returned above. A null row pointer is passed
  // as zero rows, whatever count says.
  LogUnknown(data, m_waitedOrders.Answered(packId, UnknownOutcome(head), false, rows, rows ? count : 0),
             krhold::UnknownOrdersText);
}

void CKR_ArbPosition::OnCancelAnswer(int64_t packId, const __KR_AnsHead_Normal* head, const CKROptionAnsFun0201* rows,
                                     int count) {
  // Unlike orders, a refused cancel without rows is not logged separately; the flag goes to the
  // waiting list, which settles the awaited rows.
  LogUnknown(
      data,
      m_waitedCancels.Answered(packId, UnknownOutcome(head), FailedWithoutRows(head, count), rows, rows ? count : 0),
      krquery::UnknownCancelsText);
}

__KR_ReqHead_Normal KR_ArbRequestHead(int service, int function, int rowCount, int rowSize, int message, HWND wnd,
                                      bool secondsOnly) {
  __KR_ReqHead_Normal head;
  // Fields not set below go out as zero, including the bytes from which KR_SendTradeRows later
  // reads the pack id.
  std::memset(&head, 0, sizeof head);
  head.nHeadSize = sizeof head;
  head.nServiceType = service;
  head.nFunNo = function;
  head.nItemGroups = 1;
  head.nItemCount[0] = rowCount;
  head.nItemSize[0] = rowSize;
  head.nAnsMsg = message;
  KR_SetHeadWnd(head, wnd);
  int date = 0, t = 0;
  KRComBaseTool_GetDateMillTime(&date, &t);
  head.nDate = date;
  // Market requests ask for the time without milliseconds, trade requests keep them.
  head.nTime = secondsOnly ? t / 1000 : t;
  // The request class is the same for market and trade requests; only nServiceType tells the two
  // apart.
  head.nReqClass = KR_SERVICE_TRADE;
  return head;
}

int KR_SendTradeRows(const KR_ArbAccount& account, HWND notify, int function, int rowCount, int rowSize,
                     int64_t& packId, int message, const char* rows) {
  __KR_ReqHead_Normal head = KR_ArbRequestHead(KR_SERVICE_TRADE, function, rowCount, rowSize, message, notify, false);
  const int result =
      KR_Kit().ZIVeravSendReqData(account.serverId, reinterpret_cast<char*>(&head), const_cast<char*>(rows));
  int32_t id = 0;
  // The pack id is read from the head after the send call, which gets the head by pointer. Byte 77
  // is not aligned for an int, hence the memcpy. It is copied after a failed send too, so callers
  // use it only when the result is positive.
  std::memcpy(&id, reinterpret_cast<const char*>(&head) + 77, sizeof id);
  packId = id;
  return result;
}

std::string CKR_ArbPosition::GetSideAccountText(int side, int* type) const {
  // An invalid side gives an empty text and leaves *type as it was.
  if (!KR_ArbPositionData::ValidSide(side)) return std::string();
  if (type) *type = data.side[side].account.type;
  return data.side[side].account.HolderText();
}

// ---- accounts -----------------------------------------------------------------------------------------

KR_ArbAccount KR_ArbAccountOf(const CKRZIVeravServerAccountInfo& a) {
  // A deep copy: a null pointer or a count of zero or less leaves the matching list empty, and the
  // source arrays are neither kept nor freed.
  KR_ArbAccount r;
  r.serverId = a.nServerId;
  r.type = a.nKind;
  if (a.pLoginRows && a.nLoginCount > 0)
    r.login.assign(a.pLoginRows, a.pLoginRows + static_cast<size_t>(a.nLoginCount) * KR_ARB_LOGIN_ROW);
  if (a.pHolderRows && a.nHolderCount > 0)
    r.holders.assign(a.pHolderRows, a.pHolderRows + static_cast<size_t>(a.nHolderCount) * KR_ARB_HOLDER_ROW);
  if (a.pItems && a.nItemCount > 0) r.items.assign(a.pItems, a.pItems + a.nItemCount);
  return r;
}

// The reverse of KR_ArbAccountOf. Each non-empty list is copied into an array from new[], which
// the receiver owns and must release with delete[]; empty lists keep the null pointers of the
// initialised struct.
CKRZIVeravServerAccountInfo KR_ArbAccountInfoOf(const KR_ArbAccount& a) {
  CKRZIVeravServerAccountInfo r{};
  r.nServerId = a.serverId;
  r.nKind = a.type;
  r.nLoginCount = a.LoginCount();
  if (r.nLoginCount) {
    r.pLoginRows = new char[a.login.size()];
    std::memcpy(r.pLoginRows, a.login.data(), a.login.size());
  }
  r.nHolderCount = a.HolderCount();
  if (r.nHolderCount) {
    r.pHolderRows = new char[a.holders.size()];
    std::memcpy(r.pHolderRows, a.holders.data(), a.holders.size());
  }
  r.nItemCount = static_cast<int>(a.items.size());
  if (r.nItemCount) {
    r.pItems = new int[a.items.size()];
    std::memcpy(r.pItems, a.items.data(), a.items.size() * sizeof(int));
  }
  return r;
}

// ---- the library state ---------------------------------------------------------------------------------

KR_LegBookState::KR_LegBookState() : nextId(1), initDone(false) {
  InitializeCriticalSection(&table);
  InitializeCriticalSection(&feed);
}

KR_LegBookState::~KR_LegBookState() {
  DeleteCriticalSection(&feed);
  DeleteCriticalSection(&table);
}

KR_LegBookState& KR_LegBook() {
  // Built on the first call, which the language makes safe across threads, so the locks exist
  // before anyone can enter them.
  static KR_LegBookState state;
  return state;
}

// ---- files ---------------------------------------------------------------------------------------------

std::string KR_ArbFilePath(const std::string& directory, const __KR_ArbPositionHead& head) {
  return directory + "\\" + KR_ArbFileName(head);
}

namespace {
// The latest failed write of a position file, kept for the window that keeps the positions.
struct SaveFailure {
  std::mutex mx;
  // Counts the failures from 1, so a caller that starts with 0 gets the first one.
  int seq = 0;
  std::string text;
};
SaveFailure& LastSaveFailure() {
  static SaveFailure f;
  return f;
}
}  // namespace

// The caller passes the number it last received and gets 0 when nothing newer has failed. Only the
// latest text is kept: after failures 3 and 4, a call with 2 returns 4 and the text of 4. The text
// is cut to size - 1 bytes plus a terminator.
LEGBOOK_API int KR_GetArbSaveFailure(int afterSeq, char* text, int size) {
  SaveFailure& f = LastSaveFailure();
  std::lock_guard<std::mutex> g(f.mx);
  if (f.seq <= afterSeq) return 0;
  if (text && size > 0) {
    const size_t n = std::min(f.text.size(), static_cast<size_t>(size - 1));
    std::memcpy(text, f.text.data(), n);
    text[n] = 0;
  }
  return f.seq;
}

int KR_SaveArbFile(const std::string& directory, CKR_ArbPosition* position) {
  if (!position) return 0;
  std::vector<char> bytes;
  __KR_ArbPositionHead head;
  {
    // Bytes and head are taken under one lock so that the content and the file name match. The
    // disk write follows after release, so a slow disk does not hold up the position.
    CKRCriticalLock g(position->lock);
    bytes = KR_ArbFileBytes(position->data);
    head = position->data.head;
  }
  const std::string path = KR_ArbFilePath(directory, head);
  // Replaced whole through a temporary file: a failed write leaves the position's earlier file.
  if (!KrReplaceFile(path, bytes.data(), bytes.size())) {
    // Read before anything else is called, since the logging may change the thread's last error.
    const DWORD error = GetLastError();
    KR_AddLogInfo(0, 6, "组合持仓文件无法写入:%s 错误:%lu", path.c_str(), error);
    SaveFailure& f = LastSaveFailure();
    std::lock_guard<std::mutex> g(f.mx);
    ++f.seq;
    f.text = "策略持仓文件保存失败,持仓的变化未能写入磁盘,请检查磁盘空间和写入权限:\n" + path;
    return 0;
  }
  return 1;
}

// The caller must hold the table lock, as RunFillPass does, because the map is walked here without
// taking it. One failed file does not stop the rest; the result counts the files written.
int KR_SaveAllArb(const std::string& directory) {
  int saved = 0;
  for (auto& e : KR_LegBook().positions) saved += KR_SaveArbFile(directory, e.second);
  return saved;
}

int KR_LoadArbDirectory(const std::string& directory) {
  KR_LegBookState& st = KR_LegBook();
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((directory + "\\*.data").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return 0;
  // All names are gathered before any file is handled, because the loop below renames files in the
  // same directory and would otherwise disturb the search.
  std::vector<std::string> names;
  do {
    if (fd.cFileName[0] == '.' || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (EndsWithData(fd.cFileName)) names.push_back(fd.cFileName);
  } while (FindNextFileA(find, &fd));
  FindClose(find);

  int loaded = 0;
  CKR_LegLookup lookup;  // one copy of the option lists values every loaded position
  for (const std::string& name : names) {
    const std::string path = directory + "\\" + name;
    std::vector<char> bytes;
    KR_ArbFileImage image;
    std::string why;
    if (!ReadWholeFile(path, bytes)) {
      KR_AddLogInfo(0, 6, "组合持仓文件无法读取:%s", path.c_str());
      continue;
    }
    if (KR_ArbFileRead(bytes.data(), bytes.size(), image, &why) != 0) {
      const std::string aside = path + ".bad";
      // The new name no longer ends in ".data", so the next load passes over it. An older file set
      // aside under the same name is replaced.
      MoveFileExA(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING);
      KR_AddLogInfo(0, 6, "组合持仓文件已损坏, 改名为%s: %s", aside.c_str(), why.c_str());
      continue;
    }
    CKR_ArbPosition* p = new CKR_ArbPosition(0, true);
    {
      // The position's thread is already running, so the image is applied, valued and subscribed
      // under the lock; the thread cannot act on a half-filled position.
      CKRCriticalLock g(p->lock);
      KR_ArbApplyImage(p->data, image);
      p->RefreshValues(&lookup);
      p->dataDir = directory;
      for (int s = 0; s < 2; ++s)
        if (!p->data.side[s].legs.empty()) {
          KR_SubscribeLegQuotes(p->data.side[s].legs.data(), static_cast<int>(p->data.side[s].legs.size()));
          KR_SubscribeLegIndicators(p->data.side[s].legs.data(), static_cast<int>(p->data.side[s].legs.size()));
        }
    }
    const __int64 id = p->data.head.nId;
    bool inserted = false;
    {
      CKRCriticalLock g(st.table);
      // The first file with an id wins. A later one is not entered in the table, and its file
      // stays on disk.
      if (!st.positions.count(id)) {
        st.positions[id] = p;
        inserted = true;
        __int64 next = st.nextId.load();
        // Raises nextId above the loaded id without ever lowering it. With next 5 and id 9 it
        // becomes 10; if another thread has meanwhile made it 12, the exchange fails, next is
        // reloaded as 12 and the loop ends.
        while (id >= next && !st.nextId.compare_exchange_weak(next, id + 1)) {
        }
      }
    }
    // Decided after the table lock is released: deleting a duplicate waits for its thread, which
    // may itself need that lock.
    if (inserted)
      ++loaded;
    else
      delete p;
  }
  return loaded;
}

void KR_DestroyAllPositions() {
  std::map<__int64, CKR_ArbPosition*> gone;
  {
    CKRCriticalLock g(KR_LegBook().table);
    // The swap empties the table in one step, so the positions can be deleted without the lock. A
    // thread in RunFillPass may be waiting for the table, and deleting under the lock would hold
    // up the very thread the destructor waits for.
    gone.swap(KR_LegBook().positions);
  }
  for (auto& e : gone) delete e.second;
}
