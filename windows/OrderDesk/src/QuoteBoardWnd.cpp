// The quote board's window side: controls, views, clicks, keys and painting. See KrQuoteBoard.h.
#include <algorithm>
#include <cstring>
#include <set>

#include "KrDialogExt.h"
#include "KrPostedHeads.h"
#include "KrQuoteBoard.h"
#include "KrWindowHub.h"
#include "LogSink.h"
#include "KrErrorLog.h"

// Lays out and drives the board's three views, the grid, the trend chart and the comparison chart,
// which share one rectangle and show one at a time. SwitchView records the view in m_nView, and
// AutoSize shows the window with that index. A click in the grid or a message from another window
// sets m_strTradeCode and m_strName; FindPairedOption then looks for the opposite option, and the
// charts are told. Caption commands are posted to m_hNotify, which has to carry them out.
#define QBW_LOG(fn, fmt, ...) KR_ADD_ERROR_LOGF(kModule, 6, "CKR_MarketQuoteDlg::" fn, __LINE__, fmt, ##__VA_ARGS__)

namespace {
const COLORREF kBack = RGB(190, 190, 190);
// The header controls that belong to the grid view. SwitchView hides them with it and LeastWidth
// measures them, so a new header control has to be added here as well.
const int kHeader[] = {22000, 22001, 7026, 22005, 7004, 7005, 7006, 7007, 7008, 7009, 7011, 7012};
const int kTrendGroup = 30000, kTrendWnd = 30003;
}  // namespace

BOOL CKR_MarketQuoteDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // The system caption goes, because the board draws its own band and has its own caption buttons.
  ModifyStyle(WS_CAPTION, WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  CRect rc;
  GetClientRect(&rc);
  // All views are created over the whole client area; AutoSize gives them their real place at the
  // end.
  if (!m_grid.Create(nullptr, "", WS_CHILD | WS_VISIBLE, rc, this, IDC_GRID)) return FALSE;
  m_grid.SetFocus();
  if (!m_trend.Create(nullptr, "走势图", WS_CHILD | WS_VISIBLE, rc, this, IDC_TREND)) return FALSE;
  m_trend.ShowWindow(SW_HIDE);
  if (!m_compare.Create(nullptr, "对比走势", WS_CHILD | WS_VISIBLE, rc, this, IDC_COMPARE)) return FALSE;
  m_compare.ShowWindow(SW_HIDE);

  // The column settings are read before the grid's header is built from them, and the saved state
  // before GetOptionInfo asks for the tables.
  ReadShowSetDataFromFile();
  InitGridCtrlHead();
  SetDlgItemText(IDC_DAYS, "0 天");
  InitUIData();
  m_brBack.CreateSolidBrush(kBack);
  GetOptionInfo();
  SetTimer(kTimer, kTimerMs, nullptr);

  const wchar_t* views[] = {L"config\\icon\\Switch_T.png", L"config\\icon\\Switch_Trent.png",
                            L"config\\icon\\Trend_Compare.png"};
  for (int i = 0; i < 3; ++i) m_btnView[i].LoadImageFile(views[i]);
  const wchar_t* captions[] = {L"config\\icon\\CaptionTop.png", L"config\\icon\\CaptionNoTop.png",
                               L"config\\icon\\CaptionMin.png", L"config\\icon\\CaptionClose.png"};
  for (int i = 0; i < 4; ++i) m_btnCaption[i].LoadImageFile(captions[i]);
  m_btnView[0].m_bHeld = TRUE;
  // Pin and unpin share one spot, so exactly one of them may show.
  m_btnCaption[1].ShowWindow(SW_HIDE);
  m_btnCaption[0].ShowWindow(SW_SHOW);
  AutoSize();
  return TRUE;
}

void CKR_MarketQuoteDlg::AutoSize() {
  // A position change can arrive before the views have been created.
  if (!m_grid.m_hWnd || !m_trend.m_hWnd || !m_compare.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  // The top 25 pixels stay free for the band that OnPaint fills. A client area of 803 by 625 gives
  // views 800 wide and 600 high, starting at 2, 25.
  const int x = rc.left + 2, y = rc.top + 25, w = rc.right - 3, h = rc.bottom - 25;
  CWnd* views[] = {&m_grid, &m_trend, &m_compare};
  for (int i = 0; i < 3; ++i) {
    views[i]->SetWindowPos(nullptr, x, y, w, h,
                           SWP_NOZORDER | SWP_NOACTIVATE | (i == m_nView ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }
  if (!m_btnCaption[0].m_hWnd) return;
  // Repeated at each resize, so the buttons stay hidden in an embedded board.
  if (m_bEmbedded) {
    for (PngButton& b : m_btnCaption) b.ShowWindow(SW_HIDE);
    return;
  }
  const int top = rc.top + 5;
  // Counted from the right edge, close covers 26 to 7 pixels, minimise 51 to 32 and pin 77 to 58,
  // which leaves gaps of 6.
  m_btnCaption[3].SetWindowPos(nullptr, rc.right - 26, top, 19, 15, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  m_btnCaption[2].SetWindowPos(nullptr, rc.right - 51, top, 19, 15, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // No show flag here: it would bring up both buttons, while OnPin and OnUnpin decide which one is
  // seen.
  for (int i = 0; i < 2; ++i) m_btnCaption[i].SetWindowPos(nullptr, rc.right - 77, top, 19, 15, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The width at which the caption buttons do not cover the header. With the rightmost header
// control ending at 600 the result is 681, or 604 when embedded. Zero means that there was nothing
// to measure. Hidden controls count too, so the result does not depend on the view.
int CKR_MarketQuoteDlg::LeastWidth() const {
  if (!m_hWnd) return 0;
  int right = 0;
  for (int id : kHeader)
    if (CWnd* w = GetDlgItem(id)) {
      CRect r;
      w->GetWindowRect(&r);
      ScreenToClient(&r);
      right = std::max<int>(right, r.right);
    }
  // The caption buttons stand from 77 pixels in from the right edge; embedded, the board shows none.
  return right == 0 ? 0 : right + (m_bEmbedded ? 4 : 77 + 4);
}

void CKR_MarketQuoteDlg::OnWindowPosChanged(WINDOWPOS* wp) {
  CDialogEx::OnWindowPosChanged(wp);
  // AutoSize moves only child windows, so it does not set off this handler again.
  AutoSize();
}

void CKR_MarketQuoteDlg::SwitchView(int view) {
  for (int i = 0; i < 3; ++i) {
    m_btnView[i].m_bHeld = i == view;
    if (m_btnView[i].m_hWnd) m_btnView[i].Invalidate();
  }
  // Has to be set before AutoSize, which would otherwise show the previous view again.
  m_nView = view;
  if (m_grid.m_hWnd && m_trend.m_hWnd && m_compare.m_hWnd) {
    m_grid.ShowWindow(view == kViewT ? SW_SHOW : SW_HIDE);
    m_trend.ShowWindow(view == kViewTrend ? SW_SHOW : SW_HIDE);
    m_compare.ShowWindow(view == kViewCompare ? SW_SHOW : SW_HIDE);
    AutoSize();
  }
  for (int id : kHeader)
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(view == kViewT ? SW_SHOW : SW_HIDE);
}

void CKR_MarketQuoteDlg::OnBnClickedSwitchTradewnd() { SwitchView(kViewT); }
void CKR_MarketQuoteDlg::OnBnClickedSwitchTrendwnd() { SwitchView(kViewTrend); }
void CKR_MarketQuoteDlg::OnBnClickedSwitchCompare() { SwitchView(kViewCompare); }

void CKR_MarketQuoteDlg::OnPin() {
  // Pin and unpin post the same command 0, so the receiver is not told which of the two was
  // pressed.
  if (m_hNotify) ::PostMessageA(m_hNotify, WM_KR_CAPTIONCMD, 0, 0);
  m_btnCaption[1].ShowWindow(SW_SHOW);
  m_btnCaption[0].ShowWindow(SW_HIDE);
}
void CKR_MarketQuoteDlg::OnUnpin() {
  if (m_hNotify) ::PostMessageA(m_hNotify, WM_KR_CAPTIONCMD, 0, 0);
  m_btnCaption[1].ShowWindow(SW_HIDE);
  m_btnCaption[0].ShowWindow(SW_SHOW);
}
void CKR_MarketQuoteDlg::OnMinimise() {
  if (m_hNotify) ::PostMessageA(m_hNotify, WM_KR_CAPTIONCMD, 1, 0);
}
void CKR_MarketQuoteDlg::OnCloseButton() {
  // Posted, so this click handler has returned before the receiver acts on the close.
  if (m_hNotify) ::PostMessageA(m_hNotify, WM_KR_CAPTIONCMD, 2, 0);
}

LRESULT CKR_MarketQuoteDlg::OnEmbedded(WPARAM, LPARAM) {
  // Nothing in this class's window code sets it back; from here on dragging and double clicks on
  // the band are ignored as well.
  m_bEmbedded = true;
  for (PngButton& b : m_btnCaption)
    if (b.m_hWnd) b.ShowWindow(SW_HIDE);
  return 1;
}

// The board's bare surface counts as caption, so presses there arrive as non-client messages.
LRESULT CKR_MarketQuoteDlg::OnNcHitTest(CPoint) { return HTCAPTION; }

void CKR_MarketQuoteDlg::OnNcLButtonDown(UINT, CPoint point) {
  // The drag is handed to the notify window, so that the frame moves instead of the board inside
  // it. The base is not called, and an embedded board swallows the press.
  if (m_bEmbedded || !m_hNotify) return;
  ::PostMessageA(m_hNotify, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void CKR_MarketQuoteDlg::OnNcLButtonDblClk(UINT hit, CPoint point) {
  // The default for a double click on a caption is to maximise or restore, which an embedded board
  // must not do.
  if (!m_bEmbedded) CDialogEx::OnNcLButtonDblClk(hit, point);
}

// Finds the other half of a pair: same underlying, strike and expiry, but a put for a call or a
// call for a put. A call struck at 2.500 thus leads to the put at 2.500 of the same expiry. The
// first match in table order fills m_strPairCode and m_strPairName and returns 1; without loaded
// tables or a match the result is 0.
int CKR_MarketQuoteDlg::FindPairedOption(const CString& tradeCode) {
  if (!m_pBasics || m_nBasics <= 0 || !m_pOptionCodes || m_nOptionCodes <= 0 || tradeCode.IsEmpty()) return 0;
  const auto* basics = reinterpret_cast<const KRMD_struOptionBasicInfo*>(m_pBasics);
  const KRMD_struOptionBasicInfo* mine = nullptr;
  for (int i = 0; i < m_nBasics && !mine; ++i)
    if (krtboard::Field(basics[i].szTradeCode, 24) == (LPCSTR)tradeCode) mine = &basics[i];
  if (!mine) return 0;
  for (int i = 0; i < m_nBasics; ++i) {
    const KRMD_struOptionBasicInfo& o = basics[i];
    if (std::memcmp(&o.nExercisePrice, &mine->nExercisePrice, 4) == 0 && o.cCallOrPut != mine->cCallOrPut &&
        std::memcmp(o.szUnderlyingCode, mine->szUnderlyingCode, 8) == 0 &&
        std::memcmp(&o.nExpireDate, &mine->nExpireDate, 4) == 0) {
      m_strPairCode = krtboard::Field(o.szTradeCode, 24).c_str();
      m_strPairName = krtboard::Field(o.szContractName, 24).c_str();
      return 1;
    }
  }
  return 0;
}

void CKR_MarketQuoteDlg::PostTrendCode(CWnd* wnd) {
  KR_PostTexts(wnd->m_hWnd, WM_KR_SHOWTRADECODE, m_strTradeCode, m_strName);
}

// Slot 0 of the comparison is the contract and slot 1 its pair. If either code is missing, both
// slots stay as they were and the failure is logged.
void CKR_MarketQuoteDlg::SetComparePair() {
  if (m_compare.m_hWnd && !m_strTradeCode.IsEmpty() && !m_strPairCode.IsEmpty()) {
    m_compare.SetTrendPara(0, m_strTradeCode, m_strName);
    m_compare.SetTrendPara(1, m_strPairCode, m_strPairName);
  } else {
    QBW_LOG("SetComparePair", "发送给对比走势窗口消息失败!交易代码[%s]", (LPCSTR)m_strTradeCode);
  }
}

LRESULT CKR_MarketQuoteDlg::OnGridCtrlLButtonDown(WPARAM row, LPARAM half) {
  // Contract rows start at 1. The cast turns a row of -1, which is a huge number as WPARAM, back
  // into a negative one, so it is refused too.
  if (int(row) < 1) return 0;
  if (!ReadClickedRow(int(row), half != 0)) return 0;
  FindPairedOption(m_strTradeCode);
  // Each receiver is checked by itself, so a missing order window does not keep the charts from
  // following the click.
  if (m_hNotify && !m_strTradeCode.IsEmpty())
    KR_PostTexts(m_hNotify, m_nNotifyMsg, m_strTradeCode, nullptr);
  else
    QBW_LOG("OnGridCtrlLButtonDown", "发送给下单窗口消息失败!交易代码[%s]", (LPCSTR)m_strTradeCode);
  if (m_trend.m_hWnd && !m_strTradeCode.IsEmpty())
    PostTrendCode(&m_trend);
  else
    QBW_LOG("OnGridCtrlLButtonDown", "发送给行情走势窗口消息失败!交易代码[%s]", (LPCSTR)m_strTradeCode);
  // Not done through SetComparePair, which would log an error for a contract that merely has no
  // pair.
  if (m_compare.m_hWnd && !m_strTradeCode.IsEmpty() && !m_strPairCode.IsEmpty()) {
    m_compare.SetTrendPara(0, m_strTradeCode, m_strName);
    m_compare.SetTrendPara(1, m_strPairCode, m_strPairName);
  }
  return 0;
}

LRESULT CKR_MarketQuoteDlg::OnGridCtrlDBButtonDown(WPARAM row, LPARAM half) {
  if (int(row) < 1) return 0;
  // The view changes before the row is read, so the double click opens the trend view in any case.
  SwitchView(kViewTrend);
  ReadClickedRow(int(row), half != 0);
  if (m_trend.m_hWnd && !m_strName.IsEmpty() && !m_strTradeCode.IsEmpty()) {
    PostTrendCode(&m_trend);
    FindPairedOption(m_strTradeCode);
    SetComparePair();
    return 1;
  }
  QBW_LOG("OnGridCtrlDBButtonDown", "发送走势图消息失败!交易代码[%s]-合约名称[%s]", (LPCSTR)m_strTradeCode,
          (LPCSTR)m_strName);
  return 0;
}

LRESULT CKR_MarketQuoteDlg::OnGridCtrlLButtonUpPt(WPARAM, LPARAM point) {
  if (point) {
    // Kept for OnGridCtrlLButtonUp, which does nothing without it; this message therefore has to
    // come first.
    m_ptRelease = *reinterpret_cast<const POINT*>(point);
    m_bHaveRelease = true;
  }
  return 1;
}

LRESULT CKR_MarketQuoteDlg::OnGridCtrlLButtonUp(WPARAM row, LPARAM half) {
  if (!m_bHaveRelease) return 0;
  CRect rc;
  GetClientRect(&rc);
  // A release inside the board is an ordinary click. Outside it, the contract was dragged out and
  // gets a trend window of its own. The right and bottom edges count as outside: in a client area
  // 800 wide, x = 800 is out.
  if (rc.PtInRect(m_ptRelease)) return 0;
  // The point is used up, so the next drag needs a new one.
  m_bHaveRelease = false;
  m_ptRelease = CPoint(0, 0);
  if (int(row) < 1) return 0;
  return OpenTrendWindow(InstanceCounter(), kTrendGroup, kTrendWnd, int(row), half != 0);
}

LRESULT CKR_MarketQuoteDlg::OnLBinMsg(WPARAM code, LPARAM name) {
  // Null counts as empty text. Both texts are copied into members, so the sender's buffers are
  // needed only during the call.
  m_strTradeCode = code ? reinterpret_cast<const char*>(code) : "";
  m_strName = name ? reinterpret_cast<const char*>(name) : "";
  SwitchView(kViewTrend);
  FindPairedOption(m_strTradeCode);
  if (m_trend.m_hWnd && !m_strTradeCode.IsEmpty() && !m_strName.IsEmpty())
    PostTrendCode(&m_trend);
  else
    QBW_LOG("OnLBinMsg", "发送走势图消息失败!交易代码[%s]-合约名称[%s]", (LPCSTR)m_strTradeCode, (LPCSTR)m_strName);
  SetComparePair();
  return 1;
}

LRESULT CKR_MarketQuoteDlg::OnShowContract(WPARAM code, LPARAM name) {
  // Read before SwitchView overwrites m_nView. If the comparison was showing, its pair is left
  // alone below.
  const bool compare = m_nView == kViewCompare;
  SwitchView(kViewTrend);
  m_strTradeCode = code ? reinterpret_cast<const char*>(code) : "";
  m_strName = name ? reinterpret_cast<const char*>(name) : "";
  if (m_trend.m_hWnd) {
    // Sent and not posted, so the chart has taken the contract before it is brought to the front.
    m_trend.SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)(LPCSTR)m_strTradeCode, (LPARAM)(LPCSTR)m_strName);
    ::SwitchToThisWindow(m_trend.m_hWnd, TRUE);
  }
  if (!compare) {
    FindPairedOption(m_strTradeCode);
    if (m_compare.m_hWnd && !m_strTradeCode.IsEmpty() && !m_strPairCode.IsEmpty()) {
      m_compare.SetTrendPara(0, m_strTradeCode, m_strName);
      m_compare.SetTrendPara(1, m_strPairCode, m_strPairName);
    }
  }
  // Posted, so the focus is handled after this call has returned.
  PostMessage(WM_SETFOCUS, (WPARAM)m_hWnd, 0);
  return 1;
}

BOOL CKR_MarketQuoteDlg::PreTranslateMessage(MSG* pMsg) {
  // Seen here before dispatch, so a press on a child window also closes the charts' drop-downs.
  // The non-client message is needed because the bare surface reports itself as caption.
  if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_NCLBUTTONDOWN) {
    if (m_compare.m_hWnd) m_compare.HidDrwopWnd();
    if (m_trend.m_hWnd) m_trend.HideDropWnd();
  } else if (pMsg->message == WM_KEYDOWN) {
    switch (pMsg->wParam) {
      case VK_RETURN:
        // With the key cleared, the dialog does not take Enter as a press of its default button.
        pMsg->wParam = 0;
        pMsg->lParam = 0;
        break;
      case VK_ESCAPE:
        SwitchView(kViewT);
        // Leaves without the base call, which would treat Esc as cancelling the dialog.
        return FALSE;
      case VK_UP:
      case VK_DOWN:
        // The arrow keys go to the chart on show; in the grid view only the base handles them.
        if (m_nView == kViewCompare && m_compare.m_hWnd)
          m_compare.PreTranslateMessage(pMsg);
        else if (m_nView == kViewTrend && m_trend.m_hWnd)
          m_trend.PreTranslateMessage(pMsg);
        break;
      case VK_F12:
        // The layout belongs to the main window in one case and to the parent in the other, so F12
        // is passed on to whichever applies.
        if (m_nMainFrame == 1) {
          if (CWnd* main = AfxGetMainWnd()) ::PostMessageA(main->m_hWnd, WM_KR_MAINLAYOUT, 0, 0);
        } else if (HWND parent = ::GetParent(m_hWnd)) {
          ::PostMessageA(parent, WM_KR_TOGGLELAYOUT, 0, 0);
        }
        break;
    }
  }
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CKR_MarketQuoteDlg::OnPaint() {
  CPaintDC paint(this);
  CRect rc;
  GetClientRect(&rc);
  // The same 25 pixels that AutoSize keeps clear of the views.
  CRect band(rc.left, rc.top, rc.right, rc.top + 25);
  CBCMemDC dc(&paint);
  ::FillRect(dc.m_hDC, &band, static_cast<HBRUSH>(m_brBack.GetSafeHandle() ? m_brBack.GetSafeHandle() : ::GetStockObject(GRAY_BRUSH)));
}

HBRUSH CKR_MarketQuoteDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH br = CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
  // Until OnInitDialog has created the brush, controls keep the default colours.
  if (!pWnd || !m_brBack.GetSafeHandle()) return br;
  switch (pWnd->GetDlgCtrlID()) {
    case 7004: case 7006: case 7008: case 7011: case 7026: case 22003: case 22005:
    case 22007: case 22008: case 22009: case 22010:
      // The label's background is left undrawn and filled with the band's brush, so it blends into
      // the band. The brush stays the board's own; Windows does not delete it.
      pDC->SetBkMode(TRANSPARENT);
      return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
    case IDC_LAST: case IDC_PCT: case IDC_CHANGE: case IDC_VOLUME:
      pDC->SetBkMode(TRANSPARENT);
      // The quote figures differ from the labels only in their text colour, m_crValue.
      pDC->SetTextColor(m_crValue);
      return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
  }
  return br;
}
