// The builder's cancellable-order tab (CKR_CancelQuery, 140304, grid 43337 of kind 1) with its bar
// (CKR_ComboCancelBar: "全撤", "全追" and the price of the re-orders). Beside the frame every query view
// shares (KrComboQueryViews.h) the view cancels the clicked order or all listed ones (140201) and, for a
// chase (追单), orders the cancelled quantity again (140200) once the cancel shows in the day's fills or
// orders, at the price the bar chose. It asks the market data layer for the snapshots of the listed
// contracts when that list changes. The log writers below are also used by the builder's other order paths.
// User-interface thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "KrComboQueryViews.h"
#include "KrMarketCodes.h"
#include "KrQueryCancelStrip.h"
#include "KrQueryHoldCore.h"
#include "KrQueryCancelCore.h"
#include "KrQuoteRows.h"
#include "TradeRecOptionOrder.h"

enum : UINT {
  KR_COMBOQ_CANCEL_GRID = 43337,
  KR_COMBOQ_CANCEL_SETUP_TIMER = 112246,    // server and market lookups, 500 ms
  KR_COMBOQ_CANCEL_REORDER_TIMER = 112245,  // re-order pass while orders wait, 1200 ms
  KR_COMBOQ_CANCEL_REFRESH = WM_USER + 31477,   // 32501 "刷新"
  KR_COMBOQ_CANCEL_ONE = WM_USER + 31478,       // 32502 "撤单"
  KR_COMBOQ_CANCEL_ALL = WM_USER + 31479,       // 32503 "全撤"
  KR_COMBOQ_CHASE_ONE = WM_USER + 31480,        // 32504 "追单"
  KR_COMBOQ_CHASE_ALL = WM_USER + 31481,        // 32505 "全追"
};

// The builder's bar: the kit's strip with the market kinds "FAK" and "FOK" only.
class COMBOBUILDER_API CKR_ComboCancelBar : public CKRDialog_Cancel {
 public:
  CKR_ComboCancelBar() = default;

 protected:
  void KindPicked(int item) override;
};

// Log writers (module given, or the builder's 40009): one line per order row sent (level 2; price types
// without a line write nothing), per 140200 answer row and per 140201 answer row (level 7).
COMBOBUILDER_API void LogOrderLine(const char* direction, long long quantity, int priceType, long long price,
                                   const char* name, const char* code, int decimals, int module);
COMBOBUILDER_API void LogOrderAnswers(int count, const CKROptionAnsFun0200* rows, int module);
COMBOBUILDER_API void LogCancelAnswers(int count, const CKROptionAnsFun0201* rows);
// A failure of the views' own steps (level 6): the function, the source line and what failed.
COMBOBUILDER_API void LogFailureLine(const char* function, int line, const char* text, int module);

class COMBOBUILDER_API CKR_CancelQuery : public CKR_ComboQueryView {
 public:

  CKR_CancelQuery();
  ~CKR_CancelQuery() override;

  bool ReqCancelData() { return RequestRows(); }
  CKR_ComboCancelBar& Bar() { return m_bar; }
  // The contract numbers that wait for their cancel before they are ordered again.
  const std::map<std::string, bool>& Pending() const { return m_pending; }
  // Snapshot requests (1104) sent so far.
  int SnapshotRequests() const { return m_nSnapshotRequests; }
  // Cancellable-order answers (140304 with result 0) taken so far.
  int ListAnswers() const { return m_nListAnswers; }

  // The commands, as the grid's menu and clicks and the bar's buttons give them.
  void SingleCancelEntrust(bool reorder);
  void AllCancelEntrust(bool reorder);
  // One re-order pass over the waiting contract numbers.
  void ReorderPass();

 protected:
  void SetColumns() override;
  bool ConnectionReady();
  bool GetMarketAccountInfo();
  void LoadMarketLists();
  // Builds the cancel rows of the orders and sends them in one request; the contract numbers sent (empty
  // when nothing went out).
  std::vector<std::string> SendCancels(const std::vector<const CKROptionAnsFun0304*>& orders);
  void SubscribeSnapshots(const CKROptionAnsFun0304* rows, int count);
  bool ReadSnapshot(const CKRDCM_struOptionMarketCode& key, KRMD_struOptionSnapshot& snap);
  void ReadKept(int funNo, int rowSize, std::vector<char>& out);
  void PlayAnswerSound(bool ok);
  void Command(bool all, bool reorder);

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBarCancelAll(WPARAM, LPARAM);
  afx_msg LRESULT OnBarChaseAll(WPARAM, LPARAM);
  afx_msg LRESULT OnRowClick(WPARAM, LPARAM);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

  CKR_ComboCancelBar m_bar;
  int m_nOptionMarket, m_nStockMarket;
  std::vector<CKRDCM_struOptionMarketCode> m_codes;
  std::vector<KRMD_struOptionBasicInfo> m_basics;
  std::vector<CKRDCM_struOptionMarketCode> m_items;  // the snapshot items last asked for
  std::vector<char> m_dayOrders, m_dayFills, m_answer;
  // The cancel rows and the re-order rows of each request sent (by pack id) that no answer has answered yet:
  // when the rest of a request never comes (or its link goes first) the trader is told which to look up in
  // 当日委托. The latest 16 requests of each are kept.
  krquery::WaitedCancels m_waited{16};
  krhold::WaitingOrders m_reorders{16};
  void TakeCancelAnswer(const __KR_AnsHead_Normal& head, const CKROptionAnsFun0201* rows, int count);
  void TakeReorderAnswer(const __KR_AnsHead_Normal& head, const CKROptionAnsFun0200* rows, int count);
  std::map<std::string, bool> m_pending;
  int m_nPriceType, m_nChoice;
  char m_szMac[13];
  bool m_bMacRead;
  int m_nCounter;
  bool m_bBusy;
  int m_nSnapshotRequests, m_nListAnswers;
};
