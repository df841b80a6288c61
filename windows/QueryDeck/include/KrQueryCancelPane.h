// The cancellable-order pane of the query deck (tab "可撤单"): the option orders that can still be cancelled,
// read from the trade data layer's kept 140304 rows every 1200 ms, with cancel one ("撤单", a double click or
// the row's image), cancel all ("全撤") and chase ("追单", "全追": cancel, then re-order the cancelled quantity
// at the price chosen in the strip below the list). A chase is two-phase: the cancels go out at once and each
// chased order becomes a pending re-order; when the kept fills (a cancel fill) or orders of the day (status
// '6' or '5') show it cancelled, the pane sends its re-order, once. The rules are QueryKitCore's
// (KrQueryCancelCore.h); this class moves data between the layers, the strip, the list and those rules.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "KrQueryCancelCore.h"
#include "KrQueryCancelStrip.h"
#include "KrQueryDeck.h"
#include "KrQueryHoldCore.h"
#include "KrQueryKept.h"
#include "TradeRecOptionQuery.h"

class QUERYDECK_API CKRWnd_QueryCancel : public CKR_QueryPaneBase {
  DECLARE_DYNCREATE(CKRWnd_QueryCancel)

 public:
  enum {
    kTimer = 10005,
    kTimerMs = 1200,
    WM_KRQUERY_REFRESHCANCEL = 10000,
    kCmdRefresh = 32501,
    kCmdCancel = 32502,
    kCmdCancelAll = 32503,
    kCmdChase = 32504,
    kCmdChaseAll = 32505,
    kStripHeight = 30,
  };
  // The four commands.
  enum Action { kCancelOne = 0, kCancelAll = 1, kChaseOne = 2, kChaseAll = 3 };

  CKRWnd_QueryCancel();
  ~CKRWnd_QueryCancel() override;

  CKRDialog_Cancel& Strip() { return m_strip; }
  // Runs a command; row: the list's row for one order (-1: the selected row).
  void RunAction(int action, int row = -1);
  // Re-reads the kept rows, runs the re-order step while re-orders are pending, shows the cancellable orders.
  void Refresh();
  // Re-orders still waiting for their order to be cancelled.
  int PendingCount() const { return (int)m_pending.size(); }
  bool IsPending(const std::string& orderNo) const { return m_pending.count(orderNo) != 0; }
  // Ticks of the refresh timer so far (whether or not they refreshed).
  int TimerTicks() const { return m_nTimerTicks; }
  // For tests: the refresh period of the panes created from now on (0: the usual kTimerMs).
  static void SetRefreshMs(int ms);
  static int RefreshMs();

 protected:
  // A copy of rows the trade pipe hands out (new[] buffer, its byte size and row count).
  using Rows = krquery::TradeRows;
  void ReadKept(int funNo, int rowSize, Rows& rows);
  void ReadAnswer(int funNo, int rowSize, __int64 packId, Rows& rows);
  // The option market server (type 10213), and the code table (1012) and basic information (1032) it keeps.
  void FindMarket();
  void LoadLists(bool basicsToo);
  bool MarketLinked();
  bool ReadSnapshot(const CKRDCM_struOptionMarketCode& key, KRMD_struOptionSnapshot& snap);
  void RequestSnapshots(const std::vector<CKRDCM_struOptionMarketCode>& keys);
  // The cancel rows of one command, request by request.
  typedef std::vector<std::vector<CKROptionReqFun0201>> CancelBatches;
  void ChooseAndSend(bool all, int row);
  // Sends the requests in turn until one is refused; sent gets the order numbers of the rows that went out.
  void SendCancels(CancelBatches& batches, std::set<std::string>& sent);
  void ReorderStep();
  void Tip(const char* text);
  int DecimalsOf(const char* contract) const;
  void PlaceList() override;

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnDestroy();
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnRefreshCmd(WPARAM, LPARAM);
  afx_msg LRESULT OnCancelCmd(WPARAM, LPARAM);
  afx_msg LRESULT OnCancelAllCmd(WPARAM, LPARAM);
  afx_msg LRESULT OnChaseCmd(WPARAM, LPARAM);
  afx_msg LRESULT OnChaseAllCmd(WPARAM, LPARAM);
  afx_msg LRESULT OnRowCancel(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnRefreshCancel(WPARAM, LPARAM);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnMarketAnswer(WPARAM wParam, LPARAM);
  DECLARE_MESSAGE_MAP()

  CKRDialog_Cancel m_strip;
  KRLISTCTRL_HEAD m_heads[40];
  int m_nMarket;  // the option market server, -1 until found
  CRITICAL_SECTION m_csRows;  // over the three kept copies
  Rows m_cancellable, m_fills, m_orders;  // 140304, 140306, 140303
  Rows m_answer200, m_answer201;
  std::vector<CKRDCM_struOptionMarketCode> m_codes;
  std::vector<KRMD_struOptionBasicInfo> m_basics;
  krquery::CancelBatchBuffers m_cancelRows;  // the working memory of the cancel builds, kept between commands
  std::map<std::string, bool> m_pending;
  int m_nChase, m_nAll, m_nChaseKind;
  int m_nPriceType, m_nChoice;  // copied from the strip at the last chase
  CKR_QueryOrderRows m_refs;
  // The re-order rows of each request sent (by pack id) that no answer has answered yet: when the rest of a
  // request never comes (or its link goes first) the trader is told which to look up in 当日委托.
  krhold::WaitingOrders m_reorders{64};
  krquery::WaitedCancels m_cancels{64};  // the cancel rows of each request, the same way
  bool m_bBusy;          // a command or step is running (its boxes pump the timer)
  bool m_bAccountTold;   // "未能找到期权账户" shown since the account was last found
  int m_nTimerTicks;
};
