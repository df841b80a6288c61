// The builder's query tabs: the fills of the day (CKR_BusinessQuery, 140306) and the orders of the day
// (CKR_EntrustQuery, 140303), each a plain child window filled by one query grid in the builder's form. A view
// finds the option trade server, asks it once (again on the grid's "刷新"), and on every answer for its
// function shows the rows the trade data layer maintains; the fill view leaves out the rows the data layer
// itself makes for cancels ("KRCD_"). The server is kept while it lives and its account is logged in: after a
// lost link and a new login on a new server the view's timer (while shown) looks it up again and asks the new
// one. Errors go to the log (module 40009). User-interface thread only.
#pragma once

#include <vector>

#include "KrAccountStore.h"
#include "KrComboBuilderWidgets.h"
#include "KrLayoutRecords.h"
#include "KrQueryGrid.h"

enum : UINT {
  KR_COMBOQ_FILL_GRID = 43339,
  KR_COMBOQ_ORDER_GRID = 43338,
  KR_COMBOQ_FILL_TIMER = 100009,
  KR_COMBOQ_ORDER_TIMER = 100002,
  KR_COMBOQ_FILL_REFRESH = WM_USER + 31482,   // 32506, the fill grid's "刷新"
  KR_COMBOQ_ORDER_REFRESH = WM_USER + 31483,  // 32507, the order grid's "刷新"
};

// What the fill and order views share.
class COMBOBUILDER_API CKR_ComboQueryView : public CWnd {
 public:
  ~CKR_ComboQueryView() override;
  CKR_QueryGridCtrl& Grid() { return m_grid; }
  int ServerId() const { return m_nServerId; }
  // Creates the view as a child of parent.
  BOOL CreateView(CWnd* parent, const CRect& rect, UINT nId);
  // Looks the option trade server up again; false when there is none.
  bool GetTradeAccountInfo();
  // Keeps the option trade server while the trade data layer knows it and its account is logged in; otherwise
  // looks it up again, and when a logged-in server is held that was not, sends the view's query there (its
  // rows' notices come from the server asked). Whether it looked up and asked a new one.
  bool HoldTradeServer();
  // Sends the view's query; false when the row could not be prepared or the send failed (both logged).
  bool RequestRows();

 protected:
  struct Setting {
    int function;        // 140306 / 140303
    UINT gridId;
    int gridKind;        // 2 fills, 3 orders
    UINT timer;
    int recordSize;
    const char* requestName;   // the operation named in the log lines
    const char* prepareError;  // the log text when the row cannot be prepared
    const char* sendError;     // the log text when the send fails
    const char* answerName;    // the answer handler named in the log lines
    UINT timerMs = 500;        // the period of the view's timer
  };
  explicit CKR_ComboQueryView(const Setting& setting);
  virtual void SetColumns() = 0;
  // The last step of creation (after the columns and the timer); -1 ends creation.
  virtual int AfterCreate() { return 0; }
  // Rows of the data layer as the grid shows them (the fill view drops some); count updated.
  virtual void FilterRows(char* rows, int& count) { (void)rows, (void)count; }
  void ApplyHeads(const std::vector<KRGRIDCTRL_HEAD>& heads);
  void RefreshRows();
  void LogError(const char* function, int line, const char* text);

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnMsgKRTradeCenter(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

  Setting m_set;
  CKR_QueryGridCtrl m_grid;
  std::vector<KRGRIDCTRL_HEAD> m_heads;
  CKRZIVeravServerAccountInfo* m_pAccounts;
  int m_nAccountCount;
  int m_nServerId, m_nServerIndex;
  char* m_pRows;
  int m_nRowBytes;
};

class COMBOBUILDER_API CKR_BusinessQuery : public CKR_ComboQueryView {
 public:
  CKR_BusinessQuery();
  bool ReqBusinessData() { return RequestRows(); }

 protected:
  void SetColumns() override;
  void FilterRows(char* rows, int& count) override;
};

class COMBOBUILDER_API CKR_EntrustQuery : public CKR_ComboQueryView {
 public:
  CKR_EntrustQuery();
  bool ReqEntrustData() { return RequestRows(); }

 protected:
  void SetColumns() override;
};
