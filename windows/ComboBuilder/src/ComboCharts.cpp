// The builder's trend chart and payoff graphic: the figures come from ComboBuilderCore, the curve from
// PlaybookStore; this file moves data between them and paints into a memory DC.
#include <winsock2.h>

#include <cstring>
#include <new>

#include "KrComboCharts.h"
#include "KrDialogExt.h"  // CKR_MemDC
#include "KrPlaybookStore.h"

namespace {

// Implements two child windows that paint prepared figures. Both recompute their layout when the
// window's position or size changes, and both build what they show at paint time from stored data,
// so a setter only stores and invalidates. The trend chart keeps the minute content and derives
// axes, labels and lines from it in Draw. The payoff graphic keeps its own copy of the legs, asks
// for the curve when legs are set and again on a timer, and turns the points into a figure in
// Draw. Setters may be called before the window exists; the first paint then shows the data.
void MakeChartFont(CFont& font, int pixels, LPCSTR face) {
  LOGFONTA lf = {};
  // A negative height asks for the character height in pixels, without the font's internal
  // leading; a positive one would give smaller letters.
  lf.lfHeight = -pixels;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  font.CreateFontIndirect(&lf);
}

krbuilder::Box ChartClientBox(CWnd* w) {
  CRect rc;
  w->GetClientRect(&rc);
  return {rc.left, rc.top, rc.right, rc.bottom};
}

CRect ChartRect(const krbuilder::Box& b) { return CRect(b.left, b.top, b.right, b.bottom); }

// Converts between a number of points and the size of their buffer in bytes; AskCurve needs both.
const int kChartPointSize = static_cast<int>(sizeof(KR_struPolicyPoint));

// One paint drawn into a memory DC with a transparent text background, copied to the window when it ends.
template <class Draw>
void PaintBuffered(CWnd* w, Draw draw) {
  // The order of the two DCs matters: the memory DC is destroyed first, while the paint DC it
  // copies to still exists. Constructing CPaintDC also validates the window, without which
  // WM_PAINT would keep coming.
  CPaintDC paint(w);
  CKR_MemDC dc(&paint);
  dc.SetBkMode(TRANSPARENT);
  draw(&dc);
}

}  // namespace

// =============================================================================================================
// CKR_StockTrendChart
// =============================================================================================================

IMPLEMENT_DYNAMIC(CKR_StockTrendChart, CWnd)

BEGIN_MESSAGE_MAP(CKR_StockTrendChart, CWnd)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CKR_StockTrendChart::CKR_StockTrendChart() : m_nDecimals(3), m_nPaints(0) {
  MakeChartFont(m_fontTime, 12, "宋体");
  MakeChartFont(m_fontPrice, 13, "Arial");
  MakeChartFont(m_fontVolume, 14, "Arial");
}

CKR_StockTrendChart::~CKR_StockTrendChart() {
  // Done here while the fonts, pens and content still exist, as messages sent during destruction
  // may still reach this class.
  if (m_hWnd) DestroyWindow();
}

int CKR_StockTrendChart::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_penSolid1.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  m_penSolid2.CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  m_penDotted.CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  m_layout = krbuilder::LayoutTrend(ChartClientBox(this));
  return 0;
}

void CKR_StockTrendChart::OnWindowPosChanged(WINDOWPOS* pos) {
  // The base class goes first; the client size is then read anew from the window.
  CWnd::OnWindowPosChanged(pos);
  m_layout = krbuilder::LayoutTrend(ChartClientBox(this));
}

void CKR_StockTrendChart::SetMinuteData(int count, const KRMD_struStockMinute* rows) {
  if (!rows || count <= 0) {
    m_content.Clear();  // the slots only: no repaint until the next data
    return;
  }
  // The rows are turned into m_content here and not kept, so the caller's array is not needed
  // after the call.
  krbuilder::BuildTrendContent(rows, count, m_content);
  if (m_hWnd) Invalidate(TRUE);
}

// Also resets the axes and repaints, where SetMinuteData with no rows leaves the old picture
// standing.
void CKR_StockTrendChart::ClearTrend() {
  m_content.Clear();
  m_axes = krbuilder::TrendAxes();
  if (m_hWnd) Invalidate(TRUE);
}

// Reports the background as done: Draw fills the whole client area itself, and erasing first would
// flicker.
BOOL CKR_StockTrendChart::OnEraseBkgnd(CDC*) { return TRUE; }

void CKR_StockTrendChart::OnPaint() {
  PaintBuffered(this, [this](CDC* dc) { Draw(dc); });
  ++m_nPaints;
}

// Leaves its last font and colour in the DC, so callers wrap it in SaveDC and RestoreDC.
void CKR_StockTrendChart::DrawTexts(CDC* pDC, const std::vector<krbuilder::ChartText>& texts) {
  for (const krbuilder::ChartText& t : texts) {
    if (t.text.empty()) continue;
    // Any font value other than the two named falls back to the 13 pixel Arial.
    CFont* font = t.font == krbuilder::kFontSong12 ? &m_fontTime
                  : t.font == krbuilder::kFontArial14 ? &m_fontVolume
                                                      : &m_fontPrice;
    pDC->SelectObject(font);
    pDC->SetTextColor(t.colour);
    CRect box((int)t.left, (int)t.top, (int)t.right, (int)t.bottom);
    const UINT align = t.hAlign == krbuilder::kAlignRight ? DT_RIGHT : DT_LEFT;
    // DT_VCENTER works only together with DT_SINGLELINE. DT_NOCLIP lets a label wider than its box
    // be drawn whole.
    pDC->DrawText(t.text.c_str(), (int)t.text.size(), &box, align | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
  }
}

void CKR_StockTrendChart::Draw(CDC* pDC) {
  const krbuilder::TrendLayout& L = m_layout;
  CRect client = ChartRect(L.client), plot = ChartRect(L.plot);
  pDC->FillSolidRect(&client, krbuilder::kTrendBack);
  pDC->FillSolidRect(&plot, krbuilder::kTrendPlotBack);

  int saved = pDC->SaveDC();
  for (const krbuilder::ChartLine& l : krbuilder::TrendGrid(L)) {
    pDC->SelectObject(l.pen == krbuilder::kPenSolid2 ? &m_penSolid2 : l.pen == krbuilder::kPenDotted ? &m_penDotted
                                                                                                    : &m_penSolid1);
    pDC->MoveTo(l.x1, l.y1);
    pDC->LineTo(l.x2, l.y2);
  }
  // Takes the chart's pens out of the DC again before the next step.
  pDC->RestoreDC(saved);

  saved = pDC->SaveDC();
  DrawTexts(pDC, krbuilder::TrendTimeLabels(L));
  pDC->RestoreDC(saved);

  saved = pDC->SaveDC();
  // The axes come first because the labels, the price line and the volume bars are all placed by
  // them. They are derived from the content at every paint, so they can't lag behind new data.
  m_axes = krbuilder::TrendAxesOf(m_content, m_nDecimals);
  m_labels = krbuilder::TrendLabels(m_axes, m_content.reference, L, m_nDecimals);
  DrawTexts(pDC, m_labels);
  pDC->RestoreDC(saved);

  CPen line(PS_SOLID, 1, krbuilder::kTrendLineColour);
  CPen volume(PS_SOLID, 1, krbuilder::kTrendVolumeColour);
  CPen* old = pDC->SelectObject(&line);
  for (const krbuilder::ChartLine& l : krbuilder::TrendPriceLine(m_content, m_axes, L)) {
    pDC->MoveTo(l.x1, l.y1);
    pDC->LineTo(l.x2, l.y2);
  }
  pDC->SelectObject(&volume);
  for (const krbuilder::ChartLine& l : krbuilder::TrendVolumeBars(m_content, m_axes, L)) {
    pDC->MoveTo(l.x1, l.y1);
    pDC->LineTo(l.x2, l.y2);
  }
  // The two pens are locals; the old one has to be back in the DC before they are destroyed.
  pDC->SelectObject(old);
}

// =============================================================================================================
// CKR_StrategyGraphic
// =============================================================================================================

IMPLEMENT_DYNAMIC(CKR_StrategyGraphic, CWnd)

BEGIN_MESSAGE_MAP(CKR_StrategyGraphic, CWnd)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CKR_StrategyGraphic::CKR_StrategyGraphic()
    : m_pLegs(nullptr), m_nLegCount(0), m_nLegCapacity(0), m_pPoints(nullptr), m_nPointCount(0), m_nPointBytes(0),
      m_bHasLegs(FALSE), m_nFactor(0), m_dUnderlyingPrice(0), m_pPath(nullptr), m_lastStatus(Gdiplus::Ok),
      m_bGdip(FALSE), m_nPaints(0), m_nRequests(0) {
  m_bGdip = KrGdipStartup();  // counted; the path needs GDI+ running
  // Without GDI+ the path stays null, and DrawCurve then leaves out the filled regions.
  if (m_bGdip) m_pPath = new Gdiplus::GraphicsPath(Gdiplus::FillModeAlternate);
}

// The window goes first, which also ends its timer and painting, so nothing uses the buffers while
// they are freed. The path must be deleted before GDI+ is shut down.
CKR_StrategyGraphic::~CKR_StrategyGraphic() {
  if (m_hWnd) DestroyWindow();
  delete[] m_pLegs;
  delete[] m_pPoints;
  delete m_pPath;
  if (m_bGdip) KrGdipShutdown();
}

int CKR_StrategyGraphic::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_layout = krbuilder::LayoutPayoff(ChartClientBox(this));
  SetTimer(KR_STRATEGYGRAPHIC_TIMER, KR_STRATEGYGRAPHIC_PERIOD);
  return 0;
}

void CKR_StrategyGraphic::OnWindowPosChanged(WINDOWPOS* pos) {
  CWnd::OnWindowPosChanged(pos);
  m_layout = krbuilder::LayoutPayoff(ChartClientBox(this));
}

// Requests the curve for the stored legs and keeps the returned factor for the next Draw. The byte
// size is only ever raised here: if a point took 16 bytes, 300 points in a buffer noted as 3200
// bytes would raise it to 4800, while fewer points leave it alone.
void CKR_StrategyGraphic::AskCurve() {
  ++m_nRequests;
  m_nFactor = OnGetPolicyData(m_pLegs, m_nLegCount, m_pPoints, m_nPointCount, m_nPointBytes);
  // PlaybookStore filled the buffer it was given or handed back a new one of the curve's size.
  if (m_pPoints && m_nPointCount > 0 && m_nPointCount * kChartPointSize > m_nPointBytes)
    m_nPointBytes = m_nPointCount * kChartPointSize;
}

// Pointer, count and size are reset together, so the next AskCurve starts with no buffer and none
// of them describes freed memory.
void CKR_StrategyGraphic::DropCurve() {
  delete[] m_pPoints;
  m_pPoints = nullptr;
  m_nPointCount = 0;
  m_nPointBytes = 0;
  m_figure = krbuilder::PayoffFigure();
}

// Copies the legs, so the caller keeps its own array. That array must not lie in m_pLegs, which is
// freed or cleared before the copy. Null or empty input drops the curve and stops the timer's
// requests, but keeps the leg buffer for reuse.
void CKR_StrategyGraphic::SetStrategyLegs(int count, const char* legs) {
  if (!legs || count <= 0) {
    DropCurve();
    m_bHasLegs = FALSE;
    if (m_hWnd) Invalidate(TRUE);
    return;
  }
  m_bHasLegs = TRUE;
  const size_t bytes = static_cast<size_t>(count) * KR_POLICYLEG_SIZE;
  if (m_nLegCapacity < count) {
    delete[] m_pLegs;
    // Cleared before the allocation: if new throws, the destructor must not delete the old block a
    // second time.
    m_pLegs = nullptr;
    m_nLegCapacity = 0;
    m_pLegs = new char[bytes];
    m_nLegCapacity = count;
  }
  // Clears the full capacity, not just the part in use: with room for 4 legs and 2 given, the
  // third and fourth hold zeros and not legs of the previous strategy.
  std::memset(m_pLegs, 0, static_cast<size_t>(m_nLegCapacity) * KR_POLICYLEG_SIZE);
  std::memcpy(m_pLegs, legs, bytes);
  m_nLegCount = count;
  AskCurve();
  // m_bHasLegs stays TRUE, so the timer goes on asking and a curve that arrives later is still
  // shown.
  if (!m_pPoints || m_nPointCount <= 0) DropCurve();  // no curve: the empty state
  if (m_hWnd) Invalidate(TRUE);
}

void CKR_StrategyGraphic::ClearCurve() {
  DropCurve();
  m_bHasLegs = FALSE;
  if (m_hWnd) Invalidate(TRUE);
}

// No new curve is requested; the price enters when Draw builds the figure.
void CKR_StrategyGraphic::SetUnderlyingPrice(double price) {
  m_dUnderlyingPrice = price;
  if (m_hWnd) Invalidate(TRUE);
}

void CKR_StrategyGraphic::OnTimer(UINT_PTR id) {
  if (id != KR_STRATEGYGRAPHIC_TIMER) {
    CWnd::OnTimer(id);
    return;
  }
  // A hidden window asks for nothing and resumes with the next tick after it is shown again.
  if (IsWindowVisible() && m_bHasLegs && m_pLegs && m_nLegCount > 0) {
    AskCurve();
    Invalidate(TRUE);
  }
}

BOOL CKR_StrategyGraphic::OnEraseBkgnd(CDC*) { return TRUE; }

void CKR_StrategyGraphic::OnPaint() {
  PaintBuffered(this, [this](CDC* dc) { Draw(dc); });
  ++m_nPaints;
}

namespace {

Gdiplus::Color ChartArgbColour(uint32_t c) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(c)); }
Gdiplus::PointF ChartPoint(const krbuilder::PixelF& p) { return Gdiplus::PointF(p.x, p.y); }

void DrawChartText(Gdiplus::Graphics& g, const krbuilder::ChartText& t) {
  if (t.text.empty()) return;
  const bool song = t.font == krbuilder::kFontSong13 || t.font == krbuilder::kFontSong12;
  // Every font but the 13 pixel one is drawn at 12.
  const float size = t.font == krbuilder::kFontSong13 ? 13.0f : 12.0f;
  KrDrawTextAA(g, KrWideText(t.text.c_str()), song ? "宋体" : "Arial", size, Gdiplus::FontStyleRegular,
               ChartArgbColour(t.colour), Gdiplus::RectF(t.left, t.top, t.right - t.left, t.bottom - t.top), t.hAlign,
               t.vCentre ? 1 : 0);
}

}  // namespace

// Paints in layers whose order matters: plot and curve, then the background round the plot, then
// axis labels, then the panel and its summary. The background covers whatever the curve drew
// beyond the plot, so things that belong outside must follow it.
void CKR_StrategyGraphic::Draw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  const CRect plot = ChartRect(m_layout.plot), panel = ChartRect(m_layout.panel);
  pDC->FillSolidRect(&plot, krbuilder::kPayoffPlotBack);
  pDC->Draw3dRect(&plot, RGB(0, 0, 0), RGB(0, 0, 0));

  // The curve step; fewer than two points leave the drawn-point list empty.
  m_figure = krbuilder::PayoffFigureOf(Points(), m_pPoints ? m_nPointCount : 0, m_nFactor, m_layout,
                                       m_dUnderlyingPrice);
  if (m_figure.drawn) {
    // The Graphics object lives only in this block, so GDI+ has finished with the DC before plain
    // GDI calls use it again.
    Gdiplus::Graphics g(pDC->GetSafeHdc());
    DrawCurve(g);
  }

  // Everything outside the plot, over what the curve drew there.
  CRgn all, inside;
  all.CreateRectRgnIndirect(&client);
  inside.CreateRectRgnIndirect(&plot);
  // With the plot inside the client area, XOR leaves just the surroundings: for a client from 0 to
  // 300 and a plot from 40 to 260 across, the strips beside the plot are 0 to 40 and 260 to 300.
  all.CombineRgn(&all, &inside, RGN_XOR);
  CBrush back(krbuilder::kPayoffBack);
  ::FillRgn(pDC->GetSafeHdc(), static_cast<HRGN>(all.GetSafeHandle()), static_cast<HBRUSH>(back.GetSafeHandle()));

  if (m_figure.drawn) {
    Gdiplus::Graphics g(pDC->GetSafeHdc());
    DrawAxisLabels(g);
  }

  pDC->FillSolidRect(&panel, krbuilder::kPayoffPlotBack);
  pDC->Draw3dRect(&panel, RGB(0, 0, 0), RGB(0, 0, 0));
  if (m_figure.drawn) {
    Gdiplus::Graphics g(pDC->GetSafeHdc());
    DrawSummary(g);
  }
}

void CKR_StrategyGraphic::DrawCurve(Gdiplus::Graphics& g) {
  const krbuilder::PayoffFigure& f = m_figure;
  Keep(g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality));
  Gdiplus::Pen black(Gdiplus::Color(255, 0, 0, 0), 1.0f);
  // Starts at 1 because each line joins a point to the one before; 5 points give 4 lines.
  for (size_t i = 1; i < f.pixels.size(); ++i) Keep(g.DrawLine(&black, ChartPoint(f.pixels[i - 1]), ChartPoint(f.pixels[i])));
  Keep(g.DrawLine(&black, Gdiplus::PointF((float)m_layout.plot.left, f.zeroY),
                  Gdiplus::PointF((float)(m_layout.plot.right - 1), f.zeroY)));
  if (m_pPath) {
    for (const krbuilder::PayoffRegion& r : f.regions) {
      // One path object serves all regions; without the reset each fill would include the regions
      // before it.
      m_pPath->Reset();
      std::vector<Gdiplus::PointF> pts;
      for (const krbuilder::PixelF& p : r.path) pts.push_back(ChartPoint(p));
      // AddLines needs at least two points.
      if (pts.size() < 2) continue;
      Keep(m_pPath->AddLines(pts.data(), static_cast<INT>(pts.size())));
      Gdiplus::SolidBrush brush(ChartArgbColour(r.colour));
      Keep(g.FillPath(&brush, m_pPath));
    }
    m_pPath->Reset();
  }
  for (const krbuilder::ChartText& t : f.priceLabels) DrawChartText(g, t);
  // The bitmap belongs to the cache and is not deleted here. If it can't be loaded, the curve
  // appears without marks.
  if (Gdiplus::Bitmap* mark = KrCachedProgramImage(KR_STRATEGYGRAPHIC_MARK)) {
    // Centres the 8 by 8 mark on its point: for (100, 50) it covers 96 to 104 across and 46 to 54
    // down.
    for (const krbuilder::PixelF& p : f.marks) Keep(g.DrawImage(mark, p.x - 4, p.y - 4, 8.0f, 8.0f));
  }
}

void CKR_StrategyGraphic::DrawAxisLabels(Gdiplus::Graphics& g) {
  const krbuilder::PayoffFigure& f = m_figure;
  for (const krbuilder::ChartText& t : f.axisLabels) DrawChartText(g, t);
  if (f.triangle) {
    Gdiplus::PointF tri[3] = {ChartPoint(f.triangleAt[0]), ChartPoint(f.triangleAt[1]), ChartPoint(f.triangleAt[2])};
    Gdiplus::SolidBrush cyan(ChartArgbColour(krbuilder::kPayoffCyan));
    Keep(g.FillPolygon(&cyan, tri, 3));
  }
}

// Called after the panel was filled, which would otherwise cover these texts.
void CKR_StrategyGraphic::DrawSummary(Gdiplus::Graphics& g) {
  for (const krbuilder::ChartText& t : m_figure.summary) DrawChartText(g, t);
}
