// The builder's position tab (CKR_PositionQuery, grid 43340 in positions mode 4): the option account's
// positions the trade data layer keeps (140302), with current price, market value, estimated exercise
// profit, fee-adjusted cost and reference profit worked out locally (KrComboHoldRules.h) every 1200 ms
// while shown; and the closes of one position (double click, "平仓") or of all ("全平") through the close
// dialog, as one 140200 request per position, split by the per-order maximum. The snapshots of the held
// contracts and underlyings are asked for when that set changes and on "刷新". User-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "KrComboHoldRules.h"
#include "KrComboQueryViews.h"
#include "KrQueryHold.h"

enum : UINT {
  KR_COMBOQ_HOLD_GRID = 43340,
  KR_COMBOQ_HOLD_TIMER = 10010,
  KR_COMBOQ_HOLD_REFRESH = WM_USER + 31484,   // 32508 "刷新"
  KR_COMBOQ_HOLD_CLOSE = WM_USER + 31485,     // 32509 "平仓", wParam the grid row
  KR_COMBOQ_HOLD_CLOSEALL = WM_USER + 31486,  // 32510 "全平"
};

class COMBOBUILDER_API CKR_PositionQuery : public CKR_ComboQueryView {
 public:
  CKR_PositionQuery();
  ~CKR_PositionQuery() override;

  // Reads the positions, asks for changed snapshots, works out the figures and shows the rows.
  void RefreshGrid(bool askAgain = false);
  int SelfCalc() const { return m_nSelfCalc; }
  // Market requests (1104 and 1101) sent so far, and refreshes done.
  int MarketRequests() const { return m_nMarketRequests; }
  int Refreshes() const { return m_nRefreshes; }
  // The close dialog before DoModal (tests answer it through the modal hooks).
  CKRDialog_HoldPayoff* OpenDialog() { return m_pDialog; }

  void OnMsgMenuPayOff(int gridRow);
  void HoldPayOffAllCommand();
  void HoldPayOffSingle(int priceType, long long price);
  void HoldPayOffAll(int priceType);

 protected:
  void SetColumns() override;
  int AfterCreate() override;
  bool GetMarketAccountInfo();
  void LoadMarketLists();
  void ReadSnapshots();
  // Rows of the positions shown, by contract code and kind (the close acts on what the dialog opened on).
  const CKROptionAnsFun0302* FindPosition(const std::string& code, char kind, int market) const;
  // Prepares, splits and sends the close rows of one position; false after a split failure (close-all stops).
  bool SendClose(const CKROptionAnsFun0302& pos, int priceType, long long quantity, long long price,
                 const char* function);

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPayoffChosen(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRowOpen(WPARAM, LPARAM);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

  int m_nSelfCalc;
  int m_nOptionMarket, m_nStockMarket;
  std::vector<CKROptionAnsFun0302> m_rows;
  std::vector<CKRDCM_struOptionMarketCode> m_codes, m_optionItems;
  std::vector<KRMD_struOptionBasicInfo> m_basics;
  std::vector<CKRDCM_struStockMarketCode> m_underItems;
  std::vector<KRMD_struOptionSnapshot> m_optionSnaps;
  std::vector<CKRDCM_struStockMarketData> m_underSnaps;
  std::vector<int32_t> m_fees;
  int m_nCloseMode;          // 0 none, 1 one position, 2 all
  std::string m_closeCode;   // the position the dialog opened on
  char m_cCloseKind;
  int m_nCloseMarket;
  long long m_llCloseQuantity;
  char m_szMac[13];
  bool m_bMacRead;
  int m_nCounter;
  int m_nMarketRequests, m_nRefreshes;
  CKRDialog_HoldPayoff* m_pDialog;
  // The close rows of each request sent (by pack id) that no answer has answered yet: when the rest of a split
  // close never comes (or its link goes first) the trader is told which to look up in 当日委托.
  krhold::WaitingOrders m_waiting{16};
};
