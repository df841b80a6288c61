// DepthBoard: the price board. See KrDepthBoard.h.
#include "KrDepthBoard.h"

#include <stdio.h>
#include <string.h>

#include "KrDialogExt.h"
#include "KrHeads.h"
#include "KrQuoteStore.h"
#include "ToolBox.h"

namespace {

// Keeps one instrument's book current and paints it in a child window. SetStockCode fills the code
// record, clears the old book and sends the request; after that the layer's answer message and a
// timer both lead to ReadSnapshot, which copies the record into m_snap. OnPaint draws from m_snap
// and notes each painted row's rectangle in m_rows, and the mouse handlers look rows up there, so
// a hit needs an earlier paint. The free functions hold the row, text and colour rules and need no
// window. Calls to the layer go through g_calls, which the boards share.
const UINT_PTR kTimer = 1000;
const UINT kPeriodMs = 300;
const int kKindSnapshot = 1101;

const KR_MarketCalls kLayerCalls = {&KR_RADorivuGetServerAccoutInfo, &KR_RADorivuGetMaintianData,
                                    &KR_RADorivuSendReqData};
// Looked up at each call, so a swapped table also reaches boards that already exist.
KR_MarketCalls g_calls = kLayerCalls;

// Index 0 is level 1, as in the snapshot's price and volume arrays.
const char* const kAskLabels[10] = {"卖①", "卖②", "卖③", "卖④", "卖⑤", "卖⑥", "卖⑦", "卖⑧", "卖⑨", "卖⑩"};
const char* const kBidLabels[10] = {"买①", "买②", "买③", "买④", "买⑤", "买⑥", "买⑦", "买⑧", "买⑨", "买⑩"};

const KR_BoardPalette kDark = {RGB(0, 0, 0),     RGB(239, 239, 239), RGB(39, 11, 11),  RGB(167, 10, 10),
                               RGB(50, 133, 13), RGB(184, 179, 179), RGB(210, 163, 7), RGB(0, 71, 125)};
const KR_BoardPalette kLight = {RGB(255, 255, 255), RGB(0, 0, 0),       RGB(192, 192, 192), RGB(200, 0, 0),
                                RGB(0, 128, 0),     RGB(128, 128, 128), RGB(221, 121, 3),   RGB(128, 128, 128)};

// A text field of a record, read within its width.
void CopyField(char* out, size_t cap, const char* field, size_t width) {
  // Stops at a zero, at the field's width or one byte short of cap, so a field filled to its last
  // byte needs no terminator. cap must be at least 1.
  size_t n = 0;
  while (n < width && n + 1 < cap && field[n]) ++n;
  memcpy(out, field, n);
  out[n] = 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The rules
// ---------------------------------------------------------------------------------------------
bool KR_BoardRowAt(const CKRDCM_struStockMarketData& s, int index, KR_BoardRow& row) {
  if (index < 0 || index >= KR_BOARD_ROWS) return false;
  if (index < KR_BOARD_LASTROW) {
    // Asks run from the farthest level down: row 0 is level 10 with kind 9, row 9 is level 1 with
    // kind 0.
    int level = 10 - index;  // 1..10
    row.label = kAskLabels[level - 1];
    row.price = s.nAskPrice[level - 1];
    row.volume = s.nAskVolume[level - 1];
    row.kind = level - 1;
  } else if (index == KR_BOARD_LASTROW) {
    row.label = "最新";
    row.price = s.nLastPrice;
    int64_t v;
    // Copied as bytes, so the read does not depend on the field's alignment in the record.
    memcpy(&v, &s.nVolume, sizeof v);
    row.volume = v;
    row.kind = KR_BOARD_PRICEKIND_LAST;
  } else {
    // Row 11 is level 1 with kind 10, row 20 is level 10 with kind 19, following on from the asks'
    // 0 to 9.
    int level = index - 10;
    row.label = kBidLabels[level - 1];
    row.price = s.nBidPrice[level - 1];
    row.volume = s.nBidVolume[level - 1];
    row.kind = level + 9;
  }
  return true;
}

// Five levels show rows 5 to 15. A count out of range is taken as 10 here, while
// OnSetBSHandicapNum ignores it. OnPaint walks the same range with its own arithmetic, so the two
// must change together.
bool KR_BoardRowShown(int index, int levels) {
  if (levels < 1 || levels > 10) levels = 10;
  return index >= 10 - levels && index <= 10 + levels;
}

void KR_BoardPriceText(char* out, size_t cap, int32_t value, int decimals) {
  if (!cap) return;
  out[0] = 0;
  if (value <= 0) return;
  if (decimals <= 0) decimals = 3;
  // The largest int32 price, 214748.3647, takes 16 characters with nine decimals, well inside
  // OnPaint's 48 bytes.
  if (decimals > 9) decimals = 9;
  snprintf(out, cap, "%.*f", decimals, value / 10000.0);
}

// As unsigned, -1 becomes 4294967295 and ranks as up against any lower close.
KR_BoardPriceClass KR_BoardPriceClassOf(int32_t value, int32_t preClose) {
  uint32_t v = (uint32_t)value, p = (uint32_t)preClose;
  return v > p ? KR_PRICE_UP : v < p ? KR_PRICE_DOWN : KR_PRICE_EQUAL;
}

void KR_BoardVolumeText(char* out, size_t cap, int64_t shares) {
  if (!cap) return;
  out[0] = 0;
  if (shares < 1) return;
  // 149 shares give 199 / 100 = 1 lot and 150 give 2; a single share gives "0", not an empty text.
  snprintf(out, cap, "%lld", (long long)((shares + 50) / 100));
}

void KR_BoardTimeText(char* out, size_t cap, int32_t t) {
  if (!cap) return;
  // 93005123 splits into 9, 930 % 100 = 30, 93005 - 93000 = 5 and 123, giving " 9:30:05.123".
  snprintf(out, cap, "%2d:%02d:%02d.%03d", t / 10000000, t / 100000 % 100, t / 1000 - t / 100000 * 100, t % 1000);
}

const KR_BoardPalette& KR_BoardPaletteOf(int style) {
  return style == 1 ? kLight : kDark;
}

void KR_DepthBoardSetMarketCalls(const KR_MarketCalls* calls) {
  // The table is copied, so the caller's struct may go away after the call.
  g_calls = calls ? *calls : kLayerCalls;
}

// ---------------------------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CKRWnd_BSHQ, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_MESSAGE(WM_KR_MARKETANSWER, OnMarketAnswer)
END_MESSAGE_MAP()

CKRWnd_BSHQ::CKRWnd_BSHQ()
    : m_snap(),
      m_prev(),
      m_codeRec(),
      m_code(),
      m_market(-1),
      m_handle(0),
      m_handleFixed(false),
      m_notify(nullptr),
      m_notifyMsg((UINT)-1),
      m_rows(),
      m_hover(-1),
      m_levels(10),
      m_style(0),
      m_pal(kDark),
      m_readBuf(nullptr),
      m_readBytes(0),
      m_paints(0) {
  m_font.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "Tahoma");
  // One record's room: the layer copies into it and replaces it only when a read needs more.
  m_readBytes = (int)sizeof(CKRDCM_struStockMarketData);
  // The ten spare bytes are not counted in m_readBytes, which is the size the layer is told.
  m_readBuf = new char[(size_t)m_readBytes + 10]();
}

CKRWnd_BSHQ::~CKRWnd_BSHQ() {
  // Destroyed while the members still exist, because messages sent during destruction can reach
  // handlers that use them.
  if (m_hWnd) DestroyWindow();
  delete[] m_readBuf;
}

CRect CKRWnd_BSHQ::GetRowRect(int index) const {
  // The bound is the size of m_rows, not the row count; entries 21 to 23 stay empty.
  if (index < 0 || index >= 24) return CRect();
  return CRect(m_rows[index]);
}

void CKRWnd_BSHQ::SetStockCode(char* code, int market, HWND notify, UINT notifyMsg, int handle) {
  // Only the code and the book are cleared. A timer already running goes on, but OnTimer does
  // nothing without a code, and setting the same code again later counts as a change.
  if (!code || !code[0]) {
    m_code[0] = 0;
    memset(&m_snap, 0, sizeof m_snap);
    memset(&m_prev, 0, sizeof m_prev);
    if (m_hWnd) Invalidate(FALSE);
    return;
  }
  bool changed = false;
  // Only six characters decide: "600000XY" after "600000" is the same instrument and sends
  // nothing.
  if (strncmp(code, m_code, 6) != 0) {
    CopyField(m_code, sizeof m_code, code, sizeof m_code - 1);
    changed = true;
  }
  if (market != m_market) {
    m_market = market;
    changed = true;
  }
  if (!m_handleFixed) m_handle = handle;
  m_notify = notify;
  m_notifyMsg = notifyMsg;
  if (!changed) return;
  // Zeroed whole, so nothing of a longer earlier code stays behind. The record is both the
  // request's body and the key of later reads, so it must be filled before Subscribe.
  memset(&m_codeRec, 0, sizeof m_codeRec);
  CopyField(m_codeRec.szCode, sizeof m_codeRec.szCode, m_code, sizeof m_code);
  m_codeRec.nMarket = market;
  memset(&m_snap, 0, sizeof m_snap);
  memset(&m_prev, 0, sizeof m_prev);
  Subscribe();
  if (m_hWnd) {
    Invalidate(FALSE);
    // The same id replaces a running timer, so changing instruments never adds a second one. The
    // window must exist by now, or no ticks come.
    SetTimer(kTimer, kPeriodMs);
  }
}

int CKRWnd_BSHQ::OnSetMarketID(int handle) {
  // Only stores the handle: reads use it from the next tick, but a request waits until
  // SetStockCode sees another code or market.
  if (handle != 0) {
    m_handle = handle;
    m_handleFixed = true;
  }
  return 0;
}

void CKRWnd_BSHQ::OnSetBSHandicapNum(int levels) {
  if (levels < 1 || levels > 10) return;
  m_levels = levels;
  if (m_hWnd) {
    Invalidate(FALSE);
    // Painted before returning, so on a visible board the row rectangles already fit the new
    // levels.
    UpdateWindow();
  }
}

void CKRWnd_BSHQ::SetPrcHQ_Style(int style) {
  if (style != 0 && style != 1) return;
  m_style = style;
  m_pal = KR_BoardPaletteOf(style);
  if (m_hWnd) Invalidate(FALSE);
}

void CKRWnd_BSHQ::Subscribe() {
  if (m_handle == 0) return;
  __KR_ReqHead_Normal head;
  memset(&head, 0, sizeof head);
  head.nHeadSize = (int32_t)sizeof head;
  head.nServiceType = KR_SERVICE_MARKET;
  head.nFunNo = kKindSnapshot;
  head.cTag = 100;
  head.nItemGroups = 1;
  // One group of one item: the body is a single code record.
  head.nItemCount[0] = 1;
  head.nItemSize[0] = (int32_t)sizeof(CKRDCM_struStockMarketCode);
  head.nAnsMsg = WM_KR_MARKETANSWER;
  KR_SetHeadWnd(head, m_hWnd);
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);  // date and time of one reading of the ToolBox clock
  head.nDate = (int32_t)date;
  head.nTime = (int32_t)time;
  // The call takes a writable pointer, so it gets a copy and the key used for reads stays as it
  // was.
  CKRDCM_struStockMarketCode body = m_codeRec;
  g_calls.SendReqData(m_handle, (char*)&head, (char*)&body, nullptr, nullptr, nullptr, nullptr);
}

bool CKRWnd_BSHQ::ReadSnapshot() {
  if (m_handle == 0 || !m_code[0]) return false;
  int count = 0;
  // The buffer goes by reference, since the layer may replace it, and m_readBytes tells it how
  // much room there is.
  int r = g_calls.GetMaintianData(m_handle, kKindSnapshot, m_readBuf, count, m_readBytes, (char*)&m_codeRec, 1, 0);
  if (!m_readBuf) {  // the layer took the buffer away: keep one for the next read
    m_readBytes = (int)sizeof(CKRDCM_struStockMarketData);
    m_readBuf = new char[(size_t)m_readBytes + 10]();
    return false;
  }
  // Comes before the result check, so the stated size follows the buffer even when the read is
  // rejected.
  if (count > m_readBytes / (int)sizeof(CKRDCM_struStockMarketData))  // a buffer of the layer's, as large as it said
    m_readBytes = count * (int)sizeof(CKRDCM_struStockMarketData);
  if (r != 0 || count <= 0) return false;
  // Only the first record is taken. A failed read returns earlier and leaves the last book
  // standing.
  memcpy(&m_snap, m_readBuf, sizeof m_snap);
  return true;
}

LRESULT CKRWnd_BSHQ::OnMarketAnswer(WPARAM wParam, LPARAM) {
  const __KR_AnsHead_Normal* head = (const __KR_AnsHead_Normal*)wParam;
  if (!head) return 1;
  int32_t result, fun;
  memcpy(&result, (const char*)head + offsetof(__KR_AnsHead_Normal, nResult), sizeof result);
  memcpy(&fun, (const char*)head + offsetof(__KR_AnsHead_Normal, nFunNo), sizeof fun);
  // m_prev is left alone on purpose of the timer's comparison: the next tick still sees a new
  // quote time and sets the window title.
  if (result == 0 && fun == kKindSnapshot && m_code[0] && ReadSnapshot()) Invalidate(FALSE);
  return 1;
}

void CKRWnd_BSHQ::OnTimer(UINT_PTR id) {
  if (id == kTimer && m_code[0]) {
    // The result is not needed: a failed read leaves nTime as it was, and the comparison below
    // then finds nothing new.
    ReadSnapshot();
    CRect client;
    GetClientRect(&client);
    if (m_snap.nTime != m_prev.nTime) {
      m_prev = m_snap;
      // At most 24 bytes of code and 32 of name, with two brackets and the terminator, make 59,
      // which fits in 64.
      char code[25], name[33], text[64];
      CopyField(code, sizeof code, m_snap.szCode, sizeof m_snap.szCode);
      CopyField(name, sizeof name, m_snap.szName, sizeof m_snap.szName);
      snprintf(text, sizeof text, "[%s]%s", code, name);
      SetWindowText(text);
      Invalidate(FALSE);
      UpdateWindow();
    } else if (client != m_lastClient) {
      // Rows and footer are laid out from the client size, so a resize is redrawn within a tick
      // even when the quote time stands still.
      m_lastClient = client;
      Invalidate(FALSE);
      UpdateWindow();
    }
  }
  Default();
}

BOOL CKRWnd_BSHQ::OnEraseBkgnd(CDC*) {
  // OnPaint fills the whole client area in both styles; erasing first would only flicker.
  return TRUE;
}

void CKRWnd_BSHQ::OnPaint() {
  CPaintDC paint(this);
  ++m_paints;
  // Declared after paint and so destroyed before it, while the paint DC is still valid.
  CKR_MemDC dc(&paint);
  CRect client;
  GetClientRect(&client);
  m_lastClient = client;  // this paint covers the size it was made for
  HDC h = dc.m_hDC;
  ::SetBkMode(h, TRANSPARENT);
  if (m_style == 0) {
    // The lowest 22 pixels belong to the quote time; the row loop below keeps clear of the same
    // height.
    CRect top(client.left, client.top, client.right, client.bottom - 22),
        foot(client.left, client.bottom - 22, client.right, client.bottom);
    dc.FillSolidRect(&top, m_pal.back);
    dc.FillSolidRect(&foot, RGB(21, 22, 21));
  } else {
    dc.FillSolidRect(&client, m_pal.back);
  }
  HPEN framePen = ::CreatePen(PS_SOLID, 1, m_pal.frame);
  // The DC's own pen is kept and selected again at the end, because a pen must not be deleted
  // while selected.
  HGDIOBJ oldPen = ::SelectObject(h, framePen);
  ::MoveToEx(h, client.left, client.top, nullptr);
  ::LineTo(h, client.right - 1, client.top);
  ::LineTo(h, client.right - 1, client.bottom - 1);
  ::LineTo(h, client.left, client.bottom - 1);
  ::LineTo(h, client.left, client.top);
  int L = client.left + 4, T = client.top, R = client.right - 5, B = client.bottom - 1;

  HGDIOBJ oldFont = ::SelectObject(h, m_font.m_hObject);
  HPEN linePen = ::CreatePen(PS_SOLID, 2, m_pal.line);
  ::SelectObject(h, linePen);
  SIZE ch = {0, 0};
  ::GetTextExtentPoint32A(h, "字", 2, &ch);
  int rowH = ch.cy + 2;
  int decimals = m_snap.nDecimals > 0 ? m_snap.nDecimals : 3;
  // Rows this paint does not reach, through fewer levels or a low window, must not stay clickable.
  memset(m_rows, 0, sizeof m_rows);
  int first = 10 - m_levels > 0 ? 10 - m_levels : 0;
  HBRUSH hoverBrush = ::CreateSolidBrush(m_pal.frame);
  // index picks the row of the book and n its place on screen, so with five levels row 5 is drawn
  // at the top.
  for (int index = first, n = 0; index <= 10 + m_levels && index < KR_BOARD_ROWS; ++index, ++n) {
    int y = T + 6 + n * rowH;
    if (y + rowH >= B - 22) break;
    // The lines above rows 10 and 11 enclose the latest price.
    if (index == 10 || index == 11) {
      ::MoveToEx(h, L, y - 2, nullptr);
      ::LineTo(h, R, y - 2);
    }
    // Light rows end after about seven character widths, and hover and clicks react only within
    // that part.
    RECT rc = {L, y - 1, m_style == 0 ? R : L + 4 + 7 * ch.cx, y + rowH - 1};
    m_rows[index] = rc;
    KR_BoardRow row;
    KR_BoardRowAt(m_snap, index, row);
    if (index == m_hover) {
      ::FillRect(h, &rc, hoverBrush);
      ::FrameRect(h, &rc, hoverBrush);
      ::SetTextColor(h, RGB(255, 255, 255));
    } else {
      ::SetTextColor(h, m_pal.label);
    }
    ::TextOutA(h, L + 4, y, row.label, (int)strlen(row.label));
    char text[48];
    KR_BoardPriceText(text, sizeof text, row.price, decimals);
    KR_BoardPriceClass cls = KR_BoardPriceClassOf(row.price, m_snap.nPreClose);
    ::SetTextColor(h, cls == KR_PRICE_UP ? m_pal.up : cls == KR_PRICE_DOWN ? m_pal.down : m_pal.equal);
    ::TextOutA(h, L + 46, y, text, (int)strlen(text));
    KR_BoardVolumeText(text, sizeof text, row.volume);
    ::SetTextColor(h, m_pal.volume);
    // The volume is set from the right at 7 pixels a character: five digits start 42 pixels left
    // of R.
    int len = (int)strlen(text);
    ::TextOutA(h, R - 7 * (len + 1), y, text, len);
  }
  ::DeleteObject(hoverBrush);
  if (m_style == 1) {
    ::MoveToEx(h, L, B - 21, nullptr);
    ::LineTo(h, R, B - 21);
  }
  if (m_snap.nTime > 0) {
    char text[32];
    KR_BoardTimeText(text, sizeof text, m_snap.nTime);
    ::SetTextColor(h, m_pal.label);
    ::TextOutA(h, L, B - 18, "行情时间:", 9);
    ::TextOutA(h, L + 55, B - 18, text, (int)strlen(text));
  }
  ::SelectObject(h, oldFont);
  ::SelectObject(h, oldPen);
  ::DeleteObject(linePen);
  ::DeleteObject(framePen);
}

int CKRWnd_BSHQ::RowAt(CPoint point) const {
  // Neighbouring rectangles share an edge, but PtInRect leaves out the bottom one, so a point hits
  // one row at most. Empty entries match nothing.
  for (int i = 0; i < 24; ++i)
    if (::PtInRect(&m_rows[i], point)) return i;
  return -1;
}

void CKRWnd_BSHQ::OnMouseMove(UINT, CPoint point) {
  int row = RowAt(point);
  // Repaints only when the row changes, not on each move within it.
  if (row != m_hover) {
    m_hover = row;
    Invalidate(FALSE);
    UpdateWindow();
    return;
  }
  Default();
}

void CKRWnd_BSHQ::PostPick(CPoint point) {
  // The row under the click: the same as the hover row after the mouse came there.
  m_hover = RowAt(point);
  KR_BoardRow row;
  // The snapshot goes by address in a posted message: the receiver reads the book as it stands
  // when the message is handled, and the board must still exist then.
  LPARAM kind = KR_BoardRowAt(m_snap, m_hover, row) ? row.kind : -1;
  ::PostMessageA(m_notify, m_notifyMsg, (WPARAM)&m_snap, kind);
}

void CKRWnd_BSHQ::OnLButtonDown(UINT, CPoint point) {
  // Message numbers 0 and -1 both mean no target; -1 is what the constructor sets.
  bool target = m_notify && ::IsWindow(m_notify) && m_notifyMsg != 0 && m_notifyMsg != (UINT)-1;
  if (target && RowAt(point) >= 0) {
    PostPick(point);
  } else {
    CRect client;
    GetClientRect(&client);
    if (point.y >= client.top && point.y < client.bottom) SetFocus();
  }
  Default();
}

void CKRWnd_BSHQ::OnLButtonDblClk(UINT, CPoint point) {
  // With CS_DBLCLKS the second of two quick presses arrives here instead of as a button down, so
  // it posts its own pick.
  bool target = m_notify && ::IsWindow(m_notify) && m_notifyMsg != 0 && m_notifyMsg != (UINT)-1;
  if (target && RowAt(point) >= 0) PostPick(point);
  Default();
}
