// RapidOrderPad: the plug-in window "高频交易" (hub key 40000/40016, kind 3), a compact pad for placing stock
// orders fast. The trader types a six-character code; the pad shows the quote and a ten-level book (the
// snapshot 1101 of the stock market server); one key per direction (F1-F6 by default, from the settings'
// rapid keys) sets the direction, fills the price box from a book level plus or minus ticks and proposes a
// quantity (from the position, or the amount saved for the code); Enter or "放单" sends one 110200 row at
// once. The amounts per code live in <config folder>\SaveStockAmount.data.
//
// The library exports KR_RegistInit alone. What tests and other windows may rely on: the control ids below
// and the window class's read-outs.
#pragma once

#include <string>

#include "KrAccountStore.h"
#include "KrDialogExt.h"
#include "KrShellWidgets.h"
#include "KrStockKit.h"
#include "KrWidgetKit.h"
#include "SettingsVault.h"

#include "KrRapidOrderPadRes.h"

enum {
  KR_RAPID_LOG_MODULE = 40016,
  KR_RAPID_TIMER = 10001,
};

class CQXRapidOrderPad : public CKR_DialogExt {
  DECLARE_DYNCREATE(CQXRapidOrderPad)

 public:
  CQXRapidOrderPad();
  ~CQXRapidOrderPad() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  void SelectCode();
  void ShowSnapshot();
  void SetKeyPrice();
  void CalcDefaultAmount(bool toQuantity);
  void EntrustOrder();

  // Read-outs for tests and the host.
  int Direction() const { return m_nDirection; }
  int KeyCount() const { return m_nKeyCount; }
  int TradeServer() const { return m_nTradeServer; }
  int MarketServer() const { return m_nMarketServer; }
  const std::string& CurrentCode() const { return m_strCode; }
  const krstock::AmountMap& Amounts() const { return m_amounts; }
  const std::string& AmountPath() const { return m_strAmountPath; }
  CKR_StockGridCtrl& Book() { return m_book; }

 protected:
  afx_msg void OnCodeChange();
  afx_msg void OnSendClicked();
  afx_msg void OnSetAmount();
  afx_msg void OnRemainClicked();
  afx_msg LRESULT OnMsgMarketCentre(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBookClick(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSettingChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnHelpMsg(WPARAM, LPARAM) { return TRUE; }
  DECLARE_MESSAGE_MAP()

  void ClearPad();
  void FindServers();
  // Asks the selected code's quotes (1101) of the market server held.
  void RequestSnapshot();
  void LoadKeys();
  bool ReadSnapshot();
  const CKRZIVeravServerAccountInfo* Account() const;
  void Tip(const char* text);
  void ReadyNextOrder();
  void LogError(int line, const char* text);
  void PlaceBook();
  void LoadAmounts();
  void SaveAmounts();

  // Servers and tables.
  int m_nMarketServer;
  int m_nTradeServer;
  int m_nTradeIndex;
  CKRZIVeravServerAccountInfo* m_pAccounts;
  int m_nAccountCount;
  std::vector<CKRDCM_struStockMarketCode> m_codes;
  CKRDCM_struStockMarketCode m_selected;
  bool m_bHasSelected;
  CKRDCM_struStockMarketData m_snapshot;
  bool m_bHasSnapshot;
  std::vector<KR_struQXShortKey> m_keys;
  int m_nKeyCount;
  // Buffers the data layers fill (new[] arrays they hand over or grow).
  char* m_pPositions;
  int m_nPositionBytes;
  char* m_pLendable;
  int m_nLendableCount;
  int m_nLendableBytes;
  char* m_pAnswers;
  int m_nAnswerBytes;

  // What the pad works on.
  std::string m_strCode;
  int m_nMarketType;
  int64_t m_nQuantity;
  int64_t m_nPrice;
  int m_nDirection;
  std::string m_strAmountText;
  std::string m_strAmountPath;
  krstock::AmountMap m_amounts;
  int m_nAnswerLines;
  int m_nDecimals;
  COLORREF m_crLast, m_crOpen;

  CKRStockCodeEdit m_code;  // a paste is taken whole or refused
  CNumEdit m_price, m_quantity;
  CKR_Com_Label m_frame;
  CKR_StockGridCtrl m_book;
  CBrush m_brush;
  CFont m_font;
};
