// The option hot-key window's order panel: one contract, its default price, the maximum quantity and the
// closable positions, price and quantity steps, the quantity lock and, with Enter on the last field, the
// order: checks (the order kit's strict parse), risk gate, the close-first and split rows built once, the
// confirmation made from those rows, and exactly those rows in one 140200 request.
#pragma once

#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrAfx.h"
#include "KrMarketCodes.h"
#include "KrPngButton.h"
#include "KrQueryHoldCore.h"
#include "KrQuickFind.h"
#include "KrSettingsWidgets.h"
#include "KrShellWidgets.h"
#include "SettingsVault.h"
#include "TradeRecOptionOrder.h"

// Messages the panel posts to the window (main window) and its parent.
enum {
  KR_OKD_KEY_TO_MAIN = WM_USER + 100,      // (modifier code, key)
  KR_OKD_CHAR_TO_MAIN = WM_USER + 102,     // (key code of a typed character)
  KR_OKD_CODE_TO_PARENT = WM_USER + 106,   // (0, code text kept by the panel)
  KR_OKD_TRADE_ANSWER = WM_USER + 801,     // 1825: answers of 140200 and 140202
  KR_OKD_PRESS_IDLE = WM_USER + 256,       // a copied mouse press of a panel that is not highlighted
  KR_OKD_PRESS_ACTIVE = WM_USER + 257,     // a copied mouse press of the highlighted panel
  KR_OKD_RELOAD_SETTINGS = WM_USER + 258,  // to the panel: reread the hot-key settings; answers 1
  KR_OKD_EXTERNAL_CODE = WM_USER + 710,    // to the window from other libraries: (code text, price text or null)
};

// The panel's code-search edit: QuickFind's edit that first hands every mouse press to its panel.
class COkdCodeEdit : public CKR_SmartSearchEdit {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;
};

// The panel's price and quantity edits: the kit's numeric edit with the hot-key window's rule set (typing, every
// paste by Ctrl+V, Shift+Insert or the context menu taken whole or refused with the beep, the text limit never
// cutting a paste), its panel's look at a typed character first (a step key steps, the window hears of the key,
// each field keeps to its own characters: a character the panel refuses is said in the tip under the field), and
// the panel's frame drawn one pixel inside.
//
// A key or paste the field refused leaves it with another text than the trader typed (a contract code typed into
// the quantity keeps its first three digits): the field is marked until its text is begun anew (emptied, typed
// over whole, or written by the window), and the panel sends no order from a marked field.
class COkdNumEdit : public CNumEdit {
 public:
  COkdNumEdit() : CNumEdit(KR_NUMEDIT_KEYDESK) {}
  bool Refused() const { return m_bRefused; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  bool m_bRefused = false;
  bool m_bLastRefused = false;  // the last key typed was refused, and no selection was made since
};

class CKRDialog_OptBS : public CDialogEx {
 public:
  explicit CKRDialog_OptBS(int side = 1, CWnd* pParent = nullptr);
  ~CKRDialog_OptBS() override;

  // The panel as a child of parent; main: the window told of keys (may be null).
  BOOL CreatePanel(CWnd* parent, HWND main);

  void SetHighlighted(bool on);
  bool Highlighted() const { return m_bHighlighted; }
  int Side() const { return m_nSide; }
  // Rereads the hot-key parameters from the settings store.
  void ReloadParams();
  // Code entry with a code text, as navigation away from the code edit runs it.
  void CodeEntry(const char* code);
  // Places the order now (as Enter on the last field). 0 placed or refused with a tip, -1 refused.
  int PlaceOrder();
  // Reset the focus after an order.
  void ResetFocus();
  // Focus the field the settings name for a switch to this panel, and for a repeated switch.
  void FocusOnSwitch();
  void FocusOnRepeat();
  // The field the focus-on-switch setting names (code, price or quantity), or null.
  CWnd* SwitchField();
  // The field a pick of the window gives the focus to when this panel is the active one: SwitchField while it is
  // shown and enabled, else the panel's first such field in its Enter order (a locked quantity gives way to the
  // code); null when none is.
  CWnd* PickField();
  // A pick of the window with this panel active: the settings read anew, PickField focused and selected by its
  // own rule (the code whole, the price its last digits, the quantity whole after its default), the price's rule
  // also over a price the trader typed.
  void FocusOnPick();
  // A contract named by the window's linkage or a code short-cut (its contract code): the panel takes it
  // as if entered. False when the code is in no basic-information record.
  bool TakeLinkedCode(const char* code);
  // A code handed over from another library with its price (null or empty: no price). The panel shows the
  // contract and the given price and leaves the price alone until a contract is picked in the chooser; a
  // code the code list does not hold yet is kept and taken when the list arrives. Empty codes change nothing.
  void TakeExternalCode(const char* code, const char* price);
  bool ExternalCode() const { return m_bExternal; }
  bool ExternalPending() const { return m_bExternalPending; }
  // Asked by the price and quantity edits before a typed character (not a control character) goes in: whether it
  // goes on to the edit, was taken as a step key, or is refused (the edit says why at the field).
  enum CharVerdict { kCharPasses, kCharStepped, kCharRefused };
  CharVerdict FilterChar(UINT c);
  // Why the focused field refuses a character FilterChar refused, as the tip under it says it.
  const char* RefusalOf(HWND field) const;
  // A copy of a mouse press to the parent's PreTranslateMessage (WM_USER+256, or +257 when highlighted).
  void HandPress(const MSG* pMsg);

  int64_t MaxQuantity() const { return m_llMaxQty; }
  // The contract's default price (x 10000) as last worked out from its snapshot, 0 before one came.
  int32_t DefaultPrice() const { return m_nDefaultPrice; }
  // A price fill is due (a contract chosen, an order sent): the next tick writes the default price.
  bool FillPending() const { return m_bFillPending; }
  // The field (code, price or quantity) that last took the focus, null before any did.
  HWND LastField() const { return m_hLastField; }
  int Decimals() const { return m_nDecimals; }
  int OptionMarket() const { return m_hOptionMarket; }
  size_t BasicCount() const { return m_basics.size(); }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLock();
  afx_msg void OnChooser();
  afx_msg LRESULT OnSearchPick(WPARAM wp, LPARAM lp);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
  afx_msg void OnPriceChange();
  afx_msg void OnFieldFocused();
  afx_msg LRESULT OnTradeAnswer(WPARAM wp, LPARAM lp);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnReloadSettings(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void FindServers();
  void ResolveExternal();
  void SwapPriceAndQuantityRows();
  void LoadLists();
  const KRMD_struOptionBasicInfo* Basic(const char* code) const;
  int ContractSelection(const char* code);
  void MarketRequest(int server, int kind, int size, const void* key);
  void PriceFill(bool fromTimer);
  void SetPriceText(const char* text);
  // The panel's own write of the price (a default, or emptied for a new contract): no typed price after it.
  void WritePrice(const char* text);
  void EnterWaitingCode(const CString& code);
  bool SnapshotPrice(int32_t* price);
  void RequestMax();
  void ShowQuantities();
  bool ReadPositions(struct KrOptionPositionTotals* out, const char* code);
  void Navigate(bool forward, bool fromEnter);
  // anew: a new order starts here (a pick): the price is selected by its rule also when the trader typed in it.
  void FocusControl(int id, bool anew = false);
  void FocusBySetting(int setting);
  bool StepKey(UINT key);
  bool FillAccount(CKROptionReqFun0200& row);
  void Tip(const char* text, CWnd* parent);
  void ErrorDialog(const char* text);
  void ReportFailedRequest(const struct __KR_AnsHead_Normal& head);
  CString Text(int id) const;

  int m_nSide;
  bool m_bHighlighted = false;
  HWND m_hMain = nullptr;
  int m_hOptionMarket = 0, m_hStockMarket = 0, m_hTrade = 0, m_nTradeIndex = -1;
  std::vector<CKRDCM_struOptionMarketCode> m_codes;
  std::vector<KRMD_struOptionBasicInfo> m_basics;
  CKRDCM_struOptionMarketCode m_selected;
  char m_underlyingKey[60];
  int m_nDecimals = 3;
  int32_t m_nDefaultPrice = 0;
  int64_t m_llMaxQty = 0;
  int64_t m_llUnderlyingPrice = 0;
  bool m_bFillPending = false, m_bAutoReprice = false, m_bInTimer = false;
  bool m_bExternal = false, m_bExternalPending = false;  // a handed-over code: no automatic price fill
  CString m_strExternal;                                 // the handed-over code not yet resolved
  CString m_strWaitingCode;  // a code entered while the code list or the basic information was on its way
  KR_struParamHotKeyTrd m_param;
  bool m_bParamRead = false;
  std::vector<KR_struShortCutHotKeyTrd> m_shortcuts;
  std::vector<std::pair<int, int>> m_nav;  // (control id, kind)
  COkdNumEdit m_editPrice, m_editQty;
  PngButton m_btnChoose;  // "换": the option chooser
  COkdCodeEdit m_editCode;
  CString m_strPicked;  // the last code text the search edit picked
  // The contract was chosen as its last digit was typed and the focus went on to the price by itself: the Enter
  // the trader types next, for the code, leaves the focus in the price instead of walking on to the quantity.
  bool m_bCodeEnterDue = false;
  // The trader has changed the price (typed, deleted, pasted, stepped) since the panel last wrote it: no default
  // or repeated focus of the price writes over it or selects in it again.
  bool m_bPriceTyped = false, m_bWritingPrice = false;
  std::vector<KR_struShortCutCode> m_codeKeys;
  HWND m_hLastField = nullptr;  // the field (code, price, quantity) that last took the focus
  CBrush m_brRed, m_brGreen, m_brGrey, m_brBlue, m_brBlack, m_brTeal;
  CFont m_font12, m_font11;
  char* m_pSnapRows = nullptr;  // the 1104 read's buffer, reused while large enough
  int m_nSnapBytes = 0;
  CString m_strToldCode;             // the code text of the last WM_USER+106
  // The rows of each request sent, by pack id, until answered: a part refused without rows names the row it
  // stands for, and the rows a lost answer leaves unknown are named to the trader.
  krhold::WaitingOrders m_waiting{64};
};
