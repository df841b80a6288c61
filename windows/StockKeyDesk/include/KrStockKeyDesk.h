// The stock hot-key window's order panels: CKR_TradeDialog, a buy panel (side 0) or a sell panel (side 1) with
// the trade kind, the code edit and its code-search list, the name, price, quantity with a lock and the line of
// available quantities. Keys step price and quantity and call up code short-cuts; Enter walks the fields,
// proposes price and quantity and places the order (checks with StockKit's strict parse, price limits, the row
// and its split built once, the confirmation made from them, exactly those rows in one 110200 request); the answers show as HotKeyTrade.ini's switches say. The rules without windows are
// StockKeyDeskCore (KrStockKeyDeskCore.h); the switches are module-wide and read once per window start.
#pragma once

#include <string>
#include <vector>

#include "KrAccountStore.h"
#include "KrAfx.h"
#include "KrMarketCodes.h"
#include "KrQuickFind.h"
#include "KrShellWidgets.h"
#include "KrStockKeyDeskCore.h"
#include "KrStockKit.h"
#include "KrStockTradeLines.h"
#include "SettingsVault.h"
#include "TradeRecStockOrder.h"

class CKR_QueryOrderRows;

// Messages of the panel and its window.
enum {
  KR_SKD_ACTIVATE = WM_USER + 100,      // posted to the window: a press into an inactive panel (wParam side)
  KR_SKD_CODE_PICKED = WM_USER + 101,   // to the panel from its code search: wParam the code text
  KR_SKD_SYNC_CODE = WM_USER + 102,     // sent to the window: (side, code text) for the other panel
  KR_SKD_AUTO_SWITCH = WM_USER + 103,   // posted to the window after a sent order with BSAutoChange (side)
  KR_SKD_ANSWER_CLOSED = WM_USER + 104, // sent to the window when an answer box is closed with OK (side); posted
                                        // once an order left while success answers are told (their notice takes
                                        // no keys, so the next order starts where the box's OK put it, at once)
  KR_SKD_FIELD_LEFT = WM_USER + 150,    // sent to the window: the focus left a field (wParam its handle), lParam
                                        // 1 when it left the window too
  KR_SKD_TRADE_ANSWER = WM_USER + 801,  // 1825: trade answers
  KR_SKD_MARKET_ANSWER = WM_USER + 901, // 1925: market answers
};

enum { KR_SKD_LOG_MODULE = 40012 };

// The module-wide HotKeyTrade.ini switches (the table's defaults until a window start reads the file).
const krskd::HotKeySwitches& KrSkdSwitches();
void KrSkdSetSwitches(const krskd::HotKeySwitches& s);
// Reads section "SYSTEM" of folder\HotKeyTrade.ini into the module's switches; an empty folder reads nothing
// and keeps the start values. Whether the file was read.
bool KrSkdReadHotKeyTrade(const std::string& folder);
// The same from the hub's configuration folder (a failed or empty answer reads nothing).
bool KrSkdReadHotKeyTradeFromHub();

// The panels' quantity edit: StockKit's, which keeps a typed point so that "1.5" is refused, never sent as 15.
using CKR_SkdQuantityEdit = CKRStockQuantityEdit;

// The code-search edit of a panel: QuickFind's edit on the owner-given stock list.
class CKR_SkdCodeEdit : public CKR_SmartSearchEdit {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;
};

// The notice of a panel's success answers: the answer box's caption and texts, shown beside the panel without
// taking the activation or the keys, so that keys typed for the next order while an answer comes stay in the
// fields. A later answer adds its line under the earlier ones (the last few kept); 确定 hides it.
class CKR_SkdAnswerNotice : public CDialog {
 public:
  // Shows the line, the notice at the right of the rectangle (screen). Made by the panel (hidden, owned by its
  // top-level window) as the panel is made.
  void Tell(const CRect& beside, const std::string& line);
  // The lines shown now; empty while hidden.
  std::string Shown() const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { OnOK(); }

 private:
  std::vector<std::string> m_lines;
};

class CKR_TradeDialog : public CDialogEx {
 public:
  explicit CKR_TradeDialog(int side = 0, CWnd* pParent = nullptr);
  ~CKR_TradeDialog() override;

  // The panel as a child of parent (template 9001).
  BOOL CreatePanel(CWnd* parent);

  int Side() const { return m_nSide; }
  bool Active() const { return m_bActive; }
  void SetActive(bool on);
  // The focus rules: default (parameter 13), repeat (parameter 14), after an automatic switch.
  void DefaultFocus();
  void RepeatFocus();
  void FocusAfterSwitch();
  // The field the default focus names now (null without parameters, or when that field is disabled).
  CWnd* DefaultFocusField();
  // The focus a pick of the window gives the panel active then: its default focus by its settings as they are
  // now, the code when it has none.
  void FocusOnPick();
  void HideCodeDropDown();
  // Copies of the window's three settings arrays.
  void TakeSettings(const KR_struHotKeyStock1* keys, int nKeys, const KR_struParamHotKeyStock* params, int nParams,
                    const KR_struHotKeyStock* shortcuts, int nShortcuts);
  // A code from outside (code sync, short-cut): 1 taken (or, before the code list has come, shown and taken
  // once it is there), 0 not in the code list (nothing changes).
  int SetCodeFromOutside(const char* code);
  // Places the order as Enter on the last field does.
  void EntrustOrder();
  // The success answers told in the notice since the panel was made, in order, and the notice.
  const std::vector<std::string>& SuccessesTold() const { return m_told; }
  CKR_SkdAnswerNotice& Notice() { return m_notice; }

  int TradeKind() const { return m_nKind; }
  const std::string& CurrentCode() const { return m_strCode; }
  const std::string& CurrentName() const { return m_strName; }
  int PriceDecimals() const { return m_nDecimals; }
  bool QuantityFirst() const { return m_bQuantityFirst; }
  int CodeCount() const { return (int)m_codes.size(); }
  int TradeServer() const { return m_hTrade; }
  int MarketServer() const { return m_hMarket; }
  int AccountKind() const { return m_nAccountKind; }
  const krskd::Availability& Available() const { return m_avail; }
  CKR_SkdCodeEdit& CodeEdit() { return m_editCode; }
  CNumEdit& PriceEdit() { return m_editPrice; }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnKindClick();
  afx_msg void OnLock();
  afx_msg void OnCodeChange();
  afx_msg void OnPriceChange();
  afx_msg void OnCodeLeft();
  afx_msg void OnPriceLeft();
  afx_msg void OnQuantityLeft();
  void FieldLeft(int id);
  afx_msg LRESULT OnCodePicked(WPARAM wp, LPARAM lp);
  afx_msg LRESULT OnTradeAnswer(WPARAM wp, LPARAM lp);
  afx_msg LRESULT OnMarketAnswer(WPARAM wp, LPARAM lp);
  DECLARE_MESSAGE_MAP()

 private:
  // Fields and focus.
  krskd::Field FocusedField() const;
  CWnd* FieldWnd(krskd::Field f);  // the edit of a field when it can take the focus, else null
  void FocusField(krskd::Field f);
  void SelectField(krskd::Field f);
  bool Locked() const;
  void EnterKey();
  void StepKey(bool up);
  void SwapRows();
  void ShowKindTexts();
  // Data.
  void FindMarket();
  void LoadCodeList();
  void FindTrade();
  // The trade server held, looked up again when it has ended or its account has no login. Whether another
  // server was taken, or the one held has come to have a login (the positions are asked then).
  bool HoldTrade();
  const CKRDCM_struStockMarketCode* CodeRow(const std::string& code) const;
  void TakeCode(const CKRDCM_struStockMarketCode& row);
  void TakeTypedCode();
  void ClearEntry();
  void SendMarketRequest();
  const CKRDCM_struStockMarketData* ReadSnapshot();
  void SetEditPrice(bool onAnswer);
  void SetEditAmount();
  bool ComputeMaxBuy();
  void ReadPositions();
  void ShowAvailability();
  void RefreshAvailability();
  bool PrepareQueryRow(char* row, const char* fn, const char* prepareLog, int* market);
  void RequestPositions();
  void Request0202();
  void Request0203();
  void Request0301();
  int SendQuery(int fn, void* row, int size);
  const CKRZIVeravServerAccountInfo* Account();
  // Placing.
  void Warn(const char* text);
  bool PrepareOrderRow(CKRStockReqFun0200* row, int tradeMarket);
  void ShowAnswerBoxes(const struct __KR_AnsHead_Normal& head);
  CString Text(int id) const;

  int m_nSide;
  bool m_bActive = false;
  bool m_bQuantityFirst = false;
  bool m_bPriceTyped = false;
  bool m_bFromOutside = false;
  std::string m_strOutsideCode;  // a code from outside shown before the code list came, taken once it is there
  int m_nKind = -1;
  int m_nDecimals = 2;
  std::string m_strCode, m_strName;
  int m_nCodeMarket = -1;
  CKRDCM_struStockMarketCode m_selected;
  bool m_bSelected = false;

  std::vector<KR_struHotKeyStock1> m_keys;
  std::vector<KR_struParamHotKeyStock> m_params;
  std::vector<KR_struHotKeyStock> m_shortcuts;
  int m_nFocusUpKey = -1, m_nFocusDownKey = -1;
  int m_nQtyUpKey = -1, m_nQtyDownKey = -1, m_nQtyUpStep = 0, m_nQtyDownStep = 0;
  int m_nPriceUpKey = -1, m_nPriceDownKey = -1, m_nPriceUpSteps = 0, m_nPriceDownSteps = 0;

  int m_hMarket = -1, m_hTrade = -1, m_nTradeIndex = -1, m_nAccountKind = 0;
  CKRZIVeravServerAccountInfo* m_pAccounts = nullptr;
  int m_nAccounts = 0;
  std::vector<CKRDCM_struStockMarketCode> m_codes;
  char* m_pSnap = nullptr;
  int m_nSnapBytes = 0;
  krskd::Availability m_avail;
  CKR_QueryOrderRows* m_pRefs = nullptr;  // the order references
  krstock::WaitedOrders m_waited;          // the orders sent whose answers are still awaited

  CKR_SkdAnswerNotice m_notice;
  std::vector<std::string> m_told;
  CKR_SkdCodeEdit m_editCode;
  CNumEdit m_editPrice;
  CKR_SkdQuantityEdit m_editQty;
  CFont m_font;
  CBrush m_brGrey, m_brRed, m_brGreen, m_brBack, m_brWhite;
};
