// StockDesk: the stock trade window's classes, in a static library the plug-in and the tests link (the
// templates 7002 and 7003 are in src/StockDesk.rc, compiled into the module that links it).
//   stockdesk::CStockDeskQueryWnd  the right-hand query window: an image tab strip over four panes;
//   the panes                       cancellable orders (tick boxes, batch and single cancels through the
//                                   trade data layer), orders and fills (filter strip below the list; the
//                                   fill pane keeps every distinct fill of the day), positions (a double
//                                   click hands the row to the frame with WM_KR_STOCKDESK_HOLDROW);
//   small controls                  CKRDialog, CKRAmountEdit, CKRAmountStatic, CKRStockCodeEdit,
//                                   CKRComboBox (WidgetKit's, keys passed), CKR_ListQueryTrade;
//   the tab strip                   ShellWidgets' CCoolTabCtrl in its framed look with image tabs.
// Several names match classes of the shared kits (the query list, the position pane): this
// library's own live in namespace stockdesk. The rules without windows are StockDeskCore.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "KrAccountStore.h"
#include "KrAfx.h"
#include "KrGridCombo.h"
#include "KrQueryKit.h"
#include "KrShellWidgets.h"
#include "KrStockDeskCore.h"
#include "KrStockDeskRes.h"
#include "KrStockKit.h"
#include "KrWidgetKit.h"

#define WM_KR_STOCKDESK_HOLDROW (WM_USER + 356)   // to the frame: wParam the 237-byte position row
#define WM_KR_STOCKDESK_LISTDBLCLK (WM_USER + 542)  // from the list to its pane: wParam the hit row
#define WM_KR_STOCKDESK_ANSWER (WM_USER + 801)      // trade answers (1825)
// Filter strip to its pane.
#define WM_KR_FILTER_CODE (WM_USER + 28997)   // wParam: the strip's code text (CString*)
#define WM_KR_FILTER_TYPE (WM_USER + 28998)   // wParam: the type list's index
#define WM_KR_FILTER_QUERY (WM_USER + 28999)  // send the pane's query
// Cancel strip to its pane.
#define WM_KR_CANCEL_CHECKALL (WM_USER + 28987)  // wParam 1 ticked
#define WM_KR_CANCEL_TICKED (WM_USER + 28988)
#define WM_KR_CANCEL_REFRESH (WM_USER + 28989)
#define WM_KR_CANCEL_ALL (WM_USER + 28990)
#define WM_KR_CANCEL_CODE (WM_USER + 28992)
#define WM_KR_CANCEL_TYPE (WM_USER + 28993)

namespace stockdesk {

// ---- small controls ----------------------------------------------------------------------------------------

// The library's dialog base: modeless from a template; Enter and Esc do nothing, and neither do IDOK and IDCANCEL
// (a default button, the dialog manager's Esc): a panel never ends.
class CKRDialog : public CDialogEx {
 public:
  CKRDialog() {}
  explicit CKRDialog(UINT id, CWnd* parent = nullptr) : CDialogEx(id, parent) {}
  BOOL Create(UINT templateId, CWnd* parent) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
};

// The quantity edit: thousands separators while typing (StockDeskCore's AmountEditKey), tidied on focus loss;
// a paste goes through the one paste rule (KrNumEditPasteInto) held to the typing rule (AmountEditPaste): the
// blanks and line end of a copied cell dropped, then taken whole or refused whole with its reason shown.
class CKRAmountEdit : public CEdit {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg LRESULT OnPaste(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

// The quantity label: SetAmountText groups the digits of a text whose number is not 0.
class CKRAmountStatic : public CStatic {
 public:
  static void SetAmountText(CWnd* pWnd, const CString& text);
};

// The code edit: at most six characters, no Ctrl+digit; a paste (Ctrl+V, Shift+Insert, the context menu) goes
// in whole or not at all (StockKit's code edit).
class CKRStockCodeEdit : public ::CKRStockCodeEdit {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;
};

// WidgetKit's list box letting only Tab, Enter, Esc, Up and Down through.
class CKRComboBox : public ::CKRComboBox {
 public:
  CKRComboBox() { SetPassKeys({VK_TAB, VK_RETURN, VK_ESCAPE, VK_UP, VK_DOWN}); }
};

// The query list of the panes: coded texts 31201-31204, row colours by type, the menu of its pane kind, and
// WM_KR_STOCKDESK_LISTDBLCLK to the parent on a double click on a row.
class CKR_ListQueryTrade : public ::CKR_ListQueryTrade {
 public:
  int OnUpDataItemParam(int nRow, int nColumn, int bFocused, KRLISTCTRL_HEAD* pHead, char*& pText,
                        unsigned long& crText, unsigned long& crBack) override;

 protected:
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// ---- strips --------------------------------------------------------------------------------------------------

class CStockQueryPane;

// What the panes' strips share: the code edit and the type list (refilled from the pane's login row when the
// strip is shown); a typed code and a picked type go to the pane as the strip's own two messages.
class CKRDialog_FilterStrip : public CKRDialog {
 public:
  CKRDialog_FilterStrip(UINT templateId, UINT codeMsg, UINT typeMsg)
      : CKRDialog(templateId), m_nCodeMsg(codeMsg), m_nTypeMsg(typeMsg) {}
  // The type list by the credit bit of a login row (null: left as it is), the selected index kept.
  void RefillTypes(const char* login220);
  CString m_strCode;
  int m_nType = 0;
  CKRStockCodeEdit m_code;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnCodeChange();
  afx_msg void OnTypeChange();
  DECLARE_MESSAGE_MAP()
  void PostToParent(UINT msg, WPARAM wParam);

 private:
  UINT m_nCodeMsg, m_nTypeMsg;
};

// The order and fill panes' filter strip (template 7003).
class CKRDialog_ForFilter : public CKRDialog_FilterStrip {
 public:
  CKRDialog_ForFilter() : CKRDialog_FilterStrip(KR_IDD_STOCKDESK_FILTER, WM_KR_FILTER_CODE, WM_KR_FILTER_TYPE) {}

 protected:
  afx_msg void OnRefresh();
  DECLARE_MESSAGE_MAP()
};

// The cancellable pane's strip (template 7002).
class CKRDialog_ForQueryCancel : public CKRDialog_FilterStrip {
 public:
  CKRDialog_ForQueryCancel() : CKRDialog_FilterStrip(KR_IDD_STOCKDESK_CANCEL, WM_KR_CANCEL_CODE, WM_KR_CANCEL_TYPE) {}
  int m_bCheckAll = 0;
  CKRComboBox m_price1, m_price2;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnCheckAll();
  afx_msg void OnCancel1();
  afx_msg void OnRefresh();
  afx_msg void OnCancelAll();
  DECLARE_MESSAGE_MAP()
};

// ---- panes -----------------------------------------------------------------------------------------------------

// What the four panes share: the list, the column heads, the trade server of the pane's kinds and the query.
class CStockQueryPane : public CWnd {
 public:
  CStockQueryPane(int kind, int funNo, int rowSize);
  ~CStockQueryPane() override;
  CKR_ListQueryTrade& List() { return m_list; }
  int ServerId() const { return m_nServerId; }
  // The chosen server's first login row (220 bytes) and first shareholder row; null when none.
  const char* LoginRow() const;
  const char* HolderRow(int market) const;
  const char* FirstHolderRow() const;
  // Sends the pane's query; whether the pipe took it.
  bool SendQuery();

 protected:
  // Re-reads the server table and picks the first entry of the pane's kinds with a login row (else the first
  // of its kinds). Whether one was found.
  bool FindServer();
  virtual bool AcceptsKind(int kind) const { return kind == KRZIVERAV_STOCK; }
  virtual std::vector<char> QueryRow() = 0;
  // Rows of the pane's function (an answer or a kept query's notice).
  virtual void TakeRows(const char* rows, int count) = 0;
  virtual void BeforeQuery() {}
  // The strip's type list by the chosen server's login row.
  virtual void RefillStrip() {}
  virtual const char* SendFunctionName() const = 0;
  virtual const char* SendFailText() const = 0;
  virtual int SendFailLine() const = 0;
  virtual const char* AnswerFunctionName() const = 0;
  virtual const char* AnswerFailText() const = 0;
  virtual int AnswerFailLine() const = 0;
  // Answers of other functions (the cancel pane's 110201). Returns what the message returns.
  virtual LRESULT OtherAnswer(const __KR_AnsHead_Normal&) { return 0; }
  bool CreateList(KRLISTCTRL_HEAD* heads, int count, bool virtualList);
  void LogError(const char* function, int line, const std::string& text);

  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg LRESULT OnAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  CKR_ListQueryTrade m_list;
  int m_nKind, m_nFunNo, m_nRowSize;
  KRLISTCTRL_HEAD m_heads[40];
  int m_nHeads;
  CKRZIVeravServerAccountInfo* m_pServers;
  int m_nServers;
  int m_nServerId, m_nServerIndex;
  char* m_pAnswer;  // the pipe's buffer, reused
  int m_nAnswerBytes;
};

// Order and fill panes: the filter strip below the list.
class CStockFilteredPane : public CStockQueryPane {
 public:
  CStockFilteredPane(int kind, int funNo, int rowSize, int typeOffset);
  CKRDialog_ForFilter& Strip() { return m_strip; }
  const std::vector<char>& Filtered() const { return m_filtered; }

 protected:
  virtual const std::vector<char>& HeldRows() const = 0;
  void RefillStrip() override { m_strip.RefillTypes(LoginRow()); }
  void ApplyFilters();
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnFilterCode(WPARAM, LPARAM);
  afx_msg LRESULT OnFilterType(WPARAM, LPARAM);
  afx_msg LRESULT OnFilterQuery(WPARAM, LPARAM);
  afx_msg LRESULT OnDblClk(WPARAM, LPARAM) { return 1; }
  DECLARE_MESSAGE_MAP()
  virtual void BuildHeads() = 0;

  CKRDialog_ForFilter m_strip;
  CString m_strCode;
  int m_nTypeFilter;
  int m_nTypeOffset;
  std::vector<char> m_filtered;
};

class CKRWnd_QueryEntrust : public CStockFilteredPane {
 public:
  CKRWnd_QueryEntrust();

 protected:
  const std::vector<char>& HeldRows() const override { return m_rows; }
  std::vector<char> QueryRow() override;
  void TakeRows(const char* rows, int count) override;
  void BuildHeads() override;
  const char* SendFunctionName() const override { return "CKRWnd_QueryEntrust::ReqEntrustData"; }
  const char* SendFailText() const override;
  int SendFailLine() const override { return 206; }
  const char* AnswerFunctionName() const override { return "CKRWnd_QueryEntrust::OnMsgKRTradeCenter"; }
  const char* AnswerFailText() const override;
  int AnswerFailLine() const override { return 271; }
  std::vector<char> m_rows;
};

class CKRWnd_QueryBusiness : public CStockFilteredPane {
 public:
  CKRWnd_QueryBusiness();
  const krstockdesk::FillBook& Book() const { return m_book; }

 protected:
  const std::vector<char>& HeldRows() const override { return m_book.Rows(); }
  std::vector<char> QueryRow() override;
  void TakeRows(const char* rows, int count) override;
  void BeforeQuery() override;
  void BuildHeads() override;
  const char* SendFunctionName() const override { return "CKRWnd_QueryBusiness::ReqBusinessData"; }
  const char* SendFailText() const override;
  int SendFailLine() const override { return 211; }
  const char* AnswerFunctionName() const override { return "CKRWnd_QueryBusiness::OnMsgKRTradeCenter"; }
  const char* AnswerFailText() const override;
  int AnswerFailLine() const override { return 287; }
  krstockdesk::FillBook m_book;
};

class CKRWnd_QueryHold : public CStockQueryPane {
 public:
  CKRWnd_QueryHold();
  int RowCount() const { return static_cast<int>(m_rows.size() / krstockdesk::kPositionRowSize); }

 protected:
  std::vector<char> QueryRow() override;
  void TakeRows(const char* rows, int count) override;
  const char* SendFunctionName() const override { return "CKRWnd_QueryHold::ReqPositionData"; }
  const char* SendFailText() const override;
  int SendFailLine() const override { return 209; }
  const char* AnswerFunctionName() const override { return "CKRWnd_QueryHold::OnMsgKRTradeCenter"; }
  const char* AnswerFailText() const override;
  int AnswerFailLine() const override { return 244; }
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnDblClk(WPARAM wParam, LPARAM);
  DECLARE_MESSAGE_MAP()
  std::vector<char> m_rows;
};

class CKRWnd_QueryCancel : public CStockQueryPane {
 public:
  CKRWnd_QueryCancel();
  CKRDialog_ForQueryCancel& Strip() { return m_strip; }
  const std::vector<char>& Rows() const { return m_rows; }
  const std::vector<char>& Filtered() const { return m_filtered; }

 protected:
  bool AcceptsKind(int kind) const override { return kind == KRZIVERAV_STOCK || kind == KRZIVERAV_CREDIT; }
  std::vector<char> QueryRow() override;
  void TakeRows(const char* rows, int count) override;
  void RefillStrip() override { m_strip.RefillTypes(LoginRow()); }
  LRESULT OtherAnswer(const __KR_AnsHead_Normal& head) override;
  const char* SendFunctionName() const override { return "CKRWnd_QueryCancel::ReqCancelData"; }
  const char* SendFailText() const override;
  int SendFailLine() const override { return 342; }
  const char* AnswerFunctionName() const override { return "CKRWnd_QueryCancel::OnMsgKRTradeCenter"; }
  const char* AnswerFailText() const override;
  int AnswerFailLine() const override { return 504; }
  void ApplyFilters();
  // The batch cancel of the ticked rows (or all listed ones with the "all" flag).
  void BatchCancel();
  // Builds the cancel rows of these rows (318 bytes each, as the list showed them) and sends them as one request.
  // Whether it was sent.
  bool SendCancel(const std::vector<char>& rows, const std::vector<int>& held, std::vector<CKRStockReqFun0201>* sent);
  // The question before a cancel of count orders (named when more than one); with no rows the box that says so.
  bool ConfirmCancel(size_t count);
  void LogSent(const std::vector<CKRStockReqFun0201>& rows);

  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnCheckAll(WPARAM, LPARAM);
  afx_msg LRESULT OnCancelTicked(WPARAM, LPARAM);
  afx_msg LRESULT OnMenuCancel(WPARAM, LPARAM);
  afx_msg LRESULT OnCancelAll(WPARAM, LPARAM);
  afx_msg LRESULT OnDblClk(WPARAM, LPARAM);
  afx_msg LRESULT OnCode(WPARAM, LPARAM);
  afx_msg LRESULT OnType(WPARAM, LPARAM);
  afx_msg LRESULT OnReturnOne(WPARAM, LPARAM) { return 1; }
  DECLARE_MESSAGE_MAP()

  CKRDialog_ForQueryCancel m_strip;
  std::vector<char> m_rows, m_filtered, m_previous;
  CString m_strCode;
  int m_nTypeFilter;
  int m_bAll;
  krstock::WaitedCancels m_waited;  // the cancels sent whose answers are still awaited
  char* m_pCancelAnswer;
  int m_nCancelAnswerBytes;
};

// ---- the query window ---------------------------------------------------------------------------------------

class CStockDeskQueryWnd : public CWnd {
 public:
  CStockDeskQueryWnd();
  ~CStockDeskQueryWnd() override;
  ::CCoolTabCtrl& Tabs() { return m_tabs; }
  CKRWnd_QueryCancel& CancelPane() { return m_cancel; }
  CKRWnd_QueryBusiness& FillPane() { return m_fills; }
  CKRWnd_QueryEntrust& OrderPane() { return m_orders; }
  CKRWnd_QueryHold& HoldPane() { return m_hold; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  DECLARE_MESSAGE_MAP()

  ::CCoolTabCtrl m_tabs;
  CKRWnd_QueryCancel m_cancel;
  CKRWnd_QueryBusiness m_fills;
  CKRWnd_QueryEntrust m_orders;
  CKRWnd_QueryHold m_hold;
};

}  // namespace stockdesk
