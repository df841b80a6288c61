// The window's classes: the host dialog CCancelDlg and its one pane CancelBoard, which holds the query grid.
// Internal to the library (its only export is KR_RegistInit).
#pragma once

#include <vector>

#include "KrAccountStore.h"
#include "KrAfx.h"
#include "KrCancelBoard.h"
#include "KrCancelBoardCore.h"
#include "KrDialogExt.h"
#include "KrLayoutRecords.h"
#include "KrQueryGrid.h"
#include "KrStockTradeLines.h"

class CancelBoard : public CWnd {
 public:
  enum { kMaxHeads = 40, kQueryRowSize = 337 };
  CancelBoard();
  ~CancelBoard() override;
  // The least size of the pane: the grid's fixed columns, its head and two rows, with its scroll bars.
  CSize LeastSize() const;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnMsgKRTradeCenter(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT ReqCancelData(WPARAM wParam = 0, LPARAM lParam = 0);
  afx_msg LRESULT OnMsgCancelSingle(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgCancelAll(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgGridDblClk(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void InitGridHead();
  int GetStockServer();
  // Takes the stock server again when the one held has ended or its account has no login. Whether another
  // server was taken.
  bool HoldStockServer();
  bool PrepareData0304();
  void RefreshGrid();
  int CheckServerState();
  void SingleCancelEntrust();
  void AllCancelEntrust();
  // Cancel rows of n order records; false (and a box) when none can be made. caller: the function named in
  // the log line.
  bool PrepareData0201(const char* records, int n, const char* caller);
  // Sends the cancel rows; logs what went out, or the failure.
  void SendCancelRows(const char* caller);
  void LogCancelSent();
  void LogCancelAnswer();
  void Tip(const char* text, UINT icon);
  const CKRZIVeravServerAccountInfo* Account() const;

  CKR_QueryGridCtrl m_grid;
  KRGRIDCTRL_HEAD m_heads[kMaxHeads];
  int m_nHeadCount;
  CKRZIVeravServerAccountInfo* m_pAccounts;
  int m_nAccountCount;
  int m_nServerId;
  int m_nServerIndex;
  char* m_pQueryRow;
  int m_nQueryRows;
  char* m_pRows;  // the kept 110304 rows, the trade data layer's buffer reused
  int m_nRowCount;
  int m_nRowBytes;
  std::vector<CKRStockReqFun0201> m_cancelRows;
  krstock::WaitedCancels m_waited;  // the cancels sent whose answers are still awaited
  char* m_pAnswer;  // 110201 answer rows, the trade pipe's buffer reused
  int m_nAnswerCount;
  int m_nAnswerBytes;
  int m_nDblClkRow;
  int m_nCancelSource;  // 0 the grid's action row, 1 the double-clicked row
};

class CCancelDlg : public CKR_DialogExt {
  DECLARE_DYNCREATE(CCancelDlg)

 public:
  CCancelDlg();
  ~CCancelDlg() override;
  // Neither Enter nor Escape closes the window (the grid hears Enter first).
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The least client: the pane's, with the pixel it stands in from either side.
  CSize LeastClientSize() const override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  DECLARE_MESSAGE_MAP()
  void PlacePane();

  CancelBoard m_pane;
};
