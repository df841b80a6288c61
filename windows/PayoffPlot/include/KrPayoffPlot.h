// PayoffPlot: the payoff graph of a ready-made strategy. CPayoffPlotic draws the profit at expiry of one
// catalogue strategy against the underlying's price: the yellow curve, the loss and profit areas in
// gradients, the strike and break-even marks with their prices. The owner creates it with CWnd::Create
// and hands it the legs' option basic records (SetReqPolicyData); the window asks PlaybookStore for the
// curve then and once a second while it is visible. What to draw is PayoffLayout's draw list; the painters
// here only render it with GDI+ over a memory DC.
#pragma once

#include <vector>

#include "KrAfx.h"
#include "KrExport.h"
#include "KrGdiPlus.h"
#include "KrPayoffLayout.h"

#ifdef PAYOFFPLOT_BUILD
#define PAYOFFPLOT_API KR_DLL_EXPORT
#else
#define PAYOFFPLOT_API KR_DLL_IMPORT
#endif

enum { KR_PAYOFF_TIMER = 600001, KR_PAYOFF_DATA_SIZE = 1024 };

class PAYOFFPLOT_API CPayoffPlotic : public CWnd {
 public:
  CPayoffPlotic();
  ~CPayoffPlotic() override;

  // Ignored unless data is non-null and 1 <= length <= 1023. Keeps a zeroed copy of the data, the strategy
  // id and the market, asks PlaybookStore for the curve (repainting when one comes) and (re)starts the
  // once-a-second refresh.
  void SetReqPolicyData(int strategyId, char* data, int length, int market);

  // Shows a curve the owner already has (count points of kind strategyId) and repaints; the refresh does not
  // replace it until SetReqPolicyData names contracts.
  void ShowCurve(const KR_struPolicyPoint* points, int count, int strategyId);

  // Drawing steps, in their order of use.
  void Draw(CDC* pDC);
  void DrawGradientGraph(CDC* pDC, int strategyId);
  void BullMarketBuyCall(Gdiplus::Graphics* g);
  void BullMarketSellPut(Gdiplus::Graphics* g);
  void BearMarketBuyPut(Gdiplus::Graphics* g);
  void BearMarketSellCall(Gdiplus::Graphics* g);
  void IntervalSellCallPut(Gdiplus::Graphics* g);
  void IntervalSellDifPriceCallPut(Gdiplus::Graphics* g);
  void IntervalBuyCallPut(Gdiplus::Graphics* g);
  void IntervalBuyDifPriceCallPut(Gdiplus::Graphics* g);
  void DrawPoint(Gdiplus::Graphics* g, double x, double y);
  void DrawMouseHover(CDC* pDC, int n);  // draws nothing: the graph has no hover

  // Read-back.
  const KR_struPolicyPoint* Points() const { return reinterpret_cast<const KR_struPolicyPoint*>(m_pPoints); }
  int PointCount() const { return m_nCount; }
  int Capacity() const { return m_nCapacity; }
  int StrategyId() const { return m_nStrategyId; }
  int Market() const { return m_nMarket; }
  int PaintCount() const { return m_nPaints; }
  const krpayoff::DrawList& LastDrawList() const { return m_list; }

 protected:
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  int AskCurve();  // OnGetPolicyData over the kept data; 0 when a curve came
  void PaintShape(Gdiplus::Graphics* g);  // the areas, dashed lines and labels of the draw list

  CRect m_rcClient;
  char* m_pPoints = nullptr;
  int m_nCount = 0;
  int m_nCapacity = 0;  // bytes, handed back to PlaybookStore for reuse
  int m_nStrategyId = -1;
  int m_nMarket = -1;
  char* m_pData = nullptr;  // KR_PAYOFF_DATA_SIZE bytes
  int m_nRefreshIdle = 1;
  int m_nPaintDone = 1;
  int m_nShapeDrawn = 1;
  double m_dXScale = 0, m_dYScale = 0, m_dHigh = 0, m_dLow = 0;
  Gdiplus::PointF m_ptFirst, m_ptLast, m_ptPrev;
  std::vector<Gdiplus::PointF> m_strikes, m_breakEvens;
  std::vector<KR_struPolicyPoint> m_strikePoints, m_breakEvenPoints;
  krpayoff::DrawList m_list;
  Gdiplus::Bitmap* m_pMark = nullptr;  // "t.png", read once it is found
  int m_nPaints = 0;
};
