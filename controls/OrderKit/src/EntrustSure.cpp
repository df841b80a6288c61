// The order confirmation CKR_EntrustSure. Its template is OrderKit's own. See KrOrderKit.h.
#include "KrOrderKit.h"

// Shows an order's text and a red warning in a modal dialog, with a tick box whose state is handed
// back in m_nDontRemind. OnInitDialog reads the texts, title, background colour and m_nNoWarning
// once, so they must be set before DoModal. It also creates m_brBack, which OnPaint and OnCtlColor
// share so that the controls blend into the background. A click on the tick's label and the final
// OK both store the tick's state.
BEGIN_MESSAGE_MAP(CKR_EntrustSure, CKR_DialogExt)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_STN_CLICKED(KR_IDC_ENTRUST_TICKLABEL, OnTickLabel)
END_MESSAGE_MAP()

CKR_EntrustSure::CKR_EntrustSure(CWnd* pParent)
    : CKR_DialogExt(KR_IDD_ENTRUSTSURE, pParent),
      m_nDontRemind(0),
      m_nNoWarning(0),
      m_strTitle("提示"),
      m_crBack(RGB(230, 230, 230)) {}

CKR_EntrustSure::~CKR_EntrustSure() {}

INT_PTR CKR_EntrustSure::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the template is OrderKit's, whoever shows the dialog
  return CKR_DialogExt::DoModal();
}

void CKR_EntrustSure::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_ENTRUST_TEXT, m_stText);
  DDX_Control(pDX, KR_IDC_ENTRUST_WARN, m_stWarn);
  DDX_Control(pDX, KR_IDC_ENTRUST_TICK, m_btnTick);
  DDX_Control(pDX, KR_IDC_ENTRUST_TICKLABEL, m_stTickLabel);
}

BOOL CKR_EntrustSure::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  // The tick starts unchecked and stays so when hidden, so OK then leaves m_nDontRemind at 0.
  if (m_nNoWarning) {
    m_btnTick.ShowWindow(SW_HIDE);
    m_stWarn.ShowWindow(SW_HIDE);
    m_stTickLabel.ShowWindow(SW_HIDE);
  }
  m_btnTick.SetCheck(BST_UNCHECKED);
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "宋体");
  m_stText.SetFont(&m_font, TRUE);
  SetWindowText(m_strTitle);
  m_brBack.CreateSolidBrush(m_crBack);
  m_stText.SetWindowText(m_strEntrust);
  m_stWarn.SetWindowText(m_strWarn);
  return TRUE;
}

void CKR_EntrustSure::OnPaint() {
  CPaintDC paint(this);
  CBCMemDC dc(&paint);
  CRect rc;
  GetClientRect(&rc);
  if (m_brBack.GetSafeHandle() != nullptr)
    ::FillRect(dc.m_hDC, &rc, static_cast<HBRUSH>(m_brBack.GetSafeHandle()));
  else
    dc.FillSolidRect(&rc, m_crBack);
}

HBRUSH CKR_EntrustSure::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH br = CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
  // Colour messages that come before OnInitDialog has made the brush keep the base class's
  // colours.
  if (m_brBack.GetSafeHandle() == nullptr || pWnd == nullptr) return br;
  switch (pWnd->GetDlgCtrlID()) {
    case KR_IDC_ENTRUST_TEXT:
    case KR_IDC_ENTRUST_TICK:
      pDC->SetBkMode(TRANSPARENT);
      return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
    case KR_IDC_ENTRUST_WARN:
    case KR_IDC_ENTRUST_TICKLABEL:
      pDC->SetBkMode(TRANSPARENT);
      pDC->SetTextColor(RGB(255, 0, 0));
      return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
  }
  return br;
}

void CKR_EntrustSure::OnTickLabel() {
  // The label is a separate static control, so its click has to flip the box by hand: checked
  // gives 0, unchecked gives 1.
  const int ticked = m_btnTick.GetCheck() == BST_CHECKED ? 0 : 1;
  m_btnTick.SetCheck(ticked ? BST_CHECKED : BST_UNCHECKED);
  m_nDontRemind = ticked;
}

void CKR_EntrustSure::OnOK() {
  // Read again here because a click on the box itself does not pass through OnTickLabel.
  m_nDontRemind = m_btnTick.GetCheck() == BST_CHECKED ? 1 : 0;
  CKR_DialogExt::OnOK();
}
