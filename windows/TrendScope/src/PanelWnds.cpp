// The order-book panel ("盘口") and the indicator panel ("指标").
#include "TrendDraw.h"

using namespace krtrend;
using namespace krdraw;

namespace {
// Paints two black panels: an order book with quote rows and a state line, and a table of
// indicator values. The setters copy the first row of a snapshot into members and ask for a
// repaint, and OnPaint then draws from those members alone. CalcLayout derives the rectangles from
// the client size and the stock/option mode, and both painting and partial invalidation depend on
// it. Fonts are created in OnCreate, so painting needs a window that went through it. The
// indicator panel has no stored layout and places its rows while painting.
void MakeFont(CFont& f, int height, LPCSTR face) {
  f.CreateFont(height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
               DEFAULT_QUALITY, FF_ROMAN, face);
}
// Leaves the cell's colour set in the DC, so a caller that draws a label next must set kLabel
// again. The font is whatever the caller has selected.
void DrawCell(CDC* pDC, const Cell& c, const CRect& r, UINT align) {
  pDC->SetTextColor(c.colour);
  Text(pDC, c.text, r, align | DT_VCENTER);
}
const COLORREF kLabel = RGB(255, 255, 255);
// The five levels of both book sides of a snapshot, and the sums of their volumes.
template <class Price, class Volume>
void TakeLevels(const Price* bidPrice, const Volume* bidVolume, const Price* askPrice, const Volume* askVolume,
                uint32_t (&bid)[5], __int64 (&bidVol)[5], uint32_t (&ask)[5], __int64 (&askVol)[5], QuoteValues& q) {
  // q lives on between snapshots, so the sums must restart at zero. Volumes 10, 20, 0, 5 and 1
  // then give 36, not 36 on top of the previous total.
  q.bidTotal = q.askTotal = 0;
  for (int i = 0; i < 5; ++i) {
    bid[i] = bidPrice[i];
    bidVol[i] = bidVolume[i];
    ask[i] = askPrice[i];
    askVol[i] = askVolume[i];
    q.bidTotal += bidVol[i];
    q.askTotal += askVol[i];
  }
}
}  // namespace

// ---- order book ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_HandicapWnd, CWnd)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_PAINT()
END_MESSAGE_MAP()

CKR_HandicapWnd::CKR_HandicapWnd() {}
CKR_HandicapWnd::~CKR_HandicapWnd() {}

int CKR_HandicapWnd::OnCreate(LPCREATESTRUCTA lpcs) {
  // -1 from OnCreate makes window creation fail, so nothing else is set up in that case.
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // Posted rather than sent, so it is handled from the message queue and not in the middle of
  // creation.
  PostMessage(WM_SETFOCUS);
  ModifyStyle(0, WS_CLIPCHILDREN);
  MakeFont(m_fontLabel, 16, "宋体");
  MakeFont(m_fontValue, 17, "Arial");
  MakeFont(m_fontLevel1, 18, "Arial");
  CalcLayout();
  return 0;
}

void CKR_HandicapWnd::OnWindowPosChanged(WINDOWPOS* wp) {
  CWnd::OnWindowPosChanged(wp);
  CalcLayout();
}

// Book blocks are 120 pixels each, five rows of 24. The quote area starts at T + 243 and is sized
// for eight rows of 25, ending at T + 443, just above the option-mode state line at T + 450.
void CKR_HandicapWnd::CalcLayout() {
  // SetStockMode can get here before the window exists; OnCreate repeats the call once there is a
  // client area to measure.
  if (!m_hWnd) return;
  CRect c;
  GetClientRect(&c);
  const int L = c.left, T = c.top, R = c.right, M = L + (R - L) / 2;
  const int Q = T + (m_nStockMode ? 420 : 450);
  m_rcAskLabel.SetRect(L, T, L + 70, T + 120);
  m_rcAskValue.SetRect(L + 70, T, R, T + 120);
  m_rcBidLabel.SetRect(L, T + 120, L + 70, T + 240);
  m_rcBidValue.SetRect(L + 70, T + 120, R, T + 240);
  m_nQuoteTop = T + 243;
  m_rcQuoteLeft.SetRect(L + 35, m_nQuoteTop, M, m_nQuoteTop + 8 * 25);
  m_rcQuoteRight.SetRect(M + 40, m_nQuoteTop, R - 5, m_nQuoteTop + 8 * 25);
  m_nStateTop = Q;
  m_rcState.SetRect(L + 60, Q + 3, M + 40, Q + 28);
  m_rcDays.SetRect(M + 40, Q + 28, R, Q + 53);
}

// Refreshes only the areas whose contents change with a quote, and leaves the order-book labels
// alone. The state rectangle is widened by 40 pixels on both sides for the refresh only; m_rcState
// itself stays as laid out.
void CKR_HandicapWnd::Invalidate2() {
  if (!m_hWnd) return;
  InvalidateRect(&m_rcAskValue, TRUE);
  InvalidateRect(&m_rcBidValue, TRUE);
  InvalidateRect(&m_rcQuoteLeft, TRUE);
  InvalidateRect(&m_rcQuoteRight, TRUE);
  CRect s = m_rcState;
  s.InflateRect(40, 0);
  InvalidateRect(&s, TRUE);
  InvalidateRect(&m_rcDays, TRUE);
}

void CKR_HandicapWnd::SetOptionQuote(const KRMD_struOptionSnapshot* rows, int n) {
  // In stock mode option rows are dropped, so they cannot overwrite the stock quote held in the
  // same members. Empty input keeps the last quote on screen.
  if (!rows || n <= 0 || m_nStockMode) return;
  const KRMD_struOptionSnapshot& s = rows[0];
  TakeLevels(s.arrnSide1Price, s.arriSide1Volume, s.arrnSide2Price, s.arriSide2Volume, m_bid, m_bidVol, m_ask, m_askVol,
             m_q);
  m_q.last = s.nLastPrice;
  m_q.ref = s.nRefPrice;
  m_q.settle = s.nSettlePrice;
  m_q.volume = s.iTotalVolume;
  m_q.openInterest = s.iOpenInterest;
  m_q.open = s.nOpenPrice;
  m_q.high = s.nHighPrice;
  m_q.low = s.nLowPrice;
  m_q.amount = s.dTotalAmount;
  memcpy(m_phase, s.arrcPhase, 4);
  m_q.precision = s.nPrecision;
  m_nSecondTable = 0;
  // Runs after the fields above are filled, because m_q is all it gets to work from.
  SetChange(m_q);
  Invalidate2();
}

void CKR_HandicapWnd::SetStockQuote(const CKRDCM_struStockMarketData* rows, int n) {
  if (!rows || n <= 0) return;
  const CKRDCM_struStockMarketData& s = rows[0];
  TakeLevels(s.nBidPrice, s.nBidVolume, s.nAskPrice, s.nAskVolume, m_bid, m_bidVol, m_ask, m_askVol, m_q);
  m_q.last = s.nLastPrice;
  m_q.ref = s.nPreClose;
  m_q.settle = 0;
  m_q.volume = s.nVolume;
  m_q.open = s.nOpenPrice;
  m_q.high = s.nHighPrice;
  m_q.low = s.nLowPrice;
  m_q.amount = s.dAmount;
  // Only the first phase byte is set, which is the only one StateText reads in stock mode.
  m_phase[0] = s.cPhase;
  m_q.precision = s.nDecimals;
  m_nUpperLimit = s.nUpperLimit;
  m_nLowerLimit = s.nLowerLimit;
  SetChange(m_q);
  Invalidate2();
}

void CKR_HandicapWnd::SetStockMode(int mode) {
  m_nStockMode = mode;
  CalcLayout();
  if (m_hWnd) Invalidate(FALSE);
}

void CKR_HandicapWnd::ClearQuote() {
  for (int i = 0; i < 5; ++i) m_ask[i] = m_bid[i] = 0, m_askVol[i] = m_bidVol[i] = 0;
  // Precision describes the instrument and not a single quote, so it is carried over the reset.
  const int precision = m_q.precision;
  m_q = QuoteValues();
  m_q.precision = precision;
  m_nUpperLimit = m_nLowerLimit = 0;
  m_iRefOpenInterest = 0;
  if (m_hWnd) Invalidate(TRUE);
}

CString CKR_HandicapWnd::StateText() const {
  if (m_nStockMode) return m_phase[0] == 'B' ? "停牌" : "—";
  return krtrend::StateText(m_nSecondTable, m_phase[0], m_phase[1], m_cSuspended).c_str();
}

void CKR_HandicapWnd::OnPaint() {
  CPaintDC dc(this);
  CKR_MemDC mem(&dc);
  CDC* pDC = &mem;
  CRect c;
  GetClientRect(&c);
  const int L = c.left, T = c.top, R = c.right, M = L + (R - L) / 2, Q = m_nStateTop;
  pDC->SetBkMode(TRANSPARENT);
  pDC->FillSolidRect(&c, RGB(0, 0, 0));
  {
    // The inner block ends the pen's life early, so the old pen has to be selected back before the
    // closing brace: GDI cannot delete a pen that is still selected.
    CPen pen(PS_SOLID, 1, RGB(126, 0, 0));
    CPen* old = pDC->SelectObject(&pen);
    HLine(pDC, 0, R, 0);
    HLine(pDC, L, R, T + 120);
    HLine(pDC, L, R, T + 240);
    if (m_nWindowIndex < 10) HLine(pDC, L, R, Q);
    pDC->SelectObject(old);
  }
  // The limits, the reference open interest and the mode are kept outside m_q, so they are copied
  // in on each paint, before QuoteRows reads them.
  m_q.upper = m_nUpperLimit;
  m_q.lower = m_nLowerLimit;
  m_q.refOpenInterest = m_iRefOpenInterest;
  m_q.stockMode = m_nStockMode != 0;
  // Order book: asks 5..1 above, bids 1..5 below.
  static const char* const askLabels[] = {"卖⑤", "卖④", "卖③", "卖②", "卖①"};
  static const char* const bidLabels[] = {"买①", "买②", "买③", "买④", "买⑤"};
  for (int block = 0; block < 2; ++block) {
    const int saved = pDC->SaveDC();
    const CRect& lab = block ? m_rcBidLabel : m_rcAskLabel;
    const CRect& val = block ? m_rcBidValue : m_rcAskValue;
    for (int row = 0; row < 5; ++row) {
      // Best prices meet at the middle divider. Ask row 0 is level 5 and reads m_ask[4], ask row 4
      // is level 1, and bid row 0 is level 1 and reads m_bid[0].
      const int level = block ? row + 1 : 5 - row;
      const int y = lab.top + 3 + row * 24;
      // Font and colour are set again for each row, because the value cells of the row before
      // changed both.
      pDC->SelectObject(&m_fontLabel);
      pDC->SetTextColor(kLabel);
      Text(pDC, block ? bidLabels[row] : askLabels[row], CRect(lab.left + 2, y, lab.right, y + 24),
           DT_LEFT | DT_VCENTER);
      const uint32_t price = block ? m_bid[level - 1] : m_ask[level - 1];
      const int64_t vol = block ? m_bidVol[level - 1] : m_askVol[level - 1];
      const int half = val.left + val.Width() / 2;
      pDC->SelectObject(level == 1 ? &m_fontLevel1 : &m_fontValue);
      DrawCell(pDC, BookPrice(price, m_q.ref, m_q.precision), CRect(val.left + 2, y, half, y + 24), DT_CENTER);
      pDC->SelectObject(&m_fontValue);
      DrawCell(pDC, BookVolume(vol, m_nStockMode != 0), CRect(half, y, val.right - 5, y + 24), DT_RIGHT);
    }
    pDC->RestoreDC(saved);
  }
  // Windows numbered 10 and up show the book alone; the state divider above is skipped by the same
  // limit.
  if (m_nWindowIndex >= 10) return;
  {
    const int saved = pDC->SaveDC();
    const std::vector<QuoteRow> rows = QuoteRows(m_q);
    for (size_t i = 0; i < rows.size(); ++i) {
      // Row 7 runs from 175 to 200 pixels below m_nQuoteTop, the end of the area Invalidate2
      // refreshes. A ninth row would need larger rectangles in CalcLayout.
      const int y = m_nQuoteTop + (int)i * 25;
      pDC->SelectObject(&m_fontLabel);
      pDC->SetTextColor(kLabel);
      Text(pDC, rows[i].leftLabel, CRect(L + 2, y, L + 35, y + 25), DT_LEFT | DT_VCENTER);
      Text(pDC, rows[i].rightLabel, CRect(M + 5, y, M + 40, y + 25), DT_LEFT | DT_VCENTER);
      pDC->SelectObject(&m_fontValue);
      DrawCell(pDC, rows[i].left, CRect(L + 35, y, M, y + 25), DT_RIGHT);
      DrawCell(pDC, rows[i].right, CRect(M + 40, y, R - 5, y + 25), DT_RIGHT);
    }
    pDC->RestoreDC(saved);
  }
  const int saved = pDC->SaveDC();
  pDC->SelectObject(&m_fontLabel);
  pDC->SetTextColor(kLabel);
  Text(pDC, "状态", CRect(L + 2, Q + 3, L + 35, Q + 28), DT_LEFT | DT_VCENTER);
  if (m_nStockMode) {
    pDC->SelectObject(&m_fontValue);
    // The temporary CString lives until the full call ends, so the pointer is valid while Text
    // runs but must not be kept.
    Text(pDC, (LPCSTR)StateText(), m_rcState, DT_CENTER | DT_VCENTER);
  } else {
    Text(pDC, "单位", CRect(L + 2, Q + 28, L + 35, Q + 53), DT_LEFT | DT_VCENTER);
    Text(pDC, "剩余", CRect(M + 5, Q + 28, M + 40, Q + 53), DT_LEFT | DT_VCENTER);
    pDC->SelectObject(&m_fontValue);
    Text(pDC, (LPCSTR)StateText(), m_rcState, DT_LEFT | DT_VCENTER);
    // A unit of zero or less leaves the field blank.
    if (m_iContractUnit > 0) {
      char buf[32];
      sprintf(buf, "%lld", (long long)m_iContractUnit);
      Text(pDC, buf, CRect(L + 35, Q + 28, M, Q + 53), DT_RIGHT | DT_VCENTER);
    }
    Text(pDC, DaysText(m_nDays), m_rcDays, DT_RIGHT | DT_VCENTER);
  }
  pDC->RestoreDC(saved);
}

// ---- indicators ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_IndicatorWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CKR_IndicatorWnd::CKR_IndicatorWnd() {
  ClearData();
}
CKR_IndicatorWnd::~CKR_IndicatorWnd() {}

void CKR_IndicatorWnd::ClearData() {
  memset(&m_block, 0, sizeof m_block);
  // Has to follow the memset, which would wipe it: an empty block carries 2 here, not 0.
  m_block.nMoneyness = 2;
}

int CKR_IndicatorWnd::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  PostMessage(WM_SETFOCUS);
  ModifyStyle(0, WS_CLIPCHILDREN);
  MakeFont(m_font, 16, "宋体");
  return 0;
}

void CKR_IndicatorWnd::OnPaint() {
  CPaintDC dc(this);
  CKR_MemDC mem(&dc);
  CDC* pDC = &mem;
  CRect c;
  GetClientRect(&c);
  pDC->SetBkMode(TRANSPARENT);
  pDC->FillSolidRect(&c, RGB(0, 0, 0));
  // RestoreDC at the end takes the local pen out of the DC before the pen is destroyed, so it must
  // stay the last step.
  const int saved = pDC->SaveDC();
  CPen pen(PS_SOLID, 1, RGB(126, 0, 0));
  pDC->SelectObject(&pen);
  HLine(pDC, c.left, c.right, 0);
  IndicatorValues v;
  memcpy(v.code, m_block.szCode, 24);
  v.moneyness = m_block.nMoneyness;
  v.volume = m_block.iVolume;
  v.theoretical = m_block.dTheoretical;
  v.intrinsic = m_block.dIntrinsic;
  v.timeValue = m_block.dTimeValue;
  v.high = m_block.dHigh;
  v.low = m_block.dLow;
  v.delta = m_block.dDelta;
  v.theta = m_block.dTheta;
  v.gamma = m_block.dGamma;
  v.vega = m_block.dVega;
  v.impliedVol = m_block.dImpliedVol;
  pDC->SelectObject(&m_font);
  const std::vector<IndicatorRow> rows = IndicatorRows(v);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int y = c.top + 3 + (int)i * 25;
    // A label turns red with its value only from the fourth row on; the first three labels stay
    // white whatever colour their value has.
    pDC->SetTextColor(rows[i].value.colour == kRed && i > 2 ? RGB(255, 0, 0) : kLabel);
    Text(pDC, rows[i].label, CRect(c.left + rows[i].labelIndent, y, c.right, y + 25), DT_LEFT | DT_VCENTER);
    DrawCell(pDC, rows[i].value, CRect(c.right / 2 - 10, y, c.right, y + 25), DT_LEFT);
  }
  pDC->RestoreDC(saved);
}
