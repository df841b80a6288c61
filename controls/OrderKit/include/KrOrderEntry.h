// The order boxes' shared order entry, built once here and linked by every window that has an option order
// box (OrderDesk's two editions, ComboBuilder's leg box): CKR_OrderEntry holds the steps of an option order
// box (reference data, contract selection, price types, button prices, snapshot and phase, spins, the
// openable/closable quantity of 140202, and the send of an order: form checks, rows, risk checks,
// confirmation, split, 140200 and its answers) over controls the box hands it, so every box runs the same
// steps on its own controls; CKR_OrderBoxBase is what the boxes share (timers, controls, the events handed to
// the entry, paint and text colours). The entry's calls on the trade data layer, the risk gate and the order
// splitter are bound once by the window library (KR_BindOrderKitLayers of KrOrderKitLayers.h) before a box is
// made; unbound, the entry finds no trade server and sends nothing. Window thread only.
#pragma once

#include <string>
#include <vector>

#include "KrAfx.h"
#include "KrGridCombo.h"
#include "KrOrderBoxRules.h"
#include "KrOrderKit.h"
#include "KrOrderSendRules.h"
#include "KrQueryHoldCore.h"
#include "KrQuickFind.h"
#include "KrQuoteRows.h"
#include "KrQuoteStore.h"
#include "KrShellWidgets.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"

// The entry's calls on the layers above the controls, bound once by the window library (a null call fails:
// no server, no rows, no risk pass, no split).
struct KR_OrderEntryCalls {
  // The first trade server of the kind: its id, the first 220 bytes of its login rows (empty when it has
  // none yet) and its 119-byte account records. False when there is none.
  bool (*FindTradeServer)(int kind, int* server, std::vector<char>* login, std::vector<char>* accounts);
  // The rows the trade data layer keeps of a function for a server (new[] array the caller frees): 0 with
  // rows, else no rows.
  int (*KeptData)(int server, int funNo, char*& rows, int& count, int bufLen);
  // As KeptData, telling an empty answer (1) from none (negative): the held-position read's reader.
  KrKeptRowsReader KeptRows;
  // The trade server's link state (0 on success, the state in state).
  int (*ServerState)(int server, int& state);
  // The risk gate's checks of an order's quantity and of the underlying's price (a message when refused),
  // the contract's warning kinds, and the warnings the user asked not to see again.
  int (*JudgeOrder)(const char* basicInfo, int quantity, int side, char* message, int messageSize,
                    __int64 contractUnit, __int64 reserved);
  int (*JudgeUnderlying)(const char* basicInfo, __int64 underlyingPrice, char* message, int messageSize);
  int (*ContractType)(const char* basicInfo, __int64 underlyingPrice, int& kinds, int& remind);
  int (*SetContractPointOut)(const char* basicInfo, int remind);
  // Splits the rows (a CKROptionReqFun0200[] array, replaced) into orders of at most maxPerOrder: 0 done.
  int (*SplitRows)(char*& rows, int& count, long long maxPerOrder);
};
ORDERKIT_API void KR_BindOrderEntry(const KR_OrderEntryCalls& calls);
ORDERKIT_API KR_OrderEntryCalls KR_OrderEntryBound();

// The controls an order entry works on (owned by the box).
struct KR_OrderEntryControls {
  CWnd* owner = nullptr;  // the box: requests are answered to it
  CKR_SmartSearchEdit* code = nullptr;
  CEdit* name = nullptr;
  CWnd* phase = nullptr;
  CButton *open = nullptr, *close = nullptr, *automatic = nullptr, *covered = nullptr, *split = nullptr;
  CComboBox* priceType = nullptr;
  CPriceEdit* price = nullptr;
  CWnd* priceSpin = nullptr;
  CEdit* quantity = nullptr;
  CWnd *valueLabel = nullptr, *value = nullptr;
  CButton_Ext *buy = nullptr, *sell = nullptr;
};

class ORDERKIT_API CKR_OrderEntry {
 public:
  enum { kOptionTradeKind = 10114, kOptionMarketKind = 10213, kStockMarketKind = 10211, kModule = 40002 };
  enum { kSnapshotSize = 292, kCodeSize = 76, kBasicSize = 220, kContractSize = 285, kHolderSize = 119 };

  CKR_OrderEntry();
  virtual ~CKR_OrderEntry();
  void Bind(const KR_OrderEntryControls& c) { m_c = c; }

  // ---- reference data
  bool LoadTradeAccount();
  bool LoadContractRows();
  bool LoadMarketServers();
  bool LoadCodeList();
  bool LoadBasicInfo();
  // Initialisation's reads, and timer 10012's retry of what is missing. True when all are present.
  bool LoadReferenceData();
  bool RetryReferenceData();
  bool ReferenceComplete() const;
  // Looks the trade server (and its contracts) or the market servers (and their lists) up again when the one
  // held has ended or the account on it has no login; before a contract is selected, an order or a 0202 goes
  // out. Whether any was looked up again.
  bool RenewServers();

  // ---- contract
  // Selects the contract of a trade code (the frame's call): steps 1 to 9 of the selection.
  void SetContractCode(const char* tradeCode);
  // Steps 1 to 7: lookups, subscriptions, price types, texts and decimals. False when the contract is not
  // in the basic information (nothing changed).
  bool SelectContract(const char* tradeCode);
  // The chooser's answer: the contract, quantity "1", 0202; open/close and covered kept.
  void ChosenContract(const char* tradeCode);
  // WM_KRSEARCH_PICK: the result the box returns.
  LRESULT OnCodePick(const char* text, int market);
  // The code edit's text changed.
  void OnCodeTextChanged();
  // Clears the box after a code pick that names no contract.
  void ClearBox();
  // Fills a closing order from a 140302 row; then StartOrder with the side that closes it.
  void FillFromPosition(const CKROptionAnsFun0302& row);

  // ---- entry
  void OnPriceTypeChanged();
  void OnOpen();
  void OnClose();
  void OnAuto();
  void OnCovered();
  void OnSide(int side);  // buy (1) or sell (2): side, button looks, 0202, then StartOrder
  void UpdateButtonPrices();
  void OnPriceSpin(int delta);
  void OnQuantitySpin(int delta);
  // The snapshot answer (WM_KR_MARKETANSWER, a copy of the answer head): 1 when taken, else 0.
  virtual LRESULT OnMarketAnswer(const __KR_AnsHead_Normal* head);
  void ShowPhase();

  // ---- 140202
  void ReqOptionAns0202();
  bool KR_PrepareData0202();
  // The trade answers to the box: 140202 here; the order-send step adds 140200.
  virtual LRESULT OnTradeAnswer(const __KR_AnsHead_Normal* head);

  // The order command: the form checks, the quantity limits and the price, then EntrustOrder.
  virtual void StartOrder(int side);
  // Prepares, checks, confirms, splits and sends the order of the form: 1 sent, 0 not sent, -1 split refused.
  int EntrustOrder();

  // ---- state (read by the box and the tests)
  const std::string& TradeCode() const { return m_tradeCode; }
  const std::string& ContractNo() const { return m_contractNo; }
  const std::string& Name() const { return m_name; }
  int MarketType() const { return m_nMarketType; }
  int Decimals() const { return m_nDecimals; }
  int PriceType() const { return m_nPriceType; }
  char OpenClose() const { return m_cOpenClose; }
  char Covered() const { return m_cCovered; }
  int Explicit() const { return m_nExplicit; }
  int Side() const { return m_nSide; }
  long long BuyPrice() const { return m_llBuyPrice; }
  long long SellPrice() const { return m_llSellPrice; }
  int OptionServer() const { return m_nOptionServer; }
  int OptionMarket() const { return m_nOptionMarket; }
  int StockMarket() const { return m_nStockMarket; }
  bool HasSnapshot() const { return m_nSnapshots > 0; }
  int SuccessTip() const { return m_nSuccessTip; }
  // The last confirmation's body and warning line, and the rows of the last order (tests and the log).
  const std::string& LastSummary() const { return m_lastSummary; }
  const std::string& LastWarning() const { return m_lastWarning; }
  const CKROptionReqFun0200* Rows() const { return reinterpret_cast<const CKROptionReqFun0200*>(m_pRows0200); }
  int RowCount() const { return m_nRows0200; }
  // Answers of 140200 handled so far.
  int OrderAnswers() const { return m_nOrderAnswers; }
  void SetSuccessTip(int on) { m_nSuccessTip = on; }
  // The window the order answers (140200) go to; until set, the box's own. A null window is kept as null.
  void SetOrderNotify(HWND notify) {
    m_hOrderNotify = notify;
    m_bOrderNotifySet = true;
  }
  // Integer digits of the price edit once a contract is selected (4 unless set).
  void SetPriceIntDigits(int digits) { m_nPriceIntDigits = digits; }
  // The refusal of a covered sell to close (this box's wording unless set; the text is kept, not copied).
  void SetCoveredCloseText(const char* text) { m_pszCoveredCloseText = text; }

 protected:
  void SendMarketRequest(int server, int kind, int size, char* body);
  void Subscribe();
  // The market's price types after a selection (an override may choose by its own rule).
  virtual void FillPriceTypes();
  // A fresh client tag in m_szTag for the next row (OrderKit's client tag unless overridden).
  virtual void MakeClientTag();
  // Called once an order went out (EntrustOrder returned 1); nothing unless overridden.
  virtual void OrderSent() {}
  void ResetForm();
  void ShowButtons();
  // The open/close choice: its value label ("可开:" or "可平:") and the members the order and the value query
  // read; check: the radio shown checked, the other two unchecked (null: the radios as a click left them).
  void ChooseOpenClose(char openClose, int explicitFlag, CButton* check);
  void Log6(const char* function, int line, const char* text);
  const char* FindBasicRow(const char* tradeCode) const;
  const char* FindContractRow(const char* tradeCode) const;
  const char* FindCodeRow(const char* tradeCode) const;
  bool RefreshSnapshot();
  CString Text(CWnd* w) const;
  // ---- order send
  int Box(const char* text, const char* caption, UINT type);
  void FocusEdit(CWnd* edit);
  bool CheckQuantityLimits(long long qty);
  long long PriceFromText(const char* text) const;
  long long UnderlyingPrice(const char* key) const;
  bool ServersUp() const;
  bool BilateralAndCovered(int side, int priceType);
  bool BilateralAndNonCovered(int side, int priceType);
  bool NonBilaterAndCovered(int priceType, int side);
  bool NonBilaterAndNonCovered(int priceType, int side);
  bool NonBilater(int priceType, int side, bool covered, const char* function);
  bool KR_PrepareData0200(int side, char openClose, char covered, int priceType);
  bool PrepareData0200Single(CKROptionReqFun0200* row, int side, char openClose, char covered, int priceType,
                             long long qty, const char* function);
  int CheckOrderRiskControl(std::string* warning, int* kinds, int* remind);
  LRESULT OnOrderAnswer(const __KR_AnsHead_Normal& head);
  void PlayOrderSound(bool success);

  KR_OrderEntryControls m_c;
  // Trade account: the option server's login block and account records (copies).
  std::vector<char> m_login, m_holders;
  bool m_bTradeAccount;
  int m_nOptionServer, m_nHolderIndex;
  // Client tag.
  int m_nTagCounter;
  char m_szTag[24];
  // Contract.
  std::string m_name, m_contractNo, m_tradeCode;
  // Market data.
  char* m_pCodes;
  int m_nCodes;
  char m_codeRow[kCodeSize];
  int m_nCodeRow;
  char m_underlyingKey[60];
  char* m_pSnapshots;
  int m_nSnapshots, m_nSnapshotBytes;
  CKRRADorivuServerAccountInfo* m_pMarketServers;
  int m_nMarketServers;
  int m_nOptionMarket, m_nStockMarket;
  int m_nMarketType;
  int m_nSide;
  long long m_llSellPrice, m_llSellQty, m_llBuyPrice, m_llBuyQty;
  // Reference data.
  char* m_pBasic;
  int m_nBasic;
  char* m_pBasicRow;
  int m_nFourDecimals;
  // Queries.
  CKROptionReqFun0202* m_pRow0202;
  char* m_pAns0202;
  int m_nAns0202, m_nAns0202Bytes;
  // Entry.
  int m_nPriceType;
  char m_cCovered, m_cOpenClose;
  int m_nExplicit;
  int m_nDecimals;
  char* m_pContracts;
  int m_nContracts;
  char* m_pContractRow;
  int m_nSuccessTip;
  long long m_llOrderPrice0202;  // the price of the next 0202 row
  // Order send.
  long long m_llOrderQty, m_llOrderPrice;
  char* m_pRows0200;  // CKROptionReqFun0200[] kept between orders, only grown
  int m_nRows0200, m_nRowsCap;
  char* m_pAns0200;
  int m_nAns0200, m_nAns0200Bytes;
  int m_nOrderAnswers;
  // The rows of each order sent, by pack id, until their answers come: the rows a lost answer leaves unknown
  // are named to the trader.
  krhold::WaitingOrders m_waiting{64};
  std::string m_lastSummary, m_lastWarning;
  HWND m_hOrderNotify = nullptr;
  bool m_bOrderNotifySet = false;
  int m_nPriceIntDigits = 4;
  const char* m_pszCoveredCloseText = "委托方式错误，委托方式错误，备兑平仓只能买入";
};

// The ids of the controls every order box's template carries, in each box's own numbers, and of the labels a
// box takes as controls (0: a label the box leaves as it is).
struct KR_OrderBoxIds {
  int code, change, name, phase, open, close, automatic, covered, split;
  int priceType, price, priceSpin, quantity, quantitySpin, valueLabel, value, buy, sell;
  int codeLabel, nameLabel, kindLabel, priceLabel, quantityLabel;
};

// What the order boxes share (OrderDesk's CKR_OrderBox and CKR_OrderBoxOld, ComboBuilder's leg box): the
// timers of 0202 and of the reference data's retry, the quote board's window, the brush, the font and the
// controls every template carries (exchanged by the box's ids), the entry's controls taken from them, the
// events of those controls handed to the entry (a box's own message map comes first), the keys, and the looks:
// the grey fill with its top and right border lines (no background erase), the phase's text in red and the
// box's list of ids in black on the fill, the timers killed on destroy. Each box gives its template, its ids,
// its style and its list of black-text ids.
class ORDERKIT_API CKR_OrderBoxBase : public CDialog {
  DECLARE_DYNAMIC(CKR_OrderBoxBase)
 public:
  enum { kTimer0202 = 10011, kTimerReference = 10012 };
  // A box's style: F12 left to the frame (not taken by the dialog manager); the code's and the price's text
  // changes handed to the entry. (Enter selects the whole text of the edit it moves to in every box.)
  enum { kF12ToFrame = 1, kFollowTexts = 4 };

  // The quote board's window, told of the box's contracts (WM_KR_SETCONTRACTCODE); null: none.
  void SetBoardWindow(HWND board) { m_hBoard = board; }

  CKR_SmartSearchEdit& CodeEdit() { return m_code; }
  CPriceEdit& PriceEdit() { return m_price; }
  CKRComboBoxEx& PriceTypes() { return m_priceType; }
  CButton_Ext& BuyButton() { return m_buy; }
  CButton_Ext& SellButton() { return m_sell; }
  // The entry the box runs (each box has its own).
  virtual CKR_OrderEntry& Entry() = 0;

  // Escape is kept from the dialog manager; Enter walks code, price and quantity (the code list and the price
  // list take their own Enter first) and in the quantity places the order (OnQuantityEnter).
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  // blackIds: blackCount ids of static storage whose text is drawn black on the box's fill; style: k* above.
  CKR_OrderBoxBase(UINT idd, CWnd* pParent, const KR_OrderBoxIds& ids, int style, const int* blackIds,
                   size_t blackCount);
  // The entry's controls on the box's own (owner, code to sell).
  KR_OrderEntryControls EntryControls();
  // The shared controls and the labels by the box's ids (the price edit: *m_pPrice); a box exchanges its own
  // after these.
  void DoDataExchange(CDataExchange* pDX) override;
  // The shared controls' events not in the box's own map, handed to the handlers below.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // Enter in the quantity: the order button's click (IDOK).
  virtual void OnQuantityEnter();

  // The events the boxes hand to their entry as they come.
  void OnOK() override;  // IDOK and Enter: the order on the chosen side
  afx_msg LRESULT OnMarketAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  void OnBuy();
  void OnSell();
  void OnOpen();
  void OnClose();
  void OnAuto();
  void OnCovered();
  virtual void OnPriceTypeChange();
  void OnCodeChange();
  void OnPriceChange();
  void OnPriceSpin(NMHDR* pNMHDR, LRESULT* pResult);
  void OnQuantitySpin(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  // After a click of 开仓, 平仓, 自动 or 备兑 has been handed to the entry: nothing here (a box that shows
  // what its side holds refreshes it).
  virtual void AfterOrderMode() {}

  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  HWND m_hBoard;
  CBrush m_brBack;
  CFont m_font;
  CStatic m_phase, m_valueLabel, m_value;
  CStatic m_codeLabel, m_nameLabel, m_kindLabel, m_priceLabel, m_qtyLabel;
  CKR_SmartSearchEdit m_code;
  PngButton m_change;
  CEdit m_name;
  CButton m_open, m_close, m_auto, m_covered, m_split;
  CKRComboBoxEx m_priceType;
  CPriceEdit m_price;
  CPriceEdit* m_pPrice;  // the price edit the box runs: m_price unless the box has its own form of it
  CSpinButtonCtrl m_priceSpin, m_qtySpin;
  CNumEdit m_qty;
  CButton_Ext m_buy, m_sell, m_order;

 private:
  bool RouteCommand(int id, int code);
  KR_OrderBoxIds m_ids;
  int m_nStyle;
  const int* m_pBlackIds;
  size_t m_nBlackIds;
};
