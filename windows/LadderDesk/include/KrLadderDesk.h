// LadderDesk: the quick-trade ladder window CKR_QuicklyTrade (key 40000/40001 "极速交易"), its ladder grid
// CKR_QuicklyTradeGridCtrl with the head, item and proportion cells, and the exit question CKR_Tip_Exit.
// The code is the static core LadderDeskCore; the plug-in DLL LadderDesk links it and holds the templates.
#pragma once

#include <map>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "KrAfx.h"
#include "KrAccountStore.h"
#include "KrHeads.h"
#include "SettingsVault.h"
#include "TradeRecOptionQuery.h"
#include "KrDialogExt.h"
#include "KrGridCombo.h"
#include "KrLadderContent.h"
#include "KrLadderRules.h"
#include "KrPngButton.h"
#include "KrQueryCancelCore.h"
#include "KrQueryHoldCore.h"
#include "KrShellWidgets.h"

// Templates and control ids of the library.
#define IDD_KR_QUICKLYTRADE 23000
#define IDD_KR_QUICKLYTRADE_CHOOSER 23001
#define IDD_KR_TIP_EXIT 23018
#define IDC_KR_LADDER_GRID 100007
#define IDC_KR_TIP_EXIT_TEXT 23069

// The ladder's posts to its window: wParam row, lParam column.
#define WM_KR_LADDER_LCLICK (WM_USER + 500)
#define WM_KR_LADDER_RCLICK (WM_USER + 501)

// A font description of the ladder (GB2312 character set).
LOGFONTA KrLadderFont(const char* face, int height, int weight);

// ---- cells -------------------------------------------------------------------------------------------------

// Row 0: a head button, grey, blue-grey while hovered.
class CKR_QuicklyTradeHeadCell : public CGridCell {
  DECLARE_DYNCREATE(CKR_QuicklyTradeHeadCell)
 public:
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
};

// Every other cell: its back colour, a framed dark cell while hovered, red while pressed, the mark colour
// inside an etched edge with the mark state.
class CKR_QuicklyTradeItemCell : public CGridCell {
  DECLARE_DYNCREATE(CKR_QuicklyTradeItemCell)
 public:
  CKR_QuicklyTradeItemCell();
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
  COLORREF m_crMark;
};

// The bid:ask proportion of the totals row: red for the share from the left, green for the rest.
class CKR_QuicklyTradeSpecialCell : public CGridCell {
  DECLARE_DYNCREATE(CKR_QuicklyTradeSpecialCell)
 public:
  CKR_QuicklyTradeSpecialCell();
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
  float m_fShare;
};

// ---- ladder grid -------------------------------------------------------------------------------------------

class CKR_QuicklyTradeGridCtrl : public CKR_GridCtrl {
  DECLARE_DYNCREATE(CKR_QuicklyTradeGridCtrl)
 public:
  CKR_QuicklyTradeGridCtrl();
  ~CKR_QuicklyTradeGridCtrl() override;

  // Rows, nine columns, two fixed rows; head, totals and item cells with their colours, fonts, texts and widths.
  void DressLadder(int nRows);
  // Back colour of the column from row (rowsBefore - 1) to the last row.
  void SetColumnBackColour(int rowsBefore, int column, COLORREF colour);
  // White text in the price column from row (rowsBefore - 1) to the last row.
  void SetPriceColumnTextWhite(int rowsBefore);
  // Scrolls so that the row stands in the middle of the visible rows.
  void ScrollRowToMiddle(int row);

  // The head columns of row 0 that are pressed, in the order they were pressed.
  std::vector<int> PressedHeads() const;
  int HoverRow() const { return m_nHoverRow; }
  int HoverCol() const { return m_nHoverCol; }
  BOOL IsTrackingLeave() const { return m_nTrackLeave != 0; }

  int m_nHoverRow, m_nHoverCol;
  std::vector<std::pair<int, int>> m_pressed;  // (row, column) of the pressed heads
  int m_nTrackLeave;
  int m_nFocusOnHover;     // take the focus when the mouse moves over the grid
  BOOL m_bWheelScrolled;   // the trader scrolled the ladder himself (the wheel, Home or End): it stops following
  BOOL m_bNothingToShow;   // the display mode has no rows: the empty mark is drawn after the cells

  // After the cells: the empty mark "无" over the rows while there is nothing to show.
  void OnDraw(CDC* pDC) override;

 protected:
  void ClearHover();
  void GiveHover(int row, int col);
  void ShowHint(int col, const char* hint);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()
};

// ---- exit question -----------------------------------------------------------------------------------------

class CKR_Tip_Exit : public CKR_DialogExt {
 public:
  explicit CKR_Tip_Exit(CWnd* pParent = nullptr);
  ~CKR_Tip_Exit() override;
  BOOL OnInitDialog() override;

  CString m_strText;
  CString m_strTitle;
  COLORREF m_crBack;
  CBrush m_brBack;
  CFont m_font;
  BOOL m_bCenterScreen;

 protected:
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// The decision of the library's KR_BeforExit: 0 allows the exit, -1 refuses it. Asks with CKR_Tip_Exit when
// condition orders are waiting.
int KrLadderBeforExit();

// ---- quantity tip ------------------------------------------------------------------------------------------

// A borderless tip under a label, shown only when its text does not fit the rectangle it is given; it stays
// up while the mouse is inside its hover rectangle and hides itself (passing the move on) when it leaves.
class CTipWnd : public CWnd {
  DECLARE_DYNAMIC(CTipWnd)
 public:
  CTipWnd();
  ~CTipWnd() override;
  // Creates the tip's window once (its parent kept for fonts and coordinates): 1 when it exists.
  virtual BOOL Create(CWnd* pParent);
  BOOL DestroyWindow() override;
  // Shows text under rect (parent client coordinates; hover: where the mouse keeps it up, null: rect) in the
  // font (null: the parent's) and colour, when it does not fit rect. A shown tip is not updated.
  void Show(const CRect* hover, const char* text, const LOGFONTA* font, COLORREF colour, CRect rect);
  void Hide();
  // The text last shown (for the window's tests).
  const CString& Text() const { return m_strText; }

  CWnd* m_pParent;
  BOOL m_bCreated;
  CRect m_rcTitle;
  CRect m_rcHover;

 protected:
  CString m_strText;
  COLORREF m_crText;
  CFont m_font;
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// ---- the window --------------------------------------------------------------------------------------------

class CKR_QuicklyTrade : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKR_QuicklyTrade)
 public:
  CKR_QuicklyTrade();
  ~CKR_QuicklyTrade() override;

  // Dresses the ladder with nRows rows (heads, totals, colours, fonts, widths) and sizes the window.
  void DressLadder(int nRows);
  // Reloads the short-cut and default records and applies them; TRUE when both loads succeeded.
  BOOL ReloadSettings();
  int FindTradeServer();
  int FindMarketServers();
  // Looks the trade server or the market servers up again when the one held has ended or the account on it
  // has no login (a lost link and a new login on a new server, a switch of site), with what was read from
  // them: the contracts, the lists, the contract's quotes and its account queries. A stock market server made
  // later is taken too (the underlying's snapshot asked of it). Only a changed id is reacted to. Whether any was
  // renewed.
  bool RenewServers();
  int LoadCodeList();
  int LoadBasicList();
  int LoadContractList();
  // The current contract's basic-info record and contract row, into the window's copies.
  BOOL FindBasicInfo(const CString& code);
  BOOL FindContractRow(const CString& code);
  // Empties an overlay's cells, row set and totals, reads its rows and hands them to the display mode's fill.
  void RefreshCondTriggerColumns();
  void RefreshOrderColumns();
  void RefreshDealColumns();

  CKR_QuicklyTradeGridCtrl& Grid() { return m_grid; }
  BOOL HasContract() const { return !m_strOptionCode.IsEmpty() || !m_strContractNo.IsEmpty(); }

  // ---- the contract and the market
  // The switch for the window's option code: records, title, limits, price types, subscriptions, rows.
  void SwitchContract();
  // The chooser's switch for a picked code: 1 after a switch, 0 otherwise.
  int OnVerifyMsg(const CString& code);
  // The contract-box pick: the switch for the picked item (not inserted again).
  void OnContractPick();
  // The switch from the title on, once both records of the window's option code are held. showBoxes: a
  // code missing from the code list raises a box (else the subscriptions are skipped quietly). False when
  // it ended early; *noCodeList when the code list was missing.
  bool FinishSwitch(bool showBoxes, bool* noCodeList);
  // Called at the end of every switch: the contract's account queries (orders, deals, positions, then the
  // openable quantities).
  virtual void AfterSwitch();
  // The moneyness and underlying price labels from the underlying snapshot.
  void UpdateMoneyness();
  // Sends one market request of one record (head of one local clock reading); the send's result.
  int SendMarketRequest(int server, int kind, int size, char* body);
  // The stock market of an option market's underlying (7: 0); -1 with a log line for any other.
  int OptionExchangeToStockExchange(int market);
  BOOL RefreshOptionSnapshot();
  BOOL RefreshUnderlyingSnapshot();
  // Applies the option snapshot held: range while pending, phase, totals, the ladder by display mode.
  void ApplyOptionSnapshot();
  // The clock the titles count days from (YYYYMMDD); tests fix it.
  virtual int Today() const;

  // ---- saved settings
  void InitUIData();
  // Saves the window's record (lParam 1 of the hub's exit message): 1, or 0 without identity.
  int SaveUIData();
  // A ladder opened without identity (the first-start layout's, or one opened from the menu) draws one from
  // LayoutStore's counter and has the hub file it under it, at a pick through 换 or the first time it shows a
  // contract (FinishSwitch, whatever brought the contract); a ladder with an identity keeps its own.
  void TakeIdentity();
  CString m_strDataPath;

  // ---- controls
  CComboBox m_cbCode;
  CStatic m_stCodeLabel;
  PngButton m_btnChange;
  CButton m_chkCovered, m_chkBothSides, m_chkShortcut;
  CNumEdit m_edQty;
  PngButton m_btnQty[4];
  CKRComboBox m_cbMarketBuy, m_cbMarketSell;
  PngButton m_btnMarketBuy, m_btnMarketSell;
  CKR_QuicklyTradeGridCtrl m_grid;

  // ---- ladder
  CKR_LadderContent m_ladder;
  int& m_nRows;
  int& m_nDisplayMode;  // 0 ladder, 1 five-level book, 2 cancellable orders, 3 condition orders, 4 deals
  int& m_nRefPriceRow;
  std::set<int> m_orderRows, m_dealRows, m_condRows;  // rows the overlays wrote

  // ---- look
  CFont m_fontArial;
  CBrush m_brStripA, m_brStripB;

  // ---- identity and settings
  __int64 m_llIdentity;
  BOOL m_bLoadSaved;
  BOOL m_bOrderSuccessTip;
  BOOL m_bShortcutOn;
  BOOL m_bOutOfMoney;
  int m_shortcutKey[12];   // key of each short-cut action (0 none)
  int m_shortcutLevel[12]; // its price or market choice
  char* m_pShortCuts;
  int m_nShortCuts;
  char* m_pDefaults;
  int m_nDefaults;

  // ---- servers and lists
  int m_nTradeServer, m_nTradeIndex;
  int m_nOptionMarket, m_nStockMarket;
  char* m_pCodeList;      // 1012, 76 bytes a record
  int m_nCodeCount;
  char* m_pBasicList;     // 1032, 220 bytes
  int m_nBasicCount;
  char* m_pContractList;  // 140122, 285 bytes
  int m_nContractCount;

  // ---- contract
  CString m_strOptionCode, m_strContractNo;
  char m_basic[220];
  char m_contract[285];
  char m_cPhase;
  CString m_strTitleBase;
  int m_nMarket;              // the option's market (code list), -1 none
  long long m_llStrike;
  char m_codeKey[76];         // the option snapshot key
  int m_nCodeKeys;
  char m_underKey[60];        // the underlying snapshot key
  int m_nUnderKeys;
  char* m_pOptionSnap;        // 1104 rows
  int m_nOptionSnaps, m_nOptionSnapBytes;
  char* m_pUnderSnap;         // 1101 rows
  int m_nUnderSnaps, m_nUnderSnapBytes;

  // ---- overlay buffers
  void* m_pConds;  // KR_struCondTrigger[]
  int m_nConds, m_nCondBytes;
  char* m_pOrders;  // 140304
  int m_nOrders, m_nOrderBytes;
  char* m_pDeals;   // 140306
  int m_nDeals, m_nDealBytes;
  // The display mode the last refreshes filled for.
  int m_nLastCondFill, m_nLastOrderFill, m_nLastDealFill;

  // ---- the account view: queries, overlays, labels, tips
  CKRZIVeravServerAccountInfo* m_pAccounts;  // the trade data layer's account table (kept)
  int m_nAccounts;
  // The query rows of 140304, 140306 and 140302 (one row each, made on first use) and of 140202.
  char* m_pReq0304;
  char* m_pReq0306;
  char* m_pReq0302;
  int m_nReq0304, m_nReq0306, m_nReq0302;
  char* m_pReq0202;
  int m_nReq0202, m_nReq0202Cap;
  char* m_pAns0202;  // the last 140202 answer rows
  int m_nAns0202, m_nAns0202Bytes;
  char* m_pPositions;  // 140302 rows
  int m_nPositions, m_nPositionBytes;
  long long m_llMaxBuy, m_llMaxSell;  // openable by buying and by selling
  krladder::LabelQuantities m_held;   // of the last position read
  // The order reference of the rows: the first adapter's text (read once), the counter without one.
  char m_szAdapter[13];
  BOOL m_bAdapterRead;
  int m_nRefCounter;
  char m_szOrderRef[24];
  BOOL m_bTracking;
  // The frame's width left and right of the client (window width less client width), as last measured.
  int m_nFrameCx;
  int FrameCx();
  // The width of the grid's columns: the width of the client.
  int ColumnsWidth();
  // The strip whole above the grid, and the grid's two fixed rows with a few price rows under them.
  CSize LeastClientSize() const override;
  CTipWnd m_tip;
  // Cells an overlay refresh redrew (for measurements), reset by the caller.
  long m_nOverlayCells;
  // The cells a refresh touches, with what they showed before: redrawn at its end only when changed, so a
  // refresh that finds what it wrote the last time repaints nothing.
  struct ShownCell {
    CString text;
    COLORREF fg;
    UINT state;
    COLORREF mark;
  };
  std::map<std::pair<int, int>, ShownCell> m_touched;
  int m_nCellDepth;
  void BeginCells();
  void EndCells();
  CGridCellBase* TouchCell(int row, int col);
  void SetCellText(int row, int col, const char* text);

  BOOL PrepareData0304();
  BOOL PrepareData0306();
  BOOL PrepareData0302();
  void ReqCancelData();
  void ReqBusinessData();
  void ReqPositionData();
  void ReqOptionAns0202();
  // The 140202 row of a contract, side and price: 1 when made, 0 with a log line when not.
  int KR_PrepareData0202(const char* contractNo, int market, int side, long long price, char* row);
  // Maps a market-data market to the trade market in place: -1 with a log line for an unknown one.
  int MarketExchangeToTradeExchange(int& market);
  // The shareholder row of a trade market on the option server: 1 and its index, or 0.
  int FindShareholderAccount(int tradeMarket);
  int m_nHolderIndex;
  // A new order reference in m_szOrderRef.
  void MakeOrderReference();
  // The contract's available short, covered and long quantities: 0 matched, 1 none of the contract (or
  // nothing held), -1 when the positions could not be read (with the box).
  int GetContractPositions(long long& shortAvail, long long& coveredAvail, long long& longAvail);
  void RefreshPositionLabels();
  // ---- trading
  long long m_llOrderPrice, m_llOrderQty;
  char* m_pRows0200;  // CKROptionReqFun0200 rows of the next send
  int m_nRows0200, m_nRows0200Cap;
  std::vector<char> m_cancelRows;  // CKROptionReqFun0201 rows of the next cancel
  int m_nCancelRows;
  BOOL m_bRevoking;  // a cancel of same-kind orders before an order is running
  char* m_pAns0200;
  int m_nAns0200, m_nAns0200Bytes;
  char* m_pAns0201;
  int m_nAns0201, m_nAns0201Bytes;
  // The rows of the orders and cancels of several rows sent, by pack id, until each is answered: rows whose
  // answer never comes (the rest of the request lost, or the link) are named to the trader, to be looked up
  // in 当日委托.
  krhold::WaitingOrders m_waitingOrders{64};
  krquery::WaitedCancels m_waitedCancels{64};
  // An order as it stands when the trader acts: the contract's basic record and codes, its market and decimals,
  // the quantity and price read then and the settings it goes by. Taken once, before any confirmation; the
  // rows, the confirmation's text, the after-confirmation steps and the log lines are made from it and from
  // the rows built with it, so a contract switch, a quote or a setting changed while the confirmation is open
  // changes nothing that leaves.
  struct OrderTicket {
    char basic[220];
    CString optionCode, contractNo;
    int market;
    bool fourDecimals;
    long long quantity, price;
    KR_struDefaultParam settings;
  };
  // The ticket of the contract held now; false (with the box) when the ladder settings cannot be read.
  bool TakeTicket(OrderTicket* t, const char* noSettings);
  // 1 when the option market server and the trade server are both linked.
  int IsServerLinked();
  // The trade-way word of a row into text (left as it was for other combinations).
  void TradeWayText(char openClose, int side, char covered, CString& text);
  int KR_PrepareData0200(const char* basic, int market, int side, char covered, int priceType, long long quantity,
                         long long price);
  int PrepareData0200Single(const char* contractNo, int market, int side, char openClose, char covered, int priceType,
                            long long quantity, long long price, char* row);
  int BilateralAndCovered(int side, int priceType);
  int BilateralAndNonCovered(int side, int priceType);
  int NonBilaterAndCovered(int priceType, int side);
  int NonBilaterAndNonCovered(int priceType, int side);
  int PrepareData0201Ext(const std::vector<CKROptionAnsFun0304>& orders);
  int CheckQuantityLimit(int kind);
  // The confirmation of an order whose rows are built: its text made from the rows (splitRows: the count the
  // split made, 0 when not split); after 确定 the ticket's don't-remind mark and its same-kind cancel. 1 go on.
  int HintAndRiskControl(const OrderTicket& t, int priceType, int side, BOOL bothSides, const std::vector<char>& rows,
                         int splitRows);
  int EntrustOrder(int side, int priceType, BOOL bothSides, BOOL covered);
  int EntrustRevoke(int kind);
  // A cancel of a kind among the orders of the given contract (option code, contract number, basic record).
  int EntrustRevokeOf(int kind, const CString& optionCode, const CString& contractNo, const char* basic);
  // The quantity of the edit, read whole by the order kit's strict parse into m_llOrderQty; false, with the box
  // text and the edit emptied and focused, for an empty text, 0 or anything that is no whole number ("1.5",
  // "-1", "1,000" are refused, never cut to another number).
  bool ReadOrderQuantity(const char* refusal);
  // A market buy or sell from its box's type.
  void MarketOrder(int side);
  const KR_struDefaultParam* Defaults() const;
  // The trade sound of a kind (1001 accepted, 1002 failed, 1000 fill) from the default record.
  void PlayTradeSound(int kind);
  // An order (140200) or cancel (140201) answer: sound, log lines, tips and failure boxes.
  void OrderAnswer(const __KR_AnsHead_Normal& h);
  // A condition order of the contract at the order price for the order quantity (merged with an equal one).
  int AddCondTrigger(int side);
  // The short-cuts: the gate, the quantity and limits, then the action (0..8); 1 when a request went out.
  int ShortKeyEntrustDispatch(int action);
  int ShortKeyEntrustAllCancel();
  int ShortKeyEntrustCancelLatest();
  int ShortKeyEntrustAllClose();
  // A key-down for the short-cuts, Home, End, Enter and Escape, and a paste (Ctrl+V, Shift+Insert) into the
  // contract box's field, whose pasted code is the contract to trade when known: TRUE when it was taken.
  BOOL HandleShortcutKey(MSG* pMsg);
  // The contract's condition orders of a side at a price, or all of the side, leave the engine's table.
  void CancelCondTriggerAtPrice(int side, long long price);
  void CancelCondTriggersOfSide(int side);

  // The overlays' variants (records from the window's buffers).
  void ShowCancelOnLadder();
  void BuildCancelRows();
  void ShowCancelOnRows();
  void ShowConditionOnLadder();
  void BuildConditionRows();
  void ShowConditionOnRows();
  void ShowBusinessOnLadder();
  void BuildBusinessRows();
  void ShowBusinessOnRows();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Where WM_KR_WNDINIT loads the window's saved settings (InitUIData).
  virtual void LoadSavedSettings() { InitUIData(); }
  // The fills of the overlays by display mode (the account view fills them in).
  virtual void FillConditions(int mode);
  virtual void FillOrders(int mode);
  virtual void FillDeals(int mode);

  afx_msg LRESULT OnWndInit(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWndExit(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQuickTradeCode(WPARAM wParam, LPARAM lParam);
  // 品种选择 asks whether this ladder shows a contract (lParam: its trade code); 1 when it does.
  afx_msg LRESULT OnQuickTradeShows(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgMarketCentre(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgTradeCentre(WPARAM wParam, LPARAM lParam);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnMarketBuy();
  afx_msg void OnMarketSell();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnContractSelChange();
  afx_msg void OnShortKeyBoxClicked();
  afx_msg void OnCoveredBoxClicked();
  afx_msg LRESULT OnSettingChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLadderLClick(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLadderRClick(WPARAM wParam, LPARAM lParam);
  afx_msg void OnChooser();
  afx_msg void OnQuickQty(UINT nID);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnWindowPosChanging(WINDOWPOS* wp);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // 品种选择 marks the contracts whose ladder is open and counts them against its limit: the ladder tells it the
  // contract it shows each time that changes (WM_KR_QUICKTRADESTART) and gives it back when it shows another
  // or closes (WM_KR_QUICKTRADEQUIT). Nothing is sent while the chooser is not open.
  void TellChooserShown();
  void TellChooserGone();
  std::string m_toldUnderlying, m_toldCode;  // what the chooser was last told this ladder shows
};
