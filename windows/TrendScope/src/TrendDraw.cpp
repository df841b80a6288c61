// Drawing helpers shared by the chart windows of this library.
#include "TrendDraw.h"

#include <algorithm>

using namespace krtrend;

// Supplies the base window of the charts and the drawing steps they share. PaintChart hands the
// chart a clipped memory DC, PricePane returns the axis that MinuteLine, AverageLine and
// MinuteCursor map prices with, and lines and bars put slot i at the same x. A mouse move draws
// nothing itself: CursorMove collects the strips of the old and new position and invalidates them
// together, and the next paint draws the cross. The font guard holds its font for one scope and
// leaves the text colour changed afterwards, so callers restore that through SaveDC and RestoreDC.
CKR_DCFontGuard::CKR_DCFontGuard(KR_FontDesc desc, CDC* pDC) : m_pDC(pDC), m_hFont(nullptr), m_hOld(nullptr) {
  LOGFONTA lf;
  memset(&lf, 0, sizeof lf);
  lf.lfHeight = desc.height;
  lf.lfWeight = desc.weight;
  lstrcpynA(lf.lfFaceName, desc.face, 32);
  m_hFont = ::CreateFontIndirectA(&lf);
  if (m_pDC && m_pDC->m_hDC) {
    m_hOld = ::SelectObject(m_pDC->m_hDC, m_hFont);
    m_pDC->SetTextColor(desc.colour);
  }
}

// The previous font goes back first, because a font should not be deleted while a DC still has it
// selected.
CKR_DCFontGuard::~CKR_DCFontGuard() {
  if (m_pDC && m_pDC->m_hDC && m_hOld) ::SelectObject(m_pDC->m_hDC, m_hOld);
  if (m_hFont) ::DeleteObject(m_hFont);
}

BEGIN_MESSAGE_MAP(CKR_ChartWnd, CWnd)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CKR_ChartWnd::CKR_ChartWnd(int clickLevels, StripsFn strips)
    : m_nClickLevels(clickLevels), m_strips(std::move(strips)) {}
CKR_ChartWnd::~CKR_ChartWnd() {}

// Returning -1 makes the window creation fail. The pens are made once here and live as long as the
// window object.
int CKR_ChartWnd::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  krdraw::MakeGridPens(m_penGrid, m_penBold, m_penDot);
  return 0;
}

// Every pixel is painted through the memory DC.
BOOL CKR_ChartWnd::OnEraseBkgnd(CDC*) {
  // TRUE tells Windows that the background is dealt with, which avoids a flash of the class brush
  // before each paint.
  return TRUE;
}

void CKR_ChartWnd::TrackCursor(CPoint pt, const CRect& price, const CRect& volume) {
  krdraw::CursorMove(this, m_cur, pt, m_rcFrame, price, volume, m_strips);
}

void CKR_ChartWnd::OnMouseLeave() {
  krdraw::CursorLeave(this, m_cur, m_strips);
  CWnd::OnMouseLeave();
}

// The parent is told by a posted message, so its handler runs after this one has returned.
void CKR_ChartWnd::OnLButtonDown(UINT nFlags, CPoint pt) {
  krdraw::PostUp(this, m_nClickLevels, WM_KR_TRENDCLICK);
  CWnd::OnLButtonDown(nFlags, pt);
}

void CKR_ChartWnd::OnLButtonDblClk(UINT nFlags, CPoint pt) {
  krdraw::PostUp(this, m_nClickLevels, WM_KR_SHOWCONTRACT);
  CWnd::OnLButtonDblClk(nFlags, pt);
}

namespace krdraw {

// For (10,50), (12,0), (14,60), (16,61) the first run is drawn from 10 to 12 and a new one starts
// at 14: a segment may lead into a zero point, but none leaves it.
void PolyRuns(CDC* pDC, const std::vector<POINT>& pts) {
  // A point with x or y 0 ends its run: no segment starts from it.
  std::vector<POINT> run;
  run.reserve(pts.size());
  for (const POINT& p : pts) {
    if (!run.empty() && (run.back().x == 0 || run.back().y == 0)) {
      if (run.size() >= 2) pDC->Polyline(run.data(), (int)run.size());
      run.clear();
    }
    run.push_back(p);
  }
  if (run.size() >= 2) pDC->Polyline(run.data(), (int)run.size());
}

void PostUp(CWnd* pWnd, int levels, UINT msg) {
  HWND h = pWnd->m_hWnd;
  // Stops early when the parents run out; h is then null and nothing is posted.
  for (int i = 0; i < levels && h; ++i) h = ::GetParent(h);
  if (h) ::PostMessageA(h, msg, 0, 0);
}

// Windows ends this tracking once the leave message is sent, so it has to be requested again for
// the next visit. The result is kept as the tracking flag, and a failed request is therefore
// repeated on the next move.
BOOL TrackLeave(HWND h, DWORD hoverMs) {
  TRACKMOUSEEVENT t = {sizeof t, TME_LEAVE | TME_HOVER, h, hoverMs};
  return ::TrackMouseEvent(&t);
}

namespace {
// One invalidation for all the strips: every call is a trip to the window server.
void InvalidateList(CWnd* pWnd, const std::vector<CRect>& list) {
  if (list.empty()) return;
  // Sized for the whole list, although empty rectangles are skipped below; nCount holds the number
  // really written.
  std::vector<char> buf(sizeof(RGNDATAHEADER) + list.size() * sizeof(RECT));
  RGNDATA* d = reinterpret_cast<RGNDATA*>(buf.data());
  d->rdh.dwSize = sizeof(RGNDATAHEADER);
  d->rdh.iType = RDH_RECTANGLES;
  d->rdh.nCount = 0;
  d->rdh.nRgnSize = 0;
  SetRectEmpty(&d->rdh.rcBound);
  RECT* out = reinterpret_cast<RECT*>(d->Buffer);
  for (const CRect& r : list) {
    if (r.IsRectEmpty()) continue;
    out[d->rdh.nCount++] = r;
    // rcBound starts empty, and UnionRect ignores an empty operand, so the first rectangle becomes
    // the bound.
    UnionRect(&d->rdh.rcBound, &d->rdh.rcBound, &r);
  }
  if (!d->rdh.nCount) return;
  HRGN rgn = ::ExtCreateRegion(nullptr, (DWORD)buf.size(), d);
  if (rgn) {
    ::InvalidateRgn(pWnd->m_hWnd, rgn, FALSE);
    ::DeleteObject(rgn);
  }
}
}  // namespace

void CursorMove(CWnd* pWnd, KR_ChartCursor& cur, CPoint pt, const CRect& frame, const CRect& price, const CRect& volume,
                const CursorRectsFn& rects) {
  if (!cur.tracking) cur.tracking = TrackLeave(pWnd->m_hWnd, 500);
  std::vector<CRect> list;
  // Must run before cur changes: this lists the strips of the old position, which have to be
  // wiped.
  rects(list);
  if (frame.PtInRect(pt)) {
    cur.x = pt.x;
    cur.y = pt.y;
    cur.inFrame = 1;
    cur.inPrice = price.PtInRect(pt);
    cur.inVolume = volume.PtInRect(pt);
    rects(list);
  } else {
    // x and y keep the last position inside the frame, so the strips listed above still cover the
    // cross to be removed.
    cur.inFrame = cur.inPrice = cur.inVolume = 0;
  }
  InvalidateList(pWnd, list);
}

// The flags are cleared but x and y are kept, so rects still lists the strips where the cross was
// last drawn. Clearing tracking lets the next move request a new leave message.
void CursorLeave(CWnd* pWnd, KR_ChartCursor& cur, const CursorRectsFn& rects) {
  cur.tracking = 0;
  cur.inFrame = cur.inPrice = cur.inVolume = 0;
  std::vector<CRect> list;
  rects(list);
  InvalidateList(pWnd, list);
}

void MakeGridPens(CPen& grid, CPen& bold, CPen& dot) {
  // Pens that already have a handle are left alone, so repeated calls do no harm to a pen in use.
  if (!grid.GetSafeHandle()) grid.CreatePen(PS_SOLID, 1, RGB(128, 0, 0));
  if (!bold.GetSafeHandle()) bold.CreatePen(PS_SOLID, 2, RGB(128, 0, 0));
  if (!dot.GetSafeHandle()) dot.CreatePen(PS_DOT, 1, RGB(128, 0, 0));
}

void HourLines(CDC* pDC, const CRect& frame, double w, const CRect& area, CPen& dot, CPen& grid) {
  // D is cut to whole pixels exactly as in TimeAxis, so lines and labels advance alike. For w =
  // 2.05 it is 123, and the lines fall 125, 248 and 371 pixels right of the frame's left edge. The
  // second, at the midday break, is solid.
  const int D = (int)(60 * w);
  for (int k = 1; k <= 3; ++k) {
    pDC->SelectObject(k == 2 ? &grid : &dot);
    VLine(pDC, frame.left + (int)w + k * D, area.top, area.bottom);
  }
}

void TimeAxis(CDC* pDC, const CRect& frame, double w) {
  CKR_DCFontGuard f(Font("宋体", 15, RGB(200, 0, 0), 400), pDC);
  static const char* const labels[] = {"9:30", "10:30", "11:30/13:00", "14:00", "15:00"};
  const int D = (int)(60 * w);
  for (int k = 0; k <= 4; ++k)
    Text(pDC, labels[k], CRect(frame.left + k * D - 45, frame.bottom, frame.left + k * D + 45, frame.bottom + 20),
         DT_CENTER | DT_VCENTER);
}

// Example: 12 rows of 6 pixels with mid 6 give a step of 21 / 6 = 3, and rows 0, 3, 6, 9 and 12
// are returned. The result ascends, which VolumeLabels needs for its binary search.
std::vector<int> LabelRows(int rows, int rowHeight, int mid) {
  // Rows closer than a label's height keep every k-th label counted from the middle (the reference) row,
  // so a small chart (nine charts on a screen) never prints labels over each other.
  const int step = rowHeight >= 16 ? 1 : (16 + rowHeight - 1) / std::max(1, rowHeight);
  std::vector<int> out;
  for (int i = 0; i <= rows; ++i)
    if ((i - mid) % step == 0) out.push_back(i);
  return out;
}

void PriceLabelsAt(CDC* pDC, const std::vector<AxisLabel>& labels, const CRect& client, const CRect& area,
                   int rowHeight) {
  CKR_DCFontGuard f(Font("Arial", 15, RGB(255, 255, 255), 0), pDC);
  // There is one label more than rows, so size - 1 is the row count and half of it the reference
  // row. An empty list yields -1 and the loop does not run.
  for (int i : LabelRows((int)labels.size() - 1, rowHeight, ((int)labels.size() - 1) / 2)) {
    const int y = area.top + i * rowHeight;
    pDC->SetTextColor(labels[i].colour);
    Text(pDC, labels[i].left, CRect(client.left, y - 10, area.left - 5, y + 10), DT_RIGHT | DT_VCENTER);
    Text(pDC, labels[i].right, CRect(area.right + 5, y - 10, client.right, y + 10), DT_LEFT | DT_VCENTER);
  }
}

void MinuteLine(CDC* pDC, const double* v, int last, const CRect& frame, double w, const CRect& area,
                const PriceAxis& axis, COLORREF colour) {
  // An axis without span would make the mapping below divide by zero.
  if (axis.top - axis.bottom <= 0) return;
  std::vector<POINT> pts;
  pts.reserve(last + 1);
  for (int i = 0; i <= last; ++i) {
    POINT p;
    // The centre of slot i: with w = 2 and the frame at 50, slot 0 lies at 51 and slot 10 at 71.
    p.x = (int)((i + 1) * w - 0.5 * w + frame.left);
    // With the area's bottom at 260, a height of 240 and an axis from 1.0 to 1.2, a price of 1.1
    // lands at y 140.
    p.y = (int)(area.bottom - (v[i] - axis.bottom) * area.Height() / (axis.top - axis.bottom));
    pts.push_back(p);
  }
  CPen pen(PS_SOLID, 1, colour);
  CPen* old = pDC->SelectObject(&pen);
  PolyRuns(pDC, pts);
  // The old pen is put back before the local one is destroyed at the end of the scope.
  pDC->SelectObject(old);
}

void AverageLine(CDC* pDC, const MinuteDay& day, int64_t unit, const CRect& frame, double w, const CRect& area,
                 const PriceAxis& axis, COLORREF colour) {
  // One entry per slot, so lastSlot must stay below kSlots.
  double avg[kSlots];
  for (int i = 0; i <= day.lastSlot; ++i) avg[i] = AveragePrice(day, i, unit);
  MinuteLine(pDC, avg, day.lastSlot, frame, w, area, axis, colour);
}

void MinuteBars(CDC* pDC, const int64_t* volume, int last, const CRect& frame, double w, const CRect& area,
                int64_t top) {
  if (top <= 0) return;
  CPen pen(PS_SOLID, 1, RGB(255, 255, 85));
  CPen* old = pDC->SelectObject(&pen);
  for (int i = 0; i <= last; ++i) {
    if (!volume[i]) continue;
    double h = (double)volume[i] * area.Height() / top;
    // A minute with trades always shows: volume 10 of 2000 on 80 pixels would be 0.4 high and is
    // raised to 1. Minutes without volume were skipped above.
    if (h < 1) h = 1;
    const int x = (int)((i + 1) * w - 0.5 * w + frame.left);
    VLine(pDC, x, (int)(area.bottom - h), area.bottom);
  }
  pDC->SelectObject(old);
}

void PriceRows(CDC* pDC, const CRect& area, int rows, int rowHeight, CPen& grid, CPen& bold, bool boldBottom) {
  for (int b = 0; b < rows; ++b) {
    pDC->SelectObject(((b == 0 && boldBottom) || b == rows / 2) ? &bold : &grid);
    HLine(pDC, area.left, area.right, area.bottom - b * rowHeight);
  }
}

void TitleValues(CDC* pDC, double p, double ref, int precision, const CRect& priceBox, const CRect& pctBox) {
  CKR_DCFontGuard f(Font("宋体", 13, TitleColour(p, ref), 400), pDC);
  // A price of about zero stands for no price, so both boxes show a dash instead of a figure and a
  // percentage.
  if (NearZero(p)) {
    Text(pDC, "-", priceBox, DT_LEFT | DT_BOTTOM);
    Text(pDC, "-", pctBox, DT_LEFT | DT_BOTTOM);
    return;
  }
  Text(pDC, Fixed(p, precision), priceBox, DT_LEFT | DT_BOTTOM);
  Text(pDC, TitlePercent(p, ref), pctBox, DT_LEFT | DT_BOTTOM);
}

int MinuteCursor(CDC* pDC, const KR_ChartCursor& cur, const CRect& client, const CRect& frame, const CRect& area,
                 const PriceAxis& axis, int precision, double w, CPen& grid, bool valueBoxes) {
  std::string timeText;
  const int slot = CursorSlot(cur.x - frame.left, w, &timeText);
  CPen cross(PS_SOLID, 1, RGB(192, 192, 192));
  pDC->SelectObject(&cross);
  VLine(pDC, cur.x, frame.top + 1, frame.bottom - 1);
  HLine(pDC, frame.left + 1, frame.right - 1, cur.y);
  CKR_DCFontGuard f(Font("Arial", 16, RGB(255, 255, 255), 400), pDC);
  if (valueBoxes && area.Height() > 0) {
    // The inverse of MinuteLine's mapping: in its example, a cursor at y 140 reads 1.1.
    double v = axis.bottom + (area.bottom - cur.y) * (axis.top - axis.bottom) / area.Height();
    if (v < 0.0000001) v = 0;
    CRect right(frame.right + 1, cur.y, client.right, cur.y + 19), left(client.left, cur.y, frame.left - 1, cur.y + 19);
    pDC->FillSolidRect(&right, RGB(0, 0, 255));
    pDC->FillSolidRect(&left, RGB(0, 0, 255));
    pDC->SelectObject(&grid);
    HLine(pDC, frame.right, client.right, cur.y);
    HLine(pDC, frame.right, client.right, cur.y + 20);
    HLine(pDC, client.left, frame.left, cur.y);
    HLine(pDC, client.left, frame.left, cur.y + 20);
    Text(pDC, Fixed(v, precision), left, DT_RIGHT | DT_VCENTER);
    char pct[32];
    // A value of zero is written as a full loss whatever the reference is; otherwise a reference
    // of 0 prints 0.00% rather than dividing by it. A value of 1.1 against 1.0 gives 10.00%.
    if (v < 0.000001)
      lstrcpyA(pct, "-100%");
    else
      sprintf(pct, "%.2f%%", axis.ref != 0 ? (v - axis.ref) * 100 / axis.ref : 0.0);
    Text(pDC, pct, right, DT_LEFT | DT_VCENTER);
  }
  CRect tb(cur.x - 45, frame.bottom + 2, cur.x, frame.bottom + 19);
  pDC->FillSolidRect(&tb, RGB(0, 0, 255));
  // Needed even without value boxes: it takes the local cross pen out of the DC before that pen is
  // destroyed.
  pDC->SelectObject(&grid);
  HLine(pDC, cur.x - 45, cur.x, frame.bottom + 2);
  HLine(pDC, cur.x - 45, cur.x, frame.bottom + 20);
  VLine(pDC, cur.x - 45, frame.bottom + 2, frame.bottom + 20);
  VLine(pDC, cur.x, frame.bottom + 2, frame.bottom + 20);
  pDC->SetTextColor(RGB(255, 255, 255));
  Text(pDC, timeText, CRect(cur.x - 45, frame.bottom + 2, cur.x, frame.bottom + 20), DT_CENTER | DT_VCENTER);
  return slot;
}

// Must cover all that MinuteCursor draws, or remnants stay on screen. The value boxes end with a
// line at y + 20, hence strips to y + 22, and the default timeBox of 49 covers the 45 pixel time
// box. A negative coordinate lists nothing.
void CursorStrips(const KR_ChartCursor& cur, const CRect& client, const CRect& frame, std::vector<CRect>& out,
                  int timeBox) {
  if (cur.x < 0 || cur.y < 0) return;
  out.push_back(CRect(cur.x - 1, frame.top, cur.x + 1, frame.bottom));
  out.push_back(CRect(frame.left, cur.y - 1, frame.right, cur.y + 1));
  out.push_back(CRect(frame.right, cur.y, client.right, cur.y + 22));
  out.push_back(CRect(client.left, cur.y - 1, frame.left, cur.y + 22));
  out.push_back(CRect(cur.x - timeBox - 1, frame.bottom + 1, cur.x + 2, frame.bottom + 21));
}

void PriceRange(const MinuteDay& d, double& lo, double& hi) {
  // Slot 0 is read unconditionally, so a day without further slots returns its first price as both
  // low and high.
  lo = hi = d.price[0];
  for (int i = 1; i <= d.lastSlot; ++i) {
    lo = std::min(lo, d.price[i]);
    hi = std::max(hi, d.price[i]);
  }
}

PriceAxis PricePane(CDC* pDC, double lo, double hi, double& ref, int rows, int axisPrecision, int labelPrecision,
                    LabelStyle style, const CRect& client, const CRect& area, int rowHeight) {
  const PriceAxis axis = CenteredPriceAxis(lo, hi, ref, rows, axisPrecision);
  // The chosen reference is written back to the caller, so titles and later paints measure against
  // the same price as the axis.
  if (ref <= 0) ref = axis.ref;
  PriceLabelsAt(pDC, PriceLabels(axis, rows, labelPrecision, style), client, area, rowHeight);
  return axis;
}

void VolumeLabels(CDC* pDC, const CRect& client, const CRect& area, int rows, int rowHeight, int64_t step,
                  int rightWidth) {
  char buf[32];
  // Thinning counts from row 0, the top, so the largest value keeps its label. With 4 rows and a
  // step of 500 the labels run from 2000 down to 500; the zero line has none.
  const std::vector<int> shown = LabelRows(rows, rowHeight, 0);
  for (int n = rows; n >= 1; --n) {
    if (!std::binary_search(shown.begin(), shown.end(), rows - n)) continue;
    const int y = area.top + (rows - n) * rowHeight;
    sprintf(buf, "%lld", (long long)(n * step));
    Text(pDC, buf, CRect(client.left, y - 10, area.left - 5, y + 10), DT_RIGHT | DT_VCENTER);
    if (rightWidth > 0)
      Text(pDC, buf, CRect(area.right + 5, y - 10, area.right + rightWidth, y + 10), DT_LEFT | DT_VCENTER);
  }
}

void MinuteGrid(CDC* pDC, const CRect& frame, double w, const CRect& upper, int upperRows, const CRect& lower,
                int rowHeight, CPen& grid, CPen& bold, CPen& dot, const std::function<void()>& lowerRows) {
  Saved(pDC, frame.Width() > 0 && frame.Height() > 0, [&] {
    pDC->SelectObject(&grid);
    // Without this, Rectangle would fill the frame with the current brush.
    pDC->SelectStockObject(NULL_BRUSH);
    pDC->Rectangle(&frame);
    // Leaves only the lambda, so the DC is still restored; the bare frame remains.
    if (upperRows < 2) return;
    PriceRows(pDC, upper, upperRows, rowHeight, grid, bold, true);
    // PriceRows may end with the bold pen selected, as it does with 2 rows, while lowerRows
    // expects the grid pen.
    pDC->SelectObject(&grid);
    lowerRows();
    HourLines(pDC, frame, w, upper, dot, grid);
    HourLines(pDC, frame, w, lower, dot, grid);
  });
}

// Labels are 35 wide and values 55, with gaps of 2: from x0 = 50 the boxes are 50..85, 87..142,
// 144..179 and 181..236.
void TitleBoxes(CRect (&box)[4], int x0, int top, int bottom) {
  box[0].SetRect(x0, top, x0 + 35, bottom);
  box[1].SetRect(x0 + 37, top, x0 + 92, bottom);
  box[2].SetRect(x0 + 94, top, x0 + 129, bottom);
  box[3].SetRect(x0 + 131, top, x0 + 186, bottom);
}

void PaintChart(CWnd* pWnd, const CRect& client, const std::function<void(CDC*)>& draw) {
  // Has to stand before CPaintDC, whose BeginPaint validates the window and so empties the update
  // region.
  UpdateClip clip(pWnd->m_hWnd);
  CPaintDC dc(pWnd);
  CKR_MemDC mem(&dc);
  clip.Apply(mem);
  mem.SetBkMode(TRANSPARENT);
  // The only background fill there is, since OnEraseBkgnd paints nothing.
  mem.FillSolidRect(&client, RGB(0, 0, 0));
  draw(&mem);
}

}  // namespace krdraw
