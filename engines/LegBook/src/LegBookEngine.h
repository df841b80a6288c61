// LegBook's Windows part: the position object with its thread and lock, the position table with its
// files on disk, the market lookups, the account registry and the feed worker. Every outside library
// is reached through the engine kit (KR_Kit()).
//
// Locks: the feed lock guards the account registry and is held for a whole feed pass; the table lock
// guards the position table; each position's lock guards its data. Order: feed, then table, then a
// position. A position leaves the table under the table lock and is destroyed (its thread joined with a
// time-out) after the lock is released.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "KrEngineKit.h"
#include "KrEngineMarketRows.h"
#include "KrLegBook.h"
#include "KrLegBookData.h"
#include "KrQueryCancelCore.h"
#include "KrQueryHoldCore.h"

class CKR_LegLookup;

class CKR_ArbPosition {
 public:
  // A new position takes the next id; a position made by the loader keeps the id of its file.
  explicit CKR_ArbPosition(__int64 reference, bool fromFile = false);
  ~CKR_ArbPosition();  // stops its thread (bounded wait)
  CKR_ArbPosition(const CKR_ArbPosition&) = delete;
  CKR_ArbPosition& operator=(const CKR_ArbPosition&) = delete;

  KR_ArbPositionData data;  // under lock
  CRITICAL_SECTION lock;
  std::string dataDir;

  // Account, legs and configuration as the exports and the loader set them (the caller holds lock).
  int SetAccount(int side, const CKRZIVeravServerAccountInfo& account);
  int SetLegs(int side, double multiple, int n, int writeLog, const char* name, const __KR_BasketStock* legs);
  // Sends the orders of one side for opening (0) or closing (1); the answers go to notify as message.
  // 1 when a request was sent.
  int SendSideOrders(int side, int openClose, HWND notify, int message);
  // A run for the requested status (see KR_ArbPositionData::Run) after the legs' values are refreshed;
  // the caller holds lock. The answers of every request go to notify as message. 0 handled, -1 refused
  // or nothing sent.
  int SendData(HWND notify, int requested, int message);
  // Cancels given cancellable rows of a side in one request; with reSend 1 a re-send entry per code
  // holds the new type. The caller holds lock. -1 without rows, else 0.
  int CancelStockOrders(HWND notify, int side, int message, const CKRStockAnsFun0304* rows, int count,
                        const __KR_TradeType* newType, int reSend);
  int CancelOptionOrders(HWND notify, int side, int message, const CKROptionAnsFun0304* rows, int count,
                         const __KR_TradeType* newType, int reSend);
  // Cancel and re-order of a side's unfinished legs (see KR_ArbPositionData::CancelUnfinished): order
  // prices from the legs' snapshots, requests to the side account's server, answers to notify as message.
  // The caller holds lock. 0; -1 when refused; KR_ARB_UNOPENED before the position was opened (the
  // caller shows KR_ArbUnopenedText once it has let go of its locks).
  int CancelUnfinished(HWND notify, int message, int side, const __KR_Unfinish* rows, int count,
                       const __KR_TradeType* newType, int reSend);
  // The re-order row of an unfinished leg at the new type's price from the leg's snapshot. 0 built, -1 not.
  int BuildStockReOrderRow(CKRStockReqFun0200* row, const __KR_Unfinish* u, int side, const __KR_TradeType* newType);
  int BuildOptionReOrderRow(CKROptionReqFun0200* row, const __KR_Unfinish* u, int side, const __KR_TradeType* newType);
  // One chase pass over both sides' option re-send entries (see KR_ArbPositionData::ChaseOrders): limit
  // prices from the option's snapshot, rows to the side account's server. The caller holds lock. 0.
  int ChaseOrders();
  // The legs' values from market data (names, codes, prices, states, order prices, floating profit),
  // the reference legs at status 0 and the first option legs' indicators. The caller holds lock (which
  // keeps two refreshes of one position apart). lookup: the copy of the option lists shared by every
  // position of one valuation pass, or null for a copy of this call's own. 0.
  int RefreshValues(CKR_LegLookup* lookup = nullptr);
  // One fill pass of the position's thread (also a test's single step): the fill accounting under the
  // position lock, then, when the status asks for it, all positions saved (table lock, then each
  // position's lock). 0, or -1 when neither side has legs.
  int RunFillPass();
  // The side account's first shareholder row's account text, and its type.
  std::string GetSideAccountText(int side, int* type) const;
  bool ThreadRunning() const { return m_hThread != nullptr; }

  // The option order and cancel rows of each request sent whose answer rows have not come yet, by pack id
  // (the send objects record them; the caller holds lock). A request of several rows is answered in parts;
  // when the rest never comes, or the link goes first, the transport's own answer carries no rows and the
  // rows still awaited are the ones whose outcome is unknown.
  void Sent(int function, int64_t packId, const char* rows, int rowCount);
  // One answer of an option order (140200) or cancel (140201) request of this position as the window hands
  // it on (head may be null; rows none for a failure without rows or the transport's own answer): the rows
  // it answers are taken off, and rows whose outcome is unknown are named in the log of their side, to be
  // looked up in 当日委托. The caller holds lock.
  void OnOrderAnswer(int64_t packId, const __KR_AnsHead_Normal* head, const CKROptionAnsFun0200* rows, int count);
  void OnCancelAnswer(int64_t packId, const __KR_AnsHead_Normal* head, const CKROptionAnsFun0201* rows, int count);

 private:
  static DWORD WINAPI PositionThreadProc(LPVOID param);
  HANDLE m_hStop;
  HANDLE m_hThread;
  volatile LONG m_nStop;
  krhold::WaitingOrders m_waitedOrders{64};
  krquery::WaitedCancels m_waitedCancels{64};
};

// ---- accounts ---------------------------------------------------------------------------------------
KR_ArbAccount KR_ArbAccountOf(const CKRZIVeravServerAccountInfo& a);
// new[] copies of the rows, owned by the caller.
CKRZIVeravServerAccountInfo KR_ArbAccountInfoOf(const KR_ArbAccount& a);

// A zeroed request head of one row group with the date and time of one clock reading (time hhmmssmmm,
// or hhmmss with secondsOnly) and 2000000 in the class field.
__KR_ReqHead_Normal KR_ArbRequestHead(int service, int function, int rowCount, int rowSize, int message, HWND wnd,
                                      bool secondsOnly);

// Sends rowCount rows of rowSize bytes as the body of function to the account's trade server (request
// head: local date and time from one reading, the window and message for the answer). What the trade
// data layer returned (above 0 when sent); packId the request's pack id.
int KR_SendTradeRows(const KR_ArbAccount& account, HWND notify, int function, int rowCount, int rowSize,
                     int64_t& packId, int message, const char* rows);

// ---- the position table ------------------------------------------------------------------------------
struct KR_LegBookState {
  KR_LegBookState();
  ~KR_LegBookState();
  CRITICAL_SECTION table;
  CRITICAL_SECTION feed;
  std::map<__int64, CKR_ArbPosition*> positions;  // under table
  std::map<__int64, KR_ArbAccount> registry;      // under feed
  std::string dataDir;
  std::string positionDir;
  std::atomic<__int64> nextId;
  std::atomic<bool> initDone;
};
KR_LegBookState& KR_LegBook();

// Writes one position through a temp file and a rename (takes its lock to copy it). 1 when the file was
// committed, 0 otherwise (with a log line).
int KR_SaveArbFile(const std::string& directory, CKR_ArbPosition* position);
// Writes every position of the table; the caller holds the table lock. The number committed.
int KR_SaveAllArb(const std::string& directory);
// Loads every "*.data" file of the directory into the table. A file that does not read is renamed to
// "<name>.bad" with a log line; every other file still loads. The number of positions loaded.
int KR_LoadArbDirectory(const std::string& directory);
// The full path of a position's file.
std::string KR_ArbFilePath(const std::string& directory, const __KR_ArbPositionHead& head);
// Unlinks every position under the table lock and destroys them after it.
void KR_DestroyAllPositions();
// One valuation pass: the values of every position given, each under its own lock, from one copy of the
// option lists taken for the whole pass. A caller walking the table holds the table lock (table, then
// position). The number of positions valued.
int KR_RefreshValuesPass(CKR_ArbPosition* const* positions, int count);
// The pass over every position of the table (takes the table lock). The number of positions valued.
int KR_RefreshAllValues();

// ---- market lookups ------------------------------------------------------------------------------------
// The option market (10213) and stock market (10211) handles, -1 until found.
__int64 KR_OptionMarketHandle();
__int64 KR_StockMarketHandle();
void KR_LoadMarketServerHandles();
void KR_ResetMarketServerHandles();  // tests: both back to -1

// One copy of the option code list and of the basic information, indexed by option code and trading
// code, for every leg of one pass or one export call.
class CKR_LegLookup {
 public:
  // Each list is copied once, on its first lookup. The first lookups scan the copy; from the ninth on
  // (with indexed) the copy is indexed by both codes. indexed false: always a scan.
  explicit CKR_LegLookup(bool indexed = true) : indexed_(indexed) {}
  ~CKR_LegLookup();
  CKR_LegLookup(const CKR_LegLookup&) = delete;
  CKR_LegLookup& operator=(const CKR_LegLookup&) = delete;
  // Whether the option market handle is usable (then a lookup "ran", found or not).
  bool Usable();
  // The first record whose trading code equals code over 24 characters or whose option code equals it
  // over 16, or null.
  const CKRDCM_struOptionMarketCode* FindCode(const char* code);
  const KRMD_struOptionBasicInfo* FindBasic(const char* code);

 private:
  struct List {
    char* rows = nullptr;
    int count = 0;
    bool loaded = false;
    int finds = 0;  // lookups so far: the index is built from the ninth on
    bool indexBuilt = false;
    // Open-addressed slots of row numbers (-1 empty), keyed by each code's text in rows: one allocation
    // per index, however long the list.
    std::vector<int> byTrade, byOption;
  };
  const char* Find(List& list, int kind, int size, const char* code);
  bool indexed_;
  List codes_, basics_;
};

// Each copies the whole list of its kind (one lookup). 1 when the handle was usable and the arguments
// were set (found or not: out is zeroed first), else 0.
int KR_FindOptionCode(const char* code, CKRDCM_struOptionMarketCode* out);
int KR_FindOptionBasicInfo(const char* code, KRMD_struOptionBasicInfo* out);
int KR_GetStockSnapshot(const char* code, KRMD_struStockSnapshot* out, int market);
int KR_GetOptionSnapshot(const char* code, KRMD_struOptionSnapshot* out, int market, CKR_LegLookup* lookup = nullptr);
int KR_SubscribeLegQuotes(const __KR_BasketStock* legs, int count);
int KR_SubscribeLegIndicators(const __KR_BasketStock* legs, int count);
// The option order price of a trade type's price kind and float step (the snapshot's basic information
// is looked up through lookup, or a one-shot lookup when null).
int KR_OptionPriceByKind(int kind, const KRMD_struOptionSnapshot& snapshot, int stepCode,
                         CKR_LegLookup* lookup = nullptr);

// ---- account registry and feed worker -----------------------------------------------------------------
int KR_SyncTradeAccounts();
// Registers one account (nothing when its server id is known) and re-binds matching sides. 0.
int KR_RegisterTradeAccount(const CKRZIVeravServerAccountInfo& account);
// The registry follows the trade data layer: its servers that have ended (a lost link and a new login on a new
// server, a switch of site) or whose account has no login are dropped, and the layer's servers not yet known
// are registered, which re-binds the sides of every position on their accounts to the live server. Takes the
// feed lock: a caller holds no table or position lock. The number of servers dropped.
int KR_RefreshTradeAccounts();
void KR_ClearAccountRegistry();
void KR_StartFeedWorker();
// Stops the feed worker, waiting at most timeoutMs. True when it ended (or never ran).
bool KR_StopFeedWorker(DWORD timeoutMs);
bool KR_FeedWorkerRunning();
// One pass of the feed worker (it takes the feed lock): the registry refreshed, then what the worker does every
// 1500 ms.
void KR_FeedPass();

// ---- module entry ------------------------------------------------------------------------------------
// The DLL installs a function every export calls first (it runs the module's pending start, which binds
// the engine kit to the real layers); tests install none and bind the kit's fakes themselves.
void KR_LegBookSetEntry(void (*entry)());
void KR_LegBookEnter();
