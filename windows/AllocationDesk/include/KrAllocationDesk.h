// AllocationDesk: the window "资金股份调拨" (plug-in 40000/50011), in which the user moves funds and securities
// of the ordinary stock account between the ordinary trading centre (NC, system 0) and the fast trading
// centre (FC, system 1). A tab strip holds the fund page (CKR_FundTransferDlg, in front) and the stock page
// (CAllocationDeskDlg); each page binds the first stock account on its own, lists both centres' funds or
// transferable positions (110406, 110407) and sends the allocations (110404, 110405). The registration, the
// account binding, requests, answers, log lines and the message box are AccountServiceKit's; the choices the
// pages make from answer rows are its portable core's.
#pragma once

#include <string>
#include <vector>

#include "KrAccountServiceKit.h"
#include "KrAfx.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrQueryKit.h"
#include "KrQuickFind.h"
#include "KrShellWidgets.h"

#ifdef ALLOCATIONDESK_BUILD
#define ALLOCATIONDESK_API KR_DLL_EXPORT
#else
#define ALLOCATIONDESK_API KR_DLL_IMPORT
#endif

enum : UINT {
  KR_IDD_FUNDSTOCK = 1000,
  KR_IDD_STOCKPAGE = 6008,
  KR_IDD_FUNDPAGE = 6009,
  // fund page
  KR_IDC_FUND_CURRENCY = 1018,
  KR_IDC_FUND_DIRECT = 1019,
  KR_IDC_FUND_AVAILABLE = 1022,
  KR_IDC_FUND_AMOUNT = 1024,
  KR_IDC_FUND_TRANSFER = 1025,
  KR_IDC_FUND_NC_CAPTION = 1040,
  KR_IDC_FUND_FC_CAPTION = 1041,
  // stock page
  KR_IDC_STOCK_CODE = 1028,
  KR_IDC_STOCK_DIRECT = 1031,
  KR_IDC_STOCK_AVAILABLE = 1032,
  KR_IDC_STOCK_QUANTITY = 1035,
  KR_IDC_STOCK_TRANSFER = 1036,
  KR_IDC_STOCK_NC_CAPTION = 1038,
  KR_IDC_STOCK_FC_CAPTION = 1039,
  KR_IDC_STOCK_NAME = 1042,
  // windows made at run time
  KR_ID_ALLOC_STRIP = 32000,
  KR_ID_ALLOC_STOCKHOST = 32001,
  KR_ID_ALLOC_FUNDHOST = 32002,
  KR_ID_ALLOC_LIST = 32003,
};

// Messages of the pages and their lists.
enum : UINT {
  WM_KRALLOC_DBLCLK_NC = WM_USER + 1,  // wParam the row
  WM_KRALLOC_DBLCLK_FC = WM_USER + 2,
  WM_KRALLOC_REFRESH = WM_USER + 3,    // wParam the system
  WM_KRALLOC_LIST_REFRESH = WM_USER + 31493,  // the popup's "刷新" (32517)
  WM_KRALLOC_LIST_CLICK = WM_USER + 31494,    // a left click on a row (32518), ignored
  WM_KRALLOC_LIST_DBLCLK = WM_USER + 31495,   // a double click on a row (32519)
  KR_ALLOC_CELL_CURRENCY = 31220,
  KR_ALLOC_LOG_MODULE = 50011,
};

// The list of the allocation windows: the query list with the currency cell (31220), its row messages to the
// host (click 32518, double click 32519) and its menu "复制" and "刷新" (32517 to the host).
class CKR_CentreListCtrl : public CKR_ListQueryTrade {
 public:
  int OnUpDataItemParam(int nRow, int nColumn, int bFocused, KRLISTCTRL_HEAD* pHead, char*& pText,
                        unsigned long& crText, unsigned long& crBack) override;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// A list host of one centre: side 1 the NC list, 0 the FC list, -1 unset.
class CKRWnd_CentreList : public CWnd {
 public:
  CKRWnd_CentreList();
  BOOL CreateHost(CWnd* parent, LPCSTR text, int side);
  CKR_CentreListCtrl& List() { return m_list; }
  int m_nSide;

 protected:
  virtual void MakeHeads() = 0;
  virtual int RecordSize() const = 0;
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnListDblClk(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListClick(WPARAM, LPARAM) { return 0; }
  DECLARE_MESSAGE_MAP()

  KRLISTCTRL_HEAD m_heads[40];
  int m_nHeads;
  CKR_CentreListCtrl m_list;
};

class CKRWnd_FundList : public CKRWnd_CentreList {
 protected:
  void MakeHeads() override;
  int RecordSize() const override { return sizeof(CKRStockAnsFun0406); }
};

class CKRWnd_StockList : public CKRWnd_CentreList {
 protected:
  void MakeHeads() override;
  int RecordSize() const override { return sizeof(CKRStockAnsFun0407); }
};

// Places a page's two centre lists and their captions right of the page's transfer button: the normal
// centre's list in the upper half, the rapid centre's in the lower half.
void KrPlaceCentreLists(CWnd& page, int buttonId, CWnd& listNC, CWnd& listFC, int captionNC, int captionFC);
// The least client of such a page: its form whole, and right of its transfer button both lists with their
// heads and a row or two, their captions whole.
CSize KrCentreListsLeast(const CWnd& page, int buttonId, const CWnd& listNC, const CWnd& listFC, int captionNC,
                         int captionFC);

// The fund page.
class CKR_FundTransferDlg : public CDialogEx {
 public:
  CKR_FundTransferDlg();
  ~CKR_FundTransferDlg() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The available funds of a system (110406). userAsked: a missing account is told (the page's own start
  // queries stay silent).
  void QueryTransferFundMax(int system, bool userAsked = false);
  // Fills the form from a row and puts the caret in the amount; fromAnswer: the row comes with a query's answer,
  // and the caret moves only while the focus is on this page.
  void SetDlgPara(const CKRStockAnsFun0406* row, bool fromAnswer = false);
  // The stock account held before each request: read again when none is bound, its server has ended (a lost
  // link and a new login on a new server) or it has no login. Whether one with a login is held.
  bool GetTradeAccountInfo() { return m_account.Hold(); }
  void RebindAccount();
  CKR_ServiceAccount& Account() { return m_account; }
  CKRWnd_FundList& ListNC() { return m_listNC; }
  CKRWnd_FundList& ListFC() { return m_listFC; }
  CSize LeastClientSize() const;

 protected:
  afx_msg LRESULT OnMsgKRTradeCenter(WPARAM wParam, LPARAM lParam);
  afx_msg void OnBnClickedTransferbtn();
  afx_msg void OnCbnSelchangeCurrencyCombo();
  afx_msg void OnCbnSelchangeDirectCombo();
  afx_msg LRESULT OnMsgListDBDownNC(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgListDBDownFC(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgListRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  DECLARE_MESSAGE_MAP()

  void TakeListRow(CKRWnd_FundList& list, int row);
  char SelectedCurrency() const;
  void Layout();
  void ShowMessage(const char* text, CWnd* parent);

  CKR_ServiceAccount m_account;
  CComboBox m_comboCurrency, m_comboDirect;
  CNumEdit m_editAmount;
  ULONGLONG m_queryMark = 0;  // the trader's hand when the last funds query left (AfxInputMark)
  CKRWnd_FundList m_listNC, m_listFC;
};

// The stock page.
class ALLOCATIONDESK_API CAllocationDeskDlg : public CDialogEx {
 public:
  CAllocationDeskDlg();
  ~CAllocationDeskDlg() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void QueryTransferStockMax(int system, bool userAsked = false);
  // Fills the form from a row: the code, its market, direction, transferable quantity and name, and the caret
  // on to the quantity with its text selected whole. fromAnswer: the row comes with a query's answer, not from
  // the trader's pick, and the trader's field and keys are left alone (see the definition).
  void SetDlgPara(const CKRStockAnsFun0407* row, bool fromAnswer = false);
  // As the fund page's: the stock account held before each request.
  bool GetTradeAccountInfo();
  // The shareholder row of the kept market: its index, -1 when none.
  int GetOperateHolder();
  // Clears the transferable quantity.
  void EmptyAccount();
  // Drops the account records and binds again.
  void ReGetTradeAccountInfo();
  CKR_ServiceAccount& Account() { return m_account; }
  CKRWnd_StockList& ListNC() { return m_listNC; }
  CKRWnd_StockList& ListFC() { return m_listFC; }
  CSize LeastClientSize() const;
  const std::string& PendingCode() const { return m_strPending; }
  int KeptMarket() const { return m_nMarket; }

 protected:
  afx_msg LRESULT OnMsgKRTradeCenter(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDorpWndSelect(WPARAM wParam, LPARAM lParam);
  afx_msg void OnBnClickedTransferbtn();
  afx_msg void OnCbnSelchangeStockdirectCombo();
  afx_msg void OnEnChangeStockidEdit();
  afx_msg LRESULT OnMsgListDBDownNC(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgListDBDownFC(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgListRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  DECLARE_MESSAGE_MAP()

  void TakeListRow(CKRWnd_StockList& list, int row);
  // The row of a code in the list of the centre the direction moves from (0 the ordinary centre's); null when
  // that list does not show it.
  const CKRStockAnsFun0407* SourceRowOf(const std::string& code, int direction);
  void Layout();
  void ShowMessage(const char* text);

  CKR_ServiceAccount m_account;
  CKR_SmartSearchEdit m_editCode;
  CComboBox m_comboDirect;
  CNumEdit m_editQuantity;
  CKRWnd_StockList m_listNC, m_listFC;
  std::vector<CKRStockAnsFun0407> m_rows;  // the last 110407 answer's rows
  std::string m_strPending;
  int m_nMarket;
  int m_nHolder;
  int m_nAsking;  // the centres' position queries sent and not yet answered
  ULONGLONG m_queryMark = 0;  // the trader's hand when the last position query left (AfxInputMark)
};

// The page hosts: each creates its page as a child on WM_CREATE and sizes it to its client area.
class CKR_FundTransferWnd : public CWnd {
 public:
  CKR_FundTransferDlg m_page;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

class CAllocationDeskWnd : public CWnd {
 public:
  CAllocationDeskDlg m_page;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

// The registered window.
class ALLOCATIONDESK_API CKR_FundStockTransferDlg : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKR_FundStockTransferDlg)

 public:
  CKR_FundStockTransferDlg();
  ~CKR_FundStockTransferDlg() override;
  BOOL OnInitDialog() override;

  CCoolTabCtrl& Strip() { return m_tab; }
  CKR_FundTransferDlg& FundPage() { return m_fundHost.m_page; }
  CAllocationDeskDlg& StockPage() { return m_stockHost.m_page; }
  // The least client: the strip's tabs over the larger of the two pages' least clients.
  CSize LeastClientSize() const override;

 protected:
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  afx_msg LRESULT OnUpdateTradePassWord(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWndInit(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CCoolTabCtrl m_tab;
  CKR_FundTransferWnd m_fundHost;
  CAllocationDeskWnd m_stockHost;
};
