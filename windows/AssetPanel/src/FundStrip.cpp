// The horizontal strip of the asset window.
#include "AssetPanelRes.h"
#include "AssetPanelShared.h"
#include "KrAssetPanel.h"
#include "KrFrameRules.h"

// Paints the fund figures on a borderless popup whose client area behaves like a title bar. Timers
// read through m_src into text members, and OnPaint draws those over the images, so new figures
// need just an Invalidate. Painting also sets the close and switch rectangles that the mouse
// handlers test. Since client hits are reported as caption, presses and moves arrive as non-client
// messages; they drag the strip, change the close image or post a command to m_pOwner.
BEGIN_MESSAGE_MAP(CDialog_FundH, CDialogEx)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_NCHITTEST()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_NCMOUSEMOVE()
END_MESSAGE_MAP()

CDialog_FundH::CDialog_FundH(CWnd* pParent) : CDialogEx(IDD_FUND_STRIP, pParent) {}

CDialog_FundH::~CDialog_FundH() {
  delete m_pBkg;
  delete m_pLeft;
  delete m_pRight;
  delete m_pClose;
}

BOOL CDialog_FundH::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // Set before the first estimate below, because Snapshot subscribes to missing quotes only when
  // it has a window to notify.
  m_src.m_notify = m_hWnd;
  m_pBkg = krassetui::LoadImageBeside("FundStripBkg.png");
  m_pLeft = krassetui::LoadImageBeside("FundStripLeft.png");
  m_pRight = krassetui::LoadImageBeside("FundStripRight.png");
  m_pClose = krassetui::LoadImageBeside("FundClose.png");
  RefreshFund();
  m_src.FindTradeServer();
  m_strAccount = m_src.m_strAccount;
  SetTimer(kTimerFunds, 3000, nullptr);
  SetTimer(kTimerEstimate, 5000, nullptr);
  m_strEstimate = CalPutDeliveryFund();
  return TRUE;
}

void CDialog_FundH::RefreshFund() {
  m_src.FindTradeServer();
  m_strAccount = m_src.m_strAccount;
  krasset::FundTexts t;
  // When no rows can be read, the previous figures stay on the strip; the account text above has
  // already been replaced.
  if (m_src.ReadFunds() > 0 && krasset::StripFundTexts(m_src.Funds(), m_src.m_nFunds, t)) {
    m_strEquity = t.equity.c_str();
    m_strAvailable = t.available.c_str();
    m_strMargin = t.margin.c_str();
    m_strRisk2 = t.risk2.c_str();
    m_strOptionValue = t.optionValue.c_str();
    m_strRisk1 = t.risk1.c_str();
  }
  Invalidate();
}

CString CDialog_FundH::CalPutDeliveryFund() {
  double yuan = 0;
  // True lets the source look for a trade server when it has none or the known one has ended.
  const bool computed = m_src.PutDeliveryFund(true, yuan);
  return krasset::StripDeliveryText(computed, yuan).c_str();
}

void CDialog_FundH::OnTimer(UINT_PTR id) {
  if (id == kTimerFunds) {
    // A hidden strip skips this read; OnToStrip refreshes it on showing. The estimate below runs
    // regardless of visibility.
    if (IsWindowVisible()) RefreshFund();
  } else if (id == kTimerEstimate) {
    m_strEstimate = CalPutDeliveryFund();
    Invalidate();
  } else {
    CDialogEx::OnTimer(id);
  }
}

namespace {
void DrawImage(Gdiplus::Graphics& g, Gdiplus::Bitmap* image, int x, int y, int w, int h) {
  // An image that could not be loaded is null and is left out, so the strip still paints its
  // texts.
  if (image) g.DrawImage(image, Gdiplus::Rect(x, y, w, h));
}
void Text(CDC& dc, const CString& text, int left, int top, int right, int bottom, bool alignRight) {
  CRect r(left, top, right, bottom);
  dc.DrawText(text, &r, (alignRight ? DT_RIGHT : DT_LEFT) | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}
}  // namespace

void CDialog_FundH::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  {
    // The inner scope ends the GDI+ object before plain GDI draws on the same device context;
    // mixing them while it lives can upset the output. The end pieces come after the background so
    // that they cover it.
    Gdiplus::Graphics g(dc.GetSafeHdc());
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    DrawImage(g, m_pBkg, 0, 0, rc.Width(), rc.Height());
    DrawImage(g, m_pLeft, 0, 0, 16, rc.Height());
    DrawImage(g, m_pRight, rc.right - 13, 0, 13, rc.Height());
  }
  // Measured from the right edge: in a client 900 wide the button spans x 876 to 890 and y 8 to
  // 22. DrawClose needs this rectangle, so it is set first.
  m_rcClose = CRect(rc.right - 10 - 14, 8, rc.right - 10, 8 + 14);
  DrawClose(&dc, 0);

  CFont switchFont, textFont, titleFont;
  krassetui::MakeFont(switchFont, 12, FW_BOLD);
  krassetui::MakeFont(textFont, 14, FW_NORMAL);
  krassetui::MakeFont(titleFont, 14, FW_BOLD);
  dc.SetBkMode(TRANSPARENT);
  CFont* old = dc.SelectObject(&switchFont);
  dc.SetTextColor(RGB(157, 10, 7));
  // The same numbers as the text drawn next, so the clickable area matches what is seen.
  m_rcSwitch = CRect(33, 50, 83, 70);
  Text(dc, ">> 竖版", 33, 50, 83, 70, false);

  dc.SelectObject(&textFont);
  dc.SetTextColor(RGB(0, 0, 0));
  Text(dc, "账号:", 75, 15, 155, 35, true);
  Text(dc, m_strAccount, 155, 15, 255, 35, false);
  Text(dc, "动态市值权益:", 255, 15, 355, 35, true);
  Text(dc, m_strEquity, 355, 15, 455, 35, false);
  Text(dc, "期权持仓市值:", 455, 15, 545, 35, false);
  Text(dc, m_strOptionValue, 545, 15, 615, 35, false);
  Text(dc, "风险度1:", 615, 15, 695, 35, true);
  Text(dc, m_strRisk1, 695, 15, 745, 35, false);
  Text(dc, "风险度2:", 745, 15, 825, 35, true);
  Text(dc, m_strRisk2, 825, 15, 905, 35, false);
  Text(dc, m_strMargin, 120, 45, 340, 65, false);
  Text(dc, m_strAvailable, 375, 45, 535, 65, false);
  CString estimate;
  estimate.Format("预估认沽义务持仓交割资金:%s", (LPCSTR)m_strEstimate);
  Text(dc, estimate, 550, 45, 870, 65, false);

  dc.SelectObject(&titleFont);
  dc.SetTextColor(RGB(86, 86, 86));
  Text(dc, "资产信息", 30, 15, 230, 55, false);
  // The fonts are locals: the old one must be selected back before they are destroyed, as a font
  // still selected cannot be deleted.
  dc.SelectObject(old);
}

void CDialog_FundH::DrawClose(CDC* pDC, int frame) {
  // Recorded even when nothing can be drawn yet.
  m_nCloseFrame = frame;
  if (!pDC || m_rcClose.IsRectEmpty()) return;
  Gdiplus::Graphics g(pDC->GetSafeHdc());
  g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  // The background under the button first, so the frames do not pile up.
  CRect rc;
  GetClientRect(&rc);
  // Clipping to the button while stretching the background over the full client keeps the restored
  // patch aligned with its surroundings.
  g.SetClip(Gdiplus::Rect(m_rcClose.left, m_rcClose.top, m_rcClose.Width(), m_rcClose.Height()));
  DrawImage(g, m_pBkg, 0, 0, rc.Width(), rc.Height());
  g.ResetClip();
  if (m_pClose)
    KrDrawStripFrame(g, m_pClose, frame, 2,
                     Gdiplus::Rect(m_rcClose.left, m_rcClose.top, m_rcClose.Width(), m_rcClose.Height()));
}

LRESULT CDialog_FundH::OnNcHitTest(CPoint) {
  const LRESULT hit = Default();
  CRect rc;
  GetWindowRect(&rc);
  if (rc.IsRectEmpty()) return hit;
  // Only client hits are changed; an edge such as HTLEFT passes through, so the sizing command for
  // it still works.
  return hit == HTCLIENT ? HTCAPTION : hit;
}

void CDialog_FundH::OnNcMouseMove(UINT nHitTest, CPoint point) {
  CRect wnd;
  GetWindowRect(&wnd);
  // Non-client messages carry screen coordinates. With the window at (65, 65), a pointer at (365,
  // 95) becomes (300, 30), comparable to the painted rectangles because there is no border.
  const CPoint at(point.x - wnd.left, point.y - wnd.top);
  CDC* dc = GetDC();
  DrawClose(dc, m_rcClose.PtInRect(at) ? 1 : 0);
  if (dc) ReleaseDC(dc);
  CDialogEx::OnNcMouseMove(nHitTest, point);
}

void CDialog_FundH::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  // A caption hit gives 0xF012 (SC_MOVE with HTCAPTION), a left edge hit 0xF001; 0 means no
  // command to send.
  const UINT command = KrFrameSysCommandOf(int(nHitTest));
  if (command) SendMessage(WM_SYSCOMMAND, command, MAKELPARAM(point.x, point.y));  // returns when the move ends
  CRect wnd;
  // Read after the move has ended, while point is still where the press began. A press at x 40 on
  // the switch followed by a drag 60 to the right gives x -20, so the drag does not also switch.
  GetWindowRect(&wnd);
  const CPoint at(point.x - wnd.left, point.y - wnd.top);
  CWnd* owner = m_pOwner;
  if (!owner || !::IsWindow(owner->m_hWnd)) return;
  // Posted, not sent: the host's closing destroys this strip, which must not be inside its own handler then.
  if (m_rcClose.PtInRect(at))
    owner->PostMessage(WM_CLOSE, 0, 0);
  else if (m_rcSwitch.PtInRect(at))
    owner->PostMessage(WM_COMMAND, ID_FUND_TO_PANEL, 0);
}
