// The panes of the query deck built so far: orders of the day (tab " 委托 ") and fills of the day
// (tab " 成交 "). Each shows the account's kept query (140303, 140306: the trade data layer keeps them and
// tells the pane of every change) and asks the server itself on "刷新" (990000, 990001, answered under
// 140303 and 140306).
#pragma once

#include <vector>

#include "KrQueryDeck.h"
#include "TradeRecOptionQuery.h"

class QUERYDECK_API CKRWnd_QueryEntrust : public CKR_QueryPaneBase {
  DECLARE_DYNCREATE(CKRWnd_QueryEntrust)

 public:
  enum { kPlainQuery = 140303, kForcedQuery = 990000, kRefreshCmd = 32507, WM_KRQUERY_REFRESHENTRUST = 10001 };
  CKRWnd_QueryEntrust();
  // Sends the plain (forced: false) or forced query. Whether it counts as sent.
  bool SendQuery(bool forced);
  // Answers shown so far.
  int AnswersShown() const { return m_nShown; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnRefreshEntrust(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
  // Shows the kept rows the layer holds now.
  void ShowKeptRows();

  KRLISTCTRL_HEAD m_heads[40];
  CKROptionReqFun0303 m_query;
  int m_nShown;
};

class QUERYDECK_API CKRWnd_QueryBusiness : public CKR_QueryPaneBase {
  DECLARE_DYNCREATE(CKRWnd_QueryBusiness)

 public:
  enum { kPlainQuery = 140306, kForcedQuery = 990001, kRefreshCmd = 32506 };
  CKRWnd_QueryBusiness();
  bool SendQuery(bool forced);
  int AnswersShown() const { return m_nShown; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
  void ShowKeptRows();
  void ShowRows(const char* rows, int count);

  KRLISTCTRL_HEAD m_heads[40];
  CKROptionReqFun0303 m_query;
  std::vector<char> m_shownRows;  // the rows the list shows: the answer's without those the client made
  int m_nShown;
};
