// The option hot-key window's query side (namespace okd, beside QueryKit's classes of the same names):
//   CKR_ListQueryTrade   QueryKit's query list with this window's coded cells (KrOkdQueryCore.h), colours,
//                        drawn header (CHeaderCtrlCl), no horizontal scroll bar, the kind's popup through
//                        CCustomMenu, and key-downs forwarded to a key window as WM_USER+100;
//   CKRWnd_QueryCancel   the "可撤单" pane on QueryKit's pane base: the cancellable orders the trade data layer
//                        keeps (140304) every 1200 ms, cancel one, cancel all and chase (cancel, then re-order
//                        the cancelled quantity once the order is reported cancelled, at the bar's price type
//                        and choice), the server checks, answers and log lines (module 40005);
//   CKRDialog_Cancel     QueryKit's cancel strip as this window's batch-cancel bar (template 17001): flat combo
//                        boxes of price type and choice, "全撤" and "全追", posting WM_USER+104, 34002, 34001.
//   CKRDialog_HoldPayoff the close dialog "平仓确认" (template 6001) for one or all positions.
// User-interface thread only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "KrOkdControls.h"
#include "KrDialogExt.h"
#include "KrGridCombo.h"
#include "KrOkdQueryCore.h"
#include "KrQueryCancelCore.h"
#include "KrQueryCancelStrip.h"
#include "KrQueryHoldCore.h"
#include "KrQueryKit.h"
#include "KrQueryKept.h"
#include "KrSettingsWidgets.h"
#include "KrShellWidgets.h"
#include "KrTabDeskLook.h"
#include "SettingsVault.h"

// Messages of the query side.
enum {
  KR_OKDQ_KEY = WM_USER + 100,          // to the key window: (modifier, key code)
  KR_OKDQ_TAB_CHANGED = WM_USER + 103,  // upper strip to the query window, and on to its parent: (page, strip)
  KR_OKDQ_CHASE_PARAM = WM_USER + 104,  // bar to pane: (price type, price choice)
  KR_OKDQ_FOCUS_BACK = WM_USER + 105,   // pane to host after an operation or a refusal
  KR_OKDQ_LIST_DBLCLK = WM_USER + 121,  // list to pane: (row, list window)
  KR_OKDQ_TRADE_ANSWER = WM_USER + 801,
  KR_OKDQ_CANCEL_ROWS = WM_USER + 8976,  // reload the cancellable rows and show them
  KR_OKDQ_ORDERS_CHANGED = WM_USER + 8977,
  KR_OKDQ_FILLS_CHANGED = WM_USER + 8978,
  KR_OKDQ_HOLDS_CHANGED = WM_USER + 8980,
  KR_OKDQ_CMD_FILL_REFRESH = WM_USER + 31482,
  KR_OKDQ_CMD_ORDER_REFRESH = WM_USER + 31483,
  KR_OKDQ_CMD_REFRESH = WM_USER + 31477,
  KR_OKDQ_CMD_CANCEL = WM_USER + 31478,
  KR_OKDQ_CMD_CANCELALL = WM_USER + 31479,
  KR_OKDQ_CMD_CHASE = WM_USER + 31480,
  KR_OKDQ_CMD_CHASEALL = WM_USER + 31481,
  KR_OKDQ_BAR_CHASEALL = 34001,
  KR_OKDQ_BAR_CANCELALL = 34002,
  KR_OKDQ_CLOSE_ONE = WM_USER + 1977,  // close dialog to its owner: (price type, KR_struCloseParam*)
  KR_OKDQ_CLOSE_ALL = WM_USER + 1976,  // (price type, 0)
};

// Ids of the bar's template.
enum { IDD_OKD_CANCELBAR = 17001, IDC_OKD_BAR_TYPE = 17003, IDC_OKD_BAR_CHOICE = 17004, IDC_OKD_BAR_CANCELALL = 17005,
       IDC_OKD_BAR_CHASEALL = 17006 };

namespace okd {

// ---- the query list ---------------------------------------------------------------------------------------

class CKR_ListQueryTrade : public ::CKR_ListQueryTrade {
 public:
  CKR_ListQueryTrade();
  ~CKR_ListQueryTrade() override;

  // The list kind (okdq::ListKind), set by the pane after creation.
  void SetListKind(int kind);
  int ListKind() const { return m_nListKind; }
  // The window told of key-downs (none: nobody).
  void SetKeyWindow(HWND h) { m_hKeyWnd = h; }
  HWND KeyWindow() const { return m_hKeyWnd; }
  CHeaderCtrlCl& HeaderCl() { return m_headerCl; }

  BOOL PreTranslateMessage(MSG* pMsg) override;
  int OnUpDataItemParam(int nRow, int nColumn, int bFocused, KRLISTCTRL_HEAD* pHead, char*& pText,
                        unsigned long& crText, unsigned long& crBack) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  int m_nListKind;
  HWND m_hKeyWnd;
  CHeaderCtrlCl m_headerCl;
};

// ---- the batch-cancel bar -------------------------------------------------------------------------------------

class CKRDialog_Cancel : public ::CKRDialog_Cancel {
 public:
  explicit CKRDialog_Cancel(CWnd* pParent = nullptr);
  ~CKRDialog_Cancel() override;

  // The bar from this library's template (17001) as a child of parent.
  BOOL CreateStrip(CWnd* parent) override;
  void SetKeyWindow(HWND h) { m_hKeyWnd = h; }
  void SetNotifyWindow(HWND h) { m_hNotifyWnd = h; }
  CFlatComboBox& TypeBox() { return m_type; }
  CFlatComboBox& ChoiceList() { return m_choices; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void FillLists() override;
  void KindPicked(int item) override;
  void ChoicePicked(int item) override;
  void PostAll(bool chase) override;
  afx_msg void OnTypeChange();
  afx_msg void OnChoiceListChange();
  afx_msg void OnChoiceKillFocus();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  void Notify(UINT msg);

  CFlatComboBox m_type, m_choices;
  HWND m_hKeyWnd, m_hNotifyWnd;
};

// ---- the cancellable-order pane ---------------------------------------------------------------------------

class CKRWnd_QueryCancel : public CKR_QueryPaneBase {
 public:
  enum { kListId = 111, kTimer = 10005, kTimerMs = 1200, kBarHeight = 35, kModule = 40005 };
  // The operations and their checks.
  enum Operation { kCancelSelected, kCancelAll, kChaseSelected, kChaseAll, kCancelAllHotKey, kDoubleClick, kEnterKey };

  CKRWnd_QueryCancel();
  ~CKRWnd_QueryCancel() override;

  CKR_ListQueryTrade& QueryList() { return m_qlist; }
  // The host dialog, told WM_USER+105.
  void SetHostWindow(HWND h) { m_hHost = h; }
  // A fresh copy of the hot-key parameters (confirm before order decides whether cancels ask).
  void SetHotKeyParams(const KR_struParamHotKeyTrd& p) { m_param = p; }
  // Cancels every cancellable order (the host's hot key).
  int CancelAll();
  // Runs an operation; row: the list row of a double click. The result of the checks (-1 no account, 1
  // refused at the market question, 0 otherwise).
  int RunOperation(int op, int row = -1);
  // The chase settings in force and the chase list.
  int ChasePriceType() const { return m_nChaseType; }
  int ChasePriceChoice() const { return m_nChaseChoice; }
  const okdq::ChaseList& Chase() const { return m_chase; }
  int TimerTicks() const { return m_nTicks; }

  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  using Rows = krquery::TradeRows;
  void ReadKept(int funNo, int rowSize, Rows& rows, __int64 packId = 0);
  void FindServers();
  void LoadCodes();
  void LoadBasics();
  void LoadTradeData();
  void ShowRows();
  bool MarketUp();
  bool AskMarket();
  int Tip(const char* text, bool twoButtons);
  void FocusBack();
  // The cancels of one operation, made from the shown rows as they stand before any question is asked.
  struct CancelPlan {
    std::set<std::string> numbers;
    std::vector<CKROptionReqFun0201> rows;
    std::vector<CKRDCM_struOptionMarketCode> codes;
  };
  CancelPlan CollectRows(int row);
  void CancelOrders(const CancelPlan& plan);
  void SendCancels(std::vector<CKROptionReqFun0201>& rows);
  void RequestSnapshots();
  bool ReadSnapshot(const CKRDCM_struOptionMarketCode& key, KRMD_struOptionSnapshot& snap);
  int64_t ReorderPrice(const char* code, int market);
  void ChaseReorder();
  void PlaceList() override;

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnPaint();
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnCancelSelected(WPARAM, LPARAM);
  afx_msg LRESULT OnCancelAllCmd(WPARAM, LPARAM);
  afx_msg LRESULT OnChaseSelected(WPARAM, LPARAM);
  afx_msg LRESULT OnChaseAll(WPARAM, LPARAM);
  afx_msg LRESULT OnListDblClick(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetChaseParam(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnCancelRowsChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  CKR_ListQueryTrade m_qlist;
  KRLISTCTRL_HEAD m_heads[40];
  int m_nHeads;
  HWND m_hHost;
  KR_struParamHotKeyTrd m_param;
  int m_nMarket;
  Rows m_cancellable, m_fills, m_orders, m_answer200, m_answer201;
  std::vector<CKRDCM_struOptionMarketCode> m_codes;     // the option code list (1012)
  std::vector<KRMD_struOptionBasicInfo> m_basics;       // basic information (1032)
  std::vector<CKRDCM_struOptionMarketCode> m_opCodes;   // the code list of the current operation
  okdq::ChaseList m_chase;
  // The re-order rows of each request sent (by pack id) that no answer has answered yet: when the rest of a
  // request never comes (or its link goes first) the trader is told which to look up in 当日委托.
  krhold::WaitingOrders m_reorders{64};
  krquery::WaitedCancels m_cancels{64};  // the cancel rows of each request, the same way
  int m_nChaseType, m_nChaseChoice;
  int m_nChaseFlag, m_nAllFlag, m_nKind;
  CKR_QueryOrderRows m_refs;
  bool m_bBusy;
  int m_nTicks;
};

// ---- the order and fill panes ----------------------------------------------------------------------------

// "委托": the option account's orders of the day, the maintained 140303 rows and, while shown, its own 140303
// query every 1200 ms (timer 10002; timer 10003 rereads and shows).
class CKRWnd_QueryEntrust : public CKR_QueryPaneBase {
 public:
  enum { kListId = 112, kQueryTimer = 10002, kShowTimer = 10003, kTimerMs = 1200, kRowSize = 464 };
  CKRWnd_QueryEntrust();
  ~CKRWnd_QueryEntrust() override;
  CKR_ListQueryTrade& QueryList() { return m_qlist; }
  // Sends the pane's 140303 query; whether the pipe took it.
  bool RequestOrders();
  int QueriesSent() const { return m_nQueries; }

 protected:
  void PlaceList() override;
  void ReadAndShow();
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM);
  DECLARE_MESSAGE_MAP()

  CKR_ListQueryTrade m_qlist;
  KRLISTCTRL_HEAD m_heads[40];
  std::vector<char> m_rows;
  bool m_bBusy;
  int m_nQueries;
};

// "成交": the option account's fills of the day, the maintained 140306 rows without the trade data layer's own
// ("KRCD_"), newest first (timer 10001).
class CKRWnd_QueryBusiness : public CKR_QueryPaneBase {
 public:
  enum { kListId = 110, kTimer = 10001, kTimerMs = 1200, kRowSize = 424 };
  CKRWnd_QueryBusiness();
  ~CKRWnd_QueryBusiness() override;
  CKR_ListQueryTrade& QueryList() { return m_qlist; }

 protected:
  void PlaceList() override;
  void ReadAndShow();
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  CKR_ListQueryTrade m_qlist;
  KRLISTCTRL_HEAD m_heads[40];
  std::vector<char> m_rows;
  bool m_bBusy;
};

// ---- the close dialog -------------------------------------------------------------------------------------------

// What the position pane gets back from a close of one position; owned by the caller, outliving the dialog.
struct KR_struCloseParam {
  __int64 llQuantity;
  int nPriceChoice;
  int nOffsetUnits;
  __int64 llPrice;
};

// Ids of the close dialog's template.
enum {
  IDD_OKD_HOLDPAYOFF = 6001, IDC_OKD_HP_LIMIT = 6002, IDC_OKD_HP_MARKET = 6003, IDC_OKD_HP_PRICE = 6004,
  IDC_OKD_HP_METHOD = 6005, IDC_OKD_HP_CANCEL = 6006, IDC_OKD_HP_CODE = 6007, IDC_OKD_HP_NAME = 6008,
  IDC_OKD_HP_DIRECTION = 6009, IDC_OKD_HP_TOTAL = 6010, IDC_OKD_HP_CODE_LABEL = 6011, IDC_OKD_HP_NAME_LABEL = 6012,
  IDC_OKD_HP_CLOSE = 13011, IDC_OKD_HP_QUANTITY = 17010, IDC_OKD_HP_CHOICE = 17011, IDC_OKD_HP_OFFSET = 17012,
};

// The modal "平仓确认" of one position or of all positions. On "平仓" it posts WM_USER+1977 (price type, the
// close record) or, for all positions, WM_USER+1976 (price type, 0) to the window to notify and ends with OK;
// "取消" posts nothing. A quantity below 1 or a limit price of 0 keeps it open with a tip.
class CKRDialog_HoldPayoff : public CKR_DialogExt {
 public:
  explicit CKRDialog_HoldPayoff(CWnd* pParent = nullptr);
  ~CKRDialog_HoldPayoff() override;

  // Set by the caller before DoModal.
  int m_nAllMode;            // 0 one position, 1 all
  __int64 m_llQuantity;      // the available quantity, or the total for all positions
  CString m_strCode, m_strName;
  int m_nDirection;          // 1 sell to close, 2 buy to close, 0 all
  HWND m_hNotifyWnd;
  KR_struCloseParam* m_pCloseParam;  // the caller's, outliving the dialog
  // The dialog's state.
  int m_nPriceChoice, m_nOffsetUnits, m_nPriceType;
  __int64 m_llPrice;
  int m_nDecimals;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Fills the price edit from the contract's maintained snapshot by a price choice and an offset in units.
  void RefreshContractQuote(int choice, int units);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnLimit();
  afx_msg void OnMarket();
  afx_msg void OnChoiceChange();
  afx_msg void OnOffsetChange();
  afx_msg void OnCloseClicked();
  afx_msg void OnCancelClicked();
  DECLARE_MESSAGE_MAP()

  void Tip(const char* text);

  CNumEdit m_editQuantity, m_editPrice;
  CKRComboBox m_comboChoice, m_comboOffset, m_comboMethod;
};

// ---- the position pane ---------------------------------------------------------------------------------------

// "持仓": the option account's positions (the kept 140302 rows) valued every 1200 ms from the maintained market
// data and the fee settings (estimated exercise profit, floating profit), and their closes through the close
// dialog: one position (WM_USER+1977) or all (WM_USER+1976) as 140200 orders.
class CKRWnd_QueryHold : public CKR_QueryPaneBase {
 public:
  enum { kListId = 113, kTimer = 10004, kTimerMs = 1200, kRowSize = 359, kColumns = 13, kModule = 50001,
         kOrderModule = 40005 };
  CKRWnd_QueryHold();
  ~CKRWnd_QueryHold() override;

  CKR_ListQueryTrade& QueryList() { return m_qlist; }
  // The host dialog, told WM_USER+105 after a close or its refusal.
  void SetHostWindow(HWND h) { m_hHost = h; }
  // The rows as the last step valued them, and the market records it read.
  const std::vector<CKROptionAnsFun0302>& Holds() const { return m_holds; }
  const std::vector<KRMD_struOptionBasicInfo>& Basics() const { return m_basics; }
  const std::vector<KRMD_struOptionSnapshot>& OptionSnaps() const { return m_optionSnaps; }
  const std::vector<CKRDCM_struStockMarketData>& UnderlyingSnaps() const { return m_underSnaps; }
  const std::vector<int32_t>& Rate() const { return m_rate; }
  const char* ProfitTitle() const { return m_heads[9].szTitle; }
  // The record the close dialog of one position fills.
  KR_struCloseParam& CloseRecord() { return m_close; }
  // One refresh: servers, lists, positions, snapshot requests and reads, profits, the list.
  void RefreshStep();

 protected:
  void PlaceList() override;
  void FindServers();
  void ReadPositions();
  void ShowRows();
  void RequestSnapshots();
  void ReadSnapshots();
  int Tip(const char* text);
  void FocusBack();
  // The position of a contract and kind that has something available (rows with nothing available are
  // logged when log is set); null when none.
  const CKROptionAnsFun0302* FindClosable(const std::string& code, char kind, bool log);
  bool SendCloses(std::vector<CKROptionReqFun0200>& rows);

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnRefreshRequest(WPARAM, LPARAM);
  afx_msg LRESULT OnClosePosition(WPARAM, LPARAM);
  afx_msg LRESULT OnCloseAllPositions(WPARAM, LPARAM);
  afx_msg LRESULT OnCloseOne(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCloseAll(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnMarketAnswer(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM);
  DECLARE_MESSAGE_MAP()

  CKR_ListQueryTrade m_qlist;
  KRLISTCTRL_HEAD m_heads[40];
  HWND m_hHost;
  int m_nOptionMarket, m_nStockMarket;
  std::vector<CKROptionAnsFun0302> m_holds;
  std::vector<KRMD_struOptionBasicInfo> m_basics;       // 1032
  std::vector<CKRDCM_struOptionMarketCode> m_codes;     // 1012
  std::vector<CKRDCM_struOptionMarketCode> m_holdCodes; // one per position row
  std::vector<CKRDCM_struStockMarketCode> m_underCodes; // one per underlying
  std::vector<KRMD_struOptionSnapshot> m_optionSnaps;
  std::vector<CKRDCM_struStockMarketData> m_underSnaps;
  std::vector<int32_t> m_rate;                          // the last fee record, 14 ints, or empty
  // The close of one position: the row, contract and kind chosen when its dialog opened.
  int m_nCloseRow;
  std::string m_closeCode;
  char m_closeKind;
  KR_struCloseParam m_close;
  std::vector<CKROptionAnsFun0302> m_closing;  // the positions a close of all was asked for, as they stood
  CKR_QueryOrderRows m_refs;
  // The close rows of each request sent, by pack id, until answered: the closes a lost answer leaves unknown
  // (the rest of a 全平 never came, or the link was lost) are named to the trader.
  krhold::WaitingOrders m_closes{64};
  std::vector<char> m_answer;
  bool m_bBusy;
};

// ---- the query window -------------------------------------------------------------------------------------------

// The right-hand side of the hot-key window: two stacked tab strips in the desks' look, the upper with "可撤单"
// and "委托", the lower with "成交" and "持仓". A change of the upper strip's page is posted on to the parent
// as WM_USER+103 (page index, strip); the parent shows its batch-cancel bar only on page 0.
class CKRQueryDeck : public CWnd {
  DECLARE_DYNCREATE(CKRQueryDeck)

 public:
  enum { kUpperId = 32000, kLowerId = 32001, kCancelId = 32011, kFillId = 32012, kOrderId = 32013, kHoldId = 32014,
         kWindowId = 10000 };
  CKRQueryDeck();
  ~CKRQueryDeck() override;

  // Whether both strips and all four panes exist (the layout runs only then).
  bool Created() const { return m_nCreated == 1; }
  CCoolTabCtrl& UpperStrip() { return m_upper; }
  CCoolTabCtrl& LowerStrip() { return m_lower; }
  CKRWnd_QueryCancel& CancelPane() { return m_cancel; }
  CKRWnd_QueryEntrust& EntrustPane() { return m_entrust; }
  CKRWnd_QueryBusiness& BusinessPane() { return m_business; }
  CKRWnd_QueryHold& HoldPane() { return m_hold; }
  // The host told WM_USER+105 by the panes after their operations.
  void SetHostWindow(HWND h);
  // Page 0 of the upper strip, the focus in the cancellable list with row 0 selected and focused.
  void FocusCancelList();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  afx_msg void OnPaint();
  afx_msg LRESULT OnTabChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCancelRows(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOrdersChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFillsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnHoldsChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CCoolTabCtrl m_upper;
  CKRWnd_QueryCancel m_cancel;
  CKRWnd_QueryEntrust m_entrust;
  CCoolTabCtrl m_lower;
  CKRWnd_QueryBusiness m_business;
  CKRWnd_QueryHold m_hold;
  int m_nCreated;
};

}  // namespace okd
