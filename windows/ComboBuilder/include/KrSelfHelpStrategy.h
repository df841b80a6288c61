// The self-help strategy builder window CKR_SelfHelpStrategy ("自助策略", hub key 40000/40009, template 7000),
// which ComboBuilder.dll offers the window hub through KR_RegistInit. Its parts: the underlying and month
// lists with the underlying's quote line and the days to expiry at the top; the T-quote board of the month
// (CKR_StrategyGridCtrl, 43319) with its live prices and figures; the leg grid (43320) and its button row; the
// tab strip (43321) with the cancellable-order, order, fill and position views (43322-43325); the trend chart
// (43326) and the payoff graphic (43327) on the right; the kind buttons on the left.
// The window only moves data between QuoteStore, its children and ComboBuilderCore's rules
// (KrComboTQuote.h for the board, KrComboWindowRules.h for layout, quote line, nearest strikes, days, the
// start-up choice, the saved record and the request items; KrComboKinds.h and KrComboLegList.h for the kinds
// and legs, KrComboOrderRules.h and KrComboMonitorRules.h for the orders and the watch). Its kinds and legs
// live in ComboBuilderLegs.cpp, its order roads and the watch in ComboBuilderOrders.cpp: the sender
// (CKR_LegOrderSender) and the worker (CKR_MonitorWorker) are members made with the window; the worker ends
// with the window, within a bound. Window thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KrComboAutoMonitor.h"
#include "KrComboBuilderGrids.h"
#include "KrComboCancelQuery.h"
#include "KrComboCharts.h"
#include "KrComboLegList.h"
#include "KrComboLegOrders.h"
#include "KrComboPositionQuery.h"
#include "KrComboQueryViews.h"
#include "KrComboTQuote.h"
#include "KrComboWindowRules.h"
#include "KrDialogExt.h"
#include "KrGridCombo.h"
#include "KrLayoutRecords.h"
#include "KrMarketCodes.h"
#include "KrPngButton.h"

#define WM_KR_SORTSTRIKE (WM_USER + 361)  // wParam 1 ascending, 0 descending
#define WM_KR_BARCOLUMN (WM_USER + 363)   // wParam the field id (-1 ignored)
#define WM_KR_RELOADOPTIONS 38801         // the board's "刷新"
#define WM_KR_BOARDSHOWSET 38802          // the board's "显示设置"

class COMBOBUILDER_API CKR_SelfHelpStrategy : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKR_SelfHelpStrategy)

 public:
  enum { IDD = 7000 };
  enum {
    IDC_UNDERLYING = 7000, IDC_MONTH = 7001, IDC_DAYS = 7003, IDC_NAME = 7006, IDC_LAST = 7008, IDC_PERCENT = 7010,
    IDC_CHANGE = 7012, IDC_VOLUME = 7014, IDC_RESET = 7046, IDC_OTHER = 7047, IDC_MONITOR = 7048, IDC_ORDER = 7049,
    IDC_COPIES = 7050, IDC_COPIES_SPIN = 7051, IDC_COPIES_LABEL = 7052, IDC_CLOSE = 7098, IDC_MIN = 7100,
    IDC_TOP = 7101, IDC_BOARD = 43319, IDC_LEGS = 43320, IDC_TABS = 43321, IDC_CANCELS = 43322,
    IDC_ORDERS = 43323, IDC_FILLS = 43324, IDC_POSITIONS = 43325, IDC_TREND = 43326, IDC_PAYOFF = 43327,
  };
  enum { kStartTimer = 1122, kStartTimerMs = 500, kFigureTimer = 1123, kFigureTimerMs = 2000, kModule = 40009 };
  enum { kOptionTradeServer = 10114, kOptionServer = 10213, kStockServer = 10211 };

  explicit CKR_SelfHelpStrategy(CWnd* pParent = nullptr);
  ~CKR_SelfHelpStrategy() override;

  // ---- operations the other parts of the builder use
  // Fills a market request head (the window's handle, the local date and time of one reading) with the five
  // counts and sizes and sends the rows to the server; the layer's result (-1 for no server).
  int SendMarketRequest(HWND wnd, const int counts[5], const int sizes[5], int server, int function, char* rows);
  void LoadUnderlyingList();
  void ShowUnderlyingQuote();
  void ShowDaysToExpiry();
  void BuildTQuoteRows();

  // ---- what tests and figures read
  const std::vector<krbuilder::KR_struTQuoteRow>& Rows() const { return m_rows; }
  const std::vector<krbuilder::KR_struStrikeRow>& Strikes() const { return m_strikes; }
  const std::string& Underlying() const { return m_strUnderlying; }
  const std::string& Month() const { return m_strMonth; }
  int ExpiryDate() const { return m_nExpiry; }
  bool Ascending() const { return m_bAscending; }
  int BarColumn() const { return m_nBarColumn; }
  int StrategyKind() const { return m_nKind; }
  bool InitialLoadDone() const { return m_bLoaded; }
  bool QuoteSent() const { return m_bQuoteSent; }
  bool TickSent() const { return m_bTickSent; }
  bool OrderSuccessTip() const { return m_bOrderTip; }
  bool Pinned() const { return m_bPinned; }
  int OptionServer() const { return m_nOptionServer; }
  int StockServer() const { return m_nStockServer; }
  const CString& StateFile() const { return m_strStateFile; }
  COLORREF ChangeColour() const { return m_crChange; }
  // The grid rows of the nearest strikes above and below (-1 none).
  int AboveRow() const { return m_nAboveRow; }
  int BelowRow() const { return m_nBelowRow; }
  int RebuildCount() const { return m_nRebuilds; }
  double LastRebuildMicros() const { return m_dLastRebuildUs; }
  const std::vector<KRGRIDCTRL_HEAD>& CallHeads() const { return m_callHeads; }
  const std::vector<KRGRIDCTRL_HEAD>& PutHeads() const { return m_putHeads; }
  const std::vector<CKRDCM_struOptionMarketCode>& OptionItems() const { return m_optionItems; }
  // The underlying's request items; null before an underlying with a known exchange was chosen.
  const CKRDCM_struStockMarketCode* QuoteItem() const { return m_bHasUnderlyingItems ? &m_quoteItem : nullptr; }
  const KR_struStockTickQuery* TickItem() const { return m_bHasUnderlyingItems ? &m_tickItem : nullptr; }
  CKR_StrategyGridCtrl& Board() { return m_board; }
  CKR_OrderGridCtrl& LegGrid() { return m_legs; }
  krbuilder::CCoolTabCtrl& Tabs() { return m_tabs; }
  CKR_StockTrendChart& Trend() { return m_trend; }
  CKR_StrategyGraphic& Payoff() { return m_payoff; }
  CKR_CancelQuery& Cancels() { return m_cancels; }
  CKR_EntrustQuery& Orders() { return m_orders; }
  CKR_BusinessQuery& Fills() { return m_fills; }
  const krbuilder::BuilderLayout& Layout() const { return m_layout; }

  // ---- kinds and legs
  // Switches the strategy kind and runs its preset (nothing without a usable option market server, after a
  // declined monitoring guard, or for the current kind).
  void SelectStrategyKind(int kind);
  // The kind's preset on the board: chosen cells, greyed columns, the legs in the kind's order.
  bool ApplyKindPreset(int kind);
  // The slot rule of a click on a board leg cell, then the leg list.
  void SelectLegCell(CCellID cell, bool choose);
  void UpdateLegList(CCellID cell, bool choose);
  void RefreshLegGrid();
  void ShowLegPrices();
  void SendPayoffLegs();
  // The monitoring guard: true when the action may go on (no watch, or the user stopped it).
  bool CheckMonitorStop();
  const std::vector<krbuilder::KR_struStrategyLeg>& StrategyLegs() const { return m_strategyLegs; }
  const std::vector<krbuilder::KR_struLegGridRow>& LegRows() const { return m_legRows; }
  const std::vector<krbuilder::KR_struPayoffLegRow>& PayoffRows() const { return m_payoffRows; }
  const krbuilder::BoardCell& LegCell(int slot) const { return m_legCells[slot]; }
  // A board leg cell's state (0x100 greyed, 0x400 chosen); -1 for a cell that is no leg cell.
  int LegCellState(int row, int col);
  // The board column of a leg slot (krbuilder::kLegSC ... kLegSP).
  int LegColumnOf(int slot) const { return krbuilder::LegColumn(slot, int(m_callHeads.size())); }
  bool LegGridCustomColumns() const { return m_bCustomLegColumns; }
  int Monitoring() const { return m_nMonitoring; }

  // ---- orders and the watch
  // The legs as the order checks read them: grid row, price cell text, market price type.
  std::vector<krbuilder::LegOrderInput> LegOrderInputs();
  // Orders the legs of a watch that fired: limit orders at the monitor prices, all or none.
  void OrderMonitoredLegs();
  CKR_LegOrderSender& Sender() { return m_sender; }
  CKR_MonitorWorker& Worker() { return m_worker; }

 protected:
  // The window's close (the close button, the caption's close, the minimised bar's close): asks first while a
  // watch runs, then the window goes.
  void OnCancel() override;
  // Enter and Esc in a field or a panel end nothing, as in every order window: the dialog manager's IDOK and
  // IDCANCEL are taken by OnKeyEnd, and only the window's own close ends it.
  void OnOK() override {}
  afx_msg void OnKeyEnd() {}
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* mmi);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnBnClickedClose();
  afx_msg void OnBnClickedMin();
  afx_msg void OnBnClickedButtonTop();
  afx_msg void OnSelchangeUnderlying();
  afx_msg void OnSelchangeMonth();
  afx_msg LRESULT OnMsgMarketCentre(WPARAM head, LPARAM);
  afx_msg LRESULT OnMsgReloadOptions(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgShowSet(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgSortStrike(WPARAM order, LPARAM);
  afx_msg LRESULT OnMsgBarColumn(WPARAM field, LPARAM);
  afx_msg LRESULT OnMsgReloadMarket(WPARAM, LPARAM);
  afx_msg void OnKindButton(UINT id);
  afx_msg void OnBnClickedButtonReset();
  afx_msg void OnBnClickedButtonAddContract();
  afx_msg void OnDeltaposCopies(NMHDR* nm, LRESULT* result);
  afx_msg LRESULT OnMsgLegCellClick(WPARAM choose, LPARAM packed);
  afx_msg LRESULT OnMsgLegNothing(WPARAM, LPARAM) { return 0; }
  afx_msg LRESULT OnMsgLegSide(WPARAM row, LPARAM col);
  afx_msg LRESULT OnMsgLegPriceMode(WPARAM, LPARAM packed);
  afx_msg LRESULT OnMsgLegDelete(WPARAM row, LPARAM);
  afx_msg LRESULT OnMsgLegQtySpin(WPARAM up, LPARAM packed);
  afx_msg LRESULT OnMsgLegQtyEdit(WPARAM text, LPARAM packed);
  afx_msg LRESULT OnMsgLegPriceSpin(WPARAM up, LPARAM packed);
  afx_msg void OnBnClickedButtonOrder();
  afx_msg void OnBnClickedButtonMonitor();
  afx_msg LRESULT OnMsgLegOrder(WPARAM row, LPARAM);
  afx_msg LRESULT OnMsgKRTradeCenter(WPARAM head, LPARAM);
  afx_msg LRESULT OnMsgMonitorTrigger(WPARAM watch, LPARAM);
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

  void LayoutControls();
  // Server search and the three maintained lists (1012, 1032 from the option server, 1010 from the stock one).
  bool FindMarketServers();
  void FindTradeServer();
  // The market servers held, looked up again when one has ended (a switch of site, a new login): what was read
  // from or asked of a replaced one is read and asked anew from the new one.
  void HoldMarketServers();
  // Both option lists read again from the option server and the lists filled again, keeping the choice shown
  // (and the legs, when the choice and its strikes stay); false when the server holds them not yet.
  bool ReloadLists();
  bool ReadList(int server, int kind, char*& rows, int& count);
  void ReadShowSet();
  void ReadSavedState();
  void ApplyHeads();
  // Steps 4 to 8 of a selection for the underlying and month shown; withUnderlying: the 1101/1200 items too.
  void SelectMonth(bool withUnderlying);
  void SendUnderlyingRequests();
  void SendOptionRequests();
  // The maintained figure rows (1105) of the option items: true with rows.
  bool ReadFigures();
  void RebuildRows(bool readFigures);
  void ApplyWidths();
  void ResetStrategy();
  void ShowQuoteTexts(const krbuilder::QuoteLine& q);
  void HighlightNearestStrikes(uint32_t last);
  void FreeAll();
  std::string ComboText(UINT id);
  void LogFailure(const char* function, int line, const char* text);
  // Legs: the board model of the grid's leg cells now, and its changes written back to the grid.
  krbuilder::LegBoard BoardModel(bool readQuote);
  void ApplyBoardModel(krbuilder::LegBoard& model);
  void ClearLegCells();
  void SetLegGridColumns(bool custom);
  void EnableLists();
  void ShowOtherButton(bool show);
  // The leg grid row of a grid row (1 + leg index) when the grid's rows match the legs; -1 otherwise.
  int LegIndexOfRow(int row) const;
  void ResetLegs();
  bool ReadPrices();
  // The option subscription items again (1104, 1105) after an added contract came or went.
  void RenewOptionItems();
  // The contracts added with "+其他合约" leave the subscription (the month's items stay).
  void DropAddedItems();
  // After a reload that kept the legs: the added contracts' items again after the month's.
  void ResubscribeAddedLegs();
  // The leg cells' states by strike-list entry and slot (entry * 4 + slot), and back after the board was
  // rebuilt: entry i's states go to entry moved[i] (-1: dropped).
  std::vector<int> CaptureLegStates();
  void RestoreLegStates(const std::vector<int>& states, const std::vector<int>& moved);
  // The legs' board rows after a re-sort, their board columns after the call side changed by delta columns.
  void MoveLegRows(const std::vector<int>& moved);
  void MoveLegColumns(int delta);
  // The watch has ended: flag, caption and lists back.
  bool EndWatch();
  krbuilder::OrderMarketData MarketData() const;
  bool ReadCopies(int64_t* copies);
  const KRMD_struOptionSnapshot* SnapshotOf(const char* tradeCode24) const;

  // Servers (-1 none); the trade server is the order sender's, kept there alone. m_bListsStale: the option
  // server was replaced and its lists are still to be read from the new one.
  int m_nOptionServer = -1, m_nStockServer = -1;
  bool m_bListsStale = false;
  // Maintained copies.
  char* m_pBasics = nullptr;
  int m_nBasics = 0;
  char* m_pOptionCodes = nullptr;
  int m_nOptionCodes = 0;
  char* m_pStockCodes = nullptr;
  int m_nStockCodes = 0;
  krtboard::UnderlyingIndex m_index;  // underlying name -> its basic rows, in list order
  std::string m_strUnderlying, m_strMonth;
  int m_nExpiry = 0;
  // Request items.
  bool m_bHasUnderlyingItems = false;
  CKRDCM_struStockMarketCode m_quoteItem;
  KR_struStockTickQuery m_tickItem;
  std::vector<CKRDCM_struOptionMarketCode> m_optionItems;
  // Answer arrays with their counts and the bytes held.
  char* m_pQuote = nullptr;
  int m_nQuote = 0, m_nQuoteHeld = 0;
  char* m_pPrices = nullptr;
  int m_nPrices = 0, m_nPricesHeld = 0;
  char* m_pFigures = nullptr;
  int m_nFigures = 0, m_nFiguresHeld = 0;
  char* m_pTicks = nullptr;
  int m_nTicks = 0, m_nTicksHeld = 0;
  // Board.
  std::vector<krbuilder::KR_struStrikeRow> m_strikes;
  std::vector<krbuilder::KR_struTQuoteRow> m_rows;
  std::vector<KRGRIDCTRL_HEAD> m_callHeads, m_middleHeads, m_putHeads;
  bool m_bAscending = true;
  int m_nBarColumn = 18;
  int m_nFontSize = 15;
  int m_nKind = krbuilder::kKindCustom;
  krbuilder::BoardCell m_legCells[krbuilder::kLegSlots];
  bool m_bQuotePending = false;
  int m_nAboveRow = -1, m_nBelowRow = -1;
  COLORREF m_crChange = 0;
  std::vector<KR_SelfHelpShowSet> m_showSet;
  std::vector<KR_SelfHelpStrategySaveData> m_saved;
  CString m_strStateFile;
  bool m_bLoaded = false, m_bQuoteSent = false, m_bTickSent = false, m_bOrderTip = false, m_bPinned = false;
  int m_nRebuilds = 0;
  double m_dLastRebuildUs = 0;
  krbuilder::BuilderLayout m_layout;
  CRect m_rcKindTitle;
  Gdiplus::Bitmap* m_pTitleImage = nullptr;  // tb.png, null when missing
  // Children and looks.
  CBrush m_brWindow, m_brBand;
  CFont m_fontSong15, m_fontArial16, m_fontArial15U;
  CKRStrategyExplain m_explain;
  CKR_StrategyGridCtrl m_board;
  CKR_OrderGridCtrl m_legs;
  krbuilder::CCoolTabCtrl m_tabs;
  CKR_CancelQuery m_cancels;
  CKR_EntrustQuery m_orders;
  CKR_BusinessQuery m_fills;
  CKR_PositionQuery m_positions;
  CKR_StockTrendChart m_trend;
  CKR_StrategyGraphic m_payoff;
  CKRComboBox m_cbUnderlying, m_cbMonth;
  krbuilder::PngButton m_kindButtons[krbuilder::kKindButtonCount];
  PngButton m_rowButtons[4];      // 重置, +其他合约, 自动监控, 一键下单
  PngButton m_captionButtons[3];  // close, minimise, stay on top
  krbuilder::CNumEdit m_copies;
  // Legs.
  std::vector<krbuilder::KR_struStrategyLeg> m_strategyLegs;
  std::vector<krbuilder::KR_struLegGridRow> m_legRows;
  std::vector<krbuilder::KR_struPayoffLegRow> m_payoffRows;
  std::vector<KRGRIDCTRL_HEAD> m_legHeads;
  bool m_bCustomLegColumns = true;
  // 1 while an automatic watch runs; 0 until a watch can start.
  int m_nMonitoring = 0;
  // The month's option items come first in m_optionItems; added contracts follow.
  size_t m_nMonthItems = 0;
  CKR_MonitorWorker m_worker;
  CKR_LegOrderSender m_sender;
  // The price basis and offset of the running watch, taken when it started.
  int m_nWatchBasis = 2, m_nWatchOffset = 0;
  // What the watch was started on (the legs and the copies as confirmed): its order is made from these when it
  // fires, never from the grid or the copies edit as they stand then. The copies edit is locked meanwhile.
  std::vector<krbuilder::LegOrderInput> m_watchLegs;
  std::string m_watchCopies;
  // A market reload in progress, and the choice it started from.
  bool m_bReloadKeepsLegs = false;
  std::string m_strReloadUnderlying, m_strReloadMonth;
};
