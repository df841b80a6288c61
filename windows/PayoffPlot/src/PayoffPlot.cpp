// The payoff graph window: the curve from PlaybookStore, the figures and draw list from PayoffLayout, the
// drawing with GDI+ into a memory DC.
#include <winsock2.h>

#include <cstring>
#include <new>

#include "KrDialogExt.h"  // CKR_MemDC
#include "KrPayoffPlot.h"
#include "KrPluginApp.h"
#include "KrPlaybookStore.h"
#include "KrPngButton.h"  // KrLoadProgramImage

// ---- application object ----------------------------------------------------------------------------------

CKR_PluginApp theApp(TRUE);

// ---- window ----------------------------------------------------------------------------------------------

namespace {

// Size of one curve record in bytes, as an int. The points live in a char buffer, so m_nCapacity
// counts bytes while m_nCount counts records.
const int kPointSize = sizeof(KR_struPolicyPoint);

// The value is taken as GDI+ ARGB with alpha in the top byte; a colour without that byte would
// draw as fully transparent.
Gdiplus::Color Argb(uint32_t c) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(c)); }
Gdiplus::PointF ToGdip(krpayoff::PointF p) { return Gdiplus::PointF(p.x, p.y); }

}  // namespace

BEGIN_MESSAGE_MAP(CPayoffPlotic, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPayoffPlotic::CPayoffPlotic() : m_pData(new char[KR_PAYOFF_DATA_SIZE]()) {}

// The window owns all three. The points buffer may come from ShowCurve or from OnGetPolicyData, so
// both must allocate it as a char array for this delete[] to match.
CPayoffPlotic::~CPayoffPlotic() {
  delete m_pMark;
  delete[] m_pPoints;
  delete[] m_pData;
}

// Asks again with the stored strategy, contracts and market. The buffer pointer and count are
// updated by the call; a non-zero result is passed on and leaves the capacity as it was.
int CPayoffPlotic::AskCurve() {
  const int r = OnGetPolicyData(static_cast<__int64>(m_nStrategyId), m_pData, m_nMarket, m_pPoints, m_nCount,
                                m_nCapacity);
  if (r != 0) return r;
  // PlaybookStore either filled the array it was given or handed back a new one: the capacity grows to
  // the largest curve seen.
  if (m_nCount > 0 && m_nCount * kPointSize > m_nCapacity) m_nCapacity = m_nCount * kPointSize;
  return 0;
}

// Stores the contracts, asks for the curve at once and starts the refresh that repeats the
// question each second.
void CPayoffPlotic::SetReqPolicyData(int strategyId, char* data, int length, int market) {
  // A refused call changes nothing: strategy, market, curve and timer stay as they were. The
  // length must be below the buffer size, so at least one zero byte always follows the data.
  if (!data || length < 1 || length >= KR_PAYOFF_DATA_SIZE) return;
  // Clearing first keeps records of an earlier, longer request from following a shorter one, such
  // as a call and a put followed by a single option.
  std::memset(m_pData, 0, KR_PAYOFF_DATA_SIZE);
  std::memcpy(m_pData, data, static_cast<size_t>(length));
  m_nStrategyId = strategyId;
  m_nMarket = market;
  if (AskCurve() == 0 && m_pPoints && m_nCount > 0 && m_hWnd) Invalidate(FALSE);
  // The timer starts even when no curve came, so a later tick can fetch one. Before the window
  // exists no timer is set, and the call must be made again for the refresh to run.
  if (m_hWnd) SetTimer(KR_PAYOFF_TIMER, 1000);
}

// Shows points supplied by the caller, which are copied and need not outlive the call. A count of
// 0 is valid, even with a null pointer, and leaves only the background.
void CPayoffPlotic::ShowCurve(const KR_struPolicyPoint* points, int count, int strategyId) {
  if (count < 0 || (count > 0 && !points)) return;
  if (count * kPointSize > m_nCapacity) {
    delete[] m_pPoints;
    m_pPoints = new char[static_cast<size_t>(count) * kPointSize];
    m_nCapacity = count * kPointSize;
  }
  if (count > 0) std::memcpy(m_pPoints, points, static_cast<size_t>(count) * kPointSize);
  m_nCount = count;
  m_nStrategyId = strategyId;
  m_nMarket = -1;  // the refresh asks only for contracts given by SetReqPolicyData
  if (m_hWnd) Invalidate(FALSE);
}

// A tick is used only when the window is visible, the last paint has finished and no refresh is
// under way. Both flags are 1 when idle; clearing m_nRefreshIdle around AskCurve stops a tick that
// arrives during the call from starting a second one.
void CPayoffPlotic::OnTimer(UINT_PTR id) {
  if (id == KR_PAYOFF_TIMER && IsWindowVisible() && m_nRefreshIdle == 1 && m_nPaintDone == 1) {
    m_nRefreshIdle = 0;
    // After ShowCurve the market is -1, so a timer still running from an earlier request cannot
    // replace the curve shown.
    if (m_pData && m_nStrategyId != -1 && m_nMarket != -1 && AskCurve() == 0) Invalidate(FALSE);
    m_nRefreshIdle = 1;
  }
  CWnd::OnTimer(id);
}

void CPayoffPlotic::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  GetClientRect(&m_rcClient);
}

// TRUE tells Windows the background is done. OnPaint fills the whole client area itself, and a
// separate erase would flicker.
BOOL CPayoffPlotic::OnEraseBkgnd(CDC*) { return TRUE; }

void CPayoffPlotic::OnPaint() {
  m_nPaintDone = 0;
  CPaintDC paint(this);
  {
    CKR_MemDC dc(&paint);
    dc.SetBkMode(TRANSPARENT);
    // Read again before the fill, since Draw lays the graph out to this rectangle's width and
    // height.
    GetClientRect(&m_rcClient);
    dc.FillSolidRect(&m_rcClient, krpayoff::kBackgroundRef);
    Draw(&dc);
    ++m_nPaints;
  }  // the memory DC copies itself to the window here
  m_nPaintDone = 1;
}

void CPayoffPlotic::Draw(CDC* pDC) {
  // Reset before the early return, so that a window without points reports a background-only list
  // rather than the shapes of its last curve.
  m_list = krpayoff::DrawList();
  if (!m_pPoints || m_nCount <= 0) return;
  const KR_struPolicyPoint* pts = Points();
  const int w = m_rcClient.Width(), h = m_rcClient.Height();
  const krpayoff::Frame f = krpayoff::Measure(pts, m_nCount, w, h);
  m_dHigh = f.hi;
  m_dLow = f.lo;
  m_dXScale = f.xScale;
  m_dYScale = f.yScale;
  m_ptFirst = ToGdip(f.s0);
  m_ptLast = ToGdip(f.s1);
  // DrawPoint joins each point to the previous one. Starting at the first point makes the first
  // segment zero length; otherwise a line would come in from the end of the last paint.
  m_ptPrev = m_ptFirst;
  m_strikes.clear();
  m_breakEvens.clear();
  for (const krpayoff::PointF& p : f.strikes) m_strikes.push_back(ToGdip(p));
  for (const krpayoff::PointF& p : f.breakEvens) m_breakEvens.push_back(ToGdip(p));
  m_strikePoints = f.strikePoints;
  m_breakEvenPoints = f.breakEvenPoints;
  m_list = krpayoff::Layout(pts, m_nCount, w, h, m_nStrategyId);
  DrawGradientGraph(pDC, m_nStrategyId);
}

// The painter for the kind runs first and sets m_nShapeDrawn; the curve, dots, axis and markers
// then go on top of its areas. Changing the order would let the fills cover them.
void CPayoffPlotic::DrawGradientGraph(CDC* pDC, int strategyId) {
  if (strategyId == -1 || !pDC) return;
  Gdiplus::Graphics g(pDC->GetSafeHdc());
  switch (strategyId) {
    case 1: BullMarketBuyCall(&g); break;
    case 2: BullMarketSellPut(&g); break;
    case 3: BearMarketBuyPut(&g); break;
    case 4: BearMarketSellCall(&g); break;
    case 5: IntervalSellCallPut(&g); break;
    case 6: IntervalSellDifPriceCallPut(&g); break;
    case 7: IntervalBuyCallPut(&g); break;
    case 8: IntervalBuyDifPriceCallPut(&g); break;
    default: m_nShapeDrawn = 0; break;  // no painter: the background only
  }
  // When the layout found nothing to draw for the kind, the axis is left out too.
  if (!m_nShapeDrawn) return;

  const Gdiplus::SmoothingMode smoothing = g.GetSmoothingMode();
  for (const krpayoff::PointF& p : m_list.curve) DrawPoint(&g, p.x, p.y);
  g.SetSmoothingMode(smoothing);  // the curve alone is smoothed
  for (const krpayoff::Dot& d : m_list.dots) {
    Gdiplus::SolidBrush brush(Argb(d.colour));
    g.FillEllipse(&brush, d.left, d.top, 4, 4);
  }
  Gdiplus::Pen axis(Argb(krpayoff::kAxis), 1.0f);
  axis.SetEndCap(Gdiplus::LineCapArrowAnchor);
  g.DrawLine(&axis, ToGdip(m_list.axis.from), ToGdip(m_list.axis.to));
  // Each marker is 10 px square, drawn from 5 px left of and above its point so that it is centred
  // there.
  if (!m_list.markers.empty()) {
    if (!m_pMark) m_pMark = KrLoadProgramImage(L"t.png");  // not read again on every paint
    if (m_pMark)
      for (const krpayoff::PointF& p : m_list.markers) g.DrawImage(m_pMark, p.x - 5, p.y - 5, 10.0f, 10.0f);
  }
}

// Every kind renders its own part of the draw list; which kind made which areas and labels is the layout's.
void CPayoffPlotic::PaintShape(Gdiplus::Graphics* g) {
  // Records the layout's verdict for DrawGradientGraph, which reads it as soon as the painter
  // returns.
  m_nShapeDrawn = m_list.backgroundOnly ? 0 : 1;
  if (!m_nShapeDrawn) return;
  for (const krpayoff::Area& a : m_list.areas) {
    std::vector<Gdiplus::PointF> path;
    for (const krpayoff::PointF& p : a.path) path.push_back(ToGdip(p));
    if (a.solid) {
      Gdiplus::SolidBrush brush(Argb(a.fill));
      g->FillPolygon(&brush, path.data(), static_cast<INT>(path.size()));
      continue;
    }
    Gdiplus::GraphicsPath gp;
    gp.AddPolygon(path.data(), static_cast<INT>(path.size()));
    // The gradient runs from the centre colour to the surround colours, which GDI+ assigns to the
    // path's points in order, so both lists must keep the same corner order.
    Gdiplus::PathGradientBrush brush(&gp);
    brush.SetCenterPoint(ToGdip(a.centre));
    brush.SetCenterColor(Argb(a.centreColour));
    std::vector<Gdiplus::Color> around;
    for (uint32_t c : a.surround) around.push_back(Argb(c));
    // SetSurroundColors takes the count through a pointer and writes back how many it used, hence
    // a variable.
    INT n = static_cast<INT>(around.size());
    brush.SetSurroundColors(around.data(), &n);
    g->FillPath(&brush, &gp);
  }
  Gdiplus::Pen dash(Argb(krpayoff::kWhite), 1.0f);
  dash.SetDashStyle(Gdiplus::DashStyleDash);
  for (const krpayoff::Segment& s : m_list.dashed) g->DrawLine(&dash, ToGdip(s.from), ToGdip(s.to));
  // "Arial" 14 px regular (a sans-serif face where the system has no Arial).
  for (const krpayoff::Label& l : m_list.labels)
    KrDrawTextAA(*g, KrWideText(l.text.c_str()), "Arial", 14.0f, Gdiplus::FontStyleRegular, Argb(l.colour),
                 Gdiplus::RectF(l.box.x, l.box.y, l.box.w, l.box.h), static_cast<int>(l.align), 0);
}

// The eight painters do the same work, because the differences between kinds are already in
// m_list.
void CPayoffPlotic::BullMarketBuyCall(Gdiplus::Graphics* g) { PaintShape(g); }
void CPayoffPlotic::BullMarketSellPut(Gdiplus::Graphics* g) { PaintShape(g); }
void CPayoffPlotic::BearMarketBuyPut(Gdiplus::Graphics* g) { PaintShape(g); }
void CPayoffPlotic::BearMarketSellCall(Gdiplus::Graphics* g) { PaintShape(g); }
void CPayoffPlotic::IntervalSellCallPut(Gdiplus::Graphics* g) { PaintShape(g); }
void CPayoffPlotic::IntervalSellDifPriceCallPut(Gdiplus::Graphics* g) { PaintShape(g); }
void CPayoffPlotic::IntervalBuyCallPut(Gdiplus::Graphics* g) { PaintShape(g); }
void CPayoffPlotic::IntervalBuyDifPriceCallPut(Gdiplus::Graphics* g) { PaintShape(g); }

// Draws one segment and moves m_ptPrev to its end, so calls must follow curve order. It leaves
// high-quality smoothing switched on; the caller saves the mode before the loop and restores it
// after.
void CPayoffPlotic::DrawPoint(Gdiplus::Graphics* g, double x, double y) {
  const Gdiplus::PointF to(static_cast<float>(x), static_cast<float>(y));
  g->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  static const Gdiplus::Color yellow = Argb(krpayoff::kCurve);
  Gdiplus::Pen pen(yellow, 1.0f);
  g->DrawLine(&pen, m_ptPrev, to);
  m_ptPrev = to;
}

void CPayoffPlotic::DrawMouseHover(CDC*, int) {}
