// The inside of AccountStore: the server base, the query base, the link seam, the registry and the
// local order cache. The kinds and the tests of the library build on these; other libraries use
// KrAccountStore.h only.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KrAccountStore.h"
#include "KrHeads.h"
#include "KrSpeedBook.h"
#include "LocalOrderFile.h"

class CKR_ReqDataApi;
struct KR_struAnsPack;

// Log module of the layer (KR_AddLogInfo).
enum { KR_LOG_ACCOUNTSTORE = 5100 };

// The trade functions after which every query of the server is polled at once.
ACCOUNTSTORE_API bool KR_IsTradeActionFun(int funNo);

// ---------------------------------------------------------------------------------------------
// The seam over the transport calls the server makes: connect, send, link state. The real one wraps a
// CKR_ReqDataApi with the layer's callbacks; tests give a recording double.
// ---------------------------------------------------------------------------------------------
class ACCOUNTSTORE_API IKR_TradeLink {
public:
  virtual ~IKR_TradeLink() {}
  // As CKR_ReqDataApi::OnConnect: >= 0 started, negative when no connection could be made.
  virtual int Connect(const char* address, int port, const char* text1, const char* text2, int nConn) = 0;
  // As CKR_ReqDataApi::OnReqData: the pack id (> 0, also at +77 of head), else not sent.
  virtual __int64 Send(__KR_ReqHead_Normal* head, const char* body, int n) = 0;
  virtual int LinkState() = 0;
  // What the link-status callback names this link by.
  virtual const void* Identity() const = 0;
};

// A link over a new CKR_ReqDataApi whose status and receive callbacks are the layer's.
ACCOUNTSTORE_API IKR_TradeLink* KR_NewTradeLink();
typedef int (*KR_TradeLinkStatusFun)(CKR_ReqDataApi* api, int newState, int oldState);
typedef int (*KR_TradeLinkRecvFun)(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1, char* r2,
                                   char* r3, char* r4);
// The same with callbacks of the caller's choice.
ACCOUNTSTORE_API IKR_TradeLink* KR_NewTradeLinkWith(KR_TradeLinkStatusFun status, KR_TradeLinkRecvFun recv);

// ---------------------------------------------------------------------------------------------
// Login information of an account (rows of the login answer, each array new[]).
// ---------------------------------------------------------------------------------------------
struct KR_struTradeLoginInfo {
  char* pLoginRows;   // 244 bytes each
  int nLoginCount;
  char* pHolderRows;  // 119 bytes each
  int nHolderCount;
  char* pItems;       // 4 bytes each
  int nItemCount;
};
ACCOUNTSTORE_API void KR_FreeTradeLoginInfo(KR_struTradeLoginInfo*& info);

// The process-wide fast-poll flag: set when an order, cancel or credit action went out.
ACCOUNTSTORE_API void KR_SetFastPollFlag(int value);
ACCOUNTSTORE_API int KR_GetFastPollFlag();

// For tests: the longest a kept query waits between two polls, whatever its own period (0, the default: each
// query keeps its own periods). A test that needs the next regular poll sets it instead of waiting 15 s.
ACCOUNTSTORE_API void KR_SetPollCeilingMs(int ms);
ACCOUNTSTORE_API int KR_GetPollCeilingMs();

// ---------------------------------------------------------------------------------------------
// Base of the queries a server keeps fresh for one account (one object per function number).
// ---------------------------------------------------------------------------------------------
class ACCOUNTSTORE_API CKR_TradeMaintian {
public:
  explicit CKR_TradeMaintian(int funNo);
  virtual ~CKR_TradeMaintian();

  // (Re)builds the request body.
  virtual void BuildReqBody() = 0;
  // One polling step: mode 0 from the server's worker, 10000 for a new subscription (which also tells
  // every subscribed window at the end of the step).
  virtual void OnPoll(int mode);
  // An answer of this function number (rows already cut to the local size).
  virtual void OnAnswer(KR_struAnsPack* pack);
  // Copy-out for KR_ZIVeravGetAnsData and KR_ZIVeravGetMaintianData.
  virtual int GetAnsData(__KR_AnsHead_Normal* head, int group, char*& buf, int& n, int bufLen);
  virtual int GetMaintainData(char*& buf, int& n, int bufLen);
  // Whether an answer with result 0 was taken (rows or none) since the query was made.
  virtual bool Answered() { return false; }

  // Subscribes a window (kept once, ascending); polls at once when the query is bound to a link.
  void AddWindow(HWND wnd);
  // Records a window that is told of every change from now on, without a poll or a notice now (its own request
  // goes out as it is and is answered to it).
  void ListenWindow(HWND wnd);
  // Tells every subscribed window that still exists: 1825 with a registered copy of the last answer head.
  int NotifyWindows();
  // Gives the query the account's login information and the link (null unbinds).
  void Bind(KR_struTradeLoginInfo* stockLogin, KR_struTradeLoginInfo* optionLogin, IKR_TradeLink* link);

  int FunNo() const { return m_nFunNo; }
  int ServerId() const { return m_nServerId; }
  void SetServerId(int id) { m_nServerId = id; }
  int PollInterval() const { return m_nPollInterval; }
  void SetPollInterval(int ms) { m_nPollInterval = ms; }
  int IntervalStep() const { return m_nIntervalStep; }
  std::vector<HWND> Windows();
  // How many times the query announced a change (whether or not a window was there to hear it).
  long Notices() const { return m_nNotices; }

  CKR_TradeMaintian(const CKR_TradeMaintian&) = delete;
  CKR_TradeMaintian& operator=(const CKR_TradeMaintian&) = delete;

protected:
  KR_struTradeLoginInfo* m_pStockLogin;
  KR_struTradeLoginInfo* m_pOptionLogin;
  IKR_TradeLink* m_pLink;
  int m_nFunNo;
  int m_nReqMarker;
  std::vector<HWND> m_wnds;  // sorted, unique
  CRITICAL_SECTION m_csWnds;
  volatile int m_nPollInterval;
  int m_nIntervalStep;
  ULONGLONG m_nLastPoll;
  std::vector<__int64> m_pending;
  CRITICAL_SECTION m_csPending;
  ULONGLONG m_nLastSend;
  __KR_ReqHead_Normal m_reqHead;
  __KR_AnsHead_Normal m_ansHead;
  CRITICAL_SECTION m_csRows;
  int m_nServerId;
  char m_accountBlock[220];  // the first 220 bytes of the login row, copied when bound
  volatile long m_nNotices = 0;
};

// ---------------------------------------------------------------------------------------------
// Base of every trade server object: one link to one trade server for one account.
// ---------------------------------------------------------------------------------------------
class ACCOUNTSTORE_API CKR_ZIVeravServe : public std::enable_shared_from_this<CKR_ZIVeravServe> {
public:
  // link: the transport seam, owned (null: a real transport with the layer's callbacks).
  explicit CKR_ZIVeravServe(int id, IKR_TradeLink* link = nullptr);
  virtual ~CKR_ZIVeravServe();

  virtual void OnTimerTick();
  virtual void BindQueries();
  // 1 to send the request, 0 when it became a subscription.
  virtual int FilterRequest(char* head, char* body);
  virtual int OnConnectServer(int kind, CKRZIVeravServerInfo* list, int count, int storeOnly);
  virtual int SetAutoMaintain(int* funNos, int count);
  // transport: the identity of the link that changed. -1 when this object moved on by itself.
  virtual int OnLinkStatus(const void* transport, int newState, int oldState);
  virtual int FillAccountInfo(CKRZIVeravServerAccountInfo*& out, int index);
  virtual void OnMaintainAnswer(KR_struAnsPack* pack);
  virtual int GetAnsData(char* head, int group, char*& buf, int& count, int bufLen);
  virtual int AskBalancer();
  // As GetAnsData; answered receives the head of the answer the rows came from: a stored answer's own
  // head, the query's last head, else the caller's.
  int ServeAnsData(char* head, int group, char*& buf, int& count, int bufLen, __KR_AnsHead_Normal& answered);

  int ConnectGivenServers(int count, CKRZIVeravServerInfo* list);
  int HasOtherAutoFunction(int funNo);
  // A connect made by the layer's link thread that could not even start: counted like a failed link.
  void OnConnectRefused();
  // Starts the worker once (above-normal priority). 0, or -1 when the thread could not start.
  int StartWorker();
  // Sets the stop flag and joins the worker (at most timeoutMs). True when it has ended.
  bool StopWorker(int timeoutMs);
  bool WorkerRunning() const { return m_hWorker != nullptr; }

  // Takes over a query object (replacing one of the same function number).
  void AddQuery(CKR_TradeMaintian* query);
  int GetMaintainData(int funNo, char*& buf, int& count, int bufLen);
  // As GetMaintainData, but 1 with a count of 0 when the query was answered without rows.
  int GetKeptRows(int funNo, char*& buf, int& count, int bufLen);
  // Sets every query to 250 ms and the fast-poll flag when the server keeps any.
  void SpeedUpQueries();
  // The link as a counted reference, for a companion server that shares it.
  std::shared_ptr<IKR_TradeLink> ShareLink();
  // Uses another server's link (this object then never ends it alone).
  void UseSharedLink(std::shared_ptr<IKR_TradeLink> link, const CKRZIVeravServerInfo& entry);
  bool SharesLink() const { return m_nSharedLink != 0; }
  CKR_TradeMaintian* Query(int funNo);

  int Id() const { return m_nId; }
  int Kind() const { return m_nKind; }
  IKR_TradeLink* Link() { return m_pLink; }
  CKRZIVeravServerInfo CurrentEntry();
  int LostLinkCount();
  std::vector<int> AutoList();
  // True when the server's own polled list holds the function number.
  bool InOwnAutoList(int funNo);
  std::vector<CKRZIVeravServerInfo> ConfiguredList();
  // Worker turns that threw (and were logged).
  long FailedTurns() const { return m_nFailedTurns; }

  CKR_ZIVeravServe(const CKR_ZIVeravServe&) = delete;
  CKR_ZIVeravServe& operator=(const CKR_ZIVeravServe&) = delete;

  // Connects the link to an entry (current entry := entry) on the caller's thread, never inside a
  // transport callback. A connect that cannot start is counted and retried or moved on by itself.
  int ConnectTo(const CKRZIVeravServerInfo& entry, bool withTexts);

protected:
  int ConnectEntry(const CKRZIVeravServerInfo& entry, bool withTexts);
  // The failover step after a counted loss; under the link lock. Fills what to do next.
  int DecideFailover(bool& connect, CKRZIVeravServerInfo& next, bool& askFront);

  int m_nId;
  IKR_TradeLink* m_pLink;
  KR_struTradeLoginInfo* m_pLoginInfo;
  KR_struTradeLoginInfo* m_pOptionLoginInfo;
  std::map<int, CKR_TradeMaintian*> m_queries;
  CRITICAL_SECTION m_csServer;  // the query map and the decisions made on it
  HANDLE m_hWake;
  HANDLE m_hWorker;
  volatile LONG m_nStop;
  ULONGLONG m_nCreated;
  std::vector<CKRZIVeravServerInfo> m_configured;
  int m_nKind;
  std::vector<CKRZIVeravServerInfo> m_given;
  CKRZIVeravServerInfo m_current;
  int m_nLostLinks;
  std::vector<int> m_autoList;
  CRITICAL_SECTION m_csList;     // the auto-maintained list
  int m_nSharedLink;             // 1: the link belongs to another server object
  std::shared_ptr<IKR_TradeLink> m_linkRef;  // set once the link is shared: the last holder ends it
  char m_savedChange[317];
  CRITICAL_SECTION m_csLink;     // leaf: current entry, lists, lost-link count
  volatile LONG m_nFailedTurns;

private:
  static DWORD WINAPI WorkerProc(LPVOID self);
};

// What the three account kinds share: the saved login, the logged-in flag and the login again after a
// reconnect.
class ACCOUNTSTORE_API CTradeServeAccount : public CKR_ZIVeravServe {
public:
  CTradeServeAccount(int id, IKR_TradeLink* link);
  ~CTradeServeAccount() override;
  int FilterRequest(char* head, char* body) override;
  int OnConnectServer(int kind, CKRZIVeravServerInfo* list, int count, int storeOnly) override;
  int FillAccountInfo(CKRZIVeravServerAccountInfo*& out, int index) override;
  void BindQueries() override;
  bool LoggedIn() const { return m_nLoggedIn != 0; }
  // A copy of the login information rows the queries use (tests and the companion).
  KR_struTradeLoginInfo* LoginInfo() { return m_pLoginInfo; }
  KR_struTradeLoginInfo* OptionLoginInfo() { return m_pOptionLoginInfo; }
  // Takes over login information (the previous one is freed).
  void TakeLoginInfo(KR_struTradeLoginInfo* info);

protected:
  // The fetch of an answer's rows the kinds build on (the base's; tests serve crafted answers). The
  // bookkeeping reads the function number and result code from answered, never from the caller's head.
  virtual int FetchAns(char* head, int group, char*& buf, int& count, int bufLen, __KR_AnsHead_Normal& answered) {
    return ServeAnsData(head, group, buf, count, bufLen, answered);
  }
  // Function numbers of the kind's queries, in creation order.
  virtual std::vector<int> QueryFuns() = 0;
  // The kind's own auto-maintained list set on connect (empty: none).
  virtual std::vector<int> OwnAutoList() { return {}; }
  // Sends the saved login again when the link came back and the rule of the kind says so.
  void ReloginIf(const void* transport, int newState, bool oldStateOk);
  // Keeps the fetched rows of a login answer's group in info.
  static void KeepGroup(KR_struTradeLoginInfo*& info, int group, const char* rows, int count);
  // The 110104 text update in one login row set.
  void ApplyChangeText(KR_struTradeLoginInfo* info);
  // Rows of the login answer fetched: the account's rows kept; group 0 with rows logs the server in.
  void KeepLogin(int group, const char* buf, int count);
  // Binds the queries, starts the worker and marks the server logged in.
  void LoggedInNow();

  __KR_ReqHead_Normal m_loginHead;
  char m_loginBody[152];
  volatile int m_nLoggedIn;
};

class ACCOUNTSTORE_API CTradeServeStock : public CTradeServeAccount {
public:
  explicit CTradeServeStock(int id, IKR_TradeLink* link = nullptr);
  int OnLinkStatus(const void* transport, int newState, int oldState) override;
  int GetAnsData(char* head, int group, char*& buf, int& count, int bufLen) override;
protected:
  std::vector<int> QueryFuns() override;
  std::vector<int> OwnAutoList() override;
};
class ACCOUNTSTORE_API CTradeServeCredit : public CTradeServeAccount {
public:
  explicit CTradeServeCredit(int id, IKR_TradeLink* link = nullptr);
  int OnLinkStatus(const void* transport, int newState, int oldState) override;
  int GetAnsData(char* head, int group, char*& buf, int& count, int bufLen) override;
protected:
  std::vector<int> QueryFuns() override;
};
class ACCOUNTSTORE_API CTradeServeOption : public CTradeServeAccount {
public:
  explicit CTradeServeOption(int id, IKR_TradeLink* link = nullptr);
  int OnLinkStatus(const void* transport, int newState, int oldState) override;
  int GetAnsData(char* head, int group, char*& buf, int& count, int bufLen) override;
  int SetAutoMaintain(int* funNos, int count) override;
  void BindQueries() override;
  // The id of the companion stock server made for the account's stock part, 0 when none.
  int CompanionId() const { return m_nCompanion; }
protected:
  std::vector<int> QueryFuns() override;
  // Makes the companion from the stock login information, or hands that to the companion made before.
  void MakeCompanion();
  int m_nCompanion;
};
// The balance front: registered under 20000 + the trade server's id, it asks a balance server which
// trade servers to use and hands them to its trade server; after three failures the trade server
// connects to its own configured list and the front stops asking until the failover asks it again.
class ACCOUNTSTORE_API CTradeServeBalance : public CKR_ZIVeravServe {
public:
  explicit CTradeServeBalance(int id, IKR_TradeLink* link = nullptr);
  void OnTimerTick() override;
  void BindQueries() override {}
  int OnConnectServer(int kind, CKRZIVeravServerInfo* list, int count, int storeOnly) override;
  int OnLinkStatus(const void* transport, int newState, int oldState) override;
  int FillAccountInfo(CKRZIVeravServerAccountInfo*& out, int index) override;
  void OnMaintainAnswer(KR_struAnsPack* pack) override;
  int AskBalancer() override;
  // Sends a balance request when one is due (no transport call under the server lock).
  void RequestServers();
  // Hands the held rows, or after three failures the trade server's own list, to the trade server.
  void ApplyServers();

  // The balancer's class of a trade kind (10001..10004), 0 for anything else.
  static int ServerClassOf(int kind);
  int Failures();
  int HeldRows();
  bool Asking();
  bool Pending();

private:
  // Connects to the first balance entry; a connect that cannot start counts and is tried again.
  int ConnectBalancer();
  std::vector<CKRZIVeravServerInfo> UsableServers();  // under the server lock

  std::vector<char> m_rows;  // the last answer's rows, 145 bytes each
  int m_nRows;
  ULONGLONG m_nRequestTime;
  int m_nPending;
  int m_nFailures;
  int m_nAsking;
  unsigned m_nRequestSeq;
};

// ---------------------------------------------------------------------------------------------
// The site speed tester: one per process, outside the registry.
// ---------------------------------------------------------------------------------------------
class ACCOUNTSTORE_API CTradeServerSpeed : public CKR_ZIVeravServe {
public:
  CTradeServerSpeed();
  ~CTradeServerSpeed() override;
  // Starts a test of the list for the window of the caller's head (its message at +69). The entries of
  // an earlier test go with their links. 0; -1 for a null list, a count of 0 or a null head.
  virtual int TestServers(CKRZIVeravServerInfo* list, int count, const char* head);
  int OnLinkStatus(const void* transport, int newState, int oldState) override;
  void OnMaintainAnswer(KR_struAnsPack* pack) override;
  void OnTimerTick() override;
  // The result row of the entry the posted head names (index byte, pack id); closes its link. -1.
  int GetAnsData(char* head, int group, char*& buf, int& count, int bufLen) override;
  int FillAccountInfo(CKRZIVeravServerAccountInfo*&, int) override { return 0; }
  // Sends the probe over the link named (once, on its ready link).
  void SendProbe(const void* transport) { m_book.SendProbe(transport); }
  // Closes every entry's link and forgets the entries (library exit).
  void EndEntries() { m_book.EndEntries(); }

  int EntryCount() { return m_book.EntryCount(); }
  int OpenLinks() { return m_book.OpenLinks(); }
  // Results posted so far (by every test), and link changes the tester was told of.
  long Posted() const { return m_book.Posted(); }
  long StatusCalls() const { return m_book.StatusCalls(); }

  static const int kMaxEntries = CKR_SpeedBook::kMaxEntries;

private:
  CKR_SpeedBook m_book;
  int m_nStarted;
};

// The tester, null until the first test.
ACCOUNTSTORE_API std::shared_ptr<CTradeServerSpeed> KR_SpeedTester();
// Creates it on first use.
ACCOUNTSTORE_API std::shared_ptr<CTradeServerSpeed> KR_MakeSpeedTester();
// Ends it (library exit): worker stopped, links closed.
ACCOUNTSTORE_API void KR_EndSpeedTester(int timeoutMs);
// The receive callback of the tester's links: probe answers go to the tester, never to the queues.
// 0; -1 null head; -2 no memory for the head copy.
ACCOUNTSTORE_API int OnRecvSpeedAnswer(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1, char* r2,
                                       char* r3, char* r4);
// The link-status callback of the tester's links: -1 null transport, 0 no tester, else the tester's.
ACCOUNTSTORE_API int OnSpeedLinkStatus(CKR_ReqDataApi* api, int newState, int oldState);

// The send path behind KR_ZIVeravSendReqData.
ACCOUNTSTORE_API int SendTradeRequest(CKR_ZIVeravServe* server, char* head, char* body);
// The link-status callback of every server transport.
ACCOUNTSTORE_API int OnTradeLinkStatus(CKR_ReqDataApi* api, int newState, int oldState);
// The same walk for any link identity (doubles included).
ACCOUNTSTORE_API int KR_AccountStoreLinkStatus(const void* transport, int newState, int oldState);

// ---------------------------------------------------------------------------------------------
// The answer road of the layer
// ---------------------------------------------------------------------------------------------
// The receive callback of every server transport: copy, cut, hand-off, queue. 0, -1 null head, -2 no
// memory for the head copy.
ACCOUNTSTORE_API int OnRecvTradeAnswer(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1, char* r2,
                                       char* r3, char* r4);
// The same for answers the local calculation hands back (never handed to it again).
ACCOUNTSTORE_API int OnRecvCalcAnswer(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1, char* r2,
                                      char* r3, char* r4);
// Starts the five dispatch threads once. 0; -3 when a thread cannot start.
ACCOUNTSTORE_API int StartTradeAnsDispatchThreads();
// Stops them (library exit); queued and stored answers are freed.
ACCOUNTSTORE_API void KR_StopTradeAnsDispatch(int timeoutMs);
// One group of a stored window answer. 0; -1 group above 4; -2 not stored. answered, when given, receives
// the stored answer's own head.
ACCOUNTSTORE_API int GetStoredAnsData(int group, __KR_AnsHead_Normal* head, char*& buf, int& count, int bufLen,
                                      __KR_AnsHead_Normal* answered = nullptr);
// The local calculation's hand-off: (message id, head copy, five arrays) -> 0 when it took the answer.
typedef int (*KR_CalcHandOffFun)(int msg, char* head, char* r0, char* r1, char* r2, char* r3, char* r4);
// Sets the hand-off (null: none); returns the previous one.
ACCOUNTSTORE_API KR_CalcHandOffFun KR_SetCalcHandOff(KR_CalcHandOffFun fn);
ACCOUNTSTORE_API int KR_TradeAnsStoredCount();
ACCOUNTSTORE_API int KR_TradeAnsQueuedCount();
// Drops stored answers not fetched in full within 5 minutes, or whose windows are gone. How many.
ACCOUNTSTORE_API int KR_PurgeTradeAnsStored();
// The queue (0..4) of a service type and window.
ACCOUNTSTORE_API int KR_TradeAnsQueueOf(int serviceType, bool hasWindow);

// ---------------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------------
typedef std::shared_ptr<CKR_ZIVeravServe> KR_ServeRef;

// A counted reference to a registered server, or null.
ACCOUNTSTORE_API KR_ServeRef KR_FindServer(int id);
// Every registered server, ascending id.
ACCOUNTSTORE_API std::vector<KR_ServeRef> KR_AllServers();
// Registers an object under an id (tests and the kinds that make companion servers). False when taken.
ACCOUNTSTORE_API bool KR_RegisterServer(int id, KR_ServeRef server);
// The next id of the counter.
ACCOUNTSTORE_API int KR_NextServerId();
// Ends every server and forgets the lists and the counter (tests; the exit step ends the servers only).
ACCOUNTSTORE_API void KR_ResetAccountStore();
// The local calculation switch of a kind (10111/10112 stock, 10113 future, 10114 option).
ACCOUNTSTORE_API int KR_GetSelfCalcSwitch(int kind);
ACCOUNTSTORE_API void KR_SetSelfCalcSwitch(int kind, int value);
// Reads the three switches from the configuration file.
ACCOUNTSTORE_API void KR_ReadSelfCalcSwitches();

// ---------------------------------------------------------------------------------------------
// The layer's link thread: connects and balance questions decided inside callbacks run here.
// ---------------------------------------------------------------------------------------------
// Runs job on the link thread after delayMs (0: at once). The job owns what it captures.
ACCOUNTSTORE_API void KR_PostLinkJob(std::function<void()> job, int delayMs = 0);
// Waits until every job due by now has run (at most timeoutMs). True when it has.
ACCOUNTSTORE_API bool KR_FlushLinkJobs(int timeoutMs);
// Stops the link thread; jobs not yet run are dropped.
ACCOUNTSTORE_API void KR_StopLinkThread(int timeoutMs);
// How long a refused connect waits before it is tried again (the transport's own pace: 5000 ms).
ACCOUNTSTORE_API int KR_SetConnectRetryDelay(int ms);

// ---------------------------------------------------------------------------------------------
// Local order files
// ---------------------------------------------------------------------------------------------

ACCOUNTSTORE_API void RecordLocalOrders(int count, int funNo, const char* rows);
ACCOUNTSTORE_API int GetLocalOrders(int funNo, const char* account, char*& buf, int& count, int bufLen);
ACCOUNTSTORE_API int SaveLocalOrderFiles();
ACCOUNTSTORE_API std::string FindAccountByHolder(const char* holder);
// Reads today's file of an account. 1 when read (or its head has another size), 0 otherwise.
ACCOUNTSTORE_API int ReadLocalOrderFile(const char* account, int funNo, std::vector<char>& rows, int& count);
ACCOUNTSTORE_API int WriteLocalOrderFile(int count, const char* account, int funNo, const char* rows);
// The row size of an order kind (216, 218, 210), or 0.
ACCOUNTSTORE_API int KR_LocalOrderRowSize(int funNo);
// The path of an account's file; empty when the account text may not go into a path.
ACCOUNTSTORE_API std::string KR_LocalOrderPath(int funNo, const char* account);
// Forgets the caches (tests).
ACCOUNTSTORE_API void KR_ResetLocalOrders();
