// The stock hot-key window's query area: CKR_QueryWnd, two tab strips stacked one above the other, the upper
// with the cancellable orders (CancelBoard) and the orders of the day, the lower with the fills and the
// positions. Each pane owns a query grid (CKR_SkdQueryGrid), queries through the trade pipe and rereads the
// trade data layer's kept rows on every answer of its query; with HotKeyTrade.ini's CancelQuery,
// EntrustQuery or BusinessQuery a pane keeps only the orders this client placed (the local order file).
// The cancellable pane carries the strip CKR_CancelDlg ("全追", "全撤", price kind and choice) and cancels
// one or all orders, or chases them: cancels, then re-orders each cancelled quantity once its order is
// reported cancelled, at a price from the current snapshot or at market, searched on a 1200-ms timer.
// The classes live in namespace skd (other libraries have a CancelBoard of their own).
#pragma once

#include <string>
#include <vector>

#include "KrAccountStore.h"
#include "KrHeads.h"
#include "KrAfx.h"
#include "KrGridCombo.h"
#include "KrPngButton.h"
#include "KrShellWidgets.h"
#include "KrSkdChaseCore.h"
#include "KrSkdQueryCore.h"
#include "KrSkdQueryGrid.h"
#include "KrStockTradeLines.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

class CKR_QueryOrderRows;

// Strip to pane.
enum { KR_SKD_CHASE_ALL = 34001, KR_SKD_CANCEL_ALL = 34002 };
// The chase timer of the cancellable pane.
enum { KR_SKD_CHASE_TIMER = 112245, KR_SKD_CHASE_MS = 1200 };
// The query panes' watch of their trade server (and the cancel board's of its market server).
enum { KR_SKD_SERVER_TIMER = 112246, KR_SKD_SERVER_MS = 1000 };
// Ids of the area, its strips and panes.
enum {
  KR_IDC_SKD_QUERY = 200007,
  KR_IDC_SKD_UPPER_TABS = 200001,
  KR_IDC_SKD_LOWER_TABS = 200002,
  KR_IDC_SKD_PANE_CANCEL = 200003,
  KR_IDC_SKD_PANE_ORDERS = 200004,
  KR_IDC_SKD_PANE_FILLS = 200005,
  KR_IDC_SKD_PANE_POSITIONS = 200006,
};

namespace skd {

// The strip's lists: WidgetKit's list letting only Tab and Esc through.
class CKRComboBox : public ::CKRComboBox {
 public:
  CKRComboBox() { SetPassKeys({VK_TAB, VK_ESCAPE}); }
};

// The cancellable pane's strip (template 9002).
class CKR_CancelDlg : public CDialogEx {
 public:
  CKR_CancelDlg();
  BOOL Create(CWnd* parent);
  int PriceKind() const { return m_nPriceKind; }    // 1 limit, 5 or 7 market
  int PriceChoice() const { return m_nPriceChoice; }  // krskd choices
  PngButton& ChaseButton() { return m_btnChase; }
  PngButton& CancelButton() { return m_btnCancel; }
  CKRComboBox& KindList() { return m_kind; }
  CKRComboBox& ChoiceList() { return m_choice; }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnChase();
  afx_msg void OnCancelAll();
  afx_msg void OnKindChange();
  afx_msg void OnChoiceChange();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
  void FillLimitChoices();

  PngButton m_btnChase, m_btnCancel;
  CKRComboBox m_kind, m_choice;
  int m_nPriceKind = 1;
  int m_nPriceChoice = krskd::kChoiceLatest;
  CBrush m_brBack;
};

// What the four panes share: the grid, the heads, the trade server chosen once, the query and the reload.
class CSkdQueryPane : public CWnd {
 public:
  explicit CSkdQueryPane(int pane);
  ~CSkdQueryPane() override;
  CKR_SkdQueryGrid& Grid() { return m_grid; }
  int ServerId() const { return m_nServerId; }
  const CString& AccountName() const { return m_strAccount; }
  int RowCount() const { return m_nRows; }
  const char* Rows() const { return m_pRows; }
  // Sends the pane's query; nothing without a chosen server with a login row. The pipe's result (0 not sent).
  int SendQuery();

 protected:
  virtual bool OwnOrdersMode() const { return false; }
  virtual void BeforeGrid() {}
  virtual void AfterQuery() {}
  virtual void AfterReload() {}
  // Answers of other functions (the cancellable pane's cancels and orders).
  virtual void OtherAnswer(const __KR_AnsHead_Normal&) {}
  virtual void PlaceChildren(const CRect& client);
  void PickTradeServer();
  // The trade server held, looked up again when it has ended or its account has no login (a lost link and a new
  // login on a new server, a switch of site). Whether the pane must ask again: another server taken, or the one
  // held has come to have a login.
  bool HoldTradeServer();
  void LoadQueryRows();
  void FreeRows();
  const CKRZIVeravServerAccountInfo* Server() const;
  const char* LoginRow() const;

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnTradeAnswer(WPARAM wp, LPARAM lp);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

  const int m_nPane;
  const krskd::PaneInfo& m_info;
  CKR_SkdQueryGrid m_grid;
  KRGRIDCTRL_HEAD m_heads[40];
  int m_nHeads = 0;
  CKRZIVeravServerAccountInfo* m_pServers = nullptr;
  int m_nServers = 0;
  int m_nServerId = -1, m_nServerIndex = -1;
  CString m_strAccount;
  char* m_pRequest = nullptr;
  int m_nRequestRows = 0;
  char* m_pRows = nullptr;
  int m_nRows = 0, m_nRowBytes = 0;
  char* m_pLocal = nullptr;
  int m_nLocal = 0, m_nLocalBytes = 0;
};

class CKR_EntrustQueryWnd : public CSkdQueryPane {
 public:
  CKR_EntrustQueryWnd() : CSkdQueryPane(krskd::kPaneOrders) {}

 protected:
  bool OwnOrdersMode() const override;
};

class CKR_BusinessQueryWnd : public CSkdQueryPane {
 public:
  CKR_BusinessQueryWnd() : CSkdQueryPane(krskd::kPaneFills) {}

 protected:
  bool OwnOrdersMode() const override;
};

class CKR_PositionQueryWnd : public CSkdQueryPane {
 public:
  CKR_PositionQueryWnd() : CSkdQueryPane(krskd::kPanePositions) {}
};

// The cancellable pane: cancel one or all, chase one or all.
class CancelBoard : public CSkdQueryPane {
 public:
  CancelBoard();
  ~CancelBoard() override;
  CKR_CancelDlg& Strip() { return m_strip; }
  int MarketServer() const { return m_nMarketServer; }
  const std::vector<std::string>& ChaseList() const { return m_chase; }
  // Cancels every listed order (chase: and chases them) after the confirmation; whether a request went out.
  bool AllCancelEntrust(bool chase);
  // Cancels (chase: and chases) a grid row: the row the grid remembered when it posted the command.
  bool SingleCancelEntrust(bool chase, int row);
  // One tick of the chase: rereads the day's orders and fills and re-orders what was cancelled.
  void SearchReorders();
  // Time of the last search in microseconds: the two reads, and the search over the rows.
  double LastReadMicros() const { return m_readUs; }
  double LastSearchMicros() const { return m_searchUs; }

 protected:
  bool OwnOrdersMode() const override;
  void BeforeGrid() override;
  void AfterQuery() override;
  void AfterReload() override;
  void OtherAnswer(const __KR_AnsHead_Normal& head) override;
  void PlaceChildren(const CRect& client) override;

  bool ServerCheck();
  bool StripCheck();
  void FullChase();
  // Cancel rows of these cancellable rows into m_cancels; their count (log lines for what failed).
  int PrepareData0201(const CKRStockAnsFun0303* rows, int n, std::vector<const CKRStockAnsFun0303*>* used);
  bool SendCancels(int n, const char* fn, int sendLine);
  void SendMarketRequest();
  void SendReorders(const std::vector<krskd::ReorderWork>& work, const char* fn, int zeroLine, int prepareLine);
  void Box(const char* text, UINT icon);

  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnStripChase(WPARAM, LPARAM);
  afx_msg LRESULT OnStripCancel(WPARAM, LPARAM);
  afx_msg LRESULT OnMenuCancel(WPARAM, LPARAM);
  afx_msg LRESULT OnMenuCancelAll(WPARAM, LPARAM);
  afx_msg LRESULT OnMenuChase(WPARAM, LPARAM);
  afx_msg LRESULT OnMenuChaseAll(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  CKR_CancelDlg m_strip;
  std::vector<std::string> m_chase;
  int m_nChaseKind = -1, m_nChaseChoice = -1;
  std::vector<CKRStockReqFun0201> m_cancels;
  krstock::WaitedCancels m_waited;  // the cancels sent whose answers are still awaited
  std::vector<CKRDCM_struStockMarketCode> m_codes;
  int m_nMarketServer = -1;
  CKR_QueryOrderRows* m_pRefs = nullptr;
  double m_readUs = 0, m_searchUs = 0;
};

// The query area.
class CKR_QueryWnd : public CWnd {
 public:
  CKR_QueryWnd();
  ~CKR_QueryWnd() override;
  // A child of the host (id 200007, title "查询").
  BOOL CreateArea(CWnd* parent, const RECT& rc);
  // The cancellable page in front and the focus in its grid (the first row highlighted when there is one).
  void FocusCancelList();
  // The cancellable page in front and all its orders cancelled (no server-state check).
  void CancelAllFromHotKey();

  CCoolTabCtrl& UpperTabs() { return m_upper; }
  CCoolTabCtrl& LowerTabs() { return m_lower; }
  CancelBoard& CancelPane() { return m_cancel; }
  CKR_EntrustQueryWnd& OrderPane() { return m_orders; }
  CKR_BusinessQueryWnd& FillPane() { return m_fills; }
  CKR_PositionQueryWnd& PositionPane() { return m_positions; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
  void FrontCancelPage();

  CCoolTabCtrl m_upper, m_lower;
  CancelBoard m_cancel;
  CKR_EntrustQueryWnd m_orders;
  CKR_BusinessQueryWnd m_fills;
  CKR_PositionQueryWnd m_positions;
};

}  // namespace skd
