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
#include "KrTBoardData.h"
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

// A view button: the image button held down while its view is shown.
class CKR_ViewButton : public PngButton {
 public:
  BOOL m_bHeld = FALSE;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
};

// The data side (tables, drop-downs, requests, rows, band, columns, files) is OrderKit's CKR_TBoardData; this
// class adds the board's own window and the contract the trade frame hands it (SetActiveCode).
class CKR_MarketQuoteDlg : public CDialogEx, public CKR_TBoardData {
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

  // The owner's settings.
  void SetNotify(HWND wnd, UINT msg) { m_hNotify = wnd; m_nNotifyMsg = msg; }
  int m_nMainFrame = 0;  // 1: F12 goes to the program's main window

  // Shows an underlying (by code) and a month among the months listed.
  void SetActiveCode(const CString& underlyingCode, const CString& month);
  // The request of one row block: CKR_TBoardData's with one group, no flag byte and the market answer message.
  int SendMarketRequest(HWND notify, const int counts[5], const int sizes[5], int handle, int funNo, char* body);
  using CKR_TBoardData::SendMarketRequest;

  // ---- what tests and the frame read
  const CString& PairedCode() const { return m_strPairCode; }
  int CurrentView() const { return m_nView; }
  CKR_MarketTrendWnd& Trend() { return m_trend; }
  CKR_MultiTrendWnd& Compare() { return m_compare; }
  COLORREF UnderlyingColour() const { return m_crValue; }
  // The trend-window instance counter of the process (starts at 1).
  static int& InstanceCounter();

  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  KR_TBOARD_WINDOW_HANDLERS()
  afx_msg void OnBnClickedSwitchTradewnd();
  afx_msg void OnBnClickedSwitchTrendwnd();
  afx_msg void OnBnClickedSwitchCompare();
  afx_msg void OnPin();
  afx_msg void OnUnpin();
  afx_msg void OnMinimise();
  afx_msg void OnCloseButton();
  afx_msg LRESULT OnShowContract(WPARAM code, LPARAM name);
  afx_msg LRESULT OnEmbedded(WPARAM, LPARAM);
  afx_msg LRESULT OnLBinMsg(WPARAM code, LPARAM name);
  DECLARE_MESSAGE_MAP()

  int FindPairedOption(const CString& tradeCode);
  void SwitchView(int view);
  void AutoSize();
  // The least width that shows the head's buttons, boxes and figures whole, clear of the caption buttons at the
  // right; 0 before the head is made.
  int LeastWidth() const;
  void PostTrendCode(CWnd* wnd);
  void SetComparePair();
  void InitUIData();

  // Window side.
  HWND m_hNotify = nullptr;
  UINT m_nNotifyMsg = UINT(-1);
  CString m_strPairCode, m_strPairName;
  bool m_bHaveRelease = false;
  bool m_bEmbedded = false;
  int m_nView = kViewT;
  CBrush m_brBack;
  CKR_MarketTrendWnd m_trend;
  CKR_MultiTrendWnd m_compare;
  CKR_ViewButton m_btnView[3];
  PngButton m_btnCaption[4];  // pin, unpin, minimise, close
};
