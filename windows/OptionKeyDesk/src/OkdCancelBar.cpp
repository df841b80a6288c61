// The batch-cancel bar of the hot-key window. See KrOkdQuery.h.
#include "KrOkdQuery.h"

namespace okd {

namespace {
const COLORREF kBarFill = RGB(15, 179, 178);
}  // namespace

// The base is the global class of the same name, so it needs the leading "::"; inside okd the bare
// name means this class. Messages without an entry here go on to the base's map.
BEGIN_MESSAGE_MAP(CKRDialog_Cancel, ::CKRDialog_Cancel)
  ON_CBN_SELCHANGE(IDC_OKD_BAR_TYPE, OnTypeChange)
  ON_CBN_SELCHANGE(IDC_OKD_BAR_CHOICE, OnChoiceListChange)
  ON_CBN_KILLFOCUS(IDC_OKD_BAR_CHOICE, OnChoiceKillFocus)
  ON_BN_CLICKED(IDC_OKD_BAR_CANCELALL, OnCancelAll)
  ON_BN_CLICKED(IDC_OKD_BAR_CHASEALL, OnChaseAll)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CKRDialog_Cancel::CKRDialog_Cancel(CWnd* pParent)
    : ::CKRDialog_Cancel(IDD_OKD_CANCELBAR, pParent), m_hKeyWnd(nullptr), m_hNotifyWnd(nullptr) {}

CKRDialog_Cancel::~CKRDialog_Cancel() {}

BOOL CKRDialog_Cancel::CreateStrip(CWnd* parent) { return CDialogEx::Create(IDD_OKD_CANCELBAR, parent); }

void CKRDialog_Cancel::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);  // this template's ids, not the kit's
  DDX_Control(pDX, IDC_OKD_BAR_CANCELALL, m_btnCancelAll);
  DDX_Control(pDX, IDC_OKD_BAR_CHASEALL, m_btnChaseAll);
  DDX_Control(pDX, IDC_OKD_BAR_TYPE, m_type);
  DDX_Control(pDX, IDC_OKD_BAR_CHOICE, m_choices);
}

BOOL CKRDialog_Cancel::OnInitDialog() { return ::CKRDialog_Cancel::OnInitDialog(); }

// Refills both lists from scratch, so a repeated call leaves no duplicates. SetCurSel raises no
// CBN_SELCHANGE, so this neither changes m_price nor notifies the window.
void CKRDialog_Cancel::FillLists() {
  m_type.ResetContent();
  for (const okdq::ListItem& t : okdq::BarPriceTypes()) m_type.AddString(t.text);
  m_type.SetCurSel(0);
  m_choices.ResetContent();
  for (const okdq::ListItem& c : okdq::PriceChoices()) m_choices.AddString(c.text);
  m_choices.SetCurSel(okdq::kChoiceLatestIndex);
}

void CKRDialog_Cancel::OnTypeChange() { KindPicked(m_type.GetCurSel()); }

void CKRDialog_Cancel::OnChoiceListChange() { ChoicePicked(m_choices.GetCurSel()); }

void CKRDialog_Cancel::KindPicked(int item) {
  // GetCurSel gives CB_ERR (-1) when nothing is selected; the choices and m_price then stay as
  // they are.
  if (item < 0) return;
  bool market = false;
  int select = 0;
  // market decides which list fills the choice box, and select is an index into that new list, so
  // it is applied only after the refill.
  krquery::StripKindChanged(m_price, item, market, select);
  m_choices.ResetContent();
  for (const okdq::ListItem& c : market ? okdq::MarketMethods() : okdq::PriceChoices()) m_choices.AddString(c.text);
  m_choices.SetCurSel(select);
  // Sent by hand, because SetCurSel above does not trigger OnChoiceListChange.
  Notify(KR_OKDQ_CHASE_PARAM);
}

void CKRDialog_Cancel::ChoicePicked(int item) {
  krquery::StripChoiceChanged(m_price, m_type.GetCurSel(), item);
  Notify(KR_OKDQ_CHASE_PARAM);
}

void CKRDialog_Cancel::OnChoiceKillFocus() {
  if (m_choices.m_hWnd) m_choices.PostMessage(WM_KILLFOCUS, 0, 0);
  if (m_btnCancelAll.m_hWnd) m_btnCancelAll.SetFocus();
}

void CKRDialog_Cancel::PostAll(bool chase) { Notify(chase ? KR_OKDQ_BAR_CHASEALL : KR_OKDQ_BAR_CANCELALL); }

// Each notice carries the price type and choice as they stand when it is posted, so a later change
// in the bar does not alter one already queued. Without a notify window it is dropped.
void CKRDialog_Cancel::Notify(UINT msg) {
  if (m_hNotifyWnd) ::PostMessageA(m_hNotifyWnd, msg, (WPARAM)m_price.priceType, (LPARAM)m_price.choice);
}

BOOL CKRDialog_Cancel::PreTranslateMessage(MSG* pMsg) {
  // A key pressed with Alt held arrives as WM_SYSKEYDOWN, so both messages are checked.
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) {
    // Swallowed before the dialog's own key handling, which would turn Enter and Escape into OK
    // and Cancel commands.
    if (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE) return TRUE;
    const HWND focus = ::GetFocus();
    // The focus may sit in a child window of a combo box, so IsChild is tested beside the box
    // itself.
    const bool inCombo = focus && ((m_type.m_hWnd && (focus == m_type.m_hWnd || ::IsChild(m_type.m_hWnd, focus))) ||
                                   (m_choices.m_hWnd && (focus == m_choices.m_hWnd || ::IsChild(m_choices.m_hWnd, focus))));
    if (inCombo && m_hKeyWnd) {
      const int modifier = okdq::KeyModifier(::GetKeyState(VK_MENU) < 0, ::GetKeyState(VK_SHIFT) < 0,
                                             ::GetKeyState(VK_CONTROL) < 0);
      ::PostMessageA(m_hKeyWnd, KR_OKDQ_KEY, (WPARAM)modifier, (LPARAM)pMsg->wParam);
    }
  }
  // The key window gets only a copy; the combo box still receives the key.
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CKRDialog_Cancel::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.SetBkMode(TRANSPARENT);
  dc.FillSolidRect(&rc, kBarFill);
}

}  // namespace okd
