// ComboMarginDesk: the combination-margin window "组合保证金" (plug-in 40000/40015) and its panes. The strategy position pane lists the account's
// combination positions (140510) and finds a position by its legs; the strategy order pane lists the day's
// combine and split orders (140515). Both are built on QueryKit's query list with this library's cell texts
// (KrComboMarginCore.h) and AccountServiceKit's account, requests and answers.
#pragma once

#include <string>
#include <vector>

#include "KrAccountServiceKit.h"
#include "KrAfx.h"
#include "KrComboMarginCore.h"
#include "KrComboMarginOrder.h"
#include "KrExport.h"
#include "KrQueryHold.h"
#include "KrQueryKit.h"
#include "KrQuickFind.h"
#include "KrShellWidgets.h"

#ifdef COMBOMARGINDESK_BUILD
#define COMBOMARGINDESK_API KR_DLL_EXPORT
#else
#define COMBOMARGINDESK_API KR_DLL_IMPORT
#endif

enum : UINT {
  WM_KRCM_PICK = WM_USER + 31494,          // a double click on a row: to the list's owner, then the window
  WM_KRCM_REFRESH = WM_USER + 31492,       // "刷新" of the list's menu
  KR_CM_TIMER_BIND = 20001,
  KR_CM_LOG_MODULE = 40015,
  KR_CM_FUN_POSITIONS = 140510,
  KR_CM_FUN_ORDERS = 140515,
};

// The strategy lists: the query list with the cell texts 31219 (leg side), 31220 (combine or split) and
// 31221 (strategy name), its menu "复制" and "刷新", and the double click told to its owner.
class COMBOMARGINDESK_API CKR_ComboListCtrl : public CKR_ListQueryTrade {
 public:
  int OnUpDataItemParam(int nRow, int nColumn, int bFocused, KRLISTCTRL_HEAD* pHead, char*& pText,
                        unsigned long& crText, unsigned long& crBack) override;
  // The record the list shows at a row (in display order); null outside its records.
  const char* DisplayedRecord(int row) const {
    return row >= 0 && row < m_nRows && m_nRecordSize > 0 ? Record(m_display, row) : nullptr;
  }

 protected:
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMenuRefresh();
  DECLARE_MESSAGE_MAP()
};

namespace krquery {
struct ListColumn;
}

// What both strategy panes share: the list, the option trade account, the query sent on creation, on every
// showing or hiding and on "刷新" (each to the server the account holds: CKR_ServiceAccount::Hold), its answer (a failed one leaves
// the list and is logged), the market handles (looked up again once ended) and the option code table loaded
// on timer 20001 while the pane is visible.
class COMBOMARGINDESK_API CKR_ComboPane : public CWnd {
 public:
  // What sets a pane apart: the function it asks and the size of its answer rows, the name its log lines carry,
  // the log text of a failed answer (one %s: the reason), its list's columns (at most 40; static data) and its
  // request row (the account's common block in a zeroed record of the function).
  struct Kind {
    int funNo, rowSize;
    const char* name;
    const char* failText;
    const krquery::ListColumn* columns;
    int columnCount;
    void (*request)(std::vector<char>& row, const char* common);
  };
  explicit CKR_ComboPane(const Kind& kind);
  ~CKR_ComboPane() override;
  CKR_ComboListCtrl& List() { return m_list; }
  CKR_ServiceAccount& Account() { return m_account; }
  int RowCount() const { return m_nRows; }
  const char* RowBytes() const { return m_rows.empty() ? nullptr : m_rows.data(); }
  int CodeCount() const { return static_cast<int>(m_codes.size()); }

 protected:
  void Query();
  virtual void OnPick(int) {}
  void LoadMarkets();
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListPick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  const Kind& m_kind;
  KRLISTCTRL_HEAD m_heads[40];
  int m_nHeads = 0;
  CKR_ComboListCtrl m_list;
  CKR_ServiceAccount m_account;
  int m_nOptionMarket = -1, m_nStockMarket = -1;
  std::vector<CKRDCM_struOptionMarketCode> m_codes;
  std::vector<char> m_rows;  // the last answer's rows, the buffer reused
  int m_nRows = 0;
  CKR_ServiceAnswer m_answer;
};

// "组合策略持仓": the combination positions.
class COMBOMARGINDESK_API CKRWnd_QueryComStraHold : public CKR_ComboPane {
 public:
  CKRWnd_QueryComStraHold();
  void ReqComStraHold() { Query(); }
  // The row the list shows at index with the contract names of its four legs written into names (a name
  // stays as it was when its look-up fails); null for an index outside the list's records.
  const CKROptionAnsFun0510* GetStrategyLegNames(std::string names[4], int index);
  // The first answer row of the exchange whose legs have the codes and kinds; null, after telling, when none.
  const CKROptionAnsFun0510* FindStrategyPosition(const std::string* codes, const char* kinds, int legCount,
                                                  int exchange);
  bool LookupContractName(const std::string& code, int exchange, std::string& name);

 protected:
  void OnPick(int index) override;
};

// "组合委托查询": the day's combination orders.
class COMBOMARGINDESK_API CKRWnd_QueryComStraEntrust : public CKR_ComboPane {
 public:
  CKRWnd_QueryComStraEntrust();
  void ReqComStraEntrust() { Query(); }
};

namespace krcombo {

// The option position pane of the window: the shared position pane with this window's columns, valuation
// (KrComboMarginCore.h CalcHoldProfit) and row clicks (a double click goes to the window above the strip as
// WM_USER+31494 with the row and its exchange code), the look-ups and the strategy candidate finders.
class COMBOMARGINDESK_API CKRWnd_QueryHold : public ::CKRWnd_QueryHold {
 public:
  // The row the list shows at index; null outside the list's records.
  const krhold::HoldRow* GetListRow(int index);
  const krhold::HoldRow* FindHoldRow(const std::string& contract, int exchange, char kind) const;
  const krhold::BasicInfo* FindBasicInfo(const std::string& contract, const std::string& underlying) const;
  void FindCallBullSpread(std::vector<Ans0302Group>& out) const { krcombo::FindCallBullSpread(View(), out); }
  void FindCallBearSpread(std::vector<Ans0302Group>& out) const { krcombo::FindCallBearSpread(View(), out); }
  void FindPutBullSpread(std::vector<Ans0302Group>& out) const { krcombo::FindPutBullSpread(View(), out); }
  void FindPutBearSpread(std::vector<Ans0302Group>& out) const { krcombo::FindPutBearSpread(View(), out); }
  void FindShortStraddle(std::vector<Ans0302Group>& out) const { krcombo::FindShortStraddle(View(), out); }
  void FindShortStrangle(std::vector<Ans0302Group>& out) const { krcombo::FindShortStrangle(View(), out); }
  void FindShortToCovered(std::vector<Ans0302Group>& out) const { krcombo::FindShortToCovered(View(), out); }

 protected:
  int FillHeads(KRLISTCTRL_HEAD (&heads)[40]) override;
  void CalcHoldProfit() override;
  LRESULT RowClick(int row, bool doubleClick) override;
  // A header click on a column without a sort kind ("合约成本", "市值", "持仓保证金") does not sort.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  HoldView View() const;
};

}  // namespace krcombo

// ---- the window, its order box and the pair dialog ------------------------------------------------------------
//
// CKR_CombineMarginDlg (template 11000) holds a tab strip over the three panes "持仓", "组合策略持仓" and
// "组合委托查询" and, below it, the order box CKR_TradeOrderBox (template 50002). The box sends nothing itself:
// its buttons and links reach the window as the messages below; the window checks the order, builds its 140509
// row (KrComboMarginOrder.h) and sends it through the trade pipe, shows the answer in the box's status line,
// refreshes the panes and plays the trade settings' order sounds. The strategy codes come once with 140513.
// The shortcut links find pairs among the held positions and show them in CKR_CombinedGroupDlg (template 5002).

enum : UINT {
  KR_IDD_CM_WINDOW = 11000,
  KR_IDD_CM_ORDER_BOX = 50002,
  KR_IDD_CM_PAIRS = 5002,
  KR_IDC_CM_STRIP = 50002,
  KR_IDC_CM_HOLD = 32014,
  KR_IDC_CM_STRATEGY_HOLD = 32015,
  KR_IDC_CM_STRATEGY_ORDERS = 32017,
  KR_IDC_CM_LEG1_CAPTION = 5001,
  KR_IDC_CM_LEG2_CAPTION = 5004,
  KR_IDC_CM_QUANTITY = 11009,
  KR_IDC_CM_STRATEGY = 11021,
  KR_IDC_CM_COMBINE = 11012,
  KR_IDC_CM_SPLIT = 11013,
  KR_IDC_CM_COVERED = 11014,
  KR_IDC_CM_STATUS = 11015,
  KR_IDC_CM_LINK_FIRST = 5008,  // five more links follow, to 5014
  KR_IDC_CM_LINK_LAST = 5014,
  // From the order box to the window.
  WM_KRCM_LINK_FIRST = WM_USER + 52,  // one per link, to WM_USER+58, in the links' order
  WM_KRCM_COMBINE = WM_USER + 59,
  WM_KRCM_SPLIT = WM_USER + 60,
  WM_KRCM_COVERED = WM_USER + 61,
  WM_KRCM_PICK_EXCHANGE = WM_USER + 62,  // wParam: the trade exchange code of a picked code
  WM_KRCM_CODE_PICKED = WM_USER + 63,    // wParam: leg 0-3, lParam: the code text (valid during the call)
  KR_CM_FUN_ORDER = 140509,
  KR_CM_FUN_STRATEGIES = 140513,
};

namespace krcombo {
// The controls of legs 1 to 4: code edit, name, position type list.
constexpr UINT kLegCodeIds[4] = {11006, 11016, 11031, 11036};
constexpr UINT kLegNameIds[4] = {11007, 11017, 11032, 11037};
constexpr UINT kLegTypeIds[4] = {11008, 11018, 11033, 11038};
// The quantity that leaves the quantity field alone.
constexpr int64_t kKeepQuantity = -1;
}  // namespace krcombo

// A leg's contract code: the search box of codes, typed digits only by the numeric edit's one rule (a code of
// digits, within the edit's eight characters), so a refused key is said under the field with its reason, as in
// every number field; control keys (Backspace, Enter, the editing chords) stay the search box's own.
class COMBOMARGINDESK_API CKR_LegCodeEdit : public CKR_SmartSearchEdit {
 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()
};

// The order box: legs 1 and 2 shown (3 and 4 filled but never shown), quantity, strategy list, the three
// order buttons, the seven shortcut links and the status line (red for failures, black for successes).
class COMBOMARGINDESK_API CKR_TradeOrderBox : public CDialogEx {
 public:
  CKR_TradeOrderBox();
  ~CKR_TradeOrderBox() override;
  // Creates the box from its template as a child of parent.
  BOOL Create(CWnd* parent);

  // Sets a leg (0-3, -1 the active leg) to a code, name, exchange code and kind ('0', '1', '2'; anything else
  // the blank type); the quantity is written unless it is kKeepQuantity. Empties the status line.
  void SetLeg(const char* code, const char* name, int exchange, int leg, int64_t quantity, char kind);
  // Empties a leg's code and name, selects its blank type and focuses its code edit (unless focus is false).
  void ClearLeg(int leg, bool focus = true);
  // What the trader has entered, as one text: each leg's code and type, the strategy and the quantity (to tell
  // whether the box changed between two moments).
  std::string Entered() const;
  void ClearQuantity();
  // colour: krcombo::kColourRed or kColourBlack.
  void SetStatusText(const char* text, int colour);
  // The legs whose code is eight characters, without gaps, their exchange codes and kinds, the strategy
  // index (-1 for the empty entry); the quantity goes into the row. -1, after telling "请填写委托数量!", when
  // the quantity is missing; else 1.
  int GetOrderInput(int& count, CKROptionReqFun0509& row, std::string codes[4], int& strategy, int exchanges[4],
                    char kinds[4]);
  // The strategy list from the 140513 rows: the empty entry, one entry per row, entry 1 selected.
  void FillStrategyCodes(int count, const CKROptionAnsFun0513* rows);
  // Selects the first entry containing text; entry 0 when none does.
  void SelectStrategy(const char* text);

  int ActiveLeg() const { return m_nActiveLeg; }
  int StatusColour() const { return m_nStatusColour; }
  int LegExchange(int leg) const { return leg >= 0 && leg < 4 ? m_nLegExchange[leg] : -1; }
  CKR_SmartSearchEdit& CodeEdit(int leg) { return m_code[leg & 3]; }
  CComboBox& TypeList(int leg) { return m_type[leg & 3]; }
  CComboBox& StrategyList() { return m_strategy; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}      // Enter does nothing
  void OnCancel() override {}  // nor does Escape: the box lives inside its window
  afx_msg void OnBnClickedCombine();
  afx_msg void OnBnClickedSplit();
  afx_msg void OnBnClickedCovered();
  afx_msg void OnNMClickStrategyLink(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnDorpWndSelect(WPARAM wParam, LPARAM lParam);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  void FillFace(CDC& dc);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  void TellParent(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void MakeActive(int leg);
  int LegOfControl(HWND h) const;

  CComboBox m_type[4];
  CKR_LegCodeEdit m_code[4];
  CComboBox m_strategy;
  CNumEdit m_quantity;  // whole numbers only; a paste goes in whole or not at all
  int m_nLegExchange[4];
  int m_nActiveLeg;
  int m_nStatusColour;
  CBrush m_face;
};

// The pair dialog: the candidates of a shortcut link; a double click on a row chooses the pair it shows.
class COMBOMARGINDESK_API CKR_CombinedGroupDlg : public CKR_DialogExt {
 public:
  explicit CKR_CombinedGroupDlg(const char* title);
  ~CKR_CombinedGroupDlg() override;
  // The caller's pairs (kept by the caller; the list copies them).
  void SetPairs(krcombo::Ans0302Group* pairs, int count) { m_pPairs = pairs, m_nPairs = count; }
  // The index in the caller's pairs of the pair chosen (valid after IDOK).
  int ChosenPair() const { return m_nChosen; }
  CKR_ComboListCtrl& List() { return m_list; }
  BOOL OnInitDialog() override;
  // The least client: the list's head and a few rows of its first pair's code and name.
  CSize LeastClientSize() const override;

 protected:
  void OnOK() override {}  // Enter does nothing
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  // The list over the client, a pixel in from each edge.
  void PlaceList();
  afx_msg LRESULT OnMsgListDBDown(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CString m_strTitle;
  KRLISTCTRL_HEAD m_heads[40];
  int m_nHeads;
  CKR_ComboListCtrl m_list;
  krcombo::Ans0302Group* m_pPairs;
  int m_nPairs;
  int m_nChosen;
};

// The window's tab strip: the shared strip with its caption font at normal weight.
class COMBOMARGINDESK_API CKR_ComboTabCtrl : public CCoolTabCtrl {
 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  DECLARE_MESSAGE_MAP()
};

// The registered window "组合保证金".
class COMBOMARGINDESK_API CKR_CombineMarginDlg : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKR_CombineMarginDlg)

 public:
  CKR_CombineMarginDlg();
  ~CKR_CombineMarginDlg() override;
  BOOL OnInitDialog() override;

  krcombo::CKRWnd_QueryHold& HoldPane() { return m_hold; }
  CKRWnd_QueryComStraHold& StrategyHoldPane() { return m_strategyHold; }
  CKRWnd_QueryComStraEntrust& StrategyOrderPane() { return m_strategyOrders; }
  CKR_ComboTabCtrl& Strip() { return m_tab; }
  CKR_TradeOrderBox& OrderBox() { return m_box; }
  int StrategyCount() const { return m_nStrategies; }
  // The least client: the order box whole at the bottom under the strip's tabs and a page of a few rows.
  CSize LeastClientSize() const override;
  enum { kBoxHeight = 410, kPagesLeastHeight = 120 };

  // Holds the option trade server (the first record of type 10114), bound again once the one held has ended
  // or has no login (CKR_ServiceAccount::Hold). 1 held, 0 not.
  int GetTradeAccountInfo();
  // Picks the bound record's shareholder row of an exchange. 1 found, 0 not.
  int FindAccountIndex(int exchange);
  // The common block of the option record into the row's first 220 bytes.
  void FillAccountBlock(char* row);
  // The common block and shareholder fields of an order; 0, after telling "股东代码获取失败!", without a
  // shareholder row of the row's exchange.
  int FillAccountFields(CKROptionReqFun0509& row);
  void QueryStrategyCodes();
  // Fills a leg from a held position (kind ' ' any); a code not held clears the leg and the quantity field,
  // telling "无该持仓品种，请重新输入!" when quantity is not 0.
  void FillLegFromPosition(const char* code, int exchange, int leg, int64_t quantity, char kind);
  void FillLegFromRow(int row);
  void FillFromStrategyPosition(int row);

 protected:
  void OnOK() override {}  // Enter does nothing
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  afx_msg LRESULT OnMsgListDBDown(WPARAM wParam, LPARAM lParam);
  // The shortcut link of strategy S (krcombo::Strategy).
  template <int S>
  LRESULT OnAutoCombine(WPARAM, LPARAM) {
    AutoCombine(S);
    return 1;
  }
  afx_msg LRESULT OnCombineStrategy(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSplitStrategy(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConvertCovered(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetPickExchange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgCodePicked(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgKRTradeCenter(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // The shortcut link of a strategy (0-6, as krcombo::Strategy).
  void AutoCombine(int strategy);
  void CombineOrCovered(bool covered);
  bool ReadInput(krcombo::OrderInput& in, CKROptionReqFun0509& row);
  bool Send(const CKROptionReqFun0509& row);
  void Tell(const std::string& text);
  void ShowStatus(const std::string& text, int colour, bool log);
  // Empties the legs, the quantity and the strategy; the caret goes to the first leg's code when focus is true.
  void ClearOrderBox(bool focus);
  void PlaySound(krcombo::AnswerSound sound);
  const CKROptionAnsFun0513* Strategies() const {
    return m_strategies.empty() ? nullptr : reinterpret_cast<const CKROptionAnsFun0513*>(m_strategies.data());
  }

  krcombo::CKRWnd_QueryHold m_hold;
  CKRWnd_QueryComStraHold m_strategyHold;
  CKRWnd_QueryComStraEntrust m_strategyOrders;
  CKR_ComboTabCtrl m_tab;
  CKR_TradeOrderBox m_box;
  BOOL m_bGdip;  // GDI+ started (counted) for this window
  CKR_ServiceAccount m_account;
  std::vector<char> m_strategies;  // the 140513 rows, kept for the window's life
  int m_nStrategies;
  std::string m_sentEntry;  // the box as it was when the last order was sent
  int m_nPickExchange;
  int m_nHolderIndex;
  CKR_ServiceAnswer m_answer;
};
