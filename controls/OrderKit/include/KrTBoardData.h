// The option T-boards' data side, one copy for every board window (OrderDesk's board docked in the trade
// window, ChainBoard's pop-up board): the market tables loaded through QuoteStore, the underlying index,
// the two drop-downs' lists and choice, the month's strike list and requests, the answers read back, the
// 657-byte rows handed to the T-grid, the underlying's band and days left, the column heads (defaults, a
// saved set, the chooser) and the two saved files. A board derives from its dialog base first and from this
// class second, hands it itself and its settings, lists KR_TBOARD_MESSAGES() in its message map and keeps
// only its window: template, layout, views, clicks, keys and painting. Where the boards differ, the settings
// say how, or a board overrides ShowAnswerError or RowsFormed. Window thread only.
#pragma once

#include <string>
#include <vector>

#include "GridBox.h"
#include "KrAfx.h"
#include "KrOrderKit.h"
#include "KrQuoteBoardRows.h"
#include "KrQuoteRows.h"
#include "KrTBoardPlan.h"
#include "KrWindowKeys.h"

// To a trend window: show the trend page (733), the trade code and name (713), the window that opened it (725).
#define WM_KR_TRENDSHOWPAGE (WM_USER + 733)
#ifndef WM_KR_SHOWTRADECODE
#define WM_KR_SHOWTRADECODE (WM_USER + 713)
#endif
#define WM_KR_TRENDOPENER (WM_USER + 725)

// What one board does its own way.
struct KR_TBoardSettings {
  UINT idDays, idLast, idPct, idChange, idVolume;  // the band's statics
  COLORREF valueColour;      // the band values' colour before the first figures
  bool keepShown;            // renewed tables keep the underlying and month shown where the new lists hold them
  int strikeLogModule;       // the log module of an empty strike list, and its text
  const char* strikeLogText;
  const char* refreshEmptyText;  // the refresh command's log text for an empty drop-down
  unsigned indicatorGapMs;   // the notice gap asked for the indicators (0: the layer's own)
  COLORREF chooserBack;      // the column chooser's background
  const char* columnFolder;  // the column file: <data>\<columnFolder>\<columnFile>
  const char* columnFile;
};

// Settings with a board class's band ids (its IDC_DAYS, IDC_LAST, IDC_PCT, IDC_CHANGE and IDC_VOLUME), the
// rest zero.
template <class Board>
KR_TBoardSettings KrTBoardSettingsOf() {
  KR_TBoardSettings s = {};
  s.idDays = Board::IDC_DAYS;
  s.idLast = Board::IDC_LAST;
  s.idPct = Board::IDC_PCT;
  s.idChange = Board::IDC_CHANGE;
  s.idVolume = Board::IDC_VOLUME;
  return s;
}

// The message-map entries every board routes: its frame's messages to the board's own handlers, the
// drop-downs, the market layer's notices and the grid's menu commands to this class (a board may hide a
// handler with its own, which then calls this class's).
#define KR_TBOARD_MESSAGES()                                    \
  ON_WM_PAINT()                                                 \
  ON_WM_CTLCOLOR()                                              \
  ON_WM_ERASEBKGND()                                            \
  ON_WM_HELPINFO()                                              \
  ON_WM_WINDOWPOSCHANGED()                                      \
  ON_WM_NCHITTEST()                                             \
  ON_WM_NCLBUTTONDOWN()                                         \
  ON_WM_NCLBUTTONDBLCLK()                                       \
  ON_WM_TIMER()                                                 \
  ON_WM_DESTROY()                                               \
  ON_CBN_SELCHANGE(ThisClass::IDC_UNDERLYING, OnObjectSecChange) \
  ON_CBN_SELCHANGE(ThisClass::IDC_MONTH, OnDateChange)          \
  ON_MESSAGE(WM_KR_WNDINIT, OnWndInit)                          \
  ON_MESSAGE(WM_KR_MARKETUPDATED, OnMsgMarketReflesh)           \
  ON_MESSAGE(WM_KR_MARKETANSWER, OnMsgMarketCentre)             \
  ON_MESSAGE(WM_KR_TGRID_CLICK, OnGridCtrlLButtonDown)          \
  ON_MESSAGE(WM_KR_TGRID_DBLCLK, OnGridCtrlDBButtonDown)        \
  ON_MESSAGE(WM_KR_TGRID_BUTTONUP, OnGridCtrlLButtonUp)         \
  ON_MESSAGE(WM_KR_TGRID_UPPOINT, OnGridCtrlLButtonUpPt)        \
  ON_MESSAGE(WM_KR_TGRID_COPY, OnMsgMenuCopy)                   \
  ON_MESSAGE(WM_KR_TGRID_REFRESH, OnMsgMenuRefesh)              \
  ON_MESSAGE(WM_KR_TGRID_COLUMNS, OnMsgMenuShowSet)

// The board's own handlers that KR_TBOARD_MESSAGES routes to it, declared in its class.
#define KR_TBOARD_WINDOW_HANDLERS()                                 \
  afx_msg void OnPaint();                                           \
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor); \
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }                  \
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }               \
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);                   \
  afx_msg LRESULT OnNcHitTest(CPoint point);                        \
  afx_msg void OnNcLButtonDown(UINT hit, CPoint point);             \
  afx_msg void OnNcLButtonDblClk(UINT hit, CPoint point);           \
  afx_msg void OnTimer(UINT_PTR id);                                \
  afx_msg void OnDestroy();                                         \
  afx_msg LRESULT OnGridCtrlLButtonDown(WPARAM row, LPARAM half);   \
  afx_msg LRESULT OnGridCtrlDBButtonDown(WPARAM row, LPARAM half);  \
  afx_msg LRESULT OnGridCtrlLButtonUp(WPARAM row, LPARAM half);     \
  afx_msg LRESULT OnGridCtrlLButtonUpPt(WPARAM, LPARAM point);

class ORDERKIT_API CKR_TBoardData {
 public:
  enum { kDataModule = 40002, kOptionServer = 10213, kStockServer = 10211 };

  // board: the board window (it receives the answers, owns the drop-downs and the band); it is only kept here.
  CKR_TBoardData(CWnd* board, const KR_TBoardSettings& settings);
  virtual ~CKR_TBoardData();
  CKR_TBoardData(const CKR_TBoardData&) = delete;
  CKR_TBoardData& operator=(const CKR_TBoardData&) = delete;

  // ---- market tables: 1 when loaded, 0 (table empty) when not
  // Market handles, then the code list, the basic list (each only after the one before), then the underlying
  // code list and the filtering; sets the filtered flag.
  void GetOptionInfo();
  int GetMarketAccountInfo();
  int GetOptionSecurityCode();
  int GetOptionBasicListInfo();
  int GetStockSecurityCode();
  // Refills both drop-downs and chooses (saved selection, "50ETF", the first entry; with keepShown what was
  // shown first), then builds the month.
  void FilterData();
  void WipeOffRepeat(CStringArray& items);
  // Makes the strike list from fresh entries (unique by text and letter, ascending); an empty list is logged
  // and the strike list stays.
  void WipeOffRepeatAndSort(std::vector<KR_struExercisePrice>& list);
  // Option market id to stock market id (6 to 1, 7 to 0): 0; any other is logged, set to -1 and gives -1.
  int OptionExchangeToStockExchange(int& exchange);
  // Builds the request head (kind, the first nCounts counts and nSizes sizes, groups, the flag byte, the
  // answer message and window, the local date and time) and sends it with up to five row blocks: the layer's
  // result, -1 without sending for a handle of -1. Failures are logged by kind.
  int SendMarketRequest(int handle, HWND notify, int kind, int* counts, int nCounts, int* sizes, int nSizes,
                        int groups, char* rows1, char* rows2, char* rows3, char* rows4, char* rows5, int flagByte,
                        int* ignored, int answerMessage);
  // The band from the first underlying record; rows formed again when its last price moved.
  void SetOptionColor(const CKRDCM_struStockMarketData* records, int count);
  // Reads the indicators, forms every row and hands them to the grid (the scroll bars reset after a new
  // month or new columns).
  void FormShowData();
  void CalTime();
  void InitGridCtrlHead();
  // A saved column set (KRGRIDCTRL_HEAD records) as both halves; nothing for none.
  void FillListHeadInfo(char* records, int count);
  void ReadShowSetDataFromFile();

  // ---- what the board's window and tests read
  const std::vector<KR_TBoardRow>& Rows() const { return m_rows; }
  const std::vector<KR_struExercisePrice>& Strikes() const { return m_strikes; }
  // The option price rows of the last read (1104), as the layer handed them over.
  const KRMD_struOptionSnapshot* Snapshots(int& count) const {
    count = m_pSnaps ? m_nSnaps : 0;
    return reinterpret_cast<const KRMD_struOptionSnapshot*>(m_pSnaps);
  }
  CString Underlying() const { return m_strUnderlying.c_str(); }
  CString Month() const { return m_strMonth.c_str(); }
  CKR_Com_TWnd& Grid() { return m_grid; }
  const std::vector<KRGRIDCTRL_HEAD>& CallHeads() const { return m_callHeads; }
  const std::vector<KRGRIDCTRL_HEAD>& PutHeads() const { return m_putHeads; }
  const CString& StateFile() const { return m_strStateFile; }
  const CString& ColumnFile() const { return m_strColumnFile; }
  const CString& TradeCode() const { return m_strTradeCode; }
  const CString& TradeName() const { return m_strName; }

 protected:
  // ---- handlers (KR_TBOARD_MESSAGES)
  afx_msg void OnObjectSecChange();
  afx_msg void OnDateChange();
  afx_msg LRESULT OnWndInit(WPARAM, LPARAM) { return 1; }
  afx_msg LRESULT OnMsgMarketReflesh(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgMarketCentre(WPARAM head, LPARAM);
  afx_msg LRESULT OnMsgMenuRefesh(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgMenuCopy(WPARAM, LPARAM);
  afx_msg LRESULT OnMsgMenuShowSet(WPARAM, LPARAM);

  // The timer's work while the board is visible: loads what is missing, filters once, sends the underlying's
  // request until it went out; and finds the market servers again, as after a reset, once those held have ended
  // (a switch of site or a new login). The timer keeps running.
  void TimerStep(UINT_PTR timer);
  // On destroy: saves the selection shown, kills the timer, gives up the indicators' notice gap.
  void StopData(UINT_PTR timer);
  // An answer's error text (the answer head's result was not 0): a message box.
  virtual void ShowAnswerError(const char* text);
  // After every forming of the rows, with how many price rows it used.
  virtual void RowsFormed(int snapshots) { (void)snapshots; }

  // The current underlying's records, in list order; null for a name the index lacks.
  const std::vector<const KRMD_struOptionBasicInfo*>* RecordsOf(const std::string& name) const;
  // Fills the month list of the underlying shown: false when the index lacks it or it has no months (logged
  // for fn).
  bool FillMonths(const char* fn);
  // Takes the month list's choice as the month shown and builds it: false when there is none (logged for fn).
  bool TakeMonth(const char* fn);
  // Strikes, requests and days left of the current underlying and month.
  void RebuildMonth();
  // The 1101 request of an option's underlying (its row rebuilt); nothing for an unmapped market.
  void RequestUnderlying(const KRMD_struOptionBasicInfo& r, int optionMarket);
  void SendUnderlyingRequest();
  // Copies the month's code records into the request list and sends 1104 and 1105; nothing for none.
  void RequestOptions(const std::vector<CKRDCM_struOptionMarketCode>& found);
  // The clicked half of a grid row into the trade code and name; false (logged) for a row the grid lacks.
  bool ReadClickedRow(int row, bool call);
  // Opens the next free trend window (group, key) from counter on for the contract of a grid row, and shows
  // that contract there: 1 when shown.
  LRESULT OpenTrendWindow(int& counter, int group, int wndId, int row, bool call);
  // The two drop-downs (22000 underlying, 22001 month) bound from the board's DoDataExchange.
  void BindDropDowns(CDataExchange* pDX);
  CString ComboText(CComboBox& cb);
  bool SelectPrefix(CComboBox& cb, const std::string& prefix);
  void FreeTables();

  CWnd* const m_pBoard;
  const KR_TBoardSettings m_settings;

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
  CKRDCM_struStockMarketCode m_underReq;
  int m_nUnderReq = 1;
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
  COLORREF m_crValue;
  CString m_strStateFile, m_strColumnFile;
  CString m_strTradeCode, m_strName;
  CPoint m_ptRelease;

  CKR_Com_TWnd m_grid;
  CComboBox m_cbUnderlying, m_cbMonth;
};
