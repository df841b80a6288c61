// The registered window, the page host with its tab strip and the transfer page.
#include "KrBankLinkDesk.h"
#include "KrWindowKeys.h"

IMPLEMENT_DYNCREATE(CKRDialog_CallExercise, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKRDialog_CallExercise, CKR_DialogExt)
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_GETMINMAXINFO()
  ON_WM_HELPINFO()
  ON_MESSAGE(WM_KR_WNDINIT, OnWndInit)
  ON_MESSAGE(WM_KR_TRADEPASSWORD, OnTradePassword)
END_MESSAGE_MAP()

CKRDialog_CallExercise::CKRDialog_CallExercise() : CKR_DialogExt(KR_IDD_BANK_WINDOW, nullptr) {}

CKRDialog_CallExercise::~CKRDialog_CallExercise() {
  if (m_host.m_hWnd) m_host.DestroyWindow();
}

BOOL CKRDialog_CallExercise::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the pages' templates are this library's
  ModifyStyle(0, WS_CLIPCHILDREN);
  CRect rc;
  GetClientRect(&rc);
  CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  m_host.Create(cls, "行权操作", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, this, KR_ID_BANK_HOST);
  PostMessage(WM_SETFOCUS, 0, 0);
  return TRUE;
}

BOOL CKRDialog_CallExercise::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

void CKRDialog_CallExercise::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  if (!m_host.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_host.MoveWindow(1, 0, rc.Width() - 1, rc.Height());
}

void CKRDialog_CallExercise::OnGetMinMaxInfo(MINMAXINFO* pInfo) {
  CKR_DialogExt::OnGetMinMaxInfo(pInfo);
  pInfo->ptMinTrackSize.x = 600;
  pInfo->ptMinTrackSize.y = 200;
}

LRESULT CKRDialog_CallExercise::OnTradePassword(WPARAM, LPARAM) {
  // A new trade password: both pages bind the account again on their next request.
  CKRDialog_Exercise& form = Form();
  if (form.m_hWnd) form.Account().Rebind();
  if (History().m_hWnd) History().Account().Rebind();
  return 0;
}

// ---- the page host

BEGIN_MESSAGE_MAP(CKRWnd_ExerciseOperate, CWnd)
  ON_WM_CREATE()
  ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CKRWnd_ExerciseOperate::~CKRWnd_ExerciseOperate() {
  if (m_tab.m_hWnd) m_tab.DestroyWindow();
}

int CKRWnd_ExerciseOperate::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!m_tab.Create(CRect(0, 0, 400, 400), this)) return 0;
  m_tab.SetDlgCtrlID(KR_ID_BANK_STRIP);
  m_tab.SetStyle(KR_TAB_TOP);
  m_tab.SetTopTabLook(KR_TOPTAB_WIDE);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  const BOOL transfer = m_transfer.Create(cls, "转账", style, CRect(0, 0, 1000, 400), &m_tab, KR_ID_BANK_TRANSFER_PAGE);
  const BOOL history = m_history.Create(cls, "转账明细", style, CRect(0, 0, 1000, 400), &m_tab, KR_ID_BANK_HISTORY_PAGE);
  if (transfer && history) {
    m_tab.AddPage(&m_transfer, "转账");
    m_tab.AddPage(&m_history, "转账明细");
    m_tab.SetActivePage(0);
    m_tab.Relayout();
  }
  return 0;
}

void CKRWnd_ExerciseOperate::OnWindowPosChanged(WINDOWPOS* pPos) {
  CWnd::OnWindowPosChanged(pPos);
  if (!m_tab.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_tab.MoveWindow(0, 0, rc.Width() - 2, rc.Height());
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
  if (m_form.m_hWnd) m_form.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER);
}
