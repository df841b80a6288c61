// The option's intraday chart.
#include <algorithm>

#include "TrendDraw.h"

using namespace krtrend;
using namespace krdraw;

// Draws one option's trading day in 241 minute columns: price and average lines on top, volume
// bars with an open-interest line below. SetTrendChartData turns tick rows into m_day through
// OptionDay, which needs the trade code and reference values set first. Layout sizes the panes
// from the client area and the paint handler draws from m_day. DrawYCoordinate must come before
// the lines, bars and cursor values, since it sets the scales they use.
IMPLEMENT_DYNCREATE(CKR_TrendChart, CWnd)

BEGIN_MESSAGE_MAP(CKR_TrendChart, CKR_ChartWnd)
ON_WM_PAINT()
ON_WM_WINDOWPOSCHANGED()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEHOVER()
END_MESSAGE_MAP()

namespace {
void ToRows(const CKRMD_struOptionTickData* t, int n, std::vector<MinuteRow>& out) {
  out.resize(n);
  for (int i = 0; i < n; ++i) {
    MinuteRow& r = out[i];
    r.time = t[i].nTime;
    r.openInterest = t[i].iOpenInterest;
    r.cumVolume = t[i].iTotalVolume;
    r.cumAmount = t[i].dTotalAmount;
    r.refPrice = t[i].nRefPrice;
    r.openPrice = t[i].nOpenPrice;
    r.lastPrice = t[i].nLastPrice;
  }
}
}  // namespace

// The underlying chart builds its option day here too.
bool krdraw::OptionDay(const CKRMD_struOptionTickData* t, int count, const CString& code, double ref,
                       int64_t refOpenInterest, MinuteDay& day) {
  // Cleared before the checks, so a false return leaves an empty day and not the previous one.
  day.Clear();
  if (!t || count <= 0 || code.IsEmpty()) return false;
  char c[25];
  memcpy(c, t[0].szTradeCode, 24);
  c[24] = 0;
  // A mismatch on the first row rejects the whole batch; the codes of later rows are not looked
  // at.
  if (code != c) return false;
  std::vector<MinuteRow> rows;
  ToRows(t, count, rows);
  BuildMinuteDay(rows.data(), count, ref, refOpenInterest, MinuteRules{}, day);
  return true;
}

CKR_TrendChart::CKR_TrendChart() : CKR_ChartWnd(4, [this](std::vector<CRect>& v) { CursorRects(v); }) {}
CKR_TrendChart::~CKR_TrendChart() {}

void CKR_TrendChart::SetOptionPrice(__int64 refPrice, __int64 refOpenInterest, int precision, __int64 contractUnit) {
  // Prices are in ten-thousandths: 12500 becomes 1.2500005. The stored day is not rebuilt here; a
  // new reference reaches BuildMinuteDay only with the next SetTrendChartData, while the axis and
  // title use it at the next paint.
  m_dRefPrice = refPrice / 10000.0 + 0.0000005;
  m_iRefOpenInterest = refOpenInterest;
  m_nPrecision = precision;
  m_iUnit = contractUnit;
  if (m_hWnd) Invalidate(FALSE);
}

void CKR_TrendChart::SetOptionTradeCode(const CString& code) {
  if (!code.IsEmpty()) m_strCode = code;
}

void CKR_TrendChart::SetTrendChartData(CKRMD_struOptionTickData* ticks, int count) {
  // The day is rebuilt from scratch each time, so a call must bring all rows of the day and not
  // just the new ones.
  if (!krdraw::OptionDay(ticks, count, m_strCode, m_dRefPrice, m_iRefOpenInterest, m_day)) return;
  // The name is taken from the first accepted batch and kept; later batches do not replace it.
  if (m_strName.IsEmpty()) {
    char name[33];
    memcpy(name, ticks[0].szName, 32);
    name[32] = 0;
    m_strName = name;
  }
  m_rcVolData = m_rcVolume;
  // Ends the volume hit area at the last filled minute: a frame 482 pixels wide has 2 per minute,
  // so lastSlot 120 gives 240. Layout repeats this because either the size or the data can change
  // first.
  m_rcVolData.right = m_rcVolume.left + (int)(m_rcFrame.Width() / 241.0 * m_day.lastSlot);
  if (m_hWnd) Invalidate(FALSE);
}

// Drops the day and its scales but keeps the code, name and reference values, so new data for the
// same option can follow directly.
void CKR_TrendChart::CleanGraph() {
  m_day.Clear();
  m_axis = PriceAxis();
  m_iVolStep = m_iVolTop = 0;
  m_oiAxis = IntAxis();
  if (m_hWnd) Invalidate(FALSE);
}

// The order matters, because each rectangle builds on edges already adjusted. For a client height
// of 410 from 0, the frame is 20 to 390, rows are 20 high and the 10 spare pixels move the top to
// 30. The price pane takes 240 pixels, or 12 rows, down to 270. After the 30-pixel band, volume
// runs from 300 to 390, holds 4 rows, and loses 10 pixels to end at 380.
void CKR_TrendChart::Layout() {
  GetClientRect(&m_rcClient);
  m_rcFrame.SetRect(m_rcClient.left + 50, m_rcClient.top + 20, m_rcClient.right - 55, m_rcClient.bottom - 20);
  int fh = m_rcFrame.Height();
  m_nRowHeight = fh > 0 ? fh / 18 : 0;
  // Keeps the row height positive, as it is a divisor several times below, even when the window is
  // too small.
  if (m_nRowHeight <= 0) m_nRowHeight = 25;
  if (fh > 0) m_rcFrame.top += fh % 18;
  m_rcTitle.SetRect(m_rcFrame.left, m_rcClient.top, m_rcClient.right, m_rcFrame.top - 2);
  // In nine-screen mode the title boxes move 140 pixels right, leaving space for the name that
  // ShowValues draws at the left.
  const int x0 = m_rcFrame.left + (m_nNineScreen ? 140 : 0);
  const int tb = m_rcFrame.top - 2;
  TitleBoxes(m_rcTitleBox, x0, m_rcClient.top, tb);
  m_dPerMinute = m_rcFrame.Width() / 241.0;
  fh = m_rcFrame.Height();
  m_rcPrice.SetRect(m_rcFrame.left, m_rcFrame.top, m_rcFrame.right, m_rcFrame.top + 2 * fh / 3);
  m_nPriceRows = m_rcPrice.Height() > 0 ? m_rcPrice.Height() / m_nRowHeight : 0;
  // An even count gives the pane a grid line in its middle, with as many rows above as below: 13
  // becomes 12. The freed pixels go to the volume part.
  if (m_nPriceRows % 2) --m_nPriceRows;
  m_rcPrice.bottom = m_rcPrice.top + m_nPriceRows * m_nRowHeight;
  const int pl = m_rcPrice.left, pb = m_rcPrice.bottom;
  m_rcVolBand.SetRect(pl, pb, m_rcPrice.right, pb + 30);
  m_rcVolBox[0].SetRect(pl + 2, pb + 10, pl + 47, pb + 27);
  m_rcVolBox[1].SetRect(pl + 49, pb + 10, pl + 104, pb + 27);
  m_rcVolBox[2].SetRect(pl + 106, pb + 10, pl + 151, pb + 27);
  m_rcVolBox[3].SetRect(pl + 153, pb + 10, pl + 208, pb + 27);
  m_rcVolume.SetRect(m_rcFrame.left, pb + 30, m_rcFrame.right, m_rcFrame.bottom);
  m_nVolumeRows = m_rcVolume.Height() > 0 ? m_rcVolume.Height() / m_nRowHeight : 0;
  if (m_rcVolume.Height() > 0) {
    const int cut = m_rcVolume.Height() % m_nRowHeight;
    m_rcVolume.bottom -= cut;
    // The frame is cut by the same amount, so its bottom stays level with the volume pane's.
    m_rcFrame.bottom -= cut;
  }
  m_rcVolData = m_rcVolume;
  m_rcVolData.right = m_rcVolume.left + (int)(m_rcFrame.Width() / 241.0 * m_day.lastSlot);
}

void CKR_TrendChart::OnWindowPosChanged(WINDOWPOS* wp) {
  CWnd::OnWindowPosChanged(wp);
  Layout();
}

void CKR_TrendChart::OnPaint() {
  PaintChart(this, m_rcClient, [this](CDC* pDC) {
    DrawFrame(pDC);
    DrawXCoordinate(pDC);
    DrawYCoordinate(pDC);
    DrawAverageTrent(pDC);
    DrawTradePrice(pDC);
    DrawTradeVolume(pDC);
    DrawPositionLine(pDC);
    DrawMouseMove(pDC);
  });
}

void CKR_TrendChart::DrawFrame(CDC* pDC) {
  MinuteGrid(pDC, m_rcFrame, m_dPerMinute, m_rcPrice, m_nPriceRows, m_rcVolume, m_nRowHeight, m_penGrid, m_penBold,
             m_penDot, [&] {
               for (int d = 0; d < m_nVolumeRows; ++d)
                 HLine(pDC, m_rcVolume.left, m_rcVolume.right, m_rcVolume.top + d * m_nRowHeight);
             });
}

void CKR_TrendChart::DrawXCoordinate(CDC* pDC) {
  Saved(pDC, m_nPriceRows >= 2, [&] { TimeAxis(pDC, m_rcFrame, m_dPerMinute); });
}

void CKR_TrendChart::DrawYCoordinate(CDC* pDC) {
  if (!pDC || m_nPriceRows < 2) return;
  const int saved = pDC->SaveDC();
  const MinuteDay& d = m_day;
  double lo, hi;
  PriceRange(d, lo, hi);
  // Slot 0 seeds all three values and the loop starts at 1. Both open-interest limits start equal,
  // so one value cannot pass both, and the else branch loses nothing.
  int64_t vmax = d.minuteVolume[0], oiLo = d.openInterest[0], oiHi = d.openInterest[0];
  for (int i = 1; i <= d.lastSlot; ++i) {
    vmax = std::max(vmax, d.minuteVolume[i]);
    if (d.openInterest[i] > oiHi)
      oiHi = d.openInterest[i];
    else if (d.openInterest[i] < oiLo)
      oiLo = d.openInterest[i];
  }
  // At least one row, so the scale computations never get a zero row count.
  const int vrows = m_nVolumeRows > 0 ? m_nVolumeRows : 1;
  m_iVolStep = VolumeStep(vmax, vrows);
  m_iVolTop = vrows * m_iVolStep;
  {
    CKR_DCFontGuard f(Font("Arial", 15, RGB(255, 255, 85), 400), pDC);
    if (m_nVolumeRows > 0) VolumeLabels(pDC, m_rcClient, m_rcVolume, vrows, m_nRowHeight, m_iVolStep, 0);
    char buf[32];
    m_oiAxis = OpenInterestAxis(oiLo, oiHi, vrows);
    const std::vector<int> oiShown = LabelRows(m_oiAxis.rows, m_nRowHeight, 0);
    for (int j = 0; j <= m_oiAxis.rows && m_nVolumeRows > 0; ++j) {
      // LabelRows picks the rows to label; binary_search needs that list in ascending order.
      if (!std::binary_search(oiShown.begin(), oiShown.end(), j)) continue;
      const int y = m_rcVolume.top + j * m_nRowHeight;
      // Labels count down from the top: with 4 rows, a step of 50 and oiLo 1000, row 0 reads 1200
      // and row 4 reads 1000.
      sprintf(buf, "%lld", (long long)((m_oiAxis.rows - j) * m_oiAxis.step + oiLo));
      Text(pDC, buf, CRect(m_rcFrame.right + 5, y - 10, m_rcClient.right, y + 10), DT_LEFT | DT_VCENTER);
    }
  }
  // Keeps the axis that PricePane labelled, so the price line, average line and cursor use the
  // same scale as the printed numbers.
  m_axis = PricePane(pDC, lo, hi, m_dRefPrice, m_nPriceRows, m_nPrecision, m_nPrecision, LabelStyle::Option,
                     m_rcClient, m_rcPrice, m_nRowHeight);
  pDC->RestoreDC(saved);
}

void CKR_TrendChart::DrawTradePrice(CDC* pDC) {
  Saved(pDC, m_nPriceRows >= 2, [&] {
    MinuteLine(pDC, m_day.price, m_day.lastSlot, m_rcFrame, m_dPerMinute, m_rcPrice, m_axis, RGB(255, 255, 255));
  });
}

// Painted before the price line, which therefore lies on top where the two cross.
void CKR_TrendChart::DrawAverageTrent(CDC* pDC) {
  Saved(pDC, m_nPriceRows >= 2, [&] {
    AverageLine(pDC, m_day, m_iUnit, m_rcFrame, m_dPerMinute, m_rcPrice, m_axis, RGB(255, 255, 85));
  });
}

void CKR_TrendChart::DrawTradeVolume(CDC* pDC) {
  Saved(pDC, m_nPriceRows >= 2 && m_iVolTop > 0, [&] {
    MinuteBars(pDC, m_day.minuteVolume, m_day.lastSlot, m_rcFrame, m_dPerMinute, m_rcVolume, m_iVolTop);
  });
}

void CKR_TrendChart::DrawPositionLine(CDC* pDC) {
  if (!pDC || m_nPriceRows < 2) return;
  const int64_t span = m_oiAxis.top - m_oiAxis.bottom;
  // A flat axis would mean dividing by zero below, so no line is drawn.
  if (span <= 0) return;
  const int saved = pDC->SaveDC();
  std::vector<POINT> pts;
  for (int i = 0; i <= m_day.lastSlot; ++i) {
    // Minutes without open interest are left out instead of being plotted as a drop to zero.
    if (!m_day.openInterest[i]) continue;
    POINT p;
    p.x = (int)((i + 1) * m_dPerMinute - 0.5 * m_dPerMinute + m_rcFrame.left);
    // Open interest of 1100 on a 1000 to 1200 axis in a pane 80 pixels high lands 40 above the
    // bottom. The points share the volume pane but not its scale.
    p.y = m_rcVolume.bottom - (int)((double)(m_day.openInterest[i] - m_oiAxis.bottom) * m_rcVolume.Height() / span);
    pts.push_back(p);
  }
  CPen pen(PS_SOLID, 1, RGB(192, 192, 192));
  pDC->SelectObject(&pen);
  PolyRuns(pDC, pts);
  pDC->RestoreDC(saved);
}

void CKR_TrendChart::DrawMouseMove(CDC* pDC) {
  Saved(pDC, true, [&] { ShowValues(pDC); });
}

void CKR_TrendChart::ShowValues(CDC* pDC) {
  if (m_rcFrame.Width() <= 0 || m_nPriceRows < 2) return;
  // -1 means no minute is under the cursor, and the latest values are shown.
  int slot = -1;
  if (m_cur.inFrame) {
    slot = MinuteCursor(pDC, m_cur, m_rcClient, m_rcFrame, m_rcPrice, m_axis, m_nPrecision, m_dPerMinute, m_penGrid,
                        m_cur.inPrice != 0);
  }
  {
    CKR_DCFontGuard f(Font("宋体", 13, RGB(255, 255, 85), 400), pDC);
    Text(pDC, "成交量:", m_rcVolBox[0], DT_LEFT | DT_VCENTER);
    pDC->SetTextColor(RGB(255, 255, 255));
    Text(pDC, "持仓量:", m_rcVolBox[2], DT_LEFT | DT_VCENTER);
    Text(pDC, "最新:", m_rcTitleBox[0], DT_LEFT | DT_BOTTOM);
    Text(pDC, "涨幅:", m_rcTitleBox[2], DT_LEFT | DT_BOTTOM);
    if (m_nNineScreen) {
      pDC->SetTextColor(RGB(255, 255, 0));
      Text(pDC, (LPCSTR)m_strName, m_rcTitle, DT_LEFT | DT_BOTTOM);
    }
    int64_t vol = m_day.lastMinuteVolume, oi = m_day.lastOpenInterest;
    // Over the volume pane the boxes follow the cursor, but only up to the last filled minute;
    // elsewhere they keep the latest volume and open interest.
    if (m_cur.inFrame && m_cur.inVolume && slot >= 0 && slot <= m_day.lastSlot) {
      vol = m_day.minuteVolume[slot];
      oi = m_day.openInterest[slot];
    }
    char buf[32];
    pDC->SetTextColor(RGB(255, 255, 85));
    sprintf(buf, "%lld", (long long)vol);
    // Zero is shown as a dash.
    Text(pDC, vol ? buf : "-", m_rcVolBox[1], DT_LEFT | DT_VCENTER);
    pDC->SetTextColor(RGB(255, 255, 255));
    sprintf(buf, "%lld", (long long)oi);
    Text(pDC, oi ? buf : "-", m_rcVolBox[3], DT_LEFT | DT_VCENTER);
  }
  // The title price follows the cursor only inside the price pane, so moving over the volume pane
  // changes the volume boxes and leaves the title at the last price.
  const double p = (m_cur.inFrame && m_cur.inPrice && slot >= 0) ? SlotPrice(m_day, slot) : m_day.lastPrice;
  TitleValues(pDC, p, m_dRefPrice, m_nPrecision, m_rcTitleBox[1], m_rcTitleBox[3]);
}

// Besides the cursor strips, the four value boxes are listed because their text changes as the
// cursor moves. The label boxes 0 and 2 are left out, as their text is fixed.
void CKR_TrendChart::CursorRects(std::vector<CRect>& out) const {
  CursorStrips(m_cur, m_rcClient, m_rcFrame, out);
  out.push_back(m_rcVolBox[1]);
  out.push_back(m_rcVolBox[3]);
  out.push_back(m_rcTitleBox[1]);
  out.push_back(m_rcTitleBox[3]);
}

void CKR_TrendChart::OnMouseMove(UINT nFlags, CPoint pt) {
  // Passes the volume area cut at the last filled minute, not the full pane, for the volume hit
  // test.
  TrackCursor(pt, m_rcPrice, m_rcVolData);
  CWnd::OnMouseMove(nFlags, pt);
}

// Takes the hover message and does nothing, so no base class handler runs for it.
void CKR_TrendChart::OnMouseHover(UINT, CPoint) {}
