// ComboMarginDesk: the panes of the combination-margin window. The strategy position pane lists the account's
// combination positions (140510) and finds a position by its legs; the strategy order pane lists the day's
// combine and split orders (140515). Both are built on QueryKit's query list with this library's cell texts
// (KrComboMarginCore.h) and AccountServiceKit's account, requests and answers.
#pragma once

#include <string>
#include <vector>

#include "KrAccountServiceKit.h"
#include "KrAfx.h"
#include "KrComboMarginCore.h"
#include "KrExport.h"
#include "KrQueryHold.h"
#include "KrQueryKit.h"

#ifdef COMBOMARGINDESK_BUILD
#define COMBOMARGINDESK_API KR_DLL_EXPORT
#else
#define COMBOMARGINDESK_API KR_DLL_IMPORT
#endif

enum : UINT {
  WM_KRCM_PICK = WM_USER + 31494,          // a double click on a row: to the list's owner, then the window
  WM_KRCM_REFRESH = WM_USER + 31492,       // "刷新" of the list's menu
  KR_CM_TIMER_BIND = 20001,
  KR_CM_LOG_MODULE = 40015,
  KR_CM_FUN_POSITIONS = 140510,
  KR_CM_FUN_ORDERS = 140515,
};

// The strategy lists: the query list with the cell texts 31219 (leg side), 31220 (combine or split) and
// 31221 (strategy name), its menu "复制" and "刷新", and the double click told to its owner.
class COMBOMARGINDESK_API CKR_ComboListCtrl : public CKR_ListQueryTrade {
 public:
  int OnUpDataItemParam(int nRow, int nColumn, int bFocused, KRLISTCTRL_HEAD* pHead, char*& pText,
                        unsigned long& crText, unsigned long& crBack) override;
  // The record the list shows at a row (in display order); null outside its records.
  const char* DisplayedRecord(int row) const {
    return row >= 0 && row < m_nRows && m_nRecordSize > 0 ? Record(m_display, row) : nullptr;
  }

 protected:
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMenuRefresh();
  DECLARE_MESSAGE_MAP()
};

// What both strategy panes share: the list, the option trade account, the query sent on creation, on every
// showing or hiding and on "刷新", its answer (a failed one leaves the list and is logged), the market
// handles and the option code table loaded on timer 20001 while the pane is visible.
class COMBOMARGINDESK_API CKR_ComboPane : public CWnd {
 public:
  CKR_ComboPane(int funNo, int rowSize, const char* name, const char* failText);
  ~CKR_ComboPane() override;
  CKR_ComboListCtrl& List() { return m_list; }
  CKR_ServiceAccount& Account() { return m_account; }
  int RowCount() const { return m_nRows; }
  const char* RowBytes() const { return m_rows.empty() ? nullptr : m_rows.data(); }
  int CodeCount() const { return static_cast<int>(m_codes.size()); }

 protected:
  void Query();
  virtual void MakeHeads() = 0;
  virtual void MakeRequest(std::vector<char>& row, const char* common) = 0;
  virtual void OnPick(int) {}
  void LoadMarkets();
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListPick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  int m_nFun, m_nRowSize;
  std::string m_strName, m_strFail;
  KRLISTCTRL_HEAD m_heads[40];
  int m_nHeads = 0;
  CKR_ComboListCtrl m_list;
  CKR_ServiceAccount m_account;
  int m_nOptionMarket = -1, m_nStockMarket = -1;
  std::vector<CKRDCM_struOptionMarketCode> m_codes;
  std::vector<char> m_rows;  // the last answer's rows, the buffer reused
  int m_nRows = 0;
  CKR_ServiceAnswer m_answer;
};

// "组合策略持仓": the combination positions.
class COMBOMARGINDESK_API CKRWnd_QueryComStraHold : public CKR_ComboPane {
 public:
  CKRWnd_QueryComStraHold();
  void ReqComStraHold() { Query(); }
  // The row the list shows at index with the contract names of its four legs written into names (a name
  // stays as it was when its look-up fails); null for an index outside the list's records.
  const CKROptionAnsFun0510* GetStrategyLegNames(std::string names[4], int index);
  // The first answer row of the exchange whose legs have the codes and kinds; null, after telling, when none.
  const CKROptionAnsFun0510* FindStrategyPosition(const std::string* codes, const char* kinds, int legCount,
                                                  int exchange);
  bool LookupContractName(const std::string& code, int exchange, std::string& name);

 protected:
  void MakeHeads() override;
  void MakeRequest(std::vector<char>& row, const char* common) override;
  void OnPick(int index) override;
};

// "组合委托查询": the day's combination orders.
class COMBOMARGINDESK_API CKRWnd_QueryComStraEntrust : public CKR_ComboPane {
 public:
  CKRWnd_QueryComStraEntrust();
  void ReqComStraEntrust() { Query(); }

 protected:
  void MakeHeads() override;
  void MakeRequest(std::vector<char>& row, const char* common) override;
};

namespace krcombo {

// The option position pane of the window: the shared position pane with this window's columns, valuation
// (KrComboMarginCore.h CalcHoldProfit) and row clicks (a double click goes to the window above the strip as
// WM_USER+31494 with the row and its exchange code), the look-ups and the strategy candidate finders.
class COMBOMARGINDESK_API CKRWnd_QueryHold : public ::CKRWnd_QueryHold {
 public:
  // The row the list shows at index; null outside the list's records.
  const krhold::HoldRow* GetListRow(int index);
  const krhold::HoldRow* FindHoldRow(const std::string& contract, int exchange, char kind) const;
  const krhold::BasicInfo* FindBasicInfo(const std::string& contract, const std::string& underlying) const;
  void FindCallBullSpread(std::vector<Ans0302Group>& out) const { krcombo::FindCallBullSpread(View(), out); }
  void FindCallBearSpread(std::vector<Ans0302Group>& out) const { krcombo::FindCallBearSpread(View(), out); }
  void FindPutBullSpread(std::vector<Ans0302Group>& out) const { krcombo::FindPutBullSpread(View(), out); }
  void FindPutBearSpread(std::vector<Ans0302Group>& out) const { krcombo::FindPutBearSpread(View(), out); }
  void FindShortStraddle(std::vector<Ans0302Group>& out) const { krcombo::FindShortStraddle(View(), out); }
  void FindShortStrangle(std::vector<Ans0302Group>& out) const { krcombo::FindShortStrangle(View(), out); }
  void FindShortToCovered(std::vector<Ans0302Group>& out) const { krcombo::FindShortToCovered(View(), out); }

 protected:
  int FillHeads(KRLISTCTRL_HEAD (&heads)[40]) override;
  void CalcHoldProfit() override;
  LRESULT RowClick(int row, bool doubleClick) override;
  // A header click on a column without a sort kind ("合约成本", "市值", "持仓保证金") does not sort.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  HoldView View() const;
};

}  // namespace krcombo
