// The position pane of the query deck and its close dialog, exported for the windows that derive from them:
//   CKRWnd_QueryHold       tab " 持仓 ": the option positions the trade data layer keeps (140302), valued every
//                          1200 ms from the maintained market data (KrQueryHoldCore.h), the host link of
//                          SetMsgInfo (a row click hands the contract over, a double click the row) and the
//                          closes of one or all positions as 140200 orders, split by the per-order maximum;
//   CKRDialog_HoldPayoff   the modal "平仓确认" (template 6005): price type, price and quantity of a close;
//   CNumEditExt            its price edit: the numeric edit with the ladder's rule set.
// The columns, the valuation, the row clicks and the dialog's preparation are virtual, for the panes that
// derive from this one. User-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "KrDialogExt.h"
#include "KrGridCombo.h"
#include "KrPngButton.h"
#include "KrQueryHoldCore.h"
#include "KrQueryKit.h"
#include "KrShellWidgets.h"

// Posted by the close dialog to its owner on "平仓": wParam the price type, lParam the price (type 1). What
// was confirmed goes with it, left for the owner to take (KR_HoldPayoffTake).
#define WM_KR_HOLDPAYOFF 3000
// Sent to the pane to refresh at once (as "刷新").
#define WM_KRQUERY_REFRESHHOLD 10004

// ---- the layers above the kit, for the position pane ----------------------------------------------------

// The trade data layer's kept rows, the settings store's fee records and the order splitter sit above the
// controls: the pane reaches them through this table, bound with QueryKit's (KR_BindQueryKitLayers).
// Unbound, the pane shows no rows, counts no fees and splits nothing (a close above its maximum is refused).
struct KR_QueryHoldCalls {
  // The current rows of a query the trade server keeps (140302, 140122). False when not kept or none.
  bool (*ReadKept)(int server, int funNo, std::vector<char>* rows);
  // The last fee record (14 ints). False when there is none.
  bool (*LastRate)(std::vector<int32_t>* fees);
  // SplitEntrust: 0 on success, the rows and count replaced when split.
  int (*Split)(CKROptionReqFun0200*& rows, int& count, long long maxPerOrder);
};
QUERYKIT_API void KR_BindQueryHold(const KR_QueryHoldCalls& calls);
QUERYKIT_API KR_QueryHoldCalls KR_QueryHoldBound();

// ---- what the close dialog confirmed ---------------------------------------------------------------------

// What the trader confirmed in the close dialog. The dialog leaves it for its owner before it posts
// WM_KR_HOLDPAYOFF; the owner takes it once and builds its closes from it alone, never from its fields or
// its list read again.
struct KrHoldPayoffPick {
  bool allMode = false;
  int priceType = 1;                  // 1 limit, 4 FAK, 6 FOK
  long long price = 0;                // 1/10000 yuan, type 1
  long long quantity = 0;             // one position: the confirmed quantity
  std::vector<krhold::HoldRow> rows;  // the positions as shown when the question was asked (m_closeRows)
};
// Takes what the close dialog confirmed for owner (and forgets it). False when nothing waits for owner.
QUERYKIT_API bool KR_HoldPayoffTake(HWND owner, KrHoldPayoffPick* pick);

// ---- the price edit ---------------------------------------------------------------------------------------

class QUERYKIT_API CNumEditExt : public CNumEdit {
  DECLARE_DYNCREATE(CNumEditExt)

 public:
  CNumEditExt();
};

// The quantity edit: digits as typed (ES_NUMBER; any other character is said under the field); a paste (Ctrl+V,
// Shift+Insert, the menu) goes in whole, less the blanks and line ends around it (KrPasteTrim), and "平仓" refuses
// what is no whole number.
class QUERYKIT_API CKR_HoldQuantityEdit : public CEdit {
 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg LRESULT OnPaste(WPARAM, LPARAM);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()
};

// ---- the close dialog -------------------------------------------------------------------------------------

// The forms of the close dialog (m_nForm, chosen before DoModal).
enum KrHoldPayoffForm {
  // The query deck's: plain push buttons, the ladder's price edit, the refusal texts ending in "!", the
  // quote from whatever snapshot the store keeps for the contract's code record.
  KR_HOLDPAYOFF_DECK = 0,
  // The strategy builder's: "平仓" and "取消" drawn on config\icon\btn.png, the price edit with the builder's
  // rule set (no minus sign), the refusal texts without "!", and the quote only from a snapshot whose code
  // and exchange are the chosen contract's (none: the price stays empty).
  KR_HOLDPAYOFF_BUILDER = 1,
};

class QUERYKIT_API CKRDialog_HoldPayoff : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKRDialog_HoldPayoff)

 public:
  enum {
    IDD = 6005,
    kCodeLabel = 6011, kCode = 6007, kNameLabel = 6012, kName = 6008, kDirection = 6009, kTotal = 6010,
    kLimit = 6002, kMarket = 6003, kPrice = 6004, kMarketType = 6005, kOk = 13011, kCancel = 6006,
    kQuantity = 6013, kChoice = 6015, kSteps = 6016, kListTimer = 112246,
  };
  explicit CKRDialog_HoldPayoff(CWnd* pParent = nullptr);
  ~CKRDialog_HoldPayoff() override;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Set by the caller before DoModal.
  int m_nAllMode;         // 0 one position, 1 all
  __int64 m_llQuantity;   // available quantity (single) or the total (all)
  CString m_strCode, m_strName;
  int m_nSide;            // 2 sell, 1 buy, -1
  int m_nMarket;          // 6 Shanghai, 7 Shenzhen, -1
  HWND m_hOwnerWnd;       // where WM_KR_HOLDPAYOFF goes
  int m_nForm;            // KrHoldPayoffForm, KR_HOLDPAYOFF_DECK unless the caller picks another
  // The positions the question is asked on, as shown (one, or every one of "全平"): carried to the owner with
  // what is confirmed.
  std::vector<krhold::HoldRow> m_closeRows;
  // Read by the caller after DoModal.
  int m_nPriceType;       // 1 limit, 4 FAK, 6 FOK
  __int64 m_llPrice;
  __int64 m_llEntered;    // the entered quantity

  // Fills the price edit from the contract's snapshot by the chosen level and steps (single mode).
  void RefreshContractQuote();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnPayoff();
  afx_msg void OnLimitMode();
  afx_msg void OnMarketMode();
  afx_msg void OnChoiceChange();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

  bool LoadLists();  // the market servers, 1012 table and 1032 list; whether all are there
  int CurData(CComboBox& box) const;

  // The contract's price decimals (3 or 4) by its basic record; 4 when none is found.
  int PriceDecimals();

  CNumEditExt m_editPrice;
  CKR_HoldQuantityEdit m_editQuantity;
  PngButton m_btnOk, m_btnCancel;  // the builder's form only
  CKRComboBox m_comboChoice, m_comboSteps, m_comboMarketType;
  int m_nOptionMarket, m_nStockMarket;
  std::vector<krhold::BasicInfo> m_basics;
  std::vector<krhold::OptionCode> m_codes;
};

// ---- the position pane ------------------------------------------------------------------------------------

class QUERYKIT_API CKRWnd_QueryHold : public CKR_QueryPaneBase {
  DECLARE_DYNCREATE(CKRWnd_QueryHold)

 public:
  enum {
    kRecordSize = 359, kTimer = 10004, kTimerMs = 1200, kCmdRefresh = 32508, kCmdClose = 32509,
    kCmdCloseAll = 32510,
  };
  CKRWnd_QueryHold();
  ~CKRWnd_QueryHold() override;

  // The host link: the first and second windows and message numbers (a window of 0 gets nothing).
  void SetMsgInfo(HWND hFirst, HWND hSecond, int nFirstMsg, int nSecondMsg);
  // GetHoldData, the snapshot requests, the valuation, the list.
  void RefreshList();
  // The rows as the last refresh valued them, in the data layer's order.
  const std::vector<krhold::HoldRow>& Holds() const { return m_holds; }
  int SelfCalc() const { return m_nSelfCalc; }
  // The loaded lists: basic information (1032) and the contract rows (140122).
  const std::vector<krhold::BasicInfo>& Basics() const { return m_basics; }
  const std::vector<CKROptionAnsFun0122>& Contracts() const { return m_contracts; }

 protected:
  // The list's columns; the number in use.
  virtual int FillHeads(KRLISTCTRL_HEAD (&heads)[40]);
  // The valuation of the rows read (after the snapshots were read).
  virtual void CalcHoldProfit();
  // What the host is sent on a click and a double click of a list row (display order). Result 1 when sent.
  virtual LRESULT RowClick(int row, bool doubleClick);
  // The dialog before DoModal (its members are set): a derived pane may add to it.
  virtual void PrepareDialog(CKRDialog_HoldPayoff& dlg) { (void)dlg; }

  bool GetHoldData();
  void ReqOptionMarketData();
  void ReqUnderlyingMarketData();
  int SendMarketRequest(int server, int kind, int count, int size, char* body);
  void LoadContracts();
  // The market servers under the one server rule (looked up again once their layer no longer knows them),
  // with the lists of a new option market read.
  void HoldMarketServers();
  void LoadMarketLists();
  void ReadSnapshots();

  void HoldPayOffSingle(const KrHoldPayoffPick& pick);
  void HoldPayOffAll(const KrHoldPayoffPick& pick);
  bool PrepareData0200Single(CKROptionReqFun0200& row);
  // Splits the rows of one position when above its maximum; false (with the box) when the split failed.
  bool SplitRows(const krhold::HoldRow& pos, int priceType, std::vector<CKROptionReqFun0200>& rows);
  bool SendCloseOrders(std::vector<CKROptionReqFun0200>& rows);
  // The rows of the closes sent, until their answers come: an answer of unknown outcome names the rest.
  krhold::WaitingOrders m_waiting;
  int LogDecimals(const char* tradeCode) const;

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnCloseOne(WPARAM, LPARAM);
  afx_msg LRESULT OnCloseAll(WPARAM, LPARAM);
  afx_msg LRESULT OnHoldPayOff(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRowClick(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnRowDblClk(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM);
  DECLARE_MESSAGE_MAP()

  KRLISTCTRL_HEAD m_heads[40];
  int m_nHeads;
  int m_nOptionMarket, m_nStockMarket;
  std::vector<krhold::HoldRow> m_holds;
  std::vector<CKROptionAnsFun0122> m_contracts;
  std::vector<krhold::OptionCode> m_codes;
  std::vector<krhold::BasicInfo> m_basics;
  std::vector<krhold::OptionCode> m_optionKeys;
  std::vector<krhold::OptionSnap> m_optionSnaps;
  std::vector<CKRDCM_struStockMarketCode> m_underKeys;
  std::vector<krhold::StockSnap> m_underSnaps;
  std::vector<int32_t> m_rates;
  int m_nSelfCalc;
  // The close: mode (0 none, 1 one, 2 all), the contract and kind chosen at "平仓", the entered quantity (what
  // the dialog confirmed comes with its post; these only follow it).
  int m_nCloseMode;
  std::string m_closeCode;
  char m_closeKind;
  __int64 m_llCloseQuantity;
  CKR_QueryOrderRows m_refs;
  HWND m_hMsgWnd[2];
  int m_nMsg[2];
};
