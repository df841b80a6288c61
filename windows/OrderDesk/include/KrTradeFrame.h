// OrderDesk's ordinary trade window "普通交易" (hub key 40000/40002): the frame CKRDialog_StockTrade (template
// 7000) holding the quote board on top, the fund strip COrderTradeFund below it and, in the bottom band, the
// order box and the embedded query deck of QueryDeck; CKRUnityDlg_StockTrade is the same window as a child of a
// unified host. The frame lays its children out (KrTradeFrameCore.h), switches to the board alone with F12 or
// the board's toggle message, and routes contract codes from the board, the trend charts and the deck's
// position pane to the order box. The fund strip shows the option account's funds (AssetPanel's fund source)
// and posts the risk tip to the main frame when risk degree 1 passes the configured limit (WM_KR_RISKDEGREE:
// wParam risk degree 1 x 10000, lParam the limit passed, per cent). Window thread only.
#pragma once

#include <string>

#include "KrAfx.h"
#include "KrAssetPanel.h"
#include "KrBidAskWnd.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrOrderBox.h"
#include "KrOrderBoxOld.h"
#include "KrQueryDeck.h"
#include "KrQuoteBoard.h"
#include "KrTradeFrameCore.h"
#include "KrWindowKeys.h"

#ifdef ORDERDESK_BUILD
#define ORDERDESK_API KR_DLL_EXPORT
#else
#define ORDERDESK_API KR_DLL_IMPORT
#endif

// Messages the frame handles besides those of KrWindowKeys.h and the board.
#ifndef WM_KR_SELECTCONTRACT
#define WM_KR_SELECTCONTRACT (WM_USER + 709)  // wParam a trade code: the board's underlying and month, then the box
#endif
#ifndef WM_KR_LOCKLAYOUT
#define WM_KR_LOCKLAYOUT (WM_USER + 1003)  // wParam the lock: non-zero freezes the layout
#endif

extern "C" {
// Registers "普通交易" with the window hub; 0.
ORDERDESK_API int KR_RegistInit();
// Registers the embeddable variant with the unify hub; the hub's result.
ORDERDESK_API int KR_RegistUnifyInit();
// The frame's run-time class, the module and template 7000; 0.
ORDERDESK_API int KR_RegitWnd(CRuntimeClass** cls, HMODULE* module, UINT* templateId);
ORDERDESK_API int KR_Exit();
}

// The fund strip (template 7009): one painted line of the option account's funds, risk degrees and the
// put-delivery estimate, with the F12 hint at its right end. Funds every 3 s and the estimate every 5 s,
// both only while the strip is visible.
class ORDERDESK_API COrderTradeFund : public CDialogEx {
  DECLARE_DYNCREATE(COrderTradeFund)
 public:
  enum { IDD = 7009, kTimerFunds = 1000, kTimerEstimate = 10000, kFundsMs = 3000, kEstimateMs = 5000 };
  explicit COrderTradeFund(CWnd* pParent = nullptr);
  ~COrderTradeFund() override;
  BOOL OnInitDialog() override;

  // Key Limit of section RISK in UserConfig.ini of the hub's configuration folder (both limits 0 without it).
  void ReadRiskLimit();
  // The funds texts from the kept 140301 rows and the risk tip; then a repaint.
  void RefreshFund();
  // The put-delivery estimate from the kept 140302 rows, the basic information and the underlyings'
  // snapshots; then a repaint.
  void CalPutDeliveryFund();
  // Paints the strip (WM_PAINT).
  virtual void DrawFundLine(CDC* pDC);

  const krframe::FundFigures& Figures() const { return m_fig; }
  std::string Line() const { return krframe::FundLine(m_fig); }
  int Limit1() const { return m_nLimit1; }
  int Limit2() const { return m_nLimit2; }
  int LastRisk() const { return m_nLastRisk; }
  int OptionServer() const { return m_src.m_nOptionServer; }

 protected:
  void OnOK() override {}
  void OnCancel() override {}
  void FindTradeServer();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  afx_msg void OnNothing() {}
  DECLARE_MESSAGE_MAP()

  CKRFundSource m_src;
  krframe::FundFigures m_fig;
  int m_nLimit1 = 0, m_nLimit2 = 0;
  int m_nLastRisk = 0;
  CString m_strConfigFile;
  CFont m_font;
};

class ORDERDESK_API CKRDialog_StockTrade : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKRDialog_StockTrade)
 public:
  enum { IDD = 7000, kDeckId = 1002, kBidAskId = 1000, kOtherBoxTemplate = 23019 };
  CKRDialog_StockTrade();
  ~CKRDialog_StockTrade() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  // The edition switch: key Tamberver of section TAMBERVER in config\userconfig.ini of the program's folder
  // (0 when missing). Tests point the folder elsewhere (null: the program's folder again).
  static int ReadEdition();
  static void SetEditionFolder(const char* folder);
  static std::string EditionFolder();

  // ---- what the hub, hosts and tests read
  int Edition() const { return m_nEdition; }
  int Embedded() const { return m_nEmbedded; }
  const krframe::LayoutState& Layout() const { return m_layout; }
  CKRQueryDeck& Deck() { return m_deck; }
  CKR_MarketQuoteDlg& Board() { return m_board; }
  CKR_OrderBox& Box() { return m_box; }
  CKR_OrderBoxOld& BoxOld() { return m_boxOld; }
  COrderTradeFund& Fund() { return m_fund; }
  CKRWnd_BSHQ& BidAsk() { return m_bidAsk; }
  // The order box of the edition (its window exists), or null.
  CWnd* EditionBox();
  // The full layout (full 1) or the board alone (0), as the state says.
  void ApplyLayout();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // Enter never ends the frame; closing (the board's close button, WM_CLOSE) goes through the frame's OnCancel.
  void OnOK() override {}
  // The children of the edition after the deck, the board and the strip. False when one could not be made.
  virtual bool CreateEditionChildren();
  // Passes a trade code, or a position row, to the order box of the edition.
  virtual void BoxSetCode(const char* tradeCode);
  virtual void BoxFillFromPosition(const CKROptionAnsFun0302& row);
  void PlaceFull();
  CSize LeastClientSize() const override;
  void PlaceBoardOnly();
  int CreateChildren();

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  afx_msg void OnMove(int x, int y);
  // Without a caption the client would reach the window's edges, its children over them: the sizing band stays
  // outside the client, painted as the frame's, so the trader's pointer on an edge sizes the window.
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* p);
  afx_msg void OnNcPaint();
  bool KeepsSizingBand() const;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg LRESULT OnSetContractCode(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowContract(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSelectContract(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFillOrder(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCaptionCmd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnToggleLayout(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLockLayout(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSettingChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPickedAgain(WPARAM wParam, LPARAM lParam);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  DECLARE_MESSAGE_MAP()

  CString m_strConfigPath, m_strConfigFile, m_strThemePath;
  CString m_strShowCode, m_strShowName;
  int m_nEdition = 0;
  int m_nEmbedded = 0;
  krframe::LayoutState m_layout;
  CKRQueryDeck m_deck;
  CKR_MarketQuoteDlg m_board;
  CKR_OrderBox m_box;
  COrderTradeFund m_fund;
  CKRWnd_BSHQ m_bidAsk;  // edition 1
  CKR_OrderBoxOld m_boxOld;  // edition 1
};

// The trade window as a child of a unified host: no caption drag, the board's caption buttons hidden.
class ORDERDESK_API CKRUnityDlg_StockTrade : public CKRDialog_StockTrade {
  DECLARE_DYNCREATE(CKRUnityDlg_StockTrade)
 public:
  CKRUnityDlg_StockTrade();
  BOOL OnInitDialog() override;

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point) {}
  DECLARE_MESSAGE_MAP()
};
