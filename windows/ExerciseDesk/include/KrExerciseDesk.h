// ExerciseDesk: the window "行权" (plug-in 40000/40006). A tab strip holds the exercise page (the long option
// positions with their estimated exercise profit beside the exercise form), the automatic exercise page when
// SHOWAUTOEXERCISE is 1, and the exercise-cancel page (the open exercise orders beside the cancel form). An
// exercise is an option order 140200 of trade type 31 (call) or 32 (put); its cancellation an ordinary cancel
// 140201. The account binding, requests, answers and log lines are AccountServiceKit's; the grids are
// QueryKit's query grid with this library's codes, menus and clicks; the rules are the portable core's
// (KrExerciseCore.h).
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "KrAccountServiceKit.h"
#include "KrAfx.h"
#include "KrDialogExt.h"
#include "KrAutoExerciseCore.h"
#include "KrExerciseCore.h"
#include "KrGridCombo.h"
#include "KrExport.h"
#include "KrPngButton.h"
#include "KrQueryGrid.h"
#include "KrShellWidgets.h"
#include "KrSymbolPicker.h"
#include "KrWidgetKit.h"

#ifdef EXERCISEDESK_BUILD
#define EXERCISEDESK_API KR_DLL_EXPORT
#else
#define EXERCISEDESK_API KR_DLL_IMPORT
#endif

enum : UINT {
  KR_IDD_EXERCISE_WINDOW = 1000,
  KR_IDD_EXERCISE_FORM = 1001,
  KR_IDD_EXERCISE_CHOOSER = 1002,
  KR_IDD_EXERCISE_CANCELFORM = 6006,
  // the exercise form
  KR_IDC_EX_TRADECODE = 1000,
  KR_IDC_EX_CONTRACT = 1001,
  KR_IDC_EX_NAME = 1002,
  KR_IDC_EX_AVAILABLE = 1003,
  KR_IDC_EX_QUANTITY = 1004,
  KR_IDC_EX_CHANGE = 1005,
  KR_IDC_EX_ALL = 1006,
  KR_IDC_EX_SEND = 1007,
  // the cancel form
  KR_IDC_EXC_SEND = 1008,
  KR_IDC_EXC_QUANTITY = 1009,
  KR_IDC_EXC_TRADECODE = 1010,
  KR_IDC_EXC_CONTRACT = 1011,
  KR_IDC_EXC_NAME = 1012,
  // windows made at run time
  KR_ID_EX_HOST = 10000,
  KR_ID_EX_STRIP = 32000,
  KR_ID_EX_POSITION_GRID = 32007,
  KR_ID_EX_ORDER_GRID = 100002,
  // timers
  KR_EX_TIMER_BIND = 112246,
  KR_EX_TIMER_LOAD = 11001,
  // messages
  WM_KREX_MARKETANSWER = WM_USER + 901,   // 1925
  WM_KREX_PICK = WM_USER + 50,            // a double click on a data row
  WM_KREX_POSITION_REFRESH = WM_USER + 31484,  // "刷新" of the exercise grid (32508)
  WM_KREX_ORDER_REFRESH = WM_USER + 31477,     // "刷新" of the cancel grid (32501)
};

namespace krexercise {

// The header cell: the query family's heading with its right and bottom edge in RGB(152,150,151).
using CKR_HeadGridCell = ::CKR_DarkHeadGridCell;

// The delete-icon cell: edges in RGB(199,193,162) and ".\config\icon\dele.png" centred (read once).
class EXERCISEDESK_API CKRCancelGridCell : public CKR_GridCtrlItem {
  DECLARE_DYNCREATE(CKRCancelGridCell)

 public:
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
  // Whether the image could be read (it is read on the first drawing).
  static bool ImageLoaded();
};

// The exercise window's grid: QueryKit's query grid with the kinds 8 to 10, this library's code texts, menus
// (commands posted to the parent with the remembered row), clicks (WM_USER+48, +49, +50) and header-click rule.
class EXERCISEDESK_API CKR_QueryGridCtrl : public ::CKR_QueryGridCtrl {
  DECLARE_DYNCREATE(CKR_QueryGridCtrl)

 public:
  // Creates the grid as a child with the kind and the columns (every header cell a CKR_HeadGridCell).
  BOOL CreateGrid(CWnd* parent, UINT id, int kind, KRGRIDCTRL_HEAD* heads, int count, int rowSize, int fixedColumns);
  // The remembered row (the last right click, command-carrying left click or double click).
  int RememberedRow() const { return m_nActionRow; }
  // Whether the remembered row holds one of the grid's records.
  bool RememberedDataRow() const;

  int OnUpdateNormalItemParam(int nRow, int nCol, KRGRIDCTRL_HEAD* pHead, char*& pText, unsigned long& crText,
                              unsigned long& crBack, unsigned int& nFormat, LOGFONTA*& pFont) override;
  void OnFixedRowClick(CCellID& cell) override;

 protected:
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnGridCommand(UINT nId);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
  void PostClick(CPoint point, bool dbl);
};

// "换" of the exercise forms: the shared contract chooser on this library's template, opened at the button's lower
// right corner. Whether a contract was chosen (its trade code and name then in code and name).
bool ChooseContract(CWnd* form, CWnd& button, CString& code, CString& name);

// One grid column: title, type code, offset, size, decimals, width, column id, alignment (shown always).
struct Column {
  const char* title;
  int type, offset, size, decimals, width, id, align;
};
// Fills the heads from the columns (all 40 zeroed first); the number of columns.
EXERCISEDESK_API int MakeHeads(KRGRIDCTRL_HEAD (&heads)[40], const Column* columns, int count);

}  // namespace krexercise

// The market servers a page reads: the option and stock market handles.
struct KrExerciseMarkets {
  int option = -1, stock = -1;
  bool Bind();
  // Looks the servers up again when one held has ended (a switch of site or a new login ends them and makes new
  // ones) or either is not held (a stock server the layer makes later, on the frame's later pass over a site the
  // login could not reach, is taken). Whether an option server was found anew or a stock server came (what was
  // read and asked of the old ones is to be read and asked again).
  bool Renew();
};

class CKR_ExercisePositions;

// The exercise form.
class EXERCISEDESK_API CKRDialog_Exercise : public CDialogEx {
 public:
  CKRDialog_Exercise();
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Takes a contract by its contract or trade code and asks for its exercisable quantity.
  void LookupContract(const std::string& key);
  // A contract the trader picked (a position of the list, the chooser's): taken as LookupContract does, and the
  // keys typed next go to 行权数量, its text selected whole.
  void TakePickedContract(const std::string& key);
  void LoadCodeList();

  CKR_ServiceAccount& Account() { return m_account; }
  const std::string& Contract() const { return m_strContract; }
  int Market() const { return m_nMarket; }
  int TradeType() const { return m_nTradeType; }
  bool SuccessTip() const { return m_bTip; }
  int CodeCount() const { return static_cast<int>(m_codes.size()); }

 protected:
  afx_msg void OnChange();
  afx_msg void OnAll();
  afx_msg void OnExercise();
  afx_msg void OnQuantityChange();
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

  void Box(const char* text);
  void ClearForm();
  CKR_ExercisePositions* Page();

  CKR_ServiceAccount m_account;
  int m_nOptionMarket;
  std::vector<CKRDCM_struOptionMarketCode> m_codes;
  std::string m_strContract;
  // The exercises sent and not yet answered, oldest first (answered in the order sent): each with its contract
  // and the form's edit count when it left. The trader may type the next one while one is unanswered; a late
  // answer clears the form only when nothing was taken into it since its exercise left.
  struct Sent {
    std::string contract;
    unsigned edits;
  };
  std::deque<Sent> m_sent;
  unsigned m_nFormEdits = 0;  // a contract taken in or the quantity changed
  // 可用数量 is the counter's answer only once its query for the contract is answered; until then the field's
  // "0" is no figure and an exercise is left to the counter's own check.
  bool m_bAvailableKnown = false;
  int m_nQuantityAsked = 0;  // quantity queries sent and not yet answered
  int m_nMarket;
  int m_nTradeType;
  bool m_bTip;
  CKR_ServiceOrderRef m_refs;
  PngButton m_btnChange, m_btnAll;
  CNumEdit m_editQuantity;  // whole numbers only; a paste goes in whole or not at all
};

// The cancel form.
class EXERCISEDESK_API CKRDialog_CancelExercise : public CDialogEx {
 public:
  CKRDialog_CancelExercise();
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Takes an open order into the form.
  void TakeOrder(const CKROptionAnsFun0304& order);
  void QueryContracts();

  CKR_ServiceAccount& Account() { return m_account; }
  bool Picked() const { return m_bPicked; }
  int ContractCount() const { return static_cast<int>(m_contracts.size()); }

 protected:
  afx_msg void OnCancelExercise();
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

  void Box(const char* text);
  void ClearTexts();

  CKR_ServiceAccount m_account;
  std::vector<CKROptionAnsFun0122> m_contracts;
  CKROptionAnsFun0304 m_picked;
  bool m_bPicked;
  bool m_bTip;
  std::map<int, std::string> m_sent;  // the pipe's pack id of each cancel sent and its contract
};

// What the exercise page and the position list share: the option positions (the long ones only, or all)
// with their estimated exercise profit in a grid of kind 9, the trade account and market bindings, the
// option basic information (1032), the code records and the snapshots (1101, 1104) of the positions, and
// the binding retry on timer 112246.
class EXERCISEDESK_API CKR_ExercisePositions : public CWnd {
 public:
  explicit CKR_ExercisePositions(bool longOnly, const char* name);
  void ReqPositionData();
  void Refresh();
  void EstimateExerciseProfit();
  // Whether the page's data show the contract out of the money; known false when they do not tell.
  bool OutOfTheMoney(const std::string& contract, bool* known) const;

  krexercise::CKR_QueryGridCtrl& Grid() { return m_grid; }
  const std::vector<CKROptionAnsFun0302>& Rows() const { return m_rows; }
  CKR_ServiceAccount& Account() { return m_account; }
  int BasicCount() const { return static_cast<int>(m_basics.size()); }
  // The snapshots read for the last estimate (1101 of the underlyings, 1104 of the contracts).
  int StockSnapshotCount() const { return static_cast<int>(m_stocks.size()); }
  int OptionSnapshotCount() const { return static_cast<int>(m_options.size()); }

 protected:
  // Creates the grid with the columns and binds (after the derived window made what goes before it).
  bool CreatePositions(KRGRIDCTRL_HEAD* heads, int count, int fixedColumns, int arraysShape);
  // The row of a double click, null when the remembered row holds none.
  const CKROptionAnsFun0302* PickedRow();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMarketAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRefresh(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void ReadBasics();
  void Show();

  bool m_bLongOnly;
  std::string m_strName;  // the class name in log lines
  int m_nArrays;          // the count and size arrays of the 140302 request (KrServiceShape)
  KRGRIDCTRL_HEAD m_heads[40];
  krexercise::CKR_QueryGridCtrl m_grid;
  CKR_ServiceAccount m_account;
  KrExerciseMarkets m_markets;
  std::vector<KRMD_struOptionBasicInfo> m_basics;
  std::vector<CKROptionAnsFun0302> m_rows;
  std::vector<CKRDCM_struOptionMarketCode> m_optionCodes;
  std::vector<CKRDCM_struStockMarketCode> m_underlyingCodes;
  std::vector<CKRDCM_struStockMarketData> m_stocks;
  std::vector<KRMD_struOptionSnapshot> m_options;
  bool m_bOptionsAsked = false, m_bStocksAsked = false;
};

// The exercise page: the long positions beside the exercise form.
class EXERCISEDESK_API CKRWnd_Exercise : public CKR_ExercisePositions {
 public:
  CKRWnd_Exercise();
  CKRDialog_Exercise m_form;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnPick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// The position list "持仓" of the automatic exercise page: every position (short and covered ones too), the
// grid over the whole client area. A double click on a short or covered position says why it cannot be
// exercised; one on a long position hands the row to the pick handler (the automatic exercise form's).
class EXERCISEDESK_API CKR_PositionQuery : public CKR_ExercisePositions {
 public:
  CKR_PositionQuery();
  typedef void (*PickHandler)(void* owner, const CKROptionAnsFun0302& row);
  void SetPickHandler(PickHandler handler, void* owner) {
    m_pick = handler;
    m_pickOwner = owner;
  }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnPick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  PickHandler m_pick = nullptr;
  void* m_pickOwner = nullptr;
};

// The exercise-cancel page.
class EXERCISEDESK_API CKRWnd_CancelExercise : public CWnd {
 public:
  CKRWnd_CancelExercise();
  void ReqCancelData();
  void Refresh();

  CKRDialog_CancelExercise m_form;
  krexercise::CKR_QueryGridCtrl& Grid() { return m_grid; }
  const std::vector<CKROptionAnsFun0304>& Rows() const { return m_rows; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  KRGRIDCTRL_HEAD m_heads[40];
  krexercise::CKR_QueryGridCtrl m_grid;
  CKR_ServiceAccount m_account;
  std::vector<CKROptionAnsFun0304> m_rows;
};

enum : UINT {
  KR_IDD_AUTOEX_FORM = 1003,
  KR_IDD_AUTOEX_BAR = 1004,
  // the automatic exercise form
  KR_IDC_AX_MODE_ON = 1015,
  KR_IDC_AX_MODE_OFF = 1016,
  KR_IDC_AX_CHANGE = 1024,
  KR_IDC_AX_STRATEGY = 1025,
  KR_IDC_AX_SEND = 1006,
  KR_IDC_AX_RESET = 1027,
  KR_IDC_AX_TRADECODE = 1028,
  KR_IDC_AX_CONTRACT = 1029,
  KR_IDC_AX_NAME = 1030,
  KR_IDC_AX_AGREEMENT = 1031,
  KR_IDC_AX_REFRESH = 1033,
  // windows made at run time
  KR_ID_AX_STRIP = 32004,
  KR_ID_AX_LIST = 32005,
  KR_ID_AX_POSITIONS = 32006,
  KR_ID_AX_GRID = 32008,
  KR_ID_AX_LABEL = 32009,
  WM_KREX_AUTO_REFRESH = WM_USER + 31492,  // "刷新" of the agreement grid (32516)
  WM_KREX_AUTO_CANCEL = WM_USER + 31493,   // "撤销自动行权" of the agreement grid (32517)
  WM_KREX_CLICK = WM_USER + 48,            // a click on the delete icon of a row
};

// The strategy list of the automatic exercise form: every key-down but Tab and Escape is swallowed.
class EXERCISEDESK_API CKR_AutoExerciseCombo : public CKRComboBox {
 public:
  CKR_AutoExerciseCombo() { SetPassKeys({VK_TAB, VK_ESCAPE}); }
};

// The automatic exercise form: a contract chosen through "换" or taken from the lists, added as an agreement
// (140500) or deleted by its agreement number (140502).
class EXERCISEDESK_API CKR_AutoExerciseDlg : public CDialogEx {
 public:
  CKR_AutoExerciseDlg();
  ~CKR_AutoExerciseDlg() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Looks a contract up by its trade code (byTradeCode) or contract code in the basic information and its
  // market in the code list; false (after telling why) when it cannot be traded. Nothing is shown yet.
  bool TakeContract(const std::string& key, bool byTradeCode);
  // Fills the form from a list row: the agreement number, account text and strategy type (1 to 4; others
  // keep the form's) of an agreement, or only the contract code of a position.
  void FillFromList(const std::string& contract, const std::string& agreement, const std::string& accountText,
                    int strategyType);
  // The add and delete rows of the form as it stands (false, logged, when one cannot be made), and their send.
  bool PrepareAdd(CKROptionReqFun0500* row);
  bool PrepareDelete(CKROptionReqFun0501* row);
  void AddAutoExercise(const CKROptionReqFun0500& row);
  void DeleteAutoExercise(const CKROptionReqFun0501& row);
  void Reset();

  CKR_ServiceAccount& Account() { return m_account; }
  int Mode() const { return m_nMode; }
  int StrategyType() const { return m_nStrategy; }
  int Market() const { return m_nMarket; }
  bool SuccessTip() const { return m_bTip; }
  bool ListsLoaded() const { return !m_basics.empty() && !m_codes.empty(); }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnChange();
  afx_msg void OnSend();
  afx_msg void OnResetButton() { Reset(); }
  afx_msg void OnModeOn() { m_nMode = 0; }
  afx_msg void OnModeOff() { m_nMode = 1; }
  afx_msg void OnStrategyChange();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void LoadLists();
  bool FormRow(krautoex::FormContract& f, const char** holder, const char* caller, int line);

  CBrush m_brush;
  CString m_strTradeCode, m_strContract, m_strName, m_strAgreement;
  int m_nMode = 0;
  int m_nStrategy = 1;
  char m_cOptionType = 0;
  int m_nMarket = 0;
  std::string m_strAccountText;
  CKR_ServiceAccount m_account;
  KrExerciseMarkets m_markets;
  std::vector<KRMD_struOptionBasicInfo> m_basics;
  std::vector<CKRDCM_struOptionMarketCode> m_codes;
  CKR_ServiceOrderRef m_refs;
  bool m_bTip = false;
  PngButton m_btnChange;
  CKR_AutoExerciseCombo m_combo;
};

// The bar under the agreement list: "刷新" (1033) asks its owner to query the list again.
class EXERCISEDESK_API CKR_RefleshDlg : public CDialogEx {
 public:
  CKR_RefleshDlg();

 protected:
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnRefresh();
  DECLARE_MESSAGE_MAP()
};

// The agreement list (140503) with a delete icon per row; a double click fills the form.
class EXERCISEDESK_API CKR_AutoExerciseQuery : public CWnd {
 public:
  CKR_AutoExerciseQuery();
  void SetFormWnd(HWND form) { m_hForm = form; }
  void ReqAutoExerciseData();

  krexercise::CKR_QueryGridCtrl& Grid() { return m_grid; }
  CKR_RefleshDlg& Bar() { return m_bar; }
  const std::vector<CKROptionAnsFun0503>& Rows() const { return m_rows; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnMsgKRTradeCenter(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgCancelAutoExercise(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  const CKROptionAnsFun0503* RememberedRow();
  void Show();

  KRGRIDCTRL_HEAD m_heads[40];
  krexercise::CKR_QueryGridCtrl m_grid;
  CKR_RefleshDlg m_bar;
  CKR_ServiceAccount m_account;
  std::vector<CKROptionAnsFun0503> m_rows;
  HWND m_hForm = nullptr;
};

// The automatic exercise page: the form at the left, the agreement and position lists in a strip at the right.
class EXERCISEDESK_API CKR_AutoExerciseDesk : public CWnd {
 public:
  CKR_AutoExerciseDlg& Form() { return m_form; }
  CCoolTabCtrl& Strip() { return m_tab; }
  CKR_AutoExerciseQuery& Agreements() { return m_list; }
  CKR_PositionQuery& Positions() { return m_positions; }
  CKR_Com_Label& Label() { return m_label; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

  static void TakePosition(void* owner, const CKROptionAnsFun0302& row);
  int LabelTextWidth();

  CKR_AutoExerciseDlg m_form;
  CCoolTabCtrl m_tab;
  CKR_AutoExerciseQuery m_list;
  CKR_PositionQuery m_positions;
  CKR_Com_Label m_label;
};

// The page host: the kit's, with the tab strip's pages "行权", "自动行权" (as [SYSTEM] SHOWAUTOEXERCISE says)
// and "撤消行权"; the frame at least 600 by 400, the strip 1 pixel narrower than the host, filled grey and not
// repainted as it follows it; no host without its strip.
class EXERCISEDESK_API CKRWnd_ExerciseOperate : public CKR_ServicePageHost {
 public:
  CKRWnd_ExerciseOperate();
  ~CKRWnd_ExerciseOperate() override;
  CKRWnd_Exercise& ExercisePage() { return m_exercise; }
  CKRWnd_CancelExercise& CancelPage() { return m_cancel; }
  CKR_AutoExerciseDesk& AutoPage() { return m_auto; }
  int ShowAutoExercise() const { return m_nShowAuto; }

 protected:
  std::vector<KrServicePage> Pages() override;

  CKRWnd_Exercise m_exercise;
  CKRWnd_CancelExercise m_cancel;
  CKR_AutoExerciseDesk m_auto;
  int m_nShowAuto = 1;
};

// The registered window.
class EXERCISEDESK_API CKRDialog_CallExercise : public CKR_ServicePageFrame {
  DECLARE_DYNCREATE(CKRDialog_CallExercise)

 public:
  CKRDialog_CallExercise();
  ~CKRDialog_CallExercise() override;
  CKRWnd_ExerciseOperate& Host() { return m_host; }

 protected:
  CKRWnd_ExerciseOperate m_host;
};

// [SYSTEM] key of UserConfig.ini in the hub's configuration folder; def when the folder or key is missing.
EXERCISEDESK_API int KrExerciseConfigInt(const char* key, int def);
