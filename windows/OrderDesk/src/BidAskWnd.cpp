// The option bid/ask window of the other-edition order box.
#include <cstring>
#include <string>

#include "KrBidAskWnd.h"
#include "KrDialogExt.h"
#include "KrMarketHead.h"
#include "KrQuoteStore.h"
#include "KrWindowKeys.h"
#include "ToolBox.h"

namespace {

// Follows one option's quote and paints it as a price ladder that can be clicked. SetStockCode
// fixes the contract and sends a request; the answer message makes OnMsgAnsData read the snapshot
// from the store into m_snap and repaint. Painting also works out the boxes in m_rows, m_up and
// m_down, and the mouse handlers test against these, so hits refer to the layout last painted. The
// basic information rows are loaded by whichever step first finds them available, with a timer
// retrying until then.
const COLORREF kLevelBack = RGB(0, 0, 0);
const COLORREF kFooterBack = RGB(21, 22, 21);
const COLORREF kFrameLine = RGB(192, 192, 192);
const COLORREF kSeparator = RGB(0, 71, 125);
const COLORREF kLabel = RGB(239, 239, 239);
const COLORREF kHover = RGB(39, 11, 11);
const COLORREF kUp = RGB(167, 10, 10);
const COLORREF kDown = RGB(50, 133, 13);
const COLORREF kEven = RGB(184, 179, 179);
const COLORREF kVolume = RGB(210, 163, 7);
const COLORREF kLimitUp = RGB(192, 0, 0);
const COLORREF kLimitDown = RGB(0, 128, 0);
// Byte stride between basic information rows; BidAskBasicAt steps by it instead of by sizeof, so
// it must match the row layout the store delivers.
const int kBasicSize = 220;

// strnlen bounds the read, so a field that fills its array without a terminating zero is still
// read correctly.
std::string BidAskField(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// The caller keeps i below m_nBasic. The result points into m_pBasic and is valid only as long as
// that buffer.
const KRMD_struOptionBasicInfo* BidAskBasicAt(const char* rows, int i) {
  return reinterpret_cast<const KRMD_struOptionBasicInfo*>(rows + size_t(i) * kBasicSize);
}

}  // namespace

IMPLEMENT_DYNCREATE(CKRWnd_BSHQ, CWnd)

BEGIN_MESSAGE_MAP(CKRWnd_BSHQ, CWnd)
  ON_WM_CREATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_MESSAGE(WM_KR_MARKETANSWER, OnMsgAnsData)
END_MESSAGE_MAP()

CKRWnd_BSHQ::CKRWnd_BSHQ()
    : m_nMarketId(-1), m_nHandle(0), m_hNotify(nullptr), m_nNotifyMsg(UINT(-1)), m_pBasic(nullptr), m_nBasic(0),
      m_nLimitUp(0), m_nLimitDown(0), m_rows(krbook::kRowSlots), m_nHover(-1), m_nRequests(0), m_bInTimer(false) {
  std::memset(m_szCode, 0, sizeof m_szCode);
  std::memset(&m_record, 0, sizeof m_record);
  std::memset(&m_snap, 0, sizeof m_snap);
  std::memset(m_head, 0, sizeof m_head);
}

// The window owns the row array it took over in LoadBasic.
CKRWnd_BSHQ::~CKRWnd_BSHQ() { delete[] m_pBasic; }

int CKRWnd_BSHQ::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  SetTimer(kTimerOnce, 1000, nullptr);
  SetTimer(kTimerBasic, 1000, nullptr);
  return 0;
}

// Fetches the rows once and keeps them: later calls return at once, which makes it cheap to call
// from the timer, from SetStockCode and on each answer. False means nothing is loaded yet and the
// call may be repeated.
bool CKRWnd_BSHQ::LoadBasic() {
  if (m_pBasic && m_nBasic > 0) return true;
  if (m_nHandle <= 0) return false;
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetMaintianData(m_nHandle, 1032, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL) != 0 || !rows ||
      count <= 0) {
    // The array belongs to the caller even when the fetch fails or gives no rows; deleting null
    // does nothing.
    delete[] rows;
    return false;
  }
  delete[] m_pBasic;
  m_pBasic = rows;
  m_nBasic = count;
  return true;
}

void CKRWnd_BSHQ::SetStockCode(const char* code, int marketId, const CString& name, HWND notifyWnd,
                               UINT notifyMsg, int marketHandle) {
  bool changed = false;
  const char* c = code ? code : "";
  // Only the first eight characters decide whether the code is new. The buffer is cleared before
  // the copy of at most 15 characters, so it stays terminated.
  if (std::strncmp(m_szCode, c, 8) != 0) {
    std::memset(m_szCode, 0, sizeof m_szCode);
    std::strncpy(m_szCode, c, sizeof m_szCode - 1);
    changed = true;
  }
  if (m_nMarketId != marketId) {
    m_nMarketId = marketId;
    changed = true;
  }
  // Taken before the early return below, so a new notify window or message takes effect even when
  // the contract stays the same.
  m_hNotify = notifyWnd;
  m_nNotifyMsg = notifyMsg;
  if (m_nHandle != marketHandle) changed = true;  // a new market server: the code is asked there again
  m_nHandle = marketHandle;
  LoadBasic();
  if (!changed) return;
  CKRDCM_struOptionMarketCode r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.szOptionCode, m_szCode, sizeof r.szOptionCode);
  // Code and name must both match. With no match, the trade code and name stay zeroed and the
  // request goes out with the option code and market alone.
  for (int i = 0; m_pBasic && i < m_nBasic; ++i) {
    const KRMD_struOptionBasicInfo* b = BidAskBasicAt(m_pBasic, i);
    if (BidAskField(b->szOptionCode, sizeof b->szOptionCode) == m_szCode &&
        BidAskField(b->szContractName, sizeof b->szContractName) == (LPCSTR)name) {
      std::memcpy(r.szTradeCode, b->szTradeCode, sizeof b->szTradeCode);
      std::memcpy(r.szName, b->szContractName, sizeof b->szContractName);
      break;
    }
  }
  r.nMarket = marketId;
  m_record = r;
  // The old contract's figures are cleared before the request, so they are not shown for the new
  // one while its answer is awaited.
  std::memset(&m_snap, 0, sizeof m_snap);
  m_nLimitUp = m_nLimitDown = 0;
  OnReqMarket(m_record);
  // The contract may be set before the window is created, and Invalidate needs a window handle.
  if (m_hWnd) Invalidate();
}

void CKRWnd_BSHQ::OnReqMarket(const CKRDCM_struOptionMarketCode& record) {
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);
  const int count = 1, size = int(sizeof record);
  __KR_ReqHead_Normal head = KrMarketHead(1104, &count, 1, &size, 1, 1, char(100), KR_MARKET_ANSWER_MSG,
                                          HandleToLong(m_hWnd), int(date), int(time));
  if (m_nHandle == 0) return;
  // The send call takes a non-const buffer, so it gets a local copy and the caller's record stays
  // constant.
  CKRDCM_struOptionMarketCode body = record;
  ++m_nRequests;
  KR_RADorivuSendReqData(m_nHandle, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(&body), nullptr,
                         nullptr, nullptr, nullptr);
}

void CKRWnd_BSHQ::TakeLimits() {
  krbook::LimitPrices(reinterpret_cast<const KRMD_struOptionBasicInfo*>(m_pBasic), m_pBasic ? m_nBasic : 0, m_snap,
                      m_nLimitUp, m_nLimitDown);
}

// The message serves as a notice only: the figures come from the store under m_record. A late
// answer for an earlier contract therefore just rereads the current one.
LRESULT CKRWnd_BSHQ::OnMsgAnsData(WPARAM wParam, LPARAM) {
  const __KR_AnsHead_Normal* head = reinterpret_cast<const __KR_AnsHead_Normal*>(wParam);
  if (!head || head->nFunNo != 1104 || m_nHandle < 0 || head->nResult != 0) return 1;
  std::memcpy(m_head, head, sizeof m_head);
  // Without a market handle there is nothing to read, and only the repaint below takes place. If
  // the read fails, m_snap keeps its earlier content.
  if (m_nHandle != 0) {
    CKRDCM_struOptionMarketCode key = m_record;
    char* rows = nullptr;
    int count = 0;
    if (KR_RADorivuGetMaintianData(m_nHandle, 1104, rows, count, 0, reinterpret_cast<char*>(&key), 1,
                                   KR_TICKDATA_ALL) == 0 &&
        rows && count > 0)
      std::memcpy(&m_snap, rows, sizeof m_snap);
    delete[] rows;
    LoadBasic();
    TakeLimits();
  }
  Invalidate();
  UpdateWindow();
  return 1;
}

void CKRWnd_BSHQ::OnTimer(UINT_PTR id) {
  if (id == kTimerOnce) {
    KillTimer(kTimerOnce);
  } else if (id == kTimerBasic) {
    // Turns away a tick that arrives while LoadBasic is still running, which can happen if the
    // fetch dispatches messages.
    if (m_bInTimer) return;
    m_bInTimer = true;
    if (LoadBasic()) KillTimer(kTimerBasic);
    m_bInTimer = false;
  } else {
    CWnd::OnTimer(id);
  }
}

void CKRWnd_BSHQ::OnMouseMove(UINT nFlags, CPoint point) {
  const int row = krbook::RowAt(m_rows, point.x, point.y);
  // Repaints only when the pointer changes rows, not on every mouse move.
  if (row != m_nHover) {
    m_nHover = row;
    Invalidate();
    UpdateWindow();
    return;
  }
  CWnd::OnMouseMove(nFlags, point);
}

bool CKRWnd_BSHQ::Pick(CPoint point) {
  if (!::IsWindow(m_hNotify) || m_nNotifyMsg == 0 || m_nNotifyMsg == UINT(-1)) return false;
  // The code of the row under the click itself, whatever was hovered last.
  const int code = krbook::CodeAt(m_rows, m_up, m_down, point.x, point.y);
  if (code == krbook::kCodeNone) return false;
  // A copy made now, valid for the whole handling even when a notice renews the window's own.
  KRMD_struOptionSnapshot copy = m_snap;
  ::SendMessageA(m_hNotify, m_nNotifyMsg, reinterpret_cast<WPARAM>(&copy), LPARAM(code));
  // True means the message was delivered; the receiver's result is not looked at.
  return true;
}

void CKRWnd_BSHQ::OnLButtonDown(UINT nFlags, CPoint point) {
  // A click that picks a price leaves the focus alone; only a click that hits nothing may take it
  // for this window.
  if (Pick(point)) return;
  CRect client;
  GetClientRect(&client);
  if (point.y >= 0 && point.y <= client.Height()) SetFocus();
  CWnd::OnLButtonDown(nFlags, point);
}

void CKRWnd_BSHQ::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // Windows reports the second press of a double click as this message instead of a button-down,
  // so picking here makes both presses count.
  Pick(point);
  CWnd::OnLButtonDblClk(nFlags, point);
}

void CKRWnd_BSHQ::OnPaint() {
  CPaintDC pdc(this);
  CKR_MemDC dc(&pdc);
  CRect c;
  GetClientRect(&c);
  CRect levels(c.left, c.top, c.right, c.bottom - 22);
  dc.FillSolidRect(&levels, kLevelBack);
  // The footer overlaps the ladder's background by 6 pixels and must be filled second: at a client
  // height of 300 the ladder fills 0 to 278 and the footer 272 to 300.
  CRect footer(c.left, c.bottom - 28, c.right, c.bottom);
  dc.FillSolidRect(&footer, kFooterBack);
  DrawGroupBox(&dc, CRect(c.left, c.top, c.right - 1, c.bottom - 1));
  RealPriceHQ(&dc, CRect(c.left + 4, c.top, c.right - 5, c.bottom - 1));
}

// Draws the left, top and right edges and leaves the bottom open.
void CKRWnd_BSHQ::DrawGroupBox(CDC* pDC, const RECT& rc) {
  CPen pen(PS_SOLID, 1, kFrameLine);
  CPen* old = pDC->SelectObject(&pen);
  pDC->MoveTo(rc.left, rc.bottom);
  pDC->LineTo(rc.left, rc.top);
  pDC->LineTo(rc.right, rc.top);
  pDC->LineTo(rc.right, rc.bottom);
  pDC->SelectObject(old);
}

void CKRWnd_BSHQ::RealPriceHQ(CDC* pDC, const RECT& rc) {
  if (!m_font.GetSafeHandle()) {
    m_font.CreateFont(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "Arial");
    m_bold.CreateFont(16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "Arial");
  }
  CFont* oldFont = pDC->SelectObject(&m_font);
  CPen separator(PS_SOLID, 2, kSeparator);
  CPen* oldPen = pDC->SelectObject(&separator);
  pDC->SetBkMode(TRANSPARENT);
  SIZE sz = {0, 0};
  ::GetTextExtentPoint32A(pDC->m_hDC, "字", 2, &sz);
  const int cy = sz.cy;
  // A snapshot without a precision, such as the cleared one, is shown with four decimals.
  const int d = m_snap.nPrecision > 0 ? m_snap.nPrecision : 4;
  m_rows = krbook::RowBoxes(rc.left, rc.top, rc.right, rc.bottom, cy);
  for (int row = krbook::kFirstRow; row <= krbook::kLastRow; ++row) {
    const krbook::Box& b = m_rows[row];
    // The first empty box ends the ladder; the rows after it are not drawn.
    if (b.Empty()) break;
    const int y = krbook::RowTextTop(rc.top, cy, row);
    // One line above the last price and one above the row after it set that price apart from the
    // asks and bids.
    if (row == krbook::kLastPriceRow || row == krbook::kLastPriceRow + 1) {
      pDC->MoveTo(rc.left, y - 2);
      pDC->LineTo(rc.right, y - 2);
    }
    // The highlight is filled before the texts, which it would otherwise cover.
    if (row == m_nHover) {
      CRect h(b.left, b.top, b.right, b.bottom);
      pDC->FillSolidRect(&h, kHover);
    }
    pDC->SetTextColor(kLabel);
    pDC->TextOut(rc.left + 4, y + 2, krbook::RowLabel(row));
    uint32_t price = 0;
    int64_t volume = 0;
    krbook::RowFigures(m_snap, row, price, volume);
    const int cmp = krbook::Compare(price, m_snap.nRefPrice);
    pDC->SetTextColor(cmp > 0 ? kUp : cmp < 0 ? kDown : kEven);
    pDC->TextOut(rc.left + 55, y + 2, krbook::PriceText(price, d).c_str());
    const std::string vol = krbook::VolumeText(volume);
    pDC->SetTextColor(kVolume);
    // Right alignment by estimate, 7 pixels a character plus one spare: a four-character volume
    // starts 35 pixels left of rc.right.
    pDC->TextOut(rc.right - 7 * (int(vol.size()) + 1), y + 2, vol.c_str());
  }
  // The footer: the limit prices of the snapshot's contract.
  TakeLimits();
  if (m_nLimitUp || m_nLimitDown) {
    pDC->SelectObject(&m_bold);
    const int y = rc.bottom - 20;
    const std::string up = krbook::PriceText(m_nLimitUp, d), down = krbook::PriceText(m_nLimitDown, d);
    pDC->SetTextColor(kLabel);
    pDC->TextOut(rc.left + 4, y, "涨停");
    pDC->SetTextColor(kLimitUp);
    pDC->TextOut(rc.left + 46, y, up.c_str());
    // The lower limit is placed from the right at 8 pixels a character: with six characters the
    // price starts at rc.right - 52 and its label at rc.right - 102.
    const int len = int(down.size());
    pDC->SetTextColor(kLimitDown);
    pDC->TextOut(rc.right - 8 * len - 4, y, down.c_str());
    pDC->SetTextColor(kLabel);
    pDC->TextOut(rc.right - 8 * len - 54, y, "跌停");
    krbook::FooterBoxes(rc.right, rc.bottom, m_up, m_down);
  }
  // The separator pen is local, so it must leave the device context before it is destroyed;
  // restoring the font releases whichever of the two was selected last.
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldFont);
}
