// The option's intraday chart.
#include <algorithm>

#include "TrendDraw.h"

using namespace krtrend;
using namespace krdraw;

IMPLEMENT_DYNCREATE(CKR_TrendChart, CWnd)

BEGIN_MESSAGE_MAP(CKR_TrendChart, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_WINDOWPOSCHANGED()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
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

// Used by the underlying chart too.
bool KrTrendCodeMatches(const CString& code, const CKRMD_struOptionTickData* first) {
  char c[25];
  memcpy(c, first->szTradeCode, 24);
  c[24] = 0;
  return !code.IsEmpty() && code == c;
}
void KrTrendToRows(const CKRMD_struOptionTickData* t, int n, std::vector<MinuteRow>& out) {
  ToRows(t, n, out);
}

CKR_TrendChart::CKR_TrendChart() {}
CKR_TrendChart::~CKR_TrendChart() {}

int CKR_TrendChart::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  MakeGridPens(m_penGrid, m_penBold, m_penDot);
  return 0;
}

void CKR_TrendChart::SetOptionPrice(__int64 refPrice, __int64 refOpenInterest, int precision, __int64 contractUnit) {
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
  m_day.Clear();
  if (!ticks || count <= 0 || !KrTrendCodeMatches(m_strCode, ticks)) return;
  std::vector<MinuteRow> rows;
  ToRows(ticks, count, rows);
  BuildMinuteDay(rows.data(), count, m_dRefPrice, m_iRefOpenInterest, MinuteRules{}, m_day);
  if (m_strName.IsEmpty()) {
    char name[33];
    memcpy(name, ticks[0].szName, 32);
    name[32] = 0;
    m_strName = name;
  }
  m_rcVolData = m_rcVolume;
  m_rcVolData.right = m_rcVolume.left + (int)(m_rcFrame.Width() / 241.0 * m_day.lastSlot);
  if (m_hWnd) Invalidate(FALSE);
}

void CKR_TrendChart::CleanGraph() {
  m_day.Clear();
  m_axis = PriceAxis();
  m_iVolStep = m_iVolTop = 0;
  m_oiAxis = IntAxis();
  if (m_hWnd) Invalidate(FALSE);
}

void CKR_TrendChart::Layout() {
  GetClientRect(&m_rcClient);
  m_rcFrame.SetRect(m_rcClient.left + 50, m_rcClient.top + 20, m_rcClient.right - 55, m_rcClient.bottom - 20);
  int fh = m_rcFrame.Height();
  m_nRowHeight = fh > 0 ? fh / 18 : 0;
  if (m_nRowHeight <= 0) m_nRowHeight = 25;
  if (fh > 0) m_rcFrame.top += fh % 18;
  m_rcTitle.SetRect(m_rcFrame.left, m_rcClient.top, m_rcClient.right, m_rcFrame.top - 2);
  const int x0 = m_rcFrame.left + (m_nNineScreen ? 140 : 0);
  const int tb = m_rcFrame.top - 2;
  m_rcTitleBox[0].SetRect(x0, m_rcClient.top, x0 + 35, tb);
  m_rcTitleBox[1].SetRect(x0 + 37, m_rcClient.top, x0 + 92, tb);
  m_rcTitleBox[2].SetRect(x0 + 94, m_rcClient.top, x0 + 129, tb);
  m_rcTitleBox[3].SetRect(x0 + 131, m_rcClient.top, x0 + 186, tb);
  m_dPerMinute = m_rcFrame.Width() / 241.0;
  fh = m_rcFrame.Height();
  m_rcPrice.SetRect(m_rcFrame.left, m_rcFrame.top, m_rcFrame.right, m_rcFrame.top + 2 * fh / 3);
  m_nPriceRows = m_rcPrice.Height() > 0 ? m_rcPrice.Height() / m_nRowHeight : 0;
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
    m_rcFrame.bottom -= cut;
  }
  m_rcVolData = m_rcVolume;
  m_rcVolData.right = m_rcVolume.left + (int)(m_rcFrame.Width() / 241.0 * m_day.lastSlot);
}

void CKR_TrendChart::OnWindowPosChanged(WINDOWPOS* wp) {
  CWnd::OnWindowPosChanged(wp);
  Layout();
}

BOOL CKR_TrendChart::OnEraseBkgnd(CDC*) {
  return TRUE;
}

void CKR_TrendChart::OnPaint() {
  UpdateClip clip(m_hWnd);
  CPaintDC dc(this);
  CKR_MemDC mem(&dc);
  clip.Apply(mem);
  CDC* pDC = &mem;
  pDC->SetBkMode(TRANSPARENT);
  pDC->FillSolidRect(&m_rcClient, RGB(0, 0, 0));
  DrawFrame(pDC);
  DrawXCoordinate(pDC);
  DrawYCoordinate(pDC);
  DrawAverageTrent(pDC);
  DrawTradePrice(pDC);
  DrawTradeVolume(pDC);
  DrawPositionLine(pDC);
  DrawMouseMove(pDC);
}

void CKR_TrendChart::DrawFrame(CDC* pDC) {
  if (!pDC || m_rcFrame.Width() <= 0 || m_rcFrame.Height() <= 0) return;
  const int saved = pDC->SaveDC();
  pDC->SelectObject(&m_penGrid);
  pDC->SelectStockObject(NULL_BRUSH);
  pDC->Rectangle(&m_rcFrame);
  if (m_nPriceRows >= 2) {
    krdraw::PriceRows(pDC, m_rcPrice, m_nPriceRows, m_nRowHeight, m_penGrid, m_penBold, true);
    pDC->SelectObject(&m_penGrid);
    for (int d = 0; d < m_nVolumeRows; ++d)
      HLine(pDC, m_rcVolume.left, m_rcVolume.right, m_rcVolume.top + d * m_nRowHeight);
    HourLines(pDC, m_rcFrame, m_dPerMinute, m_rcPrice, m_penDot, m_penGrid);
    HourLines(pDC, m_rcFrame, m_dPerMinute, m_rcVolume, m_penDot, m_penGrid);
  }
  pDC->RestoreDC(saved);
}

void CKR_TrendChart::DrawXCoordinate(CDC* pDC) {
  if (!pDC || m_nPriceRows < 2) return;
  const int saved = pDC->SaveDC();
  TimeAxis(pDC, m_rcFrame, m_dPerMinute);
  pDC->RestoreDC(saved);
}

void CKR_TrendChart::DrawYCoordinate(CDC* pDC) {
  if (!pDC || m_nPriceRows < 2) return;
  const int saved = pDC->SaveDC();
  const MinuteDay& d = m_day;
  double lo = d.price[0], hi = d.price[0];
  int64_t vmax = d.minuteVolume[0], oiLo = d.openInterest[0], oiHi = d.openInterest[0];
  for (int i = 1; i <= d.lastSlot; ++i) {
    lo = std::min(lo, d.price[i]);
    hi = std::max(hi, d.price[i]);
    vmax = std::max(vmax, d.minuteVolume[i]);
    if (d.openInterest[i] > oiHi)
      oiHi = d.openInterest[i];
    else if (d.openInterest[i] < oiLo)
      oiLo = d.openInterest[i];
  }
  const int vrows = m_nVolumeRows > 0 ? m_nVolumeRows : 1;
  m_iVolStep = VolumeStep(vmax, vrows);
  m_iVolTop = vrows * m_iVolStep;
  {
    CKR_DCFontGuard f(Font("Arial", 15, RGB(255, 255, 85), 400), pDC);
    char buf[32];
    const std::vector<int> shown = LabelRows(vrows, m_nRowHeight, 0);
    for (int n = vrows; n >= 1 && m_nVolumeRows > 0; --n) {
      if (!std::binary_search(shown.begin(), shown.end(), vrows - n)) continue;
      const int y = m_rcVolume.top + (vrows - n) * m_nRowHeight;
      sprintf(buf, "%lld", (long long)(n * m_iVolStep));
      Text(pDC, buf, CRect(m_rcClient.left, y - 10, m_rcVolume.left - 5, y + 10), DT_RIGHT | DT_VCENTER);
    }
    m_oiAxis = OpenInterestAxis(oiLo, oiHi, vrows);
    const std::vector<int> oiShown = LabelRows(m_oiAxis.rows, m_nRowHeight, 0);
    for (int j = 0; j <= m_oiAxis.rows && m_nVolumeRows > 0; ++j) {
      if (!std::binary_search(oiShown.begin(), oiShown.end(), j)) continue;
      const int y = m_rcVolume.top + j * m_nRowHeight;
      sprintf(buf, "%lld", (long long)((m_oiAxis.rows - j) * m_oiAxis.step + oiLo));
      Text(pDC, buf, CRect(m_rcFrame.right + 5, y - 10, m_rcClient.right, y + 10), DT_LEFT | DT_VCENTER);
    }
  }
  m_axis = CenteredPriceAxis(lo, hi, m_dRefPrice, m_nPriceRows, m_nPrecision);
  if (m_dRefPrice <= 0) m_dRefPrice = m_axis.ref;
  PriceLabelsAt(pDC, PriceLabels(m_axis, m_nPriceRows, m_nPrecision, LabelStyle::Option), m_rcClient, m_rcPrice,
                m_nRowHeight);
  pDC->RestoreDC(saved);
}

void CKR_TrendChart::DrawTradePrice(CDC* pDC) {
  if (!pDC || m_nPriceRows < 2) return;
  const int saved = pDC->SaveDC();
  MinuteLine(pDC, m_day.price, m_day.lastSlot, m_rcFrame, m_dPerMinute, m_rcPrice, m_axis, RGB(255, 255, 255));
  pDC->RestoreDC(saved);
}

void CKR_TrendChart::DrawAverageTrent(CDC* pDC) {
  if (!pDC || m_nPriceRows < 2) return;
  const int saved = pDC->SaveDC();
  AverageLine(pDC, m_day, m_iUnit, m_rcFrame, m_dPerMinute, m_rcPrice, m_axis, RGB(255, 255, 85));
  pDC->RestoreDC(saved);
}

void CKR_TrendChart::DrawTradeVolume(CDC* pDC) {
  if (!pDC || m_nPriceRows < 2 || m_iVolTop <= 0) return;
  const int saved = pDC->SaveDC();
  MinuteBars(pDC, m_day.minuteVolume, m_day.lastSlot, m_rcFrame, m_dPerMinute, m_rcVolume, m_iVolTop);
  pDC->RestoreDC(saved);
}

void CKR_TrendChart::DrawPositionLine(CDC* pDC) {
  if (!pDC || m_nPriceRows < 2) return;
  const int64_t span = m_oiAxis.top - m_oiAxis.bottom;
  if (span <= 0) return;
  const int saved = pDC->SaveDC();
  std::vector<POINT> pts;
  for (int i = 0; i <= m_day.lastSlot; ++i) {
    if (!m_day.openInterest[i]) continue;
    POINT p;
    p.x = (int)((i + 1) * m_dPerMinute - 0.5 * m_dPerMinute + m_rcFrame.left);
    p.y = m_rcVolume.bottom - (int)((double)(m_day.openInterest[i] - m_oiAxis.bottom) * m_rcVolume.Height() / span);
    pts.push_back(p);
  }
  CPen pen(PS_SOLID, 1, RGB(192, 192, 192));
  pDC->SelectObject(&pen);
  PolyRuns(pDC, pts);
  pDC->RestoreDC(saved);
}

void CKR_TrendChart::DrawMouseMove(CDC* pDC) {
  if (!pDC) return;
  const int saved = pDC->SaveDC();
  ShowValues(pDC);
  pDC->RestoreDC(saved);
}

void CKR_TrendChart::ShowValues(CDC* pDC) {
  if (m_rcFrame.Width() <= 0 || m_nPriceRows < 2) return;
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
    if (m_cur.inFrame && m_cur.inVolume && slot >= 0 && slot <= m_day.lastSlot) {
      vol = m_day.minuteVolume[slot];
      oi = m_day.openInterest[slot];
    }
    char buf[32];
    pDC->SetTextColor(RGB(255, 255, 85));
    sprintf(buf, "%lld", (long long)vol);
    Text(pDC, vol ? buf : "-", m_rcVolBox[1], DT_LEFT | DT_VCENTER);
    pDC->SetTextColor(RGB(255, 255, 255));
    sprintf(buf, "%lld", (long long)oi);
    Text(pDC, oi ? buf : "-", m_rcVolBox[3], DT_LEFT | DT_VCENTER);
  }
  const double p = (m_cur.inFrame && m_cur.inPrice && slot >= 0) ? SlotPrice(m_day, slot) : m_day.lastPrice;
  TitleValues(pDC, p, m_dRefPrice, m_nPrecision, m_rcTitleBox[1], m_rcTitleBox[3]);
}

void CKR_TrendChart::CursorRects(std::vector<CRect>& out) const {
  CursorStrips(m_cur, m_rcClient, m_rcFrame, out);
  out.push_back(m_rcVolBox[1]);
  out.push_back(m_rcVolBox[3]);
  out.push_back(m_rcTitleBox[1]);
  out.push_back(m_rcTitleBox[3]);
}

void CKR_TrendChart::OnMouseMove(UINT nFlags, CPoint pt) {
  CursorMove(this, m_cur, pt, m_rcFrame, m_rcPrice, m_rcVolData, [this](std::vector<CRect>& v) { CursorRects(v); });
  CWnd::OnMouseMove(nFlags, pt);
}

void CKR_TrendChart::OnMouseHover(UINT, CPoint) {}

void CKR_TrendChart::OnMouseLeave() {
  CursorLeave(this, m_cur, [this](std::vector<CRect>& v) { CursorRects(v); });
  CWnd::OnMouseLeave();
}

void CKR_TrendChart::OnLButtonDown(UINT nFlags, CPoint pt) {
  PostUp(this, 4, WM_KR_TRENDCLICK);
  CWnd::OnLButtonDown(nFlags, pt);
}

void CKR_TrendChart::OnLButtonDblClk(UINT nFlags, CPoint pt) {
  PostUp(this, 4, WM_KR_SHOWCONTRACT);
  CWnd::OnLButtonDblClk(nFlags, pt);
}
