// The cancel strip and its image buttons. See KrQueryCancelStrip.h.
#include "KrQueryCancelStrip.h"

namespace {
// Runs a strip with two picture buttons and two linked drop-down lists that set a price. Picking a
// kind refills the choices, and both picks go through krquery helpers that are given m_price. The
// buttons carry nothing out themselves: they post a message to the parent. OnInitDialog must bind
// the controls before the pictures and lists are loaded.
const COLORREF kStripBack = RGB(239, 239, 239);
const COLORREF kButtonFill = RGB(182, 182, 182);
const wchar_t kButtonImage[] = L"config\\icon\\image_allcancel.png";
}  // namespace

// ---- the image button -----------------------------------------------------------------------------------

OTPngButton::OTPngButton() { m_nTextForm = KR_PNGTEXT_MAIN; }

void OTPngButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  // The fill goes down first, so it shows wherever the picture leaves the button uncovered.
  HBRUSH fill = ::CreateSolidBrush(kButtonFill);
  ::FillRect(lpDIS->hDC, &lpDIS->rcItem, fill);
  ::DeleteObject(fill);
  const COLORREF old = ::SetTextColor(lpDIS->hDC, RGB(0, 0, 0));
  PngButton::DrawItem(lpDIS);  // the state picture, then the caption centred with its top at (height - 12) / 2
  ::SetTextColor(lpDIS->hDC, old);
}

// ---- the strip ----------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRDialog_Cancel, CDialogEx)
  ON_CBN_SELCHANGE(KR_IDC_PRICE_KIND, OnKindChange)
  ON_CBN_SELCHANGE(KR_IDC_PRICE_CHOICE, OnChoiceChange)
  ON_BN_CLICKED(KR_IDC_CANCEL_ALL, OnCancelAll)
  ON_BN_CLICKED(KR_IDC_CHASE_ALL, OnChaseAll)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CKRDialog_Cancel::CKRDialog_Cancel(CWnd* pParent) : CDialogEx(KR_IDD_QUERYCANCEL, pParent) {}

CKRDialog_Cancel::CKRDialog_Cancel(UINT templateId, CWnd* pParent) : CDialogEx(templateId, pParent) {}

CKRDialog_Cancel::~CKRDialog_Cancel() {}

BOOL CKRDialog_Cancel::CreateStrip(CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the template is the kit's, whoever places the strip
  return CDialogEx::Create(KR_IDD_QUERYCANCEL, parent);
}

void CKRDialog_Cancel::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_CANCEL_ALL, m_btnCancelAll);
  DDX_Control(pDX, KR_IDC_CHASE_ALL, m_btnChaseAll);
  DDX_Control(pDX, KR_IDC_PRICE_KIND, m_kind);
  DDX_Control(pDX, KR_IDC_PRICE_CHOICE, m_choice);
}

BOOL CKRDialog_Cancel::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the four controls; the list boxes have no
  // window to fill before it.
  CDialogEx::OnInitDialog();
  m_btnCancelAll.m_strCaption = "全撤";
  m_btnChaseAll.m_strCaption = "全追";
  LoadImages();
  FillLists();
  return TRUE;
}

void CKRDialog_Cancel::LoadImages() {
  m_btnCancelAll.LoadImageFile(kButtonImage);
  m_btnChaseAll.LoadImageFile(kButtonImage);
}

void CKRDialog_Cancel::FillLists() {
  for (const krquery::StripItem& k : krquery::StripKinds()) m_kind.AddString(k.caption);
  m_kind.SetCurSel(0);
  // SetCurSel raises no CBN_SELCHANGE, so the choices are filled by hand. m_price is not written
  // here, so its starting value has to agree with this selection.
  FillChoices(false, krquery::kStripLimitChoiceAtStart);
}

void CKRDialog_Cancel::FillChoices(bool market, int select) {
  // Emptied first, or the limit and market choices would pile up in one list. Picks are later read
  // back by position, so the items must keep the order they are added in.
  m_choice.ResetContent();
  for (const krquery::StripItem& c : market ? krquery::StripMarketChoices() : krquery::StripLimitChoices())
    m_choice.AddString(c.caption);
  m_choice.SetCurSel(select);
}

void CKRDialog_Cancel::OnKindChange() { KindPicked(m_kind.GetCurSel()); }

void CKRDialog_Cancel::OnChoiceChange() { ChoicePicked(m_choice.GetCurSel()); }

void CKRDialog_Cancel::KindPicked(int item) {
  bool market = false;
  int select = 0;
  // The helper answers through market and select: which list to show next and which of its items
  // to pick.
  krquery::StripKindChanged(m_price, item, market, select);
  FillChoices(market, select);
}

// The kind goes along because the same item number means different things in the limit and market
// lists.
void CKRDialog_Cancel::ChoicePicked(int item) { krquery::StripChoiceChanged(m_price, m_kind.GetCurSel(), item); }

void CKRDialog_Cancel::OnCancelAll() { PostAll(false); }

void CKRDialog_Cancel::OnChaseAll() { PostAll(true); }

void CKRDialog_Cancel::PostAll(bool chase) {
  // Posted, not sent, so the button's click handling is over before the parent acts.
  if (CWnd* parent = GetParent()) parent->PostMessage(chase ? WM_KR_CHASEALL : WM_KR_CANCELALL, 0, 0);
}

BOOL CKRDialog_Cancel::PreTranslateMessage(MSG* pMsg) {
  // Swallowed here, since a dialog would otherwise turn Enter and Escape into OnOK and OnCancel
  // and end itself.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CKRDialog_Cancel::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, kStripBack);
}

// TRUE tells Windows the background is done; OnPaint covers the whole client area, which avoids a
// flash between the two.
BOOL CKRDialog_Cancel::OnEraseBkgnd(CDC*) { return TRUE; }
