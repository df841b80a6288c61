// OrderDesk's option bid/ask window CKRWnd_BSHQ ("盘口"): the five ask levels, the last price, the five bid
// levels and the limit prices of one option, painted whole from QuoteStore's kept snapshot (1104) and basic
// information (1032). The other-edition order box sets its contract (SetStockCode) and receives a click as
// its notify message (WM_KR_PRICEPICK) with a copy of the snapshot taken at the click and the price code of
// the row under the click point (KrBidAskRows.h). Not exported: OrderDesk's own window. Window thread only.
#pragma once

#include <vector>

#include "KrAfx.h"
#include "KrBidAskRows.h"
#include "KrMarketCodes.h"
#include "KrQuoteRows.h"

// To the order box: wParam a KRMD_struOptionSnapshot* valid during the call, lParam the price code.
#ifndef WM_KR_PRICEPICK
#define WM_KR_PRICEPICK (WM_USER + 1000)
#endif

class CKRWnd_BSHQ : public CWnd {
  DECLARE_DYNCREATE(CKRWnd_BSHQ)
 public:
  enum { kTimerOnce = 2000, kTimerBasic = 3000, kLevels = 5 };
  CKRWnd_BSHQ();
  ~CKRWnd_BSHQ() override;

  // The contract of the order box (code, market id, name), the window told of clicks and its message, the
  // option market handle. A new code or market asks for the snapshot once.
  void SetStockCode(const char* code, int marketId, const CString& name, HWND notifyWnd, UINT notifyMsg,
                    int marketHandle);
  // Sends the snapshot request of a code record (1104, tag 100).
  void OnReqMarket(const CKRDCM_struOptionMarketCode& record);
  // The price code of the hover row.
  int OnSetPrcType() const { return krbook::PriceCodeOfRow(m_nHover); }
  void RealPriceHQ(CDC* pDC, const RECT& rc);
  void DrawGroupBox(CDC* pDC, const RECT& rc);

  // ---- what the box and tests read
  const KRMD_struOptionSnapshot& Snapshot() const { return m_snap; }
  // The market server the code is asked of (as the order box handed it).
  int MarketHandle() const { return m_nHandle; }
  const CKRDCM_struOptionMarketCode& CodeRecord() const { return m_record; }
  int Hover() const { return m_nHover; }
  int Requests() const { return m_nRequests; }
  uint32_t LimitUp() const { return m_nLimitUp; }
  uint32_t LimitDown() const { return m_nLimitDown; }
  const std::vector<krbook::Box>& RowBoxes() const { return m_rows; }
  const krbook::Box& LimitUpBox() const { return m_up; }
  const krbook::Box& LimitDownBox() const { return m_down; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnMsgAnsData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  bool LoadBasic();
  void TakeLimits();
  // Hands the click at a point to the notify window; false when no row or footer half holds it.
  bool Pick(CPoint point);

  char m_szCode[16];
  int m_nMarketId;
  int m_nHandle;
  HWND m_hNotify;
  UINT m_nNotifyMsg;
  CKRDCM_struOptionMarketCode m_record;
  KRMD_struOptionSnapshot m_snap;
  char m_head[205];
  char* m_pBasic;
  int m_nBasic;
  uint32_t m_nLimitUp, m_nLimitDown;
  std::vector<krbook::Box> m_rows;
  krbook::Box m_up, m_down;
  int m_nHover;
  int m_nRequests;
  bool m_bInTimer;
  CFont m_font, m_bold;
};
