// The underlying's intraday chart: the option above its underlying (mode 0) or the underlying with its
// volume (mode 1).
#include <algorithm>

#include "TrendDraw.h"

using namespace krtrend;
using namespace krdraw;

// Paints two stacked panes that share one time axis of 241 minute slots. The data setters fill the
// minute days m_opt and m_und and ask for a repaint, CalcLayout derives the rectangles and row
// counts from the client size and the mode, and OnPaint draws from that state alone. Code,
// reference prices and mode are read while the days are built, so they have to be set before the
// tick and minute data arrive. Within a paint the coordinate methods come first, because they
// store the axes that the line and cursor methods map with.
IMPLEMENT_DYNCREATE(CKR_TrendChart_BD, CWnd)

BEGIN_MESSAGE_MAP(CKR_TrendChart_BD, CKR_ChartWnd)
ON_WM_PAINT()
ON_WM_WINDOWPOSCHANGED()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CKR_TrendChart_BD::CKR_TrendChart_BD() : CKR_ChartWnd(4, [this](std::vector<CRect>& v) { CursorRects(v); }) {}
CKR_TrendChart_BD::~CKR_TrendChart_BD() {}

// Prices arrive as integers in ten-thousandths: a refPrice of 1234 is stored as 0.1234005. The
// contract unit is kept for the average line, and the second argument is ignored.
void CKR_TrendChart_BD::SetOptionPrice(__int64 refPrice, __int64, int precision, __int64 contractUnit) {
  m_dOptRef = refPrice / 10000.0 + 0.0000005;
  m_nOptPrecision = precision;
  m_iUnit = contractUnit;
  if (m_hWnd) Invalidate(FALSE);
}

// An empty code leaves the previous one in force. Nothing is redrawn here; the code takes effect
// when the next ticks are matched against it.
void CKR_TrendChart_BD::SetOptionTradeCode(const CString& code) {
  if (!code.IsEmpty()) m_strCode = code;
}

// When OptionDay builds nothing, for instance for ticks of another code, no repaint is requested.
void CKR_TrendChart_BD::SetTrendChartData(CKRMD_struOptionTickData* ticks, int count) {
  if (!krdraw::OptionDay(ticks, count, m_strCode, m_dOptRef, 0, m_opt)) return;
  if (m_hWnd) Invalidate(FALSE);
}

// minuteRows is a raw buffer that must hold count KRMD_struStockMinute records. The old day is
// dropped before the input is checked, so a null or empty buffer leaves the day cleared.
void CKR_TrendChart_BD::SetBDTrendData(const char* minuteRows, int count) {
  m_und.Clear();
  if (!minuteRows || count <= 0) return;
  const KRMD_struStockMinute* m = reinterpret_cast<const KRMD_struStockMinute*>(minuteRows);
  // The name is taken only in mode 1, so SetShowMode(1) has to come before the data for the title
  // to show it.
  if (m_nMode == 1) {
    char name[33];
    memcpy(name, m[0].szName, 32);
    // The 32 bytes are copied without relying on a terminator in the record, hence the extra byte
    // set here.
    name[32] = 0;
    m_strUndName = name;
  }
  std::vector<MinuteRow> rows(count);
  for (int i = 0; i < count; ++i) {
    rows[i].time = m[i].nTime;
    rows[i].cumVolume = m[i].iTotalVolume;
    rows[i].cumAmount = m[i].dTotalAmount;
    rows[i].refPrice = m[i].nRefPrice;
    rows[i].openPrice = m[i].nOpenPrice;
    rows[i].lastPrice = m[i].nLastPrice;
  }
  MinuteRules r;
  r.divisor = 100;
  r.openNeedsVolume = true;
  // The reference held at this moment goes into the build, so SetBDSnapShot belongs before this
  // call.
  BuildMinuteDay(rows.data(), count, m_dUndRef, 0, r, m_und);
  if (m_hWnd) Invalidate(FALSE);
}

// Only stores the values, without a repaint. A nPreClose of 31250 becomes 3.125.
void CKR_TrendChart_BD::SetBDSnapShot(const char* snapshot) {
  if (!snapshot) return;
  const CKRDCM_struStockMarketData* s = reinterpret_cast<const CKRDCM_struStockMarketData*>(snapshot);
  m_dUndRef = s->nPreClose / 10000.0;
  m_nUndPrecision = s->nDecimals;
}

// The panes differ between the modes, so the rectangles are recomputed before the repaint is
// requested.
void CKR_TrendChart_BD::SetShowMode(int mode) {
  m_nMode = mode;
  CalcLayout();
  if (m_hWnd) Invalidate(FALSE);
}

void CKR_TrendChart_BD::CleanGraph() {
  m_opt.Clear();
  m_optAxis = PriceAxis();
  // Only the slot prices are zeroed here; the volumes, lastSlot and lastPrice of the underlying
  // stay as they are.
  for (double& p : m_und.price) p = 0;
  m_undAxis = PriceAxis();
  if (m_hWnd) Invalidate(FALSE);
}

namespace {
// Rows of an area from its top, even, bottom snapped.
int EvenRows(CRect& area, int rowHeight) {
  // rowHeight must be above 0. With rows of 20, a height of 190 gives 9 rows, cut to 8, and the
  // bottom moves to top + 160. An even count puts a grid line exactly in the middle, where the
  // reference price sits. An area without height gets 0 rows, which the drawing methods test for.
  int rows = area.Height() > 0 ? area.Height() / rowHeight : 0;
  if (rows % 2) --rows;
  area.bottom = area.top + rows * rowHeight;
  return rows;
}
}  // namespace

// Example for mode 0 and a client of 600 x 400: the frame is 50..545 by 20..380 and rows are 20
// high. The option pane takes two thirds, 20..260 with 12 rows, the band 260..290, and the
// underlying starts at 290 with 4 rows, ending at 370.
void CKR_TrendChart_BD::CalcLayout() {
  if (!m_hWnd) return;
  GetClientRect(&m_rcClient);
  m_rcFrame.SetRect(m_rcClient.left + 50, m_rcClient.top + 20, m_rcClient.right - 55, m_rcClient.bottom - 20);
  m_nRowHeight = (m_rcClient.Height() - 40) / 18;
  // A client lower than 58 pixels yields 0 or less; the fallback keeps EvenRows from dividing by
  // zero.
  if (m_nRowHeight <= 0) m_nRowHeight = 25;
  const int fh0 = m_rcFrame.Height();
  // In mode 0 the remainder goes above the frame, so its height is a multiple of 18: a client
  // height of 410 leaves 370, the top moves down by 10 and 360 remain.
  m_rcFrame.top = m_nMode == 1 ? m_rcClient.top + 52 : m_rcClient.top + 20 + (fh0 > 0 ? fh0 % 18 : 0);
  m_dPerMinute = m_rcFrame.Width() / 241.0;
  const int fh = m_rcFrame.Height();
  m_rcOptPrice.SetRect(m_rcFrame.left, m_rcFrame.top, m_rcFrame.right, m_rcFrame.top + (fh > 0 ? 2 * fh / 3 : 0));
  m_nOptRows = EvenRows(m_rcOptPrice, m_nRowHeight);
  // In mode 1 on a nine-chart screen, 140 pixels stay free at the left for the name that
  // DrawBDMouseMove prints there.
  const int x0 = m_rcFrame.left + (m_nMode == 1 && m_nNineScreen ? 140 : 0);
  const int tb = m_rcFrame.top - 2;
  m_rcTitle.SetRect(m_rcFrame.left, m_rcClient.top, m_rcClient.right, tb);
  TitleBoxes(m_rcTitleBox, x0, m_rcClient.top, tb);
  const int l = m_rcOptPrice.left, b = m_rcOptPrice.bottom;
  if (m_nMode == 0) {
    m_rcBand.SetRect(l, b, m_rcOptPrice.right, b + 30);
    m_rcBandBox[0].SetRect(l + 2, b + 10, l + 37, b + 27);
    m_rcBandBox[1].SetRect(l + 39, b + 10, l + 94, b + 27);
    m_rcBandBox[2].SetRect(l + 96, b + 10, l + 131, b + 27);
    m_rcBandBox[3].SetRect(l + 133, b + 10, l + 188, b + 27);
    m_rcUndPrice.SetRect(m_rcFrame.left, b + 30, m_rcFrame.right, m_rcFrame.bottom);
    m_nUndRows = EvenRows(m_rcUndPrice, m_nRowHeight);
    m_rcVolume.SetRectEmpty();
    m_nVolRows = 0;
  } else {
    // The underlying takes over the upper pane. m_rcOptPrice and m_nOptRows stay valid in this
    // mode too, and DrawXCoordinate and OnMouseMove depend on that.
    m_rcUndPrice = m_rcOptPrice;
    m_nUndRows = m_nOptRows;
    m_rcVolBand.SetRect(l, b, m_rcOptPrice.right, b + 30);
    m_rcVolBox[0].SetRect(l + 2, b + 10, l + 52, b + 27);
    m_rcVolBox[1].SetRect(l + 54, b + 10, l + 134, b + 27);
    m_rcVolume.SetRect(m_rcFrame.left, b + 30, m_rcFrame.right, m_rcFrame.bottom);
    m_nVolRows = EvenRows(m_rcVolume, m_nRowHeight);
  }
}

void CKR_TrendChart_BD::OnWindowPosChanged(WINDOWPOS* wp) {
  CWnd::OnWindowPosChanged(wp);
  CalcLayout();
}

void CKR_TrendChart_BD::OnPaint() {
  // DrawYCoordinate must precede the option's lines and cursor, DrawBDYCoordinate those of the
  // underlying, and DrawBDVolumeCoordinate the bars, since each sets the scale the later calls
  // use.
  PaintChart(this, m_rcClient, [this](CDC* pDC) {
    DrawXCoordinate(pDC);
    if (m_nMode == 0) {
      DrawFrame(pDC);
      DrawYCoordinate(pDC);
      DrawAverageTrent(pDC);
      DrawTradePrice(pDC);
      DrawMouseMove(pDC);
      DrawBDYCoordinate(pDC);
      DrawBDTradePrice(pDC);
    } else {
      DrawBDFrame(pDC);
      DrawBDYCoordinate(pDC);
      DrawBDAverageTrent(pDC);
      DrawBDTradePrice(pDC);
      DrawBDMouseMove(pDC);
      DrawBDVolumeCoordinate(pDC);
      DrawBDTradeVolume(pDC);
    }
  });
}

void CKR_TrendChart_BD::DrawPanes(CDC* pDC, const CRect& upper, int upperRows, const CRect& lower, int lowerRows) {
  MinuteGrid(pDC, m_rcFrame, m_dPerMinute, upper, upperRows, lower, m_nRowHeight, m_penGrid, m_penBold, m_penDot, [&] {
    HLine(pDC, lower.left, lower.right, lower.top);
    krdraw::PriceRows(pDC, lower, lowerRows, m_nRowHeight, m_penGrid, m_penBold, false);
  });
}

void CKR_TrendChart_BD::DrawFrame(CDC* pDC) {
  DrawPanes(pDC, m_rcOptPrice, m_nOptRows, m_rcUndPrice, m_nUndRows);
}

void CKR_TrendChart_BD::DrawBDFrame(CDC* pDC) {
  DrawPanes(pDC, m_rcUndPrice, m_nUndRows, m_rcVolume, m_nVolRows);
}

void CKR_TrendChart_BD::DrawXCoordinate(CDC* pDC) {
  Saved(pDC, m_nOptRows >= 2, [&] { TimeAxis(pDC, m_rcFrame, m_dPerMinute); });
}

void CKR_TrendChart_BD::DrawYCoordinate(CDC* pDC) {
  Saved(pDC, m_nOptRows >= 2, [&] {
    double lo, hi;
    PriceRange(m_opt, lo, hi);
    // m_dOptRef is passed by reference: if it is 0 or less, painting replaces it with the
    // reference the axis chose.
    m_optAxis = PricePane(pDC, lo, hi, m_dOptRef, m_nOptRows, m_nOptPrecision, m_nOptPrecision, LabelStyle::Option,
                          m_rcClient, m_rcOptPrice, m_nRowHeight);
  });
}

void CKR_TrendChart_BD::DrawBDYCoordinate(CDC* pDC) {
  Saved(pDC, m_nUndRows >= 2, [&] {
    double lo, hi;
    PriceRange(m_und, lo, hi);
    m_undAxis = PricePane(pDC, lo, hi, m_dUndRef, m_nUndRows, m_nUndPrecision == 3 ? 3 : 4, m_nUndPrecision,
                          LabelStyle::ThreeWay, m_rcClient, m_rcUndPrice, m_nRowHeight);
  });
}

void CKR_TrendChart_BD::DrawTradePrice(CDC* pDC) {
  Saved(pDC, m_nOptRows >= 2, [&] {
    MinuteLine(pDC, m_opt.price, m_opt.lastSlot, m_rcFrame, m_dPerMinute, m_rcOptPrice, m_optAxis, RGB(255, 255, 255));
  });
}

void CKR_TrendChart_BD::DrawAverageTrent(CDC* pDC) {
  Saved(pDC, m_nOptRows >= 2, [&] {
    // The amount is divided by volume and unit: 1,000,000 over 1,000 contracts of 10,000 gives
    // 0.1, on the scale of the option price. The underlying passes 1 instead.
    AverageLine(pDC, m_opt, m_iUnit, m_rcFrame, m_dPerMinute, m_rcOptPrice, m_optAxis, RGB(255, 255, 0));
  });
}

void CKR_TrendChart_BD::DrawBDTradePrice(CDC* pDC) {
  Saved(pDC, m_nUndRows >= 2, [&] {
    MinuteLine(pDC, m_und.price, m_und.lastSlot, m_rcFrame, m_dPerMinute, m_rcUndPrice, m_undAxis, RGB(255, 255, 255));
  });
}

void CKR_TrendChart_BD::DrawBDAverageTrent(CDC* pDC) {
  Saved(pDC, m_nUndRows >= 2, [&] {
    AverageLine(pDC, m_und, 1, m_rcFrame, m_dPerMinute, m_rcUndPrice, m_undAxis, RGB(255, 255, 0));
  });
}

void CKR_TrendChart_BD::DrawBDVolumeCoordinate(CDC* pDC) {
  Saved(pDC, m_nUndRows >= 2, [&] {
    int64_t vmax = 0;
    for (int i = 0; i <= m_und.lastSlot; ++i) vmax = std::max(vmax, m_und.minuteVolume[i]);
    // At least one row is assumed, so VolumeStep never gets 0 rows. With 4 rows and a step of 500
    // the scale ends at 2000, and a volume of 1000 fills half the pane.
    const int rows = m_nVolRows > 0 ? m_nVolRows : 1;
    m_iVolStep = VolumeStep(vmax, rows);
    m_iVolTop = rows * m_iVolStep;
    CKR_DCFontGuard f(Font("Arial", 15, RGB(255, 255, 85), 400), pDC);
    if (m_nVolRows > 0) VolumeLabels(pDC, m_rcClient, m_rcVolume, rows, m_nRowHeight, m_iVolStep, 50);
  });
}

void CKR_TrendChart_BD::DrawBDTradeVolume(CDC* pDC) {
  Saved(pDC, m_nUndRows >= 2 && m_iVolTop > 0, [&] {
    MinuteBars(pDC, m_und.minuteVolume, m_und.lastSlot, m_rcFrame, m_dPerMinute, m_rcVolume, m_iVolTop);
  });
}

void CKR_TrendChart_BD::DrawCursor(CDC* pDC, const PriceAxis& axis, const CRect& area, int precision) {
  if (!m_cur.inFrame) return;
  MinuteCursor(pDC, m_cur, m_rcClient, m_rcFrame, area, axis, precision, m_dPerMinute, m_penGrid, m_cur.inPrice != 0);
}

void CKR_TrendChart_BD::DrawMouseMove(CDC* pDC) {
  if (!pDC || m_nOptRows < 2) return;
  const int saved = pDC->SaveDC();
  std::string t;
  const int slot = CursorSlot(m_cur.x - m_rcFrame.left, m_dPerMinute, &t);
  DrawCursor(pDC, m_optAxis, m_rcOptPrice, m_nOptPrecision);
  {
    CKR_DCFontGuard f(Font("宋体", 13, RGB(255, 255, 255), 400), pDC);
    Text(pDC, "最新:", m_rcTitleBox[0], DT_LEFT | DT_BOTTOM);
    Text(pDC, "涨幅:", m_rcTitleBox[2], DT_LEFT | DT_BOTTOM);
    Text(pDC, "最新:", m_rcBandBox[0], DT_LEFT | DT_BOTTOM);
    Text(pDC, "涨幅:", m_rcBandBox[2], DT_LEFT | DT_BOTTOM);
  }
  // The title follows the cursor only inside the price pane; elsewhere, and to the right of the
  // last slot, it shows the last price.
  const double p = (m_cur.inFrame && m_cur.inPrice) ? SlotPrice(m_opt, slot) : m_opt.lastPrice;
  TitleValues(pDC, p, m_dOptRef, m_nOptPrecision, m_rcTitleBox[1], m_rcTitleBox[3]);
  TitleValues(pDC, m_und.lastPrice, m_dUndRef, m_nOptPrecision, m_rcBandBox[1], m_rcBandBox[3]);
  pDC->RestoreDC(saved);
}

void CKR_TrendChart_BD::DrawBDMouseMove(CDC* pDC) {
  if (!pDC || m_nUndRows < 2) return;
  const int saved = pDC->SaveDC();
  std::string t;
  const int slot = CursorSlot(m_cur.x - m_rcFrame.left, m_dPerMinute, &t);
  DrawCursor(pDC, m_undAxis, m_rcUndPrice, m_nUndPrecision);
  {
    CKR_DCFontGuard f(Font("宋体", 13, RGB(255, 255, 255), 400), pDC);
    if (m_nNineScreen) {
      pDC->SetTextColor(RGB(255, 255, 0));
      Text(pDC, (LPCSTR)m_strUndName, m_rcTitle, DT_LEFT | DT_BOTTOM);
      pDC->SetTextColor(RGB(255, 255, 255));
    }
    Text(pDC, "最新:", m_rcTitleBox[0], DT_LEFT | DT_BOTTOM);
    Text(pDC, "涨幅:", m_rcTitleBox[2], DT_LEFT | DT_BOTTOM);
    Text(pDC, "成交量:", m_rcVolBox[0], DT_LEFT | DT_BOTTOM);
    char buf[32];
    sprintf(buf, "%lld", (long long)m_und.lastMinuteVolume);
    Text(pDC, m_und.lastMinuteVolume ? buf : "-", m_rcVolBox[1], DT_LEFT | DT_BOTTOM);
  }
  const double p = (m_cur.inFrame && m_cur.inPrice) ? SlotPrice(m_und, slot) : m_und.lastPrice;
  TitleValues(pDC, p, m_dUndRef, m_nUndPrecision, m_rcTitleBox[1], m_rcTitleBox[3]);
  pDC->RestoreDC(saved);
}

// Runs before and after the cursor moves, so both positions get repainted. The value boxes are
// listed because their text can change with the slot. Boxes of the mode not shown merely enlarge
// the repainted area.
void CKR_TrendChart_BD::CursorRects(std::vector<CRect>& out) const {
  CursorStrips(m_cur, m_rcClient, m_rcFrame, out);
  out.push_back(m_rcTitleBox[1]);
  out.push_back(m_rcTitleBox[3]);
  out.push_back(m_rcBandBox[1]);
  out.push_back(m_rcBandBox[3]);
  out.push_back(m_rcVolBox[1]);
}

void CKR_TrendChart_BD::OnMouseMove(UINT nFlags, CPoint pt) {
  // The upper pane has the same rectangle in both modes. The empty second rectangle contains no
  // point, so inVolume stays 0.
  TrackCursor(pt, m_rcOptPrice, CRect());
  CWnd::OnMouseMove(nFlags, pt);
}
