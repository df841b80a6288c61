// StrategyDesk: the option strategy window "期权策略" (hub key 40000/40004). The frame dialog holds the main
// window with a flat tab strip of two pages: "策略监控" lists the ready-made strategies of an underlying,
// an expiry month and one of eight kinds (PlaybookStore's candidate rows, refreshed every three seconds)
// with the payoff graph of the chosen row; a row is opened as a combination position of LegBook by hand or
// when its monitored condition is met. "策略管理" holds ComboHoldings' position list and ComboLedger's
// detail view. The module-wide state is StrategyDeskContext; the rules without windows are
// StrategyDeskCore (KrStrategyDeskCore.h).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "KrAfx.h"
#include "KrAccountStore.h"
#include "KrComboHoldings.h"
#include "KrComboLedger.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrGridCombo.h"
#include "KrMonitorWorker.h"
#include "KrPayoffPlot.h"
#include "KrPngButton.h"
#include "KrQuoteStore.h"
#include "KrShellWidgets.h"
#include "KrStrategyDeskCore.h"
#include "KrWidgetKit.h"
#include "GridBox.h"

#ifdef STRATEGYDESK_BUILD
#define STRATEGYDESK_API KR_DLL_EXPORT
#else
#define STRATEGYDESK_API KR_DLL_IMPORT
#endif

#define WM_KR_STRATEGYACTION (WM_USER + 1976)       // 3000: wParam 1 open, 2 monitor, 3 redraw, 4 graph; lParam row
#define WM_KR_STRATEGYRELOAD (WM_USER + 2976)       // 4000
#define WM_KR_STRATEGYTABCHANGED (WM_USER + 2977)   // 4001: wParam page, lParam strip
#define WM_KR_STRATEGYGRAPH (WM_USER + 3976)        // 5000: wParam row
#define WM_KR_STRATEGYORDERANSWER (WM_USER + 4976)  // 6000: LegBook's order answers
#define WM_KR_STRATEGYQTYCHANGED (WM_USER + 5976)   // 7000: wParam row, lParam 3
#define WM_KR_STRATEGYOPENED (WM_USER + 6976)       // 8000: to the main window after a manual open
#define WM_KR_STRATEGYTRIGGER (WM_USER + 6978)      // monitor thread -> page: wParam key, lParam MonitorEntry* (new)
#ifndef WM_KR_POSITIONINFO
#define WM_KR_POSITIONINFO (WM_USER + 18976)  // 20000
#endif

enum {
  KR_IDD_STRATEGYMONITOR = 10000,
  KR_IDD_CALLSTRATEGY = 10001,
  KR_IDD_CHOICE = 10002,
  KR_IDD_NOTHING = 10003,
  KR_IDD_TIP = 10004,
  KR_IDD_ORDERSURE = 10009,
  KR_IDC_CHOICE_UNDERLYING = 10000,
  KR_IDC_CHOICE_M = 10001,
  KR_IDC_CHOICE_MONTH = 10002,
  KR_IDC_KIND_NAME = 10018,
  KR_IDC_KIND_GAIN = 10019,
  KR_IDC_KIND_LOSS = 10020,
  KR_IDC_KIND_OUTLOOK = 10021,
  KR_IDC_KIND_RISK = 10022,
  KR_IDC_TIP_MESSAGE = 10012,
  KR_IDC_TIP_TITLE = 10031,
  KR_IDC_SURE_TITLE = 10031,
  KR_IDC_SURE_LINE1 = 10029,
  KR_IDC_SURE_LINE2 = 10030,
  KR_IDC_SURE_PRICETYPE = 10025,
  KR_IDC_SURE_OFFSET = 10026,
  KR_STRATEGY_MAIN_ID = 21000,
  KR_STRATEGY_TAB_ID = 30001,
  KR_STRATEGY_MONITOR_ID = 30002,
  KR_STRATEGY_MANAGE_ID = 30003,
  KR_STRATEGY_PLOT_ID = 30010,
  KR_STRATEGY_HOLDINGS_ID = 30020,
  KR_STRATEGY_LEDGER_ID = 30031,
  KR_STRATEGY_GRID_ID = 4097,
  KR_STRATEGY_LOAD_TIMER = 1000,
  KR_STRATEGY_RISK_TIMER = 10001,
  KR_STRATEGY_SAVE_TIMER = 10002,
};

// ---- module-wide state ----------------------------------------------------------------------------------

struct STRATEGYDESK_API StrategyDeskContext {
  int optionTradeIndex = -1;
  int optionTradeServer = -1;
  CKRZIVeravServerAccountInfo* accounts = nullptr;
  int accountCount = 0;
  int optionMarketServer = -1;
  int stockMarketServer = -1;
  CKRRADorivuServerAccountInfo* marketServers = nullptr;
  int marketCount = 0;
  char* codes = nullptr;  // 1012, 76-byte records
  int codeCount = 0;
  char* basics = nullptr;  // 1032, 220-byte records
  int basicCount = 0;
  char* catalogue = nullptr;  // 606-byte records
  int catalogueCount = 0;
  unsigned kind = 1;
  int64_t strategyId = -1;
  CString underlying;
  CString month;
  int orderPriceType = 2;
  int orderOffset = 0;
  __KR_TradeType* tradeType = nullptr;
  krcombo::MonitorSettings monitor;
  krstrategy::MonitorMap monitored;

  // The option trade server (first entry of kind 10114); false without one (the list is asked again then).
  bool FindTradeServer();
  // The option market server (10213, the last such entry) and the stock market server (10211).
  bool FindMarketServers();
  // Reads 1012 and 1032 from the option market server while they are missing; true when both are held.
  bool LoadCodes();
  bool LoadBasics();
  const CKRDCM_struOptionMarketCode* CodeRows() const {
    return reinterpret_cast<const CKRDCM_struOptionMarketCode*>(codes);
  }
  const KRMD_struOptionBasicInfo* BasicRows() const { return reinterpret_cast<const KRMD_struOptionBasicInfo*>(basics); }
  // Forgets every cached list and selection (tests that give each case new servers).
  void Reset();
};
STRATEGYDESK_API StrategyDeskContext& KR_StrategyDeskContext();

// ---- dialogs of the window --------------------------------------------------------------------------------

// Enter and Escape swallowed, as every dialog of the window does.
class STRATEGYDESK_API CKR_StrategyDialog : public CKR_DialogExt {
 public:
  CKR_StrategyDialog(UINT templateId, CWnd* parent) : CKR_DialogExt(templateId, parent) {}
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Modeless child from this library's template.
  BOOL CreateChild(CWnd* parent);
  void OnOK() override {}
  void OnCancel() override {}
};

// The selection bar: underlying and expiry month.
class STRATEGYDESK_API CKRDialog_Choice : public CKR_StrategyDialog {
 public:
  CKRDialog_Choice();
  ~CKRDialog_Choice() override;
  BOOL OnInitDialog() override;
  void FillUnderlyings();
  void FillMonths();
  void DefaultSelection();
  void RequestUnderlyingQuotes();
  // The last 1104 request sent (tests): its head and record count.
  const __KR_ReqHead_Normal& LastHead() const { return m_lastHead; }

  CKRComboBox m_cbUnderlying, m_cbM, m_cbMonth;
  std::vector<std::string> m_underlyings, m_months;
  int m_nUnderlyingIndex = 0, m_nMonthIndex = 0;
  std::vector<CKRDCM_struOptionMarketCode> m_codes;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSelUnderlying();
  afx_msg void OnSelMonth();
  DECLARE_MESSAGE_MAP()
  void RequestQuotesOf(const std::string& underlying);
  __KR_ReqHead_Normal m_lastHead{};
};

// The kind panel's image button: one quarter of its four-state strip, no caption.
class STRATEGYDESK_API CKR_KindButton : public PngButton {
 public:
  CKR_KindButton() { m_nTextForm = KR_PNGTEXT_NONE; }
  CString m_strImageFile;  // the strip loaded last (tests)
  void LoadStrip(const char* file);
};

class STRATEGYDESK_API CKRDialog_StrategyMonitor : public CKR_StrategyDialog {
 public:
  CKRDialog_StrategyMonitor();
  BOOL OnInitDialog() override;
  // Selects kind k (the question first while monitoring is on).
  void SelectKind(int k);
  void ShowRisk(const KR_struPolicyCode& row);
  // The button of kind 1..8 (null otherwise).
  CKR_KindButton* Button(int kind);
  static int ButtonId(int kind);

  CKR_KindButton m_buttons[8];
  CStatic m_stName, m_stOutlook, m_stRisk, m_stGain, m_stLoss;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()
};

class STRATEGYDESK_API CKRDialog_Nothing : public CKR_StrategyDialog {
 public:
  CKRDialog_Nothing() : CKR_StrategyDialog(KR_IDD_NOTHING, nullptr) {}
};

// The tip in the bottom-right corner of the work area: a title and a red message.
class STRATEGYDESK_API CKR_Tip_Dlg : public CKR_DialogExt {
 public:
  explicit CKR_Tip_Dlg(CWnd* parent = nullptr);
  ~CKR_Tip_Dlg() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void Show(const CString& text);
  BOOL IsShown() const { return m_bShown; }
  CString Text() const;
  CString m_strTitle = "下单";
  CStaticEx m_stMessage, m_stTitle;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnClose();
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  void OnOK() override {}
  void OnCancel() override { OnClose(); }
  DECLARE_MESSAGE_MAP()
  BOOL m_bShown = FALSE;
  CFont m_fontTitle;
};

// "确认下单": the action, one or two leg lines, the price type and offset of the opening orders.
class STRATEGYDESK_API CKR_OrderSure : public CKR_DialogExt {
 public:
  explicit CKR_OrderSure(CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  CString m_strLine[3];
  int m_nPriceType = 2, m_nOffset = 0;
  CKRComboBox m_cbPriceType, m_cbOffset;
  CStatic m_stTitle, m_stLine1, m_stLine2;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSelPriceType();
  afx_msg void OnSelOffset();
  DECLARE_MESSAGE_MAP()
  CFont m_fontTitle;
};

// ---- the candidate grid -----------------------------------------------------------------------------------

// The row-button cell of the candidate grid: ComboHoldings' cell, with the two-line names and prices of the
// two-leg kinds.
class STRATEGYDESK_API CKR_StrategyListCell : public CKR_GridListCell {
  DECLARE_DYNCREATE(CKR_StrategyListCell)
 public:
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
};

class STRATEGYDESK_API CKR_ListStrategyMonitor : public CKR_GridCtrlExt, public CKR_GridListVariant {
 public:
  CKR_ListStrategyMonitor();
  void OnEndEditCell(int nRow, int nCol, CString strNew, CString strOld) override;
  using CKR_GridCtrlExt::OnEndEditCell;

  int ButtonColumn() const override { return 0; }
  const wchar_t* ButtonImage(int button, int state) const override;
  bool ButtonsDisabled(const char*) const override { return false; }
  bool IsMonitored(int row, const char* record) const override;
  bool FigureText(int col, const char* record, CString& text) const override;
  bool ClickByHalves() const override { return true; }

  int m_nEditRow = -1, m_nEditCol = -1;
  long long m_nEditValue = 0;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// ---- the monitor page -------------------------------------------------------------------------------------


class STRATEGYDESK_API CKRWnd_StrategyMonitor : public CWnd {
 public:
  CKRWnd_StrategyMonitor();
  ~CKRWnd_StrategyMonitor() override;

  void BuildCodeTable();
  void ReloadRows();
  void RequestQuotes();
  void ShowGraph(int row);
  void ShowTip(const CString& text, const CString& caption);
  // The rows held now (PlaybookStore's array).
  const KR_struPolicyCode* Rows() const { return reinterpret_cast<const KR_struPolicyCode*>(m_pRows); }
  int RowCount() const { return m_pRows ? m_nRows : 0; }
  const std::vector<KRMD_struOptionBasicInfo>& CodeTableRows() const { return m_table; }
  // Opens row r (0-based) with a price type and offset: LegBook's sequence; true when a position was sent.
  // Opens a strategy row of a kind of a strategy (copies taken when the order was decided).
  bool OpenRow(const KR_struPolicyCode& row, unsigned kind, int64_t strategyId, int priceType, int offset);
  // Test hooks: the monitor thread's period and an event set after each pass.
  static void SetMonitorPeriodForTest(DWORD ms);
  HANDLE PassEvent() const;
  bool StopMonitor(DWORD ms);  // true when it ended in time
  bool MonitorRunning() const { return m_worker.Running(); }
  // One pass of the worker over a map: each entry tested with LegBook in key order, the met ones taken out.
  static std::vector<std::pair<int, krstrategy::MonitorEntry>> MonitorPass(krstrategy::MonitorMap& map,
                                                                           const std::atomic<int>* stop);

  CKRDialog_StrategyMonitor m_kinds;
  CPayoffPlotic m_plot;
  CKRDialog_Nothing m_nothing;
  CKR_ListStrategyMonitor m_grid;
  CKR_Tip_Dlg m_tip;
  KRGRIDCTRL_HEAD m_heads[40];
  HWND m_hMain = nullptr;
  __KR_ArbPositionHead* m_pHead = nullptr;  // the last position made
  int m_nOpens = 0;                          // open sequences run (tests)
  long m_nReloads = 0;                       // row reloads (tests)
  long m_nRefreshes = 0;                     // risk refreshes that recomputed rows (tests)
  int m_nSaveFailSeen = 0;                   // the last failed position-file write told to the trader
  __KR_ReqHead_Normal m_lastHead{};          // the last quote request (tests)

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnTradeAnswer(WPARAM, LPARAM);
  afx_msg LRESULT OnAction(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReload(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGraph(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOrderAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQtyChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTrigger(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void RiskRefresh();
  void ShowRiskOfHighlight();
  LRESULT ManualOpen(int row);
  LRESULT SwitchMonitor(int key);
  void StartMonitor();

  std::vector<KRMD_struOptionBasicInfo> m_table;  // the code table
  char* m_pRows = nullptr;
  int m_nRows = 0;
  std::vector<KRMD_struOptionBasicInfo> m_legs;
  std::vector<CKRDCM_struOptionMarketCode> m_quotes;
  char* m_pAnswer = nullptr;  // 140200 rows
  int m_nAnswerBytes = 0;
  __KR_BasketStock m_orderLegs[2];
  KrMonitorWorker m_worker;  // the monitor thread
};

// ---- the manage page, main window and frame ---------------------------------------------------------------

class STRATEGYDESK_API CKRWnd_StrategyManage : public CWnd {
 public:
  CKR_Clt_ComboHoldings m_holdings;
  CKR_Clt_ComboLedger m_ledger;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnPositionInfo(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class STRATEGYDESK_API CKRWnd_Strategy : public CWnd {
 public:
  CKRWnd_Strategy();
  ~CKRWnd_Strategy() override;
  // One tick of the loading timer.
  void LoadTick();

  CCoolTabCtrl m_tab;
  CKRWnd_StrategyMonitor m_monitor;
  CKRWnd_StrategyManage m_manage;
  CKRDialog_Choice m_choice;
  BOOL m_bCreated = FALSE;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnReload(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGraph(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTabChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOpened(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPositionInfo(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
  BOOL m_bBusy = FALSE;
  int m_nQuotesServer = -1;  // the option market server the quotes were last asked on
};

class STRATEGYDESK_API CKRDialog_CallStrategy : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKRDialog_CallStrategy)
 public:
  CKRDialog_CallStrategy();
  ~CKRDialog_CallStrategy() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  CKRWnd_Strategy* Main() const { return m_pMain; }

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg void OnDestroy();
  void OnOK() override {}
  DECLARE_MESSAGE_MAP()
  void FitMain();
  CKRWnd_Strategy* m_pMain = nullptr;
};

// The texts of a closing report for the tip (lParam -1, -2, -3, or any other: the position's number).
STRATEGYDESK_API CString KrStrategyCloseReport(LPARAM result, int createDate, WPARAM id);
