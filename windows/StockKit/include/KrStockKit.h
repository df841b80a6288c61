// StockKit: what the stock window libraries (StockDesk, StockKeyDesk, RapidOrderPad) share, linked statically
// by each: the stock variant of QueryKit's query grid with its header cell, the amount dialog CCInputNumber
// and the stock order helpers (the trade server, the server-state checks, the order row of an account). The
// rules without windows are StockKitCore (KrStockKitCore.h). The ETF desk's trade data takes only the stock
// server lookup and its staleness rule.
//
// The amount dialog's template (KR_IDD_STOCK_INPUTNUMBER) is in StockKitInput.rc: a library that shows the
// dialog includes that file in its own .rc, so the template is found in its module.
#pragma once

#include <string>
#include <vector>

#include "KrAccountStore.h"
#include "KrAfx.h"
#include "KrQueryGrid.h"
#include "KrShellWidgets.h"
#include "KrStockKitCore.h"
#include "KrStockKitRes.h"

// Posted by the stock grid to its parent on a left click of a data cell: wParam row, lParam column.
#define WM_KR_STOCKGRID_CLICK (WM_USER + 543)

// The stock grid's header cell: filled RGB(210, 210, 210), its right and bottom lines RGB(95, 95, 95).
class CKR_StockHeadGridCell : public CKR_GridCtrlItem {
  DECLARE_DYNCREATE(CKR_StockHeadGridCell)

 public:
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
};

// The stock windows' grid: QueryKit's query grid with a black body, yellow texts and grey lines, the coded
// texts 31011-31014 of the family, no scroll bars and no sorting by a heading click. A right click shows the
// menu of its menu kind (KrStockKitCore's StockGridMenu; none for an unset kind); 32500 copies the grid (the
// heading row too), other commands go to the parent with the right-clicked row. A left click on a data cell
// marks it blue and posts WM_KR_STOCKGRID_CLICK.
//
// Besides records (SetHeadInfo / SetGridCtrlData), the grid can hold free texts (the rapid pad's book): a
// grid without column heads shows what SetCellText gave it.
class CKR_StockGridCtrl : public CKR_QueryGridCtrl {
  DECLARE_DYNCREATE(CKR_StockGridCtrl)

 public:
  CKR_StockGridCtrl();
  ~CKR_StockGridCtrl() override;

  void SetMenuKind(int kind) { m_nMenuKind = kind; }
  int GetMenuKind() const { return m_nMenuKind; }
  int GetRightClickRow() const { return m_nRightClickRow; }
  CCellID GetMarkedCell() const { return m_marked; }

  // Free-text grid: the size, then the texts (kept, shown at every paint).
  void SetGridSize(int rows, int columns, int fixedRows);
  void SetCellText(int row, int column, const char* text);
  CString GetCellText(int row, int column) const;

  // The clipboard text: heading row, then data rows, a tab after every cell, CR LF after every row.
  CString StockCopyText();

  int OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText, unsigned long& crBack,
                   unsigned int& nFormat, LOGFONTA*& pFont, unsigned long& nState) override;
  void OnFixedRowClick(CCellID& cell) override;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnStockCommand(UINT nId);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  DECLARE_MESSAGE_MAP()

  void RedrawMarked(const CCellID& cell);

  int m_nMenuKind;
  int m_nRightClickRow;
  CCellID m_marked;
  std::vector<std::vector<std::string>> m_texts;
  LOGFONTA m_lfData;
};

// The amount dialog: "请输入数量:", a digits-only edit of at most 9 characters and "确定". OK is taken only
// for a multiple of 100 (an empty text counts as 0); otherwise a box says so and the dialog stays.
class CCInputNumber : public CDialogEx {
 public:
  explicit CCInputNumber(CWnd* pParent = nullptr);
  // Shown from the template of the module StockKit is linked into, whoever calls.
  INT_PTR DoModal() override;
  CString m_strNumber;  // the accepted text, read after IDOK

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// A code edit of the stock windows (and of the lock form's underlying): a paste (Ctrl+V, Shift+Insert, the context
// menu) goes in whole or not at all. The pasted text, blanks and line ends around it dropped (a cell copied from a
// sheet), must be letters and digits and must fit the edit's limit with the selection replaced; otherwise the edit
// keeps its text and beeps: "5100501" is never cut to "510050".
class CKRStockCodeEdit : public CEdit {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Pastes refused so far, each signalled by the beep.
  int Refusals() const { return m_nRefusals; }

 protected:
  afx_msg LRESULT OnPaste(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
  int m_nRefusals = 0;
};

// The quantity edit of the stock windows and the lock form: the numeric edit in whole-number mode, but a typed point
// is taken into the text as typed instead of being dropped (a "1.5" that became "15" would leave as 15 shares): the
// field shows what the trader typed, and the window refuses a quantity that is no whole number. A text with a point
// is left as it is when the focus leaves (no grouping).
class CKRStockQuantityEdit : public CNumEdit {
 public:
  explicit CKRStockQuantityEdit(int ruleSet = KR_NUMEDIT_STOCK) : CNumEdit(ruleSet) {}

 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  DECLARE_MESSAGE_MAP()
};

// ---- the stock order road ---------------------------------------------------------------------------------

// The first stock or credit server of the trade data layer with a logged-in account: its id and its index in
// the list (both -1 when none). The list stays the caller's (KR_ZIVeravFreeAccountInfo). kStockServerOnly
// takes stock servers only; loggedInOnly false takes the first one whether its account is logged in or not.
enum KrStockServerKinds { kStockOrCreditServer = 0, kStockServerOnly = 1 };
int KrStockFindTradeServer(CKRZIVeravServerAccountInfo*& list, int& count, int* index,
                           int kinds = kStockOrCreditServer, bool loggedInOnly = true);
// Whether a window's bound stock trade server must be looked up again: none is bound (serverId -1), its
// account has no login row (loggedIn false), or the trade data layer no longer knows it (an option account's
// stock part ends with its option server, after a lost link or a login on a new server; the next login makes
// a new one). The stock windows' form of KrHeldServerStale (KrServerHeld.h) on the trade data layer.
bool KrStockTradeServerStale(int serverId, bool loggedIn);
// The refusal of the trade server's state ("获取交易服务器连接状态失败..." / "尚未连接交易服务器..."), "" when
// usable; and the same for a market server.
std::string KrStockTradeServerRefusal(int serverId);
std::string KrStockMarketServerRefusal(int handle);
// The stock market server (type 10211) of the market data layer; -1 when none.
int KrStockFindMarketServer();
// The stock market server a window holds, looked up again once the market data layer no longer knows it (a
// switch of site or a new login ends it and makes a new one): held while it is known, else the one found now
// (-1 when none). The stock windows' form of KrHeldServerStale (KrServerHeld.h) on the market data layer.
int KrStockHoldMarketServer(int held);
// The stock code list (kind 1010) the market server keeps; empty while it has none (or for -1).
std::vector<CKRDCM_struStockMarketCode> KrStockCodeList(int marketServer);
// The stock market server a window holds (KrStockHoldMarketServer) with the code list it read from it. On a
// change to a new server its code list is read, the one read before kept until the new server holds its own;
// with the server unchanged, a list still empty is read again. True when a new server is held: the caller asks
// it the quotes it had asked the old one. None found leaves server -1 and the codes as they were.
bool KrStockHoldMarket(int& server, std::vector<CKRDCM_struStockMarketCode>& codes);
