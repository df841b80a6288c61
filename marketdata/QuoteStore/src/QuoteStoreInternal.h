// QuoteStore's own classes: server objects, maintainers, the registry and the process-wide words.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "KrAnsPack.h"
#include "KrCodeTable.h"
#include "KrPostedHeads.h"
#include "KrQuoteStore.h"
#include "KrReqDataApi.h"

class CKR_MarketMaintian;
class CKR_RADorivuServe;

// Log module of the layer (KR_AddLogInfo).
enum { KR_LOG_QUOTESTORE = 4101 };
// Handles of balancer companions start above this: a typed server's companion has its handle plus this.
const int kCompanionBase = 20000;

// ---------------------------------------------------------------------------------------------
// Process-wide words and tables
// ---------------------------------------------------------------------------------------------
// Market words the maintainers share: login flags and counts, generations, market reset counters.
struct KR_QuoteWords {
  std::atomic<int> StockLoginDone{0}, StockLoginCount{0}, StockGeneration{0};
  std::atomic<int> FutureLoginDone{0}, FutureGeneration{0};
  // OptionMarketUpdateCount: the highest update count any market server has reached (each server keeps its
  // own, CKR_MarketMaintian::UpdateCount); the stock and future code lists tell the hub of a new list once it
  // has passed 1.
  std::atomic<int> OptionLoginDone{0}, OptionMarketUpdateCount{0};
  std::atomic<int> StockMarketResetCount{0}, FutureMarketResetCount{0}, OptionMarketResetCount{0};
};
KR_QuoteWords& QS_Words();

// The shared code tables (stock, future and option code lists), each published whole as a snapshot that
// its readers keep while a newer one replaces it (StockCodeTable, the future table, OptionCodeTable).
enum { KR_CODETABLE_STOCK = 0, KR_CODETABLE_FUTURE = 1, KR_CODETABLE_OPTION = 2 };
std::shared_ptr<const CKR_CodeTable> QS_CodeTable(int which);
void QS_PublishCodeTable(int which, std::shared_ptr<const CKR_CodeTable> table);
void QS_ResetCodeTables();

// Tells the window hub that a maintained list of the kind changed. Called with no lock of the layer held.
void QS_UpdateMarket(int kind);

// The layer's monotonic clock in milliseconds.
uint64_t QS_Now();
// The local address text (at most 15 characters, empty when unknown) and the data folder.
void QS_LocalAddress(char out[16]);
void QS_DataFolder(char* out, int size);

// Posts a head to a window through the transport's registry of posted heads.
bool QS_PostHead(HWND wnd, int msg, const __KR_AnsHead_Normal* head);

// ---------------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------------
typedef std::shared_ptr<CKR_RADorivuServe> KR_ServerRef;
KR_ServerRef QS_FindServer(int handle);
// Every registered object, ascending handles.
std::vector<KR_ServerRef> QS_AllServers();

// ---------------------------------------------------------------------------------------------
// Maintainer base
// ---------------------------------------------------------------------------------------------
class CKR_MarketMaintian {
public:
  explicit CKR_MarketMaintian(int kind);
  virtual ~CKR_MarketMaintian();

  // The slots through which the server object and the exports drive a maintainer.
  virtual void OnWindowRequest(char* head, char* body, char* a4, char* a5, char* a6, char* a7);
  virtual void PrepareRequest();
  virtual void OnPollDue(int reserved);
  virtual void OnAnswerHead(void* a, void* b);
  virtual void OnAnswer(KR_struAnsPack* pack);
  virtual int OnBeforeExit();
  virtual void ApplyAnswer();
  virtual void NotifyWindows(HWND wnd);
  virtual int GetAnsData(char* head, int group, char*& rows, int& count);
  virtual int GetCodeRecords(void* a, void* b, void* c, void* d);
  virtual int Unsubscribe(char* head, int reserved);
  virtual int GetETFInfo(int kind, char*& info, char*& basket, int last, char* code);
  virtual int GetMaintainData(int kind, char*& rows, int& count, KR_ENUM_TICKDATA tick, int bufferBytes, char* codes,
                              int codeCount);
  // The market's login was reset after a reconnect (login maintainers forget their answer).
  virtual void OnLoginReset();

  // Given by the owning server.
  void SetOwner(int handle) { m_nOwner = handle; }
  // The owning server's update count: raised by its completed market logins and by its option code lists
  // with rows; the option maintainers send a request cycle after each rise of their own server's count.
  // Before a server gives one (tests that make a maintainer alone), the process-wide word stands in.
  virtual void UseUpdateCount(std::atomic<int>* count) { m_pUpdateCount = count; }
  std::atomic<int>& UpdateCount() { return m_pUpdateCount ? *m_pUpdateCount : QS_Words().OptionMarketUpdateCount; }
  // Raises the owning server's update count by one (and the process-wide highest with it).
  void RaiseUpdateCount();
  void Bind(CKR_ReqDataApi* api, int reqClass);
  // Cuts the maintainer off its transport (the server ends): no request is sent afterwards.
  void Unbind();

  int Kind() const { return m_nKind; }
  int PendingCount();
  int PollInterval();

  // The code table `which` was published: the window requests kept while it was empty are taken now, each
  // as if its window had just asked. Called with no lock of the layer held but the owning server's.
  void TakeEarlyRequests(int which);
  // The kept window requests can no longer be served (the link went, the server ends): each is dropped
  // with a log line naming its function and window.
  void DropEarlyRequests(const char* why);
  // Window requests kept (tests).
  int EarlyCount();

protected:
  // The request convention: builds the head (service 1000000, function funNo, tag, item groups, the
  // body's record count and size, answer message = the owner's handle, no window, the request class)
  // and sends it under the send lock. The pack id, or -1 when nothing was sent.
  // standing 1 marks a request whose answer may come in several parts.
  int64_t SendRequest(int funNo, char tag, int itemGroups, const char* body, int count, int size, int standing = 0);
  // The transport's link is ready (state 1).
  bool LinkReady();
  // Empties the pending requests when the last send is 15000 ms old or more.
  void DropStaleRequests(uint64_t now);
  // A poll is due when the poll interval has passed since the last poll and nothing is pending.
  bool PollDue(uint64_t now);
  // Sets the poll interval (the poll reads it under the pending lock).
  void SetPollInterval(int ms) {
    std::lock_guard<std::mutex> lock(m_pendingMx);
    m_nPollInterval = ms;
  }
  // Records a sent request: pending since now, its pack id pending, last poll = pollStart.
  void MarkSent(int64_t packId, uint64_t pollStart);
  // Copies the answer head and removes its pack id from the pending requests. true when it was pending.
  bool TakeAnswer(const KR_struAnsPack* pack);
  // Keeps a window's request that came before the code table `which` it is matched against: a copy of its
  // head and of its two bodies (bytes each; a null body stays null), the latest of a window, function and
  // tag replacing the one kept before. A request too large to keep, or beyond the kept number, is dropped
  // with a log line. Called from OnWindowRequest; when the table has been published meanwhile the kept
  // requests are taken at once.
  void KeepEarlyRequest(int which, const char* head, const char* body0, size_t bytes0, const char* body1 = nullptr,
                        size_t bytes1 = 0);
  // The window took back its tag: a request of it still kept is forgotten.
  void ForgetEarlyRequest(const __KR_ReqHead_Normal& head);

  int m_nKind;
  int m_nReqClass = 0;
  int m_nOwner = 0;
  std::atomic<int>* m_pUpdateCount = nullptr;  // the owning server's
  CKR_ReqDataApi* m_pApi = nullptr;  // guarded by m_sendMx
  std::recursive_mutex m_sendMx;
  std::mutex m_pendingMx;
  std::recursive_mutex m_subMx, m_recordsMx, m_counterMx;
  __KR_ReqHead_Normal m_reqHead;
  __KR_AnsHead_Normal m_ansHead;
  int m_nPollInterval = 250;  // guarded by m_pendingMx once the server runs
  int m_nIdleInterval = 250;
  uint64_t m_lastPoll;
  std::list<int64_t> m_pending;
  uint64_t m_pendingSince;
  int64_t m_subCounter = 10000;
  int m_nFetchFlag = 0;

private:
  struct EarlyRequest {
    int which;
    __KR_ReqHead_Normal head;
    bool hasBody[2];
    std::vector<char> body[2];
  };
  std::mutex m_earlyMx;  // a leaf lock
  std::vector<EarlyRequest> m_early;  // in arrival order
};

// Bounds of the window requests a maintainer keeps until its code table arrives.
enum { KR_EARLY_MAX_REQUESTS = 256, KR_EARLY_MAX_BYTES = 1 << 20 };

// Every server's maintainers take the window requests they kept for the code table `which` (just published).
void QS_TakeEarlyRequests(int which);

// Stale limit of a pending request.
enum { KR_PENDING_STALE_MS = 15000 };

// The window subscriptions a maintainer keeps (the price, index, tick and code-list maintainers): per
// window a subscription number from the maintainer's counter, per tag a list of contract numbers and a
// stored answer head; a watch count per contract number.
class CKR_SubscriptionBook {
public:
  // Subscribes (or re-subscribes) wnd's tag to the numbers, keeping head as the tag's stored head.
  // The window's subscription number.
  int64_t Subscribe(HWND wnd, char tag, const __KR_AnsHead_Normal& head, const int* numbers, int n,
                    int64_t& counter);
  // Removes wnd's tag list (its stored head stays) and lowers the watch counts. 0.
  int Unsubscribe(HWND wnd, char tag);
  // How many tag lists watch a contract number.
  int WatchCount(int number) const;
  // Posts 1925 with each tag's stored head (ascending tags) to wnd, or to every existing window for 0.
  // The number of messages posted.
  int NotifyWindows(HWND wnd);
  // Drops the subscriptions of windows that no longer exist. The number dropped.
  int SweepDeadWindows();
  int Count() const;
  // The stored heads of wnd's tags (every window's for 0; ascending windows and tags).
  std::vector<std::pair<HWND, __KR_AnsHead_Normal>> Heads(HWND wnd) const;
  // As Subscribe, with the window's number written into the stored head as its pack id; renew gives the
  // window a new number from the counter on every call (the heads of its other tags keep theirs).
  int64_t SubscribeNumbered(HWND wnd, char tag, __KR_AnsHead_Normal head, const int* numbers, int n, int64_t& counter,
                            bool renew);
  // The tag's list of the first window (ascending handles) whose number it is and that exists or is 0.
  bool FindList(int64_t number, char tag, std::vector<int>& out) const;
  // Posts the stored head of every tag whose list holds the number to each existing window. The posts.
  int NotifyNumber(int number);
  // The numbers with a watch count above 0, ascending.
  std::vector<int> Watched() const;

private:
  struct Sub {
    int64_t number = 0;
    std::map<char, std::vector<int>> lists;
    std::map<char, __KR_AnsHead_Normal> heads;
  };
  void Release(const std::vector<int>& numbers);
  mutable std::recursive_mutex m_mx;
  std::map<HWND, Sub> m_subs;
  std::map<int, int> m_watch;
};

// Keeps the link alive: function 10 every 30 s once the first has gone out.
class CMaintianHeartbeat : public CKR_MarketMaintian {
public:
  CMaintianHeartbeat();
  void OnPollDue(int reserved) override;
  void OnAnswer(KR_struAnsPack* pack) override;

private:
  int64_t m_lastSent = -1;
};

// ---------------------------------------------------------------------------------------------
// Market logins: function 100 (the client's address and tag), then 102 (the markets the login answer
// offered). A login completes on a 102 answered with result 0; the maintainer then moves its market's
// words and stops polling until the server resets it after a reconnect.
// ---------------------------------------------------------------------------------------------
class CKR_MarketLogin : public CKR_MarketMaintian {
public:
  void PrepareRequest() override;
  void OnPollDue(int reserved) override;
  void OnAnswer(KR_struAnsPack* pack) override;
  int GetAnsData(char* head, int group, char*& rows, int& count) override;
  int GetCodeRecords(void*, void*, void*, void*) override { return -1; }
  int Unsubscribe(char*, int) override { return -1; }
  void OnLoginReset() override;
  // The login request: one row with the local address text (the client tag when empty) and the tag.
  virtual void BuildLoginRequest();
  // The market selection: one row per market of the first login answer row (at most 32).
  virtual void BuildMarketRequest();

  bool LoggedIn() const { return m_loggedIn != 0; }
  // The trading date of the held login answer (yyyymmdd), 0 without one.
  int TradingDate();

protected:
  CKR_MarketLogin(char tag, bool dropPendingOnRows);
  // The login completed: the market's words move.
  virtual void OnLoginComplete() = 0;
  virtual const char* MarketName() const = 0;

private:
  char m_tag;
  bool m_dropPendingOnRows;
  int m_nReqFun = 100;  // the request the next poll sends: 100 or 102; under m_sendMx
  int64_t m_lastSent = -1;
  std::vector<KRMD_struLoginReq> m_loginBody;
  std::vector<KRMD_struReqFun102> m_marketBody;
  std::vector<KRMD_struLoginAns> m_loginAns;  // under m_recordsMx
  std::atomic<int> m_loggedIn{0};
};

typedef KRMD_struLoginReq KR_struMarketLogin;
typedef KRMD_struLoginAns KR_struMarketLoginAns;
typedef KRMD_struReqFun102 KR_struMarketSelect;

class CMaintianStockLogin : public CKR_MarketLogin {
public:
  CMaintianStockLogin() : CKR_MarketLogin(10, false) {}
  // The names the stock server's share gives the two builders.
  void BuildLoginBody() { BuildLoginRequest(); }
  void BuildMarketSelect() { BuildMarketRequest(); }

protected:
  void OnLoginComplete() override;
  const char* MarketName() const override { return "股票"; }
};

class CMaintianFutureLogin : public CKR_MarketLogin {
public:
  CMaintianFutureLogin() : CKR_MarketLogin(30, true) {}

protected:
  void OnLoginComplete() override;
  const char* MarketName() const override { return "期货"; }
};

class CMaintianOptionLogin : public CKR_MarketLogin {
public:
  CMaintianOptionLogin() : CKR_MarketLogin(20, true) {}

protected:
  void OnLoginComplete() override;
  const char* MarketName() const override { return "期权"; }
};

// ---------------------------------------------------------------------------------------------
// Code lists: each market's list of securities (1010 stock, 1011 future, 1012 option), asked for once
// per login (or market reset), published as the market's shared code table and handed to windows as
// compact code records.
// ---------------------------------------------------------------------------------------------
class CKR_CodeListMaintian : public CKR_MarketMaintian {
public:
  void OnWindowRequest(char* head, char* body, char* a4, char* a5, char* a6, char* a7) override;
  void PrepareRequest() override;
  void OnPollDue(int reserved) override;
  void OnAnswer(KR_struAnsPack* pack) override;
  int GetAnsData(char*, int, char*&, int&) override { return -1; }
  int GetMaintainData(int kind, char*& rows, int& count, KR_ENUM_TICKDATA tick, int bufferBytes, char* codes,
                      int codeCount) override;

protected:
  // Where the records handed out come from.
  enum HandOutFrom {
    KR_FROM_HELD,         // the held list (nothing while it is empty)
    KR_FROM_HELD_SHARED,  // the held list, once a shared table exists (count 0 between a login and its list)
    KR_FROM_SHARED,       // the shared table
  };
  // What sets the three lists apart.
  struct Shape {
    int kind;             // 1010, 1011, 1012
    int table;            // KR_CODETABLE_*
    char tag;
    int recordSize;       // 60 or 76
    std::vector<int> markets;
    int standing;         // the request's standing mark
    std::atomic<int>* loginDone;
    std::atomic<int>* reload;  // whose move makes the list be fetched again
    int windowCount;           // the item count a window's request carries to make the list poll
    bool windowOnlyWhenEmpty;  // ... and only while the shared table is empty
    int minInterval;           // the interval after a send is at least this
    HandOutFrom from;
    bool raisesUpdateCount;    // a list with rows raises OptionMarketUpdateCount
  };
  explicit CKR_CodeListMaintian(const Shape& shape);

  Shape m_shape;
  std::vector<int32_t> m_body;
  int64_t m_lastSent = -1;
  std::shared_ptr<const CKR_CodeTable> m_held;  // under m_recordsMx
  int m_heldCount = 0;                          // 0 after a reload until the next list
  std::vector<char> m_firstSet;                 // set 1 of the last answer
};

class CMaintianStockCodeList : public CKR_CodeListMaintian {
public:
  CMaintianStockCodeList();
};

class CMaintianFutureCodeList : public CKR_CodeListMaintian {
public:
  CMaintianFutureCodeList();
};

class CMaintianOptionCodeList : public CKR_CodeListMaintian {
public:
  CMaintianOptionCodeList();
};

// Close prices (3200): registered and polled with the stock server's maintainers; no request is made, so
// it hands out nothing (count 0, result 0).
class CMaintianStockClosePrc : public CKR_MarketMaintian {
public:
  CMaintianStockClosePrc() : CKR_MarketMaintian(3200) {}
  int GetMaintainData(int kind, char*& rows, int& count, KR_ENUM_TICKDATA tick, int bufferBytes, char* codes,
                      int codeCount) override;
};

// ---------------------------------------------------------------------------------------------
// Server objects
// ---------------------------------------------------------------------------------------------
class CKR_RADorivuServe {
public:
  explicit CKR_RADorivuServe(int handle);
  virtual ~CKR_RADorivuServe();

  virtual void OnTimerTick();
  virtual int OnBeforeExit();
  virtual int OnConnectServer(int type, CKRRADorivuServerInfo* list, int count, int keepOnly);
  virtual int FillAccountInfo(CKRRADorivuServerAccountInfo*& entries, int index);
  virtual void OnMaintainAnswer(KR_struAnsPack* pack);
  virtual int OnLinkStatus(CKR_ReqDataApi* api, int newState, int oldState);
  virtual int OnChangeServer();

  int OfferRequest(char* head, char* body, char* a4, char* a5, char* a6, char* a7);
  // The maintainers take the window requests they kept for the code table `which`.
  void TakeEarlyRequests(int which);
  int FetchAnswer(char* head, int group, char*& rows, int& count);
  int UseServerList(CKRRADorivuServerInfo* list, int count);
  CKR_MarketMaintian* Maintainer(int kind);

  // Stops and joins the worker thread (bounded), cuts the maintainers off the transport and closes it.
  // Called once, by the end of the server or the layer's exit.
  void End();

  int Handle() const { return m_nHandle; }
  int Type() const { return m_nType; }
  CKR_ReqDataApi* Api() const { return m_pApi; }
  // A window's request through the transport; -1 once the server has ended.
  int64_t Send(__KR_ReqHead_Normal* head, const char* body, int count);
  int LinkState();
  CKRRADorivuServerInfo CurrentServer();
  bool WaitPasses(int n, int ms);
  bool HasConfigured();
  // Tests: the server's own thread makes its passes without polling the maintainers. Holding returns once
  // a poll already under way has ended, so that none runs after it.
  void HoldPolls(bool on);
  int UpdateCount() const { return m_updateCount.load(); }

protected:
  // Starts the worker thread (above-normal priority). 0, or -1.
  int StartWorker();
  // Registers a maintainer under its keys (owner handle set); the server owns it.
  void AddMaintainer(CKR_MarketMaintian* m, std::initializer_list<int> keys);
  virtual void BindMaintainers();
  // The kind's login reset after a reconnect (the login flag of its market).
  virtual void ResetMarketLogin() {}
  // Opens the transport to an entry. The transport's result.
  int ConnectTo(const CKRRADorivuServerInfo& e, bool withTexts);

  int m_nHandle;
  CKR_ReqDataApi* m_pApi;
  std::shared_timed_mutex m_apiMx;  // window threads using the transport, against End
  std::map<int, CKR_MarketMaintian*> m_maintainers;
  std::atomic<int> m_updateCount{0};  // this server's update count (its maintainers read it)
  std::recursive_mutex m_lock;  // the server lock
  HANDLE m_hWake = nullptr;
  HANDLE m_hThread = nullptr;
  std::atomic<int> m_stop{0};
  std::atomic<bool> m_holdPolls{false};
  std::mutex m_tickMx;  // held by the worker through a poll (OnTimerTick)
  uint64_t m_created;
  std::vector<CKRRADorivuServerInfo> m_configured;
  std::vector<CKRRADorivuServerInfo> m_balancer;
  std::mutex m_infoMx;  // current server, lost links, the deferred move
  CKRRADorivuServerInfo m_current;
  int m_nLost = 0;
  int m_nMoveTo = -1;    // configured entry the worker connects to next
  int m_nGiven = 0;      // the worker connects to: 1 the balancer-given entry 0, 2 the configured entry 0
  bool m_relogin = false;
  bool m_linkLost = false;  // the worker drops the maintainers' kept window requests
  int m_nType = KRRADORIVU_STOCK;
  std::vector<int> m_polled;
  bool m_ended = false;

  // Worker passes, for tests.
  std::mutex m_passMx;
  std::condition_variable m_passCv;
  uint64_t m_passes = 0;

private:
  static DWORD WINAPI ServerThreadProc(LPVOID self);
  void RunDeferred();
  int DecideMove();  // with m_infoMx held
};

// The three market kinds.
class CMarketServeKind : public CKR_RADorivuServe {
public:
  CMarketServeKind(int handle, int ownType) : CKR_RADorivuServe(handle), m_nOwnType(ownType) {}
  int OnConnectServer(int type, CKRRADorivuServerInfo* list, int count, int keepOnly) override;
  int FillAccountInfo(CKRRADorivuServerAccountInfo*& entries, int index) override;

protected:
  // Creates the kind's maintainers in their order and fills the polled kinds.
  virtual void CreateMaintainers() = 0;
  int m_nOwnType;
};

class CMarketServeStock : public CMarketServeKind {
public:
  explicit CMarketServeStock(int handle) : CMarketServeKind(handle, KRRADORIVU_STOCK) {}

protected:
  void CreateMaintainers() override;
  void ResetMarketLogin() override;
};

class CMarketServeFuture : public CMarketServeKind {
public:
  explicit CMarketServeFuture(int handle) : CMarketServeKind(handle, KRRADORIVU_FUTURE) {}

protected:
  void CreateMaintainers() override;
  void ResetMarketLogin() override;
};

class CMarketServeOption : public CMarketServeKind {
public:
  explicit CMarketServeOption(int handle) : CMarketServeKind(handle, KRRADORIVU_OPTION) {}

protected:
  void CreateMaintainers() override;
  void ResetMarketLogin() override;
};

// The balancer companion of a typed server whose site list names balancers (handle: the typed server's
// + 20000). It asks the balancer for the data servers of its market kind and hands them to the typed
// server, or sends the typed server to its own entry 0 after three failures. Its state is changed only
// under its server lock, and the typed server is called only without that lock.
class CMarketServeBalance : public CKR_RADorivuServe {
public:
  explicit CMarketServeBalance(int handle) : CKR_RADorivuServe(handle) {}
  void OnTimerTick() override;
  int OnConnectServer(int type, CKRRADorivuServerInfo* list, int count, int keepOnly) override;
  void OnMaintainAnswer(KR_struAnsPack* pack) override;
  int OnLinkStatus(CKR_ReqDataApi* api, int newState, int oldState) override;
  // The typed server's failover asks again.
  int OnChangeServer() override { return AskBalancer(); }
  int AskBalancer();
  // Sends the request when one is due.
  void RequestServers();
  // Gives the typed server its servers, or its fallback; answered: the rows held are a fresh answer's,
  // to be judged.
  void ApplyServers(bool answered);

  // The market subtype asked for: 20001 stock, 20002 future, 20003 option, 0 otherwise.
  static int SubtypeOf(int type);
  struct State {
    int rows, failures, pending, asking;
  };
  State Snapshot();

private:
  std::vector<char> m_rows;  // the last good answer's rows, 145 bytes each
  int m_nRows = 0;
  uint64_t m_requestTime = 0;
  int m_nPending = 0;
  int m_nFailures = 0;
  int m_nAsking = 1;
  unsigned m_seq = 0;
  // Decisions for the typed server, numbered as made (under m_lock); the last one given to it (under m_applyMx).
  uint64_t m_nDecided = 0;
  uint64_t m_nApplied = 0;
  std::mutex m_applyMx;
};

// The receive and link-status routines every server's transport calls.
int OnMarketAnswerReceived(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1, char* r2, char* r3,
                           char* r4);
int OnMarketLinkStatus(CKR_ReqDataApi* api, int newState, int oldState);
// The speed tester (made by the first test): starts a test of the list for the caller's head; copies the
// result row a posted 31012 head names into rows (count 1) or nothing (count 0); ends the tester's thread
// and probe links (layer exit).
int QS_SpeedTest(CKRRADorivuServerInfo* list, int count, char* head);
void QS_SpeedFetch(const char* head, char*& rows, int& count);
void QS_EndSpeedTester();
// Stored window answers.
int FetchStoredAnswer(const __KR_AnsHead_Normal* head, int group, char*& rows, int& count);
