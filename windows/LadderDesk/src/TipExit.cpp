// The exit question: asked before the system exits while condition orders wait.
#include "KrCondTrigger.h"
#include "KrLadderDesk.h"

// Asks the user whether to drop the waiting condition orders and turns the reply into an exit
// code. KrLadderBeforExit reads the condition table, fills the dialog's strings and runs it
// modally; OnInitDialog copies them into the controls, and both paint handlers share the brush
// made there.
BEGIN_MESSAGE_MAP(CKR_Tip_Exit, CKR_DialogExt)
ON_WM_CTLCOLOR()
ON_WM_PAINT()
END_MESSAGE_MAP()

CKR_Tip_Exit::CKR_Tip_Exit(CWnd* pParent)
    : CKR_DialogExt(IDD_KR_TIP_EXIT, pParent), m_strTitle("提示"), m_crBack(RGB(230, 230, 230)),
      m_bCenterScreen(FALSE) {}

CKR_Tip_Exit::~CKR_Tip_Exit() {}

BOOL CKR_Tip_Exit::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "宋体");
  m_brBack.CreateSolidBrush(m_crBack);
  SetWindowText(m_strTitle);
  if (CWnd* text = GetDlgItem(IDC_KR_TIP_EXIT_TEXT)) {
    // The control uses the font without owning it, so it must be a member that outlives this call.
    text->SetFont(&m_font);
    text->SetWindowText(m_strText);
  }
  if (m_bCenterScreen) {
    CRect rc;
    GetWindowRect(&rc);
    const int cx = GetSystemMetrics(SM_CXFULLSCREEN), cy = GetSystemMetrics(SM_CYFULLSCREEN);
    // Centres on the primary screen: 1920 across and a 300-wide dialog give x = 810. SWP_NOSIZE
    // makes the zero size ignored.
    SetWindowPos(nullptr, (cx - rc.Width()) / 2, (cy - rc.Height()) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

HBRUSH CKR_Tip_Exit::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hbr = CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
  if (pWnd && pWnd->GetDlgCtrlID() == IDC_KR_TIP_EXIT_TEXT) {
    pDC->SetBkMode(TRANSPARENT);
    // The member keeps ownership of the returned brush.
    return (HBRUSH)m_brBack.GetSafeHandle();
  }
  return hbr;
}

void CKR_Tip_Exit::OnPaint() {
  CPaintDC dc(this);
  CKR_MemDC mem(&dc);
  CRect rc;
  GetClientRect(&rc);
  mem.FillRect(&rc, &m_brBack);
}

int KrLadderBeforExit() {
  KR_struCondTrigger* rows = nullptr;
  int count = 0;
  const int read = KR_GetCondTrigger(rows, count, 0);
  // Only the result and count matter from here, so the array is freed before either return.
  delete[] rows;
  if (!krladder::ExitAsks(read, count)) return 0;
  CKR_Tip_Exit tip;
  tip.m_strTitle = "退出提示";
  tip.m_strText = "\r\n\r\n\r\n       存在条件单,是否删除所有条件?";
  tip.m_bCenterScreen = TRUE;
  const bool confirmed = tip.DoModal() == IDOK;
  // The conditions are cancelled only after IDOK; any other close passes 0 and leaves them
  // waiting.
  return krladder::ExitAnswer(confirmed, confirmed ? KR_CondTriggerCancelAll() : 0);
}
