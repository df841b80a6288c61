// The stock hot-key window. See KrSkdHotKeyTrade.h.
#include "KrSkdHotKeyTrade.h"

#include <algorithm>

#include "KrAfxFields.h"
#include "KrErrorLog.h"
#include "SettingsVault.h"
#include "StockKeyDeskRes.h"

namespace {

const COLORREF kWindowBack = RGB(188, 186, 187);
const UINT kPickedAgain = AfxPickedAgainMessage();

// Reads one settings array into (buffer, count, bytes): kept on 0 with rows, else freed and emptied.
void ReadArray(int (*get)(void*&, int&, int), int recordSize, void*& buffer, int& count, int& bytes) {
  int n = 0;
  if (get(buffer, n, bytes) == 0 && buffer && n > 0) {
    count = n;
    if (n * recordSize > bytes) bytes = n * recordSize;
    return;
  }
  delete[] static_cast<char*>(buffer);
  buffer = nullptr;
  count = bytes = 0;
}

}  // namespace

IMPLEMENT_DYNCREATE(CKR_StockHotKeyTrade, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKR_StockHotKeyTrade, CKR_DialogExt)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_HELPINFO()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_HOTKEY, OnHotKey)
  ON_MESSAGE(KR_SKD_ACTIVATE, OnPanelActivate)
  ON_WM_ACTIVATE()
  ON_MESSAGE(KR_SKD_MAXIMISE, OnMaximise)
  ON_MESSAGE(KR_SKD_SYNC_CODE, OnSyncCode)
  ON_MESSAGE(KR_SKD_AUTO_SWITCH, OnAutoSwitch)
  ON_MESSAGE(KR_SKD_ANSWER_CLOSED, OnAnswerClosed)
  ON_MESSAGE(WM_USER + 258, OnSettingsChanged)
  ON_REGISTERED_MESSAGE(kPickedAgain, OnPickedAgain)
  ON_MESSAGE(KR_SKD_FIELD_LEFT, OnFieldLeft)
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CKR_StockHotKeyTrade::CKR_StockHotKeyTrade() : CKR_DialogExt(KR_IDD_SKD_WINDOW, nullptr), m_buy(0), m_sell(1) {}

CKR_StockHotKeyTrade::~CKR_StockHotKeyTrade() {
  delete[] static_cast<char*>(m_pKeys);
  delete[] static_cast<char*>(m_pParams);
  delete[] static_cast<char*>(m_pShortcuts);
}

void CKR_StockHotKeyTrade::DoDataExchange(CDataExchange* pDX) { CKR_DialogExt::DoDataExchange(pDX); }

BOOL CKR_StockHotKeyTrade::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
    pMsg->wParam = 0;
    pMsg->lParam = 0;
  }
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

int CKR_StockHotKeyTrade::OnCreate(LPCREATESTRUCTA cs) { return CKR_DialogExt::OnCreate(cs) == -1 ? -1 : 0; }

// The hub's close message and the caption's close button: the base's close of a modeless window (the
// window's own OnCancel is empty so that no Escape closes it).
void CKR_StockHotKeyTrade::OnClose() { CKR_DialogExt::OnCancel(); }

BOOL CKR_StockHotKeyTrade::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_brBack.CreateSolidBrush(kWindowBack);
  m_fontLegend.CreateFont(16, 6, 0, 0, FW_DONTCARE, FALSE, FALSE, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "Arial");
  KrSkdReadHotKeyTradeFromHub();
  if (!m_buy.CreatePanel(this)) return TRUE;
  m_buy.ShowWindow(SW_SHOW);
  if (!m_sell.CreatePanel(this)) return TRUE;
  m_sell.ShowWindow(SW_SHOW);
  if (!m_query.CreateArea(this, CRect(0, 0, 0, 0))) return TRUE;
  LoadSettings();
  GiveSettings();
  Activate(m_buy, krskd::kFocusDefault);
  Deactivate(m_sell);
  // The keys typed the moment the window shows go where the buy panel's default focus puts them (its setting);
  // without settings the first field of the window, the buy panel's code, as for any window.
  if (CWnd* first = m_buy.DefaultFocusField()) AfxSetFirstField(this, first);
  SetTimer(KR_SKD_MAXIMISE_TIMER, 10, nullptr);
  m_bMaximisePending = true;
  Layout();
  HoldLeastSize();
  m_bInit = true;
  // Made active already (a panel's field took the focus above): the chords are taken now.
  HoldHotKeys(::GetActiveWindow() == m_hWnd);
  return TRUE;
}

// ---- settings and hot keys ----------------------------------------------------------------------------------

void CKR_StockHotKeyTrade::LoadSettings() {
  ReadArray(&KR_Get_HotKeyStock1, (int)sizeof(KR_struHotKeyStock1), m_pKeys, m_nKeys, m_nKeyBytes);
  ReadArray(&KR_GetParam_HotKeyStock, (int)sizeof(KR_struParamHotKeyStock), m_pParams, m_nParams, m_nParamBytes);
  ReadArray(&KR_Get_HotKeyStock, (int)sizeof(KR_struHotKeyStock), m_pShortcuts, m_nShortcuts, m_nShortcutBytes);
}

void CKR_StockHotKeyTrade::GiveSettings() {
  for (CKR_TradeDialog* p : {&m_buy, &m_sell})
    if (p->m_hWnd)
      p->TakeSettings(static_cast<const KR_struHotKeyStock1*>(m_pKeys), m_nKeys,
                      static_cast<const KR_struParamHotKeyStock*>(m_pParams), m_nParams,
                      static_cast<const KR_struHotKeyStock*>(m_pShortcuts), m_nShortcuts);
}

namespace {
std::vector<krskd::KeyRecord> KeyRecordsOf(const void* buffer, int count) {
  std::vector<krskd::KeyRecord> v;
  const KR_struHotKeyStock1* r = static_cast<const KR_struHotKeyStock1*>(buffer);
  for (int i = 0; r && i < count; ++i)
    v.push_back({r[i].action, r[i].key, std::string(r[i].keyName, strnlen(r[i].keyName, sizeof r[i].keyName)),
                 r[i].modifier});
  return v;
}
}  // namespace

std::string CKR_StockHotKeyTrade::Legend() const { return krskd::LegendText(KeyRecordsOf(m_pKeys, m_nKeys)); }

// The system-wide chords are held only while the window is active, so that a chord never takes a key from
// another window of the program (热键交易's F2, 高频交易's F1) nor from another program: taken as the window is
// activated, let go as it is deactivated or destroyed. A chord held elsewhere at that moment is written to the log
// and asked for again at the next activation; no box is shown for it, which would take the keys the trader types
// into the window as it comes forward.
void CKR_StockHotKeyTrade::HoldHotKeys(bool hold) {
  const HWND h = m_hWnd;
  m_bHoldingKeys = hold;
  const std::vector<krskd::KeyRecord> keys = hold ? KeyRecordsOf(m_pKeys, m_nKeys) : std::vector<krskd::KeyRecord>();
  krskd::RegisterHotKeys(
      keys, &m_hotKeys, [h](int id) { ::UnregisterHotKey(h, id); },
      [h](int id, unsigned flags, unsigned key) { return ::RegisterHotKey(h, id, flags, key) != FALSE; });
  if (m_hotKeys.failedId != 0)
    KR_AddErrorLog(KR_SKD_LOG_MODULE, 6, "CKR_StockHotKeyTrade::HoldHotKeys", __LINE__,
                   krskd::HotKeyFailureText(m_hotKeys.failedId));
}

LRESULT CKR_StockHotKeyTrade::OnSettingsChanged(WPARAM, LPARAM) {
  LoadSettings();
  GiveSettings();
  InvalidateRect(&m_rcLegend, TRUE);
  if (m_bHoldingKeys) HoldHotKeys(true);
  return 1;
}

LRESULT CKR_StockHotKeyTrade::OnHotKey(WPARAM wp, LPARAM lp) {
  const int id = (int)wp;
  ++m_nHotKeysSeen;
  if (!krskd::HotKeyActs(m_hotKeys, id, LOWORD(lp), HIWORD(lp), ::GetForegroundWindow() == m_hWnd)) return 0;
  switch (id) {
    case krskd::kHotKeyScreen:
      SendMessage(WM_SYSCOMMAND, IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, 0);
      break;
    case krskd::kHotKeyBuy:
    case krskd::kHotKeySell:
      RunStep(krskd::PanelStepOf(krskd::kMsgActivate, id == krskd::kHotKeyBuy ? 0 : 1, false));
      break;
    case krskd::kHotKeyCancelList:
      if (m_query.m_hWnd) m_query.FocusCancelList();
      break;
    case krskd::kHotKeyCancelAll:
      if (m_query.m_hWnd) m_query.CancelAllFromHotKey();
      break;
    default:
      break;
  }
  return 0;
}

void CKR_StockHotKeyTrade::OnDestroy() {
  CKR_DialogExt::OnDestroy();
  for (int id : krskd::UnregisterOrder()) ::UnregisterHotKey(m_hWnd, id);
  m_bHoldingKeys = false;
}

// ---- panels -----------------------------------------------------------------------------------------------------

CKR_TradeDialog* CKR_StockHotKeyTrade::PanelOf(int side) { return side == 0 ? &m_buy : side == 1 ? &m_sell : nullptr; }

void CKR_StockHotKeyTrade::Activate(CKR_TradeDialog& p, krskd::FocusRule rule) {
  if (!p.m_hWnd) return;
  if (p.Active()) {
    p.RepeatFocus();
    return;
  }
  if (rule == krskd::kFocusAfterSwitch)
    p.FocusAfterSwitch();
  else
    p.DefaultFocus();
  p.SetActive(true);
  for (int id = KR_IDC_SKD_CODE_LABEL; id <= KR_IDC_SKD_QTY_LABEL; ++id)
    if (CWnd* label = p.GetDlgItem(id)) label->Invalidate();
  p.Invalidate();
}

void CKR_StockHotKeyTrade::Deactivate(CKR_TradeDialog& p) {
  if (!p.m_hWnd || !p.Active()) return;
  p.SetActive(false);
  p.HideCodeDropDown();
  for (int id = KR_IDC_SKD_CODE_LABEL; id <= KR_IDC_SKD_QTY_LABEL; ++id)
    if (CWnd* label = p.GetDlgItem(id)) label->Invalidate();
  p.Invalidate();
}

LRESULT CKR_StockHotKeyTrade::RunStep(const krskd::PanelStep& step) {
  if (CKR_TradeDialog* p = PanelOf(step.deactivate)) Deactivate(*p);
  if (CKR_TradeDialog* p = PanelOf(step.activate)) Activate(*p, step.rule);
  if (CKR_TradeDialog* p = PanelOf(step.focusOnly))
    if (p->m_hWnd) p->DefaultFocus();
  return step.result;
}

LRESULT CKR_StockHotKeyTrade::OnPanelActivate(WPARAM wp, LPARAM) {
  return RunStep(krskd::PanelStepOf(krskd::kMsgActivate, (int)wp, KrSkdSwitches().bsAutoChange));
}

LRESULT CKR_StockHotKeyTrade::OnAutoSwitch(WPARAM wp, LPARAM) {
  RunStep(krskd::PanelStepOf(krskd::kMsgAutoSwitch, (int)wp, KrSkdSwitches().bsAutoChange));
  return 0;
}

LRESULT CKR_StockHotKeyTrade::OnAnswerClosed(WPARAM wp, LPARAM) {
  RunStep(krskd::PanelStepOf(krskd::kMsgAnswerClosed, (int)wp, KrSkdSwitches().bsAutoChange));
  return 0;
}

LRESULT CKR_StockHotKeyTrade::OnSyncCode(WPARAM wp, LPARAM lp) {
  CKR_TradeDialog* other = wp == 0 ? &m_sell : wp == 1 ? &m_buy : nullptr;
  if (!other || !other->m_hWnd || !lp) return 0;
  return other->SetCodeFromOutside(reinterpret_cast<const char*>(lp));
}

// ---- layout and paint -------------------------------------------------------------------------------------------

CSize CKR_StockHotKeyTrade::LeastClientSize() const {
  if (!m_buy.m_hWnd || !m_sell.m_hWnd || !m_query.m_hWnd) return CSize(0, 0);
  // The panels' rows stand where their template put them, whatever the panels' size.
  const int panelHeight = std::max(ChildrenExtent(m_buy).cy, ChildrenExtent(m_sell).cy);
  const int queryWidth = ChildrenExtent(const_cast<skd::CKR_QueryWnd&>(m_query).CancelPane().Strip()).cx;
  const krskd::Extent least = krskd::MinClientSize(panelHeight, queryWidth);
  return CSize(least.width, least.height);
}

void CKR_StockHotKeyTrade::OnWindowPosChanged(WINDOWPOS* pos) {
  CKR_DialogExt::OnWindowPosChanged(pos);
  Layout();
  // Shown for the first time: maximised before any key reaches it (a posted message comes before the keys
  // waiting in the input, where the start-up timer's tick may fall between two keys typed by hand).
  if ((pos->flags & SWP_SHOWWINDOW) && m_bMaximisePending) PostMessage(KR_SKD_MAXIMISE);
}

LRESULT CKR_StockHotKeyTrade::OnMaximise(WPARAM, LPARAM) {
  MaximiseOnce();
  return 0;
}

void CKR_StockHotKeyTrade::MaximiseOnce() {
  if (!m_bMaximisePending || !IsWindowVisible()) return;
  KillTimer(KR_SKD_MAXIMISE_TIMER);
  // Maximising activates: a window the trader has left since it opened waits until he comes back to it (its next
  // activation), never coming forward by itself over the window he types in.
  if (m_bLeft && ::GetActiveWindow() != m_hWnd) return;
  m_bMaximisePending = false;
  ShowWindow(SW_SHOWMAXIMIZED);
}

// Activated (a switch back from another window, a box closed over it, a restore, a click): the trader's field and
// its text stay as he left them; only the window's chords are taken. Deactivated: they are let go.
void CKR_StockHotKeyTrade::OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized) {
  CKR_DialogExt::OnActivate(nState, pOther, bMinimized);
  if (nState == WA_INACTIVE) m_bLeft = true;
  if (m_bMaximisePending && m_bLeft && nState != WA_INACTIVE && !bMinimized) PostMessage(KR_SKD_MAXIMISE);
  if (m_bInit) HoldHotKeys(nState != WA_INACTIVE);
  if (nState != WA_INACTIVE && !bMinimized) GiveFieldBack();
}

// The window itself given the focus (restored from the task bar): the dialog's own rule would put it on its first
// field with the text selected; the trader's field comes back instead.
void CKR_StockHotKeyTrade::OnSetFocus(CWnd* pOld) {
  CKR_DialogExt::OnSetFocus(pOld);
  GiveFieldBack();
}

LRESULT CKR_StockHotKeyTrade::OnFieldLeft(WPARAM wp, LPARAM lp) {
  m_left = TraderField();
  if (lp == 0) return 0;  // the trader moved to another field of the window
  m_left.field = (HWND)wp;
  ::SendMessageA(m_left.field, EM_GETSEL, (WPARAM)&m_left.start, (LPARAM)&m_left.end);
  return 0;
}

void CKR_StockHotKeyTrade::GiveFieldBack() {
  const TraderField left = m_left;
  if (!left.field || IsIconic() || ::GetActiveWindow() != m_hWnd) return;
  m_left = TraderField();
  if (!::IsWindow(left.field) || !::IsChild(m_hWnd, left.field) || !::IsWindowVisible(left.field) ||
      !::IsWindowEnabled(left.field))
    return;
  if (::GetFocus() != left.field) ::SetFocus(left.field);
  ::SendMessageA(left.field, EM_SETSEL, left.start, left.end);
}

// Picked again (its menu item, its key, a window that links to it): the panel active now takes its default focus
// with its own selection, by its settings as they are now, so the keys typed next start a new order in that panel.
// Sent by the hub before any key typed after the pick is read. With a box of its own open the box keeps the keys.
LRESULT CKR_StockHotKeyTrade::OnPickedAgain(WPARAM, LPARAM) {
  if (!m_bInit || !IsWindowEnabled()) return 1;
  m_left = TraderField();
  CKR_TradeDialog& active = m_sell.m_hWnd && m_sell.Active() ? m_sell : m_buy;
  if (!active.m_hWnd) return 0;
  active.FocusOnPick();
  return 1;
}

void CKR_StockHotKeyTrade::Layout() {
  if (!m_hWnd) return;
  CRect c;
  GetClientRect(&c);
  const krskd::WindowLayout l = krskd::LayoutOf(krskd::Box{c.left, c.top, c.right, c.bottom});
  m_rcLegend = CRect(l.legend.left, l.legend.top, l.legend.right, l.legend.bottom);
  // Moved or resized, a panel and the query area are painted anew where they come, never copied there.
  auto place = [](CWnd& w, const krskd::Box& b, UINT flags) {
    PlaceAnew(w, b.left, b.top, b.right - b.left, b.bottom - b.top, flags);
  };
  place(m_buy, l.buy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  place(m_sell, l.sell, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  place(m_query, l.query, SWP_NOZORDER | SWP_NOACTIVATE);
  for (CKR_TradeDialog* p : {&m_buy, &m_sell})
    if (p->m_hWnd) p->HideCodeDropDown();
}

void CKR_StockHotKeyTrade::OnTimer(UINT_PTR id) {
  if (id == KR_SKD_MAXIMISE_TIMER) MaximiseOnce();
  CKR_DialogExt::OnTimer(id);
}

void CKR_StockHotKeyTrade::OnPaint() {
  CPaintDC paint(this);
  CKR_MemDC dc(&paint);
  dc.SetBkMode(TRANSPARENT);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kWindowBack);
  CRect edge = m_rcLegend;
  edge.DeflateRect(2, 0);
  dc.DrawEdge(&edge, BDR_SUNKENINNER, BF_RECT);
  const std::string legend = Legend();
  if (legend.empty()) return;
  CFont* old = dc.SelectObject(&m_fontLegend);
  TEXTMETRICA tm;
  ::GetTextMetricsA(dc.GetSafeHdc(), &tm);
  CRect text = m_rcLegend;
  text.left += 6;
  text.top += (m_rcLegend.Height() - tm.tmHeight) / 2;
  dc.SetTextColor(RGB(0, 0, 0));
  dc.DrawText(legend.c_str(), (int)legend.size(), &text, DT_SINGLELINE);
  dc.SelectObject(old);
}
