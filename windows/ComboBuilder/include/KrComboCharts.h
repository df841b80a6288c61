// The builder window's two charts (ComboBuilder.dll), children on the right of the builder window:
//   CKR_StockTrendChart: the underlying's day over 241 minute slots from the one-tick-a-minute stock ticks
//   (kind 1200) the window fetches from QuoteStore: the price line centred on the previous close with
//   percentage labels, the minute volume bars and the session's time labels. It keeps no timer and draws only
//   what SetMinuteData gave it.
//   CKR_StrategyGraphic: the profit and loss at expiry of the legs being built (105-byte leg records), from
//   PlaybookStore's OnGetPolicyData for the free list of legs, asked again every 5 s (timer 600001) while the
//   graphic is shown; the curve, the profit and loss areas, the break-even marks ("t.png" beside the program,
//   through the image cache; missing: no marks) and prices, the axis labels and the summary panel.
// What both draw is computed by ComboBuilderCore (KrComboChartRules.h); the windows paint it into a memory DC
// (GDI for the trend, GDI+ for the payoff). User-interface thread only.
#pragma once

#include "KrAfx.h"
#include "KrComboChartRules.h"
#include "KrExport.h"
#include "KrGdiPlus.h"

#ifdef COMBOBUILDER_BUILD
#define COMBOBUILDER_API KR_DLL_EXPORT
#else
#define COMBOBUILDER_API KR_DLL_IMPORT
#endif

#define KR_STRATEGYGRAPHIC_TIMER 600001
#define KR_STRATEGYGRAPHIC_PERIOD 5000
#define KR_STRATEGYGRAPHIC_MARK "t.png"

class COMBOBUILDER_API CKR_StockTrendChart : public CWnd {
  DECLARE_DYNAMIC(CKR_StockTrendChart)

 public:
  CKR_StockTrendChart();
  ~CKR_StockTrendChart() override;

  // Rebuilds the day from count kind-1200 records (128 bytes each) and repaints. A null pointer or a count of
  // 0 or less only empties the slots, without a repaint.
  void SetMinuteData(int count, const KRMD_struStockMinute* rows);
  // Empties the slots and both axes and repaints (a new underlying).
  void ClearTrend();

  // What the chart holds and drew last (tests and figures).
  const krbuilder::TrendContent& Content() const { return m_content; }
  const krbuilder::TrendLayout& Layout() const { return m_layout; }
  const krbuilder::TrendAxes& Axes() const { return m_axes; }
  const std::vector<krbuilder::ChartText>& LastLabels() const { return m_labels; }
  int PaintCount() const { return m_nPaints; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  void Draw(CDC* pDC);
  void DrawTexts(CDC* pDC, const std::vector<krbuilder::ChartText>& texts);

  krbuilder::TrendContent m_content;
  krbuilder::TrendLayout m_layout;
  krbuilder::TrendAxes m_axes;
  std::vector<krbuilder::ChartText> m_labels;
  CPen m_penSolid1, m_penSolid2, m_penDotted;
  CFont m_fontTime, m_fontPrice, m_fontVolume;
  int m_nDecimals;
  int m_nPaints;
};

class COMBOBUILDER_API CKR_StrategyGraphic : public CWnd {
  DECLARE_DYNAMIC(CKR_StrategyGraphic)

 public:
  CKR_StrategyGraphic();
  ~CKR_StrategyGraphic() override;

  // Keeps count leg records of 105 bytes, asks PlaybookStore for their curve and repaints; a null pointer or a
  // count of 0 or less empties the graphic (as ClearCurve, and the legs are no longer refreshed).
  void SetStrategyLegs(int count, const char* legs);
  // Back to the empty state; the leg buffer stays allocated.
  void ClearCurve();
  // The underlying's last price in yuan (0: none); repaints.
  void SetUnderlyingPrice(double price);

  // What the graphic holds and drew last (tests and figures).
  int PointCount() const { return m_nPointCount; }
  const KR_struPolicyPoint* Points() const { return reinterpret_cast<const KR_struPolicyPoint*>(m_pPoints); }
  int PointBytes() const { return m_nPointBytes; }
  int LegCount() const { return m_nLegCount; }
  BOOL HasLegs() const { return m_bHasLegs; }
  int Factor() const { return m_nFactor; }
  double UnderlyingPrice() const { return m_dUnderlyingPrice; }
  const krbuilder::PayoffLayout& Layout() const { return m_layout; }
  const krbuilder::PayoffFigure& LastFigure() const { return m_figure; }
  int PaintCount() const { return m_nPaints; }
  int CurveRequests() const { return m_nRequests; }  // calls of OnGetPolicyData so far
  Gdiplus::Status LastStatus() const { return m_lastStatus; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  void AskCurve();
  void DropCurve();
  void Draw(CDC* pDC);
  void DrawCurve(Gdiplus::Graphics& g);
  void DrawAxisLabels(Gdiplus::Graphics& g);
  void DrawSummary(Gdiplus::Graphics& g);
  void Keep(Gdiplus::Status s) {
    if (s != Gdiplus::Ok) m_lastStatus = s;
  }

  char* m_pLegs;        // owned, m_nLegCapacity records of 105 bytes
  int m_nLegCount;
  int m_nLegCapacity;
  char* m_pPoints;      // owned (new[]), filled or replaced by PlaybookStore
  int m_nPointCount;
  int m_nPointBytes;    // the point buffer's capacity in bytes
  BOOL m_bHasLegs;
  int m_nFactor;
  double m_dUnderlyingPrice;
  krbuilder::PayoffLayout m_layout;
  krbuilder::PayoffFigure m_figure;  // the drawn-point list and everything drawn from it, rebuilt at each paint
  Gdiplus::GraphicsPath* m_pPath;    // the regions' path, alternate fill mode, reused
  Gdiplus::Status m_lastStatus;
  BOOL m_bGdip;
  int m_nPaints;
  int m_nRequests;
};
