// The option hot-key trade window. See KrOkdHotTrade.h.
#include <algorithm>
#include <cstring>

#include "KrAfxFields.h"
#include "KrOkdHotTrade.h"
#include "LogSink.h"
#include "SettingsVault.h"

namespace {

const COLORREF kBack = RGB(15, 179, 178);
const COLORREF kFrame = RGB(255, 0, 0);
HWND g_hotTrade = nullptr;  // the window the query panes tell WM_USER+105
const UINT kPickedAgain = AfxPickedAgainMessage();

// The brush of the controls' background, made once for the process.
HBRUSH BackBrush() {
  static HBRUSH brush = ::CreateSolidBrush(kBack);
  return brush;
}

CRect ToRect(const okdk::Box& b) { return CRect(b.left, b.top, b.right, b.bottom); }

int ModifierDown() {
  return ::GetKeyState(VK_MENU) < 0 ? okdk::kAlt : ::GetKeyState(VK_SHIFT) < 0 ? okdk::kShift
                                                  : ::GetKeyState(VK_CONTROL) < 0 ? okdk::kCtrl : 0;
}

}  // namespace

IMPLEMENT_DYNCREATE(CKRDialog_HotTrade, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKRDialog_HotTrade, CKR_DialogExt)
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_HELPINFO()
  ON_WM_CTLCOLOR()
  ON_WM_TIMER()
  ON_WM_SETFOCUS()
  ON_WM_ACTIVATE()
  ON_MESSAGE(KR_OKD_MAXIMISE, OnMaximise)
  ON_WM_LBUTTONDOWN()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_HOTKEY, OnHotKey)
  ON_WM_NCACTIVATE()
  ON_MESSAGE(KR_OKDQ_TAB_CHANGED, OnTabChanged)
  ON_MESSAGE(KR_OKDQ_FOCUS_BACK, OnFocusBack)
  ON_MESSAGE(KR_OKD_CODE_TO_PARENT, OnPanelCode)
  ON_MESSAGE(KR_OKD_RELOAD_SETTINGS, OnSettingsChanged)
  ON_MESSAGE(KR_OKD_EXTERNAL_CODE, OnExternalCode)
  ON_MESSAGE(KR_OKD_KEY_TO_MAIN, OnForwardedKey)
  ON_MESSAGE(KR_OKD_CHAR_TO_MAIN, OnTypedKey)
  ON_MESSAGE(KR_OKD_WND_CREATED, OnWindowCreated)
  ON_REGISTERED_MESSAGE(kPickedAgain, OnPickedAgain)
END_MESSAGE_MAP()

CKRDialog_HotTrade::CKRDialog_HotTrade()
    : CKR_DialogExt(IDD_OKD_HOTTRADE, nullptr),
      m_buy(1),
      m_sell(2),
      m_nActive(0),
      m_frame(0, 0, 0, 0),
      m_bFrameDrawn(false),
      m_slots(okdk::EmptySlots(KR_OKD_HOTKEY_BASE)),
      m_lastSize(0, 0),
      m_bCancelling(false),
      m_bInTimer(false),
      m_nLinkage(1),
      m_bInit(false),
      m_nSizeChanges(0) {
  LOGFONTA lf;
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = 12;
  lf.lfWeight = 700;
  lf.lfPitchAndFamily = 32;
  std::strcpy(lf.lfFaceName, "宋体");
  m_legendFont.CreateFontIndirect(&lf);
}

CKRDialog_HotTrade::~CKRDialog_HotTrade() {}

HWND CKRDialog_HotTrade::Current() { return g_hotTrade; }

void CKRDialog_HotTrade::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OKD_LEGEND, m_legend);
}

BOOL CKRDialog_HotTrade::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  SetTimer(KR_OKD_HOTTRADE_TIMER, 10, nullptr);
  m_bMaximisePending = true;
  if (!m_sell.CreatePanel(this, m_hWnd)) return -1;
  m_sell.ShowWindow(SW_HIDE);
  if (!m_buy.CreatePanel(this, m_hWnd)) return -1;
  m_buy.ShowWindow(SW_HIDE);
  if (!m_bar.CreateStrip(this)) return -1;
  m_bar.ShowWindow(SW_SHOW);
  CRect client;
  GetClientRect(&client);
  if (!m_deck.Create(nullptr, "查询", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, this,
                     okd::CKRQueryDeck::kWindowId))
    return 0;
  m_bar.SetNotifyWindow(m_deck.CancelPane().m_hWnd);
  m_bar.SetKeyWindow(m_hWnd);
  m_deck.CancelPane().QueryList().SetKeyWindow(m_hWnd);
  m_deck.SetHostWindow(m_hWnd);
  m_legend.MoveWindow(9, 4, client.right - 9, 25);
  // Made at its template's size, smaller than its panels need: grown to the least size before it is shown.
  HoldLeastSize();
  ReloadHotKeys();
  // The panels are placed and shown before the window is: the keys typed the moment it opens go to the active
  // panel's field (not to the first edit of the window, the sell panel's, made first), which is shown then.
  PlaceChildren();
  AfxSetFirstField(this, Panel(m_nActive).SwitchField());
  m_bInit = true;
  g_hotTrade = m_hWnd;
  return TRUE;
}

// ---- hot keys ---------------------------------------------------------------------------------------------------

void CKRDialog_HotTrade::ReloadHotKeys() {
  KR_struParamHotKeyTrd param;
  std::memset(&param, 0, sizeof param);
  void* buffer = nullptr;
  int count = 0;
  if (KR_GetParam_HotKeyTrd(buffer, count, 0) == 0 && buffer && count > 0)
    param = *static_cast<KR_struParamHotKeyTrd*>(buffer);
  delete[] static_cast<KR_struParamHotKeyTrd*>(buffer);
  m_nLinkage = param.sameContractBothSides;
  m_keys.clear();
  buffer = nullptr;
  count = 0;
  if (KR_GetShortCut_HotKeyTrd(buffer, count, 0) == 0 && buffer) {
    const KR_struShortCutHotKeyTrd* recs = static_cast<const KR_struShortCutHotKeyTrd*>(buffer);
    for (int i = 0; i < count; ++i) {
      okdk::HotKey k;
      k.action = recs[i].action;
      k.key = recs[i].key;
      k.text.assign(recs[i].keyName, strnlen(recs[i].keyName, sizeof recs[i].keyName));
      k.step = recs[i].step;
      k.modifier = recs[i].modifier;
      m_keys.push_back(k);
    }
  }
  delete[] static_cast<KR_struShortCutHotKeyTrd*>(buffer);
  if (m_legend.m_hWnd) {
    m_legend.SetFont(&m_legendFont);
    m_legend.SetWindowText(okdk::Legend(m_keys).c_str());
  }
  const int start = okdk::StartPanel(m_keys);
  if (start >= 0) Activate(start);
  if (::GetActiveWindow() == m_hWnd) TakeChords();
}

// The window's system-wide chords are held only while it is active, so that they never take a key from another
// window (股票热键's Alt+Z): taken as it is activated, let go as it is deactivated or destroyed. A chord another
// program holds then is written to the log and asked for again at the next activation.
BOOL CKRDialog_HotTrade::OnNcActivate(BOOL bActive) {
  const BOOL r = CKR_DialogExt::OnNcActivate(bActive);
  if (bActive)
    TakeChords();
  else
    Unregister();
  return r;
}

void CKRDialog_HotTrade::TakeChords() {
  // Registrations: a slot whose chord changes gives up the old one first.
  const std::vector<okdk::Slot> plan = okdk::PlanSlots(m_keys, m_slots);
  for (size_t i = 0; i < plan.size(); ++i) {
    okdk::Slot& s = m_slots[i];
    const okdk::Slot& p = plan[i];
    if (s.registered && p.registered && s.flags == p.flags && s.key == p.key) continue;
    if (!p.registered && p.key == s.key && p.flags == s.flags) continue;
    if (s.registered) ::UnregisterHotKey(m_hWnd, s.id);
    s = p;
    s.registered = false;
    if (!p.registered) continue;
    if (::RegisterHotKey(m_hWnd, s.id, (UINT)s.flags, (UINT)s.key))
      s.registered = true;
    else
      KR_AddLogInfo(40005, 7, "热键注册失败,动作:%d 按键:%d 组合:%d", s.action, s.key, s.flags);
  }
}

void CKRDialog_HotTrade::Unregister() {
  for (okdk::Slot& s : m_slots)
    if (s.registered) {
      ::UnregisterHotKey(m_hWnd, s.id);
      s.registered = false;
    }
}

LRESULT CKRDialog_HotTrade::OnHotKey(WPARAM wParam, LPARAM lParam) {
  const int flags = LOWORD(lParam), key = HIWORD(lParam);
  for (const okdk::Slot& s : m_slots) {
    if ((int)wParam != s.id || !s.registered || s.flags != flags || s.key != key) continue;
    const int modifier = okdk::ModifierOfFlags(flags);
    if (modifier < 0) break;
    const okdk::Run run = okdk::KeyWithModifier(m_keys, key, modifier);
    const bool panel = s.action == okdk::kBuyPanel || s.action == okdk::kSellPanel;
    RunKeys(run, panel, !panel);
    break;
  }
  return 0;
}

LRESULT CKRDialog_HotTrade::OnForwardedKey(WPARAM wParam, LPARAM lParam) {
  const int modifier = (int)wParam;
  const okdk::Run run = okdk::KeyWithModifier(m_keys, okdk::MapForwardedKey((int)lParam), modifier);
  RunKeys(run, true, modifier != -1);
  return 1;
}

LRESULT CKRDialog_HotTrade::OnTypedKey(WPARAM wParam, LPARAM) {
  RunKeys(okdk::PlainKey(m_keys, (int)wParam), true, true);
  return 1;
}

void CKRDialog_HotTrade::RunKeys(const okdk::Run& run, bool panelSwitch, bool windowActions) {
  if (panelSwitch && run.panel >= 0) SwitchPanel(run.panel);
  if (!windowActions) return;
  if (run.cancelAll && !m_bCancelling && m_deck.CancelPane().m_hWnd) {
    m_bCancelling = true;
    m_deck.CancelPane().CancelAll();
    m_bCancelling = false;
    Panel(1 - m_nActive).SetHighlighted(false);
    Panel(m_nActive).SetHighlighted(true);
    Panel(m_nActive).FocusOnSwitch();
  }
  if (run.zoom) SendMessage(WM_SYSCOMMAND, IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, 0);
  if (run.cancelList) m_deck.FocusCancelList();
}

BOOL CKRDialog_HotTrade::PreTranslateMessage(MSG* pMsg) {
  switch (pMsg->message) {
    case KR_OKD_PRESS_IDLE: {
      // A press in a panel that is not highlighted: the panel under the point becomes the active one.
      CRect buy, sell;
      m_buy.GetWindowRect(&buy);
      m_sell.GetWindowRect(&sell);
      if (buy.PtInRect(pMsg->pt)) {
        Activate(0);
      } else if (sell.PtInRect(pMsg->pt)) {
        Activate(1);
      } else {
        m_buy.SetHighlighted(false);
        m_sell.SetHighlighted(false);
      }
      return FALSE;
    }
    case KR_OKD_PRESS_ACTIVE:
      Panel(m_nActive).FocusOnRepeat();
      return FALSE;
    default:
      break;
  }
  const HWND h = pMsg->hwnd;
  const bool inPanel = h && (h == m_buy.m_hWnd || h == m_sell.m_hWnd || ::IsChild(m_buy.m_hWnd, h) ||
                             ::IsChild(m_sell.m_hWnd, h));
  // The cancellable list and the bar forward their keys as WM_USER+100 already: running them here as well
  // would run every action twice.
  const bool forwards = h && (h == m_deck.CancelPane().QueryList().m_hWnd || h == m_bar.m_hWnd ||
                              ::IsChild(m_bar.m_hWnd, h));
  if (pMsg->message == WM_KEYDOWN && h && !inPanel && (h == m_hWnd || ::IsChild(m_hWnd, h))) {
    if (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE) return TRUE;
    if (!forwards) {
      const int modifier = ModifierDown();
      const int key = (int)pMsg->wParam;
      if (modifier)
        RunKeys(okdk::KeyWithModifier(m_keys, key, modifier), true, true);
      else
        RunKeys(okdk::PlainKey(m_keys, key), true, true);
    }
  }
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

// ---- panels -------------------------------------------------------------------------------------------------------

void CKRDialog_HotTrade::Activate(int index, bool focus) {
  if (index != 0 && index != 1) return;
  CRect client;
  GetClientRect(&client);
  const okdk::Layout l = okdk::LayoutOf({client.left, client.top, client.right, client.bottom}, PanelWidth());
  const CRect old = m_frame;
  m_nActive = index;
  m_bFrameDrawn = true;
  m_frame = ToRect(l.frame[index]);
  Panel(1 - index).SetHighlighted(false);
  Panel(index).SetHighlighted(true);
  if (focus) Panel(index).FocusOnSwitch();
  // A first field still waiting to be offered is the active panel's.
  if (m_hWnd && AfxPendingFirstField(m_hWnd) != nullptr) AfxSetFirstField(this, Panel(index).SwitchField());
  if (m_hWnd) {
    CRect band(old);
    band.InflateRect(2, 2);
    InvalidateRect(&band, FALSE);
    band = m_frame;
    band.InflateRect(2, 2);
    InvalidateRect(&band, FALSE);
    UpdateWindow();
  }
}

void CKRDialog_HotTrade::SwitchPanel(int index) {
  const bool again = index == m_nActive && Panel(index).Highlighted();
  Activate(index);
  if (again) Panel(index).FocusOnRepeat();
}

void CKRDialog_HotTrade::FocusActivePanel() {
  Panel(1 - m_nActive).SetHighlighted(false);
  Panel(m_nActive).SetHighlighted(true);
  Panel(m_nActive).FocusOnSwitch();
}

// The window itself given the focus: the dialog's own handling gives it back to the field the trader left; only
// when that leaves it on none of the window's fields does the active panel's focus-on-switch field take it.
void CKRDialog_HotTrade::OnSetFocus(CWnd* pOld) {
  CKR_DialogExt::OnSetFocus(pOld);
  if (!m_bInit || !FocusOutsideFields()) return;
  FocusBack();
}

// Activated again without a pick (Alt+Tab back, a box of another window closing over it, a restore from the task
// bar, a click): the dialog's own handling gives the focus back to the field the trader left, with its text and
// selection, and nothing here moves it or writes in it. A pick starts a new order (OnPickedAgain).
void CKRDialog_HotTrade::OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized) {
  const HWND before = ::GetFocus();
  if (nState == WA_INACTIVE) m_hLeftIn = before != nullptr && ::IsChild(m_hWnd, before) ? before : nullptr;
  CKR_DialogExt::OnActivate(nState, pOther, bMinimized);
  if (nState == WA_INACTIVE) m_bLeft = true;
  if (m_bMaximisePending && m_bLeft && nState != WA_INACTIVE && !bMinimized) PostMessage(KR_OKD_MAXIMISE);
  if (!m_bInit || nState == WA_INACTIVE || bMinimized) return;
  // The dialog's own handling may find no control to give the focus back to, or another than the trader's (a
  // window minimised loses the focus before the activation, and comes back with its first control): the
  // control the trader left takes it, as he left it.
  const HWND left = m_hLeftIn;
  m_hLeftIn = nullptr;
  const HWND back = Usable(left) ? left : TraderField();
  if (back != nullptr && ::GetFocus() != back)
    ::SetFocus(back);
  else if (back == nullptr && FocusOutsideFields())
    FocusActivePanel();
}

bool CKRDialog_HotTrade::Usable(HWND control) const {
  return control != nullptr && ::IsWindow(control) && ::IsChild(m_hWnd, control) && ::IsWindowVisible(control) &&
         ::IsWindowEnabled(control);
}

HWND CKRDialog_HotTrade::TraderField() {
  const HWND last = Panel(m_nActive).LastField();
  return Usable(last) ? last : nullptr;
}

void CKRDialog_HotTrade::FocusBack() {
  if (const HWND back = TraderField())
    ::SetFocus(back);
  else
    FocusActivePanel();
}

// Picked again (its menu item, its key, a window that links to it; sent by the hub once it brought the window
// forward): a new order starts in the active panel, in the field its focus-on-switch setting names as the
// settings read now, selected by that field's own rule, and the focus is there before the pick returns, so no key
// typed after it can reach another field. A field the settings name that is greyed (a locked quantity) gives way
// to the active panel's first field. With a box of its own open the box keeps the keys: the field is only named,
// and the layer gives it the focus once the window is active again.
LRESULT CKRDialog_HotTrade::OnPickedAgain(WPARAM, LPARAM) {
  if (!m_bInit) return 0;
  CKRDialog_OptBS& panel = Panel(m_nActive);
  CWnd* field = panel.PickField();
  AfxNameFirstField(m_hWnd, field ? field->m_hWnd : nullptr);
  if (!IsWindowEnabled() || !field) return 0;
  Panel(1 - m_nActive).SetHighlighted(false);
  panel.SetHighlighted(true);
  panel.FocusOnPick();
  return ::GetFocus() == field->m_hWnd ? 1 : 0;
}

bool CKRDialog_HotTrade::FocusOutsideFields() const {
  if (::GetActiveWindow() != m_hWnd) return false;
  const HWND focus = ::GetFocus();
  return focus == nullptr || focus == m_hWnd || !::IsChild(m_hWnd, focus);
}

void CKRDialog_HotTrade::OnCancel() {
  // Escape never closes the window (a key that reaches a dialog's own handling turns into this call); the close
  // button, the hub and the minimised bar still do.
  if (::GetKeyState(VK_ESCAPE) < 0) return;
  CKR_DialogExt::OnCancel();
}

void CKRDialog_HotTrade::OnLButtonDown(UINT nFlags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  const okdk::Layout l = okdk::LayoutOf({client.left, client.top, client.right, client.bottom}, PanelWidth());
  const int other = okdk::PanelHit(l, point.x, point.y, m_nActive);
  if (other >= 0) Activate(other);
  CKR_DialogExt::OnLButtonDown(nFlags, point);
}

// ---- layout and painting ---------------------------------------------------------------------------------------

void CKRDialog_HotTrade::PlaceBar() {
  if (!m_bar.m_hWnd || !m_deck.Created()) return;
  CRect strip;
  m_deck.UpperStrip().GetClientRect(&strip);
  CRect client;
  GetClientRect(&client);
  const bool bottom = (m_deck.UpperStrip().GetStyle() & KR_TAB_BOTTOM) != 0;
  const int tab = m_deck.UpperStrip().DeskLook() ? m_deck.UpperStrip().DeskLook()->nStripHeight : 23;
  // Over the foot of the query window, wherever the panels' width put its left edge.
  const int queryShift = okdk::LayoutOf({client.left, client.top, client.right, client.bottom}, PanelWidth()).query.left -
                         okdk::LayoutOf({client.left, client.top, client.right, client.bottom}).query.left;
  const okdk::Box b =
      okdk::BarRect({strip.left, strip.top, strip.right, strip.bottom}, bottom, tab, client.left + queryShift);
  m_bar.SetWindowPos(&CWnd::wndTop, b.left, b.top, b.right - b.left, b.bottom - b.top, SWP_NOACTIVATE);
}

int CKRDialog_HotTrade::PanelWidth() const {
  CRect buy, sell;
  m_buy.GetWindowRect(&buy);
  m_sell.GetWindowRect(&sell);
  return std::max(buy.Width(), sell.Width());
}

CSize CKRDialog_HotTrade::LeastClientSize() const {
  if (!m_buy.m_hWnd || !m_sell.m_hWnd) return CSize(0, 0);
  CRect buy, sell;
  m_buy.GetWindowRect(&buy);
  m_sell.GetWindowRect(&sell);
  const okdk::Extent least = okdk::MinClientSize(std::max(buy.Width(), sell.Width()), std::max(buy.Height(), sell.Height()));
  int width = least.width;
  if (m_bar.m_hWnd && m_deck.m_hWnd) {
    // The batch-cancel bar grows and shrinks with the query window: the query keeps the columns at which the
    // bar's last button stands whole.
    CRect bar, query;
    m_bar.GetWindowRect(&bar);
    m_deck.GetWindowRect(&query);
    const int barNeed = ChildrenExtent(m_bar).cx;
    width += std::max(0, barNeed + (query.Width() - bar.Width()) - okdk::kQueryLeastWidth);
  }
  return CSize(width, least.height);
}

void CKRDialog_HotTrade::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  PlaceChildren();
  // Shown for the first time: maximised before any key reaches it (a posted message comes before the keys
  // waiting in the input, where the start-up timer's tick may fall between two keys typed by hand).
  if ((pPos->flags & SWP_SHOWWINDOW) && m_bMaximisePending) PostMessage(KR_OKD_MAXIMISE);
}

LRESULT CKRDialog_HotTrade::OnMaximise(WPARAM, LPARAM) {
  MaximiseOnce();
  return 0;
}

void CKRDialog_HotTrade::MaximiseOnce() {
  if (!m_bMaximisePending || !m_bInit || !IsWindowVisible()) return;
  KillTimer(KR_OKD_HOTTRADE_TIMER);
  // Maximising activates: a window the trader has left since it opened waits until he comes back to it (its next
  // activation), never coming forward by itself over the window he types in.
  if (m_bLeft && ::GetActiveWindow() != m_hWnd) return;
  m_bMaximisePending = false;
  ShowWindow(SW_MAXIMIZE);
}

void CKRDialog_HotTrade::PlaceChildren() {
  if (!m_buy.m_hWnd || !m_sell.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const okdk::Layout l = okdk::LayoutOf({client.left, client.top, client.right, client.bottom}, PanelWidth());
  InvalidateRect(CRect(client.left, client.top, client.right, client.top + 30), FALSE);
  if (m_deck.m_hWnd) {
    m_deck.MoveWindow(ToRect(l.query), TRUE);
    if (client.Size() != m_lastSize) {
      // The frame drawn anew; the focus given back (to the trader's field) only when it is in none of the window's
      // fields.
      const bool focusBack = FocusOutsideFields();
      if (m_bFrameDrawn) Activate(m_nActive, false);
      if (focusBack && m_bInit) FocusBack();
      if (m_legend.m_hWnd) m_legend.MoveWindow(ToRect(l.legend));
      PlaceBar();
      ++m_nSizeChanges;
    }
    m_lastSize = client.Size();
  }
  // A panel that moves is painted anew at its new place, never copied there.
  PlaceAnew(m_buy, l.buyX, l.buyY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  PlaceAnew(m_sell, l.sellX, l.sellY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  PlaceBar();
}

void CKRDialog_HotTrade::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // The whole column left of the query window is the window's own ground: the panels move when the window
  // sizes, and what they left behind between them and the query window is painted over here.
  const okdk::Layout l = okdk::LayoutOf({client.left, client.top, client.right, client.bottom}, PanelWidth());
  dc.FillSolidRect(CRect(client.left, client.top, std::max(304, l.query.left), client.bottom), kBack);
  if (!m_bFrameDrawn) return;
  CPen pen(PS_SOLID, 2, kFrame);
  CPen* old = dc.SelectObject(&pen);
  dc.MoveTo(m_frame.left, m_frame.top);
  dc.LineTo(m_frame.right, m_frame.top);
  dc.LineTo(m_frame.right, m_frame.bottom);
  dc.LineTo(m_frame.left, m_frame.bottom);
  dc.LineTo(m_frame.left, m_frame.top);
  dc.SelectObject(old);
}

HBRUSH CKRDialog_HotTrade::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(0, 0, 0));
  pDC->SetBkColor(kBack);
  return BackBrush();
}

void CKRDialog_HotTrade::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != KR_OKD_HOTTRADE_TIMER) return CKR_DialogExt::OnTimer(nIDEvent);
  if (m_bInTimer) return;
  m_bInTimer = true;
  MaximiseOnce();
  m_bInTimer = false;
}

void CKRDialog_HotTrade::OnDestroy() {
  Unregister();
  KillTimer(KR_OKD_HOTTRADE_TIMER);
  if (g_hotTrade == m_hWnd) g_hotTrade = nullptr;
  CKR_DialogExt::OnDestroy();
}

// ---- messages ---------------------------------------------------------------------------------------------------

LRESULT CKRDialog_HotTrade::OnTabChanged(WPARAM wParam, LPARAM) {
  if (m_bar.m_hWnd) {
    if (wParam != 0) {
      m_bar.ShowWindow(SW_HIDE);
    } else {
      m_bar.ShowWindow(SW_SHOW);
      m_bar.Invalidate();
    }
  }
  return 1;
}

LRESULT CKRDialog_HotTrade::OnFocusBack(WPARAM, LPARAM) {
  Panel(m_nActive).ResetFocus();
  return 1;
}

LRESULT CKRDialog_HotTrade::OnPanelCode(WPARAM wParam, LPARAM lParam) {
  // The panels post the code text in lParam; wParam carries it from callers of the other form.
  const char* code = reinterpret_cast<const char*>(lParam ? lParam : wParam);
  if (!m_nLinkage || !code || std::strlen(code) <= 7) return 1;
  const std::string text(code);  // the sender's text may change while the other panel works
  Panel(1 - m_nActive).TakeLinkedCode(text.c_str());
  Panel(m_nActive).FocusOnRepeat();
  return 1;
}

LRESULT CKRDialog_HotTrade::OnSettingsChanged(WPARAM, LPARAM) {
  ReloadHotKeys();
  m_buy.SendMessage(KR_OKD_RELOAD_SETTINGS);
  m_sell.SendMessage(KR_OKD_RELOAD_SETTINGS);
  void* buffer = nullptr;
  int count = 0;
  if (KR_GetParam_HotKeyTrd(buffer, count, 0) == 0 && buffer && count > 0 && m_deck.CancelPane().m_hWnd)
    m_deck.CancelPane().SetHotKeyParams(*static_cast<KR_struParamHotKeyTrd*>(buffer));
  delete[] static_cast<KR_struParamHotKeyTrd*>(buffer);
  Panel(m_nActive).FocusOnSwitch();
  CRect client;
  GetClientRect(&client);
  const okdk::Layout l = okdk::LayoutOf({client.left, client.top, client.right, client.bottom}, PanelWidth());
  InvalidateRect(CRect(client.left, client.top, l.query.left, client.bottom), FALSE);
  return 1;
}

LRESULT CKRDialog_HotTrade::OnExternalCode(WPARAM wParam, LPARAM lParam) {
  const char* code = reinterpret_cast<const char*>(wParam);
  if (!code || !*code) return 0;
  const char* price = reinterpret_cast<const char*>(lParam);
  m_buy.TakeExternalCode(code, price);
  m_sell.TakeExternalCode(code, price);
  return 0;
}
