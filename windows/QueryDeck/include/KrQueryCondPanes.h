// Three small panes of the query deck:
//   CKRWnd_QueryCondTrigger          tab "条件单 ": the condition orders the CondTrigger engine holds, reloaded
//                                    every 2 seconds; cancels the one shown in the selected row, or all;
//   CKRWnd_QueryBeExerciseDesignate  tab "行权指派": the account's exercise assignments (140308); without the
//                                    option trade server at creation it retries every 5 seconds while shown;
//   CKRWnd_QueryCoveredShortage      tab "备兑补足": the covered positions whose locked underlying falls short
//                                    (140309); it looks for the server only when it is created.
// All three run on the window thread; the engine locks its own table and the panes only read copies.
#pragma once

#include <vector>

#include "KrCondTrigger.h"
#include "KrQueryDeck.h"
#include "TradeRecOptionHistory.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecStockQuery.h"

class QUERYDECK_API CKRWnd_QueryCondTrigger : public CKR_QueryPaneBase {
  DECLARE_DYNCREATE(CKRWnd_QueryCondTrigger)

 public:
  enum { kTimer = 10001, kTimerMs = 2000, kCmdRefresh = 32511, kCmdCancel = 32512, kCmdCancelAll = 32513 };
  CKRWnd_QueryCondTrigger();
  ~CKRWnd_QueryCondTrigger() override;

  // Reloads the engine's table into the list, then tells the conditions that fired and failed since the
  // last time (TellFailures).
  void Reload();
  // A reached condition whose order failed (its account logged out, no account fields, the pipe refusing)
  // has left the engine's table: the main window tells it as it happens; one that no main window was there to
  // tell is told once in the process (whichever condition pane reloads first) in a message box "提示" over the
  // list, so the trader learns why the condition went from the list without an order. The number told now.
  int TellFailures();
  // The records the pane holds (the engine's order) and their count.
  int RecordCount() const { return m_nCount; }

 protected:
  void CancelSelected();
  void CancelAll();

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnCancel(WPARAM, LPARAM);
  afx_msg LRESULT OnCancelAll(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  KRLISTCTRL_HEAD m_heads[40];
  KR_struCondTrigger* m_pRecords;  // the engine's new[] copy
  int m_nCount;
  bool m_bTelling = false;  // a failure box is open (the timer's reloads tell nothing meanwhile)
};

class QUERYDECK_API CKRWnd_QueryBeExerciseDesignate : public CKR_QueryPaneBase {
  DECLARE_DYNCREATE(CKRWnd_QueryBeExerciseDesignate)

 public:
  enum { kFunNo = 140308, kTimer = 10112, kTimerMs = 5000, kCmdRefresh = 32515 };
  CKRWnd_QueryBeExerciseDesignate();

  // Sends the query when the option trade server is known or found now. Whether it counts as sent.
  bool SendQuery();
  // Whether the retry timer was started (at creation, without the server).
  bool RetryTimerStarted() const { return m_bTimer; }
  // The request row of the last query.
  const CKROptionReqFun0302& RequestRow() const { return m_request; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  KRLISTCTRL_HEAD m_heads[40];
  CKROptionReqFun0302 m_request;  // 306 bytes
  bool m_bTimer;
};

class QUERYDECK_API CKRWnd_QueryCoveredShortage : public CKR_QueryPaneBase {
  DECLARE_DYNCREATE(CKRWnd_QueryCoveredShortage)

 public:
  enum { kFunNo = 140309, kListId = 100001, kCmdRefresh = 32516 };
  CKRWnd_QueryCoveredShortage();

  // Sends the query (only with the server found at creation). Whether it counts as sent.
  bool ReqCoveredShortageData();
  const CKRStockReqFun0302& RequestRow() const { return m_request; }

 protected:
  void PlaceList() override;

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgKRTradeCenter(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  KRLISTCTRL_HEAD m_heads[40];
  bool m_bServer;                 // the option trade server was found at creation
  CKRStockReqFun0302 m_request;   // 313 bytes
  std::vector<char> m_rows;       // the last answer's rows
};
