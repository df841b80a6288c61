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
#include "KrTBoardData.h"

#ifdef CHAINBOARD_BUILD
#define CHAINBOARD_API KR_DLL_EXPORT
#else
#define CHAINBOARD_API KR_DLL_IMPORT
#endif

class CKR_MarketTrendWnd;  // TrendScope's chart (KrMarketTrendWnd.h)

// The data side (tables, drop-downs, requests, rows, band, columns, files) is OrderKit's CKR_TBoardData; this
// class adds the board's own window, its saved-selection file and its measuring counters.
class CHAINBOARD_API CKR_MarketQuoteDlg : public CKR_DialogExt, public CKR_TBoardData {
  DECLARE_DYNCREATE(CKR_MarketQuoteDlg)
 public:
  enum { IDD = 7095 };
  enum {
    IDC_UNDERLYING = 22000, IDC_MONTH = 22001, IDC_DAYS = 22005, IDC_LAST = 22021, IDC_PCT = 22016,
    IDC_CHANGE = 22018, IDC_VOLUME = 22020, IDC_PIN = 22022, IDC_MIN = 22023, IDC_CLOSE = 22024,
    IDC_VIEW_T = 7093, IDC_VIEW_TREND = 7094, IDC_GRID = 111000, IDC_TREND = 50005
  };
  enum { kTimer = 2001, kTimerMs = 500, kModule = 40002, kStrikeModule = 30001 };
  enum { kIndicatorGapMs = 1000 };
  enum View { kViewT = 0, kViewTrend = 1 };

  CKR_MarketQuoteDlg(CWnd* pParent = nullptr);
  ~CKR_MarketQuoteDlg() override;

  void InitUIData();
  void AutoSize();

  // ---- what tests read
  // The newest step stamp of the price rows the last rebuild used (the int at byte 280, written by the
  // test peer in its measuring mode).
  int NewestStamp() const { return m_nNewestStamp; }
  int RebuildCount() const { return m_nRebuilds; }
  // Market notices (1925) taken so far: 1101, 1104, 1105 and any other kind (0).
  int NoticeCount(int kind) const {
    return kind == 1101 ? m_nNotices[0] : kind == 1104 ? m_nNotices[1] : kind == 1105 ? m_nNotices[2] : m_nNotices[3];
  }
  int CurrentView() const { return m_nView; }
  bool IsUnified() const { return m_bUnified; }
  bool IsPinned() const { return m_bPinned; }
  CKR_MarketTrendWnd& Trend() { return *m_trend; }
  COLORREF ValueColour() const { return m_crValue; }
  // The trend-window instance counter of the library (starts at 1).
  static int& InstanceCounter();

  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  KR_TBOARD_WINDOW_HANDLERS()
  afx_msg void OnBnClickedButtonTop();
  afx_msg void OnBnClickedButtonMin();
  afx_msg void OnBnClickedButtonClose();
  afx_msg void OnBnClickedSwitchTradewnd();
  afx_msg void OnBnClickedSwitchTrendwnd();
  // Counts the notice, then CKR_TBoardData's.
  afx_msg LRESULT OnMsgMarketCentre(WPARAM head, LPARAM);
  DECLARE_MESSAGE_MAP()

  // One box at a time: answers keep coming while it is open (the others are logged).
  void ShowAnswerError(const char* text) override;
  void RowsFormed(int snapshots) override;
  void SwitchView(int view);

  int m_nNewestStamp = 0, m_nRebuilds = 0;
  int m_nNotices[4] = {0, 0, 0, 0};
  bool m_bErrorShown = false;

  // Window side.
  bool m_bUnified = false;
  bool m_bPinned = false;
  int m_nView = kViewT;
  CBrush m_brBack;
  std::unique_ptr<CKR_MarketTrendWnd> m_trend;
  PngButton m_btnView[2];     // 7093 T view, 7094 trend view
  PngButton m_btnCaption[3];  // pin, minimise, close
};

// The edition the unify hub embeds in another window: a child without caption buttons that ignores
// non-client presses.
class CHAINBOARD_API CKR_UnityMarketQuote : public CKR_MarketQuoteDlg {
  DECLARE_DYNCREATE(CKR_UnityMarketQuote)
 protected:
  void DoDataExchange(CDataExchange* pDX) override { CKR_MarketQuoteDlg::DoDataExchange(pDX); }
  void PreSubclassWindow() override;
};
