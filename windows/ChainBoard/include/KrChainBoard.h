// ChainBoard's quote board CKR_MarketQuoteDlg (window 30000/30001 "行情报价", template 7095): one underlying and
// one expiry month as a T board, one grid row per strike (calls left, "C <行权价> P" in the middle, puts
// right) formed by OrderKitCore's T-board rows from QuoteStore's kept snapshots (1104) and indicators
// (1105), the underlying's figures (1101) and the days left in the band above, and an embedded trend chart
// as a second view. A click points the chart at a contract, a double click switches to it, a drag released
// outside the board opens a trend window through the hub. The column set is chosen in ShellWidgets' chooser
// and kept in <data>\MarketQuote\showset.data, the selection in <data>\MarketQuoteUIData.
// CKR_UnityMarketQuote is the child edition the unify hub embeds. Window thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GridBox.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrLayoutRecords.h"
#include "KrPngButton.h"
#include "KrQuoteBoardRows.h"
#include "KrQuoteRows.h"
#include "KrTBoardMarket.h"

#ifdef CHAINBOARD_BUILD
#define CHAINBOARD_API KR_DLL_EXPORT
#else
#define CHAINBOARD_API KR_DLL_IMPORT
#endif

class CKR_MarketTrendWnd;  // TrendScope's chart (KrMarketTrendWnd.h)

class CHAINBOARD_API CKR_MarketQuoteDlg : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKR_MarketQuoteDlg)
 public:
  enum { IDD = 7095 };
  enum {
    IDC_UNDERLYING = 22000, IDC_MONTH = 22001, IDC_DAYS = 22005, IDC_LAST = 22021, IDC_PCT = 22016,
    IDC_CHANGE = 22018, IDC_VOLUME = 22020, IDC_PIN = 22022, IDC_MIN = 22023, IDC_CLOSE = 22024,
    IDC_VIEW_T = 7093, IDC_VIEW_TREND = 7094, IDC_GRID = 111000, IDC_TREND = 50005
  };
  enum { kTimer = 2001, kTimerMs = 500, kModule = 40002, kStrikeModule = 30001 };
  enum { kOptionServer = 10213, kStockServer = 10211, kIndicatorGapMs = 1000 };
  enum View { kViewT = 0, kViewTrend = 1 };

  CKR_MarketQuoteDlg(CWnd* pParent = nullptr);
  ~CKR_MarketQuoteDlg() override;

  // ---- market data
  void GetOptionInfo();
  int GetMarketAccountInfo();
  int GetOptionSecurityCode();
  int GetOptionBasicListInfo();
  int GetStockSecurityCode();
  void FilterData();
  void WipeOffRepeat(CStringArray& items);
  void WipeOffRepeatAndSort(std::vector<KR_struExercisePrice>& list);
  int OptionExchangeToStockExchange(int& exchange);
  int SendMarketRequest(int handle, HWND notify, int kind, int* counts, int nCounts, int* sizes, int nSizes,
                        int groups, char* rows1, char* rows2, char* rows3, char* rows4, char* rows5, int flagByte,
                        int* ignored, int answerMessage);
  void SetOptionColor(CKRDCM_struStockMarketData* records, int count);
  void FormShowData();
  void CalTime();
  // ---- columns
  void InitGridCtrlHead();
  void FillListHeadInfo(char* records, int count);
  void ReadShowSetDataFromFile();
  // ---- window
  void InitUIData();
  void AutoSize();

  // ---- what tests read
  const std::vector<KR_TBoardRow>& Rows() const { return m_rows; }
  const std::vector<KR_struExercisePrice>& Strikes() const { return m_strikes; }
  // The newest step stamp of the price rows the last rebuild used (the int at byte 280, written by the
  // test peer in its measuring mode).
  int NewestStamp() const { return m_nNewestStamp; }
  int RebuildCount() const { return m_nRebuilds; }
  // Market notices (1925) taken so far: 1101, 1104, 1105 and any other kind (0).
  int NoticeCount(int kind) const {
    return kind == 1101 ? m_nNotices[0] : kind == 1104 ? m_nNotices[1] : kind == 1105 ? m_nNotices[2] : m_nNotices[3];
  }
  CString Underlying() const { return m_strUnderlying.c_str(); }
  CString Month() const { return m_strMonth.c_str(); }
  int CurrentView() const { return m_nView; }
  bool IsUnified() const { return m_bUnified; }
  bool IsPinned() const { return m_bPinned; }
  CKR_Com_TWnd& Grid() { return m_grid; }
  CKR_MarketTrendWnd& Trend() { return *m_trend; }
  const std::vector<KRGRIDCTRL_HEAD>& CallHeads() const { return m_callHeads; }
  const std::vector<KRGRIDCTRL_HEAD>& PutHeads() const { return m_putHeads; }
  COLORREF ValueColour() const { return m_crValue; }
  const CString& StateFile() const { return m_strStateFile; }
  const CString& ColumnFile() const { return m_strColumnFile; }
  const CString& TradeCode() const { return m_strTradeCode; }
  const CString& TradeName() const { return m_strName; }
  // The trend-window instance counter of the library (starts at 1).
  static int& InstanceCounter();

  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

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
  afx_msg void OnBnClickedButtonTop();
  afx_msg void OnBnClickedButtonMin();
  afx_msg void OnBnClickedButtonClose();
  afx_msg void OnBnClickedSwitchTradewnd();
  afx_msg void OnBnClickedSwitchTrendwnd();
  afx_msg LRESULT OnWndInit(WPARAM, LPARAM) { return 1; }
  afx_msg LRESULT OnMsgMarketReflesh(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgMarketCentre(WPARAM head, LPARAM);
  afx_msg LRESULT OnGridCtrlLButtonDown(WPARAM row, LPARAM half);
  afx_msg LRESULT OnGridCtrlDBButtonDown(WPARAM row, LPARAM half);
  afx_msg LRESULT OnGridCtrlLButtonUp(WPARAM row, LPARAM half);
  afx_msg LRESULT OnGridCtrlLButtonUpPt(WPARAM, LPARAM point);
  afx_msg LRESULT OnMsgMenuRefesh(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgMenuCopy(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgMenuShowSet(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  void FreeTables();
  const std::vector<const KRMD_struOptionBasicInfo*>* RecordsOf(const std::string& name) const;
  // Steps 5 to 7 of a selection: strikes, request rows and the requests of the current underlying and month.
  void SelectMonth();
  // Fills the month list of the underlying shown: false when it has no records or months (logged for fn).
  bool FillMonths(const char* fn);
  // Takes the month list's choice as the month shown and shows it: false when there is none (logged for fn).
  bool TakeMonth(const char* fn);
  // The underlying's request row for a record (rebuilt) and its 1101 request.
  void RequestUnderlying(const KRMD_struOptionBasicInfo& r, int optionExchange);
  void SendUnderlyingRequest();
  void RequestOptions(const std::vector<CKRDCM_struOptionMarketCode>& found);
  bool ReadClickedRow(int row, bool call);
  void SwitchView(int view);
  CString ComboText(UINT id);
  bool SelectPrefix(CComboBox& cb, const std::string& prefix);
  bool SelectExact(CComboBox& cb, const std::string& text);
  void ShowAnswerError(const char* text);

  // Market tables and answers (new[] arrays of the market data layer).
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

  krtboard::UnderlyingIndex m_index;
  CKRDCM_struStockMarketCode* m_pUnderReq = nullptr;
  int m_nUnderReq = 0;
  std::vector<CKRDCM_struOptionMarketCode> m_reqList;
  int m_nReqCount = 0;
  std::vector<KR_struExercisePrice> m_strikes;
  std::string m_strUnderlying, m_strMonth;
  int m_nExpiry = -1;
  std::vector<KR_TBoardRow> m_rows;
  std::vector<KRGRIDCTRL_HEAD> m_callHeads, m_putHeads, m_saved;
  KRGRIDCTRL_HEAD m_middle;
  std::vector<KR_MarketQuoteSaveData> m_state;
  bool m_bFiltered = false, m_bUnderRequested = false, m_bNewFilter = false;
  uint32_t m_nLastUnderPrice = 0;
  COLORREF m_crValue = RGB(255, 255, 255);
  CString m_strStateFile, m_strColumnFile;
  int m_nNewestStamp = 0, m_nRebuilds = 0;
  int m_nNotices[4] = {0, 0, 0, 0};
  bool m_bErrorShown = false;

  // Window side.
  bool m_bUnified = false;
  bool m_bPinned = false;
  CString m_strTradeCode, m_strName;
  CPoint m_ptRelease;
  int m_nView = kViewT;
  CBrush m_brBack;
  CKR_Com_TWnd m_grid;
  std::unique_ptr<CKR_MarketTrendWnd> m_trend;
  PngButton m_btnView[2];     // 7093 T view, 7094 trend view
  PngButton m_btnCaption[3];  // pin, minimise, close
  CComboBox m_cbUnderlying, m_cbMonth;
};

// The edition the unify hub embeds in another window: a child without caption buttons that ignores
// non-client presses.
class CHAINBOARD_API CKR_UnityMarketQuote : public CKR_MarketQuoteDlg {
  DECLARE_DYNCREATE(CKR_UnityMarketQuote)
 protected:
  void DoDataExchange(CDataExchange* pDX) override { CKR_MarketQuoteDlg::DoDataExchange(pDX); }
  void PreSubclassWindow() override;
};
