// The registered window, the page host with its tab strip and the transfer page.
#include "KrBankLinkDesk.h"
#include "KrWindowKeys.h"

// Joins the window, its host and the two pages: the frame is given a reference to m_host, and the
// host takes each page's window, caption and id from Pages(). A changed trade password reaches
// both pages through their accounts. The pages are members of the host, so they live exactly as
// long as it does.
IMPLEMENT_DYNCREATE(CKRDialog_CallExercise, CKR_ServicePageFrame)

BEGIN_MESSAGE_MAP(CKRDialog_CallExercise, CKR_ServicePageFrame)
  ON_MESSAGE(WM_KR_WNDINIT, OnWndInit)
  ON_MESSAGE(WM_KR_TRADEPASSWORD, OnTradePassword)
END_MESSAGE_MAP()

CKRDialog_CallExercise::CKRDialog_CallExercise()
    : CKR_ServicePageFrame(KR_IDD_BANK_WINDOW, AfxGetStaticModuleState(), m_host, KR_ID_BANK_HOST) {}

CKRDialog_CallExercise::~CKRDialog_CallExercise() {
  // m_host and its pages are still whole in this body, so messages sent while their windows go
  // down find live objects.
  if (m_host.m_hWnd) m_host.DestroyWindow();
}

LRESULT CKRDialog_CallExercise::OnTradePassword(WPARAM, LPARAM) {
  // A new trade password: both pages bind the account again on their next request.
  CKRDialog_Exercise& form = Form();
  if (form.m_hWnd) form.Account().Rebind();
  if (History().m_hWnd) History().Account().Rebind();
  return 0;
}

// ---- the page host

namespace {

KrServicePageLook BankPageLook() {
  KrServicePageLook look;
  look.minHeight = 200;
  look.stripGap = 2;
  look.stripId = KR_ID_BANK_STRIP;
  return look;
}

}  // namespace

CKRWnd_ExerciseOperate::CKRWnd_ExerciseOperate() : CKR_ServicePageHost(BankPageLook()) {}

CKRWnd_ExerciseOperate::~CKRWnd_ExerciseOperate() { DestroyStrip(); }

std::vector<KrServicePage> CKRWnd_ExerciseOperate::Pages() {
  return {{&m_transfer, "转账", KR_ID_BANK_TRANSFER_PAGE}, {&m_history, "转账明细", KR_ID_BANK_HISTORY_PAGE}};
}

// ---- the transfer page

BEGIN_MESSAGE_MAP(CKRWnd_Exercise, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

int CKRWnd_Exercise::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!m_form.Create(KR_IDD_BANK_FORM, this)) return -1;
  CRect rc;
  GetClientRect(&rc);
  m_form.SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
  m_form.ShowWindow(SW_SHOW);
  return 0;
}

void CKRWnd_Exercise::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // A size message can come while the form has no window; OnCreate therefore sizes the form itself
  // once it has made it.
  if (m_form.m_hWnd) m_form.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER);
}
