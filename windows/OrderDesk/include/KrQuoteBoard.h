// OrderDesk's quote board CKR_MarketQuoteDlg (template 22000): the option T-board of one underlying and one
// expiry month across the top of the ordinary trade window. One grid row per strike (calls left, the strike
// in the middle, puts right) formed by OrderKitCore's T-board rows from QuoteStore's kept snapshots (1104)
// and indicators (1105); the underlying's figures (1101) above; an embedded trend chart and a comparison
// chart as two further views. A row click hands the contract to the notify window (the trade frame), a
// double click shows its trend, a drag out of the board opens a separate trend window through the hub.
// The column set is chosen in ShellWidgets' chooser and kept in <data>\CommonTradeWnd\ShowSetUIData.data;
// the chosen underlying and month in HQUIData.data. Window thread only.
#pragma once

#include <string>
#include <vector>

#include "GridBox.h"
#include "KrAfx.h"
#include "KrMarketCodes.h"
#include "KrMarketTrendWnd.h"
#include "KrPngButton.h"
#include "KrQuoteBoardRows.h"
#include "KrQuoteRows.h"
#include "KrTrendScope.h"
#include "KrWindowKeys.h"

// Messages of the trade frame and the board.
#ifndef WM_KR_EMBEDDED
#define WM_KR_EMBEDDED (WM_USER + 1001)  // the frame embeds the board: no caption buttons, no dragging
#endif
#ifndef WM_KR_TOGGLELAYOUT
#define WM_KR_TOGGLELAYOUT (WM_USER + 1002)  // F12 to the parent
#endif
#ifndef WM_KR_MAINLAYOUT
#define WM_KR_MAINLAYOUT (WM_USER + 1004)  // F12 to the program's main window when the board stands in the main frame
#endif
#ifndef WM_KR_CAPTIONCMD
#define WM_KR_CAPTIONCMD (WM_USER + 1011)  // wParam 0 pin or unpin, 1 minimise, 2 close
#endif
// To a trend window: show the trend page (733), the trade code and name (713), the window that opened it (725).
#define WM_KR_TRENDSHOWPAGE (WM_USER + 733)
#define WM_KR_TRENDOPENER (WM_USER + 725)

// A view button: the image button held down while its view is shown.
class CKR_ViewButton : public PngButton {
 public:
  BOOL m_bHeld = FALSE;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
};

class CKR_MarketQuoteDlg : public CDialogEx {
  DECLARE_DYNCREATE(CKR_MarketQuoteDlg)
 public:
  enum { IDD = 22000 };
  enum {
    IDC_VIEW_T = 7093, IDC_VIEW_TREND = 7094, IDC_VIEW_COMPARE = 7096, IDC_UNDERLYING = 22000, IDC_MONTH = 22001,
    IDC_DAYS = 22005, IDC_LAST = 7005, IDC_PCT = 7007, IDC_CHANGE = 7009, IDC_VOLUME = 7012, IDC_PIN = 7014,
    IDC_UNPIN = 7015, IDC_MIN = 7016, IDC_CLOSE = 7017, IDC_GRID = 111000, IDC_TREND = 50005, IDC_COMPARE = 50002
  };
  enum { kTimer = 2001, kTimerMs = 500, kModule = 40002, kOptionMarketKind = 10213, kStockMarketKind = 10211 };
  enum View { kViewT = 0, kViewTrend = 1, kViewCompare = 2 };

  CKR_MarketQuoteDlg(CWnd* pParent = nullptr);
  ~CKR_MarketQuoteDlg() override;

  // The owner's settings.
  void SetNotify(HWND wnd, UINT msg) { m_hNotify = wnd; m_nNotifyMsg = msg; }
  int m_nMainFrame = 0;  // 1: F12 goes to the program's main window

  // ---- data side
  void GetOptionInfo();
  int GetMarketAccountInfo();
  int GetOptionSecurityCode();
  int GetOptionBasicListInfo();
  int GetStockSecurityCode();
  void FilterData();
  void SetActiveCode(const CString& underlyingCode, const CString& month);
  int SendMarketRequest(HWND notify, const int counts[5], const int sizes[5], int handle, int funNo, char* body);
  void SetOptionColor(const CKRDCM_struStockMarketData* records, int count);
  void FormShowData();
  void CalTime();
  void InitGridCtrlHead();
  void FillListHeadInfo(const KRGRIDCTRL_HEAD* heads, int count);

  // ---- what tests and the frame read
  const std::vector<KR_TBoardRow>& Rows() const { return m_rows; }
  // The option price rows of the last read (1104), as the layer handed them over.
  const KRMD_struOptionSnapshot* Snapshots(int& count) const {
    count = m_pSnaps ? m_nSnaps : 0;
    return reinterpret_cast<const KRMD_struOptionSnapshot*>(m_pSnaps);
  }
  const CString& TradeCode() const { return m_strTradeCode; }
  const CString& PairedCode() const { return m_strPairCode; }
  CString Underlying() const { return m_strUnderlying.c_str(); }
  CString Month() const { return m_strMonth.c_str(); }
  int CurrentView() const { return m_nView; }
  CKR_Com_TWnd& Grid() { return m_grid; }
  CKR_MarketTrendWnd& Trend() { return m_trend; }
  CKR_MultiTrendWnd& Compare() { return m_compare; }
  const std::vector<KRGRIDCTRL_HEAD>& CallHeads() const { return m_callHeads; }
  COLORREF UnderlyingColour() const { return m_crUnderlying; }
  const CString& StateFile() const { return m_strStateFile; }
  const CString& ColumnFile() const { return m_strColumnFile; }
  // The trend-window instance counter of the process (starts at 1).
  static int& InstanceCounter();

  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnNcLButtonDown(UINT hit, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT hit, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnObjectSecChange();
  afx_msg void OnDateChange();
  afx_msg void OnBnClickedSwitchTradewnd();
  afx_msg void OnBnClickedSwitchTrendwnd();
  afx_msg void OnBnClickedSwitchCompare();
  afx_msg void OnPin();
  afx_msg void OnUnpin();
  afx_msg void OnMinimise();
  afx_msg void OnCloseButton();
  afx_msg LRESULT OnWndInit(WPARAM, LPARAM) { return 1; }
  afx_msg LRESULT OnMsgMarketReflesh(WPARAM, LPARAM);
  afx_msg LRESULT OnGridCtrlLButtonDown(WPARAM row, LPARAM half);
  afx_msg LRESULT OnGridCtrlDBButtonDown(WPARAM row, LPARAM half);
  afx_msg LRESULT OnGridCtrlLButtonUp(WPARAM row, LPARAM half);
  afx_msg LRESULT OnGridCtrlLButtonUpPt(WPARAM, LPARAM point);
  afx_msg LRESULT OnShowContract(WPARAM code, LPARAM name);
  afx_msg LRESULT OnMsgMarketCentre(WPARAM head, LPARAM);
  afx_msg LRESULT OnEmbedded(WPARAM, LPARAM);
  afx_msg LRESULT OnLBinMsg(WPARAM code, LPARAM name);
  afx_msg LRESULT OnMsgMenuCopy(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgMenuRefesh(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgMenuShowSet(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  void Log(const char* function, int line, const char* format, ...);
  void FreeTables();
  // The current underlying's records, in list order.
  const std::vector<const KRMD_struOptionBasicInfo*>* RecordsOf(const std::string& name) const;
  // Rebuilds the strike list and the request list for the current underlying and month, sends the requests.
  void RebuildMonth();
  // Sends the underlying's 1101 for a record; false when its market does not map or nothing was sent.
  void RequestUnderlying(const KRMD_struOptionBasicInfo& r, int optionMarket);
  void RequestOptions();
  bool ReadClickedRow(int row, bool call);
  int FindPairedOption(const CString& tradeCode);
  void SwitchView(int view);
  void AutoSize();
  void PostTrendCode(CWnd* wnd);
  void SetComparePair();
  void ReadShowSetDataFromFile();
  void InitUIData();
  CString ComboText(UINT id);
  bool SelectPrefix(UINT id, const std::string& prefix);

  // Market tables (new[] arrays of the market data layer).
  int m_nOptionHandle = -1, m_nStockHandle = -1;
  char* m_pBasics = nullptr;
  int m_nBasics = 0;
  char* m_pOptionCodes = nullptr;
  int m_nOptionCodes = 0;
  char* m_pStockCodes = nullptr;
  int m_nStockCodes = 0;
  char* m_pUnderSnap = nullptr;
  int m_nUnderSnap = 0, m_nUnderSnapCap = 0;
  char* m_pSnaps = nullptr;
  int m_nSnaps = 0, m_nSnapCap = 0;
  char* m_pInds = nullptr;
  int m_nInds = 0, m_nIndCap = 0;

  // Derived.
  std::vector<std::pair<std::string, std::vector<const KRMD_struOptionBasicInfo*>>> m_index;
  CKRDCM_struStockMarketCode* m_pUnderReq = nullptr;
  int m_nUnderReq = 0;
  std::vector<CKRDCM_struOptionMarketCode> m_reqList;
  int m_nReqCount = 0;
  std::vector<KR_struExercisePrice> m_strikes;
  std::string m_strUnderlying, m_strMonth;
  int m_nExpiry = 0;
  std::vector<KR_TBoardRow> m_rows;
  std::vector<KRGRIDCTRL_HEAD> m_callHeads, m_putHeads, m_saved;
  KRGRIDCTRL_HEAD m_middle;
  std::vector<KR_MarketQuoteSaveData> m_state;
  bool m_bFiltered = false, m_bUnderRequested = false, m_bResetScroll = false;
  uint32_t m_nLastUnderPrice = 0;
  COLORREF m_crUnderlying = 0;
  CString m_strStateFile, m_strColumnFile;

  // Window side.
  HWND m_hNotify = nullptr;
  UINT m_nNotifyMsg = UINT(-1);
  CString m_strTradeCode, m_strName, m_strPairCode, m_strPairName;
  CPoint m_ptRelease;
  bool m_bHaveRelease = false;
  bool m_bEmbedded = false;
  int m_nView = kViewT;
  CBrush m_brBack;
  CKR_Com_TWnd m_grid;
  CKR_MarketTrendWnd m_trend;
  CKR_MultiTrendWnd m_compare;
  CKR_ViewButton m_btnView[3];
  PngButton m_btnCaption[4];  // pin, unpin, minimise, close
  CComboBox m_cbUnderlying, m_cbMonth;
};
