// The underlying's intraday chart: the option above its underlying (mode 0) or the underlying with its
// volume (mode 1).
#include <algorithm>

#include "TrendDraw.h"

using namespace krtrend;
using namespace krdraw;

bool KrTrendCodeMatches(const CString& code, const CKRMD_struOptionTickData* first);
void KrTrendToRows(const CKRMD_struOptionTickData* t, int n, std::vector<MinuteRow>& out);

IMPLEMENT_DYNCREATE(CKR_TrendChart_BD, CWnd)

BEGIN_MESSAGE_MAP(CKR_TrendChart_BD, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_WINDOWPOSCHANGED()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CKR_TrendChart_BD::CKR_TrendChart_BD() {}
CKR_TrendChart_BD::~CKR_TrendChart_BD() {}

int CKR_TrendChart_BD::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  MakeGridPens(m_penGrid, m_penBold, m_penDot);
  return 0;
}

void CKR_TrendChart_BD::SetOptionPrice(__int64 refPrice, __int64, int precision, __int64 contractUnit) {
  m_dOptRef = refPrice / 10000.0 + 0.0000005;
  m_nOptPrecision = precision;
  m_iUnit = contractUnit;
  if (m_hWnd) Invalidate(FALSE);
}

void CKR_TrendChart_BD::SetOptionTradeCode(const CString& code) {
  if (!code.IsEmpty()) m_strCode = code;
}

void CKR_TrendChart_BD::SetTrendChartData(CKRMD_struOptionTickData* ticks, int count) {
  m_opt.Clear();
  if (!ticks || count <= 0 || !KrTrendCodeMatches(m_strCode, ticks)) return;
  std::vector<MinuteRow> rows;
  KrTrendToRows(ticks, count, rows);
  BuildMinuteDay(rows.data(), count, m_dOptRef, 0, MinuteRules{}, m_opt);
  if (m_hWnd) Invalidate(FALSE);
}

void CKR_TrendChart_BD::SetBDTrendData(const char* minuteRows, int count) {
  m_und.Clear();
  if (!minuteRows || count <= 0) return;
  const KRMD_struStockMinute* m = reinterpret_cast<const KRMD_struStockMinute*>(minuteRows);
  if (m_nMode == 1) {
    char name[33];
    memcpy(name, m[0].szName, 32);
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
  BuildMinuteDay(rows.data(), count, m_dUndRef, 0, r, m_und);
  if (m_hWnd) Invalidate(FALSE);
}

void CKR_TrendChart_BD::SetBDSnapShot(const char* snapshot) {
  if (!snapshot) return;
  const CKRDCM_struStockMarketData* s = reinterpret_cast<const CKRDCM_struStockMarketData*>(snapshot);
  m_dUndRef = s->nPreClose / 10000.0;
  m_nUndPrecision = s->nDecimals;
}

void CKR_TrendChart_BD::SetShowMode(int mode) {
  m_nMode = mode;
  CalcLayout();
  if (m_hWnd) Invalidate(FALSE);
}

void CKR_TrendChart_BD::CleanGraph() {
  m_opt.Clear();
  m_optAxis = PriceAxis();
  for (double& p : m_und.price) p = 0;
  m_undAxis = PriceAxis();
  if (m_hWnd) Invalidate(FALSE);
}

namespace {
// Rows of an area from its top, even, bottom snapped.
int EvenRows(CRect& area, int rowHeight) {
  int rows = area.Height() > 0 ? area.Height() / rowHeight : 0;
  if (rows % 2) --rows;
  area.bottom = area.top + rows * rowHeight;
  return rows;
}
}  // namespace

void CKR_TrendChart_BD::CalcLayout() {
  if (!m_hWnd) return;
  GetClientRect(&m_rcClient);
  m_rcFrame.SetRect(m_rcClient.left + 50, m_rcClient.top + 20, m_rcClient.right - 55, m_rcClient.bottom - 20);
  m_nRowHeight = (m_rcClient.Height() - 40) / 18;
  if (m_nRowHeight <= 0) m_nRowHeight = 25;
  const int fh0 = m_rcFrame.Height();
  m_rcFrame.top = m_nMode == 1 ? m_rcClient.top + 52 : m_rcClient.top + 20 + (fh0 > 0 ? fh0 % 18 : 0);
  m_dPerMinute = m_rcFrame.Width() / 241.0;
  const int fh = m_rcFrame.Height();
  m_rcOptPrice.SetRect(m_rcFrame.left, m_rcFrame.top, m_rcFrame.right, m_rcFrame.top + (fh > 0 ? 2 * fh / 3 : 0));
  m_nOptRows = EvenRows(m_rcOptPrice, m_nRowHeight);
  const int x0 = m_rcFrame.left + (m_nMode == 1 && m_nNineScreen ? 140 : 0);
  const int tb = m_rcFrame.top - 2;
  m_rcTitle.SetRect(m_rcFrame.left, m_rcClient.top, m_rcClient.right, tb);
  m_rcTitleBox[0].SetRect(x0, m_rcClient.top, x0 + 35, tb);
  m_rcTitleBox[1].SetRect(x0 + 37, m_rcClient.top, x0 + 92, tb);
  m_rcTitleBox[2].SetRect(x0 + 94, m_rcClient.top, x0 + 129, tb);
  m_rcTitleBox[3].SetRect(x0 + 131, m_rcClient.top, x0 + 186, tb);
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

BOOL CKR_TrendChart_BD::OnEraseBkgnd(CDC*) {
  return TRUE;
}

void CKR_TrendChart_BD::OnPaint() {
  UpdateClip clip(m_hWnd);
  CPaintDC dc(this);
  CKR_MemDC mem(&dc);
  clip.Apply(mem);
  CDC* pDC = &mem;
  pDC->SetBkMode(TRANSPARENT);
  pDC->FillSolidRect(&m_rcClient, RGB(0, 0, 0));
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
}

void CKR_TrendChart_BD::DrawFrame(CDC* pDC) {
  if (!pDC || m_rcFrame.Width() <= 0 || m_rcFrame.Height() <= 0) return;
  const int saved = pDC->SaveDC();
  pDC->SelectObject(&m_penGrid);
  pDC->SelectStockObject(NULL_BRUSH);
  pDC->Rectangle(&m_rcFrame);
  if (m_nOptRows >= 2) {
    krdraw::PriceRows(pDC, m_rcOptPrice, m_nOptRows, m_nRowHeight, m_penGrid, m_penBold, true);
    pDC->SelectObject(&m_penGrid);
    HLine(pDC, m_rcUndPrice.left, m_rcUndPrice.right, m_rcUndPrice.top);
    krdraw::PriceRows(pDC, m_rcUndPrice, m_nUndRows, m_nRowHeight, m_penGrid, m_penBold, false);
    HourLines(pDC, m_rcFrame, m_dPerMinute, m_rcOptPrice, m_penDot, m_penGrid);
    HourLines(pDC, m_rcFrame, m_dPerMinute, m_rcUndPrice, m_penDot, m_penGrid);
  }
  pDC->RestoreDC(saved);
}

void CKR_TrendChart_BD::DrawBDFrame(CDC* pDC) {
  if (!pDC || m_rcFrame.Width() <= 0 || m_rcFrame.Height() <= 0) return;
  const int saved = pDC->SaveDC();
  pDC->SelectObject(&m_penGrid);
  pDC->SelectStockObject(NULL_BRUSH);
  pDC->Rectangle(&m_rcFrame);
  if (m_nUndRows >= 2) {
    krdraw::PriceRows(pDC, m_rcUndPrice, m_nUndRows, m_nRowHeight, m_penGrid, m_penBold, true);
    pDC->SelectObject(&m_penGrid);
    HLine(pDC, m_rcVolume.left, m_rcVolume.right, m_rcVolume.top);
    krdraw::PriceRows(pDC, m_rcVolume, m_nVolRows, m_nRowHeight, m_penGrid, m_penBold, false);
    HourLines(pDC, m_rcFrame, m_dPerMinute, m_rcUndPrice, m_penDot, m_penGrid);
    HourLines(pDC, m_rcFrame, m_dPerMinute, m_rcVolume, m_penDot, m_penGrid);
  }
  pDC->RestoreDC(saved);
}

void CKR_TrendChart_BD::DrawXCoordinate(CDC* pDC) {
  if (!pDC || m_nOptRows < 2) return;
  const int saved = pDC->SaveDC();
  TimeAxis(pDC, m_rcFrame, m_dPerMinute);
  pDC->RestoreDC(saved);
}

namespace {
void Range(const MinuteDay& d, double& lo, double& hi) {
  lo = hi = d.price[0];
  for (int i = 1; i <= d.lastSlot; ++i) {
    lo = std::min(lo, d.price[i]);
    hi = std::max(hi, d.price[i]);
  }
}
}  // namespace

void CKR_TrendChart_BD::DrawYCoordinate(CDC* pDC) {
  if (!pDC || m_nOptRows < 2) return;
  const int saved = pDC->SaveDC();
  double lo, hi;
  Range(m_opt, lo, hi);
  m_optAxis = CenteredPriceAxis(lo, hi, m_dOptRef, m_nOptRows, m_nOptPrecision);
  if (m_dOptRef <= 0) m_dOptRef = m_optAxis.ref;
  PriceLabelsAt(pDC, PriceLabels(m_optAxis, m_nOptRows, m_nOptPrecision, LabelStyle::Option), m_rcClient, m_rcOptPrice,
                m_nRowHeight);
  pDC->RestoreDC(saved);
}

void CKR_TrendChart_BD::DrawBDYCoordinate(CDC* pDC) {
  if (!pDC || m_nUndRows < 2) return;
  const int saved = pDC->SaveDC();
  double lo, hi;
  Range(m_und, lo, hi);
  m_undAxis = CenteredPriceAxis(lo, hi, m_dUndRef, m_nUndRows, m_nUndPrecision == 3 ? 3 : 4);
  if (m_dUndRef <= 0) m_dUndRef = m_undAxis.ref;
  PriceLabelsAt(pDC, PriceLabels(m_undAxis, m_nUndRows, m_nUndPrecision, LabelStyle::ThreeWay), m_rcClient,
                m_rcUndPrice, m_nRowHeight);
  pDC->RestoreDC(saved);
}

void CKR_TrendChart_BD::DrawTradePrice(CDC* pDC) {
  if (!pDC || m_nOptRows < 2) return;
  const int saved = pDC->SaveDC();
  MinuteLine(pDC, m_opt.price, m_opt.lastSlot, m_rcFrame, m_dPerMinute, m_rcOptPrice, m_optAxis, RGB(255, 255, 255));
  pDC->RestoreDC(saved);
}

void CKR_TrendChart_BD::DrawAverageTrent(CDC* pDC) {
  if (!pDC || m_nOptRows < 2) return;
  const int saved = pDC->SaveDC();
  AverageLine(pDC, m_opt, m_iUnit, m_rcFrame, m_dPerMinute, m_rcOptPrice, m_optAxis, RGB(255, 255, 0));
  pDC->RestoreDC(saved);
}

void CKR_TrendChart_BD::DrawBDTradePrice(CDC* pDC) {
  if (!pDC || m_nUndRows < 2) return;
  const int saved = pDC->SaveDC();
  MinuteLine(pDC, m_und.price, m_und.lastSlot, m_rcFrame, m_dPerMinute, m_rcUndPrice, m_undAxis, RGB(255, 255, 255));
  pDC->RestoreDC(saved);
}

void CKR_TrendChart_BD::DrawBDAverageTrent(CDC* pDC) {
  if (!pDC || m_nUndRows < 2) return;
  const int saved = pDC->SaveDC();
  AverageLine(pDC, m_und, 1, m_rcFrame, m_dPerMinute, m_rcUndPrice, m_undAxis, RGB(255, 255, 0));
  pDC->RestoreDC(saved);
}

void CKR_TrendChart_BD::DrawBDVolumeCoordinate(CDC* pDC) {
  if (!pDC || m_nUndRows < 2) return;
  const int saved = pDC->SaveDC();
  int64_t vmax = 0;
  for (int i = 0; i <= m_und.lastSlot; ++i) vmax = std::max(vmax, m_und.minuteVolume[i]);
  const int rows = m_nVolRows > 0 ? m_nVolRows : 1;
  m_iVolStep = VolumeStep(vmax, rows);
  m_iVolTop = rows * m_iVolStep;
  CKR_DCFontGuard f(Font("Arial", 15, RGB(255, 255, 85), 400), pDC);
  char buf[32];
  const std::vector<int> shown = LabelRows(rows, m_nRowHeight, 0);
  for (int n = rows; n >= 1 && m_nVolRows > 0; --n) {
    if (!std::binary_search(shown.begin(), shown.end(), rows - n)) continue;
    const int y = m_rcVolume.top + (rows - n) * m_nRowHeight;
    sprintf(buf, "%lld", (long long)(n * m_iVolStep));
    Text(pDC, buf, CRect(m_rcClient.left, y - 10, m_rcVolume.left - 5, y + 10), DT_RIGHT | DT_VCENTER);
    Text(pDC, buf, CRect(m_rcVolume.right + 5, y - 10, m_rcVolume.right + 50, y + 10), DT_LEFT | DT_VCENTER);
  }
  pDC->RestoreDC(saved);
}

void CKR_TrendChart_BD::DrawBDTradeVolume(CDC* pDC) {
  if (!pDC || m_nUndRows < 2 || m_iVolTop <= 0) return;
  const int saved = pDC->SaveDC();
  MinuteBars(pDC, m_und.minuteVolume, m_und.lastSlot, m_rcFrame, m_dPerMinute, m_rcVolume, m_iVolTop);
  pDC->RestoreDC(saved);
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

void CKR_TrendChart_BD::CursorRects(std::vector<CRect>& out) const {
  CursorStrips(m_cur, m_rcClient, m_rcFrame, out);
  out.push_back(m_rcTitleBox[1]);
  out.push_back(m_rcTitleBox[3]);
  out.push_back(m_rcBandBox[1]);
  out.push_back(m_rcBandBox[3]);
  out.push_back(m_rcVolBox[1]);
}

void CKR_TrendChart_BD::OnMouseMove(UINT nFlags, CPoint pt) {
  CursorMove(this, m_cur, pt, m_rcFrame, m_rcOptPrice, CRect(), [this](std::vector<CRect>& v) { CursorRects(v); });
  CWnd::OnMouseMove(nFlags, pt);
}

void CKR_TrendChart_BD::OnMouseLeave() {
  CursorLeave(this, m_cur, [this](std::vector<CRect>& v) { CursorRects(v); });
  CWnd::OnMouseLeave();
}

void CKR_TrendChart_BD::OnLButtonDown(UINT nFlags, CPoint pt) {
  PostUp(this, 4, WM_KR_TRENDCLICK);
  CWnd::OnLButtonDown(nFlags, pt);
}

void CKR_TrendChart_BD::OnLButtonDblClk(UINT nFlags, CPoint pt) {
  PostUp(this, 4, WM_KR_SHOWCONTRACT);
  CWnd::OnLButtonDblClk(nFlags, pt);
}
