// BankLinkDesk: the window "银衍转账" (plug-in 50000/50006), in which the user of the option account moves
// money between the linked bank account and the option account (140402), asks the bank for its balance, sees
// the amount that may be withdrawn (140310) and lists the transfer history (140403). A tab strip holds the
// transfer page (CKRWnd_Exercise with the form CKRDialog_Exercise) and the history page
// (CKRWnd_CancelExercise with the bar CKRDialog_Query and its list). The account binding, requests, answers,
// log lines and the message box are AccountServiceKit's; the rows and choices are the portable core's
// (KrBankLinkCore.h).
//
// The two passwords live only in their edits, in one block on the stack of the send and in the row handed
// to the pipe: the block is wiped right after the send, whatever the pipe answered, and both edits are emptied
// with their undo buffers.
#pragma once

#include <vector>

#include "KrAccountServiceKit.h"
#include "KrAfx.h"
#include "KrBankLinkCore.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrGridCombo.h"
#include "KrQueryCancelStrip.h"
#include "KrQueryKit.h"
#include "KrShellWidgets.h"

#ifdef BANKLINKDESK_BUILD
#define BANKLINKDESK_API KR_DLL_EXPORT
#else
#define BANKLINKDESK_API KR_DLL_IMPORT
#endif

enum : UINT {
  KR_IDD_BANK_WINDOW = 1000,
  KR_IDD_BANK_FORM = 1001,
  KR_IDD_BANK_QUERYBAR = 1006,
  // the transfer form
  KR_IDC_BANK_FUNDPWD = 1000,
  KR_IDC_BANK_BANKPWD = 1001,
  KR_IDC_BANK_AMOUNT = 1004,
  KR_IDC_BANK_REFRESH = 1005,
  KR_IDC_BANK_SEND = 1007,
  KR_IDC_BANK_WITHDRAWABLE = 1008,
  KR_IDC_BANK_WITHDRAW_QUERY = 1009,
  KR_IDC_BANK_BANKS = 1014,
  KR_IDC_BANK_DIRECTION = 1015,
  KR_IDC_BANK_BANKPWD_LABEL = 1016,
  KR_IDC_BANK_FUNDPWD_LABEL = 1017,
  // the history bar
  KR_IDC_BANK_HISTORY_QUERY = 1026,
  KR_IDC_BANK_HISTORY_FROM = 1027,
  KR_IDC_BANK_HISTORY_TO = 1028,
  // windows made at run time
  KR_ID_BANK_HOST = 10000,
  KR_ID_BANK_STRIP = 32000,
  KR_ID_BANK_TRANSFER_PAGE = 32001,
  KR_ID_BANK_HISTORY_PAGE = 32002,
  KR_ID_BANK_LIST = 1,
  // messages
  WM_KRBANK_HISTORY = WM_USER + 677,           // to the history page: wParam start, lParam end (yyyymmdd)
  WM_KRBANK_LIST_REFRESH = WM_USER + 31477,    // the list menu's "刷新" (32501)
};

// Receives the secret block of a send right after it was wiped (for tests: it must hold only zeros).
typedef void (*KR_BankWipeProbe)(const void* block, size_t size);
BANKLINKDESK_API KR_BankWipeProbe KR_BankLinkSetWipeProbe(KR_BankWipeProbe probe);

// The transfer form.
class BANKLINKDESK_API CKRDialog_Exercise : public CDialogEx {
 public:
  CKRDialog_Exercise();
  ~CKRDialog_Exercise() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The linked banks (140400); the permissions of the chosen bank (140401).
  void QueryBankInfo();
  void QueryBankRight();
  void ApplyBankRight(const CKROptionAnsFun0401* rows, int count);
  // The withdrawable amount: the kept funds at once, then 140310 at most once per 5 seconds.
  void QueryWithdrawable();

  CKR_ServiceAccount& Account() { return m_account; }
  const std::vector<CKROptionAnsFun0400>& Banks() const { return m_banks; }
  bool FundPasswordRequired() const { return m_bFundRequired; }
  bool BankPasswordRequired() const { return m_bBankRequired; }

 protected:
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg void OnRefresh();
  afx_msg void OnSend();
  afx_msg void OnWithdrawQuery();
  afx_msg void OnBankChange();
  afx_msg void OnDirectionChange();
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  DECLARE_MESSAGE_MAP()

  void Message(const char* text);
  int BankIndex() const;
  int Direction() const;
  bool Bind();
  // The transfer (operation 1 or 2) or the balance query (3): the passwords read, the row sent, then the
  // secrets wiped and the password edits emptied. Whether the pipe took it.
  bool SendTransferRow(int operation, double amount);
  void EmptyPasswordEdits();
  void EnablePasswordFields(bool fund, bool bank);

  CKR_ServiceAccount m_account;
  std::vector<CKROptionAnsFun0400> m_banks;
  bool m_bFundRequired;
  bool m_bBankRequired;
  krbank::Pacer m_withdrawPacer;
  CKRComboBoxEx m_comboBank, m_comboDirection;
  CNumEdit m_editAmount;
};

// The history list: this library's texts of the operation (31201) and state (31202) codes; menu "复制" and
// "刷新" (32501 to the page).
class BANKLINKDESK_API CKR_BankHistoryList : public CKR_ListQueryTrade {
 public:
  int OnUpDataItemParam(int nRow, int nColumn, int bFocused, KRLISTCTRL_HEAD* pHead, char*& pText,
                        unsigned long& crText, unsigned long& crBack) override;

 protected:
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// The history bar: two dates and "查询".
class BANKLINKDESK_API CKRDialog_Query : public CDialogEx {
 public:
  CKRDialog_Query();
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  CDateTimeCtrl& From() { return m_from; }
  CDateTimeCtrl& To() { return m_to; }
  OTPngButton& QueryButton() { return m_btnQuery; }

 protected:
  afx_msg void OnQuery();
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

  CDateTimeCtrl m_from, m_to;
  OTPngButton m_btnQuery;
};

// The history page.
class BANKLINKDESK_API CKRWnd_CancelExercise : public CWnd {
 public:
  CKRWnd_CancelExercise();
  CKR_ServiceAccount& Account() { return m_account; }
  CKR_BankHistoryList& List() { return m_list; }
  CKRDialog_Query& Bar() { return m_bar; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnHistoryQuery(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListRefresh(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CKR_ServiceAccount m_account;
  std::vector<CKROptionAnsFun0403> m_rows;
  krbank::Pacer m_pacer;
  CKRDialog_Query m_bar;
  CKR_BankHistoryList m_list;
  KRLISTCTRL_HEAD m_heads[40];
};

// The transfer page: the form over its whole client area.
class BANKLINKDESK_API CKRWnd_Exercise : public CWnd {
 public:
  CKRDialog_Exercise m_form;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

// The page host: the kit's, with the tab strip's pages "转账" and "转账明细"; the frame at least 600 by 200, the
// strip 2 pixels narrower than the host and repainted as it follows it, an empty host without its strip.
class BANKLINKDESK_API CKRWnd_ExerciseOperate : public CKR_ServicePageHost {
 public:
  CKRWnd_ExerciseOperate();
  ~CKRWnd_ExerciseOperate() override;
  CKRWnd_Exercise& TransferPage() { return m_transfer; }
  CKRWnd_CancelExercise& HistoryPage() { return m_history; }

 protected:
  std::vector<KrServicePage> Pages() override;

  CKRWnd_Exercise m_transfer;
  CKRWnd_CancelExercise m_history;
};

// The registered window.
class BANKLINKDESK_API CKRDialog_CallExercise : public CKR_ServicePageFrame {
  DECLARE_DYNCREATE(CKRDialog_CallExercise)

 public:
  CKRDialog_CallExercise();
  ~CKRDialog_CallExercise() override;

  CKRWnd_ExerciseOperate& Host() { return m_host; }
  CKRDialog_Exercise& Form() { return m_host.TransferPage().m_form; }
  CKRWnd_CancelExercise& History() { return m_host.HistoryPage(); }

 protected:
  afx_msg LRESULT OnWndInit(WPARAM, LPARAM) { return 0; }
  afx_msg LRESULT OnTradePassword(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CKRWnd_ExerciseOperate m_host;
};
