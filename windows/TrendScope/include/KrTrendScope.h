// TrendScope: the self-painted pieces of the trend window: the option's and the underlying's intraday
// charts, the tick view, the order-book and indicator panels, the owner-drawn tab strip with its chart
// page, and the four-frame image button. The trend window feeds them; they never request data.
#pragma once
#include <functional>
#include <vector>

#include "KrAfx.h"
#include "KrGdiPlus.h"
#include "KrPngButton.h"
#include "KrQuoteRows.h"
#include "KrTrendCore.h"
#include "KrTrendWndCore.h"  // KR_IndicatorBlock

#ifdef TRENDSCOPE_BUILD
#define TRENDSCOPE_API KR_DLL_EXPORT
#else
#define TRENDSCOPE_API KR_DLL_IMPORT
#endif
#include "KrExport.h"

#include "KrWindowKeys.h"  // WM_KR_SHOWCONTRACT
#define WM_KR_TRENDCLICK (WM_USER + 721)
#define WM_KR_TABCLICK (WM_USER + 687)
#define WM_KR_TICKZOOM (WM_USER + 1101)

// Selects a font (face, height, colour, weight) and a text colour into a DC for one scope.
struct KR_FontDesc {
  CString face;
  int height;
  COLORREF colour;
  int weight;
};
class TRENDSCOPE_API CKR_DCFontGuard {
 public:
  CKR_DCFontGuard(KR_FontDesc desc, CDC* pDC);
  ~CKR_DCFontGuard();
  CKR_DCFontGuard(const CKR_DCFontGuard&) = delete;
  CKR_DCFontGuard& operator=(const CKR_DCFontGuard&) = delete;

 private:
  CDC* m_pDC;
  HFONT m_hFont;
  HGDIOBJ m_hOld;
};

// Cursor state shared by the two minute charts.
struct KR_ChartCursor {
  int tracking = 0;
  int x = -1, y = -1;
  int inFrame = 0;
  int inPrice = 0;
  int inVolume = 0;
};

// What the three charts share as windows: client and frame rectangles, the grid pens, the cursor with the
// strips it invalidates, the trade code, and the clicks they post up their parent chain (WM_KR_TRENDCLICK,
// a double click WM_KR_SHOWCONTRACT). It adds no virtual operation, so each chart keeps its own slots,
// and the charts' class records name CWnd as their base.
class TRENDSCOPE_API CKR_ChartWnd : public CWnd {
 protected:
  using StripsFn = std::function<void(std::vector<CRect>&)>;
  // clickLevels: how many parent levels up the clicks go; strips lists the cursor's strips as they are now.
  CKR_ChartWnd(int clickLevels, StripsFn strips);
  ~CKR_ChartWnd() override;
  // Follows the mouse: in the frame the cursor moves, price and volume are the areas that set its flags.
  void TrackCursor(CPoint pt, const CRect& price, const CRect& volume);

  CRect m_rcClient, m_rcFrame;
  CPen m_penGrid, m_penBold, m_penDot;
  KR_ChartCursor m_cur;
  CString m_strCode;

  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseLeave();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
  DECLARE_MESSAGE_MAP()

 private:
  int m_nClickLevels;
  StripsFn m_strips;
};

// The option's intraday chart over the 241 minute slots of a day.
class TRENDSCOPE_API CKR_TrendChart : public CKR_ChartWnd {
  DECLARE_DYNCREATE(CKR_TrendChart)
 public:
  CKR_TrendChart();
  ~CKR_TrendChart() override;

  virtual void DrawFrame(CDC* pDC);
  virtual void DrawXCoordinate(CDC* pDC);
  virtual void DrawYCoordinate(CDC* pDC);
  virtual void DrawMouseMove(CDC* pDC);
  virtual void DrawTradeVolume(CDC* pDC);
  virtual void DrawPositionLine(CDC* pDC);
  virtual void DrawTradePrice(CDC* pDC);
  virtual void DrawAverageTrent(CDC* pDC);
  virtual void CleanGraph();

  void SetOptionPrice(__int64 refPrice, __int64 refOpenInterest, int precision, __int64 contractUnit);
  void SetOptionTradeCode(const CString& code);
  CString GetOptionTradeCode() const { return m_strCode; }
  void SetTrendChartData(CKRMD_struOptionTickData* ticks, int count);
  void SetIsNineScreen(int on) { m_nNineScreen = on; }

  // Read-back for the trend window and tests.
  const krtrend::MinuteDay& Day() const { return m_day; }
  const krtrend::PriceAxis& Axis() const { return m_axis; }
  double RefPrice() const { return m_dRefPrice; }
  const CRect& FrameRect() const { return m_rcFrame; }
  const CRect& PriceRect() const { return m_rcPrice; }
  const CRect& VolumeRect() const { return m_rcVolume; }
  int RowHeight() const { return m_nRowHeight; }
  int PriceRows() const { return m_nPriceRows; }
  const CString& OptionName() const { return m_strName; }
  void CursorRects(std::vector<CRect>& out) const;

 protected:
  void Layout();
  void ShowValues(CDC* pDC);

  CRect m_rcPrice, m_rcVolume, m_rcVolBand, m_rcVolBox[4], m_rcTitle, m_rcTitleBox[4];
  double m_dPerMinute = 0;
  int m_nRowHeight = 25;
  krtrend::MinuteDay m_day;
  double m_dRefPrice = 0;
  __int64 m_iRefOpenInterest = 0;
  __int64 m_iUnit = 0;
  krtrend::PriceAxis m_axis;
  __int64 m_iVolStep = 0, m_iVolTop = 0;
  krtrend::IntAxis m_oiAxis;
  int m_nPrecision = 3;
  CRect m_rcVolData;
  int m_nPriceRows = 0, m_nVolumeRows = 0;
  int m_nNineScreen = 0;
  CString m_strName;

  afx_msg void OnPaint();
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
  afx_msg void OnMouseHover(UINT nFlags, CPoint pt);
  DECLARE_MESSAGE_MAP()
};

// The underlying's intraday chart: mode 0 the option above its underlying, mode 1 the underlying with volume.
class TRENDSCOPE_API CKR_TrendChart_BD : public CKR_ChartWnd {
  DECLARE_DYNCREATE(CKR_TrendChart_BD)
 public:
  CKR_TrendChart_BD();
  ~CKR_TrendChart_BD() override;

  virtual void DrawFrame(CDC* pDC);
  virtual void DrawBDFrame(CDC* pDC);
  virtual void DrawXCoordinate(CDC* pDC);
  virtual void DrawYCoordinate(CDC* pDC);
  virtual void DrawMouseMove(CDC* pDC);
  virtual void DrawBDMouseMove(CDC* pDC);
  virtual void DrawBDVolumeCoordinate(CDC* pDC);
  virtual void DrawTradePrice(CDC* pDC);
  virtual void DrawAverageTrent(CDC* pDC);
  virtual void DrawBDAverageTrent(CDC* pDC);
  virtual void CleanGraph();
  virtual void DrawBDTradePrice(CDC* pDC);
  virtual void DrawBDYCoordinate(CDC* pDC);
  virtual void DrawBDTradeVolume(CDC* pDC);

  void SetOptionPrice(__int64 refPrice, __int64 refOpenInterest, int precision, __int64 contractUnit);
  void SetOptionTradeCode(const CString& code);
  void SetTrendChartData(CKRMD_struOptionTickData* ticks, int count);
  void SetBDTrendData(const char* minuteRows, int count);
  void SetBDSnapShot(const char* snapshot);
  void SetShowMode(int mode);
  int GetShowMode() const { return m_nMode; }
  void SetIsNineScreen(int on) { m_nNineScreen = on; }
  void CalcLayout();

  const krtrend::MinuteDay& OptionDay() const { return m_opt; }
  const krtrend::MinuteDay& UnderDay() const { return m_und; }
  double UnderRefPrice() const { return m_dUndRef; }
  int UnderPrecision() const { return m_nUndPrecision; }
  const CRect& FrameRect() const { return m_rcFrame; }
  const CRect& UpperRect() const { return m_rcOptPrice; }
  const CRect& LowerRect() const { return m_nMode ? m_rcVolume : m_rcUndPrice; }
  void CursorRects(std::vector<CRect>& out) const;

 protected:
  void DrawCursor(CDC* pDC, const krtrend::PriceAxis& axis, const CRect& area, int precision);
  // The grid of the upper and the lower pane (mode 0: option over underlying, mode 1: underlying over volume).
  void DrawPanes(CDC* pDC, const CRect& upper, int upperRows, const CRect& lower, int lowerRows);

  CRect m_rcOptPrice, m_rcTitle, m_rcTitleBox[4];
  double m_dPerMinute = 0;
  int m_nRowHeight = 25;
  double m_dOptRef = 0;
  __int64 m_iUnit = 0;
  krtrend::MinuteDay m_opt;
  krtrend::PriceAxis m_optAxis;
  int m_nOptPrecision = 3;
  int m_nOptRows = 0;
  CRect m_rcUndPrice, m_rcBand, m_rcBandBox[4];
  double m_dUndRef = 0;
  CRect m_rcVolume, m_rcVolBand, m_rcVolBox[2];
  krtrend::MinuteDay m_und;
  krtrend::PriceAxis m_undAxis;
  int m_nUndPrecision = 2;
  int m_nUndRows = 0, m_nVolRows = 0;
  int m_nMode = 0;
  __int64 m_iVolStep = 0, m_iVolTop = 0;
  int m_nNineScreen = 0;
  CString m_strUndName;

  afx_msg void OnPaint();
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
  DECLARE_MESSAGE_MAP()
};

// The tick view: the last N trades as a price line over volume bars.
class TRENDSCOPE_API CKR_TickTrend : public CKR_ChartWnd {
  DECLARE_DYNCREATE(CKR_TickTrend)
 public:
  CKR_TickTrend();
  ~CKR_TickTrend() override;

  virtual void DrawFrame(CDC* pDC);
  virtual void DrawMouseMove(CDC* pDC);
  virtual void DrawYCoordinate(CDC* pDC);
  virtual void DrawTickVolume(CDC* pDC);
  virtual void DrawTickPrice(CDC* pDC);
  virtual void DrawTimeCoordinate(CDC* pDC);

  void SetTickData(CKRMD_struOptionTickData* ticks, int count);
  void SetMinuteData(const char* minuteRows, int count);
  void SetPrePrice(__int64 price, int precision);
  void SetTradeCode(const CString& code);
  void CleanData();

  const krtrend::TickSeries& Series() const { return m_series; }
  int Shown() const { return m_nShown; }
  const CRect& FrameRect() const { return m_rcFrame; }
  void CursorRects(std::vector<CRect>& out) const;

 protected:
  double PerTrade() const { return m_rcFrame.Width() > 0 ? m_rcFrame.Width() / (double)m_nShown : 0; }

  int m_nRowHeight = 0;
  CRect m_rcPrice, m_rcVolume;
  krtrend::TickSeries m_series;
  double m_dRefPrice = 0.007;
  __int64 m_iVolTop = 0, m_iVolStep = 0;
  krtrend::PriceAxis m_axis;
  int m_nShown = 200;
  int m_nPrecision = 3;

  afx_msg void OnPaint();
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
  afx_msg LRESULT OnZoomMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// The five-level order book with quote values and trading state ("盘口").
class TRENDSCOPE_API CKR_HandicapWnd : public CWnd {
 public:
  CKR_HandicapWnd();
  ~CKR_HandicapWnd() override;

  void SetOptionQuote(const KRMD_struOptionSnapshot* rows, int n);
  void SetStockQuote(const CKRDCM_struStockMarketData* rows, int n);
  void SetStockMode(int mode);
  void ClearQuote();
  void CalcLayout();

  // Values the owning trend window assigns directly.
  uint32_t m_nUpperLimit = 0, m_nLowerLimit = 0;
  __int64 m_iRefOpenInterest = 0;
  __int64 m_iContractUnit = 0;
  int m_nDays = -1;
  int m_nWindowIndex = -1;
  char m_cSuspended = 0;
  int m_nSecondTable = 0;

  const krtrend::QuoteValues& Quote() const { return m_q; }
  uint32_t AskPrice(int level) const { return m_ask[level - 1]; }
  __int64 BidVolume(int level) const { return m_bidVol[level - 1]; }
  CString StateText() const;

 protected:
  void Invalidate2();
  uint32_t m_ask[5] = {}, m_bid[5] = {};
  __int64 m_askVol[5] = {}, m_bidVol[5] = {};
  krtrend::QuoteValues m_q;
  char m_phase[4] = {};
  int m_nStockMode = 0;
  CFont m_fontLabel, m_fontValue, m_fontLevel1;
  CRect m_rcAskLabel, m_rcAskValue, m_rcBidLabel, m_rcBidValue, m_rcQuoteLeft, m_rcQuoteRight, m_rcState, m_rcDays;
  int m_nQuoteTop = 0, m_nStateTop = 0;

  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// The indicator list ("指标").
class TRENDSCOPE_API CKR_IndicatorWnd : public CWnd {
 public:
  CKR_IndicatorWnd();
  ~CKR_IndicatorWnd() override;
  void ClearData();
  KR_IndicatorBlock m_block;

 protected:
  CFont m_font;
  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// Owner-drawn tab strip whose tabs switch between page windows that are its children.
class TRENDSCOPE_API CCoolTabCtrl_Ex : public CWnd {
 public:
  struct Item {
    CWnd* pWnd;
    CString caption;
    CRect rect;
  };
  CCoolTabCtrl_Ex();
  ~CCoolTabCtrl_Ex() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* pParent, UINT nID);
  Item* AddPage(CWnd* pWnd, LPCSTR caption);
  void SetActivePage(int i);
  void Relayout();
  void SetPageCoverMode(int mode);
  void CalcItemRects();
  void DrawPageItem(int index, BOOL active, CDC* pDC, Item* item, int flags);

  int GetActiveIndex() const { return m_nActive; }
  int GetItemCount() const { return (int)m_items.size(); }
  const Item* GetItem(int i) const { return i >= 0 && i < (int)m_items.size() ? m_items[i] : nullptr; }
  int m_nFlags = 2;
  static LPCSTR ClassName();

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  std::vector<Item*> m_items;
  int m_nActive = -1;
  CRect m_rcBand;
  int m_nCover = 0;
  CFont m_font;

  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSizing(UINT side, LPRECT r);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};

// The chart page: a tab strip holding the option chart ("成交量") and the underlying chart ("标的").
class TRENDSCOPE_API CKR_TrendWnd : public CWnd {
  DECLARE_DYNCREATE(CKR_TrendWnd)
 public:
  CKR_TrendWnd();
  ~CKR_TrendWnd() override;
  CCoolTabCtrl_Ex m_tab;
  CKR_TrendChart m_chart;
  CKR_TrendChart_BD m_chartBD;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  DECLARE_MESSAGE_MAP()
};

// The trend windows' image button ("换"): the kit's PngButton (a strip of four frames: normal, hovered,
// pressed, grey; its own hover tracking; a fast second click is a second press) showing config\icon\Trend.png
// without text. It only names the image and counts presses.
class TRENDSCOPE_API TrentPngButton : public ::PngButton {
 public:
  TrentPngButton();
  // Reads config\icon\Trend.png beside the program; a missing image leaves the button without size.
  BOOL LoadImage();
  BOOL LoadImageFrom(LPCSTR path);
  int FrameShown() const { return m_nLastFrame; }
  int IsHovered() const { return m_bHover ? 1 : 0; }
  int m_nDownCount = 0;  // presses, a fast second click included

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
  DECLARE_MESSAGE_MAP()
};
