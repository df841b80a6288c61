// The quote board's window side: controls, layout, views, clicks, drags, keys, caption buttons and
// painting. See KrChainBoard.h.
#include <cstring>
#include <set>

#include "KrChainBoard.h"
#include "KrMarketTrendWnd.h"
#include "KrPostedHeads.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "KrErrorLog.h"
#include "LogSink.h"

// Builds the board's child windows, lays them out and routes mouse, key and paint messages. The
// grid and the trend chart share the area below a 25-pixel band, and m_nView says which one is
// visible: SwitchView writes it and AutoSize reads it at every re-layout. A grid click passes its
// row and half to ReadClickedRow, after which the trade code and name members are posted to the
// chart's window. OnInitDialog has to create both windows before layout or view switching can act
// on them.
#define CBW_LOG(fn, fmt, ...) \
  KR_ADD_ERROR_LOGF(kModule, 6, "CKR_MarketQuoteDlg::" fn, __LINE__, fmt, ##__VA_ARGS__)

namespace {
const COLORREF kBack = RGB(190, 190, 190);
// The band's combo boxes, value statics and labels (hidden with the grid).
const int kBand[] = {22000, 22001, 22005, 22021, 22016, 22018, 22020, 22011, 22014, 22015, 22017, 22019};
const int kTrendGroup = 30000, kTrendWnd = 30003;
}  // namespace

BEGIN_MESSAGE_MAP(CKR_MarketQuoteDlg, CKR_DialogExt)
KR_TBOARD_MESSAGES()
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_PIN, OnBnClickedButtonTop)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_MIN, OnBnClickedButtonMin)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_CLOSE, OnBnClickedButtonClose)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_VIEW_T, OnBnClickedSwitchTradewnd)
ON_BN_CLICKED(CKR_MarketQuoteDlg::IDC_VIEW_TREND, OnBnClickedSwitchTrendwnd)
END_MESSAGE_MAP()

void CKR_UnityMarketQuote::PreSubclassWindow() {
  // Set before the base call and ahead of OnInitDialog, which hides the caption buttons by this
  // flag.
  m_bUnified = true;
  // WS_POPUP and WS_CHILD exclude each other, so the popup bit is cleared as the child bit is set.
  LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
  ::SetWindowLongA(m_hWnd, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD | WS_VISIBLE);
  CKR_MarketQuoteDlg::PreSubclassWindow();
}

BOOL CKR_MarketQuoteDlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  ModifyStyle(WS_CAPTION, WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  for (PngButton& b : m_btnView) {
    b.m_bFill = TRUE;
    b.m_nTextForm = KR_PNGTEXT_SONG13;
  }
  for (PngButton& b : m_btnCaption) {
    b.m_bFill = TRUE;
    b.m_nTextForm = KR_PNGTEXT_SONG13;
    if (m_bUnified) b.ShowWindow(SW_HIDE);
  }
  CRect rc;
  GetClientRect(&rc);
  if (!m_grid.Create(nullptr, "", WS_CHILD | WS_VISIBLE, rc, this, IDC_GRID)) return FALSE;
  m_grid.SetFocus();
  // The chart starts hidden because m_nView starts as kViewT.
  if (!m_trend->m_hWnd) {
    if (!m_trend->Create(nullptr, "走势图", WS_CHILD | WS_VISIBLE, rc, this, IDC_TREND)) return FALSE;
    m_trend->ShowWindow(SW_HIDE);
  }
  // The column set is read before the heading is built from it.
  ReadShowSetDataFromFile();
  InitGridCtrlHead();
  SetDlgItemText(IDC_DAYS, "0 天");
  // Fills m_state from the saved file, so it runs before GetOptionInfo starts the data side.
  InitUIData();
  m_brBack.CreateSolidBrush(kBack);
  GetOptionInfo();
  SetTimer(kTimer, kTimerMs, nullptr);

  m_btnCaption[1].LoadImageFile(L".\\config\\icon\\CaptionMin.png");
  m_btnCaption[2].LoadImageFile(L".\\config\\icon\\CaptionClose.png");
  m_btnCaption[0].LoadImageFile(L".\\config\\icon\\CaptionTop.png");
  m_btnView[1].LoadImageFile(L"config\\icon\\Switch_Trent.png");
  m_btnView[0].LoadImageFile(L"config\\icon\\Switch_T.png");
  m_btnView[0].m_bSelected = TRUE;
  m_bPinned = false;
  // Earlier position changes left AutoSize at its guard while the grid or chart had no window;
  // this call does the first full layout.
  AutoSize();
  return TRUE;
}

void CKR_MarketQuoteDlg::AutoSize() {
  if (!m_grid.m_hWnd || !m_trend->m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  // The view shown keeps its place across a re-layout; the other stays hidden.
  m_grid.SetWindowPos(&CWnd::wndTop, rc.left + 2, rc.top + 25, rc.right - 3, rc.bottom - 25,
                      SWP_FRAMECHANGED | (m_nView == kViewT ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  // The last two sizes are width and height: a 1220 x 460 client area gives the chart 1220 x 435
  // at (0, 25). MoveWindow leaves visibility alone, so the state set by SwitchView stands.
  m_trend->MoveWindow(rc.left, rc.top + 25, rc.right, rc.bottom - 25, TRUE);
  if (m_bUnified || !m_btnCaption[0].m_hWnd) return;
  const int top = rc.top + 5;
  // Offsets count from the right edge: at width 1220 close spans 1194 to 1213, minimise 1169 to
  // 1188 and pin 1143 to 1162.
  m_btnCaption[2].SetWindowPos(nullptr, rc.right - 26, top, 19, 15, SWP_NOZORDER | SWP_NOACTIVATE);
  m_btnCaption[1].SetWindowPos(nullptr, rc.right - 51, top, 19, 15, SWP_NOZORDER | SWP_NOACTIVATE);
  m_btnCaption[0].SetWindowPos(nullptr, rc.right - 77, top, 19, 15, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKR_MarketQuoteDlg::OnWindowPosChanged(WINDOWPOS* wp) {
  CKR_DialogExt::OnWindowPosChanged(wp);
  AutoSize();
}

// ---- views ----------------------------------------------------------------------------------------------

void CKR_MarketQuoteDlg::SwitchView(int view) {
  m_btnView[0].m_bSelected = view == kViewT;
  m_btnView[1].m_bSelected = view == kViewTrend;
  for (PngButton& b : m_btnView)
    if (b.m_hWnd) b.Invalidate();
  // Stored ahead of the window check, so a later AutoSize still applies the chosen view.
  m_nView = view;
  if (!m_grid.m_hWnd || !m_trend->m_hWnd) return;
  m_trend->ShowWindow(view == kViewTrend ? SW_SHOW : SW_HIDE);
  m_grid.ShowWindow(view == kViewT ? SW_SHOW : SW_HIDE);
  for (int id : kBand)
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(view == kViewT ? SW_SHOW : SW_HIDE);
}

void CKR_MarketQuoteDlg::OnBnClickedSwitchTradewnd() { SwitchView(kViewT); }
void CKR_MarketQuoteDlg::OnBnClickedSwitchTrendwnd() { SwitchView(kViewTrend); }

// ---- caption buttons and the frame ----------------------------------------------------------------------

void CKR_MarketQuoteDlg::OnBnClickedButtonTop() {
  if (m_bPinned) {
    m_btnCaption[0].LoadImageFile(L".\\config\\icon\\CaptionTop.png");
    m_bPinned = false;
  } else {
    m_btnCaption[0].LoadImageFile(L".\\config\\icon\\CaptionNoTop.png");
    m_bPinned = true;
  }
  m_btnCaption[0].Invalidate();
  ClickHelp();
}

void CKR_MarketQuoteDlg::OnBnClickedButtonMin() { ClickMin(); }
void CKR_MarketQuoteDlg::OnBnClickedButtonClose() { ClickExit(); }

// Every point of the dialog's own surface counts as caption, so the board can be dragged without a
// title bar. Presses there therefore arrive as non-client messages, which the two handlers below
// filter for the embedded edition.
LRESULT CKR_MarketQuoteDlg::OnNcHitTest(CPoint) { return HTCAPTION; }

void CKR_MarketQuoteDlg::OnNcLButtonDown(UINT hit, CPoint point) {
  if (!m_bUnified) CKR_DialogExt::OnNcLButtonDown(hit, point);
}

void CKR_MarketQuoteDlg::OnNcLButtonDblClk(UINT hit, CPoint point) {
  // Default() hands the message straight to the window procedure, passing over CKR_DialogExt's
  // handler.
  if (!m_bUnified) Default();
  (void)hit;
  (void)point;
}

// ---- rows clicked ---------------------------------------------------------------------------------------

LRESULT CKR_MarketQuoteDlg::OnGridCtrlLButtonDown(WPARAM row, LPARAM half) {
  if (!ReadClickedRow(int(row), half != 0)) return 0;
  if (m_trend->m_hWnd && !m_strTradeCode.IsEmpty() && !m_strName.IsEmpty())
    KR_PostTexts(m_trend->m_hWnd, WM_KR_SHOWTRADECODE, m_strTradeCode, m_strName);
  else
    CBW_LOG("OnGridCtrlLButtonDown", "发送给下单窗口消息失败!交易代码[%s]", (LPCSTR)m_strTradeCode);
  return 0;
}

LRESULT CKR_MarketQuoteDlg::OnGridCtrlDBButtonDown(WPARAM row, LPARAM half) {
  // The view switches before the row is read, so the chart appears even when the row yields no
  // contract.
  OnBnClickedSwitchTrendwnd();
  if (ReadClickedRow(int(row), half != 0) && m_trend->m_hWnd && !m_strTradeCode.IsEmpty() && !m_strName.IsEmpty()) {
    KR_PostTexts(m_trend->m_hWnd, WM_KR_SHOWTRADECODE, m_strTradeCode, m_strName);
    return 1;
  }
  CBW_LOG("OnGridCtrlDBButtonDown", "发送走势图消息失败!交易代码[%s]-合约名称[%s]", (LPCSTR)m_strTradeCode,
          (LPCSTR)m_strName);
  return 0;
}

LRESULT CKR_MarketQuoteDlg::OnGridCtrlLButtonUpPt(WPARAM, LPARAM point) {
  // Kept for OnGridCtrlLButtonUp, whose own message carries only row and half; this one must come
  // first.
  if (point) m_ptRelease = *reinterpret_cast<const POINT*>(point);
  return 1;
}

LRESULT CKR_MarketQuoteDlg::OnGridCtrlLButtonUp(WPARAM row, LPARAM half) {
  CPoint pt = m_ptRelease;
  ClientToScreen(&pt);
  CRect rc;
  GetClientRect(&rc);
  ClientToScreen(&rc);
  // Both sides are in screen coordinates. With a 1220 x 460 client area, a release at client point
  // (600, 200) ends here, while (1300, 200) goes on to open a window.
  if (rc.PtInRect(pt)) return 0;
  // (0, 0) lies inside the client area, so an old release point cannot open a second window.
  m_ptRelease = CPoint(0, 0);
  return OpenTrendWindow(InstanceCounter(), kTrendGroup, kTrendWnd, int(row), half != 0);
}

// ---- keys and painting ----------------------------------------------------------------------------------

BOOL CKR_MarketQuoteDlg::PreTranslateMessage(MSG* pMsg) {
  // Both kinds of press are tested because OnNcHitTest turns presses on the bare dialog into
  // non-client ones.
  if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_NCLBUTTONDOWN) {
    if (m_trend->m_hWnd) m_trend->HideDropWnd();
  } else if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN)) {
    if (pMsg->wParam == VK_ESCAPE) OnBnClickedSwitchTradewnd();
    // With the key cleared, the base class's dialog handling no longer sees Escape or Return,
    // which would otherwise cancel or confirm the dialog.
    pMsg->wParam = 0;
    pMsg->lParam = 0;
  }
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

void CKR_MarketQuoteDlg::OnPaint() {
  CPaintDC paint(this);
  CRect rc;
  GetClientRect(&rc);
  CKR_MemDC dc(&paint);
  dc.SetBkMode(TRANSPARENT);
  // The height matches the 25-pixel offset in AutoSize; only this strip is filled, as the grid or
  // chart covers the rest.
  CRect band(rc.left, rc.top, rc.right, rc.top + 25);
  ::FillRect(dc.m_hDC, &band, static_cast<HBRUSH>(m_brBack.GetSafeHandle() ? m_brBack.GetSafeHandle()
                                                                              : ::GetStockObject(GRAY_BRUSH)));
}

HBRUSH CKR_MarketQuoteDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH br = CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
  // Until OnInitDialog has created the brush, controls keep the base class's colours.
  if (!pWnd || !m_brBack.GetSafeHandle()) return br;
  switch (pWnd->GetDlgCtrlID()) {
    case 22011: case 22014: case 22015: case 22017: case 22019: case IDC_DAYS: case 0: case -1:
      pDC->SetBkMode(TRANSPARENT);
      return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
    case IDC_PCT: case IDC_CHANGE: case IDC_VOLUME: case IDC_LAST:
      pDC->SetBkMode(TRANSPARENT);
      // Only the figures take m_crValue; the labels and the days text above keep the text colour
      // the base call left. The brush returned stays owned by m_brBack.
      pDC->SetTextColor(m_crValue);
      return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
  }
  return br;
}
