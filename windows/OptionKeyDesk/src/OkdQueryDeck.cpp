// The hot-key window's query window. See KrOkdQuery.h.
#include <cstring>

#include "KrOkdQuery.h"

namespace okd {

namespace {

// Used for the window background and for the free areas of both strips, so they look like one
// surface.
const COLORREF kFill = RGB(15, 179, 178);
// The clip styles keep a pane from painting over its siblings and its own child windows.
const DWORD kPaneStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// The strip's colours and tab style; frame: the upper or lower strip's frame colour.
void Dress(CCoolTabCtrl& strip, COLORREF frame) {
  KrTabDeskLook& look = strip.UseDeskLook();
  look.crText = RGB(0, 0, 0);
  look.crTab = RGB(158, 181, 196);
  look.crActiveText = RGB(0, 0, 0);
  look.crActiveTab = RGB(67, 93, 111);
  look.crFrame = frame;
  look.crBack = kFill;
  look.crSpare = kFill;
  strip.SetStyle(KR_TAB_BOTTOM);
}

}  // namespace

IMPLEMENT_DYNCREATE(CKRQueryDeck, CWnd)

BEGIN_MESSAGE_MAP(CKRQueryDeck, CWnd)
  ON_WM_CREATE()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_PAINT()
  ON_MESSAGE(KR_OKDQ_TAB_CHANGED, OnTabChanged)
  ON_MESSAGE(KR_OKDQ_CANCEL_ROWS, OnCancelRows)
  ON_MESSAGE(KR_OKDQ_ORDERS_CHANGED, OnOrdersChanged)
  ON_MESSAGE(KR_OKDQ_FILLS_CHANGED, OnFillsChanged)
  ON_MESSAGE(KR_OKDQ_HOLDS_CHANGED, OnHoldsChanged)
END_MESSAGE_MAP()

CKRQueryDeck::CKRQueryDeck() : m_nCreated(0) {}

CKRQueryDeck::~CKRQueryDeck() {}

// Builds the upper strip with the cancel and order panes, then the lower one with fills and
// holdings. Just a failure of the window itself or of the upper strip returns -1.
int CKRQueryDeck::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  if (!m_upper.Create(CRect(0, 0, 400, 400), this, kUpperId)) return -1;
  // A pane that cannot be made leaves the window without its remaining parts (and without layout).
  if (!m_cancel.Create(nullptr, "可撤单", kPaneStyle, client, &m_upper, kCancelId)) return 0;
  if (!m_entrust.Create(nullptr, "委托", kPaneStyle, client, &m_upper, kOrderId)) return 0;
  m_upper.AddPage(&m_cancel, "可撤单");
  m_upper.AddPage(&m_entrust, "委托");
  // Activated before nActivateMsg is set below, so this first activation is not reported as
  // KR_OKDQ_TAB_CHANGED.
  m_upper.SetActivePage(0);
  Dress(m_upper, RGB(163, 195, 194));
  KrTabDeskLook& look = m_upper.UseDeskLook();
  look.nActivateMsg = KR_OKDQ_TAB_CHANGED;
  look.hActivateWnd = m_hWnd;
  look.nActivateMode = 0;  // page 0 is shown by this window
  if (!m_lower.Create(CRect(0, 0, 400, 400), this, kLowerId)) return 0;
  if (!m_business.Create(nullptr, "成交", kPaneStyle, client, &m_lower, kFillId)) return 0;
  if (!m_hold.Create(nullptr, "持仓", kPaneStyle, client, &m_lower, kHoldId)) return 0;
  m_lower.AddPage(&m_business, "成交");
  m_lower.AddPage(&m_hold, "持仓");
  Dress(m_lower, RGB(15, 179, 190));
  m_lower.SetActivePage(0);
  // Set last: OnWindowPosChanged and FocusCancelList do nothing until both strips and their four
  // panes exist.
  m_nCreated = 1;
  return 0;
}

void CKRQueryDeck::SetHostWindow(HWND h) {
  m_cancel.SetHostWindow(h);
  m_hold.SetHostWindow(h);
}

void CKRQueryDeck::OnWindowPosChanged(WINDOWPOS* pPos) {
  CWnd::OnWindowPosChanged(pPos);
  if (m_nCreated != 1) return;
  CRect rc;
  GetClientRect(&rc);
  // Integer division: a height of 301 gives two halves of 150, and the last pixel row shows the
  // background.
  const int half = rc.Height() / 2;
  m_upper.SetWindowPos(nullptr, 0, 0, rc.Width(), half, SWP_NOZORDER | SWP_NOACTIVATE);
  m_lower.SetWindowPos(nullptr, 0, half, rc.Width(), half, SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateWindow();
}

void CKRQueryDeck::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.SetBkMode(TRANSPARENT);
  dc.FillSolidRect(&rc, kFill);
}

// Tells the parent about the change and, for the upper strip, shows the matching pane: page 0 the
// cancellable orders, any other page the orders.
LRESULT CKRQueryDeck::OnTabChanged(WPARAM wParam, LPARAM lParam) {
  if (CWnd* parent = GetParent()) parent->PostMessage(KR_OKDQ_TAB_CHANGED, wParam, lParam);
  if ((HWND)lParam == m_upper.m_hWnd && m_cancel.m_hWnd && m_entrust.m_hWnd) {
    m_cancel.ShowWindow(wParam != 0 ? SW_HIDE : SW_SHOW);
    m_entrust.ShowWindow(wParam != 0 ? SW_SHOW : SW_HIDE);
  }
  return 1;
}

// Brings the cancellable list to the front with the focus on its first row, so that Enter acts on
// that row.
void CKRQueryDeck::FocusCancelList() {
  if (m_nCreated != 1) return;
  m_upper.SetActivePage(0);
  m_entrust.ShowWindow(SW_HIDE);
  m_cancel.ShowWindow(SW_SHOW);
  CKR_ListQueryTrade& list = m_cancel.QueryList();
  list.SetFocus();
  const int last = list.GetNextItem(-1, LVNI_SELECTED);
  // A selection on row 0 need not be cleared, as that row is selected next. With row 3 selected,
  // it is cleared first so that two rows are not left selected.
  if (last > 0) list.SetItemState(last, 0, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // Moves the anchor too, so a selection extended with Shift starts from the first row.
  list.SetSelectionMark(0);
}

// Like the three handlers below, it forwards by SendMessage, so the sender gets the pane's own
// result; 0 is returned when the pane was not created.
LRESULT CKRQueryDeck::OnCancelRows(WPARAM wParam, LPARAM lParam) {
  return m_cancel.m_hWnd ? m_cancel.SendMessage(KR_OKDQ_CANCEL_ROWS, wParam, lParam) : 0;
}
LRESULT CKRQueryDeck::OnOrdersChanged(WPARAM wParam, LPARAM lParam) {
  return m_entrust.m_hWnd ? m_entrust.SendMessage(KR_OKDQ_ORDERS_CHANGED, wParam, lParam) : 0;
}
LRESULT CKRQueryDeck::OnFillsChanged(WPARAM wParam, LPARAM lParam) {
  return m_business.m_hWnd ? m_business.SendMessage(KR_OKDQ_FILLS_CHANGED, wParam, lParam) : 0;
}
LRESULT CKRQueryDeck::OnHoldsChanged(WPARAM wParam, LPARAM lParam) {
  return m_hold.m_hWnd ? m_hold.SendMessage(KR_OKDQ_HOLDS_CHANGED, wParam, lParam) : 0;
}

}  // namespace okd
