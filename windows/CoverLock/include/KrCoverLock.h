// CoverLock: the window "锁定/解锁" (plug-in 40000/40007). The holder of an option account locks shares of the
// account's stock part for covered calls and unlocks them again: on the left the order form
// (CKRDialog_LockSwitch: the transferable query 140204 and the lock or unlock 140203), on the right the list of
// securities with their lockable (140307) and unlockable (140504) quantities (CKRWnd_LockSwitch). The rules
// without windows are CoverLockCore (KrCoverLockCore.h); the account reader, the requests, the answers and the
// message box are AccountServiceKit's.
#pragma once

#include <string>
#include <vector>

#include "KrAccountServiceKit.h"
#include "KrAfx.h"
#include "KrCoverLockCore.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrShellWidgets.h"
#include "KrStockKit.h"
#include "KrWidgetKit.h"

enum : UINT {
  KR_IDD_LOCKHOST = 9100,
  KR_IDD_LOCKFORM = 9001,
  KR_IDC_LOCK_RADIO_LOCK = 9000,
  KR_IDC_LOCK_RADIO_UNLOCK = 9001,
  KR_IDC_LOCK_CODE = 9002,
  KR_IDC_LOCK_NAME = 9003,
  KR_IDC_LOCK_AVAILABLE = 9004,
  KR_IDC_LOCK_QUANTITY = 9005,
  KR_IDC_LOCK_ALL = 9006,
  KR_IDC_LOCK_AVAILABLE_CAPTION = 9007,
  KR_IDC_LOCK_QUANTITY_CAPTION = 9008,
  KR_IDC_LOCK_SEND = 9009,
  KR_ID_LOCK_PANE = 10000,
  WM_KRLOCK_REFRESH = WM_USER + 31477,  // the list's "刷新" (32501)
  KR_LOCK_CMD_REFRESH = 32501,
  KR_LOCK_REFRESH_UNLESS_ASKED = 1,  // WM_KRLOCK_REFRESH's wParam: only when the pane has not queried yet
};

// The account rows of the held option account as the requests read them (none without one). The form and the
// list each hold the account through the kit's rule (CKR_ServiceAccount::Hold) before every request: after a lost
// link and a new login on a new server, or a switch of site, the ended server is looked up again.
krcover::Accounts KrLockAccountsOf(const CKR_ServiceAccount& account);

// The order form.
class CKRDialog_LockSwitch : public CDialogEx {
 public:
  CKRDialog_LockSwitch();
  ~CKRDialog_LockSwitch() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // A row chosen in the pane's list: its code and name into the form, then the query.
  void SelectRow(const CKROptionAnsFun0307& row);
  // The pane's rows, for the name lookup.
  void SetPaneRows(const std::vector<CKROptionAnsFun0307>& rows) { m_paneRows = rows; }
  // The transferable quantity of the code in the mode (140204).
  void ReqTransferable();
  bool FindOptionAccount();
  int Mode() const { return m_nMode; }
  long long Available() const { return m_llAvailable; }
  int OptionServer() const { return m_account.ServerId(); }

 protected:
  afx_msg void OnRadioLock();
  afx_msg void OnRadioUnlock();
  afx_msg void OnEnChangeCode();
  afx_msg void OnBtnAll();
  afx_msg void OnBtnLock();
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void SetCaptions();
  void ResetAvailable();
  void ShowSecurityName();
  std::string FindContractNumber();
  void GetMarketAccountInfo();
  std::string MakeBatchNo();
  std::string Code() const;
  krcover::Accounts AccountsView() const;
  void ShowMessage(const char* text);
  // The next lock starts at the code, its text selected, so that the keys typed for it replace what the last one
  // left and never join it (when the window is the one the trader works in).
  void StartNextLock();
  // After a lock's answer (its box answered): the next lock starts at the code only while the trader has typed
  // nothing into the window since the send; once he types the next lock, its keys stay where he puts them.
  void StartNextLockAfterAnswer();

  int m_nMode;
  long long m_llAvailable;
  std::string m_strName;
  CKROptionReqFun0203 m_lastReq;
  bool m_bHasReq;
  std::vector<CKROptionAnsFun0307> m_paneRows;
  int m_nOptionMarket, m_nStockMarket;
  CKR_ServiceAccount m_account;  // the option account
  char m_szMac[13];
  bool m_bMacRead;
  int m_nCounter;
  // The moment the last lock was sent (AfxInputMark): a key typed into the window after it (into the form, its
  // list or anywhere in it) leaves the focus where the trader put it when the answer comes.
  ULONGLONG m_sentMark;
  CKRStockQuantityEdit m_editQuantity;  // whole shares only, a typed point kept; a paste goes in whole or not at all
  CKRStockCodeEdit m_editCode;  // six characters; a paste goes in whole or not at all
};

// The list: its own menu ("复制" 32500, "刷新" 32501), a right press selects nothing.
class CKR_ListLockSwitch : public CKR_Com_ListCtrl {
 protected:
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMenuCommand(UINT nId);
  DECLARE_MESSAGE_MAP()
};

// The pane: the form on the left, the list on the right.
class CKRWnd_LockSwitch : public CWnd {
 public:
  CKRWnd_LockSwitch();
  // Sends both queries; 0 without an option trade server, else whether the second was sent.
  int ReqLockData();
  CKRDialog_LockSwitch& Form() { return m_form; }
  CKR_ListLockSwitch& List() { return m_list; }
  const krcover::PaneRows& Rows() const { return m_rows; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListDblClk(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMenuRefresh(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  KRLISTCTRL_HEAD m_heads[40];
  CKR_ListLockSwitch m_list;
  CKRDialog_LockSwitch m_form;
  CKR_ServiceAccount m_account;  // the option account
  krcover::PaneRows m_rows;
  bool m_bAsked;  // the queries went out once
};

// The registered window.
class CKRDialog_CallLockSwitch : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKRDialog_CallLockSwitch)

 public:
  CKRDialog_CallLockSwitch();
  ~CKRDialog_CallLockSwitch() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The least client: the form with its last button whole beside a list of some columns; 600 x 200 outside
  // at the least.
  CSize LeastClientSize() const override;
  CKRWnd_LockSwitch& Pane() { return m_pane; }

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  DECLARE_MESSAGE_MAP()
  void Place();

  CKRWnd_LockSwitch m_pane;
};
