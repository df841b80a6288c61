// ContractBoard: the plug-in window "合约列表" (hub key 50000/50007). The host dialog holds one pane, the
// filter bar over the query list in its contract edition; the pane asks the option trade server for its
// contracts (140122), completes them with the basic information's dates and unit (1032), filters them by
// the bar, and hands a double-clicked contract to the quick-trade ladder (40000/40001, instance 12580).
// The rules without windows are ContractBoardCore (KrContractBoardCore.h).
#pragma once

#include <vector>

#include "KrAfx.h"
#include "KrContractBoardCore.h"
#include "KrContractBoardRes.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrGridCombo.h"
#include "KrQueryKit.h"

#ifdef CONTRACTBOARD_BUILD
#define CONTRACTBOARD_API KR_DLL_EXPORT
#else
#define CONTRACTBOARD_API KR_DLL_IMPORT
#endif

// Posted by the filter bar to its pane when a list's selection changed (wParam 0, lParam 0).
#define WM_KR_CONTRACTFILTER (WM_USER + 8978)

// The filter bar: "筛选" and four drop-down lists worked by the mouse (every key-down is consumed). A change
// resets the lists after it, reads the filter and posts WM_KR_CONTRACTFILTER to the pane.
class CONTRACTBOARD_API CKRDialog_ContractFilter : public CDialogEx {
 public:
  CKRDialog_ContractFilter();
  ~CKRDialog_ContractFilter() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}

  // Adds the rows' underlyings, flags and months to the choices (which never shrink), refills the
  // underlying, flag and month lists ("全部" first) and selects "全部" in them; the call-or-put list keeps
  // its items and its selection.
  void FillFilterLists(const char* rows, int count);
  // The filter read at the last selection change.
  const krcontract::Filter& CurrentFilter() const { return m_filter; }
  const krcontract::FilterChoices& Choices() const { return m_choices; }
  CKRComboBox& List(int index) { return m_lists[index]; }
  // What a change of list index (0-3) does: the cascade of resets, ReadFilter, the notice to the pane.
  void OnListChanged(int index);
  void ReadFilter();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnUnderlyingChanged() { OnListChanged(0); }
  afx_msg void OnCallPutChanged() { OnListChanged(1); }
  afx_msg void OnFlagChanged() { OnListChanged(2); }
  afx_msg void OnMonthChanged() { OnListChanged(3); }
  DECLARE_MESSAGE_MAP()

  CKRComboBox m_lists[krcontract::kListCount];
  krcontract::FilterChoices m_choices;
  krcontract::Filter m_filter;
};

// The pane: the filter bar on top, the contract list below.
class CONTRACTBOARD_API CKRWnd_ContractDisplay : public CKR_QueryPaneBase {
  DECLARE_DYNCREATE(CKRWnd_ContractDisplay)

 public:
  enum {
    kTimerId = 10001,
    kFirstPeriod = 1000,     // until the first rows
    kLaterPeriod = 600000,   // afterwards: the timer only re-arms itself
    kListKind = 8,
    kFilterHeight = 25,
    kLadderInstance = 12580,
    kLadderGroup = 40000,
    kLadderWnd = 40001,
    kCmdRefresh = 32501,
  };
  CKRWnd_ContractDisplay();
  ~CKRWnd_ContractDisplay() override;

  CKRDialog_ContractFilter& FilterBar() { return m_filter; }
  int ContractCount() const { return m_nRows; }
  int ShownCount() const { return m_nShown; }
  const std::vector<char>& ContractRows() const { return m_rows; }
  int TimerPeriod() const { return m_nTimerPeriod; }
  int RequestsSent() const { return m_nRequests; }
  int AnswersShown() const { return m_nAnswers; }
  int TimerTicks() const { return m_nTicks; }

  void InitListHead();
  // The option trade server (kind 10114) and option market server (10213), while not found.
  void FindServers();
  // The option basic information (1032) of the market server, while none is held.
  void ReadBasicInfo();
  void PrepareData0122();
  // Sends the 140122 request; only with the option trade server and its login block. Whether it went.
  bool ReqContractData();
  void FillFromBasicInfo();
  void FillFilterLists();

 protected:
  void PlaceList() override;
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg LRESULT OnMsgRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgKRTradeCenter(WPARAM wParam, LPARAM);
  afx_msg LRESULT ApplyFilter(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgOpenLadder(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
  void ShowRows(std::vector<char>& rows, int count);
  void ArmTimer(int period);

  KRLISTCTRL_HEAD m_heads[40];
  int m_nHeads;
  CKRDialog_ContractFilter m_filter;
  std::vector<char> m_rows;   // the contract rows (285 bytes each)
  int m_nRows;
  std::vector<char> m_shown;  // after the filter
  int m_nShown;
  std::vector<char> m_request;  // one 314-byte 140122 row
  int m_nMarket;                // the option market server, -1 none
  std::vector<char> m_infos;    // the 220-byte basic information records
  int m_nInfos;
  int m_nTimerPeriod;
  int m_nRequests;
  int m_nAnswers;
  int m_nTicks;
};

// The host dialog "合约列表".
class CONTRACTBOARD_API CKRDialog_CallContractDisplay : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKRDialog_CallContractDisplay)

 public:
  enum { kPaneId = 10000, kWidth = 1042, kHeight = 294, kMinWidth = 600, kMinHeight = 200 };
  CKRDialog_CallContractDisplay();
  ~CKRDialog_CallContractDisplay() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  CKRWnd_ContractDisplay& Pane() { return m_pane; }

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* pInfo);
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
  void PlacePane();

  CKRWnd_ContractDisplay m_pane;
};
