// The ETF arbitrage positions: the position object CKRETFPosBase with its rows, locks, setters and
// operation log; the two position classes of the arbitrage family (CKRETFPosManage) and the self-help
// family (CKRETFSP1Manage) with their stage rules; the position worker; the library-wide parts (position
// ids, batch references, the login account store, the three feed threads and the stores they fill);
// and the two families with their registries and files (CKRETFFamily), which the exports call.
//
// Lock order: a family's registry lock, then the position's locks in the order 8 before 9; 9 or 7
// before 6; 6 before 11. The login store lock and the store locks are always taken alone.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EtfPositionFile.h"
#include "EtfRowSearch.h"
#include "KrEtfRecords.h"

class CKRETFFamily;

enum {
  KR_ETFLOCK_BASKET = 0,
  KR_ETFLOCK_HOLD,
  KR_ETFLOCK_ENTRUST,
  KR_ETFLOCK_REVOC,
  KR_ETFLOCK_BUSINESS,
  KR_ETFLOCK_UNFINISH,
  KR_ETFLOCK_TRADELOG,
  KR_ETFLOCK_SENT,
  KR_ETFLOCK_SENTPACK,
  KR_ETFLOCK_PLAN,
  KR_ETFLOCK_TRADESUM,
  KR_ETFLOCK_LOGQUEUE,
  KR_ETFLOCK_FILE,
  KR_ETFLOCK_INFO,  // the worker's steps (its writes of m_info) and the copies of m_info handed out
  KR_ETFLOCK_COUNT
};

enum { KR_ETF_MAX_POSITIONS = 30, KR_ETF_STEP_WAIT_MS = 30 };

// A plan record with the pieces it owns.
struct KrEtfPlan {
  __KR_ETFStockPlan rec{};
  std::vector<__KR_ETFPlanPiece> pieces;
};

// An immutable set of rows of one shared store: replaced whole, read by sharing.
struct KrEtfRowsSnap {
  int64_t version = 0;
  int recSize = 0;
  int count = 0;
  std::unique_ptr<char[]> rows;  // count x recSize bytes; the feed's own array, taken over
};
typedef std::shared_ptr<const KrEtfRowsSnap> KrEtfRowsPtr;

// The current local date (yyyymmdd) and time (hhmmssmmm), as ToolBox gives them.
void KrEtfNow(int& date, int& time);
// printf into a string (texts of the operation log; at most 511 characters).
std::string KrEtfFormat(const char* fmt, ...);

class CKRETFPosBase {
 public:
  explicit CKRETFPosBase(int isNew);
  virtual ~CKRETFPosBase();
  CKRETFPosBase(const CKRETFPosBase&) = delete;
  CKRETFPosBase& operator=(const CKRETFPosBase&) = delete;

  // ---- the stage rules (overridden by the two position classes)
  virtual int GetStage();
  virtual int SetStage(int step);
  virtual bool CanOrderBasket(int side);
  virtual bool CanOrderEtf(int side);
  virtual bool CanExchange(int direction);
  virtual bool IsBasketFixed();
  virtual bool IsSellFromUnits();
  virtual bool IsSelfTradeStep();
  virtual bool IsLegDone();
  virtual int UndoExchange();
  virtual int GetTradeSides(int& basketBuy, int& basketSell, int& etfBuy, int& etfSell);
  virtual int GetCaption(std::string& text);
  // code: a text allocated with new[]; freed here when it cannot be posted.
  virtual int PostNotify(INT_PTR code);
  virtual int RunCycle();

  // ---- file names
  int MakeFileNames(const char* folder, const char* extension);

  // ---- copy-outs. R: the caller's array is reused when it holds the rows; A: always replaced.
  int GetBasketInfo(__KR_ETFBasketStock*& rows, int& count);
  int GetHold(CKRStockAnsFun0302*& rows, int& count);
  int GetEntrust(CKRStockAnsFun0303*& rows, int& count);
  int GetRevocEntrust(CKRStockAnsFun0304*& rows, int& count);
  int GetBusiness(CKRStockAnsFun0306*& rows, int& count);
  int GetUnfinish(__KR_ETFUnfinish*& rows, int& count);
  int GetTradeLog(__KR_ETFTradeLog*& rows, int& count, int newestFirst);
  int GetTradeSum(__KR_ETFTradeSum*& rows, int& count);
  int CopySentEntrust(__KR_ETFSentEntrust*& rows, int& count);
  int CopyPlans(KrEtfPlan*& rows, int& count);
  int BusinessCount();
  int TradeLogCount();

  // ---- settings
  int LogCreate(int kind);
  int SetUnit(int units);
  int SetUseStoreFlag(int flag);
  int SetUpDownFlag(int flag);
  int SetETFTradeType(const __KR_ETFTradeType* setting);
  int SetAccount(int tradeHandle, const char* block, const char* holders, int count);
  // The trade server the position's orders and cancels go to: its account's (KrEtfHoldTradeServer), kept in
  // m_login; 0 when none.
  int TradeServer();
  int SetETFInfo(const char* etfRecord, const char* basketRows, const char* name);
  int SetUnTradeFlag(int row, int flag);
  int SetUnTradeFlags(const __KR_ETFBasketStock* rows, int count);
  int SetHold(const CKRStockAnsFun0302* rows, int count);
  // Worker steps: the position's own order, cancellable and fill rows, recognised by its sent-order
  // records among the shared stores' rows (the order rows from the host's store, the others from the
  // position's account's stores). Nothing while frozen or while neither the store nor the sent orders
  // changed.
  int RefreshEntrust();
  int RefreshRevocEntrust();
  int RefreshBusiness();
  // Worker step in stages 1, 2, 5 and 6: the plan records' filled and remaining quantities from the
  // position's fills, the progress by value and the unfinished rows. -1 without a quote server.
  int UpdateProgress();
  // The unfinished rows: one per plan record not yet filled, in plan order.
  int SetUnfinish(const KrEtfPlan* plans, int count);
  // Worker step while the trade-summary flag is set: both sides valued from the fills and the current
  // prices, per ETF share, and the profit. last 1: the final pass (clears the flag). -1 without a quote
  // server.
  int UpdateTradeSum(int last);
  // Worker step: a finished last leg completes the position; ten minutes after completion, or on a later
  // day, its rows freeze.
  int CheckFinished();

  // ---- trading legs. kind 0 premium, 1 discount. -1 the stage refused the leg, -2 no quote server,
  // -3 no trade server handle, -4 (basket) no basket rows; else 0, also when nothing was ordered or the
  // send was refused (the trade log tells which).
  int SendBasketEntrust(HWND notifyWnd, int answerMsg, int kind);
  int SendETFEntrust(HWND notifyWnd, int answerMsg, int kind);
  // The creation (kind 0) or redemption (1) of the position's units; results as above.
  int SendExchangeEntrust(HWND notifyWnd, int answerMsg, int kind);
  // Cancels the orders of the given cancellable rows (mode 0) or cancels them to resend the rest with
  // `resend` (mode 1, which needs it). dropPlans 1 leaves the position without plan records. -1 without
  // rows (or a resend setting in mode 1), else 0.
  int CancelEntrust(HWND notifyWnd, int answerMsg, const __KR_ETFTradeType* resend, const CKRStockAnsFun0304* rows,
                    int count, int mode, int dropPlans);
  // The same for unfinished rows: the position's own cancellable orders of each code.
  int CancelUnfinishEntrust(HWND notifyWnd, int answerMsg, const __KR_ETFTradeType* resend,
                            const __KR_ETFUnfinish* rows, int count, int mode);
  // 1 when this position sent the request of packId (kind, ETF code and creation code copied out), else 0.
  int FindSentPack(int64_t packId, int* kind, char* code1, char* code2);

  // ---- answers (the family's answer thread) and the worker steps that follow them
  int OnEntrustAns(const CKRStockAnsFun0200* rows, int count, int withLog);
  int OnPlanEntrustAns(int64_t packId, const CKRStockAnsFun0200* rows, int count);
  int OnCancelAns(int64_t packId, const CKRStockAnsFun0201* rows, int count);
  int SettlePieces();
  int ExpireCancels();
  int CheckExchangeDone();
  int ReEntrust();

  // ---- operation log
  int AddLogRow(__KR_ETFTradeLog* rows, int& count, int capacity, int type, const char* category, const char* text,
                char result);
  int AddLog(int type, const char* category, const char* text, char result);
  int AddLogRows(__KR_ETFTradeLog* rows, int count);  // takes the new[] array
  int FlushLog();
  int DiscardLog();

  // ---- quotes: asks the quote server to keep the snapshots of the basket and the ETF (one request
  // under the position's tag). -1 without a quote server, -2 without basket rows, else 0.
  int SubscribeQuotes();
  // Revalues the basket and the ETF from the maintained snapshots and the holdings: the rows' quotes,
  // holdings and order figures and the trade estimate. forOrder 1 (before a basket order) also freezes
  // the rows' order figures; later passes leave them. Nothing without a quote server or once complete.
  int RecalcBasket(int forOrder);
  // The quantity, price and quote state of one order of a single code (code, market, direction 1 buy /
  // 2 sell and wanted quantity of the request row), with the code's available and creation-usable
  // holdings. -1 without a setting or a result, -2 (result untouched) without a quote server or a
  // snapshot answer, else 0.
  struct OrderFigures {
    int64_t quantity;
    int64_t price;
    int quoteState;
    int64_t available;
    int64_t creatable;
  };
  int CalcEtfOrder(const __KR_ETFTradeType* setting, const CKRStockReqFun0200& request, OrderFigures* result);

  // ---- file
  int SavePosition();  // temp file, then rename over the position file; 0, or -1 when nothing was saved
  void TakeImage(const KrEtfPositionImage& image);  // a position read from its file

  // ---- worker
  int StartPositionThread();
  int StopPositionThread();

  // Data (the exports and the family reach them under the locks named in the header comment).
  __KR_ETFPosInfo m_info{};
  __KR_ETFPosTradeInfo m_tradeInfo{};
  char m_szDataPath[260] = {};
  char m_szLogPath[260] = {};
  __KR_ETFLoginAcc m_login{};
  __KR_ETFTradeType m_tradeType{};
  int m_nFrozen = 0;
  double m_dCashDiffUnit = 0;
  double m_dMustCashUnit = 0;
  std::vector<__KR_ETFBasketStock> m_basket;
  int m_nCrossMarket = 0;
  std::vector<CKRStockAnsFun0302> m_hold;
  std::vector<CKRStockAnsFun0303> m_entrust;
  int m_nEntrustSeen = 0, m_nEntrustSent = 0;
  int64_t m_llEntrustStamp = 0;
  std::vector<CKRStockAnsFun0304> m_revoc;
  int m_nRevocSent = 0;
  int64_t m_llRevocStamp = 0;
  std::vector<CKRStockAnsFun0306> m_business;
  int m_nBusinessSeen = 0, m_nBusinessSent = 0, m_nBusinessPastEnd = 0;
  int64_t m_llBusinessStamp = 0;
  std::vector<__KR_ETFUnfinish> m_unfinish;
  std::vector<__KR_ETFTradeLog> m_tradeLog;
  std::vector<__KR_ETFSentEntrust> m_sent;
  int m_nSavedSent = 0;
  std::map<int64_t, __KR_ETFSentPack> m_sentPacks;
  std::vector<KrEtfPlan> m_plans;
  __KR_ETFExchange m_exchange{};
  int m_nSumFlag = 0;
  std::vector<__KR_ETFTradeSum> m_tradeSum;
  HANDLE m_hLogFile = INVALID_HANDLE_VALUE;
  std::deque<std::pair<__KR_ETFTradeLog*, int>> m_logQueue;
  CRITICAL_SECTION m_locks[KR_ETFLOCK_COUNT];
  int m_nOrderFrozen = 0;
  unsigned char m_quoteTag = 0;
  HANDLE m_hThread = nullptr;
  HANDLE m_hStepEvent = nullptr;
  volatile LONG m_nStop = 0;
  DWORD m_dwStepWait = KR_ETF_STEP_WAIT_MS;
  CKRETFFamily* m_pFamily = nullptr;
  std::atomic<long> m_nCycles{0};  // cycles completed by the worker
  std::atomic<long> m_nSteps{0};   // steps completed by the worker

  int StepWait();  // the pause after a step; ends at once while the position is stopping
  // A step of the cycle holds the info lock from StepBegin to StepEnd: the step's writes of m_info are
  // never seen half done by CopyInfo, which copies m_info between steps.
  void StepBegin() { EnterCriticalSection(&m_locks[KR_ETFLOCK_INFO]); }
  void StepEnd() { LeaveCriticalSection(&m_locks[KR_ETFLOCK_INFO]); }
  void CopyInfo(__KR_ETFPosInfo& out);

 protected:
  CRITICAL_SECTION& Lock(int which) { return m_locks[which]; }
  // The 60-byte code rows of the basket (in basket order) and then of the ETF.
  std::vector<char> QuoteCodes();
  // The summary rows' market prices from their snapshots (the caller holds the summary lock).
  void PriceTradeSum(int server);
  int SendLeg(int etf, HWND notifyWnd, int answerMsg, int kind);
  // The shareholder row of a market in the login block (`hint` tried first); null when none.
  const CKRStockAnsFun0300* HolderOf(int market, const CKRStockAnsFun0300*& hint) const;
  void FillAccount(CKRStockReqFun0200& row, const CKRStockAnsFun0300* holder) const;
  // The end of both cancel calls: sends the prepared cancel rows and registers them, stamping the named
  // records with the pack id, or returns the named records to work when the send is refused. `rows`: the
  // call's log rows, handed over on success.
  void FinishCancels(HWND notifyWnd, int answerMsg, const char* op, const char* ref,
                     const std::vector<CKRStockReqFun0201>& cancels, const std::vector<std::string>& codes,
                     std::vector<__KR_ETFTradeLog>& rows);
  // Whether both the market and the trade server are there to order through: 0, or -2 (no market server)
  // and -3 (no trade server), logged under `cat`.
  int CheckOrderServers(const char* cat);
  // Registers a sent request (the caller holds the sent-request lock).
  void RegisterPack(int64_t packId, const char* batchRef, int kind, const char* etfCode, const char* exCode);

 private:
  static DWORD WINAPI WorkerProc(void* self);
};

// The stage rules each position family gives its own way (declared once here, defined per family).
#define KR_ETF_STAGE_RULES                                                                \
  int GetStage() override;                                                                \
  int SetStage(int step) override;                                                        \
  bool CanOrderBasket(int side) override;                                                 \
  bool CanOrderEtf(int side) override;                                                    \
  bool CanExchange(int direction) override;                                               \
  bool IsBasketFixed() override;                                                          \
  bool IsSellFromUnits() override;                                                        \
  bool IsSelfTradeStep() override;                                                        \
  bool IsLegDone() override;                                                              \
  int UndoExchange() override;                                                            \
  int GetTradeSides(int& basketBuy, int& basketSell, int& etfBuy, int& etfSell) override; \
  int GetCaption(std::string& text) override;                                             \
  int PostNotify(INT_PTR code) override;                                                  \
  int RunCycle() override;

// Arbitrage positions: stages 0..7.
class CKRETFPosManage : public CKRETFPosBase {
 public:
  explicit CKRETFPosManage(int isNew) : CKRETFPosBase(isNew) {}
  KR_ETF_STAGE_RULES
};

// Self-help positions: 8 idle, 9..14 the steps, 15..21 complete.
class CKRETFSP1Manage : public CKRETFPosBase {
 public:
  explicit CKRETFSP1Manage(int isNew) : CKRETFPosBase(isNew) {}
  KR_ETF_STAGE_RULES
};

// ---- library-wide parts -----------------------------------------------------------------------------

// Position ids: one counter for both families, starting at 1.
int64_t KrEtfTakeId();
// Loading: the counter becomes id + 1 when id is not below it. With `taken`, the loaded id is in use
// and the counter's value is handed out instead (the counter then grows).
int64_t KrEtfLoadedId(int64_t id, bool taken);
void KrEtfResetIds(int64_t next = 1);  // tests

// The 24-byte batch reference of a request of that kind, from the local clock and the batch counter.
int MakeBatchReference(char* buffer, char kind);
void KrEtfResetBatchCounter();  // tests: back to its starting value 1
// Sends a trade request through the trade data layer (a 101-byte head over the rows); the pack id the
// send wrote into the head goes to packId. -1 when the send failed, else 0.
int SendTradeRequest(int handle, UINT message, int function, int count, int rowSize, HWND window, const char* rows,
                     int64_t& packId);

// The login account store: one entry per account text (byte 24 of the 220-byte block).
int AddLoginAccount(const char* block, int tradeHandle, const char* holders, int count);
int FindLoginAccount(const char* block, __KR_ETFLoginAcc& out);
// The trade server an account (its 220-byte block) is logged in on: the held one while the trade data layer
// knows it; once it ended (a lost link and a new login on a new server) the server of the layer's list whose
// login row is that account's. 0 when none.
int KrEtfHoldTradeServer(int held, const char* block);
void KrEtfClearLoginAccounts();  // tests
std::string KrEtfAccountText(const char* block);

// The shared stores. The cancellable-order and fill stores are kept per account (feed threads 1 and 2);
// the order rows of the day come from the host (SetEntrust). Readers share the published snapshot.
enum { KR_ETFSTORE_REVOC = 0, KR_ETFSTORE_BUSINESS = 1 };
KrEtfRowsPtr KrEtfGetStoreRows(int store, const std::string& account);
KrEtfRowsPtr KrEtfGetEntrustStore();
int KrEtfSetEntrust(const CKRStockAnsFun0303* rows, int count);
void KrEtfClearStores();  // tests

// Feed threads: counted starts; the last stop ends them (bounded waits).
int KrEtfStartFeeds();
int KrEtfStopFeeds();
bool KrEtfFeedsRunning();
// One pass of feed thread i (0 holdings, 1 cancellable orders, 2 fills) over the stored accounts.
// Returns the number of accounts fetched.
int KrEtfFeedPass(int i);

// The quote server handle (0: none) and the sell lot setting, library-wide.
void KrEtfSetQuoteServer(int handle);
int KrEtfQuoteServer();
void KrEtfSetSellLot(int value);
int KrEtfSellLot();
// Quote tags 1..70 from one table: the first free entry; -1 when all are taken. FreeQuoteTag(0) is a no-op.
int AllocQuoteTag();
void FreeQuoteTag(int tag);
void KrEtfClearQuoteTags();  // tests, and the library's start

// ---- families -------------------------------------------------------------------------------------

class CKRETFFamily {
 public:
  explicit CKRETFFamily(int selfHelp);
  ~CKRETFFamily();
  static CKRETFFamily& Arbitrage();
  static CKRETFFamily& SelfHelp();

  int SelfHelpFamily() const { return m_nSelfHelp; }
  const char* Extension() const { return m_nSelfHelp ? "dat1" : "data"; }

  int Init(const char* dir);
  int Exit();
  int SetLoginAccInfo(int tradeHandle, const char* account, const char* holders, int count);
  int SetMainHwnd(HWND wnd, int message);
  int Create(int kind, __KR_ETFPosInfo*& info);  // the self-help family ignores kind
  int Delete(const int64_t* id);
  int DeleteAll();
  int GetAllPosInfo(__KR_ETFPosInfo*& list, int& count);
  int GetPosInfo(int64_t id, __KR_ETFPosInfo* out);
  int GetPosTradeInfo(int64_t id, __KR_ETFPosTradeInfo* out);
  int GetETFTradeType(int64_t id, __KR_ETFTradeType* out);
  int GetBasketInfo(int64_t id, __KR_ETFBasketStock*& rows, int& count);
  int GetUnfinish(int64_t id, __KR_ETFUnfinish*& rows, int& count);
  int GetHold(int64_t id, CKRStockAnsFun0302*& rows, int& count);
  int GetEntrust(int64_t id, CKRStockAnsFun0303*& rows, int& count);
  int GetRevocEntrust(int64_t id, CKRStockAnsFun0304*& rows, int& count);
  int GetBusinessCount(int64_t id, int* count);
  int GetBusiness(int64_t id, CKRStockAnsFun0306*& rows, int& count);
  int GetTradeLogCount(int64_t id, int* count);
  int GetTradeLog(int64_t id, __KR_ETFTradeLog*& rows, int& count);
  int SetAccount(int64_t id, const char* account);
  int SetETFInfo(int64_t id, const char* etfInfo, const char* constituents, const char* name);
  int SetBasketInfo(int64_t id, const __KR_ETFBasketStock* rows, int count);
  int SetUnTradeFlag(int64_t id, int row, int flag);
  int SetETFTradeType(int64_t id, const __KR_ETFTradeType* type);
  int SetUnit(int64_t id, int units);
  int SetUseStoreFlag(int64_t id, int flag);
  int SetUpDownFlag(int64_t id, int flag);
  // Keeps the quote server handle and subscribes the quotes of every position of the family.
  int SetMarketServerID(int quoteServer);

  // Runs fn on every position of the family whose stage is not complete, under the registry lock.
  template <class Fn>
  void ForEachOpen(Fn fn) {
    EnterCriticalSection(&m_cs);
    for (auto& kv : m_registry)
      if (kv.second && kv.second->GetStage() != 7) fn(*kv.second);
    LeaveCriticalSection(&m_cs);
  }
  // Runs fn on one position under the registry lock: -1 unknown id, -2 no object, else fn's result.
  template <class Fn>
  int WithPosition(int64_t id, Fn fn) {
    EnterCriticalSection(&m_cs);
    int r;
    auto it = m_registry.find(id);
    if (it == m_registry.end())
      r = -1;
    else if (!it->second)
      r = -2;
    else
      r = fn(*it->second);
    LeaveCriticalSection(&m_cs);
    return r;
  }

  // ---- trading calls of the exports: -1 unknown id, -2 no object, -3 the routine refused (or, for Buy
  // and Sell, a kind or side other than 0 and 1). side -1: the position's own kind (arbitrage family).
  int Buy(int64_t id, HWND wnd, int message, int side);
  int Sell(int64_t id, HWND wnd, int message, int side);
  int Exchange(int64_t id, HWND wnd, int message, int side);
  int Cancel(int64_t id, HWND wnd, int message, const __KR_ETFTradeType* resend, const CKRStockAnsFun0304* rows,
             int count, int mode);
  int CancelUnfinish(int64_t id, HWND wnd, int message, const __KR_ETFTradeType* resend, const __KR_ETFUnfinish* rows,
                     int count, int mode);

  // ---- the answer queue: the host's order (110200) and cancel (110201) answers, copied, applied by the
  // family's answer thread to the position that sent the request. -1 without rows, -2 no memory, else 0.
  int QueueAnswer(int64_t packId, int function, const void* rows, int count, int rowSize);
  // Applies every queued answer (the thread's pass; tests call it directly). Returns the items taken.
  int DispatchAnswers();
  int StartAnswerThread();
  int StopAnswerThread();
  size_t QueuedAnswers();

  HWND m_hMainWnd = nullptr;
  int m_nMainMsg = 0;
  std::string m_dir;

 private:
  struct AnsItem {
    int64_t packId;
    int function;
    int count;
    std::vector<char> rows;
  };
  void Apply(const AnsItem& item);
  static DWORD WINAPI AnswerProc(void* self);
  CRITICAL_SECTION m_qcs;
  std::vector<AnsItem> m_answers;
  HANDLE m_hAnsEvent = nullptr;
  HANDLE m_hAnsThread = nullptr;
  volatile LONG m_nAnsStop = 0;

  CKRETFPosBase* NewPosition(int isNew);
  int LoadFiles();
  void Destroy(CKRETFPosBase* pos);

  int m_nSelfHelp;
  int m_nInit = 0;
  CRITICAL_SECTION m_cs;
  std::map<int64_t, CKRETFPosBase*> m_registry;
};
