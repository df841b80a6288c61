// The panes of the query deck built so far: orders of the day (tab " 委托 ") and fills of the day
// (tab " 成交 "). Both show a query the trade data layer keeps (140303, 140306: it tells the pane of every
// change) and ask the server itself on "刷新" (990000, 990001, answered under 140303 and 140306); they differ in
// their columns and rows, which CKRWnd_QueryDayRows takes as data.
#pragma once

#include <vector>

#include "KrQueryDeck.h"
#include "TradeRecOptionQuery.h"

// A pane of the account's rows of the day.
class QUERYDECK_API CKRWnd_QueryDayRows : public CKR_QueryPaneBase {
  DECLARE_DYNAMIC(CKRWnd_QueryDayRows)

 public:
  struct PaneShape {
    int kind;        // the list's pane kind
    int plainQuery;  // the kept query
    int forcedQuery;
    int mode;        // the query row's mode
    int rowSize;
    int refreshCmd;  // the menu's "刷新"
  };
  // Sends the plain query (the kept one: its current rows are shown at once) or the forced one. Whether it
  // counts as sent.
  bool SendQuery(bool forced);
  // Answers shown so far.
  int AnswersShown() const { return m_nShown; }

 protected:
  CKRWnd_QueryDayRows(const PaneShape& shape, int (*fillHeads)(KRLISTCTRL_HEAD (&)[40]));
  // Shows rows of an answer or of the kept query (an answer without rows empties the list).
  virtual void ShowRows(const char* rows, int count);
  // "刷新": the forced query.
  virtual void Refresh();

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  PaneShape m_shape;
  int (*m_fillHeads)(KRLISTCTRL_HEAD (&)[40]);
  KRLISTCTRL_HEAD m_heads[40];
  CKROptionReqFun0303 m_query;
  int m_nShown;
};

class QUERYDECK_API CKRWnd_QueryEntrust : public CKRWnd_QueryDayRows {
  DECLARE_DYNCREATE(CKRWnd_QueryEntrust)

 public:
  enum { kPlainQuery = 140303, kForcedQuery = 990000, kRefreshCmd = 32507, WM_KRQUERY_REFRESHENTRUST = 10001 };
  CKRWnd_QueryEntrust();

 protected:
  afx_msg LRESULT OnRefreshEntrust(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

class QUERYDECK_API CKRWnd_QueryBusiness : public CKRWnd_QueryDayRows {
  DECLARE_DYNCREATE(CKRWnd_QueryBusiness)

 public:
  enum { kPlainQuery = 140306, kForcedQuery = 990001, kRefreshCmd = 32506 };
  CKRWnd_QueryBusiness();

 protected:
  void ShowRows(const char* rows, int count) override;
  void Refresh() override;
  DECLARE_MESSAGE_MAP()

  std::vector<char> m_shownRows;  // the rows the list shows: the answer's without those the client made
};
