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
