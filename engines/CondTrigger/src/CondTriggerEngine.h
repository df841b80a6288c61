// The condition-order engine: the table of conditions, the worker that checks them every 500 ms, the
// firing of a reached condition through the trade pipe and the hidden window that receives the order
// answers. Everything outside the library is reached through the engine kit (KR_Kit()).
//
// Exactly once: a reached condition is marked firing with its fresh order reference under the table
// lock before anything is sent and leaves the table in the same pass. Passes, cancels and answers all
// take the table lock, so no later pass, cancel or answer can find it again; answers only log. The
// orders sent are remembered (bounded) with their state, for the answers and for tests.
#pragma once

#include "KrAfx.h"

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "KrCondTrigger.h"
#include "KrEngineKit.h"
#include "KrEngineMarketRows.h"
#include "KrHeads.h"
#include "ToolBox.h"

class CKR_CondTriggerEngine;

// States of a condition and of an order it sent.
enum KR_CondState {
  KR_CONDSTATE_ARMED = 0,     // in the table, waiting for its price
  KR_CONDSTATE_FIRING = 1,    // reached: its rows are being built and sent
  KR_CONDSTATE_SENT = 2,      // a row went to the trade pipe
  KR_CONDSTATE_ANSWERED = 3,  // the row's answer came
  KR_CONDSTATE_FAILED = 4,    // nothing was sent, or the pipe refused, or the answer was an error
};

struct KR_CondEntry {
  KR_struCondTrigger rec;
  int state;
  char szOrderRef[24];
};

struct KR_CondOrder {  // one row sent
  char szOptionCode[17];
  int server;
  char szOrderRef[24];
  __int64 packId;
  int state;
};

// The hidden window of the engine: answers of the market data layer (1925) and of the orders (1825).
// Message-only, owned by the thread that started the engine.
class CKRVirtureWnd : public CWnd {
  DECLARE_DYNAMIC(CKRVirtureWnd)
 public:
  CKRVirtureWnd();
  ~CKRVirtureWnd() override;
  virtual void BeginModalState();
  virtual void EndModalState();

  CKR_CondTriggerEngine* m_pEngine;
  char m_szAnsHead[205];
  int m_nBusy;
  int m_nWaiting;

 protected:
  afx_msg LRESULT OnMsgMarketAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgWaitIdle(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CKR_CondTriggerEngine {
 public:
  CKR_CondTriggerEngine();
  ~CKR_CondTriggerEngine();  // stops the worker (bounded wait), frees everything
  CKR_CondTriggerEngine(const CKR_CondTriggerEngine&) = delete;
  CKR_CondTriggerEngine& operator=(const CKR_CondTriggerEngine&) = delete;

  // Creates the hidden window on the calling thread and, with runWorker, the worker thread. False when
  // the window or the thread could not be made.
  bool StartEngine(bool runWorker = true);
  // Asks the worker to stop and waits at most timeoutMs. True when it has ended (or never ran).
  bool StopWorker(DWORD timeoutMs);
  bool WorkerRunning() const { return m_hThread != nullptr; }

  // ---- the table (the exports)
  int SetConditions(KR_struCondTrigger* records, int count);
  int GetConditions(KR_struCondTrigger*& records, int& count, int capacityBytes);
  int Cancel(const char* code, int kind, __int64 triggerPrice);
  int CancelAll();

  // ---- one worker cycle and its parts (the worker calls RunCycle; tests may step them)
  void RunCycle();
  void ScanTriggers();
  void RefreshSubscription();
  int SendSnapshotRequest();
  __int64 PriceByKind(const char* code, int kind);

  // ---- answers, on the window's thread
  void OnTradeAnswer(const __KR_AnsHead_Normal& head);
  void OnMarketAnswer(const __KR_AnsHead_Normal& head);

  // ---- what tests look at
  HWND AnswerWindow() const { return m_pWnd ? m_pWnd->GetSafeHwnd() : nullptr; }
  int TradeServerId() const { return m_nTradeServer; }
  int MarketHandle() const { return m_nMarketHandle; }
  std::vector<KR_CondEntry> Table();
  std::vector<KR_CondOrder> Orders();
  // The failures of reached conditions after a sequence number (the export KR_GetCondTriggerFailures).
  std::vector<KR_struCondTriggerFailure> Failures(int afterSeq);
  // The order reference as it is made for the next row (it advances the counter when there is no MAC).
  std::string MakeOrderReference();

 private:
  static DWORD WINAPI ConditionWorkerProc(LPVOID param);
  void RenewServers();
  void FindMarketHandle();
  void FindOptionTradeAccount();
  void CheckFills();
  void LoadBasicInfo();
  void IndexCodeList();
  void IndexBasicInfo();
  const KRMD_struOptionSnapshot* SnapshotOf(const char* code) const;
  void FireCondition(KR_CondEntry& c, int marketType, __int64 unit, int fourDecimals, const char* basic);
  void SplitByHoldings(KR_CondEntry& c, int marketType, int buyType, __int64 buyPrice, int sellType, __int64 sellPrice,
                       int closePriority, int decimals);
  bool SendRow(KR_CondEntry& c, char* row, int decimals);
  void LogOrderRow(const KR_CondEntry& c, const char* row, int decimals);
  void LogOrderAnswers(const char* rows, int count);
  bool FillAccountFields(char* row);
  int FindShareholderRow(int marketCode);
  void ReportFailure(int level, const char* text);
  void PlayParamSound(int kind);  // krquery::kSoundFill, kSoundOrderSent or kSoundOrderFailed

  // table and its state
  std::vector<KR_CondEntry> m_table;
  // The condition being fired (its failures are kept for the condition list) and the failures kept.
  const KR_CondEntry* m_pFiring = nullptr;
  std::mutex m_failMx;
  std::deque<KR_struCondTriggerFailure> m_failures;
  int m_nFailSeq = 0;
  HANDLE m_hThread;
  HANDLE m_hWake;
  // The module the worker's code is in, held by the worker while it runs: a module freed meanwhile (a host
  // that unloads the window library which brought this one in) stays mapped until the worker has ended.
  HMODULE m_hWorkerModule = nullptr;
  volatile LONG m_nStop;
  CRITICAL_SECTION m_csTable;
  CRITICAL_SECTION m_csOrder;
  int m_nTradeServer;
  int m_nMarketHandle;
  // the subscription and the layer copies (new[] arrays and counts)
  char* m_pRequest;
  int m_nRequest;
  char* m_pCodes;
  int m_nCodes;
  char* m_pSnapshots;
  int m_nSnapshots;
  char* m_pBasic;
  int m_nBasic;
  char* m_pHoldings;
  int m_nHoldings;
  char* m_pAnswers;
  int m_nAnswers;
  char* m_pFills;
  int m_nFills;
  char m_template[338];
  CKRZIVeravServerAccountInfo* m_pTradeAccounts;
  int m_nTradeAccounts;
  CKRRADorivuServerAccountInfo* m_pMarketAccounts;
  int m_nMarketAccounts;
  int m_nTradeAccount;
  int m_nLastFillCount;
  CKRVirtureWnd* m_pWnd;
  int m_nHolderRow;
  char m_szMac[13];
  bool m_bMacRead;
  int m_nRefCounter;
  char m_szOrderRef[24];
  char m_szRiskMsg[256];
  int m_nRiskMsgSize;
  int m_nRefreshCycle;
  // indexes: code (up to 16 characters) -> first record
  std::unordered_map<std::string, int> m_codeIndex;
  std::unordered_map<std::string, int> m_basicIndex;
  struct SnapKey {
    uint64_t hi, lo;  // the code's 16 characters (zero-filled after its end) as two big-endian numbers
    int index;
    bool operator<(const SnapKey& o) const { return hi < o.hi || (hi == o.hi && lo < o.lo); }
    bool SameCode(const SnapKey& o) const { return hi == o.hi && lo == o.lo; }
  };
  std::vector<SnapKey> m_snapIndex;  // the pass's copy sorted by code, rebuilt once per pass
  std::deque<KR_CondOrder> m_orders;
};

// ---- the process-wide engine (the exports' side) ----------------------------------------------------
// At most one engine exists; start and stop are serialised by the start lock, and the table functions
// run under it too, so an engine is never used while it is being stopped.

// Creates and starts the engine when none runs (runWorker false: the window only, tests step it).
// A second call while started does nothing. 0; -1 when the engine could not start.
int KrCondTrigger_Start(bool runWorker = true);
// Stops the worker (at most timeoutMs) and frees the engine and its conditions. An engine whose worker
// does not end in time is left alive (logged) rather than freed under it. 0; -1 on that time-out.
int KrCondTrigger_Stop(DWORD timeoutMs);
// Runs fn(engine) under the start lock; without an engine returns none.
int KrCondTrigger_With(int (*fn)(CKR_CondTriggerEngine& e, void* arg), void* arg, int none);
// The current engine (tests only: they stop nothing while they use it).
CKR_CondTriggerEngine* KrCondTrigger_Engine();
