// ComboLedger: the detail views of one combination position of the position engine. For each side a
// tabbed pane with four lists: the legs whose orders are not complete ("未完成", with the cancel and
// chase bar), the orders of the day ("委托"), the fills ("成交") and the position's log ("日志"). The
// strategy window creates CKR_Clt_ComboLedger and relays the selected position with WM_KR_POSITIONINFO
// (wParam 1, lParam the position id, -1 none).
#pragma once

#include <vector>

#include "KrAfx.h"
#include "KrAfxTabs.h"
#include "KrComboLedgerCore.h"
#include "KrExport.h"
#include "KrHeads.h"
#include "KrLegBookRecords.h"
#include "KrPngButton.h"
#include "KrQueryCancelStrip.h"
#include "KrQueryKit.h"

#ifdef COMBOLEDGER_BUILD
#define COMBOLEDGER_API KR_DLL_EXPORT
#else
#define COMBOLEDGER_API KR_DLL_IMPORT
#endif

#define WM_KR_POSITIONINFO (WM_USER + 18976)
#define WM_KR_LEDGER_CHASEALL (WM_USER + 28976)   // 30000: wParam order kind, lParam price code
#define WM_KR_LEDGER_CANCELALL (WM_USER + 28977)  // 30001
// The bar's template in this library's resources.
#define IDD_KR_COMBOCANCEL 16001

// The button bar of the unfinished legs: QueryKit's cancel strip in this library's variant: its template
// (16001, the strip's control ids), "限价"/"市价" with the thirteen price choices and "FAK"/"FOK", the chase
// picture of its own, and the order kind and price code posted with WM_KR_LEDGER_CANCELALL and
// WM_KR_LEDGER_CHASEALL.
class COMBOLEDGER_API CKRDialog_ComboCancel : public CKRDialog_Cancel {
 public:
  enum { IDC_CANCELALL = KR_IDC_CANCEL_ALL, IDC_CHASEALL = KR_IDC_CHASE_ALL, IDC_ORDERTYPE = KR_IDC_PRICE_KIND,
         IDC_PRICE = KR_IDC_PRICE_CHOICE };
  CKRDialog_ComboCancel();
  BOOL Make(CWnd* parent) { return CreateStrip(parent); }
  BOOL CreateStrip(CWnd* parent) override;
  const krledger::BarState& State() const { return m_state; }

 protected:
  void LoadImages() override;
  void FillLists() override;
  void KindPicked(int item) override;
  void ChoicePicked(int item) override;
  void PostAll(bool chase) override;
  void FillPrices();
  krledger::BarState m_state;
};

// One list of a side: the rows of (position, side) copied from the position engine.
class COMBOLEDGER_API CKRWnd_LedgerList : public CWnd {
 public:
  CKRWnd_LedgerList(int listKind, int timerId);
  ~CKRWnd_LedgerList() override;
  // Stores the position and side and reloads.
  void SetPosition(__int64 id, COMBPOS side);
  // Frees the rows, asks the engine again and shows them.
  void Reload();
  virtual CKR_Com_ListCtrl& List() = 0;
  __int64 PositionId() const { return m_nId; }
  int ListKind() const { return m_nKind; }

 protected:
  // Frees the rows held and fetches them anew (array and count).
  virtual void Fetch() = 0;
  virtual void FreeRows() = 0;
  virtual char* Rows() = 0;
  virtual void PlaceChildren(int cx, int cy);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

  int m_nKind, m_nTimer;
  __int64 m_nId;
  COMBPOS m_side;
  int m_nCount;
  std::vector<KRLISTCTRL_HEAD> m_heads;
};

// A list whose rows are one record type the engine hands out with new[] (freed here before every reload
// and by the destructor); Fetch asks the engine for them.
template <class Row, class ListCtrl>
class CKRWnd_RowsList : public CKRWnd_LedgerList {
 public:
  CKRWnd_RowsList(int listKind, int timerId) : CKRWnd_LedgerList(listKind, timerId), m_pRows(nullptr) {}
  ~CKRWnd_RowsList() override { FreeRows(); }
  CKR_Com_ListCtrl& List() override { return m_list; }

 protected:
  void FreeRows() override {
    delete[] m_pRows;
    m_pRows = nullptr;
  }
  char* Rows() override { return reinterpret_cast<char*>(m_pRows); }
  ListCtrl m_list;
  Row* m_pRows;
};

typedef CKRWnd_RowsList<__KR_Unfinish, CKR_ListQueryTrade> CKRWnd_UnfinishedRows;

class COMBOLEDGER_API CKRWnd_UnFinished : public CKRWnd_UnfinishedRows {
 public:
  CKRWnd_UnFinished();
  ~CKRWnd_UnFinished() override;
  CKRDialog_ComboCancel& Bar() { return m_bar; }
  int OptionServer() const { return m_nServer; }
  // Cancels one shown row (-1: all rows), asking first; nothing without rows.
  void CancelRows(int row);
  // Copies of the shown rows a question is about (-1: all), taken before it is asked.
  std::vector<__KR_Unfinish> ShownRows(int row);
  // Cancels and sends again all shown rows at the price code, asking first; nothing without rows.
  void ChaseRows(int priceCode);

 protected:
  void Fetch() override;
  void PlaceChildren(int cx, int cy) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnListDblClk(WPARAM, LPARAM);
  afx_msg LRESULT OnCancelAll(WPARAM, LPARAM);
  afx_msg LRESULT OnChaseAll(WPARAM, LPARAM);
  afx_msg LRESULT OnTradeAnswer(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
  bool FindServer();
  // Reads the answer's rows into the kind's own buffer. The row count.
  int ReadAnswer(int funNo, __int64 packId, int rowSize, char*& buffer, int& bytes);

  CKRDialog_ComboCancel m_bar;
  int m_nServer;
  char *m_pStockOrder, *m_pStockCancel, *m_pOptionOrder, *m_pOptionCancel;
  int m_nStockOrder, m_nStockCancel, m_nOptionOrder, m_nOptionCancel;  // bytes each holds
};

class COMBOLEDGER_API CKRWnd_OptionEntrust : public CKRWnd_RowsList<CKROptionAnsFun0303, CKR_ListQueryTrade> {
 public:
  CKRWnd_OptionEntrust();

 protected:
  void Fetch() override;
};

class COMBOLEDGER_API CKRWnd_OptionBusiness : public CKRWnd_RowsList<CKROptionAnsFun0306, CKR_ListQueryTrade> {
 public:
  CKRWnd_OptionBusiness();

 protected:
  void Fetch() override;
};

// The log, newest line first, without a visible row number.
class COMBOLEDGER_API CKRWnd_Log : public CKRWnd_RowsList<__KR_TradeInfo_Log, CKR_Com_ListCtrl> {
 public:
  CKRWnd_Log();

 protected:
  void Fetch() override;
};

// One side's tabbed pane.
class COMBOLEDGER_API CKRWnd_OptionDetailQuery : public CWnd {
 public:
  CKRWnd_OptionDetailQuery();
  ~CKRWnd_OptionDetailQuery() override;
  void SetPosition(COMBPOS side, __int64 id);
  CMFCTabCtrl& Tabs() { return m_tabs; }
  CKRWnd_UnFinished& UnFinished() { return m_unfinished; }
  CKRWnd_OptionEntrust& Orders() { return m_orders; }
  CKRWnd_OptionBusiness& Fills() { return m_fills; }
  CKRWnd_Log& Log() { return m_log; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnActiveTabChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
  CMFCTabCtrl m_tabs;
  CKRWnd_UnFinished m_unfinished;
  CKRWnd_OptionEntrust m_orders;
  CKRWnd_OptionBusiness m_fills;
  CKRWnd_Log m_log;
};

class COMBOLEDGER_API CKR_Clt_ComboLedger : public CWnd {
  DECLARE_DYNCREATE(CKR_Clt_ComboLedger)

 public:
  CKR_Clt_ComboLedger();
  ~CKR_Clt_ComboLedger() override;
  void SetWndType(int, COMBPOS side) { m_side = side; }
  // Lays the panes out for the position and shows it on both sides.
  void SetPositionPrjInfo(__int64 id);
  __int64 PositionId() const { return m_nId; }
  CKRWnd_OptionDetailQuery* SideView(int side) const { return side == 0 ? m_pView0 : side == 1 ? m_pView1 : nullptr; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg BOOL OnHelpInfo(HELPINFO*);
  afx_msg LRESULT OnMsgPositionInfo(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
  void Layout();

  CKRWnd_OptionDetailQuery* m_pView0;
  CKRWnd_OptionDetailQuery* m_pView1;
  COMBPOS m_side;
  __int64 m_nId;
};
