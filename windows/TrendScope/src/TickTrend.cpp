// The tick view: the last N trades as a price line over volume bars, zoomed with WM_USER+1101.
#include "TrendDraw.h"

using namespace krtrend;
using namespace krdraw;

// Keeps the trades of one code in a series and paints the last m_nShown of them as a price line
// over volume bars. The code must be set before data arrives, because batches of another code are
// dropped. Batches are appended, while an empty one clears the view. OnWindowPosChanged fixes the
// geometry, and painting follows a set order: DrawYCoordinate computes the price axis and volume
// scale that the line, the bars and the cursor read afterwards.
IMPLEMENT_DYNCREATE(CKR_TickTrend, CWnd)

BEGIN_MESSAGE_MAP(CKR_TickTrend, CKR_ChartWnd)
ON_WM_PAINT()
ON_WM_WINDOWPOSCHANGED()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_KR_TICKZOOM, OnZoomMsg)
END_MESSAGE_MAP()

namespace {
// Shared by the drawing of the cursor's time box and by CursorRects, so the reported strips match
// what was drawn.
const int kTimeBox = 66;
Gdiplus::Color GpColor(COLORREF c) {
  return Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c));
}
// Appends the trades of tick or minute rows to the series when they are those of the shown code.
template <class Row>
bool AppendTrades(const CString& shown, const char* code, const Row* r, int count, TickSeries& series) {
  // The code field may fill all 24 bytes without a terminator, so it is copied and closed before
  // it is compared.
  char c[25];
  memcpy(c, code, 24);
  c[24] = 0;
  // A batch for another code leaves the series untouched, and the false result also spares the
  // caller a repaint. Only the first row's code is passed in, so a batch must hold a single code.
  if (shown != c) return false;
  std::vector<TickRow> rows(count);
  for (int i = 0; i < count; ++i) {
    rows[i].time = r[i].nTime;
    rows[i].cumVolume = r[i].iTotalVolume;
    rows[i].lastPrice = r[i].nLastPrice;
  }
  series.Append(rows.data(), count);
  return true;
}
}  // namespace

// The lambda uses this object's members, so it must not be called until construction is complete.
CKR_TickTrend::CKR_TickTrend() : CKR_ChartWnd(2, [this](std::vector<CRect>& v) { CursorRects(v); }) {}
CKR_TickTrend::~CKR_TickTrend() {}

void CKR_TickTrend::SetTickData(CKRMD_struOptionTickData* ticks, int count) {
  if (!ticks || count <= 0) {
    CleanData();
    return;
  }
  if (AppendTrades(m_strCode, ticks[0].szTradeCode, ticks, count, m_series) && m_hWnd) Invalidate(FALSE);
}

void CKR_TickTrend::SetMinuteData(const char* minuteRows, int count) {
  if (!minuteRows || count <= 0) {
    CleanData();
    return;
  }
  // The buffer must hold whole KRMD_struStockMinute records, and count is a number of records, not
  // of bytes.
  const KRMD_struStockMinute* m = reinterpret_cast<const KRMD_struStockMinute*>(minuteRows);
  if (AppendTrades(m_strCode, m[0].szCode, m, count, m_series) && m_hWnd) Invalidate(FALSE);
}

void CKR_TickTrend::SetPrePrice(__int64 price, int precision) {
  m_nPrecision = precision;
  // Prices come in ten-thousandths: 12345 becomes 1.234505. The small addition keeps a quotient
  // that binary rounding left just under its decimal value from being cut down.
  m_dRefPrice = price / 10000.0 + 0.000005;
  if (m_hWnd) Invalidate(FALSE);
}

void CKR_TickTrend::SetTradeCode(const CString& code) {
  // An empty code is ignored. Trades already in the series stay until CleanData.
  if (!code.IsEmpty()) m_strCode = code;
}

void CKR_TickTrend::CleanData() {
  m_series.Clear();
  if (m_hWnd) Invalidate(FALSE);
}

LRESULT CKR_TickTrend::OnZoomMsg(WPARAM, LPARAM lParam) {
  // lParam carries a key code: VK_UP asks ZoomShown for one direction, any other value for the
  // opposite one.
  m_nShown = ZoomShown(m_nShown, lParam == VK_UP);
  Invalidate(FALSE);
  return 1;
}

void CKR_TickTrend::OnWindowPosChanged(WINDOWPOS* wp) {
  CWnd::OnWindowPosChanged(wp);
  GetClientRect(&m_rcClient);
  m_rcFrame.right = m_rcClient.right - 55;
  m_rcFrame.bottom = m_rcClient.bottom - 30;
  m_rcFrame.left = m_rcClient.left + 50;
  const int t = m_rcClient.top + 2;
  const int h = m_rcFrame.bottom - t;
  // The frame is divided into 18 equal rows and the leftover pixels move its top down. With a
  // client height of 400 from 0, the bottom is 370 and h is 368, so rows are 20 high, the top
  // moves from 2 to 10 and the frame is exactly 360.
  m_nRowHeight = h > 0 ? h / 18 : 0;
  m_rcFrame.top = t + (h > 0 ? h % 18 : 0);
  const int fh = m_rcFrame.Height();
  // Two thirds of 18 rows are 12, leaving 6 for volume. The 12 and 6 in DrawYCoordinate and the
  // bold line at k == 6 in DrawFrame rely on this split.
  m_rcPrice.SetRect(m_rcClient.left + 50, m_rcFrame.top, m_rcFrame.right, m_rcFrame.top + (fh > 0 ? 2 * fh / 3 : 0));
  m_rcVolume.SetRect(m_rcClient.left + 50, m_rcPrice.bottom, m_rcFrame.right, m_rcFrame.bottom);
}

void CKR_TickTrend::OnPaint() {
  PaintChart(this, m_rcClient, [this](CDC* pDC) {
    DrawFrame(pDC);
    DrawYCoordinate(pDC);
    DrawTickPrice(pDC);
    DrawTickVolume(pDC);
    DrawTimeCoordinate(pDC);
    DrawMouseMove(pDC);
  });
}

void CKR_TickTrend::DrawFrame(CDC* pDC) {
  if (!pDC || m_rcFrame.Width() <= 0 || m_rcFrame.Height() <= 0) return;
  const int saved = pDC->SaveDC();
  pDC->SelectObject(&m_penGrid);
  // Without the null brush, Rectangle would fill the frame as well as outline it.
  pDC->SelectStockObject(NULL_BRUSH);
  pDC->Rectangle(&m_rcFrame);
  for (int k = 0; k <= 18 && m_nRowHeight > 0; ++k) {
    pDC->SelectObject(k == 6 ? &m_penBold : &m_penGrid);
    HLine(pDC, m_rcFrame.left, m_rcFrame.right, m_rcFrame.bottom - k * m_nRowHeight);
  }
  pDC->RestoreDC(saved);
}

void CKR_TickTrend::DrawYCoordinate(CDC* pDC) {
  if (!pDC || m_nRowHeight <= 0 || m_rcFrame.Width() <= 0) return;
  const int saved = pDC->SaveDC();
  // Only visible trades count towards the ranges, so both scales change with zoom and with new
  // trades.
  const int n = m_series.Size(), start = VisibleStart(n, m_nShown);
  double lo = 0, hi = 0;
  int64_t vmax = 0;
  for (int i = start; i < n; ++i) {
    const double p = m_series.price[i];
    // The first visible trade seeds both limits; otherwise the initial 0 would remain the lowest
    // price.
    if (i == start || p < lo) lo = p;
    if (i == start || p > hi) hi = p;
    vmax = std::max(vmax, m_series.volume[i]);
  }
  m_iVolStep = VolumeStep(vmax, 6);
  m_iVolTop = 6 * m_iVolStep;
  {
    CKR_DCFontGuard f(Font("Arial", 15, RGB(255, 255, 0), 400), pDC);
    char buf[32];
    // Rows 1 to 5 only: the baseline and the border with the price pane get no volume label. With
    // a step of 50 the labels run from 50 to 250 while the scale ends at 300.
    for (int i = 1; i <= 5; ++i) {
      const int y = m_rcVolume.bottom - i * m_nRowHeight;
      sprintf(buf, "%lld", (long long)(i * m_iVolStep));
      Text(pDC, buf, CRect(m_rcClient.left, y - 10, m_rcVolume.left - 5, y + 10), DT_RIGHT | DT_VCENTER);
      Text(pDC, buf, CRect(m_rcFrame.right + 5, y - 10, m_rcClient.right, y + 10), DT_LEFT | DT_VCENTER);
    }
  }
  m_axis = TickPriceAxis(n > start, lo, hi, m_dRefPrice, m_nPrecision);
  PriceLabelsAt(pDC, PriceLabels(m_axis, 12, m_nPrecision, LabelStyle::TickView), m_rcClient, m_rcPrice, m_nRowHeight);
  pDC->RestoreDC(saved);
}

void CKR_TickTrend::DrawTickPrice(CDC* pDC) {
  const int n = m_series.Size(), start = VisibleStart(n, m_nShown);
  // A flat or unset axis would make span zero or negative, and span is a divisor below.
  if (!pDC || m_nRowHeight <= 0 || n == 0 || m_axis.top - m_axis.bottom <= 0) return;
  const double w = PerTrade();
  const double span = m_axis.top - m_axis.bottom;
  Gdiplus::Graphics g(pDC->m_hDC);
  Gdiplus::Pen pen(Gdiplus::Color(255, 255, 255, 255), 1);
  std::vector<Gdiplus::PointF> run;
  run.reserve(n - start);
  auto flush = [&]() {
    if (run.size() >= 2) g.DrawLines(&pen, run.data(), (INT)run.size());
    run.clear();
  };
  for (int i = start; i < n; ++i) {
    // Each trade sits in the middle of its column. At 4 pixels per trade the third visible one is
    // 3 * 4 - 2 = 10 pixels from the left; a price of 11 on a 10 to 12 axis 240 pixels high is 120
    // above the bottom.
    Gdiplus::PointF p((float)((i - start + 1) * w - 0.5 * w + m_rcFrame.left),
                      (float)(m_rcPrice.bottom - (m_series.price[i] - m_axis.bottom) * m_rcPrice.Height() / span));
    // A point exactly on coordinate 0 ends its run: the segment leading to it is drawn, the one
    // leaving it is not.
    if (!run.empty() && (run.back().X == 0 || run.back().Y == 0)) flush();
    run.push_back(p);
  }
  flush();
}

void CKR_TickTrend::DrawTickVolume(CDC* pDC) {
  const int n = m_series.Size(), start = VisibleStart(n, m_nShown);
  if (!pDC || m_nRowHeight <= 0 || n == 0 || m_iVolTop <= 0) return;
  const double w = PerTrade();
  Gdiplus::GraphicsPath path;
  const int vh = m_rcVolume.Height();
  for (int i = start; i < n; ++i) {
    // Zero volumes must be skipped before the one-pixel minimum, which would give them the same
    // height as a tiny trade.
    if (!m_series.volume[i]) continue;
    double h = (double)m_series.volume[i] * vh / m_iVolTop;
    if (h < 1) h = 1;
    const float x = (float)((i - start + 1) * w - 0.5 * w + m_rcFrame.left);
    // Keeps the bars separate; without a new figure, AddLine would connect the end of one bar to
    // the start of the next.
    path.StartFigure();
    path.AddLine(x, (float)(m_rcFrame.bottom - h), x, (float)(m_rcFrame.bottom - 1));
  }
  Gdiplus::Graphics g(pDC->m_hDC);
  Gdiplus::Pen pen(GpColor(RGB(255, 255, 0)), 1);
  g.DrawPath(&pen, &path);
}

void CKR_TickTrend::DrawTimeCoordinate(CDC* pDC) {
  const int n = m_series.Size(), start = VisibleStart(n, m_nShown);
  if (!pDC || m_nRowHeight <= 0 || n == 0) return;
  const double w = PerTrade();
  // The marks are indexes into the whole series, not into the visible part, so start is subtracted
  // for x but not for the time lookup.
  const std::vector<int> marks = TimeMarks(m_series.time, start, n, w);
  if (marks.empty()) return;
  Gdiplus::Graphics g(pDC->m_hDC);
  Gdiplus::GraphicsPath path;
  for (int i : marks) {
    const float x = (float)((i - start + 1) * w - 0.5 * w + m_rcFrame.left);
    path.StartFigure();
    path.AddLine(x, (float)m_rcFrame.top, x, (float)m_rcFrame.bottom);
  }
  Gdiplus::Pen pen(GpColor(RGB(126, 0, 0)), 1);
  g.DrawPath(&pen, &path);
  Gdiplus::FontFamily family(KrWideText("宋体"));
  Gdiplus::Font font(&family, 15, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  Gdiplus::SolidBrush brush(GpColor(RGB(200, 0, 0)));
  for (int i : marks) {
    const float x = (float)((i - start + 1) * w - 0.5 * w + m_rcFrame.left);
    WCHAR text[16];
    const int t = m_series.time[i];
    // Times are HHMMSS integers: 93015 gives 93015 / 10000 = 9 and 930 % 100 = 30, shown as 09:30.
    swprintf(text, 16, L"%02d:%02d", t / 10000, t / 100 % 100);
    g.DrawString(text, -1, &font, Gdiplus::PointF(x - 25, (float)(m_rcFrame.bottom + 1)), &brush);
  }
}

void CKR_TickTrend::DrawMouseMove(CDC* pDC) {
  if (!pDC || !m_cur.inFrame || m_nRowHeight <= 0) return;
  const int saved = pDC->SaveDC();
  const int x = m_cur.x, y = m_cur.y;
  CPen cross(PS_SOLID, 1, RGB(192, 192, 192));
  pDC->SelectObject(&cross);
  VLine(pDC, x, m_rcFrame.top + 1, m_rcFrame.bottom - 1);
  HLine(pDC, m_rcFrame.left + 1, m_rcFrame.right - 1, y);
  CRect right(m_rcFrame.right + 1, y, m_rcClient.right, y + 19);
  pDC->FillSolidRect(&right, RGB(0, 0, 255));
  pDC->SelectObject(&m_penGrid);
  HLine(pDC, m_rcFrame.right, m_rcClient.right, y);
  HLine(pDC, m_rcFrame.right, m_rcClient.right, y + 20);
  CKR_DCFontGuard f(Font("Arial", 16, RGB(255, 255, 255), 400), pDC);
  char buf[48];
  if (!m_cur.inVolume) {
    CRect left(m_rcClient.left, y, m_rcFrame.left - 1, y + 19);
    pDC->FillSolidRect(&left, RGB(0, 0, 255));
    HLine(pDC, m_rcClient.left, m_rcFrame.left, y);
    HLine(pDC, m_rcClient.left, m_rcFrame.left, y + 20);
    // The inverse of the mapping in DrawTickPrice: on a 10 to 12 axis 240 pixels high, a cursor 60
    // pixels above the pane's bottom reads 10.5.
    double v = m_rcPrice.Height() > 0
                   ? m_axis.bottom + (m_rcPrice.bottom - y) * (m_axis.top - m_axis.bottom) / m_rcPrice.Height()
                   : 0;
    if (v < 0.000001) v = 0;
    Text(pDC, Fixed(v, m_nPrecision), left, DT_RIGHT | DT_VCENTER);
    if (v < 0.000001)
      lstrcpyA(buf, "-100%");
    else if (m_dRefPrice != 0)
      sprintf(buf, "%.2f%%", (v - m_dRefPrice) * 100 / m_dRefPrice);
    else
      lstrcpyA(buf, "0.00%");
    Text(pDC, buf, right, DT_LEFT | DT_VCENTER);
  } else if (m_rcVolume.Height() > 0) {
    // Multiplies before dividing, because the integer quotient alone would be 0 inside the pane.
    // With a top of 300 and a height of 120, 40 pixels up reads 100.
    sprintf(buf, "%lld", (long long)(m_iVolTop * (m_rcFrame.bottom - y) / m_rcVolume.Height()));
    Text(pDC, buf, right, DT_LEFT | DT_VCENTER);
  }
  // Wide enough for "HH:MM:SS" in the 16-pixel font.
  CRect tb(x - kTimeBox, m_rcFrame.bottom + 2, x + 1, m_rcFrame.bottom + 19);
  pDC->FillSolidRect(&tb, RGB(0, 0, 255));
  HLine(pDC, x - kTimeBox, x, m_rcFrame.bottom + 2);
  HLine(pDC, x - kTimeBox, x, m_rcFrame.bottom + 20);
  VLine(pDC, x - kTimeBox, m_rcFrame.bottom + 2, m_rcFrame.bottom + 20);
  VLine(pDC, x, m_rcFrame.bottom + 2, m_rcFrame.bottom + 20);
  const double w = PerTrade();
  const int n = m_series.Size(), start = VisibleStart(n, m_nShown);
  // Turns x back into a column: at 4 pixels per trade, x 10 pixels from the left gives (int)(14 /
  // 4.0) - 1 = 2, the third visible trade. Past the last trade, the last trade's time is shown,
  // and with no trades 00:00:00.
  const int k = w > 0 ? (int)((x - m_rcFrame.left + w) / w) - 1 : 0;
  int t = 0;
  if (start + k >= 0 && start + k < n)
    t = m_series.time[start + k];
  else if (n > 0)
    t = m_series.time[n - 1];
  sprintf(buf, "%0.2d:%0.2d:%0.2d", t / 10000, t / 100 % 100, t % 100);
  Text(pDC, buf, tb, DT_CENTER | DT_VCENTER);
  pDC->RestoreDC(saved);
}

void CKR_TickTrend::CursorRects(std::vector<CRect>& out) const {
  CursorStrips(m_cur, m_rcClient, m_rcFrame, out, kTimeBox);
}

void CKR_TickTrend::OnMouseMove(UINT nFlags, CPoint pt) {
  // The price rectangle is passed empty, as DrawMouseMove only distinguishes volume from the rest
  // of the frame.
  TrackCursor(pt, CRect(), m_rcVolume);
  CWnd::OnMouseMove(nFlags, pt);
}
