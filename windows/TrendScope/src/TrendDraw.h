// Drawing helpers shared by the chart windows of this library.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "KrDialogExt.h"
#include "KrTrendScope.h"

namespace krdraw {

inline KR_FontDesc Font(LPCSTR face, int height, COLORREF colour, int weight = FW_NORMAL) {
  return KR_FontDesc{CString(face), height, colour, weight};
}
// One line of text in r with the DC's font and colour.
inline void Text(CDC* pDC, const std::string& s, CRect r, UINT fmt) {
  if (!s.empty()) pDC->DrawText(s.c_str(), (int)s.size(), &r, fmt | DT_SINGLELINE | DT_NOPREFIX);
}
inline void Text(CDC* pDC, LPCSTR s, CRect r, UINT fmt) {
  if (s && *s) pDC->DrawText(s, lstrlenA(s), &r, fmt | DT_SINGLELINE | DT_NOPREFIX);
}
inline void HLine(CDC* pDC, int x1, int x2, int y) {
  pDC->MoveTo(x1, y);
  pDC->LineTo(x2, y);
}
inline void VLine(CDC* pDC, int x, int y1, int y2) {
  pDC->MoveTo(x, y1);
  pDC->LineTo(x, y2);
}
// A line through the points, broken where a point has x or y 0 (such a point starts no segment).
void PolyRuns(CDC* pDC, const std::vector<POINT>& pts);
// Posts msg to the window n parent levels up.
void PostUp(CWnd* pWnd, int levels, UINT msg);
// Requests leave and hover notification.
BOOL TrackLeave(HWND h, DWORD hoverMs);
// The charts' cursor: on a move the strips of the old and the new position are invalidated (rects
// lists them for the current state); price and volume are the areas that set the two flags.
using CursorRectsFn = std::function<void(std::vector<CRect>&)>;
void CursorMove(CWnd* pWnd, KR_ChartCursor& cur, CPoint pt, const CRect& frame, const CRect& price, const CRect& volume,
                const CursorRectsFn& rects);
void CursorLeave(CWnd* pWnd, KR_ChartCursor& cur, const CursorRectsFn& rects);
// Pens of the chart grids.
void MakeGridPens(CPen& grid, CPen& bold, CPen& dot);

// The minute charts' shared pieces: hour lines, time axis and price labels.
void HourLines(CDC* pDC, const CRect& frame, double w, const CRect& area, CPen& dot, CPen& grid);
void TimeAxis(CDC* pDC, const CRect& frame, double w);
// Rows 0..rows that get a label when rows are rowHeight apart (all of them from 16 pixels on).
std::vector<int> LabelRows(int rows, int rowHeight, int mid);
void PriceLabelsAt(CDC* pDC, const std::vector<krtrend::AxisLabel>& labels, const CRect& client, const CRect& area,
                   int rowHeight);
// A price series of the minute slots mapped into area by axis.
void MinuteLine(CDC* pDC, const double* values, int last, const CRect& frame, double w, const CRect& area,
                const krtrend::PriceAxis& axis, COLORREF colour);
// The average-price line of a day (amount / volume / unit, the price where either is 0).
void AverageLine(CDC* pDC, const krtrend::MinuteDay& day, int64_t unit, const CRect& frame, double w, const CRect& area,
                 const krtrend::PriceAxis& axis, COLORREF colour);
// Per-minute volume bars up from the area's bottom, at least one pixel high.
void MinuteBars(CDC* pDC, const int64_t* volume, int last, const CRect& frame, double w, const CRect& area,
                int64_t top);
// Price rows of a grid from the bottom upward, bold for row 0 (when boldBottom) and the middle row.
void PriceRows(CDC* pDC, const CRect& area, int rows, int rowHeight, CPen& grid, CPen& bold, bool boldBottom);
// Cross-hair, value boxes and time box of a minute chart; returns the cursor slot.
int MinuteCursor(CDC* pDC, const KR_ChartCursor& cur, const CRect& client, const CRect& frame, const CRect& area,
                 const krtrend::PriceAxis& axis, int precision, double w, CPen& grid, bool valueBoxes);
// Clears day and builds it from an option's minute ticks when they are those of code (not empty);
// false when nothing was built.
bool OptionDay(const CKRMD_struOptionTickData* ticks, int count, const CString& code, double ref,
               int64_t refOpenInterest, krtrend::MinuteDay& day);
// Low and high price of a day's slots up to its last.
void PriceRange(const krtrend::MinuteDay& d, double& lo, double& hi);
// A pane's price axis centred on ref (an unset ref takes the axis' own) and its labels; returns the axis.
krtrend::PriceAxis PricePane(CDC* pDC, double lo, double hi, double& ref, int rows, int axisPrecision,
                             int labelPrecision, krtrend::LabelStyle style, const CRect& client, const CRect& area,
                             int rowHeight);
// Volume labels n * step of rows rows from the area's top, thinned as LabelRows says, left of the area and,
// with rightWidth above 0, that wide again right of it. The caller selects the font.
void VolumeLabels(CDC* pDC, const CRect& client, const CRect& area, int rows, int rowHeight, int64_t step,
                  int rightWidth);
// The grid of a two-pane minute chart: the frame, the upper pane's price rows, the lower pane (lowerRows
// draws it with the grid pen selected) and the hour lines of both panes; the rows only from two upper rows on.
void MinuteGrid(CDC* pDC, const CRect& frame, double w, const CRect& upper, int upperRows, const CRect& lower,
                int rowHeight, CPen& grid, CPen& bold, CPen& dot, const std::function<void()>& lowerRows);
// The title strip's four boxes ("最新:", its value, "涨幅:", its value) from x0, between top and bottom.
void TitleBoxes(CRect (&box)[4], int x0, int top, int bottom);
// Price of the cursor slot (the last price beyond the last slot).
inline double SlotPrice(const krtrend::MinuteDay& d, int slot) {
  return slot <= d.lastSlot ? d.price[slot] : d.lastPrice;
}
// Title value pair ("价" and "%") in the two boxes, bottom-aligned.
void TitleValues(CDC* pDC, double p, double ref, int precision, const CRect& priceBox, const CRect& pctBox);
// The invalidated strips of a cursor at x, y.
// timeBox: how far the time box reaches left of the cursor.
void CursorStrips(const KR_ChartCursor& cur, const CRect& client, const CRect& frame, std::vector<CRect>& out,
                  int timeBox = 49);

// Draws with the DC's state saved before and restored after; nothing without a DC or when ok is false.
template <class Draw>
void Saved(CDC* pDC, bool ok, Draw draw) {
  if (!pDC || !ok) return;
  const int saved = pDC->SaveDC();
  draw();
  pDC->RestoreDC(saved);
}
// The charts' paint: through a memory DC kept to the update region, text transparent, the client black;
// draw paints the chart on it.
void PaintChart(CWnd* pWnd, const CRect& client, const std::function<void(CDC*)>& draw);

// Keeps a paint inside the window's update region: read before BeginPaint, applied to the memory DC.
// The memory DC covers the update region's bounding box, which for a cursor move spans the chart, while
// the region itself is a few strips.
class UpdateClip {
 public:
  explicit UpdateClip(HWND h) : m_rgn(::CreateRectRgn(0, 0, 0, 0)) {
    if (::GetUpdateRgn(h, m_rgn, FALSE) != COMPLEXREGION) {
      ::DeleteObject(m_rgn);
      m_rgn = nullptr;
    }
  }
  ~UpdateClip() {
    if (m_rgn) ::DeleteObject(m_rgn);
  }
  void Apply(CKR_MemDC& mem) {
    if (!m_rgn || !mem.IsOffScreen()) return;
    ::OffsetRgn(m_rgn, -mem.GetRect().left, -mem.GetRect().top);
    ::SelectClipRgn(mem.m_hDC, m_rgn);
  }
  UpdateClip(const UpdateClip&) = delete;
  UpdateClip& operator=(const UpdateClip&) = delete;

 private:
  HRGN m_rgn;
};

}  // namespace krdraw
