// ComboHoldings: the list of LegBook's combination positions on the strategy window's manage page, and the
// strategy dialogs and row-button cell StrategyDesk shares with it.
//
// CKR_Clt_ComboHoldings (the owner creates it as a child; StrategyDesk with caption "头寸", id 30020) holds
// CKRWnd_ComboHoldings, whose grid shows one row per position head (OnGetArbPosit): number, side 0's name,
// catalogue name, state, progress, floating profit, times, Delta, Theta and the close / automatic-close
// buttons. The list reloads every second while visible and on every action; a selected row is announced to
// the grandparent with WM_KR_POSITIONINFO (1, low 32 bits of the id). A worker per list tests the module's
// monitored positions every 1500 ms (OnGetPolicyMonitor) and hands a met one to its window, which closes it
// and posts WM_KR_POSITIONINFO (low 32 bits of the id, result) to the window four levels up.
// Which row stays highlighted, the texts, the figures, the code tables and the threshold rule are the
// portable ComboHoldingsCore (KrComboHoldingsCore.h).
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "GridBox.h"
#include "KrAfx.h"
#include "KrComboHoldingsCore.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrGdiPlus.h"
#include "KrAccountStore.h"
#include "KrGridCombo.h"
#include "KrLegBookRecords.h"
#include "KrMonitorWorker.h"
#include "KrShellWidgets.h"
#include "KrWidgetKit.h"

#ifdef COMBOHOLDINGS_BUILD
#define COMBOHOLDINGS_API KR_DLL_EXPORT
#else
#define COMBOHOLDINGS_API KR_DLL_IMPORT
#endif

#define WM_KR_POSITIONACTION (WM_USER + 1976)     // 3000: cell -> list; wParam 1 close, 2 automatic, 3 reload
#define WM_KR_POSITIONSELECTED (WM_USER + 7977)   // 9001: grid -> list; wParam 1, lParam row
#define WM_KR_POSITIONREFRESH (WM_USER + 11476)   // 12500: the grid's menu "刷新"
#define WM_KR_POSITIONDELETE (WM_USER + 11477)    // 12501: the grid's menu "删除"
#define WM_KR_POSITIONINFO (WM_USER + 18976)      // 20000: to the manage page and the strategy window
#define WM_KR_POSITIONAUTOCLOSE (WM_USER + 18977) // worker -> its list: wParam PositionMonitorEntry* (new), lParam low id

enum {
  KR_IDD_MONITORSURE = 5001,
  KR_IDD_CLOSEPOSSURE = 5002,
  KR_IDC_MONITOR_INDICATOR = 10023,
  KR_IDC_MONITOR_COMPARE = 10024,
  KR_IDC_MONITOR_PRICETYPE = 10025,
  KR_IDC_MONITOR_OFFSET = 10026,
  KR_IDC_MONITOR_THRESHOLD = 10027,
  KR_IDC_MONITOR_MESSAGE = 5005,
  KR_IDC_CLOSE_QUESTION = 5000,
  KR_IDC_CLOSE_PRICELABEL = 5001,
  KR_IDC_CLOSE_PRICETYPE = 5002,
  KR_IDC_CLOSE_OFFSET = 5003,
  KR_IDC_CLOSE_TITLE = 5004,
  KR_COMBO_GRID_ID = 800000,
  KR_COMBO_INNER_ID = 10000,
  KR_COMBO_TIMER = 10001,
  KR_COMBO_RELOAD_TIMER = 10002,  // folds the reloads of mouse moves, at most one per 100 ms
};

// ---- the shared dialogs --------------------------------------------------------------------------------

// The monitor settings dialogs' threshold edit (up to 5 whole and 4 decimal digits, a sign allowed: an
// intrinsic value or a price difference may be below 0) and their message line (red, 宋体, empty), set up
// alike in this library's dialog and the strategy builder's.
COMBOHOLDINGS_API void KR_SetUpMonitorFields(CNumEdit& threshold, CKR_Com_Label& message);
// The six controls of a monitor settings dialog (this library's and the strategy builder's), in the order of
// their template's items.
struct KrMonitorControls {
  CKRComboBox& indicator;
  CKRComboBox& compare;
  CKRComboBox& price;
  CKRComboBox& offset;
  CNumEdit& threshold;
  CKR_Com_Label& message;
};
// What one of a monitor settings dialog's lists shows as the dialog opens: its entries' texts (GBK, static)
// and the entry selected.
struct KrMonitorListOpen {
  std::vector<const char*> texts;
  int selected = 0;
};
// The texts of a table of entries with a `text` member (a dialog's code table), the entry `selected` chosen.
template <class Item>
KrMonitorListOpen KR_MonitorListOf(const Item* items, size_t count, int selected) {
  KrMonitorListOpen open;
  for (size_t i = 0; i < count; ++i) open.texts.push_back(items[i].text);
  open.selected = selected;
  return open;
}
// Binds the six controls to their template's items; ids in the order of KrMonitorControls.
COMBOHOLDINGS_API void KR_BindMonitorControls(CDataExchange* pDX, const UINT (&ids)[6], const KrMonitorControls& c);
// Sets a monitor settings dialog up as it opens (from its OnInitDialog): the price, offset, indicator and
// compare lists filled, each at its opening entry, then the threshold edit and the message line
// (KR_SetUpMonitorFields).
COMBOHOLDINGS_API void KR_OpenMonitorControls(const KrMonitorControls& c, const KrMonitorListOpen& indicator,
                                              const KrMonitorListOpen& compare, const KrMonitorListOpen& price,
                                              const KrMonitorListOpen& offset);

// "监控设置": indicator, comparison, price type, offset, threshold. The caller sets the two-leg flag
// (strategy ids 5..8) and, for StrategyDesk's copy of the template, the template and message label ids;
// IDOK means m_settings is valid (its threshold from krcombo::ParseThreshold).
class COMBOHOLDINGS_API CKR_MontiorSure : public CKR_DialogExt {
 public:
  explicit CKR_MontiorSure(CWnd* pParent = nullptr, UINT templateId = KR_IDD_MONITORSURE,
                           UINT messageId = KR_IDC_MONITOR_MESSAGE);
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  BOOL m_bTwoLegs = FALSE;
  krcombo::MonitorSettings m_settings;
  CString m_strThreshold;  // the typed text after OK or a refused OK

  CKRComboBox m_cbIndicator, m_cbCompare, m_cbPriceType, m_cbOffset;
  CNumEdit m_edThreshold;
  CKR_Com_Label m_stMessage;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSelIndicator();
  afx_msg void OnSelCompare();
  afx_msg void OnSelPriceType();
  afx_msg void OnSelOffset();
  DECLARE_MESSAGE_MAP()
  KrMonitorControls Controls();
  UINT m_nMessageId;
};

// "平仓确认": the question, and the close price type and offset unless hidden.
class COMBOHOLDINGS_API CKR_ClosePosSure : public CKR_DialogExt {
 public:
  explicit CKR_ClosePosSure(CWnd* pParent = nullptr);
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  CString m_strQuestion;
  BOOL m_bHideCombos = FALSE;
  int m_nPriceType = 2;
  int m_nOffset = 0;

  CKRComboBox m_cbPriceType, m_cbOffset;
  CKR_Com_Label m_stQuestion, m_stTitle;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSelPriceType();
  afx_msg void OnSelOffset();
  DECLARE_MESSAGE_MAP()
  CFont m_fontTitle;
};

// ---- the row-button cell -------------------------------------------------------------------------------

// What differs between the lists that use CKR_GridListCell; the grid of the list implements it.
class COMBOHOLDINGS_API CKR_GridListVariant {
 public:
  virtual ~CKR_GridListVariant() = default;
  virtual int ButtonColumn() const = 0;
  // Image file of button 0 or 1 in state 0 normal, 1 hover, 2 disabled (null: none), beside the program.
  virtual const wchar_t* ButtonImage(int button, int state) const = 0;
  // Buttons of this row disabled (drawn with the disabled images, the second one ignoring clicks).
  virtual bool ButtonsDisabled(const char* record) const = 0;
  virtual bool IsMonitored(int row, const char* record) const = 0;
  // A computed text for a figure column; false: the grid's own text.
  virtual bool FigureText(int col, const char* record, CString& text) const = 0;
  // true: the halves of the cell decide a click, false: the drawn buttons do.
  virtual bool ClickByHalves() const = 0;
};

// The owner-drawn cell of the strategy grids: two 22-px buttons in the variant's button column, hover and
// disabled images, "自动监控" / "监控中..." on the second, clicks and moves posted to the grid's parent as
// WM_KR_POSITIONACTION (1 / 2 / 3, row).
class COMBOHOLDINGS_API CKR_GridListCell : public CKR_GridCtrlItem {
  DECLARE_DYNCREATE(CKR_GridListCell)
 public:
  CKR_GridListCell();
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
  void OnClickDown(int nRow, int nCol, CPoint point) override;
  void OnMouseMove(int nRow, int nCol, CPoint point) override;
  void OnMouseLeave(int nRow, int nCol) override;

  // The two buttons' rectangles in a cell rectangle.
  static CRect FirstButton(const CRect& cell);
  static CRect SecondButton(const CRect& cell);

 protected:
  const CKR_GridListVariant* Variant() const;
  const char* Record(int nRow) const;
  CPoint m_ptCursor{-1, -1};
  BOOL m_bDisabled = FALSE;
};

// ---- the list ------------------------------------------------------------------------------------------

// Module-wide state: the dialogs' results and the monitored positions, shared by every list.
struct ComboHoldingsContext {
  std::atomic<int> innerCreated{0};
  int closePriceType = 2;
  int closeOffset = 0;
  krcombo::MonitorSettings monitor;
  krcombo::MonitorMap monitored;
};
COMBOHOLDINGS_API ComboHoldingsContext& KR_ComboHoldingsContext();

class COMBOHOLDINGS_API CKR_FrontGridCtrlExt : public CKR_GridCtrlExt, public CKR_GridListVariant {
 public:
  CKR_FrontGridCtrlExt();
  ~CKR_FrontGridCtrlExt() override;
  int OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText, unsigned long& crBack,
                   unsigned int& nFormat, LOGFONTA*& pFont, unsigned long& nState) override;
  int OnUpdateNormalItemParam(int nRow, int nCol, KRGRIDCTRL_HEAD* pHead, char*& pText, unsigned long& crText,
                              unsigned long& crBack, unsigned int& nFormat, LOGFONTA*& pFont) override;

  int ButtonColumn() const override { return 12; }
  const wchar_t* ButtonImage(int button, int state) const override;
  bool ButtonsDisabled(const char* record) const override;
  bool IsMonitored(int row, const char* record) const override;
  bool FigureText(int col, const char* record, CString& text) const override;
  bool ClickByHalves() const override { return false; }

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMenuRefresh();
  afx_msg void OnMenuDelete();
  DECLARE_MESSAGE_MAP()
  void PostSelected(CPoint point);
  char* m_pCatalogue = nullptr;  // 606-byte records of PlaybookStore
  int m_nCatalogue = 0;
};


class COMBOHOLDINGS_API CKRWnd_ComboHoldings : public CWnd {
 public:
  CKRWnd_ComboHoldings();
  ~CKRWnd_ComboHoldings() override;

  void Reload();
  void SetHomeOrEnd(int n);
  // Test hooks: the worker's period, and an event set after each worker pass.
  static void SetWorkerPeriodForTest(DWORD ms);
  HANDLE PassEvent() const { return m_worker.PassEvent(); }
  bool WorkerRunning() const { return m_worker.Running(); }
  bool StopWorker(DWORD ms);  // true when it ended in time

  CKR_FrontGridCtrlExt m_grid;
  KRGRIDCTRL_HEAD m_heads[40];
  int m_nHeads = 0;
  __KR_ArbPositionHead* m_pPositions = nullptr;
  int m_nPositions = 0;
  int64_t m_nSelected = -1;
  int m_nServer = -1;
  long m_nReloads = 0;
  krcombo::ReloadGate m_gate;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnPositionAction(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPositionSelected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPositionRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPositionDelete(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAutoClose(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void Announce(int row);
  void ClosePosition(int row);
  void SwitchMonitor(int row);
  void FindServer();
  HWND FourUp() const;
  void WorkerLoop();

  template <class Row>
  int FetchAnswer(int funNo, __int64 packId, Row*& rows, int& bytes);
  CKROptionAnsFun0200* m_pOrderAns = nullptr;  // 210-byte rows, kept between answers
  int m_nOrderBytes = 0;                       // bytes the buffer is known to hold
  CKROptionAnsFun0201* m_pCancelAns = nullptr;  // 172-byte rows
  int m_nCancelBytes = 0;
  CKRZIVeravServerAccountInfo* m_pAccounts = nullptr;
  int m_nAccounts = 0;
  KrMonitorWorker m_worker;  // the auto-close worker
  HWND m_hSelf = nullptr;
};

class COMBOHOLDINGS_API CKR_Clt_ComboHoldings : public CWnd {
  DECLARE_DYNCREATE(CKR_Clt_ComboHoldings)
 public:
  CKR_Clt_ComboHoldings();
  ~CKR_Clt_ComboHoldings() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void SetHomeOrEnd(int n);
  CKRWnd_ComboHoldings* Inner() const { return m_pInner; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
  DECLARE_MESSAGE_MAP()
  void FitInner();
  CKRWnd_ComboHoldings* m_pInner;
};
